// Public header of src/netmenu (namespace netmenu): the network menu's
// screens with the root menu as its top menu and, when the online side
// offers a lobby link, the lobby match flow as its lobby; every other
// screen is the one of `others` (the plain ones until they are built).
//
// The player-match rooms' search (0) and create (1) open the player-match
// screen when one is given; the rooms' other entries stay the plain ones.
//
// The lobby's finish codes become the menu's lobby results: a match made
// (1) is result 2, the match battle's exit through the network session's
// hand-over; back to the menu (0), a direct match (2) and an error
// dialog (3) are result 6, back to the root menu; a direct match that
// failed (it says nothing itself) shows its message first. A search the
// player leaves for a training battle (the flow still searching) is
// result 11, the exit to the training that waits for the match. A lobby whose match
// was made resumes when the menu comes back to it after the battle (the
// battle entry notice), in the same lobby kind. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "netmenu/net_lobby_flow.h"
#include "netmenu/net_player_match_screen.h"
#include "netmenu/net_root_menu.h"
#include "netmenu/network_menu.h"

namespace netwidgets {
class MenuBgmSelection;
class MenuMusic;
struct MenuBgmSaved;
}  // namespace netwidgets

namespace netmenu {

// The lobby's music is the network menu's own, as its selection and
// setting choose it: loaded on the selection's loader thread when what
// plays is not that.
class MenuBgmLobbyMusic final : public LobbyMusic {
 public:
  MenuBgmLobbyMusic(netwidgets::MenuBgmSelection& selection, netwidgets::MenuBgmSaved& saved,
                    netwidgets::MenuMusic& music)
      : selection_(selection), saved_(saved), music_(music) {}
  bool MustChange() override;
  bool Start() override;
  bool Poll() override;

 private:
  netwidgets::MenuBgmSelection& selection_;
  netwidgets::MenuBgmSaved& saved_;
  netwidgets::MenuMusic& music_;
};

// The menu's lobby result of a lobby flow's finish code.
int32_t LobbyScreenResult(int32_t finish_code);
inline constexpr int32_t kLobbyResultTraining = 11;
// The direct match's fighter is picked on the character select first.
inline constexpr int32_t kLobbyResultPick = 3;

class RootMenuScreens final : public NetMenuScreens {
 public:
  // lobby_link null: the lobby is the plain one of `others`; match_up
  // (may be null) asks the player on the matching screen; training (may
  // be null) lets the search go on under a training battle; music (may be
  // null) is the lobby's; sub_screens (may be null) holds the lobby's
  // curtain; lobby_rooms (may be null) lists the lobby's rooms.
  RootMenuScreens(NetMenuOnline& online, const NetRootMenuLook& look, netwidgets::MenuSounds& sounds,
                  NetMenuScreens& others, NetLobbyLink* lobby_link = nullptr, LobbyMatchUp* match_up = nullptr,
                  SearchTrainingLink* training = nullptr, PlayerMatchScreen* player_match = nullptr,
                  LobbyMusic* music = nullptr, NetworkSubScreenSwitch* sub_screens = nullptr,
                  LobbyRoomLink* lobby_rooms = nullptr);
  ~RootMenuScreens() override;

  void EnterMenu() override { others_.EnterMenu(); }
  void OpenTopMenu(bool fade) override;
  bool UpdateTopMenu(const scene::MenuInput& input) override { return root_.Update(input); }
  int32_t TopMenuChoice() override { return root_.result(); }
  int32_t TopMenuData() override { return 0; }
  void DrawTopMenu() override { root_.Draw(); }
  void StartScreen(NetScreen screen, int32_t arg) override;
  bool UpdateScreen(NetScreen screen, const scene::MenuInput& input) override;
  int32_t ScreenResult(NetScreen screen) override;
  int32_t ScreenData(NetScreen screen) override { return others_.ScreenData(screen); }
  void DrawScreen(NetScreen screen) override;
  void DrawCommon() override { others_.DrawCommon(); }

  NetRootMenuFlow& root() { return root_; }
  // Null without a lobby link.
  NetLobbyFlow* lobby() { return lobby_.get(); }

 private:
  bool OwnsScreen(NetScreen screen) const {
    return (screen == NetScreen::kLobby && lobby_ != nullptr) || (screen == NetScreen::kRoomProcess && rooms_owned_);
  }

  NetMenuOnline& online_;
  NetMenuScreens& others_;
  NetRootMenuFlow root_;
  std::unique_ptr<NetLobbyFlow> lobby_;
  PlayerMatchScreen* player_match_ = nullptr;
  // The rooms' screen now running is the player-match screen.
  bool rooms_owned_ = false;
  // A direct match that failed: its message is up.
  bool direct_notice_ = false;
};

}  // namespace netmenu
