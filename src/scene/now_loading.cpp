/*
 * Runs one shared loading overlay: a looping part animation over owned pattern data, plus an
 * optional black cover. Start loads on first use and restarts the overlay. Update steps the
 * animation and derives its alpha from frame_counter, so the fade advances only through Update;
 * Draw queues what the flags allow.
 */
#include "scene/now_loading.h"

#include "gfx/draw_list.h"

namespace scene {

namespace {
constexpr uint32_t kCoverColour = 0xFF000000u;
}  // namespace

CNowLoading::~CNowLoading() {
  // The animation in the set was built over cut_data, so the set is finalized before that data is
  // deleted.
  set.Finalize();
  delete cut_data;
  cut_data = nullptr;
  loaded = 0;
  fade_started = 0;
}

void CNowLoading::Load() {
  if (loaded) return;
  auto* data = new CPaniData();
  data->Load("./grpdat/System/nowloading.pat");
  LoadWith(data);
}

// Takes ownership either way: when already loaded, the passed data is deleted and the caller must
// not use it again. Null data still counts as loaded, with no animation.
void CNowLoading::LoadWith(CPaniData* cutData) {
  if (loaded) {
    delete cutData;
    return;
  }
  cut_data = cutData;
  if (cut_data != nullptr) {
    cut_data->SetPosition(0, 0);
    CPaniData_Anime* a = set.Add(cut_data, "data");
    a->ReserveItems(8);
    a->AddTag("Loop");
    static const char* const kCells[] = {"loading00", "loading01", "loading02", "loading03",
                                         "loading04", "loading05", "loading06", "loading07"};
    for (const char* cell : kCells) a->AddFrame(cell, 0.33333334f);
    a->AddModeTagJump("Loop", 0, 0);
    a->SetPrio(anime_priority);
    a->SetView(1);
  }
  loaded = 1;
  frame_counter = 0;
  cover_flag = 1;
  fade_started = 0;
  RestartAnime();
}

void CNowLoading::RestartAnime() {
  if (!loaded) return;
  set.Reset();
  if (CPaniData_Anime* a = set.FindByName("data")) {
    a->SetPrio(anime_priority);
    a->colour &= 0x00FFFFFFu;
  }
}

void CNowLoading::Restart() {
  frame_counter = 0;
  fade_started = 0;
  RestartAnime();
}

void CNowLoading::Start() {
  Load();
  cover_flag = 1;
  Restart();
}

// Does not load. Loading afterwards would clear fade_started and turn the cover back on.
void CNowLoading::StartShown() {
  frame_counter = kShownFrame;
  alpha = 0;
  cover_flag = 0;
  // A restart's cleared fade flag would keep the animation hidden for good
  // at this counter (the fade-in ramp is long past): it is set instead.
  fade_started = 1;
  RestartAnime();
}

void CNowLoading::Update() {
  if (loaded) set.Update();
  const int32_t n = frame_counter;
  if (n >= 21 && n <= 35) {
    fade_started = 1;
    // Ramps from 15 at n = 21 (255 / 16) to 239 at n = 35 (15 * 255 / 16); from 36 on the other
    // branch holds 255.
    alpha = (n - 20) * 255 / 16;
  } else {
    alpha = fade_started ? 255 : 0;
  }
  if (loaded) {
    if (CPaniData_Anime* a = set.FindByName("data"))
      a->colour = (a->colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
  }
  ++frame_counter;
}

void CNowLoading::Draw() {
  if (fade_started && loaded) {
    if (cut_data != nullptr) cut_data->SetPosition(1140, 626);
    set.Render();
  }
  if (cover_flag) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kCoverColour, kCoverColour, kCoverColour, kCoverColour, cover_priority,
                       1);
  }
}

CNowLoading& GetNowLoading() {
  static CNowLoading overlay;
  return overlay;
}

}  // namespace scene
