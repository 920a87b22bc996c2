#include "battle/effect_step.h"

#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/hits/clash.h"
#include "battle/objects/effect_object.h"
#include "battle/hits/hit_detect.h"
#include "battle/hit_pass.h"
#include "battle/std_call.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/battle_state.h"

namespace battle {

void PlEffect_RunHitPasses() {
  // Holes left by objects that ended during the last frame close here, so
  // list order stays spawn order.
  PlEffectList_Compact();
  std::vector<CHARA_DATA*> list;
  bool listed = false;
  const auto lines = [](const PL_EFFECT* next) {
    PrefetchLine(&next->exist);
    PrefetchLine(&next->attack_active);
  };
  ForEachListedEffect(lines, [&](PL_EFFECT* e) {
    if (e->exist == 0 || e->attack_active == 0) return;
    if (!listed) {
      list = Btl_MakeSpPrioList(BtlState());
      listed = true;
    }
    CheckSousai(BtlState(), e);
    Chara_CheckStrikeHits(BtlState(), e, list);
    Chara_CheckCatchHits(BtlState(), e, list);
  });
}

// PlEffect_RunHitInterrupts is with the interrupt it runs (battle/hit_pass.cpp).
void PlEffect_RunStdCalls() {
  // Objects the calls spawn join the list's end and run their first
  // frame's calls in the same pass.
  const auto lines = [](const PL_EFFECT* next) {
    PrefetchLine(&next->exist);
    PrefetchLine(&next->ko_cry_queued);
    PrefetchLine(&next->work_byte_6);
  };
  ForEachListedEffect(lines, [](PL_EFFECT* e) {
    if (e->exist != 0) Chara_RunFrameStdCalls(e);
  });
}

void PlEffect_ResetAll() {
  BtlState().PlEffectCursor = 0;
  for (int32_t i = 0; i < BtlState().BtlUpdateList.count; ++i) {
    BtlUpdateEntry& e = BtlState().BtlUpdateList.entries[i];
    if (e.object != nullptr && e.object->GetObjectKind() == 2) e.object = nullptr;
  }
  for (PL_EFFECT& e : BtlState().PlEffect) {
    e.exist = 0;
    e.unique = 0;
    e.Reset(BtlState(), kEffectResetKind);
  }
  BtlState().EffectList.count = 0;
  for (PL_EFFECT*& link : BtlState().EffectList.links) link = nullptr;
  EffectList_NoteRewritten();
  // (objects made by hand after the reset are found by reading every slot)
  BtlState().EffectMaybeLiveValid = false;
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0) continue;
    for (CHARA_DATA* child : p.my_objects) {
      if (child != nullptr && child->parent == &p) child->parent = nullptr;
    }
    p.my_objects.clear();
    p.my_objects_filled = 0;
    p.my_object_count = 0;
  }
}

}  // namespace battle
