// Public header of src/netmenu (namespace netmenu): the boards' downloads
// over the online layer's board requests: each slot one ranking request
// on its own worker (a range of ranks, the player's friends with their
// global ranks, or the player's own entry), and the download of a chosen
// entry's shared replay file, bounded by the size a replay may have.
// Game thread only; the requests' workers touch only their own buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netmenu/net_player_board.h"
#include "netmenu/net_ranking_board.h"

namespace online {
class CNpCppWebApiLeaderboardsGetLargeDataByObjectId;
class CNpCppWebApiLeaderboardsGetRanking;
class OnlineLayer;
class OnlineRecordTransfer;
}  // namespace online

namespace netmenu {

class OnlineBoardDownloads final : public BoardDownloads {
 public:
  explicit OnlineBoardDownloads(online::OnlineLayer& layer);
  ~OnlineBoardDownloads() override;
  OnlineBoardDownloads(const OnlineBoardDownloads&) = delete;
  OnlineBoardDownloads& operator=(const OnlineBoardDownloads&) = delete;

  bool Start(int32_t slot, int32_t board, BoardQuery query, int32_t first, int32_t count) override;
  bool Running(int32_t slot) override;
  bool Take(int32_t slot, std::vector<BoardDownloadRow>* rows, int32_t* total) override;
  void Cancel(int32_t slot) override;
  uint64_t LocalUser() override;

  // The shared file of an entry (a replay), at most max_bytes: started,
  // polled (true while it runs) and taken (false: it failed, or the file
  // was longer than max_bytes).
  bool StartFile(int32_t board, uint64_t ugc, int32_t max_bytes);
  bool FileRunning();
  bool TakeFile(std::vector<uint8_t>* bytes);

 private:
  online::OnlineLayer& layer_;
  std::unique_ptr<online::CNpCppWebApiLeaderboardsGetRanking> slots_[kBoardSlots];
  std::unique_ptr<online::CNpCppWebApiLeaderboardsGetLargeDataByObjectId> file_;
  int32_t file_max_ = 0;
};

// A player's online record as that player keeps it on the service (at
// most the stored record's buffer), read the way the game reads its own;
// one that does not read is an error, never shown.
class OnlinePlayerRecords final : public PlayerRecordSource {
 public:
  explicit OnlinePlayerRecords(online::OnlineLayer& layer);
  ~OnlinePlayerRecords() override;
  OnlinePlayerRecords(const OnlinePlayerRecords&) = delete;
  OnlinePlayerRecords& operator=(const OnlinePlayerRecords&) = delete;

  bool Start(uint64_t user) override;
  bool Running() override;
  void Take(PlayerBoardRecord* out) override;
  void Cancel() override;

 private:
  online::OnlineLayer& layer_;
  std::unique_ptr<online::OnlineRecordTransfer> transfer_;
  uint64_t user_ = 0;
};

}  // namespace netmenu
