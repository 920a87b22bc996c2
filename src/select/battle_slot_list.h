// Who fights: the four selection records the select screens fill, and the
// twelve-slot battle slot list built from them, which the fighter loaders
// (fighter_load.h) walk. Game thread only; the loaders read a list that the
// game thread has finished writing.
#pragma once

#include <cstdint>

struct CCharaSelectSlot {
  int32_t kind = 0;        // 0 human, 1 computer
  int32_t color = 0;       // 0-41 the character's colours, 42 on custom colours
  int32_t chara = -1;      // character-table index; -1 unused
  int32_t input = 0;       // bits 0-3 select option, 4-7 control type
  int32_t team = 0;        // the side the slot fights for
  int32_t baseChara = -1;  // the two-body character this slot is one body of
  int32_t spare = 0;
};

inline constexpr int32_t kSelectSlotCount = 4;
inline constexpr int32_t kBattleSlotCount = 12;

extern CCharaSelectSlot g_CharaSelectSlot[kSelectSlotCount];

// kind 0, color 0, chara 0 for slots 0 and 1 and -1 for 2 and 3, input 0,
// team slot mod 2, baseChara -1.
void CharaSelectSlot_Reset(int32_t slot);
// The folder name of the slot's character; null when it names no valid entry.
const char* CharaSelectSlot_GetCharaName(int32_t slot);

struct CBattleSlotList {
  int32_t count = 10;
  int32_t reserved = 0;
  CCharaSelectSlot slots[kBattleSlotCount];
  bool keepLoaded = false;  // the fighters' data is resident: the loaders read no file
  // Whether each slot's data set (and then its scripts) is in place: the
  // players' "data loaded" flags, kept with the list until the player
  // records carry them.
  bool loaded[kBattleSlotCount] = {};

  // Every slot to its reset values (chara 0 for 0 and 1, -1 after), then
  // sides 0 and 1 from the selection records.
  void BuildFromSelection();

  // The fighter loaders (fighter_load.cpp).
  // Each occupied slot's character data set; 1 when done, 0 when aborted.
  int32_t LoadCharaData();
  // Each loaded slot's scripts (move list) and set-up; returns 1.
  int32_t LoadCharaScripts();
};
