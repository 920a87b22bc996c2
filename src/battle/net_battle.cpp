#include "battle/net_battle.h"

void NetBattle_Idle() {}
int32_t NetBattle_AddAndSyncInput() { return 0; }
void NetBattle_LeaveSession(int32_t) {}
