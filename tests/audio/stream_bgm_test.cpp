/*
 * Plays generated tones through the streaming sound buffer and through the music layer above it,
 * and judges them by the power at a frequency or the peak of the rendered mix. Tests write small
 * sound and list files, open them, then let RenderFor alternate refills with blocks of mix, so
 * that what is heard follows from the test's own steps. The stream tests hold their own buffer,
 * while the music tests share one current stream behind GetBgmStream, so the order of loading,
 * starting, pausing and locking decides what it holds.
 */
#include <cstring>

#include "audio/stream_buffer.h"
#include "audio_fixture.h"

using namespace audio;

namespace {

using audio_test::RenderMono;
using audio_test::SoundTest;
using audio_test::TonePower;
using sound_tools::Tone;
using sound_tools::Wave;

// Renders `seconds` of mix in blocks, servicing the stream's refill after
// each block so that the data does not depend on the refill thread's timing.
std::vector<float> RenderFor(CDSoundStreamBuffer* stream, double seconds, int32_t block = 2205) {
  std::vector<float> out;
  // Only whole blocks are rendered, so the mix can be shorter than asked: 0.5 s in blocks of 1102
  // gives 20 blocks, 22040 samples instead of 22050.
  const int32_t blocks = static_cast<int32_t>(seconds * 44100 / block);
  for (int32_t b = 0; b < blocks; ++b) {
    // The refill runs ahead of each block, so a segment used up by the previous block is replaced
    // before more mix is drawn.
    if (stream) stream->ServiceRefill();
    std::vector<float> part = RenderMono(block);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Times are in seconds of mono mix; both must lie within x, with `from` not after `to`.
std::vector<float> Slice(const std::vector<float>& x, double from, double to) {
  return std::vector<float>(x.begin() + static_cast<long>(from * 44100), x.begin() + static_cast<long>(to * 44100));
}

class StreamTest : public SoundTest {};

TEST_F(StreamTest, NonLoopingStreamPlaysItsDataAndStops) {
  // 1.0 s of tone in segments of 0.25 s: ends inside the fourth segment.
  Write("voice.ogg", sound_tools::OggVorbisImage(Tone(Wave::kSine, 600, 0.9, 44100, 1, 0.6), 1, 44100, 0.4f));
  auto stream = CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "voice.ogg", -1, 0.25f);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->source_kind, kSoundKindOgg);
  // 0.25 s is 11025 samples of 2 bytes in one channel.
  EXPECT_EQ(stream->segment_size, 22050u);
  EXPECT_EQ(stream->loop, 1);
  // Clearing source_loop is what lets the voice end with its data; loop itself stays at 1.
  stream->source_loop = 0;
  stream->SetVolume(10000);
  stream->PlayFromStart();
  const std::vector<float> mix = RenderFor(stream.get(), 2.0);
  EXPECT_GT(TonePower(Slice(mix, 0.1, 0.8), 600, 44100), 0.02);
  // The tone lasts 0.9 s, 0.15 s into the fourth segment, so the silence is measured well after
  // its end.
  EXPECT_LT(audio_test::Peak(Slice(mix, 1.05, 2.0)), 0.001);
  EXPECT_FALSE(stream->IsPlaying());
  EXPECT_NE(stream->end_reached, -1);
}

TEST_F(StreamTest, LoopingStreamContinuesFromItsLoopPoint) {
  // 0.5 s at 400 Hz, then 0.5 s at 900 Hz; looping from 0.5 s plays 900 Hz
  // from then on.
  std::vector<int16_t> pcm = Tone(Wave::kSine, 400, 0.5, 44100, 1, 0.6);
  const std::vector<int16_t> high = Tone(Wave::kSine, 900, 0.5, 44100, 1, 0.6);
  pcm.insert(pcm.end(), high.begin(), high.end());
  Write("loop.ogg", sound_tools::OggVorbisImage(pcm, 1, 44100, 0.4f));
  auto stream = CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "loop.ogg", kSoundKindOgg, 0.2f);
  ASSERT_TRUE(stream);
  stream->SetLoopPosition(0.5);
  stream->SetVolume(10000);
  stream->PlayFromStart();
  const std::vector<float> mix = RenderFor(stream.get(), 3.0);
  EXPECT_GT(TonePower(Slice(mix, 0.1, 0.4), 400, 44100), 0.02);
  // The data is 1.0 s long and each later pass plays only its second half, so passes begin at 1.0,
  // 1.5, 2.0 and 2.5 s. The slices keep 0.1 s away from both joins, and any 400 Hz in them would
  // mean a return to the start of the file.
  for (double t : {1.1, 1.6, 2.1, 2.6}) {
    const auto part = Slice(mix, t, t + 0.3);
    EXPECT_GT(TonePower(part, 900, 44100), 0.02) << t;
    EXPECT_LT(TonePower(part, 400, 44100), 0.002) << t;
  }
  EXPECT_TRUE(stream->IsPlaying());
}

TEST_F(StreamTest, WaveStreamLoopsFromTheStartOfItsData) {
  Write("short.wav", sound_tools::WaveImage(Tone(Wave::kSine, 700, 0.3, 44100, 2, 0.6), 2, 44100));
  auto stream = CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "short.wav", -1, 2.0f);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->source_kind, kSoundKindWave);
  // Shorter than three segments: the data length split in three, whole frames.
  EXPECT_EQ(stream->segment_size % 4, 0u);
  // 0.3 s of 4-byte stereo frames is 52920 bytes, while one segment of the requested 2.0 s would
  // take 352800. A third is 17640, already a whole number of frames; a split frame would swap or
  // tear the channels.
  EXPECT_EQ(stream->segment_size, (52920u / 3) / 4 * 4);
  stream->SetVolume(10000);
  stream->PlayFromStart();
  const std::vector<float> mix = RenderFor(stream.get(), 1.5);
  // By 1.0 s the 0.3 s of data has run out three times, so a tone here can only come from looping.
  EXPECT_GT(TonePower(Slice(mix, 1.0, 1.4), 700, 44100), 0.02);
}

TEST_F(StreamTest, UnplayableKindsOpenNothing) {
  Write("a.msf", audio_test::Bytes(std::string(100, 'x')));
  Write("tiny.ogg", audio_test::Bytes("OggS"));
  EXPECT_FALSE(CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "a.msf", kSoundKindMsf, 2.0f));
  // With -1 the kind is worked out from the file, and the result is the same as when it is named.
  EXPECT_FALSE(CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "a.msf", -1, 2.0f));
  EXPECT_FALSE(CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "tiny.ogg", -1, 2.0f));
  EXPECT_FALSE(CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "none.ogg", kSoundKindOgg, 2.0f));
  EXPECT_FALSE(CDSoundStreamBuffer::OpenFile(nullptr, "none.ogg", kSoundKindOgg, 2.0f));
}

TEST_F(StreamTest, StartingAPlayingStreamLeavesItReady) {
  Write("m.ogg", sound_tools::OggVorbisImage(Tone(Wave::kSine, 500, 1.0, 44100, 1, 0.6), 1, 44100, 0.3f));
  auto stream = CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "m.ogg", kSoundKindOgg, 0.5f);
  ASSERT_TRUE(stream);
  stream->SetVolume(10000);
  stream->PlayFromStart();
  RenderFor(stream.get(), 0.3);
  EXPECT_TRUE(stream->IsPlaying());
  // Start on a playing stream stops it and leaves it ready at the given position; it sounds again
  // only after Play.
  stream->Start(0.0);
  EXPECT_FALSE(stream->IsPlaying());
  RenderMono(1024);  // the mixer ramps a stopped voice down over its next block
  EXPECT_LT(audio_test::Peak(RenderFor(stream.get(), 0.2)), 0.001);
  stream->Play();
  EXPECT_GT(TonePower(RenderFor(stream.get(), 0.3), 500, 44100), 0.02);
}

// ---------------------------------------------------------------------------

class BgmTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Write("Bgm/one.ogg", sound_tools::OggVorbisImage(Tone(Wave::kSine, 330, 1.0, 44100, 2, 0.5), 2, 44100, 0.2f));
    Write("BattleRes/talk/st_bgm/two.ogg",
          sound_tools::OggVorbisImage(Tone(Wave::kSine, 660, 1.0, 44100, 2, 0.5), 2, 44100, 0.2f));
    // Number 1 stands in both lists with different files and volumes, to show which list wins;
    // number 9 names a file that is never written.
    Write("Bgm/bgm.txt", audio_test::Bytes("[BGM_001]\nFile=one   // the first piece\nIsLoop=1\nLoopPos=0.25\n"
                                           "[BGM_007]\nFile=one\nVolume=5000\nnorecording=1\n"
                                           "[BGM_009]\nFile=missing\n"));
    Write("BattleRes/talk/st_bgm/bgm.txt",
          audio_test::Bytes("[BGM_001]\nFile=two\nVolume=100\n[BGM_002]\nFile=two\nIsLoop=1\n"));
    // The lists are read here and not on each query, so this has to follow the writes, and a
    // changed list needs another call.
    LoadBgmList();
  }
};

TEST_F(BgmTest, ListTakesTheFirstFolderFirst) {
  std::string path;
  // The outputs start with values the list does not hold, so the checks prove that they were
  // written.
  double loop_pos = -1;
  uint8_t loop = 9;
  ASSERT_TRUE(GetBgmInfo(1, &path, &loop_pos, &loop));
  EXPECT_EQ(path, "Bgm/one");
  EXPECT_DOUBLE_EQ(loop_pos, 0.25);
  EXPECT_EQ(loop, 1);
  // The first list gives no volume for 1, which means full volume; the 100 from the second list is
  // not merged in.
  EXPECT_EQ(GetBgmVolume(1), 10000);
  ASSERT_TRUE(GetBgmInfo(2, &path, &loop_pos, &loop));
  EXPECT_EQ(path, "BattleRes/talk/st_bgm/two");
  EXPECT_EQ(GetBgmVolume(7), 5000);
  EXPECT_FALSE(IsBgmRecordable(7));
  EXPECT_TRUE(IsBgmRecordable(1));
  EXPECT_EQ(GetBgmVolume(3), 0);  // absent
  const struct {
    int32_t n;
    bool valid;
  } cases[] = {{-2, true}, {-1, true}, {0, true}, {1, true}, {2, true}, {3, false}, {199, false}, {200, false}, {-3, false}};
  // -2, -1 and 0 are valid without a list entry, while from 1 up a number needs one: 3 and 199 are
  // in range but absent.
  for (const auto& c : cases) EXPECT_EQ(IsValidBgmNo(c.n), c.valid) << c.n;
}

TEST_F(BgmTest, AMissingListFileEmptiesTheWholeList) {
  std::filesystem::remove(root_ + "/BattleRes/talk/st_bgm/bgm.txt");
  LoadBgmList();
  // Number 1 comes from the list that is still there, yet it is gone too: one unreadable list
  // discards both.
  EXPECT_FALSE(IsValidBgmNo(1));
  EXPECT_EQ(GetBgmFileName(1), "");
  EXPECT_FALSE(LoadBgm(1));
}

TEST_F(BgmTest, LoadingWhatPlaysKeepsPlaying) {
  ASSERT_TRUE(LoadBgm(1));
  StartBgm();
  EXPECT_EQ(GetPlayingBgmNo(), 1);
  CDSoundStreamBuffer* stream = GetBgmStream();
  RenderFor(stream, 0.2);
  EXPECT_TRUE(LoadBgm(1));
  EXPECT_EQ(GetBgmStream(), stream);  // not reopened
  EXPECT_EQ(GetPlayingBgmNo(), 1);
  // A refused number is not a no-op: the music that was playing is closed and both numbers go to
  // -1.
  EXPECT_FALSE(LoadBgm(200));
  EXPECT_EQ(GetBgmStream(), nullptr);
  EXPECT_EQ(GetCurrentBgmNo(), -1);
  EXPECT_EQ(GetPlayingBgmNo(), -1);
  EXPECT_FALSE(LoadBgm(9));  // its file does not exist
}

TEST_F(BgmTest, PausedOrStoppedMusicIsReopened) {
  ASSERT_TRUE(LoadBgm(2));
  StartBgm();
  CDSoundStreamBuffer* first = GetBgmStream();
  PauseBgm();
  // Pausing clears the playing number but not the current one, so the next LoadBgm(2) does not
  // count as loading what already plays.
  EXPECT_EQ(GetPlayingBgmNo(), -1);
  ASSERT_TRUE(LoadBgm(2));
  // The pointer is not compared with the first one, because a new stream may be given the address
  // of a freed one.
  EXPECT_NE(GetBgmStream(), nullptr);
  EXPECT_EQ(GetCurrentBgmNo(), 2);
  (void)first;
}

TEST_F(BgmTest, PauseResumesWhereItStopped) {
  ASSERT_TRUE(LoadBgm(1));
  StartBgm();
  RenderFor(GetBgmStream(), 0.3);
  PauseBgm();
  RenderMono(1024);  // the mixer ramps a stopped voice down over its next block
  EXPECT_LT(audio_test::Peak(RenderFor(GetBgmStream(), 0.2)), 0.001);
  StartBgm();
  EXPECT_EQ(GetPlayingBgmNo(), 1);
  EXPECT_GT(TonePower(RenderFor(GetBgmStream(), 0.3), 330, 44100), 0.01);
}

TEST_F(BgmTest, LockIgnoresEveryChange) {
  ASSERT_TRUE(LoadBgm(1));
  StartBgm();
  SetBgmLock(1);
  // Under the lock a load reports success without changing the music, so the return value does not
  // tell which piece is current.
  EXPECT_TRUE(LoadBgm(2));
  EXPECT_EQ(GetCurrentBgmNo(), 1);
  StopAndFreeBgm();
  EXPECT_EQ(GetPlayingBgmNo(), 1);
  // The lock outlives the test and would make later loads do nothing.
  SetBgmLock(0);
}

TEST_F(BgmTest, VolumeCombinesScaleFadeAndMute) {
  ASSERT_TRUE(LoadBgm(7));  // Volume=5000 in the list
  StartBgm();
  CDSoundStreamBuffer* stream = GetBgmStream();
  // The device volume is the value times the scale over 10000: 10000 x 5000 / 10000 is 5000.
  SetBgmVolume(10000, GetBgmScaleValue());
  EXPECT_EQ(stream->volume, 5000);
  SetBgmVolume(10000, 10000);
  EXPECT_EQ(stream->volume, 10000);
  GetBgmFade().Start(0, 50);
  // With 0 frames one step reaches the target of 50 percent, and the step itself passes the new
  // volume to the stream.
  GetBgmFade().Step();
  EXPECT_EQ(stream->volume, 5000);
  SetSoundAttractFlag(1);
  SetSoundInAttractSetting(0);
  SetBgmVolume(8000, 10000);
  EXPECT_EQ(stream->volume, 0);
  // Muting touches only the stream; the requested value is remembered.
  EXPECT_EQ(GetBgmVolumeValue(), 8000);
  SetSoundInAttractSetting(1);
  SetBgmVolume(8000, 10000);
  // The fade still stands at 50 percent, so 8000 comes out as 4000.
  EXPECT_EQ(stream->volume, 4000);
}

TEST(BgmPaths, PackedNamesUseBackslashes) {
  EXPECT_EQ(ResolvePackedBgmPath("Bgm/menu.ogg"), "Bgm\\menu.ogg");
  EXPECT_EQ(ResolvePackedBgmPath(std::string(300, 'a')).size(), 259u);
}

}  // namespace

namespace {

// A refill that comes too late leaves the voice without data for a moment;
// the music then goes on from the next segment instead of falling silent.
TEST_F(StreamTest, ARefillThatComesLateResumesTheMusic) {
  Write("m.ogg", sound_tools::OggVorbisImage(Tone(Wave::kSine, 500, 2.0, 44100, 1, 0.6), 1, 44100, 0.3f));
  auto stream = CDSoundStreamBuffer::OpenFile(GetSoundDevice(), "m.ogg", kSoundKindOgg, 0.1f);
  ASSERT_TRUE(stream);
  stream->source_loop = 1;
  stream->SetVolume(10000);
  stream->PlayFromStart();
  // Render far past the queued data without servicing the refill.
  RenderMono(44100 / 2);
  EXPECT_TRUE(stream->IsPlaying());
  const std::vector<float> after = RenderFor(stream.get(), 0.5, 1102);
  // The first 11025 samples, 0.25 s, are left out to give the stream time to recover; the late gap
  // was 0.5 s against segments of 0.1 s.
  EXPECT_GT(TonePower(std::vector<float>(after.begin() + 11025, after.end()), 500, 44100), 0.02);
}

}  // namespace
