// The VS screen: its script sees the fighters and the stage through
// tSceneVS.GetStatus(), it shows for at least 720 updates, a missing script
// leaves it black but ending by the same rules, its end decision, the fade
// before the battle, its music and the frame pause it borrows; and the
// player's own name cleared before a battle.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "battle/battle_words.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "vs_screen/vs_screen.h"
#include "battle/battle_state.h"

using namespace vs_screen;

namespace {

namespace fs = std::filesystem;

// A script that counts its calls and writes what it read back into the
// status record, under a fresh data root.
constexpr const char* kProbeScript =
    "calls <- { init = 0, update = 0, render = 0, fin = 0 };\n"
    "Scene_VsScreenFunc <- {\n"
    "  function Initialize() {\n"
    "    ::calls.init++;\n"
    "    local st = tSceneVS.GetStatus();\n"
    "    st.Player1 = st.Player1 + \"/\" + st.Player2;\n"
    "    st.Stage = st.Stage + 100;\n"
    "  }\n"
    "  function Update() { ::calls.update++; tSceneVS.GetStatus().Stage = 1000 + ::calls.update; }\n"
    "  function Render() { ::calls.render++; }\n"
    "  function Finalize() { ::calls.fin++; tSceneVS.GetStatus().Player2 = \"finalized\"; }\n"
    "}\n";

class VsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vsscreen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(fs::path(root_) / "grpdat/VsScreen");
    std::ofstream(fs::path(root_) / kVsScriptPath) << kProbeScript;
    core::SetDataRoot(root_);
    VsScreen_Status() = CSceneVS_PlayerSt{};
  }
  void TearDown() override {
    screen_.End();
    core::SetDataRoot("");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string root_;
  CScene_VsScreen screen_;
};

TEST_F(VsScreenTest, TheScriptReadsAndWritesTheStatusRecordItself) {
  CSceneVS_PlayerSt& st = VsScreen_Status();
  st.Player1 = "demo_a";
  st.Player2 = "demo_b";
  st.Stage = 1;
  ASSERT_TRUE(screen_.Begin());
  EXPECT_EQ(st.Player1, "demo_a/demo_b");
  EXPECT_EQ(st.Stage, 101);
  screen_.Update();
  screen_.Update();
  EXPECT_EQ(st.Stage, 1002);
  EXPECT_EQ(screen_.Render(), 1);
  screen_.End();
  EXPECT_EQ(st.Player2, "finalized");
  EXPECT_FALSE(screen_.IsScriptLoaded());
}

// Shown with its music, the screen stops what played and opens music 84.
TEST_F(VsScreenTest, ShowingOpensTheScreensOwnMusic) {
  ASSERT_TRUE(screen_.Begin());
  audio::SoundCallLog sounds;
  screen_.Show(true, FramePauseAccess{});
  EXPECT_GE(sounds.Count(audio::SoundCall::kStopMusic), 1);
  EXPECT_EQ(sounds.Elements(audio::SoundCall::kOpenMusic, ""), std::vector<int32_t>{84});
  screen_.End();
}

TEST_F(VsScreenTest, ShowsForExactly720Updates) {
  ASSERT_TRUE(screen_.Begin());
  for (int32_t i = 1; i < kVsMinimumFrames; ++i) {
    ASSERT_TRUE(screen_.Update()) << i;
    ASSERT_FALSE(screen_.MinimumTimeShown()) << i;
  }
  EXPECT_FALSE(screen_.Update());
  EXPECT_TRUE(screen_.MinimumTimeShown());
  EXPECT_EQ(screen_.FrameCounter(), kVsMinimumFrames);
  // A new showing counts from nothing again.
  ASSERT_TRUE(screen_.Begin());
  EXPECT_FALSE(screen_.MinimumTimeShown());
  EXPECT_EQ(screen_.FrameCounter(), 0);
}

TEST_F(VsScreenTest, WithoutItsScriptTheScreenIsBlackButEndsByTheSameRules) {
  fs::remove(fs::path(root_) / kVsScriptPath);
  EXPECT_FALSE(screen_.Begin());
  EXPECT_FALSE(screen_.IsScriptLoaded());
  for (int32_t i = 0; i < kVsMinimumFrames; ++i) screen_.Update();
  EXPECT_EQ(screen_.Render(), 1);
  EXPECT_TRUE(screen_.MinimumTimeShown());
  screen_.End();
}

TEST_F(VsScreenTest, StatusNamesComeFromTheCharacterTable) {
  // No table loaded: a character without a valid entry gives an empty name.
  const VsSideSummary sides[2] = {{0, 3, 0, 0}, {57, 1, 1, 1}};
  VsScreen_SetStatus(sides, 7);
  EXPECT_EQ(VsScreen_Status().chara1, 0);
  EXPECT_EQ(VsScreen_Status().chara2, 57);
  EXPECT_EQ(VsScreen_Status().Player1, "");
  EXPECT_EQ(VsScreen_Status().Player2, "");
  EXPECT_EQ(VsScreen_Status().Stage, 7);
}

int g_pause_ms = 1;
int GetPause() { return g_pause_ms; }
void SetPause(int ms) { g_pause_ms = ms; }

TEST_F(VsScreenTest, TheFramePauseIsFourMillisecondsWhileShownAndRestoredAfter) {
  g_pause_ms = 1;
  const FramePauseAccess pause{GetPause, SetPause};
  ASSERT_TRUE(screen_.Begin());
  screen_.Show(false, pause);
  EXPECT_EQ(g_pause_ms, kVsFramePauseMs);
  // Shown twice, the first saved pause is kept.
  screen_.Show(false, pause);
  screen_.End();
  EXPECT_EQ(g_pause_ms, 1);
  // Ending again changes nothing.
  g_pause_ms = 9;
  screen_.End();
  EXPECT_EQ(g_pause_ms, 9);
}

TEST(VsScreenDecide, EndsOnlyOnceLoadedAndShownOrSkipped) {
  struct Case {
    int32_t load;
    bool skip, leave, talk_only, minimum;
    int32_t want;
  };
  const Case cases[] = {
      {0, true, false, false, true, 0},    // still loading: never before the battle loaded
      {0, false, true, false, false, 0},   // a leave waits for the loader as well
      {1, false, false, false, false, 0},  // loaded, shown too short, no skip
      {1, false, false, false, true, 1},   // the 720 updates are over
      {1, true, false, false, false, 1},   // a skip ends it as soon as loaded
      {1, false, false, true, false, 1},   // a talk pass has no VS screen to wait for
      {1, true, true, false, true, -1},    // leaving wins over everything
      {-1, true, false, false, true, -1},  // the load failed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VsScreen_Decide(c.load, c.skip, c.leave, c.talk_only, c.minimum), c.want)
        << c.load << c.skip << c.leave << c.talk_only << c.minimum;
  }
}

TEST(VsFadeTest, FadesToBlackOverThirtyFrames) {
  VsFade fade;
  EXPECT_EQ(fade.Alpha(), 0);
  fade.Start();
  EXPECT_EQ(fade.Alpha(), 0);
  for (int32_t i = 1; i < 30; ++i) {
    fade.Step();
    ASSERT_FALSE(fade.IsFull()) << i;
  }
  EXPECT_EQ(fade.Alpha(), 29 * 255 / 30);
  fade.Step();
  EXPECT_TRUE(fade.IsFull());
  EXPECT_EQ(fade.Alpha(), 255);
  fade.Step();
  EXPECT_EQ(fade.Alpha(), 255);
  fade.Stop();
  EXPECT_FALSE(fade.IsFull());
  EXPECT_EQ(fade.Alpha(), 0);
}

TEST(ClearLocalPlayerNameTest, OnlyThePlayersOwnSideInGameModeZero) {
  struct Case {
    int32_t mode, main_side, side;
    bool cleared;
  };
  const Case cases[] = {
      {0, 0, 0, true}, {0, 1, 1, true}, {0, 0, 1, false}, {0, 1, 0, false},
      {1, 0, 0, false}, {3, 1, 1, false}, {0, 0, 2, false}, {0, 0, -1, false},
  };
  for (const Case& c : cases) {
    core::g_BtlSetting = core::CBtlSetting{};
    core::g_BtlSetting.SetGameMode(c.mode);
    core::g_BtlSetting.SetMainSide(c.main_side);
    battle::BtlState().BtlSideInfo[0].text = "P1";
    battle::BtlState().BtlSideInfo[1].text = "P2";
    battle::ClearLocalPlayerName(c.side);
    const bool cleared0 = battle::BtlState().BtlSideInfo[0].text.empty();
    const bool cleared1 = battle::BtlState().BtlSideInfo[1].text.empty();
    EXPECT_EQ(cleared0, c.cleared && c.side == 0) << c.mode << c.main_side << c.side;
    EXPECT_EQ(cleared1, c.cleared && c.side == 1) << c.mode << c.main_side << c.side;
  }
  core::g_BtlSetting = core::CBtlSetting{};
  battle::BtlState().BtlSideInfo[0].text.clear();
  battle::BtlState().BtlSideInfo[1].text.clear();
}

}  // namespace
