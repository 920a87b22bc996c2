// Online battles between processes on this machine over UDP: two players
// on a shaped link (delay and loss) and a spectator agree on every confirmed
// frame; a player whose opponent dies mid-battle ends through the
// disconnection path within the drop time-out. Every process runs under a
// deadline: past it the test fails and the process is killed.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_game.h"

namespace {

using Clock = std::chrono::steady_clock;

// Battle frames of the agreement run. Every frame of each of the three
// processes is rendered, which under the sanitizers costs about 50 ms of
// CPU: CI plays 300 frames (over a minute of CPU in all); NETPLAY_RUN_FRAMES
// asks for more (3600 takes some ten CPU-minutes there).
int NetRunFrames() {
  const char* text = std::getenv("NETPLAY_RUN_FRAMES");
  const int frames = text != nullptr ? std::atoi(text) : 0;
  return frames > 0 ? frames : 300;
}

// Ports of this test process's runs, apart from those of other test
// processes that may run at the same time.
int NetBasePort() { return 20000 + static_cast<int>(getpid() % 4000) * 10; }

// Each process has a save folder of its own. A battle run takes no instance
// lock, so the runs may share the machine's runtime folder, as docs/netplay.md's
// example runs do; `own_runtime` gives each its own all the same.
std::vector<std::string> NetRunArgs(const std::string& dir, const std::string& who,
                                    const std::vector<std::string>& more, bool own_runtime = true) {
  const std::string own = dir + "/" + who;
  mkdir(own.c_str(), 0700);
  // They check checksums and summaries, no picture: nothing is drawn.
  std::vector<std::string> args = {"--save", own, "--no-draw", "--battle", "demo_a,demo_b"};
  if (own_runtime) args.insert(args.begin(), {"--runtime-dir", own});
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string NetReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for the game to end; false (and the game killed) past the deadline.
bool EndsBy(RunningGame& game, Clock::time_point deadline) {
  while (game.Alive()) {
    if (Clock::now() > deadline) {
      game.Signal(SIGKILL);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string SummaryLine(const std::string& out) {
  const size_t at = out.find("battle: ");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// The checksum column of a --checksums file, a line a frame.
std::vector<std::string> ChecksumColumn(const std::string& text) {
  std::vector<std::string> sums;
  std::istringstream lines(text);
  std::string number, sum;
  while (lines >> number >> sum) sums.push_back(sum);
  return sums;
}

TEST(NetplayRun, PlayersAndSpectatorAgreeOnEveryConfirmedFrameOverAShapedLink) {
  const std::string dir = MakeTempDir("netplay_agree");
  const int frames = NetRunFrames();
  const int port = NetBasePort();
  const std::string host_port = std::to_string(port), guest_port = std::to_string(port + 5);
  const std::vector<std::string> shaped = {"--random-inputs", "41", "--frames", std::to_string(frames),
                                           "--delay-ms", "100", "--loss-pct", "2"};
  // The spectator first: it connects in whenever the host's port opens.
  RunningGame spectator(NetRunArgs(dir, "spectator", {"--frames", std::to_string(frames), "--spectate",
                                         "127.0.0.1:" + std::to_string(port + 1), "--checksums",
                                         dir + "/spectator.txt"}));
  std::vector<std::string> host_args = shaped;
  host_args.insert(host_args.end(), {"--netplay", host_port + ",127.0.0.1:" + guest_port, "--side", "0",
                                     "--spectators", "1", "--checksums", dir + "/host.txt"});
  std::vector<std::string> guest_args = shaped;
  guest_args.insert(guest_args.end(), {"--netplay", guest_port + ",127.0.0.1:" + host_port, "--side", "1",
                                       "--checksums", dir + "/guest.txt"});
  RunningGame host(NetRunArgs(dir, "host", host_args));
  RunningGame guest(NetRunArgs(dir, "guest", guest_args));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3) + std::chrono::milliseconds(frames * 150);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  ASSERT_TRUE(EndsBy(spectator, deadline)) << "the spectator did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait(), s = spectator.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  ASSERT_EQ(s.exit_code, 0) << s.err;
  const std::string summary = SummaryLine(h.out);
  EXPECT_EQ(summary.rfind("battle: frames " + std::to_string(frames) + ",", 0), 0u) << h.out;
  EXPECT_EQ(SummaryLine(g.out), summary);
  EXPECT_EQ(SummaryLine(s.out), summary);
  const std::string host_sums = NetReadFile(dir + "/host.txt");
  EXPECT_EQ(std::count(host_sums.begin(), host_sums.end(), '\n'), frames);
  EXPECT_EQ(host_sums.find(" -"), std::string::npos) << "every confirmed frame's checksum was kept";
  EXPECT_TRUE(host_sums == NetReadFile(dir + "/guest.txt")) << "players differ on a confirmed frame";
  EXPECT_TRUE(host_sums == NetReadFile(dir + "/spectator.txt")) << "the spectator saw another battle";
}

// Both sides are the computer's, on a link of 100 ms with 5 % loss: each
// machine's own side sends the CPU flag in its input words, both machines
// run both CPUs alike, agree on every confirmed frame, and the CPUs fight
// (someone is hurt by the end). Each machine made its battle with the
// computer's sides the hand-shake agreed on, so the recorded match is the
// straight recorded CPU match on every frame, and its replay plays the
// computer's sides again.
TEST(NetplayRun, EachPlayersOwnCpuSidePlaysTheSameBattleOnBothMachines) {
  const std::string dir = MakeTempDir("netplay_cpu");
  const int frames = 320;
  const int port = NetBasePort() + 2;
  const std::string a = std::to_string(port), b = std::to_string(port + 5);
  const GameRun straight =
      RunGame(NetRunArgs(dir, "straight", {"--frames", std::to_string(frames + 1), "--cpu", "1,2", "--record",
                                           dir + "/straight.rep", "--checksums", dir + "/straight.txt",
                                           "--match-checksums", dir + "/straight_match.txt"}));
  ASSERT_EQ(straight.exit_code, 0) << straight.err;
  const std::vector<std::string> shaped = {"--frames", std::to_string(frames), "--delay-ms", "100", "--loss-pct", "5"};
  std::vector<std::string> host_args = shaped, guest_args = shaped;
  host_args.insert(host_args.end(), {"--cpu", "1,2", "--record", dir + "/host.rep", "--netplay",
                                     a + ",127.0.0.1:" + b, "--side", "0", "--checksums", dir + "/host.txt"});
  guest_args.insert(guest_args.end(), {"--cpu", "1,2", "--record", dir + "/guest.rep", "--netplay",
                                       b + ",127.0.0.1:" + a, "--side", "1", "--checksums", dir + "/guest.txt"});
  RunningGame host(NetRunArgs(dir, "host", host_args));
  RunningGame guest(NetRunArgs(dir, "guest", guest_args));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3) + std::chrono::milliseconds(frames * 150);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  const std::string summary = SummaryLine(h.out);
  EXPECT_EQ(summary.rfind("battle: frames " + std::to_string(frames) + ",", 0), 0u) << h.out;
  EXPECT_EQ(SummaryLine(g.out), summary);
  EXPECT_EQ(summary.find("life 10000 10000"), std::string::npos) << "the CPUs never fought: " << summary;
  const std::string host_sums = NetReadFile(dir + "/host.txt");
  EXPECT_EQ(std::count(host_sums.begin(), host_sums.end(), '\n'), frames);
  EXPECT_EQ(host_sums.find(" -"), std::string::npos) << "every confirmed frame's checksum was kept";
  EXPECT_TRUE(host_sums == NetReadFile(dir + "/guest.txt")) << "players differ on a confirmed frame";
  // The online run's frame n is the straight run's frame n + 1: its first
  // frame ran before the session.
  const std::vector<std::string> local = ChecksumColumn(NetReadFile(dir + "/straight.txt"));
  const std::vector<std::string> online = ChecksumColumn(host_sums);
  ASSERT_EQ(local.size(), static_cast<size_t>(frames + 1));
  ASSERT_EQ(online.size(), static_cast<size_t>(frames));
  for (size_t i = 0; i < online.size(); ++i) {
    ASSERT_EQ(online[i], local[i + 1]) << "the online CPU match differs from the straight one at its frame " << i + 1;
  }
  const GameRun played = RunGame(NetRunArgs(dir, "replay", {"--replay", dir + "/host.rep", "--frames",
                                                            std::to_string(frames + 1), "--match-checksums",
                                                            dir + "/replay_match.txt"}));
  ASSERT_EQ(played.exit_code, 0) << played.err;
  EXPECT_EQ(SummaryLine(played.out).substr(0, SummaryLine(played.out).find(", checksum")),
            SummaryLine(straight.out).substr(0, SummaryLine(straight.out).find(", checksum")))
      << "the online match's replay ended otherwise";
  EXPECT_TRUE(NetReadFile(dir + "/replay_match.txt") == NetReadFile(dir + "/straight_match.txt"))
      << "the online match's replay differs from the straight match";
}

// A whole match online, on a link of 100 ms with 5 % loss, a spectator
// watching: each player plays its own side of the match input file (player
// 1 punches, player 2 stands). Every hit at its most damage and a single
// round keep the match short. It is decided long before --frames: all
// three runs end there, where a local run of the file ends, with its
// winner, and the same checksum of every frame.
TEST(NetplayRun, AnOnlineMatchEndsWhenItIsDecidedOnEveryMachine) {
  const std::string dir = MakeTempDir("netplay_match");
  const int port = NetBasePort() + 5;
  const std::string a = std::to_string(port), b = std::to_string(port + 4);
  for (const char* who : {"host", "guest", "spectator", "local"}) {
    std::filesystem::create_directories(dir + "/" + who + "/Save");
    std::ofstream(dir + "/" + who + "/Save/zavpw.ini", std::ios::binary)
        << "[Battle]\r\nDamageLevel=4\r\nRounds=1\r\nVsRounds=1\r\n";
  }
  const std::string inputs = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt";
  const std::vector<std::string> common = {"--frames", "30000"};
  const std::vector<std::string> shaped = {"--delay-ms", "100", "--loss-pct", "5"};
  std::vector<std::string> spectator_args = common, host_args = common, guest_args = common;
  spectator_args.insert(spectator_args.end(), {"--spectate", "127.0.0.1:" + std::to_string(port + 1), "--checksums",
                                               dir + "/spectator.txt"});
  host_args.insert(host_args.end(), shaped.begin(), shaped.end());
  host_args.insert(host_args.end(), {"--inputs", inputs, "--netplay", a + ",127.0.0.1:" + b, "--side", "0",
                                     "--spectators", "1", "--checksums", dir + "/host.txt"});
  guest_args.insert(guest_args.end(), shaped.begin(), shaped.end());
  guest_args.insert(guest_args.end(), {"--inputs", inputs, "--netplay", b + ",127.0.0.1:" + a, "--side", "1",
                                       "--checksums", dir + "/guest.txt"});
  // The same match played locally: where it ends.
  const GameRun local = RunGame(NetRunArgs(dir, "local", {"--inputs", inputs, "--frames", "30000"}));
  ASSERT_EQ(local.exit_code, 0) << local.err;
  RunningGame spectator(NetRunArgs(dir, "spectator", spectator_args));
  RunningGame host(NetRunArgs(dir, "host", host_args));
  RunningGame guest(NetRunArgs(dir, "guest", guest_args));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(6);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  ASSERT_TRUE(EndsBy(spectator, deadline)) << "the spectator did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait(), s = spectator.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  ASSERT_EQ(s.exit_code, 0) << s.err;
  const std::string summary = SummaryLine(h.out);
  const bool decided = summary.find("winner 1P") != std::string::npos || summary.find("winner 2P") != std::string::npos;
  EXPECT_TRUE(decided) << "the match was not decided: " << summary;
  EXPECT_EQ(summary.find("frames 30000,"), std::string::npos) << "the run played on past the match: " << summary;
  // An online run's first frame makes the battle on every machine alike,
  // before the session, with no input: the file's inputs fall a frame off
  // a local run's, and the match ends within a frame of where it does.
  const std::string local_summary = SummaryLine(local.out);
  const int online_frames = std::atoi(summary.c_str() + 15), local_frames = std::atoi(local_summary.c_str() + 15);
  EXPECT_LE(std::abs(online_frames - local_frames), 1) << summary << "\nlocally: " << local_summary;
  EXPECT_EQ(summary.substr(summary.find(", winner"), 12), local_summary.substr(local_summary.find(", winner"), 12));
  EXPECT_EQ(SummaryLine(g.out), summary);
  EXPECT_EQ(SummaryLine(s.out), summary);
  EXPECT_EQ(s.err.find("--spectate: spectator "), std::string::npos) << "the spectator named itself as one\n" << s.err;
  const std::string host_sums = NetReadFile(dir + "/host.txt");
  const std::string frames = summary.substr(15, summary.find(',') - 15);
  EXPECT_EQ(std::to_string(std::count(host_sums.begin(), host_sums.end(), '\n')), frames);
  EXPECT_EQ(host_sums.find(" -"), std::string::npos) << "every confirmed frame's checksum was kept";
  EXPECT_TRUE(host_sums == NetReadFile(dir + "/guest.txt")) << "players differ on a confirmed frame";
  EXPECT_TRUE(host_sums == NetReadFile(dir + "/spectator.txt")) << "the spectator saw another battle";
}

// One battle played from an input file four ways: straight, under the
// self-test (every frame stepped again 8 frames on), and by two processes
// over --netplay, each playing its own side of the file. The battle reads
// its input one way whichever way it came, so every frame has the same
// checksum in all of them. An online run counts its frames from the
// session's first, the one after the battle's creation frame: its line n
// is the local runs' line n + 1 (the file starts at rest, which is what
// the creation frame is played with online).
TEST(NetplayRun, OneBattleHasTheSameChecksumsStraightUnderTheSelfTestAndOnline) {
  const std::string dir = MakeTempDir("netplay_channels");
  const std::string inputs = dir + "/inputs.txt";
  std::ofstream(inputs) << "1 5 5\n40 6A 4\n30 3B 6D\n60 5 5\n50 6 4\n20 6AB 1C\n30 4 6\n25 9 7D\n44 2C 5\n";
  const std::vector<std::string> battle = {"--inputs", inputs, "--frames", "300"};
  std::vector<std::string> straight_args = battle, self_test_args = battle;
  straight_args.insert(straight_args.end(), {"--checksums", dir + "/straight.txt"});
  self_test_args.insert(self_test_args.end(), {"--synctest", "8", "--checksums", dir + "/synctest.txt"});
  const GameRun straight = RunGame(NetRunArgs(dir, "straight", straight_args));
  ASSERT_EQ(straight.exit_code, 0) << straight.err;
  const GameRun self_test = RunGame(NetRunArgs(dir, "synctest", self_test_args));
  ASSERT_EQ(self_test.exit_code, 0) << self_test.err;
  const int port = NetBasePort() + 7;
  const std::string a = std::to_string(port), b = std::to_string(port + 2);
  std::vector<std::string> host_args = battle, guest_args = battle;
  host_args.insert(host_args.end(), {"--netplay", a + ",127.0.0.1:" + b, "--side", "0", "--checksums", dir + "/host.txt"});
  guest_args.insert(guest_args.end(), {"--netplay", b + ",127.0.0.1:" + a, "--side", "1", "--checksums", dir + "/guest.txt"});
  RunningGame host(NetRunArgs(dir, "host", host_args));
  RunningGame guest(NetRunArgs(dir, "guest", guest_args));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  const std::vector<std::string> local = ChecksumColumn(NetReadFile(dir + "/straight.txt"));
  const std::vector<std::string> synctest = ChecksumColumn(NetReadFile(dir + "/synctest.txt"));
  const std::vector<std::string> online = ChecksumColumn(NetReadFile(dir + "/host.txt"));
  ASSERT_EQ(local.size(), 300u);
  ASSERT_EQ(synctest.size(), local.size());
  ASSERT_EQ(online.size(), local.size());
  EXPECT_TRUE(NetReadFile(dir + "/host.txt") == NetReadFile(dir + "/guest.txt")) << "players differ on a frame";
  for (size_t i = 0; i < local.size(); ++i) {
    ASSERT_EQ(synctest[i], local[i]) << "the self-test differs from the straight run at frame " << i + 1;
    if (i + 1 < local.size()) {
      ASSERT_EQ(online[i], local[i + 1]) << "the online run differs at its frame " << i + 1;
    }
  }
  EXPECT_NE(local.front(), local.back());
}

// The same battle recorded, four ways: straight, under the self-test and
// by two processes online, each recording its replay; then the straight
// run's replay played back alone, the pads at rest. The three live runs
// have the same checksum on every frame (a recorded battle skips the
// entrances, so it is not the unrecorded one of the test above), and the
// playback has the straight run's match checksum on every frame: the image
// without the recorder's own words and the pads' lines, the two things
// that say only that the inputs came from a replay.
TEST(NetplayRun, ARecordedBattleHasTheSameChecksumsFourWaysItsReplayIncluded) {
  const std::string dir = MakeTempDir("netplay_replay");
  const std::string inputs = dir + "/inputs.txt";
  std::ofstream(inputs) << "1 5 5\n40 6A 4\n30 3B 6D\n60 5 5\n50 6 4\n20 6AB 1C\n30 4 6\n25 9 7D\n44 2C 5\n";
  const std::vector<std::string> battle = {"--inputs", inputs, "--frames", "300"};
  const std::string replay = dir + "/straight.rep";
  std::vector<std::string> straight_args = battle, self_test_args = battle;
  straight_args.insert(straight_args.end(), {"--record", replay, "--checksums", dir + "/straight.txt",
                                             "--match-checksums", dir + "/straight_match.txt"});
  self_test_args.insert(self_test_args.end(),
                        {"--record", dir + "/synctest.rep", "--synctest", "8", "--checksums", dir + "/synctest.txt"});
  const GameRun straight = RunGame(NetRunArgs(dir, "straight", straight_args));
  ASSERT_EQ(straight.exit_code, 0) << straight.err;
  const GameRun self_test = RunGame(NetRunArgs(dir, "synctest", self_test_args));
  ASSERT_EQ(self_test.exit_code, 0) << self_test.err;
  const GameRun played = RunGame(NetRunArgs(dir, "replay", {"--replay", replay, "--frames", "300", "--match-checksums",
                                                            dir + "/replay_match.txt"}));
  ASSERT_EQ(played.exit_code, 0) << played.err;
  EXPECT_EQ(SummaryLine(played.out).substr(0, SummaryLine(played.out).find(", checksum")),
            SummaryLine(straight.out).substr(0, SummaryLine(straight.out).find(", checksum")))
      << "the replay ended otherwise";
  const int port = NetBasePort() + 5;
  const std::string a = std::to_string(port), b = std::to_string(port + 1);
  std::vector<std::string> host_args = battle, guest_args = battle;
  host_args.insert(host_args.end(), {"--record", dir + "/host.rep", "--netplay", a + ",127.0.0.1:" + b, "--side", "0",
                                     "--checksums", dir + "/host.txt"});
  guest_args.insert(guest_args.end(), {"--record", dir + "/guest.rep", "--netplay", b + ",127.0.0.1:" + a, "--side",
                                       "1", "--checksums", dir + "/guest.txt"});
  RunningGame host(NetRunArgs(dir, "host", host_args));
  RunningGame guest(NetRunArgs(dir, "guest", guest_args));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  const std::vector<std::string> local = ChecksumColumn(NetReadFile(dir + "/straight.txt"));
  const std::vector<std::string> synctest = ChecksumColumn(NetReadFile(dir + "/synctest.txt"));
  const std::vector<std::string> online = ChecksumColumn(NetReadFile(dir + "/host.txt"));
  const std::vector<std::string> match = ChecksumColumn(NetReadFile(dir + "/straight_match.txt"));
  const std::vector<std::string> replayed = ChecksumColumn(NetReadFile(dir + "/replay_match.txt"));
  ASSERT_EQ(local.size(), 300u);
  ASSERT_EQ(synctest.size(), local.size());
  ASSERT_EQ(online.size(), local.size());
  ASSERT_EQ(match.size(), local.size());
  ASSERT_EQ(replayed.size(), local.size());
  EXPECT_TRUE(NetReadFile(dir + "/host.txt") == NetReadFile(dir + "/guest.txt")) << "players differ on a frame";
  for (size_t i = 0; i < local.size(); ++i) {
    ASSERT_EQ(synctest[i], local[i]) << "the self-test differs from the straight run at frame " << i + 1;
    if (i + 1 < local.size()) {
      ASSERT_EQ(online[i], local[i + 1]) << "the online run differs at its frame " << i + 1;
    }
    ASSERT_EQ(replayed[i], match[i]) << "the replay differs from the recorded match at frame " << i + 1;
  }
  // The match checksum leaves out only how the inputs came: the fight
  // itself moves it.
  EXPECT_NE(match.front(), match.back());
  EXPECT_NE(match[150], local[150]) << "the match checksum is the whole image's";
}

// A whole match of rounds recorded and played back: each round after the
// first starts its replay where its recording started, so the playback
// has the recording's match checksum on every frame of every round and
// ends with the same winner on the same frame.
TEST(NetplayRun, AWholeMatchsReplayPlaysEveryRoundAsRecorded) {
  const std::string dir = MakeTempDir("netplay_match_replay");
  const std::string inputs = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt";
  const std::string replay = dir + "/match.rep";
  const GameRun recorded = RunGame(NetRunArgs(dir, "recorded", {"--versus", "--inputs", inputs, "--frames", "3000",
                                                                "--record", replay, "--match-checksums",
                                                                dir + "/recorded.txt"}));
  ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
  const GameRun played = RunGame(
      NetRunArgs(dir, "played", {"--versus", "--replay", replay, "--frames", "3000", "--match-checksums", dir + "/played.txt"}));
  ASSERT_EQ(played.exit_code, 0) << played.err;
  const std::string summary = SummaryLine(recorded.out);
  ASSERT_NE(summary.find("winner 1P"), std::string::npos) << "the match was not played out: " << summary;
  EXPECT_EQ(SummaryLine(played.out).substr(0, SummaryLine(played.out).find(", checksum")),
            summary.substr(0, summary.find(", checksum")));
  const std::vector<std::string> match = ChecksumColumn(NetReadFile(dir + "/recorded.txt"));
  const std::vector<std::string> replayed = ChecksumColumn(NetReadFile(dir + "/played.txt"));
  // The first round ends before frame 900: a match past it has a second.
  ASSERT_GT(match.size(), 1200u);
  ASSERT_EQ(replayed.size(), match.size());
  for (size_t i = 0; i < match.size(); ++i) {
    ASSERT_EQ(replayed[i], match[i]) << "the replay differs from the recorded match at frame " << i + 1;
  }
}

// The slowest link the switch accepts: every packet a second late each way,
// longer than the handshake's first retry interval. Both players connect
// and agree on the battle. They run as docs/netplay.md's example runs, with no
// runtime folder named: both in the machine's own, beside each other.
TEST(NetplayRun, TheLongestDelayTheSwitchAcceptsConnectsAndPlays) {
  const std::string dir = MakeTempDir("netplay_slow");
  const int port = NetBasePort() + 4;
  const std::string a = std::to_string(port), b = std::to_string(port + 5);
  const std::vector<std::string> slow = {"--random-inputs", "17", "--frames", "60", "--delay-ms", "1000"};
  std::vector<std::string> host_args = slow, guest_args = slow;
  host_args.insert(host_args.end(), {"--netplay", a + ",127.0.0.1:" + b, "--side", "0", "--checksums", dir + "/host.txt"});
  guest_args.insert(guest_args.end(), {"--netplay", b + ",127.0.0.1:" + a, "--side", "1", "--checksums", dir + "/guest.txt"});
  RunningGame host(NetRunArgs(dir, "host", host_args, false));
  RunningGame guest(NetRunArgs(dir, "guest", guest_args, false));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  EXPECT_EQ(SummaryLine(h.out).rfind("battle: frames 60,", 0), 0u) << h.out;
  EXPECT_EQ(SummaryLine(g.out), SummaryLine(h.out));
  EXPECT_TRUE(NetReadFile(dir + "/host.txt") == NetReadFile(dir + "/guest.txt"));
}

// Two players whose battles would differ are refused in the handshake,
// before the first frame, each told what differs, with an exit code of its
// own: one fighter's data changed on one side (its attack rate), or the
// fighters swapped.
TEST(NetplayRun, DifferentSetUpsAreRefusedBeforeTheFirstFrame) {
  const std::string dir = MakeTempDir("netplay_setup");
  const std::string root = MirrorDataRoot(GAME_DATA_ROOT, dir);
  const std::string script = root + "/data/demo_a/demo_a_sc_0.txt";
  std::string text = NetReadFile(script);
  const size_t at = text.find("AttackRate = 100");
  ASSERT_NE(at, std::string::npos) << "the demo definition no longer sets AttackRate = 100";
  text.replace(at, 16, "AttackRate = 150");
  std::filesystem::remove(script);
  std::ofstream(script, std::ios::binary) << text;
  struct Case {
    std::vector<std::string> guest;  // what the guest is given otherwise
    std::string differs;
  };
  const std::vector<Case> cases = {
      {{"--data", root, "--battle", "demo_a,demo_b"}, "(data files differ)"},
      {{"--battle", "demo_b,demo_a"}, "(fighters, "},
      // The host's battle has no computer's side.
      {{"--battle", "demo_a,demo_b", "--cpu", "2"}, "(rules differ)"},
  };
  int port = NetBasePort() + 6;
  for (const Case& c : cases) {
    const std::string a = std::to_string(port), b = std::to_string(port + 1);
    port += 2;
    RunningGame host(NetRunArgs(dir, "host", {"--random-inputs", "3", "--frames", "60", "--netplay",
                                      a + ",127.0.0.1:" + b, "--side", "0"}));
    std::vector<std::string> guest_args = {"--runtime-dir", dir + "/guest", "--save", dir + "/guest", "--no-draw",
                                           "--random-inputs", "3", "--frames", "60", "--netplay",
                                           b + ",127.0.0.1:" + a, "--side", "1"};
    mkdir((dir + "/guest").c_str(), 0700);
    guest_args.insert(guest_args.end(), c.guest.begin(), c.guest.end());
    RunningGame guest(guest_args);
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
    ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not stop";
    ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not stop";
    const GameRun h = host.Wait(), g = guest.Wait();
    for (const GameRun* run : {&h, &g}) {
      EXPECT_EQ(run->exit_code, 5) << run->err;
      EXPECT_NE(run->err.find("--netplay: the other side's battle is set up otherwise " + c.differs),
                std::string::npos)
          << run->err;
      const std::string summary = SummaryLine(run->out);
      EXPECT_TRUE(summary.empty() || summary.rfind("battle: frames 0,", 0) == 0) << "a frame was played\n" << run->out;
    }
  }
}

// Random datagrams from a stranger on this machine at both players' ports,
// about `per_second` a second in bursts, until `stop` is set or the bound
// on time runs out.
void FloodLoopback(const std::vector<int>& ports, int per_second, std::chrono::seconds limit,
                   const std::atomic<bool>& stop, int64_t* sent) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return;
  std::mt19937 random(95);
  uint8_t packet[256];
  const Clock::time_point end = Clock::now() + limit;
  const int per_burst = std::max(1, per_second / 100);
  while (!stop.load() && Clock::now() < end) {
    for (int i = 0; i < per_burst; ++i) {
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(static_cast<uint16_t>(ports[static_cast<size_t>(i) % ports.size()]));
      const size_t size = 1 + random() % sizeof packet;
      for (size_t k = 0; k < size; ++k) packet[k] = static_cast<uint8_t>(random());
      if (sendto(fd, packet, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) ++*sent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fd);
}

// A flood of a stranger's random datagrams at both players' ports for the
// whole battle: the players drop them before any work, and play the same
// battle to its end as without them. (CI floods at 20,000 a second;
// NETPLAY_FLOOD_RATE asks for more.)
TEST(NetplayRun, AStrangersFloodDoesNotEndTheBattle) {
  const std::string dir = MakeTempDir("netplay_flood");
  const int port = NetBasePort() + 3;
  const std::string a = std::to_string(port), b = std::to_string(port + 5);
  const char* rate_text = std::getenv("NETPLAY_FLOOD_RATE");
  const int rate = rate_text != nullptr && std::atoi(rate_text) > 0 ? std::atoi(rate_text) : 20000;
  std::atomic<bool> stop{false};
  int64_t sent = 0;
  std::thread flood(FloodLoopback, std::vector<int>{port, port + 5}, rate, std::chrono::seconds(240),
                    std::cref(stop), &sent);
  RunningGame host(NetRunArgs(dir, "host", {"--random-inputs", "23", "--frames", "120", "--netplay",
                                    a + ",127.0.0.1:" + b, "--side", "0", "--checksums", dir + "/host.txt"}));
  RunningGame guest(NetRunArgs(dir, "guest", {"--random-inputs", "23", "--frames", "120", "--netplay",
                                     b + ",127.0.0.1:" + a, "--side", "1", "--checksums", dir + "/guest.txt"}));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
  const bool host_ended = EndsBy(host, deadline), guest_ended = EndsBy(guest, deadline);
  stop = true;
  flood.join();
  ASSERT_TRUE(host_ended && guest_ended) << "a player did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait();
  EXPECT_GT(sent, 1000) << "the flood never ran";
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  EXPECT_EQ(SummaryLine(h.out).rfind("battle: frames 120,", 0), 0u) << h.out;
  EXPECT_EQ(SummaryLine(g.out), SummaryLine(h.out));
  const std::string sums = NetReadFile(dir + "/host.txt");
  EXPECT_EQ(std::count(sums.begin(), sums.end(), '\n'), 120);
  EXPECT_TRUE(sums == NetReadFile(dir + "/guest.txt")) << "the players parted";
}

// A stranger's random datagrams from one socket of its own at `ports`, a
// few every 10 ms, until `stop`; its port goes to *from_port.
void StrangerSends(const std::vector<int>& ports, const std::atomic<bool>& stop, int* from_port, int64_t* sent) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof self;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0) {
    close(fd);
    return;
  }
  *from_port = ntohs(self.sin_port);
  std::mt19937 random(61);
  uint8_t packet[200];
  const Clock::time_point end = Clock::now() + std::chrono::minutes(4);
  while (!stop.load() && Clock::now() < end) {
    for (const int port : ports) {
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(static_cast<uint16_t>(port));
      const size_t size = 1 + random() % sizeof packet;
      for (size_t k = 0; k < size; ++k) packet[k] = static_cast<uint8_t>(random());
      if (sendto(fd, packet, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) ++*sent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fd);
}

// A versus match online, as the players meet it: a link of 100 ms with 5 %
// loss, a spectator watching, and a stranger sending junk at the host's
// port and at its spectator port from before the spectator comes to the
// end. Each player plays its side of the match input file; one round at
// the most damage keeps it short. The match is decided and every run ends
// there, the two players and the spectator on the same checksum of every
// frame; the host names the stranger at each port it sent to.
TEST(NetplayRun, AVersusMatchWithASpectatorAndAStrangerEndsAlikeForAll) {
  const std::string dir = MakeTempDir("netplay_versus");
  const int port = NetBasePort() + 6;
  const std::string a = std::to_string(port), b = std::to_string(port + 3);
  for (const char* who : {"host", "guest", "spectator"}) {
    std::filesystem::create_directories(dir + "/" + who + "/Save");
    std::ofstream(dir + "/" + who + "/Save/zavpw.ini", std::ios::binary)
        << "[Battle]\r\nDamageLevel=4\r\nRounds=1\r\nVsRounds=1\r\n";
  }
  const std::string inputs = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt";
  const std::vector<std::string> shaped = {"--versus", "--frames", "30000", "--delay-ms", "100", "--loss-pct", "5"};
  std::vector<std::string> host_args = shaped, guest_args = shaped;
  host_args.insert(host_args.end(), {"--inputs", inputs, "--netplay", a + ",127.0.0.1:" + b, "--side", "0",
                                     "--spectators", "1", "--checksums", dir + "/host.txt"});
  guest_args.insert(guest_args.end(), {"--inputs", inputs, "--netplay", b + ",127.0.0.1:" + a, "--side", "1",
                                       "--checksums", dir + "/guest.txt"});
  std::atomic<bool> stop{false};
  int stranger_port = 0;
  int64_t sent = 0;
  std::thread stranger(StrangerSends, std::vector<int>{port, port + 1}, std::cref(stop), &stranger_port, &sent);
  RunningGame host(NetRunArgs(dir, "host", host_args));
  RunningGame guest(NetRunArgs(dir, "guest", guest_args));
  // The spectator comes after the stranger has been at its port a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  RunningGame spectator(NetRunArgs(dir, "spectator", {"--versus", "--frames", "30000", "--spectate",
                                         "127.0.0.1:" + std::to_string(port + 1), "--checksums",
                                         dir + "/spectator.txt"}));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(6);
  const bool ended = EndsBy(host, deadline) && EndsBy(guest, deadline) && EndsBy(spectator, deadline);
  stop = true;
  stranger.join();
  ASSERT_TRUE(ended) << "a run did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait(), s = spectator.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  ASSERT_EQ(s.exit_code, 0) << s.err;
  EXPECT_GT(sent, 100) << "the stranger never sent";
  const std::string summary = SummaryLine(h.out);
  EXPECT_TRUE(summary.find("winner 1P") != std::string::npos || summary.find("winner 2P") != std::string::npos)
      << "the match was not decided: " << summary;
  EXPECT_EQ(summary.find("frames 30000,"), std::string::npos) << "the run played on past the match: " << summary;
  EXPECT_EQ(SummaryLine(g.out), summary);
  EXPECT_EQ(SummaryLine(s.out), summary);
  const std::string host_sums = NetReadFile(dir + "/host.txt");
  EXPECT_EQ(std::to_string(std::count(host_sums.begin(), host_sums.end(), '\n')),
            summary.substr(15, summary.find(',') - 15));
  EXPECT_EQ(host_sums.find(" -"), std::string::npos) << "every confirmed frame's checksum was kept";
  EXPECT_TRUE(host_sums == NetReadFile(dir + "/guest.txt")) << "players differ on a confirmed frame";
  EXPECT_TRUE(host_sums == NetReadFile(dir + "/spectator.txt")) << "the spectator saw another battle";
  for (const int at : {port, port + 1}) {
    const std::string named = "--netplay: port " + std::to_string(at) + " dropped ";
    const size_t line = h.err.find(named);
    ASSERT_NE(line, std::string::npos) << h.err;
    EXPECT_NE(h.err.find("(the first from 127.0.0.1:" + std::to_string(stranger_port) + ")", line), std::string::npos)
        << h.err;
  }
  EXPECT_EQ(h.err.find("set up otherwise"), std::string::npos) << h.err;
}

// A host that takes a spectator who never connects drops it after its
// wait, says which one, and plays the battle with its opponent.
TEST(NetplayRun, ASpectatorWhoNeverArrivesIsDroppedAndTheBattleGoesOn) {
  const std::string dir = MakeTempDir("netplay_nospectator");
  const int port = NetBasePort() + 1;
  const std::string a = std::to_string(port), b = std::to_string(port + 7);
  // The host waits 3 seconds for it, not the 30 a player's host gives a
  // spectator: both processes would spend those seconds waiting.
  RunningGame host(NetRunArgs(dir, "host", {"--random-inputs", "8", "--frames", "30", "--netplay",
                                    a + ",127.0.0.1:" + b, "--side", "0", "--spectators", "1",
                                    "--spectator-wait", "3"}));
  RunningGame guest(NetRunArgs(dir, "guest", {"--random-inputs", "8", "--frames", "30", "--netplay",
                                     b + ",127.0.0.1:" + a, "--side", "1"}));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  const GameRun h = host.Wait(), g = guest.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  EXPECT_NE(h.err.find("--netplay: spectator 1 (port " + std::to_string(port + 1) + ") never arrived in 3 seconds"),
            std::string::npos)
      << h.err;
  EXPECT_EQ(SummaryLine(h.out).rfind("battle: frames 30,", 0), 0u) << h.out;
  EXPECT_EQ(SummaryLine(g.out), SummaryLine(h.out));
}

// A spectator watches too: it is sent no frame past the dead player's last
// (the host plays a few on alone before the drop), so its record of the
// battle ends where the host's does, on the same states.
TEST(NetplayRun, KilledOpponentEndsTheBattleThroughTheDisconnectPath) {
  const std::string dir = MakeTempDir("netplay_kill");
  const int port = NetBasePort() + 2;
  const std::string a = std::to_string(port), b = std::to_string(port + 5);
  RunningGame spectator(NetRunArgs(dir, "spectator", {"--frames", "100000", "--spectate",
                                         "127.0.0.1:" + std::to_string(port + 1), "--checksums",
                                         dir + "/spectator.txt"}));
  RunningGame host(NetRunArgs(dir, "host", {"--random-inputs", "5", "--frames", "100000", "--netplay",
                                    a + ",127.0.0.1:" + b, "--side", "0", "--spectators", "1", "--checksums",
                                    dir + "/host.txt"}));
  RunningGame guest(NetRunArgs(dir, "guest", {"--random-inputs", "5", "--frames", "100000", "--netplay",
                                     b + ",127.0.0.1:" + a, "--side", "1"}));
  // The battle runs once the host writes confirmed frames.
  const Clock::time_point started_by = Clock::now() + std::chrono::minutes(3);
  while (NetReadFile(dir + "/host.txt").empty() && host.Alive() && Clock::now() < started_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(NetReadFile(dir + "/host.txt").empty()) << "the battle never ran";
  guest.Signal(SIGKILL);
  const Clock::time_point killed = Clock::now();
  // 8 s of silence make the drop; the rest is room for a loaded machine.
  ASSERT_TRUE(EndsBy(host, killed + std::chrono::seconds(40))) << "the host hangs after its opponent died";
  const GameRun h = host.Wait();
  EXPECT_EQ(h.exit_code, 4) << h.err;
  EXPECT_NE(h.err.find("--netplay: the other side left at battle frame "), std::string::npos) << h.err;
  EXPECT_NE(h.err.find("(disconnected)"), std::string::npos) << h.err;
  EXPECT_GE(Clock::now() - killed, std::chrono::seconds(7)) << "the drop came before the time-out";
  // The host told its spectator on its way out.
  ASSERT_TRUE(EndsBy(spectator, Clock::now() + std::chrono::seconds(20))) << "the spectator hangs after its host left";
  const GameRun s = spectator.Wait();
  EXPECT_EQ(s.exit_code, 4) << s.err;
  EXPECT_NE(s.err.find("--spectate: the host left at battle frame "), std::string::npos) << s.err;
  // Its own link is not one of the host's spectators: it says nothing of
  // a spectator leaving.
  EXPECT_EQ(s.err.find("--spectate: spectator "), std::string::npos) << s.err;
  const std::string host_sums = NetReadFile(dir + "/host.txt");
  ASSERT_FALSE(host_sums.empty());
  EXPECT_TRUE(NetReadFile(dir + "/spectator.txt") == host_sums)
      << "the spectator's frames are not the players' battle: host ends\n"
      << host_sums.substr(host_sums.size() > 200 ? host_sums.size() - 200 : 0) << "spectator ends\n"
      << NetReadFile(dir + "/spectator.txt").substr(NetReadFile(dir + "/spectator.txt").size() > 200 ? NetReadFile(dir + "/spectator.txt").size() - 200 : 0);
}

// A player closed from outside (SIGTERM) says so in its exit code, and
// tells its opponent on its way out: the opponent ends at once through the
// disconnection path instead of at its drop time-out.
TEST(NetplayRun, APlayerEndedBySignalTellsItsOpponentAndSaysSo) {
  const std::string dir = MakeTempDir("netplay_term");
  const int port = NetBasePort() + 4;
  const std::string a = std::to_string(port), b = std::to_string(port + 5);
  RunningGame host(NetRunArgs(dir, "host", {"--random-inputs", "6", "--frames", "100000", "--netplay",
                                    a + ",127.0.0.1:" + b, "--side", "0", "--checksums", dir + "/host.txt"}));
  RunningGame guest(NetRunArgs(dir, "guest", {"--random-inputs", "6", "--frames", "100000", "--netplay",
                                     b + ",127.0.0.1:" + a, "--side", "1"}));
  const Clock::time_point started_by = Clock::now() + std::chrono::minutes(3);
  while (NetReadFile(dir + "/host.txt").empty() && host.Alive() && Clock::now() < started_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(NetReadFile(dir + "/host.txt").empty()) << "the battle never ran";
  guest.Signal(SIGTERM);
  const Clock::time_point signalled = Clock::now();
  ASSERT_TRUE(EndsBy(guest, signalled + std::chrono::seconds(30))) << "the guest did not end on SIGTERM";
  ASSERT_TRUE(EndsBy(host, signalled + std::chrono::seconds(40))) << "the host hangs after its opponent left";
  const Clock::time_point host_ended = Clock::now();
  const GameRun h = host.Wait(), g = guest.Wait();
  EXPECT_EQ(g.exit_code, 128 + SIGTERM) << g.err;
  EXPECT_EQ(h.exit_code, 4) << h.err;
  EXPECT_NE(h.err.find("--netplay: the other side left at battle frame "), std::string::npos) << h.err;
  EXPECT_LT(host_ended - signalled, std::chrono::seconds(6)) << "the host waited out its drop time-out";
}

// Spectators whose battle would be another (one lacks the players'
// --cpu-level, one plays --versus) are dropped, each with a message that
// names it; each is told why; the players' battle goes on as without them.
TEST(NetplayRun, SpectatorsSetUpOtherwiseAreDroppedAndTheBattleGoesOn) {
  const std::string dir = MakeTempDir("netplay_spectator_setup");
  const int port = NetBasePort();
  const std::string a = std::to_string(port), b = std::to_string(port + 7);
  RunningGame lacking(NetRunArgs(dir, "lacking", {"--frames", "40", "--spectate",
                                       "127.0.0.1:" + std::to_string(port + 1)}));
  RunningGame versus(NetRunArgs(dir, "versus", {"--frames", "40", "--cpu-level", "2", "--versus", "--spectate",
                                      "127.0.0.1:" + std::to_string(port + 2)}));
  RunningGame host(NetRunArgs(dir, "host", {"--random-inputs", "8", "--frames", "40", "--cpu-level", "2",
                                    "--netplay", a + ",127.0.0.1:" + b, "--side", "0", "--spectators", "2",
                                    "--checksums", dir + "/host.txt"}));
  RunningGame guest(NetRunArgs(dir, "guest", {"--random-inputs", "8", "--frames", "40", "--cpu-level", "2",
                                     "--netplay", b + ",127.0.0.1:" + a, "--side", "1", "--checksums",
                                     dir + "/guest.txt"}));
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(3);
  ASSERT_TRUE(EndsBy(host, deadline)) << "the host did not finish in time";
  ASSERT_TRUE(EndsBy(guest, deadline)) << "the guest did not finish in time";
  ASSERT_TRUE(EndsBy(lacking, deadline)) << "a spectator did not stop";
  ASSERT_TRUE(EndsBy(versus, deadline)) << "a spectator did not stop";
  const GameRun h = host.Wait(), g = guest.Wait(), l = lacking.Wait(), v = versus.Wait();
  ASSERT_EQ(h.exit_code, 0) << h.err;
  ASSERT_EQ(g.exit_code, 0) << g.err;
  EXPECT_NE(h.err.find("--netplay: spectator 1 (port " + std::to_string(port + 1) +
                       ") is set up otherwise (rules differ): dropped; the battle goes on"),
            std::string::npos)
      << h.err;
  EXPECT_NE(h.err.find("--netplay: spectator 2 (port " + std::to_string(port + 2) + ") is set up otherwise ("),
            std::string::npos)
      << h.err;
  for (const GameRun* run : {&l, &v}) {
    EXPECT_EQ(run->exit_code, 5) << run->err;
    EXPECT_NE(run->err.find("--spectate: the host's battle is set up otherwise ("), std::string::npos)
        << run->err;
  }
  EXPECT_EQ(SummaryLine(h.out).rfind("battle: frames 40,", 0), 0u) << h.out;
  EXPECT_EQ(SummaryLine(g.out), SummaryLine(h.out));
  EXPECT_TRUE(NetReadFile(dir + "/host.txt") == NetReadFile(dir + "/guest.txt")) << "the players parted";
}

}  // namespace
