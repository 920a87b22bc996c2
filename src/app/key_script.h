// The shell's scripted keyboard (--keys FILE) is the input layer's.
#pragma once

#include "input/key_script.h"

namespace app {

using input::KeyScript;
using input::KeyScriptCode;

}  // namespace app
