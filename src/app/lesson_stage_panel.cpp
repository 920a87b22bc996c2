#include "app/lesson_stage_panel.h"

#include <cstdint>

#include "audio/bgm_player.h"
#include "select/bg_select.h"
#include "tutorial/lesson_battle_setup.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "vs_screen/battle_prep.h"

namespace app {

namespace {

using selection::BgSelect;
using selection::CBgSelect;

// The select's panel in its free layout (no time limit, cancel allowed),
// read from the players' pads as in the select.
class SelectStagePanel : public tutorial::LessonStagePanel {
 public:
  bool Open(int32_t stage, int32_t music, int32_t chara, int32_t priority) override {
    CBgSelect& panel = BgSelect();
    panel.theme_chara = chara;
    panel.context = selection::BgSelectContext{};
    panel.Setup(true, false);
    if (stage >= 0) panel.SelectStage(stage);
    if (music != 0) panel.SelectBgm(music, false);
    panel.priority = priority;
    panel.LoadResources();
    panel.SaveSettingsCopy();
    panel.Open();
    return true;
  }
  int32_t Step(int32_t* stage, int32_t* music) override {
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
  void Draw() override { BgSelect().Draw(); }
  void Release() override { BgSelect().Release(); }
  void PlayMusic(int32_t music) override {
    if (music <= 0 || music == audio::GetPlayingBgmNo()) return;
    if (audio::LoadBgm(music)) audio::StartBgm();
  }
};

}  // namespace

void InstallLessonStagePanel() {
  static SelectStagePanel panel;
  tutorial::TutorialMenu_SetStagePanel(&panel);
}

void LessonMenuBattleStart::Begin() {
  tutorial::TutorialLesson_Begin();
  tutorial::Tutorial_SetupBattle(lessons_, 1);
}

bool LessonMenuBattleStart::StageAndMusic(int32_t* stage, int32_t* music) {
  const tutorial::LessonStageChoice& choice = tutorial::TutorialMenu_StageChoice();
  if (choice.stage < 0 && choice.music == 0) return false;
  if (choice.stage >= 0) *stage = choice.stage;
  *music = choice.music;
  return true;
}

}  // namespace app
