// Public header of src/scene (namespace scene).
// The scene interface: what the dispatcher runs for a scene number.
//
// Every scene is an object behind this interface; the shell (or the
// subsystem install call the shell makes) registers it by number at
// start-up, and the dispatcher calls it without naming its subsystem. The
// dispatcher keeps its own order and rules around the calls: the running
// scene word, the battle release on leaving scene 1, the pause request, the
// set-up words of the scenes it enters itself, the common tail. A number
// with no object is a scene that is not built yet: the dispatcher says so
// once per visit and the game idles there. Game thread only.
#pragma once

#include <cstdint>

namespace scene {

// The loader thread of a scene whose loading the dispatcher drives (41, the
// language reload; 42, the light character select).
class SceneLoader {
 public:
  virtual ~SceneLoader() = default;
  // False when no thread could be started (the dispatcher then joins).
  virtual bool Start() { return false; }
  virtual bool IsRunning() { return false; }
  // 1 when the load succeeded.
  virtual int32_t State() { return 0; }
  virtual void Join() {}
};

class SceneObject {
 public:
  virtual ~SceneObject() = default;
  // One frame of the scene. What the result means is the dispatcher's rule
  // for the number (update_scene.cpp): for most scenes nothing; for the
  // battle scene 1 keeps the game running and 0 ends the game thread.
  virtual int32_t Update() = 0;
  // The scenes the dispatcher sets up itself (5 main menu, 22 options, 41
  // language reload, 44 gallery): the scene's own set-up on the frame it is
  // entered, and its drawing after each update.
  virtual void Enter() {}
  virtual void Draw() {}
  // The scene frees what it holds: scene 1 when it is left for anything but
  // the arcade talk, 5 and 44 when their update asks to leave, 22 when it
  // is left.
  virtual void Release() {}
  // A pause request the dispatcher took this frame, whichever scene runs
  // (only the battle scene does anything with it).
  virtual void AdoptPauseRequest() {}
  // The scene's loader thread, for 41 and 42; null for the others.
  virtual SceneLoader* Loader() { return nullptr; }
};

// Registers `scene` for `number` (1 to 53); null unregisters. The object
// belongs to the caller and must outlive its registration.
void RegisterScene(int32_t number, SceneObject* scene);
// The object registered for `number`, or null.
SceneObject* RegisteredScene(int32_t number);
// Unregisters every scene (tests start from it).
void ClearRegisteredScenes();

}  // namespace scene
