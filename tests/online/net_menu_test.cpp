// The network menu (scene 49) in-process: its state machine over a fake
// online side and fake screens, the resource worker and its load steps, the
// menu music's choice, the exit record and where it leads, and the small
// records of the menus.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cards/net_board_card.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "netmenu/net_battle_room.h"
#include "netmenu/net_menu_online.h"
#include "netmenu/net_menu_records.h"
#include "netmenu/net_menu_screens.h"
#include "netmenu/net_menu_worker.h"
#include "netmenu/net_root_menu.h"
#include "netmenu/net_player_match_screen.h"
#include "netmenu/net_room_list.h"
#include "netmenu/network_menu.h"
#include "netmenu/network_menu_scene.h"
#include "netmenu/net_sub_screens.h"
#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_csv.h"
#include "netwidgets/net_illust.h"
#include "netwidgets/net_menu_loaders.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_widget_set.h"
#include "online/network_dialog.h"
#include "online/online_player_record.h"
#include "save/sys_save_data.h"
#include "scene/color_fade.h"
#include "scene/scene_control.h"
#include "support/demo_chara_files.h"
#include "support/net_menu_fakes.h"
#include "support/queued_quads.h"

namespace netmenu {
namespace menu_test {

// ---- fakes

struct FakeOnline : NetMenuOnline {
  // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
  // cannot be used in a constructor. A table that fails to load therefore marks the test failed
  // but lets it run on. The data root is set before the dialog's table is loaded.
  FakeOnline() {
    core::SetDataRoot(GAME_DATA_ROOT);
    EXPECT_TRUE(dialog.NetDialogTable_Load());
  }
  void UpdateFrame() override { ++frames; }
  bool SessionLost() override { return session_lost; }
  bool NetworkLost() override { return network_lost; }
  bool StorefrontLost() override { return storefront_lost; }
  int32_t FlowState() override { return flow_state; }
  // Starts the scripted flow from its first step. The counter is reset here and in BeginFlowEnd,
  // so the sign-in and the ending each take their full number of steps.
  void BeginSignIn() override {
    ++sign_ins;
    flow_state = 1;
    flow_steps = 0;
  }
  // Returns true while the flow still runs. With flow_steps_left at 3, the first two calls count
  // to 1 and 2 and return true, and the third falls through and finishes. Finishing turns state 1
  // into 4 and state 11 into 12. A count of 0 or less finishes on the first call. Later calls go
  // on returning false and change no finished state.
  bool StepFlow() override {
    if (flow_steps_left > 0 && ++flow_steps < flow_steps_left) return true;
    if (flow_state == 11) flow_state = 12;
    if (flow_state == 1) flow_state = 4;
    return false;
  }
  // A finished ending (state 12) reports 2 whatever flow_result holds. A test that sets
  // flow_result therefore scripts the sign-in's outcome without disturbing the flow's end.
  int32_t FlowResult() override { return flow_state == 12 ? 2 : flow_result; }
  void BeginFlowEnd() override {
    ++flow_ends;
    flow_state = 11;
    flow_steps = 0;
  }
  void DrawFlow() override {}
  online::CNetworkCommonDialog& Dialog() override { return dialog; }
  bool StartRecordUpload() override {
    ++uploads;
    return upload_starts;
  }
  // The post-decrement makes the default of 2 give true, true, then false. The counter keeps
  // falling below zero, so a later upload in the same test is finished at its first poll unless
  // upload_polls is set again.
  bool PollRecordUpload() override { return upload_polls-- > 0; }
  int32_t RecordUploadResult() override { return upload_result; }
  void EndRecordUpload() override { ++upload_ends; }
  bool IsSessionConnecting() override { return connecting; }
  void ResetAndLeaveSession() override { ++leaves; }
  bool IsTaskBusy() override { return task_busy; }
  bool InRoom() override { return in_room; }
  // Keeps each call's argument instead of a count, so a test can check at once how often the
  // leftovers were cleared and with which value.
  void ClearBattleLeftovers(bool finish) override { leftovers.push_back(finish); }
  bool LobbyJoinPending() override { return lobby_join; }
  std::string PlayerName() override { return "Tester"; }
  std::vector<bool> leftovers;

  online::CNetworkCommonDialog dialog;
  bool session_lost = false, network_lost = false, storefront_lost = false;
  int32_t flow_state = 0, flow_result = 0, flow_steps = 0, flow_steps_left = 3;
  int32_t sign_ins = 0, flow_ends = 0, uploads = 0, upload_ends = 0, leaves = 0, frames = 0;
  bool upload_starts = true;
  int32_t upload_polls = 2, upload_result = 0;
  bool connecting = false, task_busy = false, in_room = false, lobby_join = false;
};

// Scripted screens: opening or starting one only records the call, and a screen runs until the
// test says otherwise. The top menu ends through Choose, the other screens by clearing
// screen_running after setting screen_result. Those two fields are shared by all sub-screens, so a
// test that goes through several screens has to set them again.
struct FakeScreens : NetMenuScreens {
  void EnterMenu() override { ++entries; }
  // The old choice is left in place. It is harmless as long as top_running is true, since the menu
  // is then told that the top menu is still open.
  void OpenTopMenu(bool) override {
    ++top_opens;
    top_running = true;
  }
  bool UpdateTopMenu(const scene::MenuInput&) override { return top_running; }
  int32_t TopMenuChoice() override { return choice; }
  int32_t TopMenuData() override { return data; }
  void DrawTopMenu() override { ++top_draws; }
  // Each start is appended as a pair of screen and argument, so started.back() is the latest
  // request. Requests to close also arrive this way, with the argument -1.
  void StartScreen(NetScreen screen, int32_t arg) override { started.push_back({screen, arg}); }
  bool UpdateScreen(NetScreen, const scene::MenuInput&) override { return screen_running; }
  int32_t ScreenResult(NetScreen) override { return screen_result; }
  int32_t ScreenData(NetScreen) override { return data; }
  void DrawScreen(NetScreen) override {}
  void DrawCommon() override { ++common_draws; }
  // The top menu ends with a choice.
  void Choose(int32_t c) {
    choice = c;
    top_running = false;
  }

  bool top_running = false;
  int32_t entries = 0;
  int32_t top_opens = 0, choice = 0, data = 0, top_draws = 0, common_draws = 0;
  std::vector<std::pair<NetScreen, int32_t>> started;
  bool screen_running = true;
  int32_t screen_result = 1;
};

// Resource set that records what the worker asks for. The calls come from the worker's thread,
// hence the lock around the lists and the atomic profile count. Tests read the lists without the
// lock, so they have to wait for the worker to finish first.
struct CountingSet : NetMenuResourceSet {
  void ReleaseGroup(int32_t group) override {
    std::lock_guard<std::mutex> lock(mutex);
    released.push_back(group);
  }
  // The codes are appended over all runs of a worker and never cleared here, so a test that
  // compares the whole list needs a new set for each start it checks.
  void RunLoadSteps(const std::vector<int32_t>& list, uint8_t option_a) override {
    std::lock_guard<std::mutex> lock(mutex);
    steps.insert(steps.end(), list.begin(), list.end());
    last_option_a = option_a;
  }
  void ApplyActiveUserProfile() override { ++profiles; }
  std::mutex mutex;
  std::vector<int32_t> released, steps;
  uint8_t last_option_a = 0;
  std::atomic<int32_t> profiles{0};
};

// A thread maker that cannot make one.
bool NoThread(std::thread&, std::function<void()>) { return false; }

// Polls about once a millisecond, at most 5000 times, and returns at once in any state but
// running. A timeout is not reported here: the caller's next check of the worker or the menu shows
// it.
void WaitFinished(NetworkMenuWorker& w) {
  for (int i = 0; i < 5000 && w.state() == kWorkerRunning; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Members are built in the order of their declaration and destroyed in reverse. The set has to
// stand before the worker that uses it, and the online side, the screens and the worker before the
// menu that is given all three. The constructor resets the screen fade because it is shared by the
// whole process, and an earlier test may have left one running.
struct Rig {
  Rig() { scene::ScreenFade_Reset(); }
  FakeOnline online;
  FakeScreens screens;
  CountingSet set;
  NetworkMenuWorker worker{set};
  NetworkMenu menu{online, screens, worker};
  scene::MenuInput input;

  int32_t Frame() { return menu.Update(input); }
  // Frames until the state is `state` (at most n); the last result.
  int32_t RunTo(int32_t state, int n = 600) {
    int32_t r = 0;
    // No frame runs when the menu is in the wanted state already, and the result is then 0. A
    // result other than 0 ends the loop early, because the menu has then ended or failed. Reaching
    // the limit is not reported, so callers check the state themselves.
    for (int i = 0; i < n && menu.state().state != state; ++i) {
      r = Frame();
      if (r != 0) break;
      // Waiting for the real thread keeps the frame limit independent of its speed. Without this
      // the 600 frames could run out while the load is still going on.
      if (menu.state().state == kMenuLoading) WaitFinished(worker);
    }
    return r;
  }
  // Answers the open message window.
  void Answer() {
    // The window is ticked until it is open, at most 60 times, before it is answered. ASSERT_NE
    // returns only from this helper, so without a window the calling test goes on after the
    // failure.
    scene::CSceneMessageDlg* w = online.dialog.window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 60 && w->state != scene::kDlgOpen; ++i) online.dialog.Tick();
    w->Finish();
  }
  // For a menu that has been entered already. Unlike ToTopMenu it does not call Enter, which fails
  // while the worker is not idle.
  void ToTopMenuFromHere() {
    RunTo(kMenuTop);
    ASSERT_EQ(menu.state().state, kMenuTop);
  }
  // Signed in and at the top menu.
  void ToTopMenu() {
    ASSERT_TRUE(menu.Enter(0, 0, 0));
    RunTo(kMenuTop);
    ASSERT_EQ(menu.state().state, kMenuTop);
  }
};

// Stands in for the game around the menu's exits. The preparations count or list each call,
// refused ones included, and return a flag that the test can clear. A test can thus tell an exit
// that was refused from one that was never tried.
struct RecordingExitHost : NetMenuExitHost {
  void PrepareBattleMusic() override { ++music; }
  // Counts the attempt even when there is no session. The caller's record is written only on
  // success.
  bool TakeOnlineBattle(online::NetBattleHandOver* battle) override {
    ++taken;
    if (in_session) *battle = handover;
    return in_session;
  }
  void ReportPlayedWith(uint64_t opponent) override { played_with.push_back(opponent); }
  // Records whether the exit passed on the very hand-over that TakeOnlineBattle gave, judged by
  // its opponent. The null check comes first because an exit may prepare a battle with no
  // hand-over at all.
  bool PrepareOnlineBattle(const NetworkMenuExitRequest&, const online::NetBattleHandOver* battle) override {
    ++battles;
    with_handover.push_back(battle != nullptr && battle->opponent == handover.opponent);
    return battle_ok;
  }
  bool PrepareReplay(int32_t replay) override {
    replays.push_back(replay);
    return replay_ok;
  }
  bool PrepareTrainingWait() override {
    ++trainings;
    return training_ok;
  }
  bool PrepareRoomTraining() override {
    ++room_trainings;
    return training_ok;
  }
  bool PrepareRoomBattle() override {
    ++room_battles;
    return room_battle_ok;
  }
  // While no select waits, the change stays untouched and nothing is counted, so room_selects
  // holds only the selects that were really entered.
  bool EnterRoomSelect(scene::SceneChange* change) override {
    if (!room_select_waits) return false;
    ++room_selects;
    *change = scene::SceneChange::Enter(scene::scene_no::kCharaSelect);
    return true;
  }
  bool room_select_waits = false;
  int32_t room_selects = 0;
  // Taking the choice also clears it, so the entry after the next battle finds 0 unless a new
  // choice is made.
  int32_t TakePostMatchChoice() override { return std::exchange(post_match_choice, 0); }
  int32_t post_match_choice = 0;
  bool PrepareMatchSelect() override {
    ++match_selects;
    return match_select_ok;
  }
  int32_t music = 0, battles = 0, taken = 0, trainings = 0, room_trainings = 0, room_battles = 0, match_selects = 0;
  bool battle_ok = true, in_session = true, replay_ok = true, training_ok = true, room_battle_ok = true,
       match_select_ok = true;
  // The lambda sets only the fields the exits look at and leaves the rest at their defaults. Side
  // 1 makes this machine a fighter; the spectator's case overwrites it with -1.
  online::NetBattleHandOver handover = [] {
    online::NetBattleHandOver h;
    h.local_side = 1;
    h.opponent = 0x0110000100000042ull;
    h.session_type = 1;
    return h;
  }();
  std::vector<uint64_t> played_with;
  std::vector<bool> with_handover;
  std::vector<int32_t> replays;
};

// ---- the state machine

TEST(NetworkMenu, SignsInUploadsTheRecordAndOpensTheTopMenu) {
  // Walks a fresh visit in order: load, fade in, sign-in, upload, top menu. Each RunTo continues
  // from the state the one before it reached, so the counters checked between them show when each
  // request was made.
  Rig r;
  ASSERT_TRUE(r.menu.Enter(0, 0, 0));
  EXPECT_EQ(r.menu.state().state, kMenuLoading);
  r.RunTo(kMenuFadeIn);
  EXPECT_EQ(r.menu.state().loaded, 1);
  r.RunTo(kMenuSignIn);
  EXPECT_EQ(r.online.sign_ins, 1);
  r.RunTo(kMenuUpload);
  EXPECT_EQ(r.online.uploads, 1);
  EXPECT_EQ(r.online.dialog.current_message(), kMsgUploading);
  // The notice stays at least 90 frames.
  int frames = 0;
  // The fake's upload is busy for two polls only, so the length of this loop comes from the
  // notice's minimum time and not from the upload. The limit of 400 keeps a menu that never leaves
  // the state from hanging the test.
  while (r.menu.state().state == kMenuUpload && frames < 400) {
    ASSERT_EQ(r.Frame(), 0);
    ++frames;
  }
  EXPECT_GE(frames, kUploadNoticeFrames);
  EXPECT_EQ(r.menu.state().state, kMenuTop);
  EXPECT_EQ(r.screens.top_opens, 1);
}

// The flow's end begins in the same frame that takes the choice. The title is reported only after
// the flow has ended and the screen has faded.
TEST(NetworkMenu, LeavingFromTheTopMenuEndsTheFlowFadesAndGoesToTheTitle) {
  Rig r;
  r.ToTopMenu();
  r.screens.Choose(kTopChoiceLeave);
  EXPECT_EQ(r.Frame(), 0);
  EXPECT_EQ(r.menu.state().state, kMenuFlowEnding);
  EXPECT_EQ(r.online.flow_ends, 1);
  r.RunTo(kMenuFadeOut);
  // Only frames that return 0 are counted, so the one that returns 8 is left out. A 12-frame fade
  // gives 11 counted frames and ends on the twelfth.
  int fade = 0, result = 0;
  while ((result = r.Frame()) == 0 && fade < 100) ++fade;
  EXPECT_EQ(result, 8);
  EXPECT_EQ(fade, kMenuFadeFrames - 1) << "the 12-frame fade, then the exit";
  EXPECT_EQ(r.menu.exit().kind, kExitTitle);
}

// A loss while a board is open: the notice of its target, then the flow's
// end, the fade and the title.
TEST(NetworkMenu, ALossInABoardShowsItsNoticeAndLeavesForTheTitle) {
  // One case for each kind of loss, and a fourth with all three at once, which shows that the lost
  // session is reported before the other two.
  struct Case {
    bool session, network, storefront;
    int32_t message;
  };
  const Case cases[] = {{true, false, false, kMsgSessionLost},
                        {false, true, false, kMsgNetworkLost},
                        {false, false, true, kMsgStorefrontLost},
                        {true, true, true, kMsgSessionLost}};
  for (const Case& c : cases) {
    Rig r;
    r.ToTopMenu();
    r.screens.Choose(10);
    r.Frame();
    ASSERT_EQ(r.menu.state().state, kMenuRankingBoard);
    // A second frame without a loss shows that the board stays open by itself, so the change of
    // state below can only come from the flags set next.
    r.Frame();
    ASSERT_EQ(r.menu.state().state, kMenuRankingBoard) << "the board runs";
    r.online.session_lost = c.session;
    r.online.network_lost = c.network;
    r.online.storefront_lost = c.storefront;
    // The way out takes a frame for each step: this one moves to the close state, and the next
    // asks the board to close and shows the notice.
    r.Frame();
    EXPECT_EQ(r.menu.state().state, kMenuLeaveClose);
    r.Frame();
    EXPECT_EQ(r.menu.state().state, kMenuLeaveNotice);
    EXPECT_EQ(r.screens.started.back(), (std::pair<NetScreen, int32_t>{NetScreen::kRankingBoard, -1}))
        << "the board was asked to close first";
    EXPECT_EQ(r.online.dialog.current_message(), c.message);
    EXPECT_EQ(r.menu.loss_message(), c.message);
    r.Answer();
    r.RunTo(kMenuFlowEnding);
    EXPECT_EQ(r.online.flow_ends, 1);
    // Run for its result, not for a state: the loop is meant to end when Update returns the 8 of
    // the way to the title.
    EXPECT_EQ(r.RunTo(-2), 8);
    EXPECT_EQ(r.menu.exit().kind, kExitTitle);
  }
}

// The same loss through the scene: each kind's notice, then the states of
// the way out in order and the title (scene 3, entry 1) as the scene's
// change, with result 8.
TEST(NetworkMenu, EachLossInABoardTakesTheSceneThroughTheNoticeToTheTitle) {
  struct Case {
    bool session, network, storefront;
    int32_t message;
  };
  const Case cases[] = {{true, false, false, kMsgSessionLost},
                        {false, true, false, kMsgNetworkLost},
                        {false, false, true, kMsgStorefrontLost}};
  for (const Case& c : cases) {
    Rig r;
    RecordingExitHost host;
    NetworkMenuScene scene_object(r.menu, r.worker, host);
    // The scene's first step reads these globals. Entry code 1 makes it enter the menu, and coming
    // from the main menu picks kind 0, the sign-in. With code 0 the scene would stay in phase 0
    // and never step the menu.
    core::SceneEntryCode = 1;
    scene::PrevSceneNo = scene::scene_no::kMainMenu;
    scene::SceneChange change;
    // The change is kept outside the lambda so that the loops below can test it. Waiting for the
    // worker during the load keeps the number of steps independent of the thread's speed.
    const auto step = [&] {
      change = scene_object.Step(r.input);
      if (r.menu.state().state == kMenuLoading) WaitFinished(r.worker);
    };
    for (int i = 0; i < 600 && r.menu.state().state != kMenuTop; ++i) step();
    ASSERT_EQ(r.menu.state().state, kMenuTop);
    r.screens.Choose(10);
    step();
    ASSERT_EQ(r.menu.state().state, kMenuRankingBoard);
    r.online.session_lost = c.session;
    r.online.network_lost = c.network;
    r.online.storefront_lost = c.storefront;
    std::vector<int32_t> path;
    int fade = 0;
    for (int i = 0; i < 900 && change.Stays(); ++i) {
      // The notice is answered only once its window is fully open. Before that the loop just steps
      // the scene, which lets the window finish opening.
      if (r.menu.state().state == kMenuLeaveNotice && r.online.dialog.window() != nullptr &&
          r.online.dialog.window()->state == scene::kDlgOpen)
        r.online.dialog.window()->Finish();
      step();
      // Looks at the state after the step, so the frame that enters the fade counts too: 1 and the
      // 11 that return 0 make 12. The frame with the result is left out because the scene has then
      // moved on from phase 1.
      if (scene_object.phase() == 1 && r.menu.state().state == kMenuFadeOut) ++fade;
      // Only changes of state are added, so a state that lasts many frames appears once and the
      // list can be compared with the plain order of the way out.
      if (path.empty() || path.back() != r.menu.state().state) path.push_back(r.menu.state().state);
    }
    EXPECT_EQ(r.menu.loss_message(), c.message);
    // The scene ends idle once it has left.
    EXPECT_EQ(path, (std::vector<int32_t>{kMenuLeaveClose, kMenuLeaveNotice, kMenuLeaveWait, kMenuFlowEnding,
                                          kMenuFadeOut, kMenuIdle}))
        << c.message;
    EXPECT_EQ(fade, kMenuFadeFrames) << "frames that ended in the 12-frame fade";
    EXPECT_EQ(change, scene::SceneChange::EnterTitle(0));
    EXPECT_EQ(change.Scene(), scene::scene_no::kTitle);
    EXPECT_EQ(change.EntryCode(), 1);
    EXPECT_EQ(scene_object.phase(), 3);
    EXPECT_EQ(r.online.flow_ends, 1);
    EXPECT_EQ(host.battles + host.taken + host.music, 0);
  }
}

// Uses the real plain screens for the top menu's side and the fake ones for the menu's side. The
// choice found by the first is fed to the second, which checks that both agree on what it means.
TEST(NetworkMenu, TheTopMenuWatchesTheLinkAndEndsWithTheLossChoice) {
  Rig r;
  r.ToTopMenu();
  NetworkSubScreenSwitch sub_screens;
  PlainNetMenuScreens plain(r.online, audio::SoundEffectManager(), sub_screens);
  plain.OpenTopMenu(false);
  scene::MenuInput none;
  EXPECT_TRUE(plain.UpdateTopMenu(none));
  r.online.storefront_lost = true;
  EXPECT_FALSE(plain.UpdateTopMenu(none));
  EXPECT_EQ(plain.TopMenuChoice(), kTopChoiceStorefrontLost);
  // That choice leads to the storefront's notice.
  r.screens.Choose(plain.TopMenuChoice());
  r.Frame();
  r.Frame();
  EXPECT_EQ(r.online.dialog.current_message(), kMsgStorefrontLost);
}

// Three choices that end the menu at once: 2 gives result 2 and the replay exit, 8 gives result 7
// and the wait battle, and 14 has no action and fails. The replay's number is whatever TopMenuData
// returned, here 7, and it travels in the exit record.
TEST(NetworkMenu, TopMenuChoicesLeadWhereTheyShould) {
  {
    Rig r;
    r.ToTopMenu();
    r.screens.data = 7;
    r.screens.Choose(2);
    EXPECT_EQ(r.Frame(), 2);
    EXPECT_EQ(r.menu.exit().kind, kExitReplay);
    EXPECT_EQ(r.menu.exit().data, 7);
  }
  {
    Rig r;
    r.ToTopMenu();
    r.screens.Choose(14);
    EXPECT_EQ(r.Frame(), -1) << "a choice with no action fails";
    EXPECT_EQ(r.menu.state().state, kMenuFailed);
  }
  {
    Rig r;
    r.ToTopMenu();
    r.screens.Choose(8);
    EXPECT_EQ(r.Frame(), 7);
    EXPECT_EQ(r.menu.exit().kind, kExitWaitBattle);
  }
}

TEST(NetworkMenu, ARootMenuClosedForALobbyJoinLetsTheRoomListJoinIt) {
  struct Case {
    const char* name;
    bool pending, in_room;
    bool room_process;  // else the top menu opens again
  };
  const Case cases[] = {
      {"an invitation waits", true, false, true},
      {"the join was taken meanwhile", false, false, false},
      {"the player is in a room already", true, true, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.ToTopMenu();
    // Read before the choice, because the opening that brought the rig here is counted already.
    // The menu has to open exactly once more when the join falls away.
    const int32_t opens = r.screens.top_opens;
    r.online.lobby_join = c.pending;
    r.online.in_room = c.in_room;
    r.screens.Choose(18);
    EXPECT_EQ(r.Frame(), 0) << c.name;
    if (c.room_process) {
      EXPECT_EQ(r.menu.state().state, kMenuRoomProcess) << c.name;
      ASSERT_FALSE(r.screens.started.empty()) << c.name;
      // The room process is told by its argument why it starts: 3 for the lobby join here, 2 when
      // a pending room is returned to.
      EXPECT_EQ(r.screens.started.back(), (std::pair<NetScreen, int32_t>{NetScreen::kRoomProcess, 3})) << c.name;
    } else {
      EXPECT_EQ(r.menu.state().state, kMenuTop) << c.name;
      EXPECT_EQ(r.screens.top_opens, opens + 1) << c.name;
    }
  }
}

TEST(NetworkMenu, EntryKindsOutsideTheTableAndABusyWorkerFail) {
  Rig r;
  // Kind 13 is the highest one the entry choice picks in the tests below, and 14 lies just
  // outside. The refusal also shows in the next frame, whose result is -1.
  EXPECT_FALSE(r.menu.Enter(14, 0, 0));
  EXPECT_EQ(r.menu.state().state, kMenuFailed);
  EXPECT_EQ(r.Frame(), -1);
  Rig busy;
  // Whether the thread is still running or has just finished does not matter here. A worker that
  // has finished also refuses a new start until it is stopped, so the entry fails either way.
  ASSERT_TRUE(busy.worker.Start(0, 0));
  EXPECT_FALSE(busy.menu.Enter(0, 0, 0)) << "the worker is not idle";
  WaitFinished(busy.worker);
}

// The maker always refuses, so the worker never runs. The menu has to fail at Enter already and
// then answer each update with -1 instead of waiting for a load that cannot end.
TEST(NetworkMenu, AWorkerWithoutAThreadMakesTheSceneLeave) {
  Rig r;
  NetworkMenuWorker worker(r.set, NoThread);
  NetworkMenu menu(r.online, r.screens, worker);
  EXPECT_FALSE(menu.Enter(0, 0, 0));
  EXPECT_EQ(worker.state(), kWorkerNoThread);
  EXPECT_EQ(menu.Update(r.input), -1);
}

// With no load to wait for, the first frame can start the fade. The check for an active fade means
// something only because the rig has just reset the shared one.
TEST(NetworkMenu, KindThreeSkipsTheLoadAndFadesOnItsFirstFrame) {
  Rig r;
  ASSERT_TRUE(r.menu.Enter(3, 0, 0));
  EXPECT_EQ(r.worker.state(), kWorkerIdle) << "no worker for kind 3";
  EXPECT_EQ(r.Frame(), 0);
  EXPECT_EQ(r.menu.state().state, kMenuFadeIn);
  EXPECT_TRUE(scene::IsColorFadeActive());
  // Its option 2 leaves at once with target 0 after the fade.
  Rig direct;
  ASSERT_TRUE(direct.menu.Enter(3, 2, 0));
  direct.RunTo(kMenuLeaveNotice, 40);
  EXPECT_EQ(direct.online.leaves, 1);
  EXPECT_EQ(direct.online.dialog.current_message(), kMsgStorefrontLost);
}

// Kinds 2 to 6 with option 1, 2 or 3 leave at once with targets 1, 0, 2.
TEST(NetworkMenu, AfterBattleEntriesWithAnOptionLeaveWithItsTarget) {
  // Kind 3 is missing from the loop because the test above covers it with option 2. The twelve
  // pairs here each get a new rig, so the counts of left sessions start from 0.
  for (const int32_t kind : {2, 4, 5, 6}) {
    for (const int32_t option : {1, 2, 3}) {
      Rig r;
      ASSERT_TRUE(r.menu.Enter(kind, option, 0)) << kind;
      r.RunTo(kMenuLeaveClose, 100);
      ASSERT_EQ(r.menu.state().state, kMenuLeaveClose) << kind << " " << option;
      // The option is not the target itself: 1 gives target 1, 2 gives 0 and 3 gives 2.
      EXPECT_EQ(r.menu.state().leaveTarget, option == 1 ? 1 : option == 2 ? 0 : 2) << kind << " " << option;
      EXPECT_EQ(r.online.leaves, 1) << "the session is left";
      // Kinds 2 and 4 clear the battle's leftovers once, with true. Kinds 5 and 6 are re-entries
      // within the menu and must not clear anything.
      EXPECT_EQ(r.online.leftovers, kind <= 4 ? std::vector<bool>{true} : std::vector<bool>{}) << kind;
    }
  }
}

TEST(NetworkMenu, ReturnWithAPendingRoomStartsTheRoomProcessInRootMode) {
  Rig r;
  ASSERT_TRUE(r.menu.Enter(7, 0, 1));
  r.RunTo(kMenuRoomProcess, 100);
  ASSERT_EQ(r.menu.state().state, kMenuRoomProcess);
  EXPECT_EQ(r.screens.started.back(), (std::pair<NetScreen, int32_t>{NetScreen::kRoomProcess, 2}));
}

// Back from a matchmaking battle after which both players asked for a
// player match, the scene enters the tournament (kind 10): the room
// process starts in the room of the battle's two players; the choice is
// taken once, so the next visit is the lobby's way back again.
TEST(NetworkMenuScene, APlayerMatchChosenAfterTheBattleEntersTheRoomOfItsTwoPlayers) {
  for (const int32_t choice : {kPostMatchPlayerMatch, 0}) {
    Rig r;
    RecordingExitHost host;
    // Only this value differs between the two rounds. Both come from a battle with return kind 2,
    // so the tournament's kind 10 in the first round must come from the choice.
    host.post_match_choice = choice;
    NetworkMenuScene scene_object(r.menu, r.worker, host);
    core::SceneEntryCode = 1;
    scene::PrevSceneNo = scene::scene_no::kBattle;
    scene::g_SceneWords.net_menu_entry_kind = 2;
    // Ends at either screen, because the two rounds lead to different ones. The checks below then
    // tell which was reached.
    for (int i = 0; i < 600 && r.menu.state().state != kMenuRoomProcess && r.menu.state().state != kMenuLobby; ++i) {
      scene_object.Step(r.input);
      if (r.menu.state().state == kMenuLoading) WaitFinished(r.worker);
    }
    EXPECT_EQ(host.post_match_choice, 0) << "taken";
    ASSERT_FALSE(r.screens.started.empty()) << choice;
    if (choice == kPostMatchPlayerMatch) {
      EXPECT_EQ(r.menu.state().entryKind, 10);
      EXPECT_EQ(r.menu.state().state, kMenuRoomProcess);
      EXPECT_EQ(r.screens.started.back(),
                (std::pair<NetScreen, int32_t>{NetScreen::kRoomProcess, kPlayerMatchBattleRoom}));
    } else {
      EXPECT_EQ(r.menu.state().entryKind, 2);
      EXPECT_EQ(r.screens.started.back().first, NetScreen::kLobby);
    }
    // The scene words outlive the test, and a later entry would take a kind left here for its own.
    scene::g_SceneWords.net_menu_entry_kind = 0;
  }
}

// The upload starts and is polled as usual, and only its result is bad. Once the message is
// answered, a single frame has to begin the flow's end, without the top menu having opened.
TEST(NetworkMenu, AFailedUploadShowsItsMessageAndEndsTheFlow) {
  Rig r;
  r.online.upload_result = -1;
  ASSERT_TRUE(r.menu.Enter(0, 0, 0));
  r.RunTo(kMenuUploadFailed);
  EXPECT_EQ(r.online.dialog.current_message(), kMsgUploadFailed);
  r.Answer();
  r.Frame();
  EXPECT_EQ(r.menu.state().state, kMenuFlowEnding);
}

// The flow itself finishes normally and only its result is 4. Leave kind 0 goes with a way out
// that does not reset any session, and the upload must never have been started.
TEST(NetworkMenu, ANetworkTheFlowFindsUnavailableLeavesWithoutASession) {
  Rig r;
  r.online.flow_result = 4;
  ASSERT_TRUE(r.menu.Enter(0, 0, 0));
  r.RunTo(kMenuLeaveClose);
  EXPECT_EQ(r.menu.state().state, kMenuLeaveClose);
  EXPECT_EQ(r.menu.state().leaveTarget, 0);
  EXPECT_EQ(r.menu.state().leaveKind, 0);
  EXPECT_EQ(r.online.leaves, 0) << "no session to leave";
  EXPECT_EQ(r.online.uploads, 0);
}

// The rooms' battle due (the room list's result 7, the screen's 8) leaves
// at once for the room's own battle: a player-match room's.
TEST(NetworkMenu, ARoomsBattleDueLeavesForTheRoomsBattle) {
  Rig r;
  r.ToTopMenu();
  r.screens.Choose(6);
  r.Frame();
  ASSERT_EQ(r.menu.state().state, kMenuRoomProcess);
  EXPECT_EQ(r.menu.match_kind().last_kind, 2) << "in the player-match rooms";
  r.screens.screen_running = false;
  // The result goes through the same conversion the room screen uses instead of being written as
  // 8, so the test follows if the numbering changes.
  r.screens.screen_result = RoomListScreenResult(RoomListProcess::kBattleDue);
  EXPECT_EQ(r.Frame(), 5);
  EXPECT_EQ(r.menu.exit().kind, kExitSelectionBattle);
  EXPECT_EQ(r.menu.exit().data, kSelectionRoomBattle);
}

TEST(NetworkMenu, ReentryResultsStayInTheScene) {
  Rig r;
  r.ToTopMenu();
  r.screens.Choose(6);
  r.Frame();
  ASSERT_EQ(r.menu.state().state, kMenuRoomProcess);
  r.screens.screen_running = false;
  // Room result 6 makes the menu report 3 and a room re-entry. Result 7, used further down, makes
  // it report 4 instead.
  r.screens.screen_result = 6;
  EXPECT_EQ(r.Frame(), 3);
  EXPECT_EQ(r.menu.exit().kind, kExitRoomReentry);
  // The scene enters the menu again with kind 5 and stays.
  struct NoExit : NetMenuExitHost {
    void PrepareBattleMusic() override {}
    bool TakeOnlineBattle(online::NetBattleHandOver*) override { return false; }
    void ReportPlayedWith(uint64_t) override {}
    bool PrepareOnlineBattle(const NetworkMenuExitRequest&, const online::NetBattleHandOver*) override {
      return false;
    }
    bool PrepareReplay(int32_t) override { return false; }
    bool PrepareTrainingWait() override { return false; }
    bool PrepareRoomTraining() override { return false; }
    bool PrepareRoomBattle() override { return false; }
    bool EnterRoomSelect(scene::SceneChange*) override { return false; }
    int32_t TakePostMatchChoice() override { return 0; }
    bool PrepareMatchSelect() override { return false; }
  } host;
  Rig s;
  NetworkMenuScene scene_object(s.menu, s.worker, host);
  // The rig has driven the menu by itself up to here, so the scene has seen no entry. Code 0 makes
  // sure that the step below does not count as one.
  core::SceneEntryCode = 0;
  s.ToTopMenu();
  // The scene runs the menu it was handed (its entry frame is past).
  s.screens.Choose(6);
  scene::SceneChange change = scene_object.Step(s.input);
  EXPECT_TRUE(change.Stays());
  EXPECT_EQ(scene_object.phase(), 0) << "no entry frame seen: the scene does not step the menu";
  core::SceneEntryCode = 1;
  scene::PrevSceneNo = scene::scene_no::kMainMenu;
  // The load run by the rig has finished, and a finished worker refuses to start again until it is
  // stopped. Stopping it and resetting the menu lets the scene make a proper entry with both.
  s.worker.Stop();
  s.menu.ResetState(0);
  EXPECT_TRUE(scene_object.Step(s.input).Stays());
  EXPECT_EQ(scene_object.phase(), 1);
  EXPECT_EQ(s.menu.state().entryKind, 0) << "from the main menu: the sign-in";
  EXPECT_EQ(s.menu.state().state, kMenuLoading);
  // Drives the menu directly, past the scene. The scene stays in phase 1 and picks up the menu in
  // its new state at the next step.
  s.RunTo(kMenuTop);
  s.screens.Choose(6);
  EXPECT_TRUE(scene_object.Step(s.input).Stays());
  ASSERT_EQ(s.menu.state().state, kMenuRoomProcess);
  s.screens.screen_running = false;
  s.screens.screen_result = 7;
  EXPECT_TRUE(scene_object.Step(s.input).Stays());
  EXPECT_EQ(scene_object.phase(), 2) << "result 4 hands over first";
  // The hand-over takes several frames. During all of them the scene must report that it stays,
  // and phase 1 shows that the menu has been entered again.
  for (int i = 0; i < 10 && scene_object.phase() != 1; ++i)
    EXPECT_TRUE(scene_object.Step(s.input).Stays()) << "result 4: kind 6 without leaving";
  EXPECT_EQ(scene_object.phase(), 1);
  EXPECT_EQ(s.menu.state().entryKind, 6);
  EXPECT_EQ(s.menu.state().state, kMenuLoading);
  WaitFinished(s.worker);
}

TEST(NetworkMenu, AnEntryWhileTheSessionConnectsWaitsOnItsNotice) {
  Rig r;
  r.online.connecting = true;
  ASSERT_TRUE(r.menu.Enter(2, 5, 0));
  r.RunTo(kMenuConnectionNotice);
  ASSERT_EQ(r.menu.state().state, kMenuConnectionNotice);
  EXPECT_EQ(r.online.dialog.current_message(), kMsgSessionConnecting);
  // 100 frames are more than the 60 the notice has to be up, so only the session that is still
  // connecting can hold it here.
  for (int i = 0; i < 100; ++i) r.Frame();
  EXPECT_EQ(r.menu.state().state, kMenuConnectionNotice) << "held while the session connects";
  EXPECT_EQ(r.online.dialog.dialog().close_requested, 0);
  r.online.connecting = false;
  r.Frame();
  EXPECT_EQ(r.online.dialog.dialog().close_requested, 1) << "up 60 frames: asked to close once";
  r.RunTo(kMenuLobby, 200);
  EXPECT_EQ(r.menu.state().state, kMenuLobby) << "then the entry's screen";
  EXPECT_EQ(r.online.leftovers, std::vector<bool>{true}) << "the battle's leftovers went at the entry";
  // The option given to Enter reaches the lobby as its starting argument, even though the entry
  // was held up by the notice.
  EXPECT_EQ(r.screens.started.back(), (std::pair<NetScreen, int32_t>{NetScreen::kLobby, 5}));
}

TEST(NetworkMenu, ThePadChoiceTakesTheLowestPadThatDecided) {
  Rig r;
  ASSERT_TRUE(r.menu.Enter(0, 0, 3));
  r.RunTo(kMenuPadChoice);
  ASSERT_EQ(r.menu.state().state, kMenuPadChoice);
  EXPECT_EQ(r.online.dialog.current_message(), kMsgChoosePad);
  r.Frame();
  // Both pads decide in the same frame, and the higher one is set first. Pad 1 must win because it
  // is the lowest, not because of the order of the presses.
  r.input.pad[3].decide = true;
  r.input.pad[1].decide = true;
  r.Frame();
  // The press lasts one frame only. Left in place, it would be seen again by the states that
  // follow.
  r.input = scene::MenuInput{};
  EXPECT_EQ(r.menu.state().pad, 1);
  EXPECT_EQ(r.menu.state().padFlags & 1, 1);
  r.RunTo(kMenuSignIn, 200);
  EXPECT_EQ(r.menu.state().state, kMenuSignIn) << "the notice closed, then the sign-in";
  EXPECT_EQ(r.menu.state().pad, 1);
}

// ---- the scene's frame

// A match leaves on the second frame after its result; any other result
// first runs the hand-over's steps, each a frame, then leaves.
TEST(NetworkMenuScene, AMatchLeavesAtOnceAndOtherResultsWaitForTheHandOver) {
  struct Case {
    int32_t choice;  // of the top menu
    int32_t result;
    int32_t frames_to_leave;  // after the result's frame
    int32_t first_step;
  };
  // Choice 2 leaves with result 2 (the replay), choice 8 with 7.
  const Case cases[] = {{2, 2, 5, 1}, {8, 7, 5, 1}};
  for (const Case& c : cases) {
    Rig r;
    RecordingExitHost host;
    NetworkMenuScene scene_object(r.menu, r.worker, host);
    core::SceneEntryCode = 1;
    scene::PrevSceneNo = scene::scene_no::kMainMenu;
    for (int i = 0; i < 600 && r.menu.state().state != kMenuTop; ++i) {
      scene_object.Step(r.input);
      if (r.menu.state().state == kMenuLoading) WaitFinished(r.worker);
    }
    ASSERT_EQ(r.menu.state().state, kMenuTop);
    r.screens.Choose(c.choice);
    EXPECT_TRUE(scene_object.Step(r.input).Stays());
    EXPECT_EQ(scene_object.phase(), 2);
    EXPECT_EQ(scene_object.state_result(), c.result);
    EXPECT_EQ(scene_object.hand_over_step(), c.first_step);
    EXPECT_EQ(r.menu.now_loading().anime_priority, kHandOverOverlayLayer);
    // Counts the frames that stay, so the frame that leaves has to be added: four that stay and
    // the fifth that leaves make the 5 of the table. The limit of 20 ends the loop if the scene
    // never leaves.
    int frames = 0;
    scene::SceneChange change;
    while ((change = scene_object.Step(r.input)).Stays() && frames < 20) ++frames;
    EXPECT_EQ(frames + 1, c.frames_to_leave) << c.result;
    EXPECT_FALSE(change.Stays());
    EXPECT_EQ(r.menu.state().state, kMenuIdle) << "unloaded as it left";
    // The exit has put the shared battle setting into another mode. It is put back so that the
    // next case and later tests start from the same one.
    core::g_BtlSetting.SetMode(0, 0);
  }
  {
    // Result 1 (a lobby match) skips the waits: the leave runs two frames on.
    Rig r;
    RecordingExitHost host;
    NetworkMenuScene scene_object(r.menu, r.worker, host);
    core::SceneEntryCode = 1;
    scene::PrevSceneNo = scene::scene_no::kMainMenu;
    for (int i = 0; i < 600 && r.menu.state().state != kMenuTop; ++i) {
      scene_object.Step(r.input);
      if (r.menu.state().state == kMenuLoading) WaitFinished(r.worker);
    }
    r.screens.Choose(3);
    scene_object.Step(r.input);
    ASSERT_EQ(r.menu.state().state, kMenuLobby);
    r.screens.screen_running = false;
    // Lobby result 2 becomes the menu's result 1. The hand-over then starts at step 4 instead of
    // 1, so one frame brings phase 3 and the next one leaves.
    r.screens.screen_result = 2;
    EXPECT_TRUE(scene_object.Step(r.input).Stays());
    EXPECT_EQ(scene_object.state_result(), 1);
    EXPECT_EQ(scene_object.hand_over_step(), 4);
    EXPECT_TRUE(scene_object.Step(r.input).Stays());
    EXPECT_EQ(scene_object.phase(), 3);
    const scene::SceneChange change = scene_object.Step(r.input);
    EXPECT_EQ(change, scene::SceneChange::EnterVsScreen(0, 0)) << "the match's battle";
    EXPECT_EQ(host.taken, 1);
    core::g_BtlSetting.SetMode(0, 0);
    scene::g_SceneWords.net_menu_entry_kind = 0;
  }
}

// The hand-over waits for the card loader: while its worker still
// prepares a card, the scene stays at the first wait and unloads nothing.
TEST(NetworkMenuScene, TheHandOverWaitsWhileTheCardLoaderRuns) {
  // Atomic because the test opens and closes the gate while the card loader's thread is reading
  // it.
  struct Gate {
    std::atomic<bool> hold{true};
  } gate;
  // A card that does nothing except take as long to prepare as the test wants. The other methods
  // are there only to satisfy the interface.
  class HeldCard final : public netwidgets::NetBoardCard {
   public:
    explicit HeldCard(Gate& gate) : gate_(gate) {}
    void Clear() override {}
    // Refusing the attempt from the cache makes the loader ask again for a full preparation. That
    // second call is the one the gate holds.
    bool PrepareTextures(bool cache_only) override {
      if (cache_only) return false;
      while (gate_.hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return true;
    }
    void ReleaseTextures(bool) override {}
    void SetKind(int32_t) override {}
    int32_t Kind() const override { return 0; }
    void SetPart(int32_t, int32_t) override {}
    int32_t Part(int32_t) const override { return 0; }
    void SetName(const std::string&) override {}
    void SetInfo(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void SetLines(const std::string&, const std::string&) override {}
    void Draw(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t PictureWidth() const override { return 0; }

   private:
    Gate& gate_;
  };
  net_menu_fakes::NoSounds sounds;
  netwidgets::ChatSoundSets sets;
  Rig r;
  RecordingExitHost host;
  netwidgets::NetMenuLoaders loaders([&gate] { return std::make_unique<HeldCard>(gate); }, sets, sounds);
  gate.hold = false;  // the preloaded cards are not prepared here; nothing waits yet
  NetworkMenuScene scene_object(r.menu, r.worker, host, &loaders);
  core::SceneEntryCode = 1;
  scene::PrevSceneNo = scene::scene_no::kMainMenu;
  for (int i = 0; i < 600 && r.menu.state().state != kMenuTop; ++i) {
    scene_object.Step(r.input);
    if (r.menu.state().state == kMenuLoading) WaitFinished(r.worker);
  }
  ASSERT_EQ(r.menu.state().state, kMenuTop);
  EXPECT_EQ(loaders.boards.GetStatus(), netwidgets::NetworkBoardTable::kOpen) << "opened at the entry";
  // Closed before the card is queued. The other way round, the loader could finish the card before
  // the hand-over looks at it.
  gate.hold = true;
  loaders.boards.QueuePlayerBoardTexture(9);
  r.screens.Choose(2);
  EXPECT_TRUE(scene_object.Step(r.input).Stays());  // submits the card, then the result
  ASSERT_EQ(scene_object.phase(), 2);
  // A hand-over with nothing to wait for leaves on its fifth frame, so thirty frames at step 1
  // show that it is the card that holds it.
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(scene_object.Step(r.input).Stays());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(scene_object.hand_over_step(), 1) << "the card is still being prepared";
  EXPECT_NE(r.menu.state().state, kMenuIdle) << "nothing unloaded yet";
  gate.hold = false;
  scene::SceneChange change;
  // The loader's thread now needs real time to finish, hence the sleep between frames. The
  // condition takes the step and tests its change in one go, so the last change is the one that
  // left.
  for (int i = 0; i < 5000 && (change = scene_object.Step(r.input)).Stays(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(change.Stays());
  EXPECT_TRUE(loaders.boards.IsBoardTableClosed());
  EXPECT_FALSE(loaders.boards.IsBoardLoaderThreadBusy());
  core::g_BtlSetting.SetMode(0, 0);
}

// Re-entries (results 3 and 4) keep the menu's render texture and open the
// card table again; any other leave lets the texture go.
TEST(NetworkMenuScene, ReentriesKeepTheRenderTextureAndOtherLeavesReleaseIt) {
  net_menu_fakes::NoSounds sounds;
  netwidgets::ChatSoundSets sets;
  // The room's result 7 re-enters (result 4); the top menu's choice 2
  // leaves (result 2).
  for (const bool reentry : {true, false}) {
    Rig r;
    RecordingExitHost host;
    netwidgets::NetMenuLoaders loaders([] { return std::make_unique<net_menu_fakes::BlankCard>(true); }, sets, sounds);
    NetworkMenuScene scene_object(r.menu, r.worker, host, &loaders);
    core::SceneEntryCode = 1;
    scene::PrevSceneNo = scene::scene_no::kMainMenu;
    for (int i = 0; i < 600 && r.menu.state().state != kMenuTop; ++i) {
      scene_object.Step(r.input);
      if (r.menu.state().state == kMenuLoading) WaitFinished(r.worker);
    }
    ASSERT_EQ(r.menu.state().state, kMenuTop);
    // Created by hand because the screens are fakes and would never make it. The check that
    // follows keeps the final comparison from passing on a texture that never existed.
    loaders.renderTexture.Create();  // as a room screen does
    ASSERT_TRUE(loaders.renderTexture.Created());
    if (reentry) {
      r.screens.Choose(6);
      scene_object.Step(r.input);
      ASSERT_EQ(r.menu.state().state, kMenuRoomProcess);
      r.screens.screen_running = false;
      r.screens.screen_result = 7;
    } else {
      r.screens.Choose(2);
    }
    EXPECT_TRUE(scene_object.Step(r.input).Stays());
    ASSERT_EQ(scene_object.phase(), 2);
    scene::SceneChange change;
    bool reentered = false;
    // Two ways out: a change that leaves, or phase 1, which means the menu has been entered again.
    // The sleep gives the card loader time to close.
    for (int i = 0; i < 200; ++i) {
      change = scene_object.Step(r.input);
      if (!change.Stays()) break;
      if (scene_object.phase() == 1) {
        reentered = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(reentered, reentry);
    // One comparison covers both rounds: after a re-entry the texture must still be there, after a
    // leave it must be gone.
    EXPECT_EQ(loaders.renderTexture.Created(), reentry) << (reentry ? "kept" : "released");
    if (reentry) {
      EXPECT_EQ(loaders.boards.GetStatus(), netwidgets::NetworkBoardTable::kOpen) << "opened again";
      // The re-entry has started a new load, which is let finish before the rig goes out of scope.
      WaitFinished(r.worker);
    }
    core::g_BtlSetting.SetMode(0, 0);
    scene::g_SceneWords.net_menu_entry_kind = 0;
  }
}

TEST(NetworkMenuScene, TheEntryKindFollowsTheFirstWordThatHolds) {
  struct Case {
    const char* what;
    NetMenuEntryWords words;
    NetMenuEntryChoice want;
  };
  // Starts from all the words set at once. The cases below then clear the winning word one at a
  // time, so each one shows which word comes next: 13, 12, 11, 10, 7, 8, 9 and last the match
  // kind. Each case keeps its own copy of the words.
  const auto all = [] {
    NetMenuEntryWords w;
    w.battle_return = w.room_battle_start = w.room_member = true;
    w.post_match_choice = 2;
    w.lobby_screen_stage = 4;
    w.board_screen_stage = 7;
    w.replay_menu_exit_kind = 3;
    w.online_battle_begun = true;
    w.match_kind = 2;
    return w;
  };
  std::vector<Case> cases;
  NetMenuEntryWords w = all();
  cases.push_back({"every word", w, {true, false, 13, 0}});
  w.battle_return = false;
  cases.push_back({"no battle return", w, {true, false, 12, 0}});
  w.room_battle_start = false;
  cases.push_back({"a room member", w, {true, false, 11, 0}});
  w.room_member = false;
  cases.push_back({"after a tournament's match", w, {true, false, 10, 0}});
  w.post_match_choice = 0;
  cases.push_back({"the lobby after a match", w, {true, false, 7, 0}});
  w.lobby_screen_stage = 0;
  cases.push_back({"a board", w, {true, false, 8, 0}});
  w.board_screen_stage = 0;
  cases.push_back({"the replay menu's replay", w, {true, false, 9, 0}});
  w.replay_menu_exit_kind = 0;
  cases.push_back({"a player match's battle", w, {true, false, 4, 0}});
  // The sign-in kind changes the option and not the kind: a lobby join gives 20. A pending option,
  // set next, takes its place.
  w.sign_in_kind = 1;
  cases.push_back({"a player match's battle after a lobby join", w, {true, false, 4, 20}});
  w.pending_option = 2;
  cases.push_back({"with a pending option", w, {true, false, 4, 2}});
  // All the words go back to their defaults, the sign-in kind and the pending option included, so
  // nothing left over from the chain above affects the cases from here on.
  w = NetMenuEntryWords{};
  cases.push_back({"nothing: a fresh visit", w, {true, true, 0, 0}});
  w.online_battle_begun = true;
  w.match_kind = 1;
  cases.push_back({"a matchmaking battle", w, {true, false, 2, 0}});
  // Two separate words turn a matchmaking battle's kind 2 into 3. The first is cleared again
  // before the second is tried, so each is tested alone.
  w.lobby_return_first = 2;
  cases.push_back({"a matchmaking battle, lobby record 2", w, {true, false, 3, 0}});
  w.lobby_return_first = 0;
  w.direct_match = true;
  cases.push_back({"a direct match", w, {true, false, 3, 0}});
  // A battle was begun but its match kind is unknown. No entry is picked then, in contrast to the
  // visit with no words at all, which is a fresh one.
  w.match_kind = 0;
  cases.push_back({"no known match kind", w, {false, false, 0, 0}});
  for (const Case& c : cases) {
    const NetMenuEntryChoice got = PickNetworkMenuEntry(c.words);
    EXPECT_EQ(got.enter, c.want.enter) << c.what;
    EXPECT_EQ(got.fresh, c.want.fresh) << c.what;
    EXPECT_EQ(got.kind, c.want.kind) << c.what;
    EXPECT_EQ(got.option, c.want.option) << c.what;
  }
}

TEST(NetworkMenuScene, AFailedMenuGoesBackToTheMainMenu) {
  Rig r;
  RecordingExitHost host;
  NetworkMenuScene scene_object(r.menu, r.worker, host);
  core::SceneEntryCode = 1;
  scene::PrevSceneNo = scene::scene_no::kTitle;
  // Return kind 3 skips the load, so the loop below needs no wait for the worker and reaches the
  // lobby within a few frames.
  scene::g_SceneWords.net_menu_entry_kind = 3;
  r.menu.Clear();
  scene_object.Step(r.input);
  for (int i = 0; i < 40 && r.menu.state().state != kMenuLobby; ++i) scene_object.Step(r.input);
  ASSERT_EQ(r.menu.state().state, kMenuLobby);
  r.screens.screen_running = false;
  // A result the lobby has no action for. The menu fails with -1, and that leads to the main menu
  // and not to the title, where the ordinary ways out go.
  r.screens.screen_result = 99;
  scene::SceneChange change;
  for (int i = 0; i < 20 && change.Stays(); ++i) change = scene_object.Step(r.input);
  EXPECT_EQ(scene_object.state_result(), -1);
  EXPECT_EQ(change, scene::SceneChange::Enter(scene::scene_no::kMainMenu));
  scene::g_SceneWords.net_menu_entry_kind = 0;
}

// ---- the sub-screen switch

TEST(NetworkSubScreens, RequestsOpenTheirStatesAndPlainScreensCloseAfterTheFade) {
  struct Case {
    int32_t code, state;
  };
  const Case cases[] = {{0, kSubIdle},
                        {1, kSubFade},
                        {2, kSubRoomMember},
                        {3, kSubPlayerMatchSearch},
                        {5, kSubPlayerMatchSearch},
                        {7, kSubBoard},
                        {8, kSubReplayMenu},
                        {9, kSubBoard}};
  for (const Case& c : cases) {
    NetworkSubScreenSwitch sw;
    // Ready is a state of its own, in which a load is wanted (kind 1). A request replaces it at
    // once, even request 0, which makes the switch idle.
    sw.MakeReady();
    EXPECT_EQ(sw.state(), kSubReady);
    EXPECT_EQ(sw.load_kind(), 1);
    sw.Request(c.code);
    EXPECT_EQ(sw.state(), c.state) << c.code;
    int frames = 0;
    // The limit matters for the fade, which never goes idle by itself. The plain screens close
    // after their fixed time, with at most one frame more.
    while (sw.state() != kSubIdle && frames < 100) {
      sw.Update(false);
      ++frames;
    }
    if (c.state == kSubFade) {
      EXPECT_EQ(sw.state(), kSubFade) << "the black fade stays until another request";
      EXPECT_FALSE(sw.IsDone(1));
      continue;
    }
    EXPECT_EQ(sw.state(), kSubIdle) << c.code;
    EXPECT_LE(frames, kPlainSubScreenFrames + 1) << c.code;
    EXPECT_TRUE(sw.IsDone(0));
  }
  // Requests work on a new switch as well, without MakeReady. From here on one switch is used for
  // all the steps, so each request also shows that it replaces what was open before.
  NetworkSubScreenSwitch sw;
  sw.Request(7);
  EXPECT_EQ(sw.board_mode(), 0);
  EXPECT_TRUE(sw.IsDone(7)) << "the board is up";
  for (int i = 0; i < kPlainSubScreenFrames; ++i) sw.Update(false);
  EXPECT_EQ(sw.board_result(), 1) << "a plain board closes as backed out of";
  sw.Request(9);
  EXPECT_EQ(sw.board_mode(), 1);
  // The room member screen reports its end (phase 5) a frame before idle.
  sw.Request(2);
  // While the screen is up neither code may report an end: 0 stands for idle and 6 for the room
  // member screen being over.
  EXPECT_TRUE(sw.IsDone(0) == false && sw.IsDone(6) == false);
  for (int i = 0; i < kPlainSubScreenFrames; ++i) sw.Update(false);
  EXPECT_TRUE(sw.IsDone(2));
  sw.Update(false);
  EXPECT_EQ(sw.state(), kSubIdle);
  EXPECT_TRUE(sw.IsDone(6));
  // The search reports its mode's result before it goes idle.
  sw.Request(4);
  // Request 4 is search mode 2. After its time the result is reported while the search state still
  // holds, which the next loop relies on when it checks that bad codes change nothing.
  EXPECT_EQ(sw.search_mode(), 2);
  for (int i = 0; i < kPlainSubScreenFrames; ++i) sw.Update(false);
  EXPECT_TRUE(sw.IsDone(4));
  EXPECT_FALSE(sw.IsDone(3)) << "another mode's result";
  // Request 6 and codes outside 0..9 change nothing.
  for (const int32_t code : {6, -1, 10}) {
    sw.Request(code);
    EXPECT_EQ(sw.state(), kSubPlayerMatchSearch) << code;
  }
  EXPECT_FALSE(sw.IsDone(8));
  EXPECT_FALSE(sw.IsDone(-1));
  sw.Reset();
  EXPECT_EQ(sw.state(), kSubReset);
  EXPECT_EQ(sw.load_kind(), 0);
}

TEST(NetworkSubScreens, TheReplayMenusExitRecordOutlivesItAndABrokenSessionClosesIt) {
  NetworkSubScreenSwitch sw;
  sw.Request(8);
  EXPECT_FALSE(sw.replay_menu_done());
  // Without this note the menu would close without a chosen replay. With it the exit kind becomes
  // 3, the value the choice of the next entry turns into kind 9.
  sw.NoteReplayChosen();
  sw.Update(true);
  EXPECT_EQ(sw.state(), kSubIdle) << "a broken session closes it at once";
  EXPECT_TRUE(sw.replay_menu_done());
  EXPECT_EQ(sw.replay_menu_exit_kind(), 3);
  sw.Reset();
  EXPECT_EQ(sw.replay_menu_exit_kind(), 3) << "the next entry reads it";
  sw.Request(8);
  EXPECT_EQ(sw.replay_menu_exit_kind(), 0) << "cleared by the next replay menu";
  EXPECT_FALSE(sw.replay_menu_done());
}

class NetworkMenuDraw : public ::testing::Test {
 protected:
  // The default list is made here when no test of the binary made it.
  void SetUp() override {
    // The draw list is shared by the whole test binary. made_ remembers whether this test created
    // it, so that TearDown releases only a list of its own. The list is emptied before and after,
    // so quads of other tests are not counted.
    gfx::CDrawList* list = gfx::GetDefaultDrawList();
    made_ = !list->HasBuckets();
    if (made_) gfx::CDrawList::Create(list, 1600, 64);
    gfx::CDrawList::Reset(list);
  }
  void TearDown() override {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    if (made_) gfx::CDrawList::Release(gfx::GetDefaultDrawList());
  }
  bool made_ = false;
  // Looks for an opaque black quad over the whole 1280 by 720 screen. Its layer is not compared.
  static bool HasBackdrop() {
    for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads())
      if (q.colour == 0xFF000000u && q.x == 0 && q.y == 0 && q.w == 1280 && q.h == 720) return true;
    return false;
  }
};

TEST_F(NetworkMenuDraw, IdleQueuesNothingAndTheBackdropIsUnderEveryState) {
  Rig r;
  r.menu.Draw();
  EXPECT_TRUE(quads_test::QueuedQuads().empty()) << "state 0 draws nothing";
  ASSERT_TRUE(r.menu.Enter(0, 0, 0));
  r.menu.Draw();
  EXPECT_TRUE(HasBackdrop());
  EXPECT_EQ(r.screens.common_draws, 0) << "nothing of the menu before its resources";
  r.ToTopMenuFromHere();
  // Drops the backdrop queued by the draw during the load. Without this the last check would find
  // the old quad even if the top menu drew none.
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  r.menu.Draw();
  EXPECT_EQ(r.screens.common_draws, 1);
  EXPECT_EQ(r.screens.top_draws, 1);
  EXPECT_TRUE(HasBackdrop());
}

// ---- the worker

TEST(NetworkMenuWorker, RunsEveryStepButOneOfTheAlternativesAndRefusesASecondStart) {
  for (const uint8_t b : {uint8_t{0}, uint8_t{1}}) {
    // A new set for each round, since the steps pile up and the whole list is compared below.
    CountingSet set;
    NetworkMenuWorker worker(set);
    ASSERT_TRUE(worker.Start(1, b));
    EXPECT_FALSE(worker.Start(1, b)) << "running";
    WaitFinished(worker);
    EXPECT_EQ(worker.state(), kWorkerFinished);
    EXPECT_FALSE(worker.Start(1, b)) << "finished without a stop";
    std::vector<int32_t> want;
    // Of the 32 codes, 31 are expected in ascending order. Steps 22 and 23 exclude each other: a
    // second argument of 0 leaves out 23, and 1 leaves out 22.
    for (int32_t i = 0; i < 32; ++i)
      if (i != (b == 0 ? 23 : 22)) want.push_back(i);
    EXPECT_EQ(set.steps, want);
    EXPECT_EQ(set.released, std::vector<int32_t>{0});
    EXPECT_EQ(set.last_option_a, 1);
    EXPECT_EQ(set.profiles.load(), 1);
    worker.Stop();
    EXPECT_EQ(worker.state(), kWorkerIdle);
    // Only the start is checked here. The set now holds the codes of both runs, so its lists are
    // not compared again.
    EXPECT_TRUE(worker.Start(0, b)) << "a stop makes it idle again";
    WaitFinished(worker);
  }
}

// ---- the music

// The widget kit's music as the menu's music load drives it.
struct FakeMusic : netwidgets::MenuMusic {
  bool IsLocked() override { return false; }
  // The playing track stands for the current one as well, and -1 means silence. It is atomic
  // because the loader starts tracks from its own thread.
  int32_t PlayingTrack() override { return playing; }
  int32_t CurrentTrack() override { return playing; }
  void StopAndFree() override {
    playing = -1;
    ++stops;
  }
  void Play(int32_t t) override {
    playing = t;
    ++plays;
  }
  void Stop() override { playing = -1; }
  // Knows three tracks only, so any other number, such as the 150 below, counts as unknown. Just
  // StopAndFree adds to the stops, which lets a test tell a change of track from a plain stop.
  bool IsValidTrack(int32_t t) override { return t == 41 || t == 40 || t == 84; }
  std::atomic<int32_t> playing{-1};
  int32_t plays = 0, stops = 0;
};

TEST(NetworkMenuMusic, FirstOpenPlaysItsTrackThenTheSettingDecides) {
  FakeMusic m;
  netwidgets::MenuBgmList list;
  // Only the fixed entries: a random pick is the default track.
  list.Load(3, "grpdat/CSel/no_such_list.txt");
  netwidgets::MenuBgmSelection selection(list, m);
  netwidgets::MenuBgmSaved w;
  // The setting asks for 40 on purpose, so that the 41 found afterwards can only be the first
  // visit's fixed track. The load returns 1 when it starts a track and 0 when it does not.
  w.choice = 40;
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 1);
  EXPECT_EQ(m.playing, 41) << "whatever the setting says";
  EXPECT_EQ(w.choice, 41) << "the first visit's track is stored";
  // The same track again changes nothing.
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 0);
  EXPECT_EQ(m.plays, 1);
  EXPECT_EQ(m.stops, 0);
  w.choice = 40;
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 1);
  EXPECT_EQ(m.playing, 40);
  EXPECT_EQ(m.stops, 1) << "one stream: the old track goes first";
  // Random: a pick; random again without a fresh pick asked leaves it.
  w.choice = -2;
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 1);
  EXPECT_EQ(m.playing, 41);
  // The saved word and the selection number their special values the other way round: random is -2
  // in the saved word and -1 here, and no music is -1 in the saved word and -2 here.
  EXPECT_EQ(selection.GetMenuBgmChoice(0), -1);
  EXPECT_EQ(w.choice, -2);
  EXPECT_TRUE(selection.IsMenuBgmRandomPicked(0));
  // The track is changed behind the selection's back. A new pick would bring back 41, so 84 still
  // playing proves that none was made.
  m.playing = 84;
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 0);
  EXPECT_EQ(m.playing, 84);
  selection.KeepRandomPick(true);
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 1) << "a fresh pick asked for";
  EXPECT_EQ(m.playing, 41);
  // No music stops what plays; an unknown track becomes 41 and is kept.
  w.choice = -1;
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 0);
  EXPECT_EQ(m.playing, -1);
  EXPECT_EQ(selection.GetMenuBgmChoice(0), -2);
  EXPECT_EQ(w.choice, -1);
  w.choice = 150;
  // 150 is not a valid track, so 41 takes its place in the saved word at once. The true argument
  // holds back only the start, and the next call without it plays the track.
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, true), 0) << "chosen, not started, while the load is skipped";
  EXPECT_EQ(m.playing, -1);
  EXPECT_EQ(w.choice, 41);
  EXPECT_EQ(selection.LoadNetworkMenuBgm(w, false), 1);
  EXPECT_EQ(m.playing, 41);
}

// Holds the loader thread inside Play until the test opens the gate, so
// the test sees the load running for as long as it needs to, however the
// machine schedules the thread. Every wait is bounded: a hung loader fails
// the test instead of stalling it.
struct GatedMusic : FakeMusic {
  void Play(int32_t t) override {
    // The wait gives up the lock while it sleeps, which lets the test read the flags and open the
    // gate. left is set after the track has been started and counted, so a test that has seen it
    // can rely on both.
    std::unique_lock<std::mutex> lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(60), [this] { return open; });
    FakeMusic::Play(t);
    left = true;
    changed.notify_all();
  }
  // The flag is taken by reference so that the wait reads its current value under the lock. It has
  // to be one of the fields this mutex guards. False means that the time ran out.
  bool WaitFor(const bool& flag) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&flag] { return flag; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false, entered = false, left = false;
};

TEST(NetworkMenuMusic, TheLoaderCompletesOnItsThread) {
  GatedMusic m;
  netwidgets::MenuBgmList list;
  list.Load(3, "grpdat/CSel/no_such_list.txt");
  netwidgets::MenuBgmSelection selection(list, m);
  netwidgets::MenuBgmSaved w;
  EXPECT_FALSE(selection.PollMenuBgmLoad()) << "idle";
  // Another track plays already, so the load has to stop it and call Play, where the gate holds
  // the thread.
  m.playing = 40;
  ASSERT_TRUE(selection.StartMenuBgmLoad(w));
  // The loader is now inside its Play, held there: the load runs.
  ASSERT_TRUE(m.WaitFor(m.entered)) << "the loader never started its track";
  EXPECT_FALSE(selection.StartMenuBgmLoad(w)) << "one load at a time";
  EXPECT_TRUE(selection.PollMenuBgmLoad()) << "running";
  EXPECT_EQ(selection.MenuBgmLoadState(), 1);
  m.Open();
  ASSERT_TRUE(m.WaitFor(m.left));
  // Only the end of the loader's own work is left: wait for its thread.
  selection.Loader().Wait();
  // The poll that notices the end still returns true and moves the state from 1 to 2. Only the
  // poll after it returns false, so a caller sees the last frame of the load as running.
  EXPECT_TRUE(selection.PollMenuBgmLoad()) << "the frame it ends";
  EXPECT_EQ(selection.MenuBgmLoadState(), 2);
  EXPECT_EQ(m.playing, 41);
  EXPECT_FALSE(selection.PollMenuBgmLoad()) << "done";
  // A switch of the selection afterwards switches tracks again.
  m.playing = 41;
  // The gate is still open, so a wrong second start would not block. It would show as one more
  // play, which is why the count is kept here.
  const int32_t plays = m.plays;
  ASSERT_TRUE(selection.StartMenuBgmLoad(w));
  selection.Loader().Wait();
  EXPECT_TRUE(selection.PollMenuBgmLoad());
  EXPECT_EQ(selection.MenuBgmLoadState(), 2);
  EXPECT_EQ(m.playing, 41) << "the track that plays already is not stopped";
  EXPECT_EQ(m.plays, plays) << "nor started again";
}

TEST_F(NetworkMenuDraw, TheSwitchDrawsItsBlackFadeOverTheMenu) {
  NetworkSubScreenSwitch sw;
  sw.Draw();
  sw.Request(0);
  sw.Draw();
  EXPECT_TRUE(quads_test::QueuedQuads().empty()) << "nothing open, nothing drawn";
  // No update runs between the request and the draw, so the fade has to cover the screen in full
  // black from its first frame.
  sw.Request(1);
  sw.Draw();
  const std::vector<quads_test::QueuedQuad> fade = quads_test::QueuedQuads();
  ASSERT_EQ(fade.size(), 1u);
  EXPECT_EQ(fade[0], (quads_test::QueuedQuad{0xFF000000u, kSubScreenFadeLayer, 0, 0, 1280, 720}));
}

// The boards and the online replay menu of the plain screens open through
// the switch, and the menu goes back to the top menu once they close.
TEST(NetworkMenu, ThePlainBoardsAndReplayMenuOpenThroughTheSwitchAndComeBack) {
  Rig r;
  NetworkSubScreenSwitch sw;
  PlainNetMenuScreens plain(r.online, audio::SoundEffectManager(), sw);
  // A second menu on the rig's worker, with the real plain screens in place of the fakes. The
  // rig's own menu is never entered here, so the worker is free.
  NetworkMenu menu(r.online, plain, r.worker);
  ASSERT_TRUE(menu.Enter(8, 0, 0));
  EXPECT_EQ(sw.state(), kSubReady) << "the entry readies the switch";
  int frames = 0;
  for (; frames < 600 && menu.state().state != kMenuRankingBoard; ++frames) {
    menu.Update(r.input);
    if (menu.state().state == kMenuLoading) WaitFinished(r.worker);
  }
  ASSERT_EQ(menu.state().state, kMenuRankingBoard);
  EXPECT_EQ(sw.state(), kSubBoard);
  for (frames = 0; frames < 100 && menu.state().state == kMenuRankingBoard; ++frames) menu.Update(r.input);
  EXPECT_EQ(menu.state().state, kMenuTop) << "result 1: back to the top menu";
  EXPECT_LE(frames, kPlainSubScreenFrames + 1);
  // The online replay menu, closed by a broken session as a plain close.
  NetworkMenu replays(r.online, plain, r.worker);
  // The first menu's load has finished, and the worker has to be stopped before another menu can
  // be entered with it.
  r.worker.Stop();
  ASSERT_TRUE(replays.Enter(9, 0, 0));
  for (frames = 0; frames < 600 && replays.state().state != kMenuReplayMenu; ++frames) {
    replays.Update(r.input);
    if (replays.state().state == kMenuLoading) WaitFinished(r.worker);
  }
  ASSERT_EQ(replays.state().state, kMenuReplayMenu);
  EXPECT_EQ(sw.state(), kSubReplayMenu);
  // One update is enough: the menu checks the link before it steps the screen, so it leaves by the
  // loss and does not treat the closed replay menu as a return to the top menu.
  r.online.session_lost = true;
  replays.Update(r.input);
  EXPECT_EQ(replays.state().state, kMenuLeaveClose) << "the loss is seen before the screen";
}

// ---- the exit

TEST(NetworkMenuExit, EachKindLeadsToItsScene) {
  RecordingExitHost host;
  // These are exit kinds, not the results that Update returns. Result 2, for example, leaves with
  // the replay exit, while kind 2 stays in the scene.
  for (const int32_t kind : {0, 2, 3, 11, 12})
    EXPECT_TRUE(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kind), host).Stays()) << kind;
  EXPECT_EQ(host.music, 0);
  const scene::SceneChange title = ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitTitle), host);
  EXPECT_EQ(title.Scene(), scene::scene_no::kTitle);
  EXPECT_EQ(title.EntryCode(), 1);
  const scene::SceneChange wait = ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitWaitBattle), host);
  EXPECT_EQ(wait.Scene(), scene::scene_no::kCharaSelect);
  EXPECT_EQ(wait.EntryCode(), 1);
  EXPECT_TRUE(core::g_BtlSetting.IsSinglePlay(core::kSinglePlayCpuBattle));
  EXPECT_EQ(host.music, 1);
  EXPECT_EQ(host.taken, 0) << "only a match or room battle takes the session's hand-over";
  core::g_BtlSetting.SetMode(0, 0);
}

// The wait battle of a search left for training: the host makes the
// training and the battle preparation loads it straight (no select, no VS
// screen); a training that cannot be made goes to the title with no music
// set up for it.
TEST(NetworkMenuExit, TheTrainingASearchGoesOnUnderLoadsStraightOrLeavesForTheTitle) {
  RecordingExitHost host;
  const scene::SceneChange training =
      ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitWaitBattle, kWaitBattleTraining), host);
  EXPECT_EQ(host.trainings, 1);
  EXPECT_EQ(training.Scene(), scene::scene_no::kVsScreen);
  EXPECT_EQ(host.music, 1);
  host.training_ok = false;
  // The preparation is asked again and refuses. The music count stays at 1 from the first exit,
  // which shows that the music comes only after a training that was made.
  const scene::SceneChange refused =
      ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitWaitBattle, kWaitBattleTraining), host);
  EXPECT_EQ(host.trainings, 2);
  EXPECT_EQ(refused.Scene(), scene::scene_no::kTitle);
  EXPECT_EQ(host.music, 1);
}

// The wait battle of a room's member (the exit's flag): the room's own
// training, not the lobby's nor the select's CPU battle.
TEST(NetworkMenuExit, TheRoomsTrainingIsItsOwnAndLeavesForTheTitleWhenItCannotBeMade) {
  RecordingExitHost host;
  const scene::SceneChange training =
      ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitWaitBattle, 0, 0, 0, 1), host);
  // The last argument, 1, is the flag of a room's member. It must change which host call is made,
  // so both counters are checked.
  EXPECT_EQ(host.room_trainings, 1);
  EXPECT_EQ(host.trainings, 0);
  EXPECT_EQ(training.Scene(), scene::scene_no::kVsScreen);
  EXPECT_EQ(host.music, 1);
  host.training_ok = false;
  const scene::SceneChange refused =
      ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitWaitBattle, 0, 0, 0, 1), host);
  EXPECT_EQ(host.room_trainings, 2);
  EXPECT_EQ(refused.Scene(), scene::scene_no::kTitle);
  EXPECT_EQ(host.music, 1);
}

// Exits 4 and 9: the session's hand-over, the opponent listed as met, the
// battle preparation (scene 15, entry 1) and the way back into the menu; a
// direct match's exit 4 goes by the select its two players share (in the
// versus mode, the battle's way back already in the scene words).
TEST(NetworkMenuExit, ABattleTakesTheSessionsHandOverAndComesBackAtItsEntryKind) {
  struct Case {
    int32_t kind, data, a, b;
    scene::SceneChange change;
    int32_t back;
  };
  const Case cases[] = {{kExitMatchBattle, 0, 0, 0, scene::SceneChange::EnterVsScreen(0, 0), 2},
                        {kExitMatchBattle, kMatchBattleSharedSelect, 0, 0,
                         scene::SceneChange::Enter(scene::scene_no::kCharaSelect), 2},
                        {kExitRoomBattle, 0, 1, 1, scene::SceneChange::EnterVsScreen(1, 1), 4}};
  for (const Case& c : cases) {
    RecordingExitHost host;
    // Both globals are cleared before each case. The values found afterwards were then set by this
    // exit and not left over from the case before.
    scene::g_SceneWords.net_menu_entry_kind = 0;
    core::g_BtlSetting.SetGameMode(0);
    const scene::SceneChange change =
        ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(c.kind, c.data, c.a, c.b), host);
    EXPECT_EQ(change, c.change) << c.kind;
    EXPECT_EQ(change.EntryCode(), 1);
    EXPECT_EQ(host.played_with, std::vector<uint64_t>{host.handover.opponent}) << c.kind;
    EXPECT_EQ(host.with_handover, std::vector<bool>{true}) << "the battle is made from the hand-over";
    EXPECT_EQ(host.music, 1);
    EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 1);
    EXPECT_EQ(scene::g_SceneWords.net_menu_entry_kind, c.back) << "the battle's end comes back here";
    EXPECT_EQ(NetworkMenuReturnKind(c.kind), c.back);
  }
  {
    // A spectator of a room has no side and lists nobody.
    RecordingExitHost host;
    host.handover.local_side = -1;
    ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitRoomBattle), host);
    EXPECT_TRUE(host.played_with.empty());
  }
  {
    // No session in session: nothing to fight, the title.
    RecordingExitHost host;
    // With no session the exit ends before the battle is prepared, so nothing is counted except
    // the attempt to take the hand-over.
    host.in_session = false;
    const scene::SceneChange change = ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitMatchBattle), host);
    EXPECT_EQ(change.Scene(), scene::scene_no::kTitle);
    EXPECT_EQ(host.battles, 0);
    EXPECT_TRUE(host.played_with.empty());
    EXPECT_EQ(host.music, 0);
  }
  {
    // A battle that cannot start: back into the menu where the battle
    // would have returned.
    RecordingExitHost host;
    host.battle_ok = false;
    // Nothing is fought here, and the menu is entered again at the kind the battle would have
    // returned to: 2 for a match, 4 for a room. A rematch has no such place, so it goes to the
    // title.
    EXPECT_EQ(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitMatchBattle), host),
              scene::SceneChange::EnterNetworkMenu(2));
    EXPECT_EQ(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitRoomBattle), host),
              scene::SceneChange::EnterNetworkMenu(4));
    EXPECT_EQ(host.music, 0);
    EXPECT_EQ(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitRematch), host).Scene(),
              scene::scene_no::kTitle)
        << "a local battle that cannot be set up goes back to the title";
  }
  core::g_BtlSetting.SetMode(0, 0);
  scene::g_SceneWords.net_menu_entry_kind = 0;
}

// The lobby's result 3 (a direct match without its fighter) leaves for the
// character select, whatever kind of match came before, and the select's
// end comes back into the menu at the direct match (entry 3); a select
// the host cannot open goes back to the title.
TEST(NetworkMenuExit, TheDirectMatchsFighterIsPickedOnTheSelectAndComesBackIntoTheMenu) {
  RecordingExitHost host;
  scene::g_SceneWords.net_menu_entry_kind = 0;
  EXPECT_EQ(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitCharaSelect), host),
            scene::SceneChange::Enter(scene::scene_no::kCharaSelect));
  EXPECT_EQ(host.match_selects, 1);
  EXPECT_EQ(host.music, 1);
  EXPECT_EQ(host.taken, 0) << "no session yet";
  EXPECT_EQ(scene::g_SceneWords.net_menu_entry_kind, 3);
  EXPECT_EQ(NetworkMenuReturnKind(kExitCharaSelect), 3);
  host.match_select_ok = false;
  // Cleared again so that the check at the end means something: a refused select must not leave a
  // way back behind, and must not set up music either.
  scene::g_SceneWords.net_menu_entry_kind = 0;
  EXPECT_EQ(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitCharaSelect), host).Scene(),
            scene::scene_no::kTitle);
  EXPECT_EQ(host.music, 1);
  EXPECT_EQ(scene::g_SceneWords.net_menu_entry_kind, 0);
}

// The battle a player-match room hands over: the host makes it from the
// room, the battle preparation loads it as an online battle, and its end
// comes back into the room; one the host cannot make goes back into the
// room at once, with no battle music set up.
TEST(NetworkMenuExit, ARoomsOwnBattleIsMadeFromTheRoomAndComesBackIntoIt) {
  const NetworkMenuExitRequest exit = NetworkMenuExitRequest::Of(kExitSelectionBattle, kSelectionRoomBattle);
  RecordingExitHost host;
  scene::g_SceneWords.net_menu_entry_kind = 0;
  EXPECT_EQ(ExecuteNetworkMenuExit(exit, host), scene::SceneChange::EnterVsScreen(0, 0));
  EXPECT_EQ(host.room_battles, 1);
  EXPECT_EQ(host.battles, 0) << "not the network selection's battle";
  EXPECT_EQ(host.taken, 0) << "no session hand-over: the room launches its own";
  EXPECT_EQ(host.music, 1);
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 1);
  EXPECT_EQ(scene::g_SceneWords.net_menu_entry_kind, 4);
  // The second run refuses the battle. The change is now a direct entry into the menu at kind 4,
  // and the music count must stay where the first run left it.
  host.room_battle_ok = false;
  scene::g_SceneWords.net_menu_entry_kind = 0;
  EXPECT_EQ(ExecuteNetworkMenuExit(exit, host), scene::SceneChange::EnterNetworkMenu(4));
  EXPECT_EQ(host.room_battles, 2);
  EXPECT_EQ(host.music, 1);
  // The selection battle of other data is still the network selection's.
  EXPECT_EQ(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitSelectionBattle), host).Scene(),
            scene::scene_no::kVsScreen);
  EXPECT_EQ(host.battles, 1);
  EXPECT_EQ(host.room_battles, 2);
  core::g_BtlSetting.SetMode(0, 0);
  scene::g_SceneWords.net_menu_entry_kind = 0;
}

// A room whose versus select waits for this machine's player goes there
// first, with the way back into the room kept for the select's breaking
// and the battle after it; the battle itself is made once the select is
// over, not before.
TEST(NetworkMenuExit, ARoomsSelectComesBeforeItsBattle) {
  const NetworkMenuExitRequest exit = NetworkMenuExitRequest::Of(kExitSelectionBattle, kSelectionRoomBattle);
  RecordingExitHost host;
  host.room_select_waits = true;
  scene::g_SceneWords.net_menu_entry_kind = 0;
  // The exit is the same as for the battle itself. The host's answer about a waiting select
  // decides which of the two comes first.
  EXPECT_EQ(ExecuteNetworkMenuExit(exit, host), scene::SceneChange::Enter(scene::scene_no::kCharaSelect));
  EXPECT_EQ(host.room_selects, 1);
  EXPECT_EQ(host.room_battles, 0) << "the battle waits for the select's picks";
  EXPECT_EQ(host.music, 1);
  EXPECT_EQ(scene::g_SceneWords.net_menu_entry_kind, 4);
  // The select over, the same exit makes the battle.
  host.room_select_waits = false;
  EXPECT_EQ(ExecuteNetworkMenuExit(exit, host), scene::SceneChange::EnterVsScreen(0, 0));
  EXPECT_EQ(host.room_selects, 1);
  EXPECT_EQ(host.room_battles, 1);
  core::g_BtlSetting.SetMode(0, 0);
  scene::g_SceneWords.net_menu_entry_kind = 0;
}

TEST(NetworkMenuExit, AReplayPlaysAndComesBackToTheOnlineReplays) {
  RecordingExitHost host;
  scene::g_SceneWords.net_menu_entry_kind = 0;
  // The exit's data is the replay's number and must reach the host unchanged. Return kind 9 is the
  // one that opens the online replays again.
  const scene::SceneChange change = ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitReplay, 17), host);
  EXPECT_EQ(change, scene::SceneChange::EnterVsScreen(0, 0));
  EXPECT_EQ(host.replays, std::vector<int32_t>{17});
  EXPECT_EQ(scene::g_SceneWords.net_menu_entry_kind, 9);
  host.replay_ok = false;
  scene::g_SceneWords.net_menu_entry_kind = 0;
  EXPECT_EQ(ExecuteNetworkMenuExit(NetworkMenuExitRequest::Of(kExitReplay, 3), host).Scene(), scene::scene_no::kTitle);
  EXPECT_EQ(scene::g_SceneWords.net_menu_entry_kind, 0) << "no playback, no way back to set";
}

// ---- the records

TEST(NetworkMenuRecords, VolumeDateRatioAndTrackers) {
  // The results fit the product of the three values divided by 100: 50 times 50 times 50 is
  // 125000, which gives 1250. Values above the range do not go past the full 10000.
  EXPECT_EQ(NetworkExitMusicVolume(100, 100, 100), 10000);
  EXPECT_EQ(NetworkExitMusicVolume(0, 100, 100), 0);
  EXPECT_EQ(NetworkExitMusicVolume(100, 0, 100), 0);
  EXPECT_EQ(NetworkExitMusicVolume(50, 50, 50), 1250);
  EXPECT_EQ(NetworkExitMusicVolume(300, 300, 100), 10000);
  EXPECT_EQ(FormatNetDateTime(0), "");
  // 400 days after the start of 1970 is early February 1971, far enough from the turn of the year
  // that no time zone changes the year. The separators at 4 and 13 and the length of 19 fix the
  // layout.
  const std::string date = FormatNetDateTime(86400 * 400);
  ASSERT_EQ(date.size(), 19u) << date;
  EXPECT_EQ(date.substr(0, 4), "1971");
  EXPECT_EQ(date[4], '/');
  EXPECT_EQ(date[13], ':');
  struct Ratio {
    uint64_t x, y;
    bool over;
  };
  // The cases fit two conditions together: x is at least 20, and at least a fifth of y. 20 of 100
  // passes, 21 of 110 does not because a fifth is 22, and 22 of 110 passes again. 19 of 0 fails on
  // the first condition alone.
  for (const Ratio& c : {Ratio{19, 0, false}, Ratio{20, 99, true}, Ratio{20, 100, true}, Ratio{21, 110, false},
                         Ratio{0, 5, false}, Ratio{22, 110, true}})
    EXPECT_EQ(IsOverRatio(c.x, c.y), c.over) << c.x << " " << c.y;
  // The two kinds start from different values, -1 and 1, given at construction. A request stays
  // apart from the current kind until Apply takes it over, and applying again without a new
  // request gives the same kind.
  NetMenuKindRequest illust(kIllustrationKindReset), bg(kBackgroundKindReset);
  EXPECT_EQ(illust.current(), -1);
  EXPECT_EQ(bg.current(), 1);
  bg.SetNow(3);
  bg.Request(5);
  bg.Request(3);
  EXPECT_EQ(bg.requested(), 5) << "a request for the kind shown leaves the pending one";
  EXPECT_TRUE(bg.changed());
  EXPECT_EQ(bg.Apply(), 5);
  EXPECT_FALSE(bg.changed());
  EXPECT_EQ(bg.Apply(), 5);
  // Set marks the record valid and a copy carries the mark along. Clear resets the mark and the
  // fields, so an old date cannot be read by mistake.
  NetDateRecord d;
  d.Set(2026, 12, 20, 5, 30, 0);
  NetDateRecord e;
  e.CopyFrom(d);
  EXPECT_EQ(e.valid, 1);
  EXPECT_EQ(e.minute, 30);
  e.Clear();
  EXPECT_EQ(e.valid, 0);
  EXPECT_EQ(e.year, 0);
}

TEST(NetworkMenuRecords, TextTablesKeepTheFirstCellOfPresentRows) {
  netwidgets::NetworkCsvRowFile t({"grpdat/Network/csv/no_such_table.csv", {}, 6});
  // Four rows: one with a second cell that must be dropped, one whose first cell is empty, a blank
  // line that still counts as a row, and a last one. Row 4 is within the six kept but absent,
  // while 6 and -1 lie outside. All of these have to read as empty text.
  const std::string csv = "first,x\r\n,empty first cell\r\n\r\nfourth\r\n";
  t.LoadFromImage(csv.data(), csv.size());
  EXPECT_STREQ(NetworkMenuTables::Row(t, 0), "first");
  EXPECT_STREQ(NetworkMenuTables::Row(t, 1), "");
  EXPECT_STREQ(NetworkMenuTables::Row(t, 2), "");
  EXPECT_STREQ(NetworkMenuTables::Row(t, 3), "fourth");
  EXPECT_STREQ(NetworkMenuTables::Row(t, 4), "") << "fewer rows than kept";
  EXPECT_STREQ(NetworkMenuTables::Row(t, 6), "");
  EXPECT_STREQ(NetworkMenuTables::Row(t, -1), "");
  EXPECT_FALSE(t.Load());
  EXPECT_STREQ(NetworkMenuTables::Row(t, 0), "") << "a missing file empties the table";
  // The demo set's own tables and start-up text.
  core::SetDataRoot(GAME_DATA_ROOT);
  NetworkMenuTables tables;
  EXPECT_TRUE(tables.LoadAll());
  EXPECT_STRNE(NetworkMenuTables::Row(tables.kick, 0), "");
  EXPECT_STRNE(NetworkMenuTables::Row(tables.old_key, 21), "") << "all 22 rows of the old keys";
  tables.LoadBootText();
  EXPECT_FALSE(tables.boot_text.empty());
  EXPECT_LE(tables.boot_text.size(), 31u);
}

// The game's scene owns the widget kit: entering it from the main menu
// loads the kit's resource set on the worker (its text cells and tables
// from the demo set, the avatars and dot faces of the characters it was
// given) and plays the menu's first track through the kit's music; the
// scene's teardown joins the worker.
TEST(NetworkMenuScene, TheGamesSceneLoadsTheWidgetKitAndPlaysTheMenuMusic) {
  core::SetDataRoot(GAME_DATA_ROOT);
  FakeOnline online;
  FakeMusic music;
  RecordingExitHost host;
  DemoCharaFiles characters;
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata = save::sysdata::NewRecord();
  NetworkMenuSceneContext context{online, audio::SoundEffectManager(), music, host, sysdata->network,
                                  cards::NetBoardCardMaker()};
  context.chara_files = &characters;
  // Held by pointer so that the test can destroy the scene itself at the end, while the fakes the
  // context refers to are still alive.
  auto scene_object = std::make_unique<NetworkMenuScene>(context);
  ASSERT_NE(scene_object->widgets(), nullptr);
  ASSERT_NE(scene_object->sub_screens(), nullptr);
  // A character chosen for the illustrations is loaded by the load.
  scene_object->loaders()->illustrations.choice.SetNow(1);
  core::SceneEntryCode = 1;
  scene::PrevSceneNo = scene::scene_no::kMainMenu;
  scene::MenuInput input;
  scene_object->Step(input);
  EXPECT_EQ(scene_object->menu().state().state, kMenuLoading);
  EXPECT_EQ(scene_object->sub_screens()->state(), kSubReady) << "the entry readies the sub-screens";
  // The scene starts a real load that reads the demo set, so each step is followed by a short
  // sleep instead of a wait on the worker.
  for (int i = 0; i < 5000 && scene_object->menu().state().state == kMenuLoading; ++i) {
    scene_object->Step(input);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(scene_object->menu().state().loaded, 1);
  EXPECT_EQ(music.playing, 41) << "the first visit's track";
  EXPECT_TRUE(scene_object->widgets()->textCells.IsTableLoaded(netwidgets::kRootMenuTable));
  EXPECT_TRUE(scene_object->widgets()->bgmList.IsLoaded());
  // Both demo fighters have their faces in their own palettes and an
  // avatar pair each (the demo set draws no avatar, so none is ready).
  const netwidgets::CNetworkMenuResourceData& kit = scene_object->widgets()->resources;
  for (int32_t chara : {0, 1}) {
    ASSERT_NE(kit.DotFaces().Record(chara), nullptr) << chara;
    EXPECT_NE(kit.DotFaces().Record(chara)->palette, nullptr) << chara;
    EXPECT_GT(kit.DotFaces().Face(chara).images[0].info.width, 0) << chara;
  }
  EXPECT_EQ(kit.DotFaces().Face(2).images[0].info.width, 0) << "no character 2 in the demo set";
  EXPECT_EQ(kit.Avatars().AssignedCharas(), 2);
  // The information page's lines and the profile pictures are the load's.
  EXPECT_EQ(kit.ActivityTable().Rows(), 3);
  EXPECT_TRUE(kit.ProfilePictures().Loaded());
  // The card table opened at the entry; the load prepared its listed cards.
  netwidgets::NetMenuLoaders& loaders = *scene_object->loaders();
  EXPECT_EQ(loaders.boards.GetStatus(), netwidgets::NetworkBoardTable::kOpen);
  EXPECT_EQ(loaders.boards.Lists().idCount, 144);
  // The listed ids are not simply the first 144 numbers: 150 is among the cards that were prepared
  // and 8 is not.
  EXPECT_TRUE(loaders.boards.IsBoardItemReady(150));
  EXPECT_FALSE(loaders.boards.IsBoardItemReady(8)) << "not a preloaded card";
  EXPECT_EQ(loaders.illustrations.switcher.GetState(), netwidgets::CIllustSwitcher::kWaiting);
  const netwidgets::NetIllustPart& first = loaders.illustrations.slots.parts[0];
  EXPECT_EQ(first.loaded.load(), 2) << "code 31 loaded the chosen character";
  EXPECT_EQ(first.character, 1);
  EXPECT_EQ(first.shown, 1);
  EXPECT_EQ(loaders.illustrations.slots.parts[1].loaded.load(), 0);
  // The switch lends its own notice bar to the search, or the caller's.
  NetworkSubScreenSwitch& sw = *scene_object->sub_screens();
  sw.Request(3);
  netwidgets::CNoticeBar* own = sw.lent_notice_bar();
  ASSERT_NE(own, nullptr);
  struct NoDelay : netwidgets::NetInputDelaySource {
    uint8_t InputDelay() const override { return 0; }
  } delay;
  netwidgets::GfxQuadSink quads;
  netwidgets::CNoticeBar caller(scene_object->widgets()->text, quads, scene_object->widgets()->textCells, delay,
                                [] { return gfx::DxTexHandle{}; });
  sw.Request(5, &caller);
  EXPECT_EQ(sw.lent_notice_bar(), &caller);
  sw.Request(1);
  EXPECT_EQ(sw.lent_notice_bar(), &caller) << "the fade takes nothing back";
  // A board asked to close the bar at once finds it closed on return.
  own->OpenText("A notice");
  // The updates bring the bar out of its closed state first. Otherwise finding it closed after the
  // request would prove nothing.
  for (int i = 0; i < 30; ++i) own->Update();
  ASSERT_NE(own->state(), netwidgets::CNoticeBar::kClosed);
  sw.Request(7, nullptr, true);
  EXPECT_EQ(own->state(), netwidgets::CNoticeBar::kClosed);
  EXPECT_EQ(sw.lent_notice_bar(), nullptr) << "taken back";
  sw.Request(0);
  // Ends the scene, and the worker with it, before the fakes and the local bar go out of scope.
  scene_object.reset();
}

// The character illustration beside the menus: the frame leaves the
// switcher alone while the worker loads (its slots are the load's then),
// steps it once the load has finished, and the root menu's opening swaps
// in the player's character, which plays its entry and stays still.
TEST(NetworkMenuScene, TheFrameStepsTheIllustrationOnceLoadedAndTheRootMenuShowsThePlayers) {
  core::SetDataRoot(GAME_DATA_ROOT);
  FakeOnline online;
  FakeMusic music;
  RecordingExitHost host;
  DemoCharaFiles files;
  // The same character for both questions, one that the demo set has. The illustration expected
  // below is therefore known.
  struct Player final : MenuCharacterSource {
    int32_t CurrentCharacter() override { return 1; }
    int32_t PickForMatch() override { return 1; }
  } player;
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata = save::sysdata::NewRecord();
  NetworkMenuSceneContext context{online, audio::SoundEffectManager(), music, host, sysdata->network,
                                  cards::NetBoardCardMaker()};
  context.chara_files = &files;
  context.characters = &player;
  // The player's own record, for the own card under the root menu.
  struct Kept final : NetMenuRecordSource {
    Kept() : record(std::make_unique<online::OnlinePlayerRecord>()) { record->ResetStats(); }
    const online::OnlinePlayerRecord& OwnRecord() override { return *record; }
    std::unique_ptr<online::OnlinePlayerRecord> record;
  } kept;
  context.record = &kept;
  auto scene_object = std::make_unique<NetworkMenuScene>(context);
  netwidgets::NetIllustrations& ill = scene_object->loaders()->illustrations;
  // Cleared first so that the request below is the only one pending when the scene is entered.
  ill.choice.Reset();
  // A request made before the entry waits for the load.
  ill.choice.Request(1, false);
  core::SceneEntryCode = 1;
  scene::PrevSceneNo = scene::scene_no::kMainMenu;
  scene::MenuInput input;
  for (int i = 0; i < 5000 && scene_object->menu().state().state != kMenuTop; ++i) {
    scene_object->Step(input);
    // Checked after each step until the load is done: the switcher must not have moved and the
    // request must still wait. The frame number in the message shows when it went wrong.
    if (scene_object->menu().state().loaded != 1) {
      EXPECT_EQ(ill.switcher.GetState(), netwidgets::CIllustSwitcher::kWaiting) << "frame " << i;
      EXPECT_EQ(ill.choice.switchPending, 1) << "frame " << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(scene_object->menu().state().state, kMenuTop);
  // The top menu's opening forces character 1 in again: once every switch
  // asked for has ended, it stands still.
  const netwidgets::NetIllustPart* shown = nullptr;
  int frames = 0;
  for (; frames < 5000 && shown == nullptr; ++frames) {
    scene_object->Step(input);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A part that stands still can be the one from the first request while the forced switch is
    // still to come. The search is skipped until no switch is pending or running, and the skipped
    // frames count towards the limit and the total.
    if (ill.choice.switchPending != 0 || ill.switcher.GetState() != netwidgets::CIllustSwitcher::kWaiting) continue;
    for (const netwidgets::NetIllustPart& part : ill.slots.parts)
      if (part.loaded.load() == 2 && part.shown == 1 && part.state == netwidgets::kIllustStill) shown = &part;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->character, 1);
  EXPECT_EQ(ill.choice.current, 1);
  EXPECT_GE(frames, 24) << "the three entry cells play eight frames each";
  // The switch uses a second slot to bring in the new picture. Counting the loaded slots shows
  // that the old one was given back and does not hold its picture any longer.
  int loaded = 0;
  for (const netwidgets::NetIllustPart& part : ill.slots.parts) loaded += part.loaded.load() == 2 ? 1 : 0;
  EXPECT_EQ(loaded, 1) << "the one shown before was released";
  // The frame stepped the own card in under the root menu as well.
  const netwidgets::CPlayerBoardFollower& card = scene_object->loaders()->ownCard;
  EXPECT_EQ(card.GetState(), netwidgets::CPlayerBoardFollower::kFollowing);
  EXPECT_EQ(card.Switcher().GetState(), netwidgets::CPlayerBoardSwitcher::kShown);
  // The rankings row: the board fills the screen and the illustration
  // goes out while it is up.
  auto press = [&](uint8_t direction, bool decide) {
    // Each press is one step with the input and one without it, so the menu sees separate presses
    // and not a held direction.
    scene::MenuInput in;
    in.all.direction = direction;
    in.all.decide = decide;
    scene_object->Step(in);
    scene_object->Step(input);
  };
  // Four steps in direction 2 move the cursor from the first row to the rankings, and the decision
  // then opens the board.
  for (int i = 0; i < 4; ++i) press(2, false);
  press(0, true);
  for (int i = 0; i < 600 && scene_object->menu().state().state != kMenuRankingBoard; ++i) scene_object->Step(input);
  ASSERT_EQ(scene_object->menu().state().state, kMenuRankingBoard);
  // The card slides away with the menu (the plain board closes again at
  // once, and the menu that opens again brings the card back).
  bool card_closed = card.Switcher().GetState() == netwidgets::CPlayerBoardSwitcher::kClosed;
  // The board closes by itself soon and the card then comes back, so looking only at the end could
  // miss it. The flag collects whether the card was closed at any step.
  for (int i = 0; i < 600 && shown->state != netwidgets::kIllustHidden; ++i) {
    scene_object->Step(input);
    card_closed = card_closed || card.Switcher().GetState() == netwidgets::CPlayerBoardSwitcher::kClosed;
  }
  EXPECT_EQ(shown->state, netwidgets::kIllustHidden);
  EXPECT_TRUE(card_closed) << "the card left with the menu";
  // Being hidden and being the one to show are kept apart: state says what is visible now, and
  // shown which picture comes back with the menu.
  EXPECT_EQ(shown->shown, 1) << "still the one to show";
  scene_object.reset();
}

}  // namespace menu_test
}  // namespace netmenu
