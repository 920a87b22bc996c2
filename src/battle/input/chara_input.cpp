/*
 * Turns pad, CPU, replay and training-recorder input into each fighter's input record and history,
 * once per frame. Input_PackSides puts the frame's input into the two side lines at the delay's
 * position, and Input_DistributeToCharas then reads entry 0 of those lines, writes input_a and
 * input_b and pushes the history, so packing has to come first. The recorder, the replay streams
 * and the key-block counters in BtlInputState are shared by both steps. The save and load
 * functions move the direction tables, histories and word records to and from big-endian images.
 */
#include "battle/input/chara_input.h"

#include <algorithm>
#include <cstring>

#include "battle/records/frame_input.h"
#include "battle/records/input_log.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "battle/input/input_state.h"

namespace battle {

using namespace core;

namespace {
}  // namespace

CpuInputSource& Input_GetCpuSource(const BtlInputState& input) { return input.input_host->Cpu(); }

namespace {

constexpr int32_t kTrainingMode = 3;
// Loaded into button_block_count and dir_hold_count when a key-block input is seen. Both count
// down per read, not per frame.
constexpr int32_t kKeyBlockHold = 18;
// Stays below the 16-bit limit, so a button held for very long stops at this value instead of
// wrapping to 0 and looking freshly pressed.
constexpr uint16_t kHoldCounterCap = 65520;

int32_t KeyBlockDirection(const BtlInputState& input, int32_t pad) { return FrameInput_KeyDirection(Btl_FrameInput(input), pad); }
int32_t KeyBlockButtons(const BtlInputState& input, int32_t pad) { return FrameInput_KeyButtons(Btl_FrameInput(input), pad); }
int32_t PlayerPad(const BtlInputState& input, int32_t side) { return Btl_FrameInput(input).players[side & 1].pad; }

// Spreads the button bits over one byte per button: buttons 5 sets buttons[0] and buttons[2] and
// leaves the rest 0.
void FillEntry(SideLineEntry* e, int32_t direction, int32_t buttons) {
  e->direction = static_cast<uint8_t>(direction);
  std::memset(e->buttons, 0, sizeof e->buttons);
  for (int i = 0; i < kSideLineButtons; ++i) {
    if ((buttons >> i) & 1) e->buttons[i] = 1;
  }
}

// The eight counters lie two to a word in words[4] to words[7], even buttons in the low half and
// odd ones in the high half; button 5 is the high half of words[6]. A counter rises while its bit
// is set in words[1] and falls to 0 on the first step without it.
void StepHoldCounters(InputHistory::Entry* e) {
  for (int b = 0; b < 8; ++b) {
    uint16_t c = HistoryHoldCounter(*e, b);
    c = ((static_cast<uint32_t>(e->words[1]) >> b) & 1u) ? static_cast<uint16_t>(std::min<int>(c + 1, kHoldCounterCap)) : 0;
    uint32_t& w = reinterpret_cast<uint32_t&>(e->words[4 + b / 2]);
    const int shift = (b & 1) * 16;
    w = (w & ~(0xFFFFu << shift)) | uint32_t{c} << shift;
  }
}

// The ring code below indexes entries directly, so the size and index must be right first. A
// history may arrive here unsized, or shorter than kEntries because InputHistory_Load accepts such
// an image.
void EnsureHistory(PLAYER_DATA* f) {
  if (f->input_history.entries.size() != InputHistory::kEntries) f->input_history.entries.resize(InputHistory::kEntries);
  if (f->input_history.index < 0 || f->input_history.index >= InputHistory::kEntries) f->input_history.index = 0;
}

}  // namespace

// ---- direction tables ----

int32_t MirrorDirection(const BtlInputState& input, int32_t dir) { return dir >= 0 && dir < 10 ? input.DirMirror[dir] : dir; }

// Writes ten pairs of 4-byte values, the mirror entry first and the reverse entry after it, so
// direction 3 occupies bytes 24 to 31. A null or short buffer returns 0 with nothing written.
int32_t DirTables_Save(const BtlInputState& input, uint8_t* out, size_t capacity) {
  if (out == nullptr || capacity < 80) return 0;
  for (int i = 0; i < 10; ++i) {
    PutBe32(out + i * 8, static_cast<uint32_t>(input.DirMirror[i]));
    PutBe32(out + i * 8 + 4, static_cast<uint32_t>(input.DirReverse[i]));
  }
  return 80;
}

// Needs the same interleaved layout as DirTables_Save. Too few bytes return 0 and leave both
// tables as they were.
int32_t DirTables_Load(BtlInputState& input, const uint8_t* in, size_t size) {
  if (in == nullptr || size < 80) return 0;
  for (int i = 0; i < 10; ++i) {
    input.DirMirror[i] = static_cast<int32_t>(GetBe32(in + i * 8));
    input.DirReverse[i] = static_cast<int32_t>(GetBe32(in + i * 8 + 4));
  }
  return 80;
}

// ---- training recorder ----

bool TrainingRec_InPlay(const BtlInputState& input) { return input.BattleInput.startup_frames == 0 && input.input_host->RoundCallState() == 0; }

// The mode numbers are not the slot states: mode 0 asks whether the slot plays (state 2), mode 1
// whether it records (state 1). Another mode, an idle slot or a battle not in play gives false.
bool TrainingRec_CheckSlotA(const BtlInputState& input, int32_t mode) {
  if (!TrainingRec_InPlay(input) || input.TrainingRec.slot_state[0] == 0) return false;
  if (mode == 0) return input.TrainingRec.slot_state[0] == 2;
  if (mode == 1) return input.TrainingRec.slot_state[0] == 1;
  return false;
}

bool TrainingRec_CheckSlotB(const BtlInputState& input, int32_t mode) {
  if (!TrainingRec_InPlay(input) || input.TrainingRec.slot_state[1] == 0) return false;
  if (mode == 0) return input.TrainingRec.slot_state[1] == 2;
  if (mode == 1) return input.TrainingRec.slot_state[1] == 1;
  return false;
}

namespace {

// Slot A records into or plays from the assist log, slot B the dummy log.
// The recorder's slot state (in the battle state image) says which: the
// log follows it. A recording step stores the frame's words; a playback
// step gives the slot's words for the frame (0 before a segment was begun
// or past its end).
void StepSlotLog(BtlInputState& input, int32_t slot) {
  const int32_t id = slot == 0 ? kInputLogAssist : kInputLogDummy;
  InputLog& log = InputLog_Get(input, id);
  log.state = input.TrainingRec.slot_state[slot];
  uint16_t (&words)[2] = input.TrainingRec.words[slot];
  // The captured words must be in the log before it steps, since the step is what takes them in
  // for this frame.
  if (log.state == kInputLogRecording) {
    InputLog_SetInput(input, id, 0, words[0]);
    InputLog_SetInput(input, id, 1, words[1]);
  }
  InputLog_Step(input, id);
  // Reading back after the step is how playback delivers its input: RecorderSideInput takes it
  // from these words.
  words[0] = InputLog_Input(input, id, 0);
  words[1] = InputLog_Input(input, id, 1);
}

// Steps only the slots whose state equals the one asked for, 1 for recording and 2 for playback,
// slot B before slot A. The pause flag holds slot A alone.
void TrainingRecTwinStep(BtlInputState& input, int32_t state) {
  if (!TrainingRec_InPlay(input)) return;
  if (input.TrainingRec.slot_state[1] == state) {
    StepSlotLog(input, 1);
    if (!TrainingRec_InPlay(input)) return;
  }
  if (input.TrainingRec.slot_state[0] == state && input.TrainingRec.pause == 0) StepSlotLog(input, 0);
}

}  // namespace

void TrainingRec_RecordStep(BtlInputState& input) { TrainingRecTwinStep(input, 1); }
void TrainingRec_PlaybackStep(BtlInputState& input) { TrainingRecTwinStep(input, 2); }

void TrainingRec_CaptureInput(BtlInputState& input, int32_t side, bool mirror) {
  if (!TrainingRec_InPlay(input) || side < 0 || side > 1) return;
  const bool a_records = input.TrainingRec.slot_state[0] == 1;
  const bool b_records = input.TrainingRec.slot_state[1] == 1;
  if (!a_records && !b_records) return;
  // With only slot A recording, the other side's input is ignored. Once slot B records as well,
  // both sides get past this point.
  if (a_records && !b_records && side != input.TrainingRec.side) return;
  const int32_t pad = PlayerPad(input, side);
  int32_t dir = KeyBlockDirection(input, pad);
  int32_t buttons = KeyBlockButtons(input, pad);
  if (dir == 0 && buttons == 0) {
    int32_t raw_buttons = 0;
    Input_GetSideInput(input, side, &dir, &raw_buttons);
    const int32_t delay = std::clamp(input.BattleInput.input_delay, 0, kSideLineEntries - 1);
    // The recording takes the input as pressed, not as delayed: with a delay of 3, entries[3]
    // holds what was packed this frame, while entry 0 holds what the fighter acts on now. The
    // direction likewise comes from the live side input, and raw_buttons is dropped because pad
    // buttons still have to be turned into attack bits.
    buttons = GetPlayerHeldButtons(input, pad < 0 ? -1 : pad, input.SideLines[side].entries[delay]);
  }
  if (mirror) dir = MirrorDirection(input, dir);
  // Direction in the high byte, buttons in the low one: direction 6 with buttons 5 is 0x0605.
  // RecorderSideInput splits the word the same way.
  const uint16_t word = static_cast<uint16_t>((dir & 0xFF) << 8 | (buttons & 0xFF));
  if (a_records) input.TrainingRec.words[0][side == input.TrainingRec.side ? 0 : side] = word;
  if (b_records) input.TrainingRec.words[1][side] = word;
}

// ---- side lines ----

namespace {

// The recorder's playback stands in for a side's pad: the dummy plays what
// was recorded, or the take-over's plus mode plays slot A (the taken side's
// recording, kept first) on the side opposite the player's.
bool RecorderSideInput(const BtlInputState& input, int32_t side, int32_t* direction, int32_t* buttons) {
  const TrainingRecorder& r = input.TrainingRec;
  const bool in_play = TrainingRec_InPlay(input);
  const int32_t local = input.BattleInput.local_side & 1;
  if (side == 1 - local && in_play && r.slot_state[1] == 2 && r.slot_state[0] != 2) {
    // The word is indexed by the local side although it is played on the other. While slot B
    // records in training mode, Input_GetControlSide swaps the sides, so the player's pad steers
    // the dummy and its input is stored under the local side.
    const uint16_t w = r.words[1][local];
    *direction = w >> 8;
    *buttons = w & 0xFF;
    return true;
  }
  if (side == 1 - (r.side & 1) && r.second_buffer_active != 0 && in_play && r.slot_state[0] == 2 && r.slot_state[1] != 2) {
    const uint16_t w = r.words[0][0];
    *direction = w >> 8;
    *buttons = w & 0xFF;
    return true;
  }
  return false;
}

}  // namespace

// The sources are tried in order: the recorder's playback, then neutral for a side that belongs to
// a replay, then the frame's pad read. Both outputs are written on every path.
void Input_GetSideInput(const BtlInputState& input, int32_t side, int32_t* direction, int32_t* buttons) {
  if (RecorderSideInput(input, side, direction, buttons)) return;
  // A replay plays back its recorded players' inputs: the pads at hand are
  // the viewer's, whose keys steer the playback and are none of the
  // battle's, so a frame shows alike whatever the viewer holds. A side a
  // player took over is the pad's again (both sides while the take-over
  // plays its recording back on the other).
  const TrainingRecorder& taken = input.TrainingRec;
  const bool taken_over = taken.second_buffer_active != 0 && ((side & 1) == taken.side || taken.side_flag != 0);
  if (input.input_host->ReplayMode() == kReplayModePlayback && !taken_over) {
    *direction = 0;
    *buttons = 0;
    return;
  }
  const BtlPadRead& pad = Btl_FrameInput(input).players[side & 1].fighter;
  *direction = pad.direction;
  int32_t bits = 0;
  for (int i = 0; i < kSideLineButtons; ++i) bits |= (pad.buttons[i] & 1) << i;
  *buttons = bits;
}

// Shifts the line down by one and writes the fresh input at the delay's position, so it reaches
// entry 0 after that many further packs. With delay 2 it is written to entry 2 and read from entry
// 0 two frames later. A delay outside the line counts as 0.
void Input_PackSide(BtlInputState& input, int32_t side, int32_t delay) {
  if (side < 0 || side > 1) return;
  SideInputLine& line = input.SideLines[side];
  for (int i = 0; i < kSideLineEntries - 1; ++i) line.entries[i] = line.entries[i + 1];
  const int32_t d = (delay < 0 || delay >= kSideLineEntries) ? 0 : delay;
  int32_t dir = 0, buttons = 0;
  Input_GetSideInput(input, side, &dir, &buttons);
  FillEntry(&line.entries[d], dir, buttons);
}

void Input_PackSides(BtlInputState& input, int32_t delay) {
  if (delay >= kSideLineEntries || delay < 0) delay = 0;
  // Kept because TrainingRec_CaptureInput needs the position of the newest entry.
  input.BattleInput.input_delay = delay;
  // The training dummy's playback (slot B) steps with every frame the
  // fighters are handed input.
  const bool dummy_plays = input.TrainingRec.slot_state[1] == kInputLogPlaying;
  // The playback has to step before the sides are packed, because Input_PackSide reads the
  // recorder's words; the other way round it would pack the previous frame's. At battle frame 0 it
  // steps only when the dummy plays.
  if (input.BattleInput.round_state != 0 && (input.BattleInput.battle_frame != 0 || dummy_plays)) {
    TrainingRec_PlaybackStep(input);
  }
  for (int32_t side = 0; side < 2; ++side) Input_PackSide(input, side, delay);
}

// Keys from the key block replace the pad's buttons and start a hold. After the keys are released,
// that pad reports no buttons until the hold has run out. Each call with a pad number uses up one
// count, whichever pad it is for; a negative pad_config skips the hold altogether.
int32_t GetPlayerHeldButtons(BtlInputState& input, int32_t pad_config, const SideLineEntry& entry) {
  const BtlFrameInput& frame = Btl_FrameInput(input);
  if (pad_config < 0) return FrameInput_HeldAttackBits(frame, -1, entry.buttons);
  int32_t held = FrameInput_HeldAttackBits(frame, pad_config, entry.buttons);
  BattleInputState& s = input.BattleInput;
  if (s.button_block_count > 0) {
    --s.button_block_count;
    if (s.button_block_pad == pad_config) held = 0;
  }
  const int32_t keys = KeyBlockButtons(input, pad_config);
  // Tested after the hold, so a new key press gets through while the hold would still silence the
  // pad, and starts it afresh.
  if (keys != 0) {
    held = keys;
    s.button_block_count = kKeyBlockHold;
    s.button_block_pad = pad_config;
  }
  return held;
}

// The word is read as well as written, so the caller must set it first: its top byte is the
// direction used during a direction hold. The result has the direction in the top byte and the
// buttons below, so direction 4 with buttons 3 gives 0x04000003.
void Input_ReadSide(BtlInputState& input, uint32_t* word, int32_t side, bool mirror) {
  if (side < 0 || side > 1) return;
  BattleInputState& s = input.BattleInput;
  const SideLineEntry& entry = input.SideLines[side].entries[0];
  int32_t dir = entry.direction;
  if (BtlSetting(input).GetGameMode() == 3 && s.dir_hold_count > 0) {
    --s.dir_hold_count;
    // Input_DistributeToCharas passes 0, so there the held side reads neutral unless the key block
    // gives a direction below; Input_RefreshSide passes the fighter's current word.
    if (side == s.dir_hold_side) dir = static_cast<int32_t>(*word >> 24);
  }
  const int32_t pad = PlayerPad(input, side);
  // The key block counts only when the line is neutral, so a direction already in the line wins
  // over it.
  if (dir == 0 && pad >= 0) {
    const int32_t keys = KeyBlockDirection(input, pad);
    if (keys != 0) {
      dir = keys;
      s.dir_hold_count = kKeyBlockHold;
      s.dir_hold_side = side;
    }
  }
  const bool in_play = TrainingRec_InPlay(input);
  const int32_t local = s.local_side & 1;
  // The dummy's recording holds its directions as its fighter saw them
  // (forward is forward whichever way it faced): played back, they are
  // not turned again.
  const bool dummy_plays = in_play && side == 1 - local && input.TrainingRec.slot_state[1] == 2 &&
                           input.TrainingRec.slot_state[0] != 2 && BtlSetting(input).IsTraining();
  if (mirror && !dummy_plays) dir = MirrorDirection(input, dir);
  int32_t buttons = 0;
  if (pad >= 0) buttons = GetPlayerHeldButtons(input, pad, entry);
  if (in_play && ((side == 1 - local && input.TrainingRec.slot_state[1] == 2) ||
                  (side == 1 && input.TrainingRec.slot_state[0] == 2))) {
    // A side the recorder plays did not get these buttons from its own pad, so they are read again
    // as for no pad, which discards the key-block result from above.
    buttons = FrameInput_HeldAttackBits(Btl_FrameInput(input), -1, entry.buttons);
  }
  // The dummy's recording holds attack bits, not pad buttons: played back
  // they are the bits themselves, whatever the pads' button settings.
  if (dummy_plays) {
    buttons = 0;
    for (int32_t b = 0; b < 4; ++b) buttons |= entry.buttons[b] != 0 ? 1 << b : 0;
  }
  *word = static_cast<uint32_t>(dir & 0xFF) << 24 | (static_cast<uint32_t>(buttons) & 0xFFFFFFu);
}

// Redoes one side's input within the frame. The playback steps first so that packing finds its
// words, and delay 0 writes the input straight to entry 0, where Input_ReadSide picks it up at
// once. History mode 1 lets the result replace an entry that was only just made.
void Input_RefreshSide(BtlInputState& input, PLAYER_DATA* body, int32_t side) {
  if (body == nullptr || side < 0 || side > 1) return;
  TrainingRec_PlaybackStep(input);
  Input_PackSide(input, side, 0);
  uint32_t word = InputRecord_Word(body->input_a, 0);
  Input_ReadSide(input, &word, side, body->muki != 0);
  InputRecord_SetWord(body->input_a, 0, word);
  TrainingRec_RecordStep(input);
  InputHistory_Push(input, body, 1);
}

int32_t Input_GetDelay(const BtlInputState& input) {
  return BtlSetting(input).GetGameMode() == kTrainingMode ? input.BattleInput.training_delay : 0;
}

// ---- input history ----

uint32_t HistoryInputWord(int32_t direction, uint32_t buttons) {
  // Both spellings of neutral, 0 and 5, and out-of-range values become 0, so they compare equal in
  // the history.
  const int32_t d = (direction == 5 || direction < 0 || direction > 9) ? 0 : direction;
  // Each direction gets a bit of its own from bit 20 up, which lets the push find changed
  // directions and buttons with the same masks. Direction 6 with button bit 0 gives 0x04000001.
  return (1u << (20 + d)) | (buttons & 0xFFFu);
}

uint16_t HistoryHoldCounter(const InputHistory::Entry& e, int button) {
  const uint32_t w = static_cast<uint32_t>(e.words[4 + button / 2]);
  return static_cast<uint16_t>(w >> ((button & 1) * 16));
}

const InputHistory::Entry& InputHistory_Back(const PLAYER_DATA* fighter, int32_t n) {
  static const InputHistory::Entry kEmpty{};
  const InputHistory& h = fighter->input_history;
  // An unsized history or a step beyond the ring yields a shared all-zero entry, so the caller can
  // read the reference without a test.
  if (h.entries.size() != InputHistory::kEntries || n < 0 || n >= InputHistory::kEntries) return kEmpty;
  // The remainder of a negative number is negative in C++, hence the added size: from index 1,
  // three steps back is -2, which becomes kEntries - 2.
  const int32_t i = ((h.index - n) % InputHistory::kEntries + InputHistory::kEntries) % InputHistory::kEntries;
  return h.entries[static_cast<size_t>(i)];
}

const InputHistory::Entry& InputHistory_Top(const PLAYER_DATA* fighter) { return InputHistory_Back(fighter, 0); }

int32_t InputHistory_Push(BtlObjectsState& objects, PLAYER_DATA* fighter, int32_t mode) {
  EnsureHistory(fighter);
  InputHistory& h = fighter->input_history;
  uint8_t rec[16];
  std::memcpy(rec, fighter->input_a, 16);
  // Only the local copy is mirrored; input_a keeps its direction for the fighter's own use.
  if (fighter->muki != 0) Input_MirrorRecord(objects, rec);
  const uint32_t w0 = InputRecord_Word(rec, 0);
  InputHistory::Entry fresh;
  fresh.words[1] = static_cast<int32_t>(HistoryInputWord(static_cast<int32_t>(w0 >> 24), w0));
  // An entry with a run below 2 is stepped back over, so the new input is compared with the one
  // before it. With the top at index 7 and a run of 1, the index goes to 6, and a changed input is
  // written to 7 again instead of 8.
  if (mode == 1 && h.entries[static_cast<size_t>(h.index)].words[0] < 2) {
    h.index = h.index == 0 ? InputHistory::kEntries - 1 : h.index - 1;
  }
  InputHistory::Entry& last = h.entries[static_cast<size_t>(h.index)];
  const uint32_t now = static_cast<uint32_t>(fresh.words[1]);
  const uint32_t before = static_cast<uint32_t>(last.words[1]);
  // Word 2 holds the bits that were just pressed and word 3 those just released, both against the
  // previous entry.
  fresh.words[2] = static_cast<int32_t>(now & ~before);
  fresh.words[3] = static_cast<int32_t>(before & ~now);
  int32_t result;
  // The press and release bits must match too, so a held button takes two entries: the first frame
  // has the press bit, the second has none and opens a new entry, and from the third on that
  // entry's run grows.
  if (fresh.words[1] == last.words[1] && fresh.words[2] == last.words[2] && fresh.words[3] == last.words[3]) {
    ++last.words[0];
    StepHoldCounters(&last);
    result = 0;
  } else {
    // The hold counters are carried over before they are stepped, so a button's hold time goes on
    // across entries when something else changes.
    for (int k = 4; k < 8; ++k) fresh.words[k] = last.words[k];
    fresh.words[0] = 1;
    h.index = h.index == InputHistory::kEntries - 1 ? 0 : h.index + 1;
    InputHistory::Entry& top = h.entries[static_cast<size_t>(h.index)];
    top = fresh;
    StepHoldCounters(&top);
    result = 1;
  }
  // Counts pushes, including those that only lengthen a run. The cap keeps the count within what
  // InputHistory_Load accepts.
  h.count = std::min(h.count + 1, InputHistory::kEntries);
  return result;
}

// ---- replay input ----

void ReplayInput_Record(BtlInputState& input, CHARA_DATA* object, int32_t slot) {
  if (object == nullptr || slot < 0 || slot > 3) return;
  ReplayInputData& r = input.ReplayInput;
  if (input.input_host->ReplayMode() != kReplayModeRecord) return;
  const uint32_t w0 = InputRecord_Word(object->input_a, 0);
  const uint8_t byte = ReplayInputByte(static_cast<int32_t>(w0 >> 24), w0);
  // The round list grows until current_round exists, so a round's streams appear with its first
  // recorded frame; with an empty list, round 2 adds three.
  if (r.recording != 0 && input.BattleInput.round_state != 0 && r.current_round >= 0) {
    while (static_cast<int32_t>(r.rounds.size()) <= r.current_round) r.rounds.emplace_back();
    InputRle_Push(&r.rounds[static_cast<size_t>(r.current_round)].streams[slot], byte);
  }
}

// A false return leaves the outputs untouched, which is how the pad's input stays in force in
// Input_DistributeToCharas.
bool ReplayInput_Play(const BtlInputState& input, int32_t slot, int32_t* direction, int32_t* buttons) {
  if (slot < 0 || slot > 3 || input.input_host->ReplayMode() != kReplayModePlayback || input.BattleInput.round_state == 0) {
    return false;
  }
  // A player who took over a side keeps the pad (both sides once the
  // take-over plays its recording back on the other).
  if (input.TrainingRec.second_buffer_active != 0 && (slot == input.TrainingRec.side || input.TrainingRec.side_flag != 0)) {
    return false;
  }
  const ReplayInputData& r = input.ReplayInput;
  // A round without recorded data plays as neutral and still returns true, so the pad does not
  // take over. In a recorded byte the low half is the direction: 0x36 is direction 6 with buttons
  // 3.
  uint8_t byte = 0;
  if (r.current_round >= 0 && r.current_round < static_cast<int32_t>(r.rounds.size())) {
    byte = r.rounds[static_cast<size_t>(r.current_round)].streams[slot].PlaybackByte();
  }
  *direction = byte & 15;
  *buttons = byte >> 4;
  return true;
}

void ReplayInput_StepPlayback(BtlInputState& input) {
  ReplayInputData& r = input.ReplayInput;
  if (r.current_round < 0 || r.current_round >= static_cast<int32_t>(r.rounds.size())) return;
  ReplayRound& round = r.rounds[static_cast<size_t>(r.current_round)];
  for (ReplayInputStream& s : round.streams) {
    if (s.read_index < s.EntryCount()) {
      ++s.run_counter;
      // The odd slots hold run lengths. With a length of 3, the third step clears the counter and
      // moves to the next entry; at the end of the stream the index stays put while played_frames
      // goes on.
      if (s.run_counter >= s.entries[static_cast<size_t>(s.read_index) * 2 + 1]) {
        s.run_counter = 0;
        ++s.read_index;
      }
    }
    ++s.played_frames;
  }
  ++round.frame_counter;
}

// ---- distribution ----

int32_t Input_GetControlSide(const BtlInputState& input, const PLAYER_DATA* body) {
  // In training mode, recording slot B swaps the sides, so the player's pad drives the dummy being
  // recorded.
  int32_t side = body->side & 1;
  if (BtlSetting(input).GetGameMode() == kTrainingMode &&
      (input.TrainingRec.slot_state[1] == 1 || input.BattleInput.training_swap_state == 100)) {
    side = 1 - side;
  }
  return side;
}

void Input_DistributeToCharas(BtlInputState& input, PLAYER_DATA* const* bodies, int32_t count) {
  // A hold stops everything here, the histories and the replay's advance included.
  if (input.BattleInput.hold_value != 0) return;
  for (int32_t i = 0; i < count; ++i) {
    PLAYER_DATA* body = bodies[i];
    if (body == nullptr) continue;
    const int32_t side = Input_GetControlSide(input, body);
    if (input.BattleInput.round_state != 0) {
      int32_t dir = 0, buttons = 0;
      if (body->control_kind == 1) {
        Input_GetCpuSource(input).Think(body, &dir, &buttons);
        // The CPU source is asked even when its answer is then dropped, so its Think call is made
        // on those frames too.
        if (input.input_host->RoundCallState() == 2 || body->work_byte_9 != 0) dir = buttons = 0;
      } else {
        // Stores the words that the record step after the loop writes to the logs; the mirroring
        // makes them relative to the fighter's facing.
        TrainingRec_CaptureInput(input, side, body->muki != 0);
        uint32_t word = 0;
        Input_ReadSide(input, &word, side, body->muki != 0);
        dir = static_cast<int32_t>(word >> 24);
        buttons = static_cast<int32_t>(word & 15u);
        // A replay that plays back stands in for the pad, before the input
        // record works out what was pushed and released.
        ReplayInput_Play(input, body->player_no, &dir, &buttons);
      }
      // Comes after every input source and before the record is written, so what a lesson changes
      // also reaches input_b, the history and a recorded replay.
      input.input_host->FeedLessonInput(input, body, &dir, &buttons);
      InputRecord_SetDirection(body->input_a, dir);
      InputRecord_SetButtons(body->input_a, static_cast<uint32_t>(buttons));
      if (body->control_kind != 1) ReplayInput_Record(input, body, body->player_no);
      // input_b is copied before the reset below, so it keeps the frame's input even when input_a
      // is cleared for the round call.
      const uint32_t a0 = InputRecord_Word(body->input_a, 0);
      InputRecord_SetDirection(body->input_b, static_cast<int32_t>(a0 >> 24));
      InputRecord_SetButtons(body->input_b, a0 & 0xFFFFFFu);
      if (input.input_host->RoundCallState() == 2 || body->work_byte_9 != 0) InputRecord_Reset(body->input_a);
    }
    InputHistory_Push(input, body, 0);
  }
  // Every fighter's input of the frame is in: the replay moves on a frame
  // (the replay records and plays exactly the frames input is handed out).
  if (input.BattleInput.round_state != 0) {
    // Must wait until the loop is done, because one log step stores the words of both sides.
    TrainingRec_RecordStep(input);
    input.input_host->ReplayFrameTaken();
  }
}

// Puts the shared input state back to its defaults and rebuilds the direction tables. The
// histories belong to the fighters and are not cleared here.
void ResetCharaInputState(BtlInputState& input) {
  input.BattleInput = BattleInputState{};
  input.TrainingRec = TrainingRecorder{};
  for (SideInputLine& line : input.SideLines) line = SideInputLine{};
  input.ReplayInput = ReplayInputData{};
  // Left and right change places: 1 with 3, 4 with 6, 7 with 9, while 2 and 8 stay and 5 becomes
  // the neutral 0. The reverse table below gives 10 minus the direction, so 1 becomes 9.
  const int32_t mirror[10] = {0, 3, 2, 1, 6, 0, 4, 9, 8, 7};
  const int32_t reverse[10] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::copy(std::begin(mirror), std::end(mirror), input.DirMirror);
  std::copy(std::begin(reverse), std::end(reverse), input.DirReverse);
}

// ---- the input blocks of the battle state image ----

namespace {
uint16_t HoldHalf(const InputHistory::Entry& e, int k) {
  return static_cast<uint16_t>(static_cast<uint32_t>(e.words[4 + k / 2]) >> (16 * (k % 2)));
}
}  // namespace

// The hold counters are stored one by one in button order, not as whole words: words[4] of
// 0x00020001 is written as 00 01 00 02. The load must therefore join the halves again, low one
// first.
int32_t InputHistoryEntry_Save(const InputHistory::Entry& e, uint8_t* out) {
  for (int k = 0; k < 4; ++k) PutBe32(out + 4 * k, static_cast<uint32_t>(e.words[k]));
  for (int k = 0; k < 8; ++k) PutBe16(out + 16 + 2 * k, HoldHalf(e, k));
  return kInputHistoryEntryImageSize;
}

int32_t InputHistoryEntry_Load(InputHistory::Entry* e, const uint8_t* in) {
  for (int k = 0; k < 4; ++k) e->words[k] = static_cast<int32_t>(GetBe32(in + 4 * k));
  for (int k = 0; k < 4; ++k) {
    const uint32_t low = GetBe16(in + 16 + 4 * k);
    const uint32_t high = GetBe16(in + 18 + 4 * k);
    e->words[4 + k] = static_cast<int32_t>(high << 16 | low);
  }
  return kInputHistoryEntryImageSize;
}

// The header holds the count, the index and the number of entries, 12 bytes in all. An unsized
// history is saved as the header alone, and too little room writes nothing.
int32_t InputHistory_Save(const InputHistory& h, uint8_t* out, size_t room) {
  const size_t size = 12 + h.entries.size() * kInputHistoryEntryImageSize;
  if (room < size) return 0;
  PutBe32(out, static_cast<uint32_t>(h.count));
  PutBe32(out + 4, static_cast<uint32_t>(h.index));
  PutBe32(out + 8, static_cast<uint32_t>(h.entries.size()));
  uint8_t* at = out + 12;
  for (const InputHistory::Entry& e : h.entries) at += InputHistoryEntry_Save(e, at);
  return static_cast<int32_t>(size);
}

int32_t InputHistory_Load(InputHistory* h, const uint8_t* in, size_t available) {
  if (available < 12) return 0;
  const int32_t count = static_cast<int32_t>(GetBe32(in));
  const int32_t index = static_cast<int32_t>(GetBe32(in + 4));
  const uint32_t n = GetBe32(in + 8);
  // The image's own count is bounded by the history's size and by the
  // bytes that are there before anything is resized.
  if (n > static_cast<uint32_t>(InputHistory::kEntries) || available < 12 + n * kInputHistoryEntryImageSize) return 0;
  // The index must name an entry the image holds, or be 0 when it holds none. All tests come
  // before the first assignment, so a rejected image leaves the history unchanged.
  if (count < 0 || count > static_cast<int32_t>(n) || index < 0 || (n > 0 && index >= static_cast<int32_t>(n)) ||
      (n == 0 && index != 0)) {
    return 0;
  }
  h->count = count;
  h->index = index;
  h->entries.resize(n);
  const uint8_t* at = in + 12;
  for (InputHistory::Entry& e : h->entries) at += InputHistoryEntry_Load(&e, at);
  return static_cast<int32_t>(12 + n * kInputHistoryEntryImageSize);
}

// Takes no buffer size: the caller must provide kInputWordRecordImageSize bytes.
int32_t InputWordRecord_Save(const int32_t words[10], uint8_t* out) {
  for (int k = 0; k < 10; ++k) PutBe32(out + 4 * k, static_cast<uint32_t>(words[k]));
  return kInputWordRecordImageSize;
}

int32_t InputWordRecord_Load(int32_t words[10], const uint8_t* in) {
  for (int k = 0; k < 10; ++k) words[k] = static_cast<int32_t>(GetBe32(in + 4 * k));
  return kInputWordRecordImageSize;
}

int32_t GlobalInputRecord_Save(const BtlInputState& input, uint8_t* out) { return InputWordRecord_Save(input.GlobalInputRecord.words, out); }

int32_t GlobalInputRecord_Load(BtlInputState& input, const uint8_t* in) { return InputWordRecord_Load(input.GlobalInputRecord.words, in); }

// The image order differs from the memory order: word 20 comes first, then words 0 to 9 at byte 4
// and words 10 to 19 at byte 44.
int32_t InputWordGroup_Save(const TrainRecord& g, uint8_t* out) {
  PutBe32(out, static_cast<uint32_t>(g.words[20]));
  InputWordRecord_Save(g.words, out + 4);
  InputWordRecord_Save(g.words + 10, out + 44);
  return kInputWordGroupImageSize;
}

int32_t InputWordGroup_Load(TrainRecord* g, const uint8_t* in) {
  g->words[20] = static_cast<int32_t>(GetBe32(in));
  InputWordRecord_Load(g->words, in + 4);
  InputWordRecord_Load(g->words + 10, in + 44);
  return kInputWordGroupImageSize;
}

}  // namespace battle
