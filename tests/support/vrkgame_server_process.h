// A vrkgame-server that a test starts on loopback over a data folder of
// its own, and stops by its pid. What the server prints tells where it
// listens and the fingerprint of its certificate; why_not says why there
// is none (the tree has no server, or it did not come up).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// In a test body: without a server (why_not says why) the case fails under
// CI=true, where every piece must be there, and skips elsewhere.
#define VRK_REQUIRE_SERVER(server)                                                               \
  do {                                                                                             \
    if (!(server).why_not.empty()) {                                                               \
      if (const char* ci_ = std::getenv("CI"); ci_ != nullptr && std::string(ci_) == "true")       \
        FAIL() << (server).why_not;                                                                \
      GTEST_SKIP() << (server).why_not;                                                            \
    }                                                                                              \
  } while (false)

namespace testsupport {

class VrkgameServerProcess {
 public:
  explicit VrkgameServerProcess(const std::filesystem::path& data) {
#ifdef GAME_HAS_SERVER
    const std::string binary = std::string(GAME_BINARY_DIR) + "/server/vrkgame-server";
    if (::access(binary.c_str(), X_OK) != 0) {
      why_not = binary + " is not built";
      return;
    }
    std::vector<std::string> argv = {binary,        "--data", data.string(), "--listen", "127.0.0.1:0",
                                     "--disconnect-grace", "0"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
      why_not = "no pipe";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    std::string line;
    while (pid_ > 0 && ReadLine(&line, 20000)) {
      const std::string fp = "certificate fingerprint SHA256 ";
      const std::string at = "listening on ";
      if (line.find(fp) != std::string::npos) fingerprint = line.substr(line.find(fp) + fp.size());
      if (line.find(at) != std::string::npos) {
        address = line.substr(line.find(at) + at.size());
        break;
      }
    }
    if (address.empty() || fingerprint.empty()) why_not = "the server did not say where it listens";
#else
    (void)data;
    why_not = "this tree has no vrkgame-server";
#endif
  }
  ~VrkgameServerProcess() { Stop(); }
  VrkgameServerProcess(const VrkgameServerProcess&) = delete;
  VrkgameServerProcess& operator=(const VrkgameServerProcess&) = delete;

  // SIGTERM, then SIGKILL after five seconds.
  void Stop() {
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 250; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string address, fingerprint, why_not;

 private:
  bool ReadLine(std::string* line, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) return false;
      char chunk[512];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// Makes save/Save/zavpw.ini trusting the server's certificate; it names the
// server too when `with_address` (else the run is told on its command line)
// and the player when a name is given.
inline void WriteServerSettings(const std::filesystem::path& save, const VrkgameServerProcess& server,
                                bool with_address, const std::string& name = {}) {
  std::filesystem::create_directories(save / "Save");
  std::ofstream ini(save / "Save" / "zavpw.ini", std::ios::binary);
  ini << "[Online]\r\n";
  if (with_address) ini << "Server=" << server.address << "\r\n";
  ini << "Fingerprint=" << server.fingerprint << "\r\n";
  if (!name.empty()) ini << "Name=" << name << "\r\n";
}

}  // namespace testsupport
