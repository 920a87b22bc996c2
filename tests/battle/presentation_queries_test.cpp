// The presentation queries: battle-setting tests, a fighter's greatest life,
// the fighter walk and the character table's name texts.
#include <gtest/gtest.h>

#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/presentation_queries.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

// A battle counts as normal or as score attack only when the mode flags are zero, and the kind
// then decides: 0 is normal, 2 is score attack, 1 is neither.
TEST(PresentationQueries, BattleSettingKinds) {
  struct Case {
    int32_t mode_flags, kind;
    bool normal, score;
  };
  // Flags 1 and 4 are paired with kinds that would pass under flags 0, so these two rows show that
  // a nonzero flag word overrides the kind.
  const Case cases[] = {{0, 0, true, false}, {0, 2, false, true}, {1, 0, false, false}, {4, 2, false, false},
                        {0, 1, false, false}};
  for (const Case& c : cases) {
    CBtlSetting s;
    s.game_mode = c.mode_flags;
    s.single_play_kind = c.kind;
    EXPECT_EQ(s.IsNormalBattle(), c.normal) << c.mode_flags << "/" << c.kind;
    EXPECT_EQ(s.IsScoreAttack(), c.score) << c.mode_flags << "/" << c.kind;
  }
}

// The greatest life is the base word plus four band words, with 10000 as the answer when there is
// no fighter or no status record. The fighter lives in shared battle state, so the test puts back
// the status pointer it replaces; the checks are EXPECT, which lets a failed one still reach that
// cleanup.
TEST(PresentationQueries, LifeMaxSumsTheLifeTable) {
  PLAYER_DATA& f = BtlState().PlayerData[0];
  f.Reset(0);
  f.player = &f;
  EXPECT_EQ(Chara_GetLifeMax(&f), 10000) << "no status data";
  EXPECT_EQ(Chara_GetLifeMax(nullptr), 10000);
  // The fighter's own record (a demo battle may have loaded one) comes back.
  CHARA_STATUS* const loaded = f.status;
  f.status = new CHARA_STATUS;
  f.status->words[CHARA_STATUS::kLifeBase] = 1000;
  for (int i = 0; i < 4; ++i) f.status->words[CHARA_STATUS::kLifeBands + i] = 2000;
  // 1000 + 4 * 2000 = 9000.
  EXPECT_EQ(Chara_GetLifeMax(&f), 9000);
  // The bands still hold 8000, so the sum is -8005 + 8000 = -5, and a negative sum is raised to 0.
  f.status->words[CHARA_STATUS::kLifeBase] = -8005;
  EXPECT_EQ(Chara_GetLifeMax(&f), 0) << "a sum of -5";
  delete f.status;
  f.status = loaded;
  f.player = nullptr;
}

// The exist flags of all slots are cleared first, because fighters left by another test would turn
// up in the walk.
TEST(PresentationQueries, PlayerWalkVisitsExistingFightersAndEndsAtTwelve) {
  for (PLAYER_DATA& p : BtlState().PlayerData) p.exist = 0;
  BtlState().PlayerData[1].exist = 1;
  BtlState().PlayerData[11].exist = 1;
  PlayerIter it;
  EXPECT_EQ(PlayerIter_Next(&it), &BtlState().PlayerData[1]);
  EXPECT_EQ(it.next, 2);
  EXPECT_EQ(PlayerIter_Next(&it), &BtlState().PlayerData[11]);
  EXPECT_EQ(PlayerIter_Next(&it), nullptr);
  // The end state is stable: next stays at 12 and current is null, so a further call returns null
  // again and does not read past the last slot.
  EXPECT_EQ(it.next, 12);
  EXPECT_EQ(it.current, nullptr);
  EXPECT_EQ(PlayerIter_Next(&it), nullptr);
  BtlState().PlayerData[1].exist = BtlState().PlayerData[11].exist = 0;
}

TEST(PresentationQueries, CharacterTableNamesAnswerOnlyForValidEntries) {
  const CBtlCharaTable saved = BtlCharaTable();
  BtlCharaTable().entries.clear();
  CBtlCharaTable::Entry a;
  a.valid = 1;
  a.in_use = 0;  // validity alone decides
  a.name_short = "demo_a";
  a.name_master = "Master A";
  a.name_display = "Demo A";
  CBtlCharaTable::Entry hole;
  CBtlCharaTable::Entry b = a;
  b.name_master = "";
  BtlCharaTable().entries = {a, hole, b};
  EXPECT_EQ(BtlCharaTbl_GetMasterName(0), "Master A");
  EXPECT_EQ(BtlCharaTbl_GetDisplayName(0), "Demo A");
  EXPECT_EQ(BtlCharaTbl_GetMasterName(2), "") << "an entry without a master name";
  // These are an index below the table, the default-made hole, and one past the last of the three
  // entries. They give no value at all, unlike entry 2, whose empty master name is a real answer.
  for (int32_t bad : {-1, 1, 3}) {
    EXPECT_EQ(BtlCharaTbl_GetMasterName(bad), std::nullopt) << bad;
    EXPECT_EQ(BtlCharaTbl_GetDisplayName(bad), std::nullopt) << bad;
  }
  // The answer is a copy: reading the table again leaves it whole.
  const std::optional<std::string> name = BtlCharaTbl_GetDisplayName(0);
  BtlCharaTable().entries.clear();
  EXPECT_EQ(name, "Demo A");
  BtlCharaTable() = saved;
}

}  // namespace
