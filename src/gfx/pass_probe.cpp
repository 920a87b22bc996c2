/*
 * Tracks the current pass and tells the probe when it changes; names are compared by pointer, not
 * by text.
 */
#include "gfx/pass_probe.h"

namespace gfx {

namespace {
PassProbe* g_probe = nullptr;
const char* g_pass = "";
}  // namespace

void SetPassProbe(PassProbe* probe) { g_probe = probe; }
PassProbe* GetPassProbe() { return g_probe; }

const char* EnterPass(const char* pass) {
  const char* was = g_pass;
  g_pass = pass;
  if (g_probe != nullptr && pass != was) g_probe->Enter(pass);
  return was;
}

}  // namespace gfx
