// The effect table's stop-time and slow-motion requests: a super freezes the
// rest of the battle while its user moves on, or slows the whole battle down.
#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// stopme 0: the character keeps moving (its own entry, renewed when it has
// one); 1: everybody stops, the requester too (a fresh id nobody carries);
// any other value: as 1, after dropping the character's own entry.
// A non-table stops nobody and answers 0.
int32_t SetStopTime(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return 0;
  const int32_t time = GetSlotInt(args, "time", kSlotAbsent);
  if (time == kSlotAbsent) return 1;
  const int32_t stopme = GetSlotInt(args, "stopme", 0);
  const int32_t bounderase = GetSlotInt(args, "bounderase", 0);
  StopTimeList* list = &BtlState().StopTimeList;
  int16_t id = 0;
  if (stopme == 0) {
    bool carried = false;
    for (const StopTimeEntry& e : list->entries) carried = carried || e.id == c->stop_id;
    if (!carried) c->stop_id = StopTimeList_NewId(list);
    id = c->stop_id;
  } else {
    if (stopme != 1) StopTimeList_Remove(list, c->stop_id);
    id = StopTimeList_NewId(list);
  }
  StopTimeList_Set(list, StopTimeEntry{1, id, c->player_no, static_cast<uint32_t>(time),
                                       static_cast<uint8_t>(bounderase != 0 ? 1 : 0)});
  return 1;
}

// Without a table there is no time: nothing changes.
int32_t SetStopTimeAll(Sqrat::Object args) {
  const int32_t time = args.GetType() == OT_TABLE ? GetSlotInt(args, "time", kSlotAbsent) : kSlotAbsent;
  if (time != kSlotAbsent) Btl_SetStopTimeAll(&BtlState().StopTimeList, static_cast<uint32_t>(time));
  return 1;
}

int32_t IsMyStopTime(int32_t global) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (StopTimeList_IsMine(&BtlState().StopTimeList, c->stop_id)) return 1;
  return global != 0 && StopTimeList_IsMine(&BtlState().StopTimeList, kStopIdEveryone) ? 1 : 0;
}

// type 1 clears every entry first, 2 this side's, 3 the other sides'; any
// other type clears nothing. A non-table asks for nothing.
int32_t Slowmotion_Set(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (args.GetType() != OT_TABLE) return 1;
  int32_t kind = GetSlotInt(args, "type", 0);
  if (kind < kSlowMotionClearAll || kind > kSlowMotionClearOthers) kind = kSlowMotionKeepAll;
  const SlowMotionEntry request{c->side, GetSlotInt(args, "time", 0), GetSlotInt(args, "power", 0),
                                GetSlotInt(args, "power_minus", 0), 0, 0};
  SlowMotionList_Apply(request, kind);
  return 1;
}

const ScriptFunction kStopTimeFunctions[] = {
    Fn("SetStopTime", &SetStopTime),
    Fn("SetStopTimeAll", &SetStopTimeAll),
    Fn("IsMyStopTime", &IsMyStopTime),
    Fn("Slowmotion_Set", &Slowmotion_Set),
};

}  // namespace

extern const BindingFamily kStopTimeFamily{.table = "BMvEff", .functions = kStopTimeFunctions};

}  // namespace battle_script
