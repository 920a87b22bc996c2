/*
 * Turns the codes of a talk into frame counts, priorities and stage positions, and moves, fades
 * and draws the pictures that use them. TalkStage works out named x positions from a few offsets,
 * and its paths give a start and an end for a tween. A picture object owns one texture and two
 * tweens, motion and fade: a Start call sets the end points, Update advances them by a frame, and
 * Draw builds the quad from the current values. Characters add a delayed face, a short emotion
 * move and a talking mouth on top. A picture must be loaded before it is started, since tweens
 * without a texture do not advance.
 */
#include "talk/talk_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/easing_timer.h"
#include "core/game_file.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "talk/message_config.h"

namespace talk {

// ---- codes ----

int32_t TalkFramesCode(int32_t code, int32_t three, int32_t four) {
  // Codes 3 and 4 hand back the caller's own lengths. Code 2 gives 0, which StartTween treats as
  // finished at once, while an unknown code still takes one frame.
  switch (code) {
    case 0:
    case 1: return 30;
    case 2: return 0;
    case 3: return three;
    case 4: return four;
    case 5: return 180;
    case 6: return 240;
    default: return 1;
  }
}

// Just these three negative values are presets; others, such as -4, pass through unchanged, and
// StartTween completes at once for anything at or below 0.
int32_t TalkFramesPreset(int32_t value) {
  switch (value) {
    case -3: return 180;
    case -2: return 120;
    case -1: return 60;
    default: return value;
  }
}

// An unknown size gives 0, which StartMotion does store as the priority; only -1 there means keep
// the old one.
int32_t TalkEventCGPriority(int32_t size_code) {
  switch (size_code) {
    case 0: return 780;
    case 1: return 590;
    case 2: return 500;
    case 3: return 460;
    default: return 0;
  }
}

// Codes 1 and 2 choose by screen half, and x = 640 counts as the right half: code 1 mirrors there,
// code 2 does not.
int32_t TalkFacingCode(int32_t code, int32_t x) {
  switch (code) {
    case 0: return kTalkMirrorKeep;
    case 1: return x >= 640 ? 1 : 0;
    case 2: return x < 640 ? 1 : 0;
    case 4: return 1;
    default: return 0;
  }
}

// ---- stage positions ----

TalkStage TalkStage::FromOffsets(int32_t in, int32_t out, int32_t back, int32_t front, int32_t margin) {
  // With in 300, out 200, front 50, back 100 and margin 20, leftIn is 300 and rightIn 980,
  // leftFront 350 and rightFront 930, leftBack 200 and rightBack 1080, leftOut -200 and rightOut
  // 1480, and the standing line is y = 740.
  TalkStage s;
  s.leftIn = in;
  s.rightIn = 1280 - in;
  s.leftFront = s.leftIn + front;
  s.rightFront = s.rightIn - front;
  s.leftBack = s.leftIn - back;
  s.rightBack = s.rightIn + back;
  s.leftOut = -out;
  s.rightOut = 1280 + out;
  s.leftBackOut = -back - out;
  s.rightBackOut = s.rightOut - back;
  s.centre = 640;
  s.centreLeft = 640 - back;
  s.centreRight = 640 + back;
  s.standY = 720 + margin;
  return s;
}

TalkStage TalkStage::FromConfig() {
  return FromOffsets(GetTalkConfigInt(kCfgCharacter, kKeyCharaInOffsetX),
                     GetTalkConfigInt(kCfgCharacter, kKeyCharaOutOffsetX),
                     GetTalkConfigInt(kCfgCharacter, kKeyCharaBackOffsetX),
                     GetTalkConfigInt(kCfgCharacter, kKeyCharaFrontOffsetX),
                     GetTalkConfigInt(kCfgCharacter, kKeyShakeMarginH));
}

// The x in p is an input for kinds 20 and 21: they keep the distance from the in position while
// moving out, so with leftIn 300 and leftOut -200 an x of 350 becomes -150. An unknown kind
// changes y only.
void TalkStage::FromPosition(int32_t kind, TalkPos* p) const {
  p->y = standY;
  switch (kind) {
    case 0: p->x = leftOut; break;
    case 1: p->x = rightOut; break;
    case 2: p->x = leftBackOut; break;
    case 3: p->x = rightBackOut; break;
    case 4: p->x = centre; break;
    case 10: p->x = leftIn; break;
    case 11: p->x = rightIn; break;
    case 12: p->x = leftBack; break;
    case 13: p->x = rightBack; break;
    case 20: p->x = leftOut + (p->x - leftIn); break;
    case 21: p->x = rightOut + (p->x - rightIn); break;
    default: break;
  }
}

// The kinds are numbered differently from FromPosition: 0 is leftIn here but leftOut there, so a
// kind must go to the function it was meant for.
void TalkStage::StandPosition(int32_t kind, TalkPos* p) const {
  p->y = standY;
  switch (kind) {
    case 0: p->x = leftIn; break;
    case 1: p->x = rightIn; break;
    case 2: p->x = leftBack; break;
    case 3: p->x = rightBack; break;
    case 4: p->x = centre; break;
    case 5: p->x = centreLeft; break;
    case 6: p->x = centreRight; break;
    default: break;
  }
}

// Start is both read and written: code 0 and the rows with start kind -1 use the position the
// caller put there. An unknown code leaves both positions untouched, so the caller should have
// filled end beforehand.
void TalkStage::InPath(int32_t side, int32_t code, TalkPos* start, TalkPos* end) const {
  // Each pair of codes: the first from the character's own side, the second
  // from the other. -1 as a start kind keeps where it stands.
  struct Row {
    int32_t first, second, start, end;  // kinds; +s where the side counts
    bool startSided, endSided;
  };
  static constexpr Row kRows[] = {
      {1, 2, 0, 0, true, true},     {3, 4, 2, 2, true, true},    {11, 12, 10, 0, true, true},
      {21, 22, 10, 2, true, true},  {31, 32, 12, 0, true, true}, {40, 41, 0, 4, true, false},
      {42, 43, 4, 0, false, true},  {44, 44, 4, 4, false, false}, {45, 46, 0, 5, true, true},
      {50, 51, -1, 0, false, true}, {52, 52, -1, 4, false, false}, {53, 54, -1, 5, false, true},
  };
  if (code == 0) {
    *end = *start;
    return;
  }
  for (const Row& r : kRows) {
    if (code != r.first && code != r.second) continue;
    // Left is 0 and right is 1, and the second code of a pair flips it. Code 2 for a left
    // character gives s = 1, so it starts at kind 1 (rightOut) and ends at kind 1 (rightIn). Rows
    // with two equal codes do not flip.
    const int32_t s = (side != 0 ? 1 : 0) ^ (code == r.second && r.first != r.second ? 1 : 0);
    // The s is added only where the row's kind comes in a left and right pair; adding it to
    // centre, kind 4, would pick another position or none.
    if (r.start >= 0) FromPosition(r.start + (r.startSided ? s : 0), start);
    StandPosition(r.end + (r.endSided ? s : 0), end);
    return;
  }
}

void TalkStage::OutPath(int32_t side, int32_t code, const TalkPos& from, TalkPos* end) const {
  const int32_t own = side != 0 ? 1 : 0;
  // A copy of the current position, because kinds 20 and 21 compute the new x from the old one. An
  // unknown code returns without writing end.
  TalkPos p = from;
  switch (code) {
    case 0: *end = from; return;
    case 1: FromPosition(own, &p); break;
    case 2: FromPosition(own ^ 1, &p); break;
    case 3: FromPosition(2 + own, &p); break;
    case 4: FromPosition(2 + (own ^ 1), &p); break;
    case 5: FromPosition(20 + own, &p); break;
    case 6: FromPosition(20 + (own ^ 1), &p); break;
    default: return;
  }
  *end = p;
}

bool TalkStage::FrontBackToIn(int32_t x, int32_t* in_x) const {
  // The centre is ruled out first, since the offsets may put a front or back position on 640 too:
  // leftIn 300 with front 340 does. When the answer is false, in_x is not written.
  if (x == 640) return false;
  if (x == leftFront || x == leftBack) {
    *in_x = leftIn;
    return true;
  }
  if (x == rightFront || x == rightBack) {
    *in_x = rightIn;
    return true;
  }
  return false;
}

bool TalkStage::ResolveSidePair(int32_t own_x, int32_t partner_x, SidePair* out) const {
  // The side: an in position first, then a back or front one.
  int32_t in, front, back;
  // An exact in position wins over a back or front one, so if rightIn happens to equal leftFront
  // the character counts as standing on the right.
  const bool left = own_x == leftIn || (own_x != rightIn && (own_x == leftBack || own_x == leftFront));
  if (left) {
    in = leftIn, front = leftFront, back = leftBack;
  } else if (own_x == rightIn || own_x == rightBack || own_x == rightFront) {
    in = rightIn, front = rightFront, back = rightBack;
  } else {
    return false;
  }
  *out = SidePair{own_x, false, partner_x};
  // Both on the in position: own steps to the front and the partner to the back, for example 300
  // and 300 become 350 and 200 with front 50 and back 100. If the partner is already back or
  // front, only own moves, to the opposite depth. With a partner anywhere else the answer is
  // false, but out has already been filled with the unchanged positions.
  if (own_x == in) {
    if (partner_x == in) {
      out->ownX = front;
      out->movePartner = true;
      out->partnerX = back;
    } else if (partner_x == back) {
      out->ownX = front;
    } else if (partner_x == front) {
      out->ownX = back;
    } else {
      return false;
    }
    return true;
  }
  // Own already stands off the in position and stays; only the partner may move, to the opposite
  // depth. A partner that is there already, or not on this side, stays too, and the answer is
  // still true.
  if (own_x == back) {
    if (partner_x == in || partner_x == back) {
      out->movePartner = true;
      out->partnerX = front;
    }
    return true;
  }
  if (partner_x == in || partner_x == front) {
    out->movePartner = true;
    out->partnerX = back;
  }
  return true;
}

// ---- the layers ----

namespace {
// While this is null, textures come from gfx::LoadTextureFromFile.
TalkPictureLoader g_loader = nullptr;
}  // namespace

void SetTalkPictureLoader(TalkPictureLoader loader) { g_loader = loader; }

gfx::DxTexHandle LoadTalkTexture(const char* base_name) {
  return g_loader != nullptr ? g_loader(base_name) : gfx::LoadTextureFromFile(base_name);
}

// Curve numbers in the talk are one higher than those of CalcEasing: curve 3 here is its curve 2.
float TalkEase(int32_t curve, float t) { return core::CalcEasing(curve - 1, t); }

namespace {

// One frame of a tween; the ratio of where it stands afterwards.
void StepTween(TalkTween* t) {
  // State 0 is at rest and keeps its last ratio. State 1 follows the ease curve, and any other
  // state runs linearly.
  if (t->state == 0) return;
  if (t->elapsed < t->total) ++t->elapsed;
  const float linear = static_cast<float>(t->elapsed) / static_cast<float>(t->total > 0 ? t->total : 1);
  t->ratio = t->state == 1 ? TalkEase(t->ease, linear) : linear;
  // The ratio is pinned to 1 at the end, whatever the curve gives there, so that Lerp lands
  // exactly on the end value.
  if (t->elapsed >= t->total) {
    t->state = 0;
    t->ratio = 1.0f;
  }
}

// The step is cut towards zero, not rounded: from 10 to 0 at ratio 0.25 is -2.5, cut to -2, so the
// answer is 8.
int32_t Lerp(int32_t from, int32_t to, float ratio) {
  return from + static_cast<int32_t>(static_cast<float>(to - from) * ratio);
}

void StartTween(TalkTween* t, int32_t state, int32_t ease, int32_t frames) {
  t->state = state;
  t->ease = ease;
  // Zero or fewer frames become a tween of 1 of 1, which the check below ends in this same call
  // with ratio 1. It also keeps the division away from zero. With 30 frames the tween ends on the
  // 30th step.
  if (frames <= 0) {
    t->total = 1;
    t->elapsed = 1;
  } else {
    t->total = frames;
    t->elapsed = 0;
  }
  const float linear = static_cast<float>(t->elapsed) / static_cast<float>(t->total);
  t->ratio = state == 1 ? TalkEase(ease, linear) : linear;
  if (t->elapsed >= t->total) {
    t->state = 0;
    t->ratio = 1.0f;
  }
}

}  // namespace

void TalkTweenStart(TalkTween* t, int32_t state, int32_t ease, int32_t frames) { StartTween(t, state, ease, frames); }
void TalkTweenStep(TalkTween* t) { StepTween(t); }
int32_t TalkLerp(int32_t from, int32_t to, float ratio) { return Lerp(from, to, ratio); }

CTalkCharaCGObject::CTalkCharaCGObject() {
  ResetPicture();
  // Must follow ResetPicture, which overwrites the whole picture including its priority.
  picture.priority = -1;
}

CTalkCharaCGObject::~CTalkCharaCGObject() {
  if (picture.texture != nullptr) gfx::DeleteDxTexture(picture.texture);
}

// Set 12 and face 3 give "0012/st_face_0012_003" under kFaceFolder. There is no extension: this is
// a base name.
std::string CTalkCharaCGObject::MakeFaceFileName(int32_t set, int32_t face) {
  char name[128];
  std::snprintf(name, sizeof name, "%s/%04d/st_face_%04d_%03d", kFaceFolder, set, set, face);
  return name;
}

void CTalkCharaCGObject::ResetPicture() {
  // The texture is owned here, so it must be deleted before the assignment below overwrites the
  // handle.
  if (picture.texture != nullptr) gfx::DeleteDxTexture(picture.texture);
  const TalkPicture fresh;
  picture = fresh;
  picture.motion.state = picture.fade.state = 0;
}

// Drops the texture but leaves position, colours, priority and tweens as they are. The numbers go
// back to -1 so that asking for the same face later loads it again instead of counting as
// unchanged.
void CTalkCharaCGObject::Unload() {
  if (picture.texture != nullptr) gfx::DeleteDxTexture(picture.texture);
  picture.texture = nullptr;
  picture.width = picture.height = 0;
  pictureSet = face = -1;
  releaseWhenStill = 0;
}

void CTalkCharaCGObject::Release() {
  // Unload leaves the texture null, so ResetPicture does not delete it a second time.
  Unload();
  ResetPicture();
  pictureSet = face = -1;
  picture.priority = -1;
  releaseWhenStill = 0;
  path.clear();
}

// The old texture goes before the new one is read, so a failed load leaves the object empty with
// size 0. A successful load takes the size from the texture, replacing any fixed size set earlier.
bool CTalkCharaCGObject::LoadPicture(const std::string& file) {
  if (picture.texture != nullptr) gfx::DeleteDxTexture(picture.texture);
  picture.texture = nullptr;
  picture.width = picture.height = 0;
  path = file;
  picture.texture = g_loader != nullptr ? g_loader(file.c_str()) : gfx::LoadTextureFromFile(file.c_str());
  if (picture.texture == nullptr) {
    ReportTalkPictureNotLoaded(file);
    return false;
  }
  picture.width = gfx::GetDxTexWidth(picture.texture);
  picture.height = gfx::GetDxTexHeight(picture.texture);
  return true;
}

// A value of -1 means keep the current number, and a face is ignored while no set is known.
// Choosing a new set forgets the face, so going from set 5 face 3 to set 6 face 3 still loads.
// With nothing changed the answer is whether a texture is there, which stays false for a file that
// was missing.
bool CTalkCharaCGObject::ChangePicture(int32_t set, int32_t new_face) {
  bool changed = false;
  if (set != -1 && set != pictureSet) {
    pictureSet = set;
    face = -1;
    changed = true;
  }
  if (new_face != -1 && pictureSet != -1 && new_face != face) {
    face = new_face;
    changed = true;
  }
  if (!changed) return Loaded();
  // The numbers stay those asked for even when the file is missing, so
  // that asking again does not look for it again.
  return LoadPicture(MakeFaceFileName(pictureSet, face));
}

// Position and opacity are computed here as well as in Update, so a draw before the next Update
// shows the start values, or the end values when frames is 0 or less. A priority of -1 keeps the
// old one.
void CTalkCharaCGObject::StartMotion(int32_t ease, int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                                     int32_t so, int32_t eo, int32_t frames, int32_t mirror, int32_t priority) {
  picture.anchorX = 0;
  picture.anchorY = anchor_y;
  picture.startX = sx;
  picture.startY = sy;
  picture.endX = ex;
  picture.endY = ey;
  picture.startOpacity = so;
  picture.endOpacity = eo;
  StartTween(&picture.motion, 1, ease, frames);
  StartTween(&picture.fade, 1, ease, frames);
  picture.x = Lerp(sx, ex, picture.motion.ratio);
  picture.y = Lerp(sy, ey, picture.motion.ratio);
  picture.opacity = Lerp(so, eo, picture.fade.ratio);
  SetMirror(mirror);
  if (priority != -1) picture.priority = priority;
}

void CTalkCharaCGObject::StartMotionEaseIn(int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                                           int32_t so, int32_t eo, int32_t frames, int32_t mirror, int32_t priority) {
  StartMotion(3, anchor_y, sx, sy, ex, ey, so, eo, frames, mirror, priority);
}

void CTalkCharaCGObject::StartMotionEaseOut(int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                                            int32_t so, int32_t eo, int32_t frames, int32_t mirror,
                                            int32_t priority) {
  StartMotion(2, anchor_y, sx, sy, ex, ey, so, eo, frames, mirror, priority);
}

// Call it after loading, because LoadPicture resets the size. Draw mode 1 takes x and y as the
// quad's corner rather than the bottom centre. An ease-in motion is a departure here: the texture
// is dropped once it ends.
void CTalkCharaCGObject::StartFixedSizeMotion(bool ease_in, int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex,
                                              int32_t ey, int32_t so, int32_t eo, int32_t frames, int32_t mirror,
                                              int32_t width, int32_t height) {
  picture.drawMode = 1;
  picture.width = width;
  picture.height = height;
  StartMotion(ease_in ? 3 : 2, anchor_y, sx, sy, ex, ey, so, eo, frames, mirror, CTalkSpeakerCG::kPriority);
  if (ease_in) releaseWhenStill = 1;
}

// Starts the motion tween alone; a running fade, the opacity, the mirror and the priority carry on
// unchanged.
void CTalkCharaCGObject::StartMove(int32_t state, int32_t ease, const TalkPos& from, const TalkPos& to,
                                   int32_t frames) {
  picture.startX = from.x;
  picture.startY = from.y;
  picture.endX = to.x;
  picture.endY = to.y;
  StartTween(&picture.motion, state, ease, frames);
  picture.x = Lerp(from.x, to.x, picture.motion.ratio);
  picture.y = Lerp(from.y, to.y, picture.motion.ratio);
}

void CTalkCharaCGObject::SetMirror(int32_t code) {
  // Any other code keeps the present facing.
  if (code == 0 || code == 1) picture.mirror = code;
}

void CTalkCharaCGObject::StepPicture() {
  // Tweens freeze without a texture, so their states can stay nonzero after Unload.
  if (picture.texture == nullptr) return;
  if (picture.motion.state != 0) {
    StepTween(&picture.motion);
    picture.x = Lerp(picture.startX, picture.endX, picture.motion.ratio);
    picture.y = Lerp(picture.startY, picture.endY, picture.motion.ratio);
  }
  if (picture.fade.state != 0) {
    StepTween(&picture.fade);
    picture.opacity = Lerp(picture.startOpacity, picture.endOpacity, picture.fade.ratio);
  }
}

void CTalkCharaCGObject::Update() {
  StepPicture();
  // Checked after the step, so the texture goes in the same Update that finishes the last tween
  // and the end values are not drawn.
  if (releaseWhenStill != 0 && !Moving() && !Fading()) Unload();
}

// Loaded must be part of the test: tweens left running by Unload no longer advance, and waiting on
// them would not end.
bool CTalkCharaCGObject::IsBusy() const { return Loaded() && (Moving() || Fading()); }

void CTalkCharaCGObject::Draw(int32_t dx, int32_t dy) const { DrawPicture(dx, dy); }

// The other texture replaces only the image. Whether to draw, the place and the size still come
// from the object's own picture, so a mouth picture is stretched to the size of the face.
void CTalkCharaCGObject::DrawPicture(int32_t dx, int32_t dy, gfx::DxTexHandle instead) const {
  TalkPicture p = picture;
  if (p.texture == nullptr || p.opacity <= 0) return;
  if (instead != nullptr) p.texture = instead;
  const int32_t w = p.width * p.scale / 100;
  const int32_t h = p.height * p.scale / 100;
  // Mirroring is a negative width. In draw mode 0 half of it is subtracted from x, so with width
  // 400 at x 640 the quad runs from 440 to 840, or mirrored from 840 back to 440, covering the
  // same area.
  const int32_t signed_w = p.mirror != 0 ? -w : w;
  const int32_t shift_x = p.anchorX == 1 ? p.width / 2 : p.anchorX == 2 ? -p.width / 2 : 0;
  // Anchor 3 makes y the middle instead of the bottom: a 720 high picture at y 360 gets 360 + 360
  // - 720 = 0 as its top.
  const int32_t shift_y = p.anchorY == 3 ? h / 2 : 0;
  int32_t x, y;
  if (p.drawMode == 0) {
    x = p.x + shift_x + dx - signed_w / 2;
    y = p.y + shift_y + dy - h;
  } else {
    x = p.x + shift_x + dx;
    y = p.y + shift_y + dy;
  }
  const auto channel = [](int32_t c, int32_t m) {
    // A multiplier of 256 leaves the colour alone; 128 turns 255 into 127.
    return static_cast<uint32_t>(std::clamp(c * m / 256, 0, 255));
  };
  const uint32_t colour = static_cast<uint32_t>(std::clamp(p.opacity, 0, 255)) << 24 |
                          channel(p.red, p.mulRed) << 16 | channel(p.green, p.mulGreen) << 8 |
                          channel(p.blue, p.mulBlue);
  gfx::DrawTexQuad(nullptr, p.texture, x, y, signed_w, h, 0, 0, gfx::GetDxTexWidth(p.texture),
                   gfx::GetDxTexHeight(p.texture), colour, 0, p.priority, 1);
}

// ---- characters ----

void CTalkChara::ClearEmotionMove() {
  // The offsets are kept apart from picture.x and picture.y and added only in Draw, so clearing
  // them puts the character back on its motion path at once.
  emotionKind = 0;
  offsetX = offsetY = 0;
  emotionFrame = emotionPeriod = emotionTotal = emotionAmplitude = emotionSign = 0;
}

void CTalkChara::Release() {
  CTalkCharaCGObject::Release();
  delayedCountdown = -1;
  delayedFace = -1;
  ClearEmotionMove();
}

void CTalkChara::Unload() {
  CTalkCharaCGObject::Unload();
  StopMouth();
  FreeMouths();
  delayedCountdown = -1;
  delayedFace = -1;
}

bool CTalkChara::SetFace(int32_t set, int32_t new_face, int32_t delayed_face, int32_t delay) {
  // A character coming in afresh must not inherit the place, tint or emotion move of the previous
  // one.
  if (!Loaded()) {
    ClearEmotionMove();
    picture.motion.state = 0;
    picture.x = picture.y = 0;
    picture.red = picture.green = picture.blue = 255;
    SetMultipliers(256);
    picture.priority = kPriority;
  }
  // Each new request cancels a face still waiting from an earlier one.
  delayedCountdown = -1;
  delayedFace = -1;
  if (delayed_face >= 0 && delay >= 0) {
    delayedFace = delayed_face;
    delayedCountdown = delay;
    // With only a delayed face the present picture stays, and set is not used: the face is later
    // looked up in the set held at that time.
    if (new_face < 0) return true;
  }
  if (!ChangePicture(set, new_face)) return false;
  // Cancels a pending release, which would otherwise unload the new face as soon as the current
  // motion ended.
  releaseWhenStill = 0;
  return true;
}

// A delay of 2 counts down on two calls and changes the face on the third. With run false the
// waiting face is applied immediately.
void CTalkChara::TickDelayedFace(bool run) {
  if (delayedCountdown < 0) return;
  if (run && delayedCountdown > 0) {
    --delayedCountdown;
    return;
  }
  const int32_t next = delayedFace;
  delayedCountdown = -1;
  delayedFace = -1;
  ChangePicture(-1, next);
}

void CTalkChara::SetEmotionMove(int32_t mirrored, int32_t kind) {
  ClearEmotionMove();
  const bool odd = kind < 0 || (kind >= 5 && kind <= 10) || kind > 14;
  // For a mirrored character the sideways moves swap: 3 and 4 through 7 - kind, 13 and 14 through
  // 27 - kind. Vertical moves need no change.
  if (mirrored == 1) {
    if (kind == 3 || kind == 4) kind = 7 - kind;
    if (kind == 13 || kind == 14) kind = 27 - kind;
    if (odd) kind = 1;
  } else if (odd) {
    // A kind the moves do not know stands still: it ends on the next frame.
    emotionKind = 1;
    return;
  }
  emotionKind = kind;
  if (kind == 0) return;
  // Update uses the sine of frame * 90 / period degrees over 24 frames. Period 12 gives half a
  // wave, out to about 40 pixels at frame 12 and back; period 6 gives a whole wave, peaking one
  // way at frame 6 and the other at frame 18. Sign -1 makes it begin upwards or to the left.
  const bool whole_wave = kind >= 11;
  const int32_t base = whole_wave ? kind - 10 : kind;
  emotionPeriod = whole_wave ? 6 : 12;
  emotionSign = base == 1 || base == 3 ? -1 : 1;
  emotionTotal = 24;
  emotionAmplitude = 40;
}

void CTalkChara::Update() {
  TickDelayedFace(true);
  if (Loaded() && emotionKind != 0) {
    const bool vertical = emotionKind == 1 || emotionKind == 2 || emotionKind == 11 || emotionKind == 12;
    const bool horizontal = emotionKind == 3 || emotionKind == 4 || emotionKind == 13 || emotionKind == 14;
    if (vertical || horizontal) {
      if (emotionFrame < emotionTotal) ++emotionFrame;
      // An unknown kind has total and period 0, so it ends here before the division below. A
      // normal move ends on frame 24 by clearing its offset to 0.
      if (emotionFrame >= emotionTotal || emotionPeriod <= 0) {
        ClearEmotionMove();
      } else {
        const float degrees = static_cast<float>(emotionFrame) * 90.0f / static_cast<float>(emotionPeriod);
        const int32_t offset =
            static_cast<int32_t>(std::sin(degrees * 3.14159265f / 180.0f) * static_cast<float>(emotionAmplitude)) *
            emotionSign;
        (vertical ? offsetY : offsetX) = offset;
      }
    }
  }
  CTalkCharaCGObject::Update();
}

// An emotion move counts as busy, but a waiting delayed face or a moving mouth does not.
bool CTalkChara::IsBusy() const { return Loaded() && (Moving() || Fading() || emotionKind != 0); }

void CTalkChara::Draw(int32_t dx, int32_t dy) const {
  // 0 stands for the face picture itself; 1 and 2 choose from mouths, which counts from 0.
  const int32_t open = MouthPicture();
  DrawPicture(dx + offsetX, dy + offsetY, open > 0 ? mouths[open - 1] : nullptr);
}

// ---- the mouth ----

std::string CTalkChara::MakeMouthFileName(int32_t set, int32_t face, int32_t open) {
  return MakeFaceFileName(set, face) + "_m" + std::to_string(open);
}

void CTalkChara::FreeMouths() {
  for (gfx::DxTexHandle& m : mouths) {
    if (m != nullptr) gfx::DeleteDxTexture(m);
    m = nullptr;
  }
  // Forgetting whose mouths these were makes the next StartMouth load them again.
  mouthSet = mouthFace = -1;
}

bool CTalkChara::StartMouth(int32_t frames) {
  StopMouth();
  if (!Loaded()) return false;
  // The mouths are kept between lines for the same face. The numbers are stored even if loading
  // failed, so a face without mouth pictures is not looked up on every line.
  if (mouthSet != pictureSet || mouthFace != face) {
    FreeMouths();
    // A face drawn without mouth pictures simply keeps its mouth shut.
    for (int32_t open = 1; open <= 2; ++open)
      mouths[open - 1] = LoadTalkTexture(MakeMouthFileName(pictureSet, face, open).c_str());
    mouthSet = pictureSet;
    mouthFace = face;
  }
  if (mouths[0] == nullptr || mouths[1] == nullptr) return false;
  lip = 0;
  // A length of 0 means open-ended: the mouth then moves until StepMouth is told the voice is no
  // longer heard.
  lipFrames = frames > 0 ? frames : 0;
  return true;
}

void CTalkChara::StepMouth(bool voice_heard) {
  if (lip < 0) return;
  // A new face while talking: its own mouth, for what is left of the voice.
  if (mouthSet != pictureSet || mouthFace != face) {
    const int32_t left = lipFrames > 0 ? lipFrames - lip : 0;
    // A timed voice with nothing left must stop here, since passing 0 to StartMouth would make it
    // open-ended. With 60 frames and lip at 45, the new face gets the remaining 15.
    if (lipFrames > 0 && left <= 0) {
      StopMouth();
      return;
    }
    if (!StartMouth(left)) return;
  }
  ++lip;
  if ((lipFrames > 0 && lip >= lipFrames) || (lipFrames == 0 && !voice_heard)) StopMouth();
}

void CTalkChara::StopMouth() {
  // A negative lip means not talking; 0 is already the first frame.
  lip = -1;
  lipFrames = 0;
}

int32_t CTalkChara::MouthPicture() const {
  // The set and face check covers the time between a face change and the next StepMouth, when the
  // mouths still belong to the old face. The resting flag shuts the mouth without stopping the
  // count.
  if (lip < 0 || mouthRests || !Loaded() || mouthSet != pictureSet || mouthFace != face) return 0;
  static constexpr int32_t kCycle[4] = {1, 2, 1, 0};
  // Each entry lasts kMouthStepFrames: slightly through the first picture, the second, the first
  // again, then the plain face.
  return kCycle[(lip / kMouthStepFrames) % 4];
}

// ---- background and event pictures ----

bool TalkPictureNameAllowed(const std::string& name) {
  // The name is appended to a picture folder and must stay inside it, so absolute paths, colons
  // and ".." are refused. A subfolder such as "a/b" passes, while "a..b" is refused too.
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;
  for (size_t i = 0; i + 1 < name.size(); ++i)
    if (name[i] == '.' && name[i + 1] == '.') return false;
  return true;
}

bool CTalkBG::ShowIn(const std::string& name, int32_t frames_code, bool opaque_start) {
  if (!Loaded()) {
    picture.motion.state = 0;
    picture.x = picture.y = 0;
    picture.red = picture.green = picture.blue = 255;
    SetMultipliers(256);
  }
  // A refused name leaves the present picture in place, whereas a failed load below has already
  // removed it.
  if (!TalkPictureNameAllowed(name)) {
    std::fprintf(stderr, "talk: the picture name \"%s\" is not a name in %s\n", name.c_str(), kFolder);
    return false;
  }
  if (!LoadPicture(std::string(kFolder) + "/" + name)) return false;
  const TalkOpacity o = TalkFadeInPair(opaque_start);
  // Start and end are the same point, so only the opacity changes. With anchor 3, (640, 360) is
  // the picture's middle, and a 1280 by 720 picture fills the screen from 0, 0.
  StartMotionEaseOut(3, 640, 360, 640, 360, o.start, o.end, TalkFramesCode(frames_code), 0, kPriority);
  return true;
}

bool CTalkBG::FadeOut(int32_t frames_code, bool keep_opaque) {
  if (!Loaded()) return false;
  const TalkOpacity o = TalkFadeOutPair(keep_opaque);
  // Fades where the picture stands now, and -1 keeps its priority.
  StartMotionEaseIn(3, picture.x, picture.y, picture.x, picture.y, o.start, o.end, TalkFramesCode(frames_code), 0,
                    -1);
  // The next Update that finds both tweens finished drops the texture; with a frames code of 2
  // that is the very next one.
  releaseWhenStill = 1;
  return true;
}

bool CTalkEventCG::ShowIn(const std::string& name, int32_t frames_code, bool opaque_start, int32_t size_code) {
  if (!Loaded()) {
    picture.motion.state = 0;
    picture.x = picture.y = 0;
    picture.red = picture.green = picture.blue = 255;
    SetMultipliers(256);
  }
  if (!TalkPictureNameAllowed(name)) {
    std::fprintf(stderr, "talk: the picture name \"%s\" is not a name in %s\n", name.c_str(), kFolder);
    return false;
  }
  if (!LoadPicture(std::string(kFolder) + "/" + name)) return false;
  const TalkOpacity o = TalkFadeInPair(opaque_start);
  StartMotionEaseOut(3, 640, 360, 640, 360, o.start, o.end, TalkFramesCode(frames_code), 0,
                     TalkEventCGPriority(size_code));
  // Without this, a release still pending from an earlier motion would unload the new picture when
  // its fade-in ends.
  releaseWhenStill = 0;
  return true;
}

// Separates a file that exists but could not be read from one that is absent, and stops at the
// first extension found. Without a Direct3D device an existing file is not reported, since its
// texture could not be created anyway.
void ReportTalkPictureNotLoaded(const std::string& base) {
  for (const char* ext : {".dds", ".png", ".bmp", ".tga"}) {
    if (!core::FileExists((base + ext).c_str())) continue;
    if (gfx::GetD3DDevice() != nullptr) std::fprintf(stderr, "talk: cannot read the picture %s%s\n", base.c_str(), ext);
    return;
  }
  std::fprintf(stderr, "talk: no picture %s\n", base.c_str());
}

}  // namespace talk
