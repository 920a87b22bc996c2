// Public header of src/battle/objects (namespace battle).
// Battle object records: `CHARA_DATA` (everything that acts in a battle),
// `PLAYER_DATA` (a fighter: the base plus the per-fighter additions) and
// `PL_EFFECT` (effect objects), their construction and reset, and the fixed
// pools they live in (twelve fighters plus one spare, 2000 effects).
//
// The records are plain fixed-size structures in static storage; the battle
// state image writes them field by field, so the field list is also the list
// of state that a rollback or a training slot restores. Links between objects
// own nothing. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "battle/base/motion_records.h"
#include "battle/objects/btl_talk.h"
#include "battle/objects/chara_neighbours.h"
#include "battle/objects/script_records.h"

namespace battle {

struct BtlObjectsState;

// The fighter's command recognition state: while the input lock is set no
// command matches; the two special-command flag words; the combo-limit set
// (1,024 bits) and the last bit set in it; set when the fighter turned
// (`SetMuki`). Zero (last bit -1) after the fighter's reset.
struct CharaCmdState {
  uint8_t input_lock = 0;
  int32_t sp_command_flags[2] = {};
  uint32_t combo_limit_bits[32] = {};
  int32_t combo_limit_last = -1;
  int32_t facing_changed = 0;
};
// Its image: the lock byte, then the 36 words big-endian (145 bytes).
inline constexpr size_t kCharaCmdStateBytes = 145;
size_t CharaCmdState_WriteState(uint8_t* dst, const CharaCmdState& state);
size_t CharaCmdState_ReadState(CharaCmdState* state, const uint8_t* src);

struct PLAYER_DATA;
struct CHARA_STATUS;
class CBtlMoveList;

// A timed override: active while `time` > 0, counted down by the character
// update.
struct CHARA_TIMED_FLAG {
  int32_t value = 0;
  int32_t value2 = 0;
  uint8_t mode = 0;  // 0x80: a new setting is ignored while this one runs; 0x67: time -1 means 9999
  int32_t time = 0;

  bool IsActive() const { return time > 0; }
  void Clear() { *this = CHARA_TIMED_FLAG{}; }
};

// The guard, bound and capture status record: thirteen words. `guard_rec`
// holds the bound (or guard) running now; `capture_rec` the pending one that
// a hit, a wall bounce or the next bound stage leaves for the standard script
// to take over (SetBoundStatus / SetGuardStatus copy it across).
struct CHARA_STATUS_REC {
  static constexpr int kPending = 0;        // 1: a reaction waits to be taken over
  static constexpr int kBoundTime = 1;      // frames left in the current stage
  static constexpr int kCountMax = 2;       // the stage's whole time
  static constexpr int kCountNow = 3;       // frames in the bound
  static constexpr int kStepFrames = 4;     // frames in the current stage
  static constexpr int kBoundKind = 5;      // 0 none; 1 no further stages; 2 recovery allowed
  static constexpr int kBoundNumber = 6;    // knock-back vector; 0xFFFFFF none
  static constexpr int kVectorCount = 7;    // stage (step) within the vector
  static constexpr int kPattern = 8;        // reaction pattern; negative: a capture
  static constexpr int kGuardMarker = 9;    // the hit's outcome; non-zero: a guard
  static constexpr int kDown = 10;          // down flag, also the bound's end flag
  static constexpr int kBoundEnd = kDown;
  static constexpr int kVectorDirection = 11;  // 1: mirrored (a bounce off the right wall)
  static constexpr int kFlags = 12;         // reaction flags (0x1, 0x2, 0x8000, 0x10000)
  int32_t words[13] = {};
};
void ClearCharaStatusRecord(CHARA_STATUS_REC* rec);

struct CHARA_DATA;

// An entry of the received-hit list.
struct CHARA_HIT_RECT {
  CHARA_DATA* attacker = nullptr;
  const void* attack_data = nullptr;  // null in an empty entry
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // A state load points attack_data here: the image carries the attack
  // data's values, not where they were.
  chardata::Mrv6AttackBlock attack_copy;
};

// The attack-catch box request (battle/hits/attack_catch.h).
struct CHARA_ATK_CATCH {
  int16_t kind = 0;    // the catching box among the extra boxes; < 0 none
  uint32_t value = 0;  // catch flags: what may be caught
  uint8_t mode = 0;    // the timed-setting kind byte
  int32_t time = 0;    // active while > 0
  int32_t words[2] = {};  // success flags, and a reserved word
};

// The small records kept beside the attack catch (battle/hits/attack_catch.h):
// a pair of words; a counter that, once started, ramps up while the
// character is held; and a setting that a new value scales by the one it
// holds.
struct CharaPairRecord {
  int32_t words[2] = {};
};
struct CharaRampCounter {
  int32_t value = 0;
  int32_t sub_count = 0;
};
struct CharaScaledSetting {
  int32_t value = 0;
  int32_t sub_count = 0;
};

// A step table of the status record: (key, value) pairs, the last pair the
// fallback.
using StatusTable = std::vector<std::pair<int32_t, int32_t>>;

// The GRV values of a character's status record. The member defaults are
// the record's own, used when the definition has no `GRV` table; Words()
// lists them in the order the GRV gauge takes them (words 0 to 52).
struct CharaGrvStatus {
  static constexpr int kEntries = 12;
  static constexpr int kWordCount = 53;
  int32_t auto_frame_plus[kEntries] = {};
  int32_t bound_time_plus[kEntries][2] = {};  // (time, val)
  int32_t shield_frame_plus = 0;
  int32_t just_shield_plus = 0;
  int32_t passive_move_plus = 0;
  int32_t pressure_val_min = 100;
  int32_t pressure_val_max = 100;
  int32_t max_keep_time = 300;
  int32_t break_time = 300;
  int32_t over_break_time = 300;
  int32_t just_shield_minus = 0;
  int32_t faild_guard_minus = 0;
  int32_t liberate_auto_plus_val = 0;
  int32_t reduce_success_plus = 0;
  int32_t judge_win_exm_plus_val = 100;
  int32_t judge_win_attack_plus_val = 100;
  int32_t judge_solvane_win_attack_plus_val = 100;
  int32_t judge_break_exm_plus_val = 100;
  int32_t enemy_grv_break_attack_plus_val = 0;

  void Words(int32_t out[kWordCount]) const;
};

// The character status record, owned by the fighter, filled from the
// character script's "Battle_Status" table after CharaStatus_InitDefaults.
struct CHARA_STATUS {
  // Words named by their `Battle_Status` keys.
  static constexpr int kStartPosition = 0;
  static constexpr int kStartPositionPartner = 1;
  static constexpr int kAttackRate = 2;
  static constexpr int kComboRate = 3;
  static constexpr int kLifeBase = 4;
  static constexpr int kLifeBands = 5;         // words 5 to 8 (`HpDivValue`)
  static constexpr int kLifeWeights = 9;       // words 9 to 12 (`HpDivRatio`)
  static constexpr int kGuardRange = 13;
  static constexpr int kScratchDamageAtk = 14;  // then _Def, _ExDef
  static constexpr int kSwingExmPlus = 17;
  static constexpr int kSeedGaugeCorrectPlus = 18;  // then _Minus
  static constexpr int kLiberateMinus = 22;
  static constexpr int kOverLiberateMinus = 23;
  static constexpr int kLiberateExmPlus = 24;
  static constexpr int kLiberateAttackPlus = 25;
  static constexpr int kLiberateSpMinus = 26;  // then _SVO, _DangerSVO
  static constexpr int kRegenDelay = 29;
  static constexpr int kRegenAmount = 30;
  static constexpr int kComboRateHitCount = 31;
  static constexpr int kComboRateCorrect = 32;
  // The seven step tables.
  enum Table { kCpVecMinusGround, kCpVecMinusAir, kCpVecMinusAirBound, kCpTimeVal, kAttackRateTimeVal,
               kSpGaugePlusTimeVal, kAttackRateMoveCountVal };
  int32_t words[33] = {};
  StatusTable tables[7];
  int32_t mv_action_param[32][5] = {};
  int32_t gauge_plus_damage_min = 0;
  int32_t vs_atk_val = 0;
  int32_t vs_atk_val_hp[4] = {};
  int32_t vs_def_val_hp[4] = {};
  int32_t vs_heal_val[2] = {};
  int32_t blast_damage_plus_count = 0;
  int32_t blast_damage_plus[10] = {};
  int32_t powup_hpsource_stop_frame = 0;
  int32_t powupd_hpsource_stop_frame = 0;
  int32_t powup_hpsource_heal = 0;
  int32_t powupd_hpsource_heal = 0;
  int32_t powup_attack_rate = 100;
  int32_t powupd_attack_rate = 100;
  int32_t powup_defense_rate = 100;
  int32_t powupd_defense_rate = 100;
  std::string guard_eff_name;
  std::string failed_guard_eff_name;
  int32_t guard_dam_correct_lower = 0;
  int32_t guard_dam_correct_heal = 0;
  int32_t guard_dam_stop_time = 0;
  CharaGrvStatus grv;
};
void CharaStatus_InitDefaults(CHARA_STATUS* status);

// A fighter's trail of after-images: the character update records where
// the body stood and what it showed (battle/pc_after_image.h); the sprite
// draw of the presentation draws the entries behind the fighter.
struct PcAfterImage {
  static constexpr int kMaxEntries = 60;
  struct Entry {
    int32_t x = 0, y = 0;  // world position, 1/128 pixel
    uint8_t facing = 0;
    int16_t life = 0;      // frames left
    int16_t type = 0, range = 0;
    uint8_t blend = 0;
    uint8_t layer_mask = 0;
    uint32_t colour = 0;
    int16_t anim[4] = {};  // pattern, blend pattern, frame, next frame
  };
  PLAYER_DATA* owner = nullptr;
  int32_t count = 0;         // frames since the trail was set
  int16_t type = -1;         // -1 off; 1 records every delay frames; else every frame
  uint8_t blend = 0;         // 0 normal, else additive
  uint32_t colour = 0xFFFFFFFFu;
  int16_t range = 0;         // entries drawn (type 0) or an entry's life
  int16_t delay = 0;
  int32_t reserved = 0;
  std::vector<Entry> entries;  // oldest first

  // Off, with no entries (delay and blend mode stay).
  void Reset();
};

// The input history used by command recognition: 120 entries of 32 bytes.
struct InputHistory {
  static constexpr int kEntries = 120;
  struct Entry {
    int32_t words[8] = {};
  };
  int32_t index = 0;
  std::vector<Entry> entries;
  int32_t count = 0;

  void Clear();         // index and count 0, every entry zero
  void ClearCommand();  // index and count 0, first entry zero with 123456 in its first word
};

// One stretch of unchanged input in a fighter's history, by the name the
// state image's input blocks give it.
using InputHistoryEntry = InputHistory::Entry;

// A per-fighter training record: 21 words. It is the fighter's input word
// group: two ten-word input records (the command snapshot now and the one
// before it) and the group word, the frames since the last command.
struct TrainRecord {
  int32_t words[21] = {};
  void Init();  // -1, nine zeros, -1, ten zeros
  int32_t& groupWord() { return words[20]; }
  int32_t groupWord() const { return words[20]; }
};
using InputWordGroup = TrainRecord;

// An event that may erase effect objects.
struct CharaEraseEvent {
  int32_t erase = 0;
  int32_t handled = 0;
};

struct CHARA_DATA {
  CHARA_DATA();
  virtual ~CHARA_DATA();
  CHARA_DATA(const CHARA_DATA&) = delete;
  CHARA_DATA& operator=(const CHARA_DATA&) = delete;

  // Virtual operations, in slot order.
  virtual uint8_t GetExist() const = 0;                          // 0
  virtual int32_t IsExist() const { return 1; }                  // 1
  virtual CHARA_DATA* GetSelf() { return nullptr; }              // 2
  virtual int32_t GetObjectKind() const { return 0; }            // 3
  virtual int32_t CheckEraseByEvent(BtlObjectsState& objects, CharaEraseEvent* event) = 0;  // 4
  virtual void GetStartPos(int32_t out[2]) const;                // 5
  virtual void SetStartPos(const int32_t pos[2]) {}              // 6
  virtual void ClearStartPos() {}                                // 7
  virtual void Reset(int32_t object_no_arg);                     // 8
  virtual CHARA_STATUS* GetStatus() const;                       // 9
  CHARA_DATA* GetRoot() { return root != nullptr ? root : this; }  // 11

  // The base reset's first step (state that every kind of object clears).
  void ResetState();
  // Frame lookup through the animation state's pattern table.
  const chardata::Mrv6Frame* CurrentFrame() const { return anim.GetFrame(-1, -1); }
  // Whether the object may act (frame entry rules).
  bool IsMoveAble() const;
  // The cancel test for a mask of cancel kinds.
  int32_t CheckCancel(int32_t mask);
  // Posture tests: the running posture override decides, else the current
  // frame's posture (standing when there is no frame).
  bool IsPosStateAir() const;
  bool IsPosStateStand() const;
  bool IsPosStateCrouch() const;
  // Index of the named pattern; the hint is tried first. -1 when absent.
  int32_t FindPatternIndex(const char* name, int32_t hint) const;
  // Round start and replays: reserves the move the script's
  // "GetEntranceMvName" names when the script defines it, else "Mv_Neutral"
  // with bit 1 of the fighter's `round_move_flags` set; then carries out the
  // move change at once and returns its result (battle/hits/chara_calls.h).
  int32_t SetEntranceMove(BtlObjectsState& objects);
  // Draw transforms on a 4 x 4 float matrix of rows of four.
  void ApplyDrawTransform(float m[4][4]) const;
  // The screen factors are those of `objects`, the part that holds the object.
  void ApplyScreenTransform(const BtlObjectsState& objects, float m[4][4]) const;

  uint8_t player_no = 0;
  uint8_t work_byte_1 = 0;
  uint8_t control_kind = 0;  // 1 = computer-controlled
  uint8_t work_byte_2 = 0;
  int32_t object_no = 0;     // 0 = a fighter's own body
  int32_t object_type = 0;
  uint8_t work_byte_3 = 0;
  int32_t control_type = 0;
  uint8_t work_byte_4 = 0;
  uint8_t work_byte_5 = 0;
  chardata::CMrv6AnimState anim;
  uint8_t atk_rect_on = 0;
  uint8_t kurai_rect_on = 0;
  int32_t pos_x = 0, pos_y = 0;
  int32_t pos_z = 0;
  int32_t ofs_x = 0, ofs_y = 0;
  uint8_t obj_flag_byte = 0;
  uint8_t work_byte_6 = 0;
  uint32_t object_flags = 0;
  uint32_t proc_flags = 0;
  uint32_t exist_level = 0;
  uint16_t tobi_end = 0;
  int32_t hp = 0;
  int32_t hp_source = 0;
  int32_t hp_regen_wait = 0;
  uint8_t low_life = 0;
  uint8_t work_byte_7 = 0;
  CBtlSpGauge sp_gauge;
  int32_t cam_shift_x = 0, cam_shift_y = 0;
  CHARA_VECTOR_SET vec;
  CHARA_VECTOR_SET vec_b;
  int32_t work_word_1 = 0, work_word_2 = 0, work_word_3 = 0;
  CHARA_VECTOR_SET vec_c, vec_d, vec_e;
  // The motion a standard call set aside (speeds, accelerations and the two
  // further words; type 6 no 111 puts them back), and the brake record with
  // its two counters (no 115).
  CHARA_VECTOR_SET vec_saved, vec_brake;
  int32_t brake_counts[2] = {};
  // Bytes the standard calls of type 6 leave for others to read: the two of
  // no 2, the display switch of no 9, the counter of no 102 and 103.
  uint8_t std_bytes[2] = {};
  uint8_t display_switch = 0;
  uint8_t byte_counter = 0;
  CHARA_BOUND_REC bound_rec_a, bound_rec_b;
  int16_t vector_max_x = 0;
  // From hit_status to hosei_base_min: cleared together by ResetState.
  uint32_t hit_status = 0;
  uint32_t hit_status_last = 0;
  uint16_t work_short_1 = 0;
  int16_t sp_prio = 0;
  uint16_t work_short_2 = 0;
  uint8_t cmd_long_delay = 0, cmd_short_delay = 0;
  uint8_t work_byte_8 = 0;
  int16_t hit_stop = 0;
  int16_t hit_shake = 0;
  uint8_t hit_stop_state = 0, blast_ng = 0, guard_state = 0, guard_work2 = 0, guard_sp = 0, guard_sp_success = 0;
  uint8_t vguard_time = 0, shake_level = 0, out_flag = 0, wall_count = 0, capture_count = 0, hit_limit_cancel = 0,
          work_byte_9 = 0, grv_convert_count = 0, work_byte_10 = 0, attack_active = 0, attack_active2 = 0,
          attack_active3 = 0;
  int16_t attack_serial = 0;
  int32_t skill_lv = 0;
  uint8_t counter_hit = 0;
  uint8_t work_byte_11[3] = {};
  uint8_t muteki_dage = 0, muteki_nage = 0, muteki_dageX = 0, muteki_nageX = 0;
  uint16_t dash_state = 0, work_short_3 = 0;
  uint8_t work_byte_12 = 0;
  int16_t state_code = 0;
  uint16_t work_short_4 = 0;
  uint8_t work_byte_13[5] = {};
  int16_t ukemi_time = 0;
  int16_t work_short_5 = 0;
  uint8_t recover_timing = 0;
  uint8_t work_byte_14[5] = {};
  uint8_t hosei_min = 0, hosei_base_min = 0;
  // End of the hit block.
  CHARA_STATUS_REC guard_rec;
  CHARA_STATUS_REC capture_rec;
  uint8_t work_byte_15[11] = {};
  int32_t work_list_a[10] = {};
  int32_t work_list_b[10] = {};
  int16_t start_correct[5] = {};
  // A move's own proration, settled on the side's combo at a move change
  // (battle/hits/combo_state.h): the percent, then its kind (-3 at the change
  // after next, -2 at the next one, 0 none).
  int16_t pending_proration[2] = {};
  uint32_t flash_color = 0;
  int16_t flash_time = 0, flash_left = 0, flash_intime = 0;
  uint8_t flash_type = 0;
  uint32_t color = 0xFFFFFFFFu;  // opaque white
  int16_t color_time = 0, color_left = 0, color_intime = 0;
  uint8_t color_type = 0;
  uint8_t draw_type = 0;  // the script's SetCharaDrawType, for the character drawer
  int32_t hit_rect_count = 0;
  CHARA_HIT_RECT hit_rects[8];
  int32_t work_c[3] = {};
  CHARA_DATA* last_damage_chara = nullptr;
  CHARA_DATA* last_catch_chara = nullptr;
  CHARA_DATA* last_hit_chara = nullptr;
  int32_t attack_hit_x = 0, attack_hit_y = 0;
  // The attack hit count the move scripts keep (AddAttackHitNum); 16 bits,
  // never negative.
  int16_t attack_hit_count = 0;
  CHARA_DATA* capture_chara = nullptr;
  uint8_t capture_flag = 0;
  // Where a held object is posed from: the top-left corner of the box the
  // throw named (pixels, unmirrored); cleared when it is let go.
  int32_t throw_box_x = 0, throw_box_y = 0;
  CHARA_DATA* owner = nullptr;
  CHARA_DATA* parent = nullptr;
  int32_t my_object_count = 0;
  std::vector<CHARA_DATA*> my_objects;
  // No entry of my_objects below this index is empty: where the search for
  // a free place starts (a burst adds thousands to one list). Not battle
  // state, only a shortcut: whatever empties an entry or replaces the list
  // lowers it (ObjectList_Add and the unlinks, the resets, a load).
  size_t my_objects_filled = 0;
  CHARA_DATA* root = nullptr;
  uint8_t root_flag = 0;
  int16_t stop_id = 0;
  uint8_t input_a[16] = {};
  uint8_t input_b[16] = {};
  uint8_t side = 0;
  uint8_t work_byte_16 = 0;
  int32_t object_id = 0;
  // Timed records, from moveable to atk_catch.
  CHARA_TIMED_FLAG moveable;
  CHARA_TIMED_FLAG moveable_ex;
  CHARA_TIMED_FLAG as_status;
  CHARA_TIMED_FLAG as_pos_status;
  CHARA_TIMED_FLAG as_flags;
  CHARA_TIMED_FLAG atk_guard_flag;
  CHARA_TIMED_FLAG hit_check_flag, hit_check_flag2;
  CHARA_TIMED_FLAG capture_hit_flag, no_hosei_flag, no_hosei_hit_flag, no_ukemi_time_limit, hp_source_dam_mode,
      virtual_guard, alive_flag;
  CHARA_TIMED_FLAG counter_hit_flag;
  CHARA_TIMED_FLAG partner_flag, force_ukemi_time_limit;
  uint8_t grv_limit = 0, grv_limit2 = 0;
  CHARA_TIMED_FLAG super_armor;
  CHARA_TIMED_FLAG chip_dam_status;
  CHARA_TIMED_FLAG no_bound_correct, kasanari_value, draw_alpha;
  uint32_t timed_mask = 0;
  CHARA_TIMED_FLAG vs_value, vs_atk_value, vs_def_value;
  CHARA_TIMED_FLAG inv_atk_flag, inv_def_flag;
  CHARA_TIMED_FLAG sousai_flag;
  CHARA_ATK_CATCH atk_catch;
  CharaPairRecord pair_record;
  CharaRampCounter held_ramp;
  CharaScaledSetting scaled_setting;
  uint8_t mrv6_layer_mask = 0;
  int32_t rot_cx = 0, rot_cy = 0;
  int32_t angle = 0;
  float scale_x = 0.0f, scale_y = 0.0f;
  uint8_t muki = 0, muki_req = 0, last_stick = 0, turn_wait = 0;
  uint8_t work_byte_17 = 0, work_byte_18 = 0, guard_plus = 0;
  CBtlLinePrim* line_prim = nullptr;  // owned
  const chardata::Mrv6Pattern* work_word_4 = nullptr;
  const chardata::Mrv6Frame* frame = nullptr;
  const void* work_word_5 = nullptr;
  PLAYER_DATA* player = nullptr;
  const chardata::Mrv6DataList* pattern_data = nullptr;
  int32_t work_word_6 = 0;
  uint8_t work_byte_19[20] = {};
  uint8_t frame_step_count = 0, frame_update_calls = 0;
  int32_t mv_unique[6] = {};
  CBtlMoveRequest move;
  CBtlMoveRequest next_move;
  LastMoveRecord last_move;
  uint8_t cancel_cache[6] = {};
  int32_t hit_check_mv_flag = 0, tuto_mv_flag = 0, recover_mv_flags = 0;
  int32_t other_palette = 0, palette_slot = 0;
  int32_t work_word_7 = 0;
  int32_t ext_effect_draw = 0;
  int32_t cmd_unique_id = 0;
  // The bound effect shown (entry of the bound effect table, 0 none) and its
  // remaining steps.
  uint8_t bound_eff_no = 0, bound_eff_count = 0;
  // Effect-object set-up (battle/effect_object.h): the fighter it fights,
  // its draw priority (100 normal) and priority kind, the spawn's 16-bit
  // user value and 32-bit value, the creator's move serial at the spawn and
  // the marker a reset leaves.
  CHARA_DATA* opponent = nullptr;
  int16_t draw_prio = 100;
  uint8_t draw_prio_kind = 0;
  uint16_t user_value = 0;
  int32_t spawn_value = 0;
  uint32_t spawn_move_serial = 0;
  uint8_t reset_marker = 0;
  // 1 while the fighter is held in a bound capture: its side's steering
  // record runs (battle/capture_bound.h).
  uint8_t bound_capture = 0;
  // 1 while the knock-out cry the KO check asked for waits for the step's
  // standard-call pass (battle/std_call.h).
  uint8_t ko_cry_queued = 0;
  // The projectile counts the scripts limit their fireballs by (signed
  // bytes) and the object's user parameters (frame commands write them,
  // `CheckUserParam` reads them).
  uint8_t fireball_limit[10] = {};
  int32_t user_params[16] = {};
};

struct PL_EFFECT : CHARA_DATA {
  uint8_t GetExist() const override { return exist; }
  int32_t IsExist() const override { return exist != 0 ? 1 : 0; }
  CHARA_DATA* GetSelf() override { return this; }
  int32_t GetObjectKind() const override { return 2; }
  int32_t CheckEraseByEvent(BtlObjectsState& objects, CharaEraseEvent* event) override;
  // Frees the slot in the pool of `objects`, the part that holds it (the
  // pool's full mark and the effect list are its bookkeeping).
  void Reset(BtlObjectsState& objects, int32_t object_no_arg);
  // The same reset without the walk that takes the object out of the effect
  // list: for the state image's load, which rebuilds the list itself.
  void ResetUnlisted(BtlObjectsState& objects, int32_t object_no_arg);

  uint8_t exist = 0;   // 0 = free slot
  uint8_t unique = 0;  // a CreateObject with the unique flag made it

 private:
  // The base's reset would leave the pool's bookkeeping behind: an effect is
  // reset with the part that holds it.
  using CHARA_DATA::Reset;
};

struct PLAYER_DATA : CHARA_DATA {
  PLAYER_DATA();
  ~PLAYER_DATA() override;

  uint8_t GetExist() const override { return exist; }
  int32_t IsExist() const override { return exist != 0 ? 1 : 0; }
  CHARA_DATA* GetSelf() override { return this; }
  int32_t GetObjectKind() const override { return 1; }
  // Only effects go with an erasing event; a fighter stays.
  int32_t CheckEraseByEvent(BtlObjectsState&, CharaEraseEvent*) override { return 0; }
  void GetStartPos(int32_t out[2]) const override;
  void SetStartPos(const int32_t pos[2]) override;
  void ClearStartPos() override;
  void Reset(int32_t object_no_arg) override;
  CHARA_STATUS* GetStatus() const override { return status; }

  // Resets the record, lets go of its aura and deletes everything it owns.
  void ReleaseAll();
  // The same without the reset and the aura.
  void ReleaseOwned();

  uint8_t exist = 0;
  int32_t player_flags = 0;
  int32_t pwork_1 = 0;  // the blast word: bit 0x100, the enemy forbade a blast as the bound began
  int32_t pwork_2[32] = {};
  int32_t combo_limit_level = -1;
  CHARA_STATUS* status = nullptr;       // owned
  std::unique_ptr<CmdCheckTable> cmd_table;  // the command list read at load
  CBtlMoveList* script = nullptr;       // the character's script object (not owned)
  CBtlOwnedObject* owned_obj = nullptr;  // owned
  int32_t vec_hit_flag = 0;
  PLAYER_DATA* self_a = nullptr;
  int32_t pwork_3[5] = {0, 0, 0, -1, 0};
  int32_t start_pos[2] = {0, 0};
  PcAfterImage after_image;
  PcAuraEffect* aura = nullptr;          // one of the four records (battle/pc_aura_effect.h)
  CBtlPcSkillBuffer_Str skill_str;
  CBtlPcSkillBuffer_PatSet skill_pat;
  CBtlPCGauge_Base* pc_gauge = nullptr;  // owned
  int32_t pwork_4 = 0, pwork_5 = 0;  // armour damage rate (percent, 0 none) and its frame counter
  uint8_t armor_off = 0;
  CBtlTalk talk;                         // the talk balloon (the message calls)
  CBtlOwnedObject* extra_obj = nullptr;  // owned
  uint8_t round_move_flags = 0;
  int32_t round_start_type = 0;
  int32_t ko_state[4] = {};
  InputHistory input_history;
  TrainRecord train_a, train_b;
  int32_t air_skill[2] = {};
  int32_t cancel_shield_timing = 0;
  int32_t pos_buffer_flag = 1;
  int32_t pwork_6 = 0;  // the stale-capture watch's counter (battle/hits/capture.h)
  int32_t script_values[64] = {};
  int32_t message_count = 0;
  char message_texts[2][64] = {};
  uint8_t se_flag = 0;
  int32_t se_type = -1;
  int32_t hold_combo_a = 0, hold_combo_b = 0;
  int32_t reverse_correct = 0;
  int32_t reverse_hold = 0;
  int32_t fervor_mode = 0;
  // The move and hit status taken when the current move began (the
  // scripts' GetMvStatusBF and GetMvHitStatusBF).
  BtlMvFunc::MvStatus mv_status_bf;
  BtlMvFunc::MvHitStatus hit_status_bf;
  // Set-up values that a rebuild of the fighter carries over
  // (`CCharaSetupState`); life and source life serve as its two stock words.
  CCharaDataSet* chara_data_set = nullptr;  // not owned: the battle's table holds it
  uint8_t side_copy = 0;     // second side byte, written with `side`
  int16_t speed_word = 128;  // 128 = normal speed
  uint8_t setup_status = 0;  // cleared by every set-up
  uint8_t colour_no = 0;
  uint8_t status_bytes[3] = {};
  int32_t status_word = 0;
  int32_t record_word = 0;   // a word of the fighter's battle record
  uint8_t setup_applied = 0;
  CharaCmdState cmd_state;
  // A pair's member: its state byte (1 while it waits off-screen, 0 while
  // it fights; the frames' standard call can set it too) and the word that
  // goes with the standby bit of `player_flags`.
  uint8_t pair_state = 0;
  int32_t pair_companion = 0;
};

// ---- pools ----

inline constexpr int kPlayerDataCount = 12;   // record 2 x member + side
inline constexpr int kPlEffectCount = 2000;

// The effect list beside the pool: a count and 2000 links.
struct EffectList {
  int32_t count = 0;
  PL_EFFECT* links[kPlEffectCount] = {};
};
// Next non-empty link after *cursor (start with -1), or null at the end.
PL_EFFECT* EffectList_Next(BtlObjectsState& objects, int32_t* cursor);
// Empties every link that holds the effect.
void EffectList_Unlink(BtlObjectsState& objects, const PL_EFFECT* effect);
// The same for an effect about to be spawned into its slot, without a walk
// over the 2,000 links when the slot is known not to be linked: the list's
// own functions count the links of each slot (never fewer than there are),
// and a writer that fills links itself (a load) calls
// EffectList_NoteRewritten so that they are counted again.
void EffectList_UnlinkSpawning(BtlObjectsState& objects, const PL_EFFECT* effect);
void EffectList_NoteLinked(BtlObjectsState& objects, const PL_EFFECT* effect);
void EffectList_NoteRewritten(BtlObjectsState& objects);

PLAYER_DATA* Btl_GetActiveFighter(const BtlObjectsState& objects, int32_t side);

// The move change adds the name of a new move that counts as a skill to the
// fighter's `skill_str` (nothing without a fighter or for a name held).
void SkillBuffer_AddMoveName(PLAYER_DATA* player, const char* name);

}  // namespace battle
