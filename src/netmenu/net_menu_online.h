// Public header of src/netmenu (namespace netmenu): the network menu's
// online side over the game's online objects: the storefront client, the
// network layer, the network services with their shared dialog, and the
// online mode flow. The shell builds it with the ones it owns.
//
// The storefront counts as lost once the client that was signed in when
// the menu's sign-in finished reports it is no longer (the online service
// ended the session or went away). Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "netmenu/network_menu.h"

namespace storefront {
class Client;
}
namespace online {
class CNetwork;
class NetModeFlow;
class NetworkServices;
class SessionTasks;
struct OnlinePlayerRecord;
}  // namespace online

namespace netmenu {

// The player's own online record, as the menu uploads it after sign-in.
class NetMenuRecordSource {
 public:
  virtual ~NetMenuRecordSource() = default;
  virtual const online::OnlinePlayerRecord& OwnRecord() = 0;
};

class OnlineMenuLink : public NetMenuOnline {
 public:
  OnlineMenuLink(storefront::Client& client, online::CNetwork& network, online::NetworkServices& services,
                 online::NetModeFlow& flow, NetMenuRecordSource& record, online::SessionTasks& tasks);

  void UpdateFrame() override;
  bool SessionLost() override;
  bool NetworkLost() override;
  bool StorefrontLost() override;
  int32_t FlowState() override;
  void BeginSignIn() override;
  bool StepFlow() override;
  int32_t FlowResult() override;
  void BeginFlowEnd() override;
  void DrawFlow() override;
  online::CNetworkCommonDialog& Dialog() override;
  bool StartRecordUpload() override;
  bool PollRecordUpload() override;
  int32_t RecordUploadResult() override;
  void EndRecordUpload() override;
  bool IsSessionConnecting() override;
  void ResetAndLeaveSession() override;
  bool IsTaskBusy() override;
  bool InRoom() override;
  void ClearBattleLeftovers(bool finish) override;
  bool LobbyJoinPending() override;
  std::string PlayerName() override;

 private:
  storefront::Client& client_;
  online::CNetwork& network_;
  online::NetworkServices& services_;
  online::NetModeFlow& flow_;
  NetMenuRecordSource& record_;
  // The session tasks: the menu waits while one runs.
  online::SessionTasks& tasks_;
  // Signed in to the storefront when the flow came online.
  bool was_logged_on_ = false;
};

}  // namespace netmenu
