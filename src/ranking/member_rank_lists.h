// The member-card ranking lists: a holder of up to 100 lists of ranking
// entries (a name and its sub-entries), one list a character, with the
// refresh countdown of the pages that show them. A user card's profile
// reads them when it is begun: for each rated character the first of its
// list's entries still open (second word -1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ranking {

inline constexpr int32_t kMemberRankLists = 100;
inline constexpr int32_t kMemberRankCountdown = 300;

struct MemberRankEntry {
  int32_t first_word = 0;
  int32_t second_word = -1;  // -1: the entry is still open
  std::string name;
  std::vector<int32_t> sub_entries;
};

struct MemberRankLists {
  int32_t list_count = 0;
  std::unique_ptr<std::vector<MemberRankEntry>> lists[kMemberRankLists];
  int32_t countdown = kMemberRankCountdown;
  int32_t steps = 0;
};

MemberRankLists& RankingLists_Get();
// Every list destroyed, the slots emptied, the count 0.
void RankingLists_ReleaseAll();
// One step: 1..300 goes down by one (0 stays), above 300 becomes 299.
int32_t RankingLists_TickCountdown();
// Entries of list `slot` (0 for an empty or unknown slot) and one of them
// (null outside the list).
int32_t CountRecords232(int32_t slot);
const MemberRankEntry* RankingList_GetEntry(int32_t slot, int32_t index);
// The index of the first open entry of the list (-1 when there is none).
int32_t RankingList_FirstOpenEntry(int32_t slot);

}  // namespace ranking
