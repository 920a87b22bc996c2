/*
 * Decides with flock on a file whether this process is the first copy, and uses a Unix socket so
 * that later copies can call on it. In Acquire the winner keeps the lock descriptor and starts a
 * thread running Listen, while a loser sends one byte through AskFirstToRaise and waits for the
 * answer. Release stops the thread through a pipe before it closes anything and gives up the lock
 * last.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vrk {
namespace {

constexpr char kRaiseRequest = 'R';

// Replaces each byte outside the list, slashes included, so the name stays a single file name in
// the runtime folder. A two-byte UTF-8 letter becomes two underscores.
std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.';
    out.push_back(plain ? c : '_');
  }
  if (out.empty()) out = "game";
  return out;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  // The path needs room for its ending zero: a sun_path of 108 bytes takes 107 characters at most.
  if (path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void AskFirstToRaise(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) {
    const char request = kRaiseRequest;
    if (write(fd, &request, 1) == 1) {
      char ack = 0;
      // Wait briefly for the first copy to confirm, so that the knock is not
      // lost when this process exits at once.
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1000) > 0) {
        [[maybe_unused]] ssize_t got = read(fd, &ack, 1);
      }
    }
  }
  close(fd);
}

}  // namespace

std::string DefaultRuntimeDir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] != '\0') return xdg;
  const std::string dir = "/tmp/vrkgame-" + std::to_string(static_cast<unsigned>(getuid()));
  mkdir(dir.c_str(), 0700);
  return dir;
}

SingleInstance::~SingleInstance() { Release(); }

InstanceResult SingleInstance::Acquire(const std::string& runtime_dir, const std::string& name,
                                       std::function<void()> on_raise) {
  // A second call while the lock is held changes nothing; its on_raise is not stored.
  if (lock_fd_ >= 0) return InstanceResult::kFirst;
  const std::string base = runtime_dir + "/" + SafeName(name);
  const std::string lock_path = base + ".lock";
  socket_path_ = base + ".sock";
  const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "cannot open the instance lock %s: %s\n", lock_path.c_str(), std::strerror(errno));
    return InstanceResult::kError;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) {
      AskFirstToRaise(socket_path_);
      return InstanceResult::kAlreadyRunning;
    }
    std::fprintf(stderr, "cannot take the instance lock %s: %s\n", lock_path.c_str(), std::strerror(err));
    return InstanceResult::kError;
  }
  lock_fd_ = fd;
  // Stored before the thread starts, because Listen reads it without a lock.
  on_raise_ = std::move(on_raise);

  // The lock is ours, so a socket file left here is stale.
  unlink(socket_path_.c_str());
  sockaddr_un addr;
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The pipe is part of the chain because Listen polls it and Release needs it to end the thread.
  if (sock >= 0 && FillAddress(socket_path_, &addr) &&
      bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 && listen(sock, 4) == 0 &&
      pipe2(wake_fds_, O_CLOEXEC) == 0) {
    listen_fd_ = sock;
    listener_ = std::thread([this] { Listen(); });
  } else {
    // Still the only copy; a later start just cannot raise our window.
    if (sock >= 0) close(sock);
    std::fprintf(stderr, "cannot listen on %s: %s\n", socket_path_.c_str(), std::strerror(errno));
  }
  return InstanceResult::kFirst;
}

void SingleInstance::Listen() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the socket, so a waiting client does not delay Release.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    pollfd p{client, POLLIN, 0};
    char request = 0;
    // A client that connects and stays silent holds the listener up for one second at most.
    if (poll(&p, 1, 1000) > 0 && read(client, &request, 1) == 1 && request == kRaiseRequest) {
      // The answer goes out after the callback returns, so a slow callback uses up the second that
      // the later copy waits.
      if (on_raise_) on_raise_();
      const char ack = 'K';
      [[maybe_unused]] ssize_t put = write(client, &ack, 1);
    }
    close(client);
  }
}

void SingleInstance::Release() {
  if (listener_.joinable()) {
    // The thread sleeps in poll without a timeout, so a byte in the pipe wakes it. It is joined
    // before its descriptors are closed, hence Release must not be called from on_raise, which
    // runs on that thread.
    const char wake = 1;
    [[maybe_unused]] ssize_t put = write(wake_fds_[1], &wake, 1);
    listener_.join();
  }
  for (int* fd : {&listen_fd_, &wake_fds_[0], &wake_fds_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (lock_fd_ >= 0) {
    // Removed while the lock is still held; afterwards a new first copy might already have its own
    // socket at this path.
    unlink(socket_path_.c_str());
    close(lock_fd_);  // closing lets the flock go
    lock_fd_ = -1;
  }
}

}  // namespace vrk
