#include "battle/battle_flags.h"

#include <atomic>

namespace battle {
namespace {
std::atomic<bool> g_input_frozen{false};
std::atomic<bool> g_keep_target{false};
}  // namespace

bool IsInputFrozen() { return g_input_frozen.load(); }
void SetInputFrozen(bool frozen) { g_input_frozen = frozen; }

bool KeepTargetFlag() { return g_keep_target.load(); }
void SetKeepTargetFlag() { g_keep_target = true; }
void ClearKeepTargetFlag() { g_keep_target = false; }

}  // namespace battle
