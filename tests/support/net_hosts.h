// Test hosts of their own for games and servers: network namespaces on
// this machine, joined by a bridge in a switch namespace. A case makes a
// Hosts, adds its namespaces and links, and starts programs inside them;
// everything it made (processes, then namespaces with their links) goes
// with it, by pid and by name, however the case ends. A run killed
// outright leaves namespaces named for a test process that is gone: the
// next one removes them first (RemoveLeftHosts).
//
// PlayerNetwork is the usual shape: a server host, player A on a link of
// 100 ms each way and 5 % loss (a hub and a wire filter between its own
// bridge and the network's), player B behind a NAT host, and any plain
// hosts a case asks for. Namespaces need root and the tools nft,
// vde_switch and wirefilter (scripts/install-deps.sh installs them):
// without them why_not says so, and the case skips, or under CI=true fails
// (TESTHOSTS_REQUIRE).
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

namespace testhosts {

using Clock = std::chrono::steady_clock;

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

inline std::string Join(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
  return text;
}

// Runs a command to its end; its exit code (-1 when it could not start or
// did not exit), what it printed in *out.
inline int RunCommand(const std::vector<std::string>& argv, std::string* out) {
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

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program started inside a namespace (the child enters it before it
// runs the program, so the pid is the program's). Its output goes to a
// file, its errors to the file's name with ".err"; its input is a pipe held
// open while it runs (the hub and the wire filter read commands there and
// end at its end) or nothing.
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
    std::vector<char*> env = PlainLocaleEnvironment();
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
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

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
// time-out's SIGKILL runs no destructor): named "vrk", a test process's id
// and a case's letter, for a test process that is gone, they go, every
// process still inside one killed first, by pid.
inline void RemoveLeftHosts() {
  std::string out;
  if (RunCommand({"ip", "netns", "list"}, &out) != 0) return;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string name = line.substr(0, line.find(' '));
    size_t end = 3;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (name.rfind("vrk", 0) != 0 || end == 3 || end > 12 || end >= name.size() || name[end] < 'a' ||
        name[end] > 'z') {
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

// The hosts of one case. Every name carries this process's id and the
// case's letter, so that cases run side by side (and other runs) never
// meet. The namespaces go in the destructor, after every process started
// in them.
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
  Hosts(const Hosts&) = delete;
  Hosts& operator=(const Hosts&) = delete;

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

// Skips (or under CI fails) a case whose hosts could not be made.
#define TESTHOSTS_REQUIRE(hosts)                                                   \
  do {                                                                             \
    if (!(hosts).why_not.empty()) {                                                \
      if (::testhosts::InCi()) FAIL() << (hosts).why_not;                          \
      GTEST_SKIP() << "no test hosts: " << (hosts).why_not;                        \
    }                                                                              \
  } while (0)

// Waits until what `text` reads holds `what`; false past the deadline, or
// once `watched` (when given) has ended without it.
inline bool WaitFor(const std::function<std::string()>& text, const std::string& what, Clock::time_point deadline,
                    HostProcess* watched = nullptr) {
  while (text().find(what) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    if (watched != nullptr && !watched->Alive()) return text().find(what) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The calling thread inside a host's network while this lives (threads it
// starts meanwhile are born there and stay); the network it had before
// after. A test's own client of a server on the hosts talks from here.
class InHost {
 public:
  explicit InHost(const std::string& netns) {
    own_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int ns = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
    entered_ = own_ >= 0 && ns >= 0 && ::setns(ns, CLONE_NEWNET) == 0;
    if (ns >= 0) ::close(ns);
  }
  ~InHost() {
    if (entered_) ::setns(own_, CLONE_NEWNET);
    if (own_ >= 0) ::close(own_);
  }
  InHost(const InHost&) = delete;
  InHost& operator=(const InHost&) = delete;
  bool entered() const { return entered_; }

 private:
  int own_ = -1;
  bool entered_ = false;
};

inline constexpr const char* kServerAddress = "10.231.0.1";
inline constexpr const char* kPlayerAAddress = "10.231.0.11";
inline constexpr const char* kNatOutsideAddress = "10.231.0.20";
inline constexpr int kServicePort = 47610;

// Hosts "sw" (the bridge), "srv", "pa" (A, through the hub and the wire
// filter), "nat" and "pb" (B behind it), and the plain hosts a case adds.
class PlayerNetwork {
 public:
  struct Plain {
    std::string host;
    std::string address;
  };

  PlayerNetwork(const std::string& tag, const std::string& dir) : hosts(tag), dir_(dir) {}

  // block_direct: an nftables rule on A's host drops everything between A
  // and the NAT's address. unfriendly_nat: the NAT maps every flow to a
  // random port (fully-random), so that no hole punched from outside is
  // where B's next flow comes from. extra: plain hosts on the bridge.
  bool Build(bool block_direct, bool unfriendly_nat, const std::vector<Plain>& extra = {}) {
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
    std::vector<Plain> plain = {{"srv", kServerAddress}, {"pa", kPlayerAAddress}, {"nat", kNatOutsideAddress}};
    plain.insert(plain.end(), extra.begin(), extra.end());
    for (const Plain& p : plain) {
      if (!h.AddNamespace(p.host) || !h.Link(p.host, "eth0", p.address + "/24", "sw", p.host, "")) return false;
      if (p.host != "pa" && !h.Cmd({"ip", "-n", h.Ns("sw"), "link", "set", p.host, "master", "br0"})) return false;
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
    if (block_direct &&
        !h.Nft("pa",
               std::string("table inet block {\n") + "  chain in {\n    type filter hook input priority 0;\n" +
                   "    ip saddr " + kNatOutsideAddress + " drop\n  }\n" +
                   "  chain out {\n    type filter hook output priority 0;\n    ip daddr " + kNatOutsideAddress +
                   " drop\n  }\n}\n",
               dir_)) {
      return false;
    }
    return true;
  }

  // The server on its host (the program and its further arguments); true
  // once it listens and each player's host reaches it. The fingerprint it
  // printed is kept.
  bool StartServer(const std::string& program, const std::vector<std::string>& more) {
    std::vector<std::string> argv = {program, "--data", dir_ + "/server", "--listen",
                                     std::string(kServerAddress) + ":" + std::to_string(kServicePort)};
    argv.insert(argv.end(), more.begin(), more.end());
    server = &hosts.Start("srv", argv, dir_ + "/server.log");
    if (!WaitFor([&] { return server->Output(); }, "listening on", Clock::now() + std::chrono::seconds(30))) {
      hosts.why_not = "the server did not start: " + server->Errors();
      return false;
    }
    const std::string out = server->Output();
    const std::string head = "certificate fingerprint SHA256 ";
    const size_t at = out.find(head);
    fingerprint = at == std::string::npos ? "" : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
    if (fingerprint.empty()) {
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
    const std::string probe = "exec 3<>/dev/tcp/" + std::string(kServerAddress) + "/" + std::to_string(kServicePort);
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

  // A host's link to the network cut (its bridge port down) or mended.
  bool SetConnected(const std::string& host, bool up) {
    return hosts.Cmd({"ip", "-n", hosts.Ns("sw"), "link", "set", host, up ? "up" : "down"});
  }

  std::string ServerAddress() const { return std::string(kServerAddress) + ":" + std::to_string(kServicePort); }

  Hosts hosts;
  HostProcess* server = nullptr;
  std::string fingerprint;

 private:
  std::string dir_;
};

}  // namespace testhosts
