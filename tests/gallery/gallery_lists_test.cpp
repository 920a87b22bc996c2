// The gallery's lists: how rows become items, keys and flag ids, the unlock
// rules against the save data's counters, the grid places and moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/gallery_lists.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

using namespace gallery;

namespace {

namespace sd = save::sysdata;

// Rows of GalleryList.csv after a header; cells as the file has them.
std::string List(const std::vector<std::string>& rows) {
  // The header takes the first line, so the first string passed in is row 1, the index its item
  // gets in the parsed vector.
  std::string text = "header\r\n";
  for (const std::string& r : rows) text += r + "\r\n";
  return text;
}

class GalleryLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // Save data and the key map outlive a test. The first registration of a key wins, so a key
    // left by an earlier test would keep its old flag id here.
    sd::Reset();
    GalleryKeyMap().clear();
  }
};

TEST_F(GalleryLists, RowsBecomeItemsAndBadRowsAreLeftOut) {
  std::vector<GalleryItem> items;
  // Rows 1, 4 and 6 are kept. Rows 4 and 5 both set the last cell, which binds them to a
  // character, and the callback accepts only character 1, so number 1 stays and number 2 goes.
  const int32_t kept = GalleryItems_Parse(
      List({"main,7,3,Poster,2,1,0,1,500,12,k1,,1,0",
            "nowhere,0,0,Unknown category,1,0,0,0,0,13",   // refused
            ",0,0,No category,1,0,0,0,0,14",               // no item
            "voice,1,0,Bound to a character who plays,1,0,0,0,0,15,,,0,1",
            "voice,2,0,Bound to one who does not,1,0,0,0,0,16,,,0,1",
            "dot,4,1,Short row,1,0,0,0,0,17"}),
      "test list", [](int32_t c) { return c == 1; }, &items);
  EXPECT_EQ(kept, 3);
  // The vector has a fixed size and a row's number is its index. Slot 0 stays empty, and a refused
  // row leaves a gap instead of moving the later items up.
  ASSERT_EQ(items.size(), static_cast<size_t>(kMaxItems));
  EXPECT_FALSE(items[0].Exists());
  const GalleryItem& p = items[1];
  EXPECT_EQ(p.index, 1);
  EXPECT_EQ(p.category, 0);
  EXPECT_EQ(p.number, 7);
  EXPECT_EQ(p.pages, 2);
  EXPECT_TRUE(p.hide_name);
  EXPECT_EQ(p.unlock_param, 500);
  EXPECT_EQ(p.flag_id, 12);
  // The category names the folder and the number is padded to three digits: 7 gives 007_.
  EXPECT_EQ(p.path_prefix, "./grpdat/Gallery/main/007_");
  EXPECT_FALSE(items[2].Exists());
  EXPECT_FALSE(items[3].Exists());
  EXPECT_TRUE(items[4].Exists());
  EXPECT_FALSE(items[5].Exists());
  EXPECT_EQ(items[6].key_role, 0) << "missing cells read as 0";
  EXPECT_EQ(items[6].chara_bound, 0);
}

TEST_F(GalleryLists, KeysMapToTheirFlagIdsAndTheFirstRegistrationWins) {
  // Sound numbers below 1024 get 1024 added and those from 1024 on get 2048: 1023 gives 2047, 1024
  // gives 3072. The gap from 2048 to 3071 leaves room for win demos, whose number 5 becomes 2048 +
  // 5 = 2053.
  EXPECT_EQ(SoundFlagId(5), 1029);
  EXPECT_EQ(SoundFlagId(1030), 3078);
  EXPECT_EQ(SoundFlagId(1023), 2047);
  EXPECT_EQ(SoundFlagId(1024), 3072);
  EXPECT_EQ(WinDemoFlagId(5), 2053);
  // Two rows provide the key "shared", with flags 40 and 41; the map must hold 40, the earlier
  // one. The row with role 0 only consumes its key, so it registers nothing.
  GalleryKeys_AddList(0, List({"main,0,0,First,1,0,0,0,0,40,shared,,1", "main,1,0,Second,1,0,0,0,0,41,shared,,1",
                               "main,2,0,Consumer,1,0,0,0,0,42,other,,0"}));
  // The sound and win demo lists have two header lines. The number that makes the flag id is the
  // third cell in a sound row and the fourth in a win demo row; both are 5 here.
  GalleryKeys_AddList(1, "h1\r\nh2\r\n0,3,5,voice_key,Title,x.ogg,0,0,0,0,1,\r\n");
  GalleryKeys_AddList(2, "h1\r\nh2\r\n0,0,0,5,wd_key,Demo,0,0,-1,1,0,\r\n");
  ASSERT_EQ(GalleryKeyMap().count("shared"), 1u);
  EXPECT_EQ(GalleryKeyMap().at("shared").flag_id, 40);
  EXPECT_EQ(GalleryKeyMap().at("shared").name, "First");
  EXPECT_EQ(GalleryKeyMap().count("other"), 0u) << "only role 1 provides a key";
  EXPECT_EQ(GalleryKeyMap().at("voice_key").flag_id, 1029);
  EXPECT_EQ(GalleryKeyMap().at("wd_key").flag_id, 2053);
  EXPECT_FALSE(IsGalleryKeyUnlocked("shared"));
  // A key has no unlock state of its own: it is unlocked once the flag it maps to is set.
  sd::MarkGalleryItemUnlocked(40);
  EXPECT_TRUE(IsGalleryKeyUnlocked("shared"));
  EXPECT_FALSE(IsGalleryKeyUnlocked("nobody")) << "an unregistered key unlocks nothing";
}

TEST_F(GalleryLists, UnlockKindsReadTheCountersTheyName) {
  // The clear total is summed over characters, 1 + 2 = 3, so a param of 3 is just met and 4 is
  // not. Character 2 is used but never cleared, which keeps the two per-character kinds apart.
  sd::Chara(0)->arcade_clear_count = 1;
  sd::Chara(30)->arcade_clear_count = 2;  // the second block counts too
  sd::Chara(2)->use_count = 1;
  // A bought item is never earned by counters. The params -1, 40 and 1000 and the unknown kind 9
  // must all answer false.
  struct Case {
    int32_t kind, param;
    bool earned;
  } cases[] = {
      {kUnlockAtOnce, 0, true},
      {kUnlockBought, 0, false},
      {kUnlockClearTotal, 3, true},
      {kUnlockClearTotal, 4, false},
      {kUnlockCharaUsed, 2, true},
      {kUnlockCharaUsed, 1, false},
      {kUnlockCharaUsed, -1, false},
      {kUnlockCharaUsed, 40, false},
      {kUnlockCharaCleared, 30, true},
      {kUnlockCharaCleared, 2, false},
      {kUnlockCharaCleared, 1000, false},
      {9, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(UnlockKindEarned(c.kind, c.param), c.earned) << c.kind << " " << c.param;
}

TEST_F(GalleryLists, TheRulesUnlockByKindAndByKeyAndMarkTheSoundListsSeen) {
  // Kind 3 asks whether the character in the param has been used. Character 1 has, so the provider
  // (flag 50) opens; character 0 has not, so flag 52 stays locked.
  sd::Chara(1)->use_count = 3;
  std::vector<GalleryItem> items;
  const std::string text = List({"main,0,0,Provider,1,0,0,3,1,50,art,,1", "dot,0,0,Consumer,1,0,0,1,100,51,art,,0",
                                 "main,1,0,Still locked,1,0,0,3,0,52", "voice,0,0,Voices,1,0,0,1,100,53",
                                 "main,2,0,Out of range,1,0,0,0,0,6000", "bgm,0,0,Music,1,0,0,1,100,54",
                                 "windemo,0,0,Win demo,1,0,0,1,100,55", "end,0,0,The end,1,0,0,1,100,56"});
  // The keys must be registered before the rules run, since the consumer opens through the
  // provider's key without its price of 100 being paid.
  GalleryKeys_AddList(0, text);
  GalleryItems_Parse(text, "test list", nullptr, &items);
  ApplyGalleryUnlockRules(items);
  EXPECT_TRUE(IsGalleryItemUnlocked(50));
  EXPECT_TRUE(IsGalleryItemUnlocked(51)) << "its provider is unlocked";
  EXPECT_FALSE(IsGalleryItemUnlocked(52));
  EXPECT_FALSE(IsGalleryItemUnlocked(53));
  // Seen and unlocked are separate flags: the voice row is still locked at this point, yet already
  // marked seen.
  EXPECT_TRUE(sd::IsGalleryItemSeen(53));
  EXPECT_TRUE(sd::IsGalleryItemSeen(54));
  EXPECT_TRUE(sd::IsGalleryItemSeen(55)) << "the win demos are the sound player's too";
  EXPECT_FALSE(sd::IsGalleryItemSeen(56));
  EXPECT_FALSE(sd::IsGalleryItemSeen(51)) << "a picture is seen when it is viewed";
  EXPECT_FALSE(IsGalleryItemUnlocked(6000)) << "an id past the flags has none";
  // The changed flags must leave a save pending, or the unlocks would not be asked to be written.
  EXPECT_EQ(sd::SavePending(), 1);
}

TEST_F(GalleryLists, ItemsArePlacedSixToARowPerCategoryUpTo64) {
  std::vector<std::string> rows;
  for (int i = 0; i < 66; ++i) rows.push_back("main," + std::to_string(i) + ",0,P,1,0,0,0,0," + std::to_string(i));
  // The sd row goes in as row 4, so the fourth main picture is row 5. That is why entry 3 of the
  // main list holds item 5 while its place is still column 3.
  rows.insert(rows.begin() + 3, "sd,0,0,Between,1,0,0,0,0,100");
  std::vector<GalleryItem> items;
  GalleryItems_Parse(List(rows), "test list", nullptr, &items);
  GalleryCategoryLists lists;
  BuildGalleryCategoryLists(items, &lists);
  const GalleryCategoryList& main = lists[0];
  ASSERT_EQ(main.Count(), kCategoryCapacity) << "the 65th and 66th are left out";
  // The row of another category between them does not restart the count.
  EXPECT_EQ(main.entries[3].x, 3 * kGridStepX);
  EXPECT_EQ(main.entries[3].item, 5);
  // Entry 7 is in column 7 % 6 = 1 and row 7 / 6 = 1. The last one kept, entry 63, is in row 63 /
  // 6 = 10, which gives the largest y.
  EXPECT_EQ(main.entries[7].x, kGridStepX);
  EXPECT_EQ(main.entries[7].y, kGridStepY);
  EXPECT_EQ(main.max_x, 5 * kGridStepX);
  EXPECT_EQ(main.max_y, 10 * kGridStepY);
  EXPECT_EQ(lists[5].Count(), 1);
  EXPECT_EQ(lists[5].entries[0].x, 0);
  EXPECT_EQ(main.CursorItem(), 1);
  // An empty category has no item under its cursor and answers -1, so callers must check before
  // they index the items.
  EXPECT_EQ(lists[3].CursorItem(), -1);
}

TEST_F(GalleryLists, GridMovesWrapWithinTheirRowAndColumn) {
  // Two full rows and a third of two entries: 0..5, 6..11, 12..13.
  GalleryCategoryList l;
  // Items are k + 1, as parsed items start at 1; the moves below are checked by entry index, not
  // by item.
  for (int32_t k = 0; k < 14; ++k)
    l.entries.push_back({kGridStepX * (k % 6), kGridStepY * (k / 6), true, k + 1});
  // Directions follow a numeric keypad: 8 up, 2 down, 4 left, 6 right, 5 neutral. From entry 11 in
  // column 5, down reaches the short row, whose right-most entry is 13 in column 1. From 13, down
  // wraps to the top row in that column, entry 1.
  struct Case {
    int32_t from, dir, to;
  } cases[] = {
      {0, 6, 1},   {5, 6, 0},   {0, 4, 5},   {13, 6, 12},  // right and left wrap on the row
      {1, 2, 7},   {7, 2, 13},  {5, 2, 11},  {11, 2, 13},  // down: the right-most not right of the cursor
      {13, 2, 1},  {12, 2, 0},                              // the bottom row wraps to the top
      {0, 8, 12},  {1, 8, 13},  {4, 8, 13},  {13, 8, 7},   // up from the top: the lowest row
      {3, 5, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(GalleryGridMove(l, c.from, c.dir), c.to) << c.from << " dir " << c.dir;
  GalleryCategoryList one;
  one.entries.push_back({0, 0, true, 1});
  // With a single entry each wrap comes back to where it began, so the cursor must stay on 0.
  EXPECT_EQ(GalleryGridMove(one, 0, 6), 0);
  EXPECT_EQ(GalleryGridMove(one, 0, 2), 0);
}

}  // namespace
