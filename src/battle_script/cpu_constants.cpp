// The constants of the CPU opponent's AI files: the move flags (under a
// long and a short prefix, the same values), the skill kinds, the buttons
// and the state bits of the status record. They go into the VM's constant
// table, so an AI file writes them bare or as members of BMvCoreConst. The
// CPU's decision step (cpu/btl_com.h) reads the same bits.
#include <cstdint>

#include "battle_script/families.h"

namespace battle_script {

namespace {

// In registration order; the move flags' top bit makes _ButtonHold negative
// as a script integer.
const ScriptConstant kBMvCoreConst[] = {
    {"_eComMoveFlag_MoveEnd", 0x1},
    {"_eComMoveFlag_ThroughEnd", 0x2},
    {"_eComMoveFlag_HitNext", 0x4},
    {"_eComMoveFlag_DamageNext", 0x8},
    {"_eComMoveFlag_HitObjNext", 0x10},
    {"_eComMoveFlag_DamageObjNext", 0x20},
    {"_eComMoveFlag_HitEnd", 0x40},
    {"_eComMoveFlag_DamageEnd", 0x80},
    {"_eComMoveFlag_AirNext", 0x100},
    {"_eComMoveFlag_GroundNext", 0x200},
    {"_eComMoveFlag_MoveableNext", 0x400},
    {"_eComMoveFlag_MovedisableNext", 0x800},
    {"_eComMoveFlag_AirEnd", 0x1000},
    {"_eComMoveFlag_GroundEnd", 0x2000},
    {"_eComMoveFlag_MoveableEnd", 0x4000},
    {"_eComMoveFlag_MovedisableEnd", 0x8000},
    {"_eComMoveFlag_NmCancelEnd", 0x10000},
    {"_eComMoveFlag_SpCancelEnd", 0x20000},
    {"_eComMoveFlag_CancelEnd", 0x30000},
    {"_eComMoveFlag_NmCancelNext", 0x40000},
    {"_eComMoveFlag_SpCancelNext", 0x80000},
    {"_eComMoveFlag_CancelNext", 0xC0000},
    {"_eComMoveFlag_EnemyBoundNext", 0x100000},
    {"_eComMoveFlag_GuardNext", 0x200000},
    {"_eComMoveFlag_GuardEnd", 0x400000},
    {"_eComMoveFlag_EnemyAirNext", 0x800000},
    {"_eComMoveFlag_EnemyGroundNext", 0x1000000},
    {"_eComMoveFlag_EnemyAirEnd", 0x2000000},
    {"_eComMoveFlag_EnemyGroundEnd", 0x4000000},
    {"_eComMoveFlag_NoHitstopNext", 0x8000000},
    {"_eComMoveFlag_StickHold", 0x40000000},
    {"_eComMoveFlag_ButtonHold", INT32_MIN},
    {"_eCMF_MoveEnd", 0x1},
    {"_eCMF_ThroughEnd", 0x2},
    {"_eCMF_HitNext", 0x4},
    {"_eCMF_DamageNext", 0x8},
    {"_eCMF_HitObjNext", 0x10},
    {"_eCMF_DamageObjNext", 0x20},
    {"_eCMF_HitEnd", 0x40},
    {"_eCMF_DamageEnd", 0x80},
    {"_eCMF_AirNext", 0x100},
    {"_eCMF_GroundNext", 0x200},
    {"_eCMF_MoveableNext", 0x400},
    {"_eCMF_MovedisableNext", 0x800},
    {"_eCMF_AirEnd", 0x1000},
    {"_eCMF_GroundEnd", 0x2000},
    {"_eCMF_MoveableEnd", 0x4000},
    {"_eCMF_MovedisableEnd", 0x8000},
    {"_eCMF_NmCancelEnd", 0x10000},
    {"_eCMF_SpCancelEnd", 0x20000},
    {"_eCMF_CancelEnd", 0x30000},
    {"_eCMF_NmCancelNext", 0x40000},
    {"_eCMF_SpCancelNext", 0x80000},
    {"_eCMF_CancelNext", 0xC0000},
    {"_eCMF_EnemyBoundNext", 0x100000},
    {"_eCMF_GuardNext", 0x200000},
    {"_eCMF_GuardEnd", 0x400000},
    {"_eCMF_EnemyAirNext", 0x800000},
    {"_eCMF_EnemyGroundNext", 0x1000000},
    {"_eCMF_EnemyAirEnd", 0x2000000},
    {"_eCMF_EnemyGroundEnd", 0x4000000},
    {"_eCMF_NoHitstopNext", 0x8000000},
    {"_eCMF_StickHold", 0x40000000},
    {"_eCMF_ButtonHold", INT32_MIN},
    {"_eComSkillType_Interrupt", 1},
    {"_eComSkillType_NoInterrupt", 2},
    {"_eComButton_A", 1},
    {"_eComButton_B", 2},
    {"_eComButton_C", 4},
    {"_eComButton_D", 8},
    {"_eComState_MoveAble", 1},
    {"_eComState_Guard", 2},
    {"_eComState_Damage", 4},
    {"_eComState_Grapped", 8},
    {"_eComState_Bound", 6},
    {"_eComState_Chance", 128},
    {"_eComState_Attack", 256},
};

}  // namespace

const std::span<const ScriptConstant> kBMvCoreConstNames{kBMvCoreConst};

extern const BindingFamily kCpuConstFamily{.constants = kBMvCoreConst, .constant_alias = "BMvCoreConst"};

}  // namespace battle_script
