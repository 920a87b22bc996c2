// The online battle's wait overlay: a frame the other side has not sent yet
// shows the loading animation over the battle at once, at full strength,
// whatever the last loading screen left in the overlay.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/draw_list.h"
#include "scene/now_loading.h"
#include "support/offline_presenter.h"
#include "support/pani_recorder.h"
#include "support/queued_quads.h"

namespace {

using pani_test::Recorder;

scene::CPaniData* LoadingCells() {
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "loading%02d", i);
    names.push_back(name);
  }
  auto* data = new scene::CPaniData();
  data->Adopt(pani_test::MakeCells(names, 0.0f));
  return data;
}

size_t BlackCovers() {
  size_t n = 0;
  for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads()) {
    n += q == quads_test::QueuedQuad{0xFF000000u, q.bucket, 0, 0, 1280, 720} ? 1 : 0;
  }
  return n;
}

TEST(NetWaitOverlay, AWaitingFrameShowsTheAnimationAtOnceWithoutCoveringTheBattle) {
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  Recorder rec;
  scene::CNowLoading& overlay = scene::GetNowLoading();
  overlay.LoadWith(LoadingCells());
  // As a scene's loading screen leaves it: covered, long faded in.
  overlay.cover_flag = 1;
  for (int i = 0; i < 40; ++i) overlay.Update();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  rec.Clear();

  battle_view::BattleViewPresenter& view = test_support::OfflinePresenter();
  view.StartNetWaitOverlay();
  EXPECT_EQ(overlay.frame_counter, scene::CNowLoading::kShownFrame);
  view.DrawNetWaitOverlay();
  EXPECT_EQ(overlay.alpha, 255) << "no fade-in over a battle";
  EXPECT_EQ(overlay.set.FindByName("data")->colour >> 24, 255u);
  ASSERT_EQ(rec.Draws().size(), 1u) << "the animation is drawn on the first waiting frame";
  EXPECT_EQ(rec.Draws()[0].colour >> 24, 255u);
  EXPECT_FLOAT_EQ(rec.Draws()[0].left, 1140.0f);
  EXPECT_FLOAT_EQ(rec.Draws()[0].top, 626.0f);
  EXPECT_EQ(BlackCovers(), 0u) << "the battle stays in sight";
  // The next waiting frames go on drawing it.
  view.DrawNetWaitOverlay();
  EXPECT_EQ(rec.Draws().size(), 2u);
  EXPECT_EQ(overlay.frame_counter, scene::CNowLoading::kShownFrame + 2);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

}  // namespace
