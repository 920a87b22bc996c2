// Public header of src/battle/input (namespace battle).
// The part of a battle's record that its input keeps: each side's delay
// line, the input words the frame's hand-out reads, the training dummy's
// recorder, the replay's input bytes, the global input record and what the
// command search leaves for the scripts. The whole record
// (battle/battle_state.h) is made of it and the parts above; the code here
// reaches only this part, handed to it by its caller, and those beneath
// it, so it builds, and is tested, without the rest of the battle.
#pragma once

#include <cstdint>

#include "battle/base/replay_input.h"

#include "battle/input/input_words.h"
#include "battle/objects/objects_state.h"

namespace battle {

class CpuInputSource;
struct BtlInputState;

// What the input asks of the battle above it, handed in with the whole
// record: the words of the round and of the replay it hands input out by,
// the sources that stand in for a pad (the computer player, a lesson's
// input, the training dummy's reactions), and the step a command's move
// starts through (a move change updates the fighter as its frame does).
class BtlInputHost {
 public:
  virtual ~BtlInputHost() = default;
  // The battle's replay mode (kReplayModeRecord, kReplayModePlayback or 0).
  virtual int32_t ReplayMode() const = 0;
  // The round call's state: 1 while the round is called, 2 once it is over.
  virtual int32_t RoundCallState() const = 0;
  virtual bool RoundOpen() const = 0;
  // Whether this round's KO has been registered.
  virtual bool KoRegistered() const = 0;
  virtual CpuInputSource& Cpu() const = 0;
  // A lesson's input replaces the body's pad input (direction and buttons);
  // a lesson that records reads the pad through the part it is handed.
  virtual void FeedLessonInput(BtlInputState& input, const PLAYER_DATA* body, int32_t* direction,
                               int32_t* buttons) const = 0;
  // Every fighter's input of the frame is in: the replay moves on a frame.
  virtual void ReplayFrameTaken() const = 0;
  // The training dummy's reaction (its packed command code), its pending
  // word and the word's restore when the body could not act on it.
  virtual int32_t DecideDummyReaction(PLAYER_DATA* body, int32_t* refresh) const = 0;
  virtual int32_t DummyReactionWord() const = 0;
  virtual void SetDummyReactionWord(int32_t word) const = 0;
  // A pending move starts (apply 0: only when it may); 0 when none did.
  virtual int32_t ApplyMoveAndUpdate(CHARA_DATA* object, int32_t apply) const = 0;
  // The fighter's frame update after a command cut its move short.
  virtual void UpdateCharaData(CHARA_DATA* object) const = 0;
};

// Its constructor stays defaulted, so that the whole record's
// value-initialisation starts every field zeroed. A base of the rest of
// the record, beneath which the objects' part lies.
struct BtlInputState : BtlObjectsState {
  BtlInputState() = default;
  BtlInputState(const BtlInputState&) = delete;
  BtlInputState& operator=(const BtlInputState&) = delete;

  // The battle's answers (never null once the whole record is made; a test
  // of the input alone hands in its own). Never battle state.
  const BtlInputHost* input_host = nullptr;

  // ---- chara input ----
  battle::BattleInputState BattleInput;
  battle::TrainingRecorder TrainingRec;
  battle::SideInputLine SideLines[2];
  battle::ReplayInputData ReplayInput;
  battle::InputWordRecord GlobalInputRecord;

  // ---- command check ----
  battle::CmdSubCommand CmdSubCommand;
  int32_t forced_flag = 0;
};

}  // namespace battle
