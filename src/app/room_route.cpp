#include "app/room_route.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/lobby_match.h"
#include "app/menu_online_battle.h"
#include "app/shell_net_session.h"
#include "battle/base/state_checksum.h"
#include "battle/net_battle_start.h"
#include "core/battle_setting.h"
#include "input/pad_input.h"
#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_room_list.h"
#include "online/network_dialog.h"
#include "online/network_layer.h"
#include "online/net_receive_control.h"
#include "online/network_services.h"
#include "online/online_standing.h"
#include "online/online_layer.h"
#include "online/room_launch.h"
#include "online/room_layer.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_step.h"
#include "scene/update_scene.h"
#include "storefront/storefront.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds on the waits outside the frame loop beyond the tasks' own time-outs.
constexpr int64_t kSessionMs = 60000;
// The room's search text, as the network menu's rooms carry one.
constexpr const char* kRoomText = "room";
// The create menu's members row (two members at its first value).
constexpr int32_t kCreateMembersRow = 3;
// After the last battle: a guest stays this long before it leaves; the
// owner until the others have gone, at most this long.
constexpr int32_t kGuestStayFrames = 60;
constexpr int32_t kOwnerStayFrames = 1800;
constexpr int32_t kMaxRoomBattles = 99;
constexpr int32_t kRuleMax[3] = {10, 4, 8};

// While the room screen is up the scenes under it get no pads: the run's
// game sits at its title under the room, and a press meant for the room
// would take it through the menus, whose choices the next battle reads.
constexpr int32_t kRoomScreenInputLock = 50;
// The room menu's questions read the pads above the screen, which then
// sees none; they draw over the menu.
constexpr int32_t kRoomDialogInputLock = 60;
constexpr int32_t kRoomDialogLayer = 1200;
// The dialog table's first message line.
constexpr int32_t kDialogLineColumn = 3;

// The room screen's input: every pad read above the lock.
// The room screen's buttons beyond the menu pad's: the menu (start), the
// chat and the log, as the network menu's room reads them.
struct RoomScreenButtons {
  bool menu = false;
  bool chat = false;
  bool log = false;
};

scene::MenuInput ReadRoomScreenInput(RoomScreenButtons* buttons) {
  scene::MenuInput frame;
  *buttons = RoomScreenButtons();
  const scene::MenuPad rest;
  for (int32_t pad = 0; pad < scene::kMenuPads; ++pad) {
    input::CPadSnapshot s;
    s.ReadPad(pad, kRoomScreenInputLock);
    scene::MenuPad& p = frame.pad[pad];
    p.direction = input::DirByte(s.dir, 0);
    p.entered = input::DirByte(s.dir, 1);
    p.decide = s.IsDecidePushed(1);
    p.cancel = s.IsCancelPushed(1);
    buttons->menu = buttons->menu || s.TestStartButton(1);
    buttons->chat = buttons->chat || (s.buttons[netmenu::RoomListProcess::kChatButton] & input::kPadPushed) != 0;
    buttons->log = buttons->log || (s.buttons[netmenu::RoomListProcess::kLogButton] & input::kPadPushed) != 0;
    if (frame.all.direction == rest.direction) frame.all.direction = p.direction;
    if (frame.all.entered == rest.entered) frame.all.entered = p.entered;
    frame.all.decide = frame.all.decide || p.decide;
    frame.all.cancel = frame.all.cancel || p.cancel;
  }
  return frame;
}

int32_t PositionOf(const std::vector<uint16_t>& order, uint16_t slot) {
  for (size_t k = 0; k < order.size(); ++k) {
    if (order[k] == slot) return static_cast<int32_t>(k);
  }
  return -1;
}

const char* WinnerText(int32_t winner) { return winner == 0 ? "1P" : winner == 1 ? "2P" : "none"; }

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

std::string OrderText(const std::vector<uint16_t>& order) {
  std::string text;
  for (const uint16_t s : order) {
    if (!text.empty()) text += ',';
    text += std::to_string(s);
  }
  return text.empty() ? "-" : text;
}

}  // namespace

bool ParseRoomSlots(const std::string& text, int32_t* out, std::string* error) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 2 || v > online::kRoomSlots) {
    *error = "--room-host wants a slot count from 2 to " + std::to_string(online::kRoomSlots) + " (not \"" + text +
             "\")";
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

bool ParseRoomLobby(const std::string& text, uint64_t* out, std::string* error) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || text[0] == '-' || *end != '\0' || !storefront::IsLobbyIdValue(v)) {
    *error = "--room-join wants a room's lobby id (not \"" + text + "\")";
    return false;
  }
  *out = v;
  return true;
}

bool ParseRoomBattles(const std::string& text, int32_t* out, std::string* error) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 1 || v > kMaxRoomBattles) {
    *error = "--room-battles wants a count from 1 to " + std::to_string(kMaxRoomBattles) + " (not \"" + text + "\")";
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

bool ParseRoomRules(const std::string& text, int32_t (&out)[3], std::string* error) {
  int32_t v[3] = {};
  const char* p = text.c_str();
  bool ok = !text.empty();
  for (int32_t k = 0; k < 3 && ok; ++k) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    ok = end != p && n >= 0 && n <= kRuleMax[k] && *end == (k < 2 ? ',' : '\0');
    v[k] = static_cast<int32_t>(n);
    p = end + (k < 2 ? 1 : 0);
  }
  if (!ok) {
    *error = "--room-rules wants a set length code 0..10, a rotation rule 0..4 and an idle limit code 0..8 (not \"" +
             text + "\")";
    return false;
  }
  for (int32_t k = 0; k < 3; ++k) out[k] = v[k];
  return true;
}

RoomRun::RoomRun(storefront::Client& client, online::NetworkServices& services, online::SessionTasks& tasks,
                 const RoomRunOptions& options)
    : client_(client), services_(services), tasks_(tasks), options_(options) {}

// One frame of the online flows while the frame loop waits, at its rate.
// False once the deadline has passed.
bool RoomRun::Tick(int64_t deadline_ms) {
  client_.RunCallbacks();
  StepNetSession();
  services_.UpdateNetworkConnection();
  tasks_.UpdateFrame();
  tasks_.NetMemberTask_Update();
  // A message that waits for an answer gets one: a run has no player at
  // the menu. What it said goes to stderr.
  scene::CSceneMessageDlg* window = services_.dialog().window();
  if (window != nullptr && window->kind == scene::kDlgOk && window->state == scene::kDlgOpen) {
    std::fprintf(stderr, "--room: network message %d answered\n", services_.dialog().current_message());
    window->Finish();
  }
  if (next_tick_us_ == 0) next_tick_us_ = NowUs();
  next_tick_us_ += 16667;
  const int64_t now = NowUs();
  if (next_tick_us_ > now) {
    std::this_thread::sleep_for(std::chrono::microseconds(next_tick_us_ - now));
  } else {
    next_tick_us_ = now;
  }
  return now / 1000 < deadline_ms;
}

bool RoomRun::Start() {
  if (!LobbyMatch_GoOnline(client_)) {
    failed_ = true;
    return false;
  }
  online_ = true;
  HoldScenePads(true);
  // The room carries this machine's fighter: the first the game has until
  // the player picks another on the room screen, in the owner's first
  // colour or a guest's second, so that the two sides of a battle can be
  // told apart.
  fighters_ = ShellMenuMatchFighters();
  if (fighters_.empty()) {
    std::fprintf(stderr, "--room: this game has no fighter to take into a room\n");
    failed_ = true;
    return false;
  }
  colour_ = options_.host_slots > 0 ? 0 : 1;
  online::VsSelectEntry selection;
  selection.Set(fighters_.front(), colour_, 0, -1, false, 0, 0);
  MarkShellRoomPick(&selection);
  services_.SetRoomSelection(selection);
  const bool ok = options_.host_slots > 0 ? Host() : Join();
  if (!ok) failed_ = true;
  return ok;
}

bool RoomRun::Host() {
  const int32_t slots = options_.host_slots;
  // Published as the create menu first offers a room of that many members
  // (its name the room's text): the menus' search finds it as theirs.
  int32_t values[netmenu::kRoomKeyValues] = {};
  for (int32_t r = 0; r < netmenu::kRoomKeyValues && r < netmenu::kCreateRows; ++r)
    values[r] = netmenu::CreateRowSpec(r).default_index;
  values[kCreateMembersRow] = slots - 2;
  online::NetVersionTable version;
  if (!version.Load()) {
    std::fprintf(stderr, "--room-host: %s cannot be read; the network version is 0\n", online::kNetVersionPath);
  }
  const online::SessionPublication room = netmenu::PlayerMatchRoom(values, kRoomText, "", 0, version.version());
  tasks_.StartHostFlow(room);
  const int64_t deadline = NowUs() / 1000 + kSessionMs;
  while (tasks_.UpdateFlow()) {
    if (!Tick(deadline)) {
      std::fprintf(stderr, "--room-host: the room was not made in %" PRId64 " seconds\n", kSessionMs / 1000);
      return false;
    }
  }
  if (tasks_.flow_state() != online::SessionTasks::kFlowSucceeded) {
    std::fprintf(stderr, "--room-host: the room was not made (step %d, code %d)\n", tasks_.failed_step(),
                 tasks_.failure_code());
    return false;
  }
  const uint64_t lobby = services_.network().layer().sessions().GetCurrentLobby();
  // The owner's attribute refresh publishes the room as it was made.
  services_.room_host().SetPublication(room.ints, room.text27, {});
  if (!services_.room().OpenAsOwner(slots)) {
    std::fprintf(stderr, "--room-host: the room of lobby %" PRIu64 " does not open\n", lobby);
    return false;
  }
  // The made room's settings: its set rules as asked, or as the create
  // menu first offers them.
  if (options_.rules_given) {
    settings_.words[netmenu::kRuleWordSetLength] = options_.rules[0];
    settings_.words[netmenu::kRuleWordRotation] = options_.rules[1];
    settings_.words[netmenu::kRuleWordIdle] = options_.rules[2];
    // What its watchers see is the create menu's first offer.
    online::CNetLobbyInfo first;
    netmenu::FillRuleWordsFromCreateDefaults(&first);
    settings_.words[netmenu::kRuleWordWatch] = first.words[netmenu::kRuleWordWatch];
  } else {
    netmenu::FillRuleWordsFromCreateDefaults(&settings_);
  }
  opened_ = true;
  OpenScreen();
  std::printf("--room: hosting room %" PRIu64 " of %d slots\n", lobby, slots);
  std::fflush(stdout);
  return true;
}

bool RoomRun::Join() {
  tasks_.SetJoinTarget(std::to_string(options_.join));
  tasks_.StartJoinFlow(online::SessionTasks::kJoinDirect);
  const int64_t deadline = NowUs() / 1000 + kSessionMs;
  while (tasks_.UpdateFlow()) {
    if (!Tick(deadline)) {
      std::fprintf(stderr, "--room-join: room %" PRIu64 " was not joined in %" PRId64 " seconds\n", options_.join,
                   kSessionMs / 1000);
      return false;
    }
  }
  if (tasks_.flow_state() != online::SessionTasks::kFlowSucceeded) {
    std::fprintf(stderr, "--room-join: room %" PRIu64 " was not joined (step %d, code %d)\n", options_.join,
                 tasks_.failed_step(), tasks_.failure_code());
    return false;
  }
  online::SteamSessionManager& sessions = services_.network().layer().sessions();
  const uint64_t owner = sessions.LobbyGetOwnerId(options_.join);
  const int32_t slots = client_.lobbies().GetLobbyMemberLimit(options_.join);
  if (owner == 0 || slots < 2 || slots > online::kRoomSlots) {
    std::fprintf(stderr, "--room-join: room %" PRIu64 " names no owner or no slot count (%d)\n", options_.join,
                 slots);
    return false;
  }
  // The owner's slot is claimed for its session record: wait for it.
  online::SessionMemberTable& members = services_.network().session().table();
  while (members.FindById(owner) < 0) {
    if (!Tick(deadline)) {
      std::fprintf(stderr, "--room-join: the owner of room %" PRIu64 " never came into the session\n", options_.join);
      return false;
    }
  }
  if (!services_.room().JoinAsGuest(owner, slots)) {
    std::fprintf(stderr, "--room-join: room %" PRIu64 " cannot be asked for a slot\n", options_.join);
    return false;
  }
  opened_ = true;
  OpenScreen();
  std::printf("--room: joining room %" PRIu64 " of %d slots, owner %016" PRIx64 "\n", options_.join, slots, owner);
  std::fflush(stdout);
  return true;
}

void RoomRun::SayRoom() {
  const online::RoomLayer& room = services_.room();
  const int32_t phase = room.phase();
  if (phase != said_phase_) {
    said_phase_ = phase;
    if (phase == online::kRoomPhaseFailed) {
      std::printf("--room: phase %d, error %d\n", phase, room.error_code());
    } else {
      std::printf("--room: phase %d\n", phase);
    }
    std::fflush(stdout);
  }
  if (phase != online::kRoomPhaseIdle) return;
  const std::vector<uint16_t> order = room.member_order();
  if (order == said_order_) return;
  said_order_ = order;
  std::printf("--room: in the room in slot %u, owner slot %u, order %s\n", room.local_index(), room.owner_index(),
              OrderText(order).c_str());
  std::fflush(stdout);
  // A scripted member waits on who is in (the scene log's line).
  NoteShellRoomState(ShellNetEvent::kRoomMembers, static_cast<int32_t>(order.size()));
}

void RoomRun::OpenScreen() {
  online::NetworkServices& services = services_;
  link_ = std::make_unique<netmenu::LayerRoomLink>(
      services.room(), [&services](online::VsSelectEntry pick) {
            MarkShellRoomPick(&pick);
            services.SetRoomSelection(pick);
          },
      nullptr, [this, &services] {
        return OpenRoomVersusSelect(services, [this](int32_t seat) {
          std::printf("--room: battle %d's versus select opens, seat %d\n", battles_done_ + 1, static_cast<int>(seat));
          std::fflush(stdout);
        });
      });
  screen_ = std::make_unique<netmenu::RoomScreen>(*link_, nullptr, [](const std::string& line) {
    std::printf("--room: %s\n", line.c_str());
    std::fflush(stdout);
  });
  dialogs_ = std::make_unique<netmenu::SharedRoomDialogs>(services.dialog(), kRoomDialogLayer, kRoomDialogInputLock);
  screen_->EnableExtraMenu(*dialogs_, nullptr);
  screen_->Start(fighters_, fighters_.front(), colour_, settings_);
  HoldScenePads(true);
}

void RoomRun::HoldScenePads(bool on) {
  if (on == scene_pads_held_) return;
  scene_pads_held_ = on;
  if (on) {
    input::PushInputLock(kRoomScreenInputLock);
  } else {
    input::PopInputLock(kRoomScreenInputLock);
  }
}

void RoomRun::StepBattles() {
  if (battle_seat_ != -2) {
    const MenuOnlineBattle::Phase phase = ShellMenuBattle().phase();
    if (phase == MenuOnlineBattle::kRoomOver || phase == MenuOnlineBattle::kIdle) BattleOver();
    return;
  }
  if (screen_ == nullptr) return;
  // A run that has played its battles takes no more input: nobody is made
  // ready for another.
  const bool more = options_.battles == 0 || battles_done_ < options_.battles;
  RoomScreenButtons buttons;
  scene::MenuInput input = ReadRoomScreenInput(&buttons);
  // A made room's battles are played once it is full: until it has held
  // all its slots the owner's decide makes nobody ready (a guest that
  // joins late, on a loaded machine, would find the battles begun
  // without it).
  if (options_.host_slots > 0 && options_.battles > 0 && !been_full_) {
    been_full_ = static_cast<int32_t>(services_.room().member_order().size()) >= options_.host_slots;
    if (!been_full_) {
      input.all.decide = false;
      for (scene::MenuPad& pad : input.pad) pad.decide = false;
    }
  }
  // The versus select's pads are the select's own.
  const bool take = more && !selecting_;
  screen_->Step(take ? input : scene::MenuInput(), take && buttons.menu, take && buttons.chat, take && buttons.log);
  if (screen_->TakeSelectDue()) {
    // The pads are the select's until the room's battle.
    selecting_ = true;
    HoldScenePads(false);
    scene::ApplySceneChange(RoomVersusSelectScene());
  }
  if (screen_->TakeBattleDue()) {
    HoldScenePads(false);
    LaunchBattle();
  }
}

namespace {

// The pick of the player on side 0 or 1 of the member order as the room
// holds it: the others' records are the room's, this machine's own is the
// one it announced.
online::VsSelectEntry SeatPick(online::NetworkServices& services, const std::vector<uint16_t>& order, int32_t side) {
  online::RoomLayer& room = services.room();
  return order[static_cast<size_t>(side)] == room.local_index() ? services.room_selection()
                                                                  : room.selection(order[static_cast<size_t>(side)]);
}

}  // namespace

bool OpenRoomVersusSelect(online::NetworkServices& services, const std::function<void(int32_t seat)>& opening) {
  online::RoomLayer& room = services.room();
  const std::vector<uint16_t> order = room.member_order();
  const int32_t seat = PositionOf(order, room.local_index());
  if (seat != 0 && seat != 1) return false;
  if (order.size() < 2 || order[0] >= online::kRoomSlots || order[1] >= online::kRoomSlots) return false;
  // Each cursor starts on the fighter its player brought into the room.
  online::SelectPick start[2];
  for (int32_t side = 0; side < 2; ++side) {
    const online::VsSelectEntry e = SeatPick(services, order, side);
    start[side] = online::SelectPick{e.chara, e.colour, 0};
  }
  if (opening) opening(seat);
  return ShareShellRoomSelect(room, seat, start);
}

scene::SceneChange RoomVersusSelectScene() {
  core::g_BtlSetting.SetGameMode(1);
  return scene::SceneChange::Enter(scene::scene_no::kCharaSelect);
}

bool MakeRoomBattlePlan(online::NetworkServices& services, online::NetplayStarterSet& starters,
                        RoomBattlePlan* plan) {
  online::RoomLayer& room = services.room();
  const std::vector<uint16_t> order = room.member_order();
  const int32_t position = PositionOf(order, room.local_index());
  plan->seat = position == 0 || position == 1 ? position : -1;
  const bool seated = order.size() >= 2 && order[0] < online::kRoomSlots && order[1] < online::kRoomSlots;
  if (seated) {
    plan->peer = room.slot(order[plan->seat == 0 ? 1 : 0]).id;
    // The players' picks on the versus select, once both are final in the
    // room's record, which every member holds alike; else the picks they
    // brought into the room.
    online::SelectPick agreed[2];
    const bool picked = room.AgreedVsPicks(agreed);
    for (int32_t side = 0; side < 2; ++side) {
      const online::VsSelectEntry e = SeatPick(services, order, side);
      plan->picks[side].chara = picked ? agreed[side].chara : e.chara;
      plan->picks[side].colour = picked ? agreed[side].color : e.colour;
      // Whether the computer plays the side travels with the pick: every
      // machine builds the same battle from it, the watchers too.
      plan->picks[side].cpu = e.choice_flag != 0;
    }
    if (plan->seat == 0) plan->watchers = static_cast<int32_t>(order.size()) - 2;
    // The players as the room keeps them, for the battle's replay: this
    // machine's own ratio test from its record, the other's from what it
    // sent the room.
    for (int32_t side = 0; side < 2; ++side) {
      plan->ids[side] = room.slot(order[side]).id;
      plan->over_ratio[side] = side == plan->seat ? ShellStanding().own().IsOverRatio()
                                                  : room.member_info(order[side]).over_ratio != 0;
    }
  }
  plan->lobby = services.network().layer().sessions().GetCurrentLobby();
  // The owner's settings came with the admission; the owner has its own.
  plan->watch_mode = room.room_settings().words[online::kRoomRuleWordWatch];
  plan->start = [&services, &starters](const battle::NetBattleStartOptions& options) {
    return online::LaunchRoomBattle(services.room(), &services.network().session().table(), starters, 0,
                                    [&options](battle::RollbackSessionConfig* config) {
                                      return battle::StartNetplaySession(config, options);
                                    });
  };
  return seated;
}

void ReportRoomBattle(online::RoomLayer& room, int32_t seat, bool played_out, int32_t winner) {
  if (seat == 0) {
    room.SendBattleResult(played_out ? winner : -1);
    room.SendMatchSetupRequest();
  }
  room.ReturnToRoomAfterBattle(2);
}

void RoomRun::LaunchBattle() {
  selecting_ = false;
  RoomBattlePlan plan;
  const bool seated = MakeRoomBattlePlan(services_, starters_, &plan);
  battle_seat_ = plan.seat;
  scene::SceneChange change;
  if (!seated || !ShellMenuBattle().PrepareRoom(plan, &change)) {
    std::fprintf(stderr, "--room: battle %d cannot be made here\n", battles_done_ + 1);
    BattleOver();
    return;
  }
  std::printf("--room: battle %d begins, seat %d\n", battles_done_ + 1, plan.seat);
  std::fflush(stdout);
  scene::ApplySceneChange(change);
}

// Player 1 reports the result to the owner and asks for the next set-up;
// every member goes back to the room.
void RoomRun::BattleOver() {
  const MenuOnlineBattle& battle = ShellMenuBattle();
  const bool played_out = battle.outcome() == 1;
  const int32_t winner = played_out ? battle.winner() : -1;
  ++battles_done_;
  ReportRoomBattle(services_.room(), battle_seat_, played_out, winner);
  std::printf("--room: battle %d over (%s): frame %d, winner %s, checksum %s\n", battles_done_,
              played_out ? "played out" : "broken off", battle.final_frame(), WinnerText(winner),
              battle::FormatChecksum(battle.final_checksum()).c_str());
  std::fflush(stdout);
  battle_seat_ = -2;
  after_frames_ = 0;
  if (screen_) {
    screen_->Resume();
    HoldScenePads(true);
  }
}

void RoomRun::SaySets() {
  const online::RoomLayer& room = services_.room();
  // The last set that ended, as its end left it: the live counts may be
  // the next set's already on the owner (it turns the seats once all are
  // back) and not yet on a member.
  const online::RoomSetScore set = room.last_set();
  for (int32_t s = 0; s < room.slot_count(); ++s) {
    if (room.link_state(s) == online::kRoomMemberFree) continue;
    std::printf("--room: set %d, slot %d: set battles %d, set wins %d, set losses %d\n", set.number, s,
                set.battles[s], set.wins[s], set.losses[s]);
  }
  // A report takes the players listed with it: the list and the reports
  // made from it say together who was met.
  const online::RecentPlayers& recent = room.recent_players();
  std::printf("--room: recent players %d, reports %d\n", recent.count(), recent.reports());
  std::fflush(stdout);
}

bool RoomRun::Done() {
  if (options_.battles == 0 || battles_done_ < options_.battles || battle_seat_ != -2) return false;
  const online::RoomLayer& room = services_.room();
  if (room.phase() != online::kRoomPhaseIdle) return false;
  if (!said_sets_) {
    said_sets_ = true;
    SaySets();
  }
  ++after_frames_;
  if (options_.host_slots == 0) return after_frames_ >= kGuestStayFrames;
  return room.member_order().size() <= 1 || after_frames_ >= kOwnerStayFrames;
}

bool RoomRun::AfterFrame() {
  if (!opened_) return false;
  tasks_.UpdateFrame();
  tasks_.NetMemberTask_Update();
  SayRoom();
  if (services_.room().phase() == online::kRoomPhaseFailed) {
    // Taken out by the owner: the room is over for this member, which
    // is no failure of the run.
    if (services_.room().error_code() == online::kRoomErrorRemoved) {
      std::printf("--room: taken out of the room by its owner: %s\n",
                  services_.dialog().message_text(netmenu::kRoomMessageRemoved, kDialogLineColumn).c_str());
      std::fflush(stdout);
      return false;
    }
    failed_ = true;
    return false;
  }
  StepBattles();
  if (screen_ && screen_->TakeLeaveAsked()) {
    std::printf("--room: leaving the room at the player's word\n");
    std::fflush(stdout);
    return false;
  }
  if (options_.battles > 0 && Done()) return false;
  return options_.frames == 0 || ++frames_ < options_.frames;
}

void RoomRun::Finish() {
  // A battle the run held is let go with it.
  ShellMenuBattle().ReleaseRoom();
  if (screen_) screen_->Leave();
  HoldScenePads(false);
  if (!online_) return;
  if (opened_) {
    // What the room heard and what it refused, for whoever reads the run.
    const online::RoomCounters c = services_.room().counters();
    std::printf("--room: messages %d, malformed %d, wrong sender %d, other types %d, join packets refused %d\n",
                c.messages, c.malformed, c.wrong_sender, c.dropped_types, c.join_dropped);
    std::fflush(stdout);
    services_.room().ResetRoomState();
    tasks_.LeaveNetworkSession();
    const int64_t deadline = NowUs() / 1000 + 10000;
    while (tasks_.IsNetworkTaskBusy() && Tick(deadline)) {
    }
  }
  LobbyMatch_GoOffline(client_);
  online_ = opened_ = false;
}

}  // namespace app
