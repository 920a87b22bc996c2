// Character-level script calls: their answers when the script lacks the
// function, the entrance and result moves, effect objects calling through
// their fighter, and the status stacks around a call.
#include "battle/hits/chara_calls.h"

#include "battle_fixture.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

using battle_test::BattleFixture;

// GetResultMvName returns a name the table has no member for, so the name call succeeds and the
// move lookup after it fails. The answers come in different script types, an integer and a bool,
// and each has to reach C++ as an int. log and probe are not defined in this script, so they must
// be in the VM before one of these functions runs.
const char* const kFullScript = R"(
TEST_MoveTable <- {
  function GetEntranceMvName() { return "Mv_Entrance"; }
  function GetResultMvName() { return "Mv_NotThere"; }
  function KoCheck() { probe("KoCheck"); return 0; }
  function CheckSousai() { return true; }
  function CheckAttackCatch() { return 7; }
  function GeneralInterrupt(info) { log.append("GeneralInterrupt " + (info == null ? "null" : "record")); }
  Mv_Entrance = { function Init() { log.append("Entrance.Init"); } }
  Mv_Neutral = { function Init() { log.append("Neutral.Init"); } }
  Mv_Stand = { function LastUpdate() { log.append("Stand.LastUpdate"); } }
}
)";

// Holds the neutral move alone, so a lookup of GetEntranceMvName, GeneralInterrupt or one of the
// Check functions misses.
const char* const kBareScript = R"(
TEST_MoveTable <- {
  Mv_Neutral = { function Init() { log.append("Neutral.Init"); } }
}
)";

class CharaCallsTest : public BattleFixture {
 protected:
  const char* Script() const override { return kFullScript; }
};

class BareCharaCallsTest : public BattleFixture {
 protected:
  const char* Script() const override { return kBareScript; }
};

TEST_F(BareCharaCallsTest, MissingFunctionsGiveTheirDefaults) {
  EXPECT_EQ(Chara_CallCharaFunction(fighter_, "KoCheck"), 1);
  EXPECT_EQ(Chara_CallCharaFunction(fighter_, "CheckAttackCatch"), 1);
  EXPECT_EQ(Chara_CallCharaFunction(fighter_, "CheckSousai"), 1);
  BtlMvFunc::MvInterruptInfo info;
  // A missing GeneralInterrupt is passed over without an error, so nothing reaches the log.
  Chara_GeneralInterrupt(fighter_, &info);
  EXPECT_TRUE(TakeLog().empty());
  // A fighter with no script at all answers the same.
  fighter_->script = nullptr;
  EXPECT_EQ(Chara_CallCharaFunction(fighter_, "KoCheck"), 1);
}

TEST_F(BareCharaCallsTest, NoEntranceFunctionStartsInNeutralWithBitOne) {
  // Cleared first, so that the equality below proves bit 0 was set and no other bit with it.
  fighter_->round_move_flags = 0;
  // The answer is 1 with the fallback too, because a move was started either way.
  EXPECT_EQ(fighter_->SetEntranceMove(BtlState()), 1);
  EXPECT_EQ(fighter_->move.name, "Mv_Neutral");
  EXPECT_EQ(fighter_->round_move_flags, kRoundMoveEntranceDefault);
  EXPECT_EQ(kRoundMoveEntranceDefault, 1 << 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Neutral.Init"});
  EXPECT_EQ(Chara_GetMoveSerial(fighter_), 1u);
}

TEST_F(CharaCallsTest, ScriptAnswersAreTaken) {
  EXPECT_EQ(Chara_CallCharaFunction(fighter_, "KoCheck"), 0);
  // The script's true arrives as 1, which is also the default for a missing function. The 0 and
  // the 7 around it are what tell a real answer from the default.
  EXPECT_EQ(Chara_CallCharaFunction(fighter_, "CheckSousai"), 1);
  EXPECT_EQ(Chara_CallCharaFunction(fighter_, "CheckAttackCatch"), 7);
  // During the call the fighter is on top of both stacks; afterwards they
  // are back to their depth.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"KoCheck 1/1"});
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
  EXPECT_TRUE(CharaScript_HasFunction(&list_, "Mv_Entrance")) << "any member counts";
  EXPECT_FALSE(CharaScript_HasFunction(&list_, ""));
  EXPECT_FALSE(CharaScript_HasFunction(nullptr, "KoCheck"));
}

TEST_F(CharaCallsTest, EntranceMoveNamedByTheScript) {
  EXPECT_EQ(fighter_->SetEntranceMove(BtlState()), 1);
  EXPECT_EQ(fighter_->move.name, "Mv_Entrance");
  EXPECT_EQ(fighter_->round_move_flags, 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Entrance.Init"});
}

TEST_F(CharaCallsTest, AResultMoveTheScriptLacksKeepsTheMoveAndSetsBitTwo) {
  fighter_->move.name = "Mv_Stand";
  // Unlike the entrance, a result move that cannot be found does not fall back to Mv_Neutral: the
  // call answers 0 and runs no Init.
  EXPECT_EQ(Chara_SetResultMove(fighter_), 0);
  EXPECT_EQ(fighter_->move.name, "Mv_Stand");
  EXPECT_EQ(fighter_->round_move_flags, kRoundMoveNoResult);
  EXPECT_EQ(kRoundMoveNoResult, 1 << 1);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(CharaCallsTest, AnEffectObjectCallsThroughItsOwnersFighter) {
  PL_EFFECT* effect = MakeEffect(11);
  EXPECT_EQ(Chara_CallCharaFunction(effect, "CheckAttackCatch"), 7);
  EXPECT_EQ(Chara_CallCharaFunction(effect, "KoCheck"), 0);
  // The same probe text as for a direct call on the fighter, so the script sees the same stacks
  // whichever object made the call.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"KoCheck 1/1"});
  // The fighter is reached through owner; with that link gone there is no script to ask, and the 7
  // turns into the default 1.
  effect->owner = nullptr;
  EXPECT_EQ(Chara_CallCharaFunction(effect, "CheckAttackCatch"), 1) << "no fighter: the default";
}

TEST_F(CharaCallsTest, RecordCallsPassTheRecordOrNull) {
  // Without the record class bound in this VM the script gets null; the call
  // still runs and the stacks stay balanced.
  BtlMvFunc::MvInterruptInfo info;
  Chara_GeneralInterrupt(fighter_, &info);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"GeneralInterrupt null"});
  EXPECT_TRUE(BtlState().BtlStatusStack.IsEmpty());
  EXPECT_TRUE(list_.IsEmpty());
}

}  // namespace
