// Public header of src/battle/objects (namespace battle).
// The records the battle scripts see as classes (`BtlMvFunc::MvStatus`,
// `MvInterruptInfo` and the rest). The battle fills and reads them; the
// battle script library binds them into the VM and passes them to scripts.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

namespace BtlMvFunc {

struct CCharaVector {
  int32_t x = 0, y = 0, addx = 0, addy = 0;
};
struct CCharaPosition {
  int32_t x = 0, y = 0;
};
struct CCharaRect {
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
};
struct CCharaPoint4 {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

struct MvStatus {
  int16_t CharaNo = 0, CallCount = 0, FrameCallCount = 0;
  int32_t MvCount = 0, MvCountFrame = 0;
  int16_t isUpdate = 0, isFrameUpdate = 0, DataPattern = 0, DataFrame = 0, isLanding = 0, DataDelayVal = 0,
          DataDelay = 0, flags = 0, FrameID = 0, Param0 = 0, Param1 = 0, Param2 = 0, Param3 = 0;

  int32_t GetCharaNo() const { return CharaNo; }
  int32_t GetCallCount() const { return CallCount; }
  int32_t GetMvCount() const { return MvCount; }
  int32_t GetMvCountFrame() const { return MvCountFrame; }
  int32_t IsUpdate() const { return isUpdate; }
  int32_t IsFrameUpdate() const { return isFrameUpdate; }
  int32_t GetDataPattern() const { return DataPattern; }
  int32_t GetDataFrame() const { return DataFrame; }
  int32_t GetFrameID() const { return FrameID; }
  int32_t IsLanding() const { return isLanding; }
  int32_t GetDataDelayVal() const { return DataDelayVal; }
  int32_t GetDataDelay() const { return DataDelay; }
  int32_t GetFlags() const { return flags; }
  int32_t GetParam0() const { return Param0; }
  int32_t GetParam1() const { return Param1; }
  int32_t GetParam2() const { return Param2; }
  int32_t GetParam3() const { return Param3; }
};

struct MvHitStatus {
  int16_t Type = 0, PosState = 0, isDown = 0, Count = 0, isFirstUpdate = 0, isCatchFlag = 0, isMoveable = 0;
  int32_t IsDown() const { return isDown; }
};

struct MvHitImpactInfo {
  int16_t type = 0, d_state = 0;
  int32_t atk_guard = 0;
  int16_t atk_throw = 0, def_guard = 0, grv_break = 0, armor_break = 0, counterhit = 0, counterhittmp = 0,
          vectortype = 0;
  int32_t flags = 0;
};

struct MvHitEffectInfo {
  int32_t vectortype = 0;
};

struct MvInterruptInfo {
  int32_t type = 0, Param0 = 0, Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0;
};

struct MvRoundStatus {
  int16_t isKo = 0, isMyKo = 0, isWinRound = 0, isLoseRound = 0, isExtraRound = 0, isFirstLoseRound = 0, Time = 0,
          TimeUpdate = 0, Round = 0, WinType = 0, CharaMoveMode = 0;
};

struct MvNetworkInfo {
  int16_t NetworkVsMode = -1, NetworkVsControlType = -1;
};

struct MvStageStatus {
  int16_t story = 0, startSide = 0;
  int32_t chara0 = 0, chara1 = 0;

  int32_t GetStartSide() const { return startSide; }
  int32_t GetPcChara() const { return startSide != 0 ? chara1 : chara0; }
  int32_t GetCpuChara() const { return startSide != 0 ? chara0 : chara1; }
  // These two read the running battle's game mode, not the instance (the
  // battle answers them, battle/game_mode_query.cpp).
  int32_t IsStoryBattle() const;
  int32_t IsTrainingBattle() const;
};

}  // namespace BtlMvFunc

// The move status of a character as the scripts see it: its counters, its
// animation cursor and its current frame's id and first four parameter
// bytes (0 without frame data). Zero-filled for no character.
void FillMvStatus(BtlObjectsState& objects, BtlMvFunc::MvStatus* out, const CHARA_DATA* chara);
// How the character was last hit, from its hit-state word and hit stop.
BtlMvFunc::MvHitStatus MakeMvHitStatus(uint32_t hit_state, int16_t hit_stop);
void FillMvHitStatus(BtlMvFunc::MvHitStatus* out, const CHARA_DATA* chara);
// Parameter byte i (0 to 7) of a frame's parameter word, unsigned: the
// character data keeps four (bytes 0 to 3, lowest first); the others are 0.
int32_t Mrv6Frame_ParamByte(uint32_t params, int32_t i);

}  // namespace battle
