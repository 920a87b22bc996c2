#include "tutorial/tutorial_voice.h"

#include <cstdio>

#include "audio/async_voice_slot.h"
#include "talk/talk_sound.h"

namespace tutorial {
namespace {

constexpr const char* kVoiceFolder = "se/tutorial/";

// The lesson talks' one voice: loaded on the slot's worker, so a talk's
// frame never waits on a clip.
struct VoiceSlot {
  audio::AsyncVoiceSlot slot;
  std::string current;
};

VoiceSlot& Slot() {
  static VoiceSlot slot;
  return slot;
}

}  // namespace

bool TutorialVoice_Play(const std::string& name) {
  VoiceSlot& slot = Slot();
  if (!talk::TalkSoundNameAllowed(name)) {
    std::fprintf(stderr, "tutorial: the voice name \"%s\" is not a name in %s\n", name.c_str(), kVoiceFolder);
    slot.current.clear();
    return false;
  }
  slot.current = kVoiceFolder + name;
  slot.slot.Request(slot.current);
  return true;
}

void TutorialVoice_Update() { Slot().slot.Update(); }

void TutorialVoice_Stop() {
  VoiceSlot& slot = Slot();
  slot.current.clear();
  slot.slot.Release();
}

const std::string& TutorialVoice_Current() { return Slot().current; }

}  // namespace tutorial
