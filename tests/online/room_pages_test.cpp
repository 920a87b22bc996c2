// The selection pages a room keeps by select key: eight pages, most
// recently set first, and a lookup that needs both sides.
#include "online/room_pages.h"

#include <gtest/gtest.h>

namespace online {
namespace {

VsSelectEntry Pick(int32_t chara) {
  VsSelectEntry e;
  e.valid = 1;
  e.chara = chara;
  e.colour = 2;
  return e;
}

TEST(VsCharaSelectData, ASecondSideJoinsItsKeysPageAndTheLookupNeedsBoth) {
  VsCharaSelectData d;
  EXPECT_EQ(d.SetPage(77, 0, Pick(3)), 0);
  EXPECT_FALSE(d.FindPage(77)) << "one side only";
  EXPECT_EQ(d.SetPage(78, 0, Pick(4)), 1);
  // Key 77's page is found at index 1 and moves to the front, side 0 kept.
  EXPECT_EQ(d.SetPage(77, 1, Pick(5)), 1);
  EXPECT_EQ(d.trace(), "VsCharaSelectData->SetPage:1");
  ASSERT_TRUE(d.FindPage(77));
  EXPECT_EQ(d.trace(), "VsCharaSelectData->FindPage:0");
  EXPECT_EQ(d.current(0).chara, 3);
  EXPECT_EQ(d.current(1).chara, 5);
  EXPECT_FALSE(d.FindPage(78));
  EXPECT_EQ(d.SetPage(1, 2, Pick(1)), -1) << "no third side";
}

TEST(VsCharaSelectData, TheNinthKeyReplacesTheLeastRecentlySetPage) {
  VsCharaSelectData d;
  for (uint32_t key = 1; key <= 8; ++key) {
    d.SetPage(key, 0, Pick(1));
    d.SetPage(key, 1, Pick(2));
  }
  ASSERT_NE(d.PageOf(1), nullptr);
  EXPECT_EQ(d.SetPage(9, 0, Pick(6)), 7);
  EXPECT_EQ(d.trace(), "VsCharaSelectData->SetPage:7");
  EXPECT_EQ(d.PageOf(1), nullptr) << "key 1 was set first";
  EXPECT_NE(d.PageOf(2), nullptr);
  // The reused page starts clear: only side 0 of key 9.
  EXPECT_FALSE(d.FindPage(9));
  d.SetPage(9, 1, Pick(7));
  ASSERT_TRUE(d.FindPage(9));
  EXPECT_EQ(d.current(0).chara, 6);
}

}  // namespace
}  // namespace online
