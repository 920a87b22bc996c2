#include "select/fighter_load.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

#include "audio/bgm_player.h"
#include "audio/player_se_list.h"
#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/battle_start_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_setup_state.h"
#include "battle/data/chara_string.h"
#include "battle/data/chara_table.h"
#include "battle/objects/effect_object.h"
#include "battle/fighter_slots.h"
#include "battle/records/battle_random.h"
#include "battle/records/win_mark.h"
#include "battle_script/battle_script.h"
#include "battle_view/announce.h"
#include "battle_script/chara_definition.h"
#include "core/battle_setting.h"
#include "core/data_faults.h"
#include "core/game_file.h"
#include "core/random.h"
#include "chardata/palette_set.h"
#include "core/main_script_vm.h"
#include "cpu/btl_com.h"
#include "gfx/chara_set.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_panels.h"
#include "platform/threading.h"
#include "select/chara_data_cache.h"
#include "select/color_edit_info.h"
#include "select/select_helpers.h"
#include "squirrel/squirrel.h"
#include "training/training.h"
#include "training/training_mode.h"
#include "tutorial/tutorial_manager.h"
#include "battle/battle_state.h"

using namespace gfx;
using namespace squirrel;
using namespace core;
using namespace battle;

namespace selection {

using namespace audio;
using namespace chardata;

namespace {

std::atomic<int32_t> g_abort{0};
CCharaDataSet g_data_sets[kCharaDataSetCount];
// What each data set was loaded from, so a set is released before reuse.
std::string g_set_paths[kCharaDataSetCount];
// Each set's identity in the character-data cache (-1 none).
int32_t g_cache_users[kCharaDataSetCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
FighterPalette g_palettes[kBattleSlotCount];
// The data-set lock: the character-data readers share process-wide state
// (the error list, the pattern-table registry), so the slots' threads read
// their character data one at a time; palettes load side by side.
std::mutex g_data_set_lock;
// The custom colour tables of the profiles playing teams 0 and 1.
std::atomic<const uint8_t*> g_custom_color_tables[2] = {nullptr, nullptr};
// Each slot's generator for custom colours with no table to read.
RandGenState g_colour_random[kBattleSlotCount];
// The sides a quick battle gives to the computer (bit 0 side 0, bit 1 side 1).
int32_t g_quick_cpu_sides = 0;

// A palette file holds at most this many colours worth reading; the count
// word of a damaged file is not trusted past it.
constexpr uint32_t kMaxPaletteColours = 4096;
constexpr size_t kPaletteBytes = 1024;
constexpr uint32_t kNewPaletteFormTag = 0xFFFF;
constexpr int32_t kMinPaletteCount = 65;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A set's data belongs to the character-data cache: releasing the set gives
// its identity back, and the data goes with the last set that used it.
// What the battle's scripts may read of the sound lists, once their files
// are read: the battle keeps it with its loaded data (battle/sound_facts.h).
void TakeSoundFacts() {
  BtlSoundFacts facts;
  const auto take = [](const std::string& name) {
    std::vector<BtlSoundFact> list;
    for (const SeElementFacts& e : SoundEffectManager().ElementFacts(name)) list.push_back({e.user_value, e.bytes});
    return list;
  };
  facts.lists[BtlSoundFacts::Index(kBtlSoundFactNormalList)] = take("normal_se");
  for (int32_t player = 0; player < kBtlSoundFactPlayerLists; ++player)
    facts.lists[BtlSoundFacts::Index(player)] = take(std::to_string(player));
  Btl_SetSoundFacts(std::move(facts));
}

void ReleaseDataSet(int32_t i) {
  CharaDataCache_Release(g_cache_users[i]);
  g_cache_users[i] = -1;
  g_data_sets[i].set = Mrv6Set{};
  g_data_sets[i].finish_list.Clear();
  g_set_paths[i].clear();
}

// Data read for the cache that did not load whole: freed here, since no
// entry owns it.
void FreeUncachedData(Mrv6Set* data) {
  if (data->list != nullptr) Mrv6_ForgetTable(data->list);
  Mrv6Set_Release(data);
}

// Why a script file did not run: missing, or it failed (the script host has
// reported the error with its line).
std::string ScriptFailure(const std::string& path) {
  if (!FileExists(path.c_str())) return path + ": missing";
  return path + ": does not run (script error)";
}

// Which part of a character-data project did not load: the set loads its
// parts in order and stops at the first that fails.
std::string DataSetFailure(const Mrv6Project& project, const Mrv6Set& set) {
  std::string part, entry;
  if (set.list == nullptr) {
    part = "pattern data";
    entry = project.data_files[0];
  } else if (set.sheet == nullptr && !project.sheet_files.empty()) {
    part = "sheet";
    entry = project.sheet_files[0];
  } else if (!project.pat_files.empty()) {
    part = "part pictures";
    entry = project.pat_files[0];
  }
  if (entry.empty()) return "does not load";
  const std::string file = Mrv6_ResolvePath(project.path, entry);
  return "its " + part + " " + file + (FileExists(file.c_str()) ? " is damaged or cut short" : " is missing");
}

// Whether a script text compiles (nothing of it runs; the compiler reports
// the error with its line).
bool ScriptCompiles(CSquirrel* vm, const std::vector<uint8_t>& text, const std::string& name) {
  if (vm == nullptr || vm->GetVM() == nullptr) return false;
  HSQUIRRELVM v = vm->GetVM();
  const SQInteger top = sq_gettop(v);
  const bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const SQChar*>(text.data()),
                                                static_cast<SQInteger>(text.size()), name.c_str(), SQTrue));
  sq_settop(v, top);
  return ok;
}

// The definition script: the player's status record from its
// `Battle_Status` table. A file that is missing, empty, zero-filled, does
// not compile or defines no table is the fighter's failure: the reader's
// defaults would pass for the character's own values, and they give it no
// life at all.
std::string LoadDefinitionScript(PLAYER_DATA* player, const std::string& path) {
  if (!FileExists(path.c_str())) return path + ": missing";
  std::vector<uint8_t> text;
  if (!ReadGameFileWhole(path.c_str(), &text)) return path + ": cannot be read";
  if (std::all_of(text.begin(), text.end(), [](uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
    return path + ": is empty";
  // The compiler stops at the first NUL and would take a zero-filled or cut
  // file for a short, valid one.
  if (std::find(text.begin(), text.end(), uint8_t{0}) != text.end()) return path + ": is damaged (holds NUL bytes)";
  CSquirrel* vm = BattleScript_GetVM();
  if (!ScriptCompiles(vm, text, path)) return path + ": does not compile (script error)";
  CHARA_STATUS* record = nullptr;
  bool defined = false;
  battle_script::LoadCharaDataFromScript(vm, reinterpret_cast<const char*>(text.data()),
                                         static_cast<int32_t>(text.size()), &record, &defined);
  if (!defined) {
    delete record;
    return path + ": defines no Battle_Status table";
  }
  if (record != nullptr) {
    delete player->status;
    player->status = record;
  }
  return {};
}

// Data set i's data from the project file at `path`: the cached entry when
// another set (the other side's same fighter, say) has it loaded, else read
// and added to the cache. Empty when it loaded, else why not (the set is
// then left empty). The caller holds the data-set lock.
std::string LoadSetData(int32_t i, const std::string& path) {
  CCharaDataSet& set = g_data_sets[i];
  g_cache_users[i] = CharaDataCache_Acquire(path, &set.set);
  if (g_cache_users[i] >= 0) {
    g_set_paths[i] = path;
    return {};
  }
  if (!FileExists(path.c_str())) return "missing";
  std::unique_ptr<Mrv6Project> project(LoadMrv6ProjectIni(path.c_str()));
  if (project == nullptr) return "not a character data file";
  if (project->data_files.empty()) return "names no pattern data (cut short?)";
  // The pattern data first, file by file: the set's own reader would go on
  // past a damaged file and leave the fighter without its patterns.
  Mrv6Set data;
  data.list = Mrv6DataList_New();
  data.list->load_mode = kMrv6ModePooled;
  for (size_t f = project->data_files.size(); f-- > 0;) {
    const std::string file = Mrv6_ResolvePath(project->path, project->data_files[f]);
    if (!LoadMrv6DataFile(file.c_str(), data.list, kMrv6ModePooled)) {
      FreeUncachedData(&data);
      return "its pattern data " + file + (FileExists(file.c_str()) ? " is damaged or cut short" : " is missing");
    }
  }
  if (!Mrv6Set_Load(&data, project.get()) || data.list == nullptr) {
    const std::string why = DataSetFailure(*project, data);
    FreeUncachedData(&data);
    return why;
  }
  g_cache_users[i] = CharaDataCache_Add(path, &data);
  set.set = data;
  g_set_paths[i] = path;
  return {};
}

// The character data half of one slot: its data set from the data file (a
// character-data project), then its palette files. Writes only its own
// slot's data set, palette and list entries.
void LoadSlotData(CBattleSlotList* list, int32_t slot) {
  const CCharaSelectSlot& record = list->slots[slot];
  const CharaFileKind variant = GetSideDataVariant(list->settings[slot % 2]);
  const std::string path = MakeCharaDataPath(record.chara, variant.kind, variant.number);
  if (path.empty()) {
    list->failure[slot] = "character " + std::to_string(record.chara) + ": not in the character table";
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_data_set_lock);
    // The same character again keeps its data set: nothing to read, and its
    // pattern table keeps the handle that battle state images name it by.
    const bool same = g_set_paths[slot] == path && g_data_sets[slot].set.list != nullptr;
    if (!same) {
      ReleaseDataSet(slot);
      const std::string why = LoadSetData(slot, path);
      if (!why.empty()) {
        list->failure[slot] = path + ": " + why;
        return;
      }
    }
  }
  if (FighterLoad_IsAborted()) return;
  const std::string base = MakeCharaPaletteBase(record.chara, variant.kind);
  std::string why;
  if (!LoadFighterPaletteFiles(base, &g_palettes[slot], &why)) {
    list->failure[slot] = why;
    return;
  }
  if (record.color >= 0 && record.color < g_palettes[slot].count) g_palettes[slot].current = record.color;
  {
    CCharaPalette& palette = g_data_sets[slot].palette;
    palette.Release();
    for (int32_t part = 0; part < FighterPalette::kParts; ++part) {
      const std::vector<uint8_t>& bytes = g_palettes[slot].parts[part];
      if (!bytes.empty()) palette.ParsePaletteData(bytes.data(), bytes.size(), part);
    }
    palette.SetCurrent(g_palettes[slot].current, 0);
    // The palettes it is drawn with: its colour in use, a custom colour's
    // parts each from its own colour.
    const int32_t team = record.team == 0 || record.team == 1 ? record.team : slot % 2;
    CharaPaletteBuild build;
    build.chara = record.chara;
    build.colour_owner = record.baseChara >= 0 ? record.baseChara : -1;
    build.custom_table = g_custom_color_tables[team].load();
    build.info = &ColorEditInfo_PartLists();
    build.random = &g_colour_random[slot];
    CharaPalette_Build(&palette, build);
  }
  {
    // A two-body pick's bodies both wear the pick's custom colours.
    FighterPalette& out = g_palettes[slot];
    const int32_t team = record.team == 0 || record.team == 1 ? record.team : slot % 2;
    BuildCustomColorRow(record.baseChara >= 0 ? record.baseChara : record.chara, record.color,
                        g_custom_color_tables[team].load(), out.customRow);
    out.customRowValid = true;
  }
  if (FighterLoad_IsAborted()) return;
  if (slot < 2) LoadHudPortrait(record, slot);
  list->loaded[slot] = true;
}

constexpr const char* kCommonEffectProject = "./data/effect.txt";
constexpr int32_t kCommonEffectSet = kCharaDataSetCount - 1;

uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Checks one palette file's header against its size; the colour count.
bool CheckPaletteFile(const std::vector<uint8_t>& bytes, int32_t* count, std::string* why) {
  if (bytes.size() < 4) {
    *why = "cut short";
    return false;
  }
  uint32_t n = GetLe32(bytes.data());
  size_t start = 4;
  if (n == kNewPaletteFormTag) {
    if (bytes.size() < 16) {
      *why = "cut short";
      return false;
    }
    n = GetLe32(bytes.data() + 12);
    start = 16;
  }
  if (n == 0 || n > kMaxPaletteColours) {
    *why = "damaged (colour count " + std::to_string(n) + ")";
    return false;
  }
  if (bytes.size() < start + static_cast<size_t>(n) * kPaletteBytes) {
    *why = "cut short (" + std::to_string(n) + " colours need " + std::to_string(start + static_cast<size_t>(n) * kPaletteBytes) +
           " bytes, the file has " + std::to_string(bytes.size()) + ")";
    return false;
  }
  *count = std::max(static_cast<int32_t>(n), kMinPaletteCount);
  return true;
}

}  // namespace

CCharaDataSet* CharaDataSet_Get(int32_t index) {
  return index >= 0 && index < kCharaDataSetCount ? &g_data_sets[index] : nullptr;
}

namespace {

// The battle lets go of the shared effects before their data goes.
void ReleaseCommonEffectSet() {
  PlEffect_SetSharedEffectData(nullptr);
  ReleaseDataSet(kCommonEffectSet);
}

}  // namespace

void CommonEffectDataSet_ReleaseData() {
  std::lock_guard<std::mutex> lock(g_data_set_lock);
  ReleaseCommonEffectSet();
}

int32_t LoadCommonEffectData() {
  std::lock_guard<std::mutex> lock(g_data_set_lock);
  CCharaDataSet& set = g_data_sets[kCommonEffectSet];
  if (g_set_paths[kCommonEffectSet] == kCommonEffectProject && set.set.list != nullptr) {
    PlEffect_SetSharedEffectData(&set);
    return 1;
  }
  ReleaseCommonEffectSet();
  const std::string why = LoadSetData(kCommonEffectSet, kCommonEffectProject);
  if (!why.empty()) {
    std::fprintf(stderr, "%s: %s; the battle runs without the shared effects\n", kCommonEffectProject, why.c_str());
    return 1;
  }
  PlEffect_SetSharedEffectData(&set);
  return 1;
}

const FighterPalette* GetFighterPalette(int32_t slot) {
  return slot >= 0 && slot < kBattleSlotCount ? &g_palettes[slot] : nullptr;
}

bool LoadFighterPaletteFiles(const std::string& base, FighterPalette* out, std::string* why) {
  *out = FighterPalette{};
  bool any = false;
  const auto load = [&](const std::string& path, int32_t part) {
    std::vector<uint8_t> bytes;
    if (!FileExists(path.c_str())) return true;
    int32_t count = 0;
    std::string problem;
    if (!ReadGameFileWhole(path.c_str(), &bytes)) {
      *why = path + ": cannot be read";
      return false;
    }
    if (!CheckPaletteFile(bytes, &count, &problem)) {
      *why = path + ": " + problem;
      return false;
    }
    out->parts[part] = std::move(bytes);
    if (!any) out->count = count;
    any = true;
    return true;
  };
  if (!load(base + ".pal", 0)) return false;
  for (int32_t part = any ? 1 : 0; part < FighterPalette::kParts; ++part) {
    if (!load(base + "_p" + std::to_string(part) + ".pal", part)) return false;
  }
  if (!any) {
    *why = base + ".pal: missing (nor any " + base + "_p<n>.pal)";
    return false;
  }
  return true;
}

bool LoadMoveList(PLAYER_DATA* player, const std::string& path, const std::string& name) {
  const int32_t index = BtlFighterSlot_Of(player);
  if (index < 0) return false;
  // The old list unloads its script as it goes: gone before the new script
  // of the same name is filed.
  BtlFighterSlot_SetMoveList(index, nullptr);
  auto list = BtlFighterSlot_MakeMoveList();
  const std::string table = Upper(name) + "_MoveTable";
  CSquirrel* vm = BattleScript_GetVM();
  bool ok = false;
  if (vm != nullptr) {
    vm->DeleteRootEntry(table.c_str());
    ok = vm->LoadScriptFile(path.c_str(), table.c_str()) && list->Bind(vm, table);
  }
  if (!ok) std::fprintf(stderr, "fighter %s: move list %s does not load\n", name.c_str(), path.c_str());
  BtlFighterSlot_SetMoveList(index, std::move(list));
  return ok;
}

battle_script::CBtlMoveList* GetPlayerMoveList(const PLAYER_DATA* player) {
  return BtlFighterSlot_MoveList(BtlFighterSlot_Of(player));
}

int32_t GetVsLoadingChara() { return BtlFighterSlot_LoadingChara(); }

void LoadHudPortrait(const CCharaSelectSlot& record, int32_t slot) {
  hud::CBattleCockpit* cockpit = hud::Cockpit_Get();
  if (cockpit == nullptr || slot < 0 || slot >= kBattleSlotCount) return;
  hud::CBCockpit_CharaGrp* portrait = cockpit->CharaGrp(slot % 2);
  if (portrait == nullptr) return;
  // The element forgets its old picture first, so a portrait that does not
  // load shows none rather than the previous battle's.
  portrait->SetChara(record.baseChara >= 0 ? record.baseChara : record.chara, record.color);
  portrait->ResetShake();
}

int32_t CBattleSlotList::LoadCharaData() {
  if (FighterLoad_IsAborted()) return 0;
  if (hud::CBattleCockpit* cockpit = hud::Cockpit_Get()) {
    cockpit->LoadResources();
    if (FighterLoad_IsAborted()) return 0;
  }
  if (keepLoaded) {
    // The data is resident: no file is read and no thread started; a slot
    // counts as loaded when its data set holds its character data.
    for (int32_t s = 0; s < kBattleSlotCount; ++s)
      loaded[s] = slots[s].chara >= 0 && g_data_sets[s].set.list != nullptr;
  } else {
    // Before the threads: the colour edit's part lists, and a generator of
    // each slot's own for custom colours drawn at random (seeded from the
    // master here, so the slots' threads never step the master).
    ColorEditInfo_EnsureLoaded();
    for (int32_t s = 0; s < kBattleSlotCount; ++s) {
      const int32_t team = slots[s].team == 0 || slots[s].team == 1 ? slots[s].team : s % 2;
      if (slots[s].chara >= 0 && slots[s].color >= kFirstCustomColour && g_custom_color_tables[team].load() == nullptr)
        RandGen_Seed(&g_colour_random[s], RandGen_Step(GetMasterRandGen()));
    }
    vrk::Thread threads[kBattleSlotCount];
    vrk::Thread sound_threads[kBattleSlotCount];
    for (int32_t s = 0; s < kBattleSlotCount; ++s) {
      loaded[s] = false;
      failure[s].clear();
      if (slots[s].chara < 0) continue;
      // A thread the system refuses loads its slot here instead.
      if (!threads[s].Start([this, s] { LoadSlotData(this, s); })) LoadSlotData(this, s);
    }
    // The slots' sounds load beside their data (a slot without a list has
    // nothing pending).
    for (int32_t s = 0; s < kBattleSlotCount; ++s) {
      if (!sound_threads[s].Start([s] { BtlPlayerSe_LoadPending(s); })) BtlPlayerSe_LoadPending(s);
    }
    for (vrk::Thread& thread : threads) thread.Join();
    for (vrk::Thread& thread : sound_threads) thread.Join();
    if (FighterLoad_IsAborted()) {
      for (bool& l : loaded) l = false;
      return 0;
    }
    TakeSoundFacts();
  }
  // The shared effects once the fighters' readers are done with the
  // data-set lock.
  LoadCommonEffectData();
  if (FighterLoad_IsAborted()) return 0;
  training::CBtlTrainingMode_CreateForBattle();
  return 1;
}

int32_t CBattleSlotList::LoadCharaScripts() {
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    if (!loaded[s] || slots[s].chara < 0) continue;
    if (FighterLoad_IsAborted()) break;
    const char* name = CharaTable_GetName(slots[s].chara);
    if (name == nullptr) continue;
    BtlFighterSlot_SetLoadingChara(slots[s].baseChara >= 0 ? slots[s].baseChara : slots[s].chara);
    const CharaFileKind variant = GetSideDataVariant(settings[s % 2]);
    PLAYER_DATA* player = BtlFighterSlot_Record(s);
    failure[s] = LoadDefinitionScript(player, MakeCharaScriptPath(slots[s].chara, "sc", variant.kind, variant.number));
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
    // No line of the last battle hangs over the new fighter.
    player->talk.Clear();
    // The winner call names the fighter with its base character's pictures
    // (the two sides only).
    const char* called = slots[s].baseChara >= 0 ? CharaTable_GetName(slots[s].baseChara) : nullptr;
    battle_view::BtlAnnounce_LoadCharaNamePat(s, called != nullptr ? called : name);
    // With the player as the current character, as its scripts expect while
    // they load.
    battle_script::CBtlStatusStack_Auto current(&battle::Btl_GlobalStatusStack(),
                                                battle_script::BtlStatusEntry{player, 0});
    const std::string cmd = MakeCharaScriptPath(slots[s].chara, "cmd", variant.kind, variant.number);
    if (!battle_script::LoadCommandList(player, BattleScript_GetVM(), cmd, Upper(name) + "_CommandTable") &&
        failure[s].empty())
      failure[s] = ScriptFailure(cmd);
    const std::string mv = MakeCharaScriptPath(slots[s].chara, "mv", variant.kind, variant.number);
    if (!LoadMoveList(player, mv, name) && failure[s].empty()) failure[s] = ScriptFailure(mv);
    // The text table, the finish list and the voices are optional: without
    // them a fighter has no texts, special finishes or voices of its own.
    BtlPcString_OfSlot(s)->LoadFile(MakeCharaStringPath(slots[s].chara));
    std::string finish;
    g_data_sets[s].finish_list.Clear();
    if (ReadGameFileText(MakeFinishListPath(slots[s].chara), &finish)) g_data_sets[s].finish_list.Load(finish);
    // Every loaded player gets its AI, whoever controls it: a missing file
    // leaves a CPU that does nothing, never a fighter that fails to load.
    const int32_t team = slots[s].team == 0 || slots[s].team == 1 ? slots[s].team : s % 2;
    if (battleRecord != nullptr) LoadSlotComFile(*battleRecord, s, team, slots[s].chara, settings[team]);
    // The training menu offers the dummy's moves: the list of the character
    // on the other side from the player (a two-body pick's own list, once).
    const int32_t mode = g_BtlSetting.GetGameMode();
    const bool menuMode = g_BtlSetting.IsTrainingAC() || mode == 3 || mode == 5;
    if (menuMode && s % 2 != g_BtlSetting.GetMainSide() && (slots[s].baseChara < 0 || s < 2)) {
      const int32_t dummy = slots[s].baseChara >= 0 ? slots[s].baseChara : slots[s].chara;
      if (dummy >= 0) {
        // The reaction slots' names first, from the lists as the files now
        // read; then the dummy's own list stays loaded for the menu.
        training::TrainingMenu_LoadAllCommands(BattleScript_GetVM());
        training::TrainingMenu_LoadCharaCommands(BattleScript_GetVM(), dummy);
      }
    }
    // The next battle start rebuilds the fighter for its battle.
    BtlStart_SetFighterLoaded(s, true);
  }
  BtlFighterSlot_SetLoadingChara(-1);
  return 1;
}

int32_t LoadSlotComFile(BattleState& battle, int32_t slot, int32_t team, int32_t chara,
                        const BtlPlayerSettings& teamSettings) {
  const char* name = CharaTable_GetName(chara);
  cpu::CBtlCom* com = cpu::BtlCom_GetSlot(battle, slot);
  if (name == nullptr || com == nullptr) return 0;
  const int32_t mode = g_BtlSetting.GetGameMode();
  const int32_t active = g_BtlSetting.GetMainSide();
  if ((mode == 4 || mode == 5) && team != active) {
    // The lesson's opponent plays the lesson's AI: its own when it brings
    // one, else the set's common one, the lesson enemy's own AI file. The
    // learner's slot loads its normal file below, as does the opponent's
    // when there is no lesson AI at all.
    tutorial::CTutorialManager& lessons = tutorial::TutorialManager();
    const char* enemy = CharaTable_GetName(lessons.GetLessonEnemy());
    lessons.LoadLessonComFile(MakeComFilePath(enemy, kCharaKindMain, -1));
    cpu::CBtlCom* opponent = cpu::BtlCom_GetSlot(battle, active == 0 ? 1 : 0);
    const std::vector<uint8_t>* text = lessons.GetOpponentComFile();
    if (text != nullptr && opponent != nullptr) {
      opponent->LoadComFile(BattleScript_GetVM(), reinterpret_cast<const char*>(text->data()),
                            static_cast<int32_t>(text->size()));
      return 1;
    }
  }
  const CharaFileKind kind = SelectComFileKind(teamSettings);
  const std::string path = MakeComFilePath(name, kind.kind, kind.number);
  // A missing file is allowed (a CPU that does nothing); one that is there
  // and does not run is damaged, and the CPU would play another battle.
  if (!com->LoadComScript(BattleScript_GetVM(), path.c_str(), MakeComScriptName(slot).c_str()) &&
      FileExists(path.c_str()))
    core::ReportDataFault(path, "the AI file does not run as a script; this fighter's CPU does nothing");
  return 1;
}

void CBattleSlotList::MakeSoundLists() {
  if (keepLoaded) return;
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    const char* name = slots[s].chara >= 0 ? CharaTable_GetName(slots[s].chara) : nullptr;
    if (name != nullptr) PlayerSE_MakeListTmp(name, s);
  }
}

hud::CBattleCockpit* CBattleSlotList::CreateBattleHud() {
  hud::CBattleCockpit* cockpit = hud::Cockpit_Create(hud::Cockpit_DisplayModeFor(g_BtlSetting.GetGameMode()));
  // From now on the round flow hands its new win marks to the display.
  Btl_GetWinMarkPanel().present = 1;
  return cockpit;
}

int32_t CBattleSlotList::PrepareBattleHud() {
  CreateBattleHud();
  CommitSoundLists();
  return 1;
}

int32_t CBattleSlotList::CommitSoundLists() {
  if (keepLoaded) return 1;
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    BtlPlayerSe_RemoveList(s);
    soundChoice[s] = -1;
  }
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    if (BtlPlayerSe_GetSlot(s) == nullptr) continue;
    int32_t request[32] = {};
    // Generator 9 is the system's own, never the battle's: the draw
    // cannot shift a battle's random numbers.
    request[0] = SharedRandGen_Step(9);
    request[29] = ArcadePosition();
    request[30] = slots[s % 2 == 0 ? 1 : 0].chara;
    request[31] = -1;
    SetSeListParams(request);
    BtlPlayerSe_Register(s);
    soundChoice[s] = GetSeListParam31();
  }
  return 1;
}

int32_t CBattleSlotList::ArcadePosition() const {
  if (g_BtlSetting.GetGameMode() != 0) return -1;
  return routeIndex[g_BtlSetting.GetMainSide() != 0 ? 1 : 0];
}

void FighterLoad_SetCustomColorTable(int32_t team, const uint8_t* table) {
  if (team == 0 || team == 1) g_custom_color_tables[team] = table;
}

const uint8_t* FighterLoad_CustomColorTable(int32_t team) {
  return team == 0 || team == 1 ? g_custom_color_tables[team].load() : nullptr;
}

int32_t CFighterLoader::Run() {
  // The sound lists first: their sounds load beside the fighters' data.
  list.MakeSoundLists();
  list.PrepareBattleHud();
  result = list.LoadCharaData();
  if (result == 1) list.LoadCharaScripts();
  SetDone();
  return result;
}

void SetUpQuickBattleSelection(const std::string& side0, const std::string& side1, int32_t color0,
                               int32_t color1) {
  // Fighters of the character table fight under their numbers; otherwise
  // the table becomes just the two of them.
  int32_t numbers[2] = {BtlCharaTbl_FindByName(side0.c_str()), BtlCharaTbl_FindByName(side1.c_str())};
  if (numbers[0] < 0 || numbers[1] < 0) {
    BtlCharaTable().entries.clear();
    for (const std::string& name : {side0, side1}) {
      CBtlCharaTable::Entry entry;
      entry.in_use = 1;
      entry.valid = 1;
      entry.chara_no = static_cast<int32_t>(BtlCharaTable().entries.size());
      entry.name_short = name;
      BtlCharaTable().entries.push_back(entry);
    }
    numbers[0] = 0;
    numbers[1] = 1;
  }
  for (int32_t slot = 0; slot < kSelectSlotCount; ++slot) CharaSelectSlot_Reset(slot);
  g_CharaSelectSlot[0].chara = numbers[0];
  g_CharaSelectSlot[1].chara = numbers[1];
  g_CharaSelectSlot[0].color = color0;
  g_CharaSelectSlot[1].color = color1;
  for (int32_t side = 0; side < 2; ++side) {
    if ((g_quick_cpu_sides >> side & 1) != 0) CharaSelectSlot_SetKind(side, 1);
  }
}

void QuickBattle_SeedBattle() { MasterRandSeed(kQuickBattleRandomSeed); }

void SetQuickBattleCpuSides(int32_t sides) { g_quick_cpu_sides = sides & 3; }

bool FinishQuickBattleLoad(const CFighterLoader& loader, std::string* why) {
  const CBattleSlotList& list = loader.list;
  if (loader.GetState() != 1 || loader.result != 1 || !list.Ready()) {
    const char* names[2] = {CharaTable_GetName(g_CharaSelectSlot[0].chara), CharaTable_GetName(g_CharaSelectSlot[1].chara)};
    std::string report = "the fighters " + std::string(names[0] != nullptr ? names[0] : "?") + " and " +
                         std::string(names[1] != nullptr ? names[1] : "?") +
                         " do not load:\n" + list.FailureReport();
    if (loader.GetState() != 1) report += "the loader thread could not be started\n";
    else if (loader.result != 1) report += "the load was stopped\n";
    std::fprintf(stderr, "%s", report.c_str());
    if (why != nullptr) *why = report;
    // No half fighter stays behind for a battle to pick up.
    if (list.battleRecord != nullptr) ReleaseFighterScripts(*list.battleRecord);
    ReleaseCharaSoundBanks();
    return false;
  }
  // The music comes back at the options' volume, whatever the loading
  // screen left (here, on the game thread, which owns the music player).
  const SoundOptionPercents options = GetSoundOptionPercents();
  SetBgmVolume(OptionVolume(options.master, options.music), 10000);
  // Where the round start would put them.
  BtlFighterSlots_StandPair();
  return true;
}

bool LoadQuickBattleFighters(BattleState& battle, const std::string& side0, const std::string& side1,
                             std::string* why) {
  SetUpQuickBattleSelection(side0, side1);
  // A quick battle is a match of its own: the set-up snapshot carries a
  // fighter's gauge from battle to battle, so an earlier battle's gauge is
  // emptied first.
  BtlFighterSlots_EmptyGauges();
  CFighterLoader loader;
  loader.list.Build(battle);
  FighterLoad_ClearAbort();
  // Nothing else runs meanwhile; the battle starts only once the loader has
  // been joined.
  loader.Start();
  loader.Join();
  return FinishQuickBattleLoad(loader, why);
}

void ReleaseFighterScripts(BattleState& battle) {
  // The AI files' closures live in the battle VM as the fighters' do.
  cpu::BtlCom_ReleaseAll(battle);
  BtlFighterSlots_ClearActive();
  for (int32_t i = 0; i < kPlayerDataCount; ++i) {
    battle_script::ReleaseCommandList(BtlFighterSlot_Record(i), BattleScript_GetVM());
    BtlFighterSlot_TakeOutOfPlay(i);
  }
}

void ReleaseLoadedFighters(BattleState& battle) {
  ReleaseFighterScripts(battle);
  // The training displays (and a demonstration's logo) were made for the
  // fighters' battle.
  training::CBtlTrainingMode_Destroy();
  for (int32_t i = 0; i < kPlayerDataCount; ++i) BtlFighterSlot_ForgetData(i);
  CommonEffectDataSet_ReleaseData();
  for (int32_t i = 0; i < kCommonEffectSet; ++i) ReleaseDataSet(i);
  for (FighterPalette& palette : g_palettes) palette = FighterPalette{};
}

void FighterLoad_Abort() { g_abort = 1; }
void FighterLoad_ClearAbort() { g_abort = 0; }
bool FighterLoad_IsAborted() { return g_abort.load() != 0; }

}  // namespace selection
