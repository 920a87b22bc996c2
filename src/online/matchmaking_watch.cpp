/*
 * Turns rank records into lobby member text and back, and answers the matchmaking session's
 * queries from the network layer. PublishOwnRank writes this player's text under a member data
 * key, and GradeOf reads the other members' text from the same key for MemberAt and MemberGrade.
 * Those calls look the lobby up afresh through Lobby, so leaving one shows at the next call. Only
 * the last published lobby and text are remembered, to keep unchanged data from being sent again.
 */
#include "online/matchmaking_watch.h"

#include <algorithm>

#include "battle/net_battle.h"
#include "online/net_bytes.h"
#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/online_player_record.h"
#include "online/online_session.h"
#include "online/online_state.h"
#include "online/session_manager.h"
#include "online/session_members.h"
#include "online/user_cache.h"
#include "storefront/storefront.h"

namespace online {

namespace {

// The problems a battle's watch reports (the session's problem codes).
constexpr int32_t kProblemConnectionLost = 1;
constexpr int32_t kProblemPeerDropped = 18;
constexpr int32_t kProblemPeerDroppedLate = 19;

}  // namespace

// The fields go out in the order RankRecord_FromMemberText reads them, so both must change
// together. Kind 1, ranked 1 and 1500 points (0x5dc) become 00000001, 01 and 000005dc, joined
// without gaps.
std::string RankRecord_ToMemberText(const RankRecord& record) {
  uint8_t bytes[kRankRecordBytes];
  NetWriter w(bytes, sizeof bytes);
  w.U32(static_cast<uint32_t>(record.kind));
  w.U8(record.ranked);
  w.U32(record.points);
  return BytesToHexText(bytes, sizeof bytes);
}

// The length test comes first, so only text that fits the nine bytes exactly is decoded. The
// fields are read into a local record and copied to out as the last step, which is what leaves out
// unchanged on a failure.
bool RankRecord_FromMemberText(const std::string& text, RankRecord* out) {
  if (text.size() != kRankRecordTextChars) return false;
  uint8_t bytes[kRankRecordBytes];
  if (HexTextToBytes(bytes, sizeof bytes, text) != static_cast<int32_t>(kRankRecordBytes)) return false;
  NetReader r(bytes, sizeof bytes);
  RankRecord record;
  record.kind = static_cast<int32_t>(r.U32());
  record.ranked = r.U8();
  record.points = r.U32();
  if (!r.done()) return false;
  *out = record;
  return true;
}

RankRecord OwnRankRecord(const OnlinePlayerRecord& own) {
  RankRecord r;
  r.kind = 1;
  const int32_t c = own.select.chara;
  // The range test must stay ahead of Points(c), which takes the character as its index.
  if (own.select.valid == 0 || c < 0 || c >= kNetCharas) return r;
  r.ranked = 1;
  // Negative points are raised to 0 before the cast; -5 would otherwise turn into 4294967291.
  r.points = static_cast<uint32_t>(std::max(own.Points(c), 0));
  return r;
}

MatchmakingWatch::MatchmakingWatch(CNetwork& network, const OnlinePlayerRecord& own) : network_(network), own_(own) {}

// Callers take 0 to mean that there is no lobby, so an id that is not a lobby value is folded into
// it here.
uint64_t MatchmakingWatch::Lobby() const {
  const uint64_t lobby = network_.layer().sessions().GetCurrentLobby();
  return storefront::IsLobbyIdValue(lobby) ? lobby : 0;
}

int32_t MatchmakingWatch::MemberCount(uint64_t lobby) const {
  // The service's count is another machine's doing: never past the table.
  return std::clamp(network_.layer().client().lobbies().GetNumLobbyMembers(lobby), 0, kSessionMemberSlots);
}

bool MatchmakingWatch::GradeOf(uint64_t lobby, uint64_t member, int32_t* grade) const {
  const std::optional<std::string> text =
      network_.layer().client().lobbies().GetLobbyMemberData(lobby, member, kMemberRankRecordKey);
  // No text yet is a success with grade -1, so a member who has just joined still counts. Only
  // text that fails to parse makes the member be refused.
  if (!text.has_value() || text->empty()) {
    *grade = -1;
    return true;
  }
  RankRecord record;
  if (!RankRecord_FromMemberText(*text, &record)) return false;
  *grade = RankRecord_GetGradeIndex(record);
  return true;
}

void MatchmakingWatch::PublishOwnRank() {
  const uint64_t lobby = Lobby();
  // Forgetting the lobby here makes a later return to the same one publish again, even when the
  // text has not changed.
  if (lobby == 0) {
    published_lobby_ = 0;
    return;
  }
  const std::string text = RankRecord_ToMemberText(OwnRankRecord(own_));
  if (lobby == published_lobby_ && text == published_text_) return;
  network_.layer().client().lobbies().SetLobbyMemberData(lobby, kMemberRankRecordKey, text);
  published_lobby_ = lobby;
  published_text_ = text;
}

int32_t MatchmakingWatch::WorkerEventStatus() { return network_.GetGameSessionManager().GetEventStatus(); }
int32_t MatchmakingWatch::WorkerState() { return network_.GetGameSessionManager().state(); }
int32_t MatchmakingWatch::WorkerError() { return network_.GetGameSessionManager().error(); }

bool MatchmakingWatch::ConnectionBroken() { return network_.layer().IsConnectionLost(); }

// Both outputs stay untouched on false. A false can also come from one member's bad id or
// unreadable record, so it does not mark the end of the list.
bool MatchmakingWatch::MemberAt(int32_t index, uint64_t* id, int32_t* grade) {
  const uint64_t lobby = Lobby();
  if (lobby == 0 || index < 0 || index >= MemberCount(lobby)) return false;
  const uint64_t member = network_.layer().client().lobbies().GetLobbyMemberByIndex(lobby, index);
  if (!storefront::IsValidStorefrontId(member) || !GradeOf(lobby, member, grade)) return false;
  *id = member;
  return true;
}

bool MatchmakingWatch::MemberGrade(uint64_t id, int32_t* grade) {
  const uint64_t lobby = Lobby();
  if (lobby == 0 || !storefront::IsValidStorefrontId(id)) return false;
  const int32_t n = MemberCount(lobby);
  // The id is looked for among the current members first, so the data of someone outside the lobby
  // is not read.
  for (int32_t i = 0; i < n; ++i) {
    if (network_.layer().client().lobbies().GetLobbyMemberByIndex(lobby, i) == id) return GradeOf(lobby, id, grade);
  }
  return false;
}

NetMatchingRecord MatchmakingWatch::MatchingRecord() {
  NetMatchingRecord r;
  r.account = network_.layer().client().UserId();
  return r;
}

MatchingSelf MatchmakingWatch::MatchingSide() {
  MatchingSelf self;
  self.account = network_.layer().client().UserId();
  return self;
}

void MatchmakingWatch::PollRequestSlots() { network_.session().PollAllSlots(); }

void MatchmakingWatch::PatchSearchAttributes() {
  if (network_.session().HasGameSession()) network_.NewPatchSearchAttributesRequest();
}

// A dropped peer outranks a lost link: drop state 1 gives 18 and state 2 gives 19 even when the
// connection is lost too. With neither problem the code is 0.
int32_t MatchmakingWatch::ProblemCode() {
  switch (battle::NetBattle_GetPeerDropState(NetOnlineMode)) {
    case 1: return kProblemPeerDropped;
    case 2: return kProblemPeerDroppedLate;
    default: break;
  }
  return network_.layer().IsConnectionLost() ? kProblemConnectionLost : 0;
}

void MatchmakingWatch::CacheOpponent(uint64_t id) {
  if (!storefront::IsValidStorefrontId(id)) return;
  OnlineLayer& layer = network_.layer();
  const int64_t now = layer.client().ServerRealTime();
  // The entry is touched before the name is asked for, so this happens for a nameless opponent
  // too. Both cache calls share one time stamp.
  TouchCachedUser(layer.users(), id, now);
  // The name the storefront gives the opponent; one it does not know yet
  // leaves the entry to the profile requests that resolve names.
  const std::string name = layer.client().friends().GetFriendPersonaName(id);
  if (name.empty()) return;
  char block[kNameBlockBytes];
  SetNameBlock(block, name);
  CacheUserProfile(layer.users(), id, block, now);
}

}  // namespace online
