// Public header of src/battle (namespace battle).
// The match replay recorder: every battle it records can be played back
// with the same result, because the battle is deterministic. What a replay
// keeps per round is the seeds the round's generators start from, the
// values that carry over from earlier rounds (the win marks and the SP
// gauges) and every fighter's input byte on every frame, run-length coded
// (chara_input.h: the replay input, BtlState().ReplayInput, whose rounds this
// recorder fills and reads).
//
// The recorder's mode is the battle's replay mode word
// (BtlState().BtlSessionWords.replay_mode): 0 off, 1 recording, 2 playing back. A
// battle is recorded only when the set-up before it switched recording on
// (CReplayRecorder::StartRecording); a playback starts from a recorded
// replay (CReplayRecorder::StartPlayback).
//
// The battle calls it at fixed points: each round's set-up
// (Replay_BeginRound), once per fighter per frame while the fighters take
// their input (chara_input.h, ReplayInput_Record), once per frame after that
// (ReplayRec_StepFrame), when a round has ended and the match moves on
// (CReplayRecorder::NextRound), and in the battle state image (block 24),
// which carries the recorder with everything else so that rollback and the
// replay's round restart bring it back too.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct ReplayInputData;
struct ReplayHeader;

// A round longer than this (30 minutes) stops the recording for the rest
// of the match: the replay keeps what it has.
inline constexpr int32_t kReplayMaxRoundFrames = 108000;

class CReplayRecorder {
 public:
  // Mode 0, the rounds cleared (StopAndResetDisplays, then ClearRounds).
  static void Reset();
  // Recording enabled again, every round and its inputs gone, the current
  // round 0.
  static void ClearRounds();
  // Mode 0; the rounds stay.
  static void StopAndResetDisplays();
  // A fresh recording of the next battle: the rounds cleared, mode 1.
  static void StartRecording();
  // Plays `replay` back from its first round: mode 2, every read position
  // rewound. False (nothing changed) for a replay without rounds.
  static bool StartPlayback(const ReplayInputData& replay);
  // The same for a replay read from a file: its header becomes the match's
  // (the battle then starts with the header's rules).
  static bool StartPlayback(const ReplayHeader& header, const ReplayInputData& replay);
  // The round has ended and the match goes on: the next round is recorded
  // or played (a playback's rewound to its first frame here). False when a playback has no further round (the battle then
  // ends); true otherwise, and in mode 0 without doing anything.
  static bool NextRound();
};

// The replay being recorded or played, and whether a recording stopped
// because a round ran past kReplayMaxRoundFrames (such a replay is not
// whole).
const ReplayInputData& ReplayRec_GetReplay();
bool ReplayRec_StoppedForLength();

// The recorder's mode tests.
bool ReplayRec_IsRecording();
bool ReplayRec_IsPlaying();
bool ReplayRec_IsActive();

// The match is over: a recording's header takes its winner (0 or 1; -1 for
// a match nobody won).
void Replay_NoteMatchWinner(int32_t winner);

// Each round's set-up, before the round starts. Recording: the round's
// record is made (the list grows to the current round) and takes the
// round's start: the round flag, both sides' win marks, fighters 0 to 3's
// SP gauges; then eleven seeds are drawn from the master generator.
// Playing: the round's start is applied and, for a battle set up afresh
// (not a next round, which NextRound rewound when the match moved on to
// it), its read positions are rewound.
// In both modes the round's generators (0 to 9, then the master) are then
// seeded from its eleven seeds, which is what makes a playback fight as the
// recording did. Off, or playing a round the replay does not have: nothing.
void Replay_BeginRound(bool next_round);
// The round start of the current round applied to the battle: both sides'
// win counts, marks and flags, fighters 0 to 3's SP gauges (clamped to the
// gauge's maximum). False when the round does not exist.
bool Replay_ApplyRoundStart();

// Once per frame after the fighters took their input, in battle phase 2 or
// more. Recording: a round past kReplayMaxRoundFrames stops the recording.
// Playing: the current round's logs advance one frame.
void ReplayRec_StepFrame();
// The largest frame count among the current round's four logs; 0 while the
// current round does not exist.
int32_t ReplayRec_GetCurrentRoundFrames();

// The playing round starts again from its first frame (the battle puts its
// kept state back before its next step, replay_seek.h). Returns whether a
// restart had already been asked for.
int32_t ReplayRec_ResetRoundState();
// The playback back to the replay's start, as the pause menu asks it: the
// first round, every round's read positions and played frames 0, no seek
// running and no restart point kept.
void ReplayRec_RewindPlayback();
// During playback: to the round `n` rounds away when the replay has it (its
// read positions from its start, and the battle set up again for it on its
// next step); nothing otherwise. Returns the replay's round count.
int32_t ReplayRec_StepRound(int32_t n);
// A player has taken over a side of the replay that plays back (the pause
// menu's take-over, which records into the assist input log): a round that
// ends then starts again instead of moving on.
bool ReplayRec_TakeOverActive();
// The header of the match the recorder records or plays. The battle keeps
// its rules in its session words (what a playback starts with); the match
// end and the VS screen fill in the rest.
ReplayHeader& Replay_GetHeader();
// The assist input log's segment of the round that plays: the round's index
// while a replay plays back and has the round (the last segment serves the
// rounds past it), 0 otherwise.
int32_t Replay_GetCurrentSegment();

}  // namespace battle
