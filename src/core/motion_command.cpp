/*
 * Turns command texts into lists of steps, reading from the last character to the first, so the
 * first step stored is the final input. Parse walks an index backwards over plain keys, tags
 * between two '@' and hold groups, while the small readers run forwards inside a tag and move the
 * caller's position only on success. The rotation commands go through the same parser during
 * static initialisation.
 */
#include "core/motion_command.h"

#include <cstring>

namespace core {

// Digit d sets bit d, so '6' gives 64, except that 5 and 0 both mean neutral. Case matters: 'v' is
// down, while 'V' is a letter without a bit.
uint32_t CmdKeyMask(char c) {
  if (c >= '1' && c <= '9') return c == '5' ? kCmdKeyNeutral : (1u << (c - '0'));
  if (c == '0') return kCmdKeyNeutral;
  if (c >= 'A' && c <= 'Z') {
    // 'U' to 'Z' shift past bit 31: keys with no bit.
    const uint32_t shift = static_cast<uint32_t>(c - 'A');
    return shift < 20 ? (kCmdButtonA << shift) : 0u;
  }
  switch (c) {
    case '<': return kCmdKeyBack;
    case '>': return kCmdKeyForward;
    case 'v': return kCmdKeyDown;
    case '^': return kCmdKeyUp;
    default: return 0;
  }
}

// 'U' to 'Z' count as keys although their mask is 0, so they still produce a step.
bool CmdIsKey(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '<' || c == '>' || c == 'v' || c == '^';
}

namespace cmdparse {

// Expects position on the closing '@' and looks backwards for the opening one, whose index it
// returns when the letter follows it.
int32_t CmdParse_FindAtTag(const char* text, int32_t position, char letter) {
  if (!text || position < 0 || text[position] != '@') return kCmdParseFail;
  int32_t open = position - 1;
  while (open >= 0 && text[open] != '@') --open;
  return text[open + 1] == letter ? open : kCmdParseFail;
}

int32_t CmdParse_SkipToComma(const char* text, int32_t* position) {
  int32_t p = *position;
  for (;; ++p) {
    const char c = text[p];
    if (c == ',') break;
    if (c == '@' || c == '\0') return kCmdParseFail;
  }
  *position = p;
  return p;
}

// Characters other than digits are skipped, not refused: "1a2" reads as 12 and no digits as 0. The
// value wraps at 16 bits, so 65537 reads as 1.
int32_t CmdParse_ReadNumber(const char* text, int32_t* position, char delimiter) {
  int32_t p = *position;
  uint16_t value = 0;
  for (; text[p] != delimiter; ++p) {
    const char c = text[p];
    if (c == '\0') return kCmdParseFail;
    if (c >= '0' && c <= '9') value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(c - '0'));
  }
  *position = p;
  return value;
}

// Characters that are not keys add no bits, so "A+B" and "AB" give the same mask.
uint32_t CmdParse_ReadKeyMask(const char* text, int32_t* position, char delimiter) {
  int32_t p = *position;
  uint32_t keys = 0;
  for (; text[p] != delimiter; ++p) {
    if (text[p] == '\0') return kCmdParseKeyFail;
    keys |= CmdKeyMask(text[p]);
  }
  *position = p;
  return keys;
}

}  // namespace cmdparse

namespace {

using namespace cmdparse;

// The position just after the comma that follows the tag letter, or -1.
int32_t AfterComma(const char* text, int32_t open) {
  // Steps over the '@' and the tag letter.
  int32_t p = open + 2;
  if (CmdParse_SkipToComma(text, &p) == kCmdParseFail) return -1;
  return p + 1;
}

bool ReadNumberField(const char* text, int32_t* p, char delimiter, uint16_t* out) {
  const int32_t n = CmdParse_ReadNumber(text, p, delimiter);
  if (n == kCmdParseFail) return false;
  *out = static_cast<uint16_t>(n);
  return true;
}

bool ReadKeyField(const char* text, int32_t* p, char delimiter, uint32_t* out) {
  const uint32_t keys = CmdParse_ReadKeyMask(text, p, delimiter);
  if (keys == kCmdParseKeyFail) return false;
  *out = keys;
  return true;
}

// Reads the tag with the given letter whose opening '@' is at open and whose
// closing '@' is at close.
bool ReadTag(const char* text, int32_t open, int32_t close, char letter, CommandStep* step) {
  *step = CommandStep{};
  int32_t p = 0;
  switch (letter) {
    case 'T':
    case 'B':
    case 'C':
      // "@T,26,10@" gives keys 4 | 64 = 68 and value 10.
      if ((p = AfterComma(text, open)) < 0) return false;
      if (!ReadKeyField(text, &p, ',', &step->keys)) return false;
      ++p;
      if (!ReadNumberField(text, &p, '@', &step->value)) return false;
      step->kind = letter == 'T' ? kCmdStepTimed : letter == 'B' ? kCmdStepB : kCmdStepC;
      return true;
    case 'H':
      if ((p = AfterComma(text, open)) < 0) return false;
      if (!ReadKeyField(text, &p, '@', &step->keys)) return false;
      step->kind = kCmdStepHold;
      return true;
    case 'R': {
      if ((p = AfterComma(text, open)) < 0) return false;
      uint16_t n = 0;
      if (!ReadNumberField(text, &p, '@', &n)) return false;
      step->kind = kCmdStepRotate;
      // Keeps the count within 1 to 3.
      step->value = n == 0 ? 1 : (n > 3 ? 3 : n);
      return true;
    }
    case 'D':
    case 'F':
    case 'M':
    case 'N': {
      // No comma is required here, and one that is present is skipped as a non-digit: "@D10@" and
      // "@D,10@" read the same.
      p = open + 2;
      uint16_t n = 0;
      if (!ReadNumberField(text, &p, '@', &n)) return false;
      if (letter == 'D') {
        step->kind = kCmdStepDelay;
        step->value = n == 0 ? 1 : n;
      } else {
        step->kind = letter == 'F' ? kCmdStepF : letter == 'M' ? kCmdStepM : kCmdStepNeutral;
        step->value = n;
      }
      return true;
    }
    case 'L': {
      p = open + 2;
      if (text[p] == ',') ++p;
      uint16_t n = 0;
      for (;; ++p) {
        const char c = text[p];
        if (c == ',' || c == '@') break;
        if (c == '\0') return false;
        if (c >= '0' && c <= '9') n = static_cast<uint16_t>(n * 10u + static_cast<uint16_t>(c - '0'));
      }
      if (n == kCmdParseFail) return false;
      uint16_t m = 0;
      if (text[p] == ',') {
        ++p;
        if (!ReadNumberField(text, &p, '@', &m)) return false;
      }
      step->kind = kCmdStepLimit;
      // A nonzero second number is packed below the first: "@L2,5@" gives 2 * 256 + 5 = 517, while
      // "@L2@" and "@L2,0@" give 2.
      if (m == 0) step->value = n == 0 ? 1 : n;
      else step->value = static_cast<uint16_t>(n * 256u + m);
      return true;
    }
    case 'X': {
      // ReadStep moves the position it is given, so it gets a copy; Parse steps over the tag
      // itself.
      int32_t at = close;
      return CmdParse_ReadStep(text, &at, step);
    }
    default: return false;
  }
}

// strchr also finds the terminating NUL, so that character has to be ruled out first.
bool IsTagLetter(char c) { return c != '\0' && std::strchr("BCDFHLMNRTX", c) != nullptr; }

}  // namespace

// Takes position on the closing '@' and leaves it just before the opening one, where a backward
// walk goes on. The second key mask is optional and stays 0 without its comma.
bool cmdparse::CmdParse_ReadStep(const char* text, int32_t* position, CommandStep* step) {
  const int32_t open = CmdParse_FindAtTag(text, *position, 'X');
  if (open == kCmdParseFail) return false;
  int32_t p = AfterComma(text, open);
  if (p < 0) return false;
  uint32_t keys = 0;
  for (;; ++p) {
    const char c = text[p];
    if (c == ',' || c == '@') break;
    if (c == '\0') return false;
    keys |= CmdKeyMask(c);
  }
  uint32_t keys2 = 0;
  if (text[p] == ',') {
    ++p;
    if (!ReadKeyField(text, &p, '@', &keys2)) return false;
  }
  *step = CommandStep{};
  step->kind = kCmdStepExact;
  step->keys = keys;
  step->keys2 = keys2;
  *position = open - 1;
  return true;
}

bool CCommandParser::Parse(const char* text) {
  // Returns before anything is cleared, so the steps of an earlier parse remain.
  if (!text || text[0] == '\0') return false;
  steps.clear();
  source = text;
  hold_start = -1;
  final_buttons = 0;
  // A leading '!' makes the whole command one step; the rest of the text is not read.
  if (text[0] == '!') {
    CommandStep always;
    always.kind = kCmdStepAlways;
    steps.push_back(always);
    return true;
  }

  const size_t length = std::strlen(text);
  // Positions are 32-bit; texts this long come from nowhere but a fuzzer.
  if (length >= static_cast<size_t>(INT32_MAX)) return false;
  bool buttons_set = false;
  auto store = [&](const CommandStep& step) {
    steps.push_back(step);
    // The first plain key step stored is the last in the text, and it alone sets final_buttons.
    // The shift drops the direction bits: "236A" gives 1, "A6" gives 0.
    if (!buttons_set && step.kind == kCmdStepKeys && step.keys != 0) {
      final_buttons = step.keys >> 12;
      buttons_set = true;
    }
  };

  int32_t i = static_cast<int32_t>(length) - 1;
  while (i >= 0) {
    const char c = text[i];
    if (CmdIsKey(c)) {
      CommandStep step;
      step.keys = CmdKeyMask(c);
      // Collects a chain such as "6+A" into one step. k ends on the first character not consumed.
      int32_t k = i - 1;
      for (;;) {
        if (k < 0) break;
        if (text[k] != '+') break;
        // '+' joins the key before it into this step.
        const int32_t before = k - 1;
        if (before < 0 || !CmdIsKey(text[before])) {
          // A '+' without a key before it is dropped, and parsing goes on at the character there.
          k = before;
          break;
        }
        step.keys |= CmdKeyMask(text[before]);
        k = before - 1;
      }
      store(step);
      i = k;
      continue;
    }
    if (c == '@') {
      int32_t open = i - 1;
      while (open >= 0 && text[open] != '@') --open;
      const char letter = text[open + 1];
      if (open < 0 && IsTagLetter(letter)) break;  // a tag cut off at the text start ends the parse
      CommandStep step;
      if (IsTagLetter(letter) && ReadTag(text, open, i, letter, &step)) {
        store(step);
        i = open - 1;
      } else {
        i -= 1;  // read the inside of the tag as plain characters
      }
      continue;
    }
    // The opening '_' of a group has been reached, so a second hold step closes it off; the steps
    // stored between the two are its contents.
    if (i == hold_start) {
      CommandStep step;
      step.kind = kCmdStepHoldGroup;
      store(step);
      i -= 1;
      continue;
    }
    // In "_A_30:" inner is the second '_' and start the first. The hold step gets 30, then the
    // walk resumes at the A and meets start later.
    if (c == ':') {
      int32_t inner = i - 1;
      while (inner >= 0 && text[inner] != '_') --inner;
      // Without any '_' before the ':' the parse ends here and keeps the steps it has.
      if (inner < 0) break;
      int32_t start = inner - 1;
      while (start >= 0 && text[start] != '_') --start;
      if (start < 0) {
        i -= 1;
        continue;
      }
      hold_start = start;
      int32_t p = inner;
      const int32_t n = CmdParse_ReadNumber(text, &p, ':');
      if (n == kCmdParseFail) {
        i -= 1;
        continue;
      }
      CommandStep step;
      step.kind = kCmdStepHoldGroup;
      step.value = n == 0 ? 1 : static_cast<uint16_t>(n);
      store(step);
      i = inner - 1;
      continue;
    }
    // Any other character, such as a space, is ignored.
    i -= 1;
  }
  return !steps.empty();
}

// The rows hold 4, 7 and 11 directions. Columns 0 to 3 go round in the order 6, 2, 4, 8 from each
// starting point, and columns 4 to 7 the opposite way.
const char* const kRotationCommandTexts[kRotationRows][kRotationsPerRow] = {
    {"6248", "2486", "4862", "8624", "6842", "8426", "4268", "2684"},
    {"6248624", "2486248", "4862486", "8624862", "6842684", "8426842", "4268426", "2684268"},
    {"62486248624", "24862486248", "48624862486", "86248624862", "68426842684", "84268426842", "42684268426",
     "26842684268"},
};

namespace {

struct RotationTable {
  CCommandParser rows[kRotationRows][kRotationsPerRow];
  RotationTable() {
    for (int r = 0; r < kRotationRows; ++r)
      for (int k = 0; k < kRotationsPerRow; ++k) rows[r][k].result = rows[r][k].Parse(kRotationCommandTexts[r][k]) ? 1 : 0;
  }
};

// Must stay below kRotationCommandTexts and is filled before main runs; other files' static
// initialisers cannot count on it being ready.
RotationTable g_rotation_table;

}  // namespace

const CCommandParser (&RotationCommandTable)[kRotationRows][kRotationsPerRow] = g_rotation_table.rows;

}  // namespace core
