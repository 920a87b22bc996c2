/*
 * Pages stay where they are in storage; only order_, a list of page numbers, is rearranged to put
 * the most recently set key first. SetPage fills a page one side at a time, and FindPage copies a
 * page with both sides into the current pair. Lookups leave the order alone, so a page's age
 * counts from its last store.
 */
#include "online/room_pages.h"

#include <cstdio>

namespace online {
namespace {

// A cleared record: nothing chosen, the first word unset-flagged.
VsSelectEntry ClearedRecord() {
  VsSelectEntry e;
  e.FullClear();
  e.choice_a = 0;
  e.locked = 1;
  e.choice_b = -1;
  return e;
}

std::string Trace(const char* what, int32_t i) {
  char line[64];
  std::snprintf(line, sizeof line, "VsCharaSelectData->%s:%d", what, i);
  return line;
}

}  // namespace

void VsCharaSelectData::Reset() {
  for (int32_t i = 0; i < kPages; ++i) {
    pages_[i] = Page();
    pages_[i].side[0] = pages_[i].side[1] = ClearedRecord();
    order_[i] = i;
  }
  ClearCurrent();
  trace_.clear();
}

void VsCharaSelectData::ClearCurrent() { current_[0] = current_[1] = ClearedRecord(); }

void VsCharaSelectData::MoveToFront(int32_t i) {
  // With the order 0, 1, 2, 3 and i = 2 the result is 2, 0, 1, 3.
  const int32_t page = order_[i];
  for (int32_t k = i; k > 0; --k) order_[k] = order_[k - 1];
  order_[0] = page;
}

int32_t VsCharaSelectData::SetPage(uint32_t key, int32_t side, const VsSelectEntry& record) {
  if (side != 0 && side != 1) return -1;
  int32_t found = -1;
  bool fresh = false;
  for (int32_t i = 0; i < kPages; ++i) {
    const Page& p = pages_[order_[i]];
    // Used pages come before free ones in the order, so the key cannot turn up further on.
    if (!p.used) {
      found = i;
      fresh = true;
      break;
    }
    if (p.key == key) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    // Eight other keys: the least recently set page gives way.
    found = kPages - 1;
    fresh = true;
  }
  MoveToFront(found);
  Page& p = pages_[order_[0]];
  if (fresh) {
    // Clearing both sides keeps the old key's record from pairing with the new one.
    p.side[0] = p.side[1] = ClearedRecord();
    p.used = 1;
    p.key = key;
  }
  p.side[side] = record;
  trace_ = Trace("SetPage", found);
  return found;
}

const VsCharaSelectData::Page* VsCharaSelectData::PageOf(uint32_t key) const {
  for (int32_t i = 0; i < kPages; ++i) {
    if (pages_[order_[i]].Matches(key)) return &pages_[order_[i]];
  }
  return nullptr;
}

// On a miss the current pair and the trace keep their former values.
bool VsCharaSelectData::FindPage(uint32_t key) {
  for (int32_t i = 0; i < kPages; ++i) {
    const Page& p = pages_[order_[i]];
    if (!p.Matches(key)) continue;
    current_[0] = p.side[0];
    current_[1] = p.side[1];
    trace_ = Trace("FindPage", i);
    return true;
  }
  return false;
}

}  // namespace online
