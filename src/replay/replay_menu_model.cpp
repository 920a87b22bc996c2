/*
 * Holds the replay list's rules, working directly on the bytes of the store image without drawing
 * or reading input. Build turns a filter into a list of slot numbers; the cursor and window index
 * that list, while the marks hold slot numbers. Protecting and deleting edit the image in place
 * and set `modified`. Whatever moves slots must therefore drop the marks and rebuild the list
 * before the window is clamped.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "replay/replay_menu.h"
#include "save/replay_store.h"

namespace replay {

namespace {

// Assembled byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of `p`.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint8_t* Slot(std::vector<uint8_t>& image, int32_t n) {
  return image.data() + static_cast<size_t>(n) * save::kRepDataSlotBytes;
}
const uint8_t* Slot(const std::vector<uint8_t>& image, int32_t n) {
  return image.data() + static_cast<size_t>(n) * save::kRepDataSlotBytes;
}

bool Protected(const uint8_t* slot) { return slot[save::kRepDataProtectedAt] == 1; }

bool PassesFilter(const uint8_t* slot, int32_t filter, const std::vector<int32_t>& charas) {
  if (filter == 0) return true;
  if (filter == 1) return slot[save::kRepDataProtectedAt] != 0;
  const size_t k = static_cast<size_t>(filter - 2);
  // A filter number past the character table matches nothing, so its list comes out empty.
  if (k >= charas.size()) return false;
  const uint32_t chara = static_cast<uint32_t>(charas[k]);
  return Le32(slot + save::kRepDataPlayerAt[0] + 16) == chara || Le32(slot + save::kRepDataPlayerAt[1] + 16) == chara;
}

}  // namespace

int32_t RepStore_Compact(uint8_t* image) {
  int32_t used = 0;
  for (size_t n = 0; n < save::kRepDataSlots; ++n) {
    uint8_t* slot = image + n * save::kRepDataSlotBytes;
    if (!save::RepDataSlot_IsUsed(slot)) continue;
    // `used` never exceeds `n`, so a slot only moves towards the front and no slot still to be
    // visited is overwritten. With slots 0 and 2 used, slot 2 is copied to 1.
    if (static_cast<size_t>(used) != n) {
      std::memmove(image + static_cast<size_t>(used) * save::kRepDataSlotBytes, slot, save::kRepDataSlotBytes);
    }
    ++used;
  }
  // Also clears the old copies of the slots that moved, which would otherwise show up as
  // duplicates.
  std::memset(image + static_cast<size_t>(used) * save::kRepDataSlotBytes, 0,
              (save::kRepDataSlots - static_cast<size_t>(used)) * save::kRepDataSlotBytes);
  return used;
}

int32_t RepStore_CountProtected(const uint8_t* image) {
  int32_t count = 0;
  for (size_t n = 0; n < save::kRepDataSlots; ++n) {
    if (Protected(image + n * save::kRepDataSlotBytes)) ++count;
  }
  return count;
}

int32_t ReplayMenuModel::Build(int32_t f) {
  list.clear();
  // A cleared or short image gives an empty list instead of reads past its end.
  if (image.size() < save::kRepDataBytes) return 0;
  for (int32_t n = 0; n < static_cast<int32_t>(save::kRepDataSlots); ++n) {
    const uint8_t* slot = Slot(image, n);
    if (save::RepDataSlot_IsUsed(slot) && PassesFilter(slot, f, filter_charas)) list.push_back(n);
  }
  return Count();
}

// The order matters: the cursor is settled first, then the window is fitted around it. With 20
// entries, cursor 15 and top 3, the limit of 12 leaves top alone, but the cursor is 12 rows down,
// so top becomes 8.
void ReplayMenuModel::ClampWindow() {
  const int32_t count = Count();
  cursor = count == 0 ? 0 : std::clamp(cursor, 0, count - 1);
  top = std::min(top, std::max(0, count - kReplayMenuRows));
  top = std::min(top, cursor);
  if (cursor - top >= kReplayMenuRows) top = cursor - (kReplayMenuRows - 1);
  top = std::max(top, 0);
}

bool ReplayMenuModel::Move(int32_t delta, bool fresh) {
  const int32_t count = Count();
  if (count == 0 || delta == 0) return false;
  const int32_t was_cursor = cursor;
  const int32_t was_top = top;
  const bool single = delta == 1 || delta == -1;
  const int32_t last = count - 1;
  int32_t target = cursor + delta;
  if (target < 0) {
    // A fresh step, or a fresh page move from the first entry, wraps.
    if (fresh && (single || cursor == 0)) {
      cursor = last;
      top = std::max(0, count - kReplayMenuRows);
      ClampWindow();
      return cursor != was_cursor || top != was_top;
    }
    // A page move that overshoots from inside the list stops at the end: from entry 3, left gives
    // -4 and lands on 0. Only a further fresh left, now from entry 0, wraps to the last entry.
    target = 0;
  } else if (target > last) {
    if (fresh && (single || cursor == last)) {
      cursor = top = 0;
      return cursor != was_cursor || top != was_top;
    }
    target = last;
  }
  cursor = target;
  ClampWindow();
  return cursor != was_cursor || top != was_top;
}

// `d` has to be +1 or -1, so that the walk meets the starting filter again and ends. Build serves
// as the probe here and overwrites `list` at each try.
void ReplayMenuModel::StepFilter(int32_t d) {
  const int32_t filters = FilterCount();
  int32_t f = filter;
  for (;;) {
    f += d;
    if (f >= filters) f = 0;
    if (f < 0) f = filters - 1;
    if (f == filter) {
      // Round to where it started: every other filter is empty.
      f = 0;
      break;
    }
    if (Build(f) > 0) break;
  }
  filter = f;
  // Needed after a full round, when `list` still holds the last empty filter tried.
  Build(filter);
  cursor = top = 0;
}

int32_t ReplayMenuModel::CurrentSlot() const {
  return cursor >= 0 && cursor < Count() ? list[static_cast<size_t>(cursor)] : -1;
}

void ReplayMenuModel::ToggleSelection() {
  const int32_t slot = CurrentSlot();
  if (slot < 0) return;
  const auto at = std::find(selection.begin(), selection.end(), slot);
  if (at != selection.end()) {
    selection.erase(at);
  } else {
    selection.push_back(slot);
  }
}

std::vector<int32_t> ReplayMenuModel::Targets() const {
  if (!selection.empty()) return selection;
  const int32_t slot = CurrentSlot();
  // An empty result means there is nothing to act on, which the callers treat as no change.
  return slot < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{slot};
}

bool ReplayMenuModel::ToggleProtect() {
  const std::vector<int32_t> targets = Targets();
  if (targets.empty()) return true;
  int32_t unprotected = 0;
  for (int32_t n : targets) {
    if (!Protected(Slot(image, n))) ++unprotected;
  }
  if (unprotected == 0) {
    for (int32_t n : targets) Slot(image, n)[save::kRepDataProtectedAt] = 0;
  } else {
    // Only targets not yet protected add to the count. With 397 protected and three targets, one
    // of them protected already, 2 + 397 is 399 and passes; from 398 it would be refused. The
    // check precedes the first write, so a refusal leaves no target half done.
    if (unprotected + RepStore_CountProtected(image.data()) > kReplayProtectLimit) return false;
    for (int32_t n : targets) Slot(image, n)[save::kRepDataProtectedAt] = 1;
  }
  modified = true;
  return true;
}

bool ReplayMenuModel::TargetsHaveProtected() const {
  for (int32_t n : Targets()) {
    if (Protected(Slot(image, n))) return true;
  }
  return false;
}

void ReplayMenuModel::DeleteTargets() {
  // Taken before anything is cleared, as it may come from the marks or from the list, and both
  // change below.
  const std::vector<int32_t> targets = Targets();
  if (targets.empty()) return;
  for (int32_t n : targets) std::memset(Slot(image, n), 0, save::kRepDataSlotBytes);
  RepStore_Compact(image.data());
  // Marks are slot numbers, and closing up the store has just renumbered the slots; a mark left
  // here could point at another replay.
  selection.clear();
  Build(filter);
  ClampWindow();
  modified = true;
}

bool ReplayMenuModel::HasNewerFormat() const {
  return image.size() >= save::kRepDataBytes && save::RepData_HasNewerFormat(image.data());
}
namespace {

std::string WithThousands(uint32_t v) {
  std::string digits = std::to_string(v);
  // Inserting from the right keeps the positions further left valid: 1234567 becomes 1234,567 and
  // then 1,234,567. Up to three digits the loop does not run.
  for (int32_t at = static_cast<int32_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

}  // namespace

std::string ReplayRow_PlayerText(const uint8_t* slot, int32_t side, bool match_info, const ReplayRowTexts& texts) {
  if (slot == nullptr || (side != 0 && side != 1)) return std::string();
  const uint8_t kind = slot[save::kRepDataMatchKindAt];
  if (match_info) {
    if (side != 0) return std::string();
    switch (kind) {
      case 100: {
        const uint32_t rating = Le32(slot + save::kRepDataPlayerAt[0] + 8);
        return texts.rating + " " + WithThousands(rating);
      }
      case 101: return texts.ranked;
      case 102: return texts.lobby_match;
      case 103: return texts.player_match;
      default: return std::string();
    }
  }
  // Kind 0 is the offline match; any other kind gets the online labels.
  if (kind == 0) return side == 0 ? texts.player1_offline : std::string();
  return side == 0 ? texts.player1 : texts.player2;
}

bool ReplayRow_IsGreyed(const uint8_t* slot, bool online) {
  if (slot == nullptr || online) return false;
  const uint8_t kind = slot[save::kRepDataMatchKindAt];
  // Kind 102, the lobby match, is left out and keeps its normal colour offline.
  return kind == 100 || kind == 101 || kind == 103;
}

}  // namespace replay
