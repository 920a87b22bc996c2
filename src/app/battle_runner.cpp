#include "app/battle_runner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/process_state.h"
#include "app/command_line.h"
#include "app/frame_loop.h"
#include "app/linked_battle.h"
#include "app/lobby_match.h"
#include "app/menu_online_battle.h"
#include "app/net_menu_shell.h"
#include "app/room_route.h"
#include "app/shell_online.h"
#include "app/shell_steps.h"
#include "battle/battle.h"
#include "battle/battle_choices.h"
#include "battle/battle_intro.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_start.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/net_battle.h"
#include "battle/base/rand_state.h"
#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "battle/replay_seek.h"
#include "battle/data/stage_list.h"
#include "battle/base/state_checksum.h"
#include "battle_view/battle_pads.h"
#include "battle_view/battle_scene.h"
#include "battle_view/stage_view.h"
#include "core/data_faults.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "cpu/cpu_controller.h"
#include "gfx/screen_compose.h"
#include "online/game_session_requests.h"
#include "platform/file_system.h"
#include "rollback/p2p_backend.h"
#include "rollback/spectator_backend.h"
#include "rollback/sync_test_backend.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"
#include "scene/update_scene.h"
#include "select/battle_slot_list.h"
#include "select/fighter_load.h"
#include "storefront/peer_backends.h"
#include "storefront/call_wait.h"
#include "storefront/storefront.h"

using namespace selection;
using namespace scene;
using namespace battle;

namespace app {

namespace {

// The VS screen's place while the fighters load: the loading screen.
class LoadingScene : public SceneObject {
 public:
  int32_t Update() override {
    if (first) GetNowLoading().Start();
    first = false;
    GetNowLoading().Update();
    GetNowLoading().Draw();
    return 1;
  }
  bool first = true;
};

struct RunState {
  bool armed = false;
  bool loading = false;      // the fighter loader is at work behind the loading screen
  bool load_failed = false;  // a fighter did not load whole: the run ends without a battle
  bool started = false;
  // A scene-flow run that records the battles the menus start: no battle of
  // its own, nothing fed, the game goes on after each match.
  bool watching = false;
  bool watched_battle_on = false;
  // The stage and music the last watched battle started with.
  int32_t watched_stage = -1;
  int32_t watched_music = -1;
  int64_t frame_limit = 0;   // battle frames the run wants (0: none)
  std::unique_ptr<CFighterLoader> loader;
  // A --battle run's own battle, set up from the switches: what the battle
  // scene steps and the run reads its frames from.
  BattleSetup setup;
  std::shared_ptr<Battle> battle;
  // The VS screen's scene that the loading screen stands in for.
  SceneObject* previous_vs_screen = nullptr;
  BattleRunOptions options;
  battle::BattleInputs inputs;
  std::FILE* checksums = nullptr;
  // The first failed write of the checksum file (0: none failed).
  int checksums_error = 0;
  std::FILE* match_checksums = nullptr;
  int match_checksums_error = 0;
  // --record's replay could not be written.
  bool record_failed = false;
  // --replay's replay, read whole before the run starts.
  battle::ReplayHeader replay_header;
  battle::ReplayInputData replay_input;
  std::vector<uint8_t> image;  // the state image of the last frame
  size_t next_shot = 0;
  int64_t simulated_frames = 0;  // frames the battle was not held in
  size_t image_size = 0;         // bytes of `image` in use
  // The last simulated frame's checksum is not taken yet: no line asked for
  // it, and the summary takes it once the frames have ended.
  bool summary_checksum_due = false;
  // The battle may be held (its pause pressed by the input file, a replay's
  // own holds): a held frame changes the state the summary would read, so
  // each simulated frame's checksum is taken as it ends.
  bool may_hold = false;
  BattleRunSummary summary;
  bool session_started = false;
  bool session_failed = false;
  // Online runs.
  bool peer_lost = false;
  int64_t net_target = 0;          // battle frames the online run plays
  int64_t net_started_ms = 0;
  int64_t linger_from_ms = -1;     // when the final frame was confirmed
  bool net_finished = false;       // the online run reached its end (not left early)
  int32_t next_confirmed = 1;      // the next confirmed state to write
  bool desynced = false;           // the two sides' battles differ
  uint32_t spectators_gone = 0;    // spectator entries whose end was told, a bit each
  uint32_t spectators_seen = 0;    // spectator entries that ever connected
  std::unique_ptr<storefront::Client> client;
  // The client the online run's packets go through: its own (client) for
  // --netplay and --spectate, the game's signed-in one for --lobby.
  storefront::Client* net_client = nullptr;
  // --lobby: the lobby the two sides met in and the other side's account.
  uint64_t lobby_id = 0;
  uint64_t lobby_peer = 0;
  // --lobby: the watch on the lobby's member changes and chat, for as long
  // as the run is in it (0: none).
  storefront::SubscriptionId lobby_members_watch = 0;
  storefront::SubscriptionId lobby_chat_watch = 0;
  // --lobby: the online mode flow went online; the network session linked
  // the two sides and recorded the match's start.
  bool lobby_online = false;
  bool lobby_in_session = false;
  // --lobby without --battle: the match the meeting links is the network
  // menu's to fight; the meeting waits for the game's first frame.
  bool menu_lobby = false;
  // A room run: made on its first frame, stepped after every frame.
  bool room_run = false;
  bool room_pending = false;
  std::unique_ptr<RoomRun> room;
  bool menu_lobby_pending = false;
  // Frames the run has been back in the network menu after its battle.
  bool menu_lobby_watch = false;
  int32_t menu_frames = 0;
  // The path to it last said (kind, relay), so that each change is said once.
  int32_t said_path_kind = 0;
  int32_t said_relay = -1;
  // The path as last described: the other side may leave the lobby first at
  // the end, which takes the link (and its counts) along before this side
  // says what it carried.
  storefront::PeerPathInfo last_path;
  bool described = false;
  // The UDP links under the client (it owns them), for the report of the
  // strangers each turned away.
  std::vector<storefront::UdpPeerBackend*> udp_links;
  std::mt19937 net_random{1};
};

// Player ids of an online run: above every port, so that a spectator (its
// id is the port it watches through) has the smaller id and makes the
// connection, as the side with the smaller id always does.
constexpr uint64_t kNetRunPlayerId = 0x10000;
// Seconds an online run keeps polling once its last frame is confirmed, so
// that the other side gets the inputs it still needs.
constexpr int64_t kNetRunLingerMs = 3000;
// A host with spectators keeps polling longer: a spectator joins after the
// players and runs no faster than they do, so it can be a hundred frames
// behind when the host's last frame is confirmed, and the inputs it still
// needs leave the host only while the host polls.
constexpr int64_t kNetRunSpectatorLingerMs = 15000;
// Frames a spectator may have waiting before it stops keeping time: a
// couple come in each message on a slow link.
constexpr int32_t kSpectatorCatchUpFrames = 6;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool NetRun(const BattleRunOptions& o) { return o.netplay || o.spectate; }

std::mutex g_run_mutex;
RunState g_run;

bool ValidFighterName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t* out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // A digit above the limit would wrap the subtraction.
    if (digit > limit || v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *out = v;
  return true;
}

// A checksum file that lost a line is a failed run, however the battle
// went: said once, at the first loss found, and in the exit code.
void NoteChecksumsError(int error) {
  if (g_run.checksums_error != 0) return;
  g_run.checksums_error = error != 0 ? error : EIO;
  std::fprintf(stderr, "--checksums: %s: a line was lost (%s)\n", g_run.options.checksums_path.c_str(),
               std::strerror(g_run.checksums_error));
}

void WriteChecksumLine(int64_t frame, const char* sum) {
  if (g_run.checksums == nullptr) return;
  errno = 0;
  if (std::fprintf(g_run.checksums, "%" PRId64 " %s\n", frame, sum) < 0 || std::ferror(g_run.checksums) != 0)
    NoteChecksumsError(errno);
}

void WriteMatchChecksumLine(int64_t frame, uint64_t sum) {
  if (g_run.match_checksums == nullptr) return;
  errno = 0;
  if (std::fprintf(g_run.match_checksums, "%" PRId64 " %s\n", frame, battle::FormatChecksum(sum).c_str()) < 0 ||
      std::ferror(g_run.match_checksums) != 0) {
    if (g_run.match_checksums_error == 0) {
      g_run.match_checksums_error = errno != 0 ? errno : EIO;
      std::fprintf(stderr, "--match-checksums: %s: a line was lost (%s)\n", g_run.options.match_checksums_path.c_str(),
                   std::strerror(g_run.match_checksums_error));
    }
  }
}

void FlushChecksums() {
  if (g_run.checksums == nullptr) return;
  errno = 0;
  if (std::fflush(g_run.checksums) != 0) NoteChecksumsError(errno);
}

void RequestShotsFor(int64_t frame) {
  const std::vector<int64_t>& frames = g_run.options.screenshot_frames;
  while (g_run.next_shot < frames.size() && frames[g_run.next_shot] < frame) ++g_run.next_shot;
  if (g_run.next_shot < frames.size() && frames[g_run.next_shot] == frame) {
    char name[40];
    std::snprintf(name, sizeof name, "battle_%06" PRId64 ".bmp", frame);
    gfx::RequestScreenshotNamed(name);
    ++g_run.next_shot;
  }
}

// What an online run reports of each saved frame once it is confirmed.
ConfirmedFrames g_frames;

// The summary's checksum, and the state image it was taken from, of the
// battle as it is now.
void TakeSummaryChecksum() {
  if (g_run.image.empty()) g_run.image.resize(kBtlStateBufferSize);
  g_run.image_size = BtlState_SaveAndChecksum(false, g_run.image.data(), g_run.image.size(), &g_run.summary.checksum);
  g_run.summary_checksum_due = false;
}

void UpdateSummaryFromBattle() {
  // The battle the run steps, or the one the scene flow runs. The match's
  // winner once the finish sequence has handed the end of the match over;
  // none before (or after a drawn match).
  const BattleView view = g_run.battle ? g_run.battle->View() : BattleView(ShellBattle());
  for (int32_t side = 0; side < 2; ++side) g_run.summary.life[side] = view.Life(side);
  g_run.summary.winner = view.Winner();
}

// The level --cpu-level fixes is the run's, not the battle's: the battle's
// rules, which a replay carries, never hear of it. A recorded run keeps it
// in each computer side's first reserved word of the replay header, as the
// level plus one; 0 (the game's own replays) leaves the level to the
// battle's rules, as when the run fixed none.
void NoteFixedCpuLevel(ReplayHeader* header, int32_t level) {
  for (ReplayPlayerEntry& p : header->players) {
    p.reserved[0] = p.kind != 0 && level >= 0 ? static_cast<uint32_t>(level) + 1u : 0u;
  }
}

int32_t ReplayCpuSides(const ReplayHeader& header) {
  return (header.players[0].kind != 0 ? 1 : 0) | (header.players[1].kind != 0 ? 2 : 0);
}

// The level a replay's computer sides played at when the recording run
// fixed one (-1: the battle's rules chose it). A word above the highest
// level is not one this runner wrote, and fixes nothing.
int32_t ReplayFixedCpuLevel(const ReplayHeader& header) {
  for (const ReplayPlayerEntry& p : header.players) {
    if (p.kind != 0 && p.reserved[0] >= 1 && p.reserved[0] <= 5) return static_cast<int32_t>(p.reserved[0]) - 1;
  }
  return -1;
}

}  // namespace

bool ParseFighterPair(const std::string& text, std::string out[2], std::string* error) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
    *error = "--battle wants two fighters, as A,B (not \"" + text + "\")";
    return false;
  }
  const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
  for (const std::string& name : {a, b}) {
    if (!ValidFighterName(name)) {
      *error = "--battle: \"" + name + "\" is not a fighter's name (letters, digits, _ and -)";
      return false;
    }
  }
  out[0] = a;
  out[1] = b;
  return true;
}

bool ParseFrameList(const std::string& text, std::vector<int64_t>* out, std::string* error) {
  std::vector<int64_t> frames;
  size_t pos = 0;
  while (true) {
    const size_t comma = text.find(',', pos);
    const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    uint64_t v = 0;
    if (!ParseUnsigned(item, 1000000000ull, &v) || v == 0) {
      *error = "--screenshot-at wants frame numbers from 1 up, as 60,120 (not \"" + item + "\")";
      return false;
    }
    frames.push_back(static_cast<int64_t>(v));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  *out = std::move(frames);
  return true;
}

bool ParseSeed(const std::string& text, uint64_t* out, std::string* error) {
  if (!ParseUnsigned(text, UINT64_MAX, out)) {
    *error = "--random-inputs wants a seed from 0 to " + std::to_string(UINT64_MAX) + " (not \"" + text + "\")";
    return false;
  }
  return true;
}

bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port, std::string* error) {
  const size_t colon = text.rfind(':');
  uint64_t v = 0;
  if (colon == std::string::npos || colon == 0 || !ParseUnsigned(text.substr(colon + 1), 65535, &v) || v == 0) {
    *error = "wants an address as HOST:PORT, the port from 1 to 65535 (not \"" + text + "\")";
    return false;
  }
  *host = text.substr(0, colon);
  *port = static_cast<uint16_t>(v);
  return true;
}

bool ParseNetplay(const std::string& text, BattleRunOptions* options, std::string* error) {
  const size_t comma = text.find(',');
  uint64_t local = 0;
  std::string why;
  if (comma == std::string::npos || !ParseUnsigned(text.substr(0, comma), 65535, &local) || local == 0 ||
      !ParseHostPort(text.substr(comma + 1), &options->peer_host, &options->peer_port, &why)) {
    *error = "--netplay wants LOCAL_PORT,PEER_HOST:PEER_PORT, ports from 1 to 65535 (not \"" + text + "\")";
    return false;
  }
  if (!options->lobby.empty()) {
    *error = "--lobby meets the other side through the online service, --netplay at an address: give one";
    return false;
  }
  options->netplay = true;
  options->local_port = static_cast<uint16_t>(local);
  return true;
}

bool ParseLobbyTag(const std::string& text, BattleRunOptions* options, std::string* error) {
  const bool sound = !text.empty() && text.size() <= 64 &&
                     text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                         std::string::npos;
  if (!sound) {
    *error = "--lobby wants a tag of 1 to 64 letters, digits, '_' or '-' (not \"" + text + "\")";
    return false;
  }
  if (options->netplay) {
    *error = "--lobby meets the other side through the online service, --netplay at an address: give one";
    return false;
  }
  options->netplay = true;
  options->lobby = text;
  return true;
}

bool ParseColorPair(const std::string& text, int32_t out[2], std::string* error) {
  const size_t comma = text.find(',');
  uint64_t a = 0, b = 0;
  if (comma == std::string::npos || !ParseUnsigned(text.substr(0, comma), 46, &a) ||
      !ParseUnsigned(text.substr(comma + 1), 46, &b)) {
    *error = "--colors wants the two fighters' colours from 0 to 46, as 3,0 (not \"" + text + "\")";
    return false;
  }
  out[0] = static_cast<int32_t>(a);
  out[1] = static_cast<int32_t>(b);
  return true;
}

bool ParseCheckDistance(const std::string& text, int32_t* out, std::string* error) {
  uint64_t v = 0;
  if (!ParseUnsigned(text, rollback::kMaxCheckDistance, &v) || v == 0) {
    *error = "--synctest wants a check distance from 1 to " + std::to_string(rollback::kMaxCheckDistance) +
             " (not \"" + text + "\")";
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

bool ParseCpuSides(const std::string& text, int32_t* out, std::string* error) {
  int32_t sides = 0;
  if (text == "1") sides = 1;
  else if (text == "2") sides = 2;
  else if (text == "1,2" || text == "2,1") sides = 3;
  if (sides == 0) {
    *error = "--cpu wants the players the computer plays: 1, 2 or 1,2 (not \"" + text + "\")";
    return false;
  }
  *out = sides;
  return true;
}

bool ParseCpuLevel(const std::string& text, int32_t* out, std::string* error) {
  uint64_t v = 0;
  if (!ParseUnsigned(text, 4, &v)) {
    *error = "--cpu-level wants a level from 0 to 4 (not \"" + text + "\")";
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

bool PrepareBattleRun(const BattleRunOptions& options, const std::string& data_root, bool headless,
                      int64_t frames_switch, int64_t* frame_limit, std::string* error) {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  g_run = RunState{};
  const bool colors_given = options.colors[0] != 0 || options.colors[1] != 0 || options.versus;
  if (options.enabled && RoomRunRequested(options)) {
    *error = "--room-host and --room-join go into a room, whose battles are the room's: not with --battle";
    return false;
  }
  if (options.room_rules_given && options.room_host_slots == 0) {
    *error = "--room-rules are the made room's: give --room-host";
    return false;
  }
  if (options.room_battles > 0 && !RoomRunRequested(options)) {
    *error = "--room-battles are a room's: give --room-host or --room-join";
    return false;
  }
  if (!options.enabled && RoomRunRequested(options)) {
    const bool only_room = options.lobby.empty() && !NetRun(options) && options.inputs_path.empty() &&
                           !options.random_inputs && options.checksums_path.empty() &&
                           options.screenshot_frames.empty() && options.synctest_distance == 0 &&
                           options.side == -1 && options.cpu_sides == 0 && options.cpu_level < 0 && !colors_given &&
                           options.record_path.empty() && options.replay_path.empty() &&
                           options.match_checksums_path.empty() && !options.lobby_rank &&
                           !options.lobby_sign_in_only;
    if (!only_room) {
      *error = "--room-host and --room-join go into a room through the online service: they take --server, "
               "--frames and --room-battles only";
      return false;
    }
    if (options.room_host_slots > 0 && options.room_join != 0) {
      *error = "--room-host makes a room and --room-join joins one: give one";
      return false;
    }
    RunState run;
    run.options = options;
    run.net_target = frames_switch;
    *frame_limit = 0;
    run.room_run = true;
    run.armed = true;
    g_run = std::move(run);
    return true;
  }
  if (!options.enabled && !options.lobby.empty()) {
    // Only the meeting is the run's; the battle and its set-up are the
    // network menu's.
    const bool only_meeting = options.inputs_path.empty() && !options.random_inputs &&
                              options.checksums_path.empty() && options.screenshot_frames.empty() &&
                              options.synctest_distance == 0 && !options.spectate && options.cpu_sides == 0 &&
                              options.cpu_level < 0 && !colors_given && options.record_path.empty() &&
                              options.replay_path.empty() && options.match_checksums_path.empty() &&
                              options.spectators == 0 && options.delay_ms == 0 && options.loss_pct == 0 &&
                              !options.lobby_sign_in_only;
    if (!only_meeting) {
      *error = "--lobby without --battle hands the match it links to the network menu's battle: it takes --side and "
               "--rank only";
      return false;
    }
    if (options.side != 0 && options.side != 1) {
      *error = "--lobby needs --side 0 (the host) or --side 1";
      return false;
    }
    RunState run;
    run.options = options;
    // Its battle ends at the frame limit, as a --lobby run's does.
    run.net_target = frames_switch > 0 ? frames_switch : kHeadlessBattleFrames;
    *frame_limit = 0;
    run.menu_lobby = true;
    run.armed = true;
    g_run = std::move(run);
    return true;
  }
  if (!options.enabled) {
    const bool watched_checksums = options.scene_flow && !options.checksums_path.empty();
    if (!options.inputs_path.empty() || options.random_inputs ||
        (!options.checksums_path.empty() && !watched_checksums) || !options.screenshot_frames.empty() ||
        options.synctest_distance != 0 || NetRun(options) || options.side != -1 || options.cpu_sides != 0 ||
        options.cpu_level >= 0 || colors_given || !options.record_path.empty() || !options.replay_path.empty() ||
        !options.match_checksums_path.empty()) {
      *error = "--random-inputs, --checksums, --synctest, --netplay, --spectate, --cpu, --cpu-level, --colors, "
               "--versus, --record, --replay and --match-checksums need --battle A,B (--checksums also goes with "
               "--pads or --inputs)";
      return false;
    }
    if (!watched_checksums) return true;
    RunState run;
    run.options = options;
    run.checksums = std::fopen(options.checksums_path.c_str(), "w");
    if (run.checksums == nullptr) {
      *error = "--checksums: " + options.checksums_path + " cannot be written";
      return false;
    }
    run.watching = true;
    run.armed = true;
    g_run = std::move(run);
    return true;
  }
  if (options.netplay && options.spectate) {
    *error = "--netplay plays and --spectate watches: give one";
    return false;
  }
  if (options.synctest_distance != 0 && NetRun(options)) {
    *error = "--synctest runs alone, not with --netplay or --spectate";
    return false;
  }
  if (options.netplay && options.side != 0 && options.side != 1) {
    *error = std::string(options.lobby.empty() ? "--netplay" : "--lobby") + " needs --side 0 (the host) or --side 1";
    return false;
  }
  // A level with nobody to play at it would be taken silently; online, the
  // other machines' computer sides are played here too, at the level the
  // players share.
  if (options.cpu_level >= 0 && options.cpu_sides == 0 && !NetRun(options)) {
    *error = "--cpu-level sets how well the computer plays: give --cpu 1, 2 or 1,2 with it";
    return false;
  }
  if (!options.netplay && options.side != -1) {
    *error = "--side needs --netplay";
    return false;
  }
  if (options.spectators != 0 && !(options.netplay && options.side == 0)) {
    *error = "--spectators needs --netplay with --side 0: only the host takes spectators";
    return false;
  }
  if (options.spectators < 0 || options.spectators > kMaxRunSpectators ||
      (options.spectators > 0 && options.local_port > 65535 - options.spectators)) {
    *error = "--spectators wants 0 to " + std::to_string(kMaxRunSpectators) + " ports after LOCAL_PORT";
    return false;
  }
  if (options.lobby_rank && options.lobby.empty()) {
    *error = "--rank makes a --lobby match a rank match: it needs --lobby";
    return false;
  }
  if (options.lobby_sign_in_only && (options.lobby.empty() || options.lobby_rank)) {
    *error = "--sign-in-only reads a --lobby run's player record and fights nothing: it needs --lobby, not --rank";
    return false;
  }
  if (!options.lobby.empty() && options.spectators != 0) {
    *error = "--spectators watch through the host's own ports: they go with --netplay, not --lobby";
    return false;
  }
  if (options.spectator_wait_seconds != 0 && options.spectators == 0) {
    *error = "--spectator-wait is how long a host waits for its --spectators: it needs them";
    return false;
  }
  if ((options.delay_ms != 0 || options.loss_pct != 0) && !NetRun(options)) {
    *error = "--delay-ms and --loss-pct shape an online run's link: they need --netplay or --spectate";
    return false;
  }
  if (!options.record_path.empty() && !options.replay_path.empty()) {
    *error = "--record writes a replay and --replay plays one: give one";
    return false;
  }
  // A replay is the recorded players' inputs, played here alone.
  if (!options.replay_path.empty() &&
      (!options.inputs_path.empty() || options.random_inputs || options.cpu_sides != 0 || NetRun(options))) {
    *error = "--replay plays the recorded inputs: --inputs, --random-inputs, --cpu, --netplay and --spectate choose others";
    return false;
  }
  // The match's checksums are taken of the frames this machine simulates
  // straight; an online run's confirmed frames are its --checksums.
  if (!options.match_checksums_path.empty() && NetRun(options)) {
    *error = "--match-checksums is a local run's: an online run writes its confirmed frames with --checksums";
    return false;
  }
  if (!options.inputs_path.empty() && options.random_inputs) {
    *error = "--inputs and --random-inputs both choose the players' inputs: give one";
    return false;
  }
  // A peer that no address answers to is said at once, not after the
  // handshake's wait.
  if (NetRun(options) && options.lobby.empty() && !storefront::CanResolvePeerHost(options.peer_host)) {
    *error = std::string(options.spectate ? "--spectate" : "--netplay") + ": no address for the host \"" +
             options.peer_host + "\"";
    return false;
  }
  for (const std::string& name : options.fighters) {
    const std::string folder = data_root + "/data/" + name;
    if (vrk::GetPathKind(folder + "/" + name + "_0.txt") != vrk::PathKind::File) {
      *error = "--battle: no fighter \"" + name + "\" (" + folder + " has no " + name + "_0.txt)";
      return false;
    }
  }
  RunState run;
  run.options = options;
  if (!options.inputs_path.empty()) {
    battle::InputScript script;
    if (!script.Load(options.inputs_path, error)) return false;
    for (const battle::InputRun& r : script.Runs()) {
      for (const battle::PlayerInput& p : r.input.players) run.may_hold |= (p.buttons & battle::kRunnerButtonPause) != 0;
    }
    run.inputs = battle::BattleInputs::FromScript(std::move(script));
  } else if (options.random_inputs) {
    run.inputs = battle::BattleInputs::FromSeed(options.random_seed);
  }
  if (!options.replay_path.empty()) {
    run.may_hold = true;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!vrk::ReadWholeFile(options.replay_path, &bytes)) {
      *error = "--replay: " + options.replay_path + " cannot be read";
      return false;
    }
    if (!ReplayFile_Deserialize(bytes.data(), bytes.size(), &run.replay_header, &run.replay_input, &why)) {
      *error = "--replay: " + options.replay_path + " is not a replay this game plays: " + why;
      return false;
    }
    if (run.replay_input.rounds.empty()) {
      *error = "--replay: " + options.replay_path + " holds no round";
      return false;
    }
  }
  if (!options.checksums_path.empty()) {
    run.checksums = std::fopen(options.checksums_path.c_str(), "w");
    if (run.checksums == nullptr) {
      *error = "--checksums: " + options.checksums_path + " cannot be written";
      return false;
    }
  }
  if (!options.match_checksums_path.empty()) {
    run.match_checksums = std::fopen(options.match_checksums_path.c_str(), "w");
    if (run.match_checksums == nullptr) {
      if (run.checksums != nullptr) std::fclose(run.checksums);
      *error = "--match-checksums: " + options.match_checksums_path + " cannot be written";
      return false;
    }
  }
  // The run never hangs: without --frames it ends with its input file, and
  // a headless one without either after a fixed stretch.
  int64_t limit = frames_switch;
  if (limit == 0) limit = run.inputs.ScriptLength();
  if (limit == 0 && headless) limit = kHeadlessBattleFrames;
  if (NetRun(options)) {
    // An online run counts battle frames, not displayed ones (a frame that
    // waits for the peer simulates nothing), and ends itself: at its last
    // frame once both sides agree on it, when the other side leaves, or when
    // the handshake does not finish.
    run.net_target = limit > 0 ? limit : kHeadlessBattleFrames;
    limit = 0;
  }
  *frame_limit = limit;
  run.frame_limit = limit;
  run.armed = true;
  g_run = std::move(run);
  return true;
}

bool StartBattleRun() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  if (!g_run.armed) return false;
  if (g_run.menu_lobby || g_run.room_run) {
    // As a battle run does: the start-up scene's loader stopped, the
    // tables loaded here; the meeting follows on the first frame.
    StopSceneLoaderOnStartup();
    core::ClearDataFaults();
    LoadGameDataTables();
    (g_run.room_run ? g_run.room_pending : g_run.menu_lobby_pending) = true;
    return true;
  }
  // The run leaves the start-up scene before it loads anything: whatever it
  // started is waited for before the same tables are filled here.
  StopSceneLoaderOnStartup();
  // The tables the start-up scene would have loaded: the battle VM and its
  // scripts first of all.
  core::ClearDataFaults();
  LoadGameDataTables();
  // A run stands for one battle: with its rules file missing or damaged it
  // would play another, so it plays none.
  if (!core::DataFaults().empty()) {
    std::fprintf(stderr, "--battle: the battle's data files are damaged (above); no battle\n");
    g_run.load_failed = true;
    return false;
  }
  // The fighters load on their loader thread while the VS screen's place
  // shows the loading screen; the battle starts on the frame after the
  // loader is joined, however long it took.
  // The computer's sides are the battle's set-up, as its fighters are: an
  // online run's machines all name the same ones (the hand-shake's digests
  // refuse a battle set up otherwise) and each builds its battle with them,
  // so that it is the straight battle from its first frame on.
  int32_t cpu_sides = g_run.options.cpu_sides;
  int32_t cpu_level = g_run.options.cpu_level;
  // A replay's computer sides are not in its inputs: they play again, as
  // they were recorded, at the level they played at.
  if (!g_run.options.replay_path.empty()) {
    cpu_sides = ReplayCpuSides(g_run.replay_header);
    cpu_level = ReplayFixedCpuLevel(g_run.replay_header);
  }
  SetQuickBattleCpuSides(cpu_sides);
  cpu::Cpu_SetLevel(cpu_level);
  BattleSetup& setup = g_run.setup;
  setup = BattleSetup{};
  setup.mode = BattleSetup_CurrentMode();
  if (g_run.options.versus) {
    setup.mode.active_player = 0;
    setup.mode.game_mode = 1;
    BattleSetup_SettleMode(setup);
    // Recorded as the versus mode's battles are (the VS screen starts it).
    CReplayRecorder::Reset();
    CReplayRecorder::StartRecording();
    BtlSetup_MakeStartParam();
  }
  if (!g_run.options.record_path.empty() && !g_run.options.versus) {
    CReplayRecorder::Reset();
    CReplayRecorder::StartRecording();
  }
  // A played-back battle starts with the rules its replay names.
  if (!g_run.options.replay_path.empty()) {
    CReplayRecorder::Reset();
    CReplayRecorder::StartPlayback(g_run.replay_header, g_run.replay_input);
    BtlSetup_MakeStartParam();
  }
  SetUpQuickBattleSelection(g_run.options.fighters[0], g_run.options.fighters[1], g_run.options.colors[0],
                            g_run.options.colors[1]);
  for (int32_t side = 0; side < 2; ++side) {
    BattlePick& pick = setup.fighters[side];
    pick.chara = selection::g_CharaSelectSlot[side].chara;
    pick.name = g_run.options.fighters[side];
    pick.colour = g_run.options.colors[side];
    pick.cpu = (cpu_sides >> side & 1) != 0;
  }
  // Played to the first fighter's theme, as a versus whose music select
  // was left on the fighter's theme plays.
  setup.music = GetCharaThemeBgm(setup.fighters[0].chara);
  BattleSetup_SettleMusic(setup);
  setup.rules = core::g_BtlSetting.start_param;
  if (g_run.options.versus) {
    for (int32_t side = 0; side < 2; ++side) CharaSelect_ApplyPickToBattle(BattleView(ShellBattle()), ShellBattle(), side);
  }
  g_run.loader = std::make_unique<CFighterLoader>();
  g_run.loader->list.Build(ShellBattle());
  FighterLoad_ClearAbort();
  if (!g_run.loader->Start()) {
    std::fprintf(stderr, "--battle: the fighter loader thread could not be started\n");
    g_run.loader.reset();
    return false;
  }
  g_run.loading = true;
  g_run.previous_vs_screen = RegisteredScene(scene_no::kVsScreen);
  static LoadingScene loading;
  loading.first = true;
  RegisterScene(scene_no::kVsScreen, &loading);
  ApplySceneChange(SceneChange::Enter(scene_no::kVsScreen));
  return true;
}

namespace {

// The loader has ended: the battle starts on the next frame, or the run ends
// with what failed. False when the run is to end.
bool FinishLoading() {
  g_run.loader->Join();
  g_run.loading = false;
  RegisterScene(scene_no::kVsScreen, g_run.previous_vs_screen);
  g_run.previous_vs_screen = nullptr;
  std::string why;
  const bool ok = FinishQuickBattleLoad(*g_run.loader, &why);
  g_run.loader.reset();
  // A fighter's AI file that is there but damaged leaves a CPU that does
  // nothing: another battle than the one asked for.
  const bool damaged = ok && !core::DataFaults().empty();
  if (damaged) std::fprintf(stderr, "--battle: the fighters' data files are damaged (above)\n");
  if (!ok || damaged) {
    std::fprintf(stderr, "--battle: no battle; the run ends here\n");
    g_run.load_failed = true;
    return false;
  }
  // The run is fought on the first stage the stage select offers, if any.
  BattleSetup& setup = g_run.setup;
  setup.stage = BtlBg_GetSelectCount() > 1 ? BtlBg_GetSelectIndex(1) : -1;
  if (setup.stage >= 0 && !BtlBg_IsCurrentStage(setup.stage)) battle_view::BtlBg_LoadFbx(setup.stage);
  // A recorded run's replay names its picks and that stage.
  CharaSelect_CopyToReplayHeader();
  if (ReplayRec_IsRecording()) NoteFixedCpuLevel(&Replay_GetHeader(), g_run.options.cpu_level);
  if (ReplayRec_IsRecording() && setup.stage >= 0) {
    Replay_GetHeader().stage = static_cast<uint32_t>(setup.stage);
  }
  // A replay played over other fighters, colours or another stage would
  // play another battle than the one it recorded.
  if (!g_run.options.replay_path.empty()) {
    const ReplayHeader& h = g_run.replay_header;
    std::string other;
    for (int32_t side = 0; side < 2 && other.empty(); ++side) {
      const BattlePick& pick = setup.fighters[side];
      if (static_cast<int32_t>(h.players[side].chara) != pick.chara) {
        other = "player " + std::to_string(side + 1) + "'s fighter";
      } else if (static_cast<int32_t>(h.players[side].color_word & 0xFFFFu) != pick.colour) {
        other = "player " + std::to_string(side + 1) + "'s colour";
      }
    }
    if (other.empty() && static_cast<int32_t>(h.stage) != (setup.stage >= 0 ? setup.stage : 0)) other = "the stage";
    if (!other.empty()) {
      std::fprintf(stderr, "--replay: %s differs from the replay's; no battle\n", other.c_str());
      g_run.load_failed = true;
      return false;
    }
  }
  // The battle's generator starts from a fixed seed, not the start-up clock,
  // so a run with the same inputs is the same battle every time.
  setup.seeded = true;
  setup.seed = kQuickBattleRandomSeed;
  g_run.battle = std::make_shared<Battle>(setup, Battle::ProcessRecord{});
  battle_view::BattleScene_Begin(g_run.battle);
  ApplySceneChange(SceneChange::Enter(scene_no::kBattle));
  g_run.started = true;
  // The run's frames are battle frames, counted from here.
  if (g_run.frame_limit > 0) SetFrameLimit(GameFrame().frame_counter + g_run.frame_limit);
  // An online run's first frame creates the battle before the session
  // starts, on every machine alike: with no input, so that a spectator
  // need not know the players' inputs.
  if (g_run.inputs.Scripted()) battle_view::FeedFrameInput(NetRun(g_run.options) ? battle::FrameInput{} : g_run.inputs.At(0));
  RequestShotsFor(1);
  return true;
}

// The set-up of a run's battle as its digests take it.
std::vector<uint64_t> RunSetUpDigests(const BattleRunOptions& o) {
  BattleSetUpSubject subject;
  for (int32_t side = 0; side < 2; ++side) {
    subject.fighters[side] = o.fighters[side];
    subject.colours[side] = selection::g_CharaSelectSlot[side].color;
  }
  subject.cpu_level = o.cpu_level;
  subject.cpu_sides = o.cpu_sides;
  subject.versus = o.versus;
  return BattleSetUpDigests(subject);
}

std::unique_ptr<storefront::Backend> MakeNetBackend(const BattleRunOptions& o) {
  std::unique_ptr<storefront::Backend> backend;
  if (o.spectate) {
    storefront::UdpPeerConfig c;
    c.local_user_id = o.peer_port;
    c.peer_user_id = kNetRunPlayerId;
    c.peer_address = o.peer_host;
    c.peer_port = o.peer_port;
    auto link = std::make_unique<storefront::UdpPeerBackend>(c);
    g_run.udp_links.push_back(link.get());
    backend = std::move(link);
  } else {
    const uint64_t own = kNetRunPlayerId + static_cast<uint64_t>(o.side);
    const uint64_t other = kNetRunPlayerId + static_cast<uint64_t>(1 - o.side);
    auto group = std::make_unique<storefront::PeerGroupBackend>();
    storefront::UdpPeerConfig c;
    c.local_user_id = own;
    c.local_port = o.local_port;
    c.peer_user_id = other;
    c.peer_address = o.peer_host;
    c.peer_port = o.peer_port;
    auto player = std::make_unique<storefront::UdpPeerBackend>(c);
    g_run.udp_links.push_back(player.get());
    group->Add(other, std::move(player));
    for (int32_t k = 1; k <= o.spectators; ++k) {
      // A spectator's address is learnt when it connects in.
      storefront::UdpPeerConfig sc;
      sc.local_user_id = own;
      sc.local_port = static_cast<uint16_t>(o.local_port + k);
      sc.peer_user_id = static_cast<uint64_t>(o.local_port + k);
      auto spectator = std::make_unique<storefront::UdpPeerBackend>(sc);
      g_run.udp_links.push_back(spectator.get());
      group->Add(sc.peer_user_id, std::move(spectator));
    }
    backend = std::move(group);
  }
  if (o.delay_ms > 0 || o.loss_pct > 0) {
    storefront::LinkConditions shape;
    shape.delay_ms = o.delay_ms;
    shape.loss_percent = o.loss_pct;
    backend = std::make_unique<storefront::ShapedLinkBackend>(std::move(backend), shape,
                                                              0x5EED0000u + static_cast<uint64_t>(o.side + 2),
                                                              SteadyMs);
  }
  return backend;
}

int32_t SpectatorWaitSeconds(const BattleRunOptions& o) {
  return o.spectator_wait_seconds > 0 ? o.spectator_wait_seconds : kNetRunSpectatorWaitSeconds;
}

using storefront::AwaitResult;
using storefront::PumpUntil;

// The lobby data key a --lobby run's lobby carries its tag under.
constexpr const char* kRunLobbyKey = "vrkrun";
// The room search attribute a --lobby run's lobby is found by: the tag's
// number (LobbyTagNumber) in the first integer attribute of the rooms'
// search keys, so a run finds its lobby the way the network menus find a
// room, by a numerical filter. The tag itself is checked before a join: two
// tags may share a number.
constexpr int32_t kRunLobbyAttributeSlot = 0;

// --lobby: says on stdout who enters and leaves the lobby (the service's
// member changes) and each chat line in it, from the meeting to the leave.
void WatchRunLobby(storefront::Client& client) {
  g_run.lobby_members_watch = client.Subscribe(storefront::kLobbyChatUpdate, [](const storefront::CallbackData& d) {
    if (d.lobby_id != g_run.lobby_id) return;
    const char* what = (d.value & storefront::kMemberEntered) != 0        ? "entered"
                       : (d.value & storefront::kMemberLeft) != 0         ? "left"
                       : (d.value & storefront::kMemberDisconnected) != 0 ? "disconnected"
                                                                          : "was removed";
    std::printf("--lobby: member %016" PRIx64 " %s (%d)\n", d.user_id, what, storefront::kLobbyChatUpdate);
    std::fflush(stdout);
  });
  g_run.lobby_chat_watch = client.Subscribe(storefront::kLobbyChatMsg, [](const storefront::CallbackData& d) {
    if (d.lobby_id != g_run.lobby_id) return;
    // A line is at most the service's 4 KB; only its printable letters are said.
    std::string line;
    for (size_t i = 0; i < d.bytes.size() && i < storefront::kMaxLobbyChatBytes; ++i) {
      const uint8_t c = d.bytes[i];
      if (c >= 0x20 && c < 0x7F) line.push_back(static_cast<char>(c));
    }
    std::printf("--lobby: chat from %016" PRIx64 ": %s (%d)\n", d.user_id, line.c_str(), storefront::kLobbyChatMsg);
    std::fflush(stdout);
  });
}

void UnwatchRunLobby(storefront::Client& client) {
  if (g_run.lobby_members_watch != 0) client.Unsubscribe(g_run.lobby_members_watch);
  if (g_run.lobby_chat_watch != 0) client.Unsubscribe(g_run.lobby_chat_watch);
  g_run.lobby_members_watch = g_run.lobby_chat_watch = 0;
}

// Seconds the side that joined waits at the end of a match for the owner
// to leave before it leaves itself.
constexpr int kRunLobbyOwnerLeaveSeconds = 20;

// --lobby, at the end: the side that made the lobby leaves it; after a
// match played to its end the other waits for that (bounded) and says that
// the lobby is now its own, as the service hands a lobby to a member that
// stays.
void LeaveRunLobby(storefront::Client& client, int32_t side, bool match_ended) {
  storefront::Lobbies& lobbies = client.lobbies();
  if (side == 1 && match_ended) {
    const uint64_t me = client.UserId();
    const int64_t until = SteadyMs() + kRunLobbyOwnerLeaveSeconds * 1000;
    if (storefront::PumpUntil(client, until, [&] { return lobbies.GetLobbyOwner(g_run.lobby_id) == me; })) {
      std::printf("--lobby: the owner left; lobby %016" PRIx64 " is this side's now\n", g_run.lobby_id);
    } else {
      std::printf("--lobby: the owner did not leave in %d seconds\n", kRunLobbyOwnerLeaveSeconds);
    }
    std::fflush(stdout);
  }
  lobbies.LeaveLobby(g_run.lobby_id);
  UnwatchRunLobby(client);
}

// --lobby: signs in, then side 0 makes the tagged lobby and waits for the
// other side to join, while side 1 looks for it and joins. The whole
// meeting takes no longer than the handshake would. False, said why, when
// the two never meet.
bool MeetThroughLobby(storefront::Client& client, const BattleRunOptions& o) {
  const int64_t deadline = SteadyMs() + kNetRunHandshakeSeconds * 1000;
  if (!PumpUntil(client, deadline, [&] { return client.friends().BLoggedOn(); })) {
    std::fprintf(stderr, "--lobby: not signed in to the online service in %d seconds (is --server or [Online] set?)\n",
                 kNetRunHandshakeSeconds);
    return false;
  }
  storefront::Lobbies& lobbies = client.lobbies();
  const uint64_t me = client.UserId();
  if (o.side == 0) {
    const auto made = AwaitResult(client, lobbies.CreateLobby(storefront::LobbyType::kPublic, 2));
    if (!PumpUntil(client, deadline, [&] { return made->id != -1; }) || made->result != storefront::kResultOk ||
        made->lobby_id == 0) {
      std::fprintf(stderr, "--lobby: the service made no lobby (answer %d)\n", made->result);
      return false;
    }
    g_run.lobby_id = made->lobby_id;
    WatchRunLobby(client);
    if (!lobbies.SetLobbyData(g_run.lobby_id, kRunLobbyKey, o.lobby) ||
        !lobbies.SetLobbyData(g_run.lobby_id, online::IntAttributeKey(kRunLobbyAttributeSlot),
                              std::to_string(LobbyTagNumber(o.lobby)))) {
      std::fprintf(stderr, "--lobby: the lobby's tag could not be set\n");
      return false;
    }
  } else {
    int64_t next_search = 0;
    std::shared_ptr<storefront::CallbackData> list, entered;
    const bool joined = PumpUntil(client, deadline, [&] {
      if (entered) {
        if (entered->id == -1) return false;
        if (entered->id == storefront::kLobbyEnter && entered->value == storefront::kEnterSuccess) return true;
        entered.reset();  // taken meanwhile, or gone: look again
        UnwatchRunLobby(client);
        g_run.lobby_id = 0;
      }
      if (list) {
        if (list->id == -1) return false;
        if (list->id == storefront::kLobbyMatchList) {
          for (int32_t i = 0; i < list->value && g_run.lobby_id == 0; ++i) {
            const uint64_t found = lobbies.GetLobbyByIndex(i);
            if (lobbies.GetLobbyData(found, kRunLobbyKey) == o.lobby) g_run.lobby_id = found;
          }
          if (g_run.lobby_id != 0) {
            WatchRunLobby(client);
            entered = AwaitResult(client, lobbies.JoinLobby(g_run.lobby_id));
          }
        }
        list.reset();
        return false;
      }
      if (SteadyMs() < next_search) return false;
      next_search = SteadyMs() + 500;
      lobbies.AddRequestLobbyListNumericalFilter(online::IntAttributeKey(kRunLobbyAttributeSlot),
                                                 LobbyTagNumber(o.lobby), storefront::LobbyComparison::kEqual);
      list = AwaitResult(client, lobbies.RequestLobbyList());
      return false;
    });
    if (!joined) {
      std::fprintf(stderr, "--lobby: no lobby tagged %s joined in %d seconds\n", o.lobby.c_str(),
                   kNetRunHandshakeSeconds);
      return false;
    }
  }
  const bool together = PumpUntil(client, deadline, [&] {
    if (lobbies.GetNumLobbyMembers(g_run.lobby_id) != 2) return false;
    for (int32_t i = 0; i < 2; ++i) {
      const uint64_t member = lobbies.GetLobbyMemberByIndex(g_run.lobby_id, i);
      if (member != 0 && member != me) g_run.lobby_peer = member;
    }
    return g_run.lobby_peer != 0;
  });
  if (!together) {
    std::fprintf(stderr, "--lobby: nobody came to the lobby in %d seconds\n", kNetRunHandshakeSeconds);
    return false;
  }
  // The other side's packets are taken from the first.
  client.AcceptP2PSessionWithUser(g_run.lobby_peer);
  std::printf("--lobby: met %016" PRIx64 " in lobby %016" PRIx64 "\n", g_run.lobby_peer, g_run.lobby_id);
  std::fflush(stdout);
  // A line to the lobby: every member hears it, the sender too.
  const std::string hello = "hello from side " + std::to_string(o.side);
  if (!client.chat().SendLobbyChatMsg(g_run.lobby_id, hello.data(), static_cast<int32_t>(hello.size()))) {
    std::fprintf(stderr, "--lobby: the lobby's chat took no line\n");
  }
  return true;
}

// --lobby: the path to the other side, said on stdout each time it moves
// (a test that plays tricks on the path reads where it runs).
void SayPeerPath(bool at_end) {
  if (g_run.net_client == nullptr || g_run.lobby_peer == 0) return;
  storefront::PeerPathInfo path;
  if (g_run.net_client->DescribePeerPath(g_run.lobby_peer, &path)) {
    g_run.last_path = path;
    g_run.described = true;
  } else if (at_end && g_run.described) {
    path = g_run.last_path;
  } else {
    return;
  }
  const bool moved = path.connected && (path.kind != g_run.said_path_kind || path.relay_index != g_run.said_relay);
  if (!moved && !at_end) return;
  const std::string where = path.kind == 1   ? std::string("direct")
                            : path.kind == 2 ? "relay " + std::to_string(path.relay_index)
                                             : std::string("none");
  if (at_end) {
    std::printf("--lobby: path %s, %d change%s, sealed %" PRIu64 ", opened %" PRIu64 ", dropped %" PRIu64
                ", strangers %d\n",
                where.c_str(), path.path_changes, path.path_changes == 1 ? "" : "s", path.sealed, path.opened,
                path.dropped, path.strangers);
  } else {
    std::printf("--lobby: path %s, port %u, to %s:%u\n", where.c_str(), path.local_port, path.peer_address.c_str(),
                path.peer_port);
    g_run.said_path_kind = path.kind;
    g_run.said_relay = path.relay_index;
  }
  std::fflush(stdout);
}

// The link with the side met in the lobby, set-up words compared: a
// difference ends the run as a desync, any other failure as a lost peer.
// `who` names the run in the message.
bool LinkWithLobbyPeer(const BattleRunOptions& o, const std::vector<uint64_t>& digests, const char* who) {
  int32_t differs = 0;
  const LobbyLink link = LobbyMatch_Link(*g_run.net_client, g_run.lobby_peer, o.side, o.lobby_rank, digests, &differs);
  if (link == LobbyLink::kSetUpDiffers) {
    std::fprintf(stderr, "%s: the other side's battle is set up otherwise (%s differ): no battle\n", who,
                 SetUpDifferenceText(differs).c_str());
    g_run.desynced = true;
    return false;
  }
  if (link != LobbyLink::kInSession) {
    g_run.peer_lost = true;
    return false;
  }
  return true;
}

bool StartNetRun() {
  const BattleRunOptions& o = g_run.options;
  if (!o.lobby.empty()) {
    g_run.net_client = &storefront::Default();
    if (!LobbyMatch_GoOnline(*g_run.net_client)) {
      g_run.peer_lost = true;
      return false;
    }
    g_run.lobby_online = true;
    // The record is said; the run ends there (going offline on the way out).
    if (o.lobby_sign_in_only) {
      LobbyMatch_SayRecord();
      return false;
    }
    if (!MeetThroughLobby(*g_run.net_client, o)) {
      g_run.peer_lost = true;
      return false;
    }
    if (!LinkWithLobbyPeer(o, RunSetUpDigests(o), "--netplay")) return false;
    g_run.lobby_in_session = true;
    LobbyMatch_BeginBattle(o.lobby_rank);
  } else {
    g_run.client = std::make_unique<storefront::Client>(MakeNetBackend(o));
    if (!g_run.client->Init(storefront::Config{})) {
      std::fprintf(stderr, "%s: the UDP link cannot be opened (is the port in use?)\n",
                   o.spectate ? "--spectate" : "--netplay");
      g_run.peer_lost = true;
      return false;
    }
    g_run.net_client = g_run.client.get();
  }
  g_run.net_random.seed(static_cast<uint32_t>(SteadyMs()) ^ static_cast<uint32_t>(o.side + 7));
  LinkedBattleStart linked;
  linked.client = g_run.net_client;
  linked.side = o.spectate ? 0 : o.side;
  linked.peer = g_run.lobby_peer;
  linked.digests = RunSetUpDigests(o);
  // Of the computer's sides, only this machine's own sends the CPU flag
  // in its input words; a spectator sends none.
  linked.cpu_sides = o.spectate ? 0 : o.cpu_sides;
  linked.sync_log_tag = o.spectate ? "spectator" : o.side == 0 ? "host" : "guest";
  linked.random = [] { return static_cast<uint32_t>(g_run.net_random()); };
  // The run reports each confirmed frame's checksum, and what the frame
  // says of the match.
  linked.frames = &g_frames;
  NetBattleStartOptions start = LinkedBattleStartOptions(linked);
  // A shaped link's clock is the run's own.
  start.environment.now_ms = SteadyMs;
  bool ok = false;
  if (o.spectate) {
    rollback::RollbackPlayer host;
    host.type = rollback::kPlayerRemote;
    host.port = o.peer_port;
    host.user_id = kNetRunPlayerId;
    std::snprintf(host.ip_address, sizeof host.ip_address, "%s", o.peer_host.c_str());
    ok = StartSpectatorSession(0, host, start);
  } else {
    rollback::RollbackPlayer players[2 + kMaxRunSpectators];
    for (int32_t i = 0; i < 2; ++i) {
      players[i].player_num = i + 1;
      players[i].type = i == o.side ? rollback::kPlayerLocal : rollback::kPlayerRemote;
      players[i].user_id = i == o.side           ? 0
                           : g_run.lobby_peer != 0 ? g_run.lobby_peer
                                                   : kNetRunPlayerId + static_cast<uint64_t>(i);
      players[i].port = i == o.side ? o.local_port : o.peer_port;
    }
    for (int32_t k = 1; k <= o.spectators; ++k) {
      rollback::RollbackPlayer& p = players[1 + k];
      p.type = rollback::kPlayerSpectator;
      p.player_num = 2 + k;
      p.port = static_cast<uint16_t>(o.local_port + k);
      p.user_id = p.port;
    }
    ok = StartRollbackSession(o.local_port, players, o.spectators, false, 0, start);
  }
  if (!ok) {
    std::fprintf(stderr, "%s: the rollback session did not start\n", o.spectate ? "--spectate" : "--netplay");
    g_run.session_failed = true;
    return false;
  }
  // A spectator of a run connects in whenever its process is up, which on
  // a loaded machine can be later than the match flow's 3 seconds: the
  // host waits for it as long as for its opponent.
  // It is not waited for past kNetRunSpectatorWaitSeconds: a spectator who
  // never comes is dropped and the players' battle starts without it.
  if (o.spectators > 0) NetBattle_Session()->SetSyncTimeout(SpectatorWaitSeconds(o) * 1000);
  NetBattle_HoldAtFrame(static_cast<int32_t>(g_run.net_target));
  g_run.net_started_ms = SteadyMs();
  return true;
}

// --lobby without --battle, on the first frame: online, the meeting and
// the link with the network menu's own set-up, then the match handed to
// the menu's battle exit, which leads back into the menu at its end.
bool StartMenuLobbyRun() {
  const BattleRunOptions& o = g_run.options;
  g_run.net_client = &storefront::Default();
  if (!LobbyMatch_GoOnline(*g_run.net_client)) {
    g_run.peer_lost = true;
    return false;
  }
  g_run.lobby_online = true;
  if (!MeetThroughLobby(*g_run.net_client, o)) {
    g_run.peer_lost = true;
    return false;
  }
  if (!LinkWithLobbyPeer(o, {}, "--lobby")) return false;
  std::printf("--lobby: the match goes to the network menu's battle\n");
  std::fflush(stdout);
  ShellMenuBattle().LimitNextBattle(static_cast<int32_t>(g_run.net_target));
  scene::ApplySceneChange(NetworkMenuMatchExit(false));
  g_run.menu_lobby_watch = true;
  return true;
}

// A room run after a frame: made and opened on the first, stepped after
// each; at its end the room is left and online play stops.
bool RoomRunAfterFrame() {
  if (g_run.room == nullptr) {
    if (!g_run.room_pending) return false;
    g_run.room_pending = false;
    RoomRunOptions room;
    room.host_slots = g_run.options.room_host_slots;
    room.join = g_run.options.room_join;
    room.frames = g_run.net_target;
    room.battles = g_run.options.room_battles;
    room.rules_given = g_run.options.room_rules_given;
    for (int32_t k = 0; k < 3; ++k) room.rules[k] = g_run.options.room_rules[k];
    g_run.net_client = &storefront::Default();
    g_run.room = std::make_unique<RoomRun>(*g_run.net_client, ShellNetworkServices(), ShellSessionTasks(), room);
    if (g_run.room->Start()) return true;
  } else if (g_run.room->AfterFrame()) {
    return true;
  }
  if (g_run.room->failed()) g_run.peer_lost = true;
  g_run.room->Finish();
  return false;
}

// After each frame of an online run. False when the run ends.
bool NetRunAfterFrame() {
  const BattleRunOptions& o = g_run.options;
  const int64_t now = SteadyMs();
  const int32_t frame = NetBattle_BattleFrame();
  SayPeerPath(false);
  if (NetBattle_IsSynchronizing() && now - g_run.net_started_ms > kNetRunHandshakeSeconds * 1000) {
    if (!o.lobby.empty()) {
      std::fprintf(stderr, "--lobby: no answer from %016" PRIx64 " in %d seconds\n", g_run.lobby_peer,
                   kNetRunHandshakeSeconds);
    } else {
      std::fprintf(stderr, "%s: no answer from %s:%u in %d seconds\n", o.spectate ? "--spectate" : "--netplay",
                   o.peer_host.c_str(), o.peer_port, kNetRunHandshakeSeconds);
    }
    g_run.peer_lost = true;
    return false;
  }
  const char* const who = o.spectate ? "--spectate" : "--netplay";
  const battle::NetBattleDesync desync = battle::NetBattle_Desync();
  if (desync.setup_differs != 0) {
    std::fprintf(stderr, "%s: the %s's battle is set up otherwise (%s differ): no battle\n", who,
                 o.spectate ? "host" : "other side", SetUpDifferenceText(desync.setup_differs).c_str());
    g_run.desynced = true;
    return false;
  }
  if (desync.frame >= 0) {
    std::fprintf(stderr,
                 "%s: desync at battle frame %d: the state checksum here ends %08x, the %s's %08x; this "
                 "side's state is in synclogs/state-%04d-%s.log\n",
                 who, desync.frame, desync.local_checksum, o.spectate ? "host" : "other side", desync.remote_checksum,
                 desync.frame, o.spectate ? "spectator" : o.side == 0 ? "host" : "guest");
    g_run.summary.frames = desync.frame;
    g_run.desynced = true;
    return false;
  }
  // A spectator that never came, left, or would have watched another
  // battle costs the players nothing: its link is dropped, said once, and
  // the battle goes on. (A spectator's own entry is itself, not one of
  // these.)
  for (int32_t i = 0; !o.spectate && i < kNetBattlePeerEntries && i < 32; ++i) {
    const RollbackPeerEntry& e = NetBattle_PeerEntry(i);
    if (e.in_use == 0 || e.kind != RollbackPeerEntry::kSpectatorLink) continue;
    if (e.state != RollbackPeerEntry::kDisconnected) {
      if (e.state != RollbackPeerEntry::kInitial) g_run.spectators_seen |= 1u << i;
      continue;
    }
    if ((g_run.spectators_gone & (1u << i)) != 0) continue;
    g_run.spectators_gone |= 1u << i;
    const int32_t number = e.handle - rollback::kSpectatorHandleBase + 1;
    if (e.setup_differs != 0) {
      std::fprintf(stderr, "%s: spectator %d (port %u) is set up otherwise (%s differ): dropped; the battle goes on\n",
                   who, number, e.port, SetUpDifferenceText(e.setup_differs).c_str());
    } else if ((g_run.spectators_seen & (1u << i)) == 0) {
      std::fprintf(stderr, "%s: spectator %d (port %u) never arrived in %d seconds: dropped; the battle goes on\n",
                   who, number, e.port, SpectatorWaitSeconds(o));
    } else {
      std::fprintf(stderr, "%s: spectator %d (port %u) left: the battle goes on\n", who, number, e.port);
    }
  }
  // Each state both sides agree on, in order, as it becomes final; the
  // first in which the match is over is the run's last, as a local run's.
  const int64_t confirmed = std::min<int64_t>(LinkedBattleAgreedFrame(), g_run.net_target);
  while (g_run.next_confirmed <= std::min(confirmed, g_run.net_target)) {
    const int32_t at = g_run.next_confirmed++;
    uint64_t sum = 0;
    const ConfirmedFrameFacts& facts = g_frames.At(at);
    const bool kept = NetBattle_SavedChecksum(at, &sum) && facts.frame == at;
    if (kept) g_run.summary.checksum = facts.checksum;
    WriteChecksumLine(at, kept ? battle::FormatChecksum(facts.checksum).c_str() : "-");
    g_run.summary.frames = at;
    if (facts.frame == at) {
      g_run.summary.winner = facts.winner;
      g_run.summary.life[0] = facts.life[0];
      g_run.summary.life[1] = facts.life[1];
      if (facts.match_over && at < g_run.net_target) {
        g_run.net_target = at;
        NetBattle_HoldAtFrame(at);
      }
    }
  }
  // Whoever watches the run (a test that stops the other side mid-battle)
  // sees each confirmed frame as it comes.
  FlushChecksums();
  const ConfirmedFrameFacts& last = g_frames.At(g_run.summary.frames);
  if (last.frame != g_run.summary.frames || g_run.summary.frames == 0) UpdateSummaryFromBattle();
  const int32_t link = o.spectate ? 0 : 1 - o.side;
  // Once this side's last frame is confirmed, the other side may end its
  // run first: that is the battle's end, not a loss, and a host goes on
  // polling for its spectators. A spectator whose host left first plays
  // out the frames it was sent.
  if (g_run.linger_from_ms < 0 && NetBattle_PeerEntry(link).state == RollbackPeerEntry::kDisconnected) {
    const auto* watching = dynamic_cast<const rollback::SpectatorBackend*>(NetBattle_Session());
    if (watching != nullptr && watching->NextFrameArrived()) return true;
    std::fprintf(stderr, "%s: the %s left at battle frame %d: the battle ends (disconnected)\n",
                 o.spectate ? "--spectate" : "--netplay", o.spectate ? "host" : "other side", frame);
    g_run.summary.frames = std::min<int64_t>(frame, std::max<int64_t>(g_run.next_confirmed - 1, 0));
    g_run.peer_lost = true;
    return false;
  }
  // A spectator behind the frames its host has sent (it came late, or its
  // machine stalled) plays them unpaced until it has caught up: paced, it
  // would stay that far behind to the end, and one more stall would fill
  // the frames the host keeps for it.
  if (o.spectate) {
    const auto* watching = dynamic_cast<const rollback::SpectatorBackend*>(NetBattle_Session());
    SetUnpaced(watching != nullptr && watching->FramesWaiting() > kSpectatorCatchUpFrames);
  }
  // The next frame's input for this side's pad (the other side's pad is
  // read by nobody).
  if (g_run.inputs.Scripted()) battle_view::FeedFrameInput(g_run.inputs.At(1 + static_cast<int64_t>(std::max(frame, 0))));
  if (confirmed >= g_run.net_target) {
    if (g_run.linger_from_ms < 0) g_run.linger_from_ms = now;
    const int64_t linger = o.spectators > 0 ? kNetRunSpectatorLingerMs : kNetRunLingerMs;
    if (o.spectate || now - g_run.linger_from_ms >= linger) {
      g_run.net_finished = true;
      return false;
    }
  }
  return true;
}

// A scene-flow run after a frame: a battle scene past its entry frame has
// simulated (or held) a frame, which is written as a --battle run writes
// it; each battle's frames count from 1, as a --battle run's do.
void WatchSceneFlowBattle() {
  const bool in_battle = g_SceneControl.scene_no == scene_no::kBattle && core::SceneEntryCode == 0;
  if (!in_battle) {
    g_run.watched_battle_on = false;
    return;
  }
  if (!g_run.watched_battle_on) {
    g_run.watched_battle_on = true;
    g_run.simulated_frames = 0;
    g_run.summary = BattleRunSummary{};
    g_run.watched_stage = BtlBg_GetSelected();
    g_run.watched_music = BattleBgmNumber_Get();
  }
  g_run.started = true;
  ++g_run.summary.frames;
  UpdateSummaryFromBattle();
  // A held battle, and one holding for its talk, simulates nothing.
  const BattleView view(ShellBattle());
  if (view.HoldKind() != 0 || view.Talking()) return;
  const int64_t simulated = ++g_run.simulated_frames;
  if (g_run.image.empty()) g_run.image.resize(kBtlStateBufferSize);
  BtlState_SaveAndChecksum(false, g_run.image.data(), g_run.image.size(), &g_run.summary.checksum);
  // A replay numbers its lines by the playback's own frames, so that a
  // frame shown again after a seek is set beside the same frame played
  // straight.
  const int64_t number = ReplayRec_IsPlaying() ? battle::ReplaySeek_ShownFrame() : simulated;
  WriteChecksumLine(number, battle::FormatChecksum(g_run.summary.checksum).c_str());
}

// --lobby: once the run ends, on the game thread while the services still
// run: the match's END exchange and uploads when it was in session, then
// online play stops.
void FinishLobbyMatch() {
  if (g_run.net_client == nullptr) return;
  if (g_run.lobby_in_session) {
    // A match left before its end has no winner; one the run's frame limit
    // cut short is judged as a round timer's end judges it, by the life
    // left (even life: no winner). Both sides judge the same frame.
    int32_t winner = -1;
    if (g_run.net_finished) {
      const BattleRunSummary& s = g_run.summary;
      winner = s.winner;
      if (winner < 0) winner = s.life[0] > s.life[1] ? 0 : s.life[1] > s.life[0] ? 1 : -1;
    }
    const int32_t chara[2] = {selection::g_CharaSelectSlot[0].chara, selection::g_CharaSelectSlot[1].chara};
    LobbyMatch_End(*g_run.net_client, winner, chara);
  }
  if (g_run.lobby_online) LobbyMatch_GoOffline(*g_run.net_client);
  g_run.lobby_in_session = g_run.lobby_online = false;
}

// The battle exists (its first frame ran): the self-test session takes over
// the battle's steps from the next frame on.
bool StartRunSession() {
  g_run.session_started = true;
  if (g_run.options.synctest_distance == 0) return true;
  NetBattleStartOptions start;
  start.check_distance = g_run.options.synctest_distance;
  start.both_sides_local = true;
  start.sync_log_folder = "synclogs";
  rollback::RollbackPlayer players[2];
  players[0].type = rollback::kPlayerLocal;
  players[0].player_num = 1;
  players[1].type = rollback::kPlayerRemote;
  players[1].player_num = 2;
  if (!StartRollbackSession(0, players, 0, true, 0, start)) {
    std::fprintf(stderr, "--synctest: the self-test session did not start\n");
    g_run.session_failed = true;
    return false;
  }
  return true;
}

}  // namespace

bool BattleRunAfterFrame() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  if (g_run.room_run) return RoomRunAfterFrame();
  if (g_run.menu_lobby_pending) {
    g_run.menu_lobby_pending = false;
    return StartMenuLobbyRun();
  }
  // The run ends a while after its battle has led back into the menu.
  if (g_run.menu_lobby_watch) {
    // (Or wherever a battle that could not be made led.)
    return ShellMenuBattle().HoldsBattle() || ++g_run.menu_frames < kMenuLobbyMenuFrames;
  }
  if (g_run.watching) {
    WatchSceneFlowBattle();
    return true;
  }
  if (g_run.loading) {
    if (g_run.loader->IsRunning()) return true;
    return FinishLoading();
  }
  if (!g_run.started) return true;
  if (NetRun(g_run.options)) {
    bool goes_on = false;
    if (!g_run.session_started) {
      g_run.session_started = true;
      UpdateSummaryFromBattle();
      goes_on = StartNetRun();
    } else {
      goes_on = NetRunAfterFrame();
    }
    if (!goes_on) FinishLobbyMatch();
    return goes_on;
  }
  if (!NetBattle_SyncError().empty()) {
    std::fprintf(stderr, "--synctest: %s\n", NetBattle_SyncError().c_str());
    g_run.session_failed = true;
    return false;
  }
  const int64_t frame = ++g_run.summary.frames;
  UpdateSummaryFromBattle();
  // A paused frame simulates nothing: the checksum lines count simulated
  // frames, so a run that was paused lines up with one that was not.
  if (g_run.battle->View().HoldKind() == 0) {
    const int64_t simulated = ++g_run.simulated_frames;
    // The state image and its checksum only where someone reads them: a
    // line of a checksum file each frame, or the summary once, at the end
    // (about a tenth of a headless frame when taken every frame).
    if (g_run.checksums != nullptr || g_run.match_checksums != nullptr || g_run.may_hold) {
      TakeSummaryChecksum();
      WriteChecksumLine(simulated, battle::FormatChecksum(g_run.summary.checksum).c_str());
      if (g_run.match_checksums != nullptr)
        WriteMatchChecksumLine(simulated, BtlState_MatchChecksum(g_run.image.data(), g_run.image_size));
    } else {
      g_run.summary_checksum_due = true;
    }
  } else if (g_run.summary_checksum_due) {
    // Held all the same: the closest state there is, and every frame's
    // checksum from now on.
    TakeSummaryChecksum();
    g_run.may_hold = true;
  }
  // The match is over: the run ends with its result.
  if (g_run.battle->View().MatchOver()) return false;
  if (g_run.inputs.Scripted()) battle_view::FeedFrameInput(g_run.inputs.At(frame));
  RequestShotsFor(frame + 1);
  if (!g_run.session_started && !StartRunSession()) return false;
  return true;
}

void BattleRunFramesEnded() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  if (g_run.summary_checksum_due) TakeSummaryChecksum();
}

bool BattleRunWriteFailed() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.checksums_error != 0 || g_run.match_checksums_error != 0 || g_run.record_failed;
}

bool BattleRunDesynced() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.desynced;
}

bool BattleRunPeerLost() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.peer_lost;
}

bool BattleRunSessionFailed() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.session_failed;
}

bool BattleRunLoadFailed() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.load_failed;
}

namespace {

// --record's file: the replay as far as the match got, whole or not at all.
void WriteRecordedReplay() {
  const std::string& path = g_run.options.record_path;
  const std::vector<uint8_t> bytes = ReplayFile_Serialize(Replay_GetHeader(), ReplayRec_GetReplay());
  const std::string part = path + ".part";
  vrk::File file;
  bool written = file.Create(part) && file.Write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
  file.Close();
  written = written && std::rename(part.c_str(), path.c_str()) == 0;
  if (!written) {
    std::remove(part.c_str());
    std::fprintf(stderr, "--record: %s cannot be written\n", path.c_str());
    g_run.record_failed = true;
  }
}

}  // namespace

void FinishBattleRun(std::FILE* out) {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  if (!g_run.armed) return;
  if (g_run.checksums != nullptr) {
    errno = 0;
    const bool lost = std::ferror(g_run.checksums) != 0;
    if (std::fclose(g_run.checksums) != 0 || lost) NoteChecksumsError(errno);
    g_run.checksums = nullptr;
  }
  if (g_run.match_checksums != nullptr) {
    const bool lost = std::ferror(g_run.match_checksums) != 0;
    if ((std::fclose(g_run.match_checksums) != 0 || lost) && g_run.match_checksums_error == 0) {
      g_run.match_checksums_error = EIO;
      std::fprintf(stderr, "--match-checksums: %s: a line was lost\n", g_run.options.match_checksums_path.c_str());
    }
    g_run.match_checksums = nullptr;
  }
  if (g_run.started && !g_run.options.record_path.empty()) WriteRecordedReplay();
  if (g_run.inputs.Scripted()) battle_view::StopFeedingInput();
  // Left while still loading (the window closed): the loader is stopped and
  // joined, and its procedure handed back.
  if (g_run.loader != nullptr) {
    FighterLoad_Abort();
    g_run.loader.reset();
    RegisterScene(scene_no::kVsScreen, g_run.previous_vs_screen);
    g_run.previous_vs_screen = nullptr;
    g_run.loading = false;
  }
  if (g_run.started) {
    std::fprintf(out, "%s\n", FormatBattleRunSummary(g_run.summary).c_str());
    if (g_run.watching) std::fprintf(out, "battle start: stage %d, music %d\n", g_run.watched_stage, g_run.watched_music);
    if (const rollback::SyncTestBackend* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session())) {
      std::fprintf(out, "synctest: distance %d, %d frames re-simulated, %s\n", self_test->check_distance(),
                   self_test->frames_verified(), self_test->sync_error().empty() ? "no mismatch" : "mismatch");
    }
    std::fflush(out);
  }
  // An online run closed before its end (a signal, the window) tells the
  // machines it plays with that it leaves, rather than let them find out at
  // their drop time-out. Sides that found their battles differ stop alike
  // without it.
  if (NetRun(g_run.options) && NetBattle_Session() != nullptr && g_run.net_client != nullptr &&
      !g_run.net_finished && !g_run.desynced) {
    NetBattle_Session()->SayLeaving();
    // A shaped link holds what is sent for its delay: polled until it left.
    const int64_t until = SteadyMs() + 2 * static_cast<int64_t>(g_run.options.delay_ms) + 200;
    uint32_t size = 0;
    while (SteadyMs() < until) {
      g_run.net_client->IsP2PPacketAvailable(&size, rollback::kRollbackChannel);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (NetBattle_Session() != nullptr) CloseRollbackSession();
  // What the peer path carried and turned away.
  SayPeerPath(true);
  if (g_run.lobby_id != 0 && g_run.net_client != nullptr) LeaveRunLobby(*g_run.net_client, g_run.options.side, g_run.net_finished);
  g_run.net_client = nullptr;
  g_run.lobby_id = g_run.lobby_peer = 0;
  g_run.described = false;
  // Whoever else sent to this run's ports is named once, at its end: the
  // links let none of it through.
  for (const storefront::UdpPeerBackend* link : g_run.udp_links) {
    const int32_t dropped = link->strangers_dropped();
    if (dropped <= 0) continue;
    std::fprintf(stderr, "%s: port %u dropped %d datagram%s from strangers (the first from %s)\n",
                 g_run.options.spectate ? "--spectate" : "--netplay", link->bound_port(), dropped,
                 dropped == 1 ? "" : "s", link->first_stranger().c_str());
  }
  g_run.udp_links.clear();
  if (g_run.client) {
    g_run.client->Shutdown();
    g_run.client.reset();
  }
  g_run.started = false;
  g_run.battle.reset();
  g_run.watching = false;
  g_run.armed = false;
}

bool BattleRunActive() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.started || g_run.loading || g_run.watching || g_run.menu_lobby_pending || g_run.menu_lobby_watch ||
         g_run.room_pending || g_run.room != nullptr;
}

bool BattleRunOwnsBattle() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.options.enabled && !g_run.watching;
}

BattleRunSummary CurrentBattleRunSummary() {
  std::lock_guard<std::mutex> lock(g_run_mutex);
  return g_run.summary;
}

std::string FormatBattleRunSummary(const BattleRunSummary& summary) {
  const char* winner = summary.winner == 0 ? "1P" : summary.winner == 1 ? "2P" : "none";
  char line[160];
  std::snprintf(line, sizeof line, "battle: frames %" PRId64 ", winner %s, life %d %d, checksum %s", summary.frames,
                winner, summary.life[0], summary.life[1], battle::FormatChecksum(summary.checksum).c_str());
  return line;
}

}  // namespace app
