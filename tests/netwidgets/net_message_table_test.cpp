/*
 * Checks how CSV text becomes a table of message categories: a row whose first cell holds the
 * %CATEGORY% marker opens a category, and the rows after it become that category's messages, each
 * with a text and a sound number. The tests mostly feed text from memory through LoadFromImage and
 * read counts, texts and sounds back by index. The cell classifier and the text cutter are also
 * called directly, and the demo set's own table is loaded through Load.
 */
#include "netwidgets/net_message_table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gfx_fixture.h"

namespace netwidgets {
namespace {

NetMessageTable Parse(const std::string& text) {
  NetMessageTable t;
  t.LoadFromImage(text.data(), text.size());
  return t;
}

TEST(NetMessageTable, CategoriesAndTheirMessagesInFileOrder) {
  const NetMessageTable t = Parse(
      "%CATEGORY%Greetings,99\r\nHello!,12\r\nGood game\r\nThanks,\r\n"
      "xx%CATEGORY%Taunts\r\nCATEGORIES,3\r\n%CATEGORIES%Again,abc\r\n%category%low,4\r\n");
  ASSERT_EQ(t.CategoryCount(), 2);
  EXPECT_EQ(t.Category(0)->name, "Greetings");
  EXPECT_EQ(t.Category(1)->name, "Taunts") << "characters before the first % are ignored";
  EXPECT_EQ(t.Category(0)->count, 3);
  EXPECT_EQ(t.Category(1)->count, 3);
  // A missing or empty sound cell gives -1, while one that is not a number, "abc", gives 0. The
  // marker must match exactly and in capitals, so "%CATEGORIES%Again" and "%category%low" stay
  // messages of Taunts.
  struct Case {
    int32_t c, i;
    const char* text;
    int32_t sound;
  } cases[] = {
      {0, 0, "Hello!", 12}, {0, 1, "Good game", -1}, {0, 2, "Thanks", -1},
      {1, 0, "CATEGORIES", 3}, {1, 1, "%CATEGORIES%Again", 0}, {1, 2, "%category%low", 4},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(t.MessageText(c.c, c.i), c.text) << c.c << "," << c.i;
    EXPECT_EQ(t.MessageSound(c.c, c.i), c.sound) << c.c << "," << c.i;
  }
  // Index 3 is one past the three messages of Greetings, and category 2 one past the last. Bad
  // indices give null or -1 rather than a neighbour's entry.
  EXPECT_EQ(t.MessageText(0, 3), nullptr);
  EXPECT_EQ(t.MessageText(2, 0), nullptr);
  EXPECT_EQ(t.MessageText(-1, -1), nullptr);
  EXPECT_EQ(t.MessageSound(-1, 0), -1);
  EXPECT_EQ(t.Category(2), nullptr);
}

TEST(NetMessageTable, ClassifiesFirstCells) {
  // The marker has to begin at the first percent sign of the cell: "a%CATEGORY%b" is a category
  // named "b", but in "%%CATEGORY%" the first percent sign is followed by another, so it is not
  // one.
  struct Case {
    const char* cell;
    bool category;
    const char* name;
  } cases[] = {
      {"%CATEGORY%", true, ""},           {"%CATEGORY%%x", true, "%x"}, {"a%CATEGORY%b", true, "b"},
      {"%CATEGORY", false, ""},           {"%d wins", false, ""},       {"%CATEGORIES%", false, ""},
      {"%CATEGOR%", false, ""},           {"no marker", false, ""},     {"%%CATEGORY%", false, ""},
      {"%CATEGORYS%x", false, ""},
  };
  for (const Case& c : cases) {
    std::string name = "untouched";
    EXPECT_EQ(ParseMessageCategoryCell(c.cell, &name), c.category) << c.cell;
    if (c.category) {
      EXPECT_EQ(name, c.name) << c.cell;
    }
  }
}

TEST(NetMessageTable, ABlankLineEndsTheTableAndLimitsHold) {
  NetMessageTable t = Parse("%CATEGORY%A\r\none,1\r\n\r\n%CATEGORY%B\r\ntwo,2\r\n");
  EXPECT_EQ(t.CategoryCount(), 1);
  EXPECT_EQ(t.Category(0)->count, 1);
  // Messages before the first category, over 64 a category and over 32
  // categories are left out; long texts are cut between characters.
  std::string big = "orphan,1\r\n";
  for (int c = 0; c < 34; ++c) {
    big += "%CATEGORY%" + std::string(70, 'n') + "\r\n";
    // The first category gets 66 messages, two over its limit of 64; the others get one each.
    for (int m = 0; m < (c == 0 ? 66 : 1); ++m) big += "m" + std::to_string(m) + "," + std::to_string(m) + "\r\n";
  }
  t = Parse(big);
  EXPECT_EQ(t.CategoryCount(), 32);
  EXPECT_EQ(t.Category(0)->count, 64);
  EXPECT_EQ(t.Category(0)->name.size(), 64u);
  // One orphan, two messages over the limit, and a heading with its one message for each of the
  // two categories past 32: 1 + 2 + 4 = 7.
  EXPECT_EQ(t.DroppedRows(), 1 + 2 + 2 * 2);
  // The letter takes two bytes, so a limit of 3 would keep half of it; the cut steps back to 2
  // bytes.
  EXPECT_EQ(CutToCharacters("ab\xC3\xA9", 3), "ab") << "an accented letter is not split";
  EXPECT_EQ(CutToCharacters("ab\xC3\xA9", 4), "ab\xC3\xA9");
  // Loading again gives the same table.
  const std::string text = "%CATEGORY%A\r\none,1\r\n";
  t = Parse(text);
  t.Clear();
  EXPECT_EQ(t.CategoryCount(), 0);
  t.LoadFromImage(text.data(), text.size());
  EXPECT_EQ(t.CategoryCount(), 1);
  EXPECT_STREQ(t.MessageText(0, 0), "one");
}

TEST(NetMessageTable, TheDemoSetsTableLoads) {
  gfx::DemoDataRoot demo;
  NetMessageTable t;
  ASSERT_TRUE(t.Load());
  EXPECT_GE(t.CategoryCount(), 2);
  // An empty category or a dropped row in the demo data fails here, so edits to that table must
  // stay within the limits.
  for (int32_t c = 0; c < t.CategoryCount(); ++c) EXPECT_GT(t.Category(c)->count, 0) << c;
  EXPECT_EQ(t.DroppedRows(), 0);
}

}  // namespace
}  // namespace netwidgets
