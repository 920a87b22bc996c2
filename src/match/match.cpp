#include "match/match.h"

namespace match {

bool IsOnlineBattle() { return false; }
void UpdateOnlineTiming() {}
void UpdateNetworkConnection() {}
void UpdateNetworkSession() {}

}  // namespace match
