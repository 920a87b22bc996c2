// Public header of src/scene (namespace scene).
// The scene framework's side of the sound layer: the music volume the scenes
// restore from the options.
#pragma once

namespace scene {

// The music volume from the options (master x music, in single precision)
// and the effect and voice volumes with it.
void RestoreSceneMusicVolume();

}  // namespace scene
