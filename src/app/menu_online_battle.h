// Public header of src/app (namespace app): the online battle the network
// menu hands over (its exits 4 and 9), fought in the game's own battle
// scene.
//
// The menu's exit takes the session's hand-over and has the battle made
// from it: both fighters (this side's pick and the one the other side's
// set-up words carried), their colours and the first stage the stage
// select offers, a versus match on both machines alike. The battle
// preparation loads it as any versus; once the battle's first frame has
// run, the rollback session of the two linked machines takes its steps,
// as the --lobby run's does (linked_battle.h). That first frame reads no
// pads (no session carries its input, so a pad held on one machine would
// make the two battles differ), and while the session runs the battle
// keeps the online rules: nobody pauses it. The match is over on the
// first confirmed frame that says so, on both sides alike: this side keeps
// polling a little so that the other gets the inputs it still needs, the
// result goes into the standing and the END exchange and the uploads run
// through the match flow while the frames go on, and then the scene flow
// goes back into the network menu at the entry kind the exit left in the
// scene words (the lobby after a matchmaking match). A ranked match played
// out first puts its replay, as recorded, with the match report on the
// replay board (its total board and both fighters' boards). A peer that goes, a
// set-up or a state that differs, or a link that never synchronises ends
// the battle at once, said on stderr, and leads back the same way.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/linked_battle.h"
#include "core/csv_table.h"
#include "gfx/dx_texture.h"
#include "menus/vs_rep_save_menu.h"
#include "save/replay_store.h"
#include "netmenu/net_watch_overlay.h"
#include "online/net_session.h"
#include "online/select_link.h"
#include "scene/scene_step.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace app {

// A room's battle as every member fights or watches it: the seat of this
// machine (0 player 1, 1 player 2, -1 a watcher), the other player (a
// watcher's: player 1, whose session it watches), how many watch player 1,
// both players' picks by side, and the start of the rollback session the
// seat asks for (the room's launch from its member list) with the options
// the battle gives it.
struct RoomBattlePlan {
  int32_t seat = -1;
  uint64_t peer = 0;
  int32_t watchers = 0;
  MenuMatchPick picks[2];
  // The room's setting of what its watchers see (online::kRoomWatchInputDisplay
  // offers them the fighters' input display).
  int32_t watch_mode = -1;
  // The lobby the room lives in; the players by side: their storefront ids
  // and whether each fails the disconnect ratio test (what the room keeps
  // of its members), for the battle's replay.
  uint64_t lobby = 0;
  uint64_t ids[2] = {0, 0};
  bool over_ratio[2] = {false, false};
  std::function<bool(const battle::NetBattleStartOptions& options)> start;
  // The battle's end told to the room of the menus (whether it was played
  // out, and its winner): the battle is then let go and the scene goes
  // back into the network menu. Without it the battle waits for the room
  // in kRoomOver.
  std::function<void(bool played_out, int32_t winner)> over;
};

class MenuOnlineBattle {
 public:
  // A watcher's reserved replay is kept through `replay_store`; its hide
  // choices and the replay options' room switch are the words of
  // `sysdata`, the system data.
  MenuOnlineBattle(save::ReplayStoreFlow& replay_store, save::sysdata::SysSaveData& sysdata);
  MenuOnlineBattle(const MenuOnlineBattle&) = delete;
  MenuOnlineBattle& operator=(const MenuOnlineBattle&) = delete;
  enum Phase : int32_t {
    kIdle = 0,
    kArmed = 1,     // made; the preparation and the battle's first frame come
    kFighting = 2,  // the rollback session runs the battle
    kLinger = 3,    // the match is over: the other side gets its last inputs
    kEnding = 4,    // the END exchange and the uploads
    kRoomOver = 5,  // a room's battle is over: the battle waits for the room
    kRoomSaving = 6,  // a watcher keeps the battle's replay before going back
    kReplayUp = 7,  // a ranked match's replay goes up to the replay board
  };
  // The battle of the hand-over; false, said why, when it cannot be made.
  // own: the words this side's set-up sent (null: the menu's pick);
  // agreed: the fighters and colours by side that both machines decided on
  // one select after the link (null: the set-up words' picks). The
  // computer's sides and the stages stay the words'.
  bool Prepare(const online::NetBattleHandOver& battle, const uint32_t* own,
               const online::SelectPick* agreed = nullptr);
  // A room's battle, entered through the VS screen (the scene change it
  // gives); false, said why, when it cannot be made. It ends in kRoomOver,
  // where the battle scene stays until the room's next battle is prepared
  // or ReleaseRoom lets it go; the room reads outcome(), winner() and
  // final_checksum().
  bool PrepareRoom(const RoomBattlePlan& plan, scene::SceneChange* change);
  void ReleaseRoom();
  int32_t winner() const { return winner_; }
  int32_t final_frame() const { return final_frame_; }
  uint64_t final_checksum() const { return final_checksum_; }
  // The last frame's checksum of the match alone (what its replay played
  // back sums to on that frame).
  uint64_t final_match_checksum() const { return final_match_checksum_; }
  // After each frame of the game loop: the scene change back into the
  // network menu on the frame the battle is over.
  scene::SceneChange AfterFrame();
  // The battle is this object's: a finished match waits here rather than
  // leaving for the win demo.
  bool HoldsBattle() const { return phase_ != kIdle; }
  // The next battle ends at this battle frame if it is not over before
  // (a --lobby run's --frames), judged by the life left; 0: no limit.
  void LimitNextBattle(int32_t frames) { frame_limit_ = frames; }
  // Every battle from now on (--online-battle-frames).
  void LimitEveryBattle(int32_t frames) { frame_limit_ = every_limit_ = frames; }
  // The computer plays this machine's side of every battle from now on
  // (--online-battle-cpu). A matchmaking battle's pick, or a room member's,
  // says so to the others, and every machine builds the battle with the
  // computer's sides.
  void PlayEveryBattleByCpu();
  // Every matchmaking battle played out from now on is kept as a replay
  // (--online-battle-replays), said on stdout.
  void KeepEveryBattleReplay() { keep_replays_ = true; }
  Phase phase() const { return phase_; }
  // A watcher's overlay over the room's battle, once a game frame while
  // the battle is on screen: the pad's fresh presses switch it, its guide
  // line and reservation window are drawn, and the shared input display
  // while it shows it. After a battle whose replay the watcher reserved,
  // the replay's save, with its messages, until it has ended.
  void StepWatchOverlay();
  const netmenu::WatchOverlay& watch_overlay() const { return watch_; }
  // The way the last battle ended: 0 none yet, 1 played out, 2 the peer or
  // its link lost, 3 the two battles differ, 4 the preparation left.
  int32_t outcome() const { return outcome_; }

  // The last matchmaking battle played out: its sides' players (this
  // machine's side, both ids and picks by side) and its kind.
  struct FoughtPlayers {
    bool valid = false;
    int32_t local_side = -1;
    uint64_t ids[2] = {0, 0};
    MenuMatchPick picks[2];
    bool rank = false;
  };
  const FoughtPlayers& last_players() const { return last_players_; }
  // What the last battle's replay says of its online match: its kind and
  // sides, lobby and players, taken from the hand-over as the battle was
  // prepared. It outlives the battle's online words (a replay kept after
  // the battle, from the menus, still names its match) until the next
  // battle is prepared.
  const save::RepDataMatchOrigin& replay_origin() const { return replay_origin_; }
  // What the players chose after the last matchmaking battle
  // (netmenu::PostMatchChoice), taken once.
  int32_t TakePostMatchChoice();

 private:
  void HoldPads();
  void ReleasePads();
  void Start();
  void Fight();
  void End(bool played_out);
  // After a ranked match played out: its replay (taken as the match ended)
  // with the match report to the replay board; false when nothing went up.
  bool StartReplayUpload();
  void StepReplayUpload();
  void BackToMenu();
  scene::SceneChange TakeChange();
  void Lost(int32_t outcome);
  bool SetUpBattle(const MenuMatchPick (&by_side)[2]);
  bool StartRoom();
  void EndRoom(bool played_out);
  void BackToRoom();
  void StepReplaySave();
  bool WatchersGone() const;

  Phase phase_ = kIdle;
  int32_t outcome_ = 0;
  int32_t side_ = -1;
  uint64_t peer_ = 0;
  bool rank_ = false;
  BattleSetUpSubject subject_;
  ConfirmedFrames frames_;
  std::mt19937 random_{1};
  int64_t started_ms_ = 0;
  // The session's synchronization is over and said so (once a battle).
  bool said_running_ = false;
  // The last battle frame the session stood at, for the leave's line once
  // the session is gone.
  int32_t fought_to_ = 0;
  int64_t linger_from_ms_ = 0;
  int64_t end_from_ms_ = 0;
  int32_t next_confirmed_ = 1;
  int32_t winner_ = -1;
  bool back_ = false;
  int32_t frame_limit_ = 0;
  // The pads are taken away for the battle's first frame.
  bool pads_held_ = false;
  int32_t every_limit_ = 0;
  // A room's battle: the watchers player 1 registered; the last frame and
  // its checksum.
  bool room_ = false;
  int32_t watchers_ = 0;
  std::function<bool(const battle::NetBattleStartOptions& options)> room_start_;
  std::function<void(bool played_out, int32_t winner)> room_over_;
  int32_t final_frame_ = 0;
  uint64_t final_checksum_ = 0;
  int32_t final_life_[2] = {0, 0};
  uint64_t final_match_checksum_ = 0;
  // The ranked match's replay file, and when its uploads began.
  std::vector<uint8_t> replay_file_;
  int64_t replay_from_ms_ = 0;
  bool keep_replays_ = false;
  MenuMatchPick picks_[2];
  FoughtPlayers last_players_;
  save::RepDataMatchOrigin replay_origin_;
  int32_t post_match_choice_ = 0;
  // What a watcher sees over the room's battle; the input display's icons
  // and the key table its guide line reads, loaded when first watched.
  void ReleaseWatch();
  std::string WatchGuideText(int32_t row);
  netmenu::WatchOverlay watch_;
  gfx::DxTexHandle watch_sheet_ = nullptr;
  core::CCsvTable key_table_;
  bool key_table_read_ = false;
  int32_t watch_frames_ = 0;
  // The reserved replay's save after the watched battle.
  save::ReplayStoreFlow& replay_store_;
  save::sysdata::SysSaveData& sysdata_;
  std::unique_ptr<menus::CVsRepSaveMenu> replay_save_;
};

// The one the shell's exit host and frame loop share, built with the
// screens' context's replay store (shell_steps.cpp).
MenuOnlineBattle& ShellMenuBattle();

}  // namespace app
