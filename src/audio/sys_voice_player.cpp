/*
 * Plays one system voice at a time through a single shared loader that reads into a reserved
 * buffer. A request first releases the previous voice and is then only noted;
 * SysVoicePlayer_Update, called repeatedly, takes it up and drives the loader.
 */
#include "audio/sys_voice_player.h"

namespace audio {

SysVoicePlayer& GetSysVoicePlayer() {
  static SysVoicePlayer player;
  return player;
}

void SysVoicePlayer_Construct() {
  SysVoicePlayer& p = GetSysVoicePlayer();
  p.data.reserve(kSysVoiceBufferBytes);
  ReleaseSysVoicePlayer();
}

// Releasing points the loader at `data` again, so the pointer is cleared after it and before the
// memory goes. Swapping with an empty vector gives up the capacity, which clear() would keep.
void SysVoicePlayer_Destroy() {
  SysVoicePlayer& p = GetSysVoicePlayer();
  ReleaseSysVoicePlayer();
  p.loader.SetExternalBuffer(nullptr);
  std::vector<uint8_t>().swap(p.data);
}

bool SysVoicePlayer_Request(const char* name) {
  SysVoicePlayer& p = GetSysVoicePlayer();
  ReleaseSysVoicePlayer();
  const bool opened = p.loader.Open(name);
  // Set after the release, which clears it, and even when opening failed, so that the update still
  // takes the request up.
  p.request = kSysVoiceRequested;
  return opened;
}

void SysVoicePlayer_Update() {
  SysVoicePlayer& p = GetSysVoicePlayer();
  if (p.request == kSysVoiceRequested) {
    const int32_t state = p.loader.GetState();
    // A loader still idle has nothing to read, so the request ends as finished.
    if (state == CAsyncSoundLoader::kIdle) {
      p.loader.state = CAsyncSoundLoader::kFinished;
      p.request = kSysVoiceTaken;
    } else if (state == CAsyncSoundLoader::kOpened) {
      // The reading state polls the read itself, so it may begin while the
      // file is still coming in.
      p.loader.state = CAsyncSoundLoader::kReading;
      p.request = kSysVoiceTaken;
    }
  }
  p.loader.Update();
}

bool SysVoicePlayer_IsBusy() { return GetSysVoicePlayer().loader.IsBusy(); }

int32_t SysVoicePlayer_GetState() { return GetSysVoicePlayer().loader.GetState(); }

void SysVoicePlayer_Stop() { GetSysVoicePlayer().loader.Stop(); }

void ReleaseSysVoicePlayer() {
  SysVoicePlayer& p = GetSysVoicePlayer();
  p.request = kSysVoiceNoRequest;
  p.loader.Reset();
  p.loader.state = CAsyncSoundLoader::kIdle;
  // Reset forgets the buffer: voices read into the reserved one again.
  p.loader.SetExternalBuffer(&p.data);
}

void SysVoicePlayer_StopAndRelease() {
  SysVoicePlayer_Stop();
  ReleaseSysVoicePlayer();
}

}  // namespace audio
