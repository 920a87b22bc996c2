/*
 * Plays long sounds from a short ring of segments that a background thread keeps filled from a
 * wave image or an Ogg Vorbis decoder. OpenFile picks the source, sizes the segments and calls
 * Start, which queues the first segment and launches the thread; that thread then calls
 * ServiceRefill about every 10 ms. The voice, the sources and the ring position are shared between
 * threads and guarded by mutex_. It is not recursive, so Stop, Start and ServiceRefill must be
 * called without holding it.
 */
#include "audio/stream_buffer.h"

#include <chrono>
#include <cstring>

#include "audio/sound_files.h"
#include "audio/wave_format.h"

using namespace core;

namespace audio {

namespace {

constexpr auto kRefillPoll = std::chrono::milliseconds(10);

// 1003 with unit 4 gives 1000; a unit of 0 returns the value as it is instead of dividing by zero.
uint32_t RoundDownTo(uint32_t value, uint32_t unit) { return unit ? value - value % unit : value; }

}  // namespace

std::unique_ptr<CDSoundStreamBuffer> CDSoundStreamBuffer::OpenFile(CSoundDevice* device, const std::string& path,
                                                                   int32_t kind, float segment_seconds) {
  if (!device || !device->has_output || segment_seconds <= 0.0f) return nullptr;
  if (kind == -1) kind = DetectSoundFileKind(path);
  std::unique_ptr<CDSoundStreamBuffer> stream;
  vrk::PcmFormat format;
  uint32_t total = 0;
  uint32_t block_align = 1;
  if (kind == kSoundKindWave) {
    stream.reset(new CDSoundStreamBuffer());
    auto wave = std::make_unique<WaveSource>();
    WaveSource_Reset(wave.get());
    if (!WaveSource_OpenMapped(wave.get(), path.c_str())) return nullptr;
    WavePcmFields f;
    if (!ReadWaveFormat(*wave, &f) || !IsPlayableWave(f)) {
      MappedFile_Close(wave.get());
      return nullptr;
    }
    const uint32_t bits = f.bits_per_sample;
    format.channels = f.channels;
    format.samples_per_sec = static_cast<int32_t>(f.samples_per_sec);
    format.bits_per_sample = bits == 8 ? 8 : 16;
    // Samples wider than 16 bits are read at their own width and cut down to 16 bits at each
    // refill; 24-bit samples give a width of 3.
    if (bits > 16) stream->wave_width_ = bits / 8;
    block_align = static_cast<uint32_t>(f.channels) * (bits / 8);
    // Room for three segments: 176,400 bytes per second at 0.5 seconds gives 264,600 in all and
    // 88,200 per segment.
    const float bytes = static_cast<float>(f.avg_bytes_per_sec) * segment_seconds * 3.0f;
    // Converting a float beyond the uint32_t range is undefined, so the value is capped at
    // 0xFFFFFF00 first.
    total = bytes >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(bytes);
    // A short wave shrinks the ring to its own length, so 3,000 bytes of data make segments of at
    // most 1,000.
    if (total > wave->data_length) total = wave->data_length;
    stream->wave_source = std::move(wave);
  } else if (kind == kSoundKindOgg) {
    stream.reset(new CDSoundStreamBuffer());
    stream->ogg_source = std::make_unique<COggSource>();
    if (!stream->ogg_source->OpenFile(path)) return nullptr;
    const OggPcmFormat& f = stream->ogg_source->format;
    format.channels = f.channels;
    format.samples_per_sec = static_cast<int32_t>(f.samples_per_sec);
    format.bits_per_sample = 16;
    block_align = f.block_align;
    const double bytes = static_cast<double>(f.channels) * f.samples_per_sec * 2.0 * segment_seconds * 3.0;
    total = bytes >= 4294967040.0 ? 0xFFFFFF00u : static_cast<uint32_t>(bytes);
  } else {
    return nullptr;
  }
  // Segments hold whole sample frames, or a refill would split a frame
  // between two segments and swap the channels from then on.
  const uint32_t segment = RoundDownTo(total / kSegmentsInRing, block_align);
  if (segment == 0) return nullptr;
  auto voice = vrk::SoundVoice::CreateStreaming(format);
  if (!voice) return nullptr;
  stream->InitOver(std::move(voice));
  stream->size = static_cast<int32_t>(segment * kSegmentsInRing);
  stream->segment_size = segment;
  stream->source_kind = kind;
  stream->loop = 1;
  stream->source_loop = 1;
  stream->end_reached = -1;
  stream->decode_block_.assign(segment, 0);
  // Two bytes are kept per sample: a 600-byte segment of 24-bit samples becomes 400 bytes.
  if (stream->wave_width_) stream->convert_block_.assign(segment / stream->wave_width_ * 2, 0);
  // Comes last because it fills a segment at once, which needs the voice, the segment size and
  // both blocks in place.
  stream->Start(0.0);
  return stream;
}

// The thread is joined before anything it uses is released, and a std::thread destroyed while
// still joinable would end the program.
CDSoundStreamBuffer::~CDSoundStreamBuffer() {
  EndRefillThread();
  ReleaseInterface();
  ogg_source.reset();
  if (wave_source) MappedFile_Close(wave_source.get());
  wave_source.reset();
}

int32_t CDSoundStreamBuffer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  return CDSoundBuffer::Stop();
}

int32_t CDSoundStreamBuffer::Start(double seconds) {
  if (buffer) {
    // Stop and the join both come before the lock is taken: Stop locks mutex_ itself, and the
    // thread needs it to finish, so holding it here would deadlock.
    Stop();
    EndRefillThread();
    std::lock_guard<std::mutex> lock(mutex_);
    if (ogg_source) ogg_source->SeekTime(seconds);
    buffer->ClearSegments();
    next_segment_ = 0;
    // A restart plays the whole source again; the end mark of an earlier
    // run would otherwise stop it one segment before its data ends.
    end_reached = -1;
    RefillSegmentLocked();
  }
  if (buffer) StartRefillThread();
  return 1;
}

void CDSoundStreamBuffer::SetLoopPosition(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ogg_source) ogg_source->loop_position = seconds;
}

// Tops the queue up to two segments, but only while the voice plays; before that it holds just the
// one queued by Start.
void CDSoundStreamBuffer::ServiceRefill() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!buffer) return;
  buffer->ReleaseFinishedSegments();
  while (buffer->IsPlaying() && buffer->QueuedSegments() < kSegmentsAhead) {
    const int32_t before = buffer->QueuedSegments();
    RefillSegmentLocked();
    if (buffer->QueuedSegments() == before) break;  // nothing queued: stopped or gated
  }
  buffer->KeepStreaming();
}

// The caller must hold mutex_. Nothing is queued while `state` is nonzero.
void CDSoundStreamBuffer::RefillSegmentLocked() {
  if (!buffer || state != 0) return;
  int32_t delivered = 0;
  const uint8_t* segment = decode_block_.data();
  size_t segment_bytes = segment_size;
  if (ogg_source) {
    ogg_source->wrap_offset = -1;
    delivered = ogg_source->Decode(decode_block_.data(), static_cast<int32_t>(segment_size), source_loop != 0);
  } else if (wave_source) {
    delivered = static_cast<int32_t>(WaveSource_Read(wave_source.get(), decode_block_.data(), segment_size, source_loop != 0));
    if (wave_width_) {
      const uint32_t samples = segment_size / wave_width_;
      for (uint32_t i = 0; i < samples; ++i) {
        // Wave samples are little-endian, so the last two bytes are the most significant; at width
        // 3 these are bytes 1 and 2 of each sample.
        const uint8_t* s = decode_block_.data() + static_cast<size_t>(i) * wave_width_ + (wave_width_ - 2);
        convert_block_[i * 2] = s[0];
        convert_block_[i * 2 + 1] = s[1];
      }
      segment = convert_block_.data();
      segment_bytes = convert_block_.size();
    }
  }
  const int32_t offset = next_segment_ * static_cast<int32_t>(segment_size);
  // The first empty read only records the offset and still queues a segment; the second stops the
  // voice. With two segments queued ahead, that second read comes after the last real data has
  // played out.
  if (delivered == 0) {
    if (end_reached == -1) {
      end_reached = offset;
    } else {
      buffer->Stop();
      return;
    }
  }
  buffer->QueueSegment(segment, segment_bytes);
  next_segment_ = (next_segment_ + 1) % kSegmentsInRing;
}

void CDSoundStreamBuffer::StartRefillThread() {
  if (thread_.joinable()) return;
  // Cleared before the thread exists, or its loop could see the old request and exit at once.
  stop_request = false;
  thread_ = std::thread([this] { RefillThreadMain(); });
}

// The flag is set before the wake-up so that the waiter's test sees it; a wake-up that comes just
// before the wait begins costs at most one poll of 10 ms.
void CDSoundStreamBuffer::EndRefillThread() {
  stop_request = true;
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CDSoundStreamBuffer::RefillThreadMain() {
  while (!stop_request) {
    {
      // The inner block frees the mutex before ServiceRefill, which locks it again.
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_for(lock, kRefillPoll, [this] { return stop_request.load(); });
    }
    if (stop_request) break;
    ServiceRefill();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (buffer) buffer->Stop();
}

}  // namespace audio
