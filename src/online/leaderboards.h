// Public header of src/online (namespace online): the board requests.
//
// The board requests run on the board service (board_service.h), which
// names the boards and carries game info and attached data.
//
// The request classes: a ranking (range, around the player, friends, a list
// of players), a score upload with its game info and attached data, and the
// download of an entry's attached data.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "online/board_service.h"
#include "online/np_request.h"
#include "storefront/storefront.h"

namespace online {


struct CLeaderboardData {
  int32_t value = 0;
  bool value_present = false;
  std::string comment;  // at most 63 bytes
  std::vector<uint8_t> game_info;  // 189 bytes when prepared
  void Clear() { *this = CLeaderboardData(); }
};

struct LeaderboardRow {
  bool valid = false;
  uint64_t user = 0;
  std::string user_text;
  uint8_t name_block[32] = {};
  uint64_t word_a = 0;
  uint32_t word_b = 0;
  int64_t score = 0;
  uint32_t serial_rank = 0;
  uint32_t rank = 0;
  uint32_t word_c = 0;
  CLeaderboardData data;
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string content_handle_text;
  void Set(const RankRow& row, const GameInfoBlock* info);
  void Clear();
};

class CNpCppWebApiLeaderboardsGetRanking : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiLeaderboardsGetRanking() override;
  void SetBoardId(int32_t board) { board_ = board; }
  int32_t GetBoardId() const { return board_; }
  void SetStartIndex(int32_t start) { start_ = start; }
  // Around the player: the next allocation makes 2n+1 rows, the player's
  // own entry in the middle with n entries either side (clipped at the
  // board's ends), and the run asks for those instead of a page. A list of
  // players or a friends query takes precedence.
  void SetAroundPlayer(bool on);
  bool IsAroundPlayer() const;
  void RankingBuffer_Allocate(int32_t n);
  void RankingBuffer_SetUserList(const std::vector<uint64_t>& ids);
  void RankingBuffer_SetSingleUser(uint64_t id);  // friends mode
  void RankingBuffer_ClearQuery();
  void ClearResults();
  // Rows, under the request's mutex: a copy of what the last run filled.
  std::vector<LeaderboardRow> Rows() const;
  // Rows this run downloaded; the board's whole entry count apart.
  int32_t rows_filled() const;
  int32_t total() const;

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void OnCancel() override;
  void Execute() override;

 private:
  mutable std::mutex mutex_;
  int32_t board_ = -1;
  bool around_player_ = false;
  bool friends_mode_ = false;
  bool user_list_mode_ = false;
  std::vector<uint64_t> ids_;
  std::atomic<bool> cancelled_{false};
  int32_t start_ = -1;
  int32_t requested_ = 0;
  int32_t start_base_ = 1;
  int32_t rows_filled_ = 0;
  int32_t total_ = 0;
  std::vector<LeaderboardRow> rows_;
  std::vector<RankRow> rank_rows_;
  std::vector<PlayerRankRow> player_rows_;
  std::vector<GameInfoBlock> infos_;
};

class CNpCppWebApiLeaderboardsRecordScore : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiLeaderboardsRecordScore() override;
  void SetBoardId(int32_t board) { board_ = board; }
  void SetScore(int64_t score) { score_ = score; }
  // At most 189 bytes of game info are kept.
  void SetGameInfo(const uint8_t* bytes, int32_t size);
  void SetComment(const std::string& comment);
  // The attached data's buffer, for the caller to fill.
  uint8_t* SetAttachedData(int32_t size);

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  int32_t board_ = -1;
  int64_t score_ = 0;
  CLeaderboardData data_;
  std::vector<uint8_t> attached_;
};

class CNpCppWebApiLeaderboardsGetLargeDataByObjectId : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiLeaderboardsGetLargeDataByObjectId() override;
  // The content handle as unsigned decimal text.
  void SetObjectId(const std::string& text);
  void SetBoard(int32_t board) { board_ = board; }
  void AllocateResultBuffer(int32_t size);
  const std::vector<uint8_t>& data() const { return data_; }
  int32_t received() const { return received_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::string object_id_;
  uint64_t ugc_ = storefront::kNoUgcHandle;
  int32_t board_ = 0;
  std::vector<uint8_t> data_;
  int32_t received_ = 0;
  int32_t total_ = 0;
};

}  // namespace online
