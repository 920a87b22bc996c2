#include "app/frame_loop.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "app/battle_runner.h"
#include "app/menu_online_battle.h"
#include "app/net_menu_shell.h"
#include "app/shell_steps.h"
#include "app/window_proc.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle/net_battle.h"
#include "app/process_state.h"
#include "app/scene_log.h"
#include "app/shell_net_session.h"
#include "app/shell_online.h"
#include "app/shell_room_training.h"
#include "app/shell_training_wait.h"
#include "core/save_file.h"
#include "core/step_trace.h"
#include "customize/local_colours.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/draw_list.h"
#include "gfx/display_change.h"
#include "gfx/dx_device.h"
#include "gfx/gfx_frame.h"
#include "gfx/screen_compose.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "match/match.h"
#include "match/match_record.h"
#include "menus/menus.h"
#include "replay/replay_keep.h"
#include "movie/movie_player.h"
#include "options/options_scene.h"
#include "platform/input_devices.h"
#include "platform/threading.h"
#include "select/select_resources.h"
#include "platform/perf_counter.h"
#include "platform/window.h"
#include "scene/credit_service.h"
#include "scene/glyph_text.h"
#include "scene/scene_control.h"
#include "scene/sys_window.h"
#include "scene/update_scene.h"
#include "screens/pad_select.h"
#include "storefront/storefront.h"

using namespace input;
using namespace screens;
using namespace gfx;
using namespace core;
using namespace scene;
using namespace battle;

namespace app {

namespace {

constexpr float kOneSixtieth = 0.016666668f;
constexpr int kFrameRateSamples = 10000;

std::atomic<int> g_sleep_value{1};
std::atomic<int64_t> g_frame_limit{0};
std::atomic<bool> g_no_draw{false};
std::atomic<bool> g_draw_only_pictures{false};
std::atomic<bool> g_unpaced{false};
std::atomic<bool> g_unpaced_boot{false};
bool g_boot_left = false;  // the game thread's: a scene after the boot ran

// Whether this frame waits out its period.
bool FrameUnpaced() {
  if (g_unpaced.load()) return true;
  if (!g_unpaced_boot.load() || g_boot_left) return false;
  const int32_t scene = g_SceneControl.scene_no;
  if (scene != 0 && scene != scene_no::kStartUp && scene != scene_no::kBootSequence) g_boot_left = true;
  return !g_boot_left;
}
// What the game thread's frames cost, for --print-fps: frames run, their
// seconds (from the first frame to the end of the last) and the device's
// draw calls in between.
std::atomic<int64_t> g_run_frames{0};
std::atomic<double> g_run_seconds{0.0};
std::atomic<uint64_t> g_run_draw_calls{0};

uint64_t DeviceDrawCalls() {
  const vrk::Device* d = gfx::GetD3DDevice();
  return d != nullptr ? d->DrawCallCount() : 0;
}

// Only a window someone sees needs the frame loop to breathe between
// frames; a headless run (no window shown) sleeps in the pacing wait alone,
// when it keeps time at all.
void SleepForTheWindow(int ms) {
  if (!vrk::IsHeadless()) vrk::SleepMs(ms);
}
std::mutex g_events_mutex;
// The frame posted the window a request (a close) that it handles before
// the game thread's next frame.
std::atomic<bool> g_window_asked{false};
int64_t g_close_at = 0;
std::vector<int64_t> g_print_screen_at;

// The menu run's pad script as it plays: the frames its marks held the
// pads, the next mark, and whether a wait's line is asked for yet.
struct PadScriptPlay {
  MenuPadScript script;
  int64_t held = 0;
  size_t next = 0;
  bool waiting = false;
  // The other game's scene log as read so far, and where the next peer
  // wait looks from (just past the line the last one went on at).
  std::string peer_text;
  size_t peer_from = 0;
};
PadScriptPlay g_pad_script;
bool g_pad_script_on = false;
std::atomic<bool> g_pad_script_ended{false};
// The pad script's frame this game frame plays (-1 while a mark holds it),
// the clock a key script beside it plays on.
int64_t g_pad_script_at = -1;
// A replay's recorded colour tables while it plays, the local ones after.
customize::ReplayColourTables g_replay_colours;
// A --battle run's recorded match, kept as it ends.
replay::FinishedMatchKeeper g_replay_keeper;
KeyScript g_key_script;
std::atomic<bool> g_key_script_on{false};
std::atomic<int64_t> g_scripted_frame{0};

// A scripted run's key guide turns on the frames it has played, not on the
// wall clock: on a loaded machine a run's frames stretch, and a picture
// taken at a set frame caught the guide's glyphs mid-turn now and then.
uint64_t ScriptedFrameClock() { return static_cast<uint64_t>(g_scripted_frame.load()); }

// The key guide turns its pages every few seconds. A scripted run, by pads
// or by the keyboard, must draw the same pages at the same frame however
// loaded the machine is, so it turns them on the script's frames; a player
// gets the wall clock.
void UseScriptedClockWhileScripted() {
  if (g_pad_script_on || g_key_script_on) {
    KeyGuide_SetClock(&ScriptedFrameClock, 60);
  } else {
    KeyGuide_SetClock(nullptr, 0);
  }
}

// A scene log is a line per scene change and event: far below this even in
// a long run. A peer file that grows past it is no scene log; it is read no
// further (its waits then hold).
constexpr size_t kPeerLogMaxBytes = 4u << 20;

// What the other game's scene log wrote since the last look, appended.
void ReadPeerLog(PadScriptPlay& play) {
  if (play.script.peer_log.empty() || play.peer_text.size() >= kPeerLogMaxBytes) return;
  std::FILE* f = std::fopen(play.script.peer_log.c_str(), "rb");
  // Not there yet: the other game has not opened its log.
  if (f == nullptr) return;
  if (std::fseek(f, static_cast<long>(play.peer_text.size()), SEEK_SET) == 0) {
    char buf[4096];
    size_t n = 0;
    while (play.peer_text.size() < kPeerLogMaxBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
      play.peer_text.append(buf, std::min(n, kPeerLogMaxBytes - play.peer_text.size()));
  }
  std::fclose(f);
}

// Whether a whole line of the other game's log from the last peer wait's
// line on holds text; the next peer wait then looks past it.
bool PeerLineCame(PadScriptPlay& play, const std::string& text) {
  ReadPeerLog(play);
  size_t at = play.peer_from;
  while (at < play.peer_text.size()) {
    const size_t end = play.peer_text.find('\n', at);
    // A line still being written is looked at once it is whole.
    if (end == std::string::npos) return false;
    if (std::string_view(play.peer_text).substr(at, end - at).find(text) != std::string_view::npos) {
      play.peer_from = end + 1;
      return true;
    }
    at = end + 1;
  }
  return false;
}

// The script's frame for game frame `frame`, once its marks there are
// done: -1 while one holds the pads.
int64_t PadScriptFrameHeld(int64_t frame) {
  PadScriptPlay& play = g_pad_script;
  const std::vector<MenuPadMark>& marks = play.script.marks;
  // A jump ahead is looked out for from the mark before it on.
  if (play.next < marks.size() && marks[play.next].kind == MenuPadMark::kJump) {
    const MenuPadMark& jump = marks[play.next];
    if (!play.waiting) {
      AwaitSceneLogLine(jump.text);
      play.waiting = true;
    }
    if (SceneLogLineSeen() && frame - play.held < jump.at) play.held = frame - jump.at;
  }
  while (play.next < marks.size() && marks[play.next].at <= frame - play.held) {
    const MenuPadMark& mark = marks[play.next];
    if (mark.kind == MenuPadMark::kJump) {
      play.waiting = false;
      AwaitSceneLogLine("");
    } else if (mark.kind == MenuPadMark::kWait) {
      if (!play.waiting) {
        AwaitSceneLogLine(mark.text);
        play.waiting = true;
      }
      if (!SceneLogLineSeen()) {
        ++play.held;
        return -1;
      }
      play.waiting = false;
    } else if (mark.kind == MenuPadMark::kUntil) {
      if (frame < mark.frame) {
        ++play.held;
        return -1;
      }
    } else if (mark.kind == MenuPadMark::kPeerWait) {
      if (!PeerLineCame(play, mark.text)) {
        ++play.held;
        return -1;
      }
    } else if (mark.kind == MenuPadMark::kEnd) {
      g_pad_script_ended = true;
    } else {
      gfx::RequestScreenshot();
    }
    ++play.next;
  }
  return frame - play.held;
}

// The same, kept for the key script, which plays on the pads' frames.
int64_t PadScriptFrame(int64_t frame) {
  g_pad_script_at = PadScriptFrameHeld(frame);
  return g_pad_script_at;
}

// A scripted menu run's pads for this frame: the script's letters become
// the pad buttons the menus read.
void FeedPadScript(int64_t frame) {
  if (!g_pad_script_on) return;
  g_scripted_frame = frame;
  const int64_t at = PadScriptFrame(frame);
  // A mark that holds the pads lets both go.
  const battle::FrameInput in = at >= 0 ? g_pad_script.script.runs.At(at) : battle::FrameInput{};
  for (int32_t pad = 0; pad < 2; ++pad) {
    const battle::PlayerInput& p = in.players[pad];
    uint32_t buttons = 0;
    if (p.buttons & battle::kRunnerButtonA) buttons |= 1u << input::kPadFaceA;
    if (p.buttons & battle::kRunnerButtonB) buttons |= 1u << input::kPadFaceB;
    if (p.buttons & battle::kRunnerButtonC) buttons |= 1u << input::kPadFaceX;
    if (p.buttons & battle::kRunnerButtonD) buttons |= 1u << input::kPadFaceY;
    if (p.buttons & battle::kRunnerButtonPause) buttons |= 1u << input::kPadStart;
    if (p.buttons & battle::kRunnerButtonTrigger) buttons |= 1u << input::kPadRightTrigger;
    if (p.buttons & battle::kRunnerButtonR1) buttons |= 1u << input::kPadRightShoulder;
    // The training's function buttons on the pad's buttons for them.
    const uint8_t function_bits[2] = {battle::kRunnerButtonFn1, battle::kRunnerButtonFn2};
    for (int32_t which = 0; which < 2; ++which) {
      const int32_t entry = 10 + which;
      int32_t b = input::GetPadConfig(pad).Assignment(entry);
      if (b < 0 || b >= input::kPadButtons) b = input::GetLogicalButton(entry).default_button;
      if ((p.buttons & function_bits[which]) != 0 && b >= 0 && b < input::kPadButtons) buttons |= 1u << b;
    }
    input::SetScriptedPad(pad, p.direction, buttons);
  }
}

// A scripted run's keyboard for this frame: the one state change the
// keyboard gets, in place of the window's snapshot.
void FeedKeyScript(int64_t frame) {
  uint8_t keys[256];
  if (!KeyScriptKeysOf(frame, keys)) return;
  g_scripted_frame = frame;
  if (vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard()) keyboard->SetState(1, keys);
}

void RunFrameEvents(int64_t frame) {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  if (g_close_at > 0 && frame == g_close_at) {
    vrk::RequestMainWindowClose();
    g_window_asked = true;
  }
  for (int64_t at : g_print_screen_at) {
    if (at == frame) gfx::RequestScreenshot();
  }
}

std::mutex g_history_mutex;
std::vector<int> g_rate_history;
constexpr size_t kHistoryLength = 3600;

void RememberFrameRate(int rate) {
  std::lock_guard<std::mutex> lock(g_history_mutex);
  if (g_rate_history.size() >= kHistoryLength) g_rate_history.erase(g_rate_history.begin());
  g_rate_history.push_back(rate);
}

int8_t g_samples[kFrameRateSamples] = {};
int g_sample_index = 0;
int g_rate_minimum = 0;
int g_rate_average = 0;

int TestFlag() { return TestModeState != nullptr ? TestModeState->test_flag : 0; }

bool PrintScreenPushed() {
  vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard();
  return keyboard != nullptr && keyboard->IsPushed(0x2C);
}

void AccountPlayTime() {
  if (TestFlag() != 0) return;
  if (TestFlagWentClear() && g_SceneControl.scene_no != 53) return;
  int32_t seconds = PlayTimeRecord().total_seconds;
  if (PlayTimeStopwatchRunning(-1)) {
    seconds += static_cast<int32_t>(PlayTimeStopwatch(-1).Control(CPerfTimer::kElapsed));
  }
  // The save data's play-time record takes the total once it is built.
  static_cast<void>(seconds);
}

}  // namespace

FrameRecord& GameFrame() {
  static FrameRecord record;
  return record;
}

PacingState& FramePacing() {
  static PacingState pacing;
  return pacing;
}

void ResetFrameRecord() {
  GameFrame() = FrameRecord{};
  battle::SetFrameFastForward(0);
  battle::SetSlowDownCountdown(0);
  PacingState& pacing = FramePacing();
  pacing.stopwatch.Init();
  pacing.carry = 0.0f;
  pacing.second_accumulator = 0.0f;
  pacing.frames_this_second = 0;
  pacing.frame_rate = 0;
  pacing.title_refresh = 1;
  std::lock_guard<std::mutex> lock(g_history_mutex);
  g_rate_history.clear();
}

uint32_t GameThreadProc(void*) {
  int result = 1;
  bool ended_by_frame = false;
  TraceStep("OnGameThreadStart");
  const uint64_t draw_calls_before = DeviceDrawCalls();
  // A battle run is timed from its first battle frame: the loading screen's
  // frames before it wait on files, not on the frame.
  int64_t frames_before = GameFrame().frame_counter;
  bool battle_timed = false;
  CPerfTimer run_time;
  while (!GameThreadStopRequested.load()) {
    // The window copies the keyboard state for this frame while we wait. The
    // wait gives up when we are being stopped, since the UI thread may then
    // be waiting for us rather than pumping.
    // Headless there is no keyboard to copy (a scripted one is fed on this
    // thread): no round trip to the UI thread, which cost a headless frame
    // about a sixth of its time.
    // (A frame after one that asked the window to close waits for it all
    // the same: the window hears of it before the next frame goes on.)
    const bool round_trip = !vrk::IsHeadless() || g_window_asked.exchange(false);
    if (round_trip && !vrk::SendUiMessage(kMsgKeyboardSnapshot, 0, 0, nullptr, &GameThreadStopRequested)) {
      if (GameThreadStopRequested.load()) break;
    }
    if (!round_trip && GameThreadStopRequested.load()) break;
    FrameLock().Enter();
    result = RunGameFrame();
    if (BattleRunActive() && !BattleRunAfterFrame()) result = 0;
    // The network menu's online battle, between its frames, and the
    // trainings a lobby's search and a room go on under.
    scene::ApplySceneChange(ShellMenuBattle().AfterFrame());
    scene::ApplySceneChange(ShellTraining().AfterFrame());
    scene::ApplySceneChange(ShellRoomTrainingWait().AfterFrame());
    scene::ApplySceneChange(StepShellRoomSelectAway());
    if (!battle_timed && BattleRunActive() && CurrentBattleRunSummary().frames > 0) {
      battle_timed = true;
      frames_before = CurrentBattleRunSummary().frames;
      run_time.Control(CPerfTimer::kReset);
    }
    FrameLock().Leave();
    RunFrameEvents(GameFrame().frame_counter);
    const int64_t limit = g_frame_limit.load();
    if (limit > 0 && GameFrame().frame_counter >= limit) result = 0;
    if (g_pad_script_ended.load()) result = 0;
    SleepForTheWindow(1);
    if (result == 0) {
      ended_by_frame = true;
      break;
    }
  }
  g_run_seconds = static_cast<double>(run_time.Control(CPerfTimer::kElapsed));
  if (BattleRunActive()) {
    FrameLock().Enter();
    BattleRunFramesEnded();
    FrameLock().Leave();
  }
  g_run_frames = (battle_timed ? CurrentBattleRunSummary().frames : GameFrame().frame_counter) - frames_before;
  g_run_draw_calls = DeviceDrawCalls() - draw_calls_before;
  if (ended_by_frame) {
    TraceStep("GameThread: last frame");
    SaveWindowPosition();
  }
  TraceStep("OnGameThreadEnd");
  TraceStep("GameThread: ended");
  GameThreadEnded = true;
  return 0;
}

int RunGameFrame() {
  FrameRecord& frame = GameFrame();
  // 1: storefront callbacks.
  storefront::RunCallbacks();
  // 2: key guide.
  StepKeyGuideFrame(CurrentKeyGuideInputs());
  StepGlyphStyleFrame();
  // 3: render flag.
  const bool has_device = gfx::GetD3DDevice() != nullptr;
  // A headless run that keeps pictures renders only the frames it saves.
  const bool no_draw = g_no_draw.load() || (g_draw_only_pictures.load() && !gfx::IsScreenshotRequested());
  // The passes that render in the middle of the scene's update (the auras'
  // glow, the shadow layer) skip a frame no one sees as the lists do: each
  // clears and draws afresh, so a saved frame is drawn whole. They were
  // about a fifth of a headless menu-and-battle run's time.
  if (g_draw_only_pictures.load() && !g_no_draw.load()) gfx::SetFrameRenderingOff(no_draw);
  const bool render = !(has_device && gfx::IsDisplayResetRequested()) && gfx::DisplayChangeInProgress.load() == 0;
  // 4: update flags.
  int update_game = 1;
  int update_input = 1;
  // The battle's slow-down countdown and fast-forward request (battle_flags.h).
  if (battle::SlowDownCountdown() > 0) {
    battle::SetSlowDownCountdown(battle::SlowDownCountdown() - 1);
    update_game = 0;
  }
  // 5: a rollback wait frame: this machine runs ahead of its peer, so it
  // neither reads input nor updates the game this frame.
  if (NetBattle_IsWaitFrame()) update_game = 0;
  // 6: battle input freeze.
  if (battle::IsInputFrozen() && g_SceneControl.scene_no == 1) update_input = 0;
  // 7, 8: online timing and connection.
  match::UpdateOnlineTiming();
  // The network session's tick comes before the connection update.
  StepNetSession();
  match::UpdateNetworkConnection(ShellNetworkServices());
  // 9: input devices.
  if (update_game != 0 && UpdateInputDevices(update_input) != 1) frame.KeepRunning = 0;
  // 10: draw lists.
  gfx::FrameResetDrawLists();
  // 11: pads.
  FeedPadScript(frame.frame_counter);
  FeedKeyScript(frame.frame_counter);
  UpdatePads(update_input);
  // 12: online session.
  match::UpdateNetworkSession(battle::BattleView(ShellBattle()));
  StepShellPingManager();
  // 13: clear and dispatch.
  if (update_game != 0) {
    if (!battle::KeepTargetFlag()) {
      gfx::FrameRestoreMainRenderTarget();
      if (has_device && !no_draw) {
        TraceStep("ClearMainRenderTarget");
        gfx::FrameClearMainRenderTarget();
      }
    }
    if (TestMode == 0) {
      CopyTestFlagBeforeDispatch();
      TraceStep("UpdatePadJoinCheck");
      ShellPadJoinCheck().Update();
      battle::ClearKeepTargetFlag();
      TraceStep("UpdateScene");
      if (ScreensDispatcher().Update(frame.KeepRunning) != 1) frame.KeepRunning = 0;
      // The display page's window changes go where Alt+Enter's go: the
      // window applies them between frames.
      if (int32_t request[4]; options::COptionCS::TakeDisplayRequest(request)) SetPendingDisplayRequest(request);
      // The scene log's battle lines (a finished match has left for the
      // win demo within the dispatch; its result record stays).
      FollowBattleAfterDispatch();
      // The menus' room's pop-up menu over the scenes of its battle.
      StepRoomMenuOverScenes();
      // A watcher's overlay over the room's battle: its switches read the
      // pads once a game frame, however many battle frames it ran.
      ShellMenuBattle().StepWatchOverlay();
      // What the battle's rounds and decided match leave for the records.
      match::RecordBattleResults(battle::BattleView(ShellBattle()), ShellBattle());
      match::FollowVersusPlayTime(battle::BattleView(ShellBattle()), g_SceneControl.scene_no == scene::scene_no::kBattle);
      // A --battle run's recorded match that has just ended goes into the
      // replay store; a match the menus started goes on to the menu after
      // the match, where a player keeps it with Start.
      g_replay_keeper.Step(BattleRunOwnsBattle());
      replay::ReturnReplayPlayers();
      g_replay_colours.Step();
      CopyTestFlagAfterDispatch();
      movie::IsMoviePlaying();
      AccountPlayTime();
      if (!battle::KeepTargetFlag()) gfx::FrameRestoreMainRenderTarget();
    }
  }
  if (battle::FrameFastForward() != 0) {
    // 14: a fast-forward frame neither renders, paces, presents nor sleeps.
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  } else {
    // 15, 16: render and compose. Without drawing the lists go as a
    // fast-forward frame's do; the frame still paces and sleeps.
    if (no_draw) {
      gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    } else {
      if (render) {
        TraceStep("RenderFrameDrawLists");
        gfx::FrameRenderDrawLists();
      }
      gfx::FrameCompose(TestFlag() != 0);
    }
    // 17: pace and present.
    frame.present_result = FramePace(frame.frame_period);
    if (!no_draw && frame.present_result != 0 && gfx::GetD3DDevice() != nullptr && !vrk::MainWindowIsMinimised()) {
      TraceStep("PresentFrame");
      gfx::FramePresent();
    }
    // 18: sleep.
    SleepForTheWindow(movie::IsMoviePlaying() ? 16 : g_sleep_value.load());
  }
  // 19 to 21.
  battle::SetFrameFastForward(0);
  UpdateMrv6TextureCache();
  gfx::FrameEnd();
  ++frame.frame_counter;
  return frame.KeepRunning;
}

int UpdateInputDevices(int update_input) {
  TraceStep("PollInputDevices");
  PollInputDevicesStep(update_input);
  ShellPadJoinCheck().Check();
  const bool movie = movie::IsMoviePlaying();
  if (TestModeState != nullptr) {
    TestModeState->movie_flag = movie ? 1 : 0;
    if (TestModeState->test_flag != 0) menus::SetPlayStateFlag(1);
  }
  // 5: the card reader's counters belong to the save data, not built yet.
  if (IsQuitRequested()) GameFrame().KeepRunning = 0;
  if (PrintScreenPushed()) gfx::RequestScreenshot();
  if (update_input != 0) GetAppCredit().Update();
  return 1;
}

int FramePace(float period) {
  PacingState& p = FramePacing();
  GameFrame().frame_period = period;
  float frame_time = p.stopwatch.Control(CPerfTimer::kElapsed);
  int result = 1;
  p.carry += period - kOneSixtieth;
  if (p.carry >= kOneSixtieth) {
    p.carry -= kOneSixtieth;
    result = 0;
  } else if (!FrameUnpaced()) {
    // Headless, no one sees a frame's exact moment: the wait sleeps out the
    // rest of the period and never spins. A sleep does not end early, so the
    // boundary has passed when it returns (a few microseconds late at most,
    // and lateness is not carried over). Its last millisecond once spun,
    // which cost every paced headless process (online runs, scripted menu
    // runs) a sixteenth of a core, for as long as it waits on its peer.
    if (vrk::IsHeadless()) {
      if (frame_time < kOneSixtieth) {
        vrk::SleepNs(static_cast<int64_t>((kOneSixtieth - frame_time) * 1e9f) + 1);
        frame_time = std::max(kOneSixtieth, p.stopwatch.Control(CPerfTimer::kElapsed));
      }
    } else {
      while (frame_time < kOneSixtieth) frame_time = p.stopwatch.Control(CPerfTimer::kElapsed);
    }
  }
  // The next period starts now: lateness is not carried over, so one slow
  // frame is never followed by a burst of short ones.
  p.stopwatch.Control(CPerfTimer::kReset);
  p.second_accumulator += frame_time;
  if (p.second_accumulator >= 1.0f || p.title_refresh != 0) {
    p.frame_rate = p.frames_this_second;
    SetWindowTitleRequest();
    if (p.title_refresh != 0) {
      p.title_refresh = 0;
      ++p.frames_this_second;
    } else {
      RememberFrameRate(p.frame_rate);
      while (p.second_accumulator >= 1.0f) p.second_accumulator -= 1.0f;
      p.frames_this_second = 1;
    }
  } else {
    ++p.frames_this_second;
  }
  return result;
}

void SetSleepValue(int ms) { g_sleep_value = ms; }
void SetNoDraw(bool no_draw) {
  g_no_draw = no_draw;
  gfx::SetFrameRenderingOff(no_draw);
  gfx::SetDrawListsOff(no_draw);
}
void SetDrawOnlyPictures(bool only) { g_draw_only_pictures = only; }
void SetUnpaced(bool unpaced) { g_unpaced = unpaced; }
void SetUnpacedBoot(bool unpaced) {
  g_unpaced_boot = unpaced;
  g_boot_left = false;
}
int GetSleepValue() { return g_sleep_value.load(); }
void SetSlowDownCountdown(int frames) { battle::SetSlowDownCountdown(frames); }
void CopyTestFlagBeforeDispatch() { GameFrame().test_flag_before = TestFlag(); }
void CopyTestFlagAfterDispatch() { GameFrame().test_flag_after = TestFlag(); }
bool TestFlagWentClear() { return GameFrame().test_flag_before != 0 && GameFrame().test_flag_after == 0; }
bool TestFlagsBothClear() { return GameFrame().test_flag_before == 0 && GameFrame().test_flag_after == 0; }
int GetFrameRate() { return FramePacing().frame_rate; }

RunCost LastRunCost() {
  RunCost cost;
  cost.frames = g_run_frames.load();
  cost.seconds = g_run_seconds.load();
  cost.draw_calls = g_run_draw_calls.load();
  return cost;
}

std::vector<int> FrameRateHistory() {
  std::lock_guard<std::mutex> lock(g_history_mutex);
  return g_rate_history;
}

void SetWindowTitleRequest() {
  char title[256];
  std::snprintf(title, sizeof(title), "%s", kWindowIdentity);
  SetPendingWindowTitle(title);
}

void RecordFrameRateSample() {
  g_samples[g_sample_index] = static_cast<int8_t>(FramePacing().frame_rate);
  g_sample_index = (g_sample_index + 1) % kFrameRateSamples;
}

void SummarizeFrameRateSamples() {
  int count = 0;
  int sum = 0;
  int minimum = 0;
  for (int8_t& sample : g_samples) {
    if (sample != 0) {
      if (count == 0 || sample < minimum) minimum = sample;
      sum += sample;
      ++count;
    }
    sample = 0;
  }
  g_rate_minimum = count != 0 ? minimum : 0;
  g_rate_average = count != 0 ? sum / count : 0;
}

int GetFrameRateMinimum() { return g_rate_minimum; }
int GetFrameRateAverage() { return g_rate_average; }
int8_t FrameRateSampleAt(int index) {
  return (index >= 0 && index < kFrameRateSamples) ? g_samples[index] : static_cast<int8_t>(0);
}
int FrameRateSampleWriteIndex() { return g_sample_index; }

void SetFrameLimit(int64_t frames) { g_frame_limit = frames; }

void SetKeyScript(const KeyScript& script) {
  g_key_script = script;
  g_key_script_on = !script.Empty();
  // A scripted keyboard runs the same frames every time, as scripted pads
  // do: the select's loads end as they start.
  selection::CharaSelect_SetSynchronousLoads(g_pad_script_on || g_key_script_on);
  vrk::SetLoadersFinishOnStart(g_pad_script_on || g_key_script_on);
  UseScriptedClockWhileScripted();
}

bool KeyScriptActive() { return g_key_script_on.load(); }

namespace {

std::string_view TrimmedMark(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool MenuPadScript::Parse(std::string_view text, std::string* error) {
  // The marks' lines are taken out (left empty, so that the runs keep
  // their line numbers) and stand before the run of the next line.
  std::string runs_text;
  runs_text.reserve(text.size());
  struct Placed {
    MenuPadMark mark;
    int32_t line;
  };
  std::vector<Placed> placed;
  int32_t line_no = 0;
  for (size_t pos = 0; pos <= text.size();) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    ++line_no;
    // A comment after a mark goes as after a run.
    const size_t comment = line.find(" #");
    std::string_view body = TrimmedMark(comment == std::string_view::npos ? line : line.substr(0, comment));
    const char lead = body.empty() ? 0 : body.front();
    if (lead == '?' || lead == '@' || lead == '!' || lead == '>' || lead == '&' || lead == '$') {
      const std::string where = "line " + std::to_string(line_no) + ": ";
      MenuPadMark mark;
      const std::string_view rest = TrimmedMark(body.substr(1));
      if (lead == '&') {
        if (rest.empty()) {
          *error = where + "a wait on the other game wants the text of its scene log's line (\"& room left\")";
          return false;
        }
        mark.kind = MenuPadMark::kPeerWait;
        mark.text = std::string(rest);
      } else if (lead == '?' || lead == '>') {
        if (rest.empty()) {
          *error = where + (lead == '?' ? "a wait wants the text of the scene log's line it waits for (\"? scene 15\")"
                                        : "a jump wants the text of the scene log's line it goes on at (\"> scene 15\")");
          return false;
        }
        mark.kind = lead == '?' ? MenuPadMark::kWait : MenuPadMark::kJump;
        mark.text = std::string(rest);
      } else if (lead == '@') {
        int64_t frame = 0;
        bool digits = !rest.empty() && rest.size() <= 9;
        for (const char c : rest) digits = digits && c >= '0' && c <= '9';
        if (digits) frame = std::stoll(std::string(rest));
        if (!digits) {
          *error = where + "\"@\" wants the game's frame to wait for, a number (\"@ 3000\")";
          return false;
        }
        mark.kind = MenuPadMark::kUntil;
        mark.frame = frame;
      } else {
        if (!rest.empty()) {
          *error = where + "\"" + lead + "\" takes nothing after it";
          return false;
        }
        mark.kind = lead == '$' ? MenuPadMark::kEnd : MenuPadMark::kPicture;
      }
      placed.push_back(Placed{std::move(mark), line_no});
    } else {
      runs_text.append(line);
    }
    if (end == text.size()) break;
    runs_text.push_back('\n');
    pos = end + 1;
  }
  MenuPadScript parsed;
  if (!parsed.runs.Parse(runs_text, error)) return false;
  // Each mark stands where the runs before its line end.
  for (Placed& p : placed) {
    int64_t at = 0;
    for (const battle::InputRun& run : parsed.runs.Runs()) {
      if (run.line < p.line) at += run.frames;
    }
    p.mark.at = at;
    parsed.marks.push_back(std::move(p.mark));
  }
  *this = std::move(parsed);
  return true;
}

bool MenuPadScript::TakesPictures() const {
  return std::any_of(marks.begin(), marks.end(),
                     [](const MenuPadMark& mark) { return mark.kind == MenuPadMark::kPicture; });
}

bool MenuPadScript::WaitsOnPeer() const {
  return std::any_of(marks.begin(), marks.end(),
                     [](const MenuPadMark& mark) { return mark.kind == MenuPadMark::kPeerWait; });
}

bool MenuPadScript::Load(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!core::ReadHostFileBounded(path, battle::kRunnerMaxInputFileBytes, &bytes, &why)) {
    *error = path + ": " + (why == "missing" ? std::string("cannot be read") : why);
    return false;
  }
  std::string reason;
  if (!Parse(std::string(bytes.begin(), bytes.end()), &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  return true;
}

void SetPadScript(const MenuPadScript& script) {
  g_pad_script = PadScriptPlay{};
  g_pad_script_at = -1;
  g_pad_script.script = script;
  g_pad_script_on = !script.Empty();
  g_pad_script_ended = false;
  g_scripted_frame = 0;
  selection::CharaSelect_SetSynchronousLoads(g_pad_script_on || g_key_script_on);
  vrk::SetLoadersFinishOnStart(g_pad_script_on || g_key_script_on);
  UseScriptedClockWhileScripted();
}

int64_t PadScriptFrameOf(int64_t frame) { return PadScriptFrame(frame); }

bool PadScriptEnded() { return g_pad_script_ended.load(); }

bool KeyScriptKeysOf(int64_t frame, uint8_t keys[256]) {
  if (!g_key_script_on.load()) return false;
  // Beside a pad script the keys keep its pace: a mark that holds the pads
  // holds the keys too (every key up), and what a scripted player types
  // into a screen its pads waited for still comes once that screen is up.
  const int64_t at = g_pad_script_on ? g_pad_script_at : frame;
  if (at < 0) {
    std::memset(keys, 0, 256);
  } else {
    g_key_script.At(at, keys);
  }
  return true;
}

void SetFrameEvents(int64_t close_at, const std::vector<int64_t>& print_screen_at) {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  g_close_at = close_at;
  g_print_screen_at = print_screen_at;
}

}  // namespace app
