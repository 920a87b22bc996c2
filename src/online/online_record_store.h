// Public header of src/online (namespace online): where the local player's
// online record is kept: in the player's title cloud data (slot 0, in the
// stored format), which other machines and the next run read, and in a copy
// beside the save data, written the safe way (a temporary file renamed over
// the old one), so that a run without the service still shows the player's
// standing and a record whose upload failed is not lost.
//
// Loading takes the newer of the two (by the server time each was written
// at). A copy that is refused (short, newer than this game, a value out of
// range) is never trusted: the player's statistics start again and the
// reason is told, and the bad copy is left where it is until a good record
// replaces it. The transfers are requests: started, polled once a frame on
// the game thread, then read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/online_player_record.h"

namespace online {

class CNpCppWebApiBase;
class OnlineLayer;

inline constexpr int32_t kOnlineRecordCloudSlot = 0;
inline constexpr const char* kOnlineRecordFileName = "online_record.dat";

// The host path of the copy in a save folder (the signed-in player's).
std::string OnlineRecordPathIn(const std::string& host_folder);
bool SaveOnlineRecordFile(const std::string& host_path, const OnlinePlayerRecord& record, uint32_t server_time);

enum class RecordLoad { kLoaded, kMissing, kRefused };
// Reads the copy into record; on kRefused (and kMissing) record is left as
// it was and why says what was wrong.
RecordLoad LoadOnlineRecordFile(const std::string& host_path, OnlinePlayerRecord* record, std::string* why);

class OnlineRecordTransfer {
 public:
  OnlineRecordTransfer();
  ~OnlineRecordTransfer();
  OnlineRecordTransfer(const OnlineRecordTransfer&) = delete;
  OnlineRecordTransfer& operator=(const OnlineRecordTransfer&) = delete;

  // The record in the stored format as the player's cloud data.
  bool StartUpload(OnlineLayer* layer, const OnlinePlayerRecord& record, uint32_t server_time);
  // The player's cloud data.
  bool StartDownload(OnlineLayer* layer);
  // Another player's, as it hangs on that player's entry of the data
  // board (the player's own when user is the signed-in one).
  bool StartDownloadOf(OnlineLayer* layer, uint64_t user);
  // True while the request runs.
  bool Poll();
  int32_t result() const;
  // After a finished download: the bytes (empty when there were none).
  std::vector<uint8_t> DownloadedBytes() const;
  void Terminate();

 private:
  std::unique_ptr<CNpCppWebApiBase> request_;
  bool download_ = false;
  int32_t start_result_ = 0;
};

class StandingGameData;

// The own record after sign-in, from the cloud's bytes (may be empty) and
// the local copy: the newer good one, else the statistics reset. Then the
// selection and colour choices checked again and every character's points
// handed to the card's unlocks. Returns where the record came from: 1 the
// cloud, 2 the local copy, 0 reset; why tells of a refused copy.
int32_t LoadOwnRecord(const std::vector<uint8_t>& cloud_bytes, const std::string& local_path,
                      StandingGameData* game, OnlinePlayerRecord* own, std::string* why);

}  // namespace online
