// Public header of src/online (namespace online): the board service.
//
// LeaderboardService carries numbered requests out on the storefront's
// boards, their attached files and shared files. A caller takes a request
// id (0..15), fills one record for it and polls it from its worker thread
// until it answers 0 (done) or -1 (failed); only the lowest active id moves.
// The storefront's answers arrive on the game thread and set the service's
// done flags.
//
// Board names: "[debug_]board%03d" for 0..4998, "[debug_]data_slot_%02d"
// for 10000..10098 (the data slots' shared copies), "[debug_]invalid_board"
// otherwise; "debug_" on a beta branch. A game-info block is 189 bytes in
// 48 detail words, packed big-endian, and comes back whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace online {

// The board and cloud services' answer for a request id out of range.
inline constexpr int32_t kNpBadRequestId = static_cast<int32_t>(0x8055070Eu);

struct AppBranchInfo;

inline constexpr int32_t kLeaderboardRequestIds = 16;
inline constexpr int32_t kGameInfoBytes = 189;
inline constexpr int32_t kGameInfoWords = 48;
inline constexpr int32_t kCommentBytes = 63;
inline constexpr int32_t kDataSlotBoardBase = 10000;
inline constexpr int32_t kDataSlotBoards = 99;
inline constexpr int32_t kMaxBoardNumber = 4998;
// How many bytes a data download reads at a time.
inline constexpr int32_t kBoardDataChunkBytes = 20480;

std::string FormatLeaderboardName(int32_t n, bool beta);
// The shared copy of a board's attached data (or a data slot's).
std::string SharedDataFileName(int32_t n, bool beta);
storefront::UploadMethod GetScoreUploadMethod(int32_t n);

struct GameInfoBlock {
  uint32_t size = 0;
  uint8_t data[kGameInfoWords * 4] = {};
};
// The block's first (size + 3) / 4 words (at most 48), big-endian.
int32_t PackGameInfo(const GameInfoBlock& block, int32_t* words);
void UnpackGameInfo(const int32_t* words, int32_t count, GameInfoBlock* block);

struct RankRow {
  uint8_t name_block[32] = {};
  uint64_t word_a = 0;
  uint32_t word_b = 0;
  uint32_t rank = 0;
  uint32_t serial_rank = 0;
  uint32_t word_c = 0;
  uint32_t has_game_data = 0;
  int64_t score = 0;
  uint64_t record_time = 0;
  uint64_t user = 0;
  uint64_t ugc = storefront::kNoUgcHandle;
};

struct PlayerRankRow {
  uint32_t has_data = 0;
  RankRow row;
};

class LeaderboardService {
 public:
  enum Kind : int32_t {
    kRecordScore = 0,
    kRangeRanking,
    kAroundUserRanking,
    kUserRanking,
    kFriendsRanking,
    kRecordGameData,
    kGetGameData,
    kKinds
  };
  // One request's record; the buffers named are the caller's.
  struct Record {
    bool active = false;
    int32_t state = 0;
    int32_t board = 0;
    int64_t score = 0;
    const GameInfoBlock* game_info_in = nullptr;
    // Rankings.
    int32_t start = 0;
    RankRow* rows = nullptr;
    PlayerRankRow* player_rows = nullptr;
    GameInfoBlock* game_infos = nullptr;
    int32_t capacity = 0;
    std::vector<uint64_t> users;
    int32_t* count_out = nullptr;
    int32_t* total_out = nullptr;
    // Game data.
    const uint8_t* data_in = nullptr;
    int32_t data_size = 0;
    uint8_t* data_out = nullptr;
    int32_t data_capacity = 0;
    uint64_t ugc = storefront::kNoUgcHandle;
    int32_t read_offset = 0;
    int32_t* total_bytes_out = nullptr;
    bool too_long = false;
  };

  LeaderboardService(storefront::Client& client, const AppBranchInfo& branch, const std::atomic<uint32_t>& status);
  ~LeaderboardService();

  void Init();
  int32_t AllocRequestId();
  int32_t FreeRequestId(int32_t id);
  int32_t PeekRequestId() const;
  void ClearSlot(int32_t id);
  bool IsActive(int32_t id) const;
  bool IsTurn(int32_t id) const;

  int32_t SetRecordScoreRequest(int32_t id, int32_t board, int64_t score, const GameInfoBlock* game_info);
  int32_t SetRangeRankingRequest(int32_t id, int32_t board, int32_t start, RankRow* rows, GameInfoBlock* infos,
                                 int32_t capacity, int32_t* count, int32_t* total);
  int32_t SetAroundUserRankingRequest(int32_t id, int32_t board, PlayerRankRow* rows, GameInfoBlock* infos,
                                      int32_t capacity, int32_t* count);
  // The entries of the listed players (at most capacity of them).
  int32_t SetUserRankingRequest(int32_t id, int32_t board, const std::vector<uint64_t>& users, PlayerRankRow* rows,
                                GameInfoBlock* infos, int32_t capacity, int32_t* count);
  int32_t SetFriendsRankingRequest(int32_t id, int32_t board, RankRow* rows, GameInfoBlock* infos, int32_t capacity,
                                   int32_t* count, int32_t* total);
  int32_t SetRecordGameDataRequest(int32_t id, int32_t board, int64_t score, const uint8_t* data, int32_t size);
  int32_t SetGetGameDataRequest(int32_t id, int32_t board, uint64_t ugc, int32_t* total, uint8_t* buffer,
                                int32_t capacity);
  // Whether the last get-game-data of id found more bytes than its buffer.
  bool WasTooLong(int32_t id) const;

  // 1 running or waiting for its turn, 0 done, -1 failed; kNpBadRequestId
  // for an id out of range.
  int32_t Poll(int32_t id, int32_t* count);
  // -1 when the cloud is off; else *exists and 0.
  int32_t DataSlotFileExists(int32_t n, bool* exists);

 private:
  void ResetFlags();
  bool StartFind(Record& r);
  int32_t Finish(Record& r, int32_t answer);
  int32_t RunScore(Record& r);
  int32_t RunRanking(Record& r, Kind kind, int32_t* count);
  int32_t RunRecordGameData(Record& r);
  int32_t RunGetGameData(Record& r);
  void Await(storefront::CallHandle call, std::atomic<bool>* done,
             std::function<void(const storefront::CallbackData&)> handler);
  bool OnlineLost() const;
  bool CloudOn();

  storefront::Client& client_;
  const AppBranchInfo& branch_;
  const std::atomic<uint32_t>& status_;
  mutable std::mutex ids_mutex_;
  int32_t ids_[kLeaderboardRequestIds];
  Record records_[kLeaderboardRequestIds][kKinds];
  std::vector<storefront::CallHandle> pending_calls_;

  std::atomic<bool> find_done_{false}, upload_done_{false}, download_done_{false}, share_done_{false},
      attach_done_{false}, content_done_{false};
  std::atomic<bool> upload_ok_{false}, share_ok_{false}, attach_ok_{false}, content_ok_{false};
  std::atomic<uint64_t> board_{0};
  std::atomic<uint64_t> entries_{0};
  std::atomic<int32_t> entry_count_{0};
  std::atomic<uint64_t> shared_ugc_{storefront::kNoUgcHandle};
};

}  // namespace online
