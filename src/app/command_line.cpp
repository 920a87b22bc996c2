/*
 * Turns the process arguments into a CommandLine: launch options, battle run options, a text to
 * print or an error, and the leftover words joined into the game's own line. ReadCommandLine first
 * walks the arguments, storing simple values itself and handing structured ones to the Parse
 * functions. It then settles the rules between switches, loads the pad and key scripts, has
 * PrepareBattleRun check the run, and opens the scene log last. The error string ties these steps
 * together: once it holds a message, the checks after the loop are skipped and the result is
 * false.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/battle_runner.h"
#include "app/room_route.h"
#include "app/scene_log.h"
#include "battle/base/runner_input.h"
#include "platform/file_system.h"

namespace app {

// Adjacent literals join into one string, so the returned pointer stays valid for the whole run
// and nobody frees it. The text is not derived from the parser: a new switch needs its branch in
// ReadCommandLine, a line here and, if it takes a value, an entry in kValued.
const char* UsageText() {
  return
      "usage: vrkgame [--data DIR] [--save DIR] [--headless] [--no-draw] [--frames N] [--runtime-dir DIR]\n"
      "               [--close-at N] [--print-screen-at N,M,...] [--pads FILE [--checksums FILE]] [--keys FILE]\n"
      "               [--scene-log FILE] [--follow-scene-log FILE]\n"
      "               [--print-fps] [--trace-steps] [--verbose] [--storefront-fail init|stats] [--seed N]\n"
      "               [--server HOST:PORT] [--lobby TAG --side 0|1 [--rank]] [--online-battle-frames N]\n"
      "               [--online-battle-cpu] [--online-battle-replays]\n"
      "               [--room-host N [--room-rules L,R,I] | --room-join ID [--room-battles N]]\n"
      "               [--battle A,B [--inputs FILE | --random-inputs SEED] [--checksums FILE]\n"
      "                             [--screenshot-at N,M,...] [--synctest D] [--cpu 1|2|1,2 [--cpu-level L]]\n"
      "                             [--netplay LOCAL_PORT,PEER_HOST:PEER_PORT --side 0|1 [--spectators N [--spectator-wait S]]]\n"
      "                             [--lobby TAG --side 0|1 [--rank | --sign-in-only]]\n"
      "                             [--spectate HOST:PORT] [--delay-ms MS] [--loss-pct P] [--colors C1,C2] [--versus]\n"
      "                             [--record FILE | --replay FILE] [--match-checksums FILE]]\n"

      "               [game arguments]";
}

namespace {

// The switches that take a value, for a message that names what is missing.
bool IsOwnSwitch(const char* arg) {
  // Every switch whose branch tests has_value belongs here. One left out would still parse, but
  // given last on the line without its value it would be called unknown instead of being told that
  // it wants a value.
  static const char* const kValued[] = {
      "--data", "--save", "--runtime-dir", "--frames", "--close-at", "--print-screen-at", "--seed", "--pads",
      "--scene-log", "--follow-scene-log", "--keys", "--battle", "--inputs", "--random-inputs", "--colors", "--cpu", "--cpu-level",
      "--synctest", "--netplay", "--lobby", "--spectate", "--spectator-wait", "--side", "--spectators", "--delay-ms",
      "--loss-pct", "--checksums", "--match-checksums", "--record", "--replay", "--screenshot-at", "--storefront-fail", "--server",
      "--online-battle-frames", "--room-host", "--room-join", "--room-battles", "--room-rules"};
  for (const char* name : kValued) {
    if (std::strcmp(arg, name) == 0) return true;
  }
  return false;
}

}  // namespace

// Returns true only when the whole line is accepted. False has two meanings that the caller tells
// apart by the fields: print_and_exit is set for --version and --help, while error holds the
// message for a refused line. After false, the options may be only partly filled and should not be
// used to start anything.
bool ReadCommandLine(int argc, const char* const* argv, CommandLine* line) {
  LaunchOptions& options = line->options;
  std::string& error = line->error;
  std::string game_line;
  bool first_game_token = true;
  // The other game's scene log a pad script's "&" marks wait on.
  std::string follow_log;
  // Starts at 1 because argv[0] is the program's name. Branches that take a value advance i
  // themselves, so the value is never looked at as a switch.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Says only that another argument follows. A valued switch at the end of the line fails this
    // test in its own branch and falls through to the "--" branch: a final "--frames" gives
    // "--frames wants a value", while "--framez 5" gives "unknown switch --framez".
    const bool has_value = i + 1 < argc;
    if (std::strcmp(arg, "--version") == 0) {
      // Answered as soon as it is met: later arguments are not read, and error stays empty because
      // nothing was wrong. A bad switch earlier on the line is still reported first.
      line->print_and_exit = kProgramVersion;
      return false;
    } else if (std::strcmp(arg, "--help") == 0) {
      line->print_and_exit = UsageText();
      return false;
    } else if (std::strcmp(arg, "--data") == 0 && has_value) {
      options.data_root = argv[++i];
    } else if (std::strcmp(arg, "--save") == 0 && has_value) {
      options.save_root = argv[++i];
    } else if (std::strcmp(arg, "--runtime-dir") == 0 && has_value) {
      options.runtime_dir = argv[++i];
    } else if (std::strcmp(arg, "--headless") == 0) {
      options.headless = true;
    } else if (std::strcmp(arg, "--no-draw") == 0) {
      options.no_draw = true;
    } else if (std::strcmp(arg, "--online-battle-cpu") == 0) {
      options.online_battle_cpu = true;
    } else if (std::strcmp(arg, "--online-battle-replays") == 0) {
      options.online_battle_replays = true;
    } else if (std::strcmp(arg, "--frames") == 0 && has_value) {
      // strtoll leaves end where it stopped reading. If end is still at the start, there was no
      // number ("abc" or an empty argument); if it is not at the terminator, something trails the
      // number ("12x"). Both are refused. A 0 passes, and PrepareBattleRun, given 0, hands back
      // the limit the run itself wants.
      char* end = nullptr;
      const long long frames = std::strtoll(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || frames < 0) {
        error = std::string("--frames wants a frame count, not \"") + argv[i] + "\"";
        return false;
      }
      options.frames = frames;
    } else if (std::strcmp(arg, "--online-battle-frames") == 0 && has_value) {
      char* end = nullptr;
      const long long frames = std::strtoll(argv[++i], &end, 10);
      // The upper bound keeps the cast to int32_t exact: 2147483647 passes and 2147483648 does
      // not. A number too long for long long is clamped by strtoll to its maximum and so fails
      // here as well.
      if (end == argv[i] || *end != '\0' || frames < 1 || frames > 0x7FFFFFFF) {
        error = std::string("--online-battle-frames wants a battle frame from 1 up, not \"") + argv[i] + "\"";
        return false;
      }
      options.online_battle_frames = static_cast<int32_t>(frames);
    } else if (std::strcmp(arg, "--close-at") == 0 && has_value) {
      std::vector<int64_t> at;
      // Borrows the list parser and then insists on a single entry, so "60" is taken and "60,120"
      // is refused although it is a valid list. The message replaces whatever the parser wrote,
      // since the parser does not know this switch's name.
      if (!ParseFrameList(argv[++i], &at, &error) || at.size() != 1) {
        error = std::string("--close-at wants one frame number from 1 up (not \"") + argv[i] + "\")";
        // Leaves the argument loop, not just this branch. The path steps below still run, but with
        // error filled the later checks are skipped and the function returns false, the same
        // outcome as the direct returns.
        break;
      }
      options.close_at_frame = at[0];
    } else if (std::strcmp(arg, "--print-screen-at") == 0 && has_value) {
      if (!ParseFrameList(argv[++i], &options.print_screen_frames, &error)) {
        error = std::string("--print-screen-at wants frame numbers from 1 up, as 60,120 (not \"") + argv[i] + "\")";
        break;
      }
    } else if (std::strcmp(arg, "--seed") == 0 && has_value) {
      // A separate flag, so that an explicit seed of 0 still counts as given.
      options.seeded = true;
      const char* text = argv[++i];
      // ParseSeed reads 64 bits, so the 32-bit range is enforced here: 4294967296 parses but is
      // refused. The seed of --random-inputs has no such limit and may use all 64 bits.
      if (!ParseSeed(text, &options.seed, &error) || options.seed > 0xFFFFFFFFu) {
        error = std::string("--seed wants a number from 0 to 4294967295 (not \"") + text + "\")";
        break;
      }
    } else if (std::strcmp(arg, "--pads") == 0 && has_value) {
      options.pads_path = argv[++i];
    } else if (std::strcmp(arg, "--scene-log") == 0 && has_value) {
      line->scene_log_path = argv[++i];
    } else if (std::strcmp(arg, "--follow-scene-log") == 0 && has_value) {
      follow_log = argv[++i];
    } else if (std::strcmp(arg, "--keys") == 0 && has_value) {
      options.keys_path = argv[++i];
    } else if (std::strcmp(arg, "--battle") == 0 && has_value) {
      options.battle.enabled = true;
      if (!ParseFighterPair(argv[++i], options.battle.fighters, &error)) break;
    } else if (std::strcmp(arg, "--inputs") == 0 && has_value) {
      options.battle.inputs_path = argv[++i];
    } else if (std::strcmp(arg, "--random-inputs") == 0 && has_value) {
      options.battle.random_inputs = true;
      if (!ParseSeed(argv[++i], &options.battle.random_seed, &error)) break;
    } else if (std::strcmp(arg, "--colors") == 0 && has_value) {
      if (!ParseColorPair(argv[++i], options.battle.colors, &error)) break;
    } else if (std::strcmp(arg, "--versus") == 0) {
      options.battle.versus = true;
    } else if (std::strcmp(arg, "--rank") == 0) {
      options.battle.lobby_rank = true;
    } else if (std::strcmp(arg, "--sign-in-only") == 0) {
      options.battle.lobby_sign_in_only = true;
    } else if (std::strcmp(arg, "--cpu") == 0 && has_value) {
      if (!ParseCpuSides(argv[++i], &options.battle.cpu_sides, &error)) break;
    } else if (std::strcmp(arg, "--cpu-level") == 0 && has_value) {
      if (!ParseCpuLevel(argv[++i], &options.battle.cpu_level, &error)) break;
    } else if (std::strcmp(arg, "--synctest") == 0 && has_value) {
      if (!ParseCheckDistance(argv[++i], &options.battle.synctest_distance, &error)) break;
    } else if (std::strcmp(arg, "--netplay") == 0 && has_value) {
      if (!ParseNetplay(argv[++i], &options.battle, &error)) break;
    } else if (std::strcmp(arg, "--lobby") == 0 && has_value) {
      if (!ParseLobbyTag(argv[++i], &options.battle, &error)) break;
    } else if (std::strcmp(arg, "--room-host") == 0 && has_value) {
      if (!ParseRoomSlots(argv[++i], &options.battle.room_host_slots, &error)) break;
    } else if (std::strcmp(arg, "--room-join") == 0 && has_value) {
      if (!ParseRoomLobby(argv[++i], &options.battle.room_join, &error)) break;
    } else if (std::strcmp(arg, "--room-battles") == 0 && has_value) {
      if (!ParseRoomBattles(argv[++i], &options.battle.room_battles, &error)) break;
    } else if (std::strcmp(arg, "--room-rules") == 0 && has_value) {
      if (!ParseRoomRules(argv[++i], options.battle.room_rules, &error)) break;
      // Set only once the three codes have parsed. The codes start as 0,0,0, so without this flag
      // a given "0,0,0" could not be told from no --room-rules at all.
      options.battle.room_rules_given = true;
    } else if (std::strcmp(arg, "--spectate") == 0 && has_value) {
      options.battle.spectate = true;
      if (!ParseHostPort(argv[++i], &options.battle.peer_host, &options.battle.peer_port, &error)) {
        // ParseHostPort is not told which switch it serves, so the switch's name is put in front
        // of its message here.
        error = "--spectate " + error;
        break;
      }
    } else if (std::strcmp(arg, "--spectator-wait") == 0 && has_value) {
      const char* value = argv[++i];
      char* end = nullptr;
      const long v = std::strtol(value, &end, 10);
      // 0 is refused because in spectator_wait_seconds it already means that the default wait
      // applies.
      if (end == value || *end != '\0' || v < 1 || v > kNetRunSpectatorWaitSeconds) {
        error = "--spectator-wait wants seconds from 1 to " + std::to_string(kNetRunSpectatorWaitSeconds) +
                " (not \"" + value + "\")";
        break;
      }
      options.battle.spectator_wait_seconds = static_cast<int32_t>(v);
    } else if ((std::strcmp(arg, "--side") == 0 || std::strcmp(arg, "--spectators") == 0 ||
                std::strcmp(arg, "--delay-ms") == 0 || std::strcmp(arg, "--loss-pct") == 0) &&
               has_value) {
      const char* value = argv[++i];
      char* end = nullptr;
      const long v = std::strtol(value, &end, 10);
      // Four switches share one number check and differ only in their ceiling: 1 for --side, 100
      // for --loss-pct, 1000 for --delay-ms and kMaxRunSpectators for --spectators. The last is
      // the fallthrough, so a switch added to this branch without its own test would get the
      // spectator limit.
      const long high = std::strcmp(arg, "--side") == 0 ? 1 : std::strcmp(arg, "--loss-pct") == 0 ? 100
                        : std::strcmp(arg, "--delay-ms") == 0 ? 1000 : kMaxRunSpectators;
      if (end == value || *end != '\0' || v < 0 || v > high) {
        error = std::string(arg) + " wants a number from 0 to " + std::to_string(high) + " (not \"" + value + "\")";
        break;
      }
      // Exactly one of these four tests matches. 0 is a real side, which is why the field starts
      // at -1 for "not given".
      if (std::strcmp(arg, "--side") == 0) options.battle.side = static_cast<int32_t>(v);
      if (std::strcmp(arg, "--spectators") == 0) options.battle.spectators = static_cast<int32_t>(v);
      if (std::strcmp(arg, "--delay-ms") == 0) options.battle.delay_ms = static_cast<int32_t>(v);
      if (std::strcmp(arg, "--loss-pct") == 0) options.battle.loss_pct = static_cast<int32_t>(v);
    } else if (std::strcmp(arg, "--checksums") == 0 && has_value) {
      options.battle.checksums_path = argv[++i];
    } else if (std::strcmp(arg, "--match-checksums") == 0 && has_value) {
      options.battle.match_checksums_path = argv[++i];
    } else if (std::strcmp(arg, "--record") == 0 && has_value) {
      options.battle.record_path = argv[++i];
    } else if (std::strcmp(arg, "--replay") == 0 && has_value) {
      options.battle.replay_path = argv[++i];
    } else if (std::strcmp(arg, "--screenshot-at") == 0 && has_value) {
      if (!ParseFrameList(argv[++i], &options.battle.screenshot_frames, &error)) break;
    } else if (std::strcmp(arg, "--print-fps") == 0) {
      line->print_fps = true;
    } else if (std::strcmp(arg, "--verbose") == 0) {
      line->verbose = true;
    } else if (std::strcmp(arg, "--trace-steps") == 0) {
      line->trace_steps = true;
    } else if (std::strcmp(arg, "--server") == 0 && has_value) {
      const std::string address = argv[++i];
      // Splits at the last colon, so only what follows it has to be digits. "host:7000" passes,
      // while "host", ":7000", "host:" and "host:70a" are refused.
      const size_t colon = address.rfind(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == address.size() ||
          address.find_first_not_of("0123456789", colon + 1) != std::string::npos) {
        error = "--server wants HOST:PORT (not \"" + address + "\")";
        return false;
      }
      options.server_address = address;
    } else if (std::strcmp(arg, "--storefront-fail") == 0 && has_value) {
      const char* what = argv[++i];
      if (std::strcmp(what, "init") == 0) {
        options.storefront_fail_init = true;
      } else if (std::strcmp(what, "stats") == 0) {
        options.storefront_fail_stats = true;
      } else {
        error = "--storefront-fail wants init or stats";
        return false;
      }
    } else if (std::strncmp(arg, "--", 2) == 0) {
      // Every switch of ours has two dashes and the game's own line has
      // none, so a mistyped or unknown one (or one whose value is missing)
      // is refused rather than handed on and ignored.
      error = has_value || !IsOwnSwitch(arg) ? std::string("unknown switch ") + arg + " (--help lists them)"
                                            : std::string(arg) + " wants a value";
      return false;
    } else {
      // The flag, rather than a test for an empty game_line, decides on the space, so an empty
      // first word still gets its separator. Switches in between leave no gap: "-x --headless foo"
      // gives "-x foo".
      if (!first_game_token) game_line += ' ';
      game_line += arg;
      first_game_token = false;
    }
  }
  options.command_line = game_line;
  // Has to come before PrepareBattleRun, which looks for the fighters under data_root in this
  // form.
  options.data_root = vrk::AbsolutePath(options.data_root);
  options.save_root = vrk::AbsolutePath(options.save_root);
  options.runtime_dir = vrk::AbsolutePath(options.runtime_dir);
  // A plain start takes the battle run's switches for its own: one input
  // file format plays any run, and one picture switch shoots any scene
  // (counted in the game's frames, as --print-screen-at counts them).
  if (error.empty() && !options.battle.enabled) {
    // This move has to come before the pad script is loaded and scene_flow is set, since both look
    // at pads_path. "--inputs FILE" without --battle thus acts just as "--pads FILE" does,
    // checksums included.
    if (!options.battle.inputs_path.empty()) {
      if (!options.pads_path.empty()) {
        error = "--inputs and --pads both play the pads: give one";
      } else {
        options.pads_path = options.battle.inputs_path;
        options.battle.inputs_path.clear();
      }
    }
    if (!options.battle.screenshot_frames.empty()) {
      std::vector<int64_t>& frames = options.print_screen_frames;
      frames.insert(frames.end(), options.battle.screenshot_frames.begin(), options.battle.screenshot_frames.end());
      // std::unique drops only equal neighbours, so the sort has to come first: 60,120 joined with
      // 30,120 becomes 30,60,120 and frame 120 is taken once.
      std::sort(frames.begin(), frames.end());
      frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
      options.battle.screenshot_frames.clear();
    }
  }
  // Only a battle run can still have screenshot_frames here. On a plain start they have just been
  // moved, and the next check catches them among the print-screen frames.
  if (error.empty() && options.no_draw && !options.battle.screenshot_frames.empty())
    error = "--screenshot-at wants pictures, which --no-draw does not draw";
  if (error.empty() && options.no_draw && !options.print_screen_frames.empty())
    error = "--print-screen-at wants pictures, which --no-draw does not draw";
  // The pad script is read whole before anything starts, as an input file.
  if (error.empty() && !options.pads_path.empty()) {
    if (options.battle.enabled) {
      error = "--pads plays the menus; a battle run takes --inputs";
    } else {
      MenuPadScript script;
      if (!script.Load(options.pads_path, &error)) {
        // A failed load has to leave some message, because error alone decides whether the start
        // goes on. This one fills in when Load gave none; the key script and the battle run below
        // do the same.
        if (error.empty()) error = "--pads: " + options.pads_path + " cannot be read";
      } else if (script.WaitsOnPeer() && follow_log.empty()) {
        // Without a log to follow, the script's waits would have nothing to wait on, so the start
        // is refused here rather than in the middle of the script.
        error = "--pads: " + options.pads_path + " waits on the other game (\"&\"), whose log --follow-scene-log names";
      } else {
        // Set on the local script before it is moved, so options.pad_script only ever receives a
        // script that loaded whole and knows its peer's log.
        script.peer_log = follow_log;
        options.pad_script = std::move(script);
      }
    }
  }
  if (error.empty() && !follow_log.empty() && options.pads_path.empty())
    error = "--follow-scene-log is read by a pad script's waits: give --pads";
  if (error.empty() && !options.keys_path.empty()) {
    if (options.battle.enabled) {
      error = "--keys plays the menus; a battle run takes --inputs";
    } else if (!options.key_script.Load(options.keys_path, &error)) {
      if (error.empty()) error = "--keys: " + options.keys_path + " cannot be read";
    }
  }
  // Read after --inputs may have become pads_path and before PrepareBattleRun, which needs it to
  // accept --checksums on a run without --battle.
  options.battle.scene_flow = !options.battle.enabled && !options.pads_path.empty();
  // A battle run is checked whole before anything starts: a bad switch or
  // input file exits here, with no window opened and nothing saved.
  if (error.empty() && !PrepareBattleRun(options.battle, options.data_root, options.headless, options.frames,
                                         &line->battle_frames, &error)) {
    if (error.empty()) error = "the battle run cannot start";
  }
  // Opened last, so that a refused run leaves no empty log behind.
  if (error.empty() && !line->scene_log_path.empty()) OpenSceneLog(line->scene_log_path, &error);
  // Covers every step since the loop, including a scene log that could not be opened and left a
  // message.
  return error.empty();
}

}  // namespace app
