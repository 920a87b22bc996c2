// The random character picks of the menus and the online character select's
// choice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/battle_setup.h"
#include "core/random.h"
#include "select/battle_slot_list.h"
#include "select/random_chara.h"

using namespace selection;
using namespace battle;
using namespace core;

namespace {

// Characters 0 to 7; 2 is not selectable, 3 never drawn at random, 4 not
// alive, 5 is no character at all.
void MakeRandomTable() {
  BtlCharaTable() = CBtlCharaTable{};
  for (int32_t i = 0; i < 8; ++i) {
    CBtlCharaTable::Entry e;
    e.in_use = 1;
    e.valid = i == 5 ? 0 : 1;
    e.chara_no = i;
    e.name_short = "chara0" + std::to_string(i);
    if (i == 2) e.unselect = 1;
    if (i == 3) e.norandom = 1;
    if (i == 4) e.alive = 0;
    BtlCharaTable().entries.push_back(e);
  }
  // Empty cells, the random cell, character 0 and every excluded one beside
  // the two that may be drawn (1 and 6); 6 stands twice.
  BtlCharaTable().select_grid = {{-1, 0, 1, 2, 99}, {3, 4, 5, 6, 6}, {7, -1, 12, 99, -5}};
  BtlCharaTable().entries[7].secret_flag = 4;  // a secret the mask does not release
  BtlCharaTable().select_columns = 5;
  BtlCharaTable().select_rows = 3;
}

class RandomCharaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRandomTable();
    SharedRandGen_Seed(kRandomCharaGenerator, 1234);
    for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
    NetCharaSelect_Reset();
  }
  void TearDown() override {
    BtlCharaTable() = CBtlCharaTable{};
    NetCharaSelect_Reset();
  }
};

TEST_F(RandomCharaTest, FilterZeroTakesOnlyCharactersARandomPickMayGive) {
  const RandGenState master = *GetMasterRandGen();
  std::set<int32_t> seen;
  int32_t sixes = 0;
  for (int32_t i = 0; i < 600; ++i) {
    const int32_t pick = PickRandomChara(kRandomCharaAny);
    seen.insert(pick);
    if (pick == 6) ++sixes;
  }
  EXPECT_EQ(seen, (std::set<int32_t>{1, 6}));
  // Standing in two cells, 6 comes about twice as often as 1.
  EXPECT_GT(sixes, 330);
  EXPECT_LT(sixes, 470);
  // The battle's generator is not touched by a menu's pick.
  EXPECT_EQ(GetMasterRandGen()->stepCount, master.stepCount);
  EXPECT_EQ(GetMasterRandGen()->index, master.index);
}

TEST_F(RandomCharaTest, NothingToPickGivesZeroWithoutADraw) {
  const int32_t steps = GetRandGen(kRandomCharaGenerator)->stepCount;
  EXPECT_EQ(PickRandomChara(1), 0);  // a filter this game has no list for
  BtlCharaTable().select_grid = {{-1, 99, 2, 3}};
  EXPECT_EQ(PickAnyRandomChara(), 0);
  BtlCharaTable().select_grid.clear();
  CharaSelectSlot_SetChara(1, 7);
  EXPECT_EQ(PickRandomChara(kRandomCharaAny, 1), 0);
  EXPECT_EQ(CharaSelectSlot_GetChara(1), 7);  // the slot keeps its character
  EXPECT_EQ(GetRandGen(kRandomCharaGenerator)->stepCount, steps);
}

TEST_F(RandomCharaTest, APickIntoASlotWritesItsCharacter) {
  const int32_t pick = PickRandomChara(kRandomCharaAny, 1);
  EXPECT_TRUE(pick == 1 || pick == 6);
  EXPECT_EQ(CharaSelectSlot_GetChara(1), pick);
  EXPECT_EQ(CharaSelectSlot_GetChara(0), 0);  // the other slots stay
  // The same seed draws the same character.
  SharedRandGen_Seed(kRandomCharaGenerator, 1234);
  EXPECT_EQ(PickAnyRandomChara(), pick);
}

TEST_F(RandomCharaTest, TheOnlineChoiceTakesTheComputersThenThePlayersThenARandomOne) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  c.cpu_choice = 7;
  c.player_choice = 1;
  EXPECT_EQ(NetCharaSelect_PickRandom(0), 7);
  EXPECT_EQ(c.changed, 1);
  EXPECT_EQ(c.switch_requested, 0);  // flag 0 takes it at once
  EXPECT_EQ(NetCharaSelect_PickRandom(1), 7);
  EXPECT_EQ(c.changed, 0);  // the same choice again
  EXPECT_EQ(c.switch_requested, 0);
  c.cpu_choice = -1;
  EXPECT_EQ(NetCharaSelect_PickRandom(1), 1);
  EXPECT_EQ(c.changed, 1);
  EXPECT_EQ(c.switch_requested, 1);  // a change asked to switch
  c.player_choice = -1;
  const int32_t random = NetCharaSelect_PickRandom(0);
  EXPECT_TRUE(random == 1 || random == 6);
  EXPECT_EQ(c.changed, random != 1 ? 1 : 0);
}

TEST_F(RandomCharaTest, ALockedOnlineChoiceChangesNothing) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  c.choice = 6;
  c.cpu_choice = 1;
  c.locked = 1;
  const int32_t steps = GetRandGen(kRandomCharaGenerator)->stepCount;
  EXPECT_EQ(NetCharaSelect_PickRandom(1), 6);
  EXPECT_EQ(c.choice, 6);
  EXPECT_EQ(c.changed, 0);
  EXPECT_EQ(c.switch_requested, 0);
  c.cpu_choice = -1;
  EXPECT_EQ(NetCharaSelect_PickRandom(0), 6);
  EXPECT_EQ(GetRandGen(kRandomCharaGenerator)->stepCount, steps);
}

// The first character of the table is a fighter like the others: a
// player who picked it keeps it, and no random draw replaces it.
TEST_F(RandomCharaTest, ThePlayersPickOfTheFirstCharacterIsKept) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  EXPECT_EQ(c.choice, -1);  // nothing picked yet
  NetCharaSelect_SetPlayerChoice(0);
  EXPECT_EQ(c.player_choice, 0);
  const int32_t steps = GetRandGen(kRandomCharaGenerator)->stepCount;
  EXPECT_EQ(NetCharaSelect_PickRandom(1), 0);
  EXPECT_EQ(c.changed, 1);
  EXPECT_EQ(GetRandGen(kRandomCharaGenerator)->stepCount, steps);
  // A computer's pick of the first character wins over the player's too.
  c.cpu_choice = 0;
  NetCharaSelect_SetPlayerChoice(6);
  EXPECT_EQ(NetCharaSelect_PickRandom(1), 0);
  c.cpu_choice = -1;
  EXPECT_EQ(NetCharaSelect_PickRandom(1), 6);
}

// Only a character of the table becomes the player's pick: a number a
// damaged record or a peer gives leaves the last real pick in place.
TEST_F(RandomCharaTest, APlayersPickThatIsNoCharacterIsIgnored) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  NetCharaSelect_SetPlayerChoice(6);
  for (const int32_t stray : {-1, 5, 8, 99, 1000}) {
    NetCharaSelect_SetPlayerChoice(stray);
    EXPECT_EQ(c.player_choice, 6) << stray;
  }
  NetCharaSelect_SetPlayerChoice(1);
  EXPECT_EQ(c.player_choice, 1);
}

// The menus open on the record's kept pick until the player picks in the
// run, then follow each new pick; a player who never picked is shown the
// fallback, or a random fighter drawn once when the fallback is no fighter.
TEST_F(RandomCharaTest, TheMenusOpenOnTheKeptPickThenFollowThePlayersPicks) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(6, 1), 6);
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(1, 1), 6);  // the record is read for the first pick only
  NetCharaSelect_SetPlayerChoice(0);
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(-1, 1), 0);
  EXPECT_EQ(c.changed, 1);
  NetCharaSelect_SetPlayerChoice(1);
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(6, 0), 1);
  // A confirmed choice stands.
  c.locked = 1;
  NetCharaSelect_SetPlayerChoice(6);
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(-1, 0), 1);
  // The computer's choice goes before the player's.
  c.locked = 0;
  c.cpu_choice = 0;
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(-1, 1), 0);
}

TEST_F(RandomCharaTest, APlayerWhoNeverPickedIsShownTheFallbackElseOneRandomFighter) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  const int32_t steps = GetRandGen(kRandomCharaGenerator)->stepCount;
  // The first character is a fallback like any other; no draw is made.
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(-1, 0), 0);
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(-1, 6), 0);
  EXPECT_EQ(c.player_choice, -1) << "a fallback is no pick of the player's";
  EXPECT_EQ(GetRandGen(kRandomCharaGenerator)->stepCount, steps);
  // The player's first pick replaces it.
  NetCharaSelect_SetPlayerChoice(6);
  EXPECT_EQ(NetCharaSelect_ChoiceForMenu(-1, 0), 6);

  // No fallback (5 is no character): one random fighter, kept.
  NetCharaSelect_Reset();
  const int32_t drawn = NetCharaSelect_ChoiceForMenu(5, 5);
  EXPECT_TRUE(drawn == 1 || drawn == 6);
  const int32_t after = GetRandGen(kRandomCharaGenerator)->stepCount;
  EXPECT_GT(after, steps);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(NetCharaSelect_ChoiceForMenu(-1, -1), drawn);
  EXPECT_EQ(GetRandGen(kRandomCharaGenerator)->stepCount, after);
  EXPECT_EQ(c.player_choice, -1) << "a kept pick that names no character is no pick";
}

}  // namespace
