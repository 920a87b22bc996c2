// Command-string token readers on arbitrary text: every reader stops at the
// string's zero byte, and the backward step parse only ever moves towards
// the start.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "input/cmd_tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Mostly command-like characters, so the readers get past the tags.
  static const char kAlphabet[] = "@X,@X,0123456789ABCD<>v^@,Y";
  std::unique_ptr<char[]> text(new char[size + 1]);
  for (size_t i = 0; i < size; ++i) {
    text[i] = (data[0] & 1) != 0 ? kAlphabet[data[i] % (sizeof kAlphabet - 1)] : static_cast<char>(data[i]);
    if (text[i] == '\0') text[i] = '@';
  }
  text[size] = '\0';
  const int32_t len = static_cast<int32_t>(size);
  int32_t p = len - 1;
  for (int guard = 0; p >= 0 && guard <= len; ++guard) {
    CmdStep step;
    const int32_t before = p;
    const int32_t r = CmdParse_ReadStep(text.get(), &p, &step);
    if (r == kCmdParseError) break;
    if (r >= before) __builtin_trap();
  }
  for (int32_t q = 0; q <= len && q < 64; ++q) {
    int32_t a = q, b = q, c = q;
    CmdParse_ReadNumber(text.get(), &a, ',');
    CmdParse_ReadKeyMask(text.get(), &b, '@');
    CmdParse_SkipToComma(text.get(), &c);
    CmdParse_FindAtTag(text.get(), q, 'X');
    if (a > len || b > len || c > len) __builtin_trap();
  }
  return 0;
}
