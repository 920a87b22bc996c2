// What a watcher of a room's battle sees over it: the switches of its
// overlay (the fighters' input display only where the room's watch mode
// offers it, the guide line, each fresh press a switch with its sound,
// the watcher's choice kept from one watched battle to the next), and the
// overlay as drawn over a backdrop where the battle would be: the guide
// line at the bottom and both fighters' input rows from the shared display.
// The picture must match its reference beside this test (quarter size);
// after a meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='WatchOverlay*'
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_data.h"
#include "battle_view/mode_overlays.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/font_texture.h"
#include "gfx/dx_texture.h"
#include "gfx/language_font.h"
#include "netmenu/net_watch_overlay.h"
#include "online/room_layer.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "battle/input_display.h"
#include "training/training_mode.h"

namespace netmenu {
namespace watch_overlay_test {

struct Heard {
  std::vector<int32_t> sounds;
  std::vector<int32_t> rows;
  WatchOverlay Make(std::string text = "guide") {
    return WatchOverlay([this](int32_t se) { sounds.push_back(se); },
                        [this, text](int32_t row) {
                          rows.push_back(row);
                          return text;
                        });
  }
};

WatchOverlayPad Press(bool input_display, bool guide) {
  WatchOverlayPad pad;
  pad.input_display = input_display;
  pad.guide = guide;
  return pad;
}

// Only the room's watch mode that offers the input display makes its
// switch and the guide line react; in any other room no press switches
// anything, no sound plays and no line is drawn.
TEST(WatchOverlay, OnlyARoomThatOffersTheInputDisplayLetsItsWatcherSwitch) {
  for (const int32_t mode : {-1, 0, 1, 2, online::kRoomWatchInputDisplay, 4}) {
    SCOPED_TRACE(mode);
    Heard heard;
    WatchOverlay overlay = heard.Make();
    overlay.Open(mode);
    const bool offered = mode == online::kRoomWatchInputDisplay;
    EXPECT_TRUE(overlay.active());
    EXPECT_EQ(overlay.ShowsInputDisplay(), offered);
    EXPECT_EQ(overlay.Update(Press(true, true)).empty(), !offered);
    EXPECT_EQ(heard.sounds.size(), offered ? 2u : 0u);
    EXPECT_EQ(overlay.ShowsInputDisplay(), false);
    EXPECT_EQ(overlay.guide_shown(), !offered) << "the guide switched only where something can be";
  }
}

// Each fresh press switches: off plays 143, on plays 156; the guide line
// reads its key-table row while shown.
TEST(WatchOverlay, EachPressSwitchesWithItsSound) {
  Heard heard;
  WatchOverlay overlay = heard.Make();
  overlay.Open(online::kRoomWatchInputDisplay);
  ASSERT_TRUE(overlay.ShowsInputDisplay());
  EXPECT_EQ(overlay.Update(Press(false, false)), "");
  EXPECT_EQ(overlay.Update(Press(true, false)), "the input display is off");
  EXPECT_EQ(overlay.Update(Press(true, false)), "the input display is on");
  EXPECT_EQ(overlay.Update(Press(false, true)), "the guide is off");
  EXPECT_EQ(overlay.Update(Press(false, true)), "the guide is on");
  EXPECT_EQ(heard.sounds, (std::vector<int32_t>{kWatchSwitchOffSe, kWatchSwitchOnSe, kWatchSwitchOffSe,
                                                kWatchSwitchOnSe}));
  EXPECT_EQ(kWatchSwitchOffSe, 143);
  EXPECT_EQ(kWatchSwitchOnSe, 156);
}

// The watcher who hid the display finds it hidden at the next watched
// battle; the guide stays as it was left. Reset turns the overlay off, and
// an overlay that is off hears no press; an open one stays as it is.
TEST(WatchOverlay, TheWatchersChoiceOutlivesTheBattle) {
  Heard heard;
  WatchOverlay overlay = heard.Make();
  overlay.Open(online::kRoomWatchInputDisplay);
  overlay.Update(Press(true, true));
  overlay.Open(0);
  EXPECT_TRUE(overlay.offers_input_display()) << "an open overlay stays as it is";
  overlay.Reset();
  EXPECT_FALSE(overlay.active());
  EXPECT_EQ(overlay.Update(Press(true, true)), "");
  overlay.Open(online::kRoomWatchInputDisplay);
  EXPECT_FALSE(overlay.ShowsInputDisplay()) << "hidden before, hidden again";
  EXPECT_FALSE(overlay.guide_shown());
  overlay.Update(Press(true, false));
  overlay.Reset();
  overlay.Open(online::kRoomWatchInputDisplay);
  EXPECT_TRUE(overlay.ShowsInputDisplay());
}

WatchOverlayPad Reserve() {
  WatchOverlayPad pad;
  pad.reserve = true;
  return pad;
}

// The guide line names what can be switched: both switches, the replay's
// only, the input display's only, or none (no line at all).
TEST(WatchOverlay, TheGuideLineNamesWhatCanBeSwitched) {
  struct Case {
    int32_t mode;
    bool store;
    int32_t row;
  };
  for (const Case& c : {Case{online::kRoomWatchInputDisplay, true, kWatchGuideBothRow},
                        Case{0, true, kWatchGuideReplayRow},
                        Case{online::kRoomWatchInputDisplay, false, kWatchGuideInputDisplayRow}, Case{0, false, -1}}) {
    SCOPED_TRACE(c.mode);
    SCOPED_TRACE(c.store);
    Heard heard;
    WatchOverlay overlay = heard.Make();
    overlay.Open(c.mode, c.store);
    EXPECT_EQ(overlay.GuideRow(), c.row);
    EXPECT_EQ(overlay.CanSwitch(), c.row >= 0);
    EXPECT_EQ(overlay.Update(Press(false, true)).empty(), c.row < 0) << "the guide switched only where something can be";
  }
}

// The right shoulder reserves the watched battle's replay and takes the
// reservation back, each with its sound, the window's text and a fresh
// slide; without a replay store it does nothing.
TEST(WatchOverlay, TheRightShoulderReservesTheReplayWhereAStoreTakesIt) {
  Heard heard;
  WatchOverlay overlay = heard.Make();
  overlay.Open(0, false);
  EXPECT_EQ(overlay.Update(Reserve()), "");
  EXPECT_FALSE(overlay.reserved());
  EXPECT_TRUE(heard.sounds.empty());
  overlay.Reset();
  overlay.Open(0, true);
  ASSERT_TRUE(overlay.offers_reservation());
  EXPECT_FALSE(overlay.reserved());
  EXPECT_EQ(overlay.window_text_row(), -1) << "no text before the first switch";
  EXPECT_EQ(overlay.Update(Reserve()), "the replay is reserved");
  EXPECT_TRUE(overlay.reserved());
  EXPECT_EQ(overlay.window_text_row(), kWatchReplayKeptRow);
  EXPECT_EQ(overlay.Update(Reserve()), "the replay is not reserved");
  EXPECT_FALSE(overlay.reserved());
  EXPECT_EQ(overlay.window_text_row(), kWatchReplayNotKeptRow);
  EXPECT_EQ(heard.sounds, (std::vector<int32_t>{kWatchSwitchOnSe, kWatchSwitchOffSe}));
  EXPECT_EQ(overlay.slide_frames(), 0);
}

// The replay options' switch reserves the replay at the open; the reset
// takes the reservation away, and the next open without the switch
// leaves it off.
TEST(WatchOverlay, TheReplayOptionsReserveFromTheStartAndTheResetClearsIt) {
  Heard heard;
  WatchOverlay overlay = heard.Make();
  overlay.Open(0, true, true);
  EXPECT_TRUE(overlay.reserved());
  overlay.Open(0, true, false);
  EXPECT_TRUE(overlay.reserved()) << "an open overlay stays as it is";
  overlay.Reset();
  EXPECT_FALSE(overlay.reserved());
  overlay.Open(0, true, false);
  EXPECT_FALSE(overlay.reserved());
  overlay.Reset();
  overlay.Open(0, false, true);
  EXPECT_FALSE(overlay.reserved()) << "without a store there is nothing to reserve";
}

// The window slides in from 1227 to 860 over 8 frames, stays 60, slides
// out over 8 and stays off the screen at 1285.
TEST(WatchOverlay, TheWindowSlidesInStaysASecondAndSlidesOut) {
  const std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> cases = {
      {{1, 0}, 1227}, {{2, 0}, 1175}, {{7, 0}, 912}, {{8, 0}, 860},   {{8, 60}, 860},
      {{8, 61}, 912}, {{8, 64}, 1070}, {{8, 68}, 1280}, {{8, 69}, 1285}, {{8, 5000}, 1285}};
  for (const auto& [counters, x] : cases) {
    EXPECT_EQ(WatchWindowX(counters.first, counters.second), x) << counters.first << " " << counters.second;
  }
}

// Every switch of the display or the guide hands the choices to keep (the
// system save's); the reservation is not one of them. Choices taken back
// before the open show at it.
TEST(WatchOverlay, TheHideChoicesAreHandedOnAsSwitchedAndTakenBack) {
  Heard heard;
  WatchOverlay overlay = heard.Make();
  std::vector<std::pair<bool, bool>> kept;
  overlay.set_on_choices([&kept](bool input_display, bool guide) { kept.emplace_back(input_display, guide); });
  overlay.Open(online::kRoomWatchInputDisplay, true);
  overlay.Update(Press(true, false));
  overlay.Update(Press(false, true));
  overlay.Update(Reserve());
  overlay.Update(Press(true, false));
  EXPECT_EQ(kept, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {false, true}}));
  overlay.Reset();
  overlay.TakeHideChoices(true, true);
  overlay.Open(online::kRoomWatchInputDisplay, true);
  EXPECT_FALSE(overlay.ShowsInputDisplay());
  EXPECT_FALSE(overlay.guide_shown());
  EXPECT_TRUE(overlay.hides_input_display());
  EXPECT_TRUE(overlay.hides_guide());
  overlay.Reset();
  overlay.TakeHideChoices(false, false);
  overlay.Open(online::kRoomWatchInputDisplay, true);
  EXPECT_TRUE(overlay.ShowsInputDisplay());
  EXPECT_TRUE(overlay.guide_shown());
}

class WatchOverlayPicture : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    for (int32_t s = 0; s < 2; ++s) {
      battle::PLAYER_DATA& f = battle::BtlState().PlayerData[s];
      std::copy(std::begin(f.input_a), std::end(f.input_a), std::begin(kept_input_[s]));
      kept_muki_[s] = f.muki;
      kept_exist_[s] = f.exist;
      f.muki = static_cast<uint8_t>(s);
      f.exist = 1;
    }
  }
  void TearDown() override {
    for (int32_t s = 0; s < 2; ++s) {
      battle::PLAYER_DATA& f = battle::BtlState().PlayerData[s];
      std::copy(std::begin(kept_input_[s]), std::end(kept_input_[s]), std::begin(f.input_a));
      f.muki = kept_muki_[s];
      f.exist = kept_exist_[s];
    }
    gfx::GfxDeviceTest::TearDown();
  }
  // Side s's fighter holds (its own) direction and buttons for n frames.
  void Hold(battle::CNetworkInputDisplay& display, int32_t side, uint32_t direction, uint32_t buttons, int32_t n) {
    battle::InputRecord_SetWord(battle::BtlState().PlayerData[side].input_a, 0, direction << 24 | buttons);
    for (int32_t i = 0; i < n; ++i) display.Update();
  }
  uint8_t kept_input_[2][16] = {};
  uint8_t kept_muki_[2] = {};
  decltype(battle::PLAYER_DATA::exist) kept_exist_[2] = {};
};

TEST_F(WatchOverlayPicture, TheGuideLineAndBothFightersInputsOverTheBattle) {
  gfx::DemoDataRoot demo;
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  ASSERT_TRUE(gfx::LanguageFontSize_Load());
  gfx::SetFontLanguage(1);
  std::vector<uint8_t> image;
  ASSERT_TRUE(core::ReadGameFileWhole("grpdat/Network/csv/key.csv", &image));
  const core::CCsvTable keys(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()));
  WatchOverlay overlay([](int32_t) {},
                       [&keys](int32_t row) {
                         const char* text = keys.GetCell(0, static_cast<uint32_t>(row));
                         return std::string(text != nullptr ? text : "");
                       });
  overlay.Open(online::kRoomWatchInputDisplay);
  battle::CNetworkInputDisplay display;
  display.Setup(&battle::BtlState().PlayerData[0], &battle::BtlState().PlayerData[1]);
  // Player 1 walks forward, crouches and punches; player 2 (facing left)
  // jumps back and kicks.
  Hold(display, 0, 6, 0, 30);
  Hold(display, 1, 7, 0, 12);
  Hold(display, 0, 2, 0, 8);
  Hold(display, 1, 5, 4, 3);
  Hold(display, 0, 2, 1, 4);
  Hold(display, 0, 5, 0, 20);
  ASSERT_GT(display.display().ShownRows(0), 2);
  ASSERT_GT(display.display().ShownRows(1), 1);
  const gfx::DxTexHandle sheet = gfx::LoadTextureFromFile(training::kMonitorSheetPath);
  ASSERT_NE(sheet, nullptr);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  ASSERT_TRUE(overlay.ShowsInputDisplay());
  battle_view::InputDisplay_Draw(display.display(), sheet);
  overlay.DrawGuide(0);
  const std::vector<uint32_t> shot = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/watch_overlay.png"),
            0);
  gfx::DeleteDxTexture(sheet);
  gfx::UnloadAllFonts();
  gfx::LanguageFontSize_Reset();
  scene::SysWindowTextures_Release();
}

// With a replay store the guide names both switches; once the watcher
// reserved the replay, the window has slid in to x 860 with its text.
TEST_F(WatchOverlayPicture, TheReservationWindowSlidInBesideTheGuideLine) {
  gfx::DemoDataRoot demo;
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  ASSERT_TRUE(gfx::LanguageFontSize_Load());
  gfx::SetFontLanguage(1);
  std::vector<uint8_t> image;
  ASSERT_TRUE(core::ReadGameFileWhole("grpdat/Network/csv/key.csv", &image));
  const core::CCsvTable keys(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()));
  WatchOverlay overlay([](int32_t) {},
                       [&keys](int32_t row) {
                         const char* text = keys.GetCell(0, static_cast<uint32_t>(row));
                         return std::string(text != nullptr ? text : "");
                       });
  // The window's text is drawn with the current bitmap font, the game's
  // from its start.
  gfx::CreateTextDrawList();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  overlay.Open(online::kRoomWatchInputDisplay, true);
  overlay.Update(Reserve());
  ASSERT_TRUE(overlay.reserved());
  // Seven frames of the slide, then the eighth, drawn.
  for (int32_t frame = 0; frame < kWatchWindowSlideFrames - 1; ++frame) {
    overlay.DrawWindow();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  overlay.DrawGuide(0);
  overlay.DrawWindow();
  EXPECT_EQ(WatchWindowX(overlay.slide_frames(), overlay.shown_frames()), kWatchWindowX);
  const std::vector<uint32_t> shot = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/watch_reservation.png"),
            0);
  overlay.Reset();
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
  gfx::UnloadAllFonts();
  gfx::LanguageFontSize_Reset();
  scene::SysWindowTextures_Release();
}

}  // namespace watch_overlay_test
}  // namespace netmenu
