// The key guide as the game wires it: the scene, the game mode and the
// pausing player's pad decide how button pictures and keyboard keys take turns.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/shell_steps.h"
#include "battle/battle_mode.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "scene/glyph_text.h"
#include "scene/scene_control.h"

using namespace input;
using namespace core;
using namespace scene;

// The shell under test.
using namespace app;

namespace {

uint64_t g_now = 0;
uint64_t FakeNow() { return g_now; }

class KeyGuideWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_scene_ = g_SceneControl.scene_no;
    saved_mode_ = g_BtlSetting.game_mode;
    saved_pad_ = GetPlayerPad(0);
    saved_pad2_ = GetPlayerPad(1);
    g_now = 1000000;
    KeyGuide_SetClock(&FakeNow, 1000);
    KeyGuide_ResetAll();
  }
  void TearDown() override {
    KeyGuide_SetClock(nullptr, 0);
    KeyGuide_ResetAll();
    g_SceneControl.scene_no = saved_scene_;
    g_BtlSetting.game_mode = saved_mode_;
    SetPlayerPad(0, saved_pad_);
    SetPlayerPad(1, saved_pad2_);
    battle::Btl_SetPausingPlayer(0);
  }
  // The display after each of four switches, alternating mode.
  static std::vector<int32_t> Cycle() {
    std::vector<int32_t> seen;
    SetKeyGuideMode(0, app::CurrentKeyGuideInputs());  // the first setting starts the clock
    for (int i = 0; i < 4; ++i) {
      g_now += 4001;
      SetKeyGuideMode(0, app::CurrentKeyGuideInputs());
      UpdateKeyGuideCycle(app::CurrentKeyGuideInputs());
      seen.push_back(GetKeyGuideDisplay());
    }
    return seen;
  }
  int32_t saved_scene_ = 0, saved_mode_ = 0, saved_pad_ = -1, saved_pad2_ = -1;
};

TEST_F(KeyGuideWiring, SceneModeAndPlayerPadPickTheTurns) {
  const struct {
    int32_t scene, game_mode, player_pad;
    std::vector<int32_t> expected;
    int32_t pausing_player = 0, player2_pad = 0;
  } cases[] = {
      // Title and menus show every display in turn.
      {3, 0, 0, {1, 2, 0, 1}},
      {22, 1, 1, {1, 2, 0, 1}},
      // A battle in player-versus-player mode follows player 1's pad: the
      // second pad shows the second keyboard block.
      {24, 1, 1, {2, 0, 2, 0}},
      {24, 1, 0, {1, 0, 1, 0}},
      // A pause player 2 opened follows player 2's pad, whatever player 1's.
      {24, 1, 0, {2, 0, 2, 0}, 1, 1},
      {24, 1, 1, {1, 0, 1, 0}, 1, 0},
      // Other modes follow the menu pad, which is the first pad for now.
      {24, 0, 1, {1, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " mode " << c.game_mode << " pad " << c.player_pad);
    KeyGuide_ResetAll();
    g_SceneControl.scene_no = c.scene;
    g_BtlSetting.game_mode = c.game_mode;
    SetPlayerPad(0, c.player_pad);
    SetPlayerPad(1, c.player2_pad);
    battle::Btl_SetPausingPlayer(c.pausing_player);
    EXPECT_EQ(Cycle(), c.expected);
  }
}

}  // namespace
