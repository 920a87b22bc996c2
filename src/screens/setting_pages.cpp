/*
 * Runs the options' own pages behind the SettingPage interface. Each host's Reset builds a fresh
 * page, applies what earlier setter calls stored, then gives it textures, items and its opening
 * zoom. Update goes through StepOptionPage, which hands the lock level down and mirrors the page's
 * closing zoom into the host's counters, where ZoomDone reads it.
 */
#include "screens/setting_pages.h"

#include <memory>

#include "audio/se_manager.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

using namespace scene;

namespace screens {

using namespace audio;
using namespace input;

namespace {

void PageQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

// Truncates the factor to a byte: 0.5 gives 127, so black becomes 0x7F000000. Keep it within 0 to
// 1, because the mask wraps larger values.
uint32_t PageAlpha(uint32_t rgb, float a) {
  const uint32_t alpha = static_cast<uint32_t>(a * 255.0f) & 0xFFu;
  return alpha << 24 | (rgb & 0xFFFFFFu);
}

}  // namespace

// Step 1 of 4 gives 0.25 while opening and 0.75 while closing; zero steps count as a finished
// zoom.
float SettingPage::OpenFactor() const {
  const float t = zoom_steps > 0 ? static_cast<float>(zoom_step) / static_cast<float>(zoom_steps) : 1.0f;
  return closing ? 1.0f - t : t;
}

float SettingPage::DrawBackdrop() const {
  const float f = OpenFactor() * zoom_scale;
  if (f > 0.0f) PageQuad(0, 0, 1280, 720, PageAlpha(0, 0.5f * f), priority - 1);
  return f;
}

void OptionPage_ResetZoom(SettingPage* page, int32_t step) {
  if (page == nullptr) return;
  page->closing = 1;
  page->zoom_step = step;
}

void PlayPageSound(int32_t element) { SoundEffectManager().PlayNormal(element); }

// ---- the options' pages ----

namespace {

void OpenOptionPage(options::COptionCSComponent* page) {
  page->SetTextures(GetSysSheet(kSysSheetWindowA), GetGuideIconTexture(), GetSysSheet(kSysSheetTitle0));
  page->BuildItems();
  page->ResetZoomKind(4, 1);
}

// The options page closes with its own zoom once the host starts closing.
int32_t StepOptionPage(options::COptionCSComponent* page, SettingPage* host) {
  if (page == nullptr) return -1;
  page->SetInputLevel(host->input_level);
  // The IsClosing test starts the page's closing zoom once; without it every frame would restart
  // the zoom.
  if (host->closing != 0 && !page->IsClosing()) page->ResetZoom();
  const int32_t r = page->Update();
  // ZoomDone compares these two counters, so holding the step at 0 until the page is closed keeps
  // the screen waiting for the page's own zoom.
  if (page->IsClosing()) host->zoom_step = page->IsClosed() ? host->zoom_steps : 0;
  // Leaving is reported only before the host closes, so a page that still returns kPageClose
  // cannot start the closing again.
  return host->closing == 0 && r == options::kPageClose ? -1 : 0;
}

}  // namespace

void OptionKeyboardHost::Reset() {
  page_ = std::make_unique<options::COptionKeyboard>(sysdata_);
  if (columns_) page_->SetColumns();
  OpenOptionPage(page_.get());
}

// The player and pad numbers are ignored; the flag makes each later Reset call the page's
// SetColumns before its items are built.
void OptionKeyboardHost::SetColumns(int32_t, int32_t, int32_t, int32_t) {
  columns_ = true;
  if (page_ != nullptr) page_->SetColumns();
}

int32_t OptionKeyboardHost::Update() { return StepOptionPage(page_.get(), this); }

void OptionKeyboardHost::Draw() {
  if (page_ == nullptr) return;
  page_->SetDrawPriority(priority);
  page_->Draw();
}

void OptionControllerHost::Reset() {
  page_ = std::make_unique<options::COptionController>(sysdata_);
  for (int32_t p = 0; p < 2; ++p) page_->SetPadIndex(p, pads_[p]);
  OpenOptionPage(page_.get());
}

void OptionControllerHost::SetPlayerConfig(int32_t player, int32_t config) {
  if (player != 0 && player != 1) return;
  // A config outside 0 to kPadCount - 1 is stored as -1, not joined, and is kept for the next
  // Reset even when no page exists yet.
  pads_[player] = config >= 0 && config < kPadCount ? config : -1;
  if (page_ != nullptr) page_->SetPadIndex(player, pads_[player]);
}

void OptionControllerHost::CollectAssignments() {
  if (page_ != nullptr) page_->CollectAssignments();
}

void OptionControllerHost::ApplyPadAssignments() {
  if (page_ != nullptr) page_->ApplyPadAssignments();
}

int32_t OptionControllerHost::Update() { return StepOptionPage(page_.get(), this); }

void OptionControllerHost::Draw() {
  if (page_ == nullptr) return;
  page_->SetDrawPriority(priority);
  page_->Draw();
}

}  // namespace screens
