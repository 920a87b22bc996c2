// Public header of src/battle_script (namespace battle_script).
// The character definition reader: runs a character's definition script in
// the battle VM, reads its `Battle_Status` table into a new character status
// record, and removes the script again (the VM keeps nothing of it).
//
// Every key has a default: a missing, null or mistyped key takes it, so the
// reader never fails on content; a script that does not compile leaves the
// whole record at its defaults (the script host reports the error with its
// line). Arrays longer than a record's table keep their first entries.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"
#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"

namespace battle_script {

// Compiles length bytes of text under the name "Battle_Status", reads the
// root table's `Battle_Status` into a new record, deletes that root entry and
// unloads the script. The record goes to *out (the caller owns it); returns
// 1, also when the script did not compile. `defined` (may be null) tells
// whether the script made a `Battle_Status` table at all: without one the
// record is the reader's defaults, a character with no life.
int32_t LoadCharaDataFromScript(core::CSquirrel* vm, const char* buffer, int32_t length, battle::CHARA_STATUS** out,
                                bool* defined = nullptr);
// The same from a game file; 0 (and *out untouched) when the file is
// missing or unreadable.
int32_t LoadCharaDataFromFile(const char* path, core::CSquirrel* vm, battle::CHARA_STATUS** out);

// Fills a record from a `Battle_Status` table object (a null or non-table
// object gives every default). The record is reset first.
void ReadCharaStatus(const Sqrat::Object& table, battle::CHARA_STATUS* status);

// `HpDivRatio`: four percentages that sum to 100 (the rule in the .cpp).
void NormaliseHpDivRatio(int32_t ratio[4]);

}  // namespace battle_script
