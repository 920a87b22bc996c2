// The effect table's camera and stage requests: supers zoom onto a point,
// keep the focus while an animation plays, shake the screen, let the camera
// leave the stage, shift one character's framing or ask where the camera
// stands; a few recolour the stage or change its drawing order. Each is a
// thin request to the battle camera or the stage's colour words; what they
// do with it is theirs.
#include <algorithm>

#include "battle/objects/battle_camera.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/cutin_blackout.h"
#include "battle/objects/script_records.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// Which of the three cameras a `flags` word names (2 is tested first).
constexpr int32_t _GetPos_TrueCamera = 1, _GetPos_ViewCamera = 2, _GetPos_DispCamera = 4;
// What is done to the answer.
constexpr int32_t _GetPos_Offset = 256, _GetPos_TypeWall = 512, _GetPos_TypeScreen = 1024, _GetPos_NoMuki = 2048,
                  _GetPos_ToolOffset = 4096;
// CameraShift_Set: mirror x for a character facing left.
constexpr int32_t kShiftMirror = 4;
// The `time` array holds the frames in, held and out, in that order.
constexpr int32_t kFocusTimes = 3;

// Returns a reference into the live battle state, not a copy. The smoothed camera is the fallback,
// so flags 0 and `_GetPos_TrueCamera` give the same answer, while 6 (view and display together)
// gives the view camera.
const CBtlCamera_Element& ChosenCamera(int32_t flags) {
  const CBtlCamera& camera = BtlState().BtlCamera;
  if ((flags & _GetPos_ViewCamera) != 0) return camera.view;
  if ((flags & _GetPos_DispCamera) != 0) return camera.display;
  return camera.smoothed;
}

// The answer's values relative to the character (x mirrored when it faces
// left), then in pixels; the rectangle's ends are not swapped.
void ApplyResultFlags(const CHARA_DATA& c, int32_t flags, std::initializer_list<int32_t*> xs,
                      std::initializer_list<int32_t*> ys) {
  // The tool offset implies the other two flags. `flags` is a by-value copy, so the caller's word
  // does not change.
  if ((flags & _GetPos_ToolOffset) != 0) flags |= _GetPos_Offset | _GetPos_NoMuki;
  if ((flags & _GetPos_Offset) != 0) {
    // The x values are negated only when `_GetPos_NoMuki` is set and the character's `muki` is
    // non-zero; with `_GetPos_Offset` alone they keep their sign.
    const bool mirror = (flags & _GetPos_NoMuki) != 0 && c.muki != 0;
    // The subtraction and negation go through unsigned values, so they wrap where signed
    // arithmetic would be undefined. For example, x 1000 with the character at 1500 gives -500, or
    // 500 when mirrored.
    for (int32_t* x : xs) {
      *x = static_cast<int32_t>(static_cast<uint32_t>(*x) - static_cast<uint32_t>(c.ofs_x + c.pos_x));
      if (mirror) *x = static_cast<int32_t>(0u - static_cast<uint32_t>(*x));
    }
    for (int32_t* y : ys) *y = static_cast<int32_t>(static_cast<uint32_t>(*y) - static_cast<uint32_t>(c.ofs_y + c.pos_y));
  }
  // Pixels are 128 units each. The shift comes after the offset and mirroring and rounds
  // downwards, so 500 becomes 3 but -500 becomes -4; shifting before the negation would give
  // different results.
  if ((flags & _GetPos_ToolOffset) != 0) {
    for (int32_t* x : xs) *x >>= 7;
    for (int32_t* y : ys) *y >>= 7;
  }
}

// The camera requests take nothing from a non-table: 0, or the zero
// position and rectangle.
int32_t SetCamera_Quake(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  // Old quakes are cleared before the new one is set, so one call with both `clear` and `time`
  // replaces the shaking. With `time` 0 or missing, the call only clears, or does nothing, and
  // still returns 1.
  if (GetSlotInt(args, "clear", 0) != 0) CBtlCamera_Element::ClearQuakes(&BtlState().BtlCamera);
  const int32_t time = GetSlotInt(args, "time", 0);
  if (time != 0)
    CBtlCamera_Element::SetQuake(&BtlState().BtlCamera, time, GetSlotInt(args, "type", 0), GetSlotInt(args, "value", 0));
  return 1;
}

int32_t SetCamera_Focus(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return 0;
  BtlFocusRequest r;
  r.slot = GetSlotInt(args, "num", 0);
  // With `charapos` the request carries the character itself, and the table's `x` and `y` are not
  // read. Otherwise each missing coordinate becomes `kFocusCurrentPosition` on its own, so a
  // script may give just one axis.
  if (GetSlotInt(args, "charapos", 0) != 0) {
    r.object = c;
    r.x = r.y = 0;
  } else {
    r.x = GetSlotInt(args, "x", kFocusCurrentPosition);
    r.y = GetSlotInt(args, "y", kFocusCurrentPosition);
  }
  r.in_kind = GetSlotInt(args, "type_in", 0);
  r.out_kind = GetSlotInt(args, "type_out", 0);
  r.zoom = GetSlotFloat(args, "zoom", 0.0f);
  // Phases the script leaves out last 0 frames: `[10, 30]` gives 10 in, 30 held and 0 out. Without
  // an array all three are 0.
  int32_t times[kFocusTimes] = {0, 0, 0};
  SQ_ObjectArray array(GetSlotObject(args, "time"));
  if (array.GetType() == OT_ARRAY) {
    // Extra elements are ignored, which keeps the writes inside `times`.
    const int32_t n = std::min(array.GetLength(), kFocusTimes);
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object element;
      // An element that is not a number leaves 0 in its own place; later ones do not move up.
      if (array.GetAt(&element, i) && (element.GetType() == OT_INTEGER || element.GetType() == OT_FLOAT))
        times[i] = GetObjectInt(element);
    }
  }
  r.in_frames = times[0];
  r.hold_frames = times[1];
  r.out_frames = times[2];
  CBtlCamera_Element::SetFocus(&BtlState().BtlCamera, r);
  return 1;
}

void SetCamera_FocusKeep(int32_t value) { CBtlCamera_Element::FocusKeep(&BtlState().BtlCamera, value); }
void SetCamera_Clipping(int32_t on) { CBtlCamera_Element::SetClipping(&BtlState().BtlCamera, on); }
int32_t GetCamera_Clipping() { return BtlState().BtlCamera.clipping; }
void SetCamera_UpdateFlag(int32_t flags, int32_t value) {
  CBtlCamera_Element::SetFramingLock(&BtlState().BtlCamera, flags, value);
}
void ResetCamera() { CBtlCamera_Element::Reset(&BtlState().BtlCamera); }
void UpdateCamera() { Btl_UpdateCameraPoints(true); }
void ResetViewCamera() { CBtlCamera_Element::Snap(&BtlState().BtlCamera); }

void CameraShift_Set(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return;
  // `kSlotAbsent` tells a missing key from a real 0, so a script can change one axis and keep the
  // other, or set an axis back to 0.
  const int32_t x = GetSlotInt(args, "x", kSlotAbsent);
  const int32_t y = GetSlotInt(args, "y", kSlotAbsent);
  const int32_t flags = GetSlotInt(args, "flags", 0);
  // The facing is read once, at the call. With flag 4 and x 100, a character with non-zero `muki`
  // stores -100, and turning round later does not alter the stored value here. y is never
  // mirrored.
  if (x != kSlotAbsent) c->cam_shift_x = (flags & kShiftMirror) != 0 && c->muki != 0 ? -x : x;
  if (y != kSlotAbsent) c->cam_shift_y = y;
}

void CameraShift_Clear() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  c->cam_shift_x = c->cam_shift_y = 0;
}

BtlMvFunc::CCharaPosition GetCameraPosition(Sqrat::Object args) {
  BtlMvFunc::CCharaPosition out;
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return out;
  const int32_t flags = GetSlotInt(args, "flags", 0);
  const CBtlCamera_Element& cam = ChosenCamera(flags);
  // The table's `x` and `y` are added in the camera's own units before the result flags apply, so
  // they are offset, mirrored and converted to pixels together with the camera position.
  out.x = static_cast<int32_t>(static_cast<uint32_t>(GetSlotInt(args, "x", 0)) + static_cast<uint32_t>(cam.x));
  out.y = static_cast<int32_t>(static_cast<uint32_t>(GetSlotInt(args, "y", 0)) + static_cast<uint32_t>(cam.y));
  ApplyResultFlags(*c, flags, {&out.x}, {&out.y});
  return out;
}

BtlMvFunc::CCharaRect GetCameraRect(Sqrat::Object args) {
  BtlMvFunc::CCharaRect out;
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return out;
  const int32_t flags = GetSlotInt(args, "flags", 0);
  const CBtlCamera_Element& cam = ChosenCamera(flags);
  BtlRect r;
  // Only the wall flag selects the clamped rectangle; any other flags word gets the chosen
  // camera's plain view rectangle.
  if ((flags & _GetPos_TypeWall) != 0)
    CBtlCamera_Element::GetClampedRect(&BtlState().BtlCamera, cam, &r);
  else
    cam.GetViewRect(&r);
  out.sx = r.left;
  out.sy = r.top;
  out.ex = r.right;
  out.ey = r.bottom;
  // Mirroring negates each end in place. Relative ends of -300 and 500 become `sx` 300 and `ex`
  // -500, so a script must not rely on `sx` being the smaller one.
  ApplyResultFlags(*c, flags, {&out.sx, &out.ex}, {&out.sy, &out.ey});
  return out;
}

// ---- stage requests ----

int32_t BG_GetNum() { return BtlBg_GetSelected(); }

// Word 2 is shared; otherwise the current character's side picks word 0
// (side 0) or 1. The stage requests take nothing from a non-table.
void SetBgPrioEx(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return;
  const int32_t value = GetSlotInt(args, "val", 0);
  // The shared word is handled before the character lookup, so this form also works with an empty
  // status stack.
  if (GetSlotInt(args, "type", 0) != 0) {
    BtlCutIn_SetStagePriorityWord(2, value);
    return;
  }
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  BtlCutIn_SetStagePriorityWord(c->side == 0 ? 0 : 1, value);
}

// The character's data is not used, but without a current character the request is ignored. A
// missing `color` counts as 0.
void SetBgColor(Sqrat::Object args) {
  if (CurrentChara() == nullptr || args.GetType() != OT_TABLE) return;
  BtlBg_SetBgColor(GetSlotInt(args, "color", 0));
}

void SetBgSpeculer(Sqrat::Object args) {
  if (CurrentChara() == nullptr || args.GetType() != OT_TABLE) return;
  BtlBg_SetBgSpecular(GetSlotInt(args, "color", 0));
}

const ScriptFunction kCameraFunctions[] = {
    Fn("SetCamera_Quake", &SetCamera_Quake),
    Fn("SetCamera_Focus", &SetCamera_Focus),
    Fn("SetCamera_FocusKeep", &SetCamera_FocusKeep),
    Fn("SetCamera_Clipping", &SetCamera_Clipping),
    Fn("GetCamera_Clipping", &GetCamera_Clipping),
    Fn("SetCamera_UpdateFlag", &SetCamera_UpdateFlag),
    Fn("ResetCamera", &ResetCamera),
    Fn("UpdateCamera", &UpdateCamera),
    Fn("ResetViewCamera", &ResetViewCamera),
    Fn("CameraShift_Set", &CameraShift_Set),
    Fn("CameraShift_Clear", &CameraShift_Clear),
    Fn("GetCameraPosition", &GetCameraPosition),
    Fn("GetCameraRect", &GetCameraRect),
    Fn("BG_GetNum", &BG_GetNum),
    Fn("SetBgPrioEx", &SetBgPrioEx),
    Fn("SetBgColor", &SetBgColor),
    Fn("SetBgSpeculer", &SetBgSpeculer),
};

// Scripts get the same values that `ChosenCamera` and `ApplyResultFlags` test. `kShiftMirror` is
// also 4, like `_GetPos_DispCamera`, but belongs to the separate flags word of `CameraShift_Set`.
const ScriptConstant kCameraConstants[] = {
    {"_GetPos_TrueCamera", _GetPos_TrueCamera},
    {"_GetPos_ViewCamera", _GetPos_ViewCamera},
    {"_GetPos_DispCamera", _GetPos_DispCamera},
    {"_GetPos_Offset", _GetPos_Offset},
    {"_GetPos_TypeWall", _GetPos_TypeWall},
    {"_GetPos_TypeScreen", _GetPos_TypeScreen},
    {"_GetPos_NoMuki", _GetPos_NoMuki},
    {"_GetPos_ToolOffset", _GetPos_ToolOffset},
    {"_CamUpdateFlag_NoX", _CamUpdateFlag_NoX},
    {"_CamUpdateFlag_NoY", _CamUpdateFlag_NoY},
};

}  // namespace

extern const BindingFamily kCameraFamily{
    .table = "BMvEff", .functions = kCameraFunctions, .constants = kCameraConstants};

}  // namespace battle_script
