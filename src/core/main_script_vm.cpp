/*
 * Owns the single main VM. The flag and the pointer change together, so a release permits a new
 * creation.
 */
#include "core/main_script_vm.h"

namespace core {

namespace {

CSquirrel* g_main_vm = nullptr;
int g_main_vm_created = 0;

}  // namespace

void BattleScript_CreateVM() {
  if (g_main_vm_created) return;
  // Set before the constructor runs, so that it covers this VM too.
  SetScriptPrintHandler(&ScriptPrintToConsole);
  g_main_vm = new CSquirrel(2048);
  g_main_vm_created = 1;
}

CSquirrel* BattleScript_GetVM() { return g_main_vm; }

void BattleScript_CollectGarbage() {
  if (g_main_vm_created && g_main_vm) g_main_vm->CollectGarbage();
}

void BattleScript_Release() {
  if (!g_main_vm_created) return;
  delete g_main_vm;
  g_main_vm = nullptr;
  g_main_vm_created = 0;
}

}  // namespace core
