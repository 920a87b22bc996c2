// Public header of src/netmenu (namespace netmenu): training while the
// lobby's search waits for a match.
//
// The search itself is the lobby flow, which goes on under the training
// battle: the wait steps it once a frame through its link, shows the match
// window over the battle (a prompt first, a search message when the search
// stops with one), takes a button press as the player's wish to go to the
// match, asks the training to pause after 600 idle frames once a message
// was shown, stops the search while the training is paused and starts it
// again after, fades the battle out over 12 frames once a match was found
// and then, in the exit step, hands the player to the match battle (exit
// kind 4) exactly once. A lost session, network or storefront is only
// recorded as the end reason (3, 1, 2; 12 for a failed wait), each only
// while that word is still 0: the battle and the menu act on it. Game
// thread only.
#pragma once

#include <cstdint>

namespace netmenu {

// What the wait reads and drives of the game around it.
class TrainingWaitLink {
 public:
  virtual ~TrainingWaitLink() = default;
  // The session or the server was lost; the network; the storefront.
  virtual bool SessionLost() = 0;
  virtual bool NetworkLost() = 0;
  virtual bool StorefrontLost() = 0;
  // One step of the lobby flow's search: 0 while it runs, 1 a match was
  // found, -1 it failed (its fail kind and dialog id tell why).
  virtual int32_t StepSearch() = 0;
  virtual int32_t SearchFailKind() = 0;
  virtual int32_t SearchDialogId() = 0;
  // The search torn down (the lobby left, the session's queues reset).
  virtual void TearDownSearch() = 0;
  // A stopped search that has settled: 1 stopped cleanly, -1 stopped with
  // a failure, 0 not yet.
  virtual int32_t PollStopped() = 0;
  // The search started again; false when the flow cannot.
  virtual bool RestartSearch() = 0;
  virtual void LeaveSession() = 0;
  // The training battle is in its pause state; its pause asked for.
  virtual bool TrainingPaused() = 0;
  virtual void RequestTrainingPause(bool on) = 0;
  virtual void PlaySound(int32_t element) = 0;
  virtual void ResetMatchingScreen() = 0;
  // The match window over the battle: the prompt, a search message for a
  // dialog id (300 frames), the slide out.
  virtual void OpenPrompt() = 0;
  virtual void OpenSearchMessage(int32_t dialog_id) = 0;
  virtual void ClosePrompt() = 0;
};

// The pad of the local player in one frame.
struct TrainingWaitPad {
  // A direction or any held button but the pause button.
  bool touched = false;
  // A button pushed this frame.
  bool pushed = false;
};

inline constexpr int32_t kTrainingNoticeFrames = 60;
inline constexpr int32_t kTrainingIdleFrames = 600;
inline constexpr int32_t kTrainingFadeFrames = 12;
inline constexpr int32_t kTrainingFailedRestart = 23;
// The end reason words.
inline constexpr int32_t kTrainingEndSession = 3;
inline constexpr int32_t kTrainingEndNetwork = 1;
inline constexpr int32_t kTrainingEndStorefront = 2;
inline constexpr int32_t kTrainingEndFailed = 12;

class NetTrainingWait {
 public:
  enum State : int32_t {
    kOff = 0, kStarting = 1, kSearching = 2, kFading = 3, kFadedOut = 4, kHandedOver = 5,
    kStoppedRestart = 6, kStopped = 7, kEnded = 8,
  };

  explicit NetTrainingWait(TrainingWaitLink& link) : link_(link) {}

  void Start();
  void Reset();
  void Update(const TrainingWaitPad& pad);
  // The training's pause state, each battle frame.
  void SetPaused(bool paused, bool resume);
  void Restart();
  void Fail(int32_t dialog);
  // Stops the search: resume 1 leaves it to be started again (state 6),
  // 0 stopped (7).
  void EnterState(bool resume);
  // The window step; true once the window has been answered.
  bool StepWindow(const TrainingWaitPad& pad);
  // Run where the next scene is chosen: true on the one frame the faded
  // out wait hands over to the match battle (exit kind 4).
  bool ExitStep(bool match_found);

  int32_t state() const { return state_; }
  int32_t notice_step() const { return notice_step_; }
  int32_t window_step() const { return window_step_; }
  int32_t idle_frames() const { return idle_; }
  int32_t fade_alpha() const;
  bool accepted() const { return accepted_; }
  bool message_shown() const { return message_shown_; }
  int32_t end_dialog() const { return end_dialog_; }
  // The online flow's end reason word; the menu reads and clears it.
  int32_t end_reason() const { return end_reason_; }
  void ClearEndReason() { end_reason_ = 0; }
  bool paused() const { return paused_; }
  bool searching() const { return state_ == kSearching || state_ == kStoppedRestart; }

 private:
  void CheckLoss();
  void StepNotice(const TrainingWaitPad& pad);
  void StepSearch();
  void SetEndReason(int32_t reason) {
    if (end_reason_ == 0) end_reason_ = reason;
  }

  TrainingWaitLink& link_;
  int32_t state_ = kOff;
  int32_t window_step_ = 0;
  int32_t end_dialog_ = 0;
  bool accepted_ = false;
  bool message_shown_ = false;
  int32_t notice_step_ = 0;
  int32_t notice_frames_ = 0;
  int32_t idle_ = 0;
  bool paused_ = false;
  bool pause_raised_ = false;
  int32_t fade_frames_ = -1;
  int32_t end_reason_ = 0;
};

}  // namespace netmenu
