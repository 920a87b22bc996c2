#include "battle/headless_hosts.h"

#include "battle/battle_state.h"

namespace battle {

int32_t HeadlessSceneHost::CurrentScene() { return BtlScene().host_scene; }

BtlHosts HeadlessHosts() {
  // Static storage keeps the hosts alive after the return, and each call passes the same
  // instances.
  static HeadlessPresenter presenter;
  static NoTraining training;
  static NoTutorial tutorial;
  static NoPauseMenu pause_menu;
  static NoSelect select;
  static HeadlessSceneHost scene;
  static NoOnline online;
  static NoTalk talk;
  static StillCpu cpu;
  return BtlHosts(presenter, training, tutorial, pause_menu, select, scene, online, talk, cpu);
}

}  // namespace battle
