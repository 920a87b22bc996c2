// Public header of src/core (namespace core).
// Motion commands: the short numpad texts of a fighter's commands ("236A",
// "@R,1@", "_2_30:8") parsed once into steps that the battle's command
// matcher walks against the input history, newest input first. That is why the
// steps are stored in reverse text order: element 0 is what was written last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// Key bits: one character of the notation gives one mask.
inline constexpr uint32_t kCmdKeyNeutral = 0x1;     // '5' and '0'
inline constexpr uint32_t kCmdKeyBack = 0x92;       // '<': 1, 4, 7
inline constexpr uint32_t kCmdKeyForward = 0x248;   // '>': 3, 6, 9
inline constexpr uint32_t kCmdKeyDown = 0xE;        // 'v': 1, 2, 3
inline constexpr uint32_t kCmdKeyUp = 0x380;        // '^': 7, 8, 9
inline constexpr uint32_t kCmdButtonA = 0x1000;     // 'A'; 'B' is the next bit, up to 'T'

// Step kinds.
enum CommandStepKind : uint16_t {
  kCmdStepKeys = 0,
  kCmdStepTimed = 10,     // @T,keys,n@
  kCmdStepRotate = 11,    // @R,n@: n rotations, 1 to 3
  kCmdStepHold = 12,      // @H,keys@
  kCmdStepNeutral = 13,   // @N,n@
  kCmdStepDelay = 14,     // @D,n@
  kCmdStepExact = 15,     // @X,keys@ or @X,keys,keys2@
  kCmdStepB = 16,         // @B,keys,n@
  kCmdStepC = 17,         // @C,keys,n@
  kCmdStepLimit = 18,     // @L,n@ or @L,n,m@
  kCmdStepM = 19,         // @M,n@
  kCmdStepF = 20,         // @F,n@
  kCmdStepHoldGroup = 21, // '_' steps '_' n ':'
  kCmdStepAlways = 255,   // '!' first
};

// What the field readers return when a field does not read.
inline constexpr int32_t kCmdParseFail = 32767;
inline constexpr uint32_t kCmdParseKeyFail = 0x7FFFFFFF;

struct CommandStep {
  uint32_t keys = 0;
  uint32_t keys2 = 0;  // only the 'X' tag fills it
  uint16_t kind = 0;
  uint16_t value = 0;
};

// The key mask of one character of the notation; 0 for no key (and for 'U'
// to 'Z', which are keys with no bit).
uint32_t CmdKeyMask(char c);
// Whether the character is a key of the notation.
bool CmdIsKey(char c);

class CCommandParser {
 public:
  CCommandParser() = default;
  ~CCommandParser() = default;

  // Parses text into the steps; true when at least one step was stored. A
  // null or empty text returns false and leaves the record as it was. The
  // owner stores the result into `result`.
  bool Parse(const char* text);

  int32_t result = 0;
  std::vector<CommandStep> steps;
  uint32_t final_buttons = 0;  // keys >> 12 of the last plain key step with keys
  std::string source;
  int32_t hold_start = -1;     // text position of the last hold group's opening '_'
};

// Field readers. Positions are indexes into a NUL-terminated text; each reads
// forward from the position. They live in a namespace of their own because
// the input layer's command check exports token readers of the same names
// and behaviour with its own step record; one program links both.
namespace cmdparse {

// The position of the tag's opening '@' (-1 when the tag starts the text) when
// text[position] is '@' and the letter follows that opening; else kCmdParseFail.
int32_t CmdParse_FindAtTag(const char* text, int32_t position, char letter);
// The position of the first ',' from *position (moved there); kCmdParseFail
// when '@' or the text end comes first.
int32_t CmdParse_SkipToComma(const char* text, int32_t* position);
// The decimal digits from *position up to the delimiter (others ignored; the
// value wraps in 16 bits); *position is left on the delimiter. kCmdParseFail
// when the text ends first.
int32_t CmdParse_ReadNumber(const char* text, int32_t* position, char delimiter);
// The OR of the key masks from *position up to the delimiter (others ignored);
// *position is left on the delimiter. kCmdParseKeyFail when the text ends first.
uint32_t CmdParse_ReadKeyMask(const char* text, int32_t* position, char delimiter);
// Reads an 'X' tag whose closing '@' is at *position; on success fills step
// and moves *position to the character before the opening '@'.
bool CmdParse_ReadStep(const char* text, int32_t* position, CommandStep* step);

}  // namespace cmdparse

// The rotation commands: 3 rows (n = 1 to 3 rotations) of 8 parsed texts,
// built before main runs. Row n is RotationCommandTable[n - 1].
inline constexpr int kRotationRows = 3;
inline constexpr int kRotationsPerRow = 8;
extern const CCommandParser (&RotationCommandTable)[kRotationRows][kRotationsPerRow];
// The texts the table is built from.
extern const char* const kRotationCommandTexts[kRotationRows][kRotationsPerRow];

}  // namespace core
