// Battle characters on the talk stage: the fighters' motions.
#include "talk/talk_stage_fighters.h"

namespace talk {

namespace {
// The ease-out curve the characters' entrances use.
constexpr int32_t kEaseOut = 2;
}  // namespace

void CTalkStageFighter::Show(int32_t chara_no, int32_t at_x, int32_t at_y, int32_t turned, int32_t frames) {
  // Clear replaces the whole struct, so a motion or fade left from the previous character ends
  // here; it has to come before the new values are written.
  Clear();
  chara = chara_no;
  facing = turned != 0 ? 1 : 0;
  startX = endX = x = at_x;
  startY = endY = y = at_y;
  startOpacity = 0;
  endOpacity = 255;
  TalkTweenStart(&fade, 1, kEaseOut, frames);
  opacity = TalkLerp(startOpacity, endOpacity, fade.ratio);
}

void CTalkStageFighter::MoveTo(int32_t to_x, int32_t to_y, int32_t frames) {
  // The present place becomes the start, so a call made during a motion sets out from where the
  // fighter is now, not from the old start or end.
  startX = x;
  startY = y;
  endX = to_x;
  endY = to_y;
  TalkTweenStart(&motion, 1, kEaseOut, frames);
  x = TalkLerp(startX, endX, motion.ratio);
  y = TalkLerp(startY, endY, motion.ratio);
}

void CTalkStageFighter::Update() {
  if (!Shown()) return;
  if (motion.state != 0) {
    TalkTweenStep(&motion);
    x = TalkLerp(startX, endX, motion.ratio);
    y = TalkLerp(startY, endY, motion.ratio);
  }
  if (fade.state != 0) {
    TalkTweenStep(&fade);
    opacity = TalkLerp(startOpacity, endOpacity, fade.ratio);
  }
}

}  // namespace talk
