// Public header of src/cards (namespace cards): the player card's part
// caches, which hold for the whole run the part pictures the card tables
// list, so that cards borrow them instead of loading their own, and the id
// lists of plates and title plates.
//
// Each table keeps at most 256 entries sorted by id (a lookup bisects);
// duplicate ids are kept and a lookup finds one of them. A table whose CSV
// cannot be read stays empty: cards then load their pictures themselves.
// Loading a table first releases what it held. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"

namespace cards {

inline constexpr int32_t kPartCacheSlots = 256;
inline constexpr int32_t kPartCacheEmptyId = 0x7FFFFFFF;

// The card's part words (0 frame, 1 panel, 2 character picture, 3 plate
// base), then the two id-only tables.
enum PartTable : int32_t {
  kTableFrames = 0,
  kTablePanels = 1,
  kTableCharas = 2,
  kTableBases = 3,
  kTablePlates = 4,
  kTableTitlePlates = 5,
  kPartTables = 6,
};

// The ids of a CSV's text, column `column`, rows from `first_row`, at most
// `max_rows` rows read and 256 kept; reading stops at the first row whose
// id cell is missing. Id -1 is skipped when `skip_minus_one`.
struct IdList {
  int32_t ids[kPartCacheSlots];
  int32_t count = 0;
};
void ReadIdColumn(const std::string& text, uint32_t column, uint32_t first_row, uint32_t max_rows,
                  bool skip_minus_one, IdList* list);

// Start-up: plates, title plates, frames, panels, character pictures, plate
// bases; the plate-base count. The textured tables load each row's picture.
int32_t PlayerPlateTables_Load();
// Shutdown: every table empty, its pictures freed.
void PlayerBoardParts_ReleaseAll();
// A table filled from ids (tests; `load` false keeps it without pictures).
void PlayerBoardParts_SetIds(int32_t table, const int32_t* ids, int32_t count, bool load);
int32_t PlayerBoardParts_Count(int32_t table);
// The index of the entry with that id (-1 none).
int32_t PlayerBoardParts_FindIndex(int32_t table, int32_t id);
// The picture of the entry with that id (null none); the table is a card
// part word 0..3.
gfx::DxTexHandle PlayerBoardParts_FindTexture(int32_t table, int32_t id);

}  // namespace cards
