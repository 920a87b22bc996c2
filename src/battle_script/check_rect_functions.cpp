// The effect table's resumable box search `CCheckRect`: a move script points
// it at boxes of its own frame and at a kind of box of the others, and each
// `Check` goes on through the update list from where the last one stopped,
// so that a script can take every object its box touches, one per call.
#include <cstdint>
#include <vector>

#include "battle/chara_data.h"
#include "battle/hantei_rect_sel.h"
#include "battle/update_list.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"

namespace BtlSqEffObject {

// A search over the battle's update list for an object whose boxes touch
// the owner's. Scripts keep it no longer than a frame: the VM is not part
// of the battle state image, and the objects it names live in fixed pools.
struct CBtlSqCheckRect {
  CHARA_DATA* owner = nullptr;
  CHanteiRectSel src;
  CHanteiRectSel dst;
  int32_t cursor = 0;
  bool dirty = true;
  std::vector<HanteiRect> cache;  // the source boxes in world units
  CHARA_DATA* found = nullptr;
  HanteiRect found_box;
  int32_t flags = 1;  // `_HC_EnemyPc`

  void Reset() {
    found = nullptr;
    cursor = 0;
  }
  void SetPlayer();
  void SetSrc(Sqrat::Object triple);
  void SetDst(Sqrat::Object triple);
  void SetFlags(int32_t f) { flags = f; }
  int32_t Check();
  BtlSqCoreFunc::CCharaData GetCharaData() const {
    return found != nullptr ? BtlSqCoreFunc::CCharaData{1, found} : BtlSqCoreFunc::CCharaData{};
  }
};

}  // namespace BtlSqEffObject

namespace battle_script {

namespace {

using BtlSqEffObject::CBtlSqCheckRect;

constexpr int32_t kCrUnit = 128;
constexpr int32_t kCrFirstSpecialObject = 240;
constexpr uint32_t kCrNoHanteiBits = 0xF00;  // `_Exist_NoHantei`
constexpr int32_t kCrPlayerOutOfPlay = 0x2;   // the fighter is not drawn nor found
// Search filter bits (`_HC_`).
constexpr int32_t kCrEnemyPc = 1;
constexpr int32_t kCrEnemyObj = 2;
constexpr int32_t kCrFavourPc = 4;
constexpr int32_t kCrFavourObj = 8;
constexpr int32_t kCrWithoutNoHantei = 16;

// A [kind, start, count] triple into the selector; false (nothing changed)
// when the argument is not an array. A kind outside 0..3 leaves the
// selector as it was; a negative start is taken as 0.
bool CrReadTriple(const Sqrat::Object& triple, CHanteiRectSel* sel) {
  if (triple.GetType() != OT_ARRAY) return false;
  int32_t v[4] = {0, 0, 0, 0};
  ReadIntArray4(triple, v);
  sel->SetType(v[1] < 0 ? 0 : v[1], v[2], v[0]);
  return true;
}

// Box i of the selection as a world box: mirrored when the object faces
// left, in 1/128 pixel from its position and position offset.
bool CrWorldBox(const CHanteiRectSel& sel, const CHARA_DATA* o, int32_t i, HanteiRect* out) {
  HanteiRect r;
  if (sel.GetRect(i, &r, o->muki != 0) == 0) return false;
  const int32_t ox = o->pos_x + o->ofs_x;
  const int32_t oy = o->pos_y + o->ofs_y;
  *out = HanteiRect{r.x0 * kCrUnit + ox, r.y0 * kCrUnit + oy, r.x1 * kCrUnit + ox, r.y1 * kCrUnit + oy};
  return true;
}

bool CrOverlap(const HanteiRect& s, const HanteiRect& t) {
  return s.y0 < t.y1 && t.x0 < s.x1 && t.y0 < s.y1 && s.x0 < t.x1;
}

const PLAYER_DATA* CrFighter(const CHARA_DATA* c) {
  if (c->player != nullptr) return c->player;
  return c->GetObjectKind() == 1 ? static_cast<const PLAYER_DATA*>(c) : nullptr;
}

// Which objects a search takes: fighters and effect objects (kind 240 and
// up) of the sides the filter names; small object kinds never.
bool CrCandidate(const CHARA_DATA* self, const CHARA_DATA* c, int32_t filter) {
  if (c == self) return false;
  if ((filter & kCrWithoutNoHantei) != 0 && (c->exist_level & kCrNoHanteiBits) != 0) return false;
  const bool same_side = self != nullptr && c->side == self->side;
  if (c->object_no != 0) {
    if (c->object_no < kCrFirstSpecialObject) return false;
    return ((filter & kCrFavourObj) != 0 && same_side) || ((filter & kCrEnemyObj) != 0 && !same_side);
  }
  const PLAYER_DATA* fighter = CrFighter(c);
  if (fighter != nullptr && (fighter->player_flags & kCrPlayerOutOfPlay) != 0) return false;
  return ((filter & kCrFavourPc) != 0 && same_side) || ((filter & kCrEnemyPc) != 0 && !same_side);
}

void BindCheckRect(Sqrat::Table& table) {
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

extern const BindingFamily kCheckRectFamily{.table = "BMvEff", .bind_classes = &BindCheckRect};

}  // namespace battle_script

namespace BtlSqEffObject {

using namespace battle_script;

void CBtlSqCheckRect::SetPlayer() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  owner = c;
  src.chara = c;
  src.SetFrame(c->anim.pattern, c->anim.frame);
}

void CBtlSqCheckRect::SetSrc(Sqrat::Object triple) {
  CrReadTriple(triple, &src);
  dirty = true;
}

void CBtlSqCheckRect::SetDst(Sqrat::Object triple) { CrReadTriple(triple, &dst); }

int32_t CBtlSqCheckRect::Check() {
  found = nullptr;
  if (src.count == 0 || dst.count == 0 || flags == 0) return 0;
  if (dirty) {
    cache.clear();
    if (owner != nullptr) {
      for (int32_t i = 0; i < src.count; ++i) {
        HanteiRect r;
        if (CrWorldBox(src, owner, i, &r)) cache.push_back(r);
      }
    }
    dirty = false;
  }
  while (cursor >= 0 && cursor < g_BtlUpdateList.count) {
    const BtlUpdateEntry& e = g_BtlUpdateList.entries[cursor++];
    if (!UpdateList_IsLive(e) || !CrCandidate(owner, e.object, flags)) continue;
    CHARA_DATA* c = e.object;
    dst.chara = c;
    dst.SetFrame(c->anim.pattern, c->anim.frame);
    for (const HanteiRect& s : cache) {
      for (int32_t j = 0; j < dst.count; ++j) {
        HanteiRect t;
        if (!CrWorldBox(dst, c, j, &t) || !CrOverlap(s, t)) continue;
        found = c;
        found_box = t;
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace BtlSqEffObject
