// Public header of src/battle/base (namespace battle).
// The replay file: a recorded match (the recorder's rounds, replay_input.h's
// ReplayInputData) with the header that says what match it was, in the byte
// form of the ".rep" files under ./Replay and of the replay data the replay
// save store keeps in its slots.
//
// Layout (little-endian): a 220-byte header (16-byte magic
// "QSVDReplayFile" and two NULs, version 0xC0000003, the date, winner,
// stage, music, the four rules and the two players), the round count, then
// each round: 32 + 3 words, four input logs (a count E, then E entries of
// {run 1 to 248, input byte}) and the 2,960-byte round-start block.
//
// A replay file comes from a player's disk or from a peer, so the reader
// trusts none of its counts: every count is held against the bytes left
// (a round takes at least 3,116 bytes, an entry 2), runs of 0 or above 248
// are refused, and the result is built apart and handed out only whole, so
// a damaged file never leaves a half-read replay behind.
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/base/replay_input.h"

namespace battle {

inline constexpr char kReplayMagic[] = "QSVDReplayFile";
inline constexpr uint32_t kReplayVersion = 0xC0000003u;
inline constexpr size_t kReplayHeaderBytes = 220;
// The header and the round count: an empty replay.
inline constexpr size_t kReplayEmptyBytes = 224;
inline constexpr size_t kReplayRoundStartBytes = 2960;
inline constexpr size_t kReplaySideStartBytes = 1204;
inline constexpr size_t kReplayFighterStartBytes = 136;
// A round with four empty logs: 35 words, four counts, its start block.
inline constexpr size_t kReplayMinRoundBytes = 140 + 16 + kReplayRoundStartBytes;
// A round count this large is refused before anything else is looked at.
inline constexpr uint32_t kReplayRoundCountLimit = 0x1E00000u;
// The system's own words for a replay refused for its size.
inline constexpr char kReplayTooLargeText[] = "リプレイファイルのサイズが大きすぎる";
// The folder the replay files live in, below the save root.
inline constexpr char kReplayFolder[] = "./Replay";

struct ReplayPlayerEntry {
  uint32_t kind = 0;  // nonzero: the computer played the side
  uint32_t chara = 0;
  uint32_t unused = 0;  // not part of the file
  // Low 16 bits the colour number (42 to 49 the custom colours), bits 16
  // to 23 the selection's fourth value.
  uint32_t color_word = 0;
  uint32_t colors[8] = {};
  uint32_t reserved[8] = {};
  bool operator==(const ReplayPlayerEntry&) const = default;
};

struct ReplayHeader {
  char magic[16] = {'Q', 'S', 'V', 'D', 'R', 'e', 'p', 'l', 'a', 'y', 'F', 'i', 'l', 'e', 0, 0};
  uint32_t version = kReplayVersion;
  uint32_t reserved0 = 0;
  // Year, month, day, hour, minute, second of the file's name.
  uint16_t date[6] = {};
  uint32_t reserved1 = 0;
  int32_t winner = -1;  // the side that won the match; -1 undecided
  uint32_t stage = 0;
  uint32_t music = 0;
  // The battle's four start parameters: the CPU level, the damage level,
  // the rounds to win and the timer speed.
  uint32_t rules[4] = {0, 2, 2, 2};
  ReplayPlayerEntry players[2];
  bool operator==(const ReplayHeader&) const = default;
};

// The header's defaults (ReplayHeader{}); ResetInfo puts the date, the
// reserved word after it, winner, stage, music and the rules but the damage
// level back to them.
void ReplayHeader_ResetInfo(ReplayHeader* header);

// The file form of a replay.
std::vector<uint8_t> ReplayFile_Serialize(const ReplayHeader& header, const ReplayInputData& replay);

// Reads a replay's file form. On success the header and the rounds are
// replaced (every read position at 0, the current round 0); on failure both
// stay as they were and `why` (may be null) says what was wrong in words:
// kReplayTooLargeText for a round count at the limit, else which part of the
// file is cut short or damaged. Bytes after the last round are not looked at.
bool ReplayFile_Deserialize(const uint8_t* data, size_t size, ReplayHeader* header, ReplayInputData* replay,
                            std::string* why);

// The quick check of a file's first 20 bytes: 1 a replay file of this
// version, -2 the magic differs (it must end in a NUL within its 16 bytes),
// -3 the version differs.
int32_t ReplayFile_CheckBytes(const uint8_t* data, size_t size);

// The same for a game path below the save root; -1 when it cannot be read.
int32_t ReplayFile_Check(const std::string& game_path);

// Reads a replay file through the game-file layer. False, with `message`
// naming the file and saying why, when it is missing, not a regular file,
// too large or damaged; the header and rounds then stay as they were.
bool ReplayFile_Load(const std::string& game_path, ReplayHeader* header, ReplayInputData* replay,
                     std::string* message);

// Writes a replay file whole (a temporary file renamed over the old one;
// the folder is made when missing). False, with `message` naming the file,
// when it could not be written; an old file of that name is then untouched.
bool ReplayFile_Save(const std::string& game_path, const ReplayHeader& header, const ReplayInputData& replay,
                     std::string* message);

}  // namespace battle
