#include "battle/battle_round.h"

#include <algorithm>

#include "battle/attack_catch.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/chara_calls.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/chara_setup_state.h"
#include "battle/effect_step.h"
#include "battle/pc_aura_effect.h"
#include "battle/round_outcome.h"
#include "battle/round_timer.h"
#include "battle/side_block.h"
#include "battle/win_mark.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "core/settings.h"

BtlRoundFlow g_BtlRoundFlow;

void BtlRound_Update(int32_t advance) {
  // The round timer counts on advancing steps, and in the arcade-style
  // training whatever the step (its clock is the side timer's).
  const bool training_ac = g_BtlSetting.IsTrainingAC();
  if (advance != 0 || training_ac) {
    const bool free = Btl_IsRunningFree() != 0 && RoundTimer_Get().timerHold == 0;
    RoundTimer_Tick(free ? 1 : 0);
  }
  if (advance == 0) return;
  const int32_t ended = BtlFinish_Update();
  const BtlResultRecord& r = BtlResult_Get();
  if (ended != 0 && !g_BtlSetting.IsDemo() && r.result_flag != 0 && BtlRound_GetDisplayPhase() == 0)
    BtlRound_SetDisplayPhase(1);
  BtlMatch_UpdateFinish(1);
}

int32_t BtlMatch_UpdateFinish(int32_t from_round_update) {
  const BtlResultRecord& r = BtlResult_Get();
  if ((r.finish_state == 0 && r.confirm_counter == 0) || r.result_flag == 0 || BtlRound_GetDisplayPhase() != 1)
    return 0;
  if (from_round_update != 0 && Btl_IsRoundLive() != 0) return 0;
  const int32_t mode = g_BtlSetting.GetGameMode();
  const int32_t w = r.winner;
  // An offline versus match counts into both sides' records.
  const bool offline_versus = (mode == 1 || mode == 2) && g_BtlSessionWords.online == 0;
  if (offline_versus && (w < 0 || w > 1)) {
    for (CBtlPcInfo& info : g_BtlPcInfo) ++info.vs_drawn;
  } else if (offline_versus) {
    CBtlPcInfo& won = g_BtlPcInfo[w];
    CBtlPcInfo& lost = g_BtlPcInfo[1 - w];
    ++won.vs_played;
    ++won.vs_won;
    ++won.vs_streak;
    won.vs_best_streak = std::max(won.vs_best_streak, won.vs_streak);
    ++lost.vs_played;
    lost.vs_streak = 0;
    lost.vs_best_streak = std::max(lost.vs_best_streak, 0);
  }
  BtlRound_SetDisplayPhase(2);
  return 1;
}

void SideTimer_AddWinBonus() {
  SideTimer_AddWinBonusTo(&g_BtlPcInfo[g_BtlSetting.GetMainSide()].timer, GetSystemSettings().Battle.SideTimer);
}

void BtlRound_SetUpNextRound() {
  // Every effect of the last round goes; the fighters are rebuilt as for a
  // battle's start: full life, their gauge carried over, at their places.
  PlEffect_ResetAll();
  for (int32_t side = 0; side < 2; ++side) {
    PLAYER_DATA* p = Btl_GetActiveFighter(side);
    if (p == nullptr || p->exist == 0) continue;
    const uint8_t player_no = p->player_no;
    CCharaSetupState setup;
    setup.character = p;
    setup.Capture();
    setup.side = p->side;
    setup.Apply();
    p->player_no = player_no;
    p->exist = 1;
    p->muki = static_cast<uint8_t>(side);
    p->muki_req = p->muki;
    p->pos_x = side == 0 ? -kRoundStartOffset : kRoundStartOffset;
    p->pos_y = 0;
  }
}

bool BtlRound_IsKoRegistered() { return Btl_IsKoFinishType() != 0; }

int32_t Chara_RunKoCheck(CHARA_DATA* c, int32_t) {
  const PLAYER_DATA* p = c->player != nullptr ? c->player : c->owner != nullptr ? c->owner->player : nullptr;
  if (p != nullptr && p->ko_state[0] != 0) return 2;
  if (c->hp >= 0) return 0;
  const int32_t answer = Chara_RunKoScript(c);
  c->next_move.Clear();
  c->hp = 0;
  return answer == 100 ? 100 : 1;
}

void Btl_InitRound() {
  Btl_CallStageInitRound();
  BtlSideBlock_InitRound();
  RoundTimer_Reset();
  // The round's match points: a win now wins the match for a side one win
  // short.
  Btl_GetWinMark().Update();
  PcAuraEffect_AttachFighters();
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && p.object_no == 0) p.SetEntranceMove();
  }
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && p.object_no == 0) Input_GetCpuSource().RoundStart(&p);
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
