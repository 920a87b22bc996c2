// Timed overrides, hit stop and facing of battle objects.
//
// So far only what a move change needs.
#pragma once

#include <cstdint>

struct CHARA_DATA;

// Ends the object's timed overrides of the kinds in `mask` (a move change
// ends those of kind 1). Nothing yet: no override is started with a kind
// until the timed overrides land.
void Chara_ClearTimersByMask(CHARA_DATA* object, uint32_t mask);
