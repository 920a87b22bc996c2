// The system screens the scene dispatcher steps between scenes: the black
// interval's blackout screen and its one-shot voice player, the soft
// reset's name-entry slots and the voice player's loader. None of them is
// built yet: this stand-in shows nothing, plays nothing and has no loader to
// stop, so the black interval is plain black and silent. It goes when the
// screens are built.
#pragma once

#include <cstdint>

#include "scene/scene_procedures.h"

namespace screens {

class SystemScreensStandIn : public scene::SceneSystemScreensProvider {
 public:
  void ResetBlackoutScreen(int32_t kind) override;
  void SysVoicePlayer_Update() override;
  void InitNameEntrySlots() override;
  void AsyncSoundLoader_Stop() override;
};
SystemScreensStandIn& SystemScreensProvider();

}  // namespace screens
