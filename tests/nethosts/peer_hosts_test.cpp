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
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/run_game.h"

extern char** environ;

namespace nethosts {
namespace {

using Clock = std::chrono::steady_clock;

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

std::string Join(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
  return text;
}

// Runs a command to its end; its exit code (-1 when it could not start or
// did not exit), what it printed in *out.
int RunCommand(const std::vector<std::string>& argv, std::string* out) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  out->clear();
  char chunk[512];
  for (ssize_t n; spawned == 0 && (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) out->append(chunk, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program started inside a namespace (the child enters it before it
// runs the program, so the pid is the program's). Its output goes to a
// file; its input is a pipe held open while it runs (the hub and the wire
// filter read commands there and end at its end) or nothing.
class HostProcess {
 public:
  HostProcess(const std::string& netns, const std::vector<std::string>& argv, const std::string& out_path,
              bool hold_input)
      : out_path_(out_path) {
    const int ns = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0) return;
    int input[2] = {-1, -1};
    if (hold_input && ::pipe2(input, O_CLOEXEC) != 0) {
      ::close(ns);
      return;
    }
    // Everything the child touches is made before the fork.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view v(*e);
      if (v.starts_with("LC_ALL=") || v.starts_with("LC_MESSAGES=") || v.starts_with("LANG=")) continue;
      env.push_back(*e);
    }
    static char kPlainLocale[] = "LANG=C.UTF-8";
    env.push_back(kPlainLocale);
    env.push_back(nullptr);
    const std::string err_path = out_path + ".err";
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setns(ns, CLONE_NEWNET) != 0) ::_exit(126);
      const int in = hold_input ? input[0] : ::open("/dev/null", O_RDONLY);
      const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
      ::execve(args[0], args.data(), env.data());
      ::_exit(127);
    }
    ::close(ns);
    if (hold_input) {
      ::close(input[0]);
      input_ = input[1];
    }
    pid_ = pid;
  }
  ~HostProcess() { Stop(SIGKILL, 5000); }

  bool started() const { return pid_ > 0; }
  bool Alive() {
    if (pid_ <= 0 || reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
  }
  // Waits for its end until the deadline; its exit code, -1 when it did
  // not exit by itself then (it is killed).
  int WaitUntil(Clock::time_point deadline) {
    while (Alive()) {
      if (Clock::now() > deadline) return Stop(SIGKILL, 5000), -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ExitCode();
  }
  // Sends sig and waits for the end; the exit code (-1 for a signal).
  int Stop(int sig, int wait_ms) {
    if (input_ >= 0) {
      ::close(input_);
      input_ = -1;
    }
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, sig);
      const Clock::time_point end = Clock::now() + std::chrono::milliseconds(wait_ms);
      while (Alive() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!reaped_) {
        ::kill(pid_, SIGKILL);
        if (::waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
      }
    }
    return ExitCode();
  }
  std::string Output() const { return ReadText(out_path_); }
  std::string Errors() const { return ReadText(out_path_ + ".err"); }

 private:
  int ExitCode() const { return reaped_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  std::string out_path_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  int input_ = -1;
};

// Namespaces a run of these cases left when it was killed outright (a
// time-out's SIGKILL runs no destructor): named for a test process that is
// gone, they go, every process still inside one killed first, by pid.
void RemoveLeftHosts() {
  std::string out;
  if (RunCommand({"ip", "netns", "list"}, &out) != 0) return;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string name = line.substr(0, line.find(' '));
    size_t end = 3;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (name.rfind("vrk", 0) != 0 || end == 3 || end > 12 || end >= name.size() ||
        (name[end] != 'd' && name[end] != 'r')) {
      continue;
    }
    const pid_t owner = static_cast<pid_t>(std::stol(name.substr(3, end - 3)));
    if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat ns {};
    if (::stat(("/run/netns/" + name).c_str(), &ns) != 0) continue;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string pid_text = entry.path().filename().string();
      if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
      struct stat inside {};
      if (::stat((entry.path() / "ns" / "net").c_str(), &inside) == 0 && inside.st_ino == ns.st_ino &&
          inside.st_dev == ns.st_dev) {
        ::kill(static_cast<pid_t>(std::stol(pid_text)), SIGKILL);
      }
    }
    RunCommand({"ip", "netns", "del", name}, &out);
  }
}

// The hosts of one case. Every name carries this process's id, so that
// cases run side by side (and other runs) never meet. The namespaces go in
// the destructor, after every process started in them.
class Hosts {
 public:
  explicit Hosts(const std::string& tag) : prefix_("vrk" + std::to_string(::getpid()) + tag) {}
  ~Hosts() {
    // Processes first, last started first; then the namespaces, which
    // take their links, bridges and taps with them.
    while (!processes_.empty()) processes_.pop_back();
    std::string ignored;
    for (auto it = namespaces_.rbegin(); it != namespaces_.rend(); ++it) RunCommand({"ip", "netns", "del", *it}, &ignored);
  }

  std::string why_not;
  std::string Ns(const std::string& host) const { return prefix_ + host; }

  bool Cmd(const std::vector<std::string>& argv) {
    if (!why_not.empty()) return false;
    std::string out;
    const int rc = RunCommand(argv, &out);
    if (rc != 0) why_not = Join(argv) + " failed (" + std::to_string(rc) + "): " + out;
    return rc == 0;
  }
  bool AddNamespace(const std::string& host) {
    if (!Cmd({"ip", "netns", "add", Ns(host)})) return false;
    namespaces_.push_back(Ns(host));
    return Cmd({"ip", "-n", Ns(host), "link", "set", "lo", "up"});
  }
  // A link between two namespaces (a veth pair), each end up, with an
  // address where one is given ("" for a bridge's port).
  bool Link(const std::string& a, const std::string& a_if, const std::string& a_addr, const std::string& b,
            const std::string& b_if, const std::string& b_addr) {
    if (!Cmd({"ip", "link", "add", a_if, "netns", Ns(a), "type", "veth", "peer", "name", b_if, "netns", Ns(b)}))
      return false;
    if (!a_addr.empty() && !Cmd({"ip", "-n", Ns(a), "addr", "add", a_addr, "dev", a_if})) return false;
    if (!b_addr.empty() && !Cmd({"ip", "-n", Ns(b), "addr", "add", b_addr, "dev", b_if})) return false;
    return Cmd({"ip", "-n", Ns(a), "link", "set", a_if, "up"}) && Cmd({"ip", "-n", Ns(b), "link", "set", b_if, "up"});
  }
  bool Sysctl(const std::string& host, const std::string& key, const std::string& value) {
    return Cmd({"ip", "netns", "exec", Ns(host), "sh", "-c", "echo " + value + " > /proc/sys/" + key});
  }
  bool Nft(const std::string& host, const std::string& rules, const std::string& dir) {
    const std::string file = dir + "/" + host + ".nft";
    std::ofstream(file) << rules;
    return Cmd({"ip", "netns", "exec", Ns(host), "nft", "-f", file});
  }
  HostProcess& Start(const std::string& host, const std::vector<std::string>& argv, const std::string& out_path,
                     bool hold_input = false) {
    processes_.push_back(std::make_unique<HostProcess>(Ns(host), argv, out_path, hold_input));
    if (!processes_.back()->started() && why_not.empty()) why_not = argv[0] + " did not start in " + host;
    return *processes_.back();
  }

 private:
  std::string prefix_;
  std::vector<std::string> namespaces_;
  std::vector<std::unique_ptr<HostProcess>> processes_;
};

constexpr const char* kServer = "10.231.0.1";
constexpr const char* kRelayHost = "10.231.0.2";
constexpr const char* kPlayerA = "10.231.0.11";
constexpr const char* kNatOutside = "10.231.0.20";
constexpr const char* kStranger = "10.231.0.30";
constexpr int kServicePort = 47610;
constexpr int kRelayPorts[2] = {47620, 47621};

// Waits until what `text` reads holds `what`; false past the deadline, or
// once `watched` (when given) has ended without it.
bool WaitFor(const std::function<std::string()>& text, const std::string& what, Clock::time_point deadline,
             HostProcess* watched = nullptr) {
  while (text().find(what) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    if (watched != nullptr && !watched->Alive()) return text().find(what) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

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

// One case's whole network. A and B are the players; B sits behind the
// NAT host (plain masquerade, so that a hole punched from both sides
// opens); A's link to the network runs through a hub and a wire filter
// that delay every frame 100 ms and lose 5 %.
class PeerNetwork {
 public:
  PeerNetwork(const std::string& tag, const std::string& dir) : hosts(tag), dir_(dir) {}

  // block_direct: an nftables rule on A's host drops everything between A
  // and the NAT's address. unfriendly_nat: the NAT maps every flow to a
  // random port (fully-random), so that no hole punched from outside is
  // where B's next flow comes from.
  bool Build(bool block_direct, bool unfriendly_nat) {
    if (::geteuid() != 0) {
      hosts.why_not = "network namespaces need root";
      return false;
    }
    for (const char* tool : {"nft", "vde_switch", "wirefilter"}) {
      std::string out;
      if (RunCommand({"sh", "-c", std::string("command -v ") + tool}, &out) != 0) {
        hosts.why_not = std::string(tool) + " is not installed (scripts/install-deps.sh installs it)";
        return false;
      }
    }
    RemoveLeftHosts();
    Hosts& h = hosts;
    if (!h.AddNamespace("sw") || !h.Cmd({"ip", "-n", h.Ns("sw"), "link", "add", "br0", "type", "bridge"}) ||
        !h.Cmd({"ip", "-n", h.Ns("sw"), "link", "set", "br0", "up"})) {
      return false;
    }
    struct Plain {
      const char* host;
      const char* address;
    };
    for (const Plain& p : {Plain{"srv", kServer}, Plain{"rly", kRelayHost}, Plain{"pa", kPlayerA},
                           Plain{"nat", kNatOutside}, Plain{"spf", kStranger}}) {
      if (!h.AddNamespace(p.host) || !h.Link(p.host, "eth0", std::string(p.address) + "/24", "sw", p.host, "")) return false;
      if (std::string(p.host) != "pa" && !h.Cmd({"ip", "-n", h.Ns("sw"), "link", "set", p.host, "master", "br0"}))
        return false;
    }
    // A's frames cross a hub and a wire filter between its own bridge and
    // the network's.
    const std::string sw = h.Ns("sw");
    if (!h.Cmd({"ip", "-n", sw, "link", "add", "brpa", "type", "bridge"}) ||
        !h.Cmd({"ip", "-n", sw, "link", "set", "pa", "master", "brpa"}) ||
        !h.Cmd({"ip", "-n", sw, "tuntap", "add", "tapa", "mode", "tap"}) ||
        !h.Cmd({"ip", "-n", sw, "tuntap", "add", "tapb", "mode", "tap"}) ||
        !h.Cmd({"ip", "-n", sw, "link", "set", "tapa", "master", "brpa"}) ||
        !h.Cmd({"ip", "-n", sw, "link", "set", "tapb", "master", "br0"})) {
      return false;
    }
    for (const char* link : {"brpa", "tapa", "tapb"}) {
      if (!h.Cmd({"ip", "-n", sw, "link", "set", link, "up"})) return false;
    }
    const std::string hub = dir_ + "/hub";
    HostProcess& switch_process =
        h.Start("sw", {"/usr/bin/vde_switch", "--hub", "--tap", "tapa", "--sock", hub}, dir_ + "/hub.log", true);
    if (!WaitFor([&] { return std::filesystem::exists(hub + "/ctl") ? std::string("up") : std::string(); }, "up",
                 Clock::now() + std::chrono::seconds(10))) {
      h.why_not = "the hub did not start: " + switch_process.Errors();
      return false;
    }
    h.Start("sw", {"/usr/bin/wirefilter", "-v", hub + ":tap://tapb", "-d", "100", "-l", "5"}, dir_ + "/wire.log", true);
    // B behind the NAT host.
    if (!h.AddNamespace("pb") ||
        !h.Link("nat", "eth1", "10.232.0.1/24", "pb", "eth0", "10.232.0.2/24") ||
        !h.Cmd({"ip", "-n", h.Ns("pb"), "route", "add", "default", "via", "10.232.0.1"}) ||
        !h.Sysctl("nat", "net/ipv4/ip_forward", "1") ||
        !h.Nft("nat",
               std::string("table ip nat {\n  chain post {\n    type nat hook postrouting priority 100;\n") +
                   "    oifname \"eth0\" masquerade" + (unfriendly_nat ? " fully-random" : "") + "\n  }\n}\n",
               dir_)) {
      return false;
    }
    // The stranger asks for its neighbours with its own address, whatever
    // source its datagrams claim, so that no one's neighbour table learns
    // the claimed address at the stranger's.
    if (!h.Sysctl("spf", "net/ipv4/conf/all/arp_announce", "2") ||
        !h.Sysctl("spf", "net/ipv4/conf/eth0/arp_announce", "2")) {
      return false;
    }
    if (block_direct &&
        !h.Nft("pa",
               std::string("table inet block {\n") + "  chain in {\n    type filter hook input priority 0;\n" +
                   "    ip saddr " + kNatOutside + " drop\n  }\n" +
                   "  chain out {\n    type filter hook output priority 0;\n    ip daddr " + kNatOutside +
                   " drop\n  }\n}\n",
               dir_)) {
      return false;
    }
    return true;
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
    server = &hosts.Start("srv",
                          {NETHOSTS_SERVER, "--data", dir_ + "/server", "--listen",
                           std::string(kServer) + ":" + std::to_string(kServicePort), "--disconnect-grace", "0",
                           "--relay-key", key, "--offer-relay",
                           std::string(kRelayHost) + ":" + std::to_string(kRelayPorts[0]), "--offer-relay",
                           std::string(kRelayHost) + ":" + std::to_string(kRelayPorts[1])},
                          dir_ + "/server.log");
    if (!WaitFor([&] { return server->Output(); }, "listening on", Clock::now() + std::chrono::seconds(30))) {
      hosts.why_not = "the server did not start: " + server->Errors();
      return false;
    }
    const std::string out = server->Output();
    const std::string head = "certificate fingerprint SHA256 ";
    const size_t at = out.find(head);
    fingerprint_ = at == std::string::npos ? "" : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
    if (fingerprint_.empty()) {
      hosts.why_not = "the server printed no certificate fingerprint: " + out;
      return false;
    }
    return ServerReachableFrom("pa") && ServerReachableFrom("pb");
  }

  // A game signs in once and gives up on an unreachable server, as a
  // player's would; A's side of the network is a hub and a wire filter
  // that come up by themselves, later on a loaded machine, so the players
  // start only once a connection from each host reaches the server.
  bool ServerReachableFrom(const std::string& host) {
    const std::string probe = "exec 3<>/dev/tcp/" + std::string(kServer) + "/" + std::to_string(kServicePort);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(30);
    std::string out;
    while (RunCommand({"ip", "netns", "exec", hosts.Ns(host), "timeout", "3", "bash", "-c", probe}, &out) != 0) {
      if (Clock::now() >= until) {
        hosts.why_not = "the server cannot be reached from host " + host + ": " + out;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // A player's game: its own save folder, whose settings name the server
  // and the match's rules (every hit at its most damage, one round).
  HostProcess& StartPlayer(const std::string& host, int side, const std::string& tag) {
    const std::string save = dir_ + "/" + host;
    std::filesystem::create_directories(save + "/Save");
    std::ofstream(save + "/Save/zavpw.ini", std::ios::binary)
        << "[Battle]\r\nDamageLevel=4\r\nRounds=1\r\nVsRounds=1\r\n[Online]\r\nServer=" << kServer << ":"
        << kServicePort << "\r\nFingerprint=" << fingerprint_ << "\r\n";
    return hosts.Start(host,
                       {NETHOSTS_GAME, "--headless", "--save", save, "--runtime-dir", save, "--no-draw", "--battle",
                        "demo_a,demo_b", "--cpu", "1,2", "--side", std::to_string(side), "--lobby",
                        tag, "--frames", "20000", "--checksums", save + "/sums.txt"},
                       save + "/out.txt");
  }
  std::string Sums(const std::string& host) const { return ReadText(dir_ + "/" + host + "/sums.txt"); }

  Hosts hosts;
  HostProcess* relays[2] = {nullptr, nullptr};
  HostProcess* server = nullptr;

 private:
  std::string dir_;
  std::string fingerprint_;
};

// Skips (or under CI fails) a case whose hosts could not be made.
#define NETHOSTS_REQUIRE(network)                                                  \
  do {                                                                             \
    if (!(network).hosts.why_not.empty()) {                                        \
      if (InCi()) FAIL() << (network).hosts.why_not;                              \
      GTEST_SKIP() << "no test hosts: " << (network).hosts.why_not;                \
    }                                                                              \
  } while (0)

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
