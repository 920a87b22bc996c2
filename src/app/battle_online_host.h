// The online flows as the battle process sees them: the shell hands this
// host to the battle in its host set so that a battle frame reaches
// the overlays, the room's notices and the network upkeep at its fixed
// points without naming the online flows, which sit beside it and use it.
// It lives in the shell, not in src/online: its calls reach the network
// menu's overlays and the training's network wait, which sit above the
// online layer.
#pragma once

#include "battle/battle_proc.h"

namespace app {

class OnlineBattleHost : public battle::BtlOnlineHost {
 public:
  bool NetHoldRequested(const battle::BattleView& view) override;
  void PrepareBattle() override;
  void ClearPingTable() override;
  void DrawPingStatus(const battle::BattleView& view) override;
  void DrawDelayNotice(const battle::BattleView& view) override;
  void DrawWaitOverlays() override;
  void RoomInputDisplay(bool update, bool draw) override;
  void RoomNotices() override;
  void NetworkUpkeep() override;
  void LeaveNetworkSession(int32_t reason) override;
  // The online flows keep no network status of a battle's: its images
  // carry no block 23.
  bool KeepsNetworkStatus() const override { return false; }
  int32_t SaveNetworkStatus(uint8_t* /*out*/, size_t /*room*/) const override { return 0; }
  int32_t LoadNetworkStatus(const uint8_t* /*in*/, size_t /*available*/) override { return 0; }
  int32_t CheckNetworkStatus(const uint8_t* /*in*/, size_t /*available*/) const override { return 0; }
};

// The one host the shell hands in.
OnlineBattleHost& BattleOnlineHost();

}  // namespace app
