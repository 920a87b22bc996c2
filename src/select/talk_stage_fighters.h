// Public header of src/select (namespace selection).
// The fighters a talk puts on its stage: each battle slot 4 to 10 holds one
// fighter's own sprite ("./data/<name>/<name>_0.txt" and its palettes),
// loaded by the character loaders and drawn with the select's sprite camera.
// The shell hands it to the talk (talk/talk_stage_fighters.h).
#pragma once

#include "talk/talk_stage_fighters.h"

namespace selection {

// The battle stage behind a talk comes with them: the battle presentation's
// stage loader, its model drawn from a still camera at the stage's centre,
// and the fighters' stage light.
talk::TalkStageFighterProvider& TalkStageFighterSprites();

}  // namespace selection
