// The character select's lesson select: the lesson launcher opens the
// chosen fighter's challenges (demo_a's, of the demo data set) with the
// select's values, and the lesson menu's decision ends it: a lesson chosen
// keeps the set bound for the battle, backing out ends every lesson.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "demo_lesson_world.h"
#include "fixed_font.h"
#include "tutorial/select_lessons.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"

using namespace tutorial;

namespace {

// A panel that draws, plays and holds nothing. Open answers false and Step -1, and neither
// out-parameter of Step is written.
struct PlainStagePanel : LessonStagePanel {
  bool Open(int32_t, int32_t, int32_t, int32_t) override { return false; }
  int32_t Step(int32_t*, int32_t*) override { return -1; }
  void Draw() override {}
  void Release() override {}
  void PlayMusic(int32_t) override {}
};

class SelectLessonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside the loader would only leave the loader; the macro ends SetUp as well,
    // and gtest then skips the test body but still runs TearDown.
    ASSERT_NO_FATAL_FAILURE(LoadDemoLessonWorld(set_));
    LessonLauncher().Reset();
  }
  void TearDown() override {
    // The launcher is shared by the whole program, so a test that stopped midway at an ASSERT must
    // not hand its state to the next one.
    LessonLauncher().Reset();
    ReleaseDemoLessonWorld();
  }
  CTutorialChara set_;
};

TEST_F(SelectLessonsTest, TheChosenFightersChallengesOpenAndTheMenuDecides) {
  PlainStagePanel panel;
  lesson_test::RecordingOps ops;
  SelectLessonLauncher select(LessonLauncher(), TutorialManager(), panel, ops);
  const CTutorialMenuLesson& l = LessonLauncher();
  // The same select runs both rounds. With the chosen outcome first, the second Start begins while
  // the first round's set is still bound.
  for (const int32_t outcome : {kMenuOutcomeChosen, kMenuOutcomeLeft}) {
    SCOPED_TRACE(outcome);
    // Start has to write the 0 expected below; a value left from the previous round would hide a
    // missing write.
    TutorialManager().chosenCharacter = -1;
    select.Start(0);
    EXPECT_EQ(l.lesson_set, 0) << "demo_a's own set";
    EXPECT_EQ(l.play_kind, 1) << "challenges";
    EXPECT_EQ(l.fade_kind, 0);
    EXPECT_EQ(l.start_at_once, 0) << "its menu opens";
    EXPECT_EQ(l.priority, 999);
    EXPECT_EQ(l.stage_panel, &panel);
    EXPECT_EQ(TutorialManager().chosenCharacter, 0) << "the challenges are fought with the fighter chosen";
    int32_t r = SelectLessons::kRunning;
    // The 1 ms sleep lets the wait last at least five seconds of real time, and the step limit
    // turns a stuck launcher into a failed assert instead of a hang.
    for (int32_t i = 0; i < 5000 && l.state != kLauncherMenu && r == SelectLessons::kRunning; ++i) {
      r = select.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(l.state, kLauncherMenu);
    EXPECT_EQ(r, SelectLessons::kRunning) << "nothing is decided while the menu is up";
    ASSERT_NE(TutorialMenu().set, nullptr);
    EXPECT_EQ(TutorialMenu().set, &TutorialChara_GetSet(0));
    EXPECT_GT(TutorialMenu().ItemCount(), 0) << "demo_a's challenges are listed";
    EXPECT_EQ(TutorialManager().GetLessonKind(), kLessonKindChallenge);
    for (int32_t i = 0; i < 30 && r == SelectLessons::kRunning; ++i) {
      select.Step();
      select.Draw();
    }
    EXPECT_FALSE(ops.ops.empty()) << "the menu is drawn over the select";
    // Written directly in place of a player's input; Step then has 60 calls to notice it and
    // return something other than kRunning.
    TutorialMenu().outcome = outcome;
    for (int32_t i = 0; i < 60 && r == SelectLessons::kRunning; ++i) r = select.Step();
    EXPECT_EQ(r, outcome == kMenuOutcomeChosen ? SelectLessons::kChosen : SelectLessons::kCancelled);
    EXPECT_EQ(l.state, kLauncherIdle);
    if (outcome == kMenuOutcomeChosen) {
      EXPECT_EQ(TutorialMenu().set, &TutorialChara_GetSet(0)) << "the set stays for the battle";
    } else {
      EXPECT_EQ(TutorialMenu().set, nullptr) << "every lesson ends";
    }
  }
}

}  // namespace
