// Public header of src/battle/objects (namespace battle).
// A battle object's two timed colour records: the flash, a colour added to
// its sprite, and the tint, a colour its sprite is multiplied by. Scripts set
// them (SetCharaFlash, SetCharaColor); the character update counts their
// frames down; the sprite draw asks here for this frame's colours. Both
// records live in CHARA_DATA and are saved with the object (11 bytes each:
// colour, frames left, total frames, fade frames, type).
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;

// One record as the evaluation reads it. left 0 means the effect is off.
struct CharaColorEffect {
  uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB; only red, green and blue count
  int16_t left = 0;
  int16_t total = 0;
  int16_t fade = 0;
  uint8_t type = 0;
};

// The records of an object, as stored in it.
CharaColorEffect Chara_GetFlash(const CHARA_DATA& object);
CharaColorEffect Chara_GetTint(const CHARA_DATA& object);
// Set: colour and type, total = frames left = time, fade as given; the
// tint's fade is at most its time. Times beyond 16 bits are cut to 32,767.
void Chara_SetFlash(CHARA_DATA* object, uint32_t color, int32_t type, int32_t time, int32_t fade);
void Chara_SetTint(CHARA_DATA* object, uint32_t color, int32_t type, int32_t time, int32_t fade);
// Colour -1, everything else 0.
void Chara_ClearFlash(CHARA_DATA* object);
void Chara_ClearTint(CHARA_DATA* object);

// The flash's strength this frame, 0..1: type 0 fades out over the whole
// time, 1 blinks in four steps, 2 is a 31-frame triangle, 3 fades in and out
// over the fade frames; other types 0.
float ColorEffect_FlashFactor(const CharaColorEffect& flash);
// The tint's strength this frame, 0..1 (1 = the record's colour in full).
float ColorEffect_TintFactor(const CharaColorEffect& tint);
// The colour to add, 0x00RRGGBB: the record's colour scaled by the factor;
// 0 while the flash is off.
uint32_t ColorEffect_FlashColor(const CharaColorEffect& flash);
// The colour to multiply by, 0x00RRGGBB: white moved towards the record's
// colour by the factor; white while the tint is off.
uint32_t ColorEffect_TintColor(const CharaColorEffect& tint);

}  // namespace battle
