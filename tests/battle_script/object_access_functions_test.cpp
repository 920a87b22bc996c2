// The core table's walk over a character's owned objects and its object
// handle as scripts see it, and the effect table's render-order filter,
// shared-effect pattern lookup and constants.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_neighbours.h"
#include "battle/objects/effect_object.h"
#include "battle/effect_step.h"
#include "battle/objects/update_list.h"
#include "battle_script/battle_script.h"
#include "battle_script/table_records.h"
#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace {

// Base fixture: one character that scripts run as, on a freshly bound battle VM. The effect pool,
// status stack, draw filter and update list live outside the fixture, so whatever a test leaves in
// them has to be cleared here or it would reach the next test.
class ObjectAccessTest : public ::testing::Test {
 protected:
  // The character is its own player and stands on side 1, the value that render type 1 is later
  // expected to copy into the filter. CheckRectTest calls this first and then overrides the side.
  void SetUp() override {
    StartBoundBattleVm();
    PlEffect_ResetAll();
    fighter_.Reset(0);
    fighter_.exist = 1;
    fighter_.player = &fighter_;
    fighter_.side = 1;
  }
  // Objects and list entries go before the character they may refer to is reset, and the VM is
  // released last.
  void TearDown() override {
    PlEffect_ResetAll();
    UpdateList_Clear();
    fighter_.Reset(0);
    BtlState().BtlStatusStack.Clear();
    BtlState().BtlDrawFocus = BtlDrawFocus{};
    BattleScript_Release();
  }
  int32_t AsFighter(const std::string& expr) { return EvalBattleScriptAs(&fighter_, expr); }
  // The character is on the status stack only while the script runs. Tests that call EvalText or
  // EvalBattleScript directly must open such a scope themselves, or the script runs with no
  // current character.
  bool RunAsFighter(const std::string& text) {
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&fighter_, 0});
    return RunBattleScript(text);
  }

  PLAYER_DATA fighter_;
};

// Three objects with spawn values 5, 7 and 5.
constexpr const char* kSpawnThree = "foreach (id in [5, 7, 5]) BMvEff.CreateObject({ id = id });";
// Five calls of Get(filter) on a new walk: each object it gives by its
// palette slot (the test numbers them 1, 2, 3), "-" for an empty handle.
std::string Walk(const std::string& filter) {
  // The text is a function literal called on the spot, so it can be used as an expression. Pushing
  // a handle makes its object the current one, which is why GetPaletteSlot then answers for that
  // object; the pop restores the caller. Five calls against three objects also show what happens
  // past the end.
  return "function() { local f = BMvCore.CFindObject(); local s = \"\";"
         "  for (local i = 0; i < 5; ++i) { local h = f.Get(" +
         filter +
         ");"
         "    if (h.isdone()) { h.push(); s += BMvEff.GetPaletteSlot(); h.pop(); } else s += \"-\"; }"
         "  return s; }()";
}

std::string EvalText(const std::string& expr) {
  if (!RunBattleScript("_text <- (" + expr + ");")) return "<error>";
  return GetSlotString(Sqrat::RootTable(BattleVm()), "_text", "<none>");
}

TEST_F(ObjectAccessTest, FindObjectWalksTheOwnedObjectsOnce) {
  ASSERT_TRUE(RunAsFighter(kSpawnThree));
  ASSERT_EQ(fighter_.my_object_count, 3);
  // Numbering the first three pool entries relies on the pool having been reset in SetUp, so that
  // the spawned objects occupy exactly those entries.
  for (int i = 0; i < 3; ++i) BtlState().PlEffect[i].palette_slot = i + 1;
  CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&fighter_, 0});
  // Every owned object once in slot order, then empty handles.
  EXPECT_EQ(EvalText(Walk("-1")), "123--");
  // Only those with the spawn value asked for.
  EXPECT_EQ(EvalText(Walk("5")), "13---");
  // No object was spawned with 9, so even the first call gives an empty handle.
  EXPECT_EQ(EvalText(Walk("9")), "-----");
  // SetFirst starts the walk over.
  EXPECT_EQ(EvalBattleScript("function() { local f = BMvCore.CFindObject(); f.Get(-1); f.Get(-1); f.Get(-1);"
                             " local spent = f.Get(-1).isdone(); f.SetFirst();"
                             " return spent * 10 + f.Get(-1).isdone(); }()"),
            1);
  // An empty slot is passed over.
  fighter_.my_objects[1] = nullptr;
  // The third object stays in slot index 2 while the count drops to 2. Getting "13---" shows that
  // the walk goes by slots: stopping after two slots would give "1----".
  fighter_.my_object_count = 2;
  EXPECT_EQ(EvalText(Walk("-1")), "13---");
}

// The first two checks run with no character on the stack, the last with a character that owns
// nothing. The done state is read both as the method isdone() and as the property IsDone.
TEST_F(ObjectAccessTest, FindObjectWithoutACharacterOrObjectsIsEmpty) {
  EXPECT_EQ(EvalText(Walk("-1")), "-----");
  EXPECT_EQ(EvalText("\"\" + BMvCore.CFindObject().Get(-1).isdone()"), "0");
  EXPECT_EQ(AsFighter("BMvCore.CFindObject().Get(-1).IsDone"), 0);
}

TEST_F(ObjectAccessTest, AHandlesDataReadsNullAndTakesNoAssignment) {
  EXPECT_EQ(AsFighter("BMvCore.GetMyCharaData().data == null ? 1 : 0"), 1);
  // The assignment raises no error and leaves no trace: data still reads null (10) and the handle
  // still answers isPlayer with 1, giving 11.
  EXPECT_EQ(AsFighter("function() { local h = BMvCore.GetMyCharaData(); h.data = BMvCore.CFindObject();"
                      " return (h.data == null ? 10 : 0) + h.isPlayer(); }()"),
            11);
}

TEST_F(ObjectAccessTest, BossRushFlagIsTheGameModesFirst) {
  // The setting is global and TearDown does not restore it, so the test puts both entries back
  // itself. Opposite values in the two entries show which one the script reads.
  const int32_t saved[2] = {g_BtlSetting.arcade_variant[0], g_BtlSetting.arcade_variant[1]};
  g_BtlSetting.arcade_variant[0] = 0;
  g_BtlSetting.arcade_variant[1] = 1;
  EXPECT_EQ(AsFighter("BMvCore.GetBossRushFlag()"), 0);
  g_BtlSetting.arcade_variant[0] = 1;
  EXPECT_EQ(AsFighter("BMvCore.GetBossRushFlag()"), 1);
  g_BtlSetting.arcade_variant[0] = saved[0];
  g_BtlSetting.arcade_variant[1] = saved[1];
}

TEST_F(ObjectAccessTest, SetObjectRenderSetsTheFilter) {
  const struct {
    int32_t type, flag, side, mode;
  } cases[] = {{1, 1, 1, 0}, {2, 1, -1, -1}, {0, 0, -1, -1}, {5, 0, -1, -1}};
  // The cases share one filter and their order matters: type 0 follows type 2, so its expected
  // flag of 0 means a filter that was on has been switched off.
  for (const auto& c : cases) {
    ASSERT_TRUE(RunAsFighter("BMvEff.SetObjectRender({ type = " + std::to_string(c.type) + " });"));
    EXPECT_EQ(BtlState().BtlDrawFocus.flag, c.flag) << c.type;
    EXPECT_EQ(BtlState().BtlDrawFocus.side, c.side) << c.type;
    EXPECT_EQ(BtlState().BtlDrawFocus.mode, c.mode) << c.type;
  }
  BtlState().BtlDrawFocus = BtlDrawFocus{};
  ASSERT_TRUE(RunBattleScript("BMvEff.SetObjectRender({ type = 1 });"));
  EXPECT_EQ(BtlState().BtlDrawFocus.flag, 0) << "no character: nothing changes";
}

TEST_F(ObjectAccessTest, PatternNamesOfTheSharedEffectData) {
  Mrv6Pattern spark;
  spark.name = "Eff_Hit_00";
  Mrv6DataList list;
  // The leading null entry checks that the name lookup steps over empty patterns and still returns
  // the real index, 1.
  list.patterns = {nullptr, &spark};
  CCharaDataSet set;
  set.set.list = &list;
  CCharaDataSet* saved = PlEffect_GetSharedEffectData();
  EXPECT_EQ(AsFighter("BMvEff.GetPatternNum({ datatype = 1, pat = \"Eff_Hit_00\" })"), -1) << "none loaded";
  PlEffect_SetSharedEffectData(&set);
  EXPECT_EQ(AsFighter("BMvEff.GetPatternNum({ datatype = 1, pat = \"Eff_Hit_00\" })"), 1);
  EXPECT_EQ(AsFighter("BMvEff.GetPatternNum({ datatype = 1, pat = \"Eff_None\" })"), -1);
  EXPECT_EQ(AsFighter("BMvEff.GetPatternNum({ datatype = 2, pat = \"Eff_Hit_00\" })"), -1);
  // A number comes back unchanged without being checked against the list, which holds just two
  // entries here.
  EXPECT_EQ(AsFighter("BMvEff.GetPatternNum({ datatype = 1, pat = 12 })"), 12);
  // The shared pointer refers to a local, so it must be put back before the function returns; the
  // local list is then detached from the set before both are destroyed.
  PlEffect_SetSharedEffectData(saved);
  set.set.list = nullptr;
}

TEST_F(ObjectAccessTest, TheObjectFamilysConstants) {
  const struct {
    const char* name;
    int32_t value;
  } cases[] = {
      {"_ObjProcFlags_EraseParentNull", 1}, {"_ObjProcFlags_EraseChangeParentMv", 2},
      {"_ObjProcFlag_UnEraseDamageEx", 4},  {"_ObjProcFlag_EraseParentDelete", 8},
      {"_ObjType_FireBall", 2},             {"_ObjType_Blade", 3},
      {"_Exist_NoCamera", 1},               {"_Exist_NoWall", 2},
      {"_Exist_NoKasanariHantei", 256},     {"_Exist_NoKuraiHantei", 512},
      {"_Exist_NoAttackHantei", 1024},      {"_Exist_NoEtcHantei", 2048},
      {"_Exist_NoHantei", 3840},            {"_ExistMode_Set", 0},
      {"_ExistMode_Add", 1},                {"_ExistMode_Erase", 2},
      {"_ExistMode_Reverse", 3},            {"_DataType_Me", 0},
      {"_DataType_Player", 1},              {"_DataType_Parent", 2},
  };
  // Each constant must be reachable both through BMvConst and as a bare name. _Exist_NoHantei is
  // the four single bits together: 256 + 512 + 1024 + 2048 = 3840.
  for (const auto& c : cases) {
    EXPECT_EQ(EvalBattleScript(std::string("BMvConst.") + c.name), c.value) << c.name;
    EXPECT_EQ(EvalBattleScript(c.name), c.value) << c.name;
  }
  // The modes drive SetExist.
  fighter_.exist_level = 0x3;
  // Reverse flips just the given bit: 0x3 with bit 0x2 flipped leaves 0x1.
  ASSERT_TRUE(RunAsFighter("BMvEff.SetExist({ level = _Exist_NoWall, mode = _ExistMode_Reverse });"));
  EXPECT_EQ(fighter_.exist_level, 0x1u);
}

// ---- the box search CCheckRect ----

// Four fighters on one frame with a hurt box 20 pixels either side: the
// searcher (side 0, palette slot 1) with two enemies overlapping it (slots
// 2 and 3) and a partner (slot 4), all on the update list in that order.
class CheckRectTest : public ObjectAccessTest {
 protected:
  // All four fighters share one frame and differ only in side, slot and position. The pattern sits
  // in a deque, which keeps its address valid for the pointer stored in data_.
  void SetUp() override {
    ObjectAccessTest::SetUp();
    Mrv6Pattern& pattern = pattern_store_.emplace_back();
    Mrv6Frame& frame = pattern.frame_store.emplace_back();
    frame.body_rects = {&push_, &hurt_};
    frame.body_count = 2;
    pattern.frames.push_back(&frame);
    data_.patterns.push_back(&pattern);
    UpdateList_Clear();
    PLAYER_DATA* all[4] = {&fighter_, &others_[0], &others_[1], &others_[2]};
    const int32_t sides[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
      PLAYER_DATA* f = all[i];
      if (i > 0) f->Reset(0);
      f->exist = 1;
      f->player = f;
      f->side = static_cast<uint8_t>(sides[i]);
      f->palette_slot = i + 1;
      f->anim.patterns = &data_;
      f->pattern_data = &data_;
      f->frame = &frame;
      // Fighters stand 10 pixels apart at 128 units to the pixel. The farthest, at 30, has its
      // hurt box from 10 to 50, which still overlaps the searcher's -20 to 20.
      f->pos_x = i * 10 * 128;
      UpdateList_AddChara(f, false);
    }
  }
  // The boxes and pattern data belong to this derived class and are destroyed before the base's
  // fighter_, so the pointers into them are dropped here. The base TearDown resets fighter_
  // itself.
  void TearDown() override {
    UpdateList_Clear();
    for (PLAYER_DATA* f : {&fighter_, &others_[0], &others_[1], &others_[2]}) {
      f->anim = CMrv6AnimState{};
      f->pattern_data = nullptr;
      f->frame = nullptr;
    }
    for (PLAYER_DATA& f : others_) f.Reset(0);
    ObjectAccessTest::TearDown();
  }
  // Four Checks of one search: each gives its answer, and after a 1 the
  // palette slot of the object found.
  std::string Search(const std::string& setup) {
    // Every Check adds two characters: "1" and the slot found, or "0" and the isdone() of the
    // handle, which is 0 when nothing was found. Four Checks therefore always give eight
    // characters.
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&fighter_, 0});
    return EvalText("function() { local r = BMvEff.CCheckRect(); r.SetPlayer(); " + setup +
                    " local s = \"\"; for (local i = 0; i < 4; ++i) { local k = r.Check(); s += k;"
                    " if (k) { local h = r.GetCharaData(); h.push(); s += BMvEff.GetPaletteSlot(); h.pop(); }"
                    " else s += r.GetCharaData().isdone(); } return s; }()");
  }

  Mrv6HitRect push_{-10, -100, 10, 0, 0};
  Mrv6HitRect hurt_{-20, -100, 20, 0, 0};
  std::deque<Mrv6Pattern> pattern_store_;
  Mrv6DataList data_;
  PLAYER_DATA others_[3];
};

TEST_F(CheckRectTest, EachCheckGoesOnToTheNextEnemyTouching) {
  // Reads as 12, 13, 00, 00: slots 2 and 3 in update list order, then nothing. The partner in slot
  // 4 overlaps too but is left out by the default filter.
  EXPECT_EQ(Search("r.SetSrc([1, 0, 0]); r.SetDst([1, 0, 0]);"), "12130000");
  // Partners too: the filter's same-side fighter bit.
  EXPECT_EQ(Search("r.SetSrc([1, 0, 0]); r.SetDst([1, 0, 0]); r.SetFlags(5);"), "12131400");
  // Reset starts over.
  CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&fighter_, 0});
  // Three Checks use up both enemies, so the final 1 can only come from a restarted search. It
  // also shows that Reset keeps the player and both box selections.
  EXPECT_EQ(EvalBattleScript("function() { local r = BMvEff.CCheckRect(); r.SetPlayer(); r.SetSrc([1, 0, 0]);"
                             " r.SetDst([1, 0, 0]); r.Check(); r.Check(); r.Check(); r.Reset(); return r.Check(); }()"),
            1);
}

// Each search drops or spoils one condition of the successful one above. All zeros, not "<error>",
// means the script ran through and simply found nothing, even when SetSrc is given a plain number.
TEST_F(CheckRectTest, NothingIsFoundWithoutBoxesFlagsOrOverlap) {
  EXPECT_EQ(Search("r.SetDst([1, 0, 0]);"), "00000000") << "no source selection";
  EXPECT_EQ(Search("r.SetSrc([1, 0, 0]);"), "00000000") << "no target selection";
  EXPECT_EQ(Search("r.SetSrc([1, 0, 0]); r.SetDst([1, 0, 0]); r.SetFlags(0);"), "00000000");
  EXPECT_EQ(Search("r.SetSrc([3, 0, 0]); r.SetDst([1, 0, 0]);"), "00000000") << "the frame has no attack box";
  EXPECT_EQ(Search("r.SetSrc(7); r.SetDst([1, 0, 0]);"), "00000000") << "not an array";
  // An enemy taken out of play is passed over.
  others_[0].player_flags = 0x2;
  EXPECT_EQ(Search("r.SetSrc([1, 0, 0]); r.SetDst([1, 0, 0]);"), "13000000");
  others_[0].player_flags = 0;
}

}  // namespace
