// Public header of src/battle/records (namespace battle).
// The two frame-by-frame input logs: the replay assist's (a player who takes
// over a side of a played-back replay records there) and the training
// dummy's (the training recorder's recordings). Each log records, or plays
// back, both sides' inputs of every simulated frame into one of ten slots
// (segments) of its own 64 KiB store: four bytes a frame, the two sides'
// 16-bit input words (direction << 8 | buttons).
//
// The battle drives them: the training recorder's slot A runs the assist
// log and slot B the dummy log (battle/input/chara_input.h), the battle's reset
// ends both and empties the assist's segments. The pause menu's recorder
// decisions and the training menu start, rewind and switch them. The
// battle state image keeps the recorder's words, not the logs: a log holds
// the player's recordings, which loading a state must not take back, and
// its users start and rewind its cursor themselves (the assist's restart,
// the training menu).
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlRecordsState;

inline constexpr int32_t kInputLogSlots = 10;
inline constexpr int32_t kInputLogDataBytes = 65536;
// Slot n starts n x 6553 bytes into the data and records at most 1499
// frames, so that slot 9 still ends inside it.
inline constexpr int32_t kInputLogSlotStride = 6553;
inline constexpr int32_t kInputLogSlotFrames = 1499;
// A log counts no further than its data holds.
inline constexpr int32_t kInputLogFullFrames = kInputLogDataBytes / 4;

enum InputLogId : int32_t {
  kInputLogAssist = 0,
  kInputLogDummy = 1,
};

enum InputLogState : int32_t {
  kInputLogOff = 0,
  kInputLogRecording = 1,
  kInputLogPlaying = 2,
};

// A slot's descriptor: the training mode's settings for it, where its
// frames start in the data and how many bytes were recorded.
struct InputLogSlot {
  uint8_t settings[88] = {};
  int32_t start = 0;
  int32_t length = 0;
};

struct InputLog {
  int32_t state = kInputLogOff;
  // While set, each step counts a frame.
  int32_t counting = 0;
  int32_t slot = 0;
  // Frames counted in the slot, frames to play back, frames that may be
  // recorded or played.
  int32_t count = 0;
  int32_t length = 0;
  int32_t maximum = 0;
  // The frame's two input words: written before a recording step, read
  // after a playback step.
  uint16_t input[2] = {0, 0};
  // Set once the log counted as many frames as its data holds.
  int32_t full = 0;
  // The slot in use (-1 before a segment was begun).
  int32_t slot_in_use = -1;
  InputLogSlot slots[kInputLogSlots];
  uint8_t data[kInputLogDataBytes] = {};
};

InputLog& InputLog_Get(BtlRecordsState& records, int32_t id);

// Selects slot n (a negative n keeps the slot) and starts it from its first
// frame: playing, it plays the slot's recorded frames; recording, the slot
// is emptied and records from its start. Returns true (every log has its
// store).
bool InputLog_BeginSegment(BtlRecordsState& records, int32_t id, int32_t n);
// One frame: counts it while counting is on, then plays the frame's input
// words back from the slot or records them into it. False before a
// segment was begun (the input words are then 0). A log that counted
// kInputLogFullFrames frames is full and steps no further.
bool InputLog_Step(BtlRecordsState& records, int32_t id);
bool InputLog_IsFull(BtlRecordsState& records, int32_t id);
// Recording and at the slot's maximum.
bool InputLog_IsRecordFull(BtlRecordsState& records, int32_t id);
// The frame's input word of a side (0 or 1).
uint16_t InputLog_Input(BtlRecordsState& records, int32_t id, int32_t side);
void InputLog_SetInput(BtlRecordsState& records, int32_t id, int32_t side, uint16_t word);
// The word recorded for frame `frame` of slot n (0 past its length).
uint16_t InputLog_RecordedInput(BtlRecordsState& records, int32_t id, int32_t n, int32_t frame, int32_t side);
// The frames recorded in slot n (its length / 4).
int32_t InputLog_SlotFrames(BtlRecordsState& records, int32_t id, int32_t n);
// Back to slot 0's first frame; returns whether counting was on.
int32_t InputLog_Rewind(BtlRecordsState& records, int32_t id);
// Playing and at the last frame to play: counting stops.
bool InputLog_IsAtEnd(BtlRecordsState& records, int32_t id);
// Empties slot n's descriptor (its settings too).
void InputLog_ClearSlot(BtlRecordsState& records, int32_t id, int32_t n);
// Ends the log: off, nothing counted or selected, the input words 0. The
// slots keep what they recorded.
void InputLog_Clear(BtlRecordsState& records, int32_t id);

// The assist log as the replay's controls name it: rewound (the pause
// menu's retry), and its segment list emptied (the battle's reset).
int32_t ReplayRec_Rewind(BtlRecordsState& records);
void ReplaySegmentList_Clear(BtlRecordsState& records);

}  // namespace battle
