#include <gtest/gtest.h>

#include "gfx/part_layers.h"

TEST(PartLayers, DrawOrderByPriorityOnlyForDrawableParts) {
  CPatData d;
  d.pages.push_back(new PatPage());
  for (int i = 0; i < 2; ++i) {
    auto* part = new PatPart();
    part->w = part->h = 4;
    part->page = i;  // part 1 names a page that does not exist
    d.parts.push_back(part);
    d.part_slots[10 + i] = i;
  }
  PatPattern pat;
  const int32_t prio[4] = {5, 1, 3, 0};
  for (int s = 0; s < 4; ++s) {
    pat.placements[s] = new PatPlacement();
    pat.placements[s]->priority = prio[s];
    pat.placements[s]->part_slot = s == 3 ? 11 : 10;
  }
  EXPECT_EQ(Mrv6Parts_GetOrder(&d, &pat), 3);
  EXPECT_EQ(pat.order[0], 1);
  EXPECT_EQ(pat.order[1], 2);
  EXPECT_EQ(pat.order[2], 0);
  pat.placements[0]->priority = -9;  // the cached order stays
  EXPECT_EQ(Mrv6Parts_GetOrder(&d, &pat), 3);
  EXPECT_EQ(pat.order[0], 1);
}

TEST(PartLayers, ColoursAndHooks) {
  PatPlacement a, b;
  a.colour = 0xFF000000u;
  b.colour = 0x80FF0000u;
  EXPECT_EQ(Mrv6Part_LerpColour(a, &b, 0.0f, 0xFFFFFFFFu, false, 0), 0x80FF0000u);
  EXPECT_EQ(Mrv6Part_LerpColour(a, &b, 1.0f, 0xFFFFFFFFu, false, 0), 0xFF000000u);
  EXPECT_EQ(Mrv6Part_LerpColour(a, &b, 0.5f, 0xFFFFFFFFu, false, 0), 0xC07F0000u);
  EXPECT_EQ(Mrv6Part_LerpColour(a, nullptr, 0.5f, 0x80FFFFFFu, false, 0), 0x80000000u);
  EXPECT_EQ(Mrv6Part_TintColour(3), 0xFFDCFC83u);
  a.colour = 0xFFFFFFFFu;
  EXPECT_EQ(Mrv6Part_LerpColour(a, nullptr, 1.0f, 0xFFFFFFFFu, true, 3), 0xFFDCFC83u);
  // Add colours: equal to the layer's is not doubled; additive with 0 stays 0.
  a.add_colour = 0x00102030u;
  EXPECT_EQ(Mrv6Part_AddColour(a, nullptr, 1.0f, 0x00102030u), 0x00102030u);
  EXPECT_EQ(Mrv6Part_AddColour(a, nullptr, 1.0f, 0x00F01010u), 0x00FF3040u);
  a.add_colour = 0;
  a.blend = 1;
  EXPECT_EQ(Mrv6Part_AddColour(a, nullptr, 1.0f, 0x00F01010u), 0u);
  static int calls;
  calls = 0;
  EXPECT_EQ(Mrv6_CallDrawHook(0, nullptr), 0);
  Mrv6_SetDrawHook([](void*) { return ++calls; }, 0);
  EXPECT_EQ(Mrv6_CallDrawHook(0, nullptr), 1);
  EXPECT_EQ(Mrv6_CallDrawHook(7, nullptr), 0);
  Mrv6_SetDrawHook(nullptr, 0);
}
