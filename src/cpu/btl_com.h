// Public header of src/cpu (namespace core).
// The CPU opponent: per-fighter AI files read into skill sets, and the
// decision step that plays them back as stick, button and command input.
//
// An AI file is a script run once in the battle VM; it leaves a table
// "global_com_tmp" whose skills (lists of moves, each a stick, buttons or a
// command and a wait) are read into native records here, and whose
// `checkfunc` / `updatefunc` closures stay alive with them. Each of the 12
// battle player slots has a `CBtlCom` slot; every loaded battle player gets
// one, whoever controls it, and the battle asks it only for computer-
// controlled fighters (cpu/cpu_controller.h hands it to the battle).
//
// Determinism: every draw comes from the battle's random generator, every
// decision reads only battle records and the reader's own fields, and those
// fields are the CPU block of the battle state image (BtlCom_SaveState). The
// VM holds nothing that changes between frames.
//
// Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/script_handle.h"

namespace core { class CSquirrel; }
namespace battle {
class BattleView;
struct BattleState;
struct CHARA_DATA;
}

namespace cpu {

// ---- Skill sets ----------------------------------------------------------------

// A tag longer than this is cut.
inline constexpr size_t kComTagMax = 15;
// A move's stick or button of this value leaves the current output as it is.
inline constexpr int32_t kComKeepOutput = -65536;

struct CBtlComDat_Move {
  virtual ~CBtlComDat_Move() = default;
  std::string tag;
  int32_t waitBase = 0;
  int32_t waitSpread = 0;
  int32_t stick = 0;
  int32_t button = 0;
  int32_t sp_skill = -1;
  int32_t flags = 0;
};

struct CBtlComDat_Skill {
  CBtlComDat_Skill() = default;
  // Moves first, then the update and the check closures.
  virtual ~CBtlComDat_Skill();
  CBtlComDat_Skill(const CBtlComDat_Skill&) = delete;
  CBtlComDat_Skill& operator=(const CBtlComDat_Skill&) = delete;
  std::string tag;
  int32_t stick = 0;  // kept, never read by the decision step
  int32_t flags = 0;  // _eComSkillType_Interrupt 1, _eComSkillType_NoInterrupt 2
  int32_t lotwait = 0;
  int32_t lotfailedavg = 0;
  std::vector<std::unique_ptr<CBtlComDat_Move>> moves;
  core::SqFunction checkfunc;
  core::SqFunction updatefunc;
};

struct CBtlComDat_SkillSet {
  virtual ~CBtlComDat_SkillSet() = default;
  std::vector<std::unique_ptr<CBtlComDat_Skill>> skills;  // an entry may be null
  int32_t guardavg = 0;
};

// Reads a move or a skill from its script table (the defaults for what is
// missing or of the wrong kind).
void ReadComMove(const Sqrat::Object& table, CBtlComDat_Move* out);
void ReadComSkill(const Sqrat::Object& table, CBtlComDat_Skill* out);
// Reads "global_com_tmp" of vm's root table; an empty set when it is missing
// or has no "skill_list" array.
std::unique_ptr<CBtlComDat_SkillSet> ReadComSkillSet(squirrel::HSQUIRRELVM vm);

// One loaded AI file: the VM it ran in, its script name and its skills.
class CBtlComFile {
 public:
  CBtlComFile() = default;
  virtual ~CBtlComFile() { Release(); }
  CBtlComFile(const CBtlComFile&) = delete;
  CBtlComFile& operator=(const CBtlComFile&) = delete;

  // With ran: reads the skill set, lets the base file's
  // "ComBase_GlobalComTmp_Delete" remove the temporary table and unloads the
  // script name. Without: releases the file. Returns ran. The temporary
  // table is removed natively as well, before and after, so that a file that
  // fails or leaves none never inherits the previous file's skills.
  bool Load(core::CSquirrel* vm, const char* scriptName, bool ran);
  bool LoadFromFile(core::CSquirrel* vm, const char* path, const char* scriptName);
  bool LoadFromBuffer(core::CSquirrel* vm, const char* data, int32_t length);
  void Release();

  const CBtlComDat_SkillSet* GetSkillSet() const { return skillSet.get(); }
  const std::string& GetScriptName() const { return scriptName_; }

 private:
  core::CSquirrel* vm_ = nullptr;
  std::string scriptName_;
  std::unique_ptr<CBtlComDat_SkillSet> skillSet;
};

// ---- The status record ---------------------------------------------------------

// What the AI scripts see of the fighter's situation (`UpdateSt`), refreshed
// every decision step. 48 bytes in the state image; the `chara` word and the
// two unused pairs are written as 0 there (a reference means nothing in
// another run).
struct CComUpdateSt {
  int32_t chara = 0;  // never read; the record's owner knows its fighter
  int16_t level = 0, skill = 0, move = 0, skillTime = 0, moveTime = 0;
  int32_t enemyDistX = 0, enemyDistY = 0;
  int16_t exGauge = 0, hpPercent = 0, posBits = 0, stateBits = 0, enemyPosBits = 0, enemyStateBits = 0;
  int16_t projectileTime = 0;
  int32_t comJumpDist = 0;
  int16_t strikeInvuln = 0, throwInvuln = 0;

  static constexpr int32_t kStateSize = 48;
  // A record a script makes is all 0; a cleared one (a reader's after its
  // reset, and what the getters read outside an AI function) shows full
  // health.
  void Clear() {
    *this = CComUpdateSt{};
    hpPercent = 100;
  }
  // Little-endian field by field at the record's offsets.
  void Write(uint8_t out[kStateSize]) const;
  void Read(const uint8_t in[kStateSize]);

  int32_t GetLevel() const { return level; }
  int32_t GetSkill() const { return skill; }
  int32_t GetMove() const { return move; }
  int32_t GetSkillTime() const { return skillTime; }
  int32_t GetMoveTime() const { return moveTime; }
  int32_t GetELenX() const { return enemyDistX; }
  int32_t GetELenY() const { return enemyDistY; }
  int32_t GetHPP() const { return hpPercent; }
  int32_t GetEXM() const { return exGauge; }
  int32_t IsPMoveable() const { return stateBits & 1; }
  int32_t IsPBound() const { return (stateBits & 8) != 0 ? 2 : (stateBits & 6) != 0 ? 1 : 0; }
  int32_t CheckPosState(int32_t mask) const { return (posBits & static_cast<int16_t>(mask)) != 0 ? 1 : 0; }
  int32_t CheckPosState_Enemy(int32_t mask) const { return (enemyPosBits & static_cast<int16_t>(mask)) != 0 ? 1 : 0; }
  int32_t CheckPState(int32_t mask) const { return (stateBits & static_cast<int16_t>(mask)) != 0 ? 1 : 0; }
  int32_t CheckEState(int32_t mask) const { return (enemyStateBits & static_cast<int16_t>(mask)) != 0 ? 1 : 0; }
  int32_t GetTobiTime() const { return projectileTime; }
  int32_t GetComJumpLen() const { return comJumpDist; }
  int32_t GetPlayerMuteki(int32_t kind) const { return kind == 1 ? throwInvuln : strikeInvuln; }
};

// State bits of a fighter as the status record gives them.
int32_t ComStateBits(const battle::CHARA_DATA* c);
// A fighter's strike (kind 0) or throw (kind 1) invulnerability as the
// battle scripts' GetPlayerMuteki gives it: 0 while it is out of the fight
// or has no hurt boxes, 10 against a fighter pinned past its wall limit,
// else its own (1, or 10 for the full kind).
int32_t ComInvulnerability(const battle::CHARA_DATA* c, int32_t kind);
// Health and gauge percentages of the status record (1 for a small nonzero
// value that would round to 0).
int32_t ComHealthPercent(int32_t hp, int32_t max);
int32_t ComGaugePercent(int32_t value, int32_t max, int32_t state);

// ---- The reader: the decision state of one slot -----------------------------------

class CBtlCom;

struct SkillLotState {
  int32_t skillIndex = 0;
  int32_t weight = 0;
  int32_t lotWaitLeft = 0;
  const CBtlComDat_Skill* skill = nullptr;
};

struct CBtlComDat_SkillStatus {
  virtual ~CBtlComDat_SkillStatus() = default;
  std::vector<SkillLotState> entries;
};

// Skill flags and move flags (the script constants of the same names).
inline constexpr int32_t kSkillInterrupt = 1;
inline constexpr int32_t kSkillNoInterrupt = 2;
namespace cmf {
inline constexpr uint32_t MoveEnd = 0x1, ThroughEnd = 0x2, HitNext = 0x4, DamageNext = 0x8, HitObjNext = 0x10,
                          DamageObjNext = 0x20, HitEnd = 0x40, DamageEnd = 0x80, AirNext = 0x100,
                          GroundNext = 0x200, MoveableNext = 0x400, MovedisableNext = 0x800, AirEnd = 0x1000,
                          GroundEnd = 0x2000, MoveableEnd = 0x4000, MovedisableEnd = 0x8000,
                          NmCancelEnd = 0x10000, SpCancelEnd = 0x20000, NmCancelNext = 0x40000,
                          SpCancelNext = 0x80000, EnemyBoundNext = 0x100000, GuardNext = 0x200000,
                          GuardEnd = 0x400000, EnemyAirNext = 0x800000, EnemyGroundNext = 0x1000000,
                          EnemyAirEnd = 0x2000000, EnemyGroundEnd = 0x4000000, NoHitstopNext = 0x8000000,
                          StickHold = 0x40000000, ButtonHold = 0x80000000;
}  // namespace cmf

// The lesson's orders to the computer opponent (the current entry of
// tutorial/tutorial_manager.h) and the dummy control words they give.
struct ComLessonOrders {
  bool entry = false;  // false: no current lesson entry
  int32_t enemytype = 0, enemyguard = 0, recover_air = 0, recover_ground = 0, recover_emergency = 0;
};
struct ComDummyWords {
  int32_t command = -1, stick = 0, buttons = 0, guard = 0;
};
// Applies a lesson's stance and guard to the dummy words by the tutorial
// manager's rule; a stance that names a CPU level (11 to 15, 19) stores it in
// *level and returns false (the words are then not taken), else true.
bool ApplyEnemyType(int32_t enemytype, int32_t enemyguard, ComDummyWords* words, int32_t* level);

// The battle answers the reader needs about its fighter; the controller
// fills them from the battle, the tests from a fixture.
struct ComFighterView {
  bool round_start = false;  // the round-start phase: the step does nothing
  bool in_hit_stop = false;
  int32_t cancel_normal = 0;  // the fighter's cancel test with mask 1, 2
  int32_t cancel_special = 0;
  bool moveable = false;       // free to act
  bool held_in_throw = false;
  bool in_stun = false;        // hit or guard stun
  bool in_guard_stun = false;
  // Lying at the end of a knock-down (or in the move that ends one) with
  // the battle running: the moment a quick get-up can be pressed.
  bool quick_recovery_chance = false;
  // Where a quick get-up hands its move-argument pair (0, the stick): the
  // fighter's start pair; set to true when it did.
  int32_t* get_up_pair = nullptr;
  bool* get_up_pair_set = nullptr;
  // The tutorial and mission modes: the lesson's orders override the
  // step's outputs, through the tutorial manager's dummy words (and the CPU
  // level a stance may name); null words: nothing to override.
  bool tutorial = false;
  ComLessonOrders lesson;
  ComDummyWords* lesson_words = nullptr;
  int32_t* lesson_level = nullptr;
};
// The view of a fighter in the battle it fights in (`battle`'s hold is the
// one the quick get-up waits out).
ComFighterView ComViewOf(const battle::BattleView& battle, const battle::CHARA_DATA* f);

// The guard filters the hit resolution applies after WantsGuard for a
// computer-controlled defender (false: it does not guard this attack).
// attackBits and extraBits are the attack's guard word and the attacker's
// extra guard bits (1 standing, 2 in the air, 4 crouching; 0x10, 0x20, 0x40
// under the shield); height is the guard the attack allows the defender
// (battle/hits/guard_check.h: 1 standing, 2 crouching, 3 in the air, 0 none).
// posKind is the defender's posture (0 standing, 1 air, 2 crouching).
// Training: the dummy's guard by height, and its guard switching that fails
// a percentage of the time (training draws).
bool TrainingDummy_FilterGuard(const int32_t dummySettings[12], const ComFighterView& view, int32_t posKind,
                               uint32_t attackBits, uint32_t extraBits, int32_t height);
// A lesson: guard only what the stance can, or half the time (battle draws).
bool LessonDummy_CheckGuard(const ComLessonOrders& lesson, const ComFighterView& view, uint32_t attackBits,
                            uint32_t extraBits);

// The training-dummy settings the battle's input step copies into a slot
// every frame (`CBtlCom::dummySettings`); all 0 outside training.
namespace dummy {
inline constexpr int32_t kEnabled = 0, kStatus = 1, kStatusSub = 2, kDefense = 3, kDefenseType = 4,
                         kGuardSwitchFail = 5, kThrowEscapePercent = 6, kGuardShield = 7, kSpare = 8,
                         kThrowRecovery = 9, kAirRecovery = 10, kDownRecovery = 11;
}  // namespace dummy

class CBtlComDat_Reader {
 public:
  explicit CBtlComDat_Reader(CBtlCom* owner = nullptr) : owner_(owner) {}
  virtual ~CBtlComDat_Reader() = default;

  void SetSkillSet(const CBtlComDat_SkillSet* set);
  void Reset();
  // Refreshes the status record for fighter f (null: a cleared record).
  void UpdateSituation(const battle::CHARA_DATA* f);
  // The decision step for fighter f (null in tests without a battle); 0 when
  // it did nothing.
  int32_t Think(const battle::CHARA_DATA* f, const ComFighterView& view);
  // Whether a computer-controlled fighter guards an attack reaching it now.
  bool WantsGuard(const battle::CHARA_DATA* f) const;
  // The battle's answers: an attack reached the fighter (outcome 1 guarded,
  // 2 hit) while it was not in a reaction; its own or its objects' attacks
  // made contact (1 guarded, 2 hit, 0x10 and 0x20 for objects).
  void NoteAttacked(int32_t outcome);
  void NoteContact(int32_t bits) { hitBits |= bits; }

  int32_t SaveState(uint8_t* out, size_t room) const { return SaveState(out, room, airRecoveryDelay); }
  // The same, with the air-recovery delay the battle holds now in place of
  // the reader's own (the battle may have redrawn it since the last step).
  int32_t SaveState(uint8_t* out, size_t room, int32_t air_recovery_delay) const;
  int32_t LoadState(const uint8_t* in, size_t available);
  int32_t StateSize() const;

  const CBtlComDat_Skill* GetCurrentSkill() const;
  int32_t GetSkillCount() const;
  int32_t FindMoveByTag(const char* tag) const;
  int32_t FindSkillByTag(const char* tag) const;
  bool IsChangePending() const { return nextSkill >= 0 || nextMove >= 0 || skillEnd != 0; }
  void ClearRequests() {
    nextSkill = nextMove = -1;
    skillEnd = 0;
  }
  const CBtlComDat_SkillSet* GetSkillSetPtr() const { return skillSet; }
  const CBtlComDat_SkillStatus* GetSkillStatus() const { return skillStatus.get(); }
  CBtlCom* GetOwner() const { return owner_; }

  // The lottery and its helpers, open for the tests.
  int32_t DrawSkill(int32_t mode);
  bool PassesFailCheck(int32_t index);
  void StartLotWait(int32_t index);
  void GuardRoll();
  // Draws the recovery choices; in training (the slot's dummy settings) and
  // in a lesson (the view's orders) the settings replace the draw.
  void RecoveryReroll(const ComFighterView& view = ComFighterView{});
  // Requests fill in once per frame; returns 0 same move, 1 next move, 2 skill changed.
  int32_t AdvanceStep();

  // Fields in the state block's order.
  CComUpdateSt status;
  int32_t level = 4, noAdjust = 0, stageIndex = -1, skillTime = 0, moveTime = 0, skillIndex = 0, moveIndex = 0,
          moveWait = 0, commandOut = -1, stickOut = 0, buttonOut = 0, nextSkill = -1, nextMove = 0, skillEnd = 1;
  int32_t guardRoll = 1, guardMissCount = 0, guardDecision = 0, recoveryReroll = 1, airRecoveryChoice = 0,
          airRecoveryDelay = 0, downRecoveryChoice = 0, groundRecoveryChoice = 0, quickRecoveryChoice = 0,
          quickRecoveryDelay = 0, afterStunState = 0, afterStunFrames = 0, afterGuardState = 0,
          afterGuardFrames = 0, grabbedFrames = 0, throwEscapeDelay = 0, hitBits = 0, reversalCode = 0,
          recoveryWindow = 0, active = 0;

  static constexpr int32_t kBaseStateSize = 175;
  static constexpr int32_t kSkillStateSize = 12;

 private:
  void BeginMove(const CBtlComDat_Move& m);
  void CheckMoveConditions(const CBtlComDat_Move* m, const ComFighterView& view);
  void ClearSkillState(bool clearWindow);
  void GrabCounter(const ComFighterView& view);
  void TrainingOverrides(const ComFighterView& view);
  void LessonOverrides(const ComFighterView& view);
  void QuickRecovery(const ComFighterView& view);
  const int32_t* DummySettings() const;
  const CBtlComDat_Move* MoveAt(int32_t skill, int32_t move) const;

  CBtlCom* owner_;
  const CBtlComDat_SkillSet* skillSet = nullptr;
  std::unique_ptr<CBtlComDat_SkillStatus> skillStatus;
};

// ---- The slots ---------------------------------------------------------------

class CBtlCom {
 public:
  CBtlCom() = default;
  virtual ~CBtlCom() = default;
  CBtlCom(const CBtlCom&) = delete;
  CBtlCom& operator=(const CBtlCom&) = delete;

  // Replaces the slot's file and reader with the AI file at path, run under
  // scriptName in vm. A file that does not run still leaves a reader (bound
  // to nothing, so the fighter gets no CPU input). Returns whether it ran.
  bool LoadComScript(core::CSquirrel* vm, const char* path, const char* scriptName);
  // The same from a memory buffer under "tutorial_com".
  bool LoadComFile(core::CSquirrel* vm, const char* data, int32_t length);
  void Release();
  void ResetOutputs();

  CBtlComDat_Reader* GetReader() const { return reader.get(); }
  const CBtlComFile* GetFile() const { return file.get(); }

  int32_t reserved = 0;
  int32_t stickOut = 0;
  int32_t buttonOut = 0;
  int32_t commandOut = -1;
  std::unique_ptr<CBtlComFile> file;
  std::unique_ptr<CBtlComDat_Reader> reader;
  int32_t dummySettings[12] = {};
  int32_t quickRecoverySetting = 0;
  int32_t loaded = 0;
  int32_t loadedOnce = 0;

 private:
  void InstallReader();
};

// The slot as the battle's object image names it: its loaded flag, three
// words, the loaded-once flag, the command number and its reader.
using ComReaderSlot = CBtlCom;

inline constexpr int32_t kComSlotCount = 12;
// Slots 0 to 3 are saved in the state image.
inline constexpr int32_t kComSavedSlots = 4;
// The slot of a player slot index in `battle`; null outside 0..11. The
// slots are kept in the battle's record: each battle has its own twelve.
CBtlCom* BtlCom_GetSlot(battle::BattleState& battle, int32_t index);
void BtlCom_ReleaseAll(battle::BattleState& battle);
// A slot's outputs back to rest and its reader reset: nothing the computer
// pressed or decided in the last battle reaches the next one (the battle
// start clears every slot so, before it restarts the readers of the
// fighters in play). The slot's fighter in `battle` drops what it was
// told to press and its guard word. Nothing outside slots 0 to 11.
void BtlCom_ResetSlot(battle::BattleState& battle, int32_t index);
// BtlCom_ResetSlot for every slot.
void BtlCom_ResetAllReaders(battle::BattleState& battle);
// Copies the training dummy's settings (training/training.h) into
// the slot, as the battle's input step does every frame; outside training
// the slot's copy is all 0.
void BtlCom_CopyDummySettings(CBtlCom* slot);
// Hands the slot's recovery choices to the battle's record of them
// (battle/cpu_reader.h), which the battle's recoveries read.
void BtlCom_PushRecoveryChoices(battle::BattleState& battle, int32_t index);

// The CPU block of the battle state image (slots 0 to 3 of `battle`). Save
// returns the bytes written, 0 when they do not fit; Load the bytes read, 0
// (nothing changed) when the image is short or does not fit the loaded skill
// sets; Check what Load would read, changing nothing.
int32_t BtlCom_SaveState(battle::BattleState& battle, uint8_t* out, size_t room);
int32_t BtlCom_LoadState(battle::BattleState& battle, const uint8_t* in, size_t available);
int32_t BtlCom_CheckState(battle::BattleState& battle, const uint8_t* in, size_t available);

// ---- The script interface ----------------------------------------------------

// The reader the BCom functions act on: current in its VM while the decision
// step calls its `checkfunc` and `updatefunc`, none outside them. The VM
// keeps it (where its scripts cannot reach it), so a function called back
// from a script finds it without knowing the battle; the guard puts the one
// current before it back when it ends, so calls nest as on a stack.
class CComStatusStack_Auto {
 public:
  CComStatusStack_Auto(squirrel::HSQUIRRELVM vm, CBtlComDat_Reader* reader);
  virtual ~CComStatusStack_Auto();
  CComStatusStack_Auto(const CComStatusStack_Auto&) = delete;
  CComStatusStack_Auto& operator=(const CComStatusStack_Auto&) = delete;

 private:
  squirrel::HSQUIRRELVM vm_;
  CBtlComDat_Reader* outer_;
};
// The reader current in `vm` (null: none, or no VM).
CBtlComDat_Reader* BtlCom_CurrentReader(squirrel::HSQUIRRELVM vm);

// Binds BCom (with its class UpdateSt) and BMvCoreConst into vm's root table
// (the constants, battle_script::kBMvCoreConstNames, into the VM's constant
// table, so AI files may write them bare). Called after every (re)load of
// the battle scripts. 0 for a null VM, else 1.
int32_t BtlCom_RegisterScriptApi(squirrel::HSQUIRRELVM vm);

}  // namespace cpu
