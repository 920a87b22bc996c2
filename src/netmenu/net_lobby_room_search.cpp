/*
 * Runs the search for a lobby kind's rooms as a state machine stepped once per frame, from the
 * search message through the list to a room picked or a leave. Each Step ticks the shared dialog
 * and reads the link's buttons, then updates the member screen, and only then acts on its own
 * state. Search results land in one table, which the screen is attached to and which the join
 * check reads again. The owner polls the result: a chosen room is only reported here, with the
 * join message left open, and joining it is the owner's part.
 */
#include "netmenu/net_lobby_room_search.h"

#include <cstdio>

#include "online/network_dialog.h"

namespace netmenu {

namespace {

constexpr int32_t kRoomChoiceLayer = 200;
constexpr int32_t kRoomChoiceDecideSe = 156;
constexpr int32_t kRoomChoiceCancelSe = 143;
constexpr int32_t kRoomChoiceCursorSe = 150;

}  // namespace

void LobbyRoomSearch::Reset() {
  screen_.Reset();
  notice_ = nullptr;
  table_ = LobbyListTable{};
  for (bool& o : own_) o = false;
  state_ = kOff;
  result_ = kRunning;
  room_ = -1;
  frames_ = 0;
  ping_wait_ = 0;
  option_ = 0;
  none_usable_ = false;
}

// The frame count restarts with each message, so the minimum reading times in Step count from the
// moment the message opened.
void LobbyRoomSearch::OpenMessage(int32_t message) {
  dialog_.Close();
  dialog_.Open(message, kRoomChoiceLayer, 0);
  frames_ = 0;
}

// The reset comes first because it clears the notice bar and the option; the option is kept for a
// later search again.
void LobbyRoomSearch::Start(int32_t option, netwidgets::CNoticeBar* notice) {
  Reset();
  notice_ = notice;
  option_ = option;
  screen_.ShowInfo(false);
  link_.StartRoomSearch(option);
  OpenMessage(kMsgRoomChoiceSearching);
  state_ = kSearching;
}

void LobbyRoomSearch::Leave() {
  dialog_.Close();
  if (screen_.state() != LobbyScreen::kOff) screen_.RequestFinish();
  state_ = kLeaving;
}

// The screen is attached once, on the first find. After that it already holds the table's address,
// so it is only asked to let go of its wait or its decision.
void LobbyRoomSearch::ShowList() {
  dialog_.Close();
  if (screen_.state() == LobbyScreen::kOff) {
    screen_.Attach(notice_, &table_);
  } else {
    screen_.RequestRelease();
  }
  state_ = kList;
}

void LobbyRoomSearch::SearchAgain() {
  sounds_.PlayNormal(kRoomChoiceDecideSe);
  // The list goes while the search runs; it comes back with what is found.
  if (screen_.state() != LobbyScreen::kOff) screen_.RequestWait();
  // Emptied in place: the attached screen keeps pointing at this same table.
  table_ = LobbyListTable{};
  for (bool& o : own_) o = false;
  none_usable_ = false;
  link_.StartRoomSearch(option_);
  std::printf("network menu: the room choice searches again\n");
  std::fflush(stdout);
  OpenMessage(kMsgRoomChoiceSearchingAgain);
  state_ = kSearchingAgain;
}

void LobbyRoomSearch::TakeSearch() {
  const int32_t found = link_.RoomsFound(&table_, own_);
  int32_t usable = 0;
  // With three rooms of which one is the player's own, usable is 2 and the list opens; with that
  // one room alone it is 0 and the notice comes instead.
  for (int32_t i = 0; i < table_.Count(); ++i) usable += own_[i] ? 0 : 1;
  if (found <= 0) {
    OpenMessage(kMsgRoomChoiceNoneFound);
    state_ = kNoRoom;
  } else if (usable == 0) {
    OpenMessage(kMsgRoomChoiceNoneUsable);
    none_usable_ = true;
    state_ = kNoRoom;
  } else {
    ShowList();
  }
}

void LobbyRoomSearch::ConfirmLeave() {
  sounds_.PlayNormal(kRoomChoiceDecideSe);
  OpenMessage(kMsgRoomChoiceLeave);
  state_ = kConfirmLeave;
}

// Called on a pick and again on each frame of the ping wait, so the room is checked afresh every
// time. An id no longer in the table counts as the player's own room and is refused.
void LobbyRoomSearch::TryJoin(int32_t room) {
  // The room is its entry's id (its search index); own_ goes by row.
  int32_t row = -1;
  for (int32_t i = 0; i < table_.Count() && i < kLobbyListSlots; ++i) {
    if (table_.entries[i].id == room) row = i;
  }
  // One's own room waits for others, not for oneself.
  const int32_t check = row < 0 || own_[row] ? kJoinOwnRoom : link_.CanJoin(room);
  switch (check) {
    case kJoinable:
      room_ = room;
      OpenMessage(kMsgRoomChoiceJoining);
      result_ = kRoomChosen;
      state_ = kHandedOver;
      return;
    case kJoinPingUnknown:
      // Already waiting: returning here keeps the message and the running count, which would
      // otherwise start over each frame and never time out.
      if (state_ == kPingWait) return;
      OpenMessage(kMsgRoomChoicePingWait);
      room_ = room;
      ping_wait_ = 0;
      state_ = kPingWait;
      return;
    default:
      OpenMessage(check == kJoinTooFar      ? kMsgRoomChoiceTooFar
                  : check == kJoinOverRatio ? kMsgRoomChoiceOverRatio
                                            : kMsgRoomChoiceOwn);
      room_ = -1;
      state_ = kRefused;
      return;
  }
}

void LobbyRoomSearch::Step(const scene::MenuInput& input) {
  ++frames_;
  const bool open = dialog_.IsActive() && dialog_.Tick();
  const LobbyRoomButtons buttons = link_.Buttons();
  if (state_ == kList && screen_.state() == LobbyScreen::kListActive) {
    // The info turns the rows over and ends the frame; a search again or
    // a leave takes the list away first.
    if (buttons.info) {
      sounds_.PlayNormal(kRoomChoiceCursorSe);
      screen_.ToggleInfo();
      std::printf("network menu: the room choice shows %s\n",
                  screen_.info_shown() ? "what each room asks" : "the rooms' makers");
      std::fflush(stdout);
      return;
    }
    if (buttons.search_again) {
      SearchAgain();
      return;
    }
    if (buttons.leave) {
      ConfirmLeave();
      return;
    }
  }
  // The screen is updated in the other states too, so its transitions go on behind a message, but
  // its answers count only in the list state.
  if (screen_.state() != LobbyScreen::kOff) {
    const int32_t said = screen_.Update(LobbyScreenInput::FromMenu(input));
    if (state_ == kList && said == LobbyScreen::kDecided) {
      sounds_.PlayNormal(kRoomChoiceDecideSe);
      TryJoin(screen_.selected_member());
      return;
    }
    if (state_ == kList && said == LobbyScreen::kCancelled) {
      Leave();
      return;
    }
  }
  switch (state_) {
    case kSearching: {
      if (input.all.cancel) {
        sounds_.PlayNormal(kRoomChoiceCancelSe);
        Leave();
        return;
      }
      if (link_.UpdateRoomSearch()) return;
      TakeSearch();
      return;
    }
    case kSearchingAgain:
      // The info may still be turned while the rooms come.
      if (buttons.info) screen_.ToggleInfo();
      if (link_.UpdateRoomSearch()) return;
      TakeSearch();
      return;
    case kNoRoom:
      // None usable (the player's own only): start looks again.
      if (none_usable_ && buttons.search_again) {
        SearchAgain();
        return;
      }
      // Read, then back to the panel.
      if (open || frames_ < kNoticeFrames) return;
      Leave();
      return;
    case kConfirmLeave:
      // Cancel is tested before the closed message, which would otherwise be taken for a decide
      // and bring the list back. The count is 1 on the first step after opening, so the list
      // returns on the second at the earliest.
      if (input.all.cancel) {
        sounds_.PlayNormal(kRoomChoiceCancelSe);
        std::printf("network menu: the room choice is left\n");
        std::fflush(stdout);
        frames_ = 0;
        state_ = kLeaveAnswered;
        return;
      }
      // Its decide (the message answered) stays on the list.
      if (!open && frames_ > 1) ShowList();
      return;
    case kLeaveAnswered:
      if (frames_ < kLeaveAnswerFrames) return;
      Leave();
      return;
    case kList:
      // The list is asked for only once the screen has come to rest, which may be some frames
      // after ShowList.
      if (screen_.state() == LobbyScreen::kIdleList) screen_.RequestList();
      return;
    case kPingWait:
      TryJoin(room_);
      if (state_ != kPingWait) return;
      // The check runs before the count, so a ping that arrives on the last frame still joins.
      // Steps 1 to 180 wait; the 181st gives up.
      if (++ping_wait_ > kPingWaitFrames) {
        OpenMessage(kMsgRoomChoicePingTimeOut);
        room_ = -1;
        state_ = kRefused;
      }
      return;
    case kRefused:
      if (open || frames_ < kNoticeFrames) return;
      ShowList();
      return;
    case kLeaving:
      // The result is held back until the screen has finished closing, so the owner does not move
      // on while it is still up.
      if (screen_.state() != LobbyScreen::kOff && screen_.IsRunning() && !screen_.finished()) return;
      result_ = kLeftSearch;
      state_ = kLeft;
      return;
    default: return;
  }
}

void LobbyRoomSearch::Draw() const {
  if (state_ == kOff || state_ == kLeft) return;
  if (screen_.state() != LobbyScreen::kOff) screen_.Draw();
  if (dialog_.IsActive()) dialog_.Draw();
}

}  // namespace netmenu
