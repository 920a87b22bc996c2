// src/tutorial (namespace tutorial): the lesson talks' voice, one clip at a
// time from "se/tutorial/". A name that climbs out of that folder ("..", an
// absolute path, a drive) is refused with a message; a clip that cannot be
// opened plays nothing; the talk goes on either way. Game thread.
#pragma once

#include <string>

namespace tutorial {

// Stops what played and starts the clip; false when refused or missing.
bool TutorialVoice_Play(const std::string& name);
void TutorialVoice_Stop();
// The path of the clip asked for last ("" after a stop or a refusal).
const std::string& TutorialVoice_Current();

}  // namespace tutorial
