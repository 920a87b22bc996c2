/*
 * Gives callers a no-op to link against; neither argument is read, so a null object is accepted.
 */
#include "battle/chara_timers.h"

void Chara_ClearTimersByMask(CHARA_DATA*, uint32_t) {}
