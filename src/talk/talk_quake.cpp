#include "talk/talk_quake.h"

#include <climits>
#include <cmath>

#include "core/random.h"

namespace talk {

TalkQuake::TalkQuake() { Reset(); }

void TalkQuake::Reset() {
  kind = kNone;
  level = 0;
  for (int32_t& v : p) v = 0;
  x = y = 0;
}

int32_t TalkQuake::Random(int32_t n) const {
  // A negative amplitude from a script would ask the generator for a range
  // it has not got: such a shake stands still on that axis.
  if (n <= 0) return 0;
  core::RandGenState* gen = core::GetRandGen(generator);
  return gen != nullptr ? core::RandGen_Draw(gen, n) : 0;
}

void TalkQuake::Stop() {
  if (level > kLockLevel) return;
  kind = kStopped;
  level = 0;
}

void TalkQuake::Start(int32_t asked, const int32_t* values, int32_t count) {
  if (asked < 0 || asked > 4) return;
  if (level > kLockLevel) return;
  kind = kStopped;
  level = 0;
  // The new quake starts from rest: an axis it does not shake would keep
  // the old quake's last offset for as long as it runs.
  x = y = 0;
  const int32_t a = values != nullptr && count > 0 ? values[0] : 0;
  const int32_t frames = values != nullptr && count > 1 ? values[1] : 0;
  switch (asked) {
    case 0: return;
    case 1:
      kind = kShake;
      p[0] = -(a / 2);
      p[1] = a;
      p[2] = -(a / 2);
      p[3] = a;
      break;
    case 2:
      kind = kSineShake;
      p[0] = a;
      p[1] = a;
      p[2] = frames;
      p[3] = 0;
      p[4] = 1;
      break;
    case 3:
      kind = kVertical;
      p[0] = -(a / 2);
      p[1] = a;
      break;
    case 4:
      kind = kHorizontal;
      p[0] = -(a / 2);
      p[1] = a;
      break;
    default: return;
  }
  level = 1;
}

float TalkQuake::SineOf() const {
  const float degrees = static_cast<float>(p[3]) * 90.0f / static_cast<float>(p[2]);
  return std::sin(degrees * 3.14159265f / 180.0f);
}

void TalkQuake::Update() {
  switch (kind) {
    case kStopped:
      x = y = 0;
      break;
    case kShake:
    case kShakeTimed:
      x = p[0] + Random(p[1]);
      y = p[2] + Random(p[3]);
      if (kind == kShakeTimed && --p[4] <= 0) Stop();
      break;
    case kDecay: {
      auto axis = [&](int32_t* amount, int32_t step, int32_t* out) {
        if (*amount == 0) return;
        *out = (Random(*amount > INT_MAX / 2 ? INT_MAX : 2 * *amount) - *amount) / 256;
        const int32_t before = *amount;
        *amount -= step;
        if ((before > 0 && *amount < 0) || (before < 0 && *amount > 0)) *amount = 0;
      };
      axis(&p[0], p[2], &x);
      axis(&p[1], p[3], &y);
      if (p[0] == 0 && p[1] == 0) Stop();
      break;
    }
    case kSineA:
    case kSineB:
    case kSineShake: {
      // A curve of no frames has nothing to run: it ends at once, still.
      if (p[2] <= 0) {
        x = y = 0;
        Stop();
        break;
      }
      const float s = SineOf();
      const int32_t dx = static_cast<int32_t>(static_cast<float>(p[0]) - s * static_cast<float>(p[0]));
      const int32_t dy = static_cast<int32_t>(static_cast<float>(p[1]) - s * static_cast<float>(p[1]));
      if (kind == kSineShake) {
        x = dx != 0 ? Random(dx) * p[4] : 0;
        y = dy != 0 ? Random(dy) * p[4] : 0;
      } else {
        x = dx * p[4];
        y = dy * p[4];
      }
      if (++p[3] >= p[2]) {
        Stop();
        // What is left of the curve at its end is nothing: the shake ends
        // still rather than on its last random offset.
        if (kind == kStopped) x = y = 0;
      }
      break;
    }
    case kVertical: y = p[0] + Random(p[1]); break;
    case kHorizontal: x = p[0] + Random(p[1]); break;
    default: break;
  }
}

void TalkQuake::FlipDirection() {
  if (kind == kSineA || kind == kSineShake) {
    p[4] = -p[4];
  } else if (kind == kSineB) {
    p[4] ^= 1;
  }
}

int32_t TalkQuake::Strength(int32_t k, const int32_t* v) {
  // Worked in 64 bits: a script's amplitude may be anything.
  const int64_t a0 = v[0], a1 = v[1], a2 = v[2], a3 = v[3], a4 = v[4];
  int64_t s = 0;
  switch (k) {
    case kNone: return 0;
    case kStopped: return INT_MAX;
    case kShake: s = a3 * a3 + a1 * a1; break;
    case kShakeTimed: s = (a3 + a1) * a4; break;
    case kDecay: s = a0 * a0 + a1 * a1; break;
    case kVertical:
    case kHorizontal: s = a1 * a1; break;
    case kSineA:
    case kSineB:
    case kSineShake: s = (a1 + a0) * (a3 > a2 ? a3 - a2 : a2 - a3) / 2; break;
    default: return 0;
  }
  return static_cast<int32_t>(s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : s);
}

}  // namespace talk
