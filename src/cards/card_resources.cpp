/*
 * Keeps six id tables, each cut to 256 entries and sorted by id so that a lookup can bisect. A
 * fill releases the old pictures, stores the new ids, loads pictures for the first four tables
 * when asked, and sorts last. The tables own their pictures: a handle from a lookup is borrowed
 * and stops being valid at the next fill or release of its table.
 */
#include "cards/card_resources.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "cards/player_card.h"
#include "core/csv_table.h"
#include "core/game_file.h"

namespace cards {

namespace {

struct Entry {
  int32_t id = kPartCacheEmptyId;
  gfx::DxTexHandle texture = nullptr;
};
struct Table {
  std::array<Entry, kPartCacheSlots> entries;
  int32_t count = 0;
};
std::array<Table, kPartTables> g_tables;

bool ValidTable(int32_t t) { return t >= 0 && t < kPartTables; }

const char* CsvOf(int32_t table) {
  switch (table) {
    case kTableFrames: return "System/str_jp/FrameData.csv";
    case kTablePanels: return "System/str_jp/PanelData.csv";
    case kTableCharas: return "System/str_jp/CharaData.csv";
    case kTableBases: return "System/str_jp/BaseData.csv";
    case kTablePlates: return "System/str_jp/PlateData.csv";
    default: return "System/str_jp/PlatetData.csv";
  }
}

void Release(int32_t table) {
  Table& t = g_tables[static_cast<size_t>(table)];
  for (int32_t i = 0; i < t.count; ++i) {
    Entry& e = t.entries[static_cast<size_t>(i)];
    if (e.texture != nullptr) gfx::DeleteDxTexture(e.texture);
    // Back to the largest int32 as id, so that the entry sorts behind the real ids of the next
    // fill.
    e = Entry{};
  }
  t.count = 0;
}

void Fill(int32_t table, const int32_t* ids, int32_t count, bool load) {
  Release(table);
  Table& t = g_tables[static_cast<size_t>(table)];
  t.count = std::clamp(count, 0, kPartCacheSlots);
  for (int32_t i = 0; i < t.count; ++i) {
    Entry& e = t.entries[static_cast<size_t>(i)];
    e.id = ids[i];
    // Table numbers 0 to 3 double as the card's part numbers, so the table passes straight on as
    // the part.
    if (load && table <= kTableBases)
      e.texture = Card_LoadPart(table, e.id, true);
  }
  // The whole array is sorted, not just the filled entries. Unused ones hold 0x7FFFFFFF and stay
  // behind, so the filled ones remain at 0 to count - 1. Equal ids keep their file order.
  std::stable_sort(t.entries.begin(), t.entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

bool ReadFile(const char* path, std::string* text) {
  if (core::ReadGameFileText(path, text)) return true;
  std::fprintf(stderr, "%s cannot be read; player cards load those pictures themselves\n", path);
  return false;
}

int32_t LoadTable(int32_t table) {
  std::string text;
  if (!ReadFile(CsvOf(table), &text)) {
    Release(table);
    return 0;
  }
  IdList list;
  ReadIdColumn(text, 0, table == kTablePlates ? 0 : 1, kPartCacheSlots, false, &list);
  Fill(table, list.ids, list.count, true);
  return g_tables[static_cast<size_t>(table)].count;
}

int32_t LoadTitlePlates() {
  std::string text;
  if (!ReadFile(CsvOf(kTableTitlePlates), &text)) {
    Release(kTableTitlePlates);
    return 0;
  }
  IdList list;
  // The row limit is far above the 256 ids kept, because a skipped -1 uses up a row but no slot.
  ReadIdColumn(text, 0, 0, 10000, true, &list);
  std::string words;
  if (list.count < kPartCacheSlots && core::ReadGameFileText("System/str_jp/TitleList.csv", &words)) {
    IdList more;
    ReadIdColumn(words, 17, 0, 10000, true, &more);
    // Titles take the slots the first file left: after 200 ids from it, at most 56 follow.
    for (int32_t i = 0; i < more.count && list.count < kPartCacheSlots; ++i) list.ids[list.count++] = more.ids[i];
  }
  Fill(kTableTitlePlates, list.ids, list.count, false);
  return g_tables[kTableTitlePlates].count;
}

}  // namespace

void ReadIdColumn(const std::string& text, uint32_t column, uint32_t first_row, uint32_t max_rows,
                  bool skip_minus_one, IdList* list) {
  list->count = 0;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t r = first_row; r < first_row + max_rows && list->count < kPartCacheSlots; ++r) {
    const char* cell = csv.GetCell(column, r);
    if (cell == nullptr) break;
    // A cell that does not start with a number becomes id 0, so first_row has to step over a
    // header.
    const int32_t id = std::atoi(cell);
    if (skip_minus_one && id == -1) continue;
    list->ids[list->count++] = id;
  }
}

int32_t PlayerPlateTables_Load() {
  LoadTable(kTablePlates);
  LoadTitlePlates();
  LoadTable(kTableFrames);
  LoadTable(kTablePanels);
  LoadTable(kTableCharas);
  return LoadTable(kTableBases);
}

void PlayerBoardParts_ReleaseAll() {
  for (int32_t t : {kTableTitlePlates, kTablePlates, kTableFrames, kTablePanels, kTableCharas, kTableBases}) Release(t);
}

void PlayerBoardParts_SetIds(int32_t table, const int32_t* ids, int32_t count, bool load) {
  if (ValidTable(table)) Fill(table, ids, count, load);
}

int32_t PlayerBoardParts_Count(int32_t table) { return ValidTable(table) ? g_tables[static_cast<size_t>(table)].count : 0; }

int32_t PlayerBoardParts_FindIndex(int32_t table, int32_t id) {
  if (!ValidTable(table)) return -1;
  const Table& t = g_tables[static_cast<size_t>(table)];
  // An empty table starts with hi = -1 and skips the loop. With ids 3, 7, 9, 12 and a search for
  // 9, mid is 1 (7, too small), then 2, which is returned.
  int32_t lo = 0, hi = t.count - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t at = t.entries[static_cast<size_t>(mid)].id;
    if (at == id) return mid;
    if (at > id) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

gfx::DxTexHandle PlayerBoardParts_FindTexture(int32_t table, int32_t id) {
  // Narrower than ValidTable, since the plate and title plate tables hold ids without pictures.
  if (table < kTableFrames || table > kTableBases) return nullptr;
  const int32_t i = PlayerBoardParts_FindIndex(table, id);
  return i >= 0 ? g_tables[static_cast<size_t>(table)].entries[static_cast<size_t>(i)].texture : nullptr;
}

}  // namespace cards
