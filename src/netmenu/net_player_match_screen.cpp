#include "netmenu/net_player_match_screen.h"

#include <cstdio>

#include "scene/not_built.h"
#include "text_entry/ime.h"

namespace netmenu {

// ---- the text entry

bool KeyboardRoomTextEntry::Open(const std::string& initial, int32_t max_chars) {
  ime_.SetInitialText(initial);
  ime_.SetMaxChars(max_chars);
  return ime_.Open();
}

bool KeyboardRoomTextEntry::Step() { return ime_.Update(); }

bool KeyboardRoomTextEntry::Confirmed() const { return ime_.GetResult() == text_entry::CIme::kConfirmed; }

std::string KeyboardRoomTextEntry::Text() const { return ime_.IsActive() ? ime_.Text() : ime_.ResultText(); }

int32_t KeyboardRoomTextEntry::Caret() const { return ime_.GetCursor(); }

void KeyboardRoomTextEntry::Cancel() { ime_.Abandon(); }

// ---- the flow steps

namespace {

// A lobby join asked from outside the game waits, and no session runs that
// it would tear down: the menu gives way to it.
bool JoinEndsTheMenu(NetMenuOnline& online) {
  return online.LobbyJoinPending() && !online.InRoom() && !online.IsSessionConnecting();
}

}  // namespace

void PlayerMatchCreateFlowStep::Reset() {
  menu_.Reset();
  state_ = kOff;
  result_ = pending_ = 1;
  abort_ = false;
}

void PlayerMatchCreateFlowStep::Begin() {
  Reset();
  menu_.Open(online_.PlayerName());
  state_ = kRunning;
}

int32_t PlayerMatchCreateFlowStep::MenuOutcome() const {
  if (menu_.state() == PlayerMatchCreateMenu::kDecided) return kMake;
  if (!menu_.finished()) return 0;
  if (menu_.result() == PlayerMatchCreateMenu::kMade || menu_.result() == PlayerMatchCreateMenu::kClosedAfter) return kMake;
  return menu_.result() == PlayerMatchCreateMenu::kCancelled ? kCancelled : kOther;
}

bool PlayerMatchCreateFlowStep::Update(const scene::MenuInput& input) {
  switch (state_) {
    case kRunning: {
      if (abort_) {
        pending_ = kAborted;
        menu_.RequestAbort();
        state_ = kEndingForAbort;
        return true;
      }
      if (JoinEndsTheMenu(online_)) {
        pending_ = kLobbyJoin;
        menu_.RequestAbort();
        state_ = kEndingForJoin;
        return true;
      }
      menu_.Update(input);
      const int32_t outcome = MenuOutcome();
      if (outcome == 0) return true;
      // A room to make leaves the menu on its decided row until the owner
      // closes it.
      result_ = pending_ = outcome;
      state_ = kFinished;
      return false;
    }
    case kEndingForJoin:
    case kEndingForAbort:
      menu_.Update(scene::MenuInput{});
      if (!menu_.finished()) return true;
      result_ = pending_;
      state_ = kFinished;
      return false;
    default: return false;
  }
}

void PlayerMatchSearchFlowStep::Reset() {
  menu_.Reset();
  published_.Reset();
  state_ = kOff;
  result_ = pending_ = 1;
  abort_ = copied_ = false;
  for (int32_t& v : conditions_) v = 0;
  keyword_.clear();
}

void PlayerMatchSearchFlowStep::Begin() {
  Reset();
  menu_.Open();
  state_ = kRunning;
}

bool PlayerMatchSearchFlowStep::Update(const scene::MenuInput& input) {
  switch (state_) {
    case kRunning:
      if (abort_) {
        pending_ = kAborted;
        menu_.RequestClose();
        state_ = kEndingForAbort;
        return true;
      }
      if (JoinEndsTheMenu(online_)) {
        pending_ = kLobbyJoin;
        menu_.RequestClose();
        state_ = kEndingForJoin;
        return true;
      }
      menu_.Update(input);
      if (!menu_.finished()) return true;
      if (published_.state == CPlayerMatchSearchMenuResult::kDecided) {
        // The conditions as they were decided: a later change of the
        // published record does not reach them.
        published_.Read(conditions_);
        keyword_ = menu_.keyword();
        copied_ = true;
        result_ = pending_ = kSearch;
      } else {
        result_ = pending_ = published_.state == CPlayerMatchSearchMenuResult::kCancelled ? kCancelled : kOther;
      }
      state_ = kFinished;
      return false;
    case kEndingForJoin:
    case kEndingForAbort:
      menu_.Update(scene::MenuInput{});
      if (!menu_.finished()) return true;
      result_ = pending_;
      state_ = kFinished;
      return false;
    default: return false;
  }
}

// ---- the screen

int32_t RoomListScreenResult(int32_t process_result) {
  if (process_result == 8) return 10;
  if (process_result == 9) return 9;
  return process_result >= 1 && process_result <= 7 ? process_result + 1 : kPlayerMatchBackToTop;
}

PlayerMatchScreen::PlayerMatchScreen(NetMenuOnline& online, const PlayerMatchMenuParts& parts,
                                     netwidgets::MenuSounds& sounds, RoomListLink* rooms)
    : create_(online, parts, sounds), search_(online, parts, sounds) {
  if (rooms != nullptr && parts.dialog != nullptr)
    room_list_ = std::make_unique<RoomListProcess>(*rooms, *parts.dialog, sounds, parts.look, create_, search_);
}

PlayerMatchScreen::~PlayerMatchScreen() = default;

int32_t PlayerMatchScreen::result() const {
  return room_list_ != nullptr ? RoomListScreenResult(room_list_->result()) : kPlayerMatchBackToTop;
}

bool PlayerMatchScreen::Start(int32_t mode) {
  create_.Reset();
  search_.Reset();
  running_ = false;
  mode_ = mode;
  if (room_list_ != nullptr && (mode == kPlayerMatchCreate || mode == kPlayerMatchSearch)) {
    room_list_->Start(mode);
  } else if (mode == kPlayerMatchCreate) {
    create_.Begin();
  } else if (mode == kPlayerMatchSearch) {
    search_.Begin();
  } else {
    return false;
  }
  running_ = true;
  if (room_list_ != nullptr) return true;
  std::printf("network menu: the player-match %s menu opens\n", mode == kPlayerMatchCreate ? "create" : "search");
  std::fflush(stdout);
  return true;
}

void PlayerMatchScreen::RequestClose() {
  if (room_list_ != nullptr) {
    room_list_->RequestAbort();
    return;
  }
  if (mode_ == kPlayerMatchCreate) create_.RequestAbort();
  if (mode_ == kPlayerMatchSearch) search_.RequestAbort();
}

bool PlayerMatchScreen::Step(const scene::MenuInput& input) {
  if (!running_) return false;
  if (room_list_ != nullptr) {
    const bool was_making = room_list_->state() == RoomListProcess::kCreateFlow;
    const bool was_finding = room_list_->state() == RoomListProcess::kSearchFlow;
    running_ = room_list_->Update(input);
    if ((was_making && create_.result() == PlayerMatchCreateFlowStep::kMake &&
         room_list_->state() != RoomListProcess::kCreateFlow) ||
        (was_finding && search_.result() == PlayerMatchSearchFlowStep::kSearch &&
         room_list_->state() != RoomListProcess::kSearchFlow))
      ReportDecision();
    return running_;
  }
  if (mode_ == kPlayerMatchCreate) {
    if (create_.state() != PlayerMatchCreateFlowStep::kFinished) {
      if (create_.Update(input)) return true;
      if (create_.result() == PlayerMatchCreateFlowStep::kMake) {
        ReportDecision();
        // What follows a room to make belongs to the room list: the menu
        // closes meanwhile.
        create_.menu().RequestClose();
      }
    }
    create_.menu().Update(scene::MenuInput{});
    if (!create_.menu().finished()) return true;
  } else {
    if (search_.Update(input)) return true;
    if (search_.result() == PlayerMatchSearchFlowStep::kSearch) ReportDecision();
  }
  running_ = false;
  return false;
}

void PlayerMatchScreen::ReportDecision() {
  if (mode_ == kPlayerMatchCreate) {
    PlayerMatchCreateMenu& menu = create_.menu();
    std::printf("network menu: a room to make: \"%s\", %d members\n", menu.room_name().c_str(),
                menu.Value(kCreateMembersRow) + 2);
  } else {
    std::printf("network menu: rooms to find: keyword \"%s\"\n", search_.keyword().c_str());
  }
  std::fflush(stdout);
  if (room_list_ == nullptr) scene::ReportNotBuiltOnce("The player-match room list");
}

void PlayerMatchScreen::Draw() {
  if (!running_) return;
  if (room_list_ != nullptr) {
    room_list_->Draw();
    return;
  }
  if (mode_ == kPlayerMatchCreate) create_.Draw();
  if (mode_ == kPlayerMatchSearch) search_.Draw();
}

}  // namespace netmenu
