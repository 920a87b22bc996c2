/*
 * Turns the player's online record into a board of pages (profile, characters, match-ups, two
 * monthly counts, information) and runs its screen. A record put in the slot is picked up by
 * Update, which clamps a copy, builds the page rows from it, fills the card and waits for the
 * card's pictures before it shows the pages. Input then re-sorts or rebuilds single pages, while
 * Draw reads the slot afresh each frame. The card is shared with a loader's worker, so it may be
 * touched only while CardOut says it is back.
 */
#include "netmenu/net_player_board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "netmenu/net_board_entries.h"
#include "netmenu/net_draw_bits.h"
#include "netmenu/net_menu_online.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_chara_files.h"
#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"
#include "netwidgets/net_chara_sprite.h"
#include "netwidgets/net_info_list_view.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_windows.h"
#include "online/online_player_record.h"
#include "online/platform_services.h"

namespace netmenu {

namespace {

// The table number Cell() takes together with the row numbers below. A row with no text reads as
// "", so a gap in the file leaves a blank on the board and nothing else.
constexpr int32_t kPbRankingTable = 9;
// The card kind the profile shows.
constexpr int32_t kPbCardKind = 7;
// The information page's window.
constexpr int32_t kPbInfoX = 340, kPbInfoY = 220, kPbInfoWidth = 600, kPbInfoHeight = 430;
// The list's scroll bar from 40 below the window's top.
constexpr int32_t kPbInfoBarBase = kPbInfoY + 40 - 205;
// Rows of ranking.csv.
constexpr int32_t kPbRowLoading = 64, kPbRowEmpty = 63, kPbRowNoData = 102;
constexpr int32_t kPbRowSecondTextLabel = 101;
// The card's third line, shown with the alternative title: ranking.csv has
// no row left for it, so it is a row of player_list.csv.
constexpr int32_t kPbPlayerListTable = 10, kPbRowAlternativeTitle = 6;
constexpr int32_t kPbRowSortLead = 58;
// Indexed by sort1_: listed order, battles, wins, points. The length must match the modulus in
// PageInput and the cases of BuildBoardCharaRows. The match-up names below lack the points, since
// an opponent's row carries none.
constexpr int32_t kPbRowSortNames1[4] = {59, 60, 61, 62};
constexpr int32_t kPbRowSortNames2[3] = {59, 60, 61};
constexpr int32_t kPbRowInfoCaption = 79;
// The ranking board took several rows for its own columns; the player
// board's texts live in the rows it left: the page names (27 .. 32), the
// captions of the header's title codes 41 .. 49 (80 .. 88), and the
// pages' titles and labels below.
constexpr int32_t kPbRowPageNames = 27;
constexpr int32_t kPbRowCaptions = 80;
constexpr int32_t kPbRowResults = 68, kPbRowWinRate = 69, kPbRowInfoTitle = 70, kPbRowBestStreak = 71;
// The index does not run from left to right: DrawCharaPage puts entry 0 in the middle, entry 1 on
// the left and entry 2 on the right.
constexpr int32_t kPbRowCharaTitles[3] = {72, 73, 74};      // win rate, wins, best streak
constexpr int32_t kPbRowCharaColumns[4] = {75, 76, 77, 71};  // character, points, rating, streak
// The lists' column words: battles, wins, win rate.
constexpr int32_t kPbRowListBattles = 43, kPbRowListWins = 16, kPbRowListRate = 44;
constexpr int32_t kPbRowMatchupChara = 89, kPbRowMatchupOpponents = 90;
// Indexed by page - 3, so it serves pages 3 and 4 only.
constexpr int32_t kPbRowCountTitles[2] = {91, 12};  // this month's battles, wins
constexpr int32_t kPbRowTotal = 93, kPbRowUnfinished = 94, kPbRowWon = 95, kPbRowLost = 96, kPbRowMainChara = 97;
constexpr int32_t kPbRowPoints = 98, kPbRowPointsRating = 99, kPbRowClass = 100;

constexpr int32_t kPbSeCursor = 150, kPbSeDecide = 156, kPbSeClose = 143;
constexpr uint8_t kPbDirDown = 2, kPbDirLeft = 4, kPbDirRight = 6, kPbDirUp = 8;

// The colours carry their alpha in the top byte, then red, green and blue: 0xFFFFE800 is an opaque
// yellow, and the window colour's 0xE0 lets a little of the background through.
constexpr uint32_t kPbWhite = 0xFFFFFFFFu;
constexpr uint32_t kPbYellow = 0xFFFFE800u;
constexpr uint32_t kPbHighlight = 0xFFB8D8F8u;
constexpr uint32_t kPbGrey = 0xFF808080u;
constexpr uint32_t kPbSecondTextColour = 0xFF64FFFFu;
constexpr uint32_t kPbDim = 0xF0000000u;
constexpr uint32_t kPbWindowColour = 0xE0101828u;
constexpr uint32_t kPbLineColour = 0xFF5078A0u;

// Caps of eight, six and three digits. They bound the width of the numbers on the board, and also
// keep sums of several counts far inside 32 bits.
constexpr int32_t kPbMaxScore = 99999999;
constexpr int32_t kPbMaxCount = 999999;
constexpr int32_t kPbMaxSmall = 999;

// Negative values become 0 here, so a value whose sign has a meaning, such as a grade of -1 for
// "no rating", must not pass through it.
int32_t PbCap(int32_t v, int32_t hi) { return std::clamp(v, 0, hi); }

// A button number out of range reads as not pushed instead of reading past the array.
bool PbPushed(const BoardButtons& b, int32_t i) { return i >= 0 && i < kBoardButtons && b.pushed[i]; }

// Ties keep the order the characters are listed in.
template <typename Row, typename Key>
void PbSortMostFirst(std::vector<Row>* rows, Key key) {
  // The comparison must stay strict: with >= two equal rows would each claim to come first, which
  // the standard sorts do not allow.
  std::stable_sort(rows->begin(), rows->end(), [&](const Row& a, const Row& b) { return key(a) > key(b); });
}

}  // namespace

// Takes a snapshot: the result holds copies, so later changes of the online record do not reach an
// open board. The character rows are filled first, because the main character, the headline scores
// and the totals are all read back from them.
PlayerBoardRecord PlayerBoardRecordOf(const online::OnlinePlayerRecord& record) {
  PlayerBoardRecord r;
  r.status = PlayerBoardRecord::kReady;
  // The id and the name fall back to the summary separately, each when its own stored value is
  // missing. The card's parts further down follow a single choice for the whole card instead.
  r.user = record.stored.id != 0 ? record.stored.id : record.summary.id;
  r.name.assign(record.stored.name, strnlen(record.stored.name, sizeof record.stored.name));
  if (r.name.empty()) r.name.assign(record.summary.name, strnlen(record.summary.name, sizeof record.summary.name));
  // Runs over the single characters and the totals row behind them. Within each row the columns
  // are opponents, and the column at kBoardCharaTotals is the sum against all of them, so
  // chara[kBoardCharaTotals].first[kBoardCharaTotals] is every battle of the player.
  for (int32_t c = 0; c < kBoardCharaRecords; ++c) {
    const online::OnlineCharaEntry& e = record.entries[c];
    BoardCharaRecord& out = r.chara[c];
    out.score = e.w[online::kWPoints];
    // A character with no games gets -1, which the rest of the board takes as "no rating" and
    // draws in grey. A rating of 0 after real games thus stays distinct from it.
    out.grade = e.w[online::kWGames] != 0 ? e.w[online::kWRating] : -1;
    for (int32_t k = 0; k < kBoardCharaRecords; ++k) {
      out.first[k] = e.w[online::kWMatches + k];
      out.second[k] = e.w[online::kWWins + k];
      out.third[k] = e.w[online::kWBestStreak + k];
    }
    // The monthly numbers are taken only as totals against all opponents; the board shows no
    // monthly match-ups.
    out.count_p = e.w[online::kWMonthMatches + kBoardCharaTotals];
    out.count_q = e.w[online::kWMonthWins + kBoardCharaTotals];
    out.ratio_part = static_cast<int32_t>(record.windows[c].wins);
    out.ratio_whole = static_cast<int32_t>(record.windows[c].count);
  }
  // The profile names the fighter the player fights with: the pick the
  // record keeps, else the character played most.
  int32_t best = -1;
  if (record.select.valid != 0 && record.select.chara >= 0 && record.select.chara < kBoardCharaTotals) {
    best = record.select.chara;
  } else {
    // The strict comparison keeps the first of equals: battles of 12, 30 and 30 give character 1.
    // Characters never played are passed over, so a new player ends with -1.
    for (int32_t c = 0; c < kBoardCharaTotals; ++c) {
      const int32_t played = r.chara[c].first[kBoardCharaTotals];
      if (played > 0 && (best < 0 || played > r.chara[best].first[kBoardCharaTotals])) best = c;
    }
  }
  r.main_chara = best;
  r.title_flag = true;
  // With no pick and no battles best stays -1: the scores keep their defaults, and the profile
  // leaves out the picture and the fighter.
  if (best >= 0) {
    r.score = r.chara[best].score;
    r.second_score = r.chara[best].grade;
    r.grey = r.chara[best].grade < 0;
  }
  const BoardCharaRecord& all = r.chara[kBoardCharaTotals];
  r.whole = all.first[kBoardCharaTotals];
  r.count_a = all.second[kBoardCharaTotals];
  // Whatever was not won counts here: 120 battles with 75 wins give 45. The floor at 0 covers a
  // record whose wins exceed its battles.
  r.count_b = std::max(0, r.whole - r.count_a);
  r.count_c = all.third[kBoardCharaTotals];
  // The minimum is taken in the wide type before the cast, so a count of 3000000000 reads as
  // 2147483647 and not as a negative number.
  r.count_d = static_cast<int32_t>(std::min<uint64_t>(record.disconnect_count, INT32_MAX));
  r.headline = static_cast<int32_t>(std::min<uint32_t>(record.class_level, INT32_MAX));
  // The card as the player last kept it (the summary when nothing was
  // kept with the record); the profile's picture is the main character's.
  const bool stored = record.stored.id != 0 || record.stored.name[0] != '\0';
  const uint32_t* items = stored ? record.stored.card_items : record.summary.card_items;
  const uint8_t* kinds = stored ? record.stored.panel_kinds : record.summary.panel_kinds;
  for (int32_t i = 0; i < 4; ++i) r.card_parts[i] = static_cast<int32_t>(std::min<uint32_t>(items[i], INT32_MAX));
  for (int32_t i = 0; i < 3; ++i) {
    r.card_line_kinds[i] = kinds[i];
    for (int32_t k = 0; k < 3; ++k) {
      const uint32_t v = stored ? record.stored.panel_values[i][k] : record.summary.panel_values[i][k];
      r.card_line_values[i][k] = static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX));
    }
  }
  r.picture = best;
  auto activity = std::make_shared<netwidgets::BattleActivityRecord>();
  // The two sides size their arrays independently, so only the overlap is copied, for the counters
  // as for the slots inside. Anything beyond it stays as constructed.
  for (int32_t n = 0; n < netwidgets::kBattleActivityCounters && n < online::kMatchLogRows; ++n) {
    netwidgets::BattleActivityCounter& c = activity->counters[static_cast<size_t>(n)];
    for (int32_t i = 0; i < netwidgets::kBattleActivitySlots && i < online::kMatchLogSlots; ++i)
      c.slots[static_cast<size_t>(i)] = record.log.slot[n][i];
    c.total = record.log.total[n];
  }
  activity->extra1 = record.log.max_a;
  activity->extra2 = record.log.max_b;
  // Each call makes a new object. DrawInfoPage relies on that: it notices a changed record by
  // comparing the address, not the contents.
  r.activity = std::move(activity);
  return r;
}

// Works in place and is meant for a copy: Update, PageInput and Draw each clamp their own and
// leave the slot raw. The grades and the second score are left out because their sign matters, and
// the ratio parts because capping them one by one would change the rate.
void ClampPlayerBoardRecord(PlayerBoardRecord* r) {
  r->score = PbCap(r->score, kPbMaxScore);
  r->count_a = PbCap(r->count_a, kPbMaxCount);
  r->whole = PbCap(r->whole, kPbMaxCount);
  r->count_b = PbCap(r->count_b, kPbMaxCount);
  r->count_d = PbCap(r->count_d, kPbMaxCount);
  r->count_c = PbCap(r->count_c, kPbMaxSmall);
  r->headline = PbCap(r->headline, kPbMaxCount);
  for (BoardCharaRecord& c : r->chara) {
    c.score = PbCap(c.score, kPbMaxScore);
    for (int32_t k = 0; k < kBoardCharaRecords; ++k) {
      c.first[k] = PbCap(c.first[k], kPbMaxCount);
      c.second[k] = PbCap(c.second[k], kPbMaxCount);
      c.third[k] = PbCap(c.third[k], kPbMaxSmall);
    }
    c.count_p = PbCap(c.count_p, kPbMaxCount);
    c.count_q = PbCap(c.count_q, kPbMaxCount);
  }
}

// Makes one row per played character, in display order, then sorts by battles, wins or points.
// Sort 0, or a number with no case, keeps the display order. The rows are always made anew from
// the record, so going back to sort 0 restores that order.
std::vector<BoardCharaRow> BuildBoardCharaRows(const PlayerBoardRecord& r, const std::vector<int32_t>& order,
                                               int32_t sort) {
  std::vector<BoardCharaRow> rows;
  for (size_t i = 0; i < order.size() && rows.size() < static_cast<size_t>(kBoardPageRowsMax); ++i) {
    const int32_t c = order[i];
    if (c < 0 || c >= kBoardCharaTotals) continue;
    const BoardCharaRecord& e = r.chara[c];
    // A character without battles gets no row. The row limit in the loop counts the rows kept, so
    // skipped characters use up no room.
    if (e.first[kBoardCharaTotals] == 0) continue;
    // The second field is the place in the display order, not in the rows: with the order 4, 7, 2
    // and no battles for 7, the rows carry the places 0 and 2.
    rows.push_back(BoardCharaRow{c, static_cast<int32_t>(i), e.score, e.grade, e.first[kBoardCharaTotals],
                                 e.second[kBoardCharaTotals], e.third[kBoardCharaTotals], e.ratio_part,
                                 e.ratio_whole});
  }
  if (rows.size() >= 2) {
    switch (sort) {
      case 1: PbSortMostFirst(&rows, [](const BoardCharaRow& x) { return x.matches; }); break;
      case 2: PbSortMostFirst(&rows, [](const BoardCharaRow& x) { return x.wins; }); break;
      case 3: PbSortMostFirst(&rows, [](const BoardCharaRow& x) { return x.score; }); break;
      default: break;
    }
  }
  return rows;
}

// The totals in the shape of a character row, so the page can format them alike. Its character
// number is kBoardCharaTotals, which names no fighter and must not be used to look up a name or a
// face.
BoardCharaRow BoardCharaTotals(const PlayerBoardRecord& r) {
  const BoardCharaRecord& e = r.chara[kBoardCharaTotals];
  return BoardCharaRow{kBoardCharaTotals, kBoardCharaTotals, e.score, e.grade, e.first[kBoardCharaTotals],
                       e.second[kBoardCharaTotals], e.third[kBoardCharaTotals], e.ratio_part, e.ratio_whole};
}

// Unlike the other lists this one keeps characters without battles, so the picker can stop on a
// fighter whose opponent list is empty. PageInput uses choice_ as an index into this result.
std::vector<int32_t> BuildBoardMatchupCharas(const std::vector<int32_t>& order) {
  std::vector<int32_t> out;
  for (int32_t c : order) {
    if (c < 0 || c >= kBoardCharaTotals) continue;
    if (out.size() >= static_cast<size_t>(kBoardPageRowsMax)) break;
    out.push_back(c);
  }
  return out;
}

// Reads one character's row across its opponents. A chosen number out of range, such as the -1
// BuildPages passes when there is nobody to choose, gives no rows.
std::vector<BoardOpponentRow> BuildBoardOpponentRows(const PlayerBoardRecord& r, const std::vector<int32_t>& order,
                                                     int32_t chosen, int32_t sort) {
  std::vector<BoardOpponentRow> rows;
  if (chosen < 0 || chosen >= kBoardCharaTotals) return rows;
  const BoardCharaRecord& b = r.chara[chosen];
  for (size_t i = 0; i < order.size() && rows.size() < static_cast<size_t>(kBoardPageRowsMax); ++i) {
    const int32_t c = order[i];
    if (c < 0 || c >= kBoardCharaTotals || b.first[c] == 0) continue;
    rows.push_back(BoardOpponentRow{c, static_cast<int32_t>(i), b.first[c], b.second[c]});
  }
  if (rows.size() >= 2) {
    if (sort == 1) PbSortMostFirst(&rows, [](const BoardOpponentRow& x) { return x.matches; });
    if (sort == 2) PbSortMostFirst(&rows, [](const BoardOpponentRow& x) { return x.wins; });
  }
  return rows;
}

// Pages 3 and 4 share this builder: page 3 reads the month's battles, any other number the month's
// wins. The order is fixed at most first, so the sort button has no state to keep for these pages.
std::vector<BoardCountRow> BuildBoardCountRows(const PlayerBoardRecord& r, const std::vector<int32_t>& order,
                                               int32_t page) {
  std::vector<BoardCountRow> rows;
  for (size_t i = 0; i < order.size() && rows.size() < static_cast<size_t>(kBoardPageRowsMax); ++i) {
    const int32_t c = order[i];
    if (c < 0 || c >= kBoardCharaTotals) continue;
    const int32_t count = page == 3 ? r.chara[c].count_p : r.chara[c].count_q;
    if (count == 0) continue;
    rows.push_back(BoardCountRow{c, static_cast<int32_t>(i), count});
  }
  if (rows.size() >= 2) PbSortMostFirst(&rows, [](const BoardCountRow& x) { return x.count; });
  return rows;
}

std::string BoardSecondScoreText(int32_t value) { return FormatRatingValue(value); }

namespace {

// What the information page's values are made of: the table's templates,
// the result marks, the fighters' names, the date as it was kept.
class BoardActivitySource final : public netwidgets::BattleActivitySource {
 public:
  // The table is kept by reference and must outlive this object. The name lookup is kept as a
  // callable and asked anew for each name.
  BoardActivitySource(const netwidgets::BattleActivityTable& table, std::function<std::string(int32_t)> names)
      : table_(table), names_(std::move(names)) {}
  // Null tells the caller that the table has no such line, which is different from a line whose
  // template is empty.
  const char* Template(int32_t row) override {
    const netwidgets::BattleActivityLine* line = table_.Line(row);
    return line != nullptr ? line->value_template.c_str() : nullptr;
  }
  // A result outside 0 to 2 gives an empty mark rather than an index past the array.
  const char* MarkText(int32_t result) override {
    static constexpr const char* kMarks[3] = {"O ", "X ", "- "};
    return result >= 0 && result <= 2 ? kMarks[result] : "";
  }
  std::string CharaName(int32_t chara) override { return names_(chara); }
  // The battle's date is kept in the service's time; the player reads it
  // in their own. A date that cannot be converted is shown as kept.
  std::string DateText(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) override {
    online::CRtcTick tick;
    tick.FromDateTime(year, month, day, hour, minute);
    tick.ToLocal();
    if (tick.year != 0) {
      year = tick.year;
      month = tick.month;
      day = tick.day;
      hour = tick.hour;
      minute = tick.minute;
    }
    // Only the clock is padded: hour 9 and minute 7 read 09:07, while month and day keep a single
    // digit. snprintf cuts whatever would not fit.
    char s[48];
    std::snprintf(s, sizeof s, "%d/%d/%d %02d:%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day), static_cast<int>(hour), static_cast<int>(minute));
    return s;
  }

 private:
  const netwidgets::BattleActivityTable& table_;
  std::function<std::string(int32_t)> names_;
};

}  // namespace

// ---- the screen

PlayerBoardScreen::PlayerBoardScreen(const PlayerBoardParts& parts) : parts_(parts) {
  // The maker is needed for this one call. Its pointer is dropped afterwards, so the maker does
  // not have to live as long as the screen.
  if (parts_.cards != nullptr && *parts_.cards) card_ = (*parts_.cards)();
  parts_.cards = nullptr;
  // Without the faces there are no sprites, and DrawFighter reports false so that the caller can
  // write the name instead.
  if (parts_.faces != nullptr) {
    const chardata::ColorEditPartLists* lists = parts_.characters != nullptr ? parts_.characters->PartLists() : nullptr;
    for (auto& sprite : sprites_) sprite = std::make_unique<netwidgets::CNetworkCharaSprite>(*parts_.faces, lists);
  }
  if (parts_.resources != nullptr)
    for (auto& plate : plates_) plate = std::make_unique<netwidgets::PlayerInfoParts>(*parts_.resources);
  // Must be built before the information list below, which receives it as a plain pointer. The
  // name lookup captures this, as do those of the lists, so the screen has to stay at its address.
  if (parts_.activity != nullptr)
    info_source_ =
        std::make_unique<BoardActivitySource>(*parts_.activity, [this](int32_t chara) { return CharaName(chara); });
  // The lists are indexed by page number. The profile (0) has none, and the information page uses
  // info_ instead. The picker is made along with page 2, the one page that shows it.
  for (int32_t page = 1; page <= 4; ++page) {
    netwidgets::PlayerInfoListParts list;
    list.text = parts_.text;
    list.faces = parts_.faces;
    list.part_lists = parts_.characters != nullptr ? parts_.characters->PartLists() : nullptr;
    list.names = [this](int32_t chara) { return CharaName(chara); };
    list.sounds = &parts_.sounds;
    lists_[page] = std::make_unique<netwidgets::CPlayerInfoList>(list);
    if (page == 2) picker_ = std::make_unique<netwidgets::CPlayerInfoSpriteB>(list, Order());
  }
  info_ = std::make_unique<netwidgets::CInfoListView>(
      netwidgets::InfoListParts{parts_.text, parts_.activity, info_source_.get(), &parts_.sounds, std::string()});
}

int32_t PlayerBoardScreen::info_scroll() const { return info_->scroll(); }

// The worker writes to the card and to card_state_ through the pointers handed to AddCardRequest,
// and both die with the screen. Destruction therefore waits for it when the card is out.
PlayerBoardScreen::~PlayerBoardScreen() {
  if (card_ == nullptr) return;
  // The worker may still hold the card, or be about to take it: it is
  // waited for (and its queue forgotten) before the card goes.
  if (CardOut() && parts_.card_loader != nullptr) parts_.card_loader->Shutdown();
  card_->ReleaseTextures(true);
}

// Tells whether the card belongs to the worker. The state word alone is not enough, since it still
// says "none" between the hand-over and the queueing; card_pending_ bridges that gap. The call
// also clears the flag once the word has moved on, so it is not a pure query.
bool PlayerBoardScreen::CardOut() {
  const int32_t word = card_state_.load(std::memory_order_acquire);
  if (word == netwidgets::kBoardQueued || word == netwidgets::kBoardTaken) {
    card_pending_ = false;
    return true;
  }
  if (word != netwidgets::kBoardNone) card_pending_ = false;
  // Handed over but not queued yet: the loader queues it on its next
  // step while it takes requests at all.
  return card_pending_ && parts_.card_loader != nullptr &&
         parts_.card_loader->GetState() == netwidgets::CNetworkMenuPlayerBoardLoader::kSubmitting;
}

// Call only while CardOut is false: the card is emptied and refilled without a lock. It ends
// either ready or handed to the loader, and the board waits in kLoading for the second case.
void PlayerBoardScreen::FillCard(const PlayerBoardRecord& r) {
  if (card_ == nullptr) return;
  card_->ReleaseTextures(true);
  card_->Clear();
  card_->SetKind(kPbCardKind);
  for (int32_t i = 0; i < 4; ++i) card_->SetPart(i, r.card_parts[i]);
  for (int32_t i = 0; i < 3; ++i)
    card_->SetInfo(i, r.card_line_kinds[i], r.card_line_values[i][0], r.card_line_values[i][1],
                   r.card_line_values[i][2]);
  card_->SetName(r.name);
  // Both lines are set on every fill, as empty strings when unused. The label goes in only
  // together with its text, so it never stands alone.
  card_->SetLines(r.second_text.empty() ? std::string()
                                        : std::string(Cell(kPbRankingTable, kPbRowSecondTextLabel)) + r.second_text,
                  r.alternative_title ? Cell(kPbPlayerListTable, kPbRowAlternativeTitle) : std::string());
  card_pending_ = false;
  card_state_.store(netwidgets::kBoardNone, std::memory_order_release);
  // True means that the parts were all at hand, so the card is ready at once and the next Update
  // goes straight on to the pages.
  if (card_->PrepareTextures(true)) {
    card_state_.store(netwidgets::kBoardReady, std::memory_order_release);
  } else if (parts_.card_loader != nullptr) {
    // A part outside the caches is read from its file: on the loader's
    // worker, while the board waits.
    parts_.card_loader->AddCardRequest(card_.get(), &card_state_);
    // Marks the card as out although its state word still says "none"; without it the next Update
    // would show the pages before the loader had queued the request.
    card_pending_ = true;
  } else {
    // A part the pictures lack falls back to the first of its kind.
    if (!card_->PrepareTextures(false))
      std::fprintf(stderr, "network menu: the player card's pictures did not all load\n");
    // Set even when some pictures failed: the card is then drawn with what it has, and the board
    // does not wait for a load that will not come.
    card_state_.store(netwidgets::kBoardReady, std::memory_order_release);
  }
}

// False means that nothing was drawn, be it for a missing sprite, a number out of range or a
// sprite that cannot draw yet. The sprite's character is set on each call, so one slot can serve
// different fighters.
bool PlayerBoardScreen::DrawFighter(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t layer) const {
  if (slot < 0 || slot >= kSpriteSlots || sprites_[slot] == nullptr || chara < 0 || chara >= kBoardCharaTotals)
    return false;
  sprites_[slot]->SetChara(chara, netwidgets::NetColorSelection{});
  return sprites_[slot]->Draw(x, y, 0, kPbWhite, layer);
}

// Without the character files the fighters come in number order. Each row builder takes this list,
// so the pages agree on the order of ties.
std::vector<int32_t> PlayerBoardScreen::Order() const {
  if (parts_.characters != nullptr) return parts_.characters->DisplayOrder();
  std::vector<int32_t> order;
  for (int32_t c = 0; c < kBoardCharaTotals; ++c) order.push_back(c);
  return order;
}

// Never returns null. Callers build a std::string from the result or pass it to %s, and neither
// may be given a null pointer.
const char* PlayerBoardScreen::Cell(int32_t table, int32_t row) const {
  const char* s = parts_.cells != nullptr ? parts_.cells->TableCell(table, row) : nullptr;
  return s != nullptr ? s : "";
}

std::string PlayerBoardScreen::CharaName(int32_t chara) const {
  if (parts_.characters == nullptr || chara < 0 || chara >= kBoardCharaTotals) return std::string();
  return parts_.characters->ShortName(chara);
}

// Puts the screen back to an unsorted first page and starts the header's opening. The record is
// not looked at here: Update reads its status once the header stands, so the slot may be filled
// before this call or while the board waits.
void PlayerBoardScreen::Open(int32_t board_kind) {
  for (auto& plate : plates_)
    if (plate != nullptr) plate->Load();
  state_ = kOff;
  finished_ = false;
  result_ = close_result_ = 0;
  data_result_ = -1;
  action_request_ = false;
  board_kind_ = board_kind;
  page_ = 0;
  sort1_ = sort2_ = 0;
  choice_ = 0;
  for (int32_t page = 1; page <= 4; ++page) {
    lists_[page]->Release();
    lists_[page]->ScrollToTop();
  }
  info_->Release();
  info_->ScrollToTop();
  chara_rows_.clear();
  matchup_charas_.clear();
  opponent_rows_.clear();
  month_rows_.clear();
  win_rows_.clear();
  // An earlier opening's card is filled again as the record comes (one
  // still out stays the worker's until it is back).
  if (!CardOut()) card_state_.store(netwidgets::kBoardNone, std::memory_order_release);
  header_.Open();
  state_ = kOpening;
}

// Leaves close_result_ as it is. Closed by its owner the board thus ends with result 0, closed by
// the player through RequestClose with 1.
void PlayerBoardScreen::BeginClose() {
  header_.BeginClose();
  state_ = kClosing;
}

void PlayerBoardScreen::RequestClose() {
  close_result_ = 1;
  BeginClose();
}

// Reading clears the request, so one press is reported once. A request nobody takes stays set
// until the next Open.
bool PlayerBoardScreen::TakeActionRequest() {
  const bool was = action_request_;
  action_request_ = false;
  return was;
}

// Builds the rows of all the list pages first and hands them to the lists afterwards, since
// SetPageList reads the row members and not its caller's record. It expects a clamped record.
void PlayerBoardScreen::BuildPages(const PlayerBoardRecord& r) {
  const std::vector<int32_t> order = Order();
  chara_rows_ = BuildBoardCharaRows(r, order, sort1_);
  matchup_charas_ = BuildBoardMatchupCharas(order);
  // A choice beyond the list falls back to its first character, and an empty list gives -1, which
  // leaves the opponents empty.
  const int32_t chosen = choice_ >= 0 && static_cast<size_t>(choice_) < matchup_charas_.size()
                             ? matchup_charas_[static_cast<size_t>(choice_)]
                             : (matchup_charas_.empty() ? -1 : matchup_charas_[0]);
  opponent_rows_ = BuildBoardOpponentRows(r, order, chosen, sort2_);
  month_rows_ = BuildBoardCountRows(r, order, 3);
  win_rows_ = BuildBoardCountRows(r, order, 4);
  for (int32_t page = 1; page <= 4; ++page) SetPageList(page);
  // The picker's entries follow matchup_charas_ one to one, because choice_ indexes both. The
  // picker is given the address of this member, so the source must not become a local.
  matchup_source_.Reset();
  for (int32_t chara : matchup_charas_) matchup_source_.Add(netwidgets::PlayerInfoNameRow{chara, 0, {}});
  matchup_source_.valid = true;
  picker_->Bind(&matchup_source_);
  picker_->SetEmptyText(Cell(kPbRankingTable, kPbRowEmpty));
}

// Called on every draw, but it logs only when the list's render count has changed. The log thus
// shows real redraws and not frames.
void PlayerBoardScreen::SayListDrawn(int32_t page) const {
  const int32_t renders = lists_[page]->renders();
  if (renders == list_renders_seen_[page]) return;
  list_renders_seen_[page] = renders;
  std::printf("network menu: page %d's list is drawn into its texture (%d rows)\n", static_cast<int>(page),
              static_cast<int>(lists_[page]->count()));
  std::fflush(stdout);
}

// Hands a page's current rows to its list, through a source object that is a member because the
// list is given its address. Call it after every change of the rows, or the list goes on showing
// the old ones.
void PlayerBoardScreen::SetPageList(int32_t page) {
  netwidgets::CPlayerInfoList& list = *lists_[page];
  const std::string labels[3] = {Cell(kPbRankingTable, kPbRowListBattles), Cell(kPbRankingTable, kPbRowListWins),
                                 Cell(kPbRankingTable, kPbRowListRate)};
  const std::string header[2] = {Cell(kPbRankingTable, kPbRowCharaColumns[0]),
                                 Cell(kPbRankingTable, page == 4 ? kPbRowListWins : kPbRowListBattles)};
  list.SetTexts(Cell(kPbRankingTable, kPbRowEmpty), labels, header);
  const PlayerBoardRecord& r = parts_.slot.record;
  switch (page) {
    case 1:
      chara_source_.Reset();
      for (const BoardCharaRow& row : chara_rows_) {
        netwidgets::PlayerInfoRecordRow out;
        out.chara = row.chara;
        out.value = row.score;
        out.second_value = row.grade;
        out.show_pair = r.title_flag;
        out.grey = row.grade < 0;
        // The floor comes before the cast: -1 turned unsigned would read as 4294967295.
        out.count = static_cast<uint32_t>(std::max(0, row.matches));
        out.small_count = static_cast<uint32_t>(std::max(0, row.streak));
        out.rate_total = row.ratio_whole;
        out.rate_part = row.ratio_part;
        chara_source_.Add(out);
      }
      chara_source_.valid = true;
      list.SetRecordRows(&chara_source_);
      break;
    case 2:
      opponent_source_.Reset();
      for (const BoardOpponentRow& row : opponent_rows_)
        opponent_source_.Add(netwidgets::PlayerInfoCountRow{row.chara, static_cast<uint32_t>(std::max(0, row.matches)),
                                                            static_cast<uint32_t>(std::max(0, row.wins))});
      opponent_source_.valid = true;
      list.SetCountRows(&opponent_source_);
      break;
    default: {
      // Only pages 3 and 4 arrive here, as sources 0 and 1.
      netwidgets::PlayerInfoNameRows& source = count_sources_[page - 3];
      source.Reset();
      for (const BoardCountRow& row : count_rows(page))
        source.Add(netwidgets::PlayerInfoNameRow{row.chara, static_cast<uint32_t>(std::max(0, row.count)), {}});
      source.valid = true;
      list.SetNameRows(&source);
      break;
    }
  }
}

// Runs one state per call. The way goes from opening through fetching and loading to shown, or
// from fetching to one of the two message states; closing ends it. A change of state takes effect
// with the next call, so the input that caused it is not read twice.
void PlayerBoardScreen::Update(const scene::MenuInput& input, const BoardButtons& buttons) {
  switch (state_) {
    case kOpening:
      header_.Update();
      if (header_.state() == BoardHeaderPanel::kShown) state_ = kFetching;
      return;
    case kFetching: {
      // A copy, so that the clamping leaves the slot alone. A record that is still loading matches
      // none of the branches, and the board asks again next frame.
      PlayerBoardRecord r = parts_.slot.record;
      if (r.status == PlayerBoardRecord::kNoData) {
        data_result_ = 1;
        state_ = kNoData;
      } else if (r.status == PlayerBoardRecord::kError) {
        data_result_ = 2;
        state_ = kError;
      } else if (r.status == PlayerBoardRecord::kReady) {
        // A card the worker still holds from an earlier opening is not
        // touched until it is back.
        if (CardOut()) return;
        // From here to kLoading everything happens in one call, so no frame sees new rows beside
        // an old card. FillCard comes last because it may hand the card to the worker.
        data_result_ = 0;
        ClampPlayerBoardRecord(&r);
        BuildPages(r);
        info_->set_empty_text(Cell(kPbRankingTable, kPbRowEmpty));
        info_->Open(r.activity);
        FillCard(r);
        state_ = kLoading;
      }
      return;
    }
    case kLoading:
      // The pages wait for the card's pictures while the loader has them.
      if (CardOut()) return;
      state_ = data_result_ == 1 ? kNoData : data_result_ == 2 ? kError : kShown;
      return;
    case kShown:
      PageInput(input, buttons);
      return;
    case kNoData:
      if (PbPushed(buttons, kActionButton)) {
        action_request_ = true;
        return;
      }
      CloseCheck(input, buttons);
      return;
    case kError:
      CloseCheck(input, buttons);
      return;
    case kClosing:
      header_.Update();
      if (header_.state() == BoardHeaderPanel::kClosed) {
        finished_ = true;
        result_ = close_result_;
        state_ = kClosed;
        // Gives back what Open loaded for the plates. The rows of the list pages stay until the
        // next Open clears them.
        for (auto& plate : plates_)
          if (plate != nullptr) plate->Release();
        info_->Release();
      }
      return;
    default:
      return;
  }
}

// Cancel closes either kind of board, decide only another member's, and the close button only the
// player's own. True tells the caller that closing has begun and the rest of the frame's input is
// to be left.
bool PlayerBoardScreen::CloseCheck(const scene::MenuInput& input, const BoardButtons& buttons) {
  bool close = input.all.cancel;
  // The player's own board keeps decide for the board's own uses.
  if (board_kind_ == kMemberBoard && input.all.decide) close = true;
  if (board_kind_ == kOwnBoard && PbPushed(buttons, kCloseButton)) close = true;
  if (!close) return false;
  parts_.sounds.PlayNormal(kPbSeClose);
  RequestClose();
  return true;
}

// The order matters: the page is turned first, so the later steps act on the new page within the
// same frame. Then come the match-up choice, the sort, the action, the close and at last the
// scrolling. The pages stop at both ends and do not wrap.
void PlayerBoardScreen::PageInput(const scene::MenuInput& input, const BoardButtons& buttons) {
  const int32_t old_page = page_;
  if (input.all.entered == kPbDirLeft && page_ > 0) --page_;
  if (input.all.entered == kPbDirRight && page_ < kPlayerBoardPages - 1) ++page_;
  if (page_ != old_page) parts_.sounds.PlayNormal(kPbSeCursor);
  if (page_ == 2 && !matchup_charas_.empty()) {
    const int32_t n = static_cast<int32_t>(matchup_charas_.size());
    int32_t next = choice_;
    // Both tests look at the old choice, so pressing both buttons in the middle of the list gives
    // +1 and -1 and changes nothing. The ends do not wrap either.
    if (PbPushed(buttons, kNextButton) && choice_ + 1 < n) ++next;
    if (PbPushed(buttons, kPrevButton) && choice_ > 0) --next;
    if (next != choice_) {
      choice_ = next;
      parts_.sounds.PlayNormal(kPbSeCursor);
      // The rows are rebuilt from the slot, which is unclamped, so the copy has to be clamped
      // again as it was in Update.
      PlayerBoardRecord r = parts_.slot.record;
      ClampPlayerBoardRecord(&r);
      opponent_rows_ = BuildBoardOpponentRows(r, Order(), matchup_charas_[static_cast<size_t>(choice_)], sort2_);
      lists_[2]->ScrollToTop();
      SetPageList(2);
    }
  }
  if (PbPushed(buttons, kSortButton)) {
    PlayerBoardRecord r = parts_.slot.record;
    ClampPlayerBoardRecord(&r);
    // With fewer than two rows a press does nothing and makes no sound; SortCaption hides its text
    // under the same condition. Otherwise the sort goes round, from 3 back to 0 here and from 2
    // back to 0 for the opponents.
    if (page_ == 1 && chara_rows_.size() >= 2) {
      sort1_ = (sort1_ + 1) % 4;
      parts_.sounds.PlayNormal(kPbSeDecide);
      chara_rows_ = BuildBoardCharaRows(r, Order(), sort1_);
      SetPageList(1);
    } else if (page_ == 2 && opponent_rows_.size() >= 2) {
      sort2_ = (sort2_ + 1) % 3;
      parts_.sounds.PlayNormal(kPbSeDecide);
      const int32_t chosen = matchup_charas_.empty() ? -1 : matchup_charas_[static_cast<size_t>(choice_)];
      opponent_rows_ = BuildBoardOpponentRows(r, Order(), chosen, sort2_);
      SetPageList(2);
    }
  }
  // The action goes before any close of the same frame.
  if (PbPushed(buttons, kActionButton)) {
    action_request_ = true;
    return;
  }
  if (CloseCheck(input, buttons)) return;
  // The profile has nothing to scroll.
  switch (page_) {
    case 1:
    case 2:
    case 3:
    case 4: lists_[page_]->UpdateScroll(input); break;
    case 5: ScrollInfo(input, buttons); break;
    default: break;
  }
}

// The button that steps back through the characters on page 2 has another use here. The two cannot
// clash, as each is read only on its own page.
void PlayerBoardScreen::ScrollInfo(const scene::MenuInput& input, const BoardButtons& buttons) {
  info_->HandleScroll(input, PbPushed(buttons, kPrevButton), PbPushed(buttons, kInfoEndButton));
}

// Empty when the page has nothing to sort, which makes DrawHeaderLines leave the caption without a
// tail. The information page borrows the place for a caption of its own.
std::string PlayerBoardScreen::SortCaption() const {
  if (page_ == 1 && chara_rows_.size() >= 2)
    return std::string(Cell(kPbRankingTable, kPbRowSortLead)) + Cell(kPbRankingTable, kPbRowSortNames1[sort1_]);
  if (page_ == 2 && opponent_rows_.size() >= 2)
    return std::string(Cell(kPbRankingTable, kPbRowSortLead)) + Cell(kPbRankingTable, kPbRowSortNames2[sort2_]);
  if (page_ == 5) return Cell(kPbRankingTable, kPbRowInfoCaption);
  return std::string();
}

// ---- drawing

void PlayerBoardScreen::DrawText(int32_t x, int32_t y, const std::string& s, uint32_t colour, int32_t layer,
                                 int32_t align, bool raw) const {
  // The text object is shared with other drawing, so its colour and raw mode are put back before
  // returning. The alignment is 0 for left, 1 for centred and 2 for right, where x is the right
  // edge.
  netwidgets::NetworkText* text = parts_.text;
  if (text == nullptr || s.empty()) return;
  const uint32_t saved = text->State().textColour;
  text->State().textColour = colour;
  // A rate's "%" would open a grade tag and drop itself.
  const bool was_raw = text->State().rawText;
  if (raw) text->SetRawText(true);
  if (align == 0) {
    text->DrawNetworkText(x, y, s.c_str(), layer);
  } else if (align == 1) {
    text->DrawNetTextCentered(x, y, s.c_str(), layer);
  } else {
    text->DrawNetTextRightAligned(x, y, s.c_str(), layer);
  }
  if (raw) text->SetRawText(was_raw);
  text->State().textColour = saved;
}

// Draws a line centred on the 1280-wide screen, shorter than the width it is given: 1000 becomes
// 800 (x 240 to 1040), and 700 becomes 575.
void PlayerBoardScreen::DrawSeparator(int32_t y, int32_t width, int32_t layer) const {
  const int32_t w = width / 4 * 3 + 50;
  FlatQuad(640 - w / 2, y, w, 2, kPbLineColour, layer);
}

void PlayerBoardScreen::DrawScrollBar(int32_t x, int32_t y, int32_t height, int32_t visible, int32_t content,
                                      int32_t layer) const {
  if (content <= visible) return;
  FlatQuad(x, y, 6, height, 0x80FFFFFFu, layer);
  // With a height of 325, 300 visible and 600 of content the knob is 162 high and has 163 to
  // travel. The scroll is 0 at the top and negative further down, hence the minus: -150 puts the
  // knob at 81 and -300 at the bottom. It is taken from page_'s list, so the bar fits the current
  // page only.
  const int32_t knob = std::max(16, height * visible / content);
  const int32_t at = (height - knob) * -lists_[page_]->scroll() / std::max(1, content - visible);
  FlatQuad(x - 2, y + at, 10, knob, kPbWhite, layer);
}

void PlayerBoardScreen::DrawHeaderLines(const PlayerBoardRecord& r, int32_t page, int32_t count, bool page_flag,
                                        int32_t layer) const {
  const int32_t alpha = header_.alpha();
  // At slide 0 the panel's top is at -5, partly off the screen, and at 100 it rests at 20.
  const int32_t slide = header_.slide();
  // The panel slides down into place as it opens.
  const int32_t top = 20 - (100 - slide) / 4;
  FlatQuad(0, top, 1280, 56, ScaleAlpha(kPbWindowColour, alpha), layer + 2);
  const int32_t code = BoardHeaderMessageRow(board_kind_, page_flag, r.alternative_title);
  // The codes start at 41, so 41 reads row 80 and 49 reads row 88.
  std::string caption = Cell(kPbRankingTable, kPbRowCaptions + (code - 41));
  const std::string sort = state_ == kShown ? SortCaption() : std::string();
  if (!sort.empty()) caption += " " + sort;
  DrawText(60, top + 18, caption, ScaleAlpha(kPbWhite, alpha), layer + 3, 0);
  char line[128];
  // Pages are counted from 0 inside and from 1 for the player, so page 2 reads as 3.
  std::snprintf(line, sizeof line, "%s  %d / %d", Cell(kPbRankingTable, kPbRowPageNames + page), page + 1, count);
  DrawText(160, 626, line, ScaleAlpha(kPbHighlight, alpha), layer + 3, 0);
}

// Draws from a clamped copy of the slot, while the lists show the rows built earlier. The header's
// alpha also drives the dimmed background, so both fade together as the board opens and closes.
void PlayerBoardScreen::Draw(int32_t layer) const {
  if (state_ == kOff || state_ == kClosed) return;
  FlatQuad(0, 0, 1280, 720, ScaleAlpha(kPbDim, header_.alpha()), layer);
  PlayerBoardRecord r = parts_.slot.record;
  ClampPlayerBoardRecord(&r);
  const bool page_flag = page_ >= 1 && page_ <= 4;
  switch (state_) {
    case kOpening:
      DrawHeaderLines(r, 0, kPlayerBoardPages, false, layer);
      return;
    case kFetching:
    case kLoading:
      FlatQuad(340, 300, 600, 120, kPbWindowColour, layer + 2);
      if (r.status == PlayerBoardRecord::kLoading) DrawText(640, 351, Cell(kPbRankingTable, kPbRowLoading), kPbWhite, layer + 3, 1);
      return;
    case kShown:
      DrawHeaderLines(r, page_, kPlayerBoardPages, page_flag, layer);
      DrawText(195, 113, r.name, kPbWhite, layer + 3, 0);
      if (!r.second_text.empty())
        DrawText(1080, 104, std::string(Cell(kPbRankingTable, kPbRowSecondTextLabel)) + r.second_text, kPbSecondTextColour,
                 layer + 3, 2);
      switch (page_) {
        case 0: DrawProfile(r, layer); break;
        case 1: DrawCharaPage(r, layer); break;
        case 2: DrawMatchupPage(layer); break;
        case 3:
        case 4: DrawCountPage(r, page_, layer); break;
        default: DrawInfoPage(r, layer); break;
      }
      return;
    case kNoData:
      // A count of 1 makes the footer read 1 / 1: without data there is nothing to turn to.
      DrawHeaderLines(r, 0, 1, false, layer);
      DrawText(640, 351, Cell(kPbRankingTable, kPbRowNoData), kPbWhite, layer + 2, 1);
      return;
    case kError:
      DrawHeaderLines(r, 0, kPlayerBoardPages, false, layer);
      DrawText(640, 351, Cell(kPbRankingTable, kPbRowEmpty), kPbWhite, layer + 2, 1);
      return;
    // While closing only the header and the dimmed background are left. They fade with the header,
    // and the page's contents are gone at once.
    case kClosing:
      DrawHeaderLines(r, page_, kPlayerBoardPages, page_flag, layer);
      return;
    default:
      return;
  }
}

void PlayerBoardScreen::DrawProfile(const PlayerBoardRecord& r, int32_t layer) const {
  const int32_t text = layer + 3;
  DrawText(230, 487, Cell(kPbRankingTable, kPbRowClass), kPbYellow, text, 1);
  DrawText(230, 551, FormatGroupedCount(r.headline), kPbWhite, text, 1);
  // The right-hand block, from the card down (x 570).
  // The profile's character picture, from its top left, its last 18
  // lines left off.
  if (parts_.pictures != nullptr && r.picture >= 0) {
    if (const netwidgets::ProfilePicture* pic = parts_.pictures->Entry(r.picture)) {
      // A texture no higher than the 18 lines left off gives a height of 0 or less and is not
      // drawn.
      const int32_t w = gfx::GetDxTexWidth(pic->texture), h = gfx::GetDxTexHeight(pic->texture) - 18;
      if (w > 0 && h > 0)
        gfx::DrawTexQuad(nullptr, pic->texture, 192, 128, w, h, 0, 0, w, h, kPbWhite, 0, layer + 2, 1);
    }
  }
  const int32_t x = 570;
  // Until the state says ready the worker may be changing the card, so it must not be drawn. A
  // plain block with the name and the main character stands in for it.
  if (card_ != nullptr && card_state_.load(std::memory_order_acquire) == netwidgets::kBoardReady) {
    card_->Draw(x, 140, text, 255);
  } else {
    FlatQuad(x, 140, 500, 180, kPbWindowColour, layer + 2);
    DrawText(x + 20, 160, r.name, kPbWhite, text, 0);
    if (r.main_chara >= 0) DrawText(x + 20, 200, CharaName(r.main_chara), kPbHighlight, text, 0);
  }
  // The titles' plates along their feet (the titles stand alone without).
  if (plates_[0] != nullptr) plates_[0]->Draw(x, 332 + 13, text);
  DrawText(x + 12, 332, Cell(kPbRankingTable, kPbRowResults), kPbYellow, text, 0);
  DrawText(x + 30, 367, Cell(kPbRankingTable, kPbRowTotal), kPbWhite, text, 0);
  // The sum includes the unfinished battles: 3 unfinished, 45 lost and 75 won give 123, while the
  // win rate below is still taken from the 120 in r.whole. Three capped counts cannot overflow,
  // but their sum can pass the cap, hence the second one.
  DrawText(x + 490, 365, FormatGroupedCount(PbCap(r.count_d + r.count_b + r.count_a, kPbMaxCount)), kPbWhite, text, 2);
  const int32_t lines[3][2] = {{kPbRowUnfinished, r.count_d}, {kPbRowWon, r.count_a}, {kPbRowLost, r.count_b}};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t y = 397 + 18 * i;
    DrawText(x + 30, y, Cell(kPbRankingTable, lines[i][0]), kPbWhite, text, 0);
    DrawText(x + 490, y, FormatGroupedCount(lines[i][1]), kPbWhite, text, 2);
  }
  if (plates_[1] != nullptr) plates_[1]->Draw(x, 489 + 13, text);
  DrawText(x + 12, 489, Cell(kPbRankingTable, kPbRowMainChara), kPbYellow, text, 0);
  DrawText(x + 30, 523, Cell(kPbRankingTable, r.title_flag ? kPbRowPointsRating : kPbRowPoints), kPbWhite, text, 0);
  // The fighter is drawn inside the condition, and the name is written only when that drawing
  // fails.
  if (r.main_chara >= 0 && !DrawFighter(0, r.main_chara, x + 442, 509, text))
    DrawText(x + 442, 523, CharaName(r.main_chara), kPbHighlight, text, 0);
  if (r.title_flag) {
    const std::string second = BoardSecondScoreText(r.second_score);
    netwidgets::NetworkText* t = parts_.text;
    // The pair is set from right to left, each piece ending where the next begins: with a rating
    // 40 wide and a separator 20 wide, the right edges are at x + 434, x + 394 and x + 374.
    // Without a text object the widths are 0 and DrawText draws nothing anyway.
    const int32_t second_w = t != nullptr ? t->GetNetworkTextWidth(second.c_str()) : 0;
    const int32_t sep_w = t != nullptr ? t->GetNetworkTextWidth(" / ") : 0;
    // Grey covers the rating and the separator; the points stay white, since they stand without a
    // rating too.
    const uint32_t tail = r.grey ? kPbGrey : kPbWhite;
    DrawText(x + 434, 521, second, tail, text, 2);
    DrawText(x + 434 - second_w, 521, " / ", tail, text, 2);
    DrawText(x + 434 - second_w - sep_w, 521, FormatGroupedCount(r.score), kPbWhite, text, 2);
  } else {
    DrawText(x + 434, 521, FormatGroupedCount(r.score), kPbWhite, text, 2);
  }
  DrawText(x + 30, 559, Cell(kPbRankingTable, kPbRowWinRate), kPbWhite, text, 0);
  DrawText(x + 475, 559, FormatPercent(r.count_a, r.whole) + "%", kPbWhite, text, 2, true);
  DrawText(x + 30, 577, Cell(kPbRankingTable, kPbRowBestStreak), kPbWhite, text, 0);
  DrawText(x + 475, 577, std::to_string(PbCap(r.count_c, kPbMaxSmall)), kPbWhite, text, 2);
}

// The headings and totals are drawn here and the rows by the list, whose columns the x values
// below have to match. The wins and the best streak come from the record's overall counts.
void PlayerBoardScreen::DrawCharaPage(const PlayerBoardRecord& r, int32_t layer) const {
  const int32_t text = layer + 5;
  DrawText(640, 178, Cell(kPbRankingTable, kPbRowCharaTitles[0]), kPbHighlight, text, 1);
  DrawText(390, 178, Cell(kPbRankingTable, kPbRowCharaTitles[1]), kPbHighlight, text, 1);
  DrawText(890, 178, Cell(kPbRankingTable, kPbRowCharaTitles[2]), kPbHighlight, text, 1);
  DrawSeparator(204, 1000, text);
  // This rate uses the windowed wins and battles of the totals row, not the overall counts of the
  // profile, so the two pages can show different percentages.
  const BoardCharaRow totals = BoardCharaTotals(r);
  DrawText(640, 219, FormatPercent(totals.ratio_part, totals.ratio_whole) + "%", kPbWhite, text, 1, true);
  DrawText(390, 219, FormatGroupedCount(r.count_a), kPbWhite, text, 1);
  DrawText(890, 219, std::to_string(PbCap(r.count_c, kPbMaxSmall)), kPbWhite, text, 1);
  // The columns of the list's record rows: the points (and rating) pair
  // after the face, the battles, the win rate, the best streak.
  DrawText(378, 269, Cell(kPbRankingTable, r.title_flag ? kPbRowPointsRating : kPbRowPoints), kPbHighlight, text, 0);
  DrawText(625, 269, Cell(kPbRankingTable, kPbRowListBattles), kPbHighlight, text, 1);
  DrawText(795, 269, Cell(kPbRankingTable, kPbRowListRate), kPbHighlight, text, 1);
  DrawText(965, 269, Cell(kPbRankingTable, kPbRowCharaColumns[3]), kPbHighlight, text, 1);
  DrawSeparator(295, 1000, text);
  netwidgets::CPlayerInfoList& list = *lists_[1];
  list.Draw(270, 300, text);
  SayListDrawn(1);
  DrawScrollBar(1000, 290, 325, list.visible_height(), list.content_height(), text);
}

// Takes no record: the picker and the list hold what BuildPages and PageInput gave them last.
void PlayerBoardScreen::DrawMatchupPage(int32_t layer) const {
  const int32_t text = layer + 5;
  DrawText(383, 178, Cell(kPbRankingTable, kPbRowMatchupChara), kPbHighlight, text, 0);
  DrawSeparator(204, 700, text);
  // The chosen character between the glyphs of the buttons that change it.
  picker_->DrawEntry(640, 214, choice_, text);
  DrawText(443, 269, Cell(kPbRankingTable, kPbRowMatchupOpponents), kPbHighlight, text, 0);
  DrawSeparator(295, 700, text);
  netwidgets::CPlayerInfoList& list = *lists_[2];
  if (!matchup_charas_.empty()) list.Draw(270, 300, text);
  SayListDrawn(2);
  DrawScrollBar(915, 290, 325, list.visible_height(), list.content_height(), text);
}

void PlayerBoardScreen::DrawCountPage(const PlayerBoardRecord& r, int32_t page, int32_t layer) const {
  const int32_t text = layer + 5;
  DrawText(640, 178, Cell(kPbRankingTable, kPbRowCountTitles[page - 3]), kPbHighlight, text, 1);
  DrawSeparator(204, 700, text);
  DrawText(640, 229, FormatGroupedCount(page == 3 ? r.count_b : r.count_d), kPbWhite, text, 1);
  netwidgets::CPlayerInfoList& list = *lists_[page];
  list.DrawNameHeader(279, text);
  DrawSeparator(297, 700, text);
  list.Draw(270, 305, text);
  SayListDrawn(page);
  DrawScrollBar(915, 290, 325, list.visible_height(), list.content_height(), text);
}

std::vector<std::pair<std::string, std::string>> PlayerBoardScreen::InfoLines(const PlayerBoardRecord& r) const {
  std::vector<std::pair<std::string, std::string>> lines;
  if (r.activity == nullptr) return lines;
  // An activity record whose very first slot is 0 counts as empty and gives the single "nothing
  // here" line. No record at all gives no lines.
  if (r.activity->counters[0].slots[0] == 0) {
    lines.emplace_back(Cell(kPbRankingTable, kPbRowEmpty), std::string());
    return lines;
  }
  return netwidgets::InfoListLines(r.activity.get(), parts_.activity, info_source_.get(), nullptr);
}

void PlayerBoardScreen::DrawInfoPage(const PlayerBoardRecord& r, int32_t layer) const {
  const int32_t text = layer + 5;
  DrawText(383, 178, Cell(kPbRankingTable, kPbRowInfoTitle), kPbHighlight, text, 0);
  DrawSeparator(204, 700, text);
  // With no activity the title and its line stand alone, without the window.
  if (r.activity == nullptr) return;
  FlatQuad(kPbInfoX, kPbInfoY, kPbInfoWidth, kPbInfoHeight, kPbWindowColour, layer + 4);
  // The slot may hold another record than the one the list was opened
  // with: the list follows it (its scroll kept).
  if (info_->record() != r.activity.get()) info_->Open(r.activity);
  info_->Draw(kPbInfoX, kPbInfoY, kPbInfoBarBase, text);
  // The build count changes only when the list is rendered again, so the log gets one line for
  // each build and not one per frame.
  if (info_->builds() != info_builds_seen_) {
    info_builds_seen_ = info_->builds();
    std::printf("network menu: the information list is drawn into its texture (%zu lines)\n",
                info_->Lines().size());
    std::fflush(stdout);
  }
}

// ---- the player's own board

OwnPlayerBoard::OwnPlayerBoard(netwidgets::MenuSounds& sounds, BoardButtonSource& buttons,
                               NetMenuRecordSource* record, netwidgets::NetworkText* text,
                               const netwidgets::NetworkMenuTextCells* cells, netwidgets::NetCharaFiles* characters,
                               const netwidgets::NetCharaTable* faces, const netwidgets::NetBoardCardMaker* cards,
                               const netwidgets::ProfilePictureSet* pictures,
                               const netwidgets::BattleActivityTable* activity,
                               netwidgets::CNetworkMenuPlayerBoardLoader* card_loader,
                               netwidgets::CNetworkMenuResourceData* resources)
    : buttons_(buttons),
      record_(record),
      screen_(PlayerBoardParts{slot_, sounds, text, cells, characters, faces, cards, pictures, activity,
                               card_loader, resources}) {}

// Fills the slot before the screen opens, so the first look at its status already finds the record
// ready, or marked as having no data when there is no source. The record is read once per opening;
// changes made meanwhile show the next time.
void OwnPlayerBoard::Open(const std::string& name) {
  if (record_ != nullptr) {
    slot_.record = PlayerBoardRecordOf(record_->OwnRecord());
  } else {
    slot_.record = PlayerBoardRecord();
    slot_.record.status = PlayerBoardRecord::kNoData;
  }
  // The caller's name serves only when the record holds none, which includes the board without a
  // record.
  if (slot_.record.name.empty()) slot_.record.name = name;
  screen_.Open(PlayerBoardScreen::kOwnBoard);
  std::printf("network menu: the player's own board opens (%s)\n", slot_.record.name.c_str());
  std::fflush(stdout);
}

// True while the board is still up, closing included. False comes once the header has gone, and
// the caller should then stop updating it.
bool OwnPlayerBoard::Update(const scene::MenuInput& input) {
  screen_.Update(input, buttons_.Read());
  // Nothing on the own board acts yet: the request is dropped.
  screen_.TakeActionRequest();
  if (!screen_.finished()) return true;
  std::printf("network menu: the player's own board closes\n");
  std::fflush(stdout);
  return false;
}

// The check makes a repeated call harmless: a board already closing is not started over, and a
// closed one is not brought back.
void OwnPlayerBoard::BeginClose() {
  if (screen_.state() != PlayerBoardScreen::kClosing && screen_.state() != PlayerBoardScreen::kClosed)
    screen_.BeginClose();
}

}  // namespace netmenu
