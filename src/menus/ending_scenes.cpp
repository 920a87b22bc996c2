#include "menus/ending_scenes.h"

namespace menus {
namespace {

ScriptSceneState g_game_over;
ScriptSceneState g_game_clear;

void Init(ScriptSceneState& s) {
  s.running = true;
  s.frames = 0;
}
void Finalize(ScriptSceneState& s) {
  s.running = false;
  s.loaded = false;
}
// With no script to play, a scene has ended once it has run a frame.
int32_t SceneEnd(const ScriptSceneState& s) { return s.running && s.frames > 0 ? 1 : 0; }

}  // namespace

bool GameOverScene_Load() {
  g_game_over.loaded = true;
  return true;
}
void GameOverScene_Init() { Init(g_game_over); }
void GameOverScene_Update() {
  if (g_game_over.running) ++g_game_over.frames;
}
int32_t GameOverScene_GetSceneEnd() { return SceneEnd(g_game_over); }
void GameOverScene_Finalize() { Finalize(g_game_over); }
const ScriptSceneState& GameOverSceneState() { return g_game_over; }

bool GameClearScene_Load() {
  g_game_clear.loaded = true;
  return true;
}
void GameClearScene_Init() { Init(g_game_clear); }
void GameClearScene_Update() {
  if (g_game_clear.running) ++g_game_clear.frames;
}
void GameClearScene_Render() {}
int32_t GameClearScene_GetSceneEnd() { return SceneEnd(g_game_clear); }
void GameClearScene_Finalize() { Finalize(g_game_clear); }
const ScriptSceneState& GameClearSceneState() { return g_game_clear; }

bool IsSkipRequested() { return false; }


void ResetEndingScenes() {
  g_game_over = ScriptSceneState{};
  g_game_clear = ScriptSceneState{};
}

}  // namespace menus
