/*
 * Run-length codes input bytes into a stream's pairs, one byte a push, and reads back the pair at
 * the playback position.
 */
#include "battle/base/replay_input.h"

#include <cstddef>

namespace battle {

uint8_t ReplayInputStream::PlaybackByte() const {
  if (read_index < 0 || read_index >= EntryCount()) return 0;
  return entries[static_cast<size_t>(read_index) * 2];
}

void InputRle_Push(ReplayInputStream* s, uint8_t byte) {
  const size_t n = s->entries.size();
  // 250 equal pushes give {b, 248}, {b, 2}.
  if (n >= 2 && s->entries[n - 2] == byte && s->entries[n - 1] < kReplayMaxRun) {
    ++s->entries[n - 1];
  } else {
    s->entries.push_back(byte);
    s->entries.push_back(1);
    s->last_index = s->EntryCount() - 1;
  }
  ++s->recorded_frames;
  ++s->recorded_total;
}

}  // namespace battle
