// src/talk (namespace talk): the talk's background picture.
//
// One picture from "BattleRes/talk/st_bg" behind everything else of the
// talk, centred on the screen and stretched over it, that fades in when
// shown and fades out (and is released once still) when hidden. Frame
// counts come from the frames code of the script's preset. Game thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/easing_timer.h"
#include "gfx/dx_texture.h"

namespace talk {

// A frames code's frames: 0 and 1 give 30, 2 none, 3 and 4 the two values
// the caller gives (60 and 120 by default), 5 180, 6 240, the rest 1.
int32_t TalkFramesCode(int32_t code, int32_t three = 60, int32_t four = 120);

inline constexpr const char* kTalkBackgroundFolder = "BattleRes/talk/st_bg";
inline constexpr int32_t kTalkBackgroundPriority = 256;

class CTalkBG {
 public:
  CTalkBG() = default;
  ~CTalkBG() { Release(); }
  CTalkBG(const CTalkBG&) = delete;
  CTalkBG& operator=(const CTalkBG&) = delete;

  // Loads the picture (false, with what was shown kept, when it cannot be
  // read) and fades it in from opaque or clear over `frames`.
  bool ShowIn(const std::string& name, int32_t frames, bool opaque_start);
  // Fades it out over `frames` (to clear, or staying opaque) and releases
  // it once still; false without a picture.
  bool FadeOut(int32_t frames, bool opaque_end);
  void Release();
  // One frame of the fade.
  void Step();
  void Draw() const;

  bool Loaded() const { return texture_ != nullptr; }
  bool IsStill() const { return timer_.frame >= timer_.length; }
  // The opacity now, 0 to 255.
  int32_t Alpha() const;
  const std::string& Name() const { return name_; }

 private:
  gfx::DxTexHandle texture_ = nullptr;
  std::string name_;
  core::EasingTimer timer_;
  int32_t from_ = 255;
  int32_t to_ = 255;
  bool release_when_still_ = false;
};

}  // namespace talk
