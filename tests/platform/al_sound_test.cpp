/*
 * Plays PCM voices on a loopback sound device and judges them by the peak of what the test itself
 * renders. Nothing is heard and no real time passes: a voice moves on only as frames are pulled
 * through PeakOfRender, so the frame counts in a test are its clock. The fixture opens the device
 * before a test and closes it afterwards, while the plain tests cover what needs no open device.
 */
#include "platform/al_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// One sample per frame, so the result is mono. The amplitude is a fraction of full scale and must
// stay within 1 to fit 16 bits: 0.5 peaks near 16384.
std::vector<int16_t> Sine(double frequency, int32_t frames, int32_t rate, double amplitude) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::sin(2 * M_PI * frequency * i / rate) * amplitude * 32767));
  return pcm;
}

// Renders the next frames, two samples each, and returns the largest magnitude as a fraction of
// full scale. Each call moves playback on, so calls whose result is dropped are there to let time
// pass.
double PeakOfRender(int32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  EXPECT_TRUE(vrk::RenderSoundLoopback(out.data(), frames));
  int peak = 0;
  for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak / 32768.0;
}

class AlSound : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vrk::OpenSoundDevice(vrk::SoundOutput::kLoopback, 44100, 2), 1); }
  void TearDown() override { vrk::CloseSoundDevice(); }
};

// Hundredths of a decibel become a linear factor, 10^(millibels / 2000): -2000 gives 0.1 and -600
// about 0.501. Positive values are held at 1, and -10000 or less counts as silence.
TEST(AlSoundGain, AttenuationToGain) {
  const struct {
    int32_t millibels;
    float gain;
  } cases[] = {{0, 1.0f}, {500, 1.0f}, {-10000, 0.0f}, {-20000, 0.0f}, {-2000, 0.1f}, {-600, 0.501187f}, {-4000, 0.01f}};
  for (const auto& c : cases) EXPECT_NEAR(vrk::AttenuationToGain(c.millibels), c.gain, 1e-5) << c.millibels;
}

TEST(AlSoundClosed, NothingWithoutADevice) {
  vrk::CloseSoundDevice();
  EXPECT_FALSE(vrk::IsSoundDeviceOpen());
  EXPECT_EQ(vrk::SoundDeviceRate(), 0);
  const std::vector<int16_t> pcm(100, 0);
  EXPECT_FALSE(vrk::SoundVoice::CreateStatic(vrk::PcmFormat{}, pcm.data(), 200));
  EXPECT_FALSE(vrk::SoundVoice::CreateStreaming(vrk::PcmFormat{}));
  int16_t out[4];
  EXPECT_FALSE(vrk::RenderSoundLoopback(out, 2));
}

// Both accepted formats have two-byte frames, so the 200 bytes make 100 whole frames.
TEST_F(AlSound, RefusesFormatsItCannotPlay) {
  const std::vector<int16_t> pcm(100, 0);
  const struct {
    int32_t channels, rate, bits;
    bool ok;
  } cases[] = {{1, 44100, 16, true}, {2, 22050, 8, true}, {2, 44100, 24, false}, {6, 44100, 16, false},
               {2, 0, 16, false},    {0, 44100, 16, false}};
  for (const auto& c : cases) {
    const vrk::PcmFormat f{c.channels, c.rate, c.bits};
    EXPECT_EQ(vrk::SoundVoice::CreateStatic(f, pcm.data(), 200) != nullptr, c.ok) << c.channels << " " << c.bits;
  }
  // The voices' own rates leave the device's rate as it was opened.
  EXPECT_EQ(vrk::SoundDeviceRate(), 44100);
}

TEST_F(AlSound, PlayStopResumeAndRewind) {
  const std::vector<int16_t> pcm = Sine(440, 44100, 44100, 0.5);
  auto voice = vrk::SoundVoice::CreateStatic(vrk::PcmFormat{1, 44100, 16}, pcm.data(), pcm.size() * 2);
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->SizeBytes(), 88200u);
  EXPECT_FALSE(voice->IsPlaying());
  voice->Play(false);
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_GT(PeakOfRender(2048), 0.2);  // a centred mono voice: about 0.7 per side
  voice->SetAttenuation(-10000);
  PeakOfRender(4096);  // the gain change ramps over the next blocks
  EXPECT_LT(PeakOfRender(2048), 0.001);
  voice->SetAttenuation(0);
  voice->Stop();
  EXPECT_FALSE(voice->IsPlaying());
  PeakOfRender(4096);
  EXPECT_LT(PeakOfRender(2048), 0.001);
  // The voice had 8192 of its 44100 frames rendered before the stop, so another 44100 reach the
  // end wherever it starts again.
  voice->Play(false);
  EXPECT_TRUE(voice->IsPlaying());
  // The rest of the second plays out and the voice stops by itself.
  PeakOfRender(44100);
  EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(AlSound, DuplicatesShareTheSamplesAndPlayTogether) {
  const std::vector<int16_t> pcm = Sine(300, 22050, 44100, 0.3);
  auto voice = vrk::SoundVoice::CreateStatic(vrk::PcmFormat{1, 44100, 16}, pcm.data(), pcm.size() * 2);
  ASSERT_TRUE(voice);
  voice->SetAttenuation(-600);
  auto copy = voice->Duplicate();
  ASSERT_TRUE(copy);
  voice.reset();  // the copy keeps the samples alive
  copy->Play(false);
  // The bound holds with or without the original's halved gain: 0.3 at 0.7 per side is about 0.21,
  // or about 0.1 when halved.
  EXPECT_GT(PeakOfRender(2048), 0.05);
  std::unique_ptr<vrk::SoundVoice> stream = vrk::SoundVoice::CreateStreaming(vrk::PcmFormat{1, 44100, 16});
  ASSERT_TRUE(stream);
  EXPECT_FALSE(stream->Duplicate());
}

TEST_F(AlSound, StreamingVoicePlaysItsSegmentsInOrder) {
  auto stream = vrk::SoundVoice::CreateStreaming(vrk::PcmFormat{2, 44100, 16});
  ASSERT_TRUE(stream);
  std::vector<int16_t> loud(2 * 4410, 12000), quiet(2 * 4410, 0);
  EXPECT_TRUE(stream->QueueSegment(loud.data(), loud.size() * 2));
  EXPECT_TRUE(stream->QueueSegment(quiet.data(), quiet.size() * 2));
  EXPECT_FALSE(stream->QueueSegment(loud.data(), 3));  // less than a frame
  EXPECT_EQ(stream->QueuedSegments(), 2);
  stream->Play(true);
  // Each segment is 4410 frames, so these 4000 lie inside the loud one, whose level is 12000 /
  // 32768, about 0.37.
  EXPECT_GT(PeakOfRender(4000), 0.3);
  PeakOfRender(1000);
  // At frame 5000 the loud segment is done and the quiet one is still playing, so just one can be
  // released.
  EXPECT_EQ(stream->ReleaseFinishedSegments(), 1);
  EXPECT_LT(PeakOfRender(3000), 0.001);
  PeakOfRender(4410);
  // Ran dry: still wanted, so it is restarted when a segment arrives.
  EXPECT_TRUE(stream->IsPlaying());
  // Frees the quiet segment, which ended at frame 8820; 12410 have been rendered by now.
  stream->ReleaseFinishedSegments();
  EXPECT_TRUE(stream->QueueSegment(loud.data(), loud.size() * 2));
  stream->KeepStreaming();
  EXPECT_GT(PeakOfRender(2000), 0.3);
  stream->ClearSegments();
  EXPECT_EQ(stream->QueuedSegments(), 0);
  EXPECT_FALSE(stream->IsPlaying());
}

}  // namespace
