#include "tutorial/tutorial_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "battle/battle_start_setup.h"
#include "battle/hits/body_push.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/data/chara_table.h"
#include "battle/objects/pair_switch.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "core/random.h"
#include "tutorial/lesson_battle_setup.h"
#include "tutorial/lesson_results.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "tutorial/tutorial_state_slot.h"
#include "battle/battle_state.h"

using namespace core;

namespace tutorial {

CTutorialManager::CTutorialManager(battle::BattleState& battle)
    : battle_(battle),
      words_(battle.lesson_words),
      exampleCursor_(words_.cursors[battle::kBtlLessonExampleCursor]),
      opponentCursor_(words_.cursors[battle::kBtlLessonOpponentCursor]),
      lastAttemptCursor_(words_.cursors[battle::kBtlLessonLastAttemptCursor]),
      reader_(words_.talk) {}

void CTutorialManager::Reset(const CTutorialChara* lessonSet, int32_t lessonKind) {
  set_ = lessonSet;
  lessonKind_ = lessonKind;
  // The battle's images carry the lesson's words in the single-play battles
  // that follow a hint set's steps.
  words_.hint_set_bound = lessonKind == kLessonKindHint && GetLessonCount() > 0 ? 1 : 0;
  words_.round = TutorialRoundState{};
  hasEntry_ = false;
  entry_ = TutorialLessonEntry{};
  words_.step_index = 0;
  words_.lesson_index = 0;
  lessonEnemy_ = kDefaultLessonEnemy;
  lessonCom_.clear();
  commonCom_.clear();
  hasCommon_ = false;
  talks_[0].clear();
  talks_[1].clear();
  // The set's talks, by lesson.
  if (lessonSet != nullptr) {
    for (size_t i = 0; i < lessonSet->startTalks.size(); ++i)
      SetLessonTalk(0, static_cast<int32_t>(i), lessonSet->startTalks[i]);
    for (size_t i = 0; i < lessonSet->endTalks.size(); ++i)
      SetLessonTalk(1, static_cast<int32_t>(i), lessonSet->endTalks[i]);
    for (size_t i = 0; i < lessonSet->lessonAi.size(); ++i)
      SetLessonComFile(static_cast<int32_t>(i), lessonSet->lessonAi[i]);
  }
  StopRecording();
  ResetPlayback();
  allClearedAnnounced = 0;
  SelectLessonTalk(0, 0);
  if (!dialog_.IsIdle()) dialog_.Close(true);
}

void CTutorialManager::SetLessonTalk(int32_t row, int32_t index, CTutorialTalk talk) {
  if (row < 0 || row > 1 || index < 0) return;
  std::vector<CTutorialTalk>& list = talks_[row];
  const auto at = static_cast<size_t>(index);
  if (at >= list.size()) {
    if (talk.items.empty()) return;
    list.resize(at + 1);
  }
  // The reader may point at the talk being replaced.
  if (reader_.talk == &list[at]) reader_.SetTalk(nullptr);
  list[at] = std::move(talk);
}

void CTutorialManager::SelectLessonTalk(int32_t row, int32_t lessonIndex) {
  words_.talk_row = row;
  if (lessonIndex != -1) words_.lesson_index = lessonIndex;
  const CTutorialTalk* talk = nullptr;
  if (row >= 0 && row <= 1 && words_.lesson_index >= 0 && static_cast<size_t>(words_.lesson_index) < talks_[row].size()) {
    const CTutorialTalk& t = talks_[row][static_cast<size_t>(words_.lesson_index)];
    if (!t.items.empty()) talk = &t;
  }
  reader_.SetTalk(talk);
  words_.round.header_shown = 0;
  exampleCursor_.Point(ExampleList());
  opponentCursor_.Point(OpponentList());
  SyncEntry();
}

const InputList* CTutorialManager::ExampleList() const {
  const auto at = static_cast<size_t>(words_.lesson_index);
  return set_ != nullptr && words_.lesson_index >= 0 && at < set_->exampleLists.size() ? &set_->exampleLists[at] : nullptr;
}

const InputList* CTutorialManager::OpponentList() const {
  const auto at = static_cast<size_t>(words_.lesson_index);
  return set_ != nullptr && words_.lesson_index >= 0 && at < set_->opponentLists.size() ? &set_->opponentLists[at] : nullptr;
}

void CTutorialManager::SetCurrentEntry(const TutorialLessonEntry* entry) {
  hasEntry_ = entry != nullptr;
  entry_ = entry != nullptr ? *entry : TutorialLessonEntry{};
}

void CTutorialManager::SetLesson(int32_t index, int32_t enemy) {
  words_.lesson_index = index;
  lessonEnemy_ = enemy >= 0 ? enemy : kDefaultLessonEnemy;
}

void CTutorialManager::SyncEntry() {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  if (lesson == nullptr) return;
  TutorialLessonEntry entry;
  entry.enemytype = lesson->enemytype;
  entry.enemyguard = lesson->enemyguard;
  entry.recover_air = lesson->recover_air;
  entry.recover_ground = lesson->recover_ground;
  entry.recover_emergency = lesson->recover_emergency;
  SetCurrentEntry(&entry);
  lessonEnemy_ = lesson->enemy >= 0 ? lesson->enemy : kDefaultLessonEnemy;
}

// ---- the lesson set --------------------------------------------------------------

const CTutorialInfo_Item* CTutorialManager::GetCurrentLesson() const {
  return set_ != nullptr ? set_->GetLesson(words_.lesson_index) : nullptr;
}

int32_t CTutorialManager::GetStepCount() const {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  return lesson != nullptr ? static_cast<int32_t>(lesson->skill.size()) : 0;
}

const CTutorialInfo_SkillItem* CTutorialManager::Step(uint32_t index) const {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  return lesson != nullptr ? lesson->GetStep(index) : nullptr;
}

bool CTutorialManager::IsAttemptReplayLesson() const {
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  return lesson != nullptr && lesson->lastattempt_replay != 0;
}

bool CTutorialManager::HasLastAttempt() const {
  if (!IsAttemptReplayLesson()) return false;
  return words_.round.last_attempt_available != 0 || (words_.round.recording_progressed != 0 && words_.round.recorded_frames > 0);
}

// ---- step progress ---------------------------------------------------------------

void CTutorialManager::SetStep(uint32_t index) {
  if (words_.step_index < index) words_.round.round_wait = 0;
  words_.round.move_change_wait = 0;
  const CTutorialInfo_SkillItem* left = Step(words_.step_index);
  if (index > 0 && left != nullptr && left->exists && (left->resetX & 0x100) != 0) {
    // No wind-back until the fighter leaves the move that completed it.
    words_.round.move_change_wait = 1;
    const battle::PLAYER_DATA* judged = JudgedFighter();
    std::snprintf(words_.round.move_change_name, sizeof words_.round.move_change_name, "%s",
                  judged != nullptr ? battle::Chara_GetMoveName(judged) : "");
  }
  words_.step_index = index;
  words_.round.step_counter = 0;
}

void CTutorialManager::ResetProgress(int32_t all, int32_t force) {
  TutorialRoundState& r = words_.round;
  if (all != 0) {
    r.move_change_wait = 0;
    words_.step_index = 0;
    r.step_counter = 0;
    r.shown_step_index = 0;
    r.step_word = 0;
    // The wind-back marks show where the player fell back last time; a
    // forced reset or a playback's own reset drops them too.
    const bool keep_marks = force == 0 && !IsPlaybackRunning();
    for (TutorialStepProgress& p : r.progress) {
      if (keep_marks && p.status == kStepWindBackMark) continue;
      p = TutorialStepProgress{};
    }
    r.failed = 0;
  } else if (words_.step_index != 0) {
    const uint32_t from = words_.step_index;
    const uint32_t shown = r.shown_step_index;
    r.step_word = 0;
    const CTutorialInfo_SkillItem* current = Step(words_.step_index);
    if (current == nullptr || !current->exists) {
      words_.step_index = 0;
      r.move_change_wait = 0;
      r.step_counter = 0;
      r.progress[0].status = 0;
    } else {
      const bool boundary = current->IsBoundary();
      while (words_.step_index > 0) {
        const CTutorialInfo_SkillItem* before = Step(words_.step_index - 1);
        if (before == nullptr || !before->exists) break;
        // Completed steps behind a space are safe: the walk stops at the
        // first step after it.
        if (before->IsReal() && boundary) break;
        if (before->kind == kStepSpace && !boundary) break;
        SetStep(words_.step_index - 1);
        if (words_.step_index < static_cast<uint32_t>(kMaxLessonSteps)) r.progress[words_.step_index].status = 0;
      }
    }
    if (words_.step_index != from) {
      for (TutorialStepProgress& p : r.progress) {
        if (p.status == kStepWindBackMark) p.status = 0;
      }
      if (from < static_cast<uint32_t>(kMaxLessonSteps)) r.progress[from].status = kStepWindBackMark;
      if (shown < static_cast<uint32_t>(kMaxLessonSteps)) r.progress[shown].status = kStepWindBackMark;
    }
    r.shown_step_index = words_.step_index;
    for (TutorialStepProgress& p : r.progress) p.count = 0;
  } else {
    for (TutorialStepProgress& p : r.progress) p.count = 0;
  }
  r.step_flag_b = 0;
  r.partner_index = 0;
  r.lesson_result = 0;
  r.end_handled = 0;
}

void CTutorialManager::SaveProgress() {
  TutorialRoundState& r = words_.round;
  const int32_t copy = IsPlaybackRunning() ? 1 : 0;
  r.saved_step_index[copy] = words_.step_index;
  r.saved_shown_step_index[copy] = r.shown_step_index;
  for (int32_t i = 0; i < kMaxLessonSteps; ++i) r.saved[copy][i] = r.progress[i];
}

void CTutorialManager::RestoreProgress() {
  TutorialRoundState& r = words_.round;
  const int32_t copy = r.assist_mode == 2 ? 1 : 0;
  if (r.assist_mode == 2 && r.saved_step_index[copy] > 0) {
    // The player's try starts on a real step, never on a member switch.
    uint32_t index = r.saved_step_index[copy];
    while (index > 0) {
      const CTutorialInfo_SkillItem* before = Step(index - 1);
      if (before == nullptr || !before->exists || before->kind != kStepMemberSwitch) break;
      --index;
    }
    r.saved_step_index[copy] = index;
  }
  bool any_done = false;
  for (int32_t i = 0; i < kMaxLessonSteps; ++i) {
    r.progress[i] = r.saved[copy][i];
    if (r.progress[i].status == kStepDone) any_done = true;
  }
  words_.step_index = any_done ? r.saved_step_index[copy] : 0;
  r.shown_step_index = any_done ? r.saved_shown_step_index[copy] : 0;
}

void CTutorialManager::ClearProgressCopies() {
  TutorialRoundState& r = words_.round;
  for (int32_t c = 0; c < 2; ++c) {
    r.saved_step_index[c] = r.saved_shown_step_index[c] = 0;
    for (TutorialStepProgress& p : r.saved[c]) p = TutorialStepProgress{};
  }
}

// ---- results ---------------------------------------------------------------------

void CTutorialManager::BindProgressBlock(int32_t setIndex) {
  if (setIndex < 0) {
    progressBase_ = kProgressCommonBase;
  } else if (setIndex < kProgressCharaCount) {
    progressBase_ = kProgressCharaBase + kProgressCharaStride * setIndex;
  } else {
    // Past the characters the block counts, a set keeps no marks.
    progressBase_ = -1;
  }
}

uint8_t* CTutorialManager::StatusByte(int32_t slot) {
  if (progressBase_ < 0 || slot < 0) return nullptr;
  // A slot must stay below the area's summary bytes: 1,007 for a
  // character's, and the common area ends at its summary at 3,070.
  const int32_t limit = progressBase_ == kProgressCommonBase ? 3070 - kProgressCommonBase : 1007;
  if (slot >= limit || progressBase_ + slot >= kProgressBlockBytes) return nullptr;
  return &progress_[progressBase_ + slot];
}

int32_t CTutorialManager::GetLessonSaveSlot(int32_t i) const {
  const CTutorialInfo_Item* lesson = set_ != nullptr ? set_->GetLesson(i) : nullptr;
  return lesson != nullptr ? lesson->saveslot : -1;
}

int32_t CTutorialManager::GetLessonStatus(int32_t i) const {
  const uint8_t* b = StatusByte(GetLessonSaveSlot(i));
  return b != nullptr ? *b : 0;
}

void CTutorialManager::SetLessonStatus(int32_t i, int32_t value) {
  if (uint8_t* b = StatusByte(GetLessonSaveSlot(i))) *b = static_cast<uint8_t>(value);
}

// ---- play modes ------------------------------------------------------------------

void CTutorialManager::StopRecording() {
  TutorialRoundState& r = words_.round;
  r.recording = r.recording_progressed = r.recording_overflow = 0;
  r.recorded_frames = 0;
  r.recording_start_step = 0;
  r.attempt_start = TutorialAttemptRecord{};
  recording_.Clear();
  recording_.current = 0;
  words_.recording_length = 0;
}

void CTutorialManager::ResetPlayback() {
  TutorialRoundState& r = words_.round;
  r.last_attempt_available = 0;
  r.replay_at_next_round = 0;
  r.attempt_replay_running = 0;
  r.replay_end_countdown = 0;
  r.kept_attempt = TutorialAttemptRecord{};
  lastAttempt_.Clear();
  lastAttempt_.current = 0;
  lastAttemptCursor_.Point(&lastAttempt_);
}

void CTutorialManager::RequestRoundReset() {
  // The battle scene sets its battle up again on its next update step
  // (its round set-up then restarts the lesson's round).
  SceneEntryCode = 1;
}

// ---- lesson actions --------------------------------------------------------------

void CTutorialManager::RestartLesson(int32_t clearAll) {
  TutorialRoundState& r = words_.round;
  // A recording that got somewhere becomes the attempt the player may
  // watch again; one that did not leaves the earlier attempt as it was.
  if (r.recording != 0 && r.recording_progressed != 0 && recording_.HasFrames()) {
    lastAttempt_.CopyFrom(recording_);
    lastAttempt_.current = 0;
    r.kept_attempt = r.attempt_start;
    r.last_attempt_available = lastAttempt_.HasFrames() && r.kept_attempt.valid != 0 ? 1 : 0;
  }
  StopRecording();
  r.lesson_begun = 1;
  r.playing = r.playback_ended = r.playback_source = 0;
  r.replay_at_next_round = r.attempt_replay_running = r.replay_end_countdown = 0;
  ResetProgress(1, clearAll);
  SelectLessonTalk(0, -1);
  if (r.assist_mode == 1) r.playing = 1;
  RequestRoundReset();
  r.round_wait = 0;
}

void CTutorialManager::Retry() {
  TutorialRoundState& r = words_.round;
  if (r.lesson_result != 0) {
    ResetProgress(1, 1);
    if (r.assist_mode == 0) SaveProgress();
  } else if (BtlSetting(battle_).GetGameMode() == 5 && r.round_ready == 1 && !IsPlaybackRunning() &&
             GetAssistState() == 0) {
    SaveProgress();
  }
  RestartLesson(0);
}

void CTutorialManager::ViewExampleDemo() {
  RestartLesson(0);
  TutorialRoundState& r = words_.round;
  r.playing = 1;
  r.playback_ended = 0;
  r.playback_source = kPlaybackExample;
  r.assist_mode = 0;
}

int32_t CTutorialManager::ViewLastAttempt() {
  if (!HasLastAttempt()) return 0;
  TutorialRoundState& r = words_.round;
  if (r.lesson_result != 0 && r.assist_mode == 0) {
    ResetProgress(1, 1);
    SaveProgress();
  }
  RestartLesson(0);
  r.playing = 1;
  r.playback_ended = 0;
  r.playback_source = kPlaybackLastAttempt;
  r.replay_at_next_round = 1;
  r.attempt_replay_running = 0;
  r.replay_end_countdown = 0;
  r.assist_mode = 0;
  return 1;
}

void CTutorialManager::SetAssistMode(int32_t on, int32_t assistStyle) {
  TutorialRoundState& r = words_.round;
  if (on != 0) {
    // The assisted try shows the example as far as the player saw it.
    r.assist_length = exampleCursor_.Words().position;
    RestartLesson(1);
  } else {
    RestartLesson(0);
  }
  r.playback_ended = 0;
  if (on != 0 && assistStyle == 1) {
    r.assist_mode = 2;
    r.playing = 0;
    r.playback_source = kPlaybackNone;
  } else if (on != 0) {
    r.assist_mode = 1;
    r.playing = 1;
    r.playback_source = kPlaybackExample;
  } else {
    r.assist_mode = 0;
    r.playing = 0;
    r.playback_source = kPlaybackNone;
  }
}

namespace {

void ClearForNewLesson(CTutorialManager& m) {
  TutorialRoundState& r = m.Round();
  r.lesson_begun = r.playing = r.playback_ended = r.playback_source = 0;
  r.speed_level = r.assist_mode = r.assist_length = 0;
  m.ResetPlayback();
  m.StopRecording();
}

}  // namespace

void CTutorialManager::StartSelectedLesson(TutorialBattleHost& host, int32_t chosenLesson) {
  ClearForNewLesson(*this);
  const int32_t index = chosenLesson >= 0 && chosenLesson < GetLessonCount() ? chosenLesson : 0;
  SelectLessonTalk(0, index);
  ResetProgress(1, 1);
  if (lessonKind_ == kLessonKindHint) return;
  RequestRoundReset();
  CarryOutSetup(host, Tutorial_SetupBattle(host, 0));
}

void CTutorialManager::CarryOutSetup(TutorialBattleHost& host, int32_t result) {
  if (result == kLessonSetupLessonAi || result == kLessonSetupCommonAi) {
    const auto at = static_cast<size_t>(words_.lesson_index);
    const std::vector<uint8_t>* text = nullptr;
    if (result == kLessonSetupLessonAi) {
      if (words_.lesson_index >= 0 && at < lessonCom_.size() && !lessonCom_[at].empty()) text = &lessonCom_[at];
    } else if (hasCommon_) {
      text = &commonCom_;
    }
    // A missing AI leaves the opponent with the one it has.
    if (text != nullptr) host.LoadOpponentAi(*text);
  } else if (result == kLessonSetupReload) {
    host.GoToBattlePreparation();
  }
}

void CTutorialManager::StartNextLesson(TutorialBattleHost& host) {
  ClearForNewLesson(*this);
  const int32_t next = TutorialMenu_GetNextLesson(words_.lesson_index);
  if (next < 0) return;
  TutorialMenu().chosen_lesson = next;
  SelectLessonTalk(0, next);
  ResetProgress(1, 1);
  RequestRoundReset();
  CarryOutSetup(host, Tutorial_SetupBattle(host, 0));
}

void CTutorialManager::LoadAuthoringList(int32_t which) {
  RestartLesson(0);
  InputList& authoring = AuthoringList();
  authoring.Clear();
  const InputList* source = which == 0 ? OpponentList() : ExampleList();
  if (source != nullptr) {
    authoring.CopyFrom(*source);
    authoring.sets[authoring.current & 7].Clear();
  }
}

InputList& AuthoringList() {
  static InputList list;
  return list;
}

void CTutorialManager::AfterStateSlotLoad() {
  RestoreProgress();
  words_.round.reload_hold_frames = 0;
  words_.round.last_judged_value = -1;
  words_.round.round_wait = 0;
  reader_.Reset();
  if (words_.round.lesson_begun != 0) reader_.Skip();
  words_.round.header_shown = 1;
}

// ---- round set-up ----------------------------------------------------------------

int32_t CTutorialManager::TakeTalkPushes(const TalkButtons& buttons) {
  const uint32_t pushed = buttons.held & ~words_.round.talk_buttons_held;
  words_.round.talk_buttons_held = buttons.held;
  int32_t pushes = 0;
  if ((pushed & buttons.decide) != 0) pushes |= kTalkInputDecide;
  if ((pushed & buttons.cancel) != 0) pushes |= kTalkInputCancel;
  if ((pushed & kTalkStartBit) != 0) pushes |= kTalkInputStart;
  return pushes;
}

bool CTutorialManager::StepRoundStartTalk() {
  TutorialRoundState& r = words_.round;
  if (r.header_shown != 0) return true;
  if (words_.talk_row == 0 && HasCurrentTalk()) {
    if (r.lesson_begun != 0) {
      reader_.Skip();
    } else if (reader_.Place().active == 0) {
      reader_.Start();
    }
    if (reader_.IsPlaying()) return false;
  }
  r.header_shown = 1;
  return true;
}

namespace {

// The lesson's startpos as the battle's start kind.
int32_t StartKindOfLesson(int32_t startpos) {
  switch (startpos) {
    case 1: return 11;
    case 2: return 10;
    case 3: return 21;
    case 4: return 20;
    case 14: return 20;
    case 5: return 2;
    case 11: return 111;
    case 12: return 110;
    case 13: return 121;
    default: return 1;
  }
}

// A start distance d puts each fighter d x 64 units from the centre on the
// side its facing says, so the two stand d x 128 units apart.
void PlaceApart(battle::BattleState& state, int32_t distance) {
  constexpr int32_t kHalfStep = 64;
  for (int32_t side = 0; side < 2; ++side) {
    battle::PLAYER_DATA* p = battle::Btl_GetActiveFighter(state, side);
    if (p == nullptr || p->exist == 0) continue;
    p->pos_x = p->muki != 0 ? distance * kHalfStep : -distance * kHalfStep;
  }
}

}  // namespace

namespace {

// The side's waiting partner takes the place of its fighting one.
void SwitchToPartner(battle::BattleState& state, int32_t side) {
  battle::PLAYER_DATA* active = battle::Btl_GetActiveFighter(state, side);
  if (active == nullptr) return;
  for (battle::PLAYER_DATA& p : state.PlayerData) {
    if (&p != active && p.exist != 0 && p.object_no == 0 && p.side == side &&
        (p.player_flags & battle::kPairStandbyBit) != 0) {
      battle::Chara_SwitchPairPartner(active, &p);
      return;
    }
  }
}

}  // namespace

void CTutorialManager::RestartRound() {
  ++roundsStarted_;
  TutorialRoundState& r = words_.round;
  // 1.
  r.round_wait = kRoundWaitStart;
  r.attempt_replay_running = r.judgement_suspended = r.replay_end_countdown = 0;
  StopRecording();
  const CTutorialInfo_Item* lesson = GetCurrentLesson();
  // 2. A restart keeps what the player reached, as the play mode wants it.
  if (r.lesson_begun != 0) {
    ResetProgress(1, 0);
    bool restore = r.assist_mode == 2 || (r.assist_mode == 0 && !IsPlaybackRunning());
    if (lesson != nullptr && (lesson->failed_time > 0 || lesson->failedtype != 0)) {
      bool marked = false;
      for (const TutorialStepProgress& p : r.saved[0]) marked = marked || p.status == kStepWindBackMark;
      restore = restore && r.assist_mode == 0 && !IsPlaybackRunning() && marked;
    }
    if (restore) RestoreProgress();
  } else {
    ResetProgress(1, 1);
    ClearProgressCopies();
    r.speed_level = 0;
    r.assist_mode = 0;
    r.assist_length = 0;
  }
  // 3.
  r.round_ready = r.step_flag_b = r.partner_index = r.clear_wait = r.reload_hold_frames = 0;
  // 4. The fighters at the lesson's start.
  battle::BattleState& state = battle_;
  if (lesson != nullptr) {
    state.BtlStartWords.start_kind = StartKindOfLesson(lesson->startpos);
    battle::Btl_MoveAllToStartPosition();
    battle::Btl_PlaceAllAtStart(state.BtlStartWords.start_kind);
    if (lesson->startdistance != 0) PlaceApart(state, lesson->startdistance);
  }
  battle::Btl_RunBodyBoxPass(state);
  // 5. The player's own assisted try goes on from where the example was
  // stopped, once the battle runs again.
  if (r.assist_mode == 2) TutorialStateSlot_RequestLoad();
  // 6.
  r.round_started = 1;
  r.step_counter = r.elapsed_frames = 0;
  r.time_limit = lesson != nullptr ? lesson->failed_time : 0;
  r.pending_reversal = 0;
  battle_.BtlTutorialSettings.down_status = 0;
  // 7.
  r.next_lesson_offer = GetLessonStatus(words_.lesson_index) != 0 && TutorialMenu_GetNextLesson(words_.lesson_index) >= 0 ? 1 : 0;
  r.rules_attack = 1;
  r.health_keeping = 1;
  // 8. Both start with an empty special gauge; the opponent is the
  // computer's unless the lesson plays it from its own input.
  const int32_t player = BtlSetting(battle_).GetMainSide();
  for (int32_t side = 0; side < 2; ++side) {
    battle::PLAYER_DATA* p = battle::Btl_GetActiveFighter(battle_, side);
    if (p == nullptr || p->exist == 0) continue;
    battle::Chara_AddSpGauge(p, 100000, true, 0);
    if (side != player && (lesson == nullptr || lesson->enemytype != 255)) p->control_kind = 1;
  }
  // 9. A lesson taught on a pair's second fighter starts with it in front.
  if (lesson != nullptr && lesson->starttagpos != 0 && (player == 0 || player == 1) &&
      battle::BtlCharaTbl_IsTagChara(battle_.BtlPcInfo[player].chara_no)) {
    SwitchToPartner(battle_, player);
  }
  // 10. The example from its start; the opponent's script on a set of its
  // own choosing.
  exampleCursor_.Rewind(false);
  opponentCursor_.Rewind(true);
  // 12.
  r.round_ready = r.all_cleared_this_round = 0;
  int32_t lessons = 0, done = 0;
  const CTutorialInfo_ItemFilter* filter = TutorialMenu_GetCurrentFilter();
  if (filter != nullptr) {
    TutorialMenu_CountCleared(filter->filter, &lessons, &done);
    if (lessons > 0 && done == lessons) allClearedAnnounced = 1;
  }
  // 13. A last attempt asked for plays now.
  if (r.replay_at_next_round != 0) {
    r.replay_at_next_round = 0;
    if (r.last_attempt_available != 0 && r.kept_attempt.valid != 0 && lastAttempt_.HasFrames()) {
      lastAttemptCursor_.Point(&lastAttempt_);
      r.playing = 1;
      r.playback_ended = 0;
      r.playback_source = kPlaybackLastAttempt;
      r.attempt_replay_running = 1;
      r.judgement_suspended = 1;
      r.replay_end_countdown = 0;
      r.assist_mode = r.assist_length = r.reload_hold_frames = 0;
      r.failed = 0;
      words_.step_index = r.kept_attempt.step_index;
      r.shown_step_index = r.kept_attempt.shown_step_index;
      r.step_word = r.kept_attempt.step_word;
      r.step_flag_b = r.kept_attempt.step_flag_b;
      r.partner_index = r.kept_attempt.partner_index;
      for (int32_t i = 0; i < kMaxLessonSteps; ++i) r.progress[i] = r.kept_attempt.progress[i];
      return;
    }
    // Nothing kept to replay: the round is an ordinary try.
    r.playing = 0;
    r.playback_source = kPlaybackNone;
    r.attempt_replay_running = 0;
  }
}

int32_t CTutorialManager::PickRandomHint() {
  if (lessonKind_ != kLessonKindHint) return 0;
  const int32_t count = GetLessonCount();
  if (count > 0) {
    // The pick reads the battle's generator without stepping it: whether a
    // hint set is bound is not part of the battle's start (a replay watched
    // later, or a rollback's set-up again, may run without one), so a step
    // here would give the rest of the battle other draws than the battle
    // recorded. The same start still shows the same hint. The raw value is
    // never negative; the remainder is taken signed as the hint sets always
    // did.
    RandGenState peek = *GetMasterRandGen();
    const int32_t pick = RandGen_Step(&peek) % count;
    ResetProgress(1, 1);
    SelectLessonTalk(0, pick);
  }
  return 1;
}

// ---- after a load --------------------------------------------------------------

void CTutorialManager::AfterImageLoad() {
  // The talk is the lesson's own: the reader points at it again, its place
  // as the image gave it. The cursors keep their loaded words too.
  const int32_t row = words_.talk_row;
  const auto at = static_cast<size_t>(words_.lesson_index);
  const CTutorialTalk* talk = nullptr;
  if (row >= 0 && row <= 1 && words_.lesson_index >= 0 && at < talks_[row].size() && !talks_[row][at].items.empty())
    talk = &talks_[row][at];
  reader_.talk = talk;
  exampleCursor_.list = ExampleList();
  opponentCursor_.list = OpponentList();
  SyncEntry();
  // The frames recorded after the image was made are taken back: what
  // stays is the same as the image's frames.
  FrameSet& recorded = recording_.sets[recording_.current & 7];
  if (words_.recording_length >= 0 && words_.recording_length < recorded.length)
    recorded.length = words_.recording_length;
  words_.recording_length = recorded.length;
}

void CTutorialManager::SetLessonComFile(int32_t index, std::vector<uint8_t> text) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= lessonCom_.size()) {
    if (text.empty()) return;
    lessonCom_.resize(static_cast<size_t>(index) + 1);
  }
  lessonCom_[static_cast<size_t>(index)] = std::move(text);
}

const std::vector<uint8_t>* CTutorialManager::GetOpponentComFile() const {
  if (words_.lesson_index >= 0 && static_cast<size_t>(words_.lesson_index) < lessonCom_.size() &&
      !lessonCom_[static_cast<size_t>(words_.lesson_index)].empty())
    return &lessonCom_[static_cast<size_t>(words_.lesson_index)];
  return hasCommon_ ? &commonCom_ : nullptr;
}

int32_t CTutorialManager::LoadLessonComFile(const std::string& enemyComPath) {
  if (hasCommon_) return 0;
  std::vector<uint8_t> text;
  // An empty file is no AI either: the opponent keeps the one it has.
  if (!enemyComPath.empty() && ReadGameFileWhole(enemyComPath.c_str(), &text) && !text.empty()) {
    commonCom_ = std::move(text);
    hasCommon_ = true;
  }
  return 1;
}

CTutorialManager& TutorialManager() {
  // Made at its first call for the program's own battle (the one the shell
  // runs every lesson in), whichever battle is being run then.
  static CTutorialManager manager(battle::ProcessBattle());
  return manager;
}

void Tutorial_ResetAll() { TutorialManager().Reset(); }

}  // namespace tutorial
