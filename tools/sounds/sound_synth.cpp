/*
 * Synthesises short sounds as 16-bit PCM, packs them into WAV or Ogg Vorbis images in memory and
 * writes images or text to disk. Tones, sweeps and melodies all come from one oscillator loop,
 * while voices pass a buzz and hiss through resonators; Mix can lay one finished buffer over
 * another. Samples travel as plain interleaved vectors, so the caller must carry the matching
 * channel count and rate from synthesis to the image builder. Nothing is kept between calls, and
 * the noise starts from a fixed seed, so equal arguments give equal samples.
 */
#include "sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sound_tools {
namespace {

constexpr double kPi = 3.14159265358979323846;

void PutLe16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// Phase counts cycles, not radians, and only its fraction matters. Noise ignores the phase and
// advances the caller's generator state once per call.
double Shape(Wave shape, double phase, uint32_t* noise) {
  const double frac = phase - std::floor(phase);
  switch (shape) {
    case Wave::kSine: return std::sin(2.0 * kPi * frac);
    case Wave::kSquare: return frac < 0.5 ? 0.6 : -0.6;
    case Wave::kSaw: return (2.0 * frac - 1.0) * 0.7;
    case Wave::kNoise:
      *noise = *noise * 1664525u + 1013904223u;
      // The top 24 bits, 0 to 16777215, map to -1 up to just under 1 before the 0.8 scaling.
      return (static_cast<double>(*noise >> 8) / 8388608.0 - 1.0) * 0.8;
  }
  return 0.0;
}

std::vector<int16_t> Render(Wave shape, double from, double to, double seconds, int32_t rate, int32_t channels,
                            double amplitude) {
  const int64_t frames = static_cast<int64_t>(seconds * rate);
  std::vector<int16_t> out(static_cast<size_t>(frames * channels), 0);
  // The fade at each end lasts 10 ms or an eighth of the sound, whichever is shorter: at 44100 Hz
  // a 0.05 s tone fades over 275 frames, not 441. The floor of 1 keeps the divisions below valid,
  // and the eighth keeps the two ramps from overlapping.
  const int64_t edge = std::max<int64_t>(1, std::min<int64_t>(frames / 8, rate / 100));
  double phase = 0.0;
  uint32_t noise = 12345;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = frames > 1 ? static_cast<double>(i) / static_cast<double>(frames - 1) : 0.0;
    const double f = from + (to - from) * t;
    double env = 1.0;
    if (i < edge) env = static_cast<double>(i) / edge;
    if (frames - i < edge) env = static_cast<double>(frames - i) / edge;
    // A frequency of zero or less gives silence of the full length, which is how rests in a melody
    // keep their time.
    const double v = (f > 0.0 ? Shape(shape, phase, &noise) : 0.0) * env * amplitude;
    // Adding up the phase step by step lets the frequency change during a sweep without a jump in
    // the waveform.
    phase += f / rate;
    const int16_t s = static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0));
    for (int32_t c = 0; c < channels; ++c) out[static_cast<size_t>(i * channels + c)] = s;
  }
  return out;
}

}  // namespace

std::vector<int16_t> Tone(Wave shape, double frequency, double seconds, int32_t rate, int32_t channels,
                          double amplitude) {
  return Render(shape, frequency, frequency, seconds, rate, channels, amplitude);
}

std::vector<int16_t> Sweep(Wave shape, double from, double to, double seconds, int32_t rate, int32_t channels,
                           double amplitude) {
  return Render(shape, from, to, seconds, rate, channels, amplitude);
}

namespace {

// A two-pole resonator: a band around `centre` about `width` Hz wide.
struct Resonator {
  // The last two outputs are the filter's memory, so each signal needs its own resonator.
  double y1 = 0.0, y2 = 0.0;
  // The pole radius r falls as the width grows, so a wide band rings for less time; any positive
  // width keeps r below 1 and the filter stable. The centre may move on every call, as the gliding
  // vowels in Voice need.
  double Step(double x, double centre, double width, int32_t rate) {
    const double r = std::exp(-M_PI * width / rate);
    const double c = 2.0 * r * std::cos(2.0 * M_PI * centre / rate);
    const double y = (1.0 - r) * x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

}  // namespace

// Produces mono. For each syllable an optional hiss comes first, then a sawtooth buzz through two
// resonators. Phase and filter memory carry over between syllables, so the buzz does not restart
// at each join. A syllable with zero seconds leaves just its hiss.
std::vector<int16_t> Voice(const std::vector<Syllable>& syllables, int32_t rate, double amplitude) {
  std::vector<double> out;
  double phase = 0.0;
  uint32_t noise = 12345u;
  Resonator r1, r2, h;
  for (const Syllable& s : syllables) {
    const int32_t hiss = static_cast<int32_t>(s.hiss * rate);
    for (int32_t i = 0; i < hiss; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double x = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
      const double env = std::sin(M_PI * i / std::max(hiss, 1));
      out.push_back(h.Step(x, 3500.0, 1500.0, rate) * env * 0.6);
    }
    const int32_t n = static_cast<int32_t>(s.seconds * rate);
    // 10 ms up and 40 ms down: 220 and 882 frames at 22050 Hz. In a syllable too short for both,
    // the smaller of the two ramps wins.
    const int32_t attack = rate / 100, release = rate / 25;
    for (int32_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / std::max(n - 1, 1);
      // A slight vibrato keeps the buzz from sounding like a plain tone.
      const double pitch = (s.pitch_from + (s.pitch_to - s.pitch_from) * t) * (1.0 + 0.01 * std::sin(2.0 * M_PI * 5.5 * i / rate));
      phase += pitch / rate;
      phase -= std::floor(phase);
      const double source = 2.0 * phase - 1.0;
      const double f1 = s.f1_from + (s.f1_to - s.f1_from) * t;
      const double f2 = s.f2_from + (s.f2_to - s.f2_from) * t;
      double env = 1.0;
      if (i < attack) env = static_cast<double>(i) / attack;
      if (n - i < release) env = std::min(env, static_cast<double>(n - i) / release);
      out.push_back((r1.Step(source, f1, 90.0, rate) * 1.0 + r2.Step(source, f2, 130.0, rate) * 0.6) * env);
    }
  }
  // Scales the whole phrase so its loudest sample lands on amplitude; 0.5 gives a peak of 16384.
  // The tiny starting value avoids dividing by zero for silence. Amplitude must not exceed 1,
  // since no clamp follows.
  double peak = 1e-9;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  std::vector<int16_t> pcm(out.size());
  for (size_t i = 0; i < out.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(out[i] / peak * amplitude * 32767.0));
  return pcm;
}

// Each note is rendered on its own, with its own fades and phase, and its length is cut to whole
// frames.
std::vector<int16_t> Melody(Wave shape, const std::vector<Note>& notes, int32_t rate, int32_t channels,
                            double amplitude) {
  std::vector<int16_t> out;
  for (const Note& n : notes) {
    std::vector<int16_t> part = Tone(shape, n.frequency, n.seconds, rate, channels, amplitude);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// The result is as long as the longer input: a shorter target is padded with silence, and a longer
// one keeps its tail unchanged.
void Mix(std::vector<int16_t>* a, const std::vector<int16_t>& b) {
  if (a->size() < b.size()) a->resize(b.size(), 0);
  for (size_t i = 0; i < b.size(); ++i) {
    // Summing in 32 bits lets the clamp work: 30000 + 10000 becomes 32767 instead of wrapping
    // negative.
    const int32_t v = (*a)[i] + b[i];
    (*a)[i] = static_cast<int16_t>(std::max(-32768, std::min(32767, v)));
  }
}

std::vector<uint8_t> WaveImageBits(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, int32_t bits) {
  const uint32_t width = static_cast<uint32_t>(bits / 8);
  const uint32_t data = static_cast<uint32_t>(pcm.size()) * width;
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The size leaves out the first 8 bytes: 100 mono 16-bit samples make 200 data bytes, 236 here
  // and a 244-byte image.
  PutLe32(&out, 36 + data);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe32(&out, 16);
  PutLe16(&out, bits > 16 ? 0xFFFE : 1);
  PutLe16(&out, static_cast<uint32_t>(channels));
  PutLe32(&out, static_cast<uint32_t>(rate));
  PutLe32(&out, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * width);
  PutLe16(&out, static_cast<uint32_t>(channels) * width);
  PutLe16(&out, static_cast<uint32_t>(bits));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe32(&out, data);
  for (int16_t s : pcm) {
    const uint16_t u = static_cast<uint16_t>(s);
    if (bits == 8) {
      // 8-bit WAV samples are unsigned, so flipping the top bit moves silence from 0 to 0x80.
      out.push_back(static_cast<uint8_t>((u >> 8) ^ 0x80));
    } else {
      // Wider samples get zero low bytes first, as the order is little-endian: 0x1234 becomes 00
      // 34 12 in 24 bits.
      if (bits == 24) out.push_back(0);
      if (bits == 32) {
        out.push_back(0);
        out.push_back(0);
      }
      PutLe16(&out, u);
    }
  }
  return out;
}

std::vector<uint8_t> WaveImage(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate) {
  return WaveImageBits(pcm, channels, rate, 16);
}

// Takes interleaved samples and returns an empty vector if the encoder rejects the settings.
std::vector<uint8_t> OggVorbisImage(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, float quality) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "make_sounds");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5EED);
  ogg_packet header, header_comm, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
  // Vorbis requires these three headers first and in this order; the flush below closes their
  // pages so audio starts on a fresh one.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comm);
  ogg_stream_packetin(&os, &header_code);
  ogg_page og;
  // A page points into memory owned by the stream, so its bytes are copied before the next libogg
  // call.
  auto put_page = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  while (ogg_stream_flush(&os, &og) != 0) put_page(og);
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    const size_t chunk = std::min<size_t>(1024, frames - done);
    if (chunk == 0) {
      // Writing zero frames tells the encoder that input has ended, so it can drain and mark the
      // last packet.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
      for (size_t i = 0; i < chunk; ++i)
        for (int32_t c = 0; c < channels; ++c)
          buffer[c][i] = pcm[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      done += chunk;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          put_page(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (chunk == 0 && !eos) {
      while (ogg_stream_flush(&os, &og) != 0) {
        put_page(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      // Ends the loop even if no page carried the end mark.
      eos = true;
    }
  }
  // The info struct is cleared last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The folder error is not checked here: if the folder is really missing, opening the file fails
  // and the result is false.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace sound_tools
