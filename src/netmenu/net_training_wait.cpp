/*
 * Runs the opponent search under a training battle as a state machine that Update steps once a
 * frame. Start only arms it: the search begins when Restart is called, or when SetPaused with
 * resume moves it to kStoppedRestart, whose poll then restarts it. A frame steps the notice first,
 * then the window while searching, then the state itself, so a press the window takes reaches the
 * notice one frame later. The steps share accepted_, set by the window, and message_shown_, set by
 * a stopped search. A finished fade leaves kFadedOut for ExitStep to use up.
 */
#include "netmenu/net_training_wait.h"

#include <algorithm>

namespace netmenu {

namespace {

constexpr int32_t kSeReady = 151;
constexpr int32_t kSeCancel = 143;
constexpr int32_t kSeWindowOpen = 153;
constexpr int32_t kSeWindowChime = 275;
// The search messages that stop the search with a word for the player, and
// the one that stops it without.
constexpr int32_t kQuietStopDialog = 22;
constexpr int32_t kNoOpponentDialog = 20;
constexpr int32_t kFailKindSearch = 3;
constexpr int32_t kFailKindStopped = 8;

}  // namespace

// end_reason_ is left alone here and in Reset. Only ClearEndReason puts it back to 0, so a reason
// nobody has read yet outlives a new start.
void NetTrainingWait::Start() {
  state_ = kStarting;
  notice_step_ = 0;
  notice_frames_ = 0;
  idle_ = 0;
  accepted_ = message_shown_ = false;
  paused_ = false;
  pause_raised_ = false;
  fade_frames_ = -1;
  window_step_ = 0;
}

void NetTrainingWait::Reset() {
  state_ = kOff;
  window_step_ = 0;
  notice_step_ = notice_frames_ = idle_ = 0;
  accepted_ = message_shown_ = paused_ = pause_raised_ = false;
  fade_frames_ = -1;
  end_dialog_ = 0;
}

int32_t NetTrainingWait::fade_alpha() const {
  // With no fade counting, the state alone decides, so black holds after the last fade frame and
  // past the hand-over. While counting, frame 1 gives 255 / 12 = 21, frame 6 gives 127 and frame
  // 11 gives 233.
  if (fade_frames_ < 0) return state_ == kFadedOut || state_ == kHandedOver ? 255 : 0;
  return std::min(255, fade_frames_ * 255 / kTrainingFadeFrames);
}

void NetTrainingWait::CheckLoss() {
  if (link_.SessionLost()) {
    SetEndReason(kTrainingEndSession);
  } else if (link_.NetworkLost()) {
    SetEndReason(kTrainingEndNetwork);
  } else if (link_.StorefrontLost()) {
    SetEndReason(kTrainingEndStorefront);
  }
}

// kEnded stays until Start or Reset: EnterState, SetPaused and Restart do not leave it. A loss
// that CheckLoss recorded earlier in the frame keeps its reason, and the 12 set here is then
// dropped.
void NetTrainingWait::Fail(int32_t dialog) {
  end_dialog_ = dialog;
  notice_step_ = 0;
  accepted_ = message_shown_ = false;
  state_ = kEnded;
  SetEndReason(kTrainingEndFailed);
  link_.LeaveSession();
}

void NetTrainingWait::EnterState(bool resume) {
  if (state_ == kEnded) return;
  const int32_t target = resume ? kStoppedRestart : kStopped;
  if (state_ == target) return;
  const int32_t other = resume ? kStopped : kStoppedRestart;
  // Between the two stopped states nothing is torn down twice: the queues
  // stay as they were.
  if (state_ != other) link_.TearDownSearch();
  state_ = target;
}

void NetTrainingWait::SetPaused(bool paused, bool resume) {
  paused_ = paused;
  if (state_ == kEnded) return;
  // A call that agrees with the present direction changes nothing, so this can run each frame.
  // From kStarting with resume true it enters kStoppedRestart.
  if (searching() != resume) EnterState(resume);
}

void NetTrainingWait::Restart() {
  switch (state_) {
    case kSearching: return;
    case kStarting:
    case kStoppedRestart:
      if (!link_.RestartSearch()) {
        Fail(kTrainingFailedRestart);
        return;
      }
      state_ = kSearching;
      window_step_ = 0;
      return;
    default: EnterState(true); return;
  }
}

bool NetTrainingWait::StepWindow(const TrainingWaitPad& pad) {
  switch (window_step_) {
    case 0:
      link_.OpenPrompt();
      link_.PlaySound(kSeWindowOpen);
      link_.PlaySound(kSeWindowChime);
      notice_step_ = 1;
      notice_frames_ = 0;
      window_step_ = 1;
      return false;
    case 1:
      if (paused_ || !pad.pushed) return false;
      link_.ClosePrompt();
      link_.PlaySound(kSeReady);
      accepted_ = true;
      window_step_ = 2;
      return true;
    default: return true;
  }
}

// Steps 1 to 4 wait for 60 frames, 600 idle frames, a search message and the pause taking hold; 5
// is the end. A message that comes before the idle count is full ends the notice without a pause
// request.
void NetTrainingWait::StepNotice(const TrainingWaitPad& pad) {
  if (pad.touched) idle_ = 0;
  switch (notice_step_) {
    case 1:
      if (accepted_) {
        notice_step_ = 5;
      } else if (++notice_frames_ >= kTrainingNoticeFrames) {
        notice_step_ = 2;
        idle_ = 0;
      }
      return;
    case 2:
      if (accepted_ || message_shown_) {
        notice_step_ = 5;
      } else if (!pad.touched && ++idle_ >= kTrainingIdleFrames) {
        idle_ = kTrainingIdleFrames;
        notice_step_ = 3;
      }
      return;
    case 3:
      if (accepted_) {
        notice_step_ = 5;
      } else if (message_shown_) {
        link_.RequestTrainingPause(true);
        pause_raised_ = true;
        notice_step_ = 4;
      }
      return;
    case 4:
      if (accepted_) {
        notice_step_ = 5;
      } else if (link_.TrainingPaused()) {
        link_.RequestTrainingPause(false);
        pause_raised_ = false;
        notice_step_ = 5;
      }
      return;
    default: return;
  }
}

void NetTrainingWait::StepSearch() {
  if (link_.StepSearch() == 0) return;
  // The flow is stepped once more on the frame it ended; that step's
  // result decides.
  const int32_t result = link_.StepSearch();
  if (result == 1) {
    // Step 0 keeps the notice from asking for a pause during the fade.
    notice_step_ = 0;
    accepted_ = message_shown_ = false;
    fade_frames_ = 0;
    state_ = kFading;
    return;
  }
  if (result != -1) return;
  const int32_t kind = link_.SearchFailKind();
  if (kind == kFailKindSearch) {
    const int32_t dialog = link_.SearchDialogId();
    if (dialog != kQuietStopDialog) {
      link_.OpenSearchMessage(dialog);
      message_shown_ = true;
      if (dialog == kNoOpponentDialog) link_.PlaySound(kSeCancel);
    }
    // The rewound window step opens the prompt again once the search has restarted. Until then the
    // window is not stepped, but the notice is, and it reads message_shown_ there.
    window_step_ = 0;
    EnterState(true);
  } else if (kind == kFailKindStopped) {
    window_step_ = 0;
    EnterState(true);
  } else {
    Fail(link_.SearchDialogId());
  }
}

void NetTrainingWait::Update(const TrainingWaitPad& pad) {
  if (state_ == kOff) return;
  StepNotice(pad);
  // The window opens on the frame after the search began; the notice's 60
  // frames count from the next one.
  if (state_ == kSearching) StepWindow(pad);
  switch (state_) {
    case kStarting: CheckLoss(); return;
    case kSearching:
      CheckLoss();
      StepSearch();
      return;
    case kFading:
      if (++fade_frames_ >= kTrainingFadeFrames) {
        fade_frames_ = -1;
        link_.ResetMatchingScreen();
        state_ = kFadedOut;
      }
      return;
    case kStoppedRestart: {
      CheckLoss();
      const int32_t stopped = link_.PollStopped();
      if (stopped == -1) {
        Fail(link_.SearchDialogId());
      } else if (stopped == 1) {
        Restart();
      }
      return;
    }
    case kStopped:
      CheckLoss();
      if (link_.PollStopped() == -1) Fail(link_.SearchDialogId());
      return;
    default: return;
  }
}

bool NetTrainingWait::ExitStep(bool match_found) {
  if (state_ != kFadedOut) return false;
  // The state moves on even when match_found is false, so a second call returns false whatever it
  // is given.
  state_ = kHandedOver;
  return match_found;
}

}  // namespace netmenu
