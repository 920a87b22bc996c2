/*
 * Draws a battle object's frame, or builds its quads into a buffer, by filling a local matrix from
 * the object's own draw transform and passing it to the overload that takes a matrix. A null param
 * or object ends either call early.
 */
#include "battle_view/chara_draw_sprite.h"

using namespace battle;

namespace battle_view {

void Chara_DrawSprite(gfx::CharaDrawParam* param, const CHARA_DATA* object, int32_t x, uint8_t selector, bool filterFlag) {
  if (param == nullptr || object == nullptr) return;
  gfx::Mrv6Matrix local;
  object->ApplyDrawTransform(local.m);
  Chara_DrawSprite(param, local, x, selector, filterFlag);
}

void Chara_BuildSprite(gfx::CharaDrawParam* param, const CHARA_DATA* object, int32_t x, uint8_t selector,
                       bool filterFlag, gfx::Mrv6QuadBuffer* out) {
  if (param == nullptr || object == nullptr) return;
  gfx::Mrv6Matrix local;
  object->ApplyDrawTransform(local.m);
  Chara_BuildSprite(param, local, x, selector, filterFlag, out);
}

}  // namespace battle_view
