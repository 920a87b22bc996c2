#include "select/lesson_battle_host.h"

#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "cpu/btl_com.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/select_colors.h"

namespace selection {

int32_t LessonSelectionHost::SelectionChara(int32_t slot) { return CharaSelectSlot_GetChara(slot); }
int32_t LessonSelectionHost::SelectionColor(int32_t slot) { return CharaSelectSlot_GetColor(slot); }

void LessonSelectionHost::SetSelection(int32_t slot, int32_t kind, int32_t color, int32_t chara, int32_t team) {
  CharaSelectSlot_SetKind(slot, kind);
  CharaSelectSlot_SetColor(slot, color);
  CharaSelectSlot_SetChara(slot, chara);
  CharaSelectSlot_SetInput(slot, 0);
  CharaSelectSlot_SetTeam(slot, team);
}

int32_t LessonSelectionHost::PickFreeColor(int32_t side, int32_t wanted) {
  return selection::PickFreeColor(side, wanted);
}

void LessonSelectionHost::LoadOpponentAi(const std::vector<uint8_t>& text) {
  const int32_t opponent = core::g_BtlSetting.GetMainSide() == 0 ? 1 : 0;
  cpu::CBtlCom* com = cpu::BtlCom_GetSlot(opponent);
  if (com == nullptr || text.empty()) return;
  com->LoadComFile(core::BattleScript_GetVM(), reinterpret_cast<const char*>(text.data()),
                   static_cast<int32_t>(text.size()));
}

void LessonSelectionHost::GoToBattlePreparation() {
  scene::g_SceneControl.ChangeTo(scene::scene_no::kVsScreen);
  scene::g_SceneWords.vs_start_words[0] = 1;
  scene::g_SceneWords.vs_start_words[1] = 0;
}

}  // namespace selection
