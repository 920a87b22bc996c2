// Public header of src/customize (namespace customize): the four tables of
// player-card parts (card characters, frames, panels, plate bases), which
// parts a player owns, and the unlocks that hand parts out.
//
// Each table is read from its CSV at start-up (a header row, then at most
// 256 rows of id, name, keyword, cost, a spare number, unlock index and
// unlock group). An item is bought with points (unlock index -1), free
// (1000), or waits for the flag (group, index) of its table. The flags live
// in the system save's unlock block (groups 0..27) and its extension block
// (28..39); the owned ids in the four owned-item lists of the customisation
// record (save/sysdata_settings.h). Unlocking appends the item to its list
// once; nothing here marks the save pending: the next save writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_info_items.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

enum CustomizeItemKind : int32_t { kItemChara = 0, kItemFrame = 1, kItemPanel = 2, kItemBase = 3, kItemKinds = 4 };

inline constexpr int32_t kItemRowsMax = 256;
inline constexpr int32_t kItemIdMax = 65534;
inline constexpr int32_t kUnlockBought = -1;
inline constexpr int32_t kUnlockFree = 1000;
inline constexpr int32_t kUnlockGroups = 40;
inline constexpr int32_t kUnlockIndices = 16;

struct CustomizeItemRow {
  int32_t index = 0;
  int32_t id = 0;
  std::string name;
  int32_t category = 0;  // position of the row's keyword in its table's list; 0 for none
  int32_t cost = 0;
  int32_t column4 = 0;
  int32_t unlock_index = 0;
  int32_t unlock_group = 0;
};

struct CustomizeItemTable {
  std::vector<CustomizeItemRow> rows;
  int32_t Count() const { return static_cast<int32_t>(rows.size()); }
  // The first row carrying the id, or null.
  const CustomizeItemRow* FindById(int32_t id) const;
};

// "System/str_jp/CharaData.csv", "FrameData.csv", "PanelData.csv",
// "BaseData.csv".
const char* CustomizeItemTablePath(int32_t kind);
// Rows of a table's text: reading stops at the first row that lacks one of
// columns 0 to 6, or whose id lies outside 0..65534 (named with `file`:
// the pickers index their owned marks by id), and after 256 rows.
CustomizeItemTable ParseCustomizeItemTable(int32_t kind, const std::string& text, const char* file);
// The run's table of a kind (empty before its load; an unknown kind reads
// as an empty table).
const CustomizeItemTable& CustomizeItems(int32_t kind);
// Reads a table from its file and keeps it; the row count. A file that
// cannot be read leaves the table empty (named on stderr).
int32_t CustomizeItems_Load(int32_t kind);
// Start-up order: frames, panels, card characters, plate bases.
void CustomizeItems_LoadAll();
// Tests and tools put a table in place.
void CustomizeItems_Set(int32_t kind, CustomizeItemTable table);
void CustomizeItems_ReleaseAll();

// ---- unlocks ----
// The letters of the unlock operations: A plate bases, B card characters,
// C panels, D frames. A letter is also its owned-item list's number and
// its part of the unlock blocks.
enum UnlockLetter : int32_t { kLetterD = 0, kLetterC = 1, kLetterB = 2, kLetterA = 3 };
int32_t UnlockLetterOfKind(int32_t kind);
int32_t ItemKindOfLetter(int32_t letter);

// The flag (group, index) of a letter's table in `sysdata`, the system
// data: false outside group 0..39 or index 0..15.
bool CustomizeItems_IsUnlocked(const save::sysdata::SysSaveData& sysdata, int32_t letter, int32_t group,
                               int32_t index);
// Sets the flag and appends the first row with that unlock index and group
// to the owned list; nothing when the flag is set already, when no row
// carries the condition or when the flag lies outside the blocks.
void CustomizeItems_Unlock(save::sysdata::SysSaveData& sysdata, int32_t letter, int32_t group, int32_t index);

// A character's online point total unlocks condition 0 from 500,000, 1 from
// 1,000,000, 2 from 1,500,000 and 3 from 2,000,000 of group `chara`, in
// the frame, panel, card character and plate base tables in that order.
// Repeating it changes nothing.
void UnlockItemsByPoints(save::sysdata::SysSaveData& sysdata, int32_t chara, int32_t value);

// Whether the owned-item list of a kind holds the id.
bool CustomizeItems_IsOwned(const save::sysdata::SysSaveData& sysdata, int32_t kind, int32_t id);

// ---- player information items (the card's table, cards/card_info_items.h) ----
using cards::CustomizeInfoItem;
using cards::CustomizeInfoItems_Get;
using cards::CustomizeInfoItems_Set;
using cards::CustomizePlayerInfoText_Load;
using cards::kInfoItemsMax;
using cards::kInfoItemTextPath;
using cards::ParseCustomizeInfoItems;

}  // namespace customize
