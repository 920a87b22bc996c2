// The room's battle flow: the idle room's checks, the way into a battle
// (phase 19 to 24), the way back (7, 9, 11, 13, then 15 to 18), the sets,
// the leave step and the room messages from type 101 on.
#include <algorithm>
#include <cstring>

#include "online/room_layer.h"
#include "online/room_sets.h"

namespace online {
namespace {

// Sounds of the "normal_se" list the room plays.
constexpr int32_t kSoundSideSwap = 151;
// Played together with the sound below, once, when both player seats become filled while this
// member holds one of them.
constexpr int32_t kSoundPlayersPresent = 153;
constexpr int32_t kSoundPlayersPresent2 = 275;
// Shared by the pad's ask to train and its rest press.
constexpr int32_t kSoundRoomNotice = 156;

// A side pick is worth sending only while the owner's queue has room; a
// final one goes regardless.
constexpr int32_t kRoomPickQueueLimit = 25;

}  // namespace

// ---------------------------------------------------------------- phases from outside

void RoomLayer::SetPhase(int32_t phase) {
  // Methods that may send or read the slot table take both mutexes in one scoped_lock, which
  // avoids deadlock whatever the order. Those that touch only this class's own fields take mutex_
  // alone.
  std::scoped_lock lock(mutex_, table_.mutex());
  if (phase == 6) {
    // Entering phase 6 drops what an earlier battle left. With the member event step back at 0,
    // StepReturnWait has no return to finish and StepPlayerPad reads the pad again.
    room_closed_ = 0;
    member_event_step_ = 0;
    member_event_result_ = -1;
  }
  phase_ = phase;
  PublishSessionWord();
}

// Starts a fresh idle period and takes no lock itself. Setup state 2 arms the one-time setup in
// UpdateRoomChecks, page state 0 keeps PageExchangeDone at false until that setup has run, and the
// cleared serial mark lets the next StartBattle take a new battle serial. Both side flags fall, so
// a ready mark from before the battle does not start another one.
void RoomLayer::EnterIdleLocked() {
  phase_ = kRoomPhaseIdle;
  settings_sync_wanted_ = 1;
  order_.clear_side_flag(0);
  order_.clear_side_flag(1);
  setup_state_ = 2;
  both_ready_wait_ = 0;
  notice_wait_ = 0;
  page_state_ = 0;
  serial_set_ = 0;
}

// ---------------------------------------------------------------- the idle room (phase 19)

void RoomLayer::StartTrainingWaitLocked() {
  // Kept apart from StartTrainingWait because StepPlayerPad calls it with both mutexes already
  // held, and std::mutex cannot be locked twice by one thread.
  training_ask_active_ = 1;
  training_ask_frames_ = 0;
  training_ask_answered_ = training_ask_accepted_ = 0;
}

void RoomLayer::StartTrainingWait() {
  std::scoped_lock lock(mutex_, table_.mutex());
  StartTrainingWaitLocked();
}

// Only stores the answer; the next StepTrainingWait acts on it. An answer with no ask open is
// dropped, and a second one before that step replaces the first.
void RoomLayer::AnswerTrainingWait(bool accepted) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!training_ask_active_) return;
  training_ask_answered_ = 1;
  training_ask_accepted_ = accepted ? 1 : 0;
}

bool RoomLayer::training_wait_active() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return training_ask_active_ != 0;
}

// Returns true only while the ask is still open. The counter rises before it is compared, so with
// a limit of 3 the first two unanswered calls return true and the third ends the ask.
bool RoomLayer::StepTrainingWait() {
  if (!training_ask_active_) return false;
  // Unanswered at its limit, the ask ends as a refusal.
  if (!training_ask_answered_ && ++training_ask_frames_ < kRoomTrainingWaitFrames) return true;
  // The answered mark is tested too, so an ask that ran out of time counts as refused.
  const bool accepted = training_ask_answered_ && training_ask_accepted_;
  training_ask_active_ = training_ask_answered_ = training_ask_accepted_ = 0;
  training_ask_frames_ = 0;
  const int32_t position = OrderPosition(local_);
  // A player whose battle already has both sides ready goes on to that battle, even if the ask was
  // accepted.
  if ((position == 0 || position == 1) && order_.both_ready()) return false;
  if (!accepted || owner_ == kRoomNoSlot) return false;
  // The room screen's start marks are written first: writing them clears
  // the training flag.
  ResetStartMarksLocked();
  training_wait_ = 1;
  RoomFields f;
  f.type = kRoomSideNotice;
  f.count = 1;
  f.field[0] = 0;
  uint8_t buf[8];
  const size_t n = EncodeRoomFields(f, buf, sizeof buf);
  // The mark rises only if the message was taken for sending. Otherwise the member would wait for
  // an answer to something the owner never got.
  if (Send(owner_, buf, n)) notice_sent5_ = 1;
  return false;
}

// Needs a room phase, kept resources and a reason to start, all at once. In phase 19 with
// SkipLoad() true, sub state 2 is enough, while sub state 0 counts only with a training request.
// It takes no lock, so HandleFlowMessage can use it as well as the public wrapper.
bool RoomLayer::BattleRequestedLocked() const {
  const bool phase = (phase_ >= 6 && phase_ <= 20) || phase_ == kRoomPhaseDirectStart ||
                     phase_ == kRoomPhaseAttributeWait;
  return phase && SkipLoad() && (training_request_ || sub_state_ == 2 || sub_state_ == 3);
}

bool RoomLayer::IsBattleRequested() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return BattleRequestedLocked();
}

// A chain of gates run once per pass: each return ends the pass, and only a pass that clears them
// all reaches StartBattle at the bottom. The waits are counted in calls, so the limits depend on
// this running at a steady rate.
void RoomLayer::UpdateRoomChecks() {
  RoomHost* host = providers_.host;
  // The result is ignored on purpose of flow: an open ask to train does not hold back the checks
  // below.
  StepTrainingWait();
  // The owner tells everyone whether the whole room idles.
  if (IsOwner()) {
    // Free slots do not count against idleness; an occupied one must be in step 3, the step a
    // withdrawal or standing aside leaves behind.
    bool idle = true;
    for (int32_t s = 0; s < slot_count_; ++s) {
      if (table_.entry(s).state() != kRoomMemberFree && slots_[s].step != 3) idle = false;
    }
    // Sent only when the answer changes, with all_idle_notice_ remembering the last word sent. The
    // owner is included in the broadcast, so its own all_idle_ is set by the same message as
    // everyone else's.
    if (idle && !all_idle_notice_) {
      BroadcastFields(kRoomAllIdle, {1}, true, false);
      all_idle_notice_ = 1;
    } else if (!idle && all_idle_notice_) {
      BroadcastFields(kRoomAllIdle, {0}, true, false);
      all_idle_notice_ = 0;
    }
  }
  const int32_t position = OrderPosition(local_);
  const bool player = position == 0 || position == 1;
  if (player && order_.player(0) != kRoomNoSlot && order_.player(1) != kRoomNoSlot) {
    // The mark makes the sounds play on the change from absent to present, not on each pass. It is
    // set without a host too, and falls as soon as a seat empties, so a new opponent is announced
    // again.
    if (!players_present_ && host) {
      host->PlaySound(kSoundPlayersPresent);
      host->PlaySound(kSoundPlayersPresent2);
    }
    players_present_ = 1;
  } else {
    players_present_ = 0;
  }
  // An owner that opened its room for others fails once it is alone.
  if (entry_mark_ && host && host->SessionMemberCount() < 2) {
    // The mark is cleared before failing, so the same lonely room is not reported again on the
    // next pass.
    entry_mark_ = 0;
    Fail(kRoomErrorAlone);
    return;
  }
  // In sub states 2 and 3 the owner marks both sides ready itself instead of waiting for the
  // players' notices.
  if (IsOwner() && (sub_state_ == 2 || sub_state_ == 3)) {
    order_.SetSideReady(order_.player(0), true);
    order_.SetSideReady(order_.player(1), true);
  }
  // A member that is not admitted takes no part in starting a battle. Its counters are cleared so
  // that a later admission begins with full waiting times.
  if (!slots_[local_].admitted) {
    both_ready_wait_ = notice_wait_ = 0;
    return;
  }
  // The network menu kept its resources through the last battle: the next
  // one starts directly, without the room's exchanges.
  if (SkipLoad() && (start_pending_ || (!training_request_ && (sub_state_ == 0 || sub_state_ == 1)))) {
    // Reached either through the owner's start signal, which raises start_pending_, or in sub
    // state 0 or 1 without a training request. The owner leaves itself out of the signal since it
    // has just changed its own phase.
    phase_ = kRoomPhaseDirectStart;
    if (IsOwner()) BroadcastFields(kRoomStartSignal, {}, false, false);
    return;
  }
  if (!order_.both_ready()) {
    // The two counters never run together: this one belongs to a room with both sides ready,
    // notice_wait_ to a notice still unanswered. Whichever does not apply goes back to zero.
    both_ready_wait_ = 0;
    if (AnyNoticeSent()) {
      // An owner that never answers leaves the member stuck: give up.
      if (notice_wait_ >= kRoomNoticeWaitFrames) {
        Fail(kRoomErrorUnanswered);
        return;
      }
      ++notice_wait_;
    } else {
      notice_wait_ = 0;
    }
    return;
  }
  // Checked ahead of the gates below, so a battle held up by the settings, the pages or a training
  // wait also ends in this failure instead of waiting forever. With a limit of 3, three passes
  // count up and the fourth fails.
  if (both_ready_wait_ >= kRoomBothReadyFrames) {
    Fail(kRoomErrorUnanswered);
    return;
  }
  ++both_ready_wait_;
  // Runs once per idle period, since state 3 is left only when EnterIdleLocked sets 2 again. It
  // empties the current pages and puts the page exchange in its first state; flag 1 marks player 1
  // as the one who still has to ask for the pages.
  if (setup_state_ == 2) {
    pages_.ClearCurrent();
    player1_flag_ = position == 0 ? 1 : 2;
    page_state_ = 1;
    setup_state_ = 3;
    return;
  }
  if (training_request_ || training_wait_) return;
  // The owner alone checks that both seats belong to members who are admitted and neither aside
  // nor queued. The pages are sent out from its side, so holding it here holds the others in their
  // page wait.
  if (IsOwner()) {
    for (int32_t side = 0; side < 2; ++side) {
      const uint16_t p = order_.player(side);
      if (p >= kRoomSlots) return;
      if (slots_[p].aside || slots_[p].queued || !slots_[p].admitted) return;
    }
  }
  // Lets sub states 0 to 3 through. The -1 that BeginBattleSetup writes stops here until the way
  // back restores 0.
  if (sub_state_ != 0 && (sub_state_ < 1 || sub_state_ > 3)) return;
  // A battle starts only under the owner's current settings.
  if (SettingsSyncWaiting()) return;
  // Comes after the settings check, so the page exchange does not advance on a member whose
  // settings are behind.
  if (!PageExchangeDone()) return;
  StartBattle();
}

// Returns true while this member's settings may be older than the owner's. It asks for the version
// first and for the settings only if its copy is behind, each question once. With version 5
// announced and serial 3 held, it requests the settings; their arrival sets the serial to 5 and
// the next call lets the battle go on.
bool RoomLayer::SettingsSyncWaiting() {
  if (IsOwner() || !settings_sync_wanted_ || owner_ == kRoomNoSlot) return false;
  if (settings_announced_ < 0) {
    if (!settings_version_asked_) {
      SendFields(owner_, kRoomSettingsVersionRequest, {});
      settings_version_asked_ = 1;
    }
    return true;
  }
  // A higher serial passes as well: ChangeSettings pushes new settings unasked, so the copy can
  // already be newer than the version announced earlier. Resetting to -1 makes the next check ask
  // anew.
  if (static_cast<int64_t>(flow_.settings_serial) >= settings_announced_) {
    settings_sync_wanted_ = settings_version_asked_ = settings_asked_ = 0;
    settings_announced_ = -1;
    return false;
  }
  if (!settings_asked_) {
    SendFields(owner_, kRoomSettingsRequest, {});
    settings_asked_ = 1;
  }
  return true;
}

// The owner holds the reference copy, so for it the answer does not depend on any exchange.
bool RoomLayer::settings_current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return IsOwner() || !settings_sync_wanted_;
}

// Returns true while a member in the order has neither a standing nor a mark. BeginBattleSetup
// leaves only the two players unmarked, so in effect it waits for their results. The counter rises
// once per call, however many are missing, and at its limit the loop ends and the wait is given
// up.
bool RoomLayer::SetResultsWaiting() {
  if (!set_word_due_) return false;
  for (int32_t s = 0; s < kRoomSlots && set_word_wait_ < kRoomNoticeWaitFrames; ++s) {
    if (set_result_marks_[s] || standing_arrived_[s]) continue;
    if (OrderPosition(static_cast<uint16_t>(s)) >= 0) {
      ++set_word_wait_;
      return true;
    }
  }
  set_word_due_ = 0;
  set_word_wait_ = 0;
  // The set's word is in: a slot marked by the level notice shows no lead
  // or trail any more, and every slot is marked until the next set-up.
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    if (set_result_marks_[s] && !standing_arrived_[s] && (set_results_[s] == 1 || set_results_[s] == 2)) {
      set_results_[s] = -1;
    }
    set_result_marks_[s] = 1;
  }
  return false;
}

// Returns false and sends nothing until both players' selections are valid with their ready marks
// down; the page exchange then simply calls again on the next pass.
bool RoomLayer::SendSelectPages() {
  const uint16_t p1 = order_.player(0);
  const uint16_t p2 = order_.player(1);
  if (p1 >= kRoomSlots || p2 >= kRoomSlots) return false;
  const VsSelectEntry& a = selections_[p1];
  const VsSelectEntry& b = selections_[p2];
  if (!a.valid || !b.valid || a.ready || b.ready) return false;
  // The pages are stored here first, both as the current pair and under the select key, because
  // the loop below passes over the local slot.
  pages_.set_current(0, a);
  pages_.set_current(1, b);
  pages_.SetPage(order_.select_key(), 0, a);
  pages_.SetPage(order_.select_key(), 1, b);
  uint8_t buf[kRoomMessageMax];
  for (int32_t s = 0; s < slot_count_; ++s) {
    // Members that are leaving, aside or queued get no pages.
    if (s == local_ || table_.entry(s).state() == kRoomMemberFree) continue;
    if (slots_[s].leaving || slots_[s].aside || slots_[s].queued) continue;
    for (int32_t side = 0; side < 2; ++side) {
      RoomSelectionPage page;
      page.side = static_cast<uint16_t>(side);
      page.key = order_.select_key();
      page.record = pages_.current(side);
      const size_t n = EncodeRoomSelectionPage(page, buf, sizeof buf);
      if (n != 0) Send(static_cast<uint16_t>(s), buf, n);
    }
  }
  return true;
}

// Moves at most one state per call and returns true only on a call that finds state 5 already
// reached. The owner goes 1, 2, 3, 5 and the others 1, 4, 5, so the owner needs at least four
// calls: start, request seen, pages sent, done.
bool RoomLayer::PageExchangeDone() {
  switch (page_state_) {
    case 1:
      // Flag 2 keeps the request from being sent twice. An owner that is player 1 sends it to its
      // own slot, and its handler raises page_request_ as for any other sender.
      if (player1_flag_ == 1) {
        // Player 1 asks the owner for the pages of this battle.
        SendFields(owner_, kRoomSelectionPageRequest, {});
        player1_flag_ = 2;
      }
      page_state_ = IsOwner() ? 2 : 4;
      return false;
    case 2:
      if (page_request_) {
        page_request_ = 0;
        page_state_ = 3;
      }
      return false;
    case 3:
      // The sender waits for both players' selections.
      if (SendSelectPages()) page_state_ = 5;
      return false;
    case 4:
      // Pages are looked up by select key, so one left from a battle with another key does not end
      // the wait.
      if (pages_.FindPage(order_.select_key())) page_state_ = 5;
      return false;
    default:
      return page_state_ >= 5;
  }
}

// Moves a room that passed the checks into the linking phase. If the member step is refused, it
// returns with phase_ unchanged and the next pass tries again; serial_set_ makes that retry keep
// the same battle serial.
void RoomLayer::StartBattle() {
  for (RoomSlotState& st : slots_) st.step_echo = 0;
  const int32_t position = OrderPosition(local_);
  if (position == 0) slots_[local_].step_echo = 1;
  if (!serial_set_) {
    // One serial per idle period: the key current at its first start.
    serial_set_ = 1;
    battle_serial_ = order_.select_key();
    // Opens the way for one link failure notice under the new serial; HandleFlowMessage closes it
    // after the first.
    end_notice_ = 0;
  }
  if (!SetMemberStepLocked(4, false)) return;
  member_event_step_ = 0;
  member_event_result_ = -1;
  phase_ = kRoomPhaseLinking;
  vs_ = RoomVsBlock();
  vs_.side[1][1] = 1;
  if (IsOwner()) {
    // The owner keeps its rules and notes a request A as due, while the others clear theirs and
    // take the values that kRoomRules brings.
    request_a_pending_ = 1;
  } else {
    order_.ResetRules();
  }
  // The two players link for the battle; everyone else watches player 1
  // once the battle begins and waits on no link.
  link_refused_ = 0;
  if (position == 0 || position == 1) {
    // The opposite seat: position 0 gives 1 and position 1 gives 0.
    const uint16_t other = order_.player(1 - position);
    const uint64_t opponent = other < kRoomSlots ? slots_[other].id : 0;
    RoomHost* host = providers_.host;
    // An empty opposite seat, a missing host and a refused link all end in the same mark, so
    // whoever reads link_refused_ need not tell them apart.
    if (opponent == 0 || host == nullptr || !host->BeginBattleLink(position, opponent, battle_serial_)) {
      link_refused_ = 1;
    }
  }
}

// ---------------------------------------------------------------- the way into a battle

void RoomLayer::BeginBattleSetup() {
  phase_ = kRoomPhaseSetup;
  // Saved before the next line overwrites it. The -1 then keeps UpdateRoomChecks from starting
  // another battle until the member has returned.
  previous_sub_state_ = sub_state_;
  sub_state_ = -1;
  training_request_ = 0;
  side_values_[0] = side_values_[1] = -1;
  // Every slot is marked as settled and then the two players are unmarked, so SetResultsWaiting
  // waits for exactly the results this battle can bring.
  for (int32_t s = 0; s < kRoomSlots; ++s) set_result_marks_[s] = 1;
  for (int32_t side = 0; side < 2; ++side) {
    const uint16_t p = order_.player(side);
    if (p < kRoomSlots) set_result_marks_[p] = 0;
  }
  for (uint8_t& arrived : standing_arrived_) arrived = 0;
  set_word_due_ = 1;
  set_word_wait_ = 0;
  // Clears the last set's end and result, so a value read after the battle belongs to this one or
  // is still -1.
  set_over_arrived_ = 0;
  last_set_result_ = -1;
}

// Works only from the setup phase and leaves it, so a second call does nothing. Only player 1
// sends the message, while each member moves its own phase on.
void RoomLayer::SendReadyInState21() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (phase_ != kRoomPhaseSetup) return;
  if (OrderPosition(local_) == 0) SendFields(owner_, kRoomVsStartOver, {});
  phase_ = kRoomPhaseReady;
}

// ---------------------------------------------------------------- the way back

void RoomLayer::ReturnLocked(int32_t step, int32_t result, int32_t phase) {
  // After a link that failed or a battle given up no battle was scored:
  // the way back waits for no word on the set.
  if (step == 5 || step == 6) set_word_due_ = 0;
  // Every way back ends here. The step tells StepReturnWait which stage the member is in; a result
  // of -1 means not finished, and 1 lets it go on.
  member_event_step_ = step;
  member_event_result_ = result;
  for (NetRoomMemberInfo& e : info_) e.refresh = 1;
  // A start signal left over from before would send UpdateRoomChecks straight into a direct start,
  // so both start marks fall along with the sub state.
  start_pending_ = start_commit_ = 0;
  sub_state_ = 0;
  pending_step_mark_ = 0;
  phase_ = phase;
  event_wait_ = 0;
}

// Kinds 0, 1 and 2 give steps 2, 3 and 4; any other kind keeps the step and result already there.
// Kind 2 begins with result 1, so StepReturnWait can finish it without the event being reported
// done and without the grace time.
void RoomLayer::ReturnToRoomAfterBattle(int32_t kind) {
  std::scoped_lock lock(mutex_, table_.mutex());
  const int32_t step = kind == 0 ? 2 : kind == 1 ? 3 : kind == 2 ? 4 : member_event_step_;
  const int32_t result = kind == 2 ? 1 : kind == 0 || kind == 1 ? -1 : member_event_result_;
  ReturnLocked(step, result, kRoomPhaseReturn);
}

// Takes step 5, for which ReturnLocked drops the wait for the set's results.
void RoomLayer::ResetAfterBattle() {
  std::scoped_lock lock(mutex_, table_.mutex());
  ReturnLocked(5, -1, kRoomPhaseAfterLinkFailure);
}

void RoomLayer::ReturnAfterAbort() {
  std::scoped_lock lock(mutex_, table_.mutex());
  ReturnLocked(6, -1, kRoomPhaseAfterAbort);
}

// The same return as ReturnAfterAbort, repeated because that method would lock the held mutexes
// again. Setting the notice under the same lock means no reader sees the new phase without it.
void RoomLayer::ReturnAfterBrokenBattle() {
  std::scoped_lock lock(mutex_, table_.mutex());
  ReturnLocked(6, -1, kRoomPhaseAfterAbort);
  notice_kind_ = kRoomNoticeBattleBroken;
  notice_answer_ = -1;
}

void RoomLayer::SetNotice(int32_t kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A kind outside the range becomes 0, which stands for no notice. The answer goes back to -1,
  // unanswered, so an old answer is not taken for the new notice.
  notice_kind_ = kind >= 0 && kind <= kRoomNoticeKinds ? kind : 0;
  notice_answer_ = -1;
}

// Any nonzero answer is stored as 1. Without a notice shown, the answer is dropped.
void RoomLayer::AnswerNotice(int32_t answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (notice_kind_ != 0) notice_answer_ = answer != 0 ? 1 : 0;
}

int32_t RoomLayer::notice_kind() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notice_kind_;
}

int32_t RoomLayer::notice_answer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notice_answer_;
}

void RoomLayer::ReportMatchEnd() {
  std::scoped_lock lock(mutex_, table_.mutex());
  ReturnLocked(7, -1, kRoomPhaseMatchEnd);
}

// Result 1 is what StepReturnWait looks for; the step itself changes only there.
void RoomLayer::SetMemberEventDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  member_event_result_ = 1;
}

// Carries the member through the return: the wanted step once done becomes 8, a grace time, then
// 9, then 0, where the member asks for its place again. Waiting for step 2 also accepts step 3,
// since battles returned with kind 0 or 1 share this path.
void RoomLayer::StepReturnWait(int32_t wanted) {
  const bool wanted_step = member_event_step_ == wanted || (wanted == 2 && member_event_step_ == 3);
  if (wanted_step && member_event_result_ == 1) {
    member_event_step_ = 8;
    member_event_result_ = -1;
    event_wait_ = 0;
  } else if (member_event_step_ == 8) {
    // With a limit of 60, the 60th call in step 8 moves on to step 9, and the call after that goes
    // back to the room.
    if (++event_wait_ >= kRoomMemberEventFrames) {
      member_event_step_ = 9;
      // The wait is the grace time the others get: once it is over the
      // member goes back on its own.
      member_event_result_ = 1;
    }
  } else if ((member_event_step_ == 9 || (member_event_step_ == 4 && phase_ == kRoomPhaseReturn)) &&
             member_event_result_ == 1) {
    member_event_step_ = 0;
    member_event_result_ = -1;
    HandleMemberEvent(0);
  }
}

// Brings the member back into the room's preparation and takes no lock. Only player 1 sends
// request A, because the owner remembers a single sender; the wait mark falls with the owner's
// answer.
void RoomLayer::HandleMemberEvent(int32_t kind) {
  room_closed_ = 0;
  if (kind == 0) {
    // Kind 0 also forgets an unanswered request B and the queued and leaving marks, so nothing
    // from the last battle holds the member back.
    request_b_wait_ = 0;
    slots_[local_].queued = slots_[local_].leaving = 0;
  }
  if (OrderPosition(local_) == 0) {
    SendFields(owner_, kRoomRequestA, {});
    request_a_wait_ = 1;
  }
  phase_ = kRoomPhasePrepare;
  training_request_ = training_wait_ = 0;
  for (NetRoomMemberInfo& e : info_) e.refresh = 1;
  // The owner may have changed the settings during the battle, so they are checked again before
  // the next one.
  settings_sync_wanted_ = 1;
}

// The member stops counting itself as admitted at once, without waiting for the owner;
// withdraw_wait_ stays up until the owner accepts. It needs both a slot of its own and an owner to
// write to.
void RoomLayer::LeaveBattleFlow() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return;
  slots_[local_].admitted = 0;
  SendFields(owner_, kRoomWithdraw, {});
  withdraw_wait_ = 1;
  for (NetRoomMemberInfo& e : info_) e.refresh = 1;
  // Only -1 and 1 fall back to 0; sub states 2 and 3 stay as they are.
  if (sub_state_ == -1 || sub_state_ == 1) sub_state_ = 0;
  phase_ = kRoomPhaseWithdrawn;
}

// ---------------------------------------------------------------- results and sets

void RoomLayer::SendBattleResult(int32_t result) {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (owner_ == kRoomNoSlot) return;
  // The casts keep the sign within 16 bits: -1 travels as 65535 and the receiver's cast to int16_t
  // makes it -1 again. Without the unsigned step it would widen to 4294967295.
  SendFields(owner_, kRoomBattleResult, {static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(result)))});
}

void RoomLayer::SendMatchSetupRequest() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (owner_ == kRoomNoSlot) return;
  // This message has no fields, just two header bytes with the type in the second. SendMatchSetup
  // answers it once a battle result is there too.
  const uint8_t m[2] = {0, kRoomRequestB};
  if (Send(owner_, m, sizeof m)) request_b_wait_ = 1;
}

// Only stores the rules. RecordBattleResult uses the length code to decide whether a set is over
// and the rotation rule to choose the side marks.
void RoomLayer::set_set_rules(int32_t length_code, int32_t rotation_rule, int32_t idle_code) {
  std::lock_guard<std::mutex> lock(mutex_);
  set_length_code_ = length_code;
  rotation_rule_ = rotation_rule;
  idle_code_ = idle_code;
}

// Sends one message to each occupied slot and takes no lock. With include_self the own slot gets
// it too, so the local state changes through HandleFlowMessage just as it does for the others.
void RoomLayer::BroadcastFields(uint16_t type, std::initializer_list<uint32_t> values, bool include_self,
                                bool skip_aside) {
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (table_.entry(s).state() == kRoomMemberFree) continue;
    if (s == local_ && !include_self) continue;
    if (skip_aside && slots_[s].aside) continue;
    SendFields(static_cast<uint16_t>(s), type, values);
  }
}

// Scores one battle and tells the room. The counts in info_ and order_ must be updated first,
// since the progress, the outcome and the table sent below are all read from them.
void RoomLayer::RecordBattleResult() {
  const uint16_t p1 = order_.player(0);
  const uint16_t p2 = order_.player(1);
  if (p1 >= kRoomSlots || p2 >= kRoomSlots) return;
  CountBattleResult(battle_result_, info_[p1], info_[p2], order_);
  info_[local_].refresh = 1;
  BroadcastFields(kRoomSetProgress, {static_cast<uint32_t>(order_.highest_set_wins())}, true, false);
  const int32_t outcome = ScoreSet(info_[p1], info_[p2]);
  // Receivers take outcomes 1 to 3 as a set result, which they store as 0 to 2.
  order_.set_set_outcome(outcome);
  if (SetIsOver(order_, set_length_code_)) {
    BroadcastFields(kRoomSetOutcome, {static_cast<uint32_t>(outcome)}, true, false);
    // The set is over: the seats turn once everyone is back in the room.
    uint8_t marks[2];
    // The lambda supplies a 0 or 1 from the lowest bit of the select key: key 7 gives 1, key 12
    // gives 0.
    ComputeSideMarks(rotation_rule_, outcome, [this] { return static_cast<int32_t>(order_.select_key() & 1); },
                     marks);
    order_.set_side_marks(marks[0], marks[1]);
    order_.set_rotation_pending(1);
    order_.set_set_end(true);
    // Copied now, while info_ still holds this set; a side swap, for one, zeroes the wins and
    // losses there.
    KeepSetScore();
  }
  // The numbers again in one table, should one of the above be lost.
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomInfoTable(info_, slot_count_, buf, sizeof buf);
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && Linked(s) && n != 0) Send(static_cast<uint16_t>(s), buf, n);
  }
  if (outcome == kSetPlayer1Leads || outcome == kSetPlayer2Leads) {
    // Standing 1 means leading and 2 trailing. Either these two messages or the level notice below
    // ends the receivers' wait in SetResultsWaiting.
    const uint16_t lead = outcome == kSetPlayer1Leads ? p1 : p2;
    const uint16_t trail = outcome == kSetPlayer1Leads ? p2 : p1;
    BroadcastFields(kRoomSetStanding, {lead, 1}, true, true);
    BroadcastFields(kRoomSetStanding, {trail, 2}, true, true);
  } else {
    BroadcastFields(kRoomSetLevel, {}, true, true);
  }
  result_pending_ = 0;
}

// The running number is saved before the old score is wiped and raised by one, so a reader can
// tell a new set from the last even when the scores are equal.
void RoomLayer::KeepSetScore() {
  const int32_t number = last_set_.number + 1;
  last_set_ = RoomSetScore();
  last_set_.number = number;
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    last_set_.battles[s] = info_[s].set_battles;
    last_set_.wins[s] = info_[s].set_wins;
    last_set_.losses[s] = info_[s].set_losses;
  }
}

// The result and request B can arrive in either order; nothing happens until the owner has both.
// The answer goes out after the scoring, and the request is then cleared so that one request
// scores one battle.
void RoomLayer::SendMatchSetup() {
  if (!IsOwner() || !result_pending_ || !request_b_pending_) return;
  RecordBattleResult();
  if (request_b_sender_ != kRoomNoSlot) SendFields(request_b_sender_, kRoomRequestBAnswer, {});
  request_b_pending_ = 0;
  request_b_sender_ = kRoomNoSlot;
}

void RoomLayer::SendIdleLevels() {
  RoomFields f;
  f.type = kRoomIdleWarnings;
  // Always one field per possible slot, not per slot in use, because the receiver reads all
  // kRoomSlots fields by index.
  f.count = kRoomSlots;
  for (int32_t s = 0; s < kRoomSlots; ++s) f.field[s] = static_cast<uint32_t>(slots_[s].idle_level);
  uint8_t buf[16];
  const size_t n = EncodeRoomFields(f, buf, sizeof buf);
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && table_.entry(s).state() != kRoomMemberFree && n != 0) Send(static_cast<uint16_t>(s), buf, n);
  }
}

// ---------------------------------------------------------------- notices and the leave step

void RoomLayer::StepPlayerPad(const RoomPadInput& input) {
  std::scoped_lock lock(mutex_, table_.mutex());
  // While an earlier notice is unanswered no new one is sent, so a held button does not fill the
  // queue.
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot || AnyNoticeSent()) return;
  const bool readable = member_event_step_ == 0 && sub_state_ != 2 && sub_state_ != 3 && !training_wait_;
  // When the pad may not be read, a default input takes its place, and the code below runs as if
  // nothing were pressed.
  const RoomPadInput pad = readable ? input : RoomPadInput();
  const int32_t position = OrderPosition(local_);
  const bool player = position == 0 || position == 1;
  // The ask to train while the room waits opens the start-training wait
  // (not in a room entered without the default choices).
  if (pad.training && !training_ask_active_ && (options_ & kRoomOptionNoDefaults) == 0) {
    StartTrainingWaitLocked();
    if (providers_.host) providers_.host->PlaySound(kSoundRoomNotice);
    return;
  }
  // Kind 1 goes out on a plain decide press, kind 0 when the side flag is to be taken back, and
  // kind 2 with a rest press by a player who is not resting yet.
  const auto notice5 = [this](uint32_t kind) {
    RoomFields f;
    f.type = kRoomSideNotice;
    f.count = 1;
    f.field[0] = kind;
    uint8_t buf[8];
    const size_t n = EncodeRoomFields(f, buf, sizeof buf);
    if (Send(owner_, buf, n)) notice_sent5_ = 1;
  };
  // Tested before the player check, so watchers can rest too. A player whose side flag is up sends
  // kind 0 as well, so resting also takes back being ready.
  if (pad.rest && !rest_locked_) {
    const uint8_t m[2] = {0, kRoomRestNotice};
    if (Send(owner_, m, sizeof m)) notice_sent6_ = 1;
    if (providers_.host) providers_.host->PlaySound(kSoundRoomNotice);
    if (player) {
      if (order_.side_flag(position)) notice5(0);
      if (order_.rest(position) == 0) notice5(2);
    }
    return;
  }
  if (!player || order_.rest(0) || order_.rest(1)) return;
  // With the flag up only cancel counts; repeated decide presses send nothing.
  if (order_.side_flag(position)) {
    if (pad.cancel) notice5(0);
    return;
  }
  if (!pad.decide) return;
  // Each player has one direction that turns decide into a side swap: 6 for player 1 and 4 for
  // player 2. Any other decide press is a side notice, and that needs at least two members in the
  // order.
  if ((position == 0 && pad.direction == 6) || (position == 1 && pad.direction == 4)) {
    const uint8_t m[2] = {0, kRoomSideSwap};
    // The mark rises only with a message under way: a refused one is
    // tried again on the next press instead of waited for in vain.
    if (Send(owner_, m, sizeof m)) notice_sent150_ = 1;
    if (providers_.host) providers_.host->PlaySound(kSoundSideSwap);
  } else if (order_.count() >= 2) {
    notice5(1);
  }
}

// The same message as from the pad, but without the pad's checks on position, rest or notices
// still open.
void RoomLayer::SendSideSwap() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (owner_ == kRoomNoSlot) return;
  const uint8_t m[2] = {0, kRoomSideSwap};
  if (Send(owner_, m, sizeof m)) notice_sent150_ = 1;
}

bool RoomLayer::side_swap_sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notice_sent150_ != 0;
}

// Asks the owner for leave; leave_wait_ falls when kRoomLeaveGo comes back. The first break reason
// stays, so leaving after a failure does not hide why it happened.
void RoomLayer::RequestLeave() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return;
  if (break_reason_ == 0) break_reason_ = kBreakRoomLeft;
  slots_[local_].leaving = 1;
  ResetStartMarksLocked();
  leave_wait_ = 1;
  const uint8_t m[2] = {0, kRoomLeaveRequest};
  Send(owner_, m, sizeof m);
}

bool RoomLayer::leave_waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return leave_wait_ != 0;
}

int32_t RoomLayer::break_reason() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return break_reason_;
}

// ---------------------------------------------------------------- messages from type 101 on

void RoomLayer::HandleFlowMessage(int32_t s, uint16_t type, const RoomFields& f, const uint8_t* m, size_t n,
                                  PassFlags& flags) {
  // Takes no lock itself. The decoded fields are in f, while the cases that carry whole records
  // decode m and n themselves.
  const uint16_t sender = static_cast<uint16_t>(s);
  RoomSlotState& st = slots_[s];
  switch (type) {
    case kRoomIdleWarnings:
      if (IsOwner()) return;
      for (int32_t k = 0; k < kRoomSlots; ++k) slots_[k].idle_level = static_cast<int32_t>(f.field[k]);
      return;
    case kRoomPlayerValue: {
      const int32_t side = order_.SideOf(sender);
      // A sender that is no player changes nothing, but the current pair still goes out. The
      // values travel in fields 1 and 2, where the receiving case below reads them.
      if (side >= 0) order_.set_player_value(side, static_cast<int32_t>(f.field[1]));
      BroadcastFields(kRoomPlayerValues,
                      {0, static_cast<uint32_t>(order_.player_value(0)), static_cast<uint32_t>(order_.player_value(1))},
                      false, false);
      return;
    }
    case kRoomPlayerValues:
      if (IsOwner()) return;
      order_.set_player_value(0, static_cast<int32_t>(f.field[1]));
      order_.set_player_value(1, static_cast<int32_t>(f.field[2]));
      return;
    case kRoomStartSignal:
      if (IsOwner()) return;
      // A member able to start at once notes the signal for UpdateRoomChecks. One that is in sub
      // state 2 or 3 but cannot start this way finds the room closed instead.
      if (BattleRequestedLocked()) {
        start_pending_ = start_commit_ = 1;
      } else if (((phase_ >= 6 && phase_ <= 20) || phase_ == 26 || phase_ == 27) && (sub_state_ == 2 || sub_state_ == 3) &&
                 !(training_request_ && SkipLoad())) {
        room_closed_ = 1;
      }
      return;
    case kRoomLinkFailure:
      // The serial rejects a late failure from an earlier battle, and end_notice_ lets only the
      // first one for this battle count.
      if (!slots_[local_].admitted || f.field[1] != battle_serial_ || end_notice_) return;
      end_notice_ = 1;
      // During the battle only the reason is noted, and an earlier reason stays; in other phases
      // the member starts its way back here.
      if (phase_ == kRoomPhaseBattle) {
        if (break_reason_ == 0) break_reason_ = 14;
      } else {
        ReturnLocked(5, -1, kRoomPhaseAfterLinkFailure);
      }
      return;
    case kRoomSetProgress:
      order_.set_set_end(false);
      order_.set_highest_set_wins(static_cast<int32_t>(f.field[0]));
      return;
    case kRoomSubStateRequest:
      sub_state_ = static_cast<int32_t>(f.field[0]);
      // Field 0 is the sub state and fields 1 to 6 hold rules 0 to 5, so field 3 becomes rule 2.
      for (int32_t i = 0; i < 6; ++i) order_.set_rule(i, static_cast<int32_t>(f.field[1 + i]));
      BroadcastFields(kRoomRules, {f.field[0], f.field[1], f.field[2], f.field[3], f.field[4], f.field[5], f.field[6]},
                      true, true);
      return;
    case kRoomRules:
      sub_state_ = static_cast<int32_t>(f.field[0]);
      for (int32_t i = 0; i < 6; ++i) order_.set_rule(i, static_cast<int32_t>(f.field[1 + i]));
      return;
    case kRoomWithdraw:
      st.admitted = 0;
      // Step 3 is what the owner's idle check counts as idle.
      st.step = 3;
      order_.SetPositionState(sender, false, false, false);
      SendFields(sender, kRoomWithdrawAccepted, {});
      flags.changed = true;
      return;
    case kRoomWithdrawAccepted:
      withdraw_wait_ = 0;
      slots_[local_].step = 3;
      return;
    case kRoomStandAside:
    case kRoomStandAsideKeep:
      // The ready mark set here makes SendSelectPages hold back as long as this member is one of
      // the players.
      if (type == kRoomStandAsideKeep) selections_[s].ready = 1;
      st.admitted = 0;
      st.step = 3;
      st.aside = 1;
      st.aside_keep = type == kRoomStandAsideKeep ? 1 : 0;
      st.queued = 0;
      order_.SetPositionState(sender, false, true, type == kRoomStandAsideKeep);
      if (IsOwner()) SendFields(sender, kRoomStandAsideAccepted, {});
      flags.changed = true;
      return;
    case kRoomStandAsideAccepted:
      slots_[local_].admitted = 0;
      return;
    case kRoomReturn: {
      st.aside = st.aside_keep = 0;
      const uint32_t v = f.field[0];
      // Value 0 puts the member in the queue and 1 admits it at once; any other value only ends
      // its standing aside. The own slot needs no admit message, as its mark is set right here.
      if (v == 0) st.queued = 1;
      if (v == 1) {
        st.admitted = 1;
        if (s != local_) SendFields(sender, kRoomAdmit, {});
      }
      order_.SetPositionState(sender, false, false, false);
      flags.changed = true;
      return;
    }
    case kRoomBattleResult:
      battle_result_ = static_cast<int16_t>(f.field[0]);
      // Only noted here; SendMatchSetup does the scoring once request B has arrived as well.
      result_pending_ = 1;
      return;
    case kRoomRequestA:
      request_a_sender_ = sender;
      return;
    case kRoomRequestAAnswer:
      request_a_wait_ = 0;
      return;
    case kRoomRequestB:
      request_b_pending_ = 1;
      request_b_sender_ = sender;
      return;
    case kRoomRequestBAnswer:
      request_b_wait_ = 0;
      return;
    case kRoomChangeRequest:
      flags.changed = true;
      return;
    case kRoomAllIdle:
      all_idle_ = f.field[0] != 0 ? 1 : 0;
      return;
    case kRoomSetOutcome:
      // Outcomes 1 to 3 become 0 to 2. Any other leaves the earlier result, -1 after a battle
      // set-up, though the set still counts as over.
      if (f.field[0] >= 1 && f.field[0] <= 3) last_set_result_ = static_cast<int32_t>(f.field[0]) - 1;
      set_over_arrived_ = 1;
      if (!IsOwner()) set_end_table_due_ = 1;
      return;
    case kRoomSetStanding:
      set_results_[f.field[0]] = static_cast<int32_t>(f.field[1]);
      standing_arrived_[f.field[0]] = 1;
      return;
    case kRoomSetLevel:
      // A level score marks every slot without naming a standing, which lets SetResultsWaiting
      // finish and clear an old lead or trail.
      for (uint8_t& mark : set_result_marks_) mark = 1;
      return;
    case kRoomSelectionPage: {
      RoomSelectionPage page;
      if (DecodeRoomSelectionPage(m, n, &page)) pages_.SetPage(page.key, page.side, page.record);
      return;
    }
    case kRoomSelectionPageRequest:
      page_request_ = 1;
      return;
    case kRoomSideValue:
    case kRoomSideValueRelay:
      side_values_[f.field[0]] = static_cast<int32_t>(f.field[1]);
      // Only the player's own message is passed on, not a relayed one, so a value cannot circle
      // through the room.
      if (IsOwner() && type == kRoomSideValue) {
        for (int32_t k = 0; k < slot_count_; ++k) {
          if (k == local_ || !slots_[k].admitted || !Linked(k)) continue;
          // A receiver whose resend queue is more than 25 percent full misses this value rather
          // than fall further behind.
          if (table_.entry(k).ResendFillPercent() > kRoomPickQueueLimit) continue;
          SendFields(static_cast<uint16_t>(k), kRoomSideValueRelay, {f.field[0], f.field[1]});
        }
      }
      return;
    case kRoomSideSwap:
      if (order_.count() >= 2) {
        order_.SwapSeats();
        // The seats have changed hands, so the set starts over for everyone: wins, losses and the
        // highest count go to zero together.
        for (NetRoomMemberInfo& e : info_) e.set_wins = e.set_losses = 0;
        order_.set_highest_set_wins(0);
        flags.changed = true;
      }
      // The owner's own swap is finished here. For another member the bit records that an answer
      // is due.
      if (s == local_) {
        notice_sent150_ = 0;
      } else {
        flags.notices_due = true;
        st.notice_bits |= 16;
      }
      return;
    case kRoomPeerRelease: {
      const uint32_t k = f.field[0];
      if (k == local_) return;
      // The release is reported even if there was no link to close; otherwise the leaver would
      // never get its word to go.
      if (providers_.host && slots_[k].id != 0) providers_.host->ClosePeerLink(slots_[k].id);
      SendFields(owner_, kRoomPeerReleased, {k});
      return;
    }
    case kRoomPeerReleased: {
      const uint32_t k = f.field[0];
      if (k < static_cast<uint32_t>(slot_count_)) SendFields(static_cast<uint16_t>(k), kRoomLeaveGo, {});
      return;
    }
    case kRoomLeaveRequest: {
      // Player 1 holds the direct links: it lets go of the leaver first.
      const uint16_t p1 = order_.player(0);
      // If slot 2 leaves while player 1 sits in slot 0, slot 0 gets the release, closes its link
      // and reports back, and only then does slot 2 get kRoomLeaveGo. When player 1 itself leaves,
      // or its seat is empty, the word goes out at once.
      if (p1 < kRoomSlots && p1 != sender && table_.entry(p1).state() != kRoomMemberFree) {
        SendFields(p1, kRoomPeerRelease, {sender});
      } else {
        SendFields(sender, kRoomLeaveGo, {});
      }
      return;
    }
    case kRoomLeaveGo:
      leave_wait_ = 0;
      return;
    case kRoomGrantOffer:
      // Only the owner's word reaches here; a second offer while the first
      // is still shown is not taken.
      if (owner_offer_ == kRoomNoSlot && s != local_) owner_offer_ = sender;
      return;
    case kRoomChoice: {
      // One ring per slot; a full ring drops the newest rather than
      // overwrite what the screens have not shown yet.
      RoomChoice& c = choices_[s][choice_write_[s]];
      if (c.filled) return;
      c.filled = 1;
      c.value = f.field[0];
      c.entry = f.field[1];
      choice_write_[s] = (choice_write_[s] + 1) % kRoomChoices;
      return;
    }
    case kRoomSettings: {
      RoomSettingsMessage in;
      if (!DecodeRoomSettings(m, n, &in)) return;
      // Taking over the owner's version is what ends the wait in SettingsSyncWaiting.
      flow_.settings_serial = in.version;
      settings_.Clear();
      RoomSettings_ReadPacket(&settings_, in.bytes, in.length);
      return;
    }
    case kRoomSettingsVersion:
      flow_.settings_answer = f.field[0];
      settings_announced_ = f.field[0];
      return;
    case kRoomSettingsRequest: {
      if (!IsOwner()) return;
      RoomSettingsMessage out = OwnSettingsMessage();
      out.word = 0;
      // The version is the owner's: what the asker compares its copy with.
      out.version = flow_.settings_serial;
      uint8_t buf[kRoomMessageMax];
      const size_t len = EncodeRoomSettings(out, buf, sizeof buf);
      if (len != 0) Send(sender, buf, len);
      return;
    }
    case kRoomSettingsVersionRequest:
      flow_.settings_answer_requested = 1;
      if (IsOwner()) SendFields(sender, kRoomSettingsVersion, {flow_.settings_serial});
      return;
    case kRoomVsStartRequest:
      flow_.select_start = 1;
      if (slots_[local_].aside || slots_[local_].queued || slots_[local_].leaving) {
        vs_ = RoomVsBlock();
        vs_.side[1][1] = 1;
      }
      if (order_.player(0) < kRoomSlots) SendFields(order_.player(0), kRoomVsStartAnswer, {});
      return;
    case kRoomVsStartAnswer:
      flow_.select_start_answer = 1;
      return;
    case kRoomVsStartOver:
      flow_.select_start = 0;
      return;
    case kRoomSetupAck1:
    case kRoomSetupAck2: {
      const bool first = type == kRoomSetupAck1;
      const int32_t position = OrderPosition(local_);
      // From position 2 on, a member keeps one mark per side and ignores a side above 1. Everyone
      // else has a single mark.
      if (position >= 2) {
        const uint32_t k = f.field[0];
        if (k <= 1) (first ? flow_.side_first : flow_.side_second)[k] = 1;
      } else {
        (first ? flow_.setup_first : flow_.setup_second) = 1;
      }
      return;
    }
    case kRoomSetResultB:
      flow_.set_result_b = 1;
      return;
    case kRoomPlayerFlagB:
      flow_.player_flag_b = 1;
      return;
    case kRoomPlayerFlagA:
      flow_.player_flag_a = 1;
      return;
    default:
      // Types without a case above are handed on undecoded, with the sender's slot.
      if (providers_.other_message) providers_.other_message(sender, m, n);
      return;
  }
}

// Returns a copy taken under the lock, so the flags belong together but do not follow later
// messages.
RoomFlowFlags RoomLayer::flow_flags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flow_;
}

// Unlike ChangeSettings this neither raises the serial nor sends anything, so the other members do
// not learn of it from here.
void RoomLayer::SetOwnSettings(const CNetLobbyInfo& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!IsOwner()) return;
  settings_.CopyFrom(settings);
}

bool RoomLayer::ChangeSettings(const CNetLobbyInfo& settings) {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (!IsOwner()) return false;
  settings_.CopyFrom(settings);
  // Raised before the message is built, so receivers store the new number. A member still waiting
  // for version 4 is satisfied by the 5 that arrives.
  ++flow_.settings_serial;
  RoomSettingsMessage out = OwnSettingsMessage();
  out.word = 0;
  out.version = flow_.settings_serial;
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomSettings(out, buf, sizeof buf);
  if (n == 0) return false;
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && table_.entry(s).state() != kRoomMemberFree) Send(static_cast<uint16_t>(s), buf, n);
  }
  return true;
}

CNetLobbyInfo RoomLayer::room_settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  CNetLobbyInfo copy;
  copy.CopyFrom(settings_);
  return copy;
}

void RoomLayer::SendRoomChoice(uint32_t value, uint32_t entry) {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot) return;
  // The own slot is included, so the screens read the member's own choice through TakeRoomChoice
  // like the others'.
  BroadcastFields(kRoomChoice, {value, entry}, true, false);
}

// Takes the oldest unread choice of one slot. On false the two outputs are left untouched.
bool RoomLayer::TakeRoomChoice(int32_t s, uint32_t* value, uint32_t* entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (s < 0 || s >= kRoomSlots) return false;
  RoomChoice& c = choices_[s][choice_read_[s]];
  if (!c.filled) return false;
  *value = c.value;
  *entry = c.entry;
  // Emptying the place is what lets the writer use it again. The index wraps around: with four
  // places, 0 follows 3.
  c = RoomChoice();
  choice_read_[s] = (choice_read_[s] + 1) % kRoomChoices;
  return true;
}

// ---------------------------------------------------------------- read-outs

int32_t RoomLayer::sub_state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sub_state_;
}
int32_t RoomLayer::last_set_result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_set_result_;
}
int32_t RoomLayer::set_result(int32_t s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unknown slot reads as -1, the same as a slot that neither leads nor trails.
  return s >= 0 && s < kRoomSlots ? set_results_[s] : -1;
}
uint32_t RoomLayer::battle_serial() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return battle_serial_;
}
int32_t RoomLayer::idle_level(int32_t s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return s >= 0 && s < kRoomSlots ? slots_[s].idle_level : 0;
}
int32_t RoomLayer::member_event_step() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return member_event_step_;
}
// Hands out a copy; its number changes with each finished set.
RoomSetScore RoomLayer::last_set() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_set_;
}

// Rises with the set outcome message and falls at the next battle set-up.
bool RoomLayer::set_over_arrived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_over_arrived_ != 0;
}

}  // namespace online
