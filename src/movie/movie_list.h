// Public header of src/movie (namespace movie).
// The movie list ("./Movie/appmovie.txt") and movie playback on screen: a
// movie is picked by index, started, its frames copied into a texture every
// frame and drawn over the whole 1280 x 720 screen until it finishes.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/dx_texture.h"

namespace movie {

inline constexpr const char* kMovieListPath = "./Movie/appmovie.txt";
inline constexpr int32_t kMovieFileChars = 64;  // with the terminating zero

struct MovieEntry {
  char file[kMovieFileChars] = {};
  int32_t volume = 10000;
};

// The application branch flag (set by the shell at start-up from the
// storefront's branch): while set no movie is selected. Off at start.
void SetAppBranchFlag(bool on);
bool GetAppBranchFlag();

// The list file's entries; an unreadable text gives none.
std::vector<MovieEntry> ParseMovieList(const char* text);
// The linear volume of an entry (0..10000; negative means silence).
int32_t MovieLinearVolume(int32_t percent, int32_t level, int32_t entry_volume);
// Linear 0..10000 to hundredths of a decibel.
int32_t LinearToHundredthsDb(int32_t linear);

// Both textures of the playing movie.
class CMovieTexture {
 public:
  gfx::DxTexHandle display = nullptr;
  gfx::DxTexHandle frame = nullptr;
  void Release();
};

class CAppCliMovieManager {
 public:
  static CAppCliMovieManager* Get();  // null before the first LoadList
  static void LoadList();
  static void Delete();

  bool Select(int32_t index);
  int32_t Open(const char* name);
  void Start();
  void StartCurrent();
  void UpdateFrame();
  bool IsFinishedFlag() const { return finished_ != 0; }
  static bool IsFinished();

  const std::vector<MovieEntry>& entries() const { return entries_; }
  int32_t selected() const { return selected_; }
  int32_t volume() const { return volume_; }
  bool loaded() const { return loaded_ != 0; }
  bool started() const { return started_ != 0; }
  int32_t priority() const { return priority_; }
  const CMovieTexture& textures() const { return textures_; }

 private:
  friend void ReleaseMovieTexture();
  friend void DrawMovieFrame();
  void ReleaseAll();

  CMovieTexture textures_;
  int32_t priority_ = 0;
  int32_t volume_ = 10000;
  int32_t loaded_ = 0;
  int32_t started_ = 0;
  int32_t reserved_ = 0;
  int32_t finished_ = 0;
  std::vector<MovieEntry> entries_;
  int32_t selected_ = -1;
};

void ReleaseMovieTexture();
// Queues the full-screen quad of the movie (while started and playing).
void DrawMovieFrame();

}  // namespace movie
