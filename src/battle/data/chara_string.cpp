/*
 * Reads a fighter's numbered texts from an INI source into a vector of owned string pointers and
 * answers lookups by number. The loaders empty the table first and then hand the opened INI to one
 * shared reader, so a failed load leaves no old texts behind.
 */
#include "battle/data/chara_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/data/battle_data.h"
#include "battle/data/chara_table.h"
#include "core/ini_file.h"

namespace battle {

using namespace core;

// Needs an emptied table: the assign below overwrites the pointers without deleting them, which
// would leak any text still held.
void CBtlPcString::ReadIni(CIniFile &ini) {
  if (!ini.HasSection("data"))
    return;
  // Values are measured as the INI reader measures them, then cut.
  std::vector<std::string> values(kMaxEntries);
  // The highest number with a text sizes the table: texts at 000 and 005 make six slots, with 1 to
  // 4 null.
  int32_t largest = -1;
  for (int32_t n = 0; n < kMaxEntries; ++n) {
    char key[8];
    std::snprintf(key, sizeof key, "%03d", n);
    char value[kMaxLength + 1] = {};
    ini.GetString("data", key, value, sizeof value);
    if (value[0] == '\0')
      continue;
    values[static_cast<size_t>(n)] = value;
    largest = n;
  }
  if (largest < 0)
    return;
  texts_.assign(static_cast<size_t>(largest + 1), nullptr);
  for (int32_t n = 0; n <= largest; ++n)
    if (!values[static_cast<size_t>(n)].empty())
      texts_[static_cast<size_t>(n)] =
          new std::string(values[static_cast<size_t>(n)]);
}

void CBtlPcString::Load(int32_t chara_no) {
  Clear();
  const char *name = BtlCharaTbl_GetName(chara_no);
  if (name == nullptr || name[0] == '\0')
    return;
  // The folder is the table's name as it stands, as the fighter loaders
  // name it: file names are case-sensitive here.
  LoadFile("./data/" + std::string(name) + "/_string.txt");
}

bool CBtlPcString::LoadFile(const std::string &path) {
  Clear();
  CIniFile ini;
  if (path.empty() || !ini.Load(path.c_str()))
    return false;
  ReadIni(ini);
  return true;
}

CBtlPcString *BtlPcString_OfSlot(int32_t slot) {
  return slot >= 0 && slot < 12 ? &BtlData().pc_strings[slot] : nullptr;
}

void CBtlPcString::LoadText(const char *text) {
  Clear();
  CIniFile ini;
  if (text == nullptr || !ini.LoadFromMemory(text))
    return;
  ReadIni(ini);
}

// The pointer belongs to the table and lasts until that entry is set again or the table is cleared
// or reloaded.
const char *CBtlPcString::Get(int32_t number) const {
  if (number < 0 || number >= GetCount() ||
      texts_[static_cast<size_t>(number)] == nullptr)
    return "";
  return texts_[static_cast<size_t>(number)]->c_str();
}

const char *CBtlPcString::Resolve(const char *text) const {
  if (text == nullptr || std::strncmp(text, "@C", 2) != 0)
    return nullptr;
  // atoi reads decimal past leading zeros, so "@C012" is entry 12; "@C" without digits is entry 0.
  const int32_t number = std::atoi(text + 2);
  if (number < 0)
    return nullptr;
  return Get(number);
}

void CBtlPcString::Set(int32_t number, const char *text) {
  if (number < 0 || number >= kMaxEntries)
    return; // keys stop at "999"
  // Growing fills the gap with nulls: setting 5 in a table of 2 leaves 2 to 4 absent.
  if (number >= GetCount())
    texts_.resize(static_cast<size_t>(number) + 1, nullptr);
  std::string *&slot = texts_[static_cast<size_t>(number)];
  delete slot;
  slot =
      new std::string(text != nullptr ? std::string(text).substr(0, kMaxLength)
                                      : std::string());
}

void CBtlPcString::Clear() {
  for (std::string *t : texts_)
    delete t;
  texts_.clear();
}

}  // namespace battle
