#include <chrono>
#include <thread>

#include "audio/sys_voice_player.h"
#include "audio_fixture.h"

using namespace audio;

namespace {

using sound_tools::Tone;
using sound_tools::Wave;

class SysVoicePlayerTest : public audio_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    const int32_t volumes[2][2] = {{0, 10000}, {1, 10000}};
    SoundEffectManager().SetSeVolumeTypeVolumes(volumes, 2);
    SysVoicePlayer_Construct();
  }
  void TearDown() override {
    SysVoicePlayer_Destroy();
    SoundTest::TearDown();
  }
  // Steps as the scenes do, once a frame, until the voice plays.
  int32_t StepUntilPlaying() {
    for (int i = 0; i < 10000 && SysVoicePlayer_GetState() != CAsyncSoundLoader::kPlaying; ++i) {
      SysVoicePlayer_Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return SysVoicePlayer_GetState();
  }
};

// A voice asked for before the pause starts loading on the first step and
// plays once its file is in, read into the buffer kept from start-up.
TEST_F(SysVoicePlayerTest, ARequestedVoiceLoadsOnTheFirstStepAndPlays) {
  Write("se/sys/v.wav", sound_tools::WaveImage(Tone(Wave::kSine, 500, 0.2, 44100, 1, 0.5), 1, 44100));
  SysVoicePlayer& p = GetSysVoicePlayer();
  const uint8_t* reserved = p.data.data();
  ASSERT_GE(p.data.capacity(), kSysVoiceBufferBytes);
  ASSERT_TRUE(SysVoicePlayer_Request("se/sys/v"));
  EXPECT_EQ(p.request, kSysVoiceRequested);
  EXPECT_EQ(SysVoicePlayer_GetState(), CAsyncSoundLoader::kOpened);
  EXPECT_TRUE(SysVoicePlayer_IsBusy());
  SysVoicePlayer_Update();
  EXPECT_EQ(p.request, kSysVoiceTaken);
  EXPECT_NE(SysVoicePlayer_GetState(), CAsyncSoundLoader::kOpened);
  ASSERT_EQ(StepUntilPlaying(), CAsyncSoundLoader::kPlaying);
  EXPECT_GT(audio_test::Peak(audio_test::RenderMono(2205)), 0.2);
  EXPECT_EQ(p.data.data(), reserved);

  // Released from playing: idle, silent, and reading into the same buffer.
  SysVoicePlayer_StopAndRelease();
  EXPECT_EQ(p.request, kSysVoiceNoRequest);
  EXPECT_EQ(SysVoicePlayer_GetState(), CAsyncSoundLoader::kIdle);
  EXPECT_FALSE(SysVoicePlayer_IsBusy());
  EXPECT_EQ(p.loader.external, &p.data);
  EXPECT_EQ(p.loader.element.buffer, nullptr);
  audio_test::RenderMono(2205);  // what the mixer had already taken
  EXPECT_LT(audio_test::Peak(audio_test::RenderMono(2205)), 0.001);
}

// Without a step nothing starts: the request waits for the screen that
// plays it.
TEST_F(SysVoicePlayerTest, NothingPlaysUntilAScreenStepsThePlayer) {
  Write("se/sys/v.wav", sound_tools::WaveImage(Tone(Wave::kSine, 500, 0.2, 44100, 1, 0.5), 1, 44100));
  ASSERT_TRUE(SysVoicePlayer_Request("se/sys/v"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(SysVoicePlayer_GetState(), CAsyncSoundLoader::kOpened);
  EXPECT_EQ(GetSysVoicePlayer().request, kSysVoiceRequested);
}

// A voice that is not there finishes its request at once: nobody waits on
// a busy player.
TEST_F(SysVoicePlayerTest, AMissingVoiceFinishesAtOnce) {
  EXPECT_FALSE(SysVoicePlayer_Request("se/sys/none"));
  EXPECT_FALSE(SysVoicePlayer_IsBusy());
  SysVoicePlayer_Update();
  EXPECT_EQ(GetSysVoicePlayer().request, kSysVoiceTaken);
  EXPECT_EQ(SysVoicePlayer_GetState(), CAsyncSoundLoader::kFinished);
  EXPECT_FALSE(SysVoicePlayer_IsBusy());
  // No request: the step leaves the player alone.
  ReleaseSysVoicePlayer();
  SysVoicePlayer_Update();
  EXPECT_EQ(SysVoicePlayer_GetState(), CAsyncSoundLoader::kIdle);
}

}  // namespace
