/*
 * Turns a grade table's text into step values, grades a run against them, and formats counts and
 * frame times for display. Reading loads the file and hands its text to the parser; grading then
 * needs nothing but the filled table. The formatters stand alone and keep no state between calls.
 */
#include "menus/ac_result_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/game_file.h"
#include "scene/csv_file.h"

namespace menus {

void AcResult_ParseGradeTable(const char* text, AcGradeTable* table) {
  *table = AcGradeTable{};
  if (text == nullptr) return;
  scene::CCsvFile csv;
  csv.LoadFromMemory(text, static_cast<uint32_t>(std::string(text).size()));
  for (int32_t row = 0; row < kAcGradeRows; ++row) {
    const char* cell = csv.GetCell(static_cast<uint32_t>(row), 1);
    table->values[row] = cell != nullptr ? static_cast<int32_t>(std::strtol(cell, nullptr, 10)) : 0;
  }
}

bool AcResult_ReadGradeTable(AcGradeTable* table, const char* path) {
  std::string text;
  if (!core::ReadGameFileText(path, &text)) {
    *table = AcGradeTable{};
    static bool told = false;
    if (!told) std::fprintf(stderr, "%s: missing; every run gets the grade of no steps\n", path);
    told = true;
    return false;
  }
  AcResult_ParseGradeTable(text.c_str(), table);
  return true;
}

int32_t AcResult_Grade(int32_t kind, int64_t value, const AcGradeTable& table) {
  const int32_t first = kind == kAcResultTime ? 5 : kind == kAcResultSurvival ? 10 : 0;
  for (int32_t step = 0; step < 4; ++step) {
    // The first step reached wins, so the steps have to run from hardest to easiest. With time
    // steps 3600, 5400, 7200 and 9000, a run of 6000 frames misses two and gets grade 2.
    const int64_t bound = table.values[first + step];
    const bool reached = kind == kAcResultTime ? value <= bound : value >= bound;
    if (reached && !(kind == kAcResultScore && value < 0)) return step;
  }
  return 4;
}

int32_t CountDecimalDigits(uint64_t value) {
  int32_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

std::string FormatCommaNumber(uint64_t value) {
  std::string out;
  char group[32];
  while (value >= 1000) {
    // 1234567 gives ",567", then ",234" in front of it, and the 1 left over makes "1,234,567". The
    // padding keeps inner zeros, as in "1,005".
    std::snprintf(group, sizeof group, ",%03llu", static_cast<unsigned long long>(value % 1000));
    out = group + out;
    value /= 1000;
  }
  std::snprintf(group, sizeof group, "%llu", static_cast<unsigned long long>(value));
  return group + out;
}

std::string FormatResultTime(int64_t frames) {
  if (frames < 0) frames = 0;
  const int64_t minutes = frames / 3600;
  const int64_t seconds = frames / 60 % 60;
  // 3725 frames are 1 minute, 2 seconds and 5 frames; 5 * 100 / 60 = 8, so the text is 01'02"08.
  const int64_t hundredths = frames % 60 * 100 / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%02d'%02d\"%02d", static_cast<int>(minutes > 99 ? 99 : minutes),
                static_cast<int>(seconds), static_cast<int>(hundredths));
  return text;
}

}  // namespace menus
