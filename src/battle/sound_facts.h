// Public header of src/battle (namespace battle).
// What a battle's scripts may read of its sound lists (SE_GetUserParam and
// SE_GetBufferSize): each element's user value and the size in bytes of
// the sound it plays. They are loaded data, handed in with the fighters
// (the fighter loader takes them from the lists once their sounds are
// read), never answers of the presentation: a battle reads the same
// numbers with or without a window or a sound device, so a script that
// branches on them plays the same battle on every machine. No state image
// holds them.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

struct BtlSoundFact {
  int32_t user_value = 0;
  int32_t bytes = 0;
  bool operator==(const BtlSoundFact&) const = default;
};

// One list per battle player, beside the system's "normal_se".
inline constexpr int32_t kBtlSoundFactPlayerLists = 12;

// The lists are named as a sound request names them
// (battle/sound_request_key.h): -1 (kBtlSoundNormalList) "normal_se", 0 and
// up a battle player's own.
inline constexpr int32_t kBtlSoundFactNormalList = -1;

struct BtlSoundFacts {
  // [0] "normal_se", [1 + n] battle player n's list.
  std::vector<BtlSoundFact> lists[1 + kBtlSoundFactPlayerLists];

  // Where the list `list` names is kept; -1 for any other.
  static int32_t Index(int32_t list) {
    if (list == kBtlSoundFactNormalList) return 0;
    return list >= 0 && list < kBtlSoundFactPlayerLists ? 1 + list : -1;
  }
  // Element `number` of `list`; all 0 without the list or the element.
  BtlSoundFact Get(int32_t list, int32_t number) const {
    const int32_t at = Index(list);
    if (at < 0 || number < 0) return {};
    const std::vector<BtlSoundFact>& l = lists[at];
    return static_cast<size_t>(number) < l.size() ? l[static_cast<size_t>(number)] : BtlSoundFact{};
  }
};

}  // namespace battle
