#include "app/room_route.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/lobby_match.h"
#include "app/shell_net_session.h"
#include "online/network_dialog.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/room_layer.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "scene/scene_dlg.h"
#include "storefront/storefront.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds on the waits outside the frame loop beyond the tasks' own time-outs.
constexpr int64_t kSessionMs = 60000;
// The room's search text, as the network menu's rooms carry one.
constexpr const char* kRoomText = "room";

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
  const bool ok = options_.host_slots > 0 ? Host() : Join();
  if (!ok) failed_ = true;
  return ok;
}

bool RoomRun::Host() {
  const int32_t slots = options_.host_slots;
  online::IntAttributes ints;
  tasks_.StartHostFlow(online::PlayerMatchPublication(slots, ints, kRoomText, online::RoomGlobals()));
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
  services_.room_host().SetPublication(ints, kRoomText, {});
  if (!services_.room().OpenAsOwner(slots)) {
    std::fprintf(stderr, "--room-host: the room of lobby %" PRIu64 " does not open\n", lobby);
    return false;
  }
  opened_ = true;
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
}

bool RoomRun::AfterFrame() {
  if (!opened_) return false;
  tasks_.UpdateFrame();
  tasks_.NetMemberTask_Update();
  SayRoom();
  if (services_.room().phase() == online::kRoomPhaseFailed) {
    failed_ = true;
    return false;
  }
  return options_.frames == 0 || ++frames_ < options_.frames;
}

void RoomRun::Finish() {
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
