// Streamed sound buffers: music and long voices play from a voice fed two
// segments ahead by a refill thread, from a wave image or an Ogg Vorbis
// decoder, looping the source from its loop point or ending after its data.
//
// OpenAL reports no play positions, so the refill thread wakes every few
// milliseconds and refills each segment the voice has finished with.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ogg_source.h"
#include "core/wave_source.h"
#include "audio/sound_device.h"

namespace audio {

class CDSoundStreamBuffer : public CDSoundBuffer {
 public:
  // A started (not playing) stream, or null. kind -1 detects the kind from
  // the file's first 64 bytes.
  static std::unique_ptr<CDSoundStreamBuffer> OpenFile(CSoundDevice* device, const std::string& path, int32_t kind,
                                                       float segment_seconds);
  ~CDSoundStreamBuffer() override;

  int32_t Stop() override;
  // Stops, rewinds and refills from the given source time; play follows
  // with Play or PlayFromStart.
  int32_t Start(double seconds);
  void SetLoopPosition(double seconds);

  // One round of the refill thread: hands back finished segments and fills
  // the next ones while the stream plays. Tests rendering a loopback mix call
  // it after each block so that the refill does not depend on timing.
  void ServiceRefill();

  std::unique_ptr<core::WaveSource> wave_source;  // mapped read-only
  std::unique_ptr<COggSource> ogg_source;
  std::atomic<bool> stop_request{false};
  uint32_t segment_size = 0;
  int32_t source_kind = 0;
  int32_t end_reached = -1;
  std::atomic<int32_t> source_loop{1};

  static constexpr int32_t kSegmentsInRing = 3;
  // Segments kept queued ahead: the one playing and the next.
  static constexpr int32_t kSegmentsAhead = 2;

 private:
  CDSoundStreamBuffer() = default;
  void RefillSegmentLocked();
  void StartRefillThread();
  void EndRefillThread();
  void RefillThreadMain();

  uint32_t wave_width_ = 0;          // bytes per sample when converted to 16-bit
  std::vector<uint8_t> decode_block_;
  std::vector<uint8_t> convert_block_;
  int32_t next_segment_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace audio
