// The room list of the running game over twelve player-match rooms on a
// vrkgame-server this test starts: the rooms are made through the session
// tasks, each by a player of its own (eight as the create menu first
// offers them, four of another network version, which a search of this
// game's version never finds); one of the eight is locked. A game from the
// plain start sets the search menu to show full rooms and decides it; its
// list holds the eight, in the room list's display order, each open room
// with the ping measured to its owner, the locked one last, grey and not
// measured. The seeker's own account has a room the search finds too
// (made from another game): it is never listed. Decide on the locked room
// joins nothing. The game keeps a picture of the list.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/game_file.h"
#include "gfx/image_codec.h"
#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_room_list.h"
#include "online/net_receive_control.h"
#include "session_tasks/service_player.h"
#include "support/online_game.h"
#include "support/reference_image.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace room_listing_e2e {

using Clock = std::chrono::steady_clock;
using online::session_tasks_support::ServicePlayer;

// The notice bar's rows in the quarter-size picture (their key glyphs turn
// between pad and keyboard on a clock of their own), and the rows' ping
// column (loopback pings differ from run to run).
constexpr int kGuideTop = 166;
constexpr int kGuideBottom = 180;
constexpr int kPingLeft = 195, kPingRight = 228, kPingTop = 40, kPingBottom = 165;

constexpr const char* kToSearch =
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # player match: a new player's level is asked first\n"
    "12 5 5\n1 2 5\n4 5 5\n1 5A 5     # the first level: asked to confirm\n"
    "12 5 5\n1 8 5\n4 5 5\n1 5A 5     # yes: the sub-list\n"
    "20 5 5\n"
    "10 5 5\n"
    "1 2 5\n10 5 5\n"
    "1 5A 5     # find a room: the search menu\n"
    "40 5 5\n"
    "1 2 5\n10 5 5\n1 6 5\n10 5 5     # full rooms: show\n"
    "1 8 5\n10 5 5\n"
    "1 5A 5     # its first row: the search\n";
// The list comes up once the search and its pings are done; its picture
// a while after.
constexpr const char* kListShown = "? room list shows 8 rooms\n";
constexpr int kListLooked = 120;
// Up from the first row goes round to the last, the locked room: decide
// there joins nothing; cancel then goes back to the search menu, which
// ends the walk.
constexpr const char* kPickLocked =
    "1 8 5\n10 5 5\n"
    "1 5A 5     # the locked room: no join\n"
    "60 5 5\n"
    "1 5B 5     # cancel: the search menu again\n"
    "30 5 5\n";
// The frames the waits may hold on a loaded machine.
constexpr int kWaitedFrames = 6000;
constexpr const char* kLocked = "Locked room 0";

// The room of the create menu's first rows under `name`.
online::SessionPublication DefaultRoom(const std::string& name, int32_t version) {
  int32_t values[netmenu::kRoomKeyValues] = {};
  for (int32_t r = 0; r < netmenu::kRoomKeyValues && r < netmenu::kCreateRows; ++r)
    values[r] = netmenu::CreateRowSpec(r).default_index;
  return netmenu::PlayerMatchRoom(values, name, "", 0, version);
}

// The list is on the game's screen at the picture's frame; it is
// regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='RoomListingEndToEnd.*'
// (look at tests/online/data/room_listing.png before committing it).
TEST(RoomListingEndToEnd, TwelveRoomsListTheOnesTheSearchLetsThroughWithTheirPings) {
  const std::string root = MakeTempDir("room_listing");
  testsupport::VrkgameServerProcess server(std::filesystem::path(root) / "server");
  VRK_REQUIRE_SERVER(server);
  core::SetDataRoot(GAME_DATA_ROOT);
  online::NetVersionTable version;
  ASSERT_TRUE(version.Load());
  std::vector<std::unique_ptr<ServicePlayer>> owners;
  std::set<std::string> allowed;
  for (int32_t i = 0; i < 12; ++i) {
    const bool current = i % 3 != 2;
    const std::string name = i == 0 ? std::string(kLocked) : (current ? "Room " : "Old room ") + std::to_string(i);
    owners.push_back(std::make_unique<ServicePlayer>(server, std::filesystem::path(root) / ("owner" + std::to_string(i)),
                                                     "Owner" + std::to_string(i)));
    ServicePlayer& p = *owners.back();
    ASSERT_TRUE(p.signed_in) << i;
    p.tasks->StartHostFlow(DefaultRoom(name, current ? version.version() : version.version() + 1));
    ASSERT_TRUE(p.Frames([&] { return !p.tasks->UpdateFlow(); })) << i;
    ASSERT_EQ(p.tasks->flow_state(), online::SessionTasks::kFlowSucceeded) << i;
    if (i == 0) {
      // Its owner locks the room (its boolean search attribute 26).
      ASSERT_TRUE(p.client->lobbies().SetLobbyData(p.layer->sessions().GetCurrentLobby(),
                                                   "RoomSearchKey_SearchAttributes_Bool_26", "1"));
    }
    if (current) allowed.insert(name);
  }
  ASSERT_EQ(allowed.size(), 8u);

  // The seeker's own account (its save folder's key) makes a room the
  // search lets through, from a game of its own (a moment later: the
  // server lets an address sign in ten times a second) that is held still
  // once the seeker is about to sign in: had it gone on, it would sign in
  // again when the seeker's sign-in ended its session; held still longer,
  // the server's keep-alive would find it gone, and its room with it. The
  // seeker's sign-in ends its session; its room stays, the search finds it
  // and the list never shows it.
  const std::string dir = root + "/seeker";
  const std::string scenes = dir + "/scenes.txt";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::unique_ptr<RunningGame> own_room =
      testsupport::StartNamedOnlineGame(server, dir, "Seeker", {"--room-host", "9", "--frames", "20000"});
  ASSERT_TRUE(own_room->WaitForOutput(std::regex("--room: hosting room [0-9]+ of 9 slots\n"),
                                      Clock::now() + std::chrono::minutes(2)))
      << own_room->Report();

  const std::string pads = testsupport::PadsToNetworkMenu() + kToSearch + kListShown +
                           testsupport::IdlePads(kListLooked) + "!\n60 5 5\n" + kPickLocked;
  testsupport::MenuPlayer seeker{dir, "Seeker", pads, true, {"--scene-log", scenes}};
  seeker.frames = FramesOf(pads) + kWaitedFrames;
  RunningGame game(testsupport::MenuPlayerArgs(server, seeker));
  // The network entry reached: the sign-in follows.
  const auto deadline = Clock::now() + std::chrono::minutes(3);
  while (Clock::now() < deadline && game.Alive() &&
         ReadWholeFile(scenes).find(" scene 49 network menu\n") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  own_room->Signal(SIGSTOP);
  // Over once the game is back on the search menu from the list.
  bool walked = false;
  while (!walked && Clock::now() < deadline && game.Alive()) {
    walked = CountOf(ReadWholeFile(scenes), " room search menu opens\n") >= 2;
    if (!walked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(walked) << "the walk stopped short (" << (game.Alive() ? "three minutes passed" : "the game ended")
                      << "); its scene log:\n"
                      << ReadWholeFile(scenes);
  game.Signal(SIGKILL);
  const GameRun run = game.Wait();
  own_room->Signal(SIGKILL);
  own_room->Wait();
  owners.clear();
  server.Stop();
  const std::string& out = run.out;
  ASSERT_EQ(CountOf(out, "network menu: the search found 9 rooms, 1 of them the player's own\n"), 1u)
      << out << run.err;
  ASSERT_EQ(CountOf(out, "network menu: the room list shows 8 rooms\n"), 1u) << out << run.err;
  std::set<std::string> listed;
  size_t at = out.find("network menu: the room list shows");
  for (int32_t row = 0; row < 8; ++row) {
    const std::string head = "network menu: room \"";
    at = out.find(head, at);
    ASSERT_NE(at, std::string::npos) << row << out;
    const size_t name_end = out.find('"', at + head.size());
    const size_t line_end = out.find('\n', at);
    const std::string name = out.substr(at + head.size(), name_end - at - head.size());
    const std::string line = out.substr(at, line_end - at);
    listed.insert(name);
    EXPECT_NE(line.find(" of Owner"), std::string::npos) << line;
    if (name == kLocked) {
      // Shown only once no other room waits; never measured, never open.
      EXPECT_EQ(row, 7) << line;
      EXPECT_NE(line.find("ping -, not open to the player"), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find(" ms"), std::string::npos) << line << ": its ping was measured";
      EXPECT_EQ(line.find("not open"), std::string::npos) << line;
    }
    at = line_end;
  }
  EXPECT_EQ(listed, allowed);
  EXPECT_EQ(CountOf(out, "network menu: joining the room"), 0u) << out;

  const std::string bmp = ReadWholeFile(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << run.err;
  std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  for (size_t p = static_cast<size_t>(kGuideTop) * gfx::kRefW; p < static_cast<size_t>(kGuideBottom) * gfx::kRefW; ++p)
    small[p] = 0xFF000000u;
  for (int y = kPingTop; y < kPingBottom; ++y)
    for (int x = kPingLeft; x < kPingRight; ++x) small[static_cast<size_t>(y) * gfx::kRefW + x] = 0xFF000000u;
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/online/data/room_listing.png"), 0);
  std::filesystem::remove_all(root);
}

}  // namespace room_listing_e2e
