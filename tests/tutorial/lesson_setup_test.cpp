// The lesson battle's set-up: which fighters a lesson puts in the selection
// records and what the battle must load again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/battle_state.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/lesson_battle_host.h"
#include "support/lesson_selection.h"
#include "support/select_rules.h"
#include "tutorial/lesson_battle_setup.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"

using namespace tutorial;

namespace {

// Each test picks a lesson and asks Tutorial_SetupBattle what must be loaded again, against a host
// that holds the selection records. The answer depends on what earlier calls left in the host and
// in the shared manager, so the order of the calls within a test matters. SetUp builds four
// lessons: 0 and 2 with enemytype 0, 1 and 3 with enemytype 19, and lesson 2 alone has another
// player character. TearDown unbinds the manager while the set still exists and clears the shared
// settings for the next test.
class LessonSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::g_BtlSetting.game_mode = 4;
    core::g_BtlSetting.main_side = 0;
    for (int32_t enemytype : {0, 19, 0, 19}) {
      CTutorialInfo_Item lesson;
      lesson.player = 0;
      lesson.enemy = 1;
      lesson.enemytype = enemytype;
      set_.Info().lessons.push_back(lesson);
    }
    set_.Info().lessons[2].player = 1;
    // Bound last, once the lessons are complete; the manager is given the address of the fixture's
    // own set.
    TutorialManager().Reset(&set_, kLessonKindTutorial);
  }
  void TearDown() override {
    TutorialManager().Reset();
    // The manager is shared by all tests, and the enemy type remembered here would otherwise
    // colour the next test's first set-up.
    TutorialManager().previousEnemyType = 0;
    core::g_BtlSetting.game_mode = 0;
    core::SceneEntryCode = 0;
  }
  int32_t Setup(int32_t lesson, int32_t restart = 0) { return SetupWith(host_, lesson, restart); }
  // Takes the host as a parameter so that the same two steps run against the recording host and
  // the select's own.
  static int32_t SetupWith(TutorialBattleHost& host, int32_t lesson, int32_t restart = 0) {
    TutorialManager().SelectLessonTalk(0, lesson);
    return Tutorial_SetupBattle(host, restart);
  }
  CTutorialChara set_;
  test_support::RecordedLessonSelection host_;
};

TEST_F(LessonSetupTest, SameFightersKeepTheBattleOtherFightersReloadIt) {
  EXPECT_EQ(Setup(0), kLessonSetupReload) << "nothing loaded yet";
  EXPECT_EQ(host_.chara[0], 0);
  EXPECT_EQ(host_.kind[0], 0) << "the player's";
  EXPECT_EQ(host_.chara[1], 1);
  EXPECT_EQ(host_.kind[1], 1) << "the computer's";
  EXPECT_EQ(host_.chara[2], -1) << "no partners";
  EXPECT_EQ(Setup(0), kLessonSetupKeep);
  EXPECT_EQ(Setup(0, 1), kLessonSetupReload) << "the menu's start always reloads";
  // Lesson 2 differs from lesson 0 only in its player character, so that alone forces the reload.
  EXPECT_EQ(Setup(2), kLessonSetupReload) << "another player character";
  EXPECT_EQ(Setup(2), kLessonSetupKeep);
  host_.free_color = 3;
  // Lesson and fighters are the same as in the call before; only the colour differs.
  EXPECT_EQ(Setup(2), kLessonSetupReload) << "the opponent's free colour changed";
  EXPECT_EQ(host_.color[1], 3);
}

TEST_F(LessonSetupTest, TheLessonsOwnAiComesAndGoes) {
  // Uses up the first reload, so that the results below come from the AI alone: lessons 0, 1 and 3
  // share their fighters.
  Setup(0);
  EXPECT_EQ(Setup(1), kLessonSetupLessonAi) << "into a lesson with its own AI";
  // Both lessons have enemytype 19, yet the AI is loaded again, since each lesson has its own
  // file.
  EXPECT_EQ(Setup(3), kLessonSetupLessonAi);
  EXPECT_EQ(Setup(0), kLessonSetupCommonAi) << "out of it: the common AI back";
  EXPECT_EQ(Setup(0), kLessonSetupKeep);
}

// The pause menu's lesson choice carries the set-up out: a lesson AI goes
// into the opponent, new fighters go through the battle preparation.
TEST_F(LessonSetupTest, StartingALessonCarriesTheSetUpOut) {
  CTutorialManager& m = TutorialManager();
  m.SetLessonComFile(1, {'a', 'i'});
  // Puts lesson 0's fighters in place; without it the next start would be a reload and not an AI
  // load.
  Setup(0);
  m.StartSelectedLesson(host_, 1);
  EXPECT_EQ(host_.ai_loads, 1);
  EXPECT_EQ(host_.last_ai, (std::vector<uint8_t>{'a', 'i'}));
  EXPECT_EQ(host_.preparations, 0);
  // The other player character takes the preparation path, which the start of lesson 1 left at 0.
  m.StartSelectedLesson(host_, 2);
  EXPECT_EQ(host_.preparations, 1);
}

// The shell's host writes the select's records: the learner's side for the
// player, the other side for the computer, no partners.
TEST_F(LessonSetupTest, TheSelectsRecordsTakeTheLessonsFighters) {
  selection::LessonSelectionHost select(test_support::PlainSelectRules(), battle::BtlState());
  for (int32_t slot = 0; slot < selection::kSelectSlotCount; ++slot) selection::CharaSelectSlot_Reset(slot);
  // Fills a partner's slot beforehand, so that the -1 expected below shows the set-up emptied it.
  selection::g_CharaSelectSlot[2].chara = 0;
  EXPECT_EQ(SetupWith(select, 2), kLessonSetupReload);
  // Lesson 2 pits character 1 against itself, so only the kind and the team tell the two sides
  // apart.
  EXPECT_EQ(selection::CharaSelectSlot_GetChara(0), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetKind(0), 0);
  EXPECT_EQ(selection::CharaSelectSlot_GetChara(1), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetKind(1), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetTeam(1), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetChara(2), -1);
  // The slots are global and outlive the host, so they are emptied again for later tests.
  for (int32_t slot = 0; slot < selection::kSelectSlotCount; ++slot) selection::CharaSelectSlot_Reset(slot);
}

// The shell's host leads a lesson to the battle preparation with the
// now-loading word set.
TEST_F(LessonSetupTest, TheSelectsHostLeadsToTheBattlePreparation) {
  selection::LessonSelectionHost select(test_support::PlainSelectRules(), battle::BtlState());
  scene::ResetSceneGlobals();
  // Starts from a different scene, so that the check below sees a real change.
  scene::g_SceneControl.scene_no = 40;  // the tutorial menu
  select.GoToBattlePreparation();
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kVsScreen);
  EXPECT_EQ(core::SceneEntryCode, 1);
  EXPECT_EQ(scene::g_SceneWords.vs_start_words[0], 1);
  EXPECT_EQ(scene::g_SceneWords.vs_start_words[1], 0);
  scene::ResetSceneGlobals();
}

}  // namespace
