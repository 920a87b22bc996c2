// src/tutorial (namespace tutorial): a lesson's start and end talks as the
// info script writes them (its lessons' "start" and "end" strings).
//
// An item starts with two backslashes and a tag; everything outside items
// is ignored, and two slashes skip themselves and the character after them
// (with a line break right after it), so "//" before an item turns it off.
//   \\@MESSAGE@ text \k    a message page (line breaks in the text dropped)
//   \\@TALK@ text \k       a talk-box line
//   \\@VOICE_PLAY@<n, name, n>   a voice clip
//   \\@WAIT@<frames>   \\@MESSAGE_OUT@<flag>   \\@GAUGEVIEW@<flag>
//   \\@BOXVIEW@<visible, kind, x, y, width, height>   a highlight box
// A text that begins with "/" is a key of the keyed texts ("*" when none).
// Texts are cut at 1,023 bytes, voice names at 259, number fields at 255.
#pragma once

#include <vector>

#include "tutorial/tutorial_talk.h"

namespace Sqrat {
class Object;
}

namespace tutorial {

// Parses a talk text; false (nothing stored) for a null text. An empty text
// gives an empty talk.
bool TutorialTalk_Parse(const char* text, CTutorialTalk* out);
// The start and end talks of the lessons of an info table `Table` (its
// "list" elements' "start" and "end" strings) into the two lists, which
// the caller sizes to the lesson count; a lesson without the string gets
// an empty talk.
void TutorialTalk_LoadTable(const Sqrat::Object& table, std::vector<CTutorialTalk>* starts,
                            std::vector<CTutorialTalk>* ends);

}  // namespace tutorial
