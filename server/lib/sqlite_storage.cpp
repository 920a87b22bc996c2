// SQLite storage: one process, one connection, transactions one at a time.
// Lobbies live in the same file as accounts, but a restart clears them: no
// client of the last run is still connected to be in one.
#include <sqlite3.h>

#include <mutex>
#include <utility>

#include "storage.h"

namespace vrkserver {

namespace {

// 1: accounts, sessions, lobbies. 2: boards, statistics, achievements,
// cloud files and shared files (tables of their own: a version 1 file
// gains them at start and keeps all it had). 3: friends.
constexpr int kSqliteSchemaVersion = 3;

// Run whole at each open, so each statement has to be harmless on a file that already has its
// tables. IF NOT EXISTS also means that editing a column here changes nothing in an existing file.
// The keys carry rules the code below leans on: members has account alone as its key, so an
// account is in one lobby at most, and AUTOINCREMENT keeps the number of a deleted row from being
// given out again.
const char* const kSqliteSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  number INTEGER PRIMARY KEY AUTOINCREMENT,
  device_key BLOB NOT NULL UNIQUE,
  persona TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS challenges (
  challenge BLOB PRIMARY KEY, device_key BLOB NOT NULL, expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash BLOB PRIMARY KEY, account INTEGER NOT NULL, created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account);
CREATE TABLE IF NOT EXISTS lobby_numbers (number INTEGER PRIMARY KEY AUTOINCREMENT, unused INTEGER);
CREATE TABLE IF NOT EXISTS lobbies (
  id INTEGER PRIMARY KEY, type INTEGER NOT NULL, member_limit INTEGER NOT NULL,
  joinable INTEGER NOT NULL, owner INTEGER NOT NULL, chat_sequence INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS members (
  account INTEGER PRIMARY KEY, lobby INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS members_lobby ON members(lobby, seq);
CREATE TABLE IF NOT EXISTS lobby_data (
  lobby INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (lobby, key));
CREATE TABLE IF NOT EXISTS member_data (
  lobby INTEGER NOT NULL, account INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY (lobby, account, key));
CREATE TABLE IF NOT EXISTS invites (
  lobby INTEGER NOT NULL, invitee INTEGER NOT NULL, PRIMARY KEY (lobby, invitee));
CREATE TABLE IF NOT EXISTS boards (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, sort INTEGER NOT NULL,
  display INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS board_entries (
  board INTEGER NOT NULL, account INTEGER NOT NULL, score INTEGER NOT NULL, seq INTEGER NOT NULL,
  details BLOB NOT NULL, ugc INTEGER NOT NULL, PRIMARY KEY (board, account));
CREATE INDEX IF NOT EXISTS board_entries_rank ON board_entries (board, score, seq, account);
CREATE INDEX IF NOT EXISTS board_entries_seq ON board_entries (board, seq);
CREATE TABLE IF NOT EXISTS stat_versions (account INTEGER PRIMARY KEY, version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS stats (
  account INTEGER NOT NULL, name TEXT NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL,
  PRIMARY KEY (account, name));
CREATE TABLE IF NOT EXISTS achievements (
  account INTEGER NOT NULL, name TEXT NOT NULL, unlock_time INTEGER NOT NULL, PRIMARY KEY (account, name));
CREATE TABLE IF NOT EXISTS files (
  account INTEGER NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL, size INTEGER NOT NULL,
  timestamp INTEGER NOT NULL, digest BLOB NOT NULL, PRIMARY KEY (account, name));
CREATE TABLE IF NOT EXISTS shared_files (
  handle INTEGER PRIMARY KEY, account INTEGER NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL,
  size INTEGER NOT NULL, digest BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS shared_files_owner ON shared_files (account, name, digest);
CREATE TABLE IF NOT EXISTS friend_asks (
  account INTEGER NOT NULL, friend INTEGER NOT NULL, PRIMARY KEY (account, friend));
)";

// SQLite keeps 64-bit ids as signed integers; the bits are the same.
int64_t AsSigned(uint64_t v) { return static_cast<int64_t>(v); }
// Undoes AsSigned: a stored -1 comes back as 18446744073709551615. Ids with the top bit set are
// negative inside SQL, so they sort before the others there.
uint64_t AsUnsigned(int64_t v) { return static_cast<uint64_t>(v); }

// One prepared statement, bound from left to right and finalized with its scope. Errors don't
// throw: they clear ok_, which stays cleared, and the caller reads it after stepping.
class Statement {
 public:
  // A statement that fails to prepare can still be used: binds do nothing, Step gives false and
  // Run reports the failure, so callers need only one check at the end.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      stmt_ = nullptr;
      ok_ = false;
    }
  }
  // Finalizing a null statement is a no-op, so a failed prepare needs no special case.
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same handle twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Each bind takes the next placeholder, counted from 1, so the chained calls must follow the
  // order of the question marks in the SQL.
  Statement& Int(int64_t v) {
    if (stmt_) sqlite3_bind_int64(stmt_, ++index_, v);
    return *this;
  }
  Statement& Text(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may die before the step. The
    // length is passed, so a zero byte inside the text doesn't cut it short.
    if (stmt_) sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLite never treats a blob and a text as equal, even with the same bytes. A column written
  // through Blob must be searched through Blob too.
  Statement& Blob(const Bytes& v) {
    if (stmt_) sqlite3_bind_blob(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is there; a failed step marks the statement failed.
  bool Step() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE is the normal end. Other codes, such as a broken constraint or a busy database,
    // count as failure.
    if (rc != SQLITE_DONE) ok_ = false;
    return false;
  }
  // For statements that return no rows: a single step carries them to their end.
  bool Run() {
    Step();
    return ok_;
  }
  // Columns count from 0, unlike placeholders, and may be read only after Step gave true.
  int64_t ColInt(int i) const { return sqlite3_column_int64(stmt_, i); }
  std::string ColText(int i) const {
    // Reading as a blob lets this serve both TEXT and BLOB columns and keeps zero bytes. SQLite
    // gives a null pointer for NULL and for an empty blob; both become an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
  }
  bool ok() const { return ok_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
  bool ok_ = true;
};

// The work of one Transact call on the shared connection. A failed statement sets failed_ and the
// method still returns something, often an empty result; Transact then rolls everything back.
// Callers therefore can't tell from an empty result alone whether a row was missing or the read
// failed.
class SqliteTx final : public Tx {
 public:
  explicit SqliteTx(sqlite3* db) : db_(db) {}

  bool failed() const { return failed_; }
  std::vector<StoredEvent>& events() { return events_; }

  std::optional<AccountRow> FindAccountByKey(const Bytes& device_key) override {
    Statement s(db_, "SELECT number, device_key, persona FROM accounts WHERE device_key = ?");
    s.Blob(device_key);
    return ReadAccount(s);
  }
  std::optional<AccountRow> FindAccount(uint32_t number) override {
    Statement s(db_, "SELECT number, device_key, persona FROM accounts WHERE number = ?");
    s.Int(number);
    return ReadAccount(s);
  }
  uint32_t CreateAccount(const Bytes& device_key, const std::string& persona) override {
    Statement s(db_, "INSERT INTO accounts (device_key, persona) VALUES (?, ?)");
    s.Blob(device_key).Text(persona);
    Check(s.Run());
    // number is the rowid of accounts, and Transact holds the connection's mutex, so no other
    // insert can come between. After a failed insert, such as a device key already there, this
    // value means nothing, but the transaction won't be kept.
    return static_cast<uint32_t>(sqlite3_last_insert_rowid(db_));
  }
  void SetPersona(uint32_t number, const std::string& persona) override {
    Statement s(db_, "UPDATE accounts SET persona = ? WHERE number = ?");
    s.Text(persona).Int(number);
    Check(s.Run());
  }

  void PutChallenge(const Bytes& challenge, const Bytes& device_key, int64_t expires_ms) override {
    Statement s(db_, "INSERT INTO challenges (challenge, device_key, expires_ms) VALUES (?, ?, ?)");
    s.Blob(challenge).Blob(device_key).Int(expires_ms);
    Check(s.Run());
  }
  // Deletes the challenge and judges it from the deleted row, so a committed attempt uses it up
  // even when the key is wrong or the time is over. One that expires at exactly now_ms is too
  // late, which matches the <= in PruneChallenges.
  bool TakeChallenge(const Bytes& challenge, const Bytes& device_key, int64_t now_ms) override {
    Statement s(db_, "DELETE FROM challenges WHERE challenge = ? RETURNING device_key, expires_ms");
    s.Blob(challenge);
    if (!s.Step()) {
      // No row is an ordinary answer; only a failed step may spoil the transaction. The other
      // lookups make the same distinction.
      Check(s.ok());
      return false;
    }
    const bool good = s.ColText(0) == device_key && s.ColInt(1) > now_ms;
    // The challenge is the primary key, so there is one row at most; this step takes the DELETE to
    // its end before the statement is finalized.
    s.Step();
    return good;
  }
  void PruneChallenges(int64_t now_ms) override {
    Statement s(db_, "DELETE FROM challenges WHERE expires_ms <= ?");
    s.Int(now_ms);
    Check(s.Run());
  }

  void PutSession(const Bytes& token_hash, uint64_t account, int64_t now_ms) override {
    Statement s(db_, "INSERT INTO sessions (token_hash, account, created_ms) VALUES (?, ?, ?)");
    s.Blob(token_hash).Int(AsSigned(account)).Int(now_ms);
    Check(s.Run());
  }
  std::optional<uint64_t> SessionAccount(const Bytes& token_hash) override {
    Statement s(db_, "SELECT account FROM sessions WHERE token_hash = ?");
    s.Blob(token_hash);
    if (!s.Step()) {
      Check(s.ok());
      return std::nullopt;
    }
    return AsUnsigned(s.ColInt(0));
  }
  void DeleteSession(const Bytes& token_hash) override {
    Statement s(db_, "DELETE FROM sessions WHERE token_hash = ?");
    s.Blob(token_hash);
    Check(s.Run());
  }
  void DeleteSessionsOf(uint64_t account) override {
    Statement s(db_, "DELETE FROM sessions WHERE account = ?");
    s.Int(AsSigned(account));
    Check(s.Run());
  }

  bool HasSession(uint64_t account) override {
    Statement s(db_, "SELECT 1 FROM sessions WHERE account = ? LIMIT 1");
    s.Int(AsSigned(account));
    const bool found = s.Step();
    Check(s.ok());
    return found;
  }

  // The counter is SQLite's own AUTOINCREMENT record, which outlives the rows. With row 7 in the
  // table, the insert makes 8 and the delete removes 7, so the table stays at one row. The
  // clearing at start leaves this table alone, so numbers go on rising across restarts. Only a
  // rollback can make a number come up again.
  uint32_t NextLobbyNumber() override {
    Statement s(db_, "INSERT INTO lobby_numbers (unused) VALUES (NULL)");
    Check(s.Run());
    const auto number = sqlite3_last_insert_rowid(db_);
    Statement d(db_, "DELETE FROM lobby_numbers WHERE number < ?");
    d.Int(number);
    Check(d.Run());
    return static_cast<uint32_t>(number);
  }
  void InsertLobby(const LobbyRow& l) override {
    Statement s(db_, "INSERT INTO lobbies (id, type, member_limit, joinable, owner, chat_sequence) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    s.Int(AsSigned(l.id)).Int(l.type).Int(l.member_limit).Int(l.joinable ? 1 : 0)
        .Int(AsSigned(l.owner)).Int(l.chat_sequence);
    Check(s.Run());
  }
  std::optional<LobbyRow> LockLobby(uint64_t id) override {
    // The whole database is locked for the transaction (BEGIN IMMEDIATE).
    Statement s(db_, "SELECT id, type, member_limit, joinable, owner, chat_sequence FROM lobbies WHERE id = ?");
    s.Int(AsSigned(id));
    if (!s.Step()) {
      Check(s.ok());
      return std::nullopt;
    }
    // The columns are read by position, in the order of the SELECT; a column added there must go
    // at the end or shift these indexes. OpenLobbies reads the same order.
    LobbyRow l;
    l.id = AsUnsigned(s.ColInt(0));
    l.type = static_cast<int32_t>(s.ColInt(1));
    l.member_limit = static_cast<int32_t>(s.ColInt(2));
    l.joinable = s.ColInt(3) != 0;
    l.owner = AsUnsigned(s.ColInt(4));
    l.chat_sequence = static_cast<uint32_t>(s.ColInt(5));
    return l;
  }
  // Writes all fields except the id, so pass a row read by LockLobby in this transaction, or newer
  // values are overwritten. An id that isn't there changes nothing and is no failure.
  void UpdateLobby(const LobbyRow& l) override {
    Statement s(db_, "UPDATE lobbies SET type = ?, member_limit = ?, joinable = ?, owner = ?, chat_sequence = ? "
                     "WHERE id = ?");
    s.Int(l.type).Int(l.member_limit).Int(l.joinable ? 1 : 0).Int(AsSigned(l.owner)).Int(l.chat_sequence)
        .Int(AsSigned(l.id));
    Check(s.Run());
  }
  // The schema has no foreign keys, so nothing cascades. A new table with rows per lobby needs a
  // line here and one in the clearing at start.
  void DeleteLobby(uint64_t id) override {
    for (const char* sql : {"DELETE FROM lobbies WHERE id = ?", "DELETE FROM members WHERE lobby = ?",
                            "DELETE FROM lobby_data WHERE lobby = ?", "DELETE FROM member_data WHERE lobby = ?",
                            "DELETE FROM invites WHERE lobby = ?"}) {
      Statement s(db_, sql);
      s.Int(AsSigned(id));
      Check(s.Run());
    }
  }

  // Gives members in the order they joined. The mask 4294967295 keeps the low 32 bits of the id,
  // which are the account number: 12884901893 is 3 * 2^32 + 5 and finds account 5. The left join
  // with COALESCE keeps a member with no account row, under an empty persona, so the count stays
  // right.
  std::vector<MemberRow> Members(uint64_t lobby) override {
    Statement s(db_, "SELECT m.account, COALESCE(a.persona, '') FROM members m "
                     "LEFT JOIN accounts a ON a.number = (m.account & 4294967295) "
                     "WHERE m.lobby = ? ORDER BY m.seq");
    s.Int(AsSigned(lobby));
    std::vector<MemberRow> out;
    while (s.Step()) out.push_back({AsUnsigned(s.ColInt(0)), s.ColText(1)});
    Check(s.ok());
    return out;
  }
  std::optional<uint64_t> LobbyOf(uint64_t account) override {
    Statement s(db_, "SELECT lobby FROM members WHERE account = ?");
    s.Int(AsSigned(account));
    if (!s.Step()) {
      Check(s.ok());
      return std::nullopt;
    }
    return AsUnsigned(s.ColInt(0));
  }
  // The next seq is taken over all lobbies, not just this one: with 3 and 7 in the table it is 8,
  // and in an empty table 1. Within a lobby a later member thus sorts after those present. An
  // account that is still in a lobby breaks the primary key and fails the transaction, so it must
  // be removed first.
  void AddMember(uint64_t lobby, uint64_t account) override {
    Statement s(db_, "INSERT INTO members (account, lobby, seq) "
                     "VALUES (?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM members))");
    s.Int(AsSigned(account)).Int(AsSigned(lobby));
    Check(s.Run());
  }
  // The member's data goes too, so someone who comes back starts without old values. The lobby row
  // isn't touched: a new owner or the end of an empty lobby is up to the caller.
  void RemoveMember(uint64_t lobby, uint64_t account) override {
    for (const char* sql : {"DELETE FROM members WHERE lobby = ? AND account = ?",
                            "DELETE FROM member_data WHERE lobby = ? AND account = ?"}) {
      Statement s(db_, sql);
      s.Int(AsSigned(lobby)).Int(AsSigned(account));
      Check(s.Run());
    }
  }

  std::vector<KeyValueRow> LobbyData(uint64_t lobby) override {
    Statement s(db_, "SELECT key, value FROM lobby_data WHERE lobby = ? ORDER BY key");
    s.Int(AsSigned(lobby));
    return ReadPairs(s);
  }
  // Replaces the value if the key is there. An empty value is stored as such; removing a key takes
  // DeleteLobbyData.
  void SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value) override {
    Statement s(db_, "INSERT INTO lobby_data (lobby, key, value) VALUES (?, ?, ?) "
                     "ON CONFLICT (lobby, key) DO UPDATE SET value = excluded.value");
    s.Int(AsSigned(lobby)).Text(key).Text(value);
    Check(s.Run());
  }
  void DeleteLobbyData(uint64_t lobby, const std::string& key) override {
    Statement s(db_, "DELETE FROM lobby_data WHERE lobby = ? AND key = ?");
    s.Int(AsSigned(lobby)).Text(key);
    Check(s.Run());
  }
  std::vector<KeyValueRow> MemberData(uint64_t lobby, uint64_t account) override {
    Statement s(db_, "SELECT key, value FROM member_data WHERE lobby = ? AND account = ? ORDER BY key");
    s.Int(AsSigned(lobby)).Int(AsSigned(account));
    return ReadPairs(s);
  }
  void SetMemberData(uint64_t lobby, uint64_t account, const std::string& key,
                     const std::string& value) override {
    Statement s(db_, "INSERT INTO member_data (lobby, account, key, value) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT (lobby, account, key) DO UPDATE SET value = excluded.value");
    s.Int(AsSigned(lobby)).Int(AsSigned(account)).Text(key).Text(value);
    Check(s.Run());
  }

  // A second invite of the same account is ignored rather than failing on the primary key.
  // HasInvite doesn't use the invite up; it stays until the lobby is deleted.
  void AddInvite(uint64_t lobby, uint64_t invitee) override {
    Statement s(db_, "INSERT OR IGNORE INTO invites (lobby, invitee) VALUES (?, ?)");
    s.Int(AsSigned(lobby)).Int(AsSigned(invitee));
    Check(s.Run());
  }
  bool HasInvite(uint64_t lobby, uint64_t invitee) override {
    Statement s(db_, "SELECT 1 FROM invites WHERE lobby = ? AND invitee = ?");
    s.Int(AsSigned(lobby)).Int(AsSigned(invitee));
    const bool found = s.Step();
    Check(s.ok());
    return found;
  }

  // Lists joinable lobbies of types 2 and 3 with room left: with a limit of 4, three members pass
  // and four don't. The list of strings is not used here.
  std::vector<OpenLobbyRow> OpenLobbies(const std::vector<std::string>&) override {
    std::vector<OpenLobbyRow> out;
    Statement s(db_,
                "SELECT l.id, l.type, l.member_limit, l.joinable, l.owner, l.chat_sequence FROM lobbies l "
                "WHERE l.joinable = 1 AND l.type IN (2, 3) "
                "AND (SELECT COUNT(*) FROM members m WHERE m.lobby = l.id) < l.member_limit ORDER BY l.id");
    while (s.Step()) {
      OpenLobbyRow row;
      row.lobby.id = AsUnsigned(s.ColInt(0));
      row.lobby.type = static_cast<int32_t>(s.ColInt(1));
      row.lobby.member_limit = static_cast<int32_t>(s.ColInt(2));
      row.lobby.joinable = s.ColInt(3) != 0;
      row.lobby.owner = AsUnsigned(s.ColInt(4));
      row.lobby.chat_sequence = static_cast<uint32_t>(s.ColInt(5));
      out.push_back(std::move(row));
    }
    // A failed step ends the loop just as the last row does, so only this check tells a cut list
    // from a full one.
    Check(s.ok());
    // In-process reads are cheap: every lobby comes whole.
    for (auto& row : out) {
      row.data = LobbyData(row.lobby.id);
      for (const auto& m : Members(row.lobby.id)) row.members.push_back(m.account);
      row.member_count = static_cast<int32_t>(row.members.size());
    }
    return out;
  }
  // Reads the data and members of the given lobbies afresh. OpenLobbies has filled the members
  // already, so without the clear each would be listed twice.
  void LobbyDetails(std::vector<OpenLobbyRow>* lobbies) override {
    for (auto& row : *lobbies) {
      row.data = LobbyData(row.lobby.id);
      row.members.clear();
      for (const auto& m : Members(row.lobby.id)) row.members.push_back(m.account);
    }
  }

  // Only collected here. Transact hands the events on after COMMIT, so no one hears of a change
  // that was rolled back.
  void Emit(const StoredEvent& event) override { events_.push_back(event); }

  // Runs any SQL with parameters bound in order and copies all rows out, so the result stays valid
  // after the statement is gone. Failure shows as an empty result plus failed_.
  std::vector<SqlRow> Query(const char* sql, const std::vector<SqlValue>& params) override {
    std::vector<SqlRow> rows;
    // After one failure the transaction is lost anyway, so later queries skip the database. Code
    // that writes in a row needn't check each call.
    if (failed_) return rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
      failed_ = true;
      return rows;
    }
    int index = 0;
    for (const auto& p : params) {
      ++index;
      switch (p.kind) {
        case SqlValue::Kind::kNull: sqlite3_bind_null(st, index); break;
        case SqlValue::Kind::kInt: sqlite3_bind_int64(st, index, p.number); break;
        case SqlValue::Kind::kText:
          sqlite3_bind_text64(st, index, p.bytes.data(), p.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          break;
        case SqlValue::Kind::kBlob:
          // An empty byte string stays a byte string, never a NULL.
          if (p.bytes.empty()) {
            sqlite3_bind_zeroblob(st, index, 0);
          } else {
            sqlite3_bind_blob64(st, index, p.bytes.data(), p.bytes.size(), SQLITE_TRANSIENT);
          }
          break;
      }
    }
    int rc = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const int n = sqlite3_column_count(st);
      SqlRow row(static_cast<size_t>(n));
      for (int c = 0; c < n; ++c) {
        auto& v = row[static_cast<size_t>(c)];
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER:
          // A float column is cut to a whole number, 2.9 to 2. Callers that need the fraction must
          // store it another way, as stats.cpp does with the bits of a float.
          case SQLITE_FLOAT: v = SqlValue::Int(sqlite3_column_int64(st, c)); break;
          case SQLITE_NULL: break;
          default: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
            const auto len = static_cast<size_t>(sqlite3_column_bytes(st, c));
            v.kind = sqlite3_column_type(st, c) == SQLITE_TEXT ? SqlValue::Kind::kText : SqlValue::Kind::kBlob;
            if (p) v.bytes.assign(p, len);
          }
        }
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
      // Rows read before the error are dropped, so part of a result can't pass for all of it.
      failed_ = true;
      rows.clear();
    }
    sqlite3_finalize(st);
    return rows;
  }
  // BEGIN IMMEDIATE already holds the whole database.
  void LockAccount(uint64_t) override {}

 private:
  // Goes only from false to true; a later success can't hide an earlier failure.
  void Check(bool ok) {
    if (!ok) failed_ = true;
  }
  // Expects number, device_key and persona in that order, as both account lookups select them.
  std::optional<AccountRow> ReadAccount(Statement& s) {
    if (!s.Step()) {
      Check(s.ok());
      return std::nullopt;
    }
    AccountRow a;
    a.number = static_cast<uint32_t>(s.ColInt(0));
    a.device_key = s.ColText(1);
    a.persona = s.ColText(2);
    return a;
  }
  std::vector<KeyValueRow> ReadPairs(Statement& s) {
    std::vector<KeyValueRow> out;
    while (s.Step()) out.push_back({s.ColText(0), s.ColText(1)});
    Check(s.ok());
    return out;
  }

  sqlite3* db_;
  bool failed_ = false;
  std::vector<StoredEvent> events_;
};

// Owns the connection and closes it at the end. mutex_ keeps one transaction at a time on it,
// which BEGIN needs, since SQLite doesn't nest transactions.
class SqliteStorage final : public Storage {
 public:
  explicit SqliteStorage(sqlite3* db) : db_(db) {}
  ~SqliteStorage() override { sqlite3_close(db_); }

  // Runs fn inside a transaction and commits if fn gives true and no statement failed. False means
  // nothing was kept, whichever step stopped it. fn must not call Transact or Ping itself: both
  // take mutex_, which this thread already holds.
  bool Transact(const std::function<bool(Tx&)>& fn) override {
    std::vector<StoredEvent> events;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // IMMEDIATE takes the write lock now rather than at the first write, so what fn reads can't
      // be changed by another connection before it writes. If the lock can't be had, fn is never
      // called.
      if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
      SqliteTx tx(db_);
      // fn stands first because failed() has its final value only after fn has run.
      const bool keep = fn(tx) && !tx.failed();
      if (!keep || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Also needed after a failed COMMIT, which can leave the transaction open and make the
        // next BEGIN fail.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
      }
      // Taken out here because tx ends with this block, while delivery waits until mutex_ is free.
      events = std::move(tx.events());
    }
    // Delivered in commit order: the sink only queues, so holding this
    // order lock while it runs costs little.
    std::lock_guard<std::mutex> lock(deliver_mutex_);
    // The sink runs without mutex_, so a slow one doesn't hold up other transactions' database
    // work. It must not call Transact, which would want deliver_mutex_ again on the same thread.
    if (sink_) {
      for (const auto& e : events) sink_(e);
    }
    return true;
  }
  void SetEventSink(EventSink sink) override { sink_ = std::move(sink); }
  bool Shared() const override { return false; }
  // Takes the same mutex, so it waits for a running transaction instead of stepping into it.
  bool Ping() override {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement s(db_, "SELECT 1");
    return s.Step();
  }

 private:
  sqlite3* db_;
  std::mutex mutex_;
  std::mutex deliver_mutex_;
  EventSink sink_;
};

}  // namespace

// Opens the file, checks its schema version, creates what is lacking and clears the last run's
// state, in that order. On failure it returns null with the reason in error, if given, and the
// handle is closed.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    if (error) *error = "cannot open the database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite can hand back a handle even when opening fails, and it must still be closed; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // A lock held by another connection is waited for up to 5 seconds before a statement gives up as
  // busy.
  sqlite3_busy_timeout(db, 5000);
  // The message belongs to the connection, so it is read before the close.
  auto fail = [&](const std::string& what) -> std::unique_ptr<Storage> {
    if (error) *error = what + " in " + path + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  };
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("cannot set the journal mode");
  }
  int version = 0;
  {
    // A new file reports 0. The inner block finalizes the statement before the schema is changed.
    Statement s(db, "PRAGMA user_version");
    if (s.Step()) version = static_cast<int>(s.ColInt(0));
  }
  // Must come before the migration, which would otherwise stamp a newer file, say 4, with 3.
  // SQLite has no error to report here, so fail isn't used.
  if (version > kSqliteSchemaVersion) {
    if (error) {
      *error = "the database " + path + " was made by a newer server (schema " + std::to_string(version) + ")";
    }
    sqlite3_close(db);
    return nullptr;
  }
  // Tables and version number change in one transaction, so a break halfway leaves the old version
  // with the old tables. A version 1 file goes straight to 3, since the new tables are simply
  // added.
  const std::string migrate = std::string("BEGIN; ") + kSqliteSchema + "PRAGMA user_version = " +
                              std::to_string(kSqliteSchemaVersion) + "; COMMIT;";
  if (sqlite3_exec(db, migrate.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("cannot migrate the schema");
  }
  // Nobody of an earlier run is still connected: their lobbies and
  // sessions went with it.
  if (sqlite3_exec(db, "DELETE FROM lobbies; DELETE FROM members; DELETE FROM lobby_data; DELETE FROM member_data; "
                       "DELETE FROM invites; DELETE FROM sessions; DELETE FROM challenges;",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("cannot clear the last run's lobbies");
  }
  // From here the storage object owns the handle, and its destructor closes it.
  return std::make_unique<SqliteStorage>(db);
}

}  // namespace vrkserver
