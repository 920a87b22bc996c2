#include "battle/battle_flags.h"

#include <atomic>

namespace battle {
namespace {
std::atomic<bool> g_input_frozen{false};
std::atomic<bool> g_keep_target{false};
int32_t g_fast_forward = 0;
int32_t g_slow_down = 0;
}  // namespace

bool IsInputFrozen() { return g_input_frozen.load(); }
void SetInputFrozen(bool frozen) { g_input_frozen = frozen; }

bool KeepTargetFlag() { return g_keep_target.load(); }
void SetKeepTargetFlag() { g_keep_target = true; }
void ClearKeepTargetFlag() { g_keep_target = false; }

int32_t FrameFastForward() { return g_fast_forward; }
void SetFrameFastForward(int32_t value) { g_fast_forward = value; }
int32_t SlowDownCountdown() { return g_slow_down; }
void SetSlowDownCountdown(int32_t frames) { g_slow_down = frames; }

}  // namespace battle
