// Public header of src/battle/data (namespace battle).
// The vector table: knock-back vectors, the named hit-stop lengths and the
// hit-spark marks that the hit code and the battle scripts look up by number.
//
// It is read once from the script file "data/VectorTable.txt" by
// VectorTable_Load and stays read-only while battles run (only a hit mark's
// cached pattern numbers change, when the hit code first resolves them).
// Missing or wrongly typed keys take their defaults; a file without hit
// stops or hit marks still gives both lists (the hit marks fall back to the
// built-in set).
//
// The motion records a character copies from a row are part of the battle
// state image: VectorValue_Save / BoundRec_Save write them in the image's
// big-endian encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/base/motion_records.h"
#include "core/byte_order.h"

namespace core { class CSquirrel; }

namespace battle {

// Numbers at or past the end, and this one, name no vector.
inline constexpr int32_t kNoVector = 0xFFFFFF;

// Step flag bits (`flags` names and `flag_...` keys).
enum : uint32_t {
  kVecFlag_BoundWall = 0x1,
  kVecFlag_BoundWallEffect = 0x2,
  kVecFlag_BoundGroundEffect = 0x4,
  kVecFlag_EraseKasanari = 0x8,
  kVecFlag_BoundEnd = 0x10,
  kVecFlag_IsGroundVector = 0x20,
  kVecFlag_GuardFloat = 0x80,
  kVecFlag_IsViewHitBackTime = 0x100,
  kVecFlag_NoBoundMutekiPlus = 0x200,
  kVecFlag_UseComboPoint = 0x400,
  kVecFlag_Down = 0x800,
  kVecFlag_BoundWallStageSide = 0x1000,
  kVecFlag_NextNoDown = 0x2000,
};

// A motion row: x speed, x acceleration, y speed, y acceleration and the two
// speeds in force (always 0 in the table).
struct BTLVECTORVALUE {
  int32_t words[6] = {};
};

struct BTLVECTORSTEP {
  int32_t vector_type = 1;
  int32_t vector_num = 0;
  int32_t time = -1;
  int32_t return_time = 0;
  int32_t return_value = 100;
  uint32_t flags = 0;
  int32_t hit_pattern = 0;
  std::string hit_pattern_name;
  int32_t guard_pattern = 0;
  std::string guard_pattern_name;
  int32_t ground_ukemi_num = -1;
  int32_t ukemi_time = 0;
  std::string out_effect_name;
};

class BTLVECTORSTATUS {
public:
  BTLVECTORSTATUS() = default;
  virtual ~BTLVECTORSTATUS() = default;
  BTLVECTORSTATUS(const BTLVECTORSTATUS &) = default;
  BTLVECTORSTATUS &operator=(const BTLVECTORSTATUS &) = default;

  // Values for numbers the file skips; the reader's own defaults differ
  // (number -1, priorities 100) and are applied while reading.
  int32_t number = 0;
  std::string name;
  int32_t tblcount = 0;
  int32_t prio = 0;
  int32_t down_prio = 0;
  int32_t ko = 0;
  int32_t counter_hit = -1;
  int32_t reflex_hit = -1;
  int32_t wall_bound = -1;
  int32_t down_hit = -1;
  int32_t hit_flag_on = 0;
  int32_t hit_flag_set = -1;
  int32_t hit_flag_check = -1;
  int32_t hit_flag_vector = -1;
  int32_t power = 0;
  std::string finalize_hit;
  std::string finalize_guard;
  int32_t failed_guard = 0;
  std::vector<BTLVECTORSTEP> steps;
};

class BTLVECTORSET {
public:
  BTLVECTORSET() = default;
  virtual ~BTLVECTORSET() = default;
  std::vector<BTLVECTORVALUE> rows;
  std::vector<BTLVECTORSTATUS> statuses;
};

struct BTLHITSTOP {
  char name[32] = {};
  int32_t value = 0;
  int32_t countervalue = 0; // 0: value x 13 / 10
};

struct CBtlHitStopList {
  static constexpr int32_t kMaxEntries = 32;
  int32_t count = 0;
  BTLHITSTOP entries[kMaxEntries];
};

struct BTLHITMARK {
  std::string name;
  std::string word;
  int32_t word_pattern = -1;
  int32_t limit = 0;
  std::string wordex;
  int32_t wordex_pattern = -1;
};

struct CBtlHitMarkList {
  std::vector<BTLHITMARK> entries;
  BTLHITMARK guard, guard_ex, counter_hit, spare;
};

class CBtlVectorTable {
public:
  CBtlVectorTable() = default;
  ~CBtlVectorTable() { Release(); }
  CBtlVectorTable(const CBtlVectorTable &) = delete;
  CBtlVectorTable &operator=(const CBtlVectorTable &) = delete;

  // Loads the script at path into vm (as "VectorTable"), reads it and unloads
  // it. False, with the table left empty, when the script does not load.
  bool Read(core::CSquirrel *vm, const char *path);
  // The same from a script text (tools and tests).
  bool ReadText(core::CSquirrel *vm, const char *text);
  void Release();

  bool IsLoaded() const { return loaded_ != 0; }
  const BTLVECTORSET *GetSet() const { return set_; }
  const CBtlHitStopList *GetHitStops() const { return hit_stops_; }
  CBtlHitMarkList *GetHitMarks() const { return hit_marks_; }

  // Lookups; null for kNoVector, a number past the end or a missing step.
  const BTLVECTORSTATUS *GetStatus(int32_t vector) const;
  const BTLVECTORSTEP *GetStep(int32_t vector, int32_t step) const;
  // The motion row a step starts (its vector_num); null when absent.
  const BTLVECTORVALUE *GetStepRow(int32_t vector, int32_t step) const;
  bool TestStepFlag(int32_t vector, int32_t step, uint32_t flag) const;
  // 10000 when the step does not exist.
  int32_t GetStepReturnValue(int32_t vector, int32_t step) const;

private:
  bool ReadLoaded(core::CSquirrel *vm, bool loaded, const char *path);

  int32_t loaded_ = 0;
  BTLVECTORSET *set_ = nullptr;
  CBtlHitStopList *hit_stops_ = nullptr;
  CBtlHitMarkList *hit_marks_ = nullptr;
};

// The global table: replaced only when a read succeeds, so a broken file
// keeps the table that was in force. Returns the read's result.
// The loaded vector table (kept in the battle's loaded data, battle_data.h);
// null until one is loaded.
CBtlVectorTable *&BtlVectorTable();
// The table in force's hit-stop list (the hit code's) and hit-mark list
// (the sparks'); null while no table is loaded.
const CBtlHitStopList *BtlVector_GetHitStopList();
CBtlHitMarkList *BtlVector_GetHitMarkList();
bool VectorTable_Load(const char *path = "data/VectorTable.txt");
void VectorTable_Release();

// The counter-hit stop length of an entry (0 means value x 13 / 10).
int32_t HitStop_CounterValue(const BTLHITSTOP &stop);

// Motion record in the state image: 1 byte 0 when its first four words are 0,
// else 1 and the six words (25 bytes). Return the bytes written / read.
int32_t VectorValue_Save(const CHARA_VECTOR_SET &v, uint8_t *out);
// The loads are inline: a full effect pool's load reads seven vector
// records and two bound records per object.
inline int32_t VectorValue_Load(CHARA_VECTOR_SET *v, const uint8_t *in) {
  if (in[0] == 0) {
    *v = CHARA_VECTOR_SET{};
    return 1;
  }
  for (int32_t i = 0; i < 6; ++i)
    v->words[i] = static_cast<int32_t>(core::GetBe32(in + 1 + 4 * i));
  return 25;
}
// Optional four-word record: the flag byte, then the words when it is set.
int32_t BoundRec_Save(const CHARA_BOUND_REC &r, uint8_t *out);
inline int32_t BoundRec_Load(CHARA_BOUND_REC *r, const uint8_t *in) {
  r->active = in[0];
  if (r->active == 0) {
    for (int32_t &w : r->words)
      w = 0;
    return 1;
  }
  for (int32_t i = 0; i < 4; ++i)
    r->words[i] = static_cast<int32_t>(core::GetBe32(in + 1 + 4 * i));
  return 17;
}

}  // namespace battle
