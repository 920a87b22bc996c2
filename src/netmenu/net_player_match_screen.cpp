/*
 * Runs the network menu's player-match screen and types its texts through the IME. Start picks
 * what to run from a mode, then Step advances it one frame at a time until it returns false, after
 * which result() tells where the network menu goes next. With a room list process, Start, Step,
 * Draw and RequestClose hand their work to it; without one, the create and search steps run
 * directly, and a decision is only printed. An online loss seen in Step ends the run at once and
 * takes the place of the list's own result.
 */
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

// While the IME is active this is the text being typed; once it has ended, the result text is read
// instead.
std::string KeyboardRoomTextEntry::Text() const { return ime_.IsActive() ? ime_.Text() : ime_.ResultText(); }

int32_t KeyboardRoomTextEntry::Caret() const { return ime_.GetCursor(); }

void KeyboardRoomTextEntry::Cancel() { ime_.Abandon(); }

// ---- the screen

int32_t RoomListScreenResult(int32_t process_result) {
  // Results 1 to 7 move up by one, so 7 gives 8. 8 has to be caught first: moved up it would give
  // 9, which is what 9 itself gives. Anything else, 0 included, goes back to the top.
  if (process_result == 8) return 10;
  if (process_result == 9) return 9;
  return process_result >= 1 && process_result <= 7 ? process_result + 1 : kPlayerMatchBackToTop;
}

PlayerMatchScreen::PlayerMatchScreen(NetMenuOnline& online, const PlayerMatchMenuParts& parts,
                                     netwidgets::MenuSounds& sounds, RoomListLink* rooms,
                                     netwidgets::NetworkWidgetSet* widgets, BoardButtonSource* buttons,
                                     const NetworkMenuTables* tables)
    : online_(online), create_(online, parts, sounds), search_(online, parts, sounds) {
  // The list takes both by reference, so it is made only when neither is null. room_list_ staying
  // null is what selects the direct path everywhere else.
  if (rooms != nullptr && parts.dialog != nullptr)
    room_list_ = std::make_unique<RoomListProcess>(*rooms, *parts.dialog, sounds, parts.look, create_, search_,
                                                   widgets, buttons, tables);
}

PlayerMatchScreen::~PlayerMatchScreen() = default;

int32_t PlayerMatchScreen::result() const {
  if (lost_ != 0) return lost_;
  return room_list_ != nullptr ? RoomListScreenResult(room_list_->result()) : kPlayerMatchBackToTop;
}

// The checks run in order of precedence: when several are lost at once, the session is reported
// before the network, and the network before the storefront. 0 means nothing is lost.
int32_t PlayerMatchScreen::LossResult() {
  if (online_.SessionLost()) return kPlayerMatchSessionLost;
  if (online_.NetworkLost()) return kPlayerMatchNetworkLost;
  if (online_.StorefrontLost()) return kPlayerMatchStorefrontLost;
  return 0;
}

// Clears the previous run first, so a refused mode returns false with the screen stopped and no
// old loss left in result(). Without a room list only the create and search modes can start.
bool PlayerMatchScreen::Start(int32_t mode) {
  create_.Reset();
  search_.Reset();
  running_ = false;
  lost_ = 0;
  mode_ = mode;
  if (room_list_ != nullptr &&
      (mode == kPlayerMatchCreate || mode == kPlayerMatchSearch || mode == kPlayerMatchJoinPending)) {
    room_list_->Start(mode);
  } else if (room_list_ != nullptr && mode == kPlayerMatchRefused) {
    room_list_->StartRefused();
  } else if (room_list_ != nullptr && mode == kPlayerMatchBattleRoom) {
    room_list_->BeginBattleRoom();
  } else if (room_list_ != nullptr && mode == kPlayerMatchReturn) {
    // Back from a room's battle: into the room when it still stands, the
    // way a battle played out or one that broke off comes back.
    room_list_->ReturnFromBattle(room_list_->InRoom() ? room_list_->BattleReturnKind() : 8);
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

// Only asks for the end: running_ stays set, so Step must still be called until it returns false.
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
    // A broken online side never lets the list run another frame: the
    // menus still up cancel, what the list began is left, and the network
    // menu leaves by the loss.
    if ((lost_ = LossResult()) != 0) {
      std::printf("network menu: the online side broke under the room list (result %d)\n", static_cast<int>(lost_));
      std::fflush(stdout);
      room_list_->RequestAbort();
      room_list_->Abandon();
      running_ = false;
      return false;
    }
    // Taken before Update, which may leave the flow. Comparing with the state afterwards reports a
    // decision only on the frame its flow is left.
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
    // Once the flow has finished it is no longer updated, so the decision isn't reported again
    // while the menu closes.
    if (create_.state() != PlayerMatchCreateFlowStep::kFinished) {
      if (create_.Update(input)) return true;
      if (create_.result() == PlayerMatchCreateFlowStep::kMake) {
        ReportDecision();
        // What follows a room to make belongs to the room list: the menu
        // closes meanwhile.
        create_.menu().RequestClose();
      }
    }
    // Empty input keeps the player's buttons from acting on a menu that is closing.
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
    // The row's value is an index starting at two members: index 2 prints 4.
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
