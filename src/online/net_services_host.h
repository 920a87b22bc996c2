// Public header of src/online (namespace online): what the network
// services ask of the game around them. Its own header so that what the
// services own (the room's host among them) can call it without the whole
// services record.
#pragma once

#include <cstdint>
#include <vector>

namespace online {

// What the network services need of the game around them.
class NetServicesHost {
 public:
  virtual ~NetServicesHost() = default;
  // Readies the board requests of the match results: 0, or negative.
  virtual int32_t SetupLeaderboardRequests() = 0;
  // Cancels every running board request.
  virtual void CancelLeaderboardRequests() = 0;
  // A "normal_se" cue.
  virtual void PlaySystemSound(int32_t cue) = 0;
  // The player's cloud data as downloaded after sign-in (empty when there
  // was none): the local player's record is rebuilt from it.
  virtual void OnCloudDataDownloaded(const std::vector<uint8_t>& bytes, uint16_t country_code) = 0;
  // Closes the match's rollback session, if one runs.
  virtual void CloseRollbackSession() = 0;
  // The link of a room battle as the room waits on it: the network
  // session's state (kBattleLinkInSession once linked, kBattleLinkFailed).
  virtual int32_t RoomBattleLinkState() = 0;
};

}  // namespace online
