#include "battle/frame_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/effect_object.h"
#include "battle/hits/bound_effect_table.h"
#include "battle/hits/chara_bound.h"
#include "battle/hits/chara_opponents.h"
#include "battle/objects/chara_timers.h"
#include "battle/input/command_check.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/combo_state.h"
#include "battle/objects/hantei_rect_sel.h"
#include "battle/hits/hit_resolve.h"
#include "battle/records/battle_random.h"
#include "chardata/mrv6_file.h"
#include "core/vec_angle.h"
#include "battle/battle_state.h"

namespace battle {

using namespace chardata;
using namespace core;

namespace {

// Speed words of an object's motion record.
enum FcVecWord { kFcSpeedX = 0, kFcAccelX = 1, kFcSpeedY = 2, kFcAccelY = 3, kFcForceX = 4, kFcForceY = 5 };

constexpr int32_t kFcUnit = 128;  // position units per pixel
constexpr int32_t kFcSpecialObjectNo = 240;

// Hit-status bits.
constexpr uint32_t kFcOtherOnGround = 0x10;
constexpr uint32_t kFcOtherInAir = 0x20;
constexpr uint32_t kFcSuperArmour = 0x80;
constexpr uint32_t kFcOtherDown = 0x100;

CHARA_DATA* FcOwner(CHARA_DATA* o) { return o->parent != nullptr ? o->parent : o; }

PLAYER_DATA* FcFighter(const CHARA_DATA* o) {
  if (o->player != nullptr) return o->player;
  if (o->parent != nullptr && o->parent->player != nullptr) return o->parent->player;
  return o->GetObjectKind() == 1 ? static_cast<PLAYER_DATA*>(const_cast<CHARA_DATA*>(o)) : nullptr;
}

bool FcAlive(const CHARA_DATA* o) { return !Chara_IsOut(o); }

// The landing frame puts the object back on the ground.
void FcLandingReset(CHARA_DATA* o) {
  if (o->work_byte_17 != 1) return;
  o->pos_y = 0;
  o->work_byte_17 = 0;
}

void FcLowerHitValue(CHARA_DATA* o) {
  if (o->attack_active > 0) --o->attack_active;
}

void FcRaiseContacts(CHARA_DATA* o) { ++o->start_correct[4]; }

// The facing and its copy; a change mirrors the object's input record.
void Chara_SetFacing(CHARA_DATA* o, uint8_t muki) {
  if (o->muki == muki) return;
  o->muki = o->muki_req = muki;
  Input_MirrorRecord(o->input_a);
}

// A box selection of the object's current frame in world units.
struct FcBoxes {
  HanteiRect r[24];
  int32_t n = 0;
};

void FcCollectBoxes(const CHARA_DATA* o, int32_t kind, FcBoxes* out) {
  out->n = 0;
  CHanteiRectSel sel;
  if (kind == 0) {
    sel.SetType(0, 0, _Hantei_Attack);
  } else if (kind == 1) {
    sel.SetType(0, 1, _Hantei_Kasanari);
  } else if (kind == 2) {
    sel.SetType(0, 0, _Hantei_Kurai);
  } else {
    sel.SetType(kind - 3, 1, _Hantei_Etc);
    // An extra box past the table is no box (the selector would start over).
    if (sel.first != kind + 6) return;
  }
  sel.chara = o;
  sel.SetFrame(o->anim.pattern, o->anim.frame);
  const int32_t ox = o->pos_x + o->ofs_x;
  const int32_t oy = o->pos_y + o->ofs_y;
  for (int32_t i = 0; i < sel.count && out->n < 24; ++i) {
    HanteiRect r;
    if (sel.GetRect(i, &r, o->muki != 0) == 0) continue;
    out->r[out->n++] = HanteiRect{r.x0 * kFcUnit + ox, r.y0 * kFcUnit + oy, r.x1 * kFcUnit + ox, r.y1 * kFcUnit + oy};
  }
}

bool FcOverlap(const HanteiRect& a, const HanteiRect& b) {
  return a.y0 < b.y1 && b.x0 < a.x1 && b.y0 < a.y1 && a.x0 < b.x1;
}

// A candidate's attack boxes count only while its attack can still land (or
// the filter's tens digit asks for spent ones too) and, with a units digit,
// while it stands in that posture (1 standing, 2 in the air, 4 crouching).
bool FcAttackBoxesCount(const CHARA_DATA* c, int32_t state_filter) {
  if (c->attack_active == 0 && (state_filter / 10) % 10 == 0) return false;
  const Mrv6Frame* f = c->frame;
  if (f == nullptr || f->attack == nullptr) return false;
  const int32_t posture = state_filter % 10;
  if (posture == 0) return true;
  return ((posture & 1) != 0 && c->IsPosStateStand()) || ((posture & 2) != 0 && c->IsPosStateAir()) ||
         ((posture & 4) != 0 && c->IsPosStateCrouch());
}

bool FcCandidate(const CHARA_DATA* caller, const CHARA_DATA* c, int32_t side_filter) {
  if (c == caller || c->IsExist() == 0 || !FcAlive(c)) return false;
  if (side_filter == 0) return c->side != caller->side;
  if (side_filter == 1) return c->side == caller->side;
  return true;
}

// Hit stop on both parties of a lock, capture or contact.
void FcBothStop(CHARA_DATA* o, CHARA_DATA* t, int32_t frames) {
  if (frames == 0) return;
  Chara_SetHitStop(o, frames, false);
  Chara_SetHitStop(t, frames, false);
}

// The masks of the hit-conditioned types by p2 mod 100 (0 never).
constexpr uint32_t kFcType3Masks[8] = {0x2, 0x3, 0xE, 0xF, 0, 0x1, 0xC, 0xD};
constexpr uint32_t kFcType38Masks[8] = {0x2, 0x3, 0x6, 0x7, 0, 0x1, 0x4, 0x5};

void FcJumpFrame(CHARA_DATA* o, int32_t frame) { Chara_SetPattern(o, -1, frame); }
void FcStartPattern(CHARA_DATA* o, int32_t pattern) { Chara_SetPattern(o, pattern, 0); }

bool FcDirectionMatches(int32_t code, int32_t dir) {
  switch (code) {
    case 10: return dir == 4 || dir == 6;
    case 11: return dir == 4 || dir == 6 || dir == 7 || dir == 8 || dir == 9;
    case 12: return dir == 7 || dir == 8 || dir == 9;
    case 13: return dir == 1 || dir == 2 || dir == 3;
    default: return dir == code;
  }
}

// Type 26: the object's own lever steers it.
void FcSteer(CHARA_DATA* o, const int32_t* p) {
  int32_t dir = static_cast<int32_t>(InputRecord_Word(o->input_a, 0) >> 24);
  if (o->muki == 1) {
    if (dir == 4 || dir == 6) dir = 10 - dir;
    else if (dir == 7 || dir == 9) dir = 16 - dir;
  }
  int32_t& vx = o->vec.words[kFcSpeedX];
  int32_t& vy = o->vec.words[kFcSpeedY];
  if (p[1] == 10) {
    if (dir == 6) vx += p[2], vy += p[3];
    if (dir == 4) vx -= p[2], vy -= p[3];
  } else if (p[1] == 11) {
    if (dir == 4) vx -= p[2];
    if (dir == 6) vx += p[2];
    if (dir == 7) vx -= p[2], vy += p[3];
    if (dir == 8) vy += p[3];
    if (dir == 9) vx += p[2], vy += p[3];
  } else if (dir == p[1]) {
    vx += p[2];
    vy += p[3];
  }
  if (p[4] != 0) {
    if (dir == 6 || dir == 9) vx = std::min(vx, p[4]);
    if (dir == 4 || dir == 7) vx = std::max(vx, -p[4]);
  }
}

// Type 56: every living object of the other side drifts towards (or, with a
// negative amount, away from) the object, less the farther it stands when
// a range and falloff are given.
void FcPull(CHARA_DATA* o, const int32_t* p) {
  const auto pull = [&](CHARA_DATA* t) {
    if (t->IsExist() == 0 || t->side == o->side || !FcAlive(t) || t->object_no >= kFcSpecialObjectNo) return;
    const int32_t dx = t->pos_x - o->pos_x;
    int32_t step = dx >= 0 ? -p[1] : p[1];
    if (p[2] != 0) {
      const int32_t distance = std::abs(dx) / kFcUnit;
      if (distance >= p[2]) {
        step = 0;
      } else if (p[3] != 0) {
        const float share = 1.0f - static_cast<float>(distance) / static_cast<float>(p[2]);
        step = static_cast<int32_t>(share * static_cast<float>(step));
      }
    }
    const int32_t x = t->pos_x + step;
    // A pull never carries the object past the puller.
    if (p[1] > 0 && ((dx >= 0 && x < o->pos_x) || (dx < 0 && x > o->pos_x))) {
      t->pos_x = o->pos_x;
    } else {
      t->pos_x = x;
    }
  };
  for (PLAYER_DATA& f : BtlState().PlayerData) {
    if (f.exist != 0) pull(&f);
  }
  int32_t cursor = -1;
  while (PL_EFFECT* e = EffectList_Next(&cursor)) pull(e);
}

// Type 29: the object may not pass a screen x (in pixels from the left).
void FcScreenXLimit(CHARA_DATA* o, const int32_t* p) {
  const int32_t limit = p[2] == -30000 ? o->user_params[0] : p[2];
  const int32_t s = (o->pos_x >> 7) + 320;
  if ((p[3] == 0 && s <= limit) || (p[3] != 0 && s >= limit)) o->pos_x = (limit - 320) * kFcUnit;
}

// Types 14, 15 and 20 against the target the search found.
void FcLock(CHARA_DATA* o, const int32_t* p) {
  if (Chara_IsInBound(o)) return;
  const int32_t p2 = p[2], p3 = p[3];
  CHARA_DATA* t = Btl_FindBoxTarget(o, 3, p3 % 1000, p2 % 1000, p2 >= 10000 ? 1 : 2,
                                    p3 / 10000 + 10 * ((p3 % 10000) / 1000));
  if ((p[5] & 0x1) != 0 || t == nullptr) return;
  if ((p2 / 1000) % 10 != 0) {
    // The lock takes only a target past the stage's left limit.
    const int32_t left = -Btl_GetStageHalfWidth();
    if (!(t->pos_x + t->ofs_x < left)) return;
  }
  if (p3 % 10000 == 0) FcLowerHitValue(t);
  FcRaiseContacts(t);
  FcBothStop(o, t, p[4]);
  if ((p[5] & 0x6) != 0 && t->pos_x != o->pos_x) {
    uint8_t face = t->pos_x > o->pos_x ? 1 : 0;
    if ((p[5] & 0x2) != 0 && (p[5] & 0x4) == 0) face = static_cast<uint8_t>(1 - face);
    Chara_SetFacing(o, face);
  }
}

void FcCapture(CHARA_DATA* o, const int32_t* p) {
  if (Chara_IsInBound(o)) return;
  CHARA_DATA* t = Btl_FindBoxTarget(o, 3, p[3] % 1000, p[2], 1, p[3] / 10000);
  if (t == nullptr || Capture_TryStart(o, t) == 0) return;
  t->work_byte_12 = 0;
  if (p[3] == 0) FcLowerHitValue(t);
  FcRaiseContacts(t);
  FcBothStop(o, t, p[4]);
}

// Type 2: an object far outside the screen (or, asked, one that landed)
// ends. Only effect objects end; a fighter's body never does.
void FcEraseOutOfBounds(CHARA_DATA* o, const int32_t* p) {
  constexpr int32_t kMargin = 12800;
  bool erase = false;
  if ((p[1] & 0x1) != 0)
    erase = o->pos_x > Btl_GetCameraRectPart(1) + kMargin || o->pos_x < Btl_GetCameraRectPart(0) - kMargin;
  if ((p[1] & 0x2) != 0)
    erase = erase || o->pos_y < Btl_GetCameraRectPart(2) - kMargin || o->pos_y > Btl_GetCameraRectPart(3) + kMargin;
  if (p[2] != 0 && o->work_byte_17 == 1) erase = true;
  if (!erase || o->object_no < kFcSpecialObjectNo) return;
  if (p[4] < 100) Chara_GiveBackFireball(o, p[4]);
  Chara_EndObject(o);
}

// Turns an object about on a reflection: facing and its copy, and its
// speed back the other way, scaled by p1 / 256 (0: as it was).
void FcTurnBack(CHARA_DATA* t, int32_t scale) {
  Chara_SetFacing(t, t->muki == 0 ? 1 : 0);
  int32_t& vx = t->vec.words[kFcSpeedX];
  vx = scale == 0 ? -vx : -((vx * scale) >> 8);
  t->vec.words[kFcAccelX] = -t->vec.words[kFcAccelX];
}

// Type 19: a projectile the reflecting box touches changes sides and flies
// back, with the objects riding on it.
void FcReflect(CHARA_DATA* o, const int32_t* p) {
  if (p[8] != 0) {
    CHARA_DATA* by = o->last_damage_chara;
    if (o->attack_active != 0 || (o->hit_status & 0x4) == 0 || by == nullptr || by->IsExist() == 0) return;
    o->side = by->side;
    Chara_SetFacing(o, by->muki);
    if (p[3] != 0) Chara_GiveBackFireball(o, p[4] % 100);
    return;
  }
  if (Chara_IsInBound(o)) return;
  CHARA_DATA* t = Btl_FindBoxTarget(o, 3, 6, 0, 2, 0);
  if (t == nullptr) return;
  int32_t cursor = -1;
  while (PL_EFFECT* e = EffectList_NextOfCreator(&cursor, t)) {
    if ((e->object_flags & 0x4) == 0) continue;
    e->side = o->side;
    e->muki = e->muki == 0 ? 1 : 0;
    int32_t& vx = e->vec.words[kFcSpeedX];
    vx = p[1] == 0 ? -vx : -((vx * p[1]) >> 8);
    e->vec.words[kFcAccelX] = -e->vec.words[kFcAccelX];
    e->pos_x = 2 * t->pos_x - e->pos_x;
  }
  t->side = o->side;
  FcTurnBack(t, p[1]);
  FcRaiseContacts(t);
}

}  // namespace

bool Chara_ScreenEdgeCorrection(CHARA_DATA* o, int32_t edge) {
  if (o == nullptr || edge < 0 || edge > 3) return false;
  const float vx = static_cast<float>(o->vec.words[kFcSpeedX]);
  const float vy = static_cast<float>(o->vec.words[kFcSpeedY]);
  const int32_t at = Btl_GetCameraRectPart(edge);
  const bool past = edge == 0 ? o->pos_x < at : edge == 1 ? o->pos_x > at : edge == 2 ? o->pos_y < at : o->pos_y > at;
  if (!past) return false;
  int32_t dx = 0, dy = 0;
  if (edge <= 1) {
    if (vx == 0.0f) return true;
    dx = at - o->pos_x;
    dy = static_cast<int32_t>(static_cast<float>(o->pos_x - at) / vx * -vy);
  } else {
    if (vy == 0.0f) return true;
    dy = at - o->pos_y;
    dx = static_cast<int32_t>(static_cast<float>(o->pos_y - at) / vy * -vx);
  }
  o->pos_x += dx;
  o->pos_y += dy;
  return true;
}

namespace {

// Type 70: the first edge (of those asked for, in the order left, right,
// top, bottom) the object is past takes it back.
void FcKeepOnScreen(CHARA_DATA* o, const int32_t* p) {
  const int32_t asked[4] = {p[3], p[4], p[1], p[2]};
  for (int32_t edge = 0; edge < 4; ++edge) {
    if (asked[edge] >= 0 && Chara_ScreenEdgeCorrection(o, edge)) return;
  }
}

// Type 31: a command the owner enters sets one of the object's user
// parameters and is used up.
void FcCommandSetsParam(CHARA_DATA* o, const int32_t* p) {
  PLAYER_DATA* fighter = FcFighter(o);
  if (fighter == nullptr) return;
  int32_t number = p[1];
  if (Chara_TryCommands(FcOwner(o), &number, 1, -1) == nullptr) return;
  // A parameter index outside the table writes nothing.
  if (p[2] >= 0 && p[2] < static_cast<int32_t>(std::size(o->user_params))) o->user_params[p[2]] = p[3];
  fighter->input_history.ClearCommand();
}

// The homing target: the owner when asked (mode 2), else the object it
// holds, else the fighter that hit it, else the first active fighter of the
// other side.
CHARA_DATA* FcHomingTarget(CHARA_DATA* o, int32_t mode) {
  if (mode == 2) return FcOwner(o);
  if (o->capture_chara != nullptr) return o->capture_chara;
  if (Chara_IsMainPlayerObject(o->last_damage_chara) != 0) return o->last_damage_chara;
  for (PLAYER_DATA& f : BtlState().PlayerData) {
    if (f.exist != 0 && f.GetObjectKind() == 1 && Btl_GetActiveFighter(f.side) == &f && f.side != o->side) return &f;
  }
  return nullptr;
}

// The speeds a homing move sets, with its keep (0x2 x, 0x4 y) and clear
// (0x8) flags. False when the y motion is kept and nothing more is done.
bool FcHomingSpeeds(CHARA_DATA* o, int32_t vx, int32_t vy, int32_t flags) {
  int32_t* v = o->vec.words;
  if ((flags & 0x2) == 0) {
    v[kFcSpeedX] = vx;
    v[kFcAccelX] = 0;
  } else if ((flags & 0x8) != 0) {
    v[kFcSpeedX] = v[kFcAccelX] = v[kFcForceX] = 0;
  }
  if ((flags & 0x4) != 0) {
    if ((flags & 0x8) == 0) return false;
    v[kFcSpeedY] = v[kFcAccelY] = v[kFcForceY] = 0;
    return true;
  }
  v[kFcSpeedY] = vy;
  v[kFcAccelY] = 0;
  return true;
}

// The unit vector of (x, y) scaled by `length`, truncated per axis.
void FcToward(int32_t x, int32_t y, int32_t length, int32_t* out_x, int32_t* out_y) {
  float degrees = 0.0f;
  VecNormalizeAngle(x, y, &degrees, nullptr);
  const float rad = degrees * 0.017453292f;
  *out_x = static_cast<int32_t>(static_cast<float>(length) * std::cos(rad));
  *out_y = static_cast<int32_t>(static_cast<float>(length) * std::sin(rad));
}

// Type 34: the object steers at its target (mode 0, at speed p2) or makes
// for a point beside it (modes 1 and 2: within p3 of it the object lands on
// the point, else it covers the distance in p4 frames).
void Chara_HomingMove(CHARA_DATA* o, const int32_t* p) {
  const int32_t flags = p[5], mode = p[8];
  CHARA_DATA* t = FcHomingTarget(o, mode);
  if (t == nullptr) return;
  if (mode == 0) {
    int32_t vx = 0, vy = 0;
    FcToward((t->pos_x - o->pos_x) >> 2, (t->pos_y - o->pos_y - 4096) >> 2, p[2], &vx, &vy);
    if (!FcHomingSpeeds(o, vx, vy, flags)) return;
  } else {
    const int32_t ax = t->muki == 1 ? -p[1] : p[1];
    const int32_t dx = t->pos_x + ax * kFcUnit - o->pos_x;
    const int32_t dy = t->pos_y + p[2] * kFcUnit - o->pos_y;
    int32_t* v = o->vec.words;
    if (dx == 0 && dy == 0) {
      std::fill(v, v + 6, 0);
      return;
    }
    int32_t sx = 0, sy = 0;
    if (p[3] != 0) FcToward(dx >> 3, dy >> 3, p[3], &sx, &sy);
    const bool past_x = dx == 0 || std::abs(sx) > std::abs(dx);
    const bool past_y = dy == 0 || std::abs(sy) > std::abs(dy);
    if (p[3] != 0 && past_x && past_y) {
      FcHomingSpeeds(o, dx, dy, flags);
      return;
    }
    // Without a frame count the distance cannot be shared out: the motion
    // stays as it was.
    if (p[4] != 0) {
      if ((flags & 0x2) == 0) {
        v[kFcSpeedX] = dx / p[4];
        v[kFcAccelX] = 0;
      } else if ((flags & 0x8) != 0) {
        v[kFcSpeedX] = v[kFcAccelX] = v[kFcForceX] = 0;
      }
      if ((flags & 0x4) == 0) {
        v[kFcSpeedY] = dy / p[4];
        v[kFcAccelY] = 0;
      } else if ((flags & 0x8) != 0) {
        v[kFcSpeedY] = v[kFcAccelY] = v[kFcForceY] = 0;
      }
    }
  }
  if ((flags & 0x1) != 0 && t->pos_x != o->pos_x) Chara_SetFacingNow(o, t->pos_x < o->pos_x ? 1 : 0);
}

void FcContact(CHARA_DATA* o, const int32_t* p) {
  if (Chara_IsInBound(o)) return;
  CHARA_DATA* t = Btl_FindBoxTarget(o, p[2], p[3], 0, 1, 0);
  if (t == nullptr) return;
  if (p[3] == 0) FcLowerHitValue(t);
  FcRaiseContacts(t);
  FcBothStop(o, t, p[4]);
}

}  // namespace

int32_t FrameCmd_TriggerClass(int32_t type) {
  switch (type) {
    case 14:
    case 51:
      return kFrameCmdEveryPass;
    case 15:
    case 19:
    case 20:
      return 1;
    default:
      return 0;
  }
}

void Chara_GiveBackFireball(CHARA_DATA* object, int32_t code) {
  if (object == nullptr || code <= 0) return;
  code %= 100;
  uint8_t& count = FcOwner(object)->fireball_limit[code / 10];
  const int32_t take = code % 10;
  count = static_cast<uint8_t>(static_cast<int8_t>(count) <= take ? 0 : count - take);
}

bool Chara_CheckHitCondition(const CHARA_DATA* o, int32_t kind, int32_t flags) {
  if (o == nullptr || Chara_IsInBound(o) || BtlState().BtlStateWords.round_call_state == 2) return false;
  const PLAYER_DATA* fighter = FcFighter(o);
  if (fighter != nullptr && fighter->cmd_state.input_lock != 0) return false;
  const uint32_t word = o->hit_status;
  if (kind == 1 && (word & 0xF) == 0) return false;
  if (kind == 2 && (word & 0x2) == 0) return false;
  if (kind == 3 && (word & 0x5) == 0) return false;
  if ((flags & 0x1) != 0 && (word & kFcOtherOnGround) == 0) return false;
  if ((flags & 0x2) != 0 && (word & kFcOtherInAir) == 0) return false;
  return true;
}

const CBtlCmdRecord* Chara_TryCommands(CHARA_DATA* o, int32_t* numbers, int32_t count, int32_t start_flag) {
  if (o == nullptr || numbers == nullptr || count <= 0 || o->player == nullptr) return nullptr;
  PLAYER_DATA* fighter = FcFighter(o);
  if (fighter == nullptr || Btl_GetActiveFighter(o->side) == nullptr || fighter->cmd_table == nullptr) return nullptr;
  const CmdCheckTable& table = *fighter->cmd_table;
  const bool cpu = fighter->control_kind == 1;
  if (cpu) {
    // The computer tries its commands in a drawn order: each in turn takes
    // the k-th slot still free, counting on from the first.
    constexpr int32_t kMaxTried = 16;
    const int32_t n = std::min(count, kMaxTried);
    int32_t order[kMaxTried];
    bool used[kMaxTried] = {};
    for (int32_t i = 0; i < n; ++i) {
      int32_t k = MasterRandStep() % n % (n - i);
      int32_t slot = 0;
      for (;; ++slot) {
        if (used[slot]) continue;
        if (k == 0) break;
        --k;
      }
      used[slot] = true;
      order[slot] = numbers[i];
    }
    std::copy(order, order + n, numbers);
  }
  const int32_t window = CmdInputWindow(table.delay_kind);
  for (int32_t i = 0; i < count; ++i) {
    if (numbers[i] == 0) continue;
    for (const CBtlCmdRecord& record : table.records) {
      if (record.number != numbers[i]) continue;
      if (!cpu) {
        int32_t value = 0;
        const int32_t matched = record.input_check ? record.input_check(fighter, window, &value)
                                                   : CmdRecord_MatchInput(fighter, record, window, &value);
        if (matched < 0) break;
      }
      if (start_flag >= 0 && record.move_template.HasName()) {
        Chara_ReserveMove(o, record.move_template.name.c_str(), 0);
      }
      return &record;
    }
  }
  return nullptr;
}

bool FrameCmd_HitCondition(const CHARA_DATA* o, int32_t type, int32_t p2, int32_t p3) {
  const uint32_t word = o->hit_status;
  if (word == 0 || o->attack_active != 0) return false;
  if (p2 >= 100 && (word & kFcOtherDown) != 0) return false;
  if (type == 3 && (word & kFcSuperArmour) != 0) return false;
  const int32_t k = ((p2 % 100) + 100) % 100;
  const uint32_t mask = k < 8 ? (type == 3 ? kFcType3Masks[k] : kFcType38Masks[k]) : 0;
  if ((word & mask) == 0) return false;
  if (p3 == 0) return true;
  if (p3 == 1) return (word & kFcOtherOnGround) != 0;
  if (p3 == 2) return (word & kFcOtherInAir) != 0;
  return false;
}

bool Chara_CheckInputCondition(CHARA_DATA* o, int32_t direction, int32_t buttons, int32_t flags) {
  const bool being_hit = Chara_IsInBound(o);
  if (being_hit) {
    const CHARA_VECTOR_SET& k = o->vec_b;
    if (k.words[0] != 0 || k.words[1] != 0 || k.words[2] != 0 || k.words[3] != 0) return false;
  }
  const PLAYER_DATA* fighter = FcFighter(FcOwner(o));
  if (fighter == nullptr) return false;
  int32_t dir = 0;
  uint32_t held = 0;
  if (BtlState().BtlStateWords.round_call_state != 2 && fighter->cmd_state.input_lock == 0) {
    const uint32_t w0 = InputRecord_Word(fighter->input_a, 0);
    dir = static_cast<int32_t>(w0 >> 24);
    held = ((flags & 0x2) != 0 ? w0 : InputRecord_Word(fighter->input_a, 2)) & 0xFFFFFFu;
  }
  if (FcFighter(o) != nullptr && Chara_IsInBound(FcFighter(o))) {
    const bool air = FcFighter(o)->IsPosStateAir();
    if ((flags & 0x8) != 0 && air) return false;
    if ((flags & 0x10) != 0 && !air) return false;
  }
  if ((flags & 0x20) != 0 && o->hit_status == 0) return false;
  const bool invert = (flags & 0x1) != 0;
  if (direction != 255) {
    const bool match = FcDirectionMatches(direction, dir);
    if (match == invert) return false;
  }
  const uint32_t want = static_cast<uint32_t>(buttons) & 0xFFu;
  const uint32_t down = held & 0xFFu;
  if (buttons == 255) return true;
  if (invert) return (flags & 0x4) != 0 ? (down & want) == 0 : (down & want) != want;
  if (down == 0 && want != 0) return false;
  const bool single = want != 0 && (want & (want - 1)) == 0;
  if ((flags & 0x4) != 0 || single) return (down & want) != 0;
  return down == want;
}

CHARA_DATA* Btl_FindBoxTarget(CHARA_DATA* caller, int32_t own_kind, int32_t target_kind, int32_t side_filter,
                              int32_t passes, int32_t state_filter) {
  if (caller == nullptr) return nullptr;
  FcBoxes mine;
  FcCollectBoxes(caller, own_kind, &mine);
  if (mine.n == 0) return nullptr;
  const auto touches = [&](CHARA_DATA* c) {
    if (!FcCandidate(caller, c, side_filter)) return false;
    if (target_kind == 0 && !FcAttackBoxesCount(c, state_filter)) return false;
    FcBoxes theirs;
    FcCollectBoxes(c, target_kind, &theirs);
    for (int32_t i = 0; i < mine.n; ++i) {
      for (int32_t j = 0; j < theirs.n; ++j) {
        if (FcOverlap(mine.r[i], theirs.r[j])) return true;
      }
    }
    return false;
  };
  for (PLAYER_DATA& f : BtlState().PlayerData) {
    if (f.exist != 0 && touches(&f)) return &f;
  }
  if (passes == 2) {
    int32_t cursor = -1;
    while (PL_EFFECT* e = EffectList_Next(&cursor)) {
      if (touches(e)) return e;
    }
  }
  return nullptr;
}

int32_t Chara_ExecObjectCommand(CHARA_DATA* o, const Mrv6ConditionBlock& command) {
  if (o == nullptr) return 1;
  // p[1] to p[10] are the command's parameters P1 to P10.
  int32_t p[11] = {command.kind};
  for (int32_t i = 0; i < 10; ++i) p[i + 1] = command.params[i];
  switch (command.kind) {
    case 2:
      FcEraseOutOfBounds(o, p);
      break;
    case 3: {
      if (!FrameCmd_HitCondition(o, 3, p[2], p[3])) break;
      const ComboRecord* combo = o->side < 2 ? &Btl_GetComboRecord(o->side) : nullptr;
      if (p[6] != 0 && (combo == nullptr || combo->running == 0 || combo->hits < p[6])) break;
      if (p[7] != 0 && (combo == nullptr || combo->running == 0 || combo->damage[2] < p[7])) break;
      if (p[1] >= 10000) {
        FcStartPattern(o, p[1] - 10000);
      } else {
        FcJumpFrame(o, p[1]);
      }
      FcLandingReset(o);
      Chara_GiveBackFireball(o, p[4] % 100);
      break;
    }
    case 5: {
      // A knocked-out fighter's objects lose their burning or electric look.
      const PLAYER_DATA* fighter = FcFighter(o);
      if (fighter != nullptr && fighter->ko_state[0] != 0) {
        o->bound_eff_no = o->bound_eff_count = 0;
        BtlState().PcBoundEff.Select(o, 0);
      }
      break;
    }
    case 6:
    case 7: {
      if (!Chara_CheckInputCondition(o, p[1], p[2], p[4])) break;
      const int32_t target = p[3] + (p[5] != 0 ? o->anim.pattern : 0);
      if (command.kind == 6) {
        FcJumpFrame(o, target);
      } else if (p[8] == 0) {
        FcStartPattern(o, target);
      } else {
        Chara_EnterPattern(o);
      }
      break;
    }
    case 8: {
      const int32_t draw = MasterRandStep() % 512;
      if (!(p[2] > draw || p[2] >= 512)) break;
      if (p[3] == 0) {
        FcJumpFrame(o, p[1]);
      } else {
        const int32_t spread = p[4] > 0 ? MasterRandStep() % p[4] : 0;
        FcStartPattern(o, p[1] + spread);
      }
      break;
    }
    case 11: {
      CHARA_DATA* owner = FcOwner(o);
      if (!Chara_CheckHitCondition(owner, p[2], p[4])) break;
      int32_t number = p[1];
      Chara_TryCommands(owner, &number, 1, p[3]);
      break;
    }
    case 14:
      FcLock(o, p);
      break;
    case 15:
      FcCapture(o, p);
      break;
    case 17:
      if (o->hit_status != 0 && o->start_correct[4] >= p[2]) {
        FcLandingReset(o);
        if (p[3] < 100) Chara_GiveBackFireball(o, p[3]);
      }
      break;
    case 19:
      FcReflect(o, p);
      break;
    case 20:
      FcContact(o, p);
      break;
    case 26:
      FcSteer(o, p);
      break;
    case 29:
      FcScreenXLimit(o, p);
      break;
    case 31:
      FcCommandSetsParam(o, p);
      break;
    case 34:
      Chara_HomingMove(o, p);
      break;
    case 35: {
      CHARA_DATA* owner = FcOwner(o);
      if (!Chara_CheckHitCondition(owner, p[1] & 0xFF, (p[1] >> 8) & 0xFF)) break;
      int32_t numbers[4] = {p[2], p[3], p[4], p[5]};
      Chara_TryCommands(owner, numbers, 4, 0);
      break;
    }
    case 38: {
      if (!FrameCmd_HitCondition(o, 38, p[2], p[3])) break;
      CHARA_DATA* t = p[5] / 10 == 0 ? FcOwner(o) : o;
      // A parameter index outside the table writes nothing.
      if (p[4] < 0 || p[4] >= static_cast<int32_t>(std::size(t->user_params))) break;
      if (p[5] % 10 == 0) t->user_params[p[4]] = p[1];
      else if (p[5] % 10 == 1) t->user_params[p[4]] += p[1];
      break;
    }
    case 56:
      FcPull(o, p);
      break;
    case 70:
      FcKeepOnScreen(o, p);
      break;
    default:
      break;
  }
  return 1;
}

void Chara_RunFrameCommands(CHARA_DATA* object, int32_t trigger) {
  if (object == nullptr) return;
  for (size_t i = 0;; ++i) {
    const Mrv6Frame* f = object->frame;
    if (f == nullptr || i >= std::min<size_t>(f->condition_count, f->conditions.size())) return;
    const Mrv6ConditionBlock* c = f->conditions[i];
    if (c == nullptr) continue;
    const int32_t cls = FrameCmd_TriggerClass(c->kind);
    if (cls != kFrameCmdEveryPass && cls != trigger) continue;
    Chara_ExecObjectCommand(object, *c);
    // An object a command ended runs nothing more.
    if (object->IsExist() == 0) return;
  }
}

}  // namespace battle
