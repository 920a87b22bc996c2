#include "app/shell_training_wait.h"

#include <cstdio>

#include "app/shell_net_session.h"
#include "app/linked_battle.h"
#include "app/process_state.h"
#include "battle/view.h"
#include "audio/se_manager.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "input/pad_input.h"
#include "menus/title_scene.h"
#include "netmenu/network_menu.h"
#include "netwidgets/net_widget_set.h"
#include "online/network_dialog.h"
#include "online/online_state.h"
#include "scene/scene_control.h"
#include "select/fighter_load.h"
#include "select/select_helpers.h"
#include "training/net_training_wait.h"
#include "training/training_control.h"

namespace app {

namespace {

using netmenu::NetLobbyFlow;
using netmenu::NetTrainingWait;

constexpr int32_t kWaitTrainingGameMode = 3;
// The fail kind the wait takes for a search that stopped by itself (the
// flow back on its panel): joined again, nothing said.
constexpr int32_t kWaitStoppedFailKind = 8;
// The battle's hold kind while it is paused.
constexpr int32_t kWaitPausedHoldKind = 100;

// The pad of the local player as the wait reads it: any pad, as the menus
// read them (the training's own pads are the battle's).
netmenu::TrainingWaitPad ReadWaitPad() {
  input::CPadSnapshot s;
  s.ReadAllPadsPlain();
  netmenu::TrainingWaitPad pad;
  pad.touched = s.Direction() != input::DirByte(input::kEmptyDirWord, 0);
  for (int32_t b = 0; b < input::kPadButtons; ++b) {
    if (b != input::kPadStart && (s.buttons[b] & input::kPadHeld) != 0) pad.touched = true;
    if ((s.buttons[b] & input::kPadPushed) != 0) pad.pushed = true;
  }
  return pad;
}

void SayTrainingWait(const char* line) {
  std::printf("training wait: %s\n", line);
  std::fflush(stdout);
}

}  // namespace

void ShellTrainingWait::Attach(netmenu::NetLobbyFlow* flow, netmenu::NetLobbyLink* lobby, netmenu::NetMenuOnline* online,
                               scene::SceneChange (*match_exit)(bool shared_select), netwidgets::NetworkWidgetSet* widgets) {
  flow_ = flow;
  lobby_ = lobby;
  online_ = online;
  match_exit_ = match_exit;
  overlay_.reset();
  line_.reset();
  if (widgets == nullptr) return;
  overlay_ = std::make_unique<netmenu::TrainingWaitOverlay>(widgets->text, widgets->resources, widgets->textCells);
  line_ = std::make_unique<netmenu::SearchStateLine>(widgets->text, widgets->csvTables, widgets->resources);
  if (lobby_ != nullptr) lobby_->Dialog().set_notice_text(&widgets->text);
}

ShellTrainingWait& ShellTraining() {
  static ShellTrainingWait wait;
  return wait;
}

void ShellTrainingWait::DrawSearchLine(bool searching, const char* where, int32_t* said) {
  netmenu::SearchStateWords words;
  words.direct_match = true;
  words.match_type = flow_->option() != 0 ? 1 : 2;
  words.searching = searching;
  line_->Draw(words);
  const netmenu::SearchStateChoice choice = netmenu::ChooseSearchStateLine(words);
  if (choice.row == *said) return;
  *said = choice.row;
  std::printf("%s: the search line reads \"%s\"%s\n", where, line_->Text(choice.row),
              choice.searching ? " by the turning mark" : " by the still mark");
  std::fflush(stdout);
}

void ShellTrainingWait::DrawOverSelect() {
  if (line_ == nullptr || flow_ == nullptr || !flow_->leaves_for_pick()) {
    said_line_ = -1;
    return;
  }
  DrawSearchLine(flow_->searches_under_pick(), "character select", &said_line_);
}

bool ShellTrainingWait::TrainingAsked() {
  input::CPadSnapshot s;
  s.ReadAllPadsPlain();
  return (s.buttons[input::kPadFaceX] & input::kPadPushed) != 0;
}

bool ShellTrainingWait::Begin() {
  if (flow_ == nullptr || lobby_ == nullptr) {
    std::fprintf(stderr, "training wait: there is no lobby search to wait for\n");
    return false;
  }
  const MenuMatchPick pick = ShellMenuMatchPick();
  const char* name = selection::CharaTable_GetName(pick.chara);
  if (name == nullptr) {
    std::fprintf(stderr, "training wait: there is no fighter to train with; the search is given up\n");
    lobby_->ResetNetworkSession();
    lobby_->LeaveNetworkSession();
    return false;
  }
  core::g_BtlSetting.SetGameMode(kWaitTrainingGameMode);
  battle::BtlSetup_MakeStartParam();
  // The player's fighter against itself in another colour, on the stage
  // select's first stage.
  selection::SetQuickBattleCpuSides(0);
  selection::SetUpQuickBattleSelection(name, name, pick.colour, pick.colour == 0 ? 1 : 0);
  const int32_t stage = battle::BtlBg_GetSelectCount() > 1 ? battle::BtlBg_GetSelectIndex(1) : -1;
  if (stage >= 0) battle::BtlBg_SetSelected(stage);
  wait_.Reset();
  wait_.Start();
  wait_.Restart();
  // The training menu offers the search's own exit while the wait runs.
  online::g_NetTrainingWait.on = 1;
  training::WaitWords().match_kind = flow_->option() != 0 ? battle::kNetMatchRanked : battle::kNetMatchCasual;
  training::WaitWords().menu_left_search = 0;
  left_ = false;
  said_state_ = wait_.state();
  said_line_ = -1;
  said_vs_line_ = -1;
  std::printf("training wait: the %s search goes on under a training battle of %s\n",
              flow_->option() != 0 ? "ranked" : "casual", name);
  std::fflush(stdout);
  return true;
}

scene::SceneChange ShellTrainingWait::AfterFrame() {
  // A direct match's search goes on while its fighter is picked on the
  // select (the menu steps it again once it is back); a select left for
  // anywhere else gives the search up rather than leave it in its lobby.
  if (flow_ != nullptr && flow_->searches_under_pick()) {
    const int32_t scene_now = scene::g_SceneControl.scene_no;
    if (scene_now == scene::scene_no::kCharaSelect) {
      flow_->StepUnderPick();
      if (line_ != nullptr) line_->Update();
    } else if (scene_now != scene::scene_no::kNetworkMenu && !flow_->ResumeAfterPick()) {
      std::printf("network menu: the direct match's search is given up: its select was left\n");
      std::fflush(stdout);
    }
  }
  const int32_t state = wait_.state();
  const bool waiting = state != NetTrainingWait::kOff && state != NetTrainingWait::kHandedOver;
  // Nobody answers a message window over the battle: the search's messages
  // show as notices at the screen's edge while the training runs, and as
  // windows again once the menus are back.
  if (lobby_ != nullptr)
    lobby_->Dialog().set_presentation(waiting ? online::NetDialogPresentation::kNotice
                                              : online::NetDialogPresentation::kWindow);
  if (!waiting) return scene::SceneChange::Stay();
  if (training::WaitWords().menu_left_search != 0) {
    // The training menu's exit was taken: the search is given up here and
    // the menu's own way to the title goes on.
    GiveUp();
    SayTrainingWait("the search is given up from the training menu");
    return scene::SceneChange::Stay();
  }
  input_ = scene::ReadMenuInput();
  // The training's pause stops the search and its end starts it again;
  // a match being faded out to is never torn down by it.
  if (scene::g_SceneControl.scene_no == scene::scene_no::kBattle &&
      (state == NetTrainingWait::kSearching || state == NetTrainingWait::kStoppedRestart ||
       state == NetTrainingWait::kStopped)) {
    const bool paused = TrainingPaused();
    wait_.SetPaused(paused, !paused);
  }
  wait_.Update(ReadWaitPad());
  if (overlay_ != nullptr) overlay_->Update();
  if (line_ != nullptr) line_->Update();
  if (wait_.state() != said_state_) {
    said_state_ = wait_.state();
    switch (said_state_) {
      case NetTrainingWait::kSearching: SayTrainingWait("searching"); break;
      case NetTrainingWait::kFading: SayTrainingWait("the match is made; the training fades out"); break;
      case NetTrainingWait::kStoppedRestart:
      case NetTrainingWait::kStopped: SayTrainingWait("the search stopped"); break;
      case NetTrainingWait::kEnded:
        std::printf("training wait: the search ended (message %d); the training goes on\n",
                    static_cast<int>(wait_.end_dialog()));
        std::fflush(stdout);
        break;
      default: break;
    }
  }
  if (wait_.state() == NetTrainingWait::kFadedOut && !left_) {
    left_ = true;
    SayTrainingWait("faded out; the title hands over to the match");
    return scene::SceneChange::EnterTitle(0, menus::kTitleEntryFromReplayOrNetwork);
  }
  return scene::SceneChange::Stay();
}

scene::SceneChange ShellTrainingWait::HandOver() {
  if (wait_.state() != NetTrainingWait::kFadedOut) return scene::SceneChange::Stay();
  const bool found = flow_ != nullptr && flow_->state() == NetLobbyFlow::kFinished && flow_->finish_code() == 1;
  const bool exit = wait_.ExitStep(found);
  EndWait();
  if (!exit || match_exit_ == nullptr) {
    // Nothing to go to: the plain title, chosen afresh.
    SayTrainingWait("no match to go to");
    return scene::SceneChange::Enter(scene::scene_no::kTitle);
  }
  SayTrainingWait("to the match");
  // A direct match's players pick together before its battle.
  return match_exit_(flow_ != nullptr && flow_->direct_match());
}

void ShellTrainingWait::EndWait() {
  wait_.Reset();
  if (overlay_ != nullptr) overlay_->Reset();
  if (lobby_ != nullptr) lobby_->Dialog().set_presentation(online::NetDialogPresentation::kWindow);
  online::g_NetTrainingWait.on = 0;
  training::WaitWords().menu_left_search = 0;
  said_state_ = 0;
  said_line_ = -1;
  said_vs_line_ = -1;
  left_ = false;
  pause_asked_ = false;
}

void ShellTrainingWait::GiveUp() {
  // A wait that ended has left its session already.
  if (wait_.state() != NetTrainingWait::kEnded) TearDownSearch();
  EndWait();
}

bool ShellTrainingWait::SessionLost() { return online_ != nullptr && online_->SessionLost(); }
bool ShellTrainingWait::NetworkLost() { return online_ != nullptr && online_->NetworkLost(); }
bool ShellTrainingWait::StorefrontLost() { return online_ != nullptr && online_->StorefrontLost(); }

int32_t ShellTrainingWait::StepSearch() {
  if (flow_ == nullptr) return -1;
  if (flow_->Step(input_)) {
    switch (flow_->state()) {
      case NetLobbyFlow::kSearch:
      case NetLobbyFlow::kJoining: return 0;
      case NetLobbyFlow::kErrorDialog:
        // Nobody answers a dialog over the battle: its message goes to the
        // wait, which says it.
        lobby_->Dialog().Close();
        return -1;
      default: return -1;
    }
  }
  return flow_->finish_code() == 1 ? 1 : -1;
}

int32_t ShellTrainingWait::SearchFailKind() {
  if (flow_ == nullptr) return 0;
  if (flow_->state() == NetLobbyFlow::kErrorDialog || flow_->state() == NetLobbyFlow::kFinished)
    return flow_->fail_kind();
  return kWaitStoppedFailKind;
}

int32_t ShellTrainingWait::SearchDialogId() {
  if (flow_ == nullptr) return 0;
  return netmenu::LobbyFailureMessage(flow_->fail_kind(), flow_->search_error(), flow_->option());
}

void ShellTrainingWait::TearDownSearch() {
  if (flow_ == nullptr || lobby_ == nullptr) return;
  lobby_->Dialog().Close();
  flow_->StopSearch();
  lobby_->ResetNetworkSession();
  lobby_->LeaveNetworkSession();
}

int32_t ShellTrainingWait::PollStopped() {
  if (lobby_ == nullptr) return -1;
  return lobby_->IsNetworkTaskBusy() ? 0 : 1;
}

bool ShellTrainingWait::RestartSearch() { return flow_ != nullptr && flow_->RejoinSearch(); }

void ShellTrainingWait::LeaveSession() {
  if (lobby_ != nullptr) lobby_->LeaveNetworkSession();
}

bool ShellTrainingWait::TrainingPaused() {
  if (scene::g_SceneControl.scene_no != scene::scene_no::kBattle) return false;
  return battle::BattleView(ShellBattle()).HoldKind() == kWaitPausedHoldKind;
}

void ShellTrainingWait::RequestTrainingPause(bool on) {
  // The training's own menu pause, asked for once while it runs; the
  // request withdrawn leaves the pause to the player.
  if (!on) {
    pause_asked_ = false;
    return;
  }
  if (pause_asked_ || TrainingPaused()) return;
  pause_asked_ = true;
  training::Training_EnterMenuPause(ShellBattle());
}

void ShellTrainingWait::PlaySound(int32_t element) { audio::SoundEffectManager().PlayNormal(element); }

void ShellTrainingWait::ResetMatchingScreen() {
  if (flow_ != nullptr) flow_->ResetMatchingScreen();
}

void ShellTrainingWait::OpenPrompt() {
  if (overlay_ == nullptr) {
    SayTrainingWait("the match window asks for a button");
    return;
  }
  overlay_->OpenPrompt();
  std::printf("training wait: the match window says \"%s\" (\"%s\")\n", overlay_->Line(0).c_str(),
              overlay_->Line(5).c_str());
  std::fflush(stdout);
}

void ShellTrainingWait::OpenSearchMessage(int32_t dialog_id) {
  if (overlay_ != nullptr) overlay_->OpenSearchMessage(dialog_id);
  std::printf("training wait: the match window says message %d\n", static_cast<int>(dialog_id));
  std::fflush(stdout);
}

void ShellTrainingWait::ClosePrompt() {
  if (overlay_ != nullptr) overlay_->ClosePrompt();
  SayTrainingWait("the match window slides out");
}

bool ShellTrainingWait::ShowsSearchLine(bool* searching) const {
  const int32_t state = wait_.state();
  if (line_ == nullptr || flow_ == nullptr || !flow_->direct_match() || state == NetTrainingWait::kOff ||
      state == NetTrainingWait::kHandedOver)
    return false;
  *searching = state == NetTrainingWait::kSearching || state == NetTrainingWait::kStoppedRestart;
  return true;
}

void ShellTrainingWait::DrawOverVsScreen() {
  bool searching = false;
  if (ShowsSearchLine(&searching)) DrawSearchLine(searching, "versus screen", &said_vs_line_);
}

void ShellTrainingWait::DrawOverlay() {
  const int32_t state = wait_.state();
  if (overlay_ == nullptr || state == NetTrainingWait::kOff) return;
  // A direct match's search shows its state line over the training too.
  bool searching = false;
  if (ShowsSearchLine(&searching)) DrawSearchLine(searching, "training wait", &said_line_);
  // The matching screen shows only while the search that opened it runs
  // or the match it made fades out.
  const bool matching = state == NetTrainingWait::kSearching || state == NetTrainingWait::kFading;
  // A message of the search's shows as its notice lines beside the window.
  if (lobby_ != nullptr && lobby_->Dialog().dialog().kind == 1) {
    lobby_->Dialog().SetLayer(netmenu::kTrainingOverlayLayer);
    lobby_->Dialog().Draw();
  }
  overlay_->Draw(wait_.paused(), matching && flow_ != nullptr ? flow_->matching_screen() : nullptr,
                 wait_.fade_alpha());
}

}  // namespace app
