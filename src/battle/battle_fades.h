// Public header of src/battle (namespace battle).
// The fades a battle keeps in its record.
//
// Its scripts fade the music, the effects and the voices: the battle steps
// those fades with its frames, so a rollback, a state slot and a replay
// find them as the frame left them and a battle fades alike with and
// without a window. The sounds follow them (BtlSounds::FollowSoundFades)
// and never step them for the battle.
//
// The screen's colour fade as the battle holds it: the screens' own fade
// (the one menus and lobby screens run, over a battle too) is theirs and
// no battle state, so a state slot's load never takes a screen's fade back.
// The battle starts each match with its own at rest and nothing in the
// battle moves it yet; its words keep their place in the image.
#pragma once

#include <cstdint>

#include "core/percent_fade.h"

namespace battle {

// What a script's fade moves.
enum BtlSoundFade : int32_t { kBtlFadeMusic = 0, kBtlFadeEffects = 1, kBtlFadeVoices = 2 };

struct BtlSoundFades {
  core::PercentFade music;
  // By the sound layer's volume type: 0 the effects, 1 the voices.
  core::PercentFade effects[2];

  bool operator==(const BtlSoundFades&) const = default;

  // Towards `percent` over `frames`; a kind other than the music and the
  // voices fades the effects.
  void Start(int32_t kind, int32_t percent, int32_t frames) {
    core::PercentFade& fade = kind == kBtlFadeMusic ? music : effects[kind == kBtlFadeVoices ? 1 : 0];
    fade.Begin(frames, percent);
  }
  // One frame of the battle.
  void Step() {
    music.Advance();
    effects[0].Advance();
    effects[1].Advance();
  }
};

// At rest: not active, opaque black, drawn at priority 1000. Its image is
// 22 bytes big-endian: active, colour, red, green, blue, priority, start
// alpha, end alpha, frame, length.
struct BtlScreenFade {
  uint8_t active = 0;
  uint32_t colour = 0xFF000000u;
  uint8_t red = 0, green = 0, blue = 0;
  int32_t priority = 1000;
  uint8_t start_alpha = 0, end_alpha = 0;
  int32_t frame = 0;
  int32_t length = 0;

  static constexpr int32_t kImageBytes = 22;

  bool operator==(const BtlScreenFade&) const = default;
};

}  // namespace battle
