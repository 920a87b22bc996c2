/*
 * Keeps the interface texts in one process-wide table, filled from INI text or edited entry by
 * entry. Every change ends in Publish, which rebuilds the plain pointer array and hands it to the
 * system text reader. No table and a table without entries are distinct states, and Publish
 * installs them differently.
 */
#include "scene/system_strings.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/ini_file.h"
#include "core/system_text.h"

namespace scene {

using namespace core;

namespace {

const char* const kKeyNames[kSystemStringCount] = {
#include "scene/system_strings_keys.inc"
};

// Entries are held by pointer so that one can be null, which differs from an empty string.
struct Table {
  std::vector<std::unique_ptr<std::string>> entries;
  std::vector<const char*> pointers;  // what the system text readers see
};

std::unique_ptr<Table>& TheTable() {
  static std::unique_ptr<Table> table;
  return table;
}

void Publish() {
  Table* t = TheTable().get();
  if (t == nullptr) {
    SetSystemTextTable(nullptr, 0);
    return;
  }
  // Rebuilt in full each time, since a resize may move the array and a replaced entry has a new
  // address.
  t->pointers.resize(t->entries.size());
  for (size_t i = 0; i < t->entries.size(); ++i) t->pointers[i] = t->entries[i] ? t->entries[i]->c_str() : nullptr;
  // A table without entries is still installed, so every id reads null.
  static const char* const kNone[1] = {nullptr};
  SetSystemTextTable(t->pointers.empty() ? kNone : t->pointers.data(), static_cast<uint32_t>(t->pointers.size()));
}

// A value ends at CR, at the end of the text or at a "//" comment; trailing
// blanks and tabs are not part of it.
size_t ValueLength(const char* v) {
  // For "OK  // yes" the scan stops at 4 and trimming leaves 2. Looking one past a slash is fine,
  // as the NUL comes there at the latest.
  size_t n = 0;
  while (v[n] != '\0' && v[n] != '\r' && !(v[n] == '/' && v[n + 1] == '/')) ++n;
  while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == '\t')) --n;
  return n;
}

}  // namespace

const char* SystemStringKeyName(uint32_t id) { return id < kSystemStringCount ? kKeyNames[id] : nullptr; }

int32_t LoadSystemStringTableFromText(const char* text) {
  // This frees the previous strings, so pointers obtained earlier from SystemStringTable_Get end
  // here.
  TheTable() = std::make_unique<Table>();
  Table& t = *TheTable();
  if (text != nullptr) {
    t.entries.resize(kSystemStringCount);
    CIniFile ini;
    ini.LoadFromMemory(text);
    for (uint32_t id = 0; id < kSystemStringCount; ++id) {
      // An id without a key keeps a null entry, unlike a missing key, which gets "*".
      if (kKeyNames[id] == nullptr) continue;
      const char* v = ini.FindKey("STRINGTABLE", kKeyNames[id]);
      size_t n = v ? ValueLength(v) : 0;
      if (n > kSystemStringMaxLength) n = kSystemStringMaxLength;
      t.entries[id] = std::make_unique<std::string>(n > 0 ? std::string(v, n) : std::string("*"));
    }
  }
  Publish();
  return 1;
}

int32_t LoadSystemStringTable() {
  std::string text;
  const bool ok = ReadGameFileText("./System/str_jp/sysstring.ini", &text);
  return LoadSystemStringTableFromText(ok ? text.c_str() : nullptr);
}

// The bound is the current entry count, not kSystemStringCount, so ids added by
// SystemStringTable_Resize can be set too. The new string is built before the old one is freed, so
// text may point into the entry being replaced.
void SystemStringTable_Set(uint32_t id, const char* text) {
  Table* t = TheTable().get();
  if (t == nullptr || id >= t->entries.size()) return;
  if (text == nullptr || *text == '\0')
    t->entries[id].reset();
  else
    t->entries[id] = std::make_unique<std::string>(text);
  Publish();
}

// Shrinking frees the entries cut off; 0 leaves an installed empty table, whereas
// SystemStringTable_FreeAll removes it.
void SystemStringTable_Resize(uint32_t n) {
  if (!TheTable()) TheTable() = std::make_unique<Table>();
  TheTable()->entries.resize(n);
  Publish();
}

void SystemStringTable_FreeAll() {
  TheTable().reset();
  Publish();
}

const char* SystemStringTable_Get(uint32_t id) {
  Table* t = TheTable().get();
  if (t == nullptr || id >= t->entries.size()) return nullptr;
  return t->entries[id] ? t->entries[id]->c_str() : nullptr;
}

}  // namespace scene
