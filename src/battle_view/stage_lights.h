// The stage's light for the fighters: each stage folder carries a colour
// ramp ("stage_specular.img") that tints a fighter by where it stands across
// the screen, a blur-alpha ramp ("stage_bokashi_alpha.img") and, in
// "bg/bg_chara_height.csv", a column of per-character heights. The default
// folder bg65535 holds the ones used while a cut-in holds.
//
// Four light slots: 0 the current stage's, 1 the default folder's, 2 and 3
// kept empty. The fighters' draw reads them through the sprite drawer's
// stage-lighting record (StageLight_Publish fills it). Presentation only:
// nothing here is battle state.
#pragma once

#include <cstdint>
#include <string>

#include "core/file_buffer.h"

namespace battle_view {

inline constexpr int32_t kStageLightSlots = 4;
// The pseudo-stage whose folder ("bg/bg65535") holds the default lights.
inline constexpr int32_t kDefaultLightStage = 65535;
inline constexpr int32_t kStageHeightCharas = 100;
inline constexpr int32_t kDefaultCharaHeight = 400;

// One light picture and the value every lookup gives while it is missing.
struct StageColorSlot {
  float default_value = 0.0f;
  core::lib::CCGImageRead image;
};

struct StageHeightTable {
  uint8_t loaded = 0;
  int32_t heights[kStageHeightCharas];
  StageHeightTable() { Reset(); }
  void Reset();
};

struct StageLightSlot {
  StageColorSlot colour;  // stage_specular.img
  StageColorSlot blur;    // stage_bokashi_alpha.img
  StageHeightTable heights;
};

// Slot 0 to 3, null for any other.
StageLightSlot* StageLight_Slot(int32_t slot);

// The light folder of a stage list index ("bg/<DataFile>/") or of 65535
// ("bg/bg65535/"); empty for an index naming no entry.
std::string StageLight_Folder(int32_t index);
// Reads folder + name whole and lets the slot's reader load it: true when
// the file was read (its picture may still be refused).
bool StageColorSlot_LoadImage(StageColorSlot* slot, const std::string& folder, const char* name);
// The table from "bg/bg_chara_height.csv": the column whose row-0 number is
// `stage`, one row per character short name. True when the column was found.
bool LoadStageCharaHeights(StageHeightTable* table, int32_t stage);
// The same from the file's text (tests).
bool LoadStageCharaHeightsText(StageHeightTable* table, const std::string& csv, int32_t stage);

// Slot a's two pictures from a folder (false for a slot above 3); the same
// and then its heights for stage b (the heights' result).
bool StageLight_LoadSlotImages(int32_t slot, const std::string& folder);
bool StageLight_LoadSlot(int32_t slot, const std::string& folder, int32_t stage);
// Slot 0 from the stage's folder (a list index or 65535), slot 1 from the
// default folder, each with its heights; true.
bool StageLight_LoadFor(int32_t index);
// Slot 0 back to the default folder's lights (characters shown over no
// stage): whether its heights were found.
bool BtlBg_ResetSpecular();
// Every picture released and every table back to 400; returns 400.
int32_t StageLight_ResetAll();

// 0 for a slot above 3, 400 while the slot's table is not loaded.
int32_t StageLight_GetCharaHeight(int32_t slot, int32_t chara);
// The colour ramp at x image columns from its centre: base is row 1's
// colour, range row 0's minus row 1's (each / 255), the fourth components
// the slot's default value; without a picture all eight are the default;
// zero for a slot above 3.
void StageLight_GetCharaColor(int32_t slot, int32_t x, float base[4], float range[4]);
// The blur ramp's red at x / 255; 0 without a picture.
float StageLight_GetBlurAlpha(int32_t slot, int32_t x);

// Hands slots 0 and 1 to the sprite drawer's stage lighting (its normal and
// cut-in modes): colour lookup, blur ramp and heights.
void StageLight_Publish();

}  // namespace battle_view
