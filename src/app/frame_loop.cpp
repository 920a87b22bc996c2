#include "app/frame_loop.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "core/process_state.h"
#include "app/shell_steps.h"
#include "core/step_trace.h"
#include "app/window_proc.h"
#include "storefront/storefront.h"
#include "platform/perf_counter.h"
#include "platform/window.h"

namespace {

constexpr float kOneSixtieth = 0.016666668f;
constexpr int kFrameRateSamples = 10000;

std::atomic<int> g_sleep_value{1};
std::atomic<int64_t> g_frame_limit{0};
std::mutex g_probe_mutex;
std::function<void(int32_t)> g_probe;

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

void AccountPlayTime() {
  if (TestFlag() != 0) return;
  if (TestFlagWentClear() && seam::CurrentScene() != 53) return;
  int32_t seconds = PlayTimeRecord().total_seconds;
  if (PlayTimeStopwatchRunning(-1)) {
    seconds += static_cast<int32_t>(PlayTimeStopwatch(-1).Control(CPerfTimer::kElapsed));
  }
  seam::PlayTimeTotalChanged(seconds);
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
  seam::OnGameThreadStart();
  while (!GameThreadStopRequested.load()) {
    // The window copies the keyboard state for this frame while we wait. The
    // wait gives up when we are being stopped, since the UI thread may then
    // be waiting for us rather than pumping.
    if (!vrk::SendUiMessage(kMsgKeyboardSnapshot, 0, 0, nullptr, &GameThreadStopRequested)) {
      if (GameThreadStopRequested.load()) break;
    }
    FrameLock().Enter();
    result = RunGameFrame();
    FrameLock().Leave();
    {
      std::lock_guard<std::mutex> lock(g_probe_mutex);
      if (g_probe) g_probe(GameFrame().frame_counter);
    }
    const int64_t limit = g_frame_limit.load();
    if (limit > 0 && GameFrame().frame_counter >= limit) result = 0;
    vrk::SleepMs(1);
    if (result == 0) {
      ended_by_frame = true;
      break;
    }
  }
  if (ended_by_frame) {
    TraceStep("GameThread: last frame");
    seam::SaveWindowPosition();
  }
  seam::OnGameThreadEnd();
  TraceStep("GameThread: ended");
  GameThreadEnded = true;
  return 0;
}

int RunGameFrame() {
  FrameRecord& frame = GameFrame();
  // 1: storefront callbacks.
  storefront::RunCallbacks();
  // 2: key guide.
  seam::StepKeyGuide();
  // 3: render flag.
  const bool render = !(seam::HasDevice() && seam::IsDeviceLost()) && DisplayChangeInProgress.load() == 0;
  // 4: update flags.
  int update_game = 1;
  int update_input = 1;
  if (frame.SlowDownCountdown > 0) {
    --frame.SlowDownCountdown;
    update_game = 0;
  }
  // 5: rollback wait frames.
  if (seam::ConsumeRollbackWaitFrame()) {
    update_game = 0;
    update_input = 0;
  }
  // 6: battle input freeze.
  if (seam::IsBattleInputFrozen() && seam::CurrentScene() == 1) update_input = 0;
  // 7, 8: online timing and connection.
  seam::UpdateOnlineTiming();
  seam::UpdateNetworkConnection();
  // 9: input devices.
  if (update_game != 0 && UpdateInputDevices(update_input) != 1) frame.KeepRunning = 0;
  // 10: draw lists.
  seam::ResetFrameDrawLists();
  // 11: pads.
  seam::UpdatePads(update_input);
  // 12: online session.
  seam::UpdateNetworkSession();
  // 13: clear and dispatch.
  if (update_game != 0) {
    if (!seam::KeepTargetFlag()) {
      seam::RestoreMainRenderTarget();
      if (seam::HasDevice()) seam::ClearMainRenderTarget();
    }
    if (TestMode == 0) {
      CopyTestFlagBeforeDispatch();
      seam::UpdatePadJoinCheck();
      seam::ClearKeepTargetFlag();
      if (seam::UpdateScene(frame.KeepRunning) != 1) frame.KeepRunning = 0;
      CopyTestFlagAfterDispatch();
      seam::IsMoviePlaying();
      AccountPlayTime();
      if (!seam::KeepTargetFlag()) seam::RestoreMainRenderTarget();
    }
  }
  if (frame.FastForward != 0) {
    // 14: a fast-forward frame neither renders, paces, presents nor sleeps.
    seam::EmptyDefaultDrawList();
  } else {
    // 15, 16: render and compose.
    if (render) seam::RenderFrameDrawLists();
    seam::ComposeFrame();
    // 17: pace and present.
    frame.present_result = FramePace(frame.frame_period);
    if (frame.present_result != 0 && seam::HasDevice() && !vrk::MainWindowIsMinimised()) seam::PresentFrame();
    // 18: sleep.
    vrk::SleepMs(seam::IsMoviePlaying() ? 16 : g_sleep_value.load());
  }
  // 19 to 21.
  frame.FastForward = 0;
  seam::AgeFrameCaches();
  ++frame.frame_counter;
  return frame.KeepRunning;
}

int UpdateInputDevices(int update_input) {
  seam::PollInputDevices(update_input);
  seam::DetectMissingPads();
  const bool movie = seam::IsMoviePlaying();
  if (TestModeState != nullptr) {
    TestModeState->movie_flag = movie ? 1 : 0;
    if (TestModeState->test_flag != 0) seam::SetPlayStateFlag();
  }
  if (update_input != 0) seam::UpdateCardReader();
  if (seam::QuitRequestedByKeys()) GameFrame().KeepRunning = 0;
  if (seam::PrintScreenPushed()) seam::RequestScreenshot();
  if (update_input != 0) seam::UpdateCredit();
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
  } else {
    while (frame_time < kOneSixtieth) frame_time = p.stopwatch.Control(CPerfTimer::kElapsed);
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
int GetSleepValue() { return g_sleep_value.load(); }
void SetSlowDownCountdown(int frames) { GameFrame().SlowDownCountdown = frames; }
void CopyTestFlagBeforeDispatch() { GameFrame().test_flag_before = TestFlag(); }
void CopyTestFlagAfterDispatch() { GameFrame().test_flag_after = TestFlag(); }
bool TestFlagWentClear() { return GameFrame().test_flag_before != 0 && GameFrame().test_flag_after == 0; }
bool TestFlagsBothClear() { return GameFrame().test_flag_before == 0 && GameFrame().test_flag_after == 0; }
int GetFrameRate() { return FramePacing().frame_rate; }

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

void SetFrameProbe(std::function<void(int32_t)> probe) {
  std::lock_guard<std::mutex> lock(g_probe_mutex);
  g_probe = std::move(probe);
}
