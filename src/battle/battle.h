// Public header of src/battle (namespace battle).
// The battle as one value: what the screens above the battle use of it.
//
// A screen that starts a battle builds a BattleSetup (who fights whom, in
// which colours, on which stage, to which music, under which mode and
// rules) and constructs a Battle from it, the loaded data and the hosts.
// Each frame it hands the battle the frame's input and reads back what the
// frame asks of it (BtlStepResult: the exit the battle took, whether the
// match is over and who won it, the result record), much as an engine
// hands its game module the frame's user commands and reads back what
// should happen next. Drawing, the HUD and the providers read the battle
// through its view; nobody above the battle writes its fields.
//
// Two kinds of battle stand behind the one class:
// - a battle in a record of its own (tests, tools, a second battle of the
//   process): its fighters are loaded into it through the BtlFighterData
//   handed in, and each call makes its record the current one while it
//   runs;
// - the process's own battle, the one the scenes run: its fighters are
//   loaded on the scene flow's loader thread behind a loading screen
//   before it is constructed, so its construction only takes the set-up.
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_exit.h"
#include "battle/battle_hosts.h"
#include "battle/battle_result.h"
#include "battle/records/frame_input.h"
#include "battle/view.h"
#include "core/battle_setting.h"

namespace battle {

// One side's pick.
struct BattlePick {
  // The character table's number, and the fighter's folder name (a quick
  // battle's fighters outside the table are found by it).
  int32_t chara = -1;
  std::string name;
  int32_t colour = 0;
  // The pick's variant (the member of a two-body pick, an alternative
  // look): 0 the plain one.
  int32_t variant = 0;
  // The computer plays this side.
  bool cpu = false;
};

// The mode the battle is fought in, as the menus chose it.
struct BattleMode {
  // 0 single play; 1 and 2 versus; 3 training; 4 and 5 the lessons.
  int32_t game_mode = 0;
  int32_t single_play_kind = core::kSinglePlayNormal;
  // The side of the player the menus follow, 0 or 1.
  int32_t active_player = 0;
  // An attract-mode battle.
  bool demo = false;
};

// The online match a battle is fought as, as the network menu handed it
// over: the battle's record takes it from the set-up. The kinds are the
// match's own and the same on every machine of the battle (the linked
// battle's set-up digests cover them); the seat is this machine's and
// steers only its session (how long a missing peer is waited for, whether
// the ping bar is drawn), never the simulation.
struct BattleMatchKind {
  // 0 no online match; 1 matchmaking; 2 a room's battle.
  int32_t network_kind = 0;
  // With network kind 1: kNetMatchRanked or kNetMatchCasual
  // (battle_words.h); else 0.
  int32_t sub_kind = 0;
  // A room's battle: this machine's seat, 0 or 1, below 0 a member who
  // watches. 0 for every other battle.
  int32_t room_seat = 0;
};

// What a battle starts with. A value: copied, compared, and built by the
// screen that starts the battle.
struct BattleSetup {
  BattlePick fighters[2];
  // The stage list's index (-1: none chosen) and the music's number (-1:
  // the stage's own).
  int32_t stage = -1;
  int32_t music = -1;
  BattleMode mode;
  // The rules the match starts under (CPU level, damage, rounds to win,
  // round time). The battle's creation makes them again from the mode and
  // the system settings (a replay from its header), as a match fought
  // again must find them.
  core::BtlStartParam rules;
  // The battle's generator starts from `seed` when `seeded`; otherwise it
  // goes on from where it stands (a match fought again over fighters kept
  // loaded is seeded like any other, so both come with a seed).
  bool seeded = false;
  int32_t seed = 0;
  BattleMatchKind match;

  bool operator==(const BattleSetup& other) const;
};

// What a frame asked of the screens around the battle.
struct BtlStepResult {
  // False when the online input step broke off: the frame loop ends.
  bool go_on = true;
  // The frame simulated nothing: the battle is held (a pause) or its talk
  // before the round runs.
  bool held = false;
  bool talking = false;
  // The exit the frame's end acted on (battle_exit.h: kBtlExitNone when
  // the battle goes on as it is).
  int32_t exit_request = kBtlExitNone;
  // The match is over, and its winner (0 or 1; -1 none yet, or a drawn
  // match).
  bool match_over = false;
  int32_t winner = -1;
  // The round's result record as the frame left it.
  BtlResultRecord result;
};

// What loads a battle's fighters into the record being made (the select's
// fighter loader: character data sets, scripts, sounds), and releases them
// with the battle.
class BtlFighterData {
 public:
  virtual ~BtlFighterData() = default;
  // Loads both sides of `setup`; false with the reason in *why.
  virtual bool Load(const BattleSetup& setup, std::string* why) = 0;
  virtual void Release() = 0;
};

class Battle {
 public:
  // A battle in a record of its own, made with `hosts`; `data` loads its
  // fighters now and must outlive the battle. Loaded() says whether they
  // loaded; a battle that did not load steps nothing.
  Battle(const BattleSetup& setup, BtlFighterData& data, const BtlHosts& hosts);

  // The process's own battle, whose fighters the scene flow has loaded into
  // the process's record; its hosts are the ones the shell handed that
  // record. The battle is created on the first step after the scene change
  // into it, as every battle scene is.
  struct ProcessRecord {};
  Battle(const BattleSetup& setup, ProcessRecord);

  ~Battle();
  Battle(const Battle&) = delete;
  Battle& operator=(const Battle&) = delete;

  bool Loaded() const { return loaded_; }
  const std::string& LoadError() const { return load_error_; }
  const BattleSetup& Setup() const { return setup_; }

  // One frame of the battle scene with the frame's input: every run of the
  // frame (its repeated steps, the rollback session's) reads it.
  BtlStepResult Step(const BtlFrameInput& input);
  // What the last step asked (a battle not yet stepped: the defaults).
  const BtlStepResult& LastStep() const { return last_; }

  // The state image (battle_state_image.h): saved into `image` (resized
  // to it), loaded from one; false when the image does not read, and the
  // battle is then as it was.
  void Save(std::vector<uint8_t>* image) const;
  bool Load(const std::vector<uint8_t>& image);
  // The checksum of the state image now.
  uint64_t Checksum() const;

  BattleView View() const;

 private:
  class Current;
  void ApplySetup();

  BattleSetup setup_;
  std::unique_ptr<BattleState> owned_;
  BattleState* state_ = nullptr;
  BtlFighterData* data_ = nullptr;
  bool loaded_ = false;
  std::string load_error_;
  BtlStepResult last_;
};

// The mode the menus left in the battle settings, as a set-up takes it.
BattleMode BattleSetup_CurrentMode();
// The words the process's battle is read by before it is made, written
// from its set-up ahead of the construction (which writes them again, the
// same): the mode, which the fighters' load reads (the cockpit the loader
// makes follows it) and the start parameters are made from, and the music,
// which the replay header of a recorded battle names.
void BattleSetup_SettleMode(const BattleSetup& setup);
void BattleSetup_SettleMusic(const BattleSetup& setup);

}  // namespace battle
