// Public header of src/battle (namespace battle).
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

#include "battle/battle_setup.h"

namespace core { class CSquirrel; }

namespace battle {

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
