// Public header of src/app (namespace app): training while the lobby's
// matching search waits, in the running game.
//
// On the lobby's search the training button (the pad's third face button,
// the main menu's quick-training button) leaves the network menu for a
// training battle of the player's fighter; the lobby flow goes on under
// it, stepped after every frame by the training wait, whose search it is.
// The matching screen the flow opens once both players are known takes the
// player's answer as it does over the menu. Once the match is made the
// battle fades out over 12 frames and the game goes to the title, whose
// choice of the next scene hands the player to the match battle (the
// network menu's exit 4) exactly once. A search that stops, comes back
// empty or fails under the training joins the lobby again or ends the
// wait, said on stdout; the training goes on either way. The same steps
// keep a direct match's lobby search going while its fighter is picked on
// the character select. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "netmenu/net_lobby_flow.h"
#include "netmenu/net_training_overlay.h"
#include "netmenu/net_training_wait.h"
#include "netmenu/search_state_line.h"
#include "online/select_link.h"
#include "scene/scene_step.h"

namespace netmenu {
class NetMenuOnline;
}
namespace netwidgets {
struct NetworkWidgetSet;
}

namespace app {

class ShellTrainingWait final : public netmenu::TrainingWaitLink,
                                public netmenu::SearchTrainingLink,
                                public online::SelectSearchLine {
 public:
  ShellTrainingWait() : wait_(*this) {}
  ShellTrainingWait(const ShellTrainingWait&) = delete;
  ShellTrainingWait& operator=(const ShellTrainingWait&) = delete;

  // The network menu's lobby flow, its online side, the menu's loss words,
  // its exit to a match battle and its widget kit (whose texts and window
  // parts the overlay over the training draws; null: nothing is drawn),
  // once the menu is built.
  void Attach(netmenu::NetLobbyFlow* flow, netmenu::NetLobbyLink* lobby, netmenu::NetMenuOnline* online,
              scene::SceneChange (*match_exit)(bool shared_select), netwidgets::NetworkWidgetSet* widgets);

  // The search asks: the training button pushed this frame.
  bool TrainingAsked() override;
  // The menu's exit to the training: the battle made of the player's
  // fighter against the same fighter, the wait begun.
  bool Begin();
  // After each frame: the wait stepped; the change to the title on the
  // frame the battle has faded out for the match.
  scene::SceneChange AfterFrame();
  // The title's hand-over: the match battle once the wait faded out for
  // it, Stay otherwise.
  scene::SceneChange HandOver();

  const netmenu::NetTrainingWait& wait() const { return wait_; }
  // Over the character select: a direct match's search state line while
  // its fighter is picked (the turning mark while it searches, the still
  // one once its search failed there).
  void DrawOverSelect() override;
  // From the battle's draw: the match window, the matching screen and the
  // fade over the training while the wait runs.
  void DrawOverlay();
  // Over the versus screen the training passes through: a direct match's
  // search state line while the wait runs.
  void DrawOverVsScreen();

  // What the wait drives.
  bool SessionLost() override;
  bool NetworkLost() override;
  bool StorefrontLost() override;
  int32_t StepSearch() override;
  int32_t SearchFailKind() override;
  int32_t SearchDialogId() override;
  void TearDownSearch() override;
  int32_t PollStopped() override;
  bool RestartSearch() override;
  void LeaveSession() override;
  bool TrainingPaused() override;
  void RequestTrainingPause(bool on) override;
  void PlaySound(int32_t element) override;
  void ResetMatchingScreen() override;
  void OpenPrompt() override;
  void OpenSearchMessage(int32_t dialog_id) override;
  void ClosePrompt() override;

 private:
  // A direct match's search state line, said on stdout (by where it shows)
  // when it changes from the row `said` keeps.
  void DrawSearchLine(bool searching, const char* where, int32_t* said);
  // The wait back to off, its window and words with it; GiveUp also
  // tears its search down first.
  void EndWait();
  void GiveUp();
  // The wait runs and its search is a direct match's, searching or not.
  bool ShowsSearchLine(bool* searching) const;

  netmenu::NetTrainingWait wait_;
  std::unique_ptr<netmenu::TrainingWaitOverlay> overlay_;
  std::unique_ptr<netmenu::SearchStateLine> line_;
  netmenu::NetLobbyFlow* flow_ = nullptr;
  netmenu::NetLobbyLink* lobby_ = nullptr;
  netmenu::NetMenuOnline* online_ = nullptr;
  scene::SceneChange (*match_exit_)(bool shared_select) = nullptr;
  scene::MenuInput input_;
  bool left_ = false;
  int32_t said_state_ = 0;
  bool pause_asked_ = false;
  // The search line's row said last over the select or the training, and
  // over the versus screen (-1: none yet).
  int32_t said_line_ = -1;
  int32_t said_vs_line_ = -1;
};

// The one the network menu, the frame loop and the title's host share.
ShellTrainingWait& ShellTraining();

}  // namespace app
