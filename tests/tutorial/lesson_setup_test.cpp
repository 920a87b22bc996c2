// The lesson battle's set-up: which fighters a lesson puts in the selection
// records and what the battle must load again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/battle_state.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "select/battle_slot_list.h"
#include "select/lesson_battle_host.h"
#include "tutorial/lesson_battle_setup.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"

using namespace tutorial;

namespace {

// Records as the select keeps them; the free colour is what the test says.
class FakeHost : public TutorialBattleHost {
 public:
  int32_t chara[4] = {-1, -1, -1, -1};
  int32_t color[4] = {};
  int32_t kind[4] = {};
  int32_t free_color = 0;
  int32_t ai_loads = 0;
  std::vector<uint8_t> last_ai;
  int32_t preparations = 0;
  int32_t SelectionChara(int32_t slot) override { return chara[slot]; }
  int32_t SelectionColor(int32_t slot) override { return color[slot]; }
  void SetSelection(int32_t slot, int32_t k, int32_t c, int32_t ch, int32_t) override {
    kind[slot] = k;
    color[slot] = c;
    chara[slot] = ch;
  }
  int32_t PickFreeColor(int32_t, int32_t) override { return free_color; }
  void LoadOpponentAi(const std::vector<uint8_t>& text) override {
    ++ai_loads;
    last_ai = text;
  }
  void GoToBattlePreparation() override { ++preparations; }
};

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
    Tutorial_SetBattleHost(&host_);
    TutorialManager().Reset(&set_, kLessonKindTutorial);
  }
  void TearDown() override {
    Tutorial_SetBattleHost(nullptr);
    TutorialManager().Reset();
    TutorialManager().previousEnemyType = 0;
    core::g_BtlSetting.game_mode = 0;
    core::SceneEntryCode = 0;
  }
  int32_t Setup(int32_t lesson, int32_t restart = 0) {
    TutorialManager().SelectLessonTalk(0, lesson);
    return Tutorial_SetupBattle(restart);
  }
  CTutorialChara set_;
  FakeHost host_;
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
  EXPECT_EQ(Setup(2), kLessonSetupReload) << "another player character";
  EXPECT_EQ(Setup(2), kLessonSetupKeep);
  host_.free_color = 3;
  EXPECT_EQ(Setup(2), kLessonSetupReload) << "the opponent's free colour changed";
  EXPECT_EQ(host_.color[1], 3);
}

TEST_F(LessonSetupTest, TheLessonsOwnAiComesAndGoes) {
  Setup(0);
  EXPECT_EQ(Setup(1), kLessonSetupLessonAi) << "into a lesson with its own AI";
  EXPECT_EQ(Setup(3), kLessonSetupLessonAi);
  EXPECT_EQ(Setup(0), kLessonSetupCommonAi) << "out of it: the common AI back";
  EXPECT_EQ(Setup(0), kLessonSetupKeep);
}

// The pause menu's lesson choice carries the set-up out: a lesson AI goes
// into the opponent, new fighters go through the battle preparation.
TEST_F(LessonSetupTest, StartingALessonCarriesTheSetUpOut) {
  CTutorialManager& m = TutorialManager();
  m.SetLessonComFile(1, {'a', 'i'});
  Setup(0);
  m.StartSelectedLesson(1);
  EXPECT_EQ(host_.ai_loads, 1);
  EXPECT_EQ(host_.last_ai, (std::vector<uint8_t>{'a', 'i'}));
  EXPECT_EQ(host_.preparations, 0);
  m.StartSelectedLesson(2);
  EXPECT_EQ(host_.preparations, 1);
}

// The shell's host writes the select's records: the learner's side for the
// player, the other side for the computer, no partners.
TEST_F(LessonSetupTest, TheSelectsRecordsTakeTheLessonsFighters) {
  selection::InstallLessonBattleHost();
  for (int32_t slot = 0; slot < selection::kSelectSlotCount; ++slot) selection::CharaSelectSlot_Reset(slot);
  selection::g_CharaSelectSlot[2].chara = 0;
  EXPECT_EQ(Setup(2), kLessonSetupReload);
  EXPECT_EQ(selection::CharaSelectSlot_GetChara(0), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetKind(0), 0);
  EXPECT_EQ(selection::CharaSelectSlot_GetChara(1), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetKind(1), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetTeam(1), 1);
  EXPECT_EQ(selection::CharaSelectSlot_GetChara(2), -1);
  for (int32_t slot = 0; slot < selection::kSelectSlotCount; ++slot) selection::CharaSelectSlot_Reset(slot);
}

}  // namespace
