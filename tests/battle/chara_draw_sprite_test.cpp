/*
 * Draws one hand-built pattern cell for an effect object through Chara_DrawSprite and checks the
 * matrix the renderer receives. The quad sink counts quads and keeps the last background-effect
 * record; the expected matrix comes from calling ApplyDrawTransform directly on the same object.
 */
#include "battle/chara_draw_sprite.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/pat_file.h"

namespace {

Mrv6BgEffect g_seen;
int g_quads = 0;
void Record(const CharaDrawParam& p, const Mrv6QuadOut&) {
  ++g_quads;
  // Copied by value because the record is only reachable during the draw: param.bgEffect is null
  // again once Chara_DrawSprite returns.
  if (p.bgEffect != nullptr) g_seen = *p.bgEffect;
}

}  // namespace

// The object's own draw transform (scale, turn) becomes the record's local
// matrix.
TEST(CharaDrawSprite, ObjectDrawTransformIsTheLocalMatrix) {
  CPatData parts;
  parts.pages.push_back(new PatPage());
  auto* part = new PatPart();
  part->w = part->h = part->draw_w = part->draw_h = 8;
  parts.parts.push_back(part);
  parts.part_slots[0] = 0;
  auto* set = new PatRectSet();
  set->values[0] = 1;
  parts.rect_sets.push_back(set);
  auto* pat = new PatPattern();
  pat->placements[0] = new PatPlacement();
  pat->placements[0]->part_slot = 0;
  parts.patterns[0] = pat;
  Mrv6DataList* list = Mrv6DataList_New();
  auto* mp = new Mrv6Pattern();
  Mrv6Frame& f = mp->frame_store.emplace_back();
  f.image.layers[0].kind = 1;
  f.image.layers[0].cell = 0;
  mp->frames.push_back(&f);
  list->patterns[0] = mp;

  auto object = std::make_unique<PL_EFFECT>();
  object->scale_x = 2.0f;
  object->scale_y = 0.5f;
  object->angle = 2500;  // a quarter turn
  Mrv6Matrix want;
  object->ApplyDrawTransform(want.m);

  Mrv6FrameDrawInfo info;
  Mrv6Matrix world;
  CharaDrawParam param;
  InitCharaDrawParam(&param);
  for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
  param.patterns = list;
  param.parts = &parts;
  param.frameInfo = &info;
  param.world = &world;
  // Zeroed before the sink goes in, so the count covers just the two draws below.
  g_quads = 0;
  Mrv6_SetQuadSink(Record);
  Chara_DrawSprite(&param, object.get(), 10, 0, false);
  Chara_DrawSprite(&param, static_cast<const CHARA_DATA*>(nullptr), 10, 0, false);  // nothing
  Mrv6_SetQuadSink(nullptr);
  // The object's single layer gives one quad; the null object adds none.
  EXPECT_EQ(g_quads, 1);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(g_seen.local.m[i][j], want.m[i][j]) << i << "," << j;
  EXPECT_EQ(param.bgEffect, nullptr);
  FreeMrv6Data(list);
}
