// Leaderboards: found or created by name, one entry per account, ranks in
// the board's order with ties to whoever reached the score first.
#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "ids.h"
#include "records.h"

namespace vrkserver {

namespace {

using Board = Records::BoardInfo;

// One board_entries row in memory. A place on a board is decided by score, then seq, then account;
// details and ugc ride along and never affect rank.
struct Entry {
  int64_t account = 0;
  int64_t score = 0;
  // Arrival number within one board, handed out by UploadScore as the highest so far plus one.
  // Among equal scores the smaller number ranks ahead.
  int64_t seq = 0;
  Bytes details;
  // The file handle is unsigned in messages but stored as a signed integer, so Fill casts it back
  // on the way out.
  int64_t ugc = -1;
};

// The indices follow the column order of the SELECT, so the two must change together. An unknown
// id gives nullopt.
std::optional<Board> LoadBoard(Tx& tx, int64_t id) {
  auto rows = tx.Query("SELECT id, name, sort, display FROM boards WHERE id = ?", {SqlValue::Int(id)});
  if (rows.empty()) return std::nullopt;
  return Board{rows[0][0].AsInt(), rows[0][1].bytes, static_cast<int>(rows[0][2].AsInt()),
               static_cast<int>(rows[0][3].AsInt())};
}

// Reads the entry without working out its rank. AttachBoardFile uses it only to learn whether the
// account has an entry on the board.
std::optional<Entry> LoadEntry(Tx& tx, int64_t board, int64_t account) {
  auto rows = tx.Query("SELECT account, score, seq, details, ugc FROM board_entries WHERE board = ? AND account = ?",
                       {SqlValue::Int(board), SqlValue::Int(account)});
  if (rows.empty()) return std::nullopt;
  return Entry{rows[0][0].AsInt(), rows[0][1].AsInt(), rows[0][2].AsInt(), rows[0][3].bytes, rows[0][4].AsInt()};
}

int64_t EntryCount(Tx& tx, int64_t board) {
  auto rows = tx.Query("SELECT COUNT(*) FROM board_entries WHERE board = ?", {SqlValue::Int(board)});
  return rows.empty() ? 0 : rows[0][0].AsInt();
}

// 1 + the entries ahead: a better score, or the same one reached earlier
// (or in the same instant by an older account).
int64_t RankOf(Tx& tx, const Board& b, const Entry& e) {
  // The two statements differ only in the direction of the score comparison; seq and account break
  // ties upwards in both, so one parameter list serves either. On a descending board holding 50
  // (seq 1), 40 (seq 2) and 40 (seq 5), the last entry has two ahead of it and gets rank 3.
  const char* sql = b.sort == proto::BOARD_ASCENDING
                        ? "SELECT COUNT(*) FROM board_entries WHERE board = ? AND (score < ? OR (score = ? AND "
                          "(seq < ? OR (seq = ? AND account < ?))))"
                        : "SELECT COUNT(*) FROM board_entries WHERE board = ? AND (score > ? OR (score = ? AND "
                          "(seq < ? OR (seq = ? AND account < ?))))";
  auto rows = tx.Query(sql, {SqlValue::Int(b.id), SqlValue::Int(e.score), SqlValue::Int(e.score),
                             SqlValue::Int(e.seq), SqlValue::Int(e.seq), SqlValue::Int(e.account)});
  return 1 + (rows.empty() ? 0 : rows[0][0].AsInt());
}

// The account's entry with its rank, in one statement.
std::optional<std::pair<Entry, int64_t>> RankedEntry(Tx& tx, const Board& b, int64_t account) {
  // The inner count applies the same ordering as RankOf and as the ORDER BY in Range. All three
  // must change together, or an account would see different ranks for the same entry depending on
  // the request.
  const char* sql = b.sort == proto::BOARD_ASCENDING
                        ? "SELECT e.account, e.score, e.seq, e.details, e.ugc, (SELECT COUNT(*) FROM board_entries o "
                          "WHERE o.board = e.board AND (o.score < e.score OR (o.score = e.score AND (o.seq < e.seq OR "
                          "(o.seq = e.seq AND o.account < e.account))))) FROM board_entries e WHERE e.board = ? AND "
                          "e.account = ?"
                        : "SELECT e.account, e.score, e.seq, e.details, e.ugc, (SELECT COUNT(*) FROM board_entries o "
                          "WHERE o.board = e.board AND (o.score > e.score OR (o.score = e.score AND (o.seq < e.seq OR "
                          "(o.seq = e.seq AND o.account < e.account))))) FROM board_entries e WHERE e.board = ? AND "
                          "e.account = ?";
  auto rows = tx.Query(sql, {SqlValue::Int(b.id), SqlValue::Int(account)});
  if (rows.empty()) return std::nullopt;
  const auto& r = rows[0];
  return std::make_pair(Entry{r[0].AsInt(), r[1].AsInt(), r[2].AsInt(), r[3].bytes, r[4].AsInt()},
                        1 + r[5].AsInt());
}

// Strictly better: an equal score returns false, so a keep-best upload that only ties leaves the
// stored row, its details included, as it was.
bool Better(const Board& b, int64_t score, int64_t than) {
  return b.sort == proto::BOARD_ASCENDING ? score < than : score > than;
}

// Scores and ranks are 64-bit in here and narrowed to 32 bits for the reply.
void Fill(const Entry& e, int64_t rank, proto::BoardEntry* out) {
  out->set_account_id(static_cast<uint64_t>(e.account));
  out->set_rank(static_cast<int32_t>(rank));
  out->set_score(static_cast<int32_t>(e.score));
  UnpackDetails(e.details, out->mutable_details());
  out->set_ugc(static_cast<uint64_t>(e.ugc));
}

// Ranks from..to (1-based, both included) in the board's order.
void Range(Tx& tx, const Board& b, int64_t from, int64_t to, proto::DownloadEntriesReply* reply) {
  // Callers rely on this for empty windows. An empty board, for instance, arrives as from 1, to 0,
  // and a limit of zero or less never reaches the query.
  if (to < from) return;
  const char* sql = b.sort == proto::BOARD_ASCENDING
                        ? "SELECT account, score, seq, details, ugc FROM board_entries WHERE board = ? "
                          "ORDER BY score ASC, seq ASC, account ASC LIMIT ? OFFSET ?"
                        : "SELECT account, score, seq, details, ugc FROM board_entries WHERE board = ? "
                          "ORDER BY score DESC, seq ASC, account ASC LIMIT ? OFFSET ?";
  // Ranks 11 to 20 become LIMIT 10 OFFSET 10.
  auto rows = tx.Query(sql, {SqlValue::Int(b.id), SqlValue::Int(to - from + 1), SqlValue::Int(from - 1)});
  // Ranks are counted up from the first row instead of being queried. That works because the
  // account tie-break leaves no two entries of a board equal, so a row's position is its rank.
  int64_t rank = from;
  for (const auto& r : rows) {
    Fill(Entry{r[0].AsInt(), r[1].AsInt(), r[2].AsInt(), r[3].bytes, r[4].AsInt()}, rank++, reply->add_entries());
  }
}

// Looks up each distinct account separately and adds the entries found in rank order. The ranks
// are those on the whole board, not among the listed accounts, and accounts without an entry are
// left out.
void ForUsers(Tx& tx, const Board& b, const std::vector<uint64_t>& accounts, proto::DownloadEntriesReply* reply) {
  std::vector<std::pair<int64_t, Entry>> found;
  std::set<uint64_t> seen;
  for (uint64_t id : accounts) {
    // An account listed twice gets one lookup and one entry in the reply.
    if (!seen.insert(id).second) continue;
    if (auto e = RankedEntry(tx, b, static_cast<int64_t>(id))) found.emplace_back(e->second, std::move(e->first));
  }
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [rank, e] : found) Fill(e, rank, reply->add_entries());
}

}  // namespace

// Serves a board's name, sort and display from memory, falling back to the table. The mutex is not
// held during the query, so two threads may load the same board at once; emplace then keeps the
// first copy. The result is returned by value, so nothing points into the map once the lock is
// gone.
std::optional<Records::BoardInfo> Records::KnownBoard(Tx& tx, int64_t id) {
  {
    std::lock_guard<std::mutex> lock(boards_mutex_);
    auto it = boards_.find(id);
    if (it != boards_.end()) return it->second;
  }
  auto board = LoadBoard(tx, id);
  // A missing board is not remembered, so one created later under that id will still be found.
  if (board) {
    std::lock_guard<std::mutex> lock(boards_mutex_);
    // Once the map is full, further boards are still returned, but read from the table each time.
    if (boards_.size() < static_cast<size_t>(kMaxBoards)) boards_.emplace(id, *board);
  }
  return board;
}

proto::FindBoardReply Records::FindBoard(const proto::FindBoardRequest& req) {
  using Reply = proto::FindBoardReply;
  // Sort and display are checked only when the request may create the board. A plain lookup
  // ignores them, and the reply carries the stored values.
  const bool valid =
      ValidRecordName(req.name(), kMaxBoardNameBytes) &&
      (!req.create() || ((req.sort() == proto::BOARD_ASCENDING || req.sort() == proto::BOARD_DESCENDING) &&
                         req.display() >= proto::BOARD_NUMERIC && req.display() <= proto::BOARD_MILLISECONDS));
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t, Reply& reply) {
    // The transaction callback can only return true or false, so the precise reason for a refusal
    // leaves through this variable.
    proto::Result result = proto::RESULT_FAIL;
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      reply.Clear();
      const char* find = "SELECT id FROM boards WHERE name = ?";
      auto rows = tx.Query(find, {SqlValue::Text(req.name())});
      // The board limit is tested only on the way to creating one, so existing boards can still be
      // found when the table is full.
      if (rows.empty() && req.create()) {
        auto count = tx.Query("SELECT COUNT(*) FROM boards");
        if (!count.empty() && count[0][0].AsInt() >= kMaxBoards) {
          result = proto::RESULT_LIMIT_EXCEEDED;
          return false;
        }
        // Two creators of one name at once: the second finds the first's.
        tx.Query("INSERT INTO boards (name, sort, display) VALUES (?, ?, ?) ON CONFLICT (name) DO NOTHING",
                 {SqlValue::Text(req.name()), SqlValue::Int(req.sort()), SqlValue::Int(req.display())});
        // Asking again by name gives the right id whether this insert made the row or another
        // creator got there first.
        rows = tx.Query(find, {SqlValue::Text(req.name())});
      }
      if (rows.empty()) {
        result = proto::RESULT_FAIL;
        return false;
      }
      // Read straight from the table and not through KnownBoard, so a row inserted by a
      // transaction that has not finished yet does not enter the shared map.
      const auto board = LoadBoard(tx, rows[0][0].AsInt());
      if (!board) return false;
      reply.set_board_id(static_cast<uint64_t>(board->id));
      reply.set_name(board->name);
      reply.set_sort(static_cast<proto::BoardSort>(board->sort));
      reply.set_display(static_cast<proto::BoardDisplay>(board->display));
      reply.set_entry_count(static_cast<int32_t>(EntryCount(tx, board->id)));
      result = proto::RESULT_OK;
      return true;
    });
    // The callback may have set OK and the transaction still have failed; that must not be
    // reported as success.
    if (!ok && result == proto::RESULT_OK) result = proto::RESULT_FAIL;
    if (result != proto::RESULT_OK) reply.Clear();
    return result;
  });
}

proto::UploadScoreReply Records::UploadScore(const proto::UploadScoreRequest& req) {
  using Reply = proto::UploadScoreReply;
  const bool valid = (req.method() == proto::UPLOAD_KEEP_BEST || req.method() == proto::UPLOAD_FORCE) &&
                     req.details_size() <= kMaxDetails;
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t account, Reply& reply) {
    proto::Result result = proto::RESULT_FAIL;
    const auto who = static_cast<int64_t>(account);
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      reply.Clear();
      result = proto::RESULT_FAIL;
      // One account's uploads one after the other: a keep-best compares
      // with what is really there.
      tx.LockAccount(account);
      const auto board = KnownBoard(tx, static_cast<int64_t>(req.board_id()));
      if (!board) return false;
      // The old rank has to be taken before the insert below, which may move the entry. On a first
      // upload there is none and the previous rank stays unset.
      const auto ranked = RankedEntry(tx, *board, who);
      const std::optional<Entry> old = ranked ? std::optional<Entry>(ranked->first) : std::nullopt;
      if (ranked) reply.set_global_rank_previous(static_cast<int32_t>(ranked->second));
      // A first upload is written under either method, a forced one even when it is worse, and a
      // keep-best one only when it beats the stored score.
      const bool write = !old || req.method() == proto::UPLOAD_FORCE || Better(*board, req.score(), old->score);
      Entry now = old ? *old : Entry{};
      // The statement below sets ugc only when it inserts a new row. On an existing entry the
      // update leaves that column out, so an attached file stays attached through later scores.
      if (write) {
        now.account = who;
        now.details = PackDetails(req.details());
        now.score = req.score();
        // A score reached now ranks after the equal ones reached before; the
        // same score again keeps its place.
        auto kept = tx.Query(
            "INSERT INTO board_entries (board, account, score, seq, details, ugc) VALUES (?, ?, ?, "
            "(SELECT COALESCE(MAX(seq), 0) + 1 FROM board_entries WHERE board = ?), ?, ?) "
            "ON CONFLICT (board, account) DO UPDATE SET score = excluded.score, seq = CASE WHEN "
            "board_entries.score = excluded.score THEN board_entries.seq ELSE excluded.seq END, "
            "details = excluded.details RETURNING seq",
            {SqlValue::Int(board->id), SqlValue::Int(who), SqlValue::Int(now.score), SqlValue::Int(board->id),
             SqlValue::Blob(now.details), SqlValue::Int(static_cast<int64_t>(kNoUgc))});
        if (kept.empty()) return false;
        // The database decides between the old and the new seq, so it is read back. If the highest
        // seq is 7, a changed score gets 8, while a forced repeat of the same score keeps, say, 4.
        // RankOf needs the real value to place ties.
        now.seq = kept[0][0].AsInt();
      }
      reply.set_score_changed(write);
      // Counted after the write and within the same transaction. When nothing was written, now is
      // still the old entry and its current rank is reported.
      reply.set_global_rank_new(static_cast<int32_t>(RankOf(tx, *board, now)));
      result = proto::RESULT_OK;
      return true;
    });
    if (!ok) {
      reply.Clear();
      return proto::RESULT_FAIL;
    }
    return result;
  });
}

proto::DownloadEntriesReply Records::DownloadEntries(const proto::DownloadEntriesRequest& req) {
  using Reply = proto::DownloadEntriesReply;
  // Widened to 64 bits before subtracting so that far-apart ends cannot overflow. Both ends count:
  // -4 to 5 is 10 entries. A reversed range gives zero or less, passes the check and yields a
  // reply with the entry count but no entries.
  const int64_t width = static_cast<int64_t>(req.end()) - req.start() + 1;
  const bool valid = req.kind() >= proto::DOWNLOAD_GLOBAL && req.kind() <= proto::DOWNLOAD_FRIENDS &&
                     width <= kMaxRangeEntries;
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t account, Reply& reply) {
    const bool ok = service_.storage().ReadOne([&](Tx& tx) {
      reply.Clear();
      const auto board = KnownBoard(tx, static_cast<int64_t>(req.board_id()));
      if (!board) return false;
      const int64_t count = EntryCount(tx, board->id);
      reply.set_entry_count(static_cast<int32_t>(count));
      switch (req.kind()) {
        case proto::DOWNLOAD_GLOBAL:
          // The ends are clamped to the board: 0 to 10 on a board of 4 reads ranks 1 to 4. A start
          // past the last entry leaves to below from, and Range adds nothing.
          Range(tx, *board, std::max<int64_t>(req.start(), 1), std::min<int64_t>(req.end(), count), &reply);
          break;
        case proto::DOWNLOAD_AROUND_USER: {
          const auto mine = RankedEntry(tx, *board, static_cast<int64_t>(account));
          // A player without an entry has no place to centre on. The request still succeeds, with
          // only the entry count filled in.
          if (!mine || width <= 0) break;
          const int64_t rank = mine->second;
          // Start and end are offsets from the player's own rank, so -4 to 5 means four entries
          // ahead and five behind.
          int64_t from = rank + req.start();
          int64_t to = rank + req.end();
          // Near an end of the board the window moves to keep its size.
          if (from < 1) {
            to += 1 - from;
            from = 1;
          }
          // Rank 99 of 100 with the same offsets gives 95 to 104, which moves to 91 to 100. This
          // runs after the shift at the top and stops at 1, so a board smaller than the window is
          // returned whole.
          if (to > count) {
            from = std::max<int64_t>(1, from - (to - count));
            to = count;
          }
          Range(tx, *board, from, to, &reply);
          break;
        }
        default: {
          std::vector<uint64_t> users = FriendsOf(tx, account);
          // The player is added to the friends so that their own entry is listed too; ForUsers
          // puts everyone in rank order and drops repeats. Start and end play no part here beyond
          // the width check.
          users.insert(users.begin(), account);
          ForUsers(tx, *board, users, &reply);
          break;
        }
      }
      return true;
    });
    if (!ok) {
      reply.Clear();
      return proto::RESULT_FAIL;
    }
    return proto::RESULT_OK;
  });
}

proto::DownloadEntriesReply Records::DownloadEntriesForUsers(const proto::DownloadEntriesForUsersRequest& req) {
  using Reply = proto::DownloadEntriesReply;
  // The cap applies to the ids as sent, before ForUsers drops repeats.
  const bool valid = req.account_ids_size() <= kMaxUsersDownload;
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t, Reply& reply) {
    const std::vector<uint64_t> ids(req.account_ids().begin(), req.account_ids().end());
    const bool ok = service_.storage().ReadOne([&](Tx& tx) {
      reply.Clear();
      const auto board = KnownBoard(tx, static_cast<int64_t>(req.board_id()));
      if (!board) return false;
      reply.set_entry_count(static_cast<int32_t>(EntryCount(tx, board->id)));
      // Only the listed accounts are looked up; the caller's own entry appears only if its id is
      // among them.
      ForUsers(tx, *board, ids, &reply);
      return true;
    });
    if (!ok) {
      reply.Clear();
      return proto::RESULT_FAIL;
    }
    return proto::RESULT_OK;
  });
}

proto::AttachBoardFileReply Records::AttachBoardFile(const proto::AttachBoardFileRequest& req) {
  using Reply = proto::AttachBoardFileReply;
  // Nothing is checked up front, because every condition here depends on stored rows and is tested
  // inside the transaction.
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, true, [&](uint64_t account, Reply&) {
    proto::Result result = proto::RESULT_FAIL;
    const auto who = static_cast<int64_t>(account);
    const auto ugc = static_cast<int64_t>(req.ugc());
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      result = proto::RESULT_FAIL;
      const auto board = KnownBoard(tx, static_cast<int64_t>(req.board_id()));
      // Without an entry the UPDATE below would match no row and still look like a success.
      if (!board || !LoadEntry(tx, board->id, who)) return false;
      // Only a file the player shared: a handle of someone else's is
      // theirs to attach.
      if (req.ugc() != kNoUgc && tx.Query("SELECT 1 FROM shared_files WHERE handle = ? AND account = ?",
                                          {SqlValue::Int(ugc), SqlValue::Int(who)})
                                     .empty()) {
        // Tells a file the player did not share apart from a missing board or entry, which gives
        // the plain failure. Passing kNoUgc skips the ownership test, which lets a player detach a
        // file.
        result = proto::RESULT_INVALID_PARAM;
        return false;
      }
      // Score and seq are left alone, so attaching a file never moves the entry.
      tx.Query("UPDATE board_entries SET ugc = ? WHERE board = ? AND account = ?",
               {SqlValue::Int(ugc), SqlValue::Int(board->id), SqlValue::Int(who)});
      result = proto::RESULT_OK;
      return true;
    });
    if (!ok && result == proto::RESULT_OK) result = proto::RESULT_FAIL;
    return result;
  });
}

}  // namespace vrkserver
