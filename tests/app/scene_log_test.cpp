// The scene log's battle lines, frame by frame without a game: a battle is
// written as started on its first frame past its entry, as ended once, with
// its winner, when the match is over, and as left (no winner) when the flow
// goes elsewhere before its end; its win demo (scene 12) does not end it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/scene_log.h"
#include "app/shell_net_session.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/data/chara_table.h"
#include "battle/records/input_log.h"
#include "core/battle_setting.h"
#include "training/training.h"
#include "select/battle_slot_list.h"
#include "core/mode_words.h"
#include "scene/scene_control.h"

namespace {

struct SceneLogStep {
  int32_t scene;
  int32_t entry_code;
  int32_t round_end_action;  // 1: the match is over
  int32_t winner;
};

// Runs the steps through the after-dispatch check, one frame each, and
// gives back the log's lines without their frames or fighters.
// `before`, when given, runs ahead of each step with the step's index.
std::vector<std::string> SceneLogRun(const std::vector<SceneLogStep>& steps, bool keep_fighters = false,
                                     const std::function<void(size_t)>& before = {}) {
  char dir[] = "/tmp/vrk_scene_log_XXXXXX";
  const bool made = mkdtemp(dir) != nullptr;
  const std::string path = std::string(made ? dir : "/tmp") + "/scenes.txt";
  std::string error;
  EXPECT_TRUE(app::OpenSceneLog(path, &error)) << error;
  app::FollowSceneFlow();
  for (size_t i = 0; i < steps.size(); ++i) {
    const SceneLogStep& s = steps[i];
    if (before) before(i);
    scene::g_SceneControl.scene_no = s.scene;
    core::SceneEntryCode = s.entry_code;
    battle::BtlRound_SetRoundEndAction(s.round_end_action);
    battle::BtlResult_Get().winner = s.winner;
    app::FollowBattleAfterDispatch();
    ++app::GameFrame().frame_counter;
  }
  app::CloseSceneLog();
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(line.find(' ') + 1);
    // The fighters are whatever the battle tables of this process hold: the
    // mode alone is kept.
    if (!keep_fighters && line.rfind("battle start ", 0) == 0) line = "battle start " + line.substr(line.rfind(' ') + 1);
    lines.push_back(line);
  }
  std::error_code ignored;
  if (made) std::filesystem::remove_all(dir, ignored);
  battle::BtlRound_SetRoundEndAction(-1);
  core::SceneEntryCode = 0;
  scene::g_SceneControl.scene_no = 1;
  return lines;
}

// A room's menu over the scenes of its battle is written as it comes and
// goes (from the scene it came up over); a pad script's wait sees the line
// it asked for once it is written, and only that one.
TEST(SceneLog, ARoomsMenuOverItsBattlesScenesIsWrittenAndAWaitSeesItsLine) {
  app::AwaitSceneLogLine("room menu up over VS screen");
  EXPECT_FALSE(app::SceneLogLineSeen());
  std::vector<bool> seen;
  const std::vector<std::string> lines = SceneLogRun({{15, 0, 0, 0}, {15, 0, 0, 0}, {15, 0, 0, 0}, {1, 0, 0, 0}},
                                                     false, [&seen](size_t i) {
                                                       seen.push_back(app::SceneLogLineSeen());
                                                       if (i == 0) app::NoteShellRoom(true, false);
                                                       if (i == 1) app::NoteShellRoomMenu(true, 15);
                                                       if (i == 3) app::NoteShellRoomMenu(false, 15);
                                                       if (i == 3) app::NoteShellRoom(false, false);
                                                     });
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "room menu up over VS screen"), 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "room menu gone over VS screen"), 1)
      << ::testing::PrintToString(lines);
  const auto in = std::find(lines.begin(), lines.end(), "room entered as a guest");
  EXPECT_NE(in, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_NE(std::find(in, lines.end(), "room left"), lines.end()) << ::testing::PrintToString(lines);
  app::AwaitSceneLogLine("room menu up over battle");
  app::NoteShellRoomMenu(true, 15);
  app::FollowBattleAfterDispatch();
  EXPECT_FALSE(app::SceneLogLineSeen()) << "another line is not the one waited for";
  app::AwaitSceneLogLine("");
}

// The room list's and the room's steps, which another game's script waits
// on, and the network menu's top menu opening, which its own script waits
// on, are written in their own words, in the order they came.
TEST(SceneLog, TheRoomListsAndTheRoomsStepsAreWrittenInTheirWords) {
  using Event = app::ShellNetEvent;
  const struct {
    Event::Kind kind;
    int32_t value;
    bool on;
    const char* line;
  } cases[] = {
      {Event::kRoomSearchMenu, 0, false, "room search menu opens"},
      {Event::kTopMenuOpen, 2, false, "network top menu open"},
      {Event::kRoomListShown, 8, false, "room list shows 8 rooms"},
      {Event::kRoomMembers, 2, false, "room holds 2 members"},
      {Event::kRoomTurnAsked, 0, false, "room entry notice asks for the turn"},
      {Event::kRoomSeatReady, 1, true, "room player 2 ready"},
      {Event::kRoomSeatReady, 0, false, "room player 1 not ready"},
      {Event::kRoomResultShown, 0, false, "room result window up"},
      {Event::kRoomResultAnswered, 0, false, "room result window answered"},
      {Event::kRoomListFailed, 6, false, "room list failed, kind 6"},
  };
  const std::vector<std::string> lines = SceneLogRun({{49, 0, 0, 0}, {49, 0, 0, 0}}, false, [&cases](size_t i) {
    if (i != 0) return;
    for (const auto& c : cases) app::NoteShellRoomState(c.kind, c.value, c.on);
  });
  std::vector<std::string> room;
  for (const std::string& line : lines)
    if (line.rfind("room ", 0) == 0 || line.rfind("network ", 0) == 0) room.push_back(line);
  std::vector<std::string> want;
  for (const auto& c : cases) want.push_back(c.line);
  EXPECT_EQ(room, want) << ::testing::PrintToString(lines);
}

TEST(SceneLog, BattlesAreWrittenOnceFromStartToEnd) {
  // The cases are arcade battles, whatever mode an earlier test's battle
  // (an online one is a versus) left in the battle setting.
  const core::CBtlSetting kept = core::g_BtlSetting;
  core::g_BtlSetting.SetGameMode(0);
  core::g_BtlSetting.SetSinglePlayKind(core::kSinglePlayNormal);
  const struct {
    const char* what;
    std::vector<SceneLogStep> steps;
    std::vector<std::string> want;
  } cases[] = {
      {"won, its win demo, then the next scene",
       {{15, 0, -1, -1}, {1, 1, -1, -1}, {1, 0, -1, -1}, {1, 0, -1, -1}, {1, 0, 1, 1}, {1, 0, 1, 1}, {12, 1, 1, 1},
        {12, 0, 1, 1}, {15, 1, -1, -1}},
       {"battle start arcade", "battle end winner 2P"}},
      {"left from the pause before its end",
       {{1, 1, -1, -1}, {1, 0, -1, -1}, {5, 1, -1, -1}, {5, 0, -1, -1}},
       {"battle start arcade", "battle end winner none"}},
      {"a drawn match",
       {{1, 0, -1, -1}, {1, 0, 2, -1}, {13, 1, 2, -1}},
       {"battle start arcade", "battle end winner none"}},
      // A story battle's talk (scene 12) in the middle keeps it going.
      {"a talk in the middle, then won",
       {{1, 0, -1, -1}, {12, 1, -1, -1}, {12, 0, -1, -1}, {1, 0, -1, -1}, {1, 0, 1, 0}},
       {"battle start arcade", "battle end winner 1P"}},
      {"once again: two battles",
       {{1, 0, -1, -1}, {1, 0, 1, 0}, {12, 1, 1, 0}, {15, 1, -1, -1}, {1, 1, -1, -1}, {1, 0, -1, -1}, {1, 0, 1, 1}},
       {"battle start arcade", "battle end winner 1P", "battle start arcade", "battle end winner 2P"}},
      // Each round (and a replay's seek) sets the battle scene up again.
      {"three rounds: one battle",
       {{1, 1, -1, -1}, {1, 0, -1, -1}, {1, 1, 255, -1}, {1, 0, -1, -1}, {1, 1, 255, -1}, {1, 0, -1, -1}, {1, 0, 1, 0}},
       {"battle start arcade", "battle end winner 1P"}},
      {"no battle", {{3, 1, -1, -1}, {5, 0, -1, -1}, {1, 1, -1, -1}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SceneLogRun(c.steps), c.want) << c.what;
  core::g_BtlSetting = kept;
}

// The fighters named are the ones the battle loaded, from the sides'
// selection records, also where the battle records were left alone (the
// battle runner's run).
TEST(SceneLog, TheFightersAreThoseTheBattleLoaded) {
  battle::CBtlCharaTable& table = battle::BtlCharaTable();
  const battle::CBtlCharaTable kept = table;
  table = battle::CBtlCharaTable{};
  for (const char* name : {"demo_a", "demo_b"}) {
    battle::CBtlCharaTable::Entry e;
    e.valid = e.alive = 1;
    e.name_short = name;
    table.entries.push_back(e);
  }
  selection::CharaSelectSlot_SetChara(0, 0);
  selection::CharaSelectSlot_SetChara(1, 1);
  battle::BtlState().BtlPcInfo[0].chara_no = battle::BtlState().BtlPcInfo[1].chara_no = 0;
  const std::vector<std::string> lines = SceneLogRun({{1, 0, -1, -1}, {1, 0, 1, 0}}, true);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(0, lines[0].rfind(' ')), "battle start demo_a demo_b");
  table = kept;
}

// In a training battle the dummy's recorder and its slots' playback marks
// are written as they change; what the battle starts with is no change.
TEST(SceneLog, TheTrainingDummysRecordingMarksAndPlaybackAreWritten) {
  core::g_BtlSetting.SetMode(3, 0);
  training::TrainingSetting().block = training::TrainingSettingsBlock{};
  training::TrainingSetting().block.slotEnable[4] = 1;
  battle::InputLog& log = battle::InputLog_Get(battle::kInputLogDummy);
  int32_t& state = battle::BtlState().TrainingRec.slot_state[1];
  state = 0;
  log.slot_in_use = -1;
  log.slots[1].length = 4 * 40;
  auto& marks = training::TrainingSetting().block.slotEnable;
  const std::vector<std::string> lines = SceneLogRun(
      {{1, 0, -1, -1}, {1, 0, -1, -1}, {1, 0, -1, -1}, {1, 0, -1, -1}, {1, 0, -1, -1}, {1, 0, -1, -1},
       {1, 0, -1, -1}, {3, 1, -1, -1}},
      false, [&](size_t i) {
        switch (i) {
          case 1:
            state = battle::kInputLogRecording;
            log.slot_in_use = 1;
            marks[1] = 1;
            break;
          case 3: state = 0; break;
          case 4: marks[1] = 0; break;
          case 5: marks[1] = 1; break;
          case 6: state = battle::kInputLogPlaying; break;
          default: break;
        }
      });
  EXPECT_EQ(lines, (std::vector<std::string>{"battle start training", "dummy records slot 2", "dummy slot 2 marked",
                                             "dummy recorded slot 2, 40 frames", "dummy slot 2 unmarked",
                                             "dummy slot 2 marked", "dummy plays slot 2", "battle end winner none"}));
  state = 0;
  log = battle::InputLog{};
  training::TrainingSetting().block = training::TrainingSettingsBlock{};
  core::g_BtlSetting.SetMode(0, 0);
}

TEST(SceneLog, TheExitLineNamesTheFramesAndTheLastScene) {
  EXPECT_EQ(app::SceneLogName(24), "character select");
  EXPECT_EQ(app::SceneLogName(14), "scene 14");
  const std::string line = app::FormatGameExitLine(3000);
  EXPECT_EQ(line.rfind("game: frames 3000, last scene ", 0), 0u) << line;
}

TEST(SceneLog, ALogThatCannotBeWrittenIsRefused) {
  std::string error;
  EXPECT_FALSE(app::OpenSceneLog("/nonexistent-folder/scenes.txt", &error));
  EXPECT_EQ(error, "--scene-log: /nonexistent-folder/scenes.txt cannot be written");
}

}  // namespace
