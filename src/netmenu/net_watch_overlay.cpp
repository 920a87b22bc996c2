/*
 * Keeps a watcher's switches for the input display, the guide line and the replay reservation, and
 * draws the guide and the sliding window. Open decides which switches are offered, Update turns
 * presses into changed flags, and the two draw methods show the result. The window's motion lives
 * in two frame counters: Update zeroes them when the reservation changes and DrawWindow advances
 * them, so the slide moves only as often as it is drawn. The pictures load in the first DrawWindow
 * after an Open that offers the reservation.
 */
#include "netmenu/net_watch_overlay.h"

#include <algorithm>

#include "gfx/bmfont.h"
#include "online/room_layer.h"
#include "scene/part_anime.h"
#include "scene/select_cursor.h"

namespace netmenu {

namespace {

constexpr uint32_t kGuideColour = 0xFFFFFFFFu;
constexpr uint32_t kWindowTextColour = 0xFFFFFFFFu;
constexpr int32_t kScreenCentreX = 640;
constexpr int32_t kGuideCentred = 2;
constexpr int32_t kWindowTextInset = 24;

}  // namespace

// Slide 0 gives 860 + 420 = 1280, slide 4 gives 1070 and slide 8 gives 860, where x stays up to
// shown frame 60. Shown frame 64 is halfway out at 1070, 68 is back at 1280, and from 69 on the
// fixed off-screen x is used.
int32_t WatchWindowX(int32_t slide_frames, int32_t shown_frames) {
  if (shown_frames <= kWatchWindowStayFrames) {
    const int32_t slide = std::clamp(slide_frames, 0, kWatchWindowSlideFrames);
    return kWatchWindowX + (kWatchWindowSlideFrames - slide) * kWatchWindowWidth / kWatchWindowSlideFrames;
  }
  if (shown_frames <= kWatchWindowStayFrames + kWatchWindowSlideFrames) {
    return kWatchWindowX + (shown_frames - kWatchWindowStayFrames) * kWatchWindowWidth / kWatchWindowSlideFrames;
  }
  return kWatchWindowOffX;
}

WatchOverlay::~WatchOverlay() { ReleasePictures(); }

void WatchOverlay::Open(int32_t watch_mode, bool replay_store, bool reserve_by_default) {
  if (active_) return;
  offers_input_display_ = watch_mode == online::kRoomWatchInputDisplay;
  replay_store_ = replay_store;
  if (replay_store_ && !reservation_loaded_) {
    if (reserve_by_default) reserved_ = true;
    reservation_loaded_ = true;
    // Made anew with the first frame drawn.
    pictures_due_ = true;
  }
  active_ = true;
  show_input_display_ = !hide_input_display_;
}

// Clears reserved_, so the owner must read reserved() first. hide_input_display_ and show_guide_
// are not touched, and the next Open works out the display's state from the former.
void WatchOverlay::Reset() {
  active_ = false;
  offers_input_display_ = false;
  show_input_display_ = true;
  replay_store_ = false;
  reservation_loaded_ = false;
  reserved_ = false;
  window_text_row_ = -1;
  slide_frames_ = 0;
  shown_frames_ = 0;
  pictures_due_ = false;
  ReleasePictures();
}

void WatchOverlay::TakeHideChoices(bool hide_input_display, bool hide_guide) {
  hide_input_display_ = hide_input_display;
  show_guide_ = !hide_guide;
  // While a battle is watched the display stays as it is and the new choice waits for the next
  // Open; the guide follows at once.
  if (!active_) show_input_display_ = !hide_input_display_;
}

void WatchOverlay::ReleasePictures() {
  // The animations were added from the picture, so they go before it is deleted. Before the first
  // load the delete gets null and does nothing.
  animations_.Finalize();
  windows_[0] = windows_[1] = nullptr;
  delete pictures_;
  pictures_ = nullptr;
}

void WatchOverlay::LoadPictures() {
  ReleasePictures();
  pictures_ = new scene::CPaniData();
  // A picture that does not read leaves the windows empty: the text is
  // still drawn where they would be.
  pictures_->Load(kWatchWindowPicturePath);
  for (int32_t i = 0; i < 2; ++i) {
    windows_[i] = scene::AddNamedAnime(&animations_, pictures_, "Window", 1);
    if (windows_[i] == nullptr) continue;
    scene::AddAnimeFramesByFormat(windows_[i], "network_matchwin%03d", i, 1, 1);
    // Nothing is placed before the first switch: unplaced, a window would
    // stand at the screen's corner.
    windows_[i]->SetView(0);
  }
}

void WatchOverlay::Switched(bool on) {
  if (sound_) sound_(on ? kWatchSwitchOnSe : kWatchSwitchOffSe);
}

std::string WatchOverlay::Update(const WatchOverlayPad& pad) {
  if (!active_) return {};
  std::string said;
  const auto say = [&said](const char* what) {
    if (!said.empty()) said += ", ";
    said += what;
  };
  bool choices_changed = false;
  if (offers_input_display_ && pad.input_display) {
    show_input_display_ = !show_input_display_;
    // Kept as the opposite of the shown flag because this one survives Reset.
    hide_input_display_ = !show_input_display_;
    Switched(show_input_display_);
    say(show_input_display_ ? "the input display is on" : "the input display is off");
    choices_changed = true;
  }
  if (CanSwitch() && pad.guide) {
    show_guide_ = !show_guide_;
    Switched(show_guide_);
    say(show_guide_ ? "the guide is on" : "the guide is off");
    choices_changed = true;
  }
  if (offers_reservation() && pad.reserve) {
    reserved_ = !reserved_;
    // Both counters restart even when the window is still in view, so a quick second press makes
    // it slide in from the edge again with the new text.
    slide_frames_ = 0;
    shown_frames_ = 0;
    window_text_row_ = reserved_ ? kWatchReplayKeptRow : kWatchReplayNotKeptRow;
    Switched(reserved_);
    say(reserved_ ? "the replay is reserved" : "the replay is not reserved");
  }
  // Told once a frame, after both switches, so two presses together give one call. The reservation
  // is not among the kept choices.
  if (choices_changed && on_choices_) on_choices_(hide_input_display_, !show_guide_);
  return said;
}

int32_t WatchOverlay::GuideRow() const {
  if (replay_store_ && offers_input_display_) return kWatchGuideBothRow;
  if (replay_store_) return kWatchGuideReplayRow;
  if (offers_input_display_) return kWatchGuideInputDisplayRow;
  return -1;
}

void WatchOverlay::DrawGuide(int32_t frame_counter) const {
  if (!active_ || !show_guide_ || GuideRow() < 0 || !text_) return;
  const std::string text = text_(GuideRow());
  scene::DrawGuideLine(kScreenCentreX, kWatchGuideY, kGuideCentred, text.c_str(), kGuideColour, kWatchOverlayLayer,
                       frame_counter);
}

void WatchOverlay::DrawWindow() {
  if (!active_ || !offers_reservation()) return;
  if (pictures_due_) {
    pictures_due_ = false;
    LoadPictures();
  }
  // One counter moves per call: eight calls slide the window in, then shown_frames_ runs to 69 and
  // stops. Before the first switch they count too, but with no text row nothing is placed.
  if (slide_frames_ < kWatchWindowSlideFrames) {
    ++slide_frames_;
  } else if (shown_frames_ <= kWatchWindowStayFrames + kWatchWindowSlideFrames) {
    // Past the slide-out the window stays off the screen: the count goes no
    // further.
    ++shown_frames_;
  }
  const int32_t x = WatchWindowX(slide_frames_, shown_frames_);
  if (window_text_row_ >= 0) {
    const std::string text = text_ ? text_(window_text_row_) : std::string();
    if (gfx::CBMFont* font = gfx::GetBMFont(-1)) {
      font->DrawText(nullptr, x + kWindowTextInset, kWatchWindowTextY, text.c_str(), kWindowTextColour,
                     kWatchOverlayLayer);
    }
    if (windows_[0] != nullptr) windows_[0]->SetView(0);
    if (windows_[1] != nullptr) {
      windows_[1]->SetPosition(x, kWatchWindowY);
      windows_[1]->SetPrio(kWatchOverlayLayer);
      windows_[1]->SetView(1);
    }
  }
  animations_.Update();
  animations_.Render();
}

}  // namespace netmenu
