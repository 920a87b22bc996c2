// Online battles between processes on this machine over UDP: two players
// on a shaped link (delay and loss) and a spectator agree on every confirmed
// frame; a player whose opponent dies mid-battle ends through the
// disconnection path within the drop time-out. Every process runs under a
// deadline: past it the test fails and the process is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_game.h"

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

// Each process has folders of its own: one game instance runs per runtime
// folder.
std::vector<std::string> NetRunArgs(const std::string& dir, const std::string& who,
                                    const std::vector<std::string>& more) {
  const std::string own = dir + "/" + who;
  mkdir(own.c_str(), 0700);
  // They check checksums and summaries, no picture: nothing is drawn.
  std::vector<std::string> args = {"--runtime-dir", own, "--save", own, "--no-draw", "--battle", "demo_a,demo_b"};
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

TEST(NetplayRun, KilledOpponentEndsTheBattleThroughTheDisconnectPath) {
  const std::string dir = MakeTempDir("netplay_kill");
  const int port = NetBasePort() + 2;
  const std::string a = std::to_string(port), b = std::to_string(port + 5);
  RunningGame host(NetRunArgs(dir, "host", {"--random-inputs", "5", "--frames", "100000", "--netplay",
                                    a + ",127.0.0.1:" + b, "--side", "0", "--checksums", dir + "/host.txt"}));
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
}

}  // namespace
