#include "training/net_input_display.h"

namespace training {

namespace {

constexpr int32_t kSideListing = 1;

}  // namespace

void CNetworkInputDisplay::ClearRings() {
  // Twice, as the display is cleared wherever it is handed over: a ring
  // is never left half emptied.
  for (int32_t pass = 0; pass < 2; ++pass) {
    disp_.ClearEntries(0);
    disp_.ClearEntries(1);
  }
}

void CNetworkInputDisplay::Setup(battle::PLAYER_DATA* first, battle::PLAYER_DATA* second) {
  ClearRings();
  disp_.active = 1;
  disp_.SetChara(0, first);
  disp_.SetChara(1, second);
  disp_.side[0].mode = kSideListing;
  disp_.side[1].mode = kSideListing;
}

}  // namespace training
