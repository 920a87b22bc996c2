// Public header of src/select (namespace selection).
// The fighters a talk puts on its stage: each battle slot 4 to 10 holds one
// fighter's own sprite ("./data/<name>/<name>_0.txt" and its palettes),
// loaded by the character loaders and drawn with the select's sprite camera.
// The shell hands it to the talk (talk/talk_stage_fighters.h), with the
// battle stage a talk may show behind them.
#pragma once

#include "talk/talk_stage_fighters.h"

namespace selection {

talk::TalkStageFighterProvider& TalkStageFighterSprites();
// The battle stage behind a talk: the battle presentation's stage loader,
// its model drawn from a still camera at the stage's centre, and the
// fighters' stage light.
talk::TalkBattleStageProvider& TalkBattleStageView();

}  // namespace selection
