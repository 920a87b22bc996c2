// src/tutorial (namespace tutorial): the lesson talks' voice, one clip at a
// time from "se/tutorial/", loaded on a worker (audio/async_voice_slot.h)
// and started by the update after its load. A name that climbs out of that
// folder ("..", an absolute path, a drive) is refused with a message; a clip
// that cannot be opened plays nothing; the talk goes on either way. Game
// thread.
#pragma once

#include <string>

namespace tutorial {

// Asks for the clip (it starts once loaded, in place of what played);
// false when the name is refused.
bool TutorialVoice_Play(const std::string& name);
// One step of the voice: the talk reader runs it at the start of each frame.
void TutorialVoice_Update();
void TutorialVoice_Stop();
// The path of the clip asked for last ("" after a stop or a refusal).
const std::string& TutorialVoice_Current();

}  // namespace tutorial
