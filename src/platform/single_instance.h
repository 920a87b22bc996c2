// Public header of src/platform (namespace vrk).
// One running copy of the game per user: the first start holds a lock file in
// the runtime folder and listens on a local socket beside it; a later start
// finds the lock taken, asks the first (over the socket) to bring its window
// forward, and is told it is not the first.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace vrk {

enum class InstanceResult {
  kFirst,           // we hold the lock
  kAlreadyRunning,  // another process holds it; it was asked to come forward
  kError,           // the lock file could not be made; run anyway
};

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // name: the game's identity text (made safe for a file name here).
  // on_raise runs on a listener thread each time a later start knocks.
  InstanceResult Acquire(const std::string& runtime_dir, const std::string& name,
                         std::function<void()> on_raise);
  // Stops listening and lets the lock go (also done by the destructor).
  void Release();

 private:
  void Listen();

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_fds_[2] = {-1, -1};
  std::string socket_path_;
  std::function<void()> on_raise_;
  std::thread listener_;
};

// $XDG_RUNTIME_DIR, else a per-user folder under /tmp.
std::string DefaultRuntimeDir();

}  // namespace vrk
