// Token readers of the motion-command strings. A command string is a row of
// steps, each between '@' signs and opened by a tag letter, read from its end
// towards its start: "@X,6A@" is one step whose keys are forward (6) and A.
// Positions are byte indexes; the string ends at its zero byte.
#pragma once

#include <cstdint>

inline constexpr int32_t kCmdParseError = 0x7FFF;
inline constexpr uint32_t kCmdKeyError = 0x7FFFFFFFu;
inline constexpr int16_t kCmdStepWindow = 15;

struct CmdStep {
  uint32_t keys = 0;
  uint32_t keys2 = 0;
  int16_t window = 0x7FFF;
};

// Key bits of one character: digits 1 << d (5 gives the bit of 0), capital
// letters 4096 << (L - 'A') in 32 bits, '<' '>' 'v' '^' the direction groups.
uint32_t CmdKeyBits(char c);

int32_t CmdParse_FindAtTag(const char* s, int32_t p, char letter);
int32_t CmdParse_SkipToComma(const char* s, int32_t* p);
int32_t CmdParse_ReadNumber(const char* s, int32_t* p, char delimiter);
uint32_t CmdParse_ReadKeyMask(const char* s, int32_t* p, char delimiter);
// Reads the step whose closing '@' is at *p; returns the position just before
// its opening '@' (where the backward parse goes on), a negative *p as it
// stands, or kCmdParseError.
int32_t CmdParse_ReadStep(const char* s, int32_t* p, CmdStep* step);
