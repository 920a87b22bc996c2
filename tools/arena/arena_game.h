// The rollback test game: two ships in a 1280 x 720 arena, 4-byte inputs
// (the last byte holds the flags: 1 thrust, 2 brake, 4 turn left, 8 turn
// right, 16 fire). It exists to run a rollback session on something far
// smaller than the battle: its whole state is one flat block, saved, loaded
// and summed as such. Game name "vectorwar" on the wire.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "rollback/rollback.h"

namespace arena {

constexpr int32_t kShips = 2;
constexpr int32_t kBullets = 30;
constexpr int32_t kInputSize = 4;
constexpr int32_t kChecksumEvery = 90;
constexpr uint8_t kThrust = 1, kBrake = 2, kTurnLeft = 4, kTurnRight = 8, kFire = 16;

struct Bullet {
  int32_t active = 0;
  double x = 0, y = 0, vx = 0, vy = 0;
};

struct Ship {
  double x = 0, y = 0, vx = 0, vy = 0;
  int32_t radius = 15;
  int32_t heading = 0;  // degrees
  int32_t health = 100;
  int32_t speed = 0;
  int32_t cooldown = 0;
  Bullet bullets[kBullets];
  int32_t score = 0;
};

// Room for four ships, two of them in play: the saved block is the same
// 5,080 bytes whoever plays, so a state image of one build reads in another.
constexpr int32_t kShipSlots = 4;

struct GameState {
  int32_t frame = 0;
  int32_t bounds[4] = {0, 0, 1280, 720};
  int32_t ship_count = kShips;
  Ship ships[kShipSlots];
};
static_assert(sizeof(GameState) == 5080, "the saved state block is 5,080 bytes");

// Ships on a circle of radius 180 around the centre, facing each other.
GameState InitialState();
// One frame: inputs[i] is ship i's flags; a disconnected ship turns 5
// degrees and does nothing else.
void Update(GameState* state, const uint8_t inputs[kShips], const bool disconnected[kShips]);
// FNV-1a over the state's bytes.
uint32_t Checksum(const GameState& state);
// The readable dump the self-test writes for a mismatched frame.
void WriteState(std::FILE* out, const GameState& state);

// Connection state per player, as the session's events report it.
struct PlayerStatus {
  int32_t handle = -1;
  int32_t state = 0;  // 0 connecting, 1 synchronising, 2 running, 3 disconnected, 4 interrupted
  int32_t progress = 0;
  bool local = false;  // this machine's player
};

// A game with its session: the callbacks save, load and step the state.
class ArenaGame {
 public:
  ArenaGame();
  rollback::SessionCallbacks Callbacks();
  // One frame: this machine's inputs (a player's own, or both in a
  // self-test), then the frame when the session has its inputs. True when
  // the game advanced.
  bool Frame(const uint8_t* local_flags, const int32_t* handles, int32_t count);

  GameState state;
  rollback::Session* session = nullptr;
  PlayerStatus players[kShips];
  // The last periodic checksum (frame, sum).
  int32_t periodic_frame = 0;
  uint32_t periodic_sum = 0;
  std::string status;

 private:
  bool Advance();
};

}  // namespace arena
