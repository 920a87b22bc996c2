// Pads plugged in and out through SDL's joystick layer (software pads), and
// a battle's input recorded from a scripted pad and played back.
#include <vector>

#include "battle/battle_words.h"
#include "battle/records/frame_input.h"
#include "battle_view/battle_pads.h"
#include "core/mode_words.h"
#include "support/input_fixture.h"
#include "battle/battle_state.h"

using namespace input;
using namespace core;
using namespace battle;

namespace {

// Drives the input layer with virtual pads and checks what arrives in the device list, the raw pad
// states, the pad records and a fighter's input history. The fixture opens the devices for each
// test and keeps the ids it attached, so pads a test leaves plugged in are detached before the
// devices are finalised. A change to a virtual pad shows in the checked state after the next Poll.
// The replay test runs the same polling inside a 400-frame loop that also feeds the battle's
// replay streams, which live in the shared battle state.
class VirtualPadTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_TRUE(InitInputDevices(nullptr));
  }
  void TearDown() override {
    for (int32_t id : pads_) vrk::DetachVirtualPad(id);
    FinalizeInputDevices();
    InputTest::TearDown();
  }
  int32_t Attach(bool controller) {
    const int32_t id = vrk::AttachVirtualPad(controller);
    // A failed attach gives a negative id, which is kept out of the list so TearDown never
    // detaches it; callers assert on the returned id.
    if (id >= 0) pads_.push_back(id);
    return id;
  }
  void Detach(int32_t id) {
    vrk::DetachVirtualPad(id);
    // Forgetting the id keeps TearDown from detaching the same pad a second time.
    pads_.erase(std::remove(pads_.begin(), pads_.end(), id), pads_.end());
  }
  static void Poll() {
    // Devices are read first and the pad records built after, so one Poll brings a change into
    // both.
    PollInputDevicesStep(1);
    UpdatePadInputsStep(1);
  }
  std::vector<int32_t> pads_;
};

TEST_F(VirtualPadTest, ControllerPluggedInWhileRunning) {
  vrk::InputDeviceManager& m = vrk::InputDeviceManager::Instance();
  Poll();
  EXPECT_EQ(m.GetPadCount(), 0);
  const int32_t id = Attach(true);
  ASSERT_GE(id, 0);
  Poll();
  ASSERT_EQ(m.GetPadCount(), 1);
  EXPECT_EQ(m.GetPad(0)->GetKind(), vrk::kInputXInput);
  EXPECT_EQ(m.ConnectedXInputCount(), 1);
  // Stick up at 16383 counts, 16382 does not.
  ASSERT_TRUE(vrk::SetVirtualPadAxis(id, vrk::kVpLeftY, 16382));
  Poll();
  EXPECT_EQ(vrk::GetPadRawState(0).direction, 0);
  vrk::SetVirtualPadAxis(id, vrk::kVpLeftY, 16383);
  vrk::SetVirtualPadButton(id, vrk::kVpDpadRight, true);
  vrk::SetVirtualPadButton(id, vrk::kVpX, true);
  vrk::SetVirtualPadAxis(id, vrk::kVpRightTrigger, 31);
  Poll();
  // Directions follow the numeric keypad: stick up (8) and D-pad right (6) combine to 9, while
  // rest reads 0, not 5.
  EXPECT_EQ(vrk::GetPadRawState(0).direction, 9);
  const PadRecord& p = MainPadInput().Pad(0);
  EXPECT_EQ(p.buttons[kPadFaceX], kPadHeld | kPadPushed);
  EXPECT_EQ(p.buttons[kPadRightTrigger], kPadHeld | kPadPushed);
  EXPECT_EQ(DirByte(NetPadInput().Pad(0).dir_a, 0), 9);
  // Unplugged: released from the list without a restart.
  Detach(id);
  Poll();
  EXPECT_EQ(m.GetPadCount(), 0);
  // The pad left while holding up-right, so this proves the old direction does not linger in the
  // emptied slot.
  EXPECT_EQ(vrk::GetPadRawState(0).direction, 0);
  // Plugged in again: picked up again.
  const int32_t again = Attach(true);
  Poll();
  EXPECT_EQ(m.GetPadCount(), 1);
  vrk::SetVirtualPadButton(again, vrk::kVpStart, true);
  Poll();
  EXPECT_EQ(MainPadInput().Pad(0).buttons[kPadStart] & kPadHeld, kPadHeld);
}

TEST_F(VirtualPadTest, JoystickHatAndAxesAndItsPlaceAfterControllers) {
  vrk::InputDeviceManager& m = vrk::InputDeviceManager::Instance();
  const int32_t joy = Attach(false);
  ASSERT_GE(joy, 0);
  Poll();
  ASSERT_EQ(m.GetPadCount(), 1);
  EXPECT_EQ(m.GetPad(0)->GetKind(), vrk::kInputDirectInput);
  // The hat takes hundredths of a degree clockwise from up, so 4500 is 45 degrees, up-right; -1 is
  // centred.
  ASSERT_TRUE(vrk::SetVirtualPadHat(joy, 4500));
  vrk::SetVirtualPadButton(joy, 1, true);  // face A
  Poll();
  EXPECT_EQ(vrk::GetPadRawState(0).direction, 9);
  EXPECT_EQ(MainPadInput().Pad(0).buttons[kPadFaceA] & kPadHeld, kPadHeld);
  // A controller plugged in later comes first; the joystick stays.
  const int32_t pad = Attach(true);
  Poll();
  ASSERT_EQ(m.GetPadCount(), 2);
  EXPECT_EQ(m.GetPad(0)->GetKind(), vrk::kInputXInput);
  EXPECT_EQ(m.GetPad(1)->GetKind(), vrk::kInputDirectInput);
  // Centring the hat leaves the axis as the only source of the left (4) read below, now at index
  // 1.
  vrk::SetVirtualPadHat(joy, -1);
  vrk::SetVirtualPadAxis(joy, 0, -32767);  // X axis full left
  Poll();
  EXPECT_EQ(vrk::GetPadRawState(1).direction, 4);
  Detach(joy);
  Poll();
  EXPECT_EQ(m.GetPadCount(), 1);
  Detach(pad);
  Poll();
  EXPECT_EQ(m.GetPadCount(), 0);
}

// Records a battle's input from a scripted pad and returns the fighter's
// history image; with playback the replay streams stand in for the pad.
std::vector<int32_t> RunScriptedBattle(int32_t pad_id, bool playback) {
  PLAYER_DATA fighter;
  fighter.Reset(0);
  fighter.input_history.ClearCommand();
  // Both runs use the same setup, recording flag included; only replay_mode tells them apart.
  BtlState().BattleInput.round_state = 2;
  BtlState().BtlSessionWords.replay_mode = playback ? kReplayModePlayback : kReplayModeRecord;
  BtlState().ReplayInput.recording = 1;
  BtlState().ReplayInput.current_round = 0;
  for (int frame = 0; frame < 400; ++frame) {
    if (!playback) {
      // Each phase lasts 7 frames in a 42-frame cycle: down on frames 7-13, down-right on 14-20,
      // right on 21-27, then nothing until frame 49.
      const int phase = frame / 7 % 6;
      vrk::SetVirtualPadButton(pad_id, vrk::kVpDpadDown, phase == 1 || phase == 2);
      vrk::SetVirtualPadButton(pad_id, vrk::kVpDpadRight, phase == 2 || phase == 3);
      // Held for 3 frames in every 11, so the presses fall at shifting points of the 42-frame
      // direction cycle.
      vrk::SetVirtualPadButton(pad_id, vrk::kVpA, frame % 11 < 3);
      vrk::SetVirtualPadButton(pad_id, vrk::kVpY, frame > 300);
    }
    // Facing is set by the script in both runs, turning at frame 200, so playback meets the same
    // side change as the recording.
    fighter.muki = frame >= 200 ? 1 : 0;
    PollInputDevicesStep(1);
    UpdatePadInputsStep(1);
    Btl_SetFrameInput(battle_view::ReadBattlePads());
    Input_PackSides(BtlState(), 0);
    PLAYER_DATA* bodies[1] = {&fighter};
    Input_DistributeToCharas(BtlState(), bodies, 1);
  }
  std::vector<int32_t> image;
  // Index and count come first, then eight words per entry, so comparing two vectors compares the
  // whole history; recorded[1] in the test is the count.
  image.push_back(fighter.input_history.index);
  image.push_back(fighter.input_history.count);
  for (const auto& e : fighter.input_history.entries) image.insert(image.end(), e.words, e.words + 8);
  return image;
}

TEST_F(VirtualPadTest, RecordedInputReplaysToTheSameHistory) {
  const int32_t id = Attach(true);
  ASSERT_GE(id, 0);
  Poll();
  SetPlayerPad(0, 0);
  g_BtlSetting.SetMode(0, 0);
  const std::vector<int32_t> recorded = RunScriptedBattle(id, false);
  ASSERT_EQ(BtlState().ReplayInput.rounds.size(), 1u);
  // Copied by value because the battle's replay data is replaced below, and the entries are
  // compared again at the end.
  const ReplayInputStream stream = BtlState().ReplayInput.rounds[0].streams[0];
  EXPECT_EQ(stream.recorded_frames, 400);
  EXPECT_GT(stream.EntryCount(), 20);
  // The history really moved: several entries and button presses.
  EXPECT_GE(recorded[1], 50);
  // Play back with the pad at rest.
  for (int b = 0; b < 15; ++b) vrk::SetVirtualPadButton(id, b, false);
  ReplayInputData saved = BtlState().ReplayInput;
  // Rewinds the round's streams to their first entry while keeping what was recorded.
  for (ReplayInputStream& s : saved.rounds[0].streams) s.read_index = s.run_counter = s.played_frames = 0;
  BtlState().ReplayInput = saved;
  const std::vector<int32_t> replayed = RunScriptedBattle(id, true);
  EXPECT_EQ(replayed, recorded);
  // Recording the same script again gives the same stream bytes.
  BtlState().ReplayInput = ReplayInputData{};
  for (int i = 0; i < 3; ++i) Poll();
  const std::vector<int32_t> again = RunScriptedBattle(id, false);
  EXPECT_EQ(again, recorded);
  EXPECT_EQ(BtlState().ReplayInput.rounds[0].streams[0].entries, stream.entries);
  // The battle state outlives the test, so the streams and replay mode are cleared for whatever
  // runs next.
  BtlState().ReplayInput = ReplayInputData{};
  BtlState().BtlSessionWords.replay_mode = 0;
}

}  // namespace
