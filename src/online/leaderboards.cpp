/*
 * Runs the leaderboard requests against the board service: reading a ranking, uploading a score
 * with its data, and downloading an entry's attached data. Validate checks the parameters and
 * marks the request busy; Execute then takes a request id, starts the service call, polls while
 * the answer is 1, frees the id and sets a result code. Buffers have to be sized before the run,
 * because Execute hands their addresses to the service. ReleaseResult cancels, empties the buffers
 * and ends the busy mark, and the destructors call it too.
 */
#include "online/leaderboards.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "online/online_layer.h"
#include "online/platform_services.h"

namespace online {


// Turns one raw service row into the row callers read. A null info is allowed and leaves the game
// info all zero.
void LeaderboardRow::Set(const RankRow& row, const GameInfoBlock* info) {
  valid = true;
  user = row.user;
  user_text = std::to_string(row.user);
  std::memcpy(name_block, row.name_block, sizeof name_block);
  word_a = row.word_a;
  word_b = row.word_b;
  score = row.score;
  serial_rank = row.serial_rank;
  rank = row.rank;
  word_c = row.word_c;
  // Zero-filled to full length first, so a shorter block leaves zeros behind its bytes and the
  // size is the same for each row.
  data.game_info.assign(kGameInfoBytes, 0);
  if (info != nullptr) {
    std::memcpy(data.game_info.data(), info->data, std::min<uint32_t>(info->size, kGameInfoBytes));
  }
  year = month = day = hour = minute = second = 0;
  // A record time of 0 counts as no time: the date fields stay 0 instead of showing a converted
  // epoch.
  if (row.record_time != 0) {
    CRtcTick t;
    t.SetUtc(static_cast<int64_t>(row.record_time));
    t.ToLocal();
    year = t.year;
    month = t.month;
    day = t.day;
    hour = t.hour;
    minute = t.minute;
    second = t.second;
  }
  content_handle_text = std::to_string(row.ugc);
}

void LeaderboardRow::Clear() { *this = LeaderboardRow(); }

// Called from this class's own destructor, while its vectors and mutex still exist; from the base
// destructor a virtual call would no longer reach this override.
CNpCppWebApiLeaderboardsGetRanking::~CNpCppWebApiLeaderboardsGetRanking() { ReleaseResult(); }

void CNpCppWebApiLeaderboardsGetRanking::SetAroundPlayer(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  around_player_ = on;
}

bool CNpCppWebApiLeaderboardsGetRanking::IsAroundPlayer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return around_player_;
}

void CNpCppWebApiLeaderboardsGetRanking::RankingBuffer_Allocate(int32_t n) {
  // The run is stopped before the vectors are reassigned, since Execute has given their addresses
  // to the service. It is stopped before locking because Execute takes mutex_ to publish its rows,
  // so waiting for it with the lock held could not end.
  StopWorker();
  std::lock_guard<std::mutex> lock(mutex_);
  // A user list decides the size itself and the argument is ignored, so the list has to be set
  // before this call.
  if (user_list_mode_) n = static_cast<int32_t>(ids_.size());
  n = std::clamp(n, 0, storefront::kMaxBoardUsers);
  int32_t capacity = n;
  if (around_player_ && !user_list_mode_) {
    // n either side of the player, within what one download may carry.
    n = std::min(n, (storefront::kMaxBoardUsers - 1) / 2);
    // For example, n = 5 gives 5 + 1 + 5 = 11 rows.
    capacity = 2 * n + 1;
  }
  rows_.assign(static_cast<size_t>(capacity), LeaderboardRow());
  rank_rows_.assign(static_cast<size_t>(capacity), RankRow());
  player_rows_.assign(static_cast<size_t>(capacity), PlayerRankRow());
  infos_.assign(static_cast<size_t>(capacity), GameInfoBlock());
  // Holds the count after clamping, per side in around-player mode, not the row capacity. Zero
  // makes Validate refuse the run.
  requested_ = n;
}

void CNpCppWebApiLeaderboardsGetRanking::RankingBuffer_SetUserList(const std::vector<uint64_t>& ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  friends_mode_ = false;
  user_list_mode_ = true;
  ids_ = ids;
  if (ids_.size() > static_cast<size_t>(storefront::kMaxBoardUsers)) ids_.resize(storefront::kMaxBoardUsers);
}

void CNpCppWebApiLeaderboardsGetRanking::RankingBuffer_SetSingleUser(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  user_list_mode_ = false;
  friends_mode_ = true;
  ids_ = {id};
}

void CNpCppWebApiLeaderboardsGetRanking::RankingBuffer_ClearQuery() {
  std::lock_guard<std::mutex> lock(mutex_);
  friends_mode_ = user_list_mode_ = false;
  ids_.clear();
}

// Blanks the entries but keeps the vectors' sizes, so the next run can use the same allocation.
void CNpCppWebApiLeaderboardsGetRanking::ClearResults() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (LeaderboardRow& r : rows_) r.Clear();
  for (RankRow& r : rank_rows_) r = RankRow();
  for (PlayerRankRow& r : player_rows_) r = PlayerRankRow();
  for (GameInfoBlock& b : infos_) b = GameInfoBlock();
  total_ = 0;
}

std::vector<LeaderboardRow> CNpCppWebApiLeaderboardsGetRanking::Rows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rows_;
}

int32_t CNpCppWebApiLeaderboardsGetRanking::rows_filled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rows_filled_;
}

int32_t CNpCppWebApiLeaderboardsGetRanking::total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

bool CNpCppWebApiLeaderboardsGetRanking::Validate() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only a plain page needs a start index; the other three modes find their rows without one, so a
  // negative start is accepted for them.
  const bool needs_start = !user_list_mode_ && !friends_mode_ && !around_player_;
  if (rows_.empty() || board_ < 0 || (start_ < 0 && needs_start) || requested_ == 0 || busy_) {
    return false;
  }
  // Stays set after the run ends and is dropped by ReleaseResult, which also frees the rows, so
  // another run needs a release and a new allocation first.
  busy_ = true;
  rows_filled_ = 0;
  cancelled_.store(false);
  return true;
}

// The flag is atomic and set without mutex_, so Execute can notice a cancel at any point, even
// after its last poll.
void CNpCppWebApiLeaderboardsGetRanking::OnCancel() {
  cancelled_.store(true);
  CNpCppWebApiBase::OnCancel();
}

void CNpCppWebApiLeaderboardsGetRanking::ReleaseResult() {
  OnCancel();
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = false;
  ids_.clear();
  friends_mode_ = user_list_mode_ = false;
  rows_.clear();
  rank_rows_.clear();
  player_rows_.clear();
  infos_.clear();
  requested_ = 0;
}

void CNpCppWebApiLeaderboardsGetRanking::Execute() {
  // Held for the whole run, so rankings of the same layer go one after another. The cancel check
  // follows it because a request may be cancelled while it waits here.
  std::lock_guard<std::mutex> ranking(layer().ranking_mutex());
  if (cancelled_.load() || Cancelled()) {
    SetResult(kNpRankingCancelled);
    return;
  }
  LeaderboardService& service = layer().boards();
  const int32_t id = service.AllocRequestId();
  if (id < 0) {
    MapResult(kNpBadRequestId, kNpBoardFailed);
    return;
  }
  int32_t count = 0, total = 0, poll_count = 0;
  const int32_t capacity = static_cast<int32_t>(rows_.size());
  int32_t set = 0;
  if (friends_mode_) {
    set = service.SetFriendsRankingRequest(id, board_, rank_rows_.data(), infos_.data(), capacity, &count, &total);
  } else if (user_list_mode_) {
    // The listed players' own entries (not the rows around this player).
    set = service.SetUserRankingRequest(id, board_, ids_, player_rows_.data(), infos_.data(), capacity, &count);
  } else if (around_player_) {
    set = service.SetAroundUserRankingRequest(id, board_, player_rows_.data(), infos_.data(), capacity, &count);
  } else {
    // The start index counts from 0 and start_base_ is 1, so index 0 is sent as 1 and index 10 as
    // 11.
    set = service.SetRangeRankingRequest(id, board_, start_ + start_base_, rank_rows_.data(), infos_.data(), capacity,
                                         &count, &total);
  }
  if (set != 0) {
    MapResult(set, kNpBoardFailed);
    service.FreeRequestId(id);
    return;
  }
  int32_t answer = 1;
  const WaitEnd end = WaitFor([&] {
    answer = service.Poll(id, &poll_count);
    return answer != 1;
  });
  // Freed before the outcome is examined, so the cancelled, timed-out and failed paths below give
  // the id back as well.
  service.FreeRequestId(id);
  if (end == WaitEnd::kCancelled || cancelled_.load()) {
    SetResult(kNpRankingCancelled);
    return;
  }
  if (end == WaitEnd::kTimedOut) {
    SetResult(kNpCallFailed);
    return;
  }
  if (answer != 0) {
    // A ranking the service could not give is reported, not shown empty.
    SetResult(kNpBoardFailed);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const bool player_rows = user_list_mode_ || (around_player_ && !friends_mode_);
  if (player_rows) {
    // These modes were answered in player_rows_; copying the inner rows lets the loop below read
    // from rank_rows_ in every mode.
    for (int32_t i = 0; i < capacity; ++i) rank_rows_[static_cast<size_t>(i)] = player_rows_[static_cast<size_t>(i)].row;
  }
  rows_filled_ = count;
  // Only a page reports the board's whole size: 10 rows out of 5000 give rows_filled_ 10 and
  // total_ 5000. In the other modes both are the number of rows received.
  total_ = friends_mode_ || player_rows ? count : total;
  for (int32_t i = 0; i < capacity; ++i) {
    if (i < count) {
      rows_[static_cast<size_t>(i)].Set(rank_rows_[static_cast<size_t>(i)], &infos_[static_cast<size_t>(i)]);
    } else {
      // Clears what an earlier fill left: with capacity 10 and count 3, rows 0 to 2 are set and 3
      // to 9 blanked.
      rows_[static_cast<size_t>(i)].Clear();
    }
  }
  SetResult(kNpOk);
}

CNpCppWebApiLeaderboardsRecordScore::~CNpCppWebApiLeaderboardsRecordScore() { ReleaseResult(); }

void CNpCppWebApiLeaderboardsRecordScore::SetGameInfo(const uint8_t* bytes, int32_t size) {
  // Execute copies the stored bytes by their full size, so this clamp is the limit that copy
  // relies on.
  size = std::clamp(size, 0, kGameInfoBytes);
  data_.game_info.assign(bytes, bytes + size);
}

void CNpCppWebApiLeaderboardsRecordScore::SetComment(const std::string& comment) {
  data_.comment = comment.substr(0, kCommentBytes);
}

// The returned pointer holds until the next call or ReleaseResult, as both change the vector. Size
// 0 leaves it empty, and Execute then skips the data upload.
uint8_t* CNpCppWebApiLeaderboardsRecordScore::SetAttachedData(int32_t size) {
  attached_.assign(static_cast<size_t>(std::clamp(size, 0, storefront::kMaxFileBytes)), 0);
  return attached_.data();
}

bool CNpCppWebApiLeaderboardsRecordScore::Validate() {
  if (busy_ || board_ < 0) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiLeaderboardsRecordScore::ReleaseResult() {
  OnCancel();
  busy_ = false;
  data_.Clear();
  attached_.clear();
}

void CNpCppWebApiLeaderboardsRecordScore::Execute() {
  LeaderboardService& service = layer().boards();
  GameInfoBlock block;
  const GameInfoBlock* info = nullptr;
  if (!data_.game_info.empty()) {
    std::memcpy(block.data, data_.game_info.data(), data_.game_info.size());
    block.size = static_cast<uint32_t>(data_.game_info.size());
    info = &block;
  }
  // Carries one service call from id to answer and returns true only when the answer is 0. A
  // refused start or a non-zero answer sets the result here, so callers just return on false.
  const auto run = [&](auto&& set) {
    const int32_t id = service.AllocRequestId();
    const int32_t code = id < 0 ? kNpBadRequestId : set(id);
    if (code != 0) {
      MapResult(code, kNpBoardFailed);
      service.FreeRequestId(id);
      return false;
    }
    int32_t answer = 1, count = 0;
    const bool done = WaitOrFail([&] {
      answer = service.Poll(id, &count);
      return answer != 1;
    });
    service.FreeRequestId(id);
    if (done && answer != 0) SetResult(kNpBoardFailed);
    return done && answer == 0;
  };
  // The score goes first and the attached data follows only if it was accepted. When the second
  // call fails, the result is that failure although the score has already been taken.
  if (!run([&](int32_t id) { return service.SetRecordScoreRequest(id, board_, score_, info); })) return;
  if (!attached_.empty() &&
      !run([&](int32_t id) {
        return service.SetRecordGameDataRequest(id, board_, score_, attached_.data(),
                                                static_cast<int32_t>(attached_.size()));
      })) {
    return;
  }
  SetResult(kNpOk);
}

CNpCppWebApiLeaderboardsGetLargeDataByObjectId::~CNpCppWebApiLeaderboardsGetLargeDataByObjectId() { ReleaseResult(); }

void CNpCppWebApiLeaderboardsGetLargeDataByObjectId::SetObjectId(const std::string& text) {
  object_id_ = text.substr(0, 255);
  char* end = nullptr;
  const unsigned long long v = std::strtoull(object_id_.c_str(), &end, 10);
  // The number counts only if the text has digits and nothing after them: "123" gives 123, while
  // "12x" or an empty text gives kNoUgcHandle.
  ugc_ = (end != object_id_.c_str() && *end == '\0') ? v : storefront::kNoUgcHandle;
}

void CNpCppWebApiLeaderboardsGetLargeDataByObjectId::AllocateResultBuffer(int32_t size) {
  // Execute passes this buffer's address to the service, so no run may be active while it is
  // replaced. Its size is also the most the download is told it may write.
  StopWorker();
  data_.assign(static_cast<size_t>(std::clamp(size, 0, storefront::kMaxFileBytes)), 0);
}

bool CNpCppWebApiLeaderboardsGetLargeDataByObjectId::Validate() {
  if (busy_ || object_id_.empty()) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiLeaderboardsGetLargeDataByObjectId::ReleaseResult() {
  OnCancel();
  busy_ = false;
  object_id_.clear();
  data_.clear();
  received_ = 0;
}

void CNpCppWebApiLeaderboardsGetLargeDataByObjectId::Execute() {
  received_ = 0;
  LeaderboardService& service = layer().boards();
  const int32_t id = service.AllocRequestId();
  const int32_t code = id < 0 ? kNpBadRequestId
                              : service.SetGetGameDataRequest(id, board_, ugc_, &total_, data_.data(),
                                                              static_cast<int32_t>(data_.size()));
  if (code != 0) {
    MapResult(code, kNpBoardFailed);
    service.FreeRequestId(id);
    return;
  }
  int32_t answer = 1, count = 0;
  const bool done = WaitOrFail([&] {
    answer = service.Poll(id, &count);
    return answer != 1;
  });
  // Asked while the id is still held, as the question is about that id. It is tested before the
  // answer so that a buffer too small gets its own code rather than the general failure.
  const bool too_long = service.WasTooLong(id);
  service.FreeRequestId(id);
  if (!done) return;
  if (too_long) {
    SetResult(kNpDataTooLong);
  } else if (answer != 0) {
    SetResult(kNpBoardFailed);
  } else {
    // received_ was set to 0 at the start of the run, so this equals total_ and stays 0 after a
    // failure.
    received_ += total_;
    SetResult(kNpOk);
  }
}

}  // namespace online
