// Network CSV tables (namespace netwidgets).
//
// The small text tables under grpdat/Network/csv that the network menus
// keep in memory while their resources are loaded: the room-list setting
// texts, the help texts of the player-match create, search and root menus
// and of the ranked-match menus, and the battle state lines. Each file is
// read whole through the game-file layer and parsed; each row a screen uses
// becomes a `NetworkCsvTextList` of up to 32 cell texts. Readers ask for
// choice n of item k and get the text or "" (never null).
//
// A file that is missing, read short or not text is named by the game-file
// layer's report; its lists stay empty and every getter answers "", so the
// screens go on without those texts. The tables are loaded on the network
// menu's loader thread and read by the game thread only once that load has
// been seen to end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/csv_table.h"

namespace netwidgets {

inline constexpr int32_t kCsvTextSlots = 32;

// A loaded CSV file: its parsed cells (the lists point into them).
struct NetworkCsvFile {
  core::CCsvTable table;
  bool loaded = false;
};

// The cells of one row: a slot is null when its cell is absent or empty.
struct NetworkCsvTextList {
  std::array<const char*, kCsvTextSlots> slots{};
  void Clear() { slots.fill(nullptr); }
  // The slot's text, or "" for an empty slot or an index outside 0..31.
  const char* Get(int32_t i) const;
};

// Slots 0 .. count - 1 from cells 0 .. count - 1 of a row (none when the
// row is missing or blank; counts above 32 read 32).
void LoadCsvRowCells(NetworkCsvTextList* list, const core::CCsvTable& table, uint32_t row, int32_t count);
// Slots 0 .. count - 1 from the first cells of rows 0 .. count - 1.
void LoadCsvFirstCells(NetworkCsvTextList* list, const core::CCsvTable& table, int32_t count);

// One file and the lists read from it.
class NetworkCsvRowFile {
 public:
  // Lists read row by row (cell counts of the rows), or one list of the
  // first cells of `first_cells` rows.
  struct Layout {
    const char* path;
    std::vector<int32_t> row_cells;  // index = row; 0 = the row is not read
    int32_t first_cells = 0;
  };
  explicit NetworkCsvRowFile(Layout layout);

  // Release, then read the file; false (every list empty) when it cannot be
  // read. The image form parses a caller's bytes.
  bool Load();
  void LoadFromImage(const char* text, size_t size);
  // Every list emptied, then the cells freed.
  void Release();

  bool IsLoaded() const { return file_.loaded; }
  const char* Path() const { return layout_.path; }
  // The list of a row (row lists), or of the first cells (row 0 of a
  // first-cell file); an empty list for any other row.
  const NetworkCsvTextList& Row(int32_t row) const;

 private:
  void Fill();

  Layout layout_;
  NetworkCsvFile file_;
  std::vector<NetworkCsvTextList> lists_;
  NetworkCsvTextList empty_;
};

inline constexpr const char* kRoomListSettingCsv = "grpdat/Network/csv/player_match_room_list_setting.csv";
inline constexpr const char* kBattleCsv = "grpdat/Network/csv/battle.csv";
inline constexpr const char* kCreateMenuInfoCsv = "grpdat/Network/csv/player_match_create_menu_info.csv";
inline constexpr const char* kRootMenuInfoCsv = "grpdat/Network/csv/player_match_root_menu_info.csv";
inline constexpr const char* kSearchMenuInfoCsv = "grpdat/Network/csv/player_match_search_menu_info.csv";
inline constexpr const char* kRankSearchModeInfoCsv = "grpdat/Network/csv/rank_match_search_mode_info.csv";
inline constexpr const char* kRankSettingMenuInfoCsv = "grpdat/Network/csv/rank_match_setting_menu_info.csv";

// The network menu's row tables.
class NetworkCsvTables {
 public:
  NetworkCsvTables();

  // Room-list setting texts (rows 0..12): rows 11, 10, 9, 8, 6, 5, 4, 3, 2
  // are the room-information fields 2..10, rows 1, 7 and 12 three more.
  // Field 1 reads row 0: the one row no other field reads.
  bool LoadRoomListSettingCsv() { return roomListSetting.Load(); }
  void ReleaseRoomListSettingCsv() { roomListSetting.Release(); }
  const NetworkCsvTextList& RoomListSettingRow(int32_t row) const { return roomListSetting.Row(row); }
  // The row of room-information field 1..10, or -1.
  static int32_t RoomInfoFieldRow(int32_t field);

  // The nine battle state lines.
  bool LoadBattleCsv() { return battle.Load(); }
  void ReleaseBattleCsv() { battle.Release(); }
  const char* GetBattleStateLine(int32_t i) const { return i < 9 ? battle.Row(0).Get(i) : ""; }

  bool LoadCreateMenuInfoCsv() { return createMenuInfo.Load(); }
  void ReleaseCreateMenuInfoCsv() { createMenuInfo.Release(); }
  // Kinds 0..4 read rows 0..4, kinds 5..15 rows 6..16 (row 5 is not read).
  const char* GetCreateMenuInfoText(int32_t kind, int32_t choice) const;

  bool LoadRootMenuInfoCsv() { return rootMenuInfo.Load(); }
  void ReleaseRootMenuInfoCsv() { rootMenuInfo.Release(); }
  const char* GetRootMenuInfoText(int32_t i) const { return i < 3 ? rootMenuInfo.Row(0).Get(i) : ""; }

  bool LoadSearchMenuInfoCsv() { return searchMenuInfo.Load(); }
  void ReleaseSearchMenuInfoCsv() { searchMenuInfo.Release(); }
  // Kinds 0..8 read rows 0..8, kind 9 row 10 (row 9 is not read).
  const char* GetSearchMenuInfoText(int32_t kind, int32_t choice) const;

  bool LoadRankSearchModeInfoCsv() { return rankSearchModeInfo.Load(); }
  void ReleaseRankSearchModeInfoCsv() { rankSearchModeInfo.Release(); }
  const char* GetRankSearchModeInfoText(int32_t i) const { return i < 3 ? rankSearchModeInfo.Row(0).Get(i) : ""; }

  bool LoadRankSettingMenuInfoCsv() { return rankSettingMenuInfo.Load(); }
  void ReleaseRankSettingMenuInfoCsv() { rankSettingMenuInfo.Release(); }
  // Kinds 0..6 read rows 0..6, kind 7 row 8 (row 7 is not read).
  const char* GetRankSettingMenuInfoText(int32_t kind, int32_t choice) const;

  // Every file above.
  void LoadAll();
  void ReleaseAll();

  NetworkCsvRowFile roomListSetting;
  NetworkCsvRowFile battle;
  NetworkCsvRowFile createMenuInfo;
  NetworkCsvRowFile rootMenuInfo;
  NetworkCsvRowFile searchMenuInfo;
  NetworkCsvRowFile rankSearchModeInfo;
  NetworkCsvRowFile rankSettingMenuInfo;
};

}  // namespace netwidgets
