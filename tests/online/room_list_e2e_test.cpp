// The player-match rooms between two game processes from the plain start,
// through a vrkgame-server this test starts on loopback, driven by scripted
// pads: the first goes through the main menu's network entry to the root
// menu's player match and makes a room from the create menu (its settings
// as the menu first shows them); the second, a while later, decides the
// search menu, finds that room on the room list, picks it and is taken in
// as a guest, and the owner's room holds both; the guest then leaves with
// cancel, back to the search menu, and the owner's room holds the owner
// alone. The maker runs --no-draw; the seeker keeps a picture of the room
// list.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/image_codec.h"
#include "support/reference_image.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The notice bar's rows in the quarter-size picture (their key glyphs turn
// between pad and keyboard on a clock of their own).
constexpr int kGuideTop = 166;
constexpr int kGuideBottom = 180;

// The title, the main menu, three steps down to the network entry.
constexpr const char* kToNetwork =
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # the main menu\n"
    "46 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # network: the sign-in\n";
constexpr int kSignInFrames = 600;
// From the root menu's first row down to player match and its sub-list;
// a new player is asked the level first, and takes the first.
constexpr const char* kToPlayerMatch =
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # player match: a new player's level is asked first\n"
    "12 5 5\n1 2 5\n4 5 5\n1 5A 5     # the first level: asked to confirm\n"
    "12 5 5\n1 8 5\n4 5 5\n1 5A 5     # yes: the sub-list\n"
    "20 5 5\n"
    "10 5 5\n";
constexpr const char* kMake =
    "1 5A 5     # make a room: the create menu\n"
    "40 5 5\n"
    "1 5A 5     # its first row: the room is made\n";
// The seeker starts its search once the room is surely made.
constexpr int kSeekerLater = 300;
constexpr const char* kFind =
    "1 2 5\n10 5 5\n"
    "1 5A 5     # find a room: the search menu\n"
    "40 5 5\n"
    "1 5A 5     # its first row: the search\n";
// The search and the list's rows take this long at most on loopback.
constexpr int kListWait = 240;
constexpr const char* kPick = "1 5A 5     # the room highlighted: joined\n";
// In the room a while, then cancel leaves it for the search menu.
constexpr const char* kLeave =
    "400 5 5\n"
    "1 5B 5     # in the room: cancel leaves it\n";
constexpr int kAfterFrames = 900;

// A save folder whose settings trust the server and name the player (the
// server is named on the command line).
std::string SaveFor(const std::string& dir, const testsupport::VrkgameServerProcess& server, const char* name) {
  testsupport::WriteServerSettings(dir, server, false, name);
  return dir;
}

// The room list is on the seeker's screen at the picture's frame; it is
// regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='RoomListEndToEnd.*'
// (look at tests/online/data/room_list.png before committing it).
TEST(RoomListEndToEnd, OneMakesARoomFromTheCreateMenuTheOtherFindsItOnTheListAndIsTakenIn) {
  const std::string root = MakeTempDir("room_list");
  testsupport::VrkgameServerProcess server(std::filesystem::path(root) / "server");
  VRK_REQUIRE_SERVER(server);
  const std::string maker_dir = SaveFor(root + "/maker", server, "Maker");
  const std::string seeker_dir = SaveFor(root + "/seeker", server, "Seeker");
  const std::string head = std::string(kSkipBootPads) + kToNetwork + std::to_string(kSignInFrames) + " 5 5\n";
  const std::string maker_pads = head + kToPlayerMatch + kMake + std::to_string(kAfterFrames + 1200) + " 5 5\n";
  const std::string seeker_to_list = head + std::to_string(kSeekerLater) + " 5 5\n" + kToPlayerMatch + kFind;
  const std::string seeker_pads =
      seeker_to_list + std::to_string(kListWait) + " 5 5\n" + kPick + kLeave + std::to_string(kAfterFrames) + " 5 5\n";
  const int list_frame = FramesOf(seeker_to_list) + kListWait - 10;
  std::filesystem::create_directories(maker_dir);
  std::filesystem::create_directories(seeker_dir);
  RunningGame maker({"--runtime-dir", maker_dir, "--save", maker_dir, "--headless", "--no-draw", "--pads",
                     WritePadsFile(maker_dir, maker_pads), "--server", server.address, "--frames",
                     std::to_string(FramesOf(maker_pads))});
  RunningGame seeker({"--runtime-dir", seeker_dir, "--save", seeker_dir, "--headless", "--pads",
                      WritePadsFile(seeker_dir, seeker_pads), "--server", server.address, "--print-screen-at",
                      std::to_string(list_frame), "--frames", std::to_string(FramesOf(seeker_pads))});
  // Over once the owner's room has held the guest and lost it again (or a
  // game ends).
  const auto deadline = Clock::now() + std::chrono::minutes(3);
  while (Clock::now() < deadline && maker.Alive() && seeker.Alive()) {
    const std::string held = maker.OutputSoFar();
    const size_t two = held.find("network menu: the room holds 2 members\n");
    if (two != std::string::npos && held.find("network menu: the room holds 1 members\n", two) != std::string::npos &&
        CountOf(seeker.OutputSoFar(), "network menu: the player-match search menu opens\n") == 2)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  maker.Signal(SIGKILL);
  seeker.Signal(SIGKILL);
  const GameRun made = maker.Wait();
  const GameRun sought = seeker.Wait();
  server.Stop();
  const std::string& m = made.out;
  const std::string& s = sought.out;
  EXPECT_EQ(CountOf(m, "network menu: making the room \"Maker\" of 9 members\n"), 1u) << m << made.err;
  EXPECT_EQ(CountOf(m, "network menu: hosting room "), 1u) << m << made.err;
  EXPECT_EQ(CountOf(m, "network menu: in the room as its owner\n"), 1u) << m;
  EXPECT_EQ(CountOf(m, "network menu: the room holds 2 members\n"), 1u) << m << made.err;
  EXPECT_EQ(CountOf(s, "network menu: searching the rooms, keyword \"\"\n"), 1u) << s << sought.err;
  EXPECT_EQ(CountOf(s, "network menu: the room list shows 1 rooms\n"), 1u) << s << sought.err;
  EXPECT_EQ(CountOf(s, "network menu: joining the room \"Maker\"\n"), 1u) << s;
  EXPECT_EQ(CountOf(s, "network menu: in the room as a guest\n"), 1u) << s << sought.err;
  EXPECT_EQ(CountOf(s, "network menu: the room holds 2 members\n"), 1u) << s << sought.err;
  EXPECT_EQ(CountOf(m + s, "the room list failed"), 0u) << m << s;
  // The guest left: the owner's room is its own again, and the guest is
  // back on the search menu it came from.
  const size_t two = m.find("network menu: the room holds 2 members\n");
  EXPECT_NE(m.find("network menu: the room holds 1 members\n", two == std::string::npos ? 0 : two), std::string::npos)
      << m;
  EXPECT_EQ(CountOf(s, "network menu: the player leaves the room\n"), 1u) << s;
  EXPECT_EQ(CountOf(s, "network menu: leaving the room\n"), 1u) << s;
  EXPECT_EQ(CountOf(s, "network menu: the player-match search menu opens\n"), 2u) << s << sought.err;

  const std::string bmp = ReadWholeFile(seeker_dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << sought.err;
  std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  for (size_t p = static_cast<size_t>(kGuideTop) * gfx::kRefW; p < static_cast<size_t>(kGuideBottom) * gfx::kRefW; ++p)
    small[p] = 0xFF000000u;
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/online/data/room_list.png"), 0);
  std::filesystem::remove_all(root);
}

}  // namespace
