// The effect table's random numbers, points and angles, its box searches
// and hit counters, and its knock-out and life calls, run through the battle
// VM as the move scripts call them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_result.h"
#include "battle/objects/chara_data.h"
#include "battle/records/battle_random.h"
#include "battle/objects/update_list.h"
#include "battle_script/battle_script.h"
#include "chardata/mrv6_file.h"
#include "core/main_script_vm.h"
#include "core/random.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace {

class EffectTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBoundBattleVm();
    MasterRandSeed(1234);
    UpdateList_Clear();
    // One frame: hurt boxes 1 and 3 (2 empty), one push box, three attack
    // boxes.
    rects = {{-10, -100, 10, 0, 0}, {-20, -80, 20, -40, 0}, {0, 0, 0, 0, 0},
             {-20, -40, 20, 0, 0},  {20, -90, 60, -70, 0},  {20, -60, 60, -40, 0},
             {20, -30, 60, -10, 0}};
    frame.body_rects = {&rects[0], &rects[1], &rects[2], &rects[3]};
    frame.body_count = 4;
    frame.attack_rects = {&rects[4], &rects[5], &rects[6]};
    frame.attack_rect_count = 3;
    pattern = std::make_unique<Mrv6Pattern>();
    pattern->frames.push_back(&frame);
    list.patterns.assign(4, nullptr);
    list.patterns[0] = pattern.get();
  }
  void TearDown() override {
    BtlState().BtlStatusStack.Clear();
    UpdateList_Clear();
    BtlResult_Get().gauge_freeze = 0;
    BattleScript_Release();
  }
  // A fighter of the side at x pixels, on the test frame, in the update list.
  void Put(CHARA_DATA* c, uint8_t side, int32_t x, uint8_t muki = 0) {
    c->side = side;
    c->pos_x = x * 128;
    c->muki = muki;
    c->pattern_data = &list;
    c->anim.patterns = &list;
    c->anim.pattern = 0;
    c->anim.frame = 0;
    c->frame = &frame;
    UpdateList_AddChara(c, false);
  }
  static int32_t As(CHARA_DATA* c, const std::string& expr) { return EvalBattleScriptAs(c, expr); }

  std::vector<Mrv6HitRect> rects;
  Mrv6Frame frame;
  std::unique_ptr<Mrv6Pattern> pattern;
  Mrv6DataList list;
};

TEST_F(EffectTableTest, AngleAndDistanceOfAVector) {
  struct Case {
    int32_t x, y;
    int32_t angle_x1000, distance;
  };
  const Case cases[] = {{0, -50, 2000, 50}, {10, 0, 500, 10}, {-10, 0, 1500, 10}, {0, 10, 1000, 10},
                        {30, 40, 795, 50},  {0, 0, 0, 0}};
  for (const Case& c : cases) {
    const std::string call = "BMvEff.GetAngle_FromVector({x=" + std::to_string(c.x) + ", y=" + std::to_string(c.y) + "})";
    EXPECT_EQ(EvalBattleScript("(" + call + ".angle * 1000 + 0.5).tointeger()"), c.angle_x1000) << c.x << "," << c.y;
    EXPECT_EQ(EvalBattleScript(call + ".distance"), c.distance) << c.x << "," << c.y;
  }
  // Straight up is exactly 2.0, never 0.
  EXPECT_EQ(EvalBattleScript("BMvEff.GetAngle_FromVector({x=0, y=-50}).angle == 2.0 ? 1 : 0"), 1);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetAngle_FromVector({x=0, y=-50}).distance_y"), 50);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetAngle_FromVector({x=0, y=-50}).pos_y"), -50);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetAngle_FromVector({x=-7, y=3}).distance_x"), 7);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetAngle_FromVector(5).distance"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.CPointStatus().angle"), 0);
}

TEST_F(EffectTableTest, VectorFromAnAngle) {
  EXPECT_EQ(EvalBattleScript("BMvEff.GetVector_FromAngle({angle=0.5}).x"), 100);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetVector_FromAngle({angle=0.5}).y"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetVector_FromAngle({angle=0}).y"), -100);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetVector_FromAngle({angle=1.0, speed=40}).y"), 40);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetVector_FromAngle(null).y"), 0);
}

TEST_F(EffectTableTest, RandomDrawsTakeTheirStepsFromTheMasterGenerator) {
  const int32_t before = GetMasterRandGen()->stepCount;
  EXPECT_EQ(EvalBattleScript("BMvEff.Random_Limit(0)"), 0);
  EXPECT_EQ(GetMasterRandGen()->stepCount, before + 1);
  for (int i = 0; i < 20; ++i) {
    const int32_t v = EvalBattleScript("BMvEff.Random_Limit(-10)");
    EXPECT_GE(v, -9);
    EXPECT_LE(v, 0);
    const int32_t x = EvalBattleScript("BMvEff.Random_PointRect({sx=50, ex=10}).x");
    EXPECT_GE(x, 11);
    EXPECT_LE(x, 50);
  }
  const int32_t at = GetMasterRandGen()->stepCount;
  EXPECT_EQ(EvalBattleScript("BMvEff.Random_PointRad({radx=100}).y"), 0);
  EXPECT_EQ(GetMasterRandGen()->stepCount, at + 1);
  EXPECT_EQ(EvalBattleScript("BMvEff.Random_PointRad({}).x"), 0);
  EXPECT_EQ(GetMasterRandGen()->stepCount, at + 1);
  EXPECT_EQ(EvalBattleScript("BMvEff.Random_PointRect(3).x"), 0);
  EXPECT_EQ(GetMasterRandGen()->stepCount, at + 3);
  // A replay from the same generator state draws the same numbers.
  uint8_t image[kRandStateImageSize];
  ASSERT_EQ(SaveMasterRandState(image, sizeof image), kRandStateImageSize);
  const int32_t first = EvalBattleScript("BMvEff.Random() ^ BMvEff.Random_Limit(1000)");
  ASSERT_EQ(LoadMasterRandState(image, sizeof image), kRandStateImageSize);
  EXPECT_EQ(EvalBattleScript("BMvEff.Random() ^ BMvEff.Random_Limit(1000)"), first);
  EXPECT_EQ(EvalBattleScript("BMvEff.Random_F() < 1.0 && BMvEff.Random_F() >= 0.0 ? 1 : 0"), 1);
  EXPECT_EQ(EvalBattleScript("(BMvEff.Random_FAbs(3) + 3.0 >= 0 ? 1 : 0)"), 1);
}

// The bound of Random_FAbs is a whole number, like every number argument of
// the table: a fraction is cut off before the draw is scaled.
TEST_F(EffectTableTest, RandomFAbsTakesItsBoundAsAWholeNumber) {
  struct Case {
    const char* given;
    const char* whole;
  };
  const Case cases[] = {{"2.9", "2"}, {"-3.7", "-3"}, {"0.5", "0"}, {"1000.99", "1000"}};
  uint8_t image[kRandStateImageSize];
  for (const Case& c : cases) {
    ASSERT_EQ(SaveMasterRandState(image, sizeof image), kRandStateImageSize);
    const int32_t at = GetMasterRandGen()->stepCount;
    const int32_t given = EvalBattleScript(std::string("(BMvEff.Random_FAbs(") + c.given + ") * 100000).tointeger()");
    EXPECT_EQ(GetMasterRandGen()->stepCount, at + 1) << c.given;
    ASSERT_EQ(LoadMasterRandState(image, sizeof image), kRandStateImageSize);
    EXPECT_EQ(given, EvalBattleScript(std::string("(BMvEff.Random_FAbs(") + c.whole + ") * 100000).tointeger()"))
        << c.given;
  }
}

// The largest draw rounds to 1.0 as a float; the fractions stay below their
// bound all the same.
TEST_F(EffectTableTest, RandomFractionsStayBelowTheirBoundOnTheLargestDraw) {
  struct Case {
    const char* call;
    const char* inside;  // holds for the result r
  };
  const Case cases[] = {{"BMvEff.Random_F()", "r < 1.0 && r > 0.99"},
                        {"BMvEff.Random_FAbs(1)", "r < 1.0 && r > 0.99"},
                        {"BMvEff.Random_FAbs(-1)", "r > -1.0 && r < -0.99"},
                        {"BMvEff.Random_FAbs(1000)", "r < 1000.0 && r > 999.9"}};
  for (const Case& c : cases) {
    // The next step draws word 1 minus word 22: the largest value there is.
    RandGenState* gen = GetMasterRandGen();
    gen->index = 0;
    gen->table[1] = kRandMBig - 1;
    gen->table[22] = 0;
    EXPECT_EQ(EvalBattleScript(std::string("(function(){ local r = ") + c.call + "; return (" + c.inside + ") ? 1 : 0; })()"),
              1)
        << c.call;
  }
}

TEST_F(EffectTableTest, PointStatusTowardsTargetPositionAndPoints) {
  PLAYER_DATA self, enemy;
  self.exist = enemy.exist = 1;
  Put(&self, 0, 100);
  Put(&enemy, 1, 130);
  enemy.ofs_y = -40 * 128;
  self.capture_chara = &enemy;
  BtlState().BtlStatusStack.Push({&self, 0});
  const std::string to_enemy = "BMvEff.GetPointStatus({target=BMvCore.GetCaptureCharaData()})";
  EXPECT_EQ(EvalBattleScript(to_enemy + ".pos_x"), 30 * 128);
  EXPECT_EQ(EvalBattleScript(to_enemy + ".pos_y"), -40 * 128);
  EXPECT_EQ(EvalBattleScript("(" + to_enemy + ".distance + 1) / 10"), 640);
  // A target not found falls through to the next key.
  EXPECT_EQ(EvalBattleScript("BMvEff.GetPointStatus({target=BMvCore.CCharaData(), "
                             "position=(function(){local p=BMvTbl.CCharaPosition(); p.x=100*128+5; return p;})()}).pos_x"),
            5);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetPointStatus({points=(function(){local v=BMvTbl.CCharaVector(); "
                             "v.addx=300; v.addy=400; return v;})()}).distance"),
            500);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetPointStatus({}).distance"), 0);
  BtlState().BtlStatusStack.Clear();
  EXPECT_EQ(EvalBattleScript("BMvEff.GetPointStatus({charavector=BMvTbl.CCharaVector()}).distance"), 0);
}

TEST_F(EffectTableTest, BoundVectorAngleOfAMissingVectorIsUpMirrored) {
  PLAYER_DATA right, left;
  left.muki = 1;
  EXPECT_EQ(As(&right, "(BMvEff.GetBoundVectorAngle(999999) * 100).tointeger()"), 0);
  EXPECT_EQ(As(&left, "(BMvEff.GetBoundVectorAngle(999999) * 100).tointeger()"), 100);
  right.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
  right.vec_b.words[0] = 300;  // straight right: a quarter turn
  EXPECT_EQ(As(&right, "(BMvEff.GetBoundVectorAngle(-1) * 100).tointeger()"), 25);
  right.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 0;
  EXPECT_EQ(As(&right, "(BMvEff.GetBoundVectorAngle(-1) * 100).tointeger()"), 0);
  EXPECT_EQ(EvalBattleScript("(BMvEff.GetBoundVectorAngle(-1) * 100).tointeger()"), 0);
}

// A negative number asks for the knock-back that moves the character now:
// the motion its running bound step copied from the vector table, the one
// the character update applies (speeds x and y, accelerations beside them).
TEST_F(EffectTableTest, BoundVectorAngleOfTheRunningKnockBack) {
  struct Case {
    int32_t vx, vy, ax;
    uint8_t muki;
    int32_t turns_x100;
  };
  const Case cases[] = {{300, 0, 0, 0, 25},   {300, 0, 0, 1, 75},    {0, 300, 0, 0, 50},  {0, -300, -40, 0, 0},
                        {-300, 0, 0, 0, 75},  {300, -300, 0, 0, 12}, {0, 0, 50, 1, 100}};
  for (const Case& c : cases) {
    PLAYER_DATA p;
    p.muki = c.muki;
    p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 2;
    p.vec_b.words[0] = c.vx;
    p.vec_b.words[1] = c.ax;
    p.vec_b.words[2] = c.vy;
    p.vec.words[0] = 999;  // the character's own motion does not count
    EXPECT_EQ(As(&p, "(BMvEff.GetBoundVectorAngle(-1) * 100).tointeger()"), c.turns_x100) << c.vx << "," << c.vy;
  }
}

// Two enemies inside the attack boxes: the resumable search finds the first,
// then the second, then nothing; a reset starts over.
TEST_F(EffectTableTest, CheckRectVisitsEachTouchedEnemyOnce) {
  PLAYER_DATA self, ally;
  PL_EFFECT near_enemy, far_enemy, plain_object;
  self.exist = ally.exist = 1;
  near_enemy.exist = far_enemy.exist = plain_object.exist = 1;
  near_enemy.object_no = far_enemy.object_no = 240;
  plain_object.object_no = 100;
  Put(&self, 0, 0);
  Put(&plain_object, 1, 40);
  Put(&near_enemy, 1, 40);
  Put(&ally, 0, 40);
  Put(&far_enemy, 1, 70);
  const std::string setup =
      "(function(){ local r = BMvEff.CCheckRect(); r.SetPlayer(); r.SetSrc([3, 0, 0]); r.SetDst([1, 0, 0]);"
      " r.SetFlags(_HC_EnemyPc | _HC_EnemyObj); return r; })()";
  BtlState().BtlStatusStack.Push({&self, 0});
  ASSERT_TRUE(RunBattleScript("_r <- " + setup + ";"));
  EXPECT_EQ(EvalBattleScript("_r.Check()"), 1);
  ASSERT_TRUE(RunBattleScript("_first <- _r.GetCharaData(); _first.push();"));
  EXPECT_EQ(BtlState().BtlStatusStack.Top().chara, &near_enemy);
  BtlState().BtlStatusStack.Pop();
  EXPECT_EQ(EvalBattleScript("_r.Check()"), 1);
  ASSERT_TRUE(RunBattleScript("_r.GetCharaData().push();"));
  EXPECT_EQ(BtlState().BtlStatusStack.Top().chara, &far_enemy);
  BtlState().BtlStatusStack.Pop();
  EXPECT_EQ(EvalBattleScript("_r.Check()"), 0);
  EXPECT_EQ(EvalBattleScript("_r.GetCharaData().isdone()"), 0);
  EXPECT_EQ(EvalBattleScript("_r.Check()"), 0);
  ASSERT_TRUE(RunBattleScript("_r.Reset();"));
  EXPECT_EQ(EvalBattleScript("_r.Check()"), 1);
  // Without flags nothing is searched; fighters of the own side with the
  // favour flag.
  EXPECT_EQ(EvalBattleScript("(function(){ local r = " + setup + "; r.SetFlags(0); return r.Check(); })()"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,0], dst=[1,0,0], flags=_HC_FavourPc}).isPlayer()"), 1);
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,0], dst=[1,0,0], flags=0}).isdone()"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,0], dst=5}).isdone()"), 0);
}

TEST_F(EffectTableTest, BoxSearchFiltersAndBoxes) {
  PLAYER_DATA self, enemy;
  PL_EFFECT object;
  self.exist = enemy.exist = object.exist = 1;
  object.object_no = 100;  // below 240: never a candidate
  Put(&self, 0, 0);
  Put(&object, 1, 40);
  BtlState().BtlStatusStack.Push({&self, 0});
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,0], dst=[1,0,0], flags=31}).isdone()"), 0);
  // Only the third attack box reaches an enemy standing low and far: every
  // box of a count-0 selection is tested.
  Put(&enemy, 1, 79);
  rects[0] = {-1, -20, 1, 0, 0};
  rects[1] = {-1, -20, 1, 0, 0};
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,0], dst=[1,0,0]}).isPlayer()"), 1);
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,2], dst=[1,0,0]}).isdone()"), 0);
  // The hurt boxes 1 and 3 exist, 2 is empty: box 3 is still tested.
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei2({src=[[3,0,1], 7, [3,2,1]], dst=[[1,0,1],[1,2,1]]}).isPlayer()"), 1);
  enemy.exist_level = 0x100;
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,0], dst=[1,0,0], flags=17}).isdone()"), 0);
  enemy.exist_level = 0;
  enemy.player_flags = 0x2;  // out of play
  EXPECT_EQ(EvalBattleScript("BMvEff.CheckHantei({src=[3,0,0], dst=[1,0,0]}).isdone()"), 0);
}

TEST_F(EffectTableTest, HanteiRectForms) {
  PLAYER_DATA self;
  self.exist = 1;
  Put(&self, 0, 10, 1);
  self.pos_y = -256;
  BtlState().BtlStatusStack.Push({&self, 0});
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=[1, 1]}).sx"), -7654321);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=[1, 1]}).ex"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=3}).sx"), 0);
  // Facing left the box mirrors: attack box 0 runs 20..60 in front.
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=[3, 0], flags=_HanteiFlag_Tool}).sx"), -60);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=[3, 0], flags=_HanteiFlag_Tool|_HanteiFlag_NoMukiChange}).sx"), 20);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=[3, 0], flags=_HanteiFlag_Offset}).ex"), -20 * 128);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=[3, 0]}).sx"), -50 * 128);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetHanteiRect({check=[3, 0]}).sy"), -90 * 128 - 256);
  EXPECT_EQ(EvalBattleScript("_Hantei_Error"), -7654321);
}

TEST_F(EffectTableTest, HitCountersTimersAndFlags) {
  PLAYER_DATA p;
  PL_EFFECT child;
  child.parent = &p;
  EXPECT_EQ(As(&p, "BMvEff.AddAttackHitNum(40000)"), 0);
  EXPECT_EQ(As(&p, "BMvEff.AddAttackHitNum(3)"), 3);
  As(&p, "BMvEff.ClearAttackHitNum()");
  EXPECT_EQ(p.attack_hit_count, 0);
  p.vec_hit_flag = 0x10;
  p.player = &p;
  EXPECT_EQ(As(&p, "BMvEff.VecHitFlag_Set(31, 1)"), 0);
  EXPECT_EQ(p.vec_hit_flag, 0x10);
  EXPECT_EQ(As(&p, "BMvEff.VecHitFlag_Set(-1, 0)"), 0x10);
  EXPECT_EQ(As(&p, "BMvEff.VecHitFlag_Set(2, 1)"), 0x10);
  EXPECT_EQ(p.vec_hit_flag, 0x14);
  child.parent = &p;
  EXPECT_EQ(As(&child, "BMvEff.VecHitFlag_Set(4, 0)"), 0x14);
  EXPECT_EQ(p.vec_hit_flag, 0x4);
  As(&p, "BMvEff.SetPlayerTimer({muteki_dage=5, muteki_nageX=9})");
  As(&p, "BMvEff.SetPlayerTimer({mode=1, muteki_dage=3, muteki_nage=4})");
  EXPECT_EQ(p.muteki_dage, 5);
  EXPECT_EQ(p.muteki_nage, 4);
  EXPECT_EQ(As(&p, "BMvEff.GetPlayerMutekiTimer(1)"), 9);
  EXPECT_EQ(As(&p, "BMvEff.GetPlayerMutekiTimer(0)"), 5);
  EXPECT_EQ(As(&p, "BMvEff.GetPlayerMutekiTimer(2)"), 0);
  p.wall_count = 3;
  EXPECT_EQ(As(&p, "BMvEff.GetPlayerMuteki(0)"), 10);
  As(&p, "BMvEff.SetHitLimitCancel(7)");
  EXPECT_EQ(p.hit_limit_cancel, 1);
  p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 2;
  p.ukemi_time = 3;
  EXPECT_EQ(As(&child, "BMvEff.SetUkemiTime({addtime=-5})"), 1);
  EXPECT_EQ(As(&child, "BMvEff.SetUkemiTime({settime=30})"), 30);
  p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
  EXPECT_EQ(As(&p, "BMvEff.SetUkemiTime({settime=30})"), 0);
  p.guard_rec.words[CHARA_STATUS_REC::kCountMax] = 0;
  EXPECT_EQ(As(&p, "BMvEff.SetBoundSt({settime=20})"), 0);
  p.guard_rec.words[CHARA_STATUS_REC::kCountMax] = 10;
  p.guard_rec.words[CHARA_STATUS_REC::kBoundTime] = 4;
  EXPECT_EQ(As(&p, "BMvEff.SetBoundSt({addtime=-9})"), 1);
  EXPECT_EQ(As(&p, "BMvEff.SetBoundSt({addtime=15})"), 16);
  EXPECT_EQ(p.guard_rec.words[CHARA_STATUS_REC::kCountMax], 16);
  EXPECT_EQ(EvalBattleScript("BMvEff.AddAttackHitNum(1)"), 0);
}

TEST_F(EffectTableTest, KnockOutQueriesAndLife) {
  PLAYER_DATA p;
  p.exist = 1;
  PLAYER_DATA* saved = BtlState().BtlActiveFighter[0];
  BtlState().BtlActiveFighter[0] = &p;
  p.hp = 5000;
  p.hp_source = 8000;
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge({value=-1000})"), 4000);
  EXPECT_EQ(p.hp_source, 4000);
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge({value=-9000, valuetype=1})"), 0);
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge({value=700, valuetype=2})"), 4700);
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge({value=500, valuetype=7})"), 0);
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge({})"), 0);
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge(1)"), -1);
  BtlResult_Get().gauge_freeze = 255;
  As(&p, "BMvEff.SetNoDamageFlag(1)");
  EXPECT_EQ(BtlResult_Get().gauge_freeze, 255);
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge({value=900})"), 0);
  EXPECT_EQ(As(&p, "BMvEff.SetHpGauge({value=900, nokocheck=1})"), 900);
  BtlResult_Get().gauge_freeze = 0;
  As(&p, "BMvEff.SetNoDamageFlag(3)");
  EXPECT_EQ(BtlResult_Get().gauge_freeze, 1);
  BtlResult_Get().finish_state = 208;
  EXPECT_EQ(EvalBattleScript("BMvEff.GetKOMode() == _KOMode_ToEndWait ? 1 : 0"), 1);
  BtlResult_Get().finish_state = 0;
  // A fighter whose owner is already down keeps its knock-out record.
  p.player = &p;
  p.ko_state[0] = 7;
  p.ko_state[1] = 3;
  As(&p, "BMvEff.ForceKO()");
  EXPECT_EQ(p.ko_state[1], 3);
  p.ko_state[0] = 0;
  As(&p, "BMvEff.ForceKO()");
  EXPECT_EQ(p.ko_state[0], 1);
  EXPECT_EQ(p.ko_state[1], 0);
  EXPECT_EQ(p.hp, 0);
  BtlState().BtlActiveFighter[0] = saved;
}

// A throw by script: the held fighter is posed in front of the thrower,
// joined and let go; every call without a partner or a usable type does
// nothing.
TEST_F(EffectTableTest, ThrowPosesJoinsAndReleases) {
  PLAYER_DATA thrower, held;
  thrower.exist = held.exist = 1;
  Put(&thrower, 0, 100);
  Put(&held, 1, 130, 1);
  BtlState().BtlStatusStack.Push({&thrower, 0});
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowRelease({type=3})"), 0);  // holds nothing
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowParam({})"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.CapturePlayer({target=BMvCore.CCharaData()})"), 0);
  thrower.capture_chara = &held;
  held.wall_count = 2;
  EXPECT_EQ(EvalBattleScript("BMvEff.CapturePlayer({target=BMvCore.GetCaptureCharaData()})"), 1);
  EXPECT_NE(held.obj_flag_byte, 0);
  EXPECT_EQ(held.capture_rec.words[CHARA_STATUS_REC::kPattern], -1);
  EXPECT_EQ(held.capture_count, 2);
  EXPECT_EQ(held.wall_count, 0);
  // Posed with every default: frame 0 of its pattern, at the end of the
  // update list, turned to face the thrower.
  held.anim.frame = 0;
  const int32_t listed = BtlState().BtlUpdateList.count;
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowParam(null)"), 1);
  EXPECT_EQ(BtlState().BtlUpdateList.count, listed + 1);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[listed].object, &held);
  EXPECT_EQ(held.muki, 1);
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowParam({x=40, y=-10, hantei_rect=[\"Kurai\", 0]})"), 1);
  // Box 1 starts at (-20, -80): the held fighter stands 40 + (-20) ahead.
  EXPECT_EQ(held.throw_box_x, -20);
  EXPECT_EQ(held.pos_x, (40 - 20) * 128);
  EXPECT_EQ(held.pos_y, (-10 + 80) * 128);
  EXPECT_EQ(held.ofs_x, thrower.pos_x);
  // With flags 1 the thrower steps to the held fighter, never below ground.
  const int32_t world_x = held.pos_x + held.ofs_x;
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowParam({flags=1, y=200})"), 1);
  EXPECT_EQ(thrower.pos_y, 0);
  EXPECT_EQ(held.pos_x + held.ofs_x, world_x);
  // Joined twice leaves the positions; let go, the base folds in.
  thrower.capture_flag = 1;
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowChara_SetJoint(1) + BMvEff.ThrowChara_SetJoint(1)"), 2);
  EXPECT_EQ(held.pos_x + held.ofs_x, world_x);
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowChara_SetJoint(0)"), 0);
  EXPECT_EQ(held.ofs_x, 0);
  EXPECT_EQ(held.pos_x, world_x);
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowChara_SetCamera(1)"), 1);
  EXPECT_NE(held.obj_flag_byte & 0x20, 0);
  // Type -1, a name the vector table lacks, no type at all: still held.
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowRelease({type=-1})"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowRelease({type=\"no such throw\"})"), 0);
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowRelease({})"), 0);
  EXPECT_EQ(thrower.capture_chara, &held);
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowRelease({type=5, flags=_ThrowRelease_NoAttackHit})"), 1);
  EXPECT_EQ(thrower.capture_chara, nullptr);
  EXPECT_EQ(held.obj_flag_byte, 0);
  EXPECT_EQ(held.throw_box_x, 0);
  EXPECT_EQ(held.wall_count, 10);
  EXPECT_EQ(EvalBattleScript("BMvEff.ThrowChara_SetJoint(1)"), 0);
}

// Handing a held fighter over: the new holder by datatype (0 the caller, 1
// its parent or itself, 2 its link target, the object it follows), the held
// fighter keeping its place in the world while it follows the new holder.
TEST_F(EffectTableTest, ThrowTransferHandsTheHeldFighterToTheNamedHolder) {
  PLAYER_DATA thrower, held, enemy;
  PL_EFFECT hand, spark;
  thrower.exist = held.exist = enemy.exist = hand.exist = spark.exist = 1;
  hand.object_no = spark.object_no = 240;
  struct Case {
    CHARA_DATA* caller;
    int32_t datatype;
    CHARA_DATA* holder;  // null: nothing is handed over
  };
  const Case cases[] = {{&hand, 0, &hand},     {&spark, 1, &hand},     {&spark, 2, &hand},
                        {&thrower, 1, &thrower}, {&thrower, 2, nullptr}, {&thrower, 3, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.datatype);
    // The thrower holds the fighter; its hand follows it, the spark follows
    // the hand; the spark's opponent link is the other side's fighter.
    thrower.pos_x = 100 * 128;
    thrower.capture_chara = &held;
    thrower.capture_flag = 1;
    held.capture_chara = nullptr;
    held.capture_flag = 1;
    held.obj_flag_byte = 1;
    held.pos_x = 30 * 128;
    held.pos_y = -5 * 128;
    held.ofs_x = thrower.pos_x;
    held.ofs_y = 0;
    hand.owner = hand.parent = &thrower;
    hand.pos_x = 20 * 128;
    hand.ofs_x = thrower.pos_x;
    hand.pos_y = -40 * 128;
    hand.capture_chara = nullptr;
    hand.capture_flag = 0;
    spark.owner = &thrower;
    spark.parent = &hand;
    spark.opponent = &enemy;
    spark.capture_chara = nullptr;
    spark.capture_flag = 0;
    enemy.capture_chara = nullptr;
    const int32_t world_x = held.pos_x + held.ofs_x, world_y = held.pos_y + held.ofs_y;
    const std::string call = "BMvEff.ThrowChara_Transfer({datatype=" + std::to_string(c.datatype) +
                             ", target=BMvCore.GetCaptureCharaData()})";
    EXPECT_EQ(As(c.caller, call), c.holder != nullptr ? 1 : 0);
    if (c.holder == nullptr) {
      EXPECT_EQ(held.ofs_x, thrower.pos_x);
      EXPECT_EQ(held.obj_flag_byte, 1);
      EXPECT_EQ(held.capture_flag, 1);
      continue;
    }
    EXPECT_EQ(c.holder->capture_chara, &held);
    EXPECT_EQ(c.holder->capture_flag, 1);
    EXPECT_EQ(thrower.capture_chara, &held);
    EXPECT_EQ(enemy.capture_chara, nullptr);
    EXPECT_EQ(held.capture_flag, 0);
    EXPECT_EQ(held.obj_flag_byte, c.holder->object_no < 240 ? 1 : 2);
    EXPECT_EQ(held.ofs_x, c.holder->pos_x + c.holder->ofs_x);
    EXPECT_EQ(held.ofs_y, c.holder->pos_y + c.holder->ofs_y);
    EXPECT_EQ(held.pos_x + held.ofs_x, world_x);
    EXPECT_EQ(held.pos_y + held.ofs_y, world_y);
  }
  EXPECT_EQ(As(&hand, "BMvEff.ThrowChara_Transfer({target=BMvCore.CCharaData()})"), 0);
}

}  // namespace
