// Linked into test executables whose cases start and stop video (game_test's
// KEEP_GL_DRIVER, cmake/GameTargets.cmake).
//
// Stopping video unloads Mesa's DRI driver, and the leak check at process
// exit then finds the blocks the driver keeps for good with no module left
// to name them by, so no suppression can match them and the process fails.
// Held open from start-up, the driver is never unloaded: its frames keep
// their names and scripts/lsan.supp's entries for the system libraries
// apply, so the cases of such an executable can share a process.
#include <dlfcn.h>

#include <cstdio>

namespace {

// Mesa loads its drivers the same way; a later load by EGL finds this one.
void* const g_gl_driver = [] {
  void* handle = dlopen(GAME_GL_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  if (handle == nullptr) std::fprintf(stderr, "cannot keep the GL driver loaded: %s\n", dlerror());
  return handle;
}();

}  // namespace
