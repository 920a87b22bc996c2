// The options from the plain start, driven by scripted pads: the main menu
// leads to the options' list, whose game page changes the versus rules
// and whose display page shows the window's values;
// leaving saves them (autosave), and a second start in the same folder
// shows them kept.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

std::string OptionsRunWrite(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

std::vector<uint8_t> OptionsRunRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ExpectShot(const std::string& bmp_path, const char* reference) {
  const std::vector<uint8_t> bytes = OptionsRunRead(bmp_path);
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(bytes.data(), bytes.size(), &shot)) << bmp_path;
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + reference),
            0)
      << reference;
}

// Past the title, down seven times to the options, decide; then four steps
// down the list (each waits for its entry's slide) to the game page.
const std::string kToTheGamePage = std::string(kSkipBootPads) +
    "60 5 5\n1 5A 5\n46 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # the options\n"
    "40 5 5\n"
    "1 2 5\n8 5 5\n1 2 5\n8 5 5\n1 2 5\n8 5 5\n1 2 5\n8 5 5\n"
    "1 5A 5     # the game page\n"
    "10 5 5\n";

// The options block begins at byte 61 of the save image: the versus rounds
// to win are its byte 8, the versus round time its byte 10.
constexpr size_t kVersusRounds = 61 + 8, kVersusRoundTime = 61 + 10;

// The list with the game entry chosen, the changed page and the display
// page in the first run (frames 260, 320 and 364), the page as the second
// start shows it (271). After a meant change,
// rewrite the pictures and look at them:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='OptionsRun*'
TEST(OptionsRun, AVersusRuleChangedInTheOptionsIsSavedAndKeptAfterARestart) {
  const std::string dir = MakeTempDir("options_run");
  const std::string change = kToTheGamePage +
      "1 2 5\n6 5 5\n1 2 5\n6 5 5\n"
      "1 4 5      # versus rounds to win: 1\n6 5 5\n"
      "1 2 5\n6 5 5\n1 2 5\n6 5 5\n"
      "1 4 5\n6 5 5\n1 4 5      # versus round time: 45 seconds\n10 5 5\n"
      "1 5B 5     # the page closes\n10 5 5\n"
      "1 8 5\n8 5 5\n1 8 5\n8 5 5\n"
      "1 5A 5     # the display page\n10 5 5\n"
      "1 5B 5\n10 5 5\n"
      "1 5B 5     # the options fade out to the menu, which saves\n"
      "150 5 5\n";
  const GameRun first = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads",
                                 OptionsRunWrite(dir, "change.txt", change), "--print-screen-at",
                                 AfterBoot("260,320,364"),
                                 "--scene-log", dir + "/scenes.txt", "--frames", AfterBoot("510")});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // The options from the main menu and back (the second start below reads
  // what they saved).
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 22, 5})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{})) << scenes;
  EXPECT_EQ(first.err.find("not built"), std::string::npos) << first.err;
  const std::vector<uint8_t> file = OptionsRunRead(dir + "/Save/{1}/SYS-DATA");
  std::vector<uint8_t> image(514053);
  ASSERT_TRUE(core::DecodeGzipStore(file.data(), file.size(), image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_EQ(image[kVersusRounds], 1);
  EXPECT_EQ(image[kVersusRoundTime], 0);
  ExpectShot(dir + "/ScreenShot/00000000.bmp", "options_list.png");
  ExpectShot(dir + "/ScreenShot/00000001.bmp", "options_game_page.png");
  ExpectShot(dir + "/ScreenShot/00000002.bmp", "options_display_page.png");

  // The second start reads the save and the page shows what was chosen.
  const GameRun second = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads",
                                  OptionsRunWrite(dir, "show.txt", kToTheGamePage), "--print-screen-at",
                                  AfterBoot("271"), "--frames", AfterBoot("272")});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.err.find("could not be"), std::string::npos) << second.err;
  ExpectShot(dir + "/ScreenShot/00000003.bmp", "options_game_page_kept.png");
}

}  // namespace
