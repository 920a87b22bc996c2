// Public header of src/training (namespace training): the training's two
// read-outs over the battle. The frame-data panels, one a side, measure
// the side's last action: the frames to its first active attack frame
// (start-up), how long it lasted (total), the frames the side recovered
// before the opponent once they met (advantage, "+3F" when the attacker is
// free three frames first) and how the attack must be guarded. The damage
// panel shows the damage of the latest hit, of the running combo and of
// the best combo of the player's side.
//
// Both read the battle each stepped frame (never while it is paused or
// held) and ride in the battle state image with the training's other
// words (training/training_dummy.h). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/view.h"

namespace gfx {
class CBMFont;
}

namespace training {

class CBtlTrainingMode;

// One side's panel.
struct TmFramePanel {
  static constexpr int32_t kUnknownAdvantage = 0xFFFF;
  // Attack objects of the side still flying from an earlier action (pool
  // indices): at most this many are remembered.
  static constexpr int32_t kMaxTracked = 8;
  static constexpr int32_t kMaxFrames = 9999;

  int32_t active = 0;
  int32_t side = -1;
  int32_t phase = 0;  // 0 waiting for an action, 1 measuring
  int32_t startup = 0;
  int32_t total = 0;
  int32_t curStartup = 0;
  int32_t curFrames = 0;
  int32_t contact = 0;
  int32_t advantage = kUnknownAdvantage;
  int32_t advCounter = 0;
  int32_t lastAdvValid = 0, lastAdv = 0, lastAdvRunning = 0;
  int32_t trackedCount = 0;
  int32_t tracked[kMaxTracked] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Bits 1 high ("H"), 2 low ("L"), 4 air ("A"); 8 no guard helps; 0 none.
  int32_t guardKinds = 0;
  int32_t attackAttr = 0;

  void Clear();
  // One stepped frame of the side's active fighter against the other's.
  void Update(const battle::BattleView& view);
};

// The rows a panel shows: four texts and whether each is grey.
struct FramePanelRows {
  std::string text[4];
  bool grey[4] = {false, false, false, false};
};
FramePanelRows FramePanel_Rows(const TmFramePanel& panel);

class CBtlTmFrameInfo {
 public:
  explicit CBtlTmFrameInfo(CBtlTrainingMode* owner);
  void Reset();
  bool IsShown(int32_t side) const;
  CBtlTrainingMode* owner = nullptr;
  int32_t shown[2] = {0, 0};
  TmFramePanel panel[2];
};

// The damage panel.
class CBtlTmDamageInfo {
 public:
  static constexpr int32_t kMaxFigure = 99999;
  void Start();
  void Stop();
  void Clear();
  void RequestReset() { resetRequest = 1; }
  // One stepped frame: reads the combo of the player's side.
  void Update(const battle::BattleView& view);

  int32_t shown = 1;
  int32_t active = 0;
  int32_t hitSerial = 0;
  int32_t storedComboDamage = 0, storedComboBracket = 0;
  int32_t hitDamage = 0, hitBracket = 0;
  int32_t bestDamage = 0, bestBracket = 0;
  int32_t comboDamage = 0, comboBracket = 0;
  int32_t comboSerial = -1;
  int32_t hitRatio = 0, comboRatio = 0, bestRatio = 0;  // 10000 = 1.00
  int32_t hitPercent = 0, comboPercent = 0, bestPercent = 0;
  int32_t resetRequest = 0;
  // The battle's count of damage events and whether a combo ran, seen last.
  int32_t seenEvents = 0;
  int32_t seenRunning = 0;
};

// Both panels' frame (skipped while the battle is paused or held).
void TrainingFrameInfo_UpdateBoth(const battle::BattleView& view);
void TrainingDamageInfo_Update(const battle::BattleView& view);
// Drawing with the battle's panel font, right-aligned at x 433 and 979.
void TrainingFrameInfo_DrawBoth(gfx::CBMFont* font);
void TrainingDamageInfo_Draw(gfx::CBMFont* font);

// The panels' part of the training mode's state block, with the battle's
// training log the damage readouts read: a fixed size, so a block can be
// checked without reading it.
int32_t TrainingFrameInfo_StateBytes();
void TrainingFrameInfo_SaveState(uint8_t*& at);
void TrainingFrameInfo_LoadState(const uint8_t*& at);

}  // namespace training
