#include "app/shell_lobby_link.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "app/linked_battle.h"
#include "app/menu_online_battle.h"
#include "app/shell_net_session.h"
#include "input/pad_input.h"
#include "online/net_session.h"
#include "online/network_dialog.h"
#include "online/game_session_requests.h"
#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/online_player_record.h"
#include "online/net_rating.h"
#include "online/online_standing.h"
#include "online/room_finder.h"
#include "online/room_list.h"
#include "online/room_search_task.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "select/select_helpers.h"
#include "storefront/storefront.h"

namespace app {

namespace {

// The session's sub-kinds of the two lobby kinds (casual fights are
// recorded, only ranked ones rated).
constexpr int32_t kRankSubKind = 1;
constexpr int32_t kCasualSubKind = 2;
// The point grades there are (5 the fewest points).
constexpr int32_t kLobbyGradeSteps = 5;

int32_t RoomCodeOf(int32_t option) { return option != 0 ? kLobbyRoomCodeRanked : kLobbyRoomCodeCasual; }

}  // namespace

int32_t LobbyRounds(int32_t row) { return row == 1 ? 3 : 2; }

namespace {

online::LobbyRows RowsOf(const netmenu::LobbyConditions& asked, const LobbyPlayer& me) {
  online::LobbyRows rows;
  rows.used = true;
  rows.rounds = LobbyRounds(asked.rounds);
  rows.fighter = me.fighter;
  rows.same_fighter = asked.same_character != 0;
  rows.rated = me.rated;
  rows.rated_only = asked.ranked_only != 0;
  return rows;
}

}  // namespace

online::MatchSearchConditions LobbySearchConditions(int32_t option, const netmenu::LobbyConditions& asked,
                                                    const LobbyPlayer& me) {
  const netmenu::GradeWindow window = netmenu::LobbyGradeWindow(asked);
  online::MatchSearchConditions c;
  c.match_type = online::kOnlineMatchRank;
  c.rank.room_code = RoomCodeOf(option);
  // The rating fields carry grades here: the maker's against the window,
  // the own against the maker's.
  c.rank.own_rating = asked.own_grade < 0 ? 0 : asked.own_grade;
  c.rank.lower_bound = window.low;
  c.rank.upper_bound = window.high;
  c.rank.wide_search = true;
  c.rank.lobby = RowsOf(asked, me);
  c.rank.connection = std::clamp(asked.connection, 0, 4);
  return c;
}

online::SessionPublication LobbyPublication(int32_t option, const netmenu::LobbyConditions& asked, uint64_t own_id,
                                            const LobbyPlayer& me) {
  const netmenu::GradeWindow window = netmenu::LobbyGradeWindow(asked);
  online::RankMatchKeys keys;
  keys.room_code = RoomCodeOf(option);
  keys.own_rating = asked.own_grade < 0 ? 0 : asked.own_grade;
  keys.lower_bound = window.low;
  keys.upper_bound = window.high;
  return online::LobbyMatchPublication(keys, RowsOf(asked, me), asked.connection, std::to_string(own_id));
}

int32_t LobbyOwnGrade(const online::OnlinePlayerRecord& own) {
  const int32_t c = own.select.chara;
  if (own.select.valid == 0 || c < 0 || c >= online::kNetCharas) return 0;
  // The point grades count down to the strongest (1); the lobby's count
  // up from the fewest points, so that "near" is near in strength and a
  // player without points sits just under the first.
  const int32_t grade = online::GetPointRankGrade(own.Points(c) / 20);
  return grade > 0 ? kLobbyGradeSteps + 1 - grade : 0;
}

int32_t ShellLobbyLink::OwnGrade() { return LobbyOwnGrade(p_.standing.own()); }

bool ShellLobbyLink::TakeDirectMatchPick() { return TakeShellMenuMatchPick(); }

void ShellLobbyLink::SetMatchConditions(const netmenu::LobbyConditions& conditions) {
  asked_ = conditions;
  std::printf("network menu: the lobby's conditions: %s, level %d, grades %d to %d, %d rounds, connection %d, "
              "%s fighter, %s\n",
              conditions.match_with == netmenu::kLobbyOptionList   ? "lobby list"
              : conditions.match_with == netmenu::kLobbyOptionRoom ? "room"
                                                                   : "direct match",
              static_cast<int>(conditions.level), static_cast<int>(netmenu::LobbyGradeWindow(conditions).low),
              static_cast<int>(netmenu::LobbyGradeWindow(conditions).high),
              static_cast<int>(LobbyRounds(conditions.rounds)), static_cast<int>(conditions.connection),
              conditions.same_character != 0 ? "the same" : "any",
              conditions.ranked_only != 0 ? "rated players only" : "any player");
  std::fflush(stdout);
}

int32_t LobbyBattleWaitState(bool battle_since_search, int32_t outcome) {
  return battle_since_search && outcome >= 2 ? 4 : 0;
}

online::CNetworkCommonDialog& ShellLobbyLink::Dialog() { return p_.dialog; }

int32_t ShellLobbyLink::BattleWaitState() {
  const int32_t state = LobbyBattleWaitState(battle_since_search_, ShellMenuBattle().outcome());
  battle_since_search_ = false;
  return state;
}

void ShellLobbyLink::OpenDialog(int32_t message, int32_t layer) {
  std::printf("network menu: back in the lobby, message %d\n", static_cast<int>(message));
  std::fflush(stdout);
  p_.dialog.Open(message, layer, 0);
}

bool ShellLobbyLink::StepDialog() { return p_.dialog.Tick(); }

int32_t ShellLobbyLink::DialogAnswer() { return p_.dialog.IsCancelled() ? 2 : 1; }

netmenu::LobbySelectWorld ShellLobbyLink::World() {
  netmenu::LobbySelectWorld w;
  w.join_pending = p_.network.layer().sessions().IsConnectLobbyPending();
  w.online_match_kind = match_kind_;
  return w;
}

void ShellLobbyLink::DropLobbyJoin() { p_.network.layer().sessions().ClearConnectLobbyPending(); }

void ShellLobbyLink::Fail(const char* what, int32_t result, int32_t detail) {
  std::fprintf(stderr, "network menu: the lobby join failed: %s (%d, %d)\n", what, static_cast<int>(result),
               static_cast<int>(detail));
  phase_ = kFailed;
}

void ShellLobbyLink::StartLobbyJoin(int32_t option) {
  StartSearch(option);
  phase_ = kSearching;
}

void ShellLobbyLink::StartRoomSearch(int32_t option) {
  // As the lobby join: the room's match starts from the player's standing.
  StartSearch(option);
  phase_ = kRoomSearching;
}

void ShellLobbyLink::StartSearch(int32_t option) {
  option_ = option != 0 ? 1 : 0;
  match_kind_ = 1;
  hosting_ = false;
  // The match starts from the player's own standing and its end uploads
  // it again: it is read before anything of the match can be uploaded.
  std::string why;
  LoadShellOwnRecord(&why);
  if (!why.empty()) std::fprintf(stderr, "network menu: the online record: %s\n", why.c_str());
  // The player's pick of this run is the fighter the record keeps from now
  // on: the match grades by it, and the record the match's end saves and
  // uploads keeps it for the next run.
  KeepShellPlayerPick(&p_.standing.own().select);
  // The grade is the record's as it is now (its fighter may have changed
  // since the panel answered).
  asked_.own_grade = OwnGrade();
  p_.finder.conditions() = LobbySearchConditions(option_, asked_, Me());
  // A fresh search: the wait a screen's last search left does not hold
  // the player back.
  p_.finder.search().Reset(true);
  p_.finder.search().Request(1);
}

LobbyPlayer ShellLobbyLink::Me() {
  const online::OnlinePlayerRecord& own = p_.standing.own();
  LobbyPlayer me;
  // A record that names no fighter yet fights with the menu's pick.
  me.fighter = own.select.valid != 0 ? own.select.chara : ShellMenuMatchPick().chara;
  if (me.fighter < 0) me.fighter = -1;
  me.rated = own.class_level >= 8;
  return me;
}

bool ShellLobbyLink::ListRooms() {
  const online::CNetworkRoomList& list = p_.finder.rooms();
  // Without a connection row on either side every room is decided at
  // once; only a room waiting for its ping is waited for, until the list has
  // been round them.
  bool waiting = false;
  for (int32_t i = 0; i < list.room_count(); ++i) waiting = waiting || list.room_state(i) == 6;
  const int32_t pass = list.pass_state();
  const bool measured = pass == online::CNetworkRoomList::kPassWaiting || pass == online::CNetworkRoomList::kPassDone ||
                        pass == online::CNetworkRoomList::kPassNoRooms;
  return waiting && !measured && UsableRooms().empty() && ++list_frames_ < kPingWaitFrames;
}

std::vector<int32_t> ShellLobbyLink::UsableRooms() const {
  online::RoomListEntryView views[online::kRoomListRooms];
  const int32_t n = p_.finder.rooms().GetEntries(views);
  std::vector<int32_t> rooms;
  for (int32_t i = 0; i < n; ++i) {
    if (views[i].unavailable == 0) rooms.push_back(views[i].room);
  }
  return rooms;
}

bool ShellLobbyLink::UpdateRoomSearch() {
  if (phase_ != kRoomSearching) return false;
  online::RoomSearchTask& search = p_.finder.search();
  if (search.Step()) return true;
  if (search.result() != 0) {
    Fail("the room search", search.result(), search.detail());
    return false;
  }
  // The room list measures the pings the makers' connection rows need;
  // a room picked is checked then.
  p_.finder.rooms().Reset(online::CNetworkRoomList::kListRankRooms);
  phase_ = kRoomsFound;
  return false;
}

int32_t ShellLobbyLink::CanJoin(int32_t room) {
  return p_.finder.rooms().JoinCheck(room, p_.standing.own().IsOverRatio());
}

namespace {

// What a room's maker asks, as its rows published it: the rounds, the
// fighters it meets, whether only rated players. Values another machine
// put there are only read, never trusted as indexes.
std::string RoomInfoText(const online::SessionEntry& e) {
  if (!e.has_attributes) return "";
  const auto value = [&](int32_t key, int32_t* out) {
    const int32_t at = key - online::kIntKeyBase;
    if (at < 0 || at >= static_cast<int32_t>(std::size(e.attributes.ints.set)) || !e.attributes.ints.set[at])
      return false;
    *out = e.attributes.ints.value[at];
    return true;
  };
  std::string text;
  int32_t rounds = 0;
  if (value(online::kLobbyRoundsKey, &rounds) && rounds >= 1 && rounds <= 9)
    text += std::to_string(rounds) + " rounds";
  int32_t low = online::kLobbyAnyFighterLow;
  int32_t fighter = -1;
  value(online::kLobbyFighterLowKey, &low);
  if (value(online::kLobbyFighterKey, &fighter) && low == fighter && fighter >= 0) {
    const char* name = selection::CharaTable_GetName(fighter);
    text += std::string(text.empty() ? "" : ", ") + (name != nullptr ? name : "one fighter") + " only";
  } else {
    text += text.empty() ? "any fighter" : ", any fighter";
  }
  int32_t rated_only = 0;
  if (value(online::kLobbyRatedOnlyKey, &rated_only) && rated_only == 1) text += ", rated players only";
  return text;
}

}  // namespace

int32_t ShellLobbyLink::RoomsFound(netmenu::LobbyListTable* table, bool own[netmenu::kLobbyListSlots]) {
  *table = netmenu::LobbyListTable{};
  for (int32_t i = 0; i < netmenu::kLobbyListSlots; ++i) own[i] = false;
  if (phase_ != kRoomsFound) return -1;
  online::CNetwork& network = p_.network;
  // The own room is listed (to be refused); the others unless the room
  // list found they do not fit (those waiting for a ping, or too far, are
  // checked when picked).
  const int32_t count = std::clamp(network.GetRoomSearchCount(), 0, netmenu::kLobbyListSlots);
  const uint64_t me = network.layer().client().UserId();
  int32_t rows = 0;
  for (int32_t i = 0; i < count; ++i) {
    const online::SessionEntry* e = network.RoomList_GetSearchEntry(i);
    if (e == nullptr) continue;
    const bool mine = e->has_owner_id && e->owner_id == me;
    const int32_t state = p_.finder.rooms().room_state(i);
    if (!mine && state != 3 && state != 6 && state != 7 && state != 8) continue;
    if (e == nullptr) continue;
    netmenu::LobbyListEntry& row = table->entries[rows];
    row.id = i;
    // What another machine put there is shown only as far as it fits.
    const std::string name(e->owner_name, strnlen(e->owner_name, sizeof(e->owner_name)));
    row.SetName(name.empty() ? "?" : name.c_str());
    const int32_t grade = e->has_attributes && e->attributes.ints.set[2] ? e->attributes.ints.value[2] : 0;
    row.grade = grade >= 1 && grade <= 9 ? grade : 0;
    row.SetInfo(RoomInfoText(*e).c_str());
    own[rows] = mine;
    ++rows;
  }
  table->count = rows;
  std::printf("network menu: %d %s room%s listed\n", static_cast<int>(rows), option_ != 0 ? "ranked" : "casual",
              rows == 1 ? "" : "s");
  std::fflush(stdout);
  return rows;
}

netmenu::LobbyRoomButtons ShellLobbyLink::Buttons() {
  input::CPadSnapshot s;
  s.ReadAllPadsPlain();
  const auto pushed = [&](int32_t button) { return (s.buttons[button] & input::kPadPushed) != 0; };
  netmenu::LobbyRoomButtons b;
  b.info = pushed(input::kPadFaceX);
  b.search_again = pushed(input::kPadStart);
  b.leave = pushed(input::kPadBack);
  return b;
}

void ShellLobbyLink::JoinRoom(int32_t room) {
  if (!p_.finder.SetJoinTarget(room)) {
    Fail("the room chosen", room, 0);
    return;
  }
  std::printf("network menu: joining the %s room %s\n", option_ != 0 ? "ranked" : "casual",
              p_.tasks.join_target().c_str());
  std::fflush(stdout);
  p_.tasks.StartJoinFlow(online::SessionTasks::kJoinDirect);
  phase_ = kJoining;
}

bool ShellLobbyLink::UpdateLobbyJoin() {
  switch (phase_) {
    case kSearching: {
      online::RoomSearchTask& search = p_.finder.search();
      if (search.Step()) return true;
      if (search.result() != 0) {
        Fail("the lobby search", search.result(), search.detail());
        return false;
      }
      // The room list decides what the connection rows let through.
      p_.finder.rooms().Reset(online::CNetworkRoomList::kListRankRooms);
      list_frames_ = 0;
      phase_ = kListing;
      return true;
    }
    case kListing: {
      if (ListRooms()) return true;
      const std::vector<int32_t> usable = UsableRooms();
      if (!usable.empty() && p_.finder.SetJoinTarget(usable.front())) {
        std::printf("network menu: joining the %s lobby %s\n", option_ != 0 ? "ranked" : "casual",
                    p_.tasks.join_target().c_str());
        p_.tasks.StartJoinFlow(online::SessionTasks::kJoinDirect);
        phase_ = kJoining;
      } else {
        std::printf("network menu: no %s lobby open: making one\n", option_ != 0 ? "ranked" : "casual");
        const uint64_t me = p_.network.layer().client().UserId();
        p_.tasks.StartHostFlow(LobbyPublication(option_, asked_, me, Me()));
        phase_ = kMaking;
      }
      std::fflush(stdout);
      return true;
    }
    case kJoining:
    case kMaking: {
      if (p_.tasks.UpdateFlow()) return true;
      if (p_.tasks.flow_state() != online::SessionTasks::kFlowSucceeded) {
        Fail(phase_ == kMaking ? "making the lobby" : "joining the lobby", p_.tasks.failed_step(),
             p_.tasks.failure_code());
        return false;
      }
      hosting_ = phase_ == kMaking;
      phase_ = kJoined;
      std::printf("network menu: in lobby %016" PRIx64 "%s\n", p_.network.layer().sessions().GetCurrentLobby(),
                  hosting_ ? ", waiting for an opponent" : "");
      std::fflush(stdout);
      return false;
    }
    default: return false;
  }
}

// The session begins each of the menus' waits as a retry's, the first
// too: a search again waits as long as the first.
void ShellLobbyLink::BeginMatchingSearch(bool /*restart*/) {
  battle_since_search_ = false;
  // The members' scans grade a player by the fighter of its record; one
  // the menus have not picked for yet fights with the menu's pick.
  online::OnlinePlayerRecord& own = p_.standing.own();
  if (!KeepShellPlayerPick(&own.select) && own.select.valid == 0) {
    const MenuMatchPick pick = ShellMenuMatchPick();
    if (pick.chara >= 0) {
      own.select.valid = 1;
      own.select.chara = pick.chara;
      own.select.colour = pick.colour;
    }
  }
  // The ping table is cleared first (the shell's call).
  online::MatchmakingWait wait;
  wait.sub_kind = option_ != 0 ? kRankSubKind : kCasualSubKind;
  wait.host = hosting_;
  BeginShellMatchmakingWait(wait);
}

netmenu::LobbyMatchingView ShellLobbyLink::Matching() {
  const online::NetSessionTick tick = p_.session.Tick();
  if (tick.state == online::kNetSessionMatchWait) {
    StepHostSearch(tick.host_task_state);
  } else if (host_searching_) {
    // Linked while it searched: what the search finds is no one's.
    host_searching_ = false;
    if (p_.finder.search().IsRunning()) p_.finder.search().Cancel();
  }
  netmenu::LobbyMatchingView v;
  v.state = tick.state;
  if (tick.state == online::kNetSessionInSession) battle_since_search_ = true;
  if (tick.state == online::kNetSessionEnded) v.result = tick.end_reason;
  if (tick.state == online::kNetSessionFailed) v.error = tick.error_code != 0 ? tick.error_code : -1;
  return v;
}

// Two players who both found no lobby both make one and wait in it: when
// the maker's wait runs out it looks for another player's lobby of its
// kind, and one found is joined in place of its own; else it waits again.
void ShellLobbyLink::StepHostSearch(int32_t task) {
  online::RoomSearchTask& search = p_.finder.search();
  if (task == online::kHostTaskStart) {
    search.Reset(true);
    search.Request(1);
    host_searching_ = true;
    p_.session.SetHostTaskState(online::kHostTaskRunning);
    return;
  }
  if (task != online::kHostTaskRunning || search.Step()) return;
  host_searching_ = false;
  if (search.result() != 0) {
    std::fprintf(stderr, "network menu: the maker's search failed (%d, %d)\n", static_cast<int>(search.result()),
                 static_cast<int>(search.detail()));
    p_.session.SetHostTaskState(online::kHostTaskFailed);
    return;
  }
  if (search.found()) {
    std::printf("network menu: another player's lobby is open: leaving the own for it\n");
    std::fflush(stdout);
    p_.session.SetHostTaskState(online::kHostTaskMatched);
    return;
  }
  p_.session.SetHostTaskState(online::kHostTaskRetry);
}

bool ShellLobbyLink::IsNetworkTaskBusy() { return p_.tasks.IsNetworkTaskBusy(); }

void ShellLobbyLink::ResetNetworkSession() {
  if (p_.finder.search().IsRunning()) p_.finder.search().Cancel();
  host_searching_ = false;
  p_.tasks.StopFlow();
  p_.session.MatchingState_Reset();
  phase_ = kIdle;
  match_kind_ = 0;
}

void ShellLobbyLink::LeaveNetworkSession() {
  p_.tasks.LeaveNetworkSession();
  hosting_ = false;
}

}  // namespace app
