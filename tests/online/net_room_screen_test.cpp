// The player-match room screen over a room of our own making (a fake link
// that keeps what the screen asked of it): when it takes the player's pad,
// what its fighter choice tells the room, the steps it takes for the
// room's battle and the way back, the owner's set rules from the room's
// settings record, the marks of the pair that fought, the training ask.
//
// And the room of three as each of its members sees it (pictures
// net_room_screen_owner.png, _guest.png, _watcher.png beside this test,
// quarter size): the owner and the first guest seated and ready, the
// second guest next in line. After a meant change, rewrite them and look
// at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='RoomScreenPicture*'
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net_menu_picture_kit.h"
#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_room_notices.h"
#include "netmenu/net_room_screen.h"

namespace netmenu {
namespace {

class FakeRoom final : public RoomScreenLink {
 public:
  RoomScreenView View() override { return view; }
  void StepPad(const online::RoomPadInput& pad) override { pads.push_back(pad); }
  bool ChooseFighter(int32_t chara, int32_t colour) override {
    picks.push_back({chara, colour});
    return takes_picks;
  }
  void ApplySetRules(const RoomSetRules& r) override { rules.push_back(r); }
  void SetUpDone() override { ++setups; }
  bool BeginVersusSelect() override {
    ++versus;
    return opens_select;
  }
  void MemberEventDone() override { ++events; }
  void AnswerTraining(bool accepted) override { answers.push_back(accepted); }
  void StartTrainingAsk() override { view.training_ask = true; }
  void SendTurnReady(bool ready) override { turn_readies.push_back(ready); }
  void PlaySound(int32_t) override {}
  bool RemoveMember(int32_t, uint64_t) override { return false; }
  bool OfferOwnerRole(int32_t, uint64_t) override { return false; }
  void EndOwnerOffer() override {
    ++offers_ended;
    view.owner_offer = -1;
  }
  int32_t offers_ended = 0;
  void SendChat(int32_t, int32_t) override {}
  bool TakeChat(int32_t, int32_t*, int32_t*) override { return false; }
  void ShareSettings(const online::CNetLobbyInfo& settings) override { shared.push_back(settings.words[11]); }
  std::vector<int32_t> shared;
  bool ChangeSettings(const online::CNetLobbyInfo&) override { return false; }

  RoomScreenView view;
  bool takes_picks = true;
  // The link opens a versus select for this machine's player.
  bool opens_select = false;
  std::vector<online::RoomPadInput> pads;
  std::vector<std::pair<int32_t, int32_t>> picks;
  std::vector<RoomSetRules> rules;
  std::vector<bool> answers;
  std::vector<bool> turn_readies;
  int32_t setups = 0, versus = 0, events = 0;
};

// A room of three in its idle phase, seen from `local`.
RoomScreenView RoomOfThree(int32_t local) {
  RoomScreenView v;
  v.phase = online::kRoomPhaseIdle;
  v.slot_count = 3;
  v.local = local;
  v.owner = 0;
  v.order = {0, 1, 2};
  const char* names[3] = {"Aki", "Bruno", "Chidi"};
  for (int32_t s = 0; s < 3; ++s) {
    RoomScreenMember& m = v.members[static_cast<size_t>(s)];
    m.used = true;
    m.id = 101 + static_cast<uint64_t>(s);
    m.name = names[s];
    m.chara = s == 1 ? 1 : 0;
    m.colour = s == 0 ? 0 : 1;
    m.grade = 2 + s;
  }
  return v;
}

scene::MenuInput Pad(bool decide, int32_t entered = -1) {
  scene::MenuInput in;
  in.all.decide = decide;
  if (entered >= 0) in.all.entered = static_cast<uint8_t>(entered);
  return in;
}

// Steps the screen through its opening and input wait.
void Open(RoomScreen& screen) {
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait; ++i) screen.Step(scene::MenuInput());
}

struct Log {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
  bool Has(const std::string& l) const {
    for (const std::string& s : lines) {
      if (s == l) return true;
    }
    return false;
  }
};

TEST(RoomScreenRules, TheCreateMenusRowsGiveTheRoomsSetRules) {
  struct Case {
    int32_t set_row, order_row, idle_row, in_a_row, spectators_row;
    RoomSetRules want;
  };
  // The set-length row's three values are codes 1 to 3; a value outside
  // them is the first code. A room that lets members watch offers them
  // the fighters' input display; one that does not offers nothing.
  const Case cases[] = {
      {0, 0, 0, 0, 0, {1, 0, 0, 0, online::kRoomWatchInputDisplay}},
      {2, 3, 8, 10, 1, {3, 3, 8, 10, 0}},
      {1, 2, 4, 0, 0, {2, 2, 4, 0, online::kRoomWatchInputDisplay}},
      {7, 1, 1, 1, 1, {1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    int32_t values[kCreateRows] = {};
    values[12] = c.set_row;
    values[13] = c.order_row;
    values[15] = c.idle_row;
    values[11] = c.in_a_row;
    values[4] = c.spectators_row;
    online::CNetLobbyInfo settings;
    FillRuleWordsFromCreateMenu(values, &settings);
    EXPECT_EQ(SetRulesOf(settings), c.want) << c.set_row << " " << c.order_row;
  }
  // A first-time owner's room: the rows' first choices.
  online::CNetLobbyInfo settings;
  FillRuleWordsFromCreateDefaults(&settings);
  RoomSetRules first;
  first.length = CreateRowSpec(12).default_index + 1;
  first.rotation = CreateRowSpec(13).default_index;
  first.idle = CreateRowSpec(15).default_index;
  first.side_limit = CreateRowSpec(11).default_index;
  first.watch = CreateRowSpec(4).default_index == 0 ? online::kRoomWatchInputDisplay : 0;
  EXPECT_EQ(SetRulesOf(settings), first);
}

TEST(RoomScreen, OnlyTheOwnerAppliesTheSetRulesOfItsSettings) {
  online::CNetLobbyInfo settings;
  settings.words[kRuleWordSetLength] = 4;
  settings.words[kRuleWordRotation] = 1;
  settings.words[kRuleWordIdle] = 3;
  for (int32_t local : {0, 1, 2}) {
    FakeRoom room;
    room.view = RoomOfThree(local);
    RoomScreen screen(room, nullptr, nullptr);
    screen.Start({0, 1}, 0, 0, settings);
    if (local == 0) {
      ASSERT_EQ(room.rules.size(), 1u);
      EXPECT_EQ(room.rules[0], (RoomSetRules{4, 1, 3, 0}));
    } else {
      EXPECT_TRUE(room.rules.empty()) << local;
    }
    // Settings that change the rules are applied again, the same ones not.
    settings.words[kRuleWordSetLength] = 5;
    screen.SetSettings(settings);
    screen.SetSettings(settings);
    EXPECT_EQ(room.rules.size(), local == 0 ? 2u : 0u);
    settings.words[kRuleWordSetLength] = 4;
  }
}

TEST(RoomScreen, ThePadReachesTheRoomOnlyOnceTheScreenIsOpen) {
  FakeRoom room;
  room.view = RoomOfThree(1);
  RoomScreen screen(room, nullptr, nullptr);
  screen.Start({0, 1}, 0, 1, online::CNetLobbyInfo());
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait; ++i) screen.Step(Pad(true));
  EXPECT_TRUE(room.pads.empty());
  screen.Step(Pad(true));
  ASSERT_EQ(room.pads.size(), 1u);
  EXPECT_TRUE(room.pads[0].decide);
  // While the room sets a battle up the pad goes nowhere.
  room.view.phase = online::kRoomPhaseSetup;
  screen.Step(Pad(true));
  EXPECT_EQ(room.pads.size(), 1u);
}

TEST(RoomScreen, LeftAndRightStepTheFighterUnlessThePlayerIsReady) {
  Log log;
  FakeRoom room;
  room.view = RoomOfThree(1);
  RoomScreen screen(room, nullptr, log.Sink());
  screen.Start({3, 5, 8}, 5, 1, online::CNetLobbyInfo());
  Open(screen);
  screen.Step(Pad(false, 6));
  screen.Step(Pad(false, 6));  // round to the first
  screen.Step(Pad(false, 4));
  const std::vector<std::pair<int32_t, int32_t>> want = {{8, 1}, {3, 1}, {8, 1}};
  EXPECT_EQ(room.picks, want);
  EXPECT_EQ(screen.pick(), 8);
  EXPECT_TRUE(log.Has("room screen: fighter 8"));
  EXPECT_TRUE(room.pads.empty()) << "a fighter step is not a room notice";
  // A pick the room does not take is not kept.
  room.takes_picks = false;
  screen.Step(Pad(false, 6));
  EXPECT_EQ(screen.pick(), 8);
  // Ready in its seat, the player keeps the fighter it readied with; the
  // pad goes to the room (which takes the ready mark back on cancel).
  room.takes_picks = true;
  room.view.seat_ready[1] = true;
  screen.Step(Pad(false, 6));
  EXPECT_EQ(room.picks.size(), 4u);
  EXPECT_EQ(room.pads.size(), 1u);
}

TEST(RoomScreen, TheBattleIsSetUpAndHandedOverOnceAndTheMemberEventEndsAfterTheWayBack) {
  Log log;
  FakeRoom room;
  room.view = RoomOfThree(2);
  RoomScreen screen(room, nullptr, log.Sink());
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  Open(screen);
  for (const int32_t phase : {online::kRoomPhaseSetup, online::kRoomPhaseSetup, online::kRoomPhaseReady,
                              online::kRoomPhaseReady, online::kRoomPhaseStarting}) {
    room.view.phase = phase;
    screen.Step(scene::MenuInput());
    EXPECT_FALSE(screen.TakeBattleDue());
  }
  EXPECT_EQ(room.setups, 1);
  EXPECT_EQ(room.versus, 1);
  room.view.phase = online::kRoomPhaseBattle;
  screen.Step(scene::MenuInput());
  EXPECT_TRUE(screen.TakeBattleDue());
  EXPECT_FALSE(screen.TakeBattleDue());
  EXPECT_EQ(screen.state(), RoomScreen::kAway);
  // Away, the screen takes no step of the room's.
  room.view.phase = online::kRoomPhaseMatchEnd;
  room.view.member_event_step = 7;
  screen.Step(scene::MenuInput());
  EXPECT_EQ(room.events, 0);
  // Back: the event ends once the screen has opened again.
  screen.Resume();
  for (int32_t i = 0; i < RoomScreen::kOpenFrames; ++i) screen.Step(scene::MenuInput());
  EXPECT_EQ(room.events, 0);
  screen.Step(scene::MenuInput());
  EXPECT_EQ(room.events, 1);
  EXPECT_TRUE(log.Has("room screen: member event 7 done"));
  // The next battle of the room is set up again, once.
  room.view.member_event_step = 0;
  room.view.phase = online::kRoomPhaseSetup;
  screen.Step(scene::MenuInput());
  screen.Step(scene::MenuInput());
  EXPECT_EQ(room.setups, 2);
}

TEST(RoomScreen, TheMarksStayWithThePairThatFoughtWhenTheSeatsTurn) {
  Log log;
  FakeRoom room;
  room.view = RoomOfThree(2);
  RoomScreen screen(room, nullptr, log.Sink());
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  Open(screen);
  room.view.phase = online::kRoomPhaseBattle;
  screen.Step(scene::MenuInput());
  ASSERT_TRUE(screen.TakeBattleDue());
  // Player 2 won; by the time the screen is back the watcher has its seat.
  room.view.phase = online::kRoomPhaseIdle;
  room.view.order = {2, 1, 0};
  room.view.members[0].set_result = 2;
  room.view.members[1].set_result = 1;
  screen.Resume();
  Open(screen);
  EXPECT_EQ(screen.seat_mark(0), 2);
  EXPECT_EQ(screen.seat_mark(1), 1);
  EXPECT_TRUE(log.Has("room screen: lose mark on player 1 (slot 0)"));
  EXPECT_TRUE(log.Has("room screen: win mark on player 2 (slot 1)"));
  EXPECT_TRUE(log.Has("room screen: order 2,1,0, here player 1"));
}

TEST(RoomScreen, TheTrainingAskIsAnsweredNoUnlessYesIsChosen) {
  FakeRoom room;
  room.view = RoomOfThree(2);
  RoomScreen screen(room, nullptr, nullptr);
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  Open(screen);
  room.view.training_ask = true;
  screen.Step(scene::MenuInput());
  EXPECT_TRUE(screen.training_dialog_open());
  screen.Step(Pad(true));
  room.view.training_ask = false;
  screen.Step(scene::MenuInput());
  room.view.training_ask = true;
  screen.Step(scene::MenuInput());
  screen.Step(Pad(false, 4));
  screen.Step(Pad(true));
  EXPECT_EQ(room.answers, (std::vector<bool>{false, true}));
  // Only the one frame between the asks went to the room: the ask's
  // decide is not a ready notice.
  EXPECT_EQ(room.pads.size(), 1u);
}

// The ask said yes: the screen hands the player to the training once, and
// over it the entry notice watches for the player's turn, takes it with
// the menu button and up or down held, gives the ready mark back when the
// turn goes, waits under the room's menu, and ends with the room's battle,
// whose set-up the screen goes through as on the screen.
TEST(RoomScreen, AfterAYesTheTrainingsEntryNoticeTakesThePlayersTurnAndEndsWithTheBattle) {
  Log log;
  FakeRoom room;
  room.view = RoomOfThree(2);
  RoomScreen screen(room, nullptr, log.Sink());
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  Open(screen);
  EXPECT_FALSE(screen.TakeTrainingDue());
  room.view.training = true;
  screen.Step(scene::MenuInput());
  EXPECT_TRUE(screen.TakeTrainingDue());
  EXPECT_FALSE(screen.TakeTrainingDue());
  EXPECT_EQ(screen.state(), RoomScreen::kTraining);
  // The screen's own step is the training's now: no pad reaches the room.
  screen.Step(Pad(true));
  EXPECT_TRUE(room.pads.empty());
  const RoomEntryNotice& notice = *screen.entry_notice();
  scene::MenuInput up;
  up.all.direction = 8;
  // Third in line: no turn yet, and the menu button does nothing.
  screen.StepTraining(up, true, false);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kWatch);
  // The seats turned: the player sits opposite slot 0.
  room.view.order = {0, 2, 1};
  screen.StepTraining(scene::MenuInput(), false, false);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kAsk);
  EXPECT_EQ(notice.opponent(), 0);
  // The room's menu parks the question; it comes back once the menu goes.
  screen.StepTraining(up, true, true);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kParked);
  screen.StepTraining(scene::MenuInput(), false, false);
  screen.StepTraining(scene::MenuInput(), false, false);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kAsk);
  // The menu button alone, or up alone, does not take the turn.
  screen.StepTraining(scene::MenuInput(), true, false);
  screen.StepTraining(up, false, false);
  EXPECT_TRUE(room.turn_readies.empty());
  screen.StepTraining(up, true, false);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kReady);
  EXPECT_EQ(room.turn_readies, (std::vector<bool>{true}));
  EXPECT_TRUE(log.Has("room screen: entry notice: the turn taken, ready"));
  // Somebody else sits opposite: the turn went, the ready mark goes back.
  room.view.order = {1, 2, 0};
  screen.StepTraining(scene::MenuInput(), false, false);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kTurnLost);
  EXPECT_EQ(room.turn_readies, (std::vector<bool>{true, false}));
  // Its message over, the notice watches again and asks for the new turn.
  for (int32_t i = 0; i < kEntryNoticeLostFrames + 60 + kEntryNoticeAfterFrames + 2; ++i)
    screen.StepTraining(scene::MenuInput(), false, false);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kAsk);
  EXPECT_EQ(notice.opponent(), 1);
  screen.StepTraining(up, true, false);
  EXPECT_EQ(room.turn_readies, (std::vector<bool>{true, false, true}));
  // The room's battle: set up and handed over as on the screen.
  for (const int32_t phase : {online::kRoomPhaseSetup, online::kRoomPhaseReady, online::kRoomPhaseStarting}) {
    room.view.phase = phase;
    screen.StepTraining(scene::MenuInput(), false, false);
    EXPECT_FALSE(screen.TakeBattleDue());
  }
  EXPECT_EQ(room.setups, 1);
  EXPECT_EQ(room.versus, 1);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kReady);
  room.view.phase = online::kRoomPhaseBattle;
  screen.StepTraining(scene::MenuInput(), false, false);
  EXPECT_TRUE(screen.TakeBattleDue());
  EXPECT_EQ(screen.state(), RoomScreen::kAway);
  EXPECT_EQ(notice.state(), RoomEntryNotice::kDone);
  EXPECT_EQ(room.turn_readies.size(), 3u);
}

// A versus select the link opened for the player is said once; the room
// waits in its phase meanwhile and the screen stays the room's (no pad
// needed), so the battle is handed over once the room gets there. Out of
// a training, the select gives the screen back to the room: the training
// and its notice are over.
TEST(RoomScreen, AVersusSelectTheLinkOpenedIsSaidOnceAndTheBattleFollowsIt) {
  for (const bool trained : {false, true}) {
    Log log;
    FakeRoom room;
    room.opens_select = true;
    room.view = RoomOfThree(trained ? 1 : 0);
    RoomScreen screen(room, nullptr, log.Sink());
    screen.Start({0}, 0, 1, online::CNetLobbyInfo());
    Open(screen);
    if (trained) {
      room.view.training = true;
      screen.Step(scene::MenuInput());
      ASSERT_TRUE(screen.TakeTrainingDue());
    }
    EXPECT_FALSE(screen.TakeSelectDue());
    for (const int32_t phase : {online::kRoomPhaseSetup, online::kRoomPhaseReady}) {
      room.view.phase = phase;
      if (trained) {
        screen.StepTraining(scene::MenuInput(), false, false);
      } else {
        screen.Step(scene::MenuInput());
      }
    }
    EXPECT_EQ(room.versus, 1) << trained;
    EXPECT_TRUE(log.Has("room screen: versus select due")) << trained;
    EXPECT_TRUE(screen.TakeSelectDue()) << trained;
    EXPECT_FALSE(screen.TakeSelectDue()) << trained;
    EXPECT_EQ(screen.state(), RoomScreen::kInRoom) << trained;
    if (trained) {
      EXPECT_EQ(screen.entry_notice()->state(), RoomEntryNotice::kDone);
    }
    // The select runs: the room waits, then moves on; the screen's steps
    // with no pad open no second select and hand the battle over once.
    for (const int32_t phase : {online::kRoomPhaseReady, online::kRoomPhaseReady, online::kRoomPhaseStarting}) {
      room.view.phase = phase;
      screen.Step(scene::MenuInput());
      EXPECT_FALSE(screen.TakeBattleDue()) << trained;
    }
    EXPECT_EQ(room.versus, 1) << trained;
    EXPECT_FALSE(screen.TakeSelectDue()) << trained;
    room.view.phase = online::kRoomPhaseBattle;
    screen.Step(scene::MenuInput());
    EXPECT_TRUE(screen.TakeBattleDue()) << trained;
    EXPECT_EQ(screen.state(), RoomScreen::kAway) << trained;
  }
  // A link that opens none: the room moves on by itself and nothing is due.
  FakeRoom room;
  room.view = RoomOfThree(0);
  RoomScreen screen(room, nullptr, nullptr);
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  Open(screen);
  room.view.phase = online::kRoomPhaseReady;
  screen.Step(scene::MenuInput());
  EXPECT_EQ(room.versus, 1);
  EXPECT_FALSE(screen.TakeSelectDue());
}

// A seat lost to a member leaving: the opponent went, said with its own row.
TEST(RoomScreen, TheEntryNoticeSaysTheOpponentWentWhenItsSeatEmpties) {
  FakeRoom room;
  room.view = RoomOfThree(1);
  RoomScreen screen(room, nullptr, nullptr);
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  Open(screen);
  room.view.training = true;
  screen.Step(scene::MenuInput());
  ASSERT_TRUE(screen.TakeTrainingDue());
  screen.StepTraining(scene::MenuInput(), false, false);
  ASSERT_EQ(screen.entry_notice()->state(), RoomEntryNotice::kAsk);
  room.view.order = {2, 1};
  room.view.members[0].used = false;
  screen.StepTraining(scene::MenuInput(), false, false);
  EXPECT_EQ(screen.entry_notice()->state(), RoomEntryNotice::kOpponentLost);
  EXPECT_TRUE(room.turn_readies.empty()) << "no ready mark was given to take back";
}

// ---------------------------------------------------------------- pictures

class RoomScreenPicture : public gfx::GfxDeviceTest {};

TEST_F(RoomScreenPicture, ARoomOfThreeAsEachMemberSeesIt) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 2, 3, 10, 11, 15, 20, 26}));
  online::CNetLobbyInfo settings;
  std::snprintf(settings.name, sizeof settings.name, "%s", "Aki's room");
  const char* files[3] = {"net_room_screen_owner.png", "net_room_screen_guest.png", "net_room_screen_watcher.png"};
  for (int32_t local = 0; local < 3; ++local) {
    FakeRoom room;
    room.view = RoomOfThree(local);
    room.view.seat_ready[0] = room.view.seat_ready[1] = true;
    RoomScreen screen(room, &kit.set, nullptr);
    screen.Start({0, 1}, room.view.members[static_cast<size_t>(local)].chara, local == 0 ? 0 : 1, settings);
    for (int32_t i = 0; i < 90; ++i) screen.Step(scene::MenuInput());
    kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, files[local]);
  }
}

}  // namespace
}  // namespace netmenu
