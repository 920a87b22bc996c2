// The server's storage, behind one interface: SQLite in the data folder for
// one process, PostgreSQL for several processes sharing one database.
//
// Every change runs inside Storage::Transact: the function gets a Tx, and
// what it did is committed when it returns true and undone when it returns
// false. A transaction that loses a race with another process (a
// serialization failure or a deadlock) is run again from the start, so the
// function must keep its effects inside the Tx (results it hands out are
// taken after Transact returns).
//
// Events are emitted inside the transaction and reach the event sink only
// once it has committed: at once in this process for SQLite, through
// LISTEN/NOTIFY in every process for PostgreSQL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vrkserver {

using Bytes = std::string;  // raw bytes (keys, tokens, serialized events)

struct AccountRow {
  uint32_t number = 0;
  Bytes device_key;
  std::string persona;
};

struct LobbyRow {
  uint64_t id = 0;
  int32_t type = 0;
  int32_t member_limit = 0;
  bool joinable = true;
  uint64_t owner = 0;
  uint32_t chat_sequence = 0;
};

struct KeyValueRow {
  std::string key;
  std::string value;
};

struct MemberRow {
  uint64_t account = 0;
  std::string persona;
};

// A listed lobby with what a search looks at: its member count and data;
// the members once its details are read.
struct OpenLobbyRow {
  LobbyRow lobby;
  int32_t member_count = 0;
  std::vector<KeyValueRow> data;
  std::vector<uint64_t> members;
};

// An event as it travels: who gets it and the serialized event. When
// keep_session_hash is set, the recipients' streams of that session skip it
// (a sign-in that ends the account's earlier sessions).
struct StoredEvent {
  std::vector<uint64_t> recipients;
  Bytes keep_session_hash;
  Bytes body;
};

// A value of the record tables (boards, statistics, files), whose
// statements are written once for both databases: a ? for each parameter,
// SQL that both understand, and whole numbers, texts and byte strings only
// (a sum is cast to BIGINT).
struct SqlValue {
  enum class Kind { kNull, kInt, kText, kBlob };
  Kind kind = Kind::kNull;
  int64_t number = 0;
  std::string bytes;  // kText and kBlob

  static SqlValue Int(int64_t v) { return {Kind::kInt, v, {}}; }
  static SqlValue Text(std::string v) { return {Kind::kText, 0, std::move(v)}; }
  static SqlValue Blob(Bytes v) { return {Kind::kBlob, 0, std::move(v)}; }
  int64_t AsInt() const;  // a number read back as text is parsed; null is 0
};
using SqlRow = std::vector<SqlValue>;

class Tx {
 public:
  virtual ~Tx() = default;

  // Accounts: number is the account's 32-bit part of its id.
  virtual std::optional<AccountRow> FindAccountByKey(const Bytes& device_key) = 0;
  virtual std::optional<AccountRow> FindAccount(uint32_t number) = 0;
  virtual uint32_t CreateAccount(const Bytes& device_key, const std::string& persona) = 0;
  virtual void SetPersona(uint32_t number, const std::string& persona) = 0;

  // Sign-in challenges: one use each. TakeChallenge removes the challenge
  // and says whether it was issued to this key and has not expired.
  virtual void PutChallenge(const Bytes& challenge, const Bytes& device_key, int64_t expires_ms) = 0;
  virtual bool TakeChallenge(const Bytes& challenge, const Bytes& device_key, int64_t now_ms) = 0;
  virtual void PruneChallenges(int64_t now_ms) = 0;

  // Sessions are kept by a hash of their token, never the token.
  virtual void PutSession(const Bytes& token_hash, uint64_t account, int64_t now_ms) = 0;
  virtual std::optional<uint64_t> SessionAccount(const Bytes& token_hash) = 0;
  virtual void DeleteSession(const Bytes& token_hash) = 0;
  virtual void DeleteSessionsOf(uint64_t account) = 0;
  virtual bool HasSession(uint64_t account) = 0;

  // Lobbies. LockLobby reads the lobby and holds it against other
  // transactions until this one ends.
  virtual uint32_t NextLobbyNumber() = 0;
  virtual void InsertLobby(const LobbyRow& lobby) = 0;
  virtual std::optional<LobbyRow> LockLobby(uint64_t id) = 0;
  virtual void UpdateLobby(const LobbyRow& lobby) = 0;
  virtual void DeleteLobby(uint64_t id) = 0;  // with its members, data and invitations

  // Members, in the order they entered. An account is a member of at most
  // one lobby.
  virtual std::vector<MemberRow> Members(uint64_t lobby) = 0;
  virtual std::optional<uint64_t> LobbyOf(uint64_t account) = 0;
  virtual void AddMember(uint64_t lobby, uint64_t account) = 0;
  virtual void RemoveMember(uint64_t lobby, uint64_t account) = 0;

  virtual std::vector<KeyValueRow> LobbyData(uint64_t lobby) = 0;
  virtual void SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value) = 0;
  virtual void DeleteLobbyData(uint64_t lobby, const std::string& key) = 0;
  virtual std::vector<KeyValueRow> MemberData(uint64_t lobby, uint64_t account) = 0;
  virtual void SetMemberData(uint64_t lobby, uint64_t account, const std::string& key,
                             const std::string& value) = 0;

  virtual void AddInvite(uint64_t lobby, uint64_t invitee) = 0;
  virtual bool HasInvite(uint64_t lobby, uint64_t invitee) = 0;

  // Listed lobbies (public or invisible, joinable, not full) with their
  // member counts and at least their data under `keys`: a search looks at
  // every listed lobby, but only at what its filters name.
  virtual std::vector<OpenLobbyRow> OpenLobbies(const std::vector<std::string>& keys) = 0;
  // All the data and the members of each of the given lobbies; one gone
  // meanwhile is left with no members.
  virtual void LobbyDetails(std::vector<OpenLobbyRow>* lobbies) = 0;

  virtual void Emit(const StoredEvent& event) = 0;

  // The record tables. A failed statement fails the transaction and reads
  // as no rows.
  virtual std::vector<SqlRow> Query(const char* sql, const std::vector<SqlValue>& params = {}) = 0;
  // Holds the account's records against other transactions until this one
  // ends (a quota or a version read and then written).
  virtual void LockAccount(uint64_t account) = 0;
};

class Storage {
 public:
  using EventSink = std::function<void(const StoredEvent&)>;

  virtual ~Storage() = default;
  // False when the database could not be reached or the change failed.
  virtual bool Transact(const std::function<bool(Tx&)>& fn) = 0;
  // Reads only, whose statements need not share one snapshot: where the
  // database runs each statement as one of its own (PostgreSQL's read
  // committed does so inside a transaction too), the two round trips of
  // opening and closing one are saved (every call's session check, board
  // and file reads).
  virtual bool ReadOne(const std::function<bool(Tx&)>& fn) { return Transact(fn); }
  // Set once, before the first transaction.
  virtual void SetEventSink(EventSink sink) = 0;
  // True when lobbies are shared with other processes (they then outlive
  // this one).
  virtual bool Shared() const = 0;
  // A plain round trip to the database, for the benchmark's baseline.
  virtual bool Ping() = 0;
};

// Opens (creating and migrating) the database. error gets a message that
// never holds the URL's password.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::string* error);
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& url, int pool_size, std::string* error);

}  // namespace vrkserver
