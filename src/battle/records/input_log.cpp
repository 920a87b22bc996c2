/*
 * Records and plays back input frames, one word per side, in numbered slots of a log's byte array.
 * InputLog_BeginSegment chooses the slot and prepares it according to the log's state, so the
 * state has to be set first. InputLog_Step then moves the count and copies between the log's input
 * pair and the data: a recording needs the input set before the step, a playback has it ready
 * after.
 */
#include "battle/records/input_log.h"
#include "battle/records/records_state.h"

#include <algorithm>

namespace battle {

namespace {

bool ValidId(int32_t id) { return id == kInputLogAssist || id == kInputLogDummy; }
bool ValidSlot(int32_t n) { return n >= 0 && n < kInputLogSlots; }

// The byte offset of a frame of the slot in use, or -1 when the four bytes
// would not lie inside the data (a slot past 9 or a count past the end).
int32_t FrameOffset(const InputLog& log, int32_t frame) {
  if (!ValidSlot(log.slot_in_use) || frame < 0) return -1;
  // The sum is made in 64 bits so that a large frame number cannot overflow before the range
  // check.
  const int64_t at = int64_t{log.slots[log.slot_in_use].start} + int64_t{frame} * 4;
  if (at < 0 || at + 4 > kInputLogDataBytes) return -1;
  return static_cast<int32_t>(at);
}

// Words are stored high byte first: bytes 0x12, 0x34 read as 0x1234.
uint16_t ReadWord(const InputLog& log, int32_t at) {
  return static_cast<uint16_t>(log.data[at] << 8 | log.data[at + 1]);
}

void WriteWord(InputLog& log, int32_t at, uint16_t word) {
  log.data[at] = static_cast<uint8_t>(word >> 8);
  log.data[at + 1] = static_cast<uint8_t>(word & 0xFF);
}

}  // namespace

// An unknown id gets the assist log here, while the other functions ignore such an id.
InputLog& InputLog_Get(BtlRecordsState& records, int32_t id) { return records.logs[ValidId(id) ? id : kInputLogAssist]; }

bool InputLog_BeginSegment(BtlRecordsState& records, int32_t id, int32_t n) {
  if (!ValidId(id)) return false;
  InputLog& log = records.logs[id];
  // A negative n keeps the slot chosen before.
  if (n >= 0) log.slot = n;
  log.count = 0;
  log.length = 0;
  if (!ValidSlot(log.slot)) {
    log.slot_in_use = -1;
    return true;
  }
  InputLogSlot& slot = log.slots[log.slot];
  if (log.state == kInputLogPlaying) {
    log.slot_in_use = log.slot;
    // The slot's length is in bytes: 400 play as 100 frames.
    log.length = log.maximum = slot.length / 4;
  } else if (log.state == kInputLogRecording) {
    log.slot_in_use = log.slot;
    slot = InputLogSlot{};
    // Set after the reset, which would wipe it.
    slot.start = log.slot * kInputLogSlotStride;
    log.maximum = kInputLogSlotFrames;
  }
  return true;
}

bool InputLog_IsFull(BtlRecordsState& records, int32_t id) {
  if (!ValidId(id)) return false;
  InputLog& log = records.logs[id];
  if (log.full != 0) return true;
  // The flag latches: a new segment puts the count back to 0 but leaves this set until
  // InputLog_Clear.
  if (ValidSlot(log.slot_in_use) && log.count >= kInputLogFullFrames) log.full = 1;
  return log.full != 0;
}

bool InputLog_Step(BtlRecordsState& records, int32_t id) {
  if (!ValidId(id)) return false;
  InputLog& log = records.logs[id];
  if (!ValidSlot(log.slot_in_use)) {
    log.input[0] = log.input[1] = 0;
    return false;
  }
  // The count moves before the access, so a counting step handles the next frame and a step
  // without counting the current one.
  if (log.counting != 0) ++log.count;
  if (InputLog_IsFull(records, id)) return true;
  // A frame whose bytes would fall outside the data is neither read nor
  // written: a slot past its maximum plays neutral input and records
  // nothing rather than another slot's frames.
  const int32_t at = FrameOffset(log, log.count);
  if (log.state == kInputLogPlaying) {
    log.input[0] = log.input[1] = 0;
    if (log.count < log.length && at >= 0) {
      log.input[0] = ReadWord(log, at);
      log.input[1] = ReadWord(log, at + 2);
    }
  } else if (log.state == kInputLogRecording && at >= 0) {
    WriteWord(log, at, log.input[0]);
    WriteWord(log, at + 2, log.input[1]);
    // The length covers frames 0 to count: recording frame 9 makes it 40 bytes, ten frames.
    log.slots[log.slot_in_use].length = log.count * 4 + 4;
  }
  return true;
}

bool InputLog_IsRecordFull(BtlRecordsState& records, int32_t id) {
  if (!ValidId(id)) return false;
  const InputLog& log = records.logs[id];
  return log.state == kInputLogRecording && log.count >= log.maximum;
}

uint16_t InputLog_Input(BtlRecordsState& records, int32_t id, int32_t side) {
  if (!ValidId(id) || side < 0 || side > 1) return 0;
  return records.logs[id].input[side];
}

void InputLog_SetInput(BtlRecordsState& records, int32_t id, int32_t side, uint16_t word) {
  if (!ValidId(id) || side < 0 || side > 1) return;
  records.logs[id].input[side] = word;
}

uint16_t InputLog_RecordedInput(BtlRecordsState& records, int32_t id, int32_t n, int32_t frame, int32_t side) {
  if (!ValidId(id) || !ValidSlot(n) || side < 0 || side > 1 || frame < 0) return 0;
  const InputLog& log = records.logs[id];
  const InputLogSlot& slot = log.slots[n];
  // Bytes past the recorded length may belong to an earlier recording.
  if (frame >= slot.length / 4) return 0;
  // Frame 3 of side 1 lies 14 bytes past the slot's start.
  const int64_t at = int64_t{slot.start} + int64_t{frame} * 4 + side * 2;
  if (at < 0 || at + 2 > kInputLogDataBytes) return 0;
  return ReadWord(log, static_cast<int32_t>(at));
}

int32_t InputLog_SlotFrames(BtlRecordsState& records, int32_t id, int32_t n) {
  if (!ValidId(id) || !ValidSlot(n)) return 0;
  return std::max(records.logs[id].slots[n].length / 4, 0);
}

int32_t InputLog_Rewind(BtlRecordsState& records, int32_t id) {
  if (!ValidId(id)) return 0;
  // The 0 selects slot 0 whatever slot was in use; counting is left as it was and returned.
  InputLog_BeginSegment(records, id, 0);
  return records.logs[id].counting;
}

bool InputLog_IsAtEnd(BtlRecordsState& records, int32_t id) {
  if (!ValidId(id)) return false;
  InputLog& log = records.logs[id];
  // True from the last frame on, not after it: with length 100, from count 99. An empty segment is
  // at its end at once. The query also stops the counting.
  if (log.count + 1 < log.length) return false;
  log.counting = 0;
  return true;
}

void InputLog_ClearSlot(BtlRecordsState& records, int32_t id, int32_t n) {
  if (!ValidId(id) || !ValidSlot(n)) return;
  records.logs[id].slots[n] = InputLogSlot{};
}

// Slots and data stay, so recordings outlive this; with no slot in use, steps give neutral input
// until a segment begins.
void InputLog_Clear(BtlRecordsState& records, int32_t id) {
  if (!ValidId(id)) return;
  InputLog& log = records.logs[id];
  log.state = kInputLogOff;
  log.counting = log.slot = log.count = log.length = log.maximum = log.full = 0;
  log.input[0] = log.input[1] = 0;
  log.slot_in_use = -1;
}

int32_t ReplayRec_Rewind(BtlRecordsState& records) { return InputLog_Rewind(records, kInputLogAssist); }

void ReplaySegmentList_Clear(BtlRecordsState& records) {
  for (int32_t n = 0; n < kInputLogSlots; ++n) InputLog_ClearSlot(records, kInputLogAssist, n);
}

}  // namespace battle
