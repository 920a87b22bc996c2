// src/menus (namespace menus): the single-player menu (scene 47) and the
// single battle start of a story episode (scene 48).
//
// `CSingleMenu` is the menu object the scene creates on entry and deletes
// when it leaves. The player moves over the grid of characters (page 0),
// picks one, chooses one of six modes on the mode list (page 1), sets up
// the mode on its option page (page 5) and starts: arcade, score attack,
// time attack and survival go through the light character select (scene
// 42), the lessons through the lesson launcher (page 7) and then the light
// select, and a story episode, chosen on the episode list (page 6) that the
// arcade option page's profile item opens, goes to scene 48. From the grid
// the Start button opens the favourite colour select (page 3) and the
// settings button the pad settings screen (page 2). The menu memory
// (single_menu.h) reopens the menu where the player left it. Game thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"
#include "menus/single_chara_voice.h"
#include "menus/single_menu.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"
#include "scene/select_cursor.h"

namespace battle {
struct BtlCarriedRecords;
}
namespace talk { class TalkSystem; }

namespace screens {
class CKeyboardSetCS;
class CPadSetCS;
}  // namespace screens
namespace options {
class COptionHub;
}
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace tutorial {
class LessonStagePanel;
class MessageTextOps;
}

namespace menus {

enum SingleMenuPage : int32_t {
  kSinglePageGrid = 0,
  kSinglePageModes = 1,
  kSinglePageSettings = 2,
  kSinglePageColour = 3,
  kSinglePageOption = 5,
  kSinglePageEpisodes = 6,
  kSinglePageLessons = 7,
};

enum SingleMenuState : int32_t {
  kSingleStateLoad = 0,
  kSingleStateLoaded = 1,
  kSingleStateFadeIn = 2,
  kSingleStateRun = 3,
  kSingleStateFinish = 4,
};

// The character screen's transition word.
enum SingleTransition : int32_t {
  kSingleToModes = 1,
  kSingleRowsIn = 2,
  kSingleRowsOut = 4,
  kSingleIconsIn = 5,
  kSingleIdle = 6,
};

// The story episode list dialog.
struct CSingleEpisodeList {
  struct Item {
    int32_t index = 0;
    std::string text;
    bool enabled = true;
    int32_t episode = -1;  // the episode table row, -1 for the back item
  };
  int32_t state = 0;  // 0 idle, 1 fading in, 2 open, 3 fading out, 4 closed
  int32_t decided = 0;
  float alpha = 0.0f;
  int32_t row = 0;
  int32_t scroll = 0;
  int32_t rule_chara = -1;
  int32_t title_chara = -1;
  std::vector<Item> items;
  // The row cursor (width kind 1), placed on the cursor row as it draws.
  scene::CSelectCursor cursor;

  void Open() {
    state = 1;
    alpha = 0.0f;
    cursor.SetKind(1);
  }
  void Reset();
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  void CursorUp();
  void CursorDown();
  // Closes with `decided_flag`; the fade-out runs from the next frame.
  void Close(int32_t decided_flag);
  void Update();
};

// What the light character select takes over from the menu when it starts
// a mode (kept in the session record, scene/game_session.h).
using SingleMenuLightSelectRequest = scene::SingleMenuLightSelectRequest;
class CSingleMenu;
// Fills the session's request for the current side, in the colour of
// `menu` (the remembered one without a menu); the change to scene 42.
scene::SceneChange SingleMenu_StartLightSelect(scene::SingleMenuSession& session, const CSingleMenu* menu,
                                               int32_t chara, int32_t kind);

class CSingleMenu {
 public:
  // The challenges' menu offers the stage and music on `stage_panel`
  // (null: no choice) and draws its texts with `lesson_text`.
  // `voice_loader` makes the grid's select lines (LoadSelectLineSound in the
  // game).
  // What it remembers between visits and hands to the scenes it starts
  // lives in `session`; the rule pages it opens edit the settings of
  // `sysdata`.
  CSingleMenu(scene::SingleMenuSession& session, save::sysdata::SysSaveData& sysdata,
              tutorial::LessonStagePanel* stage_panel, tutorial::MessageTextOps& lesson_text,
              SingleVoiceLoader voice_loader);
  ~CSingleMenu();
  CSingleMenu(const CSingleMenu&) = delete;
  CSingleMenu& operator=(const CSingleMenu&) = delete;

  // One frame: 0 while running, -1 once a page has finished and the fade
  // to black is over.
  int32_t Update();
  void Draw();
  void Release();

  // Reads the text, episode, unlock and layout tables (no device needed).
  void LoadTables();
  // Builds the pictures (the device must exist).
  void LoadPictures();

  // The menu memory hand-over.
  void StoreMemory() const;
  void RestoreFromMemory();

  // The page steps (one frame each while the page is current).
  int32_t StepGrid();
  int32_t StepModes();
  int32_t StepColour();
  int32_t StepSettings();
  int32_t StepOption();
  int32_t StepEpisodes();
  int32_t StepLessons();
  // Builds the episode list of the menu character and opens it.
  void BuildEpisodeList();

  int32_t CursorChara() const;
  // The mode description shown on the mode list, null when none.
  const char* ModeText() const;
  // Moves the grid cursor: 0 up, 1 down, 2 left, 3 right.
  void MoveCursor(int32_t direction);
  // The colour select's available colours (every colour in this menu).
  std::vector<int32_t> ColourList() const;
  int32_t FavouriteColour(int32_t chara) const;

  int32_t ready = 0;
  int32_t page = kSinglePageGrid;
  int32_t state = kSingleStateLoad;
  int32_t mode_cursor = 0;
  int32_t menu_chara = -1;
  int32_t episode_started = 0;
  int32_t mode_kind = 0;
  int32_t frame_counter = 0;
  bool loaded = false;
  bool pictures = false;

  SingleMenuTexts texts;
  std::vector<EpisodeRecord> episodes;
  UnlockConditionTable unlock{};
  SingleModeLayout layout;

  // The character screen.
  std::vector<int32_t> grid;
  std::array<int32_t, 4> cursor_block{};  // cursor character, row class, mode layout, portrait
  int32_t transition = kSingleIdle;
  int32_t transition_frames = 0;
  int32_t icon_alpha = 255;
  int32_t panel_alpha = 0;
  std::array<std::string, 5> record_lines;
  StepMover5 band;
  // The mode rows: band x and alpha per mode.
  std::array<int32_t, kSingleModeRows> row_x{};
  std::array<int32_t, kSingleModeRows> row_alpha{};
  int32_t decide_effect_frames = 0;
  // Each mode row's cursor part (in mode order), then the decide flash; the
  // row whose part has the highlight, -1 when none has.
  scene::CPaniData cursor_data;
  scene::CPaniData_AnimeManager mode_cursors;
  int32_t highlighted_row = -1;

  // The favourite colour select.
  int32_t colour = 0;          // the side's colour
  int32_t colour_opened = 0;   // the colour the select opened with
  int32_t colour_chara = -1;   // the character the colour was chosen for
  int32_t palette_row = 0;

  CSingleEpisodeList episode_list;
  // The cursor character's select lines.
  CSingleCharaVoice voice;
  int32_t option_open = 0;
  std::unique_ptr<screens::CPadSetCS> pad_settings;
  // The keyboard settings over the grid (its key); while it exists it is the
  // open settings screen.
  std::unique_ptr<screens::CKeyboardSetCS> keyboard_settings;

  gfx::DxTexHandle band_texture = nullptr;
  scene::CPaniData screen_data;
  scene::CPaniData_AnimeManager screen;
  scene::CPaniData_AnimeManager faces;
  // The episode list's header: its light and its plate.
  scene::CPaniData_AnimeManager level_panel;

 private:
  void FinishPage();
  void ChangeToModeLayout();
  void ChangeToCharaLayout();
  void StepTransition();
  void BuildRecordLines(int32_t chara);
  void SetupLessons();
  void DrawGrid();
  void DrawModeRows();
  // The mode rows' cursor parts follow their rows' places and fades; the
  // mode cursor's row has the highlight.
  void StepModeCursors();
  // The open rule page, which holds the profile item's request (null
  // when no rule page is open).
  static options::COptionHub* ProfileView();
  void DrawRecords();
  void DrawColourSelect();
  void DrawEpisodeList();
  void DrawKeyGuide();

  scene::SingleMenuSession& session_;
  save::sysdata::SysSaveData& sysdata_;
  tutorial::LessonStagePanel* stage_panel_;
  tutorial::MessageTextOps& lesson_text_;
};

// The menu of the running scene 47, null when the scene does not run.
CSingleMenu* SingleMenu_Current();
// Deletes the menu object (also at shutdown).
void SingleMenu_Shutdown();

// The menu's frame, handing back the scene it leaves for. A story
// episode's fighter and route go into the records the battle carries
// (`carried`).
scene::SceneChange SingleMenuScene_Update(scene::SingleMenuSession& session, scene::SceneSessionProvider& online,
                                          save::sysdata::SysSaveData& sysdata,
                                          tutorial::LessonStagePanel& stage_panel,
                                          tutorial::MessageTextOps& lesson_text, SingleVoiceLoader voice_loader,
                                          battle::BtlCarriedRecords& carried);
// Its object (the framework scenes' set holds it); the session, the panel
// and the records outlive it.
std::unique_ptr<scene::SceneObject> MakeSingleMenuScene(scene::SingleMenuSession& session,
                                                       scene::SceneSessionProvider& online,
                                                       save::sysdata::SysSaveData& sysdata,
                                                       tutorial::LessonStagePanel& stage_panel,
                                                       tutorial::MessageTextOps& lesson_text,
                                                       SingleVoiceLoader voice_loader,
                                                       battle::BtlCarriedRecords& carried);

// Scene 48: starts the episode the menu chose (the session's episode) in
// the game's talk (`talk`, outliving it); an episode whose script cannot
// be set up shows a dark green screen for three seconds and goes back to
// the episode list.
using SingleEpisodeStart = scene::SingleEpisodeStart;
class SingleBattleStartScene final : public scene::InputScene {
 public:
  SingleBattleStartScene(const scene::SingleMenuSession& session, talk::TalkSystem& talk)
      : session_(session), talk_(talk) {}
  // It reads no pads.
  scene::SceneChange Step(const scene::MenuInput& input) override;

 private:
  const scene::SingleMenuSession& session_;
  talk::TalkSystem& talk_;
  int32_t failed_frames_ = 0;
};

}  // namespace menus
