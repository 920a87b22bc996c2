// The network now-loading overlay's switch and the interrupted mark.
#include "online/net_overlays.h"

#include <gtest/gtest.h>

#include "battle/battle_state.h"
#include "battle/net_battle_start.h"
#include "scene/now_loading.h"

namespace online {
namespace overlays_test {

// Checks that the overlay's switch acts on the change from off to on, setting the loading screen's
// frame counter to kShownFrame, and that marking a battle interrupted raises the session's online
// word.
TEST(NetLoadingOverlay, OnlySwitchingOnStartsItAndItShowsAtOnceWithoutACover) {
  scene::CNowLoading loading;
  NetLoadingOverlay overlay(loading);
  EXPECT_FALSE(overlay.on());
  overlay.Switch(true);
  EXPECT_TRUE(overlay.on());
  EXPECT_EQ(loading.frame_counter, NetLoadingOverlay::kShownFrame);
  EXPECT_EQ(loading.cover_flag, 0) << "the waited-on screen stays in sight";
  overlay.UpdateAndDraw();
  EXPECT_EQ(loading.alpha, 255) << "no fade-in";
  overlay.UpdateAndDraw();
  // Each UpdateAndDraw moves the counter on by one, so two calls give + 2.
  EXPECT_EQ(loading.frame_counter, NetLoadingOverlay::kShownFrame + 2);
  // On again while on: the overlay goes on from where it is.
  overlay.Switch(true);
  EXPECT_EQ(loading.frame_counter, NetLoadingOverlay::kShownFrame + 2);
  overlay.Switch(false);
  EXPECT_FALSE(overlay.on());
  EXPECT_EQ(loading.frame_counter, NetLoadingOverlay::kShownFrame + 2) << "off leaves it as it is";
  overlay.Switch(true);
  EXPECT_EQ(loading.frame_counter, NetLoadingOverlay::kShownFrame) << "off, then on: from the start";
}

TEST(NetLoadingOverlay, TheInterruptedMarkRaisesTheBattlesOnlineFlag) {
  // The battle state is shared by the whole process, so it is cleared first to show that the call
  // raised it, and cleared again afterwards for later tests.
  battle::BtlState().BtlSessionWords.online = 0;
  battle::NetBattle_MarkInterrupted();
  EXPECT_EQ(battle::BtlState().BtlSessionWords.online, 1);
  battle::BtlState().BtlSessionWords.online = 0;
}

}  // namespace overlays_test
}  // namespace online
