// Public header of src/options (namespace options): the controller page.
//
// Two panels side by side, one a player: a pad joins a panel with start or
// its second face button, then the player moves over the twelve battle
// functions and pushes the pad button to give the highlighted one (a button
// already on another function swaps with it); holding left or right for 16
// frames clears a function. Three more rows start a live button test,
// restore the player's defaults, or leave; start leaves too. The page
// closes once both panels are empty. The assignment of each joined pad goes
// into the save data's options every frame, as button indexes 0..11 (-1
// none); the page itself works in glyph codes 0..15 (the picture of each
// button). Game thread only.
#pragma once

#include <cstdint>

#include "options/option_page.h"
#include "scene/select_cursor.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace options {

// Button index (0..11) to glyph code, -1 for 8 (start) and anything else.
int32_t PadButtonGlyph(int32_t button);
// Glyph code to button index; -1 for a glyph no button carries.
int32_t PadGlyphButton(int32_t glyph);

// The pad rows of `sysdata`'s options (four pads, twelve battle functions
// each) into the live pad configurations; a byte no pad button has is none.
void ApplySavedPadRows(const save::sysdata::SysSaveData& sysdata);

class COptionController : public COptionCSComponent {
 public:
  static constexpr int32_t kSlots = 12;
  static constexpr int32_t kTestRow = 12, kDefaultRow = 13, kLeaveRow = 14, kRows = 15;
  static constexpr int32_t kTestOff = 0, kTestFadeIn = 1, kTestRunning = 10, kTestFadeOut = 255;

  // The page edits the pad rows of `sysdata`.
  explicit COptionController(save::sysdata::SysSaveData& sysdata);
  void SetDefaults() override {}
  void StoreSettings() override;
  void LoadSettings() override;
  void BuildItems() override;
  int32_t Update() override;
  void Draw() override;
  uint32_t GetItemColor(int32_t, int32_t, uint32_t colour) override { return colour; }

  // The pad setting screens: the joined pads' stored rows into the backup,
  // and the backup back into those rows (undoing what was edited between).
  void CollectAssignments();
  void ApplyPadAssignments();
  void SetPadIndex(int32_t player, int32_t pad);

  int32_t PadIndex(int32_t player) const { return players_[player & 1].pad; }
  int32_t CursorRow(int32_t player) const { return players_[player & 1].cursor; }
  int32_t Value(int32_t player, int32_t slot) const { return players_[player & 1].values[slot % kSlots]; }
  int32_t TestMode(int32_t player) const { return players_[player & 1].test_mode; }
  // The battle bits (0..15) and held direction (bits 16..23) of the test.
  int32_t TestBits(int32_t player) const { return players_[player & 1].test_bits; }

 private:
  struct Player {
    int32_t pad = -1;
    int32_t cursor = kLeaveRow;
    int32_t values[kRows];
    int32_t backup[kRows];
    int32_t hold = 0;
    int32_t test_bits = 0;
    int32_t test_mode = kTestOff;
    int32_t test_alpha = 0;
  };
  // 1 moved, -1 leaves, else 0.
  int32_t StepPlayer(Player& p);
  int32_t PushedCode(Player& p, const input::CPadSnapshot& snap);
  void StepTest(Player& p, const input::CPadSnapshot& snap);
  void LoadPlayer(Player& p);
  void DrawPanel(int32_t player, int32_t x, int32_t alpha);

  save::sysdata::SysSaveData& sysdata_;
  Player players_[2];
  bool backup_valid_ = false;
  float blink_phase_ = 0.0f;
  int32_t blink_alpha_ = 255;
  int32_t frame_counter_ = 0;
  scene::CSelectCursor cursors_[2];
};

}  // namespace options
