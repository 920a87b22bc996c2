// The lesson manager's progress, the pause menu's lesson actions and the
// hint sets' random pick, on lesson sets built in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/headless_hosts.h"
#include "battle/view.h"
#include "battle/records/battle_random.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/game_file.h"
#include "training/pause_menu.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "support/battle_host_set.h"
#include "support/use_host.h"
#include "support/sys_data.h"

using namespace core;
using namespace battle;
using namespace tutorial;

namespace {

// The battle the menus are shown over: the process's own.
battle::BattleView ShownBattle() { return battle::BattleView(battle::BtlState()); }

CTutorialInfo_SkillItem MoveStep(const char* text) {
  CTutorialInfo_SkillItem s;
  s.exists = true;
  s.kind = kStepMove;
  s.text = text;
  s.mvname = {"Mv_Neutral"};
  return s;
}

CTutorialInfo_SkillItem SpaceStep() {
  CTutorialInfo_SkillItem s;
  s.exists = true;
  s.kind = kStepSpace;
  return s;
}

// Lessons of move A, a space, move B and move C.
CTutorialChara MakeSet(int32_t lessons) {
  CTutorialChara set;
  for (int32_t i = 0; i < lessons; ++i) {
    CTutorialInfo_Item item;
    item.skill = {MoveStep("A"), SpaceStep(), MoveStep("B"), MoveStep("C")};
    set.Info().lessons.push_back(item);
  }
  return set;
}

class LessonManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_BtlSetting.game_mode = 4;
    SceneEntryCode = 0;
    set_ = MakeSet(3);
    manager().Reset(&set_, kLessonKindTutorial);
    TutorialMenu() = CTutorialMenu{};
    test_support::UseHost(&battle::BtlHosts::training, &test_support::TrainingHost());
    test_support::UseHost(&battle::BtlHosts::tutorial, &test_support::LessonHost());
    test_support::UseHost(&battle::BtlHosts::pause_menu, &test_support::PauseMenuHost());
  }
  void TearDown() override {
    BtlState().BtlStateSlotFlags.tutorial_in_save = false;
    manager().Reset();
    TutorialMenu() = CTutorialMenu{};
    test_support::UseHost(&battle::BtlHosts::training, nullptr);
    test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
    test_support::UseHost(&battle::BtlHosts::pause_menu, nullptr);
    g_BtlSetting.game_mode = 0;
    SceneEntryCode = 0;
  }
  static CTutorialManager& manager() { return TutorialManager(); }
  CTutorialChara set_;
};

TEST_F(LessonManagerTest, AWindBackStopsAfterTheSpaceAndMarksWhereItStarted) {
  CTutorialManager& m = manager();
  TutorialRoundState& r = m.Round();
  r.progress[0].status = kStepDone;
  r.progress[2].status = kStepDone;
  m.SetStep(3);
  r.shown_step_index = 3;
  r.progress[3].count = 7;
  r.lesson_result = 2;
  m.ResetProgress(0, 0);
  EXPECT_EQ(m.GetSkillPos(), 2u) << "back to B, never to A";
  EXPECT_EQ(r.progress[0].status, kStepDone) << "A stays done behind the space";
  EXPECT_EQ(r.progress[2].status, 0);
  EXPECT_EQ(r.progress[3].status, kStepWindBackMark);
  EXPECT_EQ(r.progress[3].count, 0);
  EXPECT_EQ(r.shown_step_index, 2u);
  EXPECT_EQ(r.lesson_result, 0);
  // A full reset keeps the mark unless forced.
  m.ResetProgress(1, 0);
  EXPECT_EQ(m.GetSkillPos(), 0u);
  EXPECT_EQ(r.progress[0].status, 0);
  EXPECT_EQ(r.progress[3].status, kStepWindBackMark);
  m.ResetProgress(1, 1);
  EXPECT_EQ(r.progress[3].status, 0);
}

TEST_F(LessonManagerTest, ProgressCopiesFollowThePlayMode) {
  CTutorialManager& m = manager();
  TutorialRoundState& r = m.Round();
  r.progress[0].status = kStepDone;
  m.SetStep(2);
  m.SaveProgress();  // ordinary play: the first copy
  r.playing = 1;
  r.playback_source = kPlaybackExample;
  r.progress[2].status = kStepDone;
  m.SetStep(3);
  m.SaveProgress();  // a playback: the second copy
  EXPECT_EQ(r.saved_step_index[0], 2u);
  EXPECT_EQ(r.saved_step_index[1], 3u);
  m.ResetProgress(1, 1);
  m.RestoreProgress();
  EXPECT_EQ(m.GetSkillPos(), 2u);
  r.assist_mode = 2;
  m.RestoreProgress();
  EXPECT_EQ(m.GetSkillPos(), 3u) << "the assisted try goes on from the example's copy";
  m.ClearProgressCopies();
  m.RestoreProgress();
  EXPECT_EQ(m.GetSkillPos(), 0u) << "nothing done in the copy: from the start";
}

// A mission paused offers its last attempt only when its lesson keeps one
// ("lastattempt_replay"), greyed until an attempt has been recorded, and
// never in the end-of-play menu; chosen, it asks the battle to show it.
TEST_F(LessonManagerTest, AMissionPauseOffersTheLastAttemptItsLessonKeeps) {
  core::SetDataRoot(GAME_DATA_ROOT);
  training::PauseMenu_FreeText();
  struct Case {
    int32_t keeps;      // the lesson's "lastattempt_replay"
    int32_t recorded;   // an attempt is kept
    int32_t is_pause;
    const char* want;   // "" absent, else the item as shown
  };
  const Case cases[] = {
      {1, 1, 1, "on"}, {1, 0, 1, "off"}, {0, 1, 1, ""}, {1, 1, 0, ""},
  };
  auto find = []() -> const training::PauseMenuItem* {
    for (const training::PauseMenuItem& item : training::BtlPauseMenu_Items())
      if (item.kind == training::kPauseViewLastAttempt) return &item;
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keeps << c.recorded << c.is_pause);
    CTutorialManager& m = manager();
    m.Reset(&set_, kLessonKindChallenge);
    const_cast<CTutorialInfo_Item*>(m.GetCurrentLesson())->lastattempt_replay = c.keeps;
    m.Round().last_attempt_available = c.recorded;
    if (c.is_pause != 0) {
      test_support::PauseMenuHost().OpenPauseMenu(ShownBattle(), 0, 6, 0, battle::BtlFrameInput{});
    } else {
      training::PauseRequest request = training::PauseRequest_Init();
      request.mode = 6;
      request.is_pause = 0;
      training::BtlPauseMenu_Open(test_support::TestSysData(), 0, request, nullptr);
    }
    const training::PauseMenuItem* item = find();
    const std::string shown = item == nullptr ? "" : item->enabled ? "on" : "off";
    EXPECT_EQ(shown, c.want);
    training::BtlPauseMenu_CloseGlobal();
    training::BtlPauseMenu_ClearRequest();
  }
  EXPECT_EQ(training::PauseMenu_RequestCodeFor(107), training::kMenuCodeViewLastAttempt);
  core::SetDataRoot("");
}

// Each lesson choice of the pause menu, carried out by the battle's menu
// result, does its action once.
TEST_F(LessonManagerTest, EachLessonChoiceOfThePauseMenuDoesItsActionOnce) {
  CTutorialManager& m = manager();
  TutorialRoundState& r = m.Round();
  struct Case {
    int32_t code;
    void (*prepare)(CTutorialManager&);
    void (*check)(CTutorialManager&);
  };
  const Case cases[] = {
      {training::kMenuCodeLessonRetry,
       [](CTutorialManager& mm) {
         mm.Round().lesson_result = 2;
         mm.SetStep(2);
       },
       [](CTutorialManager& mm) {
         EXPECT_EQ(mm.Round().lesson_result, 0);
         EXPECT_EQ(mm.GetSkillPos(), 0u);
         EXPECT_EQ(mm.Round().lesson_begun, 1);
       }},
      {training::kMenuCodeNextLesson, [](CTutorialManager& mm) { mm.SelectLessonTalk(0, 0); },
       [](CTutorialManager& mm) {
         EXPECT_EQ(mm.GetLessonIndex(), 1) << "one lesson on, not two";
         EXPECT_EQ(mm.Round().lesson_begun, 0);
       }},
      {training::kMenuCodeSelectedLesson, [](CTutorialManager&) { TutorialMenu().chosen_lesson = 2; },
       [](CTutorialManager& mm) { EXPECT_EQ(mm.GetLessonIndex(), 2); }},
      {training::kMenuCodeViewDemo, [](CTutorialManager&) {},
       [](CTutorialManager& mm) {
         EXPECT_EQ(mm.Round().playing, 1);
         EXPECT_EQ(mm.Round().playback_source, kPlaybackExample);
         EXPECT_TRUE(mm.IsPlaybackRunning());
       }},
      {training::kMenuCodeViewLastAttempt,
       [](CTutorialManager& mm) {
         const_cast<CTutorialInfo_Item*>(mm.GetCurrentLesson())->lastattempt_replay = 1;
         mm.Round().last_attempt_available = 1;
       },
       [](CTutorialManager& mm) {
         EXPECT_EQ(mm.Round().playback_source, kPlaybackLastAttempt);
         EXPECT_EQ(mm.Round().replay_at_next_round, 1);
       }},
      {training::kMenuCodeAssistOn, [](CTutorialManager&) {},
       [](CTutorialManager& mm) {
         EXPECT_EQ(mm.Round().assist_mode, 1);
         EXPECT_EQ(mm.GetAssistState(), 1);
       }},
      {training::kMenuCodeAssistOff, [](CTutorialManager& mm) { mm.SetAssistMode(1, 0); },
       [](CTutorialManager& mm) {
         EXPECT_EQ(mm.Round().assist_mode, 0);
         EXPECT_EQ(mm.Round().playing, 0);
       }},
      {training::kMenuCodeAuthoringOpponent, [](CTutorialManager& mm) { mm.SetStep(2); },
       [](CTutorialManager& mm) {
         EXPECT_EQ(mm.GetSkillPos(), 0u);
         EXPECT_EQ(mm.Round().lesson_begun, 1);
       }},
      {training::kMenuCodeAuthoringPlayer, [](CTutorialManager& mm) { mm.SetStep(3); },
       [](CTutorialManager& mm) { EXPECT_EQ(mm.Round().lesson_begun, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    m.Reset(&set_, kLessonKindTutorial);
    TutorialMenu() = CTutorialMenu{};
    SceneEntryCode = 0;
    c.prepare(m);
    BtlMode_ExecuteMenuResult(c.code);
    c.check(m);
    EXPECT_EQ(SceneEntryCode, 1) << "the battle sets the lesson's round up again";
  }
  // Outside the lesson modes the codes are no lesson's.
  g_BtlSetting.game_mode = 3;
  m.Reset(&set_, kLessonKindTutorial);
  SceneEntryCode = 0;
  BtlMode_ExecuteMenuResult(training::kMenuCodeViewDemo);
  EXPECT_EQ(r.playing, 0);
  EXPECT_EQ(SceneEntryCode, 0);
}

TEST_F(LessonManagerTest, NoLastAttemptNoReplay) {
  CTutorialManager& m = manager();
  EXPECT_EQ(m.ViewLastAttempt(), 0);
  EXPECT_EQ(m.Round().playing, 0);
  EXPECT_EQ(SceneEntryCode, 0);
}

TEST_F(LessonManagerTest, NextLessonAtTheLastChangesNothingButThePlayback) {
  CTutorialManager& m = manager();
  m.SelectLessonTalk(0, 2);
  m.Round().playing = 1;
  m.StartNextLesson(test_support::LessonSelection());
  EXPECT_EQ(m.GetLessonIndex(), 2);
  EXPECT_EQ(m.Round().playing, 0);
  EXPECT_EQ(SceneEntryCode, 0);
}

TEST_F(LessonManagerTest, AHintIsPickedOnlyInHintSetsByTheBattlesGenerator) {
  CTutorialManager& m = manager();
  MasterRandSeed(1234);
  EXPECT_EQ(m.PickRandomHint(), 0) << "not a hint set";
  const int32_t next = MasterRandStep();
  MasterRandSeed(1234);
  EXPECT_EQ(next, MasterRandStep()) << "and the generator was not stepped";
  // The same seed picks the same hint: the raw value modulo the lessons.
  m.Reset(&set_, kLessonKindHint);
  for (int32_t seed : {1, 77, 4242}) {
    MasterRandSeed(seed);
    const int32_t expected = MasterRandStep() % 3;
    MasterRandSeed(seed);
    m.Round().progress[1].status = kStepDone;
    EXPECT_EQ(m.PickRandomHint(), 1);
    EXPECT_EQ(m.GetLessonIndex(), expected);
    EXPECT_EQ(m.Round().progress[1].status, 0) << "the hint's progress starts afresh";
  }
  CTutorialChara one = MakeSet(1);
  m.Reset(&one, kLessonKindHint);
  for (int32_t seed = 0; seed < 5; ++seed) {
    MasterRandSeed(seed);
    m.PickRandomHint();
    EXPECT_EQ(m.GetLessonIndex(), 0);
  }
  CTutorialChara none;
  m.Reset(&none, kLessonKindHint);
  EXPECT_EQ(m.PickRandomHint(), 1) << "an empty hint set picks nothing";
}

// A manager reads the mode and the player's side of the battle it is made
// for, whatever the menus' words say meanwhile.
TEST_F(LessonManagerTest, AManagerFollowsTheModeOfItsOwnBattle) {
  const auto own = std::make_unique<BattleState>(HeadlessHosts());
  CTutorialManager m(*own);
  m.Reset(&set_, kLessonKindHint);
  g_BtlSetting.SetMode(1, kSinglePlayNormal);
  BtlSetting(*own).SetMode(0, kSinglePlayTimeAttack);
  EXPECT_TRUE(m.HintStepsRun()) << "the battle's time attack";
  g_BtlSetting.SetMode(0, kSinglePlayTimeAttack);
  BtlSetting(*own).SetMode(1, kSinglePlayNormal);
  EXPECT_FALSE(m.HintStepsRun()) << "the battle's versus";
  // A lesson whose opponent plays from a list takes the input in the
  // battle's lesson modes only.
  set_.Info().lessons[0].enemytype = 255;
  m.Reset(&set_, kLessonKindTutorial);
  g_BtlSetting.SetMode(4, kSinglePlayNormal);
  EXPECT_EQ(m.GetInputControl(), 0) << "the battle's versus";
  BtlSetting(*own).SetMode(4, kSinglePlayNormal);
  g_BtlSetting.SetMode(1, kSinglePlayNormal);
  EXPECT_NE(m.GetInputControl(), 0) << "the battle's lesson";
  m.Reset();
  g_BtlSetting.SetMode(4, kSinglePlayNormal);
}

// The opponent's waiting reversal: a hit or guard reaction marks one only
// when none waits, a knock-down replaces it; taking it gives the lesson's
// command for it and ends the wait, whatever it was.
TEST_F(LessonManagerTest, AReversalWaitsUntilItIsTakenAndGivesTheLessonsCommand) {
  CTutorialManager& m = manager();
  set_.Info().lessons[0].reversal_bound = 105000;
  set_.Info().lessons[0].reversal_down = 203000;
  EXPECT_EQ(m.TakeReversal(), 0) << "none waits";
  m.MarkReversalBound();
  EXPECT_EQ(m.TakeReversal(), 105000);
  EXPECT_EQ(m.TakeReversal(), 0) << "taken once";
  BtlState().BtlTutorialSettings.down_status = 2;
  m.MarkReversalDown();
  EXPECT_EQ(BtlState().BtlTutorialSettings.down_status, 0) << "the scripts' report is used up";
  m.MarkReversalBound();
  EXPECT_EQ(m.Round().pending_reversal, 2) << "a later reel does not replace the knock-down's";
  EXPECT_EQ(m.TakeReversal(), 203000);
  m.MarkReversalBound();
  m.MarkReversalDown();
  EXPECT_EQ(m.TakeReversal(), 203000) << "a knock-down after the reel";
  // A lesson without reversals, and no lesson at all: nothing to enter,
  // and the wait still ends.
  set_.Info().lessons[0].reversal_bound = 0;
  m.MarkReversalBound();
  EXPECT_EQ(m.TakeReversal(), 0);
  EXPECT_EQ(m.Round().pending_reversal, 0);
  m.Reset();
  m.Round().pending_reversal = 1;
  EXPECT_EQ(m.TakeReversal(), 0);
  EXPECT_EQ(m.Round().pending_reversal, 0);
}

// The battle's own image carries the lesson's words, with no block handed
// in: the tutorial slot's image the step word and the pending reversal
// only; every other image of a lesson battle the whole lesson state, so a
// rollback gives back the steps as they were and the talk reader goes on
// in the loaded lesson's talk, where it was.
std::vector<uint8_t> SaveBattle() {
  std::vector<uint8_t> image(kBtlStateBufferSize);
  image.resize(BtlState_Save(false, image.data(), image.size()));
  EXPECT_FALSE(image.empty());
  return image;
}

CTutorialTalk TwoPageTalk(const char* first, const char* second) {
  CTutorialTalk talk;
  for (const char* text : {first, second}) {
    CTutorialTalk_Item item;
    item.kind = kTalkItemMessage;
    item.text = text;
    talk.items.push_back(item);
  }
  return talk;
}

TEST_F(LessonManagerTest, TheBattlesImageGivesBackTheLessonsWords) {
  CTutorialManager& m = manager();
  ASSERT_EQ(&m.Battle(), &BtlState());
  BtlState().BtlStateSlotFlags.tutorial_in_save = true;
  m.Round().step_word = 1;
  m.Round().pending_reversal = 2;
  m.SetStep(2);
  const std::vector<uint8_t> slot = SaveBattle();
  m.Round().step_word = 0;
  m.Round().pending_reversal = 0;
  m.SetStep(0);
  ASSERT_TRUE(BtlState_Load(false, slot.data(), slot.size()));
  EXPECT_EQ(m.Round().step_word, 1);
  EXPECT_EQ(m.Round().pending_reversal, 2);
  EXPECT_EQ(m.GetSkillPos(), 0u) << "the slot's form leaves the steps to the saved progress";

  BtlState().BtlStateSlotFlags.tutorial_in_save = false;
  m.SetLessonTalk(0, 1, TwoPageTalk("one", "two"));
  m.SetLessonTalk(0, 2, TwoPageTalk("three", "four"));
  m.SelectLessonTalk(0, 1);
  const CTutorialTalk* talk = m.TalkReader().talk;
  ASSERT_NE(talk, nullptr);
  m.TalkReader().Start();
  for (int32_t i = 0; i < 30; ++i) m.UpdateTalk(0, 0);
  m.UpdateTalk(0, kTalkInputDecide);
  const battle::BtlTalkPlace place = m.TalkReader().Place();
  m.SetStep(2);
  m.Round().progress[1].status = kStepDone;
  m.Round().failed = 1;
  std::snprintf(m.Round().clear_wait_name, sizeof m.Round().clear_wait_name, "Mv_5A");
  // The knock-down the opponent's scripts reported this frame is taken by
  // the next frame's step pass: a frame stepped again after a load must
  // find it. So must the script input mode that routes the pads.
  BtlState().BtlTutorialSettings.down_status = 2;
  m.SetScriptInputMode(kScriptInputRecord);
  const std::vector<uint8_t> image = SaveBattle();
  EXPECT_GT(image.size(), slot.size());
  // Another lesson and its talk, the progress gone.
  m.SelectLessonTalk(0, 2);
  m.TalkReader().Start();
  m.UpdateTalk(0, 0);
  ASSERT_NE(m.TalkReader().talk, talk);
  m.ResetProgress(1, 1);
  m.Round().clear_wait_name[0] = '\0';
  BtlState().BtlTutorialSettings.down_status = 0;
  m.SetScriptInputMode(kScriptInputNone);
  EXPECT_FALSE(BtlState_Load(false, image.data(), image.size() - 1)) << "a short image is refused";
  EXPECT_EQ(m.GetLessonIndex(), 2) << "and changes nothing";
  ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
  EXPECT_EQ(m.GetSkillPos(), 2u);
  EXPECT_EQ(m.GetLessonIndex(), 1);
  EXPECT_EQ(m.Round().progress[1].status, kStepDone);
  EXPECT_EQ(m.Round().failed, 1);
  EXPECT_STREQ(m.Round().clear_wait_name, "Mv_5A");
  EXPECT_EQ(m.Round().step_word, 1);
  EXPECT_EQ(BtlState().BtlTutorialSettings.down_status, 2);
  EXPECT_EQ(m.GetScriptInputMode(), kScriptInputRecord);
  // The reader reads the loaded lesson's talk again, from where it was.
  EXPECT_EQ(m.TalkReader().talk, talk);
  EXPECT_EQ(std::memcmp(&m.TalkReader().Place(), &place, sizeof place), 0);
  EXPECT_TRUE(m.TalkReader().IsPlaying());
  EXPECT_EQ(SaveBattle(), image) << "nothing else moved";
  BtlState().BtlTutorialSettings.down_status = 0;
}

}  // namespace
