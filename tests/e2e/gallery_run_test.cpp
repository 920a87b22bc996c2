// A score-attack run from the plain start, driven by scripted pads, and what
// it leaves behind: its score in the local rankings and the poster its
// fighter's play unlocks in the gallery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"
#include "seeded_save.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"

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
                "90 5 5     # and tells the play points the run earned\n"
                "1 5A 5     # the notice answered: the points are saved\n"
                "80 5 5\n";
}

void Put(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The frames a pad script takes.
int FramesIn(const std::string& pads) {
  int frames = 0;
  size_t at = 0;
  while (at < pads.size()) {
    size_t end = pads.find('\n', at);
    if (end == std::string::npos) end = pads.size();
    const std::string line = pads.substr(at, end - at);
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') frames += std::stoi(line);
    at = end + 1;
  }
  return frames;
}

std::string Times(int n, const std::string& step) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step;
  return s;
}

// The run's pictures, a quarter of their size, with the key guide's band
// left out (it turns between pad and keyboard glyphs on a clock of its own)
// and, for the system screen, its clock and play-time lines (the play time
// counts real seconds).
void ExpectPicture(const std::string& dir, int index, const char* reference, bool clock = false, bool band = false) {
  char name[32];
  std::snprintf(name, sizeof name, "%08d.bmp", index);
  const std::string bmp = ReadWholeFile(dir + "/ScreenShot/" + name);
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << name;
  std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  if (!band)
    for (size_t p = static_cast<size_t>(170) * gfx::kRefW; p < small.size(); ++p) small[p] = 0xFF000000u;
  if (clock) {
    for (size_t y = 18; y < 52; ++y)
      for (size_t x = 160; x < 260; ++x) small[y * gfx::kRefW + x] = 0xFF000000u;
  }
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + reference), 0)
      << reference;
}

// Then, on the same run: the voices' list plays demo_a's ready call; the
// main menu's SYSTEM INFO opens the system settings screen, which cancel
// leaves for the title; the options' system page turns the language to
// French, and the reload brings the main menu's French help.
// After a meant change, rewrite the pictures and look at them before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='GalleryRun.*'
TEST(GalleryRun, AScoreAttackRunEntersTheRankingsAndUnlocksItsPoster) {
  const std::string dir = MakeTempDir("gallery_run");
  Put(dir + "/Save/zavpw.ini", "[Battle]\r\nDamageLevel=4\r\nCpuLevel=0\r\n");
  const std::string down = "1 2 5\n6 5 5\n";
  std::string pads = ScoreAttackRun() + Times(6, down);
  pads +=
      "1 5A 5     # the gallery\n"
      "50 5 5\n"
      "1 5A 5     # its key art\n"
      "10 5 5\n"
      "1 6 5\n6 5 5\n"
      "1 6 5      # demo_a's poster\n"
      "20 5 5\n";
  const int poster = FramesIn(pads) - 4;
  pads += "1 5B 5\n10 5 5\n" + Times(8, down) +
          "1 5A 5     # the voices\n"
          "10 5 5\n"
          "1 5A 5     # demo_a's list\n"
          "40 5 5\n"
          "1 5A 5     # its ready call plays\n"
          "20 5 5\n";
  const int voice = FramesIn(pads) - 5;
  pads +=
      "1 5B 5\n40 5 5\n1 5B 5\n10 5 5\n"
      "1 5B 5     # the gallery fades out to the main menu, which saves\n"
      "100 5 5\n" +
      Times(4, down) +
      "1 5A 5     # system info\n"
      "40 5 5\n";
  const int system = FramesIn(pads) - 5;
  pads +=
      "1 5B 5     # back to the title\n"
      "60 5 5\n"
      "1 5A 5\n"
      "46 5 5\n" +
      Times(3, "1 8 5\n6 5 5\n") +
      "1 5A 5     # the options\n"
      "40 5 5\n"
      "1 5A 5     # their system page\n"
      "10 5 5\n" +
      Times(8, down) + Times(4, "1 6 5\n6 5 5\n") +
      "1 5B 5     # French: the options leave for the language reload\n"
      "80 5 5\n"
      "1 5A 5     # the title\n"
      "60 5 5\n";
  const int french = FramesIn(pads) - 5;
  pads += Times(2, down) +
          "1 5A 5     # the rankings\n"
          "240 5 5\n";
  const int rankings = FramesIn(pads) - 8;
  const std::string shots = std::to_string(poster) + "," + std::to_string(voice) + "," + std::to_string(system) +
                            "," + std::to_string(french) + "," + std::to_string(rankings);
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--seed", "1", "--pads",
                               WritePadsFile(dir, pads), "--print-screen-at", shots, "--scene-log",
                               dir + "/scenes.txt", "--frames", std::to_string(FramesIn(pads))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Score attack from the single-player menu: its one battle over three
  // rounds, lost, the result and game over; then the title, the gallery,
  // the system settings through the mode dispatch, the options and their
  // language reload, and the rankings.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 47, 42, 6, 15, 1, 12, 8, 18, 3, 47, 5, 44, 5, 4, 21,
                                                 3, 5, 22, 41, 3, 5, 17}))
      << scenes;
  EXPECT_EQ(BattleLines(scenes),
            (std::vector<std::string>{"battle start demo_a demo_b score-attack", "battle end winner 2P"}))
      << scenes;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
  EXPECT_EQ(run.err.find("gallery:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("rankings:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("language reload:"), std::string::npos) << run.err;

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
  // The lost run's play points, told by the main menu's notice and saved
  // behind it: 350 for a score below 260,000 and 100 for the round won at
  // full life.
  const std::string file = ReadWholeFile(dir + "/Save/{1}/SYS-DATA");
  std::vector<uint8_t> image(save::sysimage::kEnd);
  ASSERT_TRUE(core::DecodeGzipStore(reinterpret_cast<const uint8_t*>(file.data()), file.size(), image.data(),
                                    static_cast<uint32_t>(image.size())));
  CPlayerResult profile;
  std::copy(image.begin() + save::sysimage::kSaveBuffer,
            image.begin() + save::sysimage::kSaveBuffer + static_cast<std::ptrdiff_t>(profile.block.size()),
            profile.block.begin());
  EXPECT_EQ(PlayerRecord_GetCounter(profile, kCounterPlayPoints), 450);

  ExpectPicture(dir, 0, "gallery_unlocked_poster.png");
  ExpectPicture(dir, 1, "gallery_voice_playing.png");
  ExpectPicture(dir, 2, "system_settings.png", true);
  ExpectPicture(dir, 3, "main_menu_french.png");
  ExpectPicture(dir, 4, "rankings_score.png");
}

// A save in which demo_a's first win message has been shown: the gallery's
// win-demo list plays it through the win demo scene, which types the
// message out under the winner's name, ends on a press once it may, and
// comes back to the list the player left. One picture, of the message
// typed out whole (frame `demo`); the other frames are not drawn.
TEST(GalleryRun, ASeenWinDemoPlaysAndTheGalleryComesBack) {
  const std::string dir = MakeTempDir("gallery_win_demo");
  auto record = std::make_unique<save::sysdata::SysSaveData>();
  save::sysdata::InitNew(record.get(), 1);
  record->flag_base[0][0] = 1;
  ASSERT_TRUE(WriteSeededSave(dir, *record));
  const std::string down = "1 2 5\n6 5 5\n";
  std::string pads = std::string(kSkipBootPads) +
                     "60 5 5     # the title\n"
                     "1 5A 5\n"
                     "46 5 5\n" +
                     Times(6, down) +
                     "1 5A 5     # the gallery\n"
                     "50 5 5\n" +
                     Times(10, down) +
                     "1 5A 5     # the win demos\n"
                     "10 5 5\n"
                     "1 5A 5     # demo_a's list\n"
                     "40 5 5\n"
                     "1 5A 5     # its first demo\n"
                     "200 5 5\n";
  const int demo = FramesIn(pads) - 1;
  pads +=
      "1 5A 5     # the demo ends\n"
      "80 5 5\n"
      "1 5B 5     # the list closes\n"
      "30 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--seed", "1", "--pads",
                               WritePadsFile(dir, pads), "--print-screen-at", std::to_string(demo), "--scene-log",
                               dir + "/scenes.txt", "--frames", std::to_string(FramesIn(pads))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 44, 12, 44})) << scenes;
  EXPECT_EQ(run.err.find("gallery:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("win demo: cannot load"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("AN ERROR HAS OCCURED"), std::string::npos) << "a script failed\n" << run.err;
  // The win demo has no key guide: its message, low on the screen, counts.
  ExpectPicture(dir, 0, "gallery_win_demo.png", false, true);
}

}  // namespace
