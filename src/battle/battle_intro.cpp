#include "battle/battle_intro.h"

#include <algorithm>

#include "battle/battle_state.h"
#include "battle/chara_calls.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "core/byte_order.h"

namespace battle {

namespace {

BtlIntroState& S() { return BtlState().BtlIntro; }

void Enter(int32_t state) {
  BtlIntroState& s = S();
  s.state = state;
  s.entered = 1;
  s.frames = 0;
}

void StartFade(int32_t mode, int32_t step) {
  BtlIntroState& s = S();
  s.fade_mode = mode;
  s.fade_step = step;
  s.fade = 0;
  s.fade_full = 0;
}

constexpr uint8_t kAttackButtons = 0x0F;

}  // namespace

void BtlIntro_Reset(int32_t round) {
  BtlIntroState& s = S();
  s = BtlIntroState{};
  // Only the first round's entrances may be skipped: later rounds have
  // nothing for the intro to do.
  s.state = round == 0 ? kIntroEntrance : kIntroRunning;
}

int32_t Btl_CountEntrancesRunning() {
  int32_t n = 0;
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* p = Btl_GetActiveFighter(side);
    if (p != nullptr && p->exist != 0 && (p->round_move_flags & kRoundMoveEntranceDone) == 0) ++n;
  }
  return n;
}

bool Btl_IsEntranceSkipPushed() {
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0 || p.object_no != 0 || p.control_kind == 1) continue;
    if (Btl_GetActiveFighter(p.side & 1) != &p) continue;
    // The input the fighter was given before the hold of the round call
    // emptied it: the pad's (or the replay's) own presses.
    if ((InputRecord_Word(p.input_b, 2) & kAttackButtons) != 0) return true;
  }
  return false;
}

void BtlIntro_Step() {
  BtlIntroState& s = S();
  ++s.frames;
  if (s.fade_mode != kIntroFadeNone) {
    if (s.fade >= kIntroFadeFull) ++s.fade_full;
    s.fade = std::min(s.fade + s.fade_step, kIntroFadeFull);
  }
  const bool first = s.entered != 0;
  s.entered = 0;
  switch (s.state) {
    case kIntroEntrance:
      if (s.frames <= kIntroEntranceLimit && Btl_CountEntrancesRunning() > 0) {
        if (Btl_IsEntranceSkipPushed()) {
          s.skipped = 1;
          Enter(kIntroSkipFade);
        }
      } else {
        Enter(kIntroRoundStart);
      }
      break;
    case kIntroSkipFade:
      if (first) StartFade(kIntroFadeToBlack, kIntroSkipFadeStep);
      if (s.frames <= kIntroEntranceLimit && Btl_CountEntrancesRunning() > 0) {
        // Black for two frames: the rest of the entrances may run unseen.
        if (s.fade_full >= 2) s.skip_fade = 1;
      } else {
        Enter(kIntroRoundStart);
      }
      break;
    case kIntroRoundStart:
      if (first) {
        s.skip_fade = 0;
        if (s.skipped != 0) {
          StartFade(kIntroFadeFromBlack, kIntroSkipReturnStep);
        } else {
          s.fade_mode = kIntroFadeNone;
        }
      }
      if (s.fade_mode == kIntroFadeNone || s.fade >= kIntroFadeFull) {
        s.fade_mode = kIntroFadeNone;
        Enter(kIntroRunning);
      }
      break;
    default: break;
  }
}

bool BtlIntro_IsSkipFading() { return S().skip_fade != 0; }

int32_t BtlIntro_CoverAlpha() {
  const BtlIntroState& s = S();
  const int32_t fade = std::clamp(s.fade, 0, kIntroFadeFull);
  if (s.fade_mode == kIntroFadeToBlack) return fade * 255 / kIntroFadeFull;
  if (s.fade_mode == kIntroFadeFromBlack && fade < kIntroFadeFull) return 255 - fade * 255 / kIntroFadeFull;
  return 0;
}

const BtlIntroState& BtlIntro_Get() { return S(); }

int32_t BtlIntro_Save(uint8_t* block) {
  const BtlIntroState& s = S();
  const int32_t words[9] = {s.state, s.entered, s.frames, s.fade_mode, s.fade, s.fade_full, s.fade_step, s.skipped, s.reserved};
  for (int32_t i = 0; i < 9; ++i) core::PutBe32(block + 4 * i, static_cast<uint32_t>(words[i]));
  block[36] = s.skip_fade;
  return kBtlIntroImageSize;
}

int32_t BtlIntro_Load(const uint8_t* block) {
  BtlIntroState& s = S();
  int32_t* const words[9] = {&s.state, &s.entered, &s.frames, &s.fade_mode, &s.fade, &s.fade_full, &s.fade_step, &s.skipped, &s.reserved};
  for (int32_t i = 0; i < 9; ++i) *words[i] = static_cast<int32_t>(core::GetBe32(block + 4 * i));
  s.skip_fade = block[36] != 0 ? 1 : 0;
  return kBtlIntroImageSize;
}

}  // namespace battle
