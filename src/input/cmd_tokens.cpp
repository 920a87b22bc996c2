/*
 * Parses motion-command strings one step at a time, from the last step back to the first.
 * CmdParse_ReadStep looks backwards for the step's opening '@', reads its keys forwards and
 * returns where the next backward read starts. The comma, number and key readers take their
 * position by pointer and move it only on success, so a failed read leaves the caller's position
 * as it was.
 */
#include "input/cmd_tokens.h"

#include <cstring>

namespace {

constexpr uint32_t Dir(int d) { return 1u << d; }

bool InString(const char* s, int32_t p) {
  if (s == nullptr || p < 0) return false;
  return static_cast<size_t>(p) <= std::strlen(s);
}

}  // namespace

uint32_t CmdKeyBits(char c) {
  if (c >= '0' && c <= '9') return c == '5' ? Dir(0) : Dir(c - '0');
  // A is bit 12 and T is bit 31; U to Z shift out of the 32 bits and give 0.
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>((uint64_t{4096} << (c - 'A')) & 0xFFFFFFFFu);
  switch (c) {
    case '<': return Dir(1) | Dir(4) | Dir(7);
    case '>': return Dir(3) | Dir(6) | Dir(9);
    case 'v': return Dir(1) | Dir(2) | Dir(3);
    case '^': return Dir(7) | Dir(8) | Dir(9);
    default: return 0;
  }
}

int32_t CmdParse_FindAtTag(const char* s, int32_t p, char letter) {
  if (!InString(s, p) || s[p] != '@') return kCmdParseError;
  int32_t q = p - 1;
  while (q >= 0 && s[q] != '@') --q;
  // With no opening '@' q is -1 and the letter is checked at s[0], so a match there returns -1.
  return s[q + 1] == letter ? q : kCmdParseError;
}

int32_t CmdParse_SkipToComma(const char* s, int32_t* p) {
  if (!InString(s, *p)) return kCmdParseError;
  int32_t q = *p;
  if (s[q] == ',') return q;
  if (s[q] == '\0') return kCmdParseError;  // never step past the end
  for (;;) {
    ++q;
    const char c = s[q];
    if (c == ',') {
      *p = q;
      return q;
    }
    if (c == '@' || c == '\0') return kCmdParseError;
  }
}

int32_t CmdParse_ReadNumber(const char* s, int32_t* p, char delimiter) {
  if (!InString(s, *p)) return kCmdParseError;
  uint16_t n = 0;
  for (int32_t q = *p;; ++q) {
    const char c = s[q];
    if (c == delimiter) {
      *p = q;
      return n;
    }
    if (c == '\0') return kCmdParseError;
    // Characters other than digits are skipped, and the total wraps at 16 bits: 70000 reads as
    // 4464.
    if (c >= '0' && c <= '9') n = static_cast<uint16_t>(n * 10 + (c - '0'));
  }
}

uint32_t CmdParse_ReadKeyMask(const char* s, int32_t* p, char delimiter) {
  if (!InString(s, *p)) return kCmdKeyError;
  if (s[*p] == delimiter) return 0;
  uint32_t mask = 0;
  for (int32_t q = *p;; ++q) {
    const char c = s[q];
    if (c == delimiter) {
      *p = q;
      return mask;
    }
    if (c == '\0') return kCmdKeyError;
    mask |= CmdKeyBits(c);
  }
}

int32_t CmdParse_ReadStep(const char* s, int32_t* p, CmdStep* step) {
  // A backward parse that has passed the start ends here, with step left untouched.
  if (*p < 0) return *p;
  *step = CmdStep{};
  const int32_t a = CmdParse_FindAtTag(s, *p, 'X');
  if (a == kCmdParseError) return kCmdParseError;
  if (a < 0) {
    *p = a;
    return kCmdParseError;
  }
  int32_t q = a + 2;
  if (CmdParse_SkipToComma(s, &q) == kCmdParseError) return kCmdParseError;
  uint32_t mask = 0;
  for (++q;; ++q) {
    const char c = s[q];
    if (c == '\0') return kCmdParseError;
    if (c != ',' && c != '@') {
      mask |= CmdKeyBits(c);
      continue;
    }
    if (mask == kCmdKeyError) return kCmdParseError;
    // A second comma opens the second key set: "@X,6,A@" gives keys 64 and keys2 4096.
    if (c == ',') {
      int32_t r = q + 1;
      const uint32_t second = CmdParse_ReadKeyMask(s, &r, '@');
      // The key reader reports a missing '@' as its own error value.
      if (second == kCmdKeyError) return kCmdParseError;
      step->keys2 = second;
    }
    step->keys = mask;
    step->window = kCmdStepWindow;
    *p = a - 1;
    // In "@X,2@@X,6A@" the last step opens at 5, so the next read starts at 4, the closing '@' of
    // the step before.
    return a - 1;
  }
}
