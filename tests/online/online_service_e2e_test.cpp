// The online requests against a vrkgame-server this test starts on
// loopback: two players sign in, each over a client and a layer of its own
// in this process; one's game-session request makes a room the other's
// search finds by its filters and reads back; a score's game info goes up
// and comes down whole; a cloud variable written in one run is read in the
// next run of the same account (a process of its own over the same save
// folder); and a call whose answer never comes times out with its code.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "online/cloud_storage.h"
#include "online/game_session_requests.h"
#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/network_layer.h"
#include "online/online_session.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/online_accounts.h"
#include "support/vrkgame_server_process.h"

extern char** environ;

namespace online {
namespace service_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using ServerProcess = testsupport::VrkgameServerProcess;

// Runs one case of this test binary in a process of its own, with the given
// variables added to the environment (and the shard variables dropped, so
// the case is not filtered out): its exit status, or -1.
int RunChildProcess(const std::string& test, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("GTEST_", 0) == 0 || v.rfind("VRK_E2E_", 0) == 0) continue;
    env.push_back(v);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=" + test;
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

using ServicePlayer = testsupport::AccountClient;

TEST(OnlineServiceEndToEnd, RoomsBoardsAndCloudValuesThroughOurServer) {
  const fs::path root = fs::temp_directory_path() / ("vrk-online-e2e-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  int owner_record = 0;
  const int32_t tag = static_cast<int32_t>(::getpid() % 1000000) + 1;
  auto alice = std::make_unique<ServicePlayer>(server, root / "alice", "Alice");
  ServicePlayer bob(server, root / "bob", "Bob");
  ASSERT_TRUE(alice->signed_in);
  ASSERT_TRUE(bob.signed_in);
  const uint64_t alice_id = alice->client->UserId();

  // A room of Alice's, found by Bob's search with the session filters.
  CNpCppWebApiSessionManagerCreateGameSession create;
  create.SetOwnerRecord(&owner_record);
  create.SetKind(3);
  create.SetMaxMembers(2);
  create.SetMaxSpectators(1);
  create.SetRoomType("PLAYER_MATCH");
  const uint8_t custom[4] = {9, 8, 7, 6};
  create.SetCustomData(0, custom, 4);
  IntAttributes& ints = create.PrepareIntAttributes();
  ints.set[0] = true;
  ints.value[0] = tag;
  StringAttributes& strings = create.PrepareStringAttributes();
  strings.set[0] = true;
  strings.value[0][0] = 'R';
  ASSERT_EQ(alice->Run(create), kNpOk);
  const std::string session = create.session_id();
  create.Terminate();

  std::vector<std::string> found;
  ASSERT_TRUE(bob.Pump(
      [&] {
        CNpCppWebApiSessionManagerPostGameSessionsSearch search;
        search.PrepareFilters();
        search.SetIntFilter(0, 0, 1, tag);
        search.SetStringFilter(1, 1, "R");
        search.SetRoomType("PLAYER_MATCH");
        search.SetMaxResults(10);
        if (bob.Run(search) != kNpOk) return false;
        found.clear();
        for (int32_t i = 0; i < search.result_count(); ++i) found.push_back(search.result_id(i));
        search.Terminate();
        return !found.empty();
      },
      15000));
  EXPECT_EQ(found, std::vector<std::string>{session});
  CNpCppWebApiSessionManagerGetGameSessions details;
  details.PrepareEntries(1);
  details.SetSessionId(0, session);
  details.PrepareEntryFields(CNpCppWebApiSessionManagerGetGameSessions::kOwner |
                                 CNpCppWebApiSessionManagerGetGameSessions::kMaxMembers |
                                 CNpCppWebApiSessionManagerGetGameSessions::kCustom1 |
                                 CNpCppWebApiSessionManagerGetGameSessions::kAttributes,
                             2);
  ASSERT_EQ(bob.Run(details), kNpOk);
  const SessionEntry* e = details.GetFilledEntry(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->max_members, 2);
  EXPECT_EQ(e->owner.id, alice_id);
  EXPECT_STREQ(e->owner_name, "Alice");
  EXPECT_EQ(e->custom[0][3], 6);
  EXPECT_EQ(e->attributes.ints.value[0], tag);
  details.Terminate();
  CNpCppWebApiSessionManagerJoinGameSessionAsPlayer join;
  join.SetOwnerRecord(&owner_record);
  join.SetSessionId(session);
  EXPECT_EQ(bob.Run(join), kNpOk);
  join.Terminate();

  // A score with its game info, read back by the other player.
  const int32_t board = 1000 + tag % 1000;
  CNpCppWebApiLeaderboardsRecordScore score;
  score.SetBoardId(board);
  score.SetScore(4321);
  std::vector<uint8_t> info(kGameInfoBytes);
  for (size_t i = 0; i < info.size(); ++i) info[i] = static_cast<uint8_t>(i ^ 0x5a);
  score.SetGameInfo(info.data(), kGameInfoBytes);
  ASSERT_EQ(alice->Run(score), kNpOk);
  score.Terminate();
  CNpCppWebApiLeaderboardsGetRanking ranking;
  ranking.SetBoardId(board);
  ranking.SetStartIndex(0);
  ranking.RankingBuffer_Allocate(5);
  ASSERT_EQ(bob.Run(ranking), kNpOk);
  const std::vector<LeaderboardRow> rows = ranking.Rows();
  ranking.Terminate();
  ASSERT_TRUE(rows[0].valid);
  EXPECT_EQ(rows[0].user, alice_id);
  EXPECT_EQ(rows[0].score, 4321);
  EXPECT_EQ(rows[0].data.game_info, info);
  // A page smaller than the board: the rows filled are the page's, the
  // board's whole count apart.
  CNpCppWebApiLeaderboardsRecordScore second;
  second.SetBoardId(board);
  second.SetScore(1234);
  ASSERT_EQ(bob.Run(second), kNpOk);
  second.Terminate();
  CNpCppWebApiLeaderboardsGetRanking page;
  page.SetBoardId(board);
  page.SetStartIndex(0);
  page.RankingBuffer_Allocate(1);
  ASSERT_EQ(alice->Run(page), kNpOk);
  EXPECT_EQ(page.rows_filled(), 1);
  EXPECT_EQ(page.total(), 2);
  EXPECT_EQ(page.Rows()[0].score, 4321);
  page.Terminate();

  // A cloud variable, written in this run of Alice's...
  CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser set;
  set.Resize(1);
  set.SetVariable(0, 5, 1234567890123);
  ASSERT_EQ(alice->Run(set), kNpOk);
  set.Terminate();

  // ... and a call whose answer never comes: the game thread runs no
  // callbacks while the lobby is being made.
  alice->layer->set_wait_timeout_ms(300);
  CNpCppWebApiSessionManagerCreateGameSession stuck;
  stuck.SetOwnerRecord(&owner_record);
  stuck.SetKind(3);
  stuck.SetMaxMembers(2);
  stuck.SetRoomType("RANK_MATCH");
  ASSERT_TRUE(stuck.Start(alice->layer.get()));
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (stuck.Poll() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(stuck.result(), kNpCallFailed);
  stuck.Terminate();
  alice.reset();

  // The next run of the same account, a process of its own over the same
  // save folder, reads it back.
  const fs::path marker = root / "cloud-read";
  EXPECT_EQ(RunChildProcess("OnlineServiceNextRun.ReadsTheCloudVariableOfTheLastRun",
                            {"VRK_E2E_ADDRESS=" + server.address, "VRK_E2E_FINGERPRINT=" + server.fingerprint,
                             "VRK_E2E_SAVE=" + (root / "alice").string(), "VRK_E2E_USER=" + std::to_string(alice_id),
                             "VRK_E2E_MARKER=" + marker.string()}),
            0);
  EXPECT_TRUE(fs::exists(marker)) << "the next run did not read the variable";
  fs::remove_all(root);
}

// A player's session manager over its service client, stepped as the game
// thread steps it.
struct SessionPlayer {
  // Online play as the game starts it: the services, the sign-in, the
  // local player's record, then the session manager of the network layer.
  SessionPlayer(const ServerProcess& server, const fs::path& save, const std::string& name)
      : player(server, save, name) {
    network = std::make_unique<CNetwork>(*player.layer);
    network->set_network_query([] { return 1; });
    started = network->StartOnlineServices() == 0 && network->OpenSignInDialog() == 0;
    for (int i = 0; i < 5 && network->UpdateSignInDialog(); ++i) {
    }
    signed_in = started && network->GetSignInResult() == 1;
    network->FillLocalUser();
    sessions = &network->session();
    sessions->ActivateSessionSignaling();
  }
  ~SessionPlayer() { network.reset(); }
  void Frame() {
    player.client->RunCallbacks();
    sessions->UpdateJoinedRoom();
    sessions->Update();
    network->UpdateOnlineServices();
  }
  int32_t state() { return sessions->GetJoinedRoomManager().state(); }
  bool Create() {
    if (!sessions->PrepareCreate()) return false;
    CNpCppWebApiSessionManagerCreateGameSession* c = sessions->GetCreateRequest();
    c->SetKind(3);
    c->SetMaxMembers(4);
    c->SetRoomType("PLAYER_MATCH");
    return sessions->StartCreate();
  }
  bool Join(const std::string& session) {
    if (!sessions->PrepareJoin()) return false;
    sessions->GetJoinRequest()->SetSessionId(session);
    return sessions->StartJoin();
  }
  std::set<uint64_t> MemberIds() const {
    std::set<uint64_t> ids;
    for (int32_t i = 0; i < kSessionMemberSlots; ++i) {
      const SessionMemberInfo& m = sessions->table().members()[i];
      if (!m.IsFree()) ids.insert(m.member_id);
    }
    return ids;
  }
  uint64_t id() const { return player.client->UserId(); }
  ServicePlayer player;
  std::unique_ptr<CNetwork> network;
  CSessionManager* sessions = nullptr;
  bool started = false;
  bool signed_in = false;
};

bool Frames(const std::vector<SessionPlayer*>& players, const std::function<bool()>& done, int ms = 15000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    for (SessionPlayer* p : players) p->Frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(OnlineServiceEndToEnd, TwoPlayersShareOneSessionThroughOurServer) {
  const fs::path root = fs::temp_directory_path() / ("vrk-online-session-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  SessionPlayer alice(server, root / "alice", "Alice");
  SessionPlayer bob(server, root / "bob", "Bob");
  SessionPlayer carol(server, root / "carol", "Carol");
  for (SessionPlayer* p : {&alice, &bob, &carol}) {
    ASSERT_TRUE(p->player.signed_in);
    ASSERT_TRUE(p->signed_in) << "the sign-in dialog";
    EXPECT_EQ(p->network->local_user().user.id, p->id());
  }
  using J = CGameSessionJoinedRoomManager;

  ASSERT_TRUE(alice.Create());
  ASSERT_TRUE(Frames({&alice}, [&] { return alice.state() == J::kInSession; }));
  const std::string session = alice.sessions->GetJoinedRoomManager().session_id();
  ASSERT_TRUE(bob.Join(session));
  ASSERT_TRUE(Frames({&alice, &bob}, [&] {
    return bob.state() == J::kInSession && alice.sessions->GetMemberCount() == 2;
  }));
  const std::set<uint64_t> both{alice.id(), bob.id()};
  EXPECT_EQ(alice.MemberIds(), both);
  EXPECT_EQ(bob.MemberIds(), both);
  EXPECT_EQ(bob.sessions->GetMemberCount(), 2) << "each member once";
  EXPECT_EQ(alice.sessions->table().host_id(), alice.id());
  EXPECT_EQ(bob.sessions->table().host_id(), alice.id());

  // The hello connects them; the broadcast measures each line, and a
  // latency exchange of its own comes back with a value.
  MemberHandle to_bob{bob.id()};
  ASSERT_TRUE(alice.sessions->MakeMemberHandle(&to_bob));
  ASSERT_TRUE(Frames({&alice, &bob}, [&] {
    alice.sessions->MemberTable_BroadcastConnect();
    bob.sessions->MemberTable_BroadcastConnect();
    return alice.sessions->IsMemberReady(to_bob);
  }));
  EXPECT_EQ(alice.sessions->GetMemberTableError(), 0);
  // The line's latency is measured, and the ping locations give an estimate.
  const SessionMemberInfo& bob_record = alice.sessions->table().members()[to_bob.index];
  EXPECT_TRUE(bob_record.peer.line.ready);
  EXPECT_GT(bob_record.peer.line.line_value, 0u) << "a measured line";
  uint32_t estimate = 0;
  EXPECT_TRUE(alice.sessions->EstimateLatency(bob_record.connected_id, &estimate));
  int32_t exchange = 1;
  uint64_t echoed = 0;
  Frames({&alice, &bob}, [&] { return !alice.sessions->transport().IsHandshakePending(bob.id()); }, 5000);
  ASSERT_EQ(alice.sessions->transport().StartSignalHandshake(
                99, bob.id(), [&](int32_t result, uint64_t value, uint32_t) {
                  exchange = result;
                  echoed = value;
                }),
            0);
  ASSERT_TRUE(Frames({&alice, &bob}, [&] { return exchange != 1; }));
  EXPECT_EQ(exchange, 0);
  EXPECT_EQ(echoed, 99u);

  // Carol, no member, says hello and announces herself: Alice hears nobody.
  const uint8_t hello[4] = {};
  storefront::NetIdentity to_alice;
  to_alice.id = alice.id();
  carol.player.client->messages().SendMessageToUser(to_alice, hello, 4, storefront::kMessageSendReliable,
                                                    kHelloChannel);
  carol.sessions->transport().SendSignalPing(alice.id());
  Frames({&alice, &bob, &carol}, [] { return false; }, 500);
  EXPECT_EQ(alice.MemberIds(), both);
  EXPECT_EQ(alice.sessions->table().FindByConnectedId(carol.id()), -1);
  storefront::NetMessage left[2];
  EXPECT_EQ(carol.player.client->messages().ReceiveMessagesOnChannel(kHelloAnswerChannel, left, 2), 0)
      << "no answer to a stranger";

  // Carol joins and posts a removal notice naming Bob: only the owner's counts.
  ASSERT_TRUE(carol.Join(session));
  ASSERT_TRUE(Frames({&alice, &bob, &carol}, [&] {
    return carol.state() == J::kInSession && bob.sessions->GetMemberCount() == 3;
  }));
  ASSERT_EQ(carol.sessions->SendRoomMessage(CNpUserId::FromU64WithPlatform(bob.id(), kLobbyMemberPlatform), 0, 1), 0);
  const J& b = bob.sessions->GetJoinedRoomManager();
  ASSERT_TRUE(Frames({&alice, &bob, &carol}, [&] { return b.forged_notices() > 0; }));
  EXPECT_EQ(b.removal_notice().state, 0) << "not removed by a member";

  // Carol leaves, creates a room of her own and asks to leave at once: the
  // leave waits for the create, then runs.
  ASSERT_TRUE(carol.sessions->Leave());
  ASSERT_TRUE(Frames({&alice, &bob, &carol}, [&] { return carol.state() == J::kLeft; }));
  ASSERT_TRUE(carol.Create());
  ASSERT_TRUE(carol.sessions->Leave());
  EXPECT_TRUE(carol.sessions->GetJoinedRoomManager().leave_pending());
  bool reached_session = false;
  ASSERT_TRUE(Frames({&carol}, [&] {
    reached_session = reached_session || carol.sessions->HasGameSession();
    return carol.state() == J::kLeft;
  }));
  EXPECT_TRUE(reached_session) << "the create ran to its end first";
  EXPECT_EQ(carol.sessions->GetJoinedRoomManager().error(), 0);
  EXPECT_EQ(carol.player.layer->sessions().GetCurrentLobby(), 0u);
  ASSERT_TRUE(Frames({&alice, &bob}, [&] { return alice.sessions->GetMemberCount() == 2; }));
  fs::remove_all(root);
}

// The second process of the test above; it skips when started by itself.
TEST(OnlineServiceNextRun, ReadsTheCloudVariableOfTheLastRun) {
  const char* address = std::getenv("VRK_E2E_ADDRESS");
  const char* fingerprint = std::getenv("VRK_E2E_FINGERPRINT");
  const char* save = std::getenv("VRK_E2E_SAVE");
  const char* user = std::getenv("VRK_E2E_USER");
  const char* marker = std::getenv("VRK_E2E_MARKER");
  if (address == nullptr || fingerprint == nullptr || save == nullptr || user == nullptr || marker == nullptr) {
    GTEST_SKIP() << "run by the end-to-end test as its next run";
  }
  ServicePlayer again(address, fingerprint, save, "Alice");
  ASSERT_TRUE(again.signed_in);
  EXPECT_EQ(std::to_string(again.client->UserId()), user) << "the same account";
  CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
  get.PrepareEntries(2);
  get.SetVariableId(0, 5);
  get.SetVariableId(1, 6);
  ASSERT_EQ(again.Run(get), kNpOk);
  ASSERT_TRUE(get.entries()[0].found);
  ASSERT_EQ(get.entries()[0].value, 1234567890123);
  EXPECT_FALSE(get.entries()[1].found);
  get.Terminate();
  if (!HasFailure()) std::ofstream(marker) << "read\n";
}

}  // namespace service_e2e
}  // namespace online
