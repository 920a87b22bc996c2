// The named integers every battle script compares with and passes: the move
// table's set (`BMvConst`) and the one registered after the battle scripts
// (`vConst`). Both go into the VM's single constant table.
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

namespace battle_script {

namespace {

// In registration order. Some names share a value on purpose
// (_Position_CaptureShift and _Position_ToolShift, _HitCheckFlag_Dive and
// _HitCheckFlag_FlagEx01): scripts use both spellings.
const ScriptConstant kBMvConst[] = {
    {"_isDebugModeExe", 0}, {"_PlatformType", 0}, {"_PlatformAPM", 0}, {"_DevWindows", 1}, {"_DevPS3", 0},
    {"_DevVITA", 0}, {"_DevPS4", 0}, {"_DevPS5", 0},
    {"_PosState_Stand", 1}, {"_PosState_Air", 2}, {"_PosState_Crouch", 4}, {"_PosState_Ground", 5},
    {"_PosState_Always", 7},
    {"_PrioType_", 7},
    {"_HitType_Hit", 7}, {"_HitType_Damage", 2}, {"_HitType_Guard", 1}, {"_HitType_Sousai", 4},
    {"_HitType_FlagSousai", 16}, {"_HitType_SuperArmor", 8}, {"_HitType_Player", 32}, {"_HitType_Partner", 64},
    {"_Direction_Auto", -1}, {"_Direction_Left", 0}, {"_Direction_Right", 1}, {"_Direction_Reverse", 10},
    {"_Position_CaptureChara", 1}, {"_Position_CaptureShift", 2}, {"_Position_ToolShift", 2},
    {"_Position_ChangeMuki", 4}, {"_Position_Add", 8}, {"_Position_NoMoveChild", 16},
    {"_Angle_AngleAdd", 1}, {"_Angle_PositionAdd", 2},
    {"_VecFlag_Add", 1}, {"_VecFlag_NoMuki", 2},
    {"_Vector_Normal", static_cast<int32_t>(0x80000000u)}, {"_Vector_Bound", 0x40000000}, {"_Vector_Div", 0x20000000},
    {"_Vector_Keep", 0x10000000}, {"_Vector_DivKeep", 0x8000000},
    {"_ValSet", 0}, {"_ValGet", 1}, {"_ValAdd", 2}, {"_ValClear", 3}, {"_ValErase", 4}, {"_ValCheck", 5},
    {"_InterruptType_Ko_Atk", 0}, {"_InterruptType_Ko_Def", 1}, {"_InterruptType_Judge", 2},
    {"_InterruptType_DrawMotion", 3}, {"_InterruptType_WinMotion", 4}, {"_InterruptType_LoseMotion", 5},
    {"_InterruptType_SupportCharge", 6}, {"_InterruptType_Gem", 7}, {"_InterruptType_BlastCharge", 8},
    {"_InterruptType_TM_OrbitDriveReset", 9},
    {"_ImpactFlag_IsBound", 1}, {"_ImpactFlag_IsGuard", 2}, {"_ImpactFlag_IsCounter", 128},
    {"_ImpactFlag_IsDangerHP", 64}, {"_ImpactFlag_IsFirstAttack", 32}, {"_ImpactFlag_IsCapture", 16},
    {"_ImpactFlag_IsSuperArmor", 512}, {"_ImpactFlag_IsHitNoPlus", 1024}, {"_ImpactFlag_IsBound_Old", 256},
    {"_CancelFlag_None", 0}, {"_CancelFlag_Hit", 1}, {"_CancelFlag_Always", 2}, {"_CancelFlag_Damage", 3},
    {"_CancelFlag_Invalid", 255},
    {"_ClearFlag_ChangeFrame", 2}, {"_ClearFlag_ChangePattern", 4}, {"_ClearFlag_ChangeMv", 1},
    {"_ClearFlag_ComboEnd", 64}, {"_ClearFlag_Landing", 32},
    {"_AsFlag_ExCancel", 1}, {"_AsFlag_ChainShift", 2}, {"_AsFlag_GuardRev", 4}, {"_AsFlag_Guard_Stand", 16},
    {"_AsFlag_Guard_Air", 32}, {"_AsFlag_Guard_Crouch", 64}, {"_AsFlag_DamageEx", 256},
    {"_CharaPrio_None", 0}, {"_CharaPrio_Near", 1}, {"_CharaPrio_Far", 2}, {"_CharaPrio_Near_Layer_0", 3},
    {"_CharaPrio_Near_Layer_1", 4}, {"_CharaPrio_Near_Layer_2", 5}, {"_CharaPrio_Near_Layer_3", 6},
    {"_CharaPrio_Near_Layer_4", 7}, {"_CharaPrio_Near_Layer_5", 8}, {"_CharaPrio_Near_Layer_6", 9},
    {"_CharaPrio_Near_Layer_7", 10}, {"_CharaPrio_Near_Layer_8", 11}, {"_CharaPrio_Near_Layer_9", 12},
    {"_CharaPrio_Far_Layer_0", 13}, {"_CharaPrio_Far_Layer_1", 14}, {"_CharaPrio_Far_Layer_2", 15},
    {"_CharaPrio_Far_Layer_3", 16}, {"_CharaPrio_Far_Layer_4", 17}, {"_CharaPrio_Far_Layer_5", 18},
    {"_CharaPrio_Far_Layer_6", 19}, {"_CharaPrio_Far_Layer_7", 20}, {"_CharaPrio_Far_Layer_8", 21},
    {"_CharaPrio_Far_Layer_9", 22}, {"_CharaPrio_Parent_P1", 23}, {"_CharaPrio_Parent_M1", 24},
    {"_CharaPrio_Parent_BG", 25}, {"_CharaPrio_Near_P1", 26}, {"_CharaPrio_GaugeCombo_P1", 27},
    {"_CharaPrio_GaugeHP_P1", 28},
    {"_CatchFlag_AtkStandGuard", 1}, {"_CatchFlag_AtkAirGuard", 2}, {"_CatchFlag_AtkCrouchGuard", 4},
    {"_CatchFlag_AtkGroundGuard", 5}, {"_CatchFlag_AtkNoGuard", 8}, {"_CatchFlag_AtkNoGuardThrow", 16},
    {"_CatchFlag_StateStand", 32}, {"_CatchFlag_StateAir", 64}, {"_CatchFlag_StateCrouch", 128},
    {"_CatchFlag_AtkAllGuard", 7}, {"_CatchFlag_AtkStandShield", 256}, {"_CatchFlag_AtkAirShield", 512},
    {"_CatchFlag_AtkCrouchShield", 1024}, {"_CatchFlag_AtkGroundShield", 1280},
    {"_CatchFlag_Invalid_Through_ExceptBound", 0x10000},
    {"_CatchSuccess_HitSub", 1}, {"_CatchSuccess_HitSub_Enemy", 2}, {"_CatchSuccess_HitSub_None", 4},
    {"_CatchSuccess_FlagHit_Enemy", 8}, {"_CatchSuccess_NoMuteki", 0x10000},
    {"_CharaMoveMode_Enable", 0}, {"_CharaMoveMode_Limit", 1}, {"_CharaMoveMode_Disable", 2},
    {"_PCGaugeType_Marvek", 2},
    {"_MvStFlag_CounterAtk", 1}, {"_MvStFlag_CounterDef", 2}, {"_MvStFlag_DangerHPAtk", 8},
    {"_MvStFlag_DangerHPDef", 4},
    {"_HitCheckFlag_Head", 1}, {"_HitCheckFlag_Body", 2}, {"_HitCheckFlag_Legs", 4}, {"_HitCheckFlag_FireBall", 8},
    {"_HitCheckFlag_Throw", 16}, {"_HitCheckFlag_Dive", 64}, {"_HitCheckFlag_Reverse", 0x40000000},
    {"_HitCheckFlag_FlagEx00", 32}, {"_HitCheckFlag_FlagEx01", 64}, {"_HitCheckFlag_FlagEx02", 128},
    {"_HitCheckFlag_FlagEx03", 256}, {"_HitCheckFlag_FlagEx04", 512}, {"_HitCheckFlag_FlagEx05", 1024},
    {"_HitCheckFlag_FlagEx06", 2048}, {"_HitCheckFlag_FlagEx07", 0x1000}, {"_HitCheckFlag_FlagEx08", 0x2000},
    {"_HitCheckFlag_FlagEx09", 0x4000}, {"_HitCheckFlag_FlagEx10", 0x8000}, {"_HitCheckFlag_FlagEx11", 0x10000},
    {"_HitCheckFlag_FlagEx12", 0x20000}, {"_HitCheckFlag_FlagEx13", 0x40000}, {"_HitCheckFlag_FlagEx14", 0x80000},
    {"_HitCheckFlag_FlagEx15", 0x100000}, {"_HitCheckFlag_FlagEx16", 0x200000}, {"_HitCheckFlag_FlagEx17", 0x400000},
    {"_HitCheckFlag_FlagEx18", 0x800000}, {"_HitCheckFlag_FlagEx19", 0x1000000},
    {"_HitCheckFlag_FlagEx20", 0x2000000}, {"_HitCheckFlag_FlagEx21", 0x4000000},
    {"_HitCheckFlag_FlagEx22", 0x8000000}, {"_HitCheckFlag_FlagEx23", 0x10000000},
    {"_HitCheckFlag_FlagEx24", 0x20000000},
    {"_CaptureHitFlag_Parent", 1},
    {"_PartnerFlag_ToParentHitStatus", 1}, {"_PartnerFlag_ToParentHitStop", 2},
    {"_NetworkVsMode_VsRankMatch", 0}, {"_NetworkVsMode_VsPlayerMatch", 1}, {"_NetworkVsMode_RankMatch", 2},
    {"_NetworkVsMode_PlayerMatch", 3}, {"_NetworkVsMode_None", -1},
    {"_NetworkVsControlType_Controller", 0}, {"_NetworkVsControlType_NotController", 1},
    {"_NetworkVsControlType_Spectator", 2}, {"_NetworkVsControlType_None", -1},
    {"_MoveCode0_NoMoveBasicAction", 0x1000000},
};

// _GuardFlag_ShStand is registered twice with the same value; the second
// registration replaces the first and changes nothing.
const ScriptConstant kVConst[] = {
    {"_Status_Stand", 0}, {"_Status_Air", 1}, {"_Status_Crouch", 2},
    {"_GuardFlag_Stand", 1}, {"_GuardFlag_Air", 2}, {"_GuardFlag_Crouch", 4}, {"_GuardFlag_ShStand", 16},
    {"_GuardFlag_ShStand", 16}, {"_GuardFlag_ShAir", 32}, {"_GuardFlag_ShCrouch", 64},
    {"_GuardFlag_ShXStand", 0x80000}, {"_GuardFlag_ShXAir", 0x100000}, {"_GuardFlag_ShXCrouch", 0x200000},
    {"_GuardFlag_XStand", 256}, {"_GuardFlag_XAir", 512}, {"_GuardFlag_XCrouch", 1024}, {"_GuardFlag_XBound", 2048},
    {"_GuardFlag_XGuard", 0x1000}, {"_GuardFlag_XDown", 0x2000}, {"_GuardFlag_XExceptGuard", 0x4000},
    {"_GuardFlag_XExceptDown", 0x8000}, {"_GuardFlag_XRemoveBound", 0x10000}, {"_GuardFlag_XRemoveDamage", 0x20000},
    {"_GuardFlag_XRemoveDamagePlus", 0x40000}, {"_GuardFlag_XRemoveGuardBound", 0x400000},
    {"_ThrowType_IsDone", 1}, {"_ThrowType_Kasanari", 2}, {"_ThrowType_Center", 4}, {"_ThrowType_HitNageMuteki", 8},
    {"_ThrowType_NoRecover", 16}, {"_ThrowType_NoRecoverEx", 32}, {"_ThrowType_TypeBlow", 64},
    {"_FrameFlagEx_ChakutiEnd", 1}, {"_FrameFlagEx_LoopCheck", 2}, {"_FrameFlagEx_JumpRel", 4},
    {"_FrameFlagEx_LEJumpRel", 8},
    {"_StatusFlag0_GuardS", 256}, {"_StatusFlag0_GuardC", 512}, {"_StatusFlag0_GuardA", 1024},
    {"_StatusFlag1_ExCancel", 1}, {"_StatusFlag1_JumpCancel", 4}, {"_StatusFlag1_ChainShift", 8},
    {"_StatusFlag1_GuardRev", static_cast<int32_t>(0x80000000u)}, {"_StatusFlag1_HitEraseDisable", 16},
    {"_AtkFlag_HpCut", 1}, {"_AtkFlag_NoKo", 2}, {"_AtkFlag_ComboEnd", 4}, {"_AtkFlag_ChgCounterVec", 16},
    {"_AtkFlag_NoHitPlus", 32}, {"_AtkFlag_HitYure", 64}, {"_AtkFlag_NoAirUkemi", 128},
    {"_AtkFlag_NoGroundUkemi", 256}, {"_AtkFlag_TeamHit", 512}, {"_AtkFlag_NoHitStop", 1024},
    {"_AtkFlag_NoFirstAttack", 0x1000}, {"_AtkFlag_ChgReflexHitVec", 0x4000}, {"_AtkFlag_GuardStop", 0x10000},
    {"_AtkFlag_NoBoundCorrect", 0x20000}, {"_AtkFlag_NoCounter", 0x40000}, {"_AtkFlag_VectorSp", 0x80000},
    {"_AtkFlag_NoBoundCorrectPlus", 0x100000}, {"_AtkFlag_NoPrio", 0x200000}, {"_AtkFlag_NoWallUkemi", 0x800000},
    {"_AtkFlag_SwingPlus", 0x1000000}, {"_AtkFlag_AttackStop", 0x2000000}, {"_AtkFlag_ChgHitFlagVec", 0x4000000},
    {"_AtkFlag_TimeCorrect", 0x8000000}, {"_AtkFlag_NoBurst", 0x20000000}, {"_AtkFlag_ArmorBreak", 0x8000},
    {"_HanteiFlag_Head", 1}, {"_HanteiFlag_Body", 2}, {"_HanteiFlag_Legs", 4}, {"_HanteiFlag_FireBall", 8},
    {"_HanteiFlag_Throw", 16}, {"_HanteiFlag_Reverse", 0x40000000}, {"_HanteiFlag_FlagEx00", 32},
    {"_HanteiFlag_FlagEx01", 64}, {"_HanteiFlag_FlagEx02", 128}, {"_HanteiFlag_FlagEx03", 256},
    {"_HanteiFlag_FlagEx04", 512}, {"_HanteiFlag_FlagEx05", 1024}, {"_HanteiFlag_FlagEx06", 2048},
    {"_HanteiFlag_FlagEx07", 0x1000}, {"_HanteiFlag_FlagEx08", 0x2000}, {"_HanteiFlag_FlagEx09", 0x4000},
    {"_HanteiFlag_FlagEx10", 0x8000}, {"_HanteiFlag_FlagEx11", 0x10000}, {"_HanteiFlag_FlagEx12", 0x20000},
    {"_HanteiFlag_FlagEx13", 0x40000}, {"_HanteiFlag_FlagEx14", 0x80000}, {"_HanteiFlag_FlagEx15", 0x100000},
    {"_HanteiFlag_FlagEx16", 0x200000}, {"_HanteiFlag_FlagEx17", 0x400000}, {"_HanteiFlag_FlagEx18", 0x800000},
    {"_HanteiFlag_FlagEx19", 0x1000000}, {"_HanteiFlag_FlagEx20", 0x2000000}, {"_HanteiFlag_FlagEx21", 0x4000000},
    {"_HanteiFlag_FlagEx22", 0x8000000}, {"_HanteiFlag_FlagEx23", 0x10000000}, {"_HanteiFlag_FlagEx24", 0x20000000},
    {"_Mrv6Hantei_Attack", 0}, {"_Mrv6Hantei_Kasanari", 1}, {"_Mrv6Hantei_Kurai", 2}, {"_Mrv6Hantei_Etc", 3},
};

}  // namespace

// A view, not a copy: the span holds the address and length of the file-local array, which lives
// as long as the program, and keeps its order. The header's extern declaration is what makes this
// const name visible to other files. Values are of two kinds. Flag groups combine by OR:
// _CatchFlag_AtkAllGuard is 1 | 2 | 4 = 7 and _CatchFlag_AtkGroundShield is 256 | 1024 = 1280.
// Groups such as _CharaPrio_ simply count up from 0 to 28 and must not be combined. _Vector_Normal
// is the sign bit, a negative int32_t, so test it against zero, not with a greater-than.
const std::span<const ScriptConstant> kBMvConstNames{kBMvConst};
// The array has no BindingFamily in this file, so code elsewhere reaches it through this span.
// Both _GuardFlag_ShStand entries are in it, so a reader must accept a repeated name. The
// _HanteiFlag_ values equal the _HitCheckFlag_ values of the same suffix in the other set; a
// change to one side alone would make the two spellings disagree. In both, FlagEx00 is bit 5 and
// each following number is one bit higher: FlagEx07 is 1 << 12 = 0x1000 and FlagEx24 is 1 << 29 =
// 0x20000000, just below Reverse at bit 30. _StatusFlag1_GuardRev is negative, like
// _Vector_Normal.
const std::span<const ScriptConstant> kVConstNames{kVConst};

// Only constants and their alias are set; table, functions and bind_classes keep their empty
// defaults, so this family adds no functions or classes. The family and kBMvConstNames view the
// same array, so one edit to kBMvConst reaches both. The alias names the VM's whole constant table
// rather than a table of this set's own, so names must stay unique across both sets: a later entry
// with the same name replaces the earlier value. The extern keyword gives the const object
// external linkage, which kFamilies in root_tables.cpp relies on when it stores the address.
extern const BindingFamily kBMvConstFamily{.constants = kBMvConst, .constant_alias = "BMvConst"};

}  // namespace battle_script
