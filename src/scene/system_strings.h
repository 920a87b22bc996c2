// Public header of src/scene (namespace scene).
// The short texts of the system interface (dialog answers, key-guide words,
// menu return entries, labels), read from the language folder's
// "./System/str_jp/sysstring.ini" into a table indexed by fixed ids and
// installed as the process-wide system text table (core/system_text.h).
#pragma once

#include <cstdint>

namespace scene {

inline constexpr uint32_t kSystemStringCount = 201;  // ids 0 .. 200
inline constexpr uint32_t kSystemStringMaxLength = 255;

// Key name of an id, or null for an id without a key (99, 145) or out of range.
const char* SystemStringKeyName(uint32_t id);

// Reads the file and installs the table; always 1. A missing file leaves an
// installed table with no entries (every id out of range); a missing key or
// an empty value reads "*".
int32_t LoadSystemStringTable();
// The same from a NUL-terminated INI text in memory (null = the file was
// missing).
int32_t LoadSystemStringTableFromText(const char* text);
// Stores a copy of text (null or empty stores null); ids out of range and a
// missing table are ignored.
void SystemStringTable_Set(uint32_t id, const char* text);
// Sizes the table to n entries (new ones null), creating it when needed.
void SystemStringTable_Resize(uint32_t n);
// Frees every entry and the table and uninstalls it: GetSystemText then
// answers "" for every id.
void SystemStringTable_FreeAll();
// The entry; null when out of range or when no table exists.
const char* SystemStringTable_Get(uint32_t id);

}  // namespace scene
