/*
 * Runs the continue countdown: a Squirrel script counts and renders, while this code feeds it the
 * credit line's remaining time, plays music and voices, and reports when the scene is over. The
 * order is ContinueScene_SetChara, ContinueScene_Load, ContinueScene_Init, then
 * ContinueScene_UpdateScript and ContinueScene_Render, with Finalize at the end. All of it works
 * on the one object from GetContinueScene, whose state goes from counting to count ended or
 * decided. Script calls pass through PushCall and do nothing when the script is not loaded.
 */
#include "match/continue_scene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "scene/credit_service.h"
#include "core/main_script_vm.h"

using namespace audio;
using namespace squirrel;
using namespace core;
using namespace scene;
using namespace battle;

namespace match {

namespace {

constexpr int32_t kContinueBgm = 82;
constexpr int32_t kContinueShownSe = 160;
// The count voice of count n is element 260 - n; counts above 9 are silent.
constexpr int32_t kCountVoiceBase = 260;
// Ten counts of 60 frames, matching the division by 60 that gives the shown count.
constexpr int32_t kCountdownFrames = 600;
constexpr int32_t kVoiceVolumeType = 1;

const char* const kVoicePaths[3] = {
    "./se/continue_se/%s/%s_00_4100",
    "./se/continue_se/%s/%s_00_4101",
    "./se/continue_se/%s/%s_00_4102",
};

// Pushes table.function with the root table as `this` and the given integer
// arguments; leaves the result on the stack when asked. False when the
// function is missing or the call failed.
bool PushCall(CSqScriptHandle* handle, const char* table, const char* function, const int32_t* args, int32_t count,
              bool keep_result, int32_t* result) {
  // The checks up to the saved stack height return before anything is pushed, so they need no
  // clean-up.
  if (handle == nullptr || !handle->IsLoaded() || handle->GetSquirrel() == nullptr) return false;
  HSQUIRRELVM v = handle->GetSquirrel()->GetVM();
  if (v == nullptr) return false;
  Sqrat::Object t = handle->GetRootSlot(table);
  if (t.IsNull()) return false;
  Sqrat::Object f = GetSlotObject(t, function);
  if (f.IsNull()) return false;
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, f.GetObject());
  sq_pushroottable(v);
  for (int32_t i = 0; i < count; ++i) sq_pushinteger(v, args[i]);
  // The root table pushed as this counts as a parameter, hence 1 + count.
  bool ok = SQ_SUCCEEDED(sq_call(v, 1 + count, keep_result ? SQTrue : SQFalse, SQTrue));
  if (ok && keep_result && result != nullptr) {
    const SQObjectType type = sq_gettype(v, -1);
    // Any other type, null included, makes the call count as failed, so CallScriptIntFunction
    // falls back to its default.
    if (type == OT_INTEGER || type == OT_FLOAT || type == OT_BOOL) {
      SQInteger n = 0;
      if (type == OT_BOOL) {
        SQBool b = SQFalse;
        sq_getbool(v, -1, &b);
        n = b ? 1 : 0;
      } else {
        sq_getinteger(v, -1, &n);
      }
      *result = static_cast<int32_t>(n);
    } else {
      ok = false;
    }
  }
  // Back to the height before the pushes, after success and failure alike; a wanted value has been
  // copied out by then.
  sq_settop(v, top);
  return ok;
}

void CallContinue(const char* function) {
  PushCall(&GetContinueScene().script, kContinueTable, function, nullptr, 0, false, nullptr);
}

// A missing function or failed call answers 0, which ContinueScene_UpdateScript takes as not
// started or not ended.
int32_t AskContinue(const char* function) {
  return CallScriptIntFunction(&GetContinueScene().script, kContinueTable, function, 0);
}

void PlayVoice(CSoundEffect_Element* voice) {
  if (voice == nullptr) return;
  voice->volume_type = kVoiceVolumeType;
  voice->Play(nullptr);
}

}  // namespace

int32_t CallScriptIntFunction(CSqScriptHandle* handle, const char* table, const char* function, int32_t def) {
  int32_t result = def;
  if (!PushCall(handle, table, function, nullptr, 0, true, &result)) return def;
  return result;
}

CScene_Continue::CScene_Continue() = default;
CScene_Continue::~CScene_Continue() = default;

bool CScene_Continue::Finalize() {
  if (running == 0) return false;
  // Has to come before Release, since the script must still be loaded to run its own Finalize.
  CallContinue("Finalize");
  script.Release();
  StopBgmIfPlaying();
  // The character's "continue!" outlives the countdown: it is still being
  // said as the lost stage is prepared again, and only the next load or
  // the title stops it (StopContinueVoice).
  for (const int32_t dropped : {kVoiceShow, kVoiceEnd}) {
    auto& voice = voices[dropped];
    if (voice) voice->Stop();
    voice.reset();
  }
  running = 0;
  return true;
}

CScene_Continue& GetContinueScene() {
  static auto* scene = new CScene_Continue();
  return *scene;
}

void StopContinueVoice() {
  auto& voice = GetContinueScene().voices[CScene_Continue::kVoiceDecide];
  if (!voice) return;
  voice->StopAndRewind();
  voice.reset();
}

bool ContinueScene_Load() {
  CScene_Continue& c = GetContinueScene();
  // Both are reset first, so a failed load leaves the scene not running and ContinueScene_Init
  // skips its script and sound part.
  c.script.Release();
  c.running = 0;
  CSquirrel* vm = BattleScript_GetVM();
  if (vm == nullptr || !c.script.Load(vm, kContinueScriptPath, "CScene_Continue")) return false;
  std::string name;
  // Without a character number or name the scene still loads, but no voices are loaded. The number
  // is read here, so ContinueScene_SetChara has to come earlier.
  if (c.chara_no >= 0 &&
      BtlCharaTbl_CopyName(c.chara_no, &name) && !name.empty()) {
    // The decide voice may still be sounding from the last continue, so it is stopped before its
    // slot is filled again.
    StopContinueVoice();
    for (int32_t i = 0; i < 3; ++i) {
      char path[260];
      std::snprintf(path, sizeof path, kVoicePaths[i], name.c_str(), name.c_str());
      c.voices[i] = CSoundEffect_Element::Create(&SoundEffectManager());
      if (c.voices[i]) c.voices[i]->LoadFile(path);
    }
  }
  c.running = 1;
  return true;
}

void ContinueScene_SetChara(int32_t n) { GetContinueScene().chara_no = n; }

void ContinueScene_Init(int32_t side) {
  CScene_Continue& c = GetContinueScene();
  if (c.running != 0) {
    CallContinue("Initialize");
    // -1 matches no count, so the first one from 0 to 9 is spoken.
    c.last_count = -1;
    c.state = CScene_Continue::kCounting;
    StopBgmIfPlaying();
    LoadBgm(kContinueBgm);
    StartBgm();
    SoundEffectManager().Play("normal_se", kContinueShownSe, nullptr);
    if (auto& voice = c.voices[CScene_Continue::kVoiceShow]) {
      // A freshly loaded voice is silent until its volume is set once: it
      // takes the voice volume of the effect manager's type table here.
      voice->volume_type = kVoiceVolumeType;
      voice->ApplyVolume();
      voice->StopAndRewind();
    }
  }
  // Outside the running test, so the player message starts even when the scene did not load.
  if (side == 0 || side == 1) GetAppCredit().StartPlayerMessage(side);
}

void ContinueScene_SetCount(int32_t n) {
  PushCall(&GetContinueScene().script, kContinueTable, "SetCount", &n, 1, false, nullptr);
}

int32_t ContinueScene_UpdateScript(int32_t side) {
  CScene_Continue& c = GetContinueScene();
  if (side != 0 && side != 1) return 0;
  CAppCreditPlayerStatus& line = GetAppCredit().players[side];
  // 1. The credit line's countdown drives the shown count.
  if (line.state == 2) {
    if (AskContinue("IsCountStart") == 0) {
      // The script has not started counting: hold the countdown full.
      line.countdown_length = kCountdownFrames;
      line.countdown_remaining = kCountdownFrames;
      line.expired = 0;
      line.reserved3 = 0;
      c.last_count = -1;
      line.countdown_running = 0;
    } else if (line.countdown_running != 0) {
      // A coin restarted the countdown: the count voices start over.
      c.last_count = -1;
      line.countdown_running = 0;
    }
    if (c.state == CScene_Continue::kCounting) {
      // Rounded down to whole counts: 600 frames give 10, 599 give 9, and 59 give 0.
      const int32_t seconds = line.countdown_remaining > 0 ? line.countdown_remaining / 60 : 0;
      ContinueScene_SetCount(std::min(seconds, line.countdown_length - 1));
    } else {
      line.reserved3 = 1;
    }
  } else {
    ContinueScene_SetCount(0);
    CallContinue("SetCountEnd");
  }
  // 2. The script's own count.
  if (c.running != 0) {
    CallContinue("Update");
    const int32_t n = AskContinue("GetCount");
    if (c.state != CScene_Continue::kCounting) {
      // Outside the counting state the number is still followed, but without a voice.
      c.last_count = n;
    } else {
      // Speaks a number once, on the update where it changes: 9 plays element 251 and 0 plays 260.
      // A count of 10 is passed over and leaves last_count alone.
      if (n >= 0 && n <= 9 && n != c.last_count) {
        SoundEffectManager().PlayNormal(kCountVoiceBase - n);
        c.last_count = n;
      }
      if (AskContinue("GetCountEnd") != 0) {
        PlayVoice(c.voices[CScene_Continue::kVoiceEnd].get());
        // Leaving the counting state here keeps the end voice from starting again on the next
        // update.
        c.state = CScene_Continue::kCountEnded;
      }
    }
  }
  // 3. The scene's end.
  const int32_t end = AskContinue("GetSceneEnd");
  // The script's end value is held back while counting. Once the count has run out, it waits until
  // GetCountEnd is no longer positive and the end voice has finished; a decided continue passes it
  // on at once.
  if (c.state == CScene_Continue::kCounting) return 0;
  if (c.state == CScene_Continue::kCountEnded) {
    const auto& voice = c.voices[CScene_Continue::kVoiceEnd];
    if (AskContinue("GetCountEnd") > 0 || (voice && voice->IsPlaying())) return 0;
  }
  return end;
}

void ContinueScene_SetDoContinue() {
  CScene_Continue& c = GetContinueScene();
  // A repeated call does nothing, so the voice and the script call happen once per
  // ContinueScene_Init. A continue is still accepted after the count has ended.
  if (c.state == CScene_Continue::kDecided) return;
  c.state = CScene_Continue::kDecided;
  // The battle setup flags silence only the voice; the script is told of the continue either way.
  if (c.voices[CScene_Continue::kVoiceDecide] && CheckBattleSetupFlags(g_BtlSetting) == 0) {
    PlayVoice(c.voices[CScene_Continue::kVoiceDecide].get());
  }
  CallContinue("SetDoContinue");
}

void ContinueScene_InitDecisionWind() { CallContinue("InitDecisionWind"); }
int32_t ContinueScene_GetConDecisionCnt() { return AskContinue("GetConDecisionCnt"); }
void ContinueScene_Render() { CallContinue("Render"); }
int32_t ContinueScene_GetState() { return GetContinueScene().state; }

}  // namespace match
