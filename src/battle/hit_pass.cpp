#include "battle/hit_pass.h"

#include "battle/chara_data.h"

namespace {
std::vector<CHARA_DATA*> g_sp_prio;
}  // namespace

void Chara_RunHitInterrupt(CHARA_DATA*, int32_t) {}

void Btl_RunPlayerHitInterrupts(int32_t trigger) {
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0) Chara_RunHitInterrupt(&p, trigger);
  }
}

void Btl_RunHitInterrupts(int32_t trigger) { Btl_RunPlayerHitInterrupts(trigger); }

void Btl_ApplyAllHits() {}
void Btl_RunBodyBoxPass() {}

const std::vector<CHARA_DATA*>& Btl_MakeSpPrioList() {
  g_sp_prio.clear();
  for (PLAYER_DATA& p : g_PlayerData) {
    if (p.exist != 0 && p.object_no == 0) g_sp_prio.push_back(&p);
  }
  return g_sp_prio;
}

void Btl_CheckSousai(CHARA_DATA*) {}
void Chara_CheckStrikeHits(CHARA_DATA*) {}
void Chara_CheckCatchHits(CHARA_DATA*) {}
void Btl_RunPlayerStdCalls() {}
