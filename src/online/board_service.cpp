/*
 * Uploads scores, downloads rankings and moves shared data files as small state machines that a
 * worker thread polls. A caller takes an id, fills one of its records with a Set...Request method
 * and calls Poll, which passes the record to the matching Run method for one step. Storefront
 * calls go through Await, whose handlers store the outcome in atomics and then raise the done flag
 * the next step waits for. Those flags exist once for the whole service, so one id moves at a
 * time. A finished record stays active and holds the turn until ClearSlot, FreeRequestId or Init
 * drops it.
 */
#include "online/board_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "online/platform_services.h"

namespace online {

using storefront::CallbackData;
using storefront::CallHandle;

// Fixed prefixes of the shared data files: the same on every machine, one
// pair for the release names and one for a beta branch's, so that a beta
// never overwrites what release players read.
namespace {
constexpr const char* kBoardSharePrefix[2] = {"vrkBoardShareRel", "vrkBoardShareBta"};
constexpr const char* kSlotSharePrefix[2] = {"vrkSlotSharedRel", "vrkSlotSharedBta"};
}  // namespace

std::string FormatLeaderboardName(int32_t n, bool beta) {
  char text[32];
  const char* prefix = beta ? "debug_" : "";
  // As unsigned, a negative number becomes a very large one and falls through to the invalid name.
  // 7 gives board007, 4998 gives board4998 and 10005 gives data_slot_05; 4999 gives invalid_board.
  const uint32_t u = static_cast<uint32_t>(n);
  if (u <= static_cast<uint32_t>(kMaxBoardNumber)) {
    std::snprintf(text, sizeof text, "%sboard%03u", prefix, u);
  } else if (u >= static_cast<uint32_t>(kDataSlotBoardBase) &&
             u < static_cast<uint32_t>(kDataSlotBoardBase + kDataSlotBoards)) {
    std::snprintf(text, sizeof text, "%sdata_slot_%02u", prefix, u - kDataSlotBoardBase);
  } else {
    std::snprintf(text, sizeof text, "%sinvalid_board", prefix);
  }
  return text;
}

// Board 5 and data slot 10005 both end in 5, and the two prefix pairs keep their files apart.
// Unlike the board names there is no invalid case here: a number outside the slot range is
// appended to the board prefix as it is.
std::string SharedDataFileName(int32_t n, bool beta) {
  const uint32_t u = static_cast<uint32_t>(n);
  if (u >= static_cast<uint32_t>(kDataSlotBoardBase) && u < static_cast<uint32_t>(kDataSlotBoardBase + kDataSlotBoards)) {
    return kSlotSharePrefix[beta ? 1 : 0] + std::to_string(n - kDataSlotBoardBase);
  }
  return kBoardSharePrefix[beta ? 1 : 0] + std::to_string(n);
}

storefront::UploadMethod GetScoreUploadMethod(int32_t n) {
  // A data slot's board is judged by its slot number: 10005 becomes 5 and is overwritten at each
  // upload, 10040 becomes 40 and keeps the best score.
  if (n >= kDataSlotBoardBase && n < kDataSlotBoardBase + kDataSlotBoards) n -= kDataSlotBoardBase;
  const bool force = (n >= 0 && n <= 30) || n == 180 || (n >= 510 && n <= 557) || (n >= 1000 && n <= 1019);
  return force ? storefront::UploadMethod::kForceUpdate : storefront::UploadMethod::kKeepBest;
}

int32_t PackGameInfo(const GameInfoBlock& block, int32_t* words) {
  // The cap at 192 bytes keeps the word count at 48 or less, whatever size the block claims. Sizes
  // round up to whole words: 189 bytes give 48 words, 5 bytes give 2.
  const uint32_t size = std::min<uint32_t>(block.size, kGameInfoWords * 4);
  const int32_t count = static_cast<int32_t>((size + 3) / 4);
  for (int32_t w = 0; w < count; ++w) {
    const uint8_t* b = block.data + w * 4;
    // The bytes are joined by shifts, so the result does not depend on the machine's byte order:
    // 01 02 03 04 becomes 0x01020304. UnpackGameInfo must keep the same order.
    words[w] = static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
  }
  return count;
}

void UnpackGameInfo(const int32_t* words, int32_t count, GameInfoBlock* block) {
  // Clearing first means that words the entry did not carry read as zero and nothing of the
  // block's earlier content shows through.
  std::memset(block->data, 0, sizeof block->data);
  count = std::clamp(count, 0, kGameInfoWords);
  for (int32_t w = 0; w < count; ++w) {
    const uint32_t v = static_cast<uint32_t>(words[w]);
    block->data[w * 4] = static_cast<uint8_t>(v >> 24);
    block->data[w * 4 + 1] = static_cast<uint8_t>(v >> 16);
    block->data[w * 4 + 2] = static_cast<uint8_t>(v >> 8);
    block->data[w * 4 + 3] = static_cast<uint8_t>(v);
  }
  // The size is the full 189 bytes even when fewer words came in; the rest of the block is then
  // zeros.
  block->size = kGameInfoBytes;
}

LeaderboardService::LeaderboardService(storefront::Client& client, const AppBranchInfo& branch,
                                       const std::atomic<uint32_t>& status)
    : client_(client), branch_(branch), status_(status) {
  Init();
}

// The handlers given to the storefront point into this object, so the remembered calls are
// cancelled before its members go away.
LeaderboardService::~LeaderboardService() {
  std::lock_guard<std::mutex> lock(ids_mutex_);
  for (CallHandle call : pending_calls_) client_.CancelCallResult(call);
}

// Frees all ids and empties their records. The done flags and found board are left alone;
// ResetFlags clears those when a request starts.
void LeaderboardService::Init() {
  std::lock_guard<std::mutex> lock(ids_mutex_);
  for (int32_t i = 0; i < kLeaderboardRequestIds; ++i) {
    ids_[i] = -1;
    for (Record& r : records_[i]) r = Record{};
  }
}

// Takes no lock itself, because AllocRequestId calls it with ids_mutex_ held and a std::mutex
// cannot be locked twice by one thread. It answers the id after the highest one in use, so with 0,
// 1 and 3 taken it gives 4. Once 15 is taken it falls back to the lowest gap, and -1 means all are
// in use.
int32_t LeaderboardService::PeekRequestId() const {
  int32_t highest = -1;
  for (int32_t i = 0; i < kLeaderboardRequestIds; ++i) {
    if (ids_[i] >= 0) highest = i;
  }
  if (highest >= 0 && highest < kLeaderboardRequestIds - 1) return highest + 1;
  for (int32_t i = 0; i < kLeaderboardRequestIds; ++i) {
    if (ids_[i] < 0) return i;
  }
  return -1;
}

int32_t LeaderboardService::AllocRequestId() {
  std::lock_guard<std::mutex> lock(ids_mutex_);
  const int32_t id = PeekRequestId();
  if (id < 0) return -1;
  ids_[id] = id;
  // The new owner starts with empty records, so no request or buffer pointer of the previous owner
  // can be polled.
  for (Record& r : records_[id]) r = Record{};
  return id;
}

int32_t LeaderboardService::FreeRequestId(int32_t id) {
  if (id < 0 || id >= kLeaderboardRequestIds) return -1;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  ids_[id] = -1;
  for (Record& r : records_[id]) r = Record{};
  return 0;
}

// Ends the requests of an id but keeps the id reserved. This also passes the turn on, since a
// finished record still counts as active. The too_long mark stays, so WasTooLong can be asked
// afterwards.
void LeaderboardService::ClearSlot(int32_t id) {
  if (id < 0 || id >= kLeaderboardRequestIds) return;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  for (Record& r : records_[id]) {
    r.active = false;
    r.state = 0;
  }
}

bool LeaderboardService::IsActive(int32_t id) const {
  if (id < 0 || id >= kLeaderboardRequestIds) return false;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  for (const Record& r : records_[id]) {
    if (r.active) return true;
  }
  return false;
}

// The turn belongs to the lowest id with an active record, not to the lowest reserved id. IsActive
// takes the lock for each id, so the caller must not hold ids_mutex_.
bool LeaderboardService::IsTurn(int32_t id) const {
  for (int32_t i = 0; i < kLeaderboardRequestIds; ++i) {
    if (IsActive(i)) return i == id;
  }
  return false;
}

namespace {
bool BadId(int32_t id) { return id < 0 || id >= kLeaderboardRequestIds; }
}  // namespace

int32_t LeaderboardService::SetRecordScoreRequest(int32_t id, int32_t board, int64_t score,
                                                  const GameInfoBlock* game_info) {
  if (BadId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  Record& r = records_[id][kRecordScore];
  // Starting from an empty record puts the state back to 0, so an id can be reused for a second
  // request of the same kind. The other Set...Request methods do the same.
  r = Record{};
  r.active = true;
  r.board = board;
  r.score = score;
  // Only the pointer is kept. The block is packed when RunScore reaches its upload step, so the
  // caller must leave it in place until Poll has answered.
  r.game_info_in = game_info;
  return 0;
}

int32_t LeaderboardService::SetRangeRankingRequest(int32_t id, int32_t board, int32_t start, RankRow* rows,
                                                   GameInfoBlock* infos, int32_t capacity, int32_t* count,
                                                   int32_t* total) {
  if (BadId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  // The rows, infos, count and total named here are written by a later Poll, so they must outlive
  // the request. Rankings use either rows or player_rows, and RunRanking tells the two apart by
  // which pointer is set.
  Record& r = records_[id][kRangeRanking];
  r = Record{};
  r.active = true;
  r.board = board;
  r.start = start;
  r.rows = rows;
  r.game_infos = infos;
  r.capacity = capacity;
  r.count_out = count;
  r.total_out = total;
  return 0;
}

int32_t LeaderboardService::SetAroundUserRankingRequest(int32_t id, int32_t board, PlayerRankRow* rows,
                                                        GameInfoBlock* infos, int32_t capacity, int32_t* count) {
  if (BadId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  Record& r = records_[id][kAroundUserRanking];
  r = Record{};
  r.active = true;
  r.board = board;
  r.player_rows = rows;
  r.game_infos = infos;
  r.capacity = capacity;
  r.count_out = count;
  return 0;
}

int32_t LeaderboardService::SetUserRankingRequest(int32_t id, int32_t board, const std::vector<uint64_t>& users,
                                                  PlayerRankRow* rows, GameInfoBlock* infos, int32_t capacity,
                                                  int32_t* count) {
  if (BadId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  Record& r = records_[id][kUserRanking];
  r = Record{};
  r.active = true;
  r.board = board;
  // The user list is copied, so the caller's vector may go away once this returns; the output
  // buffers may not.
  r.users = users;
  if (r.users.size() > static_cast<size_t>(capacity)) r.users.resize(static_cast<size_t>(std::max(capacity, 0)));
  r.player_rows = rows;
  r.game_infos = infos;
  r.capacity = capacity;
  r.count_out = count;
  return 0;
}

int32_t LeaderboardService::SetFriendsRankingRequest(int32_t id, int32_t board, RankRow* rows, GameInfoBlock* infos,
                                                     int32_t capacity, int32_t* count, int32_t* total) {
  if (BadId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  Record& r = records_[id][kFriendsRanking];
  r = Record{};
  r.active = true;
  r.board = board;
  r.rows = rows;
  r.game_infos = infos;
  r.capacity = capacity;
  r.count_out = count;
  r.total_out = total;
  return 0;
}

int32_t LeaderboardService::SetRecordGameDataRequest(int32_t id, int32_t board, int64_t score, const uint8_t* data,
                                                     int32_t size) {
  if (BadId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  Record& r = records_[id][kRecordGameData];
  r = Record{};
  r.active = true;
  r.board = board;
  r.score = score;
  // The data is not copied. It is read when the file is written, several polls later.
  r.data_in = data;
  r.data_size = size;
  return 0;
}

int32_t LeaderboardService::SetGetGameDataRequest(int32_t id, int32_t board, uint64_t ugc, int32_t* total,
                                                  uint8_t* buffer, int32_t capacity) {
  if (BadId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  Record& r = records_[id][kGetGameData];
  r = Record{};
  r.active = true;
  r.board = board;
  r.ugc = ugc;
  r.total_bytes_out = total;
  r.data_out = buffer;
  r.data_capacity = capacity;
  return 0;
}

bool LeaderboardService::WasTooLong(int32_t id) const {
  if (BadId(id)) return false;
  std::lock_guard<std::mutex> lock(ids_mutex_);
  // The mark survives the end of the request and is cleared when the record is filled again or the
  // id is allocated or freed.
  return records_[id][kGetGameData].too_long;
}

// Must run before a request's first storefront call, or a done flag left from the request before
// would let a step pass without its own answer. A board_ of 0 stands for no board found.
void LeaderboardService::ResetFlags() {
  for (std::atomic<bool>* f : {&find_done_, &upload_done_, &download_done_, &share_done_, &attach_done_, &content_done_,
                               &upload_ok_, &share_ok_, &attach_ok_, &content_ok_}) {
    f->store(false);
  }
  board_.store(0);
}

void LeaderboardService::Await(CallHandle call, std::atomic<bool>* done, std::function<void(const CallbackData&)> handler) {
  // No handler runs for a refused call, so the outcome values keep what they held before. Callers
  // therefore set them to failure first: board_ 0, the ok flags false, entries_ 0 or no file
  // handle.
  if (call == 0) {
    // A refused call never answers: the machine sees it failed at once.
    done->store(true);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(ids_mutex_);
    pending_calls_.push_back(call);
    // The handles are kept for the destructor, and the oldest goes once there are more than
    // sixteen.
    if (pending_calls_.size() > 16) pending_calls_.erase(pending_calls_.begin());
  }
  // The handler stores its results before done is raised. A poller that sees done set can
  // therefore read the results at once; the other order would let it read old values.
  client_.OnCallResult(call, [done, handler](const CallbackData& d) {
    handler(d);
    done->store(true);
  });
}

bool LeaderboardService::OnlineLost() const { return (status_.load() & kOnlineStatusLost) != 0; }

bool LeaderboardService::CloudOn() {
  storefront::RemoteStorage& rs = client_.remote_storage();
  return rs.IsCloudEnabledForApp() && rs.IsCloudEnabledForAccount();
}

bool LeaderboardService::StartFind(Record& r) {
  ResetFlags();
  // Our own service has no outside tool that sets boards up: the first
  // player to reach one makes it.
  const CallHandle call = client_.leaderboards().FindOrCreateLeaderboard(
      FormatLeaderboardName(r.board, branch_.beta.load() == 1), storefront::BoardSort::kDescending,
      storefront::BoardDisplay::kNumeric);
  // A failed or refused search leaves board_ at 0. The waiting step checks only that an answer
  // came, and the step that needs the board turns the 0 into a failure.
  Await(call, &find_done_, [this](const CallbackData& d) {
    board_.store(!d.io_failure && d.result == storefront::kResultOk ? d.board : 0);
  });
  return true;
}

// State 17 is the end for all kinds. The answer goes out once: a later Poll of the same record
// finds 17 and answers 0, so the caller must note a -1 when it gets it.
int32_t LeaderboardService::Finish(Record& r, int32_t answer) {
  r.state = 17;
  return answer;
}

// Steps run 0, 1 (find the board), 2 (wait), 3 (upload), 4 (wait), then 17. Each poll takes one
// step and answers 1 until the end, so the worker thread is never held up by a wait.
int32_t LeaderboardService::RunScore(Record& r) {
  // Checked before each step, so a lost connection ends a wait whose answer may not come.
  if (OnlineLost()) {
    ResetFlags();
    return Finish(r, -1);
  }
  switch (r.state) {
    case 0: r.state = 1; return 1;
    case 1: StartFind(r); r.state = 2; return 1;
    case 2: if (find_done_.load()) r.state = 3; return 1;
    case 3: {
      const uint64_t board = board_.load();
      if (board == 0) return Finish(r, -1);
      int32_t words[kGameInfoWords] = {};
      // Without a game-info block the score goes up with no detail words.
      const int32_t count = r.game_info_in != nullptr ? PackGameInfo(*r.game_info_in, words) : 0;
      const CallHandle call = client_.leaderboards().UploadLeaderboardScore(
          board, GetScoreUploadMethod(r.board), static_cast<int32_t>(r.score), words, count);
      Await(call, &upload_done_, [this](const CallbackData& d) {
        upload_ok_.store(!d.io_failure && d.result == storefront::kResultOk);
      });
      r.state = 4;
      return 1;
    }
    case 4:
      if (!upload_done_.load()) return 1;
      // A score the service did not keep is a failure, not a success.
      return Finish(r, upload_ok_.load() ? 0 : -1);
    default: return 0;
  }
}

// Steps run 0, 1, 2 as for a score, then 15 (ask for entries), 16 (wait and copy), then 17. The
// four ranking kinds differ only in the download call and in which row array they fill.
int32_t LeaderboardService::RunRanking(Record& r, Kind kind, int32_t* count) {
  switch (r.state) {
    case 0: r.state = 1; return 1;
    case 1: StartFind(r); r.state = 2; return 1;
    case 2: if (find_done_.load()) r.state = 15; return 1;
    case 15: {
      const uint64_t board = board_.load();
      if (board == 0 || r.capacity <= 0) return Finish(r, -1);
      storefront::Leaderboards& lb = client_.leaderboards();
      CallHandle call = 0;
      switch (kind) {
        case kRangeRanking:
          // Both ends of the range are included: start 1 with capacity 10 asks for 1 to 10.
          call = lb.DownloadLeaderboardEntries(board, storefront::BoardRequest::kGlobal, r.start,
                                               r.start + r.capacity - 1);
          break;
        case kAroundUserRanking: {
          // The rows are the player's and as many either side.
          const int32_t side = (r.capacity - 1) / 2;
          call = lb.DownloadLeaderboardEntries(board, storefront::BoardRequest::kGlobalAroundUser, -side, side);
          break;
        }
        case kFriendsRanking:
          // The friends call gets no range; a longer list is cut to the capacity when the rows are
          // copied.
          call = lb.DownloadLeaderboardEntries(board, storefront::BoardRequest::kFriends, 0, 0);
          break;
        default:
          call = lb.DownloadLeaderboardEntriesForUsers(board, r.users.data(), static_cast<int32_t>(r.users.size()));
          break;
      }
      // Cleared before the call so that a refused or failed download is seen as entries 0 in the
      // next step.
      entries_.store(0);
      entry_count_.store(0);
      Await(call, &download_done_, [this](const CallbackData& d) {
        const bool ok = !d.io_failure && d.result == storefront::kResultOk;
        entries_.store(ok ? d.entries : 0);
        entry_count_.store(ok ? d.value : 0);
      });
      r.state = 16;
      return 1;
    }
    case 16: {
      if (!download_done_.load()) return 1;
      const uint64_t entries = entries_.load();
      if (entries == 0) return Finish(r, -1);
      // Only what was downloaded is written, and at most the rows there
      // are: the count says how many rows hold an entry.
      const int32_t downloaded = std::min(entry_count_.load(), r.capacity);
      int32_t written = 0;
      for (int32_t i = 0; i < downloaded; ++i) {
        storefront::BoardEntry e;
        int32_t details[storefront::kMaxBoardDetails] = {};
        // Copying stops at the first entry that cannot be read, so the rows written are the first
        // ones without gaps. With 25 entries downloaded and room for 10, at most 10 are copied.
        if (!client_.leaderboards().GetDownloadedLeaderboardEntry(entries, i, &e, details, kGameInfoWords)) break;
        RankRow* row = r.rows != nullptr ? &r.rows[i] : (r.player_rows != nullptr ? &r.player_rows[i].row : nullptr);
        if (r.player_rows != nullptr) r.player_rows[i].has_data = 1;
        // The remaining row fields, such as the name block and record time, keep what the caller
        // put there.
        if (row != nullptr) {
          row->rank = static_cast<uint32_t>(e.rank);
          row->serial_rank = static_cast<uint32_t>(e.rank);
          row->has_game_data = e.ugc != storefront::kNoUgcHandle ? 1 : 0;
          row->score = e.score;
          row->user = e.user;
          row->ugc = e.ugc;
        }
        if (r.game_infos != nullptr) UnpackGameInfo(details, std::min(e.details, kGameInfoWords), &r.game_infos[i]);
        ++written;
      }
      // Rows past this count are not cleared, so the caller must go by the count. The total is the
      // size of the whole board and can be far larger than the rows written.
      if (r.count_out != nullptr) *r.count_out = written;
      if (r.total_out != nullptr) *r.total_out = client_.leaderboards().GetLeaderboardEntryCount(board_.load());
      if (kind == kFriendsRanking && count != nullptr) *count = written;
      return Finish(r, 0);
    }
    default: return 0;
  }
}

// Writes the data to the shared file, shares it to get a handle, then attaches the handle to the
// board. Steps run 0, 1, 2, 6 (write), 7 (share), 8 (wait), 9 (attach), 10 (wait), then 17. Each
// needs the result of the one before.
int32_t LeaderboardService::RunRecordGameData(Record& r) {
  if (OnlineLost()) {
    ResetFlags();
    return Finish(r, -1);
  }
  const std::string file = SharedDataFileName(r.board, branch_.beta.load() == 1);
  switch (r.state) {
    case 0:
      if (!CloudOn()) return Finish(r, -1);
      r.state = 1;
      return 1;
    case 1: StartFind(r); r.state = 2; return 1;
    case 2: if (find_done_.load()) r.state = 6; return 1;
    case 6:
      // A write the storage refused must not share the file left from
      // before as if it were this one.
      if (r.data_size < 0 || (r.data_size > 0 && r.data_in == nullptr) ||
          !client_.remote_storage().FileWrite(file, r.data_in, r.data_size)) {
        return Finish(r, -1);
      }
      r.state = 7;
      return 1;
    case 7:
      // The handle is emptied first so that a refused share cannot leave an earlier request's file
      // to be attached.
      shared_ugc_.store(storefront::kNoUgcHandle);
      Await(client_.remote_storage().FileShare(file), &share_done_, [this](const CallbackData& d) {
        const bool ok = !d.io_failure && d.result == storefront::kResultOk;
        shared_ugc_.store(ok ? d.ugc : storefront::kNoUgcHandle);
        share_ok_.store(ok);
      });
      r.state = 8;
      return 1;
    case 8:
      if (!share_done_.load()) return 1;
      if (!share_ok_.load()) return Finish(r, -1);
      r.state = 9;
      return 1;
    case 9: {
      const uint64_t board = board_.load();
      const uint64_t ugc = shared_ugc_.load();
      // The result of the board search is first looked at here, as step 2 only waits for the
      // answer.
      if (board == 0 || ugc == storefront::kNoUgcHandle) return Finish(r, -1);
      Await(client_.leaderboards().AttachLeaderboardUGC(board, ugc), &attach_done_, [this](const CallbackData& d) {
        attach_ok_.store(!d.io_failure && d.result == storefront::kResultOk);
      });
      r.state = 10;
      return 1;
    }
    case 10:
      if (!attach_done_.load()) return 1;
      return Finish(r, attach_ok_.load() ? 0 : -1);
    default: return 0;
  }
}

// Needs no board search, because the handle from a ranking row names the file. Steps run 0, 11
// (download), 12 (wait and check the size), 14 (read piece by piece), then 17.
int32_t LeaderboardService::RunGetGameData(Record& r) {
  switch (r.state) {
    case 0:
      if (!CloudOn()) return Finish(r, -1);
      r.read_offset = 0;
      ResetFlags();
      r.state = 11;
      return 1;
    case 11: {
      if (r.ugc == storefront::kNoUgcHandle) return Finish(r, -1);
      content_done_.store(false);
      content_ok_.store(false);
      // Here entry_count_ holds the length of the download in bytes, not a number of rows.
      entry_count_.store(0);
      Await(client_.remote_storage().UGCDownload(r.ugc), &content_done_, [this](const CallbackData& d) {
        const bool ok = !d.io_failure && d.result == storefront::kResultOk;
        content_ok_.store(ok);
        entry_count_.store(ok ? d.value : 0);
      });
      r.state = 12;
      return 1;
    }
    case 12:
      if (!content_done_.load()) return 1;
      if (!content_ok_.load()) return Finish(r, -1);
      // More bytes than the buffer holds: refused whole, never cut.
      if (entry_count_.load() > r.data_capacity) {
        r.too_long = true;
        client_.remote_storage().UGCRead(r.ugc, nullptr, 0, 0, true);
        return Finish(r, -1);
      }
      r.state = 14;
      return 1;
    case 14: {
      // Each read goes on where the last one ended, from the one download.
      const int32_t room = r.data_capacity - r.read_offset;
      // One piece is read per poll. With a buffer and file of 50000 bytes the pieces are 20480,
      // 20480 and 9040; then there is no room left, n is 0 and the request ends.
      const int32_t n = room > 0 ? client_.remote_storage().UGCRead(r.ugc, r.data_out + r.read_offset,
                                                                     std::min(room, kBoardDataChunkBytes),
                                                                     static_cast<uint32_t>(r.read_offset), false)
                                 : 0;
      if (n > 0) {
        r.read_offset += n;
        return 1;
      }
      client_.remote_storage().UGCRead(r.ugc, nullptr, 0, 0, true);
      if (n < 0) return Finish(r, -1);
      // The length is written only on success; after a failed read the buffer may hold part of the
      // file.
      if (r.total_bytes_out != nullptr) *r.total_bytes_out = r.read_offset;
      return Finish(r, 0);
    }
    default: return 0;
  }
}

// While id 1 has an active record, polling id 3 answers 1 and does nothing. With no active record
// at all the answer is 0. IsActive locks inside, so the lock is not held here.
int32_t LeaderboardService::Poll(int32_t id, int32_t* count) {
  if (BadId(id)) return kNpBadRequestId;
  int32_t first = -1;
  for (int32_t i = 0; i < kLeaderboardRequestIds && first < 0; ++i) {
    if (IsActive(i)) first = i;
  }
  if (first < 0) return 0;
  if (first != id) return 1;
  // Only the poller of the lowest id gets here, so the records and flags
  // have one writer besides the game thread's handlers.
  for (int32_t k = 0; k < kKinds; ++k) {
    Record& r = records_[id][k];
    // The first active kind in enum order decides the answer, so an id should carry one request at
    // a time.
    if (!r.active) continue;
    if (r.state == 17) return 0;
    switch (k) {
      case kRecordScore: return RunScore(r);
      case kRecordGameData: return RunRecordGameData(r);
      case kGetGameData: return RunGetGameData(r);
      default: return RunRanking(r, static_cast<Kind>(k), count);
    }
  }
  return 0;
}

// Takes the board number, not the slot number: 10005 looks for slot 5's file, while 5 would look
// for board 5's. When the cloud is off, *exists is left untouched.
int32_t LeaderboardService::DataSlotFileExists(int32_t n, bool* exists) {
  if (!CloudOn()) return -1;
  *exists = client_.remote_storage().FileExists(SharedDataFileName(n, branch_.beta.load() == 1));
  return 0;
}

}  // namespace online
