#include "gfx/part_layers.h"

#include <algorithm>
#include <vector>

#include "gfx/chara_sprite.h"

namespace {
Mrv6DrawHook g_hooks[4] = {};

uint32_t LerpChannels(uint32_t a, uint32_t b, float s, bool with_alpha) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const int32_t x = static_cast<int32_t>((a >> sh) & 0xFF), y = static_cast<int32_t>((b >> sh) & 0xFF);
    const int32_t v = (sh == 24 && !with_alpha) ? 0 : x + static_cast<int32_t>(static_cast<float>(y - x) * s);
    r |= static_cast<uint32_t>(v & 0xFF) << sh;
  }
  return r;
}
}  // namespace

int32_t Mrv6Parts_GetOrder(const CPatData* parts, PatPattern* pattern) {
  if (parts == nullptr || pattern == nullptr) return 0;
  if (pattern->order_count >= 0) return pattern->order_count;
  std::vector<uint8_t> slots;
  for (int32_t s = 0; s < kPatPlacementSlots; ++s) {
    const PatPlacement* p = pattern->placements[s];
    if (p == nullptr) continue;
    const PatPart* part = parts->PartAtSlot(p->part_slot);
    if (part == nullptr || parts->PageAt(part->page) == nullptr) continue;
    slots.push_back(static_cast<uint8_t>(s));
  }
  std::stable_sort(slots.begin(), slots.end(), [pattern](uint8_t x, uint8_t y) {
    return pattern->placements[x]->priority < pattern->placements[y]->priority;
  });
  std::copy(slots.begin(), slots.end(), pattern->order);
  pattern->order_count = static_cast<int32_t>(slots.size());
  return pattern->order_count;
}

uint32_t Mrv6Part_TintColour(uint8_t c) {
  return 0xFFDC0000u | static_cast<uint32_t>(128 + (255 - c) % 128) << 8 | static_cast<uint32_t>(128 + c % 128);
}

uint32_t Mrv6Part_LerpColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerColour, bool tint,
                             uint8_t paletteByte) {
  uint32_t c = a.colour;
  if (b != nullptr && t != 1.0f) c = t == 0.0f ? b->colour : LerpChannels(a.colour, b->colour, 1.0f - t, true);
  uint32_t mod = layerColour;
  if (tint && paletteByte != 0) mod = Mrv6_ColourProduct(mod, Mrv6Part_TintColour(paletteByte));
  return Mrv6_ColourProduct(c, mod);
}

uint32_t Mrv6Part_AddColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerAdd) {
  uint32_t c = a.add_colour;
  if (b != nullptr && t != 1.0f) {
    const float s = 1.0f - t;
    c = s == 1.0f ? b->add_colour : LerpChannels(a.add_colour, b->add_colour, s, false);
  }
  if (a.blend == 1 && c == 0) return 0;
  if (c == layerAdd) return c;
  uint32_t r = c & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8)
    r |= std::min<uint32_t>(255, ((c >> sh) & 0xFF) + ((layerAdd >> sh) & 0xFF)) << sh;
  return r;
}

void Mrv6_SetDrawHook(Mrv6DrawHook function, int32_t slot) {
  if (slot >= 0 && slot < 4) g_hooks[slot] = function;
}

int32_t Mrv6_CallDrawHook(int32_t slot, void* argument) {
  if (slot < 0 || slot >= 4 || g_hooks[slot] == nullptr) return 0;
  return g_hooks[slot](argument);
}
