#include "battle/battle_round.h"
#include "battle/side_block.h"

#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/round_timer.h"
#include "core/mode_words.h"
#include "battle/chara_calls.h"
#include "battle/chara_data.h"
#include "battle/pc_aura_effect.h"
#include "core/byte_order.h"

BtlRoundFlow g_BtlRoundFlow;

void BtlRound_Update(int32_t advance) {
  // The round timer counts on advancing steps, and in the arcade-style
  // training whatever the step (its clock is the side timer's).
  const bool training_ac = g_GameMode.game_mode == 0 && g_GameMode.sub_mode == kSinglePlayTrainingAC;
  if (advance != 0 || training_ac) {
    const bool free = Btl_IsRunningFree() != 0 && RoundTimer_Get().timerHold == 0;
    RoundTimer_Tick(free ? 1 : 0);
  }
}

bool BtlRound_IsKoRegistered() { return false; }

int32_t Chara_RunKoCheck(CHARA_DATA* c, int32_t) {
  const PLAYER_DATA* p = c->player != nullptr ? c->player : c->owner != nullptr ? c->owner->player : nullptr;
  if (p != nullptr && p->ko_state[0] != 0) return 2;
  if (c->hp >= 0) return 0;
  const int32_t answer = Chara_CallCharaFunction(c, "KoCheck");
  c->next_move.Clear();
  c->hp = 0;
  return answer == 100 ? 100 : 1;
}

void Btl_InitRound() {
  Btl_CallStageInitRound();
  BtlSideBlock_InitRound();
  RoundTimer_Reset();
  PcAuraEffect_AttachFighters();
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && p.object_no == 0) p.SetEntranceMove();
  }
  g_BtlRoundFlow.round_state = 1;
}

int32_t BtlRoundFlow_Save(uint8_t* block) {
  PutBe32(block, static_cast<uint32_t>(g_BtlRoundFlow.round_state));
  PutBe32(block + 4, static_cast<uint32_t>(g_BtlRoundFlow.flash_alpha));
  PutBe32(block + 8, g_BtlRoundFlow.flash_color);
  return 12;
}

int32_t BtlRoundFlow_Load(const uint8_t* block) {
  g_BtlRoundFlow.round_state = static_cast<int32_t>(GetBe32(block));
  g_BtlRoundFlow.flash_alpha = static_cast<int32_t>(GetBe32(block + 4));
  g_BtlRoundFlow.flash_color = GetBe32(block + 8);
  return 12;
}
