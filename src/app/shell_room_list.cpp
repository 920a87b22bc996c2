/*
 * Runs the network menu's room work as one task at a time. A Start method records what the task
 * needs and sets task_, StepTask moves it on with each call and returns true while it is still
 * running, and Done stores the result and puts task_ back to kNone. Making a room ends in
 * OpenAsOwner; a join waits for the owner to appear in the session table, asks for a slot and then
 * waits for the room's phase. A battle's lobby skips the join flow and enters that path at the
 * owner wait, or opens at once for its owner. The steps share lobby_, owner_, slots_ and frames_,
 * so frames_ goes back to 0 before each counted wait.
 */
#include "app/shell_room_list.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/menu_online_battle.h"
#include "app/room_route.h"
#include "app/shell_net_session.h"
#include "online/game_session_requests.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_player_record.h"
#include "online/online_standing.h"
#include "online/online_layer.h"
#include "online/room_finder.h"
#include "online/room_layer.h"
#include "online/room_list.h"
#include "online/services_room_host.h"
#include "online/session_manager.h"
#include "online/session_members.h"
#include "online/session_tasks.h"
#include "replay/replay_keep.h"
#include "storefront/storefront.h"

namespace app {

namespace {

// The room's name from its room information (an empty text without one).
std::string RoomNameOf(const online::SessionEntry& e) {
  if (!e.has_custom[0]) return std::string();
  online::RoomGlobals g;
  // The stored length is signed and separate from the buffer, so it is bounded on both sides: a
  // length of -1 reads 0 bytes, and one larger than the buffer reads just the buffer.
  const size_t n = std::min(e.custom[0].size(), static_cast<size_t>(std::max(e.custom_length[0], 0)));
  if (!online::RoomInfo_ReadBlob(e.custom[0].data(), n, &g)) return std::string();
  // The text may fill its array with no terminator, so strnlen ends the name at the array's size
  // at the latest.
  return std::string(reinterpret_cast<const char*>(g.text), strnlen(reinterpret_cast<const char*>(g.text),
                                                                     sizeof g.text));
}

// The list's ping (the estimate less its allowance, in microseconds) in
// whole milliseconds, at least 1; 0 not measured, -1 failed.
int32_t PingMsOf(int32_t ping) {
  // Zero and negative values are states and pass through as they are. A measured 45900 becomes 45,
  // while 400 would divide down to 0 and read as not measured, so it is raised to 1.
  if (ping <= 0) return ping;
  return std::max(ping / 1000, 1);
}

}  // namespace

// The callbacks given to screen_link_ hold the services by reference, so the services must outlive
// this link.
ShellRoomListLink::ShellRoomListLink(storefront::Client& client, online::NetworkServices& services,
                                     online::SessionTasks& tasks, online::RoomFinder& finder, int32_t version)
    : client_(client),
      services_(services),
      tasks_(tasks),
      finder_(finder),
      version_(version),
      screen_link_(
          services.room(),
          [&services](online::VsSelectEntry pick) {
            // The pick arrives by value: the mark goes on this copy, which is then handed to the
            // services, so marking has to come first.
            MarkShellRoomPick(&pick);
            services.SetRoomSelection(pick);
          },
          nullptr,
          // The same versus select a room run opens: the menu leaves for
          // it once the room's screen says so.
          [&services] {
            return OpenRoomVersusSelect(services, [](int32_t seat) {
              std::printf("network menu: the room's versus select opens, seat %d\n", static_cast<int>(seat));
              std::fflush(stdout);
            });
          }) {}

// The colour here must agree with the one AnnounceSelection sends, or the screen would open on
// another colour than the room was told. With no fighters the result is false, though the fields
// have been filled in by then.
bool ShellRoomListLink::ScreenStart(bool owner, netmenu::RoomScreenStart* out) {
  out->fighters = ShellMenuMatchFighters();
  out->first_pick = ShellMenuMatchPick().chara;
  // As announced on the way in: the owner's first colour, a guest's second.
  out->colour = owner ? 0 : 1;
  return !out->fighters.empty();
}

bool ShellRoomListLink::AnnounceSelection(bool owner) {
  // The owner in its first colour, a guest in its second, so that the two
  // sides of a battle can be told apart until the room's own screen lets
  // the players choose.
  const MenuMatchPick pick = ShellMenuMatchPick();
  // A negative fighter number means there is none to announce. Nothing has been sent at this
  // point, and the Start methods end their task on this false before any flow or room request
  // begins.
  if (pick.chara < 0) {
    std::fprintf(stderr, "network menu: this game has no fighter to take into a room\n");
    return false;
  }
  online::VsSelectEntry selection;
  selection.Set(pick.chara, owner ? 0 : 1, 0, -1, false, 0, 0);
  MarkShellRoomPick(&selection);
  services_.SetRoomSelection(selection);
  return true;
}

// Ends the task under way, with 0 for success. It leaves in_room_ and lobby_ alone, so a caller
// sets in_room_ itself before a successful end; a caller inside StepTask must also return false
// right after it.
void ShellRoomListLink::Done(int32_t result) {
  result_ = result;
  task_ = kNone;
}

void ShellRoomListLink::StartCreate(const online::SessionPublication& room, int32_t slots) {
  result_ = 0;
  slots_ = slots;
  // The flow takes many steps and the publication is needed again once it has succeeded, so the
  // attributes, the text and the slot count are kept here for the kMaking step.
  ints_ = room.ints;
  text_ = room.text27;
  in_room_ = false;
  if (!AnnounceSelection(true)) {
    Done(online::kTaskCannotStart);
    return;
  }
  tasks_.StartHostFlow(room);
  task_ = kMaking;
}

void ShellRoomListLink::StartSearch(const online::MatchSearchConditions& conditions) {
  result_ = 0;
  finder_.conditions() = conditions;
  // A fresh search: the wait a screen's last search left does not hold the
  // player back.
  finder_.search().Reset(true);
  finder_.search().Request(1);
  task_ = kSearching;
}

void ShellRoomListLink::StartJoin(int32_t index) {
  result_ = 0;
  in_room_ = false;
  // The target is set first: if the finder refuses the index, the || stops there and the player's
  // selection is not announced for a room that will not be joined.
  if (!finder_.SetJoinTarget(index) || !AnnounceSelection(false)) {
    Done(online::kTaskCannotStart);
    return;
  }
  tasks_.StartJoinFlow(online::SessionTasks::kJoinDirect);
  task_ = kJoining;
}

void ShellRoomListLink::StartPendingJoin() {
  result_ = 0;
  in_room_ = false;
  // Checked before the stored lobby id is taken, so a game without a fighter ends here with the
  // pending join still in place.
  if (!AnnounceSelection(false)) {
    Done(online::kTaskCannotStart);
    return;
  }
  // Taking the stored id clears the pending join: the menus stop giving
  // way to it.
  tasks_.lobby_connect().Start(1);
  tasks_.StartJoinFlow(online::SessionTasks::kJoinByPlayerSession);
  task_ = kJoining;
}

void ShellRoomListLink::DropPendingJoin() { services_.network().layer().sessions().ClearConnectLobbyPending(); }

// Fills out for the two players of the last battle, or returns false with out untouched when no
// valid battle is recorded, the local side is neither 0 nor 1, or the lobby is gone.
bool ShellRoomListLink::BattlePlayers(netmenu::BattleRoomPlayers* out) {
  const MenuOnlineBattle::FoughtPlayers& fought = ShellMenuBattle().last_players();
  if (!fought.valid || (fought.local_side != 0 && fought.local_side != 1)) return false;
  online::SteamSessionManager& sessions = services_.network().layer().sessions();
  const uint64_t lobby = sessions.GetCurrentLobby();
  if (lobby == 0) {
    std::fprintf(stderr, "network menu: the battle's lobby is gone; no room of its players\n");
    return false;
  }
  *out = netmenu::BattleRoomPlayers{};
  out->local_side = fought.local_side;
  out->owner = sessions.LobbyGetOwnerId(lobby) == client_.UserId();
  out->match_kind = 1;
  out->secondary_kind = fought.rank ? 1 : 0;
  online::OnlineStanding& standing = ShellStanding();
  for (int32_t s = 0; s < 2; ++s) {
    netmenu::BattleRoomPlayer& p = out->players[s];
    // The local player's record comes from own(), the other from that side's record: with
    // local_side 1, player 0 is read from side(0) and player 1 from own().
    const online::OnlinePlayerRecord& record = s == fought.local_side ? standing.own() : standing.side(s);
    p.id = fought.ids[s];
    p.chara = fought.picks[s].chara;
    p.value_word = fought.picks[s].colour;
    p.counter_a = static_cast<int64_t>(record.disconnect_count);
    p.counter_b = static_cast<int64_t>(record.match_count);
    // The first entry's level is not asked yet: every player is of level 0.
    p.level = Level();
  }
  return true;
}

// Both players are already in the lobby, so no session flow is started. The owner's part finishes
// within this call: task_ is kNone on return, the next StepTask gives false and TaskResult gives
// 0. The guest's part goes on in StepTask.
void ShellRoomListLink::StartBattleRoom(const netmenu::BattleRoom& room) {
  result_ = 0;
  in_room_ = false;
  online::SteamSessionManager& sessions = services_.network().layer().sessions();
  lobby_ = sessions.GetCurrentLobby();
  slots_ = client_.lobbies().GetLobbyMemberLimit(lobby_);
  // The announcement stands last in the chain, so it is made just for a lobby that exists and has
  // between 2 and kRoomSlots places.
  if (lobby_ == 0 || slots_ < 2 || slots_ > online::kRoomSlots || !AnnounceSelection(room.owner)) {
    std::fprintf(stderr, "network menu: the battle's lobby %" PRIu64 " holds no room (%d slots)\n", lobby_, slots_);
    Done(kRoomRefused);
    return;
  }
  if (room.owner) {
    if (!services_.room().OpenAsOwner(slots_)) {
      std::fprintf(stderr, "network menu: the room of lobby %" PRIu64 " does not open\n", lobby_);
      Done(kRoomRefused);
      return;
    }
    in_room_ = true;
    std::printf("network menu: hosting the battle's room %" PRIu64 " of %d slots\n", lobby_, slots_);
    std::fflush(stdout);
    Done(0);
    return;
  }
  // The guest takes the owner's id from the room it was handed, where a picked room's join asks
  // the lobby for it; from kAwaitingOwner on the two run the same steps.
  owner_ = room.info.owner.id;
  frames_ = 0;
  task_ = kAwaitingOwner;
}

// Moves the task on by at most one state for each call. True asks for another call; false means no
// task is left, and TaskResult then holds how the last one ended. The waits count calls, so
// calling it more than once a frame would shorten them.
bool ShellRoomListLink::StepTask() {
  switch (task_) {
    case kSearching: {
      online::RoomSearchTask& search = finder_.search();
      if (search.Step()) return true;
      if (search.result() != 0) {
        Done(search.result());
        return false;
      }
      // The list decides which rooms show and measures each one's ping;
      // the rows are read once it has been round them. The player's own
      // room may be among those found (one its account made from another
      // machine): it is never listed.
      SayFound();
      finder_.rooms().Reset(online::CNetworkRoomList::kListPlayerMatch);
      frames_ = 0;
      task_ = kListing;
      return true;
    }
    case kListing: {
      const online::CNetworkRoomList& list = finder_.rooms();
      const int32_t pass = list.pass_state();
      // A pass that is waiting or done has been round the rooms, and one with no rooms has nothing
      // to measure, so each of the three lets the list be read.
      const bool measured = pass == online::CNetworkRoomList::kPassWaiting ||
                            pass == online::CNetworkRoomList::kPassDone || pass == online::CNetworkRoomList::kPassNoRooms;
      // The counter moves just while pings are outstanding and the list has not given up. The
      // first 899 such calls keep waiting and the 900th falls through; running out of time still
      // ends the search with 0, not as a failure.
      if (!measured && list.display_state() != online::CNetworkRoomList::kDisplayGaveUp && ++frames_ < kPingWaitFrames)
        return true;
      Done(0);
      return false;
    }
    case kMaking: {
      if (tasks_.UpdateFlow()) return true;
      if (tasks_.flow_state() != online::SessionTasks::kFlowSucceeded) {
        std::fprintf(stderr, "network menu: the room was not made (step %d, code %d)\n", tasks_.failed_step(),
                     tasks_.failure_code());
        // A result of 0 stands for success, so a flow that failed without a code of its own is
        // reported as kTaskCannotStart.
        Done(tasks_.failure_code() != 0 ? tasks_.failure_code() : online::kTaskCannotStart);
        return false;
      }
      lobby_ = services_.network().layer().sessions().GetCurrentLobby();
      // The owner's attribute refresh publishes the room as it was made.
      services_.room_host().SetPublication(ints_, text_, {});
      if (!services_.room().OpenAsOwner(slots_)) {
        std::fprintf(stderr, "network menu: the room of lobby %" PRIu64 " does not open\n", lobby_);
        Done(kRoomRefused);
        return false;
      }
      // Set once the room has really opened. A failed opening above leaves it false, and Leave
      // then finds the lobby through the session manager instead.
      in_room_ = true;
      std::printf("network menu: hosting room %" PRIu64 " of %d slots\n", lobby_, slots_);
      std::fflush(stdout);
      Done(0);
      return false;
    }
    case kJoining: {
      if (tasks_.UpdateFlow()) return true;
      if (tasks_.flow_state() != online::SessionTasks::kFlowSucceeded) {
        std::fprintf(stderr, "network menu: the room was not joined (step %d, code %d)\n", tasks_.failed_step(),
                     tasks_.failure_code());
        Done(tasks_.failure_code() != 0 ? tasks_.failure_code() : online::kTaskCannotStart);
        return false;
      }
      online::SteamSessionManager& sessions = services_.network().layer().sessions();
      lobby_ = sessions.GetCurrentLobby();
      owner_ = sessions.LobbyGetOwnerId(lobby_);
      slots_ = client_.lobbies().GetLobbyMemberLimit(lobby_);
      // The owner's id is what the next step looks for in the session table and the slot count is
      // what the room is opened with, so the join stops here unless both are usable.
      if (owner_ == 0 || slots_ < 2 || slots_ > online::kRoomSlots) {
        std::fprintf(stderr, "network menu: room %" PRIu64 " names no owner or no slot count (%d)\n", lobby_, slots_);
        Done(kRoomRefused);
        return false;
      }
      frames_ = 0;
      task_ = kAwaitingOwner;
      return true;
    }
    case kAwaitingOwner:
      // The owner's slot is claimed for its session record: the room is
      // asked once the owner is in the session.
      if (services_.network().session().table().FindById(owner_) < 0) {
        // Waits up to kOwnerWaitFrames: 1799 calls without the owner go on waiting and the 1800th
        // refuses. In the call that finds the owner, the slot is asked for at once.
        if (++frames_ < kOwnerWaitFrames) return true;
        std::fprintf(stderr, "network menu: the owner of room %" PRIu64 " never came into the session\n", lobby_);
        Done(kRoomRefused);
        return false;
      }
      if (!services_.room().JoinAsGuest(owner_, slots_)) {
        Done(kRoomRefused);
        return false;
      }
      // Set before the room has answered, so a Leave during admission, or after a refusal, still
      // leaves the session. The counter restarts, which gives admission its own full wait.
      in_room_ = true;
      frames_ = 0;
      task_ = kAdmitting;
      return true;
    case kAdmitting: {
      const int32_t phase = services_.room().phase();
      // The idle phase means the room has taken the player in. It is tested ahead of the time
      // limit, so an admission that arrives on the last counted frame still succeeds.
      if (phase == online::kRoomPhaseIdle) {
        std::printf("network menu: in room %" PRIu64 " of %d slots, owner %016" PRIx64 "\n", lobby_, slots_, owner_);
        std::fflush(stdout);
        Done(0);
        return false;
      }
      if (phase == online::kRoomPhaseFailed || phase == online::kRoomPhaseLeft || ++frames_ >= kOwnerWaitFrames) {
        std::fprintf(stderr, "network menu: room %" PRIu64 " did not take us in (phase %d, error %d)\n", lobby_,
                     phase, services_.room().error_code());
        Done(kRoomRefused);
        return false;
      }
      return true;
    }
    default: return false;
  }
}

void ShellRoomListLink::SayFound() {
  online::CNetwork& network = services_.network();
  const uint64_t me = client_.UserId();
  const int32_t found = network.GetRoomSearchCount();
  int32_t own = 0;
  for (int32_t i = 0; i < found; ++i) {
    const online::SessionEntry* e = network.RoomList_GetSearchEntry(i);
    // The owner's id comes from the full owner record if there is one, else from the bare id, else
    // it is 0. Rooms uses the same order, so the rooms counted here are those it leaves out.
    if (e != nullptr && (e->has_owner ? e->owner.id : (e->has_owner_id ? e->owner_id : 0)) == me) ++own;
  }
  std::printf("network menu: the search found %d rooms, %d of them the player's own\n", static_cast<int>(found),
              static_cast<int>(own));
  std::fflush(stdout);
}

std::vector<netmenu::RoomListEntry> ShellRoomListLink::Rooms() {
  std::vector<netmenu::RoomListEntry> rooms;
  online::CNetwork& network = services_.network();
  const uint64_t me = client_.UserId();
  // The list's display order: the rooms that fit, as each became showable.
  const online::CNetworkRoomList& list = finder_.rooms();
  online::RoomListEntryView views[online::kRoomListRooms];
  const int32_t n = list.GetEntries(views);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = views[k].room;
    const online::SessionEntry* e = network.RoomList_GetSearchEntry(i);
    if (e == nullptr) continue;
    const uint64_t owner = e->has_owner ? e->owner.id : (e->has_owner_id ? e->owner_id : 0);
    if (owner == me) continue;
    netmenu::RoomListEntry room;
    // Keeps the search entry's number, not the row: if entries 0, 1 and 2 are shown in that order
    // and 1 is the player's own, the two rows carry 0 and 2.
    room.index = i;
    room.name = RoomNameOf(*e);
    room.owner = std::string(e->owner_name, strnlen(e->owner_name, sizeof e->owner_name));
    room.members = e->member_count;
    room.capacity = e->max_members;
    room.ping_ms = PingMsOf(list.PingOf(i));
    room.unavailable = views[k].unavailable != 0;
    rooms.push_back(room);
  }
  return rooms;
}

int32_t ShellRoomListLink::RoomPhase() { return services_.room().phase(); }

// Gives the room's error code just while the phase is failed; in other phases the answer is 0,
// whatever code the room holds.
int32_t ShellRoomListLink::RoomError() {
  return services_.room().phase() == online::kRoomPhaseFailed ? services_.room().error_code() : 0;
}

int32_t ShellRoomListLink::RoomMembers() { return static_cast<int32_t>(services_.room().member_order().size()); }

// True if either the store or the file took the replay. Both result lines go into said in either
// case, so it must not be null.
bool ShellRoomListLink::KeepBattleReplay(std::string* said) {
  // The battle is over and its online words are gone: its replay names the
  // match the battle kept from its hand-over.
  const replay::KeptMatch kept = replay::KeepRecordedMatch(ShellMenuBattle().replay_origin());
  *said = kept.store_line + "; " + kept.file_line;
  return kept.stored || kept.filed;
}

void ShellRoomListLink::WithdrawFromBattle() { services_.room().LeaveBattleFlow(); }

// The menus' room battle as it ended here (its outcome stays until the
// next battle is set up).
bool ShellRoomListLink::BattlePlayedOut() { return ShellMenuBattle().outcome() == 1; }

void ShellRoomListLink::ReturnAfterBrokenBattle() { services_.room().ReturnAfterBrokenBattle(); }

int32_t ShellRoomListLink::RoomNotice() { return services_.room().notice_kind(); }

void ShellRoomListLink::SetRoomNotice(int32_t kind) { services_.room().SetNotice(kind); }

void ShellRoomListLink::AnswerRoomNotice(int32_t answer) { services_.room().AnswerNotice(answer); }

void ShellRoomListLink::Leave() {
  // These tests need the task as it was, so task_ is cleared after them. A listing or a wait for
  // the owner has no flow to stop and just ends.
  if (task_ == kSearching) finder_.search().Cancel();
  if (task_ == kMaking || task_ == kJoining) tasks_.StopFlow();
  task_ = kNone;
  // Read before the reset below, which acts on the room whose phase is tested here. The lobby test
  // further down also catches a join that reached the lobby but never asked for a slot.
  const bool had_room = in_room_ || services_.room().phase() != online::kRoomPhaseNone;
  in_room_ = false;
  services_.room().ResetRoomState();
  if (had_room || services_.network().layer().sessions().GetCurrentLobby() != 0) {
    std::printf("network menu: leaving the room\n");
    std::fflush(stdout);
    tasks_.LeaveNetworkSession();
  }
}

// More than a query: each call also runs the member task's update, so after Leave it should be
// polled until it returns false.
bool ShellRoomListLink::Busy() {
  const bool leaving = tasks_.NetMemberTask_Update();
  return leaving || tasks_.IsNetworkTaskBusy();
}

}  // namespace app
