// Movies made for the tests with the demo movie tool, once per run, and a
// movie clock the tests step by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "demo_movie.h"
#include "movie/movie_player.h"
#include "platform/window.h"

namespace movietest {

inline const std::filesystem::path kTestDir =
    std::filesystem::temp_directory_path() / ("movie_tests_" + std::to_string(::getpid()));
// Removes the folder when the test program ends.
inline struct TestDirCleanup {
  ~TestDirCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kTestDir, ec);
  }
} g_test_dir_cleanup;

inline std::filesystem::path TestDir() {
  static const bool made = [] {
    std::error_code ec;
    std::filesystem::create_directories(kTestDir / "Movie", ec);
    return true;
  }();
  (void)made;
  return kTestDir;
}

// The demo movie (160 x 96, 30 fps, 2 s, with a tone) under TestDir()/Movie.
inline std::string DemoMoviePath() {
  static const std::string path = [] {
    const std::string p = (TestDir() / "Movie" / "demo.wmv").string();
    std::string error;
    if (!moviegen::WriteDemoMovie(p, moviegen::DemoMovieSpec(), &error)) ADD_FAILURE() << error;
    return p;
  }();
  return path;
}

// The same pictures without sound.
inline std::string SilentMoviePath() {
  static const std::string path = [] {
    const std::string p = (TestDir() / "Movie" / "silent.wmv").string();
    vrk::MovieEncodeSpec spec = moviegen::DemoMovieSpec();
    spec.audio = false;
    spec.frames = 30;
    std::string error;
    if (!moviegen::WriteDemoMovie(p, spec, &error)) ADD_FAILURE() << error;
    return p;
  }();
  return path;
}

inline double g_now = 100.0;
inline double ManualClock() { return g_now; }

// The movie's notifications the UI thread's queue has received since the
// case began (reading takes the posted messages off the queue).
inline int g_posted_seen = 0;
inline int Posted() {
  vrk::UiMessage msg;
  while (vrk::PeekUiMessage(&msg))
    if (msg.id == movie::kMovieNotifyMessage) ++g_posted_seen;
  return g_posted_seen;
}
inline void ResetPosted() {
  Posted();
  g_posted_seen = 0;
}

// Installs the hand-stepped clock and starts counting notifications.
class ClockedMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 100.0;
    ResetPosted();
    movie::SetMovieClock(ManualClock);
    movie::ClearMovieLoop();
  }
  void TearDown() override {
    movie::DestroyMovie();
    movie::SetMovieClock(nullptr);
    ResetPosted();
    movie::ClearMovieLoop();
  }
};

// Colour distance allowing for the lossy encoder.
inline bool Near(int a, int b) { return std::abs(a - b) <= 48; }

}  // namespace movietest
