// The system screens the scene dispatcher steps between scenes: the black
// interval's blackout screen with the system voice player, and the soft
// reset's stop of that player. The ranking name entry is not built, so the
// soft reset has no name-entry slots to clear yet.
#pragma once

#include <cstdint>

#include "scene/scene_procedures.h"

namespace screens {

// The shell builds one and hands it to the dispatcher.
class SystemScreens : public scene::SceneSystemScreensProvider {
 public:
  void ResetBlackoutScreen(int32_t kind) override;
  void SysVoicePlayer_Update() override;
  void InitNameEntrySlots() override;
  void AsyncSoundLoader_Stop() override;
};

}  // namespace screens
