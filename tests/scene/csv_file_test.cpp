// CSV text tables: quoting, empty cells, language sections, replacing.
#include "scene/csv_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace core;
using namespace scene;

namespace {

// A literal argument becomes a temporary string that is gone once the call ends, so the checks
// that follow need the table to hold its own text.
void LoadText(CCsvFile& f, const std::string& text) { f.LoadFromMemory(text.c_str(), static_cast<uint32_t>(text.size())); }

TEST(CsvFile, QuotedCommaAndEmptyLastRow) {
  CCsvFile f;
  LoadText(f, "a,\"b,c\",d\r\n");
  // The closing line break ends row 0 and opens an empty row 1, which counts.
  ASSERT_EQ(f.GetRowCount(), 2u);
  EXPECT_STREQ(f.GetCell(0, 0), "a");
  EXPECT_STREQ(f.GetCell(0, 1), "b,c");
  EXPECT_STREQ(f.GetCell(0, 2), "d");
  // Null answers three cases alike: a column past the end, the empty last row, and a row past the
  // count.
  EXPECT_EQ(f.GetCell(0, 3), nullptr);
  EXPECT_EQ(f.GetCell(1, 0), nullptr);
  EXPECT_EQ(f.GetCell(2, 0), nullptr);
}

TEST(CsvFile, CellCases) {
  struct Case {
    const char* text;
    uint32_t row, column;
    const char* expected;
  };
  // Only an unquoted CR LF ends a row: a quoted one stays in its cell, and so does a lone LF, even
  // unquoted.
  const Case cases[] = {
      {"a,,c", 0, 1, nullptr},
      {"a,,c", 0, 2, "c"},
      {"a,,c", 0, 3, nullptr},
      {"\"say \"\"hi\"\"\"", 0, 0, "say \"hi\""},
      {"\"x\r\ny\",z\r\nnext", 0, 0, "x\r\ny"},
      {"\"x\r\ny\",z\r\nnext", 0, 1, "z"},
      {"\"x\r\ny\",z\r\nnext", 1, 0, "next"},
      {"a\nb,c", 0, 0, "a\nb"},
  };
  for (const Case& c : cases) {
    CCsvFile f;
    LoadText(f, c.text);
    const char* cell = f.GetCell(c.row, c.column);
    if (c.expected == nullptr) {
      EXPECT_EQ(cell, nullptr) << c.text << " " << c.row << "," << c.column;
    } else {
      ASSERT_NE(cell, nullptr) << c.text;
      EXPECT_STREQ(cell, c.expected) << c.text;
    }
  }
}

TEST(CsvFile, LanguageSections) {
  struct Case {
    int32_t language;
    bool found;
    uint32_t cursor;
  };
  // Rows: 0 blank, 1 "jp", 2 text, 3 "us", 4 "-1", 5 "kr".
  const std::string text = "\r\njp,x\r\nhello\r\nus\r\n-1\r\nkr\r\n";
  // Languages 1, 11 and -3 share the "jp" row. Languages 6 and 0 stop at the "-1" row with the
  // cursor on 4, so "kr" is not reached.
  const Case cases[] = {{1, true, 1}, {11, true, 1}, {-3, true, 1}, {2, true, 3}, {6, false, 4}, {0, false, 4}};
  for (const Case& c : cases) {
    CCsvFile f;
    LoadText(f, text);
    EXPECT_EQ(f.FindLanguageSection(c.language), c.found) << c.language;
    EXPECT_EQ(f.GetCursor(), c.cursor) << c.language;
  }
  CCsvFile f;
  // With no "-1" row to stop at, a failed search leaves the cursor at the row count, here 2.
  LoadText(f, "a\r\nb");
  EXPECT_FALSE(f.FindLanguageSection(2));
  EXPECT_EQ(f.GetCursor(), f.GetRowCount());
}

TEST(CsvFile, MissingFileLoadsNothing) {
  CCsvFile f;
  // Loaded first, so that the failed load has a row to drop.
  LoadText(f, "a,b");
  EXPECT_FALSE(f.Load("no/such/table.csv"));
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(f.GetRowCount(), 0u);
  EXPECT_EQ(f.GetCursor(), 0u);
}

TEST(CsvFile, ReplaceAllShrinksInPlace) {
  // Matches are taken from the left: of the three quotes in a row, the first two become one
  // apostrophe and the third stays.
  char text[] = "a\"\"b\"\"\"c";
  EXPECT_EQ(CsvReplaceAll(text, "\"\"", "'"), 2);
  EXPECT_STREQ(text, "a'b'\"c");
  // The text shrinks from 8 characters to 6, and index 7, where "c" stood, must be cleared too.
  EXPECT_EQ(text[sizeof(text) - 2], '\0');
  char none[] = "abc";
  EXPECT_EQ(CsvReplaceAll(none, "x", ""), 0);
  EXPECT_STREQ(none, "abc");
  char gone[] = "\"q\"";
  // A null replacement deletes each match.
  EXPECT_EQ(CsvReplaceAll(gone, "\"", nullptr), 2);
  EXPECT_STREQ(gone, "q");
}

}  // namespace

TEST(CsvFile, RowTextsIncludeTheEmptyLastRow) {
  CCsvFile f;
  LoadText(f, "a,,c\r\n");
  ASSERT_EQ(f.GetRowCount(), 2u);
  const char* first = f.GetRowText(0);
  EXPECT_STREQ(CsvCellInRow(0, first), "a");
  // Read through the row text, an empty cell is "", where GetCell gives null.
  EXPECT_STREQ(CsvCellInRow(1, first), "");
  EXPECT_STREQ(CsvCellInRow(2, first), "c");
  EXPECT_EQ(CsvCellInRow(3, first), nullptr);
  const char* last = f.GetRowText(1);
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(CsvCellInRow(0, last), "");
  EXPECT_EQ(CsvCellInRow(1, last), nullptr);
  EXPECT_EQ(f.GetRowText(2), nullptr);
}
