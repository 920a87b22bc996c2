// The online mode flow over an offline player's layer: sign-in, the start
// with its threads and the cloud counters, the stop, and the failures that
// end the flow with their messages.
#include "online/net_mode_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/game_file.h"
#include "online/cloud_service.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "scene/scene_dlg.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"
#include "support/quiet_backend.h"

namespace online {
namespace mode_flow_test {

// Drives the online mode's sign-in, start and stop frame by frame over a storefront client whose
// backend is offline or controlled by the test. Player owns the whole stack, and the host defined
// here plays the game's side, returning the results a case sets and counting the calls it gets. A
// test resets the flow, begins the sign-in, steps it until StepNetModeFlow returns false, and then
// reads the result, the messages answered and the host's counts. A stop is begun and stepped to
// rest in the same way, after a success, a failure or a cancel.
struct FakeHost : NetServicesHost {
  int32_t SetupLeaderboardRequests() override { return boards_result; }
  void CancelLeaderboardRequests() override { ++board_cancels; }
  void PlaySystemSound(int32_t cue) override { sounds.push_back(cue); }
  void OnCloudDataDownloaded(const std::vector<uint8_t>& bytes, uint16_t) override {
    ++downloads;
    downloaded = bytes;
  }
  void CloseRollbackSession() override { ++rollback_closes; }
  int32_t RoomBattleLinkState() override { return link_state; }

  // Returned by the socket opener that Player installs, not by an override above; a non-zero value
  // makes the start fail.
  int32_t receive_result = 0;
  int32_t link_state = kBattleLinkInSession;
  int32_t boards_result = 0;
  int32_t receive_starts = 0, board_cancels = 0, downloads = 0, rollback_closes = 0;
  std::vector<int32_t> sounds;
  std::vector<uint8_t> downloaded;
};

// A storefront signing in to its service as the test says: logged on yet
// or not, and whether it still tries.
class SigningInBackend : public testsupport::QuietBackend {
 public:
  // The id is there from the beginning, so only logged_on and status tell the cases apart.
  uint64_t UserId() const override { return 76561197960265729ull; }
  bool BLoggedOn() override { return logged_on; }
  int32_t GetRelayNetworkStatus() override { return status; }

  bool logged_on = false;
  int32_t status = storefront::kRelayAttempting;
};

struct Player {
  explicit Player(std::unique_ptr<storefront::Backend> backend = storefront::MakeOfflineBackend())
      : client(std::move(backend)) {
    // ASSERT_ macros return from the function and cannot be used in a constructor, so a failure
    // here is recorded and the test goes on.
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
    network = std::make_unique<CNetwork>(*layer);
    // The lambda reads os when it is called, so a case can still change it after Player is built.
    network->set_network_query([this] { return os; });
    services = std::make_unique<NetworkServices>(*network, host);
    // The game sockets' opening: the failure a case asks for.
    services->channel().set_socket_opener([this](bool) {
      // Counted before the result is returned, so a failed opening counts as well.
      ++host.receive_starts;
      return host.receive_result;
    });
    flow = std::make_unique<NetModeFlow>(*services);
    // The demo set's messages, as the game loads them at start-up.
    core::SetDataRoot(GAME_DATA_ROOT);
    EXPECT_TRUE(services->dialog().NetDialogTable_Load());
  }
  // Takes the stack down from the top, since each object was built on a reference to the one
  // below. The layer and then the client follow by reverse declaration order, and the host,
  // declared first, outlives them all.
  ~Player() {
    flow.reset();
    services.reset();
    network.reset();
  }
  // Steps the flow once a frame until it rests, answering each message
  // that asks for an answer once it is open. Returns the frames it took.
  int32_t Run() {
    int32_t frames = 0;
    // A flow that never rests leaves the loop after 20 seconds, so the caller's result check fails
    // instead of the test hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      // Callbacks run before the step, so that what the storefront delivers is there for the same
      // frame.
      client.RunCallbacks();
      if (!flow->StepNetModeFlow()) break;
      ++frames;
      scene::CSceneMessageDlg* w = services->dialog().window();
      // Only an open OK window is answered. The connecting and leaving messages are no such
      // windows, so the flow has to close them itself and they don't appear in shown.
      if (w != nullptr && w->kind == scene::kDlgOk && w->state == scene::kDlgOpen) {
        shown.push_back(services->dialog().current_message());
        w->Finish();
      }
      // Gives the threads that the flow started time to work between frames.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return frames;
  }
  // Stores the value as eight bytes, lowest first: 5 becomes 05 and seven zeros, -4 becomes FC and
  // seven FF. Going through uint64_t keeps the shifts free of sign extension.
  void PutVariable(int32_t id, int64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    ASSERT_TRUE(client.remote_storage().FileWrite(CloudVariableFileName(id, false), bytes, 8));
  }
  // Puts the bytes back together in the order PutVariable wrote them. A file that doesn't yield
  // eight bytes gives -1, which a stored -1 could not be told from, so the negative counter tested
  // below is -4.
  int64_t Variable(int32_t id) {
    uint8_t bytes[8] = {};
    if (client.remote_storage().FileRead(CloudVariableFileName(id, false), bytes, 8) != 8) return -1;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<int64_t>(v);
  }

  FakeHost host;
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<NetworkServices> services;
  std::unique_ptr<NetModeFlow> flow;
  int32_t os = 1;
  std::vector<int32_t> shown;  // messages answered, in order
};

TEST(OnlineModeFlow, SignsInStartsReadsTheCloudAndStops) {
  Player p;
  p.flow->ResetNetModeFlow(200, true);
  EXPECT_FALSE(p.flow->StepNetModeFlow()) << "at rest after a reset";
  p.flow->BeginNetSignIn();
  // The message is up as soon as the sign-in begins, before any step.
  EXPECT_EQ(p.services->dialog().current_message(), 88);
  p.Run();
  // Asserted, because the checks that follow mean nothing unless the start went through.
  ASSERT_EQ(p.flow->GetNetModeFlowResult(), 0) << "state " << p.flow->state() << " start "
                                               << p.flow->start().result;
  EXPECT_TRUE(p.network->signed_in());
  EXPECT_TRUE(p.services->started());
  EXPECT_EQ(p.host.receive_starts, 1);
  EXPECT_TRUE(p.services->channel().receive_thread_running()) << "the start starts the receive thread";
  // The host is called even with nothing saved, and then gets an empty buffer.
  EXPECT_EQ(p.host.downloads, 1) << "the player's data was read (none yet)";
  EXPECT_TRUE(p.host.downloaded.empty());
  EXPECT_TRUE(p.services->session_wait_running());
  EXPECT_TRUE(p.shown.empty()) << "no message asked for an answer";
  EXPECT_EQ(p.services->dialog().window(), nullptr) << "the connecting message closed";
  EXPECT_EQ(p.services->CloudMatchCountA, 0);

  p.flow->BeginNetStop();
  // The sign-out takes effect in BeginNetStop itself; the services go down during the steps that
  // follow.
  EXPECT_FALSE(p.network->signed_in());
  EXPECT_EQ(p.services->dialog().current_message(), 7);
  const int32_t frames = p.Run();
  EXPECT_EQ(p.flow->GetNetModeFlowResult(), 2);
  // A lower bound of 68 frames, since the rest of the stop may take longer than the message.
  EXPECT_GE(frames, 60 + 8) << "the leaving message stays a second, then fades";
  EXPECT_FALSE(p.services->session_wait_running());
  EXPECT_FALSE(p.services->started());
  EXPECT_FALSE(p.services->channel().receive_thread_running()) << "the stop stops it";
  EXPECT_GE(p.host.rollback_closes, 1);
  EXPECT_EQ(p.network->context(), nullptr);
}

TEST(OnlineModeFlow, AnUnfinishedMatchCountsAsPlayed) {
  Player p;
  // A mark still at 1 stands for a match that was opened and never closed. The start adds it to
  // both counters, 5 to 6 and 7 to 8, and clears the mark so that the next start doesn't count it
  // again.
  p.PutVariable(kCloudVarMatchOpen, 1);
  p.PutVariable(kCloudVarMatchCountA, 5);
  p.PutVariable(kCloudVarMatchCountB, 7);
  p.flow->ResetNetModeFlow(520, true);
  p.flow->BeginNetSignIn();
  p.Run();
  ASSERT_EQ(p.flow->GetNetModeFlowResult(), 0);
  EXPECT_EQ(p.services->CloudMatchCountA, 6);
  EXPECT_EQ(p.services->CloudMatchCountB, 8);
  // The new values have to reach the storage as well as the services' own fields.
  EXPECT_EQ(p.Variable(kCloudVarMatchOpen), 0);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountA), 6);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountB), 8);

  // Negative counters read as none; a finished match is left alone.
  Player q;
  q.PutVariable(kCloudVarMatchOpen, 0);
  // The -4 is raised to 0 only in memory; with the mark at 0 there is nothing to add and the file
  // keeps its value.
  q.PutVariable(kCloudVarMatchCountA, -4);
  q.PutVariable(kCloudVarMatchCountB, 9);
  q.flow->ResetNetModeFlow(520, true);
  q.flow->BeginNetSignIn();
  q.Run();
  ASSERT_EQ(q.flow->GetNetModeFlowResult(), 0);
  EXPECT_EQ(q.services->CloudMatchCountA, 0);
  EXPECT_EQ(q.services->CloudMatchCountB, 9);
  EXPECT_EQ(q.Variable(kCloudVarMatchCountA), -4) << "nothing written";
}

TEST(OnlineModeFlow, WithoutTheCloudReadTheStartTouchesNoCloud) {
  Player p;
  // With the cloud read on, this mark would be counted and cleared, so finding it still at 1 shows
  // that the step was left out.
  p.PutVariable(kCloudVarMatchOpen, 1);
  p.flow->ResetNetModeFlow(500, false);
  p.flow->BeginNetSignIn();
  p.Run();
  ASSERT_EQ(p.flow->GetNetModeFlowResult(), 0);
  EXPECT_EQ(p.Variable(kCloudVarMatchOpen), 1);
  EXPECT_EQ(p.host.downloads, 0);
  EXPECT_EQ(p.services->CloudMatchCountA, 0);
}

TEST(OnlineModeFlow, FailuresEndWithTheirMessages) {
  struct Case {
    const char* what;
    int32_t os;
    // A negative value adds no entry, which leaves the sign-in free to pass.
    int32_t sign_in_entry;  // above the limit: the sign-in is refused
    int32_t receive_result;
    int32_t boards_result;
    int32_t result;
    int32_t message;
    int32_t code;
  };
  // The first two rows fail in the sign-in and the last two in the start, yet all end with result
  // 3 and differ in message and code.
  const Case cases[] = {
      {"offline", 0, -1, 0, 0, 3, 89, kSignInOffline},
      {"sign-in refused", 1, 5, 0, 0, 3, 2, kSignInFailed},
      {"no receive thread", 1, -1, -1000, 0, 3, 10, kStartReceiveFailed},
      {"no boards", 1, -1, 0, -1, 3, 10, kStartBoardsFailed},
  };
  for (const Case& c : cases) {
    Player p;
    p.os = c.os;
    if (c.sign_in_entry >= 0) p.network->dialog().AddEntry(c.sign_in_entry);
    p.host.receive_result = c.receive_result;
    p.host.boards_result = c.boards_result;
    p.flow->ResetNetModeFlow(200, true);
    p.flow->BeginNetSignIn();
    p.Run();
    EXPECT_EQ(p.flow->GetNetModeFlowResult(), c.result) << c.what;
    EXPECT_EQ(p.flow->state(), kFlowFailed) << c.what;
    // Asserted before shown[0] is read, as indexing an empty vector is undefined.
    ASSERT_EQ(p.shown.size(), 1u) << c.what;
    EXPECT_EQ(p.shown[0], c.message) << c.what;
    // A refused sign-in leaves a non-zero outcome. An outcome of 0 means the failure came from the
    // start, so its result is the code to compare.
    const int32_t code = p.flow->sign_in().outcome != 0 ? p.flow->sign_in().outcome : p.flow->start().result;
    EXPECT_EQ(code, c.code) << c.what;
    if (c.receive_result != 0) {
      // The opener's own value, here -1000, is kept beside the general code.
      EXPECT_EQ(p.flow->start().detail, c.receive_result) << c.what;
    }
    // A failed flow is stopped by its owner and comes to rest stopped.
    p.flow->BeginNetStop();
    p.Run();
    EXPECT_EQ(p.flow->GetNetModeFlowResult(), 2) << c.what;
    EXPECT_FALSE(p.services->started()) << c.what;
  }
}

// A storefront whose first sign-in missed its deadline tries again on its
// own: the sign-in waits for it with its message up, and goes on once it is
// signed in. One that gave up, or never signs in within the wait, ends the
// flow with the sign-in's own message; neither reads the offline answers
// as the player's (which called the saved online data damaged).
TEST(OnlineModeFlow, TheSignInWaitsForAStorefrontStillSigningIn) {
  enum Then { kSignsIn, kGivesUp, kNeverAnswers };
  for (const Then then : {kSignsIn, kGivesUp, kNeverAnswers}) {
    auto owned = std::make_unique<SigningInBackend>();
    // Taken before the pointer is moved into the client, so the test can still change the backend
    // while the client owns it.
    SigningInBackend& backend = *owned;
    Player p(std::move(owned));
    p.flow->ResetNetModeFlow(200, true);
    p.flow->BeginNetSignIn();
    // Stepped directly rather than through Run, so the number of frames is exact and no message is
    // answered on the way.
    for (int32_t f = 0; f < 300; ++f) ASSERT_TRUE(p.flow->StepNetModeFlow());
    EXPECT_EQ(p.flow->state(), kFlowSigningIn) << then;
    EXPECT_EQ(p.flow->sign_in().state, 0) << "still waiting: " << then;
    EXPECT_EQ(p.host.receive_starts, 0) << then;
    if (then == kSignsIn) backend.logged_on = true;
    if (then == kGivesUp) backend.status = storefront::kRelayFailed;
    if (then == kNeverAnswers) {
      // Goes on from frame 300 up to the limit, so the wait runs out only in the steps that Run
      // makes.
      for (int32_t f = 300; f < kStorefrontSignInWaitFrames; ++f) ASSERT_TRUE(p.flow->StepNetModeFlow());
      EXPECT_EQ(p.flow->sign_in().state, 0) << "the wait's last frame";
    }
    p.Run();
    if (then == kSignsIn) {
      EXPECT_EQ(p.flow->sign_in().outcome, 0);
      EXPECT_GT(p.host.receive_starts, 0) << "the start followed";
      // Looks only for message 2, as this case doesn't fix how the start itself ends.
      EXPECT_EQ(std::count(p.shown.begin(), p.shown.end(), 2), 0);
    } else {
      EXPECT_EQ(p.flow->state(), kFlowFailed) << then;
      EXPECT_EQ(p.shown, std::vector<int32_t>{2}) << "signing in failed: " << then;
      EXPECT_EQ(p.host.receive_starts, 0) << then;
    }
  }
}

TEST(OnlineModeFlow, ACancelledSignInAndAnUnavailableLayerEndWithoutAMessage) {
  // The player calls the sign-in off: result 1 with the cancel sound.
  Player p;
  p.flow->ResetNetModeFlow(200, true);
  p.flow->CancelNetSignIn();
  EXPECT_EQ(p.flow->state(), kFlowIdle) << "nothing to call off before the sign-in";
  p.flow->BeginNetSignIn();
  // Called off before the first step, so the flow has to close the message that BeginNetSignIn
  // opened.
  p.flow->CancelNetSignIn();
  p.Run();
  EXPECT_EQ(p.flow->GetNetModeFlowResult(), 1);
  EXPECT_EQ(p.flow->state(), kFlowCancelled);
  EXPECT_EQ(p.host.sounds, std::vector<int32_t>{scene::kSeCancel});
  EXPECT_TRUE(p.shown.empty());
  EXPECT_EQ(p.services->dialog().window(), nullptr) << "the signing-in message closed";
  EXPECT_FALSE(p.network->signed_in());
  EXPECT_EQ(p.host.receive_starts, 0) << "cancelled before the start";
  // A cancelled flow still takes a stop and ends with result 2, as a failed one does.
  p.flow->BeginNetStop();
  p.Run();
  EXPECT_EQ(p.flow->GetNetModeFlowResult(), 2);

  // The storefront loses its user under the sign-in: result 4, no message.
  Player q;
  q.flow->ResetNetModeFlow(200, true);
  q.flow->BeginNetSignIn();
  // Shut down between the begin and the first step, so the flow finds the user gone when it first
  // runs.
  q.client.Shutdown();
  q.Run();
  EXPECT_EQ(q.flow->GetNetModeFlowResult(), 4);
  EXPECT_EQ(q.flow->state(), kFlowUnavailable);
  EXPECT_EQ(q.flow->sign_in().outcome, 3);
  EXPECT_TRUE(q.shown.empty());
  EXPECT_TRUE(q.host.sounds.empty());
  EXPECT_EQ(q.services->dialog().window(), nullptr);
  EXPECT_EQ(q.host.receive_starts, 0) << "no start without a layer";
}

TEST(OnlineModeFlow, ServicesResetTwiceIsTheSameAsOnce) {
  Player p;
  // The services are driven directly here, with no flow in between.
  ASSERT_EQ(p.services->InitNetworkServices(), 0);
  // Gives the first reset an error to clear; the second finds none and must change nothing.
  p.services->set_network_error();
  p.services->ResetNetworkSession();
  EXPECT_FALSE(p.services->network_error());
  p.services->ResetNetworkSession();
  EXPECT_FALSE(p.services->network_error());
  EXPECT_TRUE(p.services->started());
  p.services->ShutdownNetworkServices();
  EXPECT_FALSE(p.services->started());
  EXPECT_EQ(p.services->InitNetworkServices(), 0) << "started again after a stop";
}

}  // namespace mode_flow_test
}  // namespace online
