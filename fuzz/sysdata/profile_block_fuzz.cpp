// A profile block as a card user's file or the save buffer hands it in: any
// bytes (padded or cut to 16,384) pass the check, the upgrade and the text
// reads without harm; a block of format 1 or 2 comes out as a sound format
// 3, any other format is made new or left alone, and texts stay in their
// fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "save/player_result.h"
#include "save/profile_upgrade.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto p = std::make_unique<CPlayerResult>();
  p->block.fill(0);
  std::copy(data, data + std::min(size, p->block.size()), p->block.begin());
  const uint32_t version = p->Version();
  auto q = std::make_unique<CPlayerResult>(*p);
  PlayerResult_Upgrade(q.get());
  if (version <= 2 && (q->Version() != 3 || q->IsValid() != 1)) std::abort();
  if (version > 2 && q->block != p->block) std::abort();
  if (q->Title().size() > 64 || q->Comment().size() > 128 || q->Guild().size() > 64) std::abort();
  if (p->Validate() < 0 && (p->IsValid() != 1 || p->Version() != 3)) std::abort();
  for (int32_t c = -1; c <= 40; ++c) {
    if (q->Battles(c, 39) != 0 && (c < 0 || c > 39)) std::abort();
    q->IsColorUnlocked(c, c);
  }
  return 0;
}
