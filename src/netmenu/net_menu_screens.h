// Public header of src/netmenu (namespace netmenu): the network menu's own
// screens as far as they are built: the top menu, and the plain form of the
// online screens it leads to: the matchmaking lobby and the player-match
// rooms say once that they are not built yet and hand the player straight
// back to the top menu; the boards and the online replay menu open through
// the sub-screen switch, whose plain form shows its fade and closes.
//
// The top menu shows who is signed in and offers the way back; cancel
// leaves online play. It watches the loss words while it is up: a lost
// storefront, network or session ends it with the choice that leads to the
// loss notice. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "audio/se_manager.h"
#include "netmenu/net_sub_screens.h"
#include "netmenu/network_menu.h"

namespace netmenu {

// The top menu's choices it can end with.
enum : int32_t {
  kTopChoiceLeave = 13,
  kTopChoiceSessionLost = 15,
  kTopChoiceNetworkLost = 16,
  kTopChoiceStorefrontLost = 17,
};

class PlainNetMenuScreens : public NetMenuScreens {
 public:
  PlainNetMenuScreens(NetMenuOnline& online, audio::CSoundEffect_Manager& sound, NetworkSubScreenSwitch& sub_screens)
      : online_(online), sound_(sound), sub_screens_(sub_screens) {}

  void EnterMenu() override { sub_screens_.MakeReady(); }
  void OpenTopMenu(bool fade) override;
  bool UpdateTopMenu(const scene::MenuInput& input) override;
  int32_t TopMenuChoice() override { return choice_; }
  int32_t TopMenuData() override { return 0; }
  void DrawTopMenu() override;
  void StartScreen(NetScreen screen, int32_t arg) override;
  bool UpdateScreen(NetScreen screen, const scene::MenuInput& input) override;
  int32_t ScreenResult(NetScreen screen) override;
  int32_t ScreenData(NetScreen screen) override;
  void DrawScreen(NetScreen screen) override;
  void DrawCommon() override;

  bool top_running() const { return running_; }

 private:
  NetMenuOnline& online_;
  audio::CSoundEffect_Manager& sound_;
  NetworkSubScreenSwitch& sub_screens_;
  bool running_ = false;
  int32_t choice_ = 0;
  int32_t frames_ = 0;
  std::string name_;
};

}  // namespace netmenu
