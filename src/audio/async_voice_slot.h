// A one-voice player that loads its sound file on a worker thread and plays
// it once, on the first update after the load has finished, so the game
// thread never waits on a voice file.
//
// Request(name) only notes the name; Update() (once a frame) starts the
// load, and a later Update() starts the voice. A request for the name that
// is loading or waiting to play changes nothing; a request for another name
// waits for the running load to end, and that voice is then dropped unplayed.
// The element of the last voice is kept (it keeps sounding) until the next
// load takes the slot or the slot is released. A file that cannot be read
// plays nothing and the slot goes idle as usual. Release and destruction wait
// for a running load before they free anything. Game thread only, but for
// the worker, which touches only the element and the loading name while the
// updates leave both alone.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "audio/se_manager.h"

namespace audio {

// How a slot loads a voice (on its worker) and starts it (on the game thread).
class VoiceElementLoader {
 public:
  virtual ~VoiceElementLoader() = default;
  virtual void Load(CSoundEffect_Element& element, const std::string& name) = 0;
  virtual void Restart(CSoundEffect_Element& element) = 0;
};

// The file into the element; started from its beginning at the effect volume
// (an element without a sound plays nothing).
class FileVoiceLoader final : public VoiceElementLoader {
 public:
  void Load(CSoundEffect_Element& element, const std::string& name) override;
  void Restart(CSoundEffect_Element& element) override;
};

class AsyncVoiceSlot {
 public:
  // With no loader given the slot loads files through one of its own.
  AsyncVoiceSlot();
  explicit AsyncVoiceSlot(VoiceElementLoader& loader);
  ~AsyncVoiceSlot();
  AsyncVoiceSlot(const AsyncVoiceSlot&) = delete;
  AsyncVoiceSlot& operator=(const AsyncVoiceSlot&) = delete;

  void Request(const std::string& name);
  void Update();
  void Release();

  const std::string& RequestedName() const { return requested_; }
  const std::string& LoadingName() const { return loading_; }
  bool HasElement() const { return element_ != nullptr; }
  bool LoadRunning() const { return worker_.joinable() && !worker_done_.load(); }

 private:
  void JoinWorker();

  FileVoiceLoader file_loader_;
  VoiceElementLoader* loader_;
  std::string requested_;
  std::string loading_;
  std::unique_ptr<CSoundEffect_Element> element_;
  std::thread worker_;
  std::atomic<bool> worker_done_{true};
};

}  // namespace audio
