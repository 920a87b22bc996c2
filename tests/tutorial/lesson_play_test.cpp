// The demo data set's lessons played in a headless lesson battle of the
// demo fighters, with scripted pads: each is cleared by one input and
// failed by another, and the battle ends the way the lesson says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_slots.h"
#include "battle/hits/combo_disp.h"
#include "battle/battle_state_image.h"
#include "battle/net_battle.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle/battle_setup.h"
#include "battle/objects/pair_switch.h"
#include "battle/battle_words.h"
#include "battle/battle_tables.h"
#include "battle/data/chara_table.h"
#include "battle/records/frame_input.h"
#include "battle/base/runner_input.h"
#include "battle_script/battle_script.h"
#include "battle_view/battle_pads.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "rollback/sync_test_backend.h"
#include "select/fighter_load.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "training/pause_menu.h"
#include "tutorial/lesson_results.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "demo_lesson_world.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "support/self_test_session.h"
#include "support/battle_host_set.h"

using namespace core;
using namespace battle;
using namespace tutorial;

namespace {

// The battle the menus are shown over: the process's own.
battle::BattleView PlayShownBattle() { return battle::BattleView(battle::BtlState()); }

// Runs of one player's input: frames, then the input ("5", "6", "236A").
using Script = std::vector<std::pair<int32_t, const char*>>;

class LessonPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadDemoLessonWorld(set_));
    // The cleared marks are the save data's: each test starts with none.
    std::fill_n(TutorialManager().ProgressBlock(), kProgressBlockBytes, 0);
  }
  void TearDown() override {
    ReleaseDemoLessonWorld();
  }
  // The battle of lesson `index`: a tutorial lesson (game mode 4), or as a
  // character's challenge (game mode 5).
  void StartLesson(int32_t index, int32_t mode = 4, bool readTalk = true) {
    g_BtlSetting.game_mode = mode;
    TutorialManager().Reset(&set_, mode == 4 ? kLessonKindTutorial : kLessonKindChallenge);
    TutorialManager().BindProgressBlock(-1);
    TutorialManager().SelectLessonTalk(0, index);
    SceneEntryCode = 1;
    Step(FrameInput{});
    ASSERT_EQ(SceneEntryCode, 0);
    // The fighters wait while the lesson's start talk plays: the player
    // reads it page by page.
    if (!readTalk) return;
    for (int32_t i = 0; i < 600 && TutorialManager().Round().header_shown == 0; ++i)
      Step(i % 10 == 0 ? ReadingPress() : FrameInput{});
    ASSERT_NE(TutorialManager().Round().header_shown, 0) << "the start talk was read";
  }
  // A press of the decide button (with the default pad settings the pad
  // button that carries the fighters' D).
  static FrameInput ReadingPress() {
    FrameInput in;
    std::string reason;
    EXPECT_TRUE(ParsePlayerInput("5D", &in.players[0], &reason)) << reason;
    return in;
  }
  static void Step(const FrameInput& input) {
    battle_view::FeedFrameInput(input);
    input::UpdatePadInputsStep(1);
    BattleScene_Update(battle_view::ReadBattlePads());
  }
  // Plays the player's script, then neutral until the lesson has a result
  // or `limit` frames have passed; the lesson's result.
  static int32_t Play(const Script& script, int32_t limit = 900) {
    int32_t frames = 0;
    const TutorialRoundState& r = TutorialManager().Round();
    for (const auto& [n, text] : script) {
      FrameInput in;
      std::string reason;
      EXPECT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
      for (int32_t i = 0; i < n && r.lesson_result == 0; ++i, ++frames) Step(in);
    }
    for (; frames < limit && r.lesson_result == 0; ++frames) Step(FrameInput{});
    return r.lesson_result;
  }
  CTutorialChara set_;
};

// Each demo lesson with an input file that clears it and one that fails it
// (tests/tutorial/data/<lesson>_clear.txt and _fail.txt, in the format the
// game's --inputs and --pads take).
struct LessonRun {
  int32_t lesson;
  const char* name;
};

// The player's runs of a lesson's input file.
Script LoadScript(const std::string& name, std::vector<std::string>* texts) {
  battle::InputScript file;
  std::string error;
  EXPECT_TRUE(file.Load(std::string(GAME_SOURCE_DIR) + "/tests/tutorial/data/" + name, &error)) << error;
  texts->clear();
  for (const InputRun& run : file.Runs()) texts->push_back(FormatPlayerInput(run.input.players[0]));
  Script script;
  for (size_t i = 0; i < file.Runs().size(); ++i)
    script.push_back({static_cast<int32_t>(file.Runs()[i].frames), (*texts)[i].c_str()});
  return script;
}

class DemoLessonTest : public LessonPlayTest, public ::testing::WithParamInterface<LessonRun> {};

TEST_P(DemoLessonTest, IsClearedByOneInputAndFailedByAnother) {
  const LessonRun& run = GetParam();
  std::vector<std::string> texts;
  const Script clear = LoadScript(std::string(run.name) + "_clear.txt", &texts);
  StartLesson(run.lesson);
  EXPECT_EQ(Play(clear, 1300), 1) << "cleared";
  EXPECT_EQ(TutorialManager().GetLessonStatus(run.lesson), 1);
  // The round ends on the lesson: its end talk (when it has one) waits for
  // the player, who skips it here as the start button does, and the battle
  // hands the lesson's end to the battle flow.
  for (int32_t i = 0; i < 600 && BtlResult_Get().finish_state != 206; ++i) {
    if (TutorialManager().TalkReader().IsPlaying()) TutorialManager().UpdateTalk(0, kTalkInputStart);
    Step(FrameInput{});
  }
  EXPECT_EQ(BtlResult_Get().finish_state, 206);
  EXPECT_EQ(BtlResult_Get().winner, 0) << "the player's side won the lesson";
}

TEST_P(DemoLessonTest, IsFailedByAnotherInput) {
  const LessonRun& run = GetParam();
  std::vector<std::string> texts;
  const Script fail = LoadScript(std::string(run.name) + "_fail.txt", &texts);
  StartLesson(run.lesson);
  EXPECT_EQ(Play(fail, 1300), 2) << "failed";
  EXPECT_EQ(TutorialManager().GetLessonStatus(run.lesson), 0);
  for (int32_t i = 0; i < 400 && BtlResult_Get().finish_state == 0; ++i) Step(FrameInput{});
  EXPECT_EQ(BtlResult_Get().winner, 1) << "the player's side lost the lesson";
}

const LessonRun kDemoRuns[] = {{0, "move"}, {1, "guard"}, {2, "lunge"}, {3, "combo"}, {4, "knockout"}};

std::string DemoRunName(const ::testing::TestParamInfo<LessonRun>& info) {
  static const char* const kNames[] = {"Moving", "Guarding", "Lunge", "PunchCombo", "KnockOut"};
  return kNames[info.param.lesson];
}

INSTANTIATE_TEST_SUITE_P(TheDemoSet, DemoLessonTest, ::testing::ValuesIn(kDemoRuns), DemoRunName);

// One frame of the self-test session fed through the pads, as the game
// feeds a battle: the session's answer (0 while it goes on).
int32_t SelfTestPadFrame(const FrameInput& in) {
  battle_view::FeedFrameInput(in);
  input::UpdatePadInputsStep(1);
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  NetBattle_Idle();
  return NetBattle_AddAndSyncInput();
}

// The start-up count of every set's lessons: the common tutorial's, and per
// character those its menu lists (the second menu entry's apart), summed
// into the total the last character bonus waits for. Characters without a
// lesson folder count nothing.
TEST_F(LessonPlayTest, EverySetsLessonsAreCountedAtStartUp) {
  // Character 2's set is the demo fighter's folder, by the character table.
  const std::vector<battle::CBtlCharaTable::Entry> kept = battle::BtlCharaTable().entries;
  std::vector<battle::CBtlCharaTable::Entry>& entries = battle::BtlCharaTable().entries;
  entries.assign(40, battle::CBtlCharaTable::Entry{});
  for (battle::CBtlCharaTable::Entry& e : entries) {
    e.in_use = e.valid = 1;
    e.name_short = "no_such_fighter";
  }
  entries[2].name_short = "demo_a";
  TutorialLessons_CountAll(40);
  battle::BtlCharaTable().entries = kept;
  CTutorialManager& m = TutorialManager();
  EXPECT_EQ(m.commonLessonTotal, 5);
  EXPECT_EQ(m.characterLessonTotal, 3);
  EXPECT_EQ(m.charaLessonCount[2], 3);
  EXPECT_EQ(m.charaLessonCount[0], 0);
  EXPECT_EQ(m.charaMenuLessonCount[2][0], 1) << "the missions entry lists one";
  EXPECT_EQ(m.charaMenuLessonCount[2][1], 0);
  // The other tests' rewards are counted against no total.
  m.commonLessonTotal = m.characterLessonTotal = m.charaLessonCount[2] = m.charaMenuLessonCount[2][0] = 0;
}

// A lesson's start talk holds the round: the fighters stand and the time
// limit waits while it plays; the header and steps show once it is read,
// and a retry goes straight on without it.
TEST_F(LessonPlayTest, TheStartTalkHoldsTheRoundUntilItIsRead) {
  constexpr int32_t kMovingLesson = 0;  // a 600-frame limit
  StartLesson(kMovingLesson, 4, false);
  const TutorialRoundState& r = TutorialManager().Round();
  FrameInput forward;
  std::string reason;
  ASSERT_TRUE(ParsePlayerInput("6", &forward.players[0], &reason)) << reason;
  const int32_t start_x = BtlState().PlayerData[0].pos_x;
  for (int32_t i = 0; i < 700; ++i) Step(forward);
  EXPECT_TRUE(TutorialManager().TalkReader().IsPlaying());
  EXPECT_EQ(r.header_shown, 0);
  EXPECT_EQ(BtlState().PlayerData[0].pos_x, start_x) << "the fighters wait for the talk";
  EXPECT_EQ(r.elapsed_frames, 0) << "reading costs no time";
  EXPECT_EQ(r.lesson_result, 0);
  for (int32_t i = 0; i < 600 && r.header_shown == 0; ++i) Step(i % 10 == 0 ? ReadingPress() : FrameInput{});
  ASSERT_NE(r.header_shown, 0);
  for (int32_t i = 0; i < 10; ++i) Step(forward);
  EXPECT_NE(BtlState().PlayerData[0].pos_x, start_x) << "read: the round runs";
  EXPECT_GT(r.elapsed_frames, 0);
  // A retry: the talk is not shown again.
  TutorialManager().Retry();
  for (int32_t i = 0; i < 3; ++i) Step(FrameInput{});
  EXPECT_NE(r.header_shown, 0);
  EXPECT_FALSE(TutorialManager().TalkReader().IsPlaying());
}

// A punch that lands leaves the opponent reeling in its hit reaction, not
// hanging in the throw hold, and a second punch within the reel runs the
// same combo to two hits.
TEST_F(LessonPlayTest, APunchReelsTheOpponentAndASecondPunchCombos) {
  constexpr int32_t kComboLesson = 3;
  StartLesson(kComboLesson);
  bool reeled = false, held = false;
  int32_t hits = 0;
  // The reel leaves the opponent a reversal (its first free frame takes it
  // when the computer plays it; here nothing does).
  int32_t frame = 0, first_marked = -1;
  for (const auto& [n, text] : Script{{60, "5"}, {1, "5A"}, {16, "5"}, {1, "5A"}, {20, "5"}}) {
    FrameInput in;
    std::string reason;
    ASSERT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
    for (int32_t i = 0; i < n; ++i) {
      Step(in);
      const std::string& move = BtlState().PlayerData[1].move.name;
      if (first_marked < 0 && TutorialManager().Round().pending_reversal == 1) first_marked = frame;
      ++frame;
      reeled = reeled || move == "Mv_Bound";
      held = held || move == "Mv_Bound_Capture";
      const ComboRecord& combo = BtlState().BtlComboDisp[0].record;
      if (combo.running != 0) hits = std::max(hits, combo.hits);
    }
  }
  EXPECT_TRUE(reeled) << "the punch's hit reaction";
  EXPECT_FALSE(held) << "a punch is no throw";
  EXPECT_EQ(hits, 2) << "the second punch landed within the reel";
  EXPECT_GT(first_marked, 60) << "the reel marks the opponent's reversal, nothing before the punch";
}

// A lesson's counter-hit setting reaches the battle: with it the combo
// lesson's punch lands as a counter hit (the opponent freezes longer in the
// hit), without it as a plain hit; a running playback forces a setting that
// alternates to "always".
TEST_F(LessonPlayTest, ALessonsCounterHitSettingMakesItsPunchACounterHit) {
  constexpr int32_t kComboLesson = 3;
  auto longest_freeze = [&](int32_t counterhit) {
    set_.Info().lessons[kComboLesson].counterhit = counterhit;
    StartLesson(kComboLesson);
    int32_t freeze = 0;
    for (const auto& [n, text] : Script{{20, "5"}, {1, "5A"}, {30, "5"}}) {
      FrameInput in;
      std::string reason;
      EXPECT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
      for (int32_t i = 0; i < n; ++i) {
        Step(in);
        freeze = std::max<int32_t>(freeze, BtlState().PlayerData[1].hit_stop);
      }
    }
    EXPECT_EQ(BtlState().BtlTutorialSettings.counter_hit, counterhit);
    return freeze;
  };
  const int32_t plain = longest_freeze(0);
  const int32_t counter = longest_freeze(1);
  EXPECT_GT(plain, 0) << "the punch landed";
  EXPECT_GT(counter, plain) << "a counter hit freezes the opponent longer";
  // Setting 3 alternates with the battle; a playback meets it as "always".
  set_.Info().lessons[kComboLesson].counterhit = 3;
  TutorialManager().Round().playing = 1;
  TutorialManager().Round().playback_source = kPlaybackExample;
  EXPECT_EQ(TutorialManager().GetCounterHitSetting(), 1);
  Step(FrameInput{});
  EXPECT_EQ(BtlState().BtlTutorialSettings.force_counter, 1);
  TutorialManager().Round().playing = 0;
  TutorialManager().Round().playback_source = kPlaybackNone;
  EXPECT_EQ(TutorialManager().GetCounterHitSetting(), 3);
  Step(FrameInput{});
  EXPECT_EQ(BtlState().BtlTutorialSettings.force_counter, 0);
}

// The battle scripts' script input modes: mode 1, in a lesson whose
// opponent plays its list, hands the player's pad to the opponent (as it
// faces) and holds the player's fighter; mode 2 gives the pad back to the
// player's own fighter. Either way the pad's frames go to the authoring
// list, and nothing is judged or recorded as an attempt meanwhile.
TEST_F(LessonPlayTest, AScriptInputModeDrivesTheOpponentOrThePlayerFromThePad) {
  constexpr int32_t kGuardingLesson = 1;
  StartLesson(kGuardingLesson);
  CTutorialManager& m = TutorialManager();
  EXPECT_EQ(m.GetInputControl(), 0x01) << "the opponent plays its list";
  m.SetScriptInputMode(kScriptInputOpponent);
  EXPECT_EQ(m.GetInputControl(), 0x11);
  EXPECT_FALSE(m.IsOrdinaryPlay());
  InputList& authoring = AuthoringList();
  authoring.Clear();
  const int32_t player_x = BtlState().PlayerData[0].pos_x;
  const int32_t opponent_x = BtlState().PlayerData[1].pos_x;
  FrameInput right;
  std::string reason;
  ASSERT_TRUE(ParsePlayerInput("6", &right.players[0], &reason)) << reason;
  for (int32_t i = 0; i < 40; ++i) Step(right);
  EXPECT_EQ(BtlState().PlayerData[0].pos_x, player_x) << "the player's fighter stands";
  EXPECT_GT(BtlState().PlayerData[1].pos_x, opponent_x) << "the opponent walks where the pad points";
  const FrameSet& frames = authoring.sets[authoring.current & 7];
  ASSERT_GE(frames.length, 30);
  EXPECT_EQ(frames.words[20] >> 8, 4) << "recorded as the opponent faces: backwards";
  EXPECT_EQ(m.Round().lesson_result, 0);

  m.SetScriptInputMode(kScriptInputRecord);
  EXPECT_EQ(m.GetInputControl() & 0x22, 0x22);
  EXPECT_FALSE(m.HasCurrentTalk()) << "no talk while the pad is recorded";
  authoring.Clear();
  const int32_t walked_from = BtlState().PlayerData[0].pos_x;
  for (int32_t i = 0; i < 40; ++i) Step(right);
  EXPECT_GT(BtlState().PlayerData[0].pos_x, walked_from) << "the player's own fighter walks again";
  ASSERT_GE(frames.length, 30);
  EXPECT_EQ(frames.words[20] >> 8, 6);
  m.SetScriptInputMode(7);
  EXPECT_EQ(m.GetScriptInputMode(), kScriptInputNone) << "an unknown mode is none";
  EXPECT_TRUE(m.IsOrdinaryPlay());
}

// A hint set of score attack, time attack and survival: the round picks one
// of its lessons; its steps follow the player's hits, and a step done calls
// the set's success function for the player's fighter (the demo set's
// reward: a quarter of the special gauge). The manager's block rides in the
// battle's state image meanwhile: under the rollback self-test the frames
// stepped again meet the steps as they were, and the reward is paid once.
TEST_F(LessonPlayTest, AHintSetsStepCallsItsSuccessFunctionOnThePlayersHit) {
  // Close enough for a punch (world units, 1/128 pixel).
  constexpr int32_t kReach = 9000;
  CTutorialChara hints;
  const std::string folder = Tutorial_MakeFolderPath(-3, "");
  ASSERT_TRUE(hints.Load(folder));
  ASSERT_TRUE(hints.LoadSuccessFuncs(folder));
  EXPECT_EQ(hints.GetSuccessFuncCount(), 2);
  g_BtlSetting.SetMode(0, kSinglePlayTimeAttack);
  TutorialManager().Reset(&hints, kLessonKindHint);
  ASSERT_TRUE(TutorialManager().HintStepsRun());
  SceneEntryCode = 1;
  Step(FrameInput{});
  // The first hint: one punch that lands.
  TutorialManager().ResetProgress(1, 1);
  TutorialManager().SelectLessonTalk(0, 0);
  const int32_t before = BtlState().PlayerData[0].sp_gauge.value;
  NetBattleStartOptions options;
  options.check_distance = 4;
  ASSERT_TRUE(StartSelfTestSession(options));
  int32_t result = 0, frames = 0;
  auto step = [&](const char* text) {
    FrameInput in;
    std::string reason;
    EXPECT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
    result = SelfTestPadFrame(in);
    ++frames;
  };
  // The round's call, then a walk up to the opponent and a punch.
  while (result == 0 && frames < 100) step("5");
  while (result == 0 && frames < 400 && BtlState().PlayerData[1].pos_x - BtlState().PlayerData[0].pos_x > kReach)
    step("6");
  step("5A");
  while (result == 0 && frames < 440) step("5");
  const std::string error = NetBattle_SyncError();
  CloseRollbackSession();
  EXPECT_EQ(result, 0) << "frame " << frames << ": " << error;
  EXPECT_EQ(TutorialManager().Round().progress[0].status, kStepDone) << "the punch landed and the step is done";
  // The punch's own gain is far below a quarter bar: the reward was paid,
  // and once, though the self-test stepped the hit's frame again.
  const int32_t gain = BtlState().PlayerData[0].sp_gauge.value - before;
  EXPECT_GE(gain, 2500) << "the success function's reward";
  EXPECT_LT(gain, 5000) << "paid once";
  // Outside the modes with hints the steps are not followed.
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  EXPECT_FALSE(TutorialManager().HintStepsRun()) << "arcade play";
  g_BtlSetting.SetMode(1, kSinglePlayNormal);
  EXPECT_FALSE(TutorialManager().HintStepsRun()) << "versus";
  TutorialManager().Reset();
  hints.Release();
  EXPECT_EQ(hints.GetSuccessFuncCount(), 0);
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
}

// The example demo of each demo lesson: the player's fighter plays the
// lesson's example by itself (the pad is ignored) and the steps follow it
// without ending the lesson; when the example ends, the lesson starts
// again by itself (as the lesson menu's retry does) for the player's try.
struct ExampleRun {
  int32_t lesson;
  int32_t length;      // the example's frames
  uint32_t stepsDone;  // where the steps stand when it ends
};

class LessonExampleTest : public LessonPlayTest, public ::testing::WithParamInterface<ExampleRun> {};

TEST_P(LessonExampleTest, PlaysTheExampleThenHandsTheLessonBack) {
  const ExampleRun& run = GetParam();
  StartLesson(run.lesson);
  CTutorialManager& m = TutorialManager();
  ASSERT_EQ(m.GetExampleInputLength(), run.length);
  m.ViewExampleDemo();
  const int32_t start_x = BtlState().PlayerData[0].pos_x;
  FrameInput back;
  back.players[0].direction = 4;
  int32_t frames = 0, farthest = start_x;
  uint32_t reached = 0;
  for (; frames < 400 && m.Round().playing != 0; ++frames) {
    Step(back);
    if (m.Round().playing == 0) break;
    reached = std::max(reached, m.GetSkillPos());
    farthest = std::max(farthest, BtlState().PlayerData[0].pos_x);
    EXPECT_EQ(m.Round().lesson_result, 0) << "a demo clears nothing";
  }
  // Counted in scene steps: one may run more than one battle frame while
  // the round starts.
  EXPECT_LE(frames, run.length);
  EXPECT_GT(frames, run.length - 30);
  if (run.lesson == 0) {
    EXPECT_GT(farthest, start_x) << "it walked forward, whatever the pad held";
  }
  EXPECT_EQ(reached, run.stepsDone) << "the steps followed the example";
  EXPECT_EQ(m.GetLessonStatus(run.lesson), 0);
  // It ended: the lesson started again at once, the player's to play.
  EXPECT_EQ(m.Round().playback_ended, 0);
  EXPECT_EQ(m.Round().playback_source, kPlaybackNone);
  EXPECT_EQ(m.GetSkillPos(), 0u);
  EXPECT_EQ(m.ExampleCursor().Words().position, 0) << "rewound for the next demo";
  for (int32_t i = 0; i < 60; ++i) Step(back);
  EXPECT_FALSE(training::BtlPauseMenu_IsOpen());
  EXPECT_LT(BtlState().PlayerData[0].pos_x, start_x) << "the pad drives the fighter again";
}

const ExampleRun kExampleRuns[] = {{0, 150, 3}, {1, 170, 3}, {2, 99, 1}, {3, 108, 2}, {4, 180, 0}};

std::string ExampleRunName(const ::testing::TestParamInfo<ExampleRun>& info) {
  static const char* const kNames[] = {"Moving", "Guarding", "Lunge", "PunchCombo", "KnockOut"};
  return kNames[info.param.lesson];
}

INSTANTIATE_TEST_SUITE_P(TheDemoSet, LessonExampleTest, ::testing::ValuesIn(kExampleRuns), ExampleRunName);

// A press during the entrances skips them: the frames they still had run
// under the black within one shown frame, and the lesson's clock does not
// count them. The lunge lesson allows 600 frames; the opponent's entrance
// alone would take more.
// A lesson taught on a pair's second fighter: the round starts with the
// player's waiting partner in front, when the player's character is a pair.
// The demo fighters are single ones: the pair is made up here (a waiting
// partner on the player's side, the character marked as a pair).
TEST_F(LessonPlayTest, ALessonOnThePairsSecondFighterStartsWithItInFront) {
  StartLesson(0, 4, false);
  PLAYER_DATA* first = Btl_GetActiveFighter(0);
  ASSERT_NE(first, nullptr);
  PLAYER_DATA* partner = nullptr;
  for (PLAYER_DATA& p : BtlState().PlayerData)
    if (p.exist == 0 && partner == nullptr) partner = &p;
  ASSERT_NE(partner, nullptr);
  partner->exist = 1;
  partner->object_no = 0;
  partner->side = 0;
  partner->player_flags = kPairStandbyBit;
  set_.Info().lessons[0].starttagpos = 1;
  CBtlCharaTableEntry& entry = BtlCharaTable().entries.at(static_cast<size_t>(BtlState().BtlPcInfo[0].chara_no));
  const int32_t tag = entry.tag;
  entry.tag = 0;
  TutorialManager().RestartRound();
  EXPECT_EQ(Btl_GetActiveFighter(0), first) << "a single fighter stays";
  entry.tag = 1;
  TutorialManager().RestartRound();
  EXPECT_EQ(Btl_GetActiveFighter(0), partner);
  EXPECT_EQ(first->player_flags, kPairStandbyBit) << "the first one waits";
  Chara_SwitchPairPartner(partner, first);
  partner->exist = 0;
  partner->player_flags = 0;
  entry.tag = tag;
  set_.Info().lessons[0].starttagpos = 0;
}

TEST_F(LessonPlayTest, SkippedEntrancesCostTheLessonNoTime) {
  constexpr int32_t kLungeLesson = 2;
  StartLesson(kLungeLesson);
  EXPECT_EQ(Play({{5, "5"}, {1, "5A"}, {100, "5"}}, 106), 0) << "nothing decided yet";
  EXPECT_LT(TutorialManager().Round().elapsed_frames, 200);
  EXPECT_EQ(Play({{1, "2"}, {1, "3"}, {1, "6A"}}), 1) << "the lunge clears it in time";
}

// The lesson's pause menu greys what the lesson cannot take: the last
// lesson has no next one, the assisted try cannot end before it began; and
// a lesson without an example offers neither the example nor the assisted
// try.
TEST_F(LessonPlayTest, ThePauseMenuGreysWhatTheLessonCannotTake) {
  auto enabled = [](int32_t kind) {
    for (const training::PauseMenuItem& item : training::BtlPauseMenu_Items())
      if (item.kind == kind) return item.enabled;
    ADD_FAILURE() << "no item " << kind;
    return false;
  };
  constexpr int32_t kTutorialMenu = 5;
  StartLesson(0);
  TutorialMenu_Bind(&set_);
  ASSERT_TRUE(test_support::PauseMenuHost().OpenPauseMenu(PlayShownBattle(), 0, kTutorialMenu, 0, battle::BtlFrameInput{}));
  for (int32_t i = 0; i < 10; ++i) test_support::PauseMenuHost().UpdatePauseMenu();
  EXPECT_TRUE(enabled(training::kPauseNextChallenge));
  EXPECT_TRUE(enabled(training::kPauseViewDemo));
  EXPECT_TRUE(enabled(training::kPauseMissionAssistOn));
  EXPECT_FALSE(enabled(training::kPauseMissionAssistOff));
  test_support::PauseMenuHost().ClosePauseMenu();

  constexpr int32_t kLastLesson = 4;
  TutorialManager().SelectLessonTalk(0, kLastLesson);
  set_.exampleLists[kLastLesson] = InputList{};
  ASSERT_TRUE(test_support::PauseMenuHost().OpenPauseMenu(PlayShownBattle(), 0, kTutorialMenu, 0, battle::BtlFrameInput{}));
  for (int32_t i = 0; i < 10; ++i) test_support::PauseMenuHost().UpdatePauseMenu();
  EXPECT_FALSE(enabled(training::kPauseNextChallenge));
  EXPECT_FALSE(enabled(training::kPauseViewDemo));
  EXPECT_FALSE(enabled(training::kPauseMissionAssistOn));
  test_support::PauseMenuHost().ClosePauseMenu();
}

// Up or down held with the pause goes on at once: to the next lesson, or
// with the shortcut button held too, to the example; neither when the
// lesson cannot take it (the menu then opens as ever). The next lesson is
// offered once this one is cleared.
TEST_F(LessonPlayTest, UpOrDownWithThePauseGoesStraightToTheNextLessonOrTheExample) {
  constexpr int32_t kTutorialMenu = 5;
  StartLesson(0, 4, false);
  TutorialMenu_Bind(&set_);
  // The decision the menu comes to (-1: none within a second).
  const auto decision = [](uint8_t direction, uint8_t function_buttons) {
    battle::BtlFrameInput in;
    in.players[0].menu.readable = true;
    in.players[0].menu.direction = direction;
    in.players[0].function_buttons = function_buttons;
    EXPECT_TRUE(test_support::PauseMenuHost().OpenPauseMenu(PlayShownBattle(), 0, kTutorialMenu, 0, in));
    int32_t code = -1;
    for (int32_t i = 0; i < 60 && code < 0; ++i) {
      test_support::PauseMenuHost().UpdatePauseMenu();
      if (test_support::PauseMenuHost().PauseMenuDecided()) code = test_support::PauseMenuHost().PauseMenuDecision();
    }
    test_support::PauseMenuHost().ClosePauseMenu();
    return code;
  };
  // Otherwise the menu opens for a choice of the player's own: nothing is
  // chosen for them.
  const auto own_choice = [](int32_t code) {
    return code != training::kMenuCodeNextLesson && code != training::kMenuCodeViewDemo;
  };
  EXPECT_TRUE(own_choice(decision(2, 0))) << "no next lesson offered before this one is cleared";
  TutorialManager().Round().next_lesson_offer = 1;
  EXPECT_EQ(decision(2, 0), training::kMenuCodeNextLesson);
  EXPECT_EQ(decision(9, 0), training::kMenuCodeNextLesson);
  EXPECT_EQ(decision(8, 1), training::kMenuCodeViewDemo);
  EXPECT_TRUE(own_choice(decision(5, 0))) << "no direction";
  EXPECT_TRUE(own_choice(decision(6, 1)));
  constexpr int32_t kLastLesson = 4;
  TutorialManager().SelectLessonTalk(0, kLastLesson);
  set_.exampleLists[kLastLesson] = InputList{};
  EXPECT_TRUE(own_choice(decision(2, 0))) << "no next lesson";
  EXPECT_TRUE(own_choice(decision(2, 1))) << "no example";
}

// A challenge's attempt is recorded; after a retry the player may watch it
// again: the fighter replays the attempt by itself, judged by nothing, and
// the replay ends 30 frames after its last frame.
TEST_F(LessonPlayTest, TheLastAttemptIsKeptAndReplayed) {
  constexpr int32_t kComboLesson = 3;
  StartLesson(kComboLesson, 5);
  CTutorialManager& m = TutorialManager();
  EXPECT_EQ(Play({{60, "5"}, {1, "5A"}, {40, "5"}}, 101), 0);
  ASSERT_EQ(m.GetSkillPos(), 1u) << "the first punch landed";
  const int32_t recorded = m.Round().recorded_frames;
  EXPECT_GT(recorded, 90);
  m.Retry();
  EXPECT_TRUE(m.HasLastAttempt());
  EXPECT_EQ(m.LastAttemptList().sets[0].length, recorded);
  ASSERT_EQ(m.ViewLastAttempt(), 1);
  Step(FrameInput{});
  ASSERT_EQ(m.Round().attempt_replay_running, 1);
  int32_t frames = 1;
  bool punched = false;
  for (; frames < 400 && m.Round().attempt_replay_running != 0; ++frames) {
    Step(FrameInput{});
    punched = punched || BtlState().PlayerData[0].move.name == "Mv_5A";
  }
  EXPECT_TRUE(punched) << "the replay punched as the attempt did";
  // The attempt's frames and 30 more (counted in battle frames; a scene
  // step may run more than one while the round starts).
  EXPECT_LE(frames, recorded + 31);
  EXPECT_GT(frames, recorded);
  EXPECT_EQ(m.Round().lesson_result, 0);
  // Then the lesson starts again for the player's own try, the attempt
  // still kept.
  EXPECT_EQ(m.Round().playing, 0);
  EXPECT_EQ(m.Round().playback_ended, 0);
  EXPECT_EQ(m.GetSkillPos(), 0u);
  EXPECT_TRUE(m.HasLastAttempt());
}

// The battle's own image carries the lesson, no block handed in: a
// challenge saved in the middle of its recorded attempt, played on, loaded
// and played on alike goes through the same frames, its lesson words and
// its recording included (the load gives back the frames recorded after the
// image).
struct LessonFrame {
  uint64_t checksum;
  int32_t recorded;
  bool operator==(const LessonFrame&) const = default;
};

TEST_F(LessonPlayTest, AChallengeLoadedFromItsImagePlaysOnAsItDidStraight) {
  constexpr int32_t kComboLesson = 3;
  StartLesson(kComboLesson, 5);
  CTutorialManager& m = TutorialManager();
  EXPECT_EQ(Play({{30, "5"}}, 30), 0);
  ASSERT_EQ(m.Round().recording, 1) << "the attempt is being recorded";
  std::vector<uint8_t> image(kBtlStateBufferSize);
  image.resize(BtlState_Save(false, image.data(), image.size()));
  ASSERT_FALSE(image.empty());
  const auto run = [&] {
    std::vector<LessonFrame> frames;
    for (const auto& [n, text] : Script{{20, "6"}, {1, "5A"}, {30, "5"}}) {
      FrameInput in;
      std::string reason;
      EXPECT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
      for (int32_t i = 0; i < n; ++i) {
        Step(in);
        std::vector<uint8_t> now(kBtlStateBufferSize);
        const size_t size = BtlState_Save(false, now.data(), now.size());
        frames.push_back({BtlState_Checksum(now.data(), size), m.RecordingList().sets[0].length});
      }
    }
    return frames;
  };
  const std::vector<LessonFrame> straight = run();
  const BtlLessonWords words = BtlState().lesson_words;
  ASSERT_EQ(m.GetSkillPos(), 1u) << "the punch landed: the lesson moved on";
  ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
  EXPECT_EQ(m.GetSkillPos(), 0u);
  EXPECT_EQ(m.RecordingList().sets[0].length, m.Round().recorded_frames) << "the later frames taken back";
  const std::vector<LessonFrame> again = run();
  ASSERT_EQ(again.size(), straight.size());
  for (size_t i = 0; i < straight.size(); ++i) EXPECT_EQ(again[i], straight[i]) << "frame " << i;
  EXPECT_EQ(std::memcmp(&BtlState().lesson_words, &words, sizeof words), 0);
}

// The rollback self-test over a lesson battle: every few frames the session
// loads a state of a few frames back and steps again, and each frame must
// come out as it did, the lesson's steps, the opponent's scripted input,
// the judgement and the lesson's end included.
TEST_F(LessonPlayTest, ALessonBattleKeepsItsLessonUnderTheRollbackSelfTest) {
  constexpr int32_t kGuardingLesson = 1;
  StartLesson(kGuardingLesson, 4, false);
  NetBattleStartOptions options;
  options.check_distance = 4;
  ASSERT_TRUE(StartSelfTestSession(options));
  int32_t result = 0;
  int32_t frames = 0;
  auto step = [&](const FrameInput& in) {
    result = SelfTestPadFrame(in);
    ++frames;
  };
  // The start talk is read under the self-test too: its pages and the
  // fighters' release ride in the state image.
  while (result == 0 && frames < 600 && TutorialManager().Round().header_shown == 0)
    step(frames % 10 == 0 ? ReadingPress() : FrameInput{});
  EXPECT_NE(TutorialManager().Round().header_shown, 0) << "the start talk was read";
  const Script script = {{150, "4"}, {150, "5"}};
  for (const auto& [n, text] : script) {
    FrameInput in;
    std::string reason;
    ASSERT_TRUE(ParsePlayerInput(text, &in.players[0], &reason));
    for (int32_t i = 0; i < n && result == 0; ++i) step(in);
  }
  const std::string error = NetBattle_SyncError();
  const auto* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session());
  const int32_t verified = self_test != nullptr ? self_test->frames_verified() : 0;
  CloseRollbackSession();
  EXPECT_EQ(result, 0) << "frame " << frames << ": " << error;
  EXPECT_EQ(TutorialManager().Round().lesson_result, 1) << "the lesson was cleared under the self-test";
  EXPECT_NE(BtlResult_Get().finish_state, 0) << "and the round ended on it";
  EXPECT_GT(verified, frames - 2 * options.check_distance);
}

}  // namespace
