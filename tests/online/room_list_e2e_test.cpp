// The player-match rooms between two game processes from the plain start,
// through a vrkgame-server this test starts on loopback, driven by scripted
// pads: the first goes through the main menu's network entry to the root
// menu's player match and makes a room from the create menu (its settings
// as the menu first shows them); the second, once that room is made,
// decides the search menu, finds that room on the room list, picks it and is taken in
// as a guest, and the owner's room holds both, each on the room's screen.
// The guest calls up the room's pop-up menu there with the start button,
// looks at the room's settings and closes it with cancel, still in the
// room; it sends the room a chat
// message, which both rooms' logs show, and looks at its log. It asks to
// train while the room waits, says yes and trains; over the training the
// room's entry notice asks for its turn, which it takes. The owner gets
// ready in the room: both players pick live on one versus select (the
// guest's out of its training), and the room's battle of their picks
// follows (the computer plays it,
// cut short; the guest calls the menu up over its versus screen and over
// the battle, each time taking it down again),
// and both come back from it into the room through the result
// window. The owner answers it with decide (its first line: the battle is
// kept as a replay), the guest with cancel (nothing kept) and leaves with
// cancel, back to the search menu, and the owner's room holds the owner
// alone. The guest searches again and lists the room; its owner leaves it
// then, and the guest's pick of the room that went is refused. The maker
// runs --no-draw; the seeker keeps pictures of the room list, the room as
// it sees it (both players' avatars at the seats), its pop-up menu over
// it, the room's settings, the versus select, the menu over the versus
// screen, the result window and the refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "battle/base/replay_file.h"
#include "battle/base/replay_input.h"
#include "gfx/image_codec.h"
#include "support/online_game.h"
#include "support/reference_image.h"
#include "support/room_menu_pads.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The notice bar's rows in the quarter-size picture (their key glyphs turn
// between pad and keyboard on a clock of their own), and the rows' ping
// column (loopback pings differ from run to run).
constexpr int kGuideTop = 166;
constexpr int kGuideBottom = 180;
// The result window's countdown number and its cursor's pulsing bar,
// likewise: the window opens when the battle's length lets it.
struct Band {
  int top, bottom, left, right;
};
constexpr Band kWindowClock[2] = {{80, 96, 204, 232}, {91, 104, 110, 210}};
// The floor's glow at the screen's two edges under the result window: it
// pulses on the room screen's clock, which the way back from a battle
// (through a training, its fade and the title) starts at a frame of its
// own.
constexpr Band kFloorEdges[2] = {{110, 166, 0, 2}, {110, 166, 318, 320}};
// The owner's state line on the member list before the battle: whether the
// owner is ready yet there turns on how far apart the two games started.
constexpr Band kOwnerState = {36, 44, 28, 82};
// The two players' avatars at the seats play their pattern from the frame
// each card was given its player, which the guest's join sets: in the room
// pictures a few of their pixels may differ from the reference, where a
// missing or misplaced avatar differs in well over a hundred.
constexpr Band kAvatars[2] = {{100, 146, 180, 214}, {100, 146, 268, 302}};
constexpr int kAvatarSway = 48;
constexpr int kPingLeft = 195, kPingRight = 228, kPingTop = 40, kPingBottom = 165;

// Each game's script keeps pace with the other through the scene logs:
// where it waits on the other ("&"), the line it waits for is named; where
// it waits on what the room tells it ("?"), likewise. Frames stand only
// between steps of a game's own: a loaded machine stretches the two games'
// frames apart, which waits on marks ride out.
//
// The seeker searches once the maker's room is made.
constexpr const char* kMakerInRoom = "& room entered as its owner\n";
// The list comes up with the room, its picture a while after.
constexpr const char* kListShown = "? room list shows 1 rooms\n";
constexpr int kListLooked = 60;
// The room's screen opens with the join: its picture a while after, then
// the pop-up menu.
constexpr const char* kGuestInRoom = "? room entered as a guest\n";
constexpr int kRoomLooked = 300;
// The pop-up menu: start calls it up, down past the training onto the
// room's settings, decide opens them, cancel closes them and (once back on
// the list) the menu; a picture of the menu and one of the settings.
constexpr const char* kMenu =
    "1 5P 5     # start: the room's menu\n"
    "29 5 5\n"
    "!\n"
    "11 5 5\n"
    "1 2 5      # down past the training\n"
    "10 5 5\n"
    "1 5A 5     # decide: the room's settings\n"
    "30 5 5\n"
    "!\n"
    "10 5 5\n"
    "1 5B 5     # cancel closes them\n"
    "20 5 5\n"
    "1 5B 5     # cancel closes the menu\n"
    "40 5 5\n";
// The training while the room waits: the training button asks, "yes" (up
// onto it, then decide) lets the guest go, and over the training battle
// the entry notice asks for the guest's turn, taken with start and up
// held: the guest is ready, and the owner's readies start the battle.
constexpr const char* kTrain =
    "1 5G 5     # the training button: the room asks\n"
    "40 5 5\n"
    "1 8 5      # up onto yes\n"
    "20 5 5\n"
    "1 5A 5     # yes: the training\n"
    "? room entry notice asks for the turn\n"
    "30 5 5\n";
constexpr const char* kTakeTurn = "1 8P 5     # start with up held: the turn taken\n";
constexpr int kReadyPresses = 8;
// The owner gets ready once the guest is.
constexpr const char* kGuestReady = "? room player 2 ready\n";
// Before the battle both players pick live on one versus select, which
// each game's readies give way to once it opens (the guest's out of its
// training, the owner's out of the room): the guest keeps a picture of it
// before either moves, steps onto the random cell and back, the owner (once
// the guest's select is a while on screen) onto the random cell and on to
// the next fighter; each decides the fighter, its colour and its control.
// The select takes input from its 120th frame.
constexpr int kSelectWait = 3000;
constexpr const char* kAtTheSelect = "> scene 24 character select\n";
constexpr const char* kGuestPicks =
    "150 5 5\n"
    "!\n"
    "10 5 5\n"
    "1 6 5      # right: the random cell\n"
    "20 5 5\n"
    "1 4 5      # left: back on the fighter it brought\n"
    "20 5 5\n1 5A 5\n20 5 5\n1 5A 5\n20 5 5\n1 5A 5\n20 5 5\n";
constexpr const char* kOwnerPicks =
    "& scene 24 character select\n"
    "300 5 5\n"
    "1 6 5      # right: the random cell\n"
    "20 5 5\n"
    "1 6 5      # right: the next fighter\n"
    "20 5 5\n1 5A 5\n20 5 5\n1 5A 5\n20 5 5\n1 5A 5\n20 5 5\n";
// The versus screen of the room's battle comes when the room's start and
// the guest's way back from its training let it: both scripts go on at it
// (from the guest's turn on: its training had one too), and each press
// decide there, which lets the battle begin on both. The guest first
// calls the room's menu up over it, looks at it, presses decide there on
// its first row (grey: the room is not idle), which is the menu's and no
// skip of the screen, and takes it down a while later. The idle frames
// before it only bound the wait: the jump cuts them.
constexpr int kVersusWait = 3000;
constexpr const char* kAtTheVersusScreen = "> scene 15 VS screen\n";
constexpr const char* kMenuOverVersus =
    "50 5 5\n"
    "1 5P 5     # start: the room's menu over the versus screen\n"
    "30 5 5\n"
    "!\n"
    "10 5 5\n"
    "1 5A 5     # decide on the grey training row: nothing\n"
    "60 5 5\n"
    "1 5P 5     # start again takes it down\n"
    "20 5 5\n";
// A while into the battle it calls the menu up over it too.
constexpr const char* kMenuOverBattle =
    "? battle start\n"
    "120 5 5\n"
    "1 5P 5     # start: the room's menu over the battle\n"
    "40 5 5\n"
    "1 5P 5     # start again takes it down\n";
// Back in the room the result window asks, and the seats' ready marks
// from before the battle go; a picture of the window a while after the way
// back, whose frame the room screen's own clock starts on. The guest
// answers it with cancel; the owner, back later (it runs without drawing,
// and the menu's resources, the seats' avatars among them, load again),
// answers its own with decide, and the guest then leaves with cancel (a
// cancel while its seat still read ready would only take the mark back).
constexpr const char* kWindowPicture =
    "? scene 49 network menu\n"
    "? room player 2 not ready\n"
    "262 5 5\n"
    "!\n"
    "10 5 5\n";
constexpr const char* kLeave =
    "1 5B 5     # the result window: cancel answers it\n"
    "& room result window answered\n"
    "30 5 5\n"
    "1 5B 5     # in the room: cancel leaves it\n";
constexpr const char* kOwnerAnswers =
    "? room result window up\n"
    "300 5 5\n"
    "1 5A 5     # the result window: decide answers it\n";
// Back on the search menu the guest searches again and finds the room,
// whose owner then leaves it (the room is gone); the guest's pick of it is
// refused, and the refusal answered.
constexpr const char* kSearchAgain =
    "? room search menu opens\n"
    "40 5 5\n"
    "1 5A 5     # the search menu's first row: the search again\n";
constexpr const char* kOwnerLeaves =
    "& room left\n"
    "& room list shows 1 rooms\n"
    "30 5 5\n"
    "1 5B 5     # the guest has listed the room again: cancel leaves it\n";
constexpr const char* kPickGone =
    "& room left\n"
    "30 5 5\n"
    "1 5A 5     # the room that is gone picked\n"
    "? room list failed\n"
    "100 5 5\n"
    "!\n"
    "10 5 5\n"
    "1 5A 5     # the refusal answered\n";
constexpr int kAfterFrames = 900;
// Each run's frames: its script's and what its waits may hold on a loaded
// machine (the test ends both once the flow is over).
constexpr int kWaitedFrames = 12000;

// The files of a folder (none when it is not there).
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path().string());
  return files;
}

// "A [c] vs B [c]" of the first line that begins with head.
std::string PicksAfter(const std::string& out, const std::string& head) {
  const size_t at = out.find(head);
  if (at == std::string::npos) return std::string();
  const size_t begin = at + head.size();
  return out.substr(begin, out.find('\n', begin) - begin);
}

// The room list, the room, its menu, the result window and the refusal are
// on the seeker's screen at the pictures' marks; they are regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='RoomListEndToEnd.*'
// (look at tests/online/data/room_list*.png before committing them).
TEST(RoomListEndToEnd, OneMakesARoomFromTheCreateMenuTheOtherFindsItOnTheListAndIsTakenIn) {
  const std::string root = MakeTempDir("room_list");
  testsupport::VrkgameServerProcess server(std::filesystem::path(root) / "server");
  VRK_REQUIRE_SERVER(server);
  const std::string maker_dir = root + "/maker";
  const std::string seeker_dir = root + "/seeker";
  const std::string maker_log = maker_dir + "/scenes.txt";
  const std::string seeker_log = seeker_dir + "/scenes.txt";
  const std::string head = testsupport::PadsToNetworkMenu();
  const std::string seeker_pads =
      head + testsupport::kToPlayerMatchPads + kMakerInRoom + testsupport::kFindRoomPads + kListShown +
      testsupport::IdlePads(kListLooked) + "!\n10 5 5\n" + testsupport::kPickRoomPads + kGuestInRoom +
      testsupport::IdlePads(kRoomLooked) + "!\n10 5 5\n" + kMenu + testsupport::kRoomChatPads + kTrain + kTakeTurn +
      testsupport::DecidePresses(kReadyPresses) + testsupport::IdlePads(kSelectWait) + kAtTheSelect + kGuestPicks +
      testsupport::IdlePads(kVersusWait) + kAtTheVersusScreen + kMenuOverVersus + "1 5A 5     # decide: the versus screen gives way\n" + kMenuOverBattle + kWindowPicture +
      kLeave + kSearchAgain + kListShown + kPickGone + testsupport::IdlePads(kAfterFrames);
  // The maker makes the room, gets ready once the guest is, answers its
  // result window after the guest and leaves once the guest has listed the
  // room again.
  const std::string maker_pads = head + testsupport::kToPlayerMatchPads + testsupport::kMakeRoomPads + kGuestReady +
                                 testsupport::DecidePresses(kReadyPresses) + testsupport::IdlePads(kSelectWait) +
                                 kAtTheSelect + kOwnerPicks + testsupport::IdlePads(kVersusWait) + kAtTheVersusScreen + "20 5 5\n" +
                                 "1 5A 5     # decide: the versus screen gives way\n" + kOwnerAnswers + kOwnerLeaves +
                                 testsupport::IdlePads(kAfterFrames + 1200);
  testsupport::MenuPlayer maker_player{maker_dir, "Maker", maker_pads, false,
                                       {"--online-battle-frames", "600", "--online-battle-cpu", "--scene-log",
                                        maker_log, "--follow-scene-log", seeker_log}};
  maker_player.frames = FramesOf(maker_pads) + kWaitedFrames;
  testsupport::MenuPlayer seeker_player{seeker_dir, "Seeker", seeker_pads, true,
                                        {"--online-battle-frames", "600", "--online-battle-cpu", "--scene-log",
                                         seeker_log, "--follow-scene-log", maker_log}};
  seeker_player.frames = FramesOf(seeker_pads) + kWaitedFrames;
  RunningGame maker(testsupport::MenuPlayerArgs(server, maker_player));
  RunningGame seeker(testsupport::MenuPlayerArgs(server, seeker_player));
  // Over once the owner's room has held the guest, come back from the
  // battle, answered its result window and lost the guest again, and the
  // guest's pick of the room that then went was refused and answered (or a
  // game ends). A flow that stops short says where each game stood.
  const auto deadline = Clock::now() + std::chrono::minutes(4);
  bool flow_over = false;
  while (!flow_over && Clock::now() < deadline && maker.Alive() && seeker.Alive()) {
    const std::string held = maker.OutputSoFar();
    const std::string sought_so_far = seeker.OutputSoFar();
    const size_t answered = held.find("network menu: the result window answers ");
    const size_t refused = sought_so_far.find("network menu: the room list failed");
    flow_over = answered != std::string::npos &&
           held.find("network menu: the room holds 1 members\n", answered) != std::string::npos &&
           refused != std::string::npos &&
           sought_so_far.find("network menu: the room list ends", refused) != std::string::npos;
    if (!flow_over) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(flow_over) << "the flow stopped short (" << (Clock::now() >= deadline ? "four minutes passed" : "a game ended")
                    << "); the maker's scene log:\n"
                    << ReadWholeFile(maker_log) << "the seeker's:\n"
                    << ReadWholeFile(seeker_log);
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
  // Two members in the room on the way in and again back from its battle.
  EXPECT_EQ(CountOf(m, "network menu: the room holds 2 members\n"), 2u) << m << made.err;
  // The guest searched, found and joined the room; later it found the
  // room again and picked it once more.
  EXPECT_EQ(CountOf(s, "network menu: searching the rooms, keyword \"\"\n"), 2u) << s << sought.err;
  EXPECT_EQ(CountOf(s, "network menu: the room list shows 1 rooms\n"), 2u) << s << sought.err;
  EXPECT_EQ(CountOf(s, "network menu: joining the room \"Maker\"\n"), 2u) << s;
  EXPECT_EQ(CountOf(s, "network menu: in the room as a guest\n"), 1u) << s << sought.err;
  EXPECT_EQ(CountOf(s, "network menu: the room holds 2 members\n"), 2u) << s << sought.err;
  // Nothing failed on the owner; on the guest only the last pick.
  EXPECT_EQ(CountOf(m, "the room list failed"), 0u) << m;
  EXPECT_EQ(CountOf(s, "the room list failed"), 1u) << s;
  // The guest's pop-up menu came up in the room and its cancel closed it:
  // the guest stayed and got ready after it.
  const size_t menu_open = s.find("network menu: room screen: menu open\n");
  EXPECT_NE(menu_open, std::string::npos) << s;
  EXPECT_EQ(CountOf(s, "network menu: room screen: menu open\n"), 1u) << s;
  EXPECT_EQ(CountOf(s, "network menu: room screen: the room's settings shown\n"), 1u) << s;
  EXPECT_NE(s.find("network menu: room screen: player 2 is ready\n", menu_open == std::string::npos ? 0 : menu_open),
            std::string::npos)
      << s;
  // Its chat window sent the first message to the room: both logs have a
  // line for it, the owner's a line for the guest's coming in too.
  EXPECT_EQ(CountOf(s, "network menu: room screen: chat open\n"), 1u) << s;
  EXPECT_EQ(CountOf(s, "network menu: room screen: chat: message 0 of category 0 sent\n"), 1u) << s;
  for (const std::string* out : {&m, &s}) {
    EXPECT_EQ(CountOf(*out, "network menu: room screen: log: slot 1 says message 0 of category 0\n"), 1u) << *out;
  }
  EXPECT_NE(m.find("network menu: room screen: log: slot 1 came in\n"), std::string::npos) << m;
  EXPECT_NE(s.find("network menu: room screen: the log shown\n"), std::string::npos) << s;
  EXPECT_NE(s.find("network menu: room screen: the member list shown\n"), std::string::npos) << s;
  // The guest asked to train while the room waited and said yes: it left
  // for a training battle of its room fighter, the room going on under
  // it; over the training the entry notice asked for its turn, which it
  // took, and once the owner was ready too the training faded out and the
  // title handed the guest to the room's battle. The owner never trained.
  for (const char* line : {"network menu: room screen: training asked\n",
                           "network menu: room screen: training accepted\n",
                           "network menu: the player trains while the room waits\n",
                           "network menu: room screen: away training\n",
                           "network menu: room screen: entry notice: the turn is the player's\n",
                           "network menu: room screen: entry notice: the turn taken, ready\n",
                           "room training: the room's battle is due; the training fades out\n",
                           "room training: faded out; the title hands over to the room's battle\n",
                           "room training: to the room's battle\n"}) {
    EXPECT_EQ(CountOf(s, line), 1u) << line << s;
  }
  EXPECT_EQ(CountOf(s, "room training: a training battle of "), 1u) << s;
  EXPECT_LT(s.find("room training: a training battle of "), s.find("entry notice: the turn is the player's")) << s;
  // While it waited for its turn the room's line showed over the
  // training's versus screen, then over the training.
  {
    size_t at = s.find("room training: a training battle of ");
    for (const char* line :
         {"versus screen: the room line reads \"Waiting for your turn in the room...\" by the turning mark\n",
          "room training: the room line reads \"Waiting for your turn in the room...\" by the turning mark\n"}) {
      EXPECT_EQ(CountOf(s, line), 1u) << line << s;
      const size_t next = at == std::string::npos ? at : s.find(line, at);
      EXPECT_NE(next, std::string::npos) << line << " missing or out of order\n" << s;
      at = next;
    }
  }
  EXPECT_LT(s.find("room training: to the room's battle\n"), s.find("network menu: the room's battle begins")) << s;
  // Before the battle its two players picked live on one versus select:
  // each game's opened from the room's screen once (the guest's out of its
  // training), each saw the other's cursor move and decide, both agreed
  // the same picks before the battle began, and the battle fought them
  // (the owner's moved on to another fighter than the one it brought).
  for (const std::string* out : {&m, &s}) {
    EXPECT_EQ(CountOf(*out, "network menu: room screen: versus select due\n"), 1u) << *out;
    EXPECT_EQ(CountOf(*out, "network menu: the room's versus select is due\n"), 1u) << *out;
    EXPECT_EQ(CountOf(*out, "character select: the peer's cursor decided "), 1u) << *out;
    EXPECT_LT(out->find("character select: the agreed picks are "), out->find("network menu: the room's battle begins"))
        << *out;
  }
  EXPECT_EQ(CountOf(m, "network menu: the room's versus select opens, seat 0\n"), 1u) << m;
  EXPECT_EQ(CountOf(s, "network menu: the room's versus select opens, seat 1\n"), 1u) << s;
  EXPECT_LT(s.find("network menu: room screen: away training\n"), s.find("network menu: room screen: versus select due"))
      << s;
  // The guest saw the owner's cursor leave its start and come to rest; the
  // owner saw the guest's step off and back.
  EXPECT_GE(CountOf(s, "character select: the peer's cursor is on "), 2u) << s;
  EXPECT_GE(CountOf(m, "character select: the peer's cursor is on "), 2u) << m;
  const std::string agreed = PicksAfter(m, "character select: the agreed picks are ");
  EXPECT_FALSE(agreed.empty()) << m;
  EXPECT_EQ(PicksAfter(s, "character select: the agreed picks are "), agreed) << s;
  EXPECT_EQ(CountOf(m, "room training:"), 0u) << m;
  EXPECT_EQ(CountOf(m, "the room line reads"), 0u) << m;
  // Over the versus screen the guest's menu came up and went again, and
  // its decide then let the battle begin.
  const size_t versus_menu = s.find("network menu: the room's menu opens over the versus screen\n");
  EXPECT_NE(versus_menu, std::string::npos) << s;
  EXPECT_NE(s.find("network menu: the room's menu is gone over the versus screen\n",
                   versus_menu == std::string::npos ? 0 : versus_menu),
            std::string::npos)
      << s;
  // The guest's scene log follows it: into the room, the menu over the
  // versus screen, the battle, the menu over it, and out of the room; the
  // owner's menu never came up.
  const std::string seeker_scenes = ReadWholeFile(seeker_dir + "/scenes.txt");
  size_t at = 0;
  for (const char* line : {" room entered as a guest\n", " online select shared, side 1\n", " scene 24 character select\n",
                           " scene 15 VS screen\n", " room menu up over VS screen\n",
                           " room menu gone over VS screen\n", " battle start demo_b demo_a versus\n",
                           " room menu up over battle\n", " room menu gone over battle\n", " scene 49 network menu\n",
                           " room left\n"}) {
    at = seeker_scenes.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing or out of order\n" << seeker_scenes;
  }
  // The decide pressed into the menu skipped no versus screen: the menu
  // was taken down while the screen still showed, and only the decide
  // after it let the screen fade (30 frames) into the battle. A skip would
  // have ended the screen under the menu, whose scene's end takes the menu
  // down with it.
  const auto logged_at = [&seeker_scenes](const std::string& line, size_t from) {
    const size_t found = seeker_scenes.find(" " + line + "\n", from);
    if (found == std::string::npos) return std::make_pair(-1L, found);
    const size_t start = seeker_scenes.rfind('\n', found);
    return std::make_pair(std::atol(seeker_scenes.c_str() + (start == std::string::npos ? 0 : start + 1)), found);
  };
  const auto menu_gone = logged_at("room menu gone over VS screen", 0);
  const auto battle_on = logged_at("scene 1 battle", menu_gone.second == std::string::npos ? 0 : menu_gone.second);
  ASSERT_NE(battle_on.second, std::string::npos) << seeker_scenes;
  EXPECT_GE(battle_on.first - menu_gone.first, 30) << seeker_scenes;
  const std::string maker_scenes = ReadWholeFile(maker_dir + "/scenes.txt");
  EXPECT_NE(maker_scenes.find(" room entered as its owner\n"), std::string::npos) << maker_scenes;
  EXPECT_EQ(maker_scenes.find(" room menu up"), std::string::npos) << maker_scenes;
  // Over the battle the guest's menu came up and went again; the owner's
  // never did.
  const size_t popup = s.find("network menu: the room's menu opens over the battle\n");
  EXPECT_NE(popup, std::string::npos) << s;
  EXPECT_NE(s.find("network menu: the room's menu is gone over the battle\n", popup == std::string::npos ? 0 : popup),
            std::string::npos)
      << s;
  EXPECT_EQ(CountOf(m, "network menu: the room's menu opens over"), 0u) << m;
  // On the room's screen both got ready; the room's battle followed, the
  // owner player 1, the guest player 2, and it ended alike on both.
  for (const std::string* out : {&m, &s}) {
    EXPECT_EQ(CountOf(*out, "network menu: room screen: player 1 is ready\n"), 1u) << *out;
    EXPECT_EQ(CountOf(*out, "network menu: room screen: player 2 is ready\n"), 1u) << *out;
    EXPECT_EQ(CountOf(*out, "network menu: the room's battle is due\n"), 1u) << *out;
  }
  EXPECT_EQ(CountOf(m, "network menu: the room's battle begins, seat 0\n"), 1u) << m << made.err;
  EXPECT_EQ(CountOf(s, "network menu: the room's battle begins, seat 1\n"), 1u) << s << sought.err;
  std::smatch over;
  const std::regex over_line("online battle: the room's battle is over at (battle frame [0-9]+, winner [^,]+, "
                             "checksum [0-9a-f]+)\n");
  ASSERT_TRUE(std::regex_search(m, over, over_line)) << m << made.err;
  const std::string ending = over[1];
  EXPECT_EQ(ending.find("winner none"), std::string::npos) << ending;
  ASSERT_TRUE(std::regex_search(s, over, over_line)) << s << sought.err;
  EXPECT_EQ(over[1], ending);
  // Both came back into the room through the result window, where the
  // winner and the loser wear their marks.
  const bool owner_won = ending.find("winner 1P") != std::string::npos;
  for (const std::string* out : {&m, &s}) {
    const size_t back = out->find("network menu: back from the room's battle (return 0)\n");
    ASSERT_NE(back, std::string::npos) << *out;
    const size_t answer = out->find("network menu: the result window answers ", back);
    EXPECT_NE(answer, std::string::npos) << *out;
    EXPECT_NE(out->find("network menu: the room is in phase 19\n", answer == std::string::npos ? back : answer),
              std::string::npos)
        << *out;
    EXPECT_NE(out->find(std::string("network menu: room screen: win mark on player ") + (owner_won ? "1" : "2"), back),
              std::string::npos)
        << *out;
    EXPECT_NE(out->find(std::string("network menu: room screen: lose mark on player ") + (owner_won ? "2" : "1"), back),
              std::string::npos)
        << *out;
  }
  // The owner's first line kept the room's battle as a replay, in its save
  // folder's ./Replay, a whole file of the two fighters; the guest's cancel
  // kept nothing.
  EXPECT_EQ(CountOf(m, "network menu: the room's battle is kept as a replay: "), 1u) << m << made.err;
  EXPECT_EQ(CountOf(s, "as a replay: "), 0u) << s;
  const std::vector<std::string> kept = FilesIn(maker_dir + "/Replay");
  ASSERT_EQ(kept.size(), 1u) << m << made.err;
  const std::string bytes = ReadWholeFile(kept[0]);
  battle::ReplayHeader header;
  battle::ReplayInputData replay;
  std::string why;
  ASSERT_TRUE(battle::ReplayFile_Deserialize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &header,
                                             &replay, &why))
      << kept[0] << ": " << why;
  EXPECT_FALSE(replay.rounds.empty()) << kept[0];
  EXPECT_TRUE(FilesIn(seeker_dir + "/Replay").empty());
  // The guest left: the owner's room is its own again, and the guest is
  // back on the search menu it came from.
  const size_t two = m.find("network menu: the room holds 2 members\n");
  EXPECT_NE(m.find("network menu: the room holds 1 members\n", two == std::string::npos ? 0 : two), std::string::npos)
      << m;
  EXPECT_EQ(CountOf(s, "network menu: the player leaves the room\n"), 1u) << s;
  EXPECT_NE(s.find("network menu: the player leaves the room\n", s.find("the result window answers")),
            std::string::npos)
      << s;
  EXPECT_EQ(CountOf(s, "network menu: leaving the room\n"), 1u) << s;
  EXPECT_EQ(CountOf(s, "network menu: the player-match search menu opens\n"), 2u) << s << sought.err;
  // The owner then left its room, which went with it: the guest's pick of
  // it from the list it had searched again is refused with the join's
  // words, the session is left and, once the player has read them, the
  // list ends for the player-match menu.
  const size_t listed_again = s.rfind("network menu: the room list shows 1 rooms\n");
  const size_t owner_left = m.find("network menu: the player leaves the room\n");
  ASSERT_NE(owner_left, std::string::npos) << m;
  EXPECT_NE(m.find("network menu: leaving the room\n", owner_left), std::string::npos) << m;
  const size_t refused = s.find("network menu: the room list failed (kind 6), message 35\n", listed_again);
  ASSERT_NE(refused, std::string::npos) << s << sought.err;
  EXPECT_NE(s.find("network menu: joining the room \"Maker\"\n", listed_again), std::string::npos) << s;
  EXPECT_EQ(s.find("network menu: in the room as a guest\n", listed_again), std::string::npos) << s;
  EXPECT_NE(s.find("network menu: the room list ends (result 2)\n", refused), std::string::npos) << s;

  // The room list, the room as the guest sees it (both members, the guest
  // not ready yet), its pop-up menu over it, the room's settings as the
  // owner made them, the versus select before either player moved, the
  // menu over the versus screen, the result window over the room after
  // the battle and the refusal of the room that went.
  const char* const pictures[8] = {"room_list.png",          "room_list_room.png",
                                   "room_list_room_menu.png", "room_list_room_settings.png",
                                   "room_list_select.png",   "room_list_versus_menu.png",
                                   "room_list_result_window.png", "room_list_refused.png"};
  constexpr int kResultWindowShot = 6;
  for (int k = 0; k < 8; ++k) {
    const std::string bmp = ReadWholeFile(seeker_dir + "/ScreenShot/0000000" + std::to_string(k) + ".bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << k << sought.err;
    std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    for (size_t p = static_cast<size_t>(kGuideTop) * gfx::kRefW; p < static_cast<size_t>(kGuideBottom) * gfx::kRefW;
         ++p)
      small[p] = 0xFF000000u;
    for (int y = kPingTop; y < kPingBottom && k == 0; ++y)
      for (int x = kPingLeft; x < kPingRight; ++x) small[static_cast<size_t>(y) * gfx::kRefW + x] = 0xFF000000u;
    for (int y = kOwnerState.top; y < kOwnerState.bottom && (k >= 1 && k <= 3); ++y)
      for (int x = kOwnerState.left; x < kOwnerState.right; ++x)
        small[static_cast<size_t>(y) * gfx::kRefW + x] = 0xFF000000u;
    for (const Band& band : kFloorEdges) {
      for (int y = band.top; y < band.bottom && k == kResultWindowShot; ++y)
        for (int x = band.left; x < band.right; ++x) small[static_cast<size_t>(y) * gfx::kRefW + x] = 0xFF000000u;
    }
    for (const Band& band : kWindowClock) {
      for (int y = band.top; y < band.bottom && k == kResultWindowShot; ++y)
        for (int x = band.left; x < band.right; ++x) small[static_cast<size_t>(y) * gfx::kRefW + x] = 0xFF000000u;
    }
    const std::string reference = std::string(GAME_SOURCE_DIR) + "/tests/online/data/" + pictures[k];
    if (((k >= 1 && k <= 3) || k == kResultWindowShot) && std::getenv("GFX_WRITE_REFERENCE") == nullptr) {
      std::ifstream in(reference, std::ios::binary);
      const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      gfx::DecodedImage ref;
      ASSERT_TRUE(gfx::DecodePng(png.data(), png.size(), &ref) && ref.pixels.size() == small.size()) << reference;
      for (const Band& band : kAvatars) {
        int swayed = 0;
        for (int y = band.top; y < band.bottom; ++y) {
          for (int x = band.left; x < band.right; ++x) {
            const size_t i = static_cast<size_t>(y) * gfx::kRefW + x;
            for (int c = 0; c < 32; c += 8) {
              const int d = static_cast<int>((small[i] >> c) & 255) - static_cast<int>((ref.pixels[i] >> c) & 255);
              if (d > 2 || d < -2) {
                ++swayed;
                break;
              }
            }
            small[i] = ref.pixels[i];
          }
        }
        EXPECT_LE(swayed, kAvatarSway) << pictures[k] << ": the avatar at x " << band.left;
      }
    }
    EXPECT_EQ(gfx::CompareWithReference(small, reference), 0) << pictures[k];
  }
}

}  // namespace
