/*
 * Keeps what a battle's training displays share: the mode object, two textures loaded only for the
 * battles that need them, and the notice that the dummy has no pad. Creating for a battle loads
 * the textures and destroying releases them. The display update sets the hide flag from the menu's
 * state, then looks for a pad for the dummy.
 */
#include "training/training_mode.h"
#include "training/training_menu.h"

#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "core/battle_setting.h"
#include "hud/battle_cockpit.h"
#include "input/pad_input.h"
#include "training/training.h"
#include "training/training_control.h"

using namespace core;
using battle::Btl_GetActiveFighter;
using battle::Btl_GetHoldKind;

namespace training {

namespace {

CBtlTrainingMode g_training_mode;
gfx::DxTexHandle g_demo_logo = nullptr;
int32_t g_dummy_pad_notice = 0;
// The dummy status that leaves the dummy to another pad, and skill training.
constexpr int32_t kDisplaysDummyOnOtherPad = 4;
constexpr int32_t kDisplaysSkillTraining = 5;

gfx::DxTexHandle g_monitor = nullptr;
// Compared with the game mode, whereas kDisplaysDummyOnOtherPad, also 4, is compared with the
// dummy status.
constexpr int32_t kDisplaysLessonMode = 4;

// Nulling the handle makes a repeated release do nothing.
void ReleaseDemoLogo() {
  if (g_demo_logo != nullptr) gfx::DeleteDxTexture(g_demo_logo);
  g_demo_logo = nullptr;
}

void ReleaseMonitor() {
  if (g_monitor != nullptr) gfx::DeleteDxTexture(g_monitor);
  g_monitor = nullptr;
}

}  // namespace

void CBtlTrainingMode::Reset() {
  hideDisplays = 0;
  created = 0;
}

void CBtlTrainingMode::Create() {
  Reset();
  created = 1;
}

CBtlTrainingMode& CBtlTrainingMode_Get() { return g_training_mode; }

// Releases the earlier textures first, so a second call without a destroy does not leak them.
void CBtlTrainingMode_CreateForBattle() {
  ReleaseDemoLogo();
  ReleaseMonitor();
  g_training_mode.Reset();
  if (g_BtlSetting.IsDemo()) g_demo_logo = gfx::LoadTextureFromFile("./grpdat/System/demo_logo00");
  // The input display's icons, for the battles that show the training
  // displays.
  const int32_t mode = g_BtlSetting.GetGameMode();
  if (g_BtlSetting.IsTraining() || mode == kDisplaysLessonMode || mode == kDisplaysSkillTraining) {
    g_monitor = gfx::LoadTextureFromFile(kMonitorSheetPath);
  }
  g_training_mode.Create();
}

void CBtlTrainingMode_Destroy() {
  ReleaseDemoLogo();
  ReleaseMonitor();
  hud::Cockpit_Destroy();
  g_training_mode.Reset();
}

gfx::DxTexHandle CBtlTrainingMode_DemoLogo() { return g_demo_logo; }
gfx::DxTexHandle CBtlTrainingMode_MonitorSheet() { return g_monitor; }

void Training_UpdateDisplays() {
  // Viewing the battle from the menu shows what the menu's display items
  // just switched.
  const CTrainingMenuCS* menu = Training_Menu();
  // The conditional applies to the whole && expression: busy with viewing 0 gives 1, busy with
  // viewing 1 gives 0.
  g_training_mode.hideDisplays = Training_IsMenuBusy() && (menu == nullptr || menu->viewing == 0) ? 1 : 0;
  Training_UpdateDummyPad();
}

void Training_UpdateDummyPad() {
  // Cleared before the early returns, so each of them leaves no notice.
  g_dummy_pad_notice = 0;
  // The lessons' opponent is never a player's.
  const int32_t mode = g_BtlSetting.GetGameMode();
  if (mode == kDisplaysSkillTraining || mode == kDisplaysLessonMode) return;
  if (TrainingSetting().block.dummyStatus != kDisplaysDummyOnOtherPad) return;
  // Sides are 0 and 1: main side 0 makes the dummy 1.
  const int32_t dummy = 1 - g_BtlSetting.GetMainSide();
  if (input::GetPlayerPad(dummy) >= 0) return;
  g_dummy_pad_notice = 1;
  for (int32_t pad = 0; pad < input::kPadCount; ++pad) {
    // Skips pads either side holds, so the main player's presses cannot claim the dummy.
    if (input::GetPlayerPad(0) == pad || input::GetPlayerPad(1) == pad) continue;
    input::CPadSnapshot snap;
    if (!snap.ReadPadPlain(pad)) continue;
    bool pushed = false;
    for (uint8_t b : snap.buttons) pushed = pushed || (b & input::kPadPushed) != 0;
    if (!pushed) continue;
    // The lowest-numbered free pad with a push wins; later calls return early while the dummy
    // keeps it.
    input::SetPlayerPad(dummy, pad);
    g_dummy_pad_notice = 0;
    return;
  }
}

int32_t Training_DummyPadNotice() { return g_dummy_pad_notice; }

}  // namespace training
