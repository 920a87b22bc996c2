// Small helpers the menu screens share: a linear tween of two integers over
// a number of frames, and linear blends of integers and floats.
#pragma once

#include <cstdint>

namespace scene {

class CValueTween {
 public:
  CValueTween() = default;
  // Optional outputs that receive the current values on every write.
  void Bind(int32_t* outA, int32_t* outB);
  // Stops any run and publishes (a, b) at once.
  void Set(int32_t a, int32_t b);
  void Start(int32_t endA, int32_t endB, uint32_t frames);
  // One frame of the run.
  void Update();
  void Write();
  float GetProgress() const;
  int32_t GetA() const { return currentA_; }
  int32_t GetB() const { return currentB_; }
  bool IsActive() const { return active_ != 0; }

 private:
  uint8_t active_ = 0;
  int32_t startA_ = 0, startB_ = 0;
  int32_t endA_ = 0, endB_ = 0;
  int32_t currentA_ = 0, currentB_ = 0;
  int32_t* outA_ = nullptr;
  int32_t* outB_ = nullptr;
  uint32_t frame_ = 0;
  uint32_t frames_ = 0;
};

// 24-byte colour record of the colour pickers; the owners give meaning to the
// bytes after the first thirteen.
struct ColourSlot {
  ColourSlot();
  uint8_t bytes[24];
};

int32_t LerpInt(int32_t a, int32_t b, float t);
float LerpFloat(float a, float b, float t);

}  // namespace scene
