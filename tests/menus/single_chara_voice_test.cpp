// The character under the single-player menu's grid cursor speaks: the
// idle lines after resting, the decide line at a pick, nothing while the
// cursor keeps moving; the lines load on the object's loader thread. The
// lines are stand-ins that log what is asked of them, so no sound device
// is needed.
#include "menus/single_chara_voice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"

using namespace menus;

namespace {

struct LineLog {
  std::vector<std::string> loaded;
  std::vector<std::string> played;
  int32_t playing_frames = 0;  // how long the next started line sounds
};
LineLog g_log;

class LoggedLine;
std::vector<LoggedLine*> g_lines;  // the lines alive, oldest first

class LoggedLine : public SingleVoiceLine {
 public:
  explicit LoggedLine(std::string path) : path_(std::move(path)) { g_lines.push_back(this); }
  ~LoggedLine() override { std::erase(g_lines, this); }
  void PlayFromStart() override {
    g_log.played.push_back(path_);
    left_ = g_log.playing_frames;
  }
  void StopAndRewind() override { left_ = 0; }
  bool IsPlaying() const override { return left_ > 0; }
  // The line sounds for its frames, counted by the test.
  void Tick() {
    if (left_ > 0) --left_;
  }

 private:
  std::string path_;
  int32_t left_ = 0;
};
std::unique_ptr<SingleVoiceLine> LoadLogged(const std::string& path) {
  g_log.loaded.push_back(path);
  return std::make_unique<LoggedLine>(path);
}

// The fixture's voice loads through the loader the test picks.
SingleVoiceLoader g_loader = &LoadLogged;
std::unique_ptr<SingleVoiceLine> LoadPicked(const std::string& path) { return g_loader(path); }

std::string Line(const char* name, int n) { return SingleCharaVoicePath(name, n); }

class SingleCharaVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = LineLog{};
    g_loader = &LoadLogged;
    std::vector<battle::CBtlCharaTableEntry> entries(3);
    const char* names[] = {"demo_a", "demo_b", ""};
    for (int32_t i = 0; i < 3; ++i) {
      entries[i].in_use = 1;
      entries[i].valid = i < 2 ? 1 : 0;  // 2 is a hole: no name
      entries[i].name_short = names[i];
      entries[i].chara_no = i;
    }
    battle::BtlCharaTable().entries = entries;
    voice_.StartThread();
    Settle();
  }
  void TearDown() override {
    voice_.Reset();
    g_loader = &LoadLogged;
  }
  // Waits for the loader to start and for a load handed over to finish,
  // so that the frames count as they would with lines that load at once.
  void Settle() {
    for (int i = 0; i < 5000 && (voice_.LoadRunning() || voice_.LoadWord() == CSingleCharaVoice::kLoadNone); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Frames of the sequence; the started lines sound out as they go.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      voice_.Update();
      Settle();
      for (LoggedLine* l : g_lines) l->Tick();
    }
  }
  // Frames until something more is played; -1 within `limit` none.
  int FramesUntilPlayed(int limit) {
    const size_t before = g_log.played.size();
    for (int f = 1; f <= limit; ++f) {
      Run(1);
      if (g_log.played.size() > before) return f;
    }
    return -1;
  }
  CSingleCharaVoice voice_{&LoadPicked};
};

TEST_F(SingleCharaVoiceTest, RestingPlaysTheFirstLineAfter300FramesAndTheSecond300AfterTheFirstEnds) {
  g_log.playing_frames = 40;
  voice_.Request(1);
  // The hand-over frame loads the three lines and counts as a rested frame.
  EXPECT_EQ(FramesUntilPlayed(400), 301);
  EXPECT_EQ(g_log.loaded, (std::vector<std::string>{Line("demo_b", 0), Line("demo_b", 1), Line("demo_b", 2)}));
  EXPECT_EQ(g_log.played, (std::vector<std::string>{Line("demo_b", 0)}));
  // The first line sounds for 40 frames; the wait counts from its end.
  EXPECT_EQ(FramesUntilPlayed(600), 40 + 300);
  EXPECT_EQ(g_log.played.back(), Line("demo_b", 1));
  EXPECT_EQ(FramesUntilPlayed(1000), -1);
  EXPECT_EQ(voice_.state, CSingleCharaVoice::kIdle);
}

TEST_F(SingleCharaVoiceTest, ACursorThatKeepsMovingNeverSpeaks) {
  for (int i = 0; i < 20; ++i) {
    voice_.Request(i % 2);
    Run(299);
  }
  EXPECT_TRUE(g_log.played.empty());
  // Each change of character loads the new one's lines.
  EXPECT_EQ(g_log.loaded.size(), 20u * 3u);
}

TEST_F(SingleCharaVoiceTest, APickStopsTheIdleLineAndPlaysTheDecideLineOnTheNextFrame) {
  g_log.playing_frames = 100;
  voice_.Request(0);
  ASSERT_EQ(FramesUntilPlayed(400), 301);
  ASSERT_TRUE(g_lines[0]->IsPlaying());
  voice_.StopAll();
  voice_.RequestDecide(0);
  EXPECT_FALSE(g_lines[0]->IsPlaying());
  // The cursor moving on while the decide line waits changes nothing.
  voice_.Request(1);
  EXPECT_EQ(FramesUntilPlayed(10), 2);
  EXPECT_EQ(g_log.played.back(), Line("demo_a", 2));
  EXPECT_EQ(g_log.loaded.size(), 3u);
  EXPECT_EQ(voice_.state, CSingleCharaVoice::kIdle);
}

TEST_F(SingleCharaVoiceTest, APickOfAnotherCharacterLoadsItsLinesFirst) {
  voice_.Request(0);
  Run(10);
  voice_.RequestDecide(1);
  // The hand-over frame loads, the next one plays.
  EXPECT_EQ(FramesUntilPlayed(10), 2);
  EXPECT_EQ(g_log.played, (std::vector<std::string>{Line("demo_b", 2)}));
}

TEST_F(SingleCharaVoiceTest, ACharacterWithoutANameRunsTheSequenceSilently) {
  voice_.Request(2);
  Run(1000);
  EXPECT_TRUE(g_log.loaded.empty());
  EXPECT_TRUE(g_log.played.empty());
  EXPECT_EQ(voice_.state, CSingleCharaVoice::kIdle);
}

TEST_F(SingleCharaVoiceTest, AfterLeavingNothingLoadsOrPlays) {
  voice_.Request(0);
  Run(100);
  voice_.Cancel();
  voice_.Request(1);
  voice_.RequestDecide(1);
  Run(1000);
  EXPECT_TRUE(g_log.played.empty());
  EXPECT_EQ(g_log.loaded.size(), 3u);
}

// The loader at work holds no frame up: the frames go on, counting, while
// the lines load, nothing plays meanwhile, and the first line plays on the
// first counted frame past the rest once they are held. Without a loader
// nothing ever loads or plays.
std::atomic<bool> g_gate_open{false};
std::unique_ptr<SingleVoiceLine> LoadBehindGate(const std::string& path) {
  for (int i = 0; i < 2000 && !g_gate_open.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return LoadLogged(path);
}

TEST_F(SingleCharaVoiceTest, LinesLoadOnTheLoaderWhileTheFramesGoOn) {
  g_gate_open = false;
  g_loader = &LoadBehindGate;
  voice_.Request(1);
  for (int i = 0; i < 400; ++i) voice_.Update();
  EXPECT_TRUE(voice_.LoadRunning());
  EXPECT_TRUE(g_log.played.empty());
  EXPECT_FALSE(voice_.Play(0));
  g_gate_open = true;
  Settle();
  EXPECT_EQ(g_log.loaded.size(), 3u);
  // The rest was over long ago: the first line plays on the next frame.
  EXPECT_EQ(FramesUntilPlayed(5), 1);
  EXPECT_EQ(g_log.played, (std::vector<std::string>{Line("demo_b", 0)}));

  CSingleCharaVoice without_loader(&LoadLogged);
  without_loader.Request(0);
  for (int i = 0; i < 400; ++i) without_loader.Update();
  EXPECT_FALSE(without_loader.IsReady());
  EXPECT_EQ(g_log.loaded.size(), 3u);
}

TEST(SingleCharaVoicePath, NamesTheCharactersFolderAndLine) {
  EXPECT_EQ(SingleCharaVoicePath("demo_a", 2), "./se/charaselect_se/demo_a/demo_a_00_4002");
  EXPECT_EQ(SingleCharaVoicePath("", 0), "");
}

}  // namespace
