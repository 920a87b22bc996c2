#include "battle/effect_step.h"

#include "battle/chara_data.h"
#include "battle/update_list.h"

void PlEffect_RunHitPasses() {}
void PlEffect_RunHitInterrupts(int32_t) {}
void PlEffect_RunStdCalls() {}

void PlEffect_ResetAll() {
  for (int32_t i = 0; i < g_BtlUpdateList.count; ++i) {
    BtlUpdateEntry& e = g_BtlUpdateList.entries[i];
    if (e.object != nullptr && e.object->GetObjectKind() == 2) e.object = nullptr;
  }
  for (PL_EFFECT& e : g_PlEffect) {
    if (e.exist != 0) e.Reset(0);
  }
  g_EffectList.count = 0;
  for (PL_EFFECT*& link : g_EffectList.links) link = nullptr;
}
