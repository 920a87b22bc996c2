// Public header of src/ranking (namespace ranking): the texts of the
// ranking font's numbers, and the character usage and matchup lists the
// ranking pages show, built from the saved records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ranking {

// ---- the texts of the font's number forms ----
// minutes << 16 | seconds << 8 | hundredths as MM'SS"HH (capped at 99, 59,
// 99); 0 is --'--"--.
std::string RankText_Time(uint32_t packed);
// Fourteen digits, zeros in front.
std::string RankText_Score(uint64_t score);
// Right-aligned in eight places.
std::string RankText_Count(uint32_t count);
// Hundredths as "%3d.%02d".
std::string RankText_Percent(int32_t hundredths);
// Tenths as "%3d.%01d".
std::string RankText_Tenths(int32_t tenths);
// A matchup value on 0..100 read as tenths of ten: "--" below 0, "10" above
// 99, "5.5" for 55, "6" for 60.
std::string RankText_Rating(int32_t value);
// Tenths with a sign in brackets: (+5.5), (-0.5), (+0.0).
std::string RankText_SignedTenths(int32_t tenths);

// ---- the statistics the lists read ----
inline constexpr int32_t kStatCharas = 32;
inline constexpr int32_t kNotListed = 32;
struct UsageStat {
  int32_t place = kNotListed;  // 32 or more: not listed
  int32_t chara = 0;
  int32_t count = 0;
  int32_t share = 0;
};
struct DiagramStat {
  int32_t place = kNotListed;
  int32_t chara = 0;
  std::array<int32_t, kStatCharas> values{};  // against character k, 0..100
  int32_t total = 0;
};
using UsageStats = std::array<UsageStat, kStatCharas>;
using DiagramStats = std::array<DiagramStat, kStatCharas>;
// From the save data, ranked (ranking/ranking_stats.h): every character a
// player may choose, with its play count and share, played or not; the
// matchup values of those characters (50 where two never met).
void RankingStats_BuildUsageTable(UsageStats* stats);
void RankingStats_BuildDiagramTable(DiagramStats* stats);

// ---- the lists ----
class CListCharaUsage {
 public:
  struct Entry {
    int32_t chara = 0;
    int32_t count = 0;
    int32_t share = 0;  // ten-thousandths of the total
  };
  // From the stats given (the save data's when null); the entry count.
  int32_t Build(const UsageStats* stats = nullptr);
  int32_t total = 0;
  std::vector<Entry> entries;
  std::array<int32_t, kStatCharas> place{};
};

class CListDiagramRank {
 public:
  struct Entry {
    int32_t chara = 0;
    int32_t sum = 0;
    std::array<int32_t, 64> opponent{};  // -1 none
    std::array<int32_t, 64> value{};
  };
  int32_t Build(const DiagramStats* stats = nullptr);
  std::vector<Entry> entries;
  std::array<int32_t, kStatCharas> place{};
};

}  // namespace ranking
