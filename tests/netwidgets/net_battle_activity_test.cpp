/*
 * Checks how a record of battle counters becomes lines of display text, and how the table that
 * labels those lines is read. TableSource answers the text lookups, so BattleActivityText can be
 * built from a plain record. Values with their divisors are tested apart from the finished
 * strings, and Build then joins record, item number and source. The last test also loads a real
 * table, which needs the data root set first.
 */
#include "netwidgets/net_battle_activity.h"

#include <gtest/gtest.h>

#include "core/game_file.h"

#include <map>
#include <memory>
#include <string>

namespace netwidgets {
namespace {

struct TableSource final : BattleActivitySource {
  const char* Template(int32_t row) override {
    auto it = templates.find(row);
    if (it != templates.end()) return it->second.c_str();
    // Rows 0 to 29 exist even without an entry in the map; null means no such row, which is why
    // Build(30) fails.
    return row >= 0 && row < 30 ? "" : nullptr;
  }
  const char* MarkText(int32_t result) override { return result == 0 ? "W" : result == 1 ? "L" : "D"; }
  std::string CharaName(int32_t chara) override { return "chara" + std::to_string(chara); }
  std::string DateText(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi) override {
    char t[64];
    std::snprintf(t, sizeof t, "%d/%d/%d %02d:%02d", y, mo, d, h, mi);
    return t;
  }
  std::map<int32_t, std::string> templates;
};

// An unknown token such as %X% is dropped, an unclosed one drops the rest, and a zero divisor
// yields 0 instead of dividing. With divisor 10000 the value 5234 prints as 52.34.
TEST(BattleActivity, TemplatesPlaceTheNumber) {
  struct Case {
    const char* tmpl;
    int64_t value;
    int32_t divisor;
    const char* out;
  } cases[] = {
      {"%NUM%%%", 5234, 10000, "52.34%"},
      {"Wins %NUM%", 1234, 1, "Wins 1,234"},
      {"a%X%b%NUM%", 7, 1, "ab7"},
      {"rest %NUM", 7, 1, "rest "},
      {"%NUM%", 0, 10000, "0.00"},
      {"%NUM%", 1234567, 1, "1,234,567"},
      {"%NUM%", 99, 10, "99.00"},  // e = divisor / 10 for divisors 10..99
      {"%NUM%", 12, 0, "0"},
      {"", 5, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BattleActivity_ExpandTemplate(c.tmpl, c.value, c.divisor), c.out) << c.tmpl;
  const std::string long_tmpl(300, 'x');
  EXPECT_EQ(BattleActivity_ExpandTemplate(long_tmpl.c_str(), 0, 1).size(), kBattleActivityTextMax);
}

TEST(BattleActivity, ItemsTakeTheirCountersAndRatios) {
  auto r = std::make_unique<BattleActivityRecord>();
  // Item 14 is the share of counter 56 in both: 10000 * 1 / (3 + 1) = 2500.
  r->counters[55].total = 3;
  r->counters[56].total = 1;
  r->counters[122].total = 9;
  // Above 2147483647, so item 3 shows that the total is widened without turning negative.
  r->counters[15].total = 4000000000u;
  struct Case {
    int32_t item;
    int64_t value;
    int32_t divisor;
  } cases[] = {{14, 2500, 10000}, {29, 0, 10000}, {20, 0, 10000}, {28, 9, 1}, {3, 4000000000LL, 1}, {31, 0, 1}};
  for (const Case& c : cases) {
    const BattleActivityValue v = BattleActivity_GetValue(r.get(), c.item);
    EXPECT_EQ(v.value, c.value) << c.item;
    EXPECT_EQ(v.divisor, c.divisor) << c.item;
  }
  TableSource source;
  BattleActivityText text(r.get(), source);
  std::string out;
  ASSERT_TRUE(text.Build(29, &out));
  EXPECT_EQ(out, "0.00") << "no denominator: 0";
  EXPECT_FALSE(text.Build(30, &out)) << "no table row";
  // Added after text was constructed, so Build has to reach the source at call time.
  source.templates[14] = "%NUM%%%";
  ASSERT_TRUE(text.Build(14, &out));
  EXPECT_EQ(out, "25.00%");
  EXPECT_EQ(BattleActivity_GetValue(nullptr, 14).value, 0);
}

TEST(BattleActivity, ResultMarksSkipMissingEntries) {
  EXPECT_EQ(BattleResultMarks_Push(0, 1), 2u);
  // A result is stored plus one in the two lowest bits, so result 0 differs from no entry. Ten
  // more pushes move this first 1 up to bit 20, beyond the ten pairs that are kept.
  uint32_t mask = BattleResultMarks_Push(0, 0);
  for (int i = 0; i < 10; ++i) mask = BattleResultMarks_Push(mask, 2);
  EXPECT_EQ(mask, 0xFFFFFu) << "the oldest dropped after ten more";
  auto r = std::make_unique<BattleActivityRecord>();
  for (int i = 0; i < 5; ++i) {
    // Slot 3 has no year and counts as missing: its result 0 must not add a second W, and Entries
    // gives 4.
    if (i != 3) r->counters[0].slots[static_cast<size_t>(i)] = 2026;
    r->counters[10].slots[static_cast<size_t>(i)] = static_cast<uint16_t>(i % 3);
  }
  // MarkText answers D for anything but 0 and 1, so this result must be dropped before it gets
  // there, or the text would be WLDD.
  r->counters[10].slots[4] = 7;  // an unknown result adds nothing
  r->counters[5].slots[0] = 1;
  r->counters[1].slots[0] = 12;
  r->counters[2].slots[0] = 20;
  r->counters[3].slots[0] = 9;
  r->counters[4].slots[0] = 5;
  TableSource source;
  BattleActivityText text(r.get(), source);
  std::string out;
  ASSERT_TRUE(text.Build(2, &out));
  EXPECT_EQ(out, "WLD");
  ASSERT_TRUE(text.Build(1, &out));
  EXPECT_EQ(out, "chara1");
  ASSERT_TRUE(text.Build(0, &out));
  EXPECT_EQ(out, "2026/12/20 09:05");
  EXPECT_EQ(r->Entries(), 4);
}

// The table's rows (CR LF ended, as the game's files are) end at the first
// one without a label, and after thirty; a missing template or second
// label is empty, a long cell is cut.
TEST(BattleActivity, TheTableEndsAtTheFirstRowWithoutALabel) {
  struct Case {
    std::string csv;
    int32_t rows;
  };
  std::string thirty_two;
  for (int i = 0; i < 32; ++i) thirty_two += "line" + std::to_string(i) + ",%NUM%\r\n";
  const Case cases[] = {
      {"Last battle,,\r\nCharacter,,\r\n,skipped\r\nAfter,x\r\n", 2},
      {"Only\r\n", 1},
      {"", 0},
      {thirty_two, 30},
  };
  for (const Case& c : cases) {
    BattleActivityTable table;
    table.LoadFromImage(c.csv.data(), c.csv.size());
    EXPECT_EQ(table.Rows(), c.rows) << c.csv;
    EXPECT_EQ(table.Line(c.rows), nullptr);
  }
  const std::string long_cell = "Wins," + std::string(80, 'n') + ",Second\r\n";
  BattleActivityTable table;
  table.LoadFromImage(long_cell.data(), long_cell.size());
  ASSERT_EQ(table.Rows(), 1);
  EXPECT_EQ(table.Line(0)->value_template.size(), 63u);
  EXPECT_EQ(table.Line(0)->extra, "Second");
  // Our data set's table reads whole.
  core::SetDataRoot(GAME_DATA_ROOT);
  ASSERT_TRUE(table.Load());
  EXPECT_GE(table.Rows(), 3);
}

}  // namespace
}  // namespace netwidgets
