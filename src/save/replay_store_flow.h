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
//   start-up: 20 checks the store without a message; a sound store sets
//             the store-present flag, a missing one is left for the first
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

// Starts a save of one replay: the slot is built from `header` (632 bytes),
// `replay` (its file form) and `stamp`. `input_kind` and `input_mask` (bit
// n: pad n) say who answers the questions. A replay longer than a slot
// holds, or a recording stopped for length, is refused at once (notice 11,
// the flow runs to state -1; false). True when the save started. False
// too, with nothing started, while a flow runs.
bool RepData_BeginReplaySlotSave(int32_t input_kind, int32_t input_mask, bool auto_mode, const RepDataTime& stamp,
                                 const std::vector<uint8_t>& header, const std::vector<uint8_t>& replay,
                                 bool recording_stopped);
// Starts the start-up check (false while a flow runs).
bool RepData_BeginStartupLoad(int32_t input_mask);
// Enters a step: shows its message and starts its file action.
void RepData_RunDialogStep(int32_t step);
// One frame of the flow; its state afterwards.
int32_t UpdateReplayDataDialog();

int32_t RepDataFlow_State();
int32_t RepDataFlow_Step();
// Frames since the current message was opened.
int32_t RepDataFlow_StepFrames();
// The store is known to be there and sound.
bool RepData_StorePresent();
// The store can take replays: false once the start-up check found it of a
// newer game's, or not reading whole and left as it is (a missing store
// takes them: the first save makes it).
bool RepData_StoreTakesReplays();
// The slot the last save went into (-1: none), and what the last flow said
// went wrong (empty when nothing did): the store's file named and why.
int32_t RepDataFlow_SavedSlot();
const std::string& RepDataFlow_Message();
// The flow's message dialog (null before the first message).
scene::CSceneMessageDlg* RepDataFlow_Dialog();
// Draws the flow's message over the screen while one is shown.
void RepDataFlow_Draw();
void RepDataFlow_Reset();

// The message rows; false (and no rows) when the file is missing or holds
// none.
bool SaveLoadReplayText_Load();
int32_t SaveLoadReplayText_Rows();
const char* SaveLoadReplayText_Line(int32_t line);
void SaveLoadReplayText_Free();

}  // namespace save
