// The effect table's hit-box family: box searches against the other battle
// objects (a grab box against hurt boxes, a barrier against projectiles),
// reading one of the character's own boxes, the attack hit counters and the
// invulnerability timers the hit code reads, and the resumable search class
// `CCheckRect`.
//
// A search walks the update list in list order, so two battles that hold the
// same objects in the same order find the same object.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/hantei_rect_sel.h"
#include "battle/hits/hit_detect.h"
#include "battle/objects/update_list.h"
#include "battle_script/check_rect.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

using BtlMvFunc::CCharaPosition;
using BtlMvFunc::CCharaRect;
using BtlSqCoreFunc::CCharaData;

namespace {

// Existence bits the box queries look at.
constexpr uint32_t kCrExistNoKurai = 0x200;
constexpr uint32_t kCrExistNoAttack = 0x400;
// Covers 0x200 and 0x400 above as well as 0x100 and 0x800. It is tested for a non-zero overlap, so
// one of the four bits is enough.
constexpr uint32_t kCrExistNoHantei = 0xF00;
// Object number 0 is handled as a fighter, 1 to 239 are never searched, and 240 upwards are effect
// objects.
constexpr int32_t kCrEffectObjectNo = 240;
constexpr int32_t kCrPlayerHidden = 0x2;  // out of play: neither drawn nor searched
constexpr int32_t kCrUnit = 128;

// GetHanteiRect tests the offset bit before the tool bit, so a script passing 3 gets the offset
// form. With neither bit it gets world coordinates.
constexpr int32_t kHanteiFlagTool = 1;
constexpr int32_t kHanteiFlagOffset = 2;
constexpr int32_t kHanteiFlagNoMukiChange = 4;

// The player link wins. Without one, the downcast is made only for kind 1; other objects give
// null, which the candidate test takes as "not hidden".
const PLAYER_DATA* CrFighterOf(const CHARA_DATA* o) {
  if (o->player != nullptr) return o->player;
  return o->GetObjectKind() == 1 ? static_cast<const PLAYER_DATA*>(o) : nullptr;
}

// The owner's controlling fighter: its player link, else its parent's.
PLAYER_DATA* CrControllingFighter(CHARA_DATA* c) {
  if (c->player != nullptr) return c->player;
  // Only one parent level is followed, so the result can be null and callers have to test it.
  return c->parent != nullptr ? c->parent->player : nullptr;
}

// Lets an effect object act on its parent's bound and recovery time; an object without a parent
// acts on its own.
CHARA_DATA* CrOwnerOrSelf(CHARA_DATA* c) { return c->parent != nullptr ? c->parent : c; }

// A script triple [kind, start, count]; missing elements read 0. False when
// the value is not an array.
bool CrReadTriple(const Sqrat::Object& value, int32_t out[3]) {
  // On false, out is left unwritten, so callers must not use it. The reader fills four words,
  // hence the larger buffer whose last word is dropped.
  if (value.GetType() != OT_ARRAY) return false;
  int32_t words[4] = {0, 0, 0, 0};
  ReadIntArray4(value, words);
  std::copy(words, words + 3, out);
  return true;
}

// The triple has the kind first, but SetType takes it last. A kind outside 0 to 3 leaves the
// selection as it was.
void CrSetKind(CHanteiRectSel* sel, const int32_t triple[3]) {
  if (triple[0] >= 0 && triple[0] <= 3) sel->SetType(triple[1], triple[2], triple[0]);
}

// One selection is pointed at many characters in turn during a search, so the previous character's
// frame pointer is dropped before the new pattern and frame are set.
void CrPointAt(CHanteiRectSel* sel, const CHARA_DATA* c) {
  sel->chara = c;
  sel->frame = nullptr;
  sel->SetFrame(c->anim.pattern, c->anim.frame);
}

}  // namespace

// ---- shared search ---------------------------------------------------------

CheckRectBox CheckRect_WorldBox(const CHARA_DATA* o, const HanteiRect& r) {
  // Mirroring is not done here: the box must come from GetRect with the facing already applied. A
  // left edge of -10 on an object at 64,000 with no offset gives -1,280 + 64,000 = 62,720.
  const int32_t ox = o->pos_x + o->ofs_x;
  const int32_t oy = o->pos_y + o->ofs_y;
  return CheckRectBox{r.x0 * kCrUnit + ox, r.y0 * kCrUnit + oy, r.x1 * kCrUnit + ox, r.y1 * kCrUnit + oy};
}

// Needs x0 <= x1 and y0 <= y1 in both boxes. With x ranges 0..1280 and 1280..2560 the test 1280 <
// 1280 fails, so they do not touch; a box of no width strictly inside the other still does.
bool CheckRect_Overlaps(const CheckRectBox& s, const CheckRectBox& t) {
  return s.y0 < t.y1 && t.x0 < s.x1 && t.y0 < s.y1 && s.x0 < t.x1;
}

bool CheckRect_IsCandidate(const CHARA_DATA* self, const BtlUpdateEntry& e, int32_t flags) {
  const CHARA_DATA* o = e.object;
  if (o == nullptr || o->IsExist() == 0 || (e.flags & kUpdateEntryRemoved) != 0 || o == self) return false;
  // Stands before the split into fighters and objects, so despite the bit's name it also passes
  // over fighters that carry one of these existence bits.
  if ((flags & _HC_WithoutNoHanteiFlagObj) != 0 && (o->exist_level & kCrExistNoHantei) != 0) return false;
  // Compares the entry's own side, not its parent's. The filter bits combine: 3 takes enemy
  // fighters and enemy effect objects, and an entry passes if one named group fits.
  const bool same_side = o->side == self->side;
  if (o->object_no != 0) {
    if (o->object_no < kCrEffectObjectNo) return false;
    return ((flags & _HC_FavourObj) != 0 && same_side) || ((flags & _HC_EnemyObj) != 0 && !same_side);
  }
  const PLAYER_DATA* p = CrFighterOf(o);
  if (p != nullptr && (p->player_flags & kCrPlayerHidden) != 0) return false;
  return ((flags & _HC_FavourPc) != 0 && same_side) || ((flags & _HC_EnemyPc) != 0 && !same_side);
}

// Boxes that GetRect refuses are left out, so the result can be shorter than the selection's
// count, or empty. The boxes hold the position at this moment and do not follow the character
// afterwards.
std::vector<CheckRectBox> CheckRect_SourceBoxes(const CHanteiRectSel& src) {
  std::vector<CheckRectBox> boxes;
  if (src.chara == nullptr) return boxes;
  for (int32_t i = 0; i < src.count; ++i) {
    HanteiRect r;
    if (src.GetRect(i, &r, src.chara->muki != 0) != 0) boxes.push_back(CheckRect_WorldBox(src.chara, r));
  }
  return boxes;
}

bool CheckRect_TestTarget(const std::vector<CheckRectBox>& sources, CHanteiRectSel* dst, CHARA_DATA* target,
                          CheckRectBox* found) {
  CrPointAt(dst, target);
  // Source boxes form the outer loop, which decides the box reported: if source 0 touches target
  // box 2 and source 1 touches target box 0, box 2 is returned.
  for (const CheckRectBox& s : sources) {
    for (int32_t i = 0; i < dst->count; ++i) {
      HanteiRect r;
      // A refused index is only a gap; later indices may still hold a box, so the loop goes on.
      if (dst->GetRect(i, &r, target->muki != 0) == 0) continue;
      const CheckRectBox t = CheckRect_WorldBox(target, r);
      if (!CheckRect_Overlaps(s, t)) continue;
      if (found != nullptr) *found = t;
      return true;
    }
  }
  return false;
}

namespace {

// One box search of `c` from the head of the update list.
CCharaData CrSearchOnce(CHARA_DATA* c, const int32_t src_triple[3], const int32_t dst_triple[3], int32_t flags) {
  CHanteiRectSel src, dst;
  CrPointAt(&src, c);
  CrSetKind(&src, src_triple);
  CrSetKind(&dst, dst_triple);
  // Nothing could match with an empty selection or an empty filter, so the list walk is skipped.
  if (src.count == 0 || dst.count == 0 || flags == 0) return CCharaData{};
  const std::vector<CheckRectBox> sources = CheckRect_SourceBoxes(src);
  if (sources.empty()) return CCharaData{};
  const BtlUpdateList& list = BtlState().BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& e = list.entries[i];
    if (!CheckRect_IsCandidate(c, e, flags)) continue;
    // The target selection keeps its kind and range while each candidate is put into it in turn.
    // The first hit in list order ends the search; the touched box itself is not needed here.
    if (CheckRect_TestTarget(sources, &dst, e.object, nullptr)) return CCharaData{1, e.object};
  }
  return CCharaData{};
}

// A non-table asks for nothing: the empty or zero answer, no change.
CCharaData CheckHantei(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return CCharaData{};
  int32_t src[3], dst[3];
  // Both triples must be arrays, though short ones are accepted: [1] reads as kind 1, start 0,
  // count 0.
  if (!CrReadTriple(GetSlotObject(args, "src"), src) || !CrReadTriple(GetSlotObject(args, "dst"), dst)) return CCharaData{};
  return CrSearchOnce(c, src, dst, GetSlotInt(args, "flags", _HC_EnemyPc));
}

// Every triple of an array of triples; elements that are not arrays are
// skipped.
std::vector<std::array<int32_t, 3>> CrReadTriples(const Sqrat::Object& value) {
  std::vector<std::array<int32_t, 3>> out;
  if (value.GetType() != OT_ARRAY) return out;
  SQ_ObjectArray array(value);
  const int32_t n = array.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object element;
    std::array<int32_t, 3> t{};
    if (array.GetAt(&element, i) && CrReadTriple(element, t.data())) out.push_back(t);
  }
  return out;
}

// Each source triple tries the target triples in order until one finds
// something; a later source triple's find replaces an earlier one's.
CCharaData CheckHantei2(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return CCharaData{};
  const auto sources = CrReadTriples(GetSlotObject(args, "src"));
  const auto targets = CrReadTriples(GetSlotObject(args, "dst"));
  const int32_t flags = GetSlotInt(args, "flags", _HC_EnemyPc);
  CCharaData result;
  for (const auto& s : sources) {
    for (const auto& t : targets) {
      const CCharaData found = CrSearchOnce(c, s.data(), t.data(), flags);
      // A miss must not overwrite an earlier find. If the first source triple finds X and the
      // second finds nothing, X is returned; if the second finds Y, Y is returned.
      if (found.IsDone == 0) continue;
      result = found;
      // Leaves only the target loop. The remaining source triples still run, so two sources and
      // three targets can cost up to six walks of the list.
      break;
    }
  }
  return result;
}

// The tool-coordinate box mirrors like the other two forms, by the
// character's facing: a tool shows the box as the character shows it.
CCharaRect GetHanteiRect(Sqrat::Object args) {
  // Two kinds of failure are kept apart: a malformed call gives a default rectangle, while a
  // well-formed request for a box that does not exist carries the absent mark in its first field,
  // which scripts know as `_Hantei_Error`.
  CCharaRect out{kSlotAbsent, 0, 0, 0};
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return CCharaRect{};
  const Sqrat::Object check = GetSlotObject(args, "check");
  if (check.GetType() != OT_ARRAY) return CCharaRect{};
  int32_t words[4] = {0, 0, 0, 0};
  ReadIntArray4(check, words);
  const int32_t flags = GetSlotInt(args, "flags", 0);
  CHanteiRectSel sel;
  CrPointAt(&sel, c);
  if (words[0] < 0 || words[0] > 3) return out;
  // Selects exactly one box, starting at the requested index, which is why GetRect below asks for
  // index 0. The third element of the triple is ignored.
  sel.SetType(words[1], 1, words[0]);
  const bool mirror = c->muki != 0 && (flags & kHanteiFlagNoMukiChange) == 0;
  HanteiRect r;
  if (sel.GetRect(0, &r, mirror) == 0) return out;
  // For a left edge of -10 this form gives -1,280, the tool form -10, and the world form -1,280
  // plus position and joint offset.
  if ((flags & kHanteiFlagOffset) != 0) return CCharaRect{r.x0 * kCrUnit, r.y0 * kCrUnit, r.x1 * kCrUnit, r.y1 * kCrUnit};
  if ((flags & kHanteiFlagTool) != 0) return CCharaRect{r.x0, r.y0, r.x1, r.y1};
  const CheckRectBox w = CheckRect_WorldBox(c, r);
  return CCharaRect{w.x0, w.y0, w.x1, w.y1};
}

int32_t IsAttackRect() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || (c->exist_level & kCrExistNoAttack) != 0 || c->atk_rect_on == 0) return 0;
  // 2 tells the script that the attack box is on but the hit status is already set; 1 that it is
  // still clear.
  return c->hit_status != 0 ? 2 : 1;
}

int32_t IsKuraiRect() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && (c->exist_level & kCrExistNoKurai) == 0 && c->kurai_rect_on != 0 ? 1 : 0;
}

// The count is 16 bits: a sum past 32,767 turns negative and reads as 0.
int32_t AddAttackHitNum(int32_t n) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  // A negative n subtracts, and the count stops at 0: 3 with n = -5 gives -2, stored as 0. Adding
  // in unsigned words keeps overflow well defined.
  c->attack_hit_count = static_cast<int16_t>(static_cast<uint16_t>(c->attack_hit_count) + static_cast<uint32_t>(n));
  if (c->attack_hit_count < 0) c->attack_hit_count = 0;
  return c->attack_hit_count;
}

void ClearAttackHitNum() {
  if (CHARA_DATA* c = CurrentChara()) c->attack_hit_count = 0;
}

CCharaPosition GetAttackHitPos() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? CCharaPosition{c->attack_hit_x, c->attack_hit_y} : CCharaPosition{};
}

int32_t SetHitLimitCancel(int32_t flag) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  c->hit_limit_cancel = flag != 0 ? 1 : 0;
  return 1;
}

int32_t VecHitFlag_Set(int32_t bit, int32_t on) {
  CHARA_DATA* c = CurrentChara();
  PLAYER_DATA* p = c != nullptr ? CrControllingFighter(c) : nullptr;
  // Bits 0 to 30 can be changed, which keeps the sign bit out of reach; a higher number changes
  // nothing and returns 0.
  if (p == nullptr || bit > 30) return 0;
  const int32_t old = p->vec_hit_flag;
  // A negative bit number only reads the word. Otherwise the word from before the change is
  // returned: with old = 1, switching on bit 3 stores 9 and returns 1.
  if (bit >= 0) {
    const int32_t mask = static_cast<int32_t>(1u << bit);
    p->vec_hit_flag = on != 0 ? (old | mask) : (old & ~mask);
  }
  return old;
}

int32_t SetPlayerTimer(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return 0;
  const int32_t mode = GetSlotInt(args, "mode", 0);
  const struct {
    const char* key;
    uint8_t* timer;
  } timers[] = {{"muteki_nage", &c->muteki_nage},
                {"muteki_dage", &c->muteki_dage},
                {"muteki_nageX", &c->muteki_nageX},
                {"muteki_dageX", &c->muteki_dageX}};
  for (const auto& t : timers) {
    const int32_t v = GetSlotInt(args, t.key, kSlotAbsent);
    // The absent mark tells a missing key from an explicit 0, so mode 0 can clear one timer while
    // the others keep running.
    if (v == kSlotAbsent) continue;
    const uint8_t value = static_cast<uint8_t>(v);
    // Mode 0 replaces the timer and mode 1 can only lengthen it; other modes change nothing yet
    // still return 1. The value is cut to a byte first, so 300 counts as 44.
    if (mode == 0) *t.timer = value;
    if (mode == 1) *t.timer = std::max(*t.timer, value);
  }
  return 1;
}

int32_t GetPlayerMutekiTimer(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  // Each kind has two timers running side by side; the longer one decides.
  if (kind == 0) return std::max(c->muteki_dage, c->muteki_dageX);
  if (kind == 1) return std::max(c->muteki_nage, c->muteki_nageX);
  return 0;
}

int32_t GetPlayerMuteki(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || Chara_IsOut(c)) return 0;
  // Stands before the existence test, so a character past the wall limit reports 10 even while its
  // hurt boxes are switched off. A set hit limit cancel lifts this.
  if (c->wall_count > 2 && c->hit_limit_cancel == 0) return 10;
  if ((c->exist_level & kCrExistNoKurai) != 0) return 0;
  return kind != 0 ? Chara_GetMutekiNage(c) : Chara_GetMutekiDage(c);
}

// The bound timer of the owning character's running bound and its length.
int32_t SetBoundSt(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return 0;
  CHARA_STATUS_REC& bound = CrOwnerOrSelf(c)->guard_rec;
  int32_t& timer = bound.words[CHARA_STATUS_REC::kBoundTime];
  int32_t& length = bound.words[CHARA_STATUS_REC::kCountMax];
  // A length below 1 means there is no bound to adjust; it is returned as it is and nothing is
  // written.
  if (length < 1) return length;
  const int32_t settime = GetSlotInt(args, "settime", 0);
  if (settime >= 1) {
    timer = length = settime;
    return settime;
  }
  const int32_t addtime = GetSlotInt(args, "addtime", 0);
  if (addtime == 0) return timer;
  // The timer never falls below 1, and the length grows to hold it but never shrinks. With timer
  // 10 and length 20, adding 15 makes both 25; adding -30 gives timer 1 and length 20.
  timer = std::max(timer + addtime, 1);
  length = std::max(length, timer);
  return timer;
}

// Only while the owner is in a bound that allows a recovery.
int32_t SetUkemiTime(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return 0;
  CHARA_DATA* o = CrOwnerOrSelf(c);
  if (o->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 2) return 0;
  const int32_t settime = GetSlotInt(args, "settime", 0);
  if (settime > 0) {
    o->ukemi_time = static_cast<int16_t>(settime);
    return o->ukemi_time;
  }
  const int32_t addtime = GetSlotInt(args, "addtime", 0);
  int32_t t = o->ukemi_time + addtime;
  // Only shortening is held at 1: 5 with -8 gives 1, not -3. An addtime of 0 passes through, so a
  // call without either key simply reads the time.
  if (addtime < 0 && t <= 0) t = 1;
  o->ukemi_time = static_cast<int16_t>(t);
  return o->ukemi_time;
}

void SetGuardPlusFlag(int32_t n) {
  if (CHARA_DATA* c = CurrentChara()) c->guard_plus = static_cast<uint8_t>(n);
}

const ScriptFunction kCheckRectFunctions[] = {
    Fn("CheckHantei", &CheckHantei),
    Fn("CheckHantei2", &CheckHantei2),
    Fn("GetHanteiRect", &GetHanteiRect),
    Fn("IsAttackRect", &IsAttackRect),
    Fn("IsKuraiRect", &IsKuraiRect),
    Fn("AddAttackHitNum", &AddAttackHitNum),
    Fn("ClearAttackHitNum", &ClearAttackHitNum),
    Fn("GetAttackHitPos", &GetAttackHitPos),
    Fn("SetHitLimitCancel", &SetHitLimitCancel),
    Fn("VecHitFlag_Set", &VecHitFlag_Set),
    Fn("SetPlayerTimer", &SetPlayerTimer),
    Fn("GetPlayerMutekiTimer", &GetPlayerMutekiTimer),
    Fn("GetPlayerMuteki", &GetPlayerMuteki),
    Fn("SetBoundSt", &SetBoundSt),
    Fn("SetUkemiTime", &SetUkemiTime),
    Fn("SetGuardPlusFlag", &SetGuardPlusFlag),
};

const ScriptConstant kCheckRectConstants[] = {
    {"_Hantei_Kasanari", _Hantei_Kasanari},
    {"_Hantei_Kurai", _Hantei_Kurai},
    {"_Hantei_Etc", _Hantei_Etc},
    {"_Hantei_Attack", _Hantei_Attack},
    {"_HC_EnemyPc", _HC_EnemyPc},
    {"_HC_EnemyObj", _HC_EnemyObj},
    {"_HC_FavourPc", _HC_FavourPc},
    {"_HC_FavourObj", _HC_FavourObj},
    {"_HC_WithoutNoHanteiFlagObj", _HC_WithoutNoHanteiFlagObj},
    {"_Hantei_Error", kSlotAbsent},
    {"_HanteiFlag_Tool", kHanteiFlagTool},
    {"_HanteiFlag_Offset", kHanteiFlagOffset},
    {"_HanteiFlag_NoMukiChange", kHanteiFlagNoMukiChange},
    {"_GuardFlag_GuardStand", 1},
    {"_GuardFlag_GuardAir", 2},
    {"_GuardFlag_GuardCrouch", 4},
    {"_GuardFlag_ShieldStand", 16},
    {"_GuardFlag_ShieldAir", 32},
    {"_GuardFlag_ShieldCrouch", 64},
    {"_GuardFlag_ThroughStand", 256},
    {"_GuardFlag_ThroughAir", 512},
    {"_GuardFlag_ThroughCrouch", 1024},
    {"_GuardFlag_ThroughBound", 2048},
    {"_GuardFlag_ThroughGuardBound", 4096},
    {"_GuardFlag_ThroughDownBound", 8192},
    {"_GuardFlag_ThroughExceptBound", 0x4000},
    {"_GuardFlag_ThroughExceptDownBound", 0x8000},
    {"_GuardFlag_ThroughRemoveBound", 0x10000},
    {"_GuardFlag_ThroughRemoveDamage", 0x20000},
    {"_GuardFlag_ThroughRemoveDamagePlus", 0x40000},
    {"_GuardFlag_ShieldXStand", 0x80000},
    {"_GuardFlag_ShieldXAir", 0x100000},
    {"_GuardFlag_ShieldXCrouch", 0x200000},
    {"_GuardFlag_ThroughRemoveGuardBound", 0x400000},
};

// A script calls SetPlayer, SetSrc and SetDst first, then Check until it returns 0, taking each
// object from GetCharaData in between.
void BindCheckRect(Sqrat::Table& table) {
  using BtlSqEffObject::CBtlSqCheckRect;
  RecordClass<CBtlSqCheckRect>(table, "CCheckRect")
      .Func("Reset", &CBtlSqCheckRect::Reset)
      .Func("SetPlayer", &CBtlSqCheckRect::SetPlayer)
      .Func("SetSrc", &CBtlSqCheckRect::SetSrc)
      .Func("SetDst", &CBtlSqCheckRect::SetDst)
      .Func("SetFlags", &CBtlSqCheckRect::SetFlags)
      .Func("Check", &CBtlSqCheckRect::Check)
      .Func("GetCharaData", &CBtlSqCheckRect::GetCharaData);
}

}  // namespace

extern const BindingFamily kCheckRectFamily{.table = "BMvEff",
                                            .functions = kCheckRectFunctions,
                                            .bind_classes = &BindCheckRect,
                                            .constants = kCheckRectConstants,
                                            .constant_alias = "BMvConst"};

}  // namespace battle_script

// ---- CCheckRect ------------------------------------------------------------------

namespace BtlSqEffObject {

using battle_script::CheckRectBox;

// Selections, filter, owner and cached source boxes are kept, so the same search can start over.
// For source boxes at the character's present position, SetSrc has to be called as well.
void CBtlSqCheckRect::Reset() {
  found = nullptr;
  cursor = 0;
}

// Without a current character the earlier owner stays. Check returns 0 until an owner has been
// set.
void CBtlSqCheckRect::SetPlayer() {
  CHARA_DATA* c = battle_script::CurrentChara();
  if (c == nullptr) return;
  owner = c;
  src.chara = c;
  src.SetFrame(c->anim.pattern, c->anim.frame);
}

void CBtlSqCheckRect::SetSrc(Sqrat::Object triple) {
  if (triple.GetType() != OT_ARRAY) return;
  int32_t words[4] = {0, 0, 0, 0};
  ReadIntArray4(triple, words);
  if (words[0] >= 0 && words[0] <= 3) src.SetType(words[1], words[2], words[0]);
  // Set even when the kind was refused, so such a call still refreshes the source boxes of the
  // selection already held.
  dirty = 1;
}

// No refresh mark is needed: target boxes are not cached but read from each candidate as it is
// tested.
void CBtlSqCheckRect::SetDst(Sqrat::Object triple) {
  if (triple.GetType() != OT_ARRAY) return;
  int32_t words[4] = {0, 0, 0, 0};
  ReadIntArray4(triple, words);
  if (words[0] >= 0 && words[0] <= 3) dst.SetType(words[1], words[2], words[0]);
}

void CBtlSqCheckRect::SetFlags(int32_t value) { flags = value; }

int32_t CBtlSqCheckRect::Check() {
  // Cleared before the early exits, so GetCharaData is empty after every Check that returns 0. The
  // found box is not cleared and means something only after a 1.
  found = nullptr;
  if (src.count == 0 || dst.count == 0 || flags == 0 || owner == nullptr) return 0;
  if (dirty != 0) {
    cache = battle_script::CheckRect_SourceBoxes(src);
    dirty = 0;
  }
  const BtlUpdateList& list = BtlState().BtlUpdateList;
  while (cursor < list.count) {
    // The cursor moves on before the entry is tested, so hits and misses alike are left behind: a
    // hit at index 4 leaves it at 5, where the next call resumes.
    const BtlUpdateEntry& e = list.entries[cursor++];
    if (!battle_script::CheckRect_IsCandidate(owner, e, flags)) continue;
    CheckRectBox box;
    if (battle_script::CheckRect_TestTarget(cache, &dst, e.object, &box)) {
      found = e.object;
      found_box = box;
      return 1;
    }
  }
  // The cursor stays at the end of the list, so further calls return 0 until Reset, unless the
  // list has grown.
  return 0;
}

// Hands out the object of the latest successful Check; the next Check or Reset replaces or clears
// it.
BtlSqCoreFunc::CCharaData CBtlSqCheckRect::GetCharaData() const {
  return found != nullptr ? BtlSqCoreFunc::CCharaData{1, found} : BtlSqCoreFunc::CCharaData{};
}

}  // namespace BtlSqEffObject
