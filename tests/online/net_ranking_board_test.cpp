// The ranking and replay boards' process over scripted downloads: the
// board numbering and the entries' layouts, the paging around a jump, the
// settle before a download after board changes, the failure dialog and
// its leave, the friends view and the own entry, and the bounds kept on
// what the service sends.
#include "netmenu/net_ranking_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "battle/base/replay_file.h"
#include "battle/base/replay_input.h"
#include "core/game_file.h"
#include "net_menu_fake_online.h"
#include "netmenu/net_board_entries.h"
#include "netmenu/net_board_layout.h"
#include "netmenu/net_board_replays.h"
#include "netmenu/net_board_screen.h"
#include "netmenu/net_replay_info.h"
#include "netwidgets/list_cursor.h"
#include "online/network_dialog.h"
#include "save/replay_store.h"
#include "scene/scene_dlg.h"
#include "support/temp_save_root.h"

namespace netmenu {
namespace ranking_board_test {

struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

struct Asked {
  int32_t slot, board;
  BoardQuery query;
  int32_t first, count;
};

// A board of `entries` ranks whose answers come when the test lets them.
struct FakeDownloads : BoardDownloads {
  bool Start(int32_t slot, int32_t board, BoardQuery query, int32_t first, int32_t count) override {
    if (refuse) return false;
    asked.push_back({slot, board, query, first, count});
    running[slot] = true;
    last[slot] = asked.back();
    return true;
  }
  bool Running(int32_t slot) override { return running[slot] && hold; }
  bool Take(int32_t slot, std::vector<BoardDownloadRow>* rows, int32_t* total) override {
    running[slot] = false;
    rows->clear();
    *total = entries;
    if (fail) return false;
    const Asked& a = last[slot];
    if (!extra_rows.empty()) {
      *rows = extra_rows;
      return true;
    }
    if (a.query == BoardQuery::kOwn) {
      if (own_rank > 0) rows->push_back(Row(own_rank, me));
      return true;
    }
    if (a.query == BoardQuery::kFriends) {
      for (int32_t r : friend_ranks) rows->push_back(Row(r, r == own_rank ? me : 1000 + r));
      return true;
    }
    for (int32_t r = a.first; r < a.first + a.count && r <= entries; ++r) rows->push_back(Row(r, 1000 + r));
    return true;
  }
  void Cancel(int32_t slot) override { running[slot] = false; }
  uint64_t LocalUser() override { return me; }

  BoardDownloadRow Row(int32_t rank, uint64_t user) const {
    BoardDownloadRow row;
    row.rank = rank;
    row.user = user;
    row.score = 3000 - rank;
    row.data.assign(kBoardLayoutDBytes, 0);
    row.data[3] = 4;
    return row;
  }
  int32_t CountAsked(BoardQuery q) const {
    int32_t n = 0;
    for (const Asked& a : asked) n += a.query == q ? 1 : 0;
    return n;
  }

  std::vector<Asked> asked;
  std::map<int32_t, bool> running;
  std::map<int32_t, Asked> last;
  std::vector<BoardDownloadRow> extra_rows;
  std::vector<int32_t> friend_ranks;
  int32_t entries = 1000;
  int32_t own_rank = 0;
  uint64_t me = 77;
  bool hold = false;
  bool fail = false;
  bool refuse = false;
};

struct Rig {
  Rig() {
    core::SetDataRoot(GAME_DATA_ROOT);
    EXPECT_TRUE(dialog.NetDialogTable_Load());
  }
  FakeDownloads downloads;
  online::CNetworkCommonDialog dialog;
  SoundLog sounds;
  CNetRankingBoard board{downloads, dialog, sounds, {0, 1, 2, 30}};

  static scene::MenuInput Dir(uint8_t held, uint8_t entered) {
    scene::MenuInput in;
    in.all.direction = held;
    in.all.entered = entered;
    return in;
  }
  bool Frame(const scene::MenuInput& in = scene::MenuInput{}, const BoardButtons& b = BoardButtons{}) {
    return board.Update(in, b);
  }
  void Idle(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Opened and browsing its first page.
  void OpenBrowsing(int32_t group = 0) {
    board.Open(group);
    for (int i = 0; i < 40 && board.state() != CNetRankingBoard::kBrowsing; ++i) Frame();
    ASSERT_EQ(board.state(), CNetRankingBoard::kBrowsing);
  }
  // The open dialog answered once it takes input (its window goes when it
  // closes).
  void AnswerDialog() {
    scene::CSceneMessageDlg* w = dialog.window();
    if (w != nullptr && w->state == scene::kDlgOpen) w->Finish();
  }
  static BoardButtons Push(int32_t button) {
    BoardButtons b;
    b.held[button] = b.pushed[button] = true;
    return b;
  }
};

TEST(NetBoardEntries, BoardNumbersOfEachGroupKindAndCharacter) {
  EXPECT_EQ(GetCharacterBoardNumber(0, 0, 30), 1003);
  EXPECT_EQ(GetCharacterBoardNumber(0, 0, 5), 5);
  EXPECT_EQ(GetCharacterBoardNumber(0, 4, 5), 66);
  EXPECT_EQ(GetCharacterBoardNumber(0, 4, 27), 1100);
  EXPECT_EQ(GetCharacterBoardNumber(0, 5, 30), 1303);
  EXPECT_EQ(GetCharacterBoardNumber(0, 6, 3), 94);
  EXPECT_EQ(GetCharacterBoardNumber(0, 7, 3), 514);
  EXPECT_EQ(GetCharacterBoardNumber(1, 3, 7), 2307);
  EXPECT_EQ(GetOverallBoardNumber(1, 2), 2299);
  EXPECT_EQ(GetOverallBoardNumber(0, 3), 150);
  // Kinds without per-character boards, and numbers outside the table.
  for (int32_t kind : {1, 2, 3}) EXPECT_EQ(GetCharacterBoardNumber(0, kind, 4), -1) << kind;
  EXPECT_EQ(GetOverallBoardNumber(0, 8), -1);
  EXPECT_EQ(GetOverallBoardNumber(1, 4), -1);
  EXPECT_EQ(GetOverallBoardNumber(2, 0), -1);
  EXPECT_EQ(GetCharacterBoardNumber(0, 0, -1), -1);
}

TEST(NetBoardEntries, LayoutDShowsCappedWinsAndLossesAndShortDataIsRefused) {
  uint8_t d[kBoardLayoutDBytes] = {};
  d[3] = 4;
  // Games played 2,000,010 at offset 6, the name at 18, the character at 66.
  const uint32_t games = 2000010;
  d[6] = static_cast<uint8_t>(games >> 24);
  d[7] = static_cast<uint8_t>(games >> 16);
  d[8] = static_cast<uint8_t>(games >> 8);
  d[9] = static_cast<uint8_t>(games);
  std::memcpy(d + 18, "Ren", 3);
  d[69] = 12;
  RankingEntry e;
  e.score = 10;
  ASSERT_TRUE(DecodeRankingData(1, d, sizeof d, &e));
  EXPECT_STREQ(e.name, "Ren");
  EXPECT_EQ(e.chara, 12);
  EXPECT_EQ(BoardWins(e), 10);
  EXPECT_EQ(BoardLosses(e), 999999);
  EXPECT_EQ(BoardWinRate(e), "0");
  e.score = 1234567;
  EXPECT_EQ(BoardWins(e), 999999);
  EXPECT_EQ(BoardLosses(e), 765443);
  // The rate is the wins' true share, not the capped column's (61, not 49).
  EXPECT_EQ(BoardWinRate(e), "61");
  e.score = 2000010;
  EXPECT_EQ(BoardWinRate(e), "100");
  e.games = 0;
  EXPECT_EQ(BoardWinRate(e), "0");
  // One byte short of its layout: nothing decoded.
  RankingEntry s;
  EXPECT_FALSE(DecodeRankingData(1, d, sizeof d - 1, &s));
  EXPECT_FALSE(DecodeRankingData(0, d, kBoardLayoutBytes - 1, &s));
  EXPECT_FALSE(DecodeRankingData(8, d, sizeof d, &s));
  // A name that fills its field is cut at the field.
  uint8_t full[kBoardLayoutBytes];
  std::memset(full, 'x', sizeof full);
  RankingEntry f;
  ASSERT_TRUE(DecodeRankingData(0, full, sizeof full, &f));
  EXPECT_EQ(std::strlen(f.name), static_cast<size_t>(kBoardNameBytes));
}

TEST(NetBoardScrollBar, ScaledToAThousandStepsFromAThousandEntriesOnAndKeptOnItsTrack) {
  // Below a thousand entries the bar counts the rows themselves.
  BoardScrollBarShape bar = BoardScrollBarOf(true, 999, 500);
  EXPECT_EQ(bar.track, 373);
  EXPECT_EQ(bar.units, 999);
  EXPECT_EQ(bar.first, 500);
  bar = BoardScrollBarOf(true, 1000, 500);
  EXPECT_EQ(bar.units, 1000);
  EXPECT_EQ(bar.first, 500);
  bar = BoardScrollBarOf(false, 4000, 2000);
  EXPECT_EQ(bar.track, 421);
  EXPECT_EQ(bar.units, 1000);
  EXPECT_EQ(bar.first, 500);
  EXPECT_EQ(bar.knob, 12) << "ten rows of a thousand steps is less than the knob's least";
  // The last rows put the knob's end on the track's end; the first its top
  // on the track's top.
  for (const int32_t total : {11, 999, 1000, 250000}) {
    bar = BoardScrollBarOf(true, total, total - 10);
    EXPECT_EQ(bar.knob_y + bar.knob, kBoardScrollTop + bar.track) << total;
    bar = BoardScrollBarOf(true, total, 0);
    EXPECT_EQ(bar.knob_y, kBoardScrollTop) << total;
  }
  // A board of ten rows or fewer fills the track; an empty one has no knob.
  EXPECT_EQ(BoardScrollBarOf(false, 7, 0).knob, 421);
  EXPECT_EQ(BoardScrollBarOf(true, 0, 0).knob, 0);
}

TEST(NetBoardEntries, ValueTexts) {
  EXPECT_EQ(FormatGroupedCount(1234567), "1,234,567");
  EXPECT_EQ(FormatGroupedCount(999), "999");
  EXPECT_EQ(FormatGroupedCount(1000), "1,000");
  EXPECT_EQ(FormatRatingValue(-1), "-,---");
  EXPECT_EQ(FormatRatingValue(1500), "1,500");
  EXPECT_EQ(FormatPercent(5, 0), "0");
  EXPECT_EQ(FormatPercent(7, 5), "100");
  EXPECT_EQ(FormatPercent(1, 3), "33");
  EXPECT_EQ(FormatBoardTime(0), "99:59:99");
  EXPECT_EQ(FormatBoardTime(6000 + 2 * 100 + 5), "01:02:05");
  RankingEntry e;
  e.score = 5000;
  EXPECT_EQ(RankingValueText(3, e), "999");
  e.score = -3;
  EXPECT_EQ(RankingValueText(7, e), "-,---");
}

TEST(NetBoardEntries, ReplayRecordRoundTripsAndRefusesShortOrBadWinner) {
  ReplayEntry e;
  e.tag = 4;
  e.winner = 1;
  std::strcpy(e.players[0].name, "Ayumi");
  std::strcpy(e.players[1].name, "Ren");
  e.players[0].chara = 3;
  e.players[1].user = 0x0110000100000002ull;
  e.players[1].icon_kind = 7;
  uint8_t bytes[kReplayRecordBytes];
  EncodeReplayRecord(e, bytes);
  ReplayEntry back;
  ASSERT_TRUE(DecodeReplayRecord(bytes, sizeof bytes, &back));
  EXPECT_STREQ(back.players[0].name, "Ayumi");
  EXPECT_EQ(back.players[0].chara, 3);
  EXPECT_EQ(back.players[1].user, 0x0110000100000002ull);
  EXPECT_EQ(back.players[1].icon_kind, 7);
  EXPECT_EQ(back.winner, 1);
  // An icon kind past 9 reads as 0.
  e.players[1].icon_kind = 10;
  EncodeReplayRecord(e, bytes);
  ASSERT_TRUE(DecodeReplayRecord(bytes, sizeof bytes, &back));
  EXPECT_EQ(back.players[1].icon_kind, 0);
  EXPECT_FALSE(DecodeReplayRecord(bytes, sizeof bytes - 1, &back));
  e.winner = 2;
  EncodeReplayRecord(e, bytes);
  EXPECT_FALSE(DecodeReplayRecord(bytes, sizeof bytes, &back));
  // A match nobody won is a match all the same.
  e.winner = -1;
  EncodeReplayRecord(e, bytes);
  ASSERT_TRUE(DecodeReplayRecord(bytes, sizeof bytes, &back));
  EXPECT_EQ(back.winner, -1);
}

TEST(NetRankingBoard, OpensDownloadsTheFirstPageAndTheOwnEntry) {
  Rig rig;
  rig.downloads.own_rank = 40;
  rig.OpenBrowsing();
  EXPECT_EQ(rig.board.total(), 1000);
  ASSERT_GE(rig.downloads.asked.size(), 2u);
  const Asked& first = rig.downloads.asked[0];
  EXPECT_EQ(first.board, 27);
  EXPECT_EQ(first.query, BoardQuery::kRange);
  EXPECT_EQ(first.first, 1);
  EXPECT_EQ(first.count, kBoardPageRows);
  rig.Idle(2);
  EXPECT_EQ(rig.board.own_state(), 8);
  EXPECT_EQ(rig.board.own_entry().rank, 40);
  EXPECT_TRUE(rig.board.own_entry().own);
  std::vector<RankingEntry> rows;
  EXPECT_EQ(rig.board.BuildVisibleRows(&rows, nullptr), 8);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].rank, 1);
  EXPECT_EQ(rows[0].state, 4);
}

TEST(NetRankingBoard, AJumpRequestsThePagesAroundTheRank) {
  struct Case {
    int32_t rank, current_first, next_first;
  };
  for (const Case& c : {Case{501, 469, 495}, Case{516, 495, 521}}) {
    Rig rig;
    rig.OpenBrowsing();
    rig.downloads.asked.clear();
    rig.board.JumpToRank(c.rank, 77);
    EXPECT_EQ(rig.board.cursor(), c.rank - 1);
    ASSERT_EQ(rig.downloads.asked.size(), 2u) << c.rank;
    EXPECT_EQ(rig.downloads.asked[0].first, c.current_first) << c.rank;
    EXPECT_EQ(rig.downloads.asked[1].first, c.next_first) << c.rank;
    EXPECT_EQ(rig.downloads.asked[1].count, kBoardPageRows);
    // Once both are there the view's page is the one with the cursor.
    rig.Idle(3);
    const int32_t p = rig.board.FindPageOfRank(rig.board.top() + 1);
    ASSERT_GE(p, 0);
    EXPECT_EQ(rig.board.current_page(), p) << c.rank;
  }
}

TEST(NetRankingBoard, ScrollingDownAsksTheNextPageWhenTheViewNearsItsEnd) {
  Rig rig;
  rig.OpenBrowsing();
  rig.downloads.asked.clear();
  const scene::MenuInput down = Rig::Dir(2, 2);
  // Top row rank 18 (top 17) brings top + 9 to 26: the next page, 27 on.
  for (int i = 0; i < 30 && rig.downloads.CountAsked(BoardQuery::kRange) == 0; ++i) {
    rig.Frame(down);
    rig.Frame();
  }
  ASSERT_EQ(rig.downloads.CountAsked(BoardQuery::kRange), 1);
  EXPECT_EQ(rig.downloads.asked.back().first, 27);
  EXPECT_EQ(rig.board.top(), 17);
}

TEST(NetRankingBoard, JumpToMeFindsThePlayersRankOrSaysThereIsNone) {
  {
    Rig rig;
    rig.downloads.own_rank = 600;
    rig.OpenBrowsing();
    rig.Frame(scene::MenuInput{}, Rig::Push(0));
    ASSERT_EQ(rig.board.state(), CNetRankingBoard::kJump);
    EXPECT_EQ(rig.dialog.current_message(), kMsgRankingJump);
    EXPECT_EQ(rig.downloads.asked.back().query, BoardQuery::kOwn);
    EXPECT_EQ(rig.downloads.asked.back().slot, kBoardJumpSlot);
    // The lookup's dialog stays up its 20 frames, then the view jumps.
    int frames = 0;
    while (rig.board.state() == CNetRankingBoard::kJump && frames < 60) {
      rig.Frame();
      ++frames;
    }
    EXPECT_GE(frames, 20);
    EXPECT_EQ(rig.board.state(), CNetRankingBoard::kBrowsing);
    EXPECT_EQ(rig.board.cursor(), 599);
  }
  {
    Rig rig;
    rig.OpenBrowsing();
    rig.Frame(scene::MenuInput{}, Rig::Push(0));
    for (int i = 0; i < 30 && rig.dialog.current_message() != kMsgRankingNotRanked; ++i) rig.Frame();
    ASSERT_EQ(rig.dialog.current_message(), kMsgRankingNotRanked);
    ASSERT_NE(rig.dialog.window(), nullptr);
    for (int i = 0; i < 60 && rig.board.state() == CNetRankingBoard::kJump; ++i) {
      rig.AnswerDialog();
      rig.Frame();
    }
    // The list stays where it was.
    EXPECT_EQ(rig.board.state(), CNetRankingBoard::kBrowsing);
    EXPECT_EQ(rig.board.cursor(), 0);
  }
}

TEST(NetRankingBoard, TwoKindChangesWithinTheSettleStartOneDownloadAfterTheSecond) {
  Rig rig;
  rig.OpenBrowsing();
  rig.Idle(2);
  rig.downloads.asked.clear();
  rig.Frame(Rig::Dir(6, 6));
  rig.Idle(10);
  rig.Frame(Rig::Dir(6, 6));
  EXPECT_EQ(rig.board.kind(), 2);
  int frames = 0;
  while (rig.downloads.CountAsked(BoardQuery::kRange) == 0 && frames < 100) {
    rig.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, kBoardSettleFrames);
  EXPECT_EQ(rig.downloads.CountAsked(BoardQuery::kRange), 1);
  EXPECT_EQ(rig.downloads.asked.back().board, 180);
  rig.Idle(3);
  EXPECT_EQ(rig.downloads.CountAsked(BoardQuery::kRange), 1);
  EXPECT_EQ(rig.board.state(), CNetRankingBoard::kBrowsing);
}

TEST(NetRankingBoard, AFailedDownloadShowsItsMessageAndLeavesWithResultZero) {
  for (int32_t group : {0, 1}) {
    Rig rig;
    rig.downloads.fail = true;
    rig.board.Open(group);
    for (int i = 0; i < 20 && rig.board.state() != CNetRankingBoard::kFailed; ++i) rig.Frame();
    ASSERT_EQ(rig.board.state(), CNetRankingBoard::kFailed) << group;
    EXPECT_EQ(rig.dialog.current_message(), group == 0 ? kMsgRankingFailed : kMsgReplayBoardFailed);
    ASSERT_NE(rig.dialog.window(), nullptr);
    bool running = true;
    for (int i = 0; i < 120 && running; ++i) {
      rig.AnswerDialog();
      running = rig.Frame();
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(rig.board.state(), CNetRankingBoard::kFinished);
    EXPECT_EQ(rig.board.leave_result(), 0);
  }
}

TEST(NetRankingBoard, FriendsKeepTheirGlobalRanksAndCancelLeavesWithResultOne) {
  Rig rig;
  rig.downloads.own_rank = 5;
  rig.downloads.friend_ranks = {2, 5, 9};
  rig.OpenBrowsing();
  rig.Frame(scene::MenuInput{}, Rig::Push(1));
  for (int i = 0; i < 5 && rig.board.state() != CNetRankingBoard::kBrowsing; ++i) rig.Frame();
  ASSERT_EQ(rig.board.state(), CNetRankingBoard::kBrowsing);
  EXPECT_EQ(rig.board.mode(), 3);
  EXPECT_EQ(rig.downloads.asked.back().query, BoardQuery::kFriends);
  EXPECT_EQ(rig.board.total(), 3);
  std::vector<RankingEntry> rows;
  rig.board.BuildVisibleRows(&rows, nullptr);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rank, 2);
  EXPECT_EQ(rows[1].rank, 5);
  EXPECT_TRUE(rows[1].own);
  EXPECT_EQ(rows[2].rank, 9);
  scene::MenuInput cancel;
  cancel.all.cancel = true;
  rig.Frame(cancel);
  bool running = true;
  for (int i = 0; i < 20 && running; ++i) running = rig.Frame();
  EXPECT_FALSE(running);
  EXPECT_EQ(rig.board.leave_result(), 1);
}

TEST(NetRankingBoard, WhatTheServiceSendsIsKeptWithinBounds) {
  Rig rig;
  // A page answered with more rows than asked, a rank 0 row and oversize
  // data; the own query answered with another player's entry.
  for (int32_t r = 0; r < 40; ++r) {
    BoardDownloadRow row = rig.downloads.Row(r, 500 + r);
    row.data.assign(4096, 0);
    rig.downloads.extra_rows.push_back(row);
  }
  rig.OpenBrowsing();
  rig.Idle(2);
  const BoardPage& page = rig.board.page(rig.board.current_page());
  // The 26 rows asked for, less the one without a rank.
  EXPECT_EQ(page.rows.size(), static_cast<size_t>(kBoardPageRows - 1));
  for (const BoardDownloadRow& row : page.rows) {
    EXPECT_GE(row.rank, 1);
    EXPECT_LE(row.data.size(), kBoardMaxDataBytes);
  }
  EXPECT_EQ(rig.board.own_state(), 7);
}

TEST(NetRankingBoard, TheReplayBoardAloneShowsItsWinnersOnTheBackButton) {
  Rig replays;
  replays.OpenBrowsing(1);
  EXPECT_EQ(replays.downloads.asked[0].board, 2099);
  replays.Frame(scene::MenuInput{}, Rig::Push(9));
  EXPECT_TRUE(replays.board.show_result());
  replays.Frame();
  replays.Frame(scene::MenuInput{}, Rig::Push(9));
  EXPECT_FALSE(replays.board.show_result());
  Rig ranking;
  ranking.OpenBrowsing(0);
  ranking.Frame(scene::MenuInput{}, Rig::Push(9));
  EXPECT_FALSE(ranking.board.show_result());
}

TEST(NetRankingBoard, ShortEntryDataShowsThePlaceholder) {
  Rig rig;
  BoardDownloadRow row = rig.downloads.Row(1, 5);
  row.data.resize(10);
  rig.downloads.extra_rows = {row};
  rig.downloads.entries = 1;
  rig.OpenBrowsing();
  std::vector<RankingEntry> rows;
  rig.board.BuildVisibleRows(&rows, nullptr);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].state, 3);
}

// The screens the boards leave the rest to: they note what was started.
struct NotedScreens : NetMenuScreens {
  void EnterMenu() override {}
  void OpenTopMenu(bool) override {}
  bool UpdateTopMenu(const scene::MenuInput&) override { return false; }
  int32_t TopMenuChoice() override { return 0; }
  int32_t TopMenuData() override { return 0; }
  void DrawTopMenu() override {}
  void StartScreen(NetScreen screen, int32_t) override { started.push_back(screen); }
  bool UpdateScreen(NetScreen, const scene::MenuInput&) override { return false; }
  int32_t ScreenResult(NetScreen) override { return 42; }
  int32_t ScreenData(NetScreen) override { return 0; }
  void DrawScreen(NetScreen) override {}
  void DrawCommon() override {}
  std::vector<NetScreen> started;
};

struct NoButtons : BoardButtonSource {
  BoardButtons Read() override { return BoardButtons{}; }
};

TEST(NetBoardScreens, TheBoardsAreTheirsAndALobbyToJoinClosesTheBoard) {
  fake_online::FakeOnline online;
  FakeDownloads downloads;
  NoButtons buttons;
  SoundLog sounds;
  NotedScreens others;
  BoardMenuScreens screens(
      BoardScreenParts{downloads, buttons, online.dialog, sounds, nullptr, nullptr, nullptr, nullptr, &online}, others);
  screens.StartScreen(NetScreen::kLobby, 0);
  EXPECT_EQ(screens.ScreenResult(NetScreen::kLobby), 42);
  screens.StartScreen(NetScreen::kRankingBoard, 0);
  ASSERT_EQ(others.started, std::vector<NetScreen>{NetScreen::kLobby});
  for (int i = 0; i < 40 && screens.board().state() != CNetRankingBoard::kBrowsing; ++i)
    screens.UpdateScreen(NetScreen::kRankingBoard, scene::MenuInput{});
  ASSERT_EQ(screens.board().state(), CNetRankingBoard::kBrowsing);
  online.lobby_join = true;
  bool running = true;
  int frames = 0;
  while (running && frames < 40) {
    running = screens.UpdateScreen(NetScreen::kRankingBoard, scene::MenuInput{});
    ++frames;
  }
  EXPECT_FALSE(running);
  EXPECT_LE(frames, kBoardLayoutFrames + 2);
  EXPECT_EQ(screens.ScreenResult(NetScreen::kRankingBoard), 1);
}

// A replay file of one round whose first log holds `entries` entries.
std::vector<uint8_t> ReplayFileOf(int32_t entries, uint32_t chara0) {
  battle::ReplayHeader h;
  h.players[0].chara = chara0;
  h.players[1].chara = 1;
  h.stage = 2;
  battle::ReplayInputData d;
  d.rounds.resize(1);
  for (int32_t e = 0; e < entries; ++e) battle::InputRle_Push(&d.rounds[0].streams[0], static_cast<uint8_t>(e % 2 + 1));
  return battle::ReplayFile_Serialize(h, d);
}

TEST(NetBoardReplays, ADownloadedReplayIsCheckedBeforeTheStoreIsTouched) {
  TempSaveRoot save("board_replays");
  const std::vector<uint8_t> good = ReplayFileOf(40, 3);
  int32_t slot = -1;
  std::string why;
  ASSERT_TRUE(KeepBoardReplay(good, &slot, &why)) << why;
  EXPECT_EQ(slot, 0);
  std::vector<uint8_t> image;
  ASSERT_EQ(save::RepData_ReadStore(&image, &why), save::RepDataRead::kLoaded) << why;
  const std::vector<uint8_t> kept(image.begin(), image.begin() + save::kRepDataSlotBytes);

  // Each damaged download is refused with its reason, and the store keeps
  // exactly what it held.
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> marked = good;
  marked[0] ^= 0x5A;
  std::vector<uint8_t> huge(static_cast<size_t>(kBoardReplayMaxBytes) + 1, 0);
  const std::vector<uint8_t> stranger = ReplayFileOf(40, 250);  // a character no table holds
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    const char* says;
  };
  const std::vector<uint8_t> empty;
  for (const Case& c : {Case{"cut short", &cut, "does not read whole"}, Case{"not a replay", &marked, "not a replay"},
                        Case{"too long", &huge, "size"}, Case{"empty", &empty, "size"},
                        Case{"unknown character", &stranger, "character"}}) {
    why.clear();
    EXPECT_FALSE(KeepBoardReplay(*c.bytes, &slot, &why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    ASSERT_EQ(save::RepData_ReadStore(&image, &why), save::RepDataRead::kLoaded) << c.what;
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), image.begin())) << c.what;
    EXPECT_FALSE(save::RepDataSlot_IsUsed(image.data() + save::kRepDataSlotBytes)) << c.what;
  }
}

// The replay board's information window: it opens and closes over ten
// frames and says the item chosen only once closed; without the play item
// the cursor steps over it and wraps only on a fresh push; it opens again
// on the item last used.
TEST(NetReplayInfo, ItemsChosenOnceClosedAndALeftOutItemIsSteppedOver) {
  SoundLog sounds;
  ReplayInfoWindow w;
  ReplayEntry e;
  e.rank = 3;
  w.Open(e, true);
  EXPECT_EQ(w.entry().rank, 3);
  for (int i = 0; i < ReplayInfoWindow::kFadeFrames - 1; ++i) w.Update(0, 0, true, false, sounds);
  EXPECT_EQ(w.state(), ReplayInfoWindow::kOpening) << "nothing is taken while it opens";
  w.Update(0, 0, false, false, sounds);
  EXPECT_EQ(w.state(), ReplayInfoWindow::kOpen);
  EXPECT_EQ(w.alpha(), 255);
  w.Update(2, 2, false, false, sounds);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kPlay);
  w.Update(0, 0, true, false, sounds);
  EXPECT_EQ(w.state(), ReplayInfoWindow::kClosing);
  EXPECT_FALSE(w.finished());
  for (int i = 0; i < ReplayInfoWindow::kFadeFrames; ++i) w.Update(0, 0, false, false, sounds);
  ASSERT_TRUE(w.finished());
  EXPECT_EQ(w.chosen(), ReplayInfoWindow::kPlay);
  EXPECT_EQ(sounds.played, (std::vector<int32_t>{150, 156}));

  // Without play: down from keep lands on back; held on, it stays; a fresh
  // push wraps to keep; up from keep (fresh) wraps to back.
  w.Open(e, false);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kBack) << "off the left-out item it was left on";
  for (int i = 0; i < ReplayInfoWindow::kFadeFrames; ++i) w.Update(0, 0, false, false, sounds);
  w.Update(8, 8, false, false, sounds);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kKeep);
  w.Update(0, 0, false, false, sounds);
  w.Update(2, 2, false, false, sounds);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kBack);
  w.Update(2, 2, false, false, sounds);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kBack) << "a held direction does not wrap";
  w.Update(0, 0, false, false, sounds);
  w.Update(2, 2, false, false, sounds);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kKeep);
  w.Update(0, 0, false, false, sounds);
  w.Update(8, 8, false, false, sounds);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kBack);
  // Cancel is back wherever the cursor is.
  w.Update(8, 8, false, false, sounds);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kKeep);
  sounds.played.clear();
  w.Update(0, 0, false, true, sounds);
  for (int i = 0; i < ReplayInfoWindow::kFadeFrames; ++i) w.Update(0, 0, false, false, sounds);
  EXPECT_EQ(w.chosen(), ReplayInfoWindow::kBack);
  EXPECT_EQ(sounds.played, (std::vector<int32_t>{143}));
  w.Open(e, true);
  EXPECT_EQ(w.cursor(), ReplayInfoWindow::kKeep) << "the item last used";
}

// The board's frame: every part fades in over 7 frames with the cursor
// already on its row; a row change asked while it opens waits for the
// first shown frame and then slides over 5 frames at an even speed; the
// replay board has no dots and opens without them; a close takes every
// part out before the frame counts as closed.
TEST(NetBoardLayout, PartsFadeInTheCursorWaitsToSlideAndTheFrameClosesWhenAllAreOut) {
  for (int32_t mode : {0, 1}) {
    BoardLayoutParts layout;
    layout.Open(mode, 2);
    EXPECT_EQ(layout.state(), BoardLayoutParts::kOpening);
    EXPECT_EQ(layout.CursorX(), 640);
    EXPECT_EQ(layout.CursorY(), 60 * 2 + 192);
    EXPECT_EQ(layout.cursor().Alpha(), 0);
    EXPECT_EQ(layout.dots().state, mode == 0 ? BoardLayoutParts::kOpening : BoardLayoutParts::kIdle) << mode;
    layout.SetCursorRow(5);
    int32_t frames = 0;
    while (layout.state() == BoardLayoutParts::kOpening && frames < 20) {
      layout.Update();
      ++frames;
      if (layout.state() == BoardLayoutParts::kOpening) {
        EXPECT_EQ(layout.CursorY(), 60 * 2 + 192) << frames;
      }
    }
    EXPECT_EQ(frames, BoardLayoutParts::kFadeFrames) << mode;
    EXPECT_EQ(layout.state(), BoardLayoutParts::kShown);
    EXPECT_EQ(layout.cursor().Alpha(), 255);
    EXPECT_TRUE(layout.cursor_moved()) << "a move asked while opening waits";
    // The first shown frame takes the move up; five more bring it there.
    layout.Update();
    EXPECT_FALSE(layout.cursor_moved());
    EXPECT_EQ(layout.CursorY(), 60 * 2 + 192);
    std::vector<int32_t> ys;
    for (int i = 0; i < BoardLayoutParts::kSlideFrames; ++i) {
      layout.Update();
      ys.push_back(layout.CursorY());
    }
    EXPECT_EQ(ys, (std::vector<int32_t>{348, 384, 420, 456, 492})) << mode;
    layout.BeginClose();
    frames = 0;
    while (layout.state() == BoardLayoutParts::kClosing && frames < 20) {
      layout.Update();
      ++frames;
    }
    EXPECT_EQ(layout.state(), BoardLayoutParts::kClosed);
    // The parts are out after 8 frames; the header's band takes longer.
    EXPECT_EQ(frames, std::max(BoardLayoutParts::kFadeFrames + 1, BoardHeaderAnims::kCloseFrames)) << mode;
    EXPECT_EQ(layout.cursor().state, BoardLayoutParts::kClosed);
    EXPECT_EQ(layout.index_window().Alpha(), 0);
  }
}

// A close asked while the parts still fade in is taken once they are in.
TEST(NetBoardLayout, ACloseWhileOpeningWaitsForThePartsToBeShown) {
  BoardLayoutParts layout;
  layout.Open(0, 0);
  layout.Update();
  layout.Update();
  layout.BeginClose();
  int32_t frames = 0;
  int32_t most = 0;
  while (layout.state() != BoardLayoutParts::kClosed && frames < 40) {
    layout.Update();
    most = std::max(most, layout.cursor().Alpha());
    ++frames;
  }
  EXPECT_EQ(layout.state(), BoardLayoutParts::kClosed);
  EXPECT_EQ(most, 255) << "the fade-in ran out before the close";
  EXPECT_EQ(frames, 5 + 1 + BoardLayoutParts::kFadeFrames);
}

// The header opens with a board (19 the ranking, 25 the replay board),
// shows once its opening has played and is not restarted by a board of
// its kind opening while it shows; the frame stays closing until the
// header's band has gone. Built from the menu's part data it plays its
// band and sweep, and hides them once closed.
TEST(NetBoardLayout, TheHeaderOpensWithTheBoardAndTheFrameWaitsForItToClose) {
  BoardLayoutParts layout;
  layout.Open(0, 0);
  EXPECT_EQ(layout.header().state(), BoardHeaderAnims::kRankingOpening);
  EXPECT_TRUE(layout.header().Animating());
  for (int i = 0; i < BoardHeaderAnims::kOpenFrames; ++i) layout.Update();
  EXPECT_EQ(layout.header().state(), BoardHeaderAnims::kRankingOpening + 1);
  EXPECT_FALSE(layout.header().Animating());
  layout.Open(0, 3);
  EXPECT_EQ(layout.header().state(), BoardHeaderAnims::kRankingOpening + 1) << "already shown: not restarted";
  layout.Open(1, 0);
  EXPECT_EQ(layout.header().state(), BoardHeaderAnims::kReplayOpening);
  for (int i = 0; i < 20; ++i) layout.Update();
  ASSERT_EQ(layout.state(), BoardLayoutParts::kShown);
  layout.BeginClose();
  EXPECT_EQ(layout.header().state(), BoardHeaderAnims::kReplayOpening + 2);
  int32_t frames = 0;
  while (layout.state() == BoardLayoutParts::kClosing && frames < 40) {
    layout.Update();
    ++frames;
    if (frames < BoardHeaderAnims::kCloseFrames) {
      EXPECT_EQ(layout.state(), BoardLayoutParts::kClosing) << "the header still closes at " << frames;
    }
  }
  EXPECT_EQ(frames, BoardHeaderAnims::kCloseFrames);
  EXPECT_EQ(layout.header().state(), 0);

  core::SetDataRoot(GAME_DATA_ROOT);
  scene::CPaniData parts;
  ASSERT_TRUE(parts.Load("grpdat/Network/new/network00.pat"));
  BoardLayoutParts drawn;
  drawn.header().Build(&parts);
  ASSERT_TRUE(drawn.header().Loaded());
  EXPECT_FALSE(drawn.header().BandVisible());
  drawn.Open(0, 0);
  EXPECT_TRUE(drawn.header().BandVisible());
  EXPECT_TRUE(drawn.header().SweepVisible());
  for (int i = 0; i < 20; ++i) drawn.Update();
  drawn.header().Draw();
  EXPECT_TRUE(drawn.header().BandVisible()) << "the band stays while the board shows";
  EXPECT_FALSE(drawn.header().SweepVisible()) << "the sweep plays once";
  drawn.BeginClose();
  for (int i = 0; i < 40 && drawn.state() != BoardLayoutParts::kClosed; ++i) drawn.Update();
  EXPECT_EQ(drawn.state(), BoardLayoutParts::kClosed);
  EXPECT_FALSE(drawn.header().BandVisible());
  drawn.header().Release();
}

}  // namespace ranking_board_test
}  // namespace netmenu
