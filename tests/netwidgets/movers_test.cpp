/*
 * Steps the menu's movers frame by frame and checks where they are, which state they report and
 * when they stop. CDestinationMover works in whole pixels with an alpha beside the position, while
 * the CPosMoverBase family eases in floats, in towards a target, back to the start or out past the
 * target. CMoverCurve flies in two dimensions, and FadeMoverPart wraps a mover in an open, shown,
 * closing and hidden cycle. A start call sets the path and each Update advances it by one frame.
 * The last frame lands exactly on the end, so rounding along the way never adds up, and final
 * positions are compared for equality.
 */
#include "netwidgets/movers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace netwidgets {
namespace {

// Returns the distance moved in each frame rather than the positions, so the way a remainder is
// shared out shows directly.
std::vector<int32_t> Deltas(CDestinationMover& m, int32_t frames) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < frames; ++i) {
    int32_t before = m.position;
    m.Update();
    out.push_back(m.position - before);
  }
  return out;
}

TEST(DestinationMover, SpreadsTheRemainderOverTheFirstFrames) {
  CDestinationMover m;
  // The distance is -432 over 5 frames: -86 each with 2 left over, so the first two frames take
  // one pixel more. 2 * -87 + 3 * -86 = -432.
  m.Start(1280, 848, 5);
  EXPECT_EQ(m.step, -86);
  EXPECT_EQ(m.remainder, 2);
  EXPECT_EQ(Deltas(m, 5), std::vector<int32_t>({-87, -87, -86, -86, -86}));
  EXPECT_EQ(m.state, CDestinationMover::kShown);
  EXPECT_EQ(m.position, 848);
  m.StartBack();
  // The way back shares out the remainder in the same order, larger steps first, so it is not the
  // forward slide played in reverse.
  EXPECT_EQ(Deltas(m, 5), std::vector<int32_t>({87, 87, 86, 86, 86}));
  EXPECT_EQ(m.state, CDestinationMover::kHidden);
  EXPECT_EQ(m.position, 1280);
}

TEST(DestinationMover, ShortSlideWaitsForItsLastFrame) {
  CDestinationMover m;
  m.Start(10, 13, 5);
  // 3 pixels over 5 frames give a whole step of 0. The remainder is not spread in that case, and
  // the last frame covers the whole distance.
  EXPECT_EQ(Deltas(m, 5), std::vector<int32_t>({0, 0, 0, 0, 3}));
}

TEST(DestinationMover, AlphaRisesAndFallsInSteps) {
  CDestinationMover m;
  m.Start(0, 70, 7);
  std::vector<int32_t> alphas;
  for (int i = 0; i < 7; ++i) {
    m.Update();
    alphas.push_back(m.alpha);
  }
  // 255 / 7 is 36 in whole numbers, and six steps reach 216. The seventh goes straight to 255 so
  // that the rounding loss does not leave it partly transparent.
  EXPECT_EQ(alphas, std::vector<int32_t>({36, 72, 108, 144, 180, 216, 255}));
  m.StartBack();
  alphas.clear();
  for (int i = 0; i < 7; ++i) {
    m.Update();
    alphas.push_back(m.alpha);
  }
  // Falling starts from 255, so the values are 219 down to 39, and the last frame again closes the
  // gap, this time to 0.
  EXPECT_EQ(alphas, std::vector<int32_t>({219, 183, 147, 111, 75, 39, 0}));
}

TEST(DestinationMover, ParkingAndNoFrames) {
  CDestinationMover m;
  // Equal start and target still take their one frame, which brings the mover to kShown with full
  // alpha.
  m.Start(1280, 1280, 1);
  m.Update();
  EXPECT_EQ(m.state, CDestinationMover::kShown);
  EXPECT_EQ(m.alpha, 255);
  EXPECT_EQ(m.position, 1280);
  // No frames asked for is one frame: no division by zero, and it ends.
  m.Start(0, 100, 0);
  m.Update();
  EXPECT_EQ(m.state, CDestinationMover::kShown);
  EXPECT_EQ(m.position, 100);
  // Placing the mover by hand drops the slide, and the Update after it must not move it.
  m.SetPosition(5);
  m.Update();
  EXPECT_EQ(m.state, CDestinationMover::kIdle);
  EXPECT_EQ(m.position, 5);
}

TEST(DestinationMover, SlowDownWindowShrinksTheFinalSteps) {
  CDestinationMover m;
  m.Start(0, 100, 5);  // step 20
  m.SetSlowDown(2, 5, 0);
  // The fourth step is cut from 20 to 15, which leaves the mover at 75, so the last frame has to
  // cover 25.
  EXPECT_EQ(Deltas(m, 4), std::vector<int32_t>({20, 20, 20, 15}));
  m.Update();
  EXPECT_EQ(m.position, 100);  // the last frame lands on the target
}

TEST(PosMover, LinearMoveLandsOnTheTargetOnItsLastFrame) {
  CPosMover m;
  EXPECT_EQ(m.SetTarget(0.0f, 100.0f, 10, 1.0f), CPosMoverBase::kIn);
  for (int i = 1; i <= 10; ++i) {
    float before = m.position;
    EXPECT_TRUE(m.Update()) << i;
    // The tenth frame is left out here because it is set onto the target, which the exact
    // comparison after the loop checks.
    if (i < 10) {
      EXPECT_NEAR(m.position - before, 10.0f, 0.1f) << i;
    }
  }
  EXPECT_EQ(m.position, 100.0f);
  EXPECT_EQ(m.state, CPosMoverBase::kArrived);
  EXPECT_TRUE(m.IsStopped());
  // The arriving frame still returned true; false comes only once there is nothing left to move.
  EXPECT_FALSE(m.Update());
}

TEST(PosMover, OneFrameAndNotAnimated) {
  CPowPosMover m;
  m.SetTarget(0.0f, 300.0f, 1, 0.9f);
  EXPECT_TRUE(m.Update());
  EXPECT_EQ(m.position, 300.0f);
  EXPECT_EQ(m.state, CPosMoverBase::kArrived);

  CPosMover still;
  still.animated = false;
  // With animation off the mover goes to its target at once and reports kStopped, so there is no
  // frame to wait for.
  EXPECT_EQ(still.SetTarget(0.0f, 50.0f, 10, 1.0f), CPosMoverBase::kStopped);
  EXPECT_EQ(still.position, 50.0f);
  still.StartBack();
  EXPECT_EQ(still.state, CPosMoverBase::kStopped);
  EXPECT_EQ(still.position, 50.0f);
  still.StartOut();
  EXPECT_EQ(still.state, CPosMoverBase::kStopped);
  EXPECT_FALSE(still.Update());
}

TEST(PosMover, EqualStartAndTargetStillRunsItsFrames) {
  CNetworkMenuCommonMover m;
  m.SetTarget(40.0f, 40.0f, 6, 0.9f);
  EXPECT_LT(std::fabs(m.startSpeed), 0.2f);
  int frames = 0;
  // The limit of 100 keeps a mover that never arrives from hanging the test.
  while (m.state == CPosMoverBase::kIn && frames < 100) {
    m.Update();
    ++frames;
  }
  // The duration holds even with no distance to cover, so code that waits for the arrival sees the
  // same six frames.
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(m.position, 40.0f);
}

// Every easing arrives after its frames; the move back ends on the start
// and the move out on the start's mirror image past the target, each
// monotonic. Where the easing can be undone in float (the constant and the
// fixed-power curve) the move back retraces the forward positions in
// reverse; the easings whose power itself shrinks drive the speed to
// exactly 1.0 within a few frames, which no inverse can tell apart, so
// theirs crawl back at that speed and land on the start on their last frame.
TEST(PosMover, BackRetracesAndOutMirrorsForEveryEasing) {
  std::vector<std::unique_ptr<CPosMoverBase>> movers;
  movers.push_back(std::make_unique<CPosMover>());
  movers.push_back(std::make_unique<CPowPosMover>());
  movers.push_back(std::make_unique<CNetworkMenuCommonMover>());
  movers.push_back(std::make_unique<CNetworkMenuMatchingDialogMover>());
  for (size_t which = 0; which < movers.size(); ++which) {
    CPosMoverBase& m = *movers[which];
    // Indexes 0 and 1 are the constant and the fixed-power easing, so the order of the push_back
    // calls above matters.
    const bool invertible = which < 2;
    const float from = 1280.0f, to = 640.0f;
    m.SetTarget(from, to, 12, 0.9f);
    // Holds 13 positions: index 0 is the start at 1280 and index 12 the target at 640.
    std::vector<float> forward{m.position};
    for (int i = 0; i < 12; ++i) {
      m.Update();
      forward.push_back(m.position);
      EXPECT_LE(forward.back(), forward[forward.size() - 2]) << which << " " << i;
    }
    ASSERT_EQ(m.state, CPosMoverBase::kArrived) << which;
    EXPECT_EQ(m.position, to);

    m.StartBack();
    float last = m.position;
    // The first frame back should match forward[11] and the twelfth forward[0], so the index runs
    // down.
    for (int i = 11; i >= 0; --i) {
      m.Update();
      if (invertible) {
        EXPECT_NEAR(m.position, forward[static_cast<size_t>(i)], 1.0f) << which << " " << i;
      }
      EXPECT_GE(m.position, last) << which << " " << i;
      last = m.position;
    }
    EXPECT_EQ(m.state, CPosMoverBase::kStopped);
    EXPECT_EQ(m.position, from);

    // The move out sets off from the target again, although the move back has just ended at 1280.
    m.StartOut();
    last = m.position;
    for (int i = 11; i >= 0; --i) {
      m.Update();
      if (invertible) {
        // Mirroring about 640 gives 1280 - forward[i], so the path ends at 1280 - 1280 = 0.
        EXPECT_NEAR(m.position, 2.0f * to - forward[static_cast<size_t>(i)], 1.0f) << which << " " << i;
      }
      EXPECT_LE(m.position, last) << which << " " << i;
      last = m.position;
    }
    EXPECT_EQ(m.position, 2.0f * to - from);
    EXPECT_TRUE(m.IsStopped());
  }
}

TEST(PosMover, NoFramesIsOneFrame) {
  CPosMover m;
  m.SetTarget(0.0f, 10.0f, 0, 1.0f);
  EXPECT_TRUE(m.Update());
  EXPECT_EQ(m.state, CPosMoverBase::kArrived);
  EXPECT_EQ(m.position, 10.0f);
}

TEST(PosMover, RestartAndFinish) {
  CPowPosMover m;
  m.SetTarget(0.0f, 200.0f, 8, 0.9f);
  m.Update();
  // Called after one of eight frames, it skips the rest and leaves the mover as a normal arrival
  // would.
  m.Finish();
  EXPECT_EQ(m.position, 200.0f);
  EXPECT_EQ(m.state, CPosMoverBase::kArrived);
  m.Restart();
  EXPECT_EQ(m.position, 0.0f);
  EXPECT_EQ(m.state, CPosMoverBase::kIn);
  // Easing changes the speed on the way, so a restart has to restore it along with the position,
  // or the second run would follow another path.
  EXPECT_EQ(m.speed, m.startSpeed);
  m.StopAtZero();
  EXPECT_TRUE(m.IsStopped());
  m.SetState(9);
  // The number 9 is not stored as the state.
  EXPECT_EQ(m.state, CPosMoverBase::kStopped);
}

TEST(MoverCurve, FliesOntoItsTargetNoSlowerThanFive) {
  CMoverCurve c;
  c.Init();
  c.SetPosition(0, 0);
  c.SetTarget(300, 120);
  int frames = 0;
  float last_x = 0, last_y = 0;
  float last_step = 0;
  while (c.state == CMoverCurve::kFlying && frames < 1000) {
    last_x = c.x;
    last_y = c.y;
    c.Update();
    // The landing frame is left out: it is set onto the target and can be shorter than the minimum
    // speed of 5 that is checked below.
    if (c.state == CMoverCurve::kFlying) last_step = std::hypot(c.x - last_x, c.y - last_y);
    ++frames;
  }
  EXPECT_LT(frames, 1000);
  EXPECT_EQ(c.x, 300.0f);
  EXPECT_EQ(c.y, 120.0f);
  EXPECT_EQ(c.state, CMoverCurve::kResting);
  EXPECT_NEAR(last_step, 5.0f, 0.01f);
}

TEST(FadeMoverPart, OpensShowsClosesAndHides) {
  FadeMoverPart part;
  FadeMoverPart_Open(part);
  int frames = 0;
  while (part.state == 1 && frames < 50) {
    FadeMoverPart_Update(part);
    ++frames;
  }
  // Opening takes seven updates, after which the mover stands at 255, fully opaque.
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(part.mover.position, 255.0f);
  FadeMoverPart_Update(part);
  EXPECT_EQ(part.state, 2);
  FadeMoverPart_RequestClose(part);
  // The request is followed by one Update before state 3 is checked, and the seven closing frames
  // are counted after that one.
  FadeMoverPart_Update(part);
  EXPECT_EQ(part.state, 3);
  frames = 0;
  while (part.state == 3 && frames < 50) {
    FadeMoverPart_Update(part);
    ++frames;
  }
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(part.state, 4);
  // Once hidden, the part also switches itself off.
  EXPECT_FALSE(part.enabled);
  EXPECT_EQ(part.mover.position, 0.0f);
}

}  // namespace
}  // namespace netwidgets
