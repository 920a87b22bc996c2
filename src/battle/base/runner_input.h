// Public header of src/battle/base (namespace battle).
// Both players' inputs for a scripted battle: the text format of an input
// file, its reader and writer, and seeded random play (the pads take a
// frame of it in battle_view/battle_pads.h).
//
// An input file is one line per run of frames:
//
//     # comment to the end of the line; blank lines are skipped
//     COUNT  P1  P2
//
// COUNT is how many frames the line holds (1 to 1,000,000); P1 and P2 are
// each player's input for those frames: a numpad direction (1 to 9, 5 is
// neutral; 6 is right on the screen, not "forward") followed by the held
// attack buttons among A, B, C and D, in any order, each at most once.
// "60 5 5" is a second of both standing still, "1 6A 4" one frame of
// player 1 pressing right with A while player 2 holds left. P among the
// buttons holds the player's pause (start) button: "1 5P 5" pauses and opens
// the pause menu; a push once the menu is up (8 frames on) closes it, and the
// battle resumes when its close is over (16 frames). E and F hold the
// training's function buttons FN1 and FN2. R holds the pad's right shoulder
// button, which no fighter reads (a room watcher's switch). After the last
// line both players let go of everything.
//
// Random play is a generator of our own (not the battle's), so the battle's
// draws are the same whether its inputs come from a file or from a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace battle {

// Attack button bits of the battle's logical buttons.
inline constexpr uint8_t kRunnerButtonA = 1, kRunnerButtonB = 2, kRunnerButtonC = 4, kRunnerButtonD = 8;
// The pause button (the pad's start button, not one of the attacks).
inline constexpr uint8_t kRunnerButtonPause = 16;
// The training's function buttons FN1 and FN2 (E and F in a file).
inline constexpr uint8_t kRunnerButtonFn1 = 32, kRunnerButtonFn2 = 64;
// The pad's right trigger (G in a file): no battle button, a menu's (a
// player-match room asks with it to train while it waits).
inline constexpr uint8_t kRunnerButtonTrigger = 128;
// The pad's right shoulder (R in a file): no battle button either (a room's
// watcher reserves the watched battle's replay with it).
inline constexpr uint16_t kRunnerButtonR1 = 256;
inline constexpr int64_t kRunnerMaxRun = 1000000;
// An input file's size bound: a line per run of frames takes a few bytes, and
// a whole day of battle changes input fewer times than this allows lines.
inline constexpr size_t kRunnerMaxInputFileBytes = size_t{16} << 20;

struct PlayerInput {
  uint8_t direction = 5;  // numpad
  uint16_t buttons = 0;   // kRunnerButton bits
  bool operator==(const PlayerInput&) const = default;
};

struct FrameInput {
  PlayerInput players[2];
  bool operator==(const FrameInput&) const = default;
};

struct InputRun {
  int64_t frames = 0;
  FrameInput input;
  int32_t line = 0;  // the file line it came from; 0 when generated
};

// One player's input as the file writes it ("5", "6A", "2BD").
std::string FormatPlayerInput(const PlayerInput& input);
// Parses one player's input; false with a reason when it is not one.
bool ParsePlayerInput(std::string_view text, PlayerInput* out, std::string* reason);

// An input file's runs. Parse refuses the whole text at its first bad line
// and names that line ("line 3: ..."); nothing of a refused text is kept.
class InputScript {
 public:
  bool Parse(std::string_view text, std::string* error);
  // Reads and parses a file; the error then starts with the file's name.
  bool Load(const std::string& path, std::string* error);
  std::string Write() const;

  void Append(int64_t frames, const FrameInput& input);
  const std::vector<InputRun>& Runs() const { return runs_; }
  // Frames the file holds in all.
  int64_t Length() const { return length_; }
  // The input of frame n (0-based); neutral past the end.
  FrameInput At(int64_t frame) const;

 private:
  std::vector<InputRun> runs_;
  std::vector<int64_t> starts_;  // first frame of each run
  int64_t length_ = 0;
};

// Seeded random play for both players: directions held for runs of a few
// frames, buttons tapped now and then, so fighters walk, jump and attack
// rather than jitter. The same seed gives the same inputs on every machine.
class RandomInputs {
 public:
  explicit RandomInputs(uint64_t seed);
  // The input of frame n (0-based); any frame, in any order.
  FrameInput At(int64_t frame);

 private:
  uint64_t Next();
  void Extend(int64_t frame);

  uint64_t state_;
  std::vector<FrameInput> frames_;
  int32_t hold_[2] = {0, 0};
  PlayerInput current_[2];
};

// Either source behind one call: the file's inputs, or the seed's.
class BattleInputs {
 public:
  BattleInputs() = default;
  static BattleInputs FromScript(InputScript script);
  static BattleInputs FromSeed(uint64_t seed);
  bool Scripted() const { return kind_ != Kind::kNone; }
  // Frames the input file holds; 0 for random play and for none.
  int64_t ScriptLength() const { return kind_ == Kind::kScript ? script_.Length() : 0; }
  FrameInput At(int64_t frame);

 private:
  enum class Kind { kNone, kScript, kRandom };
  Kind kind_ = Kind::kNone;
  InputScript script_;
  RandomInputs random_{0};
};


}  // namespace battle
