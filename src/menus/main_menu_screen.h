// src/menus (namespace menus): the main menu's screen record.
//
// `CMainMenuScreen` is what the main menu scene (main_menu_scene.h) creates
// on entry and deletes when it leaves: the entry table read from
// "System/str_jp/MainMenuCSText.csv" (one row per entry; the row's place is
// its mode id), the key-guide line, the label strip and arrow textures, the
// backgrounds, cursors and navigator as part animations, and the per-frame
// label and cursor motions. The table and the cursor arithmetic are plain
// functions so that they run without a device. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace menus {

inline constexpr int32_t kMainMenuRows = 24;
inline constexpr int32_t kMainMenuTopMax = 14;
inline constexpr int32_t kMainMenuSubMax = 7;

// The menu table as read: mode ids, label rows and codes by slot.
struct MainMenuTable {
  int32_t entry_count = 0;  // rows shown (the last row read is not)
  int32_t top_count = 0;
  int32_t sub_total = 0;
  std::array<int32_t, kMainMenuTopMax> top_ids{};
  std::array<int32_t, kMainMenuTopMax> top_label_rows{};
  std::array<std::array<int32_t, kMainMenuSubMax>, kMainMenuTopMax> sub_ids{};
  std::array<std::array<int32_t, kMainMenuSubMax>, kMainMenuTopMax> sub_label_rows{};
  std::array<int32_t, kMainMenuTopMax> sub_counts{};
  std::array<int32_t, kMainMenuRows> codes{};
  std::array<int32_t, kMainMenuRows> voice_numbers{};
  std::array<std::string, kMainMenuRows> help_texts;

  MainMenuTable() { Clear(); }
  void Clear();
  // The first row 0-23 whose code is `code`, -1 when none.
  int32_t FindEntryByCode(int32_t code) const;
  // The number of sub-entries of top-level entry `top` (0 outside the table).
  int32_t SubCount(int32_t top) const;
  // The mode id of the entry the cursor code stands on, -1 when none.
  int32_t IdAtCursor(int32_t cursor) const;
};

// Reads the table's text (CSV, header on row 0, entries on rows 1 to 24).
// Reading stops at the first row with no help text, and also, with a
// message naming `file`, at a row that lacks its code or label, a sub-entry
// with no parent, or a row beyond the 14 top-level or 7 sub-entry slots:
// the rows before it stay, and the counts are always set. The last row read
// is a top-level row that is not shown.
MainMenuTable ReadMainMenuTable(const std::string& text, const char* file);

// The cursor code after one step up (-1) or down (+1): top-level codes wrap
// over the top-level count, sub-menu codes (parent x 100 + index) over the
// parent's sub-entries.
int32_t StepMainMenuCursor(const MainMenuTable& table, int32_t cursor, int32_t step);
// The moving marker's target for a cursor code.
void MainMenuMarkerTarget(int32_t cursor, int32_t* x, int32_t* y);
// The navigator's cut file for a folder name: its first letter turned to
// lower case when it is an upper-case letter.
std::string NavigatorCutPath(const std::string& folder);

// The navigator speaks with the system voice: entry n of the voice table is
// character n of the character table. When the options ask for a random
// voice a new one is picked among the entries in the voice pool (from the
// master generator); otherwise the chosen entry stays. Its folder name, ""
// when the entry names no character. The options and the voice are the
// words of `sysdata`, the system data.
std::string PickMainMenuNavigator(save::sysdata::SysSaveData& sysdata);
// The pick alone: the entry that speaks the system's calls from now on.
uint8_t PickSystemVoiceEntry(save::sysdata::SysSaveData& sysdata);
// "se/mainmenu_se/<folder>/sys_010_s_07<nn>": an entry's voice.
std::string MainMenuVoicePath(const std::string& folder, int32_t number);

// The entries' voices: one sound element per table row with a voice
// number. They outlive the screen, so that the voice of the chosen entry
// is heard while the next scene starts; the next visit's Init and the
// shutdown delete them. A file that does not load leaves its entry silent.
void MainMenuVoices_Load(const MainMenuTable& table, const std::string& folder);
// Stops the voice that speaks and deletes every element.
void MainMenuVoices_Release();
bool MainMenuVoices_Has(int32_t row);
// Stops the voice that speaks and plays row `row`'s; false (nothing
// stopped) when the row has no loaded voice.
bool MainMenuVoices_Play(int32_t row);
// The row whose voice was played last, -1 when none.
int32_t MainMenuVoices_Current();

// The menu parts' two animations, also the single-player screens': one
// still cell that stays, and the active cursor's loop (cells 000 to 003 of
// 200 frames, then 100 to 103 of 100 frames, looping) of a cell set.
void MenuPart_SetupStill(scene::CPaniData_Anime* a, const char* cell);
void SetupLoopPart(scene::CPaniData_Anime* a, const char* set);

// A label's slide: entering moves right and fades in, leaving moves left
// and fades out; five frames, then idle.
struct MainMenuLabelMover {
  enum State : int32_t { kEntering = 0, kLeaving = 1, kIdle = 2 };
  int32_t state = kIdle;
  int32_t priority = 25;
  int32_t x = 0, y = 0;
  int32_t src_x = 0, src_y = 0;
  int32_t alpha = 255;
  int32_t speed = 2;
  int32_t steps = 0;
  int32_t fades = 0;
  void Start(int32_t motion);
};
void MenuMoverPart_Step(MainMenuLabelMover* m);

// A cursor's fade in or out, or its move to a target.
struct MainMenuCursorPart {
  scene::CPaniData_Anime* anime = nullptr;
  int32_t x = 0, y = 0;
  int32_t alpha = 255;
  int32_t fade = 0;  // +51 or -51 a frame while fading
  int32_t fade_frames = 0;
  int32_t move_frames = 0;
  int32_t step_x = 0, step_y = 0;
  int32_t target_x = 0, target_y = 0;
};
void MenuFadePart_Step(MainMenuCursorPart* p);

class CMainMenuScreen {
 public:
  // `cursor` is the menu's cursor code, kept between visits in the session
  // record (a code of 100 or more is a sub-entry; Init reopens the menu on
  // its parent row); it must outlive the screen, as must `sysdata`, the
  // system data whose voice the navigator speaks with.
  CMainMenuScreen(int32_t& cursor, save::sysdata::SysSaveData& sysdata);
  ~CMainMenuScreen();
  CMainMenuScreen(const CMainMenuScreen&) = delete;
  CMainMenuScreen& operator=(const CMainMenuScreen&) = delete;

  void Init();
  // Reads the tables and builds the pictures and parts; then the music.
  void Load();
  void ReadMenuTable();
  void ReadHelpText();
  void BuildParts();
  void ReleaseResources();

  int32_t FindEntryByCode(int32_t code) const { return table.FindEntryByCode(code); }
  // The label mover of the row the cursor looks at for its slide test: the
  // top-level entry, or, in a sub-menu, the top-level entry whose index is
  // the cursor's sub-entry index.
  const MainMenuLabelMover* LookedAtLabel() const;

  // Cursor and row motions (motion 0 enter, 1 leave).
  void MoveCursorMarker();
  void OpenSubMenu();
  void CloseSubMenu();
  void SetRowEntries(int32_t motion);
  void SetRowSubCursors(int32_t motion);
  void SetSubMenuBackdrop(int32_t motion);
  // Leaving and entering the cursor's row around a cursor step.
  void LeaveCursorRow();
  void EnterCursorRow();

  void StepParts();
  void UpdateAnimations();
  void RenderParts();
  void DrawEntries();
  // The help text of the cursor's entry and the key guide.
  void DrawTexts(bool key_guide);

  int32_t side = 0;
  int32_t frame_counter = 0;
  int32_t chosen_id = -1;
  int32_t pending_dir = 3;  // 0 up, 1 down, 3 none
  int32_t sub_open = 0;
  bool loaded = false;
  MainMenuTable table;
  std::string navigator_folder;  // the system voice's folder, "" when none
  std::string guide_line;
  gfx::DxTexHandle strip = nullptr;
  gfx::DxTexHandle arrow = nullptr;
  // The top-level rows owning the two arrows (-1 none).
  std::array<int32_t, 2> arrow_rows{-1, -1};

  scene::CPaniData bg_data, cursor_data, navi_data;
  scene::CPaniData_AnimeManager backgrounds, backdrop, cursors, navigator;
  std::array<MainMenuLabelMover, kMainMenuRows> labels{};
  std::array<bool, kMainMenuRows> label_used{};
  std::array<MainMenuLabelMover, 2> arrows{};
  std::array<MainMenuCursorPart, kMainMenuRows> cursor_parts{};
  MainMenuCursorPart marker;

 private:
  int32_t& cursor_;
  save::sysdata::SysSaveData& sysdata_;
  // The row (table position) of a top-level slot or of a sub-entry.
  int32_t TopRow(int32_t top) const;
  int32_t SubRow(int32_t top, int32_t k) const;
  int32_t ArrowOf(int32_t top) const;
  scene::CPaniData_Anime* LeftCursor(int32_t top, bool active);
};

}  // namespace menus
