/*
 * Loads the stage list from a Squirrel script into numbered slots and answers questions about a
 * stage by its slot. Slot 0 stands for the random stage, the others come from the script's
 * "Bg_001" and following entries, and an empty slot is null. A separate select list holds the slot
 * numbers in the order they are offered. Stage names are laid over the finished list from a second
 * file, so they load last. The queries go through BtlBg_GetData, which checks the range, and the
 * current stage is kept as an index together with its data file name.
 */
#include "battle/data/stage_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/data/battle_data.h"
#include "core/byte_order.h"
#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "core/string_list.h"
#include "core/system_text.h"

namespace battle {

using namespace squirrel;
using namespace core;

namespace {

constexpr const char* kFolder = "bg";
constexpr const char* kListPath = "./bg/BgList.txt";
constexpr const char* kNamesPath = "./bg/BgList_str.txt";
constexpr uint32_t kRandomStageText = 97;

BtlStageListState& State() { return BtlData().stages; }

// Integers count as well, so a script may write 1 where a float is read.
bool IsNumber(const Sqrat::Object& o) { return o.GetType() == OT_INTEGER || o.GetType() == OT_FLOAT; }

float FloatOf(const Sqrat::Object& o) {
  HSQOBJECT h = o.GetObject();
  return static_cast<float>(sq_objtofloat(&h));
}

// A missing or non-number value leaves *out alone, so the default set in the structure survives;
// ReadInt does the same by passing the current value as its default.
void ReadFloat(const Sqrat::Object& t, const char* key, float* out) {
  const Sqrat::Object o = GetSlotObject(t, key);
  if (IsNumber(o)) *out = FloatOf(o);
}

void ReadInt(const Sqrat::Object& t, const char* key, int32_t* out) { *out = GetSlotInt(t, key, *out); }

// Up to n numbers of an array; the rest keep their values. Returns the
// array's length (0 when it is no array).
int32_t ReadFloats(const Sqrat::Object& t, const char* key, float* out, int32_t n) {
  SQ_ObjectArray a(GetSlotObject(t, key));
  if (a.GetType() != OT_ARRAY) return 0;
  const int32_t len = a.GetLength();
  for (int32_t i = 0; i < std::min(len, n); ++i) {
    Sqrat::Object e;
    if (a.GetAt(&e, i) && IsNumber(e)) out[i] = FloatOf(e);
  }
  return len;
}

// Cuts by bytes and turns null into an empty string.
std::string Clip(const char* text, size_t max) {
  std::string s = text != nullptr ? text : "";
  if (s.size() > max) s.resize(max);
  return s;
}

std::string Number02(int32_t t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", t);
  return buf;
}

// Builds one stage from its script table. Fields read through ReadInt, ReadFloat and ReadFloats
// keep the structure's defaults when the script does not give them, while those assigned from
// GetSlotInt take the default written here.
std::unique_ptr<BTLBG_DATA> ReadEntry(const Sqrat::Object& t, int32_t index) {
  auto e = std::make_unique<BTLBG_DATA>();
  e->data_file = Clip(GetSlotString(t, "DataFile", ""), BTLBG_DATA::kMaxDataFile);
  e->name = Clip(GetSlotString(t, "Name", ""), BTLBG_DATA::kMaxName);
  // A stage without a name shows its slot number, so slot 7 becomes "07".
  if (e->name.empty()) e->name = Number02(index);
  e->select_disable = GetSlotInt(t, "SelectDisable", 0);
  e->random_disable = GetSlotInt(t, "RandomDisable", 0);
  e->vs_disable = GetSlotInt(t, "VsDisable", 0);
  ReadFloats(t, "Scale", e->scale, 3);
  ReadFloats(t, "Position", e->position, 3);
  ReadFloat(t, "FOV", &e->fov);
  ReadFloat(t, "VanishingPoint", &e->vanishing_point);
  ReadFloat(t, "ViewRotationX", &e->view_rotation_x);
  ReadFloat(t, "ViewRotationY", &e->view_rotation_y);
  ReadInt(t, "IsFog", &e->is_fog);
  ReadFloat(t, "FogStart", &e->fog_start);
  ReadFloat(t, "FogEnd", &e->fog_end);
  ReadFloats(t, "FogColor", e->fog_color, 4);
  ReadInt(t, "IsBloom", &e->is_bloom);
  ReadInt(t, "BGBloomEnable", &e->bg_bloom_enable);
  ReadFloat(t, "BGBloomBlightness", &e->bloom_brightness);
  ReadFloat(t, "BGBloomPower", &e->bloom_power);
  ReadFloat(t, "BGBloomBiassR", &e->bloom_bias[0]);
  ReadFloat(t, "BGBloomBiassG", &e->bloom_bias[1]);
  ReadFloat(t, "BGBloomBiassB", &e->bloom_bias[2]);
  ReadFloat(t, "BGBloomBlurRadius", &e->bloom_blur_radius);
  ReadInt(t, "BGBloomTextureSize", &e->bloom_texture_size);
  ReadFloat(t, "BGBloomAlpha", &e->bloom_alpha);
  ReadInt(t, "BGTinyFXAAEnable", &e->fxaa_enable);
  ReadFloat(t, "BGTinyFXAAT0reshold", &e->fxaa_threshold);
  ReadFloat(t, "BGTinyFXAALerpT", &e->fxaa_lerp);
  ReadInt(t, "ViewGrid", &e->view_grid);
  ReadInt(t, "MSAA", &e->msaa);
  ReadInt(t, "TargetW", &e->target_w);
  ReadInt(t, "TargetH", &e->target_h);
  ReadInt(t, "ShadowLightType", &e->shadow_light_type);
  SQ_ObjectArray lights(GetSlotObject(t, "ShadowLightStatus"));
  if (lights.GetType() == OT_ARRAY) {
    // Lights past the maximum are ignored. An element that is no table is skipped below but still
    // counted, so it keeps its place with default values.
    e->shadow_light_count = std::clamp(lights.GetLength(), 0, BTLBG_DATA::kMaxShadowLights);
    for (int32_t i = 0; i < e->shadow_light_count; ++i) {
      Sqrat::Object l;
      if (!lights.GetAt(&l, i) || l.GetType() != OT_TABLE) continue;
      BtlBgShadowLight& s = e->shadow_lights[i];
      ReadInt(l, "Type", &s.type);
      ReadFloat(l, "Position", &s.position);
      ReadFloat(l, "PowerValue", &s.power);
      ReadFloats(l, "Color", s.color, 4);
    }
  }
  ReadFloats(t, "ShadowReflexColor", e->shadow_reflex_color, 4);
  ReadInt(t, "LightType", &e->light_type);
  ReadFloats(t, "LightColor", e->light_color, 4);
  ReadInt(t, "StageW", &e->stage_w);
  e->stage_no = GetSlotInt(t, "BlanchStage", 0);
  e->owner_chara = GetSlotInt(t, "BlanchChara", -1);
  ReadFloats(t, "CharaColor", e->chara_color, 4);
  ReadFloat(t, "ShadowScale", &e->shadow_scale);
  ReadFloat(t, "ShadowAlpha", &e->shadow_alpha);
  ReadInt(t, "InterpolationType", &e->interpolation_type);
  ReadInt(t, "InterpolationNum", &e->interpolation_num);
  ReadInt(t, "StageSelTex", &e->stage_sel_tex);
  return e;
}

// Writes only the slots it has an entry for and leaves the others as they were, which is why
// BgList_Reload empties the list first. When the script did not run, or has no "BgList", nothing
// is changed.
void ReadList(CSquirrel* vm, bool loaded) {
  BtlStageListState& s = State();
  if (!loaded) {
    std::fprintf(stderr, "BgList: \"%s\" did not run; no stages are listed\n", kListPath);
    return;
  }
  const Sqrat::Object root = Sqrat::RootTable(vm->GetVM());
  const Sqrat::Object list = GetSlotObject(root, "BgList");
  if (list.IsNull()) return;
  for (int32_t t = 1; t < kBtlBgSlots; ++t) {
    char key[16];
    std::snprintf(key, sizeof key, "Bg_%03d", t);
    const Sqrat::Object entry = GetSlotObject(list, key);
    if (!entry.IsNull()) {
      std::unique_ptr<BTLBG_DATA> e = ReadEntry(entry, t);
      // Only a stage that names a data file has its folder checked; one without is kept as it is.
      if (!e->data_file.empty()) {
        const std::string folder = std::string(kFolder) + "/" + e->data_file;
        if (!DirectoryExists(folder.c_str())) {
          std::fprintf(stderr, "BgList: %s names missing folder \"%s\"; the stage is left out\n", key,
                       folder.c_str());
          continue;
        }
      }
      s.list[t] = std::move(e);
    } else if (t == kBtlBgSlots - 1) {
      auto e = std::make_unique<BTLBG_DATA>();
      e->data_file = "BG99";
      e->select_disable = 0;
      s.list[t] = std::move(e);
    }
  }
  // The random stage needs an entry of its own so that slot 0 passes as valid and selectable; its
  // name comes from the system texts in BtlBg_GetName.
  auto random = std::make_unique<BTLBG_DATA>();
  random->select_disable = 0;
  s.list[0] = std::move(random);
  // The random stage is offered first, and the assign also drops any former order.
  s.select.assign(1, 0);
  SQ_ObjectArray order(GetSlotObject(list, "BgSelectList"));
  if (order.GetType() == OT_ARRAY) {
    const int32_t n = order.GetLength();
    if (n > kBtlBgSlots - 1)
      std::fprintf(stderr, "BgList: BgSelectList has %d stages; the first %d are offered\n", n, kBtlBgSlots - 1);
    // A value that is no number becomes 0, the random stage, so the stages after it keep their
    // positions.
    for (int32_t i = 0; i < std::min(n, kBtlBgSlots - 1); ++i) {
      Sqrat::Object e;
      order.GetAt(&e, i);
      s.select.push_back(IsNumber(e) ? GetObjectInt(e) : 0);
    }
  } else {
    // Without an order from the script, the filled slots are offered in rising number: slots 1, 4
    // and 6 give 0, 1, 4, 6, and then the last slot if filled.
    for (int32_t t = 1; t < kBtlBgSlots; ++t)
      if (s.list[t]) s.select.push_back(t);
  }
}

}  // namespace

const char* BtlBg_GetFolder() { return kFolder; }

// Without a list file this returns before anything is touched, so the present list and names stay.
void BgList_Load() {
  if (!FileExists(kListPath)) return;
  {
    CSquirrel vm(1024);
    ReadList(&vm, vm.LoadScriptFile(kListPath, "BgList"));
  }
  BgList_LoadNames();
}

// Frees every entry, so pointers and references from BtlBg_GetData must not be kept across it. The
// current index is kept and from then on means the new list's entry.
void BgList_Reload() {
  BtlBg_FreeList();
  BgList_Load();
}

void BgList_LoadText(const char* text) {
  {
    CSquirrel vm(1024);
    ReadList(&vm, text != nullptr && vm.LoadScriptBuffer(text, static_cast<int32_t>(std::strlen(text)), "BgList"));
  }
  BgList_LoadNames();
}

bool BgList_LoadNames() {
  CExStringList names;
  if (!names.Load(kNamesPath)) return false;
  // A names file without texts leaves the names as the list gave them.
  if (names.GetCount() == 0) return true;
  BtlStageListState& s = State();
  for (int32_t t = 1; t < kBtlBgSlots; ++t) {
    if (!s.list[t]) continue;
    // Once the file has any text it decides every name: a slot it has no text for gets its number,
    // not the script's name. With 5 texts, slot 7 becomes "07".
    const char* text = t < names.GetCount() ? names.Get(t) : nullptr;
    s.list[t]->name = text != nullptr && text[0] != '\0' ? Clip(text, BTLBG_DATA::kMaxName) : Number02(t);
  }
  return true;
}

// Leaves the current index, the loaded name and the selection alone; until a new list is read,
// BtlBg_GetCurrentData falls back to the default entry.
void BtlBg_FreeList() {
  BtlStageListState& s = State();
  for (auto& e : s.list) e.reset();
  s.select.clear();
}

bool BtlBg_IsValid(int32_t index) { return BtlBg_GetData(index) != nullptr; }
bool BtlBg_IsSelectable(int32_t index) {
  const BTLBG_DATA* e = BtlBg_GetData(index);
  return e != nullptr && e->select_disable == 0;
}
bool BtlBg_IsPickableA(int32_t index) {
  const BTLBG_DATA* e = BtlBg_GetData(index);
  return e != nullptr && e->random_disable == 0;
}
bool BtlBg_IsPickableB(int32_t index) {
  const BTLBG_DATA* e = BtlBg_GetData(index);
  return e != nullptr && e->vs_disable == 0;
}

const BTLBG_DATA* BtlBg_GetData(int32_t index) {
  if (index < 0 || index >= kBtlBgSlots) return nullptr;
  return State().list[index].get();
}

// Always gives an entry, so callers need no null check: with no current stage, or an empty slot,
// it is the default one.
const BTLBG_DATA& BtlBg_GetCurrentData() {
  const BTLBG_DATA* e = BtlBg_GetData(State().current);
  return e != nullptr ? *e : State().default_entry;
}

bool CurrentStage_HasExtraIndex() { return BtlBg_GetCurrentData().shadow_light_type >= 0; }

int32_t BtlBg_GetSelectCount() { return static_cast<int32_t>(State().select.size()); }
int32_t BtlBg_GetSelectIndex(int32_t i) {
  const std::vector<int32_t>& l = State().select;
  return i >= 0 && i < static_cast<int32_t>(l.size()) ? l[static_cast<size_t>(i)] : -1;
}

std::string BtlBg_GetName(int32_t index) {
  if (index == 0) {
    const char* t = GetSystemText(kRandomStageText);
    return t != nullptr ? t : "";
  }
  const BTLBG_DATA* e = BtlBg_GetData(index);
  return e != nullptr ? e->name : "";
}

// The random stage gives -1, while an empty slot or a number out of range gives 0.
int32_t BtlBg_GetSelTex(int32_t index) {
  if (index == 0) return -1;
  const BTLBG_DATA* e = BtlBg_GetData(index);
  return e != nullptr ? e->stage_sel_tex : 0;
}

// Finds the lowest slot whose stage_no is n. If slot 12 has stage_no 3, then 3 gives 12; if no
// slot has it, 3 comes back unchanged and is taken as the slot itself. Zero and negative numbers
// pass straight through.
int32_t BtlBg_StageNoToIndex(int32_t n) {
  if (n <= 0) return n;
  for (int32_t i = 0; i < kBtlBgSlots; ++i) {
    const BTLBG_DATA* e = BtlBg_GetData(i);
    if (e != nullptr && e->stage_no >= 0 && e->stage_no == n) return i;
  }
  return n;
}

// Gives the slot's stage_no when the stage belongs to one of the two fighters, or when it has an
// owner and cannot be selected. With stage_no 3 and owner 8, a match with character 8 gives 3; a
// match without 8 gives -1 if the stage is selectable, and 3 if it is not.
int32_t BtlBg_GetMatchStageNo(int32_t index, int32_t chara_a, int32_t chara_b) {
  const BTLBG_DATA* e = BtlBg_GetData(index);
  if (e == nullptr || e->stage_no < 0) return -1;
  if (e->owner_chara == chara_a || e->owner_chara == chara_b) return e->stage_no;
  if (e->select_disable != 0 && e->owner_chara >= 0) return e->stage_no;
  return -1;
}

// Compares data file names and not indexes, so two slots that share a data file both count as the
// current stage.
bool BtlBg_IsCurrentStage(int32_t index) {
  const BTLBG_DATA* e = BtlBg_GetData(index);
  return e != nullptr && e->data_file == State().loaded_name;
}

int32_t BtlBg_GetCurrentIndex() { return State().current; }
bool BtlBg_HasCurrent() { return State().current >= 0; }

// Index and name change together; an invalid index clears both, to -1 and "". The name is a copy,
// so it outlives a freed list.
void BtlBg_SetCurrent(int32_t index) {
  BtlStageListState& s = State();
  const BTLBG_DATA* e = BtlBg_GetData(index);
  s.current = e != nullptr ? index : -1;
  s.loaded_name = e != nullptr ? e->data_file : "";
}

// Stored without a check and apart from the current stage: setting one does not change the other.
void BtlBg_SetSelected(int32_t value) { State().selected = value; }
int32_t BtlBg_GetSelected() { return State().selected; }

}  // namespace battle
