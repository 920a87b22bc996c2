// Public header of src/customize (namespace customize): the title words a
// player composes a card title from.
//
// "System/str_jp/TitleList.csv" is read at start-up and again when the
// language changes (CR LF, quoted cells; the first line is a header): per
// row the title number (cell 0), the word (1), a marker (3; "special"
// words are listed only once owned),
// a group key (4) and a listing value (17; the row is offered only when it
// is negative). The table ends at the first row without a word, marker or
// group key, and after 8,192 rows; a row not offered keeps its slot, without
// a word. Ownership is kept by title number in the save data
// (save::sysdata::IsTitleWordOwned), so a word keeps its owner whatever row
// it moves to in a later table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

inline constexpr const char* kTitleListPath = "System/str_jp/TitleList.csv";
inline constexpr int32_t kTitleSlotsMax = 8192;
inline constexpr int32_t kTitleGroups = 37;
inline constexpr uint32_t kTitleWordCost = 50;
// A card's title, and any word of it, holds at most 26 bytes.
inline constexpr size_t kTitleBytesMax = 26;

struct TitleWordEntry {
  int32_t slot = 0;
  int32_t number = 0;
  std::string text;  // empty: the row is not offered
  int32_t group = 0;
  bool special = false;
  bool HasText() const { return !text.empty(); }
};

struct TitleWordTable {
  uint32_t count = 0;  // rows read, offered or not
  std::vector<TitleWordEntry> slots;
};

// "aa" 0, "ka" 1, "sa" 2, "ta" 3, "na" 4, "ha" 5, "ma" 6, "ya" 7, "ra" 8,
// "wa" 9 (first two characters); another key beginning with a letter 10 +
// its place in the alphabet (either case); "number", "symbol", "other",
// "medal" and "special" 36. -1 for a key of no group.
int32_t TitleGroupFromKey(const char* key);

// The table of a file's text; `file` names it in messages. A row whose
// group key fits no group, or whose title number lies outside 0..8,191 (no
// ownership flag could hold it), is not offered and is named on stderr.
TitleWordTable ParseTitleList(const std::string& text, const char* file);
// Start-up: reads the file into the run's table; the count. A file that
// cannot be read leaves the table empty (named on stderr).
uint32_t CustomizeTitleList_Load();
const TitleWordTable& TitleWords();
// Tests put a table in place.
void TitleWords_Set(TitleWordTable table);

// The first slot with that title number, -1 when none has it.
int32_t FindTitleWordSlot(int32_t number);
// Whether the picker lists the slot's word: it has one, and a special word
// only once owned in `sysdata`, the system data.
bool IsTitleWordListed(const save::sysdata::SysSaveData& sysdata, const TitleWordEntry& entry);
bool IsTitleWordOwned(const save::sysdata::SysSaveData& sysdata, const TitleWordEntry& entry);
// 50 points for every listed word not owned yet.
uint32_t SumUnownedWordCost(const save::sysdata::SysSaveData& sysdata);

}  // namespace customize
