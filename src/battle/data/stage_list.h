// Public header of src/battle/data (namespace battle).
// The stage list and the current stage's shared state.
//
// "./bg/BgList.txt" (a script defining table `BgList` with members Bg_001 to
// Bg_099 and an optional `BgSelectList`) is read once at start-up, with
// display names from "./bg/BgList_str.txt". Slot 0 is the random entry; each
// stage lives in folder bg/<DataFile>. The stage drawing, the camera and the
// sprite draw read the current entry; the select screens read the pick tests.
// The list is loaded data: no frame changes it and no state image carries
// it (the colour words the scripts set on the stage are battle state, kept
// in battle/stage_colours.h). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace battle {

struct BtlBgShadowLight {
  int32_t type = 0;
  float position = 0.0f;
  float power = 0.0f;
  float color[4] = {0, 0, 0, 0};
};

// One stage list entry; the defaults are a freshly made entry's.
struct BTLBG_DATA {
  static constexpr size_t kMaxDataFile = 31;
  static constexpr size_t kMaxName = 63;
  static constexpr int32_t kMaxShadowLights = 8;

  std::string data_file;
  std::string name;
  int32_t select_disable = 1, random_disable = 1, vs_disable = 1;
  float scale[3] = {0, 0, 0};
  float position[3] = {0, 0, 0};
  float fov = 0.0f;
  float vanishing_point = 0.0f;
  float view_rotation_x = 0.0f, view_rotation_y = 0.0f;
  int32_t is_fog = 0;
  float fog_start = 0.0f, fog_end = 0.0f;
  float fog_color[4] = {0, 0, 0, 0};
  int32_t is_bloom = 0;
  int32_t bg_bloom_enable = 0;
  float bloom_brightness = 1.0f, bloom_power = 1.0f;
  float bloom_bias[3] = {1.0f, 1.0f, 1.0f};
  float bloom_blur_radius = 3.0f;
  int32_t bloom_texture_size = 256;
  float bloom_alpha = 0.5f;
  int32_t fxaa_enable = 0;
  float fxaa_threshold = 0.2f, fxaa_lerp = 0.5f;
  int32_t view_grid = 0;
  int32_t msaa = 0;
  int32_t target_w = 1280, target_h = 720;  // stored, not used: targets are always 1280 x 720
  int32_t shadow_light_type = 0;
  int32_t shadow_light_count = 0;
  BtlBgShadowLight shadow_lights[kMaxShadowLights];
  float shadow_reflex_color[4] = {0, 0, 0, 0};
  int32_t light_type = 0;
  float light_color[4] = {0, 0, 0, 0};
  int32_t stage_w = 2560;  // pixels
  int32_t stage_no = -1;   // BlanchStage
  int32_t owner_chara = 0; // BlanchChara
  float chara_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float shadow_scale = 0.6f, shadow_alpha = 0.7f;
  int32_t interpolation_type = 0, interpolation_num = 1;
  int32_t stage_sel_tex = -1;
};

inline constexpr int32_t kBtlBgSlots = 100;
// The pseudo-entry number of the default folder "bg65535" (default light images).
inline constexpr int32_t kBtlBgDefaultFolder = 65535;

// The loaded stage list and the pick for the coming battle (kept in the
// battle's loaded data, battle_data.h).
struct BtlStageListState {
  std::unique_ptr<BTLBG_DATA> list[kBtlBgSlots];
  std::vector<int32_t> select;  // element 0 is always 0 (random)
  BTLBG_DATA default_entry;
  int32_t current = -1;
  int32_t selected = 0;
  std::string loaded_name;
};

// "bg": the folder the stage folders live in.
const char* BtlBg_GetFolder();

// Reads "./bg/BgList.txt" and then the names (nothing when the file is
// missing). The reload form frees the list first.
void BgList_Load();
void BgList_Reload();
// The same from a script text already in memory (the names file is read as
// usual); for tools and tests.
void BgList_LoadText(const char* text);
// "./bg/BgList_str.txt" into the entries' names; false when it did not load.
bool BgList_LoadNames();
void BtlBg_FreeList();

bool BtlBg_IsValid(int32_t index);
bool BtlBg_IsSelectable(int32_t index);
bool BtlBg_IsPickableA(int32_t index);  // may be drawn at random
bool BtlBg_IsPickableB(int32_t index);  // may be used in versus play
// Null for an index outside 0..99 or an empty slot.
const BTLBG_DATA* BtlBg_GetData(int32_t index);
// The current entry; the default entry when no stage is current.
const BTLBG_DATA& BtlBg_GetCurrentData();
// The current entry (the default entry when none) casts stage-light shadows:
// its shadow light type is 0 or more.
bool CurrentStage_HasExtraIndex();
int32_t BtlBg_GetSelectCount();
int32_t BtlBg_GetSelectIndex(int32_t i);  // -1 outside the list
// The display name: system text 97 for index 0, "" for an empty slot or a
// negative index.
std::string BtlBg_GetName(int32_t index);
// -1 for index 0, the entry's picture, 0 for an empty slot or negative index.
int32_t BtlBg_GetSelTex(int32_t index);
int32_t BtlBg_StageNoToIndex(int32_t n);
// The stage number a match of characters a and b plays, or -1.
int32_t BtlBg_GetMatchStageNo(int32_t index, int32_t chara_a, int32_t chara_b);
bool BtlBg_IsCurrentStage(int32_t index);

int32_t BtlBg_GetCurrentIndex();
bool BtlBg_HasCurrent();
// Makes index the current stage (the model load does this) and remembers
// its folder as the loaded stage; -1 unloads.
void BtlBg_SetCurrent(int32_t index);
void BtlBg_SetSelected(int32_t value);
int32_t BtlBg_GetSelected();

}  // namespace battle
