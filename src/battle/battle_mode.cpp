#include "battle/battle_mode.h"

#include "battle/battle_words.h"
#include "core/mode_words.h"

namespace {
int32_t g_battle_held = 0;
}  // namespace

int32_t Btl_UpdatePauseState() {
  if (g_BtlSceneWords.pause_state_request != g_BtlHoldWords.pause_state) {
    g_BtlHoldWords.pause_state = g_BtlSceneWords.pause_state_request;
    g_BtlSceneWords.pause_counter = 0;
  }
  g_battle_held = Btl_GetHoldKind() != 0 ? 1 : 0;
  return g_battle_held;
}

int32_t Btl_IsBattleHeldFlag() { return g_battle_held; }

void BtlMode_PreStep() {}
void BtlMode_Step() {}
void BtlMode_PostStep() {}
