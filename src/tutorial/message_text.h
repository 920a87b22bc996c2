// Public header of src/tutorial (namespace tutorial): message text, the
// text of the lesson talks, the tutorial menu's explanations and the lesson
// display, with its in-line codes:
//   "\n"             line break (none right after an automatic wrap)
//   "\c" + RRGGBB    text colour (current alpha); "\cX" / "\cx" back to white
//   "\sf" + digits   extended glyph image n (up to three digits)
//   "\@" ... "@"     a run of command glyphs (directions 0-9, buttons A-F,
//                    the specials S-Z), mirrored while the mirror is on
//   "\w" ... "\w"    a framed word
//   CR LF            line break; a lone CR or LF is skipped
//   "<key>"          the global replaced word (one level)
// Any other backslash is drawn as it is. With a wrap width the text breaks
// before a word that would pass it (and inside a word wider than the line);
// a character that must not begin a line (system text 141) stays at the end
// of the line before. Colour 0 measures only. Game thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tutorial {

// What message text is laid out and drawn with, handed to every drawing that
// shows message text. The screen's own form draws with the system font and
// sheets; tests hand in a fixed-width font.
class MessageTextOps {
 public:
  virtual ~MessageTextOps() = default;
  // Advance of one character (or one button tag such as "%OK%").
  virtual int32_t Width(std::string_view unit) = 0;
  // The font's vertical scale in percent.
  virtual int32_t FontScaleY() = 0;
  virtual void DrawChar(int32_t x, int32_t y, std::string_view unit, uint32_t colour, bool outline,
                        int32_t priority) = 0;
  // The box of extended glyph image n (0 x 0 when it has none).
  virtual void ExImageBox(int32_t n, int32_t* w, int32_t* h) = 0;
  // Draws image n scaled to 18 x 18 inside its box at (x, y).
  virtual void DrawExImage(int32_t n, int32_t x, int32_t y, uint32_t colour, int32_t priority) = 0;
  virtual int32_t CommandGlyphWidth(int32_t code) = 0;
  virtual void DrawCommandGlyph(int32_t code, int32_t x, int32_t y, uint32_t colour, int32_t priority) = 0;
  // The frame behind a framed word of width w whose text starts at x.
  virtual void DrawWordFrame(int32_t x, int32_t y, int32_t w, uint32_t colour, int32_t priority) = 0;
  // Whether a character must not begin a line.
  virtual bool NoLineStart(std::string_view unit) = 0;
  // The replacement text of "<key>" at text (bytes of the key, 0 for none).
  virtual int32_t ReplaceWord(const char* text, const char** replacement) = 0;
};
// The screen's ops: the system font, the extended glyph images, the command
// glyph sheet and the tutorial sheet's frame. The shell hands them to the
// screens that draw lessons.
MessageTextOps& ScreenMessageTextOps();

// Draws (or, with colour 0, measures) text with its top-left at (x, y);
// wrapWidth below 1 never wraps. The outline colour (0 none) gives glyph
// images and characters their shadow; brightness 0..255 dims the colour.
// Answers the advances summed; widest (optional) the widest line.
int32_t DrawMessageTextWith(MessageTextOps& ops, int32_t y, int32_t x, int32_t wrapWidth, const char* text,
                            uint32_t colour, uint32_t outlineColour, int32_t brightness, int32_t priority,
                            int32_t* widest = nullptr);

// Line spacing (28 by default; 0 sets the default). Answers the value set.
int32_t SetMessageLineSpacing(int32_t n);
int32_t GetMessageLineSpacing();
// Line breaks the last call made (automatic and explicit).
int32_t GetMessageLineCount();
// While on, command-glyph directions are drawn as seen from the right side.
void SetMessageDirectionMirror(bool on);
void ClearMessageDirectionMirror();
// The direction digit as the mirror turns it (0->0, 1->3, 4->6, 7->9 ...).
int32_t MirrorDirectionDigit(int32_t digit);

}  // namespace tutorial
