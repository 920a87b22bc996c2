/*
 * Keeps the run's four part tables in one array indexed by kind and turns unlock conditions into
 * owned ids. A load reads the CSV text, parses it and replaces the table of that kind; lookups
 * then hand out references into the array. Unlocking goes the other way: a letter leads back to
 * its kind, the table is searched for the condition, and the found row's id goes to the letter's
 * owned list in the system save. The tables must therefore be loaded before anything is unlocked,
 * as an empty table grants nothing.
 */
#include "customize/customize_items.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

namespace customize {

namespace {

// CustomizeItems returns references into this array and FindById returns pointers into its rows,
// so a load, set or release invalidates row pointers kept from earlier.
std::array<CustomizeItemTable, kItemKinds> g_tables;

// A keyword's position in the list becomes the row's category number, so reordering the list
// renumbers the categories.
struct KindInfo {
  const char* path;
  std::vector<const char*> keywords;
};

const KindInfo& Info(int32_t kind) {
  // Indexed by CustomizeItemKind, so the entries stand in enum order (character, frame, panel,
  // base), which differs from the load order.
  static const std::array<KindInfo, kItemKinds> kInfo = {{
      {"System/str_jp/CharaData.csv", {"ch_ilu1", "ch_sd", "ch_cut1", "ch_rip"}},
      {"System/str_jp/FrameData.csv", {"fr_etc", "fr_rip"}},
      {"System/str_jp/PanelData.csv", {"pa_etc", "pa_rip"}},
      {"System/str_jp/BaseData.csv", {"ba_etc", "ba_bg", "ba_sp"}},
  }};
  // An unknown kind falls back to entry 0 to keep the index in range; callers to whom the
  // difference matters test ValidKind first.
  return kInfo[static_cast<size_t>(kind >= 0 && kind < kItemKinds ? kind : 0)];
}

bool ValidKind(int32_t kind) { return kind >= 0 && kind < kItemKinds; }

// The unlock block keeps groups 0..27 of each table in 448 bytes, the
// extension block groups 28..39 in 192: the save record holds both as its
// per-character byte tables, table t being letter t.
bool ValidFlag(int32_t letter, int32_t group, int32_t index) {
  return letter >= kLetterD && letter <= kLetterA && group >= 0 && group < kUnlockGroups && index >= 0 &&
         index < kUnlockIndices;
}

}  // namespace

const CustomizeItemRow* CustomizeItemTable::FindById(int32_t id) const {
  for (const CustomizeItemRow& r : rows)
    if (r.id == id) return &r;
  return nullptr;
}

const char* CustomizeItemTablePath(int32_t kind) { return ValidKind(kind) ? Info(kind).path : ""; }

CustomizeItemTable ParseCustomizeItemTable(int32_t kind, const std::string& text, const char* file) {
  CustomizeItemTable t;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  const KindInfo& info = Info(kind);
  // Row 0 is the header. As r starts at 1 it also counts the data rows, so r <= 256 admits exactly
  // 256 of them.
  for (uint32_t r = 1; r <= kItemRowsMax && r < csv.GetRowCount(); ++r) {
    const char* cells[7];
    bool whole = true;
    for (uint32_t c = 0; c < 7; ++c) {
      cells[c] = csv.GetCell(c, r);
      whole = whole && cells[c] != nullptr;
    }
    // Has to come before the conversions below, since atoi and strcmp must not be given a null
    // cell.
    if (!whole) break;
    // atoi yields 0 for text without a number, so such an id cell passes the range check as id 0.
    const int32_t id = std::atoi(cells[0]);
    if (id < 0 || id > kItemIdMax) {
      std::fprintf(stderr, "%s: row %u has the id %d, outside 0 to %d; the table ends before it\n", file, r, id,
                   kItemIdMax);
      break;
    }
    CustomizeItemRow row;
    // Taken before the push, so index equals the row's position in rows.
    row.index = t.Count();
    row.id = id;
    row.name = cells[1];
    // In the panel table "pa_rip" gives category 1. A keyword that matches nothing leaves 0, the
    // same number as the first keyword.
    for (size_t k = 0; k < info.keywords.size(); ++k)
      if (std::strcmp(cells[2], info.keywords[k]) == 0) {
        row.category = static_cast<int32_t>(k);
        break;
      }
    row.cost = std::atoi(cells[3]);
    row.column4 = std::atoi(cells[4]);
    row.unlock_index = std::atoi(cells[5]);
    row.unlock_group = std::atoi(cells[6]);
    t.rows.push_back(std::move(row));
  }
  return t;
}

const CustomizeItemTable& CustomizeItems(int32_t kind) {
  static const CustomizeItemTable kEmpty;
  return ValidKind(kind) ? g_tables[static_cast<size_t>(kind)] : kEmpty;
}

int32_t CustomizeItems_Load(int32_t kind) {
  if (!ValidKind(kind)) return 0;
  CustomizeItemTable& t = g_tables[static_cast<size_t>(kind)];
  // Cleared before the read, so a failed reload leaves no rows of the earlier load behind.
  t.rows.clear();
  std::string text;
  const char* path = Info(kind).path;
  if (!core::ReadGameFileText(path, &text)) {
    std::fprintf(stderr, "%s cannot be read; its card parts are not offered\n", path);
    return 0;
  }
  t = ParseCustomizeItemTable(kind, text, path);
  return t.Count();
}

void CustomizeItems_LoadAll() {
  for (int32_t kind : {kItemFrame, kItemPanel, kItemChara, kItemBase}) CustomizeItems_Load(kind);
}

void CustomizeItems_Set(int32_t kind, CustomizeItemTable table) {
  if (ValidKind(kind)) g_tables[static_cast<size_t>(kind)] = std::move(table);
}

void CustomizeItems_ReleaseAll() {
  for (CustomizeItemTable& t : g_tables) t.rows.clear();
}

int32_t UnlockLetterOfKind(int32_t kind) {
  switch (kind) {
    case kItemChara: return kLetterB;
    case kItemFrame: return kLetterD;
    case kItemPanel: return kLetterC;
    case kItemBase: return kLetterA;
    default: return -1;
  }
}

int32_t ItemKindOfLetter(int32_t letter) {
  switch (letter) {
    case kLetterA: return kItemBase;
    case kLetterB: return kItemChara;
    case kLetterC: return kItemPanel;
    case kLetterD: return kItemFrame;
    default: return -1;
  }
}

bool CustomizeItems_IsUnlocked(const save::sysdata::SysSaveData& sysdata, int32_t letter, int32_t group,
                               int32_t index) {
  // The range check comes first and short-circuits, so the byte table is never indexed out of
  // bounds.
  return ValidFlag(letter, group, index) && sysdata.chara_tables[letter][group][index] != 0;
}

void CustomizeItems_Unlock(save::sysdata::SysSaveData& sysdata, int32_t letter, int32_t group, int32_t index) {
  if (!ValidFlag(letter, group, index)) return;
  uint8_t* flag = &sysdata.chara_tables[letter][group][index];
  if (*flag != 0) return;
  // A condition without a row leaves the flag clear, so the same call can still grant the item
  // once a table holding it is loaded. When several rows share a condition only the first is
  // granted, because the function returns after it.
  for (const CustomizeItemRow& row : CustomizeItems(ItemKindOfLetter(letter)).rows) {
    if (row.unlock_index != index || row.unlock_group != group) continue;
    // A full list refuses the id; the flag is set all the same, so the
    // condition is never tried again.
    *flag = 1;
    save::sysdata::AppendUnlockList(sysdata, letter, row.id);
    return;
  }
}

void UnlockItemsByPoints(save::sysdata::SysSaveData& sysdata, int32_t chara, int32_t value) {
  static constexpr int32_t kThresholds[4] = {500000, 1000000, 1500000, 2000000};
  for (int32_t index = 0; index < 4; ++index) {
    // The thresholds ascend, so the first one missed ends the work. With 1,200,000 points, indices
    // 0 and 1 are unlocked and the function returns at 1,500,000.
    if (value < kThresholds[index]) return;
    for (int32_t letter : {kLetterD, kLetterC, kLetterB, kLetterA}) CustomizeItems_Unlock(sysdata, letter, chara, index);
  }
}

bool CustomizeItems_IsOwned(const save::sysdata::SysSaveData& sysdata, int32_t kind, int32_t id) {
  // The letter doubles as the owned list's number; an unknown kind gives -1 and counts as not
  // owned.
  const int32_t list = UnlockLetterOfKind(kind);
  if (list < 0) return false;
  const int32_t n = save::sysdata::UnlockListCount(sysdata, list);
  for (int32_t i = 0; i < n; ++i)
    if (save::sysdata::UnlockListEntry(sysdata, list, i) == id) return true;
  return false;
}

}  // namespace customize
