// The network menus' avatars (namespace netwidgets): two entries for each
// of the first 64 characters in the character table's display order, each
// with its character data and palettes once they have loaded. Entries are
// assigned first and become ready one by one as they load; a drawer shows
// only ready ones, and reads them only after the load has been seen to end.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "chardata/chara_palette.h"
#include "netwidgets/net_chara_files.h"

namespace netwidgets {

inline constexpr int32_t kNetAvatarCharas = 64;
inline constexpr int32_t kNetAvatarsPerChara = 2;
inline constexpr int32_t kNetAvatarEntries = kNetAvatarCharas * kNetAvatarsPerChara;

struct NetAvatarRecord {
  int32_t state = 0;
  // The character once its data has loaded, -1 before.
  int32_t chara = -1;
  NetAvatarData data;
  chardata::CCharaPalette palette;
  int32_t flag = 0;
};

struct NetAvatarEntry {
  bool assigned = false;
  bool ready = false;
  int32_t chara = -1;
  std::unique_ptr<NetAvatarRecord> record;
};

class NetAvatarSet {
 public:
  // Entries 2k and 2k + 1 for the k-th character of `display_order` (the
  // first 64 with numbers 0 and up), then each loaded in order.
  void LoadAll(const std::vector<int32_t>& display_order, NetCharaFiles& files);
  void Release();
  const std::array<NetAvatarEntry, kNetAvatarEntries>& Entries() const { return entries_; }
  // The seats' cards build their sheet pages in their own colours: entry i
  // to write, null outside 0..127.
  NetAvatarEntry* MutableEntry(int32_t i) {
    return i >= 0 && i < kNetAvatarEntries ? &entries_[static_cast<size_t>(i)] : nullptr;
  }
  int32_t AssignedCharas() const { return assignedCharas_; }
  int32_t ReadyCount() const;
  // Counts the releases and finished loads: a drawer that keeps an entry
  // sees by it that the entry went. While a load runs Loading is true and
  // no entry is to be read.
  uint32_t Generation() const { return generation_.load(); }
  bool Loading() const { return loading_.load(); }

 private:
  std::atomic<uint32_t> generation_{0};
  std::atomic<bool> loading_{false};
  std::array<NetAvatarEntry, kNetAvatarEntries> entries_{};
  int32_t assignedCharas_ = 0;
};

}  // namespace netwidgets
