// Public header of src/platform (namespace vrk).
// Threads, locks and events for the game's threads: the UI thread, the game
// thread and the worker threads that loaders and network code start.
#pragma once

// The thread and condition-variable machinery stays in threading.cpp: this
// header reaches some two hundred files (the battle's through its timers),
// and <thread> with <condition_variable> (and the <chrono> they bring) cost
// each of them about 0.15 CPU-seconds of parsing in clang's check build. A
// file that uses std::thread or std::chrono includes them itself.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vrk {

// One worker thread. Unlike std::thread it can be asked whether its function
// has returned without joining it, and it can be let go while still running
// (the thread then finishes on its own).
class Thread {
 public:
  Thread();
  ~Thread();  // detaches a thread that was never joined
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts fn on a new thread; false when a thread is already held or the
  // system refused to create one.
  bool Start(std::function<void()> fn);
  bool Held() const;
  // True once the function has returned (false when no thread is held).
  bool Finished() const;
  // Waits for the function to return; does nothing when no thread is held.
  void Join();
  // Waits for the function to return but keeps the thread held (so Finished
  // goes on saying true until Join or Detach).
  void WaitUntilFinished();
  // Drops the thread without waiting for it.
  void Detach();

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

// A run played from a script presses its pads by frame number, so the frame
// on which a loader's work shows up must not hang on how busy the machine
// is. With this on, the loaders (scene resource threads and core::CThread)
// have finished their work when their Start returns; off (a played game),
// a frame never waits on a file.
void SetLoadersFinishOnStart(bool on);
bool LoadersFinishOnStart();

// A lock that its holder may take again (the game's critical sections).
class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  void Leave() { mutex_.unlock(); }
  // For std::lock_guard / std::unique_lock.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

// A signal one thread raises and others wait for. A manual-reset event stays
// raised until Reset; an automatic one lets one waiter through and lowers.
class Event {
 public:
  explicit Event(bool manual_reset = true, bool initially_set = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  void Set();
  void Reset();
  // Waits up to timeout_ms (negative: without limit); true when raised.
  bool Wait(int timeout_ms = -1);
  bool IsSet() const;

 private:
  struct State;
  const std::unique_ptr<State> state_;
};

// Process-wide named mutexes: every open of the same name gives the same
// mutex, as system-named mutexes do. The owning thread may lock it again;
// unlocking from a thread that does not own it fails and changes nothing.
class NamedMutex;
using NamedMutexHandle = std::shared_ptr<NamedMutex>;

NamedMutexHandle OpenNamedMutex(const std::string& name);

class NamedMutex {
 public:
  explicit NamedMutex(std::string name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  const std::string& Name() const { return name_; }
  // Waits up to timeout_ms (negative: without limit); true when owned.
  bool Lock(int timeout_ms = -1);
  bool Unlock();

 private:
  struct State;
  std::string name_;
  const std::unique_ptr<State> state_;
};

// How many distinct names the table holds now (released names drop out).
size_t NamedMutexCount();

}  // namespace vrk
