// Small character-data lists and cut data built in memory for the reader,
// playback and drawing tests.
#pragma once

#include <initializer_list>

#include "gfx/chara_sprite.h"
#include "chardata/mrv6_file.h"
#include "gfx/pat_file.h"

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
inline chardata::Mrv6Pattern* AddPattern(chardata::Mrv6DataList* list, int32_t n, std::initializer_list<FrameSpec> frames,
                               const char* name = nullptr) {
  auto* p = new chardata::Mrv6Pattern();
  if (name != nullptr) p->name = name;
  for (const FrameSpec& s : frames) {
    chardata::Mrv6Frame& f = p->frame_store.emplace_back();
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

// A page (without a texture) and a w x h part on it shown by `slot`; every
// slot shows its part as an image, as in a file without rect sets.
inline gfx::PatPart* AddPart(gfx::CPatData* d, int32_t slot, int32_t w, int32_t h) {
  if (d->pages.empty()) d->pages.push_back(new gfx::PatPage());
  if (d->rect_sets.empty()) d->AddDefaultRectSet();
  auto* part = new gfx::PatPart();
  part->w = part->draw_w = w;
  part->h = part->draw_h = h;
  d->parts.push_back(part);
  d->part_slots[slot] = static_cast<int32_t>(d->parts.size()) - 1;
  return part;
}

// Pattern `cell` of the cut data, its placement `at` showing the part of
// `slot`; the placement is returned for the test to move.
inline gfx::PatPlacement* AddPlacement(gfx::CPatData* d, int32_t cell, int32_t slot, int32_t at = 0) {
  gfx::PatPattern*& pat = d->patterns[static_cast<size_t>(cell)];
  if (pat == nullptr) pat = new gfx::PatPattern();
  delete pat->placements[at];
  pat->placements[at] = new gfx::PatPlacement();
  pat->placements[at]->part_slot = slot;
  return pat->placements[at];
}

// Pattern 0 of the list: one frame whose layer `layer` shows part pattern
// `cell`.
inline chardata::Mrv6Frame& AddPartLayerPattern(chardata::Mrv6DataList* list, int32_t layer, int32_t cell) {
  auto* p = new chardata::Mrv6Pattern();
  chardata::Mrv6Frame& f = p->frame_store.emplace_back();
  f.image.layers[layer].kind = 1;
  f.image.layers[layer].cell = static_cast<int16_t>(cell);
  p->frames.push_back(&f);
  delete list->patterns[0];
  list->patterns[0] = p;
  return f;
}

// A draw of the list over the cut data with every layer in white.
inline void InitPartDrawParam(gfx::CharaDrawParam* param, const chardata::Mrv6DataList* list, const gfx::CPatData* parts,
                              const gfx::Mrv6FrameDrawInfo* info) {
  gfx::InitCharaDrawParam(param);
  for (auto& l : param->layers) l.colour = 0xFFFFFFFFu;
  param->patterns = list;
  param->parts = parts;
  param->frameInfo = info;
}

}  // namespace mrv6test
