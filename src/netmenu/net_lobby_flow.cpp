#include "netmenu/net_lobby_flow.h"

#include "gfx/draw_list.h"
#include "netmenu/lobby_match_up.h"
#include "netmenu/net_draw_bits.h"
#include "netmenu/net_first_entry.h"
#include "netmenu/net_lobby_curtain.h"
#include "netmenu/net_lobby_room_search.h"
#include "netmenu/net_sub_screens.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "online/battle_entry_notice.h"
#include "online/network_dialog.h"
#include "scene/color_fade.h"
#include "scene/not_built.h"

namespace netmenu {

namespace {

// Messages the flow opens.
constexpr int32_t kMsgLobbyJoining = 14;
constexpr int32_t kMsgRoomJoining = 15;
constexpr int32_t kMsgLobbyListBack = 17;
// The cover a direct match leaves under.
constexpr int32_t kLobbyFadeFrames = 12;

}  // namespace

// ---- the set-up records

bool LobbyCounterTest(uint64_t x, uint64_t y) {
  if (x == 0) return false;
  if (y >= 100) return x >= 2 * (y / 10);
  return x >= 20;
}

int32_t LobbyCharacterRating(int32_t rated_battles, int32_t character, int32_t random_rating_field, int32_t rating) {
  if (rated_battles < kLobbyRatedBattlesNeeded) return -1;
  if (character == kLobbyRandomCharacter && random_rating_field < 0) return -1;
  return rating;
}

int32_t LobbyRoomMatchValue(int32_t index) {
  static constexpr int32_t kValues[5] = {0, 4, 3, 2, 1};
  return index >= 0 && index < 5 ? kValues[index] : 0;
}

// ---- the lobby select menu

void MemberMenuKind::Set(int32_t value) {
  valid = true;
  kind = (value >= 0 && value <= 7) || value == 9 ? value : 8;
}

void CLobbySelectMenu::Reset() {
  value_ = -1;
  mode_ = -1;
  state_ = kOff;
  part_state_ = 0;
  choice_ = -1;
  result_ = pending_result_ = kNone;
  option_ = 0;
  closed_by_process_ = false;
  kind_ = MemberMenuKind{};
}

void CLobbySelectMenu::Open(int32_t value, int32_t setting_value, int32_t own_grade) {
  Reset();
  value_ = value;
  mode_ = value != 0 ? 1 : 0;
  kind_.Set(setting_value);
  panel_.Open(mode_, own_grade);
  result_ = kOpen;
  part_state_ = 1;
  state_ = kRunning;
  if (look_.notice != nullptr) look_.notice->OpenWithHeader(1, 110);
}

int32_t CLobbySelectMenu::StepPanel(const scene::MenuInput& input) {
  if (look_.notice != nullptr) look_.notice->Update();
  // The panel takes the player's input once it has faded in.
  if (panel_.state() == MatchConditionMenu::kShown) panel_.Activate();
  panel_.Step(ConditionMenuInput::FromMenu(input));
  if (!panel_.finished()) return 0;
  option_ = panel_.choice(1);
  // Its exit code is the answer: 2 started, 3 cancelled, 4 aborted.
  return panel_.record()[0];
}

void CLobbySelectMenu::Finish(bool use_choice) {
  if (part_state_ == 1) return;
  state_ = kDone;
  if (use_choice) {
    pending_result_ = choice_ == 0 ? kFirstChoice : choice_ == 1 ? kSecondChoice : kCancelled;
  }
  result_ = pending_result_;
  if (look_.notice != nullptr) look_.notice->Close();
}

void CLobbySelectMenu::Step(const scene::MenuInput& input, const LobbySelectWorld& world, bool* drop_join) {
  if (drop_join != nullptr) *drop_join = false;
  switch (state_) {
    case kRunning:
      if (closed_by_process_) {
        pending_result_ = kProcessClosed;
        part_state_ = 2;
        state_ = kClosedByProcess;
        return;
      }
      if (world.join_pending) {
        if (!world.battle_begun_with_side && world.online_match_kind != 1) {
          pending_result_ = kLeftForJoin;
          part_state_ = 2;
          state_ = kLeavingForJoin;
          return;
        }
        // A match of the lobby's own runs: the outside join waits no more.
        if (drop_join != nullptr) *drop_join = true;
      }
      if (part_state_ == 1) {
        switch (StepPanel(input)) {
          case 2: choice_ = 0, part_state_ = 2; break;
          case 3: choice_ = 1, part_state_ = 2; break;
          case 4: choice_ = -1, part_state_ = 2; break;
          default: break;
        }
      }
      Finish(true);
      return;
    case kLeavingForJoin:
    case kClosedByProcess: Finish(false); return;
    default: return;
  }
}

void CLobbySelectMenu::Draw() const {
  if (state_ != kRunning || part_state_ != 1) return;
  panel_.Draw();
  if (look_.notice != nullptr) look_.notice->Draw();
}

LobbyConditions LobbyConditionsOfRecord(const int32_t record[kConditionRecordWords]) {
  LobbyConditions c;
  c.match_with = record[1];
  c.rounds = record[2];
  c.lowest_grade = record[3];
  c.highest_grade = record[4];
  c.connection = record[5];
  c.same_character = record[6];
  c.ranked_only = record[8];
  return c;
}

GradeWindow LobbyGradeWindow(const LobbyConditions& c) {
  constexpr int32_t kTop = 9;
  const int32_t own = c.own_grade < 0 ? 0 : c.own_grade > kTop ? kTop : c.own_grade;
  GradeWindow w;
  if (c.level >= 4) {
    w.low = w.high = own;
  } else if (c.level >= 2) {
    w.low = own > 0 ? own - 1 : 0;
    w.high = own < kTop ? own + 1 : kTop;
  }
  // The rows narrow the window, never past the own grade (the menu keeps
  // them around it; a record from elsewhere may not).
  const int32_t low = c.lowest_grade < own ? c.lowest_grade : own;
  const int32_t high = c.highest_grade > own ? c.highest_grade : own;
  if (low > w.low) w.low = low;
  if (high < w.high) w.high = high;
  return w;
}

// ---- the flow

int32_t LobbyFailureMessage(int32_t fail_kind, int32_t search_error, int32_t option) {
  switch (fail_kind) {
    case 1:
    case 2:
    case 5: return option != 0 ? 18 : 187;
    case 3:
      switch (search_error) {
        case -995: return option != 0 ? 24 : 188;
        case -994: return option != 0 ? 25 : 189;
        case -993: return 19;
        case -992: return 20;
        case -991: return 21;
        case -990: return 22;
        default: return 18;
      }
    case 4: return 193;
    case 6: return 104;
    case 7: return 105;
    case 9: return 69;
    default: return 26;
  }
}

NetLobbyFlow::NetLobbyFlow(NetLobbyLink& link, const NetRootMenuLook& look, netwidgets::MenuSounds& sounds,
                           LobbyMatchUp* match_up, SearchTrainingLink* training, LobbyMusic* music,
                           NetworkSubScreenSwitch* sub_screens, LobbyRoomLink* rooms)
    : link_(link),
      select_(look, sounds),
      first_entry_(look.first_entry),
      match_up_(match_up),
      training_(training),
      music_(music),
      sub_screens_(sub_screens),
      rooms_(rooms),
      room_search_(rooms != nullptr
                       ? std::make_unique<LobbyRoomSearch>(*rooms, link.Dialog(), LobbyListLook{look.text}, sounds)
                       : nullptr),
      notice_(look.notice) {}

NetLobbyFlow::~NetLobbyFlow() = default;

MatchingScreen* NetLobbyFlow::matching_screen() { return match_up_ != nullptr ? &match_up_->screen() : nullptr; }

void NetLobbyFlow::ResetMatchUp() {
  if (match_up_ != nullptr) match_up_->Reset();
}

void NetLobbyFlow::Reset() {
  ResetMatchUp();
  if (room_search_ != nullptr) room_search_->Reset();
  state_ = kIdle;
  option_ = 0;
  frame_ = 0;
  select_kind_ = 0;
  fail_kind_ = 0;
  finish_code_ = 0;
  search_step_ = search_counter_ = search_error_ = 0;
  dialog_result_ = 0;
  direct_match_ = false;
  leaves_for_pick_ = false;
  searched_once_ = false;
  training_asked_ = false;
  select_.Reset();
}

void NetLobbyFlow::BeginLobby(int32_t option) {
  const bool direct = direct_match_;
  Reset();
  direct_match_ = direct;
  option_ = option;
  // The panel waits for the lobby's music when another one plays (back
  // from a battle, or a choice changed meanwhile).
  if (music_ != nullptr && music_->MustChange() && music_->Start()) {
    state_ = kLoadMusic;
    return;
  }
  state_ = kOpenSelect;
}

void NetLobbyFlow::ResumeAfterBattle(int32_t kind, bool keep_slot) {
  ResetMatchUp();
  // The training the match was found under ended with it: the menu the
  // flow goes back to is not to leave for it again.
  training_asked_ = false;
  link_.LeaveNetworkSession();
  fail_kind_ = 0;
  finish_code_ = 0;
  online::NetBattleEntry& entry = link_.BattleEntry();
  entry.Reset();
  const int32_t first_side = option_ == 0 ? 1 : 0;
  if (direct_match_ && kind == 0) {
    if (link_.OnlineBattleBegun()) {
      entry.OpenDialog(first_side, 0, true);
      state_ = kBattleEntry;
      return;
    }
    link_.Dialog().Close();
    ReturnToRoom();
    return;
  }
  entry.OpenDialog(first_side, kind, select_kind_ == 1 ? keep_slot : true);
  state_ = kBattleEntry;
}

bool NetLobbyFlow::ResumeAfterPick() {
  if (!leaves_for_pick_) return false;
  leaves_for_pick_ = false;
  // A search that failed under the select is finished: its owner says why.
  if (state_ == kFinished) return true;
  if (!link_.TakeDirectMatchPick()) {
    // The select was left without a pick: the search is given up.
    ResetMatchUp();
    link_.ResetNetworkSession();
    link_.LeaveNetworkSession();
    state_ = kIdle;
    return false;
  }
  // The lobby search goes on where the select left it; once in the lobby
  // the matching begins with the pick.
  return true;
}

bool NetLobbyFlow::StepUnderPick() {
  if (!searches_under_pick()) return false;
  Step(scene::MenuInput{});
  return true;
}

void NetLobbyFlow::RestartSession() {
  ResetMatchUp();
  fail_kind_ = 0;
  finish_code_ = 0;
  link_.ResetNetworkSession();
  link_.LeaveNetworkSession();
  state_ = kSessionReset;
}

void NetLobbyFlow::OnBattleEntryResult(int32_t kind) {
  link_.Dialog().Close();
  switch (kind) {
    case 0:
      // The next opponent of the same lobby, unless the player backs out.
      link_.Dialog().Open(select_kind_ == 1 ? kMsgRoomJoining : kMsgLobbyJoining, kLobbyDialogLayer, 0);
      frame_ = 0;
      state_ = kEntryWait;
      return;
    case 1: ReturnToRoom(); return;
    case 2:
      if (direct_match_) {
        // A direct match has no lobby to stay in: the whole session goes.
        RestartSession();
        return;
      }
      // The session is gone: the flow ends once its leave has.
      finish_code_ = 0;
      link_.ResetNetworkSession();
      link_.LeaveNetworkSession();
      frame_ = 0;
      state_ = kLeaving;
      return;
    default: ReturnToLobbyList(); return;
  }
}

void NetLobbyFlow::ReturnToRoom() {
  if (select_kind_ != 1) {
    ReturnToLobbyList();
    return;
  }
  frame_ = 0;
  state_ = kBackToRoom;
}

void NetLobbyFlow::WaitDialog(int32_t result) {
  DialogOpen();
  ResetMatchUp();
  link_.LeaveNetworkSession();
  dialog_result_ = result;
  state_ = kDialogResult;
}

void NetLobbyFlow::StartRejoin() {
  link_.StartLobbyJoin(option_);
  frame_ = 0;
  state_ = kRejoining;
}

void NetLobbyFlow::StartFade() {
  scene::StartColorFade(kLobbyFadeFrames);
  state_ = kFade;
}

void NetLobbyFlow::StepDialogResult(const scene::MenuInput& input) {
  frame_ = (frame_ + 1) % 60;
  DialogOpen();
  // The player backs out to the panel rather than waiting on.
  if (select_kind_ == 0 && input.all.cancel) {
    link_.Dialog().Close();
    ReturnToLobbyList();
    return;
  }
  if (link_.IsNetworkTaskBusy()) return;
  switch (dialog_result_) {
    case 1:
      if (select_kind_ == 1) {
        // The next opponent of a room is another room: the room choice
        // searches and lists them again.
        link_.Dialog().Close();
        if (room_search_ == nullptr) {
          ReturnToLobbyList();
          return;
        }
        room_search_->Start(option_, notice_);
        state_ = kRoomSearch;
      } else if (direct_match_) {
        StartFade();
      } else {
        link_.Dialog().Close();
        EnterLobbyList();
      }
      return;
    case 2: StartRejoin(); return;
    default: ReturnToLobbyList(); return;
  }
}

void NetLobbyFlow::OpenLobbySelect() {
  select_.Open(option_ != 0 ? 1 : 0, link_.MatchSettingValue(), link_.OwnGrade());
  state_ = kSelect;
}

void NetLobbyFlow::HandOverConditions() {
  LobbyConditions c = LobbyConditionsOfRecord(select_.record());
  c.level = first_entry_ != nullptr ? first_entry_->level : 0;
  c.own_grade = link_.OwnGrade();
  link_.SetMatchConditions(c);
}

bool NetLobbyFlow::DialogOpen() { return link_.Dialog().Tick(); }

void NetLobbyFlow::Finish(int32_t code) {
  ResetMatchUp();
  finish_code_ = code;
  state_ = kFinished;
}

void NetLobbyFlow::RaiseCurtain() {
  curtain_armed_ = false;
  if (sub_screens_ == nullptr || sub_screens_->room_member_screen() == nullptr) return;
  if (!sub_screens_->IsDone(kSubRequestRoomMember)) sub_screens_->Request(kSubRequestRoomMember);
}

void NetLobbyFlow::StepCurtain() {
  if (sub_screens_ != nullptr && sub_screens_->state() == kSubRoomMember) sub_screens_->Update(false);
}

bool NetLobbyFlow::CurtainFaded() {
  LobbyCurtainScreen* screen = sub_screens_ != nullptr ? sub_screens_->room_member_screen() : nullptr;
  if (screen == nullptr || sub_screens_->state() != kSubRoomMember || screen->state() != LobbyCurtainScreen::kCurtain)
    return true;
  // The first call asks for the fade; the match leaves once it is black.
  if (!curtain_armed_) {
    screen->curtain().RequestFade();
    curtain_armed_ = true;
    return false;
  }
  return screen->curtain().Done();
}

void NetLobbyFlow::EnterLobbyList() {
  select_kind_ = 0;
  RaiseCurtain();
  link_.Dialog().Open(kMsgLobbyJoining, kLobbyDialogLayer, 0);
  link_.StartLobbyJoin(option_);
  frame_ = 0;
  state_ = kJoining;
}

void NetLobbyFlow::EnterDirectSearch() {
  // Straight into the search: no lobby list, no curtain, no dialog over
  // the join; what goes wrong is told by the owner once the flow is done.
  select_kind_ = 2;
  link_.StartLobbyJoin(option_);
  frame_ = 0;
  state_ = kJoining;
}

void NetLobbyFlow::EnterError(int32_t kind) {
  ResetMatchUp();
  finish_code_ = 0;
  link_.ResetNetworkSession();
  link_.LeaveNetworkSession();
  // A search failure of no known code shows the general message.
  if (kind == 3 && !(search_error_ >= kSearchErrorFirst && search_error_ <= kSearchErrorDirect)) kind = 5;
  fail_kind_ = kind;
  if (direct_match_) {
    // A direct match goes back without a word: its owner says why.
    Finish(2);
    return;
  }
  link_.Dialog().Open(LobbyFailureMessage(fail_kind_, search_error_, option_), kLobbyDialogLayer, 0);
  state_ = kErrorDialog;
}

void NetLobbyFlow::StopSearch() {
  ResetMatchUp();
  search_step_ = 0;
  state_ = kIdle;
}

bool NetLobbyFlow::RejoinSearch() {
  switch (state_) {
    case kSearch:
    case kJoining: return true;
    case kIdle:
    case kBackToList:
    case kFinished:
      ResetMatchUp();
      select_kind_ = 0;
      fail_kind_ = finish_code_ = 0;
      search_step_ = search_error_ = 0;
      // No dialog: the player is in a training battle, not on the lobby.
      link_.StartLobbyJoin(option_);
      frame_ = 0;
      state_ = kJoining;
      return true;
    default: return false;
  }
}

void NetLobbyFlow::StartSearch(bool restart) {
  ResetMatchUp();
  link_.BeginMatchingSearch(restart || searched_once_);
  searched_once_ = true;
  search_step_ = 1;
  search_counter_ = 0;
  search_error_ = 0;
  state_ = kSearch;
}

void NetLobbyFlow::ReturnToLobbyList() {
  ResetMatchUp();
  link_.Dialog().Open(kMsgLobbyListBack, kLobbyDialogLayer, 0);
  finish_code_ = 0;
  link_.ResetNetworkSession();
  link_.LeaveNetworkSession();
  frame_ = 0;
  state_ = kBackToList;
}

void NetLobbyFlow::StepSearch() {
  const LobbyMatchingView m = link_.Matching();
  switch (search_step_) {
    case 1:
      search_counter_ = (search_counter_ + 1) % 60;
      if (m.state == 10) {
        switch (m.result) {
          case 0:
            if (direct_match_) {
              search_error_ = kSearchErrorDirect;
              search_step_ = 7;
            } else {
              search_step_ = 4;
            }
            break;
          case 1: search_step_ = 5; break;
          case 2:
          case 3:
          case 4:
          case 5:
          case 6:
            search_error_ = kSearchErrorFirst + (m.result - 2);
            search_step_ = 7;
            break;
          case 7:
            if (direct_match_) {
              search_error_ = kSearchErrorOther;
              search_step_ = 7;
            } else {
              search_step_ = 2;
            }
            break;
          default: search_step_ = 0; break;
        }
      } else if (m.state == 9) {
        search_step_ = 3;
      } else if (m.error != 0) {
        search_error_ = m.error == kSearchErrorJoin ? m.error : kSearchErrorOther;
        search_step_ = 7;
      }
      return;
    case 2:
      // Nobody answered yet: the search goes on.
      StartSearch(true);
      return;
    case 3:
      // The lobby list's curtain fades the screen out before the match
      // (not under a training battle, where the menu is not on screen).
      if (select_kind_ == 0 && !training_asked_ && !CurtainFaded()) return;
      Finish(1);
      return;
    case 4:
      // No opponent in the lobby this time: the lobby is joined again.
      if (select_kind_ == 2) {
        EnterError(3);
      } else if (select_kind_ == 1) {
        EnterError(7);
      } else {
        WaitDialog(1);
      }
      return;
    case 5: WaitDialog(2); return;
    case 7: EnterError(search_error_ == kSearchErrorJoin ? 4 : 3); return;
    default: ReturnToLobbyList(); return;
  }
}

bool NetLobbyFlow::Step(const scene::MenuInput& input) {
  if (select_kind_ == 0) StepCurtain();
  switch (state_) {
    case kIdle: return true;
    case kLoadMusic:
      if (music_ != nullptr && music_->Poll()) return true;
      state_ = kOpenSelect;
      return true;
    case kOpenSelect: OpenLobbySelect(); return true;
    case kSelect: {
      bool drop = false;
      select_.Step(input, link_.World(), &drop);
      if (drop) link_.DropLobbyJoin();
      if (!select_.done()) return true;
      switch (select_.result()) {
        case CLobbySelectMenu::kFirstChoice:
          HandOverConditions();
          // The panel says afresh each time whether this is a direct
          // match: a lobby list after one is a lobby list again.
          direct_match_ = select_.option() == kLobbyOptionDirect;
          switch (select_.option()) {
            case kLobbyOptionList: EnterLobbyList(); break;
            case kLobbyOptionRoom:
              select_kind_ = 1;
              if (room_search_ == nullptr) {
                scene::ReportNotBuiltOnce("The lobby's room search");
                Finish(0);
                break;
              }
              room_search_->Start(option_, notice_);
              state_ = kRoomSearch;
              break;
            case kLobbyOptionDirect:
              if (link_.TakeDirectMatchPick()) {
                EnterDirectSearch();
                break;
              }
              // The fighter first: the search for a lobby goes on while
              // the select picks it, and the matching waits for it.
              leaves_for_pick_ = true;
              EnterDirectSearch();
              return false;
            default: break;
          }
          return state_ != kFinished;
        case CLobbySelectMenu::kSecondChoice:
        case CLobbySelectMenu::kLeftForJoin:
        case CLobbySelectMenu::kProcessClosed: Finish(0); return false;
        default: EnterError(1); return state_ != kFinished;
      }
    }
    case kRoomSearch:
      room_search_->Step(input);
      if (room_search_->result() == LobbyRoomSearch::kRoomChosen) {
        rooms_->JoinRoom(room_search_->room());
        state_ = kRoomJoining;
      } else if (room_search_->result() == LobbyRoomSearch::kLeftSearch) {
        room_search_->Reset();
        link_.ResetNetworkSession();
        OpenLobbySelect();
      }
      return true;
    case kRoomJoining:
      DialogOpen();
      if (link_.UpdateLobbyJoin()) return true;
      link_.Dialog().Close();
      room_search_->Reset();
      if (link_.LobbyJoinFailed()) {
        EnterError(6);
        return state_ != kFinished;
      }
      StartSearch(false);
      return true;
    case kJoining: {
      const bool open = DialogOpen();
      if (link_.UpdateLobbyJoin()) return true;
      if (link_.LobbyJoinFailed()) {
        link_.Dialog().Close();
        EnterError(2);
        return state_ != kFinished;
      }
      if (open) link_.Dialog().Close();
      // In the lobby while the fighter is still being picked: the matching
      // (and with it the set-up the pick goes into) waits for it.
      if (leaves_for_pick_) return true;
      StartSearch(false);
      return true;
    }
    case kRejoining:
      DialogOpen();
      if (link_.UpdateLobbyJoin()) return true;
      if (!link_.LobbyJoinFailed()) {
        StartSearch(false);
      } else if (select_kind_ == 2) {
        EnterError(8);
      } else {
        WaitDialog(1);
      }
      return state_ != kFinished;
    case kDialogResult: StepDialogResult(input); return state_ != kFinished;
    case kBackToRoom:
      DialogOpen();
      // The room's own process (not built) has nothing to wind down.
      if (link_.IsNetworkTaskBusy()) return true;
      ReturnToLobbyList();
      return true;
    case kLeaving:
      if (link_.IsNetworkTaskBusy()) return true;
      Finish(3);
      return false;
    case kEntryWait: {
      const bool open = DialogOpen();
      const bool backed_out = input.all.cancel || (!open && link_.Dialog().IsCancelled());
      if (select_kind_ == 0 && backed_out) {
        link_.Dialog().Close();
        ReturnToLobbyList();
        return true;
      }
      if (open) return true;
      WaitDialog(1);
      return true;
    }
    case kSessionReset:
      if (link_.IsNetworkTaskBusy()) return true;
      Finish(2);
      return false;
    case kBattleEntry:
      // A lobby join asked from outside meanwhile is dropped.
      if (link_.World().join_pending) link_.DropLobbyJoin();
      if (link_.BattleEntry().Update()) return true;
      OnBattleEntryResult(link_.BattleEntry().result());
      return state_ != kFinished;
    case kFade:
      if (scene::IsColorFadeActive()) {
        scene::UpdateColorFade();
        return true;
      }
      Finish(2);
      return false;
    case kSearch:
      // The match-up asks the player once the session knows both sides; the
      // search's own result still decides where the flow goes.
      // A direct match's name view shows over the menu (not under a
      // training battle, where the menu is not on screen).
      if (match_up_ != nullptr) match_up_->Step(input, nullptr, direct_match_ && !training_asked_);
      // Asked before anybody was met, the menu leaves for a training
      // battle and the search goes on under it.
      if (training_ != nullptr && !training_asked_ && search_step_ == 1 &&
          (match_up_ == nullptr || !match_up_->screen().running()) && training_->TrainingAsked()) {
        training_asked_ = true;
        return false;
      }
      StepSearch();
      return state_ != kFinished;
    case kBackToList: {
      frame_ = (frame_ + 1) % 60;
      const bool open = DialogOpen();
      if (link_.IsNetworkTaskBusy()) return true;
      // The notice is seen before the panel comes back.
      if (open && link_.Dialog().dialog().frame_counter < 60) return true;
      link_.Dialog().Close();
      OpenLobbySelect();
      return true;
    }
    case kErrorDialog:
      if (DialogOpen()) return true;
      link_.Dialog().Close();
      if (fail_kind_ == 3) {
        // A search that ended for a known reason (a decline, an opponent
        // gone before the start) goes on as after a battle.
        fail_kind_ = 0;
        finish_code_ = 0;
        link_.ResetNetworkSession();
        ResumeAfterBattle(0, true);
        return true;
      }
      if (link_.IsNetworkTaskBusy()) {
        // The dialog is gone; the leave still finishes first.
        state_ = kErrorDialog;
        return true;
      }
      Finish(3);
      return false;
    case kFinished: return false;
    default: return false;
  }
}

void NetLobbyFlow::Draw() const {
  switch (state_) {
    case kSelect: select_.Draw(); break;
    case kRoomSearch:
    case kRoomJoining: room_search_->Draw(); break;
    case kSearch:
      link_.Dialog().Draw();
      if (match_up_ != nullptr) match_up_->Draw();
      break;
    case kJoining:
    case kRejoining:
    case kBackToRoom:
    case kBackToList:
    case kEntryWait:
    case kBattleEntry:
    case kErrorDialog: link_.Dialog().Draw(); break;
    case kDialogResult:
      if (dialog_result_ == 1 || dialog_result_ == 2) link_.Dialog().Draw();
      break;
    case kFade: scene::DrawColorFade(); break;
    default: break;
  }
  if (select_kind_ == 0 && sub_screens_ != nullptr && sub_screens_->state() == kSubRoomMember) sub_screens_->Draw();
}

}  // namespace netmenu
