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
#include "online/net_session.h"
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
  // The battle the network session hands over once it is in session
  // (exits 4 and 9): false when it is not.
  virtual bool TakeOnlineBattle(online::NetBattleHandOver* battle) = 0;
  // The storefront lists the opponent among the players recently met.
  virtual void ReportPlayedWith(uint64_t opponent) = 0;
  // The selection and battle records of an online battle (kinds 4, 6, 8,
  // 9; battle is the session's hand-over of 4 and 9, null for the others):
  // false when the battle cannot be made.
  virtual bool PrepareOnlineBattle(const NetworkMenuExitRequest& exit, const online::NetBattleHandOver* battle) = 0;
  // The stored replay of kind 10 set up for playback, the playback's end
  // leading back into the network menu: false when there is none to play.
  virtual bool PrepareReplay(int32_t replay) = 0;
};

// The entry kind the menu comes back with after an exit's battle or
// replay: 2 (the lobby) after a matchmaking battle, 4 (the room list)
// after a room battle, 9 (the online replays) after a replay; -1 for the
// exits that do not come back by themselves.
int32_t NetworkMenuReturnKind(int32_t exit_kind);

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
