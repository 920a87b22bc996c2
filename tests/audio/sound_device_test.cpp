#include <cstring>

#include "audio/riff_wave.h"
#include "audio_fixture.h"

namespace {

using audio_test::SoundTest;
using sound_tools::Tone;
using sound_tools::Wave;
using sound_tools::WaveImage;

TEST(VolumeLaw, LinearToHundredthsOfADecibel) {
  const struct {
    int32_t volume, attenuation;
  } cases[] = {
      {-5, -10000}, {0, -10000}, {1, -10000}, {9, -10000}, {10, -9960},   {100, -6640},
      {5000, -999}, {9999, 0},   {10000, 0},  {20000, 0},  {1000, -3320}, {7071, -499},
  };
  for (const auto& c : cases) EXPECT_EQ(LinearVolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST(SoundKinds, DetectedFromTheFirstBytes) {
  const struct {
    std::string head;
    int32_t kind;
  } cases[] = {
      {"OggS", 2},
      {std::string("RIFF\0\0\0\0WAVEfmt ", 16), 1},
      {std::string("RIFF\0\0\0\0WAVEdata", 16), 0},  // "fmt " elsewhere does not count
      {std::string("RIFF\0\0\0\0WAVX", 12), 0},
      {"Ogg", 0},
      {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DetectSoundKind(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()), c.kind) << c.head;
  EXPECT_EQ(DetectSoundKind(nullptr, 0), -1);
}

TEST(SoundKinds, ExtensionsByKind) {
  const struct {
    int32_t kind;
    const char* result;
    bool ok;
  } cases[] = {{1, "a.wav", true}, {2, "a.ogg", true}, {3, "a.msf", true}, {4, "a.at3", true},
               {5, "a.at9", true}, {6, "a.vag", true}, {7, "a", false},    {0, "a", false},
               {-1, "a", false}};
  for (const auto& c : cases) {
    std::string path = "a";
    EXPECT_EQ(AppendSoundExtension(c.kind, &path), c.ok) << c.kind;
    EXPECT_EQ(path, c.result);
  }
}

TEST(RiffWave, StandardHeaderAndBoundedData) {
  std::vector<uint8_t> image = WaveImage(std::vector<int16_t>(100, 7), 1, 22050);
  RiffWave wave;
  ASSERT_TRUE(ParseRiffWave(image.data(), image.size(), &wave));
  EXPECT_EQ(wave.data, image.data() + 44);
  EXPECT_EQ(wave.data_length, 200u);
  EXPECT_EQ(wave.channels, 1);
  EXPECT_EQ(wave.samples_per_sec, 22050u);
  // A "data" size beyond the image is cut to what the image holds.
  image.resize(100);
  ASSERT_TRUE(ParseRiffWave(image.data(), image.size(), &wave));
  EXPECT_EQ(wave.data_length, 56u);
  // Too short for the format body, or no RIFF tag.
  EXPECT_FALSE(ParseRiffWave(image.data(), 30, &wave));
  image[0] = 'X';
  EXPECT_FALSE(ParseRiffWave(image.data(), image.size(), &wave));
}

TEST(RiffWave, ReadsWithLoopOrSilence) {
  std::vector<uint8_t> data(1300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251 + 1);
  RiffWave wave;
  wave.data = data.data();
  wave.data_length = 1300;
  std::vector<uint8_t> out(1000);

  // Non-looping with 300 left: 300 bytes, 700 zeros, 1000; then 0 and zeros.
  wave.read_position = 1000;
  EXPECT_EQ(ReadRiffWave(&wave, out.data(), 1000, false), 1000u);
  EXPECT_EQ(0, std::memcmp(out.data(), data.data() + 1000, 300));
  EXPECT_TRUE(std::all_of(out.begin() + 300, out.end(), [](uint8_t b) { return b == 0; }));
  std::fill(out.begin(), out.end(), 0xAA);
  EXPECT_EQ(ReadRiffWave(&wave, out.data(), 1000, false), 0u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));

  // Looping with 300 left: the 300, then the first 700; position 700.
  wave.read_position = 1000;
  EXPECT_EQ(ReadRiffWave(&wave, out.data(), 1000, true), 1000u);
  EXPECT_EQ(0, std::memcmp(out.data(), data.data() + 1000, 300));
  EXPECT_EQ(0, std::memcmp(out.data() + 300, data.data(), 700));
  EXPECT_EQ(wave.read_position, 700u);

  // Looping from exactly the end starts at the first byte.
  wave.read_position = 1300;
  EXPECT_EQ(ReadRiffWave(&wave, out.data(), 10, true), 10u);
  EXPECT_EQ(0, std::memcmp(out.data(), data.data(), 10));
}

TEST_F(SoundTest, NewWrapperIsSilentUntilItsVolumeIsSet) {
  const std::vector<uint8_t> image = WaveImage(Tone(Wave::kSine, 1000, 0.5, 44100, 1, 0.8), 1, 44100);
  auto buffer = CreateStaticBufferFromImage(GetSoundDevice(), image.data(), image.size());
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->attenuation, -10000);
  EXPECT_EQ(buffer->volume, 0);
  EXPECT_EQ(buffer->loop, 0);
  EXPECT_EQ(buffer->size, 44100);
  buffer->PlayFromStart();
  EXPECT_LT(audio_test::Peak(audio_test::RenderMono(2048)), 0.001);
  buffer->SetVolume(10000);
  EXPECT_GT(audio_test::Peak(audio_test::RenderMono(2048)), 0.2);
}

TEST_F(SoundTest, WrapperWithoutVoiceAnswersNotInitialized) {
  CDSoundBuffer empty;
  EXPECT_EQ(empty.volume, 10000);
  EXPECT_EQ(empty.attenuation, 0);
  EXPECT_EQ(empty.Play(), kSoundNotInitialized);
  EXPECT_EQ(empty.PlayFromStart(), kSoundNotInitialized);
  EXPECT_EQ(empty.Stop(), kSoundNotInitialized);
  EXPECT_EQ(empty.SetVolume(5000), 0);
  EXPECT_EQ(empty.volume, 10000);
  EXPECT_EQ(empty.Rewind(), 1);
  EXPECT_FALSE(empty.IsPlaying());
}

TEST_F(SoundTest, ThirtyThirdDuplicateReplacesTheFirst) {
  const std::vector<uint8_t> image = WaveImage(Tone(Wave::kSine, 500, 2.0, 44100, 1, 0.5), 1, 44100);
  auto source = CreateStaticBufferFromImage(GetSoundDevice(), image.data(), image.size());
  ASSERT_TRUE(source);
  source->SetVolume(8000);
  CSoundDevice* device = GetSoundDevice();
  std::vector<int32_t> slots;
  for (int i = 0; i < 32; ++i) {
    int32_t slot = -1;
    ASSERT_TRUE(device->PlayDuplicate(*source, &slot));
    slots.push_back(slot);
  }
  for (int i = 0; i < 32; ++i) EXPECT_EQ(slots[i], i);
  const CDSoundBuffer* first = device->voices[0].get();
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_EQ(first->attenuation, LinearVolumeToAttenuation(8000));
  const uint32_t serial = device->VoiceSerial(0);
  int32_t slot = -1;
  ASSERT_TRUE(device->PlayDuplicate(*source, &slot));
  EXPECT_EQ(slot, 0);
  EXPECT_NE(device->VoiceSerial(0), serial);
  EXPECT_EQ(device->next_voice, 1);
  device->ReleaseVoices();
  EXPECT_EQ(device->next_voice, 0);
  for (const auto& v : device->voices) EXPECT_FALSE(v);
}

TEST_F(SoundTest, FinishedVoicesAreReleased) {
  const std::vector<uint8_t> image = WaveImage(Tone(Wave::kSine, 500, 0.01, 44100, 1, 0.5), 1, 44100);
  auto source = CreateStaticBufferFromImage(GetSoundDevice(), image.data(), image.size());
  ASSERT_TRUE(source);
  int32_t slot = -1;
  ASSERT_TRUE(GetSoundDevice()->PlayDuplicate(*source, &slot));
  audio_test::RenderMono(4410);  // well past its 441 frames
  GetSoundDevice()->ReleaseFinishedVoices();
  EXPECT_FALSE(GetSoundDevice()->voices[slot]);
}

TEST_F(SoundTest, StaticBuffersFromEveryFormat) {
  const std::vector<int16_t> tone = Tone(Wave::kSine, 800, 0.25, 22050, 2, 0.6);
  const struct {
    const char* name;
    std::vector<uint8_t> image;
    bool ok;
  } cases[] = {
      {"16-bit", WaveImage(tone, 2, 22050), true},
      {"8-bit", sound_tools::WaveImageBits(tone, 2, 22050, 8), true},
      {"24-bit", sound_tools::WaveImageBits(tone, 2, 22050, 24), true},
      {"ogg", sound_tools::OggVorbisImage(tone, 2, 22050, 0.3f), true},
      {"text", audio_test::Bytes("hello, not a sound file at all"), false},
      {"riff without fmt at 12", audio_test::Bytes(std::string("RIFF\0\0\0\0WAVEjunkfmt ", 20)), false},
      {"broken ogg", audio_test::Bytes("OggS but nothing else of a stream"), false},
  };
  for (const auto& c : cases) {
    auto buffer = CreateStaticBufferFromImage(GetSoundDevice(), c.image.data(), c.image.size());
    EXPECT_EQ(buffer != nullptr, c.ok) << c.name;
    if (!buffer) continue;
    buffer->SetVolume(10000);
    buffer->PlayFromStart();
    EXPECT_GT(audio_test::Peak(audio_test::RenderMono(4096)), 0.2) << c.name;
    buffer->Stop();
  }
}

TEST(SoundDeviceAbsent, BuffersAreNoneWithoutADevice) {
  const std::vector<uint8_t> image = WaveImage(Tone(Wave::kSine, 800, 0.1, 22050, 1, 0.6), 1, 22050);
  EXPECT_FALSE(CreateStaticBufferFromImage(nullptr, image.data(), image.size()));
  CSoundDevice silent;  // a device object whose output never opened
  EXPECT_FALSE(CreateStaticBufferFromImage(&silent, image.data(), image.size()));
}

}  // namespace
