// Result uploads: the board numbers, the attached blocks' form, and the
// upload slots over an in-process hub (a start ends what the slot held, an
// empty slot polls 0, the boards hold what went up).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/result_uploads.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace uploads_test {

TEST(ResultUploads, BoardIds) {
  struct Case {
    int32_t kind, value, id, total;
  } cases[] = {{0, 5, 2005, 2099}, {1, 0, 2000, 2099}, {2, 3, 2103, 2199}, {5, 1, 2101, 2199},
               {6, 7, 2207, 2299}, {8, 0, 2200, 2299}, {9, 4, 2304, 2399}, {10, 0, -1, -1}, {-1, 0, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetLeaderboardId(c.kind, c.value), c.id) << c.kind;
    EXPECT_EQ(GetLeaderboardTotalId(c.kind), c.total) << c.kind;
  }
  EXPECT_EQ(CharacterPointsBoard(26), 26);
  EXPECT_EQ(CharacterPointsBoard(27), 1000);
  EXPECT_EQ(CharacterPointsBoard(38), 1011);
}

TEST(ResultUploads, EveryBlockStartsWithItsFormatWordAndFitsTheGameInfo) {
  MatchReport report;
  report.chara[0] = 3;
  report.chara[1] = 30;
  report.points[1] = 0x01020304;
  report.id[0] = 0x0110000100000001ull;
  report.ratio_flag[1] = 7;
  report.winner = 1;
  BoardEntryRecord entry;
  entry.ratio_flag = 1;
  entry.chara = 12;
  entry.class_level = 9;
  UploadSummary summary;
  ResultRecordA a;
  ResultRecordC c;
  const std::vector<uint8_t> blocks[] = {MatchReportBlock(report), RankScoreBlock(entry), IndexScoreBlock(summary),
                                         Board27Block(summary),    Board30Block(summary), Board150Block(summary),
                                         Board180Block(summary),   ScoreABlock(a, true),  ScoreCBlock(c)};
  for (const std::vector<uint8_t>& b : blocks) {
    ASSERT_GE(b.size(), 4u);
    EXPECT_LE(b.size(), static_cast<size_t>(kGameInfoBytes));
    EXPECT_EQ(b[0] | b[1] | b[2], 0);
    EXPECT_EQ(b[3], 4);
  }
  const std::vector<uint8_t>& m = blocks[0];
  ASSERT_EQ(m.size(), 4u + 2 * 87 + 4);
  EXPECT_EQ(m[7], 3);                     // side 0's character
  EXPECT_EQ(m[4 + 87 + 3], 30);           // side 1's character
  EXPECT_EQ(m[4 + 87 + 4], 1);            // its points, high byte first
  EXPECT_EQ(m[4 + 87 + 86], 1);           // a ratio flag goes as 0 or 1
  EXPECT_EQ(m[m.size() - 1], 1);          // the winner
  const std::vector<uint8_t>& r = blocks[1];
  EXPECT_EQ(r[5], 1);   // u16 flag
  EXPECT_EQ(r[9], 12);  // u32 character
  EXPECT_EQ(r[11], 9);  // u16 level
}

struct HubPlayer {
  explicit HubPlayer(storefront::LocalHub& hub) : client(hub.MakeBackend(0x0110000100000B01ull)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
  }
  bool PumpSlot(LeaderboardUploads& u, int32_t slot) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (u.LeaderboardRequest_Poll(slot) == 1) {
      if (std::chrono::steady_clock::now() > end) return false;
      client.RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
};

TEST(ResultUploads, SlotsStartPollAndEndTheirRequests) {
  storefront::LocalHub hub;
  HubPlayer p(hub);
  LeaderboardUploads u(p.layer.get());
  // An empty slot polls 0 and keeps its entry.
  EXPECT_EQ(u.LeaderboardRequest_Poll(2), 0);
  EXPECT_FALSE(u.IsPending(2));
  // A missing or invalid record starts nothing.
  BoardEntryRecord entry;
  EXPECT_EQ(u.LeaderboardRecord_StartRankScore(true, nullptr), 0);
  EXPECT_EQ(u.LeaderboardRecord_StartRankScore(true, &entry), 0);
  EXPECT_FALSE(u.IsPending(5));
  entry.valid = 1;
  entry.chara = 4;
  entry.rating = 1650;
  entry.class_level = 8;
  ASSERT_EQ(u.LeaderboardRecord_StartRankScore(false, &entry), 1);
  EXPECT_EQ(u.SlotBoard(6), 515);
  ASSERT_TRUE(p.PumpSlot(u, 6));
  EXPECT_TRUE(u.IsPending(6));
  EXPECT_EQ(u.LeaderboardRequest_GetResult(6), kNpOk);
  // Starting again in the slot ends the finished request first.
  entry.rating = 1700;
  ASSERT_EQ(u.LeaderboardRecord_StartRankScore(false, &entry), 1);
  ASSERT_TRUE(p.PumpSlot(u, 6));
  EXPECT_EQ(u.LeaderboardRequest_GetResult(6), kNpOk);
  // A running one too (the summary uploads share slots 0..4 with others).
  UploadSummary s;
  s.valid = 1;
  s.chara_used = 30;
  s.chara_used_points = 12345;
  s.rank_wins = 3;
  ASSERT_EQ(u.LeaderboardRecord_StartIndexScore(s), 1);
  EXPECT_EQ(u.SlotBoard(0), 1003);
  ASSERT_EQ(u.LeaderboardRecord_StartIndexScore(s), 1);
  ASSERT_TRUE(p.PumpSlot(u, 0));
  EXPECT_EQ(u.LeaderboardRequest_GetResult(0), kNpOk);
  // A kind without a board cannot start: its slot keeps -1 or the code.
  ResultRecordC c;
  c.kind = 10;
  EXPECT_EQ(u.LeaderboardRecord_StartScoreC(false, c), 1);  // 1073 + 10 is a board
  ASSERT_TRUE(p.PumpSlot(u, 1));
  MatchReport report;
  EXPECT_EQ(u.LeaderboardUpload_Start(2, GetLeaderboardTotalId(10), report), 0);
  EXPECT_TRUE(u.IsPending(2));
  EXPECT_LT(u.LeaderboardRequest_GetResult(2), 0);
  u.LeaderboardRequest_Terminate(2);
  EXPECT_FALSE(u.IsPending(2));

  // The board holds the latest rating with its block.
  CNpCppWebApiLeaderboardsGetRanking g;
  g.SetBoardId(515);
  g.SetStartIndex(0);
  g.RankingBuffer_Allocate(2);
  ASSERT_TRUE(g.Start(p.layer.get()));
  while (g.Poll()) {
    p.client.RunCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(g.result(), kNpOk);
  const std::vector<LeaderboardRow> rows = g.Rows();
  ASSERT_EQ(g.rows_filled(), 1);
  EXPECT_EQ(rows[0].score, 1700);
  const std::vector<uint8_t> block = RankScoreBlock(entry);
  ASSERT_GE(rows[0].data.game_info.size(), block.size());
  EXPECT_EQ(std::memcmp(rows[0].data.game_info.data(), block.data(), block.size()), 0);
  g.Terminate();
  u.LeaderboardRequests_CancelAll();
  EXPECT_FALSE(u.IsPending(0));
}

}  // namespace uploads_test
}  // namespace online
