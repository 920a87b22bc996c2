// What a drawn network-menu test has in hand before its screen: the demo
// data set's font, the widget set with the resource steps the screen needs
// (none of them missing), a notice bar with a fixed input delay and sounds
// nobody hears.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/net_root_menu.h"
#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_widget_set.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netmenu::picture_kit {

struct FixedDelay final : netwidgets::NetInputDelaySource {
  explicit FixedDelay(uint8_t f) : frames(f) {}
  uint8_t InputDelay() const override { return frames; }
  uint8_t frames;
};

struct QuietSounds final : netwidgets::MenuSounds {
  void PlayNormal(int32_t) override {}
};

struct NetMenuPictureKit {
  explicit NetMenuPictureKit(uint8_t delay_frames = 0) : delay(delay_frames) {}
  // What a test loaded goes with it, however it ended.
  ~NetMenuPictureKit() {
    set.resources.ResetAll();
    gfx::UnloadAllBMFonts();
  }
  NetMenuPictureKit(const NetMenuPictureKit&) = delete;
  NetMenuPictureKit& operator=(const NetMenuPictureKit&) = delete;

  // Loads the font and the resource steps; false (with a failure said) when
  // one of them is missing from the demo data set.
  bool Load(std::vector<int32_t> steps) {
    if (gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0) != 1) {
      ADD_FAILURE() << "the menu font did not load";
      return false;
    }
    set.resources.StepList() = std::move(steps);
    testing::internal::CaptureStderr();
    set.resources.LoadInCaller(false, false);
    const std::string said = testing::internal::GetCapturedStderr();
    if (said.find("cannot be read") != std::string::npos) {
      ADD_FAILURE() << said;
      return false;
    }
    return true;
  }

  NetRootMenuLook Look(netwidgets::CNoticeBar* notice) { return NetRootMenuLook{&set.text, &set.sheets, &set.textCells, notice}; }

  // The list sheet and the text tables a list-drawn menu needs; false (with
  // a failure said) when one of them did not load.
  bool LoadListSheet() {
    if (!Load({1, 6, 20})) return false;
    if (set.resources.Slots().listSheet == nullptr) {
      ADD_FAILURE() << "the list sheet did not load";
      return false;
    }
    return true;
  }

  // A screen's picture: the notice bar at its rest, `draw` over a fresh
  // draw list, and what `render` shows then compared at quarter size with
  // tests/online/data/<reference>.
  template <typename Draw, typename Render>
  void ExpectPicture(Draw draw, Render render, const std::string& reference) {
    bar.SkipAnimation();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    draw();
    const std::vector<uint32_t> shot = render();
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                        std::string(GAME_SOURCE_DIR) + "/tests/online/data/" + reference),
              0);
  }

  gfx::DemoDataRoot demo;
  netwidgets::AudioMenuMusic music;
  netwidgets::PlainNetMenuResourceHost host;
  netwidgets::GfxPictureSource pictures;
  netwidgets::NetworkWidgetSet set{music, host, pictures};
  FixedDelay delay;
  netwidgets::GfxQuadSink quads;
  netwidgets::CNoticeBar bar{set.text, quads, set.textCells, delay, scene::GetGuideIconTexture};
  QuietSounds sounds;
};

}  // namespace netmenu::picture_kit
