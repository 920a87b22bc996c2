/*
 * Runs the end of a round as a state machine over the round-result record. BtlFinish_Update counts
 * down the state's wait, runs either the watch for a finish (state 0) or the current state's
 * handler, and then mirrors the record into the battle's words. Handlers move on through
 * ChangeState, which rearms the wait and both first-step flags. An ordinary round goes through 0,
 * 199, 2, 201, 203, 208, 209, 253, 255 and 200, while a lesson branches from 199 to 204 and comes
 * to rest in 206. The outcome is handed over in round_end_action, lesson_end_request and the
 * battle's exit request.
 */
#include "battle/battle_finish.h"

#include <algorithm>

#include "battle/announcers.h"
#include "battle/battle_exit.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/cutin_blackout.h"
#include "battle/presentation_queries.h"
#include "battle/replay_recorder.h"
#include "battle/round_outcome.h"
#include "battle/records/round_timer.h"
#include "battle/score_bonus_list.h"
#include "battle/score_calc.h"
#include "battle/side_timer.h"
#include "battle/records/win_mark.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

// Sound effects of the "normal_se" list the finish plays.
constexpr int32_t kSeKo = 90;
constexpr int32_t kSeDoubleKo = 91;
constexpr int32_t kSeMatchKo = 93;
constexpr int32_t kSeTimeUp = 95;

constexpr int32_t kConfirmSteps = 5;    // steps a finish must hold before the sixth triggers it
constexpr int32_t kSettleGiveUp = 960;  // state 199 stops waiting for the fighters
constexpr int32_t kMotionGiveUp = 480;  // state 2 stops waiting for the result poses
constexpr uint32_t kFadeWhite = 0xFFFFFFFFu;
constexpr uint32_t kFadeBlack = 0xFF000000u;

BtlResultRecord& R() { return BtlResult_Get(); }
int32_t Mode() { return BtlSetting().GetGameMode(); }
int32_t Kind() { return BtlSetting().GetSinglePlayKind(); }
bool LessonMode() { return Mode() == 4 || Mode() == 5; }
bool TrainingAC() { return Mode() == 0 && Kind() == kSinglePlayTrainingAC; }
int32_t MainSide() { return BtlSetting().GetMainSide(); }

void PlaySe(int32_t number, int32_t first_param) {
  if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->PlayNormalSe(number, first_param);
}

// BtlFinish_Update counts the wait down before it runs a handler, so a wait of 10 lets the new
// state act on the tenth step after this call and a wait of 0 on the next one. entry_flag lasts
// for the new state's first step only, even when that step still waits. once_flag stays set until
// a handler clears it, so work that must follow the wait hangs on once_flag.
void ChangeState(int32_t state, int32_t wait = 0) {
  BtlResultRecord& r = R();
  r.finish_state = state;
  r.frames_after_wait = 0;
  r.entry_flag = 1;
  r.once_flag = 1;
  r.wait = wait;
}

bool Waiting() { return R().wait > 0; }

// Null also when the side has a fighter whose exist word is 0, so the settle state does not wait
// for it.
PLAYER_DATA* MainFighter(int32_t side) {
  PLAYER_DATA* p = Btl_GetActiveFighter(side);
  return p != nullptr && p->exist != 0 ? p : nullptr;
}

// Step 7 of state 0: into the settle state, with the round's win marks.
void EnterSettle() {
  BtlResultRecord& r = R();
  if (LessonMode()) {
    ChangeState(199, 90);
  } else {
    r.gauge_freeze = 255;
    ChangeState(199, 10);
  }
  // On the ordinary path StepFighting has already asked whether this win or draw ends the match,
  // so those answers come before the round's marks are recorded.
  BtlRound_RecordWinMarks();
}

void AddScoreBonuses() {
  BtlResultRecord& r = R();
  // A round without a winner carries a negative side here. The guard keeps it from indexing
  // BtlPcInfo and side_wins, and makes 1 - winner below the other side.
  if (r.winner < 0 || r.winner > 1) return;
  CBtlPcInfo& info = BtlState().BtlPcInfo[r.winner];
  RoundBonusInput in;
  in.winner = r.winner;
  in.life_per_mille = r.winner_life_percent * 10;
  in.perfect = r.perfect;
  in.best_combo_hits = info.best_combo_hits;
  in.timer_kind = RoundTimer_Get().setting;
  in.frames_left = RoundTimer_Get().framesLeft;
  in.match_end = r.result_flag;
  in.loser_wins = r.side_wins[1 - r.winner];
  in.winner_wins = r.side_wins[r.winner];
  in.ko_grade = r.ko_grade;
  ScoreCalc_AddRoundBonus(info.round_bonus, in);
}

// Returns 1 only on the step that triggers the finish. Five steps in a row with a finish raise
// confirm_counter from 0 to 5 and the sixth passes the check; a single step without one starts the
// count again. The kind acted on is the sixth step's, so a knock-out that has become a double
// knock-out by then counts as double.
int32_t StepFighting() {
  BtlResultRecord& r = R();
  const int32_t kind = BtlRound_DetectFinishKind();
  if (kind == kFinishNone) {
    r.confirm_counter = 0;
    return 0;
  }
  if (r.confirm_counter < kConfirmSteps) {
    ++r.confirm_counter;
    return 0;
  }
  ++r.finish_count;
  r.no_skip = 0;
  r.finish_kind = kind;
  Btl_SetAllKeyCheck(0, 1);
  BtlRound_DecideWinner();
  BtlAnnouncers& a = Btl_GetAnnouncers();
  // An arcade event gets neither a KO call nor a winner call: StepSettle sends it straight to 203.
  // ko.done is set here because the settle state holds while it is 0.
  if (BtlRound_IsArcadeEvent(r.winner)) {
    r.arcade_event = 1;
    a.ko.done = 1;
    BtlFade_Start(120, kFadeWhite);
    r.no_skip = 1;
    EnterSettle();
    return 1;
  }
  // The winner call is filled in before the switch because the double knock-out and the
  // arcade-style training's time-up overwrite it with zeros.
  a.win.perfect = r.perfect;
  if (r.winner < 0) {
    a.win.kind = 4;
    a.win.side = a.win.chara = 0;
  } else {
    a.win.kind = 1;
    a.win.side = r.winner;
    a.win.chara = r.winner_chara;
  }
  r.arcade_event = 0;
  r.ko_grade = 0;
  switch (kind) {
    case kFinishKo: {
      r.ko_grade = BtlRound_GetKoGrade();
      if (r.ko_grade == 2) BtlCutIn_StartSpecialFinish();
      const int32_t finisher = BtlRound_GetFinisherValue();
      // In a lesson the variant tells whether the main side won (0) or not (4). Elsewhere 1 marks
      // the knock-out that wins the match, and the sound below then changes from 90 to 93. A
      // nonzero finisher value plays neither.
      if (LessonMode()) {
        a.ko.variant = r.winner == MainSide() ? 0 : 4;
      } else {
        a.ko.variant = r.winner >= 0 && BtlRound_WinnerWinsMatch(r.winner) ? 1 : 0;
      }
      if (finisher == 0) PlaySe(a.ko.variant == 1 ? kSeMatchKo : kSeKo, 1);
      break;
    }
    case kFinishTimeUp:
      a.ko.variant = 4;
      PlaySe(kSeTimeUp, 3);
      if (TrainingAC()) a.win.kind = a.win.side = a.win.chara = 0;
      break;
    case kFinishDoubleKo:
      a.win.kind = a.win.side = a.win.chara = 0;
      a.ko.variant = BtlRound_DrawEndsMatch() ? 3 : 2;
      PlaySe(kSeDoubleKo, 2);
      break;
    default:
      // A lesson's end has built its own call (success or failure).
      if (!(LessonMode() && a.ko.lesson_flag != 0)) a.ko.variant = 7;
      break;
  }
  // A lesson's flagged end with its own call keeps that call. Any other flagged end builds none
  // and must set ko.done itself, or the settle state would hold until a skip or its limit. The
  // remaining kinds build the KO call only now, with the variant and the winner words in place.
  if (kind == kFinishFlagged && LessonMode() && a.ko.lesson_flag != 0) {
    r.confirm_counter = 6;
  } else if (kind == kFinishFlagged) {
    a.ko.done = 1;
  } else {
    CBtlAnnounce_Ko_Build();
    r.confirm_counter = 6;
  }
  EnterSettle();
  return 1;
}

// Leaves once the fighters are at rest and the KO call is done, on a skip, or when
// frames_after_wait reaches 961. The order of the checks matters: an arcade event overrides the
// wait for the fighters, but the ko.done test after it still counts.
void StepSettle() {
  BtlResultRecord& r = R();
  if (Waiting()) return;
  bool ready = true;
  if (Btl_MarkPlayersForResult() > 0) {
    ready = false;
  } else if (!LessonMode() && r.finish_kind != kFinishTimeUp) {
    // Only a fighter with a nonzero KO state type must finish its pose. Lessons and time-ups leave
    // this check out.
    for (int32_t side = 0; side < 2; ++side) {
      const PLAYER_DATA* p = MainFighter(side);
      if (p != nullptr && p->ko_state[kKoStateType] != 0 && !BtlRound_ResultPoseDone(p)) ready = false;
    }
  }
  if (r.arcade_event != 0) ready = true;
  if (Btl_GetAnnouncers().ko.done == 0) ready = false;
  if (r.skip_flag == 0 && r.frames_after_wait <= kSettleGiveUp && !ready) return;
  // The winners' poses play without the head-up display.
  if (BtlHud* presenter = BtlProc_GetHud()) presenter->HideCockpit();
  if (LessonMode()) {
    ChangeState(204);
  } else if (r.arcade_event != 0) {
    ChangeState(203);
  } else {
    ChangeState(2);
  }
}

void StepResultMotions() {
  BtlResultRecord& r = R();
  if (Waiting()) return;
  // once_flag is cleared only when a motion really started, so the start is tried again on each
  // step until one does.
  if (r.once_flag != 0 && r.skip_flag == 0 && BtlRound_StartResultMotions() > 0) r.once_flag = 0;
  if (r.finish_kind != kFinishTimeUp) BtlResult_CheckSkip();
  // A skip or the 481st counted step ends the wait for fighters still in their poses.
  if (r.frames_after_wait <= kMotionGiveUp && r.skip_flag == 0 && BtlRound_CountStandingBusy() > 0) return;
  if (LessonMode()) {
    ChangeState(204, 60);
  } else {
    ChangeState(201);
  }
}

// The survival run's next battle starts from what the winner kept: its life
// with the round's bonuses, and its SP gauge.
void StoreSurvivalCarryOver(const BtlResultRecord& r) {
  const PLAYER_DATA* f = Btl_GetActiveFighter(r.winner);
  if (f == nullptr) return;
  // The caller has checked that the winner is the main side, so the fighter read and the record
  // written belong to the same side.
  CBtlPcInfo& info = BtlState().BtlPcInfo[MainSide()];
  info.carried_life = BtlFinish_SurvivalLife(f->hp, Chara_GetLifeMax(f), RoundTimer_GetSeconds(true), r.ko_grade);
  info.carried_sp = f->sp_gauge.value;
}

// The entry work runs on the state's first step, the once work on the first step after the wait. A
// skip leaves out the winner call but not the score bonuses, which are added once either way.
void StepWinner() {
  BtlResultRecord& r = R();
  if (r.entry_flag != 0) {
    if (!TrainingAC()) Btl_GetWinMark().SnapToTarget(BtlState(), true);
    if (BtlSetting().IsSurvival() && r.winner >= 0 && r.winner == MainSide()) StoreSurvivalCarryOver(r);
  }
  if (Waiting()) return;
  if (r.once_flag != 0) {
    r.once_flag = 0;
    if (r.skip_flag == 0) CBtlAnnounce_Win_Start();
    if (r.winner >= 0 && !(Mode() == 0 && Kind() == kSinglePlayTrainingAC) && r.main_lost == 0) AddScoreBonuses();
  }
  BtlResult_CheckSkip();
  if (r.skip_flag != 0 || Btl_GetAnnouncers().win.done != 0) ChangeState(TrainingAC() ? 208 : 203);
}

void StepStageResult() {
  BtlResultRecord& r = R();
  // The score attack lists the round's bonuses here and adds their total
  // at once; a skip hides the list.
  if (r.entry_flag != 0 && BuildStageResultList() != 0 && ScoreBonus_Get().rowsActive != 0 &&
      (r.winner == 0 || r.winner == 1)) {
    ScoreBonus_AddTotal();
  }
  ScoreBonus_Update();
  if (BtlResult_CheckSkip() != 0) ScoreBonus_Get().rowsActive = 0;
  // A list that ran to its end stays up through the 120 steps that 208 waits; after a skip 208
  // acts on the next step.
  if (ScoreBonus_Get().rowsDone != 0 || r.skip_flag != 0) ChangeState(208, r.skip_flag != 0 ? 0 : 120);
}

// A skip pressed during the wait drops the rest of it, so the decision falls on the same step. A
// skip carried over from an earlier state lets the wait given by ChangeState run out.
void StepDecide() {
  BtlResultRecord& r = R();
  if (r.skip_flag != 0) {
    if (Waiting()) return;
  } else {
    if (BtlResult_CheckSkip() != 0) r.wait = 0;
    if (Waiting()) return;
  }
  if (r.result_flag != 0 && BtlRound_GetDisplayPhase() == 1) return;
  // A battle that goes on to another round fades to black first. At a match's end only the
  // survival, score attack and time attack runs fade here; the others go straight to 253.
  const int32_t next = BtlRound_GetNextAction();
  if (next == kNextMatchOver || next == kNextMatchOverNoWinner) {
    const int32_t kind = Kind();
    // A ranked match's end shows how the rank points moved.
    if (Net_IsRankMatch()) {
      ChangeState(210);
    } else if (Mode() == 0 && (kind == kSinglePlaySurvival || kind == kSinglePlayScoreAttack ||
                               kind == kSinglePlayTimeAttack)) {
      ChangeState(209);
    } else {
      ChangeState(253);
    }
  } else {
    ChangeState(209);
  }
}

void StepFadeOut() {
  BtlResultRecord& r = R();
  if (r.entry_flag != 0) BtlFade_Start(30, kFadeBlack);
  // While fade_active is negative BtlFinish_Update does not step the fade, and this state holds as
  // well.
  if (BtlFade_IsDone() && r.fade_active >= 0) ChangeState(253);
}

void StepBanner() {
  BtlResultRecord& r = R();
  if (r.entry_flag != 0) BtlBanner_Start();
  if (BtlBanner_Step() != 0) return;
  ChangeState(r.next_action == kNextMatchOver ? 253 : 209);
}

void StepNextAction() {
  BtlResultRecord& r = R();
  if (Waiting()) return;
  // Kept in the record, unlike StepDecide's local copy, because StepHandOver reads it in state
  // 200.
  r.next_action = BtlRound_GetNextAction();
  if (!BtlSetting().IsDemo() && Mode() != 3) {
    if (TrainingAC()) {
      // The arcade-style training's next round starts its marks and its
      // clock afresh.
      Btl_GetWinMark().Reset(BtlState());
      SideTimer_SetSeconds(&BtlState().BtlPcInfo[MainSide()].timer, RoundTimer_GetSeconds(false) - 1);
    } else if (r.winner < 0 && r.result_flag != 0 && r.result_code == kResultNoDecision && Mode() != 0) {
      // A drawn match (the draw decided it, see BtlRound_DecideMatchResult)
      // has nobody for the win demo to show.
      BtlWinDemoWinner() = kWinDemoNoWinner;
    }
  }
  ChangeState(200);
}

// Nothing here leaves state 200, so this runs again on each step while the record stays in it.
// Rewriting next_action is what makes that harmless for a replay: after kNextReentry or
// kNextMatchOver is stored, later steps take the last branch and NextRound is not asked again.
void StepHandOver() {
  BtlResultRecord& r = R();
  if (Waiting() || !BtlFade_IsDone()) return;
  if (r.next_action == kNextRound && ReplayRec_TakeOverActive()) {
    // A player who took over a side of the replay plays the round again
    // from its start instead of moving on.
    ReplayRec_ResetRoundState();
    BtlState().round_end_action = kNextRound;
  } else if (r.next_action == kNextRound && !CReplayRecorder::NextRound()) {
    // The replay has no further round: its match ends here.
    r.next_action = kNextMatchOver;
    BtlState().round_end_action = kNextMatchOver;
  } else if (r.next_action == kNextRound) {
    BtlEntryCode() = 1;
    r.next_action = kNextReentry;
    BtlState().round_end_action = kNextReentry;
  } else {
    BtlState().round_end_action = r.next_action;
  }
  if (BtlState().round_end_action == kNextMatchOver || BtlState().round_end_action == kNextMatchOverNoWinner) {
    Replay_NoteMatchWinner(BtlState().round_end_action == kNextMatchOver ? r.winner : -1);
    // The battle leaves through its exit word at the end of this frame.
    BtlExitRequest_AskMatchEnd();
  }
  r.override_count = 0;
  r.winner_override = -1;
}

// The lesson's end talk (unless the player lost the round), then the
// tutorial's all-cleared message when this lesson cleared the last of its
// filter. The talk starts on the first step after the wait; the once flag
// keeps a reloaded state from starting it again.
void StepLessonEnd() {
  BtlResultRecord& r = R();
  if (Waiting()) return;
  BtlTutorialHost& host = BtlProc_Tutorial();
  if (r.main_lost == 0) {
    if (r.once_flag != 0) {
      r.once_flag = 0;
      host.StartLessonEndTalk();
    }
    if (host.LessonTalkPlaying()) return;
  }
  // The host answers true only once, so it is asked last, after the talk has ended, on the step
  // that leaves this state.
  if (Mode() == 4 && host.TakeAllLessonsCleared()) {
    ChangeState(207);
  } else {
    ChangeState(205);
  }
}

void StepAllCleared() {
  BtlResultRecord& r = R();
  BtlTutorialHost& host = BtlProc_Tutorial();
  if (r.once_flag != 0) {
    r.once_flag = 0;
    host.OpenAllClearedMessage(MainSide());
  }
  // When no message is open, the state moves on in the very step that asked for it.
  if (!host.AllClearedMessageOpen()) ChangeState(205);
}

void StepFinishState() {
  BtlResultRecord& r = R();
  switch (r.finish_state) {
    case 199:
      StepSettle();
      break;
    case 2:
      StepResultMotions();
      break;
    case 201:
      StepWinner();
      break;
    case 203:
      StepStageResult();
      break;
    case 204:
      StepLessonEnd();
      break;
    case 205:
      if (!Waiting()) {
        BtlState().lesson_end_request = MainSide() != 0 ? 1 : 0;
        ChangeState(206);
      }
      break;
    case 207:
      StepAllCleared();
      break;
    case 208:
      StepDecide();
      break;
    case 209:
      StepFadeOut();
      break;
    case 210:
      StepBanner();
      break;
    case 253:
      ChangeState(255);
      break;
    case 254:
      if (!Waiting()) {
        BtlEntryCode() = 1;
        r.override_count = 0;
        r.winner_override = -1;
      }
      break;
    case 255:
      StepNextAction();
      break;
    case 200:
      StepHandOver();
      break;
    default:
      break;
  }
}

// The battle's finish words follow the record: the free-running tests and
// the pause ask them.
void MirrorFinishWords() {
  const BtlResultRecord& r = R();
  BtlStateWords& w = BtlState().BtlStateWords;
  w.round_finish[0] = r.finish_state;
  w.round_finish[1] = r.confirm_counter;
  w.finish_delay = r.finish_state != 0 ? 1 : 0;
  w.finish_count = r.frames_since_finish;
}

}  // namespace

// The state and entry_flag are read before the handler runs, so a state entered during this step
// keeps its entry_flag for its own first step. The mirror comes last and shows the state the step
// ended in.
int32_t BtlFinish_Update() {
  BtlResultRecord& r = R();
  BtlAnnounce_Step();
  if (r.wait > 0) --r.wait;
  if (r.wait == 0) ++r.frames_after_wait;
  r.frames_in_finish = r.finish_state == 0 ? 0 : r.frames_in_finish + 1;
  const int32_t state = r.finish_state;
  const int32_t entry = r.entry_flag;
  int32_t ended = 0;
  if (state == 0) {
    ended = StepFighting();
  } else {
    StepFinishState();
  }
  // A state that did not change has had its first step.
  if (r.finish_state == state && entry != 0) r.entry_flag = 0;
  if (r.fade_active >= 0) BtlFade_Step();
  // Counts from the first confirming step, not from the trigger, and stops at 65535.
  if ((r.finish_state != 0 || r.confirm_counter != 0) && r.frames_since_finish < 65535) ++r.frames_since_finish;
  MirrorFinishWords();
  return ended;
}

int32_t BtlRound_GetRoundEndAction() { return BtlState().round_end_action; }
void BtlRound_SetRoundEndAction(int32_t action) { BtlState().round_end_action = action; }
int32_t BtlRound_TakeLessonEndRequest() {
  const int32_t request = BtlState().lesson_end_request;
  BtlState().lesson_end_request = -1;
  return request;
}

bool BtlRound_IsMatchOver() {
  return BtlState().round_end_action == kNextMatchOver || BtlState().round_end_action == kNextMatchOverNoWinner;
}

// Each second left is worth a hundredth of a fifth of the full life. With life 300 of 1000, 50
// seconds and grade 2 the result is 300 + 50 * 200 / 100 + 100 = 500; from life 900 the same
// bonuses give 1100, cut to 1000. The sum is 64-bit, so it cannot overflow before the cut.
int32_t BtlFinish_SurvivalLife(int32_t life, int32_t life_max, int32_t seconds, int32_t ko_grade) {
  const int32_t s = std::min(seconds, 100);
  int32_t bonus = 0;
  if (ko_grade == 2) bonus = life_max / 10;
  if (ko_grade == 3) bonus = life_max / 5;
  const int64_t carried = static_cast<int64_t>(life) + static_cast<int64_t>(s) * (life_max / 5) / 100 + bonus;
  return static_cast<int32_t>(std::min<int64_t>(life_max, carried));
}

}  // namespace battle
