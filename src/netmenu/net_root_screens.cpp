/*
 * Routes the network menu's screens to their owners: the player match screen, the lobby flow, or
 * the `others_` set for a screen that OwnsScreen turns down. A screen is started, stepped until
 * UpdateScreen returns false, and then asked for its result. The lobby flow keeps its finished
 * state between visits, and StartScreen reads it to tell a return from a fresh opening. The small
 * music class at the top decides whether the menu's track has to change.
 */
#include "netmenu/net_root_screens.h"

#include <cstdio>
#include <string>

#include "netwidgets/menu_bgm.h"
#include "online/battle_entry_notice.h"
#include "online/network_dialog.h"

namespace netmenu {

bool MenuBgmLobbyMusic::MustChange() {
  const int32_t choice = selection_.GetMenuBgmChoice(0);
  const int32_t playing = music_.PlayingTrack();
  if (choice == netwidgets::kMenuBgmNoMusic) return playing >= 0;
  // A random choice has no track number to compare, so a change is due until a pick exists, or
  // when nothing plays (a negative track).
  if (choice == netwidgets::kMenuBgmRandomChoice) return !selection_.IsMenuBgmRandomPicked(0) || playing < 0;
  // Nothing chosen yet: the menu's own load decides it.
  if (choice == 0) return false;
  return playing != choice;
}

bool MenuBgmLobbyMusic::Start() { return selection_.StartMenuBgmLoad(saved_); }

bool MenuBgmLobbyMusic::Poll() { return selection_.PollMenuBgmLoad(); }

// Finish code 1 gives 2 and any other code gives 6. ScreenResult comes here only after ruling out
// training, the pick and a direct battle.
int32_t LobbyScreenResult(int32_t finish_code) { return finish_code == 1 ? 2 : 6; }

RootMenuScreens::RootMenuScreens(NetMenuOnline& online, const NetRootMenuLook& look, netwidgets::MenuSounds& sounds,
                                 NetMenuScreens& others, NetLobbyLink* lobby_link, LobbyMatchUp* match_up,
                                 SearchTrainingLink* training, PlayerMatchScreen* player_match, LobbyMusic* music,
                                 NetworkSubScreenSwitch* sub_screens, LobbyRoomLink* lobby_rooms)
    : online_(online), others_(others), root_(online, look, sounds), player_match_(player_match) {
  // Without a link `lobby_` stays null. The lobby paths below use it unchecked, so they may run
  // only for a screen OwnsScreen has accepted.
  if (lobby_link != nullptr)
    lobby_ = std::make_unique<NetLobbyFlow>(*lobby_link, look, sounds, match_up, training, music, sub_screens,
                                            lobby_rooms);
}

RootMenuScreens::~RootMenuScreens() = default;

void RootMenuScreens::OpenTopMenu(bool /*fade*/) {
  const std::string name = online_.PlayerName();
  std::printf("network menu: top menu open, signed in as %s\n", name.c_str());
  std::fflush(stdout);
  root_.Start(false);
}

void RootMenuScreens::StartScreen(NetScreen screen, int32_t arg) {
  if (screen == NetScreen::kRoomProcess && player_match_ != nullptr) {
    // A negative argument only requests the close; the match still ends through its own steps.
    if (arg < 0 && rooms_owned_) {
      player_match_->RequestClose();
      return;
    }
    // When Start refuses, the call falls through to the ownership test below.
    if (arg >= 0) rooms_owned_ = player_match_->Start(arg);
    if (rooms_owned_) return;
  }
  if (!OwnsScreen(screen)) {
    others_.StartScreen(screen, arg);
    return;
  }
  // A close request (-1) finds the flow closing by itself.
  if (arg < 0) return;
  // Tried before the finish code is read: the search may have failed during the pick, and
  // BeginLobby would then open a new lobby over that failure.
  if (lobby_->ResumeAfterPick()) {
    std::printf("network menu: back from the character select: %s\n",
                lobby_->state() == NetLobbyFlow::kFinished ? "the direct match's search failed meanwhile"
                                                           : "the direct match searches");
    std::fflush(stdout);
    return;
  }
  if (lobby_->state() == NetLobbyFlow::kFinished && lobby_->finish_code() == 1) {
    // Back from the lobby's match: its own kind, whatever the way back
    // says; an entry that asks for no notice keeps its kind.
    std::printf("network menu: back into the %s lobby\n", lobby_->option() != 0 ? "ranked" : "casual");
    std::fflush(stdout);
    lobby_->ResumeAfterBattle(arg == online::kEntryNoDialog ? arg : online::kEntryAfterBattle);
    return;
  }
  std::printf("network menu: the %s lobby opens\n", arg != 0 ? "ranked" : "casual");
  std::fflush(stdout);
  lobby_->BeginLobby(arg != 0 ? 1 : 0);
}

bool RootMenuScreens::UpdateScreen(NetScreen screen, const scene::MenuInput& input) {
  if (!OwnsScreen(screen)) return others_.UpdateScreen(screen, input);
  if (screen == NetScreen::kRoomProcess) return player_match_->Step(input);
  // Checked ahead of Step, so the finished lobby is not stepped while its message is up.
  if (direct_notice_) {
    // The direct match's failure is read before the root menu is back.
    if (online_.Dialog().Tick()) return true;
    online_.Dialog().Close();
    direct_notice_ = false;
    return false;
  }
  if (lobby_->Step(input)) return true;
  // Returning true here keeps the screen alive for the message. The lobby's finish code stays 2,
  // so ScreenResult can still read it afterwards.
  if (lobby_->direct_match() && lobby_->finish_code() == 2 && lobby_->fail_kind() != 0) {
    const int32_t message = LobbyFailureMessage(lobby_->fail_kind(), lobby_->search_error(), lobby_->option());
    std::printf("network menu: the direct match failed, message %d\n", static_cast<int>(message));
    std::fflush(stdout);
    online_.Dialog().Open(message, kLobbyDialogLayer, 0);
    direct_notice_ = true;
    return true;
  }
  if (lobby_->leaves_for_pick()) {
    std::printf("network menu: the direct match's fighter is picked on the character select while it searches\n");
    std::fflush(stdout);
  } else if (lobby_->direct_match() && lobby_->finish_code() == 2) {
    std::printf("network menu: the direct match is over\n");
    std::fflush(stdout);
  }
  return false;
}

int32_t RootMenuScreens::ScreenResult(NetScreen screen) {
  if (!OwnsScreen(screen)) return others_.ScreenResult(screen);
  if (screen == NetScreen::kRoomProcess) return player_match_->result();
  // Training and the pick go first because they override the finish code. A direct match that
  // ended with code 2 passes all three tests and gives 6.
  if (lobby_->training_asked()) return kLobbyResultTraining;
  if (lobby_->leaves_for_pick()) return kLobbyResultPick;
  if (lobby_->direct_match() && lobby_->finish_code() == 1) return kLobbyResultDirectBattle;
  return LobbyScreenResult(lobby_->finish_code());
}

void RootMenuScreens::DrawScreen(NetScreen screen) {
  if (!OwnsScreen(screen)) {
    others_.DrawScreen(screen);
    return;
  }
  if (screen == NetScreen::kRoomProcess) {
    player_match_->Draw();
    return;
  }
  lobby_->Draw();
  if (direct_notice_) online_.Dialog().Draw();
}

}  // namespace netmenu
