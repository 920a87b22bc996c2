/*
 * Keeps one process-wide number, zero at start, in an atomic that setter and getter share.
 */
#include "menus/menus.h"

#include <atomic>

namespace menus {
namespace {
std::atomic<int32_t> g_play_state{0};
}  // namespace

void SetPlayStateFlag(int32_t value) { g_play_state = value; }
int32_t PlayStateFlag() { return g_play_state.load(); }

}  // namespace menus
