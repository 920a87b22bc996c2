// Public header of src/audio (namespace audio).
// Start-up and shutdown of the sound subsystem, as the game systems run them.
#pragma once

namespace audio {

// Opens the sound device (the system default; OpenAL's null output when
// headless), loads the music list and the system effect list "normal_se",
// and applies the option volumes. Without any device the game runs silent.
void StartGameSound();
// Deletes every list, the music stream and the voices, and closes the device.
void ReleaseGameSound();

}  // namespace audio
