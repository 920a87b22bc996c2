// Saving and loading the system data from the plain start, driven by
// scripted pads: past the title, the main menu leads to the options, whose
// save shows its messages and writes SYS-DATA and the record files; a
// second start in the same folder reads them back without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

std::string WriteSavePads(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Down seven times from the first entry to the options, then decide; the
// options open on their system page's entry, whose page saves.
const std::string kToTheOptionsAndSave = std::string(kSkipBootPads) +
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # a press there: the main menu\n"
    "46 5 5     # the title's fade, then the menu fades in\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # the options\n"
    "40 5 5\n" +
    kOptionsSaveNowPads +
    "60 5 5\n";

// The save's "saving" message over the options, after a first start in an
// empty folder. After a meant change, rewrite the picture and look at it:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='SaveLoadRun*'
TEST(SaveLoadRun, TheOptionsSaveAndASecondStartLoadsIt) {
  const std::string dir = MakeTempDir("save_load");
  const GameRun saved = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads",
                                 WriteSavePads(dir, "save.txt", kToTheOptionsAndSave), "--print-screen-at", AfterBoot("288"),
                                 "--frames", AfterBoot("316")});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_EQ(saved.err.find("not built"), std::string::npos) << saved.err;
  EXPECT_NE(saved.err.find("options: the system data was saved"), std::string::npos) << saved.err;
  const std::vector<uint8_t> file = ReadBytes(dir + "/Save/{1}/SYS-DATA");
  std::vector<uint8_t> image(514053);
  ASSERT_TRUE(core::DecodeGzipStore(file.data(), file.size(), image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "ZAVKT-SaveData ");
  for (const char* record : {"_save_gamesetting.dat", "_save_gamesettingEx.dat", "_save_soundsetting.dat",
                             "_save_playtime.dat", "_save_scorerank.dat", "_save_vswinrank.dat",
                             "_save_chararesult.dat"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/winsave/" + record)) << record;

  const std::vector<uint8_t> shot_bytes = ReadBytes(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(shot_bytes.data(), shot_bytes.size(), &shot));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/save_message.png"),
            0);

  // The second start reads what the first saved (nothing is named as
  // damaged) on its way to the main menu, and leaves the file as it was.
  const GameRun loaded = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads",
                                  WriteSavePads(dir, "load.txt",
                                                std::string(kSkipBootPads) + "60 5 5\n1 5A 5\n46 5 5\n"
                                                "60 5 5     # the main menu\n"),
                                  "--frames", AfterBoot("170")});
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_EQ(loaded.err.find("could not be"), std::string::npos) << loaded.err;
  EXPECT_EQ(loaded.err.find("cannot be read"), std::string::npos) << loaded.err;
  EXPECT_EQ(ReadBytes(dir + "/Save/{1}/SYS-DATA"), file);
}

// A save file that cannot be read at start is told on screen when the menu
// is first reached: "no" to trying again and "yes" to going on without
// saving leave it untouched; the player's own save from the options then
// replaces it and keeps its bytes beside it.
TEST(SaveLoadRun, ADamagedFileIsToldAndKeptUntilThePlayerSaves) {
  const std::string dir = MakeTempDir("save_load_damaged");
  std::filesystem::create_directories(dir + "/Save/{1}");
  const std::string damaged = "this is not a save file";
  std::ofstream(dir + "/Save/{1}/SYS-DATA") << damaged;
  const std::string pads = WriteSavePads(dir, "pads.txt", std::string(kSkipBootPads) +
                                         "60 5 5     # the title, which loads and waits\n"
                                         "1 5A 5     # a press there: the main menu\n"
                                         "115 5 5    # the menu, then the load flow's checking and loading\n"
                                         "1 5A 5     # try again? no (the cursor is on no)\n"
                                         "40 5 5\n"
                                         "1 8 5      # go on without saving? up to yes\n"
                                         "5 5 5\n"
                                         "1 5A 5\n"
                                         "40 5 5\n"
                                         "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                                         "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                                         "1 5A 5     # the options\n"
                                         "40 5 5\n" +
                                         kOptionsSaveNowPads +
                                         "60 5 5\n");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads", pads,
                               "--frames", AfterBoot("515")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string host = dir + "/Save/{1}/SYS-DATA";
  // Named at start-up and once more by the load flow on the menu; "no" to
  // trying again read it no third time.
  int named = 0;
  for (size_t at = run.err.find(host + " could not be loaded"); at != std::string::npos;
       at = run.err.find(host + " could not be loaded", at + 1))
    ++named;
  EXPECT_EQ(named, 2) << run.err;
  EXPECT_NE(run.err.find("options: the system data was saved"), std::string::npos) << run.err;
  const std::vector<uint8_t> kept = ReadBytes(host + ".bad");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged);
  const std::vector<uint8_t> file = ReadBytes(host);
  std::vector<uint8_t> image(514053);
  ASSERT_TRUE(core::DecodeGzipStore(file.data(), file.size(), image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "ZAVKT-SaveData ");
}

}  // namespace
