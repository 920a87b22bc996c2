// src/training (namespace training): the move list window a menu over a
// battle opens (the pause menu's move list, the training menu's command
// list). Full screen, up to three pages: the basic controls (list 100),
// then each side's fighter's list (menus/command_list.h); one page less
// when both sides play the same fighter. Ten rows at a time with a cursor,
// a scroll bar and the chosen move's explanation. Up and down move a row,
// left and right ten (stopping at an edge first), R1 and L1 switch pages,
// cancel or decide close it.
//
// The rows' texts are a small markup (CommandText_Layout) of text, button
// and direction glyphs, colour marks, pictures and ruby. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"
#include "scene/select_cursor.h"

namespace training {

// What a markup text draws, in order.
struct CommandTextOp {
  enum Kind : int32_t {
    kText,      // `text` in the current colour
    kGlyph,     // command glyph `code`
    kPicture,   // move-list picture `code` ("/x")
    kExGlyph,   // picture glyph `code` of the extended set ("/sf")
    kColour,    // colour table entry `code`; -1 the text's own colour
    kNewLine,
    kTab,       // 24 pixels on
    kRuby,      // `text` the base, `ruby` over it
  };
  Kind kind = kText;
  std::string text;
  std::string ruby;
  int32_t code = 0;
};
// Walks a markup text (see the window's header); `mirrored` mirrors the
// direction glyphs left to right. A truncated escape at the end of the
// text draws nothing and never reads past it.
std::vector<CommandTextOp> CommandText_Layout(const std::string& text, bool mirrored);
// The lines a markup text takes (1 + its new lines).
int32_t CommandText_Lines(const std::string& text);
// The glyph code of a markup character in glyph mode: digits 0-9, A-F
// 10-15, S-Z 107 down to 100; -1 for any other. Mirrored swaps 1/3, 4/6,
// 7/9.
int32_t CommandGlyphCode(char c, bool mirrored);
// The width a command glyph takes (25 below 100; the table's widths for
// 100-107; 0 for codes it does not know).
int32_t CommandGlyphWidth(int32_t code);
// A move-list picture's source rectangle, its y offset above the pen and
// its advance; false (advance 0) for numbers without a picture.
struct CommandPicture {
  int32_t u = 0, v = 0, w = 0, h = 0, rise = 0, advance = 0;
};
bool CommandPictureOf(int32_t number, CommandPicture* out);

class CCommandView {
 public:
  enum State : int32_t { kInactive = -1, kOpenAsked = 0, kOpening = 1, kOpen = 2, kClosing = 3, kClosed = 4 };
  static constexpr int32_t kBasicList = 100;
  static constexpr int32_t kShownRows = 10;
  static constexpr int32_t kFadeFrames = 8;

  // What the window reads of its pad in a frame (pushed).
  struct Pad {
    int32_t direction = 0;  // repeating menu direction, numpad
    bool decide = false, cancel = false, r1 = false, l1 = false;
  };

  CCommandView();
  ~CCommandView();
  CCommandView(const CCommandView&) = delete;
  CCommandView& operator=(const CCommandView&) = delete;

  // Prepares the window for opening (inactive false) or marks it
  // inactive. The owner sets firstSide, characters and pad first.
  void Reset(bool inactive);
  // One frame with the pad's input (Update reads the window's pad).
  void Update();
  void UpdateWithPad(const Pad& pad);
  // The cursor moved by `step` rows over `rows` (10: a page jump).
  void MoveCursor(int32_t step);

  // The list shown and its rows of kind 1 (a move).
  int32_t RowCount() const { return rowCount; }
  std::string RowText(int32_t row) const;
  std::string RowCommand(int32_t row) const;
  std::string RowInfo(int32_t row) const;
  bool IsBasicPage() const { return currentList == kBasicList; }
  bool IsClosed() const { return closed != 0; }
  // The glyph sheet of the direction and button glyphs (null: none).
  gfx::DxTexHandle GlyphSheet() const;

  int32_t firstSide = 0;
  int32_t currentList = 0;
  int32_t requestedList = -1;
  int32_t shownSide = 0;
  int32_t characters[2] = {-1, -1};
  int32_t noInfo = 0;
  int32_t pages[3] = {kBasicList, 0, 0};
  int32_t pageCount = 3;
  int32_t pad = 0;
  int32_t cursor = 0;
  int32_t scrollTop = 0;
  int32_t pageIndex = 0;
  int32_t closed = 0;
  int32_t fade = 0;
  int32_t priority = 100;
  int32_t state = kInactive;
  int32_t frames = 0;
  int32_t listReady = 0;
  int32_t infoAvailable = 0;
  int32_t rowCount = 0;
  scene::CSelectCursor cursorSprite;

 private:
  void SwitchLists();
  std::vector<int32_t> MoveRows() const;
  gfx::DxTexHandle own_sheet_ = nullptr;
};

// Colour table entry `index` of the move lists with that alpha.
uint32_t CommandView_Colour(int32_t index, int32_t alpha);

// The two sides' characters as the battle holds them, as the move list
// takes them (-1 none).
void CommandView_TakeCharaPair(const int32_t chara[2], int32_t out[2]);

}  // namespace training
