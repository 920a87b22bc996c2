// Public header of src/netmenu (namespace netmenu): the mode switch the
// player-match search screen runs on.
//
// The search result list and the room list process run side by side in
// one frame and never call each other: each posts small requests into its
// own outgoing queue, and once a frame the room list process asks the
// switch to forward them. The switch passes or drops each by its phase
// (0 idle: nothing moves; 1 list; 2 join), read once at the start of a
// forward, so that a request of the other phase (a cursor move while a
// join runs, a late "entered" after the player backed out) never arrives.
//
// Queues: 0 room list -> result list (forwarded into 3), 1 result list ->
// room list (forwarded into 2). The screens own one switch, built idle.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace netmenu {

class CSwitchData {
 public:
  struct Entry {
    int32_t kind = 0;
    int32_t value = 0;
  };
  CSwitchData() { entries_.reserve(8); }
  virtual ~CSwitchData() = default;

  void Push(int32_t kind, int32_t value) { entries_.push_back({kind, value}); }
  // False when empty (the outputs untouched); either output may be null.
  bool Pop(int32_t* kind, int32_t* value);
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

class CNetworkMenuModeSwitch {
 public:
  static constexpr int32_t kQueues = 4;
  virtual ~CNetworkMenuModeSwitch() = default;
  CSwitchData& queue(int32_t i) { return queues_[i & 3]; }
  void ClearAll() {
    for (CSwitchData& q : queues_) q.Clear();
  }

 private:
  CSwitchData queues_[kQueues];
};

// Requests of the result list to the room list process (queue 1 into 2).
enum ResultListRequest : int32_t {
  kCursorMoved = 0, kRoomChosen = 1, kListClosedEntered = 2, kListLeft = 3, kSearchAgain = 4,
};
// Requests of the room list process to the result list (queue 0 into 3).
enum RoomListRequest : int32_t { kSearchRestarts = 0, kSearchRunning = 1, kRoomEntered = 2, kBackToList = 3 };

class CPlayerMatchSearchResultSwitch {
 public:
  enum Phase : int32_t { kPhaseIdle = 0, kPhaseList = 1, kPhaseJoin = 2 };
  virtual ~CPlayerMatchSearchResultSwitch() = default;

  void Start() {
    Stop();
    phase_ = kPhaseList;
  }
  void Stop() {
    phase_ = kPhaseIdle;
    switch_.ClearAll();
  }
  void SetListPhase() { phase_ = kPhaseList; }
  void SetJoinPhase() { phase_ = kPhaseJoin; }
  int32_t GetPhase() const { return phase_; }

  // Queue 1 into queue 2, then queue 0 into queue 3.
  void ProcessRequests();
  void Process();

  // Posting and popping by queue.
  void PostToResultList(int32_t kind) { switch_.queue(0).Push(kind, 0); }
  void PostToRoomList(int32_t kind, int32_t value = 0) {
    switch_.queue(1).Push(kind, kind == kCursorMoved || kind == kRoomChosen ? value : 0);
  }
  bool PopForRoomList(int32_t* kind, int32_t* value) { return switch_.queue(2).Pop(kind, value); }
  bool PopForResultList(int32_t* kind, int32_t* value) { return switch_.queue(3).Pop(kind, value); }
  CNetworkMenuModeSwitch& mode_switch() { return switch_; }

 private:
  int32_t phase_ = kPhaseIdle;
  CNetworkMenuModeSwitch switch_;
};

}  // namespace netmenu
