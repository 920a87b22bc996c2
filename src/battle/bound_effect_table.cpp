/*
 * Reads bound effect entries from a Squirrel table and works out the colour a character shows on a
 * given frame. Both loaders run the script in a short-lived VM and end in ReadLoaded, which
 * replaces the old entries with plain structs. Select then writes an entry's index and times value
 * to a character, and Colour reads these two back.
 */
#include "battle/bound_effect_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/chara_data.h"
#include "core/script_handle.h"
#include "core/script_host.h"

CPcBoundEff g_PcBoundEff;

namespace {

constexpr const char *kBoundEffectScriptName = "_CPcBoundEff";

// A missing key, or a value that is neither integer nor float, gives the default; a string or a
// bool therefore counts as absent.
int32_t BoundIntKey(const Sqrat::Object &t, const char *key, int32_t def) {
  const Sqrat::Object slot = GetSlotObject(t, key);
  return slot.GetType() == OT_INTEGER || slot.GetType() == OT_FLOAT
             ? GetObjectInt(slot)
             : def;
}

// The new entry passes to the caller; ReadLoaded keeps it in entries_ until Release deletes it.
BoundEffEntry *ReadEntry(const Sqrat::Object &t, int32_t index) {
  auto *e = new BoundEffEntry;
  e->times = BoundIntKey(t, "times", 0);
  e->interval = BoundIntKey(t, "effinterval", 0);
  e->pattern = BoundIntKey(t, "effpos", -1);
  // A pattern number wins over a name: effname is read only when effpos is absent or negative.
  if (e->pattern < 0) {
    const char *name = GetSlotString(t, "effname", "");
    e->name = name != nullptr ? name : "";
  }
  e->colour_type = BoundIntKey(t, "colortype", 0);
  e->colour_interval = BoundIntKey(t, "colorinterval", 0);
  SQ_ObjectArray colours(GetSlotObject(t, "color"));
  if (colours.GetType() == OT_ARRAY) {
    const int32_t n = colours.GetLength();
    if (n > BoundEffEntry::kMaxColours)
      std::fprintf(stderr,
                   "BoundEff: entry %d has %d colours; the first %d are kept\n",
                   index, n, BoundEffEntry::kMaxColours);
    // Keeps the loop below inside the fixed colours array.
    e->colour_count = std::clamp(n, 0, BoundEffEntry::kMaxColours);
    for (int32_t i = 0; i < e->colour_count; ++i) {
      Sqrat::Object c;
      colours.GetAt(&c, i);
      // A null element becomes -1, whose three channels each read back as 255.
      e->colours[i] = c.IsNull() ? -1 : GetObjectInt(c);
    }
  }
  return e;
}

int32_t Channel(int32_t colour, int32_t shift) {
  return (colour >> shift) & 0xFF;
}

} // namespace

bool CPcBoundEff::Load(const char *path) {
  CSquirrel vm(1024);
  const bool ok = ReadLoaded(&vm, vm.LoadScriptFile(path, kBoundEffectScriptName));
  if (!ok)
    std::fprintf(
        stderr,
        "BoundEff: \"%s\" did not load; characters show no bound effect\n",
        path);
  return ok;
}

bool CPcBoundEff::LoadText(const char *text) {
  CSquirrel vm(1024);
  // A null text counts as a failed load, which still releases the old entries.
  return ReadLoaded(
      &vm, text != nullptr &&
               vm.LoadScriptBuffer(
                   text, static_cast<int32_t>(std::strlen(text)), kBoundEffectScriptName));
}

bool CPcBoundEff::ReadLoaded(CSquirrel *vm, bool script_loaded) {
  Release();
  if (!script_loaded)
    return false;
  const Sqrat::Object table =
      GetSlotObject(Sqrat::RootTable(vm->GetVM()), "Chara_BoundEff_Table");
  // A script without this table still loads, with no entries.
  if (table.GetType() == OT_TABLE) {
    // Any value but null rejects the data, even false or 0, and leaves the table empty and not
    // loaded.
    if (!GetSlotObject(table, "NotUse").IsNull())
      return false;
    SQ_ObjectArray status(GetSlotObject(table, "Status"));
    const int32_t n = status.GetType() == OT_ARRAY ? status.GetLength() : 0;
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      status.GetAt(&e, i);
      // An element that is not a table still takes a slot, as null, so that indices keep matching
      // the script's array.
      entries_.push_back(e.GetType() == OT_TABLE ? ReadEntry(e, i) : nullptr);
    }
  }
  loaded_ = true;
  return true;
}

// Pointers handed out by GetEntry are invalid from here on; deleting the null slots does nothing.
void CPcBoundEff::Release() {
  for (BoundEffEntry *e : entries_)
    delete e;
  entries_.clear();
  loaded_ = false;
}

const BoundEffEntry *CPcBoundEff::GetEntry(int32_t index) const {
  if (index < 0 || index >= GetCount())
    return nullptr;
  return entries_[static_cast<size_t>(index)];
}

void CPcBoundEff::Select(CHARA_DATA *chara, int32_t index) const {
  if (chara == nullptr || index < 0 || index >= GetCount())
    return;
  const BoundEffEntry *e = entries_[static_cast<size_t>(index)];
  chara->bound_eff_no = static_cast<uint8_t>(index);
  // An empty slot gives a count of 0, for which Colour answers -1.
  chara->bound_eff_count = static_cast<uint8_t>(e != nullptr ? e->times : 0);
}

int32_t CPcBoundEff::Colour(const CHARA_DATA *chara, int32_t frame) const {
  if (chara == nullptr)
    return -1;
  return Colour(chara->bound_eff_no, chara->bound_eff_count, frame);
}

int32_t CPcBoundEff::Colour(int32_t index, int32_t count, int32_t frame) const {
  // Index 0 stands for no effect, so the colours of the table's first entry are never shown.
  if (count == 0 || index == 0)
    return -1;
  const BoundEffEntry *e = GetEntry(index);
  if (e == nullptr || e->colour_count <= 0)
    return -1; // no colour to show
  int32_t at = 0;
  float x = 0.0f;
  // Without a positive interval the first colour stays. With interval 10 and three colours, frame
  // 25 gives colour 2 and x 0.5, and frame 30 is back at colour 0.
  if (e->colour_interval > 0) {
    const int32_t f = std::max(frame, 0);
    at = (f / e->colour_interval) % e->colour_count;
    x = static_cast<float>(f % e->colour_interval) /
        static_cast<float>(e->colour_interval);
  }
  const int32_t from = e->colours[at];
  // The last colour leads back to the first, so the cycle has no jump when blending.
  const int32_t to = e->colours[at + 1 < e->colour_count ? at + 1 : 0];
  int32_t rgb[3];
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t shift = 16 - 8 * k;
    float c = static_cast<float>(Channel(from, shift));
    // Only type 2 blends; other types hold each colour for its whole interval. From 0 to 255 at x
    // 0.5 gives 127.5, cut to 127.
    if (e->colour_type == 2)
      c += (static_cast<float>(Channel(to, shift)) - c) * x;
    rgb[k] = std::clamp(static_cast<int32_t>(c), 0, 255);
  }
  return static_cast<int32_t>(
      0xFF000000u | static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
}
