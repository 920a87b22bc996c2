/*
 * Turns a player's activity counters into display text, one item number at a time.
 * BattleActivityText::Build asks BattleActivity_GetValue for the item's kind and number, then
 * either gets a date, name or marks through the BattleActivitySource or puts the number into the
 * source's template. Ratios travel as integers scaled by 10000, with the divisor beside them to
 * tell the formatter where the decimals go. BattleActivityTable reads the CSV rows separately;
 * Build reaches templates only through the source.
 */
#include "netwidgets/net_battle_activity.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "netwidgets/net_text.h"

namespace netwidgets {

namespace {

// The share in ten-thousandths, rounded down: 1 of 3 gives 3333. The totals are 32-bit, so the
// product with 10000 stays well inside 64 bits.
int64_t Ratio(uint64_t numerator, uint64_t denominator) {
  if (denominator == 0) return 0;
  return static_cast<int64_t>(numerator * 10000u / denominator);
}

// Moves results 0 to 2 up to 1 to 3, which leaves 0 to mean no mark; a result outside that range
// gives 0 as well.
int32_t MarkBits(int32_t result) { return result >= 0 && result <= 2 ? result + 1 : 0; }

}  // namespace

bool BattleActivityRecord::Present(int32_t i) const {
  return i >= 0 && i < kBattleActivitySlots && counters[0].slots[static_cast<size_t>(i)] != 0;
}

int32_t BattleActivityRecord::Entries() const {
  int32_t n = 0;
  for (int32_t i = 0; i < kBattleActivitySlots; ++i) n += Present(i) ? 1 : 0;
  return n;
}

BattleActivityValue BattleActivity_GetValue(const BattleActivityRecord* r, int32_t item) {
  BattleActivityValue v;
  // The kind is set before the null test, so Build picks the right branch even without a record. A
  // ratio item then keeps divisor 1 along with its value 0.
  if (item == 0) v.shown = ActivityShown::kDate;
  if (item == 1) v.shown = ActivityShown::kChara;
  if (item == 2) v.shown = ActivityShown::kMarks;
  if (r == nullptr) return v;
  auto T = [r](int32_t n) -> uint64_t { return r->Total(n); };
  const uint64_t entries = static_cast<uint64_t>(r->Entries());
  auto ratio = [&v](int64_t value) {
    v.value = value;
    v.divisor = 10000;
  };
  switch (item) {
    case 1: v.value = r->counters[5].slots[0]; break;
    case 3: v.value = static_cast<int64_t>(T(15)); break;
    case 4: v.value = static_cast<int64_t>(T(16)); break;
    case 5: v.value = static_cast<int64_t>(T(20)); break;
    case 6: v.value = static_cast<int64_t>(T(21)); break;
    case 7: v.value = r->extra1; break;
    case 8: v.value = r->extra2; break;
    case 9: v.value = static_cast<int64_t>(T(30)); break;
    case 10: v.value = static_cast<int64_t>(T(31)); break;
    case 11: v.value = static_cast<int64_t>(T(50)); break;
    case 12: v.value = static_cast<int64_t>(T(51)); break;
    case 13: v.value = static_cast<int64_t>(T(56)); break;
    // The denominator is the sum of both totals: with 1 in total 55 and 3 in total 56 this is
    // 30000 / 4 = 7500, which formats as "75.00".
    case 14: ratio(Ratio(T(56), T(55) + T(56))); break;
    case 15: v.value = static_cast<int64_t>(T(61)); break;
    case 16: ratio(Ratio(T(61), T(60) + T(61))); break;
    case 17: v.value = static_cast<int64_t>(T(66)); break;
    case 18: ratio(Ratio(T(66), T(65) + T(66))); break;
    case 19: v.value = static_cast<int64_t>(T(90)); break;
    case 20: ratio(Ratio(T(90), entries)); break;
    case 21: v.value = static_cast<int64_t>(T(100)); break;
    case 22: ratio(Ratio(T(100), T(101))); break;
    case 23: v.value = static_cast<int64_t>(T(95)); break;
    case 24: ratio(Ratio(T(95), entries)); break;
    case 25: v.value = static_cast<int64_t>(T(110)); break;
    case 26: v.value = static_cast<int64_t>(T(111)); break;
    case 27: ratio(Ratio(T(111), T(111) + T(115))); break;
    case 28: v.value = static_cast<int64_t>(T(122)); break;
    case 29: ratio(Ratio(T(122), T(121))); break;
    // Items 0 and 2 end here too: Build makes their texts from the record itself, so the value
    // stays 0.
    default: break;
  }
  return v;
}

std::string BattleActivity_FormatNumber(int64_t value, int32_t divisor) {
  char text[64];
  if (divisor == 0) return "0";
  if (divisor == 1) {
    std::snprintf(text, sizeof text, "%" PRId64, value);
    char grouped[96];
    FormatDigitGrouping(grouped, sizeof grouped, text, true);
    return grouped;
  }
  // A divisor of 10000 gives e = 100, so 5234 splits into 52 and 34, and 5 into 0 and 05.
  const int64_t e = divisor >= 100 ? divisor / 100 : divisor >= 10 ? divisor / 10 : divisor;
  std::snprintf(text, sizeof text, "%" PRId64 ".%02" PRId64, value / e, value % e);
  return text;
}

// Walks the template once, either copying text or collecting a tag up to its closing '%'. With
// 5234 and divisor 10000, "%NUM%%%" first closes "%NUM%" and adds "52.34", then reads "%%" and
// adds '%', giving "52.34%".
std::string BattleActivity_ExpandTemplate(const char* tmpl, int64_t value, int32_t divisor) {
  std::string out, tag;
  if (tmpl == nullptr) return out;
  enum { kCopy, kTag } state = kCopy;
  for (const char* p = tmpl; *p != '\0'; ++p) {
    if (out.size() >= kBattleActivityTextMax) break;
    if (state == kCopy) {
      if (*p == '%') {
        tag = "%";
        state = kTag;
      } else {
        out += *p;
      }
      continue;
    }
    if (tag.size() >= kBattleActivityTextMax) break;
    tag += *p;
    if (*p != '%') continue;
    if (tag == "%NUM%")
      out += BattleActivity_FormatNumber(value, divisor);
    else if (tag == "%%")
      out += '%';
    state = kCopy;
  }
  // The loop tests the length before it appends, and a number adds several characters at once, so
  // the text can overshoot the limit and is cut here.
  if (out.size() > kBattleActivityTextMax) out.resize(kBattleActivityTextMax);
  return out;
}

uint32_t BattleResultMarks_Pack(const BattleActivityRecord& record) {
  uint32_t mask = 0;
  for (int32_t i = 0; i < 10; ++i) {
    if (!record.Present(i)) continue;
    // Slot 0 takes the lowest two bits: result 0 in slot 0 and result 2 in slot 1 give 1 + (3 <<
    // 2) = 13.
    mask |= static_cast<uint32_t>(MarkBits(record.counters[10].slots[static_cast<size_t>(i)])) << (2 * i);
  }
  return mask;
}

uint32_t BattleResultMarks_Push(uint32_t mask, int32_t result) {
  // Keeps the nine newest entries (18 bits), moves them up one place and so drops the tenth: 13
  // with result 1 pushed becomes 52 + 2 = 54.
  return ((mask & 0x3FFFFu) << 2) | static_cast<uint32_t>(MarkBits(result));
}

std::string BattleResultMarks_Text(uint32_t mask, BattleActivitySource& source) {
  std::string out;
  // Runs from the lowest bits up, so the newest mark comes first; empty places add nothing.
  for (int32_t i = 0; i < 10; ++i) {
    const uint32_t bits = (mask >> (2 * i)) & 3u;
    if (bits == 0) continue;
    const char* mark = source.MarkText(static_cast<int32_t>(bits) - 1);
    if (mark != nullptr) out += mark;
  }
  return out;
}

bool BattleActivityText::Build(int32_t item, std::string* out) {
  out->clear();
  if (item < 0 || item >= kBattleActivityItems) return false;
  const BattleActivityValue v = BattleActivity_GetValue(record_, item);
  // Only a number goes on to the template. The other kinds return true from here, with an empty
  // text when there is no record.
  switch (v.shown) {
    case ActivityShown::kDate: {
      if (record_ == nullptr) return true;
      const auto slot0 = [this](int32_t c) { return static_cast<int32_t>(record_->counters[static_cast<size_t>(c)].slots[0]); };
      *out = source_.DateText(slot0(0), slot0(1), slot0(2), slot0(3), slot0(4));
      return true;
    }
    case ActivityShown::kChara:
      if (record_ != nullptr) *out = source_.CharaName(static_cast<int32_t>(v.value));
      return true;
    case ActivityShown::kMarks:
      if (record_ != nullptr) *out = BattleResultMarks_Text(BattleResultMarks_Pack(*record_), source_);
      return true;
    case ActivityShown::kNumber:
      break;
  }
  const char* tmpl = source_.Template(item);
  // Null and empty differ: null fails the call, while an empty template shows the bare number.
  if (tmpl == nullptr) return false;
  *out = *tmpl == '\0' ? BattleActivity_FormatNumber(v.value, v.divisor)
                       : BattleActivity_ExpandTemplate(tmpl, v.value, v.divisor);
  return true;
}

bool BattleActivityTable::Load() {
  // Cleared before the read, so a failed one leaves no rows of an earlier load.
  lines_.clear();
  std::vector<uint8_t> image;
  if (!core::ReadGameFileWhole(kPath, &image)) return false;
  LoadFromImage(reinterpret_cast<const char*>(image.data()), image.size());
  return true;
}

void BattleActivityTable::LoadFromImage(const char* text, size_t size) {
  lines_.clear();
  if (text == nullptr) return;
  core::CCsvTable csv(text, static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX)));
  const auto cell = [&csv](uint32_t column, uint32_t row) {
    const char* s = csv.GetCell(column, row);
    return s != nullptr ? std::string(s).substr(0, 63) : std::string();
  };
  for (uint32_t row = 0; row < static_cast<uint32_t>(kBattleActivityItems) && row < csv.GetRowCount(); ++row) {
    BattleActivityLine line{cell(0, row), cell(1, row), cell(2, row)};
    // Stopping here, rather than skipping the row, keeps row n at index n, which Line relies on.
    if (line.label.empty()) break;
    lines_.push_back(std::move(line));
  }
}

const BattleActivityLine* BattleActivityTable::Line(int32_t row) const {
  return row >= 0 && row < Rows() ? &lines_[static_cast<size_t>(row)] : nullptr;
}

}  // namespace netwidgets
