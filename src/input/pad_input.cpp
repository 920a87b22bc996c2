/*
 * Turns device, keyboard and scripted input into per-frame pad state and hands it to readers as
 * snapshots. A frame first polls the devices with PollInputDevicesStep; UpdatePadInputsStep then
 * has the pad inputs fill raw records and derive held, pushed, released and repeat state by
 * comparing them with the previous update. Reader calls copy one or more pads into a CPadSnapshot
 * unless an input lock shuts them out. Button role, player pads, locks, scripted pads and
 * availability live in file-wide globals, not in the pad inputs, so a change to one reaches all of
 * them.
 */
#include "input/pad_input.h"

#include <algorithm>
#include <cstring>

#include "core/mode_words.h"
#include "input/keyboard_bindings.h"
#include "platform/input_devices.h"

using namespace core;

namespace input {

namespace {

// Holds the lock levels in no particular order; current caches the highest, 0 when there are none,
// and is what the lock tests compare against.
struct LockStack {
  int32_t levels[kInputLockDepth] = {};
  int32_t count = 0;
  int32_t current = 0;
};
LockStack g_locks;
// Tests compare with 1 only, so any other value exchanges the decide and cancel buttons.
int32_t g_button_role = 1;
int32_t g_controlling_pad = 0;
// Player 1 on pad 0 (the keyboard) and player 2 on pad 1 until a mode set-up
// or the controller select panel says otherwise.
constexpr int32_t kStartPlayerPad[2] = {0, 1};
int32_t g_player_pad[2] = {kStartPlayerPad[0], kStartPlayerPad[1]};
int32_t g_player_pad_flag[2] = {0, 0};
// One table for all pad inputs. Entry 0 stays true and entry 1 is the second keyboard player's
// switch; a true entry makes its pad available with no device in the slot.
bool g_pad_available[2] = {true, false};
bool g_pad_join_share = false;
const int32_t kNoKeys[16] = {};

struct ScriptedPad {
  bool on = false;
  uint8_t direction = 0;
  uint32_t buttons = 0;
};
ScriptedPad g_scripted[kPadCount];
bool g_keyboard_in_use = false;

// Virtual-key codes the quit check reads.
constexpr int32_t kVkBack = 0x08, kVkEscape = 0x1B, kVkAlt = 0x12, kVkF4 = 0x73;
constexpr int32_t kTitleScene = 3;
constexpr int32_t kCharaSelectScene = 24;

bool KeyHeld(int32_t code) {
  // Code 0 marks an unbound key. This is what lets kNoKeys, all zeros, be folded in without
  // pressing anything.
  if (code == 0) return false;
  const vrk::KeyboardDevice* kb = vrk::InputDeviceManager::Instance().GetKeyboard();
  return kb != nullptr && kb->IsHeld(code);
}
bool KeyPushed(int32_t code) {
  const vrk::KeyboardDevice* kb = vrk::InputDeviceManager::Instance().GetKeyboard();
  return kb != nullptr && kb->IsPushed(code);
}

// Numpad direction of the keyboard: down wins over up, left over right.
uint8_t KeyDirection(bool up, bool right, bool down, bool left) {
  if (down) return left ? 1 : right ? 3 : 2;
  if (up) return left ? 7 : right ? 9 : 8;
  if (left) return 4;
  if (right) return 6;
  return 0;
}

// Byte 0 is the direction now, byte 1 the one entered, byte 2 the one left; 0xFF in both markers
// means no change. Going from neutral to 6 gives 0x000606, holding it gives 0xFFFF06 and letting
// go gives 0x060000.
uint32_t WithChangeMarkers(uint8_t now, uint32_t old_word) {
  const uint8_t old = DirByte(old_word, 0);
  if (now == old) return MakeDirWord(now, 0xFF, 0xFF);
  return MakeDirWord(now, now, old);
}

// These give button numbers, not masks: 3 for A, 2 for B. They have to agree with DecideMask (8,
// bit 3) and CancelMask (4, bit 2), which the snapshot tests use.
int32_t DecideButton() { return g_button_role == 1 ? kPadFaceA : kPadFaceB; }
int32_t CancelButton() { return g_button_role == 1 ? kPadFaceB : kPadFaceA; }

// Number of the lowest set bit: 4 gives 2, 8 gives 3. An empty mask gives 0, the same as bit 0.
int32_t ButtonOfMask(uint32_t mask) {
  for (int32_t i = 0; i < 32; ++i) {
    if ((mask >> i) & 1u) return i;
  }
  return 0;
}

}  // namespace

// ---- pad inputs ----

void CPadInput::SetRawRecord(int32_t pad, const PadRecord& raw) {
  // Only the raw fields are copied, so the logical state of the last update survives for
  // UpdateLogicalStates to compare with.
  PadRecord& p = Pad(pad);
  p.raw_dir = raw.raw_dir;
  std::memcpy(p.raw_buttons, raw.raw_buttons, sizeof p.raw_buttons);
  std::memcpy(p.raw_analogue, raw.raw_analogue, sizeof p.raw_analogue);
  p.raw_device_dir = raw.raw_device_dir;
}

// Run once per raw read: pushed, released and entered marks come from comparing with what the last
// run left, so a second run on the same raw data would wipe them.
void CPadInput::UpdateLogicalStates() {
  for (PadRecord& p : pads_) {
    // Copied because buttons and dir_a are overwritten below while later steps still need their
    // previous values.
    const PadRecord old = p;
    // Buttons.
    for (int i = 0; i < kPadButtons; ++i) {
      const bool now = p.raw_buttons[i] != 0;
      const bool before = (old.buttons[i] & kPadHeld) != 0;
      uint8_t b = now ? kPadHeld : 0;
      if (now && !before) b |= kPadPushed;
      if (!now && before) b |= kPadReleased;
      p.buttons[i] = b;
    }
    std::memcpy(p.analogue, p.raw_analogue, sizeof p.analogue);
    // Word A with change markers.
    const uint8_t dir = DirByte(p.raw_dir, 0);
    p.dir_a = WithChangeMarkers(dir, old.dir_a);
    if (dir != DirByte(old.dir_a, 0)) p.hold_count = 0;
    // Word B: A plus the repeats of a held direction.
    p.dir_b = p.dir_a;
    if (dir != 0) {
      // The stage used here was worked out at the end of the last update. With delays of 20 and
      // intervals of 4, the stage becomes 1 on frame 21 of a hold, the first repeat comes on frame
      // 22, and the next on 26 and 30. repeat_count keeps running during the delay, so the first
      // repeat does not wait for another interval.
      if (p.repeat_stage > 0 && p.repeat_count >= p.repeat_intervals[p.repeat_stage]) {
        p.repeat_count = 0;
        // Setting only the entered byte makes a held direction look newly entered: 0xFFFF06
        // becomes 0xFF0606. Word A stays without repeats.
        p.dir_b = (p.dir_b & ~0xFF00u) | uint32_t{dir} << 8;
      }
    } else {
      p.hold_count = 0;
    }
    ++p.hold_count;
    ++p.repeat_count;
    // The delays add up: entries 0 and 1 lead to stages 1 and 2, so with 20 and 20 stage 2 starts
    // at a hold_count of 41. A delay of 0 or less ends the chain, and in entry 0 it turns the
    // repeat off.
    int32_t stage = 0, total = 0;
    for (int s = 0; s < 2; ++s) {
      if (p.repeat_delays[s] <= 0) break;
      total += p.repeat_delays[s];
      if (p.hold_count > total) stage = s + 1;
      else break;
    }
    p.repeat_stage = stage;
    // Word C: the device's own direction.
    p.dir_c = WithChangeMarkers(DirByte(p.raw_device_dir, 0), old.dir_c);
  }
}

// Drops a repeat mark already set in word B and restarts the wait, so a direction still held must
// last the whole first delay again.
void CPadInput::ResetRepeat(int32_t pad) {
  for (int i = 0; i < kPadCount; ++i) {
    if (pad >= 0 && i != pad) continue;
    PadRecord& p = pads_[i];
    p.dir_b = p.dir_a;
    p.hold_count = p.repeat_count = p.repeat_stage = 0;
  }
}

CPadInput_Windows::CPadInput_Windows(bool alternate_keys, int32_t arg)
    : alternate_keys_(alternate_keys ? 1 : 0), arg_(arg) {
  // Writes the shared table, so building any pad input puts pad 1 back to off. A
  // SetSecondKeyboardPad(1) lasts only while no pad input is built after it.
  g_pad_available[0] = true;
  g_pad_available[1] = false;
}

// Pads 0 and 1 can count without a device, pads 2 and 3 need one in their slot. With one device
// and the second keyboard player off, only pad 0 is available, apart from scripted pads.
bool CPadInput_Windows::IsPadAvailable(int32_t pad) const {
  if (IsPadScripted(pad)) return true;
  const int32_t devices = vrk::InputDeviceManager::Instance().GetPadCount();
  if (pad == 0 || pad == 1) return g_pad_available[pad] || pad < devices;
  if (pad == 2 || pad == 3) return pad < devices;
  return false;
}

void CPadInput_Windows::Update() {
  for (int32_t pad = 0; pad < kPadCount; ++pad) ReadRawPadRecord(pad);
  UpdateLogicalStates();
}

void CPadInput_Windows::ReadRawPadRecord(int32_t pad) {
  PadRecord& p = Pad(pad);
  // The record is emptied first because the paths below only add to it; an early return then
  // leaves a neutral pad with nothing held.
  p.raw_dir = kEmptyDirWord;
  p.raw_device_dir = kEmptyDirWord;
  std::memset(p.raw_buttons, 0, sizeof p.raw_buttons);
  std::memset(p.raw_analogue, 0, sizeof p.raw_analogue);
  if (pad >= 0 && pad < kPadCount && g_scripted[pad].on) {
    // Numpad centre 5 has to become 0, the value that means neutral in a direction word.
    const uint8_t dir = g_scripted[pad].direction == 5 ? 0 : g_scripted[pad].direction;
    p.raw_dir = (kEmptyDirWord & ~0xFFu) | dir;
    p.raw_device_dir = p.raw_dir;
    for (int b = 0; b < kPadButtons; ++b) p.raw_buttons[b] = static_cast<uint8_t>((g_scripted[pad].buttons >> b) & 1u);
    // A scripted pad stands in for the device alone: the keyboard folds
    // into it as into a real pad.
    FoldKeyboardKeys(pad, p);
    return;
  }
  // Tested after the scripted branch, so scripted pads go on working under the overlay, while
  // other pads get neither device nor keyboard input.
  if (vrk::InputDeviceManager::Instance().IsOverlayActive()) return;
  const vrk::PadRawState& raw = vrk::GetPadRawState(pad);
  uint8_t dir = static_cast<uint8_t>(raw.direction);
  if (dir == 0) {
    // The left-stick pair stays 0 in the device layer, so this keeps neutral.
    const bool r = raw.left_x > 63, l = raw.left_x < -63, d = raw.left_y > 63, u = raw.left_y < -63;
    dir = static_cast<uint8_t>(vrk::DirectionFromHeld(u, d, l, r));
  }
  // Only byte 0 matters here, since UpdateLogicalStates works out the markers itself.
  // raw_device_dir is set before the keyboard is folded in, which keeps keys out of word C.
  p.raw_dir = (kEmptyDirWord & ~0xFFu) | dir;
  p.raw_device_dir = p.raw_dir;
  p.raw_analogue[0] = raw.left_x;
  p.raw_analogue[1] = raw.left_y;
  p.raw_analogue[2] = raw.right_x;
  p.raw_analogue[3] = raw.right_y;
  // Pad inputs 4..15 (bits 0..11) onto the pad buttons.
  static constexpr int32_t kBitToButton[12] = {8, 9, 3, 2, 0, 1, 5, 4, 7, 6, 11, 10};
  // For example, bit 2 sets raw_buttons[3], pad button A.
  for (int bit = 0; bit < 12; ++bit) {
    if ((raw.buttons >> bit) & 1) p.raw_buttons[kBitToButton[bit]] = 1;
  }
  FoldKeyboardKeys(pad, p);
}

// Lays the keys over what is already in the record. It sets buttons and never clears them, so keys
// and pad can be used together. The 16 entries are up, right, down, left, four attack keys and
// eight upper keys.
void CPadInput_Windows::FoldKeyboardKeys(int32_t pad, PadRecord& p) {
  if (pad >= 2) return;
  const int32_t* keys = GetPadKeyConfig(pad, UsesAlternateKeys());
  static constexpr int32_t kUpperKeyButtons[8] = {4, 5, 8, 9, 6, 7, 10, 11};
  // Handled before the scene test, so Start, Back, shoulders, triggers and thumbs work from the
  // keyboard on the character select scene in every mode.
  for (int k = 8; k < 16; ++k) {
    if (KeyHeld(keys[k])) p.raw_buttons[kUpperKeyButtons[k - 8]] = 1;
  }
  if (PadSceneNumber() == kCharaSelectScene) {
    const int32_t mode = g_BtlSetting.GetGameMode();
    // On that scene the attack and direction keys pass only in modes 4 and 5 or when
    // SelectPassesKeyboardKeys allows them.
    if (mode != 4 && mode != 5 && !SelectPassesKeyboardKeys()) return;
  }
  static constexpr int32_t kAttackKeyButtons[4] = {2, 3, 0, 1};
  for (int k = 4; k < 8; ++k) {
    if (KeyHeld(keys[k])) p.raw_buttons[kAttackKeyButtons[k - 4]] = 1;
  }
  const uint8_t key_dir = KeyDirection(KeyHeld(keys[0]), KeyHeld(keys[1]), KeyHeld(keys[2]), KeyHeld(keys[3]));
  // A keyboard direction replaces the device's and is not combined with it; with no direction key
  // down the device's stays.
  if (key_dir != 0) p.raw_dir = (p.raw_dir & ~0xFFu) | key_dir;
}

// Built on first use and never deleted, so the reference stays valid until the program ends. The
// two accessors below work the same way.
CPadInput_Windows& MainPadInput() {
  static auto* input = new CPadInput_Windows(false, 0);
  return *input;
}
// Alternate keys select the all-zero table in GetPadKeyConfig, which is how this input stays free
// of the keyboard.
CPadInput_Windows& NetPadInput() {
  static auto* input = new CPadInput_Windows(true, 0);
  return *input;
}
CPadInput_Windows& ExtraPadInput() {
  static auto* input = new CPadInput_Windows(false, 1);
  return *input;
}

// ---- snapshots ----

void CPadSnapshot::Clear() {
  source = nullptr;
  dir = kEmptyDirWord;
  dir2 = kEmptyDirWord;
  std::memset(buttons, 0, sizeof buttons);
  std::memset(analogue, 0, sizeof analogue);
}

CPadSnapshot* ClearPadSnapshot(CPadSnapshot* snapshot) {
  if (snapshot != nullptr) snapshot->Clear();
  return snapshot;
}

namespace {

// The first pad with a direction wins. If the snapshot holds a return to neutral, such as
// 0x060000, a later pad's direction 4 goes in without markers as 0xFFFF04, so passing from one pad
// to another does not read as a new entry.
void MergeDir(uint32_t* snap, uint32_t pad_word) {
  if (DirByte(*snap, 0) != 0) return;
  if (DirByte(*snap, 1) == 0xFF) {
    *snap = pad_word;
  } else if (DirByte(pad_word, 0) != 0) {
    *snap = MakeDirWord(DirByte(pad_word, 0), 0xFF, 0xFF);
  }
}

}  // namespace

bool CPadSnapshot::Capture(CPadInput* input, int32_t pad, int32_t kind) {
  // A refused pad leaves the snapshot as it was, so a merge over several pads simply skips it.
  if (input == nullptr || pad < 0 || pad > 3 || !input->IsPadConnected(pad)) return false;
  const PadRecord& p = input->Pad(pad);
  if (kind == 0) MergeDir(&dir, p.dir_a);
  else if (kind == 1) MergeDir(&dir, p.dir_b);
  for (int i = 0; i < kPadButtons; ++i) {
    uint8_t& s = buttons[i];
    // A button pushed on an earlier pad and down on this one becomes plain held, so the merged
    // button shows no push. A button already held keeps its state; one not down so far takes this
    // pad's flags.
    if (s & kPadPushed) {
      if (p.buttons[i] & kPadHeld) s = kPadHeld;
    } else if ((s & kPadHeld) == 0) {
      s = p.buttons[i];
    }
  }
  MergeDir(&dir2, p.dir_c);
  // Not merged: the last pad captured supplies the analogue values.
  std::memcpy(analogue, p.analogue, sizeof analogue);
  return true;
}

bool CPadSnapshot::CaptureMask(CPadInput* input, uint32_t pad_mask, int32_t kind) {
  bool any = false;
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    if ((pad_mask >> pad) & 1u) any = Capture(input, pad, kind) || any;
  }
  // Set even when no pad could be captured, so a source means the reader was let through, not that
  // a pad was there.
  source = input;
  return any;
}

bool CPadSnapshot::CaptureOne(CPadInput* input, int32_t pad, int32_t kind) {
  const bool ok = Capture(input, pad, kind);
  source = input;
  return ok;
}

bool CPadSnapshot::ReadPad(int32_t pad, int32_t level) {
  // Cleared before the lock test, so a blocked reader ends up with an empty snapshot, not with old
  // input. With a lock of 5 in force, a reader needs level 5 or more.
  Clear();
  if (!IsInputLevelActive(level)) return false;
  return CaptureOne(&MainPadInput(), pad, 1);
}

bool CPadSnapshot::ReadPadPlain(int32_t pad) {
  Clear();
  // This reader has no level of its own, so any lock shuts it out.
  if (g_locks.current != 0) return false;
  return CaptureOne(&MainPadInput(), pad, 0);
}

bool CPadSnapshot::ReadAllPads() {
  Clear();
  if (g_locks.current != 0) return false;
  return CaptureMask(&MainPadInput(), 0xF, 1);
}

bool CPadSnapshot::ReadAllPadsPlain() {
  Clear();
  if (g_locks.current != 0) return false;
  return CaptureMask(&MainPadInput(), 0xF, 0);
}

bool CPadSnapshot::CaptureAny(uint32_t pad_mask) {
  Clear();
  if (g_locks.current != 0) return false;
  return CaptureMask(&MainPadInput(), pad_mask, 1);
}

bool CPadSnapshot::ReadPlayerPad(int32_t player, int32_t level) {
  const int32_t pad = GetPlayerPad(player);
  if (pad < 0) {
    Clear();
    return false;
  }
  return ReadPad(pad, level);
}

bool CPadSnapshot::ReadNetPad(int32_t player) {
  Clear();
  const int32_t pad = GetPlayerPad(player);
  if (pad < 0 || g_locks.current != 0) return false;
  return CaptureOne(&NetPadInput(), pad, 0);
}

// One button of the mask is enough. A kind outside 0 to 2 gives an empty flag and so false.
bool CPadSnapshot::TestButtons(uint32_t mask, int32_t kind) const {
  if (source == nullptr) return false;
  const uint8_t flag = kind == 0 ? kPadHeld : kind == 1 ? kPadPushed : kind == 2 ? kPadReleased : 0;
  for (int i = 0; i < kPadButtons; ++i) {
    if (((mask >> i) & 1u) && (buttons[i] & flag)) return true;
  }
  return false;
}

// The mouse is asked first and depends on neither kind nor snapshot; the role exchanges its
// buttons too. On the pad, role 1 tests mask 8 (A), any other role mask 4 (B).
bool CPadSnapshot::IsDecidePushed(int32_t kind) const {
  const vrk::MouseDevice* mouse = vrk::InputDeviceManager::Instance().GetMouse();
  if (mouse != nullptr) {
    const vrk::MouseButtonRecord& r = g_button_role == 1 ? mouse->Left() : mouse->Right();
    if (r.state == 2) return true;
  }
  if (source == nullptr) return false;
  const uint32_t mask = g_button_role == 1 ? source->DecideMask() : source->CancelMask();
  return TestButtons(mask, kind);
}

bool CPadSnapshot::IsCancelPushed(int32_t kind) const {
  const vrk::MouseDevice* mouse = vrk::InputDeviceManager::Instance().GetMouse();
  if (mouse != nullptr) {
    const vrk::MouseButtonRecord& r = g_button_role == 1 ? mouse->Right() : mouse->Left();
    if (r.state == 2) return true;
  }
  if (source == nullptr) return false;
  const uint32_t mask = g_button_role == 1 ? source->CancelMask() : source->DecideMask();
  return TestButtons(mask, kind);
}

bool CPadSnapshot::TestStartButton(int32_t kind) const {
  return source != nullptr && TestButtons(source->StartMask(), kind);
}

bool CPadSnapshot::IsBackPushed() const { return source != nullptr && TestButtons(source->BackMask(), 1); }

bool CPadSnapshot::IsAnyPushedButCancel() const {
  if (source == nullptr) return false;
  // With the Windows pad input and role 1 the tested mask is 255 & ~4 = 251, so Start and Back,
  // buttons 8 and 9, do not count.
  const uint32_t cancel = g_button_role == 1 ? source->CancelMask() : source->DecideMask();
  return TestButtons(source->AllButtonsMask() & ~cancel, 1);
}

// ---- input lock ----

bool PushInputLock(int32_t level) {
  // Level 0 is the unlocked state, so a lock of 0 or less would hold nobody back and is not
  // stored.
  if (level <= 0 || g_locks.count >= kInputLockDepth) return true;
  g_locks.levels[g_locks.count++] = level;
  UpdateInputLockLevel();
  return true;
}

bool PopInputLock(int32_t level) {
  for (int32_t i = 0; i < g_locks.count; ++i) {
    // The last entry fills the gap; order is free because only the highest level counts. Popping 5
    // from 1, 5, 3 leaves 1, 3 and lowers the current level to 3. One entry goes per call, so a
    // level pushed twice needs two pops.
    if (g_locks.levels[i] == level) {
      g_locks.levels[i] = g_locks.levels[g_locks.count - 1];
      --g_locks.count;
      break;
    }
  }
  UpdateInputLockLevel();
  return true;
}

void UpdateInputLockLevel() {
  int32_t top = 0;
  for (int32_t i = 0; i < g_locks.count; ++i) top = std::max(top, g_locks.levels[i]);
  g_locks.current = top;
}

bool IsInputLevelActive(int32_t level) { return level >= g_locks.current; }
int32_t CurrentInputLockLevel() { return g_locks.current; }
int32_t InputLockCount() { return g_locks.count; }
void ClearInputLocks() { g_locks = LockStack{}; }

// ---- roles and players ----

void SetButtonRole(int32_t role) { g_button_role = role; }
int32_t GetButtonRole() { return g_button_role; }
bool IsDecideButtonBit(int32_t bit) { return bit == DecideButton(); }
bool IsCancelButtonBit(int32_t bit) { return bit == CancelButton(); }
int32_t FindHeldCancelButton(const CPadSnapshot& snap) {
  if (snap.source == nullptr) return 0;
  const int32_t b = ButtonOfMask(g_button_role == 1 ? snap.source->CancelMask() : snap.source->DecideMask());
  // 0 can mean none because the cancel button is 2 or 3, depending on the role.
  return (snap.buttons[b] & kPadHeld) ? b : 0;
}
void SetControllingPad(int32_t pad) { g_controlling_pad = pad; }
int32_t GetControllingPad() { return g_controlling_pad; }
void SetPlayerPad(int32_t player, int32_t pad) {
  if (player == 0 || player == 1) g_player_pad[player] = pad;
}
int32_t GetPlayerPad(int32_t player) { return (player == 0 || player == 1) ? g_player_pad[player] : -1; }
void SetPlayerPadFlag(int32_t player, int32_t flag) {
  if (player == 0 || player == 1) g_player_pad_flag[player] = flag;
}
int32_t GetPlayerPadFlag(int32_t player) {
  // Also catches player numbers out of range, for which GetPlayerPad gives -1, so the index below
  // stays inside the table.
  if (GetPlayerPad(player) < 0) return 0;
  return g_player_pad_flag[player];
}
void SetSecondKeyboardPad(int32_t value) {
  if (value == 0 || value == 1) g_pad_available[1] = value == 1;
}
bool IsSecondKeyboardPadOn() { return g_pad_available[1]; }
void SetBtlPadJoinShareFlag(bool on) { g_pad_join_share = on; }
bool GetBtlPadJoinShareFlag() { return g_pad_join_share; }

// ---- key repeat ----

void SetKeyRepeat(int32_t stage, int32_t delay, int32_t interval) {
  // Delay n leads to stage n + 1, while an interval belongs to its own stage: the first repeats
  // use delay 0 and interval 1. Only the main pad input is changed.
  if (stage < 0 || stage > 2) return;
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    PadRecord& p = MainPadInput().Pad(pad);
    p.repeat_delays[stage] = delay;
    p.repeat_intervals[stage] = interval < 1 ? 1 : interval;
  }
}

// Besides restarting the wait, this puts the timings back to the PadRecord defaults, undoing
// SetKeyRepeat.
void ResetKeyRepeatStates() {
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    PadRecord& p = MainPadInput().Pad(pad);
    p.dir_b = p.dir_a;
    p.hold_count = p.repeat_count = p.repeat_stage = 0;
    for (int s = 0; s < 3; ++s) {
      p.repeat_delays[s] = 20;
      p.repeat_intervals[s] = 4;
    }
  }
}

void ResetPadRepeat(int32_t pad) { MainPadInput().ResetRepeat(pad); }

// ---- helpers ----

const int32_t* GetPadKeyConfig(int32_t pad, bool alternate) {
  // Gives a table of zeros instead of null, so the caller can index all 16 entries without a test.
  if (pad < 0 || pad > 1 || alternate) return kNoKeys;
  return KeyboardBindings(pad);
}

int32_t GetPadDisplayNumber(int32_t pad) {
  // Numbers count from 1; 0 means no device in that slot.
  return pad >= 0 && pad < vrk::InputDeviceManager::Instance().GetPadCount() ? pad + 1 : 0;
}
bool IsKeyboardPad(int32_t pad) { return pad < 2; }

bool IsPadDecidePushed(int32_t pad) {
  CPadSnapshot snap;
  snap.ReadPad(pad, 0);
  return snap.IsDecidePushed(1);
}

bool IsPadStartPushed(int32_t pad) {
  CPadSnapshot snap;
  snap.ReadPad(pad, 0);
  return snap.TestStartButton(1);
}

int32_t FindPadWithButton0Pushed() {
  // CaptureOne makes no lock test, so it is made here. The lowest pad wins when several push in
  // the same frame.
  if (g_locks.current != 0) return -1;
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    CPadSnapshot snap;
    snap.CaptureOne(&MainPadInput(), pad, 1);
    if (snap.TestButtons(1, 1)) return pad;
  }
  return -1;
}

int32_t FindPadWithPushedButton() {
  if (g_locks.current != 0) return -1;
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    CPadSnapshot snap;
    snap.CaptureOne(&MainPadInput(), pad, 1);
    if (snap.TestButtons(0xFFFFFFFFu, 1)) return pad;
  }
  return -1;
}

bool IsQuitRequested() {
  if (PadSceneNumber() == kTitleScene) {
    // The pads are read at level 0 and obey the locks; the keys below come straight from the
    // keyboard and do not.
    for (int32_t pad = 0; pad < kPadCount; ++pad) {
      CPadSnapshot snap;
      snap.ReadPad(pad, 0);
      if (snap.IsBackPushed()) return true;
    }
    if (KeyPushed(kVkEscape) || KeyPushed(kVkBack)) return true;
  }
  return KeyHeld(kVkAlt) && KeyPushed(kVkF4);
}

// ---- start-up, frame, shutdown ----

bool InitInputDevices(void* window) {
  const bool ok = vrk::InputDeviceManager::Instance().Initialize(window);
  if (ok) vrk::ClearPadRawStates();
  return ok;
}

void FinalizeInputDevices() { vrk::InputDeviceManager::Instance().Finalize(); }

// Belongs before UpdatePadInputsStep in the frame, because the pad inputs read the raw states
// refreshed here.
void PollInputDevicesStep(int32_t update_input) {
  vrk::InputDeviceManager& m = vrk::InputDeviceManager::Instance();
  m.RefreshPads();
  m.Update();
  if (update_input != 0) {
    vrk::UpdateAllPadRawStates();
    vrk::UpdateAllPadRawStates();
  }
}

namespace {

bool AnyKeyPushed() {
  const vrk::KeyboardDevice* kb = vrk::InputDeviceManager::Instance().GetKeyboard();
  if (kb == nullptr) return false;
  for (int32_t code = 1; code < 256; ++code)
    if (kb->IsPushed(code)) return true;
  return false;
}

bool AnyPadTouched() {
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    if (g_scripted[pad].on) {
      // A script holding its pad neutral is no touch, and the device in that slot is then not
      // looked at.
      if (g_scripted[pad].buttons != 0 || (g_scripted[pad].direction != 0 && g_scripted[pad].direction != 5))
        return true;
      continue;
    }
    if (pad >= vrk::kPadSlots) continue;
    const vrk::PadRawState& raw = vrk::GetPadRawState(pad);
    if (raw.buttons != 0 || raw.direction != 0) return true;
  }
  return false;
}

}  // namespace

bool KeyboardInUse() { return g_keyboard_in_use; }

void UpdatePadInputsStep(int32_t update_input) {
  // With 0 the main and pad-only inputs keep their last state, pushed flags included, until a
  // frame reads input again.
  if (update_input != 0) {
    // A pad in hand wins a frame that has both.
    if (AnyPadTouched()) {
      g_keyboard_in_use = false;
    } else if (AnyKeyPushed()) {
      g_keyboard_in_use = true;
    }
    MainPadInput().Update();
    NetPadInput().Update();
  }
  ExtraPadInput().Update();
}

void SetScriptedPad(int32_t pad, int32_t direction, uint32_t buttons) {
  if (pad < 0 || pad >= kPadCount) return;
  g_scripted[pad].on = true;
  g_scripted[pad].direction = static_cast<uint8_t>(direction >= 0 && direction <= 9 ? direction : 0);
  g_scripted[pad].buttons = buttons;
}

void ClearScriptedPads() {
  for (ScriptedPad& s : g_scripted) s = ScriptedPad{};
}

bool IsPadScripted(int32_t pad) { return pad >= 0 && pad < kPadCount && g_scripted[pad].on; }

void ResetPadInputState() {
  ClearScriptedPads();
  g_keyboard_in_use = false;
  // Assigning into the existing objects keeps references already handed out valid, and the fresh
  // records bring back the default repeat timings.
  MainPadInput() = CPadInput_Windows(false, 0);
  NetPadInput() = CPadInput_Windows(true, 0);
  ExtraPadInput() = CPadInput_Windows(false, 1);
  ClearInputLocks();
  g_button_role = 1;
  g_controlling_pad = 0;
  g_player_pad[0] = kStartPlayerPad[0];
  g_player_pad[1] = kStartPlayerPad[1];
  g_player_pad_flag[0] = g_player_pad_flag[1] = 0;
  g_pad_available[0] = true;
  g_pad_available[1] = false;
  g_pad_join_share = false;
  vrk::ClearPadRawStates();
}

}  // namespace input
