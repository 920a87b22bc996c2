// Public header of src/app (namespace app): a finished match the menus
// started leaves the battle for the win demo (scene 12, menus/win_demo_scene.h)
// through the battle's exit word; the start-up list builds the win demo's
// scene with the character select it goes back to and the side profiles'
// result panels it shows after a versus match. (Which matches the battle
// keeps, a --battle run ending with its match instead, the start-up list
// hands the battle's scene host.)
#pragma once

#include <cstdint>

#include "menus/win_demo.h"
#include "menus/win_demo_scene.h"

namespace app {

// The select opens with its cursors on the pair that just fought.
class ShellWinDemoSelectHost : public menus::WinDemoSelectHost {
 public:
  void EnterLastCharacters() override;
};

// The side profiles' result panels over the win demo, with the winner
// screen's plate pictures and the two side marks.
class ShellWinDemoPanelHost : public menus::WinDemoPanelHost {
 public:
  void LoadPictures() override;
  void ReleasePictures() override;
  void Draw(int32_t player_side, int32_t frame, const int32_t chara[2]) override;
};

}  // namespace app
