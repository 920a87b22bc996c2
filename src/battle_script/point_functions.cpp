// The effect table's chance and geometry: draws of the battle's master
// random generator (its state travels in the battle state image, so a
// replayed or rolled-back battle draws the same numbers), points in an area
// or on an ellipse, and the distance and direction of a vector as the script
// class `CPointStatus`.
//
// Angles are in half-turns measured clockwise from straight up (screen y
// grows downwards): right 0.5, down 1.0, left 1.5, up 2.0.
#include <cmath>
#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/battle_state.h"
#include "battle/data/vector_table.h"
#include "battle_script/families.h"
#include "battle_script/point_status.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"
#include "core/vec_angle.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

using BtlMvFunc::CCharaPosition;
using BtlMvFunc::CCharaRect;
using BtlMvFunc::CCharaVector;
using BtlSqCoreFunc::CCharaData;

CPointStatus PointStatus_FromVector(int32_t dx, int32_t dy) {
  CPointStatus s;
  if (dx == 0 && dy == 0) return s;
  const float a = static_cast<float>(dx) / 1000.0f;
  const float b = static_cast<float>(dy) / 1000.0f;
  const float sum = a * a + b * b;
  const float l = std::sqrt(sum);
  double angle = 0.0;
  if (std::fabs(l) >= 0.00001f) {
    // The arc cosine and the half-turn in floats, so that straight up comes
    // out as exactly 2.0.
    angle = static_cast<double>(std::acos(a / l) / 3.1415927f);
    if (b < 0) angle = 2.0 - angle;
    angle += 0.5;
    if (angle > 2.0) angle -= 2.0;
  }
  s.angle = static_cast<float>(angle);
  const float length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
  s.distance = static_cast<int32_t>(length * 1000.0f);
  s.distance_x = dx < 0 ? -dx : dx;
  s.distance_y = dy < 0 ? -dy : dy;
  s.pos_x = dx;
  s.pos_y = dy;
  return s;
}

namespace {

// A record class instance in a table slot; false when the slot is missing,
// null or holds anything else.
template <class T>
bool PtSlotRecord(const Sqrat::Object& table, const char* key, T* out) {
  const Sqrat::Object slot = GetSlotObject(table, key);
  if (slot.GetType() != OT_INSTANCE) return false;
  HSQUIRRELVM vm = slot.GetVM();
  T* p = nullptr;
  sq_pushobject(vm, slot.GetObject());
  const bool ok = Sqrat::GetInstance<T>(vm, -1, &p) && p != nullptr;
  sq_pop(vm, 1);
  if (ok) *out = *p;
  return ok;
}

int32_t PtWorldX(const CHARA_DATA* c) { return c->pos_x + c->ofs_x; }
int32_t PtWorldY(const CHARA_DATA* c) { return c->pos_y + c->ofs_y; }

int32_t Random() { return MasterRandStep(); }

// A fraction that rounds up to the bound itself (the largest draws do, once
// in some thirty million) is kept just inside it: the fractions are below 1
// and a script may index by them.
float KeepInside(float r, float bound) { return r == bound && bound != 0.0f ? std::nextafter(r, 0.0f) : r; }

float Random_F() { return KeepInside(static_cast<float>(MasterRandFloat()), 1.0f); }

// n of 0 gives 0 and a negative n gives n + 1 .. 0; a step is taken either way.
int32_t Random_Limit(int32_t n) { return static_cast<int32_t>(MasterRandFloat() * n); }

// The bound is a whole number like every number argument of the table: 2.9
// draws in -2 .. 2, exactly as 2 does.
float Random_FAbs(int32_t n) {
  return KeepInside(static_cast<float>((2.0 * MasterRandFloat() - 1.0) * static_cast<double>(n)), static_cast<float>(n));
}

// Anything but a table reads as an empty one: two steps, point (0, 0).
CCharaPosition Random_PointRect(Sqrat::Object args) {
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  CCharaRect rect;
  if (args.GetType() == OT_TABLE) {
    if (PtSlotRecord(args, "rect", &rect)) {
      sx = rect.sx, sy = rect.sy, ex = rect.ex, ey = rect.ey;
    } else {
      sx = GetSlotInt(args, "sx", 0), sy = GetSlotInt(args, "sy", 0);
      ex = GetSlotInt(args, "ex", 0), ey = GetSlotInt(args, "ey", 0);
    }
  }
  const double u1 = MasterRandFloat();
  const int32_t x = sx - static_cast<int32_t>(static_cast<double>(ex - sx) * -u1);
  const double u2 = MasterRandFloat();
  const int32_t y = sy - static_cast<int32_t>(static_cast<double>(ey - sy) * -u2);
  return CCharaPosition{x, y};
}

CCharaPosition Random_PointRad(Sqrat::Object args) {
  const bool table = args.GetType() == OT_TABLE;
  const int32_t radx = table ? GetSlotInt(args, "radx", 0) : 0;
  const int32_t rady = table ? GetSlotInt(args, "rady", 0) : 0;
  if (radx == 0 && rady == 0) return CCharaPosition{};
  const double t = 2.0 * (MasterRandFloat() * 3.14159265);
  return CCharaPosition{static_cast<int32_t>(std::sin(t) * radx), static_cast<int32_t>(-(std::cos(t) * rady))};
}

CPointStatus GetPointStatus(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return CPointStatus{};
  CCharaData target;
  if (PtSlotRecord(args, "target", &target) && target.IsDone != 0 && target.data != nullptr)
    return PointStatus_FromVector(PtWorldX(target.data) - PtWorldX(c), PtWorldY(target.data) - PtWorldY(c));
  CCharaPosition position;
  if (PtSlotRecord(args, "position", &position))
    return PointStatus_FromVector(position.x - PtWorldX(c), position.y - PtWorldY(c));
  CCharaVector vector;
  if (PtSlotRecord(args, "charavector", &vector)) return PointStatus_FromVector(vector.x, vector.y);
  if (PtSlotRecord(args, "points", &vector)) return PointStatus_FromVector(vector.addx - vector.x, vector.addy - vector.y);
  return CPointStatus{};
}

CPointStatus GetAngle_FromVector(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return CPointStatus{};
  return PointStatus_FromVector(GetSlotInt(args, "x", 0), GetSlotInt(args, "y", 0));
}

CCharaVector GetVector_FromAngle(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return CCharaVector{};
  const double angle = GetSlotFloat(args, "angle", 0.0f);
  const double speed = GetSlotInt(args, "speed", 100);
  constexpr double kPi = 3.14159265358979323846;
  return CCharaVector{static_cast<int32_t>(std::sin(angle * kPi) * speed),
                      static_cast<int32_t>(std::cos(angle * kPi) * -speed), 0, 0};
}

// A fraction of a whole turn, clockwise from up, mirrored for a character
// facing left.
float GetBoundVectorAngle(int32_t n) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0.0f;
  int32_t vx = 0, vy = 0;
  if (n >= 0) {
    const BTLVECTORVALUE* row = BtlVectorTable() != nullptr ? BtlVectorTable()->GetStepRow(n, 0) : nullptr;
    if (row != nullptr) vx = row->words[0], vy = row->words[2];
  } else if (c->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0) {
    // The knock-back motion: the vector-table row the running bound step
    // copied in, as it moves the character now.
    vx = c->vec_b.words[0];
    vy = c->vec_b.words[2];
  }
  const float angle = VecAngleTurns(static_cast<float>(vx), static_cast<float>(vy));
  return c->muki != 0 ? 1.0f - angle : angle;
}

const ScriptFunction kPointFunctions[] = {
    Fn("Random", &Random),
    Fn("Random_F", &Random_F),
    Fn("Random_Limit", &Random_Limit),
    Fn("Random_FAbs", &Random_FAbs),
    Fn("Random_PointRect", &Random_PointRect),
    Fn("Random_PointRad", &Random_PointRad),
    Fn("GetPointStatus", &GetPointStatus),
    Fn("GetAngle_FromVector", &GetAngle_FromVector),
    Fn("GetVector_FromAngle", &GetVector_FromAngle),
    Fn("GetBoundVectorAngle", &GetBoundVectorAngle),
};

void BindPointStatus(Sqrat::Table& table) {
  RecordClass<CPointStatus>(table, "CPointStatus")
      .Var("distance", &CPointStatus::distance)
      .Var("distance_x", &CPointStatus::distance_x)
      .Var("distance_y", &CPointStatus::distance_y)
      .Var("pos_x", &CPointStatus::pos_x)
      .Var("pos_y", &CPointStatus::pos_y)
      .Var("angle", &CPointStatus::angle);
}

}  // namespace

extern const BindingFamily kPointFamily{.table = "BMvEff", .functions = kPointFunctions, .bind_classes = &BindPointStatus};

}  // namespace battle_script
