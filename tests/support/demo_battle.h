// A whole demo battle in a test: the two demo fighters loaded from the built
// demo data set, the battle created, stepped one simulated frame at a time
// with both players' inputs, and its state image saved, loaded and summed.
// No window, no GL context, no sound device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/runner_input.h"

// The first round holds the fighters through its intro (92 frames), the
// round call (80) and the FIGHT call up to its finish time (41).
inline constexpr int32_t kFirstRoundCallFrames = 213;

class DemoBattle {
 public:
  DemoBattle();
  ~DemoBattle();
  DemoBattle(const DemoBattle&) = delete;
  DemoBattle& operator=(const DemoBattle&) = delete;

  // Loads the fighters (from the built demo data set unless another data
  // folder is named), creates the battle and steps it with neutral input
  // through the round call until the fighters are let go (the first
  // round's call and FIGHT take kFirstRoundCallFrames); false when it
  // cannot start. With `wait_for_fight` false the battle is left at its
  // first frame, the fighters held.
  bool Start(const std::string& side0 = "demo_a", const std::string& side1 = "demo_b",
             const std::string& data_root = GAME_DATA_ROOT, bool wait_for_fight = true);
  // Runs once the battle tables are loaded, before the fighters load (a
  // case that adds a character to the table).
  void SetBeforeLoad(std::function<void()> hook) { before_load_ = std::move(hook); }
  // Neutral frames until the round call lets the fighters go; the frames
  // it took.
  int32_t WaitForFight();
  // One simulated frame with this input for both players.
  void Step(const battle::FrameInput& input);
  // The state image now, and its checksum.
  std::vector<uint8_t> Save() const;
  uint64_t Checksum() const;
  bool Load(const std::vector<uint8_t>& image);

  // Steps frames [from, to) of the inputs and returns the checksum after each.
  std::vector<uint64_t> Run(battle::BattleInputs* inputs, int64_t from, int64_t to);

 private:
  std::function<void()> before_load_;
};

// The first block in which two images differ, as "<number> <name> (offset N)";
// "none" when they are the same, "layout" when either does not read.
std::string FirstDifferingBlock(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The character table of the demo pair: demo_a and demo_b, and demo_pair
// whose two members they are. Set it before a pair battle loads.
void SetDemoPairTable();
