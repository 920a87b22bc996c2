// The battle's presenter for tests and benchmarks that fight offline. The
// player cards show only in an online battle, so the card drawing it is
// built with counts the calls that reach it and draws nothing; no talk runs
// over these battles.
#pragma once

#include <cstdint>
#include <string>

#include "battle_view/battle_presenter.h"
#include "replay/replay_hud.h"
#include "battle_view/player_plate.h"
#include "gfx/stage_sprite.h"
#include "tutorial/message_text.h"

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

class NoTalkWords : public gfx::TalkWordsSource {
 public:
  const gfx::TalkControllerWords* ActiveTalkWords() const override { return nullptr; }
};

// One presenter for the test program, as the game has one.
inline battle_view::BattleViewPresenter& OfflinePresenter() {
  static CountedPlateCards plate_cards;
  static const NoTalkWords no_talk;
  static replay::ReplayHud replay_hud;
  static battle_view::BattleViewPresenter presenter(plate_cards, no_talk, tutorial::ScreenMessageTextOps(), replay_hud);
  return presenter;
}

}  // namespace test_support
