// A player's battle activity as the information list shows it (namespace
// netwidgets): item n of the activity (a row of the battle activity table)
// becomes its value text: the date of the last battle, the character
// played, the marks of the last ten results, or a count or ratio put into
// the row's template where it says "%NUM%" ("%%" is a percent sign; any
// other tag disappears).
//
// The record is counters of 100 history slots and a total each; a ratio
// is computed in 64 bits, truncated, and 0 when its denominator is 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netwidgets {

inline constexpr int32_t kBattleActivityCounters = 256;
inline constexpr int32_t kBattleActivitySlots = 100;
inline constexpr int32_t kBattleActivityItems = 30;
inline constexpr size_t kBattleActivityTextMax = 255;

struct BattleActivityCounter {
  std::array<uint16_t, kBattleActivitySlots> slots{};
  uint32_t total = 0;
};

struct BattleActivityRecord {
  std::array<BattleActivityCounter, kBattleActivityCounters> counters{};
  uint32_t extra1 = 0, extra2 = 0;
  uint32_t Total(int32_t n) const { return n >= 0 && n < kBattleActivityCounters ? counters[static_cast<size_t>(n)].total : 0; }
  // Entry i is present when its year (counter 0, slot i) is not 0.
  bool Present(int32_t i) const;
  int32_t Entries() const;
};

enum class ActivityShown : int32_t { kNumber = 0, kDate = 1, kChara = 2, kMarks = 3 };

struct BattleActivityValue {
  ActivityShown shown = ActivityShown::kNumber;
  int64_t value = 0;
  int32_t divisor = 1;
};

// Item n's value (every value 0 without a record).
BattleActivityValue BattleActivity_GetValue(const BattleActivityRecord* record, int32_t item);
// A count with digit grouping (divisor 1), a ratio with two decimals
// (divisor 10000: 5234 reads "52.34"), "0" for divisor 0.
std::string BattleActivity_FormatNumber(int64_t value, int32_t divisor);
// The template with "%NUM%" replaced by the number, "%%" by '%', other tags
// dropped; a '%' without its closing one drops the rest. At most 255
// characters.
std::string BattleActivity_ExpandTemplate(const char* tmpl, int64_t value, int32_t divisor);

// Result marks: two bits an entry, newest lowest (1, 2, 3 for results 0,
// 1, 2).
uint32_t BattleResultMarks_Pack(const BattleActivityRecord& record);
uint32_t BattleResultMarks_Push(uint32_t mask, int32_t result);

// What the texts are made of: the table's templates, the marks' texts,
// the characters' names and the date as the player reads it.
class BattleActivitySource {
 public:
  virtual ~BattleActivitySource() = default;
  // Row n's value template; null when the table has no row n.
  virtual const char* Template(int32_t row) = 0;
  // The mark of result 0, 1 or 2 ("" when missing).
  virtual const char* MarkText(int32_t result) = 0;
  virtual std::string CharaName(int32_t chara) = 0;
  // The battle's date (stored in the server's time) as local time text.
  virtual std::string DateText(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) = 0;
};

std::string BattleResultMarks_Text(uint32_t mask, BattleActivitySource& source);

// The battle activity table (grpdat/Network/csv/battle_activity.csv): row
// n gives line n's label, its value template and a second label. It ends
// at the first row without a label, after 30 rows at the latest; cells
// are kept to 63 characters.
struct BattleActivityLine {
  std::string label;
  std::string value_template;
  std::string extra;
};
class BattleActivityTable {
 public:
  static constexpr const char* kPath = "grpdat/Network/csv/battle_activity.csv";
  // False when the file cannot be read: the table is then empty.
  bool Load();
  void LoadFromImage(const char* text, size_t size);
  void Clear() { lines_.clear(); }
  int32_t Rows() const { return static_cast<int32_t>(lines_.size()); }
  // Null past the table's end.
  const BattleActivityLine* Line(int32_t row) const;

 private:
  std::vector<BattleActivityLine> lines_;
};

class BattleActivityText {
 public:
  BattleActivityText(const BattleActivityRecord* record, BattleActivitySource& source)
      : record_(record), source_(source) {}
  // Item n's value text; false for an item without a table row.
  bool Build(int32_t item, std::string* out);

 private:
  const BattleActivityRecord* record_;
  BattleActivitySource& source_;
};

}  // namespace netwidgets
