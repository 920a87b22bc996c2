// The fighter's player variables (the scripts' PP values, 64 words kept in
// the fighter's record and so in the battle state image) and the character
// special gauge that some characters drive with them.
#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/pc_gauge.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// The cockpit's normal draw priority is 320 and the gauge draws one above
// it. The battle never sees the cockpit, so the gauge takes that level
// rather than asking the display.
constexpr int32_t kPcGaugePriority = 321;

constexpr int32_t kPlayerValues = static_cast<int32_t>(sizeof(PLAYER_DATA::script_values) / sizeof(int32_t));

// The player the values belong to: the owning object (the parent, or the
// character itself) when it is a fighter's body, else its player link.
PLAYER_DATA* ValuesPlayer(CHARA_DATA* c) {
  if (c == nullptr) return nullptr;
  CHARA_DATA* owner = c->parent != nullptr ? c->parent : c;
  if (owner->object_no == 0 && owner->GetObjectKind() == 1) return static_cast<PLAYER_DATA*>(owner);
  return owner->player;
}

bool InRange(int32_t i) { return i >= 0 && i < kPlayerValues; }

int32_t GetPP(int32_t i) {
  CHARA_DATA* c = CurrentChara();
  PLAYER_DATA* p = ValuesPlayer(c);
  // Reading alone also tries the owning object's own parent.
  if (p == nullptr && c != nullptr) {
    const CHARA_DATA* owner = c->parent != nullptr ? c->parent : c;
    if (owner->parent != nullptr) p = owner->parent->player;
  }
  return p != nullptr && InRange(i) ? p->script_values[i] : 0;
}

void SetPP(int32_t i, int32_t v) {
  PLAYER_DATA* p = ValuesPlayer(CurrentChara());
  if (p != nullptr && InRange(i)) p->script_values[i] = v;
}

int32_t AddPP(int32_t i, int32_t v) {
  PLAYER_DATA* p = ValuesPlayer(CurrentChara());
  if (p == nullptr || !InRange(i)) return 0;
  // Wraps as the 32-bit word it is, without overflowing.
  p->script_values[i] = static_cast<int32_t>(static_cast<uint32_t>(p->script_values[i]) + static_cast<uint32_t>(v));
  return p->script_values[i];
}

int32_t PcGauge_SetFn(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  PLAYER_DATA* p = ValuesPlayer(CurrentChara());
  if (p == nullptr) return 0;
  return PcGauge_Set(p, GetSlotInt(args, "type", 0), kPcGaugePriority) ? 1 : 0;
}

const ScriptFunction kPlayerValueFunctions[] = {
    Fn("GetPP", &GetPP),
    Fn("SetPP", &SetPP),
    Fn("AddPP", &AddPP),
    Fn("PcGauge_Set", &PcGauge_SetFn),
};

}  // namespace

extern const BindingFamily kPlayerValuesFamily{.table = "BMvTbl", .functions = kPlayerValueFunctions};

}  // namespace battle_script
