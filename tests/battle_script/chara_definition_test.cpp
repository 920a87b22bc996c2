// The character definition reader: defaults for every key, the shapes of
// the arrays and tables, and the health-bar ratio rule.
#include "battle_script/chara_definition.h"

#include <gtest/gtest.h>

#include <string>

#include "squirrel/bind/sqrat.h"

using namespace core;
using namespace battle;

namespace {

using battle_script::LoadCharaDataFromScript;
using battle_script::NormaliseHpDivRatio;

class CharaDefinitionTest : public ::testing::Test {
 protected:
  // Runs the text as a definition file and hands back the record the reader allocated. owned_
  // takes the record over, so the returned pointer is good until the next Read or the end of the
  // test. The reader must return 1 even for text that does not compile.
  CHARA_STATUS* Read(const std::string& text) {
    CHARA_STATUS* s = nullptr;
    EXPECT_EQ(LoadCharaDataFromScript(&vm_, text.data(), static_cast<int32_t>(text.size()), &s), 1);
    owned_.reset(s);
    return s;
  }
  CSquirrel vm_{1024};
  std::unique_ptr<CHARA_STATUS> owned_;
};

// The shares are scaled to percent and the last nonzero one takes the rounding rest: 1, 1, 1 gives
// 33, 33 and 100 - 66 = 34. A nonzero share does not drop to 0, so 1 against 1000 gives 1 and 99.
// All zeros put the whole 100 in the first share.
TEST(HpDivRatioTest, SharesSumToOneHundred) {
  struct Case {
    int32_t in[4];
    int32_t out[4];
  };
  const Case cases[] = {
      {{1, 1, 1, 0}, {33, 33, 34, 0}},     {{0, 0, 0, 0}, {100, 0, 0, 0}}, {{50, 50, 0, 0}, {50, 50, 0, 0}},
      {{200, 0, 0, 0}, {100, 0, 0, 0}},    {{1, 0, 0, 1000}, {1, 0, 0, 99}}, {{3, 0, 3, 0}, {50, 0, 50, 0}},
  };
  for (const Case& c : cases) {
    // The function rewrites its argument in place, so it works on a copy and the failure message
    // can still print the input.
    int32_t r[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    NormaliseHpDivRatio(r);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], c.out[i]) << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3];
  }
}

TEST_F(CharaDefinitionTest, EmptyTableGivesEveryDefault) {
  const CHARA_STATUS* s = Read("Battle_Status <- {}");
  EXPECT_EQ(s->words[CHARA_STATUS::kStartPosition], 320);
  EXPECT_EQ(s->words[CHARA_STATUS::kStartPositionPartner], 240);
  EXPECT_EQ(s->words[CHARA_STATUS::kComboRate], 96);
  EXPECT_EQ(s->words[CHARA_STATUS::kGuardRange], 65536);
  EXPECT_EQ(s->words[CHARA_STATUS::kOverLiberateMinus], 90);
  // With no HpDivRatio the first weight is the whole 100, the same result an all-zero ratio gives.
  EXPECT_EQ(s->words[CHARA_STATUS::kLifeWeights], 100);
  EXPECT_EQ(s->powup_attack_rate, 104);
  EXPECT_EQ(s->powupd_defense_rate, 90);
  EXPECT_EQ(s->vs_atk_val, 20);
  EXPECT_EQ(s->vs_atk_val_hp[3], 15);
  EXPECT_EQ(s->vs_heal_val[1], 2);
  EXPECT_EQ(s->guard_dam_correct_heal, 10000);
  EXPECT_EQ(s->guard_dam_stop_time, 60);
  // A missing list is not left empty: it holds a single default pair.
  EXPECT_EQ(s->tables[CHARA_STATUS::kAttackRateTimeVal], (StatusTable{{0, 100}}));
  EXPECT_EQ(s->tables[CHARA_STATUS::kCpVecMinusAir], (StatusTable{{0, 0}}));
  EXPECT_EQ(s->blast_damage_plus_count, 0);
  // A high entry is checked to show that the defaults reach positions no script names.
  EXPECT_EQ(s->mv_action_param[31][0], 100);
  EXPECT_EQ(s->mv_action_param[31][4], 0);
  // No GRV table: the record's own values.
  EXPECT_EQ(s->grv.max_keep_time, 300);
  EXPECT_EQ(s->grv.auto_frame_plus[11], 0);
  EXPECT_EQ(s->grv.enemy_grv_break_attack_plus_val, 0);
  // The script and its table are gone from the VM.
  EXPECT_TRUE(Sqrat::RootTable(vm_.GetVM()).GetSlot("Battle_Status").IsNull());
  EXPECT_EQ(vm_.FindScript("Battle_Status"), -1);
}

TEST_F(CharaDefinitionTest, GrvTableTakesItsOwnDefaults) {
  const CHARA_STATUS* s = Read("Battle_Status <- { GRV = { AutoFramePlus = 7, BoundTimePlus = { time = 3, val = 4 } } }");
  // The mere presence of a GRV table switches to a second set of defaults: max_keep_time is 600
  // here against 300 without the table, and the break attack value is 100 against 0.
  EXPECT_EQ(s->grv.max_keep_time, 600);
  EXPECT_EQ(s->grv.just_shield_plus, 10000);
  EXPECT_EQ(s->grv.enemy_grv_break_attack_plus_val, 100);
  // A plain number or a single table in place of an array is copied to all twelve entries.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(s->grv.auto_frame_plus[i], 7);
    EXPECT_EQ(s->grv.bound_time_plus[i][0], 3);
    EXPECT_EQ(s->grv.bound_time_plus[i][1], 4);
  }
  int32_t words[CharaGrvStatus::kWordCount];
  // Flattens the record in order: twelve frame values at 0 to 11, then twelve time and value pairs
  // at 12 to 35, so the next field starts at 12 + 12 * 2 = 36.
  s->grv.Words(words);
  EXPECT_EQ(words[0], 7);
  EXPECT_EQ(words[12], 3);
  EXPECT_EQ(words[13], 4);
  EXPECT_EQ(words[36], 1);    // ShieldFramePlus
  EXPECT_EQ(words[41], 600);  // MaxKeepTime
  EXPECT_EQ(words[52], 100);  // EnemyGRVBreak_AttackPlusVal
}

TEST_F(CharaDefinitionTest, GrvArraysKeepTheirFirstTwelve) {
  // The array holds 0 to 13, so index 11 must read 11 and the last two values are dropped. Unlike
  // a single table, an array of one is not spread: its missing val and the entries after it read
  // 0.
  const CHARA_STATUS* s = Read(
      "local a = []; for (local i = 0; i < 14; i++) a.append(i);"
      "Battle_Status <- { GRV = { AutoFramePlus = a, BoundTimePlus = [ { time = 9 } ] } }");
  EXPECT_EQ(s->grv.auto_frame_plus[11], 11);
  EXPECT_EQ(s->grv.bound_time_plus[0][0], 9);
  EXPECT_EQ(s->grv.bound_time_plus[0][1], 0);
  EXPECT_EQ(s->grv.bound_time_plus[1][0], 0);
}

TEST_F(CharaDefinitionTest, ValuesShapesAndMistypedKeys) {
  const CHARA_STATUS* s = Read(
      "Battle_Status <- { StartPosition = 100, AttackRate = \"high\", HpDivRatio = [1, 1, 1],"
      " HpDivValue = [500, 600], GuardEffName = \"Eff_Guard\","
      " CP_VecMinus_Ground = [ { num = 3, minus = 40 }, { minus = 5 } ], CP_Time_Val = 7,"
      " Blast_DamagePlus = [ { val = 1 }, {}, { val = 3 } ],"
      " MvActionParam = [ { pos = 40, finishtype = 9 }, { pos = 3 }, { pos = 4, gaugeplusval = [7] } ],"
      " VS_HealVal = [9] }");
  EXPECT_EQ(s->words[CHARA_STATUS::kStartPosition], 100);
  EXPECT_EQ(s->words[CHARA_STATUS::kAttackRate], 100);  // a string takes the default
  // The three equal shares go through the same ratio rule, giving 33, 33, 34 and 0 for the absent
  // fourth.
  EXPECT_EQ(s->words[CHARA_STATUS::kLifeWeights], 33);
  EXPECT_EQ(s->words[CHARA_STATUS::kLifeWeights + 1], 33);
  EXPECT_EQ(s->words[CHARA_STATUS::kLifeWeights + 2], 34);
  EXPECT_EQ(s->words[CHARA_STATUS::kLifeWeights + 3], 0);
  EXPECT_EQ(s->words[CHARA_STATUS::kLifeBands + 1], 600);
  EXPECT_EQ(s->words[CHARA_STATUS::kLifeBands + 2], 0);
  EXPECT_EQ(s->guard_eff_name, "Eff_Guard");
  // Pairs are stored as num then minus, and an entry without num gets 0.
  EXPECT_EQ(s->tables[CHARA_STATUS::kCpVecMinusGround], (StatusTable{{3, 40}, {0, 5}}));
  EXPECT_EQ(s->tables[CHARA_STATUS::kCpTimeVal], (StatusTable{{0, 0}}));  // not an array
  // The empty table in the middle still counts as an entry, with value 0, so the 3 stays at index
  // 2.
  EXPECT_EQ(s->blast_damage_plus_count, 3);
  EXPECT_EQ(s->blast_damage_plus[1], 0);
  EXPECT_EQ(s->blast_damage_plus[2], 3);
  // pos 40 is outside the table and changes nothing.
  for (const auto& entry : s->mv_action_param) {
    EXPECT_NE(entry[4], 9);
  }
  // Naming a pos is enough to change its defaults: finishtype becomes 1, while positions the
  // script does not name keep 0.
  EXPECT_EQ(s->mv_action_param[3][4], 1);
  EXPECT_EQ(s->mv_action_param[3][1], 100);
  // A gaugeplusval array that is too short is filled with 0, not with the 100 used when the key is
  // absent. VS_HealVal differs: its missing second element keeps the default 2.
  EXPECT_EQ(s->mv_action_param[4][0], 7);
  EXPECT_EQ(s->mv_action_param[4][1], 0);
  EXPECT_EQ(s->vs_heal_val[0], 9);
  EXPECT_EQ(s->vs_heal_val[1], 2);
}

TEST_F(CharaDefinitionTest, ScriptThatDoesNotCompileGivesDefaultsAndARecord) {
  const CHARA_STATUS* s = Read("Battle_Status <- { StartPosition = ");
  // Fatal, because the lines below dereference the record.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->words[CHARA_STATUS::kStartPosition], 320);
  EXPECT_EQ(s->grv.max_keep_time, 300);
  // A file that cannot be read is a different case from bad text: the result is 0, no record is
  // made and the caller's pointer stays null.
  CHARA_STATUS* none = nullptr;
  EXPECT_EQ(battle_script::LoadCharaDataFromFile("./data/no_such_definition.txt", &vm_, &none), 0);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
