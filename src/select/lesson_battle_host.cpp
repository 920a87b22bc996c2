#include "select/lesson_battle_host.h"

#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "cpu/btl_com.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/select_colors.h"
#include "tutorial/lesson_battle_setup.h"

namespace selection {

namespace {

class LessonBattleHost : public tutorial::TutorialBattleHost {
 public:
  int32_t SelectionChara(int32_t slot) override { return CharaSelectSlot_GetChara(slot); }
  int32_t SelectionColor(int32_t slot) override { return CharaSelectSlot_GetColor(slot); }
  void SetSelection(int32_t slot, int32_t kind, int32_t color, int32_t chara, int32_t team) override {
    CharaSelectSlot_SetKind(slot, kind);
    CharaSelectSlot_SetColor(slot, color);
    CharaSelectSlot_SetChara(slot, chara);
    CharaSelectSlot_SetInput(slot, 0);
    CharaSelectSlot_SetTeam(slot, team);
  }
  int32_t PickFreeColor(int32_t side, int32_t wanted) override { return selection::PickFreeColor(side, wanted); }
  void LoadOpponentAi(const std::vector<uint8_t>& text) override {
    const int32_t opponent = core::g_BtlSetting.GetMainSide() == 0 ? 1 : 0;
    cpu::CBtlCom* com = cpu::BtlCom_GetSlot(opponent);
    if (com == nullptr || text.empty()) return;
    com->LoadComFile(core::BattleScript_GetVM(), reinterpret_cast<const char*>(text.data()),
                     static_cast<int32_t>(text.size()));
  }
  void GoToBattlePreparation() override {
    scene::g_SceneControl.ChangeTo(scene::scene_no::kVsScreen);
    scene::g_SceneWords.vs_start_words[0] = 1;
    scene::g_SceneWords.vs_start_words[1] = 0;
  }
};

}  // namespace

void InstallLessonBattleHost() {
  static LessonBattleHost host;
  tutorial::Tutorial_SetBattleHost(&host);
}

}  // namespace selection
