/*
 * Reads byte text held in one of several code pages: comma-separated fields, lines, comments,
 * tokens and numbers, plus conversion to and from UTF-8. The lead and trail tables feed
 * IsDoubleByteAt, which the scanners consult so that a two-byte character is stepped over or
 * copied whole. The free scanners keep no state; most take the position by pointer and write it
 * back. CStringGetUtility holds kind, text, size and position between calls and hands them to
 * those scanners, so it must be attached before it yields anything. Conversion goes through iconv
 * and does not touch the cursor.
 */
#include "core/text_reader.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace core {

namespace {

constexpr uint8_t kEndOfFile = 0x1A;

bool InRange(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

uint8_t ByteAt(const char* text, uint32_t pos) { return static_cast<uint8_t>(text[pos]); }

// 0x00 and 0x1A end a text wherever the size would allow more.
bool IsTextEnd(const char* text, uint32_t pos, uint32_t size) {
  // The range test comes before the byte is read, so callers may pass any position, including size
  // itself.
  if (text == nullptr || pos >= size) return true;
  uint8_t b = ByteAt(text, pos);
  return b == 0 || b == kEndOfFile;
}

uint32_t CharLength(int32_t kind, const char* text, uint32_t pos, uint32_t size) {
  return IsDoubleByteAt(kind, text, pos, size) ? 2 : 1;
}

bool IsFullWidthSpaceAt(int32_t kind, const char* text, uint32_t pos, uint32_t size) {
  // Both bytes must lie inside size; a lone first byte at the end is not a space.
  if (pos + 1 >= size) return false;
  uint8_t a = ByteAt(text, pos);
  uint8_t b = ByteAt(text, pos + 1);
  switch (kind) {
    case 0: case 1: case 5: case 6: case 7: case 8:
      return a == 0x81 && b == 0x40;
    case 2:
      return a == 0xA1 && b == 0x40;
    case 3: case 4:
      return a == 0xA1 && b == 0xA1;
    default:
      return false;
  }
}

bool StartsWith(const char* text, uint32_t pos, uint32_t size, const char* what) {
  size_t n = std::strlen(what);
  // The length test runs first, so memcmp never reads beyond size.
  return pos + n <= size && std::memcmp(text + pos, what, n) == 0;
}

}  // namespace

bool IsLeadByteOfCodePage(int32_t kind, uint8_t b) {
  switch (kind) {
    case 0: case 1: case 5: case 6: case 7: case 8:
      // The gap from 0xA0 to 0xDF holds single bytes in CP932, among them the half-width katakana.
      // Kinds 5 to 8 share this case, but their trail test fails for every byte, so IsDoubleByteAt
      // still treats them as single-byte.
      return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC);
    case 2:
      return InRange(b, 0xA1, 0xC6) || InRange(b, 0xC9, 0xF9);
    case 3: case 4:
      return InRange(b, 0x81, 0xFE);
    default:
      return false;
  }
}

bool IsTrailByteOfCodePage(int32_t kind, uint8_t b) {
  switch (kind) {
    case 0: case 1:
      return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC);
    case 2:
      return InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE);
    case 3:
      return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE);
    case 4:
      return InRange(b, 'A', 'Z') || InRange(b, 'a', 'z') || InRange(b, 0x81, 0xFE);
    default:
      return false;  // kinds 5 to 8 are single-byte throughout
  }
}

bool IsDoubleByteAt(int32_t kind, const char* text, uint32_t pos, uint32_t size) {
  // pos >= size is tested first, so size - pos cannot wrap below zero.
  if (text == nullptr || pos >= size || size - pos < 2) return false;
  return IsLeadByteOfCodePage(kind, ByteAt(text, pos)) && IsTrailByteOfCodePage(kind, ByteAt(text, pos + 1));
}

// A byte value alone cannot tell a lead from a trail, so characters are walked from the start of
// the text. With kind 0 and bytes 81 81 40, pos 1 looks like a lead, but the walk steps from 0 to
// 2, passes pos and returns 2.
int GetDbcsPosKind(int32_t kind, const char* text, uint32_t pos, uint32_t size) {
  uint32_t i = 0;
  while (i < pos && i < size) i += CharLength(kind, text, i, size);
  if (i > pos) return 2;
  return IsDoubleByteAt(kind, text, pos, size) ? 1 : 0;
}

int GetLineBreakLength(const char* text, uint32_t pos, uint32_t size) {
  if (text == nullptr || pos >= size) return -1;
  uint8_t b = ByteAt(text, pos);
  if (b == '\r') return (pos + 1 < size && ByteAt(text, pos + 1) == '\n') ? 2 : 1;
  return b == '\n' ? 1 : 0;
}

// Only a quote as the first byte opens a quoted field; later quotes in a plain field are ordinary
// characters. With out null the field is scanned without being stored. Result 2 can still come
// with content: the last field of a text that has no closing line break is delivered that way.
int GetCsvField(int32_t kind, const char* text, uint32_t* pos, uint32_t size, std::string* out) {
  if (out) out->clear();
  uint32_t p = *pos;
  if (text == nullptr || p >= size) return 2;
  uint8_t b = ByteAt(text, p);
  if (b == '\r' || b == '\n') return 1;
  if (b == '"') {
    ++p;
    for (;;) {
      // The text ended before the closing quote: the position goes to size, so nothing after an
      // early end byte is read as another field.
      if (IsTextEnd(text, p, size)) {
        *pos = size;
        return 2;
      }
      if (IsDoubleByteAt(kind, text, p, size)) {
        if (out) out->append(text + p, 2);
        p += 2;
        continue;
      }
      b = ByteAt(text, p);
      if (b == '"') {
        // A doubled quote stands for one quote character, so "a""b" yields a"b. Commas and line
        // breaks inside the quotes are kept as content.
        if (p + 1 < size && ByteAt(text, p + 1) == '"') {
          if (out) out->push_back('"');
          p += 2;
          continue;
        }
        ++p;  // the closing quote
        break;
      }
      if (out) out->push_back(static_cast<char>(b));
      ++p;
    }
    if (p < size && ByteAt(text, p) == ',') {
      *pos = p + 1;
      return 0;
    }
    // The break stays unconsumed, so the next GetCsvField returns 1 and the caller sees the end of
    // the row.
    if (p < size && (ByteAt(text, p) == '\r' || ByteAt(text, p) == '\n')) {
      *pos = p;
      return 0;
    }
    *pos = size;
    // Anything other than a comma or a line break after the closing quote ends the whole text, not
    // just this field.
    return 2;
  }
  for (;;) {
    if (IsTextEnd(text, p, size)) {
      *pos = p;
      return 2;
    }
    if (IsDoubleByteAt(kind, text, p, size)) {
      if (out) out->append(text + p, 2);
      p += 2;
      continue;
    }
    b = ByteAt(text, p);
    if (b == '\r' || b == '\n') {
      *pos = p;
      return 0;
    }
    if (b == ',') {
      *pos = p + 1;
      return 0;
    }
    if (out) out->push_back(static_cast<char>(b));
    ++p;
  }
}

int SkipCsvField(int32_t kind, const char* text, uint32_t* pos, uint32_t size) {
  uint32_t p = *pos;
  int r = GetCsvField(kind, text, &p, size, nullptr);
  if (r == 1) {
    // An empty field right at the line break.
    *pos = p + static_cast<uint32_t>(GetLineBreakLength(text, p, size));
    return 1;
  }
  // Result 0 covers both a comma and a line break, and the byte before p tells them apart. For
  // "ab", CR LF, "cd" the field stops at 2 after 'b', so the break is consumed, the position
  // becomes 4 and the result is 1. For "a,", CR LF the comma precedes p, so the break is left to
  // close the empty field that follows.
  if (r == 0 && !(p > 0 && text[p - 1] == ',')) {
    int br = GetLineBreakLength(text, p, size);
    if (br > 0) {
      *pos = p + static_cast<uint32_t>(br);
      return 1;
    }
  }
  *pos = p;
  return r;
}

// Quotes have no meaning here: a line break inside a quoted field also counts as the end of the
// line.
int SkipCsvLine(int32_t kind, const char* text, uint32_t* pos, uint32_t size) {
  uint32_t p = *pos;
  while (!IsTextEnd(text, p, size)) {
    int br = GetLineBreakLength(text, p, size);
    if (br > 0) {
      *pos = p + static_cast<uint32_t>(br);
      return 1;
    }
    p += CharLength(kind, text, p, size);
  }
  *pos = p;
  return 0;
}

uint32_t ReadRestOfLine(int32_t kind, const char* text, uint32_t* pos, uint32_t size, std::string* out) {
  if (out) out->clear();
  uint32_t p = *pos;
  uint32_t start = p;
  while (!IsTextEnd(text, p, size) && GetLineBreakLength(text, p, size) == 0) p += CharLength(kind, text, p, size);
  if (p > size) p = size;
  if (out) out->assign(text + start, p - start);
  *pos = p;
  // The result is the number of bytes passed over, not a position as ReadToken returns.
  return p - start;
}

int SkipLineComment(int32_t kind, const char* text, uint32_t* pos, uint32_t size) {
  uint32_t p = *pos;
  if (text == nullptr || !StartsWith(text, p, size, "//")) return 0;
  p += 2;
  while (!IsTextEnd(text, p, size)) {
    int br = GetLineBreakLength(text, p, size);
    if (br > 0) {
      *pos = p + static_cast<uint32_t>(br);
      return 1;
    }
    p += CharLength(kind, text, p, size);
  }
  *pos = p > size ? size : p;
  return -1;
}

int SkipBlockComment(int32_t kind, const char* text, uint32_t* pos, uint32_t size) {
  uint32_t p = *pos;
  if (text == nullptr || !StartsWith(text, p, size, "/*")) return 0;
  p += 2;
  while (!IsTextEnd(text, p, size)) {
    if (StartsWith(text, p, size, "*/")) {
      *pos = p + 2;
      return 1;
    }
    p += CharLength(kind, text, p, size);
  }
  *pos = p > size ? size : p;
  return -1;
}

// Leading blanks, line breaks and comments are skipped until begun is set; after that they end the
// token, except that keep_spaces keeps blanks, trailing ones included. The delimiter is not
// consumed. If no token is found, out is empty and the result is the place where the text ended.
uint32_t ReadToken(uint32_t pos, uint32_t size, std::string* out, bool keep_spaces, int32_t kind, const char* text) {
  if (out) out->clear();
  bool begun = false;
  uint32_t p = pos;
  while (!IsTextEnd(text, p, size)) {
    // A full-width space is a double-byte character too, so here it becomes part of the token,
    // whereas SkipSpace passes over it.
    if (IsDoubleByteAt(kind, text, p, size)) {
      if (out) out->append(text + p, 2);
      begun = true;
      p += 2;
      continue;
    }
    uint8_t b = ByteAt(text, p);
    if (b == '\t' || b == '\r' || b == '\n') {
      if (begun) break;
      ++p;
      continue;
    }
    if (b == '/' && (StartsWith(text, p, size, "//") || StartsWith(text, p, size, "/*"))) {
      // A comment ends a token that has begun; the next read skips it.
      if (begun) break;
      uint32_t q = p;
      // The byte at p + 1 is inside size because StartsWith has just matched two bytes.
      int r = (ByteAt(text, p + 1) == '/') ? SkipLineComment(kind, text, &q, size)
                                            : SkipBlockComment(kind, text, &q, size);
      p = q;
      if (r < 0) break;
      continue;
    }
    // Other control bytes are dropped without ending the token: 'a', 0x01, 'b' reads as "ab".
    if (b < 0x20) {
      ++p;
      continue;
    }
    if (b == ' ') {
      if (!begun) {
        ++p;
        continue;
      }
      if (!keep_spaces) break;
    }
    if (out) out->push_back(static_cast<char>(b));
    begun = true;
    ++p;
  }
  return p;
}

std::string IntToStdString(int value) { return std::to_string(value); }

const char* CodePageNameOfKind(int32_t kind) {
  switch (kind) {
    case 0: case 1: return "CP932";
    case 2: return "CP950";
    case 3: return "GBK";
    case 4: return "CP949";
    default: return "ISO-8859-15";
  }
}

// out is cleared before in is read, so they must be different strings. Empty input gives empty
// output and true, provided the conversion opens.
bool ConvertCodePage(const char* from, const char* to, const std::string& in, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buffer(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  while (src_left > 0) {
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out->append(buffer.data(), buffer.size() - dst_left);
    if (r == static_cast<size_t>(-1)) {
      // The output buffer was full; iconv has already advanced src and src_left, so the next pass
      // continues from there with an empty buffer.
      if (errno == E2BIG) continue;
      // An unconvertible or cut character: mark it and go on with the next byte.
      out->push_back('?');
      ++src;
      --src_left;
      // Calling iconv without input returns the descriptor to its initial shift state, so the
      // failed character does not affect the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return true;
}

bool GameTextToUtf8(int32_t kind, const std::string& in, std::string* out) {
  return ConvertCodePage(CodePageNameOfKind(kind), "UTF-8", in, out);
}

bool Utf8ToGameText(int32_t kind, const std::string& in, std::string* out) {
  return ConvertCodePage("UTF-8", CodePageNameOfKind(kind), in, out);
}

namespace lib {

void CStringGetUtility::Reset() {
  // Kind -1 is in neither byte table, so every byte counts as a single character until Attach.
  kind_ = -1;
  text_ = nullptr;
  size_ = 0;
  pos_ = 0;
}

void CStringGetUtility::Attach(int32_t kind, const char* text, uint32_t size, uint32_t pos) {
  kind_ = kind;
  text_ = text;
  // A null text gets size 0, which then forces the position to 0 as well.
  size_ = text ? size : 0;
  pos_ = pos > size_ ? size_ : pos;
}

void CStringGetUtility::AttachString(int32_t kind, const std::string& text, uint32_t pos) {
  // Only the pointer is kept: the string must outlive the cursor's use of it and stay unmodified.
  Attach(kind, text.c_str(), static_cast<uint32_t>(text.size()), pos);
}

int CStringGetUtility::SkipSpace() {
  for (;;) {
    if (IsTextEnd(text_, pos_, size_)) return 0;
    if (IsFullWidthSpaceAt(kind_, text_, pos_, size_)) {
      pos_ += 2;
      continue;
    }
    uint8_t b = ByteAt(text_, pos_);
    if (b == '/' && (StartsWith(text_, pos_, size_, "//") || StartsWith(text_, pos_, size_, "/*"))) {
      int r = ByteAt(text_, pos_ + 1) == '/' ? SkipLineComment(kind_, text_, &pos_, size_)
                                             : SkipBlockComment(kind_, text_, &pos_, size_);
      // The comment ran to the end of the text, and the skipper has already moved pos_ there.
      if (r < 0) return 0;
      continue;
    }
    if (b == '\t' || b == ' ' || b == '\r' || b == '\n') {
      ++pos_;
      continue;
    }
    return 1;
  }
}

int CStringGetUtility::Compare(const char* bytes, uint32_t count) const {
  // The subtraction is reached only when pos_ <= size_, so it cannot wrap.
  if (text_ == nullptr || bytes == nullptr || pos_ > size_ || size_ - pos_ < count) return 0;
  return std::memcmp(text_ + pos_, bytes, count) == 0 ? 1 : 0;
}

uint32_t CStringGetUtility::GetToken(std::string* out) {
  pos_ = ReadToken(pos_, size_, out, false, kind_, text_);
  return pos_;
}

uint32_t CStringGetUtility::GetTokenWithSpaces(std::string* out) {
  pos_ = ReadToken(pos_, size_, out, true, kind_, text_);
  return pos_;
}

int CStringGetUtility::GetNumber(std::string* text_out, int32_t* number_out) {
  if (text_ == nullptr || pos_ >= size_) return 0;
  uint8_t first = ByteAt(text_, pos_);
  if (first < '0' || first > '9') {
    // Consuming the byte lets a caller loop over mixed text without stalling; both outputs stay
    // untouched.
    ++pos_;
    return 0;
  }
  char digits[11] = {};
  int n = 0;
  // An eleventh digit is left for the next call, and digits keeps its terminating zero.
  while (n < 10 && pos_ < size_ && ByteAt(text_, pos_) >= '0' && ByteAt(text_, pos_) <= '9') {
    digits[n++] = text_[pos_++];
  }
  // Ten digits can pass 32 bits; the value wraps as the C library's atoi does here.
  int32_t value = static_cast<int32_t>(static_cast<uint32_t>(std::strtoull(digits, nullptr, 10)));
  if (text_out) {
    // The text is built from the wrapped value, not the digits read: "42" gives "0000000042", and
    // "4294967295" gives "-000000001".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", 10, value);
    *text_out = buf;
  }
  if (number_out) *number_out = value;
  return 1;
}

}  // namespace lib

}  // namespace core
