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
#include "netmenu/net_root_menu.h"
#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_widget_set.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"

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
