#include "battle/headless_hosts.h"

namespace battle {

BtlHosts HeadlessHosts() {
  static HeadlessPresenter presenter;
  static NoTraining training;
  static NoTutorial tutorial;
  static NoPauseMenu pause_menu;
  static NoSelect select;
  static HeadlessSceneHost scene;
  static NoOnline online;
  BtlHosts hosts;
  hosts.presenter = &presenter;
  hosts.training = &training;
  hosts.tutorial = &tutorial;
  hosts.pause_menu = &pause_menu;
  hosts.select = &select;
  hosts.scene = &scene;
  hosts.online = &online;
  return hosts;
}

}  // namespace battle
