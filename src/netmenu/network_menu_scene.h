// Public header of src/netmenu (namespace netmenu): scene 49, the network
// menu, as a scene object.
//
// On the frame the scene is entered it picks the entry kind (the scene
// words' network entry kind; 0, the sign-in, from the main menu) and enters
// the menu; then each frame it steps the menu with the frame's input and
// draws it (phase 1). Once the menu reports a result the scene hands over
// (phase 2, the now-loading overlay shown): a match leaves on the next
// frame, any other result first waits for the menu's loaders. The leave
// (phase 3) carries the exit record out and unloads what the result asks;
// results 3 and 4 enter the menu again (kinds 5 and 6) without leaving the
// scene. Everything it drives is handed in at construction. Game thread
// only.
#pragma once

#include <cstdint>
#include <memory>

#include "netmenu/network_menu.h"
#include "netwidgets/net_board_loader.h"
#include "online/net_session.h"
#include "scene/scene_step.h"

namespace audio {
class CSoundEffect_Manager;
}
namespace save {
class CSaveDataNetwork;
}
namespace netwidgets {
class MenuMusic;
class NetCharaFiles;
struct NetMenuLoaders;
struct NetworkWidgetSet;
}  // namespace netwidgets

namespace netmenu {

class BoardButtonSource;
class InviteOverlay;
class MenuCharacterSource;
class BoardDownloads;
class BoardReplayKeeper;
class MatchAnswerLink;
class NetLobbyFlow;
class RoomListProcess;
class LobbyRoomLink;
class NetLobbyLink;
class NetMenuRecordSource;
class PlayerRecordSource;
class SearchTrainingLink;
class RoomTextEntry;
class RoomListLink;
class NetworkSubScreenSwitch;

// What carrying an exit out needs of the game around the menu: the records
// a battle or a replay starts from.
class NetMenuExitHost {
 public:
  virtual ~NetMenuExitHost() = default;
  // The music volume and credit lines every battle and character-select
  // exit starts with.
  virtual void PrepareBattleMusic() = 0;
  // The battle the network session hands over once it is in session
  // (exits 4 and 9): false when it is not.
  virtual bool TakeOnlineBattle(online::NetBattleHandOver* battle) = 0;
  // The storefront lists the opponent among the players recently met.
  virtual void ReportPlayedWith(uint64_t opponent) = 0;
  // The selection and battle records of an online battle (kinds 4, 6, 8,
  // 9; battle is the session's hand-over of 4 and 9, null for the others):
  // false when the battle cannot be made.
  virtual bool PrepareOnlineBattle(const NetworkMenuExitRequest& exit, const online::NetBattleHandOver* battle) = 0;
  // The stored replay of kind 10 set up for playback, the playback's end
  // leading back into the network menu: false when there is none to play.
  virtual bool PrepareReplay(int32_t replay) = 0;
  // The battle a player-match room hands over (exit 8 of the room), set up
  // for its seat from the room's members: false, said why, when it cannot
  // be made (the room is told the battle did not happen).
  virtual bool PrepareRoomBattle() = 0;
  // The versus select the room opened for this machine's seated player
  // before its battle, not yet over: its scene in change, true. False when
  // none waits (a watcher's room moved on at once, or the select is over
  // and the battle follows).
  virtual bool EnterRoomSelect(scene::SceneChange* change) = 0;
  // The training battle the lobby's search goes on under (exit 1 of the
  // search): its fighters and mode set, the wait for the match begun;
  // false, said why, when it cannot be made.
  virtual bool PrepareTrainingWait() = 0;
  // The training a player-match room's member plays while it waits for
  // its turn (exit 1 with the room's flag): its fighters and mode set, the
  // room kept going under it; false, said why, when it cannot be made.
  virtual bool PrepareRoomTraining() = 0;
  // What the player chose after the online battle the menu comes back
  // from (kPostMatchPlayerMatch: a player match with the same opponent,
  // the tournament entry; 0 none), taken once: the next visit reads 0.
  virtual int32_t TakePostMatchChoice() = 0;
  // The character select that picks the direct match's fighter (exit 5
  // of the lobby): its mode set and the ask made; false, said why, when it
  // cannot open.
  virtual bool PrepareMatchSelect() = 0;
};

// The entry kind the menu comes back with after an exit's battle or
// replay: 2 (the lobby) after a matchmaking battle, 3 (the lobby's direct
// match) after the select that picked its fighter, 4 (the room list)
// after a room battle (the room's own battle, a selection battle of the
// room's data, among them), 9 (the online replays) after a replay; -1 for
// the exits that do not come back by themselves.
int32_t NetworkMenuReturnKind(int32_t exit_kind);

// Where an exit leads, once the menu has unloaded.
scene::SceneChange ExecuteNetworkMenuExit(const NetworkMenuExitRequest& exit, NetMenuExitHost& host);

// The now-loading overlay's layer while the scene hands over to a leave.
inline constexpr int32_t kHandOverOverlayLayer = 1010;
// The player's own card is drawn a layer above this, under the menus.
inline constexpr int32_t kOwnCardLayer = 100;

// What the scene's first frame reads to choose the entry kind.
struct NetMenuEntryWords {
  bool battle_return = false;        // the menu-battle return flag: kind 13
  bool room_battle_start = false;    // the room's battle start: kind 12
  bool room_member = false;          // in a room as a member: kind 11
  int32_t post_match_choice = 0;     // 2: kind 10
  int32_t lobby_screen_stage = 0;    // 4: kind 7
  int32_t board_screen_stage = 0;    // 7: kind 8
  int32_t replay_menu_exit_kind = 0; // 3: kind 9
  bool online_battle_begun = false;
  bool direct_match = false;
  int32_t pending_option = 0;        // the online flow's pending entry option
  int32_t sign_in_kind = 0;
  int32_t match_kind = 0;            // 1 matchmaking, 2 player match
  int32_t lobby_return_first = -1;   // the lobby return record's first word
};
struct NetMenuEntryChoice {
  bool enter = true;   // false: no entry is made
  bool fresh = false;  // a fresh visit: the menu's words cleared first
  int32_t kind = 0;
  int32_t option = 0;
};
// The first test that holds decides: 13, 12, 11, 10, 7, 8, 9; then a fresh
// visit (kind 0) unless an online battle began or a direct match is on;
// else the return from the online battle (matchmaking: 2, or 3 from a
// direct match or a lobby record of 2; a player match: 4) with the pending
// option, or 20 after a sign-in of kind 1.
NetMenuEntryChoice PickNetworkMenuEntry(const NetMenuEntryWords& words);

// What the scene is built with from the game around it.
struct NetworkMenuSceneContext {
  NetMenuOnline& online;
  audio::CSoundEffect_Manager& sound;
  netwidgets::MenuMusic& music;
  NetMenuExitHost& exit_host;
  // The system data's network block: the player match's saved room
  // settings and the root menu's first-entry words.
  save::CSaveDataNetwork& network_save;
  // The maker of the menu's player cards (the game's player card).
  netwidgets::NetBoardCardMaker cards;
  // The session's start agreement the matching screen answers; null: a
  // lobby match starts without asking.
  MatchAnswerLink* match_answers = nullptr;
  // The lobby match flow's online side; null: the lobby is the plain one.
  NetLobbyLink* lobby = nullptr;
  // The lobby kind's rooms for the lobby panel's room choice (null: that
  // choice is not offered a list).
  LobbyRoomLink* lobby_rooms = nullptr;
  // The game's characters, whose avatars and dot faces the menu loads;
  // null: those load steps say once that they cannot run.
  netwidgets::NetCharaFiles* chara_files = nullptr;
  // The player's wish to train while the lobby's search waits; null: the
  // search offers no training.
  SearchTrainingLink* training = nullptr;
  // The text entry the player-match menus type room texts in; null: the
  // rooms' entries are the plain ones.
  RoomTextEntry* room_texts = nullptr;
  // The service's boards, the pad's other buttons they read and the
  // keeper of a replay chosen on the replay board; without the first two
  // the boards are the plain ones.
  BoardDownloads* boards = nullptr;
  BoardButtonSource* board_buttons = nullptr;
  BoardReplayKeeper* board_replays = nullptr;
  // The players' records a ranking entry's member board shows (null: it
  // shows none).
  PlayerRecordSource* board_players = nullptr;
  // The room list's online side (making, searching and joining rooms);
  // null: a decided player-match menu goes back to the root menu.
  RoomListLink* room_list = nullptr;
  // The player's own online record, whose counters tell whether the first
  // online entry asks the player's level first; null: it never asks.
  NetMenuRecordSource* record = nullptr;
  // The invitation window drawn over the menu (friends invited to the
  // player's room); null: none.
  InviteOverlay* invite = nullptr;
  // The player's character for network play, whose illustration the
  // menus show; null: they show none.
  MenuCharacterSource* characters = nullptr;
};

class NetworkMenuScene : public scene::InputScene {
 public:
  // The scene of the game: it owns the menu, its screens, its sub-screen
  // switch, its resource worker and the widget kit (whose resource set
  // the worker loads, whose music the menu plays).
  explicit NetworkMenuScene(const NetworkMenuSceneContext& context);
  // A scene over parts made elsewhere (a test's fakes): it owns nothing;
  // without loaders the hand-over has none to wait for.
  NetworkMenuScene(NetworkMenu& menu, NetworkMenuWorker& worker, NetMenuExitHost& exit_host,
                   netwidgets::NetMenuLoaders* loaders = nullptr);
  ~NetworkMenuScene() override;
  NetworkMenuScene(const NetworkMenuScene&) = delete;
  NetworkMenuScene& operator=(const NetworkMenuScene&) = delete;
  scene::SceneChange Step(const scene::MenuInput& input) override;

  // 1 the menu runs, 2 handing over to the leave, 3 leaving (the leave runs
  // on the frame after the hand-over ends).
  int32_t phase() const { return phase_; }
  // The hand-over's step: 1 the card loader, 2 the illustration parts, 3
  // the chat sound loader and the resource worker, 4 done.
  int32_t hand_over_step() const { return hand_over_step_; }
  // The menu's result the scene leaves with.
  int32_t state_result() const { return result_; }
  NetworkMenu& menu() { return menu_; }
  // The owned parts (null for a scene over parts made elsewhere).
  netwidgets::NetworkWidgetSet* widgets();
  NetworkSubScreenSwitch* sub_screens();
  // The card, illustration and chat sound loaders and the render texture.
  netwidgets::NetMenuLoaders* loaders();
  // The lobby match flow (null without a lobby link, or for a scene over
  // parts made elsewhere): a training the search goes on under steps it.
  NetLobbyFlow* lobby_flow();
  // The player-match room list (null without one): its room's pop-up menu
  // is called up over the room's battle too.
  RoomListProcess* room_list();

 private:
  void Begin();
  void StartPhaseOne();
  void StepHandOver();
  void RestartOverlay();
  scene::SceneChange Leave();
  // The menu's loaded resources are there to step and draw (the worker
  // has finished its load).
  bool SharedVisualsLoaded() const;
  // The character illustration beside the menus: stepped once a frame
  // after the menu, drawn under its screens.
  void StepIllustrations();
  bool ScreenSendsIllustrationOut();
  void DrawIllustrations();

  struct Owned;
  std::unique_ptr<Owned> owned_;
  NetworkMenu& menu_;
  NetworkMenuWorker& worker_;
  NetMenuExitHost& exit_host_;
  netwidgets::NetMenuLoaders* loaders_ = nullptr;
  InviteOverlay* invite_ = nullptr;
  int32_t phase_ = 0;
  int32_t result_ = 0;
  int32_t hand_over_step_ = 0;
  int32_t leave_kind_ = 0;
  // The illustration was sent out for a screen that fills the screen.
  bool illustration_out_ = false;
};

}  // namespace netmenu
