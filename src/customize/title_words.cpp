/*
 * Turns the title word CSV into the table held for the run in g_table and answers questions about
 * its words. CustomizeTitleList_Load reads the file and ParseTitleList builds the slots, taking
 * each row's group from TitleGroupFromKey. The listing, ownership and cost functions combine a
 * slot with the save data passed in, so ownership is not stored in the table.
 */
#include "customize/title_words.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "save/sysdata_settings.h"

namespace customize {

namespace {

TitleWordTable g_table;

}  // namespace

int32_t TitleGroupFromKey(const char* key) {
  if (key == nullptr || key[0] == '\0') return -1;
  static const char* const kKana[10] = {"aa", "ka", "sa", "ta", "na", "ha", "ma", "ya", "ra", "wa"};
  for (int32_t g = 0; g < 10; ++g)
    if (std::strncmp(key, kKana[g], 2) == 0) return g;
  // The catch-all words come before the letter rule: they all begin with a
  // letter and would otherwise never reach group 36. Six bytes are
  // compared, the shorter words with their end.
  static const char* const kOther[5] = {"number", "symbol", "other", "medal", "special"};
  // Six bytes of "medal" cover its terminator, so "medals" fails here and takes the letter rule,
  // 10 + 12 = 22; "special" is compared only as far as "specia".
  for (const char* word : kOther)
    if (std::strncmp(key, word, 6) == 0) return 36;
  const unsigned char first = static_cast<unsigned char>(key[0]);
  // Bytes from 0x80 up are kept from isalpha, whose answer for them depends on the locale.
  if (first < 0x80 && std::isalpha(first) != 0) return 10 + (std::tolower(first) - 'a');
  return -1;
}

TitleWordTable ParseTitleList(const std::string& text, const char* file) {
  TitleWordTable t;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t d = 0; d < static_cast<uint32_t>(kTitleSlotsMax); ++d) {
    const uint32_t row = d + 1;
    if (row >= csv.GetRowCount()) break;
    const char* word = csv.GetCell(1, row);
    const char* marker = csv.GetCell(3, row);
    const char* key = csv.GetCell(4, row);
    if (word == nullptr || marker == nullptr || key == nullptr) break;
    TitleWordEntry e;
    e.slot = static_cast<int32_t>(d);
    const char* number = csv.GetCell(0, row);
    e.number = number != nullptr ? std::atoi(number) : 0;
    e.special = std::strcmp(marker, "special") == 0;
    const char* listing = csv.GetCell(17, row);
    // A missing listing cell, or one atoi reads as 0, means not offered.
    const bool offered = listing != nullptr && std::atoi(listing) < 0;
    e.group = TitleGroupFromKey(key);
    if (offered && e.group < 0) {
      std::fprintf(stderr, "%s: row %u has the group key \"%s\", which names no group; the word is not offered\n",
                   file, row, key);
    } else if (offered && (e.number < 0 || e.number >= save::sysdata::kTitleWordFlags)) {
      std::fprintf(stderr, "%s: row %u has the title number %d, outside 0 to %d; the word is not offered\n", file,
                   row, e.number, save::sysdata::kTitleWordFlags - 1);
    } else if (offered) {
      e.text = word;
    }
    // The group falls back to 0, so a stored group stays within 0 to 36; check HasText before
    // relying on it.
    if (e.group < 0) e.group = 0;
    t.slots.push_back(std::move(e));
    ++t.count;
  }
  return t;
}

uint32_t CustomizeTitleList_Load() {
  // Cleared before the read, so a failed reload does not leave the previous language's words in
  // place.
  g_table = TitleWordTable{};
  std::string text;
  if (!core::ReadGameFileText(kTitleListPath, &text)) {
    std::fprintf(stderr, "%s cannot be read; the title picker offers no words\n", kTitleListPath);
    return 0;
  }
  g_table = ParseTitleList(text, kTitleListPath);
  return g_table.count;
}

const TitleWordTable& TitleWords() { return g_table; }

void TitleWords_Set(TitleWordTable table) { g_table = std::move(table); }

// Rows that are not offered match too, since they keep their number.
int32_t FindTitleWordSlot(int32_t number) {
  for (const TitleWordEntry& e : g_table.slots)
    if (e.number == number) return e.slot;
  return -1;
}

bool IsTitleWordOwned(const save::sysdata::SysSaveData& sysdata, const TitleWordEntry& entry) {
  return save::sysdata::IsTitleWordOwned(sysdata, entry.number);
}

bool IsTitleWordListed(const save::sysdata::SysSaveData& sysdata, const TitleWordEntry& entry) {
  return entry.HasText() && (!entry.special || IsTitleWordOwned(sysdata, entry));
}

uint32_t SumUnownedWordCost(const save::sysdata::SysSaveData& sysdata) {
  uint32_t n = 0;
  // Special words are listed only once owned, so they add nothing here; three plain words not yet
  // owned cost 150.
  for (const TitleWordEntry& e : g_table.slots)
    if (IsTitleWordListed(sysdata, e) && !IsTitleWordOwned(sysdata, e)) ++n;
  return kTitleWordCost * n;
}

}  // namespace customize
