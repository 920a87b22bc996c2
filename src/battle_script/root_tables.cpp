// Every table, class and constant of the battle VM, in the order the VM sees
// them bound. This list is the only place a family enters the VM: a new
// family of functions is one file with its BindingFamily and one line here.
#include "battle_script/families.h"

namespace battle_script {

namespace {

// The training mode's answer whether the dummy replays a move against the
// enemy; no dummy replays anything until the training mode is built.
int32_t CheckTrainingDummyReplayMoveEnemy() { return 0; }
const ScriptFunction kTrainingMenu[] = {
    Fn("CheckTrainingDummyReplayMoveEnemy", &CheckTrainingDummyReplayMoveEnemy),
};

// Tables whose functions come with the systems that answer them: bound empty
// until then, so a script that tests for them finds them.
const BindingFamily kEffectTable{.table = "BMvEff"};
const BindingFamily kCoreTable{.table = "BMvCore"};
const BindingFamily kCpuTable{.table = "BCom"};
const BindingFamily kCpuUpdateTable{.table = "UpdateSt"};
const BindingFamily kStringTextTable{.table = "sqfunc"};

const BindingFamily* const kFamilies[] = {
    &kBoundStatusFamily,
    &kMoveStatusFamily,
    &kMoveControlFamily,
    &kInputCheckFamily,
    &kMoveValuesFamily,
    &kPlayerValuesFamily,
    &kCharaValueFamily,
    &kCounterFamily,
    &kBattleQueryFamily,
    &kRecordClassFamily,
    &kBMvConstFamily,
    &kEngineInterfaceFamily,
    &kEffectTable,
    &kStopTimeFamily,
    &kKoLifeFamily,
    &kPointFamily,
    &kCheckRectFamily,
    &kThrowFamily,
    &kLiberateFamily,
    &kGrvFamily,
    &kHitAnnounceFamily,
    &kPresentationFamily,
    &kMessageFamily,
    &kEffectObjectFamily,
    &kLinePrimFamily,
    &kDrawEffectFamily,
    &kCameraFamily,
    &kCoreTable,
    &kCharaDataClassFamily,
    &kCoreAccessFamily,
    &kSoundFamily,
    &kSoundConstFamily,
    &kGaugeCompatFamily,
    &kCpuTable,
    &kCpuUpdateTable,
    &kCpuConstFamily,
    &kDebugLogFamily,
    &kDebugFontFamily,
    &kDebugFontLFamily,
    &kCommandTableFamily,
    &kCommandConstFamily,
    &kDebugTimerFamily,
    &kStringTextTable,
    &kTrainingMenuFamily,
};

}  // namespace

extern const BindingFamily kTrainingMenuFamily{.table = "BtlTrainingMenu", .functions = kTrainingMenu};

std::span<const BindingFamily* const> BattleFamilies() { return kFamilies; }

}  // namespace battle_script
