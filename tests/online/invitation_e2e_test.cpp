// An invitation between two game processes from the plain start, through a
// vrkgame-server this test starts on loopback. The two players are friends
// on the service (each save folder's account asked for the other before
// the games start). The host goes through the main menu's network entry to
// player match and makes a room from the create menu; in the room it opens
// the invitation window with F6 and invites its friend with Return. The
// friend sits on the root menu: the invitation asks it whether to join,
// Return accepts, the root menu closes, the room list joins the room the
// invitation names, and the friend is in the host's room as a guest. Then both get ready on the room's screen and fight the room's
// battle (the computer plays it, cut short): both see it end alike and
// come back into the room. The friend runs --no-draw; the host keeps a
// picture of the invitation window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/image_codec.h"
#include "support/online_accounts.h"
#include "support/online_game.h"
#include "support/reference_image.h"
#include "support/room_menu_pads.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace invitation_e2e {

using Clock = std::chrono::steady_clock;

// The notice bar's rows in the quarter-size picture (their key glyphs turn
// between pad and keyboard on a clock of their own).
constexpr int kGuideTop = 166;
constexpr int kGuideBottom = 180;

// The host invites this long after its room's screen came up.
constexpr int kRoomSettles = 60;
constexpr int kPictureAfterInvite = 30;
// The friend answers the invitation's question this long after the host
// sent it.
constexpr int kAcceptAfterInvite = 90;
// The friend is surely in the room this long after the invitation: both
// then press decide for a while (ready, then on the room's versus select
// the fighter, its colour and its control, and the battle is on); the
// battle (cut at battle frame 600) and the way back into the room take
// this long at most.
constexpr int kReadyAfterInvite = 500;
constexpr int kReadyPresses = 18;
constexpr int kBattleWait = 1300;
constexpr int kRunSlack = 3600;

// The invitation window is on the host's screen at the picture's frame;
// it is regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='InvitationEndToEnd.*'
// (look at tests/online/data/invitation_window.png before committing it).
TEST(InvitationEndToEnd, TheHostInvitesAFriendFromItsRoomAndTheFriendIsTakenInFromTheRootMenu) {
  const std::string root = MakeTempDir("invitation");
  testsupport::VrkgameServerProcess server(std::filesystem::path(root) / "server");
  VRK_REQUIRE_SERVER(server);
  const std::string host_dir = root + "/host";
  const std::string friend_dir = root + "/friend";
  testsupport::WriteServerSettings(host_dir, server, false, "Host");
  testsupport::WriteServerSettings(friend_dir, server, false, "Friend");
  ASSERT_TRUE(testsupport::MakeFriends(server, host_dir, "Host", friend_dir, "Friend"));

  // Each waits for its own sign-in, the host for its room, and the friend
  // for the host's room (in the host's scene log): the service's time, not
  // the games' frames. The keys play on the pads' frames.
  const std::string head = testsupport::PadsToNetworkMenu();
  const std::string host_to_room = head + testsupport::kToPlayerMatchPads + testsupport::kMakeRoomPads +
                                   "? room entered as its owner\n" + std::to_string(kRoomSettles) + " 5 5\n";
  const int invite_frame = FramesOf(host_to_room);
  // Both press decide on the same frames once the friend is in the room.
  const std::string ready =
      std::to_string(kReadyAfterInvite) + " 5 5\n" + testsupport::DecidePresses(kReadyPresses) +
      std::to_string(kBattleWait) + " 5 5\n";
  // The host's picture of its invitation window.
  const int picture_after = 21 + kPictureAfterInvite;
  const std::string host_pads = host_to_room + std::to_string(picture_after) + " 5 5\n!\n" +
                                std::to_string(kReadyAfterInvite - picture_after) + ready.substr(ready.find(' '));
  const std::string host_keys =
      std::to_string(invite_frame) + " -\n" + testsupport::kInviteKeys + std::to_string(FramesOf(ready)) + " -\n";
  std::ofstream(host_dir + "/keys.txt", std::ios::binary) << host_keys;
  // The friend waits on the root menu until the host is in its room, and
  // accepts the invitation.
  const std::string friend_to_invite =
      head + "& room entered as its owner\n" + std::to_string(kRoomSettles) + " 5 5\n";
  const std::string friend_pads = friend_to_invite + ready;
  const int accept_frame = FramesOf(friend_to_invite) + 21 + kAcceptAfterInvite;
  std::ofstream(friend_dir + "/keys.txt", std::ios::binary)
      << std::to_string(accept_frame) << " -\n1 Return     # the invitation is accepted\n"
      << std::to_string(FramesOf(friend_pads) - accept_frame) << " -\n";
  // The test ends both once they are back in the room: their runs may
  // outlast that by far (the room's select before its battle takes the
  // players' picks, on a loaded machine its time).
  const int run_frames = std::max(FramesOf(host_pads), FramesOf(friend_pads)) + kRunSlack;
  RunningGame host(testsupport::MenuPlayerArgs(
      server, {host_dir, "Host", host_pads, true,
               {"--keys", host_dir + "/keys.txt", "--scene-log", host_dir + "/scenes.txt", "--online-battle-frames",
                "600", "--online-battle-cpu"},
               run_frames}));
  RunningGame guest(testsupport::MenuPlayerArgs(
      server, {friend_dir, "Friend", friend_pads, false,
               {"--keys", friend_dir + "/keys.txt", "--follow-scene-log", host_dir + "/scenes.txt",
                "--online-battle-frames", "600", "--online-battle-cpu"},
               run_frames}));
  // Over once both are back in the room from its battle (or a game ends).
  const auto deadline = Clock::now() + std::chrono::minutes(4);
  while (Clock::now() < deadline && host.Alive() && guest.Alive()) {
    if (CountOf(host.OutputSoFar(), "network menu: back from the room's battle (return 0)\n") == 1 &&
        CountOf(guest.OutputSoFar(), "network menu: back from the room's battle (return 0)\n") == 1 &&
        std::filesystem::exists(host_dir + "/ScreenShot/00000000.bmp"))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  host.Signal(SIGKILL);
  guest.Signal(SIGKILL);
  const GameRun hosted = host.Wait();
  const GameRun joined = guest.Wait();
  server.Stop();
  const std::string& h = hosted.out;
  const std::string& g = joined.out;
  EXPECT_EQ(CountOf(h, "network menu: in the room as its owner\n"), 1u) << h << hosted.err;
  EXPECT_EQ(CountOf(h, "network menu: the invitation window opens with 1 friends\n"), 1u) << h << hosted.err;
  EXPECT_EQ(CountOf(h, "network menu: Friend is invited to room "), 1u) << h << hosted.err;
  EXPECT_EQ(CountOf(h, "network menu: the invitation window closes\n"), 1u) << h;
  EXPECT_EQ(CountOf(h, "network menu: the room holds 2 members\n"), 1u) << h << hosted.err;
  // The friend was asked and accepted; it made no other choice: the
  // invitation took it from the root menu into the room.
  EXPECT_EQ(CountOf(g, " invites the player to room "), 1u) << g << joined.err;
  EXPECT_EQ(CountOf(g, "network menu: the invitation from Host is accepted\n"), 1u) << g << joined.err;
  EXPECT_LT(g.find("network menu: the invitation from Host is accepted\n"),
            g.find("network menu: joining the room the player was invited to\n"))
      << g;
  EXPECT_EQ(CountOf(g, "network menu: joining the room the player was invited to\n"), 1u) << g << joined.err;
  EXPECT_EQ(CountOf(g, "network menu: in the room as a guest\n"), 1u) << g << joined.err;
  EXPECT_EQ(CountOf(g, "network menu: the room holds 2 members\n"), 1u) << g << joined.err;
  EXPECT_EQ(CountOf(g, "the player-match"), 0u) << "no create or search menu on the way: " << g;
  EXPECT_EQ(CountOf(h + g, "the room list failed"), 0u) << h << g;
  // And they fought: the room's battle began with the host on seat 0 and
  // its friend on seat 1, ended alike on both, and both came back into the
  // room.
  EXPECT_EQ(CountOf(h, "network menu: the room's battle begins, seat 0\n"), 1u) << h << hosted.err;
  EXPECT_EQ(CountOf(g, "network menu: the room's battle begins, seat 1\n"), 1u) << g << joined.err;
  std::smatch over;
  const std::regex over_line("online battle: the room's battle is over at (battle frame [0-9]+, winner [^,]+, "
                             "checksum [0-9a-f]+)\n");
  ASSERT_TRUE(std::regex_search(h, over, over_line)) << h << hosted.err;
  const std::string ending = over[1];
  EXPECT_EQ(ending.find("winner none"), std::string::npos) << ending;
  ASSERT_TRUE(std::regex_search(g, over, over_line)) << g << joined.err;
  EXPECT_EQ(over[1], ending);
  for (const std::string* out : {&h, &g})
    EXPECT_EQ(CountOf(*out, "network menu: back from the room's battle (return 0)\n"), 1u) << *out;

  const std::string bmp = ReadWholeFile(host_dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << hosted.err;
  std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  for (size_t p = static_cast<size_t>(kGuideTop) * gfx::kRefW; p < static_cast<size_t>(kGuideBottom) * gfx::kRefW; ++p)
    small[p] = 0xFF000000u;
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/online/data/invitation_window.png"),
            0);
  std::filesystem::remove_all(root);
}

}  // namespace invitation_e2e
