#include "battle_view/chara_draw_sprite.h"

void Chara_DrawSprite(CharaDrawParam* param, const CHARA_DATA* object, int32_t x, uint8_t selector, bool filterFlag) {
  if (param == nullptr || object == nullptr) return;
  Mrv6Matrix local;
  object->ApplyDrawTransform(local.m);
  Chara_DrawSprite(param, local, x, selector, filterFlag);
}
