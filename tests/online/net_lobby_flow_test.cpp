// The lobby match flow in-process, over a fake online side with the demo
// data set's dialog table: the failure kinds and their messages, the
// direct-match flag that finishes without a word, the matching search's
// results, the lobby select menu's kinds and results (an outside join, a
// cancel, a process close), and the set-up records' counter test and
// rating.
#include <gtest/gtest.h>

#include <vector>

#include "core/game_file.h"
#include "netmenu/net_lobby_flow.h"
#include "online/network_dialog.h"
#include "scene/scene_dlg.h"

namespace netmenu {
namespace lobby_flow_test {

struct FakeLink : NetLobbyLink {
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

  online::CNetworkCommonDialog dialog;
  LobbySelectWorld world;
  int32_t setting = 0, join_frames = 3, busy_frames = 0, drops = 0, resets = 0, leaves = 0;
  bool join_fails = false;
  std::vector<int32_t> joins;
  std::vector<bool> searches;
  LobbyMatchingView matching;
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

struct Rig {
  FakeLink link;
  Quiet sounds;
  NetLobbyFlow flow{link, NetRootMenuLook{}, sounds};
  bool Frame(const scene::MenuInput& in = scene::MenuInput{}) { return flow.Step(in); }
  // Opens the lobby and picks panel row `row`.
  void Pick(int32_t option, int32_t row) {
    flow.BeginLobby(option);
    Frame();
    ASSERT_EQ(flow.state(), NetLobbyFlow::kSelect);
    Frame();
    for (int32_t i = 0; i < row; ++i) {
      Frame(Pad(2, false, false));
      Frame();
    }
    Frame(Pad(0, true, false));
  }
  int RunOut(int n = 600) {
    for (int i = 0; i < n; ++i)
      if (!Frame()) return i + 1;
    return -1;
  }
  void Answer() {
    scene::CSceneMessageDlg* w = link.dialog.window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 60 && w->state != scene::kDlgOpen; ++i) link.dialog.Tick();
    w->Finish();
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
      {1, false, {10, 2, 0}, 3, 24, 3},
      {0, false, {10, 2, 0}, 3, 188, 3},
      {0, false, {10, 3, 0}, 3, 189, 3},
      {0, false, {10, 6, 0}, 3, 21, 3},
      {0, false, {3, 0, -997}, 4, 193, 3},
      {1, false, {3, 0, -123}, 5, 18, 3},
      {1, true, {10, 2, 0}, 3, 0, 2},
      {0, true, {3, 0, -997}, 4, 0, 2},
      {0, true, {10, 0, 0}, 3, 0, 2},
  };
  for (const Case& c : cases) {
    Rig r;
    r.flow.set_direct_match(c.direct);
    r.Pick(c.option, kLobbyOptionList);
    ASSERT_EQ(r.flow.state(), NetLobbyFlow::kJoining);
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
  flow.Step({});
  flow.Step(Pad(0, true, false));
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
      {"cancel", -1, {}, CLobbySelectMenu::kCancelled, -1},
      {"back", 3, {}, CLobbySelectMenu::kSecondChoice, 0},
      {"direct", kLobbyOptionDirect, {}, CLobbySelectMenu::kFirstChoice, 2},
      {"room", kLobbyOptionRoom, {}, CLobbySelectMenu::kFirstChoice, 0},
      {"outside join", -2, {true, false, 0}, CLobbySelectMenu::kLeftForJoin, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    r.flow.BeginLobby(1);
    r.Frame();
    r.Frame();
    if (c.row == -2) {
      r.link.world = c.world;
      r.Frame();
      r.Frame();
    } else if (c.row == -1) {
      r.Frame(Pad(0, false, true));
    } else {
      for (int32_t i = 0; i < c.row; ++i) {
        r.Frame(Pad(2, false, false));
        r.Frame();
      }
      r.Frame(Pad(0, true, false));
    }
    EXPECT_TRUE(r.flow.select_menu().done()) << c.what;
    EXPECT_EQ(r.flow.select_menu().result(), c.result) << c.what;
    if (c.finish >= 0) {
      EXPECT_EQ(r.flow.state(), NetLobbyFlow::kFinished) << c.what;
      EXPECT_EQ(r.flow.finish_code(), c.finish) << c.what;
    } else {
      // A cancelled panel is failure kind 1, with its dialog.
      EXPECT_EQ(r.flow.state(), NetLobbyFlow::kErrorDialog) << c.what;
      EXPECT_EQ(r.flow.fail_kind(), 1);
      EXPECT_EQ(r.link.dialog.current_message(), 18);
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
