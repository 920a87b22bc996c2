#include "battle/game_mode_query.h"

#include "battle/battle_setup.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

const CBtlPcInfo& ActiveInfo() {
  const int32_t side = BtlScene().active_player == 1 ? 1 : 0;
  return BtlState().BtlPcInfo[side];
}

}  // namespace

int32_t GameMode_GetKind(int32_t mode, int32_t sub) {
  if (mode == 0) {
    switch (sub) {
      case -1: return kModeKindNormal;
      case 0:
        if (BtlSetting().arcade_variant[0] == 1) return kModeKindSpecial1;
        if (BtlSetting().arcade_variant[1] == 1) return kModeKindSpecial2;
        return kModeKindNormal;
      case 2: return kModeKindScoreAttack;
      case 3: return kModeKindTimeAttack;
      case 4: return kModeKindSurvival;
      case 5: return kModeKindStory;
      default: return -1;
    }
  }
  return mode >= 1 && mode <= 5 ? kModeKindNormal : -1;
}

// The scripts' stage record asks the running battle's mode, whatever the
// instance holds.
int32_t BtlMvFunc::MvStageStatus::IsStoryBattle() const { return BtlSetting().GetGameMode() == 0 ? 1 : 0; }

int32_t BtlMvFunc::MvStageStatus::IsTrainingBattle() const {
  const CBtlSetting& setting = BtlSetting();
  const int32_t mode = setting.GetGameMode();
  if (mode == 3 || (mode == 0 && setting.GetSinglePlayKind() == 1)) return 1;
  if (mode == 4) return 2;
  if (mode == 5) return 3;
  return 0;
}

int32_t GameMode_GetCurrentKind() {
  return GameMode_GetKind(BtlSetting().GetGameMode(), BtlSetting().GetSinglePlayKind());
}

bool GameMode_IsStory() { return BtlSetting().IsSinglePlay(kSinglePlayCsStory); }

int32_t GameMode_GetKindEntry(int32_t kind, const char** prefix) {
  const char* text = kind == kModeKindStory ? "cs_st_" : kind == kModeKindSpecial1 ? "br_" : "";
  if (prefix != nullptr) *prefix = kind >= 0 && kind <= 7 ? text : "";
  return kind == kModeKindNormal || kind == kModeKindSpecial1 ? 1 : 0;
}

const char* GameMode_GetSpecialPrefix() { return "br_"; }

int32_t GameMode_GetCurrentStageId() {
  const CBtlPcInfo& info = ActiveInfo();
  const int32_t i = info.route_index;
  if (info.stage_route.loaded == 0 || i < 0 || i >= info.stage_route.count || i >= kBtlStageMaxEntries) return -1;
  return info.stage_route.entries[i].enemy;
}

int32_t GameMode_GetCurrentStageNumber() { return ActiveInfo().route_index + 1; }

void GameMode_MarkOpeningTalkDone() {
  const int32_t side = BtlScene().active_player == 1 ? 1 : 0;
  BtlState().BtlPcInfo[side].opening_talk_done = 1;
}

bool GameMode_OpeningTalkDone() { return ActiveInfo().opening_talk_done != 0; }

bool GameMode_IsStagePassed(int32_t stage) {
  const CBtlPcInfo& info = ActiveInfo();
  if (info.stage_route.loaded == 0 || info.route_index <= 0) return false;
  const int32_t end = info.route_index < info.stage_route.count ? info.route_index : info.stage_route.count;
  for (int32_t i = 0; i < end && i < kBtlStageMaxEntries; ++i) {
    if (info.stage_route.entries[i].enemy == stage) return true;
  }
  return false;
}

int32_t GameMode_GetActiveChara() { return ActiveInfo().chara_no; }

int32_t GameMode_GetModeCounter() { return ActiveInfo().route_word; }

int32_t CurrentChara_GetTalkMode(int32_t flag) {
  if (flag == 1) return 2;
  const int32_t no = ActiveInfo().chara_no;
  if (no < 0 || static_cast<size_t>(no) >= BtlCharaTable().entries.size()) return 0;
  return BtlCharaTable().entries[static_cast<size_t>(no)].cpart_flag != 0 ? 1 : 0;
}

namespace {
}  // namespace

void BtlInfo_SetPlayerId(const BtlPlayerTable& table) {
  const size_t slot = table.slot[0] == 1 ? table.slot[1] : table.slot[0];
  if (slot < table.entries.size()) BtlState().BtlInfoPlayerId = table.entries[slot].id;
}

int32_t BtlInfo_GetPlayerId() { return BtlState().BtlInfoPlayerId; }

bool AutoBattleFlags_Any(const AutoBattleSelection& record) {
  for (uint8_t flag : record.random_chara) {
    if (flag != 0) return true;
  }
  return record.random_stage != 0;
}

}  // namespace battle
