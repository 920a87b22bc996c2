// The frame state: prediction, the prediction limit, frame delay and the
// rollback itself, against a game that only counts what it is asked to do.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "rollback/sync.h"

namespace rollback {
namespace {

// Drives the rollback frame state by hand, one call at a time, with local input for player 0 and
// remote input for player 1, so that each expected frame number can be worked out on paper. The
// game behind it holds no state of its own: its callbacks count loads, steps and frees, and during
// a rollback its step reads inputs and advances the same frame state that called it. The last test
// folds the rollback statistics alone, without a frame state.
constexpr int32_t kSyncInputSize = 2;

struct CountingGame {
  int32_t loads = 0;
  int32_t steps = 0;
  int32_t last_frames_back = 0;
  int32_t last_reason = 99;
  int32_t frees = 0;
  int32_t finished = 0;
  Sync* sync = nullptr;
  SessionCallbacks callbacks;

  CountingGame() {
    // The saved state is just the frame number, which doubles as its checksum.
    callbacks.save_game_state = [](uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame) {
      *buffer = new uint8_t[4];
      std::memcpy(*buffer, &frame, 4);
      *length = 4;
      *checksum = frame;
      return true;
    };
    // Nothing is restored from the buffer, so the frame count that the tests check after a
    // rollback is rewound by the frame state itself.
    callbacks.load_game_state = [this](const uint8_t* buffer, int32_t length, int32_t frames_back, int32_t reason) {
      ++loads;
      last_frames_back = frames_back;
      last_reason = reason;
      return true;
    };
    callbacks.free_buffer = [this](uint8_t* buffer) {
      // Null is not counted, so the count matches states really released.
      if (buffer) ++frees;
      delete[] buffer;
    };
    // Mirrors a normal frame without adding local input, because the re-simulated frames already
    // have theirs queued.
    callbacks.advance_frame = [this](int32_t) {
      ++steps;
      uint8_t inputs[kSyncInputSize * 2];
      sync->SynchronizeInputs(inputs, sizeof inputs);
      sync->IncrementFrame();
      return true;
    };
    callbacks.rollback_finished = [this] { ++finished; };
  }
};

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before a rollback can run, since the step callback goes through this pointer.
    game_.sync = &sync_;
    Sync::Config config;
    config.callbacks = &game_.callbacks;
    config.input_size = kSyncInputSize;
    config.stats = &stats_;
    config.connect_status = status_;
    sync_.Init(config);
  }

  // Leaves the frame unset: local input is given its frame when added, while tests of remote input
  // fill it in themselves.
  FrameInput Input(uint8_t first_byte) {
    FrameInput input;
    input.size = kSyncInputSize;
    input.bits[0] = first_byte;
    return input;
  }

  // One normal frame: local input for player 0, read, end.
  void RunFrame(uint8_t local) {
    FrameInput input = Input(local);
    // A failed assertion here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(sync_.AddLocalInput(0, input));
    uint8_t inputs[kSyncInputSize * 2];
    sync_.SynchronizeInputs(inputs, sizeof inputs);
    sync_.IncrementFrame();
  }

  // Does not advance the frame, so a test can look at the current inputs. Player 1's bytes begin
  // at kSyncInputSize.
  std::vector<uint8_t> Read() {
    std::vector<uint8_t> inputs(kSyncInputSize * 2);
    sync_.SynchronizeInputs(inputs.data(), static_cast<int32_t>(inputs.size()));
    return inputs;
  }

  CountingGame game_;
  RollbackStats stats_;
  ConnectStatus status_[kStatusEntries];
  // Declared last so that it is destroyed first: its destructor frees the remaining saved states
  // through the callbacks in game_.
  Sync sync_;
};

TEST_F(SyncTest, FrameZeroBeforeAnyInputReadsAsZero) {
  EXPECT_EQ(Read(), std::vector<uint8_t>(4, 0));
}

TEST_F(SyncTest, MismatchAtKWithKPlus5SimulatedLoadsOnceAndStepsSix) {
  constexpr int32_t k = 4;
  // Runs frames 0 to 9 with nothing from player 1, whose input is predicted as zero throughout.
  for (int32_t f = 0; f <= k + 5; ++f) RunFrame(1);
  ASSERT_EQ(sync_.frame_count(), k + 6);
  // The remote player's real inputs: as predicted up to k, then different.
  for (int32_t f = 0; f <= k; ++f) {
    FrameInput input = Input(f == k ? 9 : 0);
    input.frame = f;
    sync_.AddRemoteInput(1, input);
    EXPECT_EQ(input.frame, f);
  }
  EXPECT_EQ(sync_.FirstIncorrectFrame(), k);
  sync_.CheckSimulation(kReasonEndFrame);
  EXPECT_EQ(game_.loads, 1);
  // The count stands at 10 and the first wrong frame is 4, so 10 - 4 = 6 frames back, then frames
  // 4 to 9 are stepped again.
  EXPECT_EQ(game_.last_frames_back, 6);
  EXPECT_EQ(game_.last_reason, kReasonEndFrame);
  EXPECT_EQ(game_.steps, 6);
  EXPECT_EQ(game_.finished, 1);
  EXPECT_EQ(stats_.total, 6);
  EXPECT_EQ(stats_.rollbacks, 1);
  EXPECT_EQ(sync_.frame_count(), k + 6);
  EXPECT_FALSE(sync_.InRollback());
  // The re-simulated frames now repeat the real input, not zero.
  EXPECT_EQ(Read()[kSyncInputSize], 9);
}

TEST_F(SyncTest, InputEqualToThePredictionCausesNoRollback) {
  for (int32_t f = 0; f < 3; ++f) RunFrame(1);
  for (int32_t f = 0; f < 3; ++f) {
    FrameInput input = Input(0);
    input.frame = f;
    sync_.AddRemoteInput(1, input);
  }
  // Zero was the prediction for all three frames, so none is marked incorrect.
  EXPECT_EQ(sync_.FirstIncorrectFrame(), kNullFrame);
  sync_.CheckSimulation(kReasonIdle);
  EXPECT_EQ(game_.loads, 0);
}

TEST_F(SyncTest, PredictionLimitRefusesFrame15WithFrame0ConfirmedAndTakesFrame14) {
  for (int32_t f = 0; f < 14; ++f) RunFrame(0);
  sync_.SetLastConfirmedFrame(0);
  FrameInput input = Input(0);
  // Frame 14 is 14 past the confirmed frame 0 and still accepted; 15 past is refused.
  EXPECT_TRUE(sync_.AddLocalInput(0, input));  // frame 14
  EXPECT_EQ(input.frame, 14);
  uint8_t inputs[4];
  sync_.SynchronizeInputs(inputs, 4);
  sync_.IncrementFrame();
  FrameInput refused = Input(0);
  EXPECT_FALSE(sync_.AddLocalInput(0, refused));  // frame 15
}

TEST_F(SyncTest, DelayThreeLeavesFramesZeroToTwoEmpty) {
  sync_.SetFrameDelay(0, 3);
  FrameInput input = Input(7);
  ASSERT_TRUE(sync_.AddLocalInput(0, input));
  // Added at frame 0 with delay 3, it lands on 0 + 3.
  EXPECT_EQ(input.frame, 3);
  for (int32_t f = 0; f < 3; ++f) {
    EXPECT_EQ(Read()[0], 0) << f;
    sync_.IncrementFrame();
    FrameInput next = Input(7);
    ASSERT_TRUE(sync_.AddLocalInput(0, next));
  }
  EXPECT_EQ(Read()[0], 7);
}

TEST_F(SyncTest, LoweringTheDelayFromThreeToOneDropsTheNextTwoInputs) {
  sync_.SetFrameDelay(0, 3);
  FrameInput first = Input(1);
  ASSERT_TRUE(sync_.AddLocalInput(0, first));
  sync_.IncrementFrame();
  sync_.SetFrameDelay(0, 1);
  std::vector<int32_t> landed;
  for (int i = 0; i < 3; ++i) {
    FrameInput input = Input(2);
    ASSERT_TRUE(sync_.AddLocalInput(0, input));
    landed.push_back(input.frame);
    sync_.IncrementFrame();
  }
  // Frame 3 is already filled. At frames 1 and 2 the new delay gives 2 and 3, both taken, so those
  // inputs get kNullFrame though the call still returns true; at frame 3 it gives 4, the next free
  // one.
  EXPECT_EQ(landed, (std::vector<int32_t>{kNullFrame, kNullFrame, 4}));
}

TEST_F(SyncTest, AFrameFarAheadIsRefusedRatherThanWrappingTheQueue) {
  FrameInput far = Input(1);
  far.frame = 500;
  sync_.AddRemoteInput(1, far);
  EXPECT_EQ(far.frame, kNullFrame);
  EXPECT_EQ(sync_.queue(1).overflow_drops(), 1);
  EXPECT_EQ(sync_.queue(1).length(), 0);
  FrameInput next = Input(1);
  next.frame = 0;
  sync_.AddRemoteInput(1, next);
  // The refusal left the queue untouched, so it still takes frame 0 as its first.
  EXPECT_EQ(next.frame, 0);
}

// Uses its own game and frame state so that the latter can be destroyed inside the test and the
// final frees counted.
TEST_F(SyncTest, EverySavedStateIsFreedOnce) {
  CountingGame game;
  RollbackStats stats;
  auto sync = std::make_unique<Sync>();
  game.sync = sync.get();
  Sync::Config config;
  config.callbacks = &game.callbacks;
  config.input_size = kSyncInputSize;
  config.stats = &stats;
  config.connect_status = status_;
  sync->Init(config);
  for (int32_t f = 0; f < 40; ++f) {
    FrameInput input = Input(0);
    sync->AddLocalInput(0, input);
    sync->IncrementFrame();
    // Keeps the confirmed frame one behind the current one, so 40 frames do not run into the
    // prediction limit.
    sync->SetLastConfirmedFrame(f);
  }
  // 41 saves; 24 freed as the ring went round, the last 17 at the end.
  EXPECT_EQ(game.frees, 41 - kSavedFrames);
  sync.reset();
  EXPECT_EQ(game.frees, 41);
}

TEST(RollbackStatsTest, WindowFoldsEvery60Ticks) {
  RollbackStats stats;
  stats.Add(6);
  stats.Add(2);
  stats.WindowTick();  // tick 0: a window boundary
  // (6 + 2) / 2 = 4. At the boundary the window is folded into a single rollback of that average,
  // so later figures start from it.
  EXPECT_EQ(stats.average, 4);
  EXPECT_EQ(stats.rollbacks, 1);
  EXPECT_EQ(stats.total, 4);
  stats.Add(10);
  for (int i = 0; i < 59; ++i) stats.WindowTick();
  // The folded 4 plus 10 over two rollbacks gives 7. Ticks 1 to 59 update the average but leave
  // the counts alone until tick 60 folds them again.
  EXPECT_EQ(stats.average, 7);
  EXPECT_EQ(stats.rollbacks, 2);
  stats.WindowTick();  // tick 60
  EXPECT_EQ(stats.rollbacks, 1);
  EXPECT_EQ(stats.total, 7);
  stats.Reset();
  EXPECT_EQ(stats.tick, 0);
}

}  // namespace
}  // namespace rollback
