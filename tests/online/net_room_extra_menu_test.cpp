// The room's pop-up menu and its member window over a fake room: the zoom,
// the listed items and the cursor over them, leaving, and the owner's
// removal of a member with its question. And the menu as the owner of a
// room of three sees it over the room screen, then the member window with
// the question about the second guest (pictures net_room_extra_menu.png and
// net_room_extra_kick.png beside this test, looked at), and the room's ask
// to train over the screen (net_room_training_ask.png); rewritten with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='RoomExtraPicture*'
// ).
#include "netmenu/net_room_chat.h"
#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "net_menu_picture_kit.h"
#include "netmenu/net_menu_worker.h"
#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_room_popup.h"
#include "netmenu/net_room_screen.h"
#include "netwidgets/net_text_cells.h"
#include "online/network_dialog.h"
#include "support/run_game.h"

namespace netmenu {
namespace room_extra_test {

class FakeLink final : public RoomScreenLink {
 public:
  RoomScreenView View() override { return view; }
  void StepPad(const online::RoomPadInput& pad) override { pad_decides += pad.decide ? 1 : 0; }
  bool ChooseFighter(int32_t, int32_t) override { return true; }
  void ApplySetRules(const RoomSetRules&) override {}
  void SetUpDone() override {}
  bool BeginVersusSelect() override { return false; }
  void MemberEventDone() override {}
  void AnswerTraining(bool accepted) override { answers.push_back(accepted); }
  void StartTrainingAsk() override {
    ++training_asks;
    view.training_ask = true;
  }
  int32_t training_asks = 0;
  void SendTurnReady(bool) override {}
  void PlaySound(int32_t element) override { sounds.push_back(element); }
  bool RemoveMember(int32_t slot, uint64_t id) override {
    removals.emplace_back(slot, id);
    return true;
  }
  bool OfferOwnerRole(int32_t slot, uint64_t id) override {
    offers.emplace_back(slot, id);
    return true;
  }
  void EndOwnerOffer() override {
    ++offers_ended;
    view.owner_offer = -1;
  }
  void SendChat(int32_t category, int32_t index) override { sent.emplace_back(category, index); }
  bool TakeChat(int32_t slot, int32_t* category, int32_t* index) override {
    for (size_t k = 0; k < incoming.size(); ++k) {
      if (std::get<0>(incoming[k]) != slot) continue;
      *category = std::get<1>(incoming[k]);
      *index = std::get<2>(incoming[k]);
      incoming.erase(incoming.begin() + static_cast<std::ptrdiff_t>(k));
      return true;
    }
    return false;
  }
  RoomScreenView view;
  std::vector<std::pair<int32_t, uint64_t>> offers;
  int32_t offers_ended = 0;
  std::vector<std::pair<int32_t, int32_t>> sent;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> incoming;
  int32_t pad_decides = 0;
  void ShareSettings(const online::CNetLobbyInfo& settings) override { view.settings.CopyFrom(settings); }
  bool ChangeSettings(const online::CNetLobbyInfo& settings) override {
    view.settings.CopyFrom(settings);
    ++view.settings_version;
    changes.push_back(settings.words[kRuleWordRotation]);
    return true;
  }
  std::vector<int32_t> changes;
  std::vector<int32_t> sounds;
  std::vector<std::pair<int32_t, uint64_t>> removals;
  std::vector<bool> answers;
};

// Answers what it is told to, the frame after it was asked.
class FakeDialogs final : public RoomExtraDialogs {
 public:
  void Open(int32_t message) override {
    opened.push_back(message);
    up = true;
  }
  void Ask(const std::string& text) override {
    asked.push_back(text);
    up = true;
  }
  int32_t Tick() override { return up ? answer : 2; }
  void Close() override { up = false; }
  void Draw() override {}
  std::vector<int32_t> opened;
  std::vector<std::string> asked;
  bool up = false;
  int32_t answer = 0;
};

// A room of three: the owner in slot 0 (here, or a guest in slot 1 here).
RoomScreenView RoomOfThree(int32_t local) {
  RoomScreenView v;
  v.phase = online::kRoomPhaseIdle;
  v.slot_count = 3;
  v.local = local;
  v.owner = 0;
  v.order = {0, 1, 2};
  const char* names[3] = {"Owner", "Guest1", "Guest2"};
  for (int32_t s = 0; s < 3; ++s) {
    v.members[static_cast<size_t>(s)].used = true;
    v.members[static_cast<size_t>(s)].id = 100 + static_cast<uint64_t>(s);
    v.members[static_cast<size_t>(s)].name = names[s];
  }
  return v;
}

scene::MenuPad Pad(int32_t entered = 5, bool decide = false, bool cancel = false) {
  scene::MenuPad p;
  p.entered = static_cast<uint8_t>(entered);
  p.decide = decide;
  p.cancel = cancel;
  return p;
}

struct MenuRig {
  explicit MenuRig(int32_t local) : menu(link, &dialogs, nullptr) {
    link.view = RoomOfThree(local);
    menu.SetHiddenItems(RoomExtraHiddenItems(local == 0, false, 0));
    menu.Open(local == 0);
  }
  void Frames(int n, const scene::MenuPad& pad = Pad()) {
    for (int i = 0; i < n; ++i) menu.Update(pad, link.view);
  }
  // Opens the menu fully, then one frame of `pad`.
  void Press(const scene::MenuPad& pad) {
    Frames(1, pad);
    Frames(12);
  }
  FakeLink link;
  FakeDialogs dialogs;
  RoomExtraMenu menu;
};

TEST(RoomZoomWindow, OpensInTenUpdatesAndClosesInEleven) {
  RoomZoomWindow z;
  z.target = 300;
  z.Open();
  for (int i = 0; i < 9; ++i) z.Update();
  EXPECT_EQ(z.state, RoomZoomWindow::kOpening);
  z.Update();
  EXPECT_EQ(z.state, RoomZoomWindow::kOpen);
  EXPECT_EQ(z.scale, 1.0f);
  EXPECT_EQ(z.extent, 300);
  z.BeginClose();
  for (int i = 0; i < 10; ++i) z.Update();
  EXPECT_EQ(z.state, RoomZoomWindow::kClosing) << "the extent must fall below nothing";
  z.Update();
  EXPECT_EQ(z.state, RoomZoomWindow::kClosed);
  EXPECT_EQ(z.scale, 0.0f);
  // Opening twice changes nothing; closing a closed window neither.
  z.BeginClose();
  EXPECT_EQ(z.state, RoomZoomWindow::kClosed);
}

TEST(RoomExtraMenu, TheRoomListsTheOwnersActionsOnlyToTheOwnerAndNeverAWindowItLacks) {
  struct Case {
    bool owner, compact;
    uint32_t flags;
    std::vector<int32_t> listed;
  };
  const Case cases[] = {
      {true, false, 0, {0, 2, 3, 4, 6, 11}},
      {false, false, 0, {2, 3, 11}},
      {true, false, 0x20, {2, 3, 11}},
      {true, true, 0, {0, 2, 3, 4, 6, 11}},
      {false, true, 0, {0, 2, 3, 11}},
  };
  for (const Case& c : cases) {
    const auto hidden = RoomExtraHiddenItems(c.owner, c.compact, c.flags);
    std::vector<int32_t> listed;
    for (int32_t i = 0; i < kRoomExtraItems; ++i) {
      if (!hidden[static_cast<size_t>(i)]) listed.push_back(i);
    }
    EXPECT_EQ(listed, c.listed) << c.owner << c.compact << c.flags;
  }
  // The actions the rest of the game names the items by.
  EXPECT_EQ(RoomExtraItemAction(2), kExtraTraining);
  EXPECT_EQ(RoomExtraItemAction(6), kExtraMemberActions);
  EXPECT_EQ(RoomExtraItemAction(11), kExtraLeave);
  EXPECT_EQ(RoomExtraItemAction(12), -1);
  EXPECT_EQ(RoomExtraItemTextRow(11, true), 3);
  EXPECT_EQ(RoomExtraItemTextRow(11, false), 4);
}

TEST(RoomExtraMenu, EightHiddenItemsMakeAWindowOf128CentredAndTheCursorSkipsThem) {
  FakeLink link;
  FakeDialogs dialogs;
  RoomExtraMenu menu(link, &dialogs, nullptr);
  std::array<bool, kRoomExtraItems> hidden{};
  for (int32_t i : {0, 1, 2, 4, 5, 7, 8, 9}) hidden[static_cast<size_t>(i)] = true;
  menu.SetHiddenItems(hidden);
  menu.Open(true);
  EXPECT_EQ(menu.zoom().target, 128);
  EXPECT_EQ(menu.zoom().top, 296);
  link.view = RoomOfThree(0);
  for (int i = 0; i < 4; ++i) menu.Update(Pad(), link.view);
  EXPECT_EQ(menu.cursor(), 3) << "off the hidden first item, down to the first listed";
  for (int i = 0; i < 8; ++i) menu.Update(Pad(), link.view);
  ASSERT_EQ(menu.state(), RoomExtraMenu::kOpen);
  struct Step {
    int32_t entered, cursor;
    bool moved;
  };
  // Down over the hidden 4 and 5 to 6, over 7..9 to 10, then 11; past the
  // end it wraps and goes on down over 0..2 to 3. Up from 3 runs into the
  // hidden top: stopped at the end more than twice, it turns back, and is
  // where it was (no sound). From 11 up it steps back as it came.
  const Step steps[] = {{2, 6, true},   {2, 10, true}, {2, 11, true}, {2, 3, true}, {8, 3, false},
                        {2, 6, true},   {2, 10, true}, {2, 11, true}, {8, 10, true}, {8, 6, true},
                        {8, 3, true}};
  for (const Step& s : steps) {
    link.sounds.clear();
    menu.Update(Pad(s.entered), link.view);
    EXPECT_EQ(menu.cursor(), s.cursor) << s.entered;
    EXPECT_EQ(link.sounds, s.moved ? std::vector<int32_t>{150} : std::vector<int32_t>{}) << s.cursor;
  }
}

TEST(RoomExtraMenu, CancelClosesWithNoActionAndLeavingNeedsTheQuestionsYes) {
  {
    MenuRig rig(1);
    rig.Frames(12);
    rig.Frames(1, Pad(5, false, true));
    EXPECT_EQ(rig.menu.result(), RoomExtraMenu::kCancelled);
    EXPECT_EQ(rig.menu.GetChosenAction(), -1);
    rig.Frames(12);
    EXPECT_FALSE(rig.menu.shown());
  }
  for (const int32_t local : {0, 1}) {
    MenuRig rig(local);
    rig.Frames(12);
    // Up from the owner's first item goes round to leaving, the last; the
    // guest's is two down, past the room's settings.
    if (local == 0) {
      rig.Frames(1, Pad(8));
    } else {
      rig.Frames(1, Pad(2));
      rig.Frames(1, Pad(2));
    }
    rig.Frames(1, Pad(5, true));
    EXPECT_EQ(rig.dialogs.opened,
              (std::vector<int32_t>{local == 0 ? kRoomMessageLeaveAsOwner : kRoomMessageLeaveAsGuest}));
    // "No": back to the list, nothing chosen.
    rig.dialogs.answer = 2;
    rig.Frames(2);
    EXPECT_EQ(rig.menu.GetChosenAction(), -1);
    EXPECT_EQ(rig.menu.state(), RoomExtraMenu::kOpen);
    rig.dialogs.answer = 1;
    rig.Frames(1, Pad(5, true));
    rig.Frames(1);
    EXPECT_EQ(rig.menu.GetChosenAction(), kExtraLeave) << local;
    EXPECT_FALSE(rig.dialogs.up);
  }
}

// The training item (item 2, action 10) is listed to everyone. In the
// idle room its decide begins the room's ask whether the member trains
// while it waits, as the training button does, and the menu goes with the
// item chosen; outside the idle room it is grey and takes no decide (no
// sound). A member already training is offered only the member list and
// the leave.
TEST(RoomExtraMenu, TheTrainingItemAsksWhetherToTrainOnlyInTheIdleRoom) {
  for (const int32_t local : {0, 1}) {
    MenuRig rig(local);
    rig.Frames(12);
    // The guest's first item is the training; the owner's one down.
    if (local == 0) rig.Frames(1, Pad(2));
    ASSERT_EQ(rig.menu.cursor(), 2) << local;
    rig.link.view.phase = online::kRoomPhaseBattle;
    rig.link.sounds.clear();
    rig.Frames(1, Pad(5, true));
    EXPECT_EQ(rig.link.training_asks, 0) << local;
    EXPECT_TRUE(rig.link.sounds.empty()) << local;
    EXPECT_EQ(rig.menu.GetChosenAction(), -1) << local;
    EXPECT_EQ(rig.menu.state(), RoomExtraMenu::kOpen) << local;
    rig.link.view.phase = online::kRoomPhaseIdle;
    rig.Frames(1, Pad(5, true));
    EXPECT_EQ(rig.link.training_asks, 1) << local;
    EXPECT_EQ(rig.link.sounds, std::vector<int32_t>{156}) << local << " the decide cue";
    EXPECT_EQ(rig.menu.GetChosenAction(), kExtraTraining) << local;
    EXPECT_EQ(rig.menu.state(), RoomExtraMenu::kClosing) << local;
    rig.Frames(12);
    EXPECT_FALSE(rig.menu.shown()) << local;
    EXPECT_EQ(rig.link.training_asks, 1) << local;
  }
  const auto hidden = RoomExtraTrainingHiddenItems();
  std::vector<int32_t> listed;
  for (int32_t i = 0; i < kRoomExtraItems; ++i) {
    if (!hidden[static_cast<size_t>(i)]) listed.push_back(i);
  }
  EXPECT_EQ(listed, (std::vector<int32_t>{0, 11}));
}

// The training item begins the ask on the room screen: its dialog (107)
// asks, and a yes lets the member go as the training button's would.
TEST(RoomScreenWithDialogs, TheMenusTrainingItemOpensTheTrainingAsk) {
  FakeLink link;
  FakeDialogs dialogs;
  link.view = RoomOfThree(1);
  RoomScreen screen(link, nullptr, nullptr);
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait + 1; ++i) screen.Step(scene::MenuInput());
  screen.Step(scene::MenuInput{}, true);
  ASSERT_NE(screen.extra_menu(), nullptr);
  for (int i = 0; i < 12; ++i) screen.Step(scene::MenuInput{});
  ASSERT_EQ(screen.extra_menu()->state(), RoomExtraMenu::kOpen);
  ASSERT_EQ(screen.extra_menu()->cursor(), 2);
  scene::MenuInput decide;
  decide.all.decide = true;
  screen.Step(decide);
  EXPECT_EQ(link.training_asks, 1);
  for (int i = 0; i < 14; ++i) screen.Step(scene::MenuInput{});
  EXPECT_FALSE(screen.extra_menu()->shown());
  EXPECT_EQ(dialogs.opened, std::vector<int32_t>{kRoomMessageTrainingAsk});
  dialogs.answer = 1;
  screen.Step(scene::MenuInput{});
  EXPECT_EQ(link.answers, std::vector<bool>{true});
}

TEST(RoomExtraMenu, TheOwnerTakesAMemberOutOnlyAfterAYes) {
  MenuRig rig(0);
  rig.Frames(12);
  // Down past the training, the room's settings and their change to the
  // member actions.
  rig.Frames(1, Pad(2));
  rig.Frames(1, Pad(2));
  rig.Frames(1, Pad(2));
  rig.Frames(1, Pad(2));
  rig.Press(Pad(5, true));  // member actions
  const RoomMemberWindow& window = rig.menu.member_window();
  ASSERT_TRUE(window.open());
  EXPECT_EQ(window.kind(), RoomMemberWindow::kMemberActions);
  // The cursor goes round the three members: 0, 1, 2 and back to 0; up
  // from 0 to 2.
  rig.Frames(1, Pad(2));
  EXPECT_EQ(window.row(), 1);
  rig.Frames(1, Pad(2));
  rig.Frames(1, Pad(2));
  EXPECT_EQ(window.row(), 0);
  rig.Frames(1, Pad(8));
  EXPECT_EQ(window.row(), 2);

  // Its own row: the refusal, nothing asked, nobody removed.
  rig.Frames(1, Pad(2));
  rig.Frames(1, Pad(5, true));
  EXPECT_EQ(rig.dialogs.opened, (std::vector<int32_t>{kRoomMessageNotYourself}));
  rig.dialogs.answer = 1;
  rig.Frames(3);
  EXPECT_TRUE(rig.link.removals.empty());
  EXPECT_TRUE(window.open());

  // Guest 2: "no" keeps everyone.
  rig.Frames(1, Pad(8));
  rig.dialogs.answer = 2;
  rig.Frames(1, Pad(5, true));
  ASSERT_EQ(rig.dialogs.asked.size(), 1u);
  EXPECT_NE(rig.dialogs.asked[0].find("Guest2"), std::string::npos);
  rig.Frames(3);
  EXPECT_TRUE(rig.link.removals.empty());
  EXPECT_EQ(rig.menu.GetChosenAction(), -1);

  // Asked again; guest 2 leaves before the answer: no removal either.
  rig.dialogs.answer = 0;
  rig.Frames(1, Pad(5, true));
  rig.link.view.members[2].id = 999;
  rig.Frames(3);
  EXPECT_TRUE(rig.link.removals.empty());
  EXPECT_FALSE(rig.dialogs.up);
  rig.link.view.members[2].id = 102;

  // And "yes": guest 2 goes, the menu closes with the member actions.
  rig.dialogs.answer = 1;
  rig.Frames(1, Pad(5, true));
  rig.Frames(2);
  EXPECT_EQ(rig.link.removals, (std::vector<std::pair<int32_t, uint64_t>>{{2, 102}}));
  EXPECT_EQ(rig.menu.GetChosenAction(), kExtraMemberActions);
  rig.menu.ClearResult();
  rig.Frames(15);
  EXPECT_FALSE(rig.menu.shown());
  EXPECT_EQ(rig.link.removals.size(), 1u) << "one removal for one yes";
}

TEST(RoomExtraMenu, TheOwnersMemberListOffersTheRoleToAMemberOnlyAfterAYes) {
  MenuRig rig(0);
  rig.Frames(12);
  ASSERT_EQ(rig.menu.cursor(), 0) << "the owner's list starts on its member list";
  rig.Press(Pad(5, true));
  const RoomMemberWindow& window = rig.menu.member_window();
  ASSERT_TRUE(window.open());
  EXPECT_EQ(window.kind(), RoomMemberWindow::kHandOver);
  EXPECT_TRUE(window.cursor_shown());
  // Its own row: "you are the owner already", nothing offered.
  rig.Frames(1, Pad(5, true));
  EXPECT_EQ(rig.dialogs.opened, (std::vector<int32_t>{kRoomMessageOwnerAlready}));
  rig.dialogs.answer = 1;
  rig.Frames(3);
  EXPECT_TRUE(rig.link.offers.empty());
  // Guest 2: "no" offers nothing; "yes" offers it to guest 2 alone, and
  // the window stays for another.
  rig.Frames(1, Pad(8));
  rig.dialogs.answer = 2;
  rig.Frames(1, Pad(5, true));
  ASSERT_EQ(rig.dialogs.asked.size(), 1u);
  EXPECT_NE(rig.dialogs.asked[0].find("Guest2"), std::string::npos);
  rig.Frames(3);
  EXPECT_TRUE(rig.link.offers.empty());
  rig.dialogs.answer = 1;
  rig.Frames(1, Pad(5, true));
  rig.Frames(3);
  EXPECT_EQ(rig.link.offers, (std::vector<std::pair<int32_t, uint64_t>>{{2, 102}}));
  EXPECT_TRUE(rig.link.removals.empty()) << "an offer takes nobody out";
  EXPECT_TRUE(window.open());
  EXPECT_EQ(rig.menu.GetChosenAction(), -1);
  // A guest's same list offers nothing: it only shows the members.
  MenuRig guest(1);
  guest.menu.SetHiddenItems(RoomExtraHiddenItems(false, true, 0));
  guest.Frames(12);
  guest.Press(Pad(5, true));
  EXPECT_EQ(guest.menu.member_window().kind(), RoomMemberWindow::kListOnly);
}

// The owner's offer as the member it was made to sees it: the message
// waits for the menu button with up or down held (and only while no other
// window holds the pad), then the dialog says what it means; unanswered it
// goes on its own after its frames, without the dialog.
TEST(RoomScreenWithDialogs, TheOwnersOfferIsAnsweredWithTheMenuButtonHeldUpOrDownThenItsDialog) {
  FakeLink link;
  FakeDialogs dialogs;
  link.view = RoomOfThree(2);
  RoomScreen screen(link, nullptr, nullptr);
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait + 1; ++i) screen.Step(scene::MenuInput());
  link.view.owner_offer = 0;
  screen.Step(scene::MenuInput());
  ASSERT_NE(screen.owner_notice(), nullptr);
  ASSERT_TRUE(screen.owner_notice()->running());
  EXPECT_EQ(screen.owner_notice()->requester(), 0);
  // The menu button alone calls the menu up; the notice waits under it and
  // takes no answer while the menu is up.
  screen.Step(scene::MenuInput(), true);
  ASSERT_TRUE(screen.extra_menu()->shown());
  for (int32_t i = 0; i < 12; ++i) screen.Step(scene::MenuInput());
  ASSERT_EQ(screen.extra_menu()->state(), RoomExtraMenu::kOpen);
  scene::MenuInput up;
  up.all.direction = 8;
  screen.Step(up, true);
  EXPECT_FALSE(screen.owner_notice()->answered());
  for (int32_t i = 0; i < 20 && screen.extra_menu()->shown(); ++i) screen.Step(scene::MenuInput());
  ASSERT_FALSE(screen.extra_menu()->shown());
  // Now held up with the button: answered, and the menu stays shut.
  screen.Step(up, true);
  EXPECT_TRUE(screen.owner_notice()->answered());
  EXPECT_FALSE(screen.extra_menu()->shown());
  screen.Step(scene::MenuInput());
  EXPECT_EQ(dialogs.opened, (std::vector<int32_t>{kRoomMessageOwnerOffered}));
  EXPECT_TRUE(screen.owner_notice()->dialog_open());
  EXPECT_EQ(link.offers_ended, 0);
  dialogs.answer = 1;
  screen.Step(scene::MenuInput());
  EXPECT_FALSE(screen.owner_notice()->running());
  EXPECT_EQ(link.offers_ended, 1);
  EXPECT_EQ(link.view.owner_offer, -1);
  // The next offer, never answered: gone after its frames, no dialog.
  link.view.owner_offer = 0;
  dialogs.opened.clear();
  int32_t frames = 0;
  for (; frames < kOwnerNoticeFrames + 5 && link.offers_ended == 1; ++frames) screen.Step(scene::MenuInput(), false);
  EXPECT_EQ(link.offers_ended, 2);
  EXPECT_GE(frames, kOwnerNoticeFrames);
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST(RoomExtraMenu, TheListOnlyWindowTakesNoDecideAndCancelGoesBackToTheList) {
  MenuRig rig(1);
  auto hidden = RoomExtraHiddenItems(false, true, 0);
  rig.menu.SetHiddenItems(hidden);
  rig.Frames(12);
  ASSERT_EQ(rig.menu.cursor(), 0);
  rig.Press(Pad(5, true));
  const RoomMemberWindow& window = rig.menu.member_window();
  ASSERT_TRUE(window.open());
  EXPECT_FALSE(window.cursor_shown());
  rig.Frames(1, Pad(5, true));
  EXPECT_TRUE(rig.dialogs.asked.empty());
  EXPECT_TRUE(rig.dialogs.opened.empty());
  rig.Frames(1, Pad(5, false, true));
  rig.Frames(12);
  EXPECT_FALSE(window.open());
  EXPECT_EQ(rig.menu.state(), RoomExtraMenu::kOpen);
  EXPECT_EQ(rig.menu.result(), RoomExtraMenu::kNoResult);
}

// The room's ask to train goes to the dialog table's question; its answer
// is the room's, and an ask the room withdraws takes the question along.
TEST(RoomScreenWithDialogs, TheTrainingAskIsTheDialogsQuestion) {
  FakeLink link;
  FakeDialogs dialogs;
  link.view = RoomOfThree(2);
  RoomScreen screen(link, nullptr, nullptr);
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait + 1; ++i) screen.Step(scene::MenuInput());
  link.view.training_ask = true;
  screen.Step(scene::MenuInput());
  EXPECT_EQ(dialogs.opened, (std::vector<int32_t>{kRoomMessageTrainingAsk}));
  // Unanswered, the room's pad is not stepped: the menu button neither
  // opens the menu over the question.
  screen.Step(scene::MenuInput(), true);
  EXPECT_FALSE(screen.extra_menu()->shown());
  dialogs.answer = 1;
  screen.Step(scene::MenuInput());
  EXPECT_FALSE(dialogs.up);
  EXPECT_FALSE(screen.training_dialog_open());
  // The next ask: the room withdraws it before an answer.
  link.view.training_ask = false;
  screen.Step(scene::MenuInput());
  link.view.training_ask = true;
  dialogs.answer = 0;
  screen.Step(scene::MenuInput());
  EXPECT_TRUE(dialogs.up);
  link.view.training_ask = false;
  screen.Step(scene::MenuInput());
  EXPECT_FALSE(dialogs.up);
  // Asked a third time and answered no.
  link.view.training_ask = true;
  screen.Step(scene::MenuInput());
  dialogs.answer = 2;
  screen.Step(scene::MenuInput());
  EXPECT_EQ(link.answers, (std::vector<bool>{true, false}));
}

// ---------------------------------------------------------------- room setting window

// The game's own text tables (create_setting, search_setting, player_match).
void LoadSettingCells(netwidgets::NetworkMenuTextCells& cells) {
  const std::pair<int32_t, const char*> files[] = {{7, "player_match_create_setting.csv"},
                                                   {6, "player_match_search_setting.csv"},
                                                   {netwidgets::kPlayerMatchTable, "player_match.csv"}};
  for (const auto& [table, name] : files) {
    // The game's files end their lines as the table reader wants them.
    std::string text;
    for (const char c : ReadWholeFile(std::string(GAME_SOURCE_DIR) + "/data/network_tables/" + name)) {
      if (c == '\n') text += '\r';
      text += c;
    }
    cells.LoadTableFromImage(table, text.data(), text.size());
  }
}

// What the room is set to, from the create menu's choices as the room
// carries them; a value out of its row's range reads as the first choice.
TEST(RoomSettingWindow, TheRowsListTheCreateMenusChoicesAsTheRoomCarriesThem) {
  netwidgets::NetworkMenuTextCells cells;
  LoadSettingCells(cells);
  online::CNetLobbyInfo settings;
  std::snprintf(settings.name, sizeof settings.name, "%s", "Aki's room");
  // Members 4, spectators not allowed, 2 rounds, grades 3 to 7,
  // connection 3 bars, stage 2, room kind ranked, 5 in a row, rematch
  // once, loser stays, voice chat on, round time 90.
  int32_t values[kCreateRows] = {0, 0, 0, 2, 1, 2, 2, 6, 2, 2, 1, 5, 1, 1, 1, 5};
  FillRuleWordsFromCreateMenu(values, &settings);
  const auto rows = RoomSettingRows(settings, &cells);
  const std::pair<const char*, const char*> expected[kRoomSettingRows] = {
      {"Room", "Aki's room"},           {"Members", "4"},           {"Spectators", "Not allowed"},
      {"Rounds", "2"},                  {"Lowest grade", "Grade 3"}, {"Highest grade", "Grade 7"},
      {"Connection", "3 bars or more"}, {"Room kind", "Ranked rules"}, {"Stage", "Stage 2"},
      {"Battles in a row", "5"},        {"Rematch", "Once"},        {"Order", "Loser stays"},
      {"Voice chat", "On"},             {"Round time", "90"},
  };
  for (int32_t i = 0; i < kRoomSettingRows; ++i) {
    EXPECT_EQ(rows[static_cast<size_t>(i)].label, expected[i].first) << i;
    EXPECT_EQ(rows[static_cast<size_t>(i)].value, expected[i].second) << i;
  }
  // Out of range: the row's first choice.
  for (int32_t& w : settings.words) w = 99;
  const auto fallback = RoomSettingRows(settings, &cells);
  EXPECT_EQ(fallback[1].value, "2");
  EXPECT_EQ(fallback[3].value, "Standard");
  EXPECT_EQ(fallback[7].value, "Casual");
  EXPECT_EQ(fallback[13].value, "Infinite");
  // Without tables only the room's name.
  EXPECT_EQ(RoomSettingRows(settings, nullptr)[0].value, "Aki's room");
  EXPECT_EQ(RoomSettingRows(settings, nullptr)[5].label, "");
}

TEST(RoomExtraMenu, TheRoomSettingsItemOpensItsWindowForEveryoneAndCancelClosesIt) {
  for (const int32_t local : {0, 1}) {
    MenuRig rig(local);
    rig.Frames(12);
    // One down from the guest's first item (the training); the owner's two.
    if (local == 0) rig.Frames(1, Pad(2));
    rig.Frames(1, Pad(2));
    ASSERT_EQ(rig.menu.cursor(), 3) << local;
    rig.Frames(1, Pad(5, true));
    const RoomSettingWindow& window = rig.menu.setting_window();
    ASSERT_TRUE(window.open()) << local;
    EXPECT_EQ(window.zoom().target, 544);
    EXPECT_EQ(window.zoom().top, 88);
    // 544 high: a tenth of it eleven times over.
    for (int32_t i = 0; i < 10; ++i) rig.Frames(1);
    EXPECT_EQ(window.zoom().state, RoomZoomWindow::kOpening);
    rig.Frames(1);
    EXPECT_EQ(window.zoom().state, RoomZoomWindow::kOpen);
    // The menu's pad is the window's: decide does nothing more.
    rig.Frames(1, Pad(5, true));
    EXPECT_TRUE(rig.dialogs.opened.empty());
    rig.link.sounds.clear();
    rig.Frames(1, Pad(5, false, true));
    EXPECT_EQ(rig.link.sounds, (std::vector<int32_t>{143}));
    for (int32_t i = 0; i < 12; ++i) rig.Frames(1);
    EXPECT_FALSE(window.open());
    EXPECT_TRUE(rig.menu.shown()) << "back to the list";
    EXPECT_EQ(rig.menu.GetChosenAction(), -1);
  }
}

// The create menu's choices come back out of the room's settings as they
// went in; a word out of its row's range reads as the first choice.
TEST(RoomSettingChange, TheCreateMenusChoicesComeBackOutOfTheSettings) {
  const int32_t cases[][kCreateRows] = {
      {0, 0, 0, 2, 1, 2, 2, 6, 2, 2, 1, 5, 1, 1, 1, 5},
      {0, 0, 0, 7, 0, 4, 9, 9, 4, 10, 2, 10, 2, 3, 0, 8},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& values : cases) {
    online::CNetLobbyInfo settings;
    FillRuleWordsFromCreateMenu(values, &settings);
    int32_t back[kCreateRows] = {};
    CreateMenuValuesOf(settings, back);
    for (int32_t r = 3; r < kCreateRows; ++r) EXPECT_EQ(back[r], values[r]) << r;
  }
  online::CNetLobbyInfo junk;
  for (int32_t& w : junk.words) w = 77;
  int32_t back[kCreateRows] = {};
  CreateMenuValuesOf(junk, back);
  for (int32_t r = 0; r < kCreateRows; ++r) EXPECT_EQ(back[r], 0) << r;
}

// The owner's change: only while every member is idle; left and right
// step the row's choice, decide applies what changed (nothing when
// nothing did), cancel keeps everything.
TEST(RoomSettingChange, TheOwnerChangesARowAndDecideAppliesItOnlyWhenTheRoomIsIdle) {
  MenuRig rig(0);
  int32_t values[kCreateRows] = {0, 0, 0, 2, 1, 2, 2, 6, 2, 2, 1, 5, 1, 1, 1, 5};
  FillRuleWordsFromCreateMenu(values, &rig.link.view.settings);
  rig.Frames(12);
  // Down past the training and the room's settings.
  rig.Frames(1, Pad(2));
  rig.Frames(1, Pad(2));
  rig.Frames(1, Pad(2));
  ASSERT_EQ(rig.menu.cursor(), 4);
  // A player ready: grey, no window, no sound.
  rig.link.view.seat_ready[0] = true;
  rig.link.sounds.clear();
  rig.Frames(1, Pad(5, true));
  EXPECT_FALSE(rig.menu.setting_change().open());
  EXPECT_TRUE(rig.link.sounds.empty());
  rig.link.view.seat_ready[0] = false;
  const RoomSettingChangeWindow& window = rig.menu.setting_change();
  for (const bool cancel : {true, false}) {
    rig.Frames(1, Pad(5, true));
    ASSERT_TRUE(window.open());
    rig.Frames(10);
    // Down to the order (create row 13), one choice on.
    for (int32_t i = 0; i < 6; ++i) rig.Frames(1, Pad(2));
    ASSERT_EQ(RoomSettingChangeCreateRow(window.row()), 13);
    rig.Frames(1, Pad(6));
    EXPECT_EQ(window.values()[13], 2);
    rig.Frames(1, cancel ? Pad(5, false, true) : Pad(5, true));
    EXPECT_EQ(rig.menu.GetChosenAction(), cancel ? -1 : kExtraSettingChange) << cancel;
    rig.Frames(12);
    EXPECT_FALSE(window.open());
    EXPECT_EQ(window.values()[13], cancel ? 1 : 2);
  }
  rig.menu.ClearResult();
  // Opened again and decided unchanged: nothing to apply.
  rig.Frames(1, Pad(5, true));
  rig.Frames(10);
  rig.Frames(1, Pad(5, true));
  EXPECT_EQ(rig.menu.GetChosenAction(), -1);
}

// Through the room screen: the owner's change goes to the room (its rules
// re-applied); a guest says when the owner's version of the settings moved.
TEST(RoomSettingChange, TheOwnersChangeGoesToTheRoomAndAGuestHearsOfTheNewVersion) {
  FakeLink link;
  FakeDialogs dialogs;
  link.view = RoomOfThree(0);
  int32_t values[kCreateRows] = {0, 0, 0, 2, 1, 2, 2, 6, 2, 2, 1, 5, 1, 1, 1, 5};
  FillRuleWordsFromCreateMenu(values, &link.view.settings);
  std::vector<std::string> said;
  RoomScreen screen(link, nullptr, [&](const std::string& line) { said.push_back(line); });
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.Start({0}, 0, 1, link.view.settings);
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait + 1; ++i) screen.Step(scene::MenuInput());
  screen.Step(scene::MenuInput(), true);
  for (int32_t i = 0; i < 12; ++i) screen.Step(scene::MenuInput());
  scene::MenuInput down, right, decide;
  down.all.entered = 2;
  right.all.entered = 6;
  decide.all.decide = true;
  // Down past the training and the room's settings to their change.
  screen.Step(down);
  screen.Step(down);
  screen.Step(down);
  screen.Step(decide);
  for (int32_t i = 0; i < 10; ++i) screen.Step(scene::MenuInput());
  for (int32_t i = 0; i < 6; ++i) screen.Step(down);
  screen.Step(right);
  screen.Step(decide);
  EXPECT_EQ(link.changes, (std::vector<int32_t>{2})) << "the order now: take turns";
  EXPECT_NE(std::find(said.begin(), said.end(), "room screen: the room's settings changed"), said.end());

  FakeLink guest_link;
  guest_link.view = RoomOfThree(1);
  std::vector<std::string> heard;
  RoomScreen guest(guest_link, nullptr, [&](const std::string& line) { heard.push_back(line); });
  guest.Start({0}, 0, 1, guest_link.view.settings);
  guest.Step(scene::MenuInput());
  const std::string moved = "room screen: the room's settings are now the owner's version 1";
  EXPECT_EQ(std::find(heard.begin(), heard.end(), moved), heard.end());
  guest_link.view.settings_version = 1;
  guest.Step(scene::MenuInput());
  EXPECT_NE(std::find(heard.begin(), heard.end(), moved), heard.end());
}

// ---------------------------------------------------------------- chat and log

constexpr char kChatTable[] =
    "%CATEGORY%Greetings,\r\nHello!,1\r\nGood luck!,\r\nThanks.,\r\n%CATEGORY%Replies,\r\nYes.,\r\n"
    "%CATEGORY%Empty,\r\n";

scene::MenuPad Entered(int32_t d) {
  scene::MenuPad p;
  p.entered = static_cast<uint8_t>(d);
  return p;
}

TEST(RoomChoiceWindow, PagesAndMessagesGoRoundDecideChoosesOnceAndCancelOrTheButtonClose) {
  netwidgets::NetMessageTable table;
  table.LoadFromImage(kChatTable, sizeof kChatTable - 1);
  ASSERT_EQ(table.CategoryCount(), 3);
  FakeLink link;
  RoomChoiceWindow w(table);
  w.Open();
  for (int32_t i = 0; i < RoomChoiceWindow::kSlideFrames - 1; ++i) w.Update(scene::MenuPad(), false, link);
  EXPECT_EQ(w.state(), RoomChoiceWindow::kOpening);
  w.Update(scene::MenuPad(), false, link);
  ASSERT_EQ(w.state(), RoomChoiceWindow::kChoosing);
  // Up from the first message goes round to the last; down from it back.
  w.Update(Entered(8), false, link);
  EXPECT_EQ(w.index(), 2);
  w.Update(Entered(2), false, link);
  EXPECT_EQ(w.index(), 0);
  // Left from the first page goes round to the last; right back, the
  // cursor on the page's first message.
  w.Update(Entered(2), false, link);
  w.Update(Entered(4), false, link);
  EXPECT_EQ(w.page(), 2);
  EXPECT_EQ(w.index(), 0);
  // A page without messages sends nothing.
  w.Update(Pad(5, true), false, link);
  int32_t category = -1, index = -1;
  EXPECT_FALSE(w.TakeChoice(&category, &index));
  EXPECT_EQ(w.state(), RoomChoiceWindow::kChoosing);
  w.Update(Entered(6), false, link);
  w.Update(Entered(6), false, link);
  EXPECT_EQ(w.page(), 1);
  link.sounds.clear();
  w.Update(Pad(5, true), false, link);
  EXPECT_EQ(link.sounds, (std::vector<int32_t>{156}));
  ASSERT_TRUE(w.TakeChoice(&category, &index));
  EXPECT_EQ(category, 1);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(w.TakeChoice(&category, &index)) << "once";
  for (int32_t i = 0; i < RoomChoiceWindow::kSlideFrames + 1; ++i) w.Update(scene::MenuPad(), false, link);
  EXPECT_FALSE(w.open());
  // Cancel, or the chat button again, closes it with nothing chosen.
  for (const bool button : {false, true}) {
    w.Open();
    for (int32_t i = 0; i < RoomChoiceWindow::kSlideFrames; ++i) w.Update(scene::MenuPad(), false, link);
    w.Update(button ? scene::MenuPad() : Pad(5, false, true), button, link);
    EXPECT_EQ(w.state(), RoomChoiceWindow::kClosing) << button;
    EXPECT_FALSE(w.TakeChoice(&category, &index)) << button;
    for (int32_t i = 0; i < RoomChoiceWindow::kSlideFrames + 1; ++i) w.Update(scene::MenuPad(), false, link);
    EXPECT_FALSE(w.open()) << button;
  }
}

// The log has a line when the player comes in, one for each member after
// it, and one for each message a member sent that the table holds; the
// chat button's window sends the message chosen.
TEST(RoomScreenChat, TheLogKeepsTheComingsAndTheMessagesAndTheWindowSendsTheChoice) {
  FakeLink link;
  FakeDialogs dialogs;
  link.view = RoomOfThree(1);
  link.view.members[2] = RoomScreenMember();
  link.view.order = {0, 1};
  RoomScreen screen(link, nullptr, nullptr);
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.chat().messages.LoadFromImage(kChatTable, sizeof kChatTable - 1);
  screen.chat().messages_loaded = true;
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  const netwidgets::NetMemberLog& log = screen.chat().log;
  ASSERT_EQ(log.RowCount(), 1) << "the player's own coming in; the owner already there";
  EXPECT_EQ(log.Row(0).name.userId, 101u);
  EXPECT_EQ(log.Row(0).name.yellow, 1);
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait + 1; ++i) screen.Step(scene::MenuInput());
  EXPECT_EQ(log.RowCount(), 1);
  // A third member comes in.
  link.view.members[2].used = true;
  link.view.members[2].id = 102;
  link.view.order = {0, 1, 2};
  screen.Step(scene::MenuInput());
  ASSERT_EQ(log.RowCount(), 2);
  EXPECT_EQ(log.Row(1).name.userId, 102u);
  EXPECT_EQ(log.Row(1).category, -1);
  // The owner's message; one the table does not hold and one from an
  // empty slot are dropped.
  link.incoming = {{0, 0, 1}, {0, 7, 0}, {0, 1, 5}, {5, 0, 0}};
  screen.Step(scene::MenuInput());
  ASSERT_EQ(log.RowCount(), 3);
  EXPECT_EQ(log.Row(2).name.userId, 100u);
  EXPECT_EQ(log.Row(2).category, 0);
  EXPECT_EQ(log.Row(2).index, 1);
  EXPECT_TRUE(link.incoming.empty()) << "every message taken";
  // The chat button: the window; down once, decide: the second message.
  screen.Step(scene::MenuInput(), false, true);
  ASSERT_TRUE(screen.chat().window.open());
  for (int32_t i = 0; i < RoomChoiceWindow::kSlideFrames; ++i) screen.Step(scene::MenuInput());
  scene::MenuInput down;
  down.all.entered = 2;
  screen.Step(down);
  scene::MenuInput decide;
  decide.all.decide = true;
  screen.Step(decide);
  EXPECT_EQ(link.sent, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
  EXPECT_EQ(link.pad_decides, 0) << "the window took the decide: the room's pad saw none";
  for (int32_t i = 0; i < RoomChoiceWindow::kSlideFrames + 1; ++i) screen.Step(scene::MenuInput());
  EXPECT_FALSE(screen.chat().window.open());
  // The log button shows the log in the member list's place, and back.
  screen.Step(scene::MenuInput(), false, false, true);
  EXPECT_TRUE(screen.chat().log_shown);
  screen.Step(scene::MenuInput(), false, false, true);
  EXPECT_FALSE(screen.chat().log_shown);
}

// While another member still owes this machine acknowledgements the
// window's decide is refused with the network dialog's message of it and
// nothing is sent; once answered the window is still open, and a decide
// after the member caught up sends the message.
TEST(RoomScreenChat, ADecideWhileAnotherMemberIsBusyIsRefusedAndTheWindowStays) {
  FakeLink link;
  FakeDialogs dialogs;
  link.view = RoomOfThree(1);
  RoomScreen screen(link, nullptr, nullptr);
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.chat().messages.LoadFromImage(kChatTable, sizeof kChatTable - 1);
  screen.chat().messages_loaded = true;
  screen.Start({0}, 0, 1, online::CNetLobbyInfo());
  for (int32_t i = 0; i < RoomScreen::kOpenFrames + RoomScreen::kInputWait + 1; ++i) screen.Step(scene::MenuInput());
  screen.Step(scene::MenuInput(), false, true);
  ASSERT_TRUE(screen.chat().window.open());
  for (int32_t i = 0; i < RoomChoiceWindow::kSlideFrames; ++i) screen.Step(scene::MenuInput());
  scene::MenuInput decide;
  decide.all.decide = true;
  link.view.others_busy = true;
  screen.Step(decide);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(dialogs.opened, (std::vector<int32_t>{online::kRoomDrainMessage}));
  EXPECT_TRUE(screen.chat().window.refusing());
  // The refusal holds the pad: a decide under it is no second try.
  screen.Step(decide);
  EXPECT_EQ(dialogs.opened.size(), 1u);
  dialogs.answer = 1;
  screen.Step(scene::MenuInput());
  EXPECT_FALSE(screen.chat().window.refusing());
  EXPECT_FALSE(dialogs.up);
  EXPECT_EQ(screen.chat().window.state(), RoomChoiceWindow::kChoosing);
  link.view.others_busy = false;
  screen.Step(decide);
  EXPECT_EQ(link.sent, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
}

// ---------------------------------------------------------------- over the other scenes

struct PopupRig {
  explicit PopupRig(int32_t local) : menu(link, &dialogs, nullptr), popup(menu, link) {
    link.view = RoomOfThree(local);
  }
  // n frames of the menu button as given (pushed implies held).
  int32_t Frames(int n, int32_t hold_frames, bool pushed, bool held, bool quiet = false, bool sides = false,
                 uint8_t direction = 5, scene::MenuPad pad = scene::MenuPad{}) {
    int32_t action = -1;
    for (int i = 0; i < n; ++i) {
      RoomPopupInput in;
      in.menu_pushed = pushed && i == 0;
      in.menu_held = held || in.menu_pushed;
      in.direction = direction;
      in.pad = pad;
      const int32_t a = popup.Update(quiet, true, hold_frames, sides, in);
      if (a >= 0) action = a;
    }
    return action;
  }
  FakeLink link;
  FakeDialogs dialogs;
  RoomExtraMenu menu;
  RoomSessionPopup popup;
};

TEST(RoomSessionPopup, OneFramesHoldOpensOnThePushAndAPushWhileUpClosesIt) {
  PopupRig rig(1);
  rig.Frames(1, 1, true, true);
  EXPECT_TRUE(rig.popup.shown()) << "opened on the push's own frame";
  EXPECT_EQ(rig.link.sounds, (std::vector<int32_t>{156}));
  rig.Frames(12, 1, false, false);
  EXPECT_EQ(rig.menu.state(), RoomExtraMenu::kOpen);
  rig.Frames(1, 1, true, true);
  EXPECT_EQ(rig.link.sounds.back(), 143);
  rig.Frames(12, 1, false, false);
  EXPECT_FALSE(rig.popup.shown());
  // Up again at once on the next push: the hold starts over.
  rig.Frames(1, 1, true, true);
  EXPECT_TRUE(rig.popup.shown());
}

TEST(RoomSessionPopup, TwentyFramesHoldOpensOnlyOnceHeldThatLongAndAReleaseStartsOver) {
  PopupRig rig(1);
  rig.Frames(19, 20, true, true);
  EXPECT_FALSE(rig.popup.shown());
  EXPECT_EQ(rig.popup.hold(), 19);
  rig.Frames(1, 20, false, false);
  EXPECT_EQ(rig.popup.hold(), 0) << "released: over";
  rig.Frames(19, 20, true, true);
  EXPECT_FALSE(rig.popup.shown());
  rig.Frames(1, 20, false, true);
  EXPECT_TRUE(rig.popup.shown()) << "the twentieth frame held";
  // Held on, the button neither closes nor reopens it.
  rig.Frames(30, 20, false, true);
  EXPECT_EQ(rig.menu.state(), RoomExtraMenu::kOpen);
}

TEST(RoomSessionPopup, AMemberEventPendingKeepsItShut) {
  PopupRig rig(1);
  rig.link.view.member_event_step = 3;
  rig.Frames(1, 1, true, true);
  EXPECT_FALSE(rig.popup.shown());
  rig.link.view.member_event_step = 0;
  rig.Frames(1, 1, true, true);
  EXPECT_TRUE(rig.popup.shown());
}

TEST(RoomSessionPopup, TheTrainingWaitsQuietCallerAndSidesRuleHoldTheButtonBack) {
  {
    PopupRig rig(1);
    rig.popup.set_training_wait(true);
    rig.Frames(1, 1, true, true, /*quiet=*/true);
    EXPECT_FALSE(rig.popup.shown()) << "a quiet caller reads no pad while the training wait runs";
    rig.Frames(1, 1, true, true, false, /*sides=*/true);
    EXPECT_FALSE(rig.popup.shown()) << "only with left or right held";
    rig.Frames(1, 1, true, true, false, true, 4);
    EXPECT_TRUE(rig.popup.shown());
  }
  {
    PopupRig rig(1);
    rig.Frames(1, 1, true, true, false, /*sides=*/true);
    EXPECT_TRUE(rig.popup.shown()) << "the sides rule is the training wait's";
  }
}

TEST(RoomSessionPopup, ALeaveChosenCarriesTheOwnersOrTheGuestsReasonOrNoneInTheTrainingWait) {
  struct Case {
    int32_t local;
    bool training, quiet;
    bool leaves;
    int32_t reason;
  };
  const Case cases[] = {
      {1, false, false, true, kPopupLeaveReasonGuest},
      {0, false, false, true, kPopupLeaveReasonOwner},
      {1, true, false, true, 0},
      {1, false, true, false, 0},
  };
  for (const Case& c : cases) {
    PopupRig rig(c.local);
    rig.popup.set_training_wait(c.training);
    // Opened (a quiet caller cannot call it up: opened as a loud one).
    rig.Frames(1, 1, true, true, false, c.training, c.training ? 4 : 5);
    rig.Frames(12, 1, false, false, c.quiet);
    // Up from the owner's first item goes round to leaving, the last; the
    // guest's is two down, past the room's settings.
    scene::MenuPad step;
    step.entered = c.local == 0 ? 8 : 2;
    rig.Frames(1, 1, false, false, c.quiet, false, 5, step);
    if (c.local != 0) rig.Frames(1, 1, false, false, c.quiet, false, 5, step);
    rig.dialogs.answer = 1;
    scene::MenuPad decide;
    decide.decide = true;
    rig.Frames(1, 1, false, false, c.quiet, false, 5, decide);
    const int32_t action = rig.Frames(2, 1, false, false, c.quiet);
    EXPECT_EQ(action, kExtraLeave) << c.local << c.training << c.quiet;
    int32_t reason = -1;
    EXPECT_EQ(rig.popup.TakeLeave(&reason), c.leaves) << c.local << c.training << c.quiet;
    if (c.leaves) {
      EXPECT_EQ(reason, c.reason) << c.local << c.training;
    }
    EXPECT_FALSE(rig.popup.TakeLeave(&reason)) << "once";
  }
}

// ---------------------------------------------------------------- pictures

class RoomExtraPicture : public gfx::GfxDeviceTest {
 protected:
  // The sheets the room's screen and its windows draw from.
  static std::vector<int32_t> RoomSheets() { return {1, 2, 3, 10, 11, 15, 20, 26}; }
  // The network menu's tables; what their loading said shows on a failure.
  static void LoadTables(NetworkMenuTables* tables) {
    testing::internal::CaptureStderr();
    const bool loaded = tables->LoadAll();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << said;
  }
  // The shared dialog's messages and their key names.
  static void LoadDialogTexts(online::CNetworkCommonDialog* shared) {
    ASSERT_TRUE(shared->NetDialogTable_Load());
    ASSERT_TRUE(shared->NetDialogKeys_Load());
  }
  // Past the screen's opening frames, its input taken.
  static void Settle(RoomScreen& screen) {
    for (int32_t i = 0; i < 30; ++i) screen.Step(scene::MenuInput());
  }
};

TEST_F(RoomExtraPicture, TheOwnersMenuAndTheQuestionAboutAGuest) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load(RoomSheets()));
  NetworkMenuTables tables;
  ASSERT_NO_FATAL_FAILURE(LoadTables(&tables));
  online::CNetworkCommonDialog shared;
  ASSERT_NO_FATAL_FAILURE(LoadDialogTexts(&shared));
  SharedRoomDialogs dialogs(shared, 1200, 0);
  // The question's window and its "Yes" and "No" are the system window's.
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  online::CNetLobbyInfo settings;
  std::snprintf(settings.name, sizeof settings.name, "%s", "Aki's room");
  FakeLink link;
  link.view = RoomOfThree(0);
  RoomScreen screen(link, &kit.set, nullptr);
  screen.EnableExtraMenu(dialogs, &tables);
  screen.Start({0, 1}, 0, 0, settings);
  Settle(screen);
  screen.Step(scene::MenuInput(), true);
  for (int32_t i = 0; i < 20; ++i) screen.Step(scene::MenuInput());
  ASSERT_NE(screen.extra_menu(), nullptr);
  ASSERT_EQ(screen.extra_menu()->state(), RoomExtraMenu::kOpen);
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_extra_menu.png");

  scene::MenuInput press;
  press.all.decide = true;
  scene::MenuInput down;
  down.all.entered = 2;
  // Down from the member list past the training, the room's settings and
  // their change to the member actions.
  screen.Step(down);
  screen.Step(down);
  screen.Step(down);
  screen.Step(down);
  screen.Step(press);
  for (int32_t i = 0; i < 15; ++i) screen.Step(scene::MenuInput());
  screen.Step(down);
  screen.Step(down);
  screen.Step(press);
  for (int32_t i = 0; i < 20; ++i) screen.Step(scene::MenuInput());
  ASSERT_TRUE(screen.extra_menu()->member_window().dialog_open());
  EXPECT_EQ(screen.extra_menu()->member_window().target_slot(), 2);
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_extra_kick.png");
  EXPECT_TRUE(link.removals.empty());
  shared.Close();
  scene::SysWindowTextures_Release();
}

// The entry notice over a training, as the member it asks sees it: the
// message slid in, alone (the training's battle is under it in the game).
TEST_F(RoomExtraPicture, TheEntryNoticeAsksForThePlayersTurn) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load(RoomSheets()));
  FakeLink link;
  link.view = RoomOfThree(1);
  RoomScreen screen(link, &kit.set, nullptr);
  screen.Start({0, 1}, 0, 1, online::CNetLobbyInfo());
  Settle(screen);
  link.view.training = true;
  screen.Step(scene::MenuInput());
  ASSERT_TRUE(screen.TakeTrainingDue());
  for (int32_t i = 0; i < 40; ++i) {
    screen.StepTraining(scene::MenuInput(), false, false);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    screen.DrawTraining();
  }
  ASSERT_EQ(screen.entry_notice()->state(), RoomEntryNotice::kAsk);
  kit.ExpectPicture([&] { screen.DrawTraining(); }, [&] { return RenderScreen(); }, "net_room_entry_notice.png");
}

// The owner's offer as the guest it was made to sees it: the message slid
// in over the room, then, answered, its dialog.
TEST_F(RoomExtraPicture, TheOwnersOfferAsTheGuestSeesItThenItsDialog) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load(RoomSheets()));
  online::CNetworkCommonDialog shared;
  ASSERT_NO_FATAL_FAILURE(LoadDialogTexts(&shared));
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  SharedRoomDialogs dialogs(shared, 1200, 0);
  online::CNetLobbyInfo settings;
  std::snprintf(settings.name, sizeof settings.name, "%s", "Aki's room");
  FakeLink link;
  link.view = RoomOfThree(1);
  RoomScreen screen(link, &kit.set, nullptr);
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.Start({0, 1}, 0, 1, settings);
  Settle(screen);
  link.view.owner_offer = 0;
  // Drawn each frame, as the game does: the message's text slides in as
  // it is drawn.
  for (int32_t i = 0; i < 40; ++i) {
    screen.Step(scene::MenuInput());
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    screen.Draw();
  }
  ASSERT_TRUE(screen.owner_notice()->running());
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_owner_offer.png");
  scene::MenuInput up;
  up.all.direction = 8;
  screen.Step(up, true);
  for (int32_t i = 0; i < 40; ++i) screen.Step(scene::MenuInput());
  ASSERT_TRUE(screen.owner_notice()->dialog_open());
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_owner_offer_dialog.png");
  shared.Close();
  scene::SysWindowTextures_Release();
}

// The room's log in the member list's place, as guest 1 sees it after the
// owner greeted the room; then the chat window over the room.
TEST_F(RoomExtraPicture, TheLogInTheMemberListsPlaceThenTheChatWindow) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load(RoomSheets()));
  online::CNetworkCommonDialog shared;
  ASSERT_NO_FATAL_FAILURE(LoadDialogTexts(&shared));
  SharedRoomDialogs dialogs(shared, 1200, 0);
  online::CNetLobbyInfo settings;
  std::snprintf(settings.name, sizeof settings.name, "%s", "Aki's room");
  FakeLink link;
  link.view = RoomOfThree(1);
  RoomScreen screen(link, &kit.set, nullptr);
  screen.set_log_clock([](netwidgets::NetLogTime* t) {
    t->valid = true;
    t->hour = 21;
    t->minute = 5;
  });
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.Start({0, 1}, 0, 1, settings);
  ASSERT_TRUE(screen.chat().messages_loaded) << "the game's message table";
  Settle(screen);
  link.incoming = {{0, 0, 0}, {2, 2, 2}};
  screen.Step(scene::MenuInput(), false, false, true);
  for (int32_t i = 0; i < 40; ++i) screen.Step(scene::MenuInput());
  ASSERT_TRUE(screen.chat().log_shown);
  ASSERT_EQ(screen.chat().log.RowCount(), 3);
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_log_shown.png");
  screen.Step(scene::MenuInput(), false, true);
  for (int32_t i = 0; i < 10; ++i) screen.Step(scene::MenuInput());
  ASSERT_EQ(screen.chat().window.state(), RoomChoiceWindow::kChoosing);
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_chat.png");
  shared.Close();
}

// The room setting window over the room, as a guest sees the owner's
// settings.
TEST_F(RoomExtraPicture, TheRoomSettingWindowAsAGuestSeesIt) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load(RoomSheets()));
  NetworkMenuTables tables;
  ASSERT_NO_FATAL_FAILURE(LoadTables(&tables));
  online::CNetworkCommonDialog shared;
  SharedRoomDialogs dialogs(shared, 1200, 0);
  FakeLink link;
  link.view = RoomOfThree(1);
  std::snprintf(link.view.settings.name, sizeof link.view.settings.name, "%s", "Aki's room");
  int32_t values[kCreateRows] = {0, 0, 0, 2, 1, 2, 2, 6, 2, 2, 1, 5, 1, 1, 1, 5};
  FillRuleWordsFromCreateMenu(values, &link.view.settings);
  RoomScreen screen(link, &kit.set, nullptr);
  screen.EnableExtraMenu(dialogs, &tables);
  screen.Start({0, 1}, 0, 1, link.view.settings);
  Settle(screen);
  screen.Step(scene::MenuInput(), true);
  for (int32_t i = 0; i < 15; ++i) screen.Step(scene::MenuInput());
  scene::MenuInput press, down;
  press.all.decide = true;
  down.all.entered = 2;
  // Down past the training onto the room's settings.
  screen.Step(down);
  screen.Step(press);
  for (int32_t i = 0; i < 15; ++i) screen.Step(scene::MenuInput());
  ASSERT_EQ(screen.extra_menu()->setting_window().zoom().state, RoomZoomWindow::kOpen);
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_settings.png");
}

// The owner's setting change, the order row stepped on.
TEST_F(RoomExtraPicture, TheOwnersSettingChange) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load(RoomSheets()));
  NetworkMenuTables tables;
  ASSERT_NO_FATAL_FAILURE(LoadTables(&tables));
  online::CNetworkCommonDialog shared;
  SharedRoomDialogs dialogs(shared, 1200, 0);
  FakeLink link;
  link.view = RoomOfThree(0);
  int32_t values[kCreateRows] = {0, 0, 0, 2, 1, 2, 2, 6, 2, 2, 1, 5, 1, 1, 1, 5};
  FillRuleWordsFromCreateMenu(values, &link.view.settings);
  RoomScreen screen(link, &kit.set, nullptr);
  screen.EnableExtraMenu(dialogs, &tables);
  screen.Start({0, 1}, 0, 1, link.view.settings);
  Settle(screen);
  screen.Step(scene::MenuInput(), true);
  for (int32_t i = 0; i < 15; ++i) screen.Step(scene::MenuInput());
  scene::MenuInput down, right, decide;
  down.all.entered = 2;
  right.all.entered = 6;
  decide.all.decide = true;
  // Down past the training and the room's settings to their change.
  screen.Step(down);
  screen.Step(down);
  screen.Step(down);
  screen.Step(decide);
  for (int32_t i = 0; i < 15; ++i) screen.Step(scene::MenuInput());
  for (int32_t i = 0; i < 6; ++i) screen.Step(down);
  screen.Step(right);
  ASSERT_TRUE(screen.extra_menu()->setting_change().open());
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_setting_change.png");
}

TEST_F(RoomExtraPicture, TheRoomsAskToTrainAsTheWatcherSeesIt) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load(RoomSheets()));
  online::CNetworkCommonDialog shared;
  ASSERT_NO_FATAL_FAILURE(LoadDialogTexts(&shared));
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  SharedRoomDialogs dialogs(shared, 1200, 0);
  online::CNetLobbyInfo settings;
  std::snprintf(settings.name, sizeof settings.name, "%s", "Aki's room");
  FakeLink link;
  link.view = RoomOfThree(2);
  RoomScreen screen(link, &kit.set, nullptr);
  screen.EnableExtraMenu(dialogs, nullptr);
  screen.Start({0, 1}, 0, 1, settings);
  Settle(screen);
  link.view.training_ask = true;
  for (int32_t i = 0; i < 20; ++i) screen.Step(scene::MenuInput());
  ASSERT_TRUE(screen.training_dialog_open());
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_room_training_ask.png");
  EXPECT_TRUE(link.answers.empty());
  shared.Close();
  scene::SysWindowTextures_Release();
}

}  // namespace room_extra_test
}  // namespace netmenu
