// Public header of src/save (namespace save).
// The replay store's dialog flow: every save into "REP-DATA" and the
// start-up check of the store run through one step machine that shows a
// message for each step over the screen (its texts the rows of
// "System/str_jp/SaveLoadReplayText.csv"), does the file action and asks
// the player where there is a choice.
//
//   save:     0 check, 1 read the store and pick the slot, 4 write, 5 done;
//             a store that was there in this run and has gone asks 2
//             "create?" (no asks 3 "give up?", whose no tries again); a
//             store never seen is simply made; a write that fails asks 3
//             too. A replay too long for a slot, a recording stopped for
//             length, a store that does not read whole, one holding
//             replays of a newer format or one whose every slot is
//             protected is refused with notice 11 naming why, and nothing
//             is written (state -1).
//   start-up: 20 checks the store without a message; a sound store is
//             known to be there, a missing one is left for the first
//             save to make (a new player has nothing to lose); a store that
//             does not read whole asks 21 "start a new store?" (yes keeps
//             the old bytes as "REP-DATA.bad" and writes an empty store,
//             23; no asks 22 "go on without?", whose no checks again); a
//             store of a newer format is told (notice 25) and left alone.
//   28        ends the flow: state 0, or -1 when nothing was saved.
//
// In auto mode (a save without questions) every question is answered as
// the safe choice would be and the messages close by themselves. Without
// the text table the messages show no words and the flow still ends.
// Game thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "save/replay_store.h"

namespace scene {
class CSceneMessageDlg;
}

namespace save {

enum RepDataFlowState : int32_t {
  kRepFlowIdle = 0,
  kRepFlowRunning = 1,
  kRepFlowRefused = -1,  // ended with nothing saved
};

enum RepDataFlowStep : int32_t {
  kRepStepSaveCheck = 0,
  kRepStepSaveRead = 1,
  kRepStepSaveMissing = 2,
  kRepStepSaveGiveUp = 3,
  kRepStepSaveWrite = 4,
  kRepStepSaveDone = 5,
  kRepStepRefused = 11,
  kRepStepStartCheck = 20,
  kRepStepStartUnusable = 21,
  kRepStepStartGoOn = 22,
  kRepStepStartCreate = 23,
  kRepStepStartDone = 24,
  kRepStepStartNewer = 25,
  kRepStepFinish = 28,
};

// The rows of the text table by role.
enum RepDataFlowLine : int32_t {
  kRepLineChecking = 0,
  kRepLineCreate = 1,
  kRepLineGiveUp = 2,
  kRepLineSaving = 3,
  kRepLineTooLong = 11,
  kRepLineAutoGiveUp = 14,
  kRepLineGoOnWithout = 19,
  kRepLineCreating = 21,
  kRepLineUnusable = 22,
  kRepLineNewer = 23,
  kRepLineAllProtected = 24,
  kRepLineNotWritten = 25,
};

// Frames an auto-mode message stays before it closes by itself.
inline constexpr int32_t kRepAutoCloseFrames = 60;

// One flow is built by the shell and handed to the screens that save
// replays or check the store (the start-up scene, the replay-save menu, a
// watcher's kept replay); what it knows of the store outlives each run of
// it.
class ReplayStoreFlow {
 public:
  ReplayStoreFlow();
  ReplayStoreFlow(const ReplayStoreFlow&) = delete;
  ReplayStoreFlow& operator=(const ReplayStoreFlow&) = delete;
  ~ReplayStoreFlow();

  // Starts a save of one replay: the slot is built from `header` (632
  // bytes), `replay` (its file form) and `stamp`. `input_kind` and
  // `input_mask` (bit n: pad n) say who answers the questions. A replay
  // longer than a slot holds, or a recording stopped for length, is refused
  // at once (notice 11, the flow runs to state -1; false). True when the
  // save started. False too, with nothing started, while a flow runs.
  bool RepData_BeginReplaySlotSave(int32_t input_kind, int32_t input_mask, bool auto_mode, const RepDataTime& stamp,
                                   const std::vector<uint8_t>& header, const std::vector<uint8_t>& replay,
                                   bool recording_stopped);
  // Starts the start-up check (false while a flow runs).
  bool RepData_BeginStartupLoad(int32_t input_mask);
  // Enters a step: shows its message and starts its file action.
  void RepData_RunDialogStep(int32_t step);
  // One frame of the flow; its state afterwards.
  int32_t UpdateReplayDataDialog();

  int32_t State() const { return flow_.state; }
  int32_t CurrentStep() const { return flow_.step; }
  // Frames since the current message was opened.
  int32_t StepFrames() const { return flow_.step_frames; }
  // The store is known to be there and sound.
  bool StorePresent() const { return standing_ == StoreStanding::kPresent; }
  // The store can take replays: false once the start-up check found it of
  // a newer game's, or not reading whole and left as it is (a missing store
  // takes them: the first save makes it).
  bool StoreTakesReplays() const { return standing_ != StoreStanding::kRefused; }
  // The slot the last save went into (-1: none), and what the last flow
  // said went wrong (empty when nothing did): the store's file named and
  // why.
  int32_t SavedSlot() const { return saved_slot_; }
  const std::string& Message() const { return message_; }
  // The flow's message dialog (null before the first message).
  scene::CSceneMessageDlg* Dialog() const { return dialog_.get(); }
  // Draws the flow's message over the screen while one is shown.
  void Draw() const;
  // Back to a flow that knows nothing of the store (the texts stay).
  void Reset();

  // The message rows; false (and no rows) when the file is missing or
  // holds none.
  bool SaveLoadReplayText_Load();
  int32_t SaveLoadReplayText_Rows() const { return static_cast<int32_t>(rows_.size()); }
  const char* SaveLoadReplayText_Line(int32_t line) const;
  void SaveLoadReplayText_Free();

 private:
  // One run of the flow.
  struct Run {
    int32_t state = kRepFlowIdle;
    int32_t step = kRepStepFinish;
    int32_t next = kRepStepFinish;
    bool closing = false;
    bool auto_mode = false;
    int32_t input_kind = 0;
    int32_t input_mask = 0;
    int32_t step_frames = 0;
    // The save: the slot made ready, the store read into `store` and the
    // slot picked in it (-1 none yet).
    bool saving = false;
    std::vector<uint8_t> prepared;
    std::vector<uint8_t> store;
    int32_t picked = -1;
    bool written = false;
    bool write_failed = false;
    bool exists = false;
    int32_t refusal_line = kRepLineTooLong;
    // The start-up check's read.
    RepDataRead read = RepDataRead::kMissing;
    bool newer = false;
    bool created = false;
  };
  // What is known of the store: not seen yet (or missing), there and
  // sound, or left unable to take replays in this run by the start-up
  // check.
  enum class StoreStanding { kNotSeen, kPresent, kRefused };
  enum class Kind { kProgress, kQuestion, kNotice };

  void Say(const std::string& text);
  void ShowMessage(Kind kind, std::initializer_list<int32_t> lines, const std::string& extra = {});
  bool CloseMessage();
  int32_t Answer() const;
  void Refuse(int32_t line, const std::string& why);
  bool ReadAndPick();
  void PickInEmptyStore();
  bool WriteStore();

  Run flow_;
  // Outlive a run: what the menus read afterwards.
  StoreStanding standing_ = StoreStanding::kNotSeen;
  int32_t saved_slot_ = -1;
  std::string message_;
  std::unique_ptr<scene::CSceneMessageDlg> dialog_;
  std::vector<std::string> rows_;
};

}  // namespace save
