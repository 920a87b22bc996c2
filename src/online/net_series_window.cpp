/*
 * Draws the notice at the foot of the screen and the sliding answer window of a matchmaking
 * series. The notice keeps no state between frames, while the window moves its slide one step per
 * Draw and so must be drawn once a frame, also while it closes. The window loads its picture data
 * itself when a slide-in begins and frees it in Release.
 */
#include "online/net_series_window.h"

#include <algorithm>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/part_anime.h"
#include "scene/sys_window.h"

namespace online {

namespace {

constexpr int32_t kTextX = 884;
constexpr int32_t kTextY = 512;
constexpr int32_t kWindowX = 860;
constexpr int32_t kWindowY = 496;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

}  // namespace

SeriesNoticeLayout SeriesNoticeLayoutOf(int32_t text_width, int32_t font_height) {
  SeriesNoticeLayout layout;
  layout.width = std::max(text_width, 0);
  // A width of 300 starts at 490. At 1201 the centred start is 640 - 600 = 40, so the switch to
  // the fixed left edge makes no jump.
  layout.x = layout.width > 1201 ? 40 : 640 - layout.width / 2;
  // A line height of 16 gives y 688; one of 30, taller than the band, gives 681 and overhangs on
  // both sides.
  layout.y = 685 + (22 - font_height) / 2;
  return layout;
}

SeriesNoticeLayout DrawSeriesNoticeText(const std::string& text) {
  using L = SeriesNoticeLayout;
  gfx::CBMFont* font = gfx::GetBMFont(L::kFont);
  int32_t old_scale[2] = {100, 100};
  if (font != nullptr) {
    old_scale[0] = font->draw_scale_x;
    old_scale[1] = font->draw_scale_y;
    font->draw_scale_x = font->draw_scale_y = 100;
  }
  // Capped while still unsigned, so a huge measure cannot turn negative in the cast.
  const int32_t width = static_cast<int32_t>(std::min<uint32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, L::kFont), 4096));
  const SeriesNoticeLayout layout = SeriesNoticeLayoutOf(width, font != nullptr ? font->GetScaledLineHeight() : 0);
  const gfx::DxTexHandle sheet = scene::GetGuideIconTexture();
  if (font != nullptr) {
    scene::DrawGlyphText(layout.x, layout.y, text.c_str(), sheet, kTextColour, L::kPriority, font, nullptr, false, 100,
                         100, L::kFont);
    font->draw_scale_x = old_scale[0];
    font->draw_scale_y = old_scale[1];
  }
  const int32_t xs[3] = {layout.x - L::kPiece, layout.x, layout.x + layout.width};
  const int32_t ws[3] = {L::kPiece, layout.width, L::kPiece};
  for (int32_t i = 0; i < 3; ++i) {
    // The middle piece stretches its 32 source pixels to the text's width; the caps keep their
    // size.
    gfx::DrawTexQuad(nullptr, sheet, xs[i], L::kFrameY, ws[i], L::kPiece, L::kSourceX[i], L::kSourceY, L::kPiece,
                     L::kPiece, kTextColour, 0, L::kPriority, 0);
  }
  return layout;
}

SeriesAnswerWindow::~SeriesAnswerWindow() { Release(); }

bool SeriesAnswerWindow::IsShown(bool matchmaking_battle, const int32_t series_wins[2], bool answer_seen) {
  if (!matchmaking_battle || !answer_seen) return false;
  return std::max({series_wins[0], series_wins[1], 0}) >= 2;
}

void SeriesAnswerWindow::Release() {
  // The animations were made from data_, so they are finalised and the window pointers dropped
  // before it is deleted. A second call finds null and does nothing more to it.
  anime_.Finalize();
  windows_[0] = windows_[1] = nullptr;
  delete data_;
  data_ = nullptr;
}

void SeriesAnswerWindow::Load() {
  Release();
  data_ = new scene::CPaniData();
  picture_read_ = data_->Load(kPicturePath);
  ++loads_;
  for (int32_t i = 0; i < 2; ++i) {
    windows_[i] = scene::AddNamedAnime(&anime_, data_, "Window", 1);
    if (windows_[i] != nullptr) scene::AddAnimeFramesByFormat(windows_[i], "network_matchwin%03d", i, 1, 1);
  }
}

void SeriesAnswerWindow::Draw(const std::string& text) {
  // Tested before the slide moves, so the picture loads once per slide-in, and a window that has
  // finished closing does not load it again each frame.
  if (slide_ == 0 && !closing_) Load();
  slide_ = closing_ ? std::max(slide_ - 1, 0) : std::min(slide_ + 1, kSlideFrames);
  frames_ = std::min(frames_ + 1, kSlideFrames);
  // The slide has already moved, so the first frame draws at 7 * 420 / 8 = 367 and the eighth at
  // 0. The first closing frame from fully in draws at 52.
  const int32_t offset = x_offset();
  if (gfx::CBMFont* font = gfx::GetBMFont(-1)) {
    font->DrawText(nullptr, offset + kTextX, kTextY, text.c_str(), kTextColour, kLayer);
  }
  if (windows_[0] != nullptr) windows_[0]->SetView(0);
  if (windows_[1] != nullptr) {
    windows_[1]->SetPosition(offset + kWindowX, kWindowY);
    windows_[1]->SetPrio(kLayer);
    windows_[1]->SetView(1);
  }
  anime_.Update();
  anime_.Render();
}

}  // namespace online
