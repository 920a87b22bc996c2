#include "battle/std_call.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "battle/objects/battle_camera.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/hits/body_push.h"
#include "battle/hits/bound_effect_table.h"
#include "battle/hits/capture.h"
#include "battle/hits/chara_calls.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/combo_state.h"
#include "battle/frame_commands.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_gauge.h"
#include "battle/records/battle_random.h"
#include "battle/battle_fades.h"
#include "battle/sound_request_key.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "core/battle_setting.h"
#include "battle/battle_state.h"

namespace battle {

using namespace chardata;

namespace {

enum VecWord { kSpeedX = 0, kAccelX = 1, kSpeedY = 2, kAccelY = 3, kFurtherFirst = 4 };
constexpr int32_t kUnitsPerPixel = 128;
constexpr int32_t kPolarBurst = 30000;
constexpr int32_t kSlowMotionMask = 0xFFFF;
constexpr int16_t kFrontDrawPriority = 66;
constexpr float kTurnUnits = 10000.0f;
// A drawn sound number above this plays nothing (the lists stop at 254).
constexpr int32_t kLastStdCallSound = 254;
// Type 6 no 8 aims 32 pixels above the target's feet.
constexpr int32_t kAimAbove = 4096;
constexpr int32_t kLocalWords = 20, kLocalRow = 10;
// A type 9 call's character number that names no rival: it plays against anyone.
constexpr int32_t kAnyOpponent = 255;
// Type 6 no 15 restores the music to the whole of its stored volume.
constexpr int32_t kFullMusicPercent = 100;
// Type 6 no 14's search: the character's extra box 9 against the other
// side's fighters, then its effect objects.
constexpr int32_t kStdSearchOwnBox = 3, kStdSearchOtherSide = 0, kStdSearchObjectsToo = 2;

bool FacesLeft(const CHARA_DATA* c) { return c->muki != 0; }

// A turn that takes effect turns the followers that turn with the object;
// a quick one leaves no turn delay.
void Face(CHARA_DATA* c, int32_t dir, bool quick = false) {
  if (Chara_SetMuki(c, dir, quick) != 0) Chara_TurnFollowers(c);
}

// The battle's no-damage flag (the scripts' SetNoDamageFlag; held at 255
// once a finish runs): life and gauges of the calls stay as they are.
bool NoDamageMode() { return BtlResult_Get().gauge_freeze != 0; }

// The arcade's two special modes.
bool InSpecialMode() { return BtlSetting().arcade_variant[0] != 0 || BtlSetting().arcade_variant[1] != 0; }

CHARA_DATA* EnemyOf(CHARA_DATA* c) {
  CHARA_DATA* root = c->GetRoot();
  if (root->opponent != nullptr) return root->opponent;
  return Btl_GetActiveFighter(root->side == 0 ? 1 : 0);
}

// Type 11 and 111: a burst of objects of the character's own data.
void SpawnBurst(CHARA_DATA* c, const BtlStdCallRecord& call) {
  const int32_t* p = call.p;
  const int32_t count = p[5] != 0 ? p[5] : (p[4] != 0 ? p[4] : 1);
  for (int32_t i = 0; i < count; ++i) {
    BtlStdCallRecord spawn;
    spawn.type = call.type == 111 ? 101 : 1;
    spawn.no = call.no + (p[5] != 0 ? StdCall_RandBelow(p[4] > 0 ? p[4] : 1) : i);
    if (p[3] == kPolarBurst) {
      const int32_t radius = StdCall_RandBelow(std::max(p[2], 1));
      const float angle = static_cast<float>(StdCall_RandBelow(360)) * std::numbers::pi_v<float> / 180.0f;
      spawn.p[0] = p[0] + static_cast<int32_t>(std::sin(angle) * static_cast<float>(radius));
      spawn.p[1] = p[1] + static_cast<int32_t>(std::cos(angle) * static_cast<float>(radius));
    } else {
      spawn.p[0] = p[0] + StdCall_RandBelow(std::max(p[2], 1));
      spawn.p[1] = p[1] + StdCall_RandBelow(std::max(p[3], 1));
    }
    spawn.p[2] = p[6];
    spawn.p[3] = p[7];
    spawn.p[7] = p[8] + (p[9] != 0 ? StdCall_RandBelow(p[9]) : 0);
    spawn.p[8] = p[10];
    if (PlEffect_SpawnStdCall(spawn, c) == nullptr) return;  // the pool is full
  }
}

// Type 5: on the character's linked (captured) target.
void OnTarget(CHARA_DATA* c, const BtlStdCallRecord& call) {
  CHARA_DATA* target = c->capture_chara;
  if (target == nullptr) return;
  switch (call.no) {
    case 0:
      BtlState().PcBoundEff.Select(target, call.p[0]);
      break;
    case 1:
      StdCall_DamageTarget(BtlState(), c, target, call.p, NoDamageMode());
      if (call.p[3] != 0) Btl_RequestSound(c, kBtlSoundNormalList, call.p[3], kSoundRequestStdCall);
      break;
    case 2:
      Face(target, -1);
      break;
    case 3:
      if (!NoDamageMode()) StdCall_ChangeTargetGauge(target, call.p[0]);
      break;
    default:
      break;
  }
}

void SetFacing(CHARA_DATA* c, CHARA_DATA* k, const int32_t* p) {
  switch (p[0]) {
    case 0:
      Face(c, -1);
      break;
    case 1: {
      const CHARA_DATA* enemy = EnemyOf(c);
      if (enemy == nullptr) break;
      const int32_t ahead = p[2] * 256 * (FacesLeft(enemy) ? -1 : 1);
      const int32_t ex = enemy->pos_x + ahead;
      if (ex > c->pos_x) Face(c, 0);
      if (ex < c->pos_x) Face(c, 1);
      break;
    }
    case 2:
    case 3: {
      // Turned round by the stick held back (2: 1, 4 or 7) or forwards (3:
      // 3, 6 or 9); the captured target turns with it unless p1 says not.
      const uint32_t dir = InputRecord_Word(c->input_a, 0) >> 24;
      const bool turn = p[0] == 2 ? dir == 1 || dir == 4 || dir == 7 : dir == 3 || dir == 6 || dir == 9;
      if (!turn) break;
      Face(c, -1);
      if (p[1] == 0 && c->capture_chara != nullptr) Face(c->capture_chara, -1);
      break;
    }
    case 4:
      Face(c, 0);
      break;
    case 5:
      Face(c, 1);
      break;
    case 6:
      Face(c, (MasterRandStep() & 1) == 0 ? 0 : 1);
      break;
    case 7:
      Chara_SetMuki(c, k->muki, false);
      break;
    default:
      break;
  }
}

// A value in [lo, hi): lo plus a draw below the span.
int32_t RandRange(int32_t lo, int32_t hi) { return lo + StdCall_RandBelow(hi - lo); }

void SetVelocity(CHARA_DATA* c, CHARA_DATA* k, const int32_t* p) {
  int32_t* v = c->vec.words;
  switch (p[11]) {
    case 0: {
      int32_t speed = RandRange(p[0], p[1]);
      int32_t accel = RandRange(p[2], p[3]);
      if (p[4] != 0) {
        v[kSpeedY] = speed;
        v[kAccelY] = accel;
      } else {
        if (FacesLeft(c)) {
          speed = -speed;
          accel = -accel;
        }
        v[kSpeedX] = speed;
        v[kAccelX] = accel;
      }
      break;
    }
    case 1: {
      const int32_t speed = p[0] + StdCall_RandBelow(p[1]);
      float turn = static_cast<float>(p[3] + StdCall_RandBelow(p[4])) / kTurnUnits;
      if (FacesLeft(c)) turn = -turn;
      const float rad = turn * 2.0f * std::numbers::pi_v<float>;
      const float s = std::sin(rad), co = std::cos(rad);
      float accel = static_cast<float>(p[2]);
      if (p[5] == 1) accel = p[2] != 0 ? -static_cast<float>(speed) / static_cast<float>(p[2]) : static_cast<float>(speed);
      v[kSpeedX] = static_cast<int32_t>(static_cast<float>(speed) * s);
      v[kSpeedY] = static_cast<int32_t>(-static_cast<float>(speed) * co);
      v[kAccelX] = static_cast<int32_t>(accel * s);
      v[kAccelY] = static_cast<int32_t>(-accel * co);
      break;
    }
    case 2: {
      const int32_t frames = p[0];
      if (frames <= 1 || p[1] <= 0) break;
      const int32_t half = frames / 2;
      const int32_t t = frames % 2 == 0 ? (frames + 1) * half : half * (frames + 2);
      v[kSpeedX] = (k->pos_x - c->pos_x) / frames;
      v[kAccelX] = 0;
      v[kAccelY] = p[1];
      v[kSpeedY] = (k->pos_y + p[2] * kUnitsPerPixel - t * p[1] - c->pos_y) / frames;
      break;
    }
    default:
      break;
  }
}

// Type 6 no 16: speed at an angle in degrees, or towards a point.
void SetAngleVelocity(CHARA_DATA* c, const int32_t* p) {
  int32_t* v = c->vec.words;
  if (p[11] == 0) {
    int32_t angle = p[0] + (p[1] != 0 ? StdCall_RandBelow(p[1]) : 0);
    const int32_t speed = p[2] + (p[3] != 0 ? StdCall_RandBelow(p[3] + 1) : 0);
    angle %= 360;
    if (FacesLeft(c)) {
      angle = 180 - angle;
      if (angle < 0) angle += 360;
    }
    const float rad = static_cast<float>(angle) * std::numbers::pi_v<float> / 180.0f;
    v[kSpeedX] = static_cast<int32_t>(std::cos(rad) * static_cast<float>(speed));
    v[kSpeedY] = static_cast<int32_t>(std::sin(rad) * static_cast<float>(speed));
  } else if (p[11] == 1) {
    const int32_t dx = BtlState().BtlCamera.display.x + p[0] * kUnitsPerPixel - c->pos_x;
    const int32_t dy = BtlState().BtlCamera.display.y + p[1] * kUnitsPerPixel - c->pos_y;
    const int32_t div = p[2] > 1 ? p[2] : 1;
    v[kSpeedX] = dx / div;
    v[kSpeedY] = dy / div;
    v[kAccelX] = v[kAccelY] = 0;
  }
}

// Type 6 no 12: placing the character.
void SetPosition(CHARA_DATA* c, CHARA_DATA* k, const int32_t* p) {
  switch (p[11]) {
    case 1: {
      Btl_ResetCamera();
      int32_t x = p[0] * kUnitsPerPixel;
      if ((p[2] & 1) != 0 && FacesLeft(k)) x = -x;
      c->pos_x = x;
      c->pos_y = p[1] * kUnitsPerPixel;
      break;
    }
    case 2: {
      const CHARA_DATA* from = c->parent != nullptr ? c->parent : k;
      c->pos_x = from->pos_x + p[0] * kUnitsPerPixel * (FacesLeft(from) ? -1 : 1);
      c->pos_y = from->pos_y + p[1] * kUnitsPerPixel;
      break;
    }
    case 3: {
      const int32_t edge = Btl_GetStageHalfWidth();
      c->pos_x = std::clamp(c->pos_x, -edge, edge);
      break;
    }
    case 0: {
      const bool keep_x = (p[4] & 0x4) != 0, keep_y = (p[4] & 0x8) != 0;
      // With p10 every horizontal move stops at the first body in its way,
      // tried at the height the mover has once the step's vertical part is
      // done (its own when its y stays).
      const auto move_x = [&](const CHARA_DATA* m, int32_t from, int32_t to, int32_t step_y) {
        return p[10] != 0 ? Chara_StopAtBodies(BtlState(), m, from, to, keep_y ? m->pos_y : step_y) : to;
      };
      if ((p[4] & 0x2) != 0) {
        if (!keep_x) k->pos_x = move_x(k, k->pos_x, c->pos_x, c->pos_y);
        if (!keep_y) k->pos_y = c->pos_y;
        break;
      }
      CHARA_DATA* mover = p[3] == 1 ? c : k;
      const int32_t d = p[0] * kUnitsPerPixel * ((p[4] & 0x10) == 0 && FacesLeft(mover) ? -1 : 1);
      int32_t x = mover->pos_x, y = mover->pos_y;
      if ((p[4] & 0x1) != 0) {
        if (const CHARA_DATA* enemy = EnemyOf(mover)) {
          y = 0;
          x = move_x(mover, x, enemy->pos_x, y);
        }
        y += p[1] * kUnitsPerPixel;
        x = move_x(mover, x, x + d, y);
      } else if (p[2] != 0) {
        y = p[1] * kUnitsPerPixel;
        x = move_x(mover, x, BtlState().BtlCamera.display.x - d, y);
      } else {
        y += p[1] * kUnitsPerPixel;
        x = move_x(mover, x, x + d, y);
      }
      if (!keep_x) mover->pos_x = x;
      if (!keep_y) mover->pos_y = y;
      break;
    }
    default:
      break;
  }
}

// Types 19 and 112: the side's combo damage scaling.
void ScaleCombo(int32_t side, const int32_t* p) {
  if (side < 0 || side > 1) return;
  ComboRecord& rec = Btl_GetComboRecord(side);
  if (rec.combo_point < 1) rec.combo_point = 100;
  if (p[0] == 0) return;
  if (p[1] == 1) {
    rec.combo_point = rec.combo_point * p[0] / 100;
  } else if (p[1] == 2) {
    rec.combo_point -= p[0];
  } else {
    rec.combo_point = std::min(rec.combo_point, p[0]);
  }
  rec.combo_point = std::max(rec.combo_point, 1);
  rec.last_combo_point = p[0];
}

// A frame's box slots past the hurt boxes (9 on) also serve as points, each
// read at its box's first corner (the tools write a point as a box of no
// size). Point k is box slot k; null when the frame holds no box there.
constexpr int32_t kFirstPointBox = 9;
// Type 14's hold points are 18 to 22 (17 + p4 for p4 of 1 to 5).
constexpr int32_t kHoldPointBox = 17;
const Mrv6HitRect* FramePoint(const Mrv6Frame* frame, int32_t k) {
  if (frame == nullptr || k < 0) return nullptr;
  const size_t slots = std::min<size_t>(frame->body_count, frame->body_rects.size());
  return static_cast<size_t>(k) < slots ? frame->body_rects[static_cast<size_t>(k)] : nullptr;
}

// Type 14: the captured target takes the character's hold pose, pivoting
// about the point 17 + p4 that the pose's frame carries (none: (0, 0)).
void PlaceCaptured(CHARA_DATA* c, const BtlStdCallRecord& call) {
  const int32_t* p = call.p;
  CHARA_DATA* target = c->GetRoot()->capture_chara != nullptr ? c->GetRoot()->capture_chara : c->capture_chara;
  if (target == nullptr) return;
  const bool release = (p[3] & 1) != 0;
  const auto face_away = [&](bool quick) { Face(target, c->muki != 0 ? 0 : 1, quick); };
  face_away(true);
  Chara_SetPattern(target, call.no, release ? 0 : p[5]);
  if ((p[3] & 0x10) == 0) {
    int32_t mx = 0, my = 0;
    if (!release && p[4] >= 1 && p[4] <= 5) {
      if (const Mrv6HitRect* point = FramePoint(target->anim.GetFrame(call.no, p[5]), kHoldPointBox + p[4])) {
        mx = point->left;
        my = point->top;
      }
    }
    const int32_t rotation = p[2] % 10000;
    if ((rotation & 0x4000) == 0) target->angle = rotation;
    target->rot_cx = mx;
    target->rot_cy = my;
    face_away(false);
    const int32_t c_dir = FacesLeft(c) ? -1 : 1, t_dir = FacesLeft(target) ? -1 : 1;
    if ((p[6] & 1) != 0) {
      // The character moves so that the target, staying where it stands, is
      // p0 pixels ahead of it (the pose's point mx in the target's facing)
      // and p1 + my below; the target then hangs where it stood (a
      // character kept off the floor's underside leaves it that much higher
      // over it).
      const int32_t tx = target->pos_x + target->ofs_x, ty = target->pos_y + target->ofs_y;
      c->pos_x = tx - (p[0] * c_dir + mx * t_dir) * kUnitsPerPixel;
      c->pos_y = std::min(ty - (p[1] + my) * kUnitsPerPixel, 0);
      target->ofs_x = c->pos_x;
      target->ofs_y = c->pos_y;
      target->pos_x = tx - c->pos_x;
      target->pos_y = ty - c->pos_y;
    } else {
      target->ofs_x = c->pos_x;
      target->ofs_y = c->pos_y;
      target->pos_x = (p[0] * c_dir - mx * t_dir) * kUnitsPerPixel;
      target->pos_y = (p[1] - my) * kUnitsPerPixel;
    }
  }
  if (release) {
    ReactionParams record;
    record.vector = p[4];
    record.time = 0;
    Throw_Release(c, target, record, 1);
  }
}

// Type 6 no 117: the character heads for a point that the current frame of
// one of K's objects carries (the first such object in the effect list),
// covering the distance in p1 frames. The further motion words follow the
// velocities they shadow.
void TowardsObjectPoint(CHARA_DATA* c, CHARA_DATA* k, const int32_t* p) {
  const int32_t slot = p[0] + kFirstPointBox;
  int32_t cursor = -1;
  for (PL_EFFECT* o = EffectList_Next(&cursor); o != nullptr; o = EffectList_Next(&cursor)) {
    if (o->exist == 0 || o->GetRoot() != k) continue;
    const Mrv6HitRect* point = FramePoint(o->anim.GetFrame(-1, -1), slot);
    if (point == nullptr) continue;
    const HitRect at = Chara_ToWorldRect(o, Mrv6HitRect{point->left, point->top, point->left, point->top, 0});
    const int32_t dx = at.left - (c->pos_x + c->ofs_x), dy = at.top - (c->pos_y + c->ofs_y);
    const int32_t frames = p[1] != 0 ? p[1] : 1;
    int32_t* v = c->vec.words;
    if ((p[4] & 1) == 0) v[kSpeedX] = v[kFurtherFirst] = dx / frames;
    if ((p[4] & 2) == 0) v[kSpeedY] = v[kFurtherFirst + 1] = dy / frames;
    if ((p[4] & 4) != 0) {
      // A fraction of a turn from straight up, clockwise (y grows downwards),
      // as type 116 reads the rotation.
      float turn = std::atan2(static_cast<float>(dx), static_cast<float>(-dy)) / (2.0f * std::numbers::pi_v<float>);
      if (turn < 0.0f) turn += 1.0f;
      // Rounded: a quarter turn is 2,500 even where the float falls short.
      c->angle = static_cast<int32_t>(std::lround(turn * kTurnUnits)) % static_cast<int32_t>(kTurnUnits);
    }
    return;
  }
}

// Type 6 no 301: a camera focus on a point beside the character.
void FocusNear(CHARA_DATA* c, const int32_t* p) {
  BtlFocusRequest r;
  r.slot = 0;
  if (p[6] == 0) {
    r.x = c->pos_x + p[0] * kUnitsPerPixel;
    r.y = c->pos_y + p[1] * kUnitsPerPixel;
    r.zoom = static_cast<float>(p[5]) / kTurnUnits;
  }
  r.in_frames = p[2];
  r.in_kind = p[3];
  r.out_kind = p[4];
  CBtlCamera_Element::SetFocus(&BtlState().BtlCamera, r);
}

// Type 6 no 8: a push towards K's opponent (or the other side's first live
// fighter), aimed 32 pixels above its feet.
void AimAtOpponent(CHARA_DATA* c, CHARA_DATA* k, const int32_t* p) {
  CHARA_DATA* target = k->opponent;
  if (target == nullptr || target->GetObjectKind() != 1 || target->IsExist() == 0) {
    target = Btl_GetActiveFighter(k->side == 0 ? 1 : 0);
  }
  if (target == nullptr || target->IsExist() == 0) return;
  const float dx = static_cast<float>(target->pos_x + target->ofs_x) - static_cast<float>(c->pos_x + c->ofs_x);
  const float dy =
      static_cast<float>(target->pos_y + target->ofs_y - kAimAbove) - static_cast<float>(c->pos_y + c->ofs_y);
  const float angle = std::atan2(dy, dx);
  int32_t* v = c->vec.words;
  v[kSpeedX] += static_cast<int32_t>(static_cast<float>(p[1]) * std::cos(angle));
  v[kSpeedY] += static_cast<int32_t>(static_cast<float>(p[1]) * std::sin(angle));
  v[kAccelX] = v[kAccelY] = 0;
  if (p[2] != 0) Chara_SetPattern(c, -1, c->anim.frame);
}

// Type 6 no 105: a local word of the fighter playing for a side.
void SetSideLocal(CHARA_DATA* c, CHARA_DATA* k, const int32_t* p) {
  const bool by_owner = p[2] / 10 == 0 && c->root != nullptr;
  PLAYER_DATA* fighter = Btl_GetActiveFighter(by_owner ? k->side : c->side);
  if (fighter == nullptr || p[0] < 0 || p[0] >= kLocalWords) return;
  int32_t& word = p[0] < kLocalRow ? fighter->work_list_a[p[0]] : fighter->work_list_b[p[0] - kLocalRow];
  // Wrapping, as the scripts' AddLP adds.
  if (p[2] % 10 == 0) word = p[1];
  else if (p[2] % 10 == 1) word = static_cast<int32_t>(static_cast<uint32_t>(word) + static_cast<uint32_t>(p[1]));
}

// Type 6 no 300: the camera shift the battle camera frames the character
// by: x (p10 bit 0, mirrored for a character facing left unless bit 2) and
// y (bit 1), set (p11 0) or added (p11 1).
void ShiftCamera(CHARA_DATA* c, const int32_t* p) {
  const auto put = [&](int32_t* word, int32_t value) {
    if (p[11] == 0) *word = value;
    else if (p[11] == 1) *word = static_cast<int32_t>(static_cast<uint32_t>(*word) + static_cast<uint32_t>(value));
  };
  if ((p[10] & 1) != 0) {
    const bool mirror = FacesLeft(c) && (p[10] & 4) == 0;
    put(&c->cam_shift_x, mirror ? -p[0] : p[0]);
  }
  if ((p[10] & 2) != 0) put(&c->cam_shift_y, p[1]);
}

// Type 6 no 111: p0 = 0 sets the motion aside (and with p1 stops it; with
// p2 and the character not moving forwards nor falling, the set-aside fall
// becomes p2); p0 = 1 puts it back.
void SetMotionAside(CHARA_DATA* c, const int32_t* p) {
  int32_t* v = c->vec.words;
  if (p[0] == 0) {
    c->vec_saved = c->vec;
    if (p[1] != 0) c->vec = CHARA_VECTOR_SET{};
    if (p[2] != 0 && v[kSpeedX] < 1 && v[kAccelY] < 1) c->vec_saved.words[kAccelY] = p[2];
  } else if (p[0] == 1) {
    c->vec = c->vec_saved;
  }
}

// Type 6 no 115: the motion goes to the brake record, which slows the x
// speed to nothing over p0 frames; the character's own x motion stops.
void Brake(CHARA_DATA* c, const int32_t* p) {
  int32_t* v = c->vec.words;
  const int32_t frames = p[0] != 0 ? p[0] : 1;
  c->vec_brake = c->vec;
  c->vec_brake.words[kAccelX] = -(v[kSpeedX] / frames);
  c->vec_brake.words[kAccelY] = 0;
  c->brake_counts[0] = c->brake_counts[1] = 0;
  v[kSpeedX] = 0;
  v[kAccelX] = 0;
  v[kFurtherFirst] = 0;
}

// Type 6 no 14: whoever the character's extra box 9 touches (box kind p0
// of fighters, then of effect objects, on the other side) has its life
// changed by p1 (within 0 and its maximum) and p2 added to its gauge; not
// while the battle holds damage off.
void ChangeTouchedLife(CHARA_DATA* c, const int32_t* p) {
  if (BtlResult_Get().gauge_freeze != 0) return;
  CHARA_DATA* t = Btl_FindBoxTarget(c, kStdSearchOwnBox, p[0], kStdSearchOtherSide, kStdSearchObjectsToo, 0);
  if (t == nullptr) return;
  if (p[1] != 0) {
    const CHARA_STATUS* s = t->GetStatus();
    const int64_t top = s != nullptr ? std::max(CharaStatus_GetLifeTotal(s), 0) : INT32_MAX;
    t->hp = static_cast<int32_t>(std::clamp<int64_t>(int64_t{t->hp} + p[1], 0, top));
  }
  if (p[2] != 0 && p[2] != INT32_MIN) Chara_AddSpGauge(t, p[2] < 0 ? -p[2] : p[2], p[2] < 0, 0);
}

void General(CHARA_DATA* c, const BtlStdCallRecord& call) {
  const int32_t* p = call.p;
  CHARA_DATA* k = c->GetRoot();
  int32_t* v = c->vec.words;
  switch (call.no) {
    case 1:
      if ((p[10] & 1) != 0) CBtlCamera_Element::ClearQuakes(&BtlState().BtlCamera);
      if (p[0] != 0) CBtlCamera_Element::SetQuake(&BtlState().BtlCamera, p[0], p[4], p[5]);
      if ((p[3] & kSlowMotionMask) != 0) SlowMotionList_ApplyEffect(p[3] & kSlowMotionMask);
      break;
    case 2:
      c->std_bytes[0] = static_cast<uint8_t>(p[0]);
      c->std_bytes[1] = static_cast<uint8_t>(p[1]);
      break;
    case 4:
      if (!InSpecialMode() && k->obj_flag_byte == 0) StdCall_HealOwner(k, p[0], p[1]);
      break;
    case 5:
      SetFacing(c, k, p);
      break;
    case 6:
      SetVelocity(c, k, p);
      break;
    case 8:
      AimAtOpponent(c, k, p);
      break;
    case 9:
      k->display_switch = p[0] != 0 ? 1 : 0;
      break;
    case 11:
      if (k->GetObjectKind() == 1 && p[1] != 0) Btl_SetStopTimeAll(&BtlState().StopTimeList, static_cast<uint32_t>(std::max(p[0], 0)));
      break;
    case 12:
      SetPosition(c, k, p);
      break;
    case 14:
      ChangeTouchedLife(c, p);
      break;
    case 15:
      // The music muted, or back to the volume the options left it at: a
      // fade of no frames, which the battle keeps as it keeps the scripts'.
      BtlState().sound_fades.Start(kBtlFadeMusic, p[0] != 0 ? kFullMusicPercent : 0, 0);
      break;
    case 16:
      SetAngleVelocity(c, p);
      break;
    case 19:
      ScaleCombo(k->side, p);
      break;
    case 112:
      ScaleCombo(c->side, p);
      break;
    case 21:
      CBtlCamera_Element::Snap(&BtlState().BtlCamera);
      break;
    case 22: {
      const int32_t value = p[0] + (p[1] != 0 ? MasterRandDraw(p[1]) : 0);
      const float scale = static_cast<float>(value) / kTurnUnits;
      if (p[5] == 0 || p[5] == 2) c->scale_x = scale;
      if (p[5] == 1 || p[5] == 2) c->scale_y = scale;
      if (p[5] == 10) c->angle = value;
      break;
    }
    case 102:
      c->byte_counter = static_cast<uint8_t>(c->byte_counter + (p[0] & 0xFF));
      break;
    case 103:
      c->byte_counter = static_cast<uint8_t>(std::max(0, c->byte_counter - (p[0] & 0xFF)));
      break;
    case 105:
      SetSideLocal(c, k, p);
      break;
    case 106:
      if (p[1] == 1) c->object_flags |= static_cast<uint32_t>(p[0]);
      if (p[1] == 0 || p[1] == 2) c->object_flags &= ~static_cast<uint32_t>(p[0]);
      break;
    case 111:
      SetMotionAside(c, p);
      break;
    case 115:
      Brake(c, p);
      break;
    case 117:
      TowardsObjectPoint(c, k, p);
      break;
    case 116: {
      float turn = static_cast<float>(c->angle) / kTurnUnits;
      if (FacesLeft(c)) turn = 1.0f - turn;
      const float rad = turn * 2.0f * std::numbers::pi_v<float>;
      v[kSpeedX] = static_cast<int32_t>(static_cast<float>(p[0]) * std::sin(rad));
      v[kSpeedY] = static_cast<int32_t>(-static_cast<float>(p[0]) * std::cos(rad));
      break;
    }
    case 153:
      c->draw_prio = kFrontDrawPriority;
      break;
    case 252:
      // The pair member's state byte, which the pair switch keeps too.
      if (k->GetObjectKind() == 1) static_cast<PLAYER_DATA*>(k)->pair_state = static_cast<uint8_t>(p[0]);
      break;
    case 254:
    case 255: {
      // As the scripts' SetRoundStart and SetRoundEnd: the owning fighter's
      // round-flow bit, which the round start and the finish wait on.
      PLAYER_DATA* owner = c->player != nullptr ? c->player : (c->owner != nullptr ? c->owner->player : nullptr);
      if (owner != nullptr) owner->round_move_flags |= call.no == 254 ? kRoundMoveEntranceDone : kRoundMoveResultDone;
      break;
    }
    case 300:
      ShiftCamera(c, p);
      break;
    case 301:
      FocusNear(c, p);
      break;
    case 302:
      BtlState().BtlStateWords.std_switch = p[0] != 0 ? 1 : 0;
      break;
    case 310:
      if (c->object_no >= kObjectKindFirstEffect) {
        PlEffect_SetObjectFlags(c, static_cast<uint32_t>(p[3]) << 16 | (static_cast<uint32_t>(p[2]) & 0xFFFFu));
      }
      break;
    case 311:
      if (c->object_no >= kObjectKindFirstEffect) {
        PlEffect_ClearObjectFlags(c, static_cast<uint32_t>(p[3]) << 16 | (static_cast<uint32_t>(p[2]) & 0xFFFFu));
      }
      break;
    case 1100:
      if (p[0] == 0) {
        v[kSpeedX] = -v[kSpeedX];
        v[kAccelX] = -v[kAccelX];
      } else if (p[0] == 1) {
        v[kSpeedY] = -v[kSpeedY];
        v[kAccelY] = -v[kAccelY];
      }
      break;
    default:
      break;
  }
}

// Whether the other side's active fighter is in the fight and plays
// character number `chara_no` (a voice line meant for one rival).
bool OpponentPlays(const CHARA_DATA* c, int32_t chara_no) {
  if (c->side != 0 && c->side != 1) return false;
  const int32_t other = c->side == 0 ? 1 : 0;
  const PLAYER_DATA* fighter = Btl_GetActiveFighter(other);
  return fighter != nullptr && !Chara_IsOut(fighter) && BtlState().BtlPcInfo[other].chara_no == chara_no;
}

// Type 9: a sound of "normal_se" (no 0 and 2) or of the character's own
// list (1 and 3), keyed by the character's move and frame so that a
// re-simulated frame does not start it twice. A frozen character (its
// capture byte set) asks for nothing, and a fast-forwarded battle plays no
// list sounds. The draws happen whether or not anything then plays: the
// battle's random generator must advance the same with or without sound.
void Sound(const CHARA_DATA* c, const BtlStdCallRecord& call) {
  if (BtlState().StdCallSoundLatch != 0 || c->obj_flag_byte != 0) return;
  const int32_t* p = call.p;
  int32_t number = -1;
  if (call.no == 0 || call.no == 1) {
    if (BtlState().BtlProc.fast_forward != 0) return;
    if (p[6] != 0 && p[5] != kAnyOpponent && !OpponentPlays(c, p[5])) return;
    if (p[1] != 0 && StdCall_Rand512() > p[1]) return;
    if (p[6] == 2) BtlState().StdCallSoundLatch = 1;
    number = p[0];
    if (p[2] > 0) number += StdCall_RandBelow(p[2]);
  } else if (call.no == 2 || call.no == 3) {
    int32_t candidates[5];
    int32_t n = 0;
    for (int i = 0; i < 5; ++i)
      if (p[i] != -1) candidates[n++] = p[i];
    if (n == 0) return;
    number = candidates[StdCall_RandBelow(n)];
    if (number > kLastStdCallSound) return;
  } else {
    return;
  }
  const bool own_list = call.no == 1 || call.no == 3;
  Btl_RequestSound(c, own_list ? c->player_no : kBtlSoundNormalList, number, kSoundRequestStdCall);
}

}  // namespace

int32_t StdCall_RandBelow(int32_t n) {
  const int32_t raw = MasterRandStep();
  return n > 0 ? raw % n : 0;
}

int32_t StdCall_Rand512() { return MasterRandStep() & 511; }

int32_t PlEffect_RunStdCall(CHARA_DATA* object, const BtlStdCallRecord* call) {
  if (object == nullptr || call == nullptr) return 0;
  switch (call->type) {
    case 1:
    case 101:
    case 8:
    case 108:
      PlEffect_SpawnStdCall(*call, object);
      return 1;
    case 5:
      OnTarget(object, *call);
      return 1;
    case 6:
      General(object, *call);
      return 1;
    case 9:
      Sound(object, *call);
      return 1;
    case 11:
    case 111:
      SpawnBurst(object, *call);
      return 1;
    case 14:
      PlaceCaptured(object, *call);
      return 1;
    default:
      return 0;
  }
}

void Throw_Release(CHARA_DATA* thrower, CHARA_DATA* target, ReactionParams record, int32_t swap_mode) {
  if (target == nullptr) return;
  target->pos_x += target->ofs_x;
  target->pos_y += target->ofs_y;
  target->ofs_x = target->ofs_y = 0;
  target->pos_y = std::min(target->pos_y, 0);
  Capture_Release(record, thrower, target);
  record.facing = FacesLeft(target) ? 0 : 1;
  Hit_ApplyVector(record, target);
  // The reaction the target takes over starts on the vector's pattern.
  CHARA_STATUS_REC& pending = target->capture_rec;
  const BTLVECTORSTEP* first = BtlVectorTable() != nullptr ? BtlVectorTable()->GetStep(record.vector, 0) : nullptr;
  if (first != nullptr) {
    pending.words[CHARA_STATUS_REC::kPattern] =
        first->hit_pattern != 0 ? first->hit_pattern : target->FindPatternIndex(first->hit_pattern_name.c_str(), -1);
  }
  pending.words[CHARA_STATUS_REC::kGuardMarker] = 0;
  pending.words[CHARA_STATUS_REC::kPending] = 1;
  // The facing tie-break order follows the throw: the thrower takes the
  // side it faces away from (swap mode 1; any other nonzero mode the other).
  if (swap_mode != 0 && thrower != nullptr && thrower->GetObjectKind() == 1 && thrower->object_no == 0 &&
      target->GetObjectKind() == 1 && target->object_no == 0) {
    const int32_t mine = Btl_GetPositionBuffer(0, thrower->player_no);
    const int32_t theirs = Btl_GetPositionBuffer(0, target->player_no);
    if (mine >= 0 && theirs >= 0) {
      const bool swap = FacesLeft(thrower) ? mine < theirs : mine > theirs;
      if (swap == (swap_mode == 1)) Btl_SwapPositionOrder(thrower->player_no, target->player_no);
    }
  }
  UpdateList_AddChara(target, true);
}

void Chara_QueueStdCall9(CHARA_DATA* object) {
  if (object != nullptr) object->ko_cry_queued = 1;
}

void Chara_RunFrameStdCalls(CHARA_DATA* object) {
  if (object == nullptr || BtlState().BtlHoldWords.pause_state != 0) return;
  if (object->ko_cry_queued != 0) {
    object->ko_cry_queued = 0;
    BtlState().StdCallSoundLatch = 0;
    BtlStdCallRecord cry;
    cry.type = 9;
    cry.no = 1;
    cry.p[0] = kKoCheckSound;
    PlEffect_RunStdCall(object, &cry);
  }
  if (object->work_byte_6 == 0 || object->obj_flag_byte != 0) return;
  // A fighter that entered its frame as the battle was held keeps the
  // frame's calls for the first frame after the hold: they run once.
  if (object->GetObjectKind() == 1 && Btl_GetHoldKind() != 0) return;
  BtlState().StdCallSoundLatch = 0;
  for (size_t i = 0;; ++i) {
    const Mrv6Frame* frame = object->CurrentFrame();
    if (frame == nullptr || i >= frame->effects.size()) break;
    const Mrv6EffectBlock* block = frame->effects[i];
    if (block == nullptr) continue;
    BtlStdCallRecord call;
    call.type = block->kind;
    call.no = block->number;
    std::copy(std::begin(block->params), std::end(block->params), call.p);
    PlEffect_RunStdCall(object, &call);
  }
  object->work_byte_6 = 0;
}

}  // namespace battle
