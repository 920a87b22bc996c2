// Public header of src/scene (namespace scene).
// The now-loading overlay that scenes show while a loader thread works: an
// optional opaque black cover over the 1280 x 720 screen (an untextured quad
// on the default draw list, screen scaling on) and, from the 21st
// frame after a restart, a looping "loading" animation in the lower right
// corner that fades in over 15 frames.
#pragma once

#include <cstdint>

#include "scene/part_anime_manager.h"

namespace scene {

class CNowLoading {
 public:
  CNowLoading() = default;
  virtual ~CNowLoading();
  CNowLoading(const CNowLoading&) = delete;
  CNowLoading& operator=(const CNowLoading&) = delete;

  // Once: builds the animation over "./grpdat/System/nowloading.pat".
  void Load();
  // Builds the same animation over data the caller already has (tests, tools).
  void LoadWith(CPaniData* cutData);
  void Restart();
  // What a scene does when its loader starts: the picture is read on first
  // use, the screen is covered and the overlay starts over.
  void Start();
  // What a wait over a running screen does (an online battle's frame the
  // other side has not sent, a network screen's wait): the animation at
  // once, past its fade-in at full strength, with no black cover (the
  // screen behind it is what is waited on). The frame counter starts at
  // kShownFrame.
  void StartShown();
  static constexpr int32_t kShownFrame = 1107;
  void Update();
  void Draw();

  int32_t loaded = 0;
  int32_t frame_counter = 0;
  int32_t alpha = 0;
  int32_t anime_priority = 100;
  int32_t cover_priority = 0;
  int32_t cover_flag = 1;
  int32_t fade_started = 0;
  CPaniData* cut_data = nullptr;  // owned
  CPaniData_AnimeManager set;

 private:
  void RestartAnime();
};

CNowLoading& GetNowLoading();

}  // namespace scene
