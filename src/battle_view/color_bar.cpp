/*
 * Runs one colour script per character and keeps the result as bytes in a slot of the store.
 * Loading gives a character a slot, clears it, builds the script's path from the character's table
 * name, and reads the "Color" array into the slot's entries. Lookups go through the
 * character-to-slot table, where -1 means no slot, so a character has to be loaded before it can
 * be reloaded or read.
 */
#include "battle_view/color_bar.h"

#include <cstdio>
#include <cstring>

#include "battle/data/chara_table.h"
#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_view {

CharaColorBarStore g_CharaColorBarStore;

namespace {

constexpr const char* kColorBarPath = "./grpdat/CharaColorBar/cb_%s.txt";

// A float is cut towards zero (127.9 gives 127); any other type, a missing value included, counts
// as 0.
int32_t ColorBarInt(Sqrat::Object& o) {
  const SQObjectType t = o.GetType();
  if (t == OT_INTEGER) return static_cast<int32_t>(sq_objtointeger(&o.GetObject()));
  if (t == OT_FLOAT) return static_cast<int32_t>(sq_objtofloat(&o.GetObject()));
  return 0;
}

// The nine values of "rgb": component k of colour j is value 3j + k.
void ReadColorBarRgb(Sqrat::Object rgb, int32_t values[9], const std::string& where, int32_t element) {
  SQ_ObjectArray colours(rgb);
  if (colours.GetType() != OT_ARRAY) return;
  const int32_t n = colours.GetLength();
  if (n > 3)
    std::fprintf(stderr, "colour bars: %s: colour %d has %d display colours; the first 3 are used\n", where.c_str(),
                 element, n);
  for (int32_t j = 0; j < n && j < 3; ++j) {
    Sqrat::Object c;
    colours.GetAt(&c, j);
    SQ_ObjectArray parts(c);
    // A display colour that is not an array is skipped but keeps its place: its three values stay
    // 0 and the next one still lands at its own index.
    if (parts.GetType() != OT_ARRAY) continue;
    const int32_t m = parts.GetLength();
    if (m > 3)
      std::fprintf(stderr, "colour bars: %s: colour %d has a display colour of %d values; the first 3 are used\n",
                   where.c_str(), element, m);
    for (int32_t k = 0; k < m && k < 3; ++k) {
      Sqrat::Object v;
      parts.GetAt(&v, k);
      values[3 * j + k] = ColorBarInt(v);
    }
  }
}

}  // namespace

CharaColorBarStore::CharaColorBarStore() { Reset(); }

// Only the assignments are dropped; a slot's old contents stay until Fill clears it for its next
// character.
void CharaColorBarStore::Reset() {
  for (int32_t& s : slot_of_) s = -1;
  used = 0;
}

void CharaColorBarStore::CopyName(CharaColorBarEntry* entry, const char* text) {
  // A name that does not fit with its terminator is left out whole, not cut short.
  if (entry == nullptr || text == nullptr || std::strlen(text) >= sizeof entry->name) return;
  std::snprintf(entry->name, sizeof entry->name, "%s", text);
}

// With every slot handed out nothing loads, not even a character that has
// a slot already (Reload refills that one).
bool CharaColorBarStore::Load(int32_t chara) {
  if (used >= kColorBarSlots || chara < 0 || chara >= kColorBarCharas) return false;
  // Slots are handed out in load order, starting at 0, and a character keeps its slot when loaded
  // again. Fill's result is not passed on, so a character without a table name still takes a slot
  // and Load returns true.
  if (slot_of_[chara] < 0) slot_of_[chara] = used++;
  Fill(chara);
  return true;
}

bool CharaColorBarStore::Reload(int32_t chara) {
  if (chara < 0 || chara >= kColorBarCharas || slot_of_[chara] < 0) return false;
  return Fill(chara);
}

const CharaColorBarSlot* CharaColorBarStore::GetSlot(int32_t chara) const {
  if (chara < 0 || chara >= kColorBarCharas || slot_of_[chara] < 0) return nullptr;
  return &slots_[slot_of_[chara]];
}

bool CharaColorBarStore::Fill(int32_t chara) {
  CharaColorBarSlot& slot = slots_[slot_of_[chara]];
  // Cleared before anything can fail, so a refill that finds no name or no file leaves no earlier
  // colours behind.
  slot = CharaColorBarSlot{};
  std::string name;
  if (!BtlCharaTbl_CopyName(chara, &name) || name.empty()) return false;
  char path[160];
  std::snprintf(path, sizeof path, kColorBarPath, name.c_str());
  std::string text;
  if (!ReadGameFileText(path, &text)) {
    std::fprintf(stderr, "colour bars: %s is missing; %s shows no colour swatches\n", path, name.c_str());
    // A missing file still counts as filled: the slot is simply empty.
    return true;
  }
  FillFromText(&slot, text, path);
  return true;
}

void CharaColorBarStore::FillFromText(CharaColorBarSlot* slot, const std::string& text, const std::string& where) {
  *slot = CharaColorBarSlot{};
  // The script machine lives only for this call, so names and numbers are copied into the slot
  // before it goes.
  CSquirrel vm(1024);
  if (!vm.LoadScriptBuffer(text.data(), static_cast<int32_t>(text.size()), where.c_str())) {
    std::fprintf(stderr, "colour bars: %s did not run; its colours stay cleared\n", where.c_str());
    return;
  }
  SQ_ObjectArray colours(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "Color"));
  if (colours.GetType() != OT_ARRAY) return;
  const int32_t n = colours.GetLength();
  if (n > kColorBarEntries)
    std::fprintf(stderr, "colour bars: %s names %d colours; the first %d are used\n", where.c_str(), n,
                 kColorBarEntries);
  for (int32_t i = 0; i < n && i < kColorBarEntries; ++i) {
    Sqrat::Object element;
    colours.GetAt(&element, i);
    CharaColorBarEntry& e = slot->entries[i];
    // An element that is not a table reads like one without "name" and
    // "rgb": valid, unnamed, black.
    int32_t values[9] = {};
    if (element.GetType() == OT_TABLE) {
      Sqrat::Object label = GetSlotObject(element, "name");
      if (label.GetType() == OT_STRING) CopyName(&e, sq_objtostring(&label.GetObject()));
      ReadColorBarRgb(GetSlotObject(element, "rgb"), values, where, i);
    }
    // Only the low byte is kept, without clamping: 300 becomes 44 and -1 becomes 255.
    for (int32_t j = 0; j < 3; ++j)
      for (int32_t k = 0; k < 3; ++k) e.colours[j][k] = static_cast<uint8_t>(values[3 * j + k] & 0xFF);
    e.valid = 1;
  }
}

void CharaColorBar_LoadAll() {
  // Lower character numbers get their slots first; once the slots run out, the remaining loads do
  // nothing.
  for (int32_t chara = 0; chara < kBtlCharaAvailableCount; ++chara)
    if (BtlCharaTbl_Exists(chara)) g_CharaColorBarStore.Load(chara);
}

}  // namespace battle_view
