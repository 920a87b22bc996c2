#include "app/match_end_leave.h"

#include "app/battle_runner.h"
#include "battle/battle_finish.h"
#include "battle/replay_recorder.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "menus/win_demo_scene.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"

namespace app {
namespace {

constexpr int32_t kWinDemoScene = 12;

// The select opens with its cursors on the pair that just fought.
class ShellWinDemoSelectHost : public menus::WinDemoSelectHost {
 public:
  void EnterLastCharacters() override {
    for (int32_t side = 0; side < 2; ++side) selection::CharaSelect_EnterLastCharacter(side);
  }
};

// Versus and the single-player modes end their matches in the win demo;
// training and the lessons leave through their own flow.
bool EndsInWinDemo() {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  return mode >= 0 && mode <= 2 && !core::g_BtlSetting.IsDemo();
}

}  // namespace

void InstallWinDemoHosts() {
  static ShellWinDemoSelectHost host;
  menus::SetWinDemoSelectHost(&host);
}

void LeaveFinishedMatch() {
  if (BattleRunOwnsBattle()) return;
  if (scene::g_SceneControl.scene_no != scene::scene_no::kBattle || core::SceneEntryCode != 0) return;
  if (!battle::BtlRound_IsMatchOver() || !EndsInWinDemo() || battle::ReplayRec_IsPlaying()) return;
  scene::g_SceneControl.scene_no = kWinDemoScene;
  core::SceneEntryCode = 1;
}

}  // namespace app
