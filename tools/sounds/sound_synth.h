// Writers for the demo sounds: synthesised tones, RIFF wave images and Ogg
// Vorbis streams (libvorbisenc). Used by make_sounds for the data set and by
// the tests for their fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sound_tools {

enum class Wave { kSine, kSquare, kSaw, kNoise };

struct Note {
  double frequency = 440.0;  // 0 = rest
  double seconds = 0.25;
};

// Interleaved 16-bit PCM of a tone with a short attack and release.
std::vector<int16_t> Tone(Wave shape, double frequency, double seconds, int32_t rate, int32_t channels,
                          double amplitude);
// Notes one after another, each shaped like Tone.
std::vector<int16_t> Melody(Wave shape, const std::vector<Note>& notes, int32_t rate, int32_t channels,
                            double amplitude);
// A frequency sweep from `from` to `to` Hz.
std::vector<int16_t> Sweep(Wave shape, double from, double to, double seconds, int32_t rate, int32_t channels,
                           double amplitude);
// One syllable of a synthesised voice: a buzzing source gliding from one
// pitch to another, shaped by two vowel resonances that glide too, with an
// optional hiss in front (a consonant).
struct Syllable {
  double pitch_from = 150.0, pitch_to = 150.0;  // Hz
  double f1_from = 700.0, f2_from = 1200.0;     // resonances at the start, Hz
  double f1_to = 700.0, f2_to = 1200.0;         // and at the end
  double seconds = 0.2;
  double hiss = 0.0;  // seconds of hiss before the vowel
};
// Mono 16-bit PCM of syllables in a row, peaking at `amplitude`: a called
// word of an announcer, no recording involved.
std::vector<int16_t> Voice(const std::vector<Syllable>& syllables, int32_t rate, double amplitude);
// Sums b into a (a grows when b is longer), clipping.
void Mix(std::vector<int16_t>* a, const std::vector<int16_t>& b);

// A RIFF wave image: "RIFF", size, "WAVE", "fmt " (16), "data".
std::vector<uint8_t> WaveImage(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate);
// An 8-bit or 24-bit wave from 16-bit samples (for format tests).
std::vector<uint8_t> WaveImageBits(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, int32_t bits);
// An Ogg Vorbis stream of the samples (quality -0.1 .. 1.0).
std::vector<uint8_t> OggVorbisImage(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, float quality);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);

}  // namespace sound_tools
