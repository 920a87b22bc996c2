#include "scene/scene_object.h"

#include <array>
#include <cstddef>

namespace scene {

namespace {

// Scene numbers run from 1 to 53; index 0 and anything outside stay empty.
constexpr int32_t kSceneSlots = 54;
std::array<SceneObject*, kSceneSlots> g_scenes{};

bool InRange(int32_t number) { return number > 0 && number < kSceneSlots; }

}  // namespace

void RegisterScene(int32_t number, SceneObject* scene) {
  if (InRange(number)) g_scenes[static_cast<std::size_t>(number)] = scene;
}

SceneObject* RegisteredScene(int32_t number) {
  return InRange(number) ? g_scenes[static_cast<std::size_t>(number)] : nullptr;
}

void ClearRegisteredScenes() { g_scenes.fill(nullptr); }

}  // namespace scene
