/*
 * Takes battle objects through construction, reset and release, and keeps the effect list and its
 * per-slot link counts in step with them. A fighter's or an effect's reset handles its own fields
 * around a call of CHARA_DATA::Reset, which in turn begins with ResetState. The base reset reads
 * the status record through the player link and drops that link as its last act. A fighter's
 * release therefore resets first and deletes what it owns afterwards. An effect gives up its slot
 * by exist = 0; the link counts then let a later spawn skip the walk over the list when nothing
 * links its slot.
 */
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "battle/objects/chara_end.h"
#include "battle/objects/command_table.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace chardata;

PLAYER_DATA* Btl_GetActiveFighter(const BtlObjectsState& objects, int32_t side) {
  // Any side but 0 and 1 gives null instead of an index outside the array.
  if (side < 0 || side > 1) return nullptr;
  return objects.BtlActiveFighter[side];
}

// ---- sub-records ----

void ClearCharaStatusRecord(CHARA_STATUS_REC* rec) { *rec = CHARA_STATUS_REC{}; }

// Fills all 53 words: 0 to 11 from auto_frame_plus, 12 to 35 from the twelve (time, val) pairs, 36
// to 52 from the seventeen single values. max_keep_time, sixth of those, lands in word 41. A value
// added or moved here shifts the later words and has to agree with kWordCount.
void CharaGrvStatus::Words(int32_t out[kWordCount]) const {
  int n = 0;
  for (int32_t v : auto_frame_plus) out[n++] = v;
  for (const auto& pair : bound_time_plus) {
    out[n++] = pair[0];
    out[n++] = pair[1];
  }
  for (int32_t v : {shield_frame_plus, just_shield_plus, passive_move_plus, pressure_val_min, pressure_val_max,
                    max_keep_time, break_time, over_break_time, just_shield_minus, faild_guard_minus,
                    liberate_auto_plus_val, reduce_success_plus, judge_win_exm_plus_val, judge_win_attack_plus_val,
                    judge_solvane_win_attack_plus_val, judge_break_exm_plus_val, enemy_grv_break_attack_plus_val}) {
    out[n++] = v;
  }
}

// Leaves grv and the three guard_dam fields alone, so on a record used before they keep their old
// values.
void CharaStatus_InitDefaults(CHARA_STATUS* s) {
  for (int i = 0; i <= 16; ++i) s->words[i] = 0;
  s->words[18] = 100;
  s->words[19] = 100;
  s->words[20] = 100;
  s->words[21] = 20000;
  s->words[22] = 100;
  s->words[23] = 90;
  s->words[26] = 100;
  s->words[27] = 100;
  s->words[28] = 100;
  s->words[29] = 0;
  s->words[30] = 0;
  s->words[31] = 0;
  s->words[32] = 100;
  // Words 17, 24 and 25 keep their values.
  for (StatusTable& t : s->tables) t.clear();
  for (auto& e : s->mv_action_param) {
    e[0] = e[1] = e[2] = e[3] = 100;
    e[4] = 0;
  }
  s->gauge_plus_damage_min = 0;
  s->vs_atk_val = 0;
  std::fill(std::begin(s->vs_atk_val_hp), std::end(s->vs_atk_val_hp), 0);
  std::fill(std::begin(s->vs_def_val_hp), std::end(s->vs_def_val_hp), 0);
  // The member defaults of this pair are 0; the 1 and 2 come from here alone, so a record that
  // skips this function differs.
  s->vs_heal_val[0] = 1;
  s->vs_heal_val[1] = 2;
  s->blast_damage_plus_count = 0;
  std::fill(std::begin(s->blast_damage_plus), std::end(s->blast_damage_plus), 0);
  s->powup_hpsource_stop_frame = 0;
  s->powupd_hpsource_stop_frame = 0;
  s->powup_hpsource_heal = 0;
  s->powupd_hpsource_heal = 0;
  s->powup_attack_rate = 100;
  s->powupd_attack_rate = 100;
  s->powup_defense_rate = 100;
  s->powupd_defense_rate = 100;
  s->guard_eff_name.clear();
  s->failed_guard_eff_name.clear();
}

// Clearing the entries keeps the vector's capacity, so the space the fighter's constructor
// reserved stays in use. The owner link stays too.
void PcAfterImage::Reset() {
  count = 0;
  type = -1;
  colour = 0xFFFFFFFFu;
  entries.clear();
}

// Zeroes the entries that exist but does not create any; the fighter's constructor gives the list
// its 120.
void InputHistory::Clear() {
  index = 0;
  count = 0;
  for (Entry& e : entries) e = Entry{};
}

// Cheaper than Clear: entries 1 to 119 keep their old contents, and only the first is rewritten.
// The list is sized first if empty, because entries[0] must exist.
void InputHistory::ClearCommand() {
  index = 0;
  count = 0;
  if (entries.empty()) entries.resize(kEntries);
  entries[0] = Entry{};
  entries[0].words[0] = 123456;
}

// Words 0 and 10 are the first words of the two ten-word input records, so both start at -1; word
// 20, the group word, starts at 0.
void TrainRecord::Init() {
  std::fill(std::begin(words), std::end(words), 0);
  words[0] = -1;
  words[10] = -1;
}

namespace {

// Both input records as at construction: zero, bytes 11 and 15 at 255.
void InitInputRecord(uint8_t (&rec)[16]) {
  // The parameter is a reference to the array, so sizeof gives its 16 bytes and not the size of a
  // pointer.
  std::memset(rec, 0, sizeof rec);
  rec[11] = 255;
  rec[15] = 255;
}

}  // namespace

// ---- CHARA_DATA ----

CHARA_DATA::CHARA_DATA() {
  // Everything else comes from the member initialisers, which are not the state after a reset:
  // root_flag and ext_effect_draw, for example, are 0 here and 1 after Reset.
  anim.Init();
  sp_gauge.Init();
  InitInputRecord(input_a);
  InitInputRecord(input_b);
}

CHARA_DATA::~CHARA_DATA() {
  // For a fighter this finds null, since its own destructor has already run the reset that deletes
  // the primitive.
  delete line_prim;
  line_prim = nullptr;
}

// The base has no start position: it reports 0, 0 and its SetStartPos drops the value. PLAYER_DATA
// overrides these to store one.
void CHARA_DATA::GetStartPos(int32_t out[2]) const {
  out[0] = 0;
  out[1] = 0;
}

CHARA_STATUS* CHARA_DATA::GetStatus() const { return player != nullptr ? player->status : nullptr; }

bool CHARA_DATA::IsMoveAble() const { return Chara_IsMoveAble(this); }

int32_t CHARA_DATA::CheckCancel(int32_t mask) { return Chara_CheckCancel(this, mask); }

void CHARA_DATA::ResetState() {
  work_byte_6 = 0;
  anim.Init();
  object_flags = 0;
  proc_flags = 0;
  exist_level = 0;
  tobi_end = 0;
  cam_shift_x = cam_shift_y = 0;
  obj_flag_byte = 0;
  ofs_x = ofs_y = 0;
  vec = vec_b = vec_c = vec_d = vec_e = vec_saved = vec_brake = CHARA_VECTOR_SET{};
  brake_counts[0] = brake_counts[1] = 0;
  std_bytes[0] = std_bytes[1] = 0;
  display_switch = byte_counter = 0;
  bound_rec_a = bound_rec_b = CHARA_BOUND_REC{};
  // The motion words beside the vector sets and the speed limit read 0 after
  // a reset too; a stale limit would clamp the next object's speed.
  work_word_1 = work_word_2 = work_word_3 = 0;
  vector_max_x = 0;
  // Every byte and word from hit_status to hosei_base_min.
  hit_status = hit_status_last = 0;
  work_short_1 = 0;
  sp_prio = 0;
  work_short_2 = 0;
  cmd_long_delay = cmd_short_delay = 0;
  work_byte_8 = 0;
  hit_stop = hit_shake = 0;
  hit_stop_state = blast_ng = guard_state = guard_work2 = guard_sp = guard_sp_success = 0;
  vguard_time = shake_level = out_flag = wall_count = capture_count = hit_limit_cancel = 0;
  work_byte_9 = grv_convert_count = work_byte_10 = attack_active = attack_active2 = attack_active3 = 0;
  attack_serial = 0;
  skill_lv = 0;
  counter_hit = 0;
  std::memset(work_byte_11, 0, sizeof work_byte_11);
  muteki_dage = muteki_nage = muteki_dageX = muteki_nageX = 0;
  dash_state = work_short_3 = 0;
  work_byte_12 = 0;
  state_code = 0;
  work_short_4 = 0;
  std::memset(work_byte_13, 0, sizeof work_byte_13);
  ukemi_time = work_short_5 = 0;
  recover_timing = 0;
  std::memset(work_byte_14, 0, sizeof work_byte_14);
  hosei_min = hosei_base_min = 0;
  ClearCharaStatusRecord(&guard_rec);
  ClearCharaStatusRecord(&capture_rec);
  // work_byte_15 to start_correct.
  std::memset(work_byte_15, 0, sizeof work_byte_15);
  std::fill(std::begin(work_list_a), std::end(work_list_a), 0);
  std::fill(std::begin(work_list_b), std::end(work_list_b), 0);
  std::fill(std::begin(start_correct), std::end(start_correct), int16_t{0});
  pending_proration[0] = pending_proration[1] = 0;
  // Flash and colour block.
  flash_color = 0;
  flash_time = flash_left = flash_intime = 0;
  flash_type = 0;
  // White leaves a multiplied sprite unchanged, as the flash's 0 adds nothing. With the frames
  // left at 0, both effects are off whatever the colour.
  color = 0xFFFFFFFFu;
  color_time = color_left = color_intime = 0;
  color_type = 0;
  draw_type = 0;
  hit_rect_count = 0;
  for (CHARA_HIT_RECT& r : hit_rects) r = CHARA_HIT_RECT{};
  std::fill(std::begin(work_c), std::end(work_c), 0);
  last_damage_chara = last_catch_chara = last_hit_chara = nullptr;
  attack_hit_x = attack_hit_y = 0;
  attack_hit_count = 0;
  capture_chara = nullptr;
  capture_flag = 0;
  throw_box_x = throw_box_y = 0;
  owner = nullptr;
  parent = nullptr;
  // With no root link, GetRoot answers the object itself.
  root = nullptr;
  root_flag = 1;
  stop_id = 0;
  InitInputRecord(input_a);
  InitInputRecord(input_b);
  work_word_6 = 0;
  std::memset(work_byte_19, 0, sizeof work_byte_19);
  std::memset(fireball_limit, 0, sizeof fireball_limit);
  std::fill(std::begin(user_params), std::end(user_params), 0);
  frame_step_count = 0;
  frame_update_calls = 0;
  std::fill(std::begin(mv_unique), std::end(mv_unique), 0);
  std::memset(cancel_cache, 0, sizeof cancel_cache);
  hit_check_mv_flag = tuto_mv_flag = recover_mv_flags = 0;
  work_word_7 = 0;
  move.Clear();
  next_move.Clear();
  last_move.Clear();
  // Emptying the child list unlinks the children.
  for (CHARA_DATA* child : my_objects) {
    // A child that has since been given another parent keeps it. Only the parent link is cut; the
    // child's owner and root links are not touched.
    if (child != nullptr && child->parent == this) child->parent = nullptr;
  }
  my_objects.clear();
  // Must fall with the list: an index left above 0 would claim filled entries in a list that has
  // none.
  my_objects_filled = 0;
  my_object_count = 0;
  cmd_unique_id = 0;
  bound_eff_no = bound_eff_count = 0;
  opponent = nullptr;
  draw_prio = 100;
  draw_prio_kind = 0;
  user_value = 0;
  spawn_value = 0;
  spawn_move_serial = 0;
  bound_capture = 0;
  ko_cry_queued = 0;
  if (line_prim != nullptr) {
    // The primitive is owned, so a reset frees it; setting the pointer to null keeps the
    // destructor from deleting it again.
    line_prim->Reset();
    delete line_prim;
    line_prim = nullptr;
  }
}

void CHARA_DATA::Reset(int32_t object_no_arg) {
  // 1.
  ResetState();
  // 2.
  player_no = work_byte_1 = control_kind = work_byte_2 = 0;
  object_no = object_no_arg;
  object_type = 0;
  work_byte_3 = 0;
  control_type = 0;
  palette_slot = other_palette = 0;
  ext_effect_draw = 1;
  work_byte_4 = work_byte_5 = 0;
  atk_rect_on = kurai_rect_on = 0;
  hp = hp_source = hp_regen_wait = 0;
  low_life = work_byte_7 = 0;
  // 3. The whole gauge starts again: a pool slot taken by a new object
  // must not keep its last occupant's maximum, rates or factors, which the
  // state image of a dead slot does not bring back after a load.
  sp_gauge = CBtlSpGauge{};
  sp_gauge.Init();
  // Works only while the player link is still set, which is why the link is cleared at the very
  // end. Without a player or a status the gauge stays as Init left it. For a fighter GetStatus is
  // the override that returns its own record.
  if (player != nullptr) {
    if (const CHARA_STATUS* st = GetStatus()) {
      static constexpr int kFrom[7] = {20, 21, 22, 23, 26, 27, 28};
      int32_t start[7];
      // Picks status words 20 to 23 and 26 to 28, passing over 24 and 25. With the values of
      // CharaStatus_InitDefaults the gauge receives 100, 20000, 100, 90, 100, 100, 100.
      for (int i = 0; i < 7; ++i) start[i] = st->words[kFrom[i]];
      sp_gauge.SetStartValues(start);
    }
  }
  // 4.
  pos_x = pos_y = pos_z = 0;
  side = 0;
  work_byte_16 = 0;
  object_id = 0;
  // Every timed record but no_hosei_hit_flag, which outlives a reset.
  for (CHARA_TIMED_FLAG* t :
       {&moveable, &moveable_ex, &as_status, &as_pos_status, &as_flags, &atk_guard_flag, &hit_check_flag,
        &hit_check_flag2, &capture_hit_flag, &no_hosei_flag, &no_ukemi_time_limit, &hp_source_dam_mode,
        &virtual_guard, &alive_flag, &counter_hit_flag, &partner_flag, &force_ukemi_time_limit, &super_armor,
        &chip_dam_status, &no_bound_correct, &kasanari_value, &draw_alpha, &vs_value, &vs_atk_value,
        &vs_def_value, &inv_atk_flag, &inv_def_flag, &sousai_flag}) {
    t->Clear();
  }
  // The cleared kind is 0, which is not the "none" of a negative kind; it is the time of 0 that
  // leaves the catch inactive.
  atk_catch = CHARA_ATK_CATCH{};
  pair_record = CharaPairRecord{};
  held_ramp = CharaRampCounter{};
  scaled_setting = CharaScaledSetting{};
  grv_limit = grv_limit2 = 0;
  timed_mask = 0;
  mrv6_layer_mask = 0;
  rot_cx = rot_cy = 0;
  angle = 0;
  scale_x = scale_y = 0.0f;
  muki = muki_req = last_stick = turn_wait = 0;
  work_byte_17 = work_byte_18 = guard_plus = 0;
  work_word_4 = nullptr;
  frame = nullptr;
  work_word_5 = nullptr;
  pattern_data = nullptr;
  // Virtual: a fighter zeroes its start_pos here, while for an effect the base version does
  // nothing.
  ClearStartPos();
  player = nullptr;
}

// ---- PL_EFFECT ----

int32_t PL_EFFECT::CheckEraseByEvent(BtlObjectsState& objects, CharaEraseEvent* event) {
  // The return value is 0 on every path; the caller learns of an erasure from event->handled,
  // which is set here but not cleared.
  if (event == nullptr || event->erase == 0) return 0;
  const Mrv6Frame* f = CurrentFrame();
  if (f == nullptr) return 0;
  // Erase conditions are the frame's condition blocks of kind 2 whose first
  // parameter switches them on.
  const bool erasable = std::any_of(f->conditions.begin(), f->conditions.end(), [](const Mrv6ConditionBlock* c) {
    // Null blocks are passed over, and one matching block is enough.
    return c != nullptr && c->kind == 2 && c->params[0] != 0;
  });
  if (!erasable) return 0;
  event->handled = 1;
  Chara_EndObject(objects, this);
  exist = 0;
  PlEffect_NoteSlotFreed(objects);
  return 0;
}

// Unlinking is the part that walks the whole list, so it is kept apart from ResetUnlisted.
void PL_EFFECT::Reset(BtlObjectsState& objects, int32_t object_no_arg) {
  ResetUnlisted(objects, object_no_arg);
  EffectList_Unlink(objects, this);
}

void PL_EFFECT::ResetUnlisted(BtlObjectsState& objects, int32_t object_no_arg) {
  exist = 0;
  PlEffect_NoteSlotFreed(objects);
  CHARA_DATA::Reset(object_no_arg);
  // Has to follow the base reset, which writes object_type 0.
  object_type = 1;
  reset_marker = 1;
}

// ---- PLAYER_DATA ----

PLAYER_DATA::PLAYER_DATA() {
  self_a = this;
  after_image.owner = this;
  after_image.entries.reserve(PcAfterImage::kMaxEntries);
  skill_str.Reserve(32);
  skill_pat.Reserve(32);
  // Sized once here, since Clear does not change the number of entries.
  input_history.entries.resize(InputHistory::kEntries);
  train_a.Init();
  train_b.Init();
}

// While this body runs, virtual calls still reach the PLAYER_DATA versions, so the full fighter
// reset takes place.
PLAYER_DATA::~PLAYER_DATA() { ReleaseAll(); }

void PLAYER_DATA::GetStartPos(int32_t out[2]) const {
  out[0] = start_pos[0];
  out[1] = start_pos[1];
}

void PLAYER_DATA::SetStartPos(const int32_t pos[2]) {
  start_pos[0] = pos[0];
  start_pos[1] = pos[1];
}

void PLAYER_DATA::ClearStartPos() { start_pos[0] = start_pos[1] = 0; }

// The status, script, command table, gauge object and aura links survive a reset, as do the set-up
// values such as speed_word and colour_no. The player link does not: the base reset sets it to
// null.
void PLAYER_DATA::Reset(int32_t object_no_arg) {
  vec_hit_flag = 0;
  player_flags = 0;
  pair_state = 0;
  pair_companion = 0;
  pwork_1 = 0;
  input_history.Clear();
  std::fill(std::begin(script_values), std::end(script_values), 0);
  std::fill(std::begin(pwork_2), std::end(pwork_2), 0);
  combo_limit_level = -1;
  pwork_3[0] = pwork_3[1] = pwork_3[2] = 0;
  pwork_3[3] = -1;
  pwork_3[4] = 0;
  after_image.Reset();
  // The trail's own reset keeps its delay, blend mode and range, and a
  // delay left over from the last battle would keep an off trail recording.
  after_image.delay = 0;
  after_image.blend = 0;
  after_image.range = 0;
  if (aura != nullptr) aura->Reset();
  round_move_flags = 0;
  std::fill(std::begin(ko_state), std::end(ko_state), 0);
  round_start_type = 0;
  skill_str.Release();
  skill_pat.Release();
  pwork_4 = pwork_5 = 0;
  armor_off = 0;
  if (cmd_table != nullptr) cmd_table->ResetState();
  train_a.Init();
  train_b.Init();
  air_skill[0] = air_skill[1] = 0;
  cancel_shield_timing = 0;
  pos_buffer_flag = 1;
  pwork_6 = 0;
  message_count = 0;
  std::memset(message_texts, 0, sizeof message_texts);
  talk = CBtlTalk{};
  se_flag = 0;
  se_type = -1;
  hold_combo_a = hold_combo_b = 0;
  reverse_correct = 0;
  reverse_hold = 0;
  fervor_mode = 0;
  mv_status_bf = BtlMvFunc::MvStatus{};
  hit_status_bf = BtlMvFunc::MvHitStatus{};
  cmd_state = CharaCmdState{};
  CHARA_DATA::Reset(object_no_arg);
  // The base reset cannot do this, because each derived type has its own exist.
  exist = 0;
}

// Each pointer is set to null after its delete, so a second call does nothing.
void PLAYER_DATA::ReleaseOwned() {
  delete status;
  status = nullptr;
  delete owned_obj;
  owned_obj = nullptr;
  delete pc_gauge;
  pc_gauge = nullptr;
  delete extra_obj;
  extra_obj = nullptr;
  cmd_table.reset();
  // The character script is removed by its loader; only the link goes here.
  script = nullptr;
}

void PLAYER_DATA::ReleaseAll() {
  // Comes first because the reset uses the status, aura and command table where they exist; after
  // the release it would skip those steps. The object keeps its number.
  Reset(object_no);
  // The aura record is not owned, so it is only told that its fighter is gone.
  if (aura != nullptr) aura->owner = nullptr;
  aura = nullptr;
  ReleaseOwned();
}

// ---- effect list ----

PL_EFFECT* EffectList_Next(BtlObjectsState& objects, int32_t* cursor) {
  // Scans all 2000 places and ignores count, so gaps do no harm. With only links 0 and 3 filled,
  // successive calls from -1 return link 0, link 3, then null with the cursor at 2000; further
  // calls stay at null.
  for (int32_t i = *cursor + 1; i < kPlEffectCount; ++i) {
    if (objects.EffectList.links[i] != nullptr) {
      *cursor = i;
      return objects.EffectList.links[i];
    }
  }
  *cursor = kPlEffectCount;
  return nullptr;
}

namespace {

// The pointer difference means something only for an effect in the pool, so callers test InPool
// first.
size_t EffectSlot(BtlObjectsState& objects, const PL_EFFECT* effect) { return static_cast<size_t>(effect - objects.PlEffect); }

bool InPool(BtlObjectsState& objects, const PL_EFFECT* effect) {
  // std::less and std::less_equal order pointers into unrelated objects consistently, which the
  // built-in operators do not promise. The end of the pool is excluded.
  return std::less_equal<const PL_EFFECT*>()(objects.PlEffect, effect) &&
         std::less<const PL_EFFECT*>()(effect, objects.PlEffect + kPlEffectCount);
}

void CountEffectLinks(BtlObjectsState& objects) {
  // An exact recount. At most 2000 links can name one slot, which fits 16 bits.
  std::fill(std::begin(objects.EffectLinkCounts), std::end(objects.EffectLinkCounts), uint16_t{0});
  for (const PL_EFFECT* link : objects.EffectList.links) {
    if (link != nullptr && InPool(objects, link)) ++objects.EffectLinkCounts[EffectSlot(objects, link)];
  }
  objects.EffectLinkCountsValid = true;
}

}  // namespace

// Other links keep their places, so gaps can form. With links 0, 1 and 2 filled and count 3,
// unlinking the effect at 1 leaves count at 3; unlinking the one at 2 then drops it to 1.
void EffectList_Unlink(BtlObjectsState& objects, const PL_EFFECT* effect) {
  // Every link is looked at (written back unchanged where it does not match,
  // which the compiler turns into a few wide compares per step).
  for (PL_EFFECT*& link : objects.EffectList.links) link = link == effect ? nullptr : link;
  // Every link to the effect has just been emptied, so 0 is exact. Invalid counts are left for the
  // recount.
  if (objects.EffectLinkCountsValid && InPool(objects, effect)) objects.EffectLinkCounts[EffectSlot(objects, effect)] = 0;
  // The count stays one past the last used entry.
  while (objects.EffectList.count > 0 && objects.EffectList.links[objects.EffectList.count - 1] == nullptr) --objects.EffectList.count;
}

void EffectList_UnlinkSpawning(BtlObjectsState& objects, const PL_EFFECT* effect) {
  if (!objects.EffectLinkCountsValid) CountEffectLinks(objects);
  // A count may be too high but not too low: 0 proves there is no link, while a higher number
  // costs at most a needless walk. An effect outside the pool has no count and takes the walk.
  if (InPool(objects, effect) && objects.EffectLinkCounts[EffectSlot(objects, effect)] == 0) return;
  EffectList_Unlink(objects, effect);
}

void EffectList_NoteLinked(BtlObjectsState& objects, const PL_EFFECT* effect) {
  // While the counts are invalid nothing needs noting, because the recount will find the new link
  // in the list.
  if (!objects.EffectLinkCountsValid || !InPool(objects, effect)) return;
  uint16_t& count = objects.EffectLinkCounts[EffectSlot(objects, effect)];
  // (a slot linked more often than the list is long was linked by hand:
  // counted again at the next spawn)
  if (count < kPlEffectCount) ++count;
  else objects.EffectLinkCountsValid = false;
}

// Only marks the counts; the recount waits for the next EffectList_UnlinkSpawning, so any number
// of rewritten links costs one pass.
void EffectList_NoteRewritten(BtlObjectsState& objects) { objects.EffectLinkCountsValid = false; }

void SkillBuffer_AddMoveName(PLAYER_DATA* player, const char* name) {
  if (player == nullptr || name == nullptr) return;
  player->skill_str.Add(name);
}

}  // namespace battle
