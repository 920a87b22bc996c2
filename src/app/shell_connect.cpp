/*
 * Ties the connect dialog to the shell's online mode flow, the shared message window and the
 * storefront's logon state. Start resets and begins the dialog, Step moves it on by one frame, and
 * the link overrides further down are what it reaches the flow and the messages through.
 * StepInScene and StepInBattle wrap Step and Draw with a check on the dialog's state, so their
 * callers can run them every frame. Scenes and battles share one ShellConnect, so a sign-in begun
 * in one place carries on in the next.
 */
#include "app/shell_connect.h"

#include <cstdio>

#include "app/shell_net_session.h"
#include "app/shell_online.h"
#include "app/process_state.h"
#include "battle/view.h"
#include "online/match_flow.h"
#include "online/net_mode_flow.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/platform_services.h"
#include "save/replay_players.h"
#include "scene/scene_control.h"
#include "storefront/storefront.h"

namespace app {

namespace {

using netmenu::CNetworkConnectDialog;

const char* StateWord(int32_t state) {
  switch (state) {
    case CNetworkConnectDialog::kConnecting: return "signing in";
    case CNetworkConnectDialog::kConnected: return "online";
    case CNetworkConnectDialog::kWatching: return "watching the connection";
    case CNetworkConnectDialog::kErrorShown: return "an error is shown";
    case CNetworkConnectDialog::kShuttingDown: return "ending online play";
    case CNetworkConnectDialog::kFinished: return "finished";
    default: return "idle";
  }
}

}  // namespace

// The object hands itself to its own member as the link, at a point where the fields declared
// after dialog_ do not have their initial values yet.
ShellConnect::ShellConnect() : dialog_(*this) {}

ShellConnect& ShellConnectDialog() {
  static ShellConnect connect;
  return connect;
}

// A flow standing at online does not count while the dialog holds an error or is ending play.
bool ShellConnect::Online() {
  return ShellModeFlow().state() == online::kFlowOnline && !dialog_.error() &&
         dialog_.state() != CNetworkConnectDialog::kShuttingDown;
}

void ShellConnect::Start() {
  ShellNetworkServices().dialog().Close();
  dialog_.Reset();
  // Both are put back so that a new attempt reports afresh: with -1 here, the next StepInScene
  // names its scene even when the last attempt ran over the same one.
  said_state_ = CNetworkConnectDialog::kIdle;
  stepped_scene_ = -1;
  dialog_.Start();
}

// The answer comes from the state after this frame's update, so the frame that reaches kConnected
// already returns 1. An error on show or a shutdown still gives 0: the dialog needs more steps
// before it rests at -1.
int32_t ShellConnect::Step() {
  dialog_.Update();
  if (dialog_.state() != said_state_) {
    said_state_ = dialog_.state();
    // The sign-in's message has said its piece once the player is online.
    if (said_state_ == CNetworkConnectDialog::kConnected) ShellNetworkServices().dialog().Close();
    std::printf("connect dialog: %s\n", StateWord(said_state_));
    std::fflush(stdout);
  }
  switch (dialog_.state()) {
    case CNetworkConnectDialog::kConnected:
    case CNetworkConnectDialog::kWatching: return 1;
    case CNetworkConnectDialog::kFinished:
    case CNetworkConnectDialog::kIdle: return -1;
    default: return 0;
  }
}

void ShellConnect::Draw() {
  switch (dialog_.state()) {
    case CNetworkConnectDialog::kConnecting:
    case CNetworkConnectDialog::kShuttingDown: ShellModeFlow().DrawNetModeFlow(); return;
    case CNetworkConnectDialog::kErrorShown: ShellNetworkServices().dialog().Draw(); return;
    default: return;
  }
}

// The state is read before Step, so the printed word is the one the dialog came into the frame
// with; a change made by this frame's update is printed after it, by Step.
void ShellConnect::StepInScene() {
  const int32_t state = dialog_.state();
  if (state == CNetworkConnectDialog::kIdle || state == CNetworkConnectDialog::kFinished) return;
  // Said once a scene: where the dialog went on watching.
  const int32_t scene_now = scene::g_SceneControl.scene_no;
  if (scene_now != stepped_scene_) {
    stepped_scene_ = scene_now;
    std::printf("connect dialog: stepped over scene %d, %s\n", static_cast<int>(scene_now), StateWord(state));
    std::fflush(stdout);
  }
  Step();
  Draw();
}

// The scene's answer is kept and returned after the watch has run, so the dialog gets its step
// even on the frame the scene asks to leave.
scene::SceneChange ConnectWatchedScene::Step(const scene::MenuInput& input) {
  const scene::SceneChange change = scene_.Step(input);
  watch_.StepInScene();
  return change;
}

ConnectWatchedScene::Watch& ShellConnectWatch() {
  struct ShellWatch final : ConnectWatchedScene::Watch {
    void StepInScene() override { ShellConnectDialog().StepInScene(); }
  };
  // Static, because ConnectWatchedScene keeps only a reference to its watch.
  static ShellWatch watch;
  return watch;
}

// Narrower than StepInScene: a dialog in kWatching or kErrorShown is left alone here, and so is a
// battle without a playback header.
void ShellConnect::StepInBattle() {
  const int32_t state = dialog_.state();
  if (state != CNetworkConnectDialog::kConnecting && state != CNetworkConnectDialog::kConnected) return;
  if (save::GetReplayPlaybackHeader(battle::BattleView(ShellBattle())) == nullptr) return;
  Step();
  Draw();
}

bool ShellConnect::BeginSignIn() {
  // Cleared before the flow starts, or a logon from an earlier attempt would make ConnectionLost
  // report a loss while this one is still signing in.
  was_logged_on_ = false;
  online::NetModeFlow& flow = ShellModeFlow();
  flow.ResetNetModeFlow(netmenu::kConnectDialogLayer, true);
  flow.BeginNetSignIn();
  return true;
}

bool ShellConnect::StepFlow() {
  online::NetModeFlow& flow = ShellModeFlow();
  const bool running = flow.StepNetModeFlow();
  // The sign-in the loss check compares with is the one the flow ended on.
  if (flow.state() == online::kFlowOnline && storefront::Default().friends().BLoggedOn()) was_logged_on_ = true;
  return running;
}

int32_t ShellConnect::FlowResult() { return ShellModeFlow().GetNetModeFlowResult(); }

int32_t ShellConnect::FlowState() { return ShellModeFlow().state(); }

// Being logged off is a loss only after StepFlow has seen the flow online and the friends service
// logged on together; until then this stays false.
bool ShellConnect::ConnectionLost() { return was_logged_on_ && !storefront::Default().friends().BLoggedOn(); }

bool ShellConnect::NetworkStatusBit() {
  return (ShellNetworkServices().network().online_flags() & online::kOnlineStatusLost) != 0;
}

bool ShellConnect::SessionEventBit() { return online::IsNetworkSessionBroken(); }

void ShellConnect::BeginShutdown() {
  online::NetModeFlow& flow = ShellModeFlow();
  // A flow that never came online has nothing to stop: it rests already.
  if (flow.state() == online::kFlowIdle || flow.state() == online::kFlowStopped) return;
  flow.BeginNetStop();
}

// No input level of its own: the scene under it reads no pad while it
// waits, and a level left taken would keep that scene's pads from it.
void ShellConnect::OpenMessage(int32_t id, int32_t layer) { ShellNetworkServices().dialog().Open(id, layer, 0); }

bool ShellConnect::StepMessage() { return ShellNetworkServices().dialog().Tick(); }

void ShellConnect::CloseMessage() { ShellNetworkServices().dialog().Close(); }

}  // namespace app
