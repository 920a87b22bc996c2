// Public header of src/ranking (namespace ranking): the records the local
// rankings are laid out from, with their ranks and sorted orders. The
// character usage record counts how often each character was used and
// ranks them by share; the match-up diagram holds each pair's value (50
// even) and ranks the characters by their totals. Both cover 32 slots, slot
// i standing for character i; a slot whose character the table does not
// have, or that cannot be selected, is excluded (rank 32) and ranks behind
// every other. The owner fills the counts and values, then builds.
#pragma once

#include <array>
#include <cstdint>

namespace ranking {

inline constexpr int32_t kRankStatSlots = 32;
inline constexpr int32_t kRankExcluded = 32;

struct CharaUsageEntry {
  int32_t rank = 0;  // 0 first; 32 excluded
  int32_t chara = 0;
  int32_t count = 0;
  int32_t share = 0;  // hundredths of a per cent of the total
};
struct CharaUsageRecord {
  int32_t total = 0;
  std::array<int32_t, kRankStatSlots> order{};
  std::array<CharaUsageEntry, kRankStatSlots> entries{};
};

struct MatchupRow {
  int32_t rank = 0;
  int32_t chara = 0;
  std::array<int32_t, kRankStatSlots> values{};  // against each character, 0..100
  int32_t total = 0;
};
struct MatchupDiagramRecord {
  std::array<int32_t, kRankStatSlots> order{};
  std::array<MatchupRow, kRankStatSlots> rows{};
};

// Which slots are excluded: by the character table, or given.
using RankExclusions = std::array<bool, kRankStatSlots>;
RankExclusions RankingStats_TableExclusions();

// Both records to their start: usage total 0, orders 0..31, entries
// {0, i, 0, 0}; diagram rows {0, i, every value 50, total 50}.
void RankingStats_Reset(CharaUsageRecord* usage, MatchupDiagramRecord* diagram);
// Ranks by share and sorts the order. The counts are added to the total,
// which is not cleared first (a second build counts them again).
void RankingStats_BuildCharaTable(CharaUsageRecord* usage, const RankExclusions& excluded);
void RankingStats_BuildCharaTable(CharaUsageRecord* usage);
// Makes the values agree (a pair's two values add up to 100, an excluded
// opponent's is 50), totals each row over the others not excluded, ranks by
// total and sorts the order.
void RankingStats_BuildMatchupDiagram(MatchupDiagramRecord* diagram, const RankExclusions& excluded);
void RankingStats_BuildMatchupDiagram(MatchupDiagramRecord* diagram);

}  // namespace ranking
