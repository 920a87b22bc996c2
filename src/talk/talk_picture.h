// src/talk (namespace talk): the talk's picture layers.
//
// A talk scene is drawn in layers of still pictures: one background, five
// character pictures, three event pictures and one speaker face. Each layer
// owns one loaded picture, moves it between two screen positions with an
// eased motion, fades its opacity, tints it and draws it at its priority.
// The controller owns the layers, starts their loads, motions and fades
// (the script's commands) and steps and draws them every frame.
//
// Also here: the numeric codes the commands hand in (frame counts,
// opacity, facing, event-picture codes) and the stage positions the
// characters walk between. Game thread.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"

namespace talk {

// ---- codes ----

// A frames code's frames: 0 and 1 give 30, 2 none, 3 and 4 the two values
// the caller gives (60 and 120 by default), 5 180, 6 240, the rest 1.
int32_t TalkFramesCode(int32_t code, int32_t three = 60, int32_t four = 120);
// -1, -2 and -3 are 60, 120 and 180 frames; any other value is itself.
int32_t TalkFramesPreset(int32_t value);
// An event picture's priority by its size code: 0 over the message window,
// 1 to 3 ever further behind it; other codes 0.
int32_t TalkEventCGPriority(int32_t size_code);
// The mirror code of a facing code for a picture ending at x: 0 keeps the
// mirror (255), 1 mirrors on the right half, 2 on the left half, 4 always,
// 3 and the rest never.
inline constexpr int32_t kTalkMirrorKeep = 255;
int32_t TalkFacingCode(int32_t code, int32_t x);

struct TalkOpacity {
  int32_t start = 0;
  int32_t end = 0;
};
// A fade in ends opaque and starts clear or opaque; a fade out starts
// opaque and ends clear or stays opaque.
inline TalkOpacity TalkFadeInPair(bool opaque_start) { return {opaque_start ? 255 : 0, 255}; }
inline TalkOpacity TalkFadeOutPair(bool keep_opaque) { return {255, keep_opaque ? 255 : 0}; }

// ---- stage positions ----

struct TalkPos {
  int32_t x = 0;
  int32_t y = 0;
};

// Where the characters stand and walk, from the character section of the
// message configuration (a missing key counts as 0).
struct TalkStage {
  int32_t leftIn = 0, rightIn = 0, leftFront = 0, rightFront = 0, leftBack = 0, rightBack = 0;
  int32_t leftOut = 0, rightOut = 0, leftBackOut = 0, rightBackOut = 0;
  int32_t centre = 640, centreLeft = 640, centreRight = 640;
  int32_t standY = 720;
  // From the configuration's offsets: in, out, back, front and the shake
  // margin below the screen.
  static TalkStage FromOffsets(int32_t in, int32_t out, int32_t back, int32_t front, int32_t margin);
  static TalkStage FromConfig();

  // A start position by kind (0 left out, 1 right out, 2 left back out, 3
  // right back out, 4 centre, 10 left in, 11 right in, 12 left back, 13
  // right back, 20 and 21 the out position at the same distance from the
  // left or right in position as x); y is always the stand height; other
  // kinds keep x.
  void FromPosition(int32_t kind, TalkPos* p) const;
  // An end position by kind (0 left in, 1 right in, 2 left back, 3 right
  // back, 4 centre, 5 centre left, 6 centre right); other kinds keep x.
  void StandPosition(int32_t kind, TalkPos* p) const;
  // An entrance by path code for a character whose own side is `side` (0
  // left, 1 right): where it starts and where it stops. Codes outside the
  // table leave both untouched.
  void InPath(int32_t side, int32_t code, TalkPos* start, TalkPos* end) const;
  // An exit by path code from `from`: where it goes.
  void OutPath(int32_t side, int32_t code, const TalkPos& from, TalkPos* end) const;
  // The in position of the side whose front or back position x is.
  bool FrontBackToIn(int32_t x, int32_t* in_x) const;
  // Two partners on one side: where a character newly placed at own_x goes
  // and whether (and where) its partner makes room. False when it does not
  // apply.
  struct SidePair {
    int32_t ownX = 0;
    bool movePartner = false;
    int32_t partnerX = 0;
  };
  bool ResolveSidePair(int32_t own_x, int32_t partner_x, SidePair* out) const;
};

// ---- the layers ----

// A layer's motion or fade: eased from start to end over total frames.
struct TalkTween {
  int32_t state = 0;  // 0 idle, 1 eased, 2 linear
  int32_t ease = 0;   // curve 1 to 5
  int32_t elapsed = 1;
  int32_t total = 1;
  float ratio = 1.0f;
};

struct TalkPicture {
  TalkTween motion;
  int32_t startX = 0, startY = 0, endX = 0, endY = 0, x = 0, y = 0;
  TalkTween fade;
  int32_t startOpacity = 0, endOpacity = 0, opacity = 0;
  int32_t drawMode = 0;  // 0 anchored, 1 fixed size from the top-left corner
  gfx::DxTexHandle texture = nullptr;
  int32_t width = 0, height = 0;
  int32_t priority = 0;
  int32_t mirror = 0;
  int32_t scale = 100;
  int32_t anchorX = 0;  // 1 shifts right by half the width, 2 left
  int32_t anchorY = 0;  // 3 centres on y; otherwise the bottom edge is on y
  int32_t red = 255, green = 255, blue = 255;
  int32_t mulRed = 256, mulGreen = 256, mulBlue = 256;
};

// The eased ratio of a curve (1 to 5) at t.
float TalkEase(int32_t curve, float t);
// A tween started (state 1 eased by the curve, 2 linear; 0 frames or less
// ends it at once), one frame of it, and a value where its ratio stands.
void TalkTweenStart(TalkTween* t, int32_t state, int32_t ease, int32_t frames);
void TalkTweenStep(TalkTween* t);
int32_t TalkLerp(int32_t from, int32_t to, float ratio);

class CTalkCharaCGObject {
 public:
  static constexpr const char* kFaceFolder = "BattleRes/talk/st_face";

  CTalkCharaCGObject();
  virtual ~CTalkCharaCGObject();
  CTalkCharaCGObject(const CTalkCharaCGObject&) = delete;
  CTalkCharaCGObject& operator=(const CTalkCharaCGObject&) = delete;

  // Empty and everything reset.
  virtual void Release();
  // The picture freed; position, opacity and tint kept.
  virtual void Unload();
  // One frame.
  virtual void Update();
  virtual void Draw(int32_t dx, int32_t dy) const;
  // Loaded and moving or fading.
  virtual bool IsBusy() const;
  // "BattleRes/talk/st_face/SSSS/st_face_SSSS_FFF".
  static std::string MakeFaceFileName(int32_t set, int32_t face);

  // Frees any picture and loads the file (false, empty, when it cannot).
  bool LoadPicture(const std::string& path);
  // A picture set and face: loaded when either changed (a set of -1 keeps
  // the set, a face of -1 the face); when nothing changed, whether a
  // picture is loaded.
  bool ChangePicture(int32_t set, int32_t face);
  // Motion and fade from start to end over `frames` (0 or less: at the end
  // at once). The ease-in start uses the quadratic-in curve, the ease-out
  // start the quadratic-out one. A mirror code of 0 or 1 sets the mirror,
  // other codes keep it; a priority of -1 keeps the priority.
  void StartMotionEaseIn(int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t so, int32_t eo,
                         int32_t frames, int32_t mirror, int32_t priority);
  void StartMotionEaseOut(int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t so, int32_t eo,
                          int32_t frames, int32_t mirror, int32_t priority);
  void StartMotion(int32_t ease, int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t so,
                   int32_t eo, int32_t frames, int32_t mirror, int32_t priority);
  // The picture drawn at a fixed size from its top-left corner (the
  // speaker face); the ease-in form also releases it once still.
  void StartFixedSizeMotion(bool ease_in, int32_t anchor_y, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                            int32_t so, int32_t eo, int32_t frames, int32_t mirror, int32_t width, int32_t height);
  // A move of the position alone (state 1 eased, 2 linear), the fade left
  // as it is.
  void StartMove(int32_t state, int32_t ease, const TalkPos& from, const TalkPos& to, int32_t frames);
  void SetMirror(int32_t code);
  void SetMultipliers(int32_t m) { picture.mulRed = picture.mulGreen = picture.mulBlue = m; }
  // The picture record reset: idle, no picture, colour white, scale 100.
  void ResetPicture();
  bool Loaded() const { return picture.texture != nullptr; }
  bool Moving() const { return picture.motion.state != 0; }
  bool Fading() const { return picture.fade.state != 0; }

  int32_t pictureSet = -1;
  int32_t face = -1;
  TalkPicture picture;
  int32_t releaseWhenStill = 0;
  // The last file asked for ("" when none), for the message when it is
  // missing.
  std::string path;

 protected:
  void StepPicture();
  // The picture record drawn, with another texture of the same size when
  // one is given.
  void DrawPicture(int32_t dx, int32_t dy, gfx::DxTexHandle instead = nullptr) const;
};

// A talk character: a face picture of its set that walks in and out,
// bobs with an emotion move and may change its face after a delay.
class CTalkChara : public CTalkCharaCGObject {
 public:
  static constexpr int32_t kPriority = 550;

  CTalkChara() = default;
  ~CTalkChara() override { FreeMouths(); }

  void Release() override;
  void Unload() override;
  void Update() override;
  void Draw(int32_t dx, int32_t dy) const override;
  bool IsBusy() const override;

  // Shows the face (a set of -1 keeps the set) and, with a delayed face and
  // delay both 0 or more, schedules that face after the delay (a face below
  // 0 then only schedules). A character that had no picture starts afresh
  // at priority 550.
  bool SetFace(int32_t set, int32_t face, int32_t delayed_face = -1, int32_t delay = -1);
  // The scheduled face: at once when run is false, else when its countdown
  // has run out.
  void TickDelayedFace(bool run);
  // Kinds 1 to 4 make one 40-pixel bump (up, down, left, right), 11 to 14 a
  // whole wave; mirrored swaps left and right.
  void SetEmotionMove(int32_t mirrored, int32_t kind);
  void ClearEmotionMove();

  // The mouth while the character's voice plays: the face's open-mouth
  // pictures ("..._m1" half open, "..._m2" open) take turns with the face
  // itself, four frames each. It moves for `frames` frames (the voice's
  // length), or while the voice is heard when its length is not known (0).
  // False, and nothing moves, when the face has no mouth pictures.
  static constexpr int32_t kMouthStepFrames = 4;
  bool StartMouth(int32_t frames);
  // One frame of it; `voice_heard` ends a mouth of unknown length.
  void StepMouth(bool voice_heard);
  void StopMouth();
  // 0 the face, 1 half open, 2 open.
  int32_t MouthPicture() const;
  static std::string MakeMouthFileName(int32_t set, int32_t face, int32_t open);

  int32_t emotionKind = 0;
  int32_t offsetX = 0, offsetY = 0;
  int32_t emotionFrame = 0, emotionPeriod = 0, emotionTotal = 0, emotionAmplitude = 0, emotionSign = 0;
  int32_t delayedCountdown = -1;
  int32_t delayedFace = -1;
  // The frames the mouth has moved, -1 while it rests; how long it moves
  // (0: while the voice is heard); its pictures and the face they belong to.
  int32_t lip = -1;
  int32_t lipFrames = 0;
  // Set while the talk stands behind the player's screens (its voice and
  // layers wait): the mouth rests shut until the talk goes on.
  bool mouthRests = false;
  gfx::DxTexHandle mouths[2] = {};
  int32_t mouthSet = -1;
  int32_t mouthFace = -1;

 private:
  void FreeMouths();
};

class CTalkBG : public CTalkCharaCGObject {
 public:
  static constexpr const char* kFolder = "BattleRes/talk/st_bg";
  static constexpr int32_t kPriority = 256;
  // Loads the picture and fades it in over the frames code, centred.
  bool ShowIn(const std::string& name, int32_t frames_code, bool opaque_start);
  // Fades it out where it stands and releases it when still.
  bool FadeOut(int32_t frames_code, bool keep_opaque);
};

class CTalkEventCG : public CTalkCharaCGObject {
 public:
  static constexpr const char* kFolder = "BattleRes/talk/st_ev";
  static constexpr int32_t kSlots = 3;
  bool ShowIn(const std::string& name, int32_t frames_code, bool opaque_start, int32_t size_code);
};

class CTalkSpeakerCG : public CTalkCharaCGObject {
 public:
  static constexpr int32_t kPriority = 770;
};

// What turns a picture's base name into a texture: the game's texture
// loader, or for the tests, which have no device, one of their own. Null
// restores the game's.
using TalkPictureLoader = gfx::DxTexHandle (*)(const char* base_name);
void SetTalkPictureLoader(TalkPictureLoader loader);
// A texture through that loader.
gfx::DxTexHandle LoadTalkTexture(const char* base_name);

// A picture name a script gives is a plain name inside its folder: no
// folder climbing, no absolute path.
bool TalkPictureNameAllowed(const std::string& name);

// A missing or unreadable picture named on stderr (a run without a device
// loads none and names none).
void ReportTalkPictureNotLoaded(const std::string& base);

}  // namespace talk
