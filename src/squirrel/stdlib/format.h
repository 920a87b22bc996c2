// printf-style formatting behind the script function `format`.
//
// Conversions: %d %i (32-bit signed), %u %o %x %X (the 32-bit pattern as
// unsigned), %c (a byte), %s, %f %e %E %g %G (single-precision values), %%.
// Flags "-+ #0", a width and a precision of at most two digits each. An
// integer argument is accepted where a float is expected and the other way
// round (a float is truncated); a string is required for %s. Arguments beyond
// the ones the format uses are ignored.
#ifndef SQUIRREL_STDLIB_FORMAT_H
#define SQUIRREL_STDLIB_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sqstd {

struct FormatValue {
  enum Type { Other, Integer, Float, String };
  Type type = Other;
  int32_t i = 0;
  float f = 0.0f;
  std::string_view s;

  static FormatValue Int(int32_t v) { FormatValue r; r.type = Integer; r.i = v; return r; }
  static FormatValue Real(float v) { FormatValue r; r.type = Float; r.f = v; return r; }
  static FormatValue Str(std::string_view v) { FormatValue r; r.type = String; r.s = v; return r; }
};

// Formats fmt with args. On failure returns false and *error holds the message
// scripts see ("not enough paramters for the given format string" keeps the
// library's historical spelling, scripts compare against it).
bool FormatText(std::string_view fmt, const FormatValue* args, size_t nargs, std::string* out,
                std::string* error);

}  // namespace sqstd

#endif  // SQUIRREL_STDLIB_FORMAT_H
