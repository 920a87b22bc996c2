#include "battle/battle_intro.h"

#include <algorithm>

#include "battle/battle_hosts.h"
#include "battle/battle_proc.h"
#include "battle/battle_start_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/data/stage_list.h"
#include "core/byte_order.h"
#include "core/mode_words.h"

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
  // Only the first round's entrances may be skipped, and only the first
  // round has a talk: later rounds have nothing for the intro to do.
  if (round != 0) {
    s.state = kIntroRunning;
  } else {
    s.state = Btl_HasStageTalk() ? kIntroTalkSelect : kIntroEntrance;
  }
}

bool BtlIntro_IsTalking() {
  const int32_t state = S().state;
  return state == kIntroTalkSelect || state == kIntroTalkFade || state == kIntroTalkRun;
}

bool BtlIntro_TalkFrame() {
  BtlIntroState& s = S();
  BtlTalkHost& talk = *BtlState().hosts.talk;
  const int32_t pass_kind = talk.TalkPassKind();
  ++s.frames;
  s.entered = 0;
  switch (s.state) {
    case kIntroTalkSelect:
      // A talk pass brings its talk started; the stage talk starts here.
      // Without either (its script went away since the round asked) the
      // round starts rather than asking again every frame.
      if (pass_kind != 0 || talk.StartStageTalk()) {
        Enter(kIntroTalkFade);
      } else {
        WriteLogWithTime("BattleIntro: no talk script; the round starts");
        Enter(kIntroEntrance);
      }
      break;
    case kIntroTalkFade:
      Enter(kIntroTalkRun);
      break;
    case kIntroTalkRun: {
      const int32_t step = talk.StepTalk();
      // The talk's switch over which characters run is the battle's own
      // while the talk lasts.
      Btl_SetCharaViewOff(step == 0 ? talk.TalkCharasOnly() : 0);
      if (step == 0) break;
      // The talk layer named a file that did not load: the round starts as
      // after a talk that ended.
      if (step < 0) WriteLogWithTime("BattleIntro: the talk did not load; the round starts");
      s.requested_stage = std::max(talk.RequestedStage(), 0);
      // The arcade's opening is told once a run.
      if (pass_kind == kIntroTalkKindMode) {
        BtlState().BtlPcInfo[BtlScene().active_player == 1 ? 1 : 0].opening_talk_done = 1;
      }
      talk.FinishTalk();
      Enter(kIntroStageChange);
      break;
    }
    default: break;
  }
  // A talk pass's talk is told over black (the battle it brought is only
  // its host); a stage talk over the battle as it stands.
  const bool cover = pass_kind != 0;
  talk.DrawTalk(cover);
  return !cover;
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
    case kIntroStageChange:
      // After the talk: the stage it asked for, and the round from its start
      // again, coming in from black.
      if (first) {
        const int32_t stage = s.requested_stage;
        if (stage > 0 && BtlBg_IsValid(stage) && !BtlBg_IsCurrentStage(stage)) {
          BtlBg_SetSelected(stage);
          BtlState().hosts.presenter->LoadStage(stage);
        }
        Btl_ResetToRoundStart(1);
        StartFade(kIntroFadeFromBlack, kIntroTalkReturnStep);
      }
      if (s.fade >= kIntroFadeFull) {
        s.fade_mode = kIntroFadeNone;
        Enter(kIntroEntrance);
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

int32_t BtlIntro_CoverAlpha() { return BtlIntro_CoverAlpha(S()); }

int32_t BtlIntro_CoverAlpha(const BtlIntroState& s) {
  const int32_t fade = std::clamp(s.fade, 0, kIntroFadeFull);
  if (s.fade_mode == kIntroFadeToBlack) return fade * 255 / kIntroFadeFull;
  if (s.fade_mode == kIntroFadeFromBlack && fade < kIntroFadeFull) return 255 - fade * 255 / kIntroFadeFull;
  return 0;
}

const BtlIntroState& BtlIntro_Get() { return S(); }

int32_t BtlIntro_Save(uint8_t* block) {
  const BtlIntroState& s = S();
  const int32_t words[9] = {s.state, s.entered, s.frames, s.fade_mode, s.fade, s.fade_full, s.fade_step, s.skipped, s.requested_stage};
  for (int32_t i = 0; i < 9; ++i) core::PutBe32(block + 4 * i, static_cast<uint32_t>(words[i]));
  block[36] = s.skip_fade;
  return kBtlIntroImageSize;
}

int32_t BtlIntro_Load(const uint8_t* block) {
  BtlIntroState& s = S();
  int32_t* const words[9] = {&s.state, &s.entered, &s.frames, &s.fade_mode, &s.fade, &s.fade_full, &s.fade_step, &s.skipped, &s.requested_stage};
  for (int32_t i = 0; i < 9; ++i) *words[i] = static_cast<int32_t>(core::GetBe32(block + 4 * i));
  s.skip_fade = block[36] != 0 ? 1 : 0;
  return kBtlIntroImageSize;
}

}  // namespace battle
