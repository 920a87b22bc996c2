// src/menus (namespace menus): what the end-of-run scenes run: the game-over
// script (scene 18), the game-clear script (scene 19) and the unlock
// messages (scene 20).
//
// Each runs its script of "./grpdat/Continue/" (gameover.txt, table
// "SceneGameOverFunc"; gameclear.txt, "SceneGameClearFunc") in the shared
// script machine, which says when the scene ends, over the end-of-run
// music (83) and a caption; game clear plays the character's ending voice
// on its 21st frame. A scene whose script does not load ends after its
// first frame (the credit line the run's end started still times it). The
// unlock messages of scene 20 are in unlock_message.h. The load calls run
// on the scenes' loader threads (they touch no script), the rest on the
// game thread.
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

// The character whose game was cleared (its ending voice); -1 none.
void GameClearScene_SetChara(int32_t chara);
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
