// Public header of src/online (namespace online): a linked match's way into
// the players' standing.
//
// Once the network session has linked the two machines and their records
// have crossed, BeginOnlineMatchStanding sets the words the standing reads
// (the side the session decided, the kinds of the match), snapshots the
// ranking points and raises the online-battle and rated flags. When the
// battle result flow has a finished match it hands it to FinishOnlineMatch:
// the display results are reset, the result is applied to both sides and
// the player's own record (which posts the board records of a rated first
// match), the card panels are refreshed, and on side 0's machine the
// result words go to the match record. Game thread only.
#pragma once

#include <cstdint>

namespace online {

class MatchStatusReporter;
class OnlineStanding;

struct OnlineMatchKind {
  int32_t session_type = 1;  // 1 matchmaking, 2 player match
  int32_t sub_kind = 1;      // with type 1: 1 rank, 2 casual
  int32_t room_kind = 0;     // with type 2: 1 counts class points
};

struct FinishedOnlineMatch {
  int32_t winner = -1;  // 0, 1, or -1 for a draw or no result
  int32_t chara[2] = {-1, -1};
  bool first_match = true;  // board records are posted only then
  int32_t session_kind = 0;  // the result words wait in kinds 1, 3 and 5
};

void BeginOnlineMatchStanding(OnlineStanding& standing, int32_t local_side, const OnlineMatchKind& kind);
// status may be null (no match record kept).
void FinishOnlineMatch(OnlineStanding& standing, MatchStatusReporter* status, const FinishedOnlineMatch& match,
                       int64_t server_time);

}  // namespace online
