// A relay carrying 250 pairs that each send 60 packets a second each way
// (100 bytes, a match's input rate), on loopback, and the same sockets
// sending the same load to each other directly, the two paths taking turns
// a tenth of a second long: the direct path is measured in the same run
// and stretch of time as the relayed one, so what the machine's other work
// adds falls on both alike. Each packet carries its send time and its
// path, so its one-way latency is measured where it lands. Each frame's
// sends are spread over the frame in small slices, as many clients' frames
// would be. The sender, the receiver and the relay can each be pinned to a
// core of their own (RELAY_BENCH_PIN=1, for a quiet machine).
//   added latency p99 (relay minus direct)   1 ms or less
//   packets lost through the relay           none beyond the direct path's
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sodium.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../goal_reporter.h"
#include "relay.h"

namespace {

constexpr int kPairs = 250;
constexpr int kRateHz = 60;
constexpr int kSeconds = 3;
constexpr size_t kPacketBytes = 100;
// The paths take turns of a tenth of a second: the machine's other work
// changes slower than that, so both meet the same.
constexpr int kFramesAPathTurn = 6;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int OpenSocket(uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int buffer = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

struct Result {
  std::vector<int64_t> latencies_ns[2];  // direct, relayed
  int64_t sent[2] = {0, 0};
};

// The cores this process may run on, the first three of which the sender,
// the receiver and the relay take (fewer: they share), when RELAY_BENCH_PIN=1
// asks: on a machine whose other work keeps every core busy a pinned thread
// waits for its one core where an unpinned one would move, and the run
// measures that instead (pinned there, p99 rose from milliseconds to a
// second on both paths), so by default nothing is pinned.
std::vector<int> UsableCores() {
  const char* pin = std::getenv("RELAY_BENCH_PIN");
  if (pin == nullptr || std::string(pin) != "1") return {};
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  }
  return cores;
}

void PinThisThread(const std::vector<int>& cores, size_t which) {
  if (cores.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cores[which % cores.size()], &set);
  ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
}

// Sends the load from every socket to its peer, directly and through the
// relay by turns of kFramesAPathTurn frames, kSeconds on each path, and
// gathers what lands on the sockets.
Result RunLoad(const std::vector<int>& fds, const std::vector<sockaddr_in>& direct, const sockaddr_in& relay,
               const std::vector<int>& cores) {
  Result r;
  const int ep = ::epoll_create1(0);
  for (size_t i = 0; i < fds.size(); ++i) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fds[i];
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fds[i], &ev);
  }
  std::atomic<bool> sending{true};
  std::thread receiver([&] {
    PinThisThread(cores, 1);
    epoll_event events[64];
    uint8_t buf[2048];
    int64_t quiet_since = 0;
    while (true) {
      const int n = ::epoll_wait(ep, events, 64, 5);
      const int64_t now = NowNs();
      if (n <= 0) {
        if (!sending) {
          if (quiet_since == 0) quiet_since = now;
          if (now - quiet_since > 200'000'000) break;
        }
        continue;
      }
      quiet_since = 0;
      for (int e = 0; e < n; ++e) {
        while (true) {
          const ssize_t got = ::recv(events[e].data.fd, buf, sizeof buf, 0);
          if (got < 9) break;
          int64_t sent_at = 0;
          std::memcpy(&sent_at, buf, 8);
          r.latencies_ns[buf[8] & 1].push_back(NowNs() - sent_at);
        }
      }
    }
  });
  PinThisThread(cores, 0);
  constexpr int kSlices = 50;
  const int64_t frame_ns = 1'000'000'000 / kRateHz;
  uint8_t packet[kPacketBytes] = {};
  const int64_t start = NowNs();
  for (int frame = 0; frame < 2 * kRateHz * kSeconds; ++frame) {
    const int path = (frame / kFramesAPathTurn) & 1;
    for (int slice = 0; slice < kSlices; ++slice) {
      const int64_t due = start + frame * frame_ns + slice * frame_ns / kSlices;
      while (NowNs() < due) std::this_thread::sleep_for(std::chrono::microseconds(20));
      for (size_t i = static_cast<size_t>(slice); i < fds.size(); i += kSlices) {
        const int64_t now = NowNs();
        std::memcpy(packet, &now, 8);
        packet[8] = static_cast<uint8_t>(path);
        const sockaddr_in& to = path == 0 ? direct[i] : relay;
        ::sendto(fds[i], packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++r.sent[path];
      }
    }
  }
  sending = false;
  receiver.join();
  ::close(ep);
  return r;
}

double Percentile(std::vector<int64_t>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))]) /
         1000.0;
}

double g_direct_p50, g_direct_p99, g_relay_p50, g_relay_p99;
int64_t g_direct_lost, g_relay_lost;
int g_cores = 0;

void BM_RelayAgainstDirect(benchmark::State& state) {
  for (auto _ : state) {
    vrkserver::Bytes key(vrkserver::kRelayKeyBytes, '\0');
    randombytes_buf(key.data(), key.size());
    std::string error;
    // The relay's thread takes the core its starter is on.
    const std::vector<int> cores = UsableCores();
    PinThisThread(cores, 2);
    auto relay = vrkserver::Relay::Start("127.0.0.1", 0, key, &error);
    PinThisThread(cores, 0);
    if (!relay) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::vector<int> fds;
    std::vector<uint16_t> ports;
    for (int i = 0; i < 2 * kPairs; ++i) {
      uint16_t port = 0;
      fds.push_back(OpenSocket(&port));
      ports.push_back(port);
    }
    // Bind both members of every pair.
    const sockaddr_in at_relay = Loopback(relay->port());
    for (int p = 0; p < kPairs; ++p) {
      vrkserver::Bytes pair(vrkserver::kRelayPairIdBytes, '\0');
      randombytes_buf(pair.data(), pair.size());
      for (int side = 0; side < 2; ++side) {
        const auto t = vrkserver::MakeRelayTicket(key, pair, 0x0110000100000000ull + 2 * p + side + 1, side,
                                                  std::time(nullptr) + 600);
        const vrkserver::Bytes bind = vrkserver::MakeRelayBind(t, 1);
        ::sendto(fds[2 * p + side], bind.data(), bind.size(), 0, reinterpret_cast<const sockaddr*>(&at_relay),
                 sizeof at_relay);
      }
    }
    // Drain the bind answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint8_t drain[256];
    for (int fd : fds) {
      while (::recv(fd, drain, sizeof drain, 0) > 0) {
      }
    }
    if (relay->counters().binds != 2u * kPairs) {
      state.SkipWithError("not every member bound");
      return;
    }
    std::vector<sockaddr_in> direct;
    for (int i = 0; i < 2 * kPairs; ++i) direct.push_back(Loopback(ports[static_cast<size_t>(i ^ 1)]));
    Result r = RunLoad(fds, direct, at_relay, cores);
    g_cores = static_cast<int>(std::min<size_t>(cores.size(), 3));
    g_direct_lost = r.sent[0] - static_cast<int64_t>(r.latencies_ns[0].size());
    g_relay_lost = r.sent[1] - static_cast<int64_t>(r.latencies_ns[1].size());
    g_direct_p50 = Percentile(r.latencies_ns[0], 0.50);
    g_direct_p99 = Percentile(r.latencies_ns[0], 0.99);
    g_relay_p50 = Percentile(r.latencies_ns[1], 0.50);
    g_relay_p99 = Percentile(r.latencies_ns[1], 0.99);
    state.counters["direct_p99_us"] = g_direct_p99;
    state.counters["relay_p99_us"] = g_relay_p99;
    state.counters["relayed"] = static_cast<double>(relay->counters().forwarded);
    for (int fd : fds) ::close(fd);
  }
}
BENCHMARK(BM_RelayAgainstDirect)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d pairs, %d packets a second each way, %d s a path in turns; %s\n", kPairs, kRateHz,
              kSeconds, g_cores > 0 ? (std::to_string(g_cores) + " cores pinned").c_str() : "unpinned");
  std::printf("direct: p50 %.1f us, p99 %.1f us, lost %lld\n", g_direct_p50, g_direct_p99,
              static_cast<long long>(g_direct_lost));
  std::printf("relay:  p50 %.1f us, p99 %.1f us, lost %lld\n", g_relay_p50, g_relay_p99,
              static_cast<long long>(g_relay_lost));
  if (g_relay_p99 > 0) {
    bench::PrintGoal("relay p50 added", std::max(0.01, g_relay_p50 - g_direct_p50), 1000.0, "us");
    bench::PrintGoal("relay p99 added", std::max(0.01, g_relay_p99 - g_direct_p99), 1000.0, "us");
    // A count with a goal of none has no ratio: said as it is.
    const long long extra = static_cast<long long>(std::max<int64_t>(0, g_relay_lost - g_direct_lost));
    std::printf("%-26s %10lld pk   goal 0 pk                %s\n", "relay lost beyond direct", extra,
                extra == 0 ? "ok" : "OVER");
  }
  benchmark::Shutdown();
  return 0;
}
