// Public header of src/app (namespace app).
// The battle runner: the scripted way into a battle from the command line.
// `--battle A,B` skips the start-up and menu scenes and starts a battle of
// the two named fighters on the demo stage; `--inputs FILE` or
// `--random-inputs SEED` play both sides; `--checksums FILE` records the
// checksum of the battle state image after every simulated frame;
// `--screenshot-at N,M,...` takes pictures at those frames; `--record FILE`
// writes the battle's replay and `--replay FILE` plays one back. The run ends at
// its frame limit, at the end of its input file, or when the match is over
// (the summary names the match's winner). At exit it prints one summary
// line.
//
// Everything that can be wrong with the switches or the input file is found
// by PrepareBattleRun before anything starts, so a bad run exits at once
// with a message instead of opening a window first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/base/runner_input.h"

namespace app {

// Exit code of a run refused before start: bad switches or input file.
inline constexpr int kExitBadRun = 2;
// Exit code of a run whose rollback session failed: the self-test found a
// frame that re-simulated differently.
inline constexpr int kExitSessionFailed = 3;

// Frames a headless battle with neither --frames nor an input file runs
// before it stops: 90 seconds of battle. A windowed one runs until closed.
inline constexpr int64_t kHeadlessBattleFrames = 5400;

struct BattleRunOptions {
  bool enabled = false;
  std::string fighters[2];
  std::string inputs_path;
  bool random_inputs = false;
  uint64_t random_seed = 0;
  std::string checksums_path;
  std::vector<int64_t> screenshot_frames;  // 1-based simulated frames, ascending
  // --synctest D: the battle runs under the rollback self-test, which rolls
  // back and re-simulates every D frames (1 to 15) and compares checksums.
  int32_t synctest_distance = 0;
  // --netplay LOCAL_PORT,PEER_HOST:PEER_PORT --side 0|1: a rollback battle
  // against another process over UDP (ENet); side 0 is the host.
  // --spectators N (host only): N spectator links, on LOCAL_PORT+1 to +N.
  // --spectate HOST:PORT: watches a host's battle through its spectator port.
  // --delay-ms and --loss-pct shape what this process sends.
  bool netplay = false;
  // --lobby TAG --side 0|1 (in place of --netplay's addresses): the two
  // sides meet through the online service the run signs in to (--server or
  // the settings): side 0 makes a lobby that carries TAG, side 1 finds it
  // by TAG and joins, and the battle's packets take the service's peer
  // path (direct where it opens, else a relay), sealed by the pair's key.
  std::string lobby;
  // --rank (with --lobby): the match is a rank match, as the online menu's
  // rank matchmaking plays it: rated when both players' class is 8 or more,
  // and its end posts the boards. Without it the match is a casual one.
  bool lobby_rank = false;
  // --sign-in-only (with --lobby): the run signs in, says the player record
  // it loads (from the cloud or the copy beside the save data) and goes
  // offline again; no lobby is met and no battle fought.
  bool lobby_sign_in_only = false;
  // --room-host N (2 to 9) / --room-join ID, without --battle: the run
  // makes a player-match room of N slots, or joins the room of lobby ID,
  // through the online service (app/room_route.h), and stays in it until
  // its frame limit.
  int32_t room_host_slots = 0;
  uint64_t room_join = 0;
  // --room-battles N (with either): the room's players start N battles
  // once the room is full, one after the other.
  int32_t room_battles = 0;
  // --room-rules L,R,I (with --room-host): the set length, rotation rule
  // and idle limit codes of the made room's settings (otherwise those of
  // the create menu's first choices).
  int32_t room_rules[3] = {0, 0, 0};
  bool room_rules_given = false;
  uint16_t local_port = 0;
  std::string peer_host;
  uint16_t peer_port = 0;
  int32_t side = -1;
  int32_t spectators = 0;
  // --spectator-wait S (with --spectators): seconds the host waits for a
  // spectator that has not connected, 1 to kNetRunSpectatorWaitSeconds; 0
  // for that default.
  int32_t spectator_wait_seconds = 0;
  bool spectate = false;
  int32_t delay_ms = 0;
  int32_t loss_pct = 0;
  // --cpu 1|2|1,2: the players the computer plays (bit 0 player 1, bit 1
  // player 2) from their fighters' AI files; --cpu-level L (0 to 4) how well
  // (-1: the battle settings' level for the mode).
  int32_t cpu_sides = 0;
  int32_t cpu_level = -1;
  // --colors C1,C2: the two fighters' colours (0 to 46), as a select gives
  // them.
  int32_t colors[2] = {0, 0};
  // --versus: the battle is set up as the main menu's player-versus-player
  // mode and the character select set it up (game mode 1, the mode's start
  // parameters, the picks handed to both battle players), so that it is the
  // battle a select of the same picks starts.
  bool versus = false;
  // --record FILE: the battle is recorded as a versus battle is (its
  // entrances skipped) and its replay written to FILE when the run ends,
  // wherever the match got to. --replay FILE: the battle plays FILE back,
  // the pads at rest; the replay must be of the run's fighters, colours and
  // stage. --match-checksums FILE: a line a simulated frame, as
  // --checksums writes, of the match's checksum without the words that say
  // only how its inputs came (BtlState_MatchChecksum): a recorded run and
  // its replay write the same lines.
  std::string record_path;
  std::string replay_path;
  std::string match_checksums_path;
  // Set when the run plays the menus from a pad script (--pads) rather than
  // a battle: --checksums then records every battle the scene flow starts,
  // so that a battle reached through the menus can be set beside a
  // --battle run of the same picks.
  bool scene_flow = false;
};

// Exit code of an online run whose other side left (or never came) before
// the battle's end: the battle ended through the disconnection path.
inline constexpr int kExitPeerLost = 4;
// Exit code of an online run whose battle is not the other side's: the
// set-ups differ (refused before the first frame) or a confirmed frame's
// state differs (a desync).
inline constexpr int kExitDesync = 5;
// Seconds an online run waits for the handshake before it gives up.
inline constexpr int kNetRunHandshakeSeconds = 60;
// Frames a --lobby run without --battle stays in the network menu its
// battle led back into before it ends.
inline constexpr int32_t kMenuLobbyMenuFrames = 300;
// Seconds a host waits for a spectator that has not connected before it
// drops it and starts the battle without it: well inside the handshake's
// time, so that a missing spectator is never taken for a missing opponent.
inline constexpr int kNetRunSpectatorWaitSeconds = 30;
inline constexpr int kMaxRunSpectators = 4;

// "C1,C2": two colours from 0 to 46.
bool ParseColorPair(const std::string& text, int32_t out[2], std::string* error);

// Address switches: "PORT,HOST:PORT" for --netplay, "HOST:PORT" for
// --spectate.
bool ParseNetplay(const std::string& text, BattleRunOptions* options, std::string* error);
// A room run: --room-host or --room-join.
inline bool RoomRunRequested(const BattleRunOptions& o) { return o.room_host_slots > 0 || o.room_join != 0; }

// "TAG" for --lobby: 1 to 64 letters, digits, '_' or '-'.
bool ParseLobbyTag(const std::string& text, BattleRunOptions* options, std::string* error);
bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port, std::string* error);

// Switch values; each returns false with a message in *error.
bool ParseFighterPair(const std::string& text, std::string out[2], std::string* error);
bool ParseFrameList(const std::string& text, std::vector<int64_t>* out, std::string* error);
bool ParseSeed(const std::string& text, uint64_t* out, std::string* error);
bool ParseCheckDistance(const std::string& text, int32_t* out, std::string* error);
bool ParseCpuSides(const std::string& text, int32_t* out, std::string* error);
bool ParseCpuLevel(const std::string& text, int32_t* out, std::string* error);

// Checks the run before start: the fighters exist under data_root, the
// input file reads, the checksum file can be written. Without --battle only
// a scene-flow run's --checksums is taken: the battles the menus start are
// then watched (BattleRunAfterFrame), their frames numbered from each
// battle's first. On success the run
// is armed for StartBattleRun; the frame limit the run wants is returned
// in *frame_limit (0: none) when frames_switch is 0.
bool PrepareBattleRun(const BattleRunOptions& options, const std::string& data_root, bool headless,
                      int64_t frames_switch, int64_t* frame_limit, std::string* error);

// Called by the shell once the game systems are up: starts the fighters'
// loader thread and shows the loading screen in the VS screen's place. False
// when the loader cannot be started (the message has been printed).
bool StartBattleRun();
// After each game frame. While loading: once the loader has ended, enters
// the battle scene for the next frame, or, when a fighter did not load
// whole, prints what failed and returns false: the run ends there (exit code
// kExitBadRun) instead of waiting on the loading screen. In the battle:
// records the frame's checksum, arms the pictures and feeds the next
// frame's inputs. The run's frame limit counts battle frames.
bool BattleRunAfterFrame();
// True once a run has ended because its fighters did not load.
bool BattleRunLoadFailed();
// True once the run's rollback session failed (the message was printed).
bool BattleRunSessionFailed();
// True once an online run ended because the other side left.
bool BattleRunPeerLost();
// The online run stopped because the two sides' battles differ.
bool BattleRunDesynced();
// On the game thread once its last frame has run, while the battle still
// exists: what the summary takes of the last frame.
void BattleRunFramesEnded();
// A line of the run's --checksums file was lost (the message was printed).
bool BattleRunWriteFailed();
// Closes the checksum file and prints the summary line to out: frames
// simulated, the winner, both fighters' life and the last frame's checksum.
void FinishBattleRun(std::FILE* out);
bool BattleRunActive();
// A --battle run's own battle (not a scene-flow run that only watches the
// battles the menus start): its match ends the run.
bool BattleRunOwnsBattle();

// What the summary line says; also read by tests.
struct BattleRunSummary {
  int64_t frames = 0;
  int32_t winner = -1;  // 0 player 1, 1 player 2, -1 none
  int32_t life[2] = {0, 0};
  uint64_t checksum = 0;
};
BattleRunSummary CurrentBattleRunSummary();
std::string FormatBattleRunSummary(const BattleRunSummary& summary);

}  // namespace app
