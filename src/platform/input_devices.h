// Public header of src/platform (namespace vrk).
// Input devices: the keyboard, up to four game-controller pads, other
// joysticks and the mouse, each turned into one state byte (or bit) per key
// or button per frame, and the pad raw-state table that condenses the pads
// into a numpad direction, twelve button bits and the right stick.
//
// The codes are the ones the game's tables were written with: keyboard keys
// by Windows virtual-key code, game-controller pads by XInput button bit,
// other joysticks by DirectInput button slot. SDL stands underneath: a
// controller SDL recognises as a game controller is an "XInput" pad, any
// other joystick a "DirectInput" controller. Pads plugged in or out while the
// game runs are picked up or released by RefreshPads, once per frame.
//
// The keyboard is fed by the window thread (SetState with 256 virtual-key
// bytes); everything else runs on the game thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrk {

enum InputDeviceKind : int32_t {
  kInputKeyboard = 0,
  kInputDirectInput = 1,
  kInputXInput = 2,
  kInputMouse = 3,
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual void Release() = 0;
  virtual int32_t GetKind() const = 0;
  virtual const std::string& GetName() const = 0;
  virtual void Update() = 0;
  virtual bool IsPushed(int32_t code) const = 0;
  virtual bool IsReleased(int32_t code) const = 0;
  virtual bool IsHeld(int32_t code) const = 0;
  virtual bool IsConnected() const = 0;
};

// Key state byte: 1 pushed this update, 2 released this update, 4 down.
// A key that goes down reads 5, stays down 4, comes up 2, stays up 0.
uint8_t NextKeyState(uint8_t old_state, bool down);

class KeyboardDevice : public InputDevice {
 public:
  KeyboardDevice();
  void Release() override {}
  int32_t GetKind() const override { return kInputKeyboard; }
  const std::string& GetName() const override { return name_; }
  // Queries the keyboard itself; the game feeds SetState from the window
  // thread instead.
  void Update() override;
  bool IsPushed(int32_t code) const override;
  bool IsReleased(int32_t code) const override;
  bool IsHeld(int32_t code) const override;
  bool IsConnected() const override { return valid_ != 0; }
  // Updates all 256 state bytes from bit 7 of each query byte; valid =
  // (result == 1), which is also returned.
  bool SetState(int32_t result, const uint8_t keys[256]);
  uint8_t StateByte(int32_t code) const { return state_[code & 0xFF]; }

 private:
  uint8_t state_[256] = {};
  uint8_t valid_ = 0;
  std::string name_ = "keyboard";
};

// A game-controller pad's state in XInput's terms: the 16-bit button word,
// triggers 0..255, sticks -32768..32767 with Y growing upwards.
struct XInputPadState {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0, right_trigger = 0;
  int16_t left_x = 0, left_y = 0, right_x = 0, right_y = 0;
};
enum XInputButton : uint16_t {
  kXiDpadUp = 0x0001, kXiDpadDown = 0x0002, kXiDpadLeft = 0x0004, kXiDpadRight = 0x0008,
  kXiStart = 0x0010, kXiBack = 0x0020, kXiLeftThumb = 0x0040, kXiRightThumb = 0x0080,
  kXiLeftShoulder = 0x0100, kXiRightShoulder = 0x0200,
  kXiA = 0x1000, kXiB = 0x2000, kXiX = 0x4000, kXiY = 0x8000,
};
// The 32-bit held set: buttons in bits 0..15, triggers above 30 in bits 10
// and 11, the left stick at +-16383 in bits 16..19 (up, down, left, right),
// the right stick at +-20000 in bits 20..23.
uint32_t XInputHeldBits(const XInputPadState& state);

class XInputDevice : public InputDevice {
 public:
  explicit XInputDevice(int32_t user_index) : user_index_(user_index) {}
  void Release() override {}
  int32_t GetKind() const override { return kInputXInput; }
  const std::string& GetName() const override { return name_; }
  void Update() override;
  bool IsPushed(int32_t bit) const override;
  bool IsReleased(int32_t bit) const override;
  bool IsHeld(int32_t bit) const override;
  bool IsConnected() const override { return connected_ != 0; }
  int32_t UserIndex() const { return user_index_; }
  // One update from a given read (false: the read failed).
  void ApplyRead(bool ok, const XInputPadState& state);

 private:
  int32_t user_index_;
  uint32_t pushed_ = 0, released_ = 0, held_ = 0;
  uint8_t connected_ = 0;
  std::string name_ = "xinput";
};

// A joystick's state in DirectInput's terms: 128 button bytes (bit 7 down),
// the first hat in hundredths of a degree (0xFFFFFFFF centred), axes scaled
// to -1000..1000 after the dead zone.
struct DInputJoyState {
  uint8_t buttons[128] = {};
  uint32_t hat = 0xFFFFFFFFu;
  int32_t x = 0, y = 0, z = 0, rz = 0;
};
// DirectInput button slots: 0..127 buttons, 128..131 hat up/down/left/right,
// 132..139 Y-, Y+, X-, X+, Rz-, Rz+, Z-, Z+ beyond 100; the rest stay up.
void DInputScratchFromState(const DInputJoyState& state, uint8_t scratch[256]);
inline constexpr int kDiHatUp = 128, kDiHatDown = 129, kDiHatLeft = 130, kDiHatRight = 131;
inline constexpr int kDiAxisYMinus = 132, kDiAxisYPlus = 133, kDiAxisXMinus = 134, kDiAxisXPlus = 135;
inline constexpr int kDiAxisRzMinus = 136, kDiAxisRzPlus = 137, kDiAxisZMinus = 138, kDiAxisZPlus = 139;

class DInputDevice : public InputDevice {
 public:
  DInputDevice() = default;
  ~DInputDevice() override;
  void Release() override;
  int32_t GetKind() const override { return kInputDirectInput; }
  const std::string& GetName() const override { return name_; }
  void Update() override;
  bool IsPushed(int32_t code) const override;
  bool IsReleased(int32_t code) const override;
  bool IsHeld(int32_t code) const override;
  bool IsConnected() const override { return true; }
  // Opens the joystick of an SDL device index; false when it cannot.
  bool Open(int32_t device_index);
  bool Acquire() { return joystick_ != nullptr; }
  // One update from a given read (false: the read failed).
  void ApplyRead(bool ok, const DInputJoyState& state);
  int32_t InstanceId() const { return instance_id_; }
  bool IsAttached() const;

 private:
  void* joystick_ = nullptr;  // SDL_Joystick
  int32_t instance_id_ = -1;
  std::string name_;
  uint8_t state_[256] = {};
};

// Mouse button record states: 0 idle, 1 pressed, 2 pressed and seen by one
// update (what readers test), 3 held, 4 released.
struct MouseButtonRecord {
  int32_t state = 0;
  int32_t value = 0;
};

class MouseDevice : public InputDevice {
 public:
  void Release() override {}
  int32_t GetKind() const override { return kInputMouse; }
  const std::string& GetName() const override { return name_; }
  // Applies the next queued transition of each button, then advances:
  // 1 -> 2, 2 -> 3, 4 -> 0 (value 0).
  void Update() override;
  bool IsPushed(int32_t kind) const override { return kind == 1 || kind == 2; }
  bool IsReleased(int32_t kind) const override { return kind == 1 || kind == 2; }
  bool IsHeld(int32_t kind) const override { return kind == 1 || kind == 2; }
  bool IsConnected() const override { return reserved_ != 0; }
  // Window thread: button 0 left, 1 right; state 1 down, 4 up. Transitions
  // are queued and applied one per update, so a click that starts and ends
  // within one frame is still seen as a press.
  void PostButtonState(int32_t button, int32_t state);
  const MouseButtonRecord& Left() const { return left_; }
  const MouseButtonRecord& Right() const { return right_; }

 private:
  uint8_t reserved_ = 0;
  std::string name_ = "mouse";
  MouseButtonRecord left_, right_;
  std::mutex queue_mutex_;
  std::deque<int32_t> queue_[2];
};

class InputDeviceManager {
 public:
  static InputDeviceManager& Instance();

  InputDeviceManager() = default;
  virtual ~InputDeviceManager();
  InputDeviceManager(const InputDeviceManager&) = delete;
  InputDeviceManager& operator=(const InputDeviceManager&) = delete;

  // Opens SDL's joystick and game-controller support and creates every
  // device. False (nothing created) when the keyboard cannot be made.
  virtual bool Initialize(void* window);
  virtual void Finalize();
  // Every pad and the mouse (the keyboard is fed by the window thread).
  virtual void Update();
  virtual int32_t GetPadCount() const;
  virtual InputDevice* GetPad(int32_t index) const;
  virtual bool IsInitialized() const { return enabled_ != 0; }
  virtual KeyboardDevice* GetKeyboard() const { return keyboard_.get(); }
  virtual MouseDevice* GetMouse() const { return mouse_.get(); }
  virtual bool CreateKeyboard();
  virtual bool CreateMouse();
  // Rebuilds the game-controller entries for the connected pads, keeping
  // the other joysticks after them.
  virtual bool CreateXInputPads();
  virtual bool InitDirectInput();
  virtual void RemoveDisconnectedPads();
  // Per-frame hot-plug check; true when the number of connected
  // game-controller pads differed from the number of their entries.
  virtual bool RefreshPads();

  int32_t ConnectedXInputCount() const { return xinput_count_; }
  // While the storefront overlay is shown the keyboard reads every key up and
  // the pad raw records come out empty.
  void SetOverlayActive(bool active) { overlay_active_ = active; }
  bool IsOverlayActive() const { return overlay_active_; }

 private:
  int32_t XInputEntryCount() const;
  void OpenNewJoysticks();

  uint8_t enabled_ = 1;
  void* window_ = nullptr;
  bool sdl_started_ = false;
  std::unique_ptr<KeyboardDevice> keyboard_;
  std::vector<std::unique_ptr<InputDevice>> pads_;
  int32_t xinput_count_ = 0;
  std::unique_ptr<MouseDevice> mouse_;
  bool overlay_active_ = false;
};

// Reads the game-controller pad of a user index 0..3; false when none.
bool ReadXInputPad(int32_t user_index, XInputPadState* out);

// The "is this device an XInput pad" test on a PnP device id: an id that
// holds "IG_" matches when (PID << 16 | VID) equals the product GUID's first
// word. SDL's game-controller test stands in for the device enumeration.
bool IsXInputDeviceId(const std::string& device_id, uint32_t product_guid_word);

// ---- pad raw-state table ----

struct PadRawState {
  int32_t direction = 0;     // numpad, 0 neutral
  int32_t left_x = 0, left_y = 0;
  int32_t right_x = 0;       // -1, 0, +1
  int32_t right_y = 0;       // -1 up, 0, +1 down
  int32_t buttons = 0;       // bits 0..11 = pad inputs 4..15
};
inline constexpr int kPadSlots = 4;

// Held value of a pad input (0..3 up/down/left/right, 4..15 buttons, 20..23
// right stick up/down/left/right) on one device; 0 for others.
bool ReadPadInput(const InputDevice* device, int32_t input);
// Numpad direction from four held directions; opposite pairs cancel.
int32_t DirectionFromHeld(bool up, bool down, bool left, bool right);
void BuildPadRawState(const InputDevice* device, PadRawState* out);
void UpdatePadRawState(int32_t slot);
void UpdateAllPadRawStates();
const PadRawState& GetPadRawState(int32_t slot);
void ClearPadRawStates();

// ---- keyboard snapshot of the window thread ----

// The keyboard's type as the game's key tables know it: 7 for a Japanese
// layout, 4 for the others. The layout tells: on a Japanese one the key
// right of P types the at sign.
int32_t KeyboardType();
// Windows virtual-key code of an SDL scancode; 0 when the game has none.
// The symbol keys take the codes of the keyboard type: a Japanese layout's
// keys carry the codes a Japanese keyboard gives them (the at-sign key
// 0xC0, the colon key 0xBA, the yen key 0xDC, ...).
int32_t VirtualKeyFromScancode(int32_t scancode);
int32_t VirtualKeyFromScancode(int32_t scancode, int32_t keyboard_type);
// Fills 256 bytes by virtual-key code (0x80 down) from SDL's keyboard state;
// the generic Shift, Control and Alt codes follow either side. Returns 1.
int32_t ReadKeyboardVirtualKeys(uint8_t keys[256]);

// ---- software pads (tests and scripted runs) ----
// They go through SDL's joystick layer like a plugged pad.

enum VirtualPadButton : int32_t {
  kVpA = 0, kVpB, kVpX, kVpY, kVpBack, kVpGuide, kVpStart, kVpLeftThumb, kVpRightThumb,
  kVpLeftShoulder, kVpRightShoulder, kVpDpadUp, kVpDpadDown, kVpDpadLeft, kVpDpadRight,
};
enum VirtualPadAxis : int32_t {
  kVpLeftX = 0, kVpLeftY, kVpRightX, kVpRightY, kVpLeftTrigger, kVpRightTrigger,
};
// A game-controller pad (game_controller) or a plain joystick with 6 axes,
// 16 buttons and a hat. Returns an id, or -1.
int32_t AttachVirtualPad(bool game_controller);
bool DetachVirtualPad(int32_t id);
bool SetVirtualPadButton(int32_t id, int32_t button, bool down);
// Game-controller pads: sticks with Y up and triggers 0..255, as XInputPadState.
// Plain joysticks: the raw axis value.
bool SetVirtualPadAxis(int32_t id, int32_t axis, int32_t value);
// Plain joysticks: hat in hundredths of a degree, or -1 centred (multiples of 4500).
bool SetVirtualPadHat(int32_t id, int32_t hundredths);

}  // namespace vrk
