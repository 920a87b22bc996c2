#include "menus/menus.h"

#include <atomic>

namespace menus {
namespace {
std::atomic<int32_t> g_play_state{0};
int32_t g_single_menu_page = -1;
}  // namespace

void SetPlayStateFlag(int32_t value) { g_play_state = value; }
int32_t PlayStateFlag() { return g_play_state.load(); }

int32_t SingleMenu_SetPage(int32_t page) {
  g_single_menu_page = page >= 0 && page < kSingleMenuPages ? page : -1;
  return g_single_menu_page;
}

int32_t SingleMenu_GetPage() { return g_single_menu_page; }

}  // namespace menus
