// Public header of src/battle/base (namespace battle).
// A recorded match's input as data: per round the seeds and the values it
// starts from, and every fighter's input bytes run-length coded. The
// battle's recorder (battle/replay_recorder.h) fills and plays it and the
// replay file (replay_file.h) gives it its byte form; this is the record
// alone, which neither needs the battle to hold or read.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

// The battle's replay mode: a match being recorded, one being played back
// (0: neither).
inline constexpr int32_t kReplayModeRecord = 1;
inline constexpr int32_t kReplayModePlayback = 2;

inline constexpr int kReplayMaxRun = 248;
struct ReplayInputStream {
  std::vector<uint8_t> entries;  // pairs {input byte, run 1..248}
  int32_t last_index = -1;
  int32_t recorded_frames = 0, recorded_total = 0;
  int32_t read_index = 0, run_counter = 0, played_frames = 0;
  int32_t EntryCount() const { return static_cast<int32_t>(entries.size() / 2); }
  // The byte at the read index; 0 past the end.
  uint8_t PlaybackByte() const;
};
void InputRle_Push(ReplayInputStream* stream, uint8_t byte);
// What a round starts from beyond its seeds: the values that carry over
// from the rounds before (battle/replay_recorder.h).
struct ReplaySideStart {
  int32_t win_count = 0;
  int32_t marks[10] = {};
  // Bit 31 marks the word as written; bit 0 the side's match point, bit 1
  // the other side's match point as the side saw it.
  uint32_t flags = 0;
};
struct ReplayRoundStart {
  int32_t round_flag = 0;  // 1 for a round after the match's first
  ReplaySideStart sides[2];
  int32_t sp_values[4] = {};  // fighters 0 to 3's SP gauges
};
inline constexpr int32_t kReplayRecordWords = 35;
inline constexpr int32_t kReplayRoundSeeds = 11;
struct ReplayRound {
  // Words 0 to 10 the round's seeds; 33 and 34 reserved as 255.
  uint32_t words[kReplayRecordWords] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255};
  ReplayRoundStart start;
  int32_t frame_counter = 0;
  ReplayInputStream streams[4];
};
// The replay the recorder (battle/replay_recorder.h) records or plays; its
// mode is the battle's replay mode word.
struct ReplayInputData {
  // 1 while inputs may be recorded: a recording starts with it
  // (CReplayRecorder::ClearRounds), a round past the recorder's limit ends it.
  int32_t recording = 0;
  int32_t current_round = 0;
  std::vector<ReplayRound> rounds;
};
// The input byte of a frame: the direction (numeric keypad, 0 neutral) in
// the low four bits, the four lowest buttons in the high four, as replay
// files keep it.
inline uint8_t ReplayInputByte(int32_t direction, uint32_t buttons) {
  return static_cast<uint8_t>((static_cast<uint32_t>(direction) & 15u) | (buttons & 15u) << 4);
}

}  // namespace battle
