/*
 * Runs the colour information script in a short-lived script machine and copies its tables into
 * plain arrays that outlive it. Loading from the file and from text meet in CeiLoadWith, which
 * either empties the one shared state or refills it through CeiReadInfo; the default colour rows
 * go on to the custom colour store instead of staying here. The part list and view getters do not
 * load by themselves, so they give empty results until a load has succeeded.
 */
#include "select/color_edit_info.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "save/custom_color.h"

using namespace squirrel;
using namespace core;

namespace selection {

using namespace chardata;

namespace {

constexpr const char* kColorEditInfoPath = "./grpdat/coloredit/coloreditinfo.txt";
constexpr int32_t kColorEditIndexLimit = 256;

// Lists and views are allocated once and then cleared or refilled in place, so references handed
// out by the getters stay valid across a reload, though their contents change.
struct ColorEditInfoState {
  std::unique_ptr<ColorEditPartLists> lists = std::make_unique<ColorEditPartLists>();
  using Views = std::array<std::array<ColorEditPartView, ColorEditPartLists::kParts>, ColorEditPartLists::kCharas>;
  std::unique_ptr<Views> views = std::make_unique<Views>();
  // Set by a failed load as well, and left alone by Clear, so EnsureLoaded does not go back to a
  // missing file.
  bool tried = false;
  void Clear() {
    lists->Clear();
    for (auto& chara : *views)
      for (ColorEditPartView& v : chara) v = ColorEditPartView{};
  }
};

ColorEditInfoState& CeiState() {
  static ColorEditInfoState s;
  return s;
}

// The integers of a script array (other elements are skipped); false when
// the value is no array.
bool CeiReadIndexList(const Sqrat::Object& value, std::vector<int32_t>* out) {
  SQ_ObjectArray a(value);
  if (a.GetType() != OT_ARRAY) return false;
  const int32_t n = a.GetLength();
  // The limit counts elements looked at, not integers kept: a skipped element still uses up one of
  // the 256.
  for (int32_t i = 0; i < n && i < kColorEditIndexLimit; ++i) {
    Sqrat::Object e;
    // Skipping closes the gap: an array of 1, "x", 3 gives 1, 3, so values after a wrong element
    // move up a place.
    if (a.GetAt(&e, i) && e.GetType() == OT_INTEGER) {
      HSQOBJECT h = e.GetObject();
      out->push_back(static_cast<int32_t>(sq_objtointeger(&h)));
    }
  }
  return true;
}

// "chara%02d_default": the default rows "color00".."color07" of the
// character's custom colours (missing rows stay zero).
void CeiReadDefaults(const Sqrat::Object& info, int32_t chara) {
  char key[32];
  std::snprintf(key, sizeof key, "chara%02d_default", chara);
  const Sqrat::Object defaults = GetSlotObject(info, key);
  if (defaults.GetType() != OT_TABLE) return;
  for (int32_t slot = 0; slot < save::kCustomColorSlots; ++slot) {
    char row_key[16];
    std::snprintf(row_key, sizeof row_key, "color%02d", slot);
    std::vector<int32_t> parts;
    // A row that is no array is passed over without a call; an array without integers still goes
    // on, with a count of 0.
    if (!CeiReadIndexList(GetSlotObject(defaults, row_key), &parts)) continue;
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(parts.size()), save::kCustomColorParts);
    save::CustomColor_SetDefaultRow(chara, slot, parts.data(), count);
  }
}

// "ViewNo" (an integer or up to 5) and "Position0".."Position4": each
// position with at least one value takes the next place, up to 4 points.
void CeiReadView(const Sqrat::Object& table, ColorEditPartView* view) {
  const Sqrat::Object swatches = GetSlotObject(table, "ViewNo");
  if (swatches.GetType() == OT_INTEGER) {
    HSQOBJECT h = swatches.GetObject();
    view->swatches[0] = static_cast<int32_t>(sq_objtointeger(&h));
    view->swatch_count = 1;
  } else {
    std::vector<int32_t> list;
    // The result can be ignored: anything but an array leaves the list empty and the swatch count
    // 0.
    CeiReadIndexList(swatches, &list);
    view->swatch_count = std::min<int32_t>(static_cast<int32_t>(list.size()), ColorEditPartView::kSwatches);
    for (int32_t i = 0; i < view->swatch_count; ++i) view->swatches[i] = list[static_cast<size_t>(i)];
  }
  for (int32_t k = 0; k < ColorEditPartView::kPositions; ++k) {
    char key[16];
    std::snprintf(key, sizeof key, "Position%d", k);
    std::vector<int32_t> values;
    if (!CeiReadIndexList(GetSlotObject(table, key), &values) || values.empty()) continue;
    // Places are handed out without gaps: with only Position0 and Position2 filled, they take
    // places 0 and 1. This counts on the view having been cleared first, since the count goes on
    // from its old value.
    const int32_t at = view->position_count++;
    // Rounds up, so an odd last value still makes a point, with y 0: three values give two points.
    // Nine values would give five and are cut to four.
    const int32_t points = std::min<int32_t>(static_cast<int32_t>(values.size() + 1) / 2, ColorEditPartView::kPoints);
    view->point_counts[at] = points;
    for (int32_t p = 0; p < points; ++p) {
      view->points[at][p][0] = values[static_cast<size_t>(2 * p)];
      const size_t y = static_cast<size_t>(2 * p + 1);
      view->points[at][p][1] = y < values.size() ? values[y] : 0;
    }
  }
}

void CeiReadInfo(CSquirrel* vm, ColorEditInfoState* state) {
  ColorEditPartLists* lists = state->lists.get();
  // Emptied before the table is looked for, so a script without it leaves nothing of an earlier
  // load behind.
  state->Clear();
  save::CustomColor_ClearDefaults();
  const Sqrat::Object info = GetSlotObject(Sqrat::RootTable(vm->GetVM()), "coloreditinfo");
  if (info.GetType() != OT_TABLE) return;
  for (int32_t chara = 0; chara < ColorEditPartLists::kCharas; ++chara) {
    // Read ahead of the part array check, so a character without parts still gets its default
    // rows.
    CeiReadDefaults(info, chara);
    char key[16];
    std::snprintf(key, sizeof key, "chara%02d", chara);
    SQ_ObjectArray parts(GetSlotObject(info, key));
    if (parts.GetType() != OT_ARRAY) continue;
    const int32_t n = std::min(parts.GetLength(), ColorEditPartLists::kParts);
    for (int32_t part = 0; part < n; ++part) {
      Sqrat::Object table;
      // A skipped entry keeps its number: the part is the array index, and later parts do not move
      // down.
      if (!parts.GetAt(&table, part) || table.GetType() != OT_TABLE) continue;
      CeiReadView(table, &(*state->views)[chara][part]);
      for (int32_t page = 0; page < ColorEditPartLists::kPages; ++page) {
        char list_key[16];
        std::snprintf(list_key, sizeof list_key, "List_p%d", page);
        std::vector<int32_t>& list = lists->lists[chara][part][page];
        // Only a "List_p0" that is no array lets "List" stand in; an empty array counts as present
        // and keeps page 0 empty.
        if (!CeiReadIndexList(GetSlotObject(table, list_key), &list) && page == 0)
          CeiReadIndexList(GetSlotObject(table, "List"), &list);
      }
    }
  }
}

bool CeiLoadWith(bool (*run)(CSquirrel*, const char*), const char* arg) {
  ColorEditInfoState& s = CeiState();
  s.tried = true;
  CSquirrel vm(1024);
  if (!run(&vm, arg)) {
    s.Clear();
    return false;
  }
  // The machine ends with this function, so everything wanted from it has to be copied out here. A
  // script that runs but defines no table still counts as loaded.
  CeiReadInfo(&vm, &s);
  return true;
}

}  // namespace

bool ColorEditInfo_Load() {
  if (!FileExists(kColorEditInfoPath)) {
    CeiState().tried = true;
    CeiState().Clear();
    return false;
  }
  return CeiLoadWith([](CSquirrel* vm, const char* path) { return vm->LoadScriptFile(path, "CColorEdit_LoadInfo"); },
                  kColorEditInfoPath);
}

bool ColorEditInfo_LoadText(const char* text) {
  // Null returns before the state is touched, so earlier contents and the tried flag stay as they
  // were.
  if (text == nullptr) return false;
  return CeiLoadWith(
      [](CSquirrel* vm, const char* t) {
        return vm->LoadScriptBuffer(t, static_cast<int32_t>(std::strlen(t)), "CColorEdit_LoadInfo");
      },
      text);
}

void ColorEditInfo_EnsureLoaded() {
  if (!CeiState().tried) ColorEditInfo_Load();
}

const ColorEditPartLists& ColorEditInfo_PartLists() { return *CeiState().lists; }

const ColorEditPartView& ColorEditInfo_View(int32_t chara, int32_t part) {
  static const ColorEditPartView kEmpty;
  if (chara < 0 || part < 0 || part >= ColorEditPartLists::kParts) return kEmpty;
  return (*CeiState().views)[std::min(chara, ColorEditPartLists::kCharas - 1)][part];
}

}  // namespace selection
