// Public header of src/battle/data (namespace battle).
// The character table: the one list of characters by number, read once at
// start-up from the script "./System/BtlCharaTbl.txt" (root table
// "Chara_Table": "Status", one element per character number, and the select
// grid "SelectTable" with "SelectDefault"), with the display names from
// "./System/BtlCharaTbl_str.ini" (section [data], keys "000", "001", ...;
// read again when the language changes). The select screens, battle set-up,
// talk, menus and records ask it by number.
//
// A missing or broken file leaves the table empty: every query answers
// "no", names are null or empty, and the long name is "[CharaNo.<n>]".
// An element without "name_short", "name_long" or "name_str", or with a
// short name longer than 15 characters (file names are built from it), is
// left out with a message; its number stays an invalid hole.
//
// Numbers are taken as unsigned: a negative one is past the end and fails
// every test. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core { class CSquirrel; }

namespace battle {

// One character of the table, by number.
struct CBtlCharaTableEntry {
  int32_t in_use = 0;
  int32_t tag = 0;  // the entry's "tag" value
  int32_t valid = 0;        // 1 when the entry names a character
  std::string name_short;   // its folder name ("./data/<name_short>"), lower case
  std::string name_master;  // may be empty
  std::string name_display; // `name_str`, or the character names file's text
  int32_t chara_no = -1;    // its own number
  std::string name_long = "";
  int32_t alive = 1;        // "isAlive"
  int32_t unselect = 0;
  int32_t norandom = 0;
  int32_t secret_flag = 0;  // "SecretFlag": must share a bit with the secret mask
  int32_t draw_type = 0;    // "drawtype"
  int32_t order = 9999;     // display order key
  int32_t stage = 0;        // home stage number
  int32_t bgm = 0;          // theme music number
  int32_t hide = -1;        // unlock flag that hides it until set (-1 never hidden)
  int32_t release[3] = {-1, -1, -1};
  int32_t hide_scenario = -1, release_scenario = -1, release_scenario2 = -1;
  int32_t tag_chara_no[2] = {0, 0};
  int32_t release_color = -1, release_color2 = -1;
  int32_t init = 0;
  int32_t cpart_flag = 0;   // "CPartFlag"
  // The characters whose clears unlock this entry (-1 none; none at all:
  // never by clears) and the unlock flag it sets (and that flag + 4).
  int32_t required[3] = {-1, -1, -1};
  int32_t unlock_slot = 0;
  // A two-body character (pair flag set, pair kind 1) fights as its two
  // bodies, two characters of the table.
  int32_t pair_flag = 0;
  int32_t pair_kind = 0;
  int32_t pair_bodies[2] = {-1, -1};
};

// The table's two-way index map: two counts and two lists of 100 numbers,
// every slot -1 while empty. The table clears it whenever it is released or
// read again, so no number from a former table survives.
inline constexpr int32_t kCharaIndexMapSlots = 100;
struct CharaIndexMap {
  int32_t count[2] = {0, 0};
  int32_t slots[2][kCharaIndexMapSlots];
  CharaIndexMap();
};
// Both counts 0, every slot -1.
void CharaIndexMap_Reset(CharaIndexMap* map);

struct CBtlCharaTable {
  using Entry = CBtlCharaTableEntry;
  std::vector<Entry> entries;
  CharaIndexMap index_map;
  // The select grid the select screens lay their cells out by: `select_rows`
  // rows of `select_columns` character numbers each (-1 an empty cell, 99
  // the random cell).
  int32_t select_columns = 0;
  int32_t select_rows = 0;
  std::vector<std::vector<int32_t>> select_grid;
  int32_t loaded = 0;
  std::vector<int32_t> select_default;  // the default cursor cells
  int32_t file_type = 0;                // "_FileType"
  std::string vs_messages[3];           // "AcVsMes0" to "AcVsMes2"
  int32_t alive_count = 0;
  std::vector<int32_t> display_order;   // valid numbers sorted by `order`
  // The system's secret-flag mask (the settings' "SECRET" value), which a
  // "SecretFlag" must share a bit with.
  int32_t secret_mask = 0;
};
// The loaded character table (kept in the battle's loaded data,
// battle_data.h).
CBtlCharaTable& BtlCharaTable();
// The folder name of character no; null unless a valid, alive entry has
// that number.
// Until the table is read from its file, whoever starts a battle fills the
// entries it fights with (the battle runner does).
const char* BtlCharaTbl_GetName(int32_t no);

inline constexpr const char* kBtlCharaTblPath = "./System/BtlCharaTbl.txt";
inline constexpr const char* kBtlCharaTblNamesPath = "./System/BtlCharaTbl_str.ini";
inline constexpr size_t kBtlCharaShortNameMax = 15;
// Character numbers whose save record has an "available" flag.
inline constexpr int32_t kBtlCharaAvailableCount = 64;

// Reads the table with `vm` (released first when loaded). False, the table
// empty, when the file cannot be run; a file without "Chara_Table" loads as
// an empty table.
bool CBtlCharaTable_Load(CBtlCharaTable* table, core::CSquirrel* vm, const char* path = kBtlCharaTblPath);
void CBtlCharaTable_Release(CBtlCharaTable* table);
// The display names of every valid entry from the names file (an index
// without text gives ""); false, names kept, when the file is missing.
bool BtlCharaTbl_LoadNames(const char* path = kBtlCharaTblNamesPath);
// Start-up: the table with a VM of its own, then the names. True when the
// table loaded.
bool BtlCharaTbl_Init();
// Whether the save data's "available" flag of character `no` is set at
// start-up: numbers below 64 whose entry is listed for random draws.
bool BtlCharaTbl_IsAvailable(int32_t no);

bool BtlCharaTbl_Exists(int32_t no);
// Copies the short name into *out; false (out "") unless valid and alive.
bool BtlCharaTbl_CopyName(int32_t no, std::string* out);
// The long name of a valid entry (alive or not), else "[CharaNo.<n>]".
std::string BtlCharaTbl_GetLongName(int32_t no);
// The lowest valid, alive number whose short name is exactly `name` (lower
// case); -1 for null, empty or no match.
int32_t BtlCharaTbl_FindByName(const char* name);
int32_t BtlCharaTbl_FindByName(const CBtlCharaTable* table, const char* name);
bool BtlCharaTbl_IsReleased(int32_t no);
// `unlock_flags` are the save data's unlock flags (flag_count of them).
bool BtlCharaTbl_IsUnlocked(int32_t no, const uint8_t* unlock_flags, int32_t flag_count);
bool BtlCharaTbl_IsSelectable(int32_t no);
bool BtlCharaTbl_IsUsable(int32_t no);
// The candidates of a random draw.
bool BtlCharaTbl_IsListed(int32_t no);
bool BtlCharaTbl_IsAliveSelectable(int32_t no);
bool BtlCharaTbl_IsTagChara(int32_t no);
int32_t BtlCharaTbl_GetTagCharaNo(int32_t no, int32_t i);
// A tag pair fills both numbers; otherwise out[0] = no and false.
bool BtlCharaTbl_GetTagMembers(int32_t no, int32_t out[2]);
int32_t BtlCharaTbl_GetDisplayOrderCount();
int32_t BtlCharaTbl_GetDisplayOrderAt(int32_t position);
int32_t BtlCharaTbl_GetDisplayOrderPos(int32_t no);

}  // namespace battle
