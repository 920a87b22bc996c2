/*
 * Builds a sprite from a hand-made part and pattern and checks that the object's scale and turn
 * reach the quad's effect as its local matrix. The expected matrix comes from the object's own
 * ApplyDrawTransform, so the hand-over is tested, not the maths.
 */
#include "battle_view/chara_draw_sprite.h"

#include <gtest/gtest.h>

#include <memory>

#include "../gfx/mrv6_fixture.h"

using namespace chardata;
using namespace gfx;
using namespace battle;

namespace {

Mrv6BgEffect g_seen;
int g_quads = 0;
void Record(const Mrv6QuadBuffer& built) {
  for (const Mrv6QuadOut& q : built.quads) {
    ++g_quads;
    if (q.hasEffect) g_seen = q.effect;
  }
}

}  // namespace

// The object's own draw transform (scale, turn) becomes the record's local
// matrix.
TEST(CharaDrawSprite, ObjectDrawTransformIsTheLocalMatrix) {
  CPatData parts;
  mrv6test::AddPart(&parts, 0, 8, 8);
  mrv6test::AddPlacement(&parts, 0, 0);
  Mrv6DataList* list = Mrv6DataList_New();
  mrv6test::AddPartLayerPattern(list, 0, 0);

  auto object = std::make_unique<PL_EFFECT>();
  // Unequal scales with a turn make the order of the two matter in the matrix.
  object->scale_x = 2.0f;
  object->scale_y = 0.5f;
  object->angle = 2500;  // a quarter turn
  Mrv6Matrix want;
  object->ApplyDrawTransform(want.m);

  Mrv6FrameDrawInfo info;
  Mrv6Matrix world;
  CharaDrawParam param;
  mrv6test::InitPartDrawParam(&param, list, &parts, &info);
  param.world = &world;
  g_quads = 0;
  Mrv6QuadBuffer built;
  Chara_BuildSprite(&param, object.get(), 10, 0, false, &built);
  // Shares the buffer, so the count of 1 below shows a null object neither adds quads nor clears
  // them.
  Chara_BuildSprite(&param, static_cast<const CHARA_DATA*>(nullptr), 10, 0, false, &built);  // nothing
  Record(built);
  EXPECT_EQ(g_quads, 1);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(g_seen.local.m[i][j], want.m[i][j]) << i << "," << j;
  // The caller's param must not keep pointing at this object's effect after the build.
  EXPECT_EQ(param.bgEffect, nullptr);
  FreeMrv6Data(list);
}
