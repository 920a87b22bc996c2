// Public header of src/app (namespace app): training while a player-match
// room waits for the player's turn, in the running game.
//
// The room's ask to train while it waits, answered yes, ends the room list
// for the training (its room and screen kept): the network menu leaves for
// a training battle of the player's room fighter against the same fighter.
// The room goes on under it, stepped after every frame, and its entry
// notice runs over the battle: once the player sits on a seat with an
// opponent it asks the player to take the turn (the menu button with up or
// down held; while it asks the training's fighters get no pads), and then
// the player is ready. Once the room's battle is due the training fades
// out over 12 frames and the game goes to the title, whose choice of the
// next scene hands the player to the room's battle exactly once; back from
// it the player is in the room again, as after any of the room's battles.
// A room that fails or ends under the training is left, and the title
// follows as it is. While the player waits for the turn, the room's state
// line ("waiting for your turn", the turning mark) shows at the top of the
// training and of the versus screen it passes through. What happens is
// said on stdout. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "netmenu/search_state_line.h"
#include "scene/scene_step.h"

namespace netmenu {
class NetMenuExitHost;
class NetworkMenuScene;
}

namespace app {

class ShellRoomTraining {
 public:
  enum State : int32_t { kOff = 0, kTraining = 1, kFading = 2, kFadedOut = 3 };
  static constexpr int32_t kFadeFrames = 12;

  ShellRoomTraining() = default;
  ShellRoomTraining(const ShellRoomTraining&) = delete;
  ShellRoomTraining& operator=(const ShellRoomTraining&) = delete;

  // The network menu whose room list keeps the room, and the exit host
  // that makes the room's battle, once the menu is built.
  void Attach(netmenu::NetworkMenuScene* menu, netmenu::NetMenuExitHost* exits);
  // The menu's exit to the training: the battle made of the player's room
  // fighter against the same fighter, the room's training begun.
  bool Begin();
  // After each frame: the room stepped under the training; the change to
  // the title on the frame the training has faded out.
  scene::SceneChange AfterFrame();
  // The title's hand-over: the room's battle once the training faded out
  // for it, Stay otherwise.
  scene::SceneChange HandOver();
  // From the battle's draw: the room's state line, the entry notice and
  // the fade.
  void DrawOverlay();
  // Over the versus screen the training passes through: the room's state
  // line while the player waits for the turn.
  void DrawOverVsScreen();

  int32_t state() const { return state_; }

 private:
  void HoldPads(bool on);
  // The room's state line while the training waits for the turn, said on
  // stdout (by where it shows) the first time it shows there.
  void DrawWaitLine(const char* where, bool* said);

  netmenu::NetworkMenuScene* menu_ = nullptr;
  netmenu::NetMenuExitHost* exits_ = nullptr;
  int32_t state_ = kOff;
  int32_t fade_ = 0;
  bool pads_held_ = false;
  bool battle_due_ = false;
  // Made from the menu's widget kit (its texts, tables and window parts).
  std::unique_ptr<netmenu::SearchStateLine> line_;
  bool said_line_ = false;
  bool said_vs_line_ = false;
};

// The one the network menu, the frame loop and the title's host share.
ShellRoomTraining& ShellRoomTrainingWait();

}  // namespace app
