/*
 * Carries a finished battle over to whatever follows it. When a versus match is over, the
 * per-frame check copies the result out of the battle and switches to scene 12 by writing the
 * scene number and entry code itself. The registered scene object sees that entry code on its next
 * update, steps the end-of-match flow until it returns an exit code, fades to black and changes to
 * the scene the code selects. The copied result is what links the two halves, so it is filled in
 * before the scene is entered.
 */
#include "app/win_demo_stand_in.h"

#include <cstdio>
#include <string>

#include "app/battle_runner.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/replay_recorder.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "menus/vs_end_flow.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "select/battle_slot_list.h"

namespace app {
namespace {

constexpr int32_t kWinDemoScene = 12;
constexpr int32_t kWinDemoTimeAttackResult = 7, kWinDemoScoreAttackResult = 8, kWinDemoSurvivalResult = 9;
constexpr int32_t kWinDemoFadeFrames = 30;
constexpr uint32_t kWinDemoBackColour = 0xFF141828u;

// What the battle left for the scene after it, taken before it is freed.
struct FinishedBattle {
  // Set when a versus battle leaves and cleared when the flow takes the record, so one result
  // opens the menu once.
  bool versus = false;
  menus::VsEndFlowStart start;
};
FinishedBattle g_win_demo_finished;

bool IsVersusMatch() {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  return (mode == 1 || mode == 2) && !core::g_BtlSetting.IsDemo();
}

void ReleaseBattleScene() {
  if (scene::SceneObject* battle = scene::RegisteredScene(scene::scene_no::kBattle)) battle->Release();
}

class WinDemoStandIn : public scene::SceneObject {
 public:
  int32_t Update() override {
    // The object is static and reused, so the entry code marks each new entry; clearing it keeps
    // Begin from running again on the next frame.
    if (core::SceneEntryCode != 0) {
      core::SceneEntryCode = 0;
      Begin();
    }
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kWinDemoBackColour, kWinDemoBackColour, kWinDemoBackColour, kWinDemoBackColour, 1, 1);
    // Either Begin has already asked for another scene or the fade is over; just the backdrop is
    // drawn until the change happens.
    if (!running_) return 1;
    if (exit_code_ == menus::kVsExitRunning) {
      exit_code_ = flow_.Step();
      flow_.Draw();
      return 1;
    }
    // A short fade to black before the next scene.
    ++fade_;
    // The alpha goes in the top byte: frame 15 of 30 gives 15 * 255 / 30 = 127, frame 30 gives
    // 255, which is full black.
    const uint32_t black = static_cast<uint32_t>(fade_ * 255 / kWinDemoFadeFrames) << 24;
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, black, black, black, black, 1000, 1);
    if (fade_ < kWinDemoFadeFrames) return 1;
    // Cleared before leaving, so a further update cannot ask for the scene change twice.
    running_ = false;
    Leave();
    return 1;
  }

 private:
  void Begin() {
    running_ = false;
    exit_code_ = menus::kVsExitRunning;
    fade_ = 0;
    if (!reported_) {
      std::fprintf(stderr, "scene %d: The win demo is not built yet; the end-of-match menu follows a versus match\n",
                   kWinDemoScene);
      reported_ = true;
    }
    if (g_win_demo_finished.versus && IsVersusMatch()) {
      g_win_demo_finished.versus = false;
      flow_.Begin(g_win_demo_finished.start);
      running_ = true;
      return;
    }
    // Without a versus result the battle is released at once; on the versus path that waits until
    // Leave.
    ReleaseBattleScene();
    switch (core::g_BtlSetting.single_play_kind) {
      case core::kSinglePlayScoreAttack: scene::g_SceneControl.ChangeTo(kWinDemoScoreAttackResult); return;
      case core::kSinglePlayTimeAttack: scene::g_SceneControl.ChangeTo(kWinDemoTimeAttackResult); return;
      case core::kSinglePlaySurvival: scene::g_SceneControl.ChangeTo(kWinDemoSurvivalResult); return;
      default: scene::g_SceneControl.ChangeToTitle(1); return;
    }
  }

  void Leave() {
    ReleaseBattleScene();
    scene::SceneControl& sc = scene::g_SceneControl;
    switch (exit_code_) {
      case menus::kVsExitRematch:
        // The selection records still hold the pair, its colours and stage.
        sc.ChangeTo(scene::scene_no::kVsScreen);
        scene::g_SceneWords.vs_start_words[0] = 0;
        scene::g_SceneWords.vs_start_words[1] = 0;
        break;
      case menus::kVsExitCharaSelect:
        // The select opens with its cursors on the pair that just fought.
        for (int32_t side = 0; side < 2; ++side) selection::CharaSelect_EnterLastCharacter(side);
        sc.ChangeTo(scene::scene_no::kCharaSelect);
        break;
      default:
        sc.ChangeTo(scene::scene_no::kMainMenu);
        break;
    }
  }

  menus::CVsEndFlow flow_;
  bool running_ = false;
  bool reported_ = false;
  int32_t exit_code_ = menus::kVsExitRunning;
  int32_t fade_ = 0;
};

}  // namespace

void InstallWinDemoStandIn() {
  static WinDemoStandIn stand_in;
  // The object is a function-local static, so the registered pointer stays valid after this
  // returns.
  if (scene::RegisteredScene(kWinDemoScene) == nullptr) scene::RegisterScene(kWinDemoScene, &stand_in);
}

void LeaveFinishedVersusBattle() {
  if (BattleRunOwnsBattle()) return;
  // A nonzero entry code means a scene entry is still pending, so the match state is not judged
  // yet.
  if (scene::g_SceneControl.scene_no != scene::scene_no::kBattle || core::SceneEntryCode != 0) return;
  if (!battle::BtlRound_IsMatchOver() || !IsVersusMatch() || battle::ReplayRec_IsPlaying()) return;
  const battle::BtlResultRecord& r = battle::BtlResult_Get();
  FinishedBattle& f = g_win_demo_finished;
  f.versus = true;
  f.start = menus::VsEndFlowStart{};
  // A value other than side 0 or 1 is passed on as -1, so 2 becomes -1.
  f.start.winner = r.winner == 0 || r.winner == 1 ? r.winner : -1;
  for (int32_t side = 0; side < 2; ++side) f.start.computer[side] = r.side_flag[side] != 0;
  f.start.can_save = battle::ReplayRec_IsRecording();
  scene::g_SceneControl.scene_no = kWinDemoScene;
  core::SceneEntryCode = 1;
}

}  // namespace app
