// The game binary's own switches: every way a battle run can be wrong is
// refused with its reason before anything starts. The end-to-end tests check
// through the binary that a refused run exits with 2 and creates nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_main.h"

namespace {

// argv[0] and the switches, over the defaults main() sets.
app::CommandLine Read(const std::vector<std::string>& args, bool* starts) {
  // Slot 0 stands for the program name, which a real argv carries, so the switches under test
  // begin at index 1.
  std::vector<const char*> argv = {"vrkgame"};
  // The pointers borrow the strings' own storage. args is a reference to the caller's vector,
  // which lives until the call is over, so they stay valid while the switches are read.
  for (const std::string& a : args) argv.push_back(a.c_str());
  // A new CommandLine for each call, so a case that reads several lines in a row compares each
  // against fresh defaults and not against what the line before it set.
  app::CommandLine line;
  // The defaults have to be in place before the read, which works on top of them. The data root is
  // the one holding demo_a and demo_b, the fighters the cases name.
  line.options.data_root = GAME_DATA_ROOT;
  line.options.headless = true;
  *starts = app::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), &line);
  // The verdict goes out through starts and the details through the returned line. A refused line
  // therefore still reaches the caller with its error text, and a help request with the text to
  // print.
  return line;
}

// A fresh folder for a case's files, gone with the case.
struct CommandLineFolder {
  // mkdtemp writes the final name over the X's, so the template must be a writable array and not a
  // string literal. It returns null when no folder could be made, and path then keeps its
  // fallback.
  CommandLineFolder() {
    char templ[] = "/tmp/vrk_command_line_XXXXXX";
    if (mkdtemp(templ) != nullptr) path = templ;
  }
  // Removal runs when the case leaves its scope, also when an ASSERT returns from it early. The
  // error_code overload reports a failed removal through its argument instead of throwing out of a
  // destructor.
  ~CommandLineFolder() {
    std::error_code ignored;
    // With the fallback still in path there is no folder of our own, and removing it would delete
    // the machine's shared /tmp with everything in it.
    if (path != "/tmp") std::filesystem::remove_all(path, ignored);
  }
  // The value kept when mkdtemp fails: the cases can still build file names below it. The
  // destructor compares against this same text, so the two must change together.
  std::string path = "/tmp";
};

// Returns the full path so that a case can put it both into a switch and into the message it
// expects. The folder must exist already, and a file of the same name is overwritten.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  // The stream is a temporary, destroyed at the end of this statement. The text is therefore
  // flushed and the file closed before the path is handed to anything that reads it.
  std::ofstream(path) << text;
  return path;
}

// One table of whole switch lines, each with the refusal it must meet. A new switch or limit gets
// its row here, and a reworded refusal has to be reworded here too.
TEST(CommandLine, RefusedRunsNameTheirReason) {
  // Declared before the table and alive until after the loop, because the rows hold paths into
  // this folder and the reads open them. dir is only a reference to its path.
  const CommandLineFolder folder;
  const std::string& dir = folder.path;
  const std::string bad = WriteFile(dir, "bad.txt", "10 5 5\n\n# next is wrong\n5 6 4X\n");
  // One valid entry, for rows that must be refused because of their switches and not because of
  // the script. It also serves as a file that exists but is no replay.
  const std::string good = WriteFile(dir, "good.txt", "1 5 5\n");
  // The middle line begins with &, a wait on the other game. This script is well formed, so the
  // row using it is refused only because --follow-scene-log is absent.
  const std::string peer_wait = WriteFile(dir, "peer.txt", "1 5 5\n& room left\n1 5A 5\n");
  // message is a piece of the expected error, not its whole text. Short ones such as "give one"
  // fit several refusals, so a row with a longer piece pins its reason more tightly.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Numeric rows sit just outside their limits: 4294967296 is one above the largest 32-bit seed,
  // 2147483648 one above the largest signed 32-bit frame, 47 one above the last colour, 65 letters
  // one above the longest tag, and 1 and 10 enclose the room's 2 to 9. Paths below /no/such fail
  // to open for writing because their parent folder does not exist. The .invalid hosts use a
  // top-level name reserved never to resolve.
  const std::vector<Case> cases = {
      {{"--battle", "demo_a,demo_b", "--inputs", bad},
       bad + ": line 4: player 2's input \"4X\": 'X' is not a button (A, B, C, D, P, E, F, G or R)"},
      {{"--battle", "demo_a,demo_b", "--inputs", dir + "/missing.txt"}, dir + "/missing.txt: cannot be read"},
      {{"--battle", "demo_a,nobody"}, "--battle: no fighter \"nobody\""},
      {{"--battle", "demo_a"}, "--battle wants two fighters, as A,B"},
      {{"--battle", "demo_a,demo_b", "--inputs", good, "--random-inputs", "3"}, "give one"},
      {{"--battle", "demo_a,demo_b", "--random-inputs", "seven"}, "--random-inputs wants a seed"},
      {{"--battle", "demo_a,demo_b", "--screenshot-at", "5,0"}, "--screenshot-at wants frame numbers from 1 up"},
      {{"--battle", "demo_a,demo_b", "--screenshot-at", "5", "--no-draw"}, "which --no-draw does not draw"},
      {{"--inputs", good, "--pads", good}, "--inputs and --pads both play the pads: give one"},
      {{"--inputs", bad}, bad + ": line 4: "},
      {{"--random-inputs", "3"}, "need --battle A,B"},
      {{"--scene-log", dir + "/no/such/scenes.txt"}, "--scene-log: " + dir + "/no/such/scenes.txt cannot be written"},
      // A wait on the other game reads its log, which is named; a log
      // named is only read by a pad script's waits.
      {{"--pads", peer_wait}, "--pads: " + peer_wait + " waits on the other game (\"&\"), whose log --follow-scene-log names"},
      {{"--follow-scene-log", dir + "/other.txt"}, "--follow-scene-log is read by a pad script's waits: give --pads"},
      {{"--seed", "seven"}, "--seed wants a number from 0 to 4294967295"},
      {{"--seed", "4294967296"}, "--seed wants a number from 0 to 4294967295"},
      {{"--battle", "demo_a,demo_b", "--synctest", "0"}, "--synctest wants a check distance from 1 to 15"},
      {{"--battle", "demo_a,demo_b", "--synctest", "16"}, "--synctest wants a check distance from 1 to 15"},
      {{"--synctest", "3"}, "need --battle A,B"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,127.0.0.1:7001"}, "--netplay needs --side 0"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000"}, "--netplay wants LOCAL_PORT,PEER_HOST:PEER_PORT"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,h:7001", "--side", "1", "--spectators", "1"},
       "only the host takes spectators"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,h:7001", "--side", "0", "--spectator-wait", "3"},
       "--spectator-wait is how long a host waits for its --spectators: it needs them"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,h:7001", "--side", "0", "--sign-in-only"},
       "--sign-in-only reads a --lobby run's player record and fights nothing: it needs --lobby, not --rank"},
      {{"--battle", "demo_a,demo_b", "--lobby", "t", "--side", "0", "--rank", "--sign-in-only"},
       "--sign-in-only reads a --lobby run's player record and fights nothing: it needs --lobby, not --rank"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,h:7001", "--side", "0", "--spectators", "1",
        "--spectator-wait", "31"},
       "--spectator-wait wants seconds from 1 to 30 (not \"31\")"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,h:7001", "--side", "0", "--spectators", "1",
        "--spectator-wait", "0"},
       "--spectator-wait wants seconds from 1 to 30"},
      {{"--battle", "demo_a,demo_b", "--spectate", "localhost"}, "--spectate wants an address as HOST:PORT"},
      {{"--battle", "demo_a,demo_b", "--loss-pct", "2"}, "they need --netplay or --spectate"},
      {{"--battle", "demo_a,demo_b", "--delay-ms", "5000"}, "--delay-ms wants a number from 0 to 1000"},
      {{"--battle", "demo_a,demo_b", "--cpu", "3"}, "--cpu wants the players the computer plays: 1, 2 or 1,2"},
      {{"--battle", "demo_a,demo_b", "--cpu", "1", "--cpu-level", "5"}, "--cpu-level wants a level from 0 to 4"},
      {{"--cpu", "1,2"}, "need --battle A,B"},
      {{"--battle", "demo_a,demo_b", "--colors", "3"}, "--colors wants the two fighters' colours from 0 to 46"},
      {{"--battle", "demo_a,demo_b", "--colors", "3,47"}, "--colors wants the two fighters' colours from 0 to 46"},
      {{"--colors", "3,0"}, "need --battle A,B"},
      {{"--versus"}, "need --battle A,B"},
      // A pad script's run takes checksums of the battles it reaches, and
      // nothing else of a battle run.
      {{"--checksums", dir + "/sums.txt"}, "need --battle A,B"},
      {{"--pads", good, "--checksums", dir + "/no/such/sums.txt"}, "--checksums: " + dir + "/no/such/sums.txt cannot be written"},
      {{"--pads", good, "--checksums", dir + "/sums.txt", "--colors", "3,3"}, "need --battle A,B"},
      // A replay is read whole before the run starts, and plays alone.
      {{"--record", dir + "/r.rep"}, "need --battle A,B"},
      {{"--replay", dir + "/r.rep"}, "need --battle A,B"},
      {{"--match-checksums", dir + "/m.txt"}, "need --battle A,B"},
      {{"--battle", "demo_a,demo_b", "--record", dir + "/r.rep", "--replay", good}, "give one"},
      {{"--battle", "demo_a,demo_b", "--replay", dir + "/missing.rep"}, dir + "/missing.rep cannot be read"},
      {{"--battle", "demo_a,demo_b", "--replay", good}, good + " is not a replay this game plays: "},
      {{"--battle", "demo_a,demo_b", "--replay", good, "--inputs", good}, "--replay plays the recorded inputs"},
      {{"--battle", "demo_a,demo_b", "--replay", good, "--cpu", "1"}, "--replay plays the recorded inputs"},
      {{"--battle", "demo_a,demo_b", "--match-checksums", dir + "/no/such/m.txt"},
       "--match-checksums: " + dir + "/no/such/m.txt cannot be written"},
      {{"--battle", "demo_a,demo_b", "--match-checksums", dir + "/m.txt", "--spectate", "127.0.0.1:7001"},
       "--match-checksums is a local run's"},
      {{"--frames", "-3"}, "--frames wants a frame count, not \"-3\""},
      {{"--online-battle-frames", "0"}, "--online-battle-frames wants a battle frame from 1 up, not \"0\""},
      {{"--online-battle-frames", "3x"}, "--online-battle-frames wants a battle frame from 1 up, not \"3x\""},
      {{"--online-battle-frames", "2147483648"}, "--online-battle-frames wants a battle frame from 1 up"},
      {{"--close-at", "0"}, "--close-at wants one frame number from 1 up (not \"0\")"},
      {{"--close-at", "5,9"}, "--close-at wants one frame number"},
      {{"--print-screen-at", "2,x"}, "--print-screen-at wants frame numbers from 1 up"},
      {{"--print-screen-at", "2", "--no-draw"}, "--print-screen-at wants pictures"},
      {{"--storefront-fail", "disk"}, "--storefront-fail wants init or stats"},
      {{"--server", "localhost"}, "--server wants HOST:PORT (not \"localhost\")"},
      {{"--server", ":47610"}, "--server wants HOST:PORT"},
      {{"--server", "localhost:"}, "--server wants HOST:PORT"},
      {{"--server", "localhost:47x"}, "--server wants HOST:PORT"},
      // A mistyped switch, or one that lost its value, is not handed to the
      // game's own line to be ignored there.
      {{"--fram", "5"}, "unknown switch --fram (--help lists them)"},
      {{"--battle", "demo_a,demo_b", "--bogus-switch"}, "unknown switch --bogus-switch"},
      {{"--battle", "demo_a,demo_b", "--frames"}, "--frames wants a value"},
      // A level with no computer side to play at it.
      {{"--battle", "demo_a,demo_b", "--cpu-level", "3"}, "--cpu-level sets how well the computer plays: give --cpu"},
      {{"--cpu-level", "2"}, "need --battle A,B"},
      // A peer no address answers to is refused before the handshake waits.
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,no-such-host.invalid:7001", "--side", "0"},
       "--netplay: no address for the host \"no-such-host.invalid\""},
      {{"--battle", "demo_a,demo_b", "--spectate", "no-such-host.invalid:7001"},
       "--spectate: no address for the host \"no-such-host.invalid\""},
      // Meeting through the service: a tag that is a plain word, one way
      // of meeting, and no spectators on ports nobody opens.
      {{"--battle", "demo_a,demo_b", "--lobby", "", "--side", "0"}, "--lobby wants a tag of 1 to 64"},
      {{"--battle", "demo_a,demo_b", "--lobby", "a b", "--side", "0"}, "--lobby wants a tag of 1 to 64"},
      {{"--battle", "demo_a,demo_b", "--lobby", std::string(65, 'x'), "--side", "0"}, "--lobby wants a tag"},
      {{"--battle", "demo_a,demo_b", "--lobby", "t", "--netplay", "7000,h:7001", "--side", "0"}, "give one"},
      {{"--battle", "demo_a,demo_b", "--netplay", "7000,h:7001", "--lobby", "t", "--side", "0"}, "give one"},
      {{"--battle", "demo_a,demo_b", "--lobby", "t"}, "--lobby needs --side 0"},
      {{"--battle", "demo_a,demo_b", "--lobby", "t", "--side", "0", "--spectators", "1"},
       "--spectators watch through the host's own ports"},
      // Without --battle the match goes to the network menu's battle: the
      // meeting takes a side, and none of a battle run's own switches.
      {{"--lobby", "t"}, "--lobby needs --side 0"},
      {{"--lobby", "t", "--side", "0", "--cpu", "1"}, "--lobby without --battle hands the match"},
      {{"--lobby", "t", "--side", "1", "--sign-in-only"}, "--lobby without --battle hands the match"},
      // A room: two to nine slots, a lobby id that is one, one way in, and
      // none of a battle run's switches.
      {{"--room-host", "1"}, "--room-host wants a slot count from 2 to 9"},
      {{"--room-host", "10"}, "--room-host wants a slot count from 2 to 9"},
      {{"--room-host", "3x"}, "--room-host wants a slot count"},
      {{"--room-join", "0"}, "--room-join wants a room's lobby id"},
      {{"--room-join", "-109212290963734529"}, "--room-join wants a room's lobby id"},
      {{"--room-join", "12"}, "--room-join wants a room's lobby id"},
      {{"--room-host", "3", "--room-join", "109212290963734529"}, "give one"},
      {{"--room-host", "3", "--lobby", "t", "--side", "0"}, "they take --server, --frames and --room-battles only"},
      {{"--room-join", "109212290963734529", "--cpu", "1"}, "they take --server, --frames and --room-battles only"},
      {{"--room-battles", "2"}, "give --room-host or --room-join"},
      {{"--room-host", "3", "--room-battles", "0"}, "--room-battles wants a count from 1 to 99"},
      {{"--room-host", "3", "--room-battles", "100"}, "--room-battles wants a count from 1 to 99"},
      {{"--room-host", "3", "--room-battles", "2x"}, "--room-battles wants a count from 1 to 99"},
      {{"--battle", "demo_a,demo_b", "--room-host", "2"}, "not with --battle"},
  };
  for (const Case& c : cases) {
    // Begins as true, the opposite of the expected verdict, so a read that left it untouched would
    // fail the row.
    bool starts = true;
    const app::CommandLine line = Read(c.args, &starts);
    // EXPECT and not ASSERT, so one wrong row does not hide those after it. The rows have no
    // names, so the expected message tells which one failed.
    EXPECT_FALSE(starts) << c.message;
    // find gives npos when the piece is absent. The error actually produced is printed, since a
    // line refused for a different reason also fails here.
    EXPECT_NE(line.error.find(c.message), std::string::npos) << "got: " << line.error;
  }
}

// Meeting through the lobby does not need --battle. The same line with --cpu or --sign-in-only
// added is refused in the table above, while --rank is accepted.
TEST(CommandLine, ALobbyRunWithoutABattleIsTheNetworkMenusMatch) {
  bool starts = false;
  const app::CommandLine line = Read({"--side", "1", "--lobby", "menu-7", "--rank"}, &starts);
  // ASSERT, because the fields of a refused line say nothing about how an accepted one is read;
  // the error explains the refusal.
  ASSERT_TRUE(starts) << line.error;
  // enabled stays false although the lobby fields beside it are filled in. Code that looks only at
  // enabled would take this for a plain start.
  EXPECT_FALSE(line.options.battle.enabled);
  EXPECT_EQ(line.options.battle.lobby, "menu-7");
  EXPECT_TRUE(line.options.battle.lobby_rank);
}

TEST(CommandLine, ARoomRunHostsOrJoinsWithoutABattle) {
  bool starts = false;
  // Nine is the largest slot count accepted; the table above refuses ten. --frames is one of the
  // few switches a room run takes along.
  app::CommandLine line = Read({"--room-host", "9", "--frames", "600"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  EXPECT_FALSE(line.options.battle.enabled);
  EXPECT_EQ(line.options.battle.room_host_slots, 9);
  // The request is recognised from the room fields alone, as enabled has just been found false.
  EXPECT_TRUE(app::RoomRunRequested(line.options.battle));
  // Assigning over line drops the hosting run's values, since Read starts from a new CommandLine.
  // The zero slot count expected below depends on that.
  line = Read({"--room-join", "109212290963734529", "--room-battles", "2"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  // The id needs a full 64-bit integer: it is far above 4294967295, and as an odd number beyond
  // 2^53 it would also be rounded if it passed through a double.
  EXPECT_EQ(line.options.battle.room_join, 109212290963734529ull);
  EXPECT_EQ(line.options.battle.room_host_slots, 0);
  EXPECT_EQ(line.options.battle.room_battles, 2);
}

// The computer's sides are the battle's set-up, as its fighters are: every
// machine of an online battle names them all, the other player's side and
// a spectator's battle included.
TEST(CommandLine, AnOnlineRunNamesEveryComputerSideOfItsBattle) {
  // The value of --cpu must stay last in each line, because the check in the loop works out the
  // expected sides from args.back().
  const std::vector<std::vector<std::string>> lines = {
      {"--battle", "demo_a,demo_b", "--netplay", "7000,127.0.0.1:7001", "--side", "0", "--cpu", "2"},
      {"--battle", "demo_a,demo_b", "--netplay", "7000,127.0.0.1:7001", "--side", "1", "--cpu", "1,2"},
      {"--battle", "demo_a,demo_b", "--spectate", "127.0.0.1:7001", "--cpu", "1"},
  };
  for (const std::vector<std::string>& args : lines) {
    bool starts = false;
    const app::CommandLine line = Read(args, &starts);
    ASSERT_TRUE(starts) << args.back() << ": " << line.error;
    // The sides form a bit mask, player 1 as 1 and player 2 as 2. "1" gives 1, "2" gives 2, and
    // "1,2" falls through to 3. The first line runs as side 0 and must still record the 2.
    EXPECT_EQ(line.options.battle.cpu_sides, args.back() == "1" ? 1 : args.back() == "2" ? 2 : 3);
  }
}

// The tag mixes capitals, an underscore, a digit and a hyphen, all of them allowed; the table
// above refuses an empty tag and one with a space.
TEST(CommandLine, ALobbyRunIsAnOnlineRunThatNamesNoAddress) {
  bool starts = false;
  const app::CommandLine line =
      Read({"--battle", "demo_a,demo_b", "--cpu", "2", "--side", "1", "--lobby", "Match_7-b"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  // Set by --lobby together with --battle, without --netplay on the line. Code that needs an
  // address must therefore not take netplay as a sign that peer_host is filled.
  EXPECT_TRUE(line.options.battle.netplay);
  EXPECT_EQ(line.options.battle.lobby, "Match_7-b");
  EXPECT_TRUE(line.options.battle.peer_host.empty());
}

TEST(CommandLine, GameArgumentsPassThroughAndABattleRunGetsItsFrameLimit) {
  bool starts = false;
  // The game's own arguments stand between the binary's switches on purpose, so the read has to
  // pick its switches out from wherever they are.
  app::CommandLine line =
      Read({"-w", "--frames", "40", "mode=1", "--print-fps", "--online-battle-frames", "300"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  // What is left over is joined by single spaces in the order given. Neither the switches taken
  // nor their values, such as 40, may remain in it. A word with a single dash or none passes,
  // while an unknown one with two dashes is refused.
  EXPECT_EQ(line.options.command_line, "-w mode=1");
  EXPECT_EQ(line.options.frames, 40);
  EXPECT_EQ(line.options.online_battle_frames, 300);
  EXPECT_TRUE(line.print_fps);
  EXPECT_FALSE(line.options.battle.enabled);

  line = Read({"--close-at", "30", "--print-screen-at", "9,4,9"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  EXPECT_EQ(line.options.close_at_frame, 30);
  // The list 9,4,9 comes back as 4,9: sorted, with the repeated frame kept once.
  EXPECT_EQ(line.options.print_screen_frames, (std::vector<int64_t>{4, 9}));
  EXPECT_TRUE(line.options.command_line.empty());

  line = Read({"--server", "127.0.0.1:47610"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  EXPECT_EQ(line.options.server_address, "127.0.0.1:47610");

  // A plain start plays the battle run's input file on the pads and takes
  // its picture switch, in the game's own frames.
  const CommandLineFolder folder;
  // A single entry that lasts three frames: the first number is the frame count, which is why the
  // script's length is expected to be 3. The other two are the players' inputs.
  const std::string inputs = WriteFile(folder.path, "inputs.txt", "3 6A 5\n");
  line = Read({"--inputs", inputs, "--screenshot-at", "12,4", "--print-screen-at", "9,4"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  EXPECT_EQ(line.options.pads_path, inputs);
  // The script is already parsed when the read returns, so a fault in it is found before the game
  // starts.
  EXPECT_EQ(line.options.pad_script.Length(), 3);
  EXPECT_TRUE(line.options.battle.inputs_path.empty());
  EXPECT_TRUE(line.options.battle.scene_flow);
  // Both picture switches end in one list here: 12,4 and 9,4 become 4,9,12, sorted, with the
  // shared 4 kept once.
  EXPECT_EQ(line.options.print_screen_frames, (std::vector<int64_t>{4, 9, 12}));
  // The frames are moved to the game's list, not copied; left here as well they would be counted a
  // second time from a battle.
  EXPECT_TRUE(line.options.battle.screenshot_frames.empty());
  // ... and a battle run keeps both as its own, counted from the battle.
  line = Read({"--battle", "demo_a,demo_b", "--inputs", inputs, "--screenshot-at", "12"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  // The mirror of the plain start: the same file goes to the battle's field, and the pads' stays
  // empty so that it is not played twice.
  EXPECT_TRUE(line.options.pads_path.empty());
  EXPECT_EQ(line.options.battle.inputs_path, inputs);
  EXPECT_EQ(line.options.battle.screenshot_frames, (std::vector<int64_t>{12}));
  EXPECT_TRUE(line.options.print_screen_frames.empty());

  line = Read({"--battle", "demo_a,demo_b", "--random-inputs", "7", "--frames", "12", "--cpu", "2"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  EXPECT_TRUE(line.options.battle.enabled);
  EXPECT_EQ(line.options.battle.fighters[1], "demo_b");
  EXPECT_EQ(line.options.battle.cpu_sides, 2);
  // The limit of a battle run is returned in battle_frames, outside the options. The battle run
  // load tests copy it into options.frames themselves before they call GameMain.
  EXPECT_EQ(line.battle_frames, 12);
  EXPECT_FALSE(line.options.battle.versus);

  // 46 and 0 are the two ends of the colour range, so both limits are shown to be accepted; the
  // table above refuses 47.
  line = Read({"--battle", "demo_a,demo_b", "--colors", "46,0", "--versus"}, &starts);
  ASSERT_TRUE(starts) << line.error;
  EXPECT_EQ(line.options.battle.colors[0], 46);
  EXPECT_EQ(line.options.battle.colors[1], 0);
  EXPECT_TRUE(line.options.battle.versus);
  // The battle run it prepared must not outlive this case in the process.
  Read({}, &starts);

  // Help is the third outcome beside a start and a refusal: nothing starts, yet error is empty and
  // print_and_exit holds the text. A caller cannot treat every false as a mistake on the line.
  line = Read({"--help"}, &starts);
  EXPECT_FALSE(starts);
  EXPECT_TRUE(line.error.empty());
  EXPECT_NE(line.print_and_exit.find("usage: vrkgame"), std::string::npos);
}

TEST(CommandLine, ASeedStartsTheGeneratorsFromIt) {
  bool starts = false;
  // The largest seed accepted. It does not fit a signed 32-bit integer, so reading it through one
  // would lose the value.
  const app::CommandLine line = Read({"--seed", "4294967295"}, &starts);
  EXPECT_TRUE(starts) << line.error;
  EXPECT_TRUE(line.options.seeded);
  EXPECT_EQ(line.options.seed, 4294967295u);
  // Whether a seed was given is kept apart from its value: 0 is a valid seed, so a seed of 0 alone
  // could not tell the two cases apart.
  EXPECT_FALSE(Read({}, &starts).options.seeded);
}

}  // namespace

namespace {

// The one-copy rule is the game's, windowed or headless; the battle runner
// (netplay and spectating too) runs beside it and beside other battle runs.
TEST(CommandLine, TheGameTakesTheInstanceLockAndABattleRunDoesNot) {
  // takes is the expected answer for a line. Going by these rows it is --battle that decides: a
  // frame limit appears on both sides of the rule.
  const struct {
    std::vector<std::string> args;
    bool takes;
  } cases[] = {
      {{}, true},
      {{"--frames", "40"}, true},
      {{"--headless"}, true},
      {{"--battle", "demo_a,demo_b", "--frames", "12"}, false},
      {{"--battle", "demo_a,demo_b", "--netplay", "7400,127.0.0.1:7410", "--side", "0"}, false},
      {{"--battle", "demo_a,demo_b", "--frames", "60", "--spectate", "127.0.0.1:7401"}, false},
  };
  for (const auto& c : cases) {
    bool starts = false;
    const app::CommandLine line = Read(c.args, &starts);
    // The question is put only to lines that were accepted, so each row must be a complete, valid
    // run: the netplay one names its side as well as its addresses.
    ASSERT_TRUE(starts) << line.error;
    // The first row has no switches, and front() on an empty vector is undefined, hence the fixed
    // label for it. Rows that share a first switch also share their label.
    EXPECT_EQ(app::TakesInstanceLock(line.options), c.takes) << (c.args.empty() ? "no switch" : c.args.front());
  }
  // The battle run it prepared must not outlive this case in the process.
  bool starts = false;
  // The last row is a spectated battle, and a read without --battle replaces what it prepared. The
  // verdict is not looked at; starts is there because Read writes through the pointer.
  Read({}, &starts);
}

}  // namespace
