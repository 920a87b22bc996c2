/*
 * Feeds hand-made UI messages straight into WndProc and checks what they leave behind: a pending
 * display request, the focus flag, the movie's state, the saved window position or a quit message.
 * The settings, the pending request and the focus flag outlive a single test, so the tests set
 * them up first or put them back. The key, focus and movie tests create no window, while the
 * position fixture brings up headless video with WndProc installed.
 */
#include "app/window_proc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/process_state.h"
#include "core/settings.h"
#include "app/shell_steps.h"
#include "core/step_trace.h"
#include "movie/movie_player.h"
#include "platform/window.h"

using namespace core;

// The shell under test.
using namespace app;

namespace {

// The settings values these tests change, put back afterwards.
struct SavedDisplaySettings {
  int32_t full_screen, resolution, vsync, antialias, x, y;
  SavedDisplaySettings() {
    const CSystemSettings& s = GetSystemSettings();
    full_screen = s.FullScreen;
    resolution = s.ResolutionType;
    vsync = s.UseVSync;
    antialias = s.Antialias;
    x = s.PosX;
    y = s.PosY;
  }
  // As a fixture member this is destroyed after TearDown, so the settings come back even when an
  // ASSERT ends the test early.
  ~SavedDisplaySettings() {
    CSystemSettings& s = GetSystemSettings();
    s.FullScreen = full_screen;
    s.ResolutionType = resolution;
    s.UseVSync = vsync;
    s.Antialias = antialias;
    s.PosX = x;
    s.PosY = y;
  }
};

struct ToggleCase {
  const char* name;
  int32_t full_screen;
  int expected_mode;
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << "full screen " << c.full_screen; }

class AltEnter : public ::testing::TestWithParam<ToggleCase> {
 protected:
  // The request is kept outside the fixture; one left by another test would be taken here as this
  // test's own.
  void SetUp() override { ClearPendingDisplayRequest(); }
  void TearDown() override { ClearPendingDisplayRequest(); }
  SavedDisplaySettings saved_;
};

TEST_P(AltEnter, AsksForTheOtherDisplayModeWithTheOtherValuesKept) {
  CSystemSettings& s = GetSystemSettings();
  s.FullScreen = GetParam().full_screen;
  s.ResolutionType = 5;
  s.UseVSync = 0;
  s.Antialias = 2;
  WndProc(vrk::UiMessage{vrk::kMsgSysKeyDown, 0x0D, 0});
  // No expectation below uses 9, so a word the call fails to fill shows up.
  int request[4] = {9, 9, 9, 9};
  if (GetParam().expected_mode == -1) {
    // A request whose first three words are not all -1 is still pending.
    ASSERT_TRUE(TakePendingDisplayRequest(request));
    EXPECT_EQ(request[0], -1);
  } else {
    ASSERT_TRUE(TakePendingDisplayRequest(request));
    EXPECT_EQ(request[0], GetParam().expected_mode);
  }
  EXPECT_EQ(request[1], 5);
  EXPECT_EQ(request[2], 0);
  EXPECT_EQ(request[3], 2);
}

// Modes 0 and 2 both ask for 1, and 1 asks for 0. Mode 7 has no counterpart, so its first word is
// -1 while 5, 0 and 2 still follow.
INSTANTIATE_TEST_SUITE_P(Modes, AltEnter,
                         ::testing::Values(ToggleCase{"WindowGoesExclusive", 0, 1},
                                           ToggleCase{"ExclusiveGoesBack", 1, 0},
                                           ToggleCase{"BorderlessGoesExclusive", 2, 1},
                                           ToggleCase{"UnknownModeNamesNone", 7, -1}),
                         [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

TEST(WindowProcKeys, OtherSystemKeysAreSwallowedWithoutARequest) {
  // No fixture clears the request here, and a leftover one would make the final check fail.
  ClearPendingDisplayRequest();
  for (uint64_t key : {0x73u, 0x79u, 0x12u, 0u}) {
    EXPECT_EQ(WndProc(vrk::UiMessage{vrk::kMsgSysKeyDown, key, 0}), 0);
  }
  int request[4];
  EXPECT_FALSE(TakePendingDisplayRequest(request));
}

TEST(WindowProcFocus, FocusMessagesSetAndClearTheFlag) {
  // Losing focus comes first, so the second check proves a change from false to true and the flag
  // ends up set.
  WndProc(vrk::UiMessage{vrk::kMsgKillFocus, 0, 0});
  EXPECT_FALSE(WindowHasFocus());
  WndProc(vrk::UiMessage{vrk::kMsgSetFocus, 0, 0});
  EXPECT_TRUE(WindowHasFocus());
}

// The movie player's notification drains its events through the pump:
// an abort stops the movie and the next drain finds nothing.
TEST(WindowProcMovie, TheNotificationDrainsTheMoviesEvents) {
  int owner = 0;
  movie::CreateMovie(&owner);
  movie::SetMoviePlayingFlag(true);
  movie::GetMovie()->PushEvent(7);
  // The abort is queued behind event 7, so one notification has to drain past the first event to
  // reach it.
  movie::GetMovie()->PushEvent(movie::kEventUserAbort);
  EXPECT_EQ(WndProc(vrk::UiMessage{kMsgMovieGraphEvent, 0, 0}), 0);
  EXPECT_EQ(movie::GetMovieEvent(), 0);
  EXPECT_FALSE(movie::IsMoviePlaying());
  movie::DestroyMovie();
}

class WindowPosition : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headless mode and the window procedure are set before the video starts and the window is
    // created. If an ASSERT here fails, the test body is skipped but TearDown still runs.
    vrk::SetHeadless(true);
    vrk::SetWindowProc(WndProc);
    ASSERT_TRUE(vrk::InitVideo());
    ASSERT_TRUE(vrk::CreateMainWindow("position", 640, 360));
  }
  void TearDown() override {
    vrk::ShutdownVideo();
    vrk::SetWindowProc(nullptr);
  }
  SavedDisplaySettings saved_;
};

TEST_F(WindowPosition, KeptUnlessExclusiveFullScreen) {
  int32_t x = 0, y = 0;
  ASSERT_TRUE(vrk::GetMainWindowRect(&x, &y, nullptr, nullptr));
  CSystemSettings& s = GetSystemSettings();
  s.FullScreen = 1;
  // The -1 pair shows whether a save happened: mode 1 must leave it alone, mode 0 must replace it
  // with the window's real corner.
  s.PosX = -1;
  s.PosY = -1;
  app::SaveWindowPosition();
  EXPECT_EQ(s.PosX, -1);
  EXPECT_EQ(s.PosY, -1);
  s.FullScreen = 0;
  app::SaveWindowPosition();
  EXPECT_EQ(s.PosX, x);
  EXPECT_EQ(s.PosY, y);
}

TEST_F(WindowPosition, CloseKeepsTheWindowAndEndsTheLoop) {
  WndProc(vrk::UiMessage{vrk::kMsgClose, 0, 0});
  // The window stays for the shutdown to destroy after the game thread.
  EXPECT_TRUE(vrk::HasMainWindow());
  vrk::UiMessage msg;
  bool quit = false;
  while (vrk::PeekUiMessage(&msg)) quit |= msg.id == vrk::kMsgQuit;
  EXPECT_TRUE(quit);
}

TEST_F(WindowPosition, KeyboardSnapshotWithoutFocusIsAllKeysUp) {
  // The stand-in keyboard reads all keys up either way; what is checked here
  // is that the snapshot message is handled on the UI thread and answers 0.
  WndProc(vrk::UiMessage{vrk::kMsgKillFocus, 0, 0});
  EXPECT_EQ(WndProc(vrk::UiMessage{kMsgKeyboardSnapshot, 0, 0}), 0);
  // The focus flag outlives this test, so it is set again for whatever runs next.
  WndProc(vrk::UiMessage{vrk::kMsgSetFocus, 0, 0});
}

}  // namespace
