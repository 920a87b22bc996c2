// Battle characters on the talk stage, through a provider that records what
// the talk asks of it: the load on the loader thread that the talk waits
// for, the fade in, the eased walk and the turn, the pattern and its wait,
// the slot emptied, and a fighter that does not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/main_script_vm.h"
#include "gfx/stage_sprite.h"
#include "save/sys_save_data.h"
#include "scene/part_anime.h"
#include "scene/scene_control.h"
#include "talk/message_config.h"
#include "talk/talk_controller.h"
#include "talk/talk_stage_fighters.h"
#include "talk_fixture.h"

namespace {

using namespace talk;
using talktest::RunFrames;

class FakeFighters : public TalkStageFighterProvider {
 public:
  bool Load(int32_t slot, int32_t chara, int32_t colour, std::string* why) override {
    // A test may hold the load on the loader thread (for at most 5 s).
    for (int spin = 0; hold.load() && spin < 5000; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    log.push_back("load " + std::to_string(slot) + " " + std::to_string(chara) + " " + std::to_string(colour));
    if (chara == 9) {
      *why = "./data/x/x_0.txt: missing";
      return false;
    }
    pattern[slot] = 0;
    return true;
  }
  void Release(int32_t slot) override {
    log.push_back("release " + std::to_string(slot));
    pattern[slot] = -1;
  }
  bool SetPattern(int32_t slot, int32_t p) override {
    if (p > 20) return false;
    pending[slot] = p;  // shown five steps later, as a sprite that first ends a move
    delay[slot] = 5;
    return true;
  }
  bool StartMove(int32_t slot, const std::string& move, std::string* why) override {
    log.push_back("move " + std::to_string(slot) + " " + move);
    if (move == "Mv_None") {
      *why = "x has no move Mv_None";
      return false;
    }
    return true;
  }
  bool StartMoveById(int32_t slot, int32_t number, std::string* why) override {
    log.push_back("command " + std::to_string(slot) + " " + std::to_string(number));
    if (number > 50) {
      *why = "x's command list has no record " + std::to_string(number);
      return false;
    }
    return true;
  }
  int32_t Pattern(int32_t slot) const override { return pattern[slot]; }
  void Step(int32_t slot) override {
    ++steps;
    if (pending[slot] < 0 || --delay[slot] > 0) return;
    pattern[slot] = pending[slot];
    pending[slot] = -1;
  }
  void Draw(int32_t slot, int32_t x, int32_t y, int32_t facing, int32_t alpha, int32_t priority) const override {
    drawn.push_back(std::to_string(slot) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(facing) + " " + std::to_string(alpha) + " " + std::to_string(priority));
  }
  // The battle stage behind the talk: which stage is held, loads and
  // lights asked for, draws queued.
  int32_t LoadedStage() const override { return held; }
  void ReleaseStage() override {
    stage_log.push_back("release " + std::to_string(held));
    held = -1;
  }
  bool LoadStage(int32_t stage, std::string* why) override {
    stage_log.push_back("load " + std::to_string(stage));
    if (stage == 7) {
      *why = "stage 7 is not one of the battle's stages";
      return false;
    }
    held = stage;
    return true;
  }
  void DrawStage(int32_t priority) override {
    stage_drawn.push_back(std::to_string(held) + " " + std::to_string(priority));
  }
  bool LoadLighting(int32_t stage) override {
    stage_log.push_back("light " + std::to_string(stage));
    return true;
  }
  std::atomic<bool> hold{false};
  int32_t held = -1;
  std::vector<std::string> stage_log;
  std::vector<std::string> stage_drawn;
  std::vector<std::string> log;
  mutable std::vector<std::string> drawn;
  int32_t pattern[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t pending[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t delay[11] = {};
  int steps = 0;
};

class TalkStageFightersTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    core::BattleScript_CreateVM();
    WriteTalkBasics();
    SetTalkSetting(*sysdata_, 0, 1);
    SetTalkSetting(*sysdata_, 1, 1);
    Write(kArcadeMessageConfigPath, "[MESSAGE]\nNORMAL_FONT_H=24\n");
    UnloadAllMessageConfigs();
    ASSERT_TRUE(TalkMessageConfig_Load(kArcadeMessageConfigPath));
  }
  void TearDown() override {
    c.Release();
    UnloadAllMessageConfigs();
    SetTalkSetting(*sysdata_, 1, 0);
    TalkDataTest::TearDown();
  }
  // Loads the script and runs until the talk waits for a key.
  void Begin(const std::string& script) {
    Write(talktest::kScript, script);
    talktest::StartTalk(c);
    RunFrames(c, 60, [&] { return c.state == kStateKeyWait; });
  }
  void Next() {
    talktest::Frame(c, {kKeyDecide});
    RunFrames(c, 200, [&] { return c.state == kStateKeyWait || c.state == kStateEnded; });
  }
  FakeFighters fake;
  const BattleModeRecord record;
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata_ = save::sysdata::NewRecord();
  CTalkController c{record, *sysdata_, &fake};
};

// A stage the talk asks for is loaded while the talk waits (the page after
// the tag shows only once it is in) and drawn behind the talk outside a
// battle; the same stage again loads nothing; one that does not load is
// told and the talk goes on without it. The fighters' light mode and
// shadows reach the battle's drawing while the talk runs.
TEST_F(TalkStageFightersTest, AStageTheTalkAsksForLoadsBeforeItReadsOnAndStandsBehindIt) {
  scene::g_SceneControl.scene_no = 26;
  fake.held = 3;
  Begin(
      "\\@LOAD_BATTLE_BG@<1>\\@NPC_CHARA_EFFECT@<1,1>\\@NPC_CHARA_SHADOW@<2>\nOn the floor.\\k\n"
      "\\@LOAD_BATTLE_BG@<1>\\@NPC_CHARA_EFFECT@<2>\nStill.\\k\n\\@LOAD_BATTLE_BG@<7>\nGone.\\k\\e");
  ASSERT_EQ(c.state, kStateKeyWait);
  EXPECT_EQ(c.messageText, "On the floor.");
  EXPECT_EQ(fake.stage_log, std::vector<std::string>({"release 3", "load 1", "light 1"}));
  EXPECT_EQ(c.battleBgIndex, 1);
  EXPECT_EQ(c.battleBgLoadPending, 0);
  c.Draw();
  EXPECT_EQ(fake.stage_drawn, std::vector<std::string>({"1 250"}));
  ASSERT_NE(c.PublishedBattleWords(), nullptr);
  EXPECT_EQ(c.PublishedBattleWords()->shadowStyle, 2);
  EXPECT_EQ(c.PublishedBattleWords()->stageLight, 1);
  // In a battle the battle draws its own stage.
  scene::g_SceneControl.scene_no = 1;
  fake.stage_drawn.clear();
  c.Draw();
  EXPECT_TRUE(fake.stage_drawn.empty());
  scene::g_SceneControl.scene_no = 26;
  Next();
  EXPECT_EQ(c.messageText, "Still.");
  EXPECT_EQ(fake.stage_log.size(), 3u) << "the stage in place is not loaded again; mode 2 loads no light";
  EXPECT_EQ(c.PublishedBattleWords()->stageLight, 2);
  Next();
  EXPECT_EQ(c.messageText, "Gone.");
  EXPECT_EQ(fake.stage_log.back(), "load 7");
  EXPECT_EQ(c.stageShown, 0);
  fake.stage_drawn.clear();
  c.Draw();
  EXPECT_TRUE(fake.stage_drawn.empty());
  c.Release();
  EXPECT_EQ(c.PublishedBattleWords(), nullptr);
  scene::g_SceneControl.scene_no = 1;
}

// The game's talk hands every talk it starts the battle characters and
// stage it was built with: the script's stage comes in through them. The
// battle's drawing reads the running talk's words through it, and none
// once the talk is gone.
TEST_F(TalkStageFightersTest, TheGamesTalkShowsItsStageThroughTheProviderItWasBuiltWith) {
  scene::g_SceneControl.scene_no = 26;
  Write(talktest::kScript, "\\@LOAD_BATTLE_BG@<1>\\@NPC_CHARA_SHADOW@<4>\nOn the floor.\\k\\e");
  TalkSystem system(record, *sysdata_, &fake);
  EXPECT_EQ(system.ActiveTalkWords(), nullptr);
  ASSERT_EQ(system.StartTalkFromFile(0, talktest::kScript), 1);
  CTalkController& talk = *system.Controller();
  RunFrames(talk, 60, [&] { return talk.state == kStateKeyWait; });
  EXPECT_EQ(talk.messageText, "On the floor.");
  ASSERT_FALSE(fake.stage_log.empty());
  EXPECT_EQ(fake.stage_log.back(), "load 1");
  ASSERT_NE(system.ActiveTalkWords(), nullptr);
  EXPECT_EQ(system.ActiveTalkWords()->shadowStyle, 4);
  system.Release();
  EXPECT_EQ(system.Controller(), nullptr);
  EXPECT_EQ(system.ActiveTalkWords(), nullptr);
  scene::g_SceneControl.scene_no = 1;
}

TEST_F(TalkStageFightersTest, ALoadedFighterFadesInWhereTheScriptPutsItAndWalksOnEased) {
  Begin(
      "\\@CHARA_SET_COLOR@<5,3>\\@NPC_LOAD_SYNC@<5,1,-200,10,1,20>\\aw\nThere.\\k\n"
      "\\@NPC_LOAD_ASYNC@<5,-2,100,0,-1,30>\\aw\nWalked.\\k\\e");
  ASSERT_EQ(c.state, kStateKeyWait);
  // It arrives in its talk move.
  EXPECT_EQ(fake.log, std::vector<std::string>({"release 5", "load 5 1 3", "move 5 TalkMv_Neutral"}));
  const CTalkStageFighter& f = c.fighters[1];
  ASSERT_TRUE(f.Shown());
  // The motion wait held the page until the 20-frame fade was done.
  EXPECT_EQ(f.opacity, 255);
  EXPECT_EQ(f.facing, 1);
  EXPECT_EQ(c.messageText, "There.");
  fake.drawn.clear();
  c.Draw();
  ASSERT_FALSE(fake.drawn.empty());
  EXPECT_EQ(fake.drawn[0], "5 440 510 1 255 300");  // feet 200 left of the centre, 10 above the ground
  EXPECT_GT(fake.steps, 0);
  // Below -1 the fighter already there walks: no load, no wait for one; a
  // negative facing turns it round; the walk eases out over its 30 frames.
  talktest::Frame(c, {kKeyDecide});
  EXPECT_EQ(f.motion.total, 30);
  EXPECT_EQ(f.facing, 0);
  EXPECT_GT(f.x, -200);
  const int32_t early = f.x - (-200);
  RunFrames(c, 200, [&] { return c.state == kStateKeyWait; });
  EXPECT_EQ(c.messageText, "Walked.");
  EXPECT_EQ(f.x, 100);
  EXPECT_EQ(f.y, 0);
  EXPECT_GT(early, 300 / 30) << "eased out: the first frame covers more than an even share";
  EXPECT_EQ(fake.log.size(), 3u);
}

// A fighter loading in the middle of a talk leaves the talk's picture up:
// the fighters already on the stage are drawn while the loader thread
// works, all but the slot it loads into.
TEST_F(TalkStageFightersTest, TheStageStaysDrawnWhileAFighterLoads) {
  Begin("\\@NPC_LOAD_SYNC@<5,1>\nOne.\\k\n\\@NPC_LOAD_SYNC@<6,2>\nTwo.\\k\\e");
  ASSERT_EQ(c.messageText, "One.");
  fake.hold = true;
  talktest::Frame(c, {kKeyDecide});
  ASSERT_EQ(c.state, kStateLoading);
  fake.drawn.clear();
  c.Draw();
  const bool five = std::any_of(fake.drawn.begin(), fake.drawn.end(), [](const std::string& d) { return d[0] == '5'; });
  const bool six = std::any_of(fake.drawn.begin(), fake.drawn.end(), [](const std::string& d) { return d[0] == '6'; });
  fake.hold = false;
  EXPECT_TRUE(five) << "the fighter on the stage vanished during the load";
  EXPECT_FALSE(six) << "the slot being loaded was drawn";
  RunFrames(c, 200, [&] { return c.state == kStateKeyWait; });
  EXPECT_EQ(c.messageText, "Two.");
}

// A fighter's load that ends reads the talk on in the same frame: the
// page after the tag is up in the frame the loader is done.
TEST_F(TalkStageFightersTest, TheTalkReadsOnInTheFrameAFighterLoadEnds) {
  Write(talktest::kScript, "\\@NPC_LOAD_SYNC@<5,1>\nThere.\\k\\e");
  talktest::StartTalk(c);
  const bool none[CTalkKeyState::kEntries] = {};
  for (int frame = 0; frame < 50 && c.state == kStateLoading; ++frame) {
    talktest::WaitForLoader(&c);
    c.UpdateWithKeys(none);
  }
  EXPECT_NE(c.state, kStateLoading);
  EXPECT_EQ(c.messageText, "There.");
}

TEST_F(TalkStageFightersTest, MinusOneEmptiesTheSlotAndOtherSlotsAreNotTheTalks) {
  Begin("\\@NPC_LOAD_SYNC@<4,2>\\@NPC_LOAD_SYNC@<3,2>\\@NPC_LOAD_SYNC@<11,2>\nOne.\\k\n\\@NPC_LOAD_SYNC@<4,-1>\nTwo.\\k\\e");
  // Only slot 4 loaded: character 2 at the centre on the ground, at once.
  EXPECT_EQ(fake.log, std::vector<std::string>({"release 4", "load 4 2 0", "move 4 TalkMv_Neutral"}));
  EXPECT_TRUE(c.fighters[0].Shown());
  EXPECT_EQ(c.fighters[0].opacity, 255);
  EXPECT_EQ(c.fighters[0].ScreenX(), 640);
  EXPECT_EQ(c.fighters[0].ScreenY(), kTalkFighterGroundY);
  Next();
  EXPECT_EQ(c.messageText, "Two.");
  EXPECT_FALSE(c.fighters[0].Shown());
  EXPECT_EQ(fake.log.back(), "release 4");
  // A walk asked of an empty slot finds no one and does not wait.
  EXPECT_FALSE(c.LoadNpcChara(4, -2, 10, 10, 0, 10));
  EXPECT_FALSE(c.fighters[0].Shown());
}

TEST_F(TalkStageFightersTest, AFighterThatDoesNotLoadIsNamedAndTheTalkGoesOn) {
  testing::internal::CaptureStderr();
  Begin("\\@NPC_LOAD_SYNC@<6,9,0,0,0>\nStill here.\\k\\e");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(c.state, kStateKeyWait);
  EXPECT_EQ(c.messageText, "Still here.");
  EXPECT_FALSE(c.fighters[2].Shown());
  EXPECT_EQ(c.charaLoadPending, 0);
  EXPECT_NE(err.find("battle character 9 for slot 6 does not load (./data/x/x_0.txt: missing)"), std::string::npos)
      << err;
}

TEST_F(TalkStageFightersTest, ThePatternWaitHoldsUntilTheFighterShowsIt) {
  Begin(
      "\\@NPC_LOAD_SYNC@<5,1>\\@CHARA_SET_PATTERN@<5,13>\\@CHARA_WAIT_PATTERN@<5,13>\\aw\nPosed.\\k\n"
      "\\@CHARA_SET_PATTERN@<5,99>\\@CHARA_WAIT_PATTERN@<6,4>\\aw\nNo one in 6.\\k\\e");
  EXPECT_EQ(c.messageText, "Posed.");
  EXPECT_EQ(fake.Pattern(5), 13);
  EXPECT_EQ(c.waitPatternActive, 0);
  // A pattern the fighter lacks keeps the one it shows; a wait on a slot
  // without a fighter gives way.
  testing::internal::CaptureStderr();
  Next();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(c.messageText, "No one in 6.");
  EXPECT_EQ(fake.Pattern(5), 13);
  EXPECT_NE(err.find("slot 5 has no pattern 99"), std::string::npos) << err;
}

// Moves by name and by command number go to the fighter in the slot and
// end the pattern watch; slots outside 4 to 10, empty slots and moves the
// fighter lacks do nothing more than that (the last is told).
TEST_F(TalkStageFightersTest, MovesByNameAndNumberGoToTheSlotsFighter) {
  Begin(
      "\\@NPC_LOAD_SYNC@<4,1>\\@CHARA_WAIT_PATTERN@<4,3>\\@CHARA_SET_MVNAME@<4,\"Mv_Win\">"
      "\\@CHARA_SET_MVNAME@<3,\"Mv_Win\">\\@CHARA_SET_MVNAME@<6,\"Mv_Win\">\\aw\nWon.\\k\n"
      "\\@CHARA_WAIT_PATTERN@<4,3>\\@CHARA_SET_COMMAND@<4,3>\\@CHARA_SET_COMMAND@<11,3>\\aw\nFired.\\k\n"
      "\\@CHARA_SET_MVNAME@<4,\"Mv_None\">\\@CHARA_SET_COMMAND@<4,77>\nNothing.\\k\\e");
  EXPECT_EQ(c.messageText, "Won.");
  EXPECT_EQ(fake.log,
            std::vector<std::string>({"release 4", "load 4 1 0", "move 4 TalkMv_Neutral", "move 4 Mv_Win"}));
  EXPECT_EQ(c.waitPatternActive, 0) << "a move ends the pattern watch, so the motion wait does not hang";
  EXPECT_EQ(c.waitPatternSlot, -1);
  Next();
  EXPECT_EQ(c.messageText, "Fired.");
  EXPECT_EQ(fake.log.back(), "command 4 3");
  EXPECT_EQ(c.waitPatternActive, 0);
  testing::internal::CaptureStderr();
  Next();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(c.messageText, "Nothing.");
  EXPECT_NE(err.find("slot 4: x has no move Mv_None"), std::string::npos) << err;
  EXPECT_NE(err.find("slot 4: x's command list has no record 77"), std::string::npos) << err;
}

// The staff roll and the talk after an ending show no stage: the fighters
// and the battle stage the talk brought in go as either starts, and the
// stage is drawn no more.
TEST_F(TalkStageFightersTest, TheStaffRollAndTheTalkAfterTheEndingLetTheTalksStageGo) {
  scene::g_SceneControl.scene_no = 26;
  for (const bool roll : {true, false}) {
    SCOPED_TRACE(roll ? "staff roll" : "talk after the ending");
    Begin("\\@LOAD_BATTLE_BG@<1>\\@NPC_LOAD_SYNC@<4,1>\nOn the floor.\\k\\e");
    ASSERT_EQ(c.stageShown, 1);
    ASSERT_TRUE(c.fighters[0].Shown());
    fake.log.clear();
    fake.stage_log.clear();
    if (roll) {
      c.StartStaffRoll(0);
    } else {
      c.StartEpilogueTalk();
    }
    EXPECT_EQ(fake.stage_log, std::vector<std::string>({"release 1"}));
    EXPECT_EQ(fake.log, std::vector<std::string>({"release 4"}));
    EXPECT_EQ(c.stageShown, 0);
    EXPECT_EQ(c.battleBgIndex, -1);
    EXPECT_FALSE(c.fighters[0].Shown());
    fake.stage_drawn.clear();
    c.Draw();
    EXPECT_TRUE(fake.stage_drawn.empty());
    c.Release();
  }
  scene::g_SceneControl.scene_no = 1;
}

// The board behind the message window darkens a battle stage that stands
// behind the talk: the one the talk brought in, or in a battle the
// battle's own; a stage the presentation merely holds outside a battle
// gets none.
TEST_F(TalkStageFightersTest, TheBoardBehindTheWindowShowsOnlyOverABattleStage) {
  const auto board_shown = [&] {
    const scene::CPaniData_Anime* a = c.stageBgBoard.anime;
    return c.stageBgBoard.started != 0 && (a == nullptr || a->items.empty() || a->GetView() != 0);
  };
  scene::g_SceneControl.scene_no = 26;
  fake.held = 3;
  Begin("No stage asked for.\\k\n\\@LOAD_BATTLE_BG@<1>\nThe floor.\\k\\e");
  EXPECT_FALSE(board_shown());
  Next();
  EXPECT_EQ(c.messageText, "The floor.");
  EXPECT_TRUE(board_shown());
  c.Release();
  // A talk over a battle: the battle's stage is behind it.
  scene::g_SceneControl.scene_no = 1;
  fake.held = 2;
  Begin("In the battle.\\k\\e");
  EXPECT_TRUE(board_shown());
  c.Release();
}

TEST_F(TalkStageFightersTest, ReleasingTheTalkEmptiesEverySlot) {
  Begin("\\@NPC_LOAD_SYNC@<4,1>\\@NPC_LOAD_SYNC@<10,2>\nTwo fighters.\\k\\e");
  EXPECT_TRUE(c.fighters[0].Shown());
  EXPECT_TRUE(c.fighters[6].Shown());
  fake.log.clear();
  c.Release();
  EXPECT_EQ(fake.log, std::vector<std::string>({"release 4", "release 10"}));
  EXPECT_FALSE(c.fighters[0].Shown());
  EXPECT_FALSE(c.fighters[6].Shown());
}

}  // namespace
