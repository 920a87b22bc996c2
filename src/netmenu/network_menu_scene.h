// Public header of src/netmenu (namespace netmenu): scene 49, the network
// menu, as a scene object.
//
// On the frame the scene is entered it picks the entry kind (the scene
// words' network entry kind; 0, the sign-in, from the main menu) and enters
// the menu; then each frame it steps the menu with the frame's input, draws
// it, and acts on its result: a battle or another scene through the exit
// record (carried out once the resource worker has stopped), another entry
// kind without leaving the scene, or the title. Everything it drives is
// handed in at construction. Game thread only.
#pragma once

#include <cstdint>

#include "netmenu/network_menu.h"
#include "scene/scene_step.h"

namespace netmenu {

// What carrying an exit out needs of the game around the menu: the records
// a battle or a replay starts from.
class NetMenuExitHost {
 public:
  virtual ~NetMenuExitHost() = default;
  // The music volume and credit lines every battle and character-select
  // exit starts with.
  virtual void PrepareBattleMusic() = 0;
  // The selection and battle records of an online battle (kinds 4, 6, 8,
  // 9): false when they cannot be made (the exit then goes to the title).
  virtual bool PrepareOnlineBattle(const NetworkMenuExitRequest& exit) = 0;
  // The replay playback of kind 10: false when there is none to play.
  virtual bool PrepareReplay(int32_t replay) = 0;
};

// Where an exit leads, once the menu has unloaded.
scene::SceneChange ExecuteNetworkMenuExit(const NetworkMenuExitRequest& exit, NetMenuExitHost& host);

class NetworkMenuScene : public scene::InputScene {
 public:
  NetworkMenuScene(NetworkMenu& menu, NetworkMenuWorker& worker, NetMenuExitHost& exit_host);
  scene::SceneChange Step(const scene::MenuInput& input) override;

  // 1 the menu runs, 2 leaving, 3 left.
  int32_t phase() const { return phase_; }

 private:
  void Begin();
  scene::SceneChange Leave(int32_t result);

  NetworkMenu& menu_;
  NetworkMenuWorker& worker_;
  NetMenuExitHost& exit_host_;
  int32_t phase_ = 0;
  int32_t result_ = 0;
};

}  // namespace netmenu
