#include "app/not_built_screens.h"

#include "scene/not_built_screen.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"

namespace app {

void InstallNotBuiltScreens() {
  using scene::CNotBuiltScreen;
  namespace n = scene::scene_no;
  // The test menu's answer is read as a flow code: -9 asks for nothing.
  constexpr int32_t kTestMenuNoCode = -9;
  static CNotBuiltScreen screens[] = {
      {n::kTitle, "The title"},
      {n::kOptions, "The options"},
      {n::kTestMenu, "The test menu", kTestMenuNoCode},
  };
  for (CNotBuiltScreen& s : screens)
    if (scene::RegisteredScene(s.Number()) == nullptr) scene::RegisterScene(s.Number(), &s);
}

}  // namespace app
