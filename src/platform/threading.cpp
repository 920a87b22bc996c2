/*
 * Builds the thread, event and named mutex types on the standard library, with their state in
 * private structs. Thread pairs a std::thread with a shared end record that the worker sets after
 * its function returns, so callers can ask for the end without joining. Event and NamedMutex guard
 * a few plain fields with a mutex and wait on a condition variable. OpenNamedMutex finds mutexes
 * in a table of weak pointers, so one lives only as long as somebody holds a handle.
 */
#include "platform/threading.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <system_error>
#include <thread>

namespace vrk {

namespace {
std::atomic<bool> g_loaders_finish_on_start{false};
}

void SetLoadersFinishOnStart(bool on) { g_loaders_finish_on_start.store(on); }
bool LoadersFinishOnStart() { return g_loaders_finish_on_start.load(); }

// A started thread and what it tells of its end. The end is shared with the
// thread's own lambda, which outlives a detached Thread.
struct Thread::Running {
  struct Done {
    std::mutex mutex;
    std::condition_variable cond;
    bool finished = false;
  };
  std::thread thread;
  std::shared_ptr<Done> done;
};

Thread::Thread() = default;

Thread::~Thread() {
  // Destroying a std::thread that is still joinable would end the program.
  if (running_ && running_->thread.joinable()) running_->thread.detach();
}

bool Thread::Held() const { return running_ && running_->thread.joinable(); }

bool Thread::Start(std::function<void()> fn) {
  // A thread whose function has returned still counts as held until Join or Detach, so one of them
  // must come before the next Start.
  if (Held() || !fn) return false;
  auto done = std::make_shared<Running::Done>();
  auto running = std::make_unique<Running>();
  try {
    running->thread = std::thread([fn = std::move(fn), done]() {
      fn();
      {
        std::lock_guard<std::mutex> lock(done->mutex);
        done->finished = true;
      }
      done->cond.notify_all();
    });
  } catch (const std::system_error&) {
    // running_ is assigned only after success, so a refused start leaves the object empty and
    // ready for another try.
    return false;
  }
  running->done = std::move(done);
  running_ = std::move(running);
  return true;
}

bool Thread::Finished() const {
  // The end record is gone once a thread has called Join on itself; it is still held then, but
  // this says false.
  if (!Held() || !running_->done) return false;
  std::lock_guard<std::mutex> lock(running_->done->mutex);
  return running_->done->finished;
}

void Thread::WaitUntilFinished() {
  if (!Held() || !running_->done) return;
  Running::Done& done = *running_->done;
  std::unique_lock<std::mutex> lock(done.mutex);
  done.cond.wait(lock, [&done] { return done.finished; });
}

void Thread::Join() {
  if (!running_) return;
  if (running_->thread.joinable() && running_->thread.get_id() != std::this_thread::get_id()) {
    running_->thread.join();
  }
  // A thread cannot join itself: asked to, it stays held and only its end
  // record goes.
  running_->done.reset();
  if (!running_->thread.joinable()) running_.reset();
}

void Thread::Detach() {
  if (!running_) return;
  if (running_->thread.joinable()) running_->thread.detach();
  running_.reset();
}

struct Event::State {
  State(bool manual, bool initially) : manual_reset(manual), set(initially) {}
  const bool manual_reset;
  bool set;
  std::mutex mutex;
  std::condition_variable cond;
};

Event::Event(bool manual_reset, bool initially_set) : state_(std::make_unique<State>(manual_reset, initially_set)) {}

Event::~Event() = default;

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->set = true;
  }
  // manual_reset is const and needs no lock. An automatic event lets one waiter through, so waking
  // one is enough.
  if (state_->manual_reset) {
    state_->cond.notify_all();
  } else {
    state_->cond.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->set = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->set;
}

bool Event::Wait(int timeout_ms) {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  auto raised = [&s] { return s.set; };
  if (timeout_ms < 0) {
    s.cond.wait(lock, raised);
  } else if (!s.cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), raised)) {
    return false;
  }
  // Lowered under the same lock as the test, so one Set lets one waiter through. Two calls of Set
  // before a wait count as one.
  if (!s.manual_reset) s.set = false;
  return true;
}

// owner has a meaning only while depth is above 0; depth counts the owner's nested Locks.
struct NamedMutex::State {
  std::mutex mutex;
  std::condition_variable cond;
  std::thread::id owner;
  int depth = 0;
};

NamedMutex::NamedMutex(std::string name) : name_(std::move(name)), state_(std::make_unique<State>()) {}

NamedMutex::~NamedMutex() = default;

bool NamedMutex::Lock(int timeout_ms) {
  State& s = *state_;
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(s.mutex);
  // The owner gets in at once whatever the timeout, and owes one Unlock per Lock: after two Locks
  // the first Unlock only brings depth back to 1.
  if (s.depth > 0 && s.owner == self) {
    ++s.depth;
    return true;
  }
  auto free = [&s] { return s.depth == 0; };
  if (timeout_ms < 0) {
    s.cond.wait(lock, free);
  } else if (!s.cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), free)) {
    return false;
  }
  s.owner = self;
  s.depth = 1;
  return true;
}

bool NamedMutex::Unlock() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.depth == 0 || s.owner != std::this_thread::get_id()) return false;
  if (--s.depth == 0) {
    s.owner = std::thread::id();
    // Released before the notification, so the woken thread does not run straight into a mutex
    // that is still held.
    lock.unlock();
    s.cond.notify_one();
  }
  return true;
}

namespace {

std::mutex g_table_mutex;
std::map<std::string, std::weak_ptr<NamedMutex>>& Table() {
  // Never deleted, so the table can still be used while static objects are destroyed at exit.
  static auto* table = new std::map<std::string, std::weak_ptr<NamedMutex>>();
  return *table;
}

}  // namespace

NamedMutexHandle OpenNamedMutex(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  auto& table = Table();
  // Each open sweeps out the names nobody holds, which keeps the table from growing with every
  // name ever used.
  for (auto it = table.begin(); it != table.end();) {
    if (it->second.expired()) {
      it = table.erase(it);
    } else {
      ++it;
    }
  }
  // For a new name the lookup inserts an empty entry, whose lock gives null. The table mutex
  // covers search and creation, so two threads opening one name cannot make two mutexes.
  if (auto existing = table[name].lock()) return existing;
  auto created = std::make_shared<NamedMutex>(name);
  table[name] = created;
  return created;
}

size_t NamedMutexCount() {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  size_t live = 0;
  for (const auto& entry : Table()) {
    if (!entry.second.expired()) ++live;
  }
  return live;
}

}  // namespace vrk
