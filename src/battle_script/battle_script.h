// Public header of src/battle_script (namespace battle).
// The battle scripts: the tables, classes and constants the engine binds into
// the battle VM, the battle status stack that tells a native function which
// character it acts for, and the one way the engine calls into a character's
// script.
//
// Start-up creates the battle VM (core/main_script_vm.h), then calls
// BattleScript_LoadAll and BattleScript_RegisterVConst once. Everything here
// runs on the game thread.
//
// Determinism: native functions read and change only engine records; scripts
// keep what changes between frames in engine variables, never in the VM,
// because the VM is not part of the battle state image.
//
// A script that fails never stops the battle. A wrong argument type or count
// is a script error naming the function, raised before the handler runs, so
// nothing in the engine changes. A script that loops for ever runs out of its
// instruction budget and ends with a script error. Errors are reported through
// the VM's print handler with file, line and function; the engine goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/objects/script_call.h"
#include "battle/objects/script_records.h"
#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"

namespace battle { struct CHARA_DATA; }
namespace battle { struct CmdCheckTable; }
namespace battle { struct PLAYER_DATA; }

namespace battle_script {

// ---- Loading -------------------------------------------------------------

// Binds every battle table, class and constant into the battle VM in their
// fixed order, then loads "./script/Battle_Init.txt" (filed as "BattleInit"),
// "./script/Battle_Std.txt" ("BattleScript") and "./data/_combase.txt"
// ("_com_base_"), each only when the one before loaded. Does nothing before
// the VM exists. A second call rebinds the tables and reloads the scripts.
void BattleScript_LoadAll();
// Puts the `vConst` names into the VM's constant table and binds that table
// as the root entry `vConst`. Start-up calls it right after LoadAll, so the
// two battle scripts read these names as `vConst._Name`, while character
// scripts, compiled later, may write them bare.
void BattleScript_RegisterVConst();
// The same two steps for any VM (tests and tools build their own).
void BindBattleTables(squirrel::HSQUIRRELVM vm);
void RegisterVConst(squirrel::HSQUIRRELVM vm);
// Only the constants of every table (and vConst's) into a VM's constant
// table, without the tables: for a VM that runs character scripts over
// tables of its own.
void RegisterBattleConstants(squirrel::HSQUIRRELVM vm);

// ---- The battle status stack and the engine's calls into scripts -------------

// The stack, the budget and the character's script object belong to the
// battle itself (battle/objects/script_call.h); the names stay reachable from here.
namespace BtlMvFunc = battle::BtlMvFunc;
using battle::BtlStatusEntry;
using battle::CBtlMoveList;
using battle::CBtlStatusStack;
using battle::CBtlStatusStack_Auto;
using battle::kScriptCallBudget;
using battle::ScriptBudgetScope;

// The top entry's character; null when the stack is empty (native handlers
// then return their neutral value and change nothing).
battle::CHARA_DATA* CurrentChara();

// The recovery (tech) status a fighter keeps.
struct CPcRecoverStatus {
  int32_t Type = 0, Stick = 0;
};

// The move and hit status records the battle fills (battle/objects/script_records.h).
using battle::FillMvHitStatus;
using battle::FillMvStatus;
using battle::MakeMvHitStatus;
// Remaining round time in seconds from the battle timer: -1 for a battle
// without a time limit (timer kind 4), 0 at 0, else frames / 60 + 1 capped at 999.
int16_t RoundTimeSeconds(int32_t timer_kind, int32_t frames);

// The stored MvStatus (40 bytes) and MvHitStatus (14 bytes) blocks of a
// fighter's part of the battle state image, big-endian. Each returns its size.
inline constexpr int32_t kMvStatusStateSize = 40;
inline constexpr int32_t kMvHitStatusStateSize = 14;
int32_t MvStatus_WriteState(const battle::BtlMvFunc::MvStatus& record, uint8_t* out);
int32_t MvStatus_ReadState(battle::BtlMvFunc::MvStatus* record, const uint8_t* in);
int32_t MvHitStatus_WriteState(const battle::BtlMvFunc::MvHitStatus& record, uint8_t* out);
int32_t MvHitStatus_ReadState(battle::BtlMvFunc::MvHitStatus* record, const uint8_t* in);

// ---- Debug text the scripts ask for --------------------------------------------

// What `debugfont.draw` queued this frame; the battle view draws and clears it.
struct DebugFontText {
  int32_t x = 0, y = 0;
  std::string text;
  uint32_t color = 0xFFFFFFFFu;
  int32_t priority = 1256;
};
std::vector<DebugFontText> TakeDebugFontTexts();
// The colour and priority `debugfont` draws with; they last until changed.
uint32_t DebugFontColor();
int32_t DebugFontPriority();

// ---- Command lists -----------------------------------------------------------

// A fighter's command list: the file runs in vm and its root entry `name`
// ("<NAME>_CommandTable") becomes the fighter's command table (replacing the
// one it had), whose records the battle's command check tries every frame in
// list order. What is not valid in the file (records that are not tables,
// keys of the wrong type, unknown keys and flag words, commands that do not
// parse, records past the first 1,000) is reported on stderr and skipped; a
// file that does not run leaves the fighter an empty, unloaded table. True
// when the file ran.
bool LoadCommandList(battle::PLAYER_DATA* fighter, core::CSquirrel* vm, const std::string& path, const std::string& name);
// The same reading for an array already in a VM (`list_name` names it in
// reports). Never null.
std::unique_ptr<battle::CmdCheckTable> ReadCommandList(const Sqrat::Object& array, const std::string& list_name);
// Deletes the fighter's table (its script closures with it) before the VM goes.
void ReleaseCommandList(battle::PLAYER_DATA* fighter, core::CSquirrel* vm);

}  // namespace battle_script
