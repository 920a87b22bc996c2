// The character select from the plain start, driven by scripted pads
// (--pads): the main menu's versus leads through the controller panel to the
// select, both pads pick a fighter and a colour, the stage and music select
// follows, the VS screen shows the two fighters while they load until a
// player skips it, and the battle the scene flow then starts is the battle a
// --battle run of the same picks starts. And the screens' pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

std::string SelectRunWrite(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

std::string SelectRunRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// From the start to the select: versus, player against player, both pads
// take their sides on the controller panel.
const std::string kToTheSelect = std::string(kSkipBootPads) +
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # a press there: the main menu\n"
    "46 5 5     # the title's fade, then the menu fades in\n"
    "1 2 5      # down to versus\n"
    "10 5 5\n"
    "1 5A 5     # its sub-menu opens on player against player\n"
    "10 5 5\n"
    "1 5A 5     # the versus rules page\n"
    "8 5 5\n"
    "1 5A 5     # start: the controller panel\n"
    "171 5 5    # the panel loads its pictures on a thread\n"
    "1 4 6      # pad 0 takes the left side, pad 1 the right\n"
    "20 5 5\n"
    "1 5A 5A    # both decided: the panel pauses, closes, the menu fades out\n"
    "60 5 5\n"
    "130 5 5    # the select opens; input counts from its 120th frame\n";

// Each side decides the fighter under its cursor (the left side starts on
// demo_a, the right on demo_b), steps its colour from 0 to 3 and decides it.
constexpr const char* kPickColourThree =
    "1 5A 5A    # the fighters\n"
    "10 5 5\n"
    "1 6 6\n"
    "3 5 5\n"
    "1 6 6\n"
    "3 5 5\n"
    "1 6 6      # colour 3\n"
    "3 5 5\n"
    "1 5A 5A    # decided\n";

// Both sides finished: the stage and music select opens. The pad of the side
// that drives it moves the stage from the random entry to the demo floor
// and the music from the character's theme down past random and no music
// to the first track (music 1), and decides.
constexpr const char* kStageAndMusic =
    "60 5 5     # the colour's hold-off, the last steps, the panel fades in\n"
    "1 6 6      # the demo floor\n"
    "3 5 5\n"
    "1 2 2\n"
    "3 5 5\n"
    "1 2 2\n"
    "3 5 5\n"
    "1 2 2      # the first track\n"
    "3 5 5\n"
    "1 5A 5A    # decided\n";

// The VS screen comes up behind the loading screen and shows for twelve
// seconds unless skipped: about a second in (its picture is taken there),
// one side presses decide, and the battle begins as soon as the fighters have
// loaded and the screen has faded to black.
constexpr const char* kVsScreenSkip =
    "130 5 5    # the panels close, the loading screen, then the VS screen\n"
    "1 5 5A     # the right side skips\n";

// The battle, paused by player 1's start button: the pause menu of a
// versus battle. Each item in turn: the move list (cancel closes it), the
// sound page (cancel leaves it), the button page (both players
// leave their panels with start), the key page (start leaves it), the character
// select's question (refused with cancel), continue (down past the last
// item round to the first); a second
// pause leaves for the main menu through its question (up to accept), and
// the title follows.
constexpr const char* kPauseMenuItems =
    "1 5P 5     # pause\n"
    "20 5 5\n"
    "1 2 5\n"
    "10 5 5\n"
    "1 5A 5     # the move list\n"
    "20 5 5\n"
    "1 5B 5     # closed again\n"
    "10 5 5\n"
    "1 2 5\n"
    "10 5 5\n"
    "1 5A 5     # the sound page\n"
    "30 5 5\n"
    "1 5B 5\n"
    "30 5 5\n"
    "1 2 5\n"
    "10 5 5\n"
    "1 5A 5     # the button page loads its cursor on a thread\n"
    "120 5 5\n"
    "1 5P 5P\n"
    "60 5 5\n"
    "1 2 5\n"
    "10 5 5\n"
    "1 5A 5     # the key page\n"
    "120 5 5\n"
    "1 5P 5\n"
    "60 5 5\n"
    "1 2 5\n"
    "10 5 5\n"
    "1 5A 5     # the character select asks first\n"
    "20 5 5\n"
    "1 5B 5     # no\n"
    "20 5 5\n"
    "1 2 5\n"
    "10 5 5\n"
    "1 2 5      # round to the first item\n"
    "10 5 5\n"
    "1 5A 5     # continue\n"
    "40 5 5\n"
    "1 5P 5     # pause again\n"
    "20 5 5\n"
    "1 8 5\n"
    "10 5 5\n"
    "1 5A 5     # the main menu\n"
    "20 5 5\n"
    "1 8 5\n"
    "10 5 5\n"
    "1 5A 5     # accepted\n"
    "200 5 5    # the battle fades out; the title\n";

// One run, three pictures on the way: the select with both sides' colour
// windows open on colour 3 (frame 544: the grid, the cursors, the picks with
// their swatches), the stage and music select just moved to the demo
// floor, its music cursor one step down on the random entry (frame 610), and
// the VS screen (frame 745: demo_a left, demo_b right, the mark, the stage's
// name); headless, only those frames are drawn. Then the battle is paused
// (kPauseMenuItems) and five more are taken: the pause menu with its
// cursor on the move list (frame 1083), the move list of player 1's fighter
// once the menu has faded behind it (1106), the sound page over the battle
// (1154), the character select's question (1605) and the title it leaves
// for at last (1956). After a
// meant change, rewrite the pictures and look at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*SelectRun.Picks*'
TEST(SelectRun, PicksFromTheMenuStartTheBattleOfABattleRunWithThosePicks) {
  const std::string dir = MakeTempDir("select_versus");
  // The select's leave fade, the loading screen and a few battle frames.
  const std::string pads = SelectRunWrite(
      dir, "pads.txt",
      kToTheSelect + kPickColourThree + kStageAndMusic + kVsScreenSkip + "300 5 5\n" + kPauseMenuItems);
  const std::string flow_sums = dir + "/flow.txt";
  const GameRun flow =
      RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--checksums", flow_sums,
               "--print-screen-at", AfterBoot("544,610,745,1083,1106,1154,1605,1956"), "--frames", AfterBoot("1959"),
               "--scene-log", dir + "/scenes.txt"});
  ASSERT_EQ(flow.exit_code, 0) << flow.err;
  // No CPU constant or fighter file is missing on the way.
  EXPECT_EQ(flow.err.find("does not exist"), std::string::npos) << flow.err;
  const std::string flow_lines = SelectRunRead(flow_sums);
  ASSERT_FALSE(flow_lines.empty()) << "no battle started\n" << flow.err;
  // The battle starts on the stage and with the music the panel decided.
  EXPECT_NE(flow.out.find("battle start: stage 1, music 1\n"), std::string::npos) << flow.out;

  EXPECT_EQ(flow.err.find("is not built yet"), std::string::npos) << flow.err;
  // Each of the pause menu's items led where it should.
  const std::string scenes = SelectRunRead(dir + "/scenes.txt");
  EXPECT_EQ(PauseLines(scenes), (std::vector<std::string>{"pause open mode 0",
                                                          "pause opens move list",
                                                          "pause back",
                                                          "pause opens sound settings",
                                                          "pause back",
                                                          "pause opens button settings",
                                                          "pause back",
                                                          "pause opens keyboard settings",
                                                          "pause back",
                                                          "pause asks 12",
                                                          "pause back",
                                                          "pause closed ID_CONTINUE",
                                                          "pause open mode 0",
                                                          "pause asks 15",
                                                          "pause back",
                                                          "pause closed ID_EXIT"}))
      << scenes;
  const char* const references[8] = {"select_colour_three.png", "stage_select_demo_floor.png", "vs_screen.png",
                                     "pause_menu_versus.png",   "pause_menu_move_list.png",    "pause_menu_sound_page.png",
                                     "pause_menu_question.png", "pause_menu_to_title.png"};
  for (int i = 0; i < 8; ++i) {
    const std::string bmp = SelectRunRead(dir + "/ScreenShot/0000000" + std::to_string(i) + ".bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << i;
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.height, 720u);
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                        std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + references[i]),
              0)
        << references[i];
  }

  // Two different fighters: the clash rule leaves the second colour alone.
  const std::string battle_dir = MakeTempDir("select_versus_battle");
  const std::string battle_sums = battle_dir + "/battle.txt";
  const GameRun battle = RunGame({"--runtime-dir", battle_dir, "--save", battle_dir, "--headless", "--no-draw",
                                  "--battle", "demo_a,demo_b", "--colors", "3,3", "--versus", "--checksums",
                                  battle_sums, "--frames", "1"});
  ASSERT_EQ(battle.exit_code, 0) << battle.err;
  EXPECT_EQ(FirstLine(flow_lines), FirstLine(SelectRunRead(battle_sums)));
}

// A fighter whose definition script is damaged (zero-filled) is refused at
// the load behind the VS screen: instead of a battle, or a silent return to
// the title, the players read which file is wrong, and a press takes them
// back to the select to choose again. Two pictures: the message (frame
// 850) and the select it goes back to (frame 1000). After a meant change,
// rewrite the pictures and look at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*SelectRun.ARefused*'
TEST(SelectRun, ARefusedFighterIsNamedOnScreenAndThePlayersGoBackToTheSelect) {
  const std::string dir = MakeTempDir("select_refused");
  const std::string root = MirrorDataRoot(GAME_DATA_ROOT, dir);
  const std::string script = root + "/data/demo_a/demo_a_sc_0.txt";
  std::filesystem::remove(script);
  std::ofstream(script, std::ios::binary) << std::string(902, '\0');
  const std::string pads = SelectRunWrite(dir, "pads.txt",
                                          kToTheSelect + kPickColourThree + kStageAndMusic + kVsScreenSkip +
                                              "110 5 5    # the load fails behind the fade; the message opens\n"
                                              "1 5A 5     # read and answered\n");
  const GameRun run = RunGame({"--data", root, "--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads,
                               "--print-screen-at", AfterBoot("850,1000"), "--frames", AfterBoot("1001")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("./data/demo_a/demo_a_sc_0.txt: is damaged (holds NUL bytes)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("battle preparation: a fighter was refused; back to the select"), std::string::npos)
      << run.err;
  const char* const references[2] = {"select_refused_fighter.png", "select_after_refusal.png"};
  for (int i = 0; i < 2; ++i) {
    const std::string bmp = SelectRunRead(dir + "/ScreenShot/0000000" + std::to_string(i) + ".bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << i;
    ASSERT_EQ(shot.width, 1280u);
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                        std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + references[i]),
              0)
        << references[i];
  }
}

}  // namespace
