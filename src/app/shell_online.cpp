#include "app/shell_online.h"

#include "audio/se_manager.h"
#include "battle/net_battle.h"
#include "core/step_trace.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_state.h"
#include "online/result_uploads.h"
#include "rollback/peer_message.h"

namespace app {
namespace {

// What the network services ask of the game around them.
class ShellNetServicesHost : public online::NetServicesHost {
 public:
  int32_t SetupLeaderboardRequests() override {
    boards_.LeaderboardRequests_Setup();
    return 0;
  }
  void CancelLeaderboardRequests() override { boards_.LeaderboardRequests_CancelAll(); }
  void PlaySystemSound(int32_t cue) override { audio::SoundEffectManager().Play("normal_se", cue, nullptr); }
  void OnCloudDataDownloaded(const std::vector<uint8_t>& bytes, uint16_t country_code) override {
    cloud_data_ = bytes;
    country_code_ = country_code;
  }
  void CloseRollbackSession() override { battle::CloseRollbackSession(); }
  // A room battle links its two players through the network session, the
  // one the shell's match attached to channel 0.
  int32_t RoomBattleLinkState() override;

  const std::vector<uint8_t>& cloud_data() const { return cloud_data_; }

 private:
  online::LeaderboardUploads boards_{&online::DefaultOnlineLayer()};
  std::vector<uint8_t> cloud_data_;
  uint16_t country_code_ = 0;
};

struct ShellOnline {
  ShellNetServicesHost host;
  // The game's room keeps its phase, its room-up word and its member list
  // where the battle's hooks read them.
  online::NetworkServices services{
      online::DefaultNetwork(), host, &rollback::GlobalPeerTable(),
      online::RoomStateWords{&online::NetSceneKind, &online::NetRoomSessionActive, &online::g_NetRoom}};
};

ShellOnline& Online() {
  static ShellOnline online;
  return online;
}

int32_t ShellNetServicesHost::RoomBattleLinkState() { return Online().services.channel().SessionLinkState(); }

}  // namespace

online::NetworkServices& ShellNetworkServices() { return Online().services; }

void InstallNetworkServices() {
  core::TraceStep("InstallNetworkServices");
  Online();
}

void ShutdownShellNetworkServices() {
  online::NetworkServices& services = Online().services;
  if (services.started()) services.ShutdownNetworkServices();
  services.StopReceiveThread();
}

const std::vector<uint8_t>& DownloadedCloudData() { return Online().host.cloud_data(); }

}  // namespace app
