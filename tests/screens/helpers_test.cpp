// The input and movie helpers: key tests by code, the pad index check, and
// the movie driven by a hand-stepped clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "demo_movie.h"
#include "movie/movie_player.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "screens/input_movie_helpers.h"

using namespace screens;

namespace {

void SetKeys(std::initializer_list<int> down) {
  uint8_t bytes[256] = {};
  for (int k : down) bytes[k & 0xFF] = 0x80;
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
}

TEST(InputHelpers, KeyTestsByCode) {
  vrk::InputDeviceManager::Instance().CreateKeyboard();
  struct Case {
    std::initializer_list<int> frame1, frame2;
    int key;
    bool pushed, held;
  };
  const Case cases[] = {
      {{}, {'Z'}, 'Z', true, true},       // goes down this frame
      {{'Z'}, {'Z'}, 'Z', false, true},   // stays down
      {{'Z'}, {}, 'Z', false, false},     // released
      {{}, {'X'}, 'Z', false, false},     // another key
      {{}, {0}, 0, false, false},         // key 0 never counts, even when reported
      {{0}, {0}, 0, false, false},
  };
  for (const Case& c : cases) {
    SetKeys({});
    SetKeys(c.frame1);
    SetKeys(c.frame2);
    EXPECT_EQ(IsKeyboardKeyPushed(c.key), c.pushed) << c.key;
    EXPECT_EQ(IsKeyboardKeyHeld(c.key), c.held) << c.key;
  }
  // The device does see key 0: only the helpers refuse it.
  SetKeys({});
  SetKeys({0});
  EXPECT_TRUE(vrk::InputDeviceManager::Instance().GetKeyboard()->IsPushed(0));
  EXPECT_FALSE(IsKeyboardKeyPushed(0));
}

TEST(InputHelpers, PadIndexValidity) {
  ASSERT_EQ(vrk::InputDeviceManager::Instance().GetPadCount(), 0);
  EXPECT_FALSE(IsPadIndexValid(0));
  EXPECT_FALSE(IsPadIndexValid(-1));
  PadInput_PollAll();  // no devices: nothing to ask
  ASSERT_TRUE(vrk::InputDeviceManager::Instance().Initialize(nullptr));
  const int32_t id = vrk::AttachVirtualPad(true);
  ASSERT_GE(id, 0);
  vrk::InputDeviceManager::Instance().RefreshPads();
  PadInput_PollAll();
  EXPECT_TRUE(IsPadIndexValid(0));
  EXPECT_FALSE(IsPadIndexValid(1));
  EXPECT_FALSE(IsPadIndexValid(-1));
  vrk::DetachVirtualPad(id);
  vrk::InputDeviceManager::Instance().Finalize();
}

// ---- movie ----

const std::filesystem::path kDir =
    std::filesystem::temp_directory_path() / ("screens_movie_" + std::to_string(::getpid()));
struct DirCleanup {
  ~DirCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kDir, ec);
  }
} g_cleanup;

std::string DemoMovie() {
  static const std::string path = [] {
    std::error_code ec;
    std::filesystem::create_directories(kDir, ec);
    const std::string p = (kDir / "demo.wmv").string();
    vrk::MovieEncodeSpec spec = moviegen::DemoMovieSpec();
    spec.audio = false;
    std::string error;
    if (!moviegen::WriteDemoMovie(p, spec, &error)) ADD_FAILURE() << error;
    return p;
  }();
  return path;
}

double g_now = 10.0;
double Clock() { return g_now; }
int g_window = 0;

class MovieHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 10.0;
    movie::SetMovieClock(Clock);
    movie::ClearMovieLoop();
  }
  void TearDown() override {
    movie::DestroyMovie();
    movie::SetMovieClock(nullptr);
    // The movie's notifications went to the UI thread's queue; nobody here
    // handles them.
    vrk::UiMessage msg;
    while (vrk::PeekUiMessage(&msg)) {
    }
    movie::ClearMovieLoop();
  }
  // The movie messages waiting in the UI thread's queue, taken out.
  static int32_t TakeNotifications() {
    int32_t n = 0;
    vrk::UiMessage msg;
    while (vrk::PeekUiMessage(&msg)) n += msg.id == movie::kMovieNotifyMessage ? 1 : 0;
    return n;
  }
  // Runs the clock past the end so the completion event is queued.
  static void PlayToEnd() {
    g_now += 3.0;
    movie::GetMovie()->Service();
  }
};

TEST_F(MovieHelpers, NothingWithoutAMovie) {
  EXPECT_FALSE(OpenMovie(DemoMovie().c_str(), nullptr));
  EXPECT_FALSE(SeekMovie(1.0f));
  EXPECT_EQ(GetMoviePositionSeconds(), 0.0f);
  EXPECT_EQ(StopMovie(), 0);
  EXPECT_TRUE(PumpMovieEvents(0.0f));
  EXPECT_EQ(ReopenMovie(10000), 0);
  EXPECT_EQ(GetMovieFormat(), 0);
  EXPECT_EQ(GetMovieWidth(), 0);
  EXPECT_EQ(GetMovieHeight(), 0);
  EXPECT_FALSE(DrawMovieFrame(nullptr));
  EXPECT_FALSE(StartMovie());
  EXPECT_FALSE(movie::IsMoviePlaying());
}

TEST_F(MovieHelpers, OpenSeekStartStop) {
  movie::CreateMovie(&g_window);
  EXPECT_FALSE(OpenMovie((kDir / "missing.wmv").string().c_str(), &g_window));
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), &g_window));
  EXPECT_EQ(GetMovieWidth(), 160);
  EXPECT_EQ(GetMovieHeight(), 96);
  EXPECT_EQ(GetMovieFormat(), movie::kFormatRgb24);
  EXPECT_TRUE(SeekMovie(0.5f));
  EXPECT_FLOAT_EQ(GetMoviePositionSeconds(), 0.5f);
  EXPECT_TRUE(StartMovie());
  EXPECT_TRUE(movie::IsMoviePlaying());
  g_now += 0.25;
  EXPECT_NEAR(GetMoviePositionSeconds(), 0.75f, 1e-4);
  EXPECT_EQ(StopMovie(), 1);
  EXPECT_FALSE(movie::IsMoviePlaying());
  g_now += 0.25;
  EXPECT_NEAR(GetMoviePositionSeconds(), 0.75f, 1e-4);
}

// A movie's events wake the window it was opened for; opened for none it
// wakes nobody, and a reopen keeps the window it had.
TEST_F(MovieHelpers, TheMovieReportsToTheWindowItWasOpenedFor) {
  movie::CreateMovie(&g_window);
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), nullptr));
  TakeNotifications();
  movie::GetMovie()->PushEvent(movie::kEventUserAbort);
  EXPECT_EQ(TakeNotifications(), 0);
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), &g_window));
  TakeNotifications();
  movie::GetMovie()->PushEvent(movie::kEventUserAbort);
  EXPECT_EQ(TakeNotifications(), 1);
  RequestMovieReopen();
  ASSERT_EQ(ReopenMovie(10000), 1);
  TakeNotifications();
  movie::GetMovie()->PushEvent(movie::kEventUserAbort);
  EXPECT_EQ(TakeNotifications(), 1);
}

TEST_F(MovieHelpers, CompletionStopsOrLoops) {
  movie::CreateMovie(&g_window);
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), nullptr));
  // Not looping: the completion stops it and the pump answers false.
  StartMovie();
  PlayToEnd();
  EXPECT_FALSE(PumpMovieEvents(0.0f));
  EXPECT_EQ(movie::GetMovie()->play_state, movie::kStopped);
  EXPECT_FALSE(movie::IsMoviePlaying());
  // Looping: it goes back to the restart time and keeps playing.
  SeekMovie(0.0f);
  movie::SetMovieLoop(true);
  StartMovie();
  PlayToEnd();
  EXPECT_TRUE(PumpMovieEvents(0.5f));
  EXPECT_NEAR(GetMoviePositionSeconds(), 0.5f, 1e-4);
  EXPECT_TRUE(movie::IsMoviePlaying());
}

TEST_F(MovieHelpers, ALoopWhoseSeekFailsRestartsByStopAndRun) {
  movie::CreateMovie(&g_window);
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), nullptr));
  movie::SetMovieLoop(true);
  StartMovie();
  PlayToEnd();
  // The restart time cannot be sought: stop, then run again from the start.
  EXPECT_TRUE(PumpMovieEvents(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(movie::GetMovie()->play_state, movie::kRunning);
  EXPECT_LT(GetMoviePositionSeconds(), 0.01f);
  EXPECT_TRUE(movie::IsMoviePlaying());
}

TEST_F(MovieHelpers, AbortStops) {
  movie::CreateMovie(&g_window);
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), nullptr));
  StartMovie();
  movie::GetMovie()->PushEvent(movie::kEventUserAbort);
  EXPECT_TRUE(PumpMovieEvents(0.0f));
  EXPECT_EQ(movie::GetMovie()->play_state, movie::kStopped);
  EXPECT_FALSE(movie::IsMoviePlaying());
}

TEST_F(MovieHelpers, ReopenOnlyWhenRequested) {
  movie::CreateMovie(&g_window);
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), nullptr));
  StartMovie();
  g_now += 0.5;
  movie::GetMovie()->last_frame = 7;
  EXPECT_EQ(ReopenMovie(10000), 0);
  EXPECT_EQ(movie::GetMovie()->last_frame, 7);
  RequestMovieReopen();
  EXPECT_TRUE(movie::GetMovieFlag());
  EXPECT_EQ(ReopenMovie(5000), 1);
  EXPECT_FALSE(movie::GetMovieFlag());
  EXPECT_EQ(movie::GetMovie()->last_frame, -1);
  // Reloaded, back where it was, running.
  EXPECT_EQ(movie::GetMovie()->file_name, DemoMovie());
  EXPECT_NEAR(GetMoviePositionSeconds(), 0.5f, 1e-3);
  EXPECT_EQ(movie::GetMovie()->play_state, movie::kRunning);
  EXPECT_TRUE(movie::IsMoviePlaying());
}

TEST_F(MovieHelpers, ReopenSetsTheVolumeByTheSoundVolumeLaw) {
  movie::CreateMovie(&g_window);
  ASSERT_TRUE(OpenMovie(DemoMovie().c_str(), nullptr));
  StartMovie();
  struct Case {
    int32_t linear, hundredths_db;
  };
  // 1755 is where a factor of exactly 33.2 would truncate one step higher
  // than the single-precision factor the sound layer uses.
  const Case cases[] = {{10000, 0}, {5000, -999}, {1755, -2509}, {100, -6640}, {10, -9960}, {5, -10000}, {0, -10000}};
  for (const Case& c : cases) {
    RequestMovieReopen();
    ASSERT_EQ(ReopenMovie(c.linear), 1) << c.linear;
    EXPECT_EQ(movie::GetMovie()->Volume(), c.hundredths_db) << c.linear;
  }
}

}  // namespace
