// The end of an online match: the END exchange, the uploads after it (the
// cloud counters, the player's record, the boards of a rank match) and the
// error the result screens read, over an offline player's layer.
#include "online/net_end_stage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "online/cloud_service.h"
#include "online/net_select_entry.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_standing.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace end_stage_test {

struct Host : NetServicesHost {
  int32_t StartReceiveThread() override { return 0; }
  void StopReceiveThread() override {}
  int32_t SetupLeaderboardRequests() override { return 0; }
  void CancelLeaderboardRequests() override {}
  void PlaySystemSound(int32_t) override {}
  void OnCloudDataDownloaded(const std::vector<uint8_t>&, uint16_t) override {}
  void CloseRollbackSession() override {}
};

struct Link : NetEndStageLink {
  void SendEndRequest() override { sent_at.push_back(frame); }
  void EndLinkQueues() override { ++link_ends; }
  int32_t frame = 0;
  std::vector<int32_t> sent_at;
  int32_t link_ends = 0;
};

struct Game : StandingGameData {
  bool GetCustomColorEntry(int32_t, int32_t, int32_t*) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t, int32_t) override {}
  uint32_t LocalPanelFigure(int32_t) override { return 0; }
};

// A backend that keeps nothing: every cloud write fails.
class NoStorageBackend final : public storefront::PeerOnlyBackend {
 public:
  bool Init(const storefront::Config&, storefront::Client&) override { return true; }
  void Shutdown() override {}
  uint64_t UserId() const override { return 0x0110000100000A01ull; }
  uint32_t ServerRealTime() const override { return 0; }
};

struct Player {
  explicit Player(std::unique_ptr<storefront::Backend> backend = storefront::MakeOfflineBackend())
      : client(std::move(backend)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(3000);
    network = std::make_unique<CNetwork>(*layer);
    network->set_network_query([] { return 1; });
    services = std::make_unique<NetworkServices>(*network, host);
    EXPECT_EQ(services->InitNetworkServices(), 0);
    network->FillLocalUser();
    standing = std::make_unique<OnlineStanding>(layer.get(), &game);
    end = std::make_unique<NetEndStage>(*services, *standing, link);
  }
  ~Player() {
    end.reset();
    standing.reset();
    services.reset();
    network.reset();
  }
  // Frames until the stage is done (callbacks pumped for the requests).
  int32_t RunToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!end->IsEndStageDone() && std::chrono::steady_clock::now() < deadline) {
      client.RunCallbacks();
      end->Update();
      ++link.frame;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return link.frame;
  }
  int64_t Variable(int32_t id) {
    uint8_t b[8] = {};
    if (client.remote_storage().FileRead(CloudVariableFileName(id, false), b, 8) != 8) return -1;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return static_cast<int64_t>(v);
  }

  Host host;
  Link link;
  Game game;
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<NetworkServices> services;
  std::unique_ptr<OnlineStanding> standing;
  std::unique_ptr<NetEndStage> end;
};

TEST(OnlineEndStage, AtMostTwoRequestsGradeTimesTwoApartThenTheUploads) {
  for (int32_t grade : {0, 3, 7}) {
    Player p;
    p.end->Begin(grade);
    EXPECT_EQ(p.end->stage(), kEndRequesting);
    p.end->Begin(grade);  // only from stage 0
    p.RunToEnd();
    ASSERT_EQ(p.link.sent_at.size(), 2u) << grade;
    EXPECT_EQ(p.link.sent_at[0], 0) << grade;
    EXPECT_EQ(p.link.sent_at[1], std::max(grade * 2 - 1, 0)) << grade;
    EXPECT_EQ(p.end->stage(), kEndFinished) << grade;
    EXPECT_EQ(p.link.link_ends, 1) << "the link ends once, before the uploads";
  }
}

TEST(OnlineEndStage, TheOpponentsAnswersMoveItOnEarly) {
  Player p;
  p.end->Begin(30);
  p.end->OnEndExchange(1);
  p.end->Update();
  EXPECT_EQ(p.end->stage(), kEndRequesting) << "a confirmation alone is not the end";
  p.end->OnEndExchange(0);
  EXPECT_EQ(p.end->stage(), kEndReadyToUpload);
  EXPECT_EQ(p.end->requests_sent(), 1);
  // A battle still running answers the opponent's request as refused.
  p.end->set_battle_running(true);
  EXPECT_FALSE(p.end->AcceptsEndRequest());
}

TEST(OnlineEndStage, WithoutAMatchStartRecordNothingIsUploaded) {
  Player p;
  p.services->CloudMatchCountB = 4;
  p.end->set_rank_upload(true);
  p.end->Finish();
  EXPECT_EQ(p.end->stage(), kEndFinished);
  for (int32_t i = 0; i < kEndUploadStatuses; ++i) EXPECT_EQ(p.end->upload_status(i), kUploadNone) << i;
  EXPECT_EQ(p.services->CloudMatchCountB, 4);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountB), -1) << "no counter written";
  EXPECT_FALSE(p.standing->uploads().IsPending(0));
}

TEST(OnlineEndStage, ARecordedRankMatchUploadsCountersRecordAndBoards) {
  Player p;
  p.services->CloudMatchCountA = 10;
  p.services->CloudMatchCountB = 9;
  p.end->set_match_recorded(true);
  p.end->set_rank_upload(true);
  p.end->Finish();
  EXPECT_EQ(p.end->stage(), kEndUploading);
  p.RunToEnd();
  EXPECT_EQ(p.end->stage(), kEndFinished);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(p.end->upload_status(i), kUploadDone) << i;
  EXPECT_EQ(p.end->upload_status(7), kUploadNone) << "no rank record";
  EXPECT_EQ(p.end->upload_error_index(), 0);
  EXPECT_EQ(p.Variable(kCloudVarMatchOpen), 0);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountA), 10);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountB), 10) << "this match counted once";
  EXPECT_EQ(p.services->CloudMatchCountB, 10);
  for (int32_t slot = 0; slot < 8; ++slot) EXPECT_FALSE(p.standing->uploads().IsRunning(slot)) << slot;
}

TEST(OnlineEndStage, AFailedUploadIsReportedNotRetried) {
  Player p(std::make_unique<NoStorageBackend>());
  p.end->set_match_recorded(true);
  p.end->Finish();
  p.RunToEnd();
  EXPECT_EQ(p.end->stage(), kEndFinished);
  EXPECT_EQ(p.end->upload_status(0), kUploadFailed);
  EXPECT_EQ(p.end->upload_error_index(), 1) << "the counters' write, the first to fail";
  EXPECT_LT(p.end->upload_error_result(), 0);
  EXPECT_EQ(p.end->CountRunningUploads(), 0);
}

}  // namespace end_stage_test
}  // namespace online
