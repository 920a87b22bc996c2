#include "battle/announcers.h"

#include "battle/battle_hosts.h"
#include "battle/battle_proc.h"
#include "battle/battle_start_setup.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/records/win_mark.h"
#include "core/battle_setting.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

// The first call's recording mark holds the round call back this long.
constexpr int32_t kAnnFirstCallFrames = 96;
// A call that never started (its release did not come) is far away.
constexpr int32_t kAnnHeldCallFrames = 9999;
constexpr int32_t kAnnRoundCallLength = 80;
// The longest the first round's call waits for the entrances.
constexpr int32_t kAnnEntranceLimitFrames = 900;
constexpr int32_t kAnnKoCallFrames = 120;
constexpr int32_t kAnnLessonCallFrames = 180;
constexpr int32_t kAnnWinnerCallFrames = 120;
// A guard for SkipIntro: the intro is over after 91 steps of a running call.
constexpr int32_t kAnnSkipIntroSteps = kRoundCallIntroFrames + 1;

bool AnnLessonMode() {
  const int32_t mode = BtlSetting().GetGameMode();
  return mode == 4 || mode == 5;
}

// The KO, FIGHT and winner calls count alike: shown until the display
// time, ended from the finish time on.
template <class A>
int32_t AnnStepTimedCall(A& a, int32_t* ended) {
  if (a.has_holder == 0 || a.active == 0) return 0;
  a.active = a.frame < a.display_time ? 1 : 0;
  if (a.frame >= a.finish_time) *ended = 1;
  ++a.frame;
  return 1;
}

void AnnPut(uint8_t*& out, int32_t v) {
  PutBe32(out, static_cast<uint32_t>(v));
  out += 4;
}
void AnnGet(const uint8_t*& in, int32_t* v) {
  *v = static_cast<int32_t>(GetBe32(in));
  in += 4;
}

template <class Fn>
void AnnRoundWords(CBtlAnnounce_Round& a, Fn fn) {
  for (int32_t* w : {&a.kind, &a.rounds_to_win, &a.marks_hidden, &a.reserved, &a.active, &a.called, &a.intro_stage,
                     &a.version_stage, &a.frame, &a.lesson_mode, &a.call_frame, &a.end_frame})
    fn(w);
}
template <class Fn>
void AnnFightWords(CBtlAnnounce_Fight& a, Fn fn) {
  for (int32_t* w : {&a.active, &a.ended, &a.frame, &a.lesson_mode, &a.finish_time, &a.display_time}) fn(w);
}
template <class Fn>
void AnnKoWords(CBtlAnnounce_Ko& a, Fn fn) {
  for (int32_t* w : {&a.active, &a.done, &a.frame, &a.variant, &a.lesson_flag, &a.no_announce, &a.finish_time,
                     &a.display_time})
    fn(w);
}
template <class Fn>
void AnnWinnerWords(CBtlAnnounce_Winner& a, Fn fn) {
  for (int32_t* w : {&a.active, &a.done, &a.frame, &a.kind, &a.side, &a.chara, &a.finish_time, &a.display_time,
                     &a.perfect})
    fn(w);
}

template <class Fn>
void AnnAllWords(BtlAnnouncers& a, Fn fn) {
  AnnRoundWords(a.round, fn);
  AnnFightWords(a.fight, fn);
  AnnKoWords(a.ko, fn);
  AnnWinnerWords(a.win, fn);
}

}  // namespace

// ---- FIGHT -------------------------------------------------------------------

void CBtlAnnounce_Fight::Reset() {
  has_holder = 1;
  active = ended = frame = lesson_mode = 0;
}

int32_t CBtlAnnounce_Fight::Build() {
  active = 1;
  if (has_holder == 0) return 1;
  finish_time = 40;
  display_time = 60;
  return 1;
}

int32_t CBtlAnnounce_Fight::Update() { return AnnStepTimedCall(*this, &ended); }

void CBtlAnnounce_Fight::Stop() {
  if (has_holder != 0) active = 0;
}

// ---- KO ----------------------------------------------------------------------

void CBtlAnnounce_Ko::Reset() {
  has_holder = 1;
  active = done = frame = lesson_flag = no_announce = 0;
}

int32_t CBtlAnnounce_Ko::Build() {
  active = 1;
  done = 0;
  frame = 0;
  if (has_holder == 0 || no_announce != 0) return 1;
  const bool lesson_call = variant == 8 || variant == 9;
  finish_time = display_time = lesson_call ? kAnnLessonCallFrames : kAnnKoCallFrames;
  return 1;
}

int32_t CBtlAnnounce_Ko::Update() { return AnnStepTimedCall(*this, &done); }

void CBtlAnnounce_Ko::Stop() {
  if (has_holder != 0) active = 0;
}

// ---- winner ------------------------------------------------------------------

void CBtlAnnounce_Winner::Reset() {
  has_holder = 1;
  active = done = frame = 0;
}

int32_t CBtlAnnounce_Winner::Build() {
  active = 1;
  done = 0;
  frame = 0;
  if (has_holder == 0) return 1;
  finish_time = display_time = 0;
  if (kind == 0) return 1;
  finish_time += kAnnWinnerCallFrames;
  display_time += kAnnWinnerCallFrames;
  return 1;
}

int32_t CBtlAnnounce_Winner::Update() { return AnnStepTimedCall(*this, &done); }

void CBtlAnnounce_Winner::Stop() {
  if (has_holder != 0) active = 0;
}

// ---- round -------------------------------------------------------------------

void CBtlAnnounce_Round::Reset() {
  has_holder = 1;
  active = called = frame = 0;
  intro_stage = version_stage = lesson_mode = 0;
  marks_hidden = 0;
}

int32_t CBtlAnnounce_Round::Build() {
  active = 1;
  if (has_holder == 0) return 1;
  call_frame = end_frame = 0;
  const bool first = IsFirstCall();
  if (first) call_frame = end_frame = kAnnFirstCallFrames;
  if (kind != -3) {
    if (first) {
      // Held until the battle releases the call (Update).
      call_frame = end_frame = kAnnHeldCallFrames;
    } else {
      call_frame += 1;
      end_frame += kAnnRoundCallLength;
    }
  }
  if (!first) version_stage = 100;
  if (kind == -3) intro_stage = 255;
  return 1;
}

int32_t CBtlAnnounce_Round::Update() {
  if (has_holder == 0 || active == 0) return 0;
  if (frame >= end_frame) active = 0;
  if (called == 0) {
    if (frame > kRoundCallIntroFrames) {
      if (intro_stage < 1) intro_stage = 1;
      if (version_stage == 1) {
        call_frame = frame + 1;
        end_frame = frame + kAnnRoundCallLength;
        version_stage = 100;
      }
    }
    if (frame >= call_frame) called = 1;
  }
  if (kind == -3) {
    if (intro_stage < 100) {
      intro_stage = 1;
      frame = call_frame + 1;
    }
  } else if (intro_stage < 100) {
    intro_stage = 100;
  }
  ++frame;
  return 1;
}

void CBtlAnnounce_Round::Stop() {
  if (has_holder != 0) active = 0;
}

bool CBtlAnnounce_Round::IsIntroDone() {
  if (kind == -3) {
    intro_stage = 100;
    return true;
  }
  return intro_stage >= 100;
}

void CBtlAnnounce_Round::SkipIntro() {
  for (int32_t step = 0; step < kAnnSkipIntroSteps && frame <= kRoundCallIntroFrames; ++step) {
    if (Update() == 0) break;
  }
}

void CBtlAnnounce_Round::HideRecordingMarks() {
  if (IsFirstCall()) marks_hidden = 1;
  SkipIntro();
}

// ---- the battle's announcers -------------------------------------------------

BtlAnnouncers& Btl_GetAnnouncers() { return BtlState().ann_records; }

void BtlAnnounce_Reset() {
  BtlAnnouncers& a = BtlState().ann_records;
  a.round.Reset();
  a.fight.Reset();
  a.ko.Reset();
  a.win.Reset();
  const int32_t lesson = AnnLessonMode() ? 1 : 0;
  a.round.lesson_mode = a.fight.lesson_mode = a.ko.lesson_flag = lesson;
  // The fighters wait for the calls: the announcer step lets them go.
  Btl_SetRoundCallState(kMoveModeDisable);
}

int32_t BtlAnnounce_RoundKind(const RoundCallContext& c) {
  if (c.training) return -3;
  if (c.extra_round) return -2;
  if (c.both_match_point) return -1;
  return c.round_index;
}

void BtlAnnounce_StartRound() {
  BtlAnnouncers& a = BtlState().ann_records;
  a.round.rounds_to_win = -1;
  if (AnnLessonMode()) {
    // A lesson has no round call: its fighters wait for its start talk
    // (BtlAnnounce_Step lets them go). Its music starts with it.
    BtlAnnounce_StartMusic();
    return;
  }
  const CBtlWinMark& marks = Btl_GetWinMark();
  const int32_t mode = BtlSetting().GetGameMode();
  RoundCallContext c;
  c.training = (mode == 0 && BtlSetting().GetSinglePlayKind() == kSinglePlayTrainingAC) || mode == 3 ||
               BtlSetting().IsTrainingAC();
  c.extra_round = marks.rounds_played + 1 > 2 * Btl_GetRoundsToWin() - 1;
  c.both_match_point = marks.slots[0].match_point != 0 && marks.slots[1].match_point != 0;
  c.round_index = marks.rounds_played;
  a.round.kind = BtlAnnounce_RoundKind(c);
  a.round.rounds_to_win = marks.slots[0].rounds_to_win;
  // A training round has no round call; the FIGHT call follows only when
  // the player asked for the call in the training menu.
  if (a.round.kind == -3 && BtlState().BtlTrainingSettings.round_call == 0) a.fight.ended = 1;
  a.round.Build();
  // The first round's recording phase is the fighters' entrances: the call
  // waits for them (BtlAnnounce_Step releases it). Where the entrances are
  // skipped the phase is too, and the call comes straight after the marks.
  if (a.round.IsFirstCall() && a.round.version_stage == 0 && Btl_ShouldSkipEntrance()) {
    a.round.HideRecordingMarks();
    a.round.version_stage = 1;
  }
}

void BtlAnnounce_StartMusic() {
  if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->StartBattleMusic(BattleBgmNumber_Get());
}

bool BtlAnnounce_EntrancesDone() {
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* fighter = Btl_GetActiveFighter(side);
    if (fighter != nullptr && fighter->exist != 0 && (fighter->round_move_flags & kRoundMoveEntranceDone) == 0) {
      return false;
    }
  }
  return true;
}

void CBtlAnnounce_Ko_Build() { BtlState().ann_records.ko.Build(); }

void CBtlAnnounce_Win_Start() { BtlState().ann_records.win.Build(); }

void BtlAnnounce_Step() {
  BtlAnnouncers& a = BtlState().ann_records;
  // A lesson's round is called once its start talk is over.
  if (AnnLessonMode() && a.round.called == 0 && BtlProc_Tutorial().LessonRoundStartDone()) {
    a.round.called = 1;
    Btl_SetRoundCallState(kMoveModeEnable);
  }
  // The first round's call is released once the recording phase is over:
  // every entrance has ended, or an entrance that never ends has had its
  // time.
  if (a.round.IsFirstCall() && a.round.version_stage == 0 && a.round.active != 0 &&
      (BtlAnnounce_EntrancesDone() || a.round.frame > kAnnEntranceLimitFrames)) {
    a.round.version_stage = 1;
  }
  const int32_t was_called = a.round.called;
  a.round.Update();
  // The battle's music comes in with the round call: after the first
  // round's entrances, and it plays on through the rounds after.
  if (was_called == 0 && a.round.called != 0) BtlAnnounce_StartMusic();
  a.fight.Update();
  a.ko.Update();
  a.win.Update();
  // The fighters are held until the round call is past its intro, then take
  // only their round-start commands until the FIGHT call, which follows the
  // round call once that has gone, reaches its finish time.
  const int32_t mode = Btl_GetRoundCallState();
  if (mode == kMoveModeEnable || a.round.intro_stage < 100) return;
  if (a.round.version_stage == 100) Btl_SetRoundCallState(kMoveModeLimit);
  if (a.round.has_holder != 0 && a.round.active != 0) {
    if (a.fight.ended != 0) Btl_SetRoundCallState(kMoveModeEnable);
  } else if (a.fight.ended != 0) {
    Btl_SetRoundCallState(kMoveModeEnable);
  } else if (!(a.fight.has_holder != 0 && a.fight.active != 0)) {
    a.fight.Build();
    if (a.fight.ended != 0) Btl_SetRoundCallState(kMoveModeEnable);
  }
}

int32_t BtlAnnounce_SaveState(uint8_t* out) {
  uint8_t* p = out;
  AnnAllWords(BtlState().ann_records, [&p](int32_t* w) { AnnPut(p, *w); });
  return static_cast<int32_t>(p - out);
}

int32_t BtlAnnounce_LoadState(const uint8_t* in) {
  const uint8_t* p = in;
  AnnAllWords(BtlState().ann_records, [&p](int32_t* w) { AnnGet(p, w); });
  // A loaded image is of a battle that set its announcers up.
  BtlAnnouncers& a = BtlState().ann_records;
  a.round.has_holder = a.fight.has_holder = a.ko.has_holder = a.win.has_holder = 1;
  return static_cast<int32_t>(p - in);
}

}  // namespace battle
