#include "save/player_result.h"

#include "online/online_state.h"

int32_t PlayerRecord_GetCounter(const CPlayerResult& record, int32_t index) {
  if (index < 0 || index >= CPlayerResult::kCounterCount) return 0;
  const uint8_t* at = record.counters + 4 * index;
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

const std::string& PlayerRecord_GetDisplayName(CPlayerResult* record) {
  if (online::NetOnlineFlag != 0 || record->name_refresh != 0) {
    record->display_name = record->persona_name;
    record->name_refresh = 0;
  }
  return record->display_name;
}

PlayerRecordName PlayerRecord_GetNameIfKind2(const CPlayerResult& record) {
  return PlayerRecordName{record.kind == 2 ? record.name : std::string(), record.kind};
}

namespace save {

bool UsesPlayerResults() { return false; }

void SavePlayerResult(int32_t /*side*/) {}

}  // namespace save
