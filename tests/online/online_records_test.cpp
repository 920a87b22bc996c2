// Boards and cloud values through the online requests, over the offline
// backend's in-memory store (the same boards and files the online service
// keeps); board and file names; player names, times, the user cache and
// the connection type.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "online/cloud_storage.h"
#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/platform_services.h"
#include "online/user_cache.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace records_test {

// One offline player with its layer; requests run with the callbacks pumped.
struct OfflinePlayer {
  // By default a player gets an offline backend of its own, so boards and files start empty for
  // each test. The other constructor takes a backend from outside, which lets several players
  // share one hub.
  OfflinePlayer() : OfflinePlayer(storefront::MakeOfflineBackend()) {}
  explicit OfflinePlayer(std::unique_ptr<storefront::Backend> backend) : client(std::move(backend)) {
    // A non-fatal check, since gtest's fatal ones cannot be used in a constructor. Init comes
    // before the layer, which is built on the client.
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
  }
  // Starts the request and pumps callbacks until Poll says it has finished, then hands back its
  // result code. The caller still owns the request: it reads the output first and calls Terminate
  // afterwards.
  int32_t Run(CNpCppWebApiBase& request) {
    // A refused start leaves its reason in result(), so there is nothing to poll.
    if (!request.Start(layer.get())) return request.result();
    // Twenty seconds is well above the layer's five-second wait, so a stalled request has time to
    // end with its own code before this loop gives up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (request.Poll() && std::chrono::steady_clock::now() < end) {
      // The test thread has to run the callbacks itself; without this call the completions would
      // not be delivered and Poll would keep waiting.
      client.RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request.result();
  }
  // Declared before the layer on purpose: members are destroyed in reverse order, so the layer
  // goes before the client it was built on.
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
};

TEST(OnlineBoardNames, NamesAndUploadMethodsAsListed) {
  struct Case {
    int32_t n;
    const char* release;
  };
  // The cases sit on the edges of the valid ranges: 4998 is the last board, 4999 is already
  // invalid, and 10000 to 10098 become slots 00 to 98. Board numbers are padded to three digits,
  // so 31 gives board031 while 4998 keeps four.
  for (const Case& c : {Case{0, "board000"}, Case{31, "board031"}, Case{4998, "board4998"},
                        Case{4999, "invalid_board"}, Case{9999, "invalid_board"}, Case{10000, "data_slot_00"},
                        Case{10098, "data_slot_98"}, Case{10099, "invalid_board"}, Case{-1, "invalid_board"}}) {
    EXPECT_EQ(FormatLeaderboardName(c.n, false), c.release) << c.n;
    // The debug prefix is added to invalid names as well.
    EXPECT_EQ(FormatLeaderboardName(c.n, true), std::string("debug_") + c.release) << c.n;
  }
  // Read together with the next list, these numbers pin the edges: 30 overwrites and 31 keeps the
  // best, 180 and 181 differ, and 557 and 558 differ. A wrong method would let a lower score
  // replace a better one, or block a value meant to be overwritten.
  for (int32_t n : {0, 30, 180, 510, 557, 1000, 1019, 10005}) {
    EXPECT_EQ(GetScoreUploadMethod(n), storefront::UploadMethod::kForceUpdate) << n;
  }
  for (int32_t n : {31, 179, 181, 509, 558, 999, 1020, 10031}) {
    EXPECT_EQ(GetScoreUploadMethod(n), storefront::UploadMethod::kKeepBest) << n;
  }
  EXPECT_NE(SharedDataFileName(10002, false), SharedDataFileName(2, false)) << "a slot's copy is not board 2's";
  // Debug and release names must differ, or a debug run would overwrite release data.
  EXPECT_NE(SharedDataFileName(2, false), SharedDataFileName(2, true));
  EXPECT_NE(CloudVariableFileName(5, false), CloudVariableFileName(5, true));
}

// Ids are handed out above the highest one in use, and requests take turns by id, so a lower id
// that is never cleared holds up those above it.
TEST(OnlineBoardIds, AllocateAfterTheHighestAndOnlyTheLowestMoves) {
  storefront::Client client(storefront::MakeOfflineBackend());
  ASSERT_TRUE(client.Init({}));
  OnlineLayer layer(client);
  LeaderboardService& s = layer.boards();
  EXPECT_EQ(s.AllocRequestId(), 0);
  EXPECT_EQ(s.AllocRequestId(), 1);
  EXPECT_EQ(s.FreeRequestId(0), 0);
  // Id 0 is free again but is not reused while id 1 is held.
  EXPECT_EQ(s.PeekRequestId(), 2) << "after the highest in use";
  // 16 is past the last id; freeing it gives -1, while requests on it give kNpBadRequestId.
  EXPECT_EQ(s.FreeRequestId(16), -1);
  EXPECT_EQ(s.SetRecordScoreRequest(16, 1, 1, nullptr), kNpBadRequestId);
  EXPECT_EQ(s.Poll(16, nullptr), kNpBadRequestId);
  const int32_t later = s.AllocRequestId();
  ASSERT_EQ(later, 2);
  ASSERT_EQ(s.SetRecordScoreRequest(1, 40, 10, nullptr), 0);
  ASSERT_EQ(s.SetRecordScoreRequest(later, 41, 10, nullptr), 0);
  // 1 means still waiting: both ids have a request set, and the lower one goes first.
  EXPECT_EQ(s.Poll(later, nullptr), 1) << "waits for id 1";
  EXPECT_TRUE(s.IsTurn(1));
  s.ClearSlot(1);
  // Clearing id 1 makes id 2 the lowest in use, and so its turn.
  EXPECT_TRUE(s.IsTurn(later));
}

TEST(OnlineBoards, ScoresAndAllFortyEightDetailWordsRoundTrip) {
  OfflinePlayer p;
  const auto upload = [&](int32_t board, int64_t score, uint8_t fill) {
    CNpCppWebApiLeaderboardsRecordScore r;
    r.SetBoardId(board);
    r.SetScore(score);
    std::vector<uint8_t> info(kGameInfoBytes);
    // Byte i holds fill + i, cut to eight bits, so a shifted or swapped byte shows. Different
    // fills tell one upload's details from another's.
    for (int32_t i = 0; i < kGameInfoBytes; ++i) info[static_cast<size_t>(i)] = static_cast<uint8_t>(fill + i);
    r.SetGameInfo(info.data(), kGameInfoBytes);
    // The result is taken before Terminate, which ends the request.
    const int32_t result = p.Run(r);
    r.Terminate();
    return result;
  };
  // Asks for ten rows from index 0 on a board with a single player, so exactly one row may be
  // filled and the rest must stay marked invalid.
  const auto top = [&](int32_t board, LeaderboardRow* row) {
    CNpCppWebApiLeaderboardsGetRanking g;
    g.SetBoardId(board);
    g.SetStartIndex(0);
    g.RankingBuffer_Allocate(10);
    const int32_t result = p.Run(g);
    // Rows are copied out while the request is still open.
    const std::vector<LeaderboardRow> rows = g.Rows();
    EXPECT_EQ(g.rows_filled(), 1);
    EXPECT_TRUE(rows[0].valid);
    EXPECT_FALSE(rows[1].valid) << "rows past the downloaded ones stay empty";
    *row = rows[0];
    g.Terminate();
    return result;
  };
  ASSERT_EQ(upload(31, 500, 1), kNpOk);
  LeaderboardRow row;
  ASSERT_EQ(top(31, &row), kNpOk);
  EXPECT_EQ(row.score, 500);
  EXPECT_EQ(row.rank, 1u);
  EXPECT_EQ(row.user, p.client.UserId());
  ASSERT_EQ(row.data.game_info.size(), static_cast<size_t>(kGameInfoBytes));
  for (int32_t i = 0; i < kGameInfoBytes; ++i) {
    ASSERT_EQ(row.data.game_info[static_cast<size_t>(i)], static_cast<uint8_t>(1 + i)) << "byte " << i;
  }
  // Board 31 keeps the best; board 30 takes what comes.
  ASSERT_EQ(upload(31, 400, 9), kNpOk);
  ASSERT_EQ(top(31, &row), kNpOk);
  // The 400 upload reports success although the board keeps 500, so kNpOk does not mean the score
  // was replaced.
  EXPECT_EQ(row.score, 500);
  ASSERT_EQ(upload(30, 500, 1), kNpOk);
  ASSERT_EQ(upload(30, 400, 9), kNpOk);
  ASSERT_EQ(top(30, &row), kNpOk);
  EXPECT_EQ(row.score, 400);
  // Byte 188 falls in the 48th detail word, as 188 / 4 is 47 counting from zero, so losing the
  // last word would show here. Its value also proves that the details were replaced along with the
  // score.
  EXPECT_EQ(row.data.game_info[188], static_cast<uint8_t>(9 + 188)) << "the last byte comes back too";

  // Friends: the player alone here; ten rows asked for, one filled, the
  // rest left empty.
  CNpCppWebApiLeaderboardsGetRanking friends;
  friends.SetBoardId(30);
  friends.RankingBuffer_SetSingleUser(p.client.UserId());
  friends.RankingBuffer_Allocate(10);
  ASSERT_EQ(p.Run(friends), kNpOk);
  EXPECT_EQ(friends.rows_filled(), 1);
  EXPECT_EQ(friends.total(), 1);
  const std::vector<LeaderboardRow> rows = friends.Rows();
  EXPECT_TRUE(rows[0].valid);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_FALSE(rows[i].valid) << i;
  friends.Terminate();
}

TEST(OnlineBoards, AroundThePlayerTakesItsEntryAndAsManyEitherSide) {
  storefront::LocalHub hub;
  std::vector<std::unique_ptr<OfflinePlayer>> players;
  for (uint64_t k = 0; k < 5; ++k) {
    // One hub serves all five, so they share a board; each needs its own user id, or the scores
    // would overwrite each other. The vector keeps the players alive for the queries below.
    players.push_back(std::make_unique<OfflinePlayer>(hub.MakeBackend(0x0110000100000D01ull + k)));
    CNpCppWebApiLeaderboardsRecordScore r;
    r.SetBoardId(70);
    r.SetScore(static_cast<int64_t>(100 * (k + 1)));
    ASSERT_EQ(players.back()->Run(r), kNpOk);
    r.Terminate();
  }
  // Scores 100..500: rank 1 is the last player, rank 5 the first.
  struct Case {
    size_t player;
    int32_t n;
    std::vector<int64_t> scores;  // rows filled, in rank order
  };
  // At the edges the window slides instead of shrinking: with n = 1 the top player (500) gets 500,
  // 400, 300, and the bottom one (100) gets 300, 200, 100. With n = 4 nine rows are allocated but
  // the board has five entries, so four rows stay invalid.
  for (const Case& c : {Case{2, 1, {400, 300, 200}}, Case{4, 1, {500, 400, 300}}, Case{0, 1, {300, 200, 100}},
                        Case{2, 0, {300}}, Case{2, 4, {500, 400, 300, 200, 100}}}) {
    CNpCppWebApiLeaderboardsGetRanking g;
    g.SetBoardId(70);
    g.SetAroundPlayer(true);
    g.RankingBuffer_Allocate(c.n);
    // The buffer size is settled when it is allocated, so it can be checked before the request
    // runs.
    const std::vector<LeaderboardRow> before = g.Rows();
    ASSERT_EQ(before.size(), static_cast<size_t>(2 * c.n + 1)) << "2n+1 rows for n " << c.n;
    if (c.n == 0) {
      // One row is allocated for n = 0, yet the request itself is refused at the start.
      EXPECT_EQ(players[c.player]->Run(g), kNpRefused) << "nothing asked for";
      g.Terminate();
      continue;
    }
    ASSERT_EQ(players[c.player]->Run(g), kNpOk) << c.player;
    const std::vector<LeaderboardRow> rows = g.Rows();
    // Fatal, because the loop below compares rows that would not have been filled if the count
    // were wrong.
    ASSERT_EQ(g.rows_filled(), static_cast<int32_t>(c.scores.size())) << c.player << " n " << c.n;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i < c.scores.size()) {
        EXPECT_TRUE(rows[i].valid) << i;
        EXPECT_EQ(rows[i].score, c.scores[i]) << c.player << " row " << i;
      } else {
        EXPECT_FALSE(rows[i].valid) << "row " << i << " past the board's end";
      }
    }
    g.Terminate();
  }
  // The player's entry alone when off: a page needs a start again.
  CNpCppWebApiLeaderboardsGetRanking page;
  page.SetBoardId(70);
  page.RankingBuffer_Allocate(2);
  // Without the around-player mode the argument is the plain row count, so 2 gives two rows and
  // not five.
  EXPECT_EQ(page.Rows().size(), 2u);
  EXPECT_EQ(players[0]->Run(page), kNpRefused) << "a page without a start index";
  page.Terminate();
}

TEST(OnlineBoards, AttachedDataComesBackWholeOrIsRefused) {
  OfflinePlayer p;
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  CNpCppWebApiLeaderboardsRecordScore r;
  r.SetBoardId(60);
  r.SetScore(9);
  // SetAttachedData returns the buffer to fill, and it has to be filled before the request runs.
  std::memcpy(r.SetAttachedData(300), bytes.data(), 300);
  ASSERT_EQ(p.Run(r), kNpOk);
  r.Terminate();
  CNpCppWebApiLeaderboardsGetRanking g;
  g.SetBoardId(60);
  g.SetStartIndex(0);
  g.RankingBuffer_Allocate(1);
  ASSERT_EQ(p.Run(g), kNpOk);
  // A copy, so the handle text is still there after Terminate.
  const LeaderboardRow row = g.Rows()[0];
  g.Terminate();
  // The row must carry a real content handle; the download below has nothing to ask for without
  // one.
  ASSERT_NE(row.content_handle_text, std::to_string(storefront::kNoUgcHandle));
  // The data is 300 bytes: a buffer of 300 fits exactly, and one byte less must fail instead of
  // returning a shortened copy.
  for (int32_t capacity : {300, 299}) {
    CNpCppWebApiLeaderboardsGetLargeDataByObjectId d;
    d.SetObjectId(row.content_handle_text);
    d.SetBoard(60);
    d.AllocateResultBuffer(capacity);
    const int32_t result = p.Run(d);
    if (capacity == 300) {
      EXPECT_EQ(result, kNpOk);
      EXPECT_EQ(d.received(), 300);
      EXPECT_EQ(d.data(), bytes);
    } else {
      EXPECT_EQ(result, kNpDataTooLong) << "never cut short";
    }
    d.Terminate();
  }
}

TEST(OnlineCloud, VariablesByIdAndDataSlotsAsRemoteFiles) {
  OfflinePlayer p;
  CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser set;
  // Three places, of which the middle one is left unset to show that a gap does not fail the whole
  // request.
  set.Resize(3);
  set.SetVariable(0, 5, -77);
  // 2 to the 40th does not fit in 32 bits, so a value cut on the way would come back as 0.
  set.SetVariable(2, 7, int64_t{1} << 40);
  ASSERT_EQ(p.Run(set), kNpOk);
  set.Terminate();
  CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
  get.PrepareEntries(3);
  get.SetVariableId(0, 5);
  // An id of -1 asks for nothing; its entry ends as not found while its neighbours still load.
  get.SetVariableId(1, -1);
  get.SetVariableId(2, 7);
  ASSERT_EQ(p.Run(get), kNpOk);
  EXPECT_TRUE(get.entries()[0].found);
  EXPECT_EQ(get.entries()[0].value, -77);
  EXPECT_FALSE(get.entries()[1].found);
  EXPECT_TRUE(get.entries()[2].found);
  EXPECT_EQ(get.entries()[2].value, int64_t{1} << 40);
  get.Terminate();

  // A short variable file: its bytes, and nothing of an earlier value.
  const uint8_t three[3] = {1, 2, 3};
  // Written straight to storage under the variable's own file name, replacing the -77 stored
  // earlier.
  ASSERT_TRUE(p.client.remote_storage().FileWrite(CloudVariableFileName(5, false), three, 3));
  get.PrepareEntries(1);
  get.SetVariableId(0, 5);
  ASSERT_EQ(p.Run(get), kNpOk);
  // The bytes 1, 2, 3 are read low byte first: 1 + 2 * 256 + 3 * 65536. The missing upper bytes
  // count as zero; left over from -77 they would be 0xFF.
  EXPECT_EQ(get.entries()[0].value, 0x030201);
  get.Terminate();

  // A data slot: uploaded, read back by its owner, refused into a smaller
  // buffer.
  std::vector<uint8_t> data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(255 - i);
  CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData up;
  // The buffer is set up first, as SetData then fills it.
  up.CloudUpload_SetBuffer(200);
  up.SetSlot(2);
  ASSERT_TRUE(up.SetData(data.data(), 200));
  const uint8_t info[4] = {1, 1, 1, 1};
  ASSERT_TRUE(up.SetInfo(info, 4));
  ASSERT_EQ(p.Run(up), kNpOk);
  up.Terminate();
  for (int32_t capacity : {256, 100}) {
    CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData down;
    down.CloudRequest_SetBuffer(2, capacity);
    const int32_t result = p.Run(down);
    if (capacity == 256) {
      ASSERT_EQ(result, kNpOk);
      EXPECT_TRUE(down.entry().downloaded);
      ASSERT_EQ(down.entry().length, 200);
      // The buffer may be longer than the content, so the comparison covers just the 200 bytes
      // that length reports.
      EXPECT_EQ(std::vector<uint8_t>(down.entry().data.begin(), down.entry().data.begin() + 200), data);
      EXPECT_TRUE(down.shared_file_exists()) << "the slot's shared copy was made by the upload";
    } else {
      EXPECT_EQ(result, kNpDataTooLong);
      // A refusal leaves length at 0, so a caller cannot take part of the slot for the whole.
      EXPECT_EQ(down.entry().length, 0);
    }
    down.Terminate();
  }
  CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData missing;
  missing.CloudRequest_SetBuffer(3, 64);
  // An empty slot is a normal answer: the request succeeds, and downloaded tells that nothing was
  // there. Callers have to check both.
  ASSERT_EQ(p.Run(missing), kNpOk);
  EXPECT_FALSE(missing.entry().downloaded);
  EXPECT_EQ(missing.entry().length, 0);
  missing.Terminate();
}

// A backend with no storage behind it (a peer link alone): no files, no
// boards.
class NoStorageBackend final : public storefront::PeerOnlyBackend {
 public:
  // Reports success so that the client starts; the failures then come from the requests themselves
  // and not from the setup.
  bool Init(const storefront::Config&, storefront::Client&) override { return true; }
  void Shutdown() override {}
  uint64_t UserId() const override { return 0x0110000100000A01ull; }
  uint32_t ServerRealTime() const override { return 0; }
};

TEST(OnlineCloud, WritesWithNoStorageBehindThemAreReportedFailed) {
  // Nothing keeps files: every write and delete fails, and says so.
  storefront::Client client(std::make_unique<NoStorageBackend>());
  ASSERT_TRUE(client.Init({}));
  OnlineLayer layer(client);
  layer.set_wait_timeout_ms(2000);
  // The same pumping as OfflinePlayer::Run but without a deadline of its own, so it ends when Poll
  // reports the request finished.
  const auto run = [&](CNpCppWebApiBase& r) {
    if (!r.Start(&layer)) return r.result();
    while (r.Poll()) {
      client.RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.result();
  };
  CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser set;
  set.Resize(1);
  set.SetVariable(0, 5, 1);
  // The failure codes depend on the request: variable writes, deletes and scores give
  // kNpBoardFailed, the read gives kNpCloudOffForAccount, and the slot upload gives
  // kNpStorageFailed.
  EXPECT_EQ(run(set), kNpBoardFailed);
  set.Terminate();
  CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
  get.SetVariableId(0, 5);
  EXPECT_EQ(run(get), kNpCloudOffForAccount);
  get.Terminate();
  CNpCppWebApiTitleCloudStorageDeleteMultiByUser del(false);
  del.SetIds({5});
  EXPECT_EQ(run(del), kNpBoardFailed);
  del.Terminate();
  CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData up;
  up.CloudUpload_SetBuffer(4);
  up.SetSlot(1);
  const uint8_t b[4] = {1, 2, 3, 4};
  up.SetData(b, 4);
  up.SetInfo(b, 4);
  EXPECT_EQ(run(up), kNpStorageFailed);
  up.Terminate();
  CNpCppWebApiLeaderboardsRecordScore score;
  score.SetBoardId(31);
  score.SetScore(5);
  EXPECT_EQ(run(score), kNpBoardFailed) << "a score the service never took";
  score.Terminate();
}

TEST(OnlinePlatform, NamesAreCutAndFiltered) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // Limits count UTF-16 units, not bytes; these letters take one unit each, so 20 units are 20
  // letters.
  EXPECT_EQ(ConvertPersonaName(letters, 20, nullptr), letters.substr(0, 20));
  EXPECT_EQ(ConvertPersonaName(letters, 16, AsciiOnly), letters.substr(0, 16));
  // Two characters of three UTF-8 bytes each become two stars, not six.
  EXPECT_EQ(ConvertPersonaName("\xE3\x81\x82\xE3\x81\x84", 16, AsciiOnly), "**") << "one star a character";
  EXPECT_EQ(ConvertPersonaName("\xF0\x9F\x98\x80x", 16, AsciiOnly), "*x") << "a pair is one character";
  // The letter takes one unit and the pair needs two, so a limit of 2 would split the pair; its
  // first half is left out.
  EXPECT_EQ(ConvertPersonaName("a\xF0\x9F\x98\x80", 2, nullptr), "a") << "a cut pair is dropped";
  EXPECT_EQ(ConvertPersonaName(letters, 99, nullptr), letters) << "at most 32 units, 25 here";
}

TEST(OnlinePlatform, TimesConvertWithoutTouchingTheZone) {
  ::setenv("TZ", "Asia/Tokyo", 1);
  CRtcTick t;
  t.FromDateTime(2026, 1, 1, 0, 0);
  // Midnight UTC on 1 January 2026. The zone is set to Tokyo, nine hours ahead, so a conversion
  // through local time would be off by 32400 seconds.
  EXPECT_EQ(t.GetTime(), 1767225600);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_STREQ(std::getenv("TZ"), "Asia/Tokyo");
  ::unsetenv("TZ");
  CRtcTick bad;
  bad.SetUtc(5);
  const int16_t year = bad.year;
  // The year for this many seconds does not fit the calendar fields, so the conversion fails.
  bad.SetUtc(INT64_MAX);
  EXPECT_EQ(bad.year, year) << "a time that cannot be converted keeps the old fields";
}

TEST(OnlinePlatform, ConnectionTypeIsTheFirstUpLinksKind) {
  NetAdapter wifi{true, true, false}, wire{true, false, true}, down_wire{false, false, true}, loop{true, false, false};
  EXPECT_EQ(ConnectionTypeOf({wifi, wire}), 1);
  EXPECT_EQ(ConnectionTypeOf({wire, wifi}), 0);
  // The loopback is up but is neither kind, and the wired link is down, so both are passed over
  // and the wireless one decides.
  EXPECT_EQ(ConnectionTypeOf({loop, down_wire, wifi}), 1);
  // No usable link gives 0, the same answer as a wired one.
  EXPECT_EQ(ConnectionTypeOf({}), 0);
}

TEST(OnlineUsers, RecordsRoundTripBigEndian) {
  uint8_t bytes[12];
  ByteWriter w{bytes, sizeof bytes};
  ASSERT_TRUE(CNpUserId::FromU64WithPlatform(1, 4).Serialize(w));
  // Eight bytes of id, then four of platform, each with the high byte first.
  const uint8_t want[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4};
  EXPECT_EQ(std::memcmp(bytes, want, 12), 0);
  EXPECT_EQ(w.pos, 12u);
  // The writer stands at 12 of 12, so the next record has to be refused instead of running past
  // the array.
  EXPECT_FALSE(CNpUserId::FromU64(2).Serialize(w)) << "no room left";
  ByteReader r{bytes, 11};
  CNpUserId back;
  EXPECT_FALSE(back.Deserialize(r)) << "11 bytes are no record";
  // A failed read does not move the position, so the reader is not left in the middle of a record.
  EXPECT_EQ(r.pos, 0u);
  ByteReader whole{bytes, 12};
  ASSERT_TRUE(back.Deserialize(whole));
  EXPECT_EQ(back.id, 1u);
  EXPECT_EQ(back.platform, 4u);
  EXPECT_STREQ(back.text, "1");
  char name[kNameBlockBytes];
  SetNameBlock(name, std::string(41, 'n'));
  // Names are cut at 40 characters, leaving room for the terminator.
  EXPECT_EQ(std::string(name), std::string(40, 'n'));
  EXPECT_EQ(CNpUserId::FromU64(3).Equals(CNpUserId::FromU64(4)), kIdsDiffer);
  // The two lookups are not inverses: this name gives 4, while 4 gives a different name.
  EXPECT_EQ(PlatformKindFromName("STEAM"), 4);
  EXPECT_STREQ(PlatformName(4), "PS5");
  // The numbers fit three tenths of the first value plus seven tenths of the second: 30 + 700. In
  // the next line the first is held to 60000000, which gives 18000000.
  EXPECT_EQ(BlendRoundTrip(100, 1000), 730u);
  EXPECT_EQ(BlendRoundTrip(70000000, 0), 18000000u);
  // Lower case is raised first, then the two letters are packed with the first in the high byte.
  EXPECT_EQ(CountryCodeOf("jp"), ('J' << 8) | 'P');
}

TEST(OnlineUsers, TheLocalPlayerIsFilledAndCached) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x0110000100000A01ull));
  ASSERT_TRUE(client.Init({}));
  client.friends().SetPersonaName("ABCDEFGHIJKLMNOPQRSTUVWXY");
  auto cache = std::make_unique<SortedUserTable>();
  UserRecord me;
  EXPECT_EQ(RefreshLocalUser(client, *cache, &me), 0);
  EXPECT_EQ(me.user.id, 0x0110000100000A01ull);
  EXPECT_EQ(me.user.platform, 4u);
  // The persona name has 25 letters, and the record keeps the first 20.
  EXPECT_STREQ(me.name, "ABCDEFGHIJKLMNOPQRST") << "20 units";
  int32_t at = 0;
  ASSERT_TRUE(cache->Find(me.user.id, &at));
  EXPECT_EQ(cache->entry(at).state, 2u);
  EXPECT_STREQ(cache->entry(at).name, me.name);
}

TEST(OnlineUsers, TheCacheMakesRoomByTheOldestRefresh) {
  auto cache = std::make_unique<SortedUserTable>();
  // 128 players, each seen at its own time, and one only entered (never
  // seen, refresh time 0).
  for (uint64_t i = 1; i <= 126; ++i) cache->AddOrRefresh(1000 + i, static_cast<int64_t>(5000 + i));
  char name[kNameBlockBytes] = "late";
  cache->SetUserData(999, name, 14400, 0, 9000);
  EXPECT_TRUE(cache->Insert(3000));
  EXPECT_EQ(cache->CountUsed(), 128);
  EXPECT_FALSE(cache->Insert(999)) << "already there";
  int32_t at = 0;
  // The 129th: the never-seen one makes room first, then the oldest seen.
  cache->AddOrRefresh(2000, 9999);
  EXPECT_FALSE(cache->Find(3000, &at));
  EXPECT_TRUE(cache->Find(1001, &at));
  cache->AddOrRefresh(2001, 9999);
  // 1001, refreshed at 5001, is now the oldest and makes room; 999 stays because its time is 9000.
  EXPECT_FALSE(cache->Find(1001, &at));
  EXPECT_TRUE(cache->Find(1002, &at));
  EXPECT_EQ(cache->CountUsed(), 128);
  ASSERT_TRUE(cache->Find(999, &at));
  // The validity is given in seconds and kept in microseconds: 14400 * 1000000.
  EXPECT_EQ(cache->entry(at).validity_us, 14400000000ull);
  EXPECT_EQ(cache->entry(at).state, 2u);
  EXPECT_STREQ(cache->entry(at).name, "late");
  cache->MarkFailed(999);
  // Looked up again, as an index belongs to the current order and may not hold after the table
  // changes.
  ASSERT_TRUE(cache->Find(999, &at));
  EXPECT_EQ(cache->entry(at).state, 3u);
  cache->Sort(7);
  EXPECT_EQ(cache->order(), 7);
  EXPECT_TRUE(cache->Find(2000, &at)) << "the next find sorts by id again";
  cache->AddOrRefresh(0, 1);
  // Find may land on an unused place, whose id is 0 as well; what matters is that no place in use
  // has that id.
  EXPECT_FALSE(cache->Find(0, &at) && cache->entry(at).state != 0) << "id 0 is never entered";
}

}  // namespace records_test
}  // namespace online
