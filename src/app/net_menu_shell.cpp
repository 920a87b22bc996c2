#include "app/net_menu_shell.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/linked_battle.h"
#include "app/menu_online_battle.h"
#include "app/process_state.h"
#include "app/room_route.h"
#include "app/shell_invite_link.h"
#include "app/shell_lobby_link.h"
#include "app/shell_match_answer.h"
#include "app/shell_net_session.h"
#include "app/shell_online.h"
#include "app/shell_room_list.h"
#include "app/shell_room_training.h"
#include "app/shell_training_wait.h"
#include "battle/battle_state.h"
#include "audio/se_manager.h"
#include "cards/net_board_card.h"
#include "cards/net_chara_files_game.h"
#include "customize/customize_items.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "menus/title_scene.h"
#include "input/pad_input.h"
#include "netmenu/net_board_online.h"
#include "netmenu/net_board_replays.h"
#include "netmenu/net_menu_online.h"
#include "netmenu/network_menu.h"
#include "netmenu/net_player_match_screen.h"
#include "netmenu/net_room_list.h"
#include "netmenu/net_room_notices.h"
#include "netmenu/net_room_popup.h"
#include "netmenu/net_root_menu.h"
#include "netmenu/network_menu_scene.h"
#include "netwidgets/menu_bgm.h"
#include "online/net_mode_flow.h"
#include "online/net_receive_control.h"
#include "online/net_session.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_state.h"
#include "online/online_player_record.h"
#include "online/online_record_store.h"
#include "online/online_standing.h"
#include "online/session_manager.h"
#include "online/room_finder.h"
#include "online/session_tasks.h"
#include "options/options_scene.h"
#include "save/replay_players.h"
#include "save/sys_save_data.h"
#include "save/replay_store.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "select/color_edit_info.h"
#include "select/random_chara.h"
#include "select/select_helpers.h"
#include "select/replay_playback.h"
#include "storefront/storefront.h"
#include "text_entry/ime.h"

namespace app {

namespace {

// What the player's record is checked against when it is read back: every
// character and colour offered (the select's own checks come with the
// standing's screens).
class MenuRecordGameData : public online::StandingGameData {
 public:
  // `sysdata`: the system data whose customise items the points open.
  explicit MenuRecordGameData(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
  bool GetCustomColorEntry(int32_t, int32_t, int32_t[online::kColourWords]) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t chara, int32_t points) override {
    customize::UnlockItemsByPoints(sysdata_, chara, points);
  }
  uint32_t LocalPanelFigure(int32_t) override { return 0; }

 private:
  save::sysdata::SysSaveData& sysdata_;
};

// The player's own online record, rebuilt from the cloud data the last
// sign-in downloaded (and the local copy) when the menu uploads it.
class ShellMenuRecord : public netmenu::NetMenuRecordSource {
 public:
  explicit ShellMenuRecord(save::sysdata::SysSaveData& sysdata)
      : game_data_(sysdata), record_(std::make_unique<online::OnlinePlayerRecord>()) {
    record_->ResetStats();
  }
  const online::OnlinePlayerRecord& OwnRecord() override {
    std::string why;
    const std::string local = online::OnlineRecordPathIn(core::GetSaveRoot());
    online::LoadOwnRecord(DownloadedCloudData(), local, &game_data_, record_.get(), &why);
    if (!why.empty()) std::fprintf(stderr, "network menu: the online record: %s\n", why.c_str());
    // The fighter the player picked in this run goes with the record the
    // card and the board show and the menu uploads, before a match has
    // written it into the stored record.
    KeepShellPlayerPick(&record_->select);
    return *record_;
  }

 private:
  MenuRecordGameData game_data_;
  std::unique_ptr<online::OnlinePlayerRecord> record_;
};

// The player's character for network play: the online select's choice,
// which follows the player's own pick. Until the player picks in this run,
// the pick the player's online record keeps is the player's.
class ShellMenuCharacter final : public netmenu::MenuCharacterSource {
 public:
  explicit ShellMenuCharacter(netmenu::NetMenuRecordSource& record) : record_(record) {}
  int32_t CurrentCharacter() override {
    // The record is read only while the player has no pick of this run.
    int32_t kept = -1;
    if (selection::g_NetCharaSelectChoice.player_choice < 0) {
      const online::VsSelectEntry& select = record_.OwnRecord().select;
      if (select.valid != 0) kept = select.chara;
    }
    // A player who never picked fights the menu match's first fighter.
    const int32_t choice = selection::NetCharaSelect_ChoiceForMenu(kept, ShellMenuMatchPick().chara);
    if (choice != said_) {
      said_ = choice;
      const char* name = selection::CharaTable_GetName(choice);
      std::printf("network menu: the player's fighter is %s\n", name != nullptr ? name : "none");
      std::fflush(stdout);
    }
    return choice;
  }
  int32_t PickForMatch() override { return selection::NetCharaSelect_PickRandom(1); }

 private:
  netmenu::NetMenuRecordSource& record_;
  int32_t said_ = -1;
};

// What an exit of the menu needs: the saved volumes back before a battle,
// the network session's hand-over and the storefront's list of players
// met, and the replay player of the replay menu.
class ShellNetMenuExitHost : public netmenu::NetMenuExitHost {
 public:
  ShellNetMenuExitHost(storefront::Client& client, const save::sysdata::SysSaveData& sysdata)
      : client_(client), sysdata_(sysdata) {}
  void PrepareBattleMusic() override { options::COptionCS::ApplySettings(sysdata_); }
  bool TakeOnlineBattle(online::NetBattleHandOver* battle) override {
    if (!ShellNetSession().TakeBattleHandOver(battle)) return false;
    battle->lobby = ShellNetworkServices().network().layer().sessions().GetCurrentLobby();
    return true;
  }
  void ReportPlayedWith(uint64_t opponent) override { client_.SetPlayedWith(opponent); }
  bool PrepareOnlineBattle(const netmenu::NetworkMenuExitRequest& exit,
                           const online::NetBattleHandOver* battle) override {
    // A rematch or a battle of the network selection starts from the
    // selection screens' records, which the menus do not fill yet.
    if (battle == nullptr) {
      std::fprintf(stderr, "network menu: the battle of exit %d needs the network selection, not built yet\n",
                   static_cast<int>(exit.kind));
      return false;
    }
    const SetUpAgreement& agreement = ShellSetUpAgreement();
    const uint32_t* own = agreement.menu_match() ? agreement.local_words() : nullptr;
    // A direct match's battle is made once both players have picked on
    // the select they share.
    if (exit.kind == netmenu::kExitMatchBattle && exit.data == netmenu::kMatchBattleSharedSelect) {
      const SharedSelectBattleStart start = [](const online::NetBattleHandOver& hand_over, const uint32_t* words,
                                               const online::SelectPick* agreed) {
        return ShellMenuBattle().Prepare(hand_over, words, agreed);
      };
      if (ShareShellSelect(*battle, own, start)) return true;
    } else if (ShellMenuBattle().Prepare(*battle, own)) {
      return true;
    }
    // The session's link is let go, so that the menu the player comes back
    // to starts from a session at rest.
    ShellNetSession().NetBattle_ResetSession();
    return false;
  }
  // A replay the online menus keep lies in a slot of the replay store; it
  // plays as the replay menu plays one, and the title the playback ends in
  // hands the player back to the network menu.
  bool PrepareReplay(int32_t replay) override {
    if (replay < 0 || static_cast<size_t>(replay) >= save::kRepDataSlots) return false;
    std::vector<uint8_t> image;
    std::string why;
    if (save::RepData_ReadStore(&image, &why) != save::RepDataRead::kLoaded) {
      std::fprintf(stderr, "network menu: the replay store cannot be read%s%s\n", why.empty() ? "" : ": ",
                   why.c_str());
      return false;
    }
    const uint8_t* slot = image.data() + static_cast<size_t>(replay) * save::kRepDataSlotBytes;
    battle::ReplayHeader header;
    battle::ReplayInputData input;
    if (!save::RepDataSlot_IsUsed(slot) || !save::RepData_ReadSlotReplay(slot, &header, &input, nullptr, &why) ||
        !selection::ReplayPlayback_Setup(header, input, battle::BattleView(ShellBattle()), ShellBattle(), &why)) {
      std::fprintf(stderr, "network menu: replay %d is refused: %s\n", static_cast<int>(replay),
                   why.empty() ? "its slot is empty" : why.c_str());
      return false;
    }
    save::ReplayPlayers_StartFromSlot(slot, save::kReplayPlaybackBoard);
    menus::GetTitleGlobals().replay_source = 2;
    return true;
  }
  bool PrepareTrainingWait() override { return ShellTraining().Begin(); }
  bool PrepareRoomTraining() override { return ShellRoomTrainingWait().Begin(); }
  // The players' choice after the matchmaking battle the menu comes back
  // from.
  int32_t TakePostMatchChoice() override { return ShellMenuBattle().TakePostMatchChoice(); }
  // One player picks: the single-play mode, whose other side the select
  // leaves empty; the select's end goes back into the menu.
  bool PrepareMatchSelect() override {
    core::g_BtlSetting.SetMode(0, core::kSinglePlayCpuBattle);
    AskShellMenuMatchPick();
    return true;
  }
  // The room's battle as the room run makes it; its end is reported to the
  // room before the menus take the player back into it.
  bool PrepareRoomBattle() override {
    online::NetworkServices& services = ShellNetworkServices();
    RoomBattlePlan plan;
    const bool seated = MakeRoomBattlePlan(services, starters_, &plan);
    const int32_t seat = plan.seat;
    plan.over = [&services, seat](bool played_out, int32_t winner) {
      // A battle that broke off scores nothing: the room list takes the
      // member back as after an abort (its return kind 18).
      if (played_out) ReportRoomBattle(services.room(), seat, played_out, winner);
      std::printf("network menu: the room's battle is over (%s), winner %s\n",
                  played_out ? "played out" : "broken off", winner == 0 ? "1P" : winner == 1 ? "2P" : "none");
      std::fflush(stdout);
    };
    scene::SceneChange change;
    if (seated && ShellMenuBattle().PrepareRoom(plan, &change)) {
      std::printf("network menu: the room's battle begins, seat %d\n", static_cast<int>(seat));
      std::fflush(stdout);
      return true;
    }
    // The room hears that this battle did not happen and goes on.
    ReportRoomBattle(services.room(), seat, false, -1);
    return false;
  }
  bool EnterRoomSelect(scene::SceneChange* change) override {
    if (!ShellRoomSelectWaiting()) return false;
    *change = RoomVersusSelectScene();
    return true;
  }

 private:
  storefront::Client& client_;
  const save::sysdata::SysSaveData& sysdata_;
  // The starter blocks the room's launch uses.
  online::NetplayStarterSet starters_;
};

// What the session tasks' busy check asks beside the tasks: the room
// search, its room list and the ping manager are stepped here; no text
// entry or network-off switch exists in the running game.
class ShellSessionTaskEnvironment : public online::SessionTaskEnvironment {
 public:
  explicit ShellSessionTaskEnvironment(online::CNetwork& network) : finder_(network) {}
  bool NetworkOff() override { return false; }
  bool StepRoomSearch() override { return finder_.search().Step(); }
  bool PingMeasuring() override { return finder_.ping().IsMeasuring(); }
  void UpdateSearchFrame() override { finder_.UpdateFrame(); }
  bool StepTextEntries() override { return false; }
  // The lobby's join looks for its lobbies through the same search.
  online::RoomFinder& finder() { return finder_; }

 private:
  online::RoomFinder finder_;
};

// The boards read the pad's buttons beyond decide and cancel, any pad as
// the menus read them.
class ShellBoardButtons final : public netmenu::BoardButtonSource {
 public:
  netmenu::BoardButtons Read() override {
    input::CPadSnapshot s;
    s.ReadAllPadsPlain();
    netmenu::BoardButtons b;
    for (int32_t i = 0; i < netmenu::kBoardButtons; ++i) {
      b.held[i] = (s.buttons[i] & input::kPadHeld) != 0;
      b.pushed[i] = (s.buttons[i] & input::kPadPushed) != 0;
    }
    return b;
  }
};

// The menus' room's pop-up menu over the scenes of its battle: the menu
// button called up on the push in the versus screen, held as the popup
// hold option says in the battle, where only the player's sides count. A
// scene change takes it down.
class RoomMenuOverScenes final : public vs_screen::RoomMenuShown {
 public:
  void Attach(netmenu::NetworkMenuScene& scene) { scene_ = &scene; }
  bool Shown() override {
    netmenu::RoomListProcess* list = scene_ != nullptr ? scene_->room_list() : nullptr;
    return list != nullptr && list->popup_shown();
  }
  void Step() {
    NoteTopMenu();
    netmenu::RoomListProcess* list = scene_ != nullptr ? scene_->room_list() : nullptr;
    NoteRoom(list);
    if (list == nullptr) return;
    const int32_t now = scene::g_SceneControl.scene_no;
    if (now != scene_at_) {
      scene_at_ = now;
      list->ClosePopup();
    }
    NoteShown(list->popup_shown(), now);
    const bool battle = now == scene::scene_no::kBattle;
    if (!list->BattleAway() || (!battle && now != scene::scene_no::kVsScreen)) return;
    input::CPadSnapshot s;
    s.ReadAllPadsPlain();
    netmenu::RoomPopupInput in;
    in.menu_pushed = (s.buttons[netmenu::RoomListProcess::kMenuButton] & input::kPadPushed) != 0;
    in.menu_held = (s.buttons[netmenu::RoomListProcess::kMenuButton] & input::kPadHeld) != 0;
    in.direction = s.Direction();
    in.pad.direction = s.Direction();
    in.pad.entered = input::DirByte(s.dir, 1);
    in.pad.decide = s.IsDecidePushed(1);
    in.pad.cancel = s.IsCancelPushed(1);
    const int32_t hold = battle && save::PopupHoldOption() ? kBattleHoldFrames : 1;
    list->StepPopupOverScene(battle ? "the battle" : "the versus screen", hold, battle, in);
    NoteShown(list->popup_shown(), now);
    list->DrawPopupOverScene();
  }

 private:
  // The network menu's top menu opening, in the scene log: it opens after
  // the sign-in and the record's upload, which take the service's time,
  // not the game's frames, so a scripted run waits on it.
  void NoteTopMenu() {
    const int32_t opens = scene_ != nullptr ? scene_->menu().top_menu_opens() : 0;
    if (opens == top_menu_opens_) return;
    top_menu_opens_ = opens;
    NoteShellRoomState(ShellNetEvent::kTopMenuOpen, opens);
  }
  // Its coming and going, in the scene log (a scripted run waits on it:
  // the menu's frames fall where the scene's loads leave them).
  void NoteShown(bool shown, int32_t scene_no) {
    if (shown == shown_) return;
    shown_ = shown;
    // It goes from the scene it came up over.
    if (shown) shown_over_ = scene_no;
    NoteShellRoomMenu(shown, shown_over_);
  }
  // The room's screen reached, and the room left (the way to a battle and
  // back is still in it), in the scene log.
  void NoteRoom(netmenu::RoomListProcess* list) {
    if (!in_room_ && list != nullptr && list->state() == netmenu::RoomListProcess::kInRoom) {
      in_room_ = true;
      NoteShellRoom(true, list->owner());
    } else if (in_room_ && (list == nullptr || !list->InRoom())) {
      in_room_ = false;
      NoteShellRoom(false, false);
    }
    NoteRoomState(list);
  }
  // The list's and the room's steps a script waits on (its own game's or
  // the other's): the search menu, the list shown and failed, the idle
  // room's members, the seats' readies as the room's screen says them, the
  // result window up and answered, the entry notice's ask.
  void NoteRoomState(netmenu::RoomListProcess* list) {
    using Event = ShellNetEvent;
    const int32_t state = list != nullptr ? list->state() : -1;
    if (state != list_state_) {
      if (state == netmenu::RoomListProcess::kList && list_state_ == netmenu::RoomListProcess::kSearching)
        NoteShellRoomState(Event::kRoomListShown, static_cast<int32_t>(list->page().rooms().size()));
      if (state == netmenu::RoomListProcess::kFailure) NoteShellRoomState(Event::kRoomListFailed, list->failure_kind());
      if (state == netmenu::RoomListProcess::kResultWindow) NoteShellRoomState(Event::kRoomResultShown, 0);
      if (list_state_ == netmenu::RoomListProcess::kResultWindow) NoteShellRoomState(Event::kRoomResultAnswered, 0);
      if (state == netmenu::RoomListProcess::kSearchFlow) NoteShellRoomState(Event::kRoomSearchMenu, 0);
      list_state_ = state;
    }
    const int32_t members = list != nullptr && list->InRoom() ? list->members_said() : 0;
    if (members != members_) {
      members_ = members;
      if (members > 0) NoteShellRoomState(Event::kRoomMembers, members);
    }
    const netmenu::RoomScreen* screen = list != nullptr ? list->screen() : nullptr;
    for (int32_t seat = 0; seat < 2; ++seat) {
      const bool ready = screen != nullptr && screen->said_ready(seat);
      if (ready != ready_[seat]) {
        ready_[seat] = ready;
        // A room left takes its readies with it unsaid.
        if (screen != nullptr) NoteShellRoomState(Event::kRoomSeatReady, seat, ready);
      }
    }
    const bool asks = screen != nullptr && screen->state() == netmenu::RoomScreen::kTraining &&
                      screen->entry_notice() != nullptr &&
                      screen->entry_notice()->state() == netmenu::RoomEntryNotice::kAsk;
    if (asks && !turn_asked_) NoteShellRoomState(Event::kRoomTurnAsked, 0);
    turn_asked_ = asks;
  }
  bool in_room_ = false;
  int32_t list_state_ = -1;
  int32_t members_ = 0;
  int32_t top_menu_opens_ = 0;
  bool ready_[2] = {false, false};
  bool turn_asked_ = false;
  bool shown_ = false;
  int32_t shown_over_ = 0;
  static constexpr int32_t kBattleHoldFrames = 20;
  netmenu::NetworkMenuScene* scene_ = nullptr;
  int32_t scene_at_ = -1;
};

RoomMenuOverScenes& ShellRoomMenuOverScenes() {
  static RoomMenuOverScenes over;
  return over;
}

// The menus' room's versus select, which the menu leaves for as for the
// room's battle: the room's screen goes on under it, and once the room
// hands its battle over, the select's held last frame gives way to the
// battle as the menu's own exit to it would. A room gone under a select
// that is over takes the player back into the menu, which finds the room
// gone; a select still running leaves by its own broken way.
class RoomSelectAway {
 public:
  void Attach(netmenu::NetworkMenuScene& scene, netmenu::NetMenuExitHost& exits) {
    scene_ = &scene;
    exits_ = &exits;
  }
  scene::SceneChange AfterFrame() {
    netmenu::RoomListProcess* list = scene_ != nullptr ? scene_->room_list() : nullptr;
    if (list == nullptr || exits_ == nullptr || !list->SelectAway()) return scene::SceneChange::Stay();
    const int32_t step = list->StepUnderSelect();
    if (step == netmenu::RoomListProcess::kTrainingBattleDue)
      return netmenu::ExecuteNetworkMenuExit(
          netmenu::NetworkMenuExitRequest::Of(netmenu::kExitSelectionBattle, netmenu::kSelectionRoomBattle), *exits_);
    if (step == netmenu::RoomListProcess::kTrainingRoomGone &&
        scene::g_SceneControl.scene_no == scene::scene_no::kCharaSelect && !ShellRoomSelectWaiting())
      return scene::SceneChange::EnterNetworkMenu(netmenu::NetworkMenuReturnKind(netmenu::kExitRoomBattle));
    return scene::SceneChange::Stay();
  }

 private:
  netmenu::NetworkMenuScene* scene_ = nullptr;
  netmenu::NetMenuExitHost* exits_ = nullptr;
};

RoomSelectAway& ShellRoomSelectAwayStep() {
  static RoomSelectAway away;
  return away;
}

int32_t LoadedVersion(online::NetVersionTable& version) {
  if (!version.Load()) {
    std::fprintf(stderr, "network menu: %s cannot be read; the network version is 0\n", online::kNetVersionPath);
  }
  return version.version();
}

ShellSessionTaskEnvironment& TaskEnvironment() {
  static ShellSessionTaskEnvironment environment(ShellNetworkServices().network());
  return environment;
}

// Made once by the menu's install, on the run's system record.
std::optional<ShellNetMenuExitHost>& ExitHostSlot() {
  static std::optional<ShellNetMenuExitHost> host;
  return host;
}

ShellNetMenuExitHost& ExitHost() {
  std::optional<ShellNetMenuExitHost>& host = ExitHostSlot();
  if (!host.has_value()) {
    std::fprintf(stderr, "network menu: an exit before the menu was installed\n");
    std::abort();
  }
  return *host;
}

}  // namespace

namespace {

// The network version, read once: the tasks and the room list's keys agree.
int32_t ShellNetVersion() {
  static online::NetVersionTable version;
  static const int32_t loaded = LoadedVersion(version);
  return loaded;
}

}  // namespace

online::SessionTasks& ShellSessionTasks() {
  // The game's tasks keep the session words where the battle and the
  // broken-session leave read them.
  static online::SessionTasks tasks(ShellNetworkServices().network(), TaskEnvironment(), ShellNetVersion(),
                                    online::SessionStateWords{&online::NetSessionRunning, &online::NetSessionLeaving});
  return tasks;
}

void StepShellPingManager() { TaskEnvironment().finder().UpdatePingFrame(); }

scene::SceneChange NetworkMenuMatchExit(bool shared_select) {
  return netmenu::ExecuteNetworkMenuExit(
      netmenu::NetworkMenuExitRequest::Of(netmenu::kExitMatchBattle,
                                          shared_select ? netmenu::kMatchBattleSharedSelect : 0),
      ExitHost());
}

void StepRoomMenuOverScenes() { ShellRoomMenuOverScenes().Step(); }

scene::SceneChange StepShellRoomSelectAway() { return ShellRoomSelectAwayStep().AfterFrame(); }

vs_screen::RoomMenuShown& ShellRoomMenuShown() { return ShellRoomMenuOverScenes(); }

void InstallNetworkMenu(audio::CSoundEffect_Manager& sound, save::sysdata::SysSaveData& sysdata) {
  save::CSaveDataNetwork& network_save = sysdata.network;
  storefront::Client& client = storefront::Default();
  online::NetworkServices& services = ShellNetworkServices();
  // The one online mode flow: a --lobby run goes online through it too.
  online::NetModeFlow& flow = ShellModeFlow();
  static ShellMenuRecord record(sysdata);
  online::SessionTasks& tasks = ShellSessionTasks();
  static netmenu::OnlineMenuLink link(client, services.network(), services, flow, record, tasks);
  // Casual and ranked matches from the root menu meet in the service's
  // lobbies through the same tasks, search and network session.
  static ShellLobbyLink lobby(ShellLobbyPieces{services.dialog(), services.network(), tasks,
                                               TaskEnvironment().finder(), ShellNetSession(), ShellStanding()});
  static netwidgets::AudioMenuMusic music;
  std::optional<ShellNetMenuExitHost>& slot = ExitHostSlot();
  if (!slot.has_value()) slot.emplace(client, sysdata);
  ShellNetMenuExitHost& exit_host = *slot;
  netmenu::NetworkMenuSceneContext context{link, sound, music, exit_host, network_save, cards::NetBoardCardMaker()};
  // A match found in a lobby asks the player on the matching screen before
  // the session starts it.
  static ShellMatchAnswer answers(ShellNetSession(), ShellSetUpAgreement(), ShellStanding());
  context.match_answers = &answers;
  context.lobby = &lobby;
  context.lobby_rooms = &lobby;
  // The avatars and dot faces of the characters in the game's table, in
  // the colours the colour edit's part lists give their custom values.
  static cards::GameNetCharaFiles chara_files(&selection::ColorEditInfo_PartLists());
  context.chara_files = &chara_files;
  // The player may train while the lobby's search waits.
  ShellTrainingWait& training = ShellTraining();
  context.training = &training;
  // The player-match menus' room names, comments and keywords.
  static text_entry::CIme room_text_ime(client);
  static netmenu::KeyboardRoomTextEntry room_texts(room_text_ime);
  context.room_texts = &room_texts;
  // The ranking and replay boards download from the service's boards.
  static netmenu::OnlineBoardDownloads boards(online::DefaultOnlineLayer());
  static ShellBoardButtons board_buttons;
  // A replay chosen on the replay board is checked and kept in the store.
  static netmenu::StoreBoardReplayKeeper board_replays(boards);
  context.boards = &boards;
  context.board_buttons = &board_buttons;
  context.board_replays = &board_replays;
  // A ranking entry opens its player's board from the record the player
  // keeps on the service.
  static netmenu::OnlinePlayerRecords board_players(online::DefaultOnlineLayer());
  context.board_players = &board_players;
  // The rooms they make, search and join on the service.
  static ShellRoomListLink room_list(client, services, tasks, TaskEnvironment().finder(), ShellNetVersion());
  context.room_list = &room_list;
  // A player the record shows no online play for is asked a level once.
  context.record = &record;
  // Friends are invited to the player's room from the game's own window
  // (the storefront has no overlay to do it in).
  static ShellInviteLink invite_link(client, services.network().layer().sessions());
  static netmenu::InviteOverlay invite(invite_link);
  context.invite = &invite;
  // The menus' illustration shows the player's network character.
  static ShellMenuCharacter characters(record);
  context.characters = &characters;
  static netmenu::NetworkMenuScene scene_object(context);
  training.Attach(scene_object.lobby_flow(), &lobby, &link, &NetworkMenuMatchExit, scene_object.widgets());
  ShellRoomMenuOverScenes().Attach(scene_object);
  ShellRoomTrainingWait().Attach(&scene_object, &exit_host);
  ShellRoomSelectAwayStep().Attach(scene_object, exit_host);
  // The menu's messages: the shared dialog's table of the data set.
  if (!services.dialog().NetDialogTable_Load())
    std::fprintf(stderr, "network menu: %s cannot be read; its messages stay empty\n", online::kNetDialogTablePath);
  services.dialog().NetDialogKeys_Load();
  scene::RegisterScene(scene::scene_no::kNetworkMenu, &scene_object);
}

}  // namespace app
