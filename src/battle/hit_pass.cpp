#include "battle/hit_pass.h"

#include "battle/chara_data.h"
#include "battle/clash.h"
#include "battle/std_call.h"

void Chara_RunHitInterrupt(CHARA_DATA*, int32_t) {}

void Btl_RunPlayerHitInterrupts(int32_t trigger) {
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0) Chara_RunHitInterrupt(&p, trigger);
  }
}

void Btl_RunHitInterrupts(int32_t trigger) { Btl_RunPlayerHitInterrupts(trigger); }


void Btl_CheckSousai(CHARA_DATA* object) { CheckSousai(object); }
void Btl_RunPlayerStdCalls() {
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0) Chara_RunFrameStdCalls(&p);
  }
}
