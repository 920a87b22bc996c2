// A battle object's frame drawn through the stage's background-colour
// techniques: the object's own draw transform places the light on it.
#pragma once

#include <cstdint>

#include "battle/chara_data.h"
#include "gfx/stage_sprite.h"

// Nothing for a null object or param.
void Chara_DrawSprite(CharaDrawParam* param, const CHARA_DATA* object, int32_t x, uint8_t selector, bool filterFlag);
