// The now-loading overlay that scenes show while a loader thread works: an
// optional opaque black cover over the 1280 x 720 screen and, from the 21st
// frame after a restart, a looping "loading" animation in the lower right
// corner that fades in over 15 frames.
#pragma once

#include <cstdint>

#include "scene/part_anime_manager.h"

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

// Where the black cover goes: the default queues an untextured quad on the
// default draw list with screen scaling on.
using NowLoadingCoverHook = void (*)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority,
                                     void* context);
void NowLoading_SetCoverHook(NowLoadingCoverHook hook, void* context);
