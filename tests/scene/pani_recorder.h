// What the part-animation tests hand the player: cut data with named cells,
// and a recorder of the draws it asks for (its sounds go to the sound layer,
// whose request log the tests read).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/pat_file.h"
#include "scene/part_anime.h"

namespace pani_test {

// Cut data with the named cells at indexes 0, 1, 2, ...
inline gfx::CPatData* MakeCells(const std::vector<std::string>& names) {
  auto* data = new gfx::CPatData();
  for (size_t i = 0; i < names.size(); ++i) {
    auto* p = new gfx::PatPattern();
    std::snprintf(p->name, sizeof(p->name), "%s", names[i].c_str());
    data->patterns[i] = p;
  }
  return data;
}

struct Recorder {
  std::vector<scene::PaniDrawRequest> draws;
  static void Draw(const scene::PaniDrawRequest& r, void* self) { static_cast<Recorder*>(self)->draws.push_back(r); }
};

}  // namespace pani_test
