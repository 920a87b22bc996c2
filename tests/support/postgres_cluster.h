// A throwaway PostgreSQL cluster for a test, and server processes started
// from the built program. Both are stopped by their pids when the test
// ends, passed or not.
//
// The cluster runs as the postgres user when the test runs as root (initdb
// refuses root), else as the test's own user. When PostgreSQL is missing
// the test skips with the reason, except under CI=true, where it fails.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

// Runs a command (argv, no shell) and waits; its output goes to log.
inline int RunCommand(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PgCluster {
 public:
  // Empty when it started; else why not.
  std::string Start() {
    const std::string bin = "/usr/lib/postgresql/15/bin";
    if (access((bin + "/initdb").c_str(), X_OK) != 0) return "PostgreSQL 15 is not installed (" + bin + "/initdb)";
    char tmpl[] = "/tmp/vrkserver-pg-XXXXXX";
    if (!mkdtemp(tmpl)) return "cannot make a temporary folder";
    dir_ = tmpl;
    log_ = dir_ + "/log.txt";
    std::vector<std::string> as;
    if (geteuid() == 0) {
      passwd* pw = getpwnam("postgres");
      if (!pw) return "there is no postgres user to run the cluster as";
      if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) return "cannot give the folder to postgres";
      as = {"runuser", "-u", "postgres", "--"};
    }
    port_ = FreePort();
    auto cmd = [&](std::vector<std::string> args) {
      std::vector<std::string> full = as;
      full.insert(full.end(), args.begin(), args.end());
      return full;
    };
    if (RunCommand(cmd({bin + "/initdb", "-D", dir_ + "/data", "-A", "trust", "--no-sync", "-U", "postgres"}),
                   "/dev/null") != 0) {
      return "initdb failed";
    }
    pg_ctl_ = cmd({bin + "/pg_ctl", "-D", dir_ + "/data"});
    auto start = pg_ctl_;
    start.insert(start.end(), {"-o",
                               "-p " + std::to_string(port_) + " -k " + dir_ +
                                   " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=100",
                               "-l", dir_ + "/server.log", "-w", "start"});
    if (RunCommand(start, "/dev/null") != 0) return "the cluster did not start (see " + dir_ + "/server.log)";
    started_ = true;
    return "";
  }
  ~PgCluster() {
    if (started_) {
      auto stop = pg_ctl_;
      stop.insert(stop.end(), {"-m", "immediate", "-w", "stop"});
      RunCommand(stop, "/dev/null");
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Url() const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres dbname=postgres";
  }

 private:
  std::string dir_;
  std::string log_;
  int port_ = 0;
  std::vector<std::string> pg_ctl_;
  bool started_ = false;
};

// vrkgame-server as a process of its own.
class ServerProcess {
 public:
  // True when it printed the port it listens on.
  // grace_ms: how long a lost client keeps its lobby place.
  // process_timeout_ms: how long another process may be silent before its
  // clients are let go (0: the server's default).
  bool Start(const std::string& data_dir, const std::string& database_url, int grace_ms = 0,
             int process_timeout_ms = 0) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      setenv("VRKGAME_SERVER_DATABASE", database_url.c_str(), 1);
      const std::string program = std::string(GAME_BINARY_DIR) + "/server/vrkgame-server";
      const std::string grace = std::to_string(grace_ms);
      const std::string timeout = std::to_string(process_timeout_ms);
      std::vector<const char*> args = {program.c_str(), "--data",          data_dir.c_str(), "--listen",
                                       "127.0.0.1:0",   "--disconnect-grace", grace.c_str(), "--no-rate-limits"};
      if (process_timeout_ms > 0) {
        args.push_back("--process-timeout");
        args.push_back(timeout.c_str());
      }
      args.push_back(nullptr);
      execv(program.c_str(), const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[512];
    const std::string mark = "listening on 127.0.0.1:";
    while (f && std::fgets(line, sizeof line, f)) {
      const std::string text = line;
      const auto at = text.find(mark);
      if (at != std::string::npos) {
        port_ = std::atoi(text.c_str() + at + mark.size());
        break;
      }
    }
    out_ = f;
    return port_ > 0;
  }
  int port() const { return port_; }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (out_) {
      std::fclose(out_);
      out_ = nullptr;
    }
  }
  // A crash: no chance to finish anything.
  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    Stop();
  }
  ~ServerProcess() { Stop(); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  FILE* out_ = nullptr;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace servertest
