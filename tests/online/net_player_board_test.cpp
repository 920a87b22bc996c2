// The player board in-process: its record's limits and texts, the pages'
// rows from a player's record, and the board's steps: it waits for the
// record, shows no data or an error and can still be closed, pages left
// and right, sorts only what has two rows or more, and which buttons
// close the own board and another player's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_file.h"
#include "netmenu/net_player_board.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_text_cells.h"
#include "online/online_player_record.h"

namespace netmenu {
namespace player_board_test {

// Stands in for the menu's sound output and keeps the element numbers in the order they were asked
// for, so a test can check which sounds a step made, or that it made none. The list grows until a
// test clears it.
struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

// Character c played `matches` games and won `wins`, all against d.
void Played(PlayerBoardRecord* r, int32_t c, int32_t d, int32_t matches, int32_t wins) {
  // Each call adds to both the character's totals slot and the slot of opponent d, so the totals
  // stay the sum over opponents. Played(&r, 1, 0, 4, 1) followed by Played(&r, 1, 3, 6, 5) leaves
  // character 1 with 10 matches and 6 wins in the totals slot.
  r->chara[c].first[kBoardCharaTotals] += matches;
  r->chara[c].second[kBoardCharaTotals] += wins;
  r->chara[c].first[d] += matches;
  r->chara[c].second[d] += wins;
}

// The characters a list may show, in the order that sort 0 keeps and that ties in the other sorts
// fall back to.
const std::vector<int32_t> kOrder = {0, 1, 2, 3};

// Drives a board with no text cells, card maker, card loader or activity table. The sounds and the
// slot are declared before the screen because its initialiser uses them, and members are built in
// declaration order. Tests go on changing slot.record after construction and the screen sees it,
// so fetching is played by setting the record's status.
struct Board {
  SoundLog sounds;
  PlayerBoardSlot slot;
  PlayerBoardScreen screen{PlayerBoardParts{slot, sounds}};
  scene::MenuInput none;

  // Opens and runs until the board shows its pages (or gives up).
  void OpenShown(int32_t kind) {
    screen.Open(kind);
    // The limit of 40 frames ends the loop for a board that never reaches kShown, such as one
    // without data. The caller therefore has to check the state itself.
    for (int i = 0; i < 40 && screen.state() != PlayerBoardScreen::kShown; ++i) Step();
  }
  // One call is one frame. Without arguments it is a frame in which nothing is pressed, which lets
  // openings, closings and waits run on.
  void Step(const scene::MenuInput& in = scene::MenuInput{}, const BoardButtons& b = BoardButtons{}) {
    screen.Update(in, b);
  }
  void Push(int32_t button) {
    BoardButtons b;
    // A fresh press is both pushed and held in its frame. The buttons are local to the call, so
    // the next Step without buttons already counts as released.
    b.pushed[button] = b.held[button] = true;
    Step(none, b);
  }
  // Directions are numbered as on a keypad: 2 down, 4 left, 6 right, 8 up. `direction` is what is
  // held and `entered` marks the frame in which it takes effect as a press or a repeat, so setting
  // both makes a single fresh press.
  void Enter(uint8_t dir) {
    scene::MenuInput in;
    in.all.direction = dir;
    in.all.entered = dir;
    Step(in);
  }
};

// Each value lies outside its own field's range. The limits differ by field: 1000 becomes 999 in
// count_c, while count_a only stops at 999999. Negative counts rise to 0, as the -4 shows.
TEST(PlayerBoardRecord, ValuesPastTheirLimitsShowTheLimit) {
  PlayerBoardRecord r;
  r.count_c = 1000;
  r.headline = 1234567;
  r.score = 123456789;
  r.count_a = 2000000;
  r.chara[3].third[5] = 5000;
  r.chara[3].first[5] = -4;
  ClampPlayerBoardRecord(&r);
  EXPECT_EQ(r.count_c, 999);
  EXPECT_EQ(r.headline, 999999);
  EXPECT_EQ(r.score, 99999999);
  EXPECT_EQ(r.count_a, 999999);
  EXPECT_EQ(r.chara[3].third[5], 999);
  EXPECT_EQ(r.chara[3].first[5], 0);
}

// Only -1 stands for a missing score here; 0 is a real score and is printed as such.
TEST(PlayerBoardRecord, ASecondScoreWithoutValueShowsThePlaceholder) {
  EXPECT_EQ(BoardSecondScoreText(-1), "-,---");
  EXPECT_EQ(BoardSecondScoreText(1234567), "1,234,567");
  EXPECT_EQ(BoardSecondScoreText(0), "0");
}

// In these calls the first argument is the player's character, the third the opponent and the
// fifth whether the player won. Character 2 meets character 1 twice with one win, and character 0
// beats character 2 once. That gives 3 games, 2 wins in count_a and 1 loss in count_b, with
// character 2 as the main one by 2 games to 1.
TEST(PlayerBoardRecord, ItIsMadeFromThePlayersOnlineRecord) {
  online::OnlinePlayerRecord own;
  own.ResetStats();
  own.SetName("Ayumi");
  own.AddRankStats(2, false, 1, false, true, 2026, 12);
  own.AddRankStats(2, false, 1, false, false, 2026, 12);
  own.AddRankStats(0, false, 2, false, true, 2026, 12);
  const PlayerBoardRecord r = PlayerBoardRecordOf(own);
  EXPECT_EQ(r.status, PlayerBoardRecord::kReady);
  EXPECT_EQ(r.name, "Ayumi");
  EXPECT_EQ(r.main_chara, 2);  // played most
  EXPECT_EQ(r.whole, 3);
  EXPECT_EQ(r.count_a, 2);
  EXPECT_EQ(r.count_b, 1);
  EXPECT_EQ(r.chara[2].first[1], 2);
  EXPECT_EQ(r.chara[2].second[1], 1);
}

// The profile names the fighter the player picked, played or not; a kept
// pick that names no character leaves the one played most.
TEST(PlayerBoardRecord, TheMainCharacterIsThePlayersKeptPick) {
  online::OnlinePlayerRecord own;
  own.ResetStats();
  own.AddRankStats(2, false, 1, false, true, 2026, 12);
  own.AddRankStats(2, false, 1, false, false, 2026, 12);
  own.AddRankStats(0, false, 2, false, true, 2026, 12);
  struct Case {
    uint8_t valid;
    int32_t chara;
    int32_t main;
  };
  // With a valid pick, 0 wins although character 2 was played more, and 5 wins without a single
  // game. The last three cases fall back to 2: the first because its valid flag is off, even
  // though 0 would name a character, the others because -1 and 39 name none.
  for (const Case& k : {Case{1, 0, 0}, Case{1, 5, 5}, Case{0, 0, 2}, Case{1, -1, 2}, Case{1, 39, 2}}) {
    own.select.valid = k.valid;
    own.select.chara = k.chara;
    const PlayerBoardRecord r = PlayerBoardRecordOf(own);
    EXPECT_EQ(r.main_chara, k.main) << int{k.valid} << " " << k.chara;
    EXPECT_EQ(r.picture, k.main) << k.chara;
    // The headline score has to come from the same character as the picture, so a pick changes
    // both together.
    EXPECT_EQ(r.score, r.chara[k.main].score) << k.chara;
  }
}

// The card shows the parts and lines the player keeps; the profile's
// picture is the main character's, none without one.
TEST(PlayerBoardRecord, TheCardAndPictureFollowTheRecord) {
  online::OnlinePlayerRecord own;
  own.ResetStats();
  own.SetName("Ayumi");
  for (int32_t i = 0; i < 4; ++i) own.SetCardItem(i, static_cast<uint32_t>(10 + i));
  own.SetPanelKind(1, 3);
  PlayerBoardRecord r = PlayerBoardRecordOf(own);
  // With no games and no kept pick there is no main character, and -1 says that there is no
  // picture. The single game added below is enough to make character 1 the main one.
  EXPECT_EQ(r.picture, -1);
  EXPECT_EQ(std::vector<int32_t>(std::begin(r.card_parts), std::end(r.card_parts)),
            (std::vector<int32_t>{10, 11, 12, 13}));
  EXPECT_EQ(r.card_line_kinds[1], 3);
  own.AddRankStats(1, false, 0, false, true, 2026, 12);
  r = PlayerBoardRecordOf(own);
  EXPECT_EQ(r.picture, 1);
}

// A card that notes what the board set on it.
struct NotedCard : netwidgets::NetBoardCard {
  void Clear() override { name.clear(); }
  // Outside the caches a cache-only preparation fails.
  bool PrepareTextures(bool cache_only) override {
    // The refusal comes before the counters, so a failed try from the caches leaves `prepared` at
    // 0 and the tests count successful preparations alone.
    if (cache_only && !in_cache) return false;
    ++prepared;
    // Tells a preparation that may read files from one that was served by the caches.
    if (!cache_only) ++from_files;
    return true;
  }
  void ReleaseTextures(bool) override {}
  void SetKind(int32_t k) override { kind = k; }
  int32_t Kind() const override { return kind; }
  void SetPart(int32_t slot, int32_t id) override { parts[slot] = id; }
  int32_t Part(int32_t slot) const override { return parts[slot]; }
  void SetName(const std::string& n) override { name = n; }
  void SetInfo(int32_t line, int32_t k, int32_t, int32_t, int32_t) override { lines[line] = k; }
  void SetLines(const std::string& second, const std::string& third) override {
    texts[0] = second;
    texts[1] = third;
  }
  void Draw(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t PictureWidth() const override { return 0; }
  // True by default, so a cache-only preparation succeeds at once; the loader test turns it off in
  // its maker.
  bool in_cache = true;
  int32_t kind = 0, prepared = 0, from_files = 0;
  int32_t parts[4] = {};
  int32_t lines[3] = {};
  std::string texts[2];
  std::string name;
};

// The card is filled from the record once it has come, not before.
TEST(PlayerBoardScreen, TheProfileCardIsFilledFromTheRecordOnceItCame) {
  SoundLog sounds;
  PlayerBoardSlot slot;
  const netwidgets::NetBoardCardMaker maker = [] { return std::make_unique<NotedCard>(); };
  PlayerBoardScreen screen{PlayerBoardParts{slot, sounds, nullptr, nullptr, nullptr, nullptr, &maker}};
  ASSERT_NE(screen.card(), nullptr);
  // The cast holds because the maker above returns nothing but NotedCard. The card already exists
  // before Open, so the reference can be taken once and watched through all later frames.
  const auto& card = static_cast<const NotedCard&>(*screen.card());
  slot.record.status = PlayerBoardRecord::kLoading;
  screen.Open(PlayerBoardScreen::kMemberBoard);
  // Twenty frames with the record still loading must not touch the card, since its name, parts and
  // lines would be filled from an unfinished record.
  for (int i = 0; i < 20; ++i) screen.Update(scene::MenuInput{}, BoardButtons{});
  EXPECT_EQ(card.prepared, 0);
  slot.record.status = PlayerBoardRecord::kReady;
  slot.record.name = "Kaede";
  slot.record.card_parts[2] = 7;
  slot.record.card_line_kinds[0] = 2;
  for (int i = 0; i < 3; ++i) screen.Update(scene::MenuInput{}, BoardButtons{});
  EXPECT_EQ(screen.state(), PlayerBoardScreen::kShown);
  EXPECT_EQ(card.prepared, 1);
  EXPECT_EQ(card.kind, 7);
  EXPECT_EQ(card.parts[2], 7);
  EXPECT_EQ(card.lines[0], 2);
  EXPECT_EQ(card.name, "Kaede");
}

// A card whose pictures are not all in the part caches goes to the card
// loader's worker: the pages wait while it is out and the card is drawn
// only once it is back. Its second line is the title label with the
// record's second text, its third the alternative title's words.
TEST(PlayerBoardScreen, ACardOutsideTheCachesIsPreparedOnTheLoadersWorkerWhileThePagesWait) {
  // The words "Title: " and "Special title" checked below come from the game's text data, so the
  // data root has to be set before the cells are loaded.
  core::SetDataRoot(GAME_DATA_ROOT);
  netwidgets::NetworkMenuTextCells cells;
  cells.LoadAll();
  SoundLog sounds;
  PlayerBoardSlot slot;
  // Declared before the screen so that it is destroyed after it; the screen is given its address
  // and hands it a card.
  netwidgets::CNetworkMenuPlayerBoardLoader loader;
  loader.Start();
  const netwidgets::NetBoardCardMaker maker = [] {
    auto card = std::make_unique<NotedCard>();
    card->in_cache = false;
    return card;
  };
  PlayerBoardParts parts{slot, sounds};
  parts.cells = &cells;
  parts.cards = &maker;
  parts.card_loader = &loader;
  PlayerBoardScreen screen{parts};
  const auto& card = static_cast<const NotedCard&>(*screen.card());
  slot.record.status = PlayerBoardRecord::kReady;
  slot.record.second_text = "Champion";
  slot.record.alternative_title = true;
  screen.Open(PlayerBoardScreen::kMemberBoard);
  for (int i = 0; i < 20 && screen.state() != PlayerBoardScreen::kLoading; ++i)
    screen.Update(scene::MenuInput{}, BoardButtons{});
  ASSERT_EQ(screen.state(), PlayerBoardScreen::kLoading);
  // The cache-only try was refused and the card now waits in the loader's queue. Its texts are
  // already set at this point, before any picture has been prepared.
  EXPECT_EQ(loader.PendingCount(), 1u) << "handed to the loader, not prepared here";
  EXPECT_EQ(card.prepared, 0);
  EXPECT_EQ(card.texts[0], "Title: Champion");
  EXPECT_EQ(card.texts[1], "Special title");
  // Updating the screen does not advance the loader. Until loader.Step() runs below, the board has
  // to stay in kLoading however many frames pass.
  for (int i = 0; i < 3; ++i) screen.Update(scene::MenuInput{}, BoardButtons{});
  EXPECT_EQ(screen.state(), PlayerBoardScreen::kLoading) << "not queued yet: the board waits";
  EXPECT_NE(screen.card_state(), netwidgets::kBoardReady);
  loader.Step();
  // The card is prepared on another thread, so the test polls for it, with at most 5000 sleeps of
  // a millisecond so that a stuck worker fails the test instead of hanging it. The screen is not
  // updated meanwhile; its state moves to kShown only with the Update that follows.
  for (int i = 0; i < 5000 && screen.card_state() != netwidgets::kBoardReady; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(screen.card_state(), netwidgets::kBoardReady);
  screen.Update(scene::MenuInput{}, BoardButtons{});
  EXPECT_EQ(screen.state(), PlayerBoardScreen::kShown);
  EXPECT_EQ(card.from_files, 1);
  // Without a second text or the alternative title both lines are empty;
  // without a loader the card is prepared at once.
  PlayerBoardParts plain{slot, sounds};
  plain.cells = &cells;
  plain.cards = &maker;
  PlayerBoardScreen here{plain};
  // Both screens share the slot, but the first one is not updated again. The texts are changed
  // before the second board opens, because its card lines are filled while it opens.
  slot.record.second_text.clear();
  slot.record.alternative_title = false;
  here.Open(PlayerBoardScreen::kMemberBoard);
  for (int i = 0; i < 20 && here.state() != PlayerBoardScreen::kShown; ++i)
    here.Update(scene::MenuInput{}, BoardButtons{});
  const auto& plain_card = static_cast<const NotedCard&>(*here.card());
  EXPECT_EQ(here.state(), PlayerBoardScreen::kShown);
  EXPECT_EQ(plain_card.from_files, 1);
  EXPECT_EQ(here.card_state(), netwidgets::kBoardReady);
  EXPECT_EQ(plain_card.texts[0], "");
  EXPECT_EQ(plain_card.texts[1], "");
}

// The information page lists the table's lines with the activity's
// values once a battle is there, and only the empty text before.
TEST(PlayerBoardScreen, TheInformationPageListsTheActivityOnceABattleIsThere) {
  core::SetDataRoot(GAME_DATA_ROOT);
  online::OnlinePlayerRecord own;
  own.ResetStats();
  PlayerBoardRecord r = PlayerBoardRecordOf(own);
  netwidgets::BattleActivityTable table;
  ASSERT_TRUE(table.Load());
  SoundLog sounds;
  PlayerBoardSlot slot;
  PlayerBoardParts parts{slot, sounds};
  parts.activity = &table;
  PlayerBoardScreen screen{parts};
  slot.record = r;
  screen.Open(PlayerBoardScreen::kMemberBoard);
  for (int i = 0; i < 40 && screen.state() != PlayerBoardScreen::kShown; ++i)
    screen.Update(scene::MenuInput{}, BoardButtons{});
  ASSERT_EQ(screen.state(), PlayerBoardScreen::kShown);
  EXPECT_EQ(screen.InfoLines(r).size(), 1u) << "nothing played yet: the empty text alone";
  // One battle is logged as a run of kind and value pairs, with its result pushed after the date
  // and character. Result 0 shows as O and 1 as X, so the three battles read "O X O ".
  const int32_t rows[][2] = {{online::kLogYear, 2026}, {online::kLogMonth, 12}, {online::kLogDay, 20},
                             {online::kLogHour, 9},     {online::kLogMinute, 5}, {online::kLogChara, 1}};
  for (int i = 0; i < 3; ++i) {
    for (const auto& row : rows) own.log.Push(row[0], static_cast<uint16_t>(row[1]));
    own.log.Push(online::kLogResult, static_cast<uint16_t>(i == 1 ? 1 : 0));
  }
  r = PlayerBoardRecordOf(own);
  // The date is kept in the service's time and read in the player's own.
  const char* const zone = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned. The
  // pointer itself is compared with null later, to tell an unset zone from an empty one.
  const std::string was = zone != nullptr ? zone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const auto lines = screen.InfoLines(r);
  // POSIX zone strings count hours west of UTC as positive, so "JST-9" lies nine hours east: 09:05
  // becomes 18:05 on the same day.
  setenv("TZ", "JST-9", 1);
  tzset();
  const auto east = screen.InfoLines(r);
  // The zone belongs to the whole process, so it is put back before the first ASSERT below, which
  // would leave the test early and let later tests run in the wrong zone.
  if (zone != nullptr) {
    setenv("TZ", was.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"Last battle", "2026/12/20 09:05"}));
  EXPECT_EQ(lines[1].first, "Character played");
  EXPECT_EQ(lines[2].second, "O X O ");
  ASSERT_GE(east.size(), 1u);
  EXPECT_EQ(east[0].second, "2026/12/20 18:05") << "nine hours east";
}

// Characters 1, 2 and 3 have 5, 3 and 5 matches, 1, 3 and 2 wins, and scores of 10, 30 and 20.
// Sort 1 goes by matches, where 1 and 3 tie at 5 and keep their order: 1, 3, 2. Sort 2 goes by
// wins and sort 3 by score, both giving 2, 3, 1. Character 7 would lead by matches and wins if it
// were let in, and character 0 is left out for having no matches of its own.
TEST(PlayerBoardPages, OnlyCharactersInTheOrderThatPlayedAreListedAndSortsKeepTies) {
  PlayerBoardRecord r;
  Played(&r, 1, 0, 5, 1);
  Played(&r, 2, 0, 3, 3);
  Played(&r, 3, 0, 5, 2);
  Played(&r, 7, 0, 9, 9);  // not in the order: never listed
  r.chara[1].score = 10;
  r.chara[2].score = 30;
  r.chara[3].score = 20;
  struct Case {
    int32_t sort;
    std::vector<int32_t> charas;
  };
  const Case cases[] = {{0, {1, 2, 3}}, {1, {1, 3, 2}}, {2, {2, 3, 1}}, {3, {2, 3, 1}}};
  for (const Case& c : cases) {
    std::vector<int32_t> got;
    for (const BoardCharaRow& row : BuildBoardCharaRows(r, kOrder, c.sort)) got.push_back(row.chara);
    EXPECT_EQ(got, c.charas) << "sort " << c.sort;
  }
}

TEST(PlayerBoardPages, TheMatchupListsEveryCharacterAndTheOpponentsTheChosenOneMet) {
  PlayerBoardRecord r;
  Played(&r, 1, 0, 4, 1);
  Played(&r, 1, 3, 6, 5);
  EXPECT_EQ(BuildBoardMatchupCharas(kOrder), kOrder);
  const std::vector<BoardOpponentRow> by_order = BuildBoardOpponentRows(r, kOrder, 1, 0);
  ASSERT_EQ(by_order.size(), 2u);
  EXPECT_EQ(by_order[0].chara, 0);
  EXPECT_EQ(by_order[1].chara, 3);
  // Sort 2 goes by wins, so opponent 3 with 5 comes before opponent 0 with 1.
  EXPECT_EQ(BuildBoardOpponentRows(r, kOrder, 1, 2)[0].chara, 3);
  // A character without matches gives an empty list, and so does a number such as 40 that names no
  // character.
  EXPECT_TRUE(BuildBoardOpponentRows(r, kOrder, 2, 0).empty());
  EXPECT_TRUE(BuildBoardOpponentRows(r, kOrder, 40, 0).empty());
}

TEST(PlayerBoardPages, TheCountPagesListOnlyCharactersWithACount) {
  PlayerBoardRecord r;
  r.chara[0].count_p = 2;
  r.chara[2].count_p = 7;
  r.chara[1].count_q = 1;
  // The last argument chooses the count: 3 reads count_p and 4 reads count_q. Rows run from the
  // highest count down, so character 2 with 7 precedes character 0 with 2, and character 1 without
  // a count_p is missing.
  const std::vector<BoardCountRow> month = BuildBoardCountRows(r, kOrder, 3);
  ASSERT_EQ(month.size(), 2u);
  EXPECT_EQ(month[0].chara, 2);
  EXPECT_EQ(month[1].chara, 0);
  ASSERT_EQ(BuildBoardCountRows(r, kOrder, 4).size(), 1u);
}

TEST(PlayerBoardScreen, ItWaitsForTheRecordThenShowsItsPages) {
  Board b;
  b.slot.record.status = PlayerBoardRecord::kLoading;
  b.screen.Open(PlayerBoardScreen::kMemberBoard);
  // Sixty frames are more than the opening takes, so the board is held back by the kLoading status
  // alone. Once the status turns kReady, two more frames bring it to kShown.
  for (int i = 0; i < 60; ++i) b.Step();
  EXPECT_EQ(b.screen.state(), PlayerBoardScreen::kFetching);
  Played(&b.slot.record, 1, 0, 2, 1);
  b.slot.record.status = PlayerBoardRecord::kReady;
  b.Step();
  b.Step();
  EXPECT_EQ(b.screen.state(), PlayerBoardScreen::kShown);
  EXPECT_EQ(b.screen.data_result(), 0);
}

TEST(PlayerBoardScreen, NoDataAndAnErrorShowTheirRowsAndCanStillBeClosed) {
  struct Case {
    int32_t status, state, data_result;
  };
  const Case cases[] = {{PlayerBoardRecord::kNoData, PlayerBoardScreen::kNoData, 1},
                        {PlayerBoardRecord::kError, PlayerBoardScreen::kError, 2}};
  for (const Case& c : cases) {
    Board b;
    b.slot.record.status = c.status;
    // Neither status leads to kShown, so OpenShown runs through its 40 frames and leaves the board
    // in the state that is checked next.
    b.OpenShown(PlayerBoardScreen::kMemberBoard);
    EXPECT_EQ(b.screen.state(), c.state) << c.status;
    EXPECT_EQ(b.screen.data_result(), c.data_result) << c.status;
    scene::MenuInput cancel;
    cancel.all.cancel = true;
    b.Step(cancel);
    EXPECT_EQ(b.screen.state(), PlayerBoardScreen::kClosing) << c.status;
    // Closing takes some frames, so the finished flag is awaited after the cancel rather than
    // expected at once.
    for (int i = 0; i < 20 && !b.screen.finished(); ++i) b.Step();
    EXPECT_TRUE(b.screen.finished()) << c.status;
    EXPECT_EQ(b.screen.result(), 1) << c.status;
  }
}

// Another player's board closes on decide or cancel and ignores the close button; the own board
// closes on cancel or that button and ignores decide.
TEST(PlayerBoardScreen, WhichButtonsCloseFollowWhoseBoardItIs) {
  struct Case {
    int32_t kind;
    bool decide, cancel;
    int32_t button;  // -1 none
    bool closes;
  };
  const Case cases[] = {
      {PlayerBoardScreen::kMemberBoard, true, false, -1, true},
      {PlayerBoardScreen::kMemberBoard, false, true, -1, true},
      {PlayerBoardScreen::kMemberBoard, false, false, PlayerBoardScreen::kCloseButton, false},
      {PlayerBoardScreen::kOwnBoard, true, false, -1, false},
      {PlayerBoardScreen::kOwnBoard, false, true, -1, true},
      {PlayerBoardScreen::kOwnBoard, false, false, PlayerBoardScreen::kCloseButton, true},
  };
  for (const Case& c : cases) {
    Board b;
    b.slot.record.status = PlayerBoardRecord::kReady;
    b.OpenShown(c.kind);
    ASSERT_EQ(b.screen.state(), PlayerBoardScreen::kShown);
    scene::MenuInput in;
    in.all.decide = c.decide;
    in.all.cancel = c.cancel;
    BoardButtons buttons;
    if (c.button >= 0) buttons.pushed[c.button] = true;
    b.Step(in, buttons);
    EXPECT_EQ(b.screen.state() == PlayerBoardScreen::kClosing, c.closes)
        << "kind " << c.kind << " decide " << c.decide << " cancel " << c.cancel << " button " << c.button;
  }
}

// Cancel alone would close this kind of board, so staying in kShown shows that the action is
// handled first. TakeActionRequest also clears the request, which is why the second call returns
// false and one push cannot be acted on twice.
TEST(PlayerBoardScreen, TheActionWinsOverACloseInTheSameFrame) {
  Board b;
  b.slot.record.status = PlayerBoardRecord::kReady;
  b.OpenShown(PlayerBoardScreen::kMemberBoard);
  scene::MenuInput in;
  in.all.cancel = true;
  BoardButtons buttons;
  buttons.pushed[PlayerBoardScreen::kActionButton] = true;
  b.Step(in, buttons);
  EXPECT_EQ(b.screen.state(), PlayerBoardScreen::kShown);
  EXPECT_TRUE(b.screen.TakeActionRequest());
  EXPECT_FALSE(b.screen.TakeActionRequest());
}

TEST(PlayerBoardScreen, SixPagesLeftAndRightWithoutWrapping) {
  Board b;
  b.slot.record.status = PlayerBoardRecord::kReady;
  b.OpenShown(PlayerBoardScreen::kOwnBoard);
  b.Enter(4);
  EXPECT_EQ(b.screen.page(), 0);
  // Eight presses are more than the five steps from page 0 to page 5, so the surplus ones must
  // leave the page where it is.
  for (int i = 0; i < 8; ++i) b.Enter(6);
  EXPECT_EQ(b.screen.page(), 5);
  b.Enter(4);
  EXPECT_EQ(b.screen.page(), 4);
}

// With two rows, four pushes run through the sorts 1, 2, 3 and back to 0. With a single row there
// is nothing to reorder and the mode stays 0.
TEST(PlayerBoardScreen, TheSortCyclesOnlyWithTwoRowsOrMore) {
  for (int32_t played : {1, 2}) {
    Board b;
    b.slot.record.status = PlayerBoardRecord::kReady;
    for (int32_t c = 0; c < played; ++c) Played(&b.slot.record, c, 0, 1, 1);
    b.OpenShown(PlayerBoardScreen::kOwnBoard);
    b.Enter(6);
    ASSERT_EQ(b.screen.page(), 1);
    std::vector<int32_t> modes;
    for (int i = 0; i < 4; ++i) {
      b.Push(PlayerBoardScreen::kSortButton);
      modes.push_back(b.screen.sort_mode(1));
    }
    const std::vector<int32_t> expected = played >= 2 ? std::vector<int32_t>{1, 2, 3, 0} : std::vector<int32_t>{0, 0, 0, 0};
    EXPECT_EQ(modes, expected) << played << " rows";
  }
}

// By wins, opponents 1 and 2 of character 0 tie at one each and keep their order, so 1 is first.
// Character 1 has 2 wins over opponent 3 and none in 5 matches against opponent 0. Opponent 3
// leads there only by wins; order or matches would put 0 first, so the list must have been rebuilt
// with the sort kept.
TEST(PlayerBoardScreen, ANewMatchupCharacterRebuildsItsOpponentsKeepingTheSort) {
  Board b;
  b.slot.record.status = PlayerBoardRecord::kReady;
  Played(&b.slot.record, 0, 1, 3, 1);
  Played(&b.slot.record, 0, 2, 1, 1);
  Played(&b.slot.record, 1, 3, 2, 2);
  Played(&b.slot.record, 1, 0, 5, 0);
  b.OpenShown(PlayerBoardScreen::kOwnBoard);
  b.Enter(6);
  b.Enter(6);
  ASSERT_EQ(b.screen.page(), 2);
  b.Push(PlayerBoardScreen::kSortButton);
  b.Push(PlayerBoardScreen::kSortButton);
  ASSERT_EQ(b.screen.sort_mode(2), 2);  // by wins
  EXPECT_EQ(b.screen.opponent_rows()[0].chara, 1);
  b.Push(PlayerBoardScreen::kNextButton);
  EXPECT_EQ(b.screen.matchup_choice(), 1);
  ASSERT_EQ(b.screen.opponent_rows().size(), 2u);
  EXPECT_EQ(b.screen.opponent_rows()[0].chara, 3);
  EXPECT_EQ(b.screen.sort_mode(2), 2);
}

TEST(PlayerBoardScreen, TheInformationPageScrollStopsAtItsEnds) {
  Board b;
  b.slot.record.status = PlayerBoardRecord::kReady;
  b.OpenShown(PlayerBoardScreen::kOwnBoard);
  for (int i = 0; i < 5; ++i) b.Enter(6);
  ASSERT_EQ(b.screen.page(), 5);
  // Turning the pages may have made sounds of its own, so the log is emptied before silence is
  // checked.
  b.sounds.played.clear();
  b.Push(PlayerBoardScreen::kPrevButton);  // already at the top: silent
  EXPECT_TRUE(b.sounds.played.empty());
  b.Push(PlayerBoardScreen::kInfoEndButton);
  EXPECT_EQ(b.screen.info_scroll(), PlayerBoardScreen::kInfoBottom);
  scene::MenuInput down;
  down.all.direction = 2;
  b.Step(down);
  EXPECT_EQ(b.screen.info_scroll(), PlayerBoardScreen::kInfoBottom);
  scene::MenuInput up;
  up.all.direction = 8;
  // A held direction moves the page 8 units a frame, as the next test shows with 32 in four
  // frames, so 200 frames can cover 1600 units and the rest push against the top.
  for (int i = 0; i < 200; ++i) b.Step(up);
  EXPECT_EQ(b.screen.info_scroll(), PlayerBoardScreen::kInfoTop);
}

// A held scroll moves every frame but sounds only on the frames its
// direction repeats; of the two jumps pushed together the top one wins.
TEST(PlayerBoardScreen, AHeldScrollSoundsOnItsRepeatsAndTheTopJumpWins) {
  Board b;
  b.slot.record.status = PlayerBoardRecord::kReady;
  // One game for each character fills the list with more than 20 rows, so that page 1 has
  // something to scroll.
  for (int32_t c = 0; c < kBoardCharaTotals; ++c) Played(&b.slot.record, c, 0, 1, 1);
  b.OpenShown(PlayerBoardScreen::kOwnBoard);
  b.Enter(6);
  ASSERT_EQ(b.screen.page(), 1);
  ASSERT_GT(b.screen.chara_rows().size(), 20u);
  scene::MenuInput held;
  held.all.direction = 2;
  // `held` keeps the direction down without a repeat, while `repeat` is the same frame with
  // `entered` set as well.
  scene::MenuInput repeat = held;
  repeat.all.entered = 2;
  for (int32_t page : {1, 5}) {
    if (page == 5)
      for (int i = 0; i < 4; ++i) b.Enter(6);
    ASSERT_EQ(b.screen.page(), page);
    b.sounds.played.clear();
    for (int i = 0; i < 3; ++i) b.Step(held);
    EXPECT_TRUE(b.sounds.played.empty()) << "page " << page << ": held, not repeating";
    b.Step(repeat);
    EXPECT_EQ(b.sounds.played, (std::vector<int32_t>{150})) << "page " << page;
  }
  // Three held frames and one repeating frame moved the page 8 units each. The scroll value falls
  // as the page goes down, so it is 32 below kInfoTop.
  EXPECT_EQ(b.screen.info_scroll(), PlayerBoardScreen::kInfoTop - 32);
  BoardButtons both;
  for (int32_t button : {PlayerBoardScreen::kPrevButton, PlayerBoardScreen::kInfoEndButton})
    both.pushed[button] = both.held[button] = true;
  b.sounds.played.clear();
  b.Step(b.none, both);
  EXPECT_EQ(b.screen.info_scroll(), PlayerBoardScreen::kInfoTop);
  EXPECT_EQ(b.sounds.played, (std::vector<int32_t>{150}));
  // The page is now at the top, where the top jump has nothing left to do. It still takes
  // precedence over the end jump pushed with it, so the page does not leap to the bottom.
  b.Step(b.none, both);
  EXPECT_EQ(b.screen.info_scroll(), PlayerBoardScreen::kInfoTop) << "at the top the end jump is not taken either";
}

}  // namespace player_board_test
}  // namespace netmenu
