// Public header of src/app (namespace app): going online from a scene
// outside the network menu.
//
// The replay menu asks before it plays the replay of an online match (its
// players' online names want the game online); a yes starts the connect
// dialog here, which signs the player in through the shell's online mode
// flow and says what happens through the shared network dialog. Once
// online it watches the connection while the scenes after it run (the
// playback's battle steps and draws it); a lost connection or a failed
// sign-in is said and online play ends. The VS screen and the talk
// scenes step and draw it too while it is up (ConnectWatchedScene).
// Game thread only.
#pragma once

#include <cstdint>

#include "netmenu/net_connect_dialog.h"
#include "scene/scene_step.h"

namespace app {

class ShellConnect final : public netmenu::ConnectDialogLink {
 public:
  ShellConnect();

  // Online already (the flow signed in and ready).
  bool Online();
  // The sign-in begun (a dialog of an earlier attempt still running is
  // replaced).
  void Start();
  // One frame: 1 online, 0 it runs (signing in, an error said, ending),
  // -1 at rest (never begun, or ended).
  int32_t Step();
  // Online play ended (the replay menu leaves).
  void End() { dialog_.Cancel(); }
  void Draw();
  // In a battle of a replay playback: the dialog stepped and drawn while
  // it connects or has just connected.
  void StepInBattle();
  // In a scene outside the network menu and the battle (the VS screen, a
  // talk): the dialog stepped and drawn while it is up, from its start
  // until it has finished (a loss while it watches is said there).
  void StepInScene();
  const netmenu::CNetworkConnectDialog& dialog() const { return dialog_; }

  bool BeginSignIn() override;
  bool SignInSilent() override { return false; }
  bool StepFlow() override;
  int32_t FlowResult() override;
  int32_t FlowState() override;
  bool ConnectionLost() override;
  bool NetworkStatusBit() override;
  bool SessionEventBit() override;
  void BeginShutdown() override;
  void OpenMessage(int32_t id, int32_t layer) override;
  bool StepMessage() override;
  void CloseMessage() override;

 private:
  netmenu::CNetworkConnectDialog dialog_;
  bool was_logged_on_ = false;
  int32_t said_state_ = netmenu::CNetworkConnectDialog::kIdle;
  // The scene the dialog was last stepped over outside the battle.
  int32_t stepped_scene_ = -1;
};

// The one the replay menu and the battle share.
ShellConnect& ShellConnectDialog();

// A scene whose frames also step the connect dialog: the scene's own step
// first, then the dialog's (stepped and drawn while it is up); everything
// else is the scene's.
class ConnectWatchedScene final : public scene::InputScene {
 public:
  // What each frame of the scene watches (the shell's: StepInScene).
  class Watch {
   public:
    virtual ~Watch() = default;
    virtual void StepInScene() = 0;
  };
  ConnectWatchedScene(scene::InputScene& scene, Watch& watch) : scene_(scene), watch_(watch) {}
  scene::SceneChange Step(const scene::MenuInput& input) override;
  void Enter() override { scene_.Enter(); }
  void Draw() override { scene_.Draw(); }
  void Release() override { scene_.Release(); }
  void AdoptPauseRequest() override { scene_.AdoptPauseRequest(); }
  scene::SceneLoader* Loader() override { return scene_.Loader(); }

 private:
  scene::InputScene& scene_;
  Watch& watch_;
};

// The shell's connect dialog as a scene's watch.
ConnectWatchedScene::Watch& ShellConnectWatch();

}  // namespace app
