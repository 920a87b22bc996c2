// Public header of src/app (namespace app): the program's version, which
// --version prints and online peers compare before they play.
#pragma once

namespace app {

inline constexpr const char* kProgramVersion = "vrkgame 0.1";

}  // namespace app
