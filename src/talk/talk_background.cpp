#include "talk/talk_background.h"

#include "gfx/draw_list.h"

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

bool CTalkBG::ShowIn(const std::string& name, int32_t frames, bool opaque_start) {
  const gfx::DxTexHandle loaded = gfx::LoadTextureFromFile((std::string(kTalkBackgroundFolder) + "/" + name).c_str());
  if (loaded == nullptr) return false;
  Release();
  texture_ = loaded;
  name_ = name;
  from_ = opaque_start ? 255 : 0;
  to_ = 255;
  release_when_still_ = false;
  core::EasingTimer_StartOut(&timer_, frames);
  return true;
}

bool CTalkBG::FadeOut(int32_t frames, bool opaque_end) {
  if (texture_ == nullptr) return false;
  from_ = Alpha();
  to_ = opaque_end ? 255 : 0;
  release_when_still_ = true;
  core::EasingTimer_StartIn(&timer_, frames);
  if (IsStill()) Release();
  return true;
}

void CTalkBG::Release() {
  if (texture_ != nullptr) gfx::DeleteDxTexture(texture_);
  texture_ = nullptr;
  name_.clear();
  core::EasingTimer_Reset(&timer_);
  from_ = to_ = 255;
  release_when_still_ = false;
}

void CTalkBG::Step() {
  if (texture_ == nullptr) return;
  if (!IsStill()) core::EasingTimer_Step(&timer_);
  if (IsStill() && release_when_still_) Release();
}

int32_t CTalkBG::Alpha() const {
  const float v = timer_.value < 0.0f ? 0.0f : timer_.value > 1.0f ? 1.0f : timer_.value;
  return from_ + static_cast<int32_t>(static_cast<float>(to_ - from_) * v);
}

void CTalkBG::Draw() const {
  if (texture_ == nullptr) return;
  const int32_t alpha = Alpha();
  if (alpha <= 0) return;
  const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
  gfx::DrawTexQuad(nullptr, texture_, 0, 0, 1280, 720, 0, 0, gfx::GetDxTexWidth(texture_),
                   gfx::GetDxTexHeight(texture_), colour, 0, kTalkBackgroundPriority, 1);
}

}  // namespace talk
