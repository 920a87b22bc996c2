// The battle camera: framing, quakes, focus moves, clipping, matrices and
// its block of the battle state image.
#include "battle/objects/battle_camera.h"
#include "battle/battle_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace battle;

namespace {

class BattleCameraTest : public ::testing::Test {
 protected:
  void SetUp() override { BtlState().BtlCamera = CBtlCamera{}; }
  void TearDown() override { BtlState().BtlCamera = CBtlCamera{}; }
  // A reference into the shared battle state: assigning CBtlCamera{} to it resets the camera in
  // place, and UpdatePosition receives the state and the camera that lies in it.
  CBtlCamera& cam = BtlState().BtlCamera;

  // Two fighters on the ground, `apart` pixels apart around the centre.
  void TrackApart(int32_t apart_px) {
    // A pixel is 128 units, so half the distance on each side is 64 units per pixel: 1400 gives
    // -89600 and 89600.
    cam.points = {{-apart_px * 64, 0}, {apart_px * 64, 0}};
  }
};

TEST_F(BattleCameraTest, FramingZoomFromTheFightersSpread) {
  struct Case {
    std::vector<BtlCameraPoint> points;
    float zoom;
  };
  // Spread and height each ask for a zoom, and the smaller is used. The 400 px jump lies
  // 7520/23520, about 32 percent, of the way from 1 down to 0.77294683: 1 - 0.3197 x 0.22705 is
  // about 0.9274.
  const Case cases[] = {
      {{{-57600, 0}, {57600, 0}}, 1.0f},                                       // 900 px apart
      {{{-89600, 0}, {89600, 0}}, 0.77294683f},                                // 1,400 px apart
      {{{0, 0}, {0, -51200}}, 1.0f - 7520.0f / 23520.0f * 0.22705317f},        // a 400 px jump
      {{{0, 0}, {0, -200000}}, 0.77294683f},                                   // very high: the floor
      {{{-57600, -200000}, {89600, 0}}, 0.77294683f},                          // the smaller one wins
  };
  for (const Case& c : cases) {
    cam = CBtlCamera{};
    cam.points = c.points;
    // One update is enough because view takes the framing zoom at once; smoothed is the one that
    // approaches it over several updates.
    CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    EXPECT_FLOAT_EQ(cam.view.zoom, c.zoom) << c.points.back().x << " " << c.points.front().y;
  }
}

TEST_F(BattleCameraTest, FightersFarPastTheWallsKeepAPositiveZoom) {
  // At the largest distance each x is 1,024,000,000 in size and their difference 2,048,000,000,
  // which still fits in int32_t (2,147,483,647).
  for (int32_t apart : {3068, 3069, 4000, 100000, 16000000}) {
    cam = CBtlCamera{};
    cam.points = {{-apart * 64, 0}, {apart * 64, 0}};
    for (int i = 0; i < 60; ++i) CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    EXPECT_GT(cam.view.zoom, 0.0f) << apart;
    EXPECT_GT(cam.smoothed.zoom, 0.0f) << apart;
    EXPECT_GT(cam.display.zoom, 0.0f) << apart;
    BtlRect r;
    cam.display.GetViewRect(&r);
    EXPECT_LE(r.left, r.right) << apart;
  }
}

TEST_F(BattleCameraTest, WidensAtOnceAndNarrowsAfterFortyFrames) {
  TrackApart(1400);
  CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  EXPECT_LT(cam.smoothed.zoom, 1.0f);  // widening starts on the first update
  // Enough updates for the zoom to settle, so that `wide` is a resting value and not a point on
  // the way.
  for (int i = 0; i < 100; ++i) CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  const float wide = cam.smoothed.zoom;
  TrackApart(200);
  // Fighters closing in ask for a larger zoom, but it stays unchanged for 40 updates and first
  // rises on the 41st. Moving apart again has no such wait.
  for (int i = 0; i < 40; ++i) {
    CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    EXPECT_FLOAT_EQ(cam.smoothed.zoom, wide) << i;
  }
  CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  EXPECT_GT(cam.smoothed.zoom, wide);
}

TEST_F(BattleCameraTest, TrueCameraStepsBetweenTwoAndTwoHundredPixels) {
  cam.points = {{50000, 0}, {50000, 0}};
  int32_t last = cam.smoothed.x;
  // Before the first update smoothed and view are both 0, so without the test on `last` the loop
  // would end before it began.
  while (cam.smoothed.x != cam.view.x || last == 0) {
    CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    const int32_t step = cam.smoothed.x - last;
    EXPECT_GE(step, 0);
    // 25600 units are 200 pixels and 256 are 2.
    EXPECT_LE(step, 25600);
    // The step that arrives may be shorter than 2 pixels, so the lower bound holds only while the
    // target is still ahead.
    if (cam.smoothed.x != cam.view.x) {
      EXPECT_GE(step, 256);
    }
    last = cam.smoothed.x;
  }
  EXPECT_EQ(cam.smoothed.x, 50000);
}

TEST_F(BattleCameraTest, HorizontalQuakeFollowsThePattern) {
  // x shifts by -(table value) x 256 on each of the next 19 updates.
  EXPECT_EQ(CBtlCamera_Element::SetQuake(&cam, 20, 1, 0), 0);  // nothing active before the update
  // No points are tracked, so the camera rests at 0 and display.x is the quake's shift alone: 1024
  // is 8 pixels, 2048 is 16. The twentieth entry is 0, when the quake has run out.
  const int32_t want[] = {1024, 0, -1024, 0, 2048, 0, -2048, 0, 1024, 0, -1024, 0, 2048, 0, -2048, 0, 1024, 0, -1024, 0};
  for (int32_t i = 0; i < 20; ++i) {
    CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    EXPECT_EQ(cam.display.x, want[i]) << "update " << i + 1;
  }
  EXPECT_EQ(cam.quakes[cam.quake_active].frames, 0);
}

TEST_F(BattleCameraTest, QuakeRequestsShareSlots) {
  struct Case {
    const char* what;
    std::vector<std::array<int32_t, 3>> requests;  // frames, kind, strength
    std::vector<int32_t> frames_in_slots_1_to_3;
  };
  const Case cases[] = {
      {"longer replaces the same kind", {{10, 0, 0}, {20, 0, 0}}, {20, 0, 0}},
      {"shorter takes another slot", {{20, 0, 0}, {10, 0, 0}}, {20, 10, 0}},
      {"other kind takes another slot", {{20, 0, 0}, {30, 1, 0}}, {20, 30, 0}},
      {"zero and negative frames do nothing", {{0, 0, 0}, {-5, 1, 0}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    cam = CBtlCamera{};
    for (const auto& r : c.requests) CBtlCamera_Element::SetQuake(&cam, r[0], r[1], r[2]);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(cam.quakes[i + 1].frames, c.frames_in_slots_1_to_3[i]) << c.what;
    // Slot 0 stays empty: it stands for no quake, and requests are placed from slot 1 on.
    EXPECT_EQ(cam.quakes[0].frames, 0) << c.what;
  }
  cam = CBtlCamera{};
  // Nine different kinds can't replace one another, so kinds 0 to 6 fill slots 1 to 7 in order,
  // and 7 and 8 find no room.
  for (int i = 0; i < 9; ++i) CBtlCamera_Element::SetQuake(&cam, 5, i, 0);  // only 7 slots: the rest is dropped
  EXPECT_EQ(cam.quakes[7].kind, 6);
}

// The lock keeps the view camera's x or y for its frames; they are framing
// frames, so while nothing is tracked the lock waits.
TEST_F(BattleCameraTest, FramingLockCountsOnlyFramingUpdates) {
  struct Case {
    const char* what;
    int32_t flags, frames;
    bool tracked;
    int32_t updates;
    int32_t flags_after, frames_after;
  };
  const Case cases[] = {
      {"counts down while framing", _CamUpdateFlag_NoX, 3, true, 2, _CamUpdateFlag_NoX, 1},
      {"ends on reaching 0", _CamUpdateFlag_NoX, 3, true, 3, 0, 0},
      {"0 frames ends at the next update", _CamUpdateFlag_NoY, 0, true, 1, 0, 0},
      {"negative holds until changed", _CamUpdateFlag_NoX, -1, true, 5, _CamUpdateFlag_NoX, -1},
      {"nothing tracked: the lock waits", _CamUpdateFlag_NoX, 3, false, 5, _CamUpdateFlag_NoX, 3},
      {"nothing tracked: a 0-frame lock stays", _CamUpdateFlag_NoY, 0, false, 2, _CamUpdateFlag_NoY, 0},
  };
  for (const Case& c : cases) {
    cam = CBtlCamera{};
    if (c.tracked) cam.points = {{-20000, 0}, {60000, 0}};
    // The lock is set before any update, so each framing update takes one from it: 3 frames read 1
    // after two updates, and the third clears both the count and the flags.
    CBtlCamera_Element::SetFramingLock(&cam, c.flags, c.frames);
    for (int32_t i = 0; i < c.updates; ++i) CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    EXPECT_EQ(cam.lock_flags, c.flags_after) << c.what;
    EXPECT_EQ(cam.lock_frames, c.frames_after) << c.what;
  }
  // While locked, x stays where it was; y still follows.
  cam = CBtlCamera{};
  cam.points = {{-20000, -150000}, {60000, 0}};
  CBtlCamera_Element::SetFramingLock(&cam, _CamUpdateFlag_NoX, -1);
  CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  // The fighters' middle is at x 20000, so 0 here can only come from the lock.
  EXPECT_EQ(cam.view.x, 0);
  EXPECT_LT(cam.view.y, 0);
}

TEST_F(BattleCameraTest, CameraPointShowsAt640x640AtEveryZoom) {
  for (float zoom : {1.0f, 0.77294683f, 0.5f}) {
    for (float vp : {0.0f, 0.3f}) {
      cam = CBtlCamera{};
      cam.display = CBtlCamera_Element{};
      cam.display.x = 30000;
      cam.display.y = -12800;
      cam.display.zoom = zoom;
      cam.vanishing_point = vp;
      // The display values were written directly, without an update, so the matrices must be built
      // from them before any point is projected.
      CBtlCamera_Element::BuildMatrices(&cam);
      BtlCameraPoint p{30000, -12800};
      // WorldToScreen overwrites the point with its screen position.
      CBtlCamera_Element::WorldToScreen(&cam, &p);
      EXPECT_NEAR(p.x, 640, 1) << zoom << " " << vp;
      EXPECT_NEAR(p.y, 640, 1) << zoom << " " << vp;
      // 100 pixels to the right of the camera point: at zoom 0.5 it shows at 640 + 50 = 690.
      BtlCameraPoint q{30000 + 100 * 128, -12800};
      CBtlCamera_Element::WorldToScreen(&cam, &q);
      EXPECT_NEAR(q.x, 640 + 100 * zoom, 1) << zoom;
    }
  }
}

TEST_F(BattleCameraTest, FocusEasesInHoldsAndEasesOut) {
  BtlFocusRequest r;
  r.x = 50000;
  r.y = 0;
  r.zoom = 1.0f;
  r.in_frames = 10;
  r.hold_frames = 20;
  r.out_frames = 10;
  CBtlCamera_Element::SetFocus(&cam, r);
  std::vector<int32_t> states;
  std::vector<float> weights;
  for (int i = 0; i < 41; ++i) {
    CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    states.push_back(cam.focus[0].state);
    weights.push_back(cam.focus[0].weight);
  }
  // State 10 is easing in, 100 holding, 255 easing out and 0 finished. The first update still has
  // weight 0, so easing in takes updates 0 to 10, with the hold reached on the last of them; 10 to
  // 29 hold, 30 to 39 ease out, and 40 frees the slot.
  EXPECT_EQ(states[0], 10);
  EXPECT_FLOAT_EQ(weights[0], 0.0f);
  EXPECT_EQ(states[9], 10);  // nine steps of 0.1 fall just short of 1 in float
  EXPECT_EQ(states[10], 100);
  EXPECT_EQ(states[29], 100);
  EXPECT_EQ(states[30], 255);
  EXPECT_EQ(states[39], 255);
  EXPECT_EQ(states[40], 0);
  // While holding at full weight the display stands on the focus point.
  CBtlCamera fresh;
  fresh.points.clear();
  // The longer hold keeps the focus at full weight through all 20 updates that follow the request,
  // once easing in is over.
  r.hold_frames = 100;
  CBtlCamera_Element::SetFocus(&fresh, r);
  for (int i = 0; i < 20; ++i) CBtlCamera_Element::UpdatePosition(BtlState(), &fresh);
  EXPECT_EQ(fresh.display.x, 50000);
}

TEST_F(BattleCameraTest, ClippingOnFromOffHoldsTheOldViewThenReturns) {
  EXPECT_EQ(cam.clipping, 1);
  CBtlCamera_Element::SetClipping(&cam, 1);  // already on: no transition
  EXPECT_FALSE(cam.clip_transition.Active());
  CBtlCamera_Element::SetClipping(&cam, 0);
  // Both fighters stand 3125 pixels to the right, far beyond the limit checked below; with
  // clipping off the camera follows them there.
  cam.points = {{400000, 0}, {400000, 0}};
  for (int i = 0; i < 200; ++i) CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  const int32_t outside = cam.display.x;
  // 1280 + 128 pixels is 180224 units.
  EXPECT_GT(outside, (1280 + 128) * 128);
  // Going from 0 to a clipping mode starts a transition even with no out frames: the old view is
  // kept for two updates, and the third applies the limit and ends the transition.
  CBtlCamera_Element::SetClipping(&cam, 2);  // out frames 0
  CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  EXPECT_EQ(cam.display.x, outside);
  CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  EXPECT_EQ(cam.display.x, outside);
  CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  EXPECT_LT(cam.display.x, outside);
  EXPECT_FALSE(cam.clip_transition.Active());
}

TEST_F(BattleCameraTest, HistoryShiftsTheProjectionAndPutsItBack) {
  CBtlCamera_Element::BuildMatrices(&cam);
  const BtlMatrix p = cam.P;
  // With no history there is nothing to put back, and the call says so with false.
  EXPECT_FALSE(CBtlCamera_Element::RestoreMatrices(&cam));
  CBtlCamera_Element::PushHistory(&cam, 0.25f);
  // The first push fills the whole history of six matrices at once.
  EXPECT_EQ(cam.history.size(), 6u);
  EXPECT_NE(std::memcmp(&cam.P, &p, sizeof p), 0);
  EXPECT_TRUE(CBtlCamera_Element::RestoreMatrices(&cam));
  EXPECT_TRUE(cam.history.empty());
  // Compared byte for byte: the projection comes back as the saved copy, not as a new calculation
  // that might round differently.
  EXPECT_EQ(std::memcmp(&cam.P, &p, sizeof p), 0);
}

TEST_F(BattleCameraTest, StateBlockRoundTrips) {
  TrackApart(1000);
  CBtlCamera_Element::SetQuake(&cam, 30, 2, 50);
  BtlFocusRequest r;
  r.in_frames = 5;
  r.hold_frames = 5;
  CBtlCamera_Element::SetFocus(&cam, r);
  // Three updates stop in the middle of things: the quake has frames left and the focus is still
  // easing in, so the image has to carry running counters.
  for (int i = 0; i < 3; ++i) CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
  CBtlCamera_Element::PushHistory(&cam, 0.5f);
  std::vector<uint8_t> image(4096);
  const int32_t n = BtlCamera_Save(image.data());
  // 1085 fixed bytes, two points of 8 bytes and six history matrices of 64 make 1485.
  ASSERT_EQ(n, 1085 + 2 * 8 + 6 * 64);
  EXPECT_EQ(static_cast<size_t>(n), BtlCamera_Size());
  EXPECT_EQ(BtlCamera_Check(image.data(), static_cast<size_t>(n)), n);
  // One byte short is refused with 0, so the size must be checked before loading; Load itself is
  // given no length.
  EXPECT_EQ(BtlCamera_Check(image.data(), static_cast<size_t>(n) - 1), 0);
  // The original camera runs on for ten updates first; the loaded one must then repeat the same
  // path.
  std::vector<int32_t> xs;
  for (int i = 0; i < 10; ++i) {
    CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    xs.push_back(cam.display.x);
  }
  cam = CBtlCamera{};
  ASSERT_EQ(BtlCamera_Load(image.data()), n);
  // Saved again before any update, so a field that Load missed would show as a differing byte.
  std::vector<uint8_t> again(4096);
  ASSERT_EQ(BtlCamera_Save(again.data()), n);
  EXPECT_EQ(std::memcmp(image.data(), again.data(), static_cast<size_t>(n)), 0);
  for (int i = 0; i < 10; ++i) {
    CBtlCamera_Element::UpdatePosition(BtlState(), &cam);
    EXPECT_EQ(cam.display.x, xs[static_cast<size_t>(i)]) << i;
  }
}

TEST_F(BattleCameraTest, EmptyCameraWithTwoPointsIs1101Bytes) {
  cam.points = {{1, 2}, {3, 4}};
  // 1085 fixed bytes and two points of 8; an empty history adds nothing.
  EXPECT_EQ(BtlCamera_Size(), 1101u);
}

}  // namespace
