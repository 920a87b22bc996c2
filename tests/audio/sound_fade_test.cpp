/*
 * Checks volume fades and the 68-byte image that saves and restores them. Start sets a length in
 * frames and a target, then each Step works out current and returns whether the fade was still
 * active. The music fade and the two SE fades are shared objects reached through GetBgmFade and
 * GetSeFade, so a test that needs a known state resets them first. The SoundStateMusic cases start
 * a generated track to follow a fade through to the volume of the music stream.
 */
#include <cstring>

#include "audio/stream_buffer.h"
#include "audio_fixture.h"

using namespace audio;

namespace {

// Collects current after each of n steps. Step results are appended to changed without clearing
// it, so pass an empty vector.
std::vector<int32_t> Steps(CSoundProc_Fade* fade, int n, std::vector<bool>* changed = nullptr) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) {
    const bool c = fade->Step();
    if (changed) changed->push_back(c);
    out.push_back(fade->current);
  }
  return out;
}

// The first step of a running fade still yields the start value, so n frames take n + 1 steps: ten
// frames reach 0 on the eleventh. Step returns true on that first step as well, although current
// has not moved. Fractions are dropped, so 0 to 100 in three frames passes 33 and 66. Targets are
// held to 0..100, and a length of zero or less arrives on the first step.
TEST(SoundFade, StepsAsTheCurveSays) {
  const struct {
    const char* name;
    int32_t from, frames, target;
    std::vector<int32_t> currents;
    std::vector<bool> changed;
  } cases[] = {
      {"ten frames to silence", 100, 10, 0, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0},
       {true, true, true, true, true, true, true, true, true, true, true, false}},
      {"at once", 100, 0, 0, {0, 0}, {true, false}},
      {"negative frames and a target above 100", 40, -5, 150, {100, 100}, {true, false}},
      {"three frames up", 0, 3, 100, {0, 33, 66, 100, 100}, {true, true, true, true, false}},
      {"already there", 100, 5, 100, {100}, {false}},
      {"negative target", 50, 2, -20, {50, 25, 0, 0}, {true, true, true, false}},
  };
  for (const auto& c : cases) {
    CSoundProc_Fade fade;
    fade.current = c.from;
    fade.Start(c.frames, c.target);
    std::vector<bool> changed;
    EXPECT_EQ(Steps(&fade, static_cast<int>(c.currents.size()), &changed), c.currents) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
    // The "already there" case, whose first step reports no change, is left out: these two fields
    // are checked only after a fade that ran to its end.
    if (fade.current == fade.target && changed.front()) {
      EXPECT_EQ(fade.frames_left, 0) << c.name;
      EXPECT_EQ(fade.start, fade.target) << c.name;
    }
  }
}

// Reset abandons a running fade and returns to 100, not to the target of 10 or the value reached
// so far.
TEST(SoundFade, ResetHoldsFullVolume) {
  CSoundProc_Fade fade;
  fade.Start(4, 10);
  fade.Step();
  fade.Reset();
  EXPECT_EQ(fade.frames_left, 0);
  EXPECT_EQ(fade.total_frames, 0);
  EXPECT_EQ(fade.target, 100);
  EXPECT_EQ(fade.start, 100);
  EXPECT_EQ(fade.current, 100);
}

// The music fade takes 20 bytes and each SE fade 24, so 20 + 24 + 24 = 68. A fade is five 32-bit
// words, starting with frames_left and total_frames and ending with current; an SE fade puts its
// type word in front. The second SE fade thus begins at 44 and has its total_frames at 44 + 4 + 4
// = 52.
TEST(SoundState, ImageIsSixtyEightBigEndianBytes) {
  // The qualified name runs the base class Reset itself, even if the object's own class overrides
  // it.
  GetBgmFade().CSoundProc_Fade::Reset();
  ResetSeFades();
  GetBgmFade().frames_left = 0x01020304;
  GetBgmFade().current = -2;
  GetSeFade(0)->Start(7, 30);
  GetSeFade(1)->total_frames = -1;
  uint8_t image[80] = {};
  ASSERT_EQ(SaveSoundState(image, sizeof image), 68);
  const uint8_t expected_head[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(image, expected_head, 8));
  const uint8_t minus_two[4] = {0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(0, std::memcmp(image + 16, minus_two, 4));
  const uint8_t type0_and_frames[8] = {0, 0, 0, 0, 0, 0, 0, 7};
  EXPECT_EQ(0, std::memcmp(image + 20, type0_and_frames, 8));
  const uint8_t type1[4] = {0, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(image + 44, type1, 4));
  const uint8_t minus_one[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(image + 52, minus_one, 4));

  // Round trip: load into changed fades, save again, byte-exact.
  std::vector<uint8_t> first(image, image + 68);
  // Without these resets the fades would still hold the saved values, and a load that did nothing
  // would pass.
  GetBgmFade().CSoundProc_Fade::Reset();
  ResetSeFades();
  EXPECT_EQ(LoadSoundState(first.data(), first.size()), 68);
  uint8_t again[68];
  ASSERT_EQ(SaveSoundState(again, sizeof again), 68);
  EXPECT_EQ(0, std::memcmp(again, first.data(), 68));

  // Short buffers are refused and change nothing.
  EXPECT_EQ(SaveSoundState(again, 67), 0);
  EXPECT_EQ(LoadSoundState(first.data(), 67), 0);
  GetBgmFade().CSoundProc_Fade::Reset();
  ResetSeFades();
}

TEST(SoundState, SeFadeLoadReportsChanges) {
  CSoundProc_Fade_SE fade(0);
  uint8_t image[24];
  ASSERT_EQ(fade.SaveState(image, sizeof image), 24);
  // Starts as true so that the false expected below must have been written by the load.
  bool changed = true;
  EXPECT_EQ(fade.LoadStateChanged(image, sizeof image, &changed), 24);
  EXPECT_FALSE(changed);
  // After the type word and four more words, current fills bytes 20 to 23, high byte first, so
  // this sets its lowest byte.
  image[23] = 50;  // current
  EXPECT_EQ(fade.LoadStateChanged(image, sizeof image, &changed), 24);
  EXPECT_TRUE(changed);
  EXPECT_EQ(fade.current, 50);
  EXPECT_EQ(GetSeFade(2), nullptr);
  EXPECT_EQ(GetSeFade(-1), nullptr);
}

// Gives these tests a suite name of their own while keeping the setup of SoundTest.
class SoundStateMusic : public audio_test::SoundTest {};

TEST_F(SoundStateMusic, LoadingADifferentMusicFadeReappliesTheVolume) {
  Write("Bgm/a.ogg", sound_tools::OggVorbisImage(sound_tools::Tone(sound_tools::Wave::kSine, 300, 0.5, 44100, 1, 0.5),
                                                 1, 44100, 0.2f));
  Write("Bgm/bgm.txt", audio_test::Bytes("[BGM_003]\nFile=a\nIsLoop=1\n"));
  Write("BattleRes/talk/st_bgm/bgm.txt", audio_test::Bytes("; none\n"));
  // The files must be written before the list is read, and the list read before LoadBgm can find
  // number 3.
  LoadBgmList();
  ASSERT_TRUE(LoadBgm(3));
  StartBgm();
  SetBgmVolume(10000, 10000);
  uint8_t full[68];
  ASSERT_EQ(SaveSoundState(full, sizeof full), 68);
  GetBgmFade().Start(0, 40);
  GetBgmFade().Step();
  // The stream gets the set volume scaled by the fade in percent: 10000 * 40 / 100 = 4000.
  EXPECT_EQ(GetBgmStream()->volume, 4000);
  uint8_t faded[68];
  ASSERT_EQ(SaveSoundState(faded, sizeof faded), 68);
  // Identical state: the buffer keeps whatever it was given since.
  GetBgmStream()->SetVolume(1234);
  LoadSoundState(faded, sizeof faded);
  // 1234 was set on the stream directly, so its survival shows that the load did not compute 4000
  // again.
  EXPECT_EQ(GetBgmStream()->volume, 1234);
  // A different music fade: the volume is re-applied at once.
  LoadSoundState(full, sizeof full);
  EXPECT_EQ(GetBgmStream()->volume, 10000);
}

}  // namespace

namespace {

// A state image is data from elsewhere: words no fade of the game produces
// still step and apply without overflow.
TEST_F(SoundStateMusic, WildLoadedFadesStayDefined) {
  Write("Bgm/a.ogg", sound_tools::OggVorbisImage(sound_tools::Tone(sound_tools::Wave::kSine, 300, 0.5, 44100, 1, 0.5),
                                                 1, 44100, 0.2f));
  Write("Bgm/bgm.txt", audio_test::Bytes("[BGM_003]\nFile=a\n"));
  Write("BattleRes/talk/st_bgm/bgm.txt", audio_test::Bytes("; none\n"));
  LoadBgmList();
  ASSERT_TRUE(LoadBgm(3));
  StartBgm();
  // Each row gives frames_left and total_frames first and current last. The first has more frames
  // left than its total, the second spans a range wider than 32 bits can hold, and the third has
  // negative lengths. The smallest int32_t is written as -0x7FFFFFFF - 1 because its magnitude
  // does not fit a positive int.
  const int32_t wild[][5] = {
      {0x7FFFFFFF, 0x7FFFFFFE, 0x7FFFFFFF, -0x7FFFFFFF - 1, -2002572174},
      {5, 10, -0x7FFFFFFF - 1, 0x7FFFFFFF, 100},
      {-1, -1, 50, 50, 0x7FFFFFFF},
  };
  for (const auto& words : wild) {
    uint8_t image[68] = {};
    for (int block = 0; block < 3; ++block) {
      // The five words start at 0 for the music fade and at 24 and 48 for the SE fades, just past
      // their type words at 20 and 44.
      uint8_t* p = image + (block == 0 ? 0 : (block == 1 ? 24 : 48));
      if (block == 2) image[47] = 1;  // volume type 1
      for (int w = 0; w < 5; ++w) {
        // Shifting an unsigned copy keeps the bit pattern of negative words, so -1 becomes four
        // 0xFF bytes.
        const uint32_t u = static_cast<uint32_t>(words[w]);
        p[w * 4] = static_cast<uint8_t>(u >> 24);
        p[w * 4 + 1] = static_cast<uint8_t>(u >> 16);
        p[w * 4 + 2] = static_cast<uint8_t>(u >> 8);
        p[w * 4 + 3] = static_cast<uint8_t>(u);
      }
    }
    ASSERT_EQ(LoadSoundState(image, sizeof image), 68);
    for (int i = 0; i < 3; ++i) {
      GetBgmFade().Step();
      StepSeFades();
    }
    // No result is compared here: the test is that loading, stepping and applying run through with
    // such values.
    SetBgmVolume(10000, 7000);
  }
  // The fades outlive this test, so the wild values must not be left in them for the next one.
  GetBgmFade().CSoundProc_Fade::Reset();
  ResetSeFades();
}

}  // namespace
