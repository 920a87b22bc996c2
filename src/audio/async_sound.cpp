/*
 * Takes one voice through a chain of states shared by two threads. Open starts the file read and
 * Begin arms it; Update, on the game thread, polls the read, starts the worker and later plays the
 * element the worker has decoded. The worker then watches the sound and reports its end. The
 * atomic state hands the element from one thread to the other, while the atomic stop request ends
 * the worker's waits early.
 */
#include "audio/async_sound.h"

#include <chrono>
#include <string>

#include "audio/sound_device.h"
#include "core/archive.h"

using namespace core;

namespace audio {

namespace {

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

CAsyncSoundLoader::CAsyncSoundLoader() { element.Init(nullptr); }

CAsyncSoundLoader::~CAsyncSoundLoader() { Stop(); }

bool CAsyncSoundLoader::Open(const char* name) {
  Stop();
  if (!name || !*name) return false;
  std::string path;
  for (const char* extension : {".ogg", ".wav"}) {
    const std::string candidate = std::string(name) + extension;
    if (FileExists(candidate.c_str())) {
      path = candidate;
      break;
    }
  }
  if (path.empty() || !file.Open(path)) return false;
  bool started;
  if (external) {
    const uint32_t size = file.GetSize();
    external->resize(size);
    started = size > 0 && file.StartRead(external->data(), size, 0);
  } else {
    started = file.StartRead(nullptr, 0, 0);
  }
  if (!started) {
    file.Close();
    return false;
  }
  state = kOpened;
  return true;
}

bool CAsyncSoundLoader::Begin() {
  if (state == kIdle) {
    // With nothing opened the loader finishes at once, so a caller waiting for the finished state
    // does not wait forever.
    state = kFinished;
    return true;
  }
  if (state == kOpened) {
    state = kReading;
    return true;
  }
  return false;
}

int32_t CAsyncSoundLoader::Update() {
  const int32_t now = state.load();
  if (now == kReading) {
    if (file.PollRead(0) == 2) {
      // Stop, which Open also calls, leaves the request at 1; without this reset the new worker
      // would skip its work.
      stop_request = 0;
      state = kBuilding;
      if (!thread_.joinable()) thread_ = std::thread([this] { ThreadMain(); });
    }
  } else if (now == kReady) {
    CSoundEffect_Manager& manager = SoundEffectManager();
    // Voices take the voice option volume; the element's own volume type
    // stays 0, so the sound-effect fade is the one that applies.
    element.SetVolume(manager.effects_muted ? 0 : manager.TypeVolume(1));
    element.type = 0;
    element.category = 0;
    if (element.buffer) element.Play(nullptr);
    // Set after Play, because the worker begins to watch IsPlaying at this state and could take an
    // unstarted sound for an ended one.
    state = kPlaying;
  }
  return state.load();
}

void CAsyncSoundLoader::ThreadMain() {
  if (!stop_request) {
    if (file.GetState() != CFileObj::kClosed) {
      const uint32_t size = file.GetSize();
      const uint32_t done = file.GetDone();
      uint8_t* data = external ? external->data() : file.TakeBuffer();
      file.Close();
      // The size must equal the bytes read, so a short or empty read is not decoded.
      if (data && size == done && size != 0) {
        element.manager = &SoundEffectManager();
        element.LoadFromImage(data, size);
      }
      // A buffer taken from the file belongs to this function; the external one stays with its
      // owner.
      if (!external && data) FreeArchiveData(data);
    }
  }
  if (!stop_request) {
    state = kReady;
    while (!stop_request && state.load() != kPlaying) SleepOneMillisecond();
  }
  if (!stop_request) {
    while (!stop_request && element.IsPlaying()) SleepOneMillisecond();
  }
  state = kFinished;
}

void CAsyncSoundLoader::Stop() {
  if (state == kReading) {
    file.CancelRead();
    while (state == kReading) {
      Update();
      if (state == kReading) SleepOneMillisecond();
    }
  }
  // Must follow the loop above, since Update clears the request when it starts the worker.
  stop_request = 1;
  if (thread_.joinable()) thread_.join();
  if (element.buffer) {
    element.buffer->Stop();
    element.buffer->Rewind();
  }
  element.Release();
  file.Close();
  state = kIdle;
}

void CAsyncSoundLoader::Reset() {
  Stop();
  stop_request = 0;
  file.Close();
  element.Release();
  element.Init(nullptr);
  external = nullptr;
}

bool CAsyncSoundLoader::IsBusy() const {
  const int32_t s = state.load();
  return s == kReading || s == kBuilding || s == kReady || s == kPlaying || s == kOpened;
}

}  // namespace audio
