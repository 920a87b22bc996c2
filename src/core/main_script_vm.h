// Public header of src/core (namespace core).
// The main script VM: created once on the start-up loader thread, before the
// battle scripts and their constants are loaded, and kept for the whole run.
// Most scenes load their scripts into it.
#pragma once

#include "core/script_host.h"

namespace core {

// Creates the VM (2048 stack entries) once; later calls do nothing. It prints
// script output and errors to the console and makes that the print handler
// of every VM created afterwards.
void BattleScript_CreateVM();
// The main VM's wrapper; null before BattleScript_CreateVM.
CSquirrel* BattleScript_GetVM();
// Runs the main VM's collector when it exists.
void BattleScript_CollectGarbage();
// Destroys the main VM (tests; the game keeps it until exit).
void BattleScript_Release();

}  // namespace core
