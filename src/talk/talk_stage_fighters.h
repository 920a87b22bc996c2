// src/talk (namespace talk): battle characters on the talk stage.
//
// A talk may bring fighters onto its stage in battle slots 4 to 10: their
// own sprites, loaded with their palettes by the character loaders, animated
// in their patterns and drawn behind the talk's character pictures. The
// loaders and the sprite drawing live in the select layer, which sits above
// the talk, so the talk reaches them through a provider the shell hands in;
// without one (a talk run alone) a load is refused with a message and the
// talk goes on.
//
// Where a fighter stands is given in the stage's own coordinates: x from
// the screen's centre, y up from the ground line, in pixels. It moves and
// fades with the same eased motions as the talk's pictures.
#pragma once

#include <cstdint>
#include <string>

#include "talk/talk_picture.h"

namespace talk {

inline constexpr int32_t kTalkFighterFirstSlot = 4;
// The move a fighter takes when it arrives on the talk's stage.
inline constexpr const char* kTalkStandMove = "TalkMv_Neutral";
inline constexpr int32_t kTalkFighterSlots = 7;  // battle slots 4 to 10
// The ground line the fighters stand on: just above the message window.
inline constexpr int32_t kTalkFighterGroundY = 520;
// Over the background, behind the event pictures and the characters.
inline constexpr int32_t kTalkFighterPriority = 300;

class TalkStageFighterProvider {
 public:
  virtual ~TalkStageFighterProvider() = default;
  // Loads the character's sprite and palettes into the battle slot, in the
  // colour given, standing in its first pattern. Runs on the talk's loader
  // thread while the game thread leaves the slot alone. False with *why
  // (which file, what is wrong) when it does not load; the slot is empty.
  virtual bool Load(int32_t slot, int32_t chara, int32_t colour, std::string* why) = 0;
  virtual void Release(int32_t slot) = 0;
  // Starts a pattern from its first frame; false when the fighter has none
  // of that number (the one it shows goes on).
  virtual bool SetPattern(int32_t slot, int32_t pattern) = 0;
  // Asks for the fighter's own move, by its move table's name or by its
  // command list's number, as its next: it plays on the stage as it would
  // in a battle with nobody at the pad and nobody to hit (its patterns,
  // its motion, its next moves). False with *why when the fighter has no
  // such move (what it does goes on).
  virtual bool StartMove(int32_t slot, const std::string& move, std::string* why) = 0;
  virtual bool StartMoveById(int32_t slot, int32_t number, std::string* why) = 0;
  // The pattern shown, -1 when the slot is empty.
  virtual int32_t Pattern(int32_t slot) const = 0;
  // One frame: the fighter's move, then its animation.
  virtual void Step(int32_t slot) = 0;
  // The sprite with its feet at screen (x, y), turned to the left when
  // facing is 1, moved on from there by as far as its move took it.
  virtual void Draw(int32_t slot, int32_t x, int32_t y, int32_t facing, int32_t alpha, int32_t priority) const = 0;

  // The battle stage behind the talk and the fighters' light from it,
  // through the battle presentation's loader. Game thread only: the
  // stage's model makes its buffers as it loads.
  // The stage the battle's presentation holds now, -1 none.
  virtual int32_t LoadedStage() const = 0;
  // Lets go of that stage (model, lights, targets).
  virtual void ReleaseStage() = 0;
  // Loads stage `stage` with its targets; false with *why (the stage or
  // its file) when it cannot, nothing loaded then.
  virtual bool LoadStage(int32_t stage, std::string* why) = 0;
  // The loaded stage, seen from a still camera at the stage's centre,
  // queued at `priority`.
  virtual void DrawStage(int32_t priority) = 0;
  // The fighters' lighting pictures replaced: the stage's folder into the
  // first set, the default folder's into the second. False when the
  // stage's pictures did not load (the set keeps none then).
  virtual bool LoadLighting(int32_t stage) = 0;
};

// Behind the fighters and the talk's pictures, over the scene's backdrop.
inline constexpr int32_t kTalkStagePriority = 250;

// One battle character on the stage, as the talk moves it.
struct CTalkStageFighter {
  int32_t chara = -1;  // the character shown, -1 none
  int32_t facing = 0;  // 0 to the right, 1 to the left
  TalkTween motion;
  int32_t startX = 0, startY = 0, endX = 0, endY = 0, x = 0, y = 0;
  TalkTween fade;
  int32_t startOpacity = 255, endOpacity = 255, opacity = 255;

  bool Shown() const { return chara >= 0; }
  // Just loaded: at (x, y), fading in over `frames` (0: at once).
  void Show(int32_t chara_no, int32_t at_x, int32_t at_y, int32_t turned, int32_t frames);
  // From where it stands to (x, y) over `frames`, eased out (0: at once).
  void MoveTo(int32_t to_x, int32_t to_y, int32_t frames);
  void Update();
  bool IsBusy() const { return Shown() && (motion.state != 0 || fade.state != 0); }
  void Clear() { *this = CTalkStageFighter{}; }
  // Where its feet are on the screen.
  int32_t ScreenX() const { return 640 + x; }
  int32_t ScreenY() const { return kTalkFighterGroundY - y; }
};

}  // namespace talk
