// The attack block's 71-byte big-endian image, kept in the battle state
// image beside the play state. Only the values travel: the block in memory
// keeps its own layout.
#include "chardata/mrv6_file.h"

namespace chardata {

namespace {

// Writes values with the highest byte first and moves on past each one. It knows no length, so the
// caller provides room for the whole image.
class BeOut {
 public:
  explicit BeOut(uint8_t* p) : p_(p) {}
  void U8(uint8_t v) { *p_++ = v; }
  void I16(int16_t v) {
    // Going through the unsigned type keeps the bit pattern: -2 becomes 0xFFFE and is written as
    // FF, FE.
    U8(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void I32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) U8(static_cast<uint8_t>(u >> s));
  }

 private:
  uint8_t* p_;
};

class BeIn {
 public:
  explicit BeIn(const uint8_t* p) : p_(p) {}
  uint8_t U8() { return *p_++; }
  int16_t I16() {
    // Read in a statement of its own, because the two sides of `|` may be evaluated in either
    // order and the bytes would then swap.
    const uint16_t hi = U8();
    return static_cast<int16_t>(hi << 8 | U8());
  }
  int32_t I32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | U8();
    return static_cast<int32_t>(v);
  }

 private:
  const uint8_t* p_;
};

// One field list for both directions keeps the two in step.
template <typename Io, typename Block>
void Fields(Io& io, Block* b) {
  // The order of these calls is the image's layout: moving, adding or removing one shifts the
  // fields after it and makes earlier images unreadable.
  io(b->atgd);
  io(b->athe[0]);
  io(b->athe[1]);
  io(b->atge[0]);
  io(b->atge[1]);
  io(b->atsn);
  io(b->atsu);
  io(b->atkk);
  io(b->atng);
  io(b->ats);
  io(b->atsa);
  io(b->aths);
  io(b->atht);
  io(b->atsh);
  io(b->atrf);
  io(b->athh);
  io(b->atgn);
  io(b->atbc);
  io(b->atf1);
  io(b->atat);
  io(b->atam);
  io(b->atca);
  io(b->atab);
  io(b->atvd);
  io(b->atbg);
  io(b->atc0[0]);
  io(b->atc0[1]);
  io(b->atc0[2]);
  // Three rows of two kinds with two values each, 12 values in all.
  for (int row = 0; row < 3; ++row)
    for (int kind = 0; kind < 2; ++kind) {
      io(b->vectors[row][kind][0]);
      io(b->vectors[row][kind][1]);
    }
}

}  // namespace

int32_t Mrv6AttackBlock::SaveState(uint8_t* image, const Mrv6AttackBlock* block) {
  BeOut out(image);
  auto io = [&out](const auto& v) {
    using T = std::decay_t<decltype(v)>;
    // The field's own size picks its width in the image, so changing a field's type changes the
    // layout, and `kImageSize` has to follow.
    if constexpr (sizeof(T) == 1) out.U8(static_cast<uint8_t>(v));
    else if constexpr (sizeof(T) == 2) out.I16(static_cast<int16_t>(v));
    else out.I32(static_cast<int32_t>(v));
  };
  Fields(io, block);
  return kImageSize;
}

int32_t Mrv6AttackBlock::LoadState(Mrv6AttackBlock* block, const uint8_t* image) {
  BeIn in(image);
  auto io = [&in](auto& v) {
    using T = std::decay_t<decltype(v)>;
    // Mirrors the width choice made when saving; the cast brings the raw value back to the field's
    // own type.
    if constexpr (sizeof(T) == 1) v = static_cast<T>(in.U8());
    else if constexpr (sizeof(T) == 2) v = static_cast<T>(in.I16());
    else v = static_cast<T>(in.I32());
  };
  Fields(io, block);
  return kImageSize;
}

}  // namespace chardata
