// The bound-capture steering: while a fighter is held in a bound capture
// (its bound-capture byte is 1), a centre for its side moves between the
// two fighters every step, and the pull of the pair against the centre turns
// into gains or losses of the side's GRV gauge.
//
// One record per side, part of the battle state image (48 bytes, the twelve
// words big-endian, side 0 first). Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct PLAYER_DATA;

// A centre y of this value means the centre is not set.
inline constexpr int32_t kBoundCaptureUnset = -32000;

struct BoundCaptureRecord {
  int32_t centre_x = 0;
  int32_t centre_y = 0;
  int32_t step_x = 0;
  int32_t step_y = 0;
  int32_t push = 0;   // grows while the pair leans one way, shrinks the other
  int32_t steer = 0;  // -100..100
};

inline constexpr int32_t kBoundCaptureImageSize = 48;
inline constexpr int32_t kBoundCaptureRecordSize = 24;

// Every word 0 (a new battle).
void BoundCapture_Reset();
int32_t BoundCapture_Save(uint8_t* out);       // 48
int32_t BoundCapture_Load(const uint8_t* in);  // 48
int32_t BoundCaptureRecord_Save(const BoundCaptureRecord& r, uint8_t* out);  // 24
int32_t BoundCaptureRecord_Load(BoundCaptureRecord* r, const uint8_t* in);   // 24

// One step of the fighter's side record (the fighter pre-step runs it for
// every body that is not held); 1 when the centre moved.
int32_t BoundCapture_Update(BoundCaptureRecord* record, PLAYER_DATA* fighter);

}  // namespace battle
