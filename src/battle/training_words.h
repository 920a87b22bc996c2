// Public header of src/battle (namespace battle): the training's words the
// battle keeps in its record and its image (the training mode's block): the
// dummy's function buttons and playback and reaction words, which the
// training's dummy logic reads and writes as the battle steps, and the two
// read-outs, which the battle steps itself (battle/battle_proc.h) and the
// training's draw shows. A rolled-back or loaded frame thus plays the dummy
// and measures alike, with a window or without one.
#pragma once

#include <cstdint>

namespace battle {

// The training dummy's words. The function buttons' hold states are the
// training's kFn* values.
struct BtlTrainingDummyWords {
  int32_t fn_hold[2] = {0, 0};  // FN1, FN2
  int32_t fn_held[2] = {0, 0};  // this frame's raw reads
  int32_t fn_pushed[2] = {0, 0};
  int32_t fn_hold_frames = 0;
  int32_t re_press_latch = 0;
  // Set at every battle start and restart and by the quick restart; while
  // set FN1 reads as neither held nor pushed and the quick restart is not
  // recognised; released once neither button is held.
  int32_t shortcut_lock = 0;
  // A reaction command the dummy could not act on yet, carried to its next
  // step (battle/battle_hosts.h).
  int32_t reaction_word = 0;
  // The automatic playback's phase (0 none, 1 waiting for its situation, 2
  // playing) and whether its situation was seen; the reaction armed by the
  // latest hit or guard, and whether a guard armed it.
  int32_t replay_phase = 0;
  int32_t replay_ready = 0;
  int32_t reaction_armed = 0;
  int32_t reaction_is_guard = 0;
};

// One side's frame-data panel: the side's last action measured from its
// first frame (start-up to its first active attack frame, its total length)
// and, once the two sides met, the frames the side recovered before the
// opponent (advantage).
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

  // Back to rest, keeping its side.
  void Clear() {
    const int32_t keep_side = side;
    *this = TmFramePanel{};
    side = keep_side;
  }
};

// The damage panel: the latest hit's, the running combo's and the best
// combo's damage of the player's side.
struct CBtlTmDamageInfo {
  static constexpr int32_t kMaxFigure = 99999;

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

  // The figures to zero; the serials kept.
  void Clear() {
    const int32_t keep_serial = comboSerial;
    const int32_t keep_hit = hitSerial;
    storedComboDamage = storedComboBracket = hitDamage = hitBracket = bestDamage = bestBracket = 0;
    comboDamage = comboBracket = hitRatio = comboRatio = bestRatio = 0;
    hitPercent = comboPercent = bestPercent = 0;
    comboSerial = keep_serial;
    hitSerial = keep_hit;
  }
  // The next frame with no combo running clears the figures.
  void RequestReset() { resetRequest = 1; }
};

// Both read-outs as a battle starts: a panel a side, the damage panel fresh.
struct BtlTrainingReadouts {
  int32_t panel_shown[2] = {0, 0};
  TmFramePanel panel[2] = {MakePanel(0), MakePanel(1)};
  CBtlTmDamageInfo damage;

  static TmFramePanel MakePanel(int32_t side) {
    TmFramePanel p;
    p.side = side;
    return p;
  }
};

// The training host's answer of which read-outs the menu switches on
// (battle/battle_hosts.h).
inline constexpr int32_t kTrainingReadoutFramePanels = 1;
inline constexpr int32_t kTrainingReadoutDamage = 2;

}  // namespace battle
