// Writers of the announcers' pictures of the demo data: the calls' words
// drawn in the debug font, with bands and lines behind them, cut into the
// numbered cells the announcers build their animations from. The cells of
// a call's run (000, 001, ... in; 100, 101, ... out) grow in and fade out.
#pragma once

#include <string>

namespace gfx { struct CPatData; }

namespace announce_tools {

// "round_d00.pat": the round, FIGHT, KO and winner calls, the recording
// mark and the version digits.
gfx::CPatData* MakeRoundPictures();
// "round_tutorial00.pat": a lesson's SUCCESS and FAILED.
gfx::CPatData* MakeLessonPictures();
// "rc_cname_<name>.pat": the winner's name `shown` for either side.
gfx::CPatData* MakeNamePictures(const std::string& shown);

}  // namespace announce_tools
