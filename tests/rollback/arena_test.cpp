// The rollback test game: its update and its run under the self-test.
#include <gtest/gtest.h>

#include "arena_game.h"
#include "rollback/sync_test_backend.h"

namespace {

TEST(ArenaGame, ShipsStartFacingEachOtherAndThrustAlongTheirHeading) {
  arena::GameState s = arena::InitialState();
  EXPECT_DOUBLE_EQ(s.ships[0].x, 820.0);
  EXPECT_EQ(s.ships[0].heading, 180);
  EXPECT_EQ(s.ships[1].heading, 0);
  const uint8_t thrust[2] = {arena::kThrust, arena::kTurnRight};
  const bool none[2] = {false, false};
  arena::Update(&s, thrust, none);
  EXPECT_EQ(s.frame, 1);
  EXPECT_LT(s.ships[0].vx, 0.0) << "heading 180 points left";
  EXPECT_EQ(s.ships[1].heading, 3);
  const bool gone[2] = {false, true};
  arena::Update(&s, thrust, gone);
  EXPECT_EQ(s.ships[1].heading, 8) << "a disconnected ship only turns 5 degrees";
}

TEST(ArenaGame, ABulletThatReachesTheOtherShipScores) {
  arena::GameState s = arena::InitialState();
  const uint8_t fire[2] = {arena::kFire, 0};
  const bool none[2] = {false, false};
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
      const uint8_t flags[2] = {static_cast<uint8_t>((f / 7) % 32), static_cast<uint8_t>((f / 5 + 3) % 32)};
      ASSERT_TRUE(game.Frame(flags, handles, 2)) << d << " " << f << " " << session->sync_error();
    }
    EXPECT_EQ(session->frames_verified(), 400 / d * d);
    EXPECT_EQ(game.periodic_frame, 360);
  }
}

}  // namespace
