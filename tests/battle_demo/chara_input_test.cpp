// Character input: delay lines, input records, the input history and the
// replay input streams.
#include <vector>

#include "support/cpu_host.h"
#include "support/input_fixture.h"
#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/headless_hosts.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle_view/battle_pads.h"
#include "core/mode_words.h"
#include "input/keyboard_bindings.h"
#include "input/keyboard_key_states.h"
#include "battle/battle_state.h"

using namespace input;
using namespace core;
using namespace battle;

namespace {

class CharaInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    g_BtlSetting.SetMode(0, 0);
    SetPlayerPad(0, 0);
    Btl_SetFrameInput(battle_view::ReadBattlePads());
    fighter_ = std::make_unique<PLAYER_DATA>();
    fighter_->Reset(0);
    fighter_->input_history.ClearCommand();
    fighter_->side = 0;
    BtlState().BattleInput.round_state = 2;
    // A battle set up earlier in the process leaves its round call holding
    // the fighters still, which drops their buttons.
    Btl_SetRoundCallState(kMoveModeEnable);
  }
  void TearDown() override {
    fighter_.reset();
    g_BtlSetting.SetMode(0, 0);
    InputTest::TearDown();
  }
  // One battle step with these keys down on pad 0.
  void Step(std::initializer_list<int> keys, int delay = 0) {
    uint8_t bytes[256] = {};
    for (int k : keys) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    MainPadInput().Update();
    // The pad-only input carries no keyboard; the battle reads it, so copy
    // the main input's raw parts in as a pad device would give them.
    for (int pad = 0; pad < 2; ++pad) NetPadInput().SetRawRecord(pad, MainPadInput().Pad(pad));
    NetPadInput().UpdateLogicalStates();
    Btl_SetFrameInput(battle_view::ReadBattlePads());
    Input_PackSides(BtlState(), delay);
    PLAYER_DATA* bodies[1] = {fighter_.get()};
    Input_DistributeToCharas(BtlState(), bodies, 1);
  }
  uint32_t Word0() const { return InputRecord_Word(fighter_->input_a, 0); }
  std::unique_ptr<PLAYER_DATA> fighter_;
};

TEST_F(CharaInputTest, DelayThreeArrivesThreeStepsLater) {
  std::vector<int> dirs;
  for (int t = 0; t < 8; ++t) {
    Step(t == 2 ? std::initializer_list<int>{kRight} : std::initializer_list<int>{}, 3);
    dirs.push_back(static_cast<int>(Word0() >> 24));
  }
  EXPECT_EQ(dirs, (std::vector<int>{0, 0, 0, 0, 0, 6, 0, 0}));
}

TEST_F(CharaInputTest, DelayOfNineBehavesLikeZero) {
  Step({kRight}, 9);
  EXPECT_EQ(Word0() >> 24, 6u);
  EXPECT_EQ(BtlState().BattleInput.input_delay, 0);
  Step({kLeft}, -4);
  EXPECT_EQ(Word0() >> 24, 4u);
}

TEST_F(CharaInputTest, ButtonsThroughPadConfiguration) {
  Step({kKeyA});  // key A -> pad button 2 -> entry 2 (C, bits 4)
  EXPECT_EQ(Word0() & 0xFFFFFFu, 4u);
  const uint32_t pressed = InputRecord_Word(fighter_->input_a, 2);
  EXPECT_EQ(pressed & 0xFFFFFFu, 4u);
  Step({kKeyA, kKeyC});  // key C -> pad button 0 -> A (1)
  EXPECT_EQ(Word0() & 0xFFFFFFu, 5u);
  EXPECT_EQ(InputRecord_Word(fighter_->input_a, 2) & 0xFFFFFFu, 1u);
  Step({});
  EXPECT_EQ(InputRecord_Word(fighter_->input_a, 3) & 0xFFFFFFu, 5u);
  // input_b follows input_a.
  EXPECT_EQ(InputRecord_Word(fighter_->input_b, 0), Word0());
}

TEST_F(CharaInputTest, FacingLeftIsMirrored) {
  fighter_->muki = 1;
  Step({kRight});
  // The record holds what the fighter sees: right is back (4) facing left.
  EXPECT_EQ(Word0() >> 24, 4u);
  // The history is in facing-right terms again.
  EXPECT_EQ(static_cast<uint32_t>(InputHistory_Top(fighter_.get()).words[1]), HistoryInputWord(6, 0));
  fighter_->muki = 0;
  Step({kRight});
  EXPECT_EQ(static_cast<uint32_t>(InputHistory_Top(fighter_.get()).words[1]), HistoryInputWord(6, 0));
}

TEST_F(CharaInputTest, HoldingSixFacingLeftIsStoredAsFour) {
  // What the history stores for a fighter facing left whose record says 6.
  fighter_->muki = 1;
  InputRecord_SetDirection(fighter_->input_a, 6);
  InputHistory_Push(fighter_.get(), 0);
  EXPECT_EQ(static_cast<uint32_t>(InputHistory_Top(fighter_.get()).words[1]), 1u << (20 + 4));
}

TEST_F(CharaInputTest, HistoryEntriesAndHoldCounters) {
  BtlState().BattleInput.round_state = 0;  // push only, nothing handed out
  InputRecord_SetDirection(fighter_->input_a, 2);
  InputRecord_SetButtons(fighter_->input_a, 1);
  EXPECT_EQ(InputHistory_Push(fighter_.get(), 0), 1);
  const InputHistory::Entry first = InputHistory_Top(fighter_.get());
  EXPECT_EQ(first.words[0], 1);
  EXPECT_EQ(static_cast<uint32_t>(first.words[2]), HistoryInputWord(2, 1));  // from an empty entry
  for (int i = 1; i < 300; ++i) InputHistory_Push(fighter_.get(), 0);
  // The press gives a one-frame entry; the hold goes on in the next one,
  // whose hold counter continues from the press.
  const InputHistory::Entry& top = InputHistory_Top(fighter_.get());
  EXPECT_EQ(top.words[0], 299);
  EXPECT_EQ(top.words[2], 0);
  EXPECT_EQ(HistoryHoldCounter(top, 0), 300);
  EXPECT_EQ(HistoryHoldCounter(top, 1), 0);
  EXPECT_EQ(InputHistory_Back(fighter_.get(), 1).words[0], 1);
  EXPECT_EQ(fighter_->input_history.count, 120);
  // Release: a new entry, released bits set, counter back to 0.
  InputRecord_SetButtons(fighter_->input_a, 0);
  EXPECT_EQ(InputHistory_Push(fighter_.get(), 0), 1);
  EXPECT_EQ(InputHistory_Top(fighter_.get()).words[3], 1);
  EXPECT_EQ(HistoryHoldCounter(InputHistory_Top(fighter_.get()), 0), 0);
  // Neutral 5 and 0 are the same bit.
  EXPECT_EQ(HistoryInputWord(5, 0), HistoryInputWord(0, 0));
}

TEST_F(CharaInputTest, ReReadReplacesAOneFrameEntry) {
  BtlState().BattleInput.round_state = 0;
  InputRecord_SetDirection(fighter_->input_a, 6);
  InputHistory_Push(fighter_.get(), 0);
  const int32_t index = fighter_->input_history.index;
  InputRecord_SetDirection(fighter_->input_a, 3);
  EXPECT_EQ(InputHistory_Push(fighter_.get(), 1), 1);
  // The entry for 6 (one frame) was taken back: the new one sits where it was.
  EXPECT_EQ(fighter_->input_history.index, index);
  EXPECT_EQ(static_cast<uint32_t>(InputHistory_Top(fighter_.get()).words[1]), HistoryInputWord(3, 0));
}

TEST_F(CharaInputTest, RefreshSideReadsAtOnceAndRewritesTheStep) {
  Step({}, 3);
  const int32_t index = fighter_->input_history.index;
  // The line is three steps behind; a refresh reads the pad now.
  uint8_t bytes[256] = {};
  bytes[kDown] = 0x80;
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
  MainPadInput().Update();
  NetPadInput().SetRawRecord(0, MainPadInput().Pad(0));
  NetPadInput().UpdateLogicalStates();
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  fighter_->muki = 1;
  Input_RefreshSide(BtlState(), fighter_.get(), 0);
  EXPECT_EQ(Word0() >> 24, 2u);  // 2 mirrors to itself
  // The one-frame entry of this step was taken back and rewritten.
  EXPECT_EQ(fighter_->input_history.index, index);
  EXPECT_EQ(static_cast<uint32_t>(InputHistory_Top(fighter_.get()).words[1]), HistoryInputWord(2, 0));
}

// The battle keys bound to FN1 and FN2 (rows 14 and 15 of a keyboard
// player's battle keys) are the training's function buttons for the side
// whose pad that keyboard player stands for, alone or with the other.
TEST_F(CharaInputTest, TheFunctionKeysOfTheKeyboardAreTheFunctionButtons) {
  SetPlayerPad(1, 1);
  BattleKeyBindings(0)[14] = 'E';
  BattleKeyBindings(0)[15] = 'R';
  BattleKeyBindings(1)[14] = 'O';
  struct Case {
    std::initializer_list<int> down;
    uint8_t side0, side1;
  };
  const Case cases[] = {{{}, 0, 0}, {{'E'}, 1, 0}, {{'R'}, 2, 0}, {{'E', 'R'}, 3, 0}, {{'O'}, 0, 1}, {{'Q'}, 0, 0}};
  for (const Case& c : cases) {
    uint8_t bytes[256] = {};
    for (int k : c.down) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    UpdateKeyRepeat();
    MainPadInput().Update();
    const BtlFrameInput frame = battle_view::ReadBattlePads();
    EXPECT_EQ(frame.players[0].function_buttons, c.side0) << "keys down: " << c.down.size();
    EXPECT_EQ(frame.players[1].function_buttons, c.side1) << "keys down: " << c.down.size();
  }
  // The key states keep nine frames: all of them let go, for the tests after.
  uint8_t none[256] = {};
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, none);
  for (int f = 0; f < 9; ++f) UpdateKeyRepeat();
  ResetKeyboardBindings();
}

TEST(InputRecord, DirectionButtonsMirrorAndImage) {
  uint8_t rec[16];
  InputRecord_Reset(rec);
  InputRecord_SetDirection(rec, 6);
  EXPECT_EQ(InputRecord_Word(rec, 2) >> 24, 6u);
  EXPECT_EQ(InputRecord_Word(rec, 3) >> 24, 0u);
  InputRecord_SetDirection(rec, 6);
  EXPECT_EQ(InputRecord_Word(rec, 2) >> 24, 255u);
  EXPECT_EQ(InputRecord_Word(rec, 1) >> 24, 6u);
  InputRecord_SetButtons(rec, 0x3);
  InputRecord_SetButtons(rec, 0x6);
  EXPECT_EQ(InputRecord_Word(rec, 2) & 0xFFFFFF, 0x4u);
  EXPECT_EQ(InputRecord_Word(rec, 3) & 0xFFFFFF, 0x1u);
  EXPECT_EQ(InputRecord_Word(rec, 1) & 0xFFFFFF, 0x3u);
  InputRecord_SetDirection(rec, 1);
  Input_MirrorRecord(rec);
  EXPECT_EQ(InputRecord_Word(rec, 0) >> 24, 3u);
  EXPECT_EQ(InputRecord_Word(rec, 2) >> 24, 3u);
  EXPECT_EQ(InputRecord_Word(rec, 3) >> 24, 4u);  // left 6, mirrored
  uint8_t image[16];
  ASSERT_EQ(InputRecord_Save(rec, image, sizeof image), 16);
  EXPECT_EQ(image[0], 3);  // big-endian: the direction byte first
  uint8_t back[16] = {};
  ASSERT_EQ(InputRecord_Load(back, image, sizeof image), 16);
  EXPECT_EQ(std::memcmp(back, rec, 16), 0);
  EXPECT_EQ(InputRecord_Load(back, image, 15), 0);
}

TEST(DirTables, SaveLoadImage) {
  ResetCharaInputState(BtlState());
  uint8_t image[80];
  ASSERT_EQ(DirTables_Save(BtlState(), image, sizeof image), 80);
  EXPECT_EQ(image[7], 0);   // mirror[0]
  EXPECT_EQ(image[11], 3);  // mirror[1]
  EXPECT_EQ(image[15], 9);  // reverse[1]
  BtlState().DirMirror[1] = 42;
  ASSERT_EQ(DirTables_Load(BtlState(), image, sizeof image), 80);
  EXPECT_EQ(BtlState().DirMirror[1], 3);
  EXPECT_EQ(DirTables_Load(BtlState(), image, 79), 0);
  const int want[10] = {0, 3, 2, 1, 6, 0, 4, 9, 8, 7};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(MirrorDirection(BtlState(), d), want[d]);
}

TEST(ReplayInput, RunOf250IsStoredAs248And2) {
  ReplayInputStream s;
  for (int i = 0; i < 250; ++i) InputRle_Push(&s, 0x61);
  InputRle_Push(&s, 0x20);
  EXPECT_EQ(s.entries, (std::vector<uint8_t>{0x61, 248, 0x61, 2, 0x20, 1}));
  EXPECT_EQ(s.recorded_frames, 251);
  EXPECT_EQ(s.last_index, 2);
}

TEST(ReplayInput, PlaybackWalksTheRuns) {
  ResetCharaInputState(BtlState());
  BtlState().ReplayInput.rounds.emplace_back();
  ReplayInputStream& s = BtlState().ReplayInput.rounds[0].streams[0];
  for (int i = 0; i < 3; ++i) InputRle_Push(&s, 0x21);
  InputRle_Push(&s, 0x62);
  std::vector<uint8_t> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(s.PlaybackByte());
    ReplayInput_StepPlayback(BtlState());
  }
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x21, 0x21, 0x21, 0x62, 0, 0}));
  EXPECT_EQ(s.played_frames, 6);
  EXPECT_EQ(BtlState().ReplayInput.rounds[0].frame_counter, 6);
}

}  // namespace

namespace {

// The computer player the shell would hand in: it pushes forward and B.
class ForwardCpu : public StillCpu {
 public:
  void Think(PLAYER_DATA* body, int32_t* direction, int32_t* buttons) override {
    asked_ = body;
    *direction = 6;
    *buttons = 2;
  }
  PLAYER_DATA* asked_ = nullptr;
};

TEST_F(CharaInputTest, ComputerBodyTakesTheCpuSourcesInputNotThePads) {
  fighter_->control_kind = 1;
  Step({kLeft});
  EXPECT_EQ(Word0(), 0u);  // the headless set's computer player stands still
  ForwardCpu cpu;
  {
    test_support::WithCpuHost cpu_host(cpu);
    Step({kLeft});
  }
  EXPECT_EQ(cpu.asked_, fighter_.get());
  EXPECT_EQ(Word0() >> 24, 6u);
  EXPECT_EQ(Word0() & 0xFFFFFFu, 2u);
}

}  // namespace
