// src/talk (namespace talk): the talk's texts drawn with the bitmap fonts.
//
// A simple text message lays a text out once into a render-target texture
// of its own with a font manager of its own and then shows it: whole (the
// speaker's name plate, the easy message) or revealed glyph by glyph from
// the left (the message body). Each line keeps its place in the texture, its
// width and where every glyph of it ends, so that a reveal of n glyphs shows
// exactly those glyphs whatever their widths. Without a device (tests,
// headless runs without drawing) the layout still measures, and nothing is
// drawn. Game thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"
#include "gfx/font_texture.h"
#include "talk/talk_params.h"

namespace talk {

// The font manager of a simple text: notes where each drawn glyph of the
// current line ends, measured from the line's start.
class CTalkSimpleTextMessageFontManage : public gfx::CD3DXFontManageEx {
 public:
  void OnAfterGlyph(gfx::LayoutCursor& c) override;
  std::vector<int32_t> glyphEnds;
};

// One laid-out line: where it sits in the texture and how wide it is.
struct TalkTextLine {
  int32_t y = 0;        // in the texture
  int32_t screenY = 0;  // from the texture's place on the screen
  int32_t height = 0;
  int32_t width = 0;
  std::vector<int32_t> glyphEnds;
};

// The fonts a text is laid out with: the bitmap font slot (-1 the current
// one), the normal, sub (ruby) and emphasis heights, the emphasis offset and
// the glyph scales in percent.
struct TalkFontSet {
  int32_t slot = -1;
  int32_t normal = 0;
  int32_t sub = 0;
  int32_t emphasis = 0;
  int32_t emphasisOffset = 0;
  int32_t scaleX = 100;
  int32_t scaleY = 100;
};

class CTalkSimpleTextMessage {
 public:
  CTalkSimpleTextMessage() = default;
  virtual ~CTalkSimpleTextMessage();
  CTalkSimpleTextMessage(const CTalkSimpleTextMessage&) = delete;
  CTalkSimpleTextMessage& operator=(const CTalkSimpleTextMessage&) = delete;

  // The texture released and the laid-out text dropped.
  virtual void Reset();
  void ReleaseTexture();

  void SetupFonts(int32_t slot, int32_t normal, int32_t sub, int32_t emphasis, int32_t emphasis_offset);
  void SetFontSet(const TalkFontSet& fonts) { fonts_ = fonts; }
  const TalkFontSet& Fonts() const { return fonts_; }
  // Makes the texture (when there is a device) and places it at (0, 0). A
  // size is kept even without a device, so that layout can measure.
  void CreateTexture(int32_t width, int32_t height);
  bool HasTexture() const { return texture_ != nullptr; }
  bool Created() const { return created_; }
  int32_t TextureWidth() const { return width_; }
  int32_t TextureHeight() const { return height_; }
  // The first line's top and the pitch between lines.
  void PrepareTexture(int32_t top, int32_t line_pitch);
  // Empties the texture and the lines; false before CreateTexture.
  bool ClearText();
  // Lays out the text (lines split at LF) after what is already laid out;
  // "$" and "\" are drawn as they stand.
  void DrawText(const std::string& text);
  // Lays out one line at the current pen with the given fonts.
  void DrawLine(const std::string& text, const TalkFontSet& fonts, int32_t pitch);
  // Lines set this much further apart in the texture than on the screen, so
  // that a glyph reaching below its line (a descender, a large font's
  // comma) shows with its line and never with the next. The texture must
  // have the room.
  void SetLineSpare(int32_t pixels) { line_spare_ = pixels; }
  // The glyph count of what is laid out.
  int32_t Flush() const { return glyphCount; }

  // Shows the text at the texture's place: all of it, or the first
  // `glyphs` glyphs.
  void Draw(int32_t priority, uint32_t colour = 0xFFFFFFFFu, int32_t glyphs = -1) const;

  void SetPosition(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  const std::vector<TalkTextLine>& Lines() const { return lines_; }
  int32_t WidestLine() const;
  int32_t FirstLineWidth() const { return lines_.empty() ? 0 : lines_.front().width; }

  int32_t glyphCount = 0;

 private:
  TalkFontSet fonts_;
  gfx::DxTexHandle texture_ = nullptr;
  bool created_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t top_ = 0;
  int32_t pitch_ = 0;
  int32_t pen_y_ = 0;      // the next line's place on the screen
  int32_t texture_y_ = 0;  // and in the texture
  int32_t line_spare_ = 0;
  std::vector<TalkTextLine> lines_;
};

// The speaker's name plate.
class CTalkCharaName : public CTalkSimpleTextMessage {
 public:
  // Sizes the texture and the fonts from the current configuration's name
  // section, once: a second call leaves an existing texture alone.
  void Setup();
  // Lays the name out and places it by the style and the record; answers
  // its y.
  int32_t Layout(const std::string& text, int32_t style, const TalkParamPair& params);
  void SetY(int32_t y) { SetPosition(X(), y); }
  void SetLeft() { SetPosition(144, Y()); }
  int32_t TextHeight() const { return textHeight_; }

 private:
  int32_t textHeight_ = 0;
};

// A short text placed anywhere on the screen.
class CTalkEasyMessage : public CTalkSimpleTextMessage {
 public:
  void Reset() override;
  // Lays the text out and places it by the placement code (the widest
  // line's left edge, right edge or centre at x, mirrored for side 1 by the
  // codes from 111); nothing before the controller set it up.
  void Layout(const std::string& text, int32_t placement, int32_t x, int32_t y, int32_t player_side);

  int32_t mainHeight = 0;
  int32_t subHeight = 0;
  int32_t lineOffset = 0;
};

// Where an easy message w wide goes for a placement code: (0, 0) for codes
// the table does not know.
TalkPoint TalkEasyMessagePosition(int32_t placement, int32_t x, int32_t y, int32_t width, int32_t line_offset,
                                  int32_t player_side);

// The talk's text priorities: the easy message, above the message window.
inline constexpr int32_t kTalkEasyMessagePriority = 771;

}  // namespace talk
