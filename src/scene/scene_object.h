// The scene interface: what the dispatcher runs for a scene number.
//
// A scene that lives above the scene framework (the battle, the screens and
// modes) is an object behind this interface; the shell registers it by number
// at start-up and the dispatcher calls it without naming its subsystem. The
// dispatcher keeps its own order and rules around the call: the running scene
// word, the battle release on leaving scene 1, the pause request, the common
// tail. Game thread only.
#pragma once

#include <cstdint>

class SceneObject {
 public:
  virtual ~SceneObject() = default;
  // One frame of the scene: 1 keeps the game running, 0 ends the game thread.
  virtual int32_t Update() = 0;
  // The dispatcher leaves the scene for good and the scene frees what it
  // holds (the battle when scene 1 is left for anything but the arcade talk).
  virtual void Release() {}
  // A pause request the dispatcher took this frame, whichever scene runs
  // (only the battle scene does anything with it).
  virtual void AdoptPauseRequest() {}
};

// Registers `scene` for `number` (1 to 53); null unregisters. The object
// belongs to the caller and must outlive its registration.
void RegisterScene(int32_t number, SceneObject* scene);
// The object registered for `number`, or null.
SceneObject* RegisteredScene(int32_t number);
// Unregisters every scene (tests start from it).
void ClearRegisteredScenes();
