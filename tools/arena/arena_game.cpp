/*
 * Steps a small two-ship shooter from input flags and ties it to a rollback session. Frame polls
 * the session, submits the local inputs and calls Advance, which reads both ships' inputs, runs
 * Update and tells the session the frame has ended. The session reaches the same GameState through
 * Callbacks, saving and loading it as one block and re-running frames through Advance. Update must
 * therefore depend on nothing but the state and its inputs. The session pointer has to be set
 * before Frame or Advance runs.
 */
#include "arena_game.h"

#include <cmath>
#include <cstring>

namespace arena {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kThrustStep = 0.06;
constexpr double kMaxSpeed = 4.0;
constexpr double kBulletSpeed = 5.0;
constexpr int32_t kTurnDegrees = 3;
constexpr int32_t kFireCooldown = 8;
constexpr int32_t kHitDamage = 10;

double Radians(int32_t degrees) { return degrees * kPi / 180.0; }

}  // namespace

// Ship 0 starts at (820, 360) with heading 180, ship 1 at about (460, 360) with heading 0.
GameState InitialState() {
  GameState s;
  s.bounds[2] = 1280;
  s.bounds[3] = 720;
  s.ship_count = kShips;
  for (int32_t i = 0; i < kShips; ++i) {
    Ship& ship = s.ships[i];
    const double angle = Radians(i * 180);
    ship.x = 640 + 180 * std::cos(angle);
    ship.y = 360 + 180 * std::sin(angle);
    ship.heading = (i * 180 + 180) % 360;
    ship.radius = 15;
    ship.health = 100;
  }
  return s;
}

// Ships are handled one after the other, so ship 0's bullets meet ship 1 where the last frame left
// it, while ship 1's meet ship 0 already moved. Changing this order changes the outcome and the
// checksums.
void Update(GameState* s, const uint8_t inputs[kShips], const bool disconnected[kShips]) {
  ++s->frame;
  for (int32_t i = 0; i < s->ship_count && i < kShips; ++i) {
    Ship& ship = s->ships[i];
    if (disconnected[i]) {
      // Skipping the rest also freezes this ship's bullets and cooldown, yet the other ship can
      // still hit it.
      ship.heading = (ship.heading + 5) % 360;
      continue;
    }
    const uint8_t flags = inputs[i];
    if (flags & kTurnRight) ship.heading = (ship.heading + kTurnDegrees) % 360;
    // Adding 360 first keeps the remainder from going negative: heading 0 becomes 357.
    if (flags & kTurnLeft) ship.heading = (ship.heading + 360 - kTurnDegrees) % 360;
    // Taken after the turn, so thrust, brake and fire use the new heading.
    const double dx = std::cos(Radians(ship.heading)), dy = std::sin(Radians(ship.heading));
    if (flags & kThrust) ship.vx += kThrustStep * dx, ship.vy += kThrustStep * dy;
    if (flags & kBrake) ship.vx -= kThrustStep * dx, ship.vy -= kThrustStep * dy;
    // The first free slot takes the shot; with all 30 in flight nothing fires and the cooldown
    // stays 0. A shot sets it to 8 and the end of the same frame makes that 7, so held fire shoots
    // on every eighth frame.
    if ((flags & kFire) && ship.cooldown == 0) {
      for (Bullet& b : ship.bullets) {
        if (b.active) continue;
        b.active = 1;
        b.x = ship.x + ship.radius * dx;
        b.y = ship.y + ship.radius * dy;
        b.vx = ship.vx + kBulletSpeed * dx;
        b.vy = ship.vy + kBulletSpeed * dy;
        ship.cooldown = kFireCooldown;
        break;
      }
    }
    const double speed = std::sqrt(ship.vx * ship.vx + ship.vy * ship.vy);
    // Both parts scale alike, which keeps the direction: (3, 4) has speed 5 and becomes (2.4,
    // 3.2).
    if (speed > kMaxSpeed) {
      ship.vx *= kMaxSpeed / speed;
      ship.vy *= kMaxSpeed / speed;
    }
    ship.speed = static_cast<int32_t>(std::min(speed, kMaxSpeed));
    ship.x += ship.vx;
    ship.y += ship.vy;
    const double left = s->bounds[0] + ship.radius, right = s->bounds[2] - ship.radius;
    const double top = s->bounds[1] + ship.radius, bottom = s->bounds[3] - ship.radius;
    // The overshoot is mirrored back inside: with left at 15, x = 12 becomes 18 as vx flips.
    if (ship.x < left || ship.x > right) {
      ship.vx = -ship.vx;
      ship.x = ship.x < left ? 2 * left - ship.x : 2 * right - ship.x;
    }
    if (ship.y < top || ship.y > bottom) {
      ship.vy = -ship.vy;
      ship.y = ship.y < top ? 2 * top - ship.y : 2 * bottom - ship.y;
    }
    // A bullet fired this frame already moves here.
    for (Bullet& b : ship.bullets) {
      if (!b.active) continue;
      b.x += b.vx;
      b.y += b.vy;
      if (b.x < s->bounds[0] || b.y < s->bounds[1] || b.x > s->bounds[2] || b.y > s->bounds[3]) {
        b.active = 0;
        continue;
      }
      for (int32_t j = 0; j < s->ship_count && j < kShips; ++j) {
        Ship& other = s->ships[j];
        if (j == i) continue;
        const double ox = b.x - other.x, oy = b.y - other.y;
        // Comparing squares saves the root. A bullet at exactly the radius misses, and one that
        // hits is spent at once, so it scores a single time.
        if (ox * ox + oy * oy < static_cast<double>(other.radius) * other.radius) {
          ++ship.score;
          other.health -= kHitDamage;
          b.active = 0;
          break;
        }
      }
    }
    if (ship.cooldown > 0) --ship.cooldown;
  }
}

uint32_t Checksum(const GameState& state) {
  // Field by field: the padding between them is not state.
  uint32_t h = 2166136261u;
  // Raw bytes go in, so the order of the add calls is part of the result, and 0.0 and -0.0 sum
  // differently.
  auto add = [&h](const auto& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) h = (h ^ p[i]) * 16777619u;
  };
  add(state.frame);
  for (int32_t b : state.bounds) add(b);
  add(state.ship_count);
  for (int32_t i = 0; i < kShips; ++i) {
    const Ship& ship = state.ships[i];
    for (double v : {ship.x, ship.y, ship.vx, ship.vy}) add(v);
    for (int32_t v : {ship.radius, ship.heading, ship.health, ship.speed, ship.cooldown, ship.score}) add(v);
    for (const Bullet& b : ship.bullets) {
      add(b.active);
      for (double v : {b.x, b.y, b.vx, b.vy}) add(v);
    }
  }
  return h;
}

// Positions are rounded to four decimals, so two dumps can read alike though their checksums
// differ.
void WriteState(std::FILE* out, const GameState& s) {
  std::fprintf(out, "GameState object.\n  bounds: %d,%d x %d,%d.\n  num_ships: %d.\n", s.bounds[0], s.bounds[1],
               s.bounds[2], s.bounds[3], s.ship_count);
  for (int32_t i = 0; i < s.ship_count && i < kShipSlots; ++i) {
    const Ship& ship = s.ships[i];
    std::fprintf(out, "  ship %d position:  %.4f, %.4f\n  velocity: %.4f, %.4f\n", i, ship.x, ship.y, ship.vx,
                 ship.vy);
    std::fprintf(out, "  radius: %d\n  heading: %d\n  health: %d\n  speed: %d\n  cooldown: %d\n  score: %d\n",
                 ship.radius, ship.heading, ship.health, ship.speed, ship.cooldown, ship.score);
    for (int32_t j = 0; j < kBullets; ++j) {
      const Bullet& b = ship.bullets[j];
      std::fprintf(out, "  bullet %d: %d %.4f %.4f -> %.4f %.4f.\n", j, b.active, b.x, b.y, b.vx, b.vy);
    }
  }
}

ArenaGame::ArenaGame() : state(InitialState()) {
  // Session events name a player by handle, and on_event looks it up among these.
  for (int32_t i = 0; i < kShips; ++i) players[i].handle = i + 1;
}

// Runs new frames for Frame and replayed ones for the session's callback. When the inputs cannot
// be read it returns before touching the state.
bool ArenaGame::Advance() {
  uint8_t inputs[kInputSize * kShips] = {};
  int32_t disconnect_flags = 0;
  if (session->ReadFrameInputs(inputs, sizeof inputs, &disconnect_flags) != rollback::kOk) return false;
  uint8_t flags[kShips];
  bool gone[kShips];
  for (int32_t i = 0; i < kShips; ++i) {
    // Player 1's flags sit at byte 1 * 4 + 3 = 7.
    flags[i] = inputs[i * kInputSize + kInputSize - 1];
    gone[i] = (disconnect_flags >> i) & 1;
  }
  Update(&state, flags, gone);
  // Replayed frames pass here too, so a rollback across frame 90 replaces the sum taken from the
  // earlier inputs.
  if (state.frame % kChecksumEvery == 0) {
    periodic_frame = state.frame;
    periodic_sum = Checksum(state);
  }
  session->EndFrame();
  return true;
}

// A refused input ends the call before a new frame is run.
bool ArenaGame::Frame(const uint8_t* local_flags, const int32_t* handles, int32_t count) {
  session->PollSession(false, rollback::kReasonIdle);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t input[kInputSize] = {0, 0, 0, local_flags[i]};
    if (session->SubmitLocalInput(handles[i], input, kInputSize) != rollback::kOk) return false;
  }
  return Advance();
}

// The lambdas hold this game's pointer, so it must stay at its address for as long as they are in
// use.
rollback::SessionCallbacks ArenaGame::Callbacks() {
  rollback::SessionCallbacks c;
  c.begin_game = [](const char*) { return true; };
  // The block comes from new[] and has to go back through free_buffer, which uses delete[].
  c.save_game_state = [this](uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t) {
    *buffer = new uint8_t[sizeof(GameState)];
    std::memcpy(*buffer, &state, sizeof(GameState));
    *length = sizeof(GameState);
    *checksum = static_cast<int32_t>(Checksum(state));
    return true;
  };
  c.load_game_state = [this](const uint8_t* buffer, int32_t length, int32_t, int32_t) {
    if (buffer == nullptr || length != static_cast<int32_t>(sizeof(GameState))) return false;
    std::memcpy(&state, buffer, sizeof(GameState));
    return true;
  };
  c.log_game_state = [](const char* file_name, const uint8_t* buffer, int32_t length) {
    if (buffer == nullptr || length != static_cast<int32_t>(sizeof(GameState))) return false;
    std::FILE* f = std::fopen(file_name, "w");
    if (f == nullptr) return false;
    // The dump works on a copy, leaving the running state alone.
    GameState s;
    std::memcpy(&s, buffer, sizeof s);
    WriteState(f, s);
    std::fclose(f);
    return true;
  };
  c.free_buffer = [](uint8_t* buffer) { delete[] buffer; };
  c.advance_frame = [this](int32_t) { return Advance(); };
  c.on_event = [this](const rollback::SessionEvent& e) {
    // Stays null when no player has the event's handle, so the per-player cases test it.
    PlayerStatus* p = nullptr;
    for (PlayerStatus& candidate : players) {
      if (candidate.handle == e.words[0]) p = &candidate;
    }
    switch (e.code) {
      case rollback::kEventConnected:
        if (p) p->state = 1;
        break;
      case rollback::kEventSynchronizing:
        // The test on words[2] prevents a division by zero; 3 of 5 gives 60.
        if (p && e.words[2] > 0) p->progress = e.words[1] * 100 / e.words[2];
        break;
      case rollback::kEventSynchronized:
        if (p) p->progress = 100;
        break;
      case rollback::kEventRunning:
        for (PlayerStatus& all : players) all.state = 2;
        status.clear();
        break;
      case rollback::kEventDisconnected:
        if (p) p->state = 3;
        break;
      case rollback::kEventInterrupted:
        if (p) p->state = 4;
        break;
      case rollback::kEventResumed:
        if (p) p->state = 2;
        break;
      default:
        break;
    }
    return true;
  };
  return c;
}

}  // namespace arena
