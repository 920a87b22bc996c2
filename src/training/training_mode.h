// The training mode object: the training displays (the damage panel, the
// input display and the frame-data panels) that live for the length of one
// battle. The fighter loader rebuilds them for every battle it loads
// (CBtlTrainingMode_CreateForBattle), keeping the demonstration logo while
// a demonstration battle runs.
//
// The displays read the battle every stepped frame (Training_UpdateDisplays)
// and ride in the battle state image of a training battle. Game thread, or
// the fighter loader's thread while the game thread waits for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gfx/dx_texture.h"
#include "training/training_frame_info.h"

namespace battle { struct PLAYER_DATA; }

namespace training {

class CBtlTrainingMode;

// One side of the input display: the last sixteen changes of the side's
// input, newest at `head`.
struct InputDispSide {
  static constexpr int32_t kEntries = 16;
  struct Entry {
    int32_t direction = 0;  // numpad 0-9, as the screen shows it
    int32_t buttons = 0;    // the four attack buttons, bits 0-3
    int32_t frames = 0;     // held for; 0: never filled
  };
  battle::PLAYER_DATA* chara = nullptr;
  int32_t head = 0;
  int32_t mode = 0;  // 0 off, 1 listing, 2 hidden with its list kept
  Entry entries[kEntries];
  int32_t rightSide = 0;
  int32_t top = 180;
  int32_t rows = kEntries;
  int32_t wideCount = 1;  // 1: counts up to 9999; 0: up to 99
};

// The input display of both sides: what each fighter's input record held,
// frame by frame, after its facing (so a forward-down of a fighter facing
// left is listed as down-left). The battle's state image keeps it as 436
// bytes of big-endian words: `active`, then per side `head`, `mode`,
// `rightSide`, `top`, `rows`, `wideCount` and the sixteen entries.
class CBtlInputDisp {
 public:
  static constexpr int32_t kSideBytes = 216;
  static constexpr int32_t kBytes = 4 + 2 * kSideBytes;

  explicit CBtlInputDisp(CBtlTrainingMode* owner);
  // Both sides emptied, without fighters and off; `active` 0.
  void Clear();
  // Clear, then `active` 1.
  void Reset();
  void ClearEntries(int32_t side);
  void ResetSide(int32_t side);
  void SetChara(int32_t side, battle::PLAYER_DATA* chara);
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
  CBtlTrainingMode* owner = nullptr;
  InputDispSide side[2];
};

// The input display's block of the battle state image (the shell installs
// it; an empty display stands in for a battle without one).
int32_t InputDisp_SaveState(uint8_t* out, size_t room);
int32_t InputDisp_LoadState(const uint8_t* in, size_t available);
int32_t InputDisp_CheckState(const uint8_t* in, size_t available);

// The frame count a row shows: at most 9999 with four digits, 99 with two.
int32_t InputDisp_ShownFrames(int32_t frames, int32_t wide_count);

class CBtlTrainingMode {
 public:
  // The displays deleted (the damage panel stopped, the input display
  // cleared first); created and hidden 0.
  void Reset();
  // Reset, then the three displays made with this owner, the damage panel
  // started; created 1.
  void Create();

  int32_t created = 0;
  int32_t hideDisplays = 0;
  std::unique_ptr<CBtlTmDamageInfo> damageInfo;
  std::unique_ptr<CBtlInputDisp> inputDisp;
  std::unique_ptr<CBtlTmFrameInfo> frameInfo;
};

// The one training mode object.
CBtlTrainingMode& CBtlTrainingMode_Get();
// The displays for a battle that has just loaded: the demonstration logo
// released, the training mode reset, the logo ("./grpdat/System/demo_logo00")
// loaded again in a demonstration battle, then the displays created.
void CBtlTrainingMode_CreateForBattle();
// The logo and the battle's head-up display released, the training mode
// reset.
void CBtlTrainingMode_Destroy();
// The demonstration logo while one is held (null otherwise).
gfx::DxTexHandle CBtlTrainingMode_DemoLogo();
// The input display's sheet in a battle that shows the training displays
// (null otherwise, or when it did not load).
inline constexpr const char* kMonitorSheetPath = "./grpdat/System/monitor";
gfx::DxTexHandle CBtlTrainingMode_MonitorSheet();

// The training displays' frame (`active`: the battle stepped): hidden
// while the training menu waits for a result; on a stepped frame each
// display follows its switch of the menu and reads the battle (the input
// display the fighters' inputs, the frame-data panels their actions, the
// damage panel the player's combo); the second pad for the dummy is looked
// for.
void Training_UpdateDisplays(const battle::BattleView& view, int32_t active);
// With the dummy driven by another pad ("ENEMYSTATUS" 4, not in skill
// training) and no pad on the dummy's side: the notice asking for a button
// on a second pad is up, and the first free connected pad that pushes a
// button is given to the dummy's side.
void Training_UpdateDummyPad();
// Whether that notice is up (the battle view shows system text 53).
int32_t Training_DummyPadNotice();
// The system text the notice shows.
inline constexpr uint32_t kDummyPadNoticeText = 53;

}  // namespace training
