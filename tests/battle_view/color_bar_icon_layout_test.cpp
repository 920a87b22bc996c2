// The colour bar files and the icon layout files: what they read, their
// defaults and what they do with values past their limits.
#include <gtest/gtest.h>

#include <string>

#include "battle_view/color_bar.h"
#include "battle_view/icon_layout.h"
#include "core/game_file.h"

using namespace core;

namespace {

using battle_view::CharaColorBarSlot;
using battle_view::CharaColorBarStore;

// A cleared entry has 0xFF in its colour bytes and valid 0, while a filled one has its missing
// components written as 0. The test tells the two apart by these bytes: entry 1, with no rgb,
// reads black, and entry 2, which no element reached, still reads 0xFF.
TEST(ColorBars, EntriesFillInFileOrderAndTheRestStayCleared) {
  CharaColorBarSlot slot;
  CharaColorBarStore::FillFromText(
      &slot, "Color <- [ { name = \"Red\", rgb = [[200, 10, 20]] }, { name = \"NoRgb\" } ]", "test");
  const auto& a = slot.entries[0];
  EXPECT_EQ(a.valid, 1);
  EXPECT_STREQ(a.name, "Red");
  EXPECT_EQ(a.colours[0][0], 200);
  EXPECT_EQ(a.colours[0][1], 10);
  EXPECT_EQ(a.colours[0][2], 20);
  for (int j = 1; j < 3; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.colours[j][k], 0) << "colours not given become black";
  for (int j = 0; j < 3; ++j) EXPECT_EQ(a.colours[j][3], 0xFF) << "the fourth byte keeps its clear value";
  const auto& b = slot.entries[1];
  EXPECT_EQ(b.valid, 1) << "valid without rgb";
  EXPECT_EQ(b.colours[2][1], 0);
  const auto& c = slot.entries[2];
  EXPECT_EQ(c.valid, 0);
  EXPECT_EQ(c.colours[0][0], 0xFF);
  EXPECT_STREQ(c.name, "");
}

// An element that is not a table reads like a table without "name" and
// "rgb": valid, unnamed, black.
TEST(ColorBars, AnElementThatIsNotATableIsValidAndBlack) {
  for (const char* element : {"null", "5", "\"Red\"", "[1, 2, 3]"}) {
    CharaColorBarSlot slot;
    // The element is spliced in as the only one of the array, for example "Color <- [ null ]", so
    // it must take entry 0 and leave entry 1 cleared.
    CharaColorBarStore::FillFromText(&slot, std::string("Color <- [ ") + element + " ]", "test");
    const auto& e = slot.entries[0];
    EXPECT_EQ(e.valid, 1) << element;
    EXPECT_STREQ(e.name, "") << element;
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(e.colours[j][k], 0) << element << " colour " << j;
      EXPECT_EQ(e.colours[j][3], 0xFF) << element << " colour " << j;
    }
    EXPECT_EQ(slot.entries[1].valid, 0) << element;
  }
}

TEST(ColorBars, ValuesPastTheLimitsAreLeftOut) {
  CharaColorBarSlot slot;
  std::string text = "Color <- [";
  // Every element carries one component and one colour too many, and the last one also ends in a
  // comma, which the reader has to accept.
  for (int i = 0; i < 50; ++i) text += " { name = \"C" + std::to_string(i) + "\", rgb = [[1, 2, 3, 4], [5, 6, 7], [8, 9, 10], [11, 12, 13]] },";
  text += " ]";
  CharaColorBarStore::FillFromText(&slot, text, "test");
  EXPECT_EQ(slot.entries[46].valid, 1);
  EXPECT_STREQ(slot.entries[46].name, "C46");
  EXPECT_EQ(slot.entries[0].colours[0][2], 3) << "a fourth component is left out";
  // The surplus 4 of the first colour must not shift what follows: the second colour still starts
  // with 5.
  EXPECT_EQ(slot.entries[0].colours[1][0], 5);
  EXPECT_EQ(slot.entries[0].colours[2][2], 10) << "a fourth colour is left out";
  // The slot is filled again without being cleared here. Its entry 0 was named "C0", so an empty
  // name shows both that the 36 characters were dropped whole, not cut, and that the old name did
  // not survive.
  CharaColorBarStore::FillFromText(&slot, "Color <- [ { name = \"ThisNameIsMuchTooLongForTheColourBar\" } ]", "test");
  EXPECT_STREQ(slot.entries[0].name, "") << "a name of 32 characters or more is not copied";
  // Entry 0 was valid after the fill before, so valid 0 here comes from clearing, not from a slot
  // that was never used.
  CharaColorBarStore::FillFromText(&slot, "Color <- [ syntax error", "test");
  EXPECT_EQ(slot.entries[0].valid, 0) << "a failing file leaves the slot cleared";
}

TEST(ColorBars, SlotsPerCharacter) {
  CharaColorBarStore store;
  EXPECT_FALSE(store.Load(100));
  EXPECT_FALSE(store.Load(-1));
  EXPECT_EQ(store.GetSlot(-1), nullptr);
  EXPECT_TRUE(store.Load(3));
  EXPECT_TRUE(store.Load(3));
  EXPECT_EQ(store.used, 1) << "a second load reuses the slot";
  EXPECT_NE(store.GetSlot(3), nullptr);
  // Character 3 already holds one slot, so of these fifty characters the first 41, 10 to 50, take
  // the rest and 51 to 59 find none.
  for (int c = 10; c < 60; ++c) store.Load(c);
  EXPECT_EQ(store.used, battle_view::kColorBarSlots);
  EXPECT_EQ(store.GetSlot(59), nullptr) << "characters past the 42nd get none";
  EXPECT_FALSE(store.Reload(59));
  EXPECT_FALSE(store.Load(3)) << "with every slot handed out nothing loads, not even a character with a slot";
  EXPECT_NE(store.GetSlot(3), nullptr) << "it keeps its slot";
  EXPECT_EQ(store.used, battle_view::kColorBarSlots);
  store.Reset();
  EXPECT_EQ(store.GetSlot(3), nullptr);
}

TEST(IconLayout, SectionsInOrderAndTheLastSection) {
  battle_view::IconLayout entries;
  // The jump from 002 to 099 shows that an entry's number comes from its section header, not from
  // its position in the list.
  ASSERT_TRUE(battle_view::IconLayout_ParseText(&entries, "[000]\r\n[001]\r\n[002]\r\n[099]\r\n", "test"));
  ASSERT_EQ(battle_view::IconLayout_Count(entries), 4);
  const int numbers[4] = {0, 1, 2, 99};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(battle_view::IconLayout_At(entries, i)->number, numbers[i]);
  battle_view::IconLayout_Clear(&entries);
  ASSERT_TRUE(battle_view::IconLayout_ParseText(&entries, "[000]\r\n[005]\r\n", "test"));
  ASSERT_EQ(battle_view::IconLayout_Count(entries), 2);
  EXPECT_EQ(battle_view::IconLayout_At(entries, 1)->number, 5);
  EXPECT_EQ(battle_view::IconLayout_At(entries, 2), nullptr);
}

TEST(IconLayout, DefaultsAndLongTexts) {
  battle_view::IconLayout entries;
  ASSERT_TRUE(battle_view::IconLayout_ParseText(
      &entries,
      "[000]\r\nicon=0123456789012345678901234567890123456789\r\nposition_x=12\r\ncursor_down_icon=3\r\n"
      "delay=soon\r\n",
      "test"));
  const battle_view::IconLayoutEntry* e = battle_view::IconLayout_At(entries, 0);
  ASSERT_NE(e, nullptr);
  // The text gives no pattern count, so this 5 is the default.
  EXPECT_EQ(e->pattern_count, 5);
  // Of the 40 digits given the first 31 are kept: a long icon name is cut, unlike a colour bar's
  // name, which is dropped.
  EXPECT_EQ(std::string(e->icon), "0123456789012345678901234567890");
  EXPECT_EQ(e->x, 12);
  EXPECT_EQ(e->cursor_down, 3);
  EXPECT_EQ(e->delay, 0) << "a value that is not a number reads as atoi reads it";
  EXPECT_STREQ(e->hidden_icon, "");
  battle_view::IconLayout_Free(&entries);
  EXPECT_FALSE(battle_view::IconLayout_Parse(&entries, "./no/such/layout.ini"));
  EXPECT_TRUE(entries.empty());
}

TEST(IconLayout, TheDemoLayoutReads) {
  battle_view::IconLayout entries;
  SetDataRoot(GAME_DATA_ROOT);
  const bool loaded = battle_view::IconLayout_Parse(&entries, "./grpdat/Customize/CharaSelAnim.ini");
  // The data root is shared by the whole program. It is put back before the result is asserted,
  // because a failing ASSERT leaves the test at once and later tests would keep this root.
  SetDataRoot(".");
  ASSERT_TRUE(loaded);
  // The two demo fighters, placed under the colour menus' grid cursor.
  ASSERT_EQ(battle_view::IconLayout_Count(entries), 2);
  EXPECT_STREQ(entries[1].icon, "icon_demo_b");
  // Positions count from the screen's centre at 640, 360: x is 180 - 640 = -460 and y is 196 - 360
  // = -164.
  EXPECT_EQ(640 + entries[1].x, 128 + 52);
  EXPECT_EQ(360 + entries[1].y, 196);
}

}  // namespace
