// The battle objects' images: every field travels, the lossy forms stay as
// documented, and links come back as the same pooled objects.
#include "battle/chara_state_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "battle/objects/chara_ops.h"
#include "battle/battle_state.h"
#include "core/byte_order.h"

using namespace chardata;
using namespace battle;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SaveFighter(const PLAYER_DATA& f) {
  Bytes b(1 << 16);
  BtlStateWriter w(b.data(), b.size());
  EXPECT_GT(PLAYER_DATA_SaveState(w, f), 0u);
  b.resize(w.size());
  return b;
}

// A fighter in play whose records written only while running or moving are
// running, so their fields reach the image. Set-up values outlive
// ReleaseAll (a battle earlier in the process may have left them), so they
// are cleared too.
void MakeRunning(PLAYER_DATA& f) {
  f.setup_applied = 0;
  f.exist = 1;
  f.super_armor.time = 5;
  f.sousai_flag.time = 5;
  f.vec_e.words[0] = 1;
  f.bound_rec_b.active = 1;
  f.atk_catch.time = 5;
}

// Each case sets one field of the source fighter and reads it from the copy.
struct ImageFieldCase {
  const char* name;
  void (*set)(PLAYER_DATA&);
  int64_t (*get)(const PLAYER_DATA&);
};

#define FIELD(expr, v) \
  ImageFieldCase { #expr, [](PLAYER_DATA& f) { f.expr = v; }, [](const PLAYER_DATA& f) { return static_cast<int64_t>(f.expr); } }

const ImageFieldCase kFields[] = {
    FIELD(player_no, 3), FIELD(control_kind, 1), FIELD(control_type, -5), FIELD(pos_x, 123456), FIELD(pos_y, -77),
    FIELD(pos_z, 9), FIELD(ofs_x, 11), FIELD(ofs_y, 12), FIELD(tobi_end, 400), FIELD(hp, 8000), FIELD(hp_source, 7000),
    FIELD(hp_regen_wait, 30), FIELD(low_life, 1), FIELD(cam_shift_x, 5), FIELD(work_word_1, 6), FIELD(vector_max_x, -3),
    FIELD(hit_status, 0x80000001u), FIELD(hit_status_last, 0x40u), FIELD(sp_prio, 2), FIELD(cmd_long_delay, 4),
    FIELD(hit_stop, 8), FIELD(hit_shake, 9), FIELD(guard_sp, 2), FIELD(wall_count, 3), FIELD(attack_active3, 1),
    FIELD(attack_serial, 77), FIELD(skill_lv, 2), FIELD(counter_hit, 1), FIELD(work_byte_11[2], 5),
    FIELD(muteki_nageX, 1), FIELD(dash_state, 3), FIELD(state_code, -2), FIELD(work_byte_13[0], 6),
    FIELD(bound_eff_no, 3), FIELD(bound_eff_count, 44), FIELD(ko_cry_queued, 1),
    FIELD(work_byte_13[4], 7), FIELD(ukemi_time, 20), FIELD(hosei_base_min, 50), FIELD(work_byte_15[10], 1),
    FIELD(work_list_a[9], 99), FIELD(work_list_b[0], 98), FIELD(start_correct[4], 70), FIELD(pending_proration[1], -2), FIELD(capture_flag, 1),
    FIELD(root_flag, 2), FIELD(stop_id, 321), FIELD(side, 1), FIELD(object_id, 4444), FIELD(grv_limit2, 1),
    FIELD(rot_cx, 1), FIELD(angle, 2500), FIELD(muki, 1), FIELD(guard_plus, 2), FIELD(work_word_6, 66),
    FIELD(work_byte_19[19], 19), FIELD(frame_step_count, 2), FIELD(mv_unique[5], 55), FIELD(cancel_cache[5], 255),
    FIELD(cmd_unique_id, 17), FIELD(ext_effect_draw, 0), FIELD(object_no, 2), FIELD(object_type, 1),
    FIELD(obj_flag_byte, 4), FIELD(guard_rec.words[12], 12), FIELD(capture_rec.words[0], 1), FIELD(work_word_3, 3),
    FIELD(vec_e.words[3], 256), FIELD(vec_e.words[5], 6), FIELD(object_flags, 0x100u), FIELD(exist_level, 2),
    FIELD(super_armor.value, 300), FIELD(super_armor.time, 9999), FIELD(no_bound_correct.time, 1),
    FIELD(sousai_flag.value2, -9), FIELD(sousai_flag.time, 4), FIELD(mrv6_layer_mask, 3), FIELD(timed_mask, 0xFFu),
    FIELD(hit_rect_count, 1), FIELD(hit_rects[7].bottom, 40), FIELD(attack_hit_y, -10), FIELD(move.kind, 4),
    FIELD(next_move.priority, 10), FIELD(last_move.damage_rate, 60), FIELD(anim.ticks, 64), FIELD(sp_gauge.countdown_2, 5),
    FIELD(sp_gauge.bound_byte, 1), FIELD(flash_color, 0xFF00FF00u), FIELD(color_type, 2), FIELD(my_object_count, 3),
    FIELD(atk_catch.kind, 4), FIELD(atk_catch.time, 12), FIELD(atk_catch.words[1], 8), FIELD(bound_rec_b.active, 1),
    FIELD(bound_rec_b.words[3], 3), FIELD(work_c[2], 2), FIELD(player_flags, 0x4), FIELD(pwork_1, 1),
    FIELD(vec_hit_flag, 1), FIELD(air_skill[1], 2), FIELD(cancel_shield_timing, 3), FIELD(script_values[63], 63),
    FIELD(se_flag, 1), FIELD(armor_off, 1), FIELD(pos_buffer_flag, 0), FIELD(fervor_mode, 2), FIELD(pwork_3[4], 4),
    FIELD(start_pos[1], 5), FIELD(after_image.range, 3), FIELD(after_image.count, 40),
    FIELD(after_image.colour, 0x80FF0000u), FIELD(after_image.type, 1), FIELD(pwork_5, 5), FIELD(round_move_flags, 6),
    FIELD(ko_state[3], 3), FIELD(input_history.index, 44), FIELD(input_history.count, 45),
    FIELD(input_history.entries[119].words[7], 7), FIELD(train_b.words[20], 20), FIELD(pwork_2[31], 31),
    FIELD(combo_limit_level, 2), FIELD(mv_status_bf.CharaNo, 7), FIELD(mv_status_bf.MvCountFrame, 70000), FIELD(mv_status_bf.Param3, 255),
    FIELD(hit_status_bf.Type, 22), FIELD(hit_status_bf.isMoveable, 6), FIELD(message_count, 1),
    FIELD(message_texts[1][63], 'x'), FIELD(speed_word, 64), FIELD(colour_no, 3), FIELD(status_bytes[2], 2),
    FIELD(record_word, 8), FIELD(setup_applied, 1), FIELD(fireball_limit[9], 0xFE), FIELD(user_params[15], -15),
    FIELD(cmd_state.input_lock, 1), FIELD(cmd_state.sp_command_flags[1], 3), FIELD(cmd_state.combo_limit_bits[31], 0x80000000u),
    FIELD(cmd_state.combo_limit_last, 1023), FIELD(cmd_state.facing_changed, 1), FIELD(attack_hit_count, 321), FIELD(throw_box_x, -14),
    FIELD(throw_box_y, -116), FIELD(bound_capture, 1), FIELD(draw_type, 3), FIELD(talk.elapsed, 9),
    FIELD(talk.anchored, 1), FIELD(talk.x, -40), FIELD(talk.y, 30), FIELD(talk.time, 90), FIELD(talk.remaining, 80),
    FIELD(talk.delay, 3), FIELD(talk.flags, 3), FIELD(talk.text[126], 'z'), FIELD(pair_record.words[1], -8),
    FIELD(held_ramp.value, 12), FIELD(held_ramp.sub_count, 7), FIELD(scaled_setting.value, 44),
    FIELD(scaled_setting.sub_count, 2), FIELD(pair_state, 1), FIELD(pair_companion, 16),
    FIELD(vec_saved.words[3], 33), FIELD(vec_brake.words[1], -7), FIELD(brake_counts[1], 2), FIELD(std_bytes[1], 9),
    FIELD(display_switch, 1), FIELD(byte_counter, 200),
};
// The test files of this folder compile together (a unity build).
#undef FIELD

TEST(CharaStateImageTest, EveryFieldOfAFighterTravels) {
  PLAYER_DATA& source = BtlState().PlayerData[4];
  PLAYER_DATA& copy = BtlState().PlayerData[5];
  for (const ImageFieldCase& c : kFields) {
    SCOPED_TRACE(c.name);
    source.ReleaseAll();
    copy.ReleaseAll();
    copy.setup_applied = 0;
    MakeRunning(source);
    c.set(source);
    ASSERT_NE(c.get(source), c.get(copy)) << "the case does not change the field";
    const Bytes image = SaveFighter(source);
    BtlStateReader r(image.data(), image.size());
    ASSERT_EQ(PLAYER_DATA_LoadState(r, &copy), image.size());
    EXPECT_EQ(c.get(copy), c.get(source));
  }
  source.ReleaseAll();
  source.exist = 0;
  copy.ReleaseAll();
  copy.exist = 0;
}

// A record saved into no more room than its image takes goes through the
// checked writer's walk, not the raw cursor's: both give the same bytes,
// the move records' among them.
TEST(CharaStateImageTest, TheCheckedAndTheRawWalksWriteTheSameBytes) {
  PLAYER_DATA& f = BtlState().PlayerData[4];
  f.ReleaseAll();
  f.exist = 1;
  f.move.name = "Mv_Attack_A";
  f.move.kind = 3;
  f.move.move_codes[7] = -2;
  f.move.damage_rate = 80;
  f.next_move.name = "Mv_Neutral";
  f.next_move.finalize_code = 9;
  f.last_move.name = "Mv_Jump";
  f.last_move.spark_disable_move = 1;
  f.last_move.move_codes[0] = 12;
  f.pos_x = -1234;
  f.super_armor.time = 4;
  const Bytes roomy = SaveFighter(f);
  Bytes tight(roomy.size());
  BtlStateWriter w(tight.data(), tight.size());
  ASSERT_EQ(PLAYER_DATA_SaveState(w, f), roomy.size());
  EXPECT_EQ(tight, roomy);
  // One byte short: the checked walk fails the save.
  BtlStateWriter short_by_one(tight.data(), tight.size() - 1);
  EXPECT_EQ(PLAYER_DATA_SaveState(short_by_one, f), 0u);
  f.ReleaseAll();
  f.exist = 0;
}

// Every field of the table set at once, with links to fighters and to
// effects at both ends of the pool: the roomy save (which may build the
// fixed part by whole-line shuffles where the processor has them) and the
// tight one (the checked walk, field by field) give the same bytes.
TEST(CharaStateImageTest, EveryFieldAtOnceGivesTheSameBytesOnEveryPath) {
  PLAYER_DATA& f = BtlState().PlayerData[4];
  f.ReleaseAll();
  MakeRunning(f);
  for (const ImageFieldCase& c : kFields) c.set(f);
  f.last_damage_chara = &BtlState().PlayerData[2];
  f.last_hit_chara = &BtlState().PlEffect[0];
  f.capture_chara = &BtlState().PlEffect[kPlEffectCount - 1];
  f.owner = &BtlState().PlayerData[0];
  f.root = &BtlState().PlEffect[17];
  f.player = &BtlState().PlayerData[1];
  f.opponent = &BtlState().PlayerData[3];
  f.scale_x = -1.5f;
  f.scale_y = 0.25f;
  const Bytes roomy = SaveFighter(f);
  Bytes tight(roomy.size());
  BtlStateWriter w(tight.data(), tight.size());
  ASSERT_EQ(PLAYER_DATA_SaveState(w, f), roomy.size());
  EXPECT_EQ(tight, roomy);
  // The roomy save again, over junk: a byte that no path writes shows.
  Bytes junk(roomy.size() + 4096, 0xA5);
  BtlStateWriter junk_writer(junk.data(), junk.size());
  ASSERT_EQ(PLAYER_DATA_SaveState(junk_writer, f), roomy.size());
  junk.resize(roomy.size());
  EXPECT_EQ(junk, roomy);
  BtlStateReader r(roomy.data(), roomy.size());
  PLAYER_DATA& copy = BtlState().PlayerData[5];
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &copy), roomy.size());
  EXPECT_EQ(copy.capture_chara, &BtlState().PlEffect[kPlEffectCount - 1]);
  EXPECT_EQ(copy.player, &BtlState().PlayerData[1]);
  EXPECT_EQ(copy.scale_y, 0.25f);
  // A link to no pooled object fails the save on either path.
  const auto stray = std::make_unique<PL_EFFECT>();
  f.last_catch_chara = stray.get();
  Bytes room(roomy.size() + 64);
  BtlStateWriter roomy_writer(room.data(), room.size());
  EXPECT_EQ(PLAYER_DATA_SaveState(roomy_writer, f), 0u);
  BtlStateWriter tight_writer(tight.data(), tight.size());
  EXPECT_EQ(PLAYER_DATA_SaveState(tight_writer, f), 0u);
  f.last_catch_chara = nullptr;
  f.ReleaseAll();
  f.exist = 0;
  copy.ReleaseAll();
  copy.exist = 0;
}

// An object's image is the same wherever in a line of memory the object
// starts: the roomy save (which may shuffle whole lines, with a plan for
// each place an object may start) gives the tight save's bytes at every one
// of them.
TEST(CharaStateImageTest, AnObjectAnywhereInALineGivesTheSameBytes) {
  alignas(64) static unsigned char room[sizeof(PL_EFFECT) + 64];
  Bytes first;
  for (size_t start = 0; start < 64; start += 8) {
    auto* e = new (room + start) PL_EFFECT();
    e->pos_x = 0x01020304;
    e->hp = -77;
    e->scale_x = 0.75f;
    e->attack_serial = 0x1234;
    e->tobi_end = 0xBEEF;
    for (int k = 0; k < 10; ++k) e->work_list_a[k] = k * 0x01010101 + 5;
    for (int k = 0; k < 16; ++k) e->user_params[k] = -k * 0x00FF00FF;
    for (uint8_t& b : e->work_byte_19) b = static_cast<uint8_t>(&b - e->work_byte_19 + 0x40);
    for (int32_t& w : e->mv_unique) w = static_cast<int32_t>(&w - e->mv_unique) * 0x10203;
    e->guard_rec.words[12] = 0x7F6E5D4C;
    e->work_word_3 = 99;
    // Over junk: a byte that no path writes shows.
    Bytes roomy(1 << 16, 0xA5);
    BtlStateWriter rw(roomy.data(), roomy.size());
    const size_t size = CHARA_DATA_SaveState(rw, *e);
    ASSERT_GT(size, 0u) << start;
    roomy.resize(size);
    Bytes tight(size);
    BtlStateWriter tw(tight.data(), tight.size());
    ASSERT_EQ(CHARA_DATA_SaveState(tw, *e), size) << start;
    EXPECT_EQ(roomy, tight) << "object " << start << " bytes into a line";
    if (first.empty()) first = roomy;
    EXPECT_EQ(roomy, first) << start;
    e->~PL_EFFECT();
  }
}

// The shapes the raw save writes in line, each beside the checked walk's
// bytes (the roomy save over junk, so a byte no path writes shows): move
// names of every short length and past them, every timed record clear or
// one running, links to the last fighter and to the spare one, hit entries
// with and without an attacker, and a play state whose pattern table is, or
// is not, the object's own.
TEST(CharaStateImageTest, TheInLineFormsGiveTheCheckedWalksBytes) {
  alignas(64) static unsigned char room[sizeof(PL_EFFECT)];
  chardata::Mrv6DataList own;
  chardata::Mrv6DataList other;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
  for (size_t length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40}) {
    for (int timed : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "name length " << length << ", timed " << timed);
      auto* e = new (room) PL_EFFECT();
      e->move.name = letters.substr(0, length);
      e->next_move.name = letters.substr(3, (length + 5) % 18);
      e->last_move.name = letters.substr(1, length / 2);
      if (timed != 0) e->draw_alpha.time = 3;
      e->owner = &BtlState().PlayerData[kPlayerDataCount - 1];
      e->parent = &BtlState().PlayerDataSpare;
      e->root = &BtlState().PlEffect[kPlEffectCount - 1];
      e->pattern_data = &own;
      e->anim.patterns = (length % 2 == 0) ? &own : &other;
      // Hit entries with boxes, and now and then one naming its attacker.
      for (int k = 0; k < 8; ++k) e->hit_rects[k].bottom = static_cast<int32_t>(0x01020304 * k - length);
      if (length % 3 == 0) e->hit_rects[6].attacker = &BtlState().PlayerData[1];
      Bytes roomy(1 << 16, 0xA5);
      BtlStateWriter rw(roomy.data(), roomy.size());
      const size_t size = CHARA_DATA_SaveState(rw, *e);
      ASSERT_GT(size, 0u);
      roomy.resize(size);
      Bytes tight(size);
      BtlStateWriter tw(tight.data(), tight.size());
      ASSERT_EQ(CHARA_DATA_SaveState(tw, *e), size);
      EXPECT_EQ(roomy, tight);
      e->~PL_EFFECT();
    }
  }
  chardata::Mrv6_ForgetTable(&own);
  chardata::Mrv6_ForgetTable(&other);
}

// The command recognition state on its own: the lock byte first, then its
// words big-endian; read back whole, and a fighter's reset clears it.
TEST(CharaStateImageTest, CommandStateImageAndReset) {
  CharaCmdState a;
  a.input_lock = 1;
  a.sp_command_flags[0] = 0x01020304;
  a.combo_limit_bits[0] = 0x80000001u;
  a.combo_limit_bits[31] = 7u;
  a.combo_limit_last = 1023;
  a.facing_changed = 1;
  uint8_t bytes[kCharaCmdStateBytes + 4] = {};
  ASSERT_EQ(CharaCmdState_WriteState(bytes, a), kCharaCmdStateBytes);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[9], 0x80);
  EXPECT_EQ(bytes[kCharaCmdStateBytes], 0) << "nothing past the image";
  CharaCmdState b;
  ASSERT_EQ(CharaCmdState_ReadState(&b, bytes), kCharaCmdStateBytes);
  EXPECT_EQ(b.input_lock, 1);
  EXPECT_EQ(b.sp_command_flags[0], 0x01020304);
  EXPECT_EQ(b.combo_limit_bits[0], 0x80000001u);
  EXPECT_EQ(b.combo_limit_bits[31], 7u);
  EXPECT_EQ(b.combo_limit_last, 1023);
  EXPECT_EQ(b.facing_changed, 1);
  PLAYER_DATA& p = BtlState().PlayerData[6];
  p.cmd_state = a;
  p.Reset(0);
  EXPECT_EQ(p.cmd_state.input_lock, 0);
  EXPECT_EQ(p.cmd_state.combo_limit_bits[0], 0u);
  EXPECT_EQ(p.cmd_state.combo_limit_last, -1);
  EXPECT_EQ(p.cmd_state.facing_changed, 0);
}

TEST(CharaStateImageTest, LinksComeBackAsTheSamePooledObjects) {
  PLAYER_DATA& f = BtlState().PlayerData[6];
  f.ReleaseAll();
  f.exist = 1;
  f.last_hit_chara = &BtlState().PlEffect[1999];
  f.owner = &BtlState().PlayerDataSpare;
  f.player = &BtlState().PlayerData[0];
  f.hit_rects[2].attacker = &BtlState().PlayerData[11];
  f.my_objects = {&BtlState().PlEffect[0], nullptr, &BtlState().PlayerData[1]};
  f.talk.owner = &BtlState().PlayerData[6];
  const Bytes image = SaveFighter(f);
  f.ReleaseAll();
  f.my_objects.clear();
  f.exist = 1;
  BtlStateReader r(image.data(), image.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &f), image.size());
  EXPECT_EQ(f.last_hit_chara, &BtlState().PlEffect[1999]);
  EXPECT_EQ(f.owner, &BtlState().PlayerDataSpare);
  EXPECT_EQ(f.player, &BtlState().PlayerData[0]);
  EXPECT_EQ(f.hit_rects[2].attacker, &BtlState().PlayerData[11]);
  EXPECT_EQ(f.talk.owner, &BtlState().PlayerData[6]);
  EXPECT_EQ(f.my_objects, (std::vector<CHARA_DATA*>{&BtlState().PlEffect[0], nullptr, &BtlState().PlayerData[1]}));
  EXPECT_EQ(BtlObject_Handle(&BtlState().PlEffect[5]), kObjectHandleEffectBase + 5);
  CHARA_DATA* none = nullptr;
  EXPECT_FALSE(BtlObject_FromHandle(kObjectHandleEffectBase + 2000, &none));
  EXPECT_FALSE(BtlObject_FromHandle(14, &none));
  f.ReleaseAll();
  f.my_objects.clear();
  f.exist = 0;
}

// A fighter link takes a fighter slot, the spare or nothing; an effect
// object's handle or one that names no object is refused by both passes.
TEST(CharaStateImageTest, AFighterLinkTakesOnlyAFighter) {
  PLAYER_DATA& f = BtlState().PlayerData[9];
  f.ReleaseAll();
  f.exist = 1;
  f.player = &BtlState().PlayerData[5];
  const Bytes a = SaveFighter(f);
  f.player = &BtlState().PlayerData[6];
  const Bytes b = SaveFighter(f);
  ASSERT_EQ(a.size(), b.size());
  size_t at = 0;
  while (at < a.size() && a[at] == b[at]) ++at;
  ASSERT_GE(at, 3u);
  at -= 3;  // the link's handle is the big-endian word 6 or 7
  ASSERT_EQ(core::GetBe32(&a[at]), 6u);
  struct Case {
    uint32_t handle;
    PLAYER_DATA* taken;  // null with `ok` false: refused
    bool ok;
  };
  const Case cases[] = {
      {0, nullptr, true},
      {1, &BtlState().PlayerData[0], true},
      {12, &BtlState().PlayerData[11], true},
      {kObjectHandleSpare, &BtlState().PlayerDataSpare, true},
      {kObjectHandleSpare + 1, nullptr, false},
      {kObjectHandleEffectBase, nullptr, false},
      {kObjectHandleEffectBase + 1999, nullptr, false},
      {kObjectHandleUnknown, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    Bytes forged = a;
    core::PutBe32(&forged[at], c.handle);
    BtlStateReader check(forged.data(), forged.size());
    EXPECT_EQ(PLAYER_DATA_CheckState(check, f) == forged.size(), c.ok);
    f.player = &BtlState().PlayerData[2];
    BtlStateReader r(forged.data(), forged.size());
    EXPECT_EQ(PLAYER_DATA_LoadState(r, &f) == forged.size(), c.ok);
    if (c.ok) {
      EXPECT_EQ(f.player, c.taken);
    }
  }
  f.ReleaseAll();
  f.exist = 0;
}

TEST(CharaStateImageTest, LossyFormsAndTheAttackSerial) {
  PLAYER_DATA& f = BtlState().PlayerData[7];
  f.ReleaseAll();
  f.exist = 1;
  f.moveable.value = 5;  // time 0: not running, written as one byte
  f.vec_b.words[4] = 3;  // first four words 0: one byte
  f.vec_b.words[5] = 4;
  BtlState().AttackSerial = 1234;
  const Bytes image = SaveFighter(f);
  BtlState().AttackSerial = 1;
  BtlStateReader r(image.data(), image.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &f), image.size());
  EXPECT_EQ(f.moveable.value, 0);
  EXPECT_EQ(f.vec_b.words[5], 0);
  EXPECT_EQ(BtlState().AttackSerial, 1234);
  EXPECT_EQ(SaveFighter(f), image);

  f.exist = 0;
  f.hp = 77;
  const Bytes absent = SaveFighter(f);
  EXPECT_EQ(absent, Bytes{0});
  f.exist = 1;
  BtlStateReader ra(absent.data(), absent.size());
  EXPECT_EQ(PLAYER_DATA_LoadState(ra, &f), 1u);
  EXPECT_EQ(f.exist, 0);
  EXPECT_EQ(f.hp, 77);  // an absent fighter's load changes nothing else
  f.ReleaseAll();
}

// An open attack-catch window is 20 bytes of the image, a closed one 9:
// what a catch does and takes travel either way, the rest only while open.
TEST(CharaStateImageTest, AttackCatchIs20BytesOpenAnd9Closed) {
  PLAYER_DATA& f = BtlState().PlayerData[8];
  f.ReleaseAll();
  f.exist = 1;
  f.atk_catch.words[0] = 65536;  // success flags
  f.atk_catch.value = 0x30;      // catch flags
  f.atk_catch.kind = 3;  // time 0: closed, the box is not kept
  const Bytes closed = SaveFighter(f);
  f.atk_catch.kind = -1;
  f.atk_catch.words[1] = 7;
  f.atk_catch.mode = 0x41;
  f.atk_catch.time = 9999;
  const Bytes open = SaveFighter(f);
  EXPECT_EQ(open.size(), closed.size() + 11);
  f.atk_catch = CHARA_ATK_CATCH{};
  BtlStateReader r(open.data(), open.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &f), open.size());
  EXPECT_EQ(f.atk_catch.kind, -1);
  EXPECT_EQ(f.atk_catch.words[1], 7);
  EXPECT_EQ(f.atk_catch.mode, 0x41);
  EXPECT_EQ(f.atk_catch.time, 9999);
  EXPECT_EQ(f.atk_catch.words[0], 65536);
  BtlStateReader rc(closed.data(), closed.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(rc, &f), closed.size());
  EXPECT_EQ(f.atk_catch.kind, 0);
  EXPECT_EQ(f.atk_catch.words[1], 0);
  EXPECT_EQ(f.atk_catch.mode, 0);
  EXPECT_EQ(f.atk_catch.time, 0);
  EXPECT_EQ(f.atk_catch.value, 0x30u);
  EXPECT_EQ(f.atk_catch.words[0], 65536);
  f.ReleaseAll();
  f.exist = 0;
}

// A received-hit entry is its six words (24 bytes), and 71 more with the
// values of the attack that made it.
TEST(CharaStateImageTest, HitRectIs24BytesOr95WithItsAttack) {
  PLAYER_DATA& f = BtlState().PlayerData[8];
  f.ReleaseAll();
  f.exist = 1;
  const Bytes plain = SaveFighter(f);
  Mrv6AttackBlock attack;
  attack.atgd = 3;
  f.hit_rects[2].attack_data = &attack;
  f.hit_rects[2].right = 5;
  const Bytes with_attack = SaveFighter(f);
  EXPECT_EQ(with_attack.size(), plain.size() + 71);
  f.hit_rects[2].attack_data = nullptr;
  BtlStateReader r(with_attack.data(), with_attack.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &f), with_attack.size());
  ASSERT_NE(f.hit_rects[2].attack_data, nullptr);
  EXPECT_EQ(static_cast<const Mrv6AttackBlock*>(f.hit_rects[2].attack_data)->atgd, 3);
  EXPECT_EQ(SaveFighter(f), with_attack);
  f.ReleaseAll();
  f.exist = 0;
}

}  // namespace
