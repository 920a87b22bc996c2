// Training while the lobby's search waits, in-process over a fake search:
// the notice steps' 60 and 600 frames, the match's 12-frame fade and the
// one hand-over to the match battle, the search messages and failures,
// pausing and resuming, and the losses recorded as the end reason.
#include <gtest/gtest.h>

#include <vector>

#include "netmenu/net_training_wait.h"

namespace netmenu {
namespace training_wait_test {

// Runs NetTrainingWait against a link whose answers are plain fields and whose calls are counted,
// so a test sets an answer, steps frames and reads both sides. The path is searching, fading,
// faded out, handed over; a failed search goes either to a stop that restarts it or to the end of
// the wait, depending on its kind. The fields keep their value until a test changes them, so an
// answer left in place is given again when next asked for.
struct FakeLink : TrainingWaitLink {
  bool SessionLost() override { return session_lost; }
  bool NetworkLost() override { return network_lost; }
  bool StorefrontLost() override { return false; }
  int32_t StepSearch() override {
    ++search_steps;
    // The wait takes 0 as still searching, 1 as a match found and -1 as a search that ended.
    return search;
  }
  int32_t SearchFailKind() override { return fail_kind; }
  int32_t SearchDialogId() override { return dialog; }
  void TearDownSearch() override { ++teardowns; }
  int32_t PollStopped() override { return stopped; }
  bool RestartSearch() override {
    ++restarts;
    return restart_ok;
  }
  void LeaveSession() override { ++leaves; }
  bool TrainingPaused() override { return training_paused; }
  void RequestTrainingPause(bool on) override { pause_requested = on; }
  void PlaySound(int32_t e) override { sounds.push_back(e); }
  void ResetMatchingScreen() override { ++matching_resets; }
  void OpenPrompt() override { ++prompts; }
  void OpenSearchMessage(int32_t id) override { messages.push_back(id); }
  void ClosePrompt() override { ++prompt_closes; }

  bool session_lost = false, network_lost = false;
  int32_t search = 0, fail_kind = 0, dialog = 0, stopped = 0;
  bool restart_ok = true, training_paused = false, pause_requested = false;
  int search_steps = 0, teardowns = 0, restarts = 0, leaves = 0, matching_resets = 0, prompts = 0, prompt_closes = 0;
  std::vector<int32_t> sounds, messages;
};

struct Rig {
  FakeLink link;
  NetTrainingWait wait{link};
  Rig() {
    wait.Start();
    wait.Restart();
  }
  void Frames(int n, TrainingWaitPad pad = {}) {
    for (int i = 0; i < n; ++i) wait.Update(pad);
  }
};

TEST(NetTrainingWait, NoticeStepsAfterSixtyThenSixHundredIdleFrames) {
  Rig r;
  ASSERT_EQ(r.wait.state(), NetTrainingWait::kSearching);
  r.Frames(1);
  EXPECT_EQ(r.link.prompts, 1);
  EXPECT_EQ(r.wait.notice_step(), 1);
  // The frame that opens the prompt is not part of the 60: step 2 comes on frame 61.
  r.Frames(59);
  EXPECT_EQ(r.wait.notice_step(), 1);
  r.Frames(1);
  EXPECT_EQ(r.wait.notice_step(), 2);
  // Touching the pad starts the 600 frames over.
  r.Frames(500);
  TrainingWaitPad touch;
  touch.touched = true;
  r.Frames(1, touch);
  // Without the touch, the 500 idle frames before it would have brought step 3 after about 100 of
  // these.
  r.Frames(599);
  EXPECT_EQ(r.wait.notice_step(), 2);
  r.Frames(1);
  EXPECT_EQ(r.wait.notice_step(), 3);
  EXPECT_EQ(r.wait.idle_frames(), kTrainingIdleFrames);
  // A button answers the window: the notice steps end.
  TrainingWaitPad press;
  press.pushed = true;
  r.Frames(1, press);
  EXPECT_TRUE(r.wait.accepted());
  EXPECT_EQ(r.link.prompt_closes, 1);
  // The answer closes the prompt on its own frame, but the step moves to 5 only on the next.
  r.Frames(1);
  EXPECT_EQ(r.wait.notice_step(), 5);
}

TEST(NetTrainingWait, AFoundMatchFadesTwelveFramesAndHandsOverOnce) {
  Rig r;
  r.Frames(10);
  r.link.search = 1;
  r.Frames(1);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kFading);
  // The found answer is withdrawn and the fade still runs to its end, so the 1 is needed just on
  // the frame that starts it.
  r.link.search = 0;
  r.Frames(11);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kFading);
  EXPECT_FALSE(r.wait.ExitStep(true));
  r.Frames(1);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kFadedOut);
  EXPECT_EQ(r.wait.fade_alpha(), 255);
  EXPECT_EQ(r.link.matching_resets, 1);
  int handed = 0;
  for (int i = 0; i < 5; ++i) handed += r.wait.ExitStep(true) ? 1 : 0;
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kHandedOver);
}

TEST(NetTrainingWait, AFadedOutWaitWithoutAMatchHandsNothingOver) {
  Rig r;
  r.link.search = 1;
  r.Frames(1 + kTrainingFadeFrames);
  ASSERT_EQ(r.wait.state(), NetTrainingWait::kFadedOut);
  // False means no hand-over, but the call still uses up the one chance: the state becomes handed
  // over, so a later true gets nothing.
  EXPECT_FALSE(r.wait.ExitStep(false));
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kHandedOver);
  EXPECT_FALSE(r.wait.ExitStep(true));
}

TEST(NetTrainingWait, SearchEndsByKindAndDialog) {
  struct Case {
    int32_t kind, dialog;
    int32_t state;
    bool message;
    bool cancel_sound;
  };
  const Case cases[] = {
      {3, 20, NetTrainingWait::kStoppedRestart, true, true},
      {3, 19, NetTrainingWait::kStoppedRestart, true, false},
      {3, 22, NetTrainingWait::kStoppedRestart, false, false},
      {8, 0, NetTrainingWait::kStoppedRestart, false, false},
      {4, 193, NetTrainingWait::kEnded, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " dialog " << c.dialog);
    Rig r;
    // The -1 says only that the search ended; the kind and the dialog id, read separately, decide
    // what follows. Kind 3 restarts with or without a message by dialog, while kind 4 leaves the
    // session and ends the wait.
    r.link.search = -1;
    r.link.fail_kind = c.kind;
    r.link.dialog = c.dialog;
    r.Frames(1);
    EXPECT_EQ(r.wait.state(), c.state);
    EXPECT_EQ(r.wait.message_shown(), c.message);
    EXPECT_EQ(r.link.messages.size(), c.message ? 1u : 0u);
    bool cancel = false;
    for (int32_t s : r.link.sounds) cancel = cancel || s == 143;
    EXPECT_EQ(cancel, c.cancel_sound);
    if (c.state == NetTrainingWait::kEnded) {
      EXPECT_EQ(r.wait.end_dialog(), c.dialog);
      EXPECT_EQ(r.wait.end_reason(), kTrainingEndFailed);
      EXPECT_EQ(r.link.leaves, 1);
    } else {
      EXPECT_EQ(r.link.teardowns, 1);
      // Once stopped, the search starts again.
      r.link.search = 0;
      r.link.stopped = 1;
      r.Frames(1);
      EXPECT_EQ(r.wait.state(), NetTrainingWait::kSearching);
    }
  }
}

TEST(NetTrainingWait, PausingAndResumingTearsTheSearchDownOnce) {
  Rig r;
  r.Frames(5);
  r.wait.SetPaused(true, false);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kStopped);
  EXPECT_EQ(r.link.teardowns, 1);
  // From 7 to 6 the queues stay as they were.
  r.wait.SetPaused(false, true);
  // The search was already torn down on the way into the stopped state, so only the state changes;
  // a second teardown would raise the count to 2.
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kStoppedRestart);
  EXPECT_EQ(r.link.teardowns, 1);
  r.wait.SetPaused(false, true);
  EXPECT_EQ(r.link.teardowns, 1);
  r.link.stopped = 1;
  r.Frames(1);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kSearching);
  // One of the two restarts comes from the rig's constructor.
  EXPECT_EQ(r.link.restarts, 2);
  // A restart the flow refuses ends the wait with its dialog.
  r.wait.EnterState(true);
  r.link.restart_ok = false;
  // The stopped answer is still 1, so this frame tries the restart at once and is refused.
  r.Frames(1);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kEnded);
  EXPECT_EQ(r.wait.end_dialog(), kTrainingFailedRestart);
}

TEST(NetTrainingWait, LossesAreRecordedOnceAndTheWaitGoesOn) {
  Rig r;
  r.link.network_lost = true;
  r.Frames(1);
  EXPECT_EQ(r.wait.end_reason(), kTrainingEndNetwork);
  r.link.session_lost = true;
  r.Frames(1);
  // The word keeps the first reason.
  EXPECT_EQ(r.wait.end_reason(), kTrainingEndNetwork);
  EXPECT_EQ(r.wait.state(), NetTrainingWait::kSearching);
  r.wait.ClearEndReason();
  r.Frames(1);
  // Both losses still hold when the word is cleared, and it takes the session's, so that one is
  // checked first.
  EXPECT_EQ(r.wait.end_reason(), kTrainingEndSession);
}

}  // namespace training_wait_test
}  // namespace netmenu
