/*
 * Feeds vorbisfile through callbacks, over a SoundFile or a memory image, and turns what it
 * decodes into PCM blocks. Both ways of opening first close the old stream and check for an Ogg
 * page at the start, then meet in FinishOpen, which fills the format or puts the source back to
 * closed. Decode then pulls blocks and jumps to loop_position at the end of the stream when
 * looping. Opening resets loop_position to 0 through Close, so a loop point has to be set after
 * the open.
 */
#include "audio/ogg_source.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace audio {

namespace {

// Built on the first call, so it is ready however early a source is used. The mutex is not
// recursive and Close takes it, so the open methods call Close before they lock.
std::mutex& DecoderLock() {
  static std::mutex lock;
  return lock;
}

// The part of a sound file that vorbisfile sees: the file up to the end of
// its last Ogg page. Its open walks back from the end of what it is given
// looking for the last page, so bytes behind the stream (a junk tail) would
// all be read, 2 KB at a time, before the music could start.
struct OggFileView {
  SoundFile* file = nullptr;
  int64_t end = 0;
};

// Cuts a request at the view's end: with end 5000 and the file at 4000, 2048 bytes become 1000. At
// the end it returns 0, which vorbisfile reads as end of file.
size_t FileRead(void* destination, size_t size, size_t count, void* source) {
  auto* view = static_cast<OggFileView*>(source);
  size_t bytes = size * count;
  const int64_t at = view->file->Tell();
  if (bytes == 0 || bytes > 0x7FFFFFFF || at < 0 || at >= view->end) return 0;
  if (static_cast<int64_t>(bytes) > view->end - at) bytes = static_cast<size_t>(view->end - at);
  const int32_t got = view->file->Read(destination, static_cast<int32_t>(bytes));
  return got > 0 ? static_cast<size_t>(got) / size : 0;
}

// SEEK_END counts from the view's end, not the file's, so vorbisfile measures the stream without
// its tail. A target equal to the end is allowed, because that is how the length is found.
int FileSeek(void* source, ogg_int64_t offset, int origin) {
  auto* view = static_cast<OggFileView*>(source);
  int64_t target = offset;
  if (origin == SEEK_END) {
    target = view->end + offset;
  } else if (origin == SEEK_CUR) {
    target = view->file->Tell() + offset;
  }
  if (target < 0 || target > view->end) return -1;
  return view->file->Seek(target, 0) < 0 ? -1 : 0;
}

// The file object belongs to the source, which closes it itself.
int FileClose(void*) { return 0; }

long FileTell(void* source) { return static_cast<long>(static_cast<OggFileView*>(source)->file->Tell()); }

}  // namespace

// Each page header has 27 fixed bytes, the last being the segment count, followed by one size byte
// per segment; their sum is the body length. Segments of 255 and 10 put the next page at 27 + 2 +
// 265 = 294 bytes further on. The walk stops at the first thing that is not a whole page.
int64_t OggStreamEnd(SoundFile* file) {
  if (file == nullptr) return 0;
  const int64_t size = file->Size();
  int64_t at = 0;
  uint8_t header[27 + 255];
  while (at + 27 <= size) {
    if (file->Seek(at, 0) != at || file->Read(header, 27) != 27) break;
    if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) break;
    const int32_t segments = header[26];
    if (segments > 0 && file->Read(header + 27, segments) != segments) break;
    int64_t body = 0;
    for (int32_t i = 0; i < segments; ++i) body += header[27 + i];
    const int64_t next = at + 27 + segments + body;
    // A page cut short by the end of the file is not counted, so the result stays at the end of
    // the last whole page.
    if (next > size) break;
    at = next;
  }
  // The walk moved the file position; the decoder has to start reading at the first page.
  file->Seek(0, 0);
  return at;
}

// Copies whole items only: with 10 bytes left and items of 4, it copies 2 items and moves on by 8.
// The position check before the subtraction keeps the unsigned difference from wrapping.
size_t OggMemoryRead(void* destination, size_t size, size_t count, void* source) {
  auto* image = static_cast<OggMemoryImage*>(source);
  if (size == 0 || image->position >= image->size) return 0;
  size_t n = (image->size - image->position) / size;
  if (count < n) n = count;
  std::memcpy(destination, image->address + image->position, n * size);
  image->position += n * size;
  return n;
}

// Unlike FileSeek, this clamps a target outside the image instead of refusing it: in an image of
// 1000 bytes, 50 past the end lands on 1000. Only an unknown origin fails.
int OggMemorySeek(void* source, int64_t offset, int origin) {
  auto* image = static_cast<OggMemoryImage*>(source);
  int64_t target;
  switch (origin) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(image->position) + offset; break;
    case SEEK_END: target = static_cast<int64_t>(image->size) + offset; break;
    default: return -1;
  }
  if (target < 0) target = 0;
  if (target > static_cast<int64_t>(image->size)) target = static_cast<int64_t>(image->size);
  image->position = static_cast<size_t>(target);
  return 0;
}

int OggMemoryClose(void*) { return 0; }

long OggMemoryTell(void* source) { return static_cast<long>(static_cast<OggMemoryImage*>(source)->position); }

// vorbisfile keeps the pointer to the view between calls, so the view lives here beside the
// decoder state and not on the stack of OpenStream. `open` tells whether vf may be passed to the
// ov_ functions.
struct COggSource::Decoder {
  OggVorbis_File vf;
  bool open = false;
  OggFileView view;
};

COggSource::COggSource() : decoder_(std::make_unique<Decoder>()) {}

COggSource::~COggSource() { Close(); }

// Runs with the decoder lock held by the caller, so it undoes a failed open itself rather than
// calling Close, which would lock again. After a failed ov_open_callbacks there is nothing to
// clear.
bool COggSource::FinishOpen(int result) {
  if (result != 0) {
    decoder_->open = false;
    file_.reset();
    mode = -1;
    return false;
  }
  decoder_->open = true;
  vorbis_info* info = ov_info(&decoder_->vf, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    // Here the stream did open, so its decoder state must be cleared before the file goes.
    ov_clear(&decoder_->vf);
    decoder_->open = false;
    file_.reset();
    mode = -1;
    return false;
  }
  has_info_ = true;
  format.format_tag = 1;
  format.channels = static_cast<uint16_t>(info->channels);
  format.samples_per_sec = static_cast<uint32_t>(info->rate);
  // Two bytes per sample: 44100 Hz stereo gives 176400 bytes per second and a block of 4 bytes.
  format.avg_bytes_per_sec = format.samples_per_sec * format.channels * 2;
  format.block_align = static_cast<uint16_t>(format.channels * 2);
  format.bits_per_sample = 16;
  const double seconds = ov_time_total(&decoder_->vf, -1);
  const double bytes = seconds * (static_cast<double>(info->channels) * static_cast<double>(info->rate)) * 2.0;
  // Length in PCM bytes: 10 seconds of 44100 Hz stereo is 1764000. It is 0 when vorbisfile reports
  // no length or the size does not fit 32 bits.
  total = (seconds > 0 && bytes < 2147483647.0) ? static_cast<int32_t>(bytes) : 0;
  decoded = 0;
  return true;
}

bool COggSource::OpenFile(const std::string& path) { return OpenStream(OpenSoundFile(path), path); }

bool COggSource::OpenStream(std::unique_ptr<SoundFile> file, const std::string& path) {
  Close();
  file_ = std::move(file);
  if (!file_) {
    mode = -1;
    return false;
  }
  decoder_->view.file = file_.get();
  decoder_->view.end = OggStreamEnd(file_.get());
  if (decoder_->view.end == 0) {
    std::fprintf(stderr, "%s: not an Ogg stream; it is not played\n", path.c_str());
    file_.reset();
    mode = -1;
    return false;
  }
  if (decoder_->view.end < file_->Size()) {
    std::fprintf(stderr, "%s: %lld bytes after the end of its Ogg stream are left out\n", path.c_str(),
                 static_cast<long long>(file_->Size() - decoder_->view.end));
  }
  mode = 0;
  const ov_callbacks callbacks = {FileRead, FileSeek, FileClose, FileTell};
  // Taken only now because the page walk touches nothing but this source's own file; other sources
  // can go on decoding meanwhile.
  std::lock_guard<std::mutex> lock(DecoderLock());
  return FinishOpen(ov_open_callbacks(&decoder_->view, &decoder_->vf, nullptr, 0, callbacks));
}

bool COggSource::OpenMemory(OggMemoryImage* image) {
  Close();
  if (!image || !image->address || image->size < 4 || std::memcmp(image->address, "OggS", 4) != 0) {
    mode = -1;
    return false;
  }
  mode = 1;
  const ov_callbacks callbacks = {OggMemoryRead, OggMemorySeek, OggMemoryClose, OggMemoryTell};
  std::lock_guard<std::mutex> lock(DecoderLock());
  return FinishOpen(ov_open_callbacks(image, &decoder_->vf, nullptr, 0, callbacks));
}

// ov_read often gives less than asked, so the loop collects pieces until the block is full, the
// stream ends without looping, or an error occurs.
int32_t COggSource::Decode(uint8_t* block, int32_t length, bool loop) {
  if (mode == -1 || !decoder_->open || length <= 0) return 0;
  int32_t offset = 0;
  {
    std::lock_guard<std::mutex> lock(DecoderLock());
    bool just_wrapped = false;
    while (offset < length) {
      int bitstream = 0;
      // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, matching the format
      // set in FinishOpen.
      const long got = ov_read(&decoder_->vf, reinterpret_cast<char*>(block + offset), length - offset, 0, 2, 1, &bitstream);
      if (got > 0) {
        offset += static_cast<int32_t>(got);
        just_wrapped = false;
        continue;
      }
      if (got < 0 || !loop) break;
      // A loop point that yields nothing again would spin here for ever
      // while holding the lock: treat it as the end of the stream.
      if (just_wrapped) break;
      if (ov_time_seek(&decoder_->vf, loop_position) != 0) break;
      // Where in this block the loop restarts: if the stream ends after 1000 bytes of a 4096-byte
      // block, this is 1000.
      wrap_offset = offset;
      just_wrapped = true;
    }
  }
  if (offset < length) std::memset(block + offset, 0, static_cast<size_t>(length - offset));
  // Counts real bytes without the zero padding and keeps growing across loops, so it can pass
  // `total`.
  decoded += offset;
  return offset;
}

void COggSource::SeekTime(double seconds) {
  if (mode != -1 && decoder_->open) ov_time_seek(&decoder_->vf, seconds);
}

// The decoder is cleared before file_ is released, since its callbacks point at that file. A
// second call finds `open` false and skips the clearing.
int32_t COggSource::Close() {
  {
    std::lock_guard<std::mutex> lock(DecoderLock());
    if (mode != -1 && decoder_->open) ov_clear(&decoder_->vf);
    decoder_->open = false;
  }
  file_.reset();
  has_info_ = false;
  format = OggPcmFormat();
  total = 0;
  decoded = 0;
  loop_position = 0.0;
  return 1;
}

}  // namespace audio
