// Public header of src/scene (namespace scene).
// An ordered, named set of part animations that is updated and drawn as a
// group, and its state image: the full image rebuilds animations, items and
// names; the play-state image carries only the play state of the animations
// already present (the battle writes it into its own state image).
//
// Image layout: integers big-endian 32-bit, floats as their four bytes in
// little-endian order, strings as a 32-bit big-endian byte count and the
// bytes. The full image names each animation's data set by a 32-bit word
// that is meaningful only inside the running process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/part_anime.h"

namespace scene {

class CPaniData_AnimeManager {
 public:
  CPaniData_AnimeManager() = default;
  virtual ~CPaniData_AnimeManager();
  CPaniData_AnimeManager(const CPaniData_AnimeManager&) = delete;
  CPaniData_AnimeManager& operator=(const CPaniData_AnimeManager&) = delete;

  CPaniData_Anime* Add(CPaniData* data, const char* name);
  int32_t FindIndex(const char* name) const;
  CPaniData_Anime* FindByName(const char* name) const;
  void SetMode(int32_t m);
  void Update();
  void Render();
  void Reset();
  void Finalize();
  void Reserve(size_t n);
  // The set drawn in one priority bucket (renderPriority not -1), ordered by
  // the animations' own priorities when scale is negative.
  void RenderSorted(float scale, int32_t renderPriority);
  void ClearDrawLinks();
  // Every animation's colour := colour (the stage's current colour word).
  void SetAllColours(uint32_t colour);

  // Appends the image to out; returns the number of bytes written.
  size_t SaveState(std::vector<uint8_t>* out, bool playOnly) const;
  size_t SaveStatePlay(std::vector<uint8_t>* out) const { return SaveState(out, true); }
  size_t SaveStateFull(std::vector<uint8_t>* out) const { return SaveState(out, false); }
  // Reads an image of at most size bytes; returns the number of bytes read,
  // or 0 (manager untouched) when the image is short or malformed, or when a
  // play-state image does not fit the animations present.
  size_t LoadState(const uint8_t* in, size_t size);

  size_t Count() const { return animations.size(); }
  CPaniData_Anime* At(size_t i) const { return i < animations.size() ? animations[i] : nullptr; }
  const std::string& NameAt(size_t i) const { return names[i]; }

  std::vector<CPaniData_Anime*> animations;  // owned
  std::vector<std::string> names;
  int32_t frame_counter = 0;
  int32_t fade_threshold = 0;
  int32_t fade_level = 0;
  uint8_t override_byte = 0;
};

// The animation of that name, or a shared inert animation when the name is
// absent, so script calls on it change nothing on screen.
CPaniData_Anime* GetCAnime(CPaniData_AnimeManager* manager, const char* name);
CPaniData_Anime* GetDummyAnime();

// Adds an animation named name bound to data, with room for reserve items.
CPaniData_Anime* AddNamedAnime(CPaniData_AnimeManager* set, CPaniData* data, const char* name, int32_t reserve);
// Appends count frame items named by the printf pattern with first + i, each
// frames / 60 seconds long.
void AddAnimeFramesByFormat(CPaniData_Anime* anime, const char* pattern, int32_t first, int32_t count, int32_t frames);
// Restarts animation i keeping its position; sets its visible word. Both do
// nothing outside the set or on an empty slot.
void PaniSet_ResetKeepPosition(CPaniData_AnimeManager* set, int32_t i);
void PaniSet_SetVisible(CPaniData_AnimeManager* set, int32_t i, bool visible);

}  // namespace scene
