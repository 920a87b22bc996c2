/*
 * Runs the menu music selection against a fake player and a small list file in a temporary game
 * folder. SelectMenuBgm records a choice and, if another track is needed, starts a loader thread
 * that calls the player. StartNetworkMenuBgm is then polled until it returns false, and by then
 * the choice has been written to the saved setting. InitMenuBgmChoice has to come first, since it
 * turns the saved setting into the current choice. The fake player is shared between the test and
 * the loader thread, so its methods lock a mutex around the recorded state.
 */
#include "netwidgets/menu_bgm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "support/temp_game_folder.h"

namespace netwidgets {
namespace {

// A music player that records what the loader asks of it.
class FakeMusic final : public MenuMusic {
 public:
  bool IsLocked() override { return false; }
  int32_t PlayingTrack() override {
    std::lock_guard<std::mutex> lock(mutex);
    return current;
  }
  int32_t CurrentTrack() override { return PlayingTrack(); }
  void StopAndFree() override {
    std::lock_guard<std::mutex> lock(mutex);
    // -1 stands for nothing playing.
    current = -1;
    ++freed;
  }
  void Play(int32_t track) override {
    std::lock_guard<std::mutex> lock(mutex);
    current = track;
    played.push_back(track);
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex);
    // Only counted; current is left alone so that a test can tell Stop from StopAndFree.
    ++stopped;
  }
  bool IsValidTrack(int32_t track) override { return InMenuTrackRange(track); }
  std::mutex mutex;
  // The menu starts with the default track already playing, so choosing that track needs no
  // switch.
  int32_t current = kMenuBgmDefaultTrack;
  int32_t freed = 0, stopped = 0;
  std::vector<int32_t> played;
};

// Polls as the menu does each frame until the switch has ended.
bool WaitForSwitch(MenuBgmSelection& selection, MenuBgmSaved& saved) {
  // At least 1 ms passes per poll, so a loader that never ends fails the test after five seconds
  // or more instead of hanging it.
  for (int i = 0; i < 5000; ++i) {
    if (!selection.StartNetworkMenuBgm(saved)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class MenuBgm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sections cover a trailing comment after a name, a gap in the numbering (01 to 05), an
    // entry without num, and a three-digit section that must not be read.
    folder.Put(kMenuBgmListPath,
               "[00]\r\nname=Morning Run // the first\r\nnum=3\r\n"
               "[01]\r\nname=Harbour Lights\r\nnum=7\r\n"
               "[05]\r\nname=No Number\r\n"
               "[100]\r\nname=Never read\r\nnum=9\r\n");
    list.Load(12345);
  }
  TempGameFolder folder;
  MenuBgmList list;
  FakeMusic music;
};

TEST_F(MenuBgm, ListHoldsTheFixedEntriesThenTheFilesSectionsInOrder) {
  ASSERT_EQ(list.Size(), 6u);
  // The first three are the fixed entries: the default track, random (-1) and none (-2). The final
  // 1 is the track given to section 05, which has no num.
  const int32_t tracks[] = {41, -1, -2, 3, 7, 1};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(list.At(i)->track, tracks[i]) << i;
  EXPECT_EQ(list.At(3)->name, "Morning Run");
  EXPECT_EQ(list.At(5)->name, "No Number");
  EXPECT_EQ(list.IndexOfTrack(7), 4);
  // An unlisted track gives 0, the same index as the default entry.
  EXPECT_EQ(list.IndexOfTrack(99), 0);
  // Loaded once: a second load reads nothing until the flag is cleared.
  folder.Put(kMenuBgmListPath, "[00]\r\nnum=5\r\n");
  list.Load(1);
  EXPECT_EQ(list.Size(), 6u);
  list.ClearLoaded();
  list.Load(1);
  // Three fixed entries plus the single section of the new file: reloading replaces the old
  // entries and does not append to them.
  EXPECT_EQ(list.Size(), 4u);
}

TEST_F(MenuBgm, AMissingFileLeavesTheThreeFixedEntries) {
  MenuBgmList fixed;
  fixed.Load(7, "grpdat/CSel/missing.txt");
  EXPECT_TRUE(fixed.IsLoaded());
  ASSERT_EQ(fixed.Size(), 3u);
  // Random and none are entries too, but they are not playable, so every draw must give the only
  // real track.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(fixed.PickRandomBgm(), 41);
  MenuBgmList empty;
  EXPECT_EQ(empty.PickRandomBgm(), 0);
}

TEST_F(MenuBgm, TheSavedSettingSwapsRandomAndNone) {
  struct Case {
    MenuBgmSaved saved;
    int32_t choice, saved_after;
  };
  // The saved setting uses the opposite codes from the list: -1 is none and -2 is random. A
  // setting with initialised at 0 has its choice ignored and replaced by the default track.
  const Case cases[] = {
      {{0, 0}, 41, 41},  // first entry: the default, saved
      {{-1, 1}, kMenuBgmNoMusic, -1},
      {{-2, 1}, kMenuBgmRandomChoice, -2},
      {{7, 1}, 7, 7},
  };
  for (const Case& c : cases) {
    MenuBgmSelection selection(list, music);
    MenuBgmSaved saved = c.saved;
    selection.InitMenuBgmChoice(saved);
    EXPECT_EQ(selection.GetMenuBgmChoice(0), c.choice);
    EXPECT_EQ(selection.GetMenuBgmChoice(1), 0);
    EXPECT_EQ(saved.choice, c.saved_after);
    EXPECT_EQ(saved.initialised, 1);
    EXPECT_EQ(selection.GetMenuBgmRandomPickContext(), -1);
  }
}

TEST_F(MenuBgm, TheTrackAlreadyPlayingStartsNoSwitch) {
  MenuBgmSelection selection(list, music);
  MenuBgmSaved saved{7, 1};
  // The choice becomes 7 while the player still has the default track, so the selection below
  // changes the choice but not the music.
  selection.InitMenuBgmChoice(saved);
  saved.choice = 1234;  // to see that nothing rewrites it
  selection.SelectMenuBgm(0, 0);
  EXPECT_FALSE(selection.IsLoadStarted());
  EXPECT_FALSE(selection.StartNetworkMenuBgm(saved));
  EXPECT_EQ(saved.choice, 1234);
  EXPECT_EQ(selection.GetMenuBgmChoice(0), 41);
  // -256 is the answer when no load was started; a finished load gives 0.
  EXPECT_EQ(selection.PollBgmLoadThread(), -256);
}

TEST_F(MenuBgm, ANewTrackIsSwitchedOnTheLoaderAndKeepsPlaying) {
  MenuBgmSelection selection(list, music);
  MenuBgmSaved saved{0, 0};
  selection.InitMenuBgmChoice(saved);
  selection.SelectMenuBgm(0, 4);
  EXPECT_TRUE(selection.IsLoadStarted());
  ASSERT_TRUE(WaitForSwitch(selection, saved));
  // Entry 4 is track 7. The old music is freed once and the new track is played once.
  EXPECT_EQ(music.played, std::vector<int32_t>({7}));
  EXPECT_EQ(music.freed, 1);
  EXPECT_EQ(music.stopped, 0);  // the new track is not silenced
  EXPECT_EQ(saved.choice, 7);
  EXPECT_EQ(selection.GetMenuBgmListIndexOfChoice(0), 4);
  EXPECT_EQ(selection.PollBgmLoadThread(), 0);
}

TEST_F(MenuBgm, RandomPlaysAListedTrackAndNoneStopsTheMusic) {
  MenuBgmSelection selection(list, music);
  MenuBgmSaved saved{0, 0};
  selection.InitMenuBgmChoice(saved);
  selection.SelectMenuBgm(0, 1);
  ASSERT_TRUE(WaitForSwitch(selection, saved));
  EXPECT_EQ(selection.GetMenuBgmChoice(0), kMenuBgmRandomChoice);
  EXPECT_TRUE(selection.IsMenuBgmRandomPicked(0));
  EXPECT_EQ(selection.GetMenuBgmRandomPickContext(), 0);
  EXPECT_EQ(saved.choice, -2);  // random, in the saved code
  // The draw is random, so each playable track of the list is accepted, while the codes for random
  // and none are not.
  for (int32_t track : music.played) EXPECT_TRUE(track == 41 || track == 3 || track == 7 || track == 1) << track;

  selection.SelectMenuBgm(0, 2);
  ASSERT_TRUE(WaitForSwitch(selection, saved));
  EXPECT_TRUE(selection.IsMenuBgmChoiceNone(0));
  EXPECT_FALSE(selection.IsMenuBgmRandomPicked(0));
  EXPECT_EQ(music.current, -1);
  // The count covers both switches, so the random one before it must not have called Stop.
  EXPECT_EQ(music.stopped, 1);  // the fade is reset once nothing plays
  EXPECT_EQ(saved.choice, -1);
}

TEST_F(MenuBgm, SelectionsThatChangeNothing) {
  MenuBgmSelection selection(list, music);
  MenuBgmSaved saved{3, 1};
  selection.InitMenuBgmChoice(saved);
  selection.SelectMenuBgm(1, 4);  // another context
  // The list has six entries, so index 6 is the first one out of range.
  selection.SelectMenuBgm(0, 6);  // past the list
  MenuBgmList unloaded;
  MenuBgmSelection before_load(unloaded, music);
  // Index 0 is out of range as well while the list has not been loaded.
  before_load.SelectMenuBgm(0, 0);
  EXPECT_EQ(selection.GetMenuBgmChoice(0), 3);
  EXPECT_FALSE(selection.IsLoadStarted());
  EXPECT_FALSE(before_load.IsLoadStarted());
  EXPECT_TRUE(music.played.empty());
}

TEST_F(MenuBgm, ASwitchWhoseThreadCannotStartCompletesAtOnce) {
  MenuBgmSelection selection(list, music);
  MenuBgmSaved saved{0, 0};
  selection.InitMenuBgmChoice(saved);
  scene::SceneLoader_SetFailThreadCreation(true);
  selection.SelectMenuBgm(0, 3);
  // The switch is set outside the selection object and would make later loads fail too, so it is
  // cleared right after the one call that needs it.
  scene::SceneLoader_SetFailThreadCreation(false);
  EXPECT_TRUE(selection.IsLoadStarted());
  // With no thread to wait for, the first poll already reports the end and saves the choice,
  // though the player was never asked to play.
  EXPECT_FALSE(selection.StartNetworkMenuBgm(saved));
  EXPECT_EQ(saved.choice, 3);
  EXPECT_TRUE(music.played.empty());
}

}  // namespace
}  // namespace netwidgets

namespace netwidgets {
namespace {

TEST(MenuBgmDemoData, TheDemoSetListsTracksAfterTheFixedEntries) {
  TempGameFolder reset;  // the file layer's state is put back afterwards
  core::SetDataRoot(GAME_DATA_ROOT);
  MenuBgmList list;
  list.Load(1);
  ASSERT_GT(list.Size(), 3u);
  // Starts at 3 because two of the fixed entries carry negative codes. Only the form of the
  // entries is checked, so the demo tracks can change freely.
  for (size_t i = 3; i < list.Size(); ++i) {
    EXPECT_GE(list.At(i)->track, 0) << i;
    EXPECT_FALSE(list.At(i)->name.empty()) << i;
  }
}

}  // namespace
}  // namespace netwidgets
