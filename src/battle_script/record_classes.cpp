// The thirteen record classes in `BMvTbl`, the hit-status and round-time
// fillers, and the stored status blocks of the battle state image.
#include <cmath>

#include "battle/objects/chara_data.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/byte_order.h"
#include "core/mode_words.h"

using namespace core;
using namespace battle;

namespace battle_script {

using namespace BtlMvFunc;

namespace {

// Gives scripts the battle's plain record structs as classes, turns the round clock's frames into
// seconds, and packs MvStatus and MvHitStatus into big-endian byte blocks and back. Binding is
// driven from outside: root_tables.cpp lists kRecordClassFamily, whose bind_classes points at this
// function. A record crosses between engine and script as a copy, so a script that assigns to a
// member changes its own instance, not the engine's struct. The write and read functions carry no
// field tags, so each pair must keep the same fields in the same order and width.
void BindRecordClasses(Sqrat::Table& table) {
  // RecordClass installs _get and _set before any member exists; the Var calls chained after it
  // fill the getter and setter tables those two hooks already hold. A struct field without a Var
  // here stays out of the scripts' reach.
  RecordClass<CCharaVector>(table, "CCharaVector")
      .Var("x", &CCharaVector::x)
      .Var("y", &CCharaVector::y)
      .Var("addx", &CCharaVector::addx)
      .Var("addy", &CCharaVector::addy);
  RecordClass<CCharaPosition>(table, "CCharaPosition").Var("x", &CCharaPosition::x).Var("y", &CCharaPosition::y);
  RecordClass<CCharaRect>(table, "CCharaRect")
      .Var("sx", &CCharaRect::sx)
      .Var("sy", &CCharaRect::sy)
      .Var("ex", &CCharaRect::ex)
      .Var("ey", &CCharaRect::ey);
  RecordClass<CCharaPoint4>(table, "CCharaPoint4")
      .Var("x0", &CCharaPoint4::x0)
      .Var("y0", &CCharaPoint4::y0)
      .Var("x1", &CCharaPoint4::x1)
      .Var("y1", &CCharaPoint4::y1)
      .Var("x2", &CCharaPoint4::x2)
      .Var("y2", &CCharaPoint4::y2)
      .Var("x3", &CCharaPoint4::x3)
      .Var("y3", &CCharaPoint4::y3);
  // The eighteen Var fields are the same ones MvStatus_WriteState and MvStatus_ReadState carry. A
  // field added to the struct needs an entry in all three places, and kMvStatusStateSize has to
  // grow with it.
  RecordClass<MvStatus>(table, "MvStatus")
      .Var("CharaNo", &MvStatus::CharaNo)
      .Var("CallCount", &MvStatus::CallCount)
      .Var("FrameCallCount", &MvStatus::FrameCallCount)
      .Var("MvCount", &MvStatus::MvCount)
      .Var("MvCountFrame", &MvStatus::MvCountFrame)
      .Var("isUpdate", &MvStatus::isUpdate)
      .Var("isFrameUpdate", &MvStatus::isFrameUpdate)
      .Var("DataPattern", &MvStatus::DataPattern)
      .Var("DataFrame", &MvStatus::DataFrame)
      .Var("isLanding", &MvStatus::isLanding)
      .Var("DataDelayVal", &MvStatus::DataDelayVal)
      .Var("DataDelay", &MvStatus::DataDelay)
      .Var("flags", &MvStatus::flags)
      .Var("FrameID", &MvStatus::FrameID)
      .Var("Param0", &MvStatus::Param0)
      .Var("Param1", &MvStatus::Param1)
      .Var("Param2", &MvStatus::Param2)
      .Var("Param3", &MvStatus::Param3)
      .Func("GetCharaNo", &MvStatus::GetCharaNo)
      .Func("GetCallCount", &MvStatus::GetCallCount)
      .Func("GetMvCount", &MvStatus::GetMvCount)
      .Func("GetMvCountFrame", &MvStatus::GetMvCountFrame)
      .Func("IsUpdate", &MvStatus::IsUpdate)
      .Func("IsFrameUpdate", &MvStatus::IsFrameUpdate)
      .Func("GetDataPattern", &MvStatus::GetDataPattern)
      .Func("GetDataFrame", &MvStatus::GetDataFrame)
      .Func("GetFrameID", &MvStatus::GetFrameID)
      .Func("IsLanding", &MvStatus::IsLanding)
      .Func("GetDataDelayVal", &MvStatus::GetDataDelayVal)
      .Func("GetDataDelay", &MvStatus::GetDataDelay)
      .Func("GetFlags", &MvStatus::GetFlags)
      .Func("GetParam0", &MvStatus::GetParam0)
      .Func("GetParam1", &MvStatus::GetParam1)
      .Func("GetParam2", &MvStatus::GetParam2)
      .Func("GetParam3", &MvStatus::GetParam3);
  RecordClass<MvHitStatus>(table, "MvHitStatus")
      .Var("Type", &MvHitStatus::Type)
      .Var("PosState", &MvHitStatus::PosState)
      .Var("isDown", &MvHitStatus::isDown)
      .Var("Count", &MvHitStatus::Count)
      .Var("isFirstUpdate", &MvHitStatus::isFirstUpdate)
      .Var("isCatchFlag", &MvHitStatus::isCatchFlag)
      .Var("isMoveable", &MvHitStatus::isMoveable)
      .Func("IsDown", &MvHitStatus::IsDown);
  RecordClass<MvHitImpactInfo>(table, "MvHitImpactInfo")
      .Var("type", &MvHitImpactInfo::type)
      .Var("d_state", &MvHitImpactInfo::d_state)
      .Var("atk_guard", &MvHitImpactInfo::atk_guard)
      .Var("atk_throw", &MvHitImpactInfo::atk_throw)
      .Var("def_guard", &MvHitImpactInfo::def_guard)
      .Var("grv_break", &MvHitImpactInfo::grv_break)
      .Var("armor_break", &MvHitImpactInfo::armor_break)
      .Var("counterhit", &MvHitImpactInfo::counterhit)
      .Var("counterhittmp", &MvHitImpactInfo::counterhittmp)
      .Var("vectortype", &MvHitImpactInfo::vectortype)
      .Var("flags", &MvHitImpactInfo::flags);
  RecordClass<MvHitEffectInfo>(table, "MvHitEffectInfo").Var("vectortype", &MvHitEffectInfo::vectortype);
  RecordClass<MvInterruptInfo>(table, "MvInterruptInfo")
      .Var("type", &MvInterruptInfo::type)
      .Var("Param0", &MvInterruptInfo::Param0)
      .Var("Param1", &MvInterruptInfo::Param1)
      .Var("Param2", &MvInterruptInfo::Param2)
      .Var("Param3", &MvInterruptInfo::Param3)
      .Var("Param4", &MvInterruptInfo::Param4);
  // The script name differs from the C++ type: scripts see MvRecoverStatus, while argument
  // conversion finds the class by the type CPcRecoverStatus.
  RecordClass<CPcRecoverStatus>(table, "MvRecoverStatus")
      .Var("Type", &CPcRecoverStatus::Type)
      .Var("Stick", &CPcRecoverStatus::Stick);
  RecordClass<MvRoundStatus>(table, "MvRoundStatus")
      .Var("isKo", &MvRoundStatus::isKo)
      .Var("isMyKo", &MvRoundStatus::isMyKo)
      .Var("isWinRound", &MvRoundStatus::isWinRound)
      .Var("isLoseRound", &MvRoundStatus::isLoseRound)
      .Var("isExtraRound", &MvRoundStatus::isExtraRound)
      .Var("isFirstLoseRound", &MvRoundStatus::isFirstLoseRound)
      .Var("Time", &MvRoundStatus::Time)
      .Var("TimeUpdate", &MvRoundStatus::TimeUpdate)
      .Var("Round", &MvRoundStatus::Round)
      .Var("WinType", &MvRoundStatus::WinType)
      .Var("CharaMoveMode", &MvRoundStatus::CharaMoveMode);
  RecordClass<MvNetworkInfo>(table, "MvNetworkInfo")
      .Var("NetworkVsMode", &MvNetworkInfo::NetworkVsMode)
      .Var("NetworkVsControlType", &MvNetworkInfo::NetworkVsControlType);
  // Methods only. With no Var its getter and setter tables stay empty, so reading or assigning a
  // field by name is a script error.
  RecordClass<MvStageStatus>(table, "MvStageStatus")
      .Func("GetStartSide", &MvStageStatus::GetStartSide)
      .Func("GetPcChara", &MvStageStatus::GetPcChara)
      .Func("GetCpuChara", &MvStageStatus::GetCpuChara)
      .Func("IsStoryBattle", &MvStageStatus::IsStoryBattle)
      .Func("IsTrainingBattle", &MvStageStatus::IsTrainingBattle);
}

// Stores the high byte first and moves the caller's cursor on, so consecutive calls pack without
// padding. Going through uint16_t keeps the sign bits out of the shift: -2 is 0xFFFE and is stored
// as FF FE.
void Put16(uint8_t*& p, int16_t v) {
  p[0] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  p[1] = static_cast<uint8_t>(v);
  p += 2;
}
// Inverse of Put16. The two bytes join as an unsigned value and the last cast restores the sign:
// FF FE gives 65534, then -2.
int16_t Get16(const uint8_t*& p) {
  const auto v = static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
  p += 2;
  return v;
}
void Put32(uint8_t*& p, int32_t v) {
  PutBe32(p, static_cast<uint32_t>(v));
  p += 4;
}
int32_t Get32(const uint8_t*& p) {
  const auto v = static_cast<int32_t>(GetBe32(p));
  p += 4;
  return v;
}

}  // namespace

// A const object at namespace scope is local to its file by default; extern gives it the linkage
// the family list needs to take its address.
extern const BindingFamily kRecordClassFamily{.table = "BMvTbl", .bind_classes = &BindRecordClasses};

// Result is -1 for timer kind 4, 0 only when exactly no frames are left, and otherwise 1 to 999.
int16_t RoundTimeSeconds(int32_t timer_kind, int32_t frames) {
  // Tested before the frame count, so kind 4 answers -1 even at 0 frames.
  if (timer_kind == 4) return -1;
  if (frames == 0) return 0;
  double seconds = static_cast<double>(frames) / 60.0;
  // A negative count becomes 0.0 here and therefore comes out as 1, not 0.
  if (seconds < 0.0) seconds = 0.0;
  // Truncating and adding one keeps the result above 0 while any frame is left: 1 to 59 frames
  // give 1, 60 give 2, 3600 give 61. From 59940 frames the sum passes 999 and is capped.
  const int32_t whole = static_cast<int32_t>(std::trunc(seconds)) + 1;
  return static_cast<int16_t>(whole > 999 ? 999 : whole);
}

// Writes 3*2 + 2*4 + 13*2 = 40 bytes. The caller provides the room; nothing here checks it.
int32_t MvStatus_WriteState(const MvStatus& r, uint8_t* out) {
  uint8_t* p = out;
  Put16(p, r.CharaNo);
  Put16(p, r.CallCount);
  Put16(p, r.FrameCallCount);
  // The two 32-bit counters take bytes 6 to 13, right after the three 16-bit fields, with no
  // alignment gap.
  Put32(p, r.MvCount);
  Put32(p, r.MvCountFrame);
  // The braced list must hold a single type, so only int16_t fields can join it; a wider field
  // needs its own Put32 and a matching Get32 in the reader.
  for (int16_t v : {r.isUpdate, r.isFrameUpdate, r.DataPattern, r.DataFrame, r.isLanding, r.DataDelayVal, r.DataDelay,
                    r.flags, r.FrameID, r.Param0, r.Param1, r.Param2, r.Param3})
    Put16(p, v);
  // The size is the constant, not the distance the cursor moved, so it does not follow a change to
  // the field list by itself.
  return kMvStatusStateSize;
}

// Overwrites each field the writer stored, taking the bytes as they come without a range check.
// The input must hold a whole block.
int32_t MvStatus_ReadState(MvStatus* r, const uint8_t* in) {
  const uint8_t* p = in;
  r->CharaNo = Get16(p);
  r->CallCount = Get16(p);
  r->FrameCallCount = Get16(p);
  r->MvCount = Get32(p);
  r->MvCountFrame = Get32(p);
  // Pointers, because the loop has to assign to the struct's own fields; their order repeats the
  // writer's list.
  for (int16_t* v : {&r->isUpdate, &r->isFrameUpdate, &r->DataPattern, &r->DataFrame, &r->isLanding, &r->DataDelayVal,
                     &r->DataDelay, &r->flags, &r->FrameID, &r->Param0, &r->Param1, &r->Param2, &r->Param3})
    *v = Get16(p);
  return kMvStatusStateSize;
}

// Seven 16-bit fields make 14 bytes, Type at 0 and isMoveable at 12.
int32_t MvHitStatus_WriteState(const MvHitStatus& r, uint8_t* out) {
  uint8_t* p = out;
  for (int16_t v : {r.Type, r.PosState, r.isDown, r.Count, r.isFirstUpdate, r.isCatchFlag, r.isMoveable}) Put16(p, v);
  return kMvHitStatusStateSize;
}

// Must name the fields in the writer's order; two swapped names would still compile and would
// silently exchange their values.
int32_t MvHitStatus_ReadState(MvHitStatus* r, const uint8_t* in) {
  const uint8_t* p = in;
  for (int16_t* v : {&r->Type, &r->PosState, &r->isDown, &r->Count, &r->isFirstUpdate, &r->isCatchFlag, &r->isMoveable})
    *v = Get16(p);
  return kMvHitStatusStateSize;
}

}  // namespace battle_script
