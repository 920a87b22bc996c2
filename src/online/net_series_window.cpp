#include "online/net_series_window.h"

#include <algorithm>

#include "gfx/bmfont.h"
#include "scene/part_anime.h"

namespace online {

namespace {

constexpr int32_t kTextX = 884;
constexpr int32_t kTextY = 512;
constexpr int32_t kWindowX = 860;
constexpr int32_t kWindowY = 496;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

}  // namespace

SeriesAnswerWindow::~SeriesAnswerWindow() { Release(); }

bool SeriesAnswerWindow::IsShown(bool matchmaking_battle, const int32_t series_wins[2], bool answer_seen) {
  if (!matchmaking_battle || !answer_seen) return false;
  return std::max({series_wins[0], series_wins[1], 0}) >= 2;
}

void SeriesAnswerWindow::Release() {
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
  if (slide_ == 0 && !closing_) Load();
  slide_ = closing_ ? std::max(slide_ - 1, 0) : std::min(slide_ + 1, kSlideFrames);
  frames_ = std::min(frames_ + 1, kSlideFrames);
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
