// Text cursor: fields, lines, tokens, numbers and comments over every
// code-page kind; none may read past the size.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_reader.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int32_t kind = data[0] % 10;
  // An exact-size copy so that the sanitizer sees any read past the end.
  std::vector<char> text(data + 1, data + size);
  auto n = static_cast<uint32_t>(text.size());
  const char* t = text.empty() ? "" : text.data();
  lib::CStringGetUtility u;
  u.Attach(kind, t, n, 0);
  std::string out;
  for (int i = 0; i < 64 && u.SkipSpace() == 1; ++i) {
    uint32_t before = u.position();
    u.GetToken(&out);
    if (u.position() == before) u.set_position(before + 1);
  }
  uint32_t pos = 0;
  for (int i = 0; i < 256 && pos < n; ++i) {
    int r = GetCsvField(kind, t, &pos, n, &out);
    if (r == 1 || r == 2) {
      if (SkipCsvLine(kind, t, &pos, n) == 0) break;
    }
  }
  pos = 0;
  for (int i = 0; i < 256 && pos < n; ++i) {
    if (SkipCsvField(kind, t, &pos, n) == 2) break;
  }
  u.Attach(kind, t, n, 0);
  int32_t number = 0;
  for (int i = 0; i < 64 && u.position() < n; ++i) u.GetNumber(&out, &number);
  u.Attach(kind, t, n, 0);
  u.GetLine(&out);
  u.GetTokenWithSpaces(&out);
  for (uint32_t p = 0; p < n; p += 7) GetDbcsPosKind(kind, t, p, n);
  std::string utf8;
  GameTextToUtf8(kind, std::string(t, n), &utf8);
  return 0;
}
