// Linear fader and full-screen fade of the talk screens. A fader steps an
// integer value from a start to an end over a number of frames; the screen
// fade draws it as the alpha of a full-screen coloured quad.
#pragma once

#include <cstdint>

namespace gfx {

struct CLinearFader {
  int32_t active = 0;
  int32_t red = 0, green = 0, blue = 0;
  int32_t start = 0;
  int32_t delta = 0;
  int32_t total = 1;
  int32_t current = 1;

  void Reset();
  void Start(int32_t from, int32_t to, int32_t steps);
  void SetRange(int32_t from, int32_t to);
  void SetSteps(int32_t steps);
  void SetColour(int32_t r, int32_t g, int32_t b);
  void ClearColour();
  int32_t GetRed() const { return red; }
  int32_t GetGreen() const { return green; }
  int32_t GetBlue() const { return blue; }
  void StartFadeOut(int32_t kind);
  void StartFadeIn(int32_t kind);
  void Step();
  int32_t GetValue() const;
  bool IsDone() const { return active && current == total; }
  bool IsActive() const { return active != 0; }
};

// Speed kinds 0..6: 180, 135, 90, 60, 40, 20 frames, and 1 frame already
// done; other kinds keep the fader's steps.
void TalkMessage_SetSpeedKind(CLinearFader* fader, int32_t kind);

class CDrawScreenFade {
 public:
  CDrawScreenFade() { fader.Reset(); }
  virtual ~CDrawScreenFade() = default;
  void Init(int32_t priority);
  void Clear();
  int32_t Step();
  void Draw();
  // The colour Draw queues (alpha = the fader's value).
  uint32_t Colour() const;

  int32_t priority = 0;
  int32_t auto_reset = 0;
  CLinearFader fader;
};

}  // namespace gfx
