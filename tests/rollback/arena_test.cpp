// The rollback test game: its update and its run under the self-test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arena_game.h"
#include "arena_renderer.h"
#include "rollback/sync_test_backend.h"

namespace {

TEST(ArenaGame, ShipsStartFacingEachOtherAndThrustAlongTheirHeading) {
  arena::GameState s = arena::InitialState();
  EXPECT_DOUBLE_EQ(s.ships[0].x, 820.0);
  EXPECT_EQ(s.ships[0].heading, 180);
  EXPECT_EQ(s.ships[1].heading, 0);
  // One input byte for each ship: ship 0 thrusts while ship 1 turns right, so a single update
  // shows both effects separately.
  const uint8_t thrust[2] = {arena::kThrust, arena::kTurnRight};
  const bool none[2] = {false, false};
  arena::Update(&s, thrust, none);
  EXPECT_EQ(s.frame, 1);
  EXPECT_LT(s.ships[0].vx, 0.0) << "heading 180 points left";
  EXPECT_EQ(s.ships[1].heading, 3);
  // The flag outranks the input byte. Ship 1 still holds kTurnRight, yet its heading goes from 3
  // to 3 + 5 = 8, not 3 + 3 = 6.
  const bool gone[2] = {false, true};
  arena::Update(&s, thrust, gone);
  EXPECT_EQ(s.ships[1].heading, 8) << "a disconnected ship only turns 5 degrees";
}

TEST(ArenaGame, TheSavedStateIsOneBlockOf5080BytesAndItsSumIsPeriodic) {
  arena::ArenaGame game;
  uint8_t* buffer = nullptr;
  int32_t length = 0, checksum = 0;
  rollback::SessionCallbacks c = game.Callbacks();
  ASSERT_TRUE(c.save_game_state(&buffer, &length, &checksum, 0));
  EXPECT_EQ(length, 5080);
  EXPECT_EQ(static_cast<uint32_t>(checksum), arena::Checksum(game.state));
  // The save callback handed this buffer out, so it goes back through the matching callback
  // instead of being deleted here.
  c.free_buffer(buffer);
  EXPECT_EQ(arena::kChecksumEvery, 90);
  const arena::GameState s = arena::InitialState();
  EXPECT_DOUBLE_EQ(s.ships[1].x, 640.0 - 180.0) << "ships on a circle of radius 180 around the centre";
  EXPECT_DOUBLE_EQ(s.ships[0].y, 360.0);
}

TEST(ArenaGame, ABulletThatReachesTheOtherShipScores) {
  arena::GameState s = arena::InitialState();
  const uint8_t fire[2] = {arena::kFire, 0};
  const bool none[2] = {false, false};
  // Stops at the first hit, so the health below is what exactly one bullet leaves. The 120 frames
  // are only an upper limit that ends the loop if nothing ever hits.
  for (int32_t f = 0; f < 120 && s.ships[0].score == 0; ++f) arena::Update(&s, fire, none);
  EXPECT_EQ(s.ships[0].score, 1);
  EXPECT_EQ(s.ships[1].health, 90);
}

TEST(ArenaGame, SelfTestFindsNoMismatchAtAnyDistance) {
  for (int32_t d = 1; d <= 8; ++d) {
    arena::ArenaGame game;
    auto session = rollback::StartSyncTestSession(game.Callbacks(), "vectorwar", d);
    game.session = session.get();
    const int32_t handles[2] = {0, 1};
    for (int32_t f = 0; f < 400; ++f) {
      // Walks through all 32 flag values at two different speeds, so the ships rarely do the same
      // thing. At frame 35 ship 0 gets 5 and ship 1 gets (7 + 3) = 10.
      const uint8_t flags[2] = {static_cast<uint8_t>((f / 7) % 32), static_cast<uint8_t>((f / 5 + 3) % 32)};
      ASSERT_TRUE(game.Frame(flags, handles, 2)) << d << " " << f << " " << session->sync_error();
    }
    // Frames are verified in whole groups of d, so the integer division drops an unfinished group:
    // a distance of 6 verifies 66 * 6 = 396 of the 400 frames, a distance of 7 verifies 399.
    EXPECT_EQ(session->frames_verified(), 400 / d * d);
    // The last multiple of 90 that a 400-frame run reaches is 4 * 90 = 360.
    EXPECT_EQ(game.periodic_frame, 360);
  }
}

// What the window shows: each player's connection, the hits and both
// checksum lines.
TEST(ArenaGame, StatusLinesFollowThePlayerTableAndTheChecksums) {
  struct Case {
    arena::PlayerStatus player;
    const char* want;
  } cases[] = {
      {{1, 0, 0, true}, "Local Player"},       {{2, 0, 0, false}, "Connecting..."},
      {{2, 1, 60, false}, "Synchronizing... 60%"}, {{2, 2, 100, false}, ""},
      {{2, 3, 100, false}, "Disconnected"},     {{2, 4, 100, false}, "Waiting for player..."},
  };
  // The local flag is looked at before the state: state 0 reads "Local Player" with it and
  // "Connecting..." without it.
  for (const Case& c : cases) EXPECT_EQ(arena::PlayerStatusLine(c.player), c.want) << c.want;

  arena::ArenaGame game;
  game.players[0].local = true;
  game.players[1].state = 3;
  game.state.ships[1].score = 4;
  game.state.frame = 95;
  // Differs from the current frame 95 on purpose, so that mixing up the periodic line and the live
  // line would show.
  game.periodic_frame = 90;
  game.periodic_sum = 0xABCDEF;
  const std::vector<std::string> lines = arena::StatusLines(game);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "P1: Local Player");
  EXPECT_EQ(lines[1], "P2: Disconnected");
  EXPECT_EQ(lines[3], "Hits: 4");
  EXPECT_EQ(lines[4], "Frame: 0090  Checksum: 00abcdef");
  char current[64];
  // The live sum covers the state as set up above, so it is computed here instead of being written
  // as a constant.
  std::snprintf(current, sizeof current, "Frame: 0095  Checksum: %08x", arena::Checksum(game.state));
  EXPECT_EQ(lines[5], current);
}

}  // namespace
