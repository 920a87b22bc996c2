#include "battle/chara_state_image.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "battle/attack_catch.h"
#include "battle/chara_input.h"
#include "battle/effect_object.h"
#include "battle/pc_gauge.h"
#include "battle/chara_ops.h"
#include "battle/command_check.h"
#include "battle/pc_aura_effect.h"
#include "battle/update_list.h"
#include "battle/vector_table.h"
#include "core/byte_order.h"

namespace battle {

using namespace chardata;
using namespace core;

uint32_t BtlObject_HandleOf(const CHARA_DATA* object) {
  // A fighter's slot comes straight from its address; the rest as the update
  // list names them.
  const auto at = reinterpret_cast<uintptr_t>(object);
  const auto first = reinterpret_cast<uintptr_t>(&g_PlayerData[0]);
  if (at >= first && at < first + sizeof g_PlayerData) {
    const size_t i = (at - first) / sizeof(PLAYER_DATA);
    if (static_cast<const CHARA_DATA*>(&g_PlayerData[i]) == object) return static_cast<uint32_t>(i) + 1;
  }
  return BtlObjectRef(object);
}

bool BtlObject_FromHandleOf(uint32_t handle, CHARA_DATA** out) {
  *out = nullptr;
  if (handle == 0) return true;
  if (handle <= static_cast<uint32_t>(kPlayerDataCount)) {
    *out = &g_PlayerData[handle - 1];
    return true;
  }
  if (handle == kObjectHandleSpare) {
    *out = &g_PlayerDataSpare;
    return true;
  }
  if (handle >= kObjectHandleEffectBase && handle < kObjectHandleEffectBase + kPlEffectCount) {
    *out = &g_PlEffect[handle - kObjectHandleEffectBase];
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

// The pattern table, the pattern and the frame links of an object as three
// words; false when a link cannot be named.
bool Mrv6LinkWords(const CHARA_DATA& c, uint32_t words[3]) {
  bool ok = true;
  words[0] = Mrv6_TableHandle(c.pattern_data);
  uint32_t pattern = kNoRef;
  if (c.work_word_4 != nullptr && !FindPattern(c.pattern_data, c.work_word_4, &pattern)) ok = false;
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

// A link's handle as a load takes it: false when it names no pooled object,
// or (for a fighter link) no fighter.
template <class T>
bool LinkFromHandle(uint32_t handle, T** link) {
  CHARA_DATA* object = nullptr;
  if (!BtlObject_FromHandle(handle, &object)) return false;
  if constexpr (std::is_same_v<T, PLAYER_DATA>) {
    if (object != nullptr && object->GetObjectKind() != 1) return false;
    *link = static_cast<PLAYER_DATA*>(object);
  } else {
    *link = object;
  }
  return true;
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

  void Move(CBtlMoveRequest& m) { ReadThrough(r_, [&](BtlStateReader& t) { m.ReadState(t); }); }
  void LastMove(LastMoveRecord& m) { ReadThrough(r_, [&](BtlStateReader& t) { LastMoveRecord_ReadState(t, &m); }); }

  void Anim(CMrv6AnimState& a) {
    if (const uint8_t* at = r_.Take(CMrv6AnimState::kImageSize)) a.LoadState(at);
  }

 private:
  BtlStateReader& r_;
};

class CheckIo {
 public:
  explicit CheckIo(BtlStateReader& r) : r_(r) {}
  BtlStateReader& reader() { return r_; }

  void U8(uint8_t&) { r_.Advance(1); }
  // Read into the walk's own local, never into the record.
  void Shape(uint8_t& v) { v = r_.U8(); }
  void Flag(uint8_t&) { r_.Advance(1); }
  void I16(int16_t&) { r_.Advance(2); }
  void U16(uint16_t&) { r_.Advance(2); }
  void I32(int32_t&) { r_.Advance(4); }
  void U32(uint32_t&) { r_.Advance(4); }
  void Float(float&) { r_.Advance(4); }
  void Bytes(void*, size_t n) { r_.Advance(n); }
  void I32s(int32_t*, size_t n) { r_.Advance(4 * n); }
  void I16s(int16_t*, size_t n) { r_.Advance(2 * n); }
  void Str(std::string&) { r_.SkipString(); }

  // The elements are walked on one throwaway element.
  template <class Vec, class Each>
  void Vector(Vec&, size_t min_bytes, uint32_t max_count, Each&& each) {
    const uint32_t n = r_.Count(min_bytes, max_count);
    typename Vec::value_type scratch{};
    for (uint32_t i = 0; i < n && r_.ok(); ++i) each(scratch);
  }

  template <class T>
  void Link(T*&) {
    T* scratch = nullptr;
    ReadLink(r_, &scratch);
  }

  void Timed(CHARA_TIMED_FLAG&) { r_.Advance(r_.U8() == 0 ? 0 : 13); }
  void VecSet(CHARA_VECTOR_SET&) { r_.Advance(FlaggedRecordSize(r_, 25)); }
  void Bound(CHARA_BOUND_REC&) { r_.Advance(FlaggedRecordSize(r_, 17)); }
  void AtkCatch(CHARA_ATK_CATCH&) { r_.Advance(AtkCatchRecordSize(r_)); }
  void InputRec(uint8_t*) { r_.Advance(16); }

  void HitRect(CHARA_HIT_RECT&) {
    CHARA_DATA* attacker = nullptr;
    ReadLink(r_, &attacker);
    const uint32_t has_attack = r_.U32();
    if (has_attack > 1) r_.Fail();
    r_.Advance(16 + (has_attack == 1 ? Mrv6AttackBlock::kImageSize : 0));
  }

  void Move(CBtlMoveRequest&) {
    ReadThrough(r_, [](BtlStateReader& t) { CBtlMoveRequest::SkipState(t); });
  }
  void LastMove(LastMoveRecord&) {
    ReadThrough(r_, [](BtlStateReader& t) { LastMoveRecord_SkipState(t); });
  }
  void Anim(CMrv6AnimState&) { r_.Advance(CMrv6AnimState::kImageSize); }

 private:
  BtlStateReader& r_;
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
// of being reloaded after every byte written through the writer.
class RawSaveIo {
 public:
  explicit RawSaveIo(uint8_t* at) : p_(at) {}
  bool ok = true;
  uint8_t* at() const { return p_; }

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
    const uint32_t h = BtlObject_Handle(link);
    if (h == kObjectHandleUnknown) ok = false;
    Put32(h);
  }
  void Mrv6Links(CHARA_DATA& c) {
    uint32_t words[3];
    if (!Mrv6LinkWords(c, words)) ok = false;
    for (uint32_t w : words) Put32(w);
  }
  void AttackSerial() { Put16(static_cast<uint16_t>(g_AttackSerial)); }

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
  void VecSet(CHARA_VECTOR_SET& v) { p_ += VectorValue_Save(v, p_); }
  void Bound(CHARA_BOUND_REC& b) { p_ += BoundRec_Save(b, p_); }
  void AtkCatch(CHARA_ATK_CATCH& a) { p_ += AtkCatch_SaveState(a, p_); }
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
  // The move records keep their own writers: a bounded one over exactly the
  // room their longest image needs.
  void Move(CBtlMoveRequest& m) { Through(80 + m.name.size(), [&](BtlStateWriter& w) { m.WriteState(w); }); }
  void LastMove(LastMoveRecord& m) {
    Through(60 + m.name.size(), [&](BtlStateWriter& w) { LastMoveRecord_WriteState(w, m); });
  }
  void Anim(CMrv6AnimState& a) {
    a.SaveState(p_);
    p_ += CMrv6AnimState::kImageSize;
  }

 private:
  void Put16(uint16_t v) {
    PutBe16(p_, v);
    p_ += 2;
  }
  void Put32(uint32_t v) {
    PutBe32(p_, v);
    p_ += 4;
  }
  template <class Fn>
  void Through(size_t room, Fn&& write) {
    BtlStateWriter w(p_, room);
    write(w);
    if (!w.ok()) ok = false;
    p_ += w.size();
  }
  uint8_t* p_;
};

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
    std::is_same_v<Io, SaveIo> || std::is_same_v<Io, RawSaveIo> || std::is_same_v<Io, MaxSizeIo>;

class RawLoadIo {
 public:
  explicit RawLoadIo(const uint8_t* at) : p_(at) {}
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
  void Link(T*& link) {
    link = nullptr;
    if (!LinkFromHandle(Get32(), &link)) ok = false;
  }
  void Mrv6Links(CHARA_DATA& c) {
    uint32_t words[3];
    for (uint32_t& w : words) w = Get32();
    Mrv6LinkValues v;
    if (!Mrv6LinksFromWords(words, &v)) ok = false;
    c.pattern_data = v.table;
    c.work_word_4 = v.pattern;
    c.frame = v.frame;
    c.work_word_5 = v.frame != nullptr ? v.frame->attack : nullptr;
  }
  // Loading any object image sets the process-wide attack serial.
  void AttackSerial() { g_AttackSerial = static_cast<int16_t>(Get16()); }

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
};

// Checks only what a load would refuse: the links.
class RawCheckIo {
 public:
  explicit RawCheckIo(const uint8_t* at) : p_(at) {}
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
  void Link(T*&) {
    T* scratch = nullptr;
    if (!LinkFromHandle(GetBe32(p_), &scratch)) ok = false;
    p_ += 4;
  }
  void Mrv6Links(CHARA_DATA&) {
    const uint32_t words[3] = {GetBe32(p_), GetBe32(p_ + 4), GetBe32(p_ + 8)};
    Mrv6LinkValues v;
    if (!Mrv6LinksFromWords(words, &v)) ok = false;
    p_ += 12;
  }
  void AttackSerial() { p_ += 2; }

 private:
  const uint8_t* p_;
};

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
  I32Array(io, rec.words);
}

template <class Io>
void SpGauge(Io& io, CBtlSpGauge& g) {
  CBtlSpGauge::Fields(g, io);
}

template <class Io>
void Children(Io& io, CHARA_DATA& c) {
  io.I32(c.my_object_count);
  io.Vector(c.my_objects, 4, kPlEffectCount + kPlayerDataCount + 1, [&](CHARA_DATA*& child) { io.Link(child); });
  // A loaded list may have empty places anywhere.
  if constexpr (std::is_same_v<Io, LoadIo> || std::is_same_v<Io, RawLoadIo>) c.my_objects_filled = 0;
}

// The base image's fixed part: the same length for every object, so a pass
// checks its room once and walks it on a raw cursor.
template <class Io>
void WalkBaseFixed(Io& io, CHARA_DATA& c) {
  io.U8(c.player_no);
  io.U8(c.work_byte_1);
  io.U8(c.control_kind);
  io.U8(c.work_byte_2);
  io.U8(c.work_byte_3);
  io.I32(c.control_type);
  io.U8(c.work_byte_4);
  io.U8(c.work_byte_5);
  io.U8(c.atk_rect_on);
  io.U8(c.kurai_rect_on);
  io.I32(c.pos_x);
  io.I32(c.pos_y);
  io.I32(c.pos_z);
  io.I32(c.ofs_x);
  io.I32(c.ofs_y);
  io.U8(c.work_byte_6);
  io.U16(c.tobi_end);
  io.I32(c.hp);
  io.I32(c.hp_source);
  io.I32(c.hp_regen_wait);
  io.U8(c.low_life);
  io.U8(c.work_byte_7);
  io.I32(c.cam_shift_x);
  io.I32(c.cam_shift_y);
  io.I32(c.work_word_1);
  io.I16(c.vector_max_x);
  io.U32(c.hit_status);
  io.U16(c.work_short_1);
  io.U32(c.hit_status_last);
  io.I16(c.sp_prio);
  io.U16(c.work_short_2);
  io.U8(c.cmd_long_delay);
  io.U8(c.cmd_short_delay);
  io.U8(c.work_byte_8);
  io.I16(c.hit_stop);
  io.I16(c.hit_shake);
  for (uint8_t* b : {&c.hit_stop_state, &c.blast_ng, &c.guard_state, &c.guard_work2, &c.guard_sp,
                     &c.guard_sp_success, &c.vguard_time, &c.shake_level, &c.out_flag, &c.wall_count,
                     &c.capture_count, &c.hit_limit_cancel, &c.work_byte_9, &c.grv_convert_count, &c.work_byte_10,
                     &c.attack_active, &c.attack_active2, &c.attack_active3}) {
    io.U8(*b);
  }
  io.I16(c.attack_serial);
  io.AttackSerial();
  io.I32(c.skill_lv);
  io.U8(c.counter_hit);
  U8Array(io, c.work_byte_11);
  for (uint8_t* b : {&c.muteki_dage, &c.muteki_nage, &c.muteki_dageX, &c.muteki_nageX}) io.U8(*b);
  io.U16(c.dash_state);
  io.U16(c.work_short_3);
  io.U8(c.work_byte_12);
  io.I16(c.state_code);
  io.U16(c.work_short_4);
  for (int i = 1; i < 5; ++i) io.U8(c.work_byte_13[i]);
  io.I16(c.ukemi_time);
  io.I16(c.work_short_5);
  io.U8(c.recover_timing);
  U8Array(io, c.work_byte_14);
  io.U8(c.hosei_min);
  io.U8(c.hosei_base_min);
  U8Array(io, c.work_byte_15);
  for (int k = 0; k < 10; ++k) {
    io.I32(c.work_list_a[k]);
    io.I32(c.work_list_b[k]);
  }
  I16Array(io, c.start_correct);
  I16Array(io, c.pending_proration);
  io.Link(c.last_damage_chara);
  io.Link(c.last_catch_chara);
  io.Link(c.last_hit_chara);
  io.Link(c.capture_chara);
  io.U8(c.capture_flag);
  io.I32(c.throw_box_x);
  io.I32(c.throw_box_y);
  io.Link(c.owner);
  io.Link(c.parent);
  io.Link(c.root);
  io.U8(c.root_flag);
  io.I16(c.stop_id);
  io.U8(c.side);
  io.U8(c.work_byte_16);
  io.I32(c.object_id);
  io.U8(c.grv_limit);
  io.U8(c.grv_limit2);
  io.I32(c.rot_cx);
  io.I32(c.rot_cy);
  io.I32(c.angle);
  io.Float(c.scale_x);
  io.Float(c.scale_y);
  for (uint8_t* b : {&c.muki, &c.muki_req, &c.last_stick, &c.turn_wait, &c.work_byte_17, &c.work_byte_18,
                     &c.guard_plus}) {
    io.U8(*b);
  }
  io.Mrv6Links(c);
  io.Link(c.player);
  io.I32(c.work_word_6);
  U8Array(io, c.work_byte_19);
  io.U8(c.frame_step_count);
  io.U8(c.frame_update_calls);
  I32Array(io, c.mv_unique);
  U8Array(io, c.cancel_cache);
  for (int32_t* w : {&c.hit_check_mv_flag, &c.tuto_mv_flag, &c.recover_mv_flags, &c.other_palette, &c.palette_slot,
                     &c.work_word_7, &c.ext_effect_draw, &c.cmd_unique_id}) {
    io.I32(*w);
  }
  io.U8(c.bound_eff_no);
  io.U8(c.bound_eff_count);
  io.Link(c.opponent);
  io.I16(c.draw_prio);
  io.U8(c.draw_prio_kind);
  io.U16(c.user_value);
  io.I32(c.spawn_value);
  io.U32(c.spawn_move_serial);
  io.U8(c.reset_marker);
  io.U8(c.bound_capture);
  U8Array(io, c.fireball_limit);
  I32Array(io, c.user_params);
  I32Array(io, c.pair_record.words);
  io.I32(c.held_ramp.value);
  io.I32(c.held_ramp.sub_count);
  io.I32(c.scaled_setting.value);
  io.I32(c.scaled_setting.sub_count);
  io.I32(c.object_no);
  io.I32(c.object_type);
  io.U8(c.obj_flag_byte);
  StatusRec(io, c.guard_rec);
  StatusRec(io, c.capture_rec);
  io.I32(c.work_word_2);
  io.I32(c.work_word_3);
}

// The base image's variable part.
template <class Io>
void WalkBaseVariable(Io& io, CHARA_DATA& c) {
  for (CHARA_VECTOR_SET* v : {&c.vec, &c.vec_b, &c.vec_c, &c.vec_d, &c.vec_e, &c.vec_saved, &c.vec_brake}) io.VecSet(*v);
  io.I32(c.brake_counts[0]);
  io.I32(c.brake_counts[1]);
  for (uint8_t* b : {&c.std_bytes[0], &c.std_bytes[1], &c.display_switch, &c.byte_counter}) io.U8(*b);
  io.U32(c.object_flags);
  io.U32(c.proc_flags);
  io.U32(c.exist_level);
  for (CHARA_TIMED_FLAG* t :
       {&c.moveable, &c.hit_check_flag, &c.moveable_ex, &c.hit_check_flag2, &c.as_pos_status, &c.capture_hit_flag,
        &c.no_hosei_flag, &c.no_hosei_hit_flag, &c.no_ukemi_time_limit, &c.hp_source_dam_mode, &c.virtual_guard,
        &c.alive_flag, &c.counter_hit_flag, &c.partner_flag, &c.force_ukemi_time_limit, &c.super_armor,
        &c.kasanari_value, &c.draw_alpha, &c.inv_atk_flag, &c.inv_def_flag, &c.sousai_flag, &c.as_status,
        &c.vs_value, &c.vs_atk_value, &c.vs_def_value, &c.as_flags, &c.atk_guard_flag, &c.chip_dam_status,
        &c.no_bound_correct}) {
    io.Timed(*t);
  }
  io.U8(c.work_byte_13[0]);
  io.U8(c.mrv6_layer_mask);
  io.U32(c.timed_mask);
  io.I32(c.hit_rect_count);
  for (CHARA_HIT_RECT& h : c.hit_rects) io.HitRect(h);
  io.I32(c.attack_hit_x);
  io.I32(c.attack_hit_y);
  io.I16(c.attack_hit_count);
  io.Move(c.move);
  io.Move(c.next_move);
  io.LastMove(c.last_move);
  io.Anim(c.anim);
  SpGauge(io, c.sp_gauge);
  io.U32(c.flash_color);
  io.I16(c.flash_time);
  io.I16(c.flash_left);
  io.I16(c.flash_intime);
  io.U8(c.flash_type);
  io.U32(c.color);
  io.I16(c.color_time);
  io.I16(c.color_left);
  io.I16(c.color_intime);
  io.U8(c.color_type);
  io.U8(c.draw_type);
  Children(io, c);
  io.InputRec(c.input_a);
  io.InputRec(c.input_b);
  io.AtkCatch(c.atk_catch);
  io.Bound(c.bound_rec_a);
  io.Bound(c.bound_rec_b);
  // Fields of ours beyond the base layout.
  I32Array(io, c.work_c);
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

void FixedPart(RawSaveIo& io, CHARA_DATA& c) { WalkBaseFixed(io, c); }
void FixedPart(MaxSizeIo& io, CHARA_DATA&) { io.size += BaseFixedSize(); }

void FixedPart(CheckIo& io, CHARA_DATA& c) {
  BtlStateReader& r = io.reader();
  const uint8_t* at = r.Take(BaseFixedSize());
  if (at == nullptr) return;
  RawCheckIo raw(at);
  WalkBaseFixed(raw, c);
  if (!raw.ok) r.Fail();
}

template <class Io>
void WalkBase(Io& io, CHARA_DATA& c) {
  FixedPart(io, c);
  WalkBaseVariable(io, c);
}

template <class Io>
void AfterImage(Io& io, PcAfterImage& a) {
  io.Link(a.owner);
  io.I32(a.count);
  io.I16(a.type);
  io.U8(a.blend);
  io.U32(a.colour);
  io.I16(a.range);
  io.I16(a.delay);
  io.I32(a.reserved);
  io.Vector(a.entries, kAfterImageEntryBytes, PcAfterImage::kMaxEntries, [&](PcAfterImage::Entry& e) {
    io.I32(e.x);
    io.I32(e.y);
    io.U8(e.facing);
    io.I16(e.life);
    io.I16(e.type);
    io.I16(e.range);
    io.U8(e.blend);
    io.U8(e.layer_mask);
    io.U32(e.colour);
    for (int16_t& w : e.anim) io.I16(w);
  });
}

// The move-status snapshot in the scripts' 40-byte order, then the
// 14-byte hit-status snapshot.
template <class Io>
void MoveStatus(Io& io, BtlMvFunc::MvStatus& s) {
  for (int16_t* v : {&s.CharaNo, &s.CallCount, &s.FrameCallCount}) io.I16(*v);
  io.I32(s.MvCount);
  io.I32(s.MvCountFrame);
  for (int16_t* v : {&s.isUpdate, &s.isFrameUpdate, &s.DataPattern, &s.DataFrame, &s.isLanding, &s.DataDelayVal,
                     &s.DataDelay, &s.flags, &s.FrameID, &s.Param0, &s.Param1, &s.Param2, &s.Param3})
    io.I16(*v);
}

template <class Io>
void HitStatus(Io& io, BtlMvFunc::MvHitStatus& s) {
  for (int16_t* v : {&s.Type, &s.PosState, &s.isDown, &s.Count, &s.isFirstUpdate, &s.isCatchFlag, &s.isMoveable})
    io.I16(*v);
}

// The input history in the layout of InputHistory_Save: the filled count,
// the newest entry's index, then the entries, each its four words and its
// eight hold counters as 16-bit values (button 0 first, not the halves of
// the words they share). A history holds at most 120 entries.
template <class Io>
void History(Io& io, InputHistory& h) {
  io.I32(h.count);
  io.I32(h.index);
  io.Vector(h.entries, kInputHistoryEntryImageSize, InputHistory::kEntries, [&](InputHistory::Entry& e) {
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
  io.I32(g.words[20]);
  for (int k = 0; k < 20; ++k) io.I32(g.words[k]);
}

template <class Io>
void SkillBuffers(Io& io, PLAYER_DATA& p) {
  io.Vector(p.skill_str.items, 4, UINT32_MAX, [&](std::string& s) { io.Str(s); });
  io.Vector(p.skill_pat.items, 8, UINT32_MAX, [&](CBtlSkillBuf_PatSet& e) {
    io.I32(e.key);
    io.I32(e.value);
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
  uint8_t present = p.cmd_table != nullptr ? 1 : 0;
  io.Shape(present);
  if (present == 0) return;
  CmdCheckTable dropped;
  CmdCheckTable* t = p.cmd_table != nullptr ? p.cmd_table.get() : &dropped;
  for (int32_t* v : {&t->loaded, &t->delay_kind, &t->short_delay, &t->step_word, &t->cpu_command}) io.I32(*v);
  if constexpr (kSavePass<Io>) {
    // The same form as the vector below, straight from the records.
    uint32_t n = static_cast<uint32_t>(t->records.size());
    io.U32(n);
    for (CBtlCmdRecord& rec : t->records) {
      int32_t commands = static_cast<int32_t>(rec.commands.size());
      io.I32(commands);
      io.I32(rec.cooldown);
    }
    return;
  }
  struct RecordWords {
    int32_t commands = 0;
    int32_t counter = 0;
  };
  std::vector<RecordWords> words;
  io.Vector(words, 8, UINT32_MAX, [&](RecordWords& w) {
    io.I32(w.commands);
    io.I32(w.counter);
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
  for (int32_t* w : {&g.pip_count, &g.index_a, &g.index_b, &g.limit, &g.blink_counter, &g.value, &g.event,
                     &g.event_frames, &g.event_value, &g.event_code}) {
    io.I32(*w);
  }
  io.Bytes(&g.marker_shown, sizeof g.marker_shown);
  for (int32_t* w : {&g.event_code, &g.empty_pips, &g.highlighted_pips, &g.kind, &g.side, &g.priority, &g.offset_x,
                     &g.offset_y}) {
    io.I32(*w);
  }
}

template <class Io>
void PcGauge(Io& io, PLAYER_DATA& p) {
  uint8_t present = p.pc_gauge != nullptr ? 1 : 0;
  io.Shape(present);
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
  uint8_t present = p.aura != nullptr ? 1 : 0;
  io.Shape(present);
  if constexpr (std::is_same_v<Io, LoadIo>) {
    if (present == 0) {
      p.aura = nullptr;
      return;
    }
    uint8_t form[kPcAuraEffectSavedBytes];
    io.Bytes(form, sizeof form);
    if (p.aura == nullptr && (p.aura = PcAuraEffect_ForFighter(&p)) != nullptr) p.aura->owner = &p;
    if (p.aura != nullptr) PcAuraEffect_LoadState(p.aura, form);
  } else {
    if (present == 0) return;
    uint8_t form[kPcAuraEffectSavedBytes] = {};
    if constexpr (kSavePass<Io>) PcAuraEffect_SaveState(*p.aura, form);
    io.Bytes(form, sizeof form);
  }
}

// The talk balloon, 164 bytes: its nine words (the owner as a link) and
// then its text field; a loaded text always ends inside the field. Its font
// size is the script's drawing choice and stays out.
template <class Io>
void Talk(Io& io, CBtlTalk& t) {
  io.I32(t.elapsed);
  io.Link(t.owner);
  for (int32_t* w : {&t.anchored, &t.x, &t.y, &t.time, &t.remaining, &t.delay, &t.flags}) io.I32(*w);
  io.Bytes(t.text, sizeof t.text);
  t.text[sizeof t.text - 1] = '\0';
}

// The command recognition state: the lock byte and its 36 words.
template <class Io>
void CmdState(Io& io, CharaCmdState& c) {
  io.U8(c.input_lock);
  I32Array(io, c.sp_command_flags);
  for (uint32_t& w : c.combo_limit_bits) io.U32(w);
  io.I32(c.combo_limit_last);
  io.I32(c.facing_changed);
}

template <class Io>
void WalkFighterAfterExist(Io& io, PLAYER_DATA& p) {
  io.I32(p.player_flags);
  io.I32(p.pwork_1);
  io.I32(p.vec_hit_flag);
  I32Array(io, p.air_skill);
  io.I32(p.cancel_shield_timing);
  I32Array(io, p.script_values);
  io.Flag(p.se_flag);
  io.Flag(p.armor_off);
  io.I32(p.pos_buffer_flag);
  io.I32(p.pwork_6);
  for (int32_t* w : {&p.se_type, &p.hold_combo_a, &p.hold_combo_b, &p.reverse_correct, &p.reverse_hold,
                     &p.fervor_mode}) {
    io.I32(*w);
  }
  I32Array(io, p.pwork_3);
  I32Array(io, p.start_pos);
  AfterImage(io, p.after_image);
  Aura(io, p);
  PcGauge(io, p);
  SkillBuffers(io, p);
  io.I32(p.pwork_4);
  io.I32(p.pwork_5);
  io.U8(p.round_move_flags);
  io.I32(p.round_start_type);
  I32Array(io, p.ko_state);
  History(io, p.input_history);
  for (TrainRecord* t : {&p.train_a, &p.train_b}) WordGroup(io, *t);
  WalkBase(io, p);
  I32Array(io, p.pwork_2);
  io.I32(p.combo_limit_level);
  CmdTable(io, p);
  MoveStatus(io, p.mv_status_bf);
  HitStatus(io, p.hit_status_bf);
  // Fields of ours beyond the fighter layout: the set-up values, the
  // messages and the partner link.
  io.Link(p.self_a);
  io.I32(p.message_count);
  io.Bytes(p.message_texts, sizeof p.message_texts);
  Talk(io, p.talk);
  io.U8(p.side_copy);
  io.I16(p.speed_word);
  io.U8(p.setup_status);
  io.U8(p.colour_no);
  U8Array(io, p.status_bytes);
  io.I32(p.status_word);
  io.I32(p.record_word);
  io.U8(p.setup_applied);
  CmdState(io, p.cmd_state);
  io.U8(p.pair_state);
  io.I32(p.pair_companion);
}

size_t Written(const BtlStateWriter& w, size_t before) { return w.ok() ? w.size() - before : 0; }
size_t Read(const BtlStateReader& r, size_t before) { return r.ok() ? r.consumed() - before : 0; }

// A fighter: its exist byte, then the rest only when it is set.
template <class Io>
void WalkFighter(Io& io, PLAYER_DATA& p) {
  uint8_t exist = p.exist;
  io.Shape(exist);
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
void SaveRecord(BtlStateWriter& w, R& record, Walk&& walk) {
  MaxSizeIo longest;
  walk(longest, record);
  if (w.room() < longest.size) {
    SaveIo io(w);
    walk(io, record);
    return;
  }
  uint8_t* const start = w.Here();
  RawSaveIo raw(start);
  walk(raw, record);
  if (!raw.ok) {
    w.Fail();
    return;
  }
  w.Advance(static_cast<size_t>(raw.at() - start));
}

// Reads a record by one walk (a LoadIo or a CheckIo) on a copy of the
// cursor that lives in registers, then hands the position back.
template <class Io, class R, class Walk>
void LoadRecord(BtlStateReader& r, R& record, Walk&& walk) {
  BtlStateReader local = r;
  Io io(local);
  walk(io, record);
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

// One list of block 8: its count, its entries as references (0 for a hole),
// then every listed object not written before in this block.
void SaveEffectList(BtlStateWriter& w, const EffectList& list, std::bitset<kPlEffectCount>& written) {
  const int32_t count = std::clamp(list.count, 0, kPlEffectCount);
  w.I32(count);
  if (uint8_t* at = w.Reserve(4 * static_cast<size_t>(count))) {
    bool named = true;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t h = BtlObject_Handle(list.links[i]);
      named = named && h != kObjectHandleUnknown;
      PutBe32(at + 4 * i, h);
    }
    if (!named) w.Fail();
  }
  for (int32_t i = 0; i < count && w.ok(); ++i) {
    PL_EFFECT* e = list.links[i];
    if (e == nullptr) continue;
    const size_t slot = static_cast<size_t>(e - g_PlEffect);
    if (written.test(slot)) continue;
    written.set(slot);
    SaveRecord(w, *e, [](auto& io, PL_EFFECT& object) {
      io.U8(object.exist);
      io.U8(object.unique);
      WalkBase(io, object);
    });
  }
}

// Reads one list into `out` (the check pass reads into a throwaway list and
// walks the objects without writing them); each object not read before in
// this block takes its bytes.
void LoadEffectList(BtlStateReader& r, EffectList* out, std::bitset<kPlEffectCount>& read, bool commit) {
  const uint32_t count = r.Count(4, kPlEffectCount);
  out->count = static_cast<int32_t>(count);
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    const uint32_t handle = r.U32();
    CHARA_DATA* object = nullptr;
    if (!BtlObject_FromHandle(handle, &object) || (object != nullptr && handle < kObjectHandleEffectBase)) {
      r.Fail();
      break;
    }
    out->links[i] = static_cast<PL_EFFECT*>(object);
  }
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    PL_EFFECT* e = out->links[i];
    if (e == nullptr) continue;
    const size_t slot = static_cast<size_t>(e - g_PlEffect);
    if (read.test(slot)) continue;
    read.set(slot);
    const uint8_t exist = r.U8();
    const uint8_t unique = r.U8();
    if (commit) {
      e->exist = exist;
      e->unique = unique;
      LoadRecord<LoadIo>(r, *e, [](auto& io, CHARA_DATA& c) { WalkBase(io, c); });
    } else {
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
  CopyEffectList(g_EffectList, &g_EffectListPrevSave);
  std::bitset<kPlEffectCount> written;
  SaveEffectList(w, g_EffectList, written);
  SaveEffectList(w, g_EffectListPrevSave, written);
  PLAYER_DATA_SaveState(w, g_PlayerDataSpare);
  w.I32(g_PlEffectCursor);
  return Written(w, before);
}

size_t EffectPool_LoadState(BtlStateReader& r, bool commit) {
  const size_t before = r.consumed();
  std::bitset<kPlEffectCount> read;
  // LoadEffectList fills a list's links before it reads them, so the
  // throwaway lists need no clearing (each is 16 KB).
  static EffectList scratch[2];
  if (!commit) {
    LoadEffectList(r, &scratch[0], read, false);
    LoadEffectList(r, &scratch[1], read, false);
    PLAYER_DATA_CheckState(r, g_PlayerDataSpare);
    const int32_t cursor = r.I32();
    if (cursor < 0 || cursor >= kPlEffectCount) r.Fail();
    return Read(r, before);
  }
  // Every object of either list leaves play first, each reset once. The
  // effect list is the list of live slots (a spawn always enters it, and an
  // object leaves it as it ends), so no other slot needs a look.
  std::bitset<kPlEffectCount> reset;
  for (EffectList* list : {&g_EffectList, &g_EffectListPrevSave}) {
    const int32_t count = std::clamp(list->count, 0, kPlEffectCount);
    for (int32_t i = 0; i < count; ++i) {
      PL_EFFECT* e = list->links[i];
      if (e == nullptr) continue;
      const size_t slot = static_cast<size_t>(e - g_PlEffect);
      if (reset.test(slot)) continue;
      reset.set(slot);
      e->ResetUnlisted(kEffectResetKind);
      e->unique = 0;
    }
  }
  std::fill(g_EffectList.links, g_EffectList.links + std::clamp(g_EffectList.count, 0, kPlEffectCount), nullptr);
  g_EffectList.count = 0;
  LoadEffectList(r, &g_EffectList, read, true);
  EffectList_NoteRewritten();
  LoadEffectList(r, &scratch[0], read, true);
  PLAYER_DATA_LoadState(r, &g_PlayerDataSpare);
  const int32_t cursor = r.I32();
  if (cursor < 0 || cursor >= kPlEffectCount) r.Fail();
  if (r.ok()) g_PlEffectCursor = cursor;
  // The state the image was written from: the save had copied the effect
  // list into the previous-save list, so both lists read the same.
  CopyEffectList(g_EffectList, &g_EffectListPrevSave);
  return Read(r, before);
}

}  // namespace battle
