// Public header of src/app (namespace app): going online from a scene
// outside the network menu.
//
// The replay menu asks before it plays the replay of an online match (its
// players' online names want the game online); a yes starts the connect
// dialog here, which signs the player in through the shell's online mode
// flow and says what happens through the shared network dialog. Once
// online it watches the connection while the scenes after it run (the
// playback's battle steps and draws it); a lost connection or a failed
// sign-in is said and online play ends. Game thread only.
#pragma once

#include <cstdint>

#include "netmenu/net_connect_dialog.h"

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
};

// The one the replay menu and the battle share.
ShellConnect& ShellConnectDialog();

}  // namespace app
