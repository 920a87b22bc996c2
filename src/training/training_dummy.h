// Public header of src/training (namespace training): the training dummy
// as the player drives it. The function buttons take control of the dummy
// (FN1), record it into the chosen slot (FN1 held for half a second), end
// the recording (FN1 pressed and let go) and play an enabled slot back
// (FN2); the playback kinds of the menu loop it or start it when the dummy
// gets into a situation; the reaction entries make the dummy perform a
// chosen command a set number of frames after it was hit or guarded.
//
// The dummy's input is the battle's: the function buttons come with the
// frame's input (the network words under a rollback session), slots are
// drawn with the battle's generator, and every word here that steers the
// simulation is the battle's and travels in its state image (the training
// mode's block), so a rolled-back or re-loaded frame plays the dummy alike.
//
// The recorder itself is the battle's dummy input log (battle/input_log.h):
// its state is the recorder's slot B (battle/input/chara_input.h). Game thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/training_words.h"

namespace battle {
struct BattleState;
struct BtlFrameInput;
struct CHARA_DATA;
struct PLAYER_DATA;
}

namespace training {

// The control word (the battle's training swap word, which makes the
// player's pad drive the dummy while it is 100).
inline constexpr int32_t kControlNormal = 0;
inline constexpr int32_t kControlRecording = 10;
inline constexpr int32_t kControlDummy = 100;
inline constexpr int32_t kControlWaitRelease = 255;
// Frames FN1 is held while controlling the dummy before recording starts.
inline constexpr int32_t kFnHoldToRecord = 30;

// A function button's hold state.
inline constexpr int32_t kFnUp = 0;
inline constexpr int32_t kFnHeld = 1;
inline constexpr int32_t kFnReleased = 255;  // let go this frame
inline constexpr int32_t kFnWaitRelease = -1;

// The dummy's words are the battle's (battle/training_words.h): the
// battle's record keeps them and its image carries them.
using TrainingDummyWords = battle::BtlTrainingDummyWords;
TrainingDummyWords& DummyWords(battle::BattleState& battle);
int32_t Training_ControlState(const battle::BattleState& battle);

// Reads the frame's function buttons of the player's side into the words
// (held, and pushed since the last read). Once a frame, first.
void Training_ReadFunctionButtons(battle::BattleState& battle, const battle::BtlFrameInput& input);

// The frame's shortcut step and playback step, in this order.
void Training_UpdateShortcuts(battle::BattleState& battle);
void Training_UpdatePlayback(battle::BattleState& battle);

// The recorder, with the dummy's control (a player's pad or the computer)
// to go with it. Playing: negative slot stops; keep_same leaves a running,
// counting playback of the same slot alone.
void Training_StartPlayback(battle::BattleState& battle, int32_t slot, int32_t keep_same);
void Training_StopRecorder(battle::BattleState& battle);
// 1 when a recording was ended, 2 while playing (nothing changes), 0 else.
int32_t Training_EndRecordingSlot(battle::BattleState& battle);
// A recorded, enabled slot drawn with the battle's generator; -1 none.
int32_t Training_PickRandomSlot();
bool Training_HasPlayableSlot();
// Ends a recording, plays a drawn slot; the automatic playback is playing.
void Training_StartRandomPlayback(battle::BattleState& battle);
int32_t Training_CountEnabledSlots();
bool Training_SlotHasData(int32_t n);
// The menu's second gauge value holds automatic playback back.
bool Training_IsPlaybackHeld(const battle::BattleState& battle);
bool Training_IsRecordingFull(const battle::BattleState& battle);
bool Training_IsPlayerControllingDummy(const battle::BattleState& battle);
bool Training_IsRecording(const battle::BattleState& battle);
bool Training_IsPlaying(const battle::BattleState& battle);

// A fighter in a hit or guard reaction (its bound runs), and in a guard.
bool Training_IsReeling(const battle::CHARA_DATA* c);
bool Training_IsGuarding(const battle::CHARA_DATA* c);

// 2 when the dummy (the player's fighter while recording) is guarding, 1
// when it is reeling from a hit, 0 otherwise.
int32_t Training_ReactionTrigger(const battle::BattleState& battle);
// The dummy's reaction for one of its fighters this step: a training
// command code (0 none); *started is set when a playback started instead.
int32_t TrainingDummy_DecideReaction(battle::BattleState& battle, battle::PLAYER_DATA* chara, int32_t* started);

// A battle start or restart (not a replay's): the dummy's words back to
// rest, the function buttons locked until let go.
void Training_RoundReset(battle::BattleState& battle);
// A replayed round, or a state load while the dummy records or plays: a
// recording starts afresh, a finished playback plays another slot.
void Training_BeginRound(battle::BattleState& battle);

}  // namespace training
