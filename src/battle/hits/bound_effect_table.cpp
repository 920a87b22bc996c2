/*
 * Turns a script table into owned entries and uses them to show a repeating effect and a tint on a
 * character. Both load calls run the script in a temporary VM, and ReadLoaded copies the values
 * out, so entries do not depend on the VM afterwards. Select puts an entry index and a step count
 * on the character; SpawnStep and Colour read them back later, so a selection must use the table
 * that is still loaded. BoundEffect_Step ties it together: it checks that the effect may run,
 * spawns, and then counts one step down.
 */
#include "battle/hits/bound_effect_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/objects/battle_stop.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/effect_object.h"
#include "battle/hits/hit_detect.h"
#include "battle/records/battle_random.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace chardata;
using namespace squirrel;
using namespace core;

namespace {

constexpr const char *kBoundEffectScriptName = "_CPcBoundEff";

// A slot that is missing or holds a non-number gives def, so a string where a number belongs acts
// like an absent key.
int32_t BoundIntKey(const Sqrat::Object &t, const char *key, int32_t def) {
  const Sqrat::Object slot = GetSlotObject(t, key);
  return slot.GetType() == OT_INTEGER || slot.GetType() == OT_FLOAT
             ? GetObjectInt(slot)
             : def;
}

// The caller owns the returned entry; ReadLoaded puts it in entries_, and Release deletes it.
BoundEffEntry *ReadEntry(const Sqrat::Object &t, int32_t index) {
  auto *e = new BoundEffEntry;
  e->times = BoundIntKey(t, "times", 0);
  e->interval = BoundIntKey(t, "effinterval", 0);
  e->pattern = BoundIntKey(t, "effpos", -1);
  // The name is read only when effpos gives no index. A non-empty name in SpawnStep therefore
  // means that the pattern is still -1 and has to be looked up.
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
    // The colour array has a fixed size, so the count is cut to it before the loop writes; colours
    // past the eighth are dropped.
    e->colour_count = std::clamp(n, 0, BoundEffEntry::kMaxColours);
    for (int32_t i = 0; i < e->colour_count; ++i) {
      Sqrat::Object c;
      colours.GetAt(&c, i);
      // Channel reads 255 from each byte of -1, so a null element blends and shows as white.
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
  return ReadLoaded(
      &vm, text != nullptr &&
               vm.LoadScriptBuffer(
                   text, static_cast<int32_t>(std::strlen(text)), kBoundEffectScriptName));
}

bool CPcBoundEff::ReadLoaded(CSquirrel *vm, bool script_loaded) {
  // The old entries go before the result is checked, so a failed load leaves an empty table rather
  // than the previous one.
  Release();
  if (!script_loaded)
    return false;
  const Sqrat::Object table =
      GetSlotObject(Sqrat::RootTable(vm->GetVM()), "Chara_BoundEff_Table");
  if (table.GetType() == OT_TABLE) {
    // A NotUse slot with any non-null value switches the table off: the load counts as failed even
    // though the script ran.
    if (!GetSlotObject(table, "NotUse").IsNull())
      return false;
    SQ_ObjectArray status(GetSlotObject(table, "Status"));
    const int32_t n = status.GetType() == OT_ARRAY ? status.GetLength() : 0;
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      status.GetAt(&e, i);
      // An element that is not a table still takes a slot, as null. That keeps every index equal
      // to its position in the script's Status array.
      entries_.push_back(e.GetType() == OT_TABLE ? ReadEntry(e, i) : nullptr);
    }
  }
  loaded_ = true;
  return true;
}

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
  // Both values are kept in one byte: a times of 300 leaves 44 steps. A null slot can be selected
  // too, but its count of 0 keeps the effect inactive.
  chara->bound_eff_no = static_cast<uint8_t>(index);
  chara->bound_eff_count = static_cast<uint8_t>(e != nullptr ? e->times : 0);
}

int32_t CPcBoundEff::Colour(const CHARA_DATA *chara, int32_t frame) const {
  if (chara == nullptr)
    return -1;
  return Colour(chara->bound_eff_no, chara->bound_eff_count, frame);
}

int32_t CPcBoundEff::Colour(int32_t index, int32_t count, int32_t frame) const {
  if (count == 0 || index == 0)
    return -1;
  const BoundEffEntry *e = GetEntry(index);
  if (e == nullptr || e->colour_count <= 0)
    return -1; // no colour to show
  // Without a colour interval the first colour stays, and x = 0 switches off the blend as well.
  int32_t at = 0;
  float x = 0.0f;
  if (e->colour_interval > 0) {
    // A negative frame counts as 0, because a negative remainder would index before the array.
    const int32_t f = std::max(frame, 0);
    // With interval 4 and 3 colours, frame 9 gives at = 2 and x = 0.25. The next colour wraps
    // round to index 0, and a blended channel going from 200 to 100 comes out as 175.
    at = (f / e->colour_interval) % e->colour_count;
    x = static_cast<float>(f % e->colour_interval) /
        static_cast<float>(e->colour_interval);
  }
  const int32_t from = e->colours[at];
  const int32_t to = e->colours[at + 1 < e->colour_count ? at + 1 : 0];
  int32_t rgb[3];
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t shift = 16 - 8 * k;
    float c = static_cast<float>(Channel(from, shift));
    if (e->colour_type == 2)
      c += (static_cast<float>(Channel(to, shift)) - c) * x;
    rgb[k] = std::clamp(static_cast<int32_t>(c), 0, 255);
  }
  return static_cast<int32_t>(
      0xFF000000u | static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
}

namespace {

// A pattern of the common effect data spawned at a world point on the
// character: standard call type 8, offsets in pixels in the character's
// facing, falling through the floor and moving through stop time.
void BoundEffSpawnAt(BtlObjectsState& objects, CHARA_DATA *chara, int32_t pattern, int32_t x, int32_t y) {
  if (pattern < 0)
    return;
  BtlStdCallRecord call;
  call.type = 8;
  call.no = pattern;
  // One pixel is 128 world units: a point 1280 units right of the origin gives 10, or -10 when
  // muki is set, since the call takes offsets relative to the facing.
  int32_t dx = (x - (chara->pos_x + chara->ofs_x)) >> 7;
  if (chara->muki != 0)
    dx = -dx;
  call.p[0] = dx;
  call.p[1] = (y - (chara->pos_y + chara->ofs_y)) >> 7;
  // The 32-bit flags travel as two 16-bit halves, low half first.
  call.p[2] = static_cast<int32_t>(kSystemEffectFlags & 0xFFFFu);
  call.p[3] = static_cast<int32_t>(kSystemEffectFlags >> 16);
  PlEffect_SpawnStdCall(objects, call, chara);
}

// The cast to unsigned keeps the remainders taken from a draw from going negative.
uint32_t RawDraw(BtlRecordsState& records) { return static_cast<uint32_t>(MasterRandStep(records)); }

// The first pattern with exactly this name wins. Null slots are skipped, and -1 also covers
// missing effect data or an empty name.
int32_t SharedPatternIndex(BtlObjectsState& objects, const std::string &name) {
  const CCharaDataSet *shared = PlEffect_GetSharedEffectData(objects);
  const Mrv6DataList *list = shared != nullptr ? shared->set.list : nullptr;
  if (list == nullptr || name.empty())
    return -1;
  for (size_t i = 0; i < list->patterns.size(); ++i) {
    if (list->patterns[i] != nullptr && list->patterns[i]->name == name)
      return static_cast<int32_t>(i);
  }
  return -1;
}

} // namespace

int32_t CPcBoundEff::SpawnStep(BtlObjectsState& records, CHARA_DATA *chara) const {
  if (chara == nullptr)
    return -1;
  const BoundEffEntry *e = GetEntry(chara->bound_eff_no);
  const int32_t n = chara->bound_eff_count;
  if (e == nullptr || n == 0)
    return 0;
  // With interval 10, counts 30, 20 and 10 spawn, while count 25 returns 2. An interval of 0 or
  // less spawns on every step.
  if (e->interval > 0 && n % e->interval != 0)
    return n / e->interval;
  // A random point of a random non-empty box of the current frame (the
  // push box, then the eight hurt boxes); the character's origin without
  // one.
  int32_t x = chara->pos_x + chara->ofs_x;
  int32_t y = chara->pos_y + chara->ofs_y;
  const Mrv6HitRect *boxes[9] = {};
  int32_t count = 0;
  if (const Mrv6Frame *frame = chara->frame) {
    // Non-empty boxes are packed to the front, so a single draw below count picks among them with
    // no retry.
    for (size_t i = 0; i < frame->body_rects.size() && i < 9; ++i) {
      if (IsNonEmptyRect16(frame->body_rects[i]))
        boxes[count++] = frame->body_rects[i];
    }
  }
  if (count > 0) {
    // The number and order of draws matter, because each one advances the generator: first the
    // box, then x, then y, with a draw skipped when that side has no extent. A box from 100 to 140
    // gives x from 100 to 139.
    const HitRect r = Chara_ToWorldRect(chara, *boxes[RawDraw(records) % static_cast<uint32_t>(count)]);
    if (r.right > r.left)
      x = r.left + static_cast<int32_t>(RawDraw(records) % static_cast<uint32_t>(r.right - r.left));
    if (r.bottom > r.top)
      y = r.top + static_cast<int32_t>(RawDraw(records) % static_cast<uint32_t>(r.bottom - r.top));
  }
  int32_t pattern = e->pattern;
  if (!e->name.empty()) {
    // An unknown name leaves pattern at -1; the last spawn then does nothing, and -1 is returned.
    pattern = SharedPatternIndex(records, e->name);
    if (pattern >= 0) {
      BoundEffSpawnAt(records, chara, pattern, x, y);
      Chara_CallCharaFunction(chara, ("Mv_" + e->name).c_str());
    }
  }
  // An entry with a found name spawns its pattern a second time here.
  BoundEffSpawnAt(records, chara, pattern, x, y);
  return pattern;
}

bool BoundEffect_IsActive(BtlHitsState& hits, const CHARA_DATA *object) {
  return object != nullptr && object->bound_eff_no != 0 && object->bound_eff_count != 0 &&
         Chara_IsNotStopped(hits, object) && SlowMotionList_GetTick(hits) == 0;
}

bool BoundEffect_Step(BtlHitsState& hits, CHARA_DATA *object) {
  if (!BoundEffect_IsActive(hits, object)) return false;
  // Spawning comes before the countdown, so the first step sees the full count that Select stored.
  // The active check has ruled out a count of 0, so the decrement cannot wrap.
  hits.PcBoundEff.SpawnStep(hits, object);
  --object->bound_eff_count;
  return true;
}

}  // namespace battle
