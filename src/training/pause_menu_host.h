// Public header of src/training (namespace training): the battle's pause
// menu (training/pause_menu.h) as the battle sees it (battle/battle_hosts.h,
// BtlPauseMenuHost), handed to the battle by the shell. The host opens the
// menu with the battle's request, steps it while the battle is held, hands
// its decision to the battle and carries out the decisions that belong to
// the modes: the replay player's rounds, the replay take-over's recorder,
// the tutorial's lessons and its way out to training and to its menu.
#pragma once

#include "battle/battle_hosts.h"

namespace battle {
struct BattleState;
}

namespace save::sysdata {
struct SysSaveData;
}
namespace replay {
class ReplayHud;
}
namespace tutorial {
class LessonStagePanel;
class TutorialBattleHost;
}

namespace training {

// The shell builds one for its battle and hands it to that battle. The
// lessons it starts
// are set up through `lessons` (the select's records); its lesson menu
// offers the stage and music on `stage_panel`.
class PauseMenuBattleHost : public battle::BtlPauseMenuHost {
 public:
  // A playback left through the menu starts again from the replay's start
  // with `replay_hud`'s seek bar hidden.
  // `sysdata`: the system data the menu's lesson options and setting
  // screens edit.
  PauseMenuBattleHost(battle::BattleState& battle, tutorial::TutorialBattleHost& lessons,
                      tutorial::LessonStagePanel& stage_panel, replay::ReplayHud& replay_hud,
                      save::sysdata::SysSaveData& sysdata)
      : battle_(battle), lessons_(lessons), stage_panel_(stage_panel), replay_hud_(replay_hud), sysdata_(sysdata) {}
  bool OpenPauseMenu(const battle::BattleView& view, int32_t player, int32_t kind, uint32_t flags,
                     const battle::BtlFrameInput& input) override;
  bool PauseMenuOpen() override;
  void UpdatePauseMenu() override;
  bool PauseMenuDecided() override;
  int32_t PauseMenuDecision() override;
  void ClosePauseMenu() override;
  void CarryOutMenuResult(const battle::BattleView& view, int32_t code) override;

 private:
  battle::BattleState& battle_;
  tutorial::TutorialBattleHost& lessons_;
  tutorial::LessonStagePanel& stage_panel_;
  replay::ReplayHud& replay_hud_;
  save::sysdata::SysSaveData& sysdata_;
};

// Decision codes the modes carry out: the lesson actions (game modes 4 and
// 5), the tutorial's ways out, the replay rounds and the take-over.
inline constexpr int32_t kMenuCodeLessonRetry = 7;
inline constexpr int32_t kMenuCodeNextLesson = 8;
inline constexpr int32_t kMenuCodeSelectedLesson = 9;
inline constexpr int32_t kMenuCodeViewDemo = 10;
inline constexpr int32_t kMenuCodeViewLastAttempt = 11;
inline constexpr int32_t kMenuCodeAssistOn = 12;
inline constexpr int32_t kMenuCodeAssistOff = 13;
inline constexpr int32_t kMenuCodeAuthoringOpponent = 26;
inline constexpr int32_t kMenuCodeAuthoringPlayer = 27;
inline constexpr int32_t kMenuCodeLeaveTutorial = 14;
inline constexpr int32_t kMenuCodeTutorialMenu = 15;
inline constexpr int32_t kMenuCodeNextReplayRound = 18;
inline constexpr int32_t kMenuCodePrevReplayRound = 19;
inline constexpr int32_t kMenuCodeTakeOverStart = 20;
inline constexpr int32_t kMenuCodeTakeOverEnd = 21;
inline constexpr int32_t kMenuCodeTakeOverRetry = 22;
inline constexpr int32_t kMenuCodeTakeOverPlusStart = 23;
inline constexpr int32_t kMenuCodeTakeOverPlusEnd = 24;
inline constexpr int32_t kMenuCodeTakeOverPlusRetry = 25;
// The scenes the tutorial's way out goes to.
inline constexpr int32_t kSceneBattlePrep = 15;
inline constexpr int32_t kSceneTutorialMenu = 40;

}  // namespace training
