// The effect table's hit-display calls: a move script flashes the punish or
// guard-break announcement at its side's screen edge, or adds a line of
// attack information to the side's text list (battle/hit_disp.h).
#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/records/hit_disp.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// The hit display of the side the current character's owner fights on; null
// without a character.
CBtlHitDisp* OwnersHitDisp() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return nullptr;
  const CHARA_DATA* owner = c->owner != nullptr ? c->owner : c;
  return owner->side < 2 ? &BtlState().BtlHitDisp[owner->side] : nullptr;
}

void SetPunishAnnounce() {
  if (CBtlHitDisp* d = OwnersHitDisp()) {
    d->StartAnnounce(kHitAnnouncePunish);
    d->announce.restart = -1;
  }
}

void SetGrvBreakAnnounce() {
  if (CBtlHitDisp* d = OwnersHitDisp()) d->StartGrvBreakAnnounce();
}

void AttackInfoString_Set(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->side > 1 || args.GetType() != OT_TABLE) return;
  BtlState().BtlHitDisp[c->side].SetInfoText(GetSlotString(args, "word", ""), 0);
}

const ScriptFunction kHitAnnounceFunctions[] = {
    Fn("SetPunishAnnounce", &SetPunishAnnounce),
    Fn("SetGrvBreakAnnounce", &SetGrvBreakAnnounce),
    Fn("AttackInfoString_Set", &AttackInfoString_Set),
};

}  // namespace

extern const BindingFamily kHitAnnounceFamily{.table = "BMvEff", .functions = kHitAnnounceFunctions};

}  // namespace battle_script
