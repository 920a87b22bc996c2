/*
 * Checks that a newly built widget set holds default text state and no loaded data, and that the
 * loading overlay can be restarted from the beginning. The overlay is stepped one update at a
 * time, so its delay and fade are counted in updates, without a device.
 */
#include "netwidgets/net_widget_set.h"

#include <gtest/gtest.h>

#include "scene/now_loading.h"

namespace netwidgets {
namespace {

// Reports no lock and no track, and ignores play and stop requests; the track range check is still
// the real one.
class SilentMusic final : public MenuMusic {
 public:
  bool IsLocked() override { return false; }
  int32_t PlayingTrack() override { return -1; }
  int32_t CurrentTrack() override { return -1; }
  void StopAndFree() override {}
  void Play(int32_t) override {}
  void Stop() override {}
  bool IsValidTrack(int32_t track) override { return InMenuTrackRange(track); }
};

TEST(NetworkWidgetSet, StartsEmptyAtTheDefaults) {
  SilentMusic music;
  NetworkWidgetSet set(music);
  const NetworkTextState defaults;
  EXPECT_EQ(set.text.State().scaleX, defaults.scaleX);
  EXPECT_EQ(set.text.State().itemFont, kItemFontByRule);
  EXPECT_FALSE(set.csvTables.battle.IsLoaded());
  EXPECT_EQ(set.textCells.Cell(0), nullptr);
  EXPECT_FALSE(set.bgmList.IsLoaded());
  EXPECT_EQ(set.bgmSelection.GetMenuBgmChoice(0), 0);
  EXPECT_FALSE(set.bgmSelection.IsLoadStarted());
}

TEST(NetworkWidgetSet, RestartingTheOverlayFadesItInAgainAtThePriority) {
  scene::CNowLoading overlay;
  // Forty updates bring the overlay to full alpha, so the zeros checked below must come from the
  // restart.
  for (int i = 0; i < 40; ++i) overlay.Update();
  ASSERT_EQ(overlay.alpha, 255);
  RestartNowLoadingOverlay(overlay, 999);
  EXPECT_EQ(overlay.anime_priority, 999);
  EXPECT_EQ(overlay.alpha, 0);
  EXPECT_EQ(overlay.frame_counter, 0);
  EXPECT_EQ(overlay.fade_started, 0);
  // The restart brings back the waiting time too: alpha stays 0 for 21 updates and rises on the
  // 22nd.
  for (int i = 0; i < 21; ++i) overlay.Update();
  EXPECT_EQ(overlay.alpha, 0);
  overlay.Update();
  EXPECT_GT(overlay.alpha, 0);
}

}  // namespace
}  // namespace netwidgets
