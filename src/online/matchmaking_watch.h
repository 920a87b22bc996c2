// Public header of src/online (namespace online): what a matchmaking
// session watches of the session layer on this platform.
//
// The storefront keeps no rank record of a lobby member: each machine puts
// its own into its member data of the lobby it is in (PublishOwnRank, once
// a frame), and the guest's scan and the host's link check read the other
// members' from there. The lobby is the game session: its members are the
// entries scanned (at most 64), the joined game session's worker gives the
// event status, state and error, and the service's lost link is the broken
// connection. Game thread only (the session calls it under its mutex from
// its frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "online/net_rating.h"
#include "online/net_session.h"

namespace online {

class CNetwork;
struct OnlinePlayerRecord;

// The member data key a member's rank record travels under.
inline constexpr const char* kMemberRankRecordKey = "MemberPropertyKey_RankRecord";
// A rank record as member data: kind (s32), the ranked byte, points (u32),
// big-endian, as 18 lower-case hex digits.
inline constexpr size_t kRankRecordBytes = 9;
inline constexpr size_t kRankRecordTextChars = kRankRecordBytes * 2;
std::string RankRecord_ToMemberText(const RankRecord& record);
// False, *out untouched, unless text is exactly that form (it comes from
// another player).
bool RankRecord_FromMemberText(const std::string& text, RankRecord* out);

// The own record's rank record: ranked with the selected character's
// ranking points; not ranked (not rated yet) while no character is chosen.
RankRecord OwnRankRecord(const OnlinePlayerRecord& own);

// The rank range a matchmaking search takes when the player set none: the
// widest (grade values below 9).
inline constexpr int32_t kDefaultRankRange = 4;

class MatchmakingWatch : public NetSessionWatch {
 public:
  // own: the player's record the published rank record is made from.
  MatchmakingWatch(CNetwork& network, const OnlinePlayerRecord& own);

  // Once a frame: the own rank record into this machine's member data of
  // the current lobby, when the lobby or the record changed.
  void PublishOwnRank();
  void set_rank_range(int32_t range) { rank_range_ = range; }

  int32_t WorkerEventStatus() override;
  int32_t WorkerState() override;
  int32_t WorkerError() override;
  bool ConnectionBroken() override;
  bool MemberAt(int32_t index, uint64_t* id, int32_t* grade) override;
  bool MemberGrade(uint64_t id, int32_t* grade) override;
  int32_t RankRange() override { return rank_range_; }
  NetMatchingRecord MatchingRecord() override;
  MatchingSelf MatchingSide() override;
  void PollRequestSlots() override;
  void PatchSearchAttributes() override;
  int32_t ProblemCode() override;
  void CacheOpponent(uint64_t id) override;

 private:
  uint64_t Lobby() const;
  int32_t MemberCount(uint64_t lobby) const;
  // A member's grade value from its member data: -1 while it has put none
  // there; false when what it put there is no rank record.
  bool GradeOf(uint64_t lobby, uint64_t member, int32_t* grade) const;

  CNetwork& network_;
  const OnlinePlayerRecord& own_;
  int32_t rank_range_ = kDefaultRankRange;
  uint64_t published_lobby_ = 0;
  std::string published_text_;
};

}  // namespace online
