// PostgreSQL storage: several server processes share one database. Lobbies
// and their data live there (unlogged tables: they are worth nothing after
// a crash of the database, and their writes are the busiest), accounts and
// sessions in ordinary ones. Events are rows; the transaction that writes
// one notifies its id, and every process's listener reads it and hands it
// to its sink, so a member on another process hears of a change as soon as
// it has committed. Every statement is parameterised.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "storage.h"

namespace vrkserver {

namespace {

// 1: accounts, sessions, lobbies. 2: boards, statistics, achievements,
// cloud files and shared files. 3: friends, stream holders and heartbeats.
constexpr int kPgSchemaVersion = 3;
// Emit passes this name to pg_notify as a parameter, while Listen spells it out inside its LISTEN
// statements, since LISTEN takes an identifier and no parameter. The two must change together, or
// events are written and no listener wakes.
constexpr const char* kEventChannel = "vrkgame_events";
// Events are read by their id when the notification arrives, within
// milliseconds; a minute is ample for a listener that reconnected.
constexpr int64_t kEventKeepMs = 60000;

// Migrate runs this list once, on a database at version 0, and skips it from then on. A change to
// these tables therefore goes into a later list with a new version, not here. Two rules rest on
// the keys: members has account as its primary key, so an account is in at most one lobby, and its
// seq keeps the order of joining.
const char* const kPgSchemaV1[] = {
    "CREATE TABLE accounts (number SERIAL PRIMARY KEY, device_key BYTEA NOT NULL UNIQUE, persona TEXT NOT NULL)",
    "CREATE UNLOGGED TABLE challenges (challenge BYTEA PRIMARY KEY, device_key BYTEA NOT NULL, "
    "expires_ms BIGINT NOT NULL)",
    "CREATE TABLE sessions (token_hash BYTEA PRIMARY KEY, account BIGINT NOT NULL, created_ms BIGINT NOT NULL)",
    "CREATE INDEX sessions_account ON sessions (account)",
    "CREATE SEQUENCE lobby_numbers AS BIGINT MINVALUE 1 MAXVALUE 4294967295 CYCLE",
    "CREATE UNLOGGED TABLE lobbies (id BIGINT PRIMARY KEY, type INT NOT NULL, member_limit INT NOT NULL, "
    "joinable BOOLEAN NOT NULL, owner BIGINT NOT NULL, chat_sequence BIGINT NOT NULL)",
    "CREATE UNLOGGED TABLE members (account BIGINT PRIMARY KEY, lobby BIGINT NOT NULL, seq BIGSERIAL)",
    "CREATE INDEX members_lobby ON members (lobby, seq)",
    "CREATE UNLOGGED TABLE lobby_data (lobby BIGINT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (lobby, key))",
    "CREATE UNLOGGED TABLE member_data (lobby BIGINT NOT NULL, account BIGINT NOT NULL, key TEXT NOT NULL, "
    "value TEXT NOT NULL, PRIMARY KEY (lobby, account, key))",
    "CREATE UNLOGGED TABLE invites (lobby BIGINT NOT NULL, invitee BIGINT NOT NULL, PRIMARY KEY (lobby, invitee))",
    "CREATE UNLOGGED TABLE events (id BIGSERIAL PRIMARY KEY, recipients BYTEA NOT NULL, "
    "keep_session BYTEA NOT NULL, body BYTEA NOT NULL, created_ms BIGINT NOT NULL)",
};

// Kept records are ordinary (logged) tables: an acknowledged write
// outlives a crash of the database.
const char* const kPgSchemaV2[] = {
    "CREATE TABLE boards (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE, sort INT NOT NULL, "
    "display INT NOT NULL)",
    "CREATE TABLE board_entries (board BIGINT NOT NULL, account BIGINT NOT NULL, score BIGINT NOT NULL, "
    "seq BIGINT NOT NULL, details BYTEA NOT NULL, ugc BIGINT NOT NULL, PRIMARY KEY (board, account))",
    "CREATE INDEX board_entries_rank ON board_entries (board, score, seq, account)",
    "CREATE INDEX board_entries_seq ON board_entries (board, seq)",
    "CREATE TABLE stat_versions (account BIGINT PRIMARY KEY, version BIGINT NOT NULL)",
    "CREATE TABLE stats (account BIGINT NOT NULL, name TEXT NOT NULL, kind INT NOT NULL, value BIGINT NOT NULL, "
    "PRIMARY KEY (account, name))",
    "CREATE TABLE achievements (account BIGINT NOT NULL, name TEXT NOT NULL, unlock_time BIGINT NOT NULL, "
    "PRIMARY KEY (account, name))",
    "CREATE TABLE files (account BIGINT NOT NULL, name TEXT NOT NULL, data BYTEA NOT NULL, size BIGINT NOT NULL, "
    "timestamp BIGINT NOT NULL, digest BYTEA NOT NULL, PRIMARY KEY (account, name))",
    "CREATE TABLE shared_files (handle BIGINT PRIMARY KEY, account BIGINT NOT NULL, name TEXT NOT NULL, "
    "data BYTEA NOT NULL, size BIGINT NOT NULL, digest BYTEA NOT NULL)",
    "CREATE INDEX shared_files_owner ON shared_files (account, name, digest)",
};

// Friends; and which process holds each session's event stream, with the
// processes' heartbeats, so the clients of a crashed one leave their lobbies.
const char* const kPgSchemaV3[] = {
    "CREATE TABLE friend_asks (account BIGINT NOT NULL, friend BIGINT NOT NULL, PRIMARY KEY (account, friend))",
    "ALTER TABLE sessions ADD COLUMN process BIGINT NOT NULL DEFAULT 0",
    "CREATE INDEX sessions_process ON sessions (process)",
    "CREATE UNLOGGED TABLE server_processes (id BIGINT PRIMARY KEY, beat_ms BIGINT NOT NULL)",
};

// Wall-clock time, because the value is stored and compared by other processes on the same
// database; a steady clock has no epoch they would share.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// BIGINT is signed, so an unsigned id goes in with its bits unchanged and the readers cast it
// back: 0xFFFFFFFFFFFFFFFF is sent as "-1", read as -1 and cast to the same id.
std::string Dec(uint64_t v) { return std::to_string(static_cast<int64_t>(v)); }
std::string Dec(int64_t v) { return std::to_string(v); }

// Eight bytes for an id, highest byte first, with no count in front: the id 258 becomes six zero
// bytes, then 1 and 2. An empty list gives empty bytes. UnpackIds must keep the same layout, as
// other processes read what this one wrote.
Bytes PackIds(const std::vector<uint64_t>& ids) {
  Bytes out;
  out.reserve(ids.size() * 8);
  for (uint64_t id : ids) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((id >> shift) & 0xFF));
  }
  return out;
}

// The inverse of PackIds. The number of ids follows from the length, and a tail shorter than eight
// bytes is dropped: 20 bytes give two ids and the last four are ignored.
std::vector<uint64_t> UnpackIds(const Bytes& bytes) {
  std::vector<uint64_t> out;
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    uint64_t v = 0;
    // The cast to uint8_t matters where char is signed: a byte of 0xFF would otherwise widen to
    // all ones and overwrite the higher bytes already gathered in v.
    for (size_t j = 0; j < 8; ++j) v = (v << 8) | static_cast<uint8_t>(bytes[i + j]);
    out.push_back(v);
  }
  return out;
}

// One parameter: text, or raw bytes for a BYTEA column.
struct Param {
  std::string value;
  bool binary = false;
};
Param Bin(const Bytes& b) { return {b, true}; }
Param Txt(const std::string& s) { return {s, false}; }
Param Id(uint64_t v) { return {Dec(v), false}; }
Param Num(int64_t v) { return {Dec(v), false}; }

// Column types the record tables read back (pg_type's oids).
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kByteaOid = 17;

// Owns one PGresult and frees it once, so it can be moved but not copied. A null result is
// allowed: libpq reports it as a fatal error and PQclear ignores it, so it reads as a failed
// statement with no rows. Run relies on this for statements it does not send.
class PgResult {
 public:
  explicit PgResult(PGresult* r) : r_(r) {}
  ~PgResult() { PQclear(r_); }
  PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;

  // libpq has two successes: COMMAND_OK for a statement that returns no row set, and TUPLES_OK for
  // one that does, even if the set is empty.
  bool ok() const {
    const auto s = PQresultStatus(r_);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  // The five-character SQLSTATE of an error. It is empty when there is none, as after a success or
  // a lost connection, and Retryable takes an empty state as final.
  std::string state() const {
    const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
  }
  // A failed statement counts as zero rows, so callers that test only rows() treat it as nothing
  // found. The readers below do no such check: they need a successful result and a row and column
  // within range.
  int rows() const { return ok() ? PQntuples(r_) : 0; }
  int columns() const { return ok() ? PQnfields(r_) : 0; }
  bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  Oid Type(int col) const { return PQftype(r_, col); }
  // Results come in text format (the last argument in Exec), so numbers are parsed from decimal
  // digits.
  int64_t Int(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
  bool Bool(int row, int col) const { return PQgetvalue(r_, row, col)[0] == 't'; }
  std::string Text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col)));
  }
  // In text format a BYTEA value arrives escaped, for example as \x0aff for the two bytes 0A FF.
  // libpq decodes it into a buffer of its own, which has to go back through PQfreemem. If it
  // cannot allocate that buffer, the value reads as empty.
  Bytes Blob(int row, int col) const {
    size_t n = 0;
    unsigned char* p = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, col)), &n);
    if (!p) return {};
    Bytes out(reinterpret_cast<const char*>(p), n);
    PQfreemem(p);
    return out;
  }

 private:
  PGresult* r_;
};

// Runs one statement and waits for its result, whose status the caller must check. The arrays hold
// pointers into params, which is enough because the call returns only when the statement is over.
// libpq uses the lengths for binary values only; text ones are read up to the terminating zero
// that std::string keeps.
PgResult Exec(PGconn* conn, const char* sql, const std::vector<Param>& params = {}) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const auto& p : params) {
    values.push_back(p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  // With no parameter types given, the server infers them from the statement, so "5" sent as text
  // serves a BIGINT column. The final 0 asks for text results, which the readers of PgResult
  // expect.
  return PgResult(PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, values.data(), lengths.data(),
                               formats.data(), 0));
}

// The database's message without the connection string (which may hold a
// password); libpq's messages name the host and port at most.
std::string PgError(PGconn* conn) {
  // libpq ends its messages with a newline; it is trimmed so that the text can close a one-line
  // error.
  std::string msg = conn ? PQerrorMessage(conn) : "out of memory";
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

// The statements of one transaction on a borrowed connection. It neither begins nor ends the
// transaction: Transact does, and ReadOne runs it without one. Methods do not report errors
// themselves. The first failure is remembered in failed_, and from then on reads give empty, zero
// or nullopt, so a result means something only if failed() is still false at the end.
class PgTx final : public Tx {
 public:
  explicit PgTx(PGconn* conn) : conn_(conn) {}

  bool failed() const { return failed_; }
  // The SQLSTATE of the first failure, by which Transact decides whether to run the whole function
  // again.
  const std::string& state() const { return state_; }

  std::optional<AccountRow> FindAccountByKey(const Bytes& device_key) override {
    return ReadAccount(Run("SELECT number, device_key, persona FROM accounts WHERE device_key = $1",
                           {Bin(device_key)}));
  }
  std::optional<AccountRow> FindAccount(uint32_t number) override {
    return ReadAccount(Run("SELECT number, device_key, persona FROM accounts WHERE number = $1", {Num(number)}));
  }
  uint32_t CreateAccount(const Bytes& device_key, const std::string& persona) override {
    // A device key that already has an account breaks the UNIQUE rule and fails the whole
    // transaction, not just this call. The return value 0 stands for failure; SERIAL numbers start
    // at 1.
    auto r = Run("INSERT INTO accounts (device_key, persona) VALUES ($1, $2) RETURNING number",
                 {Bin(device_key), Txt(persona)});
    return r.rows() == 1 ? static_cast<uint32_t>(r.Int(0, 0)) : 0;
  }
  void SetPersona(uint32_t number, const std::string& persona) override {
    Run("UPDATE accounts SET persona = $1 WHERE number = $2", {Txt(persona), Num(number)});
  }

  void PutChallenge(const Bytes& challenge, const Bytes& device_key, int64_t expires_ms) override {
    Run("INSERT INTO challenges (challenge, device_key, expires_ms) VALUES ($1, $2, $3)",
        {Bin(challenge), Bin(device_key), Num(expires_ms)});
  }
  // Deleting and reading in one statement makes a challenge good for one use: of two transactions
  // taking it at once, only one gets the row back. The row goes even when the key is wrong or the
  // time is over, provided the caller lets the transaction commit. A challenge that expires at
  // 1000 is refused at 1000.
  bool TakeChallenge(const Bytes& challenge, const Bytes& device_key, int64_t now_ms) override {
    auto r = Run("DELETE FROM challenges WHERE challenge = $1 RETURNING device_key, expires_ms", {Bin(challenge)});
    return r.rows() == 1 && r.Blob(0, 0) == device_key && r.Int(0, 1) > now_ms;
  }
  // The test is the exact opposite of the one in TakeChallenge, so a challenge that could still be
  // taken is not pruned.
  void PruneChallenges(int64_t now_ms) override {
    Run("DELETE FROM challenges WHERE expires_ms <= $1", {Num(now_ms)});
  }

  void PutSession(const Bytes& token_hash, uint64_t account, int64_t now_ms) override {
    Run("INSERT INTO sessions (token_hash, account, created_ms) VALUES ($1, $2, $3)",
        {Bin(token_hash), Id(account), Num(now_ms)});
  }
  std::optional<uint64_t> SessionAccount(const Bytes& token_hash) override {
    auto r = Run("SELECT account FROM sessions WHERE token_hash = $1", {Bin(token_hash)});
    if (r.rows() != 1) return std::nullopt;
    return static_cast<uint64_t>(r.Int(0, 0));
  }
  void DeleteSession(const Bytes& token_hash) override {
    Run("DELETE FROM sessions WHERE token_hash = $1", {Bin(token_hash)});
  }
  void DeleteSessionsOf(uint64_t account) override {
    Run("DELETE FROM sessions WHERE account = $1", {Id(account)});
  }

  // An account may have several sessions; LIMIT 1 keeps the comparison with one row correct and
  // ends the search at the first.
  bool HasSession(uint64_t account) override {
    return Run("SELECT 1 FROM sessions WHERE account = $1 LIMIT 1", {Id(account)}).rows() == 1;
  }

  // A sequence does not roll back, so an undone or repeated transaction leaves a gap in the
  // numbers. The sequence's maximum fits 32 bits, and after it the count starts again at 1, so
  // numbers are unique only within one cycle. 0 means the statement failed.
  uint32_t NextLobbyNumber() override {
    auto r = Run("SELECT nextval('lobby_numbers')");
    return r.rows() == 1 ? static_cast<uint32_t>(r.Int(0, 0)) : 0;
  }
  void InsertLobby(const LobbyRow& l) override {
    Run("INSERT INTO lobbies (id, type, member_limit, joinable, owner, chat_sequence) "
        "VALUES ($1, $2, $3, $4, $5, $6)",
        {Id(l.id), Num(l.type), Num(l.member_limit), Txt(l.joinable ? "true" : "false"), Id(l.owner),
         Num(l.chat_sequence)});
  }
  // The row lock makes other transactions that lock or update this lobby wait until this one ends,
  // in whichever process they run. Reading here, changing the row and writing it with UpdateLobby
  // therefore loses no update. Under ReadOne the lock would be gone as soon as the statement
  // ended.
  std::optional<LobbyRow> LockLobby(uint64_t id) override {
    auto r = Run("SELECT id, type, member_limit, joinable, owner, chat_sequence FROM lobbies WHERE id = $1 "
                 "FOR UPDATE",
                 {Id(id)});
    if (r.rows() != 1) return std::nullopt;
    return ReadLobby(r, 0);
  }
  void UpdateLobby(const LobbyRow& l) override {
    Run("UPDATE lobbies SET type = $1, member_limit = $2, joinable = $3, owner = $4, chat_sequence = $5 "
        "WHERE id = $6",
        {Num(l.type), Num(l.member_limit), Txt(l.joinable ? "true" : "false"), Id(l.owner), Num(l.chat_sequence),
         Id(l.id)});
  }
  // The tables have no foreign keys, so nothing cascades: a new table with rows for a lobby needs
  // its own DELETE in this list, or its rows outlive the lobby.
  void DeleteLobby(uint64_t id) override {
    for (const char* sql : {"DELETE FROM lobbies WHERE id = $1", "DELETE FROM members WHERE lobby = $1",
                            "DELETE FROM lobby_data WHERE lobby = $1", "DELETE FROM member_data WHERE lobby = $1",
                            "DELETE FROM invites WHERE lobby = $1"}) {
      Run(sql, {Id(id)});
    }
  }

  // Members in the order they joined. The low 32 bits of a member's id are the account number, so
  // id 0x100000005 joins to accounts.number 5. The LEFT JOIN with COALESCE keeps a member whose
  // account row is absent, with an empty persona, where a plain join would drop it from the lobby.
  std::vector<MemberRow> Members(uint64_t lobby) override {
    auto r = Run("SELECT m.account, COALESCE(a.persona, '') FROM members m "
                 "LEFT JOIN accounts a ON a.number = (m.account & 4294967295) "
                 "WHERE m.lobby = $1 ORDER BY m.seq",
                 {Id(lobby)});
    std::vector<MemberRow> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back({static_cast<uint64_t>(r.Int(i, 0)), r.Text(i, 1)});
    return out;
  }
  std::optional<uint64_t> LobbyOf(uint64_t account) override {
    auto r = Run("SELECT lobby FROM members WHERE account = $1", {Id(account)});
    if (r.rows() != 1) return std::nullopt;
    return static_cast<uint64_t>(r.Int(0, 0));
  }
  // Fails the transaction if the account is in a lobby already, this one or another, because
  // account is the table's primary key. The old membership has to be removed first.
  void AddMember(uint64_t lobby, uint64_t account) override {
    Run("INSERT INTO members (account, lobby) VALUES ($1, $2)", {Id(account), Id(lobby)});
  }
  // The member's data goes too; otherwise it would show up again if the account rejoined the
  // lobby.
  void RemoveMember(uint64_t lobby, uint64_t account) override {
    Run("DELETE FROM members WHERE lobby = $1 AND account = $2", {Id(lobby), Id(account)});
    Run("DELETE FROM member_data WHERE lobby = $1 AND account = $2", {Id(lobby), Id(account)});
  }

  std::vector<KeyValueRow> LobbyData(uint64_t lobby) override {
    return ReadPairs(Run("SELECT key, value FROM lobby_data WHERE lobby = $1 ORDER BY key", {Id(lobby)}));
  }
  void SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value) override {
    Run("INSERT INTO lobby_data (lobby, key, value) VALUES ($1, $2, $3) "
        "ON CONFLICT (lobby, key) DO UPDATE SET value = EXCLUDED.value",
        {Id(lobby), Txt(key), Txt(value)});
  }
  void DeleteLobbyData(uint64_t lobby, const std::string& key) override {
    Run("DELETE FROM lobby_data WHERE lobby = $1 AND key = $2", {Id(lobby), Txt(key)});
  }
  std::vector<KeyValueRow> MemberData(uint64_t lobby, uint64_t account) override {
    return ReadPairs(Run("SELECT key, value FROM member_data WHERE lobby = $1 AND account = $2 ORDER BY key",
                         {Id(lobby), Id(account)}));
  }
  void SetMemberData(uint64_t lobby, uint64_t account, const std::string& key,
                     const std::string& value) override {
    Run("INSERT INTO member_data (lobby, account, key, value) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (lobby, account, key) DO UPDATE SET value = EXCLUDED.value",
        {Id(lobby), Id(account), Txt(key), Txt(value)});
  }

  // A second invite to the same person changes nothing. Without ON CONFLICT the duplicate key
  // would fail the whole transaction.
  void AddInvite(uint64_t lobby, uint64_t invitee) override {
    Run("INSERT INTO invites (lobby, invitee) VALUES ($1, $2) ON CONFLICT DO NOTHING", {Id(lobby), Id(invitee)});
  }
  bool HasInvite(uint64_t lobby, uint64_t invitee) override {
    return Run("SELECT 1 FROM invites WHERE lobby = $1 AND invitee = $2", {Id(lobby), Id(invitee)}).rows() == 1;
  }

  // Lists joinable lobbies of types 2 and 3 that have a free place, each with its member count and
  // the data under the given keys. The member lists stay unfilled here; LobbyDetails reads them
  // for the lobbies it is given.
  std::vector<OpenLobbyRow> OpenLobbies(const std::vector<std::string>& keys) override {
    // Two reads, not one per lobby, and of the data only what the search
    // names: every listed lobby passes through a search. Ids sort as signed
    // numbers in the database and as unsigned here; all of ours have the
    // top bit clear, so the orders agree.
    auto lobbies = Run(
        "SELECT l.id, l.type, l.member_limit, l.joinable, l.owner, l.chat_sequence, COALESCE(c.n, 0) FROM lobbies l "
        "LEFT JOIN (SELECT lobby, COUNT(*) AS n FROM members GROUP BY lobby) c ON c.lobby = l.id "
        "WHERE l.joinable AND l.type IN (2, 3) AND COALESCE(c.n, 0) < l.member_limit ORDER BY l.id");
    std::vector<OpenLobbyRow> out;
    for (int i = 0; i < lobbies.rows(); ++i) {
      OpenLobbyRow row;
      row.lobby = ReadLobby(lobbies, i);
      // Column 6 is the count, right after the six columns that ReadLobby takes.
      row.member_count = static_cast<int32_t>(lobbies.Int(i, 6));
      out.push_back(std::move(row));
    }
    std::vector<std::string> wanted(keys);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // An empty IN () is a syntax error in PostgreSQL and would fail the transaction, so the second
    // read is left out when there is nothing to ask for.
    if (out.empty() || wanted.empty()) return out;
    std::vector<Param> params;
    std::string sql = "SELECT lobby, key, value FROM lobby_data WHERE key IN (";
    for (const std::string& key : wanted) {
      params.push_back(Txt(key));
      // The key has just been added, so the size of params is its number: two keys give "$1, $2".
      // Only these placeholders enter the statement's text; the keys themselves travel as
      // parameters.
      sql += (params.size() > 1 ? ", $" : "$") + std::to_string(params.size());
    }
    // Unsorted, and the unlisted lobbies' rows with them: both cost the
    // database more to leave out than they cost here.
    sql += ")";
    auto data = Run(sql.c_str(), params);
    for (int i = 0; i < data.rows(); ++i) {
      const auto id = static_cast<uint64_t>(data.Int(i, 0));
      // The binary search needs out sorted by id, which the ORDER BY of the first read provides. A
      // row of an unlisted lobby lands on another id or on the end, and the check below drops it.
      auto at = std::lower_bound(out.begin(), out.end(), id,
                                 [](const OpenLobbyRow& row, uint64_t v) { return row.lobby.id < v; });
      if (at != out.end() && at->lobby.id == id) at->data.push_back({data.Text(i, 1), data.Text(i, 2)});
    }
    return out;
  }

  // Refills data and members of the given rows in place, with one read for each of the two. The
  // map holds pointers into the vector, which stay valid because the vector is not resized here.
  void LobbyDetails(std::vector<OpenLobbyRow>* lobbies) override {
    if (lobbies->empty()) return;
    std::map<uint64_t, OpenLobbyRow*> by_id;
    std::vector<Param> params;
    std::string list;
    for (auto& row : *lobbies) {
      row.data.clear();
      row.members.clear();
      // A repeated id is asked for once and its rows go to the first entry that has it; a later
      // entry stays cleared.
      if (!by_id.emplace(row.lobby.id, &row).second) continue;
      params.push_back(Id(row.lobby.id));
      list += (params.size() > 1 ? ", $" : "$") + std::to_string(params.size());
    }
    // The same placeholder list and the same params serve both statements, so the two must keep
    // using the list as their only parameters.
    const std::string data_sql =
        "SELECT lobby, key, value FROM lobby_data WHERE lobby IN (" + list + ") ORDER BY lobby, key";
    auto data = Run(data_sql.c_str(), params);
    for (int i = 0; i < data.rows(); ++i) {
      auto it = by_id.find(static_cast<uint64_t>(data.Int(i, 0)));
      if (it != by_id.end()) it->second->data.push_back({data.Text(i, 1), data.Text(i, 2)});
    }
    const std::string members_sql =
        "SELECT lobby, account FROM members WHERE lobby IN (" + list + ") ORDER BY lobby, seq";
    auto members = Run(members_sql.c_str(), params);
    for (int i = 0; i < members.rows(); ++i) {
      auto it = by_id.find(static_cast<uint64_t>(members.Int(i, 0)));
      if (it != by_id.end()) it->second->members.push_back(static_cast<uint64_t>(members.Int(i, 1)));
    }
  }

  // Runs a statement written with ? and turns each column into an SqlValue by the type the
  // database reports. A failed statement returns no rows, just like one that found none.
  std::vector<SqlRow> Query(const char* sql, const std::vector<SqlValue>& params) override {
    // The shared statements number their parameters with ?; PostgreSQL
    // wants $1, $2, ... (no statement of ours has a ? in a literal).
    std::string text;
    int n = 0;
    for (const char* p = sql; *p; ++p) {
      if (*p == '?') {
        // Placeholders are numbered from left to right, so "a = ? AND b = ?" becomes "a = $1 AND b
        // = $2" and params must be in that order.
        text += "$" + std::to_string(++n);
      } else {
        text += *p;
      }
    }
    std::vector<Param> values;
    for (const auto& v : params) {
      switch (v.kind) {
        case SqlValue::Kind::kNull: values.push_back({std::string(), false}); break;  // not used
        case SqlValue::Kind::kInt: values.push_back(Num(v.number)); break;
        case SqlValue::Kind::kText: values.push_back(Txt(v.bytes)); break;
        case SqlValue::Kind::kBlob: values.push_back(Bin(v.bytes)); break;
      }
    }
    std::vector<SqlRow> rows;
    PgResult r = Run(text.c_str(), values);
    if (failed_) return rows;
    const int columns = r.columns();
    for (int i = 0; i < r.rows(); ++i) {
      SqlRow row(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        auto& v = row[static_cast<size_t>(c)];
        // A NULL column keeps the default-constructed SqlValue; libpq would otherwise hand back an
        // empty string for it.
        if (r.IsNull(i, c)) continue;
        switch (r.Type(c)) {
          case kInt8Oid:
          case kInt4Oid:
          // The three integer widths all widen to 64 bits. Types not listed here come out as text:
          // SUM over a BIGINT column is NUMERIC in PostgreSQL, for example, so a statement that
          // wants a number from it has to cast.
          case kInt2Oid: v = SqlValue::Int(r.Int(i, c)); break;
          case kByteaOid: v = SqlValue::Blob(r.Blob(i, c)); break;
          default: v = SqlValue::Text(r.Text(i, c)); break;
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  // Lets transactions that touch one account's records go one after another, across processes as
  // well. The id is cut to its low 32 bits, the number in accounts. It has to be called before the
  // reads it is meant to protect.
  void LockAccount(uint64_t account) override {
    // Every account has its row; the lock lasts until the transaction ends.
    Run("SELECT 1 FROM accounts WHERE number = $1 FOR UPDATE", {Num(static_cast<int64_t>(account & 0xFFFFFFFFu))});
  }

  // Insert and notification are one statement, and PostgreSQL delivers a notification only on
  // commit, so a listener can already read the row, and a rollback sends nothing. Only the id is
  // sent, as a notification's payload is limited to less than 8000 bytes by default. The sending
  // process gets its own event the same way, through its listener.
  void Emit(const StoredEvent& event) override {
    Run("WITH e AS (INSERT INTO events (recipients, keep_session, body, created_ms) VALUES ($1, $2, $3, $4) "
        "RETURNING id) SELECT pg_notify($5, id::text) FROM e",
        {Bin(PackIds(event.recipients)), Bin(event.keep_session_hash), Bin(event.body), Num(NowMs()),
         Txt(kEventChannel)});
  }

 private:
  // After the first failure the transaction is lost; later statements are
  // not sent and read as empty.
  PgResult Run(const char* sql, const std::vector<Param>& params = {}) {
    if (failed_) return PgResult(nullptr);
    PgResult r = Exec(conn_, sql, params);
    if (!r.ok()) {
      failed_ = true;
      state_ = r.state();
    }
    return r;
  }
  // Reads columns by position: id, type, member_limit, joinable, owner, chat_sequence. LockLobby
  // and OpenLobbies must select them first and in this order.
  static LobbyRow ReadLobby(const PgResult& r, int i) {
    LobbyRow l;
    l.id = static_cast<uint64_t>(r.Int(i, 0));
    l.type = static_cast<int32_t>(r.Int(i, 1));
    l.member_limit = static_cast<int32_t>(r.Int(i, 2));
    l.joinable = r.Bool(i, 3);
    l.owner = static_cast<uint64_t>(r.Int(i, 4));
    l.chat_sequence = static_cast<uint32_t>(r.Int(i, 5));
    return l;
  }
  // Expects number, device_key and persona in that order. No row and a failed statement both give
  // nullopt.
  static std::optional<AccountRow> ReadAccount(const PgResult& r) {
    if (r.rows() != 1) return std::nullopt;
    AccountRow a;
    a.number = static_cast<uint32_t>(r.Int(0, 0));
    a.device_key = r.Blob(0, 1);
    a.persona = r.Text(0, 2);
    return a;
  }
  static std::vector<KeyValueRow> ReadPairs(const PgResult& r) {
    std::vector<KeyValueRow> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.Text(i, 0), r.Text(i, 1)});
    return out;
  }

  // Borrowed from the pool for the life of this object, and not closed here.
  PGconn* conn_;
  bool failed_ = false;
  std::string state_;
};

bool Retryable(const std::string& state) {
  // Serialization failure, deadlock, and a unique key taken by a
  // transaction that committed first (two sign-ins of one new key).
  return state == "40001" || state == "40P01" || state == "23505";
}

// Holds a pool of connections for callers and one more for the listening thread, because a
// connection must not be used by two threads at once. Callers take one from the pool for a whole
// transaction; events come back on the listener, whichever process wrote them.
class PostgresStorage final : public Storage {
 public:
  PostgresStorage(std::string url, std::vector<PGconn*> pool, PGconn* listener)
      : url_(std::move(url)), pool_(std::move(pool)), listener_(listener) {}

  // The thread has to be joined before its connection is closed under it; in its loop it looks at
  // stop_ after waiting at most about 100 ms for input. Only connections lying in the pool are
  // closed, so no call may still be running.
  ~PostgresStorage() override {
    stop_ = true;
    if (listen_thread_.joinable()) listen_thread_.join();
    for (PGconn* c : pool_) PQfinish(c);
    PQfinish(listener_);
  }

  // Runs fn in a transaction, up to five times, and returns true only if a COMMIT succeeded. Each
  // attempt starts over with a new PgTx, so fn must reset whatever it gathers outside the
  // database, or a second run adds to the first. False means that fn chose to undo, or that the
  // work failed for good.
  bool Transact(const std::function<bool(Tx&)>& fn) override {
    PGconn* conn = Acquire();
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt) {
      // A connection may have broken since its last use. If the reset does not help, the BEGIN
      // below fails and the call gives up.
      if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
      if (!Exec(conn, "BEGIN").ok()) break;
      PgTx tx(conn);
      const bool keep = fn(tx);
      // failed() must be asked even when fn returns true: PostgreSQL answers a COMMIT of an
      // aborted transaction with a rollback that libpq still reports as success, so lost work
      // would look done.
      if (keep && !tx.failed()) {
        PgResult commit = Exec(conn, "COMMIT");
        if (commit.ok()) {
          done = true;
          break;
        }
        // A failed COMMIT has ended the transaction already, so the next attempt can begin without
        // a ROLLBACK. If the connection broke here there is no SQLSTATE and no second run, since
        // the commit may have gone through.
        if (!Retryable(commit.state())) break;
        continue;
      }
      Exec(conn, "ROLLBACK");
      if (!keep && !tx.failed()) break;  // the caller chose to undo it
      // Two sign-ins with one new key show why a repeat helps: both find no account, the first
      // commits, the second fails with 23505. On its next attempt the second finds the row the
      // first one made.
      if (!Retryable(tx.state())) break;
    }
    Release(conn);
    return done;
  }

  // For a single read, without BEGIN and COMMIT and without repeats. Each statement is a
  // transaction of its own: two reads may see different states, a lock ends with its statement,
  // and a write would stay even if fn returned false.
  bool ReadOne(const std::function<bool(Tx&)>& fn) override {
    PGconn* conn = Acquire();
    if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
    PgTx tx(conn);
    const bool done = fn(tx) && !tx.failed();
    Release(conn);
    return done;
  }

  // The sink is stored before the thread starts, so the thread sees it without a lock. Call it
  // once: assigning to a std::thread that is still running ends the program. The sink is then
  // called on the listening thread.
  void SetEventSink(EventSink sink) override {
    sink_ = std::move(sink);
    listen_thread_ = std::thread([this] { Listen(); });
  }
  bool Shared() const override { return true; }
  // Borrows from the same pool as the transactions, so it waits while all connections are out.
  bool Ping() override {
    PGconn* conn = Acquire();
    const bool ok = Exec(conn, "SELECT 1").rows() == 1;
    Release(conn);
    return ok;
  }

 private:
  // Waits without a time limit until a connection is free. A Transact started inside another one's
  // fn needs a second connection: with a pool of one it would wait for ever for the one its own
  // caller holds.
  PGconn* Acquire() {
    std::unique_lock<std::mutex> lock(pool_mutex_);
    pool_ready_.wait(lock, [&] { return !pool_.empty(); });
    PGconn* c = pool_.back();
    pool_.pop_back();
    return c;
  }
  void Release(PGconn* c) {
    {
      std::lock_guard<std::mutex> lock(pool_mutex_);
      pool_.push_back(c);
    }
    // Notified after the lock is released, so the woken thread need not wait for it. One
    // connection came back, so one waiter is enough.
    pool_ready_.notify_one();
  }

  // The listening thread: waits for notifications, reads each event's row by id and hands it to
  // the sink, and now and then deletes old events. From its start until it is joined, it is the
  // only user of listener_.
  void Listen() {
    bool listening = Exec(listener_, "LISTEN vrkgame_events").ok();
    int64_t last_prune = 0;
    while (!stop_) {
      if (PQstatus(listener_) != CONNECTION_OK || !listening) {
        PQreset(listener_);
        // LISTEN belongs to the database session, so a connection that was reset has to ask again
        // before it hears anything.
        listening = PQstatus(listener_) == CONNECTION_OK && Exec(listener_, "LISTEN vrkgame_events").ok();
        if (!listening) {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          continue;
        }
      }
      // The socket is asked for in every round because a reset opens a new one.
      pollfd pfd{PQsocket(listener_), POLLIN, 0};
      // The timeout bounds how long a stop goes unnoticed. The result is not needed:
      // PQconsumeInput also succeeds when nothing has come.
      poll(&pfd, 1, 100);
      if (!PQconsumeInput(listener_)) {
        listening = false;
        continue;
      }
      // The ids are gathered before any query, since the queries below use the same connection.
      // Notifications that arrive meanwhile stay in libpq's queue until the next round.
      std::vector<int64_t> ids;
      while (PGnotify* n = PQnotifies(listener_)) {
        ids.push_back(std::strtoll(n->extra, nullptr, 10));
        PQfreemem(n);
      }
      for (int64_t id : ids) {
        auto r = Exec(listener_, "SELECT recipients, keep_session, body FROM events WHERE id = $1", {Num(id)});
        // The row may have been pruned already, or the read may have failed; that event is then
        // skipped and the others go on.
        if (r.rows() != 1) continue;
        StoredEvent e;
        e.recipients = UnpackIds(r.Blob(0, 0));
        e.keep_session_hash = r.Blob(0, 1);
        e.body = r.Blob(0, 2);
        if (sink_) sink_(e);
      }
      const int64_t now = NowMs();
      // About every ten seconds, and once in the first round, as last_prune starts at 0. Each
      // process does this, and a row already deleted by another is no error. At time 100000, rows
      // made before 40000 go.
      if (now - last_prune > 10000) {
        last_prune = now;
        Exec(listener_, "DELETE FROM events WHERE created_ms < $1", {Num(now - kEventKeepMs)});
      }
    }
  }

  std::string url_;
  std::mutex pool_mutex_;
  std::condition_variable pool_ready_;
  // Only the idle connections, guarded by pool_mutex_; one in use is absent from here until
  // Release.
  std::vector<PGconn*> pool_;
  PGconn* listener_;
  EventSink sink_;
  std::atomic<bool> stop_{false};
  std::thread listen_thread_;
};

// Brings the schema up to kPgSchemaVersion in one transaction. PostgreSQL can roll back CREATE and
// ALTER TABLE too, so a failure halfway leaves the database as it was and the next start tries
// again.
bool Migrate(PGconn* conn, std::string* error) {
  auto fail = [&](const char* what) {
    // The message is copied before the ROLLBACK, because the next command on the connection
    // replaces it.
    if (error) *error = std::string(what) + ": " + PgError(conn);
    Exec(conn, "ROLLBACK");
    return false;
  };
  if (!Exec(conn, "BEGIN").ok()) return fail("cannot begin the migration");
  // Two processes starting together migrate one after the other.
  if (!Exec(conn, "SELECT pg_advisory_xact_lock(7610001)").ok()) return fail("cannot lock the schema");
  // This has to follow the lock: even with IF NOT EXISTS, two transactions creating the same table
  // at once can collide.
  if (!Exec(conn, "CREATE TABLE IF NOT EXISTS schema_version (version INT NOT NULL)").ok()) {
    return fail("cannot read the schema version");
  }
  // Read only once the lock is held. A process that waited sees, under PostgreSQL's default
  // isolation, the version the first one committed, and so skips the steps already done.
  auto v = Exec(conn, "SELECT version FROM schema_version");
  if (!v.ok()) return fail("cannot read the schema version");
  // An empty table means a new database, version 0.
  const int version = v.rows() > 0 ? static_cast<int>(v.Int(0, 0)) : 0;
  if (version > kPgSchemaVersion) {
    Exec(conn, "ROLLBACK");
    if (error) *error = "the database was made by a newer server (schema " + std::to_string(version) + ")";
    return false;
  }
  // Each step runs if the database is older than it, in ascending order: a new database takes all
  // three, one at version 2 takes only the last. A new step needs its own block here and a higher
  // kPgSchemaVersion.
  if (version < 1) {
    for (const char* sql : kPgSchemaV1) {
      if (!Exec(conn, sql).ok()) return fail("cannot migrate the schema");
    }
  }
  if (version < 2) {
    for (const char* sql : kPgSchemaV2) {
      if (!Exec(conn, sql).ok()) return fail("cannot migrate the schema");
    }
  }
  if (version < 3) {
    for (const char* sql : kPgSchemaV3) {
      if (!Exec(conn, sql).ok()) return fail("cannot migrate the schema");
    }
  }
  if (version < kPgSchemaVersion) {
    // Deleting and inserting leaves exactly one row, whether the table was empty or held an older
    // version.
    if (!Exec(conn, "DELETE FROM schema_version").ok() ||
        !Exec(conn, "INSERT INTO schema_version (version) VALUES ($1)", {Num(kPgSchemaVersion)}).ok()) {
      return fail("cannot record the schema version");
    }
  }
  if (!Exec(conn, "COMMIT").ok()) return fail("cannot commit the migration");
  return true;
}

}  // namespace

// Connects the pool, migrates on its first connection and then opens the listener, so a process
// holds pool_size + 1 connections. If any step fails, whatever was opened is closed, error says
// why and the result is null. No listening happens until SetEventSink is called.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url, int pool_size, std::string* error) {
  std::vector<PGconn*> pool;
  auto cleanup = [&] {
    for (PGconn* c : pool) PQfinish(c);
  };
  auto connect = [&]() -> PGconn* {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      // PQconnectdb returns an object even when connecting failed. It carries the message, so that
      // is read before PQfinish frees it.
      if (error) *error = "cannot connect to the database: " + PgError(c);
      PQfinish(c);
      return nullptr;
    }
    // Quiet notices (IF NOT EXISTS and the like) stay out of the log.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
  };
  // With no connection at all, pool.front() below would be undefined and Acquire would wait for
  // ever.
  if (pool_size < 1) pool_size = 1;
  for (int i = 0; i < pool_size; ++i) {
    PGconn* c = connect();
    if (!c) {
      cleanup();
      return nullptr;
    }
    pool.push_back(c);
  }
  if (!Migrate(pool.front(), error)) {
    cleanup();
    return nullptr;
  }
  PGconn* listener = connect();
  if (!listener) {
    cleanup();
    return nullptr;
  }
  // From here the storage owns the connections and its destructor closes them.
  return std::make_unique<PostgresStorage>(url, std::move(pool), listener);
}

}  // namespace vrkserver
