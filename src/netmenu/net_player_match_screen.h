// Public header of src/netmenu (namespace netmenu): the player-match
// screen the root menu's room entries open: "make a room" opens the create
// menu, "find a room" the search menu (net_player_match_menus.h).
//
// The menus run inside the steps the room list runs them through (an
// outside lobby join while no session runs closes them first). A cancel
// hands the player back to the root menu. A decided menu stores its
// choices and says what it decided on the log; given the room list's
// online side (net_room_list.h), the room list then makes the room or runs
// the search, shows the rooms found and enters the room chosen, and the
// screen ends with the room list's result. Without it the screen says
// once that the room list is not there and hands the player back to the
// root menu. Its texts are typed in `KeyboardRoomTextEntry`, the game's
// one-line text entry. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_room_list.h"
#include "netmenu/network_menu.h"

namespace text_entry {
class CIme;
}

namespace netmenu {

// The room texts typed in the game's text entry (the keyboard, or the
// storefront's gamepad dialog where it shows one).
class KeyboardRoomTextEntry final : public RoomTextEntry {
 public:
  explicit KeyboardRoomTextEntry(text_entry::CIme& ime) : ime_(ime) {}
  bool Open(const std::string& initial, int32_t max_chars) override;
  bool Step() override;
  bool Confirmed() const override;
  std::string Text() const override;
  int32_t Caret() const override;
  void Cancel() override;

 private:
  text_entry::CIme& ime_;
};

// The create menu run for the room list: opened at once with its input, it
// ends with 2 (a room to make), 3 (cancelled), 4 (any other end), 5 (a
// lobby join asked from outside the game arrived while no session runs)
// or 6 (the owner aborted); the menu has closed before the step ends.
class PlayerMatchCreateFlowStep {
 public:
  enum State : int32_t { kOff = 0, kRunning = 1, kEndingForJoin = 2, kEndingForAbort = 3, kFinished = 4 };
  enum Result : int32_t { kMake = 2, kCancelled = 3, kOther = 4, kLobbyJoin = 5, kAborted = 6 };

  PlayerMatchCreateFlowStep(NetMenuOnline& online, const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds)
      : online_(online), menu_(parts, sounds) {}
  void Begin();
  // One frame: false once finished.
  bool Update(const scene::MenuInput& input);
  void Draw() { menu_.Draw(); }
  void RequestAbort() { abort_ = true; }
  void Reset();
  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  PlayerMatchCreateMenu& menu() { return menu_; }

 private:
  // The menu's own outcome once it has one: 2, 3, or 0 while it runs.
  int32_t MenuOutcome() const;

  NetMenuOnline& online_;
  PlayerMatchCreateMenu menu_;
  int32_t state_ = kOff;
  int32_t result_ = 1;
  int32_t pending_ = 1;
  bool abort_ = false;
};

// The search menu run for the room list: it ends with 2 (a search, its
// conditions and keyword copied on the frame it was decided), 3
// (cancelled), 4 (a lobby join arrived while no session runs), 5 (the
// owner aborted) or 6 (any other end).
class PlayerMatchSearchFlowStep {
 public:
  enum State : int32_t { kOff = 0, kRunning = 1, kEndingForJoin = 2, kEndingForAbort = 3, kFinished = 4 };
  enum Result : int32_t { kSearch = 2, kCancelled = 3, kLobbyJoin = 4, kAborted = 5, kOther = 6 };

  PlayerMatchSearchFlowStep(NetMenuOnline& online, const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds)
      : online_(online), menu_(parts, sounds, published_) {}
  void Begin();
  bool Update(const scene::MenuInput& input);
  void Draw() { menu_.Draw(); }
  void RequestAbort() { abort_ = true; }
  void Reset();
  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  // The conditions and keyword of the decided search (zero and empty
  // otherwise).
  const int32_t* conditions() const { return conditions_; }
  const std::string& keyword() const { return keyword_; }
  PlayerMatchSearchMenu& menu() { return menu_; }
  CPlayerMatchSearchMenuResult& published() { return published_; }

 private:
  NetMenuOnline& online_;
  CPlayerMatchSearchMenuResult published_;
  PlayerMatchSearchMenu menu_;
  int32_t state_ = kOff;
  int32_t result_ = 1;
  int32_t pending_ = 1;
  bool abort_ = false;
  bool copied_ = false;
  int32_t conditions_[CPlayerMatchSearchMenuResult::kValues] = {};
  std::string keyword_;
};

// The screen's modes: the room process's arguments.
enum : int32_t { kPlayerMatchSearch = 0, kPlayerMatchCreate = 1 };
// Its result without a room list: back to the root menu.
inline constexpr int32_t kPlayerMatchBackToTop = 2;
// The screen's result of a room list's result (1 -> 2 ... 7 -> 8, 8 -> 10,
// 9 -> 9), as the network menu reads its room process's results.
int32_t RoomListScreenResult(int32_t process_result);

class PlayerMatchScreen {
 public:
  // rooms null: no room list (a decided menu goes back to the root menu).
  PlayerMatchScreen(NetMenuOnline& online, const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds,
                    RoomListLink* rooms = nullptr);
  ~PlayerMatchScreen();

  // False for a mode without a screen (the caller shows its plain one).
  bool Start(int32_t mode);
  // One frame: true while the screen runs.
  bool Step(const scene::MenuInput& input);
  void Draw();
  void RequestClose();
  int32_t result() const;
  int32_t mode() const { return mode_; }
  PlayerMatchCreateFlowStep& create() { return create_; }
  PlayerMatchSearchFlowStep& search() { return search_; }
  // Null without a room list.
  RoomListProcess* room_list() { return room_list_.get(); }

 private:
  void ReportDecision();

  PlayerMatchCreateFlowStep create_;
  PlayerMatchSearchFlowStep search_;
  std::unique_ptr<RoomListProcess> room_list_;
  int32_t mode_ = -1;
  bool running_ = false;
};

}  // namespace netmenu
