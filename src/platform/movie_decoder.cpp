/*
 * Plays a movie through FFmpeg as bottom-up BGR pictures and interleaved 16-bit sound, pulled by a
 * clock the caller supplies. Open builds the demuxer, decoders and converters; Advance then calls
 * ReadPacket until one picture later than the clock is queued and the sound reaches far enough
 * ahead. ReadPacket hands each packet to its decoder, and DrainVideo and DrainAudio turn the
 * results into queued frames and PCM. TakeAudio empties the PCM, and Seek resets the decoders,
 * queues and end flags together, since each of them describes the position before the jump.
 */
#include "platform/movie_decoder.h"

#include "platform/file_system.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

namespace vrk {
namespace {

std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof(buf));
  return buf;
}

// Sizes beyond this are refused rather than allocated.
constexpr int kMaxDimension = 8192;

}  // namespace

// Owns every FFmpeg object. The free calls accept null, so Open can return early at any stage and
// a half-built decoder is still released in full.
struct MovieDecoder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_index = -1;
  int audio_index = -1;
  AVPacket* packet = nullptr;
  AVFrame* decoded = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVRational video_tb{1, 1};
  AVRational audio_tb{1, 1};
  int64_t decoded_frames = 0;  // frames out of the video decoder since the last seek
  struct Pending {
    double pts;
    std::vector<uint8_t> bgr;
  };
  std::deque<Pending> frames;  // decoded, later than the time asked for
  std::vector<int16_t> pcm;
  double next_audio_time = 0.0;  // when the PCM already made ends
  bool audio_lag_known = false;
  double audio_lag = 0.0;

  ~Impl() {
    sws_freeContext(sws);
    swr_free(&swr);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }
};

MovieDecoder::MovieDecoder() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& path, std::string* error) {
  std::string ignored;
  // Lets the failure paths below write through error without testing it each time.
  if (error == nullptr) error = &ignored;
  std::unique_ptr<MovieDecoder> d(new MovieDecoder());
  Impl& m = *d->impl_;
  // The demuxer would wait on a FIFO in the movie's place for a writer.
  if (GetPathKind(path) != PathKind::File) {
    *error = "cannot open movie " + path + ": it is not a regular file";
    return nullptr;
  }
  int rc = avformat_open_input(&m.format, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    *error = "cannot open movie " + path + ": " + AvError(rc);
    return nullptr;
  }
  rc = avformat_find_stream_info(m.format, nullptr);
  if (rc < 0) {
    *error = "cannot read the streams of movie " + path + ": " + AvError(rc);
    return nullptr;
  }
  m.video_index = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m.video_index < 0) {
    *error = "movie " + path + " has no video stream";
    return nullptr;
  }
  const AVStream* vs = m.format->streams[m.video_index];
  const AVCodec* vcodec = avcodec_find_decoder(vs->codecpar->codec_id);
  if (vcodec == nullptr) {
    *error = "movie " + path + ": no decoder for its video";
    return nullptr;
  }
  m.video = avcodec_alloc_context3(vcodec);
  if (m.video == nullptr || avcodec_parameters_to_context(m.video, vs->codecpar) < 0 ||
      avcodec_open2(m.video, vcodec, nullptr) < 0) {
    *error = "movie " + path + ": its video decoder does not open";
    return nullptr;
  }
  // Positive sizes keep the height - 1 row offset in DrainVideo valid, and at the upper limit one
  // picture takes 8192 * 8192 * 3 = 201,326,592 bytes.
  if (m.video->width <= 0 || m.video->height <= 0 || m.video->width > kMaxDimension ||
      m.video->height > kMaxDimension) {
    *error = "movie " + path + ": unusable frame size";
    return nullptr;
  }
  m.video_tb = vs->time_base;
  d->info_.width = m.video->width;
  d->info_.height = m.video->height;
  // The average rate is preferred, with the stream's base rate as fallback. Inverting gives
  // seconds per frame: 30000/1001 becomes about 0.0334. With neither rate, frame_time is left as
  // it was.
  const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) d->info_.frame_time = av_q2d(av_inv_q(rate));

  m.audio_index = av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, m.video_index, nullptr, 0);
  if (m.audio_index >= 0) {
    const AVStream* as = m.format->streams[m.audio_index];
    const AVCodec* acodec = avcodec_find_decoder(as->codecpar->codec_id);
    m.audio = acodec ? avcodec_alloc_context3(acodec) : nullptr;
    if (m.audio == nullptr || avcodec_parameters_to_context(m.audio, as->codecpar) < 0 ||
        avcodec_open2(m.audio, acodec, nullptr) < 0 || m.audio->sample_rate <= 0 ||
        m.audio->ch_layout.nb_channels <= 0) {
      // A sound track we cannot decode: the movie plays without sound.
      avcodec_free_context(&m.audio);
      // The index and the context are cleared together, so the sound packets are skipped and Seek
      // marks the audio as ended from the start.
      m.audio_index = -1;
    } else {
      m.audio_tb = as->time_base;
      // Mono stays mono and anything wider is mixed down to stereo: 6 channels give 2. The sample
      // rate is the same on both sides, so only layout and format change.
      const int out_channels = std::min(m.audio->ch_layout.nb_channels, 2);
      AVChannelLayout out_layout;
      av_channel_layout_default(&out_layout, out_channels);
      if (swr_alloc_set_opts2(&m.swr, &out_layout, AV_SAMPLE_FMT_S16, m.audio->sample_rate, &m.audio->ch_layout,
                              m.audio->sample_fmt, m.audio->sample_rate, 0, nullptr) < 0 ||
          swr_init(m.swr) < 0) {
        swr_free(&m.swr);
        avcodec_free_context(&m.audio);
        m.audio_index = -1;
      } else {
        d->info_.has_audio = true;
        d->info_.audio_rate = m.audio->sample_rate;
        d->info_.audio_channels = out_channels;
        d->audio_eof_ = false;
      }
      av_channel_layout_uninit(&out_layout);
    }
  }

  // The container's duration counts microseconds, so 90,500,000 is 90.5 s. Without it the longer
  // of the chosen streams decides, each in its own time base; 0 means that neither tells.
  if (m.format->duration > 0) {
    d->info_.duration = static_cast<double>(m.format->duration) / AV_TIME_BASE;
  } else {
    double longest = 0.0;
    for (int index : {m.video_index, m.audio_index}) {
      if (index < 0) continue;
      const AVStream* s = m.format->streams[index];
      if (s->duration > 0) longest = std::max(longest, s->duration * av_q2d(s->time_base));
    }
    d->info_.duration = longest;
  }

  // Source and target sizes match, so this converts the pixel layout only. DrainVideo relies on
  // that and skips frames of another size.
  m.sws = sws_getContext(m.video->width, m.video->height, m.video->pix_fmt, m.video->width, m.video->height,
                         AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
  m.packet = av_packet_alloc();
  m.decoded = av_frame_alloc();
  if (m.sws == nullptr || m.packet == nullptr || m.decoded == nullptr) {
    *error = "movie " + path + ": out of memory or an unknown pixel layout";
    return nullptr;
  }
  return d;
}

// Reads one packet and decodes all it yields. True means a packet was consumed, even one of an
// unused stream or one the decoder refused; false means the end, with all three end flags set.
bool MovieDecoder::ReadPacket() {
  Impl& m = *impl_;
  if (demux_eof_) return false;
  const int rc = av_read_frame(m.format, m.packet);
  if (rc < 0) {
    // End of file (or a read fault, which ends the movie the same way):
    // flush both decoders so their last frames come out.
    demux_eof_ = true;
    // A null packet puts the decoder into draining mode, where it takes no more input until Seek
    // flushes it.
    avcodec_send_packet(m.video, nullptr);
    DrainVideo();
    video_eof_ = true;
    if (m.audio != nullptr) {
      avcodec_send_packet(m.audio, nullptr);
      DrainAudio();
    }
    audio_eof_ = true;
    return false;
  }
  if (m.packet->stream_index == m.video_index) {
    if (avcodec_send_packet(m.video, m.packet) >= 0) DrainVideo();
  } else if (m.packet->stream_index == m.audio_index && m.audio != nullptr) {
    if (avcodec_send_packet(m.audio, m.packet) >= 0) DrainAudio();
  }
  av_packet_unref(m.packet);
  return true;
}

// Receives until the decoder has nothing more to give, which leaves it ready to accept the next
// packet.
void MovieDecoder::DrainVideo() {
  Impl& m = *impl_;
  while (avcodec_receive_frame(m.video, m.decoded) >= 0) {
    int64_t ts = m.decoded->best_effort_timestamp;
    double pts;
    if (ts == AV_NOPTS_VALUE) {
      // A frame without a timestamp is placed by counting from the last seek: target 10 s, 4
      // frames before it and 0.04 s per frame give 10.16.
      const double step = info_.frame_time > 0 ? info_.frame_time : 1.0 / 60.0;
      pts = seek_target_ + static_cast<double>(m.decoded_frames) * step;
    } else {
      const int64_t start = m.format->streams[m.video_index]->start_time;
      // Times count from the stream's own start: with a 1/90000 time base, timestamp 93600 and
      // start 3600 give 1.0 s.
      if (start != AV_NOPTS_VALUE) ts -= start;
      pts = static_cast<double>(ts) * av_q2d(m.video_tb);
    }
    // Counted before the size test, so a skipped frame still takes up its time slot.
    ++m.decoded_frames;
    const bool usable = m.decoded->width == info_.width && m.decoded->height == info_.height;
    if (usable) {
      Impl::Pending p;
      p.pts = pts;
      const int stride = info_.width * 3;
      p.bgr.resize(static_cast<size_t>(stride) * static_cast<size_t>(info_.height));
      // Writing from the last row up with a negative stride gives bottom-up rows.
      uint8_t* dst[4] = {p.bgr.data() + static_cast<size_t>(stride) * static_cast<size_t>(info_.height - 1), nullptr,
                         nullptr, nullptr};
      const int dst_stride[4] = {-stride, 0, 0, 0};
      sws_scale(m.sws, m.decoded->data, m.decoded->linesize, 0, info_.height, dst, dst_stride);
      m.frames.push_back(std::move(p));
    }
    av_frame_unref(m.decoded);
  }
}

void MovieDecoder::DrainAudio() {
  Impl& m = *impl_;
  const int channels = info_.audio_channels;
  while (avcodec_receive_frame(m.audio, m.decoded) >= 0) {
    // A frame without a timestamp continues where the previous sound ended.
    double start = m.next_audio_time;
    if (m.decoded->best_effort_timestamp != AV_NOPTS_VALUE) {
      int64_t ts = m.decoded->best_effort_timestamp;
      const int64_t s0 = m.format->streams[m.audio_index]->start_time;
      if (s0 != AV_NOPTS_VALUE) ts -= s0;
      start = static_cast<double>(ts) * av_q2d(m.audio_tb);
      // Some decoders label a frame with the packet that completed it, a
      // fixed lag behind its sound. The first frame from the beginning of the
      // file shows that lag; every later label is corrected by it.
      if (!m.audio_lag_known) {
        m.audio_lag_known = true;
        if (seek_target_ == 0.0 && start > 0.0 && start < 0.5) m.audio_lag = start;
      }
      start -= m.audio_lag;
    }
    // An upper bound in samples per channel, hence the multiplication by channels for the buffer;
    // swr_convert returns the number really written.
    const int max_out = swr_get_out_samples(m.swr, m.decoded->nb_samples);
    if (max_out > 0) {
      std::vector<int16_t> out(static_cast<size_t>(max_out) * static_cast<size_t>(channels));
      uint8_t* out_planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
      const int got = swr_convert(m.swr, out_planes, max_out, const_cast<const uint8_t**>(m.decoded->extended_data),
                                  m.decoded->nb_samples);
      if (got > 0) {
        // Samples before a seek's target are dropped.
        int skip = 0;
        // At 48000 Hz, a frame starting 0.015625 s before the target loses 750 samples per
        // channel; if it holds only 512, the min drops it whole.
        if (start < seek_target_) {
          skip = static_cast<int>(std::min<double>(got, std::floor((seek_target_ - start) * info_.audio_rate)));
        }
        m.pcm.insert(m.pcm.end(), out.begin() + static_cast<std::ptrdiff_t>(skip) * channels,
                     out.begin() + static_cast<std::ptrdiff_t>(got) * channels);
        m.next_audio_time = start + static_cast<double>(got) / info_.audio_rate;
        // The maximum keeps the mark from moving back, so frames wholly before a seek's target
        // leave it at the target.
        audio_until_ = std::max(audio_until_, m.next_audio_time);
      }
    }
    av_frame_unref(m.decoded);
  }
}

// Makes the latest picture due at seconds current and discards the earlier ones: with frames at
// 0.96, 1.00 and 1.04, asking for 1.0 keeps 1.00 and leaves 1.04 queued. The small tolerance
// absorbs rounding in the timestamps.
bool MovieDecoder::Advance(double seconds, double audio_lead) {
  Impl& m = *impl_;
  bool moved = false;
  for (;;) {
    while (!m.frames.empty() && m.frames.front().pts <= seconds + 1e-6) {
      frame_ = std::move(m.frames.front().bgr);
      frame_pts_ = m.frames.front().pts;
      m.frames.pop_front();
      frame_number_ = info_.frame_time > 0 ? std::llround(frame_pts_ / info_.frame_time) : frame_number_ + 1;
      moved = true;
    }
    // One queued later frame proves that the current picture is the right one. Reading on for
    // sound can queue several more, which wait for later calls.
    const bool need_video = m.frames.empty() && !video_eof_;
    const bool need_audio = !audio_eof_ && audio_until_ < seconds + audio_lead;
    if (!need_video && !need_audio) break;
    if (!ReadPacket() && demux_eof_) continue;  // the flush may have queued frames
  }
  return moved || !m.frames.empty() || !AtEnd();
}

// Appends to out rather than replacing it; a null out discards the sound.
void MovieDecoder::TakeAudio(std::vector<int16_t>* out) {
  Impl& m = *impl_;
  if (out != nullptr) out->insert(out->end(), m.pcm.begin(), m.pcm.end());
  m.pcm.clear();
}

// Lands on a point at or before the target, so decoding may start early: Advance runs through the
// earlier pictures and DrainAudio cuts the earlier sound. If the jump fails, the queues and flags
// stay untouched.
bool MovieDecoder::Seek(double seconds) {
  Impl& m = *impl_;
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const int64_t ts = static_cast<int64_t>(seconds * AV_TIME_BASE);
  if (av_seek_frame(m.format, -1, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Drops frames from before the jump and also ends draining mode, without which a movie that had
  // reached its end could not decode again.
  avcodec_flush_buffers(m.video);
  if (m.audio != nullptr) avcodec_flush_buffers(m.audio);
  if (m.swr != nullptr) {
    // Drop what the resampler still holds from before the jump.
    swr_init(m.swr);
  }
  m.frames.clear();
  m.pcm.clear();
  m.decoded_frames = 0;
  m.next_audio_time = seconds;
  // Stays in force until the next seek, as the cut-off for sound and the base for frames without
  // timestamps.
  seek_target_ = seconds;
  demux_eof_ = false;
  video_eof_ = false;
  audio_eof_ = m.audio == nullptr;
  audio_until_ = seconds;
  // No picture is current until the next Advance delivers one.
  frame_number_ = -1;
  frame_pts_ = -1.0;
  frame_.clear();
  return true;
}

}  // namespace vrk
