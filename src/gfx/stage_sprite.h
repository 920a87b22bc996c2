// Public header of src/gfx (namespace gfx).
// Battle fighters drawn through the stage's background-colour techniques
// (`Chara_DrawSprite`): a `Mrv6BgEffect` record is filled from the current
// stage's light values for the object and its screen x, and every image
// layer of the frame then takes a blur, a specular and a colour pass.
//
// The stage's values belong to the battle presentation and the black-out
// switch to the battle's cut-ins; until those land they reach this drawer
// through the small records below, which their owners fill (defaults: no
// stage light, no black-out). The running talk's words come with each call
// from whoever draws (null: no talk runs).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/chara_sprite.h"

namespace gfx {

// One mode's light curve of the current stage; kind 1 is usable.
struct StageLightCurve {
  struct Colour {
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  };
  int32_t kind = 0;
  std::vector<Colour> colours;
};

// One mode's standard-pixel-height table: used when switched on.
struct StagePixelHeightTable {
  static constexpr int32_t kEntries = 101;
  uint8_t on = 0;
  float entries[kEntries] = {};
};

// The current stage's values for fighter drawing, by mode (0 normal,
// 1 monochrome; 2 and 3 are kept for the stage's other modes).
struct StageSpriteLighting {
  const StageLightCurve* curves[4] = {};
  StagePixelHeightTable heights[4];
  // StageLight_GetCharaColor: fills the specular base and height (four
  // floats each) from the stage's colour slot of the mode sampled at x.
  // Unset: both stay 0.
  void (*chara_colour)(int32_t mode, int32_t x, float base[4], float height[4]) = nullptr;
};
StageSpriteLighting& GetStageSpriteLighting();

// The battle's black-out switch (set by the cut-in black-out).
void SetBtlBlackOutSwitch(int32_t on);
int32_t GetBtlBlackOutSwitch();

// The words of the running talk that battle drawing reads.
struct TalkControllerWords {
  int32_t greyScale = 0;    // 1: battle sprites in grey scale
  int32_t shadowStyle = 0;  // 2 or 4: flat shadows
  int32_t stageLight = 0;   // 1 or 2: sprites go through Chara_DrawSprite; 2 also monochrome
  // The talk's screen quake as a move of the battle camera (1/128 pixel):
  // the stage and the fighters behind the talk shake with its pictures.
  int32_t cameraX = 0;
  int32_t cameraY = 0;
};
// Where the battle's drawing finds them: the talk, which the shell hands to
// the drawing at construction.
class TalkWordsSource {
 public:
  virtual ~TalkWordsSource() = default;
  // The running talk's words, null while no talk has published any.
  virtual const TalkControllerWords* ActiveTalkWords() const = 0;
};

// Sets the monochrome display mode, fills the background-colour record for
// an object at screen x (pixels) with the stage's values and `selector`
// (index into the pixel-height table), the object's draw transform as the
// record's local matrix, and draws param's frame through the passes. A
// talk whose stage light is 2 draws in monochrome (talk null: no talk).
// param.bgEffect is the caller's again afterwards (the record lives only
// for this call).
void Chara_DrawSprite(CharaDrawParam* param, const Mrv6Matrix& objectTransform, int32_t x, uint8_t selector,
                      bool filterFlag, const TalkControllerWords* talk);
// The quads Chara_DrawSprite queues (each with the record as it stood for
// its pass), appended to out; sets the mode the same way.
void Chara_BuildSprite(CharaDrawParam* param, const Mrv6Matrix& objectTransform, int32_t x, uint8_t selector,
                       bool filterFlag, const TalkControllerWords* talk, Mrv6QuadBuffer* out);
// The record Chara_DrawSprite would draw with (and the mode it sets), for
// callers that need it without drawing.
Mrv6BgEffect Chara_MakeBgEffect(const Mrv6Matrix& objectTransform, int32_t x, uint8_t selector, bool filterFlag,
                                const TalkControllerWords* talk, int32_t* monochromeMode);

}  // namespace gfx
