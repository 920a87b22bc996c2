// A fighter's own moves on a talk stage: a move's Init and Update over a
// body with patterns and a motion, its next move, the ground, moves by
// command number, and moves that fail or are not there; then the demo
// fighters' own move table and command list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "select/battle_slot_list.h"
#include "select/fighter_files.h"
#include "select/talk_stage_moves.h"
#include "core/game_file.h"

namespace {

using namespace selection;

// Drives a fighter's scripted moves on a talk stage, with a fake body in place of a drawn fighter.
// Script text or files give a move table and a command list; a test reserves a move by name or
// number, and a later Step runs its Init or Update against the body it is handed. The body answers
// pattern lookups and records what the scripts started, while the moves object keeps the current
// move and the offsets. Tests therefore reserve first, step next, and only then read the move, the
// pattern and the offsets.
class FakeBody : public TalkMoveBody {
 public:
  int32_t FindPattern(const std::string& name) const override {
    const auto it = patterns.find(name);
    // An unknown name gives -1, which no entry in the map uses, so a misspelt pattern can't pass
    // for Stand at 0.
    return it != patterns.end() ? it->second : -1;
  }
  bool StartPattern(int32_t p) override {
    // The history outlives the current pattern, so a test can still find a pose that was shown
    // briefly and then replaced.
    started.push_back(p);
    current = p;
    return true;
  }
  int32_t CurrentPattern() const override { return current; }
  void Land() override {
    ++landings;
    // Set directly rather than through StartPattern, so a landing is counted in landings and
    // leaves no entry in started.
    current = patterns["Stand"];
  }
  std::map<std::string, int32_t> patterns = {{"Stand", 0}, {"Walk", 1}, {"Up", 2}, {"Fall", 3}, {"Pose", 4}};
  std::vector<int32_t> started;
  int32_t current = 0;
  int landings = 0;
};

// Written as a battle's move table is: the tables and the constants of the
// battle, effects and checks the stage does not have.
constexpr char kMoves[] = R"SQ(
::Helper_Stand <- function() { BMvTbl.SetNextMoveTable("Mv_Neutral"); }
TEST_MoveTable <- {
  Mv_Neutral = {
    function Init() { BMvTbl.SetPattern("Stand"); BMvTbl.ClearTriVector({ x = 0, y = 0 }); }
    function Update() { if (BMvTbl.GetStickHold() != 5 || BMvTbl.GetButtonHold() != 0) BMvTbl.SetPattern("Walk"); }
  }
  Mv_Walk = {
    function Init() {
      BMvTbl.SetPattern("Walk");
      BMvTbl.SetVector({ x = 256, addx = -16 });
      BMvEff.PcAfterImage_Set({ type = 0 });
      BSound.SE_Play({ type = 1 });
    }
    function Update() { if (BMvTbl.GetVector({}).x <= 0) ::Helper_Stand(); }
  }
  Mv_Hop = {
    function Init() {
      BMvTbl.SetPattern("Up");
      BMvEff.SetObjectFlags({ flags = _ObjFlags_NoGround & 0 });
      BMvTbl.SetVector({ x = 0, y = -1024, addx = 0, addy = 128 });
    }
    function Update() {
      if (BMvTbl.CheckPattern("Stand")) { BMvTbl.SetNextMoveTable("Mv_Neutral"); return; }
      if (BMvTbl.GetVector({}).y >= 0 && BMvTbl.CheckPattern("Up")) BMvTbl.SetPattern("Fall");
    }
  }
  Mv_Pose = {
    function Init() { BMvTbl.SetPattern(4); }
    function Update() { if (BMvTbl.GetMvStatus().MvCount >= 3) BMvTbl.SetNextMoveTable("Mv_Neutral"); }
  }
  Mv_Float = {
    function Init() {
      BMvTbl.SetPattern("Fall");
      BMvEff.SetObjectFlags({ flags = _ObjFlags_NoGround });
      BMvTbl.SetVector({ y = 256 });
    }
  }
  Mv_Broken = {
    function Init() { BMvTbl.SetPattern("Pose"); local x = null; x.y = 1; }
    function Update() { BMvTbl.SetPattern("Walk"); }
  }
  Mv_Gone = { function Init() { BMvTbl.SetNextMoveTable("..."); } }
  Mv_Sure = { function Init() { if (BMvEff.CheckHantei({ kind = _Hantei_Etc })) BMvTbl.SetPattern("Walk"); } }
  NotAMove = 3
}
)SQ";

// The three records differ on purpose: 1 has a Check that returns 0, 4 has no Check, and 9 has no
// UpdateTable and so names no move.
constexpr char kCommands[] = R"SQ(
TEST_CommandTable <- [
  { num = 1, name = "Pose", command = "A", Check = function() { return 0; }, UpdateTable = { name = "Mv_Pose" } },
  { num = 4, name = "Walk", command = "6", UpdateTable = { name = "Mv_Walk" } },
  { num = 9, name = "Odd", command = "B" }
]
)SQ";

class TalkStageMovesTest : public testing::Test {
 protected:
  // The name matters: "test" in capitals is the prefix of TEST_MoveTable in the script text.
  void SetUp() override { moves.SetFighterTexts("test", kMoves, kCommands); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) moves.Step(&body);
  }
  TalkStageMoves moves;
  FakeBody body;
};

TEST_F(TalkStageMovesTest, AMoveStartsAtTheNextFrameRunsItsUpdateAndGoesOnToItsNextMove) {
  std::string why;
  ASSERT_TRUE(moves.Reserve("Mv_Walk", &why)) << why;
  EXPECT_EQ(moves.Move(), "") << "asked for, not started";
  Steps(1);
  EXPECT_EQ(moves.Move(), "Mv_Walk");
  EXPECT_EQ(body.current, 1);
  // 256 then 240, 224 ... 16: the push slows by 16 a frame (1/128 pixel).
  Steps(15);
  // The starting step moves the body too, so 1 + 15 steps add sixteen speeds: 272 * 16 / 2 = 2176
  // units, and 2176 / 128 = 17 pixels.
  EXPECT_EQ(moves.OffsetX(), (256 + 16) * 16 / 2 / 128);
  EXPECT_EQ(moves.OffsetY(), 0);
  // Two steps are needed because the speed is now 0: the first lets Update see it and ask for
  // Mv_Neutral, the second starts that move.
  Steps(2);
  EXPECT_EQ(moves.Move(), "Mv_Neutral") << "the push ran out; its next move followed";
  EXPECT_EQ(body.current, 0);
  // Nobody holds the stick or the buttons on a talk stage.
  Steps(10);
  // Mv_Neutral's Update would switch to Walk (1) on any stick value but 5 or any button but 0, so
  // staying at 0 shows both read as idle.
  EXPECT_EQ(body.current, 0);
}

TEST_F(TalkStageMovesTest, AFallReachesTheGroundAndLandsUnlessTheMoveFliesFree) {
  ASSERT_TRUE(moves.Reserve("Mv_Hop", nullptr));
  Steps(1);
  EXPECT_EQ(body.current, 2);
  Steps(3);
  // Four steps at -1024, -896, -768 and -640 sum to -3328 units, 26 pixels up.
  EXPECT_LT(moves.OffsetY(), 0) << "up is negative";
  // More than enough to come down: the rise takes eight steps and peaks at 4608 units, 36 pixels,
  // and the fall gains 128 a step.
  Steps(30);
  EXPECT_EQ(body.landings, 1);
  EXPECT_EQ(moves.OffsetY(), 0);
  EXPECT_EQ(moves.Move(), "Mv_Neutral");
  // Looked up in the history because landing has already put the current pattern back to Stand.
  EXPECT_NE(std::find(body.started.begin(), body.started.end(), 3), body.started.end()) << "the fall pose showed";
  ASSERT_TRUE(moves.Reserve("Mv_Float", nullptr));
  Steps(10);
  // Mv_Float sinks 256 units, or 2 pixels, a step from offset 0, and its flag keeps Land from
  // being called, so the count stays at 1.
  EXPECT_GT(moves.OffsetY(), 0) << "free of the ground, it sinks through it";
  EXPECT_EQ(body.landings, 1);
}

TEST_F(TalkStageMovesTest, MovesByCommandNumberAndMovesThatAreNotThere) {
  std::string why;
  ASSERT_TRUE(moves.ReserveById(1, &why)) << why;
  Steps(1);
  EXPECT_EQ(moves.Move(), "Mv_Pose") << "the record's check is the battle's business, not the stage's";
  EXPECT_EQ(body.current, 4) << "a pattern by number";
  Steps(3);
  EXPECT_EQ(moves.Move(), "Mv_Pose") << "three frames after its start it asks for the next";
  Steps(1);
  EXPECT_EQ(moves.Move(), "Mv_Neutral");
  ASSERT_TRUE(moves.ReserveById(4, nullptr));
  Steps(1);
  EXPECT_EQ(moves.Move(), "Mv_Walk");
  struct Case {
    bool by_number;
    const char* move;
    int32_t number;
    const char* why;
  };
  // Covers a missing name, an entry that is a number and not a table, a missing record, and record
  // 9, which exists but has no move to start and gets the same message as a missing one.
  const Case cases[] = {
      {false, "Mv_Nothing", 0, "test has no move Mv_Nothing"},
      {false, "NotAMove", 0, "test has no move NotAMove"},
      {true, nullptr, 2, "test's command list has no record 2"},
      {true, nullptr, 9, "test's command list has no record 9"},
  };
  for (const Case& k : cases) {
    // Cleared so that a message left by the previous case can't satisfy this one.
    why.clear();
    EXPECT_FALSE(k.by_number ? moves.ReserveById(k.number, &why) : moves.Reserve(k.move, &why));
    EXPECT_EQ(why, k.why);
  }
  Steps(1);
  // A refused request leaves the running move alone; Mv_Walk is only in its second step here, far
  // from running out.
  EXPECT_EQ(moves.Move(), "Mv_Walk") << "what it does goes on";
}

TEST_F(TalkStageMovesTest, APhaseThatFailsIsToldOnceAndTheFighterStandsAsItWas) {
  ASSERT_TRUE(moves.Reserve("Mv_Broken", nullptr));
  testing::internal::CaptureStderr();
  Steps(5);
  const std::string err = testing::internal::GetCapturedStderr();
  // Mv_Broken's Update would set Walk (1), so 4 after five steps also shows that Update never ran
  // once Init had failed.
  EXPECT_EQ(body.current, 4) << "what the Init did before it failed stands";
  EXPECT_EQ(moves.Move(), "");
  const std::string told = "talk: fighter test, move Mv_Broken, Init:";
  // Must stop the test when the text is absent: the next line adds 1 to this position, and npos +
  // 1 wraps to 0.
  ASSERT_NE(err.find(told), std::string::npos) << err;
  EXPECT_EQ(err.find(told, err.find(told) + 1), std::string::npos) << "once: " << err;
  // "..." ends a battle object; the fighter on the stage stays.
  ASSERT_TRUE(moves.Reserve("Mv_Gone", nullptr));
  // One step runs the Init that asks for "...", and the next acts on it, leaving no current move.
  Steps(2);
  EXPECT_EQ(moves.Move(), "");
  // A check the stage cannot make answers no; the battle's constants are
  // there as a battle has them.
  ASSERT_TRUE(moves.Reserve("Mv_Sure", nullptr));
  // Puts the body back on Stand, since Pose is left over from Mv_Broken; Mv_Sure would change it
  // to Walk if its check said yes.
  body.current = 0;
  testing::internal::CaptureStderr();
  Steps(1);
  // Silence shows that the constant and the check both resolved, as a script error in Init would
  // have been printed.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(body.current, 0);
  EXPECT_EQ(moves.Move(), "Mv_Sure");
}

TEST(TalkStageMovesLoad, ScriptsThatDoNotLoadAreNamed) {
  TalkStageMoves moves;
  std::string why;
  // Load problems come out through Reserve: the setters return nothing that is checked here, and
  // the reason arrives in why.
  EXPECT_FALSE(moves.Reserve("Mv_Neutral", &why));
  EXPECT_EQ(why, "no fighter stands there");
  moves.SetFighter("nobody", "./data/nobody/nobody_mv_0.txt", "./data/nobody/nobody_cmd_0.txt");
  EXPECT_FALSE(moves.Reserve("Mv_Neutral", &why));
  EXPECT_EQ(why, "./data/nobody/nobody_mv_0.txt does not load");
  // The text itself is good, but its table is called TEST_MoveTable, so a fighter named "other"
  // finds none under its own prefix.
  moves.SetFighterTexts("other", kMoves, "");
  EXPECT_FALSE(moves.Reserve("Mv_Neutral", &why));
  EXPECT_EQ(why, "other's move table holds no OTHER_MoveTable");
}

// The demo fighter's own scripts, as its folder holds them: it walks on
// and stops, and its command list's fire (number 4) is its fireball move.
TEST(TalkStageMovesDemo, TheDemoFighterWalksAndThrowsByItsOwnScripts) {
  // Set before the fighter is given, because its script paths are relative to this root.
  core::SetDataRoot(GAME_DATA_ROOT);
  TalkStageMoves moves;
  moves.SetFighter("demo_a", "./data/demo_a/demo_a_mv_0.txt", "./data/demo_a/demo_a_cmd_0.txt");
  FakeBody body;
  // Replaces the default names with the ones this fighter's scripts ask for; the numbers are the
  // test's own, so 4 here means Win.
  body.patterns = {{"Stand", 0}, {"Walk", 1}, {"Punch", 2}, {"Fire", 3}, {"Win", 4}};
  std::string why;
  ASSERT_TRUE(moves.Reserve("Mv_Skill236A", &why)) << why;
  testing::internal::CaptureStderr();
  // Forty steps let the lunge finish and hand over to Mv_Neutral, with stderr captured so that a
  // failing phase would show.
  for (int i = 0; i < 40; ++i) moves.Step(&body);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_EQ(moves.Move(), "Mv_Neutral");
  EXPECT_GT(moves.OffsetX(), 50) << "the lunge carried it forward";
  EXPECT_EQ(body.current, 0);
  ASSERT_TRUE(moves.ReserveById(4, &why)) << why;
  moves.Step(&body);
  EXPECT_EQ(moves.Move(), "Mv_Skill236B");
  // Reserved one step into Mv_Skill236B, and it still takes over at the next step: a request
  // doesn't wait for the running move to end.
  ASSERT_TRUE(moves.Reserve("Mv_Win", &why)) << why;
  moves.Step(&body);
  EXPECT_EQ(body.current, 4);
}

}  // namespace
