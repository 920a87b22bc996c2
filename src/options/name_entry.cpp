/*
 * Does nothing for a side and reports it as not running.
 */
#include "options/name_entry.h"

namespace options {

void NameEntry_UpdatePlayer(int32_t) {}
bool NameEntry_IsRunning(int32_t) { return false; }
void NameEntry_DrawForPlayer(int32_t, int32_t, int32_t, gfx::CDrawList*) {}

}  // namespace options
