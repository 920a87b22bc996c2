// The battle runner through the game's command line: `--battle` with an
// input file or a seed, pictures at given frames, the summary line, and runs
// refused before anything starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

std::vector<std::string> Base(const std::string& dir) { return {"--runtime-dir", dir, "--save", dir, "--headless"}; }

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

enum class Drawing { kOnlyForPictures, kAlways };

// A run that takes no picture draws none (--no-draw): rendering through the
// software renderer is most of a headless run's time, and drawing never
// changes the battle (NoDrawRunMakesNoDrawCallAndTheSameBattle).
GameRun RunBattle(const std::string& dir, std::vector<std::string> args,
                  Drawing drawing = Drawing::kOnlyForPictures) {
  std::vector<std::string> full = Base(dir);
  if (drawing == Drawing::kOnlyForPictures && std::find(args.begin(), args.end(), "--screenshot-at") == args.end())
    full.push_back("--no-draw");
  full.insert(full.end(), args.begin(), args.end());
  return RunGame(full);
}

TEST(BattleRun, InputFileRunsToItsEndAndSummarises) {
  const std::string dir = MakeTempDir("battle_inputs");
  const std::string inputs = WriteFile(dir, "in.txt", "# stand, then walk\n20 5 5\n10 6 4\n");
  const GameRun run = RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", inputs, "--screenshot-at", "5,30,99"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Without --frames the run ends with its input file.
  EXPECT_NE(run.out.find("battle: frames 30, winner none, life "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(", checksum "), std::string::npos) << run.out;
  EXPECT_TRUE(Exists(dir + "/ScreenShot/battle_000005.bmp"));
  EXPECT_TRUE(Exists(dir + "/ScreenShot/battle_000030.bmp"));
  // Frame 99 is never reached.
  EXPECT_FALSE(Exists(dir + "/ScreenShot/battle_000099.bmp"));
}

TEST(BattleRun, FramesSwitchEndsARandomBattle) {
  const std::string dir = MakeTempDir("battle_random");
  const GameRun run = RunBattle(dir, {"--battle", "demo_a,demo_b", "--random-inputs", "7", "--frames", "12"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("battle: frames 12, winner none"), std::string::npos) << run.out;
}

// The battle under the rollback self-test: from its second frame on, every
// 4 frames are loaded back and stepped again, and none comes out otherwise.
TEST(BattleRun, SynctestRollsTheBattleBackAndFindsNoMismatch) {
  const std::string dir = MakeTempDir("battle_synctest");
  const GameRun run =
      RunBattle(dir, {"--battle", "demo_a,demo_b", "--random-inputs", "9", "--frames", "61", "--synctest", "4"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("battle: frames 61, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("synctest: distance 4, 60 frames re-simulated, no mismatch"), std::string::npos) << run.out;
}

// Both sides played by the computer from the demo fighters' AI files, under
// the rollback self-test, past the round call into the fight (a CPU hits):
// the CPU's decisions come back with the state image.
TEST(BattleRun, CpuAgainstCpuRollsBackWithoutMismatch) {
  const std::string dir = MakeTempDir("battle_cpu");
  const GameRun run =
      RunBattle(dir, {"--battle", "demo_a,demo_b", "--cpu", "1,2", "--cpu-level", "3", "--frames", "420", "--synctest", "3"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("battle: frames 420, "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("life 10000 10000"), std::string::npos) << "the CPUs never fought: " << run.out;
  EXPECT_NE(run.out.find("synctest: distance 3, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" re-simulated, no mismatch"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("error"), std::string::npos) << "an AI file failed: " << run.err;
}

// A battle's state image does not say which way its input came: a CPU
// match played straight and the same match under the self-test (its
// input handed in through the session's words, every frame stepped again)
// write the same checksum on every frame, not only the same result.
TEST(BattleRun, ACpuMatchHasTheSameChecksumsStraightAndUnderTheSelfTest) {
  const std::string dir = MakeTempDir("battle_cpu_channels");
  const std::vector<std::string> match = {"--battle", "demo_a,demo_b", "--cpu", "1,2", "--cpu-level", "2", "--frames", "360"};
  std::string sums[2];
  for (int32_t run = 0; run < 2; ++run) {
    const std::string path = dir + (run == 0 ? "/straight.txt" : "/synctest.txt");
    std::vector<std::string> args = match;
    args.insert(args.end(), {"--checksums", path});
    if (run == 1) args.insert(args.end(), {"--synctest", "8"});
    const GameRun result = RunBattle(dir, args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    sums[run] = ReadFile(path);
  }
  ASSERT_FALSE(sums[0].empty());
  std::istringstream straight(sums[0]), synctest(sums[1]);
  std::string a, b;
  int32_t lines = 0;
  while (std::getline(straight, a)) {
    ASSERT_TRUE(static_cast<bool>(std::getline(synctest, b))) << "the self-test run stopped after " << lines << " lines";
    ASSERT_EQ(a, b) << "straight and self-test differ at line " << lines + 1;
    ++lines;
  }
  EXPECT_FALSE(static_cast<bool>(std::getline(synctest, b))) << "the self-test run wrote more lines";
  EXPECT_EQ(lines, 360);
}

// A replay holds no input of a side the computer played: its header names
// the side, and the playback gives it to the computer again, at the level
// the recording run fixed (0 here, not the settings' 2). The match played
// back is the recorded one on every frame (its match checksums: the image
// less the recorder's own words and the pads' lines), and ends as it did.
TEST(BattleRun, ACpuMatchPlaysBackFromItsReplayFrameForFrame) {
  const std::string dir = MakeTempDir("battle_cpu_replay");
  const std::string replay = dir + "/cpu.rep";
  const GameRun recorded =
      RunBattle(dir, {"--battle", "demo_a,demo_b", "--cpu", "1,2", "--cpu-level", "0", "--frames", "360", "--record",
                      replay, "--match-checksums", dir + "/recorded.txt"});
  ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
  const GameRun played = RunBattle(
      dir, {"--battle", "demo_a,demo_b", "--replay", replay, "--frames", "360", "--match-checksums", dir + "/played.txt"});
  ASSERT_EQ(played.exit_code, 0) << played.err;
  const auto summary = [](const std::string& out) {
    const size_t at = out.find("battle: frames ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find(", checksum", at) - at);
  };
  ASSERT_FALSE(summary(recorded.out).empty()) << recorded.out;
  EXPECT_EQ(summary(played.out), summary(recorded.out));
  EXPECT_EQ(summary(recorded.out).find("life 10000 10000"), std::string::npos)
      << "the CPUs never fought: " << recorded.out;
  std::istringstream want(ReadFile(dir + "/recorded.txt")), got(ReadFile(dir + "/played.txt"));
  std::string a, b;
  int32_t lines = 0;
  while (std::getline(want, a)) {
    ASSERT_TRUE(static_cast<bool>(std::getline(got, b))) << "the playback stopped after " << lines << " lines";
    ASSERT_EQ(a, b) << "the playback differs from the recorded match at line " << lines + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 360);
}

// The whole best-of-3 match of docs/battle-runner.md (two knock-outs, the round ends and
// the match's end) under the self-test through the runner itself, with the
// head-up display and the other blocks the shell hands the image: every
// frame stepped again comes out as it did, to the match's end. Between the
// rounds the winner's pose goes to black (frame 960) and the second round's
// call, with the head-up display, comes out of it (frame 990), as the
// reference pictures show; after a meant change rewrite them with
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='BattleRun.WholeMatch*'
// and look at them.
TEST(BattleRun, WholeMatchUnderTheSelfTestRunsToItsEnd) {
  const std::string dir = MakeTempDir("battle_match_synctest");
  const std::string inputs = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt";
  const GameRun run =
      RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", inputs, "--synctest", "7", "--screenshot-at", "960,990"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* frame : {"960", "990"}) {
    const std::string bmp = ReadFile(dir + "/ScreenShot/battle_000" + frame + ".bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << frame;
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels), std::string(GAME_SOURCE_DIR) +
                                                                            "/tests/e2e/data/round_gap_0" + frame + ".png"),
              0)
        << frame;
  }
  EXPECT_NE(run.out.find(", winner 1P, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("synctest: distance 7, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" re-simulated, no mismatch"), std::string::npos) << run.out;
  // A normal run keeps the battle's log to itself: no line per round.
  EXPECT_EQ(run.err.find("InitRound"), std::string::npos) << run.err;
}

// A versus match (the plates under the gauges show the versus records,
// which the match's end counts outside the battle's frames) under the
// self-test through the runner, past the knock-out that decides it: a
// one-round match at the highest damage level, so that it ends soon. The
// distance makes a re-simulated stretch start before the match's end and
// end after the records took it.
TEST(BattleRun, VersusMatchUnderTheSelfTestHoldsAcrossItsEnd) {
  const std::string dir = MakeTempDir("battle_versus_synctest");
  ASSERT_EQ(mkdir((dir + "/Save").c_str(), 0755), 0);
  std::ofstream(dir + "/Save/zavpw.ini", std::ios::binary) << "[Battle]\r\nVsRounds=1\r\nDamageLevel=4\r\n";
  const std::string inputs = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt";
  const GameRun run = RunBattle(dir, {"--battle", "demo_a,demo_b", "--versus", "--inputs", inputs, "--synctest", "2"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(", winner 1P, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("synctest: distance 2, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" re-simulated, no mismatch"), std::string::npos) << run.out;
}

// A match that goes to its third round: player 1 wins the first, player 2
// the second. The pictures: the second round's knock-out under the winner's
// banner (frame 1800: the loser lies where it fell) and the third round's
// call (frame 2100: one win mark each, and the round counter under the
// timer says the final round, as the call does). The run ends there. After a meant change rewrite them with
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='BattleRun.AMatchOfThreeRounds*'
// and look at them.
TEST(BattleRun, AMatchOfThreeRoundsLabelsEachRoundAndKeepsTheLoserDown) {
  const std::string dir = MakeTempDir("battle_three_rounds");
  const std::string inputs = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/three_rounds_inputs.txt";
  const GameRun run = RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", inputs, "--screenshot-at", "1800,2100", "--frames", "2101"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Both fighters stand at full life in the third round.
  EXPECT_NE(run.out.find("battle: frames 2101, winner none, life 10000 10000"), std::string::npos) << run.out;
  const std::pair<const char*, const char*> shots[] = {{"1800", "ko_banner_1800"}, {"2100", "round_three_2100"}};
  for (const auto& [frame, name] : shots) {
    const std::string bmp = ReadFile(dir + "/ScreenShot/battle_00" + frame + ".bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << frame;
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                        std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + name + ".png"),
              0)
        << name;
  }
}

// Every refusal and its message is checked in-process (tests/app); here,
// through the binary, one refused for its input file and one for a switch:
// exit code 2, the reason on standard error, and nothing started.
TEST(BattleRun, RefusedRunsExitTwoWithTheReasonAndStartNothing) {
  const std::string dir = MakeTempDir("battle_refused");
  const std::string bad = WriteFile(dir, "bad.txt", "10 5 5\n\n# next is wrong\n5 6 4X\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--battle", "demo_a,demo_b", "--inputs", bad},
       bad + ": line 4: player 2's input \"4X\": 'X' is not a button (A, B, C, D, P, E, F, G or R)"},
      {{"--battle", "demo_a,demo_b", "--cpu", "1", "--cpu-level", "5"}, "--cpu-level wants a level from 0 to 4"},
      {{"--battle", "demo_a,demo_b", "--fram", "5"}, "unknown switch --fram (--help lists them)"},
      {{"--bogus-switch"}, "unknown switch --bogus-switch"},
      {{"--battle", "demo_a,demo_b", "--cpu-level", "3"}, "--cpu-level sets how well the computer plays"},
  };
  for (const Case& c : cases) {
    const GameRun run = RunBattle(dir, c.args);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("battle:"), std::string::npos) << run.out;
  }
  // Nothing started: no save folder, storefront data or pictures.
  EXPECT_FALSE(Exists(dir + "/Save"));
  EXPECT_FALSE(Exists(dir + "/storefront.sqlite3"));
  EXPECT_FALSE(Exists(dir + "/ScreenShot"));
}

// A record the run writes that loses its lines (a full disk; a file that
// takes no writes) fails the run with a message naming it, not exit 0 with
// the lines gone: the checksum file of a battle run, the scene log of a
// menu run.
TEST(BattleRun, ARecordThatLosesItsLinesFailsTheRun) {
  const std::string dir = MakeTempDir("battle_lost_lines");
  for (const std::string target : {"/dev/full", "/proc/version"}) {
    const GameRun sums = RunBattle(dir, {"--battle", "demo_a,demo_b", "--random-inputs", "4", "--frames", "30",
                                         "--checksums", target});
    EXPECT_EQ(sums.exit_code, 7) << sums.err;
    EXPECT_NE(sums.err.find("--checksums: " + target + ": a line was lost ("), std::string::npos) << sums.err;
    EXPECT_NE(sums.out.find("battle: frames 30,"), std::string::npos) << "the run itself went on: " << sums.out;
    const GameRun scenes = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--frames", "5",
                                    "--scene-log", target});
    EXPECT_EQ(scenes.exit_code, 7) << scenes.err;
    EXPECT_NE(scenes.err.find("--scene-log: " + target + ": a line was lost ("), std::string::npos) << scenes.err;
  }
}

// The HUD's pictures are presentation: a fighter's portrait missing or
// damaged shows nothing there, and the battle is the same frame for frame.
TEST(BattleRun, AMissingOrDamagedHudPictureLeavesTheBattleAsItIs) {
  const std::string dir = MakeTempDir("battle_hud_picture");
  const std::string root = MirrorDataRoot(GAME_DATA_ROOT, dir);
  const std::string picture = root + "/grpdat/Cockpit/chara/gauge_chr000.png";
  ASSERT_TRUE(Exists(picture)) << "the demo data no longer has " << picture;
  const std::vector<std::string> run = {"--battle", "demo_a,demo_b", "--random-inputs", "9", "--frames", "20"};
  auto sums_of = [&](const std::string& data, const std::string& name) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--data", data, "--checksums", dir + "/" + name});
    const GameRun r = RunBattle(dir, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFile(dir + "/" + name);
  };
  const std::string kept = sums_of(GAME_DATA_ROOT, "kept.txt");
  ASSERT_FALSE(kept.empty());
  std::remove(picture.c_str());
  EXPECT_TRUE(sums_of(root, "missing.txt") == kept) << "a missing portrait changed the battle";
  std::ofstream(picture, std::ios::binary) << "not a picture";
  EXPECT_TRUE(sums_of(root, "damaged.txt") == kept) << "a damaged portrait changed the battle";
}

// A run closed from outside is no finished run: SIGINT and SIGTERM end it
// as the close button does, with 128 + the signal's number, as a shell
// tells a process a signal ended.
TEST(BattleRun, ARunEndedBySignalSaysSoInItsExitCode) {
  const std::string dir = MakeTempDir("battle_signal");
  for (const int sig : {SIGINT, SIGTERM}) {
    const std::string sums = dir + "/sums" + std::to_string(sig) + ".txt";
    RunningGame game({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--battle", "demo_a,demo_b",
                      "--random-inputs", "4", "--frames", "1000000", "--checksums", sums});
    // The battle runs once its first checksum line is out.
    for (int i = 0; i < 1200 && ReadFile(sums).empty() && game.Alive(); ++i) usleep(50000);
    ASSERT_FALSE(ReadFile(sums).empty()) << "the battle never ran";
    game.Signal(sig);
    const GameRun run = game.Wait();
    EXPECT_EQ(run.exit_code, 128 + sig) << run.err;
    EXPECT_NE(run.out.find("battle: frames "), std::string::npos) << "the run still sums up: " << run.out;
  }
}

// A --no-draw run renders nothing once started: not the frame's lists and
// not the passes that draw in the middle of the scene's update either (both
// fighters power up, so both auras glow, and the shadows go to their
// layer). The same battle drawn makes draw calls, so the count is real; and
// it is the same battle, frame for frame: each run writes one checksum line
// per frame (its number and sixteen hex digits), the summary ends with the
// last one, and the two files are the same.
TEST(BattleRun, NoDrawRunMakesNoDrawCallAndTheSameBattle) {
  const std::string dir = MakeTempDir("battle_no_draw_calls");
  const std::string inputs = WriteFile(dir, "in.txt", "20 5 5\n40 5D 5D\n");
  std::string files[2];
  int i = 0;
  for (const Drawing drawing : {Drawing::kOnlyForPictures, Drawing::kAlways}) {
    const std::string sums = dir + "/sums" + std::to_string(i) + ".txt";
    const GameRun run = RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", inputs, "--print-fps", "--checksums", sums},
                                  drawing);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("battle: frames 60, "), std::string::npos) << run.out;
    const size_t at = run.out.find("draw calls: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const long calls = std::strtol(run.out.c_str() + at + 12, nullptr, 10);
    if (drawing == Drawing::kOnlyForPictures)
      EXPECT_EQ(calls, 0) << run.out;
    else
      EXPECT_GT(calls, 60) << run.out;
    EXPECT_NE(run.out.find("frames per second: "), std::string::npos) << run.out;
    files[i] = ReadFile(sums);
    ASSERT_EQ(std::count(files[i].begin(), files[i].end(), '\n'), 60) << files[i];
    EXPECT_EQ(files[i].rfind("60 ", files[i].size() - 1), files[i].size() - 20);
    const std::string last = files[i].substr(files[i].size() - 17, 16);
    EXPECT_NE(run.out.find("checksum " + last), std::string::npos) << run.out;
    ++i;
  }
  EXPECT_EQ(files[0], files[1]) << "drawing changed the battle";
}

// The pause button (P) holds the battle and opens the pause menu; once the
// menu is up (its 8-frame opening) the next push closes it, and the battle
// resumes after the menu's 16-frame close: 28 frames held in all. Paused
// frames write no checksum line, and once resumed the battle goes on
// exactly as the unpaused one. One short run against the golden file's
// first lines, paused before its first frame and again in the middle of a
// walk (both players keep holding their directions through the pause, as
// players do).
TEST(BattleRun, PausedRunWritesTheUnpausedChecksums) {
  const std::string dir = MakeTempDir("battle_pause");
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/";
  const std::string golden = ReadFile(data + "golden_inputs.txt");
  const std::string walk = "213 5 5\n40 5 5\n45 6 4\n";
  const size_t at = golden.find(walk);
  ASSERT_NE(at, std::string::npos) << "the golden file no longer starts with the round call, a stand and a walk";
  const std::string inputs = WriteFile(dir, "paused.txt",
                                       "1 5P 5\n9 5 5\n1 5P 5\n17 5 5\n"  // paused before the first frame
                                       "213 5 5\n40 5 5\n10 6 4\n"
                                       "1 6P 4\n9 6 4\n1 6P 4\n17 6 4\n"  // paused after simulated frame 263
                                       "35 6 4\n" +
                                           golden.substr(at + walk.size()));
  const std::string sums = dir + "/sums.txt";
  // Twice 28 paused frames, then the round call's 213 and a hundred
  // simulated ones.
  const GameRun run = RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", inputs, "--checksums", sums,
                                      "--frames", "369"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream got(ReadFile(sums)), want(ReadFile(data + "golden_checksums.txt"));
  std::string line_got, line_want;
  int lines = 0;
  while (std::getline(got, line_got)) {
    ASSERT_TRUE(static_cast<bool>(std::getline(want, line_want)));
    ASSERT_EQ(line_got, line_want) << "simulated frame " << lines + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 313);
}

// A run that writes no checksum lines takes the state's checksum only for
// its summary: the last simulated frame's, as a run with lines ends with.
// Without a pause in its inputs it takes it once, after its last frame;
// with one it ends the same whether it ends in play or mid-pause (a held
// frame changes the state).
TEST(BattleRun, ARunWithoutChecksumLinesSummarisesItsLastSimulatedFrame) {
  const std::string dir = MakeTempDir("battle_summary_sum");
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/";
  const std::string golden = ReadFile(data + "golden_checksums.txt");
  auto golden_line = [&](int frame) {
    std::istringstream lines(golden);
    std::string line;
    for (int i = 0; i < frame && std::getline(lines, line);) ++i;
    return line.substr(line.find(' ') + 1);
  };
  // The golden file's first frames (both stand), straight and paused for
  // 28 frames after simulated frame 5.
  const std::string straight = WriteFile(dir, "straight.txt", "300 5 5\n");
  const std::string paused = WriteFile(dir, "paused.txt", "5 5 5\n1 5P 5\n9 5 5\n1 5P 5\n17 5 5\n300 5 5\n");
  struct Case {
    std::string inputs;
    int frames, simulated;
  };
  for (const Case& c : {Case{straight, 12, 12}, Case{paused, 40, 12}, Case{paused, 15, 5}}) {
    const GameRun run =
        RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", c.inputs, "--frames", std::to_string(c.frames)});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("checksum " + golden_line(c.simulated)), std::string::npos)
        << c.inputs << " ended at frame " << c.frames << "; the golden line " << c.simulated << " is "
        << golden_line(c.simulated) << "\n" << run.out;
  }
}

// An unmeant change of battle behaviour shows as a changed checksum. After a
// meant change, rewrite the golden file on purpose:
//   BATTLE_WRITE_GOLDEN=1 build/test/tests/e2e/e2e_tests --gtest_filter='*GoldenInput*'
TEST(BattleRun, GoldenInputFileKeepsItsChecksums) {
  const std::string dir = MakeTempDir("battle_golden");
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/";
  const std::string sums = dir + "/sums.txt";
  const GameRun run =
      RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", data + "golden_inputs.txt", "--checksums", sums});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string got = ReadFile(sums);
  ASSERT_FALSE(got.empty());
  const std::string golden_path = data + "golden_checksums.txt";
  if (std::getenv("BATTLE_WRITE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << got;
    GTEST_SKIP() << "golden checksums rewritten: " << golden_path;
  }
  ASSERT_TRUE(Exists(golden_path)) << "no golden file; write it with BATTLE_WRITE_GOLDEN=1";
  const std::string want = ReadFile(golden_path);
  if (got == want) return;
  std::istringstream a(got), b(want);
  std::string line_got, line_want;
  while (true) {
    const bool more_got = static_cast<bool>(std::getline(a, line_got));
    const bool more_want = static_cast<bool>(std::getline(b, line_want));
    if (!more_got || !more_want) {
      FAIL() << "the run wrote " << (more_got ? "more" : "fewer") << " frames than the golden file";
    }
    if (line_got != line_want) {
      FAIL() << "first differing frame: got \"" << line_got << "\", golden \"" << line_want << "\"";
    }
  }
}

// A frame of the runner's battle, drawn headless: both fighters stand on
// their sides of the screen, each in its own colours. After a meant change of
// the battle's drawing, rewrite the picture and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*RunnerFrame*'
TEST(BattleRun, RunnerFrameShowsBothFightersAsTheReference) {
  const std::string dir = MakeTempDir("battle_picture");
  // Both walk in a little, then stand.
  const std::string inputs = WriteFile(dir, "in.txt", "20 6 4\n40 5 5\n");
  const GameRun run = RunBattle(dir, {"--battle", "demo_a,demo_b", "--inputs", inputs, "--screenshot-at", "60"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bmp = ReadFile(dir + "/ScreenShot/battle_000060.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  ASSERT_EQ(shot.width, 1280u);
  ASSERT_EQ(shot.height, 720u);
  // Whatever the picture, a fighter's pixels show in each half.
  int64_t lit[2] = {0, 0};
  for (uint32_t y = 0; y < shot.height; ++y) {
    for (uint32_t x = 0; x < shot.width; ++x) {
      if ((shot.pixels[static_cast<size_t>(y) * shot.width + x] & 0xFFFFFFu) != 0) ++lit[x < 640 ? 0 : 1];
    }
  }
  EXPECT_GT(lit[0], 1000) << "no fighter on the left";
  EXPECT_GT(lit[1], 1000) << "no fighter on the right";
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/battle_runner_frame.png"),
            0);
}

}  // namespace
