// Part-animation state images: any bytes load or are refused without harm,
// and a loaded set saves, loads and saves to the same bytes and plays on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scene/part_anime_manager.h"

using namespace scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Sound items go to the sound layer, which has no lists here and drops them.
  CPaniData_AnimeManager m;
  // A small set for play-state images to land in.
  for (int i = 0; i < 2; ++i) {
    CPaniData_Anime* a = m.Add(nullptr, "a");
    a->AddFrame("x", 0.1f);
    a->AddTag("t");
    a->AddTagJump("t");
  }
  const size_t used = m.LoadState(data, size);
  if (used > size) std::abort();
  if (used == 0) return 0;
  std::vector<uint8_t> first;
  m.SaveState(&first, data[0] != 0);
  CPaniData_AnimeManager again;
  if (data[0] != 0) {
    for (size_t i = 0; i < m.Count(); ++i) again.Add(nullptr, "a");
  }
  if (again.LoadState(first.data(), first.size()) != first.size()) std::abort();
  std::vector<uint8_t> second;
  again.SaveState(&second, data[0] != 0);
  if (second != first) std::abort();
  for (int i = 0; i < 8; ++i) {
    m.Update();
    m.Render();
  }
  return 0;
}
