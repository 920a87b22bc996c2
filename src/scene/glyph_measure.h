// Measuring glyph text: screen texts mix font characters, button-glyph tags
// ("%OK%") and replaced words ("<key>"); the dialogs and guide lines centre
// and right-align them by this width.
#pragma once

#include <cstdint>

namespace scene {

// At a '<' that opens a known key: the replacement text and the bytes of
// "<key>"; otherwise 0 and a null replacement. The global word list is
// searched first, then the key-guide list; nothing matches while word
// replacement is switched off.
int32_t MatchReplaceWord(const char* text, const char** replacement);

// The widest keyboard key drawn for a glyph from the key sheet (0 while the
// sheet is not loaded: keys then take no room).
int32_t GetKeyGlyphMaxWidth(int32_t glyph);

// Width in pixels of one line of text in font slot `font` (-1 the default
// font) at the given scales in percent (-1 = 100). A null or empty text
// measures 0.
uint32_t MeasureGlyphText(const char* text, int32_t xScale, int32_t yScale, int32_t font);

}  // namespace scene
