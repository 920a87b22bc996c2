// Shared set-up of the sound tests: the loopback device (nothing reaches a
// real output), a scratch data root with generated sounds, and helpers that
// render the mix and measure tones in it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_device.h"
#include "audio/sound_fade.h"
#include "audio/sound_files.h"
#include "audio/sound_volumes.h"
#include "core/game_file.h"
#include "platform/al_sound.h"
#include "sound_synth.h"

namespace audio_test {

inline std::string ScratchRoot(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(GAME_BINARY_DIR) / "test_scratch" / "audio" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Power of one frequency in a block of mono samples (Goertzel), normalised
// so that a full-scale sine gives about 0.25.
inline double TonePower(const std::vector<float>& x, double frequency, double rate) {
  const double k = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return power / (static_cast<double>(x.size()) * x.size());
}

// Stereo 16-bit frames from the loopback device, as mono floats.
inline std::vector<float> RenderMono(int32_t frames, std::vector<int16_t>* raw = nullptr) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
  EXPECT_TRUE(vrk::RenderSoundLoopback(pcm.data(), frames));
  std::vector<float> mono(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) mono[i] = (pcm[i * 2] + pcm[i * 2 + 1]) / 65536.0f;
  if (raw) raw->insert(raw->end(), pcm.begin(), pcm.end());
  return mono;
}

inline double Peak(const std::vector<float>& x) {
  double peak = 0;
  for (float v : x) peak = std::max(peak, static_cast<double>(std::fabs(v)));
  return peak;
}

// Opens the loopback device with a clean sound state and a scratch root.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = ScratchRoot(std::string(info->test_suite_name()) + "_" + info->name());
    core::SetDataRoot(root_);
    core::SetSaveRoot(root_);
    audio::SetSoundAttractFlag(0);
    audio::SetSoundInAttractSetting(1);
    ASSERT_TRUE(audio::CreateSoundDevice(vrk::SoundOutput::kLoopback));
    ASSERT_TRUE(audio::GetSoundDevice()->has_output) << "the loopback device must open headless";
    audio::GetBgmFade().CSoundProc_Fade::Reset();
    audio::ResetSeFades();
    audio::SeRollback() = audio::SeRollbackState();
    audio::SoundEffectManager().rollback_matching = 0;
    audio::SoundEffectManager().effects_muted = 0;
    // The applied volumes outlive the device: a test that turned the music
    // down would leave the next one's music quieter.
    audio::SetSoundOptionPercents(audio::SoundOptionPercents{});
    audio::ApplySoundVolumes();
  }
  void TearDown() override {
    audio::StopAndFreeBgm();
    audio::SetBgmLock(0);
    audio::ReleaseSoundDevice();
    core::SetDataRoot(".");
    core::SetSaveRoot(".");
  }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(sound_tools::WriteFile(root_ + "/" + path, bytes));
  }
  std::string root_;
};

}  // namespace audio_test
