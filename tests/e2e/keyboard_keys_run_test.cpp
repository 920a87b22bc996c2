// A second player on the keyboard, from the plain start with scripted pads
// and a scripted keyboard: the options' system page turns the second
// keyboard player on, the battle-key page gives that player a new key for A
// (M, pushed on the keyboard), the options are left (the main menu saves
// them), and a versus battle follows in which player 2 walks with the
// arrow keys and attacks with M; player 1 then pauses it from the keyboard
// and goes through the pause menu's items.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

// Pad lines and keyboard lines on one clock: Pad adds frames to both the
// pad script and the time, Keys holds keys from the current frame.
struct KeysRunScript {
  std::string pads = kSkipBootPads;
  std::string keys;
  int64_t frame = kBootSkipFrames + 1;
  int64_t keys_until = 0;

  void Pad(int64_t frames, const std::string& p1, const std::string& p2 = "5") {
    pads += std::to_string(frames) + " " + p1 + " " + p2 + "\n";
    frame += frames;
  }
  // Moves n times in a direction, each push followed by a rest.
  void Steps(int n, const std::string& dir, int64_t rest) {
    for (int i = 0; i < n; ++i) {
      Pad(1, dir);
      Pad(rest, "5");
    }
  }
  // Keys held for `frames` from now; the pads rest meanwhile.
  void Keys(int64_t frames, const std::string& held) {
    if (frame > keys_until) keys += std::to_string(frame - keys_until) + " -\n";
    keys += std::to_string(frames) + " " + held + "\n";
    keys_until = frame + frames;
    Pad(frames, "5");
  }
};

std::string KeysRunWrite(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void KeysRunExpectShot(const std::string& dir, int shot, const char* reference) {
  const std::string bytes = ReadWholeFile(dir + "/ScreenShot/0000000" + std::to_string(shot) + ".bmp");
  gfx::DecodedImage image;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image)) << reference;
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(image.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + reference),
            0)
      << reference;
}

// Two pictures: the battle-key page with player 2's column and M on its A
// row, and the battle after player 2 walked in from the right and attacked.
// After a meant change, rewrite the pictures and look at them:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='KeyboardKeysRun*'
TEST(KeyboardKeysRun, PlayerTwoGetsKeysThroughTheOptionsAndPlaysABattleWithThem) {
  const std::string dir = MakeTempDir("keyboard_keys");
  KeysRunScript s;
  s.Pad(60, "5");
  s.Pad(1, "5A");  // the main menu
  s.Pad(46, "5");
  s.Steps(7, "2", 10);
  s.Pad(1, "5A");  // the options
  s.Pad(40, "5");
  s.Pad(1, "5A");  // the system page
  s.Pad(10, "5");
  s.Steps(3, "2", 6);
  s.Pad(1, "6");  // keyboard for player 2: on
  s.Pad(6, "5");
  s.Pad(1, "5B");  // the page closes
  s.Pad(10, "5");
  s.Steps(5, "2", 8);
  s.Pad(1, "5A");  // the battle keys, asked from pad 0
  s.Pad(10, "5");
  s.Pad(1, "6");  // player 2's column
  s.Pad(6, "5");
  s.Steps(4, "2", 6);
  s.Pad(1, "5A");  // row 4 (A) waits for a key
  s.Pad(6, "5");
  s.Keys(2, "M");
  s.Pad(6, "5");
  const int64_t page_shot = s.frame - 1;
  s.Pad(1, "5P");  // start leaves the page
  s.Pad(10, "5");
  s.Pad(1, "5B");  // the options fade out to the main menu, which saves
  s.Pad(60, "5");
  s.Steps(6, "8", 10);  // up from the options entry to versus
  s.Pad(1, "5A");
  s.Pad(10, "5");
  s.Pad(1, "5A");  // the versus rules page
  s.Pad(8, "5");
  s.Pad(1, "5A");  // start: the controller panel
  s.Pad(171, "5");
  s.Pad(1, "4", "6");
  s.Pad(20, "5");
  s.Pad(1, "5A", "5A");
  s.Pad(190, "5");  // the select opens
  s.Pad(1, "5A", "5A");  // the fighters under the cursors
  s.Pad(10, "5");
  s.Pad(1, "5A", "5A");  // their colours
  s.Pad(60, "5");
  s.Pad(1, "5A", "5A");  // the stage
  s.Pad(130, "5");
  s.Pad(1, "5", "5A");  // the VS screen, skipped
  s.Pad(100, "5");  // the battle's intro
  s.Keys(60, "Left");  // player 2 walks in
  for (int i = 0; i < 4; ++i) {
    s.Keys(2, "M");
    s.Pad(20, "5");
  }
  s.Keys(1, "M");
  const int64_t battle_shot = s.frame + 4;
  s.Pad(10, "5");
  // Player 1 pauses from the keyboard and takes the pause menu's items in
  // turn with the menu keys: continue, then, paused again, the move list,
  // the sound page, the pad page (both keyboard players leave it with
  // their start keys), the key page, the way out (asked, and kept from
  // with cancel), and the character select (asked; yes).
  const auto tap = [&s](const char* key, int64_t rest) {
    s.Keys(1, key);
    s.Pad(rest, "5");
  };
  tap("Return", 20);  // paused
  tap("J", 40);       // continue
  tap("Return", 20);
  tap("S", 10);
  tap("J", 20);  // the move list
  tap("K", 10);
  tap("S", 10);
  tap("J", 30);  // the sound page
  tap("K", 30);
  tap("S", 10);
  tap("J", 120);  // the pad page loads its cursor on a thread
  s.Keys(1, "Return Num7");
  s.Pad(60, "5");
  tap("S", 10);
  tap("J", 120);  // the key page
  tap("Return", 60);
  tap("S", 10);
  tap("S", 10);
  tap("J", 20);  // leave the battle?
  tap("K", 20);  // no
  tap("W", 10);
  tap("J", 20);  // the character select?
  tap("J", 200);  // yes: the battle fades out

  const GameRun run =
      RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", KeysRunWrite(dir, "pads.txt", s.pads),
               "--keys", KeysRunWrite(dir, "keys.txt", s.keys), "--scene-log", dir + "/scenes.txt", "--print-screen-at",
               std::to_string(page_shot) + "," + std::to_string(battle_shot), "--frames", std::to_string(s.frame)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  // Each item led where it should, and the last one to the select.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(PauseLines(scenes), (std::vector<std::string>{"pause open mode 0", "pause closed ID_CONTINUE",
                                                          "pause open mode 0", "pause opens move list", "pause back",
                                                          "pause opens sound settings", "pause back",
                                                          "pause opens button settings", "pause back",
                                                          "pause opens keyboard settings", "pause back",
                                                          "pause asks 15", "pause back", "pause asks 12",
                                                          "pause back", "pause closed ID_CHARACTERSELECT"}))
      << scenes;
  const std::vector<int> path = ScenePath(scenes);
  ASSERT_GE(path.size(), 2u) << scenes;
  EXPECT_EQ(std::vector<int>(path.end() - 2, path.end()), (std::vector<int>{1, 24})) << scenes;
  // The save holds both: the switch and player 2's A on M.
  const std::string file = ReadWholeFile(dir + "/Save/{1}/SYS-DATA");
  std::vector<uint8_t> image(514053);
  ASSERT_TRUE(core::DecodeGzipStore(reinterpret_cast<const uint8_t*>(file.data()), file.size(), image.data(),
                                    static_cast<uint32_t>(image.size())));
  constexpr size_t kSettings = 61;
  EXPECT_EQ(image[kSettings + 135], 1);
  EXPECT_EQ(image[kSettings + 67 + 14 + 4], 'M');
  KeysRunExpectShot(dir, 0, "keys_battle_page.png");
  KeysRunExpectShot(dir, 1, "keys_player_two_battle.png");
}

}  // namespace
