/*
 * Keeps score boards, private files and shared file copies in SQLite tables for one attached user.
 * Each public method except Schema takes mutex_ and then works through short-lived Query objects;
 * the private helpers expect the lock to be held already, because the mutex is not recursive.
 * Board and sharing calls put their outcome in a CallbackData and pass it to Answer, which queues
 * it on the client, while plain file calls return their result directly. Downloads work in two
 * steps: the first copies rows or bytes into memory under a handle, and later reads use that copy
 * without touching the database.
 */
#include "storefront/local_records.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

namespace storefront {

namespace {

// Widest rank span one Download may ask for, both ends included: 1 to 5000 passes, 1 to 5001 is
// refused.
constexpr int32_t kMaxRange = 5000;

// A statement with its parameters bound in order; finalised at the end.
class Query {
 public:
  // A null database or failed prepare leaves st_ null. Binds then do nothing and Row returns
  // false, so callers can chain calls without checking each step.
  Query(sqlite3* db, const char* sql) {
    if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
  }
  ~Query() { sqlite3_finalize(st_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  // SQLite numbers parameters from 1, so at_ is raised before use. The chained calls must follow
  // the order of the question marks in the SQL.
  Query& Int(int64_t v) {
    if (st_) sqlite3_bind_int64(st_, ++at_, v);
    return *this;
  }
  Query& Text(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may die before the statement
    // is stepped.
    if (st_) sqlite3_bind_text64(st_, ++at_, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
  }
  Query& Blob(const void* p, size_t n) {
    if (!st_) return *this;
    if (n == 0) {
      // Binding a null pointer as a blob would store NULL, which the NOT NULL columns reject. A
      // zero-length zeroblob keeps empty data as a real, empty value.
      sqlite3_bind_zeroblob(st_, ++at_, 0);
    } else {
      sqlite3_bind_blob64(st_, ++at_, p, n, SQLITE_TRANSIENT);
    }
    return *this;
  }
  bool Row() {
    if (!st_) return false;
    const int rc = sqlite3_step(st_);
    // Running out of rows is not a failure, but a busy or broken database is. ok_ stays false
    // after an error, so a caller can tell "no row" from "could not look".
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) ok_ = false;
    return rc == SQLITE_ROW;
  }
  bool Run() {
    Row();
    return ok();
  }
  bool ok() const { return st_ != nullptr && ok_; }
  // Column reads are valid only after Row has returned true, and until the next step.
  int64_t I(int c) const { return sqlite3_column_int64(st_, c); }
  std::string B(int c) const {
    // SQLite gives a null pointer for a zero-length blob, which becomes an empty string here. The
    // pointer is fetched before the byte count, the order SQLite recommends.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, c))) : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  int at_ = 0;
  bool ok_ = true;
};

// Writes each word as four bytes, lowest first, so the stored form does not depend on the machine.
// The word 258 becomes 02 01 00 00, and -1 becomes four FF bytes.
std::string Pack(const int32_t* words, int32_t count) {
  std::string out;
  for (int32_t i = 0; i < count; ++i) {
    const auto u = static_cast<uint32_t>(words[i]);
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((u >> s) & 0xFF));
  }
  return out;
}
std::vector<int32_t> Unpack(const std::string& bytes) {
  std::vector<int32_t> out;
  // Only whole groups of four are read; ten bytes would give two words and the last two bytes
  // would be ignored.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    uint32_t u = 0;
    // The step through uint8_t stops a byte of 0x80 or more from being sign-extended over the
    // higher bits.
    for (size_t j = 0; j < 4; ++j) u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + j])) << (8 * j);
    out.push_back(static_cast<int32_t>(u));
  }
  return out;
}

// max counts bytes, not characters. An embedded zero byte is refused because SQLite's text
// handling may stop at it.
bool ValidName(const std::string& name, size_t max) {
  return !name.empty() && name.size() <= max && name.find('\0') == std::string::npos;
}

}  // namespace

// Can be run at each open, since existing tables are left alone. The key (board, user) allows one
// entry per player and board, and (user, name) one file per name; the upserts in Upload and Write
// rely on these keys. AUTOINCREMENT keeps a board id from being handed out twice.
const char* LocalRecords::Schema() {
  return "CREATE TABLE IF NOT EXISTS boards (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,"
         " sort INTEGER NOT NULL, display INTEGER NOT NULL);"
         "CREATE TABLE IF NOT EXISTS board_entries (board INTEGER NOT NULL, user INTEGER NOT NULL,"
         " score INTEGER NOT NULL, seq INTEGER NOT NULL, details BLOB NOT NULL, ugc INTEGER NOT NULL,"
         " PRIMARY KEY (board, user));"
         "CREATE TABLE IF NOT EXISTS files (user INTEGER NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL,"
         " timestamp INTEGER NOT NULL, PRIMARY KEY (user, name));"
         "CREATE TABLE IF NOT EXISTS shared_files (handle INTEGER PRIMARY KEY, user INTEGER NOT NULL,"
         " name TEXT NOT NULL, data BLOB NOT NULL);";
}

void LocalRecords::Attach(sqlite3* db, Client* client, uint64_t user) {
  std::lock_guard<std::mutex> lock(mutex_);
  db_ = db;
  client_ = client;
  user_ = user;
  // Copies taken from the previous database are dropped, but download_counter_ runs on, so an old
  // download handle cannot come to mean a new list.
  downloads_.clear();
  opened_.clear();
}

// Runs last in each call that reports through the client. Without a client it returns 0 and the
// outcome is not delivered.
CallHandle LocalRecords::Answer(int32_t id, CallbackData data) {
  if (client_ == nullptr) return 0;
  const CallHandle call = client_->NewCall();
  client_->QueueCallResult(call, id, data);
  return call;
}

// Returns false for an unknown board and then leaves *ascending untouched.
bool LocalRecords::LoadBoard(int64_t board, bool* ascending) {
  Query q(db_, "SELECT sort FROM boards WHERE id = ?");
  q.Int(board);
  if (!q.Row()) return false;
  *ascending = q.I(0) == static_cast<int64_t>(BoardSort::kAscending);
  return true;
}

// Rank is one more than the number of entries that sort ahead by score, then lower seq, then lower
// user. On a descending board with 50, 40 (seq 2) and 40 (seq 5), the last has two ahead of it and
// ranks 3. The comparison must stay in step with the ORDER BY in Range, or a rank would point at
// another player's row.
int64_t LocalRecords::RankOf(int64_t board, bool ascending, int64_t score, int64_t seq, int64_t user) {
  Query q(db_, ascending ? "SELECT COUNT(*) FROM board_entries WHERE board = ? AND (score < ? OR (score = ? AND "
                           "(seq < ? OR (seq = ? AND user < ?))))"
                         : "SELECT COUNT(*) FROM board_entries WHERE board = ? AND (score > ? OR (score = ? AND "
                           "(seq < ? OR (seq = ? AND user < ?))))");
  q.Int(board).Int(score).Int(score).Int(seq).Int(seq).Int(user);
  return 1 + (q.Row() ? q.I(0) : 0);
}

// Appends the entries ranked from..to, counted from 1 with both ends included; from must be at
// least 1. Ranks 3 to 5 become LIMIT 3 OFFSET 2, and the rows are numbered 3, 4, 5 as they arrive.
void LocalRecords::Range(int64_t board, bool ascending, int64_t from, int64_t to, std::vector<Kept>* out) {
  if (to < from) return;
  Query q(db_, ascending ? "SELECT user, score, details, ugc FROM board_entries WHERE board = ? "
                           "ORDER BY score ASC, seq ASC, user ASC LIMIT ? OFFSET ?"
                         : "SELECT user, score, details, ugc FROM board_entries WHERE board = ? "
                           "ORDER BY score DESC, seq ASC, user ASC LIMIT ? OFFSET ?");
  q.Int(board).Int(to - from + 1).Int(from - 1);
  int64_t rank = from;
  while (q.Row()) {
    Kept k;
    k.entry.user = static_cast<uint64_t>(q.I(0));
    k.entry.rank = static_cast<int32_t>(rank++);
    k.entry.score = static_cast<int32_t>(q.I(1));
    k.details = Unpack(q.B(2));
    // The full number of detail words, so a reader with a smaller buffer can see that more exist.
    k.entry.details = static_cast<int32_t>(k.details.size());
    k.entry.ugc = static_cast<uint64_t>(q.I(3));
    out->push_back(std::move(k));
  }
}

void LocalRecords::Users(int64_t board, bool ascending, const uint64_t* users, size_t count, std::vector<Kept>* out) {
  std::set<uint64_t> seen;
  for (size_t i = 0; i < count; ++i) {
    // A repeated id is skipped here, and one without an entry on this board is skipped below, so
    // the output may be shorter than the input.
    if (!seen.insert(users[i]).second) continue;
    Query q(db_, "SELECT score, seq FROM board_entries WHERE board = ? AND user = ?");
    q.Int(board).Int(static_cast<int64_t>(users[i]));
    if (!q.Row()) continue;
    const int64_t rank = RankOf(board, ascending, q.I(0), q.I(1), static_cast<int64_t>(users[i]));
    // A span of one rank fetches just this player's row, already filled in the same way as a range
    // download.
    Range(board, ascending, rank, rank, out);
  }
  // Rows were gathered in the order the ids were given, so they are put in rank order at the end.
  std::sort(out->begin(), out->end(), [](const Kept& x, const Kept& y) { return x.entry.rank < y.entry.rank; });
}

// Stores a result list and returns its handle. Handles start at 1, so 0 is not issued for a list.
uint64_t LocalRecords::Keep(std::vector<Kept> entries) {
  const uint64_t handle = ++download_counter_;
  // Handles only rise and the map is sorted by them, so the first element is the oldest. At most
  // 64 lists are held, and reading an evicted one through Downloaded fails.
  if (downloads_.size() >= 64) downloads_.erase(downloads_.begin());
  downloads_[handle] = std::move(entries);
  return handle;
}

CallHandle LocalRecords::FindBoard(const std::string& name, bool create, BoardSort sort, BoardDisplay display) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallbackData r;
  r.result = kResultFail;
  // Sort and display matter only when a board may be created; a plain lookup ignores them.
  const bool valid = ValidName(name, kMaxBoardNameBytes) &&
                     (!create || ((sort == BoardSort::kAscending || sort == BoardSort::kDescending) &&
                                  display != BoardDisplay::kNone));
  if (!valid) {
    r.result = kResultInvalidParam;
  } else if (db_ != nullptr) {
    if (create) {
      // An existing board keeps its own sort and display, whatever is passed now. The insert's
      // result is not checked, because the lookup that follows finds the board whether it is new
      // or old, and finds nothing if the insert failed.
      Query add(db_, "INSERT INTO boards (name, sort, display) VALUES (?, ?, ?) ON CONFLICT (name) DO NOTHING");
      add.Text(name).Int(static_cast<int64_t>(sort)).Int(static_cast<int64_t>(display)).Run();
    }
    Query q(db_, "SELECT id, (SELECT COUNT(*) FROM board_entries WHERE board = boards.id) FROM boards WHERE name = ?");
    q.Text(name);
    if (q.Row()) {
      r.result = kResultOk;
      r.board = static_cast<uint64_t>(q.I(0));
      r.value = static_cast<int32_t>(q.I(1));
    }
  }
  return Answer(kLeaderboardFindResult, r);
}

std::string LocalRecords::BoardName(uint64_t board) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "SELECT name FROM boards WHERE id = ?");
  q.Int(static_cast<int64_t>(board));
  return q.Row() ? q.B(0) : std::string();
}

int32_t LocalRecords::EntryCount(uint64_t board) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "SELECT COUNT(*) FROM board_entries WHERE board = ?");
  q.Int(static_cast<int64_t>(board));
  return q.Row() ? static_cast<int32_t>(q.I(0)) : 0;
}

// Stores the user's score and reports the rank before and after. rank_previous is set only when an
// entry existed, and value is 1 when the entry was written, 0 when keep-best left the old one. An
// unknown board gives a plain failure, bad arguments an invalid-parameter result.
CallHandle LocalRecords::Upload(uint64_t board, UploadMethod method, int32_t score, const int32_t* details,
                                int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallbackData r;
  r.result = kResultFail;
  r.board = board;
  r.score = score;
  const auto b = static_cast<int64_t>(board);
  const auto me = static_cast<int64_t>(user_);
  bool ascending = false;
  if (count < 0 || count > kMaxBoardDetails || (count > 0 && details == nullptr) ||
      (method != UploadMethod::kKeepBest && method != UploadMethod::kForceUpdate)) {
    r.result = kResultInvalidParam;
  } else if (db_ != nullptr && LoadBoard(b, &ascending) &&
             sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    Query old(db_, "SELECT score, seq FROM board_entries WHERE board = ? AND user = ?");
    old.Int(b).Int(me);
    const bool had = old.Row();
    const int64_t old_score = had ? old.I(0) : 0;
    int64_t seq = had ? old.I(1) : 0;
    if (had) r.rank_previous = static_cast<int32_t>(RankOf(b, ascending, old_score, seq, me));
    // Strictly better: under keep-best an equal score changes nothing, and the first run's details
    // and place among ties stay.
    const bool better = ascending ? score < old_score : score > old_score;
    const bool write = !had || method == UploadMethod::kForceUpdate || better;
    bool ok = old.ok();
    if (write) {
      // seq records who reached a score first. A new or changed score goes to the back with the
      // board's highest seq plus one, so after 7 comes 8; a forced upload of the same score keeps
      // its seq and its place among ties.
      if (!had || old_score != score) {
        Query last(db_, "SELECT COALESCE(MAX(seq), 0) FROM board_entries WHERE board = ?");
        last.Int(b);
        seq = (last.Row() ? last.I(0) : 0) + 1;
      }
      const std::string packed = Pack(details, count);
      // The update leaves ugc out, so replacing a score keeps what was attached to the entry. Only
      // a first insert sets it, to kNoUgcHandle.
      Query put(db_,
                "INSERT INTO board_entries (board, user, score, seq, details, ugc) VALUES (?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (board, user) DO UPDATE SET score = excluded.score, seq = excluded.seq, "
                "details = excluded.details");
      ok = ok && put.Int(b).Int(me).Int(score).Int(seq).Blob(packed.data(), packed.size())
                     .Int(static_cast<int64_t>(kNoUgcHandle)).Run();
    }
    const int64_t kept_score = write ? score : old_score;
    // Counted inside the transaction, so it already sees the row just written.
    r.rank_new = static_cast<int32_t>(RankOf(b, ascending, kept_score, seq, me));
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
      r.result = kResultOk;
      r.value = write ? 1 : 0;
    } else {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      // The write was undone, so ranks worked out from it must not be reported.
      r.rank_new = r.rank_previous = 0;
    }
  }
  return Answer(kLeaderboardScoreUploaded, r);
}

CallHandle LocalRecords::Download(uint64_t board, BoardRequest request, int32_t start, int32_t end,
                                  const std::vector<uint64_t>& friends) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallbackData r;
  r.result = kResultFail;
  r.board = board;
  const auto b = static_cast<int64_t>(board);
  bool ascending = false;
  // Widened to 64 bits before subtracting, since the extremes of int32_t would overflow. Both ends
  // count: -4 to 5 is 10 entries.
  const int64_t width = static_cast<int64_t>(end) - start + 1;
  if (width > kMaxRange) {
    r.result = kResultInvalidParam;
  } else if (db_ != nullptr && LoadBoard(b, &ascending)) {
    std::vector<Kept> out;
    Query c(db_, "SELECT COUNT(*) FROM board_entries WHERE board = ?");
    c.Int(b);
    const int64_t count = c.Row() ? c.I(0) : 0;
    Query mine(db_, "SELECT score, seq FROM board_entries WHERE board = ? AND user = ?");
    mine.Int(b).Int(static_cast<int64_t>(user_));
    const bool have = mine.Row();
    const int64_t rank = have ? RankOf(b, ascending, mine.I(0), mine.I(1), static_cast<int64_t>(user_)) : 0;
    if (request == BoardRequest::kGlobal) {
      // The asked span is clipped to the ranks that exist. A span wholly outside gives no rows but
      // still succeeds.
      Range(b, ascending, std::max<int64_t>(start, 1), std::min<int64_t>(end, count), &out);
    } else if (request == BoardRequest::kGlobalAroundUser) {
      if (have && width > 0) {
        // start and end are offsets from the user's own rank. With 10 entries, rank 2 and offsets
        // -4 to 5, the span -2..7 is moved to 1..10, so the width is kept at the top of the board.
        int64_t from = rank + start, to = rank + end;
        if (from < 1) {
          to += 1 - from;
          from = 1;
        }
        if (to > count) {
          // The same at the bottom: rank 9 of 10 gives 5..14, which moves up by 4 to 1..10. The
          // floor of 1 covers boards shorter than the span.
          from = std::max<int64_t>(1, from - (to - count));
          to = count;
        }
        Range(b, ascending, from, to, &out);
      }
    } else {
      // Any other request value is handled as a friends download, where start and end play no part
      // beyond the width check above.
      std::vector<uint64_t> users{user_};
      users.insert(users.end(), friends.begin(), friends.end());
      Users(b, ascending, users.data(), users.size(), &out);
    }
    r.result = kResultOk;
    r.value = static_cast<int32_t>(out.size());
    r.entries = Keep(std::move(out));
  }
  return Answer(kLeaderboardScoresDownloaded, r);
}

// Ids without an entry are left out, so value may be below count. Success with zero rows is
// possible, and still yields a handle.
CallHandle LocalRecords::DownloadUsers(uint64_t board, const uint64_t* users, int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallbackData r;
  r.result = kResultFail;
  r.board = board;
  const auto b = static_cast<int64_t>(board);
  bool ascending = false;
  if (count < 0 || count > kMaxBoardUsers || (count > 0 && users == nullptr)) {
    r.result = kResultInvalidParam;
  } else if (db_ != nullptr && LoadBoard(b, &ascending)) {
    std::vector<Kept> out;
    Users(b, ascending, users, static_cast<size_t>(count), &out);
    r.result = kResultOk;
    r.value = static_cast<int32_t>(out.size());
    r.entries = Keep(std::move(out));
  }
  return Answer(kLeaderboardScoresDownloaded, r);
}

// Reads one row of a kept list; index starts at 0, unlike ranks. entry and details may each be
// null, and at most max words are copied.
bool LocalRecords::Downloaded(uint64_t entries, int32_t index, BoardEntry* entry, int32_t* details, int32_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = downloads_.find(entries);
  if (it == downloads_.end() || index < 0 || index >= static_cast<int32_t>(it->second.size())) return false;
  const Kept& k = it->second[static_cast<size_t>(index)];
  if (entry != nullptr) *entry = k.entry;
  for (int32_t i = 0; details != nullptr && i < max && i < static_cast<int32_t>(k.details.size()); ++i) {
    details[i] = k.details[static_cast<size_t>(i)];
  }
  return true;
}

// Links a shared file to the user's entry, or clears the link when given kNoUgcHandle. The handle
// must be one of the user's own shares.
CallHandle LocalRecords::Attach(uint64_t board, uint64_t ugc) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallbackData r;
  r.result = kResultFail;
  r.board = board;
  if (db_ != nullptr) {
    bool known = ugc == kNoUgcHandle;
    if (!known) {
      Query q(db_, "SELECT 1 FROM shared_files WHERE handle = ? AND user = ?");
      q.Int(static_cast<int64_t>(ugc)).Int(static_cast<int64_t>(user_));
      known = q.Row();
      if (!known) r.result = kResultInvalidParam;
    }
    if (known) {
      Query q(db_, "UPDATE board_entries SET ugc = ? WHERE board = ? AND user = ?");
      if (q.Int(static_cast<int64_t>(ugc)).Int(static_cast<int64_t>(board)).Int(static_cast<int64_t>(user_)).Run() &&
          sqlite3_changes(db_) == 1) {
        r.result = kResultOk;
      }
    }
  }
  return Answer(kLeaderboardUGCSet, r);
}

// Replaces the whole file in one transaction: either the new bytes and time are committed, or the
// old file stays.
bool LocalRecords::Write(const std::string& name, const void* data, int32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (db_ == nullptr || !ValidName(name, kMaxFileNameBytes) || size < 0 || size > kMaxFileBytes ||
      (size > 0 && data == nullptr)) {
    return false;
  }
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // The file being written is left out of the sum because its old bytes go away. Replacing a
  // 10-byte file with 20 bytes counts 20, not 30. Shared copies count as well.
  Query used(db_,
             "SELECT COALESCE((SELECT SUM(LENGTH(data)) FROM files WHERE user = ? AND name <> ?), 0) + "
             "COALESCE((SELECT SUM(LENGTH(data)) FROM shared_files WHERE user = ?), 0)");
  used.Int(static_cast<int64_t>(user_)).Text(name).Int(static_cast<int64_t>(user_));
  bool ok = used.Row() && static_cast<uint64_t>(used.I(0)) + static_cast<uint64_t>(size) <= kQuotaBytes;
  if (ok) {
    Query put(db_, "INSERT INTO files (user, name, data, timestamp) VALUES (?, ?, ?, ?) ON CONFLICT (user, name) "
                   "DO UPDATE SET data = excluded.data, timestamp = excluded.timestamp");
    ok = put.Int(static_cast<int64_t>(user_)).Text(name).Blob(data, static_cast<size_t>(size))
             .Int(static_cast<int64_t>(std::time(nullptr))).Run();
  }
  if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Copies the whole file or nothing. A missing file, an empty one and a buffer that is too small
// all return 0, so callers need Exists and Size to tell them apart.
int32_t LocalRecords::Read(const std::string& name, void* data, int32_t capacity) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "SELECT data FROM files WHERE user = ? AND name = ?");
  q.Int(static_cast<int64_t>(user_)).Text(name);
  if (!q.Row()) return 0;
  const std::string bytes = q.B(0);
  if (capacity < 0 || bytes.size() > static_cast<size_t>(capacity) || (!bytes.empty() && data == nullptr)) return 0;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return static_cast<int32_t>(bytes.size());
}

bool LocalRecords::Exists(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "SELECT 1 FROM files WHERE user = ? AND name = ?");
  q.Int(static_cast<int64_t>(user_)).Text(name);
  return q.Row();
}

// True only if a file was there to delete. Copies made by Share live in their own table and
// remain.
bool LocalRecords::Delete(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "DELETE FROM files WHERE user = ? AND name = ?");
  return q.Int(static_cast<int64_t>(user_)).Text(name).Run() && sqlite3_changes(db_) == 1;
}

int32_t LocalRecords::Size(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "SELECT LENGTH(data) FROM files WHERE user = ? AND name = ?");
  q.Int(static_cast<int64_t>(user_)).Text(name);
  return q.Row() ? static_cast<int32_t>(q.I(0)) : 0;
}

int64_t LocalRecords::Timestamp(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "SELECT timestamp FROM files WHERE user = ? AND name = ?");
  q.Int(static_cast<int64_t>(user_)).Text(name);
  return q.Row() ? q.I(0) : 0;
}

int32_t LocalRecords::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_, "SELECT COUNT(*) FROM files WHERE user = ?");
  q.Int(static_cast<int64_t>(user_));
  return q.Row() ? static_cast<int32_t>(q.I(0)) : 0;
}

bool LocalRecords::Quota(uint64_t* total, uint64_t* available) {
  std::lock_guard<std::mutex> lock(mutex_);
  Query q(db_,
          "SELECT COALESCE((SELECT SUM(LENGTH(data)) FROM files WHERE user = ?), 0) + "
          "COALESCE((SELECT SUM(LENGTH(data)) FROM shared_files WHERE user = ?), 0)");
  q.Int(static_cast<int64_t>(user_)).Int(static_cast<int64_t>(user_));
  const bool ok = q.Row();
  // If the sum cannot be read, the quota is treated as used up, so both outputs become 0.
  const auto used = ok ? static_cast<uint64_t>(q.I(0)) : kQuotaBytes;
  if (total != nullptr) *total = ok ? kQuotaBytes : 0;
  if (available != nullptr) *available = used < kQuotaBytes ? kQuotaBytes - used : 0;
  return ok;
}

// Makes a fixed copy of a file under a handle of its own. Sharing an unchanged file again returns
// the same handle; after a rewrite it gets a new one, and the old handle still gives the old
// bytes.
CallHandle LocalRecords::Share(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallbackData r;
  r.result = kResultFail;
  r.ugc = kNoUgcHandle;
  r.name = name;
  Query q(db_, "SELECT data FROM files WHERE user = ? AND name = ?");
  q.Int(static_cast<int64_t>(user_)).Text(name);
  if (q.Row()) {
    const std::string bytes = q.B(0);
    Query same(db_, "SELECT handle FROM shared_files WHERE user = ? AND name = ? AND data = ?");
    same.Int(static_cast<int64_t>(user_)).Text(name).Blob(bytes.data(), bytes.size());
    if (same.Row()) {
      r.result = kResultOk;
      r.ugc = static_cast<uint64_t>(same.I(0));
    } else {
      uint64_t h = 0;
      // The mask clears the top bit so the handle fits SQLite's signed 64-bit key as a positive
      // number. Zero is drawn again. Should a handle already be taken, the primary key rejects the
      // insert and the call reports failure.
      while (h == 0) {
        randombytes_buf(&h, sizeof h);
        h &= 0x7FFFFFFFFFFFFFFFull;
      }
      Query put(db_, "INSERT INTO shared_files (handle, user, name, data) VALUES (?, ?, ?, ?)");
      if (put.Int(static_cast<int64_t>(h)).Int(static_cast<int64_t>(user_)).Text(name).Blob(bytes.data(), bytes.size())
              .Run()) {
        r.result = kResultOk;
        r.ugc = h;
      }
    }
  }
  return Answer(kRemoteStorageFileShareResult, r);
}

// Loads a share into memory for ReadShared, whichever user made it, and reports its owner, name
// and size.
CallHandle LocalRecords::DownloadShared(uint64_t ugc) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallbackData r;
  r.result = kResultFail;
  r.ugc = ugc;
  Query q(db_, "SELECT user, name, data FROM shared_files WHERE handle = ?");
  q.Int(static_cast<int64_t>(ugc));
  if (ugc != kNoUgcHandle && q.Row()) {
    r.result = kResultOk;
    r.user_id = static_cast<uint64_t>(q.I(0));
    r.name = q.B(1);
    std::string bytes = q.B(2);
    r.value = static_cast<int32_t>(bytes.size());
    // At most 8 shares stay open. Reloading an open one evicts nothing; otherwise the one with the
    // lowest handle goes, which need not be the oldest.
    if (opened_.size() >= 8 && opened_.find(ugc) == opened_.end()) opened_.erase(opened_.begin());
    opened_[ugc] = std::move(bytes);
  }
  return Answer(kRemoteStorageDownloadUGCResult, r);
}

// Returns the bytes copied, 0 at or past the end, and -1 when the share is not open or the
// arguments are bad. With 10 bytes, offset 8 and capacity 4 it copies 2. close drops the copy
// after this read, and a further read needs a new DownloadShared.
int32_t LocalRecords::ReadShared(uint64_t ugc, void* data, int32_t capacity, uint32_t offset, bool close) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = opened_.find(ugc);
  if (it == opened_.end() || capacity < 0 || (capacity > 0 && data == nullptr)) return -1;
  int32_t n = 0;
  if (offset < it->second.size()) {
    n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(capacity), it->second.size() - offset));
    if (n > 0) std::memcpy(data, it->second.data() + offset, static_cast<size_t>(n));
  }
  if (close) opened_.erase(it);
  return n;
}

}  // namespace storefront
