#include "battle_view/battle_scene.h"

#include "battle/battle_mode.h"
#include "battle/records/frame_input.h"
#include "battle_view/battle_pads.h"
#include "scene/credit_service.h"
#include "scene/obj_num.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "scene/update_scene.h"

using namespace core;
using namespace scene;
using namespace battle;

namespace battle_view {

// The frame's input is read once, after the frame's pad step: every run of
// the frame (its repeated steps, the rollback session's) reads the same.
int32_t BattleSceneObject::Update() {
  if (battle_) return battle_->Step(ReadBattlePads()).go_on ? 1 : 0;
  return BattleScene_Update(ReadBattlePads());
}
void BattleSceneObject::Release() {
  Btl_Reset(1, 1);
  battle_.reset();
}
void BattleSceneObject::AdoptPauseRequest() { Btl_UpdatePauseState(); }

namespace {
BattleSceneObject& TheBattleScene() {
  static BattleSceneObject scene;
  return scene;
}
}  // namespace

SceneObject& BattleScene() { return TheBattleScene(); }
void BattleScene_Begin(std::shared_ptr<Battle> battle) { TheBattleScene().Begin(std::move(battle)); }

int32_t DispatcherSceneHost::CurrentScene() { return g_SceneControl.scene_no; }
bool DispatcherSceneHost::BrokenSessionCheck() { return SceneBrokenSessionCheck(online_, 1); }
// The battle changes the scene from inside its step; the change is stored
// at once, through the dispatcher's one store.
void DispatcherSceneHost::ChangeScene(int32_t scene, int32_t entry_code) {
  ApplySceneChange(SceneChange::Enter(scene, entry_code));
}
void DispatcherSceneHost::SetCreditFlag(int32_t value) { GetAppCredit().SetEntryKind(value); }
bool DispatcherSceneHost::CreditOrStartPushed() { return GetAppCredit().IsCoinOrStart(); }
BtlNetMenuView DispatcherSceneHost::NetMenu() { return net_menu_(); }

void DispatcherSceneHost::ClearObjectNumberRequests() { g_ObjNumManager.ClearFrameLists(); }

bool DispatcherSceneHost::LeavesFinishedMatch() { return keeps_match_ == nullptr || !keeps_match_(); }

}  // namespace battle_view
