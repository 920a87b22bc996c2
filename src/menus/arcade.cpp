#include "menus/arcade.h"

#include <memory>

#include "battle/battle_setup.h"
#include "battle/side_timer.h"
#include "core/battle_setting.h"
#include "core/settings.h"
#include "battle/battle_words.h"
#include "core/mode_words.h"
#include "match/match_record.h"
#include "scene/credit_service.h"
#include "scene/not_built.h"
#include "scene/scene_control.h"

using namespace scene;

namespace menus {
namespace {

constexpr int32_t kGameOver = 18;
// The map's leave action of the timed training.
constexpr int32_t kActionTimedTraining = 3;

std::unique_ptr<CAcResultScene> g_result;

int32_t ActiveSide() { return core::g_BtlSceneWords.active_player != 0 ? 1 : 0; }

// The side's credit line leaves with its status message: state 5, a
// 180-frame timer, both texts empty. The scenes after a run wait for it.
void ResetActiveCreditLine() { GetAppCredit().players[ActiveSide()].Reset(); }

}  // namespace

void AcMenu_StartTrainingTimer(int32_t side, int32_t opponent) {
  if (side < 0 || side > 1) return;
  battle::CBtlPcInfo& info = battle::g_BtlPcInfo[side];
  battle::SideTimer_StartTraining(&info.timer, core::GetSystemSettings().Battle.SideTimer, info.chara_no, info.colour,
                                  opponent);
}

void AcMapScene_Begin(ArcadeMapRecord& map) {
  map.action = 0;
  map.act_at_once = 0;
  map.picked = 0;
  // The arcade-style training shows no screen here: its timed training
  // starts and the battle preparation follows.
  if (core::g_BtlSetting.IsTrainingAC()) {
    map.action = kActionTimedTraining;
    map.act_at_once = 1;
  }
}

void AcMapScene_Update(ArcadeMapRecord& map) {
  if (map.act_at_once == 0) {
    ReportNotBuiltOnce("AcMapScene_Update");
    return;
  }
  if (map.done != 0) return;
  g_SceneControl.ChangeTo(scene_no::kVsScreen);
  g_SceneWords.vs_start_words[0] = 0;
  g_SceneWords.vs_start_words[1] = 0;
  if (map.action == kActionTimedTraining) AcMenu_StartTrainingTimer(ActiveSide(), map.picked);
  map.done = 1;
}
void AcMapScene_Draw(ArcadeMapRecord&) {}
void AcMapScene_ReleaseObjects(ArcadeMapRecord&) {}

void AcResultScene_Create(int32_t kind) {
  g_result = std::make_unique<CAcResultScene>();
  g_result->kind = kind;
}

void AcResultScene_Update() {
  if (g_result == nullptr) return;
  CAcResultScene& r = *g_result;
  ++r.frames;
  if (r.state == 0) {
    match::AcResult_ComputeRecord(ActiveSide(), r.kind);
    r.state = 1;
    return;
  }
  // The result screens (grades, records, the upload) are not built: the run
  // ends once its records are kept.
  r.done = 1;
}

void AcResultScene_Draw() {}

int32_t AcResultScene_State() { return g_result != nullptr ? g_result->state : 0; }
bool AcResultScene_IsDone() { return g_result != nullptr && g_result->done != 0; }
void AcResultScene_Delete() { g_result.reset(); }
CAcResultScene* AcResultScene_Get() { return g_result.get(); }

void LoadBgmSelectList() { ReportNotBuiltOnce("LoadBgmSelectList"); }

bool ActiveSideCleared() { return battle::g_BtlPcInfo[ActiveSide()].time_attack_cleared != 0; }

void AcResult_GoToGameClear() {
  ResetActiveCreditLine();
  g_SceneControl.ChangeToGameClear(0);
}

void AcResult_GoToGameOver() {
  ResetActiveCreditLine();
  g_SceneControl.ChangeTo(kGameOver);
}

}  // namespace menus
