/*
 * Writes a finished match out as a new replay file. The save dates a copy of the header,
 * serializes it with the inputs, makes the folder, builds a name from the same time, and then
 * tries that name and its numbered variants. Nothing here tests beforehand whether a name is free:
 * the result of the create call decides, so the bytes are ready before the first try.
 */
#include "replay/replay_file_save.h"

#include <ctime>
#include <filesystem>
#include <vector>

#include "battle/battle_setup.h"
#include "core/mode_words.h"
#include "core/save_file.h"

namespace replay {

ReplayNameTime ReplayName_Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ReplayNameTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string ReplayName_ForMatch(const battle::ReplayHeader& header, const ReplayNameTime& time, const char* ini_path) {
  ReplayNameSides sides;
  for (int32_t side = 0; side < 2; ++side) {
    const uint32_t chara = header.players[side].chara;
    // The header's index is unsigned but the name table takes a signed one, so values above
    // 0x7FFFFFFF are turned away before the cast could make them negative.
    const char* name = chara <= 0x7FFFFFFFu ? battle::BtlCharaTbl_GetName(static_cast<int32_t>(chara)) : nullptr;
    // An unknown character names nothing.
    sides.names[side] = name != nullptr ? name : "";
  }
  sides.local_side = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
  return ReplayName_Expand(ReplayName_Pattern(ini_path), sides, time);
}

std::string ReplayName_WithSuffix(const std::string& name, int32_t n) {
  const size_t dot = name.find_last_of('.');
  // A leading dot starts no extension.
  const size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
  // For "a.rep" and 2 the stem is "a" and the tail "_2.rep"; without an extension the number goes
  // at the very end.
  std::string stem = name.substr(0, split);
  const std::string tail = "_" + std::to_string(n) + name.substr(split);
  if (stem.size() + tail.size() > kReplayNameMax) {
    // stem[cut] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx) the
    // cut lies inside a character, so it moves back to the lead byte and the character goes whole.
    size_t cut = kReplayNameMax > tail.size() ? kReplayNameMax - tail.size() : 0;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + tail;
}

bool ReplayFile_SaveMatch(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                          bool recording_stopped, const ReplayNameTime& time, std::string* game_path,
                          std::string* message, const char* ini_path) {
  std::string said;
  std::string& out = message != nullptr ? *message : said;
  if (recording_stopped) {
    out = "the recording was stopped for length: the replay file would not hold the whole match";
    return false;
  }
  battle::ReplayHeader dated = header;
  const int32_t words[6] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
  for (int32_t i = 0; i < 6; ++i) dated.date[i] = static_cast<uint16_t>(words[i]);
  const std::vector<uint8_t> bytes = battle::ReplayFile_Serialize(dated, replay);
  const std::string folder = std::string(battle::kReplayFolder);
  const std::string host_folder = core::ResolveSavePath(folder);
  if (!core::CreateHostFolders(host_folder)) {
    out = folder + ": the replay folder could not be made";
    return false;
  }
  const std::string name = ReplayName_ForMatch(header, time, ini_path);
  for (int32_t n = 1; n <= kReplayFileNameTries; ++n) {
    const std::string tried = folder + "/" + (n == 1 ? name : ReplayName_WithSuffix(name, n));
    const core::NewHostFile made = core::CreateHostFileNew(core::ResolveSavePath(tried), bytes.data(), bytes.size());
    if (made == core::NewHostFile::kWritten) {
      if (game_path != nullptr) *game_path = tried;
      return true;
    }
    // A write failure ends the tries at once; only a result that is neither written nor failed
    // goes on to the next number.
    if (made == core::NewHostFile::kFailed) {
      out = tried + ": could not be written";
      return false;
    }
  }
  out = folder + "/" + name + ": that name and its next " + std::to_string(kReplayFileNameTries - 1) +
        " numbered names are taken";
  return false;
}

}  // namespace replay
