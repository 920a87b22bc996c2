/*
 * Carries out game session requests as operations on storefront lobbies: making, joining, leaving
 * and patching them, sending a notice, searching, and reading them back. A caller fills a request
 * through its setters; Validate refuses unusable input and sets busy_, Execute does the work and
 * reports a result code, and ReleaseResult cancels and clears busy_ so the object can start again.
 * Lobby work goes through the shared SteamSessionManager, whose current lobby and pending flags
 * tell Execute when a call has ended and what came of it. The create request writes lobby data
 * under the same key names that the search request filters on and the details request reads.
 */
#include "online/game_session_requests.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "online/online_layer.h"
#include "online/platform_services.h"
#include "online/session_manager.h"

namespace online {

using storefront::IsLobbyIdValue;
using storefront::LobbyComparison;

// Slot 3 gives "..._Int_10" (3 + 7). The three kinds number their keys without overlap: 7 to 16,
// 17 to 26 and 27 to 36. The slot is not checked here, so callers must keep it within 0 to
// kAttributeSlots - 1.
std::string IntAttributeKey(int32_t slot) {
  return "RoomSearchKey_SearchAttributes_Int_" + std::to_string(slot + kIntKeyBase);
}
std::string BoolAttributeKey(int32_t slot) {
  return "RoomSearchKey_SearchAttributes_Bool_" + std::to_string(slot + kBoolKeyBase);
}
std::string StringAttributeKey(int32_t slot) {
  return "RoomSearchKey_SearchAttributes_String_" + std::to_string(slot + kStringKeyBase);
}

namespace {

constexpr const char* kMaxMemberKey = "RoomSearchKey_MaxMemberNum";
constexpr const char* kMaxSpectatorKey = "RoomSearchKey_MaxSpectatorNum";
// Indexed like custom_ in the create request and custom in SessionEntry: block 0 goes under the
// first key, block 1 under the second.
constexpr const char* kCustomDataKey[2] = {"RoomSearchKey_CustomData1", "RoomSearchKey_CustomData2"};
constexpr const char* kRoomTypeKey = "RoomSearchKey_RoomType";

// A session id as the lobby it names; 0 when the text is no decimal id.
uint64_t ParseSessionId(const std::string& text) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so longer text cannot be an id.
  if (text.empty() || text.size() > 20) return 0;
  for (char c : text) {
    // strtoull would accept blanks and a sign, and would turn "-1" into the largest 64-bit value;
    // letting digits alone through rules that out.
    if (c < '0' || c > '9') return 0;
  }
  // strtoull does not reset errno on success, so a leftover ERANGE would make a good id look like
  // an overflow. A 20-digit number above the 64-bit limit does set it and yields 0.
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : v;
}

// The relay network must be up before a lobby is worth making or joining.
bool RelayReady(storefront::Client& client) {
  return client.net_utils().GetRelayNetworkStatus() == storefront::kRelayCurrent;
}

// Fails when the client has no location yet or gives an empty one; a text over the limit is cut to
// it rather than refused.
bool LocalPingLocation(storefront::Client& client, std::string* text) {
  if (client.net_utils().GetLocalPingLocation(text) < 0 || text->empty()) return false;
  if (text->size() > storefront::kMaxPingLocationBytes) text->resize(storefront::kMaxPingLocationBytes);
  return true;
}

// Decimal integer lobby data: false when the key is missing or no number.
bool ReadIntData(SteamSessionManager& sm, uint64_t lobby, const std::string& key, int32_t* out) {
  const std::string text = sm.LobbyGetData(lobby, key);
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "12a" stops at the 'a' and is refused. Where long is 32 bits
  // an overflow shows as ERANGE, where it is 64 bits the range test catches it. On failure *out
  // keeps its old value.
  if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// Keeps at most 36 characters, leaving room for a terminator in kSessionIdBytes. A lobby id has at
// most 20 digits, so a real one is not shortened.
std::string CutSessionId(const std::string& text) { return text.substr(0, kSessionIdBytes - 1); }

// ---- Create ----

CNpCppWebApiSessionManagerCreateGameSession::~CNpCppWebApiSessionManagerCreateGameSession() { ReleaseResult(); }

// A refused call leaves the earlier block in place. Passing n = 0 empties the block, and Execute
// then writes no key for it.
bool CNpCppWebApiSessionManagerCreateGameSession::SetCustomData(int32_t which, const uint8_t* bytes, int32_t n) {
  if (which < 0 || which > 1 || n < 0 || static_cast<size_t>(n) > kCustomDataBytes || (n > 0 && bytes == nullptr)) {
    return false;
  }
  custom_[which].assign(bytes, bytes + n);
  return true;
}

// Starts an empty block with no slot set and drops the previous one. The reference is good until
// the next Prepare call for this kind or until ReleaseResult, so it must not be kept longer.
IntAttributes& CNpCppWebApiSessionManagerCreateGameSession::PrepareIntAttributes() {
  ints_ = std::make_unique<IntAttributes>();
  return *ints_;
}
BoolAttributes& CNpCppWebApiSessionManagerCreateGameSession::PrepareBoolAttributes() {
  bools_ = std::make_unique<BoolAttributes>();
  return *bools_;
}
StringAttributes& CNpCppWebApiSessionManagerCreateGameSession::PrepareStringAttributes() {
  strings_ = std::make_unique<StringAttributes>();
  return *strings_;
}

// Players and spectators share one limit of 64: 60 and 4 pass, 60 and 5 are refused. On success
// busy_ stays set until ReleaseResult, so a second start before that is refused.
bool CNpCppWebApiSessionManagerCreateGameSession::Validate() {
  if (busy_ || owner_ == nullptr || kind_ == 0 || max_members_ <= 0 || max_spectators_ < 0 ||
      max_members_ + max_spectators_ > kMaxSessionMembers || room_type_.empty()) {
    return false;
  }
  // A block too long for the lobby's text is refused, not cut.
  for (const std::vector<uint8_t>& c : custom_) {
    // 511 bytes become 1,022 hex digits, 1,023 characters with the terminator. 512 bytes would
    // need 1,025 and no longer fit.
    if (c.size() > static_cast<size_t>(kMaxCustomDataWritten)) return false;
  }
  busy_ = true;
  return true;
}

// Cancels first, because Execute reads the blocks dropped below. The owner, kind, member limits
// and room type survive for another start, but the attributes and custom data must be prepared
// again, and session_id() must be read before this call.
void CNpCppWebApiSessionManagerCreateGameSession::ReleaseResult() {
  OnCancel();
  busy_ = false;
  custom_[0].clear();
  custom_[1].clear();
  ints_.reset();
  bools_.reset();
  strings_.reset();
  session_id_.clear();
}

// Writes just the slots marked as set and stops at the first write that fails; a kind that was not
// prepared is skipped by the null test in its loop condition. Execute answers a false by leaving
// the lobby.
bool CNpCppWebApiSessionManagerCreateGameSession::WriteAttributes(uint64_t lobby) {
  SteamSessionManager& sm = layer().sessions();
  for (int32_t s = 0; ints_ && s < kAttributeSlots; ++s) {
    if (ints_->set[s] && !sm.LobbySetIntData(lobby, IntAttributeKey(s), ints_->value[s])) return false;
  }
  for (int32_t s = 0; bools_ && s < kAttributeSlots; ++s) {
    if (bools_->set[s] && !sm.LobbySetIntData(lobby, BoolAttributeKey(s), bools_->value[s])) return false;
  }
  for (int32_t s = 0; strings_ && s < kAttributeSlots; ++s) {
    // The full 65 bytes are written, trailing zeros included, so the text has the same length as
    // the one a string filter compares with.
    if (strings_->set[s] &&
        !sm.LobbySetData(lobby, StringAttributeKey(s), BytesToHexText(strings_->value[s], kAttributeStringBytes))) {
      return false;
    }
  }
  return true;
}

// Makes the lobby, writes its description, waits for the relay and publishes the ping location, in
// that order. kNpOk is set at the very end, once the description is complete.
void CNpCppWebApiSessionManagerCreateGameSession::Execute() {
  OnlineLayer& l = layer();
  SteamSessionManager& sm = l.sessions();
  storefront::Client& client = l.client();
  if (!sm.CreateLobby(max_members_)) {
    MapResult(-1, kNpCallFailed);
    return;
  }
  // CreateLobby only starts the call. The new lobby shows up as the current lobby once the pending
  // flag has fallen, so it must not be read earlier.
  if (!WaitOrFail([&] { return !sm.IsCallPending(); })) return;
  const uint64_t lobby = sm.GetCurrentLobby();
  // A lobby made but not fully described must not stay advertised: it is
  // left whenever the request fails after this point.
  const auto fail = [&](int32_t code) {
    if (IsLobbyIdValue(lobby)) sm.LeaveLobby(lobby);
    session_id_.clear();
    SetResult(code);
  };
  // Without a valid id there is no lobby to leave, so this path does not go through fail.
  if (!IsLobbyIdValue(lobby)) {
    MapResult(-1, kNpCallFailed);
    return;
  }
  // Set early, before the data is written; fail clears it again, so a request that ends there does
  // not hand out the id of a lobby it has left.
  session_id_ = std::to_string(lobby);
  if (!sm.LobbySetIntData(lobby, kMaxMemberKey, max_members_) ||
      !sm.LobbySetIntData(lobby, kMaxSpectatorKey, max_spectators_)) {
    return fail(kNpCallFailed);
  }
  for (int32_t c = 0; c < 2; ++c) {
    if (custom_[c].empty()) continue;
    if (!sm.LobbySetData(lobby, kCustomDataKey[c], BytesToHexText(custom_[c].data(), custom_[c].size()))) {
      return fail(kNpCallFailed);
    }
  }
  if (!sm.LobbySetData(lobby, kRoomTypeKey, room_type_) || !WriteAttributes(lobby)) return fail(kNpCallFailed);
  // The owner is copied into the lobby data because players outside the lobby cannot ask the
  // storefront for it; ReadLobby reads this value for them.
  const uint64_t owner = client.lobbies().GetLobbyOwner(lobby);
  if (!sm.LobbySetOwnerId(lobby, owner)) return fail(kNpCallFailed);
  // Uses WaitFor and not WaitOrFail so that a wait that does not finish goes through fail, which
  // leaves the lobby.
  if (WaitFor([&] { return RelayReady(client); }) != WaitEnd::kDone) return fail(kNpCallFailed);
  std::string ping;
  if (!LocalPingLocation(client, &ping)) return fail(kNpMissingData);
  // The same location goes into the lobby data and into this player's member data; a joining
  // player writes the member data alone.
  sm.LobbySetData(lobby, kRoomPingLocationKey, ping);
  sm.LobbySetMemberPingLocation(lobby, ping);
  SetResult(kNpOk);
}

// ---- Join, leave ----

CNpCppWebApiSessionManagerJoinGameSessionAsPlayer::~CNpCppWebApiSessionManagerJoinGameSessionAsPlayer() {
  // Called from the derived destructor because the base destructor can no longer reach this
  // override, and because the fields Execute uses still exist at this point.
  ReleaseResult();
}

// Clears admitted_ so that a caller cannot take the answer of an earlier attempt for this one. The
// id itself is checked later, in Execute.
bool CNpCppWebApiSessionManagerJoinGameSessionAsPlayer::Validate() {
  if (busy_ || owner_ == nullptr) return false;
  busy_ = true;
  admitted_ = false;
  return true;
}

// Leaves admitted_ and session_id_ alone, so both can still be read after the release.
void CNpCppWebApiSessionManagerJoinGameSessionAsPlayer::ReleaseResult() {
  OnCancel();
  busy_ = false;
}

// Checks the id, waits for the relay, joins, and then compares the current lobby with the wanted
// one to learn whether the join worked.
void CNpCppWebApiSessionManagerJoinGameSessionAsPlayer::Execute() {
  OnlineLayer& l = layer();
  SteamSessionManager& sm = l.sessions();
  const uint64_t lobby = ParseSessionId(session_id_);
  if (!IsLobbyIdValue(lobby)) {
    SetResult(kNpCallFailed);
    return;
  }
  if (!WaitOrFail([&] { return RelayReady(l.client()); })) return;
  // Both flags are cleared before the join so that a leftover from an earlier call cannot be
  // mistaken for the state of this one. The active flag is set again when ReadLobby has read the
  // lobby the player is in.
  sm.ClearCallPending();
  sm.ClearSessionActive();
  if (!sm.JoinLobby(lobby)) {
    MapResult(1, kNpCallFailed);
    return;
  }
  if (!WaitOrFail([&] { return !sm.IsCallPending(); })) return;
  // Refused by the lobby (full, gone, not allowed): a failure, whatever
  // else went right.
  admitted_ = sm.GetCurrentLobby() == lobby;
  if (!admitted_) {
    SetResult(kNpCallFailed);
    return;
  }
  std::string ping;
  // The player is already in the lobby here: the request ends with kNpMissingData while admitted()
  // is true, so a caller has to look at both to know whether there is a lobby to leave.
  if (!LocalPingLocation(l.client(), &ping)) {
    SetResult(kNpMissingData);
    return;
  }
  sm.LobbySetMemberPingLocation(lobby, ping);
  SetResult(kNpOk);
}

CNpCppWebApiSessionManagerLeaveGameSession::~CNpCppWebApiSessionManagerLeaveGameSession() { ReleaseResult(); }

bool CNpCppWebApiSessionManagerLeaveGameSession::Validate() {
  if (busy_ || session_id_.empty()) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiSessionManagerLeaveGameSession::ReleaseResult() {
  OnCancel();
  busy_ = false;
}

// Leaves the lobby named by the id that was set, not whichever lobby is current. Text that is no
// decimal id becomes 0, and the result follows what LeaveLobby answers.
void CNpCppWebApiSessionManagerLeaveGameSession::Execute() {
  const uint64_t lobby = ParseSessionId(session_id_);
  SetResult(layer().sessions().LeaveLobby(lobby) ? kNpOk : kNpCallFailed);
}

// ---- Patch and put, touch, message, properties ----

CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes::~CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes() {
  ReleaseResult();
}

IntAttributes& CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes::PrepareIntAttributes() {
  ints_ = std::make_unique<IntAttributes>();
  return *ints_;
}
BoolAttributes& CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes::PrepareBoolAttributes() {
  bools_ = std::make_unique<BoolAttributes>();
  return *bools_;
}
StringAttributes& CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes::PrepareStringAttributes() {
  strings_ = std::make_unique<StringAttributes>();
  return *strings_;
}

// One prepared block of any kind is enough to start, even though Execute writes the boolean one
// alone.
bool CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes::Validate() {
  if (busy_ || (!ints_ && !bools_ && !strings_)) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes::ReleaseResult() {
  OnCancel();
  busy_ = false;
  ints_.reset();
  bools_.reset();
  strings_.reset();
}

// The put form succeeds without touching a lobby. The patch form works on the lobby the player is
// in now and fails when there is none.
void CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes::Execute() {
  if (put_) {
    SetResult(kNpOk);
    return;
  }
  SteamSessionManager& sm = layer().sessions();
  const uint64_t lobby = sm.GetCurrentLobby();
  if (!IsLobbyIdValue(lobby)) {
    SetResult(kNpCallFailed);
    return;
  }
  // Only the boolean block changes once a room is up; a patch that wrote
  // what it had to is a success (the keep-alive counts anything else as a
  // failure).
  for (int32_t s = 0; bools_ && s < kAttributeSlots; ++s) {
    // Stops at the first failed write; slots written before it keep their new values, as nothing
    // is rolled back.
    if (bools_->set[s] && !sm.LobbySetIntData(lobby, BoolAttributeKey(s), bools_->value[s])) {
      SetResult(kNpCallFailed);
      return;
    }
  }
  SetResult(kNpOk);
}

CNpCppWebApiSessionManagerPostGameSessionsTouch::~CNpCppWebApiSessionManagerPostGameSessionsTouch() {
  ReleaseResult();
}
bool CNpCppWebApiSessionManagerPostGameSessionsTouch::Validate() {
  if (busy_ || session_id_.empty()) return false;
  busy_ = true;
  return true;
}
void CNpCppWebApiSessionManagerPostGameSessionsTouch::ReleaseResult() {
  OnCancel();
  busy_ = false;
}
void CNpCppWebApiSessionManagerPostGameSessionsTouch::Execute() { SetResult(kNpOk); }

CNpCppWebApiSessionManagerSendGameSessionMessage::~CNpCppWebApiSessionManagerSendGameSessionMessage() {
  ReleaseResult();
}

// Stores the same recipient count times, with count held to 0 to 64: 100 gives 64 copies. A count
// of 0 or less leaves the list empty, and Validate then refuses the request.
void CNpCppWebApiSessionManagerSendGameSessionMessage::SetRecipients(const CNpUserId& recipient, int32_t count) {
  recipients_.assign(static_cast<size_t>(std::clamp(count, 0, kMaxSessionMembers)),
                     CNpUserId::FromU64WithPlatform(recipient.id, recipient.platform));
}

void CNpCppWebApiSessionManagerSendGameSessionMessage::SetMessage(const std::string& text) {
  message_.clear();
  // The + 1 is the terminator: 8,031 characters fill the limit of 8,032 exactly. The old message
  // is already gone here, so after a refused text Validate fails instead of passing with the
  // earlier one.
  if (text.empty() || text.size() + 1 > kMaxSessionMessageBytes) return;
  message_ = text;
  message_.push_back('\0');
}

bool CNpCppWebApiSessionManagerSendGameSessionMessage::Validate() {
  if (busy_ || recipients_.empty() || message_.empty()) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiSessionManagerSendGameSessionMessage::ReleaseResult() {
  OnCancel();
  busy_ = false;
  recipients_.clear();
  message_.clear();
}

void CNpCppWebApiSessionManagerSendGameSessionMessage::Execute() {
  SteamSessionManager& sm = layer().sessions();
  const uint64_t lobby = sm.GetCurrentLobby();
  uint8_t notice[kNoticeBytes] = {};
  // Lowest byte first, whatever the machine's own byte order: a lobby id of 0x0102 puts 0x02 in
  // notice[8] and 0x01 in notice[9]. Validate has made sure that recipients_[0] exists.
  for (int b = 0; b < 8; ++b) {
    notice[8 + b] = static_cast<uint8_t>(lobby >> (8 * b));
    notice[16 + b] = static_cast<uint8_t>(recipients_[0].id >> (8 * b));
  }
  // The validity test comes first, so nothing is sent when the player is in no lobby.
  SetResult(IsLobbyIdValue(lobby) && layer().client().chat().SendLobbyChatMsg(lobby, notice, kNoticeBytes)
                ? kNpOk
                : kNpCallFailed);
}

CNpCppWebApiSessionManagerSetGameSessionProperties::~CNpCppWebApiSessionManagerSetGameSessionProperties() {
  ReleaseResult();
}
// Accepts kinds 0 to 3. ReleaseResult sets the kind back to -1, so SetValueKind must be called
// before each new start.
bool CNpCppWebApiSessionManagerSetGameSessionProperties::Validate() {
  if (busy_ || kind_ < 0 || kind_ > 3) return false;
  busy_ = true;
  return true;
}
void CNpCppWebApiSessionManagerSetGameSessionProperties::ReleaseResult() {
  OnCancel();
  busy_ = false;
  kind_ = -1;
}
void CNpCppWebApiSessionManagerSetGameSessionProperties::Execute() { SetResult(kNpOk); }

// ---- Search ----

LobbyComparison ComparisonOfCode(int32_t code) {
  switch (code) {
    case 2: return LobbyComparison::kNotEqual;
    case 3: return LobbyComparison::kGreaterThan;
    case 4: return LobbyComparison::kLessThan;
    case 5: return LobbyComparison::kEqualToOrGreaterThan;
    case 6: return LobbyComparison::kEqualToOrLessThan;
    // Takes in code 1 and unknown codes. Code 0 does not arrive here from Execute, which skips
    // such filters.
    default: return LobbyComparison::kEqual;
  }
}

CNpCppWebApiSessionManagerPostGameSessionsSearch::~CNpCppWebApiSessionManagerPostGameSessionsSearch() {
  ReleaseResult();
}

// Must run before the filter setters, which fail while the list is empty. The 11 entries start
// with code 0 and are ignored by Execute until set. Pointers from filter() do not outlive this
// call or ReleaseResult.
void CNpCppWebApiSessionManagerPostGameSessionsSearch::PrepareFilters() {
  filters_.assign(kFilters, SessionSearchFilter());
}

SessionSearchFilter* CNpCppWebApiSessionManagerPostGameSessionsSearch::filter(int32_t entry) {
  return entry >= 0 && static_cast<size_t>(entry) < filters_.size() ? &filters_[static_cast<size_t>(entry)] : nullptr;
}

// Resets the entry before filling it, so nothing stays from a filter of another kind. Slot 3 is
// stored as key 10, the number IntAttributeKey(3) puts in the lobby data.
bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetIntFilter(int32_t entry, int32_t slot, int32_t code,
                                                                    int32_t value) {
  SessionSearchFilter* f = filter(entry);
  if (f == nullptr || slot < 0 || slot >= kAttributeSlots) return false;
  *f = SessionSearchFilter();
  f->code = code;
  f->key = slot + kIntKeyBase;
  f->kind = SessionSearchFilter::kInteger;
  f->int_value = value;
  return true;
}

bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetBoolFilter(int32_t entry, int32_t slot, int32_t code,
                                                                     bool flag) {
  SessionSearchFilter* f = filter(entry);
  if (f == nullptr || slot < 0 || slot >= kAttributeSlots) return false;
  *f = SessionSearchFilter();
  f->code = code;
  f->key = slot + kBoolKeyBase;
  f->kind = SessionSearchFilter::kBoolean;
  // Reduced to 0 or 1 because Execute sends it as a numerical filter, matching the 0 or 1 kept in
  // the lobby data.
  f->bool_value = flag ? 1 : 0;
  return true;
}

bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetStringFilter(int32_t entry, int32_t code,
                                                                       const std::string& text) {
  SessionSearchFilter* f = filter(entry);
  if (f == nullptr) return false;
  *f = SessionSearchFilter();
  f->code = code;
  // Takes no slot: the key is 27, that of string slot 0.
  f->key = kStringKeyBase;
  f->kind = SessionSearchFilter::kString;
  // Longer text is cut to 65 bytes, and shorter text is followed by the zeros of the fresh entry.
  // "AB" becomes 4142 and 126 zero digits, so a lobby matches when its whole 65-byte block is the
  // same.
  std::memcpy(f->string_value, text.data(), std::min(text.size(), kAttributeStringBytes));
  return true;
}

bool CNpCppWebApiSessionManagerPostGameSessionsSearch::SetKeyTwoFilter(int32_t entry, int32_t code, int32_t value) {
  SessionSearchFilter* f = filter(entry);
  if (f == nullptr) return false;
  *f = SessionSearchFilter();
  f->code = code;
  f->key = 2;
  f->kind = SessionSearchFilter::kInteger;
  f->int_value = value;
  return true;
}

// Bounded by result_count_ and not by the size of results_, which holds 50 strings whether they
// are filled or not.
std::string CNpCppWebApiSessionManagerPostGameSessionsSearch::result_id(int32_t i) const {
  return i >= 0 && i < result_count_ ? results_[static_cast<size_t>(i)] : std::string();
}

void CNpCppWebApiSessionManagerPostGameSessionsSearch::ClearResults() {
  result_count_ = 0;
  // Sized for the highest result limit in advance, because Execute stores by index and does not
  // append.
  results_.assign(kMaxSearchResults, std::string());
}

bool CNpCppWebApiSessionManagerPostGameSessionsSearch::Validate() {
  // Done before the checks, so a refused start does not leave the ids of the previous search to be
  // read as its answer.
  ClearResults();
  if (busy_ || (filters_.empty() && condition_count_ == 0) || condition_count_ < 0 ||
      condition_count_ > kMaxConditions || max_results_ == 0 || room_type_.empty()) {
    return false;
  }
  busy_ = true;
  return true;
}

// Drops the filters but keeps the results, which stay readable until the next Validate or
// ClearResults.
void CNpCppWebApiSessionManagerPostGameSessionsSearch::ReleaseResult() {
  OnCancel();
  busy_ = false;
  filters_.clear();
  condition_count_ = 0;
}

// Checks the filters, adds them to the session manager's query, requests the list and waits for
// it, then copies the ids out. Filters and limits have to be added before RequestLobbyList, which
// sends the query they build up.
void CNpCppWebApiSessionManagerPostGameSessionsSearch::Execute() {
  OnlineLayer& l = layer();
  SteamSessionManager& sm = l.sessions();
  if (!WaitOrFail([&] { return RelayReady(l.client()); })) return;
  // Checked before any filter is handed on: a refused search leaves no
  // half-built query behind for the next one.
  for (const SessionSearchFilter& f : filters_) {
    // The kind is checked for filters in use alone. Without this the switch below would treat an
    // unknown kind as a string, since that is its default branch.
    if (f.code != 0 && (f.kind < SessionSearchFilter::kInteger || f.kind > SessionSearchFilter::kString)) {
      SetResult(kNpCallFailed);
      return;
    }
  }
  for (const SessionSearchFilter& f : filters_) {
    if (f.code == 0) continue;
    // f.key already includes the base, so it is appended as it is; passing it to IntAttributeKey
    // would add 7 a second time.
    const std::string number = std::to_string(f.key);
    switch (f.kind) {
      case SessionSearchFilter::kInteger:
        sm.AddLobbyListNumericalFilter("RoomSearchKey_SearchAttributes_Int_" + number, f.int_value,
                                       ComparisonOfCode(f.code));
        break;
      case SessionSearchFilter::kBoolean:
        sm.AddLobbyListNumericalFilter("RoomSearchKey_SearchAttributes_Bool_" + number, f.bool_value != 0 ? 1 : 0,
                                       ComparisonOfCode(f.code));
        break;
      default:
        sm.AddLobbyListStringFilter("RoomSearchKey_SearchAttributes_String_" + number,
                                    BytesToHexText(f.string_value, kAttributeStringBytes), ComparisonOfCode(f.code));
        break;
    }
  }
  sm.AddLobbyListWorldwideFilter();
  sm.AddLobbyListResultCountFilter(max_results_);
  if (!sm.RequestLobbyList()) {
    SetResult(kNpCallFailed);
    return;
  }
  if (!WaitOrFail([&] { return !sm.IsCallPending(); })) return;
  // At most 20 matches are looked at, so a limit of 50 still gives no more than 20 ids.
  const int32_t n = std::clamp(sm.GetLobbyMatchCount(), 0, kSearchResultsExamined);
  const uint64_t me = l.client().UserId();
  for (int32_t i = 0; i < n && result_count_ < max_results_; ++i) {
    const uint64_t lobby = sm.GetLobbyByIndex(i);
    // Skipped lobbies are not replaced by later ones beyond the examined range: 20 matches with
    // one owned by this player give 19 results.
    if (!IsLobbyIdValue(lobby) || l.client().lobbies().GetLobbyOwner(lobby) == me) continue;
    results_[static_cast<size_t>(result_count_++)] = std::to_string(lobby);
  }
  SetResult(kNpOk);
}

// ---- Details ----

CNpCppWebApiSessionManagerGetGameSessions::CNpCppWebApiSessionManagerGetGameSessions() = default;

CNpCppWebApiSessionManagerGetGameSessions::~CNpCppWebApiSessionManagerGetGameSessions() {
  // Released first, then unsubscribed, and both before the members go: the persona callback holds
  // this object's address and uses pending_ and its mutex.
  ReleaseResult();
  if (subscribed_client_ != nullptr) subscribed_client_->Unsubscribe(subscription_);
}

void CNpCppWebApiSessionManagerGetGameSessions::PrepareEntries(int32_t n) {
  // A running Execute walks entries_, so the worker has to stop before the list is replaced.
  // filled_ holds indexes into the old list and is cleared with it, and pointers from GetEntry
  // become invalid.
  StopWorker();
  entries_.assign(static_cast<size_t>(std::clamp(n, 0, kMaxSearchResults)), SessionEntry());
  filled_.clear();
}

bool CNpCppWebApiSessionManagerGetGameSessions::SetSessionId(int32_t i, const std::string& text) {
  if (i < 0 || static_cast<size_t>(i) >= entries_.size()) return false;
  entries_[static_cast<size_t>(i)].session_id = CutSessionId(text);
  return true;
}

// Chooses what ReadLobby fills in and makes room for it. ReadLobby refuses an entry without kOwner
// and kMaxMembers, so useful flags contain at least 18 (2 + 16); 19 adds the owner id. The member
// capacity is a hard limit: a lobby with more members is refused, not cut.
bool CNpCppWebApiSessionManagerGetGameSessions::PrepareEntryFields(uint32_t flags, int32_t member_capacity) {
  if (entries_.empty()) return false;
  flags_ = flags;
  member_capacity = std::clamp(member_capacity, 0, storefront::kMaxLobbyMembers);
  for (SessionEntry& e : entries_) {
    const std::string id = e.session_id;
    // Wipes the values and the filled mark of an earlier read and keeps the id alone, so
    // SetSessionId may come before or after this call.
    e = SessionEntry();
    e.session_id = id;
    e.has_owner_id = (flags & kOwnerId) != 0;
    e.has_owner = (flags & kOwner) != 0;
    for (int32_t c = 0; c < 2; ++c) {
      e.has_custom[c] = (flags & (c == 0 ? kCustom1 : kCustom2)) != 0;
      if (e.has_custom[c]) e.custom[c].assign(kCustomDataBytes, 0);
    }
    e.has_max_members = (flags & kMaxMembers) != 0;
    e.has_members = (flags & kMembers) != 0;
    if (e.has_members) {
      e.members.assign(static_cast<size_t>(member_capacity), SessionMemberRecord());
      if ((flags & kMemberData) != 0) {
        for (SessionMemberRecord& m : e.members) m.data.assign(kCustomDataBytes, 0);
      }
    }
    e.has_attributes = (flags & kAttributes) != 0;
  }
  return true;
}

SessionEntry* CNpCppWebApiSessionManagerGetGameSessions::GetEntry(int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < entries_.size() ? &entries_[static_cast<size_t>(i)] : nullptr;
}

// Counts through the filled entries alone: when entries 0 and 2 of three were read, filled_ is {0,
// 2} and k = 1 gives entry 2.
SessionEntry* CNpCppWebApiSessionManagerGetGameSessions::GetFilledEntry(int32_t k) {
  return k >= 0 && static_cast<size_t>(k) < filled_.size() ? GetEntry(filled_[static_cast<size_t>(k)]) : nullptr;
}

// Compares the text exactly and returns the first match. ReadLobby looks up the id as
// std::to_string writes it, so an entry with leading zeros is not found, and of two entries with
// the same id the first is filled.
SessionEntry* CNpCppWebApiSessionManagerGetGameSessions::FindEntry(const std::string& text) {
  for (SessionEntry& e : entries_) {
    if (e.session_id == text) return &e;
  }
  return nullptr;
}

bool CNpCppWebApiSessionManagerGetGameSessions::Validate() {
  if (busy_ || entries_.empty() || flags_ == 0) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiSessionManagerGetGameSessions::ReleaseResult() {
  OnCancel();
  busy_ = false;
  // The persona callback also changes pending_, so it is cleared under the lock. The entries and
  // the subscription stay: results can be read after a release, and the next run reuses the
  // subscription.
  std::lock_guard<std::mutex> lock(pending_mutex_);
  pending_.clear();
}

// Copies one lobby's data into its entry. The values come from other players, so a bad number,
// owner or hex text ends the read with false, which fails the whole request. filled is set last,
// so an entry that was abandoned halfway is not marked as read.
bool CNpCppWebApiSessionManagerGetGameSessions::ReadLobby(uint64_t lobby, bool in_lobby) {
  OnlineLayer& l = layer();
  SteamSessionManager& sm = l.sessions();
  storefront::Client& client = l.client();
  SessionEntry* e = FindEntry(std::to_string(lobby));
  if (e == nullptr || !e->has_max_members || !e->has_owner) return false;
  int32_t max_members = 0;
  if (!ReadIntData(sm, lobby, kMaxMemberKey, &max_members) || max_members <= 0 ||
      max_members > kMaxSessionMembers) {
    return false;
  }
  e->max_members = max_members;
  // A member asks the storefront who owns the lobby (the owner's own word
  // in the lobby data could name anyone). Outside it the storefront does
  // not tell, and only the owner can have written the data: there it is
  // read, and it must name a player.
  uint64_t owner = in_lobby ? client.lobbies().GetLobbyOwner(lobby) : sm.LobbyGetOwnerId(lobby);
  if (!storefront::IsValidStorefrontId(owner)) return false;
  {
    // A true answer means the owner's name is still to come; the persona callback then removes the
    // id from pending_. The lock ends with this block, since the wait below takes it again.
    if (client.friends().RequestUserInformation(owner, true)) {
      std::lock_guard<std::mutex> lock(pending_mutex_);
      pending_.insert(owner);
    }
    // The outcome is ignored on purpose of the flow: after about 3 seconds (300 checks, 10 ms
    // apart) the read goes on with whatever name GetPersonaName gives.
    WaitFor(
        [&] {
          std::lock_guard<std::mutex> lock(pending_mutex_);
          return pending_.empty();
        },
        kPersonaWaitChecks);
  }
  const std::string owner_name = GetPersonaName(client, owner);
  e->owner = CNpUserId::FromU64WithPlatform(owner, static_cast<uint32_t>(PlatformKindFromName("STEAM")));
  SetNameBlock(e->owner_name, owner_name);
  if (e->has_owner_id) e->owner_id = owner;
  for (int32_t c = 0; c < 2; ++c) {
    if (!e->has_custom[c]) continue;
    const std::string text = sm.LobbyGetData(lobby, kCustomDataKey[c]);
    if (HexTextToBytes(e->custom[c].data(), e->custom[c].size(), text) < 0) return false;
    // Reports the size of the whole buffer, 1,024, and not the number of bytes decoded.
    e->custom_length[c] = static_cast<int32_t>(kCustomDataBytes);
  }
  if (e->has_members) {
    const int32_t count = sm.LobbyGetMemberCount(lobby);
    if (count > static_cast<int32_t>(e->members.size())) return false;
    int32_t filled = 0;
    for (int32_t k = 0; k < count; ++k) {
      // Outside the lobby the members are not looked up, so the records carry the owner's id and
      // name and just their count comes from the lobby.
      uint64_t id = owner;
      std::string name = owner_name;
      if (in_lobby) {
        id = sm.LobbyGetMemberByIndex(lobby, k);
        name = ConvertPersonaName(sm.LobbyGetMemberName(lobby, k), 20, nullptr);
      }
      SessionMemberRecord& m = e->members[static_cast<size_t>(k)];
      m.user.user = CNpUserId::FromU64WithPlatform(id, static_cast<uint32_t>(PlatformKindFromName("STEAM")));
      SetNameBlock(m.user.name, name);
      m.join_time = 0;
      ++filled;
    }
    e->member_count = filled;
  }
  if (e->has_attributes) {
    SearchAttributes& a = e->attributes;
    for (int32_t s = 0; s < kAttributeSlots; ++s) {
      int32_t v = 0;
      // A missing, malformed or negative number leaves the slot unset and does not fail the read,
      // unlike a bad string below.
      if (ReadIntData(sm, lobby, IntAttributeKey(s), &v) && v >= 0) {
        a.ints.set[s] = true;
        a.ints.value[s] = v;
      }
      if (ReadIntData(sm, lobby, BoolAttributeKey(s), &v) && v >= 0) {
        a.bools.set[s] = true;
        a.bools.value[s] = v != 0 ? 1 : 0;
      }
      const std::string text = sm.LobbyGetData(lobby, StringAttributeKey(s));
      if (text.empty()) continue;
      // Decoded into a local buffer first, so that refused text does not reach the entry.
      uint8_t decoded[kAttributeStringBytes];
      if (HexTextToBytes(decoded, sizeof decoded, text) < 0) return false;
      a.strings.set[s] = true;
      std::memcpy(a.strings.value[s], decoded, sizeof decoded);
    }
  }
  e->filled = true;
  // Just for the lobby the player is in; reading some other lobby's details must not mark the
  // session as active.
  if (in_lobby) sm.SetSessionActive();
  return true;
}

void CNpCppWebApiSessionManagerGetGameSessions::Execute() {
  OnlineLayer& l = layer();
  SteamSessionManager& sm = l.sessions();
  // Subscribes on the first run alone and keeps the client, so that the destructor unsubscribes
  // from the same one.
  if (subscribed_client_ == nullptr) {
    subscribed_client_ = &l.client();
    subscription_ = l.client().Subscribe(storefront::kPersonaStateChange, [this](const storefront::CallbackData& d) {
      std::lock_guard<std::mutex> lock(pending_mutex_);
      // Erasing by value removes every copy of the id from the multiset, so one answer settles
      // repeated requests for the same player.
      pending_.erase(d.user_id);
    });
  }
  std::vector<uint64_t> listed;
  for (const SessionEntry& e : entries_) {
    const uint64_t lobby = ParseSessionId(e.session_id);
    // An id that names no lobby, or a request that is not accepted, skips the entry, which stays
    // unfilled without failing the rest.
    if (!IsLobbyIdValue(lobby) || !sm.RequestLobbyData(lobby)) continue;
    // Waits before the next request, because the pending flag is shared and does not tell which
    // lobby it stands for.
    if (!WaitOrFail([&] { return !sm.IsLobbyDataPending(); })) return;
    listed.push_back(lobby);
  }
  for (uint64_t lobby : listed) {
    if (Cancelled()) return;
    if (!ReadLobby(lobby, sm.GetCurrentLobby() == lobby)) {
      SetResult(kNpMissingData);
      return;
    }
  }
  // Rebuilt in entry order after the reads, so GetFilledEntry follows the order in which the
  // caller set the ids.
  filled_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].filled) filled_.push_back(static_cast<int32_t>(i));
  }
  // Set before the completion runs, so the callback finds the result in place. The earlier returns
  // skip the callback, so a caller must not rely on it to learn of a failure.
  SetResult(kNpOk);
  if (completion_) completion_(*this, completion_user_);
}

}  // namespace online
