/*
 * Turns numbers into the fixed-width texts the ranking font draws, and turns saved records into
 * sorted lists. The data takes two steps: the RankingStats_Build functions fill a table of ranked
 * statistics from the save data, then a list's Build drops the unlisted characters, sorts the rest
 * and records where each one landed. A caller may hand Build its own table, and then the save data
 * is not read.
 */
#include "ranking/rank_lists.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "battle/data/chara_table.h"
#include "ranking/ranking_stats.h"
#include "save/chara_result.h"
#include "save/sys_save_data.h"

namespace ranking {

namespace {

// The text is cut at 63 characters, which the short number forms here stay well under.
std::string Format(const char* f, auto... args) {
  char text[64];
  std::snprintf(text, sizeof text, f, args...);
  return text;
}

// Searches by the stored character number, not by position, and gives null when the character is
// absent.
const UsageStat* FirstUsage(const UsageStats& s, int32_t chara) {
  for (const UsageStat& u : s)
    if (u.chara == chara) return &u;
  return nullptr;
}
const DiagramStat* FirstDiagram(const DiagramStats& s, int32_t chara) {
  for (const DiagramStat& d : s)
    if (d.chara == chara) return &d;
  return nullptr;
}

}  // namespace

std::string RankText_Time(uint32_t t) {
  if (t == 0) return "--'--\"--";
  // Each field is capped on its own with no carry: 1 << 16 | 45 << 8 | 7 gives 01'45"07, and a
  // seconds field of 75 shows as 59.
  const uint32_t m = std::min<uint32_t>(t >> 16 & 0xFFFF, 99), s = std::min<uint32_t>(t >> 8 & 0xFF, 59),
                 h = std::min<uint32_t>(t & 0xFF, 99);
  return Format("%02u'%02u\"%02u", m, s, h);
}

std::string RankText_Score(uint64_t v) {
  // Two halves of seven digits: 123456789 splits into 12 and 3456789 and gives 00000123456789. The
  // modulo on the upper half drops anything from 10^14 up, so the length stays fourteen.
  return Format("%07" PRIu64 "%07" PRIu64, v / 10000000u % 10000000u, v % 10000000u);
}

std::string RankText_Count(uint32_t v) { return Format("%8u", v); }

// 5025 gives " 50.25" and 10000 gives "100.00", which just fills the six places.
std::string RankText_Percent(int32_t v) { return Format("%3d.%02d", v / 100, v % 100).substr(0, 6); }

std::string RankText_Tenths(int32_t v) { return Format("%3d.%01d", v / 10, std::abs(v % 10)).substr(0, 5); }

std::string RankText_Rating(int32_t v) {
  if (v < 0) return "--";
  if (v > 99) return "10";
  if (v % 10 != 0) return Format("%1d.%01d", v / 10, v % 10);
  return Format("%01d", v / 10);
}

std::string RankText_SignedTenths(int32_t v) {
  // The sign is taken from v itself, because -5 / 10 is 0 and would lose it: -5 gives (-0.5).
  const int32_t a = std::abs(v);
  return Format("(%c%d.%01d)", v < 0 ? '-' : '+', a / 10, a % 10);
}

void RankingStats_BuildUsageTable(UsageStats* stats) {
  // Every character the table lets a player choose is ranked, played or
  // not; the uses come from each character's progress record.
  CharaUsageRecord usage;
  RankingStats_Reset(&usage, nullptr);
  for (int32_t c = 0; c < kStatCharas; ++c) {
    const save::sysdata::CharaProgress* p = save::sysdata::Chara(c);
    // The unsigned count is capped before the cast so that a huge one cannot turn negative; a
    // character without a progress record keeps the value the reset gave it.
    if (p != nullptr) usage.entries[static_cast<size_t>(c)].count = static_cast<int32_t>(std::min<uint32_t>(p->use_count, INT32_MAX));
  }
  RankingStats_BuildCharaTable(&usage);
  for (int32_t c = 0; c < kStatCharas; ++c) {
    const CharaUsageEntry& e = usage.entries[static_cast<size_t>(c)];
    (*stats)[static_cast<size_t>(c)] = UsageStat{e.rank, e.chara, e.count, e.share};
  }
}

void RankingStats_BuildDiagramTable(DiagramStats* stats) {
  // A pair's value from the chart of results, even where the two never
  // met; the diagram makes each pair's two values add up to 100.
  const save::CSaveData_CharaResult& chart = save::GetCharaResult();
  MatchupDiagramRecord diagram;
  RankingStats_Reset(nullptr, &diagram);
  for (int32_t c = 0; c < kStatCharas; ++c) {
    // A row not in use is skipped on both sides, so its values stay as the reset left them for the
    // diagram builder.
    if (chart.GetRow(c).in_use == 0) continue;
    for (int32_t k = 0; k < kStatCharas; ++k)
      if (k != c && chart.GetRow(k).in_use != 0)
        diagram.rows[static_cast<size_t>(c)].values[static_cast<size_t>(k)] = std::clamp(chart.At(c, k).share, 0, 100);
  }
  RankingStats_BuildMatchupDiagram(&diagram);
  for (int32_t c = 0; c < kStatCharas; ++c) {
    const MatchupRow& row = diagram.rows[static_cast<size_t>(c)];
    DiagramStat& d = (*stats)[static_cast<size_t>(c)];
    d.place = row.rank;
    d.chara = row.chara;
    d.values = row.values;
    d.total = row.total;
  }
}

// Build filters and sums first, then sorts, and only then works out shares and places, since a
// share needs the full total and a place needs the final order.
int32_t CListCharaUsage::Build(const UsageStats* given) {
  UsageStats own;
  if (given == nullptr) {
    RankingStats_BuildUsageTable(&own);
    given = &own;
  }
  total = 0;
  entries.clear();
  entries.reserve(kStatCharas);
  for (int32_t c = 0; c < kStatCharas; ++c) {
    const UsageStat* u = FirstUsage(*given, c);
    if (u == nullptr || u->place >= kNotListed) continue;
    entries.push_back({c, u->count, 0});
    total += u->count;
  }
  // Entries were added in character order and the sort is stable, so equal counts stay in that
  // order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.count > b.count; });
  // Truncated, not rounded: 1 use out of 3 gives 3333. The test for 0 avoids dividing when nobody
  // has been played.
  for (Entry& e : entries)
    e.share = total == 0 ? 0
                         : static_cast<int32_t>(static_cast<float>(e.count) / static_cast<float>(total) * 10000.0f);
  // Maps a character number to its index in entries; -1 marks one that is not listed.
  place.fill(-1);
  for (size_t i = 0; i < entries.size(); ++i) place[static_cast<size_t>(entries[i].chara)] = static_cast<int32_t>(i);
  return static_cast<int32_t>(entries.size());
}

int32_t CListDiagramRank::Build(const DiagramStats* given) {
  DiagramStats own;
  if (given == nullptr) {
    RankingStats_BuildDiagramTable(&own);
    given = &own;
  }
  entries.clear();
  entries.reserve(kStatCharas);
  for (int32_t c = 0; c < kStatCharas; ++c) {
    const DiagramStat* d = FirstDiagram(*given, c);
    if (d == nullptr || d->place >= kNotListed) continue;
    Entry e;
    e.chara = c;
    // An opponent left at -1 was not listed, or is the character itself; its value stays 0 and
    // adds nothing to the sum.
    e.opponent.fill(-1);
    for (int32_t k = 0; k < kStatCharas; ++k) {
      if (k == c) continue;
      const DiagramStat* o = FirstDiagram(*given, k);
      if (o == nullptr || o->place >= kNotListed) continue;
      e.opponent[static_cast<size_t>(k)] = k;
      e.value[static_cast<size_t>(k)] = d->values[static_cast<size_t>(k)];
      e.sum += d->values[static_cast<size_t>(k)];
    }
    entries.push_back(e);
  }
  // Highest sum first, with ties in character order as in the usage list.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sum > b.sum; });
  place.fill(-1);
  for (size_t i = 0; i < entries.size(); ++i) place[static_cast<size_t>(entries[i].chara)] = static_cast<int32_t>(i);
  return static_cast<int32_t>(entries.size());
}

}  // namespace ranking
