#include "netmenu/net_watch_overlay.h"

#include "online/room_layer.h"
#include "scene/select_cursor.h"

namespace netmenu {

namespace {

constexpr uint32_t kGuideColour = 0xFFFFFFFFu;
constexpr int32_t kScreenCentreX = 640;
constexpr int32_t kGuideCentred = 2;

}  // namespace

void WatchOverlay::Open(int32_t watch_mode) {
  if (active_) return;
  offers_input_display_ = watch_mode == online::kRoomWatchInputDisplay;
  active_ = true;
  show_input_display_ = !hide_input_display_;
}

void WatchOverlay::Reset() {
  active_ = false;
  offers_input_display_ = false;
  show_input_display_ = true;
}

void WatchOverlay::Switched(bool on) {
  if (sound_) sound_(on ? kWatchSwitchOnSe : kWatchSwitchOffSe);
}

std::string WatchOverlay::Update(const WatchOverlayPad& pad) {
  if (!active_) return {};
  std::string said;
  if (offers_input_display_ && pad.input_display) {
    show_input_display_ = !show_input_display_;
    hide_input_display_ = !show_input_display_;
    Switched(show_input_display_);
    said = show_input_display_ ? "the input display is on" : "the input display is off";
  }
  if (CanSwitch() && pad.guide) {
    show_guide_ = !show_guide_;
    Switched(show_guide_);
    if (!said.empty()) said += ", ";
    said += show_guide_ ? "the guide is on" : "the guide is off";
  }
  return said;
}

void WatchOverlay::DrawGuide(int32_t frame_counter) const {
  if (!active_ || !show_guide_ || !CanSwitch() || !guide_text_) return;
  const std::string text = guide_text_(kWatchGuideInputDisplayRow);
  scene::DrawGuideLine(kScreenCentreX, kWatchGuideY, kGuideCentred, text.c_str(), kGuideColour, kWatchOverlayLayer,
                       frame_counter);
}

}  // namespace netmenu
