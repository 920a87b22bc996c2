// A battle object's frame drawn through the stage's background-colour
// techniques: the object's own draw transform places the light on it.
#pragma once

#include <cstdint>

#include "battle/chara_data.h"
#include "gfx/stage_sprite.h"

namespace battle_view {

// Nothing for a null object or param.
void Chara_DrawSprite(gfx::CharaDrawParam* param, const battle::CHARA_DATA* object, int32_t x, uint8_t selector, bool filterFlag);
// The quads Chara_DrawSprite queues, appended to out.
void Chara_BuildSprite(gfx::CharaDrawParam* param, const battle::CHARA_DATA* object, int32_t x, uint8_t selector,
                       bool filterFlag, gfx::Mrv6QuadBuffer* out);

}  // namespace battle_view
