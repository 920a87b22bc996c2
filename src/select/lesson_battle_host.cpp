#include "select/lesson_battle_host.h"

#include "audio/bgm_player.h"
#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "cpu/btl_com.h"
#include "scene/scene_step.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/bg_select.h"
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
  return rules_.PickFreeColor(side, wanted);
}

void LessonSelectionHost::SetSelectionPick(int32_t slot, int32_t chara, int32_t color) {
  CharaSelectSlot_SetChara(slot, chara);
  CharaSelectSlot_SetColor(slot, color);
  // The select's own record of the side follows, so that its colour rules
  // (and its next visit) see the fighter the side now has.
  if (slot == 0 || slot == 1) {
    g_CharaSelectPlayer[slot].chara = chara;
    g_CharaSelectPlayer[slot].color = color;
  }
}

int32_t LessonSelectionHost::ResolveFreeColor(int32_t taken_chara, int32_t taken_color, int32_t chara,
                                              int32_t wanted) {
  const TakenColor taken{taken_chara, taken_color};
  return rules_.ResolveFreeColor(&taken, 1, chara, wanted);
}

void LessonSelectionHost::LoadOpponentAi(const std::vector<uint8_t>& text) {
  const int32_t opponent = BtlSetting(battle_).GetMainSide() == 0 ? 1 : 0;
  cpu::CBtlCom* com = cpu::BtlCom_GetSlot(battle_, opponent);
  if (com == nullptr || text.empty()) return;
  com->LoadComFile(core::BattleScript_GetVM(), reinterpret_cast<const char*>(text.data()),
                   static_cast<int32_t>(text.size()));
}

// The lesson's step asks from inside the battle or a menu's frame; the
// change (the now-loading word set) is stored at once, through the
// dispatcher's one store.
void LessonSelectionHost::GoToBattlePreparation() { scene::ApplySceneChange(scene::SceneChange::EnterVsScreen(1, 0)); }

bool LessonStageMusicPanel::Open(int32_t stage, int32_t music, int32_t chara, int32_t priority) {
  CBgSelect& panel = BgSelect();
  panel.theme_chara = chara;
  panel.context = BgSelectContext{};
  panel.Setup(sysdata_, true, false);
  if (stage >= 0) panel.SelectStage(stage);
  if (music != 0) panel.SelectBgm(music, false);
  panel.priority = priority;
  panel.LoadResources();
  panel.SaveSettingsCopy();
  panel.Open();
  return true;
}

int32_t LessonStageMusicPanel::Step(int32_t* stage, int32_t* music) {
  CBgSelect& panel = BgSelect();
  panel.Update();
  if (panel.result == CBgSelect::kRunning) return 0;
  // Marks changed on the panel are saved with the system data.
  panel.CheckSelectionChanged();
  if (panel.result != CBgSelect::kDecided) return -1;
  *stage = panel.decided_stage;
  *music = panel.decided_music;
  return 1;
}

void LessonStageMusicPanel::Draw() { BgSelect().Draw(); }
void LessonStageMusicPanel::Release() { BgSelect().Release(); }

void LessonStageMusicPanel::PlayMusic(int32_t music) {
  if (music <= 0 || music == audio::GetPlayingBgmNo()) return;
  if (audio::LoadBgm(music)) audio::StartBgm();
}

}  // namespace selection
