// Public header of src/battle (namespace battle).
// A replay's round restart as the battle serves it. While a recorded battle
// plays back, the battle keeps the state it had on the first frame it
// stepped of the playing round (its restart point); the state image
// carries the read positions of the replay's input streams with it. When
// the replay player asks for the round again, the battle scene puts that
// state back before its next step, so the round plays out exactly as
// recorded once more.
//
// Outside replay playback nothing is kept and nothing is restarted: a
// normal battle pays nothing for this. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

struct BtlReplayRestartPoint {
  // The battle state image (empty: none kept).
  std::vector<uint8_t> image;
  // The replay round it belongs to (-1: none).
  int32_t round = -1;
};

// Run with the state slots before each step: in replay playback and while
// the scene entry code is 0, keeps the state as the playing round's restart
// point unless that round has one. A seek hold that the battle's start
// raised ends on the pass after the point was kept.
void ReplaySeek_SaveSnapshot();
// A replay plays back fast or with seeks asked for: the battle's start then
// raises the seek hold (BtlState().BtlHoldWords.replay_seek).
bool ReplaySeek_FastOrSeeking();
// The replay player asks for the playing round to start again
// (BtlState().BtlReplaySeek.restart_pending).
void ReplaySeek_RequestRoundRestart();
// Run by the battle scene before the frame's steps: when the scene entry
// code is 0, a replay plays back, the round it plays exists and a restart
// was asked for, clears the request and the pending seeks, then loads the
// round's restart point (sound effects stopped first). Returns whether the
// battle went back; a round without its point keeps playing.
bool ReplaySeek_ApplyPendingRestart();
// Forgets the restart point (the battle's reset).
void ReplaySeek_ClearSnapshot();
// The battle's creation: no seek running or asked for, the replay's frame
// 0, no restart asked for and no restart point kept (the playback kind
// stays: the playback's set-up chose it).
void ReplaySeek_Reset();

}  // namespace battle
