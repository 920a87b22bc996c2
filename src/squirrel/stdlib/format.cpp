/*
 * Expands a printf-like format string into a std::string, taking one argument for each conversion
 * from left to right. FormatText copies plain text, parses each conversion itself and rebuilds it
 * in cfmt, then checks the argument's type before anything is printed. Numbers then go through
 * Append to snprintf, except a bare %d or %i, while strings are cut and padded by hand. A failure
 * stops at once and leaves the text produced so far in the output.
 */
#include "squirrel/stdlib/format.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace sqstd {

namespace {

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Runs snprintf for one conversion. The conversion text is built by FormatText
// from validated pieces only (flags, two-digit width and precision, one
// conversion letter), so the output is bounded by about 100 bytes plus the
// length of a string argument.
template <typename T>
void Append(std::string* out, const std::string& cfmt, T value) {
  char small[256];
  int n = std::snprintf(small, sizeof small, cfmt.c_str(), value);
  if (n < 0) return;
  // n leaves out the terminating zero, so a result of exactly 256 characters would not fit; hence
  // the strict comparison. Appending by count also keeps the zero byte that %c gives for the value
  // 0.
  if (static_cast<size_t>(n) < sizeof small) {
    out->append(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), cfmt.c_str(), value);
  out->append(big.data(), static_cast<size_t>(n));
}

}  // namespace

bool FormatText(std::string_view fmt, const FormatValue* args, size_t nargs, std::string* out,
                std::string* error) {
  out->clear();
  size_t next_arg = 0;
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out->push_back(c);
      ++i;
      continue;
    }
    ++i;
    // Only an immediate second percent sign is the escape, and it uses up no argument.
    if (i < fmt.size() && fmt[i] == '%') {
      out->push_back('%');
      ++i;
      continue;
    }
    std::string cfmt = "%";
    bool left = false;
    // Zeros are taken as flags before the width is read, so %05d has the flag 0 and the width 5.
    while (i < fmt.size() && IsFlag(fmt[i])) {
      left = left || fmt[i] == '-';
      cfmt.push_back(fmt[i++]);
    }
    int width = -1;
    int digits = 0;
    while (i < fmt.size() && IsDigit(fmt[i])) {
      if (++digits > 2) {
        *error = "width format too long";
        return false;
      }
      width = (width < 0 ? 0 : width * 10) + (fmt[i] - '0');
      cfmt.push_back(fmt[i++]);
    }
    int precision = -1;
    if (i < fmt.size() && fmt[i] == '.') {
      cfmt.push_back(fmt[i++]);
      // A dot without digits means precision 0, so %.s prints nothing; -1 stands for no precision
      // at all.
      precision = 0;
      digits = 0;
      while (i < fmt.size() && IsDigit(fmt[i])) {
        if (++digits > 2) {
          *error = "precision format too long";
          return false;
        }
        precision = precision * 10 + (fmt[i] - '0');
        cfmt.push_back(fmt[i++]);
      }
    }
    // Tested before the end of the format, so a lone trailing percent sign reports missing
    // arguments when none are left and an invalid format otherwise.
    if (next_arg >= nargs) {
      *error = "not enough paramters for the given format string";
      return false;
    }
    if (i >= fmt.size()) {
      *error = "invalid format";
      return false;
    }
    char conv = fmt[i++];
    const FormatValue& a = args[next_arg++];
    switch (conv) {
      case 'd': case 'i': case 'c': case 'o': case 'u': case 'x': case 'X': {
        int32_t v;
        if (a.type == FormatValue::Integer) {
          v = a.i;
        } else if (a.type == FormatValue::Float) {
          // Truncation towards zero; out-of-range floats saturate rather
          // than invoke undefined conversion.
          double d = a.f;
          // NaN fails every ordered comparison and would reach the cast below, so it is turned
          // into 0 first.
          if (!(d == d)) v = 0;
          else if (d >= 2147483647.0) v = INT32_MAX;
          else if (d <= -2147483648.0) v = INT32_MIN;
          else v = static_cast<int32_t>(d);
        } else {
          *error = "integer expected for the specified format";
          return false;
        }
        // Size 1 means that cfmt holds just the percent sign: no flag, width or precision was
        // given.
        if ((conv == 'd' || conv == 'i') && cfmt.size() == 1) {
          // a plain %d, the common case, needs no trip through printf
          char digits_buf[16];
          out->append(digits_buf, static_cast<size_t>(std::to_chars(digits_buf, digits_buf + sizeof digits_buf, v).ptr - digits_buf));
          break;
        }
        cfmt.push_back(conv);
        // The type passed must match what snprintf reads for the letter. For %c the value is first
        // reduced to a byte, so 321 prints as A.
        if (conv == 'd' || conv == 'i') Append(out, cfmt, static_cast<int>(v));
        else if (conv == 'c') Append(out, cfmt, static_cast<int>(static_cast<unsigned char>(v)));
        else Append(out, cfmt, static_cast<unsigned int>(static_cast<uint32_t>(v)));
        break;
      }
      case 'f': case 'e': case 'E': case 'g': case 'G': {
        double v;
        // Integers are rounded to single precision as well: 16777217 under %f prints
        // 16777216.000000.
        if (a.type == FormatValue::Float) v = a.f;
        else if (a.type == FormatValue::Integer) v = static_cast<float>(a.i);
        else {
          *error = "float expected for the specified format";
          return false;
        }
        cfmt.push_back(conv);
        Append(out, cfmt, v);
        break;
      }
      case 's': {
        if (a.type != FormatValue::String) {
          *error = "string expected for the specified format";
          return false;
        }
        // Done by hand: script strings may hold zero bytes, which %s would
        // cut short.
        size_t take = a.s.size();
        // The precision cuts first and the width then pads what remains: %-6.3s with "hello" gives
        // "hel" and three spaces. Padding is by spaces even with the flag 0.
        if (precision >= 0 && static_cast<size_t>(precision) < take) take = static_cast<size_t>(precision);
        size_t pad = width > 0 && static_cast<size_t>(width) > take ? static_cast<size_t>(width) - take : 0;
        if (!left) out->append(pad, ' ');
        out->append(a.s.data(), take);
        if (left) out->append(pad, ' ');
        break;
      }
      default:
        *error = "invalid format";
        return false;
    }
  }
  return true;
}

}  // namespace sqstd
