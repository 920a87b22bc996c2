// The online match result: what a finished match does to both sides' and
// the local player's records, with the numbers the rating, class and
// frame-rate rules give.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/online_standing.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace match_result_test {

// 2026-12-20 00:00 UTC.
constexpr int64_t kNow = 1797724800;

class Game : public StandingGameData {
 public:
  bool GetCustomColorEntry(int32_t, int32_t, int32_t[kColourWords]) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t chara, int32_t points) override {
    last_chara = chara;
    last_points = points;
    ++unlocks;
  }
  // Gives each panel kind its own figure: kind 8 yields 88, which CardPanels looks for in its
  // third panel.
  uint32_t LocalPanelFigure(int32_t kind) override { return static_cast<uint32_t>(kind * 11); }
  int32_t last_chara = -1, last_points = 0, unlocks = 0;
};

// Both sides at class 8 with an established character each, side 0 local;
// the own record is the local side's.
std::unique_ptr<OnlineStanding> RankedStanding(Game* game, OnlineLayer* layer = nullptr) {
  // With the default null layer the standing still works out every record, but board uploads are
  // refused.
  auto s = std::make_unique<OnlineStanding>(layer, game);
  s->session().session_type = 1;
  s->session().sub_kind = 1;
  s->session().local_side = 0;
  for (int32_t k = 0; k < 2; ++k) {
    OnlinePlayerRecord& r = s->side(k);
    r.SetStoredId(0x0110000100000100ull + k);
    r.SetClass(8, 1, 50);
    const int32_t c = k == 0 ? 3 : 5;
    // Twelve games make the character established. The provisional-winner test lowers this to 3 to
    // get the other rule.
    r.entries[c].w[kWGames] = 12;
    r.SetCharaRating(c, 1600);
    r.SetRankingPoints(c, 20000);
    r.select.Set(c, 2, 0, 0, false, 0, 0);
  }
  // These three steps come last because they read what was set above: the own record copies the
  // finished side 0, the rated flag follows the session fields, and the snapshot holds the points
  // the battle starts from. A test that changes those inputs later has to repeat the matching
  // step.
  s->own().CopyFrom(s->side(0));
  s->NetRankFlag_Update();
  s->SnapshotRankingPoints();
  return s;
}

// Both characters stand at 1600, so the expected score is one half: the winner gains 12 and the
// loser drops 12. The overall ratings start level at 1500 and move by 8 in the same way.
TEST(OnlineMatchResult, ARatedWinMovesRatingsClassPointsAndCounts) {
  Game game;
  auto s = RankedStanding(&game);
  ASSERT_TRUE(s->session().rated);
  s->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  const OnlinePlayerRecord& a = s->side(0);
  const OnlinePlayerRecord& b = s->side(1);
  EXPECT_EQ(a.overall, 1508);
  EXPECT_EQ(b.overall, 1492);
  EXPECT_EQ(a.entries[3].w[kWRating], 1612);
  EXPECT_EQ(b.entries[5].w[kWRating], 1588);
  EXPECT_EQ(a.entries[3].w[kWGames], 13);
  EXPECT_EQ(s->display(0).rating, 1612);
  EXPECT_EQ(s->display(0).change, 12);
  EXPECT_EQ(s->display(1).change, -12);
  // Class: level 8 against level 8 is +20 / -20.
  EXPECT_EQ(a.class_points, 70);
  EXPECT_EQ(b.class_points, 30);
  EXPECT_EQ(s->class_report(0).old_points, 50);
  // Counts, the date and the series.
  EXPECT_EQ(a.entries[3].w[kWMatches + 5], 1);
  EXPECT_EQ(a.entries[3].w[kWWins + 5], 1);
  EXPECT_EQ(b.entries[5].w[kWWins + kEntryAll], 0);
  EXPECT_EQ(a.update_year, 2026);
  EXPECT_EQ(a.update_month, 12);
  EXPECT_EQ(s->series_wins()[0], 1);
  // The winner gained points, the own record follows the local side.
  EXPECT_GT(a.Points(3), 20000);
  EXPECT_EQ(s->own().Points(3), a.Points(3));
  EXPECT_EQ(s->own().overall, 1508);
  EXPECT_EQ(s->own().class_points, 70);
  EXPECT_EQ(s->own().entries[3].w[kWRating], 1612);
  EXPECT_EQ(game.last_chara, 3);
  EXPECT_EQ(game.last_points, a.Points(3));
  // The report and the summary.
  const MatchReport& m = s->match_report();
  EXPECT_EQ(m.valid, 1u);
  EXPECT_EQ(m.winner, 0);
  EXPECT_EQ(m.chara[1], 5);
  EXPECT_EQ(m.points[0], a.Points(3));
  EXPECT_EQ(m.id[1], 0x0110000100000101ull);
  EXPECT_EQ(m.server_time, static_cast<uint64_t>(kNow));
  EXPECT_EQ(s->upload_summary().rank_wins, 1);
  EXPECT_EQ(s->upload_summary().chara_played, 3);
  // No layer here: the board records were built and their uploads refused.
  EXPECT_EQ(s->board_best().chara, 3);
  EXPECT_EQ(s->board_best().rating, 1612);
  // -1 marks a refused upload. The hub test shows the other two values: 1 for one that was started
  // and 0 for one that was not attempted.
  EXPECT_EQ(s->upload_status(kUploadStatusBestChara), -1);
  EXPECT_EQ(s->upload_status(kUploadStatusPlayedChara), -1);
}

// A 1900 player is expected to score about 0.91 against 1500, so with the K of 24 that fits the
// other results here the loss would be near 22. The winner's three games make that rating
// provisional, and the loss stops at 8.
TEST(OnlineMatchResult, LosingToAProvisionalWinnerCostsAtMostEight) {
  Game game;
  auto s = RankedStanding(&game);
  s->side(0).entries[3].w[kWGames] = 3;
  s->side(0).SetCharaRating(3, 1500);
  s->side(1).SetOverall(1900);
  s->side(1).SetCharaRating(5, 1900);
  // The helper copied side 0 before the changes above, so the copy is repeated to let the own
  // record start the match equal to it.
  s->own().CopyFrom(s->side(0));
  s->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  EXPECT_EQ(s->side(1).entries[5].w[kWRating], 1892);
  EXPECT_EQ(s->display(1).change, -8);
  EXPECT_EQ(s->side(0).entries[3].w[kWGames], 4);
  // A provisional character has no board record of its own.
  EXPECT_EQ(s->board_chara().valid, 0u);
}

TEST(OnlineMatchResult, TheLoserLosesNoMoreThanAgainstTheWinnersBoardRating) {
  Game game;
  auto s = RankedStanding(&game);
  // The winner plays a weak character but shows 2000 on the boards.
  s->side(0).SetCharaRating(3, 1500);
  // Entry 7 needs its own twelve games to be established like entry 3. Its 2000 then becomes the
  // winner's board rating although character 3 is the one played.
  s->side(0).entries[7].w[kWGames] = 12;
  s->side(0).SetCharaRating(7, 2000);
  s->own().CopyFrom(s->side(0));
  s->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  // -15 against 1500, but only -6 against 2000 - 200.
  EXPECT_EQ(s->display(1).change, -6);
  EXPECT_EQ(s->side(1).entries[5].w[kWRating], 1594);
  // Only the loser's change is softened. The winner still gains the full 15 for beating 1600 from
  // 1500, so the two changes need not add up to zero.
  EXPECT_EQ(s->display(0).change, 15);
}

TEST(OnlineMatchResult, ADrawCountsAMatchNeitherSideWon) {
  Game game;
  auto s = RankedStanding(&game);
  // The streak is set in both records so that the checks below prove the draw clears it in each,
  // not just in the side record.
  s->side(0).entries[3].w[kWStreak + 5] = 4;
  s->own().entries[3].w[kWStreak + 5] = 4;
  s->PushFrameRate(60);
  s->ApplyOnlineMatchResult(-1, 3, 5, true, kNow);
  const OnlinePlayerRecord& a = s->side(0);
  EXPECT_EQ(a.class_points, 50);
  EXPECT_EQ(a.Points(3), 20000);
  EXPECT_EQ(a.entries[3].w[kWRating], 1600);
  EXPECT_EQ(a.overall, 1500);
  EXPECT_EQ(a.entries[3].w[kWMatches + 5], 1);
  EXPECT_EQ(a.entries[3].w[kWWins + 5], 0);
  EXPECT_EQ(s->side(1).entries[5].w[kWMatches + 3], 1);
  EXPECT_EQ(a.entries[3].w[kWStreak + 5], 0);
  EXPECT_EQ(s->own().entries[3].w[kWStreak + 5], 0);
  EXPECT_EQ(a.update_year, 2026);
  EXPECT_EQ(s->series_wins()[0] + s->series_wins()[1], 0);
  EXPECT_EQ(s->board_best().valid, 0u);
  EXPECT_EQ(s->match_report().winner, -1);
  // The pushed sample of 60 is graded on a draw as well, giving the top grade.
  EXPECT_EQ(s->own().frame_grade, 5u);
  EXPECT_EQ(game.unlocks, 0);
}

TEST(OnlineMatchResult, ACasualMatchCountsOnlyItsPlayCounters) {
  Game game;
  auto s = RankedStanding(&game);
  s->session().sub_kind = 2;
  // The helper already set the flag for a rated match, so it must be worked out again after the
  // sub kind changes.
  s->NetRankFlag_Update();
  EXPECT_FALSE(s->session().rated);
  s->ApplyOnlineMatchResult(1, 3, 5, true, kNow);
  EXPECT_EQ(s->side(0).casual[3], 1);
  EXPECT_EQ(s->side(0).casual[kEntryAll], 1);
  EXPECT_EQ(s->side(1).casual[5], 1);
  EXPECT_EQ(s->own().casual[kEntryAll], 1);
  EXPECT_EQ(s->side(0).update_year, 0);
  EXPECT_EQ(s->series_wins()[1], 0);
  EXPECT_EQ(s->side(1).entries[5].w[kWMatches + kEntryAll], 0);
  EXPECT_EQ(s->side(1).class_points, 50);
  EXPECT_EQ(s->match_report().valid, 0u);
}

TEST(OnlineMatchResult, ASuspiciousPointsChangeStaysOutOfTheOwnRecord) {
  Game game;
  auto s = RankedStanding(&game);
  s->snapshot().Set(3, 900000);  // the battle started far higher: not believed
  s->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  EXPECT_EQ(s->own().Points(3), 20000);
  // The side record is put back too. The value comes from the own record's 20000, not from the
  // snapshot's 900000.
  EXPECT_EQ(s->side(0).Points(3), 20000);
  EXPECT_GT(s->side(1).Points(5), 0);
  // Casual matches restore the side record the same way.
  auto c = RankedStanding(&game);
  c->session().sub_kind = 2;
  c->side(0).SetRankingPoints(3, 95000);
  c->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  EXPECT_EQ(c->side(0).Points(3), 20000);
}

TEST(OnlineMatchResult, RandomSelectRatesItsOwnEntry) {
  Game game;
  auto s = RankedStanding(&game);
  // Side 0 is the local side, so its result goes to the random-select entry. That entry has no
  // games yet and starts from the default 1500.
  s->session().local_random = true;
  s->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  const OnlinePlayerRecord& a = s->side(0);
  EXPECT_EQ(a.entries[kEntryRandom].w[kWGames], 1);
  // F = max(1500 default, 1300) = 1500 against 1600 with K 40: +26.
  EXPECT_EQ(a.entries[kEntryRandom].w[kWRating], 1526);
  EXPECT_EQ(a.entries[kEntryRandom].w[kWMatches + 5], 1);
  EXPECT_EQ(s->own().entries[kEntryRandom].w[kWRating], 1526);
  EXPECT_EQ(s->upload_summary().chara_used, kEntryRandom);
  EXPECT_EQ(s->board_chara().valid, 0u);
}

TEST(OnlineMatchResult, PlayerMatchesAndWinnersOutOfRange) {
  Game game;
  auto s = RankedStanding(&game);
  s->session().session_type = 2;
  s->session().room_kind = 1;
  // A streak of 6 on the losing side, which the result must reset to 0. Index 0 counts matches, 1
  // wins and 2 the current streak.
  s->side(1).player_match[5][2] = 6;
  s->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  EXPECT_EQ(s->side(0).player_match[3][0], 1);
  EXPECT_EQ(s->side(0).player_match[3][1], 1);
  EXPECT_EQ(s->side(0).player_match[kEntryAll][2], 1);
  EXPECT_EQ(s->side(1).player_match[5][2], 0);
  EXPECT_EQ(s->own().player_match[3][0], 1);
  // Class points still move by 20 in a player match, while the ranked match counters below stay
  // untouched.
  EXPECT_EQ(s->side(0).class_points, 70);
  EXPECT_EQ(s->side(0).entries[3].w[kWMatches + kEntryAll], 0);

  auto t = RankedStanding(&game);
  t->PushFrameRate(30);
  t->ApplyOnlineMatchResult(2, 3, 5, true, kNow);
  EXPECT_EQ(t->side(0).entries[3].w[kWMatches + kEntryAll], 0);
  EXPECT_EQ(t->side(0).class_points, 50);
  // A graded sample of 30 would give 1, so the 0 shows that a winner out of range is turned away
  // before the frame rate is graded.
  EXPECT_EQ(t->own().frame_grade, 0u);
  // The winner -1 is a valid draw here, so it is the character number alone that gets this result
  // rejected.
  t->ApplyOnlineMatchResult(-1, 3, 41, true, kNow);  // no such character
  EXPECT_EQ(t->side(0).entries[3].w[kWMatches + kEntryAll], 0);
}

// The grades fit the lowest sample, not the mean: 57 and 63 average 60 but give 3. A lowest sample
// of 60 gives 5, 58 or 59 gives 4, 56 or 57 gives 3, 55 gives 2, and lower positive ones give 1.
// Negative samples give 0, and no samples or only zeros leave the old grade.
TEST(OnlineMatchResult, FrameRateGrades) {
  Game game;
  struct Case {
    std::vector<int8_t> samples;
    uint32_t grade;
  } cases[] = {
      {{60, 60, 60}, 5}, {{57, 63}, 3},      {{59, 61}, 4}, {{58, 59}, 4}, {{59, 56, 60}, 3},
      {{55, 57}, 2},     {{30, 20}, 1},      {{-5, -9}, 0}, {{}, 2},       {{0, 0}, 2},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<OnlineStanding>(nullptr, &game);
    s->own().frame_grade = 2;
    for (int8_t v : c.samples) s->PushFrameRate(v);
    s->FrameRateGrade_Update();
    EXPECT_EQ(s->own().frame_grade, c.grade) << c.samples.size() << " samples";
    // The samples are used up.
    s->own().frame_grade = 2;
    s->FrameRateGrade_Update();
    EXPECT_EQ(s->own().frame_grade, 2u);
  }
  EXPECT_EQ(FrameRateGrade_Of(54, 60), 1);
  // The grading function itself gives 1 for a negative rate, so the 0 for all-negative samples
  // above comes from the update step.
  EXPECT_EQ(FrameRateGrade_Of(-3, 60), 1);
  EXPECT_EQ(FrameRateGrade_Of(60, 60), 5);
}

TEST(OnlineMatchResult, CardPanels) {
  Game game;
  auto s = RankedStanding(&game);
  OnlinePlayerRecord& a = s->side(0);
  a.SetPanelKind(0, 1);
  a.SetPanelKind(1, 6);
  a.SetPanelKind(2, 8);
  s->NetMember_BuildRatingInfo(true, true, 0, 0, &a);
  EXPECT_EQ(a.summary.panel_values[0][0], 20000u);
  EXPECT_EQ(a.summary.panel_values[0][1], 1600u);
  EXPECT_EQ(a.summary.panel_values[0][2], 1u);
  EXPECT_EQ(a.stored.panel_values[0][1], 1600u);
  EXPECT_EQ(a.summary.panel_values[2][1], 88u);
  EXPECT_EQ(a.summary.panel_values[2][0], 0u);
  // The recent results keep the last ten after eleven.
  for (int32_t i = 0; i < 11; ++i) s->NetMember_BuildRatingInfo(true, true, 1, i % 3 == 0 ? 0 : 1, &a);
  // Each result takes two bits, stored as the result plus one, with the newest in the lowest bits.
  // Ten results fill 20 bits, so anything above them would mean an eleventh was kept.
  EXPECT_EQ(a.summary.panel_values[1][0] >> 20, 0u);
  EXPECT_EQ(a.summary.panel_values[1][0] & 3u, 2u);  // the newest: lost
  EXPECT_EQ(a.summary.panel_values[1][0] >> 18 & 3u, 2u);
  // Rebuilt from the log: the last ten matches that have a date.
  for (int32_t i = 0; i < 12; ++i) {
    // The year is pushed with each result because only dated matches are used in the rebuild. The
    // newest has i = 11, result 2, stored as 3. The ninth newest has i = 3, result 0, stored as 1
    // in bits 16 and 17.
    a.log.Push(kLogYear, 2026);
    a.log.Push(kLogResult, static_cast<uint16_t>(i % 3));
  }
  s->NetMember_BuildRatingInfo(true, true, 0, 0, &a);
  EXPECT_EQ(a.summary.panel_values[1][0] & 3u, 3u);        // newest: result 2
  EXPECT_EQ(a.summary.panel_values[1][0] >> 16 & 3u, 1u);  // the ninth: won
  EXPECT_EQ(a.summary.panel_values[1][0] >> 20, 0u);
  // Without a selected character the panels show nothing; another
  // player's save-data panel keeps its value.
  a.select.valid = 0;
  a.SetPanelValue(2, 1, 5);
  // The first argument is false for another player's record, so the 5 set above must survive
  // instead of being replaced by the local figure 88.
  s->NetMember_BuildRatingInfo(false, true, 2, 0, &a);
  EXPECT_EQ(a.summary.panel_values[0][0], 0u);
  EXPECT_EQ(a.summary.panel_values[2][1], 5u);
}

TEST(OnlineMatchResult, BoardRecordsGoUpOverTheHub) {
  storefront::LocalHub hub;
  // Locals are destroyed in reverse order, so the standing declared below goes away before the
  // layer it was given a pointer to.
  storefront::Client client(hub.MakeBackend(0x0110000100000C01ull));
  ASSERT_TRUE(client.Init({}));
  OnlineLayer layer(client);
  layer.set_wait_timeout_ms(5000);
  Game game;
  auto s = RankedStanding(&game, &layer);
  s->ApplyOnlineMatchResult(0, 3, 5, true, kNow);
  EXPECT_EQ(s->upload_status(kUploadStatusBestChara), 1);
  EXPECT_EQ(s->upload_status(kUploadStatusPlayedChara), 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The uploads finish through the client's callbacks, so the loop has to keep running them while
  // either slot still polls as 1. The time limit keeps a stuck request from hanging the test.
  while ((s->uploads().LeaderboardRequest_Poll(5) == 1 || s->uploads().LeaderboardRequest_Poll(6) == 1) &&
         std::chrono::steady_clock::now() < end) {
    client.RunCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(s->uploads().LeaderboardRequest_GetResult(5), kNpOk);
  EXPECT_EQ(s->uploads().LeaderboardRequest_GetResult(6), kNpOk);
  EXPECT_EQ(s->uploads().SlotBoard(6), 514);
  // Only the first match of a result phase posts them.
  auto t = RankedStanding(&game, &layer);
  // The false fourth argument marks a later match of the phase: the status stays 0, not -1,
  // because no upload is tried even though a layer is present.
  t->ApplyOnlineMatchResult(0, 3, 5, false, kNow);
  EXPECT_EQ(t->upload_status(kUploadStatusBestChara), 0);
  EXPECT_FALSE(t->uploads().IsPending(5));
}

}  // namespace match_result_test
}  // namespace online
