// Public header of src/online (namespace online): the cloud variables of
// the request slots as the online menus and boards read them.
//
// The own online record keeps two match counters in the player's cloud
// variables 2 and 3 (variable 1 is 1 while a match is under way); a board
// asks another player's three board variables, 21 to 23. The slot's
// request is the network layer's (CNetwork::cloud_slots(), slot 0, the
// shared slot); these build it and read it back. The values come from the
// service: a negative or absent counter reads 0, and the counters never
// wrap. Game thread only.
#pragma once

#include <array>
#include <cstdint>

namespace online {

class CNetwork;
struct CNpUserId;

inline constexpr int32_t kSharedCloudSlot = 0;
inline constexpr int32_t kBoardVariablesKind = 3;

// The three variable ids a variables request of this kind asks for: 21 to
// 23 for a board's (kind 3), 1 to 3 for the other kinds up to 4, and the
// kind itself three times above that.
std::array<int32_t, 3> CloudVariableIdsForKind(int32_t kind);

// Starts the variables read for user in the shared slot (its old request
// ended first): false when it cannot start.
bool Board_StartVariablesRequest(CNetwork& network, const CNpUserId& user, int32_t kind);

// The n-th (0..2) variable's value in the shared slot; 0 when absent,
// failed or without a request.
int64_t CloudVariableValue(CNetwork& network, int32_t n);
// -1 without a variables request or when it failed; else whether variables
// 2 and 3 were both found.
int32_t CloudVariablesComplete(CNetwork& network);

struct CloudCounters {
  int64_t a = 0;
  int64_t b = 0;
  // One up each, stopping at the largest value.
  void BumpBoth();
  void BumpB();
};
// Counters from the shared slot's variables read: false when variable 1 is
// there with the value 1 (a match that never finished).
bool CloudVariables_ReadCounters(CNetwork& network, CloudCounters* out);

}  // namespace online
