// Public header of src/online (namespace online): the record that starts
// and stops the network receive thread, the network version read from
// "grpdat/Network/csv/ver.csv", and the small session records of the
// network menu (match kind words, the training-wait selection, the member
// the player wants a player match with).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "online/peer_packet.h"

namespace online {

inline constexpr int32_t kReceiveThreadFailed = -998;
inline constexpr int32_t kEndpointOpen = 0;
inline constexpr int32_t kEndpointClosed = -1;

struct NetReceiveEndpoint {
  std::atomic<int32_t> state{kEndpointClosed};
  uint16_t address = 0;
  uint16_t port = 0;
};

// The receive thread runs routine(control) until both endpoints are closed;
// the routine checks IsStopRequested before every poll. The game thread
// starts and stops it; the thread only reads the endpoint states.
class NetReceiveThreadControl {
 public:
  using Routine = std::function<void(NetReceiveThreadControl&)>;

  NetReceiveThreadControl() = default;
  ~NetReceiveThreadControl() { Stop(); }
  NetReceiveThreadControl(const NetReceiveThreadControl&) = delete;
  NetReceiveThreadControl& operator=(const NetReceiveThreadControl&) = delete;

  void set_routine(Routine routine) { routine_ = std::move(routine); }
  // Stores the words and opens both endpoints (no socket is opened: they
  // only keep the loop alive). 0.
  int32_t SetEndpoints(uint16_t address, uint16_t first_port, uint32_t second_port);
  // 0 when started or already running; kReceiveThreadFailed (kept in
  // status) when the thread could not be made or there is no routine.
  int32_t Start();
  bool IsStopRequested() const;
  // Closes both endpoints and waits for the thread. Harmless when none
  // runs: -1 then, 0 when a thread was stopped.
  int32_t Stop();
  void ResetStatus();
  bool running() const { return thread_.joinable(); }
  int32_t status() const { return status_; }
  int32_t detail() const { return detail_; }
  const NetReceiveEndpoint& first() const { return first_; }
  const NetReceiveEndpoint& second() const { return second_; }

 private:
  int32_t status_ = 0;
  int32_t detail_ = 0;
  Routine routine_;
  uint16_t address_ = 0;
  uint16_t first_port_ = 0;
  uint32_t second_port_ = 0;
  NetReceiveEndpoint first_;
  NetReceiveEndpoint second_;
  std::thread thread_;
};

inline constexpr const char* kNetVersionPath = "grpdat/Network/csv/ver.csv";

// The network version rooms are told apart by: -1 until the file is read.
class NetVersionTable {
 public:
  // Reads the version file through the game-file layer; a file that is
  // missing or reads short leaves the version as it was. True when read.
  bool Load(const char* path = kNetVersionPath);
  // The same from bytes in memory.
  bool LoadText(const char* text, uint32_t size);
  void Release() { image_.clear(); }
  int32_t version() const { return version_; }

 private:
  int32_t version_ = -1;
  std::vector<char> image_;
};

// What kind of online match the player last played.
struct NetMatchKind {
  int32_t last_kind = -1;   // 1 matchmaking, 2 player match, -1 none
  int32_t sub_kind = -1;    // 0 casual, 1 rank, -1 none
  bool live = false;
  int32_t fourth = -1;
  void Clear() { *this = NetMatchKind{}; }
};

// A member named by the training-wait selection.
struct NetTrainingMember {
  bool valid = false;
  uint64_t id = 0;
  uint32_t address = 0;
  uint16_t port = 0;
};

// The selection of the training battle played while a search runs.
struct NetTrainingSelection {
  bool set = false;
  int32_t characters[2] = {-1, -1};
  NetTrainingMember members[2];
  int32_t values[4] = {-1, -1, 0, 0};

  void Set(int32_t character1, int32_t character2, const NetTrainingMember& member1,
           const NetTrainingMember& member2, int32_t value1, int32_t value2, int32_t value3, int32_t value4);
  void Clear();
  // Both characters name entries of a table of character_count.
  bool IsValid(int32_t character_count) const;
};

// The member the player asked for a player match with.
class CNetworkWantPlayerMatch {
 public:
  virtual ~CNetworkWantPlayerMatch() = default;
  void Set(const SessionMemberInfo& member) {
    ClearSessionMemberInfo(&peer_);
    CopyPeerInfo(member, &peer_);
  }
  void Clear() { ClearSessionMemberInfo(&peer_); }
  const NetPeerInfo& peer() const { return peer_; }

 private:
  NetPeerInfo peer_;
};

// A storefront id with its decimal text, as the ranking board keeps it.
struct NetIdText {
  bool valid = false;
  uint64_t id = 0;
  int32_t word = 0;
  char text[64] = {};
};
// The destination becomes valid with the source's id and word, the text
// printed again from the id (never copied: a source's text may be stale or
// unterminated).
void NetIdText_Copy(const NetIdText& source, NetIdText* destination);

}  // namespace online
