// A lesson's end in the finish sequence with the modes' own host: the end
// talk plays before the lesson is handed over, the tutorial's all-cleared
// message shows once when the lesson cleared its filter, and the talk
// reader pages, goes back and skips as the player asks.
#include <gtest/gtest.h>

#include "battle/battle_finish.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_state.h"
#include "battle/records/frame_input.h"
#include "core/battle_setting.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_talk.h"
#include "support/battle_host_set.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;
using namespace tutorial;

namespace {

CTutorialTalk_Item Message(const char* text) {
  CTutorialTalk_Item item;
  item.kind = kTalkItemMessage;
  item.text = text;
  return item;
}

CTutorialTalk TwoPages() {
  CTutorialTalk talk;
  talk.items = {Message("one"), Message("two")};
  return talk;
}

// Frames (at least one) until the message window waits for the player.
void UntilWaiting(CTutorialTalkReader& reader) {
  reader.Update(0, 0);
  for (int32_t i = 0; i < 40 && reader.Place().message.state != kTalkWindowWaiting; ++i) reader.Update(0, 0);
  ASSERT_EQ(reader.Place().message.state, kTalkWindowWaiting);
}

TEST(TutorialTalkReader, PagesOnDecideAndFinishesOnceBothWindowsClosed) {
  const CTutorialTalk talk = TwoPages();
  CTutorialTalkReader reader;
  reader.SetTalk(&talk);
  EXPECT_EQ(reader.Place().page_count, 2);
  EXPECT_FALSE(reader.IsPlaying()) << "nobody started it";
  EXPECT_EQ(reader.Update(0, kTalkInputDecide), 0);
  reader.Start();
  UntilWaiting(reader);
  EXPECT_EQ(reader.Place().page, 1);
  EXPECT_FALSE(reader.GoBack(false)) << "nothing before the first page";
  // A push on the frame the message settles is not taken; then it waits.
  for (int32_t i = 0; i < 30; ++i) reader.Update(0, 0);
  EXPECT_EQ(reader.Place().item_index, 0);
  reader.Update(0, kTalkInputDecide);
  UntilWaiting(reader);
  EXPECT_EQ(reader.Place().page, 2);
  // Cancel goes back to the first page.
  reader.Update(0, kTalkInputCancel);
  UntilWaiting(reader);
  EXPECT_EQ(reader.Place().item_index, 0);
  EXPECT_EQ(reader.Place().page, 1);
  reader.Update(0, kTalkInputDecide);
  UntilWaiting(reader);
  reader.Update(0, kTalkInputDecide);
  int32_t frames = 0;
  while (reader.IsPlaying() && frames < 100) {
    reader.Update(0, 0);
    ++frames;
  }
  EXPECT_TRUE(reader.IsFinished());
  EXPECT_LE(frames, 17) << "the windows close in 16 steps";
}

TEST(TutorialTalkReader, StartSkipsToTheEndAndAWaitHoldsItsFrames) {
  CTutorialTalk talk = TwoPages();
  CTutorialTalk_Item wait;
  wait.kind = kTalkItemWait;
  wait.values[0] = 30;
  talk.items.insert(talk.items.begin(), wait);
  CTutorialTalkReader reader;
  reader.SetTalk(&talk);
  reader.Start();
  for (int32_t i = 0; i < 29; ++i) reader.Update(0, 0);
  EXPECT_EQ(reader.Place().item_index, 0);
  reader.Update(0, 0);
  EXPECT_EQ(reader.Place().item_index, 1);
  UntilWaiting(reader);
  reader.Update(0, kTalkInputStart);
  EXPECT_EQ(reader.Place().item_index, kTalkSkipped);
  for (int32_t i = 0; i < 40 && reader.IsPlaying(); ++i) reader.Update(0, 0);
  EXPECT_TRUE(reader.IsFinished());
}

class LessonEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tutorial_ResetAll();
    TutorialMenu() = CTutorialMenu{};
    test_support::UseHost(&battle::BtlHosts::training, &test_support::TrainingHost());
    test_support::UseHost(&battle::BtlHosts::tutorial, &test_support::LessonHost());
    test_support::UseHost(&battle::BtlHosts::pause_menu, &test_support::PauseMenuHost());
    BtlResult_Reset();
    BtlRound_TakeLessonEndRequest();
    g_BtlSetting.SetMode(4, -1);
    g_BtlSetting.SetMainSide(1);
  }
  void TearDown() override {
    test_support::UseHost(&battle::BtlHosts::training, nullptr);
    test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
    test_support::UseHost(&battle::BtlHosts::pause_menu, nullptr);
    Tutorial_ResetAll();
    TutorialMenu() = CTutorialMenu{};
    g_BtlSetting.SetMode(0, 0);
    g_BtlSetting.SetMainSide(0);
    BtlResult_Reset();
  }
  static void EnterLessonEnd() {
    BtlResultRecord& r = BtlResult_Get();
    r.finish_state = 204;
    r.entry_flag = 1;
    r.once_flag = 1;
    r.wait = 0;
  }
  // Finish steps (with the lesson's frame step before each, as the battle
  // frame runs it) until the state leaves `state`; the steps taken.
  static int32_t Steps(int32_t state, int32_t limit, int32_t pushes = 0) {
    int32_t n = 0;
    while (BtlResult_Get().finish_state == state && n < limit) {
      // The lesson's frame step with the player's pushes.
      TutorialManager().UpdateTalk(0, pushes);
      BtlFinish_Update();
      ++n;
    }
    return n;
  }
};

TEST_F(LessonEndTest, TheEndTalkPlaysBeforeTheLessonIsHandedOver) {
  TutorialManager().SetLessonTalk(1, 0, TwoPages());
  EnterLessonEnd();
  // Nobody pages: the talk holds the lesson's end.
  EXPECT_EQ(Steps(204, 300), 300);
  EXPECT_TRUE(TutorialManager().TalkReader().IsPlaying());
  EXPECT_EQ(TutorialManager().GetTalkRow(), 1);
  // The battle frame's lesson step takes the talk's frame too.
  const int32_t frames = TutorialManager().TalkReader().Place().item_frames;
  BtlProc_Tutorial().UpdateTutorialLesson(BattleView(BtlState()), BtlFrameInput{});
  EXPECT_EQ(TutorialManager().TalkReader().Place().item_frames, frames + 1);
  Steps(204, 300, kTalkInputDecide);
  EXPECT_EQ(BtlResult_Get().finish_state, 205);
  EXPECT_TRUE(TutorialManager().TalkReader().IsFinished());
  Steps(205, 10);
  EXPECT_EQ(BtlResult_Get().finish_state, 206);
  EXPECT_EQ(BtlRound_TakeLessonEndRequest(), 1) << "the main side is side 1";
  EXPECT_EQ(BtlRound_TakeLessonEndRequest(), -1);
}

// The battle frame's lesson step pages the talk on the main side's decide,
// from a pad button or from a keyboard player's key block alike; without a
// push it waits.
TEST_F(LessonEndTest, TheTalkPagesOnThePadsDecideAndOnTheKeyboardsAlike) {
  enum Source { kNone, kPad, kKeyboard };
  for (const Source source : {kNone, kPad, kKeyboard}) {
    SCOPED_TRACE(source);
    Tutorial_ResetAll();
    TutorialManager().SetLessonTalk(1, 0, TwoPages());
    TutorialManager().SelectLessonTalk(1, -1);
    TutorialManager().TalkReader().Start();
    BtlFrameInput input;
    input.players[1].pad = 0;
    input.attack_bits[0][3] = 8;  // the decide button carries D
    int32_t frame = 0;
    for (; frame < 400 && TutorialManager().TalkReader().IsPlaying(); ++frame) {
      const bool pressed = frame % 20 == 19;
      input.key_buttons[0] = source == kKeyboard && pressed ? 8 : 0;
      BtlState().SideLines[1].entries[0].buttons[3] = source == kPad && pressed ? 1 : 0;
      BtlProc_Tutorial().UpdateTutorialLesson(BattleView(BtlState()), input);
    }
    BtlState().SideLines[1].entries[0].buttons[3] = 0;
    EXPECT_GT(frame, 20) << "the talk played";
    EXPECT_EQ(TutorialManager().TalkReader().IsPlaying(), source == kNone);
  }
}

TEST_F(LessonEndTest, ALostLessonOrOneWithoutATalkGoesStraightOn) {
  TutorialManager().SetLessonTalk(1, 0, TwoPages());
  EnterLessonEnd();
  BtlResult_Get().main_lost = 1;
  EXPECT_EQ(Steps(204, 10), 1);
  EXPECT_FALSE(TutorialManager().TalkReader().IsPlaying());
  Tutorial_ResetAll();
  BtlResult_Reset();
  EnterLessonEnd();
  EXPECT_EQ(Steps(204, 10), 1);
  EXPECT_EQ(BtlResult_Get().finish_state, 205);
}

TEST_F(LessonEndTest, ClearingAFiltersLastLessonShowsItsMessageOnce) {
  CTutorialMenu& menu = TutorialMenu();
  menu.has_lesson_set = true;
  CTutorialInfo_ItemFilter filter;
  filter.filter = 3;
  filter.compmessage = "All clear!";
  menu.filters = {CTutorialInfo_ItemFilter{}, filter};
  menu.filter_cursor = 1;
  menu.lessons = {{3, 1}, {3, 10}, {4, 0}};
  ASSERT_EQ(TutorialMenu_GetCurrentFilter(), &menu.filters[1]);
  int32_t lessons = 0, cleared = 0;
  EXPECT_EQ(TutorialMenu_CountCleared(3, &lessons, &cleared), 10);
  EXPECT_EQ(lessons, 2);
  EXPECT_EQ(TutorialMenu_CountCleared(0, &lessons, &cleared), 0);
  EnterLessonEnd();
  Steps(204, 10);
  ASSERT_EQ(BtlResult_Get().finish_state, 207);
  EXPECT_EQ(menu.all_cleared, 1);
  Steps(207, 1);
  scene::CSceneMessageDlg& dialog = TutorialManager().LessonDialog();
  EXPECT_FALSE(dialog.IsIdle());
  EXPECT_EQ(dialog.kind, scene::kDlgCustomChoices);
  EXPECT_EQ(dialog.MessageLineCount(), 1);
  // The message stays until it is answered.
  EXPECT_EQ(Steps(207, 100), 100);
  dialog.Close(true);
  Steps(207, 10);
  EXPECT_EQ(BtlResult_Get().finish_state, 205);
  // The next lesson end of the same filter shows nothing more.
  BtlResult_Reset();
  EnterLessonEnd();
  Steps(204, 10);
  EXPECT_EQ(BtlResult_Get().finish_state, 205);
  // Challenges (game mode 5) never show it.
  TutorialManager().allClearedAnnounced = 0;
  g_BtlSetting.SetMode(5, -1);
  BtlResult_Reset();
  EnterLessonEnd();
  Steps(204, 10);
  EXPECT_EQ(BtlResult_Get().finish_state, 205);
}

}  // namespace
