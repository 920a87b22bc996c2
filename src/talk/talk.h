// Public header of src/talk (namespace talk).
// Talk and story engine: what the shell asks of it.
//
// Start-up drops whatever talk resources an earlier run of the start-up left
// (none yet: the talk scenes are not built, so the table is always empty).
#pragma once

namespace talk {

// Frees the talk resource table; safe when there is none.
void DeleteTalkResourceTable();

}  // namespace talk
