// Device state bytes and bits, the pad raw-state table and the key codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/input_devices.h"

namespace {

// Feeds hand-made readings straight into the input devices and pins down what comes out, so no
// hardware is needed. A reading becomes a key byte, a held bit set or a table of joystick slots;
// ReadPadInput then gives both pad kinds one numbering, and BuildPadRawState packs that into a
// record. Pushed and released are found by comparing a reading with the one before it, so the
// order and number of the SetState, ApplyRead and Update calls matter. The tables at the end cover
// key codes and the matching of device ids. Each test builds the devices it uses, so none depends
// on another.
TEST(KeyStateByte, FollowsPushedHeldReleased) {
  const bool downs[] = {true, true, true, false, false, true, false};
  // Bit 0 is pushed, bit 1 released and bit 2 held: a first down gives 4 + 1 = 5, a continued one
  // 4, the first up 2 and a continued up 0. The last two updates go from 5 straight to 2, so a key
  // down for a single update still reports its release.
  const uint8_t want[] = {5, 4, 4, 2, 0, 5, 2};
  uint8_t s = 0;
  for (size_t i = 0; i < std::size(downs); ++i) {
    // The result is fed back as the previous state, since the edges exist only relative to the
    // update before.
    s = vrk::NextKeyState(s, downs[i]);
    EXPECT_EQ(s, want[i]) << "update " << i;
  }
}

TEST(KeyboardDevice, StateFromBitSevenAndValidFlag) {
  vrk::KeyboardDevice kb;
  uint8_t keys[256] = {};
  keys[int{'A'}] = 0x80;
  keys[int{'B'}] = 0x7F;  // only bit 7 counts
  EXPECT_TRUE(kb.SetState(1, keys));
  EXPECT_TRUE(kb.IsPushed('A'));
  EXPECT_TRUE(kb.IsHeld('A'));
  EXPECT_FALSE(kb.IsHeld('B'));
  EXPECT_TRUE(kb.IsConnected());
  keys[int{'A'}] = 0;
  EXPECT_FALSE(kb.SetState(0, keys));  // a failed query still updates the bytes
  EXPECT_FALSE(kb.IsConnected());
  EXPECT_TRUE(kb.IsReleased('A'));
  // 'A' + 256 is 321, whose low eight bits are 65 again, so this reads the same released byte.
  EXPECT_EQ(kb.StateByte('A' + 256), 2);  // codes read by their low eight bits
}

// The wanted value is the whole held set, so a stray extra bit fails a case as surely as a missing
// one.
struct XiCase {
  const char* name;
  vrk::XInputPadState state;
  uint32_t want;
};

TEST(XInputHeldBits, ThresholdsTable) {
  // Starts from a default reading and changes only what the case names; the "rest" case shows that
  // such a reading holds nothing.
  auto with = [](auto f) {
    vrk::XInputPadState s;
    f(s);
    return s;
  };
  // Bits 0 to 15 are the reported buttons, with the triggers in 10 and 11, which the controller's
  // own button word leaves free. Bits 16 to 19 are the left stick's up, down, left and right, and
  // 20 to 23 the right stick's. The stick limits count as held (16383 left, 20000 right), while a
  // trigger must pass 30.
  const XiCase cases[] = {
      {"rest", {}, 0},
      {"left stick up at 16383", with([](auto& s) { s.left_y = 16383; }), 1u << 16},
      {"left stick up at 16382", with([](auto& s) { s.left_y = 16382; }), 0},
      {"left stick down at -16383", with([](auto& s) { s.left_y = -16383; }), 1u << 17},
      {"left stick left", with([](auto& s) { s.left_x = -32768; }), 1u << 18},
      {"left stick right", with([](auto& s) { s.left_x = 16383; }), 1u << 19},
      {"right stick needs 20000", with([](auto& s) { s.right_y = 19999; }), 0},
      {"right stick up at 20000", with([](auto& s) { s.right_y = 20000; }), 1u << 20},
      {"right stick down", with([](auto& s) { s.right_y = -20000; }), 1u << 21},
      {"right stick left", with([](auto& s) { s.right_x = -20000; }), 1u << 22},
      {"right stick right", with([](auto& s) { s.right_x = 20000; }), 1u << 23},
      {"trigger at 30", with([](auto& s) { s.left_trigger = 30; }), 0},
      {"left trigger at 31", with([](auto& s) { s.left_trigger = 31; }), 1u << 10},
      {"right trigger", with([](auto& s) { s.right_trigger = 255; }), 1u << 11},
      {"buttons as reported", with([](auto& s) { s.buttons = vrk::kXiA | vrk::kXiStart; }), 0x1010},
  };
  for (const XiCase& c : cases) EXPECT_EQ(vrk::XInputHeldBits(c.state), c.want) << c.name;
}

TEST(XInputDevice, PushedReleasedAndFailedReadKeepsState) {
  vrk::XInputDevice pad(0);
  vrk::XInputPadState s;
  s.buttons = vrk::kXiA;
  pad.ApplyRead(true, s);
  EXPECT_TRUE(pad.IsPushed(12));
  EXPECT_TRUE(pad.IsHeld(12));
  // The same reading again: A is still held but was already down, so it is no longer pushed.
  pad.ApplyRead(true, s);
  EXPECT_FALSE(pad.IsPushed(12));
  // A failed read drops the connection flag and ignores the empty state passed with it. A short
  // dropout therefore releases nothing; the release shows at the next good read that has the
  // button up.
  pad.ApplyRead(false, vrk::XInputPadState{});
  EXPECT_FALSE(pad.IsConnected());
  EXPECT_TRUE(pad.IsHeld(12));
  pad.ApplyRead(true, vrk::XInputPadState{});
  EXPECT_TRUE(pad.IsReleased(12));
  EXPECT_FALSE(pad.IsHeld(12));
  // Bit numbers outside 0 to 31 answer false; shifting a 32-bit value by 32 or -1 would be
  // undefined in C++.
  EXPECT_FALSE(pad.IsHeld(32));
  EXPECT_FALSE(pad.IsHeld(-1));
}

TEST(DInputScratch, HatAndAxisSlotsTable) {
  struct Case {
    uint32_t hat;
    std::vector<int> slots;
  };
  // The hat is an angle in hundredths of a degree, clockwise from up, with all bits set when
  // centred. Up is therefore 0, not "no direction", and a diagonal such as 4500 sets the two slots
  // on either side of it.
  const Case cases[] = {
      {0xFFFFFFFFu, {}},
      {0, {vrk::kDiHatUp}},
      {4500, {vrk::kDiHatUp, vrk::kDiHatRight}},
      {9000, {vrk::kDiHatRight}},
      {13500, {vrk::kDiHatRight, vrk::kDiHatDown}},
      {18000, {vrk::kDiHatDown}},
      {22500, {vrk::kDiHatDown, vrk::kDiHatLeft}},
      {27000, {vrk::kDiHatLeft}},
      {31500, {vrk::kDiHatLeft, vrk::kDiHatUp}},
  };
  for (const Case& c : cases) {
    vrk::DInputJoyState s;
    s.hat = c.hat;
    // Left uninitialised, so the checks hold reliably only if the call writes the clear slots as
    // well as the set ones.
    uint8_t scratch[256];
    vrk::DInputScratchFromState(s, scratch);
    // All four hat slots are checked, so a direction that should be off is caught too.
    for (int slot = 128; slot < 132; ++slot) {
      const bool want = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
      EXPECT_EQ(scratch[slot] != 0, want) << "hat " << c.hat << " slot " << slot;
    }
  }
  // An axis counts only beyond 100 either way: 101 and -101 set a slot, 100 does not. Buttons go
  // by bit 7 alone, as the keyboard bytes do, so 0x7F is up.
  vrk::DInputJoyState s;
  s.x = 101;
  s.y = -101;
  s.z = 100;  // not beyond 100
  s.rz = -1000;
  s.buttons[127] = 0x80;
  s.buttons[3] = 0x7F;
  uint8_t scratch[256];
  vrk::DInputScratchFromState(s, scratch);
  EXPECT_TRUE(scratch[vrk::kDiAxisXPlus]);
  EXPECT_TRUE(scratch[vrk::kDiAxisYMinus]);
  EXPECT_FALSE(scratch[vrk::kDiAxisZPlus]);
  EXPECT_TRUE(scratch[vrk::kDiAxisRzMinus]);
  EXPECT_TRUE(scratch[127]);
  EXPECT_FALSE(scratch[3]);
  // Slots from 140 on belong to no button, hat or axis and must come out clear.
  for (int i = 140; i < 256; ++i) EXPECT_FALSE(scratch[i]);
}

TEST(PadRawState, DirectionRules) {
  struct Case {
    bool u, d, l, r;
    int want;
  };
  // Directions are laid out as on a numeric keypad, but neutral is 0 and not 5. Opposites cancel
  // on their own axis only: up, down and left give 4, and up, left and right give 8.
  const Case cases[] = {
      {false, false, false, false, 0}, {true, false, false, false, 8}, {true, false, true, false, 7},
      {true, false, false, true, 9},   {false, true, false, false, 2}, {false, true, true, false, 1},
      {false, true, false, true, 3},   {false, false, true, false, 4}, {false, false, false, true, 6},
      {true, true, false, false, 0},   {true, true, true, false, 4},   {true, true, false, true, 6},
      {true, true, true, true, 0},     {true, false, true, true, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vrk::DirectionFromHeld(c.u, c.d, c.l, c.r), c.want) << c.u << c.d << c.l << c.r;
  }
}

// Each pad input read from a game-controller pad holding exactly one bit,
// and from a joystick holding exactly one slot.
TEST(PadRawState, PadInputMappingTable) {
  struct Case {
    int input;
    int xi_bit;
    int di_slot;
  };
  // Inputs 0 to 3 have two rows each because stick and hat or direction pad lead to the same
  // input. The two pad kinds number their buttons differently: input 6 is bit 12 on one and slot 1
  // on the other. Inputs 16 to 19 have no row and so must read false throughout.
  const Case cases[] = {
      {0, 16, 132}, {0, 0, 128}, {1, 17, 133}, {1, 1, 129}, {2, 18, 134}, {2, 2, 130}, {3, 19, 135}, {3, 3, 131},
      {4, 4, 9},    {5, 5, 8},   {6, 12, 1},   {7, 13, 2},  {8, 14, 0},   {9, 15, 3},  {10, 8, 4},   {11, 9, 5},
      {12, 10, 6},  {13, 11, 7}, {14, 6, 10},  {15, 7, 11}, {20, 20, 136}, {21, 21, 137}, {22, 22, 138},
      {23, 23, 139},
  };
  for (const Case& c : cases) {
    // XInput: build the held set through the public state where possible.
    vrk::XInputPadState xs;
    // Bits 10 and 11 are made from the triggers and bits from 16 up from the sticks, so only the
    // others can be set in the button word.
    if (c.xi_bit < 16 && c.xi_bit != 10 && c.xi_bit != 11) xs.buttons = static_cast<uint16_t>(1u << c.xi_bit);
    if (c.xi_bit == 10) xs.left_trigger = 255;
    if (c.xi_bit == 11) xs.right_trigger = 255;
    // A positive y is up here, while the joystick below has up at negative y; full deflection is
    // past either stick's limit.
    if (c.xi_bit == 16) xs.left_y = 32767;
    if (c.xi_bit == 17) xs.left_y = -32768;
    if (c.xi_bit == 18) xs.left_x = -32768;
    if (c.xi_bit == 19) xs.left_x = 32767;
    if (c.xi_bit == 20) xs.right_y = 32767;
    if (c.xi_bit == 21) xs.right_y = -32768;
    if (c.xi_bit == 22) xs.right_x = -32768;
    if (c.xi_bit == 23) xs.right_x = 32767;
    vrk::XInputDevice xi(0);
    xi.ApplyRead(true, xs);
    // Reading all 24 inputs for a single held bit shows that it reaches its own input and no
    // other.
    for (int input = 0; input < 24; ++input) {
      const bool want = input == c.input;
      EXPECT_EQ(vrk::ReadPadInput(&xi, input), want) << "xinput bit " << c.xi_bit << " input " << input;
    }
    vrk::DInputJoyState ds;
    if (c.di_slot < 128) ds.buttons[c.di_slot] = 0x80;
    // Only this case sets the hat to 0. The other cases rely on the default reading having it
    // centred, or input 0 would show as held in each of them.
    if (c.di_slot == 128) ds.hat = 0;
    if (c.di_slot == 129) ds.hat = 18000;
    if (c.di_slot == 130) ds.hat = 27000;
    if (c.di_slot == 131) ds.hat = 9000;
    if (c.di_slot == 132) ds.y = -1000;
    if (c.di_slot == 133) ds.y = 1000;
    if (c.di_slot == 134) ds.x = -1000;
    if (c.di_slot == 135) ds.x = 1000;
    if (c.di_slot == 136) ds.rz = -1000;
    if (c.di_slot == 137) ds.rz = 1000;
    if (c.di_slot == 138) ds.z = -1000;
    if (c.di_slot == 139) ds.z = 1000;
    vrk::DInputDevice di;
    di.ApplyRead(true, ds);
    for (int input = 0; input < 24; ++input) {
      const bool want = input == c.input;
      EXPECT_EQ(vrk::ReadPadInput(&di, input), want) << "joystick slot " << c.di_slot << " input " << input;
    }
  }
  // A keyboard device is neither kind of pad, and every pad input reads false on it.
  vrk::KeyboardDevice kb;
  for (int input = 0; input < 24; ++input) EXPECT_FALSE(vrk::ReadPadInput(&kb, input));
}

TEST(PadRawState, RecordFromPad) {
  vrk::XInputDevice xi(0);
  vrk::XInputPadState s;
  s.buttons = vrk::kXiDpadUp | vrk::kXiDpadDown | vrk::kXiX | vrk::kXiBack;
  s.right_y = 32767;
  s.right_x = -32768;
  xi.ApplyRead(true, s);
  vrk::PadRawState raw;
  vrk::BuildPadRawState(&xi, &raw);
  EXPECT_EQ(raw.direction, 0);  // up and down cancel
  // Button bits start at input 4: X is input 8 and gives bit 4, Back is input 5 and gives bit 1,
  // together 18.
  EXPECT_EQ(raw.buttons, (1 << (8 - 4)) | (1 << (5 - 4)));
  // The record's right stick holds a sign, not the reading: up is -1 although the controller
  // reports it as positive.
  EXPECT_EQ(raw.right_y, -1);
  EXPECT_EQ(raw.right_x, -1);
  EXPECT_EQ(raw.left_x, 0);
  // The same record is reused on purpose: with no pad the old buttons must be overwritten, not
  // left standing.
  vrk::BuildPadRawState(nullptr, &raw);
  EXPECT_EQ(raw.direction, 0);
  EXPECT_EQ(raw.buttons, 0);
}

TEST(MouseDevice, StatesAndAClickWithinOneFrame) {
  vrk::MouseDevice mouse;
  // The second argument is 1 for down and 4 for up. The first update after a press gives 2, later
  // ones 3, and a release goes straight to 0 with no released state of its own.
  mouse.PostButtonState(0, 1);
  mouse.Update();
  EXPECT_EQ(mouse.Left().state, 2);
  mouse.Update();
  EXPECT_EQ(mouse.Left().state, 3);
  mouse.PostButtonState(0, 4);
  mouse.Update();
  EXPECT_EQ(mouse.Left().state, 0);
  // Down and up before the game thread looks: the press is still seen.
  mouse.PostButtonState(1, 1);
  // The up arrives before any update, so the press is kept for one update as 2 and the next gives
  // 0 without passing through 3.
  mouse.PostButtonState(1, 4);
  mouse.Update();
  EXPECT_EQ(mouse.Right().state, 2);
  mouse.Update();
  EXPECT_EQ(mouse.Right().state, 0);
  mouse.PostButtonState(2, 1);   // no such button
  mouse.PostButtonState(0, 3);   // not a window state
  mouse.Update();
  EXPECT_EQ(mouse.Left().state, 0);
  EXPECT_FALSE(mouse.IsConnected());
}

TEST(KeyCodes, ScancodeToVirtualKeyTable) {
  // Scancodes are USB HID usage ids.
  const struct {
    int scancode;
    int vk;
  } cases[] = {
      {4, 'A'},          {29, 'Z'},         {30, '1'},
      {39, '0'},          {58, 0x70},       {69, 0x7B},
      {89, 0x61},      {98, 0x60},     {84, 111},
      {85, 106}, {87, 107},  {86, 109},
      {99, 110},  {73, 45},     {76, 46},
      {74, 36},        {77, 35},        {75, 33},
      {78, 34},    {43, 9},         {44, 32},
      {40, 13},      {42, 8},   {41, 27},
      {45, 189},      {53, 192},     {47, 219},
      {46, 187},     {51, 186}, {52, 222},
      {48, 221}, {54, 188},   {55, 190},
      {56, 191},      {100, 226}, {49, 220},
      {82, 38},          {81, 40},       {80, 37},
      {79, 39},       {225, 160},    {229, 161},
      {224, 162},      {228, 163},     {226, 164},
      {230, 165},       {70, 0x2C}, {127, 0},
  };
  // Shift, Ctrl and Alt give separate left and right codes (225 is 160, 229 is 161), and a
  // scancode with no counterpart, here 127, gives 0.
  for (const auto& c : cases) EXPECT_EQ(vrk::VirtualKeyFromScancode(c.scancode), c.vk) << c.scancode;
  // A Japanese layout's symbol keys carry a Japanese keyboard's codes, the
  // letters and digits theirs as on any keyboard.
  const struct {
    // The second argument 7 selects the Japanese codes: scancode 47 becomes 0xC0 instead of 219.
    // Scancodes 49 and 50 both give 0xDD, so the mapping cannot be turned round.
    int scancode;
    int vk;
  } japanese[] = {{47, 0xC0}, {48, 0xDB}, {49, 0xDD}, {50, 0xDD}, {51, 0xBB}, {52, 0xBA},
                  {46, 0xDE}, {137, 0xDC}, {135, 0xE2}, {45, 189}, {4, 'A'},  {31, '2'}};
  for (const auto& c : japanese) EXPECT_EQ(vrk::VirtualKeyFromScancode(c.scancode, 7), c.vk) << c.scancode;
  // Type 4 gives the same code as leaving the argument out.
  EXPECT_EQ(vrk::VirtualKeyFromScancode(47, 4), 219);
}

TEST(XInputDeviceId, PnpIdMatchTable) {
  // The guid value holds the vendor id in its low half and the product id in its high half, so
  // VID_045E with PID_028E makes 0x028E045E. Both must agree and "IG_" must be present. A tag that
  // is not found reads as 0, which is why the id without either tag matches a guid of 0.
  const struct {
    const char* id;
    uint32_t guid;
    bool want;
  } cases[] = {
      {"USB\\VID_045E&PID_028E&IG_00\\6&1", 0x028E045Eu, true},
      {"USB\\VID_045E&PID_028E\\6&1", 0x028E045Eu, false},   // no "IG_"
      {"USB\\VID_045E&PID_028F&IG_00", 0x028E045Eu, false},
      {"HID\\IG_00", 0u, true},                                // both ids read 0
      {"USB\\vid_045e&pid_028e&IG_01", 0x028E045Eu, false},    // upper-case tags only
  };
  for (const auto& c : cases) EXPECT_EQ(vrk::IsXInputDeviceId(c.id, c.guid), c.want) << c.id;
}

}  // namespace
