// Public header of src/input (namespace input).
// Logical pads and pad snapshots.
//
// Four logical pads stand over the four pad slots of the input device
// manager, with the keyboard on the first two: a numpad direction with change
// markers (word A), a key-repeated copy (word B), the device's own direction
// (word C), 32 button flag bytes (1 held, 2 pushed this frame, 4 released this
// frame) and four analogue values. Readers never touch the pads directly:
// they fill a CPadSnapshot, which the input-lock stack empties for readers
// below the highest lock level, so a modal screen can take the pads away from
// everyone under it.
#pragma once

#include <cstdint>

namespace input {

inline constexpr uint32_t kEmptyDirWord = 0xFFFF00u;  // neutral, unchanged
inline constexpr int kPadCount = 4;
inline constexpr int kPadButtons = 32;

// Pad button numbers.
enum PadButton : int32_t {
  kPadFaceX = 0, kPadFaceY = 1, kPadFaceB = 2, kPadFaceA = 3,
  kPadRightShoulder = 4, kPadLeftShoulder = 5, kPadRightTrigger = 6, kPadLeftTrigger = 7,
  kPadStart = 8, kPadBack = 9, kPadRightThumb = 10, kPadLeftThumb = 11,
};
// Button flag bytes.
inline constexpr uint8_t kPadHeld = 1, kPadPushed = 2, kPadReleased = 4;

inline uint8_t DirByte(uint32_t word, int n) { return static_cast<uint8_t>(word >> (8 * n)); }
inline uint32_t MakeDirWord(uint8_t now, uint8_t entered, uint8_t left) {
  return uint32_t{now} | uint32_t{entered} << 8 | uint32_t{left} << 16;
}

struct PadRecord {
  int32_t pad_index = 0;
  uint32_t dir_a = kEmptyDirWord;
  uint8_t buttons[kPadButtons] = {};
  uint32_t dir_b = kEmptyDirWord;
  int32_t hold_count = 0;
  int32_t repeat_count = 0;
  int32_t repeat_stage = 0;
  int32_t repeat_delays[3] = {20, 20, 20};
  int32_t repeat_intervals[3] = {4, 4, 4};
  int32_t analogue[4] = {};
  uint32_t dir_c = kEmptyDirWord;
  // The raw part, written by the raw read (56 bytes in the record image).
  uint32_t raw_dir = kEmptyDirWord;
  uint8_t raw_buttons[kPadButtons] = {};
  int32_t raw_analogue[4] = {};
  uint32_t raw_device_dir = kEmptyDirWord;
};

class CPadInput {
 public:
  CPadInput() { for (int i = 0; i < kPadCount; ++i) pads_[i].pad_index = i; }
  virtual ~CPadInput() = default;
  virtual bool IsPadConnected(int32_t /*pad*/) const { return true; }
  virtual void Reserved() {}
  virtual void Update() {}
  virtual uint32_t DecideMask() const { return 8; }
  virtual uint32_t CancelMask() const { return 4; }
  virtual uint32_t StartMask() const { return 256; }
  virtual uint32_t BackMask() const { return 512; }
  virtual uint32_t AllButtonsMask() const { return 8; }
  // Copies a raw part (direction, 32 buttons, analogue, device direction).
  virtual void SetRawRecord(int32_t pad, const PadRecord& raw);

  // Turns each pad's raw part into its logical state (change markers,
  // pushed/released flags, key repeat).
  void UpdateLogicalStates();
  void ResetRepeat(int32_t pad);  // negative: every pad
  PadRecord& Pad(int32_t pad) { return pads_[pad & 3]; }
  const PadRecord& Pad(int32_t pad) const { return pads_[pad & 3]; }

 protected:
  PadRecord pads_[kPadCount];
};

class CPadInput_Windows : public CPadInput {
 public:
  CPadInput_Windows(bool alternate_keys, int32_t arg);
  bool IsPadConnected(int32_t pad) const override { return IsPadAvailable(pad); }
  void Update() override;
  uint32_t AllButtonsMask() const override { return 255; }
  bool IsPadAvailable(int32_t pad) const;
  // Reads slot pad's raw record of the device manager and the keyboard.
  void ReadRawPadRecord(int32_t pad);
  bool UsesAlternateKeys() const { return alternate_keys_ != 0; }

 private:
  // The keyboard's keys of slot pad (the first two) onto its raw record.
  void FoldKeyboardKeys(int32_t pad, PadRecord& p);
  uint8_t alternate_keys_;
  [[maybe_unused]] int32_t arg_;
};

CPadInput_Windows& MainPadInput();    // keyboard from the players' key configuration
CPadInput_Windows& NetPadInput();     // pads only (read through ReadNetPad)
CPadInput_Windows& ExtraPadInput();   // refreshed each frame, read by nobody

struct CPadSnapshot {
  CPadInput* source = nullptr;
  uint32_t dir = kEmptyDirWord;
  uint8_t buttons[kPadButtons] = {};
  int32_t analogue[4] = {};
  uint32_t dir2 = kEmptyDirWord;

  void Clear();
  // Reader calls: each clears the snapshot first.
  bool ReadPad(int32_t pad, int32_t level);
  bool ReadPadPlain(int32_t pad);
  bool ReadAllPads();
  bool ReadAllPadsPlain();
  bool CaptureAny(uint32_t pad_mask);
  bool ReadPlayerPad(int32_t player, int32_t level);
  bool ReadNetPad(int32_t player);
  // Merging without clearing and without a lock test; kind 0 takes word A,
  // 1 word B, other values no direction.
  bool Capture(CPadInput* input, int32_t pad, int32_t kind);
  bool CaptureMask(CPadInput* input, uint32_t pad_mask, int32_t kind);
  bool CaptureOne(CPadInput* input, int32_t pad, int32_t kind);

  // Tests: kind 0 held, 1 pushed, 2 released; false on an empty snapshot.
  bool TestButtons(uint32_t mask, int32_t kind) const;
  bool IsDecidePushed(int32_t kind) const;
  bool IsCancelPushed(int32_t kind) const;
  bool TestStartButton(int32_t kind) const;
  bool IsBackPushed() const;
  bool IsAnyPushedButCancel() const;
  uint8_t Direction() const { return DirByte(dir, 0); }
};

// Empties a snapshot (no source, no direction, nothing pressed); returns it.
CPadSnapshot* ClearPadSnapshot(CPadSnapshot* snapshot);

// ---- input lock ----
inline constexpr int kInputLockDepth = 64;
bool PushInputLock(int32_t level);
bool PopInputLock(int32_t level);
void UpdateInputLockLevel();
bool IsInputLevelActive(int32_t level);
int32_t CurrentInputLockLevel();
int32_t InputLockCount();  // entries on the stack
void ClearInputLocks();

// ---- roles and players ----
void SetButtonRole(int32_t role);  // 1: A decides, B cancels; 0: exchanged
int32_t GetButtonRole();
bool IsDecideButtonBit(int32_t bit);
bool IsCancelButtonBit(int32_t bit);
int32_t FindHeldCancelButton(const CPadSnapshot& snap);
void SetControllingPad(int32_t pad);
int32_t GetControllingPad();
void SetPlayerPad(int32_t player, int32_t pad);
int32_t GetPlayerPad(int32_t player);
void SetPlayerPadFlag(int32_t player, int32_t flag);
int32_t GetPlayerPadFlag(int32_t player);
void SetSecondKeyboardPad(int32_t value);
// Whether the second keyboard player is on (the switch SetSecondKeyboardPad
// keeps): the keyboard setting screen then offers that player a column.
bool IsSecondKeyboardPadOn();
// The battle's flag under which the pad join check puts both sides on pad 0
// (off). The battle's set-up writes it; the join check only reads it.
void SetBtlPadJoinShareFlag(bool on);
bool GetBtlPadJoinShareFlag();

// ---- key repeat ----
void SetKeyRepeat(int32_t stage, int32_t delay, int32_t interval);
void ResetKeyRepeatStates();
void ResetPadRepeat(int32_t pad);

// ---- small helpers ----
const int32_t* GetPadKeyConfig(int32_t pad, bool alternate);
int32_t GetPadDisplayNumber(int32_t pad);
bool IsKeyboardPad(int32_t pad);
bool IsPadDecidePushed(int32_t pad);
bool IsPadStartPushed(int32_t pad);
int32_t FindPadWithButton0Pushed();
int32_t FindPadWithPushedButton();
// Escape, Backspace or a pad's back button on the title scene; Alt+F4 anywhere.
bool IsQuitRequested();

// ---- scripted pads ----
// A scripted pad stands in for whatever device sits in its slot: the pad
// inputs read its direction (numpad, 0 or 5 neutral) and held pad buttons
// (bit n = pad button n) instead of the device's and the keyboard's, so a
// recorded or generated battle reaches the battle through the same pad path
// a player's hands do. It holds until changed or cleared.
void SetScriptedPad(int32_t pad, int32_t direction, uint32_t buttons);
void ClearScriptedPads();
bool IsPadScripted(int32_t pad);

// ---- start-up, frame and shutdown ----
bool InitInputDevices(void* window);
void FinalizeInputDevices();
// The frame's input step: hot-plug check, device update and, when the frame
// reads input, the raw-state table.
void PollInputDevicesStep(int32_t update_input);
// The frame's pad step: the main and pad-only pad inputs when the frame
// reads input, the further one always.
void UpdatePadInputsStep(int32_t update_input);
// Whether the players last used the keyboard: a key pushed since the last
// pad button or direction (a scripted pad counts as a pad). False at start;
// the frame's pad step keeps it. The key guide shows that device's keys.
bool KeyboardInUse();
// Puts every pad input, lock and table back to its first state (tests).
void ResetPadInputState();

}  // namespace input
