/*
 * Builds the battle script VM around each test, and turns battle inputs into plain frame values by
 * driving the pad layer one step per frame. The VM is shared through core, so SetUp releases an
 * earlier one before it creates and fills its own.
 */
#include "support/battle_data.h"

#include "battle/battle_tables.h"
#include "battle_script/battle_script.h"
#include "battle_view/battle_pads.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "cpu/btl_com.h"
#include "input/pad_input.h"

void BattleDataTest::SetUp() {
  core::SetDataRoot(GAME_DATA_ROOT);
  battle::BattleTables_Load();
  core::BattleScript_Release();
  core::BattleScript_CreateVM();
  battle_script::BattleScript_LoadAll();
  battle_script::BattleScript_RegisterVConst();
  cpu::BtlCom_RegisterScriptApi(core::BattleScript_GetVM()->GetVM());
}

void BattleDataTest::TearDown() {
  core::BattleScript_Release();
  core::SetDataRoot("");
}

std::vector<battle::BtlFrameInput> PadFrames(battle::BattleInputs inputs, int64_t count) {
  input::ResetPadInputState();
  std::vector<battle::BtlFrameInput> frames;
  for (int64_t f = 0; f < count; ++f) {
    // Fed, stepped, then read: entry f of the result therefore belongs to inputs.At(f).
    battle_view::FeedFrameInput(inputs.At(f));
    input::UpdatePadInputsStep(1);
    frames.push_back(battle_view::ReadBattlePads());
  }
  battle_view::StopFeedingInput();
  input::ResetPadInputState();
  return frames;
}
