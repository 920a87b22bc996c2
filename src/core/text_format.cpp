/*
 * Formats and converts text. The printf and case functions work in a shared scratch buffer under
 * its lock, double it until the text fits, and copy the result out before unlocking; the variadic
 * functions only wrap the two va_list versions. The Base64, UTF and iconv functions share no
 * changing state: they build results locally or in the caller's buffer, and refuse or replace
 * malformed input.
 */
#include "core/text_format.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

namespace core {

namespace {

// One scratch buffer per family, grown to the longest text seen and never
// shrunk; its lock is held for the conversion and the copy into the result.
template <typename Char>
struct Scratch {
  // The initial size must be above zero, because doubling zero would never grow the buffer.
  explicit Scratch(size_t initial) : buffer(initial, Char(0)) {}
  std::mutex lock;
  std::vector<Char> buffer;
  void Grow() { buffer.resize(buffer.size() * 2, Char(0)); }
};

Scratch<char>& NarrowFormatScratch() {
  static Scratch<char> s(2048);
  return s;
}
Scratch<wchar_t>& WideFormatScratch() {
  static Scratch<wchar_t> s(2048);
  return s;
}
Scratch<char>& LowerScratch() {
  static Scratch<char> s(512);
  return s;
}
Scratch<char>& UpperScratch() {
  static Scratch<char> s(512);
  return s;
}

std::string ConvertCase(Scratch<char>& s, const std::string& text, int (*convert)(int)) {
  std::lock_guard<std::mutex> guard(s.lock);
  // Measured as a C string, so text behind an embedded NUL is dropped.
  size_t length = std::strlen(text.c_str());
  while (length >= s.buffer.size()) s.Grow();
  std::memcpy(s.buffer.data(), text.c_str(), length + 1);
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(s.buffer[i]);
    // Only ASCII letters change, whatever the C library's locale.
    if (c < 0x80) s.buffer[i] = static_cast<char>(convert(c));
  }
  return std::string(s.buffer.data(), length);
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string StdStringFormatV(std::string& text, const char* format, va_list args) {
  Scratch<char>& s = NarrowFormatScratch();
  std::lock_guard<std::mutex> guard(s.lock);
  // vsnprintf uses up its va_list, so each try takes a fresh copy. n excludes the NUL, so n equal
  // to the size does not fit; 5000 characters grow the buffer from 2048 through 4096 to 8192.
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(s.buffer.data(), s.buffer.size(), format, copy);
    va_end(copy);
    if (n < 0) {
      s.buffer[0] = '\0';
      break;
    }
    if (static_cast<size_t>(n) < s.buffer.size()) break;
    s.Grow();
  }
  // Assigned only after formatting, so an argument may point into text itself. The copy stops at
  // the first NUL.
  text.assign(s.buffer.data());
  return text;
}

int StdStringFormat(std::string& text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  StdStringFormatV(text, format, args);
  va_end(args);
  return static_cast<int>(text.size());
}

const char* StdStringFormatAssign(std::string& text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  StdStringFormatV(text, format, args);
  va_end(args);
  // The pointer belongs to text and lasts until text next changes.
  return text.c_str();
}

std::string StdStringFormatNew(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  StdStringFormatV(text, format, args);
  va_end(args);
  return text;
}

std::wstring StdWStringFormatV(std::wstring& text, const wchar_t* format, va_list args) {
  Scratch<wchar_t>& s = WideFormatScratch();
  std::lock_guard<std::mutex> guard(s.lock);
  // vswprintf says -1 both for "does not fit" and for a real encoding error;
  // growth stops at a size no text of the game comes near.
  constexpr size_t kGiveUp = size_t(1) << 26;
  // Each failure doubles the buffer, from 2048 to 67108864 in 15 steps; that last size is tried
  // once before the result becomes empty.
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vswprintf(s.buffer.data(), s.buffer.size(), format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < s.buffer.size()) break;
    if (s.buffer.size() >= kGiveUp) {
      s.buffer[0] = L'\0';
      break;
    }
    s.Grow();
  }
  text.assign(s.buffer.data());
  return text;
}

int StdWStringFormat(std::wstring& text, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  StdWStringFormatV(text, format, args);
  va_end(args);
  return static_cast<int>(text.size());
}

std::string ToLowerString(const std::string& text) { return ConvertCase(LowerScratch(), text, std::tolower); }
std::string ToUpperString(const std::string& text) { return ConvertCase(UpperScratch(), text, std::toupper); }

char* StrDup(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

int CompareTextN(const char* a, const char* b, int n) {
  if (n > 0) return std::strncmp(a, b, static_cast<size_t>(n));
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  // Unsigned bytes put 0x80 and above after ASCII, and a text that is the beginning of the other
  // compares as smaller.
  for (;; ++p, ++q) {
    if (*p != *q) return *p < *q ? -1 : 1;
    if (*p == 0) return 0;
  }
}

uint64_t ByteSwap64(uint64_t value) {
  uint64_t out = 0;
  // Takes bytes from the low end and pushes them in from the right: 0x0102030405060708 becomes
  // 0x0807060504030201.
  for (int i = 0; i < 8; ++i) {
    out = (out << 8) | (value & 0xff);
    value >>= 8;
  }
  return out;
}

void Base64Encode(const uint8_t* data, char* out, size_t length, size_t* outLength) {
  size_t o = 0;
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  // One byte left gives two characters and two pads, two bytes give three and one: "M" becomes
  // "TQ==", "Ma" becomes "TWE=".
  if (length - i == 1) {
    uint8_t p = data[i];
    out[o++] = kAlphabet[p >> 2];
    out[o++] = kAlphabet[(p & 3) << 4];
    out[o++] = '=';
    out[o++] = '=';
  } else if (length - i == 2) {
    uint8_t p = data[i], q = data[i + 1];
    out[o++] = kAlphabet[p >> 2];
    out[o++] = kAlphabet[((p & 3) << 4) | (q >> 4)];
    out[o++] = kAlphabet[(q & 15) << 2];
    out[o++] = '=';
  }
  out[o] = '\0';
  if (outLength) *outLength = o;
}

// Rounds up to whole groups and ignores padding, so 8 characters give 7 even when they decode to
// fewer than 6 bytes.
size_t Base64DecodedCapacity(size_t textLength) { return (textLength + 3) / 4 * 3 + 1; }

// An empty text gives 0. After -1, out may hold groups already decoded, without a NUL, so its
// content must not be used.
int Base64Decode(const char* text, uint8_t* out, size_t capacity) {
  if (!text || !out || capacity == 0) return -1;
  size_t length = std::strlen(text);
  if (length % 4 != 0) return -1;
  size_t written = 0;
  for (size_t g = 0; g < length; g += 4) {
    const char* c = text + g;
    bool last = g + 4 == length;
    int a = Base64Value(c[0]);
    int b = Base64Value(c[1]);
    if (a < 0 || b < 0) return -1;
    int cv = 0, d = 0;
    size_t bytes = 3;
    if (c[2] == '=') {
      // "xy==" only, and only in the last group.
      if (!last || c[3] != '=') return -1;
      bytes = 1;
    } else {
      cv = Base64Value(c[2]);
      if (cv < 0) return -1;
      if (c[3] == '=') {
        if (!last) return -1;
        bytes = 2;
      } else {
        d = Base64Value(c[3]);
        if (d < 0) return -1;
      }
    }
    // The extra 1 reserves room for the NUL at every group, so the final write stays within
    // capacity.
    if (written + bytes + 1 > capacity) return -1;
    out[written++] = static_cast<uint8_t>((a << 2) | (b >> 4));
    if (bytes >= 2) out[written++] = static_cast<uint8_t>(((b << 4) | (cv >> 2)) & 255);
    if (bytes == 3) out[written++] = static_cast<uint8_t>(((cv << 6) | d) & 255);
  }
  out[written] = 0;
  return static_cast<int>(written);
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    uint32_t c = p[i];
    size_t len = 1;
    // Stays U+FFFD unless the sequence passes the tests below; a stray continuation byte is
    // replaced on its own.
    uint32_t cp = 0xFFFD;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      bool ok = i + len <= n;
      // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
      uint32_t v = c & (0xFF >> (len + 1));
      for (size_t k = 1; ok && k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) {
          ok = false;
          // Resumes at the byte that broke the sequence, so it is not lost: E3 41 42 gives U+FFFD,
          // "A", "B".
          len = k;
          break;
        }
        v = (v << 6) | (p[i + k] & 0x3F);
      }
      // Smallest value each length may carry; this rejects overlong forms such as C0 80.
      static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      // With fewer bytes left than the lead byte asks for, the rest becomes one U+FFFD.
      if (!ok && i + len > n) len = n - i;
      if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // Joins a high surrogate with the low one behind it, D83D DE00 to U+1F600; a half without its
    // partner becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

bool ConvertCharset(const char* fromSet, const char* toSet, const std::string& in, std::string* out) {
  iconv_t cd = ::iconv_open(toSet, fromSet);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  std::vector<char> src(in.begin(), in.end());
  char* inPtr = src.data();
  size_t inLeft = src.size();
  std::vector<char> chunk(256 + in.size() * 4);
  bool ok = true;
  // Output is collected before the error is examined, since a full chunk (E2BIG) still holds valid
  // bytes and iconv goes on from where it stopped. Other errors, such as an incomplete last
  // character, fail the call.
  while (inLeft > 0) {
    char* outPtr = chunk.data();
    size_t outLeft = chunk.size();
    size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    result.append(chunk.data(), chunk.size() - outLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      ok = false;
      break;
    }
  }
  if (ok) {
    // Calling iconv without input writes the bytes that bring a stateful encoding back to its
    // initial state; the end of such a text would otherwise lack them.
    char* outPtr = chunk.data();
    size_t outLeft = chunk.size();
    ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    result.append(chunk.data(), chunk.size() - outLeft);
  }
  ::iconv_close(cd);
  // On failure the caller's string keeps its old content.
  if (ok) *out = std::move(result);
  return ok;
}

// A backslash in the text passes unchanged, so the escaping cannot be reliably undone.
std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto hex = [&out](unsigned char c) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      hex(c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // Both bytes are written out and the second is stepped over: C2 9B becomes "\xc2\x9b".
      hex(c);
      hex(static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace core
