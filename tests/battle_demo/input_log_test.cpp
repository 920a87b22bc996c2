// The two input logs: a segment records and plays both sides' words frame
// by frame inside its slot, a log stops at what its data holds, and the
// battle records every frame it plays into the dummy's log and ends both
// logs when it is reset.
#include "battle/records/input_log.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_state_image.h"
#include "battle/input/chara_input.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

class InputLogTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { Fresh(); }
  static void Fresh() {
    for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
      InputLog_Clear(id);
      for (int32_t n = 0; n < kInputLogSlots; ++n) InputLog_ClearSlot(id, n);
    }
    BtlState().TrainingRec = TrainingRecorder{};
  }
  static void Start(int32_t id, int32_t state, int32_t slot) {
    InputLog_Get(id).state = state;
    ASSERT_TRUE(InputLog_BeginSegment(id, slot));
    InputLog_Get(id).counting = 1;
  }
};

TEST_F(InputLogTest, ASegmentPlaysBackWhatItRecorded) {
  Start(kInputLogDummy, kInputLogRecording, 3);
  for (uint16_t f = 1; f <= 5; ++f) {
    InputLog_SetInput(kInputLogDummy, 0, static_cast<uint16_t>(0x0600 | f));
    InputLog_SetInput(kInputLogDummy, 1, static_cast<uint16_t>(0x0400 | f));
    ASSERT_TRUE(InputLog_Step(kInputLogDummy));
  }
  // Counting runs before the frame is stored: frame 0 is the segment's
  // start, frames 1 to 5 the recorded ones.
  EXPECT_EQ(InputLog_SlotFrames(kInputLogDummy, 3), 6);
  EXPECT_EQ(InputLog_Get(kInputLogDummy).slots[3].start, 3 * kInputLogSlotStride);
  EXPECT_EQ(InputLog_RecordedInput(kInputLogDummy, 3, 2, 0), 0x0602);
  EXPECT_EQ(InputLog_RecordedInput(kInputLogDummy, 3, 5, 1), 0x0405);
  EXPECT_EQ(InputLog_RecordedInput(kInputLogDummy, 3, 6, 1), 0) << "past the recording";
  Start(kInputLogDummy, kInputLogPlaying, 3);
  EXPECT_EQ(InputLog_Get(kInputLogDummy).length, 6);
  std::vector<std::pair<uint16_t, uint16_t>> played;
  for (int i = 0; i < 7; ++i) {
    InputLog_Step(kInputLogDummy);
    played.emplace_back(InputLog_Input(kInputLogDummy, 0), InputLog_Input(kInputLogDummy, 1));
    if (i == 3) {
      EXPECT_FALSE(InputLog_IsAtEnd(kInputLogDummy));
    }
  }
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {0x0601, 0x0401}, {0x0602, 0x0402}, {0x0603, 0x0403}, {0x0604, 0x0404},
      {0x0605, 0x0405}, {0, 0},           {0, 0}};
  EXPECT_EQ(played, expected) << "past its end a segment plays neutral input";
  EXPECT_TRUE(InputLog_IsAtEnd(kInputLogDummy));
  EXPECT_EQ(InputLog_Get(kInputLogDummy).counting, 0) << "the end stops the count";
}

TEST_F(InputLogTest, ALogWithoutASegmentOrPastItsDataGivesNeutralInput) {
  InputLog_Get(kInputLogAssist).state = kInputLogPlaying;
  InputLog_SetInput(kInputLogAssist, 0, 0x0601);
  EXPECT_FALSE(InputLog_Step(kInputLogAssist)) << "no segment begun";
  EXPECT_EQ(InputLog_Input(kInputLogAssist, 0), 0);
  // The last slot's maximum still ends inside the data; a recording left
  // running past it writes nothing outside the data and stops counting at
  // what the data holds.
  Start(kInputLogAssist, kInputLogRecording, kInputLogSlots - 1);
  EXPECT_EQ(InputLog_Get(kInputLogAssist).maximum, kInputLogSlotFrames);
  EXPECT_LE((kInputLogSlots - 1) * kInputLogSlotStride + (kInputLogSlotFrames + 1) * 4, kInputLogDataBytes);
  for (int32_t f = 0; f < kInputLogFullFrames; ++f) {
    InputLog_SetInput(kInputLogAssist, 0, 0x0201);
    InputLog_Step(kInputLogAssist);
    if (f + 1 == kInputLogSlotFrames) {
      EXPECT_TRUE(InputLog_IsRecordFull(kInputLogAssist));
    }
  }
  EXPECT_TRUE(InputLog_IsFull(kInputLogAssist));
  EXPECT_LE(InputLog_Get(kInputLogAssist).slots[kInputLogSlots - 1].start +
                InputLog_Get(kInputLogAssist).slots[kInputLogSlots - 1].length,
            kInputLogDataBytes);
}

TEST_F(InputLogTest, RewindAndClear) {
  Start(kInputLogAssist, kInputLogRecording, 0);
  InputLog_Step(kInputLogAssist);
  InputLog_Step(kInputLogAssist);
  EXPECT_EQ(ReplayRec_Rewind(), 1) << "the rewind answers whether the log counted";
  EXPECT_EQ(InputLog_Get(kInputLogAssist).count, 0);
  InputLog_Step(kInputLogAssist);
  EXPECT_EQ(InputLog_SlotFrames(kInputLogAssist, 0), 2) << "recording again from the slot's start";
  InputLog_Clear(kInputLogAssist);
  EXPECT_EQ(InputLog_Get(kInputLogAssist).state, kInputLogOff);
  EXPECT_EQ(InputLog_Get(kInputLogAssist).slot_in_use, -1);
  EXPECT_EQ(InputLog_SlotFrames(kInputLogAssist, 0), 2) << "clearing a log keeps its slots";
  ReplaySegmentList_Clear();
  EXPECT_EQ(InputLog_SlotFrames(kInputLogAssist, 0), 0);
}

// A whole demo battle with the training recorder's slot B recording: every
// frame the battle plays (not the round call's or the start-up's) is in the
// dummy's log with both sides' words as the battle captured them, and the
// battle's reset ends the recording and the take-over's segments.
TEST_F(InputLogTest, ABattleRecordsEveryFrameItPlaysAndItsResetEndsTheLogs) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  Start(kInputLogAssist, kInputLogRecording, 0);
  InputLog_Step(kInputLogAssist);
  InputLog_Get(kInputLogAssist).state = kInputLogOff;
  ASSERT_GT(InputLog_SlotFrames(kInputLogAssist, 0), 0);
  BtlState().TrainingRec.slot_state[1] = kInputLogRecording;
  Start(kInputLogDummy, kInputLogRecording, 0);
  std::vector<std::pair<uint16_t, uint16_t>> captured;
  int32_t pressed = 0;
  for (int32_t f = 0; f < 120; ++f) {
    battle::FrameInput input;
    input.players[0].direction = f % 3 == 0 ? 6 : 5;
    input.players[0].buttons = f % 4 == 0 ? battle::kRunnerButtonA : 0;
    input.players[1].direction = f % 5 == 0 ? 4 : 2;
    const int32_t before = InputLog_Get(kInputLogDummy).count;
    battle.Step(input);
    const int32_t after = InputLog_Get(kInputLogDummy).count;
    ASSERT_LE(after - before, 1) << "frame " << f << ": one entry a frame";
    if (after == before) continue;
    const uint16_t (&words)[2] = BtlState().TrainingRec.words[1];
    captured.emplace_back(words[0], words[1]);
    if ((words[0] & 0xFF) != 0) ++pressed;
  }
  ASSERT_GE(captured.size(), 60u) << "the round's play was recorded";
  EXPECT_GT(pressed, 0) << "the buttons pressed are in the log";
  ASSERT_EQ(InputLog_SlotFrames(kInputLogDummy, 0), static_cast<int32_t>(captured.size()) + 1);
  for (size_t i = 0; i < captured.size(); ++i) {
    const int32_t frame = static_cast<int32_t>(i) + 1;
    EXPECT_EQ(InputLog_RecordedInput(kInputLogDummy, 0, frame, 0), captured[i].first) << "frame " << frame;
    EXPECT_EQ(InputLog_RecordedInput(kInputLogDummy, 0, frame, 1), captured[i].second) << "frame " << frame;
  }
  Btl_Reset(0, 0);
  EXPECT_EQ(BtlState().TrainingRec.slot_state[1], 0);
  for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
    const InputLog& log = InputLog_Get(id);
    EXPECT_EQ(log.state, kInputLogOff) << id;
    EXPECT_EQ(log.count, 0) << id;
    EXPECT_EQ(log.slot_in_use, -1) << id;
    EXPECT_EQ(InputLog_Input(id, 0), 0) << id;
  }
  EXPECT_EQ(InputLog_SlotFrames(kInputLogAssist, 0), 0) << "the take-over's segments end with the battle";
  EXPECT_EQ(InputLog_SlotFrames(kInputLogDummy, 0), static_cast<int32_t>(captured.size()) + 1)
      << "the training recording stays for the next battle";
}

// A training slot saved while the dummy's log records, the battle run on,
// the slot loaded and run again with the same input: the recording goes on
// from the loaded frame, so it ends as long as the first run's, with the
// same frames, and every frame's image is the first run's.
TEST_F(InputLogTest, ATrainingSlotLoadedMidRecordingRecordsOnFromItsFrame) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  const auto input_at = [](int32_t f) {
    battle::FrameInput input;
    input.players[0].direction = f % 3 == 0 ? 6 : 5;
    input.players[0].buttons = f % 4 == 0 ? battle::kRunnerButtonA : 0;
    input.players[1].direction = f % 5 == 0 ? 4 : 2;
    return input;
  };
  BtlState().TrainingRec.slot_state[1] = kInputLogRecording;
  Start(kInputLogDummy, kInputLogRecording, 0);
  BtlState().BtlStateSlotFlags.training_slot = true;
  for (int32_t f = 0; f < 40; ++f) battle.Step(input_at(f));
  const int32_t at = InputLog_Get(kInputLogDummy).count;
  ASSERT_GT(at, 20) << "the recording runs";
  const std::vector<uint8_t> slot = battle.Save();
  const auto run_on = [&] {
    std::vector<uint64_t> sums;
    for (int32_t f = 40; f < 80; ++f) {
      battle.Step(input_at(f));
      sums.push_back(battle.Checksum());
    }
    return sums;
  };
  const std::vector<uint64_t> first = run_on();
  const int32_t frames = InputLog_SlotFrames(kInputLogDummy, 0);
  std::vector<uint16_t> recorded;
  for (int32_t f = 1; f < frames; ++f) recorded.push_back(InputLog_RecordedInput(kInputLogDummy, 0, f, 0));
  ASSERT_TRUE(battle.Load(slot));
  EXPECT_EQ(InputLog_Get(kInputLogDummy).count, at);
  EXPECT_EQ(run_on(), first);
  ASSERT_EQ(InputLog_SlotFrames(kInputLogDummy, 0), frames);
  for (int32_t f = 1; f < frames; ++f) {
    EXPECT_EQ(InputLog_RecordedInput(kInputLogDummy, 0, f, 0), recorded[static_cast<size_t>(f - 1)]) << "frame " << f;
  }
  BtlState().BtlStateSlotFlags = BtlStateSlotFlags{};
}

}  // namespace
