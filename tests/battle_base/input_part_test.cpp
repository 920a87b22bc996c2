// The input's part of the record with no battle above it: the frame's
// hand-out and the command search ask the battle what they need through
// the host their part is handed, and two parts keep their own delay lines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/input/chara_input.h"
#include "battle/input/command_check.h"
#include "battle/input/input_state.h"
#include "battle/objects/input_record.h"
#include "battle/records/frame_input.h"

namespace {

using namespace battle;

// Presses down-right and B for every computer-controlled body.
class PressingCpu final : public CpuInputSource {
 public:
  void Think(PLAYER_DATA* body, int32_t* direction, int32_t* buttons) override {
    thought.push_back(body);
    *direction = 3;
    *buttons = 2;
  }
  bool WantsGuard(const CHARA_DATA*) override { return false; }
  bool FilterGuard(const CHARA_DATA*, const CHARA_DATA*) override { return false; }
  void AttackReached(const CHARA_DATA*, int32_t) override {}
  void AttackContact(const CHARA_DATA*, int32_t) override {}
  void RoundStart(PLAYER_DATA*) override {}
  void ClearRecord(int32_t) override {}
  bool KeepsRecords() const override { return false; }
  int32_t SaveRecords(uint8_t*, size_t) const override { return 0; }
  int32_t LoadRecords(const uint8_t*, size_t) override { return 0; }
  int32_t CheckRecords(const uint8_t*, size_t) const override { return 0; }

  std::vector<PLAYER_DATA*> thought;
};

// Answers as a battle would and notes what it was asked.
class RecordingInputHost final : public BtlInputHost {
 public:
  int32_t ReplayMode() const override { return replay_mode; }
  int32_t RoundCallState() const override { return round_call; }
  bool RoundOpen() const override { return true; }
  bool KoRegistered() const override {
    ++asked_ko;
    return ko;
  }
  CpuInputSource& Cpu() const override { return cpu; }
  void FeedLessonInput(BtlInputState&, const PLAYER_DATA* body, int32_t*, int32_t*) const override { fed.push_back(body); }
  void ReplayFrameTaken() const override { ++frames_taken; }
  int32_t DecideDummyReaction(PLAYER_DATA*, int32_t*) const override { return 0; }
  int32_t DummyReactionWord() const override { return 0; }
  void SetDummyReactionWord(int32_t) const override {}
  int32_t ApplyMoveAndUpdate(CHARA_DATA*, int32_t) const override { return 0; }
  void UpdateCharaData(CHARA_DATA*) const override {}

  int32_t replay_mode = 0;
  int32_t round_call = 0;
  bool ko = false;
  mutable PressingCpu cpu;
  mutable std::vector<const PLAYER_DATA*> fed;
  mutable int32_t frames_taken = 0;
  mutable int32_t asked_ko = 0;
};

struct InputPartFixture {
  InputPartFixture() : part(std::make_unique<BtlInputState>()) { part->input_host = &host; }
  RecordingInputHost host;
  std::unique_ptr<BtlInputState> part;
};

// Pad 0 on side 0 holds `direction` and its first button, which pad 0's
// settings make attack A.
BtlFrameInput PadHolding(uint8_t direction) {
  BtlFrameInput input;
  input.players[0].pad = 0;
  input.players[0].fighter.readable = true;
  input.players[0].fighter.direction = direction;
  input.players[0].fighter.buttons[0] = kFrameButtonHeld;
  input.attack_bits[0][0] = 1;
  return input;
}

uint32_t Word0(const PLAYER_DATA& body) { return InputRecord_Word(body.input_a, 0); }

TEST(InputPartTest, TheHandOutAsksTheBattleThroughItsHost) {
  InputPartFixture f;
  PLAYER_DATA& player = f.part->PlayerData[0];
  PLAYER_DATA& cpu = f.part->PlayerData[1];
  player.side = 0;
  player.player_no = 0;
  cpu.side = 1;
  cpu.player_no = 1;
  cpu.control_kind = 1;
  f.part->BattleInput.round_state = 2;
  f.host.replay_mode = kReplayModeRecord;
  f.part->ReplayInput.recording = 1;
  Btl_SetFrameInput(*f.part, PadHolding(6));
  PLAYER_DATA* bodies[2] = {&player, &cpu};

  Input_PackSides(*f.part, 0);
  Input_DistributeToCharas(*f.part, bodies, 2);
  // The pad's input for the player, the computer player's for its body.
  EXPECT_EQ(Word0(player) >> 24, 6u);
  EXPECT_EQ(Word0(player) & 15u, 1u);
  EXPECT_EQ(f.host.cpu.thought, std::vector<PLAYER_DATA*>{&cpu});
  EXPECT_EQ(Word0(cpu) >> 24, 3u);
  EXPECT_EQ(Word0(cpu) & 15u, 2u);
  // A lesson is offered every body's input; the frame is taken once.
  EXPECT_EQ(f.host.fed, (std::vector<const PLAYER_DATA*>{&player, &cpu}));
  EXPECT_EQ(f.host.frames_taken, 1);
  // The battle records a replay: the player's byte joins its log, the
  // computer player's does not.
  ASSERT_EQ(f.part->ReplayInput.rounds.size(), 1u);
  EXPECT_EQ(f.part->ReplayInput.rounds[0].streams[0].EntryCount(), 1);
  EXPECT_EQ(f.part->ReplayInput.rounds[0].streams[1].EntryCount(), 0);

  // Once the battle says the round is over, nobody's input gets through.
  f.host.round_call = 2;
  Input_PackSides(*f.part, 0);
  Input_DistributeToCharas(*f.part, bodies, 2);
  EXPECT_EQ(Word0(player), 0u);
  EXPECT_EQ(Word0(cpu), 0u);
  EXPECT_EQ(f.host.frames_taken, 2);

  // Outside a round nothing is handed out and no frame is taken.
  f.part->BattleInput.round_state = 0;
  f.host.round_call = 0;
  Input_DistributeToCharas(*f.part, bodies, 2);
  EXPECT_EQ(f.host.frames_taken, 2);
  EXPECT_EQ(f.host.cpu.thought.size(), 2u);
}

TEST(InputPartTest, TheCommandSearchAsksTheBattleAboutTheRound) {
  InputPartFixture f;
  CBtlCmdFilter filter;
  filter.fighter = &f.part->PlayerData[0];
  filter.posture_mask = kPostureStand;
  CBtlCmdRecord record;
  record.posture_mask = kPostureStand;
  EXPECT_TRUE(CmdFilter_Accepts(*f.part, filter, record));
  // A command for a failed KO is there only until the battle has the KO.
  record.flags = kCmdFailedKo;
  EXPECT_TRUE(CmdFilter_Accepts(*f.part, filter, record));
  f.host.ko = true;
  EXPECT_FALSE(CmdFilter_Accepts(*f.part, filter, record));
  EXPECT_EQ(f.host.asked_ko, 2);
  // While the round is called only the round-start commands are there.
  record.flags = 0;
  f.host.round_call = 1;
  EXPECT_FALSE(CmdFilter_Accepts(*f.part, filter, record));
  record.flags = kCmdRoundStart;
  EXPECT_TRUE(CmdFilter_Accepts(*f.part, filter, record));
}

TEST(InputPartTest, TwoPartsKeepTheirOwnDelayLinesAndWords) {
  InputPartFixture a;
  InputPartFixture b;
  {
    a.part->BattleInput.round_state = 2;
    Btl_SetFrameInput(*a.part, PadHolding(4));
    Input_PackSides(*a.part, 3);
  }
  {
    Btl_SetFrameInput(*b.part, PadHolding(2));
    Input_PackSides(*b.part, 0);
  }
  EXPECT_EQ(a.part->BattleInput.input_delay, 3);
  EXPECT_EQ(a.part->SideLines[0].entries[3].direction, 4);
  EXPECT_EQ(a.part->SideLines[0].entries[0].direction, 0);
  EXPECT_EQ(b.part->BattleInput.input_delay, 0);
  EXPECT_EQ(b.part->SideLines[0].entries[0].direction, 2);
  EXPECT_EQ(b.part->SideLines[0].entries[3].direction, 0);
}

}  // namespace
