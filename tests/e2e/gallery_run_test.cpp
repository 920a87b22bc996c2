// A score-attack run from the plain start, driven by scripted pads, and what
// it leaves behind: its score in the local rankings and the poster its
// fighter's play unlocks in the gallery.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../gfx/reference_image.h"
#include "gfx/image_codec.h"
#include "run_game.h"

namespace {

// demo_a's score attack: its page's start item, the VS screen skipped. The
// battle settings give every hit its most damage and the computer its
// easiest play, so the run is short: with the game's generators seeded,
// demo_a's punches win the first round and, left alone, it loses the next
// two. The result's reveal and the game over lead back to the mode list.
std::string ScoreAttackRun() {
  std::string pads = std::string(kSkipBootPads) +
                     "60 5 5     # the title loads and waits\n"
                     "1 5A 5     # a press there: the main menu\n"
                     "46 5 5\n"
                     "1 5A 5     # single play\n"
                     "40 5 5\n"
                     "1 5A 5     # demo_a\n"
                     "70 5 5\n"
                     "1 2 5      # score attack\n"
                     "6 5 5\n"
                     "1 5A 5     # its page\n"
                     "10 5 5\n"
                     "1 5A 5     # its start item\n"
                     "130 5 5\n"
                     "1 5A 5     # the VS screen skipped\n"
                     "100 5 5\n"
                     "40 6 5\n";
  for (int i = 0; i < 70; ++i) pads += "1 6C 5\n24 6 5\n";
  return pads + "2872 5 5   # the next two rounds lost; the result reveals its score\n"
                "1 5A 5     # the result ends: the game over, then the mode list\n"
                "440 5 5\n"
                "1 5B 5     # back to the grid\n"
                "30 5 5\n"
                "1 5B 5     # and to the main menu, which checks the save data\n"
                "90 5 5\n";
}

void Put(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The pictures are the gallery's key art with the poster the run unlocked
// under the cursor, and the score ranking with the run's entry on top.
// After a meant change, rewrite them and look at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='GalleryRun.*'
TEST(GalleryRun, AScoreAttackRunEntersTheRankingsAndUnlocksItsPoster) {
  const std::string dir = MakeTempDir("gallery_run");
  Put(dir + "/Save/zavpw.ini", "[Battle]\r\nDamageLevel=4\r\nCpuLevel=0\r\n");
  std::string pads = ScoreAttackRun();
  for (int i = 0; i < 6; ++i) pads += "1 2 5\n6 5 5\n";
  pads +=
      "1 5A 5     # the gallery\n"
      "50 5 5\n"
      "1 5A 5     # its key art\n"
      "10 5 5\n"
      "1 6 5\n6 5 5\n"
      "1 6 5      # demo_a's poster\n"
      "20 5 5\n"
      "1 5B 5\n10 5 5\n"
      "1 5B 5     # the gallery fades out to the main menu, which saves\n"
      "100 5 5\n"
      "1 2 5\n6 5 5\n1 2 5\n6 5 5\n"
      "1 2 5      # down three: the rankings\n"
      "6 5 5\n"
      "1 5A 5\n"
      "240 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--seed", "1", "--pads",
                               WritePadsFile(dir, pads), "--print-screen-at", "6020,6390", "--frames", "6398"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
  EXPECT_EQ(run.err.find("gallery:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("rankings:"), std::string::npos) << run.err;

  // The ranking's file holds the run on top: its score, the player's name
  // and demo_a.
  const std::string rank = ReadWholeFile(dir + "/winsave/_save_scorerank.dat");
  ASSERT_EQ(rank.size(), 512u);
  int64_t score = 0;
  std::memcpy(&score, rank.data() + 8, sizeof score);
  EXPECT_GT(score, 1000000) << "above the first of the new data's places";
  EXPECT_EQ(std::string(rank.data() + 16), "PLAYER");
  int32_t chara = -1;
  std::memcpy(&chara, rank.data() + 24, sizeof chara);
  EXPECT_EQ(chara, 0);

  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/";
  const char* names[] = {"00000000.bmp", "00000001.bmp"};
  const char* refs[] = {"gallery_unlocked_poster.png", "rankings_score.png"};
  for (int i = 0; i < 2; ++i) {
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/" + names[i]);
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << names[i];
    std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    // The key guide turns between pad and keyboard glyphs on a clock of its
    // own: its band is left out.
    for (size_t p = static_cast<size_t>(170) * gfx::kRefW; p < small.size(); ++p) small[p] = 0xFF000000u;
    EXPECT_EQ(gfx::CompareWithReference(small, data + refs[i]), 0) << refs[i];
  }
}

}  // namespace
