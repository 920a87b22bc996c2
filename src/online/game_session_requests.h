// Public header of src/online (namespace online): game sessions.
//
// A game session is a storefront lobby; its id is the lobby's 64-bit id as
// decimal text. The create request writes the lobby data every searching
// and reading player relies on:
//   "RoomSearchKey_MaxMemberNum", "RoomSearchKey_MaxSpectatorNum" (decimal),
//   "RoomSearchKey_CustomData1" / "2" (hex, two lower-case digits a byte,
//   only when not empty), "RoomSearchKey_RoomType" ("RANK_MATCH",
//   "PLAYER_MATCH"), the search attributes "RoomSearchKey_SearchAttributes_"
//   "Int_7".."Int_16" (decimal), "Bool_17".."Bool_26" (0 or 1) and
//   "String_27".."String_36" (the 65 bytes as 130 hex digits),
//   "RoomPropertyKey_OwnerId" (decimal) and "RoomPropertyKey_PingLocation";
//   and the member data "MemberPropertyKey_PingLocation".
// The search request turns attribute filters into a lobby list query and
// answers the ids of the matching lobbies this player does not own (at most
// 20); the details request reads sessions back into entries. What other
// players wrote is read with its lengths checked: a hex text that is odd,
// not hex or longer than its buffer is refused (kNpMissingData).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "online/np_request.h"
#include "online/user_cache.h"
#include "storefront/storefront.h"

namespace online {

inline constexpr size_t kSessionIdBytes = 37;
inline constexpr int32_t kAttributeSlots = 10;
inline constexpr int32_t kIntKeyBase = 7;
inline constexpr int32_t kBoolKeyBase = 17;
inline constexpr int32_t kStringKeyBase = 27;
inline constexpr size_t kAttributeStringBytes = 65;
inline constexpr size_t kCustomDataBytes = 1024;
// Hex text and its end must fit a 1,024-character buffer.
inline constexpr int32_t kMaxCustomDataWritten = 511;
inline constexpr int32_t kMaxSessionMembers = 64;
inline constexpr size_t kMaxSessionMessageBytes = 8032;
inline constexpr int32_t kMaxSearchResults = 50;
inline constexpr int32_t kSearchResultsExamined = 20;
inline constexpr int32_t kDefaultSearchResults = 20;
// Persona answers awaited per read lobby: 300 checks 10 ms apart.
inline constexpr int32_t kPersonaWaitChecks = 300;

std::string IntAttributeKey(int32_t slot);
std::string BoolAttributeKey(int32_t slot);
std::string StringAttributeKey(int32_t slot);

struct IntAttributes {
  bool set[kAttributeSlots] = {};
  int32_t value[kAttributeSlots] = {};
};
struct BoolAttributes {
  bool set[kAttributeSlots] = {};
  uint8_t value[kAttributeSlots] = {};
};
struct StringAttributes {
  bool set[kAttributeSlots] = {};
  uint8_t value[kAttributeSlots][kAttributeStringBytes] = {};
};
struct SearchAttributes {
  IntAttributes ints;
  BoolAttributes bools;
  StringAttributes strings;
};

// A session id text: at most 36 characters are kept.
std::string CutSessionId(const std::string& text);

class CNpCppWebApiSessionManagerCreateGameSession : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiSessionManagerCreateGameSession() override;
  void SetOwnerRecord(const void* owner) { owner_ = owner; }
  void SetKind(int32_t kind) { kind_ = kind; }
  void SetMaxMembers(int32_t n) { max_members_ = n; }
  void SetMaxSpectators(int32_t n) { max_spectators_ = n; }
  // At most 1,024 bytes are kept; more than 511 cannot go to the lobby and
  // make the request refuse to start.
  bool SetCustomData(int32_t which, const uint8_t* bytes, int32_t n);
  void SetRoomType(const std::string& type) { room_type_ = type.substr(0, 64); }
  IntAttributes& PrepareIntAttributes();
  BoolAttributes& PrepareBoolAttributes();
  StringAttributes& PrepareStringAttributes();
  // The boolean block as prepared, or null.
  BoolAttributes* bool_attributes() { return bools_.get(); }
  std::string session_id() const { return session_id_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  bool WriteAttributes(uint64_t lobby);
  const void* owner_ = nullptr;
  int32_t kind_ = 0;
  int32_t max_members_ = 0;
  int32_t max_spectators_ = 0;
  std::vector<uint8_t> custom_[2];
  std::string room_type_;
  std::unique_ptr<IntAttributes> ints_;
  std::unique_ptr<BoolAttributes> bools_;
  std::unique_ptr<StringAttributes> strings_;
  std::string session_id_;
};

class CNpCppWebApiSessionManagerJoinGameSessionAsPlayer : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiSessionManagerJoinGameSessionAsPlayer() override;
  void SetOwnerRecord(const void* owner) { owner_ = owner; }
  void SetSessionId(const std::string& id) { session_id_ = CutSessionId(id); }
  const std::string& session_id() const { return session_id_; }
  // Whether the storefront let the player in (its current lobby is this).
  bool admitted() const { return admitted_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  const void* owner_ = nullptr;
  std::string session_id_;
  bool admitted_ = false;
};

class CNpCppWebApiSessionManagerLeaveGameSession : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiSessionManagerLeaveGameSession() override;
  void SetSessionId(const std::string& id) { session_id_ = CutSessionId(id); }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::string session_id_;
};

// Patch writes the boolean block to the current lobby; put answers at once.
class CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes : public CNpCppWebApiBase {
 public:
  explicit CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes(bool put = false) : put_(put) {}
  ~CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes() override;
  void SetSessionId(const std::string& id) { session_id_ = CutSessionId(id); }
  IntAttributes& PrepareIntAttributes();
  BoolAttributes& PrepareBoolAttributes();
  StringAttributes& PrepareStringAttributes();
  BoolAttributes* bool_attributes() { return bools_.get(); }
  bool is_put() const { return put_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  bool put_;
  std::string session_id_;
  std::unique_ptr<IntAttributes> ints_;
  std::unique_ptr<BoolAttributes> bools_;
  std::unique_ptr<StringAttributes> strings_;
};

// Touch keeps a session alive: on this platform a lobby lives while its
// members are in it, so there is nothing to send, and it reports success.
class CNpCppWebApiSessionManagerPostGameSessionsTouch : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiSessionManagerPostGameSessionsTouch() override;
  void SetSessionId(const std::string& id) { session_id_ = CutSessionId(id); }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::string session_id_;
};

// Sends the 24-byte removal notice (little-endian: 8 zero bytes, the
// lobby, the first recipient) as lobby chat.
class CNpCppWebApiSessionManagerSendGameSessionMessage : public CNpCppWebApiBase {
 public:
  static constexpr int32_t kNoticeBytes = 24;
  ~CNpCppWebApiSessionManagerSendGameSessionMessage() override;
  void SetSessionId(const std::string& id) { session_id_ = CutSessionId(id); }
  void SetRecipients(const CNpUserId& recipient, int32_t count);
  // Nothing is stored for an empty text or one of 8,032 bytes or more.
  void SetMessage(const std::string& text);
  size_t message_size() const { return message_.size(); }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::string session_id_;
  std::vector<CNpUserId> recipients_;
  std::string message_;  // with its terminator
};

class CNpCppWebApiSessionManagerSetGameSessionProperties : public CNpCppWebApiBase {
 public:
  ~CNpCppWebApiSessionManagerSetGameSessionProperties() override;
  void SetSessionId(const std::string& id) { session_id_ = CutSessionId(id); }
  void SetValueKind(int32_t kind) { kind_ = kind; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::string session_id_;
  int32_t kind_ = -1;
};

// ---- Search and details ----

struct SessionSearchFilter {
  enum Kind : int32_t { kInteger = 1, kBoolean = 2, kString = 3 };
  int32_t code = 0;  // 0 skipped; 1 =, 2 !=, 3 >, 4 <, 5 >=, 6 <=, others =
  int32_t key = 0;
  int32_t kind = 0;
  int32_t int_value = 0;
  uint8_t bool_value = 0;
  uint8_t string_value[kAttributeStringBytes] = {};
};
storefront::LobbyComparison ComparisonOfCode(int32_t code);

class CNpCppWebApiSessionManagerPostGameSessionsSearch : public CNpCppWebApiBase {
 public:
  static constexpr int32_t kFilters = 11;
  static constexpr int32_t kMaxConditions = 36;
  ~CNpCppWebApiSessionManagerPostGameSessionsSearch() override;
  void PrepareFilters();
  bool SetIntFilter(int32_t entry, int32_t slot, int32_t code, int32_t value);
  bool SetBoolFilter(int32_t entry, int32_t slot, int32_t code, bool flag);
  bool SetStringFilter(int32_t entry, int32_t code, const std::string& text);
  bool SetKeyTwoFilter(int32_t entry, int32_t code, int32_t value);
  SessionSearchFilter* filter(int32_t entry);
  void SetConditionCount(int32_t n) { condition_count_ = n; }
  void SetRoomType(const std::string& type) { room_type_ = type.substr(0, 64); }
  // 1..50; anything else is 20.
  void SetMaxResults(int32_t n) { max_results_ = n >= 1 && n <= kMaxSearchResults ? n : kDefaultSearchResults; }
  int32_t max_results() const { return max_results_; }
  int32_t result_count() const { return result_count_; }
  std::string result_id(int32_t i) const;
  void ClearResults();

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::vector<SessionSearchFilter> filters_;
  int32_t condition_count_ = 0;
  std::string room_type_;
  int32_t max_results_ = kDefaultSearchResults;
  int32_t result_count_ = 0;
  std::vector<std::string> results_;
};

struct SessionMemberRecord {
  UserRecord user;
  uint64_t join_time = 0;
  std::vector<uint8_t> data;  // with field flag 64: 1,024 bytes
  int32_t data_length = 0;
};

struct SessionEntry {
  std::string session_id;
  bool has_owner_id = false;
  uint64_t owner_id = 0;
  bool has_owner = false;
  CNpUserId owner;
  char owner_name[kNameBlockBytes] = {};
  bool has_custom[2] = {};
  std::vector<uint8_t> custom[2];
  int32_t custom_length[2] = {};
  bool has_max_members = false;
  int32_t max_members = 0;
  bool has_members = false;
  std::vector<SessionMemberRecord> members;  // capacity
  int32_t member_count = 0;
  bool has_attributes = false;
  SearchAttributes attributes;
  bool filled = false;
};

class CNpCppWebApiSessionManagerGetGameSessions : public CNpCppWebApiBase {
 public:
  enum Field : uint32_t {
    kOwnerId = 1,
    kOwner = 2,
    kCustom1 = 4,
    kCustom2 = 8,
    kMaxMembers = 16,
    kMembers = 32,
    kMemberData = 64,
    kAttributes = 128,
  };
  using Completion = std::function<void(CNpCppWebApiSessionManagerGetGameSessions&, void*)>;

  CNpCppWebApiSessionManagerGetGameSessions();
  ~CNpCppWebApiSessionManagerGetGameSessions() override;
  void PrepareEntries(int32_t n);
  bool SetSessionId(int32_t i, const std::string& text);
  bool PrepareEntryFields(uint32_t flags, int32_t member_capacity);
  SessionEntry* GetEntry(int32_t i);
  SessionEntry* GetFilledEntry(int32_t k);
  SessionEntry* FindEntry(const std::string& text);
  int32_t filled_count() const { return static_cast<int32_t>(filled_.size()); }
  void SetCompletion(Completion fn, void* user) {
    completion_ = std::move(fn);
    completion_user_ = user;
  }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  bool ReadLobby(uint64_t lobby, bool in_lobby);
  std::vector<SessionEntry> entries_;
  std::vector<int32_t> filled_;
  uint32_t flags_ = 0;
  Completion completion_;
  void* completion_user_ = nullptr;
  // Persona answers still awaited: shared with the game thread's callback.
  std::mutex pending_mutex_;
  std::multiset<uint64_t> pending_;
  storefront::Client* subscribed_client_ = nullptr;
  storefront::SubscriptionId subscription_ = 0;
};

}  // namespace online
