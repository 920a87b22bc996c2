// The side timers on screen: while a side's credit status line waits for a
// challenger (state 1), its play-time countdown shows at the top of its half
// of the screen as "Time mm:ss" (yellow, red while sped up) with an optional
// label after it, centred on x 320 (side 0) or 960 (side 1).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/side_timer.h"
#include "battle/view.h"
#include "scene/scene_procedures.h"

namespace battle {
struct BtlCarriedRecords;
}
namespace gfx {
class CDrawList;
}

namespace battle_view {

inline constexpr int32_t kSideTimerPriority = 999;
inline constexpr uint32_t kSideTimerNameColour = 0xFF00C8FFu;

// Draws the timer of the record's side with the battle's text font when
// status_state is 1; `label` (empty: none) follows two blanks after the time
// in `label_colour` (the profile name's light blue for label mode 1, else
// white). True when drawn. List null: the default draw list.
bool SideTimer_Draw(gfx::CDrawList* list, const battle::SideTimer& timer, int32_t status_state, const std::string& label,
                    uint32_t label_colour);

// Whether the battle shows `side`'s timer at all: only the arcade-style
// training runs a side timer in a battle (the waiting side's, the one that is
// not the player's, while it is active). Every other battle leaves the top
// of the screen to the head-up display and the menus over it; the status
// line is in its playing state there too, so it alone cannot tell. The
// mode, the player's side and the timer are those of the battle drawn.
bool SideTimer_IsShownInBattle(const battle::BattleView& battle, int32_t side);

// The arcade-style training's play time as the scene dispatcher asks for it:
// the active player's timer counts in every scene once the timed training
// started it, read from the player's pads. The battle's presenter draws both
// timers over the battle; in the other scenes the active player's is drawn
// here. The waiting character's text beside it is not built yet. The shell
// builds one and hands it to the dispatcher.
// The timers of the sides' team records as the battle carries them
// (`carried`, outliving the provider).
class SceneSideTimers : public scene::SceneSideTimerProvider {
 public:
  explicit SceneSideTimers(battle::BtlCarriedRecords& carried) : carried_(carried) {}
  bool IsEnabled(int32_t player) override;
  void Update(int32_t player) override;
  int32_t Value(int32_t player) override;
  void DrawWaitingCharaText() override;
  void Draw(int32_t player) override;

 private:
  battle::BtlCarriedRecords& carried_;
};

}  // namespace battle_view
