#include "app/battle_online_host.h"

#include "app/process_state.h"
#include "app/shell_connect.h"
#include "app/shell_net_session.h"
#include "app/shell_room_training.h"
#include "app/shell_training_wait.h"
#include "battle/net_battle.h"
#include "battle/view.h"
#include "input/pad_input.h"
#include "online/net_session.h"

#include "netmenu/battle_overlays.h"
#include "online/net_overlays.h"
#include "online/net_ping.h"
#include "online/network_session.h"
#include "online/online_hooks.h"
#include "training/net_training_wait.h"

namespace app {

namespace {

// What the local pads hold this frame: the buttons their reader has, each
// down in the snapshot.
uint32_t LocalHeldButtons() {
  input::CPadSnapshot pad;
  pad.ReadAllPads();
  if (pad.source == nullptr) return 0;
  const uint32_t mask = pad.source->AllButtonsMask();
  uint32_t held = 0;
  for (int32_t i = 0; i < input::kPadButtons && i < 32; ++i) {
    if (((mask >> i) & 1u) != 0 && (pad.buttons[i] & 1u) != 0) held |= 1u << i;
  }
  return held;
}

}  // namespace

bool OnlineBattleHost::NetHoldRequested(const battle::BattleView& view) {
  return online::NetOverlayHolds(view.LeaveReason());
}

void OnlineBattleHost::PrepareBattle() {
  online::NetRoom_SetExtraMenuPriorities();
  // Both machines draw the same numbers from the battle's first frame.
  online::NetBattle_SeedRandom();
}

void OnlineBattleHost::ClearPingTable() {
  std::lock_guard<std::mutex> lock(online::PingTableMutex());
  online::ClearPingTable();
}

void OnlineBattleHost::DrawPingStatus(const battle::BattleView& view) {
  online::DrawNetPingStatus(true, view.InputDelay());
}

void OnlineBattleHost::DrawDelayNotice(const battle::BattleView& view) { online::DrawNetDelayNotice(view.InputDelay()); }

void OnlineBattleHost::DrawWaitOverlays() {
  online::NetTrainingWait_Draw(0);
  // The search going on under a training: its match window and matching
  // screen over the battle, and the fade once the match is made.
  ShellTraining().DrawOverlay();
  // A room's entry notice over the training its member plays meanwhile.
  ShellRoomTrainingWait().DrawOverlay();
  online::NetSession& session = ShellNetSession();
  // The series texts come from a notice table the demo set does not have:
  // the notice's frame and the window show without them.
  session.DrawSeriesNotice(std::string());
  if (session.IsSeriesAnswerWindowShown()) session.DrawSeriesAnswerWindow(std::string());
  // The online screens' wait (the END exchange and the uploads): the
  // rollback's own wait draws the same overlay, and the overlay moves on
  // once a frame.
  online::NetLoadingOverlay& loading = ShellNetLoadingOverlay();
  if (loading.on() && !battle::NetBattle_Waiting()) loading.UpdateAndDraw();
}

void OnlineBattleHost::RoomInputDisplay(bool update, bool draw) {
  training::NetRoomBattle_UpdateInputDisplay(update, draw);
}

void OnlineBattleHost::RoomNotices() {
  netmenu::NetSessionPopup_Step();
  netmenu::RoomTurnNotice_RunInBattle();
  // A replay played back online: the connect dialog that took it online.
  ShellConnectDialog().StepInBattle();
  netmenu::NetRoomBattleNotice_Step();
}

void OnlineBattleHost::NetworkUpkeep() {
  training::NetSession_UpdateTransfer(ShellBattle());
  online::NetRoomBattleEnd_Check();
  online::SearchingAnims_UpdateInBattle();
  netmenu::NetBattleState_Draw();
  online::NetPlayerBoards_Submit();
  online::NetRollbackTiming_Tick();
  // A side two series wins up: holding a button answers the opponent.
  online::NetSession& session = ShellNetSession();
  const bool sent = session.series_answer_sent();
  session.WatchSeriesAnswer(LocalHeldButtons());
  if (!sent && session.series_answer_sent()) PlayShellNetCue(online::NetSound_Decide, online::kNetCueDecide);
}

// The battle has set the leave reason before it asks.
void OnlineBattleHost::LeaveNetworkSession(int32_t) { online::LeaveNetworkSession(); }

OnlineBattleHost& BattleOnlineHost() {
  static OnlineBattleHost host;
  return host;
}

}  // namespace app
