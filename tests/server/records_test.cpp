// Boards, statistics and cloud files against an in-process server
// (SQLite, loopback gRPC with TLS), and their survival of a restart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "ids.h"
#include "records.h"
#include "server.h"
#include "support/data_client.h"

namespace servertest {
namespace {

// Gives each test a server of its own on a new temporary directory and drives it through clients
// that sign in over the network. The tests write a record with one call and read it back with
// another, often from a second account, so they judge what was kept and not just the reply. The
// directory is the only state that passes from one server to the next: a restart drops the clients
// and the server, then opens the same data again. A test that restarts must therefore sign in
// anew, with the same device key if it wants the same account.
class RecordsTest : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name over the X's, so tmpl has to be a writable array and not a
  // pointer to a literal. A fatal failure here keeps the test body from running, but TearDown
  // still runs.
  void SetUp() override {
    char tmpl[] = "/tmp/vrkserver-records-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Start();
  }
  // Clients go before the server they are connected to, and the directory goes last because the
  // running server keeps its database in it.
  void TearDown() override {
    clients_.clear();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Port 0 lets the system pick a free port, so tests can run side by side; clients must ask
  // server_->port() for the real one. Rate limits are off so that a burst of calls from a test is
  // not refused for its speed. Callers pass records only to test small quotas.
  void Start(vrkserver::RecordLimits records = {}) {
    vrkserver::ServerConfig config;
    config.data_dir = dir_;
    config.listen = "127.0.0.1:0";
    config.limits = vrkserver::RateLimits::Unlimited();
    config.records = records;
    config.disconnect_grace_ms = 0;
    std::string error;
    server_ = vrkserver::Server::Start(config, &error);
    ASSERT_NE(server_, nullptr) << error;
  }
  // Keeps dir_, so the new server finds what the old one stored. Every DataClient& handed out
  // before this call dangles afterwards, which is why tests that restart keep ids and keys in
  // outer variables and their clients in an inner block.
  void Restart(vrkserver::RecordLimits records = {}) {
    clients_.clear();
    server_.reset();
    Start(records);
  }
  // The default key is made anew for each call, so a call without a key is a new account; passing
  // an earlier key returns to that account, and tests then leave the name empty. The reference is
  // good until clients_ is cleared. A failed sign-in is recorded but the client is still returned.
  DataClient& NewClient(const std::string& name, DeviceKey key = DeviceKey::Make()) {
    clients_.push_back(std::make_unique<DataClient>(server_->port(), server_->certificate_pem(), std::move(key)));
    EXPECT_TRUE(clients_.back()->SignIn(name)) << name;
    return *clients_.back();
  }
  // Makes the board on the first call for a name and finds it on later ones. The sort counts only
  // when the board is made, so a test that needs an ascending board must name that sort in its
  // first call.
  uint64_t Board(DataClient& c, const std::string& name, pb::BoardSort sort = pb::BOARD_DESCENDING) {
    const auto r = c.Find(name, true, sort);
    EXPECT_EQ(r.result(), pb::RESULT_OK);
    return r.board_id();
  }

  std::string dir_;
  std::unique_ptr<vrkserver::Server> server_;
  // Held by pointer so that growth of the vector moves only the pointers: a test can hold
  // references to several clients while it adds more.
  std::vector<std::unique_ptr<DataClient>> clients_;
};

// Every third word, from the first on, is pushed far below zero, so the words mix signs and use
// the high bits. Words(48, 3) starts with 3000009 - 1073741824 = -1070741815, then 3007928 and
// 3015847. The seeds and lengths used here stay inside int32_t; a much larger seed would overflow,
// which is undefined for signed integers.
std::vector<int32_t> Words(int n, int32_t seed) {
  std::vector<int32_t> w;
  for (int i = 0; i < n; ++i) w.push_back(seed * 1000003 + i * 7919 - (i % 3 == 0 ? 0x40000000 : 0));
  return w;
}

std::vector<int32_t> DetailsOf(const pb::BoardEntry& e) { return {e.details().begin(), e.details().end()}; }

TEST_F(RecordsTest, BoardsAreFoundOrCreatedByName) {
  auto& a = NewClient("Alice");
  EXPECT_EQ(a.Find("RANKED", false).result(), pb::RESULT_FAIL);  // not there, not asked to make it
  const auto made = a.Find("RANKED", true, pb::BOARD_DESCENDING);
  ASSERT_EQ(made.result(), pb::RESULT_OK);
  EXPECT_EQ(made.entry_count(), 0);
  // Found again with whatever sort the finder names: the board keeps its own.
  const auto again = a.Find("RANKED", true, pb::BOARD_ASCENDING);
  EXPECT_EQ(again.board_id(), made.board_id());
  EXPECT_EQ(again.sort(), pb::BOARD_DESCENDING);
  EXPECT_EQ(a.Find("RANKED", false).board_id(), made.board_id());

  // 128 bytes is the longest name taken and 129 the first refused. The name with a zero byte is
  // built with its length of 6, since the constructor without a length would stop at the zero and
  // test plain "nul" instead.
  struct Case {
    std::string name;
    pb::Result want;
  } cases[] = {
      {std::string(128, 'n'), pb::RESULT_OK},
      {std::string(129, 'n'), pb::RESULT_INVALID_PARAM},
      {"", pb::RESULT_INVALID_PARAM},
      {std::string("nul\0in", 6), pb::RESULT_INVALID_PARAM},
  };
  for (const auto& c : cases) EXPECT_EQ(a.Find(c.name).result(), c.want) << c.name.size();
  // Without a session nothing is answered.
  DataClient stranger(server_->port(), server_->certificate_pem());
  // RANKED exists by now, so the answer can only come from the missing session; an absent board
  // would give RESULT_FAIL.
  EXPECT_EQ(stranger.Find("RANKED", false).result(), pb::RESULT_NOT_LOGGED_ON);
}

TEST_F(RecordsTest, KeepBestKeepsTheBetterScoreAndForceReplaces) {
  auto& a = NewClient("Alice");
  const uint64_t high = Board(a, "high", pb::BOARD_DESCENDING);
  const uint64_t low = Board(a, "low", pb::BOARD_ASCENDING);
  // The rows run in order on two shared boards, and each one is judged against what the rows
  // before it left. The forced 100 replaces 700, so the -5 after it loses to 100. Moving or
  // removing a row changes what the later ones must expect.
  struct Case {
    const char* what;
    uint64_t board;
    pb::UploadMethod method;
    int32_t score;
    bool changed;
    int32_t kept;
  } cases[] = {
      {"first entry", high, pb::UPLOAD_KEEP_BEST, 500, true, 500},
      {"worse, kept best", high, pb::UPLOAD_KEEP_BEST, 400, false, 500},
      {"better", high, pb::UPLOAD_KEEP_BEST, 700, true, 700},
      {"worse, forced", high, pb::UPLOAD_FORCE, 100, true, 100},
      {"negative, kept best", high, pb::UPLOAD_KEEP_BEST, -5, false, 100},
      {"ascending first", low, pb::UPLOAD_KEEP_BEST, 9000, true, 9000},
      {"ascending higher is worse", low, pb::UPLOAD_KEEP_BEST, 9500, false, 9000},
      {"ascending lower is better", low, pb::UPLOAD_KEEP_BEST, 8000, true, 8000},
  };
  for (const auto& c : cases) {
    // The score is sent as the only detail word too, so the details tell which upload they came
    // from. After the refused 400 the entry must still hold {500}; {400} would mean the details
    // were replaced without the score.
    const auto r = a.Upload(c.board, c.method, c.score, {c.score});
    ASSERT_EQ(r.result(), pb::RESULT_OK) << c.what;
    EXPECT_EQ(r.score_changed(), c.changed) << c.what;
    // Alice is alone on each board, so her rank is 1 even when the upload changed nothing.
    EXPECT_EQ(r.global_rank_new(), 1) << c.what;
    const auto got = a.DownloadUsers(c.board, {a.id()});
    ASSERT_EQ(got.entries_size(), 1) << c.what;
    EXPECT_EQ(got.entries(0).score(), c.kept) << c.what;
    // The details go with the score they came with.
    EXPECT_EQ(DetailsOf(got.entries(0)), std::vector<int32_t>{c.kept}) << c.what;
  }
  EXPECT_EQ(a.Upload(high, pb::UPLOAD_UNSPECIFIED, 1).result(), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(a.Upload(0x7FFF, pb::UPLOAD_FORCE, 1).result(), pb::RESULT_FAIL);  // no such board
}

TEST_F(RecordsTest, DetailWordsRoundTripWhole) {
  auto& a = NewClient("Alice");
  const uint64_t board = Board(a, "replays");
  // Covers no words at all, one, and the limit of 64 itself. The seed changes with n, so words
  // left over from the round before would not match. The score is forced so that each round
  // replaces the entry. The order matters: 64 comes last, and the check after the refused upload
  // counts on finding those 64 words.
  for (int n : {0, 1, 47, 48, 64}) {
    const auto words = Words(n, n + 1);
    ASSERT_EQ(a.Upload(board, pb::UPLOAD_FORCE, n, words).result(), pb::RESULT_OK) << n;
    const auto got = a.Download(board, pb::DOWNLOAD_GLOBAL, 1, 10);
    ASSERT_EQ(got.entries_size(), 1) << n;
    EXPECT_EQ(DetailsOf(got.entries(0)), words) << n << " words";
  }
  // Past the limit: refused, and the entry there is untouched.
  EXPECT_EQ(a.Upload(board, pb::UPLOAD_FORCE, 1, Words(65, 9)).result(), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(a.Download(board, pb::DOWNLOAD_GLOBAL, 1, 1).entries(0).details_size(), 64);
}

TEST_F(RecordsTest, RanksBreakTiesByWhoReachedTheScoreFirst) {
  auto& a = NewClient("A");
  auto& b = NewClient("B");
  auto& c = NewClient("C");
  auto& d = NewClient("D");
  const uint64_t board = Board(a, "ties");
  // c reaches 300 first, then a; d's later 300 ranks after both; b leads.
  ASSERT_EQ(c.Upload(board, pb::UPLOAD_KEEP_BEST, 300).result(), pb::RESULT_OK);
  // The order of these uploads is the thing under test: the order of sign-in is a, b, c, d, so
  // ranking ties by account instead of by time would put a ahead of c.
  ASSERT_EQ(a.Upload(board, pb::UPLOAD_KEEP_BEST, 300).result(), pb::RESULT_OK);
  ASSERT_EQ(b.Upload(board, pb::UPLOAD_KEEP_BEST, 900).result(), pb::RESULT_OK);
  const auto last = d.Upload(board, pb::UPLOAD_KEEP_BEST, 300);
  EXPECT_EQ(last.global_rank_new(), 4);
  // A previous rank of 0 means there was no entry before; real ranks start at 1.
  EXPECT_EQ(last.global_rank_previous(), 0);
  const auto all = a.Download(board, pb::DOWNLOAD_GLOBAL, 1, 100);
  ASSERT_EQ(all.entries_size(), 4);
  EXPECT_EQ(all.entry_count(), 4);
  const uint64_t want[] = {b.id(), c.id(), a.id(), d.id()};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(all.entries(i).account_id(), want[i]) << i;
    EXPECT_EQ(all.entries(i).rank(), i + 1);
  }
  // Uploading the same score again does not lose the earlier claim to it.
  ASSERT_EQ(c.Upload(board, pb::UPLOAD_FORCE, 300).result(), pb::RESULT_OK);
  // Forced, because a keep-best upload of an equal score need not touch the entry at all. If the
  // forced one renewed the time of the claim, c would fall behind a and d to rank 4.
  EXPECT_EQ(a.DownloadUsers(board, {c.id()}).entries(0).rank(), 2);
  // d improves: its rank moves and the previous one is told.
  const auto up = d.Upload(board, pb::UPLOAD_KEEP_BEST, 301);
  EXPECT_EQ(up.global_rank_previous(), 4);
  // 301 passes both older entries at 300 but not b's 900, so d goes from 4 to 2.
  EXPECT_EQ(up.global_rank_new(), 2);
}

TEST_F(RecordsTest, DownloadsGiveRangesAroundTheUserAndUsers) {
  std::vector<DataClient*> players;
  for (int i = 0; i < 6; ++i) players.push_back(&NewClient("P" + std::to_string(i)));
  const uint64_t board = Board(*players[0], "range");
  // Player i scores 100 * (6 - i): player 0 is on top.
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(players[i]->Upload(board, pb::UPLOAD_FORCE, 100 * (6 - i)).result(), pb::RESULT_OK);
  auto ranks = [](const pb::DownloadEntriesReply& r) {
    std::vector<int> out;
    for (const auto& e : r.entries()) out.push_back(e.rank());
    return out;
  };
  // For a global download start and end are ranks, counted from 1 with both ends included; around
  // a user they are offsets from that user's rank. A window that runs off the board is shifted and
  // not cut: player 0 at rank 1 with -2..2 would cover -1..3 and gets 1..5, and player 5 at rank 6
  // with -1..2 would cover 5..8 and gets 3..6. The friends row gives the player's rank on the
  // whole board, 5, not a place among friends.
  struct Case {
    const char* what;
    int who;
    pb::DownloadKind kind;
    int start, end;
    std::vector<int> want;
  } cases[] = {
      {"global top three", 3, pb::DOWNLOAD_GLOBAL, 1, 3, {1, 2, 3}},
      {"global past the end", 3, pb::DOWNLOAD_GLOBAL, 5, 50, {5, 6}},
      {"global beyond", 3, pb::DOWNLOAD_GLOBAL, 7, 9, {}},
      {"around the top entry", 0, pb::DOWNLOAD_AROUND_USER, -2, 2, {1, 2, 3, 4, 5}},
      {"around the middle", 3, pb::DOWNLOAD_AROUND_USER, -1, 1, {3, 4, 5}},
      {"around the last entry", 5, pb::DOWNLOAD_AROUND_USER, -1, 2, {3, 4, 5, 6}},
      {"around, wider than the board", 2, pb::DOWNLOAD_AROUND_USER, -10, 10, {1, 2, 3, 4, 5, 6}},
      {"friends: the player", 4, pb::DOWNLOAD_FRIENDS, 0, 0, {5}},
  };
  for (const auto& c : cases) {
    const auto r = players[c.who]->Download(board, c.kind, c.start, c.end);
    ASSERT_EQ(r.result(), pb::RESULT_OK) << c.what;
    EXPECT_EQ(ranks(r), c.want) << c.what;
    EXPECT_EQ(r.entry_count(), 6) << c.what;  // the whole count, apart from the rows
  }
  // A range of 5001 ranks is refused outright, though the board has only six rows to give; a
  // modest range past the end, such as 5..50 above, is just answered with fewer rows.
  EXPECT_EQ(players[0]->Download(board, pb::DOWNLOAD_GLOBAL, 1, 5001).result(), pb::RESULT_INVALID_PARAM);
  // Around a player with no entry: nothing.
  auto& newcomer = NewClient("New");
  EXPECT_EQ(newcomer.Download(board, pb::DOWNLOAD_AROUND_USER, -2, 2).entries_size(), 0);

  // Users: in rank order, unknown ones left out, each once; at most 100.
  const auto some = newcomer.DownloadUsers(board, {players[4]->id(), newcomer.id(), players[1]->id(),
                                                   vrkserver::AccountIdOf(0x7FFFFFF0u), players[4]->id()});
  // players[4] is asked for first and twice, yet comes once and after players[1]. The newcomer has
  // a valid account but no entry, so it is left out like the unknown id.
  EXPECT_EQ(ranks(some), (std::vector<int>{2, 5}));
  EXPECT_EQ(some.entries(0).account_id(), players[1]->id());
  // One id repeated, so the limit is shown to count the ids sent and not the different accounts
  // among them.
  EXPECT_EQ(newcomer.DownloadUsers(board, std::vector<uint64_t>(100, players[0]->id())).result(), pb::RESULT_OK);
  EXPECT_EQ(newcomer.DownloadUsers(board, std::vector<uint64_t>(101, players[0]->id())).result(),
            pb::RESULT_INVALID_PARAM);
}

TEST_F(RecordsTest, StaleStatisticsStoreIsRefusedWithTheServersValues) {
  const DeviceKey key = DeviceKey::Make();
  // One client plays both sign-ins: what makes a store stale is the base version it sends, not the
  // connection it comes from.
  auto& first = NewClient("Alice", key);
  const auto start = first.Stats();
  ASSERT_EQ(start.result(), pb::RESULT_OK);
  EXPECT_EQ(start.stats_size(), 0);
  const auto stored = first.Store(start.version(), {{"wins", 3}, {"losses", 1}}, {"ACH_FIRST_WIN"});
  ASSERT_EQ(stored.result(), pb::RESULT_OK);
  EXPECT_GT(stored.version(), start.version());

  // A second sign-in of the account, made on the values read before the
  // first store: refused whole, answered with what the server keeps.
  const auto stale = first.Store(start.version(), {{"wins", 0}, {"streak", 9}}, {"ACH_OTHER"});
  EXPECT_EQ(stale.result(), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(stale.version(), stored.version());
  ASSERT_EQ(stale.stats_size(), 2);
  const auto now = first.Stats();
  ASSERT_EQ(now.stats_size(), 2);
  // Statistics come back in order of name, which the fixed indexes here rely on.
  EXPECT_EQ(now.stats(0).name(), "losses");
  EXPECT_EQ(now.stats(1).name(), "wins");
  EXPECT_EQ(now.stats(1).int_value(), 3);
  ASSERT_EQ(now.achievements_size(), 1);
  EXPECT_EQ(now.achievements(0).name(), "ACH_FIRST_WIN");
  EXPECT_TRUE(now.achievements(0).achieved());

  // On the current version it is kept; an achievement stays achieved.
  const auto fresh = first.Store(now.version(), {{"wins", 4}}, {"ACH_FIRST_WIN", "ACH_OTHER"});
  ASSERT_EQ(fresh.result(), pb::RESULT_OK);
  // Two, not three: the repeated ACH_FIRST_WIN adds no second record. ACH_OTHER is new only now,
  // since the refused store left nothing of itself.
  EXPECT_EQ(fresh.achievements_size(), 2);

  // Bad values are refused and keep nothing.
  pb::StoreStatsRequest bad;
  // The base version must be the current one. A stale store gives the same RESULT_INVALID_PARAM,
  // so with an old version this would pass without the NaN ever being looked at.
  bad.set_base_version(fresh.version());
  auto* s = bad.add_stats();
  s->set_name("ratio");
  s->set_float_value(std::numeric_limits<float>::quiet_NaN());
  // The outer parentheses are needed: without them the preprocessor would split the macro's
  // arguments at the comma between the template arguments.
  EXPECT_EQ((first.Do<pb::StoreStatsRequest, pb::StoreStatsReply>(bad, &pb::DataService::Stub::StoreStats).result()),
            pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(first.Store(fresh.version(), {{std::string(129, 's'), 1}}).result(), pb::RESULT_INVALID_PARAM);
  // Each accepted store above raised the version, so an unchanged one shows that neither bad store
  // was kept.
  EXPECT_EQ(first.Stats().version(), fresh.version());
  // Another account has values of its own.
  EXPECT_EQ(NewClient("Bob").Stats().stats_size(), 0);
}

TEST_F(RecordsTest, SharedFileIsReadInPartsByAnotherAccount) {
  auto& owner = NewClient("Owner");
  auto& reader = NewClient("Reader");
  std::string replay(300000, '\0');
  // Within 256 bytes every value differs, and the i >> 8 part alters each block from the next:
  // byte 0 is 0 and byte 256 is 1. A part read from a wrong offset therefore does not match, as it
  // could in a file of one repeated byte.
  for (size_t i = 0; i < replay.size(); ++i) replay[i] = static_cast<char>((i * 131) ^ (i >> 8));
  ASSERT_EQ(owner.Write("replay.bin", replay).result(), pb::RESULT_OK);
  const auto shared = owner.Share("replay.bin");
  ASSERT_EQ(shared.result(), pb::RESULT_OK);
  EXPECT_NE(shared.ugc(), vrkserver::kNoUgc);
  EXPECT_EQ(owner.Share("replay.bin").ugc(), shared.ugc());  // unchanged: the same handle

  // A read of length 0 asks only about the file: its size, owner and name.
  const auto head = reader.ReadShared(shared.ugc(), 0, 0);
  ASSERT_EQ(head.result(), pb::RESULT_OK);
  EXPECT_EQ(head.size(), replay.size());
  EXPECT_EQ(head.owner_id(), owner.id());
  EXPECT_EQ(head.name(), "replay.bin");
  const auto part1 = reader.ReadShared(shared.ugc(), 0, 200000);
  // Asks for 200000 bytes where 100000 are left; the read ends at the end of the file and is not
  // an error.
  const auto part2 = reader.ReadShared(shared.ugc(), 200000, 200000);
  ASSERT_EQ(part1.result(), pb::RESULT_OK);
  ASSERT_EQ(part2.result(), pb::RESULT_OK);
  EXPECT_EQ(part1.data().size(), 200000u);
  EXPECT_EQ(part2.data().size(), 100000u);
  // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes of binary.
  EXPECT_TRUE(part1.data() + part2.data() == replay);
  EXPECT_EQ(reader.ReadShared(shared.ugc(), replay.size(), 10).data(), "");
  EXPECT_EQ(reader.ReadShared(shared.ugc() ^ 1, 0, 10).result(), pb::RESULT_FAIL);
  EXPECT_EQ(reader.ReadShared(shared.ugc(), 0, (1u << 20) + 1).result(), pb::RESULT_INVALID_PARAM);
  // The owner's own files stay the owner's.
  EXPECT_EQ(reader.Read("replay.bin", 0, 10).result(), pb::RESULT_FAIL);

  // Attached to the owner's entry; a stranger's handle is refused.
  const uint64_t board = Board(owner, "replay board");
  EXPECT_EQ(owner.Attach(board, shared.ugc()), pb::RESULT_FAIL);  // no entry yet
  ASSERT_EQ(owner.Upload(board, pb::UPLOAD_FORCE, 10).result(), pb::RESULT_OK);
  EXPECT_EQ(reader.Download(board, pb::DOWNLOAD_GLOBAL, 1, 1).entries(0).ugc(), vrkserver::kNoUgc);
  ASSERT_EQ(owner.Attach(board, shared.ugc()), pb::RESULT_OK);
  EXPECT_EQ(reader.Download(board, pb::DOWNLOAD_GLOBAL, 1, 1).entries(0).ugc(), shared.ugc());
  // The reader needs an entry first. Without one the attach would fail with RESULT_FAIL, as the
  // owner's did above, and say nothing about whose handle it is.
  ASSERT_EQ(reader.Upload(board, pb::UPLOAD_FORCE, 5).result(), pb::RESULT_OK);
  EXPECT_EQ(reader.Attach(board, shared.ugc()), pb::RESULT_INVALID_PARAM);
  // The share is a copy: rewriting the file leaves it readable as it was.
  ASSERT_EQ(owner.Write("replay.bin", "new").result(), pb::RESULT_OK);
  EXPECT_EQ(reader.ReadShared(shared.ugc(), 0, 0).size(), replay.size());
  EXPECT_NE(owner.Share("replay.bin").ugc(), shared.ugc());
}

TEST_F(RecordsTest, FileWritesKeepAllOrNothingAndSayWhichh) {
  // Replaces the server from SetUp before any client exists, now with room for 1 MiB and three
  // files per account.
  Restart({/*quota_bytes=*/1 << 20, /*quota_files=*/3});
  auto& a = NewClient("Alice");
  const std::string old(5000, 'o');
  ASSERT_EQ(a.Write("profile.dat", old).result(), pb::RESULT_OK);
  // Each row must leave the first profile.dat as it was, so the rows do not depend on each other.
  // The quota row is one byte over 1 MiB. The largest-file row only declares one byte more than
  // 100 MiB and sends none.
  struct Case {
    const char* what;
    std::string name;
    std::string data;
    int64_t declared;
    pb::Result want;
  } cases[] = {
      {"short: fewer bytes than declared", "profile.dat", std::string(100, 's'), 4000, pb::RESULT_INVALID_PARAM},
      {"long: more bytes than declared", "profile.dat", std::string(100, 'l'), 50, pb::RESULT_INVALID_PARAM},
      {"past the quota", "profile.dat", std::string((1 << 20) + 1, 'q'), -1, pb::RESULT_LIMIT_EXCEEDED},
      {"past the largest file", "profile.dat", "", int64_t{100 << 20} + 1, pb::RESULT_INVALID_PARAM},
      {"no name", "", "x", -1, pb::RESULT_INVALID_PARAM},
      {"name too long", std::string(261, 'n'), "x", -1, pb::RESULT_INVALID_PARAM},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a.Write(c.name, c.data, c.declared).result(), c.want) << c.what;
    // Starts as a failure so that RESULT_OK below can only have been set by the read itself.
    pb::Result read = pb::RESULT_FAIL;
    EXPECT_TRUE(a.ReadAll("profile.dat", &read) == old) << c.what << ": the old file stays whole";
    EXPECT_EQ(read, pb::RESULT_OK);
  }
  // A shorter file replaces the longer one whole: no stale tail.
  ASSERT_EQ(a.Write("profile.dat", "short").result(), pb::RESULT_OK);
  EXPECT_EQ(a.ReadAll("profile.dat"), "short");
  EXPECT_EQ(a.FileStat("profile.dat").info().size(), 5u);
  // An empty file is a file.
  ASSERT_EQ(a.Write("empty", "").result(), pb::RESULT_OK);
  EXPECT_TRUE(a.FileStat("empty").exists());
  EXPECT_EQ(a.FileStat("empty").info().size(), 0u);
  // The file count is part of the quota.
  ASSERT_EQ(a.Write("third", "3").result(), pb::RESULT_OK);
  // profile.dat, empty and third fill the three places. Only 6 bytes are in use, so it is the
  // count that refuses this one, and the empty file takes a place like the others.
  EXPECT_EQ(a.Write("fourth", "4").result(), pb::RESULT_LIMIT_EXCEEDED);
  const auto list = a.List();
  ASSERT_EQ(list.files_size(), 3);
  EXPECT_EQ(list.used_files(), 3u);
  EXPECT_EQ(list.quota_files(), 3u);
  // "short", the empty file and "3". The 5000 bytes that "short" replaced no longer count.
  EXPECT_EQ(list.used_bytes(), 5u + 0u + 1u);
  // Deletes say whether there was a file.
  EXPECT_EQ(a.Delete("third"), pb::RESULT_OK);
  EXPECT_EQ(a.Delete("third"), pb::RESULT_FAIL);
  EXPECT_FALSE(a.FileStat("third").exists());
  EXPECT_EQ(a.Read("third", 0, 10).result(), pb::RESULT_FAIL);
  EXPECT_EQ(a.Share("third").result(), pb::RESULT_FAIL);
}

TEST_F(RecordsTest, LargeFileInManyPiecesAndReadAtOffsets) {
  auto& a = NewClient("Alice");
  // 17 bytes over 3 MiB, so with pieces of 1 MiB the last piece is a short one.
  std::string big(3 * (1 << 20) + 17, '\0');
  // Takes bits 24 to 31 of the product, so byte 1 is 0x9E. The bytes vary along the whole file,
  // and pieces stored in the wrong order or twice would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 2654435761u >> 24);
  ASSERT_EQ(a.Write("big", big, -1, 1 << 20).result(), pb::RESULT_OK);
  EXPECT_TRUE(a.ReadAll("big") == big);
  // The offset is where the second piece of the upload began.
  EXPECT_EQ(a.Read("big", 1 << 20, 4).data(), big.substr(1 << 20, 4));
  // A piece over 1 MiB is refused, not kept in part.
  EXPECT_NE(a.Write("big", std::string((1 << 20) + 1, 'x'), -1, (1 << 20) + 1).result(), pb::RESULT_OK);
  EXPECT_EQ(a.FileStat("big").info().size(), big.size());
}

TEST_F(RecordsTest, EverythingKeptSurvivesARestart) {
  const DeviceKey ka = DeviceKey::Make();
  const DeviceKey kb = DeviceKey::Make();
  // Filled in before the restart and compared after it; the clients of the inner block do not live
  // that long.
  uint64_t board = 0, ugc = 0, version = 0, ida = 0;
  {
    auto& a = NewClient("Alice", ka);
    auto& b = NewClient("Bob", kb);
    ida = a.id();
    board = Board(a, "kept");
    ASSERT_EQ(a.Upload(board, pb::UPLOAD_KEEP_BEST, 77, Words(48, 3)).result(), pb::RESULT_OK);
    ASSERT_EQ(b.Upload(board, pb::UPLOAD_KEEP_BEST, 55).result(), pb::RESULT_OK);
    ASSERT_EQ(a.Write("save.dat", "the player's record").result(), pb::RESULT_OK);
    ugc = a.Share("save.dat").ugc();
    ASSERT_EQ(a.Attach(board, ugc), pb::RESULT_OK);
    // Base version 0 is what an account that has stored nothing starts from.
    const auto s = a.Store(0, {{"wins", 12}}, {"ACH_A"});
    ASSERT_EQ(s.result(), pb::RESULT_OK);
    version = s.version();
  }
  Restart();
  auto& a = NewClient("", ka);
  auto& b = NewClient("", kb);
  EXPECT_EQ(a.id(), ida);
  // Asks not to create the board, so a lost one would show as a failure instead of being made
  // again.
  EXPECT_EQ(a.Find("kept", false).board_id(), board);
  const auto all = b.Download(board, pb::DOWNLOAD_GLOBAL, 1, 10);
  ASSERT_EQ(all.entries_size(), 2);
  EXPECT_EQ(all.entries(0).account_id(), ida);
  EXPECT_EQ(DetailsOf(all.entries(0)), Words(48, 3));
  EXPECT_EQ(all.entries(0).ugc(), ugc);
  EXPECT_EQ(a.ReadAll("save.dat"), "the player's record");
  EXPECT_EQ(b.ReadShared(ugc, 0, 100).data(), "the player's record");
  const auto stats = a.Stats();
  EXPECT_EQ(stats.version(), version);
  ASSERT_EQ(stats.stats_size(), 1);
  EXPECT_EQ(stats.stats(0).int_value(), 12);
  EXPECT_EQ(stats.achievements_size(), 1);
}

pb::Result SetFriend(DataClient& c, uint64_t who, bool add) {
  pb::SetFriendRequest req;
  req.set_account_id(who);
  req.set_add(add);
  return c.Do<pb::SetFriendRequest, pb::SetFriendReply>(req, &pb::DataService::Stub::SetFriend).result();
}
// Lists only friendships both sides asked for; an ask without an answer does not appear on either
// side.
std::vector<uint64_t> FriendsOf(DataClient& c) {
  const auto r = c.Do<pb::ListFriendsRequest, pb::ListFriendsReply>(pb::ListFriendsRequest(),
                                                                     &pb::DataService::Stub::ListFriends);
  EXPECT_EQ(r.result(), pb::RESULT_OK);
  return {r.account_ids().begin(), r.account_ids().end()};
}
std::vector<uint64_t> FriendsBoard(DataClient& c, uint64_t board) {
  std::vector<uint64_t> out;
  // The reply is kept in a variable because the loop walks a reference into it; calling entries()
  // on the temporary would leave that reference dangling.
  const auto reply = c.Download(board, pb::DOWNLOAD_FRIENDS, 0, 0);
  for (const auto& e : reply.entries()) out.push_back(e.account_id());
  return out;
}

TEST_F(RecordsTest, FriendsAskEachOtherAndTheFriendsDownloadFollowsThem) {
  const DeviceKey ka = DeviceKey::Make();
  const DeviceKey kb = DeviceKey::Make();
  uint64_t board = 0, ida = 0, idb = 0;
  {
    auto& a = NewClient("Alice", ka);
    auto& b = NewClient("Bob", kb);
    auto& c = NewClient("Carol");
    ida = a.id();
    idb = b.id();
    board = Board(a, "friends", pb::BOARD_ASCENDING);
    // All three score 5, in the order a, b, c, so only the time of upload decides the ranks below.
    for (DataClient* who : {&a, &b, &c}) ASSERT_EQ(who->Upload(board, pb::UPLOAD_KEEP_BEST, 5).result(), pb::RESULT_OK);
    // The rows run in order: withdrawing an ask to Bob fails only because it comes before the
    // first ask. The last rows leave Alice's asks to Bob and Carol open, and the steps below
    // answer them.
    struct Case {
      DataClient* who;
      uint64_t whom;
      bool add;
      pb::Result want;
    } cases[] = {
        {&a, ida, true, pb::RESULT_INVALID_PARAM},                    // oneself
        {&a, vrkserver::AccountIdOf(999999), true, pb::RESULT_INVALID_PARAM},  // nobody has that id
        {&a, 0x0184000000000001ull, true, pb::RESULT_INVALID_PARAM},  // a lobby's id
        {&a, idb, false, pb::RESULT_FAIL},                            // nothing to withdraw
        {&a, idb, true, pb::RESULT_OK},
        {&a, idb, true, pb::RESULT_OK},  // asked again: still one ask
        {&a, c.id(), true, pb::RESULT_OK},
    };
    for (const auto& k : cases) EXPECT_EQ(SetFriend(*k.who, k.whom, k.add), k.want) << k.whom;
    EXPECT_TRUE(FriendsOf(a).empty()) << "asked, never answered";
    EXPECT_EQ(FriendsBoard(a, board), std::vector<uint64_t>{ida});
    ASSERT_EQ(SetFriend(b, ida, true), pb::RESULT_OK);
    EXPECT_EQ(FriendsOf(a), std::vector<uint64_t>{idb});
    EXPECT_EQ(FriendsOf(b), std::vector<uint64_t>{ida});
    EXPECT_TRUE(FriendsOf(c).empty());
    EXPECT_EQ(FriendsBoard(b, board), (std::vector<uint64_t>{ida, idb})) << "rank order, ties by who came first";
    EXPECT_EQ(FriendsBoard(c, board), std::vector<uint64_t>{c.id()});
    // This answers Alice's ask from the table, so the two are friends until the next line ends it.
    // Carol's later ask then stands alone: had Alice's survived the ending, it would make them
    // friends again at once.
    ASSERT_EQ(SetFriend(c, ida, true), pb::RESULT_OK);
    ASSERT_EQ(SetFriend(c, ida, false), pb::RESULT_OK);
    EXPECT_TRUE(FriendsOf(c).empty()) << "an ended friendship takes both asks";
    ASSERT_EQ(SetFriend(c, ida, true), pb::RESULT_OK);
    EXPECT_TRUE(FriendsOf(c).empty());
  }
  Restart();
  auto& a = NewClient("", ka);
  EXPECT_EQ(FriendsOf(a), std::vector<uint64_t>{idb}) << "friends are kept";
  EXPECT_EQ(FriendsBoard(a, board), (std::vector<uint64_t>{ida, idb}));
}

TEST_F(RecordsTest, AnOlderDatabaseGainsTheRecordsAndKeepsItsAccounts) {
  const DeviceKey key = DeviceKey::Make();
  const uint64_t id = NewClient("Alice", key).id();
  // The server has to be gone before the test changes its database file behind it.
  clients_.clear();
  server_.reset();
  // What the first schema had: accounts and lobbies, no records.
  sqlite3* db = nullptr;
  // sqlite3_open creates a missing file, so a wrong path would still give SQLITE_OK here; it would
  // be the first DROP TABLE that fails.
  ASSERT_EQ(sqlite3_open((dir_ + "/server.sqlite3").c_str(), &db), SQLITE_OK);
  // sqlite3_exec stops at the first statement that fails, so SQLITE_OK means every table named was
  // there and is gone. Setting user_version to 1 marks the file as the old schema, which is what
  // the next start has to bring up to date.
  ASSERT_EQ(sqlite3_exec(db,
                         "DROP TABLE boards; DROP TABLE board_entries; DROP TABLE stat_versions; DROP TABLE stats; "
                         "DROP TABLE achievements; DROP TABLE files; DROP TABLE shared_files; PRAGMA user_version = 1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Start();
  auto& a = NewClient("", key);
  EXPECT_EQ(a.id(), id);
  EXPECT_EQ(a.persona(), "Alice");
  // The calls from here on need the dropped tables back: a board, an entry on it and a file.
  const uint64_t board = Board(a, "after the migration");
  EXPECT_EQ(a.Upload(board, pb::UPLOAD_KEEP_BEST, 3).result(), pb::RESULT_OK);
  EXPECT_EQ(a.Write("f", "x").result(), pb::RESULT_OK);
}

}  // namespace
}  // namespace servertest
