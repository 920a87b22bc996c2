// Public header of src/netmenu (namespace netmenu): the player-match
// screen the root menu's room entries open: "make a room" opens the create
// menu, "find a room" the search menu (net_player_match_menus.h).
//
// A cancel hands the player back to the root menu. A decided menu stores
// its choices and says what it decided on the log; the room list that
// makes the room or runs the search is not built yet, so the screen says
// so once and hands the player back to the root menu too. Its texts are
// typed in `KeyboardRoomTextEntry`, the game's one-line text entry.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/net_player_match_menus.h"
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

// The screen's modes: the room process's arguments.
enum : int32_t { kPlayerMatchSearch = 0, kPlayerMatchCreate = 1 };
// Its one result: back to the root menu.
inline constexpr int32_t kPlayerMatchBackToTop = 2;

class PlayerMatchScreen {
 public:
  PlayerMatchScreen(NetMenuOnline& online, const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds);

  // False for a mode without a screen (the caller shows its plain one).
  bool Start(int32_t mode);
  // One frame: true while the screen runs.
  bool Step(const scene::MenuInput& input);
  void Draw();
  void RequestClose();
  int32_t result() const { return kPlayerMatchBackToTop; }
  int32_t mode() const { return mode_; }
  PlayerMatchCreateMenu& create() { return create_; }
  PlayerMatchSearchMenu& search() { return search_; }
  const CPlayerMatchSearchMenuResult& conditions() const { return conditions_; }

 private:
  void ReportDecision();

  NetMenuOnline& online_;
  CPlayerMatchSearchMenuResult conditions_;
  PlayerMatchCreateMenu create_;
  PlayerMatchSearchMenu search_;
  int32_t mode_ = -1;
  bool running_ = false;
};

}  // namespace netmenu
