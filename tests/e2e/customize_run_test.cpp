// The customisation from the plain start, driven by scripted pads: the main
// menu's customise entry opens the customisation scene's top menu; the
// player card's sub-list leads to the card plate menu and its frame picker,
// and to the card information menu and its information editor, where the
// first line gets another item; the colours'
// sub-list leads to the custom colour editor's stand-in over the palette
// preview, where a part's colour is stepped and kept; the top menu reopens
// on the sub-entry it left from, and two cancels go back to the main menu. After a meant change, rewrite the pictures and look at them
// before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='CustomizeRun*'
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../gfx/reference_image.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "run_game.h"

namespace {

void ExpectCustomizeShot(const std::string& bmp_path, const char* reference) {
  std::ifstream in(bmp_path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string bmp = bytes.str();
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << bmp_path;
  ASSERT_EQ(shot.width, 1280u);
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + reference),
            0)
      << reference;
}

// The frame picker with its second frame on the preview card (frame 319),
// the information editor choosing the first line's item (541), the colour
// editor with a part's colour stepped (744) and the top menu with the
// colours' sub-list opened again on the custom colours (824); after the run
// the save holds the line's new item.
TEST(CustomizeRun, TheMenusLeadToTheInformationEditorAndTheColourEditorAndBack) {
  const std::string dir = MakeTempDir("customize");
  const std::string pads = WritePadsFile(dir, std::string(kSkipBootPads) +
                                                  "60 5 5     # the title loads and waits\n"
                                                  "1 5A 5     # a press on the title: the main menu\n"
                                                  "46 5 5\n"
                                                  "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                                                  "1 2 5      # down five rows to customise\n"
                                                  "10 5 5\n"
                                                  "1 5A 5\n"
                                                  "40 5 5     # the scene loads the top menu and fades it in\n"
                                                  "1 5A 5     # the player card's sub-list\n"
                                                  "10 5 5\n"
                                                  "1 5A 5     # the card plate\n"
                                                  "45 5 5\n"
                                                  "1 5A 5     # its frames\n"
                                                  "45 5 5\n"
                                                  "1 2 5      # the second frame on the preview card\n"
                                                  "15 5 5\n"
                                                  "1 5B 5     # back to the card plate\n"
                                                  "45 5 5\n"
                                                  "1 5B 5     # and to the top menu, on the card's sub-list\n"
                                                  "45 5 5\n"
                                                  "1 2 5      # card information\n"
                                                  "10 5 5\n"
                                                  "1 5A 5\n"
                                                  "45 5 5\n"
                                                  "1 5A 5     # its first line: the information editor\n"
                                                  "45 5 5\n"
                                                  "1 2 5\n10 5 5\n1 2 5\n15 5 5\n"
                                                  "1 5A 5     # the third item: back to the card information\n"
                                                  "45 5 5\n"
                                                  "1 5B 5     # the top menu\n"
                                                  "45 5 5\n"
                                                  "1 5B 5     # closes the sub-list\n"
                                                  "10 5 5\n"
                                                  "1 2 5      # the colours\n"
                                                  "10 5 5\n"
                                                  "1 5A 5     # open their sub-list\n"
                                                  "10 5 5\n"
                                                  "1 2 5      # custom colours\n"
                                                  "10 5 5\n"
                                                  "1 5A 5\n"
                                                  "45 5 5     # the editor and its preview\n"
                                                  "1 2 5      # part 1\n"
                                                  "10 5 5\n"
                                                  "1 6 5      # its colour one step on\n"
                                                  "10 5 5\n"
                                                  "1 5A 5     # kept: back to the top menu, on its sub-list\n"
                                                  "45 5 5\n"
                                                  "1 5B 5     # closed and opened again, so that its cursor\n"
                                                  "10 5 5     # pulses from a press\n"
                                                  "1 5A 5\n"
                                                  "10 5 5\n"
                                                  "1 2 5      # custom colours\n"
                                                  "10 5 5\n"
                                                  "1 5B 5     # closes the sub-list\n"
                                                  "10 5 5\n"
                                                  "1 5B 5     # leaves for the main menu, which saves\n"
                                                  "90 5 5\n");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads,
                               "--print-screen-at", AfterBoot("319,541,744,824"), "--frames", AfterBoot("929")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("customize:"), std::string::npos) << "a file of the scene is missing:\n" << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  ExpectCustomizeShot(dir + "/ScreenShot/00000000.bmp", "customize_frames.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000001.bmp", "customize_player_info.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000002.bmp", "customize_colour_edit.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000003.bmp", "customize_top_menu.png");
  // The customisation block starts at byte 246 of the save image; the
  // lines' items are its bytes 17,124 to 17,126.
  std::ifstream in(dir + "/Save/{1}/SYS-DATA", std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> image(514053);
  ASSERT_TRUE(core::DecodeGzipStore(file.data(), file.size(), image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_EQ(image[246 + 17124], 2);
  EXPECT_EQ(image[246 + 17125], 10) << "the other lines as they were";
}

}  // namespace
