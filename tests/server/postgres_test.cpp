// Two server processes on one PostgreSQL database: lobbies and their
// events cross from one process to the other, and accounts outlive both.
#include <gtest/gtest.h>

#include "search_table.h"
#include "support/data_client.h"
#include "support/postgres_cluster.h"
#include "support/service_client.h"
#include "storefront/storefront.h"

namespace servertest {
namespace {

#define VRK_NEED_POSTGRES(cluster)                                    \
  do {                                                                \
    const std::string why = (cluster).Start();                        \
    if (!why.empty()) {                                               \
      if (UnderCi()) FAIL() << "CI needs PostgreSQL: " << why;        \
      GTEST_SKIP() << "no PostgreSQL for this test: " << why;         \
    }                                                                 \
  } while (0)

class TwoServers : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vrkserver-two-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    first_.Stop();
    second_.Stop();
    std::filesystem::remove_all(dir_);
  }
  void StartBoth(const std::string& url) {
    // The first keeps a lost client's place for a minute: only its own
    // stop, or its crash seen by the other, lets one go within the test.
    ASSERT_TRUE(first_.Start(dir_ + "/one", url, 60000, kProcessTimeoutMs));
    ASSERT_TRUE(second_.Start(dir_ + "/two", url, 0, kProcessTimeoutMs));
  }
  static constexpr int kProcessTimeoutMs = 1000;
  std::string Cert(const char* which) { return ReadWhole(dir_ + "/" + which + "/server-cert.pem"); }

  std::string dir_;
  ServerProcess first_;
  ServerProcess second_;
};

TEST_F(TwoServers, MembersOnEitherProcessSeeEachOther) {
  PgCluster pg;
  VRK_NEED_POSTGRES(pg);
  StartBoth(pg.Url());
  const DeviceKey key_a = DeviceKey::Make();
  const DeviceKey key_b = DeviceKey::Make();
  uint64_t id_a = 0, id_b = 0;
  {
    ServiceClient a(first_.port(), Cert("one"), key_a);
    ServiceClient b(second_.port(), Cert("two"), key_b);
    ASSERT_TRUE(a.SignIn("Alice"));
    ASSERT_TRUE(b.SignIn("Bob"));
    id_a = a.id();
    id_b = b.id();
    EXPECT_TRUE(storefront::IsValidStorefrontId(id_a));
    EXPECT_NE(id_a, id_b);

    const auto made = a.Create(pb::LOBBY_PUBLIC, 2);
    ASSERT_EQ(made.result(), pb::RESULT_OK);
    const uint64_t lobby = made.lobby_id();
    ASSERT_EQ(a.SetData(lobby, "RoomSearchKey_MaxMemberNum", "2"), pb::RESULT_OK);
    ASSERT_EQ(a.SetData(lobby, "RoomSearchKey_RoomType", "PLAYER_MATCH"), pb::RESULT_OK);

    // Found through the other process by a numerical filter, and joined.
    const auto found = b.List({NumberFilter("RoomSearchKey_MaxMemberNum", 2, pb::COMPARISON_EQUAL_OR_GREATER)});
    ASSERT_EQ(found.result(), pb::RESULT_OK);
    ASSERT_EQ(found.lobbies_size(), 1);
    ASSERT_EQ(found.lobbies(0).lobby_id(), lobby);
    const auto joined = b.Join(lobby);
    ASSERT_EQ(joined.response(), pb::JOIN_SUCCESS);
    EXPECT_EQ(ValueOf(joined.lobby(), "RoomSearchKey_RoomType"), "PLAYER_MATCH");
    ASSERT_TRUE(a.WaitFor(MemberChanged(lobby, id_b, pb::MEMBER_ENTERED)));

    ASSERT_EQ(b.Chat(lobby, "hello from two"), pb::RESULT_OK);
    pb::Event e;
    ASSERT_TRUE(a.WaitFor(ChatFrom(lobby, id_b), &e));
    EXPECT_EQ(e.chat().message(), "hello from two");
    ASSERT_TRUE(b.WaitFor(ChatFrom(lobby, id_b)));  // the sender's own copy
    ASSERT_EQ(a.Chat(lobby, "hello from one"), pb::RESULT_OK);
    ASSERT_TRUE(b.WaitFor(ChatFrom(lobby, id_a)));
    ASSERT_TRUE(a.WaitFor(ChatFrom(lobby, id_a)));

    // Refusals across processes too: a non-owner's write, an oversized chat.
    EXPECT_EQ(b.SetData(lobby, "RoomSearchKey_RoomType", "RANK_MATCH"), pb::RESULT_ACCESS_DENIED);
    EXPECT_EQ(b.Chat(lobby, std::string(4097, 'x')), pb::RESULT_INVALID_PARAM);
    EXPECT_EQ(ValueOf(a.Get(lobby).lobby(), "RoomSearchKey_RoomType"), "PLAYER_MATCH");
    EXPECT_TRUE(a.NoneWithin(AnyChat()));

    // The owner leaves: the other becomes owner and hears of it.
    ASSERT_EQ(a.Leave(lobby), pb::RESULT_OK);
    ASSERT_TRUE(b.WaitFor(MemberChanged(lobby, id_a, pb::MEMBER_LEFT)));
    ASSERT_TRUE(b.WaitFor(DataOf(lobby, lobby), &e));
    EXPECT_EQ(e.data().lobby().owner_id(), id_b);
    EXPECT_EQ(b.SetData(lobby, "RoomSearchKey_RoomType", "RANK_MATCH"), pb::RESULT_OK);

    // A member whose server stops leaves as disconnected, told to the
    // members on the other server.
    ServiceClient c(first_.port(), Cert("one"));
    ASSERT_TRUE(c.SignIn("Carol"));
    ASSERT_EQ(c.Join(lobby).response(), pb::JOIN_SUCCESS);
    ASSERT_TRUE(b.WaitFor(MemberChanged(lobby, c.id(), pb::MEMBER_ENTERED)));
    first_.Stop();
    ASSERT_TRUE(b.WaitFor(MemberChanged(lobby, c.id(), pb::MEMBER_DISCONNECTED)));
    EXPECT_EQ(b.Get(lobby).lobby().members_size(), 1);
  }

  // Both processes restart; the keys sign in to the same accounts and names.
  first_.Stop();
  second_.Stop();
  StartBoth(pg.Url());
  ServiceClient a(second_.port(), Cert("two"), key_a);
  ServiceClient b(first_.port(), Cert("one"), key_b);
  ASSERT_TRUE(a.SignIn("", false));
  ASSERT_TRUE(b.SignIn("", false));
  EXPECT_EQ(a.id(), id_a);
  EXPECT_EQ(b.id(), id_b);
  EXPECT_EQ(a.persona(), "Alice");
  EXPECT_EQ(b.persona(), "Bob");

  // The search table on the shared database, which reads a search in its
  // own way: lobbies made through both processes, found through either.
  std::vector<std::unique_ptr<ServiceClient>> table_clients;
  CheckSearchFilters([&](const std::string& name) -> ServiceClient& {
    const bool one = table_clients.size() % 2 == 0;
    table_clients.push_back(
        std::make_unique<ServiceClient>(one ? first_.port() : second_.port(), Cert(one ? "one" : "two")));
    EXPECT_TRUE(table_clients.back()->SignIn(name)) << name;
    return *table_clients.back();
  });

  // A server that crashes lets nobody go itself: the other sees it fall
  // silent and takes its clients out of their lobbies, as disconnected.
  ServiceClient owner(second_.port(), Cert("two"));
  ServiceClient lost(first_.port(), Cert("one"));
  ASSERT_TRUE(owner.SignIn("Owner"));
  ASSERT_TRUE(lost.SignIn("Lost"));
  const auto made = owner.Create(pb::LOBBY_PUBLIC, 4);
  ASSERT_EQ(made.result(), pb::RESULT_OK);
  const uint64_t lobby = made.lobby_id();
  ASSERT_EQ(lost.Join(lobby).response(), pb::JOIN_SUCCESS);
  ASSERT_TRUE(owner.WaitFor(MemberChanged(lobby, lost.id(), pb::MEMBER_ENTERED)));
  first_.Kill();
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(owner.WaitFor(MemberChanged(lobby, lost.id(), pb::MEMBER_DISCONNECTED)));
  EXPECT_GE(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(kProcessTimeoutMs / 2))
      << "let go before the crashed server could be told from a slow one";
  EXPECT_EQ(owner.Get(lobby).lobby().members_size(), 1);
  EXPECT_TRUE(owner.NoneWithin(MemberChanged(lobby, lost.id(), pb::MEMBER_DISCONNECTED)))
      << "told once, though the silent server's clients are swept every beat";
}

TEST_F(TwoServers, KeptRecordsAreSharedAndOutliveBothProcesses) {
  PgCluster pg;
  VRK_NEED_POSTGRES(pg);
  StartBoth(pg.Url());
  const DeviceKey key_a = DeviceKey::Make();
  const DeviceKey key_b = DeviceKey::Make();
  uint64_t board = 0, ugc = 0, id_a = 0, id_b = 0;
  std::vector<int32_t> details;
  for (int i = 0; i < 48; ++i) details.push_back(i * 40503 - 1000000);
  {
    DataClient a(first_.port(), Cert("one"), key_a);
    DataClient b(second_.port(), Cert("two"), key_b);
    ASSERT_TRUE(a.SignIn("Alice"));
    ASSERT_TRUE(b.SignIn("Bob"));
    id_a = a.id();
    id_b = b.id();
    // One board for both, whichever process made it; uploads through one
    // are read through the other at once.
    board = a.Find("RANKED_SEASON").board_id();
    ASSERT_NE(board, 0u);
    EXPECT_EQ(b.Find("RANKED_SEASON").board_id(), board);
    ASSERT_EQ(a.Upload(board, pb::UPLOAD_KEEP_BEST, 1200, details).result(), pb::RESULT_OK);
    auto seen = b.Download(board, pb::DOWNLOAD_GLOBAL, 1, 10);
    ASSERT_EQ(seen.entries_size(), 1);
    EXPECT_EQ(seen.entries(0).account_id(), id_a);
    EXPECT_EQ(seen.entries(0).details_size(), 48);
    ASSERT_EQ(b.Upload(board, pb::UPLOAD_KEEP_BEST, 1500).result(), pb::RESULT_OK);
    EXPECT_EQ(a.Upload(board, pb::UPLOAD_KEEP_BEST, 1100).global_rank_new(), 2);
    // A file shared through one process is read through the other.
    ASSERT_EQ(a.Write("record.bin", std::string(95510, 'r')).result(), pb::RESULT_OK);
    ugc = a.Share("record.bin").ugc();
    ASSERT_EQ(a.Attach(board, ugc), pb::RESULT_OK);
    EXPECT_EQ(b.ReadShared(ugc, 95500, 100).data(), std::string(10, 'r'));
    // A store made on the first process's values is stale on the second
    // once the first has stored.
    const auto v0 = b.Stats().version();
    ASSERT_EQ(a.Store(a.Stats().version(), {{"wins", 1}}).result(), pb::RESULT_OK);
    ASSERT_EQ(b.Store(v0, {{"wins", 2}}).result(), pb::RESULT_OK);  // b's own account: not stale
    DataClient a2(second_.port(), Cert("two"), key_a);
    ASSERT_TRUE(a2.SignIn(""));
    EXPECT_EQ(a2.Store(0, {{"wins", 9}}).result(), pb::RESULT_INVALID_PARAM);
  }
  first_.Stop();
  second_.Stop();
  StartBoth(pg.Url());
  DataClient a(second_.port(), Cert("two"), key_a);
  DataClient b(first_.port(), Cert("one"), key_b);
  ASSERT_TRUE(a.SignIn(""));
  ASSERT_TRUE(b.SignIn(""));
  const auto all = a.Download(board, pb::DOWNLOAD_GLOBAL, 1, 10);
  ASSERT_EQ(all.entries_size(), 2);
  EXPECT_EQ(all.entries(0).account_id(), id_b);
  EXPECT_EQ(all.entries(1).account_id(), id_a);
  EXPECT_EQ(all.entries(1).score(), 1200);
  EXPECT_EQ(std::vector<int32_t>(all.entries(1).details().begin(), all.entries(1).details().end()), details);
  EXPECT_EQ(all.entries(1).ugc(), ugc);
  EXPECT_EQ(b.ReadShared(ugc, 0, 0).size(), 95510u);
  EXPECT_EQ(a.ReadAll("record.bin"), std::string(95510, 'r'));
  ASSERT_EQ(a.Stats().stats_size(), 1);
  EXPECT_EQ(a.Stats().stats(0).int_value(), 1);
}

}  // namespace
}  // namespace servertest
