/*
 * Runs the network menu as a state machine: Enter takes an entry kind and loads, Update steps the
 * current state once a frame, and Draw shows that same state. After the fade-in StartEntry turns
 * the entry kind into a first state; from there the screens' results choose the next state, or
 * fill exit_ and return a nonzero code to the caller. Lost connections go through StartLeave,
 * which shows a message, waits for the session to settle and ends the online flow. match_kind_ and
 * pendingReturn carry what was played before, and ReturnToTopMenu reads them to choose where to
 * land.
 */
#include "netmenu/network_menu.h"

#include <cstdio>

#include "gfx/draw_list.h"
#include "online/network_dialog.h"
#include "scene/color_fade.h"

namespace netmenu {

namespace {

// Draw layers of the now-loading overlay.
constexpr int32_t kOverlayLeave = 200;
constexpr int32_t kOverlayScreens = 900;
constexpr int32_t kOverlayEntry = 999;
constexpr uint32_t kMenuBackdrop = 0xFF000000u;

// The lobby flow's exit codes and the room process's results that end in a
// battle or another entry.
constexpr int32_t kTopChoiceReplay = 2;

}  // namespace

NetworkMenu::NetworkMenu(NetMenuOnline& online, NetMenuScreens& screens, NetworkMenuWorker& worker)
    : online_(online), screens_(screens), worker_(worker) {}

void NetworkMenu::RestartLoadingOverlay(int32_t layer) {
  now_loading_.anime_priority = layer;
  now_loading_.frame_counter = 0;
  now_loading_.cover_flag = 0;
  now_loading_.fade_started = 0;
}

void NetworkMenu::Clear() {
  s_ = NetworkMenuState{};
  exit_.Clear();
  match_kind_.Clear();
  lobby_return_ = pending_wait_ = close_asked_ = board_close_asked_ = false;
  loss_message_ = 0;
}

// Unlike Clear, this keeps match_kind_ and pending_wait_, so a later return can still find its
// way. The exit request is dropped, so the caller has to read it first. Leaving with an exit code
// does not make the menu idle, and Enter refuses any other state, so this or Clear must run in
// between.
void NetworkMenu::ResetState(int32_t /*level*/) {
  if (s_.state == kMenuIdle) return;
  s_.loaded = 0;
  exit_.Clear();
  s_.state = kMenuIdle;
}

// ---- entry

bool NetworkMenu::Enter(int32_t entry_kind, int32_t entry_option, int32_t pending_return) {
  s_.loaded = 0;
  s_.pendingReturn = pending_return;
  // A refused entry also takes a running menu to kMenuFailed, where Update gives -1 until the
  // state is reset.
  if (s_.state != kMenuIdle || entry_kind < 0 || entry_kind >= kEntryKindCount) {
    s_.state = kMenuFailed;
    return false;
  }
  s_.entryKind = entry_kind;
  s_.entryOption = entry_option;
  s_.skipLoad = 0;
  s_.fadeSubScreen = 0;
  // The worker's options by kind: the first loads for a sign-in, the second
  // chooses which of the two alternative load steps runs.
  option_a_ = 0;
  // With the cases below, kinds 0 and 1 start the worker with 1 and 0, kind 13 with 0 and 0, and
  // the other loading kinds with 0 and 1.
  option_b_ = 1;
  // Back from a battle: its leftovers go first.
  if (entry_kind >= 2 && entry_kind <= 4) online_.ClearBattleLeftovers(entry_option != 0);
  switch (entry_kind) {
    case 0:
    case 1: option_a_ = 1, option_b_ = 0; break;
    case 3: s_.skipLoad = 1; break;
    case 4: s_.fadeSubScreen = 1; break;
    case 11: s_.fadeSubScreen = 1; break;
    case 12: s_.skipLoad = 1; break;
    case 13: option_b_ = 0; break;
    default: break;
  }
  screens_.EnterMenu();
  // No worker is started on this path, so loaded stays 0 and Draw leaves the common part out.
  if (s_.skipLoad == 1) {
    s_.state = kMenuLoading;
    s_.frameCount = 0;
    RestartLoadingOverlay(kOverlayEntry);
    return true;
  }
  // The worker must be idle: one that still runs, or still stands at finished from an earlier
  // entry, makes this entry fail.
  if (worker_.state() != kWorkerIdle || !worker_.Start(option_a_, option_b_)) {
    s_.state = kMenuFailed;
    return false;
  }
  s_.state = kMenuLoading;
  s_.frameCount = 0;
  RestartLoadingOverlay(kOverlayEntry);
  return true;
}

void NetworkMenu::StartFadeIn() {
  s_.state = kMenuFadeIn;
  scene::StartColorFadeFrom(kMenuFadeFrames);
}

void NetworkMenu::StartEntry() {
  const int32_t option = s_.entryOption;
  // Kinds 2 to 6 with option 1, 2 or 3 leave at once with that target.
  const auto direct_target = [&]() -> int32_t {
    // Options 1, 2 and 3 become the targets LossCheck uses for a lost network, storefront and
    // session (1, 0 and 2). Any other option gives -1 and the entry goes on to its lobby or room.
    switch (option) {
      case 1: return 1;
      case 2: return 0;
      case 3: return 2;
      default: return -1;
    }
  };
  switch (s_.entryKind) {
    case 0:
      if (IsPendingReturn()) {
        // The wait flag is used up here and lives on as pendingReturn 1, which leads
        // ReturnToTopMenu into the room process after the sign-in.
        s_.pendingReturn = pending_wait_ ? 1 : 0;
        pending_wait_ = false;
        s_.state = kMenuPadChoice;
        s_.padFlags = 0;
        close_asked_ = false;
        online_.Dialog().Open(kMsgChoosePad, kMenuDialogLayer, 0);
      } else {
        StartSignIn();
      }
      return;
    // No step in Update leaves this state; it returns 0 each frame until the menu is reset from
    // outside.
    case 1: s_.state = kMenuHeld; return;
    case 2:
    case 3:
      if (direct_target() >= 0) {
        LeaveSessionAndSwitch(direct_target());
      } else {
        StartLobby(option);
      }
      return;
    case 4:
    case 5:
    case 6:
      if (direct_target() >= 0) {
        ReturnFromNetworkBattle(direct_target());
      } else {
        StartRoomProcess(s_.entryKind == 5 ? 0 : 2);
      }
      return;
    case 7:
      // A return to a player-match room starts its process in the root
      // mode; the other values reopen the top menu.
      ReturnToTopMenu(false);
      return;
    case 8: OpenBoard(kMenuRankingBoard, 0); return;
    case 9: OpenReplayMenu(); return;
    // The tournament: the two players of the battle just played go on in
    // a room of their own.
    case 10: StartRoomProcess(kPlayerMatchBattleRoom); return;
    case 11: StartRoomProcess(2); return;
    case 12: StartRoomProcess(0); return;
    case 13: ReturnToTopMenu(false); return;
    default: s_.state = kMenuFailed; return;
  }
}

void NetworkMenu::StartSignIn() {
  s_.state = kMenuSignIn;
  online_.BeginSignIn();
}

void NetworkMenu::StartPlayerDataUpload() {
  if (online_.StartRecordUpload()) {
    online_.Dialog().Open(kMsgUploading, kMenuDialogLayer, 0);
    s_.state = kMenuUpload;
    return;
  }
  // Ended even though the start failed, as in the other ways out of an upload. The failure notice
  // then leads to the end of the online flow, not to the top menu.
  online_.EndRecordUpload();
  online_.Dialog().Open(kMsgUploadFailed, kMenuDialogLayer, 0);
  s_.state = kMenuUploadFailed;
}

void NetworkMenu::ReturnToTopMenu(bool fade) {
  // The last match's kind decides where a return lands first.
  if (match_kind_.last_kind == 1) {
    if (!match_kind_.live) {
      OpenReplayMenu();
    } else {
      StartLobby(match_kind_.sub_kind == 1 ? 1 : 0);
    }
    return;
  }
  switch (s_.pendingReturn) {
    case 1:
    case 2: StartRoomProcess(2); return;
    default:
      s_.pendingReturn = 0;
      OpenTopMenu(fade);
      return;
  }
}

void NetworkMenu::OpenTopMenu(bool fade) {
  s_.state = kMenuTop;
  ++top_menu_opens_;
  screens_.OpenTopMenu(fade);
  RestartLoadingOverlay(kOverlayScreens);
}

void NetworkMenu::StartLobby(int32_t mode) {
  s_.state = kMenuLobby;
  screens_.StartScreen(NetScreen::kLobby, mode);
  RestartLoadingOverlay(kOverlayScreens);
}

void NetworkMenu::StartRoomProcess(int32_t mode) {
  s_.state = kMenuRoomProcess;
  // The player-match rooms: the next battle is a room's.
  match_kind_.last_kind = 2;
  room_mode_ = mode;
  online_.Dialog().Close();
  screens_.StartScreen(NetScreen::kRoomProcess, mode);
  RestartLoadingOverlay(kOverlayScreens);
  // The pending return is used up by any room start, so the next ReturnToTopMenu does not open the
  // rooms again because of it.
  s_.pendingReturn = 0;
}

void NetworkMenu::OpenBoard(int32_t state, int32_t flag) {
  s_.state = state;
  // The flag chooses the board and is also the mode it starts with; UpdateLeaveClose later starts
  // the same board_ with -1 to close it.
  board_ = flag == 0 ? NetScreen::kRankingBoard : NetScreen::kReplayBoard;
  board_close_asked_ = false;
  screens_.StartScreen(board_, flag);
}

void NetworkMenu::OpenReplayMenu() {
  s_.state = kMenuReplayMenu;
  RestartLoadingOverlay(20);
  screens_.StartScreen(NetScreen::kReplayMenu, match_kind_.last_kind == 1 ? 1 : 0);
}

void NetworkMenu::ReturnFromNetworkBattle(int32_t target) {
  // match_kind_ is kept here, while LeaveSessionAndSwitch clears it. Both reset the session, so
  // their leave kinds 2 and 1 make kMenuLeaveWait wait for the task as well.
  online_.ResetAndLeaveSession();
  StartLeave(target, 2);
}

// ---- the ways out

bool NetworkMenu::LossCheck(int32_t kind, bool storefront_in_sign_in) {
  int32_t target = -1;
  // One loss is taken per call, the session before the network before the storefront. With
  // storefront_in_sign_in set, a lost storefront is passed over while FlowState() is 1. On true
  // the state is already kMenuLeaveClose, so the caller must return without setting another.
  if (online_.SessionLost()) {
    target = 2;
  } else if (online_.NetworkLost()) {
    target = 1;
  } else if (online_.StorefrontLost() && (!storefront_in_sign_in || online_.FlowState() != 1)) {
    target = 0;
  }
  if (target < 0) return false;
  // The upload has no later step to end it once the state changes, so it is ended before leaving.
  if (s_.state == kMenuUpload) online_.EndRecordUpload();
  StartLeave(target, kind);
  return true;
}

// The target picks the message shown and the kind what is waited for: 1 and 2 the session's task,
// 3 closes a board, 0 neither. The states then run close, notice, wait and flow end.
void NetworkMenu::StartLeave(int32_t target, int32_t kind) {
  s_.leaveTarget = target;
  s_.leaveKind = kind;
  online_.Dialog().Close();
  RestartLoadingOverlay(kOverlayLeave);
  board_close_asked_ = false;
  s_.state = kMenuLeaveClose;
}

void NetworkMenu::LeaveSessionAndSwitch(int32_t target) {
  match_kind_.Clear();
  online_.ResetAndLeaveSession();
  StartLeave(target, 1);
}

void NetworkMenu::SwitchWithoutSession(int32_t target) { StartLeave(target, 0); }

void NetworkMenu::EndOnlineFlow() {
  s_.state = kMenuFlowEnding;
  online_.BeginFlowEnd();
}

// ---- the frame

int32_t NetworkMenu::Update(const scene::MenuInput& input) {
  if (s_.state != kMenuIdle) online_.UpdateFrame();
  if (s_.skipLoad == 1) now_loading_.Update();
  switch (s_.state) {
    case kMenuFailed: return -1;
    case kMenuIdle:
    case kMenuHeld:
    case 14: return 0;
    case kMenuLoading: return UpdateLoading();
    case kMenuFadeIn:
      scene::UpdateColorFade();
      if (scene::IsColorFadeActive()) return 0;
      // Only an entry with an option, such as one after a battle that ended early, waits for a
      // connecting session; option 0 starts at once.
      if (s_.entryOption != 0 && online_.IsSessionConnecting()) {
        online_.Dialog().Open(kMsgSessionConnecting, kMenuDialogLayer, 0);
        s_.frameCount = 0;
        close_asked_ = false;
        s_.state = kMenuConnectionNotice;
      } else {
        StartEntry();
      }
      return 0;
    case kMenuConnectionNotice: UpdateConnectionNotice(); return 0;
    case kMenuPadChoice: UpdatePadChoice(input); return 0;
    case kMenuSignIn: UpdateSignIn(); return 0;
    case kMenuUpload: UpdateUpload(); return 0;
    case kMenuTop: return UpdateTopMenu(input);
    case kMenuFlowEnding:
      if (online_.StepFlow()) return 0;
      online_.Dialog().Close();
      scene::StartColorFade(kMenuFadeFrames);
      s_.frameCount = 0;
      s_.state = kMenuFadeOut;
      return 0;
    case kMenuFadeOut:
      scene::UpdateColorFade();
      if (scene::IsColorFadeActive()) return 0;
      exit_ = NetworkMenuExitRequest::Of(kExitTitle);
      return 8;
    case kMenuLobby: return UpdateLobby(input);
    case kMenuRoomProcess: return UpdateRoomProcess(input);
    case kMenuBackToTop:
      if (LossCheck(3, false)) return 0;
      // Turned into pendingReturn only after the loss check, so a loss in this frame leaves the
      // flag set.
      if (pending_wait_) {
        s_.pendingReturn = 1;
        pending_wait_ = false;
      }
      ReturnToTopMenu(false);
      return 0;
    case kMenuRankingBoard:
    case kMenuReplayBoard: return UpdateBoard(input);
    case kMenuReplayMenu: return UpdateReplayMenu(input);
    case kMenuLeaveClose: UpdateLeaveClose(); return 0;
    case kMenuLeaveNotice:
      now_loading_.Update();
      if (online_.Dialog().Tick()) return 0;
      online_.Dialog().Close();
      RestartLoadingOverlay(kOverlayLeave);
      s_.state = kMenuLeaveWait;
      return 0;
    case kMenuLeaveWait: {
      now_loading_.Update();
      // Even when no task has to finish, the flow may not end while the room is still held, so
      // every kind waits for InRoom to turn false.
      const bool wait = (s_.leaveKind == 1 || s_.leaveKind == 2) && online_.IsTaskBusy();
      if (wait || online_.InRoom()) return 0;
      EndOnlineFlow();
      return 0;
    }
    case kMenuUploadFailed:
      if (online_.Dialog().Tick()) return 0;
      online_.Dialog().Close();
      EndOnlineFlow();
      return 0;
    default: s_.state = kMenuFailed; return -1;
  }
}

int32_t NetworkMenu::UpdateLoading() {
  if (s_.skipLoad == 1) {
    // Nothing loads on this path, so the loading state lasts a single update and the overlay goes
    // on through the fade-in.
    if (s_.fadeSubScreen == 0 || s_.fadeSubScreen == 1) StartFadeIn();
    ++s_.frameCount;
    return 0;
  }
  now_loading_.Update();
  switch (worker_.state()) {
    case kWorkerRunning: ++s_.frameCount; return 0;
    case kWorkerFinished:
      s_.loaded = 1;
      StartFadeIn();
      ++s_.frameCount;
      return 0;
    default: s_.state = kMenuFailed; return -1;
  }
}

void NetworkMenu::UpdateConnectionNotice() {
  // The notice stays for at least 60 frames: a session that connects at frame 20 still leaves it
  // up until the count is full, and only then is it asked to close. While the session is
  // connecting the entry waits, even if the dialog has already gone.
  if (s_.frameCount < 60) ++s_.frameCount;
  online::CNetworkCommonDialog& dialog = online_.Dialog();
  const bool open = dialog.Tick();
  if (s_.entryOption != 0 && online_.IsSessionConnecting()) return;
  if (!open) {
    dialog.Close();
    StartEntry();
  } else if (s_.frameCount >= 60 && !close_asked_) {
    dialog.BeginClose();
    close_asked_ = true;
  }
}

void NetworkMenu::UpdatePadChoice(const scene::MenuInput& input) {
  online::CNetworkCommonDialog& dialog = online_.Dialog();
  const bool open = dialog.Tick();
  if ((s_.padFlags & 1) == 0) {
    // The lowest pad that pushed decide this frame plays.
    for (int32_t pad = 0; pad < scene::kMenuPads; ++pad) {
      if (!input.pad[pad].decide) continue;
      s_.pad = pad;
      s_.padFlags |= 1;
      break;
    }
    if ((s_.padFlags & 1) == 0) {
      // A dialog that closes without any press goes on to the sign-in too, with the pad number
      // left as it was.
      if (open) return;
      StartSignIn();
      return;
    }
  }
  // A press during the opening is remembered in padFlags, but the close waits until the dialog is
  // fully open. close_asked_ keeps it to one request.
  if (!close_asked_ && dialog.IsFullyOpen()) {
    dialog.BeginClose();
    close_asked_ = true;
  }
  if (open) return;
  dialog.Close();
  StartSignIn();
}

void NetworkMenu::UpdateSignIn() {
  if (LossCheck(0, true)) return;
  if (online_.StepFlow()) return;
  online_.Dialog().Close();
  // Only result 0 goes on into the menu, by way of the upload. Result 4 leaves with the storefront
  // message, and any other ends the flow without one.
  switch (online_.FlowResult()) {
    case 0: StartPlayerDataUpload(); return;
    case 4: SwitchWithoutSession(0); return;
    default: EndOnlineFlow(); return;
  }
}

void NetworkMenu::UpdateUpload() {
  if (LossCheck(0, false)) return;
  online::CNetworkCommonDialog& dialog = online_.Dialog();
  // Ticked before the upload is polled, so the notice's frame counter also runs while data is
  // still being sent.
  const bool open = dialog.Tick();
  if (online_.PollRecordUpload()) return;
  if (online_.RecordUploadResult() < 0) {
    online_.EndRecordUpload();
    dialog.Open(kMsgUploadFailed, kMenuDialogLayer, 0);
    s_.state = kMenuUploadFailed;
    return;
  }
  // The notice stays up at least 90 frames, then closes with its fade.
  if (open) {
    if (dialog.dialog().frame_counter >= kUploadNoticeFrames && dialog.dialog().close_requested == 0)
      dialog.BeginClose();
    return;
  }
  // The finished upload is ended only after its notice has gone; a loss in between is covered by
  // LossCheck, which ends it itself.
  online_.EndRecordUpload();
  dialog.Close();
  ReturnToTopMenu(false);
}

int32_t NetworkMenu::UpdateTopMenu(const scene::MenuInput& input) {
  if (screens_.UpdateTopMenu(input)) return 0;
  const int32_t choice = screens_.TopMenuChoice();
  switch (choice) {
    case kTopChoiceReplay: exit_ = NetworkMenuExitRequest::Of(kExitReplay, screens_.TopMenuData()); return 2;
    case 3: StartLobby(0); return 0;
    case 4: StartLobby(1); return 0;
    case 5:
    case 6:
    // Choices 5, 6 and 7 are the room modes 0, 1 and 2.
    case 7: StartRoomProcess(choice - 5); return 0;
    case 8: exit_ = NetworkMenuExitRequest::Of(kExitWaitBattle); return 7;
    case 9: s_.state = kMenuBackToTop; return 0;
    case 10: OpenBoard(kMenuRankingBoard, 0); return 0;
    case 12: OpenBoard(kMenuReplayBoard, 1); return 0;
    case 11: OpenReplayMenu(); return 0;
    case 13: EndOnlineFlow(); return 0;
    case 15:
    case 16:
    // Choices 15, 16 and 17 become targets 2, 1 and 0: session, network and storefront.
    case 17: SwitchWithoutSession(17 - choice); return 0;
    case 18:
      // This matters for the plain return below. When a lobby join is waiting, StartRoomProcess
      // sets pendingReturn back to 0 and the join mode decides alone.
      if (pending_wait_) s_.pendingReturn = 1;
      pending_wait_ = false;
      // The root menu closed for a lobby chosen from outside the game: the
      // room list joins it. Reopening the root menu would only see the
      // same join waiting and close again.
      if (online_.LobbyJoinPending() && !online_.InRoom()) {
        StartRoomProcess(kPlayerMatchJoinPending);
        return 0;
      }
      ReturnToTopMenu(false);
      return 0;
    default: s_.state = kMenuFailed; return -1;
  }
}

int32_t NetworkMenu::UpdateLobby(const scene::MenuInput& input) {
  if (screens_.UpdateScreen(NetScreen::kLobby, input)) return 0;
  // StartLobby does not set match_kind_, so this is the kind that was there before the lobby.
  // After a room process it is 2, and results 4 and 5 then both lead to the selection battle.
  const bool player_match = match_kind_.last_kind == 2;
  switch (screens_.ScreenResult(NetScreen::kLobby)) {
    case 2: exit_ = NetworkMenuExitRequest::Of(kExitMatchBattle); return 1;
    case kLobbyResultDirectBattle:
      exit_ = NetworkMenuExitRequest::Of(kExitMatchBattle, kMatchBattleSharedSelect);
      return 1;
    // The direct match's fighter is picked first: a lobby's, whatever
    // kind of match came before it.
    case 3: exit_ = NetworkMenuExitRequest::Of(kExitCharaSelect); return 1;
    case 4: exit_ = NetworkMenuExitRequest::Of(player_match ? kExitSelectionBattle : kExitRematch); return 1;
    case 5: exit_ = NetworkMenuExitRequest::Of(player_match ? kExitSelectionBattle : kExitCharaSelectReset); return 1;
    case 6:
      lobby_return_ = true;
      ReturnToTopMenu(false);
      return 0;
    case 7:
      // While the room is still held the state stays, and the same result is looked at again next
      // frame until the flow can end.
      if (!online_.InRoom()) EndOnlineFlow();
      return 0;
    case 8: LeaveSessionAndSwitch(2); return 0;
    case 9: LeaveSessionAndSwitch(1); return 0;
    case 10: LeaveSessionAndSwitch(0); return 0;
    case 11:
      // The search goes on under a training battle: the menu leaves at once.
      exit_ = NetworkMenuExitRequest::Of(kExitWaitBattle, kWaitBattleTraining);
      return 1;
    default: s_.state = kMenuFailed; return -1;
  }
}

int32_t NetworkMenu::UpdateRoomProcess(const scene::MenuInput& input) {
  if (screens_.UpdateScreen(NetScreen::kRoomProcess, input)) return 0;
  const int32_t result = screens_.ScreenResult(NetScreen::kRoomProcess);
  const bool player_match = match_kind_.last_kind == 2;
  switch (result) {
    case 2:
      lobby_return_ = true;
      if (!online_.InRoom()) ReturnToTopMenu(true);
      return 0;
    case 3:
      if (!online_.InRoom()) EndOnlineFlow();
      return 0;
    case 4:
    case 5: exit_ = NetworkMenuExitRequest::Of(kExitRoomBattle); return 1;
    case 6: exit_ = NetworkMenuExitRequest::Of(kExitRoomReentry); return 3;
    case 7: exit_ = NetworkMenuExitRequest::Of(kExitRoomReentry2); return 4;
    case 8:
    case 9:
      exit_ = player_match ? NetworkMenuExitRequest::Of(kExitSelectionBattle, kSelectionRoomBattle)
                           : NetworkMenuExitRequest::Of(kExitCharaSelectReset);
      return 5;
    case 10: exit_ = NetworkMenuExitRequest::Of(kExitWaitBattle, 0, 0, 0, 1); return 6;
    // Results 11, 12 and 13 leave with targets 2, 1 and 0, the order LossCheck tests them in.
    case 11: ReturnFromNetworkBattle(2); return 0;
    case 12: ReturnFromNetworkBattle(1); return 0;
    case 13: ReturnFromNetworkBattle(0); return 0;
    default: s_.state = kMenuFailed; return -1;
  }
}

int32_t NetworkMenu::UpdateBoard(const scene::MenuInput& input) {
  if (LossCheck(3, false)) return 0;
  if (screens_.UpdateScreen(board_, input)) return 0;
  online_.Dialog().Close();
  // A replay chosen on the replay board to be played: the menu hands it
  // over as the replay menu does.
  if (screens_.ScreenResult(board_) == 3) {
    // Cleared so that the return after the replay is not decided by the last match's kind.
    match_kind_.Clear();
    exit_ = NetworkMenuExitRequest::Of(kExitReplay, screens_.ScreenData(board_));
    return 2;
  }
  if (screens_.ScreenResult(board_) == 1) {
    ReturnToTopMenu(false);
  } else {
    EndOnlineFlow();
  }
  return 0;
}

int32_t NetworkMenu::UpdateReplayMenu(const scene::MenuInput& input) {
  if (LossCheck(3, false)) {
    match_kind_.Clear();
    return 0;
  }
  const bool running = screens_.UpdateScreen(NetScreen::kReplayMenu, input);
  // Read before the running flag is tested: a chosen replay leaves at once, even if the screen
  // still reports that it runs.
  const int32_t result = screens_.ScreenResult(NetScreen::kReplayMenu);
  if (result == 3) {
    exit_ = NetworkMenuExitRequest::Of(kExitReplay, screens_.ScreenData(NetScreen::kReplayMenu));
    return 2;
  }
  if (running) return 0;
  // Back from the replays: the last match no longer leads there.
  match_kind_.Clear();
  ReturnToTopMenu(false);
  return 0;
}

void NetworkMenu::UpdateLeaveClose() {
  // A board still open closes first, asked once.
  if (s_.leaveKind == 3 && !board_close_asked_) {
    // Leave kind 3 also comes from the replay menu and the way back to the top, so board_ may then
    // be a board opened earlier.
    board_close_asked_ = true;
    screens_.StartScreen(board_, -1);
  }
  int32_t message = kMsgSessionLost;
  switch (s_.leaveTarget) {
    case 2: message = kMsgSessionLost; break;
    case 1:
      if (online_.InRoom()) {
        message = kMsgRoomNetworkLost;
      } else {
        message = kMsgNetworkLost;
      }
      break;
    case 0: message = kMsgStorefrontLost; break;
    default: break;
  }
  loss_message_ = message;
  std::fprintf(stderr, "network menu: leaving online play with message %d\n", static_cast<int>(message));
  online_.Dialog().Open(message, kMenuDialogLayer, 0);
  s_.state = kMenuLeaveNotice;
}

// ---- drawing

void NetworkMenu::DrawBackdrop() {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kMenuBackdrop, kMenuBackdrop, kMenuBackdrop, kMenuBackdrop, 0, 1);
}

void NetworkMenu::DrawFade() { scene::DrawColorFade(); }

void NetworkMenu::Draw() {
  if (s_.state == kMenuIdle) return;
  online::CNetworkCommonDialog& dialog = online_.Dialog();
  // After an entry that skipped loading, loaded is 0 and this is left out even if the worker
  // stands at finished.
  if (s_.loaded == 1 && worker_.state() == kWorkerFinished) screens_.DrawCommon();
  switch (s_.state) {
    case kMenuFailed: break;
    case kMenuLoading: now_loading_.Draw(); break;
    case kMenuFadeIn:
      if (s_.skipLoad == 1) now_loading_.Draw();
      DrawFade();
      break;
    case kMenuFadeOut: DrawFade(); break;
    case kMenuConnectionNotice:
    case kMenuPadChoice:
    case kMenuUpload:
    case kMenuUploadFailed: dialog.Draw(); break;
    case kMenuSignIn:
    case kMenuFlowEnding: online_.DrawFlow(); break;
    case kMenuTop: screens_.DrawTopMenu(); break;
    case kMenuLobby: screens_.DrawScreen(NetScreen::kLobby); break;
    case kMenuRoomProcess: screens_.DrawScreen(NetScreen::kRoomProcess); break;
    case kMenuRankingBoard:
    case kMenuReplayBoard: screens_.DrawScreen(board_); break;
    case kMenuReplayMenu: screens_.DrawScreen(NetScreen::kReplayMenu); break;
    case kMenuLeaveNotice: dialog.Draw(); break;
    case kMenuLeaveWait: now_loading_.Draw(); break;
    default: break;
  }
  // Reached in every state but idle, the failed one included, so states with nothing of their own
  // to draw still get the black backdrop.
  DrawBackdrop();
}

}  // namespace netmenu
