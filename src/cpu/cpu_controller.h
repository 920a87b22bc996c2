// Public header of src/cpu (namespace cpu).
// The CPU opponent as the battle sees it: the battle's input step asks it
// what a computer-controlled fighter presses (right after that fighter's
// input record was handed the frame), the hit resolution asks it whether the
// fighter guards and tells it what attacks did. It plays in the battle it is
// built for, whose words it reads (the round call, the route stage, the
// lesson's level) and whose status stack it stands its fighter on: the
// shell builds it once at start-up for its battle and puts it in that
// battle's host set. It writes the CPU block of the battle state image.
#pragma once

#include <cstdint>

#include "battle/input/chara_input.h"
#include "battle/view.h"

namespace battle {
struct BattleState;
}

namespace cpu {

class CpuController : public battle::CpuInputSource {
 public:
  explicit CpuController(battle::BattleState& battle) : battle_(&battle) {}
  void Think(battle::PLAYER_DATA* body, int32_t* direction, int32_t* buttons) override;
  bool WantsGuard(const battle::CHARA_DATA* body) override;
  bool FilterGuard(const battle::CHARA_DATA* body, const battle::CHARA_DATA* attacker) override;
  void AttackReached(const battle::CHARA_DATA* body, int32_t outcome) override;
  void AttackContact(const battle::CHARA_DATA* body, int32_t bits) override;
  void RoundStart(battle::PLAYER_DATA* body) override;
  void ClearRecord(int32_t slot) override;
  // The CPU block of the battle state image (BtlCom_SaveState and its
  // fellows).
  bool KeepsRecords() const override { return true; }
  int32_t SaveRecords(uint8_t* out, size_t room) const override;
  int32_t LoadRecords(const uint8_t* in, size_t available) override;
  int32_t CheckRecords(const uint8_t* in, size_t available) const override;

 private:
  battle::BattleState* battle_;
};

// The CPU level the readers play at: the battle settings' level for the
// running mode (BtlSetting_GetCpuLevel) unless the shell fixes one (0 easiest
// to 4 hardest; the battle runner's --cpu-level), or in a lesson the level
// its stance names in `battle`. A negative level goes back to the settings.
void Cpu_SetLevel(int32_t level);
int32_t Cpu_GetLevel(const battle::BattleView& battle);

}  // namespace cpu
