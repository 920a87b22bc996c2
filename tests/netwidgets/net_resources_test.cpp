/*
 * Checks that loading the network resources by numbered step codes fills the right slots, tables
 * and pattern sets, and that each unload mode releases the right ones. A test writes codes into
 * StepList(), runs them through LoadInCaller, StartLoad or the loading scene, and then reads the
 * slots or what the fakes recorded. The fakes replace the picture source, the host and the music,
 * so no device is needed. The fixture starts on an empty data folder, while the last two tests
 * read the demo data set. Loads begun through StartLoad or the scene run on a worker thread, so
 * their records are read only after the end has been seen.
 */
#include "netwidgets/net_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "netwidgets/net_loading_scene.h"
#include "netwidgets/net_widget_set.h"
#include "scene/now_loading.h"
#include "scene/scene_loader.h"
#include "core/game_file.h"
#include "support/demo_chara_files.h"
#include "support/gfx_fixture.h"
#include "support/temp_game_folder.h"

namespace netwidgets {
namespace {

// Hands out handles that stand for pictures; paths in `missing` have none.
// A gate, when closed, holds every load until it opens.
class FakePictures final : public NetPictureSource {
 public:
  // Sleeps in 1 ms steps while the gate is closed, which pins the loading thread inside its first
  // picture. The name is logged before the `missing` check, so `loads` counts requests, including
  // those that fail.
  gfx::DxTexHandle LoadPicture(const char* base_name) override {
    while (held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loads.push_back(base_name);
    if (missing.count(base_name)) return nullptr;
    // The handle is the address of a cell that holds a null texture. Cells are kept until the fake
    // dies, so an address is not handed out twice and a second release of the same handle cannot
    // hit a newer picture.
    cells_.push_back(std::make_unique<gfx::CDxTex*>(nullptr));
    gfx::DxTexHandle h = cells_.back().get();
    live_[h] = base_name;
    return h;
  }
  void ReleasePicture(gfx::DxTexHandle handle) override {
    // erase() returns 0 for a handle that is not live, so a null handle fails here as well as a
    // repeated one.
    EXPECT_EQ(live_.erase(handle), 1u) << "released twice or never loaded";
  }
  size_t Live() const { return live_.size(); }
  std::string PathOf(gfx::DxTexHandle h) const {
    auto it = live_.find(h);
    return it == live_.end() ? "" : it->second;
  }

  std::set<std::string> missing;
  // A plain vector filled by whichever thread runs the load; read it only once that load has
  // ended.
  std::vector<std::string> loads;
  // Atomic because the test thread opens the gate while the loading thread polls it.
  std::atomic<bool> held{false};

 private:
  std::deque<std::unique_ptr<gfx::CDxTex*>> cells_;
  std::map<gfx::DxTexHandle, std::string> live_;
};

// Stands in for the screens' side of a load: it notes which codes and unload modes reach the host
// and in what order, and does no work of its own.
class RecordingHost final : public NetMenuResourceHost {
 public:
  void LoadMenuMusic(uint8_t selection, int32_t context) override {
    musicLoads.push_back({selection, context});
  }
  std::vector<int32_t> DisplayOrderCharacters() override { return characters; }
  void RunScreenStep(int32_t code, scene::CPaniData* pattern) override {
    steps.push_back(code);
    // Only whether a pattern came along is kept, not the pointer, so nothing here depends on how
    // long the pattern lives.
    patternGiven.push_back(pattern != nullptr);
  }
  void UnloadScreenSteps(uint32_t mode, bool, const std::vector<int32_t>&) override { unloads.push_back(mode); }
  void ResetDisplayStates() override { ++displayResets; }
  NetCharaFiles* CharaFiles() override { return files; }

  bool Ran(int32_t code) const { return std::count(steps.begin(), steps.end(), code) > 0; }

  std::vector<std::pair<uint8_t, int32_t>> musicLoads;
  std::vector<int32_t> characters;
  std::vector<int32_t> steps;
  std::vector<bool> patternGiven;
  std::vector<uint32_t> unloads;
  int32_t displayResets = 0;
  // Null by default, the state in which the character steps have no files to read. The host does
  // not own what a test puts here.
  NetCharaFiles* files = nullptr;
};

// Counts StopAndFree and ignores Play and Stop, so `stops` shows exactly how often the music was
// released.
class CountingMusic final : public MenuMusic {
 public:
  bool IsLocked() override { return false; }
  int32_t PlayingTrack() override { return -1; }
  int32_t CurrentTrack() override { return -1; }
  void StopAndFree() override { ++stops; }
  void Play(int32_t) override {}
  void Stop() override {}
  bool IsValidTrack(int32_t track) override { return InMenuTrackRange(track); }
  int32_t stops = 0;
};

class NetResources : public ::testing::Test {
 protected:
  // Runs the codes on the calling thread, so the results can be checked on the next line without
  // waiting.
  void RunInCaller(std::vector<int32_t> steps) {
    set.resources.StepList() = std::move(steps);
    set.resources.LoadInCaller(false, false);
  }
  // Fills a text table from memory, since the data folder has no CSV file unless a test puts one
  // there.
  void LoadTable(int32_t t, const std::string& text) { set.textCells.LoadTableFromImage(t, text.data(), text.size()); }

  TempGameFolder folder;  // an empty data root: no file of the set exists
  CountingMusic music;
  RecordingHost host;
  FakePictures pictures;
  // Must stay below the fakes it refers to: members are destroyed in reverse order, and the set
  // still releases pictures and may wait for a running load while it is destroyed.
  NetworkWidgetSet set{music, host, pictures};
  // A reference into the set, so it shows the current slots after every load and unload.
  const NetResourceSlots& slots = set.resources.Slots();
};

// Polls up to 5000 times with a 1 ms sleep between, so a load that never ends fails the test after
// some seconds and does not hang it. Update() has to be called in the loop, because it is what
// notices the end of the load.
bool WaitDone(CNetworkMenuLoadingScene& loading) {
  for (int i = 0; i < 5000 && !loading.IsDone(); ++i) {
    loading.Update();
    if (!loading.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return loading.IsDone();
}

TEST_F(NetResources, TheLoadingSceneRunsEveryStepButTheOtherBackgroundReload) {
  scene::CNowLoading overlay;
  // A marker value: the check after Start() proves that Start() replaced it.
  overlay.anime_priority = 999;
  CNetworkMenuLoadingScene loading(set.resources, overlay);
  ASSERT_EQ(loading.Start(true), 1);
  EXPECT_EQ(overlay.anime_priority, kNetLoadingOverlayLayer);
  ASSERT_TRUE(WaitDone(loading));
  EXPECT_TRUE(host.Ran(22));
  EXPECT_FALSE(host.Ran(23));
  for (int32_t code : {14, 19, 20, 24}) EXPECT_TRUE(host.Ran(code)) << code;
  EXPECT_EQ(host.musicLoads.size(), 1u);
  EXPECT_TRUE(set.bgmList.IsLoaded());
  // The display reset once, on the poll that saw the end.
  EXPECT_EQ(host.displayResets, 1);
  // The reset belongs to the poll that first sees the end, so one more poll must leave the count
  // at 1.
  loading.Update();
  EXPECT_EQ(host.displayResets, 1);
  // Every sheet of codes 1..13 asked for (no illustration: no character),
  // and the 39 profile pictures of code 30.
  EXPECT_EQ(pictures.loads.size(), 5u + 1u + 1u + 1u + 3u + 3u + 39u);
  EXPECT_TRUE(set.resources.ProfilePictures().Loaded());
  loading.ClearDone();
  EXPECT_FALSE(loading.IsDone());
}

TEST_F(NetResources, TheWorkersListsRunOneBackgroundReloadEach) {
  struct Case {
    bool flag;
    int32_t runs, skips;
  };
  for (const Case c : {Case{true, 23, 22}, Case{false, 22, 23}}) {
    // The host is shared by both cases. Without this, the 23 recorded by the first case would fail
    // the second, which expects 23 to be skipped.
    host.steps.clear();
    set.resources.StepList() = NetStepList_BuildAll(c.flag);
    set.resources.LoadInCaller(false, true);
    EXPECT_TRUE(host.Ran(c.runs)) << c.flag;
    EXPECT_FALSE(host.Ran(c.skips)) << c.flag;
  }
}

TEST_F(NetResources, CodesOutsideTheTableDoNothing) {
  // The bad codes come first on purpose: 6 still loads its one sheet, so an unknown code is passed
  // over and does not end the list.
  RunInCaller({32, -1, 1000, 6});
  EXPECT_EQ(pictures.loads, std::vector<std::string>{"grpdat/Network/new/network_list00"});
  EXPECT_TRUE(host.steps.empty());
}

TEST_F(NetResources, IllustrationsGoToTheirCharactersSlotsAndExtraNumbersAreIgnored) {
  // Valid numbers are 0 to 63, so 5, 0 and 63 load while 64, -1 and 1000 are dropped, which leaves
  // three live pictures. Slots go by character number, not by place in this list: slot 1 stays
  // empty although the list has a second entry.
  host.characters = {5, 0, 63, 64, -1, 1000};
  RunInCaller({8});
  EXPECT_EQ(pictures.Live(), 3u);
  EXPECT_EQ(pictures.PathOf(slots.illustrations[5]), "grpdat/Network/chr_illust/network_chr005");
  EXPECT_EQ(pictures.PathOf(slots.illustrations[63]), "grpdat/Network/chr_illust/network_chr063");
  EXPECT_NE(slots.illustrations[0], nullptr);
  EXPECT_EQ(slots.illustrations[1], nullptr);
  // No characters: no illustration.
  host.characters.clear();
  // Releases the three pictures first, so the count of 0 below speaks for the second load alone.
  set.resources.Unload(0, false);
  RunInCaller({8});
  EXPECT_EQ(pictures.Live(), 0u);
}

TEST_F(NetResources, AMissingPictureIsNamedAndItsSlotStaysEmpty) {
  pictures.missing.insert("grpdat/Network/new/network_icon01");
  testing::internal::CaptureStderr();
  RunInCaller({1, 2, 3});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("grpdat/Network/new/network_icon01"), std::string::npos) << said;
  EXPECT_EQ(said.find("network_icon00"), std::string::npos) << said;
  EXPECT_NE(slots.iconSheets[0], nullptr);
  EXPECT_NE(slots.iconSheets[1], nullptr);
  // The number in the file name is not the slot index: the missing network_icon01 belongs to slot
  // 2. Its neighbours load as usual, so one missing picture does not stop the steps after it.
  EXPECT_EQ(slots.iconSheets[2], nullptr);
}

TEST_F(NetResources, PatternStepsHandTheirPatternToTheScreensAndMarkTheSetsLoaded) {
  testing::internal::CaptureStderr();
  RunInCaller({15, 16, 18});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("grpdat/Network/new/network00.pat"), std::string::npos) << said;
  EXPECT_EQ(host.steps, (std::vector<int32_t>{15, 16, 18}));
  EXPECT_EQ(host.patternGiven, (std::vector<bool>{true, true, true}));
  // Three codes mark four sets, so one code can cover more than one. The pattern files do not
  // exist here, so IsLoaded() tells that the step ran, not that a file was found.
  for (int32_t i : {1, 2, 3, 4}) EXPECT_TRUE(set.resources.PatternSet(i).IsLoaded()) << i;
  EXPECT_FALSE(set.resources.PatternSet(0).IsLoaded());
  EXPECT_FALSE(set.resources.PatternSet(5).IsLoaded());
}

// Everything a full list loads, and the tables the CSV step would read.
void LoadEverything(NetResources* t, RecordingHost& host, NetworkWidgetSet& set) {
  // Without characters the illustration step loads nothing, and the later checks that
  // illustrations[0] was released would pass for no reason.
  host.characters = {0, 1};
  set.resources.StepList() = NetLoadingSceneStepList();
  set.resources.LoadInCaller(false, false);
  for (int32_t table = 0; table < kNetTextTableCount; ++table) {
    // Each table's first cell carries the table's own number, so a check can tell which table a
    // cell came from.
    const std::string text = "cell of " + std::to_string(table) + "\r\n";
    set.textCells.LoadTableFromImage(table, text.data(), text.size());
  }
  const std::string battle = "a,b,c\r\n";
  set.csvTables.battle.LoadFromImage(battle.data(), battle.size());
  set.csvTables.rootMenuInfo.LoadFromImage(battle.data(), battle.size());
  (void)t;
}

TEST_F(NetResources, UnloadModeOneKeepsWhatTheLobbyStillShows) {
  LoadEverything(this, host, set);
  // A baseline, so that only the stop made by Unload() is counted.
  const int32_t stops = music.stops;
  set.resources.Unload(1, false);
  EXPECT_EQ(music.stops, stops + 1);
  EXPECT_EQ(host.unloads.back(), 1u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_NE(slots.iconSheets[static_cast<size_t>(i)], nullptr) << i;
  EXPECT_EQ(slots.iconSheets[4], nullptr);
  EXPECT_NE(slots.systemFontSheet, nullptr);
  EXPECT_NE(slots.frameRateIcons, nullptr);
  EXPECT_NE(slots.stageSample, nullptr);
  EXPECT_EQ(slots.listSheet, nullptr);
  EXPECT_EQ(slots.illustrations[0], nullptr);
  EXPECT_EQ(slots.roomChips[0], nullptr);
  EXPECT_EQ(slots.tableSheet, nullptr);
  EXPECT_EQ(slots.roomIconSheet, nullptr);
  EXPECT_TRUE(set.resources.PatternSet(1).IsLoaded());
  EXPECT_TRUE(set.resources.PatternSet(4).IsLoaded());
  EXPECT_FALSE(set.resources.PatternSet(2).IsLoaded());
  EXPECT_FALSE(set.resources.PatternSet(3).IsLoaded());
  EXPECT_STREQ(set.csvTables.GetBattleStateLine(0), "a");
  EXPECT_STREQ(set.csvTables.GetRootMenuInfoText(0), "a");
  // The lobby's tables go, their cells read null; rank_match.csv stays.
  EXPECT_EQ(set.textCells.Cell(0), nullptr);
  // Cell() counts through all the tables in one run of numbers, so a table's first cell is found
  // at its `first`; TableCell() is the call that counts within one table.
  EXPECT_STREQ(set.textCells.Cell(NetTextCellTableAt(kRankMatchTable).first), "cell of 2");
  EXPECT_FALSE(set.bgmList.IsLoaded());
  // The information lines and the profile pictures go with the lobby.
  EXPECT_EQ(set.resources.ActivityTable().Rows(), 0);
  EXPECT_FALSE(set.resources.ProfilePictures().Loaded());
  // Mode 2 is mode 1; a mode above 3 releases nothing.
  set.resources.Unload(7, false);
  // This sheet outlived mode 1, so it is one that mode 7 could still have released.
  EXPECT_NE(slots.iconSheets[0], nullptr);
}

TEST_F(NetResources, UnloadModeZeroReleasesAllButThePlayerMatchTableWhenKept) {
  LoadEverything(this, host, set);
  set.resources.Unload(0, true);
  EXPECT_EQ(pictures.Live(), 0u);
  for (int32_t i = 0; i < kNetPatternSetCount; ++i) EXPECT_FALSE(set.resources.PatternSet(i).IsLoaded()) << i;
  const NetTextCellTable& pm = NetTextCellTableAt(kPlayerMatchTable);
  EXPECT_STREQ(set.textCells.Cell(pm.first), "cell of 4");
  EXPECT_EQ(set.textCells.Cell(0), nullptr);
  // Mode 0 goes further than mode 1, which leaves both this table and the battle table in place.
  EXPECT_EQ(set.textCells.Cell(NetTextCellTableAt(kRankMatchTable).first), nullptr);
  EXPECT_FALSE(set.csvTables.battle.IsLoaded());
  // Without keep, player_match.csv goes too.
  LoadEverything(this, host, set);
  set.resources.Unload(0, false);
  EXPECT_EQ(set.textCells.Cell(pm.first), nullptr);
}

TEST_F(NetResources, UnloadModeThreeReleasesOnlyWhatTheListedCodesLoaded) {
  // The one file in the folder, so that code 27 has a row to load and its survival can be checked
  // below.
  folder.Put("grpdat/Network/csv/battle_activity.csv", "Battles,%NUM%\r\n");
  RunInCaller({1, 2, 13, 15, 27, 30});
  EXPECT_EQ(set.resources.ActivityTable().Rows(), 1);
  LoadTable(kRootMenuTable, "x\r\n");
  // For mode 3 the step list says what to release, not what to load. Of the loaded codes 1, 2, 13,
  // 15, 27 and 30, only 2, 15 and 30 are listed again, so the results of 1, 13 and 27 must stay.
  // Codes 21 and 23 were not run before, and listing them does no harm.
  set.resources.StepList() = {2, 15, 21, 23, 30};
  set.resources.Unload(3, false);
  EXPECT_FALSE(set.resources.ProfilePictures().Loaded());
  EXPECT_GT(set.resources.ActivityTable().Rows(), 0) << "code 27 was not listed";
  EXPECT_NE(slots.iconSheets[0], nullptr);
  EXPECT_EQ(slots.iconSheets[1], nullptr);
  EXPECT_NE(slots.systemFontSheet, nullptr);
  EXPECT_FALSE(set.resources.PatternSet(1).IsLoaded());
  EXPECT_STREQ(set.textCells.Cell(0), "x");
  EXPECT_EQ(music.stops, 0);
  // The first list touched neither the text tables nor the music; this one drops the tables and
  // stops the music once.
  set.resources.StepList() = {0, 20};
  set.resources.Unload(3, false);
  EXPECT_EQ(set.textCells.Cell(0), nullptr);
  EXPECT_EQ(music.stops, 1);
}

TEST_F(NetResources, TheCsvStepAssignsTheValueLabelsAndTheNumberGap) {
  std::string rank, ranking;
  // Row 17 is left empty. The labels start at row 15, so label 2 takes row 15 + 2 = 17 and shows
  // what an empty cell does. The 24 rows end at row 23, the one the extra label reads.
  for (int32_t r = 0; r < 24; ++r) rank += (r == 17 ? std::string() : "rank " + std::to_string(r)) + "\r\n";
  for (int32_t r = 0; r < 51; ++r) ranking += "board " + std::to_string(r) + "\r\n";
  // Both files must be in place before step 20 runs, since that step reads them from the data
  // folder.
  folder.Put("grpdat/Network/csv/rank_match.csv", rank);
  folder.Put("grpdat/Network/csv/ranking.csv", ranking);
  RunInCaller({20});
  const auto& labels = set.resources.ValueLabels();
  EXPECT_EQ(labels[0], "rank 15");
  EXPECT_EQ(labels[2], "");  // an empty cell keeps the label it had
  EXPECT_EQ(labels[3], "board 48");
  EXPECT_EQ(labels[7], "board 50");
  EXPECT_EQ(labels[10], "rank 22");
  EXPECT_EQ(set.resources.ExtraValueLabel(), "rank 23");
  EXPECT_EQ(set.text.State().labelGap, 8);
  EXPECT_TRUE(host.Ran(20));
}

TEST_F(NetResources, AThreadThatCannotStartCountsAsAFinishedLoad) {
  scene::CNowLoading overlay;
  CNetworkMenuLoadingScene loading(set.resources, overlay);
  scene::SceneLoader_SetFailThreadCreation(true);
  const int32_t started = loading.Start(false);
  // The switch is global to the scene loader, so it is turned off before any check, and loads in
  // later tests can start their threads again.
  scene::SceneLoader_SetFailThreadCreation(false);
  EXPECT_EQ(started, 0);
  // A failed start is not reported as done at once. The next Update() reports it, so a caller that
  // just polls gets past the loading screen, with nothing loaded.
  EXPECT_FALSE(loading.IsDone());
  loading.Update();
  EXPECT_TRUE(loading.IsDone());
  EXPECT_TRUE(pictures.loads.empty());
}

TEST_F(NetResources, NothingIsSeenOrRestartedWhileALoadRuns) {
  // Closed before Start(), so the worker is sure to stop at its first picture and the load is
  // still running during the checks below.
  pictures.held = true;
  scene::CNowLoading overlay;
  CNetworkMenuLoadingScene loading(set.resources, overlay);
  ASSERT_EQ(loading.Start(false), 1);
  for (int i = 0; i < 5; ++i) loading.Update();
  EXPECT_FALSE(loading.IsDone());
  EXPECT_FALSE(set.resources.PollLoadFinished());
  testing::internal::CaptureStderr();
  EXPECT_EQ(set.resources.StartLoad(false), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("while one runs"), std::string::npos);
  // Must open before the wait: the worker cannot finish while the gate is closed, and the set
  // waits for it when destroyed.
  pictures.held = false;
  EXPECT_TRUE(WaitDone(loading));
  // Start(false) leaves the display alone, where Start(true) resets it once at the end.
  EXPECT_EQ(host.displayResets, 0);
  EXPECT_GT(pictures.Live(), 0u);
}

TEST_F(NetResources, LeavingWhileALoadRunsWaitsForItAndReleasesThePictures) {
  // Declared outside the inner block so that it outlives the set and can be checked after the
  // set's destructor has run.
  FakePictures own;
  {
    NetworkWidgetSet other(music, host, own);
    other.resources.StepList() = NetLoadingSceneStepList();
    ASSERT_EQ(other.resources.StartLoad(false), 1);
  }
  EXPECT_EQ(own.Live(), 0u);
  // 14 sheets (5 + 1 + 1 + 1 + 3 + 3) and 39 profile pictures: the destructor let the whole list
  // finish and did not cut it short.
  EXPECT_EQ(own.loads.size(), 14u + 39u);
}

// The demo data set holds every sheet and text table the full list reads:
// pictures are found as the game finds them, without a device.
class DemoFilePictures final : public NetPictureSource {
 public:
  gfx::DxTexHandle LoadPicture(const char* base_name) override {
    std::vector<uint8_t> bytes;
    // The bytes are read only to prove that the file is there; they are never decoded, so a
    // damaged picture would still pass.
    if (!core::ReadGameFileWhole((std::string(base_name) + ".png").c_str(), &bytes)) return nullptr;
    cells_.push_back(std::make_unique<gfx::CDxTex*>(nullptr));
    return cells_.back().get();
  }
  void ReleasePicture(gfx::DxTexHandle) override {}

 private:
  std::deque<std::unique_ptr<gfx::CDxTex*>> cells_;
};

TEST(NetResourcesDemoSet, HoldsEverySheetAndTextTable) {
  gfx::DemoDataRoot demo;
  CountingMusic music;
  RecordingHost host;
  DemoFilePictures pictures;
  NetworkWidgetSet set(music, host, pictures);
  set.resources.StepList() = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 20, 28};
  testing::internal::CaptureStderr();
  set.resources.LoadInCaller(false, false);
  // Missing files are named on stderr, so empty output means that every listed step found what it
  // asked for.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (int32_t t = 0; t < kNetTextTableCount; ++t) EXPECT_TRUE(set.textCells.IsTableLoaded(t)) << NetTextCellTableAt(t).path;
  // A few texts the widgets rely on.
  EXPECT_STREQ(set.textCells.TableCell(kRootMenuTable, 18), "Yes");
  EXPECT_STREQ(set.textCells.TableCell(kKeyTable, 16), "Input delay: ");
  EXPECT_NE(set.textCells.TableCell(kKeyTable, 2), nullptr);
  EXPECT_EQ(set.resources.ValueLabels()[0], "Wins");
  EXPECT_TRUE(set.csvTables.battle.IsLoaded());
  EXPECT_STREQ(set.resources.ChatSounds().FindChatSound(38, 1), "chat_hello");
  set.resources.Unload(1, false);
  // The chat sounds go with the lobby, so the lookup that worked before the unload now gives null.
  EXPECT_EQ(set.resources.ChatSounds().FindChatSound(38, 1), nullptr);
}

TEST(NetResourcesDemoSet, TheCharacterStepsFillTheAvatarsFacesAndDrawOrder) {
  gfx::DemoDataRoot demo;
  CountingMusic music;
  RecordingHost host;
  DemoFilePictures pictures;
  NetworkWidgetSet set(music, host, pictures);
  // Out of number order on purpose, so that the checks can tell the display order from the
  // character number.
  host.characters = {1, 0};
  set.resources.StepList() = {25, 26, 29};
  // Without character files the steps leave their slots empty (and say
  // so once a run).
  set.resources.LoadInCaller(false, false);
  EXPECT_EQ(set.resources.Avatars().AssignedCharas(), 0);
  EXPECT_EQ(set.resources.DotFaces().Record(0), nullptr);
  EXPECT_TRUE(set.resources.AvatarOffsets().Loaded());
  EXPECT_EQ(set.resources.AvatarOffsets().Get(2), 1);
  DemoCharaFiles files;
  host.files = &files;
  testing::internal::CaptureStderr();
  // The step list still holds 25, 26 and 29 from the first run, so the same steps run again, this
  // time with files.
  set.resources.LoadInCaller(false, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(set.resources.Avatars().AssignedCharas(), 2);
  EXPECT_EQ(set.resources.Avatars().Entries()[0].chara, 1);
  // The second character sits at entry 3, not 1: the entries are not packed one to a character.
  EXPECT_EQ(set.resources.Avatars().Entries()[3].chara, 0);
  ASSERT_NE(set.resources.DotFaces().Record(1), nullptr);
  EXPECT_NE(set.resources.DotFaces().Record(1)->palette, nullptr);
  // Leaving for a match keeps the avatars; the faces and draw order go.
  set.resources.Unload(1, false);
  EXPECT_EQ(set.resources.Avatars().AssignedCharas(), 2);
  EXPECT_EQ(set.resources.DotFaces().Record(1), nullptr);
  EXPECT_FALSE(set.resources.AvatarOffsets().Loaded());
  set.resources.Unload(0, false);
  EXPECT_EQ(set.resources.Avatars().AssignedCharas(), 0);
}

}  // namespace
}  // namespace netwidgets
