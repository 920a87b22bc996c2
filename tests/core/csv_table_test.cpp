/*
 * Checks three CSV readers whose rules differ, so code cannot be moved from one to another
 * unchanged. CCsvTable gives null for an empty or missing cell and takes the column first.
 * StringCsvRows gives empty text instead and takes the row first. CsvTextData keeps only the first
 * cell of each row, as a list that ends at the first empty one.
 */
#include "core/csv_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamefiles_temp_dir.h"
#include "writers.h"

using namespace core;

namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvTableTest, QuotedCellsWithCommasLineBreaksAndQuotes) {
  std::string text = "a,\"b,c\",\"d\r\ne\",\"f\"\"g\"\r\nx,y\r\n";
  CCsvTable t(text.data(), static_cast<uint32_t>(text.size()));
  // The line break inside the quotes does not start a row, nor does the final CR LF add an empty
  // one.
  ASSERT_EQ(t.GetRowCount(), 2u);
  EXPECT_STREQ(t.GetCell(0, 0), "a");
  EXPECT_STREQ(t.GetCell(1, 0), "b,c");
  EXPECT_STREQ(t.GetCell(2, 0), "d\r\ne");
  EXPECT_STREQ(t.GetCell(3, 0), "f\"g");
  EXPECT_STREQ(t.GetCell(1, 1), "y");
}

TEST(CsvTableTest, MissingAndEmptyCellsAreNull) {
  std::string text = "a,,c\r\n\r\nz";
  CCsvTable t(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(t.GetCell(1, 0), nullptr);   // empty
  EXPECT_EQ(t.GetCell(3, 0), nullptr);   // missing column
  EXPECT_EQ(t.GetCell(0, 1), nullptr);   // blank row
  EXPECT_STREQ(t.GetCell(0, 2), "z");
  EXPECT_EQ(t.GetCell(0, 3), nullptr);   // missing row
}

TEST(CsvTableTest, NulByteEndsTheTextAndCallerBufferMayGo) {
  std::string text("p,q\r\nr", 6);
  // The CR before the NUL is no longer part of a CR LF, so it stays in the cell as "q\r", and the
  // "r" after it is never read.
  text[4] = '\0';  // inside the CR LF
  CCsvTable t;
  {
    std::string copy = text;
    t.Parse(copy.data(), static_cast<uint32_t>(copy.size()));
  }
  ASSERT_EQ(t.GetRowCount(), 1u);
  EXPECT_STREQ(t.GetCell(1, 0), "q\r");
}

TEST(CsvTableTest, WriterRoundTrip) {
  // No cell here is empty, because GetCell would return null for it and the comparison with ""
  // would fail. The rows differ in length on purpose of the check, so no padding is expected.
  const Rows rows = {{"plain", "with,comma", "with \"quote\""}, {"line\r\nbreak", "x"}, {"last"}};
  std::string text = gamefiles::WriteCsvText(rows);
  CCsvTable t(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_EQ(t.GetRowCount(), rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      EXPECT_STREQ(t.GetCell(static_cast<uint32_t>(c), static_cast<uint32_t>(r)), rows[r][c].c_str());
    }
  }
}

TEST(StringCsvRowsTest, ParseCases) {
  struct Case {
    std::string text;
    Rows rows;
  };
  // Unlike CCsvTable, a final CR LF leaves one more row with an empty cell, and so does empty
  // text. A lone LF stays in an unquoted cell, while a CR LF inside quotes is dropped, as is text
  // after the closing quote. The run of CR and LF after "z" ends just one row, and an unclosed
  // quote runs to the end of the text.
  const std::vector<Case> cases = {
      {"a,\"b,c\",\"d\"\"e\"\r\n", {{"a", "b,c", "d\"e"}, {""}}},
      {"a,,b", {{"a", "", "b"}}},
      {"x,\"\",y", {{"x", "", "y"}}},
      {"", {{""}}},
      {"a\nb,c", {{"a\nb", "c"}}},
      {"\"q\r\nr\"tail,z\r\r\n\nw", {{"qr", "z"}, {"w"}}},
      {"\"open", {{"open"}}},
  };
  for (const Case& c : cases) {
    StringCsvRows rows;
    ASSERT_TRUE(StringCsvRows_Parse(&rows, c.text.c_str()));
    EXPECT_EQ(rows.rows, c.rows) << c.text;
  }
}

TEST(StringCsvRowsTest, OutOfRangeCellsAreEmptyText) {
  StringCsvRows rows;
  StringCsvRows_Parse(&rows, "a,b\r\nc");
  EXPECT_EQ(StringCsvRows_GetRowCount(&rows), 2);
  EXPECT_STREQ(StringCsvRows_GetCell(&rows, 0, 1), "b");
  // Row 1 exists but has a single cell, so a short row is treated like a missing one.
  EXPECT_STREQ(StringCsvRows_GetCell(&rows, 1, 1), "");
  EXPECT_STREQ(StringCsvRows_GetCell(&rows, 5, 0), "");
  EXPECT_STREQ(StringCsvRows_GetCell(&rows, -1, 0), "");
  StringCsvRows_Destroy(&rows);
  EXPECT_EQ(StringCsvRows_GetRowCount(&rows), 0);
}

TEST(StringCsvRowsTest, LoadFromFileAndMissingFile) {
  GameFilesTempDir dir;
  std::string path = dir.Write("strings.csv", gamefiles::WriteCsvText({{"k1", "v1"}, {"k2", "v,2"}}));
  StringCsvRows rows;
  ASSERT_TRUE(StringCsvRows_Load(&rows, path.c_str()));
  EXPECT_STREQ(StringCsvRows_GetCell(&rows, 1, 1), "v,2");
  // A failed load does not keep the rows of the load before it.
  EXPECT_FALSE(StringCsvRows_Load(&rows, dir.File("missing.csv").c_str()));
  EXPECT_EQ(StringCsvRows_GetRowCount(&rows), 0);
}

TEST(CsvTextDataTest, StopsAtFirstBlankRow) {
  std::string text = "one,x\r\ntwo\r\n\r\nfour\r\n";
  CCsvTextData table;
  table.LoadFromBuffer(text.data(), static_cast<uint32_t>(text.size()));
  // The blank third row ends the list, so "four" is not taken.
  ASSERT_EQ(table.GetCount(), 2u);
  EXPECT_STREQ(table.Get(0), "one");
  EXPECT_STREQ(table.Get(1), "two");
  EXPECT_STREQ(table.Get(2), "");
  std::string empty_head = "a\r\n,b\r\nc\r\n";
  table.LoadFromBuffer(empty_head.data(), static_cast<uint32_t>(empty_head.size()));
  // The second row has a cell "b", but its first cell is empty and that alone ends the list. The
  // count is 1 and not 3, so loading also replaces the old entries.
  EXPECT_EQ(table.GetCount(), 1u);
  table.Clear();
  EXPECT_EQ(table.GetCount(), 0u);
}

}  // namespace
