// Public header of src/replay (namespace replay): the replay menu (scene
// 46), where the player looks through the replays kept in the replay store,
// marks, protects and deletes them, and plays one; start opens the replay
// files (the replay viewer, scene 23, replay/replay_viewer.h).
//
// The menu reads the whole store when it opens (on a loader thread, with
// its texts), edits its copy in place and writes the store back whole when
// it leaves, only when something changed. A store on the disk that does not
// read whole is named and the menu leaves without touching it; a store that
// holds a replay of a newer format than this game's is said and the menu
// leaves writing nothing. The list rules (filters, cursor window,
// protection and its limit, deletion and the closing up of the store) are
// the model's, below, and tested on their own. Game thread, but for the
// loader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/input/chara_input.h"
#include "battle/base/replay_file.h"
#include "scene/game_session.h"
#include "scene/scene_step.h"

namespace replay {

// Rows of the list shown at once, and the most replays that may be
// protected (one slot stays free to drop for a new replay).
inline constexpr int32_t kReplayMenuRows = 8;
inline constexpr int32_t kReplayProtectLimit = 399;
// The page moves of left and right.
inline constexpr int32_t kReplayMenuPage = 7;

// Moves the used slots to the front of the store image in their order and
// zeroes the rest; the number of used slots.
int32_t RepStore_Compact(uint8_t* image);
// Slots whose protected byte is 1.
int32_t RepStore_CountProtected(const uint8_t* image);

// The list as the player sees it.
class ReplayMenuModel {
 public:
  // The whole store image (its slots are edited in place).
  std::vector<uint8_t> image;
  // Filters after "all" and "protected": one per character number, in
  // number order (the characters the table has).
  std::vector<int32_t> filter_charas;
  // The slot numbers of the current filter's list, in store order.
  std::vector<int32_t> list;
  // Slots the player marked, in the order marked.
  std::vector<int32_t> selection;
  int32_t filter = 0;
  int32_t cursor = 0;
  int32_t top = 0;
  bool modified = false;

  int32_t FilterCount() const { return 2 + static_cast<int32_t>(filter_charas.size()); }
  int32_t Count() const { return static_cast<int32_t>(list.size()); }
  // Rebuilds the list for `filter` (0 every used slot, 1 the protected
  // ones, 2 on those with either side's character the filter's); its count.
  int32_t Build(int32_t f);
  // Cursor in the list, the window's top at most count - 8, never below the
  // cursor and never more than 7 rows above it.
  void ClampWindow();
  // Up -1, down +1, left -7, right +7. A held key stops at the ends; a
  // fresh up or down at an end wraps, and so does a fresh left on the first
  // entry or right on the last (a page move otherwise stops at the end).
  // True when the cursor or the window moved.
  bool Move(int32_t delta, bool fresh);
  // The next filter `d` (+1 or -1) away, wrapping, skipping filters whose
  // list is empty (all replays when it comes round); cursor and window to
  // the top.
  void StepFilter(int32_t d);
  // The slot under the cursor, or -1 for an empty list.
  int32_t CurrentSlot() const;
  // Marks or unmarks the slot under the cursor.
  void ToggleSelection();
  // What protect and delete act on: the marked slots, or else the one
  // under the cursor.
  std::vector<int32_t> Targets() const;
  // Every target protected, or when all are already, every target not: a
  // protection that would take the store past 399 protected replays is
  // refused (false, nothing changed).
  bool ToggleProtect();
  bool TargetsHaveProtected() const;
  // Empties the targets' slots and closes the store up; the marks go, the
  // list is rebuilt and the cursor kept inside it.
  void DeleteTargets();
  // A used slot of a header version newer than this game writes.
  bool HasNewerFormat() const;
};

// The text rows a row's players are labelled from.
struct ReplayRowTexts {
  std::string player1_offline;  // player 1 of an offline match
  std::string player1, player2;  // the players of an online match
  std::string ranked, player_match, lobby_match;  // the match kinds' own
  std::string rating;  // before a ranked match's rating
};
// What a row shows for the player of `side` (0, 1) of a slot: without the
// match information, an offline match's player 1 is named as such and its
// player 2 not at all, an online match's players by their side; with it,
// player 1 shows the match's kind (a ranked match its rating, with
// thousands separators) and player 2 nothing.
std::string ReplayRow_PlayerText(const uint8_t* slot, int32_t side, bool match_info, const ReplayRowTexts& texts);
// An online match's row (kinds 100, 101 and 103) is drawn grey while the
// game is not online.
bool ReplayRow_IsGreyed(const uint8_t* slot, bool online);

// The character table's names as the replay screens show them: a
// character number's name, null for a number the table does not have.
class ReplayCharaNames {
 public:
  virtual ~ReplayCharaNames() = default;
  virtual const char* CharaName(int32_t chara) = 0;
};

// What the replay menu and the viewer ask of the layers above them, handed
// to each at construction by the shell.
class ReplayMenuHost : public ReplayCharaNames {
 public:
  // The pad of the player who opened the menu (only that pad drives it;
  // -1: every pad).
  virtual int32_t MenuPad() = 0;
  // Sets the battle up to play a replay back, as the selection screens set
  // a match up (false, `why` saying what was refused, nothing changed).
  virtual bool SetUpPlayback(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                             std::string* why) = 0;
  // The set-up's checks alone (false, `why` saying what, nothing changed):
  // asked on decide, so a refusal is told on the menu.
  virtual bool CheckPlayback(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                             std::string* why) = 0;
  // Going online for the replay of an online match (which shows the
  // players' online names): whether the game is online; the sign-in begun
  // when the player agrees; one frame of the connection, stepped every
  // frame (1 online, 0 it runs: signing in, a lost connection said, online
  // play ending; -1 at rest, never begun or ended); online play ended (the
  // menu leaves); its messages drawn over the menu.
  virtual bool OnlineReady() = 0;
  virtual void StartOnlineConnect() = 0;
  virtual int32_t StepOnlineConnect() = 0;
  virtual void EndOnline() = 0;
  virtual void DrawOnlineConnect() = 0;
};

// Scene 46, built with its host (which must outlive it); the shell
// registers it.
// `session` holds the viewer's notice, which the menu opens and clears.
std::unique_ptr<scene::InputScene> MakeReplayMenuScene(ReplayMenuHost& host, scene::ReplaySession& session);

}  // namespace replay
