#include "online/network_session.h"

#include "battle/net_battle.h"
#include "online/online_state.h"

using namespace battle;

namespace online {

int32_t LeaveNetworkSession() {
  if (NetSessionLeaving != 0) return 1;
  NetSessionLeaving = 1;
  NetSessionRunning = 0;
  CloseRollbackSession();
  return 0;
}

bool NetworkSessionLeaving() { return NetSessionLeaving != 0; }

}  // namespace online
