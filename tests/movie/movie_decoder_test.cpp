/*
 * Checks the movie decoder on small generated movies: what it reports about a file, which picture
 * it holds at a given time, and what sound it hands over. The cases open a file, move the decoder
 * forward with Advance, then read the frame number, the pixels or the collected PCM. Seek leaves
 * no current frame, so an Advance has to follow it before a picture can be checked. Damaged inputs
 * are written into the test folder from the demo movie's own bytes or made-up content. The last
 * case looks at the movie of the demo data set instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <vector>

#include "movie_fixture.h"
#include "platform/movie_decoder.h"

namespace {

using movietest::Near;

// The pixel at image row y (top-down), column x of a bottom-up BGR frame.
struct Px {
  int r, g, b;
};
Px At(const vrk::MovieDecoder& d, int x, int y) {
  const vrk::MovieInfo& info = d.Info();
  // Flips the row: y 10 of a 96 row picture is stored row 85, so with x 80 the pixel starts at
  // byte 85 * 480 + 240 = 41040. Rows are taken as width * 3 bytes with no padding.
  const size_t row = static_cast<size_t>(info.height - 1 - y);
  const uint8_t* p = d.Frame().data() + row * static_cast<size_t>(info.width * 3) + static_cast<size_t>(x) * 3;
  return Px{p[2], p[1], p[0]};
}

// Samples two points of column 80: row 10 lies in the coloured upper part and row 92 below row 72,
// where the black quarter starts.
void ExpectSegmentColour(const vrk::MovieDecoder& d, int frame) {
  const moviegen::Rgb want = moviegen::SegmentColour(frame, 30);
  const Px top = At(d, 80, 10);
  EXPECT_TRUE(Near(top.r, want.r) && Near(top.g, want.g) && Near(top.b, want.b))
      << "frame " << frame << ": " << top.r << "," << top.g << "," << top.b;
  const Px bottom = At(d, 80, 92);  // the black lower quarter
  EXPECT_TRUE(Near(bottom.r, 0) && Near(bottom.g, 0) && Near(bottom.b, 0)) << "frame " << frame;
}

TEST(MovieDecoder, ReadsTheDemoMovieFormat) {
  std::string error;
  auto d = vrk::MovieDecoder::Open(movietest::DemoMoviePath(), &error);
  ASSERT_NE(d, nullptr) << error;
  const vrk::MovieInfo& info = d->Info();
  EXPECT_EQ(info.width, 160);
  EXPECT_EQ(info.height, 96);
  EXPECT_NEAR(info.frame_time, 1.0 / 30.0, 1e-6);
  EXPECT_NEAR(info.duration, 2.0, 0.1);
  EXPECT_TRUE(info.has_audio);
  EXPECT_EQ(info.audio_rate, 44100);
  EXPECT_EQ(info.audio_channels, 2);
}

TEST(MovieDecoder, EveryFrameOnceInOrderWithItsPicture) {
  auto d = vrk::MovieDecoder::Open(movietest::DemoMoviePath(), nullptr);
  ASSERT_NE(d, nullptr);
  std::set<int64_t> seen;
  for (int i = 0; i < 60; ++i) {
    // The extra millisecond puts the time inside frame i, so rounding in i / 30.0 cannot leave the
    // decoder on the frame before.
    d->Advance(i / 30.0 + 0.001);
    ASSERT_EQ(d->FrameNumber(), i);
    ASSERT_EQ(d->Frame().size(), 160u * 96u * 3u);
    seen.insert(d->FrameNumber());
    if (i % 5 == 0) ExpectSegmentColour(*d, i);
  }
  EXPECT_EQ(seen.size(), 60u);
  // Far past the two seconds: the decoder reports the end but keeps the last picture, frame 59.
  d->Advance(10.0);
  EXPECT_TRUE(d->AtEnd());
  EXPECT_EQ(d->FrameNumber(), 59);
}

TEST(MovieDecoder, TheToneComesOutAsPcm) {
  auto d = vrk::MovieDecoder::Open(movietest::DemoMoviePath(), nullptr);
  ASSERT_NE(d, nullptr);
  d->Advance(10.0);
  std::vector<int16_t> pcm;
  d->TakeAudio(&pcm);
  // The vector holds left and right samples in turn, so its size is halved before dividing by the
  // rate; two seconds are about 176400 values.
  const double seconds = static_cast<double>(pcm.size()) / 2 / 44100;
  EXPECT_NEAR(seconds, 2.0, 0.1);
  double sum = 0;
  // Measures from 0.5 s to 1.0 s, which is 44100 values over both channels. The divisor below
  // stays at 44100, so sound that ends early lowers the result and fails the check.
  for (size_t i = 22050 * 2; i < 44100 * 2 && i < pcm.size(); ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
  const double rms = std::sqrt(sum / (22050 * 2));
  // The bound comes to about 6881; a half-scale sine has an RMS near 11585, and the factor 0.6 is
  // the allowance for loss.
  EXPECT_GT(rms, 0.5 * 32767 * 0.7 * 0.6);  // a half-scale sine, less what the codec takes
  std::vector<int16_t> again;
  // Sound is handed over once: with no Advance in between, a second take has nothing to give.
  d->TakeAudio(&again);
  EXPECT_TRUE(again.empty());
}

TEST(MovieDecoder, SeekLandsOnTheFrameAsked) {
  auto d = vrk::MovieDecoder::Open(movietest::DemoMoviePath(), nullptr);
  ASSERT_NE(d, nullptr);
  // Measures the decoded sound's real length first, because it need not be exactly two seconds and
  // the checks below subtract from it.
  d->Advance(10.0);
  std::vector<int16_t> whole;
  d->TakeAudio(&whole);
  const double sound_length = static_cast<double>(whole.size()) / 2 / 44100;
  // Each seek starts from the movie's end, as the round before ran it out. Targets 0 and 59 are
  // the first and last frames.
  for (int target : {36, 3, 50, 0, 59}) {
    ASSERT_TRUE(d->Seek(target / 30.0));
    EXPECT_EQ(d->FrameNumber(), -1);
    d->Advance(target / 30.0 + 0.001);
    EXPECT_EQ(d->FrameNumber(), target);
    ExpectSegmentColour(*d, target);
    // Sound from the target on, not from the key frame before it.
    d->Advance(10.0);
    std::vector<int16_t> pcm;
    d->TakeAudio(&pcm);
    // Target 36 is at 1.2 s, so about 0.8 s of sound should remain. The tolerance is a little
    // under one frame.
    EXPECT_NEAR(static_cast<double>(pcm.size()) / 2 / 44100, sound_length - target / 30.0, 0.03) << target;
  }
}

TEST(MovieDecoder, AMovieWithoutSoundDecodes) {
  auto d = vrk::MovieDecoder::Open(movietest::SilentMoviePath(), nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->Info().has_audio);
  // Half a second is exactly where frame 15 starts, here without the extra millisecond.
  d->Advance(0.5);
  EXPECT_EQ(d->FrameNumber(), 15);
}

TEST(MovieDecoder, MissingAndDamagedFilesGiveAMessage) {
  const auto dir = movietest::TestDir();
  const std::string demo = movietest::DemoMoviePath();
  std::string bytes;
  {
    std::ifstream in(demo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // With `create` false no file is written, which keeps a missing file apart from one of zero
  // bytes.
  struct Case {
    const char* name;
    std::string content;
    bool create;
  };
  const std::vector<Case> cases = {
      {"missing.wmv", "", false},
      {"empty.wmv", "", true},
      {"text.wmv", "this is not a movie\n", true},
      {"header_only.wmv", bytes.substr(0, 64), true},
      {"zeros.wmv", std::string(4096, '\0'), true},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.name).string();
    if (c.create) {
      // The stream closes at the end of this block, so the content is written out before Open
      // reads it.
      std::ofstream out(path, std::ios::binary);
      out.write(c.content.data(), static_cast<std::streamsize>(c.content.size()));
    }
    // Declared afresh for each case, so a message left by an earlier one cannot satisfy the check.
    std::string error;
    auto d = vrk::MovieDecoder::Open(path, &error);
    EXPECT_EQ(d, nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(MovieDecoder, ACutShortMovieEndsWithoutHanging) {
  const std::string demo = movietest::DemoMoviePath();
  std::string bytes;
  {
    std::ifstream in(demo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string path = (movietest::TestDir() / "cut.wmv").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  auto d = vrk::MovieDecoder::Open(path, nullptr);
  if (d == nullptr) return;  // refusing it is as good
  d->Advance(100.0);
  EXPECT_TRUE(d->AtEnd());
  // Either return value is accepted; the failure is a true result with the end no longer reported.
  EXPECT_FALSE(d->Advance(200.0) && !d->AtEnd());
}

}  // namespace

namespace {

// The opening movie the demo data set plays at start-up is a picture a
// player can look at: a scene of many colours over the whole frame, not
// one flat colour over a black band.
TEST(MovieDecoder, TheDataSetsOpeningIsAPictureNotAColourCard) {
  std::string error;
  auto d = vrk::MovieDecoder::Open(std::string(GAME_DATA_ROOT) + "/Movie/demo.wmv", &error);
  ASSERT_NE(d, nullptr) << error;
  // The frames are in rising order because the same decoder is advanced from one to the next
  // without a seek.
  for (const int frame : {10, 45}) {
    d->Advance(frame / 30.0 + 0.001);
    ASSERT_EQ(d->FrameNumber(), frame);
    const vrk::MovieInfo& info = d->Info();
    // Holds the distinct coarse colours above and below the three-quarter line. Each channel gives
    // 3 bits, so 200, 100, 40 becomes 6, 3, 1 and the key 409.
    std::set<int> upper, lower;
    for (int y = 0; y < info.height; ++y)
      for (int x = 0; x < info.width; ++x) {
        const Px p = At(*d, x, y);
        // Colours told apart in steps of 32, past the encoder's noise.
        const int key = (p.r / 32) << 6 | (p.g / 32) << 3 | (p.b / 32);
        (y < info.height * 3 / 4 ? upper : lower).insert(key);
      }
    // A flat black lower band would give the single key 0 while its noise stays under 32, so two
    // keys there already rule it out.
    EXPECT_GE(upper.size(), 4u) << "frame " << frame;
    EXPECT_GE(lower.size(), 2u) << "frame " << frame;
  }
}

}  // namespace
