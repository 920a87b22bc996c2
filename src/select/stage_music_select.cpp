/*
 * Runs the shared stage and music panel for the character select and turns its outcome into a
 * stage number and the music the battle's scripts read. Start sets the panel up with the music
 * remembered for the current mode group, each Step hands it one frame of input and reports 0 while
 * it runs, 1 when decided and -1 otherwise, and the step that ends the panel also releases it.
 * Start therefore has to come before Step.
 */
#include "select/stage_music_select.h"

#include "battle/battle_choices.h"
#include "core/battle_setting.h"
#include "select/bg_select.h"
#include "battle/battle_state.h"

namespace selection {

namespace {

constexpr int32_t kSkillTrainingMode = 5;

}  // namespace

int32_t StageMusicSelect::MusicGroup() {
  const core::CBtlSetting& s = core::g_BtlSetting;
  if (s.IsTraining()) return 0;
  return s.GetGameMode() == kSkillTrainingMode ? 1 : 2;
}

int32_t StageMusicSelect::RememberedMusicEntry(int32_t group) const {
  return group >= 0 && group < 3 ? remembered_[group] : -1;
}

void StageMusicSelect::Reset() { remembered_[0] = remembered_[1] = remembered_[2] = -1; }

void StageMusicSelect::Start(int32_t chara) {
  CBgSelect& panel = BgSelect();
  panel.theme_chara = chara;
  panel.context = BgSelectContext{};
  panel.Setup(sysdata_, false, false);
  panel.SelectBgm(remembered_[MusicGroup()], false);
  panel.external_input = true;
  // Over the select's grid and side panels, under its banner and fade.
  panel.priority = kStageSelectPriority;
  panel.LoadResources();
  panel.SaveSettingsCopy();
  panel.Open();
  // Cleared at the start, so a panel left without a decision leaves no music from an earlier
  // visit.
  carried_.BtlChoices.select_bgm = -1;
}

int32_t StageMusicSelect::Step(int32_t direction, bool decide, bool cancel, int32_t* stage) {
  CBgSelect& panel = BgSelect();
  panel.external_direction = direction;
  panel.external_decide = decide;
  panel.external_cancel = cancel;
  panel.Update();
  if (panel.result == CBgSelect::kRunning) return 0;
  const bool decided = panel.result == CBgSelect::kDecided;
  // Marks changed on the panel are saved with the system data.
  panel.CheckSelectionChanged();
  if (decided) {
    *stage = panel.decided_stage;
    // The scripts' selected music: -1 when the character's theme was chosen.
    carried_.BtlChoices.select_bgm = panel.theme_flag ? -1 : panel.decided_music;
    if (!panel.music.empty()) {
      // The remainder keeps the index inside the list: cursor 12 over 10 entries reads entry 2.
      const size_t at = static_cast<size_t>(panel.music_cursor) % panel.music.size();
      remembered_[MusicGroup()] = panel.music[at].number;
    }
  }
  panel.Release();
  return decided ? 1 : -1;
}

void StageMusicSelect::Draw() { BgSelect().Draw(); }

}  // namespace selection
