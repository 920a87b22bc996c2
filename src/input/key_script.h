// Public header of src/input (namespace input).
// Our own: a scripted keyboard for a run (the game's and the arena's
// --keys FILE), as --pads is a scripted pair of pads. One line per run of
// frames, "COUNT KEY KEY ...": the keys held down for COUNT frames (1 to
// 1,000,000); no key, or "-", holds none. Keys by name: a letter or digit,
// Up, Down, Left, Right, Return, Space, Escape, Back, Delete, Tab, Num0 to
// Num9, F1 to F12, LeftShift, RightShift, LeftCtrl, RightCtrl, and the
// symbol keys Minus, Equals, Comma, Period, Slash and Semicolon (where a US
// keyboard has them). "#" starts a comment. After the last line every key
// is up. While a script plays, the real keyboard is not read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace input {

// The virtual-key code of a key name above; -1 for any other.
int32_t KeyScriptCode(std::string_view name);

class KeyScript {
 public:
  // The whole text, or nothing: false with the first bad line named.
  bool Parse(std::string_view text, std::string* error);
  // A regular file of at most 16 MB; the error starts with its name.
  bool Load(const std::string& path, std::string* error);
  bool Empty() const { return runs_.empty(); }
  int64_t Length() const { return length_; }
  // The keyboard of frame n (0-based): 0x80 on each held key.
  void At(int64_t frame, uint8_t keys[256]) const;

 private:
  struct Run {
    int64_t frames = 0;
    std::vector<uint8_t> codes;
  };
  std::vector<Run> runs_;
  std::vector<int64_t> starts_;
  int64_t length_ = 0;
};

}  // namespace input
