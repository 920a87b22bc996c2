// The self-test session on a small game whose state is two words: a
// deterministic one passes every check, one that reads a counter outside its
// saved state is caught with the frame and both checksums.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "rollback/sync_test_backend.h"

namespace rollback {
namespace {

// Each live frame goes through Frame, Advance and Step, while a rollback goes through
// load_game_state and then advance_frame, which ends in the same Step. Live and replayed frames
// therefore run identical code, and the steps counter includes both.
struct CheckedGame {
  struct State {
    int32_t frame = 0;
    uint32_t value = 1;
  };
  State state;
  SyncTestBackend* session = nullptr;
  // Read by the step but never saved: a game with this set is not deterministic.
  bool leaky = false;
  // Lives outside State, so load_game_state does not rewind it and a replayed step sees a larger
  // number than the live one did.
  uint32_t outside = 0;
  int32_t steps = 0;
  int32_t loads = 0;
  // Goes up in save_game_state and down in free_buffer, so it returns to zero only when every
  // saved buffer has been handed back.
  int32_t live_buffers = 0;
  int32_t last_frames_back = 0;
  int32_t last_reason = 0;
  std::vector<SessionEvent> events;

  void Step(const uint8_t* inputs) {
    uint32_t p1 = 0, p2 = 0;
    std::memcpy(&p1, inputs, 4);
    // The second player's bytes start at a fixed offset of kMaxInputBytesPerPlayer, however few
    // bytes the first player submitted.
    std::memcpy(&p2, inputs + kMaxInputBytesPerPlayer, 4);
    // Starting from value 1 with inputs 1 and 2, one step gives 31 + 7 + 2 = 40. The previous
    // value is carried along, so a difference in one frame also reaches later ones.
    state.value = state.value * 31u + p1 * 7u + p2;
    if (leaky) state.value += ++outside;
    ++state.frame;
    ++steps;
  }

  bool Advance() {
    uint8_t inputs[kMaxInputBytes];
    // Starts at a value the test does not expect, so the check for 0 shows that ReadFrameInputs
    // wrote the flags.
    int32_t flags = -1;
    EXPECT_EQ(session->ReadFrameInputs(inputs, sizeof inputs, &flags), kOk);
    EXPECT_EQ(flags, 0);
    Step(inputs);
    return session->EndFrame() == kOk;
  }

  // One live frame: both players' inputs, then the frame.
  bool Frame(uint32_t p1, uint32_t p2) {
    // The first poll is what brings the session to running; before it, SubmitLocalInput returns
    // kNotSynchronized.
    session->PollSession(false, kReasonIdle);
    EXPECT_EQ(session->SubmitLocalInput(0, &p1, 4), kOk);
    EXPECT_EQ(session->SubmitLocalInput(1, &p2, 4), kOk);
    return Advance();
  }

  // The lambdas capture this, so the game must stay at the same address and outlive the session
  // that holds them.
  SessionCallbacks Callbacks() {
    SessionCallbacks c;
    c.begin_game = [](const char*) { return true; };
    c.save_game_state = [this](uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t) {
      *buffer = new uint8_t[sizeof(State)];
      std::memcpy(*buffer, &state, sizeof(State));
      *length = sizeof(State);
      *checksum = static_cast<int32_t>(state.value ^ static_cast<uint32_t>(state.frame));
      ++live_buffers;
      return true;
    };
    c.load_game_state = [this](const uint8_t* buffer, int32_t, int32_t frames_back, int32_t reason) {
      std::memcpy(&state, buffer, sizeof(State));
      ++loads;
      last_frames_back = frames_back;
      last_reason = reason;
      return true;
    };
    c.free_buffer = [this](uint8_t* buffer) {
      if (buffer) --live_buffers;
      delete[] buffer;
    };
    c.advance_frame = [this](int32_t) { return Advance(); };
    c.on_event = [this](const SessionEvent& e) {
      events.push_back(e);
      return true;
    };
    return c;
  }
};

struct CheckedRun {
  // Members are destroyed in reverse order, so the session goes first and can still call
  // free_buffer on a live game.
  CheckedGame game;
  std::unique_ptr<SyncTestBackend> session;
  explicit CheckedRun(int32_t distance, bool leaky = false) {
    game.leaky = leaky;
    session = StartSyncTestSession(game.Callbacks(), "checked", distance);
    game.session = session.get();
  }
};

TEST(SyncTestSession, DistanceOneStepsEachFrameOnceMore) {
  CheckedRun run(1);
  ASSERT_NE(run.session, nullptr);
  for (int32_t f = 0; f < 50; ++f) ASSERT_TRUE(run.game.Frame(static_cast<uint32_t>(f * 3), 9u));
  // 50 live steps plus one replay of each make 100.
  EXPECT_EQ(run.game.steps, 100);
  EXPECT_EQ(run.game.loads, 50);
  EXPECT_EQ(run.game.last_frames_back, 1);
  EXPECT_EQ(run.game.last_reason, kReasonSelfTest);
  EXPECT_EQ(run.session->frames_verified(), 50);
  EXPECT_TRUE(run.session->sync_error().empty());
}

TEST(SyncTestSession, EveryDistanceReplaysItsFramesAndMatches) {
  for (int32_t d = 1; d <= kMaxCheckDistance; ++d) {
    CheckedRun run(d);
    ASSERT_NE(run.session, nullptr) << d;
    constexpr int32_t kFrames = 90;
    for (int32_t f = 0; f < kFrames; ++f) ASSERT_TRUE(run.game.Frame(static_cast<uint32_t>(f), 1u)) << d;
    // Replays come in whole groups of d, so the remainder stays unchecked: for d = 7, 90 / 7 * 7 =
    // 84 frames are verified and the game steps 174 times.
    const int32_t checked = kFrames / d * d;
    EXPECT_EQ(run.session->frames_verified(), checked) << d;
    EXPECT_EQ(run.game.steps, kFrames + checked) << d;
    EXPECT_EQ(run.game.last_frames_back, d) << d;
  }
}

TEST(SyncTestSession, NonDeterministicGameStopsWithTheFrameAndBothChecksums) {
  CheckedRun run(2, true);
  // One frame does not fill the distance of 2, so nothing is compared yet. The second frame
  // triggers the replay: frame 1 was live at 31 + 9 + 1 = 41, but its replay adds 3 from the
  // counter and gives 43.
  ASSERT_TRUE(run.game.Frame(1, 2));
  EXPECT_FALSE(run.game.Frame(1, 2));
  const std::string& error = run.session->sync_error();
  // Searching with rfind from position 0 matches only at the start, so the test does not depend on
  // the checksum values that follow.
  EXPECT_EQ(error.rfind("Checksum for frame 1 does not match saved (", 0), 0u) << error;
  // Once stopped it stays stopped: no further frame is taken.
  EXPECT_EQ(run.session->EndFrame(), kSyncError);
}

TEST(SyncTestSession, InputsBeforeRunningAndOutOfRangeAreRefused) {
  CheckedRun run(1);
  uint32_t word = 5;
  EXPECT_EQ(run.session->SubmitLocalInput(0, &word, 4), kNotSynchronized);
  run.session->PollSession(false, kReasonIdle);
  ASSERT_EQ(run.game.events.size(), 1u);
  EXPECT_EQ(run.game.events[0].code, kEventRunning);
  EXPECT_EQ(run.session->SubmitLocalInput(2, &word, 4), kInvalidPlayerHandle);
  uint8_t big[kMaxInputBytes] = {};
  // 2 x 34 bytes would run past the frame's record.
  EXPECT_EQ(run.session->SubmitLocalInput(1, big, kMaxInputBytes), kPlayerOutOfRange);
  RollbackPlayer third;
  third.player_num = 3;
  EXPECT_EQ(run.session->RegisterPlayer(third, nullptr), kPlayerOutOfRange);
  RollbackPlayer second;
  second.player_num = 2;
  int32_t handle = -1;
  EXPECT_EQ(run.session->RegisterPlayer(second, &handle), kOk);
  // Player numbers count from 1 and handles from 0, so player 2 gets handle 1.
  EXPECT_EQ(handle, 1);
}

TEST(SyncTestSession, DistanceOutsideTheSavedRingIsRefused) {
  CheckedGame game;
  EXPECT_EQ(StartSyncTestSession(game.Callbacks(), "checked", 0), nullptr);
  EXPECT_EQ(StartSyncTestSession(game.Callbacks(), "checked", kMaxCheckDistance + 1), nullptr);
}

TEST(SyncTestSession, EverySavedStateIsFreedWhenTheSessionEnds) {
  CheckedGame game;
  {
    // The inner scope ends the session before the game, so the counter can be read after the last
    // buffers are released.
    auto session = StartSyncTestSession(game.Callbacks(), "checked", 4);
    game.session = session.get();
    for (int32_t f = 0; f < 40; ++f) ASSERT_TRUE(game.Frame(1, 1));
  }
  EXPECT_EQ(game.live_buffers, 0);
}

}  // namespace
}  // namespace rollback
