// Public header of src/online (namespace online): who sits where in a
// player-match room. Positions 0 and 1 are the two seats (player 1 and
// player 2), positions 2 and up the waiting line; a member may rest (stay
// in the room and let others play), and the seats change hands after a set,
// when a player rests, leaves, plays too many sets in a row or idles.
//
// The owner applies these rules and sends the result in the room status;
// a guest only overwrites its copy with the owner's. The order knows
// nothing of links or queues: the one thing it asks of the room, whether a
// slot's link is gone, comes in as a callback for the call that needs it.
//
// Plain value, no locks: the room record holds it under the room mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "online/room_messages.h"

namespace online {

// Position byte B: what the member at a position is doing.
enum RoomPositionState : uint8_t {
  kPositionInRoom = 1,
  kPositionPlaying = 2,
  kPositionWaitingInBattle = 3,
  kPositionAside = 4,
  kPositionAsideWithSelection = 5,
};

inline constexpr int32_t kSelectKeyHistory = 16;

class RoomMemberOrder {
 public:
  // True when the slot's link is gone (the member left without a word).
  using LinkGone = std::function<bool(uint16_t slot)>;

  RoomMemberOrder() { Reset(); }

  // Everything back to an empty room: no positions, no keys, no marks.
  void Reset();
  // The rule reset: the set is over, the highest set win count is 0 and
  // the six rule values are unset.
  void ResetRules();

  // ---- entering and leaving
  // A joining member takes an empty seat 1 when player 2 sits alone, else
  // the end of the line; it then passes the resting members before it
  // (never into a seat). Returns false when already listed or full.
  bool Add(uint16_t slot, const LinkGone& gone);
  // -2 not listed; a player's former seat (0 or 1); -1 a waiting member.
  int32_t Remove(uint16_t slot, const LinkGone& gone);

  // ---- seats
  bool ToggleRest(uint16_t slot, const LinkGone& gone);
  bool ReplaceRestingPlayer(int32_t n, const LinkGone& gone);
  void ReplacePlayer(int32_t side, const LinkGone& gone);
  // The rotation after a set or on a side's request; side -1 lets the side
  // marks choose. `side_limit` is the room's sets-in-a-row limit (0 none).
  bool RotatePlayers(int32_t side, int32_t side_limit, const LinkGone& gone);
  void SwapSeats();
  // A player's ready mark. When both become set a fresh select key is
  // drawn from the room's generator, never 0 and none of the last 16.
  bool SetSideReady(uint16_t slot, bool ready);
  void SetPositionState(uint16_t slot, bool battle, bool aside, bool aside_with_selection);
  bool IsBattleStatePresent() const;
  // Both side counts + 1 when the room counts sets in a row.
  void CountSides(int32_t side_limit);

  // ---- look-ups (the first count positions, two when the count is 1)
  int32_t PositionOf(uint16_t slot) const;
  int32_t SideOf(uint16_t slot) const;  // 0, 1 or -1
  int32_t SecondPositionOf(uint16_t slot) const;
  uint16_t At(int32_t position) const {
    return position >= 0 && position < kRoomSlots ? order_[position] : kRoomNoSlot;
  }
  uint16_t player(int32_t side) const { return side == 0 || side == 1 ? order_[side] : kRoomNoSlot; }
  uint16_t count() const { return count_; }
  uint16_t second_count() const { return second_count_; }
  uint16_t second(int32_t i) const { return i >= 0 && i < kRoomSlots ? second_[i] : kRoomNoSlot; }
  uint8_t rest(int32_t position) const { return position >= 0 && position < kRoomSlots ? rest_[position] : 0; }
  uint8_t state(int32_t position) const { return position >= 0 && position < kRoomSlots ? state_[position] : 0; }
  void set_state(int32_t position, uint8_t v) {
    if (position >= 0 && position < kRoomSlots) state_[position] = v;
  }
  bool side_flag(int32_t side) const { return side == 0 ? side_flag_[0] != 0 : side == 1 && side_flag_[1] != 0; }
  bool both_ready() const { return side_flag_[0] && side_flag_[1]; }
  void clear_side_flag(int32_t side) {
    if (side == 0 || side == 1) side_flag_[side] = 0;
  }
  uint8_t side_count(int32_t side) const { return side == 0 || side == 1 ? side_count_[side] : 0; }
  uint8_t side_mark(int32_t side) const { return side == 0 || side == 1 ? side_mark_[side] : 0; }
  void set_side_marks(uint8_t m0, uint8_t m1) { side_mark_[0] = m0, side_mark_[1] = m1; }
  uint32_t select_key() const { return select_key_; }
  uint32_t key_history(int32_t i) const { return i >= 0 && i < kSelectKeyHistory ? keys_[i] : 0; }
  // The room's generator for the select keys: seeded from the room's own
  // values, so every owner draws its own sequence.
  void Seed(uint32_t seed) { random_ = seed != 0 ? seed : 0x2545F491u; }
  // Another source of raw values in place of the generator.
  void set_draw(std::function<uint32_t()> draw) { draw_ = std::move(draw); }

  int32_t player_value(int32_t side) const { return side == 0 || side == 1 ? player_value_[side] : -1; }
  void set_player_value(int32_t side, int32_t v) {
    if (side == 0 || side == 1) player_value_[side] = v;
  }
  void ClearPlayerValues() { player_value_[0] = player_value_[1] = -1; }
  int32_t idle(int32_t side) const { return side == 0 || side == 1 ? idle_[side] : 0; }
  void set_idle(int32_t side, int32_t v) {
    if (side == 0 || side == 1) idle_[side] = v;
  }
  int32_t rotation_pending() const { return rotation_pending_; }
  void set_rotation_pending(int32_t v) { rotation_pending_ = v; }
  int32_t set_outcome() const { return set_outcome_; }
  void set_set_outcome(int32_t v) { set_outcome_ = v; }
  bool set_end() const { return set_end_ != 0; }
  void set_set_end(bool v) { set_end_ = v ? 1 : 0; }
  int32_t highest_set_wins() const { return highest_set_wins_; }
  void set_highest_set_wins(int32_t v) {
    highest_set_wins_ = v;
    highest_changed_ = 1;
  }
  int32_t rule(int32_t i) const { return i >= 0 && i < 6 ? rules_[i] : -1; }
  void set_rule(int32_t i, int32_t v) {
    if (i >= 0 && i < 6) rules_[i] = v;
  }
  // The seats' screen animations restart whenever a seat changes hands.
  int32_t seat_changes() const { return seat_changes_; }

  // ---- the room status form
  void Write(RoomStatusMessage& m) const;
  // The owner's values as they came (the reader bounded every entry).
  void Read(const RoomStatusMessage& m);

 private:
  int32_t Search() const { return count_ == 1 ? 2 : count_; }
  void RemoveAt(int32_t k);
  void Append(uint16_t slot, uint8_t rest, uint8_t state);
  void SwapPositions(int32_t a, int32_t b);
  bool AddSecond(uint16_t slot);
  void RemoveSecond(uint16_t slot);
  void Seat(int32_t side, int32_t from);
  uint32_t NextRandom();

  uint16_t count_ = 0;
  uint16_t second_count_ = 0;
  uint16_t order_[kRoomSlots] = {};
  uint8_t rest_[kRoomSlots] = {};
  uint8_t state_[kRoomSlots] = {};
  uint16_t second_[kRoomSlots] = {};
  uint8_t side_flag_[2] = {};
  uint8_t side_count_[2] = {};
  uint8_t side_mark_[2] = {};
  int32_t player_value_[2] = {-1, -1};
  int32_t idle_[2] = {};
  uint32_t select_key_ = 0;
  uint32_t keys_[kSelectKeyHistory] = {};
  int32_t rotation_pending_ = 0;
  int32_t set_outcome_ = 0;
  uint8_t set_end_ = 1;
  int32_t highest_set_wins_ = 0;
  int32_t highest_changed_ = 0;
  int32_t rules_[6] = {-1, -1, -1, -1, -1, -1};
  int32_t seat_changes_ = 0;
  uint32_t random_ = 0x2545F491u;
  std::function<uint32_t()> draw_;
};

}  // namespace online
