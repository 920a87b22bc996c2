// A fixed-width font for the lesson screens' tests: ASCII characters 10
// pixels, any other character 20, images and glyphs 24; it records what it
// is asked to draw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tutorial/message_text.h"

namespace lesson_test {

struct DrawnOp {
  std::string what;  // the character, "img:<n>", "cmd:<code>", "frame"
  int32_t x, y;
  uint32_t colour;
};

class RecordingOps final : public tutorial::MessageTextOps {
 public:
  int32_t Width(std::string_view unit) override { return unit.size() == 1 ? 10 : 20; }
  int32_t FontScaleY() override { return 100; }
  void DrawChar(int32_t x, int32_t y, std::string_view unit, uint32_t colour, bool, int32_t) override {
    ops.push_back({std::string(unit), x, y, colour});
  }
  void ExImageBox(int32_t, int32_t* w, int32_t* h) override { *w = *h = 24; }
  void DrawExImage(int32_t n, int32_t x, int32_t y, uint32_t colour, int32_t) override {
    ops.push_back({"img:" + std::to_string(n), x, y, colour});
  }
  int32_t CommandGlyphWidth(int32_t) override { return 24; }
  void DrawCommandGlyph(int32_t code, int32_t x, int32_t y, uint32_t colour, int32_t) override {
    ops.push_back({"cmd:" + std::to_string(code), x, y, colour});
  }
  void DrawWordFrame(int32_t x, int32_t y, int32_t w, uint32_t colour, int32_t) override {
    ops.push_back({"frame:" + std::to_string(w), x, y, colour});
  }
  bool NoLineStart(std::string_view unit) override { return unit == "\xE3\x80\x82"; }  // the ideographic full stop
  int32_t ReplaceWord(const char* text, const char** replacement) override {
    if (std::string_view(text).substr(0, 5) == "<key>") {
      *replacement = "AB";
      return 5;
    }
    return 0;
  }

  std::string Text() const {
    std::string s;
    for (const DrawnOp& op : ops) s += op.what.size() <= 3 ? op.what : "[" + op.what + "]";
    return s;
  }
  // The characters of each drawn line, by their y.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    int32_t y = -1000;
    for (const DrawnOp& op : ops) {
      if (op.y != y) {
        lines.emplace_back();
        y = op.y;
      }
      lines.back() += op.what;
    }
    return lines;
  }
  std::vector<DrawnOp> ops;
};


}  // namespace lesson_test
