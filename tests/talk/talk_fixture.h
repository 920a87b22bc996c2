// A data folder of the talk's own for each case: the files a talk loads,
// written with CR LF line ends, below a fresh temp folder that is the data
// and save root while the case runs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "gfx/pat_file.h"
#include "talk/message_config.h"
#include "writers.h"

namespace talktest {

// LF line ends become CR LF, as the demo data's texts are written.
inline std::string CrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class TalkDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_data_ = core::GetDataRoot();
    old_save_ = core::GetSaveRoot();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            ("talk_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    core::SetDataRoot(root_.string());
    core::SetSaveRoot(root_.string());
    // Each case starts with no message configuration, whatever the last
    // one selected.
    talk::ForgetAllMessageConfigs();
  }
  void TearDown() override {
    core::SetDataRoot(old_data_);
    core::SetSaveRoot(old_save_);
    std::filesystem::remove_all(root_);
  }
  // Writes a game path below the root; `text` gets CR LF line ends unless raw.
  void Write(const std::string& game_path, const std::string& text, bool raw = false) {
    const std::filesystem::path p = root_ / game_path;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    const std::string bytes = raw ? text : CrLf(text);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(const std::string& game_path) { std::filesystem::remove(root_ / game_path); }
  // What every talk needs besides its own script.
  void WriteTalkBasics() {
    Write("BattleRes/talk/script/sub.txt", "// shared\n\\e\n");
    Write("BattleRes/talk/script/talk_chara_name_table.csv", "key,name,a,b\nchr_a,Ardo,0,0\nchr_b,Bero,1,2\n");
    gfx::CPatData empty;
    const std::vector<uint8_t> pat = chardata::WritePatFile(empty, true);
    Write("BattleRes/talk/st_pat/story_a00.pat", std::string(pat.begin(), pat.end()), true);
  }

  std::filesystem::path root_;
  std::string old_data_;
  std::string old_save_;
};

}  // namespace talktest

#include <chrono>
#include <thread>

#include "battle/battle_setup.h"
#include "core/script_host.h"
#include "talk/talk_controller.h"

namespace talktest {

inline constexpr const char* kScript = "BattleRes/talk/script/demo/a.txt";

// Waits (up to 5 s, the machine may be busy) while the loader thread works.
inline void WaitForLoader(const talk::CTalkController* c) {
  for (int spin = 0; c != nullptr && spin < 5000 && c->state == talk::kStateLoading &&
                     c->loaderThread.Result() == talk::kLoadRunning && c->loadThreadPending == 0;
       ++spin)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs frames with no key until `done` or `frames` frames passed; waits for
// the loader thread between frames so a load takes one frame of its own.
template <class Done>
int RunFrames(talk::CTalkController& c, int frames, Done done) {
  const bool none[talk::CTalkKeyState::kEntries] = {};
  for (int i = 0; i < frames; ++i) {
    if (done()) return i;
    WaitForLoader(&c);
    c.UpdateWithKeys(none);
  }
  return frames;
}

// One frame with the given keys held.
inline void Frame(talk::CTalkController& c, std::initializer_list<int32_t> pushed) {
  bool keys[talk::CTalkKeyState::kEntries] = {};
  for (const int32_t k : pushed) keys[k] = true;
  c.UpdateWithKeys(keys);
}

// Loads `script` as the controller's talk and runs to its first wait.
inline void StartTalk(talk::CTalkController& c, const std::string& path = kScript) {
  c.Release();
  c.Reset();
  ASSERT_TRUE(c.SetScriptPath(path));
  c.LoadMessageConfig();
  RunFrames(c, 50, [&] { return c.state != talk::kStateStart && c.state != talk::kStateLoading; });
}

// A character table holding one entry, restored afterwards.
class CharaTableScope {
 public:
  explicit CharaTableScope(const char* name) : saved_(battle::BtlCharaTable().entries) {
    battle::BtlCharaTable().entries.clear();
    battle::CBtlCharaTableEntry e;
    e.valid = 1;
    e.alive = 1;
    e.name_short = name;
    battle::BtlCharaTable().entries.push_back(e);
  }
  ~CharaTableScope() { battle::BtlCharaTable().entries = saved_; }

 private:
  std::vector<battle::CBtlCharaTableEntry> saved_;
};

}  // namespace talktest
