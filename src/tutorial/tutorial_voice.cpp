#include "tutorial/tutorial_voice.h"

#include <cstdio>
#include <memory>

#include "talk/talk_sound.h"

namespace tutorial {
namespace {

constexpr const char* kVoiceFolder = "se/tutorial/";

struct VoiceSlot {
  std::unique_ptr<talk::CTalkSoundVoice> player;
  std::string current;
};

VoiceSlot& Slot() {
  static VoiceSlot slot;
  return slot;
}

}  // namespace

bool TutorialVoice_Play(const std::string& name) {
  VoiceSlot& slot = Slot();
  TutorialVoice_Stop();
  if (!talk::TalkSoundNameAllowed(name)) {
    std::fprintf(stderr, "tutorial: the voice name \"%s\" is not a name in %s\n", name.c_str(), kVoiceFolder);
    return false;
  }
  slot.current = kVoiceFolder + name;
  if (slot.player == nullptr) slot.player = std::make_unique<talk::CTalkSoundVoice>();
  slot.player->RefreshVolume();
  return slot.player->Play(slot.current, 0.0, 0, 1.0f, 100);
}

void TutorialVoice_Stop() {
  VoiceSlot& slot = Slot();
  slot.current.clear();
  if (slot.player != nullptr) slot.player->Release();
}

const std::string& TutorialVoice_Current() { return Slot().current; }

}  // namespace tutorial
