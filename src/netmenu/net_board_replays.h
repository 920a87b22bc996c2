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
// store by the store's own rules. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netmenu/net_board_screen.h"

namespace netmenu {

class OnlineBoardDownloads;

// The board's replay buffer: no shared replay is read past it.
inline constexpr int32_t kBoardReplayMaxBytes = 31368;

// Checks a downloaded replay file and keeps it in the replay store: true
// with the slot it went into, else false with why.
bool KeepBoardReplay(const std::vector<uint8_t>& bytes, int32_t* slot, std::string* why);

class StoreBoardReplayKeeper final : public BoardReplayKeeper {
 public:
  explicit StoreBoardReplayKeeper(OnlineBoardDownloads& downloads) : downloads_(downloads) {}
  bool Begin(const ReplayEntry& entry, int32_t board) override;
  bool Step() override;
  int32_t Result() override { return result_; }

 private:
  OnlineBoardDownloads& downloads_;
  bool running_ = false;
  int32_t result_ = 0;
  int32_t rank_ = 0;
};

}  // namespace netmenu
