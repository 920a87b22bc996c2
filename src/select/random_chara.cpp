/*
 * Draws random characters from the select grid and settles which character the network choice
 * holds. A locked choice stands; otherwise cpu_choice goes before player_choice, and a fallback or
 * a draw comes last. The choice functions share g_NetCharaSelectChoice, where a negative character
 * means none.
 */
#include "select/random_chara.h"

#include <vector>

#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "core/random.h"
#include "select/battle_slot_list.h"
#include "select/select_grid.h"
#include "select/select_helpers.h"

using namespace battle;

namespace selection {

NetCharaSelectChoice g_NetCharaSelectChoice;

namespace {

// Any other filter admits nothing, which makes PickRandomChara return 0 and leave the slot alone.
bool AllowedAtRandom(int32_t filter, int32_t no) {
  if (filter != kRandomCharaAny) return false;
  return no > 0 && no < kRandomCell && BtlCharaTbl_IsListed(no);
}

}  // namespace

int32_t PickRandomChara(int32_t filter, int32_t slot) {
  std::vector<int32_t> cells;
  for (const std::vector<int32_t>& row : BtlCharaTable().select_grid) {
    for (int32_t no : row) {
      // A character standing on two cells is entered twice and so has two places in the draw.
      if (AllowedAtRandom(filter, no)) cells.push_back(no);
    }
  }
  if (cells.empty()) return 0;
  const int32_t n = static_cast<int32_t>(cells.size());
  const int32_t pick = cells[static_cast<size_t>(core::SharedRandGen_Draw(kRandomCharaGenerator, n))];
  if (slot >= 0 && slot < kSelectSlotCount) CharaSelectSlot_SetChara(slot, pick);
  return pick;
}

int32_t PickAnyRandomChara() { return PickRandomChara(kRandomCharaAny); }

void NetCharaSelect_Reset() { g_NetCharaSelectChoice = NetCharaSelectChoice{}; }

int32_t NetCharaSelect_PickRandom(int32_t flag) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  if (c.locked != 0) return c.choice;
  int32_t pick = c.cpu_choice >= 0 ? c.cpu_choice : c.player_choice;
  if (pick < 0) pick = PickAnyRandomChara();
  // Compared before `choice` is overwritten. switch_requested is only raised here, so an unchanged
  // pick leaves an earlier request standing.
  c.changed = pick != c.choice ? 1 : 0;
  if (flag != 0 && c.changed != 0) c.switch_requested = 1;
  c.choice = pick;
  return c.choice;
}

void NetCharaSelect_SetPlayerChoice(int32_t chara) {
  if (CharaTable_GetName(chara) == nullptr) return;
  g_NetCharaSelectChoice.player_choice = chara;
}

int32_t NetCharaSelect_ChoiceForMenu(int32_t kept, int32_t fallback) {
  NetCharaSelectChoice& c = g_NetCharaSelectChoice;
  if (c.locked != 0) return c.choice;
  if (c.player_choice < 0) NetCharaSelect_SetPlayerChoice(kept);
  if (c.player_choice >= 0 || c.cpu_choice >= 0) {
    const int32_t wanted = c.cpu_choice >= 0 ? c.cpu_choice : c.player_choice;
    // Skipped when the choice already fits, because another pick would put `changed` back to 0.
    if (c.choice != wanted) NetCharaSelect_PickRandom(0);
  } else if (c.choice < 0) {
    if (CharaTable_GetName(fallback) != nullptr) {
      c.changed = 1;
      c.choice = fallback;
    } else {
      NetCharaSelect_PickRandom(0);
    }
  }
  return c.choice;
}

}  // namespace selection
