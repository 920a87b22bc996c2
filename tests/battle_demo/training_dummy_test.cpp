// The training dummy in a whole training battle of the demo fighters: the
// function buttons take control of it, record it and play it back, its
// reactions fire after their delay, the frame-data panel measures its punch
// as the fighter's data defines it, and all of it holds under the rollback
// self-test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/records/frame_input.h"
#include "battle/records/input_log.h"
#include "battle/net_battle.h"
#include "battle/presentation_queries.h"
#include "battle/hits/training_counters.h"
#include "battle/base/runner_input.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/training_words.h"
#include "battle_view/battle_pads.h"
#include "chardata/mrv6_file.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "cpu/cpu_controller.h"
#include "support/demo_battle.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "rollback/sync_test_backend.h"
#include "training/pause_menu_host.h"
#include "training/training.h"
#include "training/training_control.h"
#include "training/training_dummy.h"
#include "training/training_host.h"
#include "training/training_mode.h"
#include "tutorial/lesson_host.h"
#include "support/self_test_session.h"
#include "support/battle_host_set.h"
#include "support/use_host.h"

using namespace battle;
using namespace training;

namespace {

// Runs of the player's input: frames, then the input ("5", "4", "5A", "5E").
using Script = std::vector<std::pair<int32_t, const char*>>;

// The player holds FN1 (E) from idle: control of the dummy, and after half
// a second the recording; the dummy walks at the player (4 is left on the
// screen) and punches; FN1 pressed and let go ends the recording.
const Script kRecordAPunch = {{1, "5"},  {40, "5E"}, {1, "5"}, {45, "4"},  {1, "5A"},
                              {40, "5"}, {2, "5E"},  {2, "5"}, {20, "5"}};
// FN2 (F) pressed and let go plays the recording back.
const Script kPlayBack = {{2, "5F"}, {1, "5"}};

class TrainingDummyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::g_BtlSetting.SetMode(3, 0);
    Training_ResetControl(battle::BtlState());
    TrainingSetting().ResetSettings();
    TrainingSetting().block.replayType = 0;
    TrainingSetting().block.recordSlot = 3;
    for (int32_t n = 0; n < kInputLogSlots; ++n) InputLog_ClearSlot(kInputLogDummy, n);
    test_support::UseHost(&battle::BtlHosts::training, &test_support::TrainingHost());
    test_support::UseHost(&battle::BtlHosts::tutorial, &test_support::LessonHost());
    test_support::UseHost(&battle::BtlHosts::pause_menu, &test_support::PauseMenuHost());
    CBtlTrainingMode_Get().Create();
  }
  void TearDown() override {
    CBtlTrainingMode_Get().Reset();
    Training_ResetControl(battle::BtlState());
    TrainingSetting().ResetSettings();
    test_support::UseHost(&battle::BtlHosts::training, nullptr);
    test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
    test_support::UseHost(&battle::BtlHosts::pause_menu, nullptr);
    core::g_BtlSetting.SetMode(0, 0);
    input::GetPadConfig(0).ResetToDefaults();
  }
  static FrameInput Input(const char* text) {
    FrameInput in;
    std::string reason;
    EXPECT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
    return in;
  }
  static void Play(DemoBattle& b, const Script& script) {
    for (const auto& [n, text] : script) {
      for (int32_t i = 0; i < n; ++i) b.Step(Input(text));
    }
  }
  static int32_t X(int32_t side) { return Btl_GetActiveFighter(side)->pos_x; }
  static int32_t Life(int32_t side) { return Btl_GetActiveFighter(side)->hp; }
  static int32_t LifeMax(int32_t side) { return Chara_GetLifeMax(Btl_GetActiveFighter(side)); }
  // The player walks up to the dummy and punches; until the punch reaches
  // it.
  static void Punch(DemoBattle& b) {
    Play(b, {{1, "5"}, {85, "6"}, {1, "5A"}});
    for (int32_t i = 0; i < 30 && Chara_IsMoveAble(Btl_GetActiveFighter(1)); ++i) b.Step(Input("5"));
  }
  // The longest hit-stop the side's fighter is held in by the punch.
  static int32_t LongestHitStop(DemoBattle& b, int32_t side) {
    Play(b, {{1, "5"}, {85, "6"}, {1, "5A"}});
    int32_t longest = 0;
    for (int32_t i = 0; i < 40; ++i) {
      b.Step(Input("5"));
      longest = std::max<int32_t>(longest, Btl_GetActiveFighter(side)->hit_stop);
    }
    return longest;
  }
};

TEST_F(TrainingDummyTest, FunctionButtonsRecordTheDummyAndPlayItBack) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  // Let go of what the battle start locked.
  b.Step(Input("5"));
  const int32_t player_x = X(0), dummy_x = X(1);
  b.Step(Input("5E"));
  EXPECT_EQ(Training_ControlState(battle::BtlState()), kControlDummy) << "FN1 takes the dummy";
  for (int32_t i = 0; i < kFnHoldToRecord; ++i) b.Step(Input("5E"));
  ASSERT_TRUE(Training_IsRecording(battle::BtlState())) << "held half a second: recording";
  EXPECT_EQ(InputLog_Get(kInputLogDummy).slot, 3) << "into the chosen slot";
  EXPECT_EQ(TrainingSetting().block.slotEnable[3], 1);
  b.Step(Input("5"));
  for (int32_t i = 0; i < 20; ++i) b.Step(Input("4"));
  EXPECT_LT(X(1), dummy_x) << "the player's pad walks the dummy";
  EXPECT_EQ(X(0), player_x) << "and not the player's fighter";
  Play(b, {{1, "5A"}, {40, "5"}, {2, "5E"}, {1, "5"}});
  EXPECT_FALSE(Training_IsRecording(battle::BtlState())) << "FN1 pressed and let go ends it";
  const int32_t recorded = InputLog_SlotFrames(kInputLogDummy, 3);
  EXPECT_GT(recorded, 60);
  b.Step(Input("5"));
  EXPECT_EQ(Training_ControlState(battle::BtlState()), kControlNormal);
  // The dummy goes back where it was; FN2 plays the walk again.
  const int32_t before_play = X(1);
  Play(b, kPlayBack);
  ASSERT_TRUE(Training_IsPlaying(battle::BtlState()));
  for (int32_t i = 0; i < 20; ++i) b.Step(Input("5"));
  EXPECT_LT(X(1), before_play) << "the dummy walks as recorded while the player stands";
  // Played once (kind 0), the dummy is the computer's again.
  for (int32_t i = 0; i < recorded + 5; ++i) b.Step(Input("5"));
  EXPECT_FALSE(Training_IsPlaying(battle::BtlState()));
  EXPECT_EQ(Btl_GetActiveFighter(1)->control_kind, 1);
}

// The battle keeps the training's input display and steps it while the
// training shows its displays: the player's moves are listed as they come,
// with their held frames, and the menu's switch off empties both sides.
TEST_F(TrainingDummyTest, TheBattlesInputDisplayListsThePlayersInputsWhileItsSwitchIsOn) {
  TrainingSetting().block.inputDisp = 1;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, {{1, "5"}, {10, "6"}, {1, "5A"}, {4, "5"}});
  const CBtlInputDisp& shown = Btl_TrainingInputDisplay();
  ASSERT_GE(shown.ShownRows(0), 3);
  EXPECT_EQ(shown.Row(0, 0).frames, 4);
  EXPECT_NE(shown.Row(0, 1).buttons, 0) << "the punch";
  EXPECT_EQ(shown.Row(0, 2).direction, 6);
  EXPECT_EQ(shown.Row(0, 2).frames, 10);
  EXPECT_EQ(shown.side[0].chara, Btl_GetActiveFighter(0));
  TrainingSetting().block.inputDisp = 0;
  b.Step(Input("5"));
  EXPECT_EQ(shown.ShownRows(0), 0);
  EXPECT_EQ(shown.side[0].mode, 0);
}

// The battle keeps the training's read-outs and measures with them every
// frame it steps: a state saved as the player walks up, loaded again after
// the punch was measured, measures the same punch alike (frame data and
// damage), with the read-outs the menu switched on.
TEST_F(TrainingDummyTest, TheBattlesReadoutsMeasureAPunchAlikeAfterALoad) {
  TrainingSetting().block.damageDisp = 1;
  TrainingSetting().block.attackStatusDisp = 1;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, {{1, "5"}, {85, "6"}});
  const std::vector<uint8_t> image = b.Save();
  const auto punch = [&] {
    Play(b, {{1, "5A"}, {70, "5"}});
    return Btl_TrainingReadouts();
  };
  const BtlTrainingReadouts first = punch();
  EXPECT_EQ(first.panel_shown[0], 1);
  EXPECT_EQ(first.damage.active, 1);
  EXPECT_EQ(first.damage.hitSerial, 1) << "one hit measured";
  EXPECT_GT(first.damage.hitDamage, 0);
  EXPECT_EQ(first.damage.bestDamage, first.damage.comboDamage);
  EXPECT_GT(first.panel[0].startup, 0);
  EXPECT_GT(first.panel[0].total, first.panel[0].startup);
  EXPECT_NE(first.panel[0].advantage, TmFramePanel::kUnknownAdvantage);
  ASSERT_TRUE(b.Load(image));
  EXPECT_EQ(Btl_TrainingReadouts().damage.hitSerial, 0) << "the image gives the read-outs back as they were";
  const BtlTrainingReadouts again = punch();
  EXPECT_EQ(again.damage.hitSerial, first.damage.hitSerial);
  EXPECT_EQ(again.damage.bestDamage, first.damage.bestDamage);
  EXPECT_EQ(again.panel[0].startup, first.panel[0].startup);
  EXPECT_EQ(again.panel[0].total, first.panel[0].total);
  EXPECT_EQ(again.panel[0].advantage, first.panel[0].advantage);
  EXPECT_EQ(std::memcmp(&again, &first, sizeof first), 0) << "every word alike";
  // Switched off, the read-outs are not shown; the battle goes on measuring.
  TrainingSetting().block.damageDisp = 0;
  TrainingSetting().block.attackStatusDisp = 0;
  b.Step(Input("5"));
  EXPECT_EQ(Btl_TrainingReadouts().panel_shown[0], 0);
  EXPECT_EQ(Btl_TrainingReadouts().damage.active, 0);
}

// The training's restart keeps the best combo the damage panel measured
// and puts the frame-data panels at rest; a battle set up anew (not a
// restart) starts both afresh.
TEST_F(TrainingDummyTest, ARestartKeepsTheDamageReadoutsAndANewBattleStartsThemAfresh) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, {{1, "5"}, {85, "6"}, {1, "5A"}, {70, "5"}});
  const BtlTrainingReadouts measured = Btl_TrainingReadouts();
  ASSERT_EQ(measured.damage.hitSerial, 1);
  ASSERT_GT(measured.damage.bestDamage, 0);
  ASSERT_GT(measured.panel[0].total, 0);
  Training_SetRestarting(1);
  BtlProc_Create();
  EXPECT_EQ(Btl_TrainingReadouts().damage.bestDamage, measured.damage.bestDamage) << "a restart keeps the best combo";
  EXPECT_EQ(Btl_TrainingReadouts().damage.hitSerial, 1);
  EXPECT_EQ(Btl_TrainingReadouts().panel[0].total, 0) << "the panels start at rest";
  EXPECT_EQ(Btl_TrainingReadouts().panel[1].side, 1);
  Training_SetRestarting(0);
  BtlProc_Create();
  EXPECT_EQ(Btl_TrainingReadouts().damage.bestDamage, 0) << "a battle set up anew measures afresh";
  EXPECT_EQ(Btl_TrainingReadouts().damage.hitSerial, 0);
  EXPECT_EQ(Btl_TrainingReadouts().damage.comboSerial, -1);
}

TEST_F(TrainingDummyTest, FnTwoWithNothingRecordedAndTheQuickRestartDoNothing) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, {{1, "5"}, {2, "5F"}, {2, "5"}});
  EXPECT_FALSE(Training_IsPlaying(battle::BtlState())) << "no slot holds anything";
  // The shortcut lock of a battle start: FN1 held through it does nothing
  // until let go.
  Training_RoundReset(battle::BtlState());
  Play(b, {{5, "5E"}});
  EXPECT_EQ(Training_ControlState(battle::BtlState()), kControlNormal);
  Play(b, {{1, "5"}, {1, "5E"}});
  EXPECT_EQ(Training_ControlState(battle::BtlState()), kControlDummy);
}

// FN1 takes the dummy; a second press and release while the player drives
// it gives it back: the player's pad walks the player's own fighter again.
TEST_F(TrainingDummyTest, ASecondFnOnePressGivesTheDummyBack) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, {{1, "5"}, {1, "5E"}, {1, "5"}});
  ASSERT_EQ(Training_ControlState(battle::BtlState()), kControlDummy);
  Play(b, {{1, "5E"}, {1, "5"}});
  EXPECT_EQ(Training_ControlState(battle::BtlState()), kControlWaitRelease);
  b.Step(Input("5"));
  EXPECT_EQ(Training_ControlState(battle::BtlState()), kControlNormal);
  const int32_t player_x = X(0), dummy_x = X(1);
  Play(b, {{20, "4"}});
  EXPECT_LT(X(0), player_x) << "the player's pad walks the player's fighter";
  EXPECT_EQ(X(1), dummy_x);
}

// Played once (kind 0), a slot plays its recorded frames and stops as the
// last one is reached, not a frame later.
TEST_F(TrainingDummyTest, APlaybackOnceEndsOnItsLastRecordedFrame) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, kRecordAPunch);
  const int32_t recorded = InputLog_SlotFrames(kInputLogDummy, 3);
  ASSERT_GT(recorded, 0);
  Play(b, kPlayBack);
  ASSERT_TRUE(Training_IsPlaying(battle::BtlState()));
  int32_t playing = 0;
  for (int32_t i = 0; i < recorded + 10 && Training_IsPlaying(battle::BtlState()); ++i) {
    b.Step(Input("5"));
    ++playing;
  }
  EXPECT_FALSE(Training_IsPlaying(battle::BtlState()));
  // The frame that lets FN2 go plays the first recorded frame; the slot
  // stops on the frame its frame count plus one reaches its length.
  EXPECT_EQ(playing, recorded - 1);
}

// Playback kind 1 loops: as the slot ends another enabled slot (here the
// same) plays from its start; the dummy never goes back to the computer.
TEST_F(TrainingDummyTest, TheLoopKindPlaysTheSlotAgainAsItEnds) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, kRecordAPunch);
  const int32_t recorded = InputLog_SlotFrames(kInputLogDummy, 3);
  ASSERT_GT(recorded, 0);
  TrainingSetting().block.replayType = 1;
  Play(b, kPlayBack);
  int32_t restarts = 0, last = 0;
  for (int32_t i = 0; i < 2 * recorded + 10; ++i) {
    b.Step(Input("5"));
    ASSERT_TRUE(Training_IsPlaying(battle::BtlState())) << "frame " << i;
    const int32_t at = InputLog_Get(kInputLogDummy).count;
    restarts += at < last ? 1 : 0;
    last = at;
  }
  EXPECT_EQ(restarts, 2);
  EXPECT_EQ(Btl_GetActiveFighter(1)->control_kind, 0);
}

// A pattern of a demo fighter's source text (data/chars/<name>.txt): each
// "frame <cell> <frames> ..." line in order, and which of them carries an
// "attack" box.
struct SourcePattern {
  std::vector<int32_t> frames;
  int32_t attack = -1;  // the first attack frame's index
};
SourcePattern ReadSourcePattern(const std::string& fighter, const std::string& name) {
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/data/chars/" + fighter + ".txt");
  SourcePattern p;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "pattern") {
      int32_t number = 0;
      std::string pattern_name;
      words >> number >> pattern_name;
      inside = pattern_name == name;
    } else if (inside && word == "frame") {
      int32_t cell = 0, frames = 0;
      words >> cell >> frames;
      p.frames.push_back(frames);
    } else if (inside && word == "attack" && p.attack < 0) {
      p.attack = static_cast<int32_t>(p.frames.size()) - 1;
    }
  }
  return p;
}

// The dummy's recorded punch played back three times: each time the
// panel measures it as the fighter's source data defines it (demo_b's
// Punch and Hit patterns): the start-up counts the frames before its first
// attack frame and that frame; the action all its frames without the
// hit-stop; the advantage the victim's Hit frames less the punch's attack
// and recovery frames (the hit-stop holds both alike).
TEST_F(TrainingDummyTest, TheFrameDataPanelMeasuresTheDummysPunch) {
  const SourcePattern punch = ReadSourcePattern("demo_b", "Punch");
  const SourcePattern hit = ReadSourcePattern("demo_b", "Hit");
  ASSERT_GE(punch.attack, 0);
  ASSERT_FALSE(hit.frames.empty());
  int32_t startup = 1, total = 0, after = 0;
  for (size_t i = 0; i < punch.frames.size(); ++i) {
    total += punch.frames[i];
    if (static_cast<int32_t>(i) < punch.attack) startup += punch.frames[i];
    if (static_cast<int32_t>(i) >= punch.attack) after += punch.frames[i];
  }
  int32_t reeling = 0;
  for (int32_t f : hit.frames) reeling += f;
  const int32_t advantage = reeling - after;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  Play(b, kRecordAPunch);
  ASSERT_GT(InputLog_SlotFrames(kInputLogDummy, 3), 0);
  for (int32_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Play(b, kPlayBack);
    for (int32_t i = 0; i < 90; ++i) b.Step(Input("5"));
    const TmFramePanel& p = Btl_TrainingReadouts().panel[1];
    EXPECT_EQ(p.startup, startup);
    EXPECT_EQ(p.total, total);
    EXPECT_EQ(FramePanel_Rows(p).text[0], std::to_string(startup) + "F");
    EXPECT_EQ(FramePanel_Rows(p).text[3], "L H -") << "guard flags 5: standing or crouching";
    EXPECT_EQ(p.advantage, advantage);
    EXPECT_EQ(FramePanel_Rows(p).text[2], (advantage > 0 ? "+" : "") + std::to_string(advantage) + "F");
    EXPECT_FALSE(FramePanel_Rows(p).grey[2]) << "a finished exchange is white";
  }
}

// A projectile still flying from the last action is no start-up of the
// next one, even when that action starts on the very frame after the last
// one ended (a buffered input); a projectile the new action throws is. The
// fighter's freedom and the attack objects are made up on a started demo
// battle and the panel is stepped on its own.
TEST(FramePanelTracking, AnOldProjectileGivesTheNextActionNoStartUp) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  PLAYER_DATA* fighter = Btl_GetActiveFighter(0);
  ASSERT_NE(fighter, nullptr);
  ASSERT_NE(fighter->CurrentFrame(), nullptr);
  // Two free pool slots for the made-up projectiles of side 0: an attack
  // block and one attack box make their frame an active attack.
  chardata::Mrv6AttackBlock attack;
  chardata::Mrv6HitRect box{-10, -10, 10, 10, 0};
  chardata::Mrv6Frame flying;
  flying.attack = &attack;
  flying.attack_rect_count = 1;
  flying.attack_rects = {&box};
  std::vector<int32_t> slots;
  for (int32_t i = 0; i < kPlEffectCount && slots.size() < 2; ++i) {
    if (BtlState().PlEffect[i].exist == 0) slots.push_back(i);
  }
  ASSERT_EQ(slots.size(), 2u);
  const auto throw_projectile = [&](int32_t n) {
    PL_EFFECT& e = BtlState().PlEffect[slots[static_cast<size_t>(n)]];
    e.exist = 1;
    e.side = 0;
    e.frame = &flying;
  };
  const auto set_free = [fighter](bool free) {
    fighter->moveable.time = 9999;
    fighter->moveable.value = free ? 1 : 0;
  };
  for (int32_t gap : {0, 3}) {
    SCOPED_TRACE(gap);
    for (int32_t slot : slots) BtlState().PlEffect[slot].exist = 0;
    TmFramePanel panel;
    panel.side = 0;
    set_free(true);
    Btl_StepFramePanel(panel, BattleView(BtlState()));
    // Action A: two frames, then it throws the projectile on its third.
    set_free(false);
    for (int32_t f = 0; f < 2; ++f) Btl_StepFramePanel(panel, BattleView(BtlState()));
    throw_projectile(0);
    for (int32_t f = 0; f < 3; ++f) Btl_StepFramePanel(panel, BattleView(BtlState()));
    EXPECT_EQ(panel.curStartup, 3) << "the projectile is the start-up of the action that throws it";
    // A ends while its projectile flies on; B starts `gap` frames later.
    set_free(true);
    for (int32_t f = 0; f <= gap; ++f) Btl_StepFramePanel(panel, BattleView(BtlState()));
    EXPECT_EQ(panel.startup, 3);
    EXPECT_EQ(panel.total, 5);
    set_free(false);
    for (int32_t f = 0; f < 4; ++f) Btl_StepFramePanel(panel, BattleView(BtlState()));
    EXPECT_EQ(panel.phase, 1);
    EXPECT_EQ(panel.curStartup, 0) << "the old projectile is no start-up of the next action";
    // B throws its own on its fifth frame.
    throw_projectile(1);
    Btl_StepFramePanel(panel, BattleView(BtlState()));
    EXPECT_EQ(panel.curStartup, 5);
    set_free(true);
    Btl_StepFramePanel(panel, BattleView(BtlState()));
    EXPECT_EQ(panel.startup, 5);
    EXPECT_EQ(panel.total, 5);
  }
  for (int32_t slot : slots) {
    BtlState().PlEffect[slot].exist = 0;
    BtlState().PlEffect[slot].frame = nullptr;
  }
  fighter->moveable.Clear();
}

// The panel's rows from its words: a measure still running is grey, a
// finished one white; the guard row names the kinds that stop the attack
// (low only: "L - -"), or none at all.
TEST(FramePanelRows, RunningMeasuresAreGreyAndTheGuardRowNamesItsKinds) {
  TmFramePanel running;
  running.curStartup = 6;
  running.curFrames = 9;
  running.lastAdvValid = 1;
  running.lastAdv = -2;
  running.lastAdvRunning = 1;
  running.guardKinds = 2;
  const FramePanelRows r = FramePanel_Rows(running);
  EXPECT_EQ(r.text[0], "6F");
  EXPECT_EQ(r.text[1], "9F");
  EXPECT_EQ(r.text[2], "-2F");
  EXPECT_TRUE(r.grey[0] && r.grey[1] && r.grey[2]);
  EXPECT_EQ(r.text[3], "L - -");
  TmFramePanel done = running;
  done.startup = 4;
  done.total = 12;
  done.advantage = 3;
  done.guardKinds = 8 | 2;
  const FramePanelRows d = FramePanel_Rows(done);
  EXPECT_EQ(d.text[0], "4F");
  EXPECT_EQ(d.text[2], "+3F");
  EXPECT_FALSE(d.grey[0] || d.grey[1] || d.grey[2]);
  EXPECT_EQ(d.text[3], "- - -") << "no guard helps";
}

// A guard reaction: the entry's command (the lunge, command 1 of the demo
// fighters' list) ten frames after the dummy may act again; the same frame
// again after the state is loaded back; a hit arms the wake-up group, whose
// entries are all empty, so nothing follows a hit.
TEST_F(TrainingDummyTest, AGuardReactionPerformsItsCommandAfterItsDelay) {
  CBtlTrainingSetting& s = TrainingSetting();
  s.guardReactionChoice[2] = 1 * 100000 + (-1 + 1) * 1000;
  s.guardReactionEnable[2] = 1;
  s.guardReactionDelay[2] = 10;
  // An enabled entry without a command never fires.
  s.guardReactionEnable[4] = 1;
  struct Run {
    int32_t auto_guard;
    int32_t lunge_after;  // frames from the first free frame to the lunge; -1 none
  };
  for (const Run& run : {Run{1, 10}, Run{0, -1}}) {
    SCOPED_TRACE(run.auto_guard);
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    BtlState().BtlTrainingSettings.guard = run.auto_guard;
    Play(b, {{1, "5"}, {85, "6"}, {1, "5A"}});
    // Until the punch reaches the dummy, then until the dummy is free again.
    for (int32_t i = 0; i < 30 && Chara_IsMoveAble(Btl_GetActiveFighter(1)); ++i) b.Step(Input("5"));
    int32_t busy = 0;
    for (; busy < 60 && !Chara_IsMoveAble(Btl_GetActiveFighter(1)); ++busy) b.Step(Input("5"));
    ASSERT_GT(busy, 0) << "the punch reached the dummy";
    const std::vector<uint8_t> image = b.Save();
    auto lunge_frame = [&] {
      for (int32_t f = 0; f < 40; ++f) {
        if (Btl_GetActiveFighter(1)->move.name == "Mv_Skill236A") return f;
        b.Step(Input("5"));
      }
      return -1;
    };
    const int32_t first = lunge_frame();
    EXPECT_EQ(first, run.lunge_after);
    ASSERT_TRUE(b.Load(image));
    EXPECT_EQ(lunge_frame(), first) << "a loaded state reacts alike";
  }
  BtlState().BtlTrainingSettings.guard = 0;
}

// The training menu's choices as the running battle shows them: each case
// sets a few words of the menu's record, starts a training battle, and the
// player walks up and punches the dummy once.
TEST_F(TrainingDummyTest, TheMenusChoicesReachTheRunningBattle) {
  struct Case {
    const char* name;
    void (*set)(TrainingSettingsBlock&);
    void (*check)(DemoBattle&);
  };
  const Case cases[] = {
      {"life kept at half: a hit's loss stays",
       [](TrainingSettingsBlock& t) {
         t.lifeRecovery = 1;
         t.life2P = 5;
       },
       [](DemoBattle& b) {
         EXPECT_EQ(Life(1), LifeMax(1) / 2) << "the start takes the dummy's life setting";
         EXPECT_EQ(Life(0), LifeMax(0));
         Punch(b);
         for (int32_t i = 0; i < 90; ++i) b.Step(Input("5"));
         EXPECT_LT(Life(1), LifeMax(1) / 2);
       }},
      {"life refilled to its setting once the dummy is free",
       [](TrainingSettingsBlock& t) {
         t.lifeRecovery = 0;
         t.life2P = 3;
       },
       [](DemoBattle& b) {
         EXPECT_EQ(Life(1), LifeMax(1) * 7 / 10);
         Punch(b);
         EXPECT_LT(Life(1), LifeMax(1) * 7 / 10) << "the hit takes its life";
         for (int32_t i = 0; i < 90; ++i) b.Step(Input("5"));
         EXPECT_EQ(Life(1), LifeMax(1) * 7 / 10);
       }},
      {"power gauge always full",
       [](TrainingSettingsBlock& t) { t.exmMode = 1; },
       [](DemoBattle& b) {
         b.Step(Input("5"));
         for (int32_t side = 0; side < 2; ++side) {
           const CBtlSpGauge& g = Btl_GetActiveFighter(side)->sp_gauge;
           EXPECT_EQ(g.value, g.maximum) << side;
         }
       }},
      {"power gauge held where the start values put it",
       [](TrainingSettingsBlock& t) {
         t.exmMode = 0;
         t.exmStartValue[0] = 0;
         t.exmStartValue[1] = 5;
       },
       [](DemoBattle& b) {
         Punch(b);
         b.Step(Input("5"));
         EXPECT_EQ(Btl_GetActiveFighter(0)->sp_gauge.value, 0) << "a hit's gain is taken back";
         const CBtlSpGauge& g = Btl_GetActiveFighter(1)->sp_gauge;
         EXPECT_EQ(g.value, g.maximum / 2);
       }},
      // The punch's hit-stop (ten frames) is three tenths longer on a
      // counter.
      {"counter hits always",
       [](TrainingSettingsBlock& t) { t.counterHit = 1; },
       [](DemoBattle& b) { EXPECT_EQ(LongestHitStop(b, 1), 13); }},
      {"counter hits as the moves make them",
       [](TrainingSettingsBlock& t) { t.counterHit = 0; },
       [](DemoBattle& b) { EXPECT_EQ(LongestHitStop(b, 1), 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrainingSetting().ResetSettings();
    c.set(TrainingSetting().block);
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    c.check(b);
  }
}

// The round call: asked for in the arcade-style training's menu, the FIGHT
// call holds the fighters at the battle's start and again at each restart,
// as a match's round does; left off, they go at once. The training mode's
// menu does not offer it, so a choice kept from the arcade style does
// nothing there.
TEST_F(TrainingDummyTest, TheRoundCallHoldsTheFightersAtEachStartWhenAskedFor) {
  // Frames of the next `n` in which the fighters wait for the calls.
  const auto held = [](DemoBattle& b, int32_t n) {
    int32_t frames = 0;
    for (int32_t f = 0; f < n; ++f) {
      b.Step(Input("5"));
      if (Btl_GetRoundCallState() != kMoveModeEnable) ++frames;
    }
    return frames;
  };
  struct Run {
    bool arcade;
    int32_t call;
    int32_t at_start = 0, at_restart = 0;
  };
  Run runs[] = {{true, 0}, {true, 1}, {false, 1}};
  for (Run& run : runs) {
    SCOPED_TRACE(testing::Message() << "arcade " << run.arcade << ", call " << run.call);
    core::g_BtlSetting.SetMode(run.arcade ? 0 : 3, run.arcade ? core::kSinglePlayTrainingAC : 0);
    TrainingSetting().ResetSettings();
    TrainingSetting().block.vsMessageDisp = run.call;
    DemoBattle b;
    ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
    run.at_start = b.WaitForFight();
    const int32_t start_x = X(0);
    Play(b, {{20, "6"}, {1, "5"}});
    ASSERT_NE(X(0), start_x);
    // The training menu's restart (its first item).
    Play(b, {{1, "5P"}, {6, "5"}, {1, "5D"}});
    run.at_restart = held(b, 120);
    EXPECT_EQ(X(0), start_x) << "the restart placed the fighters again";
  }
  core::g_BtlSetting.SetMode(3, 0);
  // The FIGHT call ends 40 frames after it starts.
  EXPECT_GE(runs[1].at_start, runs[0].at_start + 40);
  EXPECT_GE(runs[1].at_restart, runs[0].at_restart + 40);
  EXPECT_LT(runs[0].at_restart, 10) << "without the call the restart lets them go at once";
  EXPECT_LT(runs[2].at_restart, 10) << "the training mode's menu has no round call";
}

// The CPU level: the menu's choice is the player's for this battle and wins
// over the system settings' training level, which is only where a fresh or
// reset record starts. The battle's computer plays at the menu's level from
// the start and follows a change when the menu closes.
TEST_F(TrainingDummyTest, TheMenusCpuLevelIsTheLevelTheComputerPlays) {
  struct KeepSystemLevel {
    int32_t saved = core::GetSystemSettings().Battle.TrainingCpuLevel;
    ~KeepSystemLevel() { core::GetSystemSettings().Battle.TrainingCpuLevel = saved; }
  } keep;
  core::GetSystemSettings().Battle.TrainingCpuLevel = 1;
  TrainingSetting().ResetSettings();
  EXPECT_EQ(TrainingSetting().block.cpuLevel, 1) << "a reset record starts from the system settings";
  BtlState().BtlTrainingSettings.cpu_level = -1;
  EXPECT_EQ(BtlSetting_GetCpuLevel(), 1) << "no menu chose: the system settings' level";
  TrainingSetting().block.cpuLevel = 4;
  {
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    EXPECT_EQ(BtlSetting_GetCpuLevel(), 4);
    const battle::BattleView shown(BtlState());
    EXPECT_EQ(cpu::Cpu_GetLevel(shown), 4) << "the level the computer's reader is given each frame";
    // The menu closes with another level.
    TrainingSetting().block.cpuLevel = 0;
    Training_ApplyRoundSettings(battle::BtlState(), 0, 1);
    b.Step(Input("5"));
    EXPECT_EQ(cpu::Cpu_GetLevel(shown), 0);
    // A level past the menu's range (a damaged save) is held to it.
    TrainingSetting().block.cpuLevel = 9;
    Training_ApplyRoundSettings(battle::BtlState(), 0, 1);
    EXPECT_EQ(cpu::Cpu_GetLevel(shown), 4);
  }
}

// The round call and the CPU level the menu chose are battle state: a
// loaded image gives them back.
TEST_F(TrainingDummyTest, TheRoundCallAndCpuLevelGoWithTheBattleState) {
  core::g_BtlSetting.SetMode(0, core::kSinglePlayTrainingAC);
  TrainingSetting().ResetSettings();
  TrainingSetting().block.vsMessageDisp = 1;
  TrainingSetting().block.cpuLevel = 3;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  const std::vector<uint8_t> image = b.Save();
  BtlTrainingSettings& t = BtlState().BtlTrainingSettings;
  t.round_call = 0;
  t.cpu_level = 1;
  ASSERT_TRUE(b.Load(image));
  EXPECT_EQ(t.round_call, 1);
  EXPECT_EQ(t.cpu_level, 3);
  core::g_BtlSetting.SetMode(3, 0);
}

// The input delay holds every input of the player's pad back by its frames.
TEST_F(TrainingDummyTest, TheInputDelayHoldsThePlayersInputBack) {
  const auto first_step = [](int32_t delay) {
    TrainingSetting().ResetSettings();
    TrainingSetting().block.inputDelay = delay;
    DemoBattle b;
    EXPECT_TRUE(b.Start());
    b.Step(Input("5"));
    const int32_t x = X(0);
    for (int32_t f = 0; f < 20; ++f) {
      b.Step(Input("6"));
      if (X(0) != x) return f;
    }
    return -1;
  };
  const int32_t undelayed = first_step(0);
  ASSERT_GE(undelayed, 0);
  EXPECT_EQ(first_step(4), undelayed + 4);
}

// A training battle under the rollback self-test: every few frames the
// session goes back and steps them again, comparing the states. The
// dummy recorded by the function buttons and played back must come out
// alike, with the displays and the dummy's words, at every distance the
// self-test takes (each steps other frames again: the punch's hit and the
// damage readout it feeds fall into a stepped-again stretch at some).
class TrainingDummySelfTest : public TrainingDummyTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(TrainingDummySelfTest, RecordingAndPlaybackHoldUnderTheRollbackSelfTest) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  NetBattleStartOptions options;
  options.check_distance = GetParam();
  ASSERT_TRUE(StartSelfTestSession(options));
  Script script = kRecordAPunch;
  script.insert(script.end(), kPlayBack.begin(), kPlayBack.end());
  // The played-back punch lands some sixty frames on: the rest is long enough
  // for every distance to step that frame again and check it.
  script.push_back({75, "5"});
  int32_t result = 0, frames = 0;
  bool recorded = false, played = false;
  const int32_t logged_before = BtlState().BtlTrainingLog.count;
  for (const auto& [n, text] : script) {
    const FrameInput in = Input(text);
    for (int32_t i = 0; i < n && result == 0; ++i, ++frames) {
      battle_view::FeedFrameInput(in);
      input::UpdatePadInputsStep(1);
      Btl_SetFrameInput(battle_view::ReadBattlePads());
      NetBattle_Idle();
      result = NetBattle_AddAndSyncInput();
      recorded = recorded || Training_IsRecording(battle::BtlState());
      played = played || Training_IsPlaying(battle::BtlState());
    }
  }
  const std::string error = NetBattle_SyncError();
  const auto* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session());
  const int32_t verified = self_test != nullptr ? self_test->frames_verified() : 0;
  CloseRollbackSession();
  EXPECT_EQ(result, 0) << "frame " << frames << ": " << error;
  EXPECT_TRUE(recorded);
  EXPECT_TRUE(played);
  EXPECT_GT(BtlState().BtlTrainingLog.count, logged_before) << "the damage readouts saw no event";
  EXPECT_GT(verified, frames - 2 * options.check_distance);
}

INSTANTIATE_TEST_SUITE_P(Distances, TrainingDummySelfTest, ::testing::Range(1, 16),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "D" + std::to_string(info.param); });

}  // namespace
