/*
 * Defines the shared scene and game mode words, all starting at 0.
 */
#include "battle/battle_scene_words.h"

BtlSceneWords g_BtlSceneWords;
GameModeState g_GameMode;
