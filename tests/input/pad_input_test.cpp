// Logical pads: change markers, key repeat, keyboard directions, snapshot
// merging, the input-lock stack and the button roles.
#include <vector>

#include "core/mode_words.h"
#include "input/pad_checks.h"
#include "support/input_fixture.h"

using namespace input;
using namespace core;

namespace {

using PadInputTest = InputTest;

TEST_F(PadInputTest, HeldRightRepeatsOnFrames0_21_25_29) {
  std::vector<int> entered_b, entered_a;
  for (int frame = 0; frame < 34; ++frame) {
    Frame({kRight});
    const PadRecord& p = MainPadInput().Pad(0);
    EXPECT_EQ(DirByte(p.dir_a, 0), 6);
    if (DirByte(p.dir_b, 1) == 6) entered_b.push_back(frame);
    if (DirByte(p.dir_a, 1) == 6) entered_a.push_back(frame);
  }
  EXPECT_EQ(entered_b, (std::vector<int>{0, 21, 25, 29, 33}));
  EXPECT_EQ(entered_a, (std::vector<int>{0}));
  // Letting go: entered neutral, left 6; the repeat starts over.
  Frame({});
  EXPECT_EQ(MainPadInput().Pad(0).dir_a, MakeDirWord(0, 0, 6));
  Frame({kRight});
  Frame({kRight});
  EXPECT_EQ(DirByte(MainPadInput().Pad(0).dir_b, 1), 0xFF);
}

TEST_F(PadInputTest, SetKeyRepeatChangesDelayAndInterval) {
  SetKeyRepeat(0, 5, 0);  // interval below 1 becomes 1
  SetKeyRepeat(1, 5, 2);
  EXPECT_EQ(MainPadInput().Pad(0).repeat_intervals[0], 1);
  std::vector<int> entered;
  for (int frame = 0; frame < 16; ++frame) {
    Frame({kLeft});
    if (DirByte(MainPadInput().Pad(0).dir_b, 1) == 4) entered.push_back(frame);
  }
  // Stage 1 after 5 frames (interval 2), stage 2 after 10 (interval 4).
  EXPECT_EQ(entered, (std::vector<int>{0, 6, 8, 10, 14}));
  ResetKeyRepeatStates();
  EXPECT_EQ(MainPadInput().Pad(0).repeat_delays[1], 20);
  EXPECT_EQ(MainPadInput().Pad(0).repeat_intervals[1], 4);
}

TEST_F(PadInputTest, KeyboardDirectionsTable) {
  const struct {
    std::vector<int> keys;
    int want;
  } cases[] = {
      {{kUp}, 8},           {{kDown}, 2},           {{kLeft}, 4},           {{kRight}, 6},
      {{kUp, kDown}, 2},    {{kLeft, kRight}, 4},   {{kUp, kLeft}, 7},      {{kUp, kRight}, 9},
      {{kDown, kLeft}, 1},  {{kDown, kRight}, 3},   {{kUp, kDown, kRight}, 3}, {{}, 0},
  };
  for (const auto& c : cases) {
    uint8_t bytes[256] = {};
    for (int k : c.keys) bytes[k] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    UpdatePadInputsStep(1);
    EXPECT_EQ(DirByte(MainPadInput().Pad(0).dir_a, 0), c.want) << c.keys.size();
    // The pad-only input never reads the keyboard.
    EXPECT_EQ(DirByte(NetPadInput().Pad(0).dir_a, 0), 0);
  }
}

TEST_F(PadInputTest, KeyboardButtonsAndFlags) {
  Frame({kKeyA});
  const PadRecord& p = MainPadInput().Pad(0);
  EXPECT_EQ(p.buttons[kPadFaceB], kPadHeld | kPadPushed);  // key A is pad button 2
  Frame({kKeyA, kKeyD});
  EXPECT_EQ(p.buttons[kPadFaceB], kPadHeld);
  EXPECT_EQ(p.buttons[kPadFaceY], kPadHeld | kPadPushed);  // key D is pad button 1
  Frame({});
  EXPECT_EQ(p.buttons[kPadFaceB], kPadReleased);
  Frame({});
  EXPECT_EQ(p.buttons[kPadFaceB], 0);
}

// The device the players last used, which the key guide follows: a key
// pushed makes it the keyboard until a pad's button or direction; a pad left
// at rest (a scripted pad's neutral 5) takes nothing from the keyboard.
TEST_F(PadInputTest, TheKeyboardIsInUseFromAKeyPushedToAPadTouched) {
  EXPECT_FALSE(KeyboardInUse());
  Frame({});
  EXPECT_FALSE(KeyboardInUse());
  Frame({kKeyA});
  EXPECT_TRUE(KeyboardInUse());
  Frame({kKeyA});  // held, not pushed again
  Frame({});
  EXPECT_TRUE(KeyboardInUse());
  SetScriptedPad(2, 5, 0);
  Frame({});
  EXPECT_TRUE(KeyboardInUse()) << "a pad at rest";
  SetScriptedPad(2, 5, 1u << kPadFaceA);
  Frame({});
  EXPECT_FALSE(KeyboardInUse()) << "a pad's button";
  SetScriptedPad(2, 5, 0);
  Frame({kUp});
  EXPECT_TRUE(KeyboardInUse());
  SetScriptedPad(2, 6, 0);
  Frame({kDown});
  EXPECT_FALSE(KeyboardInUse()) << "a frame with both goes to the pad";
  ClearScriptedPads();
}

TEST_F(PadInputTest, CharacterSelectHoldsAttackKeysBack) {
  SetPadSceneSource([] { return 24; });
  g_BtlSetting.game_mode = 0;
  Frame({kKeyA, kRight});
  EXPECT_EQ(MainPadInput().Pad(0).buttons[kPadFaceB], 0);
  EXPECT_EQ(DirByte(MainPadInput().Pad(0).dir_a, 0), 0);
  g_BtlSetting.game_mode = 4;
  Frame({kKeyA, kRight});
  EXPECT_EQ(MainPadInput().Pad(0).buttons[kPadFaceB] & kPadHeld, kPadHeld);
  EXPECT_EQ(DirByte(MainPadInput().Pad(0).dir_a, 0), 6);
  // The select opens the way while a dialog of its own reads the pads.
  g_BtlSetting.game_mode = 0;
  SetSelectPassesKeyboardKeys(true);
  Frame({});
  Frame({kKeyA, kLeft});
  EXPECT_EQ(MainPadInput().Pad(0).buttons[kPadFaceB], kPadHeld | kPadPushed);
  EXPECT_EQ(DirByte(MainPadInput().Pad(0).dir_a, 0), 4);
  SetSelectPassesKeyboardKeys(false);
}

// Two pads fed through raw records.
class SnapshotTest : public InputTest {
 protected:
  void Feed(int pad, uint8_t dir, std::initializer_list<int> buttons) {
    PadRecord raw;
    raw.raw_dir = MakeDirWord(dir, 0xFF, 0xFF);
    raw.raw_device_dir = raw.raw_dir;
    for (int b : buttons) raw.raw_buttons[b] = 1;
    input.SetRawRecord(pad, raw);
  }
  CPadInput input;
};

TEST_F(SnapshotTest, MergePushedWithHeldGivesHeld) {
  Feed(0, 0, {});
  Feed(1, 0, {kPadFaceA});
  input.UpdateLogicalStates();
  Feed(0, 0, {kPadFaceA});
  input.UpdateLogicalStates();  // pad 0 pushed, pad 1 held since the last frame
  CPadSnapshot snap;
  snap.Clear();
  snap.CaptureMask(&input, 0x3, 1);
  EXPECT_EQ(snap.buttons[kPadFaceA], kPadHeld);
  snap.Clear();
  snap.CaptureMask(&input, 0x1, 1);
  EXPECT_EQ(snap.buttons[kPadFaceA], kPadHeld | kPadPushed);
  EXPECT_TRUE(snap.IsDecidePushed(1));
}

TEST_F(SnapshotTest, DirectionMergeTakesFirstNonNeutral) {
  Feed(0, 0, {});
  Feed(1, 2, {});
  Feed(2, 6, {});
  input.UpdateLogicalStates();
  CPadSnapshot snap;
  snap.Clear();
  snap.CaptureMask(&input, 0x7, 0);
  EXPECT_EQ(snap.dir, MakeDirWord(2, 2, 0));
  // A neutral pad with a change marker keeps the snapshot's markers: a later
  // non-neutral pad still gives its direction without markers.
  Feed(0, 4, {});
  input.UpdateLogicalStates();
  Feed(0, 0, {});
  input.UpdateLogicalStates();
  snap.Clear();
  snap.CaptureMask(&input, 0x7, 0);
  EXPECT_EQ(snap.dir, MakeDirWord(2, 0xFF, 0xFF));
  EXPECT_FALSE(snap.Capture(&input, 4, 0));
  EXPECT_FALSE(snap.Capture(nullptr, 0, 0));
}

TEST_F(PadInputTest, InputLockLevelsTable) {
  // Readers at each level under a stack holding levels 2 and 1.
  PushInputLock(2);
  PushInputLock(1);
  Frame({kKeyA});
  const struct {
    int level;
    bool sees;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
  for (const auto& c : cases) {
    CPadSnapshot snap;
    snap.ReadPad(0, c.level);
    EXPECT_EQ(snap.source != nullptr, c.sees) << c.level;
    EXPECT_EQ(snap.TestButtons(1u << kPadFaceB, 0), c.sees) << c.level;
  }
  CPadSnapshot plain;
  EXPECT_FALSE(plain.ReadPadPlain(0));
  EXPECT_FALSE(plain.ReadAllPads());
  EXPECT_EQ(FindPadWithPushedButton(), -1);
  PopInputLock(2);
  EXPECT_EQ(CurrentInputLockLevel(), 1);
  PopInputLock(7);  // not on the stack
  EXPECT_EQ(CurrentInputLockLevel(), 1);
  PopInputLock(1);
  EXPECT_EQ(CurrentInputLockLevel(), 0);
  EXPECT_TRUE(plain.ReadPadPlain(0));
  Frame({kKeyA});
  EXPECT_EQ(FindPadWithPushedButton(), -1);  // held, not pushed
  Frame({});
  Frame({kKeyC});
  EXPECT_EQ(FindPadWithButton0Pushed(), 0);  // key C is pad button 0
}

TEST_F(PadInputTest, LockStackIgnoresTheSixtyFifthAndNonPositiveLevels) {
  PushInputLock(0);
  PushInputLock(-3);
  EXPECT_EQ(CurrentInputLockLevel(), 0);
  for (int i = 0; i < kInputLockDepth; ++i) PushInputLock(1);
  PushInputLock(9);  // the 65th is ignored
  EXPECT_EQ(CurrentInputLockLevel(), 1);
  for (int i = 0; i < kInputLockDepth; ++i) PopInputLock(1);
  EXPECT_EQ(CurrentInputLockLevel(), 0);
}

TEST_F(PadInputTest, PlayerAndNetPadReaders) {
  CPadSnapshot snap;
  SetPlayerPad(0, -1);
  EXPECT_FALSE(snap.ReadPlayerPad(0, 0));  // no pad
  EXPECT_EQ(GetPlayerPadFlag(0), 0);
  SetPlayerPad(0, 0);
  SetPlayerPadFlag(0, 1);
  EXPECT_EQ(GetPlayerPadFlag(0), 1);
  Frame({kRight});
  EXPECT_TRUE(snap.ReadPlayerPad(0, 0));
  EXPECT_EQ(snap.Direction(), 6);
  EXPECT_TRUE(snap.ReadNetPad(0));
  EXPECT_EQ(snap.Direction(), 0);  // the pad-only input has no keyboard
  EXPECT_EQ(snap.source, &NetPadInput());
}

TEST_F(PadInputTest, SecondKeyboardPadMakesPad1Available) {
  EXPECT_TRUE(MainPadInput().IsPadAvailable(0));
  EXPECT_FALSE(MainPadInput().IsPadAvailable(1));
  SetSecondKeyboardPad(1);
  EXPECT_TRUE(MainPadInput().IsPadAvailable(1));
  SetSecondKeyboardPad(5);  // ignored
  EXPECT_TRUE(MainPadInput().IsPadAvailable(1));
  SetSecondKeyboardPad(0);
  EXPECT_FALSE(MainPadInput().IsPadAvailable(1));
  EXPECT_FALSE(MainPadInput().IsPadAvailable(2));
}

TEST_F(PadInputTest, ButtonRolesAndMouseDecide) {
  CPadSnapshot snap;
  snap.Clear();
  vrk::MouseDevice* mouse = vrk::InputDeviceManager::Instance().GetMouse();
  mouse->PostButtonState(0, 1);
  mouse->Update();
  EXPECT_TRUE(snap.IsDecidePushed(1));  // no pad at all
  EXPECT_FALSE(snap.IsCancelPushed(1));
  SetButtonRole(0);
  EXPECT_FALSE(snap.IsDecidePushed(1));
  EXPECT_TRUE(snap.IsCancelPushed(1));
  EXPECT_TRUE(IsDecideButtonBit(kPadFaceB));
  EXPECT_TRUE(IsCancelButtonBit(kPadFaceA));
  SetButtonRole(1);
  EXPECT_TRUE(IsDecideButtonBit(kPadFaceA));
  mouse->Update();
  Frame({kKeyB});  // pad button 3, face A: decide
  EXPECT_TRUE(IsPadDecidePushed(0));
  Frame({kKeyB});
  EXPECT_FALSE(IsPadDecidePushed(0));
}

TEST_F(PadInputTest, QuitKeys) {
  int scene = 3;
  static int* scene_ptr = nullptr;
  scene_ptr = &scene;
  SetPadSceneSource([] { return *scene_ptr; });
  Frame({0x1B});
  EXPECT_TRUE(IsQuitRequested());
  scene = 5;
  Frame({});
  Frame({0x1B});
  EXPECT_FALSE(IsQuitRequested());
  Frame({0x12});
  Frame({0x12, 0x73});
  EXPECT_TRUE(IsQuitRequested());
  vrk::InputDeviceManager::Instance().SetOverlayActive(true);
  EXPECT_FALSE(IsQuitRequested());
  vrk::InputDeviceManager::Instance().SetOverlayActive(false);
}

TEST_F(PadInputTest, OverlayEmptiesRawRecords) {
  vrk::InputDeviceManager::Instance().SetOverlayActive(true);
  Frame({kRight, kKeyA});
  EXPECT_EQ(DirByte(MainPadInput().Pad(0).dir_a, 0), 0);
  EXPECT_EQ(MainPadInput().Pad(0).buttons[kPadFaceB], 0);
  vrk::InputDeviceManager::Instance().SetOverlayActive(false);
}

}  // namespace

namespace {

class PadChecksTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    g_BtlSetting.SetMode(0, 0);
    g_BtlSceneWords.active_player = 0;
    g_SelectSlotIsKindOne = nullptr;
  }
  void TearDown() override {
    g_BtlSetting.SetMode(0, 0);
    g_SelectSlotIsKindOne = nullptr;
    InputTest::TearDown();
  }
  // One frame with raw pad buttons on the pad-only input (as pad devices
  // give them) and the keyboard at rest.
  static void PadFrame(int pad, const std::vector<int>& buttons) {
    Frame({});
    PadRecord raw;
    raw.raw_dir = kEmptyDirWord;
    raw.raw_device_dir = kEmptyDirWord;
    for (int b : buttons) raw.raw_buttons[b] = 1;
    for (int p = 0; p < 4; ++p) {
      PadRecord r = p == pad ? raw : PadRecord{};
      NetPadInput().SetRawRecord(p, r);
    }
    NetPadInput().UpdateLogicalStates();
  }
};

TEST_F(PadChecksTest, PlayerButtonTable) {
  SetPlayerPad(0, 0);
  SetPlayerPad(1, 1);
  SetSecondKeyboardPad(1);
  const struct {
    const char* name;
    int mode;
    int active;
    int pad;
    std::vector<int> buttons;
    bool want;
    int both_bits;
  } cases[] = {
      {"attack A on the active side", 0, 0, 0, {kPadFaceX}, true, 1},
      {"other side in single play", 0, 0, 1, {kPadFaceX}, false, 1},
      {"other side in versus", 1, 0, 1, {kPadFaceY}, true, 2},
      {"start", 0, 0, 0, {kPadStart}, true, 0},
      {"back is no button", 0, 0, 0, {kPadBack}, false, 0},
      {"active side 1", 2, 1, 1, {kPadFaceB}, true, 4},
      {"modes above 3 take both", 4, 0, 1, {kPadFaceA}, true, 8},
  };
  for (const auto& c : cases) {
    g_BtlSetting.game_mode = c.mode;
    g_BtlSceneWords.active_player = c.active;
    PadFrame(c.pad, {});
    PadFrame(c.pad, c.buttons);
    EXPECT_EQ(IsPlayerButtonPushed(), c.want) << c.name;
    EXPECT_EQ(VsPad_ReadBoth(), c.both_bits) << c.name;
    EXPECT_EQ(VsPad_GetBothPushed(), c.both_bits != 0 || c.buttons[0] == kPadStart) << c.name;
  }
  // A side whose selection is of kind 1 takes no buttons.
  g_BtlSetting.game_mode = 0;
  g_BtlSceneWords.active_player = 0;
  g_SelectSlotIsKindOne = [](int32_t side) { return side == 0; };
  PadFrame(0, {});
  PadFrame(0, {kPadFaceX});
  EXPECT_FALSE(IsPlayerButtonPushed());
  EXPECT_TRUE(VsPad_GetBothPushed());
}

TEST_F(PadChecksTest, MenuDecideAndStart) {
  SetPlayerPad(0, 0);
  SetPlayerPad(1, 1);
  SetSecondKeyboardPad(1);
  PadFrame(1, {kPadFaceA});
  EXPECT_FALSE(IsMenuDecidePushed());  // player 2 is not in play
  g_BtlSetting.game_mode = 1;
  PadFrame(1, {});
  PadFrame(1, {kPadFaceA});
  EXPECT_TRUE(IsMenuDecidePushed());
  PadFrame(0, {kPadStart});
  EXPECT_TRUE(IsMenuStartPushed());
  PadFrame(0, {});
  EXPECT_FALSE(IsMenuStartPushed());
  // The first keyboard player's decide key (its sixth key: B by default).
  Frame({kKeyB});
  EXPECT_TRUE(IsMenuDecidePushed());
}

}  // namespace
