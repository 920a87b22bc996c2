// Starts the built game binary headless in a child process and collects its
// exit code and output.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <regex>
#include <string>
#include <vector>

struct GameRun {
  int exit_code = -1000;   // the exit status; -1000 when it did not exit normally
  int signal = 0;          // the signal that ended it; 0 when it exited (or never ran)
  bool timed_out = false;  // still running at its waiter's deadline, and killed then
  std::string out;
  std::string err;
  // How it ended, for a failure message: "exit code 3", "ended by signal 11
  // (Segmentation fault)", "killed at its deadline", "never started".
  std::string Ending() const;
};

// How a run starts beyond its arguments.
struct GameStart {
  // The program's working folder; else it shares ours.
  std::string working_folder;
  // Where its out.txt and err.txt go (a folder that stays beside the saves
  // a failure is read with); else a temp folder of its own.
  std::string output_folder;
  // Another program of the build, started with the arguments alone; else
  // the game, started headless.
  std::string program;
};

class RunningGame {
 public:
  using Clock = std::chrono::steady_clock;
  // Starts the game with args after the binary; output goes to temp files.
  // A working folder, when given, is the game's own; else it shares ours.
  explicit RunningGame(const std::vector<std::string>& args, const std::string& working_folder = {});
  RunningGame(const std::vector<std::string>& args, const GameStart& start);
  ~RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;
  // Waits for it to end.
  GameRun Wait();
  // Waits for it to end until the deadline; a run still going then is
  // killed and says so. `pump`, when given, runs between looks.
  GameRun WaitUntil(Clock::time_point deadline, const std::function<void()>& pump = nullptr);
  // Waits until what it printed on stdout holds `found` (true), or until it
  // has ended without it or the deadline has passed (false).
  bool WaitForOutput(const std::regex& found, Clock::time_point deadline);
  // True while the child is alive.
  bool Alive();
  void Signal(int sig);
  // Kills it now, by its pid, and reaps it.
  void Stop();
  // Reads what it has printed so far on stdout, and on stderr.
  std::string OutputSoFar() const;
  std::string ErrorsSoFar() const;
  // For a failure message: how it stands ("still running" or its ending)
  // and its stdout and stderr so far.
  std::string Report();

 private:
  void Start(const std::vector<std::string>& args, const GameStart& start);
  GameRun Collect();
  int pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  bool timed_out_ = false;
  std::string out_path_;
  std::string err_path_;
};

GameRun RunGame(const std::vector<std::string>& args);

// A fresh empty folder under the test temp folder.
std::string MakeTempDir(const std::string& tag);

// The environment a game is started in: this process's, in one plain
// locale whatever this machine's (no language named: the game speaks
// English), so that reference pictures and scene paths hold everywhere.
// Null-ended; the strings are the environment's own and a static one.
std::vector<char*> PlainLocaleEnvironment();

// The frames a --pads or --keys script runs: the first number of each line
// that is not a comment; a pad script's "@ N" comes to frame N, its
// waits, jumps and pictures take none (the frames a wait holds the pads or
// a jump cuts are not known before the run: a script that has them comes
// back to its frames with "@ N").
int FramesOf(const std::string& script);
// How often `what` stands in `text` (overlapping counted).
size_t CountOf(const std::string& text, const std::string& what);

// A data root below dir that reads as the one at `from`: its folders made
// afresh, every file a link to the original, so that a test replaces one
// file of it without copying the rest. Returns the root.
std::string MirrorDataRoot(const std::string& from, const std::string& dir);

// A plain start opens with the start-up scene and the boot sequence. A run
// that wants the title gets there as a player would: a press during the
// first logo (past its skip threshold; the demo list lets that press end
// the logos) and one during the opening movie. The title then runs its
// first frame at frame kBootSkipFrames + 1, as it ran at frame 1 when the
// game opened on it.
inline constexpr const char* kSkipBootPads =
    "190 5 5    # the start-up's catalogue dialog, then the first logo\n"
    "1 5A 5     # ends the logos\n"
    "6 5 5\n"
    "1 5A 5     # skips the opening movie: the title follows\n";
inline constexpr int kBootSkipFrames = 197;
// From the options' list (its first entry chosen) to the system page's
// save: the page opens, four steps down, decide; 39 frames.
inline constexpr const char* kOptionsSaveNowPads =
    "1 5A 5     # the system page\n"
    "10 5 5\n"
    "1 2 5\n6 5 5\n1 2 5\n6 5 5\n1 2 5\n6 5 5\n1 2 5\n6 5 5\n"
    "1 5A 5     # save now\n";
// Comma-separated frame numbers of a run that opened on the title, moved on
// by kBootSkipFrames.
std::string AfterBoot(const std::string& frames);

// Writes a pad script as dir/pads.txt; returns its path.
std::string WritePadsFile(const std::string& dir, const std::string& text);
// A file's whole bytes ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);
// A --scene-log file's scene numbers, in the order the run went through
// them.
std::vector<int> ScenePath(const std::string& log);
// Its battle lines without their frames ("battle start demo_a demo_b
// versus", "battle end winner 1P"), in order.
std::vector<std::string> BattleLines(const std::string& log);
// Its lines of the menu over the battle without their frames ("pause open
// mode 0", "pause opens move list", "pause asks 12", "pause closed
// ID_CONTINUE"), in order.
std::vector<std::string> PauseLines(const std::string& log);
// Sets a --scene-log file beside the kept one in tests/e2e/data, line for
// line, each line's frame left out (a battle starts behind a threaded load,
// a frame or two late on a loaded machine). SCENE_LOG_WRITE=1 rewrites the
// kept file instead.
void ExpectSameSceneLog(const std::string& log, const std::string& kept_name);
// The scene numbers of the "not built yet" screens a run reached, in order.
std::vector<int> NotBuiltScenesReached(const std::string& err);
