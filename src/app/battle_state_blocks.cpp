#include "app/battle_state_blocks.h"

#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/battle_stats.h"
#include "hud/battle_cockpit.h"
#include "save/achievement_queue.h"
#include "training/net_input_display.h"
#include "training/training_dummy.h"
#include "training/training_mode.h"
#include "tutorial/tutorial_manager.h"

using namespace battle;

namespace app {

namespace {

struct SharedInputDisplay {
  training::CNetworkInputDisplay display;
  bool room_battle = false;
};

SharedInputDisplay& Shared() {
  static SharedInputDisplay shared;
  return shared;
}

int32_t SaveNetInputDisplay(uint8_t* out, size_t room) { return Shared().display.Save(out, room); }
int32_t LoadNetInputDisplay(const uint8_t* in, size_t available) { return Shared().display.Load(in, available); }
int32_t CheckNetInputDisplay(const uint8_t* in, size_t available) {
  training::CNetworkInputDisplay scratch;
  return scratch.Load(in, available);
}
bool NetInputDisplayPresent() { return Shared().room_battle; }
// Each round lists both fighters anew.
void StartNetInputDisplay() {
  if (!Shared().room_battle) return;
  Shared().display.Setup(Btl_GetActiveFighter(0), Btl_GetActiveFighter(1));
}
// The side's fighter now in play (a tag's partner comes in), then the frame.
void StepNetInputDisplay() {
  if (!Shared().room_battle) return;
  training::CNetworkInputDisplay& d = Shared().display;
  d.Follow(Btl_GetActiveFighter(0), Btl_GetActiveFighter(1));
  d.Update();
}

}  // namespace

void InstallBattleStateHostBlocks() {
  // The battle's counters and awards are this machine's save data's; the
  // battle holds their changes back in its own queue while a network
  // session or a replay recording runs.
  static save::BattleActivityKeeper activity_keeper;
  Btl_SetActivityCounters(&activity_keeper);
  // Each battle and each next round bring the display in again.
  BtlState_SetHostBlock(kBtlBlockCockpit, {hud::Cockpit_SaveBlock, hud::Cockpit_LoadBlock, hud::Cockpit_CheckBlock,
                                           hud::Cockpit_StartBattle});
  // The training's input display and its dummy and read-outs ride in every
  // image of a training battle.
  BtlState_SetHostBlock(kBtlBlockInputDisplay,
                        {training::InputDisp_SaveState, training::InputDisp_LoadState, training::InputDisp_CheckState});
  BtlStateHostBlock shared_display;
  shared_display.save = SaveNetInputDisplay;
  shared_display.load = LoadNetInputDisplay;
  shared_display.check = CheckNetInputDisplay;
  shared_display.start = StartNetInputDisplay;
  shared_display.step = StepNetInputDisplay;
  shared_display.present = NetInputDisplayPresent;
  BtlState_SetHostBlock(kBtlBlockNetInputDisplay, shared_display);
  BtlState_SetHostBlock(kBtlBlockTrainingMode, {training::TrainingMode_SaveState, training::TrainingMode_LoadState,
                                                training::TrainingMode_CheckState});
  // The tutorial manager's rides in every image of a lesson battle, and of a
  // single-play battle whose hint set follows the player's hits.
  BtlStateHostBlock tutorial_block;
  tutorial_block.save = tutorial::TutorialManager_SaveState;
  tutorial_block.load = tutorial::TutorialManager_LoadState;
  tutorial_block.check = tutorial::TutorialManager_CheckState;
  tutorial_block.present = tutorial::TutorialManager_HintStepsRun;
  BtlState_SetHostBlock(kBtlBlockTutorialManager, tutorial_block);
}

training::CNetworkInputDisplay& ShellNetInputDisplay() { return Shared().display; }

void SetRoomBattleInputDisplay(bool on) {
  Shared().room_battle = on;
  if (!on) Shared().display.Clear();
}

bool RoomBattleInputDisplayOn() { return Shared().room_battle; }

}  // namespace app
