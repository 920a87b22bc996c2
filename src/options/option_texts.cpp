/*
 * Holds the option screens' words in one shared set of CSV tables: item texts, help lines and
 * licence lines. EnsureOptionTexts reads the first two once, ReloadOptionTexts replaces them for a
 * new language, and ReleaseOptionTexts drops them so that the next ensure reads again. The licence
 * table has its own load and release, outside the loaded flag. The lookups read no file
 * themselves, so a load has to come first.
 */
#include "options/option_texts.h"

#include <cstdio>
#include <string>
#include <utility>

#include "core/csv_table.h"
#include "core/game_file.h"

namespace options {

namespace {

constexpr const char* kTextPath = "System/str_jp/OptionCSText.csv";
constexpr const char* kHelpPath = "System/str_jp/OptionCSHelp.csv";
constexpr const char* kLicencePath = "System/str_jp/LicenseTxt.csv";

struct Tables {
  core::CCsvTable text;
  core::CCsvTable help;
  int32_t help_lines = 0;  // lines before the first missing one
  bool loaded = false;
  core::CCsvTable licence;
};
Tables g_tables;

bool ReadTable(const char* path, core::CCsvTable* table) {
  // Released before the read, so a failed read leaves no old rows behind; ReloadOptionTexts works
  // the other way round.
  table->Release();
  std::string bytes;
  if (!core::ReadGameFileText(path, &bytes)) {
    std::fprintf(stderr, "options: %s cannot be read; its texts are left out\n", path);
    return false;
  }
  table->Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return true;
}

}  // namespace

// Returns 0 even when the read fails; the failure shows only on stderr.
int32_t LoadOptionTextCsv() {
  ReadTable(kTextPath, &g_tables.text);
  return 0;
}

int32_t LoadOptionHelpCsv() {
  g_tables.help_lines = 0;
  if (ReadTable(kHelpPath, &g_tables.help)) {
    while (g_tables.help_lines < kOptionHelpLines &&
           g_tables.help.GetCell(0, static_cast<uint32_t>(g_tables.help_lines)) != nullptr)
      ++g_tables.help_lines;
  }
  return 0;
}

void EnsureOptionTexts() {
  if (g_tables.loaded) return;
  // Set before the reads and kept if they fail, so a missing file is tried and reported once, not
  // on each call.
  g_tables.loaded = true;
  LoadOptionTextCsv();
  LoadOptionHelpCsv();
}

bool ReloadOptionTexts() {
  bool all = true;
  const std::pair<const char*, core::CCsvTable*> tables[] = {{kTextPath, &g_tables.text}, {kHelpPath, &g_tables.help}};
  for (const auto& [path, table] : tables) {
    // The old table stays until the new one is read whole: a language
    // missing a file still shows words.
    std::string bytes;
    if (!core::ReadGameFileText(path, &bytes)) {
      std::fprintf(stderr, "options: %s cannot be read for the new language; the texts read before stay\n", path);
      all = false;
      continue;
    }
    table->Release();
    table->Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  // Counted again from whichever help table is now held, new or kept.
  g_tables.help_lines = 0;
  while (g_tables.help_lines < kOptionHelpLines &&
         g_tables.help.GetCell(0, static_cast<uint32_t>(g_tables.help_lines)) != nullptr)
    ++g_tables.help_lines;
  // Without this a later EnsureOptionTexts would read through ReadTable, which empties a kept
  // table first.
  g_tables.loaded = true;
  return all;
}

void ReleaseOptionTexts() {
  g_tables.text.Release();
  g_tables.help.Release();
  g_tables.help_lines = 0;
  g_tables.loaded = false;
}

void LoadLicenceText() { ReadTable(kLicencePath, &g_tables.licence); }

void ReleaseLicenceText() { g_tables.licence.Release(); }

int32_t LicenceLineCount() { return static_cast<int32_t>(g_tables.licence.GetRowCount()); }

const char* LicenceLine(int32_t line) {
  if (line < 0 || line >= LicenceLineCount()) return nullptr;
  return g_tables.licence.GetCell(0, static_cast<uint32_t>(line));
}

// If cell 1 of a row is null, cell 2 gives null too, even when its field holds text.
const char* OptionText(int32_t row, int32_t cell) {
  if (row < 0 || row >= kOptionTextRows || cell < 0 || cell >= kOptionTextCells) return nullptr;
  // A row's cells end at its first empty field: a later one is not its.
  for (int32_t c = 0; c < cell; ++c)
    if (g_tables.text.GetCell(static_cast<uint32_t>(c), static_cast<uint32_t>(row)) == nullptr) return nullptr;
  return g_tables.text.GetCell(static_cast<uint32_t>(cell), static_cast<uint32_t>(row));
}

const char* OptionHelp(int32_t line) {
  if (line < 0 || line >= g_tables.help_lines) return nullptr;
  return g_tables.help.GetCell(0, static_cast<uint32_t>(line));
}

}  // namespace options
