// A player-match room between three game processes through a vrkgame-server
// this test starts on loopback, each in the room through its room screen,
// which scripted pads drive: one game makes a room of three slots
// (--room-host 3, its set rules one battle a set with the winner staying)
// and says its lobby, two more join it by that id (--room-join), one after
// the other. Each reaches the idle room (phase 19) in its own slot, 0 to
// 2, with the same member order as the owner; nothing any of them heard
// was malformed or from a sender its type does not allow.
//
// Then two battles, each decided by the computer playing both sides
// (--online-battle-cpu, cut at battle frame 600): the players get ready
// with decide on their screens (the owner only once the room is full,
// after it picked its second fighter), the owner and the first guest fight
// the first, the second guest watches player 1 through the rollback's
// spectator session. All three end it on the same frame with the same
// winner and checksum, show the winner's and the loser's marks and turn
// the seats alike: the watcher takes the loser's seat for the second
// battle against the winner, and the loser, now at the back of the line,
// watches it.
// The watcher of each battle sees the room's shared input display over it
// and switches it off and on with its presses; the fighters see no overlay.
// The second guest's replay options reserve a watched battle's replay: once
// the first battle is over it keeps it (its file in ./Replay), and the
// replay played back sums on the battle's last frame to what the battle
// did. The watcher of the second battle switches the reservation with the
// right shoulder, and keeps the replay only when it was left reserved.
// Before each battle its two players pick live on one versus select, each
// moving its cursor on from the pick it brought into the room and
// deciding; each sees the other's cursor move, and the picks go through the
// owner, whose record of both makes the battle on all three machines, the
// watcher's too. The first battle's player 2 keeps a picture of its select
// (drawn for that frame only), both cursors on the picks their players
// brought, before either moves; it is regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='RoomRunEndToEnd.*'
// (look at tests/online/data/room_select_seat1.png before committing it).
// Each game runs --no-draw; the guests leave after the last battle, the
// owner once they have gone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "support/online_game.h"
#include "support/reference_image.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace room_run_e2e {

using Clock = std::chrono::steady_clock;

// What a game said of battle n: "over (played out): frame F, winner W,
// checksum C", from F on; empty when it said nothing.
std::string BattleLine(const std::string& out, int n) {
  std::smatch m;
  const std::regex line("--room: battle " + std::to_string(n) + " over \\(played out\\): (frame [0-9]+, winner [^,]+, "
                        "checksum [0-9a-f]+)\n");
  return std::regex_search(out, m, line) ? m[1].str() : std::string();
}

// The sets and recent players a game said after its last battle.
std::string SetLines(const std::string& out) {
  std::string lines;
  const std::regex line("--room: (set [0-9]+, slot [0-9]: set battles [^\n]*|recent players [^\n]*)\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
    lines += (*it)[1].str() + "\n";
  }
  return lines;
}

// What a game said of battle n's seat: "seat S" of its battle line.
int SeatIn(const std::string& out, int n) {
  const std::regex line("online battle: the room's battle, seat (-?[01]),");
  int k = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
    if (++k == n) return std::stoi((*it)[1].str());
  }
  return -2;
}

// Presses decide once every 30 frames for `count` presses; with `reserve`
// the right shoulder too, halfway between.
std::string Presses(int count, bool reserve = false) {
  std::string pads;
  for (int i = 0; i < count; ++i) pads += reserve ? "1 5A 5\n14 5 5\n1 5R 5\n14 5 5\n" : "1 5A 5\n29 5 5\n";
  return pads;
}

// The presses of `count`, cut short once this game's versus select opens:
// there (once the other game's select has opened too, when `peer` is
// given), `wait` frames on (a scripted run loads it at once, and it takes
// input from its 120th frame), a picture when asked, then a step right
// onto the random cell and a step `then` (right: on to the next fighter,
// left: back), and the fighter, its colour and its control decided.
std::string PressesUntilTheSelect(int count, bool reserve, const char* then, int wait = 150, bool picture = false,
                                  const std::string& peer = "") {
  return Presses(count, reserve) + "> online select shared\n" + (peer.empty() ? "" : "& " + peer + "\n") +
         std::to_string(wait) + " 5 5\n" +
         (picture ? "!\n10 5 5\n" : "") + "1 6 5\n20 5 5\n" + then +
         "\n20 5 5\n1 5A 5\n20 5 5\n1 5A 5\n20 5 5\n1 5A 5\n20 5 5\n";
}
constexpr const char* kRight = "1 6 5";
constexpr const char* kLeft = "1 4 5";

// "A [c] vs B [c]" of a line that begins with head, from its end on.
std::string PicksAfter(const std::string& out, const std::string& head, size_t from = 0) {
  const size_t at = out.find(head, from);
  if (at == std::string::npos) return std::string();
  const size_t begin = at + head.size();
  return out.substr(begin, out.find('\n', begin) - begin);
}

// A system save whose replay options reserve every watched room battle's
// replay, in the folder of the player's account number: the server the
// test starts numbers its accounts in the order they first sign in, and
// the second guest is the third to.
void WriteReservingSave(const std::string& dir) {
  auto record = std::make_unique<save::sysdata::SysSaveData>();
  save::sysdata::InitNew(record.get(), 0);
  record->replay_option_byte = 1;
  std::vector<uint8_t> image(save::sysimage::kEnd, 0);
  ASSERT_TRUE(save::SerializeSysDataRecord(*record, image.data(), image.size()));
  std::vector<uint8_t> file;
  ASSERT_TRUE(core::EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &file));
  std::filesystem::create_directories(dir + "/Save/{3}");
  std::ofstream(dir + "/Save/{3}/SYS-DATA", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

TEST(RoomRunEndToEnd, ThreeGamesMeetOnTheRoomScreenAndTurnTheSeatsAfterAWonBattle) {
  const std::string root = MakeTempDir("room-run");
  ASSERT_FALSE(root.empty());
  {
    testsupport::VrkgameServerProcess server(root + "/server");
    VRK_REQUIRE_SERVER(server);
    const auto deadline = Clock::now() + std::chrono::seconds(240);
    // The guests press decide from the start; the owner steps right once
    // to its second fighter and gets ready only once its room holds the
    // second guest too (its scene log says so, however long the guest's
    // start takes on a loaded machine). Just before, it sends the room the
    // chat's first message and shows its log and the member list again.
    const std::string guest_pads = root + "/guest_pads.txt";
    const std::string watcher_pads = root + "/watcher_pads.txt";
    const std::string owner_pads = root + "/owner_pads.txt";
    // Each game's presses give way to its select whenever one opens for it
    // (a game that plays only one battle never comes to the second). The
    // first battle's players go back to the fighters they brought (the
    // owner its second, the first guest the first), the second battle's
    // on to the second fighter and back to the first: no battle is a
    // mirror, whoever won the first. The owner moves well after the first
    // guest's picture: from the first guest's select on, as its scene log
    // says.
    std::ofstream(guest_pads, std::ios::binary)
        << PressesUntilTheSelect(200, true, kLeft, 150, true) + PressesUntilTheSelect(200, true, kRight) +
               Presses(100, true);
    std::ofstream(watcher_pads, std::ios::binary) << PressesUntilTheSelect(300, false, kLeft) + Presses(100);
    const std::string chat =
        "1 5C 5\n40 5 5\n"  // the chat button: its window
        "1 5A 5\n40 5 5\n"  // decide: the first message to everyone
        "1 5D 5\n30 5 5\n"  // the log button: the log
        "1 5D 5\n";         // and the member list again
    std::ofstream(owner_pads, std::ios::binary)
        << "? room holds 3 members\n30 5 5\n1 6 5\n60 5 5\n" + chat +
               PressesUntilTheSelect(200, true, kLeft, 300, false, "online select shared, side 1") +
               PressesUntilTheSelect(200, true, kRight) + Presses(100, true);
    WriteReservingSave(root + "/guest2");
    // Each run leaves on its own once its battles are over; the frame
    // limits only bound a run that goes wrong.
    const std::vector<std::string> battles = {"--room-battles", "2", "--online-battle-frames", "600",
                                              "--online-battle-cpu", "--frames", "12000"};
    const std::string guest1_log = root + "/guest1_scenes.txt";
    std::vector<std::string> args = {"--room-host", "3", "--room-rules", "0,0,0", "--pads", owner_pads,
                                     "--follow-scene-log", guest1_log};
    args.insert(args.end(), battles.begin(), battles.end());
    const std::unique_ptr<RunningGame> owner = testsupport::StartNamedOnlineGame(server, root + "/owner", "Owner", args);
    std::smatch m;
    const std::regex hosting("--room: hosting room ([0-9]+) of 3 slots\n");
    ASSERT_TRUE(owner->WaitForOutput(hosting, deadline)) << owner->Report();
    const std::string out = owner->OutputSoFar();
    ASSERT_TRUE(std::regex_search(out, m, hosting));
    const std::string lobby = m[1];
    args = {"--room-join", lobby, "--pads", guest_pads, "--scene-log", guest1_log};
    args.insert(args.end(), battles.begin(), battles.end());
    // The first guest draws the frame of its picture.
    testsupport::OnlineGameStart drawn;
    drawn.address_in_settings = false;
    drawn.name = "Guest1";
    drawn.draw = true;
    const std::unique_ptr<RunningGame> guest1 = testsupport::StartOnlineGame(server, root + "/guest1", args, drawn);
    ASSERT_TRUE(
        guest1->WaitForOutput(std::regex("--room: in the room in slot 1, owner slot 0, order 0,1\n"), deadline))
        << guest1->Report();
    args = {"--room-join", lobby, "--pads", watcher_pads};
    args.insert(args.end(), battles.begin(), battles.end());
    const std::unique_ptr<RunningGame> guest2 = testsupport::StartNamedOnlineGame(server, root + "/guest2", "Guest2", args);
    const std::regex whole("--room: in the room in slot ([0-2]), owner slot 0, order 0,1,2\n");
    RunningGame* games[3] = {owner.get(), guest1.get(), guest2.get()};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(games[i]->WaitForOutput(whole, deadline)) << i << "\n" << games[i]->Report();
      const std::string text = games[i]->OutputSoFar();
      ASSERT_TRUE(std::regex_search(text, m, whole));
      EXPECT_EQ(m[1], std::to_string(i)) << text;
    }
    GameRun runs[3];
    for (int i = 2; i >= 0; --i) {
      runs[i] = games[i]->WaitUntil(deadline);
      EXPECT_EQ(runs[i].exit_code, 0) << i << ": " << runs[i].Ending() << "\n" << runs[i].out << runs[i].err;
    }
    std::string texts[3];
    for (int i = 0; i < 3; ++i) texts[i] = runs[i].out;
    for (int i = 0; i < 3; ++i) {
      const std::string& text = texts[i];
      EXPECT_NE(text.find("--room: phase 19\n"), std::string::npos) << text;
      EXPECT_NE(text.find("--room: room screen: open in slot "), std::string::npos) << text;
      // Nothing anyone heard was refused as malformed or from the wrong
      // sender: the protocol's own traffic passes its checks.
      EXPECT_TRUE(std::regex_search(text, std::regex("--room: messages [1-9][0-9]*, malformed 0, wrong sender 0, "
                                                     "other types 0, join packets refused 0\n")))
          << text;
    }
    // The guests join by way of phase 4 (the join request) and 5 (the
    // announcement); the owner's room is idle from its opening.
    EXPECT_NE(texts[2].find("--room: phase 4\n--room: phase 5\n--room: phase 19\n"), std::string::npos);
    EXPECT_EQ(texts[0].find("--room: phase 4\n"), std::string::npos);
    // The owner's room counts its sets by the settings record it was made
    // with; its pick went to everyone (else the battles would differ).
    EXPECT_NE(texts[0].find("--room: room screen: set rules: length 0, rotation 0, idle 0, in a row 0\n"),
              std::string::npos)
        << texts[0];
    EXPECT_NE(texts[0].find("--room: room screen: fighter "), std::string::npos) << texts[0];
    // The first battle: the owner and the first guest, ready on their
    // screens; the second guest watches.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(texts[i].find("--room: room screen: player 1 is ready\n"), std::string::npos) << i << texts[i];
      EXPECT_NE(texts[i].find("--room: room screen: player 2 is ready\n"), std::string::npos) << i << texts[i];
    }
    EXPECT_EQ(SeatIn(texts[0], 1), 0) << texts[0];
    EXPECT_EQ(SeatIn(texts[1], 1), 1) << texts[1];
    EXPECT_EQ(SeatIn(texts[2], 1), -1) << texts[2];
    EXPECT_NE(texts[0].find(", 1 watching here\n"), std::string::npos) << texts[0];
    // Both battles end alike everywhere: the same frame, winner and state;
    // the computer decided them.
    std::string first[3];
    for (int n = 1; n <= 2; ++n) {
      first[n] = BattleLine(texts[0], n);
      ASSERT_FALSE(first[n].empty()) << n << "\n" << runs[0].out << runs[0].err << runs[1].out << runs[2].out;
      EXPECT_EQ(first[n].find("winner none"), std::string::npos) << first[n];
      for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(BattleLine(texts[i], n), first[n]) << i << " battle " << n << "\n" << runs[i].err;
      }
    }
    // The first battle's winner keeps a seat and shows the win mark, the
    // loser the lose mark, on every screen; the loser goes to the back of
    // the line, the watcher takes its seat.
    const bool owner_won = first[1].find("winner 1P") != std::string::npos;
    const int winner = owner_won ? 0 : 1, loser = owner_won ? 1 : 0;
    const std::string order_after = owner_won ? "0,2,1" : "2,1,0";
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(texts[i].find("--room: room screen: win mark on player " + std::to_string(winner + 1) + " (slot " +
                              std::to_string(winner) + ")\n"),
                std::string::npos)
          << i << texts[i];
      EXPECT_NE(texts[i].find("--room: room screen: lose mark on player " + std::to_string(loser + 1) + " (slot " +
                              std::to_string(loser) + ")\n"),
                std::string::npos)
          << i << texts[i];
      EXPECT_NE(texts[i].find("--room: room screen: order " + order_after + ", here "), std::string::npos)
          << i << texts[i];
    }
    EXPECT_EQ(SeatIn(texts[loser], 2), -1) << texts[loser];
    EXPECT_EQ(SeatIn(texts[winner], 2), winner) << texts[winner];
    EXPECT_EQ(SeatIn(texts[2], 2), loser) << texts[2];
    // Each came back to the room after each battle: the way back ends in
    // phase 19 again, twice.
    const std::regex back("--room: battle [12] over [^\n]*\n(--room: [^\n]*\n)*?--room: phase 19\n");
    for (int i = 0; i < 3; ++i) {
      const auto begin = std::sregex_iterator(texts[i].begin(), texts[i].end(), back);
      EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 2) << i << "\n" << texts[i];
    }
    // Each battle's two players picked on one versus select, each on its
    // seat, each cursor starting on the pick the other brought into the
    // room; each moved on from it live (the other saw the moves) and
    // decided. The owner's record of both picks, the same on the players'
    // machines, is what every machine fought or watched.
    const std::regex battle_line("online battle: the room's battle, seat (-?[01]), [a-z]+ [0-9a-f]+, ([^\n]+), [0-9]+ "
                                 "watching here\n");
    for (int n = 1; n <= 2; ++n) {
      std::string agreed;
      for (int i = 0; i < 3; ++i) {
        const std::string& text = texts[i];
        // The battle line of battle n on this machine.
        size_t line_at = text.find("online battle: the room's battle, seat ");
        if (n == 2 && line_at != std::string::npos) line_at = text.find("online battle: the room's battle, seat ", line_at + 1);
        ASSERT_NE(line_at, std::string::npos) << i << "\n" << text;
        std::smatch b;
        const std::string line = text.substr(line_at, text.find('\n', line_at) + 1 - line_at);
        ASSERT_TRUE(std::regex_search(line, b, battle_line)) << line;
        const std::string fought_picks = b[2].str();
        const int seat = std::stoi(b[1].str());
        // The select that came before this battle on this machine.
        const size_t previous_battle = n == 1 ? 0 : text.rfind("--room: battle 1 over", line_at);
        const size_t opened = text.find("--room: battle " + std::to_string(n) + "'s versus select opens, seat ",
                                        previous_battle == std::string::npos ? 0 : previous_battle);
        if (seat < 0) {
          EXPECT_TRUE(opened == std::string::npos || opened > line_at) << "a watcher picks nothing\n" << text;
          continue;
        }
        ASSERT_NE(opened, std::string::npos) << i << " battle " << n << "\n" << text;
        EXPECT_LT(opened, line_at) << text;
        const std::string picks = PicksAfter(text, "character select: the agreed picks are ", opened);
        ASSERT_FALSE(picks.empty()) << i << " battle " << n << "\n" << text << runs[i].err;
        EXPECT_LT(text.find("character select: the agreed picks are ", opened), line_at);
        if (agreed.empty()) agreed = picks;
        EXPECT_EQ(picks, agreed) << "both players hold the owner's record, battle " << n;
        EXPECT_EQ(fought_picks, picks) << i << " fought what was agreed, battle " << n;
        // Its cursor moved on from where it started, and the other saw it.
        const size_t over = text.find("character select: the agreed picks are ", opened);
        const std::string select = text.substr(opened, over - opened);
        EXPECT_GE(CountOf(select, "character select: the peer's cursor is on "), 1u) << i << "\n" << select;
        // The first guest's select opened before the owner moved (the owner
        // waits for it): it saw the owner's cursor where it started, moved
        // on and come back.
        if (n == 1 && i == 1) {
          EXPECT_GE(CountOf(select, "character select: the peer's cursor is on "), 3u) << select;
        }
        EXPECT_EQ(CountOf(select, "character select: the peer's cursor decided "), 1u) << i << "\n" << select;
        EXPECT_NE(select.find("character select: the room's players pick on one select, this machine's seat " +
                              std::to_string(seat) + " against "),
                  std::string::npos)
            << select;
      }
      ASSERT_FALSE(agreed.empty()) << "battle " << n;
      for (int i = 0; i < 3; ++i) EXPECT_NE(texts[i].find(", " + agreed + ", "), std::string::npos) << i << "\n" << texts[i];
    }
    // The first battle's player 2, on its select before either moved.
    {
      std::ifstream shot_file(root + "/guest1/ScreenShot/00000000.bmp", std::ios::binary);
      const std::string bmp((std::istreambuf_iterator<char>(shot_file)), std::istreambuf_iterator<char>());
      gfx::DecodedImage shot;
      ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << texts[1];
      EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                          std::string(GAME_SOURCE_DIR) + "/tests/online/data/room_select_seat1.png"),
                0);
    }
    // The watcher of each battle sees the room's shared input display over
    // it (the room offers it: its spectators row lets members watch), and
    // its decide presses switch it off and on again; the fighters see no
    // overlay. The display listed both fighters' inputs, and it rode in
    // every machine's images alike (the checksums above agree).
    const std::regex rows("online battle: the input display lists ([0-9]+) and ([0-9]+) rows\n");
    for (int i = 0; i < 3; ++i) {
      const int watched = (SeatIn(texts[i], 1) == -1 ? 1 : 0) + (SeatIn(texts[i], 2) == -1 ? 1 : 0);
      EXPECT_EQ(CountOf(texts[i], "online battle: watching, the input display shown, the replay "),
                static_cast<size_t>(watched))
          << i << "\n" << texts[i];
      EXPECT_EQ(CountOf(texts[i], "online battle: watching, the input display is off\n") > 0, watched > 0)
          << i << "\n" << texts[i];
      EXPECT_EQ(CountOf(texts[i], "online battle: watching, the input display is on\n") > 0, watched > 0)
          << i << "\n" << texts[i];
      int listed = 0;
      for (auto it = std::sregex_iterator(texts[i].begin(), texts[i].end(), rows); it != std::sregex_iterator(); ++it) {
        ++listed;
        EXPECT_GT(std::stoi((*it)[1].str()), 0) << i << "\n" << texts[i];
        EXPECT_GT(std::stoi((*it)[2].str()), 0) << i << "\n" << texts[i];
      }
      EXPECT_EQ(listed, 2) << i << "\n" << texts[i];
    }
    EXPECT_EQ(CountOf(texts[winner], "online battle: watching"), 0u) << texts[winner];
    // Every battle of the room, fought or watched, was set up as a room's
    // battle.
    for (int i = 0; i < 3; ++i) {
      const size_t battles = (SeatIn(texts[i], 1) != -2 ? 1u : 0u) + (SeatIn(texts[i], 2) != -2 ? 1u : 0u);
      EXPECT_EQ(CountOf(texts[i], "online battle: the battle is fought as a room's battle\n"), battles)
          << i << "\n" << texts[i];
    }
    // The fighters of each battle drew the ping bar, from the session's
    // measure of the round trip (on one machine's loopback it may take under
    // a millisecond); its watcher, who plays no side, draws none.
    const std::regex pings("online battle: the ping bar shows (-?[0-9]+)ms\n");
    for (int i = 0; i < 3; ++i) {
      const int fought = (SeatIn(texts[i], 1) >= 0 ? 1 : 0) + (SeatIn(texts[i], 2) >= 0 ? 1 : 0);
      int shown = 0;
      for (auto it = std::sregex_iterator(texts[i].begin(), texts[i].end(), pings); it != std::sregex_iterator(); ++it) {
        ++shown;
        EXPECT_GE(std::stoi((*it)[1].str()), 0) << i << "\n" << texts[i];
      }
      EXPECT_EQ(shown, fought) << i << "\n" << texts[i];
    }
    // The owner's chat reached every member's log, its own too, and its
    // log button showed the log and the member list again.
    EXPECT_EQ(CountOf(texts[0], "--room: room screen: chat: message 0 of category 0 sent\n"), 1u) << texts[0];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(CountOf(texts[i], "--room: room screen: log: slot 0 says message 0 of category 0\n"), 1u)
          << i << "\n" << texts[i];
    }
    EXPECT_EQ(CountOf(texts[0], "--room: room screen: the log shown\n"), 1u) << texts[0];
    EXPECT_EQ(CountOf(texts[0], "--room: room screen: the member list shown\n"), 1u) << texts[0];
    // Two sets of one battle each, counted alike on all three: each says
    // the second set as it ended, one win and one loss in it.
    const std::string sets = SetLines(texts[0]);
    EXPECT_EQ(CountOf(sets, "set 2, slot "), 3u) << sets;
    EXPECT_EQ(CountOf(sets, "set wins 1,"), 1u) << sets;
    EXPECT_EQ(CountOf(sets, "set losses 1\n"), 1u) << sets;
    for (int i = 1; i < 3; ++i) EXPECT_EQ(SetLines(texts[i]), sets) << i << "\n" << texts[i];

    // The first battle's watcher started with its replay reserved, as its
    // replay options say, and kept it once the battle was over.
    EXPECT_EQ(CountOf(texts[2], "online battle: watching, the input display shown, the replay reserved\n"), 1u)
        << texts[2];
    std::smatch kept;
    ASSERT_TRUE(std::regex_search(texts[2], kept,
                                  std::regex("online battle: the watched battle's replay is kept, its file "
                                             "\\./(Replay/[^\n]+\\.rep)\n")))
        << texts[2] << runs[2].err;
    // The kept file is the watched battle's: its fighters, colours and
    // stage (a replay of others is refused), played back to the battle's
    // last frame, where it sums to what the watched battle did: the room's
    // picks said the computer plays both sides, and every machine built
    // the battle so.
    std::smatch fought, summed;
    ASSERT_TRUE(std::regex_search(texts[2], fought,
                                  std::regex("the room's battle, seat -1, watching [0-9a-f]+, ([A-Za-z0-9_]+) \\[([0-9]+)\\] "
                                             "vs ([A-Za-z0-9_]+) \\[([0-9]+)\\]")));
    ASSERT_TRUE(std::regex_search(texts[2], summed,
                                  std::regex("online battle: the match alone sums to ([0-9a-f]+) at battle frame "
                                             "([0-9]+)\n")));
    const int last = std::stoi(summed[2].str());
    std::filesystem::create_directories(root + "/playback");
    const std::string sums = root + "/playback/sums.txt";
    const GameRun played = RunGame({"--runtime-dir", root + "/playback", "--save", root + "/playback", "--headless",
                                    "--no-draw", "--battle", fought[1].str() + "," + fought[3].str(), "--colors",
                                    fought[2].str() + "," + fought[4].str(), "--versus", "--replay",
                                    root + "/guest2/" + kept[1].str(), "--match-checksums", sums, "--frames",
                                    std::to_string(last + 1)});
    ASSERT_EQ(played.exit_code, 0) << played.err;
    EXPECT_NE(played.out.find("battle: frames " + std::to_string(last + 1) + ","), std::string::npos)
        << played.out << played.err;
    std::ifstream sums_file(sums);
    const std::string lines((std::istreambuf_iterator<char>(sums_file)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("\n" + std::to_string(last + 1) + " " + summed[1].str() + "\n"), std::string::npos)
        << "the kept replay does not come to the watched battle's match checksum " << summed[1].str() << " at frame "
        << last + 1 << "\n" << texts[2];
    // The computer's sides fought again: someone is hurt, as in the battle.
    EXPECT_EQ(played.out.find("life 10000 10000"), std::string::npos) << played.out;
    // The second battle's watcher switched the reservation with its
    // presses, each change told, and kept the replay only as it left it.
    const std::string& second = texts[loser];
    const size_t from = second.rfind("online battle: watching, the input display shown, the replay not reserved\n");
    ASSERT_NE(from, std::string::npos) << second;
    const size_t on = second.rfind("online battle: watching, the replay is reserved\n");
    const size_t off = second.rfind("online battle: watching, the replay is not reserved\n");
    EXPECT_NE(on, std::string::npos) << second;
    EXPECT_NE(off, std::string::npos) << second;
    const bool left_reserved = on != std::string::npos && (off == std::string::npos || on > off);
    EXPECT_EQ(CountOf(second, "online battle: the watched battle's replay is kept"), left_reserved ? 1u : 0u)
        << second;
    EXPECT_EQ(CountOf(texts[winner], "the watched battle's replay"), 0u) << texts[winner];
  }
}

}  // namespace room_run_e2e
}  // namespace online
