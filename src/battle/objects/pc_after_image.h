// Public header of src/battle/objects (namespace battle).
// A fighter's trail of after-images (the record is `PcAfterImage` in
// battle/chara_data.h). Scripts set and clear the trail; the character
// update records one entry per step (or every delay steps); the sprite draw
// of the presentation reads the entries, newest to oldest, and never
// changes them. The record lives in the fighter's block of the battle state
// image. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct PcAfterImage;

// Starts a trail. Unless both the running and the new type are 1 the trail
// starts over (count, delay, blend mode 0, type -1, no entries); then the
// values are stored (delay at least 1) and the count returns to 0. So type 1
// set again while type 1 runs keeps its entries.
void PcAfterImage_Set(PcAfterImage* record, int16_t type, int16_t range, int16_t delay, uint8_t blend,
                      uint32_t colour);
// Off, with no entries, delay and blend mode 0 and colour -1.
void PcAfterImage_Clear(PcAfterImage* record);
// Delay, blend mode 0 and colour -1; unless `keep`, also off with no entries.
void PcAfterImage_ClearEx(PcAfterImage* record, int32_t keep);
// Once per step (the hit-stop step of the character update, for a fighter's
// body): every entry's life drops by 1 while positive; with a delay set and
// on the step the type asks for, an entry is taken from the owner (its world
// position, facing, layer mask and animation), the oldest dropped past 60;
// the count rises.
void PcAfterImage_Record(PcAfterImage* record);

}  // namespace battle
