// Public header of src/battle_script (namespace battle).
// Script records of the core and standard-move tables that travel by value
// between the engine and the battle scripts: the object handle `CCharaData`
// and the bound status records of `BtlMvStd`.
#pragma once

#include <cstdint>
#include <string>

#include "battle/base/find_object.h"
#include "battle_script/script_bindings.h"

namespace battle { struct CHARA_DATA; }

namespace BtlSqCoreFunc {

// A handle on a battle object: IsDone 1 when it holds one. Scripts keep no
// handle past the frame (the VM is not part of the battle state image).
struct CCharaData {
  int32_t IsDone = 0;
  battle::CHARA_DATA* data = nullptr;

  int32_t isdone() const { return IsDone; }
  // 1 for a fighter's own body.
  int32_t isPlayer() const;
  // Makes the object the current character for the following calls; 0 and
  // nothing pushed for an empty handle.
  int32_t push() const;
  // Pops the top entry (never below empty); always 1.
  int32_t pop() const;
  // `data` as the scripts see it: the record behind it has no script class,
  // so it reads as null, and an assignment is ignored (a script could
  // otherwise plant a record of another kind there).
  Sqrat::Object ScriptData() const { return {}; }
  void SetScriptData(const Sqrat::Object&) {}
};

// `CFindObject`: a walk over the owned objects of the character that was
// current when a script made it (an empty walk when none was). The list is
// read as it stands at each call.
struct CFindObject {
  battle::CFindObject walk;

  CFindObject();
  // Starts the walk again.
  void SetFirst();
  // The next owned object, with a filter of 0 or more only one whose spawn
  // value equals it; an empty handle once the walk is done.
  CCharaData Get(int32_t filter);
};

}  // namespace BtlSqCoreFunc

namespace BtlMvStdFunc {

// How a character is knocked about: filled by BtlMvStd.GetBoundStatus.
struct MvBoundStatus {
  int16_t isDone = 0;
  int16_t isCapture = 0;
  int16_t isBound = 0;      // 1 bound, 2 guarding
  int16_t isPending = 0;    // outside a bound: a pending bound record waits
  int16_t isDown = 0;
  int16_t Num = 0;          // low 16 bits of the bound number
  int16_t VecCount = 0;
  int16_t VecMuki = 0;
  int16_t AirUkemi = 0;
  int16_t WallCount = 0;
  std::string Name;
  int16_t Power = 0;
  int16_t BoundTime = 0;
  int16_t BoundTimeAll = 0;
  int16_t BoundFlag = 0;
  int16_t CountMax = 0;
  int16_t CountMaxTrue = 0;
  int16_t CountNow = 0;
  int16_t AirUkemiTimeNow = 0;
  int16_t AirUkemiTimeMax = 0;
  int32_t VecX = 0;
  int32_t VecY = 0;

  int32_t IsDone() const { return isDone; }
  int32_t IsCapture() const { return isCapture; }
  int32_t IsBound() const { return isBound; }
  int32_t IsDown() const { return isDown; }
  int32_t GetNum() const { return Num; }
  int32_t GetVecCount() const { return VecCount; }
  int32_t GetVecMuki() const { return VecMuki; }
  int32_t GetAirUkemi() const { return AirUkemi; }
  int32_t GetWallCount() const { return WallCount; }
  std::string GetName() const { return Name; }
  int32_t GetPower() const { return Power; }
  int32_t GetBoundTime() const { return BoundTime; }
  int32_t GetBoundTimeAll() const { return BoundTimeAll; }
  int32_t GetBoundFlag() const { return BoundFlag; }
  int32_t GetCountMax() const { return CountMax; }
  int32_t GetCountMaxTrue() const { return CountMaxTrue; }
  int32_t GetCountNow() const { return CountNow; }
  int32_t GetAirUkemiTimeNow() const { return AirUkemiTimeNow; }
  int32_t GetAirUkemiTimeMax() const { return AirUkemiTimeMax; }
  int32_t GetVecX() const { return VecX; }
  int32_t GetVecY() const { return VecY; }
};

// One step of a bound vector: filled by BtlMvStd.GetBoundVectorStatus.
struct MvBoundVectorStatus {
  int16_t done = 0;
  int16_t vectime = 0;
  int16_t ukemifailedtime = 0;
  int16_t ukeminum_g = 0;
  int16_t power = 0;

  int32_t IsDone() const { return done; }
  int32_t GetVectime() const { return vectime; }
  int32_t GetUkemifailedtime() const { return ukemifailedtime; }
  int32_t GetUkeminum_g() const { return ukeminum_g; }
  int32_t GetPower() const { return power; }
};

// The fillers behind the two queries (null character: all zero).
MvBoundStatus MakeBoundStatus(const battle::CHARA_DATA* c);
MvBoundVectorStatus MakeBoundVectorStatus(int32_t row, int32_t col);

}  // namespace BtlMvStdFunc

namespace BtlCmdFunc {

// `CmdInfo`: a fighter's snapshot of the command it took last, as the
// command step wrote it (battle/input/command_check.h): the record (block 0), the
// copy beside it (block 1) and the frames since. A zero-filled record when
// there is no fighter.
struct CBtlCmdInfo {
  static constexpr int kBlockWords = 10;
  int32_t words[2 * kBlockWords + 1] = {};

  int32_t GetNum(int32_t block) const { return Word(block, 0); }
  int32_t GetLastButton(int32_t block) const { return Word(block, 9); }
  // From the copy: the cancel test for mask 1, 2, 4, 8 or 6, else moveable.
  int32_t GetCancel(int32_t kind) const;
  // From the copy: cancel byte 0 (normal) or 1 (special).
  int32_t GetCancelFlag(int32_t i) const { return i == 0 || i == 1 ? Word(1, 7 + i) : 0; }
  int32_t GetFrame() const { return words[2 * kBlockWords]; }

 private:
  int32_t Word(int32_t block, int32_t i) const { return block == 0 || block == 1 ? words[block * kBlockWords + i] : 0; }
};

}  // namespace BtlCmdFunc

namespace battle_script {
BATTLE_SCRIPT_RECORD(BtlCmdFunc::CBtlCmdInfo);
BATTLE_SCRIPT_RECORD(BtlSqCoreFunc::CCharaData);
BATTLE_SCRIPT_RECORD(BtlMvStdFunc::MvBoundStatus);
BATTLE_SCRIPT_RECORD(BtlMvStdFunc::MvBoundVectorStatus);
}  // namespace battle_script
