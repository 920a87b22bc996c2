// Public header of src/battle_view (namespace battle_view).
// Scene 1 as the dispatcher sees it, and what the battle step asks of the
// scene framework. The battle sits below the dispatcher and never names it:
// the shell registers BattleScene() for scene 1 and hands a
// DispatcherSceneHost to the battle in its host set (battle/battle_hosts.h).
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle.h"
#include "battle/battle_proc.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"

namespace battle_view {

// A frame is BattleScene_Update, the release is the full battle reset, and a
// pause request is adopted into the battle's hold words
// (Btl_UpdatePauseState).
class BattleSceneObject : public scene::SceneObject {
 public:
  int32_t Update() override;
  void Release() override;
  void AdoptPauseRequest() override;
  void Begin(std::shared_ptr<battle::Battle> battle) { battle_ = std::move(battle); }

 private:
  std::shared_ptr<battle::Battle> battle_;
};
scene::SceneObject& BattleScene();
// The battle the scene steps from now on, constructed by the screen that
// set it up (the battle preparation, the battle runner); the scene lets go
// of it when it is left. A scene entered with none (a way in that builds
// no set-up of its own yet) steps the process's record as it stands, the
// same steps.
void BattleScene_Begin(std::shared_ptr<battle::Battle> battle);

// The dispatcher's scene number, its broken-session check (with the check
// switch on), its scene changes, the credit service's flag word and its
// coin and start keys, and the network menu as the credit flag reads it
// (from the view the shell hands in). A finished match leaves for the win
// demo unless the shell's keeper says a run of its own holds the battle.
class DispatcherSceneHost : public battle::BtlSceneHost {
 public:
  // `online`: the session the broken-session check asks. `keeps_match`:
  // true while a run of the shell's own owns the battle (null: none ever
  // does). `net_menu`: the network menu as it stands.
  DispatcherSceneHost(scene::SceneSessionProvider& online, bool (*keeps_match)(),
                      battle::BtlNetMenuView (*net_menu)())
      : online_(online), keeps_match_(keeps_match), net_menu_(net_menu) {}
  int32_t CurrentScene() override;
  bool BrokenSessionCheck() override;
  void ChangeScene(int32_t scene, int32_t entry_code) override;
  void SetCreditFlag(int32_t value) override;
  bool CreditOrStartPushed() override;
  battle::BtlNetMenuView NetMenu() override;
  void ClearObjectNumberRequests() override;
  bool LeavesFinishedMatch() override;

 private:
  scene::SceneSessionProvider& online_;
  bool (*keeps_match_)();
  battle::BtlNetMenuView (*net_menu_)();
};

}  // namespace battle_view
