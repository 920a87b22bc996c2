// A side's pair of fighters: one fights, the other waits off-screen with
// the standby bit (0x4 of its `player_flags`). A switch hands the running
// state of the side (life, gauge, script values and local words) to the
// waiting partner and makes it the side's active fighter. The script call
// that asks for it and the tutorial's round restart use it.
#pragma once

#include <cstdint>

struct PLAYER_DATA;

inline constexpr int32_t kPairStandbyBit = 0x4;

// Both of one side, the active one not waiting and the partner waiting.
bool PairSwitch_CanSwitch(const PLAYER_DATA* active, const PLAYER_DATA* partner);
// The partner takes the active fighter's running state. Returns 1.
int32_t PairSwitch_CopyState(const PLAYER_DATA* source, PLAYER_DATA* target);
// 1 when switched; 0 (and nothing changed) when the two may not switch.
int32_t Chara_SwitchPairPartner(PLAYER_DATA* active, PLAYER_DATA* partner);
