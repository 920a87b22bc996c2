// Public header of src/select (namespace selection).
// The fighters a talk puts on its stage: each battle slot 4 to 10 holds one
// fighter's own sprite ("./data/<name>/<name>_0.txt" and its palettes),
// loaded by the character loaders and drawn with the select's sprite camera.
// The shell hands it to the talk (talk/talk_stage_fighters.h).
#pragma once

#include <memory>

#include "battle/view.h"
#include "talk/talk_stage_fighters.h"

namespace selection {

// The battle stage behind a talk comes with them: the battle presentation's
// stage loader, its model drawn from a still camera at the stage's centre
// for `battle`, the battle the talk plays over (whose halt and cut-in
// blackout the stage follows), and the fighters' stage light.
std::unique_ptr<talk::TalkStageFighterProvider> MakeTalkStageFighterSprites(const battle::BattleView& battle);

}  // namespace selection
