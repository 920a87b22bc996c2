// src/talk (namespace talk): the talk's still pictures: the background and
// the event pictures.
//
// A picture layer holds one picture centred on the screen at its own size
// that fades in when shown and fades out (and is released once still) when
// hidden. The background ("BattleRes/talk/st_bg") lies behind everything
// else of the talk; the three event pictures ("BattleRes/talk/st_ev") lie
// at the priority their size code gives. Frame counts come from the frames
// code of the script's preset. Game thread.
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
inline constexpr const char* kTalkEventCgFolder = "BattleRes/talk/st_ev";
inline constexpr int32_t kTalkBackgroundPriority = 256;
inline constexpr int32_t kTalkEventCgSlots = 3;
// An event picture's priority by its size code: 0 over the message window,
// 1 to 3 ever further behind it; other codes 0.
int32_t TalkEventCGPriority(int32_t size_code);

class CTalkPictureLayer {
 public:
  CTalkPictureLayer() = default;
  ~CTalkPictureLayer() { Release(); }
  CTalkPictureLayer(const CTalkPictureLayer&) = delete;
  CTalkPictureLayer& operator=(const CTalkPictureLayer&) = delete;

  // Loads "<folder>/<name>" (false, with what was shown kept, when it
  // cannot be read) and fades it in from opaque or clear over `frames`.
  bool ShowIn(const char* folder, const std::string& name, int32_t frames, bool opaque_start, int32_t priority);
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
  int32_t Priority() const { return priority_; }

 private:
  int32_t priority_ = 0;
  gfx::DxTexHandle texture_ = nullptr;
  std::string name_;
  core::EasingTimer timer_;
  int32_t from_ = 255;
  int32_t to_ = 255;
  bool release_when_still_ = false;
};

// A missing or unreadable picture named on stderr (a run without a device
// loads none and names none).
void ReportTalkPictureNotLoaded(const char* folder, const std::string& name);

}  // namespace talk
