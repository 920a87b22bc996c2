// Public header of src/battle (namespace battle).
// The key that names a sound request of the battle for the sound layer's
// rollback history: a frame re-simulated after a rollback asks for the same
// sound with the same key, and the sound layer then keeps the voice it
// started the first time instead of starting it again; a sound whose frame
// rolled away and was not asked for again is stopped (audio/se_manager.h
// compares the five words of CSePlayParam::key).
//
// The battle plays nothing itself: a request goes to the presenter the shell
// handed in (battle_proc.h), which hands it to the sound layer with its key.
#pragma once

#include <array>
#include <cstdint>

namespace battle {

struct CHARA_DATA;

// Word 0 names what kind of request it is (kSoundRequest* below, or the
// round finish's 1 to 3); the other four are the requesting object's player
// index, its side, its current move (pattern) number and the frame within
// that move, 0 without a requesting object.
struct SoundRequestKey {
  std::array<int32_t, 5> words{-1, 0, 0, 0, 0};
};

void InitSoundRequestKey(SoundRequestKey* key, const CHARA_DATA* object, int32_t sound_id);

// Request kinds (word 0 of the key).
inline constexpr int32_t kSoundRequestScript = 6;   // a script's SE_Play
inline constexpr int32_t kSoundRequestStdCall = 7;  // a frame's or script's standard call
inline constexpr int32_t kSoundRequestCounter = 8;  // the counter-hit announcement

// The list a battle sound plays from: the system list "normal_se", or a
// fighter's own list, which the sound layer names by its player number.
inline constexpr int32_t kBtlSoundNormalList = -1;
// Every list (a script's stop of every sound).
inline constexpr int32_t kBtlSoundAllLists = -2;

struct BtlSoundRequest {
  int32_t list = kBtlSoundNormalList;
  int32_t number = -1;
  SoundRequestKey key;
};

// Asks the presenter to play sound `number` of `list`, keyed by `kind` and
// the requesting object (none: the key's last four words are 0). Nothing
// without a presenter or for a negative number.
void Btl_RequestSound(const CHARA_DATA* requester, int32_t list, int32_t number, int32_t kind);
// A script's fade (kind a BtlSoundFade, battle/battle_fades.h): started in
// the running battle's record, with or without a presentation.
void Btl_StartSoundFade(int32_t kind, int32_t percent, int32_t frames);

}  // namespace battle
