// The network menu's root menu in-process, over a fake online side with the
// demo data set's dialog table: each row (and the sub-list's entries) ends
// the flow with the result the menu's state machine acts on, the exit
// question and its answers, the board upload before the menu and its
// failure, and the losses and the outside lobby join that close the screen
// first.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "netmenu/net_root_menu.h"
#include "netmenu/net_root_screens.h"
#include "netmenu/network_menu.h"
#include "netmenu/net_menu_online.h"
#include "netmenu/net_own_card_data.h"
#include "netwidgets/net_illust.h"
#include "netwidgets/net_menu_loaders.h"
#include "online/online_player_record.h"
#include "support/net_menu_fakes.h"
#include "online/battle_entry_notice.h"
#include "online/network_dialog.h"
#include "scene/scene_dlg.h"
#include "net_menu_fake_online.h"

namespace netmenu {
namespace root_menu_test {

using FakeOnline = fake_online::FakeOnline;

struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

struct Rig {
  FakeOnline online;
  SoundLog sounds;
  NetRootMenuFlow flow{online, NetRootMenuLook{}, sounds};

  static scene::MenuInput Pad(uint8_t direction, bool decide, bool cancel) {
    scene::MenuInput in;
    if (direction != 0) in.all.direction = direction;
    in.all.decide = decide;
    in.all.cancel = cancel;
    return in;
  }
  // One frame; false once the flow has its result.
  bool Frame(const scene::MenuInput& in = scene::MenuInput{}) { return flow.Update(in); }
  void Idle(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Down(int rows) {
    for (int i = 0; i < rows; ++i) {
      Frame(Pad(2, false, false));
      Frame();
    }
  }
  // Frames until the flow ends (at most n): the frames it took, -1 never.
  int RunOut(int n = 600) {
    for (int i = 0; i < n; ++i)
      if (!Frame()) return i + 1;
    return -1;
  }
  // Answers the open dialog once it takes input.
  void Answer(bool yes) {
    scene::CSceneMessageDlg* w = online.dialog.window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 60 && w->state != scene::kDlgOpen; ++i) Frame();
    w->answer = yes ? 2 : 1;
    w->Finish();
  }
};

TEST(NetRootMenu, ChosenKindsMapToTheMenuResults) {
  struct Case {
    int32_t kind, result;
  };
  const Case cases[] = {{1, 0},  {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 7},  {7, 8},
                        {8, 10}, {9, 11},  {10, 12}, {11, 14}, {12, 13}, {0, 14}, {13, 14}};
  for (const Case& c : cases) EXPECT_EQ(RootResultOfKind(c.kind), c.result) << c.kind;
  // Nothing leads to 9.
  for (int32_t kind = -2; kind < 40; ++kind) EXPECT_NE(RootResultOfKind(kind), 9) << kind;
}

TEST(NetRootMenu, EachRowEndsTheFlowWithItsResult) {
  struct Case {
    int32_t row;
    int32_t sub_entry;  // -1: not the sub-list
    int32_t result;
    bool blackout;
  };
  const Case cases[] = {
      {0, -1, 3, false}, {1, -1, 4, false}, {2, 0, 6, false},  {2, 1, 5, false},
      {3, -1, 8, true},  {4, -1, 10, false}, {5, -1, 11, false}, {6, -1, 12, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.flow.Start(false);
    r.Idle(2);
    r.Down(c.row);
    ASSERT_EQ(r.flow.inner().screen().row(), c.row);
    r.Frame(Rig::Pad(0, true, false));
    if (c.sub_entry >= 0) {
      EXPECT_EQ(r.flow.inner().screen().state(), NetSubMenuScreen::kSubList);
      r.Frame();
      for (int i = 0; i < c.sub_entry; ++i) {
        r.Frame(Rig::Pad(2, false, false));
        r.Frame();
      }
      r.Frame(Rig::Pad(0, true, false));
    }
    // The rows slide out before the result is handed back.
    EXPECT_EQ(r.flow.inner().screen().state(), NetSubMenuScreen::kClosing) << c.row;
    const int frames = r.RunOut();
    EXPECT_GE(frames, kRootSlideFrames) << c.row;
    EXPECT_EQ(r.flow.state(), NetRootMenuFlow::kFinished);
    EXPECT_EQ(r.flow.result(), c.result) << c.row << "/" << c.sub_entry;
    EXPECT_EQ(r.flow.blackout(), c.blackout) << c.row;
    EXPECT_EQ(r.sounds.played.back(), 156);
  }
}

TEST(NetRootMenu, LeavingIsAskedAndCancelCanComeBack) {
  struct Case {
    bool by_cancel;  // else the last row
    bool yes;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    Rig r;
    r.flow.Start(false);
    r.Idle(2);
    if (c.by_cancel) {
      r.Frame(Rig::Pad(0, false, true));
    } else {
      r.Down(kRootRows - 1);
      r.Frame(Rig::Pad(0, true, false));
    }
    ASSERT_EQ(r.flow.inner().state(), NetSubMenuFlow::kQuestion);
    EXPECT_EQ(r.online.dialog.current_message(), kMsgRootLeaveQuestion);
    r.Answer(c.yes);
    if (c.yes) {
      EXPECT_GT(r.RunOut(), 0);
      EXPECT_EQ(r.flow.result(), kRootResultLeave);
    } else {
      // Back on the menu, on the same row, still running.
      EXPECT_TRUE(r.Frame());
      EXPECT_TRUE(r.Frame());
      EXPECT_EQ(r.flow.inner().state(), NetSubMenuFlow::kMenu);
      EXPECT_EQ(r.flow.inner().screen().state(), NetSubMenuScreen::kMainList);
      EXPECT_EQ(r.flow.inner().screen().row(), c.by_cancel ? 0 : kRootRows - 1);
      r.Idle(30);
      EXPECT_EQ(r.flow.state(), NetRootMenuFlow::kRunning);
    }
  }
}

TEST(NetRootMenu, LossesAndAnOutsideJoinCloseTheScreenFirst) {
  struct Case {
    const char* what;
    bool FakeOnline::*word;
    int32_t result;
  };
  const Case cases[] = {
      {"session", &FakeOnline::session_lost, kRootResultSessionLost},
      {"network", &FakeOnline::network_lost, kRootResultNetworkLost},
      {"storefront", &FakeOnline::storefront_lost, kRootResultStorefrontLost},
      {"join", &FakeOnline::lobby_join, kRootResultLobbyJoin},
  };
  for (const Case& c : cases) {
    for (const bool in_sub_list : {false, true}) {
      Rig r;
      r.flow.Start(false);
      r.Idle(2);
      if (in_sub_list) {
        r.Down(kRootSubRow);
        r.Frame(Rig::Pad(0, true, false));
        ASSERT_EQ(r.flow.inner().screen().state(), NetSubMenuScreen::kSubList);
      }
      r.online.*c.word = true;
      EXPECT_TRUE(r.Frame()) << c.what;
      EXPECT_EQ(r.flow.state(), NetRootMenuFlow::kClosing) << c.what;
      // The rows slide out while the flow still runs: the result comes
      // after the screen has closed.
      int closing_frames = 0;
      for (int i = 0; i < 100 && r.Frame(); ++i)
        if (r.flow.inner().screen().state() == NetSubMenuScreen::kClosing) ++closing_frames;
      ASSERT_EQ(r.flow.state(), NetRootMenuFlow::kFinished) << c.what;
      EXPECT_GE(closing_frames, kRootSlideFrames - 1) << c.what;
      EXPECT_EQ(r.flow.inner().screen().state(), NetSubMenuScreen::kClosed) << c.what;
      EXPECT_EQ(r.flow.result(), c.result) << c.what << " " << in_sub_list;
    }
  }
  // The session's loss is read first.
  Rig r;
  r.flow.Start(false);
  r.online.lobby_join = r.online.storefront_lost = r.online.session_lost = true;
  r.RunOut();
  EXPECT_EQ(r.flow.result(), kRootResultSessionLost);
}

TEST(NetRootMenu, TheBoardUploadComesFirstAndItsFailureAsksToRetry) {
  {
    // Uploaded: the notice shows, then the menu is usable.
    Rig r;
    r.flow.Start(true);
    EXPECT_EQ(r.online.uploads, 1);
    EXPECT_EQ(r.flow.inner().state(), NetSubMenuFlow::kUploadWait);
    EXPECT_EQ(r.online.dialog.current_message(), kMsgRootUploading);
    for (int i = 0; i < 400 && r.flow.inner().state() != NetSubMenuFlow::kMenu; ++i) r.Frame();
    EXPECT_EQ(r.flow.inner().state(), NetSubMenuFlow::kMenu);
    EXPECT_EQ(r.online.upload_ends, 1);
  }
  struct Case {
    bool starts;      // else the upload ends with a failure
    bool retry;       // the answer to the failure's question
    int32_t uploads;  // tried in all
  };
  for (const Case c : {Case{false, false, 1}, Case{false, true, 2}, Case{true, false, 1}, Case{true, true, 2}}) {
    Rig r;
    r.online.upload_starts = c.starts;
    r.online.upload_result = -1;
    r.flow.Start(true);
    for (int i = 0; i < 20 && r.flow.inner().state() != NetSubMenuFlow::kUploadFailed; ++i) r.Frame();
    ASSERT_EQ(r.flow.inner().state(), NetSubMenuFlow::kUploadFailed);
    EXPECT_EQ(r.online.dialog.current_message(), kMsgRootUploadFailed);
    if (c.retry) {
      // The retry works this time.
      r.online.upload_starts = true;
      r.online.upload_result = 0;
      r.online.upload_polls = 2;
    }
    r.Answer(c.retry);
    r.Frame();
    EXPECT_EQ(r.online.uploads, c.uploads);
    if (c.retry) {
      EXPECT_EQ(r.flow.inner().state(), NetSubMenuFlow::kUploadWait);
      for (int i = 0; i < 400 && r.flow.inner().state() != NetSubMenuFlow::kMenu; ++i) r.Frame();
      EXPECT_EQ(r.flow.inner().state(), NetSubMenuFlow::kMenu);
      EXPECT_EQ(r.flow.state(), NetRootMenuFlow::kRunning);
    } else {
      EXPECT_GT(r.RunOut(), 0);
      EXPECT_EQ(r.flow.result(), kRootResultLeave);
    }
  }
}

// The player's network character as the root menu reads it: a pick for
// the match takes the next of `picks`.
struct PickedCharacters final : MenuCharacterSource {
  int32_t CurrentCharacter() override { return current; }
  int32_t PickForMatch() override {
    ++picks_made;
    if (!picks.empty()) {
      current = picks.front();
      picks.erase(picks.begin());
    }
    return current;
  }
  int32_t current = 1;
  std::vector<int32_t> picks;
  int picks_made = 0;
};

// The menu opens with the player's illustration swapped in again even when
// it is the one shown; after the board upload the character picked for the
// match is asked for only when it changed.
TEST(NetRootMenu, TheMenuAsksForThePlayersIllustrationAndTheUploadsPickFollows) {
  struct Case {
    bool upload;
    std::vector<int32_t> picks;
    bool pending;       // a switch is asked for after the menu is up
    int32_t requested;
  };
  const Case cases[] = {{false, {}, true, 1}, {true, {1}, false, 1}, {true, {0}, true, 0}};
  for (const Case& c : cases) {
    FakeOnline online;
    SoundLog sounds;
    netwidgets::IllustCharacterChoice choice;
    choice.SetNow(1);
    PickedCharacters characters;
    characters.picks = c.picks;
    NetRootMenuLook look;
    look.illustration = &choice;
    look.characters = &characters;
    NetRootMenuFlow flow{online, look, sounds};
    flow.Start(c.upload);
    EXPECT_EQ(choice.switchPending, 1) << "forced, though character 1 is shown";
    EXPECT_EQ(choice.requested, 1);
    if (c.upload) {
      // The switcher takes the opening request before the upload ends.
      choice.SetNow(choice.requested);
      for (int i = 0; i < 400 && flow.inner().state() != NetSubMenuFlow::kMenu; ++i) flow.Update(scene::MenuInput{});
      ASSERT_EQ(flow.inner().state(), NetSubMenuFlow::kMenu);
      EXPECT_EQ(characters.picks_made, 1);
    }
    EXPECT_EQ(choice.switchPending, c.pending ? 1 : 0) << c.upload;
    EXPECT_EQ(choice.requested, c.requested) << c.upload;
  }
  // Without a character source the flow asks for nothing.
  FakeOnline online;
  SoundLog sounds;
  netwidgets::IllustCharacterChoice choice;
  NetRootMenuLook look;
  look.illustration = &choice;
  NetRootMenuFlow flow{online, look, sounds};
  flow.Start(false);
  EXPECT_EQ(choice.switchPending, 0);
  EXPECT_EQ(choice.requested, -1);
}

// The own card's fields come from the card the player kept with the
// record, or from the summary when none was kept; per character the
// points, the matches and wins against every character, the rating, the
// player-match count and the casual value; the character is the last pick.
TEST(NetRootMenu, TheOwnCardReadsTheKeptCardTheCountersAndTheLastPick) {
  auto record = std::make_unique<online::OnlinePlayerRecord>();
  record->ResetStats();
  record->disconnect_count = 25;
  record->match_count = 90;
  std::snprintf(record->summary.name, sizeof record->summary.name, "%s", "Summary");
  record->summary.id = 7;
  record->summary.card_items[1] = 11;
  netwidgets::OwnPlayerCardData d = OwnCardDataOf(*record);
  EXPECT_EQ(d.name, "Summary") << "nothing kept: the summary";
  EXPECT_EQ(d.userId, 7u);
  EXPECT_EQ(d.parts[1], 11);
  EXPECT_FALSE(d.characterSelected);
  std::snprintf(record->stored.name, sizeof record->stored.name, "%s", "Kept");
  record->stored.id = 9;
  record->stored.card_items[1] = 22;
  record->stored.panel_kinds[2] = 4;
  record->stored.panel_values[2][1] = 0xFFFFFFFFu;
  record->class_level = 12;
  record->class_step = 3;
  online::OnlineCharaEntry& e = record->entries[1];
  e.w[online::kWPoints] = 1500;
  e.w[online::kWMatches + netwidgets::kOwnCardAllCharacters] = 40;
  e.w[online::kWWins + netwidgets::kOwnCardAllCharacters] = 25;
  e.w[online::kWMatches] = 3;  // against character 0 only: not the card's
  e.w[online::kWRating] = 1620;
  e.w[online::kWGames] = 12;
  record->player_match[1][0] = 6;
  record->casual[1] = -2;
  record->select.valid = 1;
  record->select.chara = 1;
  d = OwnCardDataOf(*record);
  EXPECT_EQ(d.abandonedCount, 25);
  EXPECT_EQ(d.matchCount, 90);
  EXPECT_EQ(netwidgets::OwnCardWarning(d.abandonedCount, d.matchCount), 1);
  EXPECT_EQ(d.name, "Kept");
  EXPECT_EQ(d.userId, 9u);
  EXPECT_EQ(d.parts[1], 22);
  EXPECT_EQ(d.infoKinds[2], 4);
  EXPECT_EQ(d.infoValues[2][1], INT32_MAX) << "a value past the card's range is held at its top";
  EXPECT_EQ(d.iconKind, 9) << "the top grade icon";
  EXPECT_EQ(d.iconVariant, 3);
  const netwidgets::OwnPlayerCardData::Character& c = d.characters[1];
  EXPECT_EQ(c.points, 1500);
  EXPECT_EQ(c.counter1, 40);
  EXPECT_EQ(c.counter2, 25);
  EXPECT_EQ(c.rating, 1620);
  EXPECT_EQ(c.valueA, 6);
  EXPECT_EQ(c.valueB, -2);
  EXPECT_TRUE(d.characterSelected);
  EXPECT_EQ(d.selectedCharacter, 1);
  record->select.chara = 41;
  EXPECT_FALSE(OwnCardDataOf(*record).characterSelected) << "no such character";
  // The rating is the rating rule's, not the stored word: provisional
  // (negative) with few battles, the player's default with none, none
  // below the rated classes.
  e.w[online::kWGames] = 4;
  EXPECT_EQ(OwnCardDataOf(*record).characters[1].rating, -1620);
  e.w[online::kWGames] = 0;
  record->overall = 1900;
  EXPECT_EQ(OwnCardDataOf(*record).characters[1].rating, -1700);
  record->class_level = 7;
  EXPECT_EQ(OwnCardDataOf(*record).characters[1].rating, -1);
}

struct KeptRecord final : NetMenuRecordSource {
  KeptRecord() : record(std::make_unique<online::OnlinePlayerRecord>()) { record->ResetStats(); }
  const online::OnlinePlayerRecord& OwnRecord() override {
    ++reads;
    return *record;
  }
  std::unique_ptr<online::OnlinePlayerRecord> record;
  int reads = 0;
};

// The own card slides in with the menu for the row under the cursor,
// takes the layout of each row the cursor moves to (rows 0, 1 and 2 have
// their own, the others share one) and slides away when a row is chosen.
TEST(NetRootMenu, TheOwnCardFollowsTheRowUnderTheCursorAndLeavesWithTheMenu) {
  FakeOnline online;
  SoundLog sounds;
  net_menu_fakes::NoSounds chat_sounds;
  netwidgets::ChatSoundSets sets;
  netwidgets::NetMenuLoaders loaders([] { return std::make_unique<net_menu_fakes::BlankCard>(); }, sets, chat_sounds);
  loaders.Open();
  KeptRecord kept;
  NetRootMenuLook look;
  look.own_card = &loaders.ownCard;
  look.own_record = &kept;
  NetRootMenuFlow flow{online, look, sounds};
  flow.Start(false);
  const netwidgets::CPlayerBoardFollower& card = loaders.ownCard;
  EXPECT_EQ(card.GetState(), netwidgets::CPlayerBoardFollower::kFollowing);
  EXPECT_EQ(kept.reads, 1);
  EXPECT_EQ(card.Switcher().CurrentSlot(), 3) << "row 0's layout";
  auto frame = [&](uint8_t direction) {
    scene::MenuInput in;
    in.all.direction = direction;
    flow.Update(in);
    loaders.ownCard.FollowSelection();
  };
  for (int i = 0; i < 20; ++i) frame(0);
  EXPECT_EQ(card.Switcher().GetState(), netwidgets::CPlayerBoardSwitcher::kShown);
  const int32_t expected_slots[] = {1, 2, 0, 0};
  for (int32_t row = 1; row <= 4; ++row) {
    frame(2);
    for (int i = 0; i < 40; ++i) frame(0);
    ASSERT_EQ(flow.inner().screen().row(), row);
    EXPECT_EQ(card.Switcher().CurrentSlot(), expected_slots[row - 1]) << row;
    EXPECT_EQ(card.Switcher().GetState(), netwidgets::CPlayerBoardSwitcher::kShown) << row;
  }
  // Row 4 chosen: the card slides out and stays out.
  scene::MenuInput decide;
  decide.all.decide = true;
  flow.Update(decide);
  for (int i = 0; i < 40; ++i) frame(0);
  EXPECT_EQ(card.GetState(), netwidgets::CPlayerBoardFollower::kClosing);
  EXPECT_EQ(card.Switcher().GetState(), netwidgets::CPlayerBoardSwitcher::kClosed);
  EXPECT_FALSE(card.Started());
}

// The lobby the root menu leads to: a lobby link that joins at once and
// whose matching state is in session.
struct InSessionLink : NetLobbyLink, online::BattleEntryHost {
  explicit InSessionLink(online::CNetworkCommonDialog& d) : dialog(d) {}
  online::CNetworkCommonDialog& Dialog() override { return dialog; }
  LobbySelectWorld World() override { return {}; }
  void DropLobbyJoin() override {}
  int32_t MatchSettingValue() override { return 0; }
  void StartLobbyJoin(int32_t option) override { joined = option; }
  bool UpdateLobbyJoin() override { return false; }
  bool LobbyJoinFailed() override { return false; }
  void BeginMatchingSearch(bool) override { ++searches; }
  LobbyMatchingView Matching() override { return {in_session ? 9 : 10, in_session ? 0 : 2, 0}; }
  bool IsNetworkTaskBusy() override { return false; }
  void ResetNetworkSession() override {}
  void LeaveNetworkSession() override {}
  online::NetBattleEntry& BattleEntry() override { return entry; }
  bool OnlineBattleBegun() override { return false; }
  int32_t OwnGrade() override { return 0; }
  void SetMatchConditions(const LobbyConditions&) override {}
  bool TakeDirectMatchPick() override { return true; }
  bool NoticeWordSet() override { return false; }
  int32_t OnlineMode() override { return 1; }
  int32_t OnlineSubMode() override { return 1; }
  int32_t StoredMessageId() override { return 0; }
  int32_t BattleWaitState() override { return 0; }
  bool BattleFlag() override { return false; }
  void ResetBattleWaitValues() override {}
  void StepBorrowed() override {}
  void ClearDialogBusy() override {}
  void OpenDialog(int32_t message, int32_t layer) override { dialog.Open(message, layer, 0); }
  bool StepDialog() override { return dialog.Tick(); }
  int32_t DialogAnswer() override { return 1; }
  bool DialogIsTextWindow() override { return false; }
  online::CNetworkCommonDialog& dialog;
  online::NetBattleEntry entry{*this};
  int32_t joined = -1, searches = 0;
  bool in_session = true;
};

// The other screens: each records what it was asked.
struct RecordingScreens : NetMenuScreens {
  void EnterMenu() override {}
  void OpenTopMenu(bool) override {}
  bool UpdateTopMenu(const scene::MenuInput&) override { return false; }
  int32_t TopMenuChoice() override { return 0; }
  int32_t TopMenuData() override { return 0; }
  void DrawTopMenu() override {}
  void StartScreen(NetScreen screen, int32_t) override { started.push_back(static_cast<int32_t>(screen)); }
  bool UpdateScreen(NetScreen, const scene::MenuInput&) override { return false; }
  int32_t ScreenResult(NetScreen) override { return 6; }
  int32_t ScreenData(NetScreen) override { return 0; }
  void DrawScreen(NetScreen) override {}
  void DrawCommon() override {}
  std::vector<int32_t> started;
};

TEST(NetRootMenu, TheRankedRowLeadsThroughTheLobbyToTheMatchBattle) {
  struct Case {
    bool with_link, in_session;
    int32_t lobby_result;
  };
  for (const Case c : {Case{true, true, 2}, Case{true, false, 6}, Case{false, false, 6}}) {
    FakeOnline online;
    SoundLog sounds;
    RecordingScreens others;
    InSessionLink link(online.dialog);
    link.in_session = c.in_session;
    RootMenuScreens screens(online, NetRootMenuLook{}, sounds, others, c.with_link ? &link : nullptr);
    EXPECT_EQ(screens.lobby() != nullptr, c.with_link);
    screens.OpenTopMenu(false);
    scene::MenuInput none, down, decide;
    down.all.direction = 2;
    decide.all.decide = true;
    for (const scene::MenuInput* in : {&none, &none, &down, &none, &decide}) screens.UpdateTopMenu(*in);
    int frames = 0;
    while (screens.UpdateTopMenu(none) && frames < 100) ++frames;
    ASSERT_EQ(screens.TopMenuChoice(), 4);
    // What the menu does with choice 4: the ranked lobby.
    screens.StartScreen(NetScreen::kLobby, 1);
    if (!c.with_link) {
      EXPECT_EQ(others.started, std::vector<int32_t>{static_cast<int32_t>(NetScreen::kLobby)});
      EXPECT_EQ(screens.ScreenResult(NetScreen::kLobby), 6);
      continue;
    }
    EXPECT_TRUE(others.started.empty());
    // The panel, once it has faded in: its start row, the lobby list.
    for (int i = 0; i < 8; ++i) screens.UpdateScreen(NetScreen::kLobby, none);
    screens.UpdateScreen(NetScreen::kLobby, decide);
    frames = 0;
    while (screens.UpdateScreen(NetScreen::kLobby, none) && frames < 200) {
      ++frames;
      // An error dialog is answered.
      if (screens.lobby()->state() == NetLobbyFlow::kErrorDialog && online.dialog.window() != nullptr)
        online.dialog.window()->Finish();
    }
    EXPECT_EQ(link.joined, 1);
    EXPECT_EQ(link.searches, 1);
    EXPECT_EQ(screens.ScreenResult(NetScreen::kLobby), c.lobby_result);
    if (c.lobby_result == 2) {
      // Back from that match (the way back names no kind): the same ranked
      // lobby resumes through its battle entry, no new lobby opens.
      screens.StartScreen(NetScreen::kLobby, 0);
      EXPECT_EQ(screens.lobby()->state(), NetLobbyFlow::kBattleEntry);
      screens.UpdateScreen(NetScreen::kLobby, none);
      EXPECT_EQ(screens.lobby()->state(), NetLobbyFlow::kEntryWait);
      EXPECT_EQ(screens.lobby()->option(), 1);
    }
  }
}

// A direct match chosen on the ranked lobby's panel: a search that comes
// back empty ends the lobby at once, and the screens tell why with the
// shared dialog before the root menu is back (result 6); one in session
// leaves for the match battle by the select both players share (its own
// result, not a lobby's match).
TEST(NetRootMenu, ADirectMatchsFailureIsToldBeforeTheRootMenu) {
  for (const bool in_session : {false, true}) {
    FakeOnline online;
    SoundLog sounds;
    RecordingScreens others;
    InSessionLink link(online.dialog);
    link.in_session = in_session;
    RootMenuScreens screens(online, NetRootMenuLook{}, sounds, others, &link);
    screens.StartScreen(NetScreen::kLobby, 1);
    scene::MenuInput none, down, up, right, decide;
    down.all.direction = 2;
    up.all.direction = 8;
    right.all.direction = 6;
    decide.all.decide = true;
    for (int i = 0; i < 8; ++i) screens.UpdateScreen(NetScreen::kLobby, none);
    for (const scene::MenuInput* in : {&down, &none, &right, &none, &right, &none, &up, &none, &decide})
      screens.UpdateScreen(NetScreen::kLobby, *in);
    int frames = 0;
    int32_t told = -1;
    while (screens.UpdateScreen(NetScreen::kLobby, none) && frames < 200) {
      ++frames;
      if (online.dialog.window() != nullptr && online.dialog.IsActive()) {
        told = online.dialog.current_message();
        online.dialog.window()->Finish();
      }
    }
    ASSERT_LT(frames, 200);
    EXPECT_TRUE(screens.lobby()->direct_match());
    EXPECT_EQ(link.joined, 1);
    if (in_session) {
      EXPECT_EQ(told, -1);
      EXPECT_EQ(screens.ScreenResult(NetScreen::kLobby), kLobbyResultDirectBattle);
    } else {
      // The search's failure -995 in the ranked lobby.
      EXPECT_EQ(told, 24);
      EXPECT_EQ(screens.ScreenResult(NetScreen::kLobby), 6);
    }
  }
}

// The screen alone, with the menu's requests and the shared dialog.
struct ScreenRig {
  FakeOnline online;
  SoundLog sounds;
  SubMenuRequests requests;
  NetSubMenuScreen screen{NetRootMenuLook{nullptr, nullptr, nullptr, nullptr, &online.dialog, &requests}, sounds};
  void Frame(const scene::MenuInput& in = scene::MenuInput{}) { screen.Update(in); }
};

// Requests are served in order, a later over an earlier, and cleared; a
// served request acts on the first frame as a decide would.
TEST(NetSubMenuRequests, ALaterRequestWinsAndActsAtOnce) {
  struct Case {
    const char* name;
    bool a, b, c;
    int32_t row_value;
    bool d;
    int32_t state, row, sub_row, code;
  };
  const Case cases[] = {
      {"a and d", true, false, false, 0, true, NetSubMenuScreen::kSubList, 2, 1, 0},
      {"c with 0", false, false, true, 0, false, NetSubMenuScreen::kSubList, 2, 0, 0},
      {"c with 1", false, false, true, 1, false, NetSubMenuScreen::kSubList, 2, 1, 0},
      {"a", true, false, false, 0, false, NetSubMenuScreen::kClosing, 0, 0, 1},
      {"a then b", true, true, false, 0, false, NetSubMenuScreen::kClosing, 1, 0, 2},
  };
  for (const Case& c : cases) {
    ScreenRig rig;
    rig.requests.request_a = c.a;
    rig.requests.request_b = c.b;
    rig.requests.request_c = c.c;
    rig.requests.row_value = c.row_value;
    rig.requests.request_d = c.d;
    rig.requests.request_e = rig.requests.request_f = true;
    rig.screen.Open();
    EXPECT_FALSE(rig.requests.request_a || rig.requests.request_b || rig.requests.request_c ||
                 rig.requests.request_d || rig.requests.request_e || rig.requests.request_f)
        << c.name;
    rig.Frame();
    EXPECT_EQ(rig.screen.state(), c.state) << c.name;
    EXPECT_EQ(rig.screen.row(), c.row) << c.name;
    if (c.state == NetSubMenuScreen::kSubList) {
      EXPECT_EQ(rig.screen.sub_row(), c.sub_row) << c.name;
      EXPECT_TRUE(rig.sounds.played.empty()) << c.name << ": a requested sub-list opens quietly";
    } else {
      for (int i = 0; i < 30 && !rig.screen.result_ready(); ++i) rig.Frame();
      EXPECT_EQ(rig.screen.result_code(), c.code) << c.name;
    }
  }
}

// With the network unavailable the three online rows answer with their
// message (and the decide cue), the player stays in the menu, and the
// other rows go on as ever.
TEST(NetSubMenuRequests, OnlineRowsAnswerWithAMessageWhileTheNetworkIsOff) {
  for (int32_t row = 0; row <= 3; ++row) {
    ScreenRig rig;
    rig.requests.online_availability = -1;
    rig.screen.Open();
    rig.Frame();
    for (int32_t i = 0; i < row; ++i) {
      rig.Frame(Rig::Pad(2, false, false));
      rig.Frame();
    }
    rig.sounds.played.clear();
    rig.Frame(Rig::Pad(0, true, false));
    if (row == 3) {
      EXPECT_EQ(rig.screen.state(), NetSubMenuScreen::kClosing) << "an offline row is entered";
      continue;
    }
    EXPECT_EQ(rig.screen.state(), NetSubMenuScreen::kMessage) << row;
    EXPECT_EQ(rig.online.dialog.current_message(), kMsgRootOfflineRows[row]) << row;
    EXPECT_EQ(rig.sounds.played, (std::vector<int32_t>{156})) << row;
    EXPECT_FALSE(rig.screen.result_ready());
    scene::CSceneMessageDlg* w = rig.online.dialog.window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 60 && w->state != scene::kDlgOpen; ++i) rig.Frame();
    w->answer = 1;
    w->Finish();
    for (int i = 0; i < 60 && rig.screen.state() == NetSubMenuScreen::kMessage; ++i) rig.Frame();
    EXPECT_EQ(rig.screen.state(), NetSubMenuScreen::kMainList) << row;
    EXPECT_EQ(rig.screen.row(), row);
    EXPECT_FALSE(rig.screen.result_ready());
  }
}

}  // namespace root_menu_test
}  // namespace netmenu
