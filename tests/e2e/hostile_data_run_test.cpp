// Runs of the game binary given what an unlucky or hostile user may hand
// it: input files that are devices, pipes or far too large, fighters whose
// definition script is missing or damaged, data files damaged at random,
// and save folders given relative to the working folder. Each run has a
// deadline: a run that hangs is killed and fails its test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the game to its end or, past the deadline, kills it: the result then
// says it hung.
GameRun RunWithin(const std::vector<std::string>& args, std::chrono::seconds limit, bool* hung,
                  const std::string& working_folder = {}) {
  RunningGame game(args, working_folder);
  const Clock::time_point deadline = Clock::now() + limit;
  *hung = false;
  while (game.Alive()) {
    if (Clock::now() > deadline) {
      *hung = true;
      game.Signal(SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return game.Wait();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a linked file of the mirror with bytes of its own.
void PutFile(const std::string& path, const std::string& bytes) {
  fs::remove_all(path);
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> BattleArgs(const std::string& dir, const std::string& root) {
  return {"--data", root, "--runtime-dir", dir, "--save", dir, "--battle", "demo_a,demo_b"};
}

// --inputs reads only a regular file of an input file's size: a device that
// never ends, a pipe no one writes and a huge file are refused at once with
// the file named, before any window or battle.
TEST(HostileDataRun, InputFilesThatAreNotFilesOrTooLargeAreRefusedAtOnce) {
  const std::string dir = MakeTempDir("hostile_inputs");
  const std::string huge = dir + "/huge.txt", pipe = dir + "/pipe.txt";
  {
    // 100 MB of input lines' room that takes no disk: a sparse file.
    std::ofstream(huge) << "1 5 5\n";
    ASSERT_EQ(truncate(huge.c_str(), 100 << 20), 0);
  }
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {pipe, pipe + ": is not a regular file"},
      {huge, huge + ": is larger than 16777216 bytes"},
  };
  for (const Case& c : cases) {
    bool hung = false;
    const GameRun run = RunWithin({"--runtime-dir", dir, "--save", dir, "--no-draw", "--battle", "demo_a,demo_b",
                                   "--inputs", c.path},
                                  std::chrono::seconds(60), &hung);
    ASSERT_FALSE(hung) << c.path << " was read without end";
    EXPECT_EQ(run.exit_code, 2) << c.path << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("battle:"), std::string::npos) << run.out;
  }
}

// A fighter whose definition script is missing, zero-filled, a folder or
// defines nothing is refused before the battle, with the file named and
// exit code 2; it never fights with no life.
TEST(HostileDataRun, FighterWithABrokenDefinitionScriptIsRefusedNamingTheFile) {
  const std::string dir = MakeTempDir("hostile_fighter");
  const std::string root = MirrorDataRoot(GAME_DATA_ROOT, dir);
  const std::string script = root + "/data/demo_a/demo_a_sc_0.txt";
  const std::string named = "./data/demo_a/demo_a_sc_0.txt: ";
  struct Case {
    const char* what;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing", named + "missing"},
      {"zero-filled", named + "is damaged (holds NUL bytes)"},
      {"a folder", named + "missing"},
      {"defines nothing", named + "defines no Battle_Status table"},
  };
  for (const Case& c : cases) {
    fs::remove_all(script);
    const std::string what = c.what;
    if (what == "zero-filled") PutFile(script, std::string(902, '\0'));
    if (what == "a folder") fs::create_directories(script);
    if (what == "defines nothing") PutFile(script, "// only a comment\nlocal x = 1;\n");
    bool hung = false;
    std::vector<std::string> args = BattleArgs(dir, root);
    args.insert(args.end(), {"--no-draw", "--random-inputs", "3", "--frames", "30"});
    const GameRun run = RunWithin(args, std::chrono::seconds(120), &hung);
    ASSERT_FALSE(hung) << c.what;
    EXPECT_EQ(run.exit_code, 2) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.out.find("battle:"), std::string::npos) << c.what << ": " << run.out;
  }
}

// One way of damaging a file.
enum class Damage { kTruncate, kFlipBit, kZeroRun };

std::string Damaged(std::string bytes, Damage damage, std::mt19937& random) {
  if (bytes.empty()) return bytes;
  const size_t at = random() % bytes.size();
  switch (damage) {
    case Damage::kTruncate:
      bytes.resize(at);
      break;
    case Damage::kFlipBit:
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
      break;
    case Damage::kZeroRun:
      for (size_t i = at; i < bytes.size() && i < at + 1 + random() % 256; ++i) bytes[i] = '\0';
      break;
  }
  return bytes;
}

// The headless battle on a seeded sample of damaged fighter files
// (truncated, one bit flipped, a run zeroed), drawn so that every reader
// and the sprite drawing see the damage. Under the sanitizers a report
// aborts the run: each must end on its own, with a battle or exit code 2.
// The first case is the top bit of the sheet's first cell edge, which once
// overflowed the sprite's edge arithmetic. CI runs a few seeded cases;
// DAMAGED_DATA_RUNS and DAMAGED_DATA_SEED ask for more or others.
TEST(HostileDataRun, DamagedFighterFilesNeverCrashTheBattle) {
  const char* runs_text = std::getenv("DAMAGED_DATA_RUNS");
  const char* seed_text = std::getenv("DAMAGED_DATA_SEED");
  const int runs = runs_text != nullptr && std::atoi(runs_text) > 0 ? std::atoi(runs_text) : 2;
  std::mt19937 random(seed_text != nullptr ? static_cast<uint32_t>(std::strtoul(seed_text, nullptr, 10)) : 95u);
  const std::string dir = MakeTempDir("hostile_damaged");
  const std::string root = MirrorDataRoot(GAME_DATA_ROOT, dir);
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(root + "/data/demo_a"))
    if (e.is_regular_file()) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const std::string sheet = root + "/data/demo_a/demo_a.bmc";
  for (int i = 0; i <= runs; ++i) {
    std::string name, bytes, what;
    if (i == 0) {
      name = "demo_a.bmc";
      bytes = ReadText(sheet);
      // The cell offset table starts at byte 8260; the cell's left edge is
      // 48 bytes into its header.
      size_t cell = 0;
      for (size_t n = 0; n < 8192 && 8260 + 4 * n + 4 <= bytes.size(); ++n) {
        uint32_t off = 0;
        for (int k = 0; k < 4; ++k) off |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[8260 + 4 * n + k])) << (8 * k);
        if (off != 0xFFFFFFFFu && off + 72 <= bytes.size()) {
          cell = off;
          break;
        }
      }
      ASSERT_NE(cell, 0u) << "the demo sheet has no cell";
      bytes[cell + 51] = static_cast<char>(bytes[cell + 51] ^ 0x80);
      what = "demo_a.bmc with its first cell's left edge's top bit flipped";
    } else {
      name = files[random() % files.size()];
      const Damage damage = static_cast<Damage>(random() % 3);
      bytes = Damaged(ReadText(root + "/data/demo_a/" + name), damage, random);
      what = name + (damage == Damage::kTruncate ? " truncated" : damage == Damage::kFlipBit ? " bit-flipped" : " zeroed");
    }
    const std::string path = root + "/data/demo_a/" + name;
    const std::string original = fs::read_symlink(path).string();
    PutFile(path, bytes);
    bool hung = false;
    std::vector<std::string> args = BattleArgs(dir, root);
    args.insert(args.end(), {"--random-inputs", "3", "--frames", "20", "--screenshot-at", "20"});
    const GameRun run = RunWithin(args, std::chrono::seconds(180), &hung);
    ASSERT_FALSE(hung) << what;
    EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 2) << what << ": exit " << run.exit_code << "\n" << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << what << ":\n" << run.err;
    fs::remove(path);
    fs::create_symlink(original, path);
  }
}

// Relative --save, --data and --runtime-dir name folders below the working
// folder, once: the settings land in <save>/Save/zavpw.ini, not in a copy of
// the save folder below itself.
TEST(HostileDataRun, RelativeFoldersResolveOnceAgainstTheWorkingFolder) {
  const std::string dir = MakeTempDir("hostile_relative");
  fs::create_directories(dir + "/relsave");
  fs::create_directories(dir + "/rt");
  const std::string data = fs::relative(GAME_DATA_ROOT, dir).string();
  bool hung = false;
  const GameRun run = RunWithin({"--data", data, "--runtime-dir", "rt", "--save", "./relsave", "--frames", "1"},
                                std::chrono::seconds(120), &hung, dir);
  ASSERT_FALSE(hung);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(dir + "/relsave/Save/zavpw.ini")) << run.err;
  EXPECT_FALSE(fs::exists(dir + "/relsave/relsave")) << "the save folder was joined to itself";
  EXPECT_NE(ReadText(dir + "/relsave/Save/zavpw.ini").find("UpdateTime="), std::string::npos);
  EXPECT_EQ(run.err.find("could not be written"), std::string::npos) << run.err;
}

}  // namespace
