// What the part-animation tests hand the player: cut data with named cells,
// and a recorder of the draws and sounds it asks for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/pat_file.h"
#include "scene/part_anime.h"

namespace pani_test {

// Cut data with the named cells at indexes 0, 1, 2, ...
inline CPatData* MakeCells(const std::vector<std::string>& names) {
  auto* data = new CPatData();
  for (size_t i = 0; i < names.size(); ++i) {
    auto* p = new PatPattern();
    std::snprintf(p->name, sizeof(p->name), "%s", names[i].c_str());
    data->patterns[i] = p;
  }
  return data;
}

struct Recorder {
  std::vector<PaniDrawRequest> draws;
  std::vector<int32_t> sounds;
  static void Draw(const PaniDrawRequest& r, void* self) { static_cast<Recorder*>(self)->draws.push_back(r); }
  static void Sound(int32_t id, void* self) { static_cast<Recorder*>(self)->sounds.push_back(id); }
};

}  // namespace pani_test
