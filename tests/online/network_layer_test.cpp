// The network layer's start and stop, the online status it follows, the
// sign-in dialog and the sign-in result codes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/profile_requests.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace network_layer_test {

struct Net {
  explicit Net(storefront::LocalHub& hub) : client(hub.MakeBackend(0x0110000100000A01ull)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    network = std::make_unique<CNetwork>(*layer);
    network->set_network_query([this] { return os; });
  }
  ~Net() {
    network.reset();
    layer.reset();
  }
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  int32_t os = 1;
};

TEST(OnlineNetworkLayer, StartsOnceAndStopsCleanly) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  EXPECT_EQ(net.context(), nullptr);
  ASSERT_EQ(net.StartOnlineServices(), 0);
  EXPECT_EQ(net.context(), n.layer.get());
  EXPECT_TRUE(net.objects_initialised());
  EXPECT_EQ(net.online_status(), kOnlineUnknown);
  EXPECT_EQ(net.StartOnlineServices(), kServicesStartFailed) << "a second start";
  EXPECT_EQ(net.InitOnlineServiceObjects(), kServicesAlreadyStarted);
  EXPECT_EQ(net.context(), n.layer.get()) << "the running services keep working";
  // A busy slot refuses a second request.
  EXPECT_EQ(net.NewGetRankingRequest(2), 0);
  EXPECT_EQ(net.NewRecordScoreRequest(2), CNpRequestSlotTable::kSlotBusy);
  // The session operations through the layer, with their codes.
  EXPECT_EQ(net.SelectRoomToJoin(), kNoSearchPick) << "no result list";
  EXPECT_EQ(net.GetInvitationSessionId(0), nullptr);
  EXPECT_EQ(net.StartRoomSearch(), -998) << "no search prepared";
  EXPECT_EQ(net.LeaveGameSession(), 0);
  EXPECT_EQ(net.GetGameSessionError(), kJoinedNoSession);
  net.session().GetJoinedRoomManager().PostEvent(kEventFailed, kNpRefused);
  EXPECT_EQ(net.GetGameSessionError(), kNpRefused) << "a posted failure comes first";
  ASSERT_EQ(net.ShutdownOnlineServiceObjects(), 0);
  EXPECT_EQ(net.context(), nullptr);
  EXPECT_FALSE(net.objects_initialised());
  EXPECT_EQ(net.leaderboard_slots().SlotRequest(2), nullptr);
  EXPECT_EQ(net.StartOnlineServices(), 0) << "started again after a stop";
}

TEST(OnlineNetworkLayer, TheStatusFollowsTheNetworkAndTheServerLink) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  net.UpdateOnlineServices();
  EXPECT_EQ(net.online_status(), kOnlineUnknown) << "not watched yet";
  net.StartOnlineStatusWatch();
  struct Step {
    int32_t os;
    int32_t status;
    uint32_t flags;
  };
  // 3 -> 1 -> 3: online again, the lost bit kept.
  for (const Step& s : {Step{1, 3, 1}, Step{0, 1, 2}, Step{1, 3, 3}, Step{-1, 3, 3}}) {
    n.os = s.os;
    net.UpdateOnlineServices();
    EXPECT_EQ(net.online_status(), s.status) << s.os;
    EXPECT_EQ(net.online_flags(), s.flags) << s.os;
  }
  // The storefront link lost and not back: unavailable whatever the system says.
  storefront::CallbackData d;
  d.id = kServersDisconnectedCallback;
  n.client.Queue(d);
  n.client.RunCallbacks();
  EXPECT_FALSE(net.IsNetworkAvailable());
  d.id = kServersConnectedCallback;
  n.client.Queue(d);
  n.client.RunCallbacks();
  EXPECT_TRUE(net.IsNetworkAvailable());
  // A disconnect while already down marks no loss.
  net.ResetServerLinkFlags();
  d.id = kServerConnectFailureCallback;
  n.client.Queue(d);
  n.client.RunCallbacks();
  EXPECT_TRUE(net.IsNetworkAvailable());
}

TEST(OnlineNetworkLayer, SignInSucceedsOnTheThirdUpdate) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  net.dialog().Update();
  EXPECT_EQ(net.dialog().step(), 0u) << "never opened: nothing";
  ASSERT_EQ(net.OpenSignInDialog(), 0);
  EXPECT_TRUE(net.UpdateSignInDialog());
  EXPECT_TRUE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), 0);
  EXPECT_FALSE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), 1) << "signed in on the third update";

  n.os = 0;
  ASSERT_EQ(net.OpenSignInDialog(), 0);
  EXPECT_FALSE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), -999) << "offline: on the first";

  n.os = 1;
  net.dialog().AddEntry(1);
  ASSERT_EQ(net.OpenSignInDialog(), 0);
  EXPECT_FALSE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), -998) << "an entry above no limit";

  CPSNLogInDialog fresh(net);
  EXPECT_FALSE(fresh.PollSignInRequest()) << "polled before any restart";
  EXPECT_EQ(fresh.result(), -998);
}

TEST(OnlineNetworkLayer, ResolvedNamesGoToTheUserCache) {
  storefront::LocalHub hub;
  Net n(hub);
  CUserProfileAccountIdToOnlineId resolver;
  ASSERT_EQ(n.network->BindProfileResolver(resolver), 0);
  resolver.OnResult({});  // nothing: nobody to store
  resolver.OnResult({{7001, "Zed"}, {7002, ""}});
  SortedUserTable& users = n.layer->users();
  int32_t at = 0;
  ASSERT_TRUE(users.Find(7001, &at));
  EXPECT_EQ(users.entry(at).state, 2u);
  EXPECT_STREQ(users.entry(at).name, "Zed");
  EXPECT_EQ(users.entry(at).validity_us, 14400ull * 1000000ull);
  if (users.Find(7002, &at)) {
    EXPECT_NE(users.entry(at).state, 2u) << "an empty name resolves nothing";
  }
}

TEST(OnlineNetworkLayer, SignInCodesAsTabled) {
  storefront::LocalHub hub;
  Net n(hub);
  struct Case {
    uint32_t code;
    int32_t result;
    bool fault;
  };
  for (const Case& c : {Case{0, 0, false}, Case{0x804101E2u, -999, true}, Case{0x80550018u, -999, true},
                        Case{0x80550006u, -998, false}, Case{0x8055000Au, -998, false},
                        Case{0x8055000Cu, -998, false}, Case{0x8055000Bu, -997, false},
                        Case{0x8055000Du, -996, false}, Case{0x8055000Eu, -996, false},
                        Case{0x8055000Fu, -995, false}, Case{0x80550010u, -995, false},
                        Case{0x80550012u, -994, false}, Case{0x80550013u, -999, false}}) {
    n.network->ClearServiceFault();
    EXPECT_EQ(MapSignInResult(*n.network, c.code), c.result) << std::hex << c.code;
    EXPECT_EQ(n.network->service_fault(), c.fault) << std::hex << c.code;
  }
  CNpBandWidthTest b;
  EXPECT_TRUE(b.Start());
  EXPECT_FALSE(b.Start());
  EXPECT_EQ(b.state(), 2) << "the second start leaves it done";
  EXPECT_EQ(b.UploadBitsPerSecond(), -1);
}

}  // namespace network_layer_test
}  // namespace online
