// The select's status loader thread and the per-frame step that shows
// what it loaded.
#include "select/select_resources.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <thread>

#include "battle/data/chara_table.h"
#include "chardata/palette_set.h"
#include "core/ini_file.h"
#include "core/random.h"
#include "select/chara_select.h"
#include "select/random_chara.h"
#include "select/select_grid.h"
#include "select/select_helpers.h"

namespace selection {

namespace {

constexpr int32_t kFirstPattern = 0;
constexpr int32_t kFirstMotion = 1;
constexpr int32_t kLastMotion = 9;
// Where each side's fighter stands on the screen.
constexpr int32_t kSideX[2] = {250, 1030};
// How long the loader sleeps when nothing asks for it.
constexpr auto kIdleWait = std::chrono::milliseconds(20);

std::unique_ptr<CharaSelStatus> g_status[2];
// Copied out of the character table on the game thread, so the loader reads these and not the
// table.
CharaSelLoadRequest g_request[2];
CharaSelBodyLoader g_body_loader = CharaSelect_LoadBodyFromFiles;
bool g_synchronous = false;
// The decide motions' draws: a generator of the select's own, so the
// battle's generators are left as they were, seeded afresh each visit (the
// same way each time in a scripted run, whose pictures must hold).
core::RandGenState g_motion_random;
constexpr int32_t kScriptedMotionSeed = 65;

// The loader thread with its stop flag, pass counter and wake signal. It is a global, so its
// destructor also covers a program exit without CharaSelect_StopStatusLoader.
struct LoaderThread {
  // A game that ends on the select still has it running.
  ~LoaderThread() {
    // Cleared before the notify, so the woken loop sees it and leaves. A std::thread destroyed
    // while still joinable would terminate the program.
    running = false;
    {
      std::lock_guard<std::mutex> hold(wake_lock);
      wake.notify_all();
    }
    if (thread.joinable()) thread.join();
  }
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<int32_t> passes{0};
  std::mutex wake_lock;
  std::condition_variable wake;
};
LoaderThread g_status_loader;

void Wake() {
  std::lock_guard<std::mutex> hold(g_status_loader.wake_lock);
  g_status_loader.wake.notify_all();
}

// The loader's work on one record it found not shown.
void LoadStatus(int32_t side) {
  CharaSelStatus& st = *g_status[side];
  std::lock_guard<std::mutex> hold(st.lock);
  // Tested again under the lock, since the caller looked at `shown` without it. Only an idle
  // record is taken: one that is done but not yet shown again must not load a second time, and a
  // negative voiceChara means the side has let go of its character.
  if (st.shown.load(std::memory_order_acquire) != 0 || st.loadState != kSelLoadIdle || st.voiceChara < 0) return;
  st.loadState = kSelLoadBusy;
  const CharaSelLoadRequest& r = g_request[side];
  CharaSelSlot& slot = st.slot;
  slot.twoBody = r.twoBody;
  slot.flags = 0;
  st.loadMessage.clear();
  if (CharaSelVoice_LoadSet(&st.voice, r.chara, r.voiceName)) st.loadedVoiceChara = r.chara;
  else st.loadedVoiceChara = -1;
  // One loaded body is enough: a pair with a missing member still counts as usable.
  bool usable = false;
  for (int32_t b = 0; b < (r.twoBody ? 2 : 1); ++b) {
    const CharaSelBodyRequest& body = r.bodies[b];
    CharaSelSprite& sprite = slot.sprite[b];
    CharaSelSprite_Release(&sprite);
    // Set even for a body that may not be used, whose sprite then stays released.
    sprite.chara = body.chara;
    if (!body.usable) continue;
    std::string why;
    if (g_body_loader(&sprite, body, &why)) {
      usable = true;
    } else if (st.loadMessage.empty()) {
      // Only the first failure is kept. StepOne prints it on the game thread.
      st.loadMessage = why;
    }
  }
  // Colours are built here, before the load is marked done, so the game thread receives finished
  // palettes.
  CharaSelect_ApplyStatusColor(&st, r.color, usable);
  st.loadCount = 0;
  // The release store pairs with the acquire load in StepOne: a game thread that reads done also
  // sees the sprites, voices and message written above.
  st.loadState.store(kSelLoadDone, std::memory_order_release);
}

void LoaderLoop() {
  while (g_status_loader.running.load()) {
    CharaSelect_LoadStatusesOnce();
    ++g_status_loader.passes;
    std::unique_lock<std::mutex> hold(g_status_loader.wake_lock);
    // There is no predicate, so a wake sent during a pass is lost. That costs at most the 20 ms
    // wait, because the next pass finds the record by its `shown` word.
    g_status_loader.wake.wait_for(hold, kIdleWait);
  }
}

// The side's request is written only while its record is shown; clearing
// `shown` afterwards hands it to the loader.
void RequestLoad(int32_t side, int32_t chara, int32_t color) {
  g_request[side] = CharaSelect_MakeLoadRequest(chara, color);
  // The bodies are released while the record is still shown, when the loader leaves it alone.
  // Clearing `shown` first would let both threads work on the same sprites.
  CharaSelect_ResetStatusBodies(side);
  g_status[side]->shown.store(0, std::memory_order_release);
  if (g_synchronous) LoadStatus(side);
  else Wake();
}

// One side's frame: voices, then release of an abandoned side, then the hand-over from the loader,
// and only on a shown record the fades, the animation and any change of character or colour. A
// change that needs files ends in RequestLoad, and later frames stop at the hand-over until the
// load is done.
void StepOne(int32_t side, const CharaSelStatusInput& in, bool animate) {
  CharaSelStatus& st = *g_status[side];
  // Zero means not decided, so counting goes on only once something has set it.
  // CharaSelect_StepScreenParts turns the value 2 into the cursor's flash.
  if (st.decidedFrames != 0) ++st.decidedFrames;
  CharaSelVoicePick pick;
  pick.active = in.choosing;
  pick.cursorChara = in.cursorChara;
  pick.released = st.voiceChara >= 0 && battle::BtlCharaTbl_IsReleased(st.voiceChara);
  CharaSelStatus_UpdateVoice(&st, pick);
  if (!in.hasController) {
    // Released only when the loader is not on it; else next frame.
    std::unique_lock<std::mutex> hold(st.lock, std::try_to_lock);
    if (hold.owns_lock() && st.loadState != kSelLoadBusy && st.voiceChara >= 0) {
      st.partWord = 0;
      CharaSelVoice_ResetPlayer(&st.voice);
      st.voiceChara = -1;
    }
  }
  // While the load runs, the step ends here and leaves the slot to the loader. The frame that
  // finds it done only shows the record; fading and animation begin on the next one.
  if (st.shown.load(std::memory_order_acquire) == 0) {
    if (st.loadState.load(std::memory_order_acquire) != kSelLoadDone) return;
    ++st.loadCount;
    if (st.loadedVoiceChara >= 0) CharaSelVoice_Select(&st.voice, st.loadedVoiceChara);
    st.voice.frames = 0;
    if (!st.loadMessage.empty()) {
      std::fprintf(stderr, "character select: %s; the fighter is not shown\n", st.loadMessage.c_str());
      st.loadMessage.clear();
    }
    st.shown.store(1, std::memory_order_release);
      return;
  }
  // Makes the record ready for another load. It has to wait for `shown` to be set, or the loader
  // would take the same request again.
  st.loadState = kSelLoadIdle;
  st.fadeA = std::min(1.0f, st.fadeA + 1.0f / 16.0f);
  // The second fade starts in the step that completes the first. From zero, fadeA is full after 16
  // steps and fadeB has 1/8 by then, so both are full after 23.
  if (st.fadeA >= 1.0f) st.fadeB = std::min(1.0f, st.fadeB + 1.0f / 8.0f);
  CharaSelSlot& slot = st.slot;
  if (animate) CharaSelSlot_Animate(&slot, in.choosing);
  else slot.framesSinceChange = 0;
  CharaSelSlot_SetChara(&slot, in.chara, in.color);
  const int32_t flags = CharaSelSlot_TakeFlags(&slot);
  if (flags == 0) return;
  if (in.chara < 0 && st.voiceChara >= 0) CharaSelStatus_ReleaseAnim(&st);
  st.voiceChara = in.chara;
  if ((flags & kSelSlotCharaChanged) != 0) {
    st.fadeA = 0.0f;
    st.fadeB = 0.0f;
  }
  // A change of colour alone repaints the loaded bodies in place. Any other change with a
  // character goes through the files, even when the colour changed as well.
  if (flags == kSelSlotColorChanged) {
    CharaSelect_ApplyStatusColor(&st, in.color, true);
  } else if (in.chara >= 0) {
    RequestLoad(side, in.chara, in.color);
  } else {
    // With no character there is nothing to load, so the bodies are emptied and the record stays
    // shown.
    CharaSelect_ResetStatusBodies(side);
  }
  slot.motionWait = 0;
}

}  // namespace

CharaSelLoadRequest CharaSelect_MakeLoadRequest(int32_t chara, int32_t color) {
  CharaSelLoadRequest r;
  r.chara = chara;
  r.color = color;
  const bool valid = chara != kRandomCell && battle::BtlCharaTbl_Exists(chara);
  // The random cell and unknown characters give a request with no usable body. The loader still
  // runs it to done, so the record comes back shown but empty.
  if (!valid) return r;
  std::string name;
  if (battle::BtlCharaTbl_CopyName(chara, &name)) r.voiceName = name;
  int32_t members[2] = {chara, -1};
  r.twoBody = battle::BtlCharaTbl_GetTagMembers(chara, members);
  for (int32_t b = 0; b < (r.twoBody ? 2 : 1); ++b) {
    CharaSelBodyRequest& body = r.bodies[b];
    body.chara = members[b];
    body.usable = battle::BtlCharaTbl_IsUsable(members[b]);
    battle::BtlCharaTbl_CopyName(members[b], &body.name);
  }
  return r;
}

void CharaSelect_SetSynchronousLoads(bool on) { g_synchronous = on; }
bool CharaSelect_SynchronousLoads() { return g_synchronous; }

void CharaSelect_SetBodyLoader(CharaSelBodyLoader loader) {
  // Null puts the file loader back.
  g_body_loader = loader != nullptr ? loader : CharaSelect_LoadBodyFromFiles;
}

bool CharaSelect_LoadBodyFromFiles(CharaSelSprite* sprite, const CharaSelBodyRequest& body, std::string* why) {
  if (!CharaSelect_LoadCharaData(sprite, body.chara, body.name, kSelDataSelect, why)) return false;
  if (!CharaSelect_LoadCharaPalette(sprite, body.name, kSelDataSelect, why)) {
    // A body without its palettes draws in its sheet's own colours.
    std::fprintf(stderr, "character select: %s\n", why->c_str());
  }
  return true;
}

void CharaSelect_LoadLayout() {
  core::CIniFile ini;
  if (!ini.Load(kCharaSelectLayoutPath)) return;
  CharaSelSlot_SetSpacing(ini.GetInt("data", "pravit_distance", kDefaultPairSpacing));
}

CharaSelStatus* CharaSelect_GetStatus(int32_t side) {
  return side == 0 || side == 1 ? g_status[side].get() : nullptr;
}

CharaSelSlot* CharaSelStatus_GetSlot(int32_t side) {
  CharaSelStatus* st = CharaSelect_GetStatus(side);
  return st != nullptr ? &st->slot : nullptr;
}

void CharaSelect_StartStatusLoader(bool threaded) {
  // Records are made once and kept until the loader is stopped, so a second call can at most start
  // the thread.
  if (g_status[0] == nullptr) {
    core::RandGen_Seed(&g_motion_random,
                       g_synchronous ? kScriptedMotionSeed : core::SharedRandGen_Step(kRandomCharaGenerator));
    for (int32_t side = 0; side < 2; ++side) {
      g_status[side] = std::make_unique<CharaSelStatus>();
      CharaSelStatus_SetSlot(g_status[side].get(), side);
      g_request[side] = CharaSelLoadRequest{};
    }
  }
  if (!threaded || g_synchronous || g_status_loader.running.load()) return;
  g_status_loader.passes = 0;
  // Set before the thread exists, because LoaderLoop tests it first and would leave at once.
  g_status_loader.running = true;
  g_status_loader.thread = std::thread(LoaderLoop);
}

void CharaSelect_StopStatusLoader() {
  // The thread is stopped and joined before the records are touched, since LoadStatus works on
  // them through g_status.
  if (g_status_loader.running.exchange(false)) Wake();
  if (g_status_loader.thread.joinable()) g_status_loader.thread.join();
  for (std::unique_ptr<CharaSelStatus>& st : g_status) {
    if (st == nullptr) continue;
    for (CharaSelSprite& s : st->slot.sprite) CharaSelSprite_Release(&s);
    std::lock_guard<std::mutex> hold(st->lock);
    st->partWord = 0;
    CharaSelVoice_ResetPlayer(&st->voice);
    st.reset();
  }
}

bool CharaSelect_StatusLoaderRunning() { return g_status_loader.running.load(); }

void CharaSelect_LoadStatusesOnce() {
  for (int32_t side = 0; side < 2; ++side) {
    if (g_status[side] == nullptr || g_status[side]->shown.load(std::memory_order_acquire) != 0) continue;
    LoadStatus(side);
  }
}

int32_t CharaSelect_StatusLoaderPasses() { return g_status_loader.passes.load(); }

void CharaSelect_ResetStatusBodies(int32_t side) {
  CharaSelStatus* st = CharaSelect_GetStatus(side);
  if (st == nullptr) return;
  for (CharaSelSprite& s : st->slot.sprite) {
    CharaSelSprite_Release(&s);
    s.slotValue = side;
    s.drawArg = -1;
  }
  // Zero holds back CharaSelect_StepIdleMotions until CharaSelect_ApplyStatusColor has counted the
  // new bodies in.
  st->slot.activeFrames = 0;
}

void CharaSelect_StepStatuses(const CharaSelStatusInput in[2], bool animate) {
  for (int32_t side = 0; side < 2; ++side) {
    if (g_status[side] != nullptr) StepOne(side, in[side], animate);
  }
}

void CharaSelect_StepStatusesFromScene(int32_t sceneState) {
  CharaSelStatusInput in[2];
  for (int32_t side = 0; side < 2; ++side) {
    const CharaSelectPlayer& p = g_CharaSelectPlayer[side];
    in[side].hasController = p.controller != kControllerNone && p.controller != kControllerAbsent;
    in[side].choosing = p.state == 0 && p.controller >= 0;
    in[side].locked = p.locked != 0;
    // A side nobody holds shows nobody.
    in[side].chara = p.controller == kControllerAbsent || p.cursor < 0 ? -1 : p.chara;
    in[side].color = p.color;
    // Read from the grid and not from the player's record, so it is 99 on the random cell.
    in[side].cursorChara = SelectGrid_CellValue(p.cursor);
  }
  const int32_t state = sceneState;
  const bool animate = state == kSelStateChoosing || state == kSelStateStageSelect || state == kSelStateDecided ||
                       state == kSelStateLessonSelect;
  CharaSelect_StepStatuses(in, animate);
}

// Rebuilds the palettes of the bodies that have one, then starts the first pattern where needed.
// The loader calls it on a record it has locked and StepOne on a shown one, so the two never meet
// on one slot.
void CharaSelect_ApplyStatusColor(CharaSelStatus* status, int32_t color, bool usable) {
  CharaSelSlot& slot = status->slot;
  for (int32_t b = 0; b < (slot.twoBody ? 2 : 1); ++b) {
    CharaSelSprite& s = slot.sprite[b];
    if (!CharaSelSprite_HasData(s)) continue;
    chardata::CCharaPalette& palette = s.data.palette;
    if (!palette.HasColour(0)) continue;
    chardata::CharaPaletteBuild build;
    build.chara = s.chara;
    build.use_stored = true;
    if (!FillPaletteRowIndex(s.chara, color, build.stored)) {
      BuildCustomColorRow(s.chara, color, nullptr, build.stored);
    }
    if (color >= 0 && color < palette.count) palette.SetCurrent(color, 0);
    chardata::CharaPalette_Build(&palette, build);
  }
  slot.state = kSelSlotReady;
  for (int32_t b = 0; b < (slot.twoBody ? 2 : 1); ++b) {
    CharaSelSprite& s = slot.sprite[b];
    // A body that has just loaded starts its first pattern.
    const bool fresh = CharaSelSprite_HasData(s) && s.anim.patterns != s.data.set.list;
    if (usable && (fresh || (slot.flags & kSelSlotCharaChanged) != 0)) {
      CharaSelSlot_StartPattern(&slot, b, kFirstPattern, true);
    }
  }
  ++slot.activeFrames;
}

void CharaSelect_StepIdleMotions() {
  for (std::unique_ptr<CharaSelStatus>& st : g_status) {
    if (st == nullptr || st->shown.load(std::memory_order_acquire) == 0) continue;
    CharaSelSlot& slot = st->slot;
    // A decided motion takes two calls at least: this one only arms it, and a later one picks it
    // once the slot is ready and has bodies counted in.
    if (slot.motionStep == kSelMotionDecide) {
      slot.motionStep = kSelMotionStart;
    } else if (slot.motionStep == kSelMotionStart) {
      if (slot.state != kSelSlotReady || slot.activeFrames == 0) continue;
      for (int32_t b = 0; b < (slot.twoBody ? 2 : 1); ++b) {
        const CharaSelSprite& s = slot.sprite[b];
        if (!CharaSelSprite_HasData(s)) continue;
        int32_t motions[kLastMotion] = {};
        int32_t n = 0;
        // A throwaway animation state, used only to ask which of motions 1 to 9 have a first
        // frame. The body's own animation is not disturbed.
        chardata::CMrv6AnimState probe;
        probe.Init();
        probe.patterns = s.data.set.list;
        for (int32_t m = kFirstMotion; m <= kLastMotion; ++m) {
          if (probe.GetFrame(m, 0) != nullptr) motions[n++] = m;
        }
        if (n > 0) {
          const int32_t v = core::RandGen_Step(&g_motion_random);
          // If motions 1, 3 and 7 exist, a draw of 5 gives 5 % 3 = 2 and so motion 7. Each body of
          // a pair draws for itself.
          CharaSelSlot_StartPattern(&slot, b, motions[v % n], true);
        } else {
          CharaSelSlot_StartPattern(&slot, b, kFirstPattern, true);
        }
      }
      slot.motionStep = kSelMotionNone;
    }
  }
}

void CharaSelect_DrawStatuses() {
  for (int32_t side = 0; side < 2; ++side) {
    CharaSelStatus* st = CharaSelect_GetStatus(side);
    // A record that is not shown may be in the loader's hands, so it is not drawn.
    if (st == nullptr || st->shown.load(std::memory_order_acquire) == 0) continue;
    CharaSelSlot_Draw(&st->slot, side == 1, kSideX[side]);
  }
}

}  // namespace selection
