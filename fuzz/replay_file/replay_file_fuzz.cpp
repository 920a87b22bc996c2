// The replay file reader on any bytes. A file it takes writes back to bytes
// that read to the same replay; a file it refuses leaves the replay as it
// was; the quick check never reads past 20 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/base/replay_file.h"

using namespace battle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t check = ReplayFile_CheckBytes(data, size);
  if (check != 1 && check != -2 && check != -3) std::abort();
  if (size > 20 && ReplayFile_CheckBytes(data, 20) != check) std::abort();

  ReplayHeader header;
  header.stage = 12345;
  ReplayInputData replay;
  replay.rounds.resize(1);
  replay.rounds[0].words[0] = 777;
  std::string why;
  if (!ReplayFile_Deserialize(data, size, &header, &replay, &why)) {
    if (why.empty() || header.stage != 12345 || replay.rounds.size() != 1 || replay.rounds[0].words[0] != 777) {
      std::abort();
    }
    return 0;
  }
  // Every run the reader took is one a recording can make.
  for (const ReplayRound& round : replay.rounds) {
    for (const ReplayInputStream& log : round.streams) {
      for (size_t e = 1; e < log.entries.size(); e += 2) {
        if (log.entries[e] == 0 || log.entries[e] > kReplayMaxRun) std::abort();
      }
    }
  }
  const std::vector<uint8_t> out = ReplayFile_Serialize(header, replay);
  if (out.size() > size) std::abort();
  ReplayHeader again_header;
  ReplayInputData again;
  if (!ReplayFile_Deserialize(out.data(), out.size(), &again_header, &again, &why)) std::abort();
  if (!(again_header == header) || ReplayFile_Serialize(again_header, again) != out) std::abort();
  return 0;
}
