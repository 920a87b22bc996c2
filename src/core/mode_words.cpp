/*
 * Defines the shared scene and battle words. Changing the running scene zeroes its parameter, so
 * set the parameter after the scene.
 */
#include "core/mode_words.h"

namespace core {

int32_t SceneEntryCode = 0;
uint8_t WinDemoWinner = 0;

BtlSceneWords g_BtlSceneWords;

int32_t Scene_GetRunningScene() { return g_BtlSceneWords.host_scene; }

void Scene_SetRunningScene(int32_t scene) {
  g_BtlSceneWords.host_scene = scene;
  g_BtlSceneWords.frame_word = 0;
}

void Scene_SetParam(int32_t param) { g_BtlSceneWords.frame_word = param; }
int32_t Scene_GetParam() { return g_BtlSceneWords.frame_word; }

}  // namespace core
