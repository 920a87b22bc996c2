// Public header of src/netmenu (namespace netmenu): a replay chosen on the
// replay board, downloaded from the entry's shared file and kept in the
// replay store.
//
// The download is bounded by the size of the board's replay buffer; what
// arrives is checked before anything is written: the replay file's own
// mark and version, its rounds read whole, and the stored form of it read
// back as a playback would read it (characters, colours and music in
// range). A replay that fails any of these is named in the log with what
// was wrong, and the store is not touched; one that passes goes into the
// store by the store's own rules once the player keeps or plays it (the
// board's information window). Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netmenu/net_board_screen.h"

namespace battle {
struct ReplayHeader;
struct ReplayInputData;
}  // namespace battle

namespace netmenu {

class OnlineBoardDownloads;

// The board's replay buffer: no shared replay is read past it.
inline constexpr int32_t kBoardReplayMaxBytes = 31368;

// Checks a downloaded replay file and keeps it in the replay store: true
// with the slot it went into, else false with why.
bool KeepBoardReplay(const std::vector<uint8_t>& bytes, int32_t* slot, std::string* why);
// The check alone: true with the replay as it will be kept.
bool CheckBoardReplay(const std::vector<uint8_t>& bytes, battle::ReplayHeader* header,
                      battle::ReplayInputData* replay, std::string* why);

// Downloads and checks the chosen replay (Result 1 once it passed) and
// keeps it in the store when asked, once.
class StoreBoardReplayKeeper final : public BoardReplayKeeper {
 public:
  explicit StoreBoardReplayKeeper(OnlineBoardDownloads& downloads);
  ~StoreBoardReplayKeeper() override;
  bool Begin(const ReplayEntry& entry, int32_t board) override;
  bool Step() override;
  int32_t Result() override { return result_; }
  bool Keep(int32_t* slot) override;

 private:
  OnlineBoardDownloads& downloads_;
  bool running_ = false;
  int32_t result_ = 0;
  int32_t rank_ = 0;
  int32_t slot_ = -1;
  std::unique_ptr<battle::ReplayHeader> header_;
  std::unique_ptr<battle::ReplayInputData> replay_;
};

}  // namespace netmenu
