// Public header of src/options (namespace options): the option texts.
//
// Two tables every option page reads its words from: the text table
// ("System/str_jp/OptionCSText.csv", 128 rows of up to 64 cells, cell c of
// row r being field c of line r) and the help table
// ("System/str_jp/OptionCSHelp.csv", up to 67 lines, line k being the first
// field of line k). A row's cells stop at its first missing or empty field,
// the help lines at the first missing or empty line: whatever lies past it
// reads as absent (null), as does everything of a file that is missing,
// which is named once on stderr. Game thread only.
#pragma once

#include <cstdint>

namespace options {

inline constexpr int32_t kOptionTextRows = 128;
inline constexpr int32_t kOptionTextCells = 64;
inline constexpr int32_t kOptionHelpLines = 67;

// (Re)read each table through the game-file layer; always 0.
int32_t LoadOptionTextCsv();
int32_t LoadOptionHelpCsv();
// Both tables, once per process (the option screens call it when they open).
void EnsureOptionTexts();
void ReleaseOptionTexts();
// Both tables read again for a new language; a file that cannot be read is
// named on stderr and its old table kept. False when one was kept.
bool ReloadOptionTexts();

// The licence page's lines ("System/str_jp/LicenseTxt.csv", one row a line,
// a blank row a blank line): read when the options scene opens, dropped
// when it closes; none when the file cannot be read (named on stderr).
void LoadLicenceText();
void ReleaseLicenceText();
int32_t LicenceLineCount();
// The line's text; null for a blank line or out of range.
const char* LicenceLine(int32_t line);

// T[row][cell] and H[line]; null when absent or out of range.
const char* OptionText(int32_t row, int32_t cell);
const char* OptionHelp(int32_t line);

}  // namespace options
