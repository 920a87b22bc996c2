/*
 * Lets a player train while a room's next battle is pending, and keeps the room running
 * underneath. Begin sets up the training battle, then AfterFrame steps the room list with the
 * merged pads until it reports that the battle is due or the room is gone. Either report starts a
 * fade that ends in a change to the title. battle_due_ tells the two apart: when it is set, state_
 * stays at kFadedOut until HandOver sends the title on to the room's battle.
 */
#include "app/shell_room_training.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_start.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "menus/title_scene.h"
#include "netmenu/net_menu_records.h"
#include "netmenu/net_room_list.h"
#include "netmenu/net_room_notices.h"
#include "netmenu/net_room_screen.h"
#include "netmenu/network_menu_scene.h"
#include "netwidgets/net_widget_set.h"
#include "select/fighter_load.h"
#include "select/select_helpers.h"

namespace app {

namespace {

constexpr int32_t kRoomTrainingGameMode = 3;
// While the entry notice asks, the training's fighters get no pads: the
// answer's button would call up the training's own pause.
constexpr int32_t kRoomTrainingInputLock = 50;
// The fade over the battle's layers and the notice.
constexpr int32_t kRoomTrainingFadeLayer = 1054;

void SayRoomTraining(const char* line) {
  std::printf("room training: %s\n", line);
  std::fflush(stdout);
}

}  // namespace

ShellRoomTraining& ShellRoomTrainingWait() {
  static ShellRoomTraining training;
  return training;
}

// Keeps plain pointers to the menu and the exits, so both must stay alive while attached. The wait
// line is built over the menu's widgets and is rebuilt with each call; without a menu or widgets
// there is no line, and DrawWaitLine does nothing.
void ShellRoomTraining::Attach(netmenu::NetworkMenuScene* menu, netmenu::NetMenuExitHost* exits) {
  menu_ = menu;
  exits_ = exits;
  line_.reset();
  netwidgets::NetworkWidgetSet* widgets = menu != nullptr ? menu->widgets() : nullptr;
  if (widgets != nullptr)
    line_ = std::make_unique<netmenu::SearchStateLine>(widgets->text, widgets->csvTables, widgets->resources);
}

void ShellRoomTraining::DrawWaitLine(const char* where, bool* said) {
  if (line_ == nullptr || state_ != kTraining) return;
  // A room's member in the training waits for a turn until the room's
  // battle is due.
  netmenu::SearchStateWords words;
  words.room_member = true;
  words.room_wait = 0;
  line_->Draw(words);
  // The line is drawn on each call but said on stdout once. Each place that draws it passes its
  // own flag, and Begin clears both for the next training.
  if (*said) return;
  *said = true;
  const netmenu::SearchStateChoice choice = netmenu::ChooseSearchStateLine(words);
  std::printf("%s: the room line reads \"%s\"%s\n", where, line_->Text(choice.row),
              choice.searching ? " by the turning mark" : " by the still mark");
  std::fflush(stdout);
}

void ShellRoomTraining::DrawOverVsScreen() { DrawWaitLine("versus screen", &said_vs_line_); }

bool ShellRoomTraining::Begin() {
  netmenu::RoomListProcess* list = menu_ != nullptr ? menu_->room_list() : nullptr;
  if (list == nullptr || !list->TrainingAway() || list->screen() == nullptr) {
    std::fprintf(stderr, "room training: there is no room to wait in\n");
    return false;
  }
  const netmenu::RoomScreen& screen = *list->screen();
  const char* name = selection::CharaTable_GetName(screen.pick());
  if (name == nullptr) {
    std::fprintf(stderr, "room training: there is no fighter to train with\n");
    return false;
  }
  // The battle settings change from here on. The checks above come first, so a refused Begin
  // leaves them as they were.
  core::g_BtlSetting.SetGameMode(kRoomTrainingGameMode);
  battle::BtlSetup_MakeStartParam();
  // The player's room fighter against itself in another colour, on the
  // stage select's first stage.
  selection::SetQuickBattleCpuSides(0);
  // The second fighter must differ in colour: colour 0 meets 1, and another colour, such as 3,
  // meets 0.
  selection::SetUpQuickBattleSelection(name, name, screen.colour(), screen.colour() == 0 ? 1 : 0);
  // Entry 1 of the select list is used, so the list must hold at least two; otherwise -1 leaves
  // the selected stage unchanged.
  const int32_t stage = battle::BtlBg_GetSelectCount() > 1 ? battle::BtlBg_GetSelectIndex(1) : -1;
  if (stage >= 0) battle::BtlBg_SetSelected(stage);
  state_ = kTraining;
  fade_ = 0;
  battle_due_ = false;
  said_line_ = said_vs_line_ = false;
  std::printf("room training: a training battle of %s while the room waits\n", name);
  std::fflush(stdout);
  return true;
}

// AfterFrame calls this every frame, so pads_held_ lets just a change through. Each push is then
// matched by one pop, and the lock does not pile up.
void ShellRoomTraining::HoldPads(bool on) {
  if (on == pads_held_) return;
  pads_held_ = on;
  if (on) {
    input::PushInputLock(kRoomTrainingInputLock);
  } else {
    input::PopInputLock(kRoomTrainingInputLock);
  }
}

scene::SceneChange ShellRoomTraining::AfterFrame() {
  if (state_ == kOff || state_ == kFadedOut) return scene::SceneChange::Stay();
  netmenu::RoomListProcess* list = menu_ != nullptr ? menu_->room_list() : nullptr;
  if (state_ == kFading) {
    // During the fade the room list is no longer stepped and the pads are not read; the fade just
    // counts up to kFadeFrames.
    fade_ = std::min(fade_ + 1, kFadeFrames);
    if (fade_ < kFadeFrames) return scene::SceneChange::Stay();
    // The fade may have begun while the notice was asking, so the lock is released here before the
    // scene changes.
    HoldPads(false);
    if (!battle_due_) {
      state_ = kOff;
      SayRoomTraining("faded out; the room is gone, the title follows");
      return scene::SceneChange::EnterTitle(0);
    }
    state_ = kFadedOut;
    SayRoomTraining("faded out; the title hands over to the room's battle");
    return scene::SceneChange::EnterTitle(0, menus::kTitleEntryFromReplayOrNetwork);
  }
  // With the menu's list gone there is no room to follow: the training is no longer tracked, but
  // its battle goes on without a fade.
  if (list == nullptr) {
    state_ = kOff;
    HoldPads(false);
    return scene::SceneChange::Stay();
  }
  // Any pad, read above the lock the notice holds while it asks.
  scene::MenuInput in;
  bool menu_pushed = false;
  const scene::MenuPad rest;
  for (int32_t pad = 0; pad < scene::kMenuPads; ++pad) {
    input::CPadSnapshot s;
    s.ReadPad(pad, kRoomTrainingInputLock);
    // The first pad that is off its rest position gives the direction: with pad 0 at rest and pad
    // 1 held up, the result is up. Buttons are joined instead, so a press on one pad is enough.
    if (in.all.direction == rest.direction) in.all.direction = input::DirByte(s.dir, 0);
    if (in.all.entered == rest.entered) in.all.entered = input::DirByte(s.dir, 1);
    in.all.decide = in.all.decide || s.IsDecidePushed(1);
    in.all.cancel = in.all.cancel || s.IsCancelPushed(1);
    menu_pushed = menu_pushed || (s.buttons[netmenu::RoomListProcess::kMenuButton] & input::kPadPushed) != 0;
  }
  // The state line's mark turns while the player waits for the turn.
  if (line_ != nullptr) line_->Update();
  const int32_t step = list->StepUnderTraining(in, menu_pushed);
  const netmenu::RoomScreen* screen = list->screen();
  const bool asking = screen != nullptr && screen->entry_notice() != nullptr &&
                      screen->entry_notice()->state() == netmenu::RoomEntryNotice::kAsk;
  // Set after the step, so the lock follows the notice as this frame left it.
  HoldPads(asking);
  if (step == netmenu::RoomListProcess::kTrainingBattleDue) {
    battle_due_ = true;
    state_ = kFading;
    SayRoomTraining("the room's battle is due; the training fades out");
  } else if (step == netmenu::RoomListProcess::kTrainingRoomGone) {
    state_ = kFading;
    SayRoomTraining("the room is gone; the training fades out");
  }
  return scene::SceneChange::Stay();
}

// Acts once, on the title that follows a fade with the battle due. The state is cleared before the
// exit runs, so a second call just stays; with no exits attached the title is entered instead.
scene::SceneChange ShellRoomTraining::HandOver() {
  if (state_ != kFadedOut) return scene::SceneChange::Stay();
  state_ = kOff;
  fade_ = 0;
  battle_due_ = false;
  if (exits_ == nullptr) return scene::SceneChange::Enter(scene::scene_no::kTitle);
  SayRoomTraining("to the room's battle");
  return netmenu::ExecuteNetworkMenuExit(
      netmenu::NetworkMenuExitRequest::Of(netmenu::kExitSelectionBattle, netmenu::kSelectionRoomBattle), *exits_);
}

void ShellRoomTraining::DrawOverlay() {
  if (state_ != kTraining && state_ != kFading) return;
  DrawWaitLine("room training", &said_line_);
  netmenu::RoomListProcess* list = menu_ != nullptr ? menu_->room_list() : nullptr;
  if (list != nullptr) list->DrawUnderTraining();
  if (state_ != kFading) return;
  // The alpha grows with the fade: 0 at the start, 127 halfway and 255 at the end. Shifted into
  // the top byte with the other bytes 0, it darkens the screen to full black.
  const uint32_t alpha = static_cast<uint32_t>(255 * fade_ / kFadeFrames);
  const uint32_t colour = alpha << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, colour, colour, colour, colour, kRoomTrainingFadeLayer, 1);
}

}  // namespace app
