/*
 * Starts a program as a child process for a test, sends its stdout and stderr to files and reads
 * them back as the run's result. A RunningGame spawns its child on construction; waiting, polling
 * and stopping all share one pid, one wait status and one reaped flag, and the destructor kills a
 * child that still runs. Folders made for runs go on a process-wide list that is settled at each
 * test's end. Other functions prepare a run's input (pad scripts, frame lists, a linked data
 * folder) or pick lines out of its logs for comparison.
 */
#include "support/run_game.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every run makes folders (its own output files, the test's runtime and save
// folders), and thousands of runs a day filled /tmp. A folder goes when the
// test that made it passes and stays, named, when it fails: its logs, saves
// and pictures are what one looks at then. A folder made outside a test (a
// bench's) goes when the process ends.
std::vector<std::string>& TempDirsMade() {
  static auto* made = new std::vector<std::string>;  // never destroyed: the exit handler reads it
  return *made;
}

// Errors are dropped so that a folder already gone stops neither a test's end nor the exit
// handler. Clearing the list makes a second call harmless.
void RemoveTempDirs() {
  for (const std::string& dir : TempDirsMade()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  TempDirsMade().clear();
}

// On a failure the list is emptied before RemoveTempDirs runs, which is what keeps the folders on
// disk. The list is not split by test: a folder made before the test began is settled with it too.
class TempDirJanitor : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& info) override {
    const testing::TestResult* result = info.result();
    if (result != nullptr && result->Failed()) {
      for (const std::string& dir : TempDirsMade())
        std::fprintf(stderr, "%s.%s failed; its folder stays: %s\n", info.test_suite_name(), info.name(), dir.c_str());
      TempDirsMade().clear();
    }
    RemoveTempDirs();
  }
};

void WatchTempDirs() {
  // The static's initializer runs once, so there is one listener and one exit handler however many
  // folders are made.
  static const bool watching = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TempDirJanitor);  // GoogleTest owns it
    std::atexit(RemoveTempDirs);
    return true;
  }();
  (void)watching;
}

}  // namespace

// Adds up the leading number of each script line. For example "10 5 5", "@ 40", "5 5 5" gives 10,
// then 40, then 45. Lines starting with "?", ">" or "!" add 0 because atoi finds no digits there.
int FramesOf(const std::string& script) {
  int frames = 0;
  size_t at = 0;
  while (at < script.size()) {
    const size_t end = script.find('\n', at);
    const std::string line = script.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A wait ("?"), a jump (">") and a picture ("!") take no frames of
    // their own; "@ N" goes on at frame N (a script comes to it before N:
    // what its waits held and its jumps cut is then made up).
    if (!line.empty() && line[0] == '@') {
      frames = std::atoi(line.c_str() + 1);
    } else if (!line.empty() && line[0] != '#') {
      frames += std::atoi(line.c_str());
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return frames;
}

// The search moves on by one character, so overlapping matches count: "aa" is found twice in
// "aaa".
size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<char*> PlainLocaleEnvironment() {
  // The game speaks the language of the locale it is started in.
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    // LC_ALL and LC_MESSAGES outrank LANG, so they have to go for the LANG added below to decide
    // the language.
    if (v.starts_with("LC_ALL=") || v.starts_with("LC_MESSAGES=") || v.starts_with("LANG=")) continue;
    env.push_back(*e);
  }
  // Static because the returned pointers outlive this call. The other entries point into this
  // process's own environment, so use the vector before changing that.
  static char kPlainLocale[] = "LANG=C.UTF-8";
  env.push_back(kPlainLocale);
  env.push_back(nullptr);
  return env;
}

// Returns an empty string when the folder can't be made; only a folder that was made goes on the
// clean-up list. An empty TMPDIR counts as unset.
std::string MakeTempDir(const std::string& tag) {
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vrk_" + tag + "_XXXXXX";
  char* made = mkdtemp(templ.data());
  if (made == nullptr) return std::string();
  WatchTempDirs();
  TempDirsMade().push_back(made);
  return std::string(made);
}

RunningGame::RunningGame(const std::vector<std::string>& args, const std::string& working_folder) {
  GameStart start;
  start.working_folder = working_folder;
  Start(args, start);
}

RunningGame::RunningGame(const std::vector<std::string>& args, const GameStart& start) { Start(args, start); }

void RunningGame::Start(const std::vector<std::string>& args, const GameStart& start) {
  // A folder the caller names is not put on the clean-up list here.
  const std::string dir = start.output_folder.empty() ? MakeTempDir("run") : start.output_folder;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  out_path_ = dir + "/out.txt";
  err_path_ = dir + "/err.txt";
  std::vector<std::string> full;
  if (start.program.empty()) {
    full.push_back(VRKGAME_BINARY);
    full.push_back("--headless");
  } else {
    full.push_back(start.program);
  }
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of full, which must not change until the spawn is done.
  for (std::string& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added. The output files are opened before the change of
  // folder, so a relative output path means the same place to the child as to the reads made here.
  // O_TRUNC drops what an earlier run left in the same folder.
  posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!start.working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.working_folder.c_str());
  std::vector<char*> env = PlainLocaleEnvironment();
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the program must be given as a path. pid_ is set only on
  // success; the other methods take a pid not above zero as never started.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

RunningGame::~RunningGame() { Stop(); }

// Exit code and signal are filled in only once the child is reaped; until then they keep GameRun's
// defaults.
GameRun RunningGame::Collect() {
  GameRun run;
  if (reaped_) {
    if (WIFEXITED(status_)) run.exit_code = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) run.signal = WTERMSIG(status_);
  }
  run.timed_out = timed_out_;
  run.out = ReadAll(out_path_);
  run.err = ReadAll(err_path_);
  return run;
}

// Blocks with no deadline. A second call skips waitpid and returns the stored status again.
GameRun RunningGame::Wait() {
  if (pid_ > 0 && !reaped_ && waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
  return Collect();
}

// The deadline is checked between calls of pump, which runs on this thread, so a slow pump delays
// the kill.
GameRun RunningGame::WaitUntil(Clock::time_point deadline, const std::function<void()>& pump) {
  while (Alive()) {
    if (Clock::now() > deadline) {
      timed_out_ = true;
      Stop();
      break;
    }
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Collect();
}

bool RunningGame::WaitForOutput(const std::regex& found, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    if (std::regex_search(OutputSoFar(), found)) return true;
    // The child may have written its last output between the read above and its end, so the file
    // is searched once more.
    if (!Alive()) return std::regex_search(OutputSoFar(), found);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// More than a query: the call that first sees the child ended also reaps it and stores the status
// Collect reads.
bool RunningGame::Alive() {
  if (pid_ <= 0 || reaped_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

std::string RunningGame::OutputSoFar() const { return ReadAll(out_path_); }
std::string RunningGame::ErrorsSoFar() const { return ReadAll(err_path_); }

void RunningGame::Signal(int sig) {
  // Once a child is reaped the system may give its pid to another process, hence the check on
  // reaped_.
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

void RunningGame::Stop() {
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  if (waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
}

std::string RunningGame::Report() {
  // Alive comes first because it reaps a child that has just ended, which Collect needs for the
  // ending.
  const std::string state = pid_ <= 0 ? "never started" : Alive() ? "still running" : Collect().Ending();
  return state + "\n--- its stdout:\n" + OutputSoFar() + "--- its stderr:\n" + ErrorsSoFar();
}

std::string GameRun::Ending() const {
  // A run killed at its deadline also carries SIGKILL as its signal, so this test must come first.
  if (timed_out) return "killed at its deadline";
  if (signal != 0) return "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  if (exit_code == -1000) return "never started";
  return "exit code " + std::to_string(exit_code);
}

GameRun RunGame(const std::vector<std::string>& args) {
  RunningGame game(args);
  return game.Wait();
}

// Folders are made anew and files are symlinks, so a test can add or replace entries without
// touching the source, but writing through a link changes the original. Pass an absolute from: a
// relative link target is looked up from the link's own folder. Use a fresh dir, as an existing
// link makes create_symlink throw.
std::string MirrorDataRoot(const std::string& from, const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string root = dir + "/root";
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
    const fs::path to = root / fs::relative(e.path(), from);
    if (e.is_directory()) {
      fs::create_directories(to);
    } else {
      fs::create_directories(to.parent_path());
      fs::create_symlink(e.path(), to);
    }
  }
  return root;
}

// Shifts each frame number in a comma-separated list by kBootSkipFrames: "5,30" becomes 5 and 30
// plus that many. An empty item, and so an empty list or a trailing comma, makes stoi throw.
std::string AfterBoot(const std::string& frames) {
  std::string out;
  size_t at = 0;
  while (at <= frames.size()) {
    const size_t comma = frames.find(',', at);
    const std::string one = frames.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!out.empty()) out += ',';
    out += std::to_string(std::stoi(one) + kBootSkipFrames);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

std::string WritePadsFile(const std::string& dir, const std::string& text) {
  const std::string path = dir + "/pads.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path) << text;
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<int> ScenePath(const std::string& log) {
  std::vector<int> scenes;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    long long frame = 0;
    int scene = 0;
    // A line such as "120 scene 7 " yields 7; repeated scenes stay in the list, in log order.
    if (std::sscanf(line.c_str(), "%lld scene %d ", &frame, &scene) == 2) scenes.push_back(scene);
  }
  return scenes;
}

std::vector<std::string> BattleLines(const std::string& log) {
  std::vector<std::string> battles;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t blank = line.find(' ');
    // Matches "battle " only right after the first blank, and keeps the line from there: "310
    // battle x" gives "battle x".
    if (blank != std::string::npos && line.compare(blank + 1, 7, "battle ") == 0) battles.push_back(line.substr(blank + 1));
  }
  return battles;
}

std::vector<std::string> PauseLines(const std::string& log) {
  std::vector<std::string> pause;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string text = line.substr(blank + 1);
    // The counts 6 and 12 are the lengths of the prefixes with their blank; change them together.
    if (text.compare(0, 6, "pause ") == 0 || text.compare(0, 12, "end-of-play ") == 0) pause.push_back(text);
  }
  return pause;
}

namespace {

// Dropping the frame number lets two logs match when the same events fall on different frames. A
// line without a blank is kept whole.
std::vector<std::string> SceneLogLinesWithoutFrames(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t blank = line.find(' ');
    out.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
  }
  return out;
}

}  // namespace

void ExpectSameSceneLog(const std::string& log, const std::string& kept_name) {
  const std::string kept_path = std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + kept_name;
  const char* write = getenv("SCENE_LOG_WRITE");
  // Only a value starting with "1" rewrites the kept log, and then nothing is compared.
  if (write != nullptr && write[0] == '1') {
    std::ofstream(kept_path, std::ios::binary) << log;
    return;
  }
  const std::vector<std::string> got = SceneLogLinesWithoutFrames(log);
  const std::vector<std::string> want = SceneLogLinesWithoutFrames(ReadWholeFile(kept_path));
  ASSERT_FALSE(want.empty()) << kept_path << " is missing or empty";
  for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    EXPECT_EQ(i < got.size() ? got[i] : "(no line)", i < want.size() ? want[i] : "(no line)")
        << "line " << i + 1 << " of the scene log\n"
        << log;
    // Stops at the first line that differs, but when one log is longer, each of its extra lines is
    // reported.
    if (i < got.size() && i < want.size() && got[i] != want[i]) break;
  }
}

std::vector<int> NotBuiltScenesReached(const std::string& err) {
  std::vector<int> scenes;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    int scene = 0;
    // Both the message text and a "scene N:" at the line's start are needed; a change to the
    // game's wording must be made here too.
    if (line.find("is not built yet; cancel goes back to the main menu") != std::string::npos &&
        std::sscanf(line.c_str(), "scene %d:", &scene) == 1)
      scenes.push_back(scene);
  }
  return scenes;
}
