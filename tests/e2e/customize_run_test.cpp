// The customisation from the plain start, driven by scripted pads: the main
// menu's customise entry opens the customisation scene's top menu; the
// player card's sub-list leads to the card plate menu and its frame picker,
// and to the card information menu and its information editor, where the
// first line gets another item, and to the title picker, where three words
// the player owns become the card's title; the colours' sub-list leads to the default
// colour grid and picker, and to the custom colour editor, where a part of
// the first fighter's first custom colour takes another colour and is kept;
// the top menu reopens on the sub-entry it left from; the menu character
// picker opens and closes, and a cancel goes back to the main menu. Then a
// versus match: the select offers the custom colour, and the battle draws
// the fighter in it. After a meant change, rewrite the pictures and look at
// them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='CustomizeRun*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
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

// A pad script counted as it is written: each step holds its pads for n
// frames; a picture is taken three frames before the end of a wait.
struct CustomizePads {
  std::string text = kSkipBootPads;
  int frames = 0;
  std::vector<int> shots;
  void Step(int n, const char* pads) {
    text += std::to_string(n) + " " + pads + "\n";
    frames += n;
  }
  void Press(const char* pads) { Step(1, pads); }
  void Wait(int n) { Step(n, "5 5"); }
  void WaitAndShoot(int n) {
    Wait(n);
    shots.push_back(frames - 3);
  }
  std::string Shots() const {
    std::string list;
    for (int f : shots) list += (list.empty() ? "" : ",") + std::to_string(f);
    return list;
  }
};

// The title flags' place in the customisation block.
constexpr int kTitleWordFlags = 769;

// A menu swap fades out, loads the next menu on a worker and fades it in:
// 24 frames and the load, which a loaded machine stretches.
constexpr int kMenuSwap = 75;

// The frame picker with its second frame on the preview card, the
// information editor choosing the first line's item, the second fighter's
// default colour picker with its sixth colour made the default, the custom
// colour editor's colour list with the part's new colour, the top menu with
// the colours' sub-list opened again on the custom colours, the menu
// character picker on the announcer to buy, and the battle
// with the first fighter in its custom colour (and the second in the
// default colour it was given); after the run the save holds the line's
// new item.
TEST(CustomizeRun, TheMenusLeadToTheEditorsAndTheEditedColourIntoTheBattle) {
  const std::string dir = MakeTempDir("customize");
  // New save data but for three title words the player owns (numbers 1, 2
  // and 15 of the demo's word list): the title is composed without points.
  auto record = std::make_unique<save::sysdata::SysSaveData>();
  save::sysdata::InitNew(record.get(), 1);
  for (int number : {1, 2, 15}) record->customize[kTitleWordFlags + number] = 1;
  ASSERT_TRUE(WriteSeededSave(dir, *record));
  CustomizePads p;
  p.Wait(60);  // the title loads and waits
  p.Press("5A 5");  // a press on the title: the main menu
  p.Wait(46);
  for (int i = 0; i < 5; ++i) {  // down five rows to customise
    p.Press("2 5");
    p.Wait(10);
  }
  p.Press("5A 5");
  p.Wait(kMenuSwap);  // the scene loads the top menu and fades it in
  p.Press("5A 5");  // the player card's sub-list
  p.Wait(10);
  p.Press("5A 5");  // the card plate
  p.Wait(kMenuSwap);
  p.Press("5A 5");  // its frames
  p.Wait(kMenuSwap);
  p.Press("2 5");  // the second frame on the preview card
  p.WaitAndShoot(15);
  p.Press("5B 5");  // back to the card plate
  p.Wait(kMenuSwap);
  p.Press("5B 5");  // and to the top menu, on the card's sub-list
  p.Wait(kMenuSwap);
  p.Press("2 5");  // card information
  p.Wait(10);
  p.Press("5A 5");
  p.Wait(kMenuSwap);
  p.Press("5A 5");  // its first line: the information editor
  p.Wait(kMenuSwap);
  p.Press("2 5");
  p.Wait(10);
  p.Press("2 5");
  p.WaitAndShoot(15);
  p.Press("5A 5");  // the third item: back to the card information
  p.Wait(kMenuSwap);
  for (int i = 0; i < 3; ++i) {  // its title line: the title picker
    p.Press("2 5");
    p.Wait(10);
  }
  p.Press("5A 5");
  p.Wait(kMenuSwap);
  p.Press("5A 5");  // "Brave ", owned from the start as the next two are
  p.Wait(10);
  p.Press("2 5");
  p.Wait(10);
  p.Press("5A 5");  // "Calm "
  p.Wait(10);
  p.Press("8 5");
  p.Wait(10);
  p.Press("8 5");  // up from the first word to the last, "Fighter"
  p.WaitAndShoot(15);
  p.Press("5A 5");  // the third word asks to set the title
  p.Wait(20);
  p.Press("5A 5");  // yes: back to the card information, the card titled
  p.WaitAndShoot(kMenuSwap);
  p.Press("5B 5");  // the top menu
  p.Wait(kMenuSwap);
  p.Press("5B 5");  // closes the sub-list
  p.Wait(10);
  p.Press("2 5");  // the colours
  p.Wait(10);
  p.Press("5A 5");  // open their sub-list
  p.Wait(10);
  p.Press("5A 5");  // default colours: the character grid
  p.Wait(kMenuSwap + 60);  // its icons come in before it takes input
  p.Press("6 5");  // the second fighter
  p.Wait(10);
  p.Press("5A 5");  // its colours
  p.Wait(kMenuSwap);
  p.Press("2 5");  // the sixth colour
  p.Wait(10);
  p.Press("5A 5");  // becomes its default
  p.WaitAndShoot(10);
  p.Press("5B 5");  // back to the grid, at once on the same fighter
  p.Wait(kMenuSwap);
  p.Press("5B 5");  // the top menu, on the colours' sub-list
  p.Wait(kMenuSwap);
  p.Press("2 5");  // custom colours
  p.Wait(10);
  p.Press("5A 5");
  p.Wait(kMenuSwap + 60);  // the editor's grid takes input from its 60th frame
  p.Press("5A 5");  // the first fighter: its first custom colour's parts
  p.Wait(60);
  p.Press("2 5");  // part 1
  p.Wait(10);
  p.Press("5A 5");  // its colours
  p.Wait(10);
  p.Press("2 5");
  p.Wait(10);
  p.Press("2 5");  // two colours on
  p.WaitAndShoot(10);
  p.Press("5A 5");  // kept in the table
  p.Wait(20);
  p.Press("5B 5");  // back to the grid: the table goes into the profile
  p.Wait(40);
  p.Press("5B 5");  // the top menu, on its sub-list
  p.Wait(kMenuSwap);
  p.Press("5B 5");  // closed and opened again, so that its cursor pulses from a press
  p.Wait(10);
  p.Press("5A 5");
  p.Wait(10);
  p.Press("2 5");  // custom colours
  p.WaitAndShoot(10);
  p.Press("5B 5");  // closes the sub-list
  p.Wait(10);
  p.Press("2 5");  // the menu character
  p.Wait(10);
  p.Press("5A 5");
  p.Wait(kMenuSwap + 60);  // its icons come in before it takes input
  p.Press("6 5");  // the announcer to buy
  p.WaitAndShoot(10);
  p.Press("5B 5");  // back to the top menu
  p.Wait(kMenuSwap);
  p.Press("5B 5");  // leaves for the main menu, which saves
  p.Wait(90);
  // Up to versus, player against player, both pads on the panel.
  for (int i = 0; i < 4; ++i) {
    p.Press("8 5");
    p.Wait(10);
  }
  p.Press("5A 5");
  p.Wait(10);
  p.Press("5A 5");  // the versus rules page
  p.Wait(8);
  p.Press("5A 5");  // the controller panel
  p.Wait(171);
  p.Press("4 6");
  p.Wait(20);
  p.Press("5A 5A");
  p.Wait(190);  // the select opens; input counts from its 120th frame
  p.Press("5A 5A");  // the first fighter on the left, the second on the right
  p.Wait(10);
  for (int i = 0; i < 5; ++i) {  // back from colour 0 past the five custom ones to the first
    p.Press("4 5");
    p.Wait(3);
  }
  p.Press("5A 5A");  // the left side takes custom colour 1, the right its default
  p.Wait(60);
  p.Press("6 6");  // the demo floor, the first track
  p.Wait(3);
  for (int i = 0; i < 3; ++i) {
    p.Press("2 2");
    p.Wait(3);
  }
  p.Press("5A 5A");
  p.Wait(130);
  p.Press("5 5A");  // the VS screen skipped
  p.WaitAndShoot(200);
  const std::string pads = WritePadsFile(dir, p.text);
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--print-screen-at",
                               AfterBoot(p.Shots()),
                               "--scene-log", dir + "/scenes.txt", "--frames", AfterBoot(std::to_string(p.frames))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The customisation from the main menu, back, and a versus battle through
  // the select with the edited colour.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 45, 5, 24, 15, 1})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{"battle start demo_a demo_b versus"})) << scenes;
  EXPECT_EQ(run.err.find("customize:"), std::string::npos) << "a file of the scene is missing:\n" << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  ExpectCustomizeShot(dir + "/ScreenShot/00000000.bmp", "customize_frames.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000001.bmp", "customize_player_info.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000002.bmp", "customize_title_picker.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000003.bmp", "customize_card_titled.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000004.bmp", "customize_default_colour.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000005.bmp", "customize_colour_edit.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000006.bmp", "customize_top_menu.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000007.bmp", "customize_menu_character.png");
  ExpectCustomizeShot(dir + "/ScreenShot/00000008.bmp", "customize_colour_in_battle.png");
  // The customisation block starts at byte 246 of the save image; the
  // lines' items are its bytes 17,124 to 17,126.
  std::ifstream in(dir + "/Save/{1}/SYS-DATA", std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> image(514053);
  ASSERT_TRUE(core::DecodeGzipStore(file.data(), file.size(), image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_EQ(image[246 + 17124], 2);
  EXPECT_EQ(image[246 + 17125], 10) << "the other lines as they were";
  // The title, in the profile at the head of the save buffer, and its words.
  CPlayerResult profile;
  std::copy(image.begin() + save::sysimage::kSaveBuffer,
            image.begin() + save::sysimage::kSaveBuffer + profile_block::kBytes, profile.block.begin());
  EXPECT_EQ(profile.Title(), "Brave Calm Fighter");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 246 + 17025 + 66)), "Fighter");
}

}  // namespace
