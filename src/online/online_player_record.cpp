/*
 * Keeps one player's online record, updates its counters after matches and converts it to and from
 * its stored bytes. Serialize writes the current layout in one fixed order; Deserialize reads the
 * same order, spreads the older, smaller layouts over the present entries, repairs what it can and
 * replaces the record only at the end. StoredRecordLength has to agree with both, so a change to
 * the format touches all three. In the tables the kEntryAll entry sums up the others, and a
 * counter at -1 stays there.
 */
#include "online/online_player_record.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "online/standing_bytes.h"

namespace online {

namespace {

// The older layout kept 29 entries and 29 opponent columns: characters
// 0..26, then the all-characters and the random-select entry.
constexpr int32_t kOldEntries = 29;
constexpr int32_t kOldCharas = 27;
// Old indexes 0 to 26 keep their place, 27 becomes kEntryAll and 28 becomes kEntryRandom. Entries
// the old layout did not have receive nothing and keep their cleared values.
int32_t OldIndex(int32_t i) { return i < kOldCharas ? i : (i == kOldCharas ? kEntryAll : kEntryRandom); }

constexpr size_t kSummaryBytes = 8 + 16 + 4 + 36 + 64;  // id, items, kinds + pad, values, name
// After the summary come the date (4), the four class and grade words (16), word_a (4), flag_f
// with three padding bytes (4), word_b (4), opponent_v (8) and word_c (4), 172 bytes in all. The
// overall rating is left out because versions before 3 do not store it.
constexpr size_t kProfileHeadBytes = kSummaryBytes + 4 + 16 + 4 + 4 + 4 + 8 + 4;  // through word C
// Count, wins, 13 bytes of result bits and one padding byte; 13 bytes give 104 bits, room for the
// 100 results counted.
constexpr size_t kWindowBytes = 4 + 4 + 13 + 1;
constexpr size_t kLogBytes = static_cast<size_t>(kMatchLogRows) * (kMatchLogSlots * 2 + 4) + 8;

size_t TableBytes(int32_t n) {
  const size_t e = static_cast<size_t>(n);
  // The terms follow the writing order: player match triples, then points with matches, wins and
  // streaks by opponent, then best streaks, then the monthly pairs. For 29 entries that is 348 +
  // 10208 + 3364 + 6728 = 20648 bytes. Ratings and game counts are added by the caller, as only
  // version 3 and later have them.
  return e * 12 + e * (4 + e * 12) + e * e * 4 + e * e * 8;
}

void RaiseU64(uint64_t* v) {
  // Stops at the largest signed 64-bit value, so the count still fits where it is taken as signed.
  if (*v < static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) ++*v;
}

void Freeze(int32_t* v, int32_t value) {
  // Sets the value unless the counter is at -1, which RaiseCounter leaves alone as well.
  if (*v != -1) *v = value;
}

void ReadSummary(BeReader& r, StoredSummary* s) {
  s->id = r.U64();
  for (uint32_t& v : s->card_items) v = r.U32();
  for (uint8_t& k : s->panel_kinds) k = static_cast<uint8_t>(r.U8());
  r.Skip(1);
  for (auto& panel : s->panel_values) {
    for (uint32_t& v : panel) v = r.U32();
  }
  r.Bytes(s->name, sizeof s->name);
  // The stored bytes may lack a terminator, so the last one is forced to zero.
  s->name[sizeof s->name - 1] = '\0';
}

void WriteSummary(BeWriter& w, const StoredSummary& s) {
  w.U64(s.id);
  for (uint32_t v : s.card_items) w.U32(v);
  for (uint8_t k : s.panel_kinds) w.U8(k);
  w.U8(0);
  for (const auto& panel : s.panel_values) {
    for (uint32_t v : panel) w.U32(v);
  }
  w.Bytes(s.name, sizeof s.name);
}

void ClearEntryForUpgrade(OnlineCharaEntry* e) {
  *e = OnlineCharaEntry();
  // Versions before 3 store no ratings, so this starting value is what their entries keep after
  // reading.
  e->w[kWRating] = kInitialRating;
}

}  // namespace

void RaiseCounter(int32_t* v) {
  // Stopping at the maximum keeps a counter from overflowing into negative values, where -1 has
  // its own meaning.
  if (*v != -1 && *v != std::numeric_limits<int32_t>::max()) ++*v;
}

NetIdRecord MakeNetIdRecord(uint64_t id) {
  NetIdRecord r;
  r.valid = 1;
  r.id = id;
  std::snprintf(r.text, sizeof r.text, "%" PRIu64, id);
  return r;
}

size_t StoredRecordLength(uint32_t version) {
  // A newer version has no known layout; the 0 makes Deserialize refuse it.
  if (version > static_cast<uint32_t>(kStoredRecordVersion)) return 0;
  const bool v4 = version == 4;
  const int32_t n = v4 ? kNetEntries : kOldEntries;
  // The first 8 bytes are the version and the header word, and the 4 added from version 3 on are
  // the overall rating. The rating and games pairs also begin with version 3, the casual counts
  // with version 2, and the last 4 bytes are the time.
  size_t len = 8 + kProfileHeadBytes + (version >= 3 ? 4 : 0) + TableBytes(n);
  if (version >= 3) len += static_cast<size_t>(n) * 8;
  len += kSelectShortBytes + static_cast<size_t>(n) * (kColourChoiceBytes + kWindowBytes) + kLogBytes + 64;
  if (version >= 2) len += static_cast<size_t>(n) * 4;
  return len + 4;
}

// ---- result windows and the match log

void ResultWindow::Push(bool won) {
  // Bit 0 of the first byte is the newest result. The loop runs from the last byte down so that
  // each byte takes the top bit of its lower neighbour before that one is shifted. With bits[0] at
  // 0x81, a win carries 1 into bits[1] and leaves 0x03.
  for (int32_t i = static_cast<int32_t>(sizeof bits) - 1; i >= 0; --i) {
    const uint8_t carry = i > 0 ? static_cast<uint8_t>(bits[i - 1] >> 7) : 0;
    bits[i] = static_cast<uint8_t>(bits[i] << 1 | carry);
  }
  bits[0] = static_cast<uint8_t>((bits[0] & 0xFE) | (won ? 1 : 0));
  if (count < 100) ++count;
  Recount();
}

void ResultWindow::Recount() {
  // Counts from the bits rather than adjusting the old number, so a win pushed beyond the
  // hundredth place drops out by itself.
  wins = 0;
  for (int32_t i = 0; i < 100; ++i) wins += Bit(i) ? 1 : 0;
}

void MatchLog::Recount(int32_t row) {
  uint32_t sum = 0;
  for (uint16_t v : slot[row]) sum += v;
  total[row] = sum;
}

void MatchLog::RecountAll() {
  for (int32_t r = 0; r < kMatchLogRows; ++r) Recount(r);
}

uint32_t MatchLog::RowMax(int32_t row) const {
  uint16_t m = 0;
  for (uint16_t v : slot[row]) m = std::max(m, v);
  return m;
}

void MatchLog::Push(int32_t row, uint16_t value) {
  if (row < 0 || row >= kMatchLogRows) return;
  uint16_t* s = slot[row];
  // A total smaller than the slot about to drop cannot be right, and the unsigned subtraction
  // below could wrap. Recounting brings it back in line with the slots first.
  if (total[row] < s[kMatchLogSlots - 1]) Recount(row);
  const uint16_t dropped = s[kMatchLogSlots - 1];
  // Slot 0 is the newest, so everything moves one place up and the last value falls out; the
  // regions overlap, which memmove allows.
  std::memmove(s + 1, s, sizeof(uint16_t) * (kMatchLogSlots - 1));
  s[0] = value;
  total[row] = total[row] + value - dropped;
  // The dropped value may have been the maximum, so the whole row is searched again.
  if (row == kLogMaxRowA) max_a = RowMax(row);
  if (row == kLogMaxRowB) max_b = RowMax(row);
}

void MatchLog::Set(int32_t row, int32_t slot_index, uint16_t value) {
  if (row < 0 || row >= kMatchLogRows || slot_index < 0 || slot_index >= kMatchLogSlots) return;
  // Moves the total by the difference: replacing 4 with 9 raises it by 5. The old value must
  // therefore be read before the slot is written.
  total[row] = total[row] + value - slot[row][slot_index];
  slot[row][slot_index] = value;
}

// ---- the record

OnlinePlayerRecord::OnlinePlayerRecord() {
  select.FullClear();
  select.NetMemberStatus_Reset();
  Reset();
}

void OnlinePlayerRecord::Reset() {
  disconnect_count = 0;
  match_count = 0;
  match_filter = 0;
  loader_words[0] = loader_words[1] = 0;
  word15 = 0xFFFFFFFFu;
  select.NetMemberStatus_Reset();
  for (CNetMemberId& c : colours) c.Clear();
  for (ResultWindow& w : windows) w = ResultWindow();
  log.Clear();
  summary = MemberSummary();
  std::memset(words16, 0, sizeof words16);
  // ResetStats also serves alone: it leaves the disconnect and match counts, filter, colours,
  // windows, log and summary as they are, which is why they are cleared above.
  ResetStats();
}

void OnlinePlayerRecord::ResetStats() {
  version = 0;
  header_word = 0;
  stored = StoredSummary();
  update_year = update_month = 0;
  class_level = 0;
  class_points = 0;
  class_step = 0;
  frame_grade = 0;
  session_words[0] = session_words[1] = 0;
  word_a = 0;
  flag_f = 0;
  word_b = 0;
  word_c = 0;
  opponent_v = 0;
  std::memset(player_match, 0, sizeof player_match);
  for (OnlineCharaEntry& e : entries) {
    e = OnlineCharaEntry();
    e.w[kWRating] = kInitialRating;
  }
  std::memset(casual, 0, sizeof casual);
  stored_time = 0;
  overall = kInitialRating;
  loader_words[0] = loader_words[1] = 0;
  select.ResetWithReady();
}

void OnlinePlayerRecord::CopyFrom(const OnlinePlayerRecord& o) {
  // Copies field by field, with colours going through Assign and select through CopyShort, while
  // word15 keeps its own value here. A new field has to be added by hand to be copied.
  disconnect_count = o.disconnect_count;
  match_count = o.match_count;
  match_filter = o.match_filter;
  summary = o.summary;
  version = o.version;
  header_word = o.header_word;
  stored = o.stored;
  update_year = o.update_year;
  update_month = o.update_month;
  class_level = o.class_level;
  class_points = o.class_points;
  class_step = o.class_step;
  frame_grade = o.frame_grade;
  std::memcpy(session_words, o.session_words, sizeof session_words);
  word_a = o.word_a;
  flag_f = o.flag_f;
  word_b = o.word_b;
  word_c = o.word_c;
  opponent_v = o.opponent_v;
  overall = o.overall;
  std::memcpy(player_match, o.player_match, sizeof player_match);
  for (int32_t k = 0; k < kNetEntries; ++k) {
    entries[k] = o.entries[k];
    colours[k].Assign(o.colours[k]);
    windows[k] = o.windows[k];
  }
  std::memcpy(casual, o.casual, sizeof casual);
  stored_time = o.stored_time;
  std::memcpy(loader_words, o.loader_words, sizeof loader_words);
  select.CopyShort(o.select);
  log = o.log;
  std::memcpy(words16, o.words16, sizeof words16);
}

void OnlinePlayerRecord::RaiseDisconnectCount() { RaiseU64(&disconnect_count); }
void OnlinePlayerRecord::RaiseMatchCount() { RaiseU64(&match_count); }

bool OnlinePlayerRecord::IsOverRatio() const {
  const uint64_t d = disconnect_count;
  const uint64_t m = match_count;
  // The limit is two for each full ten matches, or 20 below 100 matches. With 259 matches the
  // division gives 25 and the limit is 50, so 50 disconnects are over and 49 are not.
  const uint64_t t = m >= 100 ? 2 * (m / 10) : 20;
  return d != 0 && d >= t;
}

void OnlinePlayerRecord::SetStoredId(uint64_t id) {
  // This setter and those down to SetPanelValue write summary and stored together, because
  // Serialize saves only stored.
  summary.id = id;
  stored.id = id;
}

void OnlinePlayerRecord::SetName(const char* name) {
  std::memset(summary.name, 0, sizeof summary.name);
  // A null name leaves an empty one. Longer names are cut one byte short of the array, so the
  // zeros set above always end the text.
  if (name != nullptr) std::memcpy(summary.name, name, strnlen(name, sizeof summary.name - 1));
  std::memcpy(stored.name, summary.name, sizeof stored.name);
}

void OnlinePlayerRecord::SetCardItem(int32_t i, uint32_t v) {
  if (i < 0 || i >= 4) return;
  summary.card_items[i] = v;
  stored.card_items[i] = v;
}

void OnlinePlayerRecord::SetPanelKind(int32_t i, uint8_t kind) {
  if (i < 0 || i >= 3) return;
  summary.panel_kinds[i] = kind;
  stored.panel_kinds[i] = kind;
}

void OnlinePlayerRecord::SetPanelValue(int32_t panel, int32_t i, uint32_t v) {
  if (panel < 0 || panel >= 3 || i < 0 || i >= 3) return;
  summary.panel_values[panel][i] = v;
  stored.panel_values[panel][i] = v;
}

void OnlinePlayerRecord::SetClass(uint32_t level, uint32_t step, int32_t points) {
  class_level = level;
  class_step = step;
  class_points = points;
}

void OnlinePlayerRecord::SetRankingPoints(int32_t k, int32_t value) {
  if (k < 0 || k >= kNetEntries) return;
  entries[k].w[kWPoints] = value;
  int32_t best = entries[0].w[kWPoints];
  for (int32_t i = 1; i < kNetCharas; ++i) best = std::max(best, entries[i].w[kWPoints]);
  // The all entry holds the best points, not a sum: characters at 300 and 500 with random at 400
  // give 500. A value set directly on kEntryAll is replaced here.
  entries[kEntryAll].w[kWPoints] = std::max(best, entries[kEntryRandom].w[kWPoints]);
}

void OnlinePlayerRecord::RefreshBest() {
  // Only entries with games played count, so an unplayed entry's starting rating cannot become the
  // best. If none has been played, the all entry ends at -1.
  int32_t best = -1;
  for (int32_t i = 0; i < kNetCharas; ++i) {
    const OnlineCharaEntry& e = entries[i];
    if (e.w[kWGames] != 0 && e.w[kWRating] >= 0 && e.w[kWRating] > best) best = e.w[kWRating];
  }
  const OnlineCharaEntry& r = entries[kEntryRandom];
  if (r.w[kWGames] != 0 && r.w[kWRating] >= 0 && r.w[kWRating] >= best) best = r.w[kWRating];
  entries[kEntryAll].w[kWRating] = best;
}

void OnlinePlayerRecord::SetCharaRating(int32_t k, int32_t value) {
  if (k < 0 || k >= kNetEntries) return;
  // Negative ratings are stored as 0. RefreshBest skips an entry without games, so the new rating
  // reaches the all entry only if the game count is already raised.
  entries[k].w[kWRating] = std::max(value, 0);
  RefreshBest();
}

void OnlinePlayerRecord::RaiseGames(int32_t k) {
  if (k >= 0 && k < kNetEntries) RaiseCounter(&entries[k].w[kWGames]);
}

void OnlinePlayerRecord::ResetAllRatings() {
  for (OnlineCharaEntry& e : entries) {
    e.w[kWRating] = kInitialRating;
    e.w[kWGames] = 0;
  }
  overall = kInitialRating;
  // With all game counts at 0 this leaves the all entry at -1, while overall holds the starting
  // rating.
  RefreshBest();
}

void OnlinePlayerRecord::AddRankStats(int32_t c, bool own_random, int32_t o, bool opponent_random, bool won,
                                      int32_t year, int32_t month) {
  // Each result goes to the character's entry and the all entry, and to the random entry too if
  // the player chose at random. Within an entry it counts in the opponent's column and the all
  // column, plus the random column if the opponent chose at random. Character 3 beating a randomly
  // chosen 5 thus raises columns 5, all and random in entries 3 and all. Matches, streaks and
  // monthly counters follow the same pattern.
  if (c < 0 || c >= kNetEntries || o < 0 || o >= kNetEntries) return;
  OnlineCharaEntry& ec = entries[c];
  OnlineCharaEntry& ea = entries[kEntryAll];
  OnlineCharaEntry& er = entries[kEntryRandom];
  const bool both = own_random && opponent_random;
  // Matches and wins by opponent.
  auto count = [&](OnlineCharaEntry& e, int32_t j) {
    RaiseCounter(&e.w[kWMatches + j]);
    if (won) RaiseCounter(&e.w[kWWins + j]);
  };
  count(ec, o);
  count(ec, kEntryAll);
  count(ea, kEntryAll);
  count(ea, o);
  if (own_random) {
    count(er, o);
    count(er, kEntryAll);
  }
  if (opponent_random) {
    count(ec, kEntryRandom);
    count(ea, kEntryRandom);
  }
  if (both) count(er, kEntryRandom);
  // Win streaks.
  auto streak = [&](OnlineCharaEntry& e, int32_t j) {
    int32_t& cur = e.w[kWStreak + j];
    if (won) {
      RaiseCounter(&cur);
      int32_t& best = e.w[kWBestStreak + j];
      // The best streak is compared after the current one is raised, so it includes this win; a
      // loss clears only the current streak.
      if (best != -1) best = std::max(best, cur);
    } else {
      Freeze(&cur, 0);
    }
  };
  for (OnlineCharaEntry* e : {&ec, &ea}) {
    streak(*e, o);
    streak(*e, kEntryAll);
    if (opponent_random) streak(*e, kEntryRandom);
  }
  if (own_random) {
    streak(er, o);
    streak(er, kEntryAll);
  }
  if (both) streak(er, kEntryRandom);
  // This month's counters: a new month starts them again.
  if (update_year != 0 && (year != update_year || month != update_month)) {
    for (OnlineCharaEntry& e : entries) {
      // Clears all from the monthly matches up to the rating, which relies on the monthly blocks
      // lying directly before kWRating in the array.
      std::fill(e.w + kWMonthMatches, e.w + kWRating, 0);
    }
  }
  auto monthly = [&](OnlineCharaEntry& e, int32_t j) {
    RaiseCounter(&e.w[kWMonthMatches + j]);
    if (won) RaiseCounter(&e.w[kWMonthWins + j]);
  };
  for (OnlineCharaEntry* e : {&ec, &ea}) {
    monthly(*e, o);
    monthly(*e, kEntryAll);
    if (opponent_random) monthly(*e, kEntryRandom);
  }
  if (own_random) {
    monthly(er, o);
    monthly(er, kEntryAll);
  }
  if (both) monthly(er, kEntryRandom);
  windows[c].Push(won);
  // The test keeps one result from being pushed twice when c is the all entry itself.
  if (c != kEntryAll) windows[kEntryAll].Push(won);
}

void OnlinePlayerRecord::AddPlayerMatchStats(int32_t c, bool won) {
  if (c < 0 || c >= kNetEntries) return;
  for (int32_t k : {c, kEntryAll}) {
    // Column 0 counts matches, 1 wins and 2 the current win streak, which a loss sets back to 0.
    RaiseCounter(&player_match[k][0]);
    if (won) {
      RaiseCounter(&player_match[k][1]);
      RaiseCounter(&player_match[k][2]);
    } else {
      Freeze(&player_match[k][2], 0);
    }
    // When c is the all entry the list names it twice; leaving here counts the match once.
    if (c == kEntryAll) break;
  }
}

void OnlinePlayerRecord::AddCasual(int32_t c, bool with_total) {
  if (c < 0 || c >= kNetEntries) return;
  RaiseCounter(&casual[c]);
  if (with_total && c != kEntryAll) RaiseCounter(&casual[kEntryAll]);
}

void OnlinePlayerRecord::StampDate(int32_t year, int32_t month) {
  // AddRankStats compares its date with this stamp, so stamp after it: stamping first would hide
  // the change of month and last month's counters would go on.
  update_year = static_cast<uint16_t>(year);
  update_month = static_cast<uint16_t>(month);
}

// ---- the stored format

void OnlinePlayerRecord::WriteProfileSection(BeWriter& w) const {
  // The order of these writes is the version 4 layout, and ReadProfileSection must take the fields
  // back in the same order and widths.
  WriteSummary(w, stored);
  w.U16(update_year);
  w.U16(update_month);
  w.U32(class_level);
  w.S32(class_points);
  w.U32(class_step);
  w.U32(frame_grade);
  w.U32(word_a);
  w.U8(flag_f);
  // Three zero bytes pad flag_f to four; the reader skips them.
  w.U8(0);
  w.U16(0);
  w.U32(word_b);
  w.U64(opponent_v);
  w.U32(word_c);
  w.S32(overall);
  for (const auto& t : player_match) {
    for (int32_t v : t) w.S32(v);
  }
  for (const OnlineCharaEntry& e : entries) {
    w.S32(e.w[kWPoints]);
    for (int32_t j = 0; j < kNetEntries; ++j) {
      // The three values are stored side by side for each opponent, though in memory each kind has
      // its own block.
      w.S32(e.w[kWMatches + j]);
      w.S32(e.w[kWWins + j]);
      w.S32(e.w[kWStreak + j]);
    }
  }
  for (const OnlineCharaEntry& e : entries) {
    for (int32_t j = 0; j < kNetEntries; ++j) w.S32(e.w[kWBestStreak + j]);
  }
  for (const OnlineCharaEntry& e : entries) {
    for (int32_t j = 0; j < kNetEntries; ++j) {
      w.S32(e.w[kWMonthMatches + j]);
      w.S32(e.w[kWMonthWins + j]);
    }
  }
  for (const OnlineCharaEntry& e : entries) {
    w.S32(e.w[kWRating]);
    w.S32(e.w[kWGames]);
  }
  select.WriteShort(w);
}

bool OnlinePlayerRecord::ReadProfileSection(BeReader& r, uint32_t v) {
  ReadSummary(r, &stored);
  update_year = static_cast<uint16_t>(r.U16());
  update_month = static_cast<uint16_t>(r.U16());
  class_level = r.U32();
  class_points = r.S32();
  class_step = r.U32();
  frame_grade = r.U32();
  word_a = r.U32();
  flag_f = static_cast<uint8_t>(r.U8());
  r.Skip(3);
  word_b = r.U32();
  opponent_v = r.U64();
  word_c = r.U32();
  // Older data has no bytes for this field; reading it anyway would shift everything after it.
  overall = v >= 3 ? r.S32() : kInitialRating;
  if (v == 4) {
    for (auto& t : player_match) {
      for (int32_t& x : t) x = r.S32();
    }
    for (OnlineCharaEntry& e : entries) {
      e.w[kWPoints] = r.S32();
      for (int32_t j = 0; j < kNetEntries; ++j) {
        e.w[kWMatches + j] = r.S32();
        e.w[kWWins + j] = r.S32();
        e.w[kWStreak + j] = r.S32();
      }
    }
    for (OnlineCharaEntry& e : entries) {
      for (int32_t j = 0; j < kNetEntries; ++j) e.w[kWBestStreak + j] = r.S32();
    }
    for (OnlineCharaEntry& e : entries) {
      for (int32_t j = 0; j < kNetEntries; ++j) {
        e.w[kWMonthMatches + j] = r.S32();
        e.w[kWMonthWins + j] = r.S32();
      }
    }
    for (OnlineCharaEntry& e : entries) {
      e.w[kWRating] = r.S32();
      e.w[kWGames] = r.S32();
    }
  } else {
    std::memset(player_match, 0, sizeof player_match);
    // The old tables fill just 29 entries and columns, so the rest must be cleared first or they
    // would keep what the record held before.
    for (OnlineCharaEntry& e : entries) ClearEntryForUpgrade(&e);
    for (int32_t i = 0; i < kOldEntries; ++i) {
      for (int32_t& x : player_match[OldIndex(i)]) x = r.S32();
    }
    for (int32_t i = 0; i < kOldEntries; ++i) {
      OnlineCharaEntry& e = entries[OldIndex(i)];
      e.w[kWPoints] = r.S32();
      for (int32_t j = 0; j < kOldEntries; ++j) {
        const int32_t c = OldIndex(j);
        e.w[kWMatches + c] = r.S32();
        e.w[kWWins + c] = r.S32();
        e.w[kWStreak + c] = r.S32();
      }
    }
    for (int32_t i = 0; i < kOldEntries; ++i) {
      for (int32_t j = 0; j < kOldEntries; ++j) entries[OldIndex(i)].w[kWBestStreak + OldIndex(j)] = r.S32();
    }
    for (int32_t i = 0; i < kOldEntries; ++i) {
      for (int32_t j = 0; j < kOldEntries; ++j) {
        entries[OldIndex(i)].w[kWMonthMatches + OldIndex(j)] = r.S32();
        entries[OldIndex(i)].w[kWMonthWins + OldIndex(j)] = r.S32();
      }
    }
    // Versions 0 to 2 have no rating table and keep the starting rating set by the clearing above.
    if (v == 3) {
      for (int32_t i = 0; i < kOldEntries; ++i) {
        entries[OldIndex(i)].w[kWRating] = r.S32();
        entries[OldIndex(i)].w[kWGames] = r.S32();
      }
    }
  }
  if (!select.ReadShort(r)) return false;
  // Indexes further on: the class table's row and column, the icon, the
  // frame-rate grade.
  return r.ok() && class_level <= 9 && class_step <= 3 && class_points >= -100 && class_points <= 100 &&
         frame_grade <= 5;
}

size_t OnlinePlayerRecord::Serialize(uint8_t* out, size_t size, uint32_t server_time) const {
  // Nothing is written into a buffer that is too small; 0 also reports a writer that failed on the
  // way.
  if (size < kStoredRecordBytes) return 0;
  std::memset(out, 0, kStoredRecordBytes);
  BeWriter w(out, size);
  // The current version is written whatever version the record was read from, since the layout
  // below is always the current one. The header word is saved as 0.
  w.U32(kStoredRecordVersion);
  w.U32(0);
  WriteProfileSection(w);
  for (const CNetMemberId& c : colours) c.Write(w);
  for (const ResultWindow& win : windows) {
    w.U32(win.count);
    w.U32(win.wins);
    w.Bytes(win.bits, sizeof win.bits);
    w.U8(0);
  }
  for (int32_t row = 0; row < kMatchLogRows; ++row) {
    for (uint16_t v : log.slot[row]) w.U16(v);
    w.U32(log.total[row]);
  }
  w.U32(log.max_a);
  w.U32(log.max_b);
  for (uint32_t v : words16) w.U32(v);
  for (int32_t v : casual) w.S32(v);
  w.U32(server_time);
  return w.ok() ? w.pos() : 0;
}

std::vector<uint8_t> OnlinePlayerRecord::Serialize(uint32_t server_time) const {
  std::vector<uint8_t> out(kStoredRecordBuffer, 0);
  // Shrinks the buffer to the bytes written, so a failure gives an empty vector.
  out.resize(Serialize(out.data(), out.size(), server_time));
  return out;
}

bool OnlinePlayerRecord::Deserialize(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 8) return false;
  BeReader r(data, std::min(size, kStoredRecordBuffer));
  const uint32_t v = r.U32();
  const size_t need = StoredRecordLength(v);
  // Data longer than its version needs is accepted and the excess ignored.
  if (need == 0 || size < need) return false;
  // Read into a copy: a record refused half-way leaves this one as it was.
  auto t = std::make_unique<OnlinePlayerRecord>(*this);
  t->version = v;
  t->header_word = r.U32();
  if (!t->ReadProfileSection(r, v)) return false;
  const int32_t n = v == 4 ? kNetEntries : kOldEntries;
  // An old layout fills fewer places than there are, so all are emptied first.
  for (int32_t k = 0; k < kNetEntries; ++k) {
    t->colours[k].Clear();
    t->windows[k] = ResultWindow();
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!t->colours[v == 4 ? i : OldIndex(i)].ReadFromPacket(r)) return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    ResultWindow& win = t->windows[v == 4 ? i : OldIndex(i)];
    win.count = std::min<uint32_t>(r.U32(), 100);
    // Read only to move past it: Recount replaces it with the number of set bits, so a stored
    // count that disagrees cannot last.
    win.wins = r.U32();
    r.Bytes(win.bits, sizeof win.bits);
    r.Skip(1);
    win.Recount();
  }
  for (int32_t row = 0; row < kMatchLogRows; ++row) {
    for (uint16_t& s : t->log.slot[row]) s = static_cast<uint16_t>(r.U16());
    t->log.total[row] = r.U32();
  }
  t->log.max_a = r.U32();
  t->log.max_b = r.U32();
  // The stored totals are replaced by sums of the slots, which MatchLog::Push and Set rely on when
  // they subtract an old value.
  t->log.RecountAll();
  for (uint32_t& w : t->words16) w = r.U32();
  std::memset(t->casual, 0, sizeof t->casual);
  // Versions 0 and 1 hold no casual counts, so nothing is read for them and the zeros stay.
  // Version 0 also loses the class step it was read with.
  if (v == 0) {
    t->class_step = 0;
    t->version = 2;
  } else if (v == 1) {
    t->version = 2;
  } else if (v == 4) {
    for (int32_t& c : t->casual) c = r.S32();
  } else {
    for (int32_t i = 0; i < kOldEntries; ++i) t->casual[OldIndex(i)] = r.S32();
  }
  t->stored_time = r.U32();
  if (!r.ok()) return false;
  // Versions 0 and 1 were raised to 2 above, so all three older versions pass through here and end
  // as 3.
  const bool upgrade = t->version <= 2;
  if (upgrade) {
    t->version = 3;
    for (OnlineCharaEntry& e : t->entries) e.w[kWGames] = 0;
  }
  for (OnlineCharaEntry& e : t->entries) {
    if (e.w[kWRating] < 0) e.w[kWRating] = kInitialRating;
  }
  if (t->overall < 0) t->overall = kInitialRating;
  // Runs after the negative ratings are replaced and the game counts settled, as it depends on
  // both.
  t->RefreshBest();
  // An upgraded record has no games, so its best is -1 and the overall rating becomes the starting
  // one.
  if (upgrade) t->overall = std::max(t->entries[kEntryAll].w[kWRating], kInitialRating);
  *this = *t;
  return true;
}

// ---- the match log filter

void MatchLog_Filter(const MatchLogFilter& f, const MatchLog& log, int32_t year, int32_t month, int32_t day,
                     CharaIdTable* charas, OnlinePlayerRecord* record) {
  MatchLog& out = record->log;
  // The target is emptied before the source is read, so log must not be this record's own log.
  out.Clear();
  // Kinds 0, 1 and 2 keep at most 100, 10 and 1 matches; another kind keeps none.
  const int32_t limit = f.count_kind == 0 ? 100 : f.count_kind == 1 ? 10 : f.count_kind == 2 ? 1 : 0;
  int32_t taken = 0;
  for (int32_t s = 0; s < kMatchLogSlots && taken < limit; ++s) {
    bool pass = true;
    if (f.date_kind == 1) {
      pass = log.slot[kLogYear][s] == year && log.slot[kLogMonth][s] == month;
    } else if (f.date_kind == 2) {
      pass = log.slot[kLogYear][s] == year && log.slot[kLogMonth][s] == month && log.slot[kLogDay][s] == day;
    }
    if (pass && f.chara_kind != 0) {
      // Kind 1 compares the character and passes nothing without a table; other nonzero kinds pass
      // nothing either.
      pass = f.chara_kind == 1 && charas != nullptr && log.slot[kLogChara][s] == charas->CharaIdAt(f.chara_id);
    }
    if (pass && f.result_kind != 0) {
      const uint16_t res = log.slot[kLogResult][s];
      pass = (f.result_kind == 1 && res == 0) || (f.result_kind == 2 && (res == 1 || res == 2));
    }
    if (!pass) continue;
    // A match is one slot across all rows, so the whole column is copied to keep its values
    // together. If slots 0, 3 and 7 pass, they land in 0, 1 and 2, still newest first.
    for (int32_t row = 0; row < kMatchLogRows; ++row) out.slot[row][taken] = log.slot[row][s];
    ++taken;
  }
  // The slots were filled directly, without Push, so totals and maxima are worked out here.
  out.RecountAll();
  out.max_a = out.RowMax(kLogMaxRowA);
  out.max_b = out.RowMax(kLogMaxRowB);
}

}  // namespace online
