// The scene change operations: number, entry code and the target's words.
#include "scene/scene_control.h"

#include <gtest/gtest.h>

#include <functional>

using namespace core;
using namespace scene;

namespace {

// Runs each scene change operation from a table and compares the scene number, the entry code and
// the words it leaves behind. A row holds the call, the two expected numbers and a check for the
// words. All of this lives in globals, so the loop resets them before each row and both tests
// reset them again at the end.
struct ChangeCase {
  const char* name;
  std::function<void()> change;
  int32_t scene;
  int32_t code;
  std::function<bool()> words_ok;
};

TEST(SceneControlTest, ChangeOperationsStoreNumberCodeAndWords) {
  SceneControl& sc = g_SceneControl;
  // Words an operation must clear are set to nonzero inside the row's own lambda, because the
  // loop's reset would wipe anything set earlier. Some codes carry the argument plus one: test
  // menu 6 gives 7 and single menu 256 gives 257.
  const ChangeCase cases[] = {
      {"plain", [&] { sc.ChangeTo(21); }, 21, 1, [] { return true; }},
      {"boot", [&] { sc.ChangeToBootSequence(false); }, 10, 1, [] { return g_SceneWords.boot_return_from_menu == 1; }},
      {"boot from menu", [&] { sc.ChangeToBootSequence(true); }, 10, 129, [] { return g_SceneWords.boot_return_from_menu == 1; }},
      {"ending kind", [&] { sc.ChangeToEnding(1); }, 11, 1, [] { return g_SceneWords.ending_kind == 19; }},
      {"ending plain", [&] { sc.ChangeToEnding(0); }, 11, 1, [] { return g_SceneWords.ending_kind == 0; }},
      {"talk offline", [&] { sc.ChangeToArcadeTalk(); }, 12, 1, [] { return g_SceneWords.talk_resume == 0; }},
      {"talk online", [&] { g_SceneWords.online_battle_flag = 1; sc.ChangeToArcadeTalk(); }, 12, 1,
       [] { return g_SceneWords.talk_resume == 1; }},
      {"ranking", [&] { sc.ChangeToRanking(1); }, 17, 1, [] { return g_SceneWords.ranking_from_menu == 1; }},
      {"ranking other arg goes to title", [&] { g_SceneWords.title_menu_words[1] = 3; sc.ChangeToRanking(0); }, 3, 10000,
       [&] { return sc.title_return == 1 && g_SceneWords.title_menu_words[1] == 0 && g_SceneWords.ranking_from_menu == 0; }},
      {"game clear", [&] { g_SceneWords.game_clear_skip = 4; sc.ChangeToGameClear(7); }, 19, 1,
       [] { return g_SceneWords.game_clear_skip == 0 && g_SceneWords.game_clear_kind == 7; }},
      {"replay viewer", [&] { sc.ChangeToReplayViewer(); }, 23, 1, [] { return g_SceneWords.replay_viewer_from_menu == 1; }},
      {"story select", [&] { sc.ChangeToStorySelect(4, true, 9); }, 25, 1, [] {
         // The three arguments land in order, with true stored as 1: (4, true, 9) becomes 4, 1, 9.
         return g_SceneWords.story_select_start[0] == 4 && g_SceneWords.story_select_start[1] == 1 &&
                g_SceneWords.story_select_start[2] == 9;
       }},
      {"test menu", [&] { sc.ChangeToTestMenu(6); }, 31, 7, [] { return true; }},
      {"single menu 256", [&] { sc.ChangeToSingleMenu(256); }, 47, 257, [] { return true; }},
      {"demo vs", [&] { g_SceneWords.vs_start_words[0] = 2; g_SceneWords.vs_start_words[1] = 3; sc.ChangeToDemoVsScreen(); },
       32, 1, [] { return g_SceneWords.vs_start_words[0] == 0 && g_SceneWords.vs_start_words[1] == 0; }},
      {"exit", [&] { sc.ChangeToExit(); }, 38, 101, [] { return true; }},
      {"reload boot", [&] { sc.ChangeToLanguageReload(1); }, 41, 65537, [] { return true; }},
      {"reload", [&] { sc.ChangeToLanguageReload(2); }, 41, 1, [] { return true; }},
      {"customize", [&] { sc.ChangeToCustomize(3); }, 45, 1, [] { return g_SceneWords.customize_page == 3; }},
      {"net menu", [&] { sc.ChangeToNetworkMenu(5); }, 49, 1, [] { return g_SceneWords.net_menu_entry_kind == 5; }},
      {"net menu keeps kind", [&] { g_SceneWords.net_menu_entry_kind = 8; sc.ChangeToNetworkMenu(-1); }, 49, 1,
       [] { return g_SceneWords.net_menu_entry_kind == 8; }},
  };
  for (const ChangeCase& c : cases) {
    ResetSceneGlobals();
    // No row expects scene 5, so an operation that failed to store its number would be caught.
    g_SceneControl.scene_no = 5;
    c.change();
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << c.name;
    EXPECT_EQ(SceneEntryCode, c.code) << c.name;
    // Runs after the change, so the lambda sees the final words; the streamed name tells which row
    // failed.
    EXPECT_TRUE(c.words_ok()) << c.name;
  }
  ResetSceneGlobals();
}

TEST(SceneControlTest, ValuesAtLoadAndReset) {
  ResetSceneGlobals();
  EXPECT_EQ(g_SceneControl.scene_no, 1);
  EXPECT_EQ(SceneEntryCode, 0);
  EXPECT_EQ(PrevSceneNo, 56);
  // Gives the fields nonzero values, so any of the four expected to be 0 would show up if Reset
  // left it out.
  g_SceneControl = SceneControl{1, 2, 3, 4, 5};
  g_SceneControl.Reset();
  EXPECT_EQ(g_SceneControl.attract_flag, 0);
  EXPECT_EQ(g_SceneControl.spare_word, 0);
  EXPECT_EQ(g_SceneControl.scene_no, 1);
  EXPECT_EQ(g_SceneControl.startup_option, 0);
  EXPECT_EQ(g_SceneControl.title_return, 0);
  // Reset above was called on the control object alone; this call puts the rest of the scene
  // globals back for later tests too.
  ResetSceneGlobals();
}

}  // namespace
