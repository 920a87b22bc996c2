/*
 * Loads, fades and draws one screen-centred picture per layer. ShowIn and FadeOut set the two end
 * opacities and start the timer, Step advances it, and Alpha blends between the ends for Draw. A
 * layer owns its texture, so replacing it, finishing a fade-out or destroying the layer goes
 * through Release.
 */
#include "talk/talk_background.h"

#include <cstdio>

#include "core/game_file.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"

namespace talk {

int32_t TalkFramesCode(int32_t code, int32_t three, int32_t four) {
  switch (code) {
    case 0:
    case 1: return 30;
    case 2: return 0;
    case 3: return three;
    case 4: return four;
    case 5: return 180;
    case 6: return 240;
    default: return 1;
  }
}

int32_t TalkEventCGPriority(int32_t size_code) {
  switch (size_code) {
    case 0: return 780;
    case 1: return 590;
    case 2: return 500;
    case 3: return 460;
    default: return 0;
  }
}

void ReportTalkPictureNotLoaded(const char* folder, const std::string& name) {
  const std::string base = std::string(folder) + "/" + name;
  for (const char* ext : {".dds", ".png", ".bmp", ".tga"}) {
    // The first extension that exists decides: the file is there but could not be read, which is
    // reported when there is a device. The last message is reached when none of the four exists.
    if (!core::FileExists((base + ext).c_str())) continue;
    if (gfx::GetD3DDevice() != nullptr) std::fprintf(stderr, "talk: cannot read the picture %s%s\n", base.c_str(), ext);
    return;
  }
  std::fprintf(stderr, "talk: no picture %s\n", base.c_str());
}

bool CTalkPictureLayer::ShowIn(const char* folder, const std::string& name, int32_t frames, bool opaque_start,
                               int32_t priority) {
  // Loading comes before Release so that a failed load leaves the old picture showing.
  const gfx::DxTexHandle loaded = gfx::LoadTextureFromFile((std::string(folder) + "/" + name).c_str());
  if (loaded == nullptr) return false;
  Release();
  texture_ = loaded;
  priority_ = priority;
  name_ = name;
  from_ = opaque_start ? 255 : 0;
  to_ = 255;
  release_when_still_ = false;
  core::EasingTimer_StartOut(&timer_, frames);
  return true;
}

bool CTalkPictureLayer::FadeOut(int32_t frames, bool opaque_end) {
  if (texture_ == nullptr) return false;
  // Read before the timer restarts, so a fade-in cut off at value 0.5 goes on from 127 instead of
  // jumping to 255.
  from_ = Alpha();
  to_ = opaque_end ? 255 : 0;
  release_when_still_ = true;
  core::EasingTimer_StartIn(&timer_, frames);
  // A fade that has no frames to run is released at once, not at the next Step.
  if (IsStill()) Release();
  return true;
}

void CTalkPictureLayer::Release() {
  if (texture_ != nullptr) gfx::DeleteDxTexture(texture_);
  texture_ = nullptr;
  name_.clear();
  core::EasingTimer_Reset(&timer_);
  from_ = to_ = 255;
  release_when_still_ = false;
}

void CTalkPictureLayer::Step() {
  if (texture_ == nullptr) return;
  if (!IsStill()) core::EasingTimer_Step(&timer_);
  if (IsStill() && release_when_still_) Release();
}

int32_t CTalkPictureLayer::Alpha() const {
  // A value outside 0 to 1 would push the result out of the alpha byte that Draw builds.
  const float v = timer_.value < 0.0f ? 0.0f : timer_.value > 1.0f ? 1.0f : timer_.value;
  return from_ + static_cast<int32_t>(static_cast<float>(to_ - from_) * v);
}

void CTalkPictureLayer::Draw() const {
  if (texture_ == nullptr) return;
  const int32_t alpha = Alpha();
  if (alpha <= 0) return;
  const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
  // Centred on the screen at its own size.
  const int32_t w = gfx::GetDxTexWidth(texture_);
  const int32_t h = gfx::GetDxTexHeight(texture_);
  gfx::DrawTexQuad(nullptr, texture_, 640 - w / 2, 360 - h / 2, w, h, 0, 0, w, h, colour, 0, priority_, 1);
}

}  // namespace talk
