// The network menu from the plain start against a vrkgame-server this test
// starts on loopback, driven by scripted pads (--pads): the main menu's
// network entry signs in and reaches the root menu; each of its entries
// but the practice battle (which leaves for the character select) is
// opened in turn and comes back to the root menu; cancel there asks
// whether to leave, yes leaves online play for the title and a press goes
// back to the main menu; the second visit signs in again, the test stops
// the server while the root menu is up, and the menu shows the
// lost-service notice, which leads to the title. One game process, with a
// picture of the root menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gfx/image_codec.h"
#include "support/reference_image.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The notice bar's rows in the quarter-size picture.
constexpr int kGuideTop = 166;
constexpr int kGuideBottom = 180;

// The root menu's entries, opened from the top down (the cursor stays on
// the row last chosen): the two lobbies (the first asks the new player's
// level once, confirmed with yes; each opens its panel, the condition
// menu, left with cancel), the sub-list's two room entries (the create menu, where
// the room's name is typed on the keyboard and one member less is chosen
// before the room is made on the service, entered and left again, and the
// create menu that opens again is left with cancel; the search menu, left
// with cancel), then past the practice battle the rankings (left with
// cancel), the replays and the replay board (left with cancel). Each comes
// back to the root menu, which opens once more.
constexpr const char* kLobbyPads =
    "1 5A 5     # casual match: the first online entry asks the level\n"
    "12 5 5\n1 2 5\n4 5 5\n1 5A 5     # the first level: asked to confirm\n"
    "12 5 5\n1 8 5\n4 5 5\n1 5A 5     # yes: the lobby's panel\n"
    "20 5 5\n"
    "20 5 5\n"
    "1 2 5\n10 5 5\n1 6 5\n10 5 5\n1 6 5\n10 5 5     # match with: a direct match\n"
    "1 5B 5     # cancel: back\n"
    "40 5 5\n"
    "1 2 5\n10 5 5\n1 5A 5     # ranked match: the lobby's panel\n"
    "20 5 5\n"
    "33 5 5\n1 5B 5     # cancel: back\n"
    "40 5 5\n"
    "1 2 5\n10 5 5\n1 5A 5     # player match: the sub-list\n"
    "10 5 5\n1 5A 5     # make a room: the create menu\n"
    "40 5 5\n"
    "1 2 5\n10 5 5\n1 5A 5     # the room's name: its entry opens\n";
// The level choice with its cursor on the first level, then its yes/no
// window with the cursor on yes, then the casual lobby's panel (its
// condition menu) with a direct match chosen: frames of kLobbyPads.
constexpr int kChoicePictureFrame = 17;
constexpr int kConfirmPictureFrame = 35;
constexpr int kPanelPictureFrame = 108;
// The keyboard types while the pads rest (from the entry's fourth frame).
constexpr int kTypingStart = 4;
constexpr const char* kTypedKeys = "1 Space\n1 -\n1 R\n1 -\n1 O\n1 -\n1 O\n1 -\n1 M\n1 -\n1 Return\n";
constexpr const char* kCreatePads =
    "40 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 4 5     # members: one fewer\n"
    "10 5 5\n";
constexpr const char* kRestPads =
    "1 8 5\n10 5 5\n1 8 5\n10 5 5\n1 8 5\n10 5 5\n1 5A 5     # the first row: the room is made\n"
    "150 5 5\n"
    "1 5B 5     # in the room: cancel leaves it, the create menu opens again\n"
    "90 5 5\n"
    "1 5B 5     # cancel: back\n"
    "40 5 5\n"
    "1 5A 5     # player match again\n"
    "10 5 5\n1 2 5\n10 5 5\n1 5A 5     # find a room: the search menu\n"
    "40 5 5\n"
    "1 5B 5     # cancel: back\n"
    "40 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 5A 5     # online rankings\n"
    "60 5 5\n"
    "1 5B 5     # cancel: back\n"
    "40 5 5\n"
    "1 2 5\n10 5 5\n1 5A 5     # online replays: back\n"
    "60 5 5\n"
    "1 2 5\n10 5 5\n1 5A 5     # the replay board\n"
    "60 5 5\n"
    "1 5B 5     # cancel: back\n"
    "40 5 5\n";
// The root menu opens once after the sign-in and once after each entry.
constexpr size_t kFirstVisitOpens = 1 + 7;
// The frames the root menu is given after it opens, before the first
// press; its picture is taken this much less ten after it opens.
constexpr int kTopMenuSettles = 200;

// The script with a picture mark ("!") before each of its frames in `at`
// (counted from its start, in order): a run is cut in two where one falls
// inside it.
std::string WithPictures(const std::string& script, const std::vector<int>& at) {
  std::string out;
  size_t next = 0;
  int frame = 0;
  for (size_t pos = 0; pos < script.size();) {
    const size_t end = std::min(script.find('\n', pos), script.size());
    const std::string line = script.substr(pos, end - pos);
    pos = end + 1;
    int frames = 0;
    size_t used = 0;
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') frames = std::stoi(line, &used);
    const std::string rest = line.substr(used);
    int from = 0;
    while (next < at.size() && at[next] < frame + frames) {
      const int cut = at[next] - frame;
      if (cut > from) out += std::to_string(cut - from) + rest + "\n";
      out += "!\n";
      from = cut;
      ++next;
    }
    out += frames == 0 ? line + "\n" : std::to_string(frames - from) + rest + "\n";
    frame += frames;
  }
  return out;
}

// The root menu is up at the first picture's frame of the first visit,
// the first online entry's level choice at the second and its question
// to confirm the first level at the third, the casual lobby's panel with a
// direct match chosen at the fourth, the create menu with the typed name
// and its lowered member count at the fifth; the pictures are
// regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='NetworkMenuRun.*'
// (look at tests/e2e/data/network_top_menu.png, network_first_entry_*.png,
// network_lobby_conditions.png and network_create_menu.png before
// committing them).
TEST(NetworkMenuRun, SignsInFromTheMainMenuComesBackAndLeavesWhenTheServerGoes) {
  const std::string dir = MakeTempDir("network_menu");
  testsupport::VrkgameServerProcess server(std::filesystem::path(dir) / "server");
  VRK_REQUIRE_SERVER(server);
  // Frames: the title at 198; the menu after its fade; three steps down to
  // the network entry; the sign-in, the record's upload and its notice
  // take the service's time, so the pads wait for the top menu to open
  // and give it a few seconds; cancel, the flow's end and the fade-out
  // lead to the title, a press there to the menu with its cursor kept; the
  // second visit waits for the top menu, and while the test stops the
  // server, then a press answers the notice. The pictures are taken on the
  // pads' frames, the run ends with them.
  const std::string pad_text = std::string(kSkipBootPads) +
                               "60 5 5     # the title loads and waits\n"
                               "1 5A 5     # the main menu\n"
                               "46 5 5\n"
                               "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                               "1 5A 5     # network: the sign-in\n"
                               "? network top menu open\n" +
                               WithPictures(std::to_string(kTopMenuSettles) + " 5 5\n" + kLobbyPads,
                                            {kTopMenuSettles - 10,
                                             kTopMenuSettles + kChoicePictureFrame,
                                             kTopMenuSettles + kConfirmPictureFrame,
                                             kTopMenuSettles + kPanelPictureFrame}) +
                               kCreatePads + "!\n" + kRestPads +
                               "1 5B 5     # cancel: leave online play?\n"
                               "30 5 5\n"
                               "1 5A 5     # yes: online play ends, the title\n"
                               "300 5 5\n"
                               "1 5A 5     # back to the menu\n"
                               "60 5 5\n"
                               "1 5A 5     # network again\n"
                               "? network top menu open\n"
                               "900 5 5    # the server goes away meanwhile\n"
                               "1 5A 5     # the notice is answered\n"
                               "300 5 5\n"
                               "$\n";
  const std::string pads = WritePadsFile(dir, pad_text);
  const int network_press = kBootSkipFrames + 60 + 1 + 46 + 33 + 1;
  // The name's entry opens on the last frame of kLobbyPads (the keys play
  // on the pads' frames, which the waits for the top menu hold).
  const int typing_from = network_press + kTopMenuSettles + FramesOf(kLobbyPads) + kTypingStart;
  const std::string keys = dir + "/keys.txt";
  std::ofstream(keys, std::ios::binary) << std::to_string(typing_from - 1) << " -\n" << kTypedKeys;
  // The run ends with its script; the two sign-ins take what they take
  // (a minute each at most, as the test's own bound).
  const std::string frames = std::to_string(FramesOf(pad_text) + 2 * 3600);
  // The game trusts the server by its certificate's fingerprint, from the
  // settings file of its save folder.
  std::filesystem::create_directories(std::filesystem::path(dir) / "Save");
  std::ofstream(std::filesystem::path(dir) / "Save" / "zavpw.ini") << "[Online]\nFingerprint=" << server.fingerprint
                                                                    << "\nName=Ayumi\n";
  RunningGame game({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--keys", keys, "--scene-log",
                    dir + "/scenes.txt", "--server", server.address, "--frames", frames});
  // The second visit's top menu: the server goes.
  const auto deadline = Clock::now() + std::chrono::minutes(4);
  bool stopped = false;
  while (game.Alive() && Clock::now() < deadline) {
    if (CountOf(game.OutputSoFar(), "network menu: top menu open") >= kFirstVisitOpens + 1) {
      server.Stop();
      stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const GameRun run = game.Wait();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(stopped) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: top menu open, signed in as "), kFirstVisitOpens + 1)
      << run.out << run.err;
  // The new player was asked a level once, on the first online row.
  EXPECT_EQ(CountOf(run.out, "network menu: first online entry: level 0 chosen\n"), 1u) << run.out;
  // Each lobby opened its panel once and was left with cancel: no
  // conditions handed on, nothing joined.
  EXPECT_EQ(CountOf(run.out, "network menu: the casual lobby opens\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the ranked lobby opens\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: in lobby "), 0u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the lobby's conditions"), 0u) << run.out;
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 49, 3, 5, 49, 3})) << scenes;
  // The first visit left through cancel, the second through the notice of
  // the lost online service.
  EXPECT_EQ(CountOf(run.err, "network menu: leaving online play with message 67"), 1u) << run.err;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
  // The menu's loads found the game's characters: the demo fighters' dot
  // faces read, their avatars asked for.
  EXPECT_EQ(run.err.find("(no character files)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("network menu: the dot face"), std::string::npos) << run.err;
  // The create menu took the typed name and the member count, the room
  // was made on the service and entered, and leaving it opened the create
  // menu again. The search menu opened and was left.
  EXPECT_EQ(CountOf(run.out, "network menu: the player-match create menu opens\n"), 2u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: a room to make: \"Ayumi room\", 8 members\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: in the room as its owner\n"), 1u) << run.out << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: leaving the room\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the player-match search menu opens\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: rooms to find"), 0u) << run.out;
  const char* const references[5] = {"network_top_menu.png", "network_first_entry_choice.png",
                                     "network_first_entry_confirm.png", "network_lobby_conditions.png",
                                     "network_create_menu.png"};
  for (int i = 0; i < 5; ++i) {
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/0000000" + std::to_string(i) + ".bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << references[i];
    std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    // The notice bar's key glyphs turn between pad and keyboard on a clock
    // of their own: its line (y 664 to 720) is left out of the picture.
    for (size_t p = static_cast<size_t>(kGuideTop) * gfx::kRefW; p < static_cast<size_t>(kGuideBottom) * gfx::kRefW; ++p)
      small[p] = 0xFF000000u;
    EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + references[i]), 0)
        << references[i];
  }
}

}  // namespace
