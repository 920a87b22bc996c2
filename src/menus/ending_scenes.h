// src/menus (namespace menus): what the end-of-run scenes run: the game-over
// script (scene 18), the game-clear script (scene 19) and the unlock
// messages (scene 20).
//
// The scripts are not built yet: a script scene has nothing to load or play,
// so it ends on its first frame and its scene goes on as at a script's end
// (the credit line the run's end started still times it). The unlock
// messages of scene 20 are in unlock_message.h. The load calls run on the
// scenes' loader threads, the rest on the game thread.
#pragma once

#include <cstdint>

namespace menus {

// One script scene: loaded by its loader thread, running from Init to
// Finalize, and the frames it played.
struct ScriptSceneState {
  bool loaded = false;
  bool running = false;
  int32_t frames = 0;
};

bool GameOverScene_Load();
void GameOverScene_Init();
void GameOverScene_Update();  // "Update" and "Render" of its script
int32_t GameOverScene_GetSceneEnd();
void GameOverScene_Finalize();  // "Finalize", handle released
const ScriptSceneState& GameOverSceneState();

bool GameClearScene_Load();
void GameClearScene_Init();
void GameClearScene_Update();
void GameClearScene_Render();
int32_t GameClearScene_GetSceneEnd();
void GameClearScene_Finalize();
const ScriptSceneState& GameClearSceneState();

// A player asked to skip the running script.
bool IsSkipRequested();


// Back to the start (tests, soft reset).
void ResetEndingScenes();

}  // namespace menus
