// Public header of src/battle/input (namespace battle).
// The battle's character input: each side's pad through a short delay line,
// the fighters' input records (current, previous, pressed, released, mirrored
// when facing left so that 6 is always forward), the 120-entry input history
// that command recognition reads, the training dummy recorder's hooks and the
// run-length coded replay input (one byte per fighter slot and frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/base/replay_input.h"
#include "battle/input/input_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/input_record.h"

namespace battle {

struct BtlInputState;

// ---- direction tables ----
// Ten big-endian pairs, mirror entry first; both return 80 (0 when the
// buffer is too short).
int32_t DirTables_Save(const BtlInputState& input, uint8_t* out, size_t capacity);
int32_t DirTables_Load(BtlInputState& input, const uint8_t* in, size_t size);
int32_t MirrorDirection(const BtlInputState& input, int32_t dir);


// ---- training dummy recorder (its buffers belong to the save data) ----
bool TrainingRec_InPlay(const BtlInputState& input);
void TrainingRec_CaptureInput(BtlInputState& input, int32_t side, bool mirror);
void TrainingRec_RecordStep(BtlInputState& input);
void TrainingRec_PlaybackStep(BtlInputState& input);
bool TrainingRec_CheckSlotA(const BtlInputState& input, int32_t mode);
bool TrainingRec_CheckSlotB(const BtlInputState& input, int32_t mode);


void Input_GetSideInput(const BtlInputState& input, int32_t side, int32_t* direction, int32_t* buttons);
void Input_PackSide(BtlInputState& input, int32_t side, int32_t delay);
void Input_PackSides(BtlInputState& input, int32_t delay);
// Reads entry 0 of the side's line into word (direction in the top byte,
// buttons in the low 24 bits).
void Input_ReadSide(BtlInputState& input, uint32_t* word, int32_t side, bool mirror);
// pad_config: a pad slot, or -1 for the system configuration.
int32_t GetPlayerHeldButtons(BtlInputState& input, int32_t pad_config, const SideLineEntry& entry);
int32_t Input_GetDelay(const BtlInputState& input);
// Re-reads a side's input at once (no delay) into the body's record and
// replaces this step's history entry when it is one frame old.
void Input_RefreshSide(BtlInputState& input, PLAYER_DATA* body, int32_t side);

// ---- input history ----
// Entry words: 0 frames held, 1 input word (1 << (20 + direction), neutral
// 0 and 5 both bit 20; buttons in bits 0..11), 2 pressed, 3 released, 4..7
// the eight 16-bit hold counters of buttons 0..7, two per word, the lower
// button in the low half.
uint32_t HistoryInputWord(int32_t direction, uint32_t buttons);

// ---- the input blocks of the battle state image (big-endian) ----
// An entry: words 0..3, then the eight hold counters as 16-bit values
// (button 0 first); 32 bytes.
inline constexpr int32_t kInputHistoryEntryImageSize = 32;
int32_t InputHistoryEntry_Save(const InputHistory::Entry& e, uint8_t* out);
int32_t InputHistoryEntry_Load(InputHistory::Entry* e, const uint8_t* in);
// The history: its filled count, the newest entry's index, the entry count
// n and the n entries (12 + 32n bytes). The load takes at most the 120
// entries a history holds, and refuses (0, nothing changed) a short buffer,
// a larger count or an index outside the entries.
int32_t InputHistory_Save(const InputHistory& h, uint8_t* out, size_t room);
int32_t InputHistory_Load(InputHistory* h, const uint8_t* in, size_t available);
// A fighter's ten-word input record and the group of two such records and
// a group word (the fighter's two `TrainRecord`s, words 0..9 and 10..19 the
// records, word 20 the group word). The group's image is the group word
// first, then the two records: 84 bytes.
inline constexpr int32_t kInputWordRecordImageSize = 40;
inline constexpr int32_t kInputWordGroupImageSize = 84;
int32_t InputWordRecord_Save(const int32_t words[10], uint8_t* out);
int32_t InputWordRecord_Load(int32_t words[10], const uint8_t* in);
int32_t InputWordGroup_Save(const TrainRecord& g, uint8_t* out);
int32_t InputWordGroup_Load(TrainRecord* g, const uint8_t* in);
// The battle's one global ten-word input record (input_words.h) is kept
// in the state image beside the fighters' own records.
inline constexpr int32_t kGlobalInputRecordImageSize = 40;
int32_t GlobalInputRecord_Save(const BtlInputState& input, uint8_t* out);
int32_t GlobalInputRecord_Load(BtlInputState& input, const uint8_t* in);
uint16_t HistoryHoldCounter(const InputHistory::Entry& e, int button);
const InputHistory::Entry& InputHistory_Top(const PLAYER_DATA* fighter);
// Entry n steps back from the top (0 = top).
const InputHistory::Entry& InputHistory_Back(const PLAYER_DATA* fighter, int32_t n);
// mode 1 re-reads this step's input. Returns whether a new entry began.
int32_t InputHistory_Push(BtlObjectsState& objects, PLAYER_DATA* fighter, int32_t mode);

// ---- replay input (the data: battle/base/replay_input.h) ----
// Recording: the fighter's input byte of the frame joins log `slot` (its
// player number, 0 to 3; others are ignored).
void ReplayInput_Record(BtlInputState& input, CHARA_DATA* object, int32_t slot);
// Playing back: the frame's direction and buttons of log `slot` replace the
// pad's (neutral past the log's end or without the round); false (nothing
// replaced) outside playback and for a side a player has taken over.
bool ReplayInput_Play(const BtlInputState& input, int32_t slot, int32_t* direction, int32_t* buttons);
void ReplayInput_StepPlayback(BtlInputState& input);

// ---- distribution ----
// Hands the sides' input to the fighters' bodies, in the order given (the
// battle's draw-priority order). A computer-controlled body asks the CPU
// source; a player's body is recorded for replays under its player number.
//
// The computer player: what a computer-controlled body (control kind 1)
// presses this frame. The CPU opponent sits above the battle and reads its
// state, so it comes with the battle's host set (battle/battle_hosts.h);
// it must read nothing the battle state image does not hold. The headless
// set's leaves the body still (neutral, no buttons).
//
// The hit resolution asks it too: whether a computer-controlled fighter
// guards an attack that reaches it (false: the player's rule, the held
// direction, decides), and it tells it what attacks did, so that the next
// decision can react.
class CpuInputSource {
 public:
  virtual ~CpuInputSource() = default;
  virtual void Think(PLAYER_DATA* body, int32_t* direction, int32_t* buttons) = 0;
  virtual bool WantsGuard(const CHARA_DATA* body) = 0;
  // After WantsGuard: whether the training dummy's or a lesson's guard
  // settings let the fighter guard this attacker's attack (false: it does
  // not guard it).
  virtual bool FilterGuard(const CHARA_DATA* body, const CHARA_DATA* attacker) = 0;
  // An attack reached the fighter while it was not in a reaction: outcome 1
  // guarded, 2 hit.
  virtual void AttackReached(const CHARA_DATA* body, int32_t outcome) = 0;
  // The fighter's own attacks this frame: 1 guarded, 2 hit; its objects'
  // attacks: 0x10 guarded, 0x20 hit.
  virtual void AttackContact(const CHARA_DATA* body, int32_t bits) = 0;
  // A round has been set up with the fighter in its place: its decisions
  // start again from rest and see the new round's situation.
  virtual void RoundStart(PLAYER_DATA* body) = 0;
  // The battle start: player slot `slot`'s CPU record starts again (the AI
  // it loaded stays).
  virtual void ClearRecord(int32_t slot) = 0;
  // The computer players' records are battle state: they ride in the state
  // image as its CPU block, written by the source that keeps them. A source
  // that keeps none writes no block (KeepsRecords false, the other three
  // never asked). Save returns the bytes written, 0 when they do not fit;
  // load the bytes taken, 0 when it refuses; check how many load would
  // take, changing nothing.
  virtual bool KeepsRecords() const = 0;
  virtual int32_t SaveRecords(uint8_t* out, size_t room) const = 0;
  virtual int32_t LoadRecords(const uint8_t* in, size_t available) = 0;
  virtual int32_t CheckRecords(const uint8_t* in, size_t available) const = 0;
};
// The battle's own CPU host (its host set's).
CpuInputSource& Input_GetCpuSource(const BtlInputState& input);
int32_t Input_GetControlSide(const BtlInputState& input, const PLAYER_DATA* body);
void Input_DistributeToCharas(BtlInputState& input, PLAYER_DATA* const* bodies, int32_t count);
// Resets the delay lines, the state words, the recorder and the replay data.
void ResetCharaInputState(BtlInputState& input);

}  // namespace battle
