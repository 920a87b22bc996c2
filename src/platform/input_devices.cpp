/*
 * Polls keyboard, mouse and joysticks through SDL and turns the readings into per-frame states
 * such as just pressed and still held. SDL game controllers fill four fixed slots and are read in
 * XInput form, other joysticks in DirectInput form; one manager keeps both kinds in a single list,
 * controllers first. In a frame the manager's Update must run before UpdateAllPadRawStates, which
 * folds each pad into a direction, buttons and right stick that no longer depend on its kind.
 * RefreshPads follows plugging and unplugging. The software pads at the end feed SDL itself, so
 * they take the same route as real devices.
 */
#include "platform/input_devices.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vrk {
namespace {

// Thresholds of the XInput held set.
constexpr int kTriggerThreshold = 30;
// About half of the stick's range of 32767. The stick tests include the threshold itself, while
// the trigger test needs a value above its own.
constexpr int kLeftStickThreshold = 16383;
constexpr int kRightStickThreshold = 20000;
// DirectInput axes: range -1000..1000, dead zone 15 % (1500 of 10000),
// slots set beyond 100.
constexpr int kAxisRange = 1000;
constexpr int kAxisDeadZone = 1500;
// Measured after ScaleAxis has cut out the dead zone, so a slot needs a raw deflection of at least
// 7729: (7729 - 4915) * 1000 / 27852 = 101.
constexpr int kAxisSlotThreshold = 100;
constexpr int kDiButtons = 128;

// Game-controller pads by user index. Owned here, opened and closed by the
// manager on the game thread.
std::array<SDL_GameController*, 4> g_xinput_slots{};

// A slot can hold a pad that has been unplugged but not yet closed, so a non-null pointer alone
// does not make it readable.
bool SlotReadable(int32_t user_index) {
  if (user_index < 0 || user_index >= 4) return false;
  SDL_GameController* pad = g_xinput_slots[static_cast<size_t>(user_index)];
  return pad != nullptr && SDL_GameControllerGetAttached(pad) == SDL_TRUE;
}

// Negating -32768 gives 32768, which does not fit an int16_t; the clamp turns it into 32767 where
// a plain cast would wrap back to -32768.
int16_t ClampToInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// SDL's sticks grow downwards on Y; XInput's grow upwards.
int16_t FlipStickY(int16_t sdl_y) { return ClampToInt16(-static_cast<int32_t>(sdl_y)); }

uint8_t TriggerFromSdl(int16_t v) {
  const int32_t clamped = std::clamp<int32_t>(v, 0, 32767);
  // Adding 16383, half the divisor, rounds to the nearest step: 16384 gives 128 and 32767 gives
  // 255.
  return static_cast<uint8_t>((clamped * 255 + 16383) / 32767);
}
// A software pad's trigger is a full-range joystick axis that the
// controller mapping turns into 0..32767.
int16_t TriggerToRawAxis(int32_t v) {
  const int32_t clamped = std::clamp<int32_t>(v, 0, 255);
  const int32_t sdl = (clamped * 32767 + 127) / 255;
  // Stretches 0..32767 over the full raw range, so 0 becomes -32768, 128 becomes 128 by way of
  // 16448, and 255 becomes 32766.
  return static_cast<int16_t>(std::clamp<int32_t>(sdl * 2 - 32768, -32768, 32767));
}

// Maps a raw axis to -1000..1000 with the dead zone removed, so that values start from 0 at its
// edge instead of jumping. The dead zone is 32767 * 1500 / 10000 = 4915 raw units; a raw 16384
// gives (16384 - 4915) * 1000 / 27852 = 411. Raising -32768 to -32767 first keeps both directions
// symmetric.
int32_t ScaleAxis(int16_t raw) {
  const int32_t v = raw < -32767 ? -32767 : raw;
  const int32_t dead = 32767 * kAxisDeadZone / 10000;
  const int32_t mag = v < 0 ? -v : v;
  if (mag <= dead) return 0;
  const int32_t scaled = (mag - dead) * kAxisRange / (32767 - dead);
  return v < 0 ? -scaled : scaled;
}

// Hundredths of a degree, clockwise from up. A centred hat gives 0xFFFFFFFF, the value
// DInputScratchFromState tests for.
uint32_t HatToHundredths(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

uint8_t HatFromHundredths(int32_t h) {
  switch (h) {
    case 0: return SDL_HAT_UP;
    case 4500: return SDL_HAT_RIGHTUP;
    case 9000: return SDL_HAT_RIGHT;
    case 13500: return SDL_HAT_RIGHTDOWN;
    case 18000: return SDL_HAT_DOWN;
    case 22500: return SDL_HAT_LEFTDOWN;
    case 27000: return SDL_HAT_LEFT;
    case 31500: return SDL_HAT_LEFTUP;
    default: return SDL_HAT_CENTERED;
  }
}

// Compares instance ids because device indices shift when joysticks come and go. OpenNewJoysticks
// relies on this to avoid giving one controller a second slot.
bool IsInstanceOpenAsXInput(SDL_JoystickID id) {
  for (SDL_GameController* pad : g_xinput_slots) {
    if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return true;
  }
  return false;
}

// The last folded state of each pad slot, written by UpdatePadRawState and ClearPadRawStates and
// handed out by reference from GetPadRawState.
PadRawState g_raw_states[kPadSlots];

}  // namespace

// ---- key state bytes ----

uint8_t NextKeyState(uint8_t old_state, bool down) {
  // Bit 1 means just pressed, 2 just released, 4 held. A key held for two frames and let go runs
  // 0, 5, 4, 2, 0, so each edge lasts for exactly one call; calling this twice in a frame would
  // lose it.
  const bool held = (old_state & 4) != 0;
  if (down) return held ? 4 : 5;
  return held ? 2 : 0;
}

KeyboardDevice::KeyboardDevice() = default;

void KeyboardDevice::Update() {
  uint8_t keys[256];
  const int32_t result = ReadKeyboardVirtualKeys(keys);
  SetState(result, keys);
}

// The key states step on from the given bytes whatever the result is, so keys must be filled even
// for a failed read. The result only decides valid_, and only 1 counts as success.
bool KeyboardDevice::SetState(int32_t result, const uint8_t keys[256]) {
  for (int i = 0; i < 256; ++i) state_[i] = NextKeyState(state_[i], (keys[i] & 0x80) != 0);
  valid_ = result == 1 ? 1 : 0;
  return valid_ != 0;
}

// While the overlay is active the three queries answer false, but state_ itself is not touched by
// that and keeps following the keys whenever Update runs. The mask wraps a code into 0..255, so
// none can index outside the table.
bool KeyboardDevice::IsPushed(int32_t code) const {
  return !InputDeviceManager::Instance().IsOverlayActive() && (state_[code & 0xFF] & 1) != 0;
}
bool KeyboardDevice::IsReleased(int32_t code) const {
  return !InputDeviceManager::Instance().IsOverlayActive() && (state_[code & 0xFF] & 2) != 0;
}
bool KeyboardDevice::IsHeld(int32_t code) const {
  return !InputDeviceManager::Instance().IsOverlayActive() && (state_[code & 0xFF] & 4) != 0;
}

// ---- game-controller pads ----

uint32_t XInputHeldBits(const XInputPadState& s) {
  uint32_t bits = s.buttons;
  // Bits 10 and 11 are taken over by the triggers below, so anything the button word carries there
  // must go first. The sticks use bits 16 to 23, above the 16-bit button word, in the order up,
  // down, left, right for each stick; kRows in ReadPadInput depends on these positions.
  bits &= ~(uint32_t{1} << 10 | uint32_t{1} << 11);
  if (s.left_trigger > kTriggerThreshold) bits |= 1u << 10;
  if (s.right_trigger > kTriggerThreshold) bits |= 1u << 11;
  if (s.left_y >= kLeftStickThreshold) bits |= 1u << 16;
  if (s.left_y <= -kLeftStickThreshold) bits |= 1u << 17;
  if (s.left_x <= -kLeftStickThreshold) bits |= 1u << 18;
  if (s.left_x >= kLeftStickThreshold) bits |= 1u << 19;
  if (s.right_y >= kRightStickThreshold) bits |= 1u << 20;
  if (s.right_y <= -kRightStickThreshold) bits |= 1u << 21;
  if (s.right_x <= -kRightStickThreshold) bits |= 1u << 22;
  if (s.right_x >= kRightStickThreshold) bits |= 1u << 23;
  return bits;
}

// Fills out only after the whole pad has been read; on false it is left unchanged. The values come
// from SDL's last joystick update, so SDL_JoystickUpdate has to run first for fresh ones.
bool ReadXInputPad(int32_t user_index, XInputPadState* out) {
  if (!SlotReadable(user_index)) return false;
  SDL_GameController* pad = g_xinput_slots[static_cast<size_t>(user_index)];
  static constexpr struct {
    SDL_GameControllerButton sdl;
    uint16_t bit;
  } kButtons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kXiDpadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kXiDpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kXiDpadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kXiDpadRight},
      {SDL_CONTROLLER_BUTTON_START, kXiStart},          {SDL_CONTROLLER_BUTTON_BACK, kXiBack},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, kXiLeftThumb},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kXiRightThumb},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kXiLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kXiRightShoulder},
      {SDL_CONTROLLER_BUTTON_A, kXiA},                  {SDL_CONTROLLER_BUTTON_B, kXiB},
      {SDL_CONTROLLER_BUTTON_X, kXiX},                  {SDL_CONTROLLER_BUTTON_Y, kXiY},
  };
  XInputPadState s;
  for (const auto& b : kButtons) {
    if (SDL_GameControllerGetButton(pad, b.sdl) != 0) s.buttons = static_cast<uint16_t>(s.buttons | b.bit);
  }
  s.left_trigger = TriggerFromSdl(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  s.right_trigger = TriggerFromSdl(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  s.left_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  // The Y axes are flipped here so that positive means up, which is what XInputHeldBits expects
  // when it sets the up bits.
  s.left_y = FlipStickY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  s.right_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
  s.right_y = FlipStickY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
  *out = s;
  return true;
}

void XInputDevice::Update() {
  XInputPadState s;
  const bool ok = ReadXInputPad(user_index_, &s);
  ApplyRead(ok, s);
}

// A failed read clears connected_ and leaves the three bit sets as the last good read made them.
void XInputDevice::ApplyRead(bool ok, const XInputPadState& state) {
  connected_ = ok ? 1 : 0;
  if (!ok) return;
  const uint32_t now = XInputHeldBits(state);
  // With held_ at binary 0011 and now at 0110, pushed_ becomes 0100 and released_ becomes 0001.
  // Both need the previous held_, so it is replaced last.
  pushed_ = (held_ ^ now) & now;
  released_ = held_ & ~now;
  held_ = now;
}

// The range check comes before the shift because shifting a 32-bit value by a negative count or by
// 32 and more is undefined.
bool XInputDevice::IsPushed(int32_t bit) const { return bit >= 0 && bit < 32 && ((pushed_ >> bit) & 1u) != 0; }
bool XInputDevice::IsReleased(int32_t bit) const { return bit >= 0 && bit < 32 && ((released_ >> bit) & 1u) != 0; }
bool XInputDevice::IsHeld(int32_t bit) const { return bit >= 0 && bit < 32 && ((held_ >> bit) & 1u) != 0; }

// Tells whether a device path carries the IG_ mark and names the same vendor and product as the
// given word. The product goes in the high half and the vendor in the low half: VID_1234 and
// PID_5678 make 0x56781234.
bool IsXInputDeviceId(const std::string& device_id, uint32_t product_guid_word) {
  if (device_id.find("IG_") == std::string::npos) return false;
  auto read_hex = [&](const char* tag) -> uint32_t {
    const size_t at = device_id.find(tag);
    if (at == std::string::npos) return 0;
    uint32_t value = 0;
    size_t i = at + std::strlen(tag);
    int digits = 0;
    // Takes at most four hex digits and stops at the first other character, such as the & between
    // the fields. A tag with no digits after it reads as 0, like an absent tag.
    for (; i < device_id.size() && digits < 4; ++i, ++digits) {
      const char c = device_id[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      value = value * 16 + static_cast<uint32_t>(d);
    }
    return digits == 0 ? 0 : value;
  };
  const uint32_t vid = read_hex("VID_");
  const uint32_t pid = read_hex("PID_");
  return ((pid << 16) | vid) == product_guid_word;
}

// ---- other joysticks ----

void DInputScratchFromState(const DInputJoyState& s, uint8_t scratch[256]) {
  std::memset(scratch, 0, 256);
  for (int i = 0; i < kDiButtons; ++i) scratch[i] = s.buttons[i] & 0x80;
  // The centred value has to be kept out: 0xFFFFFFFF is above 31500 and would count as up.
  if (s.hat != 0xFFFFFFFFu) {
    const uint32_t h = s.hat;
    // The arcs include both ends, so a diagonal sets two slots: 4500 gives up and right, 31500
    // gives up and left, while 9000 gives right alone.
    if (h <= 4500 || h >= 31500) scratch[kDiHatUp] = 0x80;
    if (h >= 4500 && h <= 13500) scratch[kDiHatRight] = 0x80;
    if (h >= 13500 && h <= 22500) scratch[kDiHatDown] = 0x80;
    if (h >= 22500 && h <= 31500) scratch[kDiHatLeft] = 0x80;
  }
  // Y is not flipped for these joysticks: negative is up, and kRows pairs the minus slot with the
  // hat's up slot.
  if (s.y < -kAxisSlotThreshold) scratch[kDiAxisYMinus] = 0x80;
  if (s.y > kAxisSlotThreshold) scratch[kDiAxisYPlus] = 0x80;
  if (s.x < -kAxisSlotThreshold) scratch[kDiAxisXMinus] = 0x80;
  if (s.x > kAxisSlotThreshold) scratch[kDiAxisXPlus] = 0x80;
  if (s.rz < -kAxisSlotThreshold) scratch[kDiAxisRzMinus] = 0x80;
  if (s.rz > kAxisSlotThreshold) scratch[kDiAxisRzPlus] = 0x80;
  if (s.z < -kAxisSlotThreshold) scratch[kDiAxisZMinus] = 0x80;
  if (s.z > kAxisSlotThreshold) scratch[kDiAxisZPlus] = 0x80;
}

DInputDevice::~DInputDevice() { Release(); }

// Clearing the pointer makes a repeated call harmless, which matters because Finalize releases
// each pad and the destructor then releases it again.
void DInputDevice::Release() {
  if (joystick_ != nullptr) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
  joystick_ = nullptr;
}

bool DInputDevice::Open(int32_t device_index) {
  const char* name = SDL_JoystickNameForIndex(device_index);
  name_ = name != nullptr ? name : "";
  SDL_Joystick* joy = SDL_JoystickOpen(device_index);
  if (joy == nullptr) return false;
  joystick_ = joy;
  // The device index is only good for the current joystick list. The instance id stays with the
  // device while it is connected, and OpenNewJoysticks uses it to recognise joysticks that already
  // have an entry.
  instance_id_ = SDL_JoystickInstanceID(joy);
  return true;
}

bool DInputDevice::IsAttached() const {
  return joystick_ != nullptr && SDL_JoystickGetAttached(static_cast<SDL_Joystick*>(joystick_)) == SDL_TRUE;
}

void DInputDevice::Update() {
  if (!IsAttached()) return;  // a failed read leaves the state as it was
  SDL_Joystick* joy = static_cast<SDL_Joystick*>(joystick_);
  DInputJoyState s;
  // Buttons beyond the 128 slots are ignored.
  const int buttons = std::min(SDL_JoystickNumButtons(joy), kDiButtons);
  for (int i = 0; i < buttons; ++i) s.buttons[i] = SDL_JoystickGetButton(joy, i) != 0 ? 0x80 : 0;
  if (SDL_JoystickNumHats(joy) > 0) s.hat = HatToHundredths(SDL_JoystickGetHat(joy, 0));
  const int axes = SDL_JoystickNumAxes(joy);
  // X, Y, Z and Rz: the first four axes, as a two-stick joystick reports them.
  if (axes > 0) s.x = ScaleAxis(SDL_JoystickGetAxis(joy, 0));
  if (axes > 1) s.y = ScaleAxis(SDL_JoystickGetAxis(joy, 1));
  if (axes > 2) s.z = ScaleAxis(SDL_JoystickGetAxis(joy, 2));
  if (axes > 3) s.rz = ScaleAxis(SDL_JoystickGetAxis(joy, 3));
  ApplyRead(true, s);
}

void DInputDevice::ApplyRead(bool ok, const DInputJoyState& state) {
  // The states are not stepped on a failed read, so a held button stays held and yields no release
  // edge.
  if (!ok) return;
  uint8_t scratch[256];
  DInputScratchFromState(state, scratch);
  for (int i = 0; i < 256; ++i) state_[i] = NextKeyState(state_[i], (scratch[i] & 0x80) != 0);
}

bool DInputDevice::IsPushed(int32_t code) const { return (state_[code & 0xFF] & 1) != 0; }
bool DInputDevice::IsReleased(int32_t code) const { return (state_[code & 0xFF] & 2) != 0; }
bool DInputDevice::IsHeld(int32_t code) const { return (state_[code & 0xFF] & 4) != 0; }

// ---- mouse ----

void MouseDevice::PostButtonState(int32_t button, int32_t state) {
  // Button 0 is the left one and 1 the right one; state 1 is a press and 4 a release. Anything
  // else is dropped, since Update moves records on by these numbers.
  if (button < 0 || button > 1 || (state != 1 && state != 4)) return;
  std::lock_guard<std::mutex> lock(queue_mutex_);
  // At eight entries the two oldest go together, so a queue that alternates between press and
  // release still does so afterwards.
  std::deque<int32_t>& q = queue_[button];
  // A long burst while the game thread stalls keeps only the latest pair.
  if (q.size() >= 8) q.erase(q.begin(), q.begin() + 2);
  q.push_back(state);
}

// Takes at most one queued change per button and call, so a press and release that both arrive
// within one frame still show up in two successive frames.
void MouseDevice::Update() {
  MouseButtonRecord* records[2] = {&left_, &right_};
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    for (int b = 0; b < 2; ++b) {
      if (queue_[b].empty()) continue;
      records[b]->state = queue_[b].front();
      queue_[b].pop_front();
    }
  }
  for (MouseButtonRecord* r : records) {
    // A press taken above moves on at once, so after Update a record reads 2 in the first frame, 3
    // while the button stays down, and 0 from the frame that takes the release.
    if (r->state == 1) r->state = 2;
    else if (r->state == 2) r->state = 3;
    else if (r->state == 4) {
      r->state = 0;
      r->value = 0;
    }
  }
}

// ---- manager ----

InputDeviceManager& InputDeviceManager::Instance() {
  // Never deleted, so the destructor does not run for it at exit; closing the devices takes an
  // explicit Finalize.
  static auto* manager = new InputDeviceManager();
  return *manager;
}

InputDeviceManager::~InputDeviceManager() { Finalize(); }

bool InputDeviceManager::Initialize(void* window) {
  window_ = window;
  if (!CreateKeyboard()) return false;
  // SDL counts subsystem starts. The flag makes repeated calls start it only once, to match the
  // single quit in Finalize. If the start fails, Initialize still returns true and works without
  // pads.
  if (!sdl_started_) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    sdl_started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    if (sdl_started_) {
      // Pads are polled once per frame; no events are queued for them.
      SDL_JoystickEventState(SDL_IGNORE);
      SDL_GameControllerEventState(SDL_IGNORE);
    }
  }
  CreateXInputPads();
  // CreateXInputPads has already opened what was connected; this second pass only picks up
  // joysticks that appeared since.
  InitDirectInput();
  CreateMouse();
  enabled_ = 1;
  return true;
}

// Joysticks and controllers are closed before their SDL subsystems end, as the handles do not
// outlive them. A second call finds empty lists, null pointers and a cleared flag, and does
// nothing.
void InputDeviceManager::Finalize() {
  for (auto& pad : pads_) pad->Release();
  pads_.clear();
  for (SDL_GameController*& pad : g_xinput_slots) {
    if (pad != nullptr) SDL_GameControllerClose(pad);
    pad = nullptr;
  }
  xinput_count_ = 0;
  if (keyboard_) keyboard_->Release();
  keyboard_.reset();
  if (mouse_) mouse_->Release();
  mouse_.reset();
  if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  sdl_started_ = false;
}

void InputDeviceManager::Update() {
  if (enabled_ == 0) return;
  // Refreshes SDL's copy of the pad states, which the pads then read. The keyboard is not stepped
  // in this method, so its Update needs a call of its own.
  if (sdl_started_) SDL_JoystickUpdate();
  for (auto& pad : pads_) pad->Update();
  if (mouse_) mouse_->Update();
}

int32_t InputDeviceManager::GetPadCount() const { return static_cast<int32_t>(pads_.size()); }

// The pointer belongs to pads_ and dies when its entry is removed or rebuilt, so it should not be
// kept across RefreshPads.
InputDevice* InputDeviceManager::GetPad(int32_t index) const {
  if (index < 0 || index >= GetPadCount()) return nullptr;
  return pads_[static_cast<size_t>(index)].get();
}

bool InputDeviceManager::CreateKeyboard() {
  keyboard_ = std::make_unique<KeyboardDevice>();
  return true;
}

bool InputDeviceManager::CreateMouse() {
  mouse_ = std::make_unique<MouseDevice>();
  return true;
}

int32_t InputDeviceManager::XInputEntryCount() const {
  int32_t n = 0;
  for (const auto& pad : pads_) n += pad->GetKind() == kInputXInput ? 1 : 0;
  return n;
}

// Brings the open devices in line with what SDL reports. Plain joysticks enter and leave pads_
// right here, but controllers only gain or lose their slot; their list entries are left to
// CreateXInputPads and RemoveDisconnectedPads, and RefreshPads compares the two.
void InputDeviceManager::OpenNewJoysticks() {
  if (!sdl_started_) return;
  // Release what has gone: game-controller slots close, other joysticks
  // leave the list.
  for (SDL_GameController*& pad : g_xinput_slots) {
    if (pad != nullptr && SDL_GameControllerGetAttached(pad) != SDL_TRUE) {
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
  }
  pads_.erase(std::remove_if(pads_.begin(), pads_.end(),
                             [](const std::unique_ptr<InputDevice>& pad) {
                               return pad->GetKind() == kInputDirectInput &&
                                      !static_cast<const DInputDevice*>(pad.get())->IsAttached();
                             }),
              pads_.end());
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    // SDL gives -1 for an index that is no longer valid.
    if (id < 0 || IsInstanceOpenAsXInput(id)) continue;
    bool known = false;
    for (const auto& pad : pads_) {
      if (pad->GetKind() == kInputDirectInput && static_cast<const DInputDevice*>(pad.get())->InstanceId() == id) {
        known = true;
      }
    }
    if (known) continue;
    if (SDL_IsGameController(i) == SDL_TRUE) {
      // The first free slot becomes the user index. With all four taken, the controller is skipped
      // and does not fall back to being a plain joystick.
      for (SDL_GameController*& slot : g_xinput_slots) {
        if (slot == nullptr) {
          slot = SDL_GameControllerOpen(i);
          break;
        }
      }
      continue;
    }
    auto device = std::make_unique<DInputDevice>();
    if (device->Open(i)) pads_.push_back(std::move(device));
  }
}

// Rebuilds the controller entries from the readable slots. Old XInputDevice objects are destroyed
// and replaced, so their edge state is lost, while plain joysticks are moved over with theirs
// intact.
bool InputDeviceManager::CreateXInputPads() {
  OpenNewJoysticks();
  // Game-controller entries come first, in user-index order; other
  // joysticks keep their order after them.
  std::vector<std::unique_ptr<InputDevice>> others;
  for (auto& pad : pads_) {
    if (pad->GetKind() != kInputXInput) others.push_back(std::move(pad));
  }
  pads_.clear();
  for (int32_t user = 0; user < 4; ++user) {
    if (SlotReadable(user)) pads_.push_back(std::make_unique<XInputDevice>(user));
  }
  // Must be taken before the other joysticks are appended, or it would count them too.
  xinput_count_ = static_cast<int32_t>(pads_.size());
  for (auto& pad : others) pads_.push_back(std::move(pad));
  return true;
}

bool InputDeviceManager::InitDirectInput() {
  if (!sdl_started_) return false;
  OpenNewJoysticks();
  return true;
}

void InputDeviceManager::RemoveDisconnectedPads() {
  for (int32_t user = 0; user < 4; ++user) {
    if (SlotReadable(user)) continue;
    const int32_t entries = XInputEntryCount();
    if (entries == user + 1) {
      // Controller entries lead the list, so entries - 1 is the index of the last one and never
      // that of a plain joystick. With two entries and user 1 unplugged, 2 == 1 + 1 holds and
      // pads_[1] goes.
      pads_[static_cast<size_t>(entries - 1)]->Release();
      pads_.erase(pads_.begin() + (entries - 1));
    }
  }
}

// Compares readable slots with controller entries after the slots have been brought up to date.
// The result speaks only of controllers: a plain joystick that comes or goes changes pads_ without
// making it true.
bool InputDeviceManager::RefreshPads() {
  if (sdl_started_) SDL_JoystickUpdate();
  OpenNewJoysticks();
  int32_t count = 0;
  for (int32_t user = 0; user < 4; ++user) count += SlotReadable(user) ? 1 : 0;
  xinput_count_ = count;
  const int32_t entries = XInputEntryCount();
  if (count > entries) {
    CreateXInputPads();
    return true;
  }
  if (count < entries) {
    RemoveDisconnectedPads();
    return true;
  }
  return false;
}

// ---- pad raw-state table ----

bool ReadPadInput(const InputDevice* device, int32_t input) {
  if (device == nullptr) return false;
  struct Row {
    int32_t xi_a, xi_b;  // -1 none
    int32_t di_a, di_b;
  };
  // Indexed by input: 0 to 3 are up, down, left and right, 4 to 15 the buttons, 16 to 19 have no
  // source, and 20 to 23 are the right stick. For input 0 an XInput pad is asked for bit 16, left
  // stick up, or bit 0, and another joystick for its Y-minus or hat-up slot.
  static constexpr Row kRows[24] = {
      {16, 0, kDiAxisYMinus, kDiHatUp},  {17, 1, kDiAxisYPlus, kDiHatDown},
      {18, 2, kDiAxisXMinus, kDiHatLeft}, {19, 3, kDiAxisXPlus, kDiHatRight},
      {4, -1, 9, -1},   {5, -1, 8, -1},   {12, -1, 1, -1},  {13, -1, 2, -1},
      {14, -1, 0, -1},  {15, -1, 3, -1},  {8, -1, 4, -1},   {9, -1, 5, -1},
      {10, -1, 6, -1},  {11, -1, 7, -1},  {6, -1, 10, -1},  {7, -1, 11, -1},
      {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
      {20, -1, kDiAxisRzMinus, -1}, {21, -1, kDiAxisRzPlus, -1},
      {22, -1, kDiAxisZMinus, -1},  {23, -1, kDiAxisZPlus, -1},
  };
  if (input < 0 || input >= 24) return false;
  const Row& row = kRows[input];
  int32_t a, b;
  if (device->GetKind() == kInputXInput) {
    a = row.xi_a;
    b = row.xi_b;
  } else if (device->GetKind() == kInputDirectInput) {
    a = row.di_a;
    b = row.di_b;
  } else {
    return false;
  }
  // The sign tests are needed because DInputDevice masks its codes, so -1 would read slot 255.
  return (a >= 0 && device->IsHeld(a)) || (b >= 0 && device->IsHeld(b));
}

// Directions are numbered like a numeric keypad, with 0 instead of 5 for none. Opposites cancel
// before anything else, so up, down and left together give 4.
int32_t DirectionFromHeld(bool up, bool down, bool left, bool right) {
  if (up && down) up = down = false;
  if (left && right) left = right = false;
  if (up) return left ? 7 : right ? 9 : 8;
  if (down) return left ? 1 : right ? 3 : 2;
  if (left) return 4;
  if (right) return 6;
  return 0;
}

void BuildPadRawState(const InputDevice* device, PadRawState* out) {
  *out = PadRawState{};
  if (device == nullptr) return;
  out->direction = DirectionFromHeld(ReadPadInput(device, 0), ReadPadInput(device, 1), ReadPadInput(device, 2),
                                     ReadPadInput(device, 3));
  for (int i = 0; i < 12; ++i) {
    // Input 4 lands in bit 0 and input 15 in bit 11.
    if (ReadPadInput(device, i + 4)) out->buttons |= 1 << i;
  }
  out->right_y = ReadPadInput(device, 20) ? -1 : ReadPadInput(device, 21) ? 1 : 0;
  out->right_x = ReadPadInput(device, 22) ? -1 : ReadPadInput(device, 23) ? 1 : 0;
}

void UpdatePadRawState(int32_t slot) {
  if (slot < 0 || slot >= kPadSlots) return;
  const InputDeviceManager& m = InputDeviceManager::Instance();
  // A slot without a pad is built from null, which resets it, so an unplugged pad leaves no button
  // held.
  BuildPadRawState(slot < m.GetPadCount() ? m.GetPad(slot) : nullptr, &g_raw_states[slot]);
}

void UpdateAllPadRawStates() {
  for (int32_t slot = 0; slot < kPadSlots; ++slot) UpdatePadRawState(slot);
}

const PadRawState& GetPadRawState(int32_t slot) {
  static const PadRawState kEmpty{};
  if (slot < 0 || slot >= kPadSlots) return kEmpty;
  return g_raw_states[slot];
}

void ClearPadRawStates() {
  for (PadRawState& s : g_raw_states) s = PadRawState{};
}

// ---- keyboard snapshot ----

int32_t KeyboardType() { return SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT ? 7 : 4; }

// Assumes type 4, whose punctuation keys follow the US positions.
int32_t VirtualKeyFromScancode(int32_t sc) { return VirtualKeyFromScancode(sc, 4); }

int32_t VirtualKeyFromScancode(int32_t sc, int32_t keyboard_type) {
  // Type 7 is reported when the left-bracket position types @, as on Japanese keyboards. Only the
  // keys that differ are listed, and the rest fall through to the common table: the semicolon
  // position gives 0xBB here but 186, which is 0xBA, below.
  if (keyboard_type == 7) {
    switch (sc) {
      case SDL_SCANCODE_EQUALS: return 0xDE;        // ^
      case SDL_SCANCODE_LEFTBRACKET: return 0xC0;   // @
      case SDL_SCANCODE_RIGHTBRACKET: return 0xDB;  // [
      case SDL_SCANCODE_BACKSLASH:
      case SDL_SCANCODE_NONUSHASH: return 0xDD;     // ]
      case SDL_SCANCODE_SEMICOLON: return 0xBB;     // ;
      case SDL_SCANCODE_APOSTROPHE: return 0xBA;    // :
      case SDL_SCANCODE_INTERNATIONAL3: return 0xDC;  // yen
      case SDL_SCANCODE_INTERNATIONAL1: return 0xE2;  // backslash and underscore
      case SDL_SCANCODE_GRAVE: return 0xF4;         // half-width and full-width
      default: break;
    }
  }
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  // SDL places 0 after 9, both in the main row and on the keypad, so neither zero fits its range
  // formula.
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 0x70 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 0x61 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_KP_0: return 0x60;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;
    case SDL_SCANCODE_KP_COMMA: return 0x6C;
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    case SDL_SCANCODE_INSERT: return 0x2D;
    case SDL_SCANCODE_DELETE: return 0x2E;
    case SDL_SCANCODE_HOME: return 0x24;
    case SDL_SCANCODE_END: return 0x23;
    case SDL_SCANCODE_PAGEUP: return 0x21;
    case SDL_SCANCODE_PAGEDOWN: return 0x22;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_SPACE: return 0x20;
    case SDL_SCANCODE_RETURN: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_ESCAPE: return 0x1B;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_UP: return 0x26;
    case SDL_SCANCODE_DOWN: return 0x28;
    case SDL_SCANCODE_LEFT: return 0x25;
    case SDL_SCANCODE_RIGHT: return 0x27;
    case SDL_SCANCODE_LSHIFT: return 0xA0;
    case SDL_SCANCODE_RSHIFT: return 0xA1;
    case SDL_SCANCODE_LCTRL: return 0xA2;
    case SDL_SCANCODE_RCTRL: return 0xA3;
    case SDL_SCANCODE_LALT: return 0xA4;
    case SDL_SCANCODE_RALT: return 0xA5;
    case SDL_SCANCODE_PRINTSCREEN: return 0x2C;
    case SDL_SCANCODE_PAUSE: return 0x13;
    // 0 stands for no virtual key, and ReadKeyboardVirtualKeys drops it.
    default: return 0;
  }
}

int32_t ReadKeyboardVirtualKeys(uint8_t keys[256]) {
  std::memset(keys, 0, 256);
  int count = 0;
  // SDL changes this array only while events are pumped, so the snapshot is as fresh as the last
  // pump. Should it be null, the keys read as up and the result is still 1.
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (state == nullptr) return 1;
  const int32_t type = KeyboardType();
  for (int sc = 0; sc < count; ++sc) {
    if (state[sc] == 0) continue;
    const int32_t vk = VirtualKeyFromScancode(sc, type);
    if (vk > 0 && vk < 256) keys[vk] = 0x80;
  }
  // The scancode table yields only the left and right codes, so the side-neutral codes for shift,
  // control and alt are derived here.
  if ((keys[0xA0] | keys[0xA1]) != 0) keys[0x10] = 0x80;
  if ((keys[0xA2] | keys[0xA3]) != 0) keys[0x11] = 0x80;
  if ((keys[0xA4] | keys[0xA5]) != 0) keys[0x12] = 0x80;
  return 1;
}

// ---- software pads ----

namespace {

// SDL finds only opened joysticks by instance id. AttachVirtualPad therefore keeps its handle
// open, or the setters below could not reach the pad.
SDL_Joystick* VirtualJoystick(int32_t id) { return SDL_JoystickFromInstanceID(id); }

std::vector<SDL_Joystick*>& VirtualHandles() {
  static auto* handles = new std::vector<SDL_Joystick*>();
  return *handles;
}

}  // namespace

int32_t AttachVirtualPad(bool game_controller) {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    return -1;
  }
  const int index = game_controller
                        ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0)
                        : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 16, 1);
  if (index < 0) return -1;
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  if (joy == nullptr) return -1;
  VirtualHandles().push_back(joy);
  // The mapping reads a raw 0 as half pulled, so untouched triggers would otherwise count as held.
  if (game_controller) {
    // Triggers rest at the bottom of the raw axis range.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  }
  return SDL_JoystickInstanceID(joy);
}

bool DetachVirtualPad(int32_t id) {
  SDL_Joystick* joy = VirtualJoystick(id);
  int device_index = -1;
  // SDL detaches by device index, so the id is looked up in the current list first.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) device_index = i;
  }
  auto& handles = VirtualHandles();
  auto it = std::find(handles.begin(), handles.end(), joy);
  if (joy != nullptr && it != handles.end()) {
    handles.erase(it);
    // Drops only the reference taken in AttachVirtualPad; SDL counts opens, so a handle the
    // manager holds on the same pad stays valid until it is closed there.
    SDL_JoystickClose(joy);
  }
  return device_index >= 0 && SDL_JoystickDetachVirtual(device_index) == 0;
}

bool SetVirtualPadButton(int32_t id, int32_t button, bool down) {
  SDL_Joystick* joy = VirtualJoystick(id);
  // As with axes and hats, the new value shows only after the next SDL_JoystickUpdate, which the
  // manager's Update makes.
  return joy != nullptr && SDL_JoystickSetVirtualButton(joy, button, down ? 1 : 0) == 0;
}

// Takes game-controller values in XInput terms and undoes the conversions of ReadXInputPad: a left
// Y of 20000 is stored as -20000 and read back as 20000, and a trigger of 128 comes back as 128.
// Other pads get the raw value, only clamped.
bool SetVirtualPadAxis(int32_t id, int32_t axis, int32_t value) {
  SDL_Joystick* joy = VirtualJoystick(id);
  if (joy == nullptr) return false;
  int16_t raw;
  if (SDL_JoystickGetType(joy) == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    if (axis == kVpLeftTrigger || axis == kVpRightTrigger) raw = TriggerToRawAxis(value);
    else if (axis == kVpLeftY || axis == kVpRightY) raw = FlipStickY(ClampToInt16(value));
    else raw = ClampToInt16(value);
  } else {
    raw = ClampToInt16(value);
  }
  return SDL_JoystickSetVirtualAxis(joy, axis, raw) == 0;
}

bool SetVirtualPadHat(int32_t id, int32_t hundredths) {
  SDL_Joystick* joy = VirtualJoystick(id);
  // Any value other than the eight directions, such as -1, centres the hat.
  return joy != nullptr && SDL_JoystickSetVirtualHat(joy, 0, HatFromHundredths(hundredths)) == 0;
}

}  // namespace vrk
