// The binding families of the battle VM; root_tables.cpp puts them in order.
// A new family is declared here and listed there.
#pragma once

#include <cstdint>

#include "battle_script/script_bindings.h"

namespace battle_script {

extern const BindingFamily kBoundStatusFamily;    // BtlMvStd: bound and guard status
extern const BindingFamily kRecordClassFamily;    // BMvTbl: the record classes
extern const BindingFamily kMoveStatusFamily;     // BMvTbl: move name and hit status
extern const BindingFamily kMoveControlFamily;    // BMvTbl: pattern, next move, stick, vectors
extern const BindingFamily kInputCheckFamily;     // BMvTbl: input and command checks
extern const BindingFamily kMoveValuesFamily;     // BMvTbl: move values, serials, identity, facing
extern const BindingFamily kPlayerValuesFamily;   // BMvTbl: player variables, the special gauge
extern const BindingFamily kCharaValueFamily;     // BMvTbl: local words, timed overrides, angle
extern const BindingFamily kCounterFamily;        // BMvTbl: small counters, combo limits, combo values
extern const BindingFamily kBattleQueryFamily;    // BMvTbl: round, stage, training and talk queries; CBtlInfo
extern const BindingFamily kEngineInterfaceFamily;  // BMvIf: a frame command run from script
extern const BindingFamily kCommandTableFamily;   // BCMDTbl: what command checks ask
extern const BindingFamily kCommandConstFamily;   // BCMDConst
extern const BindingFamily kBMvConstFamily;       // BMvConst
extern const BindingFamily kDebugLogFamily;       // debuglog with _LogsFile
extern const BindingFamily kDebugFontFamily;      // debugfont
extern const BindingFamily kDebugFontLFamily;     // debugfontL
extern const BindingFamily kTrainingMenuFamily;   // BtlTrainingMenu
extern const BindingFamily kStopTimeFamily;       // BMvEff: stop time and slow motion
extern const BindingFamily kKoLifeFamily;         // BMvEff: knock-out and life
extern const BindingFamily kPointFamily;          // BMvEff: random numbers, points and angles, CPointStatus
extern const BindingFamily kThrowFamily;          // BMvEff: throws and capture
extern const BindingFamily kCheckRectFamily;      // BMvEff: hit boxes and collision queries, CCheckRect
extern const BindingFamily kLiberateFamily;       // BMvEff: Liberate on the SP gauge
extern const BindingFamily kGrvFamily;            // BMvEff: the GRV gauge and its judge
extern const BindingFamily kHitAnnounceFamily;    // BMvEff: hit-display announcements and lines
extern const BindingFamily kPresentationFamily;   // BMvEff: fades, cut-ins, combo rate, HUD view, music
extern const BindingFamily kMessageFamily;        // BMvEff: talk balloons, draw type
extern const BindingFamily kEffectObjectFamily;   // BMvEff: spawning objects, object flags
extern const BindingFamily kLinePrimFamily;       // BMvEff: line trails
extern const BindingFamily kSoundFamily;         // BSound: play, stop, reads, fades
extern const BindingFamily kSoundConstFamily;    // the _SeType_ constants, also as BMvSoundConst
extern const BindingFamily kCameraFamily;         // BMvEff: camera requests, stage colours and order
extern const BindingFamily kDrawEffectFamily;     // BMvEff: standard calls, flash and tint
extern const BindingFamily kCharaDataClassFamily; // BMvCore: the object handle CCharaData
extern const BindingFamily kCoreAccessFamily;     // BMvCore: pushing a handle, the pair switch
extern const BindingFamily kCpuConstFamily;       // the CPU's move flags and bits, also as BMvCoreConst
extern const BindingFamily kGaugeCompatFamily;    // tDDC: gauge calls of systems this game lacks, mode questions, life
extern const BindingFamily kDebugTimerFamily;     // BMvDeb: the script stopwatch ProcTimer

// The current object's stance against a kind (1 stand, 2 air, 4 crouch,
// 5 stand or crouch, 7 any); the move and command tables both bind it.
int32_t CheckPosState(int32_t kind);

// The families in the order the VM sees them bound.
std::span<const BindingFamily* const> BattleFamilies();

}  // namespace battle_script
