/*
 * Applies the outcome of an online match to the player records and derives the figures shown or
 * uploaded from them. Each side of the match has a record and the local player has a separate own
 * record; Both carries a change to a side over to the own record when that side is local.
 * NetRankFlag_BeginOnline fixes whether the match is rated, ApplyOnlineMatchResult then updates
 * class, statistics, points and ratings in that order, and the upload records are filled from the
 * result. The panel refresh reads the same records, so it shows the new figures only when it runs
 * after the result has been applied.
 */
#include "online/online_standing.h"

#include <algorithm>
#include <cstring>

#include "core/rank_points.h"
#include "online/platform_services.h"

namespace online {

namespace {

bool IsTableEntry(int32_t c) { return c >= 0 && c < kNetEntries; }

// A side's character rating as the rating update takes it: its own when it
// has games and is set, else the default from the overall rating.
int32_t CurrentCharaRating(const OnlinePlayerRecord& r, int32_t c, int32_t overall) {
  const OnlineCharaEntry& e = r.entries[c];
  // Zero is a real rating and only a negative one means unset. The overall entry is judged by its
  // rating alone, while a character entry with no games also counts as unset even if a rating is
  // stored.
  const bool unset = c == kEntryAll ? e.w[kWRating] < 0 : (e.w[kWGames] == 0 || e.w[kWRating] < 0);
  return unset ? NetRating_DefaultFor(overall) : e.w[kWRating];
}

// The codes fit in two bits, and 0 is left to mean no result, so ten of them can be packed into
// one panel word.
uint32_t ResultCode(uint16_t result) {
  switch (result) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    default: return 0;
  }
}

CNetMemberId SelectionColour(const OnlinePlayerRecord& r) {
  CNetMemberId id;
  id.Set(r.select.colour, r.select.colour_words);
  return id;
}

}  // namespace

// The average picks the band and the minimum refines it only from 58 up: average 61 with minimum
// 58 gives 4, average 59 with minimum 57 gives 3, and average 56 gives 2 whatever the minimum.
int32_t FrameRateGrade_Of(int32_t average, int32_t minimum) {
  if (average >= 60) return minimum >= 60 ? 5 : (minimum >= 58 ? 4 : 3);
  if (average >= 58) return minimum >= 58 ? 4 : 3;
  if (average >= 55) return 2;
  return 1;
}

// The game pointer may be null and is tested before each use here. The sample buffer starts
// zero-filled, which FrameRateGrade_Update reads as no samples.
OnlineStanding::OnlineStanding(OnlineLayer* layer, StandingGameData* game)
    : game_(game),
      own_(std::make_unique<OnlinePlayerRecord>()),
      sides_{std::make_unique<OnlinePlayerRecord>(), std::make_unique<OnlinePlayerRecord>()},
      menu_(std::make_unique<OnlinePlayerRecord>()),
      uploads_(layer),
      frames_(std::make_unique<int8_t[]>(kFrameRateSamples)) {}

OnlineStanding::~OnlineStanding() = default;

// Both sides need class level 8 or higher; 8 against 7 is not rated. The result code reads this
// stored flag, so a class change applied earlier in the same result does not alter whether ratings
// move.
void OnlineStanding::NetRankFlag_Update() {
  session_.rated = session_.session_type == 1 && session_.sub_kind == 1 && side(0).class_level > 7 &&
                   side(1).class_level > 7;
}

// The rated flag must be set before the panels are built, because the rating panel hides its
// rating in an unrated rank match.
void OnlineStanding::NetRankFlag_BeginOnline() {
  session_.online_battle = true;
  NetRankFlag_Update();
  NetRank_ComputeBothSides();
}

void OnlineStanding::NetRankFlag_EndOnline() {
  session_.online_battle = false;
  session_.rated = false;
}

// A draw arrives as -1 and adds to neither side.
void OnlineStanding::SeriesWins_Add(int32_t winner) {
  if (winner == 0) ++series_wins_[0];
  if (winner > 0) ++series_wins_[1];
}

// Keeps the win counts across matches against the same opponent. A local side other than 0 or 1
// leaves the running series untouched.
void OnlineStanding::SeriesWins_Begin(uint64_t opponent, int32_t local_side) {
  if (local_side != 0 && local_side != 1) return;
  if (opponent != series_opponent_) {
    series_wins_[0] = series_wins_[1] = 0;
  } else if (local_side != series_local_side_) {
    // Counts are held by side, not by player, so they follow the players when the sides change: 3
    // to 1 with the local player on side 0 becomes 1 to 3 once that player is on side 1.
    std::swap(series_wins_[0], series_wins_[1]);
  }
  series_opponent_ = opponent;
  series_local_side_ = local_side;
}

void OnlineStanding::SeriesWins_Reset() {
  series_wins_[0] = series_wins_[1] = 0;
  series_opponent_ = 0;
  series_local_side_ = 0;
}

// The function can run twice, on two different records, so callers compute new values beforehand
// and only store them inside it. With a local side other than 0 or 1 the own record is not
// touched.
void OnlineStanding::Both(int32_t k, const std::function<void(OnlinePlayerRecord&)>& f) {
  f(side(k));
  if (k == session_.local_side) f(own());
}

// Winner is a side number or -1 for a draw; any other value returns before anything changes,
// leaving even the frame samples in place. The steps depend on their order: points and ratings use
// figures read before they are overwritten, and uploads come after the updates.
void OnlineStanding::ApplyOnlineMatchResult(int32_t winner, int32_t chara0, int32_t chara1, bool first_match,
                                            int64_t server_time) {
  if (winner != -1 && winner != 0 && winner != 1) return;
  int32_t chara[2] = {chara0, chara1};
  if (!IsTableEntry(chara0) || !IsTableEntry(chara1)) {
    // A character outside the tables reaches no record; the frame rate is
    // still graded.
    FrameRateGrade_Update();
    return;
  }
  const int32_t L = session_.local_side;
  const bool local_known = L == 0 || L == 1;
  // Each side takes the local or the remote random-pick flag according to which side the local
  // player is on.
  const bool random[2] = {L == 0 ? session_.local_random : session_.remote_random,
                          L == 1 ? session_.local_random : session_.remote_random};
  CRtcTick now;
  now.SetUtc(server_time);
  now.ToDateTime();
  const int32_t year = now.year;
  const int32_t month = now.month;
  const bool rank = IsOnlineMatchOfKind(1);

  auto apply_class = [&] {
    // Both levels are copied before the loop, since applying the first side's points can change
    // its class and the second side must still be measured against the level from before the
    // match.
    const int32_t level[2] = {static_cast<int32_t>(side(0).class_level), static_cast<int32_t>(side(1).class_level)};
    for (int32_t k = 0; k < 2; ++k) {
      class_reports_[k] =
          NetRank_ApplyClassPoints(&side(k), session_.demotion[k] != 0, level[k], level[1 - k], winner == k);
      // The own record copies the finished class values instead of having the points applied a
      // second time.
      if (k == L) own().SetClass(side(k).class_level, side(k).class_step, side(k).class_points);
    }
  };

  if (IsOnlineMatchOfKind(2)) {
    // 1. Casual: the play counters only, and the points check.
    for (int32_t k = 0; k < 2; ++k) {
      Both(k, [&](OnlinePlayerRecord& r) { r.AddCasual(chara[k]); });
    }
    if (winner != -1 && local_known) {
      const int32_t c = chara[L];
      // When the side's points fail the snapshot check after a casual match, they are put back to
      // the value in the own record.
      if (snapshot_.Suspicious(c, side(L).Points(c))) side(L).SetRankingPoints(c, own().Points(c));
    }
  }
  if (rank) {
    // 2. Class points.
    if (winner != -1) apply_class();
    // 3. Rank statistics (a draw counts a match neither side won).
    for (int32_t k = 0; k < 2; ++k) {
      Both(k, [&](OnlinePlayerRecord& r) {
        r.AddRankStats(chara[k], random[k], chara[1 - k], random[1 - k], winner == k, year, month);
      });
    }
    if (winner != -1) {
      // 4a. Ranking points, the played characters and each side's random
      // entry in its place.
      const OnlinePlayerRecord& w = side(winner);
      // The winner's best points are read before any new points are stored and go into all three
      // calculations below.
      const int32_t best = NetRating_BestPoints(&w);
      auto calc = [&](int32_t p0, int32_t p1) {
        // Values 0 and 1 take the two sides' current points, 2 and 3 mark the winning side, and
        // the new points come back in 6 and 7.
        core::NetResultRecord rec;
        core::NetResultRecord_Clear(&rec);
        rec.count = best;
        rec.values[0] = p0;
        rec.values[1] = p1;
        rec.values[2] = winner == 0 ? 1 : 0;
        rec.values[3] = winner == 1 ? 1 : 0;
        core::NetResult_CalcRankPoints(&rec);
        return std::pair<int32_t, int32_t>(rec.values[6], rec.values[7]);
      };
      // All three results are worked out before any is stored, so each starts from the points
      // before the match. The random variants replace one side's character points with its random
      // entry and keep the opponent's played character; that is why side 0 later takes the first
      // value of its pair and side 1 the second.
      const auto played = calc(side(0).Points(chara[0]), side(1).Points(chara[1]));
      const auto random0 = calc(side(0).Points(kEntryRandom), side(1).Points(chara[1]));
      const auto random1 = calc(side(0).Points(chara[0]), side(1).Points(kEntryRandom));
      const int32_t fresh[2] = {played.first, played.second};
      // 4b. A change the battle could not have made stays out of the own
      // record; the side record takes the own record's value back.
      const bool suspicious = local_known && snapshot_.Suspicious(chara[L], fresh[L]);
      for (int32_t k = 0; k < 2; ++k) {
        side(k).SetRankingPoints(chara[k], fresh[k]);
        if (k == L && !suspicious) own().SetRankingPoints(chara[k], fresh[k]);
      }
      if (suspicious) side(L).SetRankingPoints(chara[L], own().Points(chara[L]));
      const int32_t random_points[2] = {random0.first, random1.second};
      for (int32_t k = 0; k < 2; ++k) {
        if (random[k]) Both(k, [&](OnlinePlayerRecord& r) { r.SetRankingPoints(kEntryRandom, random_points[k]); });
      }
      // 4c. Ratings.
      if (session_.rated) ApplyRatings(winner, chara, random);
      // 4d.
      if (local_known && game_ != nullptr) game_->UnlockItemsByPoints(chara[L], own().Points(chara[L]));
    }
    // 5. The date and the series.
    side(0).StampDate(year, month);
    side(1).StampDate(year, month);
    // The own record is stamped directly, so it gets the date even when the local side is unknown,
    // and a draw is stamped too.
    own().StampDate(year, month);
    SeriesWins_Add(winner);
    // 6. Board records and the match report.
    if (local_known) FillUploadRecords(winner, chara, first_match, static_cast<uint64_t>(server_time));
  }
  if (session_.session_type == 2) {
    // 7. Player match.
    if (winner != -1 && session_.room_kind == 1) apply_class();
    if (local_known) {
      // A draw still reaches the statistics here, with neither side marked as the winner; only the
      // class points above need a decided match.
      for (int32_t k = 0; k < 2; ++k) {
        Both(k, [&](OnlinePlayerRecord& r) { r.AddPlayerMatchStats(chara[k], winner == k); });
      }
    }
  }
  // 8.
  FrameRateGrade_Update();
}

// Moves the overall, character and random-entry ratings of both sides. Winner must be 0 or 1,
// because the loser's index is derived from it.
void OnlineStanding::ApplyRatings(int32_t winner, const int32_t chara[2], const bool random[2]) {
  // Everything is read for both sides before anything is written, so side 1 is not rated against
  // side 0's new values. O, C and R are the overall, played-character and random-entry ratings; E
  // and F are the effective forms of C and R; n is the games played with the character, K its step
  // factor, and B the figure from NetRating_CharaOrBest.
  int32_t O[2], C[2], R[2], E[2], F[2], n[2], K[2], B[2];
  for (int32_t k = 0; k < 2; ++k) {
    const OnlinePlayerRecord& r = side(k);
    O[k] = r.OverallOrDefault();
    C[k] = CurrentCharaRating(r, chara[k], O[k]);
    const int32_t rr = r.entries[kEntryRandom].w[kWRating];
    R[k] = rr < 0 ? NetRating_DefaultFor(O[k]) : rr;
    E[k] = EffectiveCharaRating(C[k], O[k]);
    F[k] = EffectiveCharaRating(R[k], O[k]);
    n[k] = r.entries[chara[k]].w[kWGames];
    K[k] = RatingKFactor(n[k]);
    B[k] = NetRating_CharaOrBest(&r, chara[k]);
  }
  const int32_t loser = 1 - winner;
  // The loser loses no more than against the winner's rating as the boards
  // show it, and at most 8 to a winner still provisional with its character.
  auto loser_rule = [&](int32_t own_rating, int32_t k_factor, int32_t d) {
    const int32_t other = winner;
    // The alternative loss treats the winner as at least B minus 200: with E 1500 and B 1800 the
    // loser is measured against 1600. Deltas are negative for a loss, so taking the maximum keeps
    // the smaller loss.
    const int32_t alt = CalcEloDelta(own_rating, std::max(E[other], B[other] - 200), false, k_factor);
    d = std::max(d, alt);
    // A winner with 0 to 9 games caps the loss at 8, so -12 becomes -8. A count of -1 is exempt
    // from the cap, as is 10 or more. The count is the one from before this match.
    if (!(n[other] == -1 || n[other] >= 10)) d = std::max(d, -8);
    return d;
  };
  int32_t newO[2], newC[2];
  for (int32_t k = 0; k < 2; ++k) {
    const bool won = winner == k;
    // The overall rating moves with a fixed factor of 16 and without the loser rule. The floor of
    // 0 matters because a negative rating would be read back as unset.
    newO[k] = std::max(O[k] + CalcEloDelta(E[k], E[1 - k], won, 16), 0);
    int32_t d = CalcEloDelta(E[k], E[1 - k], won, K[k]);
    if (k == loser) d = loser_rule(E[k], K[k], d);
    newC[k] = std::max(C[k] + d, 0);
  }
  for (int32_t k = 0; k < 2; ++k) {
    Both(k, [&](OnlinePlayerRecord& r) {
      r.SetOverall(newO[k]);
      r.RaiseGames(chara[k]);
      r.SetCharaRating(chara[k], newC[k]);
    });
    if (random[k]) {
      const bool won = winner == k;
      // The random entry steps by its own game count, read before RaiseGames below, and is rated
      // against the opponent's played character.
      const int32_t kf = RatingKFactor(side(k).entries[kEntryRandom].w[kWGames]);
      int32_t d = CalcEloDelta(F[k], E[1 - k], won, kf);
      if (k == loser) d = loser_rule(F[k], kf, d);
      const int32_t newR = std::max(R[k] + d, 0);
      Both(k, [&](OnlinePlayerRecord& r) {
        r.RaiseGames(kEntryRandom);
        r.SetCharaRating(kEntryRandom, newR);
      });
    }
    display_[k].rating = newC[k];
    // The shown change is taken after the floor, so a rating of 5 with a delta of -8 shows -5.
    display_[k].change = newC[k] - C[k];
    display_[k].word = 0;
  }
}

// Runs after the record updates, so it carries the figures from after the match. It indexes by the
// local side, which the caller has checked to be 0 or 1.
void OnlineStanding::FillUploadRecords(int32_t winner, int32_t chara[2], bool first_match, uint64_t server_time) {
  const int32_t L = session_.local_side;
  OnlinePlayerRecord& p = own();
  board_best_ = BoardEntryRecord();
  board_chara_ = BoardEntryRecord();
  const CNetMemberId colour = SelectionColour(p);
  const int32_t used = session_.local_random ? kEntryRandom : chara[L];
  summary_ = UploadSummary();
  summary_.valid = 1;
  summary_.chara_used = used;
  summary_.chara_used_points = side(L).Points(used);
  summary_.colour_used = colour;
  summary_.best_chara = NetRating_FindBestEntry(&p);
  // A negative index means no best entry was found; the points are then 0 and the best colour
  // keeps its default.
  summary_.best_points = summary_.best_chara < 0 ? 0 : p.Points(summary_.best_chara);
  if (summary_.best_chara >= 0) summary_.best_colour = p.colours[summary_.best_chara];
  const OnlineCharaEntry& all = p.entries[kEntryAll];
  // Adding kEntryAll to the start of a statistic's block picks that block's overall column.
  summary_.rank_matches = all.w[kWMatches + kEntryAll];
  summary_.rank_wins = all.w[kWWins + kEntryAll];
  summary_.win_streak = all.w[kWStreak + kEntryAll];
  summary_.month_matches = all.w[kWMonthMatches + kEntryAll];
  summary_.month_wins = all.w[kWMonthWins + kEntryAll];
  summary_.ratio_flag = p.IsOverRatio() ? 1 : 0;
  summary_.class_level = static_cast<uint16_t>(p.class_level);
  summary_.class_step = static_cast<uint16_t>(p.class_step);
  summary_.chara_played = chara[L];
  summary_.colour_played = colour;
  auto fill = [&](BoardEntryRecord* b, int32_t c, const CNetMemberId& id) {
    b->valid = 1;
    b->chara = c;
    b->rating = p.entries[c].w[kWRating];
    b->colour = id;
    b->ratio_flag = summary_.ratio_flag;
    b->class_level = summary_.class_level;
    b->class_step = summary_.class_step;
  };
  // Board records go out only for a rated, decided match flagged as the first one. Otherwise both
  // stay cleared and the upload statuses keep their earlier values.
  if (session_.rated && first_match && winner != -1) {
    const int32_t best = NetRating_BestEstablished(&p);
    if (best >= 0) {
      fill(&board_best_, best, p.colours[best]);
      // The status becomes 1 when the upload started and -1 when it did not. The record passed is
      // a member, so the pointer stays valid after this function returns.
      upload_status_[kUploadStatusBestChara] = uploads_.LeaderboardRecord_StartRankScore(true, &board_best_) ? 1 : -1;
    }
    // A random pick sends no record for the played character, nor does a character whose rating is
    // not yet established.
    if (!session_.local_random && NetRating_IsEstablished(&p, chara[L])) {
      fill(&board_chara_, chara[L], colour);
      upload_status_[kUploadStatusPlayedChara] =
          uploads_.LeaderboardRecord_StartRankScore(false, &board_chara_) ? 1 : -1;
    }
  }
  report_ = MatchReport();
  report_.valid = 1;
  for (int32_t k = 0; k < 2; ++k) {
    const OnlinePlayerRecord& s = side(k);
    report_.points[k] = s.Points(chara[k]);
    report_.chara[k] = chara[k];
    report_.colour[k] = SelectionColour(s);
    report_.class_level[k] = static_cast<uint16_t>(s.class_level);
    report_.class_step[k] = static_cast<uint16_t>(s.class_step);
    report_.id[k] = s.stored.id;
    report_.ratio_flag[k] = s.IsOverRatio() ? 1 : 0;
    // The replay board's rows name the match's two players.
    std::memcpy(report_.text[k], s.stored.name, std::min(sizeof report_.text[k] - 1, strnlen(s.stored.name, sizeof s.stored.name)));
  }
  report_.winner = winner;
  report_.server_time = server_time;
}

// The buffer is a ring, so a long match keeps just the latest kFrameRateSamples values.
void OnlineStanding::PushFrameRate(int8_t fps) {
  frames_[frame_pos_] = fps;
  frame_pos_ = (frame_pos_ + 1) % kFrameRateSamples;
}

// Consumes the samples: it works out their average and minimum, then empties the buffer so the
// next match is graded on its own frames.
void OnlineStanding::FrameRateGrade_Update() {
  int64_t count = 0, sum = 0;
  int32_t minimum = 0;
  for (int32_t i = 0; i < kFrameRateSamples; ++i) {
    const int32_t v = frames_[i];
    // Zero marks an unfilled place, so a short match is averaged over the samples it really has.
    if (v == 0) continue;
    minimum = count == 0 ? v : std::min(minimum, v);
    ++count;
    sum += v;
  }
  std::memset(frames_.get(), 0, kFrameRateSamples);
  frame_pos_ = 0;
  frame_minimum_ = minimum;
  // A zero sum covers the empty buffer and avoids dividing by a zero count. The grade in the own
  // record then stays as it was.
  if (sum == 0) {
    frame_average_ = 0;
    return;
  }
  // The division truncates: samples 60, 60 and 59 average to 59, which with minimum 59 gives grade
  // 4 rather than 5.
  const int32_t average = static_cast<int32_t>(sum / count);
  frame_average_ = average;
  if (average == 0) return;
  own().frame_grade = average < 0 ? 0 : static_cast<uint32_t>(FrameRateGrade_Of(average, minimum));
}

// Refreshes the record's three panels according to their kinds and returns the first two values of
// the third. Each panel starts from its stored values, so a branch that assigns nothing keeps
// them. For the result history, refresh kind 0 rebuilds it from the log, 1 appends result_code,
// and other values leave it alone.
std::pair<uint32_t, uint32_t> OnlineStanding::NetMember_BuildRatingInfo(bool is_local, bool with_rated_flag,
                                                                        int32_t refresh_kind, int32_t result_code,
                                                                        OnlinePlayerRecord* rec) {
  // Without a valid selection inside the tables the index is -1, and the panels that need a
  // character entry are zeroed.
  int32_t c = rec->select.valid != 0 ? rec->select.chara : -1;
  if (!IsTableEntry(c)) c = -1;
  const OnlineCharaEntry* e = c >= 0 ? &rec->entries[c] : nullptr;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t kind = rec->summary.panel_kinds[i];
    uint32_t v[3] = {rec->summary.panel_values[i][0], rec->summary.panel_values[i][1],
                     rec->summary.panel_values[i][2]};
    const bool local_figure = kind >= 7 && kind <= 9;
    if (kind == 0 || kind >= 10) {
      v[0] = v[1] = v[2] = 0;
    } else if (local_figure) {
      // These figures come from the local game data, so a remote side keeps the values already in
      // its record.
      if (is_local) {
        const uint32_t fig = game_ != nullptr ? game_->LocalPanelFigure(kind) : 0;
        // Kind 8 carries its figure in the second value with the first cleared; kinds 7 and 9 use
        // the first.
        if (kind == 8) {
          v[0] = 0;
          v[1] = fig;
        } else {
          v[0] = fig;
        }
      }
    } else if (e == nullptr) {
      v[0] = v[1] = v[2] = 0;
    } else if (kind == 1) {
      bool ranked = NetRating_IsRanked(rec, c);
      // In a rank match the rating is shown only if the match is rated too; otherwise the rating
      // and its marker are 0 while the points remain.
      if (with_rated_flag && IsOnlineMatchOfKind(1)) ranked = ranked && session_.rated;
      v[0] = static_cast<uint32_t>(e->w[kWPoints]);
      v[1] = ranked ? static_cast<uint32_t>(GetCharaRating(rec, c)) : 0;
      v[2] = ranked ? 1 : 0;
    } else if (kind == 3) {
      v[0] = static_cast<uint32_t>(e->w[kWMatches + kEntryAll]);
      v[1] = v[2] = 0;
    } else if (kind == 4) {
      v[0] = static_cast<uint32_t>(e->w[kWWins + kEntryAll]);
      v[1] = v[2] = 0;
    } else if (kind == 6) {
      if (refresh_kind == 0) {
        uint32_t bits = 0;
        for (int32_t j = 0; j < 10; ++j) {
          // Slot j takes bits 2j and 2j+1, and a zero year marks an empty slot. Results 0 and 1 in
          // the first two slots give 1 + (2 << 2) = 9.
          if (rec->log.slot[kLogYear][j] != 0) bits |= ResultCode(rec->log.slot[kLogResult][j]) << (2 * j);
        }
        v[0] = bits;
      } else if (refresh_kind == 1) {
        const uint32_t code = result_code == 0 ? 1 : (result_code == 1 ? 2 : 3);
        // The mask keeps 20 bits, ten results, so the oldest drops out as the new one enters at
        // the bottom: 9 followed by a win becomes 36 + 1 = 37.
        v[0] = ((v[0] << 2) & 0xFFFFF) | code;
      }
      v[1] = v[2] = 0;
    } else {
      // Remaining kinds, 2 and 5 among them, show matches and wins together.
      v[0] = static_cast<uint32_t>(e->w[kWMatches + kEntryAll]);
      v[1] = static_cast<uint32_t>(e->w[kWWins + kEntryAll]);
      v[2] = 0;
    }
    for (int32_t j = 0; j < 3; ++j) rec->SetPanelValue(i, j, v[j]);
  }
  return {rec->summary.panel_values[2][0], rec->summary.panel_values[2][1]};
}

void OnlineStanding::NetRank_RefreshPanelsAfterMatch(int32_t winner) {
  // A player match rebuilds the history from the log, a rank match appends this result, and other
  // matches leave it unchanged.
  const int32_t kind = session_.session_type == 2 ? 0 : (IsOnlineMatchOfKind(1) ? 1 : 2);
  for (int32_t k = 0; k < 2; ++k) {
    // The code is seen from each side: 0 for its win, 1 for its loss, -1 for a draw, which the
    // history stores as 1, 2 and 3.
    const int32_t code = winner == -1 ? -1 : (winner == k ? 0 : 1);
    NetMember_BuildRatingInfo(k == session_.local_side, true, kind, code, &side(k));
  }
  // The own record rebuilds its history from its own log, so the result code passed here is not
  // used.
  NetMember_BuildRatingInfo(true, true, 0, 0, &own());
}

void OnlineStanding::NetRank_ComputeBothSides() {
  // Refresh kind 2 leaves the result history as stored, since no match has been decided yet.
  for (int32_t k = 0; k < 2; ++k) NetMember_BuildRatingInfo(k == session_.local_side, true, 2, 0, &side(k));
}

}  // namespace online
