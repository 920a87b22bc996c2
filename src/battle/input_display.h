// Public header of src/battle (namespace battle).
// The input display: the last sixteen changes of each side's input, newest
// at `head`, as the fighter's input record held them frame by frame after
// its facing (so a forward-down of a fighter facing left is listed as
// down-left). The battle keeps two in its record and steps them with its
// frames: the training's (block 36 of the state image, in a training or
// lesson battle) and the one a room's battle shares with its watchers
// (block 38, in the network images of a room's battle); the screens draw
// them from the battle's view. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

struct PLAYER_DATA;

// One side of the input display.
struct InputDispSide {
  static constexpr int32_t kEntries = 16;
  struct Entry {
    int32_t direction = 0;  // numpad 0-9, as the screen shows it
    int32_t buttons = 0;    // the four attack buttons, bits 0-3
    int32_t frames = 0;     // held for; 0: never filled
  };
  PLAYER_DATA* chara = nullptr;
  int32_t head = 0;
  int32_t mode = 0;  // 0 off, 1 listing, 2 hidden with its list kept
  Entry entries[kEntries];
  int32_t rightSide = 0;
  int32_t top = 180;
  int32_t rows = kEntries;
  int32_t wideCount = 1;  // 1: counts up to 9999; 0: up to 99
};

// Both sides. The battle's state image keeps it as 436 bytes of big-endian
// words: `active`, then per side `head`, `mode`, `rightSide`, `top`, `rows`,
// `wideCount` and the sixteen entries.
class CBtlInputDisp {
 public:
  static constexpr int32_t kSideBytes = 216;
  static constexpr int32_t kBytes = 4 + 2 * kSideBytes;

  // Both sides emptied, without fighters and off, the second on the right;
  // `active` 1.
  CBtlInputDisp();
  // Both sides emptied, without fighters and off; `active` 0.
  void Clear();
  // Clear, then `active` 1.
  void Reset();
  void ClearEntries(int32_t side);
  void ResetSide(int32_t side);
  void SetChara(int32_t side, PLAYER_DATA* chara);
  // One battle frame: each side not hidden lists its fighter's input (a
  // new row when the direction or the buttons changed, the newest row's
  // frames counted); a side without a fighter, and one that is off, is
  // emptied.
  void Update();
  // The same for one side; 0 when it has no fighter to read.
  int32_t UpdateSide(int32_t side);
  // A new newest row when the pair differs from the newest (no frame
  // counted).
  void PushEntry(int32_t side, int32_t direction, int32_t buttons);
  // The rows a side shows, newest first, up to its first never-filled row.
  int32_t ShownRows(int32_t side) const;
  const InputDispSide::Entry& Row(int32_t side, int32_t row) const;

  // 436 bytes (0 when there is no room); Load refuses a block whose `head`
  // or `rows` is out of range and keeps the fighters.
  int32_t Save(uint8_t* out, size_t room) const;
  int32_t Load(const uint8_t* in, size_t available);

  int32_t active = 1;
  InputDispSide side[2];
};

// The frame count a row shows: at most 9999 with four digits, 99 with two.
int32_t InputDisp_ShownFrames(int32_t frames, int32_t wide_count);

// The input display online play shares (a room's watchers see it): both
// sides listing, in the state image in the same layout as the training's.
class CNetworkInputDisplay {
 public:
  static constexpr int32_t kBytes = CBtlInputDisp::kBytes;

  CNetworkInputDisplay() = default;
  ~CNetworkInputDisplay() { ClearRings(); }
  CNetworkInputDisplay(const CNetworkInputDisplay&) = delete;
  CNetworkInputDisplay& operator=(const CNetworkInputDisplay&) = delete;

  // Both rings emptied, the display on, side 0 listing the first fighter
  // and side 1 the second (either may be null: that side lists nothing).
  void Setup(PLAYER_DATA* first, PLAYER_DATA* second);
  // The sides list these fighters from now on, their rows kept (a tag
  // partner who comes in is listed on its side's rows).
  void Follow(PLAYER_DATA* first, PLAYER_DATA* second) {
    disp_.SetChara(0, first);
    disp_.SetChara(1, second);
  }
  // One battle frame of both sides.
  void Update() { disp_.Update(); }
  // Whether it is shown (1) or not (0).
  int32_t GetActive() const { return disp_.active; }
  // Off, both sides emptied and without fighters.
  void Clear() { disp_.Clear(); }
  // The state image's block: kBytes written (0 without room) and read (0,
  // and nothing changed, when the block does not read).
  int32_t Save(uint8_t* out, size_t room) const { return disp_.Save(out, room); }
  int32_t Load(const uint8_t* in, size_t available) { return disp_.Load(in, available); }

  const CBtlInputDisp& display() const { return disp_; }

 private:
  void ClearRings();

  CBtlInputDisp disp_;
};

}  // namespace battle
