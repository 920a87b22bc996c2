// Public header of src/audio (namespace audio).
// Percentage fades stepped once per frame: one for the music, one per
// volume type of the sound effects (0 effects, 1 voices). During a battle
// they follow the battle's own fades (battle/battle_fades.h), which its
// state image keeps; SaveSoundState/LoadSoundState write and read the three
// big-endian (68 bytes) in the same form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/percent_fade.h"

namespace audio {

// The words and their arithmetic are core::PercentFade's.
class CSoundProc_Fade : public core::PercentFade {
 public:
  virtual ~CSoundProc_Fade() = default;
  virtual void Reset();
  virtual void Start(int32_t frames, int32_t target);
  virtual bool Step();
  // Bytes written (20); 0 when `room` is too small.
  virtual int32_t SaveState(uint8_t* out, size_t room) const;
  virtual int32_t LoadStateFrom(const uint8_t* in, size_t available);
  virtual int32_t LoadState(const uint8_t* in, size_t available);
};

class CSoundProc_Fade_Bgm : public CSoundProc_Fade {
 public:
  void Reset() override;
  bool Step() override;
  int32_t LoadState(const uint8_t* in, size_t available) override;
};

class CSoundProc_Fade_SE : public CSoundProc_Fade {
 public:
  explicit CSoundProc_Fade_SE(int32_t type) : volume_type(type) {}
  int32_t SaveState(uint8_t* out, size_t room) const override;
  // The volume type first, then the five words; `changed` tells whether any
  // of the five differs from before. 24 bytes, 0 when too short.
  int32_t LoadStateChanged(const uint8_t* in, size_t available, bool* changed);
  int32_t LoadStateFrom(const uint8_t* in, size_t available) override;

  int32_t volume_type;
  static constexpr int32_t kImageBytes = 24;
};

constexpr int32_t kSoundStateBytes = 68;

CSoundProc_Fade_Bgm& GetBgmFade();
// The fade of a volume type; null for types other than 0 and 1.
CSoundProc_Fade_SE* GetSeFade(int32_t type);
bool StepSeFades();
void ResetSeFades();

// Bytes written or read (68); 0 when the room or the input is too short, in
// which case nothing is changed.
int32_t SaveSoundState(uint8_t* out, size_t room);
int32_t LoadSoundState(const uint8_t* in, size_t available);

// A battle keeps its scripts' fades itself, and the sounds follow them: the
// fade takes the battle's words, and the volumes are applied again when they
// changed (the music's here; the effects' by the caller, once for both: true
// when the type's fade changed, false as well for a type other than 0 and 1).
void FollowBgmFade(const core::PercentFade& words);
bool FollowSeFade(int32_t type, const core::PercentFade& words);

}  // namespace audio
