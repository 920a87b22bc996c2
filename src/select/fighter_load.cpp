#include "select/fighter_load.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>

#include "battle/battle_setup.h"
#include "battle/chara_data.h"
#include "battle/chara_setup_state.h"
#include "battle_script/battle_script.h"
#include "core/main_script_vm.h"
#include "gfx/chara_set.h"

namespace {

constexpr int32_t kTalkKind = 999;

std::atomic<int32_t> g_abort{0};
CCharaDataSet g_data_sets[kCharaDataSetCount];
// What each data set was loaded from, so a set is released before reuse.
std::unique_ptr<Mrv6Project> g_projects[kCharaDataSetCount];
std::unique_ptr<battle_script::CBtlMoveList> g_move_lists[kPlayerDataCount];

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int32_t PlayerIndex(const PLAYER_DATA* player) {
  for (int32_t i = 0; i < kPlayerDataCount; ++i) {
    if (&g_PlayerData[i] == player) return i;
  }
  return -1;
}

void ReleaseDataSet(int32_t i) {
  if (g_data_sets[i].set.list != nullptr) Mrv6_ForgetTable(g_data_sets[i].set.list);
  Mrv6Set_Release(&g_data_sets[i].set);
  g_projects[i].reset();
}

// The per-slot data step: the slot's character data set from its project.
bool LoadSlotData(int32_t slot, const CCharaSelectSlot& record) {
  const char* name = BtlCharaTbl_GetName(record.chara);
  if (name == nullptr) return false;
  const std::string project_path = std::string("./chara/") + name + "/" + name + ".ini";
  // The same character again keeps its data set: nothing to read, and its
  // pattern table keeps the handle that battle state images name it by.
  if (g_projects[slot] != nullptr && g_projects[slot]->path == project_path && g_data_sets[slot].set.list != nullptr)
    return true;
  ReleaseDataSet(slot);
  g_projects[slot].reset(LoadMrv6ProjectIni(project_path.c_str()));
  if (g_projects[slot] == nullptr || !Mrv6Set_Load(&g_data_sets[slot].set, g_projects[slot].get())) {
    std::fprintf(stderr, "fighter %s: character data %s does not load\n", name, project_path.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string MakeCharaFolder(int32_t chara, int32_t kind) {
  if (kind == kTalkKind) {
    char name[16];
    std::snprintf(name, sizeof name, "npc%03d", static_cast<int>(chara));
    return std::string("./data/_talk/") + name;
  }
  const char* name = BtlCharaTbl_GetName(chara);
  return name != nullptr ? std::string("./data/") + name : std::string();
}

std::string MakeCharaScriptPath(int32_t chara, const char* file, int32_t kind, int32_t number) {
  const std::string folder = MakeCharaFolder(chara, kind);
  if (folder.empty()) return {};
  std::string name;
  if (kind == kTalkKind) {
    char npc[16];
    std::snprintf(npc, sizeof npc, "npc%03d", static_cast<int>(chara));
    name = npc;
  } else {
    name = BtlCharaTbl_GetName(chara);
  }
  std::string suffix;
  if (kind == kTalkKind) {
    suffix = "";
  } else if (kind == 9) {
    suffix = number <= 0 ? "_9" : "_" + std::to_string(number);
  } else {
    suffix = "_0";
  }
  return folder + "/" + name + "_" + file + suffix + ".txt";
}

CCharaDataSet* GetCharaDataSet(int32_t index) {
  return index >= 0 && index < kCharaDataSetCount ? &g_data_sets[index] : nullptr;
}

bool LoadMoveList(PLAYER_DATA* player, const std::string& path, const std::string& name) {
  const int32_t index = PlayerIndex(player);
  if (index < 0) return false;
  // The old list unloads its script as it goes: gone before the new script
  // of the same name is filed.
  player->script = nullptr;
  g_move_lists[index].reset();
  auto list = std::make_unique<battle_script::CBtlMoveList>();
  const std::string table = Upper(name) + "_MoveTable";
  CSquirrel* vm = BattleScript_GetVM();
  bool ok = false;
  if (vm != nullptr) {
    vm->DeleteRootEntry(table.c_str());
    ok = vm->LoadScriptFile(path.c_str(), table.c_str()) && list->Bind(vm, table);
  }
  if (!ok) std::fprintf(stderr, "fighter %s: move list %s does not load\n", name.c_str(), path.c_str());
  g_move_lists[index] = std::move(list);
  player->script = g_move_lists[index].get();
  return ok;
}

battle_script::CBtlMoveList* GetPlayerMoveList(const PLAYER_DATA* player) {
  const int32_t index = PlayerIndex(player);
  return index >= 0 ? g_move_lists[index].get() : nullptr;
}

int32_t CBattleSlotList::LoadCharaData() {
  if (FighterLoad_IsAborted()) return 0;
  if (keepLoaded) return 1;
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    loaded[s] = false;
    if (slots[s].chara < 0) continue;
    const bool ok = LoadSlotData(s, slots[s]);
    if (FighterLoad_IsAborted()) return 0;
    loaded[s] = ok;
  }
  return 1;
}

int32_t CBattleSlotList::LoadCharaScripts() {
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    if (!loaded[s] || slots[s].chara < 0) continue;
    const char* name = BtlCharaTbl_GetName(slots[s].chara);
    if (name == nullptr) continue;
    PLAYER_DATA* player = &g_PlayerData[s];
    // The set-up snapshot: the player rebuilt for this slot and data set.
    CCharaSetupState setup;
    setup.character = player;
    setup.Capture();
    setup.side = s % 2;
    setup.colour_no = slots[s].color;
    setup.inverse_control = slots[s].kind != 1 ? 1 : 0;
    setup.data_set = &g_data_sets[s];
    setup.Apply();
    player->player_no = static_cast<uint8_t>(s);
    // With the player as the current character, as its scripts expect while
    // they load.
    battle_script::CBtlStatusStack_Auto current(&battle_script::g_BtlStatusStack,
                                                battle_script::BtlStatusEntry{player, 0});
    LoadMoveList(player, MakeCharaScriptPath(slots[s].chara, "mv", 0, -1), name);
    battle_script::LoadCommandList(player, BattleScript_GetVM(), MakeCharaScriptPath(slots[s].chara, "cmd", 0, -1),
                                   Upper(name) + "_CommandTable");
  }
  return 1;
}

bool LoadQuickBattleFighters(const std::string& side0, const std::string& side1) {
  g_BtlCharaTable.entries.clear();
  for (const std::string& name : {side0, side1}) {
    CBtlCharaTable::Entry entry;
    entry.in_use = 1;
    entry.valid = 1;
    entry.name_short = name;
    g_BtlCharaTable.entries.push_back(entry);
  }
  for (int32_t slot = 0; slot < kSelectSlotCount; ++slot) CharaSelectSlot_Reset(slot);
  g_CharaSelectSlot[1].chara = 1;
  CBattleSlotList list;
  list.BuildFromSelection();
  FighterLoad_ClearAbort();
  if (list.LoadCharaData() != 1 || !list.loaded[0] || !list.loaded[1]) {
    std::fprintf(stderr, "the fighters %s and %s do not load\n", side0.c_str(), side1.c_str());
    return false;
  }
  list.LoadCharaScripts();
  // Where the round start would put them.
  constexpr int32_t kStartOffset = 160 * 128;
  for (int32_t side = 0; side < 2; ++side) {
    PLAYER_DATA* fighter = &g_PlayerData[side];
    fighter->exist = 1;
    fighter->muki = static_cast<uint8_t>(side);
    fighter->muki_req = fighter->muki;
    fighter->pos_x = side == 0 ? -kStartOffset : kStartOffset;
    fighter->pos_y = 0;
    g_BtlActiveFighter[side] = fighter;
  }
  return true;
}

void ReleaseFighterScripts() {
  g_BtlActiveFighter[0] = g_BtlActiveFighter[1] = nullptr;
  for (int32_t i = 0; i < kPlayerDataCount; ++i) {
    g_PlayerData[i].script = nullptr;
    battle_script::ReleaseCommandList(&g_PlayerData[i], BattleScript_GetVM());
    g_PlayerData[i].exist = 0;
    g_move_lists[i].reset();
  }
}

void ReleaseLoadedFighters() {
  ReleaseFighterScripts();
  for (int32_t i = 0; i < kPlayerDataCount; ++i) {
    g_PlayerData[i].chara_data_set = nullptr;
    g_PlayerData[i].anim.patterns = nullptr;
    g_PlayerData[i].pattern_data = nullptr;
  }
  for (int32_t i = 0; i < kCharaDataSetCount; ++i) ReleaseDataSet(i);
}

void FighterLoad_Abort() { g_abort = 1; }
void FighterLoad_ClearAbort() { g_abort = 0; }
bool FighterLoad_IsAborted() { return g_abort.load() != 0; }
