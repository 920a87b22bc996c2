#include "menus/arcade.h"

#include <memory>

#include "battle/battle_setup.h"
#include "core/battle_setting.h"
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

std::unique_ptr<CAcResultScene> g_result;

int32_t ActiveSide() { return core::g_BtlSceneWords.active_player != 0 ? 1 : 0; }

// The side's credit line leaves with its status message: state 5, a
// 180-frame timer, both texts empty. The scenes after a run wait for it.
void ResetActiveCreditLine() { GetAppCredit().players[ActiveSide()].Reset(); }

}  // namespace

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
