#include "netmenu/net_menu_online.h"

#include "online/match_flow.h"
#include "online/net_mode_flow.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/platform_services.h"
#include "online/session_tasks.h"
#include "storefront/storefront.h"

namespace netmenu {

OnlineMenuLink::OnlineMenuLink(storefront::Client& client, online::CNetwork& network,
                               online::NetworkServices& services, online::NetModeFlow& flow,
                               NetMenuRecordSource& record, online::SessionTasks& tasks)
    : client_(client), network_(network), services_(services), flow_(flow), record_(record), tasks_(tasks) {}

void OnlineMenuLink::UpdateFrame() {
  if (network_.IsStarted()) network_.UpdateOnlineServices();
  tasks_.UpdateFrame();
  // The sign-in the loss check compares with is the one the flow ended on.
  if (flow_.state() == online::kFlowOnline && client_.friends().BLoggedOn()) was_logged_on_ = true;
  if (flow_.state() == online::kFlowIdle || flow_.state() == online::kFlowStopped) was_logged_on_ = false;
}

bool OnlineMenuLink::SessionLost() { return online::IsNetworkSessionBroken(); }

bool OnlineMenuLink::NetworkLost() { return (network_.online_flags() & online::kOnlineStatusLost) != 0; }

bool OnlineMenuLink::StorefrontLost() { return was_logged_on_ && !client_.friends().BLoggedOn(); }

int32_t OnlineMenuLink::FlowState() { return flow_.state(); }

void OnlineMenuLink::BeginSignIn() {
  was_logged_on_ = false;
  flow_.ResetNetModeFlow(kMenuDialogLayer, true);
  flow_.BeginNetSignIn();
}

bool OnlineMenuLink::StepFlow() { return flow_.StepNetModeFlow(); }

int32_t OnlineMenuLink::FlowResult() { return flow_.GetNetModeFlowResult(); }

void OnlineMenuLink::BeginFlowEnd() {
  // A flow that never came online has nothing to stop: it rests already.
  if (flow_.state() == online::kFlowIdle || flow_.state() == online::kFlowStopped) return;
  flow_.BeginNetStop();
}

void OnlineMenuLink::DrawFlow() { flow_.DrawNetModeFlow(); }

online::CNetworkCommonDialog& OnlineMenuLink::Dialog() { return services_.dialog(); }

bool OnlineMenuLink::StartRecordUpload() { return services_.Board_StartUpload(0, record_.OwnRecord()); }

bool OnlineMenuLink::PollRecordUpload() { return services_.PollNetRequestSlot(0); }

int32_t OnlineMenuLink::RecordUploadResult() { return services_.RequestSlotResult(0); }

void OnlineMenuLink::EndRecordUpload() { services_.EndRequestSlot(0); }

bool OnlineMenuLink::IsSessionConnecting() {
  // Only a joined game session's link connects, and the lobby and room
  // flows that join one are not built: the menu's session never is.
  return false;
}

void OnlineMenuLink::ResetAndLeaveSession() {
  services_.ResetNetworkSession();
  // The leave runs in the background; the busy check steps it to its end.
  tasks_.LeaveNetworkSession();
}

bool OnlineMenuLink::IsTaskBusy() { return tasks_.IsNetworkTaskBusy(); }

// The player-match room record is not built: the menu is never in a room.
bool OnlineMenuLink::InRoom() { return false; }

void OnlineMenuLink::ClearBattleLeftovers(bool finish) {
  if (finish) online::FinishNetworkBattle();
  services_.host().CloseRollbackSession();
}

bool OnlineMenuLink::LobbyJoinPending() { return network_.layer().sessions().IsConnectLobbyPending(); }

std::string OnlineMenuLink::PlayerName() { return client_.friends().GetPersonaName(); }

}  // namespace netmenu
