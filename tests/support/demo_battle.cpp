#include "support/demo_battle.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_state_image.h"
#include "battle/battle_tables.h"
#include "battle/battle_words.h"
#include "battle/records/frame_input.h"
#include "battle/objects/move_phase.h"
#include "battle/records/battle_random.h"
#include "battle_script/battle_script.h"
#include "battle_view/battle_pads.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "cpu/btl_com.h"
#include "input/pad_input.h"
#include "select/fighter_load.h"
#include "battle/battle_state.h"

using namespace input;
using namespace selection;
using namespace core;
using namespace battle;

namespace {
constexpr int32_t kDemoBattleSeed = 24;
}  // namespace

DemoBattle::DemoBattle() = default;

DemoBattle::~DemoBattle() {
  battle_view::StopFeedingInput();
  Btl_Reset(1, 0);
  // The data sets stay loaded for the next battle of the process, so their
  // pattern tables keep the handles the state images name them by.
  ReleaseFighterScripts(battle::BtlState());
  BattleScript_Release();
  ResetPadInputState();
  SetDataRoot("");
}

bool DemoBattle::Start(const std::string& side0, const std::string& side1, const std::string& data_root,
                       bool wait_for_fight) {
  SetDataRoot(data_root);
  ResetPadInputState();
  // As the shell's start-up does: the rules file and the battle tables.
  BattleInfo_Load();
  BattleTables_Load();
  BattleScript_Release();
  BattleScript_CreateVM();
  battle_script::BattleScript_LoadAll();
  battle_script::BattleScript_RegisterVConst();
  // What the fighters' AI files call, before they load with the fighters.
  cpu::BtlCom_RegisterScriptApi(BattleScript_GetVM()->GetVM());
  // Each demo battle is a run of its own: what an earlier battle of the
  // process counted for its run (its perfect wins and special finishes, a
  // survival carry-over) does not carry into it.
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    info.ClearMatchCounters();
    info.carried_life = info.carried_sp = 0;
  }
  if (before_load_) before_load_();
  if (!LoadQuickBattleFighters(battle::BtlState(), side0, side1)) return false;
  // As the battle runner does: the battle's generator starts from a fixed
  // seed once the fighters are loaded, so every demo battle is the same.
  MasterRandSeed(kDemoBattleSeed);
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  BtlProc_Create();
  if (wait_for_fight) WaitForFight();
  return true;
}

int32_t DemoBattle::WaitForFight() {
  // A bound on a call that never lets go (a fault the callers then see).
  constexpr int32_t kLongestCall = 1000;
  int32_t frames = 0;
  while (Btl_GetRoundCallState() != kMoveModeEnable && frames < kLongestCall) {
    Step(battle::FrameInput{});
    ++frames;
  }
  return frames;
}

void DemoBattle::Step(const battle::FrameInput& input) {
  // The pads take the input as the frame's pad step would, then the battle
  // steps as the rollback session steps it: update only.
  battle_view::FeedFrameInput(input);
  UpdatePadInputsStep(1);
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  BtlStepFlags flags;
  flags.update = 1;
  // The finish sequence asks for the next round by having the battle set
  // itself up again, as a process run does.
  if (SceneEntryCode != 0) BtlProc_Create();
  BtlProc_StepFrame(flags);
}

namespace {

// One 1 MiB buffer for every save, as the rollback session keeps its own;
// an image is copied out at its length.
std::vector<uint8_t>& Scratch() {
  static std::vector<uint8_t> buffer(kBtlStateBufferSize);
  return buffer;
}

}  // namespace

std::vector<uint8_t> DemoBattle::Save() const {
  std::vector<uint8_t>& scratch = Scratch();
  const size_t size = BtlState_Save(false, scratch.data(), scratch.size());
  return std::vector<uint8_t>(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(size));
}

uint64_t DemoBattle::Checksum() const {
  std::vector<uint8_t>& scratch = Scratch();
  uint64_t sum = 0;
  BtlState_SaveAndChecksum(false, scratch.data(), scratch.size(), &sum);
  return sum;
}

bool DemoBattle::Load(const std::vector<uint8_t>& image) { return BtlState_Load(false, image.data(), image.size()); }

std::vector<uint64_t> DemoBattle::Run(battle::BattleInputs* inputs, int64_t from, int64_t to) {
  std::vector<uint64_t> sums;
  for (int64_t f = from; f < to; ++f) {
    Step(inputs->At(f));
    sums.push_back(Checksum());
  }
  return sums;
}

std::string FirstDifferingBlock(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a == b) return "none";
  const std::vector<BtlStateBlockSpan> la = BtlState_Layout(false, a.data(), a.size());
  const std::vector<BtlStateBlockSpan> lb = BtlState_Layout(false, b.data(), b.size());
  if (la.empty() || lb.empty()) return "layout";
  for (size_t i = 0; i < la.size() && i < lb.size(); ++i) {
    const BtlStateBlockSpan& x = la[i];
    const BtlStateBlockSpan& y = lb[i];
    const bool same = x.size == y.size && x.offset + x.size <= a.size() && y.offset + y.size <= b.size() &&
                      std::equal(a.begin() + static_cast<std::ptrdiff_t>(x.offset),
                                 a.begin() + static_cast<std::ptrdiff_t>(x.offset + x.size),
                                 b.begin() + static_cast<std::ptrdiff_t>(y.offset));
    if (same) continue;
    std::string name = "?";
    for (const BtlStateBlockInfo& info : BtlState_Blocks()) {
      if (info.number == x.number) name = info.name;
    }
    size_t at = 0;
    while (at < x.size && at < y.size && a[x.offset + at] == b[y.offset + at]) ++at;
    return std::to_string(x.number) + " " + name + " (offset " + std::to_string(x.offset) + ", byte " +
           std::to_string(at) + " of the block)";
  }
  return "length";
}

void SetDemoPairTable() {
  std::vector<CBtlCharaTableEntry> entries(3);
  const char* names[] = {"demo_a", "demo_b", "demo_pair"};
  for (int32_t i = 0; i < 3; ++i) {
    entries[i].in_use = entries[i].valid = 1;
    entries[i].name_short = names[i];
    entries[i].chara_no = i;
  }
  CBtlCharaTableEntry& pair = entries[2];
  pair.tag = pair.pair_flag = pair.pair_kind = 1;
  pair.tag_chara_no[0] = pair.pair_bodies[0] = 0;
  pair.tag_chara_no[1] = pair.pair_bodies[1] = 1;
  BtlCharaTable().entries = entries;
}
