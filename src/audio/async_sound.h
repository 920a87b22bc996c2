// One-shot voices loaded without stalling a frame: the file is read by the
// file layer's background read, decoded into a static buffer on the loader's
// own thread, started by the game thread and watched until it ends.
//
// Use: Open(name), Begin(), then Update() once per frame until it returns 5;
// Stop() cuts the sound (and is needed before the loader is reused).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/se_manager.h"
#include "core/game_file.h"

namespace audio {

class CAsyncSoundLoader {
 public:
  enum State : int32_t {
    kIdle = 0,
    kReading = 1,
    kBuilding = 2,
    kReady = 3,
    kPlaying = 4,
    kFinished = 5,
    kOpened = 6,
  };

  CAsyncSoundLoader();
  ~CAsyncSoundLoader();
  CAsyncSoundLoader(const CAsyncSoundLoader&) = delete;
  CAsyncSoundLoader& operator=(const CAsyncSoundLoader&) = delete;

  // Tries name + ".ogg", then name + ".wav"; starts the background read.
  bool Open(const char* name);
  bool Begin();
  int32_t Update();
  void Stop();
  void Reset();
  bool IsBusy() const;
  int32_t GetState() const { return state.load(); }
  // Reads go into this caller-owned vector (grown to the file size) from now on.
  void SetExternalBuffer(std::vector<uint8_t>* buffer) { external = buffer; }

  std::vector<uint8_t>* external = nullptr;
  std::atomic<int32_t> stop_request{0};
  std::atomic<int32_t> state{kIdle};
  core::CFileObj file;
  CSoundEffect_Element element;

 private:
  void ThreadMain();
  std::thread thread_;
};

}  // namespace audio
