// Fonts the battle screens draw their texts with.
#pragma once

namespace gfx {
class CBMFont;
}

namespace battle_view {

// The first font of the font table whose slot number is 20 (the battle's
// text font, wherever the language put it); the default font of the current
// language when no font has that number. Null when neither is loaded.
gfx::CBMFont* FindBMFontSlot20();

}  // namespace battle_view
