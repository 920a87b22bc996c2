// Where committed events meet the streams of this process's signed-in
// clients. The storage hands every event to Dispatch; the hub passes it to
// each open stream of each recipient. A stream is the transport's (a gRPC
// writer) or a test's queue.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storage.h"

namespace vrkserver {

class EventStream {
 public:
  virtual ~EventStream() = default;
  // body is a serialized Event without its sequence number. Called from
  // the storage's delivery thread: must not block.
  virtual void Deliver(const Bytes& body) = 0;
  // The stream is over (replaced, or its session ended); no more Deliver.
  virtual void End() = 0;
};

class EventHub {
 public:
  // A second stream for the same session ends the first.
  void Attach(uint64_t account, const Bytes& session_hash, std::shared_ptr<EventStream> stream) {
    std::shared_ptr<EventStream> replaced;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto& list = streams_[account];
      for (auto& entry : list) {
        if (entry.session_hash == session_hash) {
          replaced = entry.stream;
          entry.stream = std::move(stream);
          break;
        }
      }
      if (stream) list.push_back({session_hash, std::move(stream)});
    }
    if (replaced) replaced->End();
  }

  // Only the given stream goes; one that replaced it stays.
  void Detach(uint64_t account, const EventStream* stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(account);
    if (it == streams_.end()) return;
    auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].stream.get() == stream) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    if (list.empty()) streams_.erase(it);
  }

  bool HasStream(uint64_t account, const Bytes& session_hash) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(account);
    if (it == streams_.end()) return false;
    for (const auto& entry : it->second) {
      if (entry.session_hash == session_hash) return true;
    }
    return false;
  }

  void Dispatch(const StoredEvent& event) {
    std::vector<std::shared_ptr<EventStream>> targets;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (uint64_t account : event.recipients) {
        auto it = streams_.find(account);
        if (it == streams_.end()) continue;
        for (const auto& entry : it->second) {
          if (!event.keep_session_hash.empty() && entry.session_hash == event.keep_session_hash) continue;
          targets.push_back(entry.stream);
        }
      }
    }
    for (auto& t : targets) {
      t->Deliver(event.body);
      // An event that spares one session ends the others: they were
      // replaced by a new sign-in.
      if (!event.keep_session_hash.empty()) t->End();
    }
  }

 private:
  struct Entry {
    Bytes session_hash;
    std::shared_ptr<EventStream> stream;
  };
  std::mutex mutex_;
  std::map<uint64_t, std::vector<Entry>> streams_;
};

}  // namespace vrkserver
