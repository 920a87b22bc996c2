// Fills the sound entries of the scene dispatcher's service table: the
// per-frame request start and fades, system sounds and the music calls.
#pragma once

void InstallSoundServices();
