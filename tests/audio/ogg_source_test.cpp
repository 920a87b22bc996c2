/*
 * Checks the Ogg decoder that feeds the music, on a one-second tone encoded when the test runs, so
 * the expected byte counts are exact. A source is opened from a memory record, from the file layer
 * or from a stream object, and Decode then hands out 16-bit PCM until the end or the loop point.
 * The memory callbacks and the search for the stream's last page are also called directly, since
 * the opens depend on their edge cases. A counting wrapper around a memory file shows how much an
 * open really reads.
 */
#include <cstring>

#include "audio/ogg_source.h"
#include "audio_fixture.h"

using namespace audio;
using namespace core;

namespace {

using sound_tools::Tone;
using sound_tools::Wave;

// Mono at 22050 Hz with 2 bytes a sample gives 44100 bytes of PCM. The byte counts expected
// further down all derive from that figure.
std::vector<uint8_t> OneSecondOgg() {
  return sound_tools::OggVorbisImage(Tone(Wave::kSine, 440, 1.0, 22050, 1, 0.5), 1, 22050, 0.3f);
}

TEST(OggSource, DecodesAGeneratedStream) {
  std::vector<uint8_t> image = OneSecondOgg();
  OggMemoryImage record{image.data(), image.size(), 0};
  COggSource source;
  ASSERT_TRUE(source.OpenMemory(&record));
  EXPECT_EQ(source.mode, 1);
  EXPECT_EQ(source.format.format_tag, 1);
  EXPECT_EQ(source.format.channels, 1);
  EXPECT_EQ(source.format.samples_per_sec, 22050u);
  EXPECT_EQ(source.format.block_align, 2);
  EXPECT_EQ(source.format.avg_bytes_per_sec, 44100u);
  EXPECT_EQ(source.total, 44100);
  std::vector<uint8_t> pcm(44100);
  EXPECT_EQ(source.Decode(pcm.data(), 44100, false), 44100);
  int16_t peak = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    // The PCM is little-endian, so the low byte comes first.
    const int16_t s = static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8));
    peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  }
  EXPECT_GT(peak, 12000);  // the 0.5 amplitude tone, give or take the codec
  EXPECT_EQ(source.decoded, 44100);
  source.Close();
  EXPECT_EQ(source.total, 0);
  // A closed source answers 0, so a late refill gets silence and not an error.
  EXPECT_EQ(source.Decode(pcm.data(), 10, false), 0);
}

TEST(OggSource, LoopWrapsInsideTheBlockAndRecordsWhere) {
  std::vector<uint8_t> image = OneSecondOgg();
  OggMemoryImage record{image.data(), image.size(), 0};
  COggSource source;
  ASSERT_TRUE(source.OpenMemory(&record));
  source.loop_position = 0.5;
  // The first 30000 bytes stay inside the stream and leave 14100 of its 44100 for the next call.
  std::vector<uint8_t> block(30000);
  EXPECT_EQ(source.Decode(block.data(), 30000, true), 30000);
  // Set to -1 by hand, so that the value checked after the next Decode must have been written by
  // that call.
  source.wrap_offset = -1;
  EXPECT_EQ(source.Decode(block.data(), 30000, true), 30000);
  // 44100 bytes in all: the second block wrapped after 14100 bytes.
  EXPECT_EQ(source.wrap_offset, 14100);
  // After the wrap the stream continues from 0.5 s: 22050 bytes to the end.
  source.wrap_offset = -1;
  // The second block took 30000 - 14100 = 15900 bytes after the wrap, so 22050 - 15900 = 6150 are
  // left before the end. Asking for 100 more makes this block wrap as well, at offset 6150.
  std::vector<uint8_t> rest(22050 - 15900 + 100);
  EXPECT_EQ(source.Decode(rest.data(), static_cast<int32_t>(rest.size()), true), static_cast<int32_t>(rest.size()));
  EXPECT_EQ(source.wrap_offset, 22050 - 15900);
}

TEST(OggSource, NonLoopingEndGivesShortThenNothing) {
  std::vector<uint8_t> image = OneSecondOgg();
  OggMemoryImage record{image.data(), image.size(), 0};
  COggSource source;
  ASSERT_TRUE(source.OpenMemory(&record));
  std::vector<uint8_t> block(30000, 0xAA);
  EXPECT_EQ(source.Decode(block.data(), 30000, false), 30000);
  // The 0xAA filler shows that a short decode also clears the unused rest of the block, so no old
  // sound is left behind the last sample.
  std::fill(block.begin(), block.end(), 0xAA);
  EXPECT_EQ(source.Decode(block.data(), 30000, false), 14100);
  EXPECT_TRUE(std::all_of(block.begin() + 14100, block.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(source.Decode(block.data(), 30000, false), 0);
}

TEST(OggSource, LoopPointPastTheEndEndsTheDecode) {
  std::vector<uint8_t> image = OneSecondOgg();
  OggMemoryImage record{image.data(), image.size(), 0};
  COggSource source;
  ASSERT_TRUE(source.OpenMemory(&record));
  source.loop_position = 1.0;  // exactly the end: a seek there yields nothing
  std::vector<uint8_t> block(50000);
  // The 5900 bytes still wanted after the end cannot be had from the loop point, so the call
  // returns short and does not seek for ever.
  EXPECT_EQ(source.Decode(block.data(), 50000, true), 44100);
  source.loop_position = 7.0;  // beyond the end: the seek fails
  EXPECT_EQ(source.Decode(block.data(), 50000, true), 0);
}

TEST(OggSource, RefusesImagesThatAreNotOgg) {
  // In turn: another container's magic, fewer bytes than the magic, the right magic with no valid
  // page behind it, and an empty image.
  const std::vector<std::vector<uint8_t>> bad = {
      audio_test::Bytes("RIFF....WAVEfmt "), audio_test::Bytes("Og"), audio_test::Bytes("OggS followed by junk bytes"), {}};
  for (const auto& image : bad) {
    OggMemoryImage record{image.data(), image.size(), 0};
    COggSource source;
    EXPECT_FALSE(source.OpenMemory(&record));
    // The mode is -1 while nothing is open, 0 for a source opened by file name and 1 for one
    // opened from memory.
    EXPECT_EQ(source.mode, -1);
  }
  COggSource source;
  EXPECT_FALSE(source.OpenMemory(nullptr));
}

TEST(OggSource, MemorySeekClampsToTheImage) {
  const uint8_t bytes[10] = {};
  // Targets outside the ten bytes are clamped and still count as success: 4 + 30 ends at 10, 4 -
  // 30 at 0. Only the unknown origin 7 fails, and it leaves the position at 5.
  const struct {
    size_t start;
    int64_t offset;
    int origin;
    int result;
    size_t position;
  } cases[] = {
      {0, 4, SEEK_SET, 0, 4},  {4, 3, SEEK_CUR, 0, 7},   {4, 30, SEEK_CUR, 0, 10}, {4, -30, SEEK_CUR, 0, 0},
      {0, -2, SEEK_END, 0, 8}, {5, 2, SEEK_END, 0, 10},  {5, 1, 7, -1, 5},
  };
  for (const auto& c : cases) {
    OggMemoryImage record{bytes, sizeof bytes, c.start};
    EXPECT_EQ(OggMemorySeek(&record, c.offset, c.origin), c.result);
    EXPECT_EQ(record.position, c.position);
    EXPECT_EQ(OggMemoryTell(&record), static_cast<long>(c.position));
  }
  OggMemoryImage record{bytes, sizeof bytes, 7};
  uint8_t out[8];
  EXPECT_EQ(OggMemoryRead(out, 2, 4, &record), 1u);  // 3 bytes left: one 2-byte item
  // Whole items only, as with fread: the position moves from 7 to 9 and the odd last byte stays
  // unread.
  EXPECT_EQ(record.position, 9u);
}

TEST(OggSource, OpensThroughTheFileLayer) {
  const std::string root = audio_test::ScratchRoot("OggSourceFiles");
  ASSERT_TRUE(sound_tools::WriteFile(root + "/Music/Piece.ogg", OneSecondOgg()));
  SetDataRoot(root);
  SetSaveRoot(root);
  COggSource source;
  EXPECT_TRUE(source.OpenFile("music\\piece.ogg"));  // backslashes and any case
  EXPECT_EQ(source.mode, 0);
  EXPECT_EQ(source.total, 44100);
  std::vector<uint8_t> block(1000);
  EXPECT_EQ(source.Decode(block.data(), 1000, false), 1000);
  COggSource missing;
  EXPECT_FALSE(missing.OpenFile("music/none.ogg"));
  EXPECT_EQ(missing.mode, -1);
  // The roots are shared by the whole process, so they are put back for the tests that follow.
  SetDataRoot(".");
  SetSaveRoot(".");
}

}  // namespace

namespace {

// Counts the bytes a decoder asks of a file.
class CountingFile : public audio::SoundFile {
 public:
  // Owns the wrapped file but only borrows the counter, which must outlive it.
  CountingFile(std::unique_ptr<audio::SoundFile> inner, int64_t* read) : inner_(std::move(inner)), read_(read) {}
  int32_t Read(void* destination, int32_t bytes) override {
    const int32_t got = inner_->Read(destination, bytes);
    // A read that fails or gives nothing must not change the total.
    if (got > 0) *read_ += got;
    return got;
  }
  int64_t Seek(int64_t offset, int origin) override { return inner_->Seek(offset, origin); }
  int64_t Tell() const override { return inner_->Tell(); }
  int64_t Size() const override { return inner_->Size(); }

 private:
  std::unique_ptr<audio::SoundFile> inner_;
  int64_t* read_;
};

// Bytes that hold no Ogg page but many 'O's, as a damaged tail may.
std::vector<uint8_t> JunkTail(size_t bytes) {
  std::vector<uint8_t> junk(bytes);
  // Each 'O' is a false start for a search for the page mark "OggS".
  for (size_t i = 0; i < bytes; ++i) junk[i] = static_cast<uint8_t>(i % 7 == 0 ? 'O' : (i * 131) & 0xFF);
  return junk;
}

TEST(OggSource, StreamEndIsTheLastPageNotTheFileEnd) {
  const std::vector<uint8_t> image = OneSecondOgg();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t end;
  };
  std::vector<uint8_t> tailed = image;
  const std::vector<uint8_t> junk = JunkTail(5000);
  tailed.insert(tailed.end(), junk.begin(), junk.end());
  // Ten bytes are less than a page header, so the cut falls inside the last page.
  std::vector<uint8_t> cut(image.begin(), image.end() - 10);
  const Case cases[] = {
      {"a whole stream", image, static_cast<int64_t>(image.size())},
      {"a stream with a junk tail", tailed, static_cast<int64_t>(image.size())},
      {"no Ogg page at the start", junk, 0},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) {
    auto file = audio::MakeMemorySoundFile(c.bytes);
    const int64_t end = audio::OggStreamEnd(file.get());
    EXPECT_EQ(end, c.end) << c.what;
    // The search must leave the file at its start, where the decoder begins to read.
    EXPECT_EQ(file->Tell(), 0) << c.what;
  }
  // A last page cut short ends the stream at the page before it.
  auto file = audio::MakeMemorySoundFile(cut);
  const int64_t end = audio::OggStreamEnd(file.get());
  EXPECT_GT(end, 0);
  EXPECT_LT(end, static_cast<int64_t>(cut.size()));
}

TEST(OggSource, AJunkTailIsNeverReadByTheOpen) {
  // Without the page walk the open scans back through the whole tail for
  // the last page, which for hundreds of MiB stops the game for minutes.
  std::vector<uint8_t> bytes = OneSecondOgg();
  const size_t stream = bytes.size();
  const std::vector<uint8_t> junk = JunkTail(size_t{4} << 20);
  bytes.insert(bytes.end(), junk.begin(), junk.end());
  int64_t read = 0;
  COggSource source;
  ASSERT_TRUE(source.OpenStream(std::make_unique<CountingFile>(audio::MakeMemorySoundFile(bytes), &read), "tail.ogg"));
  EXPECT_EQ(source.total, 44100);
  // The bound grows with the stream and not with the tail, so reading through the 4 MiB of junk
  // would break it.
  EXPECT_LT(read, static_cast<int64_t>(stream) * 4 + 65536);
  std::vector<uint8_t> block(44100);
  EXPECT_EQ(source.Decode(block.data(), 44100, false), 44100);
  // The end of the tone is the end of the sound: the junk behind it is not decoded.
  EXPECT_EQ(source.Decode(block.data(), 100, false), 0);
}

}  // namespace
