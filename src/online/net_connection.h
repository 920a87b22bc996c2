// Public header of src/online (namespace online): the connection checker the
// per-frame connection update runs, and the error kinds the menus show.
//
// While a session runs, the checker keeps the session members' lines
// measured (every fourth call, one member in turn or all of them) and maps
// the network layer's status to an error; the first error it finds stays
// until the checker is reset. Game thread only.
#pragma once

#include <cstdint>

#include "online/session_members.h"

namespace online {

// What the checker and the error kinds read of the network layer.
struct NetLayerStatus {
  int32_t status = 0;      // 4 running; -1, -2, -3 failed or stopped
  int32_t sub_kind = 0;    // with status 4
  int32_t sub_error = 0;   // the sub-kind's error (sub-kind 8)
  int32_t stop_error = 0;  // with status -3
  bool error_flag = false;
  int32_t error_value = 0;
};

inline constexpr int32_t kConnCheckTableFailed = -1000;
inline constexpr int32_t kConnCheckSubKindFailed = -997;
inline constexpr int32_t kConnCheckUnexpected = -996;
inline constexpr int32_t kConnCheckStopped = -998;
inline constexpr int32_t kConnCheckFailed = -999;

class NetConnCheck {
 public:
  // Starts unless active: counter, error and detail 0.
  void Start();
  // The same, active or not.
  void Restart();
  void Stop() { active_ = false; }
  void Reset();
  // 0 while all is well or inactive; the first error from then on.
  int32_t Update(const NetLayerStatus& layer, SessionMemberTable* members, bool alternate_port);

  bool active() const { return active_; }
  int32_t error() const { return error_; }
  int32_t detail() const { return detail_; }
  int32_t calls() const { return calls_; }

 private:
  int32_t Fail(int32_t error, int32_t detail);

  bool active_ = false;
  int32_t calls_ = 0;
  int32_t error_ = 0;
  int32_t detail_ = 0;
};

// The storefront layer's words the fatal test reads.
struct NetStatusWords {
  bool network_error = false;      // the error flag the battle sets
  int32_t connection_states[2] = {};  // 1 is a lost connection
  int32_t online_status_flags = 0;    // bit 1: the network was lost
  int32_t second_status_flags = 0;    // bit 1: lost too
};

bool Net_IsFatalError(const NetStatusWords& words);
// The kind of error the menus name: 0 none, 1 .. 17 as the network
// screens' messages number them.
int32_t Net_GetErrorKind(const NetStatusWords& words, const NetLayerStatus& layer);
// The same, but a failed or stopped layer (statuses -1 and -2) is no error
// of its own.
int32_t Net_GetErrorKindShort(const NetStatusWords& words, const NetLayerStatus& layer);

}  // namespace online
