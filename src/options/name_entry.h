// Public header of src/options (namespace options): the name entry, per side.
//
// After a ranked result the credit service puts a side into name entry and
// then, each frame, steps it and draws it into the credit service's status
// list until the side's slot is inactive or finished. The letter grid is not
// built yet: no slot ever becomes active, so a side in name entry leaves at
// once, as it does when its entry finishes.
#pragma once

#include <cstdint>

namespace gfx {
class CDrawList;
}

namespace options {

void NameEntry_UpdatePlayer(int32_t side);
// True while the side's slot is active and has not reached its finished stage.
bool NameEntry_IsRunning(int32_t side);
void NameEntry_DrawForPlayer(int32_t side, int32_t x, int32_t y, gfx::CDrawList* list);

}  // namespace options
