/*
 * Members move as whole entries (slot, rest mark, state) between the seats and the waiting line.
 * ReplacePlayer picks a successor from the line and Seat sends the former player to its end; Add,
 * Remove, ToggleRest and RotatePlayers reach it directly or through ReplaceRestingPlayer. Ready
 * flags and set counts belong to the seats, so code that changes a seat clears or swaps them
 * itself. Two ready flags together draw a new select key, and Write and Read carry the result
 * through the room status.
 */
#include "online/room_order.h"

#include <utility>

namespace online {

// seat_changes_, the generator state and draw_ are left as they are, so a reset alone does not
// restart the key sequence.
void RoomMemberOrder::Reset() {
  count_ = second_count_ = 0;
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    order_[k] = kRoomNoSlot;
    second_[k] = kRoomNoSlot;
    rest_[k] = state_[k] = 0;
  }
  for (uint32_t& k : keys_) k = 0;
  select_key_ = 0;
  ClearPlayerValues();
  side_flag_[0] = side_flag_[1] = 0;
  side_count_[0] = side_count_[1] = 0;
  side_mark_[0] = side_mark_[1] = 0;
  idle_[0] = idle_[1] = 0;
  set_outcome_ = 0;
  rotation_pending_ = 0;
  ResetRules();
}

void RoomMemberOrder::ResetRules() {
  set_end_ = 1;
  highest_set_wins_ = 0;
  highest_changed_ = 0;
  for (int32_t& r : rules_) r = -1;
}

int32_t RoomMemberOrder::PositionOf(uint16_t slot) const {
  if (slot == kRoomNoSlot) return -1;
  // With a count of 1 both seats are searched, since Remove can leave the only member at position
  // 1 with seat 0 empty.
  const int32_t n = Search();
  for (int32_t k = 0; k < n && k < kRoomSlots; ++k) {
    if (order_[k] == slot) return k;
  }
  return -1;
}

int32_t RoomMemberOrder::SideOf(uint16_t slot) const {
  const int32_t k = PositionOf(slot);
  return k == 0 || k == 1 ? k : -1;
}

int32_t RoomMemberOrder::SecondPositionOf(uint16_t slot) const {
  for (int32_t i = 0; i < second_count_ && i < kRoomSlots; ++i) {
    if (second_[i] == slot) return i;
  }
  return -1;
}

void RoomMemberOrder::RemoveAt(int32_t k) {
  if (k < 0 || k >= kRoomSlots || count_ == 0) return;
  for (int32_t i = k; i + 1 < kRoomSlots; ++i) {
    order_[i] = order_[i + 1];
    rest_[i] = rest_[i + 1];
    state_[i] = state_[i + 1];
  }
  order_[kRoomSlots - 1] = kRoomNoSlot;
  rest_[kRoomSlots - 1] = state_[kRoomSlots - 1] = 0;
  --count_;
}

void RoomMemberOrder::Append(uint16_t slot, uint8_t rest, uint8_t state) {
  if (slot == kRoomNoSlot || count_ >= kRoomSlots) return;
  order_[count_] = slot;
  rest_[count_] = rest;
  state_[count_] = state;
  ++count_;
}

void RoomMemberOrder::SwapPositions(int32_t a, int32_t b) {
  std::swap(order_[a], order_[b]);
  std::swap(rest_[a], rest_[b]);
  std::swap(state_[a], state_[b]);
}

bool RoomMemberOrder::AddSecond(uint16_t slot) {
  if (SecondPositionOf(slot) >= 0 || second_count_ >= kRoomSlots) return false;
  second_[second_count_++] = slot;
  return true;
}

void RoomMemberOrder::RemoveSecond(uint16_t slot) {
  const int32_t i = SecondPositionOf(slot);
  if (i < 0) return;
  for (int32_t j = i; j + 1 < kRoomSlots; ++j) second_[j] = second_[j + 1];
  second_[kRoomSlots - 1] = kRoomNoSlot;
  --second_count_;
}

bool RoomMemberOrder::Add(uint16_t slot, const LinkGone& gone) {
  if (slot >= kRoomSlots || PositionOf(slot) >= 0 || count_ >= kRoomSlots) return false;
  // The only member sits at position 1 here, where Append would write over it, so seat 0 is filled
  // directly.
  if (count_ == 1 && order_[0] == kRoomNoSlot && order_[1] != kRoomNoSlot) {
    order_[0] = slot;
    rest_[0] = 0;
    state_[0] = kPositionInRoom;
    ++count_;
  } else {
    Append(slot, 0, kPositionInRoom);
  }
  // The limit count_ - 1 tests only those ahead of the newcomer: if all of them rest and a player
  // rests too, the newcomer takes that seat.
  ReplaceRestingPlayer(count_ - 1, gone);
  // A newcomer waits before those who rest, though never in a seat.
  for (int32_t k = PositionOf(slot); k > 2 && rest_[k - 1]; --k) SwapPositions(k - 1, k);
  return true;
}

int32_t RoomMemberOrder::Remove(uint16_t slot, const LinkGone& gone) {
  const int32_t k = PositionOf(slot);
  if (k < 0) return -2;
  int32_t result = k < 2 ? k : -1;
  if (count_ <= 2) {
    // Two positions: the seat stays empty rather than pulling anyone in.
    order_[k] = kRoomNoSlot;
    rest_[k] = state_[k] = 0;
    --count_;
    result = k;
  } else {
    // With A, B, C and C not resting, removing A gives C, B, A here; the slot must then be looked
    // up again, and dropping position 2 leaves C, B.
    if (k < 2) ReplacePlayer(k, gone);
    RemoveAt(PositionOf(slot));
  }
  RemoveSecond(slot);
  // A ready flag left standing would count towards both_ready as soon as the next opponent sat
  // down.
  if (count_ < 2) {
    side_flag_[0] = side_flag_[1] = 0;
    side_count_[0] = side_count_[1] = 0;
  }
  if (count_ == 0) order_[0] = order_[1] = kRoomNoSlot;
  return result;
}

// Expects from to be 2 or more, so that taking the entry out does not shift the seats. The removal
// must precede Append, which refuses a tenth entry: a full list goes from 9 to 8 and back to 9.
void RoomMemberOrder::Seat(int32_t side, int32_t from) {
  const uint16_t old = order_[side];
  const uint8_t old_rest = rest_[side];
  const uint8_t old_state = state_[side];
  const uint16_t slot = order_[from];
  const uint8_t rest = rest_[from];
  const uint8_t state = state_[from];
  RemoveAt(from);
  order_[side] = slot;
  rest_[side] = rest;
  state_[side] = state;
  if (old != kRoomNoSlot) {
    Append(old, old_rest, old_state);
  }
}

void RoomMemberOrder::ReplacePlayer(int32_t side, const LinkGone& gone) {
  if (side != 0 && side != 1) return;
  // The count, the ready flag and seat_changes_ are updated even when no successor is found and
  // the player stays.
  side_count_[side] = 0;
  int32_t replacement = -1;
  for (int32_t k = 2; k < count_; ++k) {
    if (rest_[k] == 0) {
      replacement = k;
      break;
    }
  }
  // Resting members are passed over unless a seated member's link is gone. Then position 2 is
  // taken although it rests, or, with nobody in line, player 2 moves to seat 0.
  if (replacement < 0 && gone) {
    const bool lost = (order_[0] != kRoomNoSlot && gone(order_[0])) || (order_[1] != kRoomNoSlot && gone(order_[1]));
    if (lost) {
      if (count_ > 2) {
        replacement = 2;
      } else if (side == 0) {
        replacement = 1;
      }
    }
  }
  if (replacement == 1) {
    SwapPositions(0, 1);
  } else if (replacement >= 2) {
    Seat(side, replacement);
  }
  side_flag_[side] = 0;
  ++seat_changes_;
}

bool RoomMemberOrder::ReplaceRestingPlayer(int32_t n, const LinkGone& gone) {
  // Position n is left out because Add and ToggleRest pass the place of the member who has just
  // become available; only an active member ahead of it blocks the change.
  for (int32_t k = 2; k < n && k < count_; ++k) {
    if (rest_[k] == 0) return false;
  }
  for (int32_t side = 0; side < 2; ++side) {
    if (order_[side] == kRoomNoSlot || rest_[side] == 0) continue;
    const uint16_t before = order_[side];
    ReplacePlayer(side, gone);
    side_flag_[0] = side_flag_[1] = 0;
    return order_[side] != before;
  }
  return false;
}

bool RoomMemberOrder::ToggleRest(uint16_t slot, const LinkGone& gone) {
  const int32_t k = PositionOf(slot);
  if (k < 0) return false;
  rest_[k] = rest_[k] ? 0 : 1;
  if (rest_[k] == 0) {
    // This must come before the move to the end, while k still marks who was ahead.
    ReplaceRestingPlayer(k, gone);
    // A waiting member back from its rest queues at the end.
    for (int32_t p = PositionOf(slot); p >= 2 && p + 1 < count_; ++p) SwapPositions(p, p + 1);
    RemoveSecond(slot);
  } else {
    AddSecond(slot);
  }
  if (k < 2) side_flag_[0] = side_flag_[1] = 0;
  return true;
}

bool RoomMemberOrder::RotatePlayers(int32_t side, int32_t side_limit, const LinkGone& gone) {
  if (!set_end_) return false;
  if (rotation_pending_ == 0 && side == -1) {
    side_flag_[0] = side_flag_[1] = 0;
    rotation_pending_ = 0;
    return false;
  }
  if (count_ < 3) {
    side_count_[0] = side_count_[1] = 0;
  } else {
    const uint16_t before0 = order_[0];
    const uint16_t before1 = order_[1];
    bool replace[2] = {side == -1 ? side_mark_[0] != 0 : side == 0, side == -1 ? side_mark_[1] != 0 : side == 1};
    if (side_limit > 0) {
      for (int32_t s = 0; s < 2; ++s) {
        if (side_count_[s] >= side_limit) replace[s] = true;
      }
    }
    // Side 0's former player is back in line before side 1 picks. With both marked and nobody
    // resting, A, B, C becomes C, B, A and then C, A, B, so A ends in the other seat.
    for (int32_t s = 0; s < 2; ++s) {
      if (replace[s]) ReplacePlayer(s, gone);
    }
    if (order_[0] != before0 || order_[1] != before1) {
      // The player displaced last stands at the end; its rest mark and second-list entry go
      // together, so it waits as an active member.
      const int32_t last = count_ - 1;
      if (last >= 0) {
        rest_[last] = 0;
        RemoveSecond(order_[last]);
      }
      side_flag_[0] = side_flag_[1] = 0;
    }
  }
  if (side == -1) side_flag_[0] = side_flag_[1] = 0;
  rotation_pending_ = 0;
  return true;
}

void RoomMemberOrder::SwapSeats() {
  // This moves only the members' entries, so the per-seat set counts and idle values are swapped
  // separately to follow them.
  SwapPositions(0, 1);
  std::swap(side_count_[0], side_count_[1]);
  std::swap(idle_[0], idle_[1]);
  side_flag_[0] = side_flag_[1] = 0;
  ++seat_changes_;
}

// A nonzero xorshift state never turns into 0, which is why Seed replaces 0. The masked result can
// still be 0, so SetSideReady handles that.
uint32_t RoomMemberOrder::NextRandom() {
  if (draw_) return draw_();
  uint32_t x = random_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  random_ = x;
  return x & 0x7FFFFFFF;
}

bool RoomMemberOrder::SetSideReady(uint16_t slot, bool ready) {
  const int32_t side = SideOf(slot);
  if (side < 0 || both_ready()) return false;
  const uint8_t v = ready ? 1 : 0;
  if (side_flag_[side] == v) return false;
  side_flag_[side] = v;
  if (both_ready()) {
    // The outgoing key enters the history first, so the new key is checked against it too.
    for (int32_t i = kSelectKeyHistory - 1; i > 0; --i) keys_[i] = keys_[i - 1];
    keys_[0] = select_key_;
    uint32_t key = NextRandom();
    if (key == 0) key = 1;
    // Seventeen different candidates against 16 history entries leave at least one free. After
    // 0xFFFFFFFF the candidates go on at 1, skipping 0.
    for (int32_t tries = 0; tries < 17; ++tries) {
      bool seen = false;
      for (uint32_t k : keys_) seen = seen || k == key;
      if (!seen) break;
      key = key + 1 == 0 ? 1 : key + 1;
    }
    select_key_ = key;
  }
  return true;
}

void RoomMemberOrder::SetPositionState(uint16_t slot, bool battle, bool aside, bool aside_with_selection) {
  const int32_t k = PositionOf(slot);
  if (k < 0) return;
  // The order sets the precedence: aside with a selection, then aside, then battle.
  if (aside_with_selection) {
    state_[k] = kPositionAsideWithSelection;
  } else if (aside) {
    state_[k] = kPositionAside;
  } else if (battle) {
    state_[k] = k < 2 ? kPositionPlaying : kPositionWaitingInBattle;
  } else {
    state_[k] = kPositionInRoom;
  }
}

bool RoomMemberOrder::IsBattleStatePresent() const {
  const int32_t n = Search();
  for (int32_t k = 0; k < n && k < kRoomSlots; ++k) {
    if (state_[k] == kPositionPlaying || state_[k] == kPositionWaitingInBattle || state_[k] > 5) return true;
  }
  return false;
}

void RoomMemberOrder::CountSides(int32_t side_limit) {
  if (side_limit <= 0) return;
  for (uint8_t& c : side_count_) {
    // Stops at 255, because a wrap to 0 would hide a long run from the limit test in
    // RotatePlayers.
    if (c < 0xFF) ++c;
  }
}

void RoomMemberOrder::Write(RoomStatusMessage& m) const {
  m.select_key = select_key_;
  m.side_flag1 = side_flag_[0], m.side_count1 = side_count_[0];
  m.side_flag2 = side_flag_[1], m.side_count2 = side_count_[1];
  m.order_count = static_cast<uint8_t>(count_);
  m.second_count = static_cast<uint8_t>(second_count_);
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    m.order[k] = order_[k];
    m.rest[k] = rest_[k];
    m.position[k] = state_[k];
    m.second[k] = second_[k];
  }
}

// Key history, side marks, idle values and rules are not in the message and keep their local
// values.
void RoomMemberOrder::Read(const RoomStatusMessage& m) {
  select_key_ = m.select_key;
  side_flag_[0] = m.side_flag1, side_count_[0] = m.side_count1;
  side_flag_[1] = m.side_flag2, side_count_[1] = m.side_count2;
  count_ = m.order_count <= kRoomSlots ? m.order_count : kRoomSlots;
  second_count_ = m.second_count <= kRoomSlots ? m.second_count : kRoomSlots;
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    order_[k] = m.order[k] < kRoomSlots ? m.order[k] : kRoomNoSlot;
    rest_[k] = m.rest[k];
    state_[k] = m.position[k];
    second_[k] = m.second[k] < kRoomSlots ? m.second[k] : kRoomNoSlot;
  }
}

}  // namespace online
