#include "battle/chara_state_image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "battle/chara_input.h"
#include "battle/effect_object.h"
#include "battle/chara_ops.h"
#include "battle/update_list.h"

uint32_t BtlObject_Handle(const CHARA_DATA* object) { return BtlObjectRef(object); }

bool BtlObject_FromHandle(uint32_t handle, CHARA_DATA** out) {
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

// ---- the two directions of one field walk ----

class SaveIo {
 public:
  explicit SaveIo(BtlStateWriter& w) : w_(w) {}
  static constexpr bool kLoading = false;
  BtlStateWriter& writer() { return w_; }

  void U8(uint8_t& v) { w_.U8(v); }
  void Flag(uint8_t& v) { w_.Flag(v != 0); }
  void I16(int16_t& v) { w_.I16(v); }
  void U16(uint16_t& v) { w_.U16(v); }
  void I32(int32_t& v) { w_.I32(v); }
  void U32(uint32_t& v) { w_.U32(v); }
  void Float(float& v) { w_.FloatRaw(v); }
  void Bytes(void* p, size_t n) { w_.Bytes(p, n); }
  void Str(std::string& s) { w_.String(s); }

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
    w_.U8(1);
    w_.I32(t.value);
    w_.I32(t.value2);
    w_.U8(t.mode);
    w_.I32(t.time);
  }

  void VecSet(CHARA_VECTOR_SET& v) {
    const bool moving = v.words[0] != 0 || v.words[1] != 0 || v.words[2] != 0 || v.words[3] != 0;
    w_.U8(moving ? 1 : 0);
    if (moving) {
      for (int32_t word : v.words) w_.I32(word);
    }
  }

  void Bound(CHARA_BOUND_REC& b) {
    w_.U8(b.active);
    if (b.active != 0) {
      for (int32_t word : b.words) w_.I32(word);
    }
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

  // The pattern table, the pattern and the frame links of an object.
  void Mrv6Links(CHARA_DATA& c) {
    w_.U32(Mrv6_TableHandle(c.pattern_data));
    uint32_t pattern = kNoRef;
    if (c.work_word_4 != nullptr && !FindPattern(c.pattern_data, c.work_word_4, &pattern)) w_.Fail();
    w_.U32(pattern);
    uint32_t frame = kNoRef;
    if (c.frame != nullptr) {
      // The current frame of the play state is nearly always the one.
      const Mrv6Frame* quick = c.anim.GetFrame(-1, -1);
      if (quick == c.frame && c.anim.patterns == c.pattern_data && c.anim.pattern >= 0 && c.anim.frame >= 0 &&
          c.anim.pattern < 0x10000 && c.anim.frame < 0x10000) {
        frame = static_cast<uint32_t>(c.anim.pattern) << 16 | static_cast<uint32_t>(c.anim.frame);
      } else if (!FindFrame(c.pattern_data, c.frame, &frame)) {
        w_.Fail();
      }
    }
    w_.U32(frame);
    // A link nothing sets yet: only its absence can be written.
    if (c.work_word_5 != nullptr) w_.Fail();
  }

  void Children(CHARA_DATA& c) {
    w_.I32(c.my_object_count);
    w_.U32(static_cast<uint32_t>(c.my_objects.size()));
    for (CHARA_DATA*& child : c.my_objects) Link(child);
  }

  void AtkCatch(CHARA_ATK_CATCH& a) {
    w_.I32(a.words[0]);
    w_.I32(a.words[1]);
    w_.I16(a.kind);
    w_.U32(a.value);
    w_.U8(a.mode);
    w_.I32(a.time);
  }

  void AttackSerial() { w_.I16(g_AttackSerial); }

 private:
  BtlStateWriter& w_;
};

class LoadIo {
 public:
  explicit LoadIo(BtlStateReader& r) : r_(r) {}
  static constexpr bool kLoading = true;
  BtlStateReader& reader() { return r_; }

  void U8(uint8_t& v) { v = r_.U8(); }
  void Flag(uint8_t& v) { v = r_.Flag() ? 1 : 0; }
  void I16(int16_t& v) { v = r_.I16(); }
  void U16(uint16_t& v) { v = r_.U16(); }
  void I32(int32_t& v) { v = r_.I32(); }
  void U32(uint32_t& v) { v = r_.U32(); }
  void Float(float& v) { v = r_.FloatRaw(); }
  void Bytes(void* p, size_t n) { r_.Bytes(p, n); }
  void Str(std::string& s) { r_.String(&s); }

  template <class T>
  void Link(T*& link) {
    CHARA_DATA* object = nullptr;
    if (!BtlObject_FromHandle(r_.U32(), &object)) r_.Fail();
    if constexpr (std::is_same_v<T, PLAYER_DATA>) {
      // A fighter link names a fighter record, nothing else.
      if (object != nullptr && object->GetObjectKind() != 1) {
        r_.Fail();
        object = nullptr;
      }
      link = static_cast<PLAYER_DATA*>(object);
    } else {
      link = object;
    }
  }

  void Timed(CHARA_TIMED_FLAG& t) {
    t = CHARA_TIMED_FLAG{};
    if (r_.U8() == 0) return;
    t.value = r_.I32();
    t.value2 = r_.I32();
    t.mode = r_.U8();
    t.time = r_.I32();
  }

  void VecSet(CHARA_VECTOR_SET& v) {
    v = CHARA_VECTOR_SET{};
    if (r_.U8() == 0) return;
    for (int32_t& word : v.words) word = r_.I32();
  }

  void Bound(CHARA_BOUND_REC& b) {
    b = CHARA_BOUND_REC{};
    b.active = r_.U8();
    if (b.active != 0) {
      for (int32_t& word : b.words) word = r_.I32();
    }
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

  void Move(CBtlMoveRequest& m) { m.ReadState(r_); }
  void LastMove(LastMoveRecord& m) { LastMoveRecord_ReadState(r_, &m); }

  void Anim(CMrv6AnimState& a) {
    if (const uint8_t* at = r_.Take(CMrv6AnimState::kImageSize)) a.LoadState(at);
  }

  void Mrv6Links(CHARA_DATA& c) {
    bool known = false;
    const Mrv6DataList* table = Mrv6_TableFromHandle(r_.U32(), &known);
    if (!known) r_.Fail();
    c.pattern_data = table;
    const uint32_t pattern = r_.U32();
    const uint32_t frame = r_.U32();
    c.work_word_4 = nullptr;
    c.frame = nullptr;
    c.work_word_5 = nullptr;
    if (!r_.ok()) return;
    if (pattern != kNoRef) {
      const Mrv6Pattern* p = table != nullptr && pattern < table->patterns.size() ? table->patterns[pattern] : nullptr;
      if (p == nullptr) r_.Fail();
      c.work_word_4 = p;
    }
    if (frame != kNoRef) {
      const uint32_t pi = frame >> 16;
      const uint32_t fi = frame & 0xFFFFu;
      const Mrv6Pattern* p = table != nullptr && pi < table->patterns.size() ? table->patterns[pi] : nullptr;
      const Mrv6Frame* f = p != nullptr && fi < p->frames.size() ? p->frames[fi] : nullptr;
      if (f == nullptr) r_.Fail();
      c.frame = f;
    }
  }

  void Children(CHARA_DATA& c) {
    c.my_object_count = r_.I32();
    const uint32_t n = r_.Count(4, kPlEffectCount + kPlayerDataCount + 1);
    c.my_objects.assign(n, nullptr);
    for (CHARA_DATA*& child : c.my_objects) Link(child);
  }

  void AtkCatch(CHARA_ATK_CATCH& a) {
    a.words[0] = r_.I32();
    a.words[1] = r_.I32();
    a.kind = r_.I16();
    a.value = r_.U32();
    a.mode = r_.U8();
    a.time = r_.I32();
  }

  // Loading any object image sets the process-wide attack serial; the
  // scratch pass of load-all reads it into a throwaway.
  void AttackSerial() {
    const int16_t serial = r_.I16();
    if (commit_serial) g_AttackSerial = serial;
  }

  bool commit_serial = true;

 private:
  BtlStateReader& r_;
};

template <class Io, size_t N>
void U8Array(Io& io, uint8_t (&a)[N]) {
  for (uint8_t& v : a) io.U8(v);
}
template <class Io, size_t N>
void I32Array(Io& io, int32_t (&a)[N]) {
  for (int32_t& v : a) io.I32(v);
}
template <class Io, size_t N>
void I16Array(Io& io, int16_t (&a)[N]) {
  for (int16_t& v : a) io.I16(v);
}

template <class Io>
void StatusRec(Io& io, CHARA_STATUS_REC& rec) {
  I32Array(io, rec.words);
}

template <class Io>
void SpGauge(Io& io, CBtlSpGauge& g) {
  I32Array(io, g.words);
  io.Flag(g.flag_a);
  I32Array(io, g.words_b);
  io.Flag(g.flag_b);
  I32Array(io, g.words_c);
}

// The base image: the fixed part, then the variable part.
template <class Io>
void WalkBase(Io& io, CHARA_DATA& c) {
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
  io.Link(c.last_damage_chara);
  io.Link(c.last_catch_chara);
  io.Link(c.last_hit_chara);
  io.Link(c.capture_chara);
  io.U8(c.capture_flag);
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
  StatusRec(io, c.bound_pending);
  io.I16(c.ukemi_count);
  io.I16(c.ukemi_limit);
  io.I32(c.bound_time_all);
  io.U8(c.bound_flag);
  io.U8(c.push_apart);
  io.I32(c.object_no);
  io.I32(c.object_type);
  io.U8(c.obj_flag_byte);
  StatusRec(io, c.guard_rec);
  StatusRec(io, c.capture_rec);
  io.I32(c.work_word_2);
  io.I32(c.work_word_3);

  // Variable part.
  for (CHARA_VECTOR_SET* v : {&c.vec, &c.vec_b, &c.vec_c, &c.vec_d, &c.vec_e}) io.VecSet(*v);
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
  io.Children(c);
  io.InputRec(c.input_a);
  io.InputRec(c.input_b);
  io.AtkCatch(c.atk_catch);
  io.Bound(c.bound_rec_a);
  io.Bound(c.bound_rec_b);
  // Fields of ours beyond the base layout.
  I32Array(io, c.work_c);
}

template <class Io>
void AfterImage(Io& io, PcAfterImage& a) {
  io.Link(a.owner);
  I32Array(io, a.ids);
  I32Array(io, a.counters);
  if constexpr (Io::kLoading) {
    const uint32_t n = io.reader().Count(sizeof(PcAfterImage::Entry));
    a.entries.assign(n, PcAfterImage::Entry{});
  } else {
    io.writer().U32(static_cast<uint32_t>(a.entries.size()));
  }
  for (PcAfterImage::Entry& e : a.entries) io.Bytes(e.bytes, sizeof e.bytes);
}

template <class Io>
void History(Io& io, InputHistory& h) {
  if constexpr (Io::kLoading) {
    const uint32_t n = io.reader().Count(32, 4096);
    h.entries.assign(n, InputHistory::Entry{});
  } else {
    io.writer().U32(static_cast<uint32_t>(h.entries.size()));
  }
  for (InputHistory::Entry& e : h.entries) I32Array(io, e.words);
}

template <class Io>
void SkillBuffers(Io& io, PLAYER_DATA& p) {
  if constexpr (Io::kLoading) {
    BtlStateReader& r = io.reader();
    BtlState_LoadStringList(r, &p.skill_str.items);
    const uint32_t n = r.Count(4);
    p.skill_pat.items.assign(n, {});
    for (std::vector<int32_t>& set : p.skill_pat.items) {
      set.resize(r.Count(4));
      for (int32_t& v : set) v = r.I32();
    }
  } else {
    BtlStateWriter& w = io.writer();
    BtlState_SaveStringList(w, p.skill_str.items);
    w.U32(static_cast<uint32_t>(p.skill_pat.items.size()));
    for (const std::vector<int32_t>& set : p.skill_pat.items) {
      w.U32(static_cast<uint32_t>(set.size()));
      for (int32_t v : set) w.I32(v);
    }
  }
}

// The command table's counters and records' ids and active words, behind a
// presence byte. A table in the image with none in the record is read and
// dropped.
template <class Io>
void CmdTable(Io& io, PLAYER_DATA& p) {
  if constexpr (Io::kLoading) {
    BtlStateReader& r = io.reader();
    if (r.U8() == 0) return;
    CBtlCmdTable scratch;
    CBtlCmdTable* t = p.cmd_table != nullptr ? p.cmd_table : &scratch;
    for (int32_t& c : t->counters) c = r.I32();
    t->entries.resize(r.Count(8));
    for (CBtlCmdTable::Entry& e : t->entries) {
      e.id = r.I32();
      e.active = r.I32();
    }
  } else {
    BtlStateWriter& w = io.writer();
    w.U8(p.cmd_table != nullptr ? 1 : 0);
    if (p.cmd_table == nullptr) return;
    for (int32_t c : p.cmd_table->counters) w.I32(c);
    w.U32(static_cast<uint32_t>(p.cmd_table->entries.size()));
    for (const CBtlCmdTable::Entry& e : p.cmd_table->entries) {
      w.I32(e.id);
      w.I32(e.active);
    }
  }
}

// The special gauge object: a presence byte (it carries no state of its own
// yet).
template <class Io>
void PcGauge(Io& io, PLAYER_DATA& p) {
  uint8_t present = p.pc_gauge != nullptr ? 1 : 0;
  io.U8(present);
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
  PcGauge(io, p);
  SkillBuffers(io, p);
  io.I32(p.pwork_4);
  io.I32(p.pwork_5);
  io.U8(p.round_move_flags);
  io.I32(p.round_start_type);
  I32Array(io, p.ko_state);
  io.I32(p.input_history.index);
  io.I32(p.input_history.count);
  History(io, p.input_history);
  for (TrainRecord* t : {&p.train_a, &p.train_b}) I32Array(io, t->words);
  WalkBase(io, p);
  I32Array(io, p.pwork_2);
  io.I32(p.combo_limit_level);
  CmdTable(io, p);
  I32Array(io, p.cmd_state.words);
  I16Array(io, p.hit_status_bf);
  // Fields of ours beyond the fighter layout: the set-up values, the
  // messages and the partner link.
  io.Link(p.self_a);
  io.I32(p.message_count);
  io.Bytes(p.message_texts, sizeof p.message_texts);
  io.U8(p.side_copy);
  io.I16(p.speed_word);
  io.U8(p.setup_status);
  io.U8(p.colour_no);
  U8Array(io, p.status_bytes);
  io.I32(p.status_word);
  io.I32(p.record_word);
  io.U8(p.setup_applied);
}

size_t Written(const BtlStateWriter& w, size_t before) { return w.ok() ? w.size() - before : 0; }
size_t Read(const BtlStateReader& r, size_t before) { return r.ok() ? r.consumed() - before : 0; }

}  // namespace

size_t CHARA_DATA_SaveState(BtlStateWriter& w, const CHARA_DATA& object) {
  const size_t before = w.size();
  SaveIo io(w);
  WalkBase(io, const_cast<CHARA_DATA&>(object));
  return Written(w, before);
}

size_t CHARA_DATA_LoadState(BtlStateReader& r, CHARA_DATA* object) {
  const size_t before = r.consumed();
  LoadIo io(r);
  WalkBase(io, *object);
  return Read(r, before);
}

size_t PLAYER_DATA_SaveState(BtlStateWriter& w, const PLAYER_DATA& fighter) {
  const size_t before = w.size();
  w.U8(fighter.exist);
  if (fighter.exist != 0) {
    SaveIo io(w);
    WalkFighterAfterExist(io, const_cast<PLAYER_DATA&>(fighter));
  }
  return Written(w, before);
}

size_t PLAYER_DATA_LoadState(BtlStateReader& r, PLAYER_DATA* fighter) {
  const size_t before = r.consumed();
  const uint8_t exist = r.U8();
  if (!r.ok()) return 0;
  fighter->exist = exist;
  if (exist != 0) {
    LoadIo io(r);
    WalkFighterAfterExist(io, *fighter);
  }
  return Read(r, before);
}

// ---- effect pool ----

namespace {

// One list of block 8: its count, its entries as references (0 for a hole),
// then every listed object not written before in this block.
void SaveEffectList(BtlStateWriter& w, const EffectList& list, std::vector<uint8_t>& written) {
  const int32_t count = std::clamp(list.count, 0, kPlEffectCount);
  w.I32(count);
  for (int32_t i = 0; i < count; ++i) w.U32(BtlObject_Handle(list.links[i]));
  for (int32_t i = 0; i < count && w.ok(); ++i) {
    const PL_EFFECT* e = list.links[i];
    if (e == nullptr) continue;
    const ptrdiff_t slot = e - g_PlEffect;
    if (written[static_cast<size_t>(slot)] != 0) continue;
    written[static_cast<size_t>(slot)] = 1;
    w.U8(e->exist);
    w.U8(e->unique);
    CHARA_DATA_SaveState(w, *e);
  }
}

// Reads one list into `out`; each object not read before takes its bytes
// (into the scratch record when not committing).
void LoadEffectList(BtlStateReader& r, EffectList* out, std::vector<uint8_t>& read, PL_EFFECT* scratch) {
  const uint32_t count = r.Count(4, kPlEffectCount);
  *out = EffectList{};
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
    const ptrdiff_t slot = e - g_PlEffect;
    if (read[static_cast<size_t>(slot)] != 0) continue;
    read[static_cast<size_t>(slot)] = 1;
    PL_EFFECT* target = scratch != nullptr ? scratch : e;
    target->exist = r.U8();
    target->unique = r.U8();
    LoadIo io(r);
    io.commit_serial = scratch == nullptr;
    WalkBase(io, *target);
  }
}

}  // namespace

size_t EffectPool_SaveState(BtlStateWriter& w) {
  const size_t before = w.size();
  std::vector<uint8_t> written(kPlEffectCount, 0);
  SaveEffectList(w, g_EffectList, written);
  SaveEffectList(w, g_EffectListPrevSave, written);
  PLAYER_DATA_SaveState(w, g_PlayerDataSpare);
  w.I32(g_PlEffectCursor);
  g_EffectListPrevSave = g_EffectList;
  return Written(w, before);
}

namespace {

// Reads one object image into a scratch record: the scratch pass of a load.
struct ScratchRecords {
  PL_EFFECT effect;
  PLAYER_DATA fighter;
  EffectList list;
  EffectList prev;
};

}  // namespace

size_t EffectPool_LoadState(BtlStateReader& r, bool commit) {
  const size_t before = r.consumed();
  std::vector<uint8_t> read(kPlEffectCount, 0);
  if (!commit) {
    auto scratch = std::make_unique<ScratchRecords>();
    LoadEffectList(r, &scratch->list, read, &scratch->effect);
    LoadEffectList(r, &scratch->prev, read, &scratch->effect);
    const int16_t serial = g_AttackSerial;
    PLAYER_DATA_LoadState(r, &scratch->fighter);
    g_AttackSerial = serial;
    const int32_t cursor = r.I32();
    if (cursor < 0 || cursor >= kPlEffectCount) r.Fail();
    return Read(r, before);
  }
  // Every object of either list leaves play first; a slot that is alive but
  // in neither list cannot come from a save, and is freed as well.
  for (EffectList* list : {&g_EffectList, &g_EffectListPrevSave}) {
    for (int32_t i = 0; i < list->count; ++i) {
      if (PL_EFFECT* e = list->links[i]) e->Reset(kEffectResetKind);
    }
  }
  for (PL_EFFECT& e : g_PlEffect) {
    e.exist = 0;
    e.unique = 0;
  }
  auto prev = std::make_unique<EffectList>();
  LoadEffectList(r, &g_EffectList, read, nullptr);
  LoadEffectList(r, prev.get(), read, nullptr);
  PLAYER_DATA_LoadState(r, &g_PlayerDataSpare);
  const int32_t cursor = r.I32();
  if (cursor < 0 || cursor >= kPlEffectCount) r.Fail();
  if (r.ok()) g_PlEffectCursor = cursor;
  // The state right after the image was written: the save had just copied
  // the effect list into the previous-save list. Taking the image's older
  // list instead would make the next image depend on when this one was
  // loaded, and a rollback's replay would not match the straight run.
  g_EffectListPrevSave = g_EffectList;
  return Read(r, before);
}
