/*
 * Keeps two global records between visits to the character select: the last picks and the rematch.
 * RememberedPicks_Capture fills them from the selection records and the battle's carried records,
 * and RememberedPicks_Apply writes them back, with a rematch overriding only the stage and music.
 * A side that was never picked holds -1 until RememberedPicks_InitDefaults or a capture gives it a
 * character. Nothing is locked, so calls belong on one thread.
 */
#include "select/remembered_picks.h"

#include "battle/battle_choices.h"
#include "battle/battle_setup.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "select/battle_slot_list.h"

using namespace core;
using namespace battle;

namespace selection {

RememberedPicks g_RememberedPicks;
RematchRecord g_Rematch;

namespace {

bool IsSide(int32_t side) { return side == 0 || side == 1; }

int32_t DefaultPick(size_t i) {
  const std::vector<int32_t>& list = BtlCharaTable().select_default;
  return i < list.size() ? list[i] : 0;
}

}  // namespace

void RememberedPicks_Reset() {
  g_RememberedPicks = RememberedPicks{};
  g_Rematch = RematchRecord{};
}

void RememberedPicks_InitDefaults() {
  g_RememberedPicks.defaultsSet = true;
  for (int32_t side = 0; side < 2; ++side) {
    // Character 0 is a real pick, so only a negative number counts as unset; testing for 0 would
    // overwrite it.
    if (g_RememberedPicks.chara[side] >= 0) continue;
    g_RememberedPicks.chara[side] = DefaultPick(static_cast<size_t>(side));
    g_RememberedPicks.color[side] = 0;
  }
}

void RememberedPicks_ClearDefaultsFlag() { g_RememberedPicks.defaultsSet = false; }
bool RememberedPicks_DefaultsSet() { return g_RememberedPicks.defaultsSet; }

int32_t RememberedPicks_GetChara(int32_t side) { return IsSide(side) ? g_RememberedPicks.chara[side] : -1; }
void RememberedPicks_SetChara(int32_t side, int32_t chara) {
  if (IsSide(side)) g_RememberedPicks.chara[side] = chara;
}
int32_t RememberedPicks_GetColor(int32_t side) { return IsSide(side) ? g_RememberedPicks.color[side] : 0; }
void RememberedPicks_SetColor(int32_t side, int32_t color) {
  if (IsSide(side)) g_RememberedPicks.color[side] = color;
}
int32_t RememberedPicks_GetActiveSide() { return g_RememberedPicks.activeSide; }
int32_t RememberedPicks_GetDevice() { return g_RememberedPicks.device; }

void RememberedPicks_Capture(const battle::BtlCarriedRecords& carried) {
  const bool training = g_BtlSetting.GetGameMode() == 3;
  // Leaving before any write keeps the picks of the last training match through matches of other
  // modes.
  if (!g_BtlSetting.IsTrainingAC() && !training) return;
  const int32_t index = BtlBg_GetCurrentIndex();
  const int32_t stage = BtlBg_GetCurrentData().stage_no;
  const int32_t bgm = carried.BtlChoices.select_bgm;
  RememberedPicks& r = g_RememberedPicks;
  for (int32_t side = 0; side < 2; ++side) {
    r.chara[side] = CharaSelectSlot_GetChara(side);
    r.color[side] = CharaSelectSlot_GetColor(side);
  }
  r.stage = stage;
  r.bgm = bgm;
  r.activeSide = g_BtlSetting.GetMainSide();
  // Reads the side stored just above, so the two assignments must stay in this order.
  r.device = carried.BtlPlayerSettings[r.activeSide].input;
  // The rematch record gets the stage's list index, while the picks keep its number.
  Rematch_Set(r.chara[0], r.chara[1], r.color[0], r.color[1], index, bgm);
}

int32_t RememberedPicks_Apply(battle::BtlCarriedRecords& carried, bool reentry) {
  const RememberedPicks& r = g_RememberedPicks;
  const bool rematch = reentry && g_BtlSetting.GetGameMode() == 3 && g_Rematch.valid;
  for (int32_t side = 0; side < 2; ++side) {
    CharaSelectSlot_SetChara(side, r.chara[side]);
    CharaSelectSlot_SetColor(side, r.color[side]);
  }
  int32_t stage = reentry ? r.stageIndex : r.stage;
  int32_t bgm = r.bgm;
  if (rematch) {
    stage = g_Rematch.stageIndex;
    bgm = g_Rematch.bgm;
  }
  BtlBg_SetSelected(stage);
  // Keeps the music just chosen as the remembered one, so after a rematch the next call without
  // the rematch starts from it.
  g_RememberedPicks.bgm = bgm;
  carried.BtlChoices.select_bgm = bgm;
  return stage;
}

// Stores the values unchecked and makes the record valid, which lets RememberedPicks_Apply use it
// in training.
void Rematch_Set(int32_t chara0, int32_t chara1, int32_t color0, int32_t color1, int32_t stageIndex, int32_t bgm) {
  g_Rematch.chara[0] = chara0;
  g_Rematch.chara[1] = chara1;
  g_Rematch.color[0] = color0;
  g_Rematch.color[1] = color1;
  g_Rematch.stageIndex = stageIndex;
  g_Rematch.bgm = bgm;
  g_Rematch.valid = true;
}
int32_t Rematch_GetChara(int32_t side) { return IsSide(side) ? g_Rematch.chara[side] : -1; }
int32_t Rematch_GetColor(int32_t side) { return IsSide(side) ? g_Rematch.color[side] : 0; }
// A stage list index, not the stage number that RememberedPicks holds in stage.
int32_t Rematch_GetStage() { return g_Rematch.stageIndex; }
int32_t Rematch_GetBgm() { return g_Rematch.bgm; }
bool Rematch_IsValid() { return g_Rematch.valid; }

}  // namespace selection
