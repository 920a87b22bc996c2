// The one player of system voices: a screen or a choice announced by a
// single voice that the next screens may ask about and stop when they
// leave. A request word sits in front of an asynchronous one-shot loader
// whose data buffer is reserved once at start-up, so a voice read in the
// middle of a scene does not allocate.
//
// Use: SysVoicePlayer_Request(name) opens the file and asks for it; the
// scenes that play such voices step the player once a frame
// (SysVoicePlayer_Update), which starts the voice once its file is read.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/async_sound.h"

namespace audio {

// Request word values.
inline constexpr int32_t kSysVoiceNoRequest = 0;
inline constexpr int32_t kSysVoiceRequested = 2;
inline constexpr int32_t kSysVoiceTaken = 3;
// 616,448 bytes: the longest system voice the game ships fits.
inline constexpr size_t kSysVoiceBufferBytes = 0x96800;

struct SysVoicePlayer {
  int32_t request = kSysVoiceNoRequest;
  CAsyncSoundLoader loader;
  std::vector<uint8_t> data;
};

// The global player (constructed on first use; Construct reserves its
// buffer and releases it).
SysVoicePlayer& GetSysVoicePlayer();
void SysVoicePlayer_Construct();
// Stops the voice and frees the buffer.
void SysVoicePlayer_Destroy();
// Opens "name" (.ogg, then .wav) and asks for it; the previous voice is
// released first. A file that cannot be opened still counts as asked for:
// the next step finishes the request at once, so a missing voice leaves
// nobody waiting. Returns whether the file opened.
bool SysVoicePlayer_Request(const char* name);
// One step: a request with nothing opened finishes (loader 5); a request
// whose file read is under way or done starts reading (loader 1). Then the
// loader's own step.
void SysVoicePlayer_Update();
// Loader states 1-4 and 6.
bool SysVoicePlayer_IsBusy();
int32_t SysVoicePlayer_GetState();
void SysVoicePlayer_Stop();
// Back to idle from anywhere: no request, loader stopped, file closed, the
// element fresh and reading into the reserved buffer again.
void ReleaseSysVoicePlayer();
void SysVoicePlayer_StopAndRelease();

}  // namespace audio
