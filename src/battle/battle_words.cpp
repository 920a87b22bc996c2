/*
 * Answers questions about the running battle from the words in its BattleState, packs those words
 * into and out of the state image, and builds each side's win text. No copy is kept here: setters,
 * predicates and the save and load pairs work on the same state, so a restored image changes the
 * predicates' answers at once. The round hook at the end is the one part that runs script code, on
 * the main script VM.
 */
#include "battle/battle_words.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "battle/records/battle_info.h"
#include "battle/battle_setup.h"
#include "battle/objects/battle_stop.h"
#include "core/byte_order.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "core/system_text.h"
#include "squirrel/squirrel.h"
#include "battle/battle_state.h"

namespace battle {

using namespace squirrel;
using namespace core;

namespace {
}  // namespace

int32_t BattleBgmNumber_Get() { return BtlState().battle_bgm_number; }
void BattleBgmNumber_Set(int32_t number) { BtlState().battle_bgm_number = number; }

int32_t Btl_IsTalkHolding() {
  return BtlState().BtlHoldWords.talk_active[0] != 0 || BtlState().BtlHoldWords.talk_active[1] != 0 ? 1 : 0;
}

// A talk scene does not show in this value, since Kind never looks at talk_active; a caller that
// cares asks Btl_IsTalkHolding as well.
int32_t Btl_GetHoldKind(const BattleState& battle) { return battle.BtlHoldWords.Kind(); }
int32_t Btl_GetHoldKind() { return Btl_GetHoldKind(BtlState()); }

void Btl_UpdateCameraPoints(bool hold_check) {
  if (hold_check && Btl_GetHoldKind() != 0) return;
  Btl_PlaceCameraOnBodies();
}

// ---- predicates ----

namespace {

// Fetched from BtlState() on each call and read-only, so the predicates below cannot change the
// battle they ask about.
const BtlStateWords& W() { return BtlState().BtlStateWords; }
bool NoFinish() { return W().round_finish[0] == 0 && W().round_finish[1] == 0; }
// Looks only for a stop filed under the everyone id in the battle's stop list.
bool NoGlobalStop() { return !Btl_IsObjectStopped(&BtlState().StopTimeList, kStopIdEveryone, false); }

}  // namespace

// A cutin_blackout of 0 is already a running blackout and -1 is none, hence the test for below 0
// rather than for zero.
int32_t Btl_CanCountTimer() {
  return W().round_call_state == 0 && NoFinish() && NoGlobalStop() && W().cutin_blackout < 0 ? 1 : 0;
}
int32_t Btl_IsRunningFree() { return Btl_CanCountTimer() != 0 && W().special_stop == 0 ? 1 : 0; }
int32_t Btl_IsBlackoutActive() { return W().cutin_blackout >= 0 ? 1 : 0; }
int32_t Btl_IsRoundNotFinished() { return NoFinish() ? 1 : 0; }
int32_t Btl_IsRoundCallIdle() { return W().round_call_state == 0 ? 1 : 0; }
// Move mode 1 passes here but fails Btl_IsRoundCallIdle, so the two are not interchangeable during
// the round call.
int32_t Btl_IsRoundCallNot2() { return W().round_call_state != 2 ? 1 : 0; }
int32_t Btl_IsRoundOpen() { return W().round_call_state == 0 && NoFinish() ? 1 : 0; }

int32_t Btl_IsRoundLive() {
  // The override lifts only this first test; a finish can still end the live state below.
  if (W().round_call_state != 0 && W().round_call_override == 0) return 0;
  // All three conditions must hold. With finish_delay 0 a finished round stays live however high
  // the count; with it set, a count of 17 is still live and 18 is not.
  if (!NoFinish() && W().finish_delay != 0 && W().finish_count > 17) return 0;
  return 1;
}

int32_t Btl_IsCharaViewOn() { return W().chara_view_off == 0 ? 1 : 0; }

int32_t Btl_CountsVersusStats() {
  const int32_t mode = BtlSetting().GetGameMode();
  // Mode 0 counts only with single-play kind 1; modes above 5 and negative ones never do.
  const bool counted_mode = (mode >= 1 && mode <= 5) || (mode == 0 && BtlSetting().GetSinglePlayKind() == 1);
  if (!counted_mode) return 0;
  const BtlSessionWords& s = BtlState().BtlSessionWords;
  if (s.stats_off != 0) return 0;
  // Only network kind 1 is shut out, so an online room battle (kind 2) can still count.
  if (s.online != 0 && s.network_kind == 1) return 0;
  if (s.replay_mode == kReplayModePlayback) return 0;
  if (BtlSetting().IsDemo()) return 0;
  return 1;
}

// ---- accessors ----

int32_t Btl_GetRoundCallState() { return BtlState().BtlStateWords.round_call_state; }
void Btl_SetRoundCallState(int32_t v) { BtlState().BtlStateWords.round_call_state = v; }
void Btl_SetCharaViewOff(int32_t v) { BtlState().BtlStateWords.chara_view_off = v; }
// Reduced to 0 or 1 because the field is one byte: a plain store of 256 would turn into 0.
void Btl_SetSkipDraw(int32_t v) { BtlState().BtlStateWords.skip_draw = v != 0 ? 1 : 0; }
int32_t Btl_GetSkipDraw() { return BtlState().BtlStateWords.skip_draw; }

// ---- state image parts ----

namespace {

// Writes the words back to back in list order, big-endian, and returns the length: three words
// give 12. The block's size is not known here, so the caller must provide four bytes per word.
int32_t SaveWords(uint8_t* block, std::initializer_list<int32_t> words) {
  uint8_t* p = block;
  for (int32_t w : words) {
    PutBe32(p, static_cast<uint32_t>(w));
    p += 4;
  }
  return static_cast<int32_t>(p - block);
}

// Takes pointers in the very order the matching save listed its values. Nothing in the block names
// a word, so a different order would put values into the wrong fields without any error.
int32_t LoadWords(const uint8_t* block, std::initializer_list<int32_t*> words) {
  const uint8_t* p = block;
  for (int32_t* w : words) {
    *w = static_cast<int32_t>(GetBe32(p));
    p += 4;
  }
  return static_cast<int32_t>(p - block);
}

}  // namespace

int32_t Btl_SaveRoundCallState(uint8_t* block) { return SaveWords(block, {BtlState().BtlStateWords.round_call_state}); }
int32_t Btl_LoadRoundCallState(const uint8_t* block) { return LoadWords(block, {&BtlState().BtlStateWords.round_call_state}); }
int32_t Btl_SaveCharaViewOff(uint8_t* block) { return SaveWords(block, {BtlState().BtlStateWords.chara_view_off}); }
int32_t Btl_LoadCharaViewOff(const uint8_t* block) { return LoadWords(block, {&BtlState().BtlStateWords.chara_view_off}); }
int32_t Btl_SaveCutInSerial(uint8_t* block) { return SaveWords(block, {BtlState().BtlStateWords.cutin_serial}); }
int32_t Btl_LoadCutInSerial(const uint8_t* block) { return LoadWords(block, {&BtlState().BtlStateWords.cutin_serial}); }

int32_t BtlDrawFocus_Save(uint8_t* block) {
  const BtlDrawFocus& f = BtlState().BtlDrawFocus;
  return SaveWords(block, {f.flag, f.side, f.mode});
}
int32_t BtlDrawFocus_Load(const uint8_t* block) {
  BtlDrawFocus& f = BtlState().BtlDrawFocus;
  return LoadWords(block, {&f.flag, &f.side, &f.mode});
}

// Eight words, 32 bytes, with std_switch last. A word added here must be added at the same place
// in BtlRoundWords_Load, and it moves everything that follows this block in the image.
int32_t BtlRoundWords_Save(uint8_t* block) {
  const BtlStateWords& w = BtlState().BtlStateWords;
  return SaveWords(block, {w.round_finish[0], w.round_finish[1], w.finish_delay, w.finish_count,
                           w.round_call_override, w.cutin_blackout, w.special_stop, w.std_switch});
}
int32_t BtlRoundWords_Load(const uint8_t* block) {
  BtlStateWords& w = BtlState().BtlStateWords;
  return LoadWords(block, {&w.round_finish[0], &w.round_finish[1], &w.finish_delay, &w.finish_count,
                           &w.round_call_override, &w.cutin_blackout, &w.special_stop, &w.std_switch});
}

// ---- side texts ----

namespace {

// A missing system text shows as nothing rather than reaching "%s" as null.
const char* Text(uint32_t number) {
  const char* t = GetSystemText(number);
  return t != nullptr ? t : "";
}

constexpr uint32_t kTextWin = 152;         // "EN_WIN"
constexpr uint32_t kTextWins = 153;        // "EN_WINS"
constexpr uint32_t kTextChallenger = 162;  // "EN_CHALLENGER"

// Limits only the top; zero and negative counts pass through unchanged.
int32_t Cap(int32_t v) { return std::min(v, 9999); }

// The plural starts at 2, so both 0 and 1 take the singular text. A system text too long for the
// buffer is cut by snprintf, not written past its end.
std::string WinsText(int32_t wins) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d %s", wins, Text(wins > 1 ? kTextWins : kTextWin));
  return buf;
}

}  // namespace

void Btl_ClearSideTexts() {
  for (BtlSideInfo& s : BtlState().BtlSideInfo) s.text.clear();
}

void Btl_ClearPlayerSideText() {
  if (BtlSetting().GetGameMode() != 0) return;
  BtlState().BtlSideInfo[BtlSetting().GetMainSide()].text.clear();
}

void ClearLocalPlayerName(int32_t side) {
  // Comes before the array access, so that a main side outside 0 and 1 can never be used as an
  // index.
  if (side != 0 && side != 1) return;
  if (BtlSetting().GetGameMode() != 0 || side != BtlSetting().GetMainSide()) return;
  BtlState().BtlSideInfo[side].text.clear();
}

void Btl_MakeSideTexts() {
  const BtlSessionWords& s = BtlState().BtlSessionWords;
  const bool playback = s.replay_mode == kReplayModePlayback;
  const int32_t mode = BtlSetting().GetGameMode();
  // Already rules out playback, so the order of the branches below does not matter between these
  // two cases.
  const bool versus = s.online == 0 && (mode == 1 || mode == 2) && s.stats_off == 0 && !playback;
  for (int32_t side = 0; side < 2; ++side) {
    const CBtlPcInfo& info = BtlState().BtlPcInfo[side];
    std::string text;
    if (versus) {
      char pair[32];
      std::snprintf(pair, sizeof pair, " (%d/%d)", Cap(info.vs_won), Cap(info.vs_played));
      // The streak is shown even at 0, unlike in the last two branches. With a streak of 3, 12 won
      // and 20 played, the number 3 and the plural text are followed by " (12/20)".
      text = WinsText(Cap(info.vs_streak)) + pair;
    } else if (playback) {
      text.clear();
    } else if (Cap(info.mode_streak) > 0) {
      // Reached outside versus and playback; a streak of 0 falls through to the challenger text.
      text = WinsText(Cap(info.mode_streak));
    } else {
      text = Text(kTextChallenger);
    }
    BtlState().BtlSideInfo[side].text = text;
  }
}

// ---- round set-up and rules ----

void Btl_CallStageInitRound() {
  CSquirrel* vm = BattleScript_GetVM();
  if (vm == nullptr || vm->GetVM() == nullptr) return;
  HSQUIRRELVM v = vm->GetVM();
  // The height is remembered so that the one sq_settop at the end drops whatever is left,
  // whichever lookup below fails.
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, "stage_bgm", -1);
  // A successful sq_get replaces the key with the value; a failed one drops the key and pushes
  // nothing. Anything but a table ends the search here.
  if (SQ_SUCCEEDED(sq_get(v, -2)) && sq_gettype(v, -1) == OT_TABLE) {
    sq_pushstring(v, "initround", -1);
    if (SQ_SUCCEEDED(sq_get(v, -2))) {
      const SQObjectType t = sq_gettype(v, -1);
      // Both script and native functions are accepted; a slot holding another kind of value is
      // passed over silently.
      if (t == OT_CLOSURE || t == OT_NATIVECLOSURE) {
        sq_push(v, -2);  // the table is the environment
        // A failing hook is reported by the VM's error handler; the round
        // starts all the same.
        sq_call(v, 1, SQFalse, SQTrue);
      }
    }
  }
  // Also removes the function, which sq_call leaves on the stack after taking its arguments.
  // Without this the VM's stack would grow with each round.
  sq_settop(v, top);
}

}  // namespace battle
