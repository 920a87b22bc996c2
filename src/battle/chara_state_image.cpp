#include "battle/chara_state_image.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "battle/hits/attack_catch.h"
#include "battle/input/chara_input.h"
#include "battle/objects/effect_object.h"
#include "battle/pc_gauge.h"
#include "battle/objects/chara_ops.h"
#include "battle/input/command_check.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace battle {

using namespace chardata;
using namespace core;

uint32_t BtlObject_HandleOf(const CHARA_DATA* object) {
  // A fighter's or an effect object's slot comes straight from its address
  // (a full pool's image names thousands of effects); the rest as the
  // update list names them.
  BattleState& s = BtlState();
  const auto at = reinterpret_cast<uintptr_t>(object);
  const auto effects = reinterpret_cast<uintptr_t>(&s.PlEffect[0]);
  if (at >= effects && at < effects + sizeof s.PlEffect) {
    const size_t i = (at - effects) / sizeof(PL_EFFECT);
    if (static_cast<const CHARA_DATA*>(&s.PlEffect[i]) == object) {
      return kObjectHandleEffectBase + static_cast<uint32_t>(i);
    }
  }
  const auto first = reinterpret_cast<uintptr_t>(&s.PlayerData[0]);
  if (at >= first && at < first + sizeof s.PlayerData) {
    const size_t i = (at - first) / sizeof(PLAYER_DATA);
    if (static_cast<const CHARA_DATA*>(&s.PlayerData[i]) == object) return static_cast<uint32_t>(i) + 1;
  }
  return BtlObjectRef(object);
}

bool BtlObject_FromHandleOf(uint32_t handle, CHARA_DATA** out) {
  *out = nullptr;
  if (handle == 0) return true;
  if (handle <= static_cast<uint32_t>(kPlayerDataCount)) {
    *out = &BtlState().PlayerData[handle - 1];
    return true;
  }
  if (handle == kObjectHandleSpare) {
    *out = &BtlState().PlayerDataSpare;
    return true;
  }
  if (handle >= kObjectHandleEffectBase && handle < kObjectHandleEffectBase + kPlEffectCount) {
    *out = &BtlState().PlEffect[handle - kObjectHandleEffectBase];
    return true;
  }
  return false;
}

namespace {

constexpr uint32_t kNoRef = 0xFFFFFFFFu;
// An after-image entry's saved size.
constexpr size_t kAfterImageEntryBytes = 29;

// Where a pattern or frame sits in a pattern table: (pattern << 16 | frame).
bool FindFrame(const Mrv6DataList* list, const Mrv6Frame* frame, uint32_t* at) {
  if (list == nullptr) return false;
  for (size_t p = 0; p < list->patterns.size(); ++p) {
    const Mrv6Pattern* pattern = list->patterns[p];
    if (pattern == nullptr) continue;
    for (size_t f = 0; f < pattern->frames.size(); ++f) {
      if (pattern->frames[f] == frame && p < 0x10000 && f < 0x10000) {
        *at = static_cast<uint32_t>(p << 16 | f);
        return true;
      }
    }
  }
  return false;
}

bool FindPattern(const Mrv6DataList* list, const Mrv6Pattern* pattern, uint32_t* at) {
  if (list == nullptr) return false;
  for (size_t p = 0; p < list->patterns.size(); ++p) {
    if (list->patterns[p] == pattern) {
      *at = static_cast<uint32_t>(p);
      return true;
    }
  }
  return false;
}

// ---- the three passes of one field walk ----
//
// One walk per record drives every pass: SaveIo writes, LoadIo reads into
// the record, CheckIo reads and checks everything a load would refuse while
// changing nothing (the scratch pass of load-all: it runs on the very record
// the commit pass will fill, so no scratch record is built). Each takes the
// same field references and moves its cursor by the same bytes.

// A vector field: its 32-bit count, then each element.
// min_bytes bounds a stored count by the bytes left; max_count caps it.

class SaveIo {
 public:
  explicit SaveIo(BtlStateWriter& w) : w_(w) {}
  BtlStateWriter& writer() { return w_; }

  void U8(uint8_t& v) { w_.U8(v); }
  // A byte that decides what follows it: every pass reads it for real.
  void Shape(uint8_t& v) { w_.U8(v); }
  void Flag(uint8_t& v) { w_.Flag(v != 0); }
  void I16(int16_t& v) { w_.I16(v); }
  void U16(uint16_t& v) { w_.U16(v); }
  void I32(int32_t& v) { w_.I32(v); }
  void U32(uint32_t& v) { w_.U32(v); }
  void Float(float& v) { w_.FloatRaw(v); }
  void Bytes(void* p, size_t n) { w_.Bytes(p, n); }
  void I32s(int32_t* p, size_t n) { w_.I32Array(p, n); }
  void I16s(int16_t* p, size_t n) { w_.I16Array(p, n); }
  void Str(std::string& s) { w_.String(s); }

  template <class Vec, class Each>
  void Vector(Vec& v, size_t /*min_bytes*/, uint32_t /*max_count*/, Each&& each) {
    w_.U32(static_cast<uint32_t>(v.size()));
    for (auto& e : v) each(e);
  }

  template <class T>
  void Link(T*& link) {
    const uint32_t h = BtlObject_Handle(link);
    if (h == kObjectHandleUnknown) w_.Fail();
    w_.U32(h);
  }

  void Timed(CHARA_TIMED_FLAG& t) {
    if (t.time == 0) {
      w_.U8(0);
      return;
    }
    if (uint8_t* at = w_.Reserve(14)) {
      at[0] = 1;
      PutBe32(at + 1, static_cast<uint32_t>(t.value));
      PutBe32(at + 5, static_cast<uint32_t>(t.value2));
      at[9] = t.mode;
      PutBe32(at + 10, static_cast<uint32_t>(t.time));
    }
  }

  // The motion and bound records keep the vector table's forms.
  void VecSet(CHARA_VECTOR_SET& v) {
    uint8_t image[25];
    w_.Bytes(image, static_cast<size_t>(VectorValue_Save(v, image)));
  }
  void Bound(CHARA_BOUND_REC& b) {
    uint8_t image[17];
    w_.Bytes(image, static_cast<size_t>(BoundRec_Save(b, image)));
  }
  void AtkCatch(CHARA_ATK_CATCH& a) {
    uint8_t image[kAtkCatchStateSize];
    w_.Bytes(image, static_cast<size_t>(AtkCatch_SaveState(a, image)));
  }

  void InputRec(uint8_t rec[16]) {
    for (int i = 0; i < 4; ++i) w_.U32(InputRecord_Word(rec, i));
  }

  void HitRect(CHARA_HIT_RECT& h) {
    Link(h.attacker);
    w_.U32(h.attack_data != nullptr ? 1 : 0);
    for (int32_t word : {h.left, h.top, h.right, h.bottom}) w_.I32(word);
    if (h.attack_data != nullptr) {
      if (uint8_t* at = w_.Reserve(Mrv6AttackBlock::kImageSize)) {
        Mrv6AttackBlock::SaveState(at, static_cast<const Mrv6AttackBlock*>(h.attack_data));
      }
    }
  }

  void Move(CBtlMoveRequest& m) { m.WriteState(w_); }
  void LastMove(LastMoveRecord& m) { LastMoveRecord_WriteState(w_, m); }

  void Anim(CMrv6AnimState& a) {
    if (uint8_t* at = w_.Reserve(CMrv6AnimState::kImageSize)) a.SaveState(at);
  }


 private:
  BtlStateWriter& w_;
};

// The last pattern a save found in its table, kept for the save's next
// object: a full pool's objects mostly play one pattern, and finding it
// walks the table's slots up to it (a thousand of them at worst). Lives in
// one save only, while no table changes.
struct SavePatternMemo {
  const Mrv6DataList* table = nullptr;
  const Mrv6Pattern* pattern = nullptr;
  uint32_t index = 0;
};

// The pattern table, the pattern and the frame links of an object as three
// words; false when a link cannot be named.
bool Mrv6LinkWords(const CHARA_DATA& c, uint32_t words[3], SavePatternMemo* memo = nullptr) {
  bool ok = true;
  words[0] = Mrv6_TableHandle(c.pattern_data);
  uint32_t pattern = kNoRef;
  if (c.work_word_4 != nullptr) {
    if (memo != nullptr && memo->pattern == c.work_word_4 && memo->table == c.pattern_data) {
      pattern = memo->index;
    } else if (!FindPattern(c.pattern_data, c.work_word_4, &pattern)) {
      ok = false;
    } else if (memo != nullptr) {
      *memo = {c.pattern_data, c.work_word_4, pattern};
    }
  }
  words[1] = pattern;
  uint32_t frame = kNoRef;
  if (c.frame != nullptr) {
    // The current frame of the play state is nearly always the one.
    const Mrv6Frame* quick = c.anim.GetFrame(-1, -1);
    if (quick == c.frame && c.anim.patterns == c.pattern_data && c.anim.pattern >= 0 && c.anim.frame >= 0 &&
        c.anim.pattern < 0x10000 && c.anim.frame < 0x10000) {
      frame = static_cast<uint32_t>(c.anim.pattern) << 16 | static_cast<uint32_t>(c.anim.frame);
    } else if (!FindFrame(c.pattern_data, c.frame, &frame)) {
      ok = false;
    }
  }
  words[2] = frame;
  // The attack data link follows the frame (frame entry sets it from the
  // frame's attack block); any other value cannot be named.
  if (c.work_word_5 != nullptr && (c.frame == nullptr || c.work_word_5 != c.frame->attack)) ok = false;
  return ok;
}

// The links those three words name; false when they name nothing.
struct Mrv6LinkValues {
  const Mrv6DataList* table = nullptr;
  const Mrv6Pattern* pattern = nullptr;
  const Mrv6Frame* frame = nullptr;
};

bool Mrv6LinksFromWords(const uint32_t words[3], Mrv6LinkValues* v) {
  bool known = false;
  v->table = Mrv6_TableFromHandle(words[0], &known);
  if (!known) return false;
  const Mrv6DataList* table = v->table;
  if (words[1] != kNoRef) {
    v->pattern = table != nullptr && words[1] < table->patterns.size() ? table->patterns[words[1]] : nullptr;
    if (v->pattern == nullptr) return false;
  }
  if (words[2] != kNoRef) {
    const uint32_t pi = words[2] >> 16;
    const uint32_t fi = words[2] & 0xFFFFu;
    const Mrv6Pattern* p = table != nullptr && pi < table->patterns.size() ? table->patterns[pi] : nullptr;
    v->frame = p != nullptr && fi < p->frames.size() ? p->frames[fi] : nullptr;
    if (v->frame == nullptr) return false;
  }
  return true;
}

// The last three words a pass named and the links they gave. A full pool's
// objects mostly play the same pattern a frame or two apart, so one pass of
// a load asks the same table, pattern and frame again and again; kept by
// the pass for its own walk only (the loaded tables do not change while a
// load runs), never across loads.
struct Mrv6LinkMemo {
  uint32_t words[3] = {};
  Mrv6LinkValues values;
  bool held = false;

  bool Holds(const uint32_t w[3]) const { return held && words[0] == w[0] && words[1] == w[1] && words[2] == w[2]; }
};

[[gnu::always_inline]] inline bool Mrv6LinksFromWords(const uint32_t words[3], Mrv6LinkValues* v, Mrv6LinkMemo* memo) {
  if (memo == nullptr) return Mrv6LinksFromWords(words, v);
  if (memo->Holds(words)) {
    *v = memo->values;
    return true;
  }
  if (!Mrv6LinksFromWords(words, v)) return false;
  std::copy(words, words + 3, memo->words);
  memo->values = *v;
  memo->held = true;
  return true;
}

// A link's handle as a load takes it: false when it names no pooled object,
// or (for a fighter link) no fighter.
template <class T>
[[gnu::always_inline]] inline bool LinkFromHandle(uint32_t handle, T** link) {
  if (handle == 0) {
    *link = nullptr;
    return true;
  }
  if constexpr (std::is_same_v<T, PLAYER_DATA>) {
    // A fighter link names a fighter slot or the spare, each a PLAYER_DATA
    // by its own type (so a fighter by its kind); an effect object is no
    // fighter. Answered here, with no call: every object has one.
    if (handle <= static_cast<uint32_t>(kPlayerDataCount)) {
      *link = &BtlState().PlayerData[handle - 1];
      return true;
    }
    if (handle == kObjectHandleSpare) {
      *link = &BtlState().PlayerDataSpare;
      return true;
    }
    return false;
  } else {
    // The links of a full pool's objects are nearly all empty or effects:
    // answered here, without the call.
    if (handle - kObjectHandleEffectBase < static_cast<uint32_t>(kPlEffectCount)) {
      *link = &BtlState().PlEffect[handle - kObjectHandleEffectBase];
      return true;
    }
    CHARA_DATA* object = nullptr;
    if (!BtlObject_FromHandle(handle, &object)) return false;
    *link = object;
    return true;
  }
}

// The length of a motion or bound record whose flag byte is next: the
// short form when the flag is 0.
size_t FlaggedRecordSize(const BtlStateReader& r, size_t full) {
  const uint8_t* at = r.Here();
  if (at == nullptr || r.left() == 0) return 1;
  return at[0] == 0 ? 1 : full;
}

// The length of an attack-catch image: the short form when its open byte
// (the ninth) is 0. Too few bytes left: the full length, which the take
// then refuses.
size_t AtkCatchRecordSize(const BtlStateReader& r) {
  const uint8_t* at = r.Here();
  if (at == nullptr || r.left() < static_cast<size_t>(kAtkCatchClosedStateSize)) return kAtkCatchStateSize;
  return static_cast<size_t>(AtkCatch_StateSize(at));
}

// What a load and its check share: reading a link's handle and the checks
// that refuse it.
template <class T>
bool ReadLink(BtlStateReader& r, T** link) {
  const uint32_t handle = r.U32();
  if (!r.ok()) return false;
  if (!LinkFromHandle(handle, link)) {
    r.Fail();
    return false;
  }
  return true;
}

// Runs a read that takes a reader of its own (the move records') on a
// reader over the bytes left, then moves r past what it read. The walks'
// cursor is a copy kept by the record's load (LoadRecord), and it stays in
// registers only while no call outside this file is given its address.
template <class Fn>
void ReadThrough(BtlStateReader& r, Fn&& read) {
  BtlStateReader t(r.Here(), r.left());
  read(t);
  if (!t.ok()) {
    r.Fail();
    return;
  }
  r.Advance(t.consumed());
}

class LoadIo {
 public:
  explicit LoadIo(BtlStateReader& r) : r_(r) {}
  BtlStateReader& reader() { return r_; }

  void U8(uint8_t& v) { v = r_.U8(); }
  void Shape(uint8_t& v) { v = r_.U8(); }
  void Flag(uint8_t& v) { v = r_.Flag() ? 1 : 0; }
  void I16(int16_t& v) { v = r_.I16(); }
  void U16(uint16_t& v) { v = r_.U16(); }
  void I32(int32_t& v) { v = r_.I32(); }
  void U32(uint32_t& v) { v = r_.U32(); }
  void Float(float& v) { v = r_.FloatRaw(); }
  void Bytes(void* p, size_t n) { r_.Bytes(p, n); }
  void I32s(int32_t* p, size_t n) { r_.I32Array(p, n); }
  void I16s(int16_t* p, size_t n) { r_.I16Array(p, n); }
  void Str(std::string& s) { r_.String(&s); }

  // Every element is read whole, so a resize keeps the storage and writes
  // each element once.
  template <class Vec, class Each>
  void Vector(Vec& v, size_t min_bytes, uint32_t max_count, Each&& each) {
    v.resize(r_.Count(min_bytes, max_count));
    for (auto& e : v) each(e);
  }

  template <class T>
  void Link(T*& link) {
    link = nullptr;
    ReadLink(r_, &link);
  }

  void Timed(CHARA_TIMED_FLAG& t) {
    t = CHARA_TIMED_FLAG{};
    if (r_.U8() == 0) return;
    if (const uint8_t* at = r_.Take(13)) {
      t.value = static_cast<int32_t>(GetBe32(at));
      t.value2 = static_cast<int32_t>(GetBe32(at + 4));
      t.mode = at[8];
      t.time = static_cast<int32_t>(GetBe32(at + 9));
    }
  }

  void VecSet(CHARA_VECTOR_SET& v) {
    if (const uint8_t* at = r_.Take(FlaggedRecordSize(r_, 25))) VectorValue_Load(&v, at);
  }
  void Bound(CHARA_BOUND_REC& b) {
    if (const uint8_t* at = r_.Take(FlaggedRecordSize(r_, 17))) BoundRec_Load(&b, at);
  }
  void AtkCatch(CHARA_ATK_CATCH& a) {
    if (const uint8_t* at = r_.Take(AtkCatchRecordSize(r_))) AtkCatch_LoadState(&a, at);
  }

  void InputRec(uint8_t rec[16]) {
    for (int i = 0; i < 4; ++i) InputRecord_SetWord(rec, i, r_.U32());
  }

  void HitRect(CHARA_HIT_RECT& h) {
    Link(h.attacker);
    const uint32_t has_attack = r_.U32();
    h.left = r_.I32();
    h.top = r_.I32();
    h.right = r_.I32();
    h.bottom = r_.I32();
    if (has_attack > 1) r_.Fail();
    h.attack_data = nullptr;
    if (has_attack == 1) {
      // The attack data comes back as a copy held by the entry: only its
      // values travel in the image.
      if (const uint8_t* at = r_.Take(Mrv6AttackBlock::kImageSize)) {
        Mrv6AttackBlock::LoadState(&h.attack_copy, at);
        h.attack_data = &h.attack_copy;
      }
    }
  }

  // A fighter's input history: its entries are all one size, so they are
  // taken in one piece and decoded as History lays each out (four words,
  // then the eight hold counters as 16-bit values, the low half of each
  // word first) instead of field by field through the reader.
  void HistoryEntries(std::vector<InputHistory::Entry>& entries) {
    const uint32_t n = r_.Count(kInputHistoryEntryImageSize, InputHistory::kEntries);
    entries.resize(n);
    const uint8_t* at = r_.Take(size_t{n} * kInputHistoryEntryImageSize);
    if (at == nullptr) return;
    for (InputHistory::Entry& e : entries) {
      for (int k = 0; k < 4; ++k) {
        e.words[k] = static_cast<int32_t>(GetBe32(at + 4 * k));
        e.words[4 + k] = static_cast<int32_t>(uint32_t{GetBe16(at + 18 + 4 * k)} << 16 | GetBe16(at + 16 + 4 * k));
      }
      at += kInputHistoryEntryImageSize;
    }
  }

  void Move(CBtlMoveRequest& m) { ReadThrough(r_, [&](BtlStateReader& t) { m.ReadState(t); }); }
  void LastMove(LastMoveRecord& m) { ReadThrough(r_, [&](BtlStateReader& t) { LastMoveRecord_ReadState(t, &m); }); }

  void Anim(CMrv6AnimState& a) {
    if (const uint8_t* at = r_.Take(CMrv6AnimState::kImageSize)) a.LoadState(at);
  }

 private:
  BtlStateReader& r_;
};

// The bytes of fields that are only passed over are summed and handed to
// the reader in one advance before the next field that must be read (a
// length, a link, a shape byte) and when the walk ends: a run of fixed
// fields then costs the walk one addition the compiler folds, not a bounds
// test each. A sum that runs past the end fails the reader as the single
// advances would have, at the latest when the walk ends.
class CheckIo {
 public:
  explicit CheckIo(BtlStateReader& r) : r_(r) {}
  ~CheckIo() { Flush(); }
  CheckIo(const CheckIo&) = delete;
  CheckIo& operator=(const CheckIo&) = delete;
  BtlStateReader& reader() {
    Flush();
    return r_;
  }
  void Flush() {
    if (skip_ != 0) r_.Advance(skip_);
    skip_ = 0;
  }

  void U8(uint8_t&) { skip_ += 1; }
  // Read into the walk's own local, never into the record.
  void Shape(uint8_t& v) {
    Flush();
    v = r_.U8();
  }
  void Flag(uint8_t&) { skip_ += 1; }
  void I16(int16_t&) { skip_ += 2; }
  void U16(uint16_t&) { skip_ += 2; }
  void I32(int32_t&) { skip_ += 4; }
  void U32(uint32_t&) { skip_ += 4; }
  void Float(float&) { skip_ += 4; }
  void Bytes(void*, size_t n) { skip_ += n; }
  void I32s(int32_t*, size_t n) { skip_ += 4 * n; }
  void I16s(int16_t*, size_t n) { skip_ += 2 * n; }
  void Str(std::string&) {
    Flush();
    r_.SkipString();
  }

  // The elements are walked on one throwaway element.
  template <class Vec, class Each>
  void Vector(Vec&, size_t min_bytes, uint32_t max_count, Each&& each) {
    Flush();
    const uint32_t n = r_.Count(min_bytes, max_count);
    typename Vec::value_type scratch{};
    for (uint32_t i = 0; i < n && r_.ok(); ++i) each(scratch);
  }

  template <class T>
  void Link(T*&) {
    Flush();
    T* scratch = nullptr;
    ReadLink(r_, &scratch);
  }

  void Timed(CHARA_TIMED_FLAG&) {
    Flush();
    skip_ = r_.U8() == 0 ? 0 : 13;
  }
  void VecSet(CHARA_VECTOR_SET&) {
    Flush();
    skip_ = FlaggedRecordSize(r_, 25);
  }
  void Bound(CHARA_BOUND_REC&) {
    Flush();
    skip_ = FlaggedRecordSize(r_, 17);
  }
  void AtkCatch(CHARA_ATK_CATCH&) {
    Flush();
    skip_ = AtkCatchRecordSize(r_);
  }
  void InputRec(uint8_t*) { skip_ += 16; }

  void HitRect(CHARA_HIT_RECT&) {
    Flush();
    CHARA_DATA* attacker = nullptr;
    ReadLink(r_, &attacker);
    const uint32_t has_attack = r_.U32();
    if (has_attack > 1) r_.Fail();
    skip_ = 16 + (has_attack == 1 ? Mrv6AttackBlock::kImageSize : 0);
  }

  void Move(CBtlMoveRequest&) {
    Flush();
    ReadThrough(r_, [](BtlStateReader& t) { CBtlMoveRequest::SkipState(t); });
  }
  void LastMove(LastMoveRecord&) {
    Flush();
    ReadThrough(r_, [](BtlStateReader& t) { LastMoveRecord_SkipState(t); });
  }
  void Anim(CMrv6AnimState&) { skip_ += CMrv6AnimState::kImageSize; }

 private:
  BtlStateReader& r_;
  size_t skip_ = 0;
};

// ---- raw cursors for the fixed part ----
//
// The fixed part of an object's image has one length; each pass takes its
// bytes from the checked cursor in one piece and walks them here with no
// per-field bounds test. A link that cannot be named or loaded clears ok.

// Counts the bytes: the fixed part's length, found once.
class SizeIo {
 public:
  size_t size = 0;
  void U8(uint8_t&) { size += 1; }
  void Flag(uint8_t&) { size += 1; }
  void I16(int16_t&) { size += 2; }
  void U16(uint16_t&) { size += 2; }
  void I32(int32_t&) { size += 4; }
  void U32(uint32_t&) { size += 4; }
  void Float(float&) { size += 4; }
  void Bytes(const void*, size_t n) { size += n; }
  void I32s(int32_t*, size_t n) { size += 4 * n; }
  void I16s(int16_t*, size_t n) { size += 2 * n; }
  template <class T>
  void Link(T*&) {
    size += 4;
  }
  void Mrv6Links(CHARA_DATA&) { size += 12; }
  void AttackSerial() { size += 2; }
};

// Writes on a raw cursor. The fixed part of every object goes through it;
// so does a whole record when the writer has room for the longest image the
// record could give (MaxSizeIo): the cursor then lives in a register instead
// of being reloaded after every byte written through the writer. kMapped
// names each field in the field map a save may be recording; the plain form
// (every save while no map records, which is every save of a battle) has no
// call out of the walk, so the cursor is never written back to memory
// between fields.
// An object's handle as the saves name it: an effect's or a fighter's
// worked out in line from its address (an effect names its owner, root and
// player, all fighters, and a full pool's save meets thousands of them),
// the rest asked of BtlObject_HandleOf. The same handle BtlObject_HandleOf
// gives.
struct SaveLinkPools {
  SaveLinkPools() : effects(BtlState().PlEffect), fighters(BtlState().PlayerData) {}
  const PL_EFFECT* effects;
  const PLAYER_DATA* fighters;

  uint32_t Handle(const CHARA_DATA* object) const {
    if (object == nullptr) return 0;
    const auto at = reinterpret_cast<uintptr_t>(object);
    const uintptr_t in_fighters = at - reinterpret_cast<uintptr_t>(static_cast<const CHARA_DATA*>(fighters));
    if (in_fighters < sizeof(PLAYER_DATA) * kPlayerDataCount && in_fighters % sizeof(PLAYER_DATA) == 0) {
      return static_cast<uint32_t>(in_fighters / sizeof(PLAYER_DATA)) + 1;
    }
    return BtlObject_HandleIn(effects, object);
  }
};

// The handle of the pattern table the fixed part's links named, kept for
// the play state's, which is nearly always the same table: the registry is
// then asked once an object instead of twice.
struct SaveTableMemo {
  const Mrv6DataList* table = nullptr;
  uint32_t handle = 0;
  uint32_t Handle(const Mrv6DataList* list) const { return list == table ? handle : Mrv6_TableHandle(list); }
};

template <bool kMapped>
class RawSaveIoOf {
 public:
  explicit RawSaveIoOf(uint8_t* at, SavePatternMemo* patterns = nullptr) : p_(at), patterns_(patterns) {
    if constexpr (kMapped) map_ = BtlState_RecordingFieldMap();
  }
  bool ok = true;
  uint8_t* at() const { return p_; }
  // The field map a save is recording into, null otherwise (looked up once:
  // the walk names every field it writes).
  BtlStateFieldMap* map() const { return map_; }
  const SaveLinkPools& pools() const { return pools_; }
  SavePatternMemo* patterns() const { return patterns_; }
  // The pattern table the fixed part named, with its handle.
  void NoteTable(const Mrv6DataList* table, uint32_t handle) { table_ = {table, handle}; }
  // Passes bytes written in place through at().
  void Skip(size_t n) { p_ += n; }

  void U8(uint8_t& v) { *p_++ = v; }
  void Shape(uint8_t& v) { *p_++ = v; }
  void Flag(uint8_t& v) { *p_++ = v != 0 ? 1 : 0; }
  void I16(int16_t& v) { Put16(static_cast<uint16_t>(v)); }
  void U16(uint16_t& v) { Put16(v); }
  void I32(int32_t& v) { Put32(static_cast<uint32_t>(v)); }
  void U32(uint32_t& v) { Put32(v); }
  void Float(float& v) {
    std::memcpy(p_, &v, 4);
    p_ += 4;
  }
  void Bytes(const void* p, size_t n) {
    std::memcpy(p_, p, n);
    p_ += n;
  }
  void I32s(int32_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t v = BigEndianWord(static_cast<uint32_t>(p[i]));
      std::memcpy(p_ + 4 * i, &v, 4);
    }
    p_ += 4 * n;
  }
  void I16s(int16_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Put16(static_cast<uint16_t>(p[i]));
  }
  void Str(std::string& s) {
    Put32(static_cast<uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  template <class Vec, class Each>
  void Vector(Vec& v, size_t /*min_bytes*/, uint32_t /*max_count*/, Each&& each) {
    Put32(static_cast<uint32_t>(v.size()));
    for (auto& e : v) each(e);
  }
  template <class T>
  void Link(T*& link) {
    const uint32_t h = pools_.Handle(link);
    if (h == kObjectHandleUnknown) ok = false;
    Put32(h);
  }
  void Mrv6Links(CHARA_DATA& c) {
    uint32_t words[3];
    if (!Mrv6LinkWords(c, words, patterns_)) ok = false;
    NoteTable(c.pattern_data, words[0]);
    for (uint32_t w : words) Put32(w);
  }
  void AttackSerial() { Put16(static_cast<uint16_t>(BtlState().AttackSerial)); }
  // The gauge's image in the order of CBtlSpGauge::Fields, its two runs of
  // words as runs.
  void SpGauge(CBtlSpGauge& g) {
    static_assert(offsetof(CBtlSpGauge, countdown_2) - offsetof(CBtlSpGauge, state) == 21 * sizeof(int32_t));
    static_assert(offsetof(CBtlSpGauge, converted_max) - offsetof(CBtlSpGauge, bound_limit) == 3 * sizeof(int32_t));
    I32s(&g.state, 22);
    Flag(g.combo_latch);
    I32(g.combo_limit);
    I32(g.combo_limit_time);
    Flag(g.bound_byte);
    I32s(&g.bound_limit, 4);
  }

  // The 29 timed records when none of them runs: their 29 zero bytes at
  // once (false, writing nothing, when any runs). Most objects hold no
  // timed setting at all; each record asked on its own was a branch and a
  // store apiece.
  template <class Each>
  bool TimedAllClear(CHARA_DATA& c, Each&& each) {
    int32_t times = 0;
    each(c, [&](CHARA_TIMED_FLAG& t) __attribute__((always_inline)) { times |= t.time; });
    if (times != 0) return false;
    std::memset(p_, 0, 29);
    p_ += 29;
    return true;
  }
  void Timed(CHARA_TIMED_FLAG& t) {
    if (t.time == 0) {
      *p_++ = 0;
      return;
    }
    p_[0] = 1;
    PutBe32(p_ + 1, static_cast<uint32_t>(t.value));
    PutBe32(p_ + 5, static_cast<uint32_t>(t.value2));
    p_[9] = t.mode;
    PutBe32(p_ + 10, static_cast<uint32_t>(t.time));
    p_ += 14;
  }
  // The motion, bound and catch records in the forms of their own writers
  // (VectorValue_Save, BoundRec_Save, AtkCatch_SaveState, which the checked
  // pass takes), and the play state's in the form of
  // CMrv6AnimState::SaveState: written here in line, a full pool's save
  // made eleven calls out of the walk for every object.
  [[gnu::always_inline]] void VecSet(CHARA_VECTOR_SET& v) {
    if ((v.words[0] | v.words[1] | v.words[2] | v.words[3]) == 0) {
      *p_++ = 0;
      return;
    }
    p_[0] = 1;
    for (int i = 0; i < 6; ++i) PutBe32(p_ + 1 + 4 * i, static_cast<uint32_t>(v.words[i]));
    p_ += 25;
  }
  void Bound(CHARA_BOUND_REC& b) {
    p_[0] = b.active;
    if (b.active == 0) {
      p_ += 1;
      return;
    }
    for (int i = 0; i < 4; ++i) PutBe32(p_ + 1 + 4 * i, static_cast<uint32_t>(b.words[i]));
    p_ += 17;
  }
  void AtkCatch(CHARA_ATK_CATCH& a) {
    PutBe32(p_, static_cast<uint32_t>(a.words[0]));
    PutBe32(p_ + 4, a.value);
    p_[8] = a.time != 0 ? 1 : 0;
    if (a.time == 0) {
      p_ += kAtkCatchClosedStateSize;
      return;
    }
    PutBe16(p_ + 9, static_cast<uint16_t>(a.kind));
    PutBe32(p_ + 11, static_cast<uint32_t>(a.words[1]));
    p_[15] = a.mode;
    PutBe32(p_ + 16, static_cast<uint32_t>(a.time));
    p_ += kAtkCatchStateSize;
  }
  void InputRec(uint8_t rec[16]) {
    for (int i = 0; i < 4; ++i) Put32(InputRecord_Word(rec, i));
  }
  void HitRect(CHARA_HIT_RECT& h) {
    Link(h.attacker);
    Put32(h.attack_data != nullptr ? 1 : 0);
    for (int32_t word : {h.left, h.top, h.right, h.bottom}) Put32(static_cast<uint32_t>(word));
    if (h.attack_data != nullptr) {
      Mrv6AttackBlock::SaveState(p_, static_cast<const Mrv6AttackBlock*>(h.attack_data));
      p_ += Mrv6AttackBlock::kImageSize;
    }
  }
  // The hit entries, each as HitRect writes it. When none names an attacker
  // or holds an attack (nearly every object, nearly every frame), each is
  // its two zero words and its box, with no link to name and no branch:
  // the eight entries were a tenth of a full pool's save.
  template <size_t N>
  void HitRects(CHARA_HIT_RECT (&rects)[N]) {
    uintptr_t named = 0;
    for (const CHARA_HIT_RECT& h : rects) {
      named |= reinterpret_cast<uintptr_t>(h.attacker) | reinterpret_cast<uintptr_t>(h.attack_data);
    }
    if (named != 0) {
      for (CHARA_HIT_RECT& h : rects) HitRect(h);
      return;
    }
    for (const CHARA_HIT_RECT& h : rects) {
      std::memset(p_, 0, 8);
      PutBe32(p_ + 8, static_cast<uint32_t>(h.left));
      PutBe32(p_ + 12, static_cast<uint32_t>(h.top));
      PutBe32(p_ + 16, static_cast<uint32_t>(h.right));
      PutBe32(p_ + 20, static_cast<uint32_t>(h.bottom));
      p_ += 24;
    }
  }
  // The move records in the order of their own writers
  // (CBtlMoveRequest::WriteState, LastMoveRecord_WriteState, which the
  // checked pass takes), straight on the cursor: a writer of their own per
  // record cost two calls and a cursor in memory for every object.
  void Move(CBtlMoveRequest& m) {
    Put32(static_cast<uint32_t>(m.kind));
    Put32(static_cast<uint32_t>(m.value));
    ShortStr(m.name);
    I32s(m.move_codes, 8);
    for (int32_t word : {m.priority, m.finalize_flag, m.finalize_code, m.keep_flag, m.reserved, m.spark_disable_attack,
                         m.spark_disable_move, m.action, m.damage_rate}) {
      Put32(static_cast<uint32_t>(word));
    }
  }
  void LastMove(LastMoveRecord& m) {
    Put32(static_cast<uint32_t>(m.kind));
    Put32(static_cast<uint32_t>(m.value));
    ShortStr(m.name);
    I32s(m.move_codes, 8);
    for (int32_t word : {m.spark_disable_attack, m.spark_disable_move, m.action, m.damage_rate}) {
      Put32(static_cast<uint32_t>(word));
    }
  }
  void Anim(CMrv6AnimState& a) {
    for (int32_t word : {a.pattern, a.frame, a.duration, a.patternRequest, a.frameRequest, a.elapsed, a.ticks,
                         a.loopsLeft, a.speed, a.blendPattern, a.nextFrame}) {
      Put32(static_cast<uint32_t>(word));
    }
    // The blend factor's bytes go in little-endian order, unlike every other
    // word.
    uint32_t bits;
    std::memcpy(&bits, &a.blendFactor, 4);
    for (int i = 0; i < 4; ++i) *p_++ = static_cast<uint8_t>(bits >> (8 * i));
    Put32(static_cast<uint32_t>(a.stepCount));
    Put32(static_cast<uint32_t>(a.stamp));
    *p_++ = a.stepped != 0 ? 1 : 0;
    Put32(static_cast<uint32_t>(a.stepCount2));
    Put32(table_.Handle(a.patterns));
    static_assert(CMrv6AnimState::kImageSize == 11 * 4 + 4 + 4 + 4 + 1 + 4 + 4);
  }

 private:
  // Str for a move's name, nearly always a short one: up to 16 bytes in
  // two overlapping copies of fixed length instead of a call to copy it
  // (three calls an object). Writes and reads only the name's own bytes.
  void ShortStr(const std::string& s) {
    const size_t n = s.size();
    Put32(static_cast<uint32_t>(n));
    const char* from = s.data();
    if (n >= 8 && n <= 16) {
      std::memcpy(p_, from, 8);
      std::memcpy(p_ + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(p_, from, 4);
      std::memcpy(p_ + n - 4, from + n - 4, 4);
    } else if (n > 16) {
      std::memcpy(p_, from, n);
    } else if (n != 0) {
      p_[0] = static_cast<uint8_t>(from[0]);
      p_[n / 2] = static_cast<uint8_t>(from[n / 2]);
      p_[n - 1] = static_cast<uint8_t>(from[n - 1]);
    }
    p_ += n;
  }
  void Put16(uint16_t v) {
    PutBe16(p_, v);
    p_ += 2;
  }
  void Put32(uint32_t v) {
    PutBe32(p_, v);
    p_ += 4;
  }
  uint8_t* p_;
  SavePatternMemo* patterns_;
  SaveLinkPools pools_;
  SaveTableMemo table_;
  BtlStateFieldMap* map_ = nullptr;
};
using RawSaveIo = RawSaveIoOf<true>;
using PlainSaveIo = RawSaveIoOf<false>;

// The longest image a record could give as it stands: every optional part
// counted at its full length, strings and vectors at their sizes.
class MaxSizeIo : public SizeIo {
 public:
  void Shape(uint8_t&) { size += 1; }
  void Str(std::string& s) { size += 4 + s.size(); }
  template <class Vec, class Each>
  void Vector(Vec& v, size_t, uint32_t, Each&& each) {
    size += 4;
    for (auto& e : v) each(e);
  }
  void Timed(CHARA_TIMED_FLAG&) { size += 14; }
  void VecSet(CHARA_VECTOR_SET&) { size += 25; }
  void Bound(CHARA_BOUND_REC&) { size += 17; }
  void AtkCatch(CHARA_ATK_CATCH&) { size += kAtkCatchStateSize; }
  void InputRec(uint8_t*) { size += 16; }
  void HitRect(CHARA_HIT_RECT&) { size += 24 + Mrv6AttackBlock::kImageSize; }
  void Move(CBtlMoveRequest& m) { size += 80 + m.name.size(); }
  void LastMove(LastMoveRecord& m) { size += 60 + m.name.size(); }
  void Anim(CMrv6AnimState&) { size += CMrv6AnimState::kImageSize; }
};

// The passes that write (or measure what they would write) take their
// values from the record.
template <class Io>
inline constexpr bool kSavePass =
    std::is_same_v<Io, SaveIo> || std::is_same_v<Io, RawSaveIo> || std::is_same_v<Io, PlainSaveIo> ||
    std::is_same_v<Io, MaxSizeIo>;

class RawLoadIo {
 public:
  explicit RawLoadIo(const uint8_t* at, Mrv6LinkMemo* memo = nullptr) : p_(at), memo_(memo) {}
  bool ok = true;
  const uint8_t* at() const { return p_; }

  void U8(uint8_t& v) { v = *p_++; }
  void Flag(uint8_t& v) { v = *p_++ != 0 ? 1 : 0; }
  void I16(int16_t& v) { v = static_cast<int16_t>(Get16()); }
  void U16(uint16_t& v) { v = Get16(); }
  void I32(int32_t& v) { v = static_cast<int32_t>(Get32()); }
  void U32(uint32_t& v) { v = Get32(); }
  void Float(float& v) {
    std::memcpy(&v, p_, 4);
    p_ += 4;
  }
  void Bytes(void* p, size_t n) {
    std::memcpy(p, p_, n);
    p_ += n;
  }
  void I32s(int32_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<int32_t>(Get32());
  }
  void I16s(int16_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<int16_t>(Get16());
  }
  template <class T>
  [[gnu::always_inline]] void Link(T*& link) {
    link = nullptr;
    if (!LinkFromHandle(Get32(), &link)) ok = false;
  }
  [[gnu::always_inline]] void Mrv6Links(CHARA_DATA& c) {
    uint32_t words[3];
    for (uint32_t& w : words) w = Get32();
    Mrv6LinkValues v;
    if (!Mrv6LinksFromWords(words, &v, memo_)) ok = false;
    c.pattern_data = v.table;
    c.work_word_4 = v.pattern;
    c.frame = v.frame;
    c.work_word_5 = v.frame != nullptr ? v.frame->attack : nullptr;
  }
  // Loading any object image sets the process-wide attack serial.
  void AttackSerial() { BtlState().AttackSerial = static_cast<int16_t>(Get16()); }

 private:
  uint16_t Get16() {
    const uint16_t v = GetBe16(p_);
    p_ += 2;
    return v;
  }
  uint32_t Get32() {
    const uint32_t v = GetBe32(p_);
    p_ += 4;
    return v;
  }
  const uint8_t* p_;
  Mrv6LinkMemo* memo_;
};

// Checks only what a load would refuse: the links.
class RawCheckIo {
 public:
  explicit RawCheckIo(const uint8_t* at, Mrv6LinkMemo* memo = nullptr) : p_(at), memo_(memo) {}
  bool ok = true;

  void U8(uint8_t&) { p_ += 1; }
  void Flag(uint8_t&) { p_ += 1; }
  void I16(int16_t&) { p_ += 2; }
  void U16(uint16_t&) { p_ += 2; }
  void I32(int32_t&) { p_ += 4; }
  void U32(uint32_t&) { p_ += 4; }
  void Float(float&) { p_ += 4; }
  void Bytes(void*, size_t n) { p_ += n; }
  void I32s(int32_t*, size_t n) { p_ += 4 * n; }
  void I16s(int16_t*, size_t n) { p_ += 2 * n; }
  template <class T>
  [[gnu::always_inline]] void Link(T*&) {
    T* scratch = nullptr;
    if (!LinkFromHandle(GetBe32(p_), &scratch)) ok = false;
    p_ += 4;
  }
  [[gnu::always_inline]] void Mrv6Links(CHARA_DATA&) {
    const uint32_t words[3] = {GetBe32(p_), GetBe32(p_ + 4), GetBe32(p_ + 8)};
    Mrv6LinkValues v;
    if (!Mrv6LinksFromWords(words, &v, memo_)) ok = false;
    p_ += 12;
  }
  void AttackSerial() { p_ += 2; }

 private:
  const uint8_t* p_;
  Mrv6LinkMemo* memo_;
};

// ---- bounded raw cursors for the variable part ----
//
// The variable part's length hangs on its shape bytes, its three move names
// and its child list, so a pass cannot take it in one piece as it takes the
// fixed part. But when the bytes left hold the part's longest form with
// its names and list empty (VariableSlack), every field but those can be
// read unchecked: only a name's or the list's length is tested, against the
// end less that slack, which leaves room for every field still to come. A
// refusal (a length past that bound near the end of an image, a link that
// names nothing, a bad shape) is not decided here: the record goes back to
// the checked walk from its start, which decides as it always has. Every
// load of a field sets it from its own bytes, so a record walked twice is
// left as one walk leaves it. kCommit reads into the record; without it the
// pass only checks, as CheckIo does.
// Moves a cursor past a record whose length a shape byte chose, by a
// branch and not a select. Each step of the variable part's walk starts
// where the last one's shape put it, so as selects the steps make one chain
// of loads end to end (29 timed records, 8 hit entries, 7 motion records:
// the most of an object's walk, in both passes). A branch is guessed
// instead, and a full pool's objects have one shape, so the guesses hold
// and the walk runs ahead of its loads. The empty asm keeps the compiler
// from turning the branch back into a select.
[[gnu::always_inline]] inline const uint8_t* PastRecord(const uint8_t* p, bool whole, size_t short_size, size_t size) {
  if (whole) {
    asm("" : "+r"(p));
    return p + size;
  }
  return p + short_size;
}

template <bool kCommit>
class BoundedVarIo {
 public:
  BoundedVarIo(const uint8_t* at, const uint8_t* limit) : p_(at), limit_(limit) {}
  bool ok = true;
  const uint8_t* at() const { return p_; }

  void U8(uint8_t& v) {
    if constexpr (kCommit) v = *p_;
    p_ += 1;
  }
  void Shape(uint8_t& v) { v = *p_++; }
  void Flag(uint8_t& v) {
    if constexpr (kCommit) v = *p_ != 0 ? 1 : 0;
    p_ += 1;
  }
  void I16(int16_t& v) {
    if constexpr (kCommit) v = static_cast<int16_t>(GetBe16(p_));
    p_ += 2;
  }
  void U16(uint16_t& v) {
    if constexpr (kCommit) v = GetBe16(p_);
    p_ += 2;
  }
  void I32(int32_t& v) {
    if constexpr (kCommit) v = static_cast<int32_t>(GetBe32(p_));
    p_ += 4;
  }
  void U32(uint32_t& v) {
    if constexpr (kCommit) v = GetBe32(p_);
    p_ += 4;
  }
  void Float(float& v) {
    if constexpr (kCommit) std::memcpy(&v, p_, 4);
    p_ += 4;
  }
  void Bytes(void* p, size_t n) {
    if constexpr (kCommit) std::memcpy(p, p_, n);
    p_ += n;
  }
  void I32s(int32_t* p, size_t n) {
    if constexpr (kCommit) {
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<int32_t>(GetBe32(p_ + 4 * i));
    }
    p_ += 4 * n;
  }
  void I16s(int16_t* p, size_t n) {
    if constexpr (kCommit) {
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<int16_t>(GetBe16(p_ + 2 * i));
    }
    p_ += 2 * n;
  }
  [[gnu::always_inline]] void Str(std::string& s) {
    const uint32_t n = GetBe32(p_);
    p_ += 4;
    // Refused, the name's bytes are not passed: the fields after it still
    // fit in the slack.
    if (!Fits(n)) {
      ok = false;
      return;
    }
    // Most names are the ones the object holds already (a rollback goes
    // back a few frames).
    if constexpr (kCommit) {
      if (s.size() != n || (n != 0 && std::memcmp(s.data(), p_, n) != 0)) s.assign(reinterpret_cast<const char*>(p_), n);
    }
    p_ += n;
  }
  // The part's only list is the children's links, four bytes each.
  template <class Vec, class Each>
  [[gnu::always_inline]] void Vector(Vec& v, size_t min_bytes, uint32_t max_count, Each&& each) {
    static_assert(std::is_same_v<Vec, std::vector<CHARA_DATA*>>, "a list of the variable part other than the links");
    const uint32_t n = GetBe32(p_);
    p_ += 4;
    if (min_bytes != 4 || n > max_count || !Fits(size_t{n} * 4)) {
      ok = false;
      return;
    }
    if constexpr (kCommit) {
      v.resize(n);
      for (auto& e : v) each(e);
    } else {
      CHARA_DATA* scratch = nullptr;
      for (uint32_t i = 0; i < n; ++i) each(scratch);
    }
  }
  template <class T>
  [[gnu::always_inline]] void Link(T*& link) {
    T* read = nullptr;
    if (!LinkFromHandle(GetBe32(p_), &read)) ok = false;
    if constexpr (kCommit) link = read;
    p_ += 4;
  }

  [[gnu::always_inline]] void Timed(CHARA_TIMED_FLAG& t) {
    const bool set = *p_ != 0;
    if constexpr (kCommit) {
      t = CHARA_TIMED_FLAG{};
      if (set) {
        t.value = static_cast<int32_t>(GetBe32(p_ + 1));
        t.value2 = static_cast<int32_t>(GetBe32(p_ + 5));
        t.mode = p_[9];
        t.time = static_cast<int32_t>(GetBe32(p_ + 10));
      }
    }
    p_ = PastRecord(p_, set, 1, 14);
  }
  [[gnu::always_inline]] void VecSet(CHARA_VECTOR_SET& v) {
    if constexpr (kCommit) VectorValue_Load(&v, p_);
    p_ = PastRecord(p_, *p_ != 0, 1, 25);
  }
  [[gnu::always_inline]] void Bound(CHARA_BOUND_REC& b) {
    if constexpr (kCommit) BoundRec_Load(&b, p_);
    p_ = PastRecord(p_, *p_ != 0, 1, 17);
  }
  [[gnu::always_inline]] void AtkCatch(CHARA_ATK_CATCH& a) {
    if constexpr (kCommit) AtkCatch_LoadState(&a, p_);
    p_ = PastRecord(p_, p_[8] != 0, static_cast<size_t>(kAtkCatchClosedStateSize), static_cast<size_t>(kAtkCatchStateSize));
  }
  // Each word as InputRecord_SetWord lays it: its low byte first.
  [[gnu::always_inline]] void InputRec(uint8_t rec[16]) {
    if constexpr (kCommit) {
      for (int i = 0; i < 4; ++i) {
        const uint32_t word = GetBe32(p_ + 4 * i);
        for (int b = 0; b < 4; ++b) rec[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
      }
    }
    p_ += 16;
  }
  [[gnu::always_inline]] void HitRect(CHARA_HIT_RECT& h) {
    Link(h.attacker);
    const uint32_t has_attack = GetBe32(p_);
    p_ += 4;
    I32(h.left);
    I32(h.top);
    I32(h.right);
    I32(h.bottom);
    if (has_attack > 1) ok = false;
    if constexpr (kCommit) h.attack_data = nullptr;
    if (has_attack == 1) {
      if constexpr (kCommit) {
        Mrv6AttackBlock::LoadState(&h.attack_copy, p_);
        h.attack_data = &h.attack_copy;
      }
    }
    p_ = PastRecord(p_, has_attack == 1, 0, Mrv6AttackBlock::kImageSize);
  }
  // The move records in the order of their own readers
  // (CBtlMoveRequest::ReadState, LastMoveRecord_ReadState).
  [[gnu::always_inline]] void Move(CBtlMoveRequest& m) {
    I32(m.kind);
    I32(m.value);
    Str(m.name);
    I32s(m.move_codes, 8);
    // Field by field, not through a list of their addresses: the list was
    // built on the stack for every record and each word stored through it.
    I32(m.priority);
    I32(m.finalize_flag);
    I32(m.finalize_code);
    I32(m.keep_flag);
    I32(m.reserved);
    I32(m.spark_disable_attack);
    I32(m.spark_disable_move);
    I32(m.action);
    I32(m.damage_rate);
  }
  [[gnu::always_inline]] void LastMove(LastMoveRecord& m) {
    I32(m.kind);
    I32(m.value);
    Str(m.name);
    I32s(m.move_codes, 8);
    I32(m.spark_disable_attack);
    I32(m.spark_disable_move);
    I32(m.action);
    I32(m.damage_rate);
  }
  [[gnu::always_inline]] void Anim(CMrv6AnimState& a) {
    if constexpr (kCommit) a.LoadState(p_);
    p_ += CMrv6AnimState::kImageSize;
  }

 private:
  // Whether n more bytes leave the slack whole behind them.
  bool Fits(size_t n) const { return p_ <= limit_ && n <= static_cast<size_t>(limit_ - p_); }
  const uint8_t* p_;
  const uint8_t* limit_;
};
using BoundedLoadIo = BoundedVarIo<true>;
using BoundedCheckIo = BoundedVarIo<false>;

// Names the field a save walk writes next, while a save records a field
// map (battle_state_stream.h); the other passes pass it by.
template <class Io>
Io& Named(Io& io, const char* name, char kind = 0) {
  if constexpr (std::is_same_v<Io, RawSaveIo>) {
    if (io.map() != nullptr) io.map()->Note(io.at(), name, kind);
  } else if constexpr (std::is_same_v<Io, SaveIo>) {
    io.writer().Name(name, kind);
  }
  return io;
}

template <class Io, size_t N>
void U8Array(Io& io, uint8_t (&a)[N]) {
  io.Bytes(a, N);
}
template <class Io, size_t N>
void I32Array(Io& io, int32_t (&a)[N]) {
  io.I32s(a, N);
}
template <class Io, size_t N>
void I16Array(Io& io, int16_t (&a)[N]) {
  io.I16s(a, N);
}

template <class Io>
void StatusRec(Io& io, CHARA_STATUS_REC& rec) {
  I32Array(Named(io, "words", 'i'), rec.words);
}

template <class Io>
void SpGauge(Io& io, CBtlSpGauge& g) {
  if constexpr (std::is_same_v<Io, RawSaveIo> || std::is_same_v<Io, PlainSaveIo>) {
    io.SpGauge(g);
  } else {
    CBtlSpGauge::Fields(g, io);
  }
}

template <class Io>
[[gnu::always_inline]] inline void Children(Io& io, CHARA_DATA& c) {
  Named(io, "my_object_count", 'i').I32(c.my_object_count);
  Named(io, "my_objects").Vector(c.my_objects, 4, kPlEffectCount + kPlayerDataCount + 1, [&](CHARA_DATA*& child) { io.Link(child); });
  // A loaded list may have empty places anywhere.
  if constexpr (std::is_same_v<Io, LoadIo> || std::is_same_v<Io, RawLoadIo> || std::is_same_v<Io, BoundedLoadIo>) {
    c.my_objects_filled = 0;
  }
}

// The raw cursors a walk keeps in a local of its own. Walked through a
// reference, every byte stored through the cursor might be the cursor
// itself (a byte may alias anything), so the compiler reloads it after
// each field; a local whose address never leaves the walk stays in a
// register. The walks' fields are forced inline into the function that
// holds that local.
template <class Io>
inline constexpr bool kLocalCursor =
    std::is_same_v<Io, PlainSaveIo> || std::is_same_v<Io, RawLoadIo> || std::is_same_v<Io, RawCheckIo>;

// The base image's fixed part: the same length for every object, so a pass
// checks its room once and walks it on a raw cursor.
template <class Io>
[[gnu::always_inline]] inline void WalkBaseFixedFields(Io& io, CHARA_DATA& c) {
  Named(io, "player_no", 'i').U8(c.player_no);
  Named(io, "work_byte_1", 'i').U8(c.work_byte_1);
  Named(io, "control_kind", 'i').U8(c.control_kind);
  Named(io, "work_byte_2", 'i').U8(c.work_byte_2);
  Named(io, "work_byte_3", 'i').U8(c.work_byte_3);
  Named(io, "control_type", 'i').I32(c.control_type);
  Named(io, "work_byte_4", 'i').U8(c.work_byte_4);
  Named(io, "work_byte_5", 'i').U8(c.work_byte_5);
  Named(io, "atk_rect_on", 'i').U8(c.atk_rect_on);
  Named(io, "kurai_rect_on", 'i').U8(c.kurai_rect_on);
  Named(io, "pos_x", 'i').I32(c.pos_x);
  Named(io, "pos_y", 'i').I32(c.pos_y);
  Named(io, "pos_z", 'i').I32(c.pos_z);
  Named(io, "ofs_x", 'i').I32(c.ofs_x);
  Named(io, "ofs_y", 'i').I32(c.ofs_y);
  Named(io, "work_byte_6", 'i').U8(c.work_byte_6);
  Named(io, "tobi_end", 'i').U16(c.tobi_end);
  Named(io, "hp", 'i').I32(c.hp);
  Named(io, "hp_source", 'i').I32(c.hp_source);
  Named(io, "hp_regen_wait", 'i').I32(c.hp_regen_wait);
  Named(io, "low_life", 'i').U8(c.low_life);
  Named(io, "work_byte_7", 'i').U8(c.work_byte_7);
  Named(io, "cam_shift_x", 'i').I32(c.cam_shift_x);
  Named(io, "cam_shift_y", 'i').I32(c.cam_shift_y);
  Named(io, "work_word_1", 'i').I32(c.work_word_1);
  Named(io, "vector_max_x", 'i').I16(c.vector_max_x);
  Named(io, "hit_status", 'i').U32(c.hit_status);
  Named(io, "work_short_1", 'i').U16(c.work_short_1);
  Named(io, "hit_status_last", 'i').U32(c.hit_status_last);
  Named(io, "sp_prio", 'i').I16(c.sp_prio);
  Named(io, "work_short_2", 'i').U16(c.work_short_2);
  Named(io, "cmd_long_delay", 'i').U8(c.cmd_long_delay);
  Named(io, "cmd_short_delay", 'i').U8(c.cmd_short_delay);
  Named(io, "work_byte_8", 'i').U8(c.work_byte_8);
  Named(io, "hit_stop", 'i').I16(c.hit_stop);
  Named(io, "hit_shake", 'i').I16(c.hit_shake);
  Named(io, "hit_stop_state", 'i').U8(c.hit_stop_state);
  Named(io, "blast_ng", 'i').U8(c.blast_ng);
  Named(io, "guard_state", 'i').U8(c.guard_state);
  Named(io, "guard_work2", 'i').U8(c.guard_work2);
  Named(io, "guard_sp", 'i').U8(c.guard_sp);
  Named(io, "guard_sp_success", 'i').U8(c.guard_sp_success);
  Named(io, "vguard_time", 'i').U8(c.vguard_time);
  Named(io, "shake_level", 'i').U8(c.shake_level);
  Named(io, "out_flag", 'i').U8(c.out_flag);
  Named(io, "wall_count", 'i').U8(c.wall_count);
  Named(io, "capture_count", 'i').U8(c.capture_count);
  Named(io, "hit_limit_cancel", 'i').U8(c.hit_limit_cancel);
  Named(io, "work_byte_9", 'i').U8(c.work_byte_9);
  Named(io, "grv_convert_count", 'i').U8(c.grv_convert_count);
  Named(io, "work_byte_10", 'i').U8(c.work_byte_10);
  Named(io, "attack_active", 'i').U8(c.attack_active);
  Named(io, "attack_active2", 'i').U8(c.attack_active2);
  Named(io, "attack_active3", 'i').U8(c.attack_active3);
  Named(io, "attack_serial", 'i').I16(c.attack_serial);
  Named(io, "attack_serial_global", 'i').AttackSerial();
  Named(io, "skill_lv", 'i').I32(c.skill_lv);
  Named(io, "counter_hit", 'i').U8(c.counter_hit);
  U8Array(Named(io, "work_byte_11"), c.work_byte_11);
  Named(io, "muteki_dage", 'i').U8(c.muteki_dage);
  Named(io, "muteki_nage", 'i').U8(c.muteki_nage);
  Named(io, "muteki_dageX", 'i').U8(c.muteki_dageX);
  Named(io, "muteki_nageX", 'i').U8(c.muteki_nageX);
  Named(io, "dash_state", 'i').U16(c.dash_state);
  Named(io, "work_short_3", 'i').U16(c.work_short_3);
  Named(io, "work_byte_12", 'i').U8(c.work_byte_12);
  Named(io, "state_code", 'i').I16(c.state_code);
  Named(io, "work_short_4", 'i').U16(c.work_short_4);
  for (int i = 1; i < 5; ++i) io.U8(c.work_byte_13[i]);
  Named(io, "ukemi_time", 'i').I16(c.ukemi_time);
  Named(io, "work_short_5", 'i').I16(c.work_short_5);
  Named(io, "recover_timing", 'i').U8(c.recover_timing);
  U8Array(Named(io, "work_byte_14"), c.work_byte_14);
  Named(io, "hosei_min", 'i').U8(c.hosei_min);
  Named(io, "hosei_base_min", 'i').U8(c.hosei_base_min);
  U8Array(Named(io, "work_byte_15"), c.work_byte_15);
  for (int k = 0; k < 10; ++k) {
    Named(io, "work_list_a[k]", 'i').I32(c.work_list_a[k]);
    Named(io, "work_list_b[k]", 'i').I32(c.work_list_b[k]);
  }
  I16Array(Named(io, "start_correct", 'i'), c.start_correct);
  I16Array(Named(io, "pending_proration", 'i'), c.pending_proration);
  Named(io, "last_damage_chara").Link(c.last_damage_chara);
  Named(io, "last_catch_chara").Link(c.last_catch_chara);
  Named(io, "last_hit_chara").Link(c.last_hit_chara);
  Named(io, "capture_chara").Link(c.capture_chara);
  Named(io, "capture_flag", 'i').U8(c.capture_flag);
  Named(io, "throw_box_x", 'i').I32(c.throw_box_x);
  Named(io, "throw_box_y", 'i').I32(c.throw_box_y);
  Named(io, "owner").Link(c.owner);
  Named(io, "parent").Link(c.parent);
  Named(io, "root").Link(c.root);
  Named(io, "root_flag", 'i').U8(c.root_flag);
  Named(io, "stop_id", 'i').I16(c.stop_id);
  Named(io, "side", 'i').U8(c.side);
  Named(io, "work_byte_16", 'i').U8(c.work_byte_16);
  Named(io, "object_id", 'i').I32(c.object_id);
  Named(io, "grv_limit", 'i').U8(c.grv_limit);
  Named(io, "grv_limit2", 'i').U8(c.grv_limit2);
  Named(io, "rot_cx", 'i').I32(c.rot_cx);
  Named(io, "rot_cy", 'i').I32(c.rot_cy);
  Named(io, "angle", 'i').I32(c.angle);
  Named(io, "scale_x", 'f').Float(c.scale_x);
  Named(io, "scale_y", 'f').Float(c.scale_y);
  Named(io, "muki", 'i').U8(c.muki);
  Named(io, "muki_req", 'i').U8(c.muki_req);
  Named(io, "last_stick", 'i').U8(c.last_stick);
  Named(io, "turn_wait", 'i').U8(c.turn_wait);
  Named(io, "work_byte_17", 'i').U8(c.work_byte_17);
  Named(io, "work_byte_18", 'i').U8(c.work_byte_18);
  Named(io, "guard_plus", 'i').U8(c.guard_plus);
  Named(io, "pattern_links").Mrv6Links(c);
  Named(io, "player").Link(c.player);
  Named(io, "work_word_6", 'i').I32(c.work_word_6);
  U8Array(Named(io, "work_byte_19"), c.work_byte_19);
  Named(io, "frame_step_count", 'i').U8(c.frame_step_count);
  Named(io, "frame_update_calls", 'i').U8(c.frame_update_calls);
  I32Array(Named(io, "mv_unique", 'i'), c.mv_unique);
  U8Array(Named(io, "cancel_cache"), c.cancel_cache);
  Named(io, "hit_check_mv_flag", 'i').I32(c.hit_check_mv_flag);
  Named(io, "tuto_mv_flag", 'i').I32(c.tuto_mv_flag);
  Named(io, "recover_mv_flags", 'i').I32(c.recover_mv_flags);
  Named(io, "other_palette", 'i').I32(c.other_palette);
  Named(io, "palette_slot", 'i').I32(c.palette_slot);
  Named(io, "work_word_7", 'i').I32(c.work_word_7);
  Named(io, "ext_effect_draw", 'i').I32(c.ext_effect_draw);
  Named(io, "cmd_unique_id", 'i').I32(c.cmd_unique_id);
  Named(io, "bound_eff_no", 'i').U8(c.bound_eff_no);
  Named(io, "bound_eff_count", 'i').U8(c.bound_eff_count);
  Named(io, "opponent").Link(c.opponent);
  Named(io, "draw_prio", 'i').I16(c.draw_prio);
  Named(io, "draw_prio_kind", 'i').U8(c.draw_prio_kind);
  Named(io, "user_value", 'i').U16(c.user_value);
  Named(io, "spawn_value", 'i').I32(c.spawn_value);
  Named(io, "spawn_move_serial", 'i').U32(c.spawn_move_serial);
  Named(io, "reset_marker", 'i').U8(c.reset_marker);
  Named(io, "bound_capture", 'i').U8(c.bound_capture);
  Named(io, "ko_cry_queued", 'i').U8(c.ko_cry_queued);
  U8Array(Named(io, "fireball_limit"), c.fireball_limit);
  I32Array(Named(io, "user_params", 'i'), c.user_params);
  I32Array(Named(io, "pair_record.words", 'i'), c.pair_record.words);
  Named(io, "held_ramp.value", 'i').I32(c.held_ramp.value);
  Named(io, "held_ramp.sub_count", 'i').I32(c.held_ramp.sub_count);
  Named(io, "scaled_setting.value", 'i').I32(c.scaled_setting.value);
  Named(io, "scaled_setting.sub_count", 'i').I32(c.scaled_setting.sub_count);
  Named(io, "object_no", 'i').I32(c.object_no);
  Named(io, "object_type", 'i').I32(c.object_type);
  Named(io, "obj_flag_byte", 'i').U8(c.obj_flag_byte);
  StatusRec(Named(io, "guard_rec", 'i'), c.guard_rec);
  StatusRec(Named(io, "capture_rec", 'i'), c.capture_rec);
  Named(io, "work_word_2", 'i').I32(c.work_word_2);
  Named(io, "work_word_3", 'i').I32(c.work_word_3);
}

template <class Io>
void WalkBaseFixed(Io& io, CHARA_DATA& c) {
  if constexpr (kLocalCursor<Io>) {
    Io local = io;
    WalkBaseFixedFields(local, c);
    io = local;
  } else {
    WalkBaseFixedFields(io, c);
  }
}

// The timed records in their image's order, as members: a walk visits
// them unrolled at fixed offsets instead of through a list of 29 addresses
// built for every object.
template <CHARA_TIMED_FLAG CHARA_DATA::*... kMembers>
struct TimedFlagList {
  template <class Fn>
  [[gnu::always_inline]] static void Each(CHARA_DATA& c, Fn&& fn) {
    (fn(c.*kMembers), ...);
  }
};
using TimedFlags = TimedFlagList<
    &CHARA_DATA::moveable, &CHARA_DATA::hit_check_flag, &CHARA_DATA::moveable_ex, &CHARA_DATA::hit_check_flag2,
    &CHARA_DATA::as_pos_status, &CHARA_DATA::capture_hit_flag, &CHARA_DATA::no_hosei_flag,
    &CHARA_DATA::no_hosei_hit_flag, &CHARA_DATA::no_ukemi_time_limit, &CHARA_DATA::hp_source_dam_mode,
    &CHARA_DATA::virtual_guard, &CHARA_DATA::alive_flag, &CHARA_DATA::counter_hit_flag, &CHARA_DATA::partner_flag,
    &CHARA_DATA::force_ukemi_time_limit, &CHARA_DATA::super_armor, &CHARA_DATA::kasanari_value,
    &CHARA_DATA::draw_alpha, &CHARA_DATA::inv_atk_flag, &CHARA_DATA::inv_def_flag, &CHARA_DATA::sousai_flag,
    &CHARA_DATA::as_status, &CHARA_DATA::vs_value, &CHARA_DATA::vs_atk_value, &CHARA_DATA::vs_def_value,
    &CHARA_DATA::as_flags, &CHARA_DATA::atk_guard_flag, &CHARA_DATA::chip_dam_status,
    &CHARA_DATA::no_bound_correct>;

// The base image's variable part.
template <class Io>
[[gnu::always_inline]] inline void WalkBaseVariableFields(Io& io, CHARA_DATA& c) {
  Named(io, "vec").VecSet(c.vec);
  Named(io, "vec_b").VecSet(c.vec_b);
  Named(io, "vec_c").VecSet(c.vec_c);
  Named(io, "vec_d").VecSet(c.vec_d);
  Named(io, "vec_e").VecSet(c.vec_e);
  Named(io, "vec_saved").VecSet(c.vec_saved);
  Named(io, "vec_brake").VecSet(c.vec_brake);
  Named(io, "brake_counts[0]", 'i').I32(c.brake_counts[0]);
  Named(io, "brake_counts[1]", 'i').I32(c.brake_counts[1]);
  Named(io, "std_bytes[0]", 'i').U8(c.std_bytes[0]);
  Named(io, "std_bytes[1]", 'i').U8(c.std_bytes[1]);
  Named(io, "display_switch", 'i').U8(c.display_switch);
  Named(io, "byte_counter", 'i').U8(c.byte_counter);
  Named(io, "object_flags", 'i').U32(c.object_flags);
  Named(io, "proc_flags", 'i').U32(c.proc_flags);
  Named(io, "exist_level", 'i').U32(c.exist_level);
  if constexpr (std::is_same_v<Io, BoundedLoadIo> || std::is_same_v<Io, BoundedCheckIo>) {
    // The bounded cursors' 29 records inline, so that the cursor stays in
    // a register through them instead of being passed by address.
    TimedFlags::Each(c, [&](CHARA_TIMED_FLAG& t) __attribute__((always_inline)) { io.Timed(t); });
  } else if constexpr (std::is_same_v<Io, PlainSaveIo>) {
    if (!io.TimedAllClear(c, [](CHARA_DATA& o, auto&& fn) __attribute__((always_inline)) { TimedFlags::Each(o, fn); })) {
      TimedFlags::Each(c, [&](CHARA_TIMED_FLAG& t) { io.Timed(t); });
    }
  } else {
    TimedFlags::Each(c, [&](CHARA_TIMED_FLAG& t) { io.Timed(t); });
  }
  Named(io, "work_byte_13[0]", 'i').U8(c.work_byte_13[0]);
  Named(io, "mrv6_layer_mask", 'i').U8(c.mrv6_layer_mask);
  Named(io, "timed_mask", 'i').U32(c.timed_mask);
  Named(io, "hit_rect_count", 'i').I32(c.hit_rect_count);
  if constexpr (std::is_same_v<Io, PlainSaveIo>) {
    io.HitRects(c.hit_rects);
  } else {
    for (CHARA_HIT_RECT& h : c.hit_rects) io.HitRect(h);
  }
  Named(io, "attack_hit_x", 'i').I32(c.attack_hit_x);
  Named(io, "attack_hit_y", 'i').I32(c.attack_hit_y);
  Named(io, "attack_hit_count", 'i').I16(c.attack_hit_count);
  Named(io, "move").Move(c.move);
  Named(io, "next_move").Move(c.next_move);
  Named(io, "last_move").LastMove(c.last_move);
  Named(io, "anim").Anim(c.anim);
  SpGauge(Named(io, "sp_gauge"), c.sp_gauge);
  Named(io, "flash_color", 'i').U32(c.flash_color);
  Named(io, "flash_time", 'i').I16(c.flash_time);
  Named(io, "flash_left", 'i').I16(c.flash_left);
  Named(io, "flash_intime", 'i').I16(c.flash_intime);
  Named(io, "flash_type", 'i').U8(c.flash_type);
  Named(io, "color", 'i').U32(c.color);
  Named(io, "color_time", 'i').I16(c.color_time);
  Named(io, "color_left", 'i').I16(c.color_left);
  Named(io, "color_intime", 'i').I16(c.color_intime);
  Named(io, "color_type", 'i').U8(c.color_type);
  Named(io, "draw_type", 'i').U8(c.draw_type);
  Children(io, c);
  Named(io, "input_a").InputRec(c.input_a);
  Named(io, "input_b").InputRec(c.input_b);
  Named(io, "atk_catch").AtkCatch(c.atk_catch);
  Named(io, "bound_rec_a").Bound(c.bound_rec_a);
  Named(io, "bound_rec_b").Bound(c.bound_rec_b);
  // Fields of ours beyond the base layout.
  I32Array(Named(io, "work_c", 'i'), c.work_c);
}

// The longest variable part with its names and child list empty.
size_t VariableSlack();

// The variable part on a bounded raw cursor (see BoundedVarIo); false, with
// the reader where it was, when the bytes left are too few for it or when
// it refuses anything.
template <bool kCommit>
bool WalkBaseVariableBounded(BtlStateReader& r, CHARA_DATA& c) {
  const uint8_t* const at = r.Here();
  const size_t left = r.left();
  const size_t slack = VariableSlack();
  if (at == nullptr || left < slack) return false;
  BoundedVarIo<kCommit> io(at, at + (left - slack));
  WalkBaseVariableFields(io, c);
  if (!io.ok) return false;
  r.Advance(static_cast<size_t>(io.at() - at));
  return true;
}

template <class Io>
void WalkBaseVariable(Io& io, CHARA_DATA& c) {
  if constexpr (kLocalCursor<Io>) {
    Io local = io;
    WalkBaseVariableFields(local, c);
    io = local;
  } else if constexpr (std::is_same_v<Io, LoadIo> || std::is_same_v<Io, CheckIo>) {
    // The checked passes' reader, for the same reason.
    BtlStateReader reader = io.reader();
    if (!WalkBaseVariableBounded<std::is_same_v<Io, LoadIo>>(reader, c)) {
      Io local(reader);
      WalkBaseVariableFields(local, c);
    }
    io.reader() = reader;
  } else {
    WalkBaseVariableFields(io, c);
  }
}

size_t VariableSlack() {
  static const size_t size = [] {
    MaxSizeIo io;
    PL_EFFECT probe;
    WalkBaseVariable(io, probe);
    return io.size;
  }();
  return size;
}

size_t BaseFixedSize() {
  static const size_t size = [] {
    SizeIo io;
    PL_EFFECT probe;
    WalkBaseFixed(io, probe);
    return io.size;
  }();
  return size;
}

void FixedPart(SaveIo& io, CHARA_DATA& c) {
  BtlStateWriter& w = io.writer();
  uint8_t* at = w.Reserve(BaseFixedSize());
  if (at == nullptr) return;
  RawSaveIo raw(at);
  WalkBaseFixed(raw, c);
  if (!raw.ok) w.Fail();
}

void FixedPart(LoadIo& io, CHARA_DATA& c) {
  BtlStateReader& r = io.reader();
  const uint8_t* at = r.Take(BaseFixedSize());
  if (at == nullptr) return;
  RawLoadIo raw(at);
  WalkBaseFixed(raw, c);
  if (!raw.ok) r.Fail();
}

// ---- the fixed part as one byte shuffle ----
//
// The fixed part is, but for its links and the attack serial, the object's
// own bytes in another order (words turned big-endian are only bytes in
// another order too). Where the processor can shuffle 64 bytes at a time
// from any 128 (AVX-512 VBMI), a plan worked out once from the walk itself
// builds the part as a few shuffles of the object's lines, and a second
// walk that only moves its cursor writes the links over it: a few dozen
// instructions for what the field-by-field walk does in a thousand. The
// walk stays the reference and the path of every other processor; both
// give the same bytes (CharaStateImageTest.TheCheckedAndTheRawWalksWrite...).

// Where each byte of the fixed part comes from in the object (its offset
// from the CHARA_DATA), or kComputed for the bytes of the links and the
// attack serial.
class FixedSourceIo {
 public:
  static constexpr int32_t kComputed = -1;
  explicit FixedSourceIo(const CHARA_DATA& c) : base_(reinterpret_cast<const uint8_t*>(&c)) {}
  std::vector<int32_t> source;

  void U8(uint8_t& v) { Take(&v, 1, false); }
  void I16(int16_t& v) { Take(&v, 2, true); }
  void U16(uint16_t& v) { Take(&v, 2, true); }
  void I32(int32_t& v) { Take(&v, 4, true); }
  void U32(uint32_t& v) { Take(&v, 4, true); }
  void Float(float& v) { Take(&v, 4, false); }
  void Bytes(const void* p, size_t n) { Take(p, n, false); }
  void I32s(int32_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Take(p + i, 4, true);
  }
  void I16s(int16_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Take(p + i, 2, true);
  }
  template <class T>
  void Link(T*&) {
    source.insert(source.end(), 4, kComputed);
  }
  void Mrv6Links(CHARA_DATA&) { source.insert(source.end(), 12, kComputed); }
  void AttackSerial() { source.insert(source.end(), 2, kComputed); }

 private:
  // n bytes of the field at p, the last first when the image turns them.
  void Take(const void* p, size_t n, bool turned) {
    const int32_t at = static_cast<int32_t>(static_cast<const uint8_t*>(p) - base_);
    for (size_t i = 0; i < n; ++i) source.push_back(at + static_cast<int32_t>(turned ? n - 1 - i : i));
  }
  const uint8_t* base_;
};

// Writes only the fixed part's computed fields, over bytes already in place.
class FixedLinksIo {
 public:
  FixedLinksIo(uint8_t* at, const SaveLinkPools& pools, SavePatternMemo* patterns)
      : p_(at), pools_(pools), patterns_(patterns) {}
  bool ok = true;
  // The pattern table's link and its handle, for the play state's.
  const Mrv6DataList* table = nullptr;
  uint32_t table_handle = 0;

  void U8(uint8_t&) { p_ += 1; }
  void I16(int16_t&) { p_ += 2; }
  void U16(uint16_t&) { p_ += 2; }
  void I32(int32_t&) { p_ += 4; }
  void U32(uint32_t&) { p_ += 4; }
  void Float(float&) { p_ += 4; }
  void Bytes(const void*, size_t n) { p_ += n; }
  void I32s(int32_t*, size_t n) { p_ += 4 * n; }
  void I16s(int16_t*, size_t n) { p_ += 2 * n; }
  template <class T>
  void Link(T*& link) {
    const uint32_t h = pools_.Handle(link);
    if (h == kObjectHandleUnknown) ok = false;
    PutBe32(p_, h);
    p_ += 4;
  }
  void Mrv6Links(CHARA_DATA& c) {
    uint32_t words[3];
    if (!Mrv6LinkWords(c, words, patterns_)) ok = false;
    table = c.pattern_data;
    table_handle = words[0];
    for (uint32_t w : words) {
      PutBe32(p_, w);
      p_ += 4;
    }
  }
  void AttackSerial() {
    PutBe16(p_, static_cast<uint16_t>(BtlState().AttackSerial));
    p_ += 2;
  }

 private:
  uint8_t* p_;
  const SaveLinkPools& pools_;
  SavePatternMemo* patterns_;
};

// One shuffle: the bytes of a 64-byte piece of the part (mask) taken from
// the 128 bytes of the object at `source` (index).
struct FixedShuffle {
  alignas(64) uint8_t index[64];
  uint64_t mask;
  uint32_t piece;
  uint32_t source;
};

struct FixedShufflePlan {
  size_t size = 0;
  size_t pieces = 0;
  std::vector<FixedShuffle> shuffles;
};

// Each piece of 64 bytes takes its bytes from as few 128-byte windows of the
// object as cover them, lowest first. No window reads outside the
// CHARA_DATA; within it, a window starts on a whole line of memory for an
// object that starts `start_in_line` bytes into one (a load that straddles
// two lines cost the shuffles a third more).
FixedShufflePlan MakeFixedShufflePlan(const std::vector<int32_t>& source, int32_t start_in_line) {
  FixedShufflePlan plan;
  plan.size = source.size();
  plan.pieces = (source.size() + 63) / 64;
  constexpr int32_t kLastWindow = static_cast<int32_t>(sizeof(CHARA_DATA)) - 128;
  for (size_t piece = 0; piece < plan.pieces; ++piece) {
    const size_t first = piece * 64;
    const size_t end = std::min(source.size(), first + 64);
    uint64_t left = 0;
    for (size_t i = first; i < end; ++i) {
      if (source[i] != FixedSourceIo::kComputed) left |= uint64_t{1} << (i - first);
    }
    while (left != 0) {
      int32_t lowest = INT32_MAX;
      for (size_t i = first; i < end; ++i) {
        if ((left >> (i - first) & 1) != 0) lowest = std::min(lowest, source[i]);
      }
      FixedShuffle s{};
      s.piece = static_cast<uint32_t>(piece);
      s.source = static_cast<uint32_t>(std::clamp((lowest + start_in_line) / 64 * 64 - start_in_line, 0, kLastWindow));
      for (size_t i = first; i < end; ++i) {
        const int32_t from = source[i] - static_cast<int32_t>(s.source);
        if ((left >> (i - first) & 1) != 0 && from >= 0 && from < 128) {
          s.index[i - first] = static_cast<uint8_t>(from);
          s.mask |= uint64_t{1} << (i - first);
        }
      }
      left &= ~s.mask;
      plan.shuffles.push_back(s);
    }
  }
  // In the order of their windows: shuffles that share a window then load
  // it once, and a window a line past the last one loads only its new line.
  std::stable_sort(plan.shuffles.begin(), plan.shuffles.end(),
                   [](const FixedShuffle& a, const FixedShuffle& b) { return a.source < b.source; });
  return plan;
}

// The plan, in a form for each place an object may start within a line:
// 0, 8, ... 56 bytes in (an object is 8-byte aligned). Any form gives the
// same bytes wherever the object starts; only its loads may straddle lines.
using FixedShufflePlans = std::array<FixedShufflePlan, 8>;
const FixedShufflePlans& TheFixedShufflePlan() {
  static const FixedShufflePlans plan = [] {
    PL_EFFECT probe;
    FixedSourceIo io(probe);
    WalkBaseFixedFields(io, probe);
    FixedShufflePlans plans;
    for (size_t i = 0; i < plans.size(); ++i) plans[i] = MakeFixedShufflePlan(io.source, static_cast<int32_t>(8 * i));
    return plans;
  }();
  return plan;
}

#if defined(__x86_64__)
// Each shuffle stores its own bytes of its piece (its mask): the masks of a
// piece's shuffles share no byte, and the bytes no shuffle covers are the
// computed fields, which FixedLinksIo writes next. The shuffles are then
// independent of one another in one flat loop: built up a piece at a time
// in a register before one store, each piece waited on its shuffles one
// after another, and the part cost twice as much (a full pool's save,
// 40 ns an object against 20). The loop is bound by its 512-bit loads (this
// game's processors take one a cycle at best), so a window stays in its
// registers while the shuffles that follow share it, and slides on by one
// line when the next window starts a line further: 51 loads an object
// where each shuffle loading its own two made 75.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void ShuffleFixedPart(const FixedShufflePlan& plan,
                                                                      const CHARA_DATA& c, uint8_t* out) {
  const auto* object = reinterpret_cast<const uint8_t*>(&c);
  __m512i lo = _mm512_setzero_si512();
  __m512i hi = _mm512_setzero_si512();
  uint32_t loaded = UINT32_MAX;
  for (const FixedShuffle& s : plan.shuffles) {
    if (s.source != loaded) {
      if (s.source == loaded + 64) {
        lo = hi;
      } else {
        lo = _mm512_loadu_si512(object + s.source);
      }
      hi = _mm512_loadu_si512(object + s.source + 64);
      loaded = s.source;
    }
    const __m512i taken = _mm512_permutex2var_epi8(lo, _mm512_load_si512(s.index), hi);
    _mm512_mask_storeu_epi8(out + 64 * size_t{s.piece}, s.mask, taken);
  }
}

bool CanShuffleFixedPart() {
  static const bool can = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return can;
}
#endif

template <bool kMapped>
void FixedPart(RawSaveIoOf<kMapped>& io, CHARA_DATA& c) {
#if defined(__x86_64__)
  // A save recording a field map names each field as the walk writes it.
  if constexpr (!kMapped) {
    if (CanShuffleFixedPart()) {
      const FixedShufflePlan& plan = TheFixedShufflePlan()[(reinterpret_cast<uintptr_t>(&c) & 63) / 8];
      ShuffleFixedPart(plan, c, io.at());
      FixedLinksIo links(io.at(), io.pools(), io.patterns());
      WalkBaseFixedFields(links, c);
      if (!links.ok) io.ok = false;
      io.NoteTable(links.table, links.table_handle);
      io.Skip(plan.size);
      return;
    }
  }
#endif
  WalkBaseFixed(io, c);
}
void FixedPart(MaxSizeIo& io, CHARA_DATA&) { io.size += BaseFixedSize(); }

void FixedPart(CheckIo& io, CHARA_DATA& c) {
  BtlStateReader& r = io.reader();
  const uint8_t* at = r.Take(BaseFixedSize());
  if (at == nullptr) return;
  RawCheckIo raw(at);
  WalkBaseFixed(raw, c);
  if (!raw.ok) r.Fail();
}

// ---- the variable part built for wider processors ----
//
// The same walk on the plain cursor, compiled for the processors that have
// AVX2, BMI2 and MOVBE: a big-endian word is then one store that turns its
// bytes, and the runs of words turn 8 at a time. Same source, so the same
// bytes; a save of a full pool runs it 2,000 times a frame.
#if defined(__x86_64__) && defined(__clang__)
#define GAME_WIDE_WALK_TARGET "avx2,bmi,bmi2"
#elif defined(__x86_64__)
#define GAME_WIDE_WALK_TARGET "avx2,bmi,bmi2,movbe"
#endif

#if defined(GAME_WIDE_WALK_TARGET)
[[gnu::target(GAME_WIDE_WALK_TARGET)]] void WalkBaseVariableWide(PlainSaveIo& io, CHARA_DATA& c) {
  PlainSaveIo local = io;
  WalkBaseVariableFields(local, c);
  io = local;
}

// Asked on each object: three bits of the processor record the C runtime
// fills at start-up.
bool HasWideWalk() {
#if defined(__clang__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
#else
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("movbe");
#endif
}
#endif

template <class Io>
void WalkBase(Io& io, CHARA_DATA& c) {
  FixedPart(io, c);
#if defined(GAME_WIDE_WALK_TARGET)
  if constexpr (std::is_same_v<Io, PlainSaveIo>) {
    if (HasWideWalk()) {
      WalkBaseVariableWide(io, c);
      return;
    }
  }
#endif
  WalkBaseVariable(io, c);
}

template <class Io>
void AfterImage(Io& io, PcAfterImage& a) {
  const BtlStateFieldScope scope("after_image");
  Named(io, "owner").Link(a.owner);
  Named(io, "count", 'i').I32(a.count);
  Named(io, "type", 'i').I16(a.type);
  Named(io, "blend", 'i').U8(a.blend);
  Named(io, "colour", 'i').U32(a.colour);
  Named(io, "range", 'i').I16(a.range);
  Named(io, "delay", 'i').I16(a.delay);
  Named(io, "reserved", 'i').I32(a.reserved);
  Named(io, "entries").Vector(a.entries, kAfterImageEntryBytes, PcAfterImage::kMaxEntries, [&](PcAfterImage::Entry& e) {
    Named(io, "x", 'i').I32(e.x);
    Named(io, "y", 'i').I32(e.y);
    Named(io, "facing", 'i').U8(e.facing);
    Named(io, "life", 'i').I16(e.life);
    Named(io, "type", 'i').I16(e.type);
    Named(io, "range", 'i').I16(e.range);
    Named(io, "blend", 'i').U8(e.blend);
    Named(io, "layer_mask", 'i').U8(e.layer_mask);
    Named(io, "colour", 'i').U32(e.colour);
    for (int16_t& w : e.anim) io.I16(w);
  });
}

// The move-status snapshot in the scripts' 40-byte order, then the
// 14-byte hit-status snapshot.
template <class Io>
void MoveStatus(Io& io, BtlMvFunc::MvStatus& s) {
  const BtlStateFieldScope scope("mv_status");
  Named(io, "CharaNo", 'i').I16(s.CharaNo);
  Named(io, "CallCount", 'i').I16(s.CallCount);
  Named(io, "FrameCallCount", 'i').I16(s.FrameCallCount);
  Named(io, "MvCount", 'i').I32(s.MvCount);
  Named(io, "MvCountFrame", 'i').I32(s.MvCountFrame);
  Named(io, "isUpdate", 'i').I16(s.isUpdate);
  Named(io, "isFrameUpdate", 'i').I16(s.isFrameUpdate);
  Named(io, "DataPattern", 'i').I16(s.DataPattern);
  Named(io, "DataFrame", 'i').I16(s.DataFrame);
  Named(io, "isLanding", 'i').I16(s.isLanding);
  Named(io, "DataDelayVal", 'i').I16(s.DataDelayVal);
  Named(io, "DataDelay", 'i').I16(s.DataDelay);
  Named(io, "flags", 'i').I16(s.flags);
  Named(io, "FrameID", 'i').I16(s.FrameID);
  Named(io, "Param0", 'i').I16(s.Param0);
  Named(io, "Param1", 'i').I16(s.Param1);
  Named(io, "Param2", 'i').I16(s.Param2);
  Named(io, "Param3", 'i').I16(s.Param3);
}

template <class Io>
void HitStatus(Io& io, BtlMvFunc::MvHitStatus& s) {
  const BtlStateFieldScope scope("hit_status");
  Named(io, "Type", 'i').I16(s.Type);
  Named(io, "PosState", 'i').I16(s.PosState);
  Named(io, "isDown", 'i').I16(s.isDown);
  Named(io, "Count", 'i').I16(s.Count);
  Named(io, "isFirstUpdate", 'i').I16(s.isFirstUpdate);
  Named(io, "isCatchFlag", 'i').I16(s.isCatchFlag);
  Named(io, "isMoveable", 'i').I16(s.isMoveable);
}

// The input history in the layout of InputHistory_Save: the filled count,
// the newest entry's index, then the entries, each its four words and its
// eight hold counters as 16-bit values (button 0 first, not the halves of
// the words they share). A history holds at most 120 entries.
template <class Io>
void History(Io& io, InputHistory& h) {
  const BtlStateFieldScope scope("input_history");
  Named(io, "count", 'i').I32(h.count);
  Named(io, "index", 'i').I32(h.index);
  if constexpr (requires { io.HistoryEntries(h.entries); }) {
    io.HistoryEntries(h.entries);
    return;
  }
  Named(io, "entries").Vector(h.entries, kInputHistoryEntryImageSize, InputHistory::kEntries, [&](InputHistory::Entry& e) {
    for (int k = 0; k < 4; ++k) io.I32(e.words[k]);
    uint16_t half[8];
    for (int k = 0; k < 8; ++k) half[k] = static_cast<uint16_t>(static_cast<uint32_t>(e.words[4 + k / 2]) >> (16 * (k % 2)));
    for (uint16_t& v : half) io.U16(v);
    for (int k = 0; k < 4; ++k) e.words[4 + k] = static_cast<int32_t>(uint32_t{half[2 * k + 1]} << 16 | half[2 * k]);
  });
}

// A fighter's input word group: the group word, then its two ten-word
// records.
template <class Io>
void WordGroup(Io& io, TrainRecord& g) {
  Named(io, "words[20]", 'i').I32(g.words[20]);
  for (int k = 0; k < 20; ++k) io.I32(g.words[k]);
}

template <class Io>
void SkillBuffers(Io& io, PLAYER_DATA& p) {
  const BtlStateFieldScope scope("skill_buffers");
  Named(io, "skill_str").Vector(p.skill_str.items, 4, UINT32_MAX, [&](std::string& s) { io.Str(s); });
  Named(io, "skill_pat").Vector(p.skill_pat.items, 8, UINT32_MAX, [&](CBtlSkillBuf_PatSet& e) {
    Named(io, "key", 'i').I32(e.key);
    Named(io, "value", 'i').I32(e.value);
  });
}

// The command list's block behind a presence byte: its loaded flag, window
// mode, delay frames, buffered SP-use value and the CPU's chosen command,
// then per record its count of commands and its counter. The records
// themselves (commands, closures) come from the fighter's data, not the
// image: a load takes the counters of as many records as both have and reads
// the rest past.
template <class Io>
void CmdTable(Io& io, PLAYER_DATA& p) {
  const BtlStateFieldScope scope("cmd_table");
  uint8_t present = p.cmd_table != nullptr ? 1 : 0;
  Named(io, "present", 'i').Shape(present);
  if (present == 0) return;
  CmdCheckTable dropped;
  CmdCheckTable* t = p.cmd_table != nullptr ? p.cmd_table.get() : &dropped;
  Named(io, "loaded", 'i').I32(t->loaded);
  Named(io, "delay_kind", 'i').I32(t->delay_kind);
  Named(io, "short_delay", 'i').I32(t->short_delay);
  Named(io, "step_word", 'i').I32(t->step_word);
  Named(io, "cpu_command", 'i').I32(t->cpu_command);
  if constexpr (kSavePass<Io>) {
    // The same form as the vector below, straight from the records.
    uint32_t n = static_cast<uint32_t>(t->records.size());
    io.U32(n);
    for (CBtlCmdRecord& rec : t->records) {
      int32_t commands = static_cast<int32_t>(rec.commands.size());
      io.I32(commands);
      Named(io, "cooldown", 'i').I32(rec.cooldown);
    }
    return;
  }
  struct RecordWords {
    int32_t commands = 0;
    int32_t counter = 0;
  };
  std::vector<RecordWords> words;
  io.Vector(words, 8, UINT32_MAX, [&](RecordWords& w) {
    Named(io, "commands", 'i').I32(w.commands);
    Named(io, "counter", 'i').I32(w.counter);
  });
  if constexpr (std::is_same_v<Io, LoadIo>) {
    for (size_t i = 0; i < words.size() && i < t->records.size(); ++i) t->records[i].cooldown = words[i].counter;
  }
}

// The special gauge object: a presence byte, then its 76-byte image. The
// marker word goes in memory order; the event code is written twice and the
// second one is read last.
template <class Io>
void PcGaugeWords(Io& io, CBtlPCGauge_Marvek& g) {
  Named(io, "pip_count", 'i').I32(g.pip_count);
  Named(io, "index_a", 'i').I32(g.index_a);
  Named(io, "index_b", 'i').I32(g.index_b);
  Named(io, "limit", 'i').I32(g.limit);
  Named(io, "blink_counter", 'i').I32(g.blink_counter);
  Named(io, "value", 'i').I32(g.value);
  Named(io, "event", 'i').I32(g.event);
  Named(io, "event_frames", 'i').I32(g.event_frames);
  Named(io, "event_value", 'i').I32(g.event_value);
  Named(io, "event_code", 'i').I32(g.event_code);
  Named(io, "marker_shown").Bytes(&g.marker_shown, sizeof g.marker_shown);
  Named(io, "event_code", 'i').I32(g.event_code);
  Named(io, "empty_pips", 'i').I32(g.empty_pips);
  Named(io, "highlighted_pips", 'i').I32(g.highlighted_pips);
  Named(io, "kind", 'i').I32(g.kind);
  Named(io, "side", 'i').I32(g.side);
  Named(io, "priority", 'i').I32(g.priority);
  Named(io, "offset_x", 'i').I32(g.offset_x);
  Named(io, "offset_y", 'i').I32(g.offset_y);
}

template <class Io>
void PcGauge(Io& io, PLAYER_DATA& p) {
  const BtlStateFieldScope scope("pc_gauge");
  uint8_t present = p.pc_gauge != nullptr ? 1 : 0;
  Named(io, "present", 'i').Shape(present);
  auto* gauge = dynamic_cast<CBtlPCGauge_Marvek*>(p.pc_gauge);
  if constexpr (std::is_same_v<Io, LoadIo>) {
    if (present == 0) {
      // The gauge was made after the saved frame: it goes.
      delete p.pc_gauge;
      p.pc_gauge = nullptr;
      return;
    }
    if (gauge == nullptr) {
      // The saved frame had a gauge this fighter has lost since (a later
      // call took it away): it comes back, so a rolled-back battle goes on
      // with the gauge it had.
      delete p.pc_gauge;
      gauge = new CBtlPCGauge_Marvek;
      gauge->owner = &p;
      p.pc_gauge = gauge;
    }
    PcGaugeWords(io, *gauge);
  } else {
    if (present == 0) return;
    CBtlPCGauge_Marvek scratch;
    PcGaugeWords(io, gauge != nullptr ? *gauge : scratch);
  }
}

// The aura record: a presence byte, then its 100-byte saved form. Loading
// into a fighter without one links the fighter's own record (slots 0 to 3);
// any other fighter reads the form and lets it go.
template <class Io>
void Aura(Io& io, PLAYER_DATA& p) {
  const BtlStateFieldScope scope("aura");
  uint8_t present = p.aura != nullptr ? 1 : 0;
  Named(io, "present", 'i').Shape(present);
  if constexpr (std::is_same_v<Io, LoadIo>) {
    if (present == 0) {
      p.aura = nullptr;
      return;
    }
    uint8_t form[kPcAuraEffectSavedBytes];
    io.Bytes(form, sizeof form);
    if (p.aura == nullptr && (p.aura = PcAuraEffect_ForFighter(BtlState(), &p)) != nullptr) p.aura->owner = &p;
    if (p.aura != nullptr) PcAuraEffect_LoadState(p.aura, form);
  } else {
    if (present == 0) return;
    uint8_t form[kPcAuraEffectSavedBytes] = {};
    if constexpr (kSavePass<Io>) PcAuraEffect_SaveState(*p.aura, form);
    Named(io, "form").Bytes(form, sizeof form);
  }
}

// The talk balloon, 164 bytes: its nine words (the owner as a link) and
// then its text field; a loaded text always ends inside the field. Its font
// size is the script's drawing choice and stays out.
template <class Io>
void Talk(Io& io, CBtlTalk& t) {
  const BtlStateFieldScope scope("talk");
  Named(io, "elapsed", 'i').I32(t.elapsed);
  Named(io, "owner").Link(t.owner);
  Named(io, "anchored", 'i').I32(t.anchored);
  Named(io, "x", 'i').I32(t.x);
  Named(io, "y", 'i').I32(t.y);
  Named(io, "time", 'i').I32(t.time);
  Named(io, "remaining", 'i').I32(t.remaining);
  Named(io, "delay", 'i').I32(t.delay);
  Named(io, "flags", 'i').I32(t.flags);
  Named(io, "text").Bytes(t.text, sizeof t.text);
  t.text[sizeof t.text - 1] = '\0';
}

// The command recognition state: the lock byte and its 36 words.
template <class Io>
void CmdState(Io& io, CharaCmdState& c) {
  const BtlStateFieldScope scope("cmd_state");
  Named(io, "input_lock", 'i').U8(c.input_lock);
  I32Array(Named(io, "sp_command_flags", 'i'), c.sp_command_flags);
  for (uint32_t& w : c.combo_limit_bits) io.U32(w);
  Named(io, "combo_limit_last", 'i').I32(c.combo_limit_last);
  Named(io, "facing_changed", 'i').I32(c.facing_changed);
}

template <class Io>
void WalkFighterAfterExist(Io& io, PLAYER_DATA& p) {
  Named(io, "player_flags", 'i').I32(p.player_flags);
  Named(io, "pwork_1", 'i').I32(p.pwork_1);
  Named(io, "vec_hit_flag", 'i').I32(p.vec_hit_flag);
  I32Array(Named(io, "air_skill", 'i'), p.air_skill);
  Named(io, "cancel_shield_timing", 'i').I32(p.cancel_shield_timing);
  I32Array(Named(io, "script_values", 'i'), p.script_values);
  Named(io, "se_flag", 'i').Flag(p.se_flag);
  Named(io, "armor_off", 'i').Flag(p.armor_off);
  Named(io, "pos_buffer_flag", 'i').I32(p.pos_buffer_flag);
  Named(io, "pwork_6", 'i').I32(p.pwork_6);
  Named(io, "se_type", 'i').I32(p.se_type);
  Named(io, "hold_combo_a", 'i').I32(p.hold_combo_a);
  Named(io, "hold_combo_b", 'i').I32(p.hold_combo_b);
  Named(io, "reverse_correct", 'i').I32(p.reverse_correct);
  Named(io, "reverse_hold", 'i').I32(p.reverse_hold);
  Named(io, "fervor_mode", 'i').I32(p.fervor_mode);
  I32Array(Named(io, "pwork_3", 'i'), p.pwork_3);
  I32Array(Named(io, "start_pos", 'i'), p.start_pos);
  AfterImage(Named(io, "after_image"), p.after_image);
  Aura(io, p);
  PcGauge(io, p);
  SkillBuffers(io, p);
  Named(io, "pwork_4", 'i').I32(p.pwork_4);
  Named(io, "pwork_5", 'i').I32(p.pwork_5);
  Named(io, "round_move_flags", 'i').U8(p.round_move_flags);
  Named(io, "round_start_type", 'i').I32(p.round_start_type);
  I32Array(Named(io, "ko_state", 'i'), p.ko_state);
  History(Named(io, "input_history"), p.input_history);
  WordGroup(Named(io, "train_a", 'i'), p.train_a);
  WordGroup(Named(io, "train_b", 'i'), p.train_b);
  WalkBase(io, p);
  I32Array(Named(io, "pwork_2", 'i'), p.pwork_2);
  Named(io, "combo_limit_level", 'i').I32(p.combo_limit_level);
  CmdTable(io, p);
  MoveStatus(Named(io, "mv_status_bf"), p.mv_status_bf);
  HitStatus(Named(io, "hit_status_bf"), p.hit_status_bf);
  // Fields of ours beyond the fighter layout: the set-up values, the
  // messages and the partner link.
  Named(io, "self_a").Link(p.self_a);
  Named(io, "message_count", 'i').I32(p.message_count);
  Named(io, "message_texts").Bytes(p.message_texts, sizeof p.message_texts);
  Talk(Named(io, "talk"), p.talk);
  Named(io, "side_copy", 'i').U8(p.side_copy);
  Named(io, "speed_word", 'i').I16(p.speed_word);
  Named(io, "setup_status", 'i').U8(p.setup_status);
  Named(io, "colour_no", 'i').U8(p.colour_no);
  U8Array(Named(io, "status_bytes"), p.status_bytes);
  Named(io, "status_word", 'i').I32(p.status_word);
  Named(io, "record_word", 'i').I32(p.record_word);
  Named(io, "setup_applied", 'i').U8(p.setup_applied);
  CmdState(Named(io, "cmd_state"), p.cmd_state);
  Named(io, "pair_state", 'i').U8(p.pair_state);
  Named(io, "pair_companion", 'i').I32(p.pair_companion);
}

size_t Written(const BtlStateWriter& w, size_t before) { return w.ok() ? w.size() - before : 0; }
size_t Read(const BtlStateReader& r, size_t before) { return r.ok() ? r.consumed() - before : 0; }

// A fighter: its exist byte, then the rest only when it is set.
template <class Io>
void WalkFighter(Io& io, PLAYER_DATA& p) {
  uint8_t exist = p.exist;
  Named(io, "exist", 'i').Shape(exist);
  if constexpr (std::is_same_v<Io, LoadIo>) {
    if (!io.reader().ok()) return;
    p.exist = exist;
  }
  if (exist != 0) WalkFighterAfterExist(io, p);
}

// Writes a record by one walk: on a raw cursor when the writer holds room
// for the record's longest image, else through the checked writer (which
// fails at the end as a save must).
template <class R, class Walk>
void SaveRecordWithin(BtlStateWriter& w, R& record, size_t longest, Walk&& walk,
                      SavePatternMemo* patterns = nullptr) {
  if (w.room() < longest) {
    SaveIo io(w);
    walk(io, record);
    return;
  }
  uint8_t* const start = w.Here();
  const auto write = [&](auto raw) {
    walk(raw, record);
    if (!raw.ok) {
      w.Fail();
      return;
    }
    w.Advance(static_cast<size_t>(raw.at() - start));
  };
  if (BtlState_RecordingFieldMap() != nullptr) {
    write(RawSaveIo(start));
  } else {
    write(PlainSaveIo(start, patterns));
  }
}

template <class R, class Walk>
void SaveRecord(BtlStateWriter& w, R& record, Walk&& walk) {
  MaxSizeIo longest;
  walk(longest, record);
  SaveRecordWithin(w, record, longest.size, walk);
}

// Reads a record by one walk (a LoadIo or a CheckIo) on a copy of the
// cursor that lives in registers, then hands the position back.
template <class Io, class R, class Walk>
void LoadRecord(BtlStateReader& r, R& record, Walk&& walk) {
  BtlStateReader local = r;
  {
    Io io(local);
    walk(io, record);
  }
  r = local;
}

}  // namespace

size_t CharaCmdState_WriteState(uint8_t* dst, const CharaCmdState& state) {
  CharaCmdState copy = state;
  RawSaveIo io(dst);
  CmdState(io, copy);
  return static_cast<size_t>(io.at() - dst);
}

size_t CharaCmdState_ReadState(CharaCmdState* state, const uint8_t* src) {
  RawLoadIo io(src);
  CmdState(io, *state);
  return static_cast<size_t>(io.at() - src);
}

size_t CHARA_DATA_SaveState(BtlStateWriter& w, const CHARA_DATA& object) {
  const size_t before = w.size();
  SaveRecord(w, const_cast<CHARA_DATA&>(object), [](auto& io, CHARA_DATA& c) { WalkBase(io, c); });
  return Written(w, before);
}

size_t CHARA_DATA_LoadState(BtlStateReader& r, CHARA_DATA* object) {
  const size_t before = r.consumed();
  LoadRecord<LoadIo>(r, *object, [](auto& io, CHARA_DATA& c) { WalkBase(io, c); });
  return Read(r, before);
}

size_t PLAYER_DATA_SaveState(BtlStateWriter& w, const PLAYER_DATA& fighter) {
  const size_t before = w.size();
  SaveRecord(w, const_cast<PLAYER_DATA&>(fighter), [](auto& io, PLAYER_DATA& p) { WalkFighter(io, p); });
  return Written(w, before);
}

size_t PLAYER_DATA_LoadState(BtlStateReader& r, PLAYER_DATA* fighter) {
  const size_t before = r.consumed();
  LoadRecord<LoadIo>(r, *fighter, [](auto& io, PLAYER_DATA& p) { WalkFighter(io, p); });
  return Read(r, before);
}

size_t PcGauge_SaveState(BtlStateWriter& w, const PLAYER_DATA& fighter) {
  const size_t before = w.size();
  SaveRecord(w, const_cast<PLAYER_DATA&>(fighter), [](auto& io, PLAYER_DATA& p) { PcGauge(io, p); });
  return Written(w, before);
}

size_t PcGauge_LoadState(BtlStateReader& r, PLAYER_DATA* fighter) {
  const size_t before = r.consumed();
  LoadRecord<LoadIo>(r, *fighter, [](auto& io, PLAYER_DATA& p) { PcGauge(io, p); });
  return Read(r, before);
}

size_t PLAYER_DATA_CheckState(BtlStateReader& r, const PLAYER_DATA& fighter) {
  const size_t before = r.consumed();
  LoadRecord<CheckIo>(r, const_cast<PLAYER_DATA&>(fighter), [](auto& io, PLAYER_DATA& p) { WalkFighter(io, p); });
  return Read(r, before);
}

// ---- effect pool ----

namespace {

// Only the listed part of a list is ever read; the links past the count are
// kept empty, so a copy moves the listed part and clears what the old count
// covered beyond it (the whole 2,000 links are 16 KB, copied every frame).
void CopyEffectList(const EffectList& from, EffectList* to) {
  const int32_t count = std::clamp(from.count, 0, kPlEffectCount);
  const int32_t old_count = std::clamp(to->count, 0, kPlEffectCount);
  std::copy(from.links, from.links + count, to->links);
  if (old_count > count) std::fill(to->links + count, to->links + old_count, nullptr);
  to->count = from.count;
}

// Asks for an object's cache lines ahead of its walk. A walk goes through
// a record in its image's order, not its memory's, so the processor's own
// prefetch cannot see where it goes next: with a full pool (6 MB of
// objects, more than the cache near the core holds) each object's walk
// otherwise stalls on a line at a time.
void PrefetchObject(const PL_EFFECT* e, bool for_write) {
  const auto* at = reinterpret_cast<const char*>(e);
  for (size_t line = 0; line < sizeof(PL_EFFECT); line += 64) {
    if (for_write) {
      __builtin_prefetch(at + line, 1);
    } else {
      __builtin_prefetch(at + line, 0);
    }
  }
}

// PrefetchObject for the save, its 48 requests in line: looped, the loop's
// own count and branch were three instructions more for each line, a
// tenth of what the whole save of an object runs.
void PrefetchObjectToSave(const PL_EFFECT* e) {
  const auto* at = reinterpret_cast<const char*>(e);
#pragma GCC unroll 64
  for (size_t line = 0; line < sizeof(PL_EFFECT); line += 64) __builtin_prefetch(at + line, 0);
}

// An effect object's image: its two bytes, then the base image.
auto EffectWalk() {
  return [](auto& io, PL_EFFECT& object) {
    Named(io, "exist", 'i').U8(object.exist);
    Named(io, "unique", 'i').U8(object.unique);
    WalkBase(io, object);
  };
}

// What a MaxSizeIo walk of the effect gives, without the walk: only the
// move names and the list of children vary from object to object.
size_t EffectImageLongest(const PL_EFFECT& e) {
  static const size_t fixed = [] {
    MaxSizeIo io;
    PL_EFFECT probe;
    EffectWalk()(io, probe);
    return io.size - probe.move.name.size() - probe.next_move.name.size() - probe.last_move.name.size() -
           4 * probe.my_objects.size();
  }();
  return fixed + e.move.name.size() + e.next_move.name.size() + e.last_move.name.size() + 4 * e.my_objects.size();
}

// One list of block 8: its count, its entries as references (0 for a hole),
// then every listed object not written before in this block. Returns where
// its entries were written (null when the writer failed).
const uint8_t* SaveEffectList(BtlStateWriter& w, const EffectList& list, std::bitset<kPlEffectCount>& written) {
  const int32_t count = std::clamp(list.count, 0, kPlEffectCount);
  w.I32(count);
  w.Name("links", 'i');
  uint8_t* const entries = w.Reserve(4 * static_cast<size_t>(count));
  if (entries != nullptr) {
    const PL_EFFECT* const effects = BtlState().PlEffect;
    bool named = true;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t h = BtlObject_HandleIn(effects, list.links[i]);
      named = named && h != kObjectHandleUnknown;
      PutBe32(entries + 4 * i, h);
    }
    if (!named) w.Fail();
  }
  SavePatternMemo patterns;
  for (int32_t i = 0; i < count && w.ok(); ++i) {
    PL_EFFECT* e = list.links[i];
    if (e == nullptr) continue;
    const size_t slot = static_cast<size_t>(e - BtlState().PlEffect);
    if (written.test(slot)) continue;
    written.set(slot);
    if (i + 1 < count && list.links[i + 1] != nullptr) PrefetchObjectToSave(list.links[i + 1]);
    const BtlStateFieldScope scope("effect", static_cast<int32_t>(slot));
    SaveRecordWithin(w, *e, EffectImageLongest(*e), EffectWalk(), &patterns);
    // A full pool's block is megabytes: whoever hashes the image takes it
    // an object at a time, while the object's bytes are still near.
    w.Progress();
  }
  return w.ok() ? entries : nullptr;
}

// A list that holds the very entries of the list written before it in the
// block (`entries`, `count` of them): the same entry bytes, and no object,
// since every object it lists is written already. A full pool's second
// list named 2,000 links and asked of 2,000 objects whether they were
// written, for nothing.
void SaveEffectListAgain(BtlStateWriter& w, int32_t count, const uint8_t* entries) {
  w.I32(count);
  w.Name("links", 'i');
  if (entries == nullptr) {
    w.Fail();
    return;
  }
  if (uint8_t* at = w.Reserve(4 * static_cast<size_t>(count))) std::memcpy(at, entries, 4 * static_cast<size_t>(count));
}

// What a reset leaves in an object that the image's walk then does not
// write over whatever the object held: its line trail (never in the
// image), its children's links back to it, the pattern table (kept when
// the image names a table no longer loaded) and the attack copies of the
// hit entries the image leaves empty. An object the load is about to fill
// takes this instead of the whole reset (CHARA_DATA::ResetState and Reset),
// which would write its 3 KB once for nothing before the load writes them
// again: with a full pool, 6 MB a load. Every other field of the reset
// (the sp gauge, the timed settings, the motion records, the move records,
// the links) the load writes whole.
void ClearForReload(PL_EFFECT* e) {
  e->exist = 0;
  e->unique = 0;
  for (CHARA_DATA* child : e->my_objects) {
    if (child != nullptr && child->parent == e) child->parent = nullptr;
  }
  e->my_objects.clear();
  if (e->line_prim != nullptr) {
    e->line_prim->Reset();
    delete e->line_prim;
    e->line_prim = nullptr;
  }
  e->anim.patterns = nullptr;
}

// After the load of an object ClearForReload took: an empty hit entry's
// attack copy reads as the reset left it. Written whole, not compared
// first: the walk has just brought the entries' lines in, and the compare
// of every field cost more than the write.
void ClearEmptyAttackCopies(PL_EFFECT* e) {
  for (CHARA_HIT_RECT& h : e->hit_rects) {
    if (h.attack_data == nullptr) h.attack_copy = Mrv6AttackBlock{};
  }
}

// The slots the image's effect list names, read ahead of the load on a
// copy of the cursor; none when the list does not read whole (the load then
// fails, and every object in play takes the whole reset).
std::bitset<kPlEffectCount> ListedSlots(const BtlStateReader& at) {
  std::bitset<kPlEffectCount> slots;
  BtlStateReader r = at;
  const uint32_t count = r.Count(4, kPlEffectCount);
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    const uint32_t handle = r.U32();
    if (handle == 0) continue;
    if (handle < kObjectHandleEffectBase || handle - kObjectHandleEffectBase >= static_cast<uint32_t>(kPlEffectCount)) {
      r.Fail();
      break;
    }
    slots.set(handle - kObjectHandleEffectBase);
  }
  if (!r.ok()) slots.reset();
  return slots;
}

// An effect object's whole image (its exist and unique bytes, the fixed
// part, the variable part) on one raw cursor, when the bytes left hold its
// fixed part and the variable part's slack: no reader is copied or moved
// between its parts. False, with the reader where it was, when they do not
// or when the variable part refuses anything (see BoundedVarIo); the
// record's checked walk then decides.
template <bool kCommit>
[[gnu::always_inline]] inline bool WalkEffectBoundedOn(BtlStateReader& r, PL_EFFECT& e, Mrv6LinkMemo* memo) {
  const uint8_t* const at = r.Here();
  const size_t left = r.left();
  const size_t fixed = 2 + BaseFixedSize();
  const size_t slack = VariableSlack();
  if (at == nullptr || left < fixed || left - fixed < slack) return false;
  if constexpr (kCommit) {
    e.exist = at[0];
    e.unique = at[1];
  }
  std::conditional_t<kCommit, RawLoadIo, RawCheckIo> head(at + 2, memo);
  WalkBaseFixedFields(head, e);
  BoundedVarIo<kCommit> body(at + fixed, at + (left - slack));
  WalkBaseVariableFields(body, e);
  if (!head.ok || !body.ok) return false;
  r.Advance(static_cast<size_t>(body.at() - at));
  return true;
}

template <bool kCommit>
bool WalkEffectBoundedPlain(BtlStateReader& r, PL_EFFECT& e, Mrv6LinkMemo* memo) {
  return WalkEffectBoundedOn<kCommit>(r, e, memo);
}

// The same walk built for the processors the save's wide walk asks for
// (see WalkBaseVariableWide): a big-endian field is one load that turns its
// bytes. Same source, same decisions.
#if defined(GAME_WIDE_WALK_TARGET)
template <bool kCommit>
[[gnu::target(GAME_WIDE_WALK_TARGET)]] bool WalkEffectBoundedWide(BtlStateReader& r, PL_EFFECT& e, Mrv6LinkMemo* memo) {
  return WalkEffectBoundedOn<kCommit>(r, e, memo);
}
#endif

template <bool kCommit>
bool WalkEffectBounded(BtlStateReader& r, PL_EFFECT& e, Mrv6LinkMemo* memo, bool wide) {
#if defined(GAME_WIDE_WALK_TARGET)
  if (wide) return WalkEffectBoundedWide<kCommit>(r, e, memo);
#endif
  static_cast<void>(wide);
  return WalkEffectBoundedPlain<kCommit>(r, e, memo);
}

// Reads one list into `out` (the check pass reads into a throwaway list and
// walks the objects without writing them); each object not read before in
// this block takes its bytes. `cleared` marks the objects ClearForReload
// took in place of the reset.
void LoadEffectList(BtlStateReader& r, EffectList* out, std::bitset<kPlEffectCount>& read, bool commit,
                    const std::bitset<kPlEffectCount>* cleared = nullptr) {
  const uint32_t count = r.Count(4, kPlEffectCount);
  out->count = static_cast<int32_t>(count);
  // The entries in one piece (the count was checked against the bytes
  // left): an entry is empty or an effect object, nothing else.
  if (const uint8_t* at = r.Take(size_t{count} * 4)) {
    PL_EFFECT* const pool = BtlState().PlEffect;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t handle = GetBe32(at + 4 * i);
      if (handle == 0) {
        out->links[i] = nullptr;
      } else if (handle - kObjectHandleEffectBase < static_cast<uint32_t>(kPlEffectCount)) {
        out->links[i] = &pool[handle - kObjectHandleEffectBase];
      } else {
        r.Fail();
        break;
      }
    }
  }
  Mrv6LinkMemo memo;
#if defined(GAME_WIDE_WALK_TARGET)
  const bool wide = HasWideWalk();
#else
  const bool wide = false;
#endif
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    PL_EFFECT* e = out->links[i];
    if (e == nullptr) continue;
    const size_t slot = static_cast<size_t>(e - BtlState().PlEffect);
    if (read.test(slot)) continue;
    read.set(slot);
    // Two objects ahead: one object's walk is over before the lines asked
    // for the very next one have all come in.
    if (commit && i + 2 < count && out->links[i + 2] != nullptr) PrefetchObject(out->links[i + 2], true);
    if (commit) {
      // The image's objects come in with their exist flags: the update
      // list's rebuild reads their slots.
      PlEffect_NoteInPlay(e);
      if (!WalkEffectBounded<true>(r, *e, &memo, wide)) {
        e->exist = r.U8();
        e->unique = r.U8();
        LoadRecord<LoadIo>(r, *e, [](auto& io, CHARA_DATA& c) { WalkBase(io, c); });
      }
      if (cleared != nullptr && cleared->test(slot)) ClearEmptyAttackCopies(e);
    } else if (!WalkEffectBounded<false>(r, *e, &memo, wide)) {
      r.Advance(2);
      LoadRecord<CheckIo>(r, *e, [](auto& io, CHARA_DATA& c) { WalkBase(io, c); });
    }
  }
}

}  // namespace

size_t EffectPool_SaveState(BtlStateWriter& w) {
  const size_t before = w.size();
  // The previous-save list takes its copy of the effect list before it is
  // written, not after: the image then holds the state as it stands once
  // saved, which is the state a load gives back. Written after, the block
  // would carry the list of whatever save came before (a frame earlier, or
  // never), so a save, a load and a save again gave different bytes
  // whenever an object was spawned or ended between two saves, and an image
  // would depend on how often the battle had been saved.
  CopyEffectList(BtlState().EffectList, &BtlState().EffectListPrevSave);
  std::bitset<kPlEffectCount> written;
  const uint8_t* entries = nullptr;
  {
    const BtlStateFieldScope scope("effect_list");
    w.Name("count", 'i');
    entries = SaveEffectList(w, BtlState().EffectList, written);
  }
  {
    // The copy just made: the list saved a moment ago, again.
    const BtlStateFieldScope scope("effect_list_prev_save");
    w.Name("count", 'i');
    SaveEffectListAgain(w, std::clamp(BtlState().EffectListPrevSave.count, 0, kPlEffectCount), entries);
  }
  {
    const BtlStateFieldScope scope("spare_fighter");
    PLAYER_DATA_SaveState(w, BtlState().PlayerDataSpare);
  }
  w.Name("effect_cursor", 'i');
  w.I32(BtlState().PlEffectCursor);
  return Written(w, before);
}

size_t EffectPool_LoadState(BtlStateReader& r, bool commit) {
  const size_t before = r.consumed();
  std::bitset<kPlEffectCount> read;
  // LoadEffectList fills a list's links before it reads them, so the
  // throwaway lists need no clearing (each is 16 KB).
  EffectList* scratch = BtlState().EffectListLoadScratch;
  if (!commit) {
    LoadEffectList(r, &scratch[0], read, false);
    LoadEffectList(r, &scratch[1], read, false);
    PLAYER_DATA_CheckState(r, BtlState().PlayerDataSpare);
    const int32_t cursor = r.I32();
    if (cursor < 0 || cursor >= kPlEffectCount) r.Fail();
    return Read(r, before);
  }
  // Every object of either list leaves play first, each reset once. The
  // effect list is the list of live slots (a spawn always enters it, and an
  // object leaves it as it ends), so no other slot needs a look. An object
  // the image's effect list fills again takes only what the load would not
  // write over (ClearForReload).
  const std::bitset<kPlEffectCount> listed = ListedSlots(r);
  std::bitset<kPlEffectCount> reset;
  std::bitset<kPlEffectCount> cleared;
  for (EffectList* list : {&BtlState().EffectList, &BtlState().EffectListPrevSave}) {
    const int32_t count = std::clamp(list->count, 0, kPlEffectCount);
    for (int32_t i = 0; i < count; ++i) {
      PL_EFFECT* e = list->links[i];
      if (e == nullptr) continue;
      const size_t slot = static_cast<size_t>(e - BtlState().PlEffect);
      if (reset.test(slot)) continue;
      reset.set(slot);
      if (listed.test(slot)) {
        cleared.set(slot);
        ClearForReload(e);
        continue;
      }
      if (i + 1 < count && list->links[i + 1] != nullptr) PrefetchObject(list->links[i + 1], true);
      e->ResetUnlisted(BtlState(), kEffectResetKind);
      e->unique = 0;
    }
  }
  if (cleared.any()) PlEffect_NoteSlotFreed();
  std::fill(BtlState().EffectList.links, BtlState().EffectList.links + std::clamp(BtlState().EffectList.count, 0, kPlEffectCount), nullptr);
  BtlState().EffectList.count = 0;
  LoadEffectList(r, &BtlState().EffectList, read, true, &cleared);
  EffectList_NoteRewritten();
  if (!r.ok()) {
    // A load that stops half way (only a load without its check pass can):
    // an object it did not reach is left as the whole reset leaves it.
    for (size_t slot = 0; slot < kPlEffectCount; ++slot) {
      if (cleared.test(slot) && !read.test(slot)) BtlState().PlEffect[slot].ResetUnlisted(BtlState(), kEffectResetKind);
    }
  }
  LoadEffectList(r, &scratch[0], read, true);
  PLAYER_DATA_LoadState(r, &BtlState().PlayerDataSpare);
  const int32_t cursor = r.I32();
  if (cursor < 0 || cursor >= kPlEffectCount) r.Fail();
  if (r.ok()) BtlState().PlEffectCursor = cursor;
  // The state the image was written from: the save had copied the effect
  // list into the previous-save list, so both lists read the same.
  CopyEffectList(BtlState().EffectList, &BtlState().EffectListPrevSave);
  return Read(r, before);
}

}  // namespace battle

// ---- the rollback snapshot's objects ----
//
// The records are copied as they lie in memory, gap by gap around the
// members a byte copy would break: the strings and vectors (copied by
// value), what a fighter owns through a pointer or shares with the loaded
// data (the gauge, the command list, the aura link, the skill buffers go
// through their image walks; the status, script and data set stay as they
// are) and the vtable pointer. Links between objects are addresses inside
// the same battle record, which a load puts back into that same record.

namespace battle {
namespace {

using RawSpan = SnapshotSealSpan;

struct RawLayout {
  std::vector<RawSpan> spans;
  size_t bytes = 0;
  // The room a record takes in a region of records: its bytes padded to a
  // seal group, so that every record starts on one.
  size_t block = 0;
  // Whether every span starts and ends on a word of the record (its holes
  // are pointers, containers and texts, so they do): the copy that seals as
  // it goes moves whole words.
  bool whole_words = true;
};

// The spans of [first, whole) that miss every hole (offset, size), in order.
RawLayout MakeLayout(size_t first, size_t whole, std::vector<RawSpan> holes) {
  std::sort(holes.begin(), holes.end(), [](const RawSpan& a, const RawSpan& b) { return a.offset < b.offset; });
  RawLayout layout;
  size_t at = first;
  for (const RawSpan& hole : holes) {
    if (hole.offset > at) layout.spans.push_back(RawSpan{static_cast<uint32_t>(at), static_cast<uint32_t>(hole.offset - at)});
    at = std::max(at, static_cast<size_t>(hole.offset) + hole.size);
  }
  if (whole > at) layout.spans.push_back(RawSpan{static_cast<uint32_t>(at), static_cast<uint32_t>(whole - at)});
  for (const RawSpan& s : layout.spans) {
    layout.bytes += s.size;
    if (s.offset % 8 != 0 || s.size % 8 != 0) layout.whole_words = false;
  }
  layout.block = (layout.bytes + kSnapshotSealGroup - 1) / kSnapshotSealGroup * kSnapshotSealGroup;
  return layout;
}

template <class T, class M>
RawSpan Hole(const T& object, const M& member) {
  const auto at = reinterpret_cast<const uint8_t*>(&member) - reinterpret_cast<const uint8_t*>(&object);
  return RawSpan{static_cast<uint32_t>(at), static_cast<uint32_t>(sizeof(M))};
}

// The base's own holes, the same in every kind of object.
template <class T>
void BaseHoles(const T& c, std::vector<RawSpan>* holes) {
  holes->push_back(Hole(c, c.move.name));
  holes->push_back(Hole(c, c.next_move.name));
  holes->push_back(Hole(c, c.last_move.name));
  holes->push_back(Hole(c, c.my_objects));
  holes->push_back(Hole(c, c.my_objects_filled));
  holes->push_back(Hole(c, c.line_prim));
}

template <class T>
size_t FirstField(const T& c) {
  return static_cast<size_t>(reinterpret_cast<const uint8_t*>(&c.player_no) - reinterpret_cast<const uint8_t*>(&c));
}

const RawLayout& EffectLayout() {
  static const RawLayout layout = [] {
    const PL_EFFECT& e = BtlState().PlEffect[0];
    std::vector<RawSpan> holes;
    BaseHoles(e, &holes);
    return MakeLayout(FirstField(e), sizeof(PL_EFFECT), holes);
  }();
  return layout;
}

const RawLayout& FighterLayout() {
  static const RawLayout layout = [] {
    const PLAYER_DATA& p = BtlState().PlayerData[0];
    std::vector<RawSpan> holes;
    BaseHoles(p, &holes);
    for (const RawSpan& h : {Hole(p, p.status), Hole(p, p.cmd_table), Hole(p, p.script), Hole(p, p.owned_obj),
                             Hole(p, p.after_image.entries), Hole(p, p.aura), Hole(p, p.skill_str),
                             Hole(p, p.skill_pat), Hole(p, p.pc_gauge), Hole(p, p.extra_obj),
                             Hole(p, p.input_history.entries), Hole(p, p.chara_data_set)}) {
      holes.push_back(h);
    }
    return MakeLayout(FirstField(p), sizeof(PLAYER_DATA), holes);
  }();
  return layout;
}

void CopyOut(const RawLayout& layout, const void* object, uint8_t* to) {
  const auto* record = static_cast<const uint8_t*>(object);
  if (layout.whole_words) {
    SnapshotSeal_GatherWords(to, record, layout.spans.data(), layout.spans.size());
  } else {
    SnapshotSeal_GatherSpans(to, record, layout.spans.data(), layout.spans.size());
  }
}

void CopyIn(const RawLayout& layout, const uint8_t* from, void* object) {
  auto* record = static_cast<uint8_t*>(object);
  if (layout.whole_words) {
    SnapshotSeal_ScatterWords(record, from, layout.spans.data(), layout.spans.size());
  } else {
    SnapshotSeal_ScatterSpans(record, from, layout.spans.data(), layout.spans.size());
  }
}

// A record into its block of a region, summed for the seal as it is
// copied: span k's words go to sums[k], counted from the span's first word.
void CopyOutSealed(const RawLayout& layout, const void* object, uint8_t* to, SnapshotSealLanes* sums) {
  SnapshotSeal_CopySpans(to, static_cast<const uint8_t*>(object), layout.spans.data(), layout.spans.size(), sums);
}

// Whether an address is one of this record's objects (or null).
bool IsPooledObject(const CHARA_DATA* object) {
  if (object == nullptr) return true;
  const auto at = reinterpret_cast<uintptr_t>(object);
  const BattleState& s = BtlState();
  const auto fighters = reinterpret_cast<uintptr_t>(&s.PlayerData[0]);
  if (at >= fighters && at < fighters + sizeof s.PlayerData) return (at - fighters) % sizeof(PLAYER_DATA) == 0;
  if (object == &s.PlayerDataSpare) return true;
  const auto effects = reinterpret_cast<uintptr_t>(&s.PlEffect[0]);
  return at >= effects && at < effects + sizeof s.PlEffect && (at - effects) % sizeof(PL_EFFECT) == 0;
}

// A count, then that many elements as they lie.
template <class T>
void SaveRawVector(BtlStateWriter& w, const std::vector<T>& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  const uint32_t n = static_cast<uint32_t>(v.size());
  w.Bytes(&n, sizeof n);
  if (n != 0) w.Bytes(v.data(), n * sizeof(T));
}

template <class T>
const T* ReadRawVector(BtlStateReader& r, uint32_t max_count, uint32_t* count) {
  uint32_t n = 0;
  r.Bytes(&n, sizeof n);
  if (n > max_count) r.Fail();
  *count = r.ok() ? n : 0;
  const uint8_t* at = r.Take(static_cast<size_t>(*count) * sizeof(T));
  return reinterpret_cast<const T*>(at);
}

template <class T>
void AssignRaw(std::vector<T>& v, const T* from, uint32_t n) {
  v.resize(n);
  if (n != 0) SnapshotSeal_Move(v.data(), from, n * sizeof(T));
}


constexpr uint32_t kMaxChildren = kPlEffectCount + kPlayerDataCount + 1;

// The three move names, each a 32-bit length and its bytes, then the child
// list as SaveRawVector does: in one piece, as it is written for every
// object of a full pool.
void SaveBaseExtras(BtlStateWriter& w, const CHARA_DATA& c) {
  const std::string* names[3] = {&c.move.name, &c.next_move.name, &c.last_move.name};
  const size_t children = c.my_objects.size();
  size_t bytes = 4 * 4 + children * sizeof(CHARA_DATA*);
  for (const std::string* name : names) bytes += name->size();
  uint8_t* at = w.Reserve(bytes);
  if (at == nullptr || children > UINT32_MAX) {
    w.Fail();
    return;
  }
  for (const std::string* name : names) {
    const auto n = static_cast<uint32_t>(name->size());
    std::memcpy(at, &n, 4);
    if (n != 0) std::memcpy(at + 4, name->data(), n);
    at += 4 + n;
  }
  const auto n = static_cast<uint32_t>(children);
  std::memcpy(at, &n, 4);
  if (n != 0) std::memcpy(at + 4, c.my_objects.data(), children * sizeof(CHARA_DATA*));
}

// Reads what SaveBaseExtras wrote; commit puts it into the object.
void LoadBaseExtras(BtlStateReader& r, CHARA_DATA& c, bool commit) {
  // Read where it lies, as it was written, in one piece: every length is
  // held to the bytes left before anything past it is read.
  const uint8_t* const at = r.Here();
  const size_t left = r.left();
  if (at == nullptr) {
    r.Fail();
    return;
  }
  size_t used = 0;
  uint32_t sizes[3] = {};
  const char* names[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (left - used < 4) {
      r.Fail();
      return;
    }
    std::memcpy(&sizes[i], at + used, 4);
    used += 4;
    if (sizes[i] > left - used) {
      r.Fail();
      return;
    }
    names[i] = reinterpret_cast<const char*>(at + used);
    used += sizes[i];
  }
  uint32_t children = 0;
  if (left - used < 4) {
    r.Fail();
    return;
  }
  std::memcpy(&children, at + used, 4);
  used += 4;
  if (children > kMaxChildren || children * sizeof(CHARA_DATA*) > left - used) {
    r.Fail();
    return;
  }
  const auto* links = reinterpret_cast<const CHARA_DATA* const*>(at + used);
  used += children * sizeof(CHARA_DATA*);
  r.Take(used);
  for (uint32_t i = 0; i < children; ++i) {
    CHARA_DATA* child = nullptr;
    std::memcpy(&child, links + i, sizeof child);
    if (!IsPooledObject(child)) {
      r.Fail();
      return;
    }
  }
  if (!commit) return;
  // A rollback goes back a few frames: most names are as they are now.
  std::string* targets[3] = {&c.move.name, &c.next_move.name, &c.last_move.name};
  for (int i = 0; i < 3; ++i) {
    std::string& name = *targets[i];
    if (name.size() != sizes[i] || (sizes[i] != 0 && std::memcmp(name.data(), names[i], sizes[i]) != 0)) {
      name.assign(names[i], sizes[i]);
    }
  }
  c.my_objects.resize(children);
  if (children != 0) SnapshotSeal_Move(c.my_objects.data(), links, children * sizeof(CHARA_DATA*));
  c.my_objects_filled = 0;
}

// The fighter parts that own or share: their image walks, as the image does.
template <class Io>
void FighterOwnedParts(Io& io, PLAYER_DATA& p) {
  Aura(io, p);
  PcGauge(io, p);
  SkillBuffers(io, p);
  CmdTable(io, p);
}

void SaveFighterSnapshot(BtlStateWriter& w, const PLAYER_DATA& p) {
  w.U8(p.exist);
  if (p.exist == 0) return;
  // The data set the raw links point into: a load refuses a fighter whose
  // data has been loaded anew since.
  const CCharaDataSet* data = p.chara_data_set;
  w.Bytes(&data, sizeof data);
  const RawLayout& layout = FighterLayout();
  if (uint8_t* at = w.Reserve(layout.bytes)) CopyOut(layout, &p, at);
  SaveBaseExtras(w, p);
  SaveRawVector(w, p.after_image.entries);
  SaveRawVector(w, p.input_history.entries);
  SaveIo io(w);
  FighterOwnedParts(io, const_cast<PLAYER_DATA&>(p));
}

void LoadFighterSnapshot(BtlStateReader& r, PLAYER_DATA& p, bool commit) {
  const uint8_t exist = r.U8();
  if (!r.ok()) return;
  if (exist == 0) {
    if (commit) p.exist = 0;
    return;
  }
  const CCharaDataSet* data = nullptr;
  r.Bytes(&data, sizeof data);
  if (r.ok() && data != p.chara_data_set) r.Fail();
  const RawLayout& layout = FighterLayout();
  const uint8_t* raw = r.Take(layout.bytes);
  if (!r.ok()) return;
  if (commit) CopyIn(layout, raw, &p);
  LoadBaseExtras(r, p, commit);
  uint32_t trail = 0, history = 0;
  const auto* trail_at = ReadRawVector<PcAfterImage::Entry>(r, PcAfterImage::kMaxEntries, &trail);
  const auto* history_at = ReadRawVector<InputHistory::Entry>(r, InputHistory::kEntries, &history);
  if (!r.ok()) return;
  if (commit) {
    AssignRaw(p.after_image.entries, trail_at, trail);
    AssignRaw(p.input_history.entries, history_at, history);
    p.exist = exist;
    LoadIo io(r);
    FighterOwnedParts(io, p);
  } else {
    CheckIo io(r);
    FighterOwnedParts(io, p);
  }
}

}  // namespace

size_t Fighters_SaveSnapshot(BtlStateWriter& w) {
  const size_t before = w.size();
  for (const PLAYER_DATA& p : BtlState().PlayerData) SaveFighterSnapshot(w, p);
  SaveFighterSnapshot(w, BtlState().PlayerDataSpare);
  w.Bytes(BtlState().BtlActiveFighter, sizeof BtlState().BtlActiveFighter);
  return Written(w, before);
}

size_t Fighters_LoadSnapshot(BtlStateReader& r, bool commit) {
  const size_t before = r.consumed();
  for (PLAYER_DATA& p : BtlState().PlayerData) LoadFighterSnapshot(r, p, commit);
  LoadFighterSnapshot(r, BtlState().PlayerDataSpare, commit);
  PLAYER_DATA* active[2] = {};
  r.Bytes(active, sizeof active);
  for (PLAYER_DATA* a : active) {
    const auto* first = &BtlState().PlayerData[0];
    if (a != nullptr && (a < first || a >= first + kPlayerDataCount)) r.Fail();
  }
  if (commit && r.ok()) std::copy(std::begin(active), std::end(active), std::begin(BtlState().BtlActiveFighter));
  return Read(r, before);
}

// The effects' part: the list (count and links), zeros up to a seal group,
// the region of the listed objects' records (each object once, in list
// order, each in a block of EffectLayout().block bytes), then each of those
// objects' names and child lists in the same order, then the cursor, the
// creation count and the attack serial. The records lie apart from what
// has a length, so that a load's check finds the region's size from the
// list alone and reads only the short part that follows it.
size_t EffectPool_SaveSnapshot(BtlStateWriter& w, BtlSnapshotProgress* progress) {
  const size_t before = w.size();
  BattleState& s = BtlState();
  // As the image's save: the previous-save list is the list as saved.
  CopyEffectList(s.EffectList, &s.EffectListPrevSave);
  const int32_t count = std::clamp(s.EffectList.count, 0, kPlEffectCount);
  w.Bytes(&count, sizeof count);
  w.Bytes(s.EffectList.links, static_cast<size_t>(count) * sizeof(PL_EFFECT*));
  // The listed objects, each once, in list order (the list may name one
  // twice; a hole names none).
  std::bitset<kPlEffectCount> listed;
  std::array<const PL_EFFECT*, kPlEffectCount> objects;
  size_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    const PL_EFFECT* e = s.EffectList.links[i];
    if (e == nullptr) continue;
    const size_t slot = static_cast<size_t>(e - s.PlEffect);
    if (listed.test(slot)) continue;
    listed.set(slot);
    objects[n++] = e;
  }
  const size_t pad = (kSnapshotSealGroup - w.size() % kSnapshotSealGroup) % kSnapshotSealGroup;
  if (uint8_t* at = w.Reserve(pad)) std::memset(at, 0, pad);
  if (progress != nullptr) progress->Written(w);
  const RawLayout& layout = EffectLayout();
  const size_t region_from = w.size();
  if (uint8_t* at = w.Reserve(n * layout.block)) {
    struct SpanSums {
      SnapshotSealLanes lanes;
    };
    std::vector<SpanSums> sums(layout.whole_words ? layout.spans.size() : 0, SpanSums{});
    for (size_t i = 0; i < n; ++i, at += layout.block) {
      if (layout.whole_words) {
        CopyOutSealed(layout, objects[i], at, &sums[0].lanes);
      } else {
        CopyOut(layout, objects[i], at);
      }
      std::memset(at + layout.bytes, 0, layout.block - layout.bytes);
    }
    if (progress != nullptr) {
      if (layout.whole_words) {
        // Every block starts on a group: span k's first word is word
        // (its place in the record / 8) modulo eight of its group.
        SnapshotSealLanes lanes = {};
        size_t place = 0;
        for (size_t k = 0; k < layout.spans.size(); ++k) {
          SnapshotSeal_AddTurned(sums[k].lanes, place / 8, lanes);
          place += layout.spans[k].size;
        }
        progress->SealedRegion(region_from, w.size(), lanes);
      } else {
        progress->Written(w);
      }
    }
  }
  // The seal is told every kilobyte or so: often enough that what it sums
  // is still in the nearest cache, seldom enough that the telling is free.
  size_t told = w.size();
  for (size_t i = 0; i < n && w.ok(); ++i) {
    SaveBaseExtras(w, *objects[i]);
    if (progress != nullptr && w.size() - told >= 1024) {
      progress->Written(w);
      told = w.size();
    }
  }
  if (progress != nullptr) progress->Written(w);
  w.Bytes(&s.PlEffectCursor, sizeof s.PlEffectCursor);
  w.Bytes(&s.BtlObjectCreateCount, sizeof s.BtlObjectCreateCount);
  const int16_t serial = s.AttackSerial;
  w.Bytes(&serial, sizeof serial);
  return Written(w, before);
}

size_t EffectPool_LoadSnapshot(BtlStateReader& r, bool commit) {
  const size_t before = r.consumed();
  BattleState& s = BtlState();
  int32_t count = 0;
  r.Bytes(&count, sizeof count);
  if (count < 0 || count > kPlEffectCount) r.Fail();
  const uint8_t* links_at = r.Take(static_cast<size_t>(r.ok() ? count : 0) * sizeof(PL_EFFECT*));
  if (!r.ok()) return 0;
  PL_EFFECT* const* links = reinterpret_cast<PL_EFFECT* const*>(links_at);
  // Every link names a slot of the pool (or a hole); the objects, each
  // once, in list order, as the save wrote them.
  std::bitset<kPlEffectCount> listed;
  std::array<PL_EFFECT*, kPlEffectCount> objects;
  size_t n = 0;
  const auto first = reinterpret_cast<uintptr_t>(&s.PlEffect[0]);
  for (int32_t i = 0; i < count; ++i) {
    PL_EFFECT* e = nullptr;
    std::memcpy(&e, links + i, sizeof e);
    if (e == nullptr) continue;
    const auto at = reinterpret_cast<uintptr_t>(e);
    if (at < first || at >= first + sizeof s.PlEffect || (at - first) % sizeof(PL_EFFECT) != 0) {
      r.Fail();
      return 0;
    }
    const size_t slot = static_cast<size_t>(e - s.PlEffect);
    if (listed.test(slot)) continue;
    listed.set(slot);
    objects[n++] = e;
  }
  r.Take((kSnapshotSealGroup - r.consumed() % kSnapshotSealGroup) % kSnapshotSealGroup);
  const RawLayout& layout = EffectLayout();
  const uint8_t* region = r.Take(n * layout.block);
  if (!r.ok()) return 0;
  std::bitset<kPlEffectCount> in_play;  // before the load
  if (commit) {
    // An object in play now that the snapshot does not hold leaves play as
    // the image's load makes it; one the snapshot holds loses only what no
    // snapshot keeps (its line trail), as a reset would take it: below, as
    // its record is copied in, so that the record is fetched once.
    for (int32_t i = 0, live = std::clamp(s.EffectList.count, 0, kPlEffectCount); i < live; ++i) {
      PL_EFFECT* e = s.EffectList.links[i];
      if (e == nullptr) continue;
      const size_t slot = static_cast<size_t>(e - s.PlEffect);
      if (in_play.test(slot)) continue;
      in_play.set(slot);
      if (listed.test(slot)) continue;
      e->ResetUnlisted(BtlState(), kEffectResetKind);
      e->unique = 0;
    }
    const int32_t old_count = std::clamp(s.EffectList.count, 0, kPlEffectCount);
    std::memcpy(s.EffectList.links, links, static_cast<size_t>(count) * sizeof(PL_EFFECT*));
    if (old_count > count) std::fill(s.EffectList.links + count, s.EffectList.links + old_count, nullptr);
    s.EffectList.count = count;
    EffectList_NoteRewritten();
  }
  const uint8_t* raw = region;
  for (size_t i = 0; i < n && r.ok(); ++i, raw += layout.block) {
    PL_EFFECT* e = objects[i];
    if (commit) {
      if (in_play.test(static_cast<size_t>(e - s.PlEffect)) && e->line_prim != nullptr) {
        e->line_prim->Reset();
        delete e->line_prim;
        e->line_prim = nullptr;
      }
      CopyIn(layout, raw, e);
      PlEffect_NoteInPlay(e);
    }
    LoadBaseExtras(r, *e, commit);
  }
  int32_t cursor = 0, created = 0;
  int16_t serial = 0;
  r.Bytes(&cursor, sizeof cursor);
  r.Bytes(&created, sizeof created);
  r.Bytes(&serial, sizeof serial);
  if (cursor < 0 || cursor >= kPlEffectCount) r.Fail();
  if (commit && r.ok()) {
    s.PlEffectCursor = cursor;
    s.BtlObjectCreateCount = created;
    s.AttackSerial = serial;
    CopyEffectList(s.EffectList, &s.EffectListPrevSave);
    PlEffect_NoteSlotFreed();
  }
  return Read(r, before);
}

}  // namespace battle
