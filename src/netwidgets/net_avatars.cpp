#include "netwidgets/net_avatars.h"

namespace netwidgets {

void NetAvatarSet::Release() {
  // Before anything goes: a card that drew from the old entries lets them
  // go on its next frame.
  generation_.fetch_add(1);
  for (NetAvatarEntry& e : entries_) {
    e.record.reset();
    e.assigned = e.ready = false;
    e.chara = -1;
  }
  assignedCharas_ = 0;
}

void NetAvatarSet::LoadAll(const std::vector<int32_t>& display_order, NetCharaFiles& files) {
  loading_.store(true);
  Release();
  for (int32_t chara : display_order) {
    // The set has room for 64 characters; later ones get no avatar.
    if (assignedCharas_ >= kNetAvatarCharas) break;
    if (chara < 0) continue;
    for (int32_t k = 0; k < kNetAvatarsPerChara; ++k) {
      NetAvatarEntry& e = entries_[static_cast<size_t>(assignedCharas_ * kNetAvatarsPerChara + k)];
      e.assigned = true;
      e.ready = false;
      e.chara = chara;
      e.record = std::make_unique<NetAvatarRecord>();
    }
    ++assignedCharas_;
  }
  for (NetAvatarEntry& e : entries_) {
    if (!e.assigned || e.record == nullptr) continue;
    // A missing avatar leaves its entry unready; a missing palette does not.
    if (!files.LoadAvatar(e.chara, &e.record->data)) continue;
    e.record->chara = e.chara;
    files.LoadPalette(e.chara, &e.record->palette);
    e.ready = true;
  }
  generation_.fetch_add(1);
  loading_.store(false);
}

int32_t NetAvatarSet::ReadyCount() const {
  int32_t n = 0;
  for (const NetAvatarEntry& e : entries_) n += e.ready ? 1 : 0;
  return n;
}

}  // namespace netwidgets
