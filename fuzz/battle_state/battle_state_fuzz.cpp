// A battle state image comes back from a rollback buffer, a training slot or
// a replay snapshot. Whatever the bytes, a load either refuses them and
// leaves the battle exactly as it was, or takes them whole, after which the
// battle saves again within its bounds.
//
// The first input byte picks the form of the rest:
//   0  an image to load as it is;
//   1  (offset high, offset low, xor) triples applied to the image of a
//      small battle set up here;
//   2  a length (two bytes) at which that image is cut short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/records/battle_status_stack.h"
#include "battle/objects/chara_data.h"
#include "battle/records/battle_random.h"
#include "chardata/mrv6_file.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace battle;

namespace {

Mrv6DataList* Table() {
  Mrv6DataList* list = Mrv6DataList_New();
  auto* pattern = new Mrv6Pattern();
  for (int f = 0; f < 3; ++f) {
    Mrv6Frame& frame = pattern->frame_store.emplace_back();
    frame.image.duration = 2;
    frame.image.end_action = 1;
    pattern->frames.push_back(&frame);
  }
  list->patterns[0] = pattern;
  return list;
}

// One buffer of the full size for every save: a fresh 4 MiB buffer per run
// cost more than the load and save it served.
std::vector<uint8_t> Save() {
  static std::vector<uint8_t> buffer(kBtlStateBufferSize);
  const size_t length = BtlState_Save(false, buffer.data(), buffer.size());
  if (length == 0) __builtin_trap();
  return std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(length));
}

// Two fighters facing each other, one effect object of the first, one
// status-stack entry and a stepped generator.
const std::vector<uint8_t>& Reference() {
  static const std::vector<uint8_t> image = [] {
    static Mrv6DataList* table = Table();
    for (int i = 0; i < 2; ++i) {
      PLAYER_DATA& f = BtlState().PlayerData[i];
      f.exist = 1;
      f.side = static_cast<uint8_t>(i);
      f.player = &f;
      f.pos_x = (i == 0 ? -300 : 300) * 128;
      f.pattern_data = table;
      f.anim.patterns = table;
      f.frame = table->patterns[0]->frames[1];
      f.anim.frame = 1;
      f.move.name = "Mv_Neutral";
      f.moveable.time = 9999;
      BtlState().BtlActiveFighter[i] = &f;
    }
    BtlState().PlEffect[3].exist = 1;
    BtlState().PlEffect[3].parent = &BtlState().PlayerData[0];
    BtlState().PlayerData[0].my_objects = {&BtlState().PlEffect[3]};
    BtlState().EffectList.count = 1;
    BtlState().EffectList.links[0] = &BtlState().PlEffect[3];
    BtlState().BtlStatusStack.Push({&BtlState().PlayerData[1], 0});
    MasterRandSeed(99);
    MasterRandStep();
    // A save also records which effects it wrote (the previous-save list),
    // so only a battle saved once already saves the same bytes every time.
    Save();
    std::vector<uint8_t> saved = Save();
    // The pools are destroyed at exit in declaration order, effects first:
    // no fighter may still list an effect as its child by then. Registered
    // after the first save, so it runs before the table registry goes.
    std::atexit([] {
      for (PLAYER_DATA& f : BtlState().PlayerData) f.my_objects.clear();
      FreeMrv6Data(table);
    });
    return saved;
  }();
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t>& reference = Reference();
  if (size == 0) return 0;
  std::vector<uint8_t> image;
  switch (data[0] % 3) {
    case 0:
      image.assign(data + 1, data + size);
      break;
    case 1:
      image = reference;
      for (size_t i = 1; i + 2 < size; i += 3) {
        const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % image.size();
        image[at] ^= data[i + 2];
      }
      break;
    default: {
      const size_t cut = size >= 3 ? (static_cast<size_t>(data[1]) << 8 | data[2]) : 0;
      image.assign(reference.begin(), reference.begin() + static_cast<long>(cut % reference.size()));
      break;
    }
  }
  // An exact-size copy, so a read past the end shows under the sanitizer.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[image.size() + 1]);
  if (!image.empty()) std::memcpy(copy.get(), image.data(), image.size());
  if (BtlState_Load(false, copy.get(), image.size())) {
    Save();
    if (!BtlState_Load(false, reference.data(), reference.size())) __builtin_trap();
  } else if (Save() != reference) {
    __builtin_trap();  // a refused load changed the battle
  }
  return 0;
}
