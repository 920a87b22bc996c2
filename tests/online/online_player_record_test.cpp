// The online player record: its stored form written and read back, the
// older layouts upgraded, refused forms that leave the record alone, and
// the counters that stay frozen at -1.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "online/online_player_record.h"
#include "online/standing_bytes.h"

namespace online {
namespace record_test {

// Checks a player record from two sides: its byte form and its counters in memory. FilledRecord
// puts distinct values in the fields, Serialize turns them into big-endian bytes, and Deserialize
// must rebuild them or refuse without touching the target. OldRecord writes the earlier
// 29-character layouts by hand, so the upgrade path is tested against bytes the current writer did
// not make. The remaining tests call the counting, rating, log and ratio methods on a fresh
// record; call order matters there, since each check builds on the totals left by the calls before
// it.
std::unique_ptr<OnlinePlayerRecord> NewRecord() { return std::make_unique<OnlinePlayerRecord>(); }

// A record with something in every stored part.
std::unique_ptr<OnlinePlayerRecord> FilledRecord() {
  auto r = NewRecord();
  // The id's first and last bytes differ (0x01 and 0xEF), so the byte checks in the round-trip
  // test can tell big-endian from little-endian.
  r->SetStoredId(0x0110000100ABCDEFull);
  r->SetName("Tester");
  for (int32_t i = 0; i < 4; ++i) r->SetCardItem(i, 100 + i);
  for (int32_t i = 0; i < 3; ++i) {
    r->SetPanelKind(i, static_cast<uint8_t>(i + 1));
    for (int32_t j = 0; j < 3; ++j) r->SetPanelValue(i, j, 10 * i + j);
  }
  r->StampDate(2026, 12);
  r->SetClass(8, 2, -35);
  r->frame_grade = 4;
  r->word_a = 7;
  r->flag_f = 1;
  r->word_b = 8;
  r->word_c = 9;
  r->opponent_v = 0x0110000100000042ull;
  r->SetOverall(1712);
  for (int32_t k = 0; k < kNetEntries; ++k) {
    r->player_match[k][0] = k + 1;
    r->player_match[k][1] = k;
    r->player_match[k][2] = k % 3;
    // Each word encodes its own place, entry 2 word 5 being 2005, so a value read back into the
    // wrong entry or column shows as a mismatch.
    for (int32_t w = 0; w < kWRating; ++w) r->entries[k].w[w] = k * 1000 + w;
    r->entries[k].w[kWRating] = 1400 + k;
    r->entries[k].w[kWGames] = k;
    r->casual[k] = 3 * k;
    const int32_t words[6] = {1, 2, 3, 4, 5, k};
    // The modulo keeps the colour choice below 47, the value the refusal test shows the reader
    // rejecting.
    r->colours[k].Set(k % 47, words);
    // Window lengths run from 0 to 6, starting with a win: entry 5 gets win, loss, win, loss, win,
    // so count 5 and wins 3.
    for (int32_t n = 0; n < k % 7; ++n) r->windows[k].Push(n % 2 == 0);
  }
  r->select.Set(5, 43, 2, 3, true, 9, 4);
  for (int32_t row = 0; row < kMatchLogRows; row += 5) {
    for (int32_t n = 0; n < 3; ++n) r->log.Push(row, static_cast<uint16_t>(row + n));
  }
  // This row also drives max_a, which the round trip expects back as 900.
  r->log.Push(kLogMaxRowA, 900);
  for (int32_t i = 0; i < 16; ++i) r->words16[i] = 0xA0 + i;
  return r;
}

TEST(OnlinePlayerRecord, StoredFormIsItsLengthAndRoundTrips) {
  ASSERT_EQ(StoredRecordLength(4), kStoredRecordBytes);
  auto a = FilledRecord();
  const std::vector<uint8_t> bytes = a->Serialize(0x12345678u);
  // A literal size, so a change to the layout fails here even if the length constant moves with
  // it.
  ASSERT_EQ(bytes.size(), 95510u);
  // Fields at the places the format names, big-endian.
  EXPECT_EQ(bytes[3], 4);                       // version
  EXPECT_EQ(bytes[8], 0x01);                    // id, high byte first
  EXPECT_EQ(bytes[15], 0xEF);
  // 2026 is 7 * 256 + 234, so byte 136 holds 7 and byte 137 holds 234.
  EXPECT_EQ(bytes[136] << 8 | bytes[137], 2026);  // last-update year
  EXPECT_EQ(bytes[143], 8);                     // class level
  // 1712 is 0x06B0; big-endian order puts the low byte, 0xB0, last in the field.
  EXPECT_EQ(bytes[183], 1712 & 0xFF);           // overall rating
  EXPECT_EQ(bytes[95509], 0x78);                // the time of writing

  auto b = NewRecord();
  ASSERT_TRUE(b->Deserialize(bytes.data(), bytes.size()));
  EXPECT_EQ(std::memcmp(&a->stored, &b->stored, sizeof a->stored), 0);
  EXPECT_EQ(b->update_year, 2026);
  EXPECT_EQ(b->update_month, 12);
  EXPECT_EQ(b->class_level, 8u);
  EXPECT_EQ(b->class_step, 2u);
  EXPECT_EQ(b->class_points, -35);
  EXPECT_EQ(b->frame_grade, 4u);
  EXPECT_EQ(b->word_a, 7u);
  EXPECT_EQ(b->flag_f, 1);
  EXPECT_EQ(b->word_b, 8u);
  EXPECT_EQ(b->word_c, 9u);
  EXPECT_EQ(b->opponent_v, a->opponent_v);
  EXPECT_EQ(b->overall, 1712);
  EXPECT_EQ(std::memcmp(a->player_match, b->player_match, sizeof a->player_match), 0);
  for (int32_t k = 0; k < kNetEntries; ++k) {
    SCOPED_TRACE(k);
    // Entry 39's rating is the best-of value the reader refreshes.
    for (int32_t w = 0; w < kEntryWords; ++w) {
      // FilledRecord put 1439 here, but the reader works the value out again from the other
      // entries, so the two need not agree.
      if (k != kEntryAll || w != kWRating) {
        ASSERT_EQ(a->entries[k].w[w], b->entries[k].w[w]) << w;
      }
    }
    EXPECT_TRUE(a->colours[k].Equals(b->colours[k]));
    // Thirteen bytes give 104 bits, enough for the 100 results a window can hold.
    EXPECT_EQ(std::memcmp(a->windows[k].bits, b->windows[k].bits, 13), 0);
    EXPECT_EQ(a->windows[k].count, b->windows[k].count);
    EXPECT_EQ(a->windows[k].wins, b->windows[k].wins);
    EXPECT_EQ(a->casual[k], b->casual[k]);
  }
  EXPECT_EQ(b->select.chara, 5);
  EXPECT_EQ(b->select.colour, 43);
  EXPECT_EQ(b->select.packed, a->select.packed);
  EXPECT_EQ(b->select.valid, 1);
  EXPECT_EQ(std::memcmp(&a->log, &b->log, sizeof a->log), 0);
  EXPECT_EQ(b->log.max_a, 900u);
  EXPECT_EQ(std::memcmp(a->words16, b->words16, sizeof a->words16), 0);
  EXPECT_EQ(b->stored_time, 0x12345678u);
}

// Each case damages one thing in an otherwise good form. The target is marked beforehand, so a
// reader that copies fields before it finishes checking would be caught.
TEST(OnlinePlayerRecord, ShortNewerOrOutOfRangeFormsAreRefusedAndChangeNothing) {
  auto good = FilledRecord();
  const std::vector<uint8_t> bytes = good->Serialize(1);
  // The patched offsets hit the low byte of a big-endian field: writing 10 at byte 143 turns class
  // level 8 into 10, because the bytes above it are zero.
  struct Case {
    const char* what;
    size_t length;
    size_t offset;  // a byte changed, or SIZE_MAX for none
    uint8_t value;
  } cases[] = {
      {"one byte short", bytes.size() - 1, SIZE_MAX, 0},
      {"only a header", 8, SIZE_MAX, 0},
      {"version 5", bytes.size(), 3, 5},
      {"class level 10", bytes.size(), 143, 10},
      {"class step 4", bytes.size(), 151, 4},
      {"selected character 41", bytes.size(), 41512 + 3, 41},
      {"colour choice 47", bytes.size(), 41570 + 1, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy is cut first and patched second, so a patched offset must lie inside the kept
    // length; the cases here either cut or patch.
    std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length));
    if (c.offset != SIZE_MAX) b[c.offset] = c.value;
    auto r = NewRecord();
    // 1234 and level 3 differ from the 1712 and 8 in the bytes, so even a partial load would show.
    r->SetOverall(1234);
    r->class_level = 3;
    EXPECT_FALSE(r->Deserialize(b.data(), b.size()));
    EXPECT_EQ(r->overall, 1234);
    EXPECT_EQ(r->class_level, 3u);
    EXPECT_EQ(r->stored.id, 0u);
  }
}

// An old (29-character) record written field by field: characters 0..26,
// then the all-characters and random-select entries.
std::vector<uint8_t> OldRecord(uint32_t version) {
  std::vector<uint8_t> b(StoredRecordLength(version), 0);
  BeWriter w(b.data(), b.size());
  w.U32(version);
  w.U32(0);
  w.U64(77);  // id
  // These 120 bytes follow the 16 already written, which puts the year at offset 136, the same
  // place as in the current form.
  w.Zeros(16 + 4 + 36 + 64);
  w.U16(2025);
  w.U16(3);
  w.U32(8);  // class level
  w.U32(0);
  w.U32(2);  // class step
  w.U32(5);
  w.Zeros(4 + 4 + 4 + 8 + 4);
  // Version 2 and below have no overall field, so the loader has to work one out; from version 3
  // it sits at offset 180.
  if (version >= 3) w.S32(1900);  // overall
  for (int32_t i = 0; i < 29; ++i) {
    w.U32(i);
    w.U32(0);
    w.U32(0);
  }
  for (int32_t i = 0; i < 29; ++i) {
    // Points carry their old column number: column 27 holds 527 and column 28 holds 528, which
    // lets the tests see where each one lands.
    w.U32(500 + i);  // ranking points
    for (int32_t j = 0; j < 29; ++j) {
      w.U32(j == 27 ? 11 : 0);  // matches against all
      w.U32(0);
      w.U32(0);
    }
  }
  w.Zeros(29 * 29 * 4 + 29 * 29 * 8);
  // Ratings and game counts exist in version 3 alone. Character 4 gets the highest rating, and
  // character 6 a negative one to exercise the default.
  if (version == 3) {
    for (int32_t i = 0; i < 29; ++i) {
      w.S32(i == 4 ? 1800 : (i == 6 ? -5 : 1550));
      w.U32(i == 4 ? 12 : 3);
    }
  }
  VsSelectEntry sel;
  sel.SetDefault();
  sel.WriteShort(w);
  w.Zeros(29 * 14 + 29 * 22 + static_cast<size_t>(kMatchLogRows) * 204 + 8 + 64);
  if (version >= 2) {
    // Column 27, all characters, therefore holds 28.
    for (int32_t i = 0; i < 29; ++i) w.U32(i + 1);
  }
  w.U32(4242);
  // A non-fatal check, because gtest's fatal ones need a function that returns void.
  EXPECT_TRUE(w.ok());
  // Field widths and StoredRecordLength must agree to the byte, or the loader would be tested on a
  // malformed record.
  EXPECT_EQ(w.pos(), b.size());
  return b;
}

TEST(OnlinePlayerRecord, VersionTwoLoadsWithNoRatedGamesAndTheOverallFromTheBest) {
  const std::vector<uint8_t> b = OldRecord(2);
  auto r = NewRecord();
  ASSERT_TRUE(r->Deserialize(b.data(), b.size()));
  EXPECT_EQ(r->version, 3u);
  for (int32_t k = 0; k < kNetEntries; ++k) EXPECT_EQ(r->entries[k].w[kWGames], 0) << k;
  // With no rated games anywhere, the floor kInitialRating decides the result.
  EXPECT_EQ(r->overall, std::max(r->entries[kEntryAll].w[kWRating], kInitialRating));
  EXPECT_EQ(r->overall, 1500);
  // The old columns land on their new places.
  EXPECT_EQ(r->entries[26].w[kWPoints], 526);
  // Old columns 27 and 28 move to the new all-characters and random-select entries, while columns
  // up to 26 keep their index.
  EXPECT_EQ(r->entries[kEntryAll].w[kWPoints], 527);
  EXPECT_EQ(r->entries[kEntryRandom].w[kWPoints], 528);
  // The opponent index inside an entry is moved in the same way as the entry index.
  EXPECT_EQ(r->entries[3].w[kWMatches + kEntryAll], 11);
  // Entry 30 has no column in the old layout, so it must come out zero, not as a stray neighbour.
  EXPECT_EQ(r->entries[30].w[kWPoints], 0);
  EXPECT_EQ(r->player_match[kEntryRandom][0], 28);
  EXPECT_EQ(r->casual[kEntryAll], 28);
  EXPECT_EQ(r->casual[30], 0);
  EXPECT_EQ(r->stored_time, 4242u);
  EXPECT_EQ(r->class_step, 2u);
  // One byte short of its own layout is refused.
  auto s = NewRecord();
  EXPECT_FALSE(s->Deserialize(b.data(), b.size() - 1));
}

TEST(OnlinePlayerRecord, VersionThreeKeepsItsRatingsAndVersionZeroDropsTheClassStep) {
  const std::vector<uint8_t> b3 = OldRecord(3);
  auto r = NewRecord();
  ASSERT_TRUE(r->Deserialize(b3.data(), b3.size()));
  // A stored overall is kept as it is, even though the best character rating here is 1800.
  EXPECT_EQ(r->overall, 1900);
  EXPECT_EQ(r->entries[4].w[kWRating], 1800);
  EXPECT_EQ(r->entries[4].w[kWGames], 12);
  EXPECT_EQ(r->entries[6].w[kWRating], 1500);  // negative became the default
  EXPECT_EQ(r->entries[kEntryAll].w[kWRating], 1800);
  EXPECT_EQ(r->entries[33].w[kWRating], 1500);
  EXPECT_EQ(r->entries[33].w[kWGames], 0);

  const std::vector<uint8_t> b0 = OldRecord(0);
  auto z = NewRecord();
  ASSERT_TRUE(z->Deserialize(b0.data(), b0.size()));
  // OldRecord writes step 2 for this version too, so the zero comes from the upgrade.
  EXPECT_EQ(z->class_step, 0u);
  EXPECT_EQ(z->casual[kEntryAll], 0);
  EXPECT_EQ(z->version, 3u);
}

// A counter at -1 must survive wins and losses, while its neighbours in the same call still count.
TEST(OnlinePlayerRecord, FrozenCountersStayFrozen) {
  auto r = NewRecord();
  r->entries[4].w[kWMatches + 7] = -1;
  r->entries[4].w[kWWins + 7] = -1;
  r->entries[4].w[kWStreak + 7] = -1;
  r->player_match[4][0] = -1;
  r->casual[4] = -1;
  for (int32_t i = 0; i < 5; ++i) {
    r->AddRankStats(4, false, 7, false, true, 2026, 1);
    r->AddPlayerMatchStats(4, true);
    r->AddCasual(4);
  }
  EXPECT_EQ(r->entries[4].w[kWMatches + 7], -1);
  EXPECT_EQ(r->entries[4].w[kWWins + 7], -1);
  EXPECT_EQ(r->entries[4].w[kWStreak + 7], -1);
  EXPECT_EQ(r->player_match[4][0], -1);
  EXPECT_EQ(r->casual[4], -1);
  // The counters beside them did count.
  EXPECT_EQ(r->entries[4].w[kWMatches + kEntryAll], 5);
  EXPECT_EQ(r->entries[kEntryAll].w[kWMatches + 7], 5);
  EXPECT_EQ(r->casual[kEntryAll], 5);
  // A loss normally sets the streak to 0; a frozen one must not be reset either.
  r->AddRankStats(4, false, 7, false, false, 2026, 1);
  EXPECT_EQ(r->entries[4].w[kWStreak + 7], -1);
}

TEST(OnlinePlayerRecord, RankStatisticsCountStreaksMonthsAndWindows) {
  auto r = NewRecord();
  r->StampDate(2026, 11);
  r->AddRankStats(3, true, 9, true, true, 2026, 11);
  r->AddRankStats(3, true, 9, true, true, 2026, 11);
  // These references look into the record itself, so later checks see each new AddRankStats call.
  const OnlineCharaEntry& c = r->entries[3];
  const OnlineCharaEntry& all = r->entries[kEntryAll];
  const OnlineCharaEntry& rnd = r->entries[kEntryRandom];
  EXPECT_EQ(c.w[kWMatches + 9], 2);
  EXPECT_EQ(c.w[kWMatches + kEntryAll], 2);
  EXPECT_EQ(c.w[kWWins + kEntryRandom], 2);
  EXPECT_EQ(all.w[kWWins + 9], 2);
  EXPECT_EQ(rnd.w[kWMatches + kEntryRandom], 2);
  EXPECT_EQ(c.w[kWBestStreak + 9], 2);
  EXPECT_EQ(rnd.w[kWStreak + kEntryRandom], 2);
  EXPECT_EQ(c.w[kWMonthMatches + kEntryAll], 2);
  r->AddRankStats(3, true, 9, true, false, 2026, 11);
  EXPECT_EQ(c.w[kWStreak + 9], 0);
  EXPECT_EQ(c.w[kWBestStreak + 9], 2);
  EXPECT_EQ(r->windows[3].count, 3u);
  EXPECT_EQ(r->windows[3].wins, 2u);
  // Bit 0 is the newest result, the loss just added; bit 1 is the win before it.
  EXPECT_FALSE(r->windows[3].Bit(0));
  EXPECT_TRUE(r->windows[kEntryAll].Bit(1));
  // A new month starts the monthly tables again.
  r->AddRankStats(3, false, 9, false, true, 2026, 12);
  EXPECT_EQ(c.w[kWMonthMatches + 9], 1);
  // The change of month cleared the earlier random-select counts, and this match had both random
  // flags off, so nothing was added back.
  EXPECT_EQ(c.w[kWMonthMatches + kEntryRandom], 0);
  EXPECT_EQ(c.w[kWMatches + 9], 4);
  // The window keeps 100 results at most.
  for (int32_t i = 0; i < 150; ++i) r->windows[5].Push(true);
  EXPECT_EQ(r->windows[5].count, 100u);
  EXPECT_EQ(r->windows[5].wins, 100u);
}

TEST(OnlinePlayerRecord, RankingPointsAndTheBestOfValue) {
  auto r = NewRecord();
  r->SetRankingPoints(4, 900);
  r->SetRankingPoints(kEntryRandom, 1200);
  EXPECT_EQ(r->entries[kEntryAll].w[kWPoints], 1200);
  // Lowering the top entry must bring the best-of points down again: 1200 gives way to 900, so the
  // value is worked out afresh.
  r->SetRankingPoints(kEntryRandom, 10);
  EXPECT_EQ(r->entries[kEntryAll].w[kWPoints], 900);
  // Characters without games do not count for the best-of rating.
  r->SetCharaRating(2, 1900);
  // -1 marks that no character with games has a rating yet.
  EXPECT_EQ(r->entries[kEntryAll].w[kWRating], -1);
  r->RaiseGames(2);
  r->SetCharaRating(2, 1900);
  EXPECT_EQ(r->entries[kEntryAll].w[kWRating], 1900);
  r->RaiseGames(kEntryRandom);
  r->SetCharaRating(kEntryRandom, 1900);  // a tie goes to random select
  EXPECT_EQ(r->entries[kEntryAll].w[kWRating], 1900);
  r->SetCharaRating(3, -20);
  // A negative rating set directly is raised to 0, whereas a negative one in an old record loads
  // as 1500.
  EXPECT_EQ(r->entries[3].w[kWRating], 0);
  r->SetOverall(-4);
  EXPECT_EQ(r->overall, 0);
}

TEST(OnlinePlayerRecord, MatchLogSlidesAndTheFilterPacks) {
  MatchLog log;
  for (int32_t i = 1; i <= 105; ++i) log.Push(kLogResult, static_cast<uint16_t>(i % 3));
  uint32_t sum = 0;
  for (uint16_t v : log.slot[kLogResult]) sum += v;
  // The running total must drop what slides out as well as add what comes in.
  EXPECT_EQ(log.total[kLogResult], sum);
  EXPECT_EQ(log.slot[kLogResult][0], 105 % 3);
  log.Push(kLogMaxRowB, 70);
  log.Push(kLogMaxRowB, 20);
  // A maximum row keeps the highest value pushed, so the later 20 does not replace 70.
  EXPECT_EQ(log.max_b, 70u);

  MatchLog src;
  // Oldest first: the last push, i = 19, ends in slot 0 with result 1, and i = 18 in slot 1 with
  // result 0.
  for (int32_t i = 0; i < 20; ++i) {
    src.Push(kLogYear, 2026);
    src.Push(kLogMonth, static_cast<uint16_t>(i < 10 ? 11 : 12));
    src.Push(kLogResult, static_cast<uint16_t>(i % 2));
  }
  auto r = NewRecord();
  MatchLogFilter f;
  f.date_kind = 1;
  f.result_kind = 1;
  MatchLog_Filter(f, src, 2026, 12, 1, nullptr, r.get());
  // Slots 0..9 are December; won (0) is every odd slot there.
  EXPECT_EQ(r->log.total[kLogYear], 5u * 2026);
  // The five kept matches are packed into slots 0 to 4, leaving slot 5 empty.
  EXPECT_EQ(r->log.slot[kLogYear][5], 0);
  // The date and result filters stay set, so the count filter narrows the same five wins: kind 2
  // leaves one, kind 3 none.
  f.count_kind = 2;
  MatchLog_Filter(f, src, 2026, 12, 1, nullptr, r.get());
  EXPECT_EQ(r->log.total[kLogYear], 2026u);
  f.count_kind = 3;
  MatchLog_Filter(f, src, 2026, 12, 1, nullptr, r.get());
  EXPECT_EQ(r->log.total[kLogYear], 0u);
}

TEST(OnlinePlayerRecord, DisconnectRatio) {
  auto r = NewRecord();
  EXPECT_FALSE(r->IsOverRatio());
  r->SetDisconnectCount(19);
  r->SetMatchCount(99);
  EXPECT_FALSE(r->IsOverRatio());
  r->RaiseDisconnectCount();
  // The twentieth disconnect reaches the limit at 99 matches; reaching it counts as over, as 30 of
  // 150 does below.
  EXPECT_TRUE(r->IsOverRatio());
  r->SetMatchCount(150);  // 2 x 15 = 30
  EXPECT_FALSE(r->IsOverRatio());
  r->SetDisconnectCount(30);
  EXPECT_TRUE(r->IsOverRatio());
  r->SetDisconnectCount(-3);
  // The count is unsigned, so a negative input has to become 0 instead of wrapping to a huge
  // number.
  EXPECT_EQ(r->disconnect_count, 0u);
}

}  // namespace record_test
}  // namespace online
