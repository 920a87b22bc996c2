/*
 * Checks the sound layer from plain functions up to rendered audio. The first groups are tables
 * over volume conversion, format detection, file extensions and wave headers, and they need no
 * device. The SoundTest cases build wave or Ogg images in memory, turn them into buffers on the
 * device from GetSoundDevice, play them and measure the peak of what RenderMono returns. A buffer
 * made from an image starts muted, so a case that expects to hear one sets its volume before
 * listening.
 */
#include <cstring>

#include "audio/wave_format.h"
#include "core/wave_source.h"
#include "audio_fixture.h"

using namespace audio;
using namespace core;

namespace {

using audio_test::SoundTest;
using sound_tools::Tone;
using sound_tools::Wave;
using sound_tools::WaveImage;

// The expected values fit 3320 * log10(volume / 10000), cut toward zero and held within -10000..0.
// For 5000 that is 3320 * -0.30103 = -999.4, so -999. For 9 it is about -10112, which the floor
// turns into -10000, while 10 gives -9960 and just clears it. Zero and negative volumes have no
// logarithm and get the floor too.
TEST(VolumeLaw, LinearToHundredthsOfADecibel) {
  const struct {
    int32_t volume, attenuation;
  } cases[] = {
      {-5, -10000}, {0, -10000}, {1, -10000}, {9, -10000}, {10, -9960},   {100, -6640},
      {5000, -999}, {9999, 0},   {10000, 0},  {20000, 0},  {1000, -3320}, {7071, -499},
  };
  for (const auto& c : cases) EXPECT_EQ(LinearVolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

// Four bytes are enough for Ogg, but a wave needs "fmt " right after "WAVE". The explicit lengths
// keep the NUL bytes of the size field, at which a plain literal would end the string.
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
  // A null pointer gives -1, unlike the empty string above, whose data() is not null and which
  // gives 0.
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
    // A refused kind must leave the path alone, so it still reads "a" afterwards.
    EXPECT_EQ(AppendSoundExtension(c.kind, &path), c.ok) << c.kind;
    EXPECT_EQ(path, c.result);
  }
}

TEST(WaveImages, FormatFieldsNeedTheirWholeBody) {
  // One channel of 16-bit samples makes 2 bytes a frame, so 22050 frames a second give the 44100
  // average bytes checked below.
  std::vector<uint8_t> image = WaveImage(std::vector<int16_t>(100, 7), 1, 22050);
  WaveSource wave;
  WaveSource_Reset(&wave);
  ASSERT_TRUE(WaveSource_ParseHeader(&wave, image.data(), static_cast<uint32_t>(image.size())));
  WavePcmFields f;
  ASSERT_TRUE(ReadWaveFormat(wave, &f));
  EXPECT_EQ(f.format_tag, 1);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.samples_per_sec, 22050u);
  EXPECT_EQ(f.avg_bytes_per_sec, 44100u);
  EXPECT_EQ(f.block_align, 2);
  EXPECT_EQ(f.bits_per_sample, 16);
  EXPECT_TRUE(IsPlayableWave(f));
  // A four-byte "fmt " body and then "data": the header parses, the format
  // does not, since the image ends before 16 bytes of it.
  const std::string cut("RIFF\0\0\0\0WAVEfmt \x04\0\0\0\x01\0\x01\0data\0\0\0\0", 32);
  // The format body starts at offset 20 of 32, so only 12 of its 16 bytes are there. The same
  // WaveSource is parsed twice, hence the second reset.
  WaveSource_Reset(&wave);
  ASSERT_TRUE(WaveSource_ParseHeader(&wave, reinterpret_cast<const uint8_t*>(cut.data()), static_cast<uint32_t>(cut.size())));
  EXPECT_FALSE(ReadWaveFormat(wave, &f));
  EXPECT_FALSE(CreateStaticBufferFromImage(nullptr, reinterpret_cast<const uint8_t*>(cut.data()), cut.size()));
}

// The accepted rows use tags 1 and 0xFFFE, one or two channels and 8, 16, 24 or 32 bits. Each
// refused row breaks one condition: tag 3, six or no channels, 12 bits, or a zero rate.
TEST(WaveImages, PlayableFormats) {
  const struct {
    uint16_t tag, channels, bits;
    uint32_t rate;
    bool ok;
  } cases[] = {{1, 1, 16, 44100, true},  {1, 2, 8, 22050, true},      {0xFFFE, 2, 24, 48000, true},
               {1, 2, 32, 44100, true},  {3, 2, 32, 44100, false},     {1, 6, 16, 44100, false},
               {1, 0, 16, 44100, false}, {1, 2, 12, 44100, false},     {1, 2, 16, 0, false}};
  for (const auto& c : cases) {
    WavePcmFields f;
    f.format_tag = c.tag;
    f.channels = c.channels;
    f.bits_per_sample = c.bits;
    f.samples_per_sec = c.rate;
    EXPECT_EQ(IsPlayableWave(f), c.ok) << c.tag << " " << c.channels << " " << c.bits;
  }
}

TEST_F(SoundTest, NewWrapperIsSilentUntilItsVolumeIsSet) {
  const std::vector<uint8_t> image = WaveImage(Tone(Wave::kSine, 1000, 0.5, 44100, 1, 0.8), 1, 44100);
  auto buffer = CreateStaticBufferFromImage(GetSoundDevice(), image.data(), image.size());
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->attenuation, -10000);
  EXPECT_EQ(buffer->volume, 0);
  EXPECT_EQ(buffer->loop, 0);
  // Half a second at 44100 frames a second is 22050 frames of 2 bytes, so size counts bytes, not
  // frames.
  EXPECT_EQ(buffer->size, 44100);
  buffer->PlayFromStart();
  // PlayFromStart leaves the volume as it is: the buffer runs, but at attenuation -10000 nothing
  // is heard until SetVolume.
  EXPECT_LT(audio_test::Peak(audio_test::RenderMono(2048)), 0.001);
  buffer->SetVolume(10000);
  EXPECT_GT(audio_test::Peak(audio_test::RenderMono(2048)), 0.2);
}

// A default-constructed wrapper reports full volume, unlike one made from an image. With no voice
// behind it, SetVolume returns 0 and keeps the stored 10000 instead of recording 5000.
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

// Slots are handed out in turn from next_voice, which wraps to 0 after slot 31. The tone lasts 2
// seconds and nothing is rendered here, so the 33rd play takes over a slot whose voice has not
// finished.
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
  // The device owns this voice, so the pointer must not be used after the 33rd play replaces it.
  const CDSoundBuffer* first = device->voices[0].get();
  EXPECT_TRUE(first->IsPlaying());
  // A duplicate starts at its source's level: 8000 gives 3320 * log10(0.8), cut to -321.
  EXPECT_EQ(first->attenuation, LinearVolumeToAttenuation(8000));
  // Old and new voice share slot 0, so only the serial tells a holder of the slot number that its
  // voice is gone.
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
  // The slot index stays valid after the release; only the pointer in it is emptied.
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
    // Refused images end here, since there is no buffer to play.
    if (!buffer) continue;
    // Without this the new buffer would stay at volume 0 and the peak check would fail for every
    // format.
    buffer->SetVolume(10000);
    buffer->PlayFromStart();
    EXPECT_GT(audio_test::Peak(audio_test::RenderMono(4096)), 0.2) << c.name;
    buffer->Stop();
  }
}

// The image is a well-formed wave, so the refusals come from the device argument alone: first none
// at all, then one that is not open.
TEST(SoundDeviceAbsent, BuffersAreNoneWithoutADevice) {
  const std::vector<uint8_t> image = WaveImage(Tone(Wave::kSine, 800, 0.1, 22050, 1, 0.6), 1, 22050);
  EXPECT_FALSE(CreateStaticBufferFromImage(nullptr, image.data(), image.size()));
  CSoundDevice silent;  // a device object whose output never opened
  EXPECT_FALSE(CreateStaticBufferFromImage(&silent, image.data(), image.size()));
}

}  // namespace
