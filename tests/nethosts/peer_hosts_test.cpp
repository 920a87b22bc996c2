// Whole CPU-versus-CPU matches between two game processes on hosts of
// their own, made as network namespaces on this machine: a server host, a
// relay host with two relays, player A on a link of 100 ms each way and 5 %
// loss (a hub and a wire filter), player B behind a NAT host (one that
// maps every flow to a random port when the direct path is blocked
// anyway), and a stranger's host. The players sign in, meet through a lobby and play the
// match over the service's peer path; both must end on the same checksums.
// The stranger sends datagrams that claim to come from the peer's address
// (a forged source) and plain ones from its own: every one is dropped and
// counted, and the match goes on. Everything a case makes (namespaces,
// links, processes) is removed by it, by name and pid, however it ends.
// Namespaces need root: without them the cases skip, saying why, and under
// CI=true they fail.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/net_hosts.h"
#include "support/run_game.h"

namespace nethosts {
namespace {

using testhosts::Clock;
using testhosts::HostProcess;
using testhosts::ReadText;
using testhosts::WaitFor;

constexpr const char* kServer = testhosts::kServerAddress;
constexpr const char* kRelayHost = "10.231.0.2";
constexpr const char* kPlayerA = testhosts::kPlayerAAddress;
constexpr const char* kNatOutside = testhosts::kNatOutsideAddress;
constexpr const char* kStranger = "10.231.0.30";
constexpr int kServicePort = testhosts::kServicePort;
constexpr int kRelayPorts[2] = {47620, 47621};

// The first "--lobby: path KIND..., port P, to ADDRESS:PORT" line after
// `from` whose kind starts with `kind`.
struct PathLine {
  bool found = false;
  uint16_t port = 0;
  std::string to_address;
  uint16_t to_port = 0;
};
PathLine FindPath(const std::string& out, const std::string& kind) {
  PathLine line;
  const std::string head = "--lobby: path " + kind + ", port ";
  const size_t at = out.find(head);
  if (at == std::string::npos) return line;
  const std::string rest = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  unsigned port = 0, to_port = 0;
  char address[32] = {};
  if (std::sscanf(rest.c_str(), "%u, to %31[0-9.]:%u", &port, address, &to_port) != 3) return line;
  line.found = true;
  line.port = static_cast<uint16_t>(port);
  line.to_address = address;
  line.to_port = static_cast<uint16_t>(to_port);
  return line;
}

// The run's closing "--lobby: path ..., sealed S, opened O, dropped D,
// strangers X" counts.
struct PathCounts {
  bool found = false;
  std::string where;
  int changes = -1;
  unsigned long long sealed = 0, opened = 0, dropped = 0;
  int strangers = 0;
};
PathCounts FindCounts(const std::string& out) {
  PathCounts c;
  const size_t at = out.find(" change");
  if (at == std::string::npos) return c;
  const size_t line = out.rfind("--lobby: path ", at);
  if (line == std::string::npos) return c;
  const std::string text = out.substr(line, out.find('\n', line) - line);
  const size_t comma = text.find(", ");
  c.where = text.substr(14, comma - 14);
  c.found = std::sscanf(text.c_str() + comma, ", %d change%*[s], sealed %llu, opened %llu, dropped %llu, strangers %d",
                        &c.changes, &c.sealed, &c.opened, &c.dropped, &c.strangers) == 5 ||
            std::sscanf(text.c_str() + comma, ", %d change, sealed %llu, opened %llu, dropped %llu, strangers %d",
                        &c.changes, &c.sealed, &c.opened, &c.dropped, &c.strangers) == 5;
  return c;
}

std::string SummaryLine(const std::string& out) {
  const size_t at = out.find("battle: frames ");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// IPv4 header checksum.
uint16_t HeaderSum(const uint8_t* p, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// From the stranger's host: `forged` datagrams whose source is another's
// address (a raw socket writes the header), then `plain` ones from its own
// socket, all to one address, spread over about `ms`. Each carries bytes
// that could be anything a peer sends. False when the host's network could
// not be entered.
bool SendAsStranger(const std::string& netns, const std::string& forged_from, uint16_t forged_port,
                    const std::string& to, uint16_t to_port, int forged, int plain, int ms) {
  bool ok = false;
  std::thread sender([&] {
    // The thread alone enters the stranger's network.
    const int ns = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
      if (ns >= 0) ::close(ns);
      return;
    }
    ::close(ns);
    const int raw = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
    const int own = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (raw < 0 || own < 0) {
      if (raw >= 0) ::close(raw);
      if (own >= 0) ::close(own);
      return;
    }
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(to_port);
    inet_pton(AF_INET, to.c_str(), &dest.sin_addr);
    in_addr source{};
    inet_pton(AF_INET, forged_from.c_str(), &source);
    const int total = forged + plain;
    for (int i = 0; i < total; ++i) {
      uint8_t payload[64];
      for (size_t k = 0; k < sizeof payload; ++k) payload[k] = static_cast<uint8_t>((i * 131 + k * 7) & 0xFF);
      // An ENet-looking start: a peer id, then a check that cannot hold.
      payload[0] = 0x00;
      payload[1] = static_cast<uint8_t>(i & 0x0F);
      if (i < forged) {
        uint8_t packet[20 + 8 + sizeof payload] = {};
        packet[0] = 0x45;
        const uint16_t length = sizeof packet;
        packet[2] = static_cast<uint8_t>(length >> 8);
        packet[3] = static_cast<uint8_t>(length);
        packet[8] = 64;
        packet[9] = IPPROTO_UDP;
        std::memcpy(packet + 12, &source, 4);
        std::memcpy(packet + 16, &dest.sin_addr, 4);
        const uint16_t sum = HeaderSum(packet, 20);
        packet[10] = static_cast<uint8_t>(sum >> 8);
        packet[11] = static_cast<uint8_t>(sum);
        const uint16_t sport = htons(forged_port), dport = htons(to_port), ulen = htons(8 + sizeof payload);
        std::memcpy(packet + 20, &sport, 2);
        std::memcpy(packet + 22, &dport, 2);
        std::memcpy(packet + 24, &ulen, 2);  // no UDP checksum: optional on IPv4
        std::memcpy(packet + 28, payload, sizeof payload);
        ::sendto(raw, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
      } else {
        ::sendto(own, payload, sizeof payload, 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, ms / std::max(1, total))));
    }
    ::close(raw);
    ::close(own);
    ok = true;
  });
  sender.join();
  return ok;
}

// One case's whole network: the players' network of the host kit (A on
// its lossy link, B behind a plain masquerading NAT, so that a hole
// punched from both sides opens), with a relay host and a stranger's.
class PeerNetwork {
 public:
  PeerNetwork(const std::string& tag, const std::string& dir) : net(tag, dir), hosts(net.hosts), dir_(dir) {}

  bool Build(bool block_direct, bool unfriendly_nat) {
    if (!net.Build(block_direct, unfriendly_nat, {{"rly", kRelayHost}, {"spf", kStranger}})) return false;
    // The stranger asks for its neighbours with its own address, whatever
    // source its datagrams claim, so that no one's neighbour table learns
    // the claimed address at the stranger's.
    return hosts.Sysctl("spf", "net/ipv4/conf/all/arp_announce", "2") &&
           hosts.Sysctl("spf", "net/ipv4/conf/eth0/arp_announce", "2");
  }

  // Two relays on the relay host, then the server that offers them.
  bool StartService() {
    const std::string key = dir_ + "/relay.key";
    for (int i = 0; i < 2; ++i) {
      relays[i] = &hosts.Start("rly",
                               {NETHOSTS_SERVER, "--relay", "--listen",
                                std::string(kRelayHost) + ":" + std::to_string(kRelayPorts[i]), "--data",
                                dir_ + "/relay" + std::to_string(i), "--relay-key", key},
                               dir_ + "/relay" + std::to_string(i) + ".log");
      if (!WaitFor([&] { return relays[i]->Output(); }, "relay on", Clock::now() + std::chrono::seconds(30))) {
        hosts.why_not = "relay " + std::to_string(i) + " did not start: " + relays[i]->Errors();
        return false;
      }
    }
    return net.StartServer(NETHOSTS_SERVER,
                           {"--disconnect-grace", "0", "--relay-key", key, "--offer-relay",
                            std::string(kRelayHost) + ":" + std::to_string(kRelayPorts[0]), "--offer-relay",
                            std::string(kRelayHost) + ":" + std::to_string(kRelayPorts[1])});
  }

  // A player's game: its own save folder, whose settings name the server
  // and the match's rules (every hit at its most damage, one round).
  HostProcess& StartPlayer(const std::string& host, int side, const std::string& tag) {
    const std::string save = dir_ + "/" + host;
    std::filesystem::create_directories(save + "/Save");
    std::ofstream(save + "/Save/zavpw.ini", std::ios::binary)
        << "[Battle]\r\nDamageLevel=4\r\nRounds=1\r\nVsRounds=1\r\n[Online]\r\nServer=" << kServer << ":"
        << kServicePort << "\r\nFingerprint=" << net.fingerprint << "\r\n";
    return hosts.Start(host,
                       {NETHOSTS_GAME, "--headless", "--save", save, "--runtime-dir", save, "--no-draw", "--battle",
                        "demo_a,demo_b", "--cpu", "1,2", "--side", std::to_string(side), "--lobby",
                        tag, "--frames", "20000", "--checksums", save + "/sums.txt"},
                       save + "/out.txt");
  }
  std::string Sums(const std::string& host) const { return ReadText(dir_ + "/" + host + "/sums.txt"); }

  testhosts::PlayerNetwork net;
  testhosts::Hosts& hosts;
  HostProcess* relays[2] = {nullptr, nullptr};

 private:
  std::string dir_;
};

// Skips (or under CI fails) a case whose hosts could not be made.
#define NETHOSTS_REQUIRE(network) TESTHOSTS_REQUIRE((network).hosts)

// Both players' runs ended on the match's end with the same summary and
// the same checksum on every confirmed frame.
void ExpectSameMatch(HostProcess& a, HostProcess& b, const PeerNetwork& net) {
  const std::string out_a = a.Output(), out_b = b.Output();
  const std::string summary = SummaryLine(out_a);
  EXPECT_FALSE(summary.empty()) << out_a << a.Errors();
  EXPECT_EQ(SummaryLine(out_b), summary) << out_b << b.Errors();
  EXPECT_TRUE(summary.find("winner 1P") != std::string::npos || summary.find("winner 2P") != std::string::npos)
      << "the match was not decided: " << summary;
  EXPECT_EQ(summary.find("frames 20000,"), std::string::npos) << "the run played on past the match: " << summary;
  const std::string sums = net.Sums("pa");
  EXPECT_GT(std::count(sums.begin(), sums.end(), '\n'), 100);
  EXPECT_EQ(sums.find(" -"), std::string::npos) << "every confirmed frame's checksum was kept";
  EXPECT_TRUE(sums == net.Sums("pb")) << "the players differ on a confirmed frame";
}

// The relay's closing counters: forwarded and strangers.
bool RelayCounters(const std::string& out, unsigned long long* forwarded, unsigned long long* strangers) {
  const size_t at = out.find("relay stopped: forwarded ");
  if (at == std::string::npos) return false;
  unsigned long long binds = 0, refused = 0;
  return std::sscanf(out.c_str() + at, "relay stopped: forwarded %llu, binds %llu, refused binds %llu, strangers %llu",
                     forwarded, &binds, &refused, strangers) == 4;
}

TEST(PeerHosts, AMatchThroughANatPlaysDirectAndAStrangersForgeriesAreDropped) {
  const std::string dir = MakeTempDir("nethosts_direct");
  PeerNetwork net("d", dir);
  net.Build(false, false) && net.StartService();
  NETHOSTS_REQUIRE(net);
  const std::string tag = "direct" + std::to_string(::getpid());
  HostProcess& a = net.StartPlayer("pa", 0, tag);
  HostProcess& b = net.StartPlayer("pb", 1, tag);
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(6);
  // Punching through a masquerading NAT opens: the pair plays directly.
  ASSERT_TRUE(WaitFor([&] { return a.Output(); }, "--lobby: path ", deadline, &a)) << a.Output() << a.Errors();
  const PathLine path = FindPath(a.Output(), "direct");
  ASSERT_TRUE(path.found) << "the pair did not take the direct path: " << a.Output();
  EXPECT_EQ(path.to_address, kNatOutside) << "B is seen at its NAT's address";
  // A stranger sends to A's port as B (B's public address and port), and
  // as itself.
  constexpr int kForged = 150, kPlain = 60;
  ASSERT_TRUE(SendAsStranger(net.hosts.Ns("spf"), path.to_address, path.to_port, kPlayerA, path.port, kForged, kPlain,
                             3000));
  const int exit_a = a.WaitUntil(deadline), exit_b = b.WaitUntil(deadline);
  ASSERT_EQ(exit_a, 0) << a.Output() << a.Errors();
  ASSERT_EQ(exit_b, 0) << b.Output() << b.Errors();
  ExpectSameMatch(a, b, net);
  const PathCounts counts = FindCounts(a.Output());
  ASSERT_TRUE(counts.found) << a.Output();
  std::printf("B behind the NAT: played %s (%s); A dropped %llu of %d forged, %d strangers of %d\n",
              counts.where.c_str(), SummaryLine(a.Output()).c_str(), counts.dropped, kForged, counts.strangers, kPlain);
  EXPECT_EQ(counts.where, "direct");
  EXPECT_GT(counts.opened, 100u);
  // Each forged datagram that crossed A's lossy link was dropped and
  // counted, before the game read any of it; so was each plain one.
  EXPECT_GE(counts.dropped, kForged * 8 / 10u) << a.Output();
  EXPECT_LE(counts.dropped, static_cast<unsigned long long>(kForged) + 20) << a.Output();
  EXPECT_GE(counts.strangers, kPlain * 8 / 10) << a.Output();
}

TEST(PeerHosts, ABlockedDirectPathPlaysThroughARelayAndMovesOnWhenTheRelayDies) {
  const std::string dir = MakeTempDir("nethosts_relay");
  PeerNetwork net("r", dir);
  net.Build(true, true) && net.StartService();
  NETHOSTS_REQUIRE(net);
  const std::string tag = "relay" + std::to_string(::getpid());
  HostProcess& a = net.StartPlayer("pa", 0, tag);
  HostProcess& b = net.StartPlayer("pb", 1, tag);
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(6);
  // The direct path never opens: the first relay carries the pair.
  ASSERT_TRUE(WaitFor([&] { return a.Output(); }, "--lobby: path relay 0", deadline, &a)) << a.Output() << a.Errors();
  ASSERT_TRUE(WaitFor([&] { return b.Output(); }, "--lobby: path relay 0", deadline, &b)) << b.Output() << b.Errors();
  EXPECT_EQ(a.Output().find("--lobby: path direct"), std::string::npos) << "the blocked path was used";
  // Some way into the match, the relay dies.
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string sums = net.Sums("pa");
        return std::count(sums.begin(), sums.end(), '\n') >= 120 ? std::string("playing") : std::string();
      },
      "playing", deadline, &a))
      << a.Output() << a.Errors();
  net.relays[0]->Stop(SIGKILL, 5000);
  const Clock::time_point killed = Clock::now();
  // Both move to the second, within the rollback session's drop time.
  const Clock::time_point moved_by = killed + std::chrono::seconds(8);
  ASSERT_TRUE(WaitFor([&] { return a.Output(); }, "--lobby: path relay 1", moved_by, &a)) << a.Output() << a.Errors();
  ASSERT_TRUE(WaitFor([&] { return b.Output(); }, "--lobby: path relay 1", moved_by, &b)) << b.Output() << b.Errors();
  const auto moved_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count();
  EXPECT_LE(moved_ms, 3000) << "a dead path is to be carried again within 3 seconds";
  // A stranger sends through the relay as A (A's address and port), and
  // to the relay as itself.
  const PathLine path = FindPath(a.Output(), "relay 1");
  ASSERT_TRUE(path.found) << a.Output();
  EXPECT_EQ(path.to_address, kRelayHost);
  constexpr int kForged = 150, kPlain = 60;
  ASSERT_TRUE(SendAsStranger(net.hosts.Ns("spf"), kPlayerA, path.port, path.to_address, path.to_port, kForged, kPlain,
                             3000));
  const int exit_a = a.WaitUntil(deadline), exit_b = b.WaitUntil(deadline);
  ASSERT_EQ(exit_a, 0) << a.Output() << a.Errors();
  ASSERT_EQ(exit_b, 0) << b.Output() << b.Errors();
  ExpectSameMatch(a, b, net);
  const PathCounts counts_a = FindCounts(a.Output()), counts_b = FindCounts(b.Output());
  ASSERT_TRUE(counts_a.found && counts_b.found) << a.Output() << b.Output();
  EXPECT_EQ(counts_a.where, "relay 1");
  EXPECT_EQ(counts_b.where, "relay 1");
  EXPECT_GE(counts_a.changes, 1);
  // The forgeries the relay passed on as A's reached B, which dropped and
  // counted each; the relay itself turned the plain ones away.
  EXPECT_GE(counts_b.dropped, kForged * 8 / 10u) << b.Output();
  EXPECT_LE(counts_b.dropped, static_cast<unsigned long long>(kForged) + 20) << b.Output();
  unsigned long long forwarded = 0, strangers = 0;
  net.relays[1]->Stop(SIGTERM, 10000);
  ASSERT_TRUE(RelayCounters(net.relays[1]->Output(), &forwarded, &strangers)) << net.relays[1]->Output();
  std::printf("relayed (%s): both on relay 1 %lld ms after relay 0 died, %d path changes; B dropped %llu of %d "
              "forged; relay 1 forwarded %llu, %llu strangers of %d\n",
              SummaryLine(a.Output()).c_str(), static_cast<long long>(moved_ms), counts_a.changes, counts_b.dropped,
              kForged, forwarded, strangers, kPlain);
  EXPECT_GT(forwarded, counts_a.opened / 4) << "the second relay carried the rest of the match";
  EXPECT_GE(strangers, kPlain * 9 / 10u);
}

}  // namespace
}  // namespace nethosts
