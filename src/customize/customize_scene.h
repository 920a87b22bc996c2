// Public header of src/customize (namespace customize): the customisation
// scene (45), the frame around the player-card menus.
//
// Entered from the main menu (background 0) or the scene flow's result -7
// (background 1), always with the top menu. A worker thread loads what the
// menus share (the menu background, the navigation texture, the scene's
// texts), then each menu's Init; meanwhile the screen is black with the
// now-loading mark. Menus swap behind 12-frame fades; a menu that answers
// 13 ends the scene, which goes back to the main menu. A broken network
// session ends it in any state once no worker runs. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

class CCustomizeMenuBase;

// Scene states: 0 the scene loader runs, 1 a menu's Init runs, 2 fade-in,
// 3 the menu is active, 4 fade-out.
enum CustomizeSceneState : int32_t { kSceneLoading = 0, kMenuLoading = 1, kFadeIn = 2, kActive = 3, kFadeOut = 4 };
inline constexpr int32_t kCustomizeFadeFrames = 12;

// The background picture "./grpdat/MenuCommon/menu_bg%02d.pat" of the next
// visit (the callers' entry word).
void SetCustomizeMenuBgNumber(int32_t n);

struct CustomizeSceneRecord;

// The scene object the shell builds; it keeps the visit's record from the
// entry to the leave. Its menus read their pads themselves: the step
// ignores the frame's menu input.
class CCustomizeScene : public scene::InputScene {
 public:
  // `online`: the session whose break the customisation gives way to;
  // `sysdata`: the system data its menus sell from and edit.
  CCustomizeScene(scene::SceneSessionProvider& online, save::sysdata::SysSaveData& sysdata);
  ~CCustomizeScene() override;
  CCustomizeScene(const CCustomizeScene&) = delete;
  CCustomizeScene& operator=(const CCustomizeScene&) = delete;
  // One frame (entry, step, fades, drawing); hands back the main menu once
  // the player has left the last menu, else Stay.
  scene::SceneChange Step(const scene::MenuInput& input) override;
  // Tears the scene down: waits for the worker, frees what it loaded.
  void Release() override;

  // What tests read: -1 without a scene.
  int32_t State() const;
  int32_t CurrentKind() const;
  CCustomizeMenuBase* Menu() const;

 private:
  scene::SceneSessionProvider& online_;
  save::sysdata::SysSaveData& sysdata_;
  std::unique_ptr<CustomizeSceneRecord> record_;
};

}  // namespace customize
