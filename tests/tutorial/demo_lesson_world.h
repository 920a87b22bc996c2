#pragma once
// What a lesson battle test stands on: the demo data, loaded as the shell's
// start-up loads it, with the demo fighters and the demo lesson set.

#include <gtest/gtest.h>

#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_slots.h"
#include "battle/battle_tables.h"
#include "battle/battle_words.h"
#include "battle/battle_state.h"
#include "battle_script/battle_script.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "select/fighter_load.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "training/pause_menu.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "support/battle_host_set.h"
#include "support/use_host.h"

// Call through ASSERT_NO_FATAL_FAILURE: a fighter or set that does not load
// ends the test here.
inline void LoadDemoLessonWorld(tutorial::CTutorialChara& set) {
  using namespace core;
  using namespace battle;
  using namespace tutorial;
  SetDataRoot(GAME_DATA_ROOT);
  // The rules file and the battle tables: without the vector table no hit
  // finds its reaction pattern, and every punch would hold the opponent as a
  // throw does.
  BattleInfo_Load();
  BattleTables_Load();
  BattleScript_Release();
  BattleScript_CreateVM();
  battle_script::BattleScript_LoadAll();
  battle_script::BattleScript_RegisterVConst();
  BtlCharaTable().entries.clear();
  for (const char* name : {"demo_a", "demo_b"}) {
    CBtlCharaTable::Entry e;
    e.in_use = 1;
    e.valid = 1;
    e.name_short = name;
    BtlCharaTable().entries.push_back(e);
  }
  ASSERT_TRUE(selection::LoadQuickBattleFighters(battle::BtlState(), "demo_a", "demo_b"));
  ASSERT_TRUE(set.Load(Tutorial_MakeFolderPath(-1, "")));
  test_support::UseHost(&battle::BtlHosts::training, &test_support::TrainingHost());
  test_support::UseHost(&battle::BtlHosts::tutorial, &test_support::LessonHost());
  test_support::UseHost(&battle::BtlHosts::pause_menu, &test_support::PauseMenuHost());
  TutorialMenu() = CTutorialMenu{};
}

// Puts back what LoadDemoLessonWorld and a lesson battle changed, so the next
// test starts from a process that has seen no lesson.
inline void ReleaseDemoLessonWorld() {
  using namespace core;
  using namespace battle;
  using namespace tutorial;
  training::BtlPauseMenu_CloseGlobal();
  training::BtlPauseMenu_ClearRequest();
  TutorialManager().Reset();
  TutorialMenu() = CTutorialMenu{};
  test_support::UseHost(&battle::BtlHosts::training, nullptr);
  test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
  test_support::UseHost(&battle::BtlHosts::pause_menu, nullptr);
  BtlSlots_FreeTutorial();
  selection::ReleaseLoadedFighters(battle::BtlState());
  BattleScript_Release();
  BtlCharaTable().entries.clear();
  g_BtlSetting.game_mode = 0;
  SceneEntryCode = 0;
  SetDataRoot("");
}
