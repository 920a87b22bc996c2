// Public header of src/select (namespace selection).
// The two sides' records on the character select: each side's pick and
// state, and the form of the input a controller read this frame (the
// select keeps its own pair). The select (chara_select.h) steps them; the
// colour rules (select_colors.h) and the battle preparation read and write
// the picks. Game thread only.
#pragma once

#include <cstdint>

namespace selection {

// Controller words of a side.
inline constexpr int32_t kControllerNone = -1;       // waits to be lent one
inline constexpr int32_t kControllerLent = -2;       // lent to the other side
inline constexpr int32_t kControllerAbsent = -10000;  // the side is not chosen in this mode

struct CharaSelectPlayer {
  int32_t selecting = 0;
  int32_t locked = 0;
  int32_t refreshChara = 0;
  int32_t controller = kControllerNone;
  int32_t lender = -1;
  int32_t cursor = -1;
  int32_t chara = 0;
  int32_t color = 0;
  int32_t option = 0;
  int32_t keepPick = 0;
  int32_t roulette = 0;
  int32_t roulettePick = 0;
  int32_t state = 0;
  int32_t nextState = 0;
  int32_t wait = 0;
  int32_t entered = 1;
  int32_t followsRemote = 0;
};
inline constexpr int32_t kCharaSelectPlayers = 12;
extern CharaSelectPlayer g_CharaSelectPlayer[kCharaSelectPlayers];

// Button bits of a side's input.
inline constexpr uint32_t kSelDecide = 1u << 0;
inline constexpr uint32_t kSelKeyConfig = 1u << 29;
inline constexpr uint32_t kSelCancel = 1u << 30;
inline constexpr uint32_t kSelStartKind = 1u << 31;
// Bits 0-28: any of them decides.
inline constexpr uint32_t kSelAnyDecide = (1u << 29) - 1;

struct CharaSelectInput {
  int32_t holdOff = 0;
  int32_t direction = 0;
  uint32_t buttons = 0;
  uint32_t extra = 0;
  int32_t forceDecide = 0;
};

// Player step results (also the scene's routing codes).
inline constexpr int32_t kSelGoLessonSelect = 253;
inline constexpr int32_t kSelGoStageSelect = 254;
inline constexpr int32_t kSelGoDecided = 255;

}  // namespace selection
