// The scene dispatcher: scene changes, set-up, battle release, shutdown,
// unused and unbuilt scenes, and the common tail.
#include "scene/update_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_clock.h"
#include "support/queued_quads.h"
#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_call_log.h"
#include "audio/sound_fade.h"
#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"
#include "battle_view/battle_scene.h"
#include "battle/battle_words.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "gfx/draw_list.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_context.h"
#include "scene/scene_procedures.h"
#include "battle/battle_state.h"
#include "support/battle_host_set.h"
#include "support/scene_context_fixture.h"
#include "support/use_host.h"

using namespace audio;
using namespace core;
using namespace scene;

namespace {

// The battle's full reset is the only one that frees the battle's resources;
// this presenter says when that happens.
class ResetProbe : public battle::HeadlessPresenter {
 public:
  explicit ResetProbe(std::function<void()> on_release) : on_release_(std::move(on_release)) {}
  // Called from within the battle's reset, so an entry the callback logs stands in true order with
  // the scene calls around it.
  void ReleaseBattleResources() override { on_release_(); }

 private:
  std::function<void()> on_release_;
};

// A scene registered by number whose calls are the test's.
class FnScene : public SceneObject {
 public:
  // An unset update answers 0. What that means depends on the scene number: the dispatcher goes on
  // for 32 or 49 but ends the game for 26 or 30.
  int32_t Update() override { return update ? update() : 0; }
  void Enter() override {
    if (enter) enter();
  }
  void Draw() override {
    if (draw) draw();
  }
  void Release() override {
    if (release) release();
  }
  // The pointer is borrowed. The test owns the loader and keeps it alive for as long as the
  // dispatcher may ask for it.
  SceneLoader* Loader() override { return loader; }
  std::function<int32_t()> update;
  std::function<void()> enter, draw, release;
  SceneLoader* loader = nullptr;
};

// The loader thread of scenes 41 and 42, as the test drives it.
class FnLoader : public SceneLoader {
 public:
  bool Start() override { return start ? start() : false; }
  bool IsRunning() override { return running ? running() : false; }
  // A state of 1 reads as loaded. The default 0 makes a finished language reload count as failed.
  int32_t State() override { return state ? state() : 0; }
  void Join() override {
    if (join) join();
  }
  std::function<bool()> start, running;
  std::function<int32_t()> state;
  std::function<void()> join;
};

// The dispatcher's providers as the test drives them: each call the test set.
class FnHost : public SceneSaveProvider,
               public SceneSessionProvider,
               public SceneSideTimerProvider,
               public SceneFlowProvider,
               public SceneSystemScreensProvider {
 public:
  // A call the test leaves unset answers 0 or false or does nothing, so the dispatcher takes its
  // plain path: no start-up option, no lobby, no broken session and no side timer.
  uint8_t StartUpOptionByte() override { return start_up_option ? start_up_option() : 0; }
  void WriteAll() override {
    if (save_all) save_all();
  }
  bool IsLobbyId() override { return lobby ? lobby() : false; }
  bool IsNetworkSessionBroken() override { return broken ? broken() : false; }
  // Reports the call and asks for no change, so a test can count the calls while the scene stays
  // put.
  SceneChange LeaveBrokenNetworkSession() override {
    if (leave) leave();
    return SceneChange::Stay();
  }
  bool IsEnabled(int32_t p) override { return timer_enabled ? timer_enabled(p) : false; }
  void Update(int32_t p) override {
    if (timer_update) timer_update(p);
  }
  int32_t Value(int32_t p) override { return timer_value ? timer_value(p) : 0; }
  void DrawWaitingCharaText() override {
    if (waiting_text) waiting_text();
  }
  void Draw(int32_t p) override {
    if (timer_draw) timer_draw(p);
  }
  // Does two jobs for the test: it passes on the code the dispatcher sent and hands back the
  // change the dispatcher must store. A default SceneChange leaves the scene as it is.
  SceneChange ApplySceneFlowResult(int32_t code) override {
    if (flow_result) flow_result(code);
    return flow_change;
  }
  void ResetBlackoutScreen(int32_t /*kind*/) override {}
  void SysVoicePlayer_Update() override {}
  void InitNameEntrySlots() override {
    if (name_entry) name_entry();
  }
  void AsyncSoundLoader_Stop() override {}
  std::function<uint8_t()> start_up_option;
  std::function<bool()> lobby, broken;
  std::function<bool(int32_t)> timer_enabled;
  std::function<int32_t(int32_t)> timer_value;
  std::function<void(int32_t)> timer_update, timer_draw, flow_result;
  SceneChange flow_change;
  std::function<void()> waiting_text, save_all, name_entry, leave;
};

// A dispatcher whose every provider is one host.
struct HostDispatcher {
  // The host is passed once for each of its five provider roles. The order of the arguments
  // follows the context's members, so the repeated host entries are not interchangeable with the
  // data between them.
  explicit HostDispatcher(FnHost& host)
      : context{session, host, *sysdata, save_flow, replay_store, host, host, host, host, audio::SoundEffectManager()},
        dispatcher(context) {}
  GameSession session;
  // Must be declared before save_flow, whose initialiser dereferences it. Members are built in the
  // order of declaration.
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata = save::sysdata::NewRecord();
  save::SysDataSaveFlow save_flow{save::SaveBlockHosts{}, *sysdata};
  save::ReplayStoreFlow replay_store;
  // Comes after everything it is built from and before the dispatcher, which is built from it.
  // Reordering these members would hand over objects not yet constructed.
  SceneContext context;
  SceneDispatcher dispatcher;
};

class UpdateSceneTest : public ::testing::Test {
 protected:
  // Tests with case tables call this again at the top of their loops, so it has to bring a used
  // fixture back to the start and not just set up a new one.
  void SetUp() override {
    ResetSceneGlobals();
    // Assigned in place because dispatch_ was built on this very object. It also drops callbacks
    // that captured locals of the previous case.
    host_ = FnHost{};
    // The registry holds plain pointers to the scenes in scenes_, so it is emptied before the
    // scenes are destroyed.
    ClearRegisteredScenes();
    scenes_.clear();
    g_BtlSceneWords = BtlSceneWords{};
    g_BtlSetting.SetMode(0, 0);
    log.clear();
    sound_log_.Clear();
    // Scene 1 is the battle, as the shell registers it.
    RegisterScene(scene_no::kBattle, &battle_view::BattleScene());
    test_support::UseHost(&battle::BtlHosts::scene, &test_support::SceneHost());
    test_support::UseHost(&battle::BtlHosts::presenter, &probe_);
  }
  void TearDown() override {
    // The presenter hook points at probe_, a member of this fixture, and must not outlive it. The
    // scene registry is global as well and gets the real battle scene back for the tests that
    // follow.
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    ClearRegisteredScenes();
    RegisterScene(scene_no::kBattle, &battle_view::BattleScene());
    ResetSceneGlobals();
  }
  // Puts the game in a scene as a previous frame would have left it.
  void EnterScene(int32_t scene, int32_t code = 0) {
    g_SceneControl.scene_no = scene;
    SceneEntryCode = code;
    // With the previous scene equal to the current one, the dispatcher sees no change and runs no
    // leaving step. A test that wants a change calls ChangeTo afterwards.
    PrevSceneNo = scene;
  }

  // The test's scene for `number`, registered on first use.
  FnScene& Scene(int32_t number) {
    std::unique_ptr<FnScene>& scene = scenes_[number];
    if (!scene) scene = std::make_unique<FnScene>();
    // Registers on every call, so a number that was given to another object or to null returns to
    // the test's scene. Callbacks set earlier are kept, since the object is the same.
    RegisterScene(number, scene.get());
    return *scene;
  }

  // The frames' sound upkeeps, and the "normal_se" sounds started at once.
  int SoundUpkeeps() const { return sound_log_.Count(SoundCall::kUpkeep); }
  std::vector<int32_t> Se() const { return sound_log_.Elements(SoundCall::kStartAtOnce); }

  std::map<int32_t, std::unique_ptr<FnScene>> scenes_;
  std::vector<std::string> log;
  FnHost host_;
  // Needs host_ to be declared before it. Tests may still set callbacks later, because the
  // dispatcher looks them up in host_ when it calls.
  HostDispatcher dispatch_{host_};
  SoundCallLog sound_log_;
  ResetProbe probe_{[this] { log.push_back("Btl_Reset(1,1)"); }};
};

TEST_F(UpdateSceneTest, FirstCallTakesTheCurrentSceneWithoutReset) {
  g_SceneControl.scene_no = 1;
  // A reset leaves 56 as the previous scene. The first call replaces it with the current scene,
  // and as no battle lies behind it, nothing is released.
  ASSERT_EQ(PrevSceneNo, 56);
  EXPECT_EQ(dispatch_.dispatcher.Update(1), 1);
  EXPECT_EQ(PrevSceneNo, 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(UpdateSceneTest, LeavingBattleResetsBeforeTheNewScene) {
  // Each target is one that records its procedure call, so the order shows.
  struct Case { int32_t target; bool resets; };
  // Of these targets 12 alone keeps the battle's resources. The others make the dispatcher release
  // them before the new scene's first update.
  const Case cases[] = {{2, true}, {5, true}, {13, true}, {14, true}, {24, true}, {53, true}, {12, false}};
  for (const Case& c : cases) {
    SetUp();
    for (int32_t number : {2, 5, 13, 24, 12}) Scene(number).update = [this] { log.push_back("scene"); return 0; };
    // The soft reset (53) shows itself through the name-entry slots it resets.
    host_.name_entry = [this] { log.push_back("scene"); };
    EnterScene(1);
    g_SceneControl.ChangeTo(c.target);
    EXPECT_EQ(dispatch_.dispatcher.Update(1), 1) << c.target;
    std::vector<std::string> want;
    if (c.resets) want.push_back("Btl_Reset(1,1)");
    // Scene 14 has no procedure and so logs nothing of its own. For the other targets the reset
    // must come first in the log, or the new scene would start while the battle still held its
    // resources.
    if (c.target != 14) want.push_back("scene");
    EXPECT_EQ(log, want) << "target " << c.target;
    // Staying in the new scene does not reset again.
    log.clear();
    dispatch_.dispatcher.Update(1);
    for (const std::string& s : log) EXPECT_NE(s, "Btl_Reset(1,1)") << c.target;
  }
}

// The hook the dispatcher was built with hears the first scene and each
// change once, before the scene runs; a dispatcher built without one tells
// no one.
std::vector<int32_t> g_told;
// The hook is passed as a plain function pointer and cannot capture, so it writes to a global list
// that the test clears first.
void Tell(int32_t scene_no) { g_told.push_back(scene_no); }

TEST_F(UpdateSceneTest, TheHookItWasBuiltWithHearsEachSceneOnce) {
  g_told.clear();
  GameSession session;
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata = save::sysdata::NewRecord();
  save::SysDataSaveFlow save_flow{save::SaveBlockHosts{}, *sysdata};
  save::ReplayStoreFlow replay_store;
  SceneContext context{session, host_, *sysdata, save_flow, replay_store, host_, host_, host_, host_, audio::SoundEffectManager()};
  // The test's own dispatcher gets the hook, while dispatch_ has none. Both work on the same scene
  // globals, so a change made for one is seen by the other.
  SceneDispatcher told(context, &Tell);
  for (const int32_t number : {5, 13}) Scene(number).update = [] { return 0; };
  g_SceneControl.scene_no = 5;
  told.Update(1);
  // The second call in the same scene must add nothing, so four updates over two scenes leave two
  // entries.
  told.Update(1);
  g_SceneControl.ChangeTo(13);
  told.Update(1);
  told.Update(1);
  EXPECT_EQ(g_told, (std::vector<int32_t>{5, 13}));
  g_SceneControl.ChangeTo(5);
  // This change runs through the dispatcher without a hook, and the list stays at {5, 13}.
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_told, (std::vector<int32_t>{5, 13}));
}

TEST_F(UpdateSceneTest, ArcadeTalkKeepsTheBattleAndLeavingItDoesNotReset) {
  EnterScene(1);
  // The release hangs on leaving scene 1 for a target other than the talk. Once the talk has taken
  // over, going on to 5 starts from the talk and releases nothing.
  g_SceneControl.ChangeToArcadeTalk();
  dispatch_.dispatcher.Update(1);
  g_SceneControl.ChangeTo(5);
  dispatch_.dispatcher.Update(1);
  dispatch_.dispatcher.Update(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(PrevSceneNo, 5);
}

TEST_F(UpdateSceneTest, ShutdownDuringStartUpJoinsTheLoaderThenEnds) {
  // The start-up scene's loader is the one the shutdown waits for.
  FnLoader loader;
  loader.join = [this] { log.push_back("join startup"); };
  // A start-up scene still loading: it stays on scene 2.
  Scene(2).update = [] {
    // Clears the entry code as a scene does once its set-up is done, and stays on scene 2, so the
    // next call finds start-up in progress.
    SceneEntryCode = 0;
    return 1;
  };
  Scene(2).loader = &loader;
  g_SceneControl.ChangeTo(2);
  EXPECT_EQ(dispatch_.dispatcher.Update(1), 1);  // start-up runs
  log.clear();
  // Start-up has already run the tail once, so the count is taken here and the check below
  // measures the shutdown call alone.
  const int before = SoundUpkeeps();
  // An argument of 0 asks for the shutdown. In this one call the loader is joined, the scene
  // becomes 38 with code 101, that scene's case answers 0 and the tail still runs.
  EXPECT_EQ(dispatch_.dispatcher.Update(0), 0);
  EXPECT_EQ(log, std::vector<std::string>{"join startup"});
  EXPECT_EQ(g_SceneWords.startup_loader_joined, 1);
  EXPECT_EQ(g_SceneControl.scene_no, 38);
  EXPECT_EQ(SceneEntryCode, 101);
  EXPECT_EQ(SoundUpkeeps(), before + 1);  // the tail runs after case 38
}

TEST_F(UpdateSceneTest, ShutdownDuringBattleReleasesTheBattle) {
  EnterScene(1);
  // The shutdown takes the battle's normal way out: changing from 1 to 38 counts as leaving it, so
  // its resources are released before the call answers 0.
  EXPECT_EQ(dispatch_.dispatcher.Update(0), 0);
  EXPECT_EQ(log, std::vector<std::string>{"Btl_Reset(1,1)"});
}

TEST_F(UpdateSceneTest, ExitChoiceEndsTheGameOnTheNextCall) {
  EnterScene(5);
  // Sets the same scene and code that a shutdown leaves, but nothing ends yet. The game stops when
  // the dispatcher next runs and answers 0.
  g_SceneControl.ChangeToExit();
  EXPECT_EQ(g_SceneControl.scene_no, 38);
  EXPECT_EQ(SceneEntryCode, 101);
  EXPECT_EQ(dispatch_.dispatcher.Update(1), 0);
}

TEST_F(UpdateSceneTest, ScenesWithoutProcedureKeepRunningAndRunTheTail) {
  // Besides scenes that idle by design, the list holds 0, 54, 56, 1000 and -3, so the dispatcher
  // has to cope with large and negative numbers as well.
  for (int32_t scene : {14, 33, 35, 36, 37, 39, 43, 50, 51, 52, 0, 54, 56, 1000, -3}) {
    SetUp();
    EnterScene(scene, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dispatch_.dispatcher.Update(1), 1) << scene;
    // These scenes idle in silence, unlike the unbuilt ones in the next test, which report
    // themselves.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << scene;
    EXPECT_EQ(SoundUpkeeps(), 1) << scene;
    EXPECT_EQ(g_SceneControl.scene_no, scene);
  }
}

TEST_F(UpdateSceneTest, UnbuiltSceneReportsOncePerVisitAndIdles) {
  EnterScene(6);
  g_SceneControl.ChangeTo(17);  // ranking: no procedure installed
  ::testing::internal::CaptureStderr();
  // Five frames produce a single line, because the report belongs to the visit and not to the
  // frame.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dispatch_.dispatcher.Update(1), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "scene 17: RankingScene_Update is not built yet; the scene stays idle\n");
  // A new visit reports again.
  g_SceneControl.ChangeTo(6);
  ::testing::internal::CaptureStderr();
  dispatch_.dispatcher.Update(1);
  // Each change of scene allows a new report: 6 reports on its visit and 17 again on its second,
  // though the two frames spent in 17 still give one line.
  g_SceneControl.ChangeToRanking(1);
  dispatch_.dispatcher.Update(1);
  dispatch_.dispatcher.Update(1);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "scene 6: AcMenuScene_Proc is not built yet; the scene stays idle\n"
            "scene 17: RankingScene_Update is not built yet; the scene stays idle\n");
  // The window can still be closed.
  EXPECT_EQ(dispatch_.dispatcher.Update(0), 0);
}

// Scene 1 is whatever object the shell registered: its result is the
// dispatcher's, and the release and the pause request reach that object.
class RecordingScene : public SceneObject {
 public:
  // The log is borrowed from the fixture, so the object's calls and the fixture's own entries
  // share one order.
  explicit RecordingScene(std::vector<std::string>* log) : log_(log) {}
  int32_t Update() override {
    log_->push_back("update");
    return result;
  }
  void Release() override { log_->push_back("release"); }
  void AdoptPauseRequest() override { log_->push_back("pause"); }
  int32_t result = 1;

 private:
  std::vector<std::string>* log_;
};

TEST_F(UpdateSceneTest, SceneOneRunsTheRegisteredObject) {
  RecordingScene scene(&log);
  RegisterScene(scene_no::kBattle, &scene);
  EnterScene(1);
  scene.result = 0;
  EXPECT_EQ(dispatch_.dispatcher.Update(1), 0) << "the object's 0 ends the game thread";
  // The request is raised between two frames, and the log shows the object hearing of it before
  // its update in the same call.
  g_BtlSceneWords.pause_request = 1;
  scene.result = 1;
  EXPECT_EQ(dispatch_.dispatcher.Update(1), 1);
  g_SceneControl.ChangeTo(5);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "pause", "update", "release"}));
  // The local object ends with this test, so the registry is given the real battle scene before
  // the pointer goes stale.
  RegisterScene(scene_no::kBattle, &battle_view::BattleScene());
}

TEST_F(UpdateSceneTest, SceneOneWithoutAnObjectIdlesAndSaysSo) {
  RegisterScene(scene_no::kBattle, nullptr);
  EnterScene(5);
  g_SceneControl.ChangeTo(1);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dispatch_.dispatcher.Update(1), 1);
  // Leaves a pause request pending while scene 1 has no object, then changes away, so both the
  // pause and the release paths meet a null scene.
  g_BtlSceneWords.pause_request = 1;
  g_SceneControl.ChangeTo(14);
  dispatch_.dispatcher.Update(1);  // nothing to release, nothing to pause
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "scene 1: the battle scene is not built yet; the scene stays idle\n");
  EXPECT_TRUE(log.empty());
  // A lookup of 0 or of 54 answers null.
  EXPECT_EQ(RegisteredScene(0), nullptr);
  EXPECT_EQ(RegisteredScene(54), nullptr);
  RegisterScene(scene_no::kBattle, &battle_view::BattleScene());
}

TEST_F(UpdateSceneTest, LeavingStartUpEarlyJoinsItsLoaderOnlyFromStartUp) {
  FnLoader loader;
  int joins = 0;
  loader.join = [&joins] { ++joins; };
  Scene(2).loader = &loader;
  // Another scene: nothing is joined and the flag stays.
  g_SceneControl.ChangeTo(5);
  // The function goes by the current scene number alone and is called directly here, without the
  // dispatcher. It answers 1 in every case below, so the flag and the join count are what tell the
  // cases apart.
  g_SceneWords.startup_loader_joined = 0;
  EXPECT_EQ(StopSceneLoaderOnStartup(), 1);
  EXPECT_EQ(joins, 0);
  EXPECT_EQ(g_SceneWords.startup_loader_joined, 0);
  // The start-up scene: its loader is joined and the flag raised.
  g_SceneControl.ChangeTo(2);
  EXPECT_EQ(StopSceneLoaderOnStartup(), 1);
  EXPECT_EQ(joins, 1);
  EXPECT_EQ(g_SceneWords.startup_loader_joined, 1);
  EXPECT_EQ(g_SceneControl.scene_no, 2);  // it leaves the scene change to its caller
  // Without a loader only the flag is raised.
  Scene(2).loader = nullptr;
  // Lowered again so that the check below proves the flag was raised by this call and not by the
  // one before.
  g_SceneWords.startup_loader_joined = 0;
  EXPECT_EQ(StopSceneLoaderOnStartup(), 1);
  EXPECT_EQ(g_SceneWords.startup_loader_joined, 1);
}

TEST_F(UpdateSceneTest, IdleStartUpSetsUpOnceAndLeadsToTheTitle) {
  // SetUp emptied the registry of all but the battle, so the built-in start-up scene has to be
  // installed before it can run.
  InstallBuiltInScenes();
  g_SceneControl.ChangeTo(2);
  EXPECT_EQ(dispatch_.dispatcher.Update(1), 1);
  EXPECT_EQ(g_SceneWords.startup_loader_joined, 1);
  // The title is entered afresh on the next dispatcher call.
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(g_SceneControl.title_return, 1);
}

TEST_F(UpdateSceneTest, StartUpCopiesTheOptionByteOnlyWithoutLobby) {
  struct Case { int32_t joined; uint8_t option; bool lobby; int32_t want; };
  // The option byte reaches startup_option when the loader was joined and there is no lobby. The
  // first row gives 3, and clearing the joined flag or adding a lobby gives 0. The credit word is
  // set in every row.
  const Case cases[] = {{1, 3, false, 3}, {0, 3, false, 0}, {1, 0, false, 0}, {1, 3, true, 0}};
  for (const Case& c : cases) {
    SetUp();
    Scene(2).update = [] { return 0; };
    // Captures the case by reference, which holds for this turn of the loop. SetUp replaces the
    // host's callbacks before the next one.
    host_.start_up_option = [&c] { return c.option; };
    host_.lobby = [&c] { return c.lobby; };
    EnterScene(2);
    g_SceneWords.startup_loader_joined = c.joined;
    dispatch_.dispatcher.Update(1);
    EXPECT_EQ(g_SceneControl.startup_option, c.want);
    EXPECT_EQ(g_SceneWords.credit_scene_word, 1);
  }
}

TEST_F(UpdateSceneTest, ResultsOfTheEndingScenes) {
  struct Case { int32_t scene; int32_t proc_result; int32_t want; };
  // The same result means different things per scene: 0 ends the game from 26 and 30, while 49
  // ends it on -1 and goes on with 0, as does 32. In the row for scene 1 the real battle scene
  // answers, so proc_result has no say there.
  const Case cases[] = {
      {1, 1, 1}, {26, 0, 0}, {30, 0, 0}, {28, 1, 1}, {49, -1, 0}, {49, 0, 1}, {32, 0, 1}};
  for (const Case& c : cases) {
    SetUp();
    const int32_t r = c.proc_result;
    for (int32_t number : {26, 27, 28, 29, 30, 49, 32}) Scene(number).update = [r] { return r; };
    EnterScene(c.scene);
    EXPECT_EQ(dispatch_.dispatcher.Update(1), c.want) << c.scene << " " << r;
  }
}

TEST_F(UpdateSceneTest, TitleExitChoiceEndsTheGame) {
  struct Case { int32_t result; int32_t state; int32_t want; };
  // Ending needs a title result of 1 and state 9 together. Each of the other rows breaks one of
  // the two, and the game goes on.
  for (const Case& c : {Case{1, 9, 0}, Case{0, 9, 1}, Case{1, 8, 1}}) {
    SetUp();
    Scene(3).update = [&c] {
      g_SceneWords.title_result = c.result;
      g_SceneWords.title_state = c.state;
      return 0;
    };
    EnterScene(3);
    EXPECT_EQ(dispatch_.dispatcher.Update(1), c.want);
  }
}

TEST_F(UpdateSceneTest, BattleHostingScenesSetTheHostWord) {
  for (int32_t scene : {1, 11, 48}) {
    SetUp();
    // Any nonzero value will do: it shows that the dispatcher clears the word before these scenes
    // run and does not leave it from an earlier battle.
    g_BtlSceneWords.frame_word = 7;
    EnterScene(scene);
    dispatch_.dispatcher.Update(1);
    EXPECT_EQ(g_BtlSceneWords.host_scene, scene);
    EXPECT_EQ(g_BtlSceneWords.frame_word, 0);
  }
}

// The demonstration's preparation hands its way into the battle back as a
// value (a plain result means no change); the event logo's -1 goes to the
// title.
TEST_F(UpdateSceneTest, DemoVsHandsItsChangeBackAndEventLogoChangesScene) {
  // A plain 1 from an ordinary scene object is no request, so the scene number must still be 32
  // after this call.
  Scene(32).update = [] { return 1; };
  EnterScene(32);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_SceneControl.scene_no, 32);
  class ToBattle : public InputScene {
   public:
    // Step returns the change as a value and touches no global. The dispatcher stores it, with
    // entry code 1 when none is named.
    SceneChange Step(const MenuInput& /*input*/) override { return SceneChange::Enter(scene_no::kBattle); }
  } to_battle;
  RegisterScene(32, &to_battle);
  dispatch_.dispatcher.Update(1);
  // The object is a local of this test, so its pointer is taken out of the registry as soon as its
  // call is done.
  RegisterScene(32, nullptr);
  EXPECT_EQ(g_SceneControl.scene_no, 1);
  EXPECT_EQ(SceneEntryCode, 1);

  SetUp();
  Scene(34).update = [] { return -1; };
  // Starts nonzero so that the check at the end can see the title's menu word being cleared on the
  // way.
  g_SceneWords.title_menu_words[0] = 4;
  EnterScene(34);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(g_SceneControl.title_return, 1);
  EXPECT_EQ(g_SceneControl.attract_flag, 1);
  EXPECT_EQ(g_SceneWords.title_menu_words[0], 0);
}

TEST_F(UpdateSceneTest, MainMenuSetsUpWhileTheCodeIsNonzero) {
  int creates = 0, updates = 0;
  Scene(5).enter = [&] { ++creates; };
  Scene(5).update = [&] { ++updates; return 0; };
  g_SceneControl.startup_option = 1;
  // Starting from 4 makes the step to 5 a real change with a nonzero entry code. The first frame
  // calls Enter and clears the code, so the next two frames only update: one creation, three
  // updates.
  EnterScene(4);
  g_SceneControl.ChangeTo(5);
  for (int i = 0; i < 3; ++i) dispatch_.dispatcher.Update(1);
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(SceneEntryCode, 0);
  // The start-up option is used up on entry, and the pads go back to their own sides, 0 and 1.
  EXPECT_EQ(g_SceneControl.startup_option, 0);
  EXPECT_EQ(g_SceneWords.player_pad[0], 0);
  EXPECT_EQ(g_SceneWords.player_pad[1], 1);
}

TEST_F(UpdateSceneTest, MainMenuIdleSoundAt601ThenEvery602) {
  Scene(5).update = [] { return 0; };
  EnterScene(4);
  g_SceneControl.ChangeTo(5);
  std::vector<int> played_at;
  // Frames count from 0 and the first one includes the set-up. Frames 0 to 601 are 602 calls, and
  // the wait then starts over: 601 + 602 = 1203 and 1203 + 602 = 1805.
  for (int frame = 0; frame <= 2000; ++frame) {
    // Cleared every frame, so whatever Se() holds was started by this frame's call.
    sound_log_.Clear();
    dispatch_.dispatcher.Update(1);
    if (!Se().empty()) {
      EXPECT_EQ(Se(), std::vector<int32_t>{280});
      played_at.push_back(frame);
    }
  }
  EXPECT_EQ(played_at, (std::vector<int>{601, 1203, 1805}));
}

TEST_F(UpdateSceneTest, MainMenuReleaseOnMinusOne) {
  std::vector<std::string> calls;
  // On -1 the dispatcher releases the menu and skips its drawing, so a menu that has given up its
  // resources is not drawn. The entry code is 0, hence no Enter either.
  Scene(5).update = [&] { calls.push_back("update"); return -1; };
  Scene(5).draw = [&] { calls.push_back("draw"); };
  Scene(5).release = [&] { calls.push_back("release"); };
  EnterScene(5);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "release"}));
}

TEST_F(UpdateSceneTest, BlackIntervalGoesToTheVsScreenAfterTwoAndAHalfSeconds) {
  int quads = 0;
  gfx::CDrawList* list = gfx::GetDefaultDrawList();
  gfx::CDrawList::Create(list, 64, 1024);
  g_SceneWords.vs_start_words[0] = 9;
  EnterScene(5);
  g_SceneControl.ChangeTo(16);
  int frames = 0;
  // The second condition ends the loop if the change never comes, so the test fails on the frame
  // count instead of hanging.
  while (g_SceneControl.scene_no == 16 && frames < 1000) {
    // Emptied before each update, so the quads read afterwards belong to this frame. The last
    // frame still draws its black quad while changing the scene, so quads and frames are both 151.
    gfx::CDrawList::Reset(list);
    dispatch_.dispatcher.Update(1);
    for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads()) {
      EXPECT_EQ(q, (quads_test::QueuedQuad{0xFF000000u, 0, 0, 0, 1280, 720}));
      ++quads;
    }
    ++frames;
  }
  gfx::CDrawList::Reset(list);
  EXPECT_EQ(frames, 151);  // 151 / 60 is the first clock value above 2.5 s
  EXPECT_EQ(quads, 151);
  EXPECT_EQ(g_SceneControl.scene_no, 15);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(g_SceneWords.vs_start_words[0], 0);
  EXPECT_EQ(NetSessionCheckSwitch, 1);
}

TEST_F(UpdateSceneTest, BrokenSessionKeepsTheBlackIntervalFromChangingScene) {
  int leaves = 0;
  host_.broken = [] { return true; };
  host_.leave = [&] { ++leaves; };
  EnterScene(16, 1);
  // The interval would be over after 151 frames. In 200 frames the broken session is noticed each
  // time and its handler called each time, and since that handler asks to stay, the scene number
  // does not move.
  for (int i = 0; i < 200; ++i) dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_SceneControl.scene_no, 16);
  EXPECT_EQ(leaves, 200);
}

TEST_F(UpdateSceneTest, SoftResetRunsItsResetsOnce) {
  // A credit word and running play-time stopwatches the reset clears; the
  // credit word set again after the first frame stays: the reset runs once.
  int credit_resets = 0;
  GetAppCredit().players[0].entry_kind = 7;
  // The test's clock has to be in place before the stopwatch starts. Starting at 0 and advancing
  // by 9 seconds is what gives the total of 9 below.
  FakePerfCounter clock{0};
  PlayTimeRecord() = PlayTimeFields{};
  StartPlayTimeCount(0);
  FakePerfCounter::Advance(9 * 1000 * kMs);
  g_SceneWords.player_pad[0] = 0;
  EnterScene(5);
  g_SceneControl.ChangeTo(53);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dispatch_.dispatcher.Update(1), 1);
    // A word that no longer reads 7 means the reset ran in this frame. It is set to 7 again after
    // each frame, so a second reset would be counted as well.
    if (GetAppCredit().players[0].entry_kind != 7) ++credit_resets;
    GetAppCredit().players[0].entry_kind = 7;
  }
  EXPECT_EQ(credit_resets, 1);
  // The play-time stopwatches are reset and left stopped.
  for (int which = -1; which <= 2; ++which) EXPECT_FALSE(PlayTimeStopwatchRunning(which)) << which;
  // What they held is kept, with no play counted.
  EXPECT_EQ(PlayTimeRecord().total_seconds, 9);
  EXPECT_EQ(PlayTimeRecord().play_count, 0);
  // The loop left 7 in the global credit state, and this clears it for the tests that follow.
  ResetAppCreditState();
  EXPECT_EQ(g_SceneWords.soft_reset, 1);
  EXPECT_EQ(g_SceneWords.player_pad[0], -1);
  EXPECT_EQ(g_SceneWords.player_pad[1], -1);
  EXPECT_EQ(g_SceneControl.scene_no, 53);
}

TEST_F(UpdateSceneTest, SystemSettingsResult10000FreezesTheScene) {
  int updates = 0;
  Scene(21).update = [&] { ++updates; return 10000; };
  g_SceneControl.attract_flag = 1;
  EnterScene(5);
  g_SceneControl.ChangeTo(21);
  // The first call both enters and updates the scene. After its 10000 the four remaining calls
  // skip the update, and the scene number stays at 21.
  for (int i = 0; i < 5; ++i) dispatch_.dispatcher.Update(1);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(g_SceneControl.attract_flag, 0);
  EXPECT_EQ(g_SceneControl.scene_no, 21);
}

TEST_F(UpdateSceneTest, SystemSettingsEntryStopsTheLastScenesMusic) {
  Scene(21).update = [] { return 0; };
  // Entry code 1 makes the next call the scene's first. The dispatcher clears the code afterwards,
  // so the second call stops nothing.
  EnterScene(21, 1);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(sound_log_.Count(SoundCall::kStopMusic), 1);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(sound_log_.Count(SoundCall::kStopMusic), 1) << "only on entry";
}

TEST_F(UpdateSceneTest, SystemSettingsMinusOneGoesToTheTitleAndStopsMusic) {
  Scene(21).update = [] { return -1; };
  // The entry code is 0 here, so the stop made on entry does not occur, and both counted stops
  // come from the way out.
  EnterScene(21);
  dispatch_.dispatcher.Update(1);
  const int stops = sound_log_.Count(SoundCall::kStopMusic);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(g_SceneControl.title_return, 1);
  EXPECT_EQ(stops, 2);  // once for the result, once for leaving
}

TEST_F(UpdateSceneTest, OptionsReleaseAndSaveWhenLeaving) {
  std::vector<std::string> calls;
  Scene(22).update = [&] { calls.push_back("update"); return 0; };
  Scene(22).release = [&] { calls.push_back("release"); };
  host_.save_all = [&] { calls.push_back("save"); };
  // The page's drawing applies its settings, here a change of scene.
  Scene(22).draw = [&] { g_SceneControl.ChangeTo(5); };
  EnterScene(22);
  dispatch_.dispatcher.Update(1);
  // The change is made during drawing, after the update has already answered 0. Release and save
  // follow only because the scene number is looked at once more after the draw, and the save comes
  // after the release.
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "release", "save"}));
}

TEST_F(UpdateSceneTest, LanguageReloadBootsAfterwardsWhenAskedByTheEntryCode) {
  struct Case { int32_t arg; bool loader_ok; int32_t want_scene; int32_t want_result; };
  // The argument picks the scene that follows, 10 for 1 and the title for 0. The loader's state
  // picks the result: a failed load gives -1 and skips the scene's update but still moves on.
  const Case cases[] = {{1, true, 10, 1}, {0, true, 3, 1}, {1, false, 10, -1}};
  for (const Case& c : cases) {
    SetUp();
    bool running = true;
    int command_lists = 0;
    FnLoader loader;
    loader.start = [] { return true; };
    loader.running = [&] { return running; };
    loader.state = [&] { return c.loader_ok ? 1 : 0; };
    Scene(41).loader = &loader;
    // Once loaded, the scene takes up the command lists.
    Scene(41).update = [&] { ++command_lists; return 0; };
    EnterScene(5);
    g_SceneControl.ChangeToLanguageReload(c.arg);
    // The code packs two values: 65537 is 65536 + 1, with the argument in the upper half and the
    // usual entry code 1 in the lower. Argument 0 leaves a plain 1.
    EXPECT_EQ(SceneEntryCode, c.arg == 1 ? 65537 : 1);
    dispatch_.dispatcher.Update(1);  // starts the loader
    dispatch_.dispatcher.Update(1);  // still running
    EXPECT_EQ(g_SceneControl.scene_no, 41);
    // The callback reads this variable by reference, so the next call finds the loader finished.
    // Until then the scene waits at 41.
    running = false;
    dispatch_.dispatcher.Update(1);
    EXPECT_EQ(g_SceneControl.scene_no, c.want_scene);
    EXPECT_EQ(SceneEntryCode, 1);
    EXPECT_EQ(g_SceneWords.reload_result, c.want_result);
    EXPECT_EQ(command_lists, c.loader_ok ? 1 : 0);
    if (c.want_scene == 10) {
      EXPECT_EQ(g_SceneWords.boot_return_from_menu, 1);
    }
  }
}

TEST_F(UpdateSceneTest, LightCharaSelectResultCodes) {
  struct Case { int32_t code; int32_t want_scene; };
  // Code 4 starts the versus screen, and 0, 3, 5 and 6 go back to scene 6. Codes outside these,
  // such as 7 and -1, leave the select running.
  const Case cases[] = {{4, 15}, {0, 6}, {3, 6}, {5, 6}, {6, 6}, {7, 42}, {-1, 42}};
  for (const Case& c : cases) {
    SetUp();
    int joins = 0;
    FnLoader loader;
    loader.join = [&] { ++joins; };
    Scene(42).loader = &loader;
    // The select's update answers its result code.
    Scene(42).update = [&c] {
      g_SceneWords.lite_select_done = 1;
      return c.code;
    };
    EnterScene(5);
    g_SceneControl.ChangeTo(42);
    dispatch_.dispatcher.Update(1);
    // The loader is joined once for every code, even for those that keep the scene.
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(g_SceneControl.scene_no, c.want_scene) << c.code;
    if (c.code == 4) {
      EXPECT_EQ(g_SceneWords.vs_start_words[0], 1);
      EXPECT_EQ(g_SceneWords.vs_start_words[1], 0);
    }
  }
}

// The gallery hands its change back: the main menu releases it and draws
// nothing more; the win demo scene (which comes back to it) and staying
// draw the frame.
TEST_F(UpdateSceneTest, GalleryLeavesForTheMainMenuOrLendsTheFrameToTheWinDemo) {
  // Counts its calls, so the test can follow what each kind of change does to one object: the
  // first frame enters and draws, the talk draws without a release, and the main menu releases
  // without a draw.
  class Gallery : public InputScene {
   public:
    SceneChange Step(const MenuInput& /*input*/) override { return change; }
    void Enter() override { ++enters; }
    void Draw() override { ++draws; }
    void Release() override { ++releases; }
    SceneChange change;
    int enters = 0, draws = 0, releases = 0;
  } gallery;
  RegisterScene(44, &gallery);
  EnterScene(5);
  g_SceneControl.ChangeTo(44);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_SceneWords.gallery_mode, 5);
  EXPECT_EQ(g_SceneControl.scene_no, 44);
  EXPECT_EQ(gallery.enters, 1);
  EXPECT_EQ(gallery.draws, 1);
  gallery.change = SceneChange::Enter(scene_no::kArcadeTalk);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kArcadeTalk);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(gallery.draws, 2);
  EXPECT_EQ(gallery.releases, 0) << "the win demo comes back to the gallery as it was";
  // Comes back with entry code 0, so the gallery continues without a second set-up, as it would
  // after the win demo.
  EnterScene(44);
  gallery.change = SceneChange::Enter(scene_no::kMainMenu);
  dispatch_.dispatcher.Update(1);
  // The gallery is local to this test, so it leaves the registry before it goes out of scope.
  RegisterScene(44, nullptr);
  EXPECT_EQ(g_SceneControl.scene_no, 5);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(gallery.releases, 1);
  EXPECT_EQ(gallery.draws, 2);
}

// The main menu's frame is a change and a leave apart: the dispatcher
// stores the change and tears the scene down only when it leaves.
TEST_F(UpdateSceneTest, ALeavingSceneHandsItsChangeAndItsLeaveBack) {
  class Menu : public LeavingScene {
   public:
    SceneFrame Step(const MenuInput& /*input*/) override { return frame; }
    void Draw() override { ++draws; }
    void Release() override { ++releases; }
    SceneFrame frame;
    int draws = 0, releases = 0;
  } menu;
  RegisterScene(5, &menu);
  EnterScene(5);
  // A change without the leave flag: the new scene is stored, yet the menu is still drawn and
  // keeps its resources.
  menu.frame = {SceneChange::Enter(scene_no::kOptions), false};
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kOptions);
  EXPECT_EQ(menu.draws, 1);
  EXPECT_EQ(menu.releases, 0);
  EnterScene(5);
  // The reverse case: the leave flag alone releases the menu and skips its drawing, although the
  // scene number stays at 5. The two halves of the frame are handled independently.
  menu.frame = {SceneChange::Stay(), true};
  dispatch_.dispatcher.Update(1);
  RegisterScene(5, nullptr);
  EXPECT_EQ(g_SceneControl.scene_no, 5);
  EXPECT_EQ(menu.releases, 1);
  EXPECT_EQ(menu.draws, 1);
}

TEST_F(UpdateSceneTest, TestMenuPassesItsFlowCode) {
  std::vector<int32_t> codes;
  Scene(31).update = [] { return -8; };
  host_.flow_result = [&](int32_t c) { codes.push_back(c); };
  // The flow's change is the dispatcher's to store.
  host_.flow_change = SceneChange::Enter(scene_no::kGallery, 3);
  // The scene's own result, -8, goes to the flow provider untouched. What comes back decides the
  // scene, and the second argument of Enter becomes the entry code.
  EnterScene(31);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(codes, std::vector<int32_t>{-8});
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kGallery);
  EXPECT_EQ(SceneEntryCode, 3);
}

TEST_F(UpdateSceneTest, SideTimerOverlayOnlyInSinglePlaySubModeOne) {
  struct Case { int32_t mode, sub; bool enabled; bool runs; };
  // The overlay runs in mode 0 with kind 1 and an enabled timer. Each of the other rows changes
  // one of the three, and no timer call is made.
  const Case cases[] = {{0, 1, true, true}, {0, 1, false, false}, {1, 1, true, false}, {0, 0, true, false}};
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::string> calls;
    g_BtlSetting.game_mode = c.mode;
    g_BtlSetting.single_play_kind = c.sub;
    g_BtlSceneWords.active_player = 1;
    // Checks the player as well: the timer asked about must be that of active_player.
    host_.timer_enabled = [&](int32_t p) { EXPECT_EQ(p, 1); return c.enabled; };
    host_.timer_update = [&](int32_t) { calls.push_back("update"); };
    host_.timer_value = [](int32_t) { return 77; };
    host_.waiting_text = [&] { calls.push_back("text"); };
    host_.timer_draw = [&](int32_t) { calls.push_back("draw"); };
    // Scene 14 has no procedure, so any timer calls come from the part of the dispatcher that all
    // scenes share.
    EnterScene(14);
    dispatch_.dispatcher.Update(1);
    if (c.runs) {
      EXPECT_EQ(calls, (std::vector<std::string>{"update", "text", "draw"}));
      EXPECT_EQ(g_BtlSceneWords.timer_display, 77);
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST_F(UpdateSceneTest, PauseRequestStartsThePause) {
  // These words belong to the battle, and the fixture's SetUp does not reset them. They are
  // cleared before and after, so that no pause leaks into or out of this test.
  battle::BtlState().BtlHoldWords = battle::BtlHoldWords{};
  g_BtlSceneWords.pause_request = 1;
  g_BtlSceneWords.pause_counter = 5;
  EnterScene(1);
  // One call turns the request into a pause: the request flag drops to 0, the counter goes from 5
  // to 0, and the battle takes over the state request.
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_BtlSceneWords.pause_request, 0);
  EXPECT_EQ(g_BtlSceneWords.pause_state_request, 1);
  EXPECT_EQ(g_BtlSceneWords.pause_counter, 0);
  EXPECT_EQ(battle::BtlState().BtlHoldWords.pause_state, 1) << "the battle took the request";
  EXPECT_EQ(battle::Btl_GetHoldKind(), 100);
  // Set again to see whether a second call touches it. With the request already taken, the 3 must
  // survive.
  g_BtlSceneWords.pause_counter = 3;
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(g_BtlSceneWords.pause_counter, 3) << "a request is taken once";
  battle::BtlState().BtlHoldWords = battle::BtlHoldWords{};
  g_BtlSceneWords = BtlSceneWords{};
}

TEST_F(UpdateSceneTest, SoundTailIsHeldOnlyInTheBattleScene) {
  struct Case { int32_t scene; uint8_t hold; int want; };
  // The hold byte counts in scene 1 alone: there it suppresses the upkeep, while scene 14 runs the
  // upkeep although the byte is set.
  for (const Case& c : {Case{1, 1, 0}, Case{1, 0, 1}, Case{14, 1, 1}}) {
    SetUp();
    g_BtlSceneWords.sound_hold = c.hold;
    EnterScene(c.scene);
    dispatch_.dispatcher.Update(1);
    EXPECT_EQ(SoundUpkeeps(), c.want) << c.scene;
  }
}

TEST_F(UpdateSceneTest, FadeChangesReapplyTheVolumes) {
  struct Case { bool se0, se1; int want; };
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}}) {
    SetUp();
    // A fade that moves changes its volume this frame; one that does not
    // stays where it is. A re-apply overwrites the marked type volume.
    ResetSeFades();
    if (c.se0) GetSeFade(0)->Start(10, 0);
    if (c.se1) GetSeFade(1)->Start(10, 0);
    // A mark that applying the volumes overwrites. It tells whether they were applied, not how
    // many times.
    SoundEffectManager().type_volumes[0] = -1;
    EnterScene(14);
    dispatch_.dispatcher.Update(1);
    // Both fades step, the second too when the first moved.
    EXPECT_EQ(GetSeFade(0)->frames_left, c.se0 ? 9 : 0);
    EXPECT_EQ(GetSeFade(1)->frames_left, c.se1 ? 9 : 0);
    const int applies = SoundEffectManager().type_volumes[0] != -1 ? 1 : 0;
    EXPECT_EQ(applies, c.want);
    // Fades and volumes are global, and the mark may still be in place, so both are restored
    // before the next case.
    ResetSeFades();
    ApplySoundOptionVolumes();
  }
}

TEST_F(UpdateSceneTest, ReplayClearByteClearsPlayRequestsOnce) {
  g_SceneWords.replay_clear_sound_requests = 1;
  EnterScene(14);
  dispatch_.dispatcher.Update(1);
  // The second call finds the byte already cleared, so the count stays at one.
  dispatch_.dispatcher.Update(1);
  const int clears = sound_log_.Count(SoundCall::kClear);
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(g_SceneWords.replay_clear_sound_requests, 0);
}

TEST_F(UpdateSceneTest, AutoCvcCountdown) {
  EnterScene(14);
  AutoCvcFlag = 1;
  AutoCvcCountdown = 2;
  // Counts 2, 1, 0 and then holds at 0, so the third call does not take it below zero.
  dispatch_.dispatcher.Update(1);
  dispatch_.dispatcher.Update(1);
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(AutoCvcCountdown, 0);
  AutoCvcCountdown = 5;
  // With the flag off the countdown is not run down but dropped at once, from 5 to 0 in a single
  // call.
  AutoCvcFlag = 0;
  dispatch_.dispatcher.Update(1);
  EXPECT_EQ(AutoCvcCountdown, 0);
}

}  // namespace

namespace {

class BattleReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    resets = 0;
    RegisterScene(scene_no::kBattle, &battle_view::BattleScene());
    test_support::UseHost(&battle::BtlHosts::presenter, &probe_);
  }
  void TearDown() override {
    // The presenter hook points at probe_, which is destroyed with the fixture.
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    ResetSceneGlobals();
  }
  test_support::SceneContextFixture screens_;
  int resets = 0;
  ResetProbe probe_{[this] { ++resets; }};
};

// Scene paths and how many times the battle is released along them.
TEST_F(BattleReleaseTest, ReleasesAlongScenePaths) {
  struct Case { std::vector<int32_t> path; int want; };
  // Each step from 1 to a scene other than 12 counts once. {1, 12, 5} gives 0 because the battle
  // was left through 12, while {1, 12, 1, 5} gives 1 for its last step.
  const Case cases[] = {
      {{1, 5}, 1},
      {{1, 12}, 0},
      {{1, 12, 5}, 0},
      {{1, 12, 1, 5}, 1},
      {{1, 5, 1, 5}, 2},
      {{5, 1}, 0},
      {{1, 1, 1}, 0},
      {{1, 14, 1, 53}, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    // The first scene is set directly, so the path starts without a change and the first step has
    // nothing to leave.
    g_SceneControl.scene_no = c.path[0];
    for (int32_t scene : c.path) {
      // A repeated number is not a change, so {1, 1, 1} is six plain frames in the battle. Each
      // step updates twice, which would expose a release that repeats while the scene stays.
      if (scene != g_SceneControl.scene_no) g_SceneControl.ChangeTo(scene);
      screens_.dispatcher.Update(1);
      screens_.dispatcher.Update(1);
    }
    std::string path;
    for (int32_t s : c.path) path += std::to_string(s) + " ";
    EXPECT_EQ(resets, c.want) << path;
  }
}

// A start-up scene object that counts its frames.
class CountingScene : public SceneObject {
 public:
  int32_t Update() override {
    ++calls;
    return 1;
  }
  int calls = 0;
};

TEST_F(BattleReleaseTest, InstallingKeepsAProcedureAlreadyThere) {
  CountingScene scene;
  int& calls = scene.calls;
  RegisterScene(scene_no::kStartUp, &scene);
  // Installing fills the gaps in the registry and leaves entries already there. If it replaced
  // this object, the call count below would stay 0.
  InstallBuiltInScenes();
  g_SceneControl.scene_no = 2;
  screens_.dispatcher.Update(1);
  EXPECT_EQ(calls, 1);
  // The counting scene is a local, so its entry is removed before it goes out of scope.
  RegisterScene(scene_no::kStartUp, nullptr);
}

}  // namespace

namespace {

// The event logo's last frame: it asks for the title.
class EventLogoLeaves : public SceneObject {
 public:
  int32_t Update() override { return -1; }
};

TEST(SceneSoundTest, AttractFlagReachesTheSoundLayerEveryCall) {
  ResetSceneGlobals();
  test_support::SceneContextFixture screens;
  // The mute rule's input as the dispatcher leaves it: audible exactly while
  // the flag is clear (sound in attract off, no other source).
  SetSoundAttractSource(nullptr);
  // With these two settings the attract flag alone decides whether sound is audible, so reading
  // audibility gives the flag as the sound layer received it.
  SetSoundInAttractSetting(0);
  std::vector<int32_t> flags;
  const auto flag = [] { return IsSoundAudible() ? 0 : 1; };
  EventLogoLeaves event_logo;
  RegisterScene(34, &event_logo);
  g_SceneControl.scene_no = 34;
  // The -1 sends the scene to the title and sets the attract flag, and the sound layer must know
  // of it by the end of this same call.
  screens.dispatcher.Update(1);  // the event logo hands over to the title in attract mode
  flags.push_back(flag());
  RegisterScene(34, nullptr);
  g_SceneControl.ChangeTo(21);  // system settings clear it on entry
  screens.dispatcher.Update(1);
  flags.push_back(flag());
  EXPECT_EQ(flags, (std::vector<int32_t>{1, 0}));
  ResetSceneGlobals();
}

TEST(SceneSoundTest, BuiltInServicesRunWithoutASoundDevice) {
  ResetSceneGlobals();
  test_support::SceneContextFixture screens;
  InstallBuiltInScenes();
  SoundCallLog sound;
  // The three frames start in the built-in start-up scene and move on to the title after the first
  // one. Each of them still runs its upkeep once.
  g_SceneControl.ChangeTo(2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(screens.dispatcher.Update(1), 1);
  // Each frame's upkeep and fades reach the sound layer.
  EXPECT_EQ(sound.Count(SoundCall::kUpkeep), 3);
  g_SceneControl.ChangeTo(53);  // the soft reset stops sounds through the layer
  EXPECT_EQ(screens.dispatcher.Update(1), 1);
  EXPECT_EQ(sound.Count(SoundCall::kStopList), 1);
  for (const SoundCall& call : sound.Calls()) {
    if (call.kind == SoundCall::kStopList) {
      EXPECT_EQ(call.list, "normal_se");
    }
  }
  // Leaves a clear request pending, so the shutdown call has it to deal with too and must still
  // answer 0.
  g_SceneWords.replay_clear_sound_requests = 1;
  EXPECT_EQ(screens.dispatcher.Update(0), 0);
  ResetSceneGlobals();
}

}  // namespace

namespace {

TEST(SceneBrokenSessionTest, SetsTheSwitchAndLeavesOnlyWhenBroken) {
  struct Case { int32_t check_switch; bool broken; int leaves; };
  // The switch value is stored as given and does not decide anything here: the session is left
  // whenever it is broken, with a switch of 0 as well, and the answer is the broken state itself.
  for (const Case& c : {Case{1, false, 0}, Case{1, true, 1}, Case{0, true, 1}, Case{0, false, 0}}) {
    FnHost host;
    int leaves = 0;
    host.broken = [&c] { return c.broken; };
    host.leave = [&] { ++leaves; };
    EXPECT_EQ(SceneBrokenSessionCheck(host, c.check_switch), c.broken);
    EXPECT_EQ(NetSessionCheckSwitch, c.check_switch);
    EXPECT_EQ(leaves, c.leaves);
  }
  // The check wrote the global switch, which is put back to its starting value here.
  ResetSceneGlobals();
}

}  // namespace
