// Battle mode flow and pause: the per-frame mode steps run before each
// battle frame's simulation and the pause state behind the hold value 100.
//
// So far this holds the pause adoption the scene dispatcher and the battle
// reset need; the mode steps do nothing until the mode flow lands (no mode
// asks for a pause menu, a speed change or a leave fade before then).
#pragma once

#include <cstdint>

// Adopts the pause request (g_BtlSceneWords.pause_state_request): when it
// differs from the pause state, the state takes it and the pause counter
// becomes 0. Returns whether the battle is held (hold value nonzero), also
// kept as the battle-held flag.
int32_t Btl_UpdatePauseState();
int32_t Btl_IsBattleHeldFlag();

// The mode flow's steps of a battle frame: PreStep before the state slots
// (tutorial modes), Step and PostStep first thing in the simulation.
void BtlMode_PreStep();
void BtlMode_Step();
void BtlMode_PostStep();
