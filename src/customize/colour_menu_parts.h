// Private to src/customize: the pictures, input and texts the colour menus
// and the menu character picker share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "battle_view/icon_layout.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"

namespace scene {
class CSceneMessageDlg;
}

namespace customize {

inline constexpr int32_t kButtonSquare = 0;    // the pad's first face button
inline constexpr int32_t kButtonTriangle = 1;  // its second
inline constexpr int32_t kButtonR1 = 4, kButtonL1 = 5, kButtonR2 = 6, kButtonL2 = 7;

// One frame's pads: the direction with key repeat, decide, cancel and the
// buttons pushed this frame.
struct ColourInput {
  uint8_t dir = 0;
  bool decide = false;
  bool cancel = false;
  uint32_t pushed = 0;
  bool Pushed(int32_t button) const { return (pushed >> button & 1u) != 0; }
};
ColourInput ReadColourInput();
// A numpad direction as the box list's (1 up, 2 down, 3 left, 4 right).
int32_t BoxDirection(uint8_t dir);

// Row `row` of the scene's text table, "" when it has none.
std::string ColourText(int32_t row);
// A line in the menus' font at (x, y).
void DrawMenuText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority);
// A one-button message; stepped by StepDialog, which drops it once closed
// and answers whether its first choice (yes) was taken.
std::unique_ptr<scene::CSceneMessageDlg> OpenNotice(const std::string& text);
std::unique_ptr<scene::CSceneMessageDlg> OpenQuestion(const std::string& line1, const std::string& line2);
bool StepDialog(std::unique_ptr<scene::CSceneMessageDlg>* dialog);

// The colour menus' screen parts, cursor and icons (three part pictures,
// three managers).
struct ColourMenuParts {
  scene::CPaniData screen_data, cursor_data, icon_data;
  scene::CPaniData_AnimeManager screen, cursor, icons;
  battle_view::IconLayout layout;
  scene::CPaniData_Anime* grid_cursor = nullptr;
  scene::CPaniData_Anime* colour_cursor = nullptr;
  bool loaded = false;

  ~ColourMenuParts() { Release(); }
  // A grid: the backdrop, help panel, header and points box, the shadow
  // under the preview, the grid cursor and the icons of `layout_path`.
  void LoadGrid(const char* layout_path, const char* help_cell, const char* header_cell, bool with_looks);
  // The default colour picker: its screen parts and its thumbnail cursor.
  void LoadPicker();
  // The grid cursor at (128 + 52 column, 196 + 138 row): hidden to the
  // 55th frame, then fading in to the 60th.
  void PlaceGridCursor(int32_t column, int32_t row, int32_t frame);
  void PlaceColourCursor(int32_t x, int32_t y);
  void UpdateManagers();
  void Render();
  void Release();
};

// A still screen part: one cell, kept shown.
scene::CPaniData_Anime* StillPart(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                  const char* cell, int32_t priority);
// A still screen part placed at (x, y).
scene::CPaniData_Anime* StillPartAt(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                    const char* cell, int32_t priority, int32_t x, int32_t y);
// The list pickers' backdrop: background, frame, header and preview board,
// the pulsing title cursor and the category line, from priority 11 up.
void ListPickerBackdrop(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* header_cell,
                        const char* board_cell);
// The list pickers' row pointer: four cells pulsing every 45 frames.
scene::CPaniData_Anime* ListRowPointer(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, int32_t priority,
                                       int32_t x, int32_t y);
// A looping run of cells "<stem>NNN" first..first+count-1.
scene::CPaniData_Anime* LoopPart(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                 const char* stem, int32_t first, int32_t count, int32_t frames, int32_t priority);

}  // namespace customize
