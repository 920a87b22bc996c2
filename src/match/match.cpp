#include "match/match.h"

#include "battle/input/chara_input.h"
#include "input/pad_input.h"
#include "online/net_result.h"
#include "online/network_services.h"
#include "online/online_state.h"
#include "battle/view.h"

using namespace input;
using namespace battle;

namespace match {

bool IsOnlineBattle() { return false; }
void UpdateOnlineTiming() {}
void UpdateNetworkConnection(online::NetworkServices& services) { services.UpdateNetworkConnection(); }

void UpdateNetworkSession(const battle::BattleView& battle) {
  // A matchmaking battle: the local player may put the frame-delay notice
  // away by holding any button. The next online battle shows it again.
  if (online::NetOnlineFlag == 0) {
    const online::DelayNoticeHide& hide = online::GetDelayNoticeHide();
    if (hide.hidden != 0 || hide.held_frames != 0) online::ResetDelayNoticeHide();
    return;
  }
  if (online::NetOnlineMode != 1 || online::NetLocalSide < 0) return;
  CPadSnapshot pad;
  pad.ReadPlayerPad(online::NetLocalSide, 0);
  const int32_t delay = battle.InputDelay();
  online::UpdateDelayNoticeHide(delay, delay, pad.TestButtons(0xFFFFFFFFu, 0));
}

}  // namespace match
