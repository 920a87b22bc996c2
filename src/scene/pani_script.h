// Public header of src/scene (namespace scene).
// The part-animation classes for scripts: root-table "tPAni" with the classes
// "CDat", "CAnime" and "CAniManager", the interpolation and jump-flag
// constants in the VM's constant table, and "tPAniConst" naming that table.
#pragma once

#include "squirrel/squirrel.h"

namespace scene {

// Can run again on the same VM (script reload): the classes are reused.
void RegisterScriptPAni(squirrel::HSQUIRRELVM vm);

}  // namespace scene
