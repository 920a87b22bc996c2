// Public header of src/online (namespace online): the selection pages a
// room's owner sends before each battle, one per side, tagged with the
// room's select key. Every member keeps the last eight keys' pages,
// most recently set first, and loads the page of the current key into the
// pair the battle set-up reads once both sides are there.
//
// Plain value, no locks: the room record holds it under the room mutex.
#pragma once

#include <cstdint>
#include <string>

#include "online/net_select_entry.h"

namespace online {

class VsCharaSelectData {
 public:
  static constexpr int32_t kPages = 8;

  struct Page {
    uint8_t used = 0;
    uint32_t key = 0;
    VsSelectEntry side[2];
    bool Matches(uint32_t k) const { return used && key == k && side[0].valid && side[1].valid; }
  };

  VsCharaSelectData() { Reset(); }
  void Reset();
  // Stores one side's record under the key: the key's page (or a free
  // one, or the least recently set) moves to the front. Returns the index
  // in the page order it was found at (7 for a replaced page).
  int32_t SetPage(uint32_t key, int32_t side, const VsSelectEntry& record);
  // True when a page of the key holds both sides; they become the current
  // pair. A page with one side is not found.
  bool FindPage(uint32_t key);
  const Page* PageOf(uint32_t key) const;
  const VsSelectEntry& current(int32_t side) const { return current_[side == 1 ? 1 : 0]; }
  void set_current(int32_t side, const VsSelectEntry& e) { current_[side == 1 ? 1 : 0] = e; }
  void ClearCurrent();
  // The last lookup's or store's trace line, as the room's log prints it.
  const std::string& trace() const { return trace_; }

 private:
  void MoveToFront(int32_t i);
  Page pages_[kPages];
  int32_t order_[kPages] = {};
  VsSelectEntry current_[2];
  std::string trace_;
};

}  // namespace online
