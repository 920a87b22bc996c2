/*
 * Encodes a whole movie in one blocking call: EncodeMovie sets up a muxer, a video encoder and, if
 * asked, an audio encoder, then pulls pictures and sound from the caller's two callbacks. Encoding
 * owns the FFmpeg objects of that call, so an early return frees whatever was made up to then.
 * Both codecs pass their frames through Encoding::Send, which turns them into packets for the
 * muxer. The order matters to FFmpeg: streams and encoders, header, frames, a flush of each
 * encoder, trailer.
 */
#include "platform/movie_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <vector>

namespace vrk {
namespace {

std::string EncoderError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof(buf));
  return buf;
}

struct Encoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vstream = nullptr;
  AVStream* astream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  bool opened_io = false;

  // Runs on every exit from EncodeMovie, however far the set-up came; the free calls accept
  // members that are still null. The two streams are not freed here because the format context
  // owns them.
  ~Encoding() {
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format != nullptr) {
      // The I/O context is closed only if avio_open made it, and before the format context that
      // points to it goes.
      if (opened_io) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends one frame (null: flush) and writes every packet that comes out.
  bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* in, std::string* error) {
    int rc = avcodec_send_frame(codec, in);
    if (rc < 0) {
      *error = "encoder refused a frame: " + EncoderError(rc);
      return false;
    }
    // One frame in may give no packet, one or several. EAGAIN (the encoder wants more input) and
    // EOF (a flush is complete) are both the normal end of the loop.
    for (;;) {
      rc = avcodec_receive_packet(codec, packet);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        *error = "encoding failed: " + EncoderError(rc);
        return false;
      }
      // The encoder stamps packets in its own time base, while the muxer may have picked another
      // for the stream when the header was written. With a stream in milliseconds, frame 15 at 30
      // fps goes from 15 to 500.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, so the same one serves the next
      // round. The muxer may hold data back to put both streams in time order.
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) {
        *error = "writing the movie failed: " + EncoderError(rc);
        return false;
      }
    }
  }
};

}  // namespace

bool EncodeMovie(const std::string& path, const MovieEncodeSpec& spec, const MovieFrameFiller& frames,
                 const MovieSoundFiller& sound, std::string* error) {
  // Gives a null error pointer somewhere to write, so that the code below and Send can store
  // messages without a test.
  std::string ignored;
  if (error == nullptr) error = &ignored;
  // fps is a divisor further down and must not be 0. Zero frames is accepted and simply leaves the
  // frame loop without work.
  if (spec.width <= 0 || spec.height <= 0 || spec.fps <= 0 || spec.frames < 0) {
    *error = "bad movie size or rate";
    return false;
  }
  Encoding e;
  int rc = avformat_alloc_output_context2(&e.format, nullptr, spec.container.c_str(), path.c_str());
  if (rc < 0 || e.format == nullptr) {
    *error = "no container " + spec.container;
    return false;
  }
  const AVCodec* vcodec = avcodec_find_encoder_by_name(spec.video_codec.c_str());
  if (vcodec == nullptr) {
    *error = "no video encoder " + spec.video_codec;
    return false;
  }
  e.vstream = avformat_new_stream(e.format, nullptr);
  e.video = avcodec_alloc_context3(vcodec);
  if (e.vstream == nullptr || e.video == nullptr) {
    *error = "out of memory";
    return false;
  }
  e.video->width = spec.width;
  e.video->height = spec.height;
  e.video->time_base = AVRational{1, spec.fps};
  e.video->framerate = AVRational{spec.fps, 1};
  e.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // A key frame about every half second: 30 fps gives 15, and 1 fps, where the division yields 0,
  // gives 1.
  e.video->gop_size = spec.fps / 2 > 0 ? spec.fps / 2 : 1;
  e.video->max_b_frames = 0;
  e.video->bit_rate = spec.video_bit_rate;
  // Such containers keep the codec's set-up data in the file header instead of in the packets, and
  // the encoder has to know that before it is opened.
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  rc = avcodec_open2(e.video, vcodec, nullptr);
  if (rc < 0) {
    *error = "video encoder does not open: " + EncoderError(rc);
    return false;
  }
  // Copied after the open, because opening fills in parameters such as the codec's set-up data.
  // The time base set next is only a wish that avformat_write_header may change.
  avcodec_parameters_from_context(e.vstream->codecpar, e.video);
  e.vstream->time_base = e.video->time_base;
  e.vstream->avg_frame_rate = e.video->framerate;

  if (spec.audio) {
    const AVCodec* acodec = avcodec_find_encoder_by_name(spec.audio_codec.c_str());
    if (acodec == nullptr) {
      *error = "no audio encoder " + spec.audio_codec;
      return false;
    }
    e.astream = avformat_new_stream(e.format, nullptr);
    e.audio = avcodec_alloc_context3(acodec);
    if (e.astream == nullptr || e.audio == nullptr) {
      *error = "out of memory";
      return false;
    }
    e.audio->sample_rate = spec.audio_rate;
    // Planar float: each channel has its own plane, so the caller's interleaved samples are split
    // up before encoding.
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&e.audio->ch_layout, spec.audio_channels);
    e.audio->bit_rate = 128000;
    e.audio->time_base = AVRational{1, spec.audio_rate};
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(e.audio, acodec, nullptr);
    if (rc < 0) {
      *error = "audio encoder does not open: " + EncoderError(rc);
      return false;
    }
    avcodec_parameters_from_context(e.astream->codecpar, e.audio);
    e.astream->time_base = e.audio->time_base;
  }

  if (!(e.format->oformat->flags & AVFMT_NOFILE)) {
    rc = avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
      *error = "cannot write " + path + ": " + EncoderError(rc);
      return false;
    }
    e.opened_io = true;
  }
  rc = avformat_write_header(e.format, nullptr);
  if (rc < 0) {
    *error = "cannot write the movie header: " + EncoderError(rc);
    return false;
  }
  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  // Both sides have the same size, so this only converts RGB to YUV 4:2:0.
  e.sws = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height, AV_PIX_FMT_YUV420P,
                         SWS_POINT, nullptr, nullptr, nullptr);
  if (e.frame == nullptr || e.packet == nullptr || e.sws == nullptr) {
    *error = "out of memory";
    return false;
  }

  const int32_t rgb_stride = spec.width * 3;
  std::vector<uint8_t> rgb(static_cast<size_t>(rgb_stride) * static_cast<size_t>(spec.height));
  // Multiplied in 64 bits before dividing: 60 frames at 30 fps and 44100 samples per second make
  // 88200.
  const int64_t total_samples = static_cast<int64_t>(spec.frames) * spec.audio_rate / spec.fps;
  int64_t samples_done = 0;
  // A frame_size of 0 means the encoder takes frames of any length; 1024 is used then.
  const int32_t chunk = e.audio != nullptr && e.audio->frame_size > 0 ? e.audio->frame_size : 1024;
  std::vector<float> interleaved;

  // Whole encoder frames only, but the last one, which is padded with silence.
  auto encode_audio_until = [&](int64_t until, bool last) -> bool {
    // At 44100 Hz and 30 fps a picture lasts 1470 samples; with a chunk of 1024 the first call
    // sends one chunk and leaves 446 for the next. Only with last set does a shorter rest go out.
    while (e.audio != nullptr && (until - samples_done >= chunk || (last && samples_done < until))) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(chunk, until - samples_done));
      // Cleared first, so a missing callback, or one that fills only a part, gives silence.
      interleaved.assign(static_cast<size_t>(n) * static_cast<size_t>(spec.audio_channels), 0.0f);
      if (sound) sound(samples_done, n, interleaved.data());
      // Lets the previous buffer go and resets the fields, which is why format and size are set
      // anew each time. The one AVFrame is shared by picture and sound.
      av_frame_unref(e.frame);
      e.frame->nb_samples = chunk;  // the encoder wants whole frames; the tail is silence
      e.frame->format = AV_SAMPLE_FMT_FLTP;
      e.frame->sample_rate = spec.audio_rate;
      av_channel_layout_copy(&e.frame->ch_layout, &e.audio->ch_layout);
      if (av_frame_get_buffer(e.frame, 0) < 0) {
        *error = "out of memory";
        return false;
      }
      for (int32_t c = 0; c < spec.audio_channels; ++c) {
        float* plane = reinterpret_cast<float*>(e.frame->data[c]);
        for (int32_t i = 0; i < chunk; ++i) plane[i] = i < n ? interleaved[static_cast<size_t>(i * spec.audio_channels + c)] : 0.0f;
      }
      // The audio time base is one sample, so the time stamp is simply the number of samples sent
      // before.
      e.frame->pts = samples_done;
      if (!e.Send(e.audio, e.astream, e.frame, error)) return false;
      samples_done += n;
    }
    return true;
  };

  for (int32_t i = 0; i < spec.frames; ++i) {
    // Whatever the callback does not paint is black and not left over from the previous picture.
    std::fill(rgb.begin(), rgb.end(), 0);
    if (frames) frames(i, rgb.data(), rgb_stride);
    av_frame_unref(e.frame);
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = spec.width;
    e.frame->height = spec.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) {
      *error = "out of memory";
      return false;
    }
    const uint8_t* src[1] = {rgb.data()};
    const int src_stride[1] = {rgb_stride};
    sws_scale(e.sws, src, src_stride, 0, spec.height, e.frame->data, e.frame->linesize);
    e.frame->pts = i;
    if (!e.Send(e.video, e.vstream, e.frame, error)) return false;
    // Sound follows each picture, which keeps the two streams close together in the file. The
    // limit is worked out from the frame number, so rounding does not add up: at 24 fps and 44100
    // Hz it is 1837, then 3675.
    if (!encode_audio_until(static_cast<int64_t>(i + 1) * spec.audio_rate / spec.fps, false)) return false;
  }
  if (!encode_audio_until(total_samples, true)) return false;
  // Packets still held inside the encoders have to come out before the trailer closes the file.
  if (!e.Send(e.video, e.vstream, nullptr, error)) return false;
  if (e.audio != nullptr && !e.Send(e.audio, e.astream, nullptr, error)) return false;
  rc = av_write_trailer(e.format);
  if (rc < 0) {
    *error = "cannot finish the movie: " + EncoderError(rc);
    return false;
  }
  return true;
}

}  // namespace vrk
