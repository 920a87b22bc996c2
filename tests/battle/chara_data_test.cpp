// Battle object records: values after construction and after Reset, the
// virtual operations and the pools.
#include "battle/objects/chara_data.h"
#include "battle/input/command_check.h"
#include "battle/battle_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace chardata;
using namespace battle;

namespace {

// The base record is abstract (GetExist is pure); this is the smallest object
// that shows its own behaviour.
struct AbsentChara : CHARA_DATA {
  uint8_t GetExist() const override { return 0; }
  // Leaves the event untouched, so a caller sees its handled member unchanged.
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

// One row of the field table. The getter turns a field into an int64_t, so one loop can compare
// numbers, pointers and strings: a pointer is read as "== nullptr", giving 1 when it is null, and
// a name as its length.
struct FieldCase {
  const char* name;
  std::function<int64_t(const CHARA_DATA&)> get;
  int64_t after_construction;
  int64_t after_reset;  // Reset(7)
};

// The argument is pasted behind "x.", so it may be a nested member or a whole comparison such as
// root == nullptr, and its text becomes the row's name. The cast keeps the sign of the field: an
// unsigned 0xFFFFFFFF widens to 4294967295 and matches the literal in its row, where a signed
// 32-bit field would give -1 and fail.
#define FIELD(f, c, r) FieldCase{#f, [](const CHARA_DATA& x) { return static_cast<int64_t>(x.f); }, c, r}
// Every element of an array field must equal the value.
#define ARRAY(f, c, r)                                                       \
  FieldCase{#f,                                                              \
            [](const CHARA_DATA& x) {                                        \
              for (const auto& e : x.f)                                      \
                if (static_cast<int64_t>(e) != static_cast<int64_t>(x.f[0])) \
                  return int64_t{-12345};                                    \
              return static_cast<int64_t>(x.f[0]);                           \
            },                                                               \
            c, r}
// The four members are ORed, so the result is 0 just when all of them are 0, whichever one was
// left set. Unlike FIELD and ARRAY this macro is not undefined after the table, because a test
// further down uses it.
#define TIMED(f) \
  FieldCase{#f, [](const CHARA_DATA& x) { return int64_t{x.f.value | x.f.value2 | x.f.mode | x.f.time}; }, 0, 0}

// Each row holds the value after construction and then the one after Reset(7). They differ in
// three rows: object_no takes the argument of Reset, and root_flag and ext_effect_draw go from 0
// to 1. A field added to the record is checked only once it has a row here, and its reset is
// proved only if Dirty changes it too.
std::vector<FieldCase> BaseFieldCases() {
  return {
      FIELD(player_no, 0, 0), FIELD(work_byte_1, 0, 0), FIELD(control_kind, 0, 0), FIELD(work_byte_2, 0, 0),
      FIELD(object_no, 0, 7), FIELD(object_type, 0, 0), FIELD(work_byte_3, 0, 0), FIELD(control_type, 0, 0),
      FIELD(work_byte_4, 0, 0), FIELD(work_byte_5, 0, 0), FIELD(anim.pattern, 0, 0), FIELD(anim.frame, 0, 0),
      FIELD(atk_rect_on, 0, 0), FIELD(kurai_rect_on, 0, 0), FIELD(pos_x, 0, 0), FIELD(pos_y, 0, 0),
      FIELD(pos_z, 0, 0), FIELD(ofs_x, 0, 0), FIELD(ofs_y, 0, 0), FIELD(obj_flag_byte, 0, 0),
      FIELD(work_byte_6, 0, 0), FIELD(object_flags, 0, 0), FIELD(proc_flags, 0, 0), FIELD(exist_level, 0, 0),
      FIELD(tobi_end, 0, 0), FIELD(hp, 0, 0), FIELD(hp_source, 0, 0), FIELD(hp_regen_wait, 0, 0),
      FIELD(low_life, 0, 0), FIELD(work_byte_7, 0, 0), FIELD(sp_gauge.maximum, 10000, 10000),
      FIELD(cam_shift_x, 0, 0), FIELD(cam_shift_y, 0, 0), ARRAY(vec.words, 0, 0), ARRAY(vec_b.words, 0, 0),
      FIELD(work_word_1, 0, 0), FIELD(work_word_2, 0, 0), FIELD(work_word_3, 0, 0), ARRAY(vec_c.words, 0, 0),
      ARRAY(vec_d.words, 0, 0), ARRAY(vec_e.words, 0, 0), FIELD(bound_rec_a.active, 0, 0),
      ARRAY(bound_rec_a.words, 0, 0), FIELD(bound_rec_b.active, 0, 0), ARRAY(bound_rec_b.words, 0, 0),
      FIELD(vector_max_x, 0, 0), FIELD(hit_status, 0, 0), FIELD(hit_status_last, 0, 0), FIELD(work_short_1, 0, 0),
      FIELD(sp_prio, 0, 0), FIELD(work_short_2, 0, 0), FIELD(cmd_long_delay, 0, 0), FIELD(cmd_short_delay, 0, 0),
      FIELD(work_byte_8, 0, 0), FIELD(hit_stop, 0, 0), FIELD(hit_shake, 0, 0), FIELD(hit_stop_state, 0, 0),
      FIELD(blast_ng, 0, 0), FIELD(guard_state, 0, 0), FIELD(guard_work2, 0, 0), FIELD(guard_sp, 0, 0),
      FIELD(guard_sp_success, 0, 0), FIELD(vguard_time, 0, 0), FIELD(shake_level, 0, 0), FIELD(out_flag, 0, 0),
      FIELD(wall_count, 0, 0), FIELD(capture_count, 0, 0), FIELD(hit_limit_cancel, 0, 0), FIELD(work_byte_9, 0, 0),
      FIELD(grv_convert_count, 0, 0), FIELD(work_byte_10, 0, 0), FIELD(attack_active, 0, 0),
      FIELD(attack_active2, 0, 0), FIELD(attack_active3, 0, 0), FIELD(attack_serial, 0, 0), FIELD(skill_lv, 0, 0),
      FIELD(counter_hit, 0, 0), ARRAY(work_byte_11, 0, 0), FIELD(muteki_dage, 0, 0), FIELD(muteki_nage, 0, 0),
      FIELD(muteki_dageX, 0, 0), FIELD(muteki_nageX, 0, 0), FIELD(dash_state, 0, 0), FIELD(work_short_3, 0, 0),
      FIELD(work_byte_12, 0, 0), FIELD(state_code, 0, 0), FIELD(work_short_4, 0, 0), ARRAY(work_byte_13, 0, 0),
      FIELD(ukemi_time, 0, 0), FIELD(work_short_5, 0, 0), FIELD(recover_timing, 0, 0), ARRAY(work_byte_14, 0, 0),
      FIELD(hosei_min, 0, 0), FIELD(hosei_base_min, 0, 0), ARRAY(guard_rec.words, 0, 0),
      ARRAY(capture_rec.words, 0, 0), ARRAY(work_byte_15, 0, 0), ARRAY(work_list_a, 0, 0),
      ARRAY(work_list_b, 0, 0), ARRAY(start_correct, 0, 0), FIELD(flash_color, 0, 0), FIELD(flash_time, 0, 0),
      FIELD(flash_left, 0, 0), FIELD(flash_intime, 0, 0), FIELD(flash_type, 0, 0),
      FIELD(color, 0xFFFFFFFF, 0xFFFFFFFF), FIELD(color_time, 0, 0), FIELD(color_left, 0, 0),
      FIELD(color_intime, 0, 0), FIELD(color_type, 0, 0), FIELD(hit_rect_count, 0, 0),
      FieldCase{"hit_rects",
                [](const CHARA_DATA& x) {
                  // Every member of every rectangle is ORed into one number, so a single leftover
                  // pointer or coordinate makes the row differ from 0.
                  int64_t any = 0;
                  for (const auto& r : x.hit_rects)
                    any |= (r.attacker != nullptr) | (r.attack_data != nullptr) | r.left | r.top | r.right | r.bottom;
                  return any;
                },
                0, 0},
      ARRAY(work_c, 0, 0), FIELD(last_damage_chara == nullptr, 1, 1), FIELD(last_catch_chara == nullptr, 1, 1),
      FIELD(last_hit_chara == nullptr, 1, 1), FIELD(attack_hit_x, 0, 0), FIELD(attack_hit_y, 0, 0),
      FIELD(capture_chara == nullptr, 1, 1), FIELD(capture_flag, 0, 0), FIELD(owner == nullptr, 1, 1),
      FIELD(parent == nullptr, 1, 1), FIELD(my_object_count, 0, 0), FIELD(my_objects.size(), 0, 0),
      FIELD(root == nullptr, 1, 1), FIELD(root_flag, 0, 1), FIELD(stop_id, 0, 0),
      FieldCase{"input records",
                [](const CHARA_DATA& x) {
                  // Bytes 11 and 15 of both records must be 255 and the other fourteen 0. The
                  // first mismatch is returned as its index plus one, so that a fault in byte 0 is
                  // not taken for success: a 0 in byte 11, for example, reads as 12.
                  for (const uint8_t* rec : {x.input_a, x.input_b})
                    for (int i = 0; i < 16; ++i)
                      if (rec[i] != ((i == 11 || i == 15) ? 255 : 0)) return int64_t{i + 1};
                  return int64_t{0};
                },
                0, 0},
      FIELD(side, 0, 0), FIELD(work_byte_16, 0, 0), FIELD(object_id, 0, 0), TIMED(moveable), TIMED(moveable_ex),
      TIMED(as_status), TIMED(as_pos_status), TIMED(as_flags), TIMED(atk_guard_flag), TIMED(hit_check_flag),
      TIMED(hit_check_flag2), TIMED(capture_hit_flag), TIMED(no_hosei_flag), TIMED(no_ukemi_time_limit),
      TIMED(hp_source_dam_mode), TIMED(virtual_guard), TIMED(alive_flag), TIMED(counter_hit_flag),
      TIMED(partner_flag), TIMED(force_ukemi_time_limit), FIELD(grv_limit, 0, 0), FIELD(grv_limit2, 0, 0),
      TIMED(super_armor), TIMED(chip_dam_status), TIMED(no_bound_correct), TIMED(kasanari_value),
      TIMED(draw_alpha), FIELD(timed_mask, 0, 0), TIMED(vs_value), TIMED(vs_atk_value), TIMED(vs_def_value),
      TIMED(inv_atk_flag), TIMED(inv_def_flag), TIMED(sousai_flag), FIELD(atk_catch.kind, 0, 0),
      FIELD(atk_catch.value, 0, 0), FIELD(atk_catch.mode, 0, 0), FIELD(atk_catch.time, 0, 0),
      ARRAY(atk_catch.words, 0, 0), ARRAY(pair_record.words, 0, 0), FIELD(held_ramp.value, 0, 0),
      FIELD(held_ramp.sub_count, 0, 0), FIELD(scaled_setting.value, 0, 0), FIELD(scaled_setting.sub_count, 0, 0),
      FIELD(mrv6_layer_mask, 0, 0), FIELD(rot_cx, 0, 0), FIELD(rot_cy, 0, 0),
      FIELD(angle, 0, 0), FIELD(scale_x, 0, 0), FIELD(scale_y, 0, 0), FIELD(muki, 0, 0), FIELD(muki_req, 0, 0),
      FIELD(last_stick, 0, 0), FIELD(turn_wait, 0, 0), FIELD(work_byte_17, 0, 0), FIELD(work_byte_18, 0, 0),
      FIELD(guard_plus, 0, 0), FIELD(line_prim == nullptr, 1, 1), FIELD(work_word_4 == nullptr, 1, 1),
      FIELD(frame == nullptr, 1, 1), FIELD(work_word_5 == nullptr, 1, 1), FIELD(player == nullptr, 1, 1),
      FIELD(pattern_data == nullptr, 1, 1), FIELD(work_word_6, 0, 0), ARRAY(work_byte_19, 0, 0),
      FIELD(frame_step_count, 0, 0), FIELD(frame_update_calls, 0, 0), ARRAY(mv_unique, 0, 0), FIELD(move.name.size(), 0, 0),
      FIELD(move.damage_rate, 100, 100), FIELD(move.kind, 0, 0), FIELD(move.priority, 0, 0),
      FIELD(next_move.name.size(), 0, 0), FIELD(next_move.damage_rate, 100, 100),
      FIELD(last_move.name.size(), 0, 0), FIELD(last_move.damage_rate, 100, 100), ARRAY(last_move.move_codes, 0, 0),
      FIELD(last_move.kind, 0, 0), ARRAY(cancel_cache, 0, 0), FIELD(hit_check_mv_flag, 0, 0),
      FIELD(tuto_mv_flag, 0, 0), FIELD(recover_mv_flags, 0, 0), FIELD(other_palette, 0, 0),
      FIELD(palette_slot, 0, 0), FIELD(work_word_7, 0, 0), FIELD(ext_effect_draw, 0, 1),
      FIELD(cmd_unique_id, 0, 0),
  };
}
// The test files of this folder compile together (a unity build).
#undef FIELD
#undef ARRAY

// Gives every field a value other than its reset value.
void Dirty(CHARA_DATA& c) {
  c.player_no = 3;
  c.work_byte_1 = c.control_kind = c.work_byte_2 = 1;
  c.object_type = 4;
  c.work_byte_3 = 1;
  c.control_type = 2;
  c.work_byte_4 = c.work_byte_5 = 1;
  c.anim.pattern = 5;
  c.anim.frame = 2;
  c.atk_rect_on = c.kurai_rect_on = 1;
  c.pos_x = c.pos_y = c.pos_z = 100;
  c.ofs_x = c.ofs_y = 3;
  c.obj_flag_byte = c.work_byte_6 = 1;
  c.object_flags = c.proc_flags = c.exist_level = 7;
  c.tobi_end = 1;
  c.hp = c.hp_source = c.hp_regen_wait = 50;
  c.low_life = c.work_byte_7 = 1;
  c.cam_shift_x = c.cam_shift_y = 9;
  for (CHARA_VECTOR_SET* v : {&c.vec, &c.vec_b, &c.vec_c, &c.vec_d, &c.vec_e})
    for (int32_t& w : v->words) w = 6;
  c.work_word_1 = c.work_word_2 = c.work_word_3 = 8;
  c.bound_rec_a.active = c.bound_rec_b.active = 1;
  // One changed word per record is enough, since ARRAY compares each element with the first. If
  // Reset left words[2] at 4 beside a words[0] of 0, the row would read -12345 instead of 0.
  c.bound_rec_a.words[2] = c.bound_rec_b.words[3] = 4;
  c.vector_max_x = 5;
  c.hit_status = c.hit_status_last = 0x2000;
  c.work_short_1 = 1;
  c.sp_prio = 3;
  c.work_short_2 = 1;
  c.cmd_long_delay = c.cmd_short_delay = c.work_byte_8 = 1;
  c.hit_stop = c.hit_shake = 4;
  c.hit_stop_state = c.blast_ng = c.guard_state = c.guard_work2 = c.guard_sp = c.guard_sp_success = 1;
  c.vguard_time = c.shake_level = c.out_flag = c.wall_count = c.capture_count = c.hit_limit_cancel = 1;
  c.work_byte_9 = c.grv_convert_count = c.work_byte_10 = c.attack_active = c.attack_active2 = c.attack_active3 = 1;
  c.attack_serial = 12;
  c.skill_lv = 2;
  c.counter_hit = 1;
  // sizeof gives the full length here because the member is an array; if it became a pointer, this
  // would fill only as many bytes as a pointer has.
  std::memset(c.work_byte_11, 1, sizeof c.work_byte_11);
  c.muteki_dage = c.muteki_nage = c.muteki_dageX = c.muteki_nageX = 1;
  c.dash_state = c.work_short_3 = 1;
  c.work_byte_12 = 1;
  c.state_code = 3;
  c.work_short_4 = 1;
  std::memset(c.work_byte_13, 1, sizeof c.work_byte_13);
  c.ukemi_time = c.work_short_5 = 2;
  c.recover_timing = 1;
  std::memset(c.work_byte_14, 1, sizeof c.work_byte_14);
  c.hosei_min = c.hosei_base_min = 30;
  for (int32_t& w : c.guard_rec.words) w = 1;
  for (int32_t& w : c.capture_rec.words) w = 1;
  std::memset(c.work_byte_15, 1, sizeof c.work_byte_15);
  for (int32_t& w : c.work_list_a) w = 1;
  for (int32_t& w : c.work_list_b) w = 1;
  for (int16_t& w : c.start_correct) w = 1;
  c.flash_color = 5;
  c.flash_time = c.flash_left = c.flash_intime = 1;
  c.flash_type = 1;
  c.color = 0x80FF0000u;
  c.color_time = c.color_left = c.color_intime = 1;
  c.color_type = 1;
  c.hit_rect_count = 2;
  // A coordinate in one rectangle and a pointer in another, so a reset that stopped after the
  // first rectangle would show.
  c.hit_rects[1].left = 5;
  c.hit_rects[0].attacker = &c;
  for (int32_t& w : c.work_c) w = 1;
  // The record's own address serves as a non-null pointer that cannot dangle while the record
  // lives.
  c.last_damage_chara = c.last_catch_chara = c.last_hit_chara = c.capture_chara = &c;
  c.attack_hit_x = c.attack_hit_y = 3;
  c.capture_flag = 1;
  c.root = &c;
  // The dirty value is 0 here, because Reset is expected to set this flag to 1.
  c.root_flag = 0;
  c.stop_id = 4;
  // 7 is neither of the two reset values, 0 and 255, so all sixteen bytes have to be rewritten.
  std::memset(c.input_a, 7, 16);
  std::memset(c.input_b, 7, 16);
  c.side = 1;
  c.work_byte_16 = 1;
  c.object_id = 6;
  // no_hosei_hit_flag is left out of this list: Reset keeps it, as a separate test checks.
  for (CHARA_TIMED_FLAG* t :
       {&c.moveable, &c.moveable_ex, &c.as_status, &c.as_pos_status, &c.as_flags, &c.atk_guard_flag,
        &c.hit_check_flag, &c.hit_check_flag2, &c.capture_hit_flag, &c.no_hosei_flag, &c.no_ukemi_time_limit,
        &c.hp_source_dam_mode, &c.virtual_guard, &c.alive_flag, &c.counter_hit_flag, &c.partner_flag,
        &c.force_ukemi_time_limit, &c.super_armor, &c.chip_dam_status, &c.no_bound_correct, &c.kasanari_value,
        &c.draw_alpha, &c.vs_value, &c.vs_atk_value, &c.vs_def_value, &c.inv_atk_flag, &c.inv_def_flag,
        &c.sousai_flag}) {
    *t = CHARA_TIMED_FLAG{1, 2, 0x80, 30};
  }
  c.grv_limit = c.grv_limit2 = 1;
  c.timed_mask = 0x80000000u;
  c.atk_catch.kind = 1;
  c.atk_catch.value = 2;
  c.atk_catch.mode = 3;
  c.atk_catch.time = 4;
  c.atk_catch.words[1] = 5;
  c.mrv6_layer_mask = 1;
  c.rot_cx = c.rot_cy = 3;
  c.angle = 2500;
  c.scale_x = c.scale_y = 1.0f;
  c.muki = c.muki_req = c.last_stick = 1;
  c.turn_wait = 200;
  c.work_byte_17 = c.work_byte_18 = c.guard_plus = 1;
  // The record holds the only pointer to this object, so calling Dirty twice without a Reset
  // between would lose the first one. The table expects the pointer to be null after Reset.
  c.line_prim = new CBtlLinePrim;
  c.work_word_6 = 3;
  std::memset(c.work_byte_19, 1, sizeof c.work_byte_19);
  c.frame_step_count = 1;
  c.frame_update_calls = 2;
  for (int32_t& w : c.mv_unique) w = 1;
  c.move.name = "Mv_Attack";
  c.move.damage_rate = 50;
  c.move.kind = 4;
  c.move.priority = 3;
  c.next_move.name = "Mv_Next";
  c.next_move.damage_rate = 60;
  c.last_move.name = "Mv_Last";
  c.last_move.damage_rate = 70;
  c.last_move.kind = 2;
  for (int32_t& w : c.last_move.move_codes) w = 1;
  std::memset(c.cancel_cache, 1, sizeof c.cancel_cache);
  c.hit_check_mv_flag = c.tuto_mv_flag = c.recover_mv_flags = 1;
  c.other_palette = c.palette_slot = 2;
  c.work_word_7 = 1;
  // Zero is the changed value here as well, since the reset value is 1.
  c.ext_effect_draw = 0;
  c.cmd_unique_id = 9;
}

// Picks the column by after_reset and goes through the whole table. EXPECT does not stop at a
// mismatch, so one run names all the fields that are off, each with the text in what.
void ExpectFields(const CHARA_DATA& c, bool after_reset, const char* what) {
  for (const FieldCase& f : BaseFieldCases()) {
    EXPECT_EQ(f.get(c), after_reset ? f.after_reset : f.after_construction) << what << ": " << f.name;
  }
}

TEST(CharaDataTest, FreshRecordHasEveryInitialValue) {
  AbsentChara c;
  ExpectFields(c, false, "construction");
  TIMED(no_hosei_hit_flag);  // also zero at construction
  EXPECT_EQ(c.no_hosei_hit_flag.time, 0);
}

TEST(CharaDataTest, ResetRestoresEveryValue) {
  AbsentChara c;
  Dirty(c);
  // The number must be 7, because the object_no row has it as its reset value.
  c.Reset(7);
  ExpectFields(c, true, "reset");
}

TEST(CharaDataTest, FightersAndEffectsShareTheBaseValues) {
  auto* p = new PLAYER_DATA;
  auto* e = new PL_EFFECT;
  ExpectFields(*p, false, "PLAYER_DATA");
  ExpectFields(*e, false, "PL_EFFECT");
  Dirty(*p);
  Dirty(*e);
  p->Reset(7);
  // An effect's reset also takes the battle state, which it needs to take itself out of the effect
  // list; a fighter's takes the number alone.
  e->Reset(battle::BtlState(), 7);
  ExpectFields(*p, true, "PLAYER_DATA reset");
  // An effect's reset makes it type 1.
  EXPECT_EQ(e->object_type, 1);
  // Put back to the base value by hand, so that the shared table, whose object_type row expects 0,
  // can check all the other fields.
  e->object_type = 0;
  ExpectFields(*e, true, "PL_EFFECT reset");
  delete p;
  delete e;
}

TEST(CharaDataTest, NoHoseiHitFlagOutlivesReset) {
  AbsentChara c;
  c.no_hosei_hit_flag = CHARA_TIMED_FLAG{1, 0, 0, 9999};
  // The same content goes into a neighbouring flag, so the test shows that surviving Reset is
  // special to the one field and not a rule for timed flags.
  c.no_hosei_flag = CHARA_TIMED_FLAG{1, 0, 0, 9999};
  c.Reset(0);
  EXPECT_EQ(c.no_hosei_hit_flag.time, 9999);
  EXPECT_EQ(c.no_hosei_hit_flag.value, 1);
  EXPECT_EQ(c.no_hosei_flag.time, 0);
}

TEST(CharaDataTest, ResetUnlinksChildrenAndCopiesGaugeStartValues) {
  PLAYER_DATA fighter;
  // Allocated here and not deleted here: the fighter record owns its status.
  fighter.status = new CHARA_STATUS;
  CharaStatus_InitDefaults(fighter.status);
  // Words 20 and 28 both default to 100. Other numbers are put in, so that a value copied from the
  // status can be told from a constant.
  fighter.status->words[20] = 120;
  fighter.status->words[28] = 77;
  AbsentChara obj, child;
  obj.player = &fighter;
  // The link between parent and child is kept in three places, the child's parent, the parent's
  // list and its count, and all three are set by hand here.
  child.parent = &obj;
  obj.my_objects.push_back(&child);
  obj.my_object_count = 1;
  // Reset has to read the gauge values through player before it clears that link. In the other
  // order the gauge would end with the 10000 a record without a fighter gets.
  obj.Reset(250);
  EXPECT_EQ(child.parent, nullptr);
  EXPECT_TRUE(obj.my_objects.empty());
  EXPECT_EQ(obj.sp_gauge.gain_rate, 120);
  // 20000, 100 and 90 are the defaults of status words 21, 22 and 23, which this test leaves as
  // they were filled in.
  EXPECT_EQ(obj.sp_gauge.maximum, 20000);
  EXPECT_EQ(obj.sp_gauge.rate_a, 100);
  EXPECT_EQ(obj.sp_gauge.rate_b, 90);
  EXPECT_EQ(obj.sp_gauge.factor_3, 77);
  EXPECT_EQ(obj.player, nullptr);  // the reset ends by dropping the fighter link
}

TEST(CharaDataTest, VirtualOperationsByKind) {
  AbsentChara c;
  auto* p = new PLAYER_DATA;
  auto* e = new PL_EFFECT;
  struct Case { CHARA_DATA* obj; int32_t kind; bool self; };
  for (const Case& k : {Case{&c, 0, false}, Case{p, 1, true}, Case{e, 2, true}}) {
    EXPECT_EQ(k.obj->GetObjectKind(), k.kind);
    // The base record gives null for itself; the fighter and the effect give their own address.
    EXPECT_EQ(k.obj->GetSelf(), k.self ? k.obj : nullptr);
    // No root has been set yet, and an object without one counts as its own root.
    EXPECT_EQ(k.obj->GetRoot(), k.obj);
    // Starts with erase set to 1 and handled at 0. None of the three has a frame condition that
    // would ask for erasing.
    CharaEraseEvent ev{1, 0};
    EXPECT_EQ(k.obj->CheckEraseByEvent(battle::BtlState(), &ev), 0);
  }
  // The base IsExist does not go by GetExist, which returns 0 for this type. A fighter's answer
  // follows its exist member, as the next lines show.
  EXPECT_EQ(c.IsExist(), 1);
  EXPECT_EQ(p->IsExist(), 0);
  p->exist = 1;
  EXPECT_EQ(p->IsExist(), 1);
  EXPECT_EQ(p->GetExist(), 1);
  e->root = p;
  EXPECT_EQ(e->GetRoot(), p);

  const int32_t pos[2] = {128, -64};
  // Filled with 9, so that the 0 read back proves GetStartPos wrote to it.
  int32_t out[2] = {9, 9};
  // The base record does not keep a start position: it takes the call and still reports 0. A
  // fighter stores both coordinates, signs included.
  c.SetStartPos(pos);
  c.GetStartPos(out);
  EXPECT_EQ(out[0], 0);
  p->SetStartPos(pos);
  p->GetStartPos(out);
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[1], -64);
  p->ClearStartPos();
  p->GetStartPos(out);
  EXPECT_EQ(out[0], 0);

  // Slot 9: the fighter's own status, or the owning fighter's.
  p->status = new CHARA_STATUS;
  EXPECT_EQ(p->GetStatus(), p->status);
  c.player = p;
  EXPECT_EQ(c.GetStatus(), p->status);
  // The effect has the fighter as its root but no player link, so this null shows that the status
  // is looked up through player and not through root.
  EXPECT_EQ(e->GetStatus(), nullptr);
  delete p;
  delete e;
}

TEST(CharaDataTest, PlayerDataInitialValuesAndReset) {
  auto* p = new PLAYER_DATA;
  // Run after construction and again after Reset, so both must lead to the same state. It takes
  // the record by reference, because self_a and after_image.owner are compared with the address of
  // the record itself.
  auto check = [](const PLAYER_DATA& x, const char* what) {
    EXPECT_EQ(x.exist, 0) << what;
    EXPECT_EQ(x.player_flags, 0) << what;
    EXPECT_EQ(x.pair_state, 0) << what;
    EXPECT_EQ(x.pair_companion, 0) << what;
    EXPECT_EQ(x.combo_limit_level, -1) << what;
    EXPECT_EQ(x.pwork_3[0], 0) << what;
    EXPECT_EQ(x.pwork_3[3], -1) << what;
    EXPECT_EQ(x.pwork_3[4], 0) << what;
    EXPECT_EQ(x.after_image.type, -1) << what;
    EXPECT_EQ(x.after_image.colour, 0xFFFFFFFFu) << what;
    EXPECT_EQ(x.after_image.count, 0) << what;
    EXPECT_TRUE(x.after_image.entries.empty()) << what;
    EXPECT_EQ(x.after_image.delay, 0) << what;
    EXPECT_EQ(x.after_image.blend, 0) << what;
    EXPECT_EQ(x.after_image.range, 0) << what;
    // The list keeps its 120 entries through Reset; their contents are cleared, but it is not
    // emptied.
    EXPECT_EQ(x.input_history.entries.size(), 120u) << what;
    EXPECT_EQ(x.input_history.index, 0) << what;
    EXPECT_EQ(x.input_history.count, 0) << what;
    EXPECT_EQ(x.train_a.words[0], -1) << what;
    EXPECT_EQ(x.train_a.words[10], -1) << what;
    EXPECT_EQ(x.train_b.words[9], 0) << what;
    EXPECT_EQ(x.train_b.words[20], 0) << what;
    EXPECT_EQ(x.pos_buffer_flag, 1) << what;
    EXPECT_EQ(x.se_type, -1) << what;
    EXPECT_EQ(x.se_flag, 0) << what;
    EXPECT_EQ(x.message_count, 0) << what;
    EXPECT_EQ(x.message_texts[0][0], '\0') << what;
    EXPECT_EQ(x.reverse_correct, 0) << what;
    EXPECT_EQ(x.hold_combo_a, 0) << what;
    // The record points at itself, so a bytewise copy would still point at the original.
    EXPECT_EQ(x.self_a, &x) << what;
    EXPECT_EQ(x.after_image.owner, &x) << what;
    EXPECT_TRUE(x.skill_str.items.empty()) << what;
    EXPECT_EQ(x.script_values[63], 0) << what;
    EXPECT_EQ(x.pwork_2[31], 0) << what;
    EXPECT_EQ(x.ko_state[0], 0) << what;
    EXPECT_EQ(x.hit_status_bf.isMoveable, 0) << what;
    EXPECT_EQ(x.mv_status_bf.MvCount, 0) << what;
  };
  check(*p, "construction");
  // Room is reserved while the lists stay empty, as the checks above require. Adding up to 32
  // strings or 60 trail entries therefore does not reallocate.
  EXPECT_GE(p->skill_str.items.capacity(), 32u);
  EXPECT_GE(p->after_image.entries.capacity(), 60u);
  p->exist = 1;
  p->pair_state = 1;
  p->pair_companion = 16;
  p->combo_limit_level = 4;
  p->pwork_3[3] = 5;
  p->after_image.type = 3;
  p->after_image.colour = 5;
  p->after_image.count = 9;
  p->after_image.delay = 2;  // a lunge's trail, left on when the battle ended
  p->after_image.blend = 1;
  p->after_image.range = 8;
  p->after_image.entries.resize(4);
  p->input_history.index = 7;
  p->input_history.count = 2;
  // An entry away from both ends, so clearing only the first entry or the one at index would not
  // be enough.
  p->input_history.entries[50].words[3] = 8;
  p->train_a.words[0] = 4;
  p->pos_buffer_flag = 0;
  p->se_type = 3;
  p->message_count = 1;
  std::strcpy(p->message_texts[0], "hello");
  p->reverse_correct = 500;
  p->hold_combo_a = 1;
  p->skill_str.items.push_back("x");
  p->script_values[63] = 1;
  p->pwork_2[31] = 1;
  p->ko_state[0] = 1;
  p->hit_status_bf.isMoveable = 1;
  p->mv_status_bf.MvCount = 4;
  // Reset must work on the table in place: the records stay, with their number, while step_word
  // and the cooldown go to 0.
  p->cmd_table = std::make_unique<CmdCheckTable>();
  p->cmd_table->step_word = 5;
  p->cmd_table->records.resize(3);
  p->cmd_table->records[1].cooldown = 1;
  p->cmd_table->records[1].number = 42;
  p->Reset(0);
  check(*p, "reset");
  EXPECT_EQ(p->input_history.entries[50].words[3], 0);
  EXPECT_EQ(p->cmd_table->step_word, 0);
  EXPECT_EQ(p->cmd_table->records[1].cooldown, 0);
  // The number says which command the record is for, so losing it in Reset would break the table
  // for the next round.
  EXPECT_EQ(p->cmd_table->records[1].number, 42);
  delete p;
}

TEST(CharaDataTest, InputHistoryClearCommandMarksTheFirstEntry) {
  InputHistory h;
  // ClearCommand writes to entry 0, so the list needs its entries before the call.
  h.entries.resize(InputHistory::kEntries);
  h.index = 5;
  h.count = 3;
  h.entries[0].words[1] = 9;
  h.entries[1].words[1] = 9;
  // Only entry 0 is rewritten: its first word becomes the mark 123456 and its second goes from 9
  // to 0. Entry 1 keeps its 9, which does no harm as the index and the count are back at 0. This
  // is cheaper than the full clear that Reset does.
  h.ClearCommand();
  EXPECT_EQ(h.index, 0);
  EXPECT_EQ(h.count, 0);
  EXPECT_EQ(h.entries[0].words[0], 123456);
  EXPECT_EQ(h.entries[0].words[1], 0);
  EXPECT_EQ(h.entries[1].words[1], 9);
}

TEST(CharaDataTest, ReleaseAllFreesWhatTheFighterOwns) {
  // Under the address sanitizer a leak or double free shows here.
  auto* p = new PLAYER_DATA;
  // Each object made with new here passes to the fighter, and the test deletes none of them
  // itself.
  p->status = new CHARA_STATUS;
  p->cmd_table = std::make_unique<CmdCheckTable>();
  p->owned_obj = new CBtlOwnedObject;
  p->pc_gauge = new CBtlPCGauge_Base;
  p->extra_obj = new CBtlOwnedObject;
  // A local object, so freeing it would be an error. ReleaseAll has to cut the link on both sides,
  // p->aura and aura.owner, and leave the record alone.
  PcAuraEffect aura;
  aura.owner = p;
  p->aura = &aura;
  p->line_prim = new CBtlLinePrim;
  p->exist = 1;
  p->ReleaseAll();
  EXPECT_EQ(p->status, nullptr);
  EXPECT_EQ(p->aura, nullptr);  // the record is one of the four: let go, not freed
  EXPECT_EQ(aura.owner, nullptr);
  EXPECT_EQ(p->pc_gauge, nullptr);
  EXPECT_EQ(p->line_prim, nullptr);
  EXPECT_EQ(p->exist, 0);
  // The fighter can be filled again after ReleaseAll, since the pointers it freed were set to
  // null.
  p->status = new CHARA_STATUS;
  p->aura = &aura;
  p->ReleaseOwned();
  EXPECT_EQ(p->status, nullptr);
  EXPECT_NE(p->aura, nullptr);  // the aura goes with ReleaseAll only
  // Unlinked by hand before the delete, because ReleaseOwned left the pointer in place and the
  // record is not the fighter's to free.
  p->aura = nullptr;
  delete p;
}

TEST(CharaDataTest, StatusDefaults) {
  CHARA_STATUS s;
  // -7 is not a default of any word, so a word that still holds it afterwards was not written.
  for (int32_t& w : s.words) w = -7;
  s.tables[3] = {{1, 2}};
  s.vs_heal_val[0] = 9;
  s.guard_eff_name = "x";
  CharaStatus_InitDefaults(&s);
  struct Case { int word; int32_t want; };
  // Word number and expected value. Where -7 is expected, in words 17, 24 and 25, the function
  // must leave the old content alone, so a caller cannot count on those words being set.
  const Case cases[] = {{0, 0},    {4, 0},     {12, 0},  {16, 0},   {17, -7}, {18, 100}, {19, 100},
                        {20, 100}, {21, 20000}, {22, 100}, {23, 90}, {24, -7}, {25, -7},  {26, 100},
                        {27, 100}, {28, 100},  {29, 0},   {30, 0},   {31, 0},  {32, 100}};
  for (const Case& c : cases) EXPECT_EQ(s.words[c.word], c.want) << "word " << c.word;
  EXPECT_TRUE(s.tables[3].empty());
  // The last row of the table is read, so a loop that ends one row early would show. The first
  // four columns are 100 and the fifth starts again at 0.
  EXPECT_EQ(s.mv_action_param[31][0], 100);
  EXPECT_EQ(s.mv_action_param[31][3], 100);
  EXPECT_EQ(s.mv_action_param[31][4], 0);
  EXPECT_EQ(s.vs_heal_val[0], 1);
  EXPECT_EQ(s.vs_heal_val[1], 2);
  EXPECT_EQ(s.powupd_defense_rate, 100);
  EXPECT_TRUE(s.guard_eff_name.empty());
}

TEST(CharaDataTest, PoolsAndEffectList) {
  // The division gives the element count of each array at compile time. Code that walks the pools
  // relies on these sizes, and the last effect is index 1999.
  EXPECT_EQ(sizeof(BtlState().PlayerData) / sizeof(BtlState().PlayerData[0]), 12u);
  EXPECT_EQ(sizeof(BtlState().PlEffect) / sizeof(BtlState().PlEffect[0]), 2000u);
  EXPECT_EQ(BtlState().PlEffect[1999].exist, 0);
  EXPECT_EQ(BtlState().PlayerDataSpare.self_a, &BtlState().PlayerDataSpare);
  // One effect is linked twice, in slots 3 and 12, with another between them in slot 9. The order
  // matters for the end of the walk below.
  BtlState().EffectList.links[3] = &BtlState().PlEffect[10];
  BtlState().EffectList.links[9] = &BtlState().PlEffect[11];
  BtlState().EffectList.links[12] = &BtlState().PlEffect[10];
  // The cursor holds the slot last returned, so -1 starts the walk before slot 0. Each call skips
  // the empty slots: the first stops at 3, the second at 9.
  int32_t cursor = -1;
  EXPECT_EQ(EffectList_Next(&cursor), &BtlState().PlEffect[10]);
  EXPECT_EQ(EffectList_Next(&cursor), &BtlState().PlEffect[11]);
  BtlState().PlEffect[10].exist = 1;
  // Reset during a walk: the cursor stands at slot 9, and the effect being reset is still linked
  // ahead of it in slot 12.
  BtlState().PlEffect[10].Reset(battle::BtlState(), 300);
  EXPECT_EQ(BtlState().PlEffect[10].exist, 0);
  EXPECT_EQ(BtlState().PlEffect[10].object_no, 300);
  EXPECT_EQ(BtlState().PlEffect[10].object_type, 1);
  EXPECT_EQ(BtlState().EffectList.links[3], nullptr);
  EXPECT_EQ(BtlState().EffectList.links[12], nullptr);
  // Slot 12 was emptied by the Reset, so nothing follows slot 9. Had only the first link been
  // removed, the walk would hand out the ended effect here.
  EXPECT_EQ(EffectList_Next(&cursor), nullptr);
  // The battle state is shared between tests, and slot 9 still links an effect, so the list is
  // emptied for those that follow.
  BtlState().EffectList = EffectList{};
}

TEST(CharaDataTest, EffectErasedByEventOnlyWithAnEnabledKind2Condition) {
  // The conditions are reached from the effect through its pattern list, then the pattern, then
  // the frame. A new effect stands at pattern 0 and frame 0, so this one frame is what it looks
  // at.
  Mrv6Frame f;
  Mrv6Pattern pat;
  pat.frames.push_back(&f);
  Mrv6DataList data;
  data.patterns.push_back(&pat);
  struct Cond { int32_t kind, enabled; };
  struct Case { int32_t erase; std::vector<Cond> conds; bool erased; };
  // Three things must come together: the event asks for erasing, a condition has kind 2, and that
  // condition is enabled. Any non-zero value enables it, as the row with 5 shows, and that row
  // also has a kind 1 condition in front, so the search must go past the first entry.
  const Case cases[] = {{1, {{2, 1}}, true},
                        {0, {{2, 1}}, false},
                        {1, {{2, 0}}, false},
                        {1, {{1, 1}, {3, 1}}, false},
                        {1, {{1, 1}, {2, 5}}, true},
                        {1, {}, false}};
  for (const Case& c : cases) {
    PL_EFFECT e;
    e.anim.patterns = &data;
    e.exist = 1;
    // Any number but 255 would do; 255 is what an ended effect gets, and the change could not be
    // seen.
    e.object_no = 250;
    // Sized in full before any address is taken. The frame stores pointers to these elements, and
    // growing the vector inside the loop could move them and leave those pointers dangling.
    std::vector<Mrv6ConditionBlock> blocks(c.conds.size());
    // The frame is shared by all cases, while the blocks of the case before are already gone, so
    // its old pointers must be dropped first.
    f.conditions.clear();
    for (size_t i = 0; i < c.conds.size(); ++i) {
      blocks[i].kind = c.conds[i].kind;
      blocks[i].params[0] = c.conds[i].enabled;
      f.conditions.push_back(&blocks[i]);
    }
    CharaEraseEvent ev{c.erase, 0};
    // The return value is 0 whether or not the effect was erased; the outcome is in ev.handled.
    EXPECT_EQ(e.CheckEraseByEvent(battle::BtlState(), &ev), 0);
    EXPECT_EQ(ev.handled, c.erased ? 1 : 0);
    EXPECT_EQ(e.exist, c.erased ? 0 : 1);
    // An erased effect is ended: its record is reset to the free number.
    EXPECT_EQ(e.object_no, c.erased ? 255 : 250);
  }
}

}  // namespace
