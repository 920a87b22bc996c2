// The battle process's state slots on whole demo battles: a training
// position saved and loaded puts the battle back exactly and the battle then
// runs on as it did; requests made while the battle is held wait or are
// dropped; the tutorial's retry point holds the battle for a second after its
// load; a training battle's creation asks the training mode in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"
#include "battle/battle_slots.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/records/input_log.h"
#include "battle/base/runner_input.h"
#include "core/mode_words.h"
#include "support/demo_battle.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;

namespace {

using battle::BattleInputs;

// Records what the process asks of the training and tutorial modes.
class SlotProbeHost : public NoTraining, public NoTutorial {
 public:
  // The round's settings start the dummy's playback when it has one, as
  // the training mode's do; the battle reads it from its recorder.
  void ApplyTrainingRoundSettings(int32_t side, int32_t arg) override {
    calls.push_back("ApplyRoundSettings " + std::to_string(side) + " " + std::to_string(arg));
    BtlState().TrainingRec.slot_state[1] = dummy_replay ? kInputLogPlaying : kInputLogOff;
  }
  void BeginTrainingRound() override {
    calls.push_back("BeginRound");
    BtlState().TrainingRec.slot_state[1] = dummy_replay ? kInputLogPlaying : kInputLogOff;
  }
  void ResetTrainingForBattle(bool playback) override { calls.push_back(playback ? "Reset playback" : "Reset"); }
  void SetTrainingControlledSide(int32_t side, int32_t controlled) override {
    calls.push_back("ControlledSide " + std::to_string(side) + " " + std::to_string(controlled));
  }
  void RestoreTutorialLesson() override { calls.push_back("RestoreLesson"); }
  std::vector<std::string> calls;
  bool dummy_replay = false;
};

class BattleSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseHost(&battle::BtlHosts::training, &host_);
    test_support::UseHost(&battle::BtlHosts::tutorial, &host_);
    saved_mode_ = g_BtlSetting;
    saved_session_ = BtlState().BtlSessionWords;
  }
  void TearDown() override {
    BtlState().BtlHoldWords = BtlHoldWords{};
    g_BtlSetting = saved_mode_;
    BtlState().BtlSessionWords = saved_session_;
    BtlSlots_ClearTraining();
    BtlSlots_FreeTutorial();
    test_support::UseHost(&battle::BtlHosts::training, nullptr);
    test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
  }
  // Walks right and jumps: the battle changes every frame.
  static BattleInputs Inputs() { return BattleInputs::FromSeed(5150); }

  SlotProbeHost host_;
  CBtlSetting saved_mode_;
  BtlSessionWords saved_session_;
};

TEST_F(BattleSlotsTest, ATrainingPositionLoadsBackAndTheBattleRunsOnAsBefore) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = Inputs();
  b.Run(&inputs, 0, 90);
  BtlState().BtlTrainingSlot.request = kSlotRequestSave;
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTrainingSlot.request, kSlotRequestNone);
  EXPECT_EQ(BtlState().BtlTrainingSlot.has_data, 1);
  const std::vector<uint8_t> at_save = b.Save();
  const std::vector<uint64_t> first = b.Run(&inputs, 90, 240);
  ASSERT_NE(b.Save(), at_save);

  BtlState().BtlTrainingSlot.request = kSlotRequestLoad;
  BtlProc_RunStateSlots();
  EXPECT_EQ(FirstDifferingBlock(b.Save(), at_save), "none");
  EXPECT_EQ(BtlState().BtlTrainingSlot.request, kSlotRequestNone);
  EXPECT_EQ(BtlState().BtlTrainingSlot.slot_load, 0) << "set only while the modes settle";
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"ApplyRoundSettings 0 0"}));
  EXPECT_EQ(b.Run(&inputs, 90, 240), first);

  // The position stays for the next load.
  BtlState().BtlTrainingSlot.request = kSlotRequestLoad;
  BtlProc_RunStateSlots();
  EXPECT_EQ(FirstDifferingBlock(b.Save(), at_save), "none");
}

TEST_F(BattleSlotsTest, HeldBattleRequestsWaitWhenPendingElseAreDropped) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = Inputs();
  b.Run(&inputs, 0, 30);
  // A load with nothing saved is dropped.
  BtlState().BtlTrainingSlot.request = kSlotRequestLoad;
  const std::vector<uint8_t> before = b.Save();
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTrainingSlot.request, kSlotRequestNone);
  EXPECT_EQ(b.Save(), before);
  EXPECT_TRUE(host_.calls.empty());

  BtlState().BtlHoldWords.pause_state = 1;
  BtlState().BtlTrainingSlot.request = kSlotRequestSave;
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTrainingSlot.request, kSlotRequestNone) << "not pending: dropped";
  EXPECT_EQ(BtlState().BtlTrainingSlot.has_data, 0);

  BtlState().BtlTrainingSlot.request = kSlotRequestSave;
  BtlState().BtlTrainingSlot.pending = 1;
  for (int i = 0; i < 5; ++i) BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTrainingSlot.request, kSlotRequestSave) << "pending: waits for the hold's end";
  EXPECT_EQ(BtlState().BtlTrainingSlot.has_data, 0);
  BtlState().BtlHoldWords.pause_state = 0;
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTrainingSlot.request, kSlotRequestNone);
  EXPECT_EQ(BtlState().BtlTrainingSlot.pending, 0);
  EXPECT_EQ(BtlState().BtlTrainingSlot.has_data, 1);
  EXPECT_EQ(b.Save(), before);

  // The battle's reset forgets the position: a later battle cannot load it.
  Btl_Reset(0, 0);
  EXPECT_EQ(BtlState().BtlTrainingSlot.has_data, 0);
}

TEST_F(BattleSlotsTest, TheTutorialRetryPointLoadsAfterTheHoldAndHoldsTheBattleASecond) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = Inputs();
  BtlSlots_AllocTutorial();
  b.Run(&inputs, 0, 40);
  BtlState().BtlTutorialSlot.request = kSlotRequestSave;
  BtlProc_RunStateSlots();
  const std::vector<uint8_t> retry_point = b.Save();
  b.Run(&inputs, 40, 100);

  // Asked to wait while held: the load waits for the pause to end.
  BtlState().BtlHoldWords.pause_state = 1;
  BtlState().BtlTutorialSlot.request = kSlotRequestLoad;
  BtlState().BtlTutorialSlot.wait_while_held = 1;
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestLoad);
  EXPECT_TRUE(host_.calls.empty());
  BtlState().BtlHoldWords.pause_state = 0;
  SceneEntryCode = 7;
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestNone);
  EXPECT_EQ(BtlState().BtlTutorialSlot.wait_while_held, 0);
  // The tutorial hold the load starts is one of the image's pause words;
  // apart from it the battle is the retry point's.
  ASSERT_EQ(BtlState().BtlHoldWords.tutorial_hold, 1);
  BtlState().BtlHoldWords.tutorial_hold = 0;
  EXPECT_EQ(FirstDifferingBlock(b.Save(), retry_point), "none");
  BtlState().BtlHoldWords.tutorial_hold = 1;
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"RestoreLesson"}));
  EXPECT_EQ(SceneEntryCode, 0) << "the loaded battle is not created again";
  EXPECT_EQ(Btl_GetHoldKind(), 1) << "the tutorial hold";

  // Held, the battle stands still; after 60 held frames the hold ends.
  const PLAYER_DATA& p1 = BtlState().PlayerData[0];
  const int32_t x = p1.pos_x, y = p1.pos_y;
  const std::string move = p1.move.name;
  const uint32_t unheld = BtlProc_UnheldSteps();
  for (int i = 0; i < kTutorialHoldFrames; ++i) {
    BtlProc_RunStateSlots();
    b.Step(inputs.At(40 + i));
  }
  EXPECT_EQ(p1.pos_x, x);
  EXPECT_EQ(p1.pos_y, y);
  EXPECT_EQ(p1.move.name, move);
  EXPECT_EQ(BtlProc_UnheldSteps(), unheld);
  EXPECT_EQ(BtlState().BtlHoldWords.tutorial_hold, 1);
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlHoldWords.tutorial_hold, 0);
  EXPECT_EQ(host_.calls.size(), 1u) << "the lesson is restored once";

  // An unknown request word is cleared.
  BtlState().BtlTutorialSlot.request = 9;
  BtlProc_RunStateSlots();
  EXPECT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestNone);
}

struct TrainingCreateCase {
  const char* name;
  int32_t game_mode, sub_mode, replay_mode;
  bool dummy_replay;
  std::vector<std::string> want;
};

TEST_F(BattleSlotsTest, ATrainingBattleCreationAsksTheTrainingModeInOrder) {
  const std::vector<TrainingCreateCase> cases = {
      {"training mode", 3, 0, 0, false, {"ApplyRoundSettings 0 0", "Reset", "ControlledSide 0 0"}},
      {"single-play training", 0, 1, 0, false, {"ApplyRoundSettings 0 0", "Reset", "ControlledSide 0 0"}},
      {"replayed training", 3, 0, kReplayModePlayback, false, {"BeginRound", "Reset playback", "ControlledSide 0 0"}},
      {"dummy replay", 3, 0, 0, true, {"ApplyRoundSettings 0 0", "Reset"}},
      {"versus", 2, 0, 0, false, {}},
      {"single play", 0, 0, 0, false, {}},
  };
  for (const TrainingCreateCase& c : cases) {
    g_BtlSetting.game_mode = c.game_mode;
    g_BtlSetting.single_play_kind = c.sub_mode;
    BtlState().BtlSessionWords.replay_mode = c.replay_mode;
    host_.dummy_replay = c.dummy_replay;
    host_.calls.clear();
    BtlState().BtlProc.training_started = 0;
    DemoBattle b;
    ASSERT_TRUE(b.Start()) << c.name;
    EXPECT_EQ(host_.calls, c.want) << c.name;
    EXPECT_EQ(BtlState().BtlProc.training_started, c.want.empty() ? 0 : 1) << c.name;
  }
}

}  // namespace
