// What follows a versus match, from the plain start with scripted pads: the
// players take their user cards (player 1 a stored card, player 2 a guest),
// swap the fighters on the select, player 1 wins by knock-out, the
// end-of-match menu opens, Start keeps the match as a replay, both players
// choose once again and the same pair fights again (the fighters kept
// loaded: no VS screen); after the second
// knock-out player 1 chooses back to select (player 2 once again: the
// larger choice holds) and the select opens with its cursors on the pair
// that fought; it leaves the select for the title. The run is driven as a
// player's walkthrough would be: --inputs plays the pads from the plain
// start, --screenshot-at takes the pictures, and the scene log it writes is
// set line by line beside the kept one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "battle/base/replay_file.h"
#include "gfx/image_codec.h"
#include "save/player_result.h"
#include "support/run_game.h"

namespace {

std::string EndMenuRunWrite(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string EndMenuRunRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t EndMenuRunCount(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// From the start to the battle: versus, player against player, one round
// to win of 45 seconds set on the rules page; the left side takes demo_b
// and the right side demo_a, both in colour 3, on the demo floor; the right
// side skips the VS screen (frame 985).
const std::string kEndMenuRunToTheBattle = std::string(kSkipBootPads) +
    "60 5 5     # the title\n"
    "1 5A 5\n"
    "46 5 5\n"
    "1 2 5      # versus\n"
    "10 5 5\n"
    "1 5A 5\n"
    "10 5 5\n"
    "1 5A 5     # the versus rules page\n"
    "8 5 5\n"
    "1 2 5      # rounds to win: 1\n"
    "2 5 5\n"
    "1 4 5\n"
    "2 5 5\n"
    "1 2 5      # round time: 45 seconds\n"
    "2 5 5\n"
    "1 4 5\n"
    "2 5 5\n"
    "1 4 5\n"
    "2 5 5\n"
    "1 8 5      # up to start\n"
    "2 5 5\n"
    "1 8 5\n"
    "2 5 5\n"
    "1 5A 5     # start: the controller panel\n"
    "171 5 5    # the controller panel loads\n"
    "1 4 6\n"
    "20 5 5\n"
    "1 5A 5A\n"
    "60 5 5\n"
    "130 5 5    # the select opens: each player's card panel\n"
    "1 2 5      # player 1: down to the new card row\n"
    "3 5 5\n"
    "1 2 5      # and to the stored card\n"
    "3 5 5\n"
    "1 5A 5A    # player 1 takes the card, player 2 plays as a guest\n"
    "45 5 5     # both panels slide out\n"
    "1 6 4      # the cursors cross over\n"
    "5 5 5\n"
    "1 6 4\n"
    "5 5 5\n"
    "1 5A 5A    # demo_b and demo_a\n"
    "10 5 5\n"
    "1 6 6\n"
    "3 5 5\n"
    "1 6 6\n"
    "3 5 5\n"
    "1 6 6      # colour 3\n"
    "3 5 5\n"
    "1 5A 5A\n"
    "60 5 5     # the stage and music select\n"
    "1 6 6\n"
    "3 5 5\n"
    "1 2 2\n"
    "3 5 5\n"
    "1 2 2\n"
    "3 5 5\n"
    "1 2 2\n"
    "3 5 5\n"
    "1 5A 5A\n"
    "130 5 5    # the VS screen\n"
    "1 5 5A     # skipped\n";

// Player 1 walks in and punches (the pad's first button) every 25 frames
// until player 2 is knocked out (one round to win, the highest damage);
// then the finish and the win demo, which player 1 skips once it can be
// skipped (about 70 frames in, its loading included), and the menu's
// opening (850 + 250 frames). The punches have room to spare for a battle
// that starts late behind its loading. `demo` frames pass from the last
// punch to the skip: the first demo is let run until the card player's
// result panel has slid in.
std::string EndMenuRunKnockOut(int demo = 165) {
  std::string pads = "100 5 5    # the battle's intro\n40 6 5\n";
  for (int i = 0; i < 30; ++i) pads += "1 6C 5\n24 6 5\n";
  return pads + std::to_string(demo) +
         " 5 5    # the finish; the win demo\n1 5A 5     # skipped\n84 5 5     # the end-of-match menu opens\n";
}

// The highest damage shortens the knock-outs; the rounds and the round
// time come from the versus rules page alone.
void EndMenuRunShortMatch(const std::string& dir) {
  EndMenuRunWrite(dir, "Save/zavpw.ini", "[Battle]\r\nDamageLevel=4\r\nUserCards=1\r\n");
}

// Player 1's stored card: a profile file and its INI with the name.
constexpr const char* kEndMenuRunCard = "_pdata_260101090000";
void EndMenuRunStoredCard(const std::string& dir) {
  CPlayerResult card;
  card.Reset(0, 0);
  card.Begin(1);
  card.SetTitle("Night Owl");
  card.StampCheckValue();
  EndMenuRunWrite(dir, std::string("winsave/userdata/") + kEndMenuRunCard + ".dat",
                  std::string(card.block.begin(), card.block.end()));
  EndMenuRunWrite(dir, std::string("winsave/userdata/") + kEndMenuRunCard + ".ini", "[data]\r\nplayername=Alice\r\n");
}

// One run, four pictures: the two card lists on the select (frame 748:
// player 1's cursor on the stored card, player 2's on the guest row), the
// card player's result panel over the first win demo (frame 2160), the
// end-of-match menu after the replay was saved (frame 2310: the records,
// the win and lose marks, the three choices over the panel, the notice
// that the replay is saved, once the store's messages have gone) and the
// select the players went back to, keeping their cards (frame 3694: player
// 1's cursor on demo_b, player 2's on demo_a). After a
// meant change, rewrite the pictures and look at them:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='EndMenuRun.*'
TEST(EndMenuRun, OnceAgainFightsThePairAgainAndBackToSelectKeepsThePicks) {
  const std::string dir = MakeTempDir("end_menu");
  EndMenuRunShortMatch(dir);
  EndMenuRunStoredCard(dir);
  const std::string pads = EndMenuRunWrite(
      dir, "pads.txt",
      kEndMenuRunToTheBattle + EndMenuRunKnockOut(235) +
          "1 5P 5     # Start keeps the replay: the store's messages\n"
          "80 5 5\n"
          "1 5A 5A    # both: once again\n"
          "40 5 5     # the menu closes; the same battle again, no VS screen\n" +
          EndMenuRunKnockOut() +
          "1 2 5      # player 1: back to select\n"
          "10 5 5\n"
          "1 5A 5A    # player 2 decides once again: the larger choice holds\n"
          "180 5 5    # the select opens again\n"
          "1 5B 5     # its exit question\n"
          "30 5 5\n"
          "1 8 5      # up to accept\n"
          "10 5 5\n"
          "1 5A 5     # leave: the title\n"
          "40 5 5\n");
  const std::string sums = dir + "/sums.txt";
  const std::string log = dir + "/scenes.txt";
  // --verbose: the battle log on stderr names each match it prepares.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--verbose", "--inputs", pads,
                               "--checksums", sums, "--screenshot-at", "748,2160,2310,3694", "--scene-log", log, "--frames",
                               "3787"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Where the run went, scene by scene, and the two battles' fighters, mode
  // and winner. The frames are left out of the comparison: a battle starts
  // when its fighters have loaded on a thread, a frame or two later on a
  // loaded machine. After a meant change, rewrite the kept log and read it:
  //   SCENE_LOG_WRITE=1 build/test/tests/e2e/e2e_tests --gtest_filter='EndMenuRun.*'
  ExpectSameSceneLog(ReadWholeFile(log), "end_menu_scene_log.txt");
  EXPECT_NE(run.out.find("game: frames 3787, last scene 3 title\n"), std::string::npos) << run.out;
  // The match went through the win demo, with its script, to the
  // end-of-match menu, and the replay was saved from it.
  EXPECT_EQ(run.err.find("win demo: cannot load"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("AN ERROR HAS OCCURED"), std::string::npos) << "a script failed\n" << run.err;
  EXPECT_NE(run.err.find("replay: the match is saved in slot 0 of "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("kept in slot"), std::string::npos) << "a match of the menus is kept only on a player's word";
  // and written as a replay file named by the data set's pattern: the
  // pair, then the date and time.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/Replay")) files.push_back(entry.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex("demo_bxdemo_a_[0-9]{12}\\.rep"))) << files[0];
  const std::string file = EndMenuRunRead(dir + "/Replay/" + files[0]);
  EXPECT_EQ(battle::ReplayFile_CheckBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 1);
  // The rules page made it a one-round match of 45 seconds (timer choice 0),
  // as the header the match was recorded with says.
  battle::ReplayHeader header;
  battle::ReplayInputData inputs;
  ASSERT_TRUE(battle::ReplayFile_Deserialize(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &header,
                                             &inputs, nullptr));
  EXPECT_EQ(header.rules[2], 1u) << "rounds to win";
  EXPECT_EQ(header.rules[3], 0u) << "round time";
  // Once again: the same pair, in the same colours, fights a second battle,
  // over the fighters the first one left loaded: the pass shows no VS
  // screen and loads nothing, only fades to black and resets them.
  EXPECT_EQ(EndMenuRunCount(run.err, "Demo Fighter B [3] vs Demo Fighter A [3]"), 2u) << run.err;
  EXPECT_EQ(run.err.find("fighters to fight again are not loaded"), std::string::npos) << run.err;
  std::vector<int> prep_frames, battle_frames;
  std::istringstream scenes(ReadWholeFile(log));
  for (std::string line; std::getline(scenes, line);) {
    int frame = 0;
    char what[64] = {};
    if (std::sscanf(line.c_str(), "%d scene %63[^\n]", &frame, what) != 2) continue;
    if (std::string(what) == "15 VS screen") prep_frames.push_back(frame);
    if (std::string(what) == "1 battle") battle_frames.push_back(frame);
  }
  ASSERT_EQ(prep_frames.size(), 2u);
  ASSERT_EQ(battle_frames.size(), 2u);
  EXPECT_LE(battle_frames[1] - prep_frames[1], 40) << "the rematch's pass: the fade to black and the reset only";
  // Each battle numbers its checksum lines from its own first frame.
  const std::string lines = "\n" + EndMenuRunRead(sums);
  EXPECT_EQ(EndMenuRunCount(lines, "\n1 "), 2u) << "no second battle started";

  // Player 1 played both matches under the card: it was saved after each.
  const std::string stored = EndMenuRunRead(dir + "/winsave/userdata/" + kEndMenuRunCard + ".dat");
  ASSERT_EQ(stored.size(), profile_block::kBytes);
  CPlayerResult card;
  std::copy(stored.begin(), stored.end(), card.block.begin());
  EXPECT_EQ(card.IsValid(), 1);
  EXPECT_EQ(card.Battles(CPlayerResult::kTotalRow, CPlayerResult::kTotalRow), 2);
  EXPECT_EQ(card.Wins(CPlayerResult::kTotalRow, CPlayerResult::kTotalRow), 2);
  EXPECT_EQ(card.Title(), "Night Owl");

  const char* const references[4] = {"select_user_cards.png", "win_demo_result_panel.png", "end_menu_saved.png",
                                     "select_after_match.png"};
  for (int i = 0; i < 4; ++i) {
    const std::string bmp = EndMenuRunRead(dir + "/ScreenShot/0000000" + std::to_string(i) + ".bmp");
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
