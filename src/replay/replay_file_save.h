// Public header of src/replay (namespace replay): a finished match written
// as a replay file in "./Replay" below the save folder, under the name the
// pattern gives (replay/replay_name.h), as the save after a match does.
//
// Nothing saved is lost: the file is written whole to a temporary file and
// linked in under its name only while that name is free. When a file of
// that name is there already (two matches of the same pair in one second,
// or a pattern without the time), the new one takes the name with "_2",
// "_3" ... before its extension, and the old file keeps every byte. Game
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/input/chara_input.h"
#include "battle/base/replay_file.h"
#include "replay/replay_name.h"

namespace replay {

// Tries of a free name before the save gives up.
inline constexpr int32_t kReplayFileNameTries = 100;

// The local time now, for a name.
ReplayNameTime ReplayName_Now();

// The name a match of `header` gets from the pattern of `ini_path`: the
// sides' character folder names, the local player's side from the battle.
std::string ReplayName_ForMatch(const battle::ReplayHeader& header, const ReplayNameTime& time,
                                const char* ini_path = kReplayNameIni);

// The name with the n-th clash suffix before its extension (n >= 2), kept
// within kReplayNameMax bytes by cutting the stem at a character boundary.
std::string ReplayName_WithSuffix(const std::string& name, int32_t n);

// Writes the match (its header dated `time`) as a new file in ./Replay.
// True with `game_path` the path written ("./Replay/<name>"); false with
// `message` naming the file and what went wrong. A recording that was
// stopped for length is not a whole match and is refused.
bool ReplayFile_SaveMatch(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                          bool recording_stopped, const ReplayNameTime& time, std::string* game_path,
                          std::string* message, const char* ini_path = kReplayNameIni);

}  // namespace replay
