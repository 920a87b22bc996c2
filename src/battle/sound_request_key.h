// The key that names a sound request of the battle for the sound layer's
// rollback history: a frame re-simulated after a rollback asks for the same
// sound with the same key, and the sound layer then keeps the voice it
// started the first time instead of starting it again (audio/se_manager.h
// compares the five words of CSePlayParam::key).
#pragma once

#include <array>
#include <cstdint>

struct CHARA_DATA;

// Sound id, the requesting object's player index, its side, its current
// move (pattern) number and the frame within that move; the last four are
// 0 without a requesting object.
struct SoundRequestKey {
  std::array<int32_t, 5> words{-1, 0, 0, 0, 0};
};

void InitSoundRequestKey(SoundRequestKey* key, const CHARA_DATA* object, int32_t sound_id);
