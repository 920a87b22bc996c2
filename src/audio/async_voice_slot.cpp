#include "audio/async_voice_slot.h"

#include <system_error>
#include <utility>

namespace audio {

void FileVoiceLoader::Load(CSoundEffect_Element& element, const std::string& name) { element.LoadFile(name); }

void FileVoiceLoader::Restart(CSoundEffect_Element& element) {
  element.StopAndRewind();
  element.ClearRecords();
  element.ApplyVolume();
  element.Resume();
}

AsyncVoiceSlot::AsyncVoiceSlot() : loader_(&file_loader_) {}

AsyncVoiceSlot::AsyncVoiceSlot(VoiceElementLoader& loader) : loader_(&loader) {}

AsyncVoiceSlot::~AsyncVoiceSlot() {
  Release();
  loading_.clear();
}

void AsyncVoiceSlot::JoinWorker() {
  if (worker_.joinable()) worker_.join();
  worker_done_ = true;
}

void AsyncVoiceSlot::Request(const std::string& name) { requested_ = name; }

void AsyncVoiceSlot::Update() {
  // The voice asked for again while it loads or waits to play: once is enough.
  if (!requested_.empty() && requested_ == loading_) requested_.clear();
  if (worker_.joinable()) {
    if (!worker_done_.load()) return;
    JoinWorker();
  }
  if (!requested_.empty()) {
    // A finished voice that waited to play gives way to the new one unplayed.
    element_ = CSoundEffect_Element::Create(&SoundEffectManager());
    loading_ = requested_;
    requested_.clear();
    worker_done_ = false;
    CSoundEffect_Element* element = element_.get();
    const std::string name = loading_;
    try {
      worker_ = std::thread([this, element, name] {
        if (element != nullptr) loader_->Load(*element, name);
        worker_done_ = true;
      });
    } catch (const std::system_error&) {
      // No worker: the next update finds the load over, and the element,
      // which holds no sound, plays nothing.
      worker_done_ = true;
    }
    return;
  }
  if (!loading_.empty()) {
    if (element_ != nullptr) loader_->Restart(*element_);
    loading_.clear();
  }
}

void AsyncVoiceSlot::Release() {
  requested_.clear();
  // The worker may still be filling the element: it is waited for first.
  JoinWorker();
  element_.reset();
  // A voice that loaded and never started has no element left to start.
  loading_.clear();
}

}  // namespace audio
