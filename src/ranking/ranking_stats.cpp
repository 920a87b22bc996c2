/*
 * Turns usage counts and pair values into ranks and a sorted display order. A record is reset,
 * filled by its owner and then built. Each build settles the exclusions, derives one comparable
 * number per slot (a share or a row total), ranks the slots by it and sorts the order by rank.
 * Entries and rows stay at their slot throughout; only the indices in the order array move.
 */
#include "ranking/ranking_stats.h"

#include <utility>

#include "battle/data/chara_table.h"

namespace ranking {

namespace {

// From the end towards the front, neighbours swap when the later one ranks
// higher (a lower rank); equal ranks keep their order.
template <class RankOf>
void SortOrder(std::array<int32_t, kRankStatSlots>* order, RankOf rank_of) {
  // Ranks 2, 0, 1 in slots 0 to 2 turn the order 0, 1, 2 into 1, 0, 2 after the first pass and 1,
  // 2, 0 after the second; a pass without a swap ends it.
  for (int32_t pass = 0; pass < kRankStatSlots; ++pass) {
    bool swapped = false;
    for (int32_t k = kRankStatSlots - 1; k > 0; --k) {
      int32_t& later = (*order)[static_cast<size_t>(k)];
      int32_t& earlier = (*order)[static_cast<size_t>(k - 1)];
      // Order entries are used as row indices, so a pair holding one out of range is passed over.
      if (later < 0 || later >= kRankStatSlots || earlier < 0 || earlier >= kRankStatSlots) continue;
      if (rank_of(later) < rank_of(earlier)) {
        std::swap(later, earlier);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

// A slot's rank is the number of slots (not left out) with a higher value.
template <class Rows, class Out, class ValueOf>
void RankByValue(Rows& rows, Out out, ValueOf value_of) {
  // Each pair is compared once and the lower side's rank goes up, so ranks must start at 0. Values
  // 60, 40, 60 give ranks 0, 2, 0: ties share a rank and the next one is skipped.
  for (int32_t i = 0; i < kRankStatSlots; ++i) {
    for (int32_t j = i + 1; j < kRankStatSlots; ++j) {
      if (out(i) || out(j)) continue;
      auto& a = rows[static_cast<size_t>(i)];
      auto& b = rows[static_cast<size_t>(j)];
      if (value_of(a) < value_of(b)) ++a.rank;
      if (value_of(b) < value_of(a)) ++b.rank;
    }
  }
}

}  // namespace

RankExclusions RankingStats_TableExclusions() {
  RankExclusions excluded{};
  for (int32_t i = 0; i < kRankStatSlots; ++i)
    excluded[static_cast<size_t>(i)] = !battle::BtlCharaTbl_Exists(i) || !battle::BtlCharaTbl_IsSelectable(i);
  return excluded;
}

void RankingStats_Reset(CharaUsageRecord* usage, MatchupDiagramRecord* diagram) {
  if (usage != nullptr) {
    usage->total = 0;
    for (int32_t i = 0; i < kRankStatSlots; ++i) {
      usage->order[static_cast<size_t>(i)] = i;
      usage->entries[static_cast<size_t>(i)] = CharaUsageEntry{0, i, 0, 0};
    }
  }
  if (diagram != nullptr) {
    for (int32_t i = 0; i < kRankStatSlots; ++i) {
      diagram->order[static_cast<size_t>(i)] = i;
      MatchupRow& row = diagram->rows[static_cast<size_t>(i)];
      row.rank = 0;
      row.chara = i;
      row.values.fill(50);
      row.total = 50;
    }
  }
}

// The sort only permutes the order it finds, so it must already name each slot once, as
// RankingStats_Reset leaves it.
void RankingStats_BuildCharaTable(CharaUsageRecord* usage, const RankExclusions& excluded) {
  auto& e = usage->entries;
  const auto out = [&](int32_t i) { return excluded[static_cast<size_t>(i)]; };
  for (int32_t i = 0; i < kRankStatSlots; ++i) e[static_cast<size_t>(i)].rank = out(i) ? kRankExcluded : 0;
  for (int32_t i = 0; i < kRankStatSlots; ++i)
    if (!out(i)) usage->total += e[static_cast<size_t>(i)].count;
  // With nothing counted the division is skipped, and after a reset every share is 0 and the slots
  // still in play tie at rank 0.
  if (usage->total > 0) {
    const uint64_t total = static_cast<uint32_t>(usage->total);
    for (int32_t i = 0; i < kRankStatSlots; ++i) {
      if (out(i)) continue;
      CharaUsageEntry& entry = e[static_cast<size_t>(i)];
      // A count of 3 out of 7 gives 30000 / 7 = 4285, or 42.85 per cent, rounded down. The product
      // is taken in 64 bits because counts from 429497 up would overflow 32.
      entry.share = static_cast<int32_t>(static_cast<uint64_t>(static_cast<uint32_t>(entry.count)) * 10000u / total);
    }
  }
  RankByValue(e, out, [](const CharaUsageEntry& entry) { return entry.share; });
  SortOrder(&usage->order, [&](int32_t slot) { return e[static_cast<size_t>(slot)].rank; });
}

void RankingStats_BuildCharaTable(CharaUsageRecord* usage) {
  RankingStats_BuildCharaTable(usage, RankingStats_TableExclusions());
}

void RankingStats_BuildMatchupDiagram(MatchupDiagramRecord* diagram, const RankExclusions& excluded) {
  auto& rows = diagram->rows;
  const auto out = [&](int32_t i) { return excluded[static_cast<size_t>(i)]; };
  for (int32_t i = 0; i < kRankStatSlots; ++i) {
    MatchupRow& row = rows[static_cast<size_t>(i)];
    row.rank = 0;
    if (out(i)) {
      row = MatchupRow{};
      row.rank = kRankExcluded;
      row.chara = i;
      row.values.fill(50);
      row.total = 50;
    }
  }
  // The pair's values add up to 100, taken from the row above the
  // diagonal; against an excluded character it is even.
  for (int32_t i = 0; i < kRankStatSlots; ++i) {
    for (int32_t j = i; j < kRankStatSlots; ++j) {
      int32_t& v = rows[static_cast<size_t>(i)].values[static_cast<size_t>(j)];
      // Only j needs the test, since an excluded i had its whole row set to 50 above. A 70 here
      // puts 30 in the mirrored cell, whatever that held.
      if (out(j)) v = 50;
      rows[static_cast<size_t>(j)].values[static_cast<size_t>(i)] = 100 - v;
    }
  }
  for (int32_t i = 0; i < kRankStatSlots; ++i) {
    if (out(i)) continue;
    MatchupRow& row = rows[static_cast<size_t>(i)];
    row.total = 0;
    for (int32_t k = 0; k < kRankStatSlots; ++k)
      if (k != i && !out(k)) row.total += row.values[static_cast<size_t>(k)];
  }
  RankByValue(rows, out, [](const MatchupRow& row) { return row.total; });
  SortOrder(&diagram->order, [&](int32_t slot) { return rows[static_cast<size_t>(slot)].rank; });
}

void RankingStats_BuildMatchupDiagram(MatchupDiagramRecord* diagram) {
  RankingStats_BuildMatchupDiagram(diagram, RankingStats_TableExclusions());
}

}  // namespace ranking
