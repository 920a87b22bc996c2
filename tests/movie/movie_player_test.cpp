/*
 * Drives the movie player through its global functions with a clock that moves when a case adds to
 * it. A case loads a movie, starts it, steps the time, and then checks state, position, posted
 * notifications and queued events. Reaching the end posts a notification and queues an event;
 * pumping that event is what stops the movie or rewinds it when looping. Some cases push events by
 * hand to test the pump apart from playback.
 */
#include <gtest/gtest.h>

#include "movie/movie_player.h"
#include "movie_fixture.h"
#include "platform/al_sound.h"

namespace {

using movietest::g_now;
using movietest::Posted;
using namespace movie;

// Its address serves as the window handle; the value is not used here.
int kWindowToken = 0;

class MoviePlayer : public movietest::ClockedMovieTest {
 protected:
  // The assertion leaves this helper and not the calling case, so after a failed load the case
  // goes on without a notify window.
  void Load(const std::string& path, int32_t expect = kS_OK) {
    CreateMovie(&kWindowToken);
    ASSERT_EQ(GetMovie()->LoadFile(path.c_str()), expect);
    SetMovieNotifyWindow(&kWindowToken);
  }
  // Running the movie and setting the playing flag are separate steps, and the cases take both
  // before they expect it to count as playing.
  void Start() {
    ASSERT_TRUE(RunMovie());
    SetMoviePlayingFlag(true);
  }
  // Steps the clock a frame at a time as the frame loop would, draining
  // events when a notification was posted, until `seconds` have passed.
  void Play(double seconds) {
    // Posted returns a running total, so it is read first to keep earlier notifications from
    // setting off a pump.
    int handled = Posted();
    for (double t = 0; t < seconds; t += 1.0 / 60.0) {
      g_now += 1.0 / 60.0;
      // Called for its effect: this per-frame poll lets the player notice that the clock has
      // passed the end.
      IsMoviePlaying();
      if (Posted() != handled) {
        handled = Posted();
        Movie_PumpEvents();
      }
    }
  }
};

TEST_F(MoviePlayer, NotPlayingUntilStarted) {
  EXPECT_FALSE(IsMoviePlaying());
  Load(movietest::DemoMoviePath());
  EXPECT_EQ(GetMovieNotifyMessage(), kMovieNotifyMessage);
  EXPECT_FALSE(IsMoviePlaying());
  EXPECT_EQ(GetMovie()->frame_path, 1);
  EXPECT_EQ(GetMovie()->play_state, kBuilt);
  EXPECT_EQ(GetMovie()->format, kFormatRgb24);
  EXPECT_EQ(GetMovie()->stride, 160 * 3);
  // 160 * 3 * 96 is 46080 bytes of pixels, and 54 more make 46134.
  EXPECT_EQ(GetMovie()->buffer_size, 160 * 3 * 96 + 54);
  // Time passing on a loaded movie does not start it.
  g_now += 1.0;
  EXPECT_FALSE(IsMoviePlaying());
  Start();
  EXPECT_TRUE(IsMoviePlaying());
  EXPECT_EQ(GetMovie()->GetState(), kRunning);
}

TEST_F(MoviePlayer, LoadResults) {
  CreateMovie(&kWindowToken);
  EXPECT_EQ(GetMovie()->LoadFile(movietest::DemoMoviePath().c_str()), kS_OK);
  EXPECT_EQ(GetMovie()->LoadFile(movietest::SilentMoviePath().c_str()), kAudioNotRendered);
  // A failed load also drops the movie loaded before it: the object stays, but it cannot run or
  // seek and reports position 0.
  EXPECT_LT(GetMovie()->LoadFile((movietest::TestDir() / "nothing.wmv").c_str()), 0);
  EXPECT_EQ(GetMovie()->frame_path, 2);
  EXPECT_EQ(GetMovie()->play_state, kNoGraph);
  EXPECT_FALSE(RunMovie());
  EXPECT_EQ(GetMovie()->GetPositionSeconds(), 0.0);
  EXPECT_FALSE(GetMovie()->SetPosition(1.0, true));
}

TEST_F(MoviePlayer, PositionFollowsTheClockAndTheEndEventArrivesOnce) {
  Load(movietest::DemoMoviePath());
  Start();
  g_now += 0.5;
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), 0.5, 1e-9);
  EXPECT_EQ(GetMovie()->GetFrameIndex(), 15);
  EXPECT_TRUE(IsMoviePlaying());
  EXPECT_EQ(Posted(), 0);
  // Takes the clock to about 2.5 s, past the end of the two-second movie.
  Play(2.0);
  EXPECT_EQ(Posted(), 1);
  EXPECT_FALSE(IsMoviePlaying());
  EXPECT_EQ(GetMovie()->GetState(), kStopped);
  Play(1.0);
  EXPECT_EQ(Posted(), 1);
  // Play has already pumped the completion, so the queue is empty.
  EXPECT_EQ(GetMovieEvent(), 0);
}

TEST_F(MoviePlayer, TheEndIsSeenWithoutTheWindowToo) {
  // Nobody drains the events: the frame still stops counting it as playing.
  Load(movietest::DemoMoviePath());
  Start();
  g_now += 3.0;
  EXPECT_FALSE(IsMoviePlaying());
  EXPECT_TRUE(IsMovieAtEnd());
  // The event waits in the queue until someone reads it, even though the end was already noticed.
  EXPECT_EQ(GetMovieEvent(), kEventComplete);
  EXPECT_EQ(GetMovieEvent(), 0);
}

TEST_F(MoviePlayer, LoopingRestartsFromTheBeginning) {
  Load(movietest::DemoMoviePath());
  SetMovieLoop(true);
  Start();
  // Read from the movie, since its sound may run slightly longer than the two seconds of pictures.
  const double duration = GetMovie()->GetDurationSeconds();
  Play(duration + 0.25);
  EXPECT_EQ(Posted(), 1);
  // The completion went back to the start and the movie runs on.
  EXPECT_EQ(GetMovie()->GetState(), kRunning);
  // The rewind happens on the step that notices the end, not at the exact end time; the tolerance
  // covers three steps of 1/60 s.
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), 0.25, 0.05);
  Play(duration);
  EXPECT_EQ(Posted(), 2);
  EXPECT_EQ(GetMovie()->GetState(), kRunning);
  // Without the loop the third completion stops the movie where the first two rewound it.
  ClearMovieLoop();
  Play(duration);
  EXPECT_EQ(Posted(), 3);
  EXPECT_EQ(GetMovie()->GetState(), kStopped);
  EXPECT_FALSE(IsMoviePlaying());
}

TEST_F(MoviePlayer, RunAfterCompletionStartsAgainAtZero) {
  Load(movietest::DemoMoviePath());
  Start();
  Play(2.5);
  ASSERT_FALSE(IsMoviePlaying());
  Start();
  // The clock has not moved since Start, so the position must be zero and not a small advance.
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), 0.0, 1e-9);
  EXPECT_TRUE(IsMoviePlaying());
}

TEST_F(MoviePlayer, StopKeepsThePositionAndSeekingWorks) {
  Load(movietest::DemoMoviePath());
  Start();
  g_now += 0.8;
  EXPECT_EQ(GetMovie()->Stop(), 1);
  // The clock runs on while the movie is stopped, and the position must not follow it.
  g_now += 5.0;
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), 0.8, 1e-9);
  EXPECT_FALSE(IsMoviePlaying());
  EXPECT_TRUE(GetMovie()->SetPosition(1.5, true));
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), 1.5, 1e-9);
  EXPECT_EQ(GetMovie()->GetFrameIndex(), 45);
  EXPECT_TRUE(GetMovie()->SetPosition(99.0, true));  // clamped to the end
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), GetMovie()->GetDurationSeconds(), 1e-9);
}

TEST_F(MoviePlayer, DestroyClearsEverything) {
  Load(movietest::DemoMoviePath());
  Start();
  SetMovieFlag(true);
  EXPECT_TRUE(GetMovieFlag());
  DestroyMovie();
  EXPECT_EQ(GetMovie(), nullptr);
  EXPECT_FALSE(IsMoviePlaying());
  EXPECT_FALSE(GetMovieFlag());
  EXPECT_EQ(CopyMovieFrame(nullptr), kE_FAIL);
  // Loading again clears the reopen request.
  Load(movietest::DemoMoviePath());
  SetMovieFlag(true);
  // Calls LoadFile directly, so the flag is shown to be cleared by loading and not by CreateMovie
  // in the helper.
  ASSERT_EQ(GetMovie()->LoadFile(movietest::DemoMoviePath().c_str()), kS_OK);
  EXPECT_FALSE(GetMovieFlag());
}

TEST_F(MoviePlayer, TheSoundReachesTheMixer) {
  ASSERT_EQ(vrk::OpenSoundDevice(vrk::SoundOutput::kLoopback, 44100, 2), 1);
  // Room for 4410 stereo frames, 0.1 s at 44100, the same span as each clock step below.
  std::vector<int16_t> mix(4410 * 2);
  // Each call renders the next 0.1 s of the mix, so calling it twice measures two successive
  // stretches.
  auto loudness = [&] {
    vrk::RenderSoundLoopback(mix.data(), 4410);
    int peak = 0;
    for (int16_t s : mix) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  };
  Load(movietest::DemoMoviePath());
  ASSERT_TRUE(GetMovie()->HasSound());
  Start();
  g_now += 0.1;
  IsMoviePlaying();
  EXPECT_GT(loudness(), 3000);
  // Silent at -10000.
  SetMovieVolume(-10000);
  g_now += 0.1;
  IsMoviePlaying();
  loudness();  // the mixer ramps a gain change over its first samples
  EXPECT_LT(loudness(), 16);
  // Destroys the movie while the device is still open; TearDown would do it after the device had
  // closed.
  DestroyMovie();
  vrk::CloseSoundDevice();
}

TEST_F(MoviePlayer, ThePumpStopsOnAnAbortAndDropsCodesItDoesNotKnow) {
  EXPECT_EQ(Movie_PumpEvents(), 0);  // no movie: nothing to drain
  Load(movietest::DemoMoviePath());
  Start();
  GetMovie()->PushEvent(7);
  EXPECT_EQ(Movie_PumpEvents(), 0);
  EXPECT_EQ(GetMovie()->GetState(), kRunning);
  EXPECT_TRUE(IsMoviePlaying());
  // The unknown code comes first, so the abort takes effect only if the pump drops that code and
  // keeps draining.
  GetMovie()->PushEvent(7);
  GetMovie()->PushEvent(kEventUserAbort);
  EXPECT_EQ(Movie_PumpEvents(), 0);
  EXPECT_EQ(GetMovie()->GetState(), kStopped);
  EXPECT_FALSE(IsMoviePlaying());
  EXPECT_EQ(GetMovieEvent(), 0);
}

TEST_F(MoviePlayer, ACodeOfZeroEndsThePumpAndLeavesTheRestQueued) {
  Load(movietest::DemoMoviePath());
  Start();
  // GetMovieEvent also returns 0 for an empty queue, so the pump takes this code as the end and
  // leaves the abort behind it.
  GetMovie()->PushEvent(0);
  GetMovie()->PushEvent(kEventUserAbort);
  EXPECT_EQ(Movie_PumpEvents(), 0);
  EXPECT_EQ(GetMovie()->GetState(), kRunning);
  EXPECT_TRUE(IsMoviePlaying());
  // The next pump takes the abort.
  EXPECT_EQ(Movie_PumpEvents(), 0);
  EXPECT_EQ(GetMovie()->GetState(), kStopped);
}

TEST_F(MoviePlayer, ALoopThatCannotRewindRunsAgainFromTheStop) {
  // A movie whose file did not open cannot seek: the completion stops it
  // and runs it again, which a movie without a file cannot do either; the
  // pump answers all the same and the frame does not count it as playing.
  CreateMovie(&kWindowToken);
  ASSERT_LT(GetMovie()->LoadFile((movietest::TestDir() / "nothing.wmv").c_str()), 0);
  SetMovieLoop(true);
  GetMovie()->PushEvent(kEventComplete);
  EXPECT_EQ(Movie_PumpEvents(), 0);
  // The completion was consumed even though neither the rewind nor the new run could succeed.
  EXPECT_EQ(GetMovieEvent(), 0);
  EXPECT_FALSE(IsMoviePlaying());
}

TEST_F(MoviePlayer, ACompletionStopsAMovieThatDoesNotLoop) {
  Load(movietest::DemoMoviePath());
  Start();
  g_now += 0.5;
  // Pushed at 0.5 s, well before the real end: the pump acts on the event and does not check the
  // position, which therefore stays at 0.5.
  GetMovie()->PushEvent(kEventComplete);
  EXPECT_EQ(Movie_PumpEvents(), 0);
  EXPECT_EQ(GetMovie()->GetState(), kStopped);
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), 0.5, 1e-9);
  EXPECT_FALSE(IsMoviePlaying());
  // Looping, the same completion rewinds it and it runs on.
  Start();
  g_now += 0.5;
  SetMovieLoop(true);
  GetMovie()->PushEvent(kEventComplete);
  EXPECT_EQ(Movie_PumpEvents(), 0);
  EXPECT_EQ(GetMovie()->GetState(), kRunning);
  EXPECT_NEAR(GetMovie()->GetPositionSeconds(), 0.0, 1e-9);
  EXPECT_TRUE(IsMoviePlaying());
}

}  // namespace
