// The room list in-process over a scripted online side and the demo data
// set's dialog table: the keys a made room publishes against the filters
// of a search, the room list page's cursor, and the process's ways from
// the menus through the waits into a room, back out of it, and through
// its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "gfx/language_font.h"
#include "netmenu/net_battle_room.h"
#include "netmenu/net_player_match_screen.h"
#include "netmenu/net_ranking_board.h"
#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_popup.h"
#include "netmenu/net_room_list.h"
#include "netmenu/net_room_screen.h"
#include "online/network_dialog.h"
#include "online/room_layer.h"
#include "save/save_data_network.h"
#include "support/fake_net_fonts.h"
#include "net_menu_fake_online.h"

namespace netmenu {
namespace room_list_test {

struct NoEntry : RoomTextEntry {
  bool Open(const std::string&, int32_t) override { return false; }
  bool Step() override { return false; }
  bool Confirmed() const override { return false; }
  std::string Text() const override { return std::string(); }
  int32_t Caret() const override { return 0; }
  void Cancel() override {}
};

struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

// The room as its screen sees it, set by the test; what the screen did to
// it is counted.
struct ScriptedScreenRoom : RoomScreenLink {
  RoomScreenView View() override { return view; }
  void StepPad(const online::RoomPadInput& pad) override {
    if (pad.cancel) ++cancels;
    if (pad.decide) ++decides;
  }
  bool ChooseFighter(int32_t, int32_t) override { return true; }
  void ApplySetRules(const RoomSetRules& r) override { rules = r; }
  void SetUpDone() override {}
  bool BeginVersusSelect() override {
    ++selects;
    return opens_select;
  }
  void MemberEventDone() override { ++member_events; }
  void StartTrainingAsk() override { ++training_asks; }
  void AnswerTraining(bool) override {}
  void SendTurnReady(bool) override {}
  void PlaySound(int32_t) override {}
  bool RemoveMember(int32_t slot, uint64_t id) override {
    removed.push_back(slot);
    return id == view.members[static_cast<size_t>(slot)].id;
  }
  bool OfferOwnerRole(int32_t, uint64_t) override { return false; }
  void EndOwnerOffer() override {}
  void SendChat(int32_t, int32_t) override {}
  bool TakeChat(int32_t, int32_t*, int32_t*) override { return false; }
  void ShareSettings(const online::CNetLobbyInfo&) override {}
  bool ChangeSettings(const online::CNetLobbyInfo&) override { return false; }

  RoomScreenView view = [] {
    RoomScreenView v;
    v.phase = online::kRoomPhaseIdle;
    v.slot_count = 2;
    v.local = 0;
    v.owner = 0;
    v.order = {0, 1};
    v.members[0].used = v.members[1].used = true;
    v.members[0].id = 70;
    v.members[1].id = 71;
    v.members[1].name = "Guest";
    return v;
  }();
  RoomSetRules rules;
  std::vector<int32_t> removed;
  int32_t cancels = 0, decides = 0, member_events = 0, training_asks = 0, selects = 0;
  // The link opens a versus select for this machine's player.
  bool opens_select = false;
};

// Each task runs `task_frames` steps and ends with the next result.
struct ScriptedRooms : RoomListLink {
  int32_t Version() override { return 3; }
  int32_t Level() override { return 0; }
  void StartCreate(const online::SessionPublication& room, int32_t slots) override {
    made = room;
    made_slots = slots;
    Begin("create");
  }
  void StartSearch(const online::MatchSearchConditions& conditions) override {
    searched = conditions;
    Begin("search");
  }
  void StartJoin(int32_t index) override {
    joined = index;
    Begin("join");
  }
  void StartPendingJoin() override { Begin("pending join"); }
  void DropPendingJoin() override { ++dropped; }
  bool BattlePlayers(BattleRoomPlayers* out) override {
    if (!has_battle) return false;
    *out = battle;
    return true;
  }
  void StartBattleRoom(const BattleRoom& room) override {
    battle_room = room;
    Begin("battle room");
  }
  bool StepTask() override { return running && --left > 0; }
  int32_t TaskResult() override {
    running = false;
    return result;
  }
  std::vector<RoomListEntry> Rooms() override { return rooms; }
  int32_t RoomPhase() override { return phase; }
  int32_t RoomError() override { return room_error; }
  int32_t RoomMembers() override { return 2; }
  RoomScreenLink* ScreenLink() override { return with_screen ? &screen_room : nullptr; }
  bool ScreenStart(bool owner, RoomScreenStart* out) override {
    out->fighters = {3, 5};
    out->first_pick = 5;
    out->colour = owner ? 0 : 1;
    return true;
  }
  bool KeepBattleReplay(std::string* said) override {
    ++kept;
    *said = "kept";
    return true;
  }
  void Leave() override { ++leaves; }
  void WithdrawFromBattle() override { ++withdrawn; }
  bool Busy() override { return busy-- > 0; }
  bool BattlePlayedOut() override { return played_out; }
  void ReturnAfterBrokenBattle() override {
    ++broken_returns;
    notice = online::kRoomNoticeBattleBroken;
    answer = -1;
  }
  int32_t RoomNotice() override { return notice; }
  void SetRoomNotice(int32_t kind) override {
    notice = kind;
    answer = -1;
  }
  void AnswerRoomNotice(int32_t a) override {
    answer = a;
    answers.push_back(a);
  }
  void Begin(const char* what) {
    tasks.push_back(what);
    running = true;
    left = task_frames;
  }

  online::SessionPublication made;
  int32_t made_slots = 0;
  online::MatchSearchConditions searched;
  int32_t joined = -1;
  std::vector<std::string> tasks;
  std::vector<RoomListEntry> rooms;
  bool running = false;
  int32_t left = 0, task_frames = 3, result = 0, phase = online::kRoomPhaseIdle, leaves = 0, busy = 2, kept = 0,
          room_error = 0;
  bool with_screen = false;
  ScriptedScreenRoom screen_room;
  int32_t dropped = 0;
  int32_t withdrawn = 0;
  bool played_out = true;
  int32_t broken_returns = 0, notice = 0, answer = -1;
  std::vector<int32_t> answers;
  bool has_battle = false;
  BattleRoomPlayers battle;
  BattleRoom battle_room;
};

scene::MenuInput Pad(uint8_t direction, bool decide = false, bool cancel = false) {
  scene::MenuInput in;
  if (direction != 0) in.all.direction = direction;
  in.all.decide = decide;
  in.all.cancel = cancel;
  return in;
}

// The pad's other buttons: `search` (or `menu`) pushed on the next read
// only.
struct OneShotButtons : BoardButtonSource {
  BoardButtons Read() override {
    BoardButtons b;
    b.pushed[RoomListPage::kSearchButton] = search;
    b.pushed[RoomListProcess::kMenuButton] = b.pushed[RoomListProcess::kMenuButton] || menu;
    search = menu = false;
    return b;
  }
  bool search = false;
  bool menu = false;
};

struct Rig {
  Rig()
      : screen(online, PlayerMatchMenuParts{MenuPanelLook{}, &online.dialog, save, nullptr, entry}, sounds, &link,
               nullptr, &buttons) {}
  RoomListProcess& process() { return *screen.room_list(); }
  // Frames of no input until the state is reached (bounded).
  void Until(int32_t state, int frames = 200) {
    for (int i = 0; i < frames && process().state() != state; ++i) screen.Step(scene::MenuInput{});
    ASSERT_EQ(process().state(), state);
  }
  // The open menu's first row decided once it takes input.
  // Makes a room that runs the room screen and walks into it; the test
  // scripts the screen's room (link.screen_room). False when the create
  // menu would not start.
  bool IntoOwnRoomScreen() {
    link.with_screen = true;
    if (!screen.Start(kPlayerMatchCreate)) return false;
    DecideMenu(kPlayerMatchCreate);
    Until(RoomListProcess::kInRoom);
    return true;
  }
  void DecideMenu(int32_t mode) {
    if (mode == kPlayerMatchCreate) {
      for (int i = 0; i < 120 && screen.create().menu().state() != PlayerMatchCreateMenu::kInput; ++i)
        screen.Step(scene::MenuInput{});
    } else {
      for (int i = 0; i < 120 && screen.search().menu().state() != PlayerMatchSearchMenu::kInput; ++i)
        screen.Step(scene::MenuInput{});
    }
    screen.Step(Pad(0, true));
  }
  // Answers the question that is open with its positive choice.
  void AnswerYes() {
    AnswerDialog();
    scene::CSceneMessageDlg* w = online.dialog.window();
    ASSERT_NE(w, nullptr);
    w->answer = kPositiveChoice;
    w->Finish();
  }
  static constexpr int32_t kPositiveChoice = 2;
  // Answers the dialog that is open (its window's decide).
  void AnswerDialog() {
    for (int i = 0; i < 120 && !online.dialog.IsFullyOpen(); ++i) screen.Step(scene::MenuInput{});
    scene::CSceneMessageDlg* w = online.dialog.window();
    ASSERT_NE(w, nullptr);
    w->Finish();
  }

  fake_online::FakeOnline online;
  save::CSaveDataNetwork save;
  NoEntry entry;
  SoundLog sounds;
  ScriptedRooms link;
  OneShotButtons buttons;
  PlayerMatchScreen screen;
};

// ---- keys

void DefaultCreateValues(int32_t out[kRoomKeyValues]) {
  for (int32_t r = 0; r < kRoomKeyValues; ++r) out[r] = r < kCreateRows ? CreateRowSpec(r).default_index : 0;
}

// The search result record of the search menu's default rows (rows 3..9,
// then 0, 1, 0, then row 1).
void DefaultSearch(int32_t out[11]) {
  for (int32_t k = 0; k < 7; ++k) out[k] = SearchRowSpec(3 + k).default_index;
  out[7] = 0;
  out[8] = 1;
  out[9] = 0;
  out[10] = SearchRowSpec(1).default_index;
}

TEST(RoomListKeys, AMadeRoomIsFoundOnlyBySearchesItsSettingsLetThrough) {
  struct Case {
    const char* name;
    int32_t create_row, create_value;  // -1: defaults
    int32_t condition, condition_value;
    int32_t search_version, level;
    bool found;
  };
  const Case cases[] = {
      {"the defaults", -1, 0, -1, 0, 3, 0, true},
      {"another version", -1, 0, -1, 0, 4, 0, false},
      {"two members wanted, nine in the room", -1, 0, 0, 1, 3, 0, false},
      {"two members wanted, two in the room", 3, 0, 0, 1, 3, 0, true},
      {"six to nine wanted, nine in the room", -1, 0, 0, 3, 3, 0, true},
      {"the room lets in grades from 3, the searcher is 0", 6, 3, -1, 0, 3, 0, false},
      {"the room lets in grades up to 1, the searcher is 2", 7, 1, -1, 0, 3, 2, false},
      {"the room lets in grades up to 1, the searcher is 1", 7, 1, -1, 0, 3, 1, true},
      {"owners from grade 3 wanted", -1, 0, 3, 3, 3, 0, false},
      {"owners up to grade 0 wanted", -1, 0, 4, 0, 3, 0, true},
  };
  for (const Case& c : cases) {
    int32_t values[kRoomKeyValues];
    DefaultCreateValues(values);
    if (c.create_row >= 0) values[c.create_row] = c.create_value;
    const online::SessionPublication room = PlayerMatchRoom(values, "Ayumi room", "", 0, 3);
    int32_t conditions[11];
    DefaultSearch(conditions);
    if (c.condition >= 0) conditions[c.condition] = c.condition_value;
    const online::MatchSearchConditions search = PlayerMatchSearch(conditions, "", c.level, c.search_version);
    EXPECT_EQ(RoomPassesFilters(room.ints, search), c.found) << c.name;
    EXPECT_EQ(room.match_type, online::kOnlineMatchPlayer) << c.name;
    EXPECT_EQ(search.match_type, online::kOnlineMatchPlayer) << c.name;
  }
  int32_t values[kRoomKeyValues];
  DefaultCreateValues(values);
  values[3] = 2;
  const online::SessionPublication room = PlayerMatchRoom(values, "Ayumi room", "evening", 0, 3);
  EXPECT_EQ(room.max_members, 4);
  EXPECT_EQ(room.text27, "evening") << "the comment is the text a keyword finds";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(room.room_info.text)), "Ayumi room");
  int32_t conditions[11];
  DefaultSearch(conditions);
  EXPECT_EQ(PlayerMatchSearch(conditions, std::string(40, 'k'), 0, 3).player.search_text, std::string(31, 'k'));
}

// ---- the page

TEST(RoomListPage, HeldDownMovesOnItsRepeatFramesStopsAtTheEndAndAFreshPressWraps) {
  online::CNetworkCommonDialog dialog;
  SoundLog sounds;
  RoomListPage page(dialog, sounds, MenuPanelLook{});
  std::vector<RoomListEntry> rooms(3);
  for (int32_t i = 0; i < 3; ++i) rooms[static_cast<size_t>(i)].index = 10 + i;
  page.Open(rooms);
  std::vector<int32_t> moved_at;
  for (int32_t frame = 1; frame <= 40; ++frame) {
    const int32_t before = page.cursor();
    EXPECT_EQ(page.Update(Pad(2)), RoomListPage::kNone);
    if (page.cursor() != before) moved_at.push_back(frame);
  }
  EXPECT_EQ(moved_at, (std::vector<int32_t>{1, 24})) << "held at the last row, it stays";
  EXPECT_EQ(page.cursor(), 2);
  page.Update(scene::MenuInput{});
  page.Update(Pad(2));
  EXPECT_EQ(page.cursor(), 0) << "a fresh press wraps";
  page.Update(scene::MenuInput{});
  EXPECT_EQ(page.Update(Pad(0, true)), RoomListPage::kJoin);
  ASSERT_NE(page.Highlighted(), nullptr);
  EXPECT_EQ(page.Highlighted()->index, 10);
  EXPECT_EQ(page.Update(Pad(0, false, true)), RoomListPage::kBack);
}

// A room's name and its owner's are the owner's typing: drawn as typed.
TEST(RoomListPage, RoomAndOwnerNamesDrawAsTyped) {
  online::CNetworkCommonDialog dialog;
  SoundLog sounds;
  FakeNetTextFonts fonts;
  netwidgets::NetworkText text(fonts);
  MenuPanelLook look;
  look.text = &text;
  RoomListPage page(dialog, sounds, look);
  std::vector<RoomListEntry> rooms(1);
  rooms[0].name = "%COLOR_A+% room";
  rooms[0].owner = "%OK%owner";
  page.Open(rooms);
  page.Draw();
  std::vector<std::string> texts;
  for (const FakeDraw& d : fonts.draws) {
    EXPECT_NE(d.what, "icon");
    texts.push_back(d.text);
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "%COLOR_A+% room"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "%OK%owner"), texts.end());
  EXPECT_FALSE(text.State().rawText);
}

TEST(RoomListPage, OfFortyRoomsThePageKeepsThirtyTwoAndTheCursorStopsAtTheLast) {
  online::CNetworkCommonDialog dialog;
  SoundLog sounds;
  RoomListPage page(dialog, sounds, MenuPanelLook{});
  std::vector<RoomListEntry> rooms(40);
  for (int32_t i = 0; i < 40; ++i) rooms[static_cast<size_t>(i)].index = i;
  page.Open(rooms);
  ASSERT_EQ(page.rooms().size(), 32u);
  for (int32_t frame = 0; frame < 400; ++frame) page.Update(Pad(2));
  EXPECT_EQ(page.cursor(), 31);
  EXPECT_EQ(page.top(), 31 - RoomListPage::kRows + 1) << "the page follows the cursor";
  ASSERT_NE(page.Highlighted(), nullptr);
  EXPECT_EQ(page.Highlighted()->index, 31);
}

TEST(RoomListPage, ARoomThePlayerCannotEnterIgnoresDecideWithoutASound) {
  online::CNetworkCommonDialog dialog;
  SoundLog sounds;
  RoomListPage page(dialog, sounds, MenuPanelLook{});
  std::vector<RoomListEntry> rooms(2);
  rooms[0].index = 4;
  rooms[0].unavailable = true;
  rooms[1].index = 7;
  page.Open(rooms);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page.Update(Pad(0, true)), RoomListPage::kNone) << "full, locked or not open to the player";
    page.Update(scene::MenuInput{});
  }
  EXPECT_TRUE(sounds.played.empty());
  page.Update(Pad(2));
  page.Update(scene::MenuInput{});
  EXPECT_EQ(page.Update(Pad(0, true)), RoomListPage::kJoin) << "the open room below is picked";
  ASSERT_NE(page.Highlighted(), nullptr);
  EXPECT_EQ(page.Highlighted()->index, 7);
}

TEST(RoomListPage, APageWithoutARoomSaysSoAndGoesBackOnceAnswered) {
  fake_online::FakeOnline online;
  SoundLog sounds;
  RoomListPage page(online.dialog, sounds, MenuPanelLook{});
  page.Open({});
  EXPECT_EQ(online.dialog.current_message(), 78);
  EXPECT_EQ(page.Update(Pad(0, true)), RoomListPage::kNone) << "no room to decide on";
  for (int i = 0; i < 120 && !online.dialog.IsFullyOpen(); ++i) page.Update(scene::MenuInput{});
  ASSERT_NE(online.dialog.window(), nullptr);
  online.dialog.window()->Finish();
  int32_t result = RoomListPage::kNone;
  for (int i = 0; i < 120 && result == RoomListPage::kNone; ++i) result = page.Update(scene::MenuInput{});
  EXPECT_EQ(result, RoomListPage::kBack);
}

// ---- the process

TEST(RoomListProcess, ADecidedCreateMenuMakesTheRoomEntersItAndCancelLeavesItForTheMenu) {
  Rig rig;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchCreate));
  rig.DecideMenu(kPlayerMatchCreate);
  EXPECT_EQ(rig.process().state(), RoomListProcess::kCreating);
  EXPECT_EQ(rig.online.dialog.current_message(), RoomListProcess::kMsgMaking);
  EXPECT_EQ(rig.link.tasks, (std::vector<std::string>{"create"}));
  EXPECT_EQ(rig.link.made_slots, 9) << "the members row's default";
  EXPECT_EQ(rig.link.made.text27, "");
  rig.Until(RoomListProcess::kInRoom);
  EXPECT_TRUE(rig.process().owner());
  EXPECT_TRUE(rig.screen.create().menu().finished()) << "the menu closed while the room was made";
  // Cancel while the room is busy with a battle's set-up does not leave.
  rig.link.phase = online::kRoomPhaseSetup;
  rig.screen.Step(Pad(0, false, true));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kInRoom);
  rig.link.phase = online::kRoomPhaseIdle;
  rig.screen.Step(Pad(0, false, true));
  EXPECT_EQ(rig.link.leaves, 1);
  EXPECT_EQ(rig.process().state(), RoomListProcess::kLeaving);
  // Once nothing runs, the create menu opens again.
  rig.Until(RoomListProcess::kCreateFlow);
  EXPECT_TRUE(rig.screen.Step(scene::MenuInput{}));
}

TEST(RoomListProcess, ASearchListsTheRoomsAndTheOneDecidedIsJoined) {
  Rig rig;
  rig.link.rooms = {RoomListEntry{4, "first", "A", 1, 2}, RoomListEntry{7, "second", "B", 3, 9}};
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch));
  rig.DecideMenu(kPlayerMatchSearch);
  rig.Until(RoomListProcess::kSearching);
  EXPECT_EQ(rig.online.dialog.current_message(), RoomListProcess::kMsgSearching);
  EXPECT_EQ(rig.link.searched.match_type, online::kOnlineMatchPlayer);
  rig.Until(RoomListProcess::kList);
  ASSERT_EQ(rig.process().page().rooms().size(), 2u);
  rig.screen.Step(Pad(2));
  rig.screen.Step(scene::MenuInput{});
  rig.screen.Step(Pad(0, true));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kJoinHandshake);
  EXPECT_EQ(rig.process().chosen(), 7);
  rig.Until(RoomListProcess::kJoining, 3);
  EXPECT_EQ(rig.link.joined, 7) << "the search result's index of the row";
  EXPECT_EQ(rig.online.dialog.current_message(), RoomListProcess::kMsgJoining);
  rig.Until(RoomListProcess::kInRoom);
  EXPECT_FALSE(rig.process().owner());
  // The owner's room ending ends the list.
  rig.link.phase = online::kRoomPhaseLeft;
  EXPECT_FALSE(rig.screen.Step(scene::MenuInput{}));
  EXPECT_EQ(rig.process().result(), RoomListProcess::kRoomEnded);
  EXPECT_EQ(rig.screen.result(), 6);
}

// The list's rows follow the room list while they are shown: a room that
// became showable later is added, a room found closed shows as such, a
// ping measured again shows its new value; the cursor stays on its room
// (and goes to the last row when its room is gone), and a pick after it
// joins the room under the cursor.
TEST(RoomListProcess, TheRowsFollowTheRoomListWhileTheyAreShown) {
  Rig rig;
  rig.link.rooms = {RoomListEntry{4, "first", "A", 1, 2}, RoomListEntry{7, "second", "B", 3, 9}};
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch));
  rig.DecideMenu(kPlayerMatchSearch);
  rig.Until(RoomListProcess::kList);
  rig.screen.Step(Pad(2));
  rig.screen.Step(scene::MenuInput{});
  ASSERT_EQ(rig.process().page().cursor(), 1);
  // A room before the highlighted one, a new ping, the first one closed.
  rig.link.rooms = {RoomListEntry{2, "third", "C", 1, 2, 30}, RoomListEntry{4, "first", "A", 2, 2, 0, true},
                    RoomListEntry{7, "second", "B", 3, 9, 55}};
  rig.screen.Step(scene::MenuInput{});
  const std::vector<RoomListEntry>& rows = rig.process().page().rooms();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].index, 2);
  EXPECT_TRUE(rows[1].unavailable);
  EXPECT_EQ(rows[2].ping_ms, 55);
  EXPECT_EQ(rig.process().page().cursor(), 2) << "the cursor stays on its room";
  // Its room gone, the cursor goes to the last row.
  rig.link.rooms = {RoomListEntry{2, "third", "C", 1, 2, 30}};
  rig.screen.Step(scene::MenuInput{});
  EXPECT_EQ(rig.process().page().cursor(), 0);
  rig.screen.Step(Pad(0, true));
  EXPECT_EQ(rig.process().chosen(), 2);
}

// The room picked on the list is joined only once the result screen (the
// page) has answered that it closed for the entry: the pick goes to it
// through the result switch, the page's rows close, and whatever else
// reaches the list meanwhile is dropped (it neither leaves nor searches).
TEST(RoomListProcess, APickedRoomIsJoinedOnceTheResultScreenSaysItClosedForTheEntry) {
  Rig rig;
  rig.link.rooms = {RoomListEntry{4, "first", "A", 1, 2}, RoomListEntry{7, "second", "B", 3, 9}};
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch));
  rig.DecideMenu(kPlayerMatchSearch);
  rig.Until(RoomListProcess::kList);
  EXPECT_EQ(rig.process().result_switch().GetPhase(), CPlayerMatchSearchResultSwitch::kPhaseList);
  rig.screen.Step(Pad(2));
  rig.screen.Step(scene::MenuInput{});
  rig.screen.Step(Pad(0, true));
  ASSERT_EQ(rig.process().state(), RoomListProcess::kJoinHandshake);
  EXPECT_EQ(rig.process().result_switch().GetPhase(), CPlayerMatchSearchResultSwitch::kPhaseJoin)
      << "the pick moved the switch to its join";
  EXPECT_EQ(rig.process().chosen(), 7);
  EXPECT_EQ(rig.link.tasks, (std::vector<std::string>{"search"})) << "no join before the answer";
  // Strays for the list: a back and a new search the screen never meant.
  CSwitchData& to_list = rig.process().result_switch().mode_switch().queue(2);
  to_list.Push(kListLeft, 0);
  to_list.Push(kSearchAgain, 0);
  rig.screen.Step(scene::MenuInput{});
  EXPECT_EQ(rig.process().state(), RoomListProcess::kJoinHandshake) << "the screen has not answered yet";
  EXPECT_TRUE(rig.process().page().shown());
  rig.screen.Step(scene::MenuInput{});
  EXPECT_FALSE(rig.process().page().shown()) << "the page closed its rows for the entry";
  EXPECT_EQ(rig.process().state(), RoomListProcess::kJoining);
  EXPECT_EQ(rig.link.tasks, (std::vector<std::string>{"search", "join"}));
  EXPECT_EQ(rig.link.joined, 7);
  EXPECT_EQ(rig.link.leaves, 0);
  rig.Until(RoomListProcess::kInRoom);
}

// A search's filters as the service gets them: attribute, comparison and
// number of each.
std::vector<std::vector<int32_t>> FiltersOf(const online::MatchSearchConditions& search) {
  online::SearchFilterEntry filters[7];
  const int32_t n = search.player.filters.BuildFilters(search.player.beta, filters);
  std::vector<std::vector<int32_t>> out;
  for (int32_t i = 0; i < n; ++i)
    out.push_back({filters[i].attribute, static_cast<int32_t>(filters[i].comparison), filters[i].number});
  return out;
}

// The search button on the list searches again with the same conditions
// and lists what it finds; on the notice of an empty list it does the same
// (cue 156) instead of going back.
TEST(RoomListProcess, TheSearchButtonSearchesAgainFromTheListAndFromItsEmptyNotice) {
  for (const bool empty : {false, true}) {
    Rig rig;
    if (!empty) rig.link.rooms = {RoomListEntry{4, "first", "A", 1, 2}};
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch));
    rig.DecideMenu(kPlayerMatchSearch);
    rig.Until(RoomListProcess::kList);
    const online::MatchSearchConditions first = rig.link.searched;
    if (empty) {
      for (int i = 0; i < 120 && !rig.online.dialog.IsFullyOpen(); ++i) rig.screen.Step(scene::MenuInput{});
      ASSERT_EQ(rig.online.dialog.current_message(), 78) << "no room";
    }
    rig.link.rooms = {RoomListEntry{1, "new", "B", 1, 2}, RoomListEntry{2, "newer", "C", 2, 4}};
    rig.buttons.search = true;
    rig.screen.Step(scene::MenuInput{});
    EXPECT_EQ(rig.process().state(), RoomListProcess::kSearching) << empty;
    EXPECT_EQ(rig.online.dialog.current_message(), RoomListProcess::kMsgSearching) << empty;
    EXPECT_EQ(rig.link.tasks, (std::vector<std::string>{"search", "search"})) << empty;
    EXPECT_EQ(FiltersOf(rig.link.searched), FiltersOf(first)) << "the same conditions";
    EXPECT_EQ(rig.link.searched.match_key, first.match_key);
    if (empty) {
      EXPECT_EQ(rig.sounds.played.back(), 156);
    }
    EXPECT_EQ(rig.link.leaves, 0) << "the session is kept for the new search";
    rig.Until(RoomListProcess::kList);
    EXPECT_EQ(rig.process().page().rooms().size(), 2u) << empty;
  }
}

TEST(RoomListProcess, AnInvitationsLobbyIsJoinedAsAGuestAndItsLeaveGoesBackToTheRootMenu) {
  Rig rig;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchJoinPending));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kJoining) << "no menu comes first";
  EXPECT_EQ(rig.link.tasks, (std::vector<std::string>{"pending join"}));
  EXPECT_EQ(rig.online.dialog.current_message(), RoomListProcess::kMsgJoining);
  rig.Until(RoomListProcess::kInRoom);
  EXPECT_FALSE(rig.process().owner());
  rig.screen.Step(Pad(0, false, true));
  EXPECT_EQ(rig.link.leaves, 1);
  rig.Until(RoomListProcess::kFinished);
  EXPECT_EQ(rig.process().result(), RoomListProcess::kBackedOut);
  EXPECT_EQ(rig.screen.result(), 2) << "the root menu again, not a search or create menu";
  EXPECT_EQ(rig.link.tasks.size(), 1u);
}

TEST(RoomListProcess, AnInvitationsFullRoomSaysSoAndGoesBackToTheRootMenu) {
  Rig rig;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchJoinPending));
  rig.link.result = -996;
  rig.Until(RoomListProcess::kFailure);
  EXPECT_EQ(rig.online.dialog.current_message(), 99);
  rig.AnswerDialog();
  rig.link.result = 0;
  rig.Until(RoomListProcess::kFinished);
  EXPECT_EQ(rig.screen.result(), 2);
}

TEST(RoomListProcess, FailuresShowTheirMessageLeaveAndGoBackOrEnd) {
  struct Case {
    const char* name;
    int32_t mode;
    const char* failing;  // the task that fails
    int32_t code;
    int32_t message;
    int32_t back_to;  // the state after the message (kFinished: ended)
    int32_t screen_result;
  };
  const Case cases[] = {
      {"the room is not made", kPlayerMatchCreate, "create", -998, 32, RoomListProcess::kFinished, 3},
      {"the search is refused", kPlayerMatchSearch, "search", -997, 193, RoomListProcess::kFinished, 3},
      {"the search fails", kPlayerMatchSearch, "search", -998, 34, RoomListProcess::kFinished, 3},
      {"the room is full", kPlayerMatchSearch, "join", -996, 99, RoomListProcess::kSearchFlow, 0},
      {"the room's version differs", kPlayerMatchSearch, "join", -992, 126, RoomListProcess::kSearchFlow, 0},
      {"another join failure", kPlayerMatchSearch, "join", -1, 35, RoomListProcess::kFinished, 3},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.link.rooms = {RoomListEntry{0, "only", "A", 1, 2}};
    ASSERT_TRUE(rig.screen.Start(c.mode)) << c.name;
    rig.DecideMenu(c.mode);
    const std::string failing = c.failing;
    if (failing != "create" && failing != "search") {
      rig.Until(RoomListProcess::kList);
      rig.screen.Step(Pad(0, true));
    }
    rig.link.result = c.code;
    rig.Until(RoomListProcess::kFailure);
    EXPECT_EQ(rig.online.dialog.current_message(), c.message) << c.name;
    EXPECT_EQ(rig.link.leaves, 1) << c.name << ": the session is left at once";
    EXPECT_EQ(rig.link.tasks.back(), failing) << c.name;
    rig.AnswerDialog();
    rig.link.result = 0;
    rig.Until(c.back_to);
    if (c.back_to == RoomListProcess::kFinished) {
      EXPECT_EQ(rig.screen.result(), c.screen_result) << c.name;
    }
  }
}

// The room's own errors, on the way in (the room refused the join) or in
// it, show the room's words: a refusal, a clash of connections, no
// answer, a lost owner or being taken out send the player back to the
// menu it came from; an error the list does not know ends it.
TEST(RoomListProcess, ARoomsOwnErrorShowsItsWordsAndGoesBackToTheMenuOrEnds) {
  struct Case {
    const char* name;
    bool in_room;  // else the join is refused
    int32_t code, message, back_to;
  };
  const Case cases[] = {
      {"the owner refuses the player", false, online::kRoomErrorRefused, 61, RoomListProcess::kSearchFlow},
      {"the connections clash", false, online::kRoomErrorConflict, 62, RoomListProcess::kSearchFlow},
      {"the join goes unanswered", false, online::kRoomErrorJoin, 53, RoomListProcess::kSearchFlow},
      {"a refusal the list does not know", false, -12345, 40, RoomListProcess::kFinished},
      {"taken out of the room", true, online::kRoomErrorRemoved, 44, RoomListProcess::kSearchFlow},
      {"the room's owner is lost", true, online::kRoomErrorOwnerLost, 43, RoomListProcess::kSearchFlow},
      {"the room is left alone", true, online::kRoomErrorAlone, 21, RoomListProcess::kSearchFlow},
      {"an error the list does not know", true, -12345, 40, RoomListProcess::kFinished},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.link.rooms = {RoomListEntry{0, "only", "A", 1, 2}};
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch)) << c.name;
    rig.DecideMenu(kPlayerMatchSearch);
    rig.Until(RoomListProcess::kList);
    rig.screen.Step(Pad(0, true));
    if (c.in_room) {
      rig.Until(RoomListProcess::kInRoom);
      rig.link.phase = online::kRoomPhaseFailed;
    } else {
      rig.link.result = -1;
    }
    rig.link.room_error = c.code;
    rig.Until(RoomListProcess::kFailure);
    EXPECT_EQ(rig.online.dialog.current_message(), c.message) << c.name;
    EXPECT_EQ(rig.link.leaves, 1) << c.name;
    rig.AnswerDialog();
    rig.link.result = 0;
    rig.link.phase = online::kRoomPhaseIdle;
    rig.link.room_error = 0;
    rig.Until(c.back_to);
  }
}

TEST(RoomListProcess, ARefusedEntrySaysSoAndEndsBackedOutOnceAnswered) {
  Rig rig;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchRefused));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kFailure) << "no menu comes first";
  EXPECT_EQ(rig.online.dialog.current_message(), 170);
  EXPECT_EQ(rig.process().failure_kind(), 32);
  EXPECT_TRUE(rig.link.tasks.empty());
  // The message stays until it is answered.
  for (int i = 0; i < 100; ++i) rig.screen.Step(scene::MenuInput{});
  EXPECT_EQ(rig.process().state(), RoomListProcess::kFailure);
  rig.AnswerDialog();
  rig.Until(RoomListProcess::kFinished);
  EXPECT_EQ(rig.process().result(), RoomListProcess::kBackedOut);
  EXPECT_EQ(rig.screen.result(), 2) << "backed out, not a failure";
  EXPECT_TRUE(rig.link.tasks.empty()) << "no menu or search opened after it";
}

// The failures the service tells in its own words show the system
// message in the shared dialog, and the player goes back to the menu it
// came from; without the service's words the dialog table's words for a
// failure it cannot name.
TEST(RoomListProcess, TheServicesOwnFailuresSayItsWordsAndGoBackToTheMenu) {
  core::SetDataRoot(GAME_DATA_ROOT);
  ASSERT_TRUE(gfx::LoadSystemMessages());
  ASSERT_NE(gfx::GetSystemMessage(0), nullptr);
  ASSERT_NE(gfx::GetSystemMessage(3), nullptr);
  const std::string lost = gfx::GetSystemMessage(0);
  const std::string full = gfx::GetSystemMessage(3);
  EXPECT_NE(lost, full);
  struct Case {
    const char* name;
    bool in_room;  // else the join fails with the code
    int32_t code;
    std::string words;
    int32_t kind;
  };
  const Case cases[] = {
      {"the join finds the room full", false, -989, full, 18},
      {"the room loses the service", true, RoomListProcess::kRoomErrorServiceLost, lost, 17},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.link.rooms = {RoomListEntry{0, "only", "A", 1, 2}};
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch)) << c.name;
    rig.DecideMenu(kPlayerMatchSearch);
    rig.Until(RoomListProcess::kList);
    rig.screen.Step(Pad(0, true));
    if (c.in_room) {
      rig.Until(RoomListProcess::kInRoom);
      rig.link.phase = online::kRoomPhaseFailed;
      rig.link.room_error = c.code;
    } else {
      rig.link.result = c.code;
    }
    rig.Until(RoomListProcess::kFailure);
    EXPECT_EQ(rig.process().failure_kind(), c.kind) << c.name;
    EXPECT_EQ(rig.online.dialog.current_message(), online::kNetDialogCustomMessage) << c.name;
    const scene::CSceneMessageDlg* w = rig.online.dialog.window();
    ASSERT_NE(w, nullptr) << c.name;
    ASSERT_GE(w->MessageLineCount(), 1) << c.name;
    ASSERT_NE(w->lines.At(0)->GetText(), nullptr) << c.name;
    EXPECT_EQ(std::string(w->lines.At(0)->GetText()), c.words) << c.name;
    EXPECT_EQ(rig.link.leaves, 1) << c.name;
    EXPECT_EQ(rig.link.dropped, c.kind == 18 ? 1 : 0) << c.name << ": a full room's lobby is no join to keep";
    rig.AnswerDialog();
    rig.link.result = 0;
    rig.link.phase = online::kRoomPhaseIdle;
    rig.link.room_error = 0;
    rig.Until(RoomListProcess::kSearchFlow);
  }
  EXPECT_EQ(RoomListProcess::SystemMessageOf(19), 3);
  EXPECT_EQ(RoomListProcess::SystemMessageOf(12), -1);

  // Without the service's words the dialog table's message 40 says the
  // room failed.
  gfx::ReleaseSystemMessages();
  {
    Rig rig;
    rig.link.rooms = {RoomListEntry{0, "only", "A", 1, 2}};
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch));
    rig.DecideMenu(kPlayerMatchSearch);
    rig.Until(RoomListProcess::kList);
    rig.screen.Step(Pad(0, true));
    rig.link.result = -989;
    rig.Until(RoomListProcess::kFailure);
    EXPECT_EQ(rig.online.dialog.current_message(), 40);
  }
  ASSERT_TRUE(gfx::LoadSystemMessages());
}

TEST(RoomListProcess, CancelDuringAWaitLeavesWhatWasBegunAndReopensTheMenu) {
  struct Case {
    const char* name;
    int32_t mode, wait, menu;
  };
  const Case cases[] = {
      {"making the room", kPlayerMatchCreate, RoomListProcess::kCreating, RoomListProcess::kCreateFlow},
      {"searching", kPlayerMatchSearch, RoomListProcess::kSearching, RoomListProcess::kSearchFlow},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.link.task_frames = 1000;
    ASSERT_TRUE(rig.screen.Start(c.mode)) << c.name;
    rig.DecideMenu(c.mode);
    rig.Until(c.wait);
    rig.screen.Step(scene::MenuInput{});
    rig.screen.Step(Pad(0, false, true));
    EXPECT_EQ(rig.link.leaves, 1) << c.name;
    EXPECT_EQ(rig.sounds.played.back(), 143) << c.name;
    EXPECT_EQ(rig.process().state(), RoomListProcess::kLeaving) << c.name;
    rig.Until(c.menu);
  }
  Rig rig;
  rig.link.task_frames = 1000;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch));
  rig.DecideMenu(kPlayerMatchSearch);
  rig.Until(RoomListProcess::kSearching);
  rig.screen.Step(Pad(0, false, true));
  rig.Until(RoomListProcess::kSearchFlow);
  // Cancel on the menu then ends the list: back to the root menu.
  for (int i = 0; i < 120 && rig.screen.search().menu().state() != PlayerMatchSearchMenu::kInput; ++i)
    rig.screen.Step(scene::MenuInput{});
  bool running = rig.screen.Step(Pad(0, false, true));
  for (int i = 0; i < 120 && running; ++i) running = rig.screen.Step(scene::MenuInput{});
  EXPECT_FALSE(running);
  EXPECT_EQ(rig.screen.result(), 2);
}

TEST(RoomListProcess, BackFromARoomsBattleTheResultWindowAsksThenThePlayerIsInTheRoomAgain) {
  Rig rig;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kResultWindow);
  EXPECT_EQ(rig.process().result_window().state(), NetResultWindow::kOpening);
  for (int i = 0; i < 20 && rig.process().result_window().state() != NetResultWindow::kChoosing; ++i)
    rig.screen.Step(scene::MenuInput{});
  ASSERT_EQ(rig.process().result_window().state(), NetResultWindow::kChoosing);
  // The pad's cancel answers the window, not the room: the player stays.
  rig.screen.Step(Pad(0, false, true));
  rig.Until(RoomListProcess::kInRoom);
  EXPECT_EQ(rig.process().result_window().state(), NetResultWindow::kClosed);
  EXPECT_EQ(rig.link.leaves, 0);
  EXPECT_TRUE(rig.screen.Step(scene::MenuInput{}));
}

// The result window asks whether to keep the room's battle as a replay:
// its first line keeps it, once; the second line, a cancel and the time
// run out keep nothing. The player is in the room again either way.
TEST(RoomListProcess, TheResultWindowsFirstLineKeepsTheRoomsBattleAsAReplay) {
  struct Case {
    const char* name;
    std::vector<scene::MenuInput> pads;  // after the window takes input
    int32_t answer;
    int32_t kept;
  };
  const Case cases[] = {
      {"decide on the first line", {Pad(0, true)}, NetResultWindow::kFirst, 1},
      {"decide on the second line", {Pad(2), Pad(0), Pad(0, true)}, NetResultWindow::kSecond, 0},
      {"cancel", {Pad(0, false, true)}, NetResultWindow::kSecond, 0},
      {"the time runs out", {}, NetResultWindow::kSecond, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn)) << c.name;
    for (int i = 0; i < 20 && rig.process().result_window().state() != NetResultWindow::kChoosing; ++i)
      rig.screen.Step(scene::MenuInput{});
    for (const scene::MenuInput& pad : c.pads) rig.screen.Step(pad);
    int32_t answer = 0;
    for (int i = 0; i < 1200 && rig.process().state() == RoomListProcess::kResultWindow; ++i) {
      if (rig.process().result_window().state() == NetResultWindow::kAnswered)
        answer = rig.process().result_window().answer();
      rig.screen.Step(scene::MenuInput{});
    }
    ASSERT_EQ(rig.process().state(), RoomListProcess::kInRoom) << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(rig.link.kept, c.kept) << c.name;
    for (int i = 0; i < 10; ++i) rig.screen.Step(scene::MenuInput{});
    EXPECT_EQ(rig.link.kept, c.kept) << c.name << ": once";
    EXPECT_EQ(rig.link.leaves, 0) << c.name;
  }
}

// The room made from the create menu shows its screen, which takes the
// pad: a ready player's cancel takes the mark back rather than leaving;
// the battle the room hands over ends the list for it; back from it the
// screen opens again under the result window and finishes the member event
// the room waits for; cancel while not ready then leaves.
TEST(RoomListProcess, InTheRoomItsScreenTakesThePadHandsTheBattleOverAndOpensAgainAfterIt) {
  Rig rig;
  ASSERT_TRUE(rig.IntoOwnRoomScreen());
  ScriptedScreenRoom& room = rig.link.screen_room;
  RoomScreen* screen = rig.process().screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->pick(), 5) << "the fighter the player came with";
  EXPECT_EQ(room.rules, SetRulesOf([] {
              online::CNetLobbyInfo s;
              int32_t values[kRoomKeyValues];
              DefaultCreateValues(values);
              FillRuleWordsFromCreateMenu(values, &s);
              return s;
            }()))
      << "the owner counts the sets by the create menu's rules";
  for (int i = 0; i < 30 && screen->state() != RoomScreen::kInRoom; ++i) rig.screen.Step(scene::MenuInput{});
  ASSERT_EQ(screen->state(), RoomScreen::kInRoom);
  for (int i = 0; i < RoomScreen::kInputWait; ++i) rig.screen.Step(scene::MenuInput{});
  // Right steps the fighter, with the menus' move cue.
  scene::MenuInput right;
  right.all.entered = 6;
  rig.screen.Step(right);
  EXPECT_EQ(screen->pick(), 3) << "the next fighter round the list";
  EXPECT_EQ(rig.sounds.played.back(), 150);
  rig.screen.Step(Pad(0, true));
  EXPECT_EQ(room.decides, 1);
  room.view.seat_ready[0] = true;
  rig.screen.Step(Pad(0, false, true));
  EXPECT_EQ(room.cancels, 1) << "the ready mark is taken back";
  EXPECT_EQ(rig.link.leaves, 0);
  EXPECT_EQ(rig.process().state(), RoomListProcess::kInRoom);
  // The room sets its battle up and hands it over: the list ends for it.
  room.view.phase = online::kRoomPhaseBattle;
  EXPECT_FALSE(rig.screen.Step(scene::MenuInput{}));
  EXPECT_EQ(rig.process().result(), RoomListProcess::kBattleDue);
  EXPECT_EQ(rig.screen.result(), 8);
  EXPECT_EQ(rig.link.leaves, 0) << "the room stays for its battle";
  // Back from it: the result window over the room, whose member event the
  // screen's opening finishes while the player has not answered.
  room.view.phase = online::kRoomPhaseMatchEnd;
  room.view.member_event_step = 5;
  room.view.seat_ready[0] = false;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kResultWindow);
  EXPECT_EQ(rig.process().screen(), screen) << "the same screen, with its marks";
  for (int i = 0; i < 30 && room.member_events == 0; ++i) rig.screen.Step(scene::MenuInput{});
  EXPECT_GE(room.member_events, 1);
  EXPECT_EQ(rig.process().state(), RoomListProcess::kResultWindow);
  rig.screen.Step(Pad(0, false, true));
  EXPECT_EQ(room.cancels, 1) << "the window's pads are not the room's";
  rig.Until(RoomListProcess::kInRoom);
  room.view.phase = online::kRoomPhaseIdle;
  room.view.member_event_step = 0;
  rig.screen.Step(Pad(0, false, true));
  EXPECT_EQ(rig.link.leaves, 1);
  EXPECT_EQ(rig.process().state(), RoomListProcess::kLeaving);
  EXPECT_EQ(rig.process().screen(), nullptr);
}

// A member who answers nothing (a watcher) stands under the result window
// when the room hands its next battle over: the battle does not wait the
// window's countdown out. The window answers as its time running out does
// (nothing kept) and the list ends for the battle at once.
TEST(RoomListProcess, TheNextBattleHandedOverUnderTheResultWindowTakesTheMemberAtOnce) {
  Rig rig;
  ASSERT_TRUE(rig.IntoOwnRoomScreen());
  ScriptedScreenRoom& room = rig.link.screen_room;
  RoomScreen* screen = rig.process().screen();
  ASSERT_NE(screen, nullptr);
  for (int i = 0; i < 30 && screen->state() != RoomScreen::kInRoom; ++i) rig.screen.Step(scene::MenuInput{});
  room.view.phase = online::kRoomPhaseBattle;
  EXPECT_FALSE(rig.screen.Step(scene::MenuInput{}));
  ASSERT_EQ(rig.process().result(), RoomListProcess::kBattleDue);
  room.view.phase = online::kRoomPhaseMatchEnd;
  room.view.member_event_step = 5;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn));
  ASSERT_EQ(rig.process().state(), RoomListProcess::kResultWindow);
  for (int i = 0; i < 30 && rig.process().result_window().state() != NetResultWindow::kChoosing; ++i)
    rig.screen.Step(scene::MenuInput{});
  ASSERT_EQ(rig.process().result_window().state(), NetResultWindow::kChoosing);
  // The room goes on to its next battle while nobody answers.
  room.view.phase = online::kRoomPhaseBattle;
  room.view.member_event_step = 0;
  int frames = 0;
  bool running = true;
  for (; frames < NetResultWindow::kCountdownFrames && running; ++frames) running = rig.screen.Step(scene::MenuInput{});
  EXPECT_FALSE(running) << "the list still stands in the window";
  EXPECT_LT(frames, 60) << "the battle waited for the window";
  EXPECT_EQ(rig.process().result(), RoomListProcess::kBattleDue);
  EXPECT_EQ(rig.link.kept, 0) << "nothing kept: the window's own time-out answer";
  EXPECT_EQ(rig.link.leaves, 0);
}

// The ask to train said yes: the list ends for the training with the room
// and its screen kept; under the training the room goes on until its
// battle is due (the list then away for it as after the screen's), and a
// room that fails under the training is left.
TEST(RoomListProcess, ATrainingAcceptedEndsTheListForItAndTheRoomGoesOnUnderIt) {
  for (const bool room_fails : {false, true}) {
    Rig rig;
    ASSERT_TRUE(rig.IntoOwnRoomScreen());
    ScriptedScreenRoom& room = rig.link.screen_room;
    RoomScreen* screen = rig.process().screen();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 30 && screen->state() != RoomScreen::kInRoom; ++i) rig.screen.Step(scene::MenuInput{});
    for (int i = 0; i < RoomScreen::kInputWait; ++i) rig.screen.Step(scene::MenuInput{});
    EXPECT_FALSE(rig.process().TrainingAway());
    EXPECT_EQ(rig.process().StepUnderTraining(scene::MenuInput{}, false), RoomListProcess::kTrainingGoesOn);
    room.view.training = true;
    EXPECT_FALSE(rig.screen.Step(scene::MenuInput{}));
    EXPECT_EQ(rig.process().result(), RoomListProcess::kTrainingDue);
    EXPECT_EQ(rig.screen.result(), 10) << "the menu's exit to the room's training";
    EXPECT_TRUE(rig.process().TrainingAway());
    EXPECT_FALSE(rig.process().BattleAway());
    EXPECT_EQ(rig.link.leaves, 0) << "the room stays while the player trains";
    EXPECT_EQ(rig.process().StepUnderTraining(scene::MenuInput{}, false), RoomListProcess::kTrainingGoesOn);
    if (room_fails) {
      rig.link.phase = online::kRoomPhaseFailed;
      EXPECT_EQ(rig.process().StepUnderTraining(scene::MenuInput{}, false), RoomListProcess::kTrainingRoomGone);
      EXPECT_EQ(rig.link.leaves, 1);
      EXPECT_EQ(rig.process().screen(), nullptr);
      EXPECT_FALSE(rig.process().TrainingAway());
      continue;
    }
    room.view.phase = online::kRoomPhaseBattle;
    EXPECT_EQ(rig.process().StepUnderTraining(scene::MenuInput{}, false), RoomListProcess::kTrainingBattleDue);
    EXPECT_TRUE(rig.process().BattleAway());
    EXPECT_FALSE(rig.process().TrainingAway());
    EXPECT_EQ(rig.process().result(), RoomListProcess::kBattleDue);
  }
}

// A versus select opened for the player ends the list as the battle
// does (the menu's exit leads to the select, then the battle), from the
// room's screen or from a training; under the select the room's screen
// goes on with no pad until the room hands the battle over, and then the
// list is away for the battle alone. A room gone under the select is not
// left here: the way back into the menu finds it gone.
TEST(RoomListProcess, AVersusSelectEndsTheListForTheBattleAndTheRoomGoesOnUnderIt) {
  for (const int32_t way : {0, 1, 2}) {  // from the room, from a training, the room gone
    Rig rig;
    ASSERT_TRUE(rig.IntoOwnRoomScreen());
    ScriptedScreenRoom& room = rig.link.screen_room;
    room.opens_select = true;
    RoomScreen* screen = rig.process().screen();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 30 && screen->state() != RoomScreen::kInRoom; ++i) rig.screen.Step(scene::MenuInput{});
    for (int i = 0; i < RoomScreen::kInputWait; ++i) rig.screen.Step(scene::MenuInput{});
    EXPECT_EQ(rig.process().StepUnderSelect(), RoomListProcess::kTrainingGoesOn) << "no select: nothing to step";
    if (way == 1) {
      room.view.training = true;
      EXPECT_FALSE(rig.screen.Step(scene::MenuInput{}));
      ASSERT_TRUE(rig.process().TrainingAway());
      room.view.phase = rig.link.phase = online::kRoomPhaseReady;
      EXPECT_EQ(rig.process().StepUnderTraining(scene::MenuInput{}, false), RoomListProcess::kTrainingBattleDue)
          << "the training ends for the select";
    } else {
      room.view.phase = rig.link.phase = online::kRoomPhaseReady;
      EXPECT_FALSE(rig.screen.Step(scene::MenuInput{}));
      EXPECT_EQ(rig.screen.result(), 8) << "the menu's exit to the room's battle, which leads by the select";
    }
    EXPECT_EQ(room.selects, 1) << way;
    EXPECT_EQ(rig.process().result(), RoomListProcess::kBattleDue) << way;
    EXPECT_TRUE(rig.process().SelectAway()) << way;
    // A select that broke here comes back as a battle that broke off,
    // though the battle before it was played out.
    ASSERT_TRUE(rig.link.played_out);
    EXPECT_EQ(rig.process().BattleReturnKind(), 18) << way;
    EXPECT_TRUE(rig.process().BattleAway()) << way;
    EXPECT_FALSE(rig.process().TrainingAway()) << way;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.process().StepUnderSelect(), RoomListProcess::kTrainingGoesOn) << way;
    room.view.phase = rig.link.phase = online::kRoomPhaseStarting;
    EXPECT_EQ(rig.process().StepUnderSelect(), RoomListProcess::kTrainingGoesOn) << way;
    if (way == 2) {
      rig.link.phase = online::kRoomPhaseFailed;
      EXPECT_EQ(rig.process().StepUnderSelect(), RoomListProcess::kTrainingRoomGone);
      EXPECT_FALSE(rig.process().SelectAway());
      EXPECT_EQ(rig.process().StepUnderSelect(), RoomListProcess::kTrainingGoesOn) << "said once";
      EXPECT_EQ(rig.link.leaves, 0);
      continue;
    }
    room.view.phase = rig.link.phase = online::kRoomPhaseBattle;
    EXPECT_EQ(rig.process().StepUnderSelect(), RoomListProcess::kTrainingBattleDue) << way;
    EXPECT_FALSE(rig.process().SelectAway()) << way;
    EXPECT_TRUE(rig.process().BattleAway()) << way;
    EXPECT_EQ(screen->state(), RoomScreen::kAway) << way;
    EXPECT_EQ(rig.process().BattleReturnKind(), 0) << way << ": the battle after the select played out";
    EXPECT_EQ(rig.process().StepUnderSelect(), RoomListProcess::kTrainingGoesOn) << way;
    EXPECT_EQ(room.selects, 1) << way;
    EXPECT_EQ(rig.link.leaves, 0) << way;
  }
}

// The room's pop-up menu as the owner of a room of two walks it: called up
// by the menu button, closed by cancel without leaving the room, the guest
// taken out after the question's yes, and the room left through it.
TEST(RoomListProcess, InTheRoomTheMenuButtonCallsUpTheRoomsMenuWhichTakesAGuestOutAndLeaves) {
  Rig rig;
  ASSERT_TRUE(rig.IntoOwnRoomScreen());
  ScriptedScreenRoom& room = rig.link.screen_room;
  RoomScreen* screen = rig.process().screen();
  ASSERT_NE(screen, nullptr);
  auto frames = [&rig](int n, const scene::MenuInput& in = scene::MenuInput{}) {
    for (int i = 0; i < n; ++i) rig.screen.Step(in);
  };
  frames(RoomScreen::kOpenFrames + RoomScreen::kInputWait + 2);
  ASSERT_EQ(screen->state(), RoomScreen::kInRoom);
  ASSERT_NE(screen->extra_menu(), nullptr) << "the menus' room has the pop-up menu";
  const RoomExtraMenu& menu = *screen->extra_menu();
  rig.buttons.menu = true;
  frames(1);
  EXPECT_TRUE(menu.shown());
  frames(12);
  ASSERT_EQ(menu.state(), RoomExtraMenu::kOpen);
  // Cancel closes the menu; the room stays.
  frames(1, Pad(0, false, true));
  EXPECT_EQ(rig.link.leaves, 0) << "the menu's cancel is not the room's";
  ASSERT_EQ(rig.process().state(), RoomListProcess::kInRoom);
  frames(12);
  EXPECT_FALSE(menu.shown());
  // Member actions (the owner's fifth item, under its member list, the
  // training, the room's settings and their change), down
  // onto the guest, decide: asked, and taken out once the question is
  // answered yes.
  rig.buttons.menu = true;
  frames(13);
  scene::MenuInput down;
  down.all.entered = 2;
  frames(1, down);
  frames(1, down);
  frames(1, down);
  frames(1, down);
  frames(1, Pad(0, true));
  frames(12);
  frames(1, down);
  frames(1, Pad(0, true));
  rig.AnswerYes();
  frames(3);
  EXPECT_EQ(room.removed, (std::vector<int32_t>{1})) << "the removal reaches the room";
  EXPECT_EQ(rig.link.leaves, 0);
  // The menu again: up round to leaving, yes, and the room is left.
  frames(1, Pad(0, false, true));
  frames(30);
  ASSERT_FALSE(menu.shown());
  rig.buttons.menu = true;
  frames(13);
  scene::MenuInput up;
  up.all.entered = 8;
  frames(1, up);
  frames(1, Pad(0, true));
  EXPECT_EQ(rig.online.dialog.current_message(), kRoomMessageLeaveAsOwner);
  EXPECT_EQ(rig.link.leaves, 0) << "not before the question is answered";
  rig.AnswerYes();
  for (int i = 0; i < 5 && rig.process().state() == RoomListProcess::kInRoom; ++i) frames(1);
  EXPECT_EQ(rig.link.leaves, 1);
  EXPECT_EQ(rig.process().state(), RoomListProcess::kLeaving);
  EXPECT_EQ(rig.process().screen(), nullptr);
}

// Over the room's battle the same menu comes up on the menu button; a leave
// chosen there takes the player out of the room on the way back instead of
// into the result window.
TEST(RoomListProcess, ALeaveChosenOverTheBattleLeavesTheRoomOnTheWayBack) {
  Rig rig;
  ASSERT_TRUE(rig.IntoOwnRoomScreen());
  ScriptedScreenRoom& room = rig.link.screen_room;
  RoomListProcess& list = rig.process();
  RoomPopupInput idle;
  list.StepPopupOverScene("the battle", 1, true, idle);
  EXPECT_FALSE(list.BattleAway());
  for (int i = 0; i < 30 && list.screen()->state() != RoomScreen::kInRoom; ++i) rig.screen.Step(scene::MenuInput{});
  room.view.phase = online::kRoomPhaseBattle;
  EXPECT_FALSE(rig.screen.Step(scene::MenuInput{}));
  ASSERT_TRUE(list.BattleAway());
  const RoomExtraMenu& menu = *list.screen()->extra_menu();
  RoomPopupInput push;
  push.menu_pushed = push.menu_held = true;
  list.StepPopupOverScene("the battle", 1, true, push);
  EXPECT_TRUE(menu.shown());
  for (int i = 0; i < 12; ++i) list.StepPopupOverScene("the battle", 1, true, idle);
  ASSERT_EQ(menu.state(), RoomExtraMenu::kOpen);
  // The owner's list: up round to leaving, decide, and the question's yes.
  RoomPopupInput up;
  up.pad.entered = 8;
  list.StepPopupOverScene("the battle", 1, true, up);
  RoomPopupInput decide;
  decide.pad.decide = true;
  list.StepPopupOverScene("the battle", 1, true, decide);
  EXPECT_EQ(rig.online.dialog.current_message(), kRoomMessageLeaveAsOwner);
  for (int i = 0; i < 120 && !rig.online.dialog.IsFullyOpen(); ++i)
    list.StepPopupOverScene("the battle", 1, true, idle);
  scene::CSceneMessageDlg* w = rig.online.dialog.window();
  ASSERT_NE(w, nullptr);
  w->answer = Rig::kPositiveChoice;
  w->Finish();
  for (int i = 0; i < 3; ++i) list.StepPopupOverScene("the battle", 1, true, idle);
  EXPECT_EQ(rig.link.leaves, 0) << "the battle is not broken off";
  // Back from it: out of the room, not into the result window.
  room.view.phase = online::kRoomPhaseMatchEnd;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn));
  EXPECT_EQ(list.state(), RoomListProcess::kLeaving);
  EXPECT_EQ(rig.link.leaves, 1);
  EXPECT_EQ(list.screen(), nullptr);
}

TEST(RoomListProcess, BackFromABattleWithoutARoomOrWithALossTheListLeaves) {
  struct Case {
    const char* name;
    int32_t phase, kind;  // kind -1: as the screen's return picks it
    int32_t message;      // 0: none
  };
  const Case cases[] = {
      {"the room is gone", online::kRoomPhaseNone, -1, 0},
      {"the network lost", online::kRoomPhaseIdle, 1, 68},
      {"the storefront lost", online::kRoomPhaseIdle, 2, 67},
      {"the session lost", online::kRoomPhaseIdle, 3, 69},
      {"a way back the list does not know", online::kRoomPhaseIdle, 11, 40},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.link.phase = c.phase;
    if (c.kind < 0) {
      ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn)) << c.name;
    } else {
      ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn)) << c.name;
      rig.process().result_window().Clear();
      rig.process().ReturnFromBattle(c.kind);
    }
    if (c.message != 0) {
      EXPECT_EQ(rig.process().state(), RoomListProcess::kFailure) << c.name;
      EXPECT_EQ(rig.online.dialog.current_message(), c.message) << c.name;
      rig.AnswerDialog();
    }
    rig.Until(RoomListProcess::kFinished);
    EXPECT_GE(rig.link.leaves, 1) << c.name;
    EXPECT_EQ(rig.screen.result(), c.message != 0 ? 3 : 2) << c.name;
  }
}

// Back from a battle the room itself ended or broke off: its words, and
// the room it was is never picked again from the list; the ways back that
// keep the room take the player into it without the window.
// A room's battle that broke off comes back as return kind 18: into the
// room without the result window (nothing was fought out to keep), the
// room taken back as after an abort, and its notice kind 6 says why
// (message 179), answered at once. While the notice is up the pad answers
// it, not the room; once it is closed the room takes the pad again.
TEST(RoomListProcess, ABattleThatBrokeOffComesBackIntoTheRoomWithItsNoticeAndNoWindow) {
  Rig rig;
  ASSERT_TRUE(rig.IntoOwnRoomScreen());
  ScriptedScreenRoom& room = rig.link.screen_room;
  rig.link.notice = 3;  // a notice from before the battle
  rig.link.played_out = false;
  room.view.phase = online::kRoomPhaseAfterAbort;  // the abort's way back
  room.view.member_event_step = 6;
  EXPECT_EQ(rig.process().BattleReturnKind(), 18);
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kInRoom);
  EXPECT_EQ(rig.process().result_window().state(), NetResultWindow::kClosed);
  EXPECT_EQ(rig.link.broken_returns, 1);
  EXPECT_EQ(rig.link.leaves, 0);
  rig.screen.Step(scene::MenuInput{});
  EXPECT_TRUE(rig.process().notice_shown());
  EXPECT_EQ(rig.online.dialog.current_message(), 179);
  EXPECT_EQ(rig.link.answers, (std::vector<int32_t>{1})) << "a notice that tells is answered at once";
  for (int i = 0; i < 60 && room.member_events == 0; ++i) rig.screen.Step(scene::MenuInput{});
  EXPECT_GE(room.member_events, 1) << "the room's screen opens again under the notice";
  room.view.phase = online::kRoomPhaseIdle;
  room.view.member_event_step = 0;
  for (int i = 0; i < RoomScreen::kInputWait + 5; ++i) rig.screen.Step(Pad(0, true));
  EXPECT_EQ(room.decides, 0) << "the notice takes the pad";
  EXPECT_EQ(rig.process().state(), RoomListProcess::kInRoom);
  rig.AnswerDialog();
  rig.screen.Step(scene::MenuInput{});
  EXPECT_FALSE(rig.process().notice_shown());
  EXPECT_EQ(rig.link.answers.size(), 1u) << "opened once for the notice set";
  ASSERT_NE(rig.process().screen(), nullptr);
  for (int i = 0; i < 60 && rig.process().screen()->state() != RoomScreen::kInRoom; ++i)
    rig.screen.Step(scene::MenuInput{});
  for (int i = 0; i < RoomScreen::kInputWait; ++i) rig.screen.Step(scene::MenuInput{});
  rig.screen.Step(Pad(0, true));
  EXPECT_EQ(room.decides, 1) << "the room has the pad again";

  // The next battle played out comes back through the window, and takes
  // the notice down.
  rig.link.played_out = true;
  ASSERT_TRUE(rig.screen.Start(kPlayerMatchReturn));
  EXPECT_EQ(rig.process().state(), RoomListProcess::kResultWindow);
  EXPECT_EQ(rig.link.notice, 0);
  EXPECT_EQ(rig.link.broken_returns, 1);
}

// The room's notices by kind, the owner's and a guest's: kind 1 asks (the
// owner whether to close the room, message 73; a guest whether to leave
// it, 74) and answers 1 only for yes; kinds 2, 3, 5, 6 and 7 tell (46, 47,
// 48, 179, 48) and answer 1 at once; kind 8 opens nothing; kind 9 takes
// the notice up before it down and then answers 1.
TEST(RoomListProcess, TheRoomsNoticesShowTheirWordsAndTakeTheirAnswers) {
  struct Case {
    int32_t kind;
    bool owner;
    int32_t message;     // 0: no dialog
    bool yes;            // kind 1: the answer chosen
    int32_t at_once;     // the answer on the first frame (-1 none)
    int32_t answered;    // the answer once the dialog is closed
  };
  const Case cases[] = {
      {1, true, 73, true, -1, 1},  {1, false, 74, true, -1, 1}, {1, false, 74, false, -1, 0},
      {2, false, 46, false, 1, 1}, {3, true, 47, false, 1, 1},  {5, false, 48, false, 1, 1},
      {6, true, 179, false, 1, 1}, {7, false, 48, false, 1, 1}, {8, false, 0, false, -1, -1},
      {4, true, 0, false, -1, -1},
  };
  for (const Case& c : cases) {
    Rig rig;
    if (c.owner) {
      ASSERT_TRUE(rig.IntoOwnRoomScreen());
    } else {
      rig.link.with_screen = true;
      rig.link.rooms = {RoomListEntry{0, "only", "A", 1, 2}};
      ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch));
      rig.DecideMenu(kPlayerMatchSearch);
      rig.Until(RoomListProcess::kList);
      rig.screen.Step(Pad(0, true));
      rig.Until(RoomListProcess::kInRoom);
    }
    ASSERT_EQ(rig.process().owner(), c.owner) << c.kind;
    EXPECT_EQ(RoomListProcess::NoticeMessage(c.kind, c.owner), c.message) << c.kind;
    rig.link.notice = c.kind;
    rig.screen.Step(scene::MenuInput{});
    EXPECT_EQ(rig.process().notice_shown(), c.message != 0) << c.kind;
    if (c.message != 0) {
      EXPECT_EQ(rig.online.dialog.current_message(), c.message) << c.kind;
    }
    EXPECT_EQ(rig.link.answer, c.at_once) << c.kind;
    if (c.message != 0) {
      for (int i = 0; i < 120 && !rig.online.dialog.IsFullyOpen(); ++i) rig.screen.Step(scene::MenuInput{});
      scene::CSceneMessageDlg* w = rig.online.dialog.window();
      ASSERT_NE(w, nullptr) << c.kind;
      w->answer = c.yes ? 2 : 0;
      w->Finish();
      rig.screen.Step(scene::MenuInput{});
      EXPECT_FALSE(rig.process().notice_shown()) << c.kind;
    }
    EXPECT_EQ(rig.link.answer, c.answered) << c.kind;
    EXPECT_EQ(rig.link.answers.size(), c.answered < 0 ? 0u : 1u) << c.kind;
    EXPECT_EQ(rig.process().state(), RoomListProcess::kInRoom) << c.kind;
  }
  // Kind 9 closes the notice still up, then answers.
  Rig rig;
  ASSERT_TRUE(rig.IntoOwnRoomScreen());
  rig.link.notice = 2;
  rig.screen.Step(scene::MenuInput{});
  ASSERT_TRUE(rig.process().notice_shown());
  rig.link.notice = 9;
  rig.link.answer = -1;
  rig.link.answers.clear();
  for (int i = 0; i < 60 && rig.process().notice_shown(); ++i) {
    EXPECT_EQ(rig.link.answer, -1) << "answered only once the notice is down";
    rig.screen.Step(scene::MenuInput{});
  }
  EXPECT_FALSE(rig.process().notice_shown());
  EXPECT_EQ(rig.link.answers, (std::vector<int32_t>{1}));
}

TEST(RoomListProcess, BackFromABattleTheRoomsOwnEndsSayTheirWords) {
  struct Case {
    const char* name;
    int32_t kind, message, screen_result;
  };
  const Case cases[] = {
      {"the room closed under the battle", 5, 42, 2},
      {"the room went under the battle", 6, 44, 2},
      {"the room broke the battle off", 7, 45, 3},
      {"the room cannot go on", 16, 49, 2},
      {"the room's owner left", 17, 43, 2},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.link.rooms = {RoomListEntry{0, "only", "A", 1, 2}};
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchSearch)) << c.name;
    rig.DecideMenu(kPlayerMatchSearch);
    rig.Until(RoomListProcess::kList);
    rig.screen.Step(Pad(0, true));
    rig.Until(RoomListProcess::kInRoom);
    rig.process().ReturnFromBattle(c.kind);
    EXPECT_EQ(rig.process().state(), RoomListProcess::kFailure) << c.name;
    EXPECT_EQ(rig.online.dialog.current_message(), c.message) << c.name;
    ASSERT_EQ(rig.process().page().rooms().size(), 1u);
    EXPECT_EQ(rig.process().page().rooms()[0].unavailable, c.kind == 5 || c.kind == 6) << c.name;
    rig.AnswerDialog();
    rig.Until(c.screen_result == 3 ? RoomListProcess::kFinished : RoomListProcess::kSearchFlow);
    if (c.screen_result == 3) {
      EXPECT_EQ(rig.screen.result(), 3) << c.name;
    }
  }
  {
    // The owner's own room closed under the battle says so in its words.
    Rig rig;
    ASSERT_TRUE(rig.IntoOwnRoomScreen());
    rig.process().ReturnFromBattle(5);
    EXPECT_EQ(rig.online.dialog.current_message(), 41);
  }
  for (const int32_t kind : {13, 14, 15, 21}) {
    Rig rig;
    ASSERT_TRUE(rig.IntoOwnRoomScreen());
    rig.process().ReturnFromBattle(kind);
    EXPECT_EQ(rig.process().state(), RoomListProcess::kInRoom) << kind;
    EXPECT_EQ(rig.process().result_window().state(), NetResultWindow::kClosed) << kind;
    EXPECT_EQ(rig.link.leaves, 0) << kind;
    // Only the player who stood out of the battle withdraws from it.
    EXPECT_EQ(rig.link.withdrawn, kind == 15 ? 1 : 0) << kind;
  }
}

// A broken online side never lets the list run another frame: the room
// is left without a message and the screen ends by the loss (the session
// before the network before the storefront), for the network menu to
// leave by.
TEST(RoomListProcess, TheOnlineSideBrokenUnderTheListEndsItByTheLoss) {
  struct Case {
    const char* name;
    bool session, network, storefront;
    int32_t result;
  };
  const Case cases[] = {
      {"the session", true, true, true, kPlayerMatchSessionLost},
      {"the network", false, true, true, kPlayerMatchNetworkLost},
      {"the storefront", false, false, true, kPlayerMatchStorefrontLost},
  };
  for (const Case& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.IntoOwnRoomScreen()) << c.name;
    ASSERT_NE(rig.process().screen(), nullptr);
    rig.online.session_lost = c.session;
    rig.online.network_lost = c.network;
    rig.online.storefront_lost = c.storefront;
    EXPECT_FALSE(rig.screen.Step(Pad(0, true))) << c.name;
    EXPECT_EQ(rig.screen.result(), c.result) << c.name;
    EXPECT_EQ(rig.process().state(), RoomListProcess::kFinished) << c.name;
    EXPECT_EQ(rig.process().screen(), nullptr) << c.name;
    EXPECT_EQ(rig.link.leaves, 1) << c.name;
    EXPECT_EQ(rig.online.dialog.current_message(), 0) << c.name << ": the network menu says it";
    EXPECT_FALSE(rig.screen.Step(Pad(0, true))) << c.name;
  }
  // Nothing lost: the room goes on.
  Rig rig;
  ASSERT_TRUE(rig.IntoOwnRoomScreen());
  EXPECT_TRUE(rig.screen.Step(scene::MenuInput{}));
  EXPECT_EQ(rig.link.leaves, 0);
}

// ---- the room after an online battle

// The two players of the battle just played: the one who made its
// session owns the room, built from its own player on its machine and
// from the opponent on the other's, so that both enter the same room; a
// leave goes back to the create menu (the owner) or the search menu.
TEST(RoomListProcess, TheBattlesTwoPlayersGoOnInTheRoomOfTheSessionsMaker) {
  for (const bool owner : {true, false}) {
    Rig rig;
    rig.link.has_battle = true;
    rig.link.battle.local_side = owner ? 1 : 0;
    rig.link.battle.owner = owner;
    rig.link.battle.match_kind = 1;
    rig.link.battle.players[0].id = 0xA0;
    rig.link.battle.players[0].chara = 3;
    rig.link.battle.players[1].id = 0xB1;
    rig.link.battle.players[1].chara = 5;
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchBattleRoom)) << owner;
    EXPECT_EQ(rig.process().state(), RoomListProcess::kEnteringBattleRoom) << "no menu comes first";
    EXPECT_EQ(rig.link.tasks, (std::vector<std::string>{"battle room"}));
    EXPECT_EQ(rig.link.battle_room.owner, owner);
    EXPECT_EQ(rig.link.battle_room.info.owner.id, 0xB1u) << "side 1 made the session on both machines";
    EXPECT_EQ(rig.link.battle_room.info.slots[0], 5);
    EXPECT_EQ(rig.link.battle_room.info.slots[1], 3);
    EXPECT_EQ(rig.link.battle_room.kind, 1);
    rig.Until(RoomListProcess::kInRoom);
    EXPECT_EQ(rig.process().owner(), owner);
    rig.screen.Step(Pad(0, false, true));
    EXPECT_EQ(rig.link.leaves, 1);
    rig.Until(owner ? RoomListProcess::kCreateFlow : RoomListProcess::kSearchFlow);
  }
}

TEST(RoomListProcess, ABattleRoomWithoutPlayersOrThatIsRefusedSaysSo) {
  {
    Rig rig;
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchBattleRoom));
    EXPECT_EQ(rig.process().state(), RoomListProcess::kFailure);
    EXPECT_EQ(rig.online.dialog.current_message(), 31);
    EXPECT_TRUE(rig.link.tasks.empty());
    rig.AnswerDialog();
    rig.Until(RoomListProcess::kFinished);
    EXPECT_EQ(rig.process().result(), RoomListProcess::kFailedOut);
  }
  struct Case {
    const char* name;
    bool owner;
    int32_t code, room_error, message;
  };
  const Case cases[] = {
      {"the owner's room does not open", true, -1, 0, 32},
      {"the owner refuses the guest", false, -1, online::kRoomErrorRefused, 61},
      {"the guest's join fails", false, -1, 0, 35},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.link.has_battle = true;
    rig.link.battle.owner = c.owner;
    rig.link.result = c.code;
    rig.link.room_error = c.room_error;
    ASSERT_TRUE(rig.screen.Start(kPlayerMatchBattleRoom)) << c.name;
    rig.Until(RoomListProcess::kFailure);
    EXPECT_EQ(rig.online.dialog.current_message(), c.message) << c.name;
    EXPECT_EQ(rig.link.leaves, 1) << c.name;
  }
}

TEST(BattleRoom, APlayerMatchIsChosenOnceTheSetStandsAtTwoAndBothAsked) {
  struct Case {
    int32_t wins[2];
    bool asked, peer_asked;
    int32_t choice;
  };
  const Case cases[] = {
      {{2, 0}, true, true, kPostMatchPlayerMatch}, {{0, 3}, true, true, kPostMatchPlayerMatch},
      {{1, 1}, true, true, 0},                     {{2, 0}, false, true, 0},
      {{2, 0}, true, false, 0},                    {{-5, 1}, true, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PostMatchChoice(c.wins, c.asked, c.peer_asked), c.choice)
        << c.wins[0] << "-" << c.wins[1] << " " << c.asked << c.peer_asked;
}

TEST(BattleRoom, ThePlayersWarningFlagWeighsItsFirstCounterAgainstItsSecond) {
  struct Case {
    int64_t a, b;
    bool warns;
  };
  const Case cases[] = {
      {0, 5, false},    {0, 1000, false}, {19, 99, false},  {20, 99, true},   {20, 0, true},
      {199, 1000, false}, {200, 1000, true}, {19, 105, false}, {20, 105, true}, {39, 200, false},
      {40, 200, true},
  };
  for (const Case& c : cases) EXPECT_EQ(RoomWarningFlag(c.a, c.b), c.warns) << c.a << " of " << c.b;
}

TEST(BattleRoom, BothPlayersBuildTheOwnersRoomFromTheBattlesTwoPlayers) {
  BattleRoomPlayer players[2];
  players[0].id = 0x1111;
  players[0].chara = 3;
  players[0].value_word = 12;
  players[0].values[0] = 7;
  players[0].level = 2;
  players[0].further = 40;
  players[0].counter_a = 25;
  players[0].counter_b = 50;
  players[1].id = 0x2222;
  players[1].chara = 8;
  players[1].value_word = 14;
  players[1].level = 4;
  players[1].member_setting = 3;
  // Side 0 made the session: it owns the room; side 1 is its guest.
  const BattleRoom on_owner = MakeBattleRoom(players, 0, true, 1, 0, 21);
  const BattleRoom on_guest = MakeBattleRoom(players, 1, false, 1, 0, 21);
  for (const BattleRoom* room : {&on_owner, &on_guest}) {
    EXPECT_EQ(room->from_side, 0);
    EXPECT_EQ(room->info.owner.id, 0x1111u);
    EXPECT_STREQ(room->info.owner.text, "4369");
    EXPECT_EQ(room->info.slots[0], 3) << "the owner's fighter first";
    EXPECT_EQ(room->info.slots[1], 8);
    EXPECT_EQ(room->info.slots[2], -1);
    EXPECT_EQ(room->info.colours[0].number, 12);
    EXPECT_EQ(room->info.colours[0].words[0], 7);
    EXPECT_EQ(room->info.colours[1].number, 14);
    EXPECT_EQ(room->info.colours[2].valid, 0);
    EXPECT_TRUE(room->warning) << "25 of under 100";
    EXPECT_EQ(room->info.flag, 1);
    EXPECT_EQ(room->info.words[5], 9) << "nine members";
    EXPECT_EQ(room->info.words[6], 2) << "the owner's level";
    EXPECT_EQ(room->info.words[7], 40);
    EXPECT_EQ(room->info.words[18], 1) << "a room of kind 1";
    EXPECT_EQ(room->info.pair[0], 5);
    EXPECT_EQ(room->info.pair[1], 21) << "the version";
    EXPECT_EQ(room->settings.values[5], 2);
    EXPECT_EQ(room->settings.values[7], 5);
    EXPECT_EQ(room->settings.values[9], 1);
  }
  EXPECT_TRUE(on_owner.owner);
  EXPECT_FALSE(on_guest.owner);
  // Side 1 owning it: the room is side 1's, its fighter first.
  const BattleRoom side1 = MakeBattleRoom(players, 1, true, 2, 0, 21);
  EXPECT_EQ(side1.info.owner.id, 0x2222u);
  EXPECT_EQ(side1.info.slots[0], 8);
  EXPECT_FALSE(side1.warning);
  EXPECT_EQ(side1.settings.values[5], 4);
  EXPECT_EQ(side1.settings.values[7], 3);
  EXPECT_EQ(side1.kind, 2);
  EXPECT_EQ(side1.info.words[18], 2);
}

TEST(BattleRoom, TheRoomsKindFollowsTheMatchKindWords) {
  EXPECT_EQ(BattleRoomKind(2, 0), 2);
  EXPECT_EQ(BattleRoomKind(2, 1), 2);
  EXPECT_EQ(BattleRoomKind(0, 2), 2);
  EXPECT_EQ(BattleRoomKind(0, 1), 1);
  EXPECT_EQ(BattleRoomKind(1, 2), 1);
  EXPECT_EQ(BattleRoomKind(3, 0), 1);
}

}  // namespace room_list_test
}  // namespace netmenu
