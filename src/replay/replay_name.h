// Public header of src/replay (namespace replay): the name a finished
// match's replay file is written under in "./Replay". The pattern comes
// from the "Header" section of "./System/HeaderReplayVS.txt" ("Name" then
// "Ext"), or when that file or either key is missing, the default
// "<1PNAME>x<2PNAME>_<Y><M><D><H><m><S>.rep". Its tokens: <1PNAME> and
// <2PNAME> the two sides' character names, <CPUNAME> and <PCNAME> the
// character of the side opposite the local player's, <Y> <M> <D> <H> <m>
// <S> the local date and time in two digits each; <NSUNAME> and
// <NDUNAME> give nothing, and so does any other "<...>" (an unclosed one
// drops the rest of the pattern).
//
// The name becomes a file name: a character that is not allowed in one (a
// path separator, a control character, ':' and the like) becomes '_', a
// name that is empty or only dots becomes "replay.rep", and it is cut to
// 255 bytes at a character boundary. Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace replay {

inline constexpr const char* kReplayNameIni = "./System/HeaderReplayVS.txt";
inline constexpr const char* kReplayNameDefault = "<1PNAME>x<2PNAME>_<Y><M><D><H><m><S>.rep";
inline constexpr size_t kReplayNameMax = 255;

// The local time a name is made at.
struct ReplayNameTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct ReplayNameSides {
  std::string names[2];
  // The local player's side (0 or 1).
  int32_t local_side = 0;
};

// The pattern expanded, as a file name.
std::string ReplayName_Expand(const std::string& pattern, const ReplayNameSides& sides, const ReplayNameTime& time);
// The pattern of the INI file at `ini_path` (a game path), or the default.
std::string ReplayName_Pattern(const char* ini_path = kReplayNameIni);

}  // namespace replay
