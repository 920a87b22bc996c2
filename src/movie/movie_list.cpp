/*
 * Reads the list of playable movies and carries one of them from its file to the screen. LoadList
 * makes the single manager, Select opens an entry and creates two textures of equal size, and
 * Start works out the volume and runs the movie. After that UpdateFrame refreshes the display
 * texture and DrawMovieFrame queues it. The movie itself is the global one of the movie player, so
 * releasing the manager's textures destroys it too. `loaded_` and `started_` gate the steps:
 * nothing runs before a successful Open, and a running movie is not started twice.
 */
#include "movie/movie_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "core/game_file.h"
#include "core/ini_file.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "movie/movie_player.h"

using namespace audio;
using namespace core;

namespace movie {
namespace {

bool g_app_branch = false;
CAppCliMovieManager* g_manager = nullptr;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr uint32_t kManagedPool = 1;
constexpr uint32_t kSystemMemoryPool = 2;

// The list is small; a "datamax" far beyond any real list is a broken file,
// not a reason to walk a billion sections.
constexpr int32_t kMaxMovies = 1000;

std::vector<MovieEntry> ReadMovieEntries(CIniFile& ini) {
  std::vector<MovieEntry> entries;
  const int32_t count = ini.GetInt("data", "datamax", 0);
  if (count < 1) return entries;
  if (count > kMaxMovies) {
    std::fprintf(stderr, "movie list: datamax %d is more than %d; the rest are left out\n", count, kMaxMovies);
  }
  for (int32_t i = 0; i < count && i < kMaxMovies; ++i) {
    char section[16];
    // Index 7 reads section "data_07" and index 100 reads "data_100"; with the cap of 1000 the
    // longest name has 8 characters.
    std::snprintf(section, sizeof(section), "data_%02d", i);
    MovieEntry e;
    ini.GetString(section, "File", e.file, sizeof(e.file));
    e.volume = ini.GetInt(section, "Volume", 10000);
    // An entry without a file name is kept as well, so an index stays equal to its section number;
    // Open refuses the empty name later.
    entries.push_back(e);
  }
  return entries;
}

}  // namespace

void SetAppBranchFlag(bool on) { g_app_branch = on; }
bool GetAppBranchFlag() { return g_app_branch; }

std::vector<MovieEntry> ParseMovieList(const char* text) {
  if (text == nullptr) return {};
  CIniFile ini;
  if (!ini.LoadFromMemory(text)) return {};
  return ReadMovieEntries(ini);
}

// The fraction is dropped before scaling by 100: percent 50 and level 75 give 37.5, then 37, then
// 3700, and an entry volume of 5000 halves that to 1850.
int32_t MovieLinearVolume(int32_t percent, int32_t level, int32_t entry_volume) {
  const float x = static_cast<float>(percent) / 100.0f * static_cast<float>(level);
  int32_t whole = 0;
  // The bound of a million keeps both the cast and the multiplication by 100 within int32_t.
  if (!std::isnan(x)) whole = static_cast<int32_t>(std::fmax(std::fmin(x, 1.0e6f), -1.0e6f));
  int32_t linear = whole * 100;
  if (linear > 10000) linear = 10000;
  if (entry_volume != 10000) {
    linear = static_cast<int32_t>(static_cast<float>(linear) * (static_cast<float>(entry_volume) / 10000.0f));
  }
  return linear;
}

// 5000 gives -999 and 1000 gives -3320. Values 1 to 9 come out below -10000, which
// CDxDShowMovie::SetVolume clamps.
int32_t LinearToHundredthsDb(int32_t linear) {
  if (linear <= 0) return -10000;
  if (linear >= 10000) return 0;
  return static_cast<int32_t>(3320.0 * std::log10(static_cast<double>(linear) / 10000.0));
}

void CMovieTexture::Release() {
  DestroyMovie();
  if (display != nullptr) gfx::DeleteDxTexture(display);
  if (frame != nullptr) gfx::DeleteDxTexture(frame);
  display = nullptr;
  frame = nullptr;
}

CAppCliMovieManager* CAppCliMovieManager::Get() { return g_manager; }

void CAppCliMovieManager::LoadList() {
  if (g_manager == nullptr) g_manager = new CAppCliMovieManager();
  // Emptied before loading, so a list file that cannot be read leaves no entries instead of the
  // old ones.
  g_manager->entries_.clear();
  CIniFile ini;
  if (!ini.Load(kMovieListPath)) return;
  g_manager->entries_ = ReadMovieEntries(ini);
}

void CAppCliMovieManager::Delete() {
  if (g_manager == nullptr) return;
  // CMovieTexture has no destructor: deleting the manager alone would leave its textures and the
  // global movie behind.
  g_manager->ReleaseAll();
  delete g_manager;
  g_manager = nullptr;
}

void CAppCliMovieManager::ReleaseAll() {
  textures_.Release();
  loaded_ = 0;
  started_ = 0;
  finished_ = 0;
  selected_ = -1;
}

bool CAppCliMovieManager::Select(int32_t index) {
  if (g_app_branch) return false;
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const bool ok = Open(entries_[static_cast<size_t>(index)].file) != 0;
  // Stored after Open because Open may call ReleaseAll, which resets it to -1. A failed Open
  // stores it too, but `loaded_` is then 0 and StartCurrent does nothing.
  selected_ = index;
  return ok;
}

int32_t CAppCliMovieManager::Open(const char* name) {
  if (loaded_ != 0) ReleaseAll();
  if (name == nullptr || name[0] == '\0') return 0;
  void* window = gfx::GetD3DWindow();
  CreateMovie(window);
  const std::string host = DataRootPath(std::string(name) + ".wmv");
  CDxDShowMovie* m = GetMovie();
  const int32_t hr = m->LoadFile(host.c_str());
  // Only negative codes are failures; kAudioNotRendered is positive, so a file without sound still
  // plays.
  if (hr < 0) {
    ReleaseAll();
    return 0;
  }
  SetMovieNotifyWindow(window);
  vrk::GpuTexture* display = gfx::CreateD3DTexture(static_cast<uint32_t>(m->width), static_cast<uint32_t>(m->height), 0,
                                                   static_cast<uint32_t>(m->format), kManagedPool);
  // Asks for the format the display texture really got, since UpdateFrame copies rows between the
  // two byte for byte.
  vrk::GpuTexture* frame =
      display != nullptr ? gfx::CreateD3DTexture(static_cast<uint32_t>(m->width), static_cast<uint32_t>(m->height), 0,
                                                 display->Format(), kSystemMemoryPool)
                         : nullptr;
  if (display == nullptr || frame == nullptr) {
    // Without textures nothing could be shown: the movie is given up.
    std::fprintf(stderr, "movie: no texture for %s\n", name);
    // `textures_` does not hold these yet, so ReleaseAll would not release them.
    if (display != nullptr) display->Release();
    if (frame != nullptr) frame->Release();
    ReleaseAll();
    return 0;
  }
  textures_.display = gfx::CreateDxTexture(display, m->width, m->height);
  textures_.frame = gfx::CreateDxTexture(frame, m->width, m->height);
  loaded_ = 1;
  return 1;
}

void CAppCliMovieManager::Start() {
  if (selected_ < 0) {
    volume_ = 0;
  } else if (!IsSoundAudible()) {
    // A negative entry volume means silence: a linear 3700 becomes -3700, which
    // LinearToHundredthsDb turns into -10000.
    volume_ = -10000;
  } else {
    volume_ = entries_[static_cast<size_t>(selected_)].volume;
  }
  StartCurrent();
}

void CAppCliMovieManager::StartCurrent() {
  if (loaded_ == 0 || started_ != 0) return;
  const SoundOptionPercents options = GetSoundOptionPercents();
  const int32_t percent = options.master, level = options.movie;
  SetMovieVolume(LinearToHundredthsDb(MovieLinearVolume(percent, level, volume_)));
  ClearMovieLoop();
  RunMovie();
  // IsMoviePlaying can clear this flag but not set it, so without this line the first UpdateFrame
  // would report the movie finished.
  SetMoviePlayingFlag(true);
  started_ = 1;
  finished_ = 0;
}

void CAppCliMovieManager::UpdateFrame() {
  if (started_ == 0) return;
  // This call also decodes and feeds the sound. At the end `started_` stays set, so DrawMovieFrame
  // keeps showing the last picture until ReleaseAll.
  if (!IsMoviePlaying()) {
    finished_ = 1;
    return;
  }
  vrk::GpuTexture* frame = gfx::GetDxTexTexture(textures_.frame);
  vrk::GpuTexture* display = gfx::GetDxTexTexture(textures_.display);
  if (frame == nullptr || display == nullptr) return;
  // Fails as well while the frame index has not moved on; the display texture then keeps its
  // picture.
  if (CopyMovieFrame(frame) != kS_OK) return;
  // Same size and format: the frame texture's rows go over as they are.
  vrk::LockedRect src{}, dst{};
  if (frame->LockRect(&src) != vrk::kGpuOk) return;
  if (display->LockRect(&dst) == vrk::kGpuOk) {
    // The pitches may differ; the smaller one keeps the copy inside both rows.
    const size_t row = static_cast<size_t>(std::min(src.pitch, dst.pitch));
    for (uint32_t y = 0; y < frame->Height() && y < display->Height(); ++y) {
      std::memcpy(static_cast<uint8_t*>(dst.bits) + y * static_cast<size_t>(dst.pitch),
                  static_cast<const uint8_t*>(src.bits) + y * static_cast<size_t>(src.pitch), row);
    }
    display->UnlockRect();
  }
  frame->UnlockRect();
}

bool CAppCliMovieManager::IsFinished() { return g_manager == nullptr || g_manager->finished_ != 0; }

void ReleaseMovieTexture() {
  if (g_manager != nullptr) g_manager->ReleaseAll();
}

void DrawMovieFrame() {
  CAppCliMovieManager* m = g_manager;
  if (m == nullptr || m->started_ == 0 || m->textures_.display == nullptr) return;
  CDxDShowMovie* movie = GetMovie();
  if (movie == nullptr) return;
  const uint8_t filter = gfx::SetDrawFilter(2);
  (void)filter;
  // The frames are bottom-up, so a negative source height turns the picture upright: a 480-line
  // movie is read from row 478 with height -480.
  gfx::DrawTexQuad(nullptr, m->textures_.display, 0, 0, kScreenWidth, kScreenHeight, 0, movie->height - 2,
                   movie->width, -movie->height, 0xFFFFFFFFu, 0, m->priority_, 0);
  gfx::SetDrawFilter(1);
}

}  // namespace movie
