// The mode panels the battle view draws for the battle step: the replay
// player's HUD (its seek bar over a played-back replay) and the training
// recorder's panel, and the modes' host the shell hands the battle.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
#include "battle/replay_seek.h"
#include "battle_view/mode_overlays.h"
#include "core/mode_words.h"
#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "gfx/gfx_frame.h"
#include "replay/replay_hud.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "training/recorder_panel.h"
#include "training/training_dummy.h"
#include "training/training.h"
#include "tutorial/tutorial_manager.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "support/battle_host_set.h"
#include "support/sys_data.h"

using namespace core;
using namespace battle;

namespace {

// The battle the replay HUD is shown over: the process's own.
battle::BattleView HudBattle() { return battle::BattleView(battle::BtlState()); }

int32_t QueuedQuads() {
  int32_t n = 0;
  gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) { n += c->kind == gfx::kCmdQuad2D ? 1 : 0; });
  return n;
}

class ReplayHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::StartUpCreateDefaultDrawList();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    BtlState().BtlSessionWords = BtlSessionWords{};
    BtlState().BtlReplaySeek = BtlReplaySeekWords{};
    BtlState().ReplayInput = ReplayInputData{};
    // The guide and the input display off: the counts below are the bar's.
    hud_.SetShown(false, false);
  }
  void TearDown() override {
    BtlState().BtlSessionWords = BtlSessionWords{};
    BtlState().BtlReplaySeek = BtlReplaySeekWords{};
    BtlState().ReplayInput = ReplayInputData{};
  }
  // Rounds whose longest input stream ran `lengths` frames, as a replay
  // read from a file holds them: its runs (at most 248 frames each) alone.
  static void Runs(ReplayInputStream* s, int32_t frames) {
    for (; frames > 0; frames -= 248) {
      s->entries.push_back(5);
      s->entries.push_back(static_cast<uint8_t>(std::min(frames, 248)));
    }
  }
  static void Rounds(std::initializer_list<int32_t> lengths) {
    for (int32_t length : lengths) {
      ReplayRound round;
      Runs(&round.streams[1], length);
      Runs(&round.streams[2], length / 2);
      BtlState().ReplayInput.rounds.push_back(round);
    }
  }
  replay::ReplayHud hud_;
};

TEST_F(ReplayHudTest, WithoutAReplayNothingCountsOrDraws) {
  Rounds({600});
  hud_.ShowTimer();
  BtlState().BtlReplaySeek.seek_fast = 1;
  hud_.Update(HudBattle());
  EXPECT_EQ(hud_.Timer(), replay::kReplayHudShowFrames);
  hud_.Draw(HudBattle());
  EXPECT_EQ(QueuedQuads(), 0);
}

TEST_F(ReplayHudTest, TheSeekBarShowsWhereThePlaybackIs) {
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  Rounds({600, 300, 900});
  BtlState().ReplayInput.current_round = 1;
  BtlState().ReplayInput.rounds[1].frame_counter = 120;
  const replay::ReplaySeekBar bar = replay::ReplayHud_SeekBar(HudBattle());
  EXPECT_EQ(bar.round_lengths, (std::vector<int32_t>{600, 300, 900}));
  EXPECT_EQ(bar.total, 1800);
  EXPECT_EQ(bar.position, 720);
  // Hidden until shown; shown, it counts down and is drawn while it runs:
  // two separators, the fill and the track.
  hud_.Update(HudBattle());
  hud_.Draw(HudBattle());
  EXPECT_EQ(QueuedQuads(), 0);
  hud_.ShowTimer();
  hud_.Update(HudBattle());
  EXPECT_EQ(hud_.Timer(), replay::kReplayHudShowFrames - 1);
  hud_.Draw(HudBattle());
  EXPECT_EQ(QueuedQuads(), 4);
  // The position's time: minutes and seconds of the frames played.
  EXPECT_EQ(replay::ReplayHud_PositionText(bar.position), "00:12");
  EXPECT_EQ(replay::ReplayHud_PositionText(3 * 3600 + 61 * 60), "04:01");
  for (int32_t i = 0; i < replay::kReplayHudShowFrames; ++i) hud_.Update(HudBattle());
  EXPECT_EQ(hud_.Timer(), 0);
  // A fast seek keeps it up; a paused one does not.
  BtlState().BtlReplaySeek.seek_fast = 1;
  hud_.Update(HudBattle());
  EXPECT_EQ(hud_.Timer(), replay::kReplayHudShowFrames);
  hud_.HideTimer();
  BtlState().BtlReplaySeek.seek_pause = 1;
  hud_.Update(HudBattle());
  EXPECT_EQ(hud_.Timer(), 0);
}

TEST_F(ReplayHudTest, AReplayWithoutRoundsDrawsNoBar) {
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  hud_.ShowTimer();
  hud_.Draw(HudBattle());
  EXPECT_EQ(QueuedQuads(), 0);
  const replay::ReplaySeekBar bar = replay::ReplayHud_SeekBar(HudBattle());
  EXPECT_EQ(bar.total, 0);
  EXPECT_EQ(bar.position, 0);
}

// The playback keys: what each asks of the seek control, running and
// paused, and a held cancel stepping again after 20 frames, then every
// third.
TEST_F(ReplayHudTest, ThePlaybackKeysAskTheSeekControl) {
  BtlReplaySeekControl& c = BtlState().BtlReplaySeekControl;
  c = BtlReplaySeekControl{};
  hud_.TakeKeys(false, false, 4);
  EXPECT_EQ(c.pause_request, 1) << "left while running pauses";
  c = BtlReplaySeekControl{};
  c.state = 100;
  hud_.TakeKeys(false, false, 4);
  EXPECT_EQ(c.seek_steps, -1) << "left while paused goes back";
  hud_.TakeKeys(false, false, 6);
  EXPECT_EQ(c.skip_forward, 1) << "right while paused skips";
  c = BtlReplaySeekControl{};
  c.state = 100;
  hud_.TakeKeys(true, false, 0);
  EXPECT_EQ(c.resume_request, 1) << "decide while paused resumes";
  c.resume_request = 0;
  std::vector<int32_t> steps;
  for (int32_t held = 1; held <= 30; ++held) {
    c.step_request = 0;
    hud_.TakeKeys(false, true, 0);
    if (c.step_request != 0) steps.push_back(held);
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 23, 26, 29}));
  hud_.TakeKeys(false, false, 0);
  c.step_request = 0;
  hud_.TakeKeys(false, true, 0);
  EXPECT_EQ(c.step_request, 1) << "a fresh press steps at once";
  c = BtlReplaySeekControl{};
}

// The round, speed and toggle keys, and the guide line they change.
TEST_F(ReplayHudTest, TheRoundSpeedAndToggleKeysAndTheGuideThatTellsThem) {
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  Rounds({600, 300});
  BtlReplaySeekControl& c = BtlState().BtlReplaySeekControl;
  c = BtlReplaySeekControl{};
  replay::ReplayHudKeys keys;
  keys.slow = true;
  hud_.TakeKeys(HudBattle(), keys);
  EXPECT_TRUE(ReplaySeek_IsSlow());
  EXPECT_NE(replay::ReplayHud_GuideKeys(HudBattle()).find("%L1%"), std::string::npos);
  keys = {};
  keys.fast = true;
  hud_.TakeKeys(HudBattle(), keys);
  EXPECT_TRUE(ReplaySeek_IsFast());
  EXPECT_FALSE(ReplaySeek_IsSlow()) << "never both";
  hud_.TakeKeys(HudBattle(), keys);
  EXPECT_FALSE(ReplaySeek_IsFast());
  keys = {};
  keys.guide = true;
  keys.input_display = true;
  hud_.TakeKeys(HudBattle(), keys);
  EXPECT_TRUE(hud_.GuideShown());
  EXPECT_TRUE(hud_.InputDisplayShown());
  // R2 is offered, and goes, only while a next round exists; L2 comes back.
  EXPECT_NE(replay::ReplayHud_GuideKeys(HudBattle()).find("%R2%"), std::string::npos);
  keys = {};
  keys.next_round = true;
  hud_.TakeKeys(HudBattle(), keys);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1);
  EXPECT_EQ(replay::ReplayHud_GuideKeys(HudBattle()).find("%R2%"), std::string::npos);
  hud_.TakeKeys(HudBattle(), keys);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1) << "no round after the last";
  keys = {};
  keys.prev_round = true;
  hud_.TakeKeys(HudBattle(), keys);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  core::SceneEntryCode = 0;
  c = BtlReplaySeekControl{};
}

TEST_F(ReplayHudTest, ATakenOverSideShowsItsCountdownPanelInPlaceOfTheBar) {
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  Rounds({600});
  hud_.SetShown(true, true);
  ReplayAssist_Start(1);
  ASSERT_TRUE(ReplayAssist_IsActive());
  hud_.ShowTimer();
  hud_.Draw(HudBattle());
  // The box, the count's bar and its two frames; no seek bar, guide or
  // inputs.
  EXPECT_EQ(QueuedQuads(), 4);
  ReplaySeek_ResetControl();
}

TEST_F(ReplayHudTest, TheInputDisplayListsTheReplaysInputNewestFirst) {
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  ReplayRound round;
  round.streams[1].entries = {0x16, 10, 0x00, 5, 0xC2, 3};
  round.streams[1].read_index = 1;
  round.streams[1].run_counter = 2;
  BtlState().ReplayInput.rounds.push_back(round);
  EXPECT_EQ(replay::ReplayHud_InputRows(HudBattle(), 1, 12), (std::vector<std::string>{"5 - 3", "6 A 10"}));
  EXPECT_EQ(replay::ReplayHud_InputRows(HudBattle(), 1, 1), (std::vector<std::string>{"5 - 3"}));
  BtlState().ReplayInput.rounds[0].streams[1].read_index = 3;  // run out: the last entry
  EXPECT_EQ(replay::ReplayHud_InputRows(HudBattle(), 1, 1), (std::vector<std::string>{"2 CD 3"}));
  EXPECT_TRUE(replay::ReplayHud_InputRows(HudBattle(), 0, 12).empty());
}

// Leaving a playback for the character select through the pause menu sends
// the next playback back to the replay's start, with the seek bar of the
// HUD the battle draws hidden; a HUD of its own keeps its timer, and the
// toggles stay for the next playback.
TEST_F(ReplayHudTest, APlaybackLeftThroughThePauseMenuHidesTheSeekBarOfTheSharedHud) {
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  Rounds({600, 300});
  BtlState().ReplayInput.current_round = 1;
  BtlState().ReplayInput.rounds[1].frame_counter = 120;
  hud_.SetShown(true, false);
  hud_.ShowTimer();
  replay::ReplayHud other;
  other.ShowTimer();
  training::PauseMenuBattleHost host(battle::BtlState(), test_support::LessonSelection(), test_support::StagePanel(), hud_,
                                    test_support::TestSysData());
  host.CarryOutMenuResult(HudBattle(), kMenuResultCharaSelect);
  EXPECT_EQ(hud_.Timer(), 0);
  EXPECT_EQ(other.Timer(), replay::kReplayHudShowFrames);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  EXPECT_EQ(BtlState().ReplayInput.rounds[1].frame_counter, 0);
  EXPECT_TRUE(hud_.InputDisplayShown());
  EXPECT_FALSE(hud_.GuideShown());
}

class RecorderPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    texts_.fill(nullptr);
    texts_[98] = "REC";
    texts_[100] = "PLAY";
    texts_[101] = "WAIT";
    texts_[102] = "YOURS";
    SetSystemTextTable(texts_.data(), static_cast<uint32_t>(texts_.size()));
    BtlState().TrainingRec = TrainingRecorder{};
    saved_ = training::TrainingSetting().block;
  }
  void TearDown() override {
    SetSystemTextTable(nullptr, 0);
    BtlState().TrainingRec = TrainingRecorder{};
    training::TrainingSetting().block = saved_;
  }
  std::array<const char*, 103> texts_{};
  training::TrainingSettingsBlock saved_;
};

TEST_F(RecorderPanelTest, ShowsTheSlotThatRecordsOrPlaysByTheTimeDisplaySetting) {
  // The slots' logs: A counted 12 frames of 40 (B 7 of 5: past its end).
  InputLog& log_a = InputLog_Get(kInputLogAssist);
  InputLog& log_b = InputLog_Get(kInputLogDummy);
  const InputLog saved_a = log_a;
  const InputLog saved_b = log_b;
  log_a.count = 12;
  log_a.length = 40;
  log_b.count = 7;
  log_b.length = 5;
  struct Case {
    const char* name;
    int32_t slot_a, slot_b, time_disp, enabled_slots;
    const char* left;
    const char* right;
  } cases[] = {
      {"idle", 0, 0, 1, 0, "", ""},
      {"recording A", 1, 0, 1, 0, "REC[1]", "12"},
      {"recording B", 0, 1, 0, 0, "REC[3]", "7"},
      {"recording, hidden", 1, 0, 3, 0, "", ""},
      {"playing A", 2, 0, 1, 0, "PLAY[1]", "  12/  40"},
      {"playing, display off", 2, 0, 0, 0, "", ""},
      {"playing, hidden", 2, 0, 3, 0, "", ""},
      {"playing past the recording, one slot of setting 2", 0, 2, 2, 1, "PLAY[3]", "----/----"},
      {"playing, two slots of setting 2", 0, 2, 2, 2, "", ""},
      {"recording wins over playing", 2, 1, 1, 0, "REC[3]", "7"},
      {"waiting for what starts a playback", 0, 0, 1, 0, "WAIT[3]", ""},
      {"waiting, display off", 0, 0, 0, 0, "", ""},
      {"the player drives the dummy", 0, 0, 1, 0, "YOURS", ""},
      {"the player drives the dummy, hidden", 0, 0, 3, 0, "", ""},
  };
  training::TrainingSettingsBlock& b = training::TrainingSetting().block;
  for (const Case& c : cases) {
    BtlState().TrainingRec.slot_state[0] = c.slot_a;
    BtlState().TrainingRec.slot_state[1] = c.slot_b;
    b.replayTimeDisp = c.time_disp;
    for (int32_t i = 0; i < 10; ++i) b.slotEnable[i] = i < c.enabled_slots ? 1 : 0;
    const std::string name = c.name;
    BtlState().training_dummy.replay_phase = name.rfind("waiting", 0) == 0 ? 1 : 0;
    log_b.slot = 2;
    BtlState().BattleInput.training_swap_state = name.rfind("the player drives", 0) == 0 ? 100 : 0;
    const training::RecorderPanelText panel = training::Training_RecorderPanel(BattleView(BtlState()));
    EXPECT_EQ(panel.left, c.left) << c.name;
    EXPECT_EQ(panel.right, c.right) << c.name;
  }
  log_a = saved_a;
  log_b = saved_b;
  BtlState().training_dummy.replay_phase = 0;
  BtlState().BattleInput.training_swap_state = 0;
  // Without a font nothing is drawn and nothing breaks.
  training::Training_DrawRecorderInfo(BattleView(BtlState()), nullptr);
}

// The bar under the panel fills while FN1 is held towards a recording.
TEST_F(RecorderPanelTest, TheHoldBarFollowsFnOneWhileThePlayerDrivesTheDummy) {
  training::TrainingDummyWords& d = training::DummyWords(battle::BtlState());
  training::TrainingSettingsBlock& b = training::TrainingSetting().block;
  struct Case {
    int32_t swap, held, time_disp;
    int32_t total, done;
  } cases[] = {
      {100, 12, 1, 30, 12}, {100, 30, 1, 30, 30}, {100, 0, 1, 0, 0},
      {0, 12, 1, 0, 0},     {100, 12, 3, 0, 0},
  };
  for (const Case& c : cases) {
    BtlState().BattleInput.training_swap_state = c.swap;
    d.fn_hold_frames = c.held;
    b.replayTimeDisp = c.time_disp;
    const training::RecorderHoldBar bar = training::Training_RecorderHoldBar(BattleView(BtlState()));
    EXPECT_EQ(bar.total, c.total) << c.swap << " " << c.held << " " << c.time_disp;
    EXPECT_EQ(bar.done, c.done) << c.swap << " " << c.held << " " << c.time_disp;
  }
  BtlState().BattleInput.training_swap_state = 0;
  d = training::TrainingDummyWords{};
  EXPECT_EQ(battle_view::Training_DrawProgressBar(0, 0, 287), 0);
  EXPECT_EQ(battle_view::Training_DrawProgressBar(30, 31, 287), 1) << "past its total: nothing drawn";
}

TEST(LessonHostTest, LeavingTheBattleEndsTheLesson) {
  tutorial::TutorialLessonEntry entry;
  entry.enemytype = 2;
  tutorial::TutorialManager().SetCurrentEntry(&entry);
  tutorial::TutorialManager().SetStepIndex(4);
  BtlTutorialHost& host = test_support::LessonHost();
  host.ResetTutorials();
  EXPECT_EQ(tutorial::TutorialManager().GetCurrentEntry(), nullptr);
  EXPECT_EQ(tutorial::TutorialManager().GetSkillPos(), 0u);
}

}  // namespace
