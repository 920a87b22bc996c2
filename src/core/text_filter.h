// Public header of src/core (namespace core).
// Filters for texts that players type for others to see (room names and
// comments, profile texts): a banned-word list and a phone-number check.
//
// Banned words and typed text are both normalised before they are compared
// (hiragana to katakana, upper case, full-width upper case, the look-alike
// table), so that spelling a word differently does not get it past the
// list. Texts are byte text of the filter's code-page kind. Every pass works
// inside 256-byte buffers and stops on a character boundary before it would
// overrun them; a text of more than 255 bytes is refused (never clean).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

constexpr size_t kFilterTextCapacity = 256;  // buffers of the checks, NUL included
constexpr size_t kMaxBannedWordLength = 254;
constexpr int kMaxMaskedMatches = 101;

// -1 (the start value) leaves the filter unset: the loaders then do nothing.
void SetTextFilterCodePageKind(int32_t kind);
int32_t GetTextFilterCodePageKind();
// Empties every list and sets the kind back to -1 (tests and shutdown).
void ResetTextFilters();

bool LoadBannedWords();
bool LoadBannedPhoneNumbers();
bool LoadInputCharacterConvertTable();
// The same loads from bytes in memory (tools and tests).
bool LoadBannedWordsFromText(const char* text, size_t size);
bool LoadBannedPhoneNumbersFromText(const char* text, size_t size);
bool LoadInputCharacterConvertTableFromText(const char* text, size_t size);
// Start-up order: kind 0, the three loads, then the words normalised.
void SetUpTextFilters();

uint32_t NormalizeBannedWords();
uint32_t GetBannedWordCount();
const char* GetBannedWord(uint32_t index);

// Writes the normalised text into out (256 bytes). When map is given (256
// entries) it receives, per output byte, the position of its source character
// in text, plus the text's length when that character is a single byte.
void NormalizeTextForFilter(char* out, const char* text, uint32_t* map);
const char* SearchTextByCharacter(const char* text, const char* word);
const char* FindBannedWord(const char* normalized, bool allow_empty);
bool IsNormalizedTextClean(const char* text, bool allow_empty);
// Overwrites each found word with "*" and numbers the masked bytes in marks
// (one per byte of the text); true when nothing was found.
bool MaskBannedWords(char* normalized, bool allow_empty, uint32_t* marks);
void MapMaskToSource(char* text, const char* masked, const uint32_t* map, uint32_t* out_marks,
                     const uint32_t* match_marks);
// True when clean; otherwise masks the banned words in text and returns false.
bool CheckAndMaskText(bool allow_empty, char* text, uint32_t* out_marks);
// Joins the lines into out (out_capacity bytes); masks only the words that
// run across a line break. True when the joined text is empty or clean.
bool CheckAndMaskLines(char* out, size_t out_capacity, bool allow_empty, const char* const* lines, int32_t count);
// 0 when the text holds more than 8 phone-number digits, else 1.
int32_t CheckPhoneNumberText(const char* text, uint32_t length);

// Names under which other subsystems call these checks.
inline int32_t IsTextBanned(const char* text, uint32_t length) { return CheckPhoneNumberText(text, length); }
inline bool LoadTextFilters(char* out, size_t out_capacity, bool allow_empty, const char* const* lines, int32_t count) {
  return CheckAndMaskLines(out, out_capacity, allow_empty, lines, count);
}

}  // namespace core
