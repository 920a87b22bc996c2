// Small character-data lists built in memory for the reader, playback and
// drawing tests.
#pragma once

#include <initializer_list>

#include "gfx/mrv6_file.h"

namespace mrv6test {

struct FrameSpec {
  uint16_t duration = 1;
  uint8_t end_action = 1;
  uint8_t flags = 0;
  int16_t jump = 0;
  int16_t landing = 0;
  int16_t loop_count = 0;
  int16_t loop_exit = 0;
  int16_t cell = 0;
};

// Adds pattern n with the given frames (individual form).
inline Mrv6Pattern* AddPattern(Mrv6DataList* list, int32_t n, std::initializer_list<FrameSpec> frames,
                               const char* name = nullptr) {
  auto* p = new Mrv6Pattern();
  if (name != nullptr) p->name = name;
  for (const FrameSpec& s : frames) {
    Mrv6Frame& f = p->frame_store.emplace_back();
    f.image.duration = s.duration;
    f.image.end_action = s.end_action;
    f.image.flags_ex = s.flags;
    f.image.jump_target = s.jump;
    f.image.landing_target = s.landing;
    f.image.loop_count = s.loop_count;
    f.image.loop_exit_target = s.loop_exit;
    f.image.layers[0].cell = s.cell;
    p->frames.push_back(&f);
  }
  delete list->patterns[static_cast<size_t>(n)];
  list->patterns[static_cast<size_t>(n)] = p;
  return p;
}

}  // namespace mrv6test
