#include "netmenu/network_menu_scene.h"

#include <algorithm>
#include <cstdio>

#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "netmenu/lobby_match_up.h"
#include "netmenu/net_board_screen.h"
#include "netmenu/matching_screen.h"
#include "netmenu/net_first_entry.h"
#include "netmenu/net_invite_overlay.h"
#include "netmenu/net_lobby_curtain.h"
#include "netmenu/net_menu_screens.h"
#include "netmenu/net_player_board.h"
#include "netmenu/net_player_match_screen.h"
#include "netmenu/net_room_list.h"
#include "netmenu/net_root_screens.h"
#include "netmenu/net_sub_screens.h"
#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_chat_sounds.h"
#include "netwidgets/net_menu_loaders.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_widget_set.h"
#include "netwidgets/net_windows.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/scene_control.h"
#include "scene/sys_window.h"

namespace netmenu {

scene::SceneChange ExecuteNetworkMenuExit(const NetworkMenuExitRequest& exit, NetMenuExitHost& host) {
  namespace n = scene::scene_no;
  switch (exit.kind) {
    case kExitWaitBattle:
      if (exit.data == kWaitBattleTraining) {
        // The lobby's search goes on under a training battle of the
        // player's fighter; the VS screen is not shown for it.
        if (!host.PrepareTrainingWait()) {
          std::fprintf(stderr, "network menu: the training while the search waits cannot start; back to the title\n");
          return scene::SceneChange::EnterTitle(0);
        }
        host.PrepareBattleMusic();
        return scene::SceneChange::EnterVsScreen(1, 0);
      }
      if (exit.valueC == 1) {
        // A player-match room's member trains while it waits for its
        // turn: a training battle of its room fighter, the room going on
        // under it; the VS screen is not shown for it.
        if (!host.PrepareRoomTraining()) {
          std::fprintf(stderr, "network menu: the training while the room waits cannot start; back to the title\n");
          return scene::SceneChange::EnterTitle(0);
        }
        host.PrepareBattleMusic();
        return scene::SceneChange::EnterVsScreen(1, 0);
      }
      // A CPU battle while waiting for a match, chosen on the select.
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetMode(0, core::kSinglePlayCpuBattle);
      return scene::SceneChange::Enter(n::kCharaSelect);
    case kExitCharaSelect:
      // The direct match's fighter: the select picks it and comes back
      // into the menu, whose search then goes with it.
      if (!host.PrepareMatchSelect()) {
        std::fprintf(stderr, "network menu: the character select for the match cannot open; back to the title\n");
        return scene::SceneChange::EnterTitle(0);
      }
      host.PrepareBattleMusic();
      scene::g_SceneWords.net_menu_entry_kind = NetworkMenuReturnKind(exit.kind);
      return scene::SceneChange::Enter(n::kCharaSelect);
    case kExitCharaSelectReset:
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetGameMode(3);
      return scene::SceneChange::Enter(n::kCharaSelect);
    case kExitMatchBattle:
    case kExitRoomBattle: {
      online::NetBattleHandOver battle;
      if (!host.TakeOnlineBattle(&battle)) {
        std::fprintf(stderr, "network menu: the battle of exit %d has no session in session; back to the title\n",
                     static_cast<int>(exit.kind));
        return scene::SceneChange::EnterTitle(0);
      }
      // A spectator of a room (no side of its own) met nobody to list.
      if (battle.opponent != 0 && battle.local_side >= 0) host.ReportPlayedWith(battle.opponent);
      const int32_t back = NetworkMenuReturnKind(exit.kind);
      if (!host.PrepareOnlineBattle(exit, &battle)) {
        std::fprintf(stderr, "network menu: the battle of exit %d cannot start; back into the menu (entry %d)\n",
                     static_cast<int>(exit.kind), static_cast<int>(back));
        return scene::SceneChange::EnterNetworkMenu(back);
      }
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetGameMode(1);
      // The battle's end finds the menu's way back in the scene words.
      scene::g_SceneWords.net_menu_entry_kind = back;
      // A direct match's two players pick on one select first, which
      // leads on to the battle.
      if (exit.kind == kExitMatchBattle && exit.data == kMatchBattleSharedSelect)
        return scene::SceneChange::Enter(n::kCharaSelect);
      if (exit.kind == kExitRoomBattle) return scene::SceneChange::EnterVsScreen(exit.valueA, exit.valueB);
      return scene::SceneChange::EnterVsScreen(0, 0);
    }
    case kExitSelectionBattle:
      if (exit.data == kSelectionRoomBattle) {
        // The room's battle ends back in the room, through its result
        // window.
        const int32_t back = NetworkMenuReturnKind(kExitRoomBattle);
        scene::g_SceneWords.net_menu_entry_kind = back;
        // The room's two players pick on one select first; its end leads
        // on to the battle, and a select that breaks goes back into the
        // room as a battle that broke off does.
        scene::SceneChange select;
        if (host.EnterRoomSelect(&select)) {
          host.PrepareBattleMusic();
          return select;
        }
        if (!host.PrepareRoomBattle()) {
          std::fprintf(stderr, "network menu: the room's battle cannot start; back into the room\n");
          return scene::SceneChange::EnterNetworkMenu(back);
        }
        host.PrepareBattleMusic();
        core::g_BtlSetting.SetGameMode(1);
        return scene::SceneChange::EnterVsScreen(0, 0);
      }
      [[fallthrough]];
    case kExitRematch: {
      if (!host.PrepareOnlineBattle(exit, nullptr)) {
        std::fprintf(stderr, "network menu: the battle of exit %d cannot be set up; back to the title\n",
                     static_cast<int>(exit.kind));
        return scene::SceneChange::EnterTitle(0);
      }
      host.PrepareBattleMusic();
      core::g_BtlSetting.SetGameMode(3);
      return scene::SceneChange::EnterVsScreen(1, 0);
    }
    case kExitReplay:
      if (!host.PrepareReplay(exit.data)) {
        std::fprintf(stderr, "network menu: replay %d cannot be played; back to the title\n",
                     static_cast<int>(exit.data));
        return scene::SceneChange::EnterTitle(0);
      }
      scene::g_SceneWords.net_menu_entry_kind = NetworkMenuReturnKind(kExitReplay);
      return scene::SceneChange::EnterVsScreen(0, 0);
    case kExitTitle: return scene::SceneChange::EnterTitle(0);
    default: return scene::SceneChange::Stay();
  }
}

NetMenuEntryChoice PickNetworkMenuEntry(const NetMenuEntryWords& w) {
  NetMenuEntryChoice c;
  if (w.battle_return) {
    c.kind = 13;
  } else if (w.room_battle_start) {
    c.kind = 12;
  } else if (w.room_member) {
    c.kind = 11;
  } else if (w.post_match_choice == 2) {
    c.kind = 10;
  } else if (w.lobby_screen_stage == 4) {
    c.kind = 7;
  } else if (w.board_screen_stage == 7) {
    c.kind = 8;
  } else if (w.replay_menu_exit_kind == 3) {
    c.kind = 9;
  } else if (!w.online_battle_begun && !w.direct_match) {
    c.fresh = true;
    c.kind = 0;
  } else {
    c.option = w.pending_option != 0 ? w.pending_option : w.sign_in_kind == 1 ? 20 : 0;
    if (w.match_kind == 1) {
      c.kind = w.lobby_return_first == 0 ? (w.direct_match ? 3 : 2) : w.lobby_return_first == 2 ? 3 : 2;
    } else if (w.match_kind == 2) {
      c.kind = 4;
    } else {
      c.enter = false;
    }
  }
  return c;
}

int32_t NetworkMenuReturnKind(int32_t exit_kind) {
  switch (exit_kind) {
    case kExitMatchBattle: return 2;
    case kExitCharaSelect: return 3;
    case kExitRoomBattle: return 4;
    case kExitReplay: return 9;
    default: return -1;
  }
}

namespace {

// The screens' steps of the widget kit's resource load: the menu's music
// is the scene's; the screens' parts, cards and backgrounds come with
// those screens (their plain steps say so once).
class MenuScreenSteps final : public netwidgets::NetMenuResourceHost {
 public:
  void Bind(netwidgets::MenuBgmSelection& selection, netwidgets::MenuBgmSaved& setting) {
    selection_ = &selection;
    setting_ = &setting;
  }
  void LoadMenuMusic(uint8_t /*selection*/, int32_t /*context*/) override {
    selection_->LoadNetworkMenuBgm(*setting_, false);
  }
  // The characters of the game's table, when the scene was given them.
  void BindCharacters(netwidgets::NetCharaFiles* files) { files_ = files; }
  std::vector<int32_t> DisplayOrderCharacters() override {
    return files_ != nullptr ? files_->DisplayOrder() : plain_.DisplayOrderCharacters();
  }
  // The listed player cards (19) are the card table's; the other steps
  // come with their screens.
  void BindCards(netwidgets::NetworkBoardTable& boards) { boards_ = &boards; }
  // The character illustrations (31) are the loaders': no screen runs
  // their switcher while the load does.
  void BindIllustrations(netwidgets::NetIllustrations& illustrations) { illustrations_ = &illustrations; }
  void RunScreenStep(int32_t code, scene::CPaniData* pattern) override {
    if (code == kListedCardsStep && boards_ != nullptr) {
      boards_->PrepareListedBoards();
      return;
    }
    if (code == kIllustrationsStep && illustrations_ != nullptr) {
      illustrations_->ShowCharacterNow();
      return;
    }
    plain_.RunScreenStep(code, pattern);
  }
  void UnloadScreenSteps(uint32_t mode, bool keep, const std::vector<int32_t>& step_list) override {
    // Every mode but 3 lets the illustrations go; mode 3 when its list
    // loaded them.
    const bool listed = std::find(step_list.begin(), step_list.end(), kIllustrationsStep) != step_list.end();
    if (illustrations_ != nullptr && (mode <= 2 || (mode == 3 && listed))) illustrations_->slots.ResetAll();
    plain_.UnloadScreenSteps(mode, keep, step_list);
  }
  void ResetDisplayStates() override { plain_.ResetDisplayStates(); }
  // Without the game's characters the avatars and dot faces have no files
  // to read and say so once.
  netwidgets::NetCharaFiles* CharaFiles() override { return files_ != nullptr ? files_ : plain_.CharaFiles(); }

 private:
  static constexpr int32_t kListedCardsStep = 19;
  static constexpr int32_t kIllustrationsStep = 31;
  netwidgets::PlainNetMenuResourceHost plain_;
  netwidgets::NetworkBoardTable* boards_ = nullptr;
  netwidgets::NetIllustrations* illustrations_ = nullptr;
  netwidgets::NetCharaFiles* files_ = nullptr;
  netwidgets::MenuBgmSelection* selection_ = nullptr;
  netwidgets::MenuBgmSaved* setting_ = nullptr;
};

// The worker's resource set: the widget kit's, with the menu's own text
// tables read after it.
class WidgetMenuResources final : public NetMenuResourceSet {
 public:
  WidgetMenuResources(netwidgets::CNetworkMenuResourceData& data, NetworkMenuTables& tables)
      : data_(data), tables_(tables) {}
  void ReleaseGroup(int32_t group) override {
    if (group != 0) return;
    data_.Unload(0, false);
    tables_.Release();
  }
  void RunLoadSteps(const std::vector<int32_t>& steps, uint8_t option_a) override {
    data_.StepList() = steps;
    data_.LoadInCaller(option_a != 0, false);
    // Each entry reads the tables afresh: a language changed meanwhile
    // shows in them.
    tables_.LoadAll();
    tables_.LoadBootText();
  }
  void ApplyActiveUserProfile() override {}

 private:
  netwidgets::CNetworkMenuResourceData& data_;
  NetworkMenuTables& tables_;
};

// The pad's other buttons as the player-match screens read them: none
// while the invitation window holds the frame's input (its keys are not
// the room's: a room's menu button would call up its menu under it).
class HeldBoardButtons final : public BoardButtonSource {
 public:
  explicit HeldBoardButtons(BoardButtonSource& source) : source_(source) {}
  BoardButtons Read() override { return held_ ? BoardButtons{} : source_.Read(); }
  void set_held(bool held) { held_ = held; }

 private:
  BoardButtonSource& source_;
  bool held_ = false;
};

// The input delay the notice bar's number kinds show: the saved setting.
class SavedInputDelay final : public netwidgets::NetInputDelaySource {
 public:
  uint8_t InputDelay() const override { return save::sysdata::OnlineInputDelay(); }
};

}  // namespace

// Built in this order, torn down in reverse: the menu and its worker (which
// joins its thread) go before the widget kit they load.
struct NetworkMenuScene::Owned {
  explicit Owned(const NetworkMenuSceneContext& context)
      : widgets(context.music, steps, pictures),
        resources(widgets.resources, tables),
        notice_bar(widgets.text, quads, widgets.textCells, input_delay, scene::GetGuideIconTexture),
        chat_sounds(context.sound),
        loaders(context.cards, widgets.resources.ChatSounds(), chat_sounds),
        sub_screens(&notice_bar, &lobby_curtain),
        worker(resources),
        screens(context.online, context.sound, sub_screens),
        sounds(context.sound),
        board_screens(context.boards != nullptr && context.board_buttons != nullptr
                          ? std::make_unique<BoardMenuScreens>(
                                BoardScreenParts{*context.boards, *context.board_buttons, context.online.Dialog(),
                                                 sounds, &widgets.text, &widgets.textCells, context.chara_files,
                                                 context.board_replays, &context.online,
                                                 context.board_players, &widgets.resources.DotFaces(),
                                                 &widgets.resources, &context.cards, &loaders.boards.Loader(),
                                                 &tables},
                                screens)
                          : nullptr),
        matching(MatchingScreenParts{NetRootMenuLook{&widgets.text, &widgets.sheets, &widgets.textCells, nullptr},
                                     quads, input_delay, scene::GetGuideIconTexture, sounds}),
        name_view(widgets.text, widgets.resources, widgets.textCells),
        match_up(context.match_answers != nullptr
                     ? std::make_unique<LobbyMatchUp>(*context.match_answers, matching, &name_view, &sounds)
                     : nullptr),
        panel_notice(widgets.text, quads, widgets.textCells, input_delay, scene::GetGuideIconTexture),
        room_buttons(context.board_buttons != nullptr ? std::make_unique<HeldBoardButtons>(*context.board_buttons)
                                                      : nullptr),
        player_match(context.room_texts != nullptr
                         ? std::make_unique<PlayerMatchScreen>(
                               context.online,
                               PlayerMatchMenuParts{MenuPanelLook{&widgets.text, &widgets.sheets, &widgets.textCells,
                                                                  &panel_notice, &widgets.resources},
                                                    &context.online.Dialog(), context.network_save,
                                                    &save::sysdata::Language, *context.room_texts},
                               sounds, context.room_list, &widgets, room_buttons.get(), &tables)
                         : nullptr),
        lobby_music(widgets.bgmSelection, music_setting, context.music),
        history(context.record != nullptr ? std::make_unique<RecordOnlineHistory>(*context.record) : nullptr),
        own_board(context.board_buttons != nullptr
                      ? std::make_unique<OwnPlayerBoard>(sounds, *context.board_buttons, context.record, &widgets.text,
                                                         &widgets.textCells, context.chara_files,
                                                         &widgets.resources.DotFaces(), &context.cards,
                                                         &widgets.resources.ProfilePictures(),
                                                         &widgets.resources.ActivityTable(), &loaders.boards.Loader(),
                                                         &widgets.resources)
                      : nullptr),
        root_screens(context.online,
                     NetRootMenuLook{&widgets.text, &widgets.sheets, &widgets.textCells, &notice_bar, nullptr, nullptr,
                                     &first_entry, history.get(), &context.network_save,
                                     own_board.get(), &widgets.resources, &loaders.illustrations.choice,
                                     context.characters, &loaders.ownCard, context.record},
                     sounds, board_screens ? static_cast<NetMenuScreens&>(*board_screens) : screens, context.lobby,
                     match_up.get(), context.training, player_match.get(), &lobby_music, &sub_screens,
                     context.lobby_rooms),
        menu(context.online, root_screens, worker) {
    steps.Bind(widgets.bgmSelection, music_setting);
    steps.BindCards(loaders.boards);
    steps.BindIllustrations(loaders.illustrations);
    steps.BindCharacters(context.chara_files);
  }

  netwidgets::MenuBgmSaved music_setting;
  MenuScreenSteps steps;
  netwidgets::GfxPictureSource pictures;
  netwidgets::NetworkWidgetSet widgets;
  NetworkMenuTables tables;
  WidgetMenuResources resources;
  netwidgets::GfxQuadSink quads;
  SavedInputDelay input_delay;
  // The switch's own notice bar, lent to the sub-screen it opens.
  netwidgets::CNoticeBar notice_bar;
  netwidgets::SeChatSoundFactory chat_sounds;
  // The card, illustration and chat sound loaders and the render texture;
  // the resource worker (after it) fills the listed cards.
  netwidgets::NetMenuLoaders loaders;
  // The lobby list's curtain, the switch's sub-screen 2.
  LobbyCurtainScreen lobby_curtain;
  NetworkSubScreenSwitch sub_screens;
  NetworkMenuWorker worker;
  PlainNetMenuScreens screens;
  netwidgets::SeManagerSounds sounds;
  // The ranking and replay boards over the service's boards (the plain
  // ones without them).
  std::unique_ptr<BoardMenuScreens> board_screens;
  // The one matching screen of a found match, and the lobby's match-up
  // that opens it (none without the session's agreement to answer).
  MatchingScreen matching;
  // A direct match's name view before that screen.
  netwidgets::CMatchWindow name_view;
  std::unique_ptr<LobbyMatchUp> match_up;
  // The player-match menus with their panel's notice bar (none without a
  // text entry for their texts).
  netwidgets::CNoticeBar panel_notice;
  std::unique_ptr<HeldBoardButtons> room_buttons;
  std::unique_ptr<PlayerMatchScreen> player_match;
  // The lobby's music: the menu's own choice.
  MenuBgmLobbyMusic lobby_music;
  // The first online entry's level choice, asked once a run of a player
  // the record shows no online play for.
  FirstEntryLevel first_entry;
  std::unique_ptr<RecordOnlineHistory> history;
  // The player's own board the root menu opens (none without the pad's
  // other buttons).
  std::unique_ptr<OwnPlayerBoard> own_board;
  // The root menu is the top menu and, given the online side's lobby
  // link, the lobby flow its lobby; the other screens are still the plain
  // ones.
  RootMenuScreens root_screens;
  NetworkMenu menu;
};

NetworkMenuScene::NetworkMenuScene(const NetworkMenuSceneContext& context)
    : owned_(std::make_unique<Owned>(context)),
      menu_(owned_->menu),
      worker_(owned_->worker),
      exit_host_(context.exit_host),
      invite_(context.invite) {}

NetworkMenuScene::NetworkMenuScene(NetworkMenu& menu, NetworkMenuWorker& worker, NetMenuExitHost& exit_host,
                                   netwidgets::NetMenuLoaders* loaders)
    : menu_(menu), worker_(worker), exit_host_(exit_host), loaders_(loaders) {}

NetworkMenuScene::~NetworkMenuScene() {
  // The worker's thread ends before anything it loads into goes.
  worker_.Stop();
}

netwidgets::NetworkWidgetSet* NetworkMenuScene::widgets() { return owned_ ? &owned_->widgets : nullptr; }

NetworkSubScreenSwitch* NetworkMenuScene::sub_screens() { return owned_ ? &owned_->sub_screens : nullptr; }

netwidgets::NetMenuLoaders* NetworkMenuScene::loaders() { return owned_ ? &owned_->loaders : loaders_; }
NetLobbyFlow* NetworkMenuScene::lobby_flow() { return owned_ ? owned_->root_screens.lobby() : nullptr; }

RoomListProcess* NetworkMenuScene::room_list() {
  return owned_ && owned_->player_match ? owned_->player_match->room_list() : nullptr;
}

void NetworkMenuScene::Begin() {
  // The menu's music choice from its setting (the first visit's track
  // stored), a fresh random pick for the next load.
  if (owned_) owned_->widgets.bgmSelection.InitMenuBgmChoice(owned_->music_setting);
  // The words the screens left decide first; a visit from the main menu
  // signs in from the start, and any other scene that leads here names
  // its entry in the scene words (a battle's or a replay's way back).
  NetMenuEntryWords words;
  if (owned_) words.replay_menu_exit_kind = owned_->sub_screens.replay_menu_exit_kind();
  words.post_match_choice = exit_host_.TakePostMatchChoice();
  NetMenuEntryChoice choice = PickNetworkMenuEntry(words);
  if (!choice.enter) {
    // A battle of no known kind leaves nothing to return to: rather than
    // an idle menu that never moves, the player signs in afresh.
    std::fprintf(stderr, "network menu: back from a battle of match kind %d; signing in afresh\n",
                 static_cast<int>(words.match_kind));
    choice = NetMenuEntryChoice{true, true, 0, 0};
  }
  int32_t kind = choice.kind;
  if (choice.fresh && scene::PrevSceneNo == scene::scene_no::kMainMenu) {
    worker_.Reset();
    menu_.Clear();
  } else {
    if (choice.fresh) kind = scene::g_SceneWords.net_menu_entry_kind;
    worker_.Stop();
    menu_.ResetState(0);
  }
  StartPhaseOne();
  if (netwidgets::NetMenuLoaders* loaders = this->loaders()) loaders->Open();
  if (!menu_.Enter(kind, choice.option, menu_.state().pendingReturn)) {
    std::fprintf(stderr, "network menu: entry kind %d cannot start\n", static_cast<int>(kind));
  }
}

void NetworkMenuScene::StartPhaseOne() {
  phase_ = 1;
  result_ = 0;
  hand_over_step_ = 0;
  leave_kind_ = 0;
}

void NetworkMenuScene::StepHandOver() {
  menu_.now_loading().Update();
  netwidgets::NetMenuLoaders* loaders = this->loaders();
  switch (hand_over_step_) {
    // Nothing the menu unloads is left to a thread still running: the
    // card loader, the illustration loader behind the switcher, the chat
    // sound loader and the menu's own resource worker.
    case 1:
      if (loaders == nullptr || loaders->StepCardLoaderClosed()) hand_over_step_ = 2;
      return;
    case 2:
      if (loaders == nullptr || loaders->StepIllustrationsStopped()) hand_over_step_ = 3;
      return;
    case 3:
      if ((loaders == nullptr || loaders->ChatLoaderIdle()) && worker_.state() != kWorkerRunning) hand_over_step_ = 4;
      return;
    default:
      leave_kind_ = result_;
      phase_ = 3;
      return;
  }
}

scene::SceneChange NetworkMenuScene::Leave() {
  // The worker has ended (it is only read once finished); its thread is
  // joined before anything is unloaded.
  worker_.Stop();
  const NetworkMenuExitRequest exit = menu_.exit();
  const scene::SceneChange change = ExecuteNetworkMenuExit(exit, exit_host_);
  netwidgets::NetMenuLoaders* loaders = this->loaders();
  // Re-entries keep the render texture; every other leave lets it go.
  if (loaders != nullptr && leave_kind_ != 3 && leave_kind_ != 4) loaders->renderTexture.Release();
  // The own card's table has closed: the card is gone with it.
  if (loaders != nullptr) loaders->ownCard.Clear();
  switch (leave_kind_) {
    case 3:
    case 4: {
      // Another entry without leaving the scene.
      menu_.ResetState(0);
      StartPhaseOne();
      if (loaders != nullptr) loaders->Open();
      menu_.Enter(leave_kind_ == 3 ? 5 : 6, 0, 0);
      return scene::SceneChange::Stay();
    }
    case 1:
    case 5: menu_.ResetState(1); return change;
    case 2: menu_.ResetState(2); return change;
    case 6:
    case 7:
    case 8: menu_.ResetState(0); return change;
    default:
      // A menu that failed sends the player back to the main menu rather
      // than ending the game.
      menu_.ResetState(0);
      std::fprintf(stderr, "network menu: the menu failed (result %d); back to the main menu\n",
                   static_cast<int>(leave_kind_));
      return scene::SceneChange::Enter(scene::scene_no::kMainMenu);
  }
}

scene::SceneChange NetworkMenuScene::Step(const scene::MenuInput& input) {
  if (core::SceneEntryCode != 0) {
    core::SceneEntryCode = 0;
    Begin();
  }
  switch (phase_) {
    case 1: {
      if (netwidgets::NetMenuLoaders* loaders = this->loaders()) loaders->boards.SubmitPlayerBoardRequests();
      // The invitation window over the menu takes the frame's input while
      // it is up; the menu goes on under it.
      const bool held = invite_ != nullptr && invite_->Update();
      if (owned_ && owned_->room_buttons) owned_->room_buttons->set_held(held);
      const int32_t result = menu_.Update(held ? scene::MenuInput{} : input);
      if (result == 1 || result == 5) {
        // A match leaves at once: nothing of the menu's is waited for.
        result_ = result;
        RestartOverlay();
        hand_over_step_ = 4;
        phase_ = 2;
      } else if (result == 2 || result == 3 || result == 4 || result == 6 || result == 7 || result == 8 ||
                 result == -1) {
        result_ = result;
        RestartOverlay();
        hand_over_step_ = 1;
        phase_ = 2;
      }
      break;
    }
    case 2: StepHandOver(); break;
    case 3: return Leave();
    default: return scene::SceneChange::Stay();
  }
  if (phase_ == 1) StepIllustrations();
  if (phase_ == 1) {
    menu_.Draw();
    DrawIllustrations();
    if (invite_ != nullptr && owned_) invite_->Draw(&owned_->widgets.text);
  } else if (phase_ == 2) {
    menu_.now_loading().Draw();
  }
  return scene::SceneChange::Stay();
}

bool NetworkMenuScene::ScreenSendsIllustrationOut() {
  const int32_t state = menu_.state().state;
  if (state == kMenuRankingBoard || state == kMenuReplayBoard || state == kMenuReplayMenu) return true;
  if (RoomListProcess* rooms = room_list(); rooms != nullptr && rooms->InRoom()) return true;
  return owned_ && state == kMenuTop && owned_->root_screens.root().inner().state() == NetSubMenuFlow::kOwnBoard;
}

bool NetworkMenuScene::SharedVisualsLoaded() const {
  // What the worker loads is the game thread's only once it has finished.
  return menu_.state().loaded == 1 && worker_.state() == kWorkerFinished;
}

void NetworkMenuScene::StepIllustrations() {
  netwidgets::NetMenuLoaders* loaders = this->loaders();
  if (loaders == nullptr || !SharedVisualsLoaded()) return;
  netwidgets::CIllustSwitcher& switcher = loaders->illustrations.switcher;
  // The illustration stands beside the menus' lists; the screens that fill
  // the screen with their own rows and pictures (a room's stage, the
  // boards, the replay menu, the player's own board) send it out while
  // they are up, and it comes back after.
  const bool out = ScreenSendsIllustrationOut();
  if (out != illustration_out_) {
    illustration_out_ = out;
    if (out) {
      if (!switcher.StopRequested()) switcher.RequestHideAll();
    } else {
      switcher.RequestEnterShown();
    }
  }
  switcher.Update();
  loaders->ownCard.FollowSelection();
}

void NetworkMenuScene::DrawIllustrations() {
  netwidgets::NetMenuLoaders* loaders = this->loaders();
  if (loaders == nullptr || !SharedVisualsLoaded()) return;
  loaders->illustrations.switcher.Draw();
  loaders->ownCard.Draw(kOwnCardLayer);
}

void NetworkMenuScene::RestartOverlay() {
  scene::CNowLoading& overlay = menu_.now_loading();
  overlay.anime_priority = kHandOverOverlayLayer;
  overlay.frame_counter = 0;
  overlay.cover_flag = 0;
  overlay.fade_started = 0;
}

}  // namespace netmenu
