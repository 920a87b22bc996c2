#include "netmenu/net_board_replays.h"

#include <cstdio>

#include "battle/base/replay_file.h"
#include "netmenu/net_board_online.h"
#include "online/result_uploads.h"
#include "save/replay_store.h"

namespace netmenu {

// What a match puts on the replay board is what the board reads back.
static_assert(kBoardReplayMaxBytes == online::kMatchReplayMaxBytes);

bool KeepBoardReplay(const std::vector<uint8_t>& bytes, int32_t* slot, std::string* why) {
  *slot = -1;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(kBoardReplayMaxBytes)) {
    *why = "its size (" + std::to_string(bytes.size()) + " bytes) is not a replay's";
    return false;
  }
  const int32_t check = battle::ReplayFile_CheckBytes(bytes.data(), bytes.size());
  if (check != 1) {
    *why = check == -3 ? "it is a replay of another version" : "it is not a replay file";
    return false;
  }
  battle::ReplayHeader header;
  battle::ReplayInputData replay;
  std::string read_why;
  if (!battle::ReplayFile_Deserialize(bytes.data(), bytes.size(), &header, &replay, &read_why)) {
    *why = "it does not read whole: " + read_why;
    return false;
  }
  // The stored form is read back as the playback reads it before the store
  // is touched.
  const save::RepDataTime now = save::RepData_Now();
  const std::vector<uint8_t> file = battle::ReplayFile_Serialize(header, replay);
  std::vector<uint8_t> slot_image(save::kRepDataSlotBytes, 0);
  if (!save::RepData_BuildSlot(save::RepData_MakeHeader(header, static_cast<uint32_t>(file.size()), now), file, now,
                               slot_image.data())) {
    *why = "it is longer than a stored replay may be";
    return false;
  }
  battle::ReplayHeader checked_header;
  battle::ReplayInputData checked;
  std::string slot_why;
  if (!save::RepData_ReadSlotReplay(slot_image.data(), &checked_header, &checked, nullptr, &slot_why)) {
    *why = slot_why;
    return false;
  }
  return save::RepData_SaveReplay(header, replay, false, now, why, slot);
}

bool StoreBoardReplayKeeper::Begin(const ReplayEntry& entry, int32_t board) {
  result_ = 0;
  rank_ = entry.rank;
  running_ = downloads_.StartFile(board, entry.ugc, kBoardReplayMaxBytes);
  if (!running_) std::fprintf(stderr, "network menu: the replay of rank %d cannot be asked for\n", rank_);
  return running_;
}

bool StoreBoardReplayKeeper::Step() {
  if (!running_) return false;
  if (downloads_.FileRunning()) return true;
  running_ = false;
  std::vector<uint8_t> bytes;
  if (!downloads_.TakeFile(&bytes)) {
    std::fprintf(stderr, "network menu: the replay of rank %d could not be downloaded (or is longer than %d bytes)\n",
                 rank_, kBoardReplayMaxBytes);
    return false;
  }
  int32_t slot = -1;
  std::string why;
  if (!KeepBoardReplay(bytes, &slot, &why)) {
    std::fprintf(stderr, "network menu: the replay of rank %d is not kept: %s\n", rank_, why.c_str());
    return false;
  }
  result_ = 1;
  std::printf("network menu: the replay of rank %d is kept in slot %d\n", rank_, slot);
  std::fflush(stdout);
  return false;
}

}  // namespace netmenu
