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
#include "netmenu/net_player_match_steps.h"
#include "netmenu/net_room_list.h"
#include "netmenu/network_menu.h"

namespace text_entry {
class CIme;
}
namespace netwidgets {
struct NetworkWidgetSet;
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

// Its result without a room list: back to the root menu.
inline constexpr int32_t kPlayerMatchBackToTop = 2;
// The screen's result of a room list's result (1 -> 2 ... 7 -> 8, 8 -> 10,
// 9 -> 9), as the network menu reads its room process's results.
int32_t RoomListScreenResult(int32_t process_result);
// The screen's results when the online side broke under the room list
// (checked before every frame of it): the session or the service's
// servers, the network, the storefront's sign-in.
inline constexpr int32_t kPlayerMatchSessionLost = 11;
inline constexpr int32_t kPlayerMatchNetworkLost = 12;
inline constexpr int32_t kPlayerMatchStorefrontLost = 13;

class PlayerMatchScreen {
 public:
  // rooms null: no room list (a decided menu goes back to the root menu);
  // widgets: the kit the room's screen draws with; buttons: the pad's
  // buttons the room list's new search and the room's pop-up menu read;
  // tables: that menu's texts.
  PlayerMatchScreen(NetMenuOnline& online, const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds,
                    RoomListLink* rooms = nullptr, netwidgets::NetworkWidgetSet* widgets = nullptr,
                    BoardButtonSource* buttons = nullptr, const NetworkMenuTables* tables = nullptr);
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

  // A loss of the online side under the room list: its result (0 none).
  int32_t LossResult();

  NetMenuOnline& online_;
  PlayerMatchCreateFlowStep create_;
  PlayerMatchSearchFlowStep search_;
  std::unique_ptr<RoomListProcess> room_list_;
  int32_t lost_ = 0;
  int32_t mode_ = -1;
  bool running_ = false;
};

}  // namespace netmenu
