/*
 * Keeps one process-wide set of ranking lists, built on first use, and answers lookups in it. A
 * bad or empty slot counts as a list of length 0, and the entry lookups build on that.
 */
#include "ranking/member_rank_lists.h"

namespace ranking {

MemberRankLists& RankingLists_Get() {
  static MemberRankLists lists;
  return lists;
}

void RankingLists_ReleaseAll() {
  MemberRankLists& r = RankingLists_Get();
  for (auto& list : r.lists) list.reset();
  r.list_count = 0;
}

int32_t RankingLists_TickCountdown() {
  MemberRankLists& r = RankingLists_Get();
  ++r.steps;
  // 301 or more drops straight to 299, and 300 also gives 299 through the other branch.
  if (r.countdown > kMemberRankCountdown) r.countdown = kMemberRankCountdown - 1;
  else if (r.countdown > 0) --r.countdown;
  return r.countdown;
}

int32_t CountRecords232(int32_t slot) {
  if (slot < 0 || slot >= kMemberRankLists) return 0;
  const auto& list = RankingLists_Get().lists[slot];
  return list ? static_cast<int32_t>(list->size()) : 0;
}

const MemberRankEntry* RankingList_GetEntry(int32_t slot, int32_t index) {
  // The count is 0 for a bad or empty slot, so this test also guards the dereference below.
  if (index < 0 || index >= CountRecords232(slot)) return nullptr;
  return &(*RankingLists_Get().lists[slot])[static_cast<size_t>(index)];
}

int32_t RankingList_FirstOpenEntry(int32_t slot) {
  const int32_t count = CountRecords232(slot);
  for (int32_t i = 0; i < count; ++i) {
    if (RankingList_GetEntry(slot, i)->second_word == -1) return i;
  }
  return -1;
}

}  // namespace ranking
