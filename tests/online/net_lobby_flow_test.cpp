// The lobby match flow in-process, over a fake online side with the demo
// data set's dialog table: the failure kinds and their messages, the
// direct-match flag that finishes without a word, the matching search's
// results, the way back after a battle (the battle entry notice's results:
// the next opponent, a broken-off battle's notice, a lost session), a
// decline or an opponent gone before the start, the session's reset, the
// lobby's music, the lobby select menu's kinds and results (an outside
// join, a cancel, a process close), and the set-up records' counter test
// and rating.
#include <gtest/gtest.h>

#include <vector>

#include "core/game_file.h"
#include "netmenu/net_first_entry.h"
#include "netmenu/net_lobby_curtain.h"
#include "netmenu/net_lobby_room_search.h"
#include "netmenu/net_lobby_flow.h"
#include "netmenu/net_sub_screens.h"
#include "online/battle_entry_notice.h"
#include "online/network_dialog.h"
#include "save/save_data_network.h"
#include "scene/scene_dlg.h"

namespace netmenu {
namespace lobby_flow_test {

struct FakeLink : NetLobbyLink, online::BattleEntryHost {
  FakeLink() {
    core::SetDataRoot(GAME_DATA_ROOT);
    EXPECT_TRUE(dialog.NetDialogTable_Load());
  }
  online::CNetworkCommonDialog& Dialog() override { return dialog; }
  LobbySelectWorld World() override { return world; }
  void DropLobbyJoin() override {
    world.join_pending = false;
    ++drops;
  }
  int32_t MatchSettingValue() override { return setting; }
  void StartLobbyJoin(int32_t option) override { joins.push_back(option); }
  bool UpdateLobbyJoin() override { return join_frames-- > 0; }
  bool LobbyJoinFailed() override { return join_fails; }
  void BeginMatchingSearch(bool restart) override { searches.push_back(restart); }
  LobbyMatchingView Matching() override { return matching; }
  bool IsNetworkTaskBusy() override { return busy_frames-- > 0; }
  void ResetNetworkSession() override { ++resets; }
  void LeaveNetworkSession() override { ++leaves; }
  online::NetBattleEntry& BattleEntry() override { return entry; }
  bool OnlineBattleBegun() override { return battle_begun; }
  int32_t OwnGrade() override { return grade; }
  void SetMatchConditions(const LobbyConditions& c) override { asked.push_back(c); }
  // A pick at hand unless a test takes it away.
  bool TakeDirectMatchPick() override {
    ++pick_takes;
    const bool fresh = picked;
    if (picks_once) picked = false;
    return fresh;
  }
  // The battle entry's host over the same dialog.
  bool NoticeWordSet() override { return false; }
  int32_t OnlineMode() override { return 1; }
  int32_t OnlineSubMode() override { return 2; }
  int32_t StoredMessageId() override { return 0; }
  int32_t BattleWaitState() override { return wait_state; }
  bool BattleFlag() override { return false; }
  void ResetBattleWaitValues() override {}
  void StepBorrowed() override {}
  void ClearDialogBusy() override {}
  void OpenDialog(int32_t message, int32_t layer) override { dialog.Open(message, layer, 0); }
  bool StepDialog() override { return dialog.Tick(); }
  int32_t DialogAnswer() override { return dialog.IsCancelled() ? 2 : 1; }
  bool DialogIsTextWindow() override { return false; }

  online::CNetworkCommonDialog dialog;
  online::NetBattleEntry entry{*this};
  int32_t wait_state = 0;
  bool battle_begun = false;
  LobbySelectWorld world;
  int32_t setting = 0, join_frames = 3, busy_frames = 0, drops = 0, resets = 0, leaves = 0;
  bool join_fails = false;
  std::vector<int32_t> joins;
  std::vector<bool> searches;
  LobbyMatchingView matching;
  int32_t grade = 0;
  std::vector<LobbyConditions> asked;
  bool picked = true, picks_once = false;
  int32_t pick_takes = 0;
};

struct Quiet : netwidgets::MenuSounds {
  void PlayNormal(int32_t) override {}
};

scene::MenuInput Pad(uint8_t direction, bool decide, bool cancel) {
  scene::MenuInput in;
  if (direction != 0) in.all.direction = direction;
  in.all.decide = decide;
  in.all.cancel = cancel;
  return in;
}

// Starts the open panel once it takes input (its start row, the choices
// as they are) and steps it through its closing fade: false when it never
// took input or never closed.
bool StartPanel(NetLobbyFlow& flow) {
  for (int i = 0; i < 20 && flow.select_menu().panel().state() != MatchConditionMenu::kActive; ++i)
    flow.Step(scene::MenuInput{});
  if (flow.select_menu().panel().state() != MatchConditionMenu::kActive) return false;
  flow.Step(Pad(0, true, false));
  for (int i = 0; i < 10 && flow.state() == NetLobbyFlow::kSelect; ++i) flow.Step(scene::MenuInput{});
  return flow.state() != NetLobbyFlow::kSelect;
}

NetRootMenuLook LookWith(FirstEntryLevel* entry, save::CSaveDataNetwork* saved) {
  NetRootMenuLook look;
  look.first_entry = entry;
  look.conditions = saved;
  return look;
}

struct Rig {
  FakeLink link;
  Quiet sounds;
  FirstEntryLevel first_entry;
  save::CSaveDataNetwork saved;
  NetLobbyFlow flow{link, LookWith(&first_entry, &saved), sounds};
  bool Frame(const scene::MenuInput& in = scene::MenuInput{}) { return flow.Step(in); }
  // Opens the lobby and starts its panel with `option` on its "match
  // with" row: down to it, right `option` times, back up to the start row.
  void Pick(int32_t option, int32_t row) {
    flow.BeginLobby(option);
    Frame();
    ASSERT_EQ(flow.state(), NetLobbyFlow::kSelect);
    ASSERT_TRUE(PanelActive());
    if (row > 0) {
      Frame(Pad(2, false, false));
      Frame();
      for (int32_t i = 0; i < row; ++i) {
        Frame(Pad(6, false, false));
        Frame();
      }
      Frame(Pad(8, false, false));
      Frame();
    }
    Frame(Pad(0, true, false));
    // The panel closes over its fade before it answers.
    for (int i = 0; i < 10 && flow.state() == NetLobbyFlow::kSelect; ++i) Frame();
  }
  // Frames until the panel takes input (at most 20).
  bool PanelActive() {
    for (int i = 0; i < 20 && flow.select_menu().panel().state() != MatchConditionMenu::kActive; ++i) Frame();
    return flow.select_menu().panel().state() == MatchConditionMenu::kActive;
  }
  int RunOut(int n = 600) {
    for (int i = 0; i < n; ++i)
      if (!Frame()) return i + 1;
    return -1;
  }
  void Answer(bool cancel = false) {
    scene::CSceneMessageDlg* w = link.dialog.window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 60 && w->state != scene::kDlgOpen; ++i) link.dialog.Tick();
    // The window's own answer ids: 2 its positive choice, 1 the negative.
    w->answer = cancel ? 1 : 2;
    w->Finish();
  }
  // Frames until the flow is in `state` (at most n); false if it never is.
  bool RunTo(int32_t state, int n = 200, const scene::MenuInput& in = scene::MenuInput{}) {
    for (int i = 0; i < n && flow.state() != state; ++i) Frame(in);
    return flow.state() == state;
  }
  // A lobby whose match was made: the flow finished with code 1.
  void MatchMade(int32_t option) {
    link.matching = {9, 0, 0};
    Pick(option, kLobbyOptionList);
    ASSERT_GT(RunOut(), 0);
    ASSERT_EQ(flow.finish_code(), 1);
    link.matching = {};
    link.join_frames = 3;
  }
};

TEST(NetLobbyFlow, FailureKindsNameTheirMessages) {
  struct Case {
    int32_t kind, error, option, message;
  };
  const Case cases[] = {
      {1, 0, 1, 18},     {1, 0, 0, 187},    {2, 0, 1, 18},     {5, 0, 0, 187},    {3, -995, 1, 24},
      {3, -995, 0, 188}, {3, -994, 1, 25},  {3, -994, 0, 189}, {3, -993, 0, 19},  {3, -992, 1, 20},
      {3, -991, 0, 21},  {3, -990, 0, 22},  {3, -996, 0, 18},  {4, 0, 0, 193},    {6, 0, 0, 104},
      {7, 0, 1, 105},    {9, 0, 0, 69},     {8, 0, 0, 26},     {0, 0, 0, 26},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LobbyFailureMessage(c.kind, c.error, c.option), c.message) << c.kind << " " << c.error;
}

TEST(NetLobbyFlow, SearchFailuresOpenTheirDialogOrFinishAtOnceForADirectMatch) {
  struct Case {
    int32_t option;
    bool direct;
    LobbyMatchingView matching;
    int32_t fail_kind, message, finish;
  };
  const Case cases[] = {
      // Result 2 is -995, 3 is -994; -997 is the join's own failure.
      // A failure of a known kind resumes the lobby after its dialog (-1).
      {1, false, {10, 2, 0}, 3, 24, -1},
      {0, false, {10, 2, 0}, 3, 188, -1},
      {0, false, {10, 3, 0}, 3, 189, -1},
      {0, false, {10, 6, 0}, 3, 21, -1},
      {0, false, {3, 0, -997}, 4, 193, 3},
      {1, false, {3, 0, -123}, 5, 18, 3},
      {1, true, {10, 2, 0}, 3, 0, 2},
      {0, true, {3, 0, -997}, 4, 0, 2},
      {0, true, {10, 0, 0}, 3, 0, 2},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Pick(c.option, c.direct ? kLobbyOptionDirect : kLobbyOptionList);
    ASSERT_EQ(r.flow.state(), NetLobbyFlow::kJoining);
    EXPECT_EQ(r.flow.direct_match(), c.direct);
    EXPECT_EQ(r.link.joins, std::vector<int32_t>{c.option});
    r.link.matching = c.matching;
    for (int i = 0; i < 20 && r.flow.state() != NetLobbyFlow::kSearch; ++i) r.Frame();
    ASSERT_EQ(r.flow.state(), NetLobbyFlow::kSearch);
    for (int i = 0; i < 5 && r.flow.state() == NetLobbyFlow::kSearch; ++i) r.Frame();
    EXPECT_EQ(r.flow.fail_kind(), c.fail_kind) << c.matching.result << " " << c.matching.error;
    if (c.direct) {
      // No dialog: the flow is over at once.
      EXPECT_EQ(r.flow.state(), NetLobbyFlow::kFinished);
      EXPECT_FALSE(r.link.dialog.IsActive());
    } else {
      ASSERT_EQ(r.flow.state(), NetLobbyFlow::kErrorDialog);
      EXPECT_EQ(r.link.dialog.current_message(), c.message) << c.matching.result << " " << c.matching.error;
      r.Answer();
      if (c.finish < 0) {
        // The battle entry's notice: the lobby's next opponent is offered.
        EXPECT_TRUE(r.RunTo(NetLobbyFlow::kEntryWait, 20)) << c.matching.result;
        EXPECT_EQ(r.link.dialog.current_message(), 14);
        EXPECT_EQ(r.flow.fail_kind(), 0);
        continue;
      }
      EXPECT_GT(r.RunOut(), 0);
    }
    EXPECT_EQ(r.flow.finish_code(), c.finish);
    EXPECT_GE(r.link.leaves, 1);
  }
}

TEST(NetLobbyFlow, AFailedJoinAndAMatchMade) {
  {
    Rig r;
    r.link.join_fails = true;
    r.Pick(1, kLobbyOptionList);
    for (int i = 0; i < 10; ++i) r.Frame();
    ASSERT_EQ(r.flow.state(), NetLobbyFlow::kErrorDialog);
    EXPECT_EQ(r.flow.fail_kind(), 2);
    EXPECT_EQ(r.link.dialog.current_message(), 18);
  }
  {
    // The matching state in session: a match, code 1.
    Rig r;
    r.link.matching = {9, 0, 0};
    r.Pick(0, kLobbyOptionList);
    EXPECT_GT(r.RunOut(), 0);
    EXPECT_EQ(r.flow.finish_code(), 1);
    EXPECT_EQ(r.link.searches, std::vector<bool>{false});
  }
  {
    // Nobody answered (result 7): the search starts again as a restart.
    Rig r;
    r.link.matching = {10, 7, 0};
    r.Pick(0, kLobbyOptionList);
    for (int i = 0; i < 10; ++i) r.Frame();
    ASSERT_GE(r.link.searches.size(), 2u);
    EXPECT_FALSE(r.link.searches[0]);
    EXPECT_TRUE(r.link.searches[1]);
    r.link.matching = {9, 0, 0};
    EXPECT_GT(r.RunOut(), 0);
    EXPECT_EQ(r.flow.finish_code(), 1);
  }
}

// With the menu's curtain given, the lobby list raises it (sub-screen 2)
// and a match made fades the screen out through it first: the flow ends
// once the curtain has faded, not on the frame the match was agreed.
TEST(NetLobbyFlow, AMatchFromTheLobbyListLeavesThroughTheCurtainsFade) {
  FakeLink link;
  Quiet sounds;
  LobbyCurtainScreen curtain;
  NetworkSubScreenSwitch sub_screens(nullptr, &curtain);
  sub_screens.MakeReady();
  NetLobbyFlow flow{link, NetRootMenuLook{}, sounds, nullptr, nullptr, nullptr, &sub_screens};
  link.matching = {9, 0, 0};
  flow.BeginLobby(0);
  flow.Step(scene::MenuInput{});
  ASSERT_TRUE(StartPanel(flow));
  EXPECT_EQ(sub_screens.state(), kSubRoomMember);
  EXPECT_TRUE(sub_screens.IsDone(kSubRequestRoomMember)) << "the curtain is up";
  int frames_in_search = 0;
  int frames = 0;
  for (; frames < 200 && flow.Step(scene::MenuInput{}); ++frames)
    if (flow.state() == NetLobbyFlow::kSearch && flow.search_step() == 3) ++frames_in_search;
  EXPECT_EQ(flow.finish_code(), 1);
  EXPECT_EQ(curtain.curtain().state(), ScreenCurtain::kFadedOut);
  EXPECT_GE(frames_in_search, ScreenFadePart::kFadeFrames) << "the fade runs before the match leaves";
  EXPECT_EQ(sub_screens.state(), kSubRoomMember) << "the black screen stays up";
}

TEST(LobbyCurtain, ALiftEndsLiftedAndAFadeBlacksTheScreenOut) {
  struct Case {
    const char* name;
    bool lift, fade;
    int32_t end;
    bool faded;
  };
  const Case cases[] = {
      {"lift", true, false, ScreenCurtain::kLifted, false},
      {"fade", false, true, ScreenCurtain::kFadedOut, true},
      // Both together only lift: reported lifted, nothing faded.
      {"both", true, true, ScreenCurtain::kLifted, false},
  };
  for (const Case& c : cases) {
    LobbyCurtainScreen screen;
    screen.Open(1, 3);
    ASSERT_EQ(screen.state(), LobbyCurtainScreen::kCurtain) << c.name;
    screen.Update();
    ASSERT_EQ(screen.curtain().state(), ScreenCurtain::kShown) << c.name;
    if (c.lift) screen.curtain().RequestLift();
    if (c.fade) screen.curtain().RequestFade();
    bool fading_seen = false;
    for (int i = 0; i < 40 && !screen.curtain().Done(); ++i) {
      screen.Update();
      fading_seen = fading_seen || screen.curtain().fader().state() == ScreenFadePart::kFading;
    }
    EXPECT_EQ(screen.curtain().state(), c.end) << c.name;
    EXPECT_EQ(fading_seen, c.faded) << c.name;
    EXPECT_EQ(screen.curtain().fader().state() == ScreenFadePart::kFaded, c.faded) << c.name;
    EXPECT_FALSE(screen.done()) << "a curtain never finishes by itself";
  }
  // Any other opening kind leaves the screen shut.
  LobbyCurtainScreen other;
  other.Open(1, 2);
  EXPECT_EQ(other.state(), LobbyCurtainScreen::kOff);
}

struct TrainingButton : SearchTrainingLink {
  bool TrainingAsked() override {
    ++asks;
    return pushed;
  }
  bool pushed = false;
  int32_t asks = 0;
};

// The training button while the search waits: the flow hands the menu
// back (Step false) still searching, is asked no more, and goes on with
// the search when stepped from under the training, to a match. Pushed
// before the search, it is not asked at all. A search stopped under the
// training joins the lobby again, with no dialog over the battle.
TEST(NetLobbyFlow, TheSearchGoesOnUnderATrainingAndJoinsAgainOnceStopped) {
  Rig r;
  TrainingButton button;
  NetLobbyFlow flow{r.link, NetRootMenuLook{}, r.sounds, nullptr, &button};
  button.pushed = true;
  flow.BeginLobby(1);
  flow.Step({});
  ASSERT_TRUE(StartPanel(flow));
  ASSERT_EQ(flow.state(), NetLobbyFlow::kJoining);
  EXPECT_EQ(button.asks, 0) << "asked only while the search waits";
  int frames = 0;
  while (flow.Step({}) && ++frames < 20) {
  }
  EXPECT_EQ(flow.state(), NetLobbyFlow::kSearch);
  EXPECT_TRUE(flow.training_asked());
  EXPECT_EQ(button.asks, 1);
  EXPECT_TRUE(flow.Step({})) << "stepped again, it searches on";
  EXPECT_EQ(button.asks, 1);
  r.link.matching = {9, 0, 0};
  for (int i = 0; i < 5 && flow.Step({}); ++i) {
  }
  EXPECT_EQ(flow.finish_code(), 1);
  // Finished (or stopped), the search joins again: no dialog opens.
  r.link.dialog.Close();
  ASSERT_TRUE(flow.RejoinSearch());
  EXPECT_EQ(flow.state(), NetLobbyFlow::kJoining);
  EXPECT_EQ(r.link.joins, (std::vector<int32_t>{1, 1}));
  EXPECT_FALSE(r.link.dialog.IsActive());
  // On the panel it is the player's to choose, not the training's.
  flow.BeginLobby(0);
  flow.Step({});
  EXPECT_FALSE(flow.RejoinSearch());
  EXPECT_FALSE(flow.training_asked()) << "a new lobby forgets the ask";
  // Back from the match found under the training, the training is over:
  // the menu does not leave for it again.
  {
    r.link.matching = {};
    NetLobbyFlow after{r.link, NetRootMenuLook{}, r.sounds, nullptr, &button};
    after.BeginLobby(1);
    after.Step({});
    ASSERT_TRUE(StartPanel(after));
    for (int i = 0; i < 20 && after.Step({}); ++i) {
    }
    ASSERT_TRUE(after.training_asked());
    after.ResumeAfterBattle(0);
    EXPECT_FALSE(after.training_asked());
  }
}

// Back from the lobby's battle: the battle entry notice decides.
TEST(NetLobbyFlow, BackFromTheBattleTheEntryNoticeDecidesWhereTheLobbyGoes) {
  struct Case {
    const char* what;
    int32_t kind, wait_state;
    bool cancel;       // the player's answer to the entry's dialog
    int32_t message;   // the entry's dialog, -1 none
    int32_t state;     // where the flow goes
  };
  const Case cases[] = {
      // Played out: no dialog of the entry, the next opponent is offered.
      {"played out", 0, 0, false, -1, NetLobbyFlow::kEntryWait},
      // Broken off: a notice first (the first side's message), then the
      // panel; a "no" to it offers the next opponent instead.
      {"broken off", 0, 4, false, 55, NetLobbyFlow::kBackToList},
      {"broken off, no", 0, 4, true, 55, NetLobbyFlow::kEntryWait},
      // The session lost: its notice, then the flow ends once left.
      {"session lost", 1, 0, false, 69, NetLobbyFlow::kLeaving},
      {"service lost", 2, 0, true, 67, NetLobbyFlow::kLeaving},
      // No notice asked: the panel.
      {"no notice", online::kEntryNoDialog, 0, false, -1, NetLobbyFlow::kBackToList},
  };
  for (const Case& c : cases) {
    Rig r;
    r.MatchMade(0);
    r.link.wait_state = c.wait_state;
    const int32_t leaves = r.link.leaves;
    r.flow.ResumeAfterBattle(c.kind);
    EXPECT_GT(r.link.leaves, leaves) << c.what;
    if (c.message >= 0) {
      ASSERT_EQ(r.flow.state(), NetLobbyFlow::kBattleEntry) << c.what;
      EXPECT_EQ(r.link.dialog.current_message(), c.message) << c.what;
      r.Frame();
      EXPECT_EQ(r.flow.state(), NetLobbyFlow::kBattleEntry) << c.what << ": waits for the answer";
      r.Answer(c.cancel);
    }
    ASSERT_TRUE(r.RunTo(c.state, 10)) << c.what << ": in " << r.flow.state();
    if (c.state == NetLobbyFlow::kEntryWait) {
      EXPECT_EQ(r.link.dialog.current_message(), 14) << c.what;
    }
    if (c.state == NetLobbyFlow::kLeaving) {
      r.link.busy_frames = 3;
      EXPECT_EQ(r.RunOut(), 4) << c.what << ": the leave ends first";
      EXPECT_EQ(r.flow.finish_code(), 3) << c.what;
    }
    if (c.state == NetLobbyFlow::kBackToList) {
      EXPECT_TRUE(r.RunTo(NetLobbyFlow::kSelect)) << c.what << ": the panel again";
      EXPECT_EQ(r.flow.option(), 0);
    }
  }
  // The next opponent: accepted, the same lobby kind is joined again and
  // searched; a cancel on the entering pad goes back to the panel instead.
  for (const bool cancel : {false, true}) {
    Rig r;
    r.MatchMade(1);
    r.flow.ResumeAfterBattle(0);
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kEntryWait, 5));
    if (cancel) {
      r.Frame(Pad(0, false, true));
      EXPECT_EQ(r.flow.state(), NetLobbyFlow::kBackToList);
      EXPECT_TRUE(r.RunTo(NetLobbyFlow::kSelect));
      EXPECT_EQ(r.link.joins, std::vector<int32_t>{1});
      continue;
    }
    r.Answer();
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kDialogResult, 5));
    EXPECT_EQ(r.flow.dialog_result(), 1);
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kJoining, 5));
    EXPECT_EQ(r.link.joins, (std::vector<int32_t>{1, 1}));
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kSearch, 10));
    EXPECT_EQ(r.link.searches, (std::vector<bool>{false, true}));
  }
}

// A decline on the matching screen (the session gives up) and an opponent
// gone before the start (a link closed) each say so and offer the next
// opponent; an opponent gone from the lobby before any match is the
// join's failure and ends the flow after its dialog.
TEST(NetLobbyFlow, ADeclineOrAnOpponentGoneBeforeTheStartResumesTheLobby) {
  struct Case {
    const char* what;
    LobbyMatchingView matching;
    int32_t message;
    bool resumes;
  };
  const Case cases[] = {
      {"declined", {10, 4, 0}, 19, true},
      {"gone at the start", {10, 5, 0}, 20, true},
      {"gone once linked", {10, 6, 0}, 21, true},
      {"gone from the lobby", {3, 0, -997}, 193, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Pick(0, kLobbyOptionList);
    r.link.matching = c.matching;
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kErrorDialog, 20)) << c.what;
    EXPECT_EQ(r.link.dialog.current_message(), c.message) << c.what;
    r.link.matching = {};
    r.Answer();
    if (!c.resumes) {
      EXPECT_GT(r.RunOut(), 0) << c.what;
      EXPECT_EQ(r.flow.finish_code(), 3) << c.what;
      continue;
    }
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kEntryWait, 5)) << c.what;
    r.Answer();
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kSearch, 20)) << c.what;
    EXPECT_EQ(r.link.joins, (std::vector<int32_t>{0, 0})) << c.what;
  }
}

// The search's own ends: no opponent joins the lobby again; an end that
// matched elsewhere joins afresh through the join sequence; a failed
// rejoin tries the lobby list once more; a cancel while it waits goes
// back to the panel.
TEST(NetLobbyFlow, TheSearchsEndsJoinAgainOrGoBack) {
  {
    Rig r;
    r.Pick(0, kLobbyOptionList);
    r.link.matching = {10, 0, 0};
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kDialogResult, 20));
    EXPECT_EQ(r.flow.dialog_result(), 1);
    r.link.matching = {};
    r.link.join_frames = 3;
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kSearch, 20));
    EXPECT_EQ(r.link.joins, (std::vector<int32_t>{0, 0}));
  }
  {
    Rig r;
    r.Pick(1, kLobbyOptionList);
    r.link.matching = {10, 1, 0};
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kDialogResult, 20));
    EXPECT_EQ(r.flow.dialog_result(), 2);
    r.link.matching = {};
    r.link.join_frames = 3;
    r.link.join_fails = true;
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kRejoining, 5));
    EXPECT_EQ(r.link.joins, (std::vector<int32_t>{1, 1}));
    // The rejoin fails: the lobby list once more, whose failure is the
    // join's error.
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kJoining, 10));
    r.link.join_frames = 3;
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kErrorDialog, 10));
    EXPECT_EQ(r.flow.fail_kind(), 2);
    EXPECT_EQ(r.link.joins, (std::vector<int32_t>{1, 1, 1}));
  }
  {
    Rig r;
    r.Pick(0, kLobbyOptionList);
    r.link.matching = {10, 0, 0};
    r.link.busy_frames = 1000;
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kDialogResult, 20));
    r.Frame();
    EXPECT_EQ(r.flow.state(), NetLobbyFlow::kDialogResult) << "the leave is waited for";
    r.Frame(Pad(0, false, true));
    EXPECT_EQ(r.flow.state(), NetLobbyFlow::kBackToList);
    EXPECT_EQ(r.link.joins, std::vector<int32_t>{0});
  }
}

// A broken session resets everything and ends with code 2 once the leave
// is done; a direct match comes back by its fade; a direct match whose
// battle never began goes back to the panel.
TEST(NetLobbyFlow, TheSessionsResetAndTheDirectMatchsWayBack) {
  {
    Rig r;
    r.Pick(0, kLobbyOptionList);
    r.link.busy_frames = 2;
    const int32_t resets = r.link.resets;
    r.flow.RestartSession();
    EXPECT_EQ(r.flow.state(), NetLobbyFlow::kSessionReset);
    EXPECT_GT(r.link.resets, resets);
    EXPECT_EQ(r.RunOut(), 3);
    EXPECT_EQ(r.flow.finish_code(), 2);
  }
  {
    Rig r;
    r.MatchMade(0);
    r.flow.set_direct_match(true);
    r.link.battle_begun = true;
    r.flow.ResumeAfterBattle(0);
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kEntryWait, 5));
    r.Answer();
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kFade, 10));
    EXPECT_GT(r.RunOut(), 0);
    EXPECT_EQ(r.flow.finish_code(), 2);
  }
  {
    Rig r;
    r.MatchMade(0);
    r.flow.set_direct_match(true);
    r.flow.ResumeAfterBattle(0);
    EXPECT_EQ(r.flow.state(), NetLobbyFlow::kBackToList);
  }
}

// The panel's direct match searches at once with no dialog and no lobby
// list; a failure finishes at once with code 2 and its kind; a match made
// leaves like any other; a later lobby list is not direct; a session lost
// on the way back from a direct match's battle is torn down whole.
TEST(NetLobbyFlow, ADirectMatchSearchesAtOnceAndEndsSilentlyOnAFailure) {
  {
    Rig r;
    r.link.join_fails = true;
    r.Pick(1, kLobbyOptionDirect);
    EXPECT_EQ(r.flow.state(), NetLobbyFlow::kJoining);
    EXPECT_EQ(r.flow.select_kind(), 2);
    EXPECT_TRUE(r.flow.direct_match());
    EXPECT_EQ(r.link.joins, std::vector<int32_t>{1});
    EXPECT_FALSE(r.link.dialog.IsActive()) << "no dialog over the join";
    EXPECT_GT(r.RunOut(), 0);
    EXPECT_EQ(r.flow.finish_code(), 2);
    EXPECT_EQ(r.flow.fail_kind(), 2);
    EXPECT_FALSE(r.link.dialog.IsActive()) << "the owner tells it";
  }
  {
    Rig r;
    r.link.matching = {9, 0, 0};
    r.Pick(0, kLobbyOptionDirect);
    EXPECT_GT(r.RunOut(), 0);
    EXPECT_EQ(r.flow.finish_code(), 1);
    // Back from its battle the session is gone: its notice, then the
    // session reset whole (state 18) rather than the lobby's leave.
    r.flow.ResumeAfterBattle(1);
    ASSERT_EQ(r.flow.state(), NetLobbyFlow::kBattleEntry);
    EXPECT_EQ(r.link.dialog.current_message(), 69);
    r.Answer();
    ASSERT_TRUE(r.RunTo(NetLobbyFlow::kSessionReset, 10)) << r.flow.state();
    EXPECT_GT(r.RunOut(), 0);
    EXPECT_EQ(r.flow.finish_code(), 2);
    // The lobby list the next time is not a direct match (the ranked
    // panel: the casual one remembers the direct match).
    r.link.matching = {};
    r.Pick(1, kLobbyOptionList);
    EXPECT_FALSE(r.flow.direct_match());
    EXPECT_EQ(r.flow.select_kind(), 0);
  }
}

// A direct match without a fighter picked leaves for the character select
// with its lobby search begun (no failure, no dialog): stepped from under
// the select it joins the lobby and there waits, the matching (which
// carries the pick) not begun; back with the pick the matching begins in
// the lobby it joined. A join that fails under the select is the direct
// match's failure, told once the select is back; a select left without a
// pick gives the search up and tears its session down.
TEST(NetLobbyFlow, ADirectMatchSearchesWhileItsFighterIsPickedAndMatchesOnceItIs) {
  Rig r;
  r.link.picked = false;
  r.Pick(1, kLobbyOptionDirect);
  EXPECT_TRUE(r.flow.leaves_for_pick());
  EXPECT_EQ(r.flow.state(), NetLobbyFlow::kJoining);
  EXPECT_EQ(r.flow.fail_kind(), 0);
  EXPECT_TRUE(r.flow.direct_match());
  EXPECT_EQ(r.flow.select_kind(), 2);
  EXPECT_EQ(r.link.joins, std::vector<int32_t>{1}) << "the search begins before the pick";
  EXPECT_FALSE(r.link.dialog.IsActive()) << "no dialog over the join";
  // Under the select: the join's frames, then in the lobby it waits.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(r.flow.StepUnderPick()) << i;
  EXPECT_TRUE(r.flow.searches_under_pick());
  EXPECT_TRUE(r.link.searches.empty()) << "no matching before the pick";
  // The select gave its pick: back in the menu the matching begins.
  r.link.picked = true;
  r.link.picks_once = true;
  ASSERT_TRUE(r.flow.ResumeAfterPick());
  EXPECT_FALSE(r.flow.leaves_for_pick());
  EXPECT_FALSE(r.flow.StepUnderPick()) << "the menu steps it again";
  EXPECT_TRUE(r.Frame());
  EXPECT_EQ(r.flow.state(), NetLobbyFlow::kSearch);
  EXPECT_EQ(r.link.searches.size(), 1u);
  EXPECT_EQ(r.link.joins, std::vector<int32_t>{1}) << "joined once";
  EXPECT_FALSE(r.flow.ResumeAfterPick()) << "resumed once";
  {
    Rig f;
    f.link.picked = false;
    f.link.join_fails = true;
    f.Pick(0, kLobbyOptionDirect);
    for (int i = 0; i < 10 && f.flow.StepUnderPick(); ++i) {
    }
    EXPECT_EQ(f.flow.state(), NetLobbyFlow::kFinished);
    EXPECT_EQ(f.flow.finish_code(), 2);
    EXPECT_EQ(f.flow.fail_kind(), 2);
    EXPECT_TRUE(f.flow.ResumeAfterPick()) << "its owner says why";
    EXPECT_TRUE(f.link.searches.empty());
  }
  Rig again;
  again.link.picked = false;
  again.Pick(0, kLobbyOptionDirect);
  ASSERT_TRUE(again.flow.StepUnderPick());
  const int32_t resets = again.link.resets, leaves = again.link.leaves;
  EXPECT_FALSE(again.flow.ResumeAfterPick()) << "the select was left without a pick";
  EXPECT_FALSE(again.flow.leaves_for_pick());
  EXPECT_FALSE(again.flow.searches_under_pick());
  EXPECT_EQ(again.flow.state(), NetLobbyFlow::kIdle);
  EXPECT_EQ(again.link.resets, resets + 1);
  EXPECT_EQ(again.link.leaves, leaves + 1);
  EXPECT_TRUE(again.link.searches.empty());
}

// The lobby kind's rooms as a fake online side finds them: rows named by
// the table, one of them maybe the player's own.
struct FakeRooms : LobbyRoomLink {
  void StartRoomSearch(int32_t option) override { searches.push_back(option); }
  bool UpdateRoomSearch() override { return search_frames-- > 0; }
  int32_t RoomsFound(LobbyListTable* table, bool own[kLobbyListSlots]) override {
    *table = LobbyListTable{};
    for (int32_t i = 0; i < kLobbyListSlots; ++i) own[i] = false;
    for (size_t i = 0; i < names.size(); ++i) {
      table->entries[i].id = static_cast<int32_t>(i);
      table->entries[i].SetName(names[i]);
      own[i] = static_cast<int32_t>(i) == own_room;
    }
    table->count = static_cast<int32_t>(names.size());
    return failed ? -1 : table->count;
  }
  // The picked room's check: `unknown` frames of an unknown ping, then
  // `check`.
  int32_t CanJoin(int32_t room) override {
    checked.push_back(room);
    return unknown-- > 0 ? kJoinPingUnknown : check;
  }
  void JoinRoom(int32_t room) override { joined.push_back(room); }
  // The buttons of the next frame, then none.
  LobbyRoomButtons Buttons() override {
    const LobbyRoomButtons b = buttons;
    buttons = LobbyRoomButtons{};
    return b;
  }
  LobbyRoomButtons buttons;
  std::vector<const char*> names;
  int32_t check = kJoinable, unknown = 0;
  std::vector<int32_t> checked;
  int32_t own_room = -1, search_frames = 2;
  bool failed = false;
  std::vector<int32_t> searches, joined;
};

// Frames until the room choice is in `state`, a window's question answered
// with yes on the way (at most n frames).
bool RoomSearchTo(LobbyRoomSearch& rooms, online::CNetworkCommonDialog& dialog, int32_t state,
                  const scene::MenuInput& in = scene::MenuInput{}, int n = 200) {
  for (int i = 0; i < n && rooms.state() != state; ++i) {
    rooms.Step(in);
    scene::CSceneMessageDlg* w = dialog.window();
    if (w != nullptr && dialog.IsActive() && w->state == scene::kDlgOpen) {
      w->answer = 2;
      w->Finish();
    }
  }
  return rooms.state() == state;
}

// The room choice: nothing found or only the own room read their message
// and leave; the own room cannot be picked (its message, the list again);
// another is handed over; cancel on the list or while searching leaves.
TEST(LobbyRoomSearch, TheRoomsFoundAreListedAndOnlyAnothersRoomIsHandedOver) {
  struct Case {
    const char* what;
    std::vector<const char*> names;
    int32_t own;
    bool failed;
    int32_t message;  // the first message after the search, -1 the list
  };
  const Case cases[] = {
      {"nothing found", {}, -1, false, kMsgRoomChoiceNoneFound},
      {"a failed search", {"Ayumi"}, -1, true, kMsgRoomChoiceNoneFound},
      {"only the own", {"Me"}, 0, false, kMsgRoomChoiceNoneUsable},
  };
  for (const Case& c : cases) {
    FakeLink link;
    Quiet sounds;
    FakeRooms found;
    found.names = c.names;
    found.own_room = c.own;
    found.failed = c.failed;
    LobbyRoomSearch rooms(found, link.dialog, LobbyListLook{}, sounds);
    rooms.Start(1, nullptr);
    EXPECT_EQ(found.searches, std::vector<int32_t>{1}) << c.what;
    EXPECT_EQ(link.dialog.current_message(), kMsgRoomChoiceSearching) << c.what;
    ASSERT_TRUE(RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kNoRoom)) << c.what;
    EXPECT_EQ(link.dialog.current_message(), c.message) << c.what;
    ASSERT_TRUE(RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kLeft)) << c.what;
    EXPECT_EQ(rooms.result(), LobbyRoomSearch::kLeftSearch) << c.what;
    EXPECT_TRUE(found.joined.empty()) << c.what;
  }
  // The own room first, another second.
  FakeLink link;
  Quiet sounds;
  FakeRooms found;
  found.names = {"Me", "Ayumi"};
  found.own_room = 0;
  LobbyRoomSearch rooms(found, link.dialog, LobbyListLook{}, sounds);
  rooms.Start(0, nullptr);
  ASSERT_TRUE(RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kList));
  EXPECT_EQ(rooms.table().Count(), 2);
  for (int i = 0; i < 40 && rooms.screen().state() != LobbyScreen::kListActive; ++i) rooms.Step({});
  ASSERT_EQ(rooms.screen().state(), LobbyScreen::kListActive);
  rooms.Step(Pad(0, true, false));
  EXPECT_EQ(rooms.state(), LobbyRoomSearch::kRefused);
  EXPECT_EQ(link.dialog.current_message(), kMsgRoomChoiceOwn);
  ASSERT_TRUE(RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kList));
  for (int i = 0; i < 40 && rooms.screen().state() != LobbyScreen::kListActive; ++i) rooms.Step({});
  ASSERT_EQ(rooms.screen().state(), LobbyScreen::kListActive);
  rooms.Step(Pad(2, false, false));
  rooms.Step({});
  rooms.Step(Pad(0, true, false));
  EXPECT_EQ(rooms.state(), LobbyRoomSearch::kHandedOver);
  EXPECT_EQ(rooms.result(), LobbyRoomSearch::kRoomChosen);
  EXPECT_EQ(rooms.room(), 1);
  EXPECT_EQ(link.dialog.current_message(), kMsgRoomChoiceJoining);
  // Cancel on the list, and while it searches, leaves.
  for (const bool while_searching : {false, true}) {
    LobbyRoomSearch again(found, link.dialog, LobbyListLook{}, sounds);
    found.search_frames = while_searching ? 100 : 2;
    again.Start(0, nullptr);
    if (!while_searching) {
      ASSERT_TRUE(RoomSearchTo(again, link.dialog, LobbyRoomSearch::kList));
      for (int i = 0; i < 40 && again.screen().state() != LobbyScreen::kListActive; ++i) again.Step({});
    }
    again.Step(Pad(0, false, true));
    ASSERT_TRUE(RoomSearchTo(again, link.dialog, LobbyRoomSearch::kLeft)) << while_searching;
    EXPECT_EQ(again.result(), LobbyRoomSearch::kLeftSearch);
  }
}

// On the list the first face button turns the rows to what each room
// asks and back; start searches again (message 15) and lists what that
// search found; back confirms the leave first: the searching message,
// whose answer comes back to the list and whose cancel leaves 20 frames
// later. Start on the notice that only the own room was found searches
// again too.
TEST(LobbyRoomSearch, TheListsInfoSearchAgainAndLeaveAfterAConfirmation) {
  FakeLink link;
  Quiet sounds;
  FakeRooms found;
  found.names = {"Ayumi", "Bo"};
  LobbyRoomSearch rooms(found, link.dialog, LobbyListLook{}, sounds);
  const auto to_active_list = [&] {
    if (!RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kList)) return false;
    for (int i = 0; i < 40 && rooms.screen().state() != LobbyScreen::kListActive; ++i) rooms.Step({});
    return rooms.screen().state() == LobbyScreen::kListActive;
  };
  rooms.Start(1, nullptr);
  ASSERT_TRUE(to_active_list());
  EXPECT_FALSE(rooms.info_shown());
  found.buttons.info = true;
  rooms.Step({});
  EXPECT_TRUE(rooms.info_shown());
  found.buttons.info = true;
  rooms.Step({});
  EXPECT_FALSE(rooms.info_shown());
  // Search again: the same lobby kind, another answer listed.
  found.names = {"Chie"};
  found.buttons.search_again = true;
  rooms.Step({});
  EXPECT_EQ(rooms.state(), LobbyRoomSearch::kSearchingAgain);
  EXPECT_EQ(link.dialog.current_message(), kMsgRoomChoiceSearchingAgain);
  EXPECT_EQ(found.searches, (std::vector<int32_t>{1, 1}));
  ASSERT_TRUE(to_active_list());
  EXPECT_EQ(rooms.table().Count(), 1);
  EXPECT_STREQ(rooms.table().entries[0].name, "Chie");
  // Back: the confirmation; its answer stays.
  found.buttons.leave = true;
  rooms.Step({});
  EXPECT_EQ(rooms.state(), LobbyRoomSearch::kConfirmLeave);
  EXPECT_EQ(link.dialog.current_message(), kMsgRoomChoiceLeave);
  ASSERT_TRUE(to_active_list());
  EXPECT_EQ(rooms.result(), LobbyRoomSearch::kRunning);
  // Back, then cancel: left 20 frames on.
  found.buttons.leave = true;
  rooms.Step({});
  ASSERT_EQ(rooms.state(), LobbyRoomSearch::kConfirmLeave);
  rooms.Step(Pad(0, false, true));
  EXPECT_EQ(rooms.state(), LobbyRoomSearch::kLeaveAnswered);
  for (int i = 0; i < LobbyRoomSearch::kLeaveAnswerFrames - 1; ++i) rooms.Step({});
  EXPECT_EQ(rooms.state(), LobbyRoomSearch::kLeaveAnswered) << "the answer is heard first";
  ASSERT_TRUE(RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kLeft));
  EXPECT_EQ(rooms.result(), LobbyRoomSearch::kLeftSearch);
  EXPECT_TRUE(found.joined.empty());
  // Only the own room: start looks again, and another's room is listed.
  FakeRooms mine;
  mine.names = {"Me"};
  mine.own_room = 0;
  LobbyRoomSearch own(mine, link.dialog, LobbyListLook{}, sounds);
  own.Start(0, nullptr);
  for (int i = 0; i < 20 && own.state() != LobbyRoomSearch::kNoRoom; ++i) own.Step({});
  ASSERT_EQ(own.state(), LobbyRoomSearch::kNoRoom);
  EXPECT_EQ(link.dialog.current_message(), kMsgRoomChoiceNoneUsable);
  mine.names = {"Me", "Dai"};
  mine.buttons.search_again = true;
  own.Step({});
  EXPECT_EQ(own.state(), LobbyRoomSearch::kSearchingAgain);
  ASSERT_TRUE(RoomSearchTo(own, link.dialog, LobbyRoomSearch::kList));
  EXPECT_EQ(own.table().Count(), 2);
}

// A picked room is checked before it is handed over: a ping its maker
// asks for is waited for (three seconds at most), a connection too weak
// for the maker or a ratio over its limit refuses it with the lobby kinds'
// messages, and the list comes back.
TEST(LobbyRoomSearch, APickedRoomWaitsForItsPingAndIsRefusedWhenItsMakerWouldNotMeetThePlayer) {
  struct Case {
    const char* what;
    int32_t unknown, check;
    std::vector<int32_t> messages;  // after the pick, in order
    bool handed_over;
  };
  const Case cases[] = {
      {"joinable", 0, kJoinable, {kMsgRoomChoiceJoining}, true},
      {"its ping after a while", 30, kJoinable, {kMsgRoomChoicePingWait, kMsgRoomChoiceJoining}, true},
      {"too far", 0, kJoinTooFar, {kMsgRoomChoiceTooFar}, false},
      {"too far once measured", 5, kJoinTooFar, {kMsgRoomChoicePingWait, kMsgRoomChoiceTooFar}, false},
      {"over the ratio limit", 0, kJoinOverRatio, {kMsgRoomChoiceOverRatio}, false},
      {"no ping in three seconds", 1000, kJoinable, {kMsgRoomChoicePingWait, kMsgRoomChoicePingTimeOut}, false},
  };
  for (const Case& c : cases) {
    FakeLink link;
    Quiet sounds;
    FakeRooms found;
    found.names = {"Ayumi", "Bo"};
    found.unknown = c.unknown;
    found.check = c.check;
    LobbyRoomSearch rooms(found, link.dialog, LobbyListLook{}, sounds);
    rooms.Start(0, nullptr);
    ASSERT_TRUE(RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kList)) << c.what;
    for (int i = 0; i < 40 && rooms.screen().state() != LobbyScreen::kListActive; ++i) rooms.Step({});
    ASSERT_EQ(rooms.screen().state(), LobbyScreen::kListActive) << c.what;
    rooms.Step(Pad(2, false, false));
    rooms.Step({});
    rooms.Step(Pad(0, true, false));
    std::vector<int32_t> said = {link.dialog.current_message()};
    int frames = 0;
    for (; frames < 400 && rooms.state() == LobbyRoomSearch::kPingWait; ++frames) {
      rooms.Step({});
      if (link.dialog.current_message() != said.back()) said.push_back(link.dialog.current_message());
    }
    EXPECT_EQ(said, c.messages) << c.what;
    EXPECT_EQ(found.checked.front(), 1) << c.what << ": the second room, by its search index";
    if (c.unknown >= LobbyRoomSearch::kPingWaitFrames) {
      EXPECT_EQ(frames, LobbyRoomSearch::kPingWaitFrames + 1) << c.what;
    } else if (c.unknown > 0) {
      EXPECT_EQ(frames, c.unknown) << c.what << ": checked again every frame";
    }
    if (c.handed_over) {
      EXPECT_EQ(rooms.state(), LobbyRoomSearch::kHandedOver) << c.what;
      EXPECT_EQ(rooms.result(), LobbyRoomSearch::kRoomChosen) << c.what;
      EXPECT_EQ(rooms.room(), 1) << c.what;
      continue;
    }
    EXPECT_EQ(rooms.state(), LobbyRoomSearch::kRefused) << c.what;
    EXPECT_EQ(rooms.result(), LobbyRoomSearch::kRunning) << c.what;
    ASSERT_TRUE(RoomSearchTo(rooms, link.dialog, LobbyRoomSearch::kList)) << c.what << ": the list again";
    EXPECT_TRUE(found.joined.empty()) << c.what;
  }
}

// The panel's room choice in the flow: the room handed over is joined and
// searched in; leaving the list opens the panel again.
TEST(NetLobbyFlow, TheRoomChoiceJoinsThePickedRoomOrComesBackToThePanel) {
  for (const bool pick : {true, false}) {
    FakeLink link;
    Quiet sounds;
    FakeRooms found;
    found.names = {"Ayumi"};
    NetLobbyFlow flow{link, NetRootMenuLook{}, sounds, nullptr, nullptr, nullptr, nullptr, &found};
    flow.BeginLobby(1);
    flow.Step({});
    // The panel's "match with" row to a room, then its start row.
    for (int i = 0; i < 20 && flow.select_menu().panel().state() != MatchConditionMenu::kActive; ++i) flow.Step({});
    for (const uint8_t d : {2, 6, 8}) {
      flow.Step(Pad(d, false, false));
      flow.Step({});
    }
    ASSERT_TRUE(StartPanel(flow));
    ASSERT_EQ(flow.state(), NetLobbyFlow::kRoomSearch);
    EXPECT_EQ(flow.select_kind(), 1);
    LobbyRoomSearch& rooms = *flow.room_search();
    for (int i = 0; i < 60 && rooms.screen().state() != LobbyScreen::kListActive; ++i) flow.Step({});
    ASSERT_EQ(rooms.screen().state(), LobbyScreen::kListActive);
    flow.Step(pick ? Pad(0, true, false) : Pad(0, false, true));
    if (pick) {
      flow.Step({});
      EXPECT_EQ(found.joined, std::vector<int32_t>{0});
      EXPECT_EQ(flow.state(), NetLobbyFlow::kRoomJoining);
      for (int i = 0; i < 10 && flow.state() == NetLobbyFlow::kRoomJoining; ++i) flow.Step({});
      EXPECT_EQ(flow.state(), NetLobbyFlow::kSearch);
      // They fight; back from the battle the next opponent is another
      // room: the room choice searches and lists them again.
      link.matching = {9, 0, 0};
      for (int i = 0; i < 20 && flow.state() != NetLobbyFlow::kFinished; ++i) flow.Step({});
      ASSERT_EQ(flow.finish_code(), 1);
      link.matching = {};
      flow.ResumeAfterBattle(0);
      for (int i = 0; i < 60 && flow.state() != NetLobbyFlow::kRoomSearch; ++i) {
        flow.Step({});
        // The next opponent's message is read.
        scene::CSceneMessageDlg* w = link.dialog.window();
        if (flow.state() == NetLobbyFlow::kEntryWait && w != nullptr && w->state == scene::kDlgOpen) {
          w->answer = 2;
          w->Finish();
        }
      }
      ASSERT_EQ(flow.state(), NetLobbyFlow::kRoomSearch);
      EXPECT_EQ(flow.select_kind(), 1);
      EXPECT_EQ(found.searches, (std::vector<int32_t>{1, 1}));
      EXPECT_EQ(link.dialog.current_message(), kMsgRoomChoiceSearching);
      EXPECT_EQ(link.joins.size(), 0u) << "no lobby of the list joined";
    } else {
      for (int i = 0; i < 60 && flow.state() == NetLobbyFlow::kRoomSearch; ++i) flow.Step({});
      EXPECT_EQ(flow.state(), NetLobbyFlow::kSelect);
      EXPECT_TRUE(found.joined.empty());
    }
  }
}

// The lobby's music: loaded first when another one plays, the panel
// waiting for it.
TEST(NetLobbyFlow, TheLobbysMusicIsLoadedFirstWhenAnotherPlays) {
  struct Music : LobbyMusic {
    bool MustChange() override { return change; }
    bool Start() override {
      ++starts;
      return true;
    }
    bool Poll() override { return --frames > 0; }
    bool change = false;
    int starts = 0, frames = 4;
  };
  for (const bool change : {false, true}) {
    FakeLink link;
    Quiet sounds;
    Music music;
    music.change = change;
    NetLobbyFlow flow{link, NetRootMenuLook{}, sounds, nullptr, nullptr, &music};
    flow.BeginLobby(0);
    EXPECT_EQ(flow.state(), change ? NetLobbyFlow::kLoadMusic : NetLobbyFlow::kOpenSelect);
    EXPECT_EQ(music.starts, change ? 1 : 0);
    int frames = 0;
    while (flow.state() != NetLobbyFlow::kSelect && frames < 20) {
      flow.Step(scene::MenuInput{});
      ++frames;
    }
    EXPECT_EQ(frames, change ? 5 : 1);
  }
}

TEST(NetLobbyFlow, SelectMenuKindsAndResults) {
  // The panel's menu kind from the setting value.
  struct KindCase {
    int32_t value, kind;
  };
  for (const KindCase c : {KindCase{0, 0}, KindCase{7, 7}, KindCase{8, 8}, KindCase{9, 9}, KindCase{10, 8},
                           KindCase{-1, 8}, KindCase{255, 8}}) {
    Rig r;
    r.link.setting = c.value;
    r.flow.BeginLobby(0);
    r.Frame();
    EXPECT_TRUE(r.flow.select_menu().kind().valid);
    EXPECT_EQ(r.flow.select_menu().kind().kind, c.kind) << c.value;
  }
  struct Case {
    const char* what;
    int32_t row;     // -1: cancel
    LobbySelectWorld world;
    int32_t result;  // of the menu
    int32_t finish;  // the flow's code, -1 still running
  };
  const Case cases[] = {
      {"cancel: back", -1, {}, CLobbySelectMenu::kSecondChoice, 0},
      {"direct: searching", kLobbyOptionDirect, {}, CLobbySelectMenu::kFirstChoice, -1},
      {"room", kLobbyOptionRoom, {}, CLobbySelectMenu::kFirstChoice, 0},
      {"outside join", -2, {true, false, 0}, CLobbySelectMenu::kLeftForJoin, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    if (c.row >= 0) {
      r.Pick(1, c.row);
    } else {
      r.flow.BeginLobby(1);
      r.Frame();
      ASSERT_TRUE(r.PanelActive());
      if (c.row == -2) {
        r.link.world = c.world;
        r.Frame();
        r.Frame();
      } else {
        r.Frame(Pad(0, false, true));
      }
    }
    EXPECT_TRUE(r.flow.select_menu().done()) << c.what;
    EXPECT_EQ(r.flow.select_menu().result(), c.result) << c.what;
    if (c.finish >= 0) {
      EXPECT_EQ(r.flow.state(), NetLobbyFlow::kFinished) << c.what;
      EXPECT_EQ(r.flow.finish_code(), c.finish) << c.what;
    } else {
      EXPECT_EQ(r.flow.state(), NetLobbyFlow::kJoining) << c.what;
    }
    // Only a started panel hands its conditions over, with its option.
    if (c.result == CLobbySelectMenu::kFirstChoice) {
      ASSERT_EQ(r.link.asked.size(), 1u) << c.what;
      EXPECT_EQ(r.link.asked[0].match_with, c.row) << c.what;
    } else {
      EXPECT_TRUE(r.link.asked.empty()) << c.what;
    }
  }
  // An outside join while a lobby match runs or a battle began with a side
  // only drops the join; the menu goes on.
  for (const LobbySelectWorld world : {LobbySelectWorld{true, true, 0}, LobbySelectWorld{true, false, 1}}) {
    Rig r;
    r.flow.BeginLobby(0);
    r.Frame();
    r.link.world = world;
    r.Frame();
    r.Frame();
    EXPECT_FALSE(r.flow.select_menu().done());
    EXPECT_EQ(r.link.drops, 1);
    EXPECT_FALSE(r.link.world.join_pending);
  }
  // Closed by the process: result 5.
  Rig r;
  r.flow.BeginLobby(0);
  r.Frame();
  r.flow.select_menu().SetClosedByProcess();
  r.Frame();
  r.Frame();
  EXPECT_EQ(r.flow.select_menu().result(), CLobbySelectMenu::kProcessClosed);
  EXPECT_EQ(r.flow.finish_code(), 0);
}

// The panel's answer reaches the link before the lobby is joined: its
// rows, the first entry's level and the player's grade, which the grade
// rows hold; the choices are remembered per lobby kind for the next time.
TEST(NetLobbyFlow, ThePanelHandsItsConditionsAndTheLevelToTheLinkAndRemembersThem) {
  Rig r;
  r.first_entry.level = 4;
  r.link.grade = 3;
  r.Pick(1, kLobbyOptionRoom);
  ASSERT_EQ(r.link.asked.size(), 1u);
  const LobbyConditions& c = r.link.asked[0];
  EXPECT_EQ(c.match_with, kLobbyOptionRoom);
  EXPECT_EQ(c.level, 4);
  EXPECT_EQ(c.own_grade, 3);
  EXPECT_LE(c.lowest_grade, 3);
  EXPECT_GE(c.highest_grade, 3);
  const GradeWindow w = LobbyGradeWindow(c);
  EXPECT_EQ(w.low, 3);
  EXPECT_EQ(w.high, 3);
  // The ranked lobby opens on the room again; the casual one has its own.
  r.flow.BeginLobby(1);
  r.Frame();
  EXPECT_EQ(r.flow.select_menu().panel().choice(1), kLobbyOptionRoom);
  r.flow.BeginLobby(0);
  r.Frame();
  EXPECT_EQ(r.flow.select_menu().panel().choice(1), kLobbyOptionList);
}

TEST(NetLobbyFlow, TheGradeWindowOfEachLevelAndTheRows) {
  struct Case {
    int32_t grade, level, lowest, highest, low, high;
  };
  const Case cases[] = {
      {3, 0, 0, 9, 0, 9}, {3, 2, 0, 9, 2, 4}, {3, 4, 0, 9, 3, 3}, {0, 2, 0, 9, 0, 1}, {9, 2, 0, 9, 8, 9},
      {3, 0, 2, 4, 2, 4}, {3, 2, 3, 9, 3, 4}, {3, 0, 5, 9, 3, 9}, {3, 0, 0, 1, 0, 3}, {-1, 4, 0, 9, 0, 0},
  };
  for (const Case& k : cases) {
    LobbyConditions c;
    c.own_grade = k.grade;
    c.level = k.level;
    c.lowest_grade = k.lowest;
    c.highest_grade = k.highest;
    const GradeWindow w = LobbyGradeWindow(c);
    EXPECT_EQ(w.low, k.low) << k.grade << " " << k.level << " " << k.lowest << ".." << k.highest;
    EXPECT_EQ(w.high, k.high) << k.grade << " " << k.level << " " << k.lowest << ".." << k.highest;
  }
}

TEST(NetLobbyFlow, CounterTestRatingAndMatchValue) {
  struct Counter {
    uint64_t x, y;
    bool pass;
  };
  for (const Counter c : {Counter{19, 50, false}, Counter{20, 50, true}, Counter{39, 200, false},
                          Counter{40, 200, true}, Counter{0, 0, false}, Counter{0, 500, false},
                          Counter{20, 99, true}, Counter{19, 100, false}, Counter{20, 100, true}}) {
    EXPECT_EQ(LobbyCounterTest(c.x, c.y), c.pass) << c.x << "/" << c.y;
  }
  struct Rating {
    int32_t battles, character, random_field, rating, shown;
  };
  for (const Rating c : {Rating{7, 3, 0, 1500, -1}, Rating{8, 3, 0, 1500, 1500}, Rating{8, 39, -1, 1500, -1},
                         Rating{8, 39, 0, 1600, 1600}, Rating{0, 39, -1, 1500, -1}, Rating{100, 12, -5, 1400, 1400}}) {
    EXPECT_EQ(LobbyCharacterRating(c.battles, c.character, c.random_field, c.rating), c.shown)
        << c.battles << " " << c.character;
  }
  const int32_t values[] = {0, 4, 3, 2, 1};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(LobbyRoomMatchValue(i), values[i]);
  EXPECT_EQ(LobbyRoomMatchValue(5), 0);
  EXPECT_EQ(LobbyRoomMatchValue(-1), 0);
}

}  // namespace lobby_flow_test
}  // namespace netmenu
