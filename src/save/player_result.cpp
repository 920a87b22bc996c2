#include "save/player_result.h"

namespace save {

bool UsesPlayerResults() { return false; }

void SavePlayerResult(int32_t /*side*/) {}

}  // namespace save
