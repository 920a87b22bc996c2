// Public header of src/scene (namespace scene).
// The scene framework's side of the sound layer: the mute rule reads the
// attract flag of the scene record, and the music volume the scenes restore
// from the options.
#pragma once

namespace scene {

// Hands the sound layer the scene record's attract flag as the mute rule's
// input (the shell, at start-up).
void InstallSoundServices();

// The music volume from the options (master x music, in single precision)
// and the effect and voice volumes with it.
void RestoreSceneMusicVolume();

}  // namespace scene
