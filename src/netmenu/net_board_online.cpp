/*
 * Fetches leaderboard rows, shared replay files and players' records through the online layer.
 * Each kind of download follows the same order: start it, poll until the poll returns false, then
 * take the result. Taking a successful result copies it into the caller's own types first and
 * terminates the request afterwards. Ranking requests live in separate slots and can overlap,
 * while there is one file download and one record transfer at a time. The layer is held by
 * reference and must outlive both classes.
 */
#include "netmenu/net_board_online.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "online/leaderboards.h"
#include "online/np_request.h"
#include "online/online_layer.h"
#include "online/online_player_record.h"
#include "online/online_record_store.h"

namespace netmenu {

namespace {

bool InSlots(int32_t slot) { return slot >= 0 && slot < kBoardSlots; }

// The whole text must parse as a decimal number: "123" gives 123, while an empty text or "12a"
// gives all bits set, the value StartFile refuses. A number too large for strtoull ends up at that
// same value.
uint64_t UgcOf(const std::string& text) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' ? static_cast<uint64_t>(v) : ~uint64_t{0};
}

}  // namespace

OnlineBoardDownloads::OnlineBoardDownloads(online::OnlineLayer& layer) : layer_(layer) {}

OnlineBoardDownloads::~OnlineBoardDownloads() {
  for (auto& s : slots_)
    if (s) s->Terminate();
  if (file_) file_->Terminate();
}

bool OnlineBoardDownloads::Start(int32_t slot, int32_t board, BoardQuery query, int32_t first, int32_t count) {
  if (!InSlots(slot) || board < 0) return false;
  auto& r = slots_[slot];
  // A slot holds one request, so an earlier one is ended before it is replaced and its rows are
  // lost if they were not taken.
  if (r) r->Terminate();
  r = std::make_unique<online::CNpCppWebApiLeaderboardsGetRanking>();
  r->SetBoardId(board);
  switch (query) {
    case BoardQuery::kOwn:
      r->RankingBuffer_SetUserList({LocalUser()});
      r->RankingBuffer_Allocate(1);
      break;
    case BoardQuery::kFriends:
      r->RankingBuffer_SetSingleUser(LocalUser());
      r->RankingBuffer_Allocate(kBoardFriendRows);
      break;
    default:
      r->RankingBuffer_ClearQuery();
      // Ranks count from 1 and the start index from 0: first 101 becomes index 100, and a first of
      // 0 or less is treated as rank 1.
      r->SetStartIndex(std::max(first, 1) - 1);
      r->RankingBuffer_Allocate(std::clamp(count, 1, kBoardPageRows));
      break;
  }
  return r->Start(&layer_);
}

bool OnlineBoardDownloads::Running(int32_t slot) {
  if (!InSlots(slot) || !slots_[slot]) return false;
  return slots_[slot]->Poll();
}

bool OnlineBoardDownloads::Take(int32_t slot, std::vector<BoardDownloadRow>* rows, int32_t* total) {
  rows->clear();
  *total = 0;
  if (!InSlots(slot) || !slots_[slot]) return false;
  online::CNpCppWebApiLeaderboardsGetRanking& r = *slots_[slot];
  if (r.IsRunning() || r.result() != online::kNpOk) return false;
  const std::vector<online::LeaderboardRow> got = r.Rows();
  // The request reports how many rows it filled apart from the row list itself; the smaller of the
  // two bounds the loop, and a negative count reads as none.
  const size_t filled = std::min(got.size(), static_cast<size_t>(std::max(r.rows_filled(), 0)));
  for (size_t i = 0; i < filled; ++i) {
    const online::LeaderboardRow& l = got[i];
    // Skipped rows leave no gap, so the output may be shorter than the filled count and an index
    // in it does not give the rank; use row.rank.
    if (!l.valid) continue;
    BoardDownloadRow row;
    row.user = l.user;
    // The rank arrives unsigned. Capping it keeps 0x80000000 and above from turning negative in
    // the signed field.
    row.rank = static_cast<int32_t>(std::min<uint32_t>(l.rank, 0x7FFFFFFF));
    row.score = l.score;
    row.data.assign(
        l.data.game_info.begin(),
        l.data.game_info.begin() + static_cast<std::ptrdiff_t>(std::min(l.data.game_info.size(), kBoardMaxDataBytes)));
    row.ugc = UgcOf(l.content_handle_text);
    rows->push_back(std::move(row));
  }
  *total = r.total();
  r.Terminate();
  return true;
}

void OnlineBoardDownloads::Cancel(int32_t slot) {
  if (InSlots(slot) && slots_[slot]) slots_[slot]->Terminate();
}

uint64_t OnlineBoardDownloads::LocalUser() { return layer_.client().UserId(); }

bool OnlineBoardDownloads::StartFile(int32_t board, uint64_t ugc, int32_t max_bytes) {
  if (file_) file_->Terminate();
  if (ugc == ~uint64_t{0} || max_bytes <= 0) return false;
  file_ = std::make_unique<online::CNpCppWebApiLeaderboardsGetLargeDataByObjectId>();
  file_->SetObjectId(std::to_string(ugc));
  file_->SetBoard(board);
  file_->AllocateResultBuffer(max_bytes);
  // Kept for TakeFile, which limits the received count by it.
  file_max_ = max_bytes;
  return file_->Start(&layer_);
}

bool OnlineBoardDownloads::FileRunning() { return file_ && file_->Poll(); }

bool OnlineBoardDownloads::TakeFile(std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!file_ || file_->IsRunning() || file_->result() != online::kNpOk) return false;
  // The count is held to 0 .. file_max_ and then to the size of the data, so the copy cannot read
  // past the end of the buffer.
  const int32_t n = std::clamp(file_->received(), 0, file_max_);
  const std::vector<uint8_t>& data = file_->data();
  bytes->assign(data.begin(), data.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(data.size())));
  file_->Terminate();
  return true;
}

}  // namespace netmenu

namespace netmenu {

OnlinePlayerRecords::OnlinePlayerRecords(online::OnlineLayer& layer)
    : layer_(layer), transfer_(std::make_unique<online::OnlineRecordTransfer>()) {}

OnlinePlayerRecords::~OnlinePlayerRecords() { transfer_->Terminate(); }

bool OnlinePlayerRecords::Start(uint64_t user) {
  // Remembered only so that the messages in Take can name the player.
  user_ = user;
  return transfer_->StartDownloadOf(&layer_, user);
}

bool OnlinePlayerRecords::Running() { return transfer_->Poll(); }

// Call it once Running has returned false, as it does not test for that itself. The output is
// reset first and then ends in one of three ways: an error, no data, or the converted record.
void OnlinePlayerRecords::Take(PlayerBoardRecord* out) {
  *out = PlayerBoardRecord();
  if (transfer_->result() != online::kNpOk) {
    std::fprintf(stderr, "network menu: the record of player %llu could not be downloaded (%d)\n",
                 static_cast<unsigned long long>(user_), static_cast<int>(transfer_->result()));
    out->status = PlayerBoardRecord::kError;
    return;
  }
  // Copied out before Terminate, so the parsing below works on bytes that do not depend on the
  // transfer.
  const std::vector<uint8_t> bytes = transfer_->DownloadedBytes();
  transfer_->Terminate();
  // A transfer that succeeded with no bytes is reported as no data, apart from the error status of
  // a failed or unreadable one.
  if (bytes.empty()) {
    out->status = PlayerBoardRecord::kNoData;
    return;
  }
  auto record = std::make_unique<online::OnlinePlayerRecord>();
  if (!record->Deserialize(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "network menu: the record of player %llu is not one this game can read\n",
                 static_cast<unsigned long long>(user_));
    out->status = PlayerBoardRecord::kError;
    return;
  }
  *out = PlayerBoardRecordOf(*record);
}

void OnlinePlayerRecords::Cancel() { transfer_->Terminate(); }

}  // namespace netmenu
