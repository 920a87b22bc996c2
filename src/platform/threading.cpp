#include "platform/threading.h"

#include <chrono>
#include <map>
#include <system_error>

namespace vrk {

Thread::~Thread() {
  if (thread_.joinable()) thread_.detach();
}

bool Thread::Start(std::function<void()> fn) {
  if (thread_.joinable() || !fn) return false;
  auto done = std::make_shared<Done>();
  try {
    thread_ = std::thread([fn = std::move(fn), done]() {
      fn();
      {
        std::lock_guard<std::mutex> lock(done->mutex);
        done->finished = true;
      }
      done->cond.notify_all();
    });
  } catch (const std::system_error&) {
    return false;
  }
  done_ = std::move(done);
  return true;
}

bool Thread::Finished() const {
  if (!thread_.joinable() || !done_) return false;
  std::lock_guard<std::mutex> lock(done_->mutex);
  return done_->finished;
}

void Thread::WaitUntilFinished() {
  if (!thread_.joinable() || !done_) return;
  std::unique_lock<std::mutex> lock(done_->mutex);
  done_->cond.wait(lock, [this] { return done_->finished; });
}

void Thread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  done_.reset();
}

void Thread::Detach() {
  if (thread_.joinable()) thread_.detach();
  done_.reset();
}

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  if (manual_reset_) {
    cond_.notify_all();
  } else {
    cond_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

bool Event::Wait(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto raised = [this] { return set_; };
  if (timeout_ms < 0) {
    cond_.wait(lock, raised);
  } else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeout_ms), raised)) {
    return false;
  }
  if (!manual_reset_) set_ = false;
  return true;
}

bool NamedMutex::Lock(int timeout_ms) {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return true;
  }
  auto free = [this] { return depth_ == 0; };
  if (timeout_ms < 0) {
    cond_.wait(lock, free);
  } else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeout_ms), free)) {
    return false;
  }
  owner_ = self;
  depth_ = 1;
  return true;
}

bool NamedMutex::Unlock() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    lock.unlock();
    cond_.notify_one();
  }
  return true;
}

namespace {

std::mutex g_table_mutex;
std::map<std::string, std::weak_ptr<NamedMutex>>& Table() {
  static auto* table = new std::map<std::string, std::weak_ptr<NamedMutex>>();
  return *table;
}

}  // namespace

NamedMutexHandle OpenNamedMutex(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  auto& table = Table();
  for (auto it = table.begin(); it != table.end();) {
    if (it->second.expired()) {
      it = table.erase(it);
    } else {
      ++it;
    }
  }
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
