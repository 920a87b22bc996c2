// Script expressions run in the battle VM, for the tests of the tables the
// battle binds: the integer an expression gives (kept in a root slot), or
// kScriptEvalFailed when the script does not run.
#pragma once

#include <cstdint>
#include <string>

#include "battle/records/battle_status_stack.h"
#include "battle/objects/chara_data.h"
#include "battle_script/battle_script.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "battle/battle_state.h"

inline constexpr int32_t kScriptEvalFailed = -999999;

inline squirrel::HSQUIRRELVM BattleVm() { return core::BattleScript_GetVM()->GetVM(); }

// A fresh battle VM with every table bound and no current character.
inline void StartBoundBattleVm() {
  core::BattleScript_Release();
  core::BattleScript_CreateVM();
  battle_script::BindBattleTables(BattleVm());
  battle::BtlState().BtlStatusStack.Clear();
}

inline bool RunBattleScript(const std::string& text) {
  return core::RunScriptBuffer(BattleVm(), text.c_str(), static_cast<int32_t>(text.size()), "test");
}

inline int32_t EvalBattleScript(const std::string& expr) {
  if (!RunBattleScript("_result <- (" + expr + ");")) return kScriptEvalFailed;
  return core::GetSlotInt(Sqrat::RootTable(BattleVm()), "_result", kScriptEvalFailed);
}

// The same with `chara` the current character (on top of the status stack).
inline int32_t EvalBattleScriptAs(battle::CHARA_DATA* chara, const std::string& expr) {
  battle::CBtlStatusStack_Auto scope(&battle::BtlState().BtlStatusStack, {chara, 0});
  return EvalBattleScript(expr);
}
