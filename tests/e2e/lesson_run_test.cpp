// A fighter's challenges from the plain start, driven by scripted pads: the
// single-player menu's lessons open the first demo fighter's lesson list over
// the menu; its first challenge is chosen and fought through the light select
// and the VS screen; its start talk holds the round until it is read, then
// the lesson's banner and step list show; walking forward marks the first
// step, a jump clears it; its end talk plays in the talk box; the pause
// menu's lesson list then shows it cleared. The player leaves for the main
// menu, which tells the points the clear paid and saves; a second start of
// the game reads the save: the lesson list shows the challenge cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"
#include "save/player_result.h"
#include "save/save_buffer.h"
#include "save/sysdata_image.h"

namespace {

// The key guide's band in the quarter-size picture (y 680 and below): it
// turns between pad and keyboard glyphs on a clock of its own.
constexpr int kLessonGuideBandTop = 170;
// In the quarter-size picture: the talk box's text line (y 484 to 524) and
// the input display's columns beside the stage (x below 152 and from 1120).
constexpr int kTalkLineTop = 121, kTalkLineBottom = 131;
constexpr int kInputDisplayBottom = 80, kInputDisplayLeft = 38, kInputDisplayRight = 280;

// From the single-player menu's first fighter to its lesson list.
constexpr const char* kToTheLessonList =
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # a press there: the main menu\n"
    "46 5 5\n"
    "1 5A 5     # single play\n"
    "40 5 5     # the grid loads and fades in\n"
    "1 5A 5     # demo_a: the mode list\n"
    "70 5 5\n"
    "1 8 5      # up: back\n"
    "6 5 5\n"
    "1 8 5      # up: the lessons\n"
    "6 5 5\n"
    "1 5A 5     # the lesson launcher: demo_a's challenges\n"
    "40 5 5     # loaded, the list's cover opens (its picture)\n";
// From the title through the main menu's challenges and the character
// select (demo_a and its first colour) to demo_a's lesson list.
constexpr const char* kToTheChallengesBySelect =
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # a press there: the main menu\n"
    "46 5 5\n"
    "1 2 5\n8 5 5\n1 2 5\n8 5 5\n1 2 5\n8 5 5\n"
    "1 2 5      # practice\n"
    "8 5 5\n"
    "1 5A 5     # its sub-menu\n"
    "12 5 5\n"
    "1 2 5\n8 5 5\n"
    "1 2 5      # the challenges\n"
    "8 5 5\n"
    "1 5A 5     # it asks for the controllers\n"
    "30 5 5\n"
    "1 5A 5\n"
    "60 5 5\n"
    "1 5A 5     # decided: the character select loads\n"
    "177 5 5    # its input waits for 120 frames\n"
    "1 5A 5     # demo_a\n"
    "20 5 5\n"
    "1 5A 5     # its colour: the lesson launcher loads demo_a's challenges\n"
    "90 5 5     # loaded, the list's cover opens (its picture)\n";
// The pause menu's cursor from its lesson list down to the single play menu.
constexpr const char* kNineDown =
    "1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n"
    "1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n";
// The way from the fighters' grid to the main menu's save: back every 30
// frames (the grid takes it once its voices are in, which a loaded machine
// delays; the main menu's fade and its points notice ignore it), then up
// and decide every 20 frames (the notice takes decide once the menu lets
// it read the pads; the save follows before the menu reads a press, and
// the presses left over move the menu's cursor off the modes, so none
// starts a battle).
std::string LeaveForTheMainMenuPresses() {
  std::string out;
  for (int i = 0; i < 12; ++i) out += "1 5B 5\n29 5 5\n";
  for (int i = 0; i < 8; ++i) out += "1 8 5\n9 5 5\n1 5A 5\n9 5 5\n";
  return out;
}

// After a meant change, rewrite the pictures and look at them before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='LessonRun.*'
TEST(LessonRun, AChallengeIsChosenClearedAndMarkedInTheList) {
  const std::string dir = MakeTempDir("lesson_run");
  const std::string pads = WritePadsFile(
      dir, std::string(kSkipBootPads) + kToTheLessonList +
               "1 2 5      # down from the first group's header: the first challenge\n"
               "10 5 5\n"
               "1 5A 5     # chosen: the light select, the VS screen, the battle\n"
               "936 5 5\n"
               "1 5A 5     # the start talk's first page read\n"
               "30 5 5     # its second page (its picture)\n"
               "1 5A 5\n"
               "90 5 5\n"
               "1 5A 5     # the talk box read: the banner and the steps show\n"
               "30 5 5\n"
               "40 6 5     # walk forward: the first step done\n"
               "30 5 5     # (the lesson HUD's picture)\n"
               "1 8 5      # jump: cleared\n"
               "289 5 5    # the finish, then the end talk (its picture)\n"
               "1 5A 5     # the talk read\n"
               "60 5 5\n"
               "1 5P 5     # the pause menu\n"
               "20 5 5\n"
               "1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n"
               "1 2 5\n4 5 5\n1 2 5\n4 5 5\n1 2 5\n4 5 5\n"
               "1 5A 5     # the lesson list over the battle (its picture)\n"
               "30 5 5\n"
               "1 5B 5     # the list closed\n"
               "20 5 5\n" +
               kNineDown +
               "6 5 5\n"
               "1 5A 5     # the single play menu, after a question\n"
               "10 5 5\n"
               "1 8 5\n6 5 5\n"
               "1 5A 5     # yes\n"
               "100 5 5\n" +
               LeaveForTheMainMenuPresses() +
               "20 5 5\n");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--seed", "81", "--pads", pads,
                               "--print-screen-at", AfterBoot("273,1245,1440,1686,1881"),
                               "--scene-log", dir + "/scenes.txt", "--frames", AfterBoot("2615")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The way there, from the plain start: the title, the main menu, the
  // single-player menu's lessons, the light select and the VS screen, and
  // the lesson's battle, fought against the opponent its lesson names; then
  // out through the single-player menu to the main menu (the decide presses
  // after the save may go on from there).
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  const std::vector<int> path = ScenePath(scenes);
  const std::vector<int> there = {2, 10, 3, 5, 47, 42, 15, 1, 3, 47, 5};
  ASSERT_GE(path.size(), there.size()) << scenes;
  EXPECT_EQ(std::vector<int>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(there.size())), there)
      << scenes;
  EXPECT_EQ(BattleLines(scenes),
            (std::vector<std::string>{"battle start demo_a demo_b lesson", "battle end winner none"}))
      << scenes;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
  EXPECT_EQ(run.err.find("lessons:"), std::string::npos) << run.err;
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/";
  // What each picture keeps of the battle behind, which counts frames (the
  // input display's numbers, the stage's lamps, the fighters' idling) from a
  // start that the fighters' loads can move by a frame on a loaded machine:
  // the end talk's picture keeps the talk box's text line only, the others
  // leave out the input display's columns. The rows given per picture hold
  // the battle's key guides, which turn between pad and keyboard glyphs on a
  // clock of their own, and the stage's blinking lamps.
  // The talk window and the HUD leave the stage in sight, whose camera a
  // frame's shift moves by a pixel: their pictures allow its grid lines
  // (two columns of the picture, 360 pixels), far fewer than a missing
  // window, banner or step list would change.
  enum Keep { kAll, kTalkLine, kNoInputDisplay };
  constexpr int kStageLines = 400;
  const struct {
    const char* bmp;
    const char* ref;
    Keep keep;
    int guide_top, guide_bottom;
    int allowed;
  } shots[] = {{"00000000.bmp", "lesson_list.png", kAll, 0, 0, 0},
               {"00000001.bmp", "lesson_start_talk.png", kNoInputDisplay, 137, 150, kStageLines},
               {"00000002.bmp", "lesson_hud.png", kNoInputDisplay, 140, 170, kStageLines},
               {"00000003.bmp", "lesson_end_talk.png", kTalkLine, 0, 0, 0},
               {"00000004.bmp", "lesson_list_cleared.png", kNoInputDisplay, 0, 0, 0}};
  for (const auto& shot : shots) {
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/" + shot.bmp);
    gfx::DecodedImage decoded;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &decoded)) << shot.bmp;
    std::vector<uint32_t> small = gfx::QuarterSize(decoded.pixels);
    for (size_t p = static_cast<size_t>(kLessonGuideBandTop) * gfx::kRefW; p < small.size(); ++p) small[p] = 0xFF000000u;
    for (size_t p = 0; p < small.size(); ++p) {
      const int x = static_cast<int>(p % gfx::kRefW), y = static_cast<int>(p / gfx::kRefW);
      const bool talk_line = y >= kTalkLineTop && y < kTalkLineBottom;
      const bool input_display = y < kInputDisplayBottom && (x < kInputDisplayLeft || x >= kInputDisplayRight);
      const bool guide = y >= shot.guide_top && y < shot.guide_bottom;
      if ((shot.keep == kTalkLine && !talk_line) || (shot.keep == kNoInputDisplay && input_display) || guide)
        small[p] = 0xFF000000u;
    }
    EXPECT_LE(gfx::CompareWithReference(small, data + shot.ref), shot.allowed) << shot.ref;
  }
  // The clear and its points are in the saved system data: the fighter's
  // first lesson's status byte and its summaries in the lessons' progress
  // block, and the profile's play points.
  const auto saved = [&dir] {
    const std::string file = ReadWholeFile(dir + "/Save/{1}/SYS-DATA");
    std::vector<uint8_t> image(save::sysimage::kEnd);
    const bool read = core::DecodeGzipStore(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                                            image.data(), static_cast<uint32_t>(image.size()));
    return read ? image : std::vector<uint8_t>();
  };
  const std::vector<uint8_t> image = saved();
  ASSERT_FALSE(image.empty());
  const uint8_t* progress = image.data() + save::sysimage::kSaveBuffer + save::save_buffer::kSinglePlay;
  constexpr size_t kDemoAStatus = 4096, kDemoACleared = 4096 + 1023;
  EXPECT_EQ(progress[kDemoAStatus], 1) << "cleared at full speed";
  EXPECT_EQ(progress[kDemoACleared], 1);
  CPlayerResult profile;
  std::copy(image.begin() + save::sysimage::kSaveBuffer,
            image.begin() + save::sysimage::kSaveBuffer + static_cast<std::ptrdiff_t>(profile.block.size()),
            profile.block.begin());
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterPlayPoints), 150) << "the category's first clear";

  // A second start reads them, the other way to the challenges: the main
  // menu's practice entry, its challenges item, the controllers' panel and
  // the character select, whose fighter chosen opens its lesson list over
  // the select; the list shows the challenge cleared ("Starter moves (1/2)"
  // and its mark).
  std::filesystem::remove_all(dir + "/ScreenShot");
  const std::string again = WritePadsFile(dir, std::string(kSkipBootPads) + kToTheChallengesBySelect);
  const GameRun second = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--seed", "81", "--pads", again,
                                  "--print-screen-at", AfterBoot("550"), "--scene-log", dir + "/scenes_again.txt",
                                  "--frames", AfterBoot("551")});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  const std::vector<int> again_path = ScenePath(ReadWholeFile(dir + "/scenes_again.txt"));
  EXPECT_EQ(again_path, (std::vector<int>{2, 10, 3, 5, 24})) << "the list opens over the character select";
  const std::string bmp = ReadWholeFile(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage decoded;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &decoded));
  std::vector<uint32_t> small = gfx::QuarterSize(decoded.pixels);
  for (size_t p = static_cast<size_t>(kLessonGuideBandTop) * gfx::kRefW; p < small.size(); ++p) small[p] = 0xFF000000u;
  EXPECT_EQ(gfx::CompareWithReference(small, data + "lesson_list_after_restart.png"), 0);
  EXPECT_EQ(saved(), image) << "nothing saved was lost";
}

}  // namespace

namespace {

// The tutorial from the plain start: the main menu's practice entry, its
// tutorial item, the controllers' panel (pad 0 takes player 1's side), and
// the tutorial menu with the common lessons of its first filter.
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='LessonRun.TheTutorial*'
TEST(LessonRun, TheTutorialMenuOpensFromTheMainMenu) {
  const std::string dir = MakeTempDir("tutorial_menu_run");
  const std::string pads = WritePadsFile(dir, std::string(kSkipBootPads) +
                                                  "60 5 5     # the title\n"
                                                  "1 5A 5     # the main menu\n"
                                                  "46 5 5\n"
                                                  "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                                                  "1 2 5      # practice\n"
                                                  "10 5 5\n"
                                                  "1 5A 5     # its sub-menu\n"
                                                  "10 5 5\n"
                                                  "1 2 5      # the tutorial\n"
                                                  "10 5 5\n"
                                                  "1 5A 5     # it asks for the controllers\n"
                                                  "180 5 5    # the panel loads its pictures on a thread\n"
                                                  "1 4 5      # pad 0 takes player 1's side\n"
                                                  "20 5 5\n"
                                                  "1 5A 5     # decided: the tutorial menu loads its lessons\n"
                                                  "168 5 5    # (its picture)\n"
                                                  "1 5D 5     # the stage and music choice\n"
                                                  "24 5 5     # (its picture)\n"
                                                  "1 6 5      # the next stage\n"
                                                  "6 5 5\n"
                                                  "1 5A 5     # decided: the menu again\n"
                                                  "12 5 5\n");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--seed", "81", "--pads", pads,
                               "--print-screen-at", AfterBoot("543,567"), "--scene-log", dir + "/scenes.txt",
                               "--frames", AfterBoot("590")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 40})) << scenes;
  EXPECT_EQ(run.err.find("lessons:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("stage select:"), std::string::npos) << run.err;
  // The menu, then the stage and music choice over it (the select's panel).
  const struct {
    const char* bmp;
    const char* ref;
  } shots[] = {{"00000000.bmp", "tutorial_menu.png"}, {"00000001.bmp", "tutorial_stage_choice.png"}};
  for (const auto& shot : shots) {
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/" + shot.bmp);
    gfx::DecodedImage decoded;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &decoded)) << shot.bmp;
    std::vector<uint32_t> small = gfx::QuarterSize(decoded.pixels);
    // The key guide turns between pad and keyboard glyphs on a clock of its own.
    for (size_t p = static_cast<size_t>(kLessonGuideBandTop) * gfx::kRefW; p < small.size(); ++p)
      small[p] = 0xFF000000u;
    EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + shot.ref), 0)
        << shot.ref;
  }
}

}  // namespace
