// The replay menu's list: filters, the cursor window, marks, protection and
// its limit, deletion closing the store up. Store images are made here, a
// few used slots each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_menu.h"
#include "save/replay_store.h"

using namespace replay;

namespace {

uint8_t* SlotOf(std::vector<uint8_t>& image, int32_t n) {
  return image.data() + static_cast<size_t>(n) * save::kRepDataSlotBytes;
}

// A used slot: header version 5, saved in `year`, the two characters, a
// tag byte in its replay data to tell it by.
void Use(std::vector<uint8_t>& image, int32_t n, uint8_t tag, uint32_t p1 = 0, uint32_t p2 = 1, bool prot = false) {
  uint8_t* s = SlotOf(image, n);
  s[0] = 5;
  s[save::kRepDataSaveTimeAt] = 0xEA;
  s[save::kRepDataSaveTimeAt + 1] = 0x07;
  s[save::kRepDataPlayerAt[0] + 16] = static_cast<uint8_t>(p1);
  s[save::kRepDataPlayerAt[1] + 16] = static_cast<uint8_t>(p2);
  s[save::kRepDataProtectedAt] = prot ? 1 : 0;
  s[save::kRepDataReplayAt] = tag;
}

ReplayMenuModel ModelOf(int32_t used, std::vector<int32_t> charas = {0, 1, 2}) {
  ReplayMenuModel m;
  m.image.assign(save::kRepDataBytes, 0);
  m.filter_charas = std::move(charas);
  for (int32_t n = 0; n < used; ++n) Use(m.image, n, static_cast<uint8_t>(n + 1));
  m.Build(0);
  return m;
}

TEST(ReplayMenuModel, AnEmptyStoreHasNoRowsAndEveryFilterComesBackToAll) {
  ReplayMenuModel m = ModelOf(0);
  EXPECT_EQ(m.Count(), 0);
  m.StepFilter(1);
  EXPECT_EQ(m.filter, 0);
  m.StepFilter(-1);
  EXPECT_EQ(m.filter, 0);
  EXPECT_FALSE(m.Move(1, true));
  m.ToggleSelection();
  EXPECT_TRUE(m.selection.empty());
  EXPECT_TRUE(m.Targets().empty());
  EXPECT_TRUE(m.ToggleProtect());
  m.DeleteTargets();
  EXPECT_FALSE(m.modified) << "nothing to write back";
}

TEST(ReplayMenuModel, FiltersListTheProtectedAndEachCharactersReplaysAndSkipEmptyOnes) {
  ReplayMenuModel m = ModelOf(0, {0, 1, 2});
  Use(m.image, 0, 1, 0, 1);
  Use(m.image, 1, 2, 2, 2, true);
  Use(m.image, 2, 3, 1, 0);
  EXPECT_EQ(m.Build(0), 3);
  EXPECT_EQ(m.Build(1), 1);
  EXPECT_EQ(m.Build(2), 2) << "character 0 on either side";
  EXPECT_EQ(m.Build(4), 1);
  m.filter = 0;
  m.Build(0);
  m.cursor = 2;
  m.StepFilter(-1);
  EXPECT_EQ(m.filter, 4) << "below the first wraps to the last";
  EXPECT_EQ(m.cursor, 0);
  // Character 2's replay gone: its filter is skipped.
  std::fill(SlotOf(m.image, 1), SlotOf(m.image, 2), 0);
  m.filter = 3;
  m.StepFilter(1);
  EXPECT_EQ(m.filter, 0) << "the protected and character 2's filters are empty now";
}

// Each move from a cursor and top, as the list of `count` gives it.
struct MoveCase {
  int32_t count, cursor, top, delta;
  bool fresh;
  int32_t want_cursor, want_top;
};

TEST(ReplayMenuModel, TheCursorWrapsOnAFreshPressAndTheWindowFollowsIt) {
  const MoveCase cases[] = {
      {8, 6, 0, 1, true, 7, 0},    // eight rows: no scrolling
      {9, 7, 0, 1, true, 8, 1},    // nine: the last row scrolls by one
      {9, 0, 0, -1, true, 8, 1},   // a fresh up at the top wraps to the end
      {9, 0, 0, -1, false, 0, 0},  // a held one stops
      {9, 8, 1, 1, true, 0, 0},    // a fresh down at the end wraps to the top
      {9, 8, 1, 1, false, 8, 1},
      {20, 3, 0, -7, true, 0, 0},  // a page left stops at the first entry...
      {20, 0, 0, -7, true, 19, 12},  // ...and wraps from it
      {20, 15, 10, 7, true, 19, 12},
      {20, 19, 12, 7, true, 0, 0},
      {20, 19, 12, 7, false, 19, 12},
      {20, 12, 12, -1, true, 11, 11},  // the window never starts below the cursor
  };
  for (const MoveCase& c : cases) {
    ReplayMenuModel m = ModelOf(c.count);
    m.cursor = c.cursor;
    m.top = c.top;
    m.Move(c.delta, c.fresh);
    EXPECT_EQ(m.cursor, c.want_cursor) << c.count << " rows, " << c.cursor << " by " << c.delta;
    EXPECT_EQ(m.top, c.want_top) << c.count << " rows, " << c.cursor << " by " << c.delta;
  }
}

TEST(ReplayMenuModel, ProtectingPastThreeHundredNinetyNineIsRefusedAndUnprotectingAlwaysWorks) {
  ReplayMenuModel m = ModelOf(400);
  for (int32_t n = 0; n < 399; ++n) SlotOf(m.image, n)[save::kRepDataProtectedAt] = 1;
  m.cursor = 399;
  EXPECT_FALSE(m.ToggleProtect());
  EXPECT_EQ(SlotOf(m.image, 399)[save::kRepDataProtectedAt], 0);
  EXPECT_FALSE(m.modified);
  // Marks of a protected and an unprotected replay: not all protected, so
  // protecting is asked for, and refused.
  m.cursor = 0;
  m.ToggleSelection();
  m.cursor = 399;
  m.ToggleSelection();
  EXPECT_FALSE(m.ToggleProtect());
  m.selection = {0, 1};
  EXPECT_TRUE(m.ToggleProtect());
  EXPECT_EQ(RepStore_CountProtected(m.image.data()), 397);
  EXPECT_TRUE(m.modified);
  m.selection = {399};
  EXPECT_TRUE(m.ToggleProtect());
  EXPECT_EQ(RepStore_CountProtected(m.image.data()), 398);
}

TEST(ReplayMenuModel, DeletingClosesTheStoreUpInOrderAndAProtectedMarkStopsIt) {
  ReplayMenuModel m = ModelOf(6);
  SlotOf(m.image, 5)[save::kRepDataProtectedAt] = 1;
  m.selection = {1, 5};
  EXPECT_TRUE(m.TargetsHaveProtected());
  m.selection = {3, 1};
  EXPECT_FALSE(m.TargetsHaveProtected());
  m.cursor = 4;
  m.DeleteTargets();
  EXPECT_TRUE(m.modified);
  EXPECT_TRUE(m.selection.empty());
  ASSERT_EQ(m.Count(), 4);
  const uint8_t tags[] = {1, 3, 5, 6};
  for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(SlotOf(m.image, n)[save::kRepDataReplayAt], tags[n]) << "slot " << n;
  EXPECT_EQ(SlotOf(m.image, 3)[save::kRepDataProtectedAt], 1) << "the protected replay moved with its mark";
  for (size_t i = 4 * save::kRepDataSlotBytes; i < m.image.size(); ++i) ASSERT_EQ(m.image[i], 0) << "byte " << i;
  EXPECT_EQ(m.cursor, 3) << "kept inside the shorter list";
  // Without marks, the replay under the cursor goes.
  m.cursor = 0;
  m.DeleteTargets();
  EXPECT_EQ(SlotOf(m.image, 0)[save::kRepDataReplayAt], 3);
}

TEST(ReplayMenuModel, AReplayOfANewerHeaderVersionIsSeen) {
  ReplayMenuModel m = ModelOf(3);
  EXPECT_FALSE(m.HasNewerFormat());
  SlotOf(m.image, 2)[0] = 6;
  EXPECT_TRUE(m.HasNewerFormat());
}

}  // namespace

namespace {

// A row's players: by their side, or for an offline match player 1 alone;
// with the match information on, player 1 shows the match's kind, a ranked
// match its rating; an online match's row is grey while offline.
TEST(ReplayMenuRows, PlayersAreLabelledByTheMatchKindAndTheInformationSwitch) {
  const ReplayRowTexts texts{"1P", "Player 1", "Player 2", "Ranked", "Player match", "Lobby", "Rating"};
  std::vector<uint8_t> slot(save::kRepDataSlotBytes, 0);
  uint8_t* s = slot.data();
  const uint32_t rating = 1234567;
  for (int32_t b = 0; b < 4; ++b) s[save::kRepDataPlayerAt[0] + 8 + b] = static_cast<uint8_t>(rating >> (8 * b));
  struct Case {
    uint8_t kind;
    bool info;
    const char* p1;
    const char* p2;
    bool grey_offline;
  };
  const Case cases[] = {
      {0, false, "1P", "", false},           {0, true, "", "", false},
      {100, false, "Player 1", "Player 2", true}, {100, true, "Rating 1,234,567", "", true},
      {101, true, "Ranked", "", true},       {102, true, "Lobby", "", false},
      {103, true, "Player match", "", true}, {102, false, "Player 1", "Player 2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.info ? " with the information" : ""));
    s[save::kRepDataMatchKindAt] = c.kind;
    EXPECT_EQ(ReplayRow_PlayerText(s, 0, c.info, texts), c.p1);
    EXPECT_EQ(ReplayRow_PlayerText(s, 1, c.info, texts), c.p2);
    EXPECT_EQ(ReplayRow_IsGreyed(s, false), c.grey_offline);
    EXPECT_FALSE(ReplayRow_IsGreyed(s, true));
  }
  s[save::kRepDataMatchKindAt] = 100;
  for (int32_t b = 0; b < 4; ++b) s[save::kRepDataPlayerAt[0] + 8 + b] = 0;
  s[save::kRepDataPlayerAt[0] + 8] = 999 & 0xFF;
  s[save::kRepDataPlayerAt[0] + 9] = 999 >> 8;
  EXPECT_EQ(ReplayRow_PlayerText(s, 0, true, texts), "Rating 999");
}

}  // namespace
