// The battle's presenter for tests and benchmarks that fight offline. The
// player cards show only in an online battle, so the card drawing it is
// built with counts the calls that reach it and draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "battle_view/battle_presenter.h"
#include "battle_view/player_plate.h"

namespace test_support {

class CountedPlateCards : public battle_view::PlateCardDrawer {
 public:
  void DrawContents(int32_t, bool, int32_t, const gfx::DxTexHandle[battle_view::kPlatePartCount], int32_t) override {
    ++cards;
  }
  void DrawInfoLine(int32_t, const int32_t[3], const std::string&, int32_t, int32_t, int32_t) override { ++lines; }
  int32_t cards = 0;
  int32_t lines = 0;
};

// One presenter for the test program, as the game has one.
inline battle_view::BattleViewPresenter& OfflinePresenter() {
  static CountedPlateCards plate_cards;
  static battle_view::BattleViewPresenter presenter(plate_cards);
  return presenter;
}

}  // namespace test_support
