// Cells found by walking a row's text, as the menu builders read whole rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/csv_table.h"

using namespace core;

namespace {

constexpr const char* kNull = "<null>";

std::string Cell(const char* p) { return p ? std::string(p) : std::string(kNull); }

TEST(CsvCellInRowTest, WalksTheFieldsOfEveryRow) {
  struct Case {
    std::string text;
    uint32_t row;
    std::vector<std::string> cells;  // columns 0.. and one beyond the last
  };
  const std::vector<Case> cases = {
      {"a,\"b,c\",d\r\n", 0, {"a", "b,c", "d", kNull}},
      {"a,,c", 0, {"a", "", "c", kNull}},             // an empty cell is the empty text
      {"x\r\n\r\ny,z", 1, {"", kNull}},               // a blank row reads as one empty cell
      {"x\r\n\r\ny,z", 2, {"y", "z", kNull}},         // the last row has no CR LF
      {"\"say \"\"hi\"\"\",q", 0, {"say \"hi\"", "q", kNull}},
      {"\"l1\r\nl2\",tail\r\nnext", 0, {"l1\r\nl2", "tail", kNull}},
      {",", 0, {"", "", kNull}},
  };
  for (const Case& c : cases) {
    CCsvTable t(c.text.data(), static_cast<uint32_t>(c.text.size()));
    const char* row = t.GetRowText(c.row);
    ASSERT_NE(row, nullptr) << c.text;
    for (size_t col = 0; col < c.cells.size(); ++col) {
      EXPECT_EQ(Cell(CsvCellInRow(static_cast<uint32_t>(col), row)), c.cells[col]) << c.text << " column " << col;
    }
  }
}

TEST(CsvCellInRowTest, AgreesWithGetCellExceptForEmptyCells) {
  const std::string text = "h0,h1,,h3\r\n,v1\r\n\r\nw0,\"w,1\"";
  CCsvTable t(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t r = 0; r < t.GetRowCount(); ++r) {
    for (uint32_t c = 0; c < 6; ++c) {
      const char* walked = CsvCellInRow(c, t.GetRowText(r));
      const char* looked = t.GetCell(c, r);
      if (walked != nullptr && *walked == '\0') {
        EXPECT_EQ(looked, nullptr) << r << "," << c;
      } else {
        EXPECT_EQ(Cell(walked), Cell(looked)) << r << "," << c;
      }
    }
  }
}

TEST(CsvCellInRowTest, MissingRowsAndNullTextGiveNull) {
  const std::string text = "a\r\n";
  CCsvTable t(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(t.GetRowText(t.GetRowCount()), nullptr);
  EXPECT_EQ(CsvCellInRow(0, nullptr), nullptr);
  CCsvTable empty;
  EXPECT_EQ(empty.GetRowText(0), nullptr);
}

}  // namespace
