/*
 * Fills the light slots from game files and answers lookups by screen position. The loaders write
 * only the slot records; the sprite drawer sees new blur ramps and heights after
 * StageLight_Publish copies them out. Colours are different: the drawer gets a callback that reads
 * the slot at the moment of the call. StageLight_LoadFor, BtlBg_ResetSpecular and
 * StageLight_ResetAll publish by themselves, while a caller of the slot loaders has to do it
 * afterwards.
 */
#include "battle_view/stage_lights.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "gfx/stage_sprite.h"

using namespace gfx;
using namespace core;
using namespace battle;

namespace battle_view {

namespace {

constexpr const char* kColourPicture = "stage_specular.img";
constexpr const char* kBlurPicture = "stage_bokashi_alpha.img";
constexpr const char* kHeightFile = "bg/bg_chara_height.csv";
// The height file's row 0 and its first column stop here.
constexpr uint32_t kHeightCells = 1000;

StageLightSlot g_slots[kStageLightSlots];
// The blur ramps as the sprite drawer reads them (row 0 of each picture).
StageLightCurve g_blur_curves[kStageLightSlots];

// The width test also protects Column, whose clamp would get an upper bound of -1 for an empty
// picture.
bool HasPicture(const StageColorSlot& s) { return s.image.IsLoaded() && s.image.GetWidth() > 0; }

// Column of x image columns from the centre, kept inside the picture.
uint32_t Column(const StageColorSlot& s, int32_t x) {
  // The sum is 64 bits wide so that an extreme x cannot overflow. In a picture 256 wide, x 0 gives
  // column 128, x -200 gives -72 and so 0, and x 500 gives 628 and so 255.
  const int64_t w = s.image.GetWidth();
  return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{x} + w / 2, 0, w - 1));
}

// The drawer's mode serves directly as the slot number, matching the order in which
// StageLight_Publish fills curves and heights.
void DrawerColour(int32_t mode, int32_t x, float base[4], float range[4]) {
  StageLight_GetCharaColor(mode, x, base, range);
}

}  // namespace

void StageHeightTable::Reset() {
  loaded = 0;
  std::fill(std::begin(heights), std::end(heights), kDefaultCharaHeight);
}

StageLightSlot* StageLight_Slot(int32_t slot) {
  return slot >= 0 && slot < kStageLightSlots ? &g_slots[slot] : nullptr;
}

// The default stage is tested before the list lookup because its number is not taken as a list
// index. The result ends in a slash, since the loaders append the file name directly.
std::string StageLight_Folder(int32_t index) {
  const std::string root = BtlBg_GetFolder();
  if (index == kDefaultLightStage) return root + "/bg" + std::to_string(kDefaultLightStage) + "/";
  const BTLBG_DATA* e = BtlBg_GetData(index);
  if (e == nullptr) return std::string();
  return root + "/" + e->data_file + "/";
}

bool StageColorSlot_LoadImage(StageColorSlot* slot, const std::string& folder, const char* name) {
  if (slot == nullptr) return false;
  // Released before the read, so a missing file leaves the slot without a picture instead of with
  // the previous stage's.
  slot->image.Release();
  std::vector<uint8_t> bytes;
  if (folder.empty() || !ReadGameFileWhole((folder + name).c_str(), &bytes)) return false;
  lib::CMemoryAccess stream;
  stream.AttachBorrowed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  slot->image.Load(&stream);
  return true;
}

// GetCell takes the column first, then the row. Column 0 holds the character names, so the search
// starts at 1 and 0 can mean "not found".
bool LoadStageCharaHeightsText(StageHeightTable* table, const std::string& csv, int32_t stage) {
  table->Reset();
  const CCsvTable cells(csv.data(), static_cast<uint32_t>(csv.size()));
  uint32_t column = 0;
  for (uint32_t j = 1; j < kHeightCells && column == 0; ++j) {
    const char* cell = cells.GetCell(j, 0);
    if (cell == nullptr) break;
    if (std::atoi(cell) == stage) column = j;
  }
  if (column == 0) return false;
  for (uint32_t k = 1; k < kHeightCells; ++k) {
    const char* name = cells.GetCell(0, k);
    if (name == nullptr) break;
    const int32_t chara = BtlCharaTbl_FindByName(name);
    // An unknown name ends the reading, not just its row: characters listed below it keep the
    // default height.
    if (chara < 0) break;
    const char* cell = cells.GetCell(column, k);
    int32_t height = cell != nullptr ? std::atoi(cell) : 0;
    // An absent, non-numeric, zero or negative cell counts as no height given.
    if (height <= 0) height = kDefaultCharaHeight;
    // The table holds the first hundred character numbers; a later one
    // keeps the default rather than writing past it.
    if (chara < kStageHeightCharas) table->heights[chara] = height;
  }
  table->loaded = 1;
  return true;
}

bool LoadStageCharaHeights(StageHeightTable* table, int32_t stage) {
  if (table == nullptr) return false;
  std::vector<uint8_t> bytes;
  if (!ReadGameFileWhole(kHeightFile, &bytes)) {
    // Clears the heights of the stage loaded before, which would otherwise stay in use.
    table->Reset();
    return false;
  }
  return LoadStageCharaHeightsText(table, std::string(bytes.begin(), bytes.end()), stage);
}

bool StageLight_LoadSlotImages(int32_t slot, const std::string& folder) {
  StageLightSlot* s = StageLight_Slot(slot);
  if (s == nullptr) return false;
  s->colour.default_value = 0.0f;
  s->blur.default_value = 0.0f;
  // The results are ignored on purpose: a missing picture is no failure, as the lookups then fall
  // back to the default value.
  StageColorSlot_LoadImage(&s->colour, folder, kColourPicture);
  StageColorSlot_LoadImage(&s->blur, folder, kBlurPicture);
  return true;
}

bool StageLight_LoadSlot(int32_t slot, const std::string& folder, int32_t stage) {
  if (!StageLight_LoadSlotImages(slot, folder)) return false;
  return LoadStageCharaHeights(&g_slots[slot].heights, stage);
}

bool StageLight_LoadFor(int32_t index) {
  StageLight_LoadSlot(0, StageLight_Folder(index), index);
  StageLight_LoadSlot(1, StageLight_Folder(kDefaultLightStage), kDefaultLightStage);
  StageLight_Publish();
  return true;
}

bool BtlBg_ResetSpecular() {
  const bool found = StageLight_LoadSlot(0, StageLight_Folder(kDefaultLightStage), kDefaultLightStage);
  StageLight_Publish();
  return found;
}

int32_t StageLight_ResetAll() {
  // Clears the slots first and publishes last, so that the drawer drops its ramps and heights too.
  for (StageLightSlot& s : g_slots) {
    s.colour.image.Release();
    s.blur.image.Release();
    s.heights.Reset();
  }
  StageLight_Publish();
  return kDefaultCharaHeight;
}

int32_t StageLight_GetCharaHeight(int32_t slot, int32_t chara) {
  const StageLightSlot* s = StageLight_Slot(slot);
  if (s == nullptr) return 0;
  // A character number outside the table gets the default height as well, so the array is not read
  // out of bounds.
  if (s->heights.loaded == 0 || chara < 0 || chara >= kStageHeightCharas) return kDefaultCharaHeight;
  return s->heights.heights[chara];
}

void StageLight_GetCharaColor(int32_t slot, int32_t x, float base[4], float range[4]) {
  const StageLightSlot* s = StageLight_Slot(slot);
  if (s == nullptr) {
    std::fill(base, base + 4, 0.0f);
    std::fill(range, range + 4, 0.0f);
    return;
  }
  const StageColorSlot& c = s->colour;
  if (!HasPicture(c)) {
    std::fill(base, base + 4, c.default_value);
    std::fill(range, range + 4, c.default_value);
    return;
  }
  const uint32_t col = Column(c, x);
  uint8_t r0 = 0, g0 = 0, b0 = 0, a0 = 0, r1 = 0, g1 = 0, b1 = 0, a1 = 0;
  c.image.GetPixel(col, 0, &r0, &g0, &b0, &a0);
  c.image.GetPixel(col, 1, &r1, &g1, &b1, &a1);
  base[0] = static_cast<float>(r1) / 255.0f;
  base[1] = static_cast<float>(g1) / 255.0f;
  base[2] = static_cast<float>(b1) / 255.0f;
  base[3] = c.default_value;
  // Signed, because row 0 may be darker than row 1. With red 200 in row 0 and 50 in row 1, base is
  // 50/255 and range 150/255, so base plus the whole range gives row 0's colour.
  range[0] = static_cast<float>(int32_t{r0} - r1) / 255.0f;
  range[1] = static_cast<float>(int32_t{g0} - g1) / 255.0f;
  range[2] = static_cast<float>(int32_t{b0} - b1) / 255.0f;
  range[3] = c.default_value;
}

float StageLight_GetBlurAlpha(int32_t slot, int32_t x) {
  const StageLightSlot* s = StageLight_Slot(slot);
  if (s == nullptr || !HasPicture(s->blur)) return 0.0f;
  uint8_t r = 0, g = 0, b = 0, a = 0;
  s->blur.image.GetPixel(Column(s->blur, x), 0, &r, &g, &b, &a);
  return static_cast<float>(r) / 255.0f;
}

void StageLight_Publish() {
  StageSpriteLighting& lighting = GetStageSpriteLighting();
  lighting.chara_colour = &DrawerColour;
  for (int32_t m = 0; m < 2; ++m) {
    const StageLightSlot& s = g_slots[m];
    // The drawer keeps a pointer to this curve, so it has static storage. Its contents are rebuilt
    // on each publish, and a slot without a picture hands over null.
    StageLightCurve& curve = g_blur_curves[m];
    curve.colours.clear();
    curve.kind = 0;
    if (HasPicture(s.blur)) {
      curve.kind = 1;
      curve.colours.resize(s.blur.image.GetWidth());
      for (uint32_t i = 0; i < s.blur.image.GetWidth(); ++i) {
        StageLightCurve::Colour& c = curve.colours[i];
        s.blur.image.GetPixel(i, 0, &c.red, &c.green, &c.blue, &c.alpha);
      }
    }
    lighting.curves[m] = curve.kind == 1 ? &curve : nullptr;
    StagePixelHeightTable& table = lighting.heights[m];
    table.on = s.heights.loaded;
    // The drawer's table has its own size; entries past the slot's hundred characters get the
    // default height.
    for (int32_t i = 0; i < StagePixelHeightTable::kEntries; ++i)
      table.entries[i] = static_cast<float>(i < kStageHeightCharas ? s.heights.heights[i] : kDefaultCharaHeight);
  }
}

}  // namespace battle_view
