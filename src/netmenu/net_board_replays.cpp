/*
 * Takes a replay from a board entry to a slot of the local replay store, checking it in between.
 * StoreBoardReplayKeeper works in three stages: Begin starts the download, Step is called until it
 * returns false, and Keep writes the checked replay to the store. Step leaves the parsed header
 * and inputs in the keeper, and Keep saves those, not the downloaded bytes. KeepBoardReplay does
 * the check and the save in one call for bytes already at hand.
 */
#include "netmenu/net_board_replays.h"

#include <cstdio>

#include "battle/base/replay_file.h"
#include "netmenu/net_board_online.h"
#include "online/result_uploads.h"
#include "save/replay_store.h"

namespace netmenu {

// What a match puts on the replay board is what the board reads back.
static_assert(kBoardReplayMaxBytes == online::kMatchReplayMaxBytes);

// If the check fails, *slot stays -1 and *why holds the reason; the store is not written to.
bool KeepBoardReplay(const std::vector<uint8_t>& bytes, int32_t* slot, std::string* why) {
  *slot = -1;
  battle::ReplayHeader header;
  battle::ReplayInputData replay;
  if (!CheckBoardReplay(bytes, &header, &replay, why)) return false;
  return save::RepData_SaveReplay(header, replay, false, save::RepData_Now(), why, slot);
}

// Four tests run in order: size, file check, full parse, and a trial run through the stored form.
// The first to fail sets *why and returns. The two outputs are written only after all have passed,
// so a failure leaves the caller's values as they were.
bool CheckBoardReplay(const std::vector<uint8_t>& bytes, battle::ReplayHeader* out_header,
                      battle::ReplayInputData* out_replay, std::string* why) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(kBoardReplayMaxBytes)) {
    *why = "its size (" + std::to_string(bytes.size()) + " bytes) is not a replay's";
    return false;
  }
  // 1 is the one result accepted; -3 gets its own message and other values share the general one.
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
  // The trial slot is built in memory, so a replay that does not fit is refused here without using
  // up a slot in the store.
  std::vector<uint8_t> slot_image(save::kRepDataSlotBytes, 0);
  if (!save::RepData_BuildSlot(save::RepData_MakeHeader(header, static_cast<uint32_t>(file.size()), now), file, now,
                               slot_image.data())) {
    *why = "it is longer than a stored replay may be";
    return false;
  }
  // What is read back is dropped; only whether the reading succeeds matters, and the outputs come
  // from the first parse.
  battle::ReplayHeader checked_header;
  battle::ReplayInputData checked;
  std::string slot_why;
  if (!save::RepData_ReadSlotReplay(slot_image.data(), &checked_header, &checked, nullptr, &slot_why)) {
    *why = slot_why;
    return false;
  }
  *out_header = header;
  *out_replay = replay;
  return true;
}

StoreBoardReplayKeeper::StoreBoardReplayKeeper(OnlineBoardDownloads& downloads)
    : downloads_(downloads),
      header_(std::make_unique<battle::ReplayHeader>()),
      replay_(std::make_unique<battle::ReplayInputData>()) {}

StoreBoardReplayKeeper::~StoreBoardReplayKeeper() = default;

bool StoreBoardReplayKeeper::Begin(const ReplayEntry& entry, int32_t board) {
  // Cleared at the start, so Keep refuses until Step has accepted this download, even if an
  // earlier one had passed.
  result_ = 0;
  slot_ = -1;
  rank_ = entry.rank;
  running_ = downloads_.StartFile(board, entry.ugc, kBoardReplayMaxBytes);
  if (!running_) std::fprintf(stderr, "network menu: the replay of rank %d cannot be asked for\n", rank_);
  return running_;
}

// True means call again. False means finished either way, so success shows in result_, which
// becomes 1 only after the check.
bool StoreBoardReplayKeeper::Step() {
  if (!running_) return false;
  if (downloads_.FileRunning()) return true;
  // Cleared before the result is taken, so later calls return at once and do not take the file a
  // second time.
  running_ = false;
  std::vector<uint8_t> bytes;
  if (!downloads_.TakeFile(&bytes)) {
    std::fprintf(stderr, "network menu: the replay of rank %d could not be downloaded (or is longer than %d bytes)\n",
                 rank_, kBoardReplayMaxBytes);
    return false;
  }
  std::string why;
  if (!CheckBoardReplay(bytes, header_.get(), replay_.get(), &why)) {
    std::fprintf(stderr, "network menu: the replay of rank %d is not kept: %s\n", rank_, why.c_str());
    return false;
  }
  result_ = 1;
  std::printf("network menu: the replay of rank %d is downloaded and checked\n", rank_);
  std::fflush(stdout);
  return false;
}

bool StoreBoardReplayKeeper::Keep(int32_t* slot) {
  *slot = -1;
  if (result_ != 1) return false;
  // Kept once: a play after the keep plays the slot it went into.
  if (slot_ >= 0) {
    *slot = slot_;
    return true;
  }
  std::string why;
  if (!save::RepData_SaveReplay(*header_, *replay_, false, save::RepData_Now(), &why, &slot_)) {
    std::fprintf(stderr, "network menu: the replay of rank %d is not kept: %s\n", rank_, why.c_str());
    // The save was given slot_ to fill; setting it back to -1 makes the next Keep try again
    // instead of reporting a slot that was not written.
    slot_ = -1;
    return false;
  }
  *slot = slot_;
  std::printf("network menu: the replay of rank %d is kept in slot %d\n", rank_, slot_);
  std::fflush(stdout);
  return true;
}

}  // namespace netmenu
