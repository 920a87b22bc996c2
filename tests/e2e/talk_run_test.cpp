// The demo story from the plain start, driven by scripted pads (--pads): the
// main menu's single play leads to the single-player menu, whose arcade
// option page opens demo_a's story episodes; the first episode plays the
// story's first scene in the talk scene; its pages are read
// with the decide button, and its end hands over to the battle preparation
// (scene 15, which writes the match's line in the battle log). And the
// scene's picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

std::string TalkRunWritePads(const std::string& dir, const std::string& text) {
  const std::string path = dir + "/pads.txt";
  std::ofstream(path) << text;
  return path;
}

std::string TalkRunReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// To the single-player menu's episode list, then decide: the story starts
// once the list and the menu have faded out.
const std::string kToTheStory = std::string(kSkipBootPads) +
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # a press there: the main menu\n"
    "46 5 5     # the title's fade, then the menu fades in\n"
    "1 5A 5     # single play\n"
    "40 5 5     # the single-player menu's grid\n"
    "1 5A 5     # demo_a\n"
    "70 5 5     # the mode list slides in\n"
    "1 5A 5     # arcade: its option page\n"
    "6 5 5\n"
    "1 2 5      # down to the character profile, the ninth item\n"
    "1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n"
    "1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n"
    "1 5A 5     # the story episodes\n"
    "14 5 5\n"
    "1 5A 5     # the first episode\n"
    "24 5 5     # the list and the menu fade out\n";

TEST(TalkRun, TheStorysFirstScenePlaysToItsEnd) {
  const std::string dir = MakeTempDir("talk_story");
  // Every page takes two pushes at most: one shows it whole, one goes on.
  // On the first page the log is opened, a voice replayed and the log
  // closed: the talk goes on from where it stood.
  std::string pads = kToTheStory;
  for (int i = 0; i < 14; ++i) {
    pads += "49 5 5\n1 5A 5\n";
    if (i == 0) pads += "8 5 5\n1 5C 5\n12 5 5\n1 5A 5\n4 5 5\n1 5B 5\n14 5 5\n";
  }
  pads += "120 5 5\n";
  // --verbose: the battle log on stderr tells that a battle was prepared.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--verbose", "--pads",
                               TalkRunWritePads(dir, pads),
                               "--scene-log", dir + "/scenes.txt", "--frames", AfterBoot("1151")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The story from the single-player menu: its first talk to its end, then
  // the VS screen and the story battle.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 47, 48, 26, 15, 1})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{"battle start demo_a demo_b story"})) << scenes;
  EXPECT_EQ(run.err.find("talk: cannot load"), std::string::npos) << run.err;
  // Every picture, voice and fighter the story names is in the demo data.
  EXPECT_EQ(run.err.find("talk: no picture"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("talk: battle character"), std::string::npos) << run.err;
  // The fighter on the floor plays its own moves without a fault.
  EXPECT_EQ(run.err.find("talk: fighter"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("talk: no sound"), std::string::npos) << run.err;
  // Its last page stands on the battle's floor, lit by the floor's light.
  EXPECT_EQ(run.err.find("talk: stage"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("talk: the fighters' light"), std::string::npos) << run.err;
  // The talk ended with its fade and handed over to the battle preparation
  // (scene 15), which names the match in the battle log.
  EXPECT_NE(run.err.find("] vs "), std::string::npos) << run.err;
}

TEST(TalkRun, WithoutPushesTheSceneWaitsOnItsFirstPage) {
  const std::string dir = MakeTempDir("talk_story_wait");
  const std::string pads = kToTheStory + "400 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--verbose", "--pads",
                               TalkRunWritePads(dir, pads), "--frames", AfterBoot("680")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("scene 15: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("the VS screen is not built yet"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("] vs "), std::string::npos) << run.err;
}

// The story's pictures: its first page shown whole (the window with Demo
// A's tail, the speaker's name, the two lines and the key-wait mark, Demo
// B's fighter in its winning pose at the water's edge), Demo
// B coming in from the right, the harbour master's shout shaking the stage
// (no tail, everyone darkened), the tea bowl fading in, and the choice.
// Then, at the choice, the log: scrolled up to its first message, whose
// voice plays again (its voice mark beside it), and closed; the pause menu
// opened with start (the story's menu: leaving the story is its third
// item), the windows hidden from it and shown again, its sound
// page over the talk and left, and the menu closed: the same choice waits.
// Last, from the menu again, back to the title: asked first, then the talk
// fades out and the title follows.
// After a meant change, rewrite the pictures and look at them before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*TalkRun.Picture*'
TEST(TalkRun, PicturesOfTheStoryMatchTheReferences) {
  const std::string dir = MakeTempDir("talk_story_picture");
  const std::string pads = kToTheStory +
      "80 5 5\n"
      "1 5A 5     # the first page whole\n"
      "20 5 5\n"
      "1 5A 5     # on: Demo B comes in\n"
      "11 5 5\n"
      "100 5 5\n"
      "1 5A 5     # Demo A answers\n"
      "170 5 5\n"
      "1 5A 5     # the harbour master shouts\n"
      "12 5 5\n"
      "80 5 5\n"
      "1 5A 5     # the stakes, the tea bowl comes in\n"
      "12 5 5\n"
      "1 5A 5     # the page whole: the choice\n"
      "56 5 5     # Demo B's voice and mouth end\n"
      "1 5C 5     # the log opens over the choice\n"
      "12 5 5\n"
      "40 8 5     # held up: to the first message\n"
      "1 5A 5     # its voice again\n"
      "6 5 5\n"
      "1 5B 5     # closed\n"
      "14 5 5\n"
      "1 5P 5     # the pause menu\n"
      "8 5 5\n"
      "1 2 5      # down to hiding the windows\n"
      "1 5 5\n"
      "1 5A 5     # hidden\n"
      "12 5 5\n"
      "1 5A 5     # shown again: the menu\n"
      "8 5 5\n"
      "1 2 5      # down past leaving the story\n"
      "1 5 5\n"
      "1 2 5      # to the sound volumes\n"
      "1 5 5\n"
      "1 5A 5     # the sound page over the talk\n"
      "20 5 5\n"
      "1 5B 5     # back to the menu\n"
      "16 5 5\n"
      "1 5B 5     # closed: the choice waits\n"
      "8 5 5\n"
      "1 5P 5     # the menu again\n"
      "8 5 5\n"
      "1 2 5\n1 5 5\n1 2 5\n1 5 5\n"
      "1 2 5      # down to the title\n"
      "1 5 5\n"
      "1 5A 5     # asked first\n"
      "14 5 5\n"
      "1 8 5      # up to yes\n"
      "1 5 5\n"
      "1 5A 5     # the talk ends: the title\n"
      "120 5 5\n";
  // Seeded: the harbour master's shout shakes the same way every run.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--seed", "7", "--pads",
                               TalkRunWritePads(dir, pads), "--print-screen-at",
                               AfterBoot("380,397,675,769,825,888,912,926,960,988,1011,1136"), "--frames", AfterBoot("1137")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const char* refs[] = {"talk_story_first_page.png", "talk_story_entering.png", "talk_story_quake.png",
                        "talk_story_fade.png",       "talk_story_choice.png",   "talk_story_log.png",
                        "talk_story_pause.png",      "talk_story_hidden.png",   "talk_story_sound_page.png",
                        "talk_story_choice.png",     "talk_story_leave.png",    "talk_story_left.png"};
  // The log found every voice it replayed.
  EXPECT_EQ(run.err.find("talk: no sound"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("talk: no picture"), std::string::npos) << run.err;
  for (int i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/ScreenShot/%08d.bmp", i);
    const std::string bmp = TalkRunReadFile(dir + name);
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << refs[i];
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.height, 720u);
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                        std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + refs[i]),
              0)
        << refs[i];
  }
}

}  // namespace
