// Public header of src/battle/objects (namespace battle).
// The hit-box selector: walks one kind of box of a character's animation
// frame (the overlap box, the hurt boxes, the other boxes such as the catch
// box, or the attack boxes) and hands each out as a rectangle, mirrored for
// a character facing left. The scripts' box queries use it, and so do the
// two helpers of the attack catch (a move that takes an opponent's attack):
// the catch box in world units and the test whether a catch may take a
// given attacker.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;
struct CHARA_ATK_CATCH;

}  // namespace battle

namespace chardata { struct Mrv6Frame; }

namespace battle {

// Box kinds, the scripts' "_Hantei_" constants.
inline constexpr int32_t _Hantei_Kasanari = 0;  // hit-box table entry 0 (the overlap box)
inline constexpr int32_t _Hantei_Kurai = 1;     // entries 1..8 (hurt boxes)
inline constexpr int32_t _Hantei_Etc = 2;       // entries 9..24 (other boxes)
inline constexpr int32_t _Hantei_Attack = 3;    // attack-box table entries 0..7

struct HanteiRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class CHanteiRectSel {
 public:
  int32_t table = 0;  // 0 the hit-box table, 1 the attack-box table
  int32_t first = 0;  // table index of box 0 of the selection
  int32_t count = 0;
  const CHARA_DATA* chara = nullptr;
  const chardata::Mrv6Frame* frame = nullptr;

  // With a character set: frame `frame` of its pattern `pattern`, or none
  // when either is out of range. Without a character nothing changes.
  void SetFrame(int32_t pattern, int32_t frame_index);
  // The table and range of a kind (0..3; others change nothing); a start
  // past the kind's range starts over at 0, and a count that is not
  // positive or runs past the range takes the rest of it.
  void SetType(int32_t start, int32_t count_in, int32_t kind);
  // Box i of the selection in frame units: 1 when it exists and is not
  // empty. Mirrored, x becomes -x and the two x swap.
  int32_t GetRect(int32_t i, HanteiRect* out, bool mirror) const;
};

// Bits of the attack-catch flags (the catch record's `value`).
inline constexpr uint32_t kAtkCatchHeights = 0x7;         // attack bits 0x1, 0x2, 0x4
inline constexpr uint32_t kAtkCatchNoHeightPlain = 0x8;   // no height bits, secondary byte 0
inline constexpr uint32_t kAtkCatchNoHeightOther = 0x10;  // no height bits, secondary byte not 0
inline constexpr uint32_t kAtkCatchStanding = 0x20;
inline constexpr uint32_t kAtkCatchInAir = 0x40;
inline constexpr uint32_t kAtkCatchCrouching = 0x80;
inline constexpr uint32_t kAtkCatchNotExcept = 0x10000;   // not attacks with 0x4000

// The catch box of the character's current frame in world units (box x 128
// plus position and offset). 0 when the catch is not armed (time 0 or
// less), its box index (`kind`, within the "_Hantei_Etc" range) is negative,
// or the frame has no such box. out may be null.
int32_t Chara_GetAtkCatchRect(const CHARA_ATK_CATCH& c, const CHARA_DATA* chara, HanteiRect* out);
// 1 when the catch may take the target's current attack: another side's
// attack with hits left, of a kind the catch flags take, while the catcher
// stands, jumps or crouches as the posture bits ask.
int32_t AtkCatch_CanCatch(const CHARA_ATK_CATCH& c, const CHARA_DATA* catcher, const CHARA_DATA* target);

}  // namespace battle
