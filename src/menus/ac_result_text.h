// src/menus (namespace menus): what the time-attack, score-attack and
// survival result scene works out before it draws: the grade of a run from
// the grade table, the numbers with "," grouping and the times as
// minutes'seconds"hundredths. The grade table
// ("System/str_jp/SinglePlayRankText.csv") gives its values in the second
// column of rows 0 to 14: rows 0 to 3 the score steps, 5 to 8 the time
// steps (frames), 10 to 13 the survival steps (wins); a missing table, row
// or cell reads 0, and a table that is missing is named on stderr once.
#pragma once

#include <cstdint>
#include <string>

namespace menus {

inline constexpr const char* kAcGradeTablePath = "System/str_jp/SinglePlayRankText.csv";
inline constexpr int32_t kAcGradeRows = 15;

// Result kinds: the records' kinds.
inline constexpr int32_t kAcResultScore = 0;
inline constexpr int32_t kAcResultTime = 1;
inline constexpr int32_t kAcResultSurvival = 2;

struct AcGradeTable {
  int32_t values[kAcGradeRows] = {};
};
// Reads the table through the game-file layer; false (all values 0) when
// it is missing.
bool AcResult_ReadGradeTable(AcGradeTable* table, const char* path = kAcGradeTablePath);
// The same from the table's text.
void AcResult_ParseGradeTable(const char* text, AcGradeTable* table);

// The grade of a run, 0 (best) to 4: score and survival count up against
// their steps (at least the step's value), a time counts down (at most the
// step's value). A negative score is grade 4.
int32_t AcResult_Grade(int32_t kind, int64_t value, const AcGradeTable& table);

// Decimal digits of a value (1 for values below 10).
int32_t CountDecimalDigits(uint64_t value);
// "123,456,789": groups of three from the least significant one.
std::string FormatCommaNumber(uint64_t value);
// A frame count as `%02d'%02d"%02d` (minutes, seconds, hundredths); 0 and
// anything not shown as "--'--\"--" is the caller's choice.
std::string FormatResultTime(int64_t frames);
inline constexpr const char* kAcNoTime = "--'--\"--";

}  // namespace menus
