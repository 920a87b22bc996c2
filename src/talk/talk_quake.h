// src/talk (namespace talk): the talk's screen quake.
//
// A quake record gives an x and a y offset every frame; the talk draws the
// background, the characters and the event pictures shifted by them (the
// speaker face and the texts stay put). The script's quake command starts
// and stops it; the layer update steps it once a frame. The shake draws
// from one of the process's numbered random generators, so its sequence
// depends on whatever else draws from that generator. Game thread.
#pragma once

#include <cstdint>

namespace talk {

class TalkQuake {
 public:
  // Kinds of the record (the script asks for 0 to 4, which become 1, 2, 7,
  // 8 and 9).
  enum Kind : int32_t {
    kNone = 0, kStopped = 1, kShake = 2, kShakeTimed = 3, kDecay = 4, kSineA = 5, kSineB = 6, kSineShake = 7,
    kVertical = 8, kHorizontal = 9,
  };
  static constexpr int32_t kParams = 5;
  // A level above this locks the record: starts are ignored and timed kinds
  // do not stop by themselves.
  static constexpr int32_t kLockLevel = 65535;

  TalkQuake();
  void Reset();
  // Kind asked 0 stops; 1 shakes both axes by the first value; 2 shakes by
  // the first value, dying away over the second value's frames; 3 shakes
  // vertically, 4 horizontally. Other kinds do nothing. A running quake is
  // replaced at once.
  void Start(int32_t asked, const int32_t* values, int32_t count);
  // One frame.
  void Update();
  // The per-draw turn of the sine kinds' direction.
  void FlipDirection();
  // How strong a quake of a kind with its values is (only a record at the
  // lock level weighs it).
  static int32_t Strength(int32_t kind, const int32_t* p);

  // A value in [0, n) from the quake's generator; 0 for n of 0 or less.
  int32_t Random(int32_t n) const;

  int32_t kind = kNone;
  int32_t level = 0;
  int32_t p[kParams] = {};
  int32_t x = 0;
  int32_t y = 0;
  // The generator the shake draws from (one of the process's records).
  int32_t generator = 1;

 private:
  void Stop();
  float SineOf() const;
};

}  // namespace talk
