// Public header of src/platform (namespace vrk).
// Movie files through FFmpeg: demuxes one file, decodes its first video
// stream into 24-bit frames and its first audio stream into 16-bit PCM.
//
// The decoder has no clock of its own: the caller says which time it wants
// (Advance) and reads the newest frame at or before that time. Frames come
// out as the game's movie frames are laid out: 3 bytes per pixel in the order
// blue, green, red (format 20), rows bottom-up, stride width x 3.
//
// Not thread-safe: one thread uses a decoder at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrk {

struct MovieInfo {
  int32_t width = 0;
  int32_t height = 0;
  double duration = 0.0;    // seconds; the longer of the streams when the container gives none
  double frame_time = 0.0;  // average seconds per frame; 0 when the file does not say
  bool has_audio = false;
  int32_t audio_rate = 0;      // PCM out: samples per second
  int32_t audio_channels = 0;  // PCM out: 1 or 2
};

class MovieDecoder {
 public:
  // Null with a message in *error when the file is missing, is not a movie
  // or has no video stream that can be decoded.
  static std::unique_ptr<MovieDecoder> Open(const std::string& path, std::string* error);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  const MovieInfo& Info() const { return info_; }

  // Decodes until the newest frame at or before `seconds` is known and the
  // audio reaches `seconds` plus the lead. False when nothing more can be
  // read for that time (end of file or a decoding fault).
  bool Advance(double seconds, double audio_lead = 0.5);
  // The newest frame Advance reached: its time (seconds) and its number
  // (time / frame time; -1: none yet).
  int64_t FrameNumber() const { return frame_number_; }
  double FrameTime() const { return frame_pts_; }
  // The frame's bytes (stride width x 3, bottom-up), empty before the first.
  const std::vector<uint8_t>& Frame() const { return frame_; }
  // True once every packet of the file was read and decoded.
  bool AtEnd() const { return demux_eof_ && video_eof_; }

  // Moves the PCM decoded so far to *out (appended; interleaved 16-bit).
  void TakeAudio(std::vector<int16_t>* out);

  // Jumps to `seconds`: the next Advance decodes from the key frame before
  // it, skipping frames and audio before it.
  bool Seek(double seconds);

 private:
  struct Impl;
  MovieDecoder();
  bool ReadPacket();
  void DrainVideo();
  void DrainAudio();

  std::unique_ptr<Impl> impl_;
  MovieInfo info_;
  std::vector<uint8_t> frame_;
  int64_t frame_number_ = -1;
  double frame_pts_ = -1.0;
  bool demux_eof_ = false;
  bool video_eof_ = false;
  bool audio_eof_ = true;
  double audio_until_ = 0.0;  // seconds of audio decoded
  double seek_target_ = 0.0;  // frames and samples before it are skipped
};

}  // namespace vrk
