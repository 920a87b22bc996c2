// Public header of src/customize (namespace customize): what the colour
// menus of the customisation scene share, and the rules their tests drive.
//
// Colour numbers: 0..41 a character's ordinary colours, 42..49 its custom
// colours (save/custom_color.h). The menus offer 0..46: the first five
// custom colours. A character's default colour (the colour the character
// select starts it on) is one byte of the local profile per character.
//
// The default colour grid (kind 9) and picker (kind 10) share the grid's
// cursor, the character it chose and whether the picker was opened from it
// (then the grid comes back without its entrance). Game thread only, except
// that a menu's Init reads them on the scene's worker while the game thread
// waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/icon_layout.h"
#include "scene/box_list.h"
#include "scene/value_tween.h"

namespace scene {
class CPaniData;
class CPaniData_AnimeManager;
}  // namespace scene

namespace customize {

class CCustomizeMenuBase;
class CPalettePreview;

inline constexpr int32_t kMenuColourCount = 47;  // 0..46
inline constexpr int32_t kFirstMenuCustomColour = 42;
// The characters the colour menus reach (the base-colour lists cover
// 0..39).
inline constexpr int32_t kColourMenuCharas = 40;

// A character with a valid table entry, and a colour the menus offer.
bool IsColorAvailable(int32_t chara, int32_t colour);
// 0..46; a stored byte above 46 (or a character outside 0..39) reads 0.
int32_t CharaDefaultColor(int32_t chara);
// Stores the colour; the save is asked for only when the byte changes.
// Nothing for a character outside 0..39 or a colour outside 0..46.
void SetCharaDefaultColor(int32_t chara, int32_t colour);

struct ColourMenuShared {
  int32_t column = 0, row = 0;
  int32_t chara = 0;
  bool returning = false;
};
ColourMenuShared& ColourMenus();

// ---- the character grids (10 columns, 3 rows, display order) ----
inline constexpr int32_t kGridColumns = 10;
inline constexpr int32_t kGridRows = 3;
// The character of grid cell (column, row) of the display order, -1 when
// the cell lies past the list.
int32_t GridChara(int32_t column, int32_t row);
// The character table's display order, the grids' cells in reading order.
std::vector<int32_t> DisplayOrder();
// The default colour grid's cursor rule: a direction (2, 4, 6, 8) over the
// cells of `order`; true when the cursor moved to a valid cell (a
// character 0..39), whose character goes to *chara; else it stays.
bool DefaultGrid_Move(int32_t dir, const std::vector<int32_t>& order, int32_t* column, int32_t* row, int32_t* chara);

// The icons of a grid from its layout file: per entry n an animation
// "CharaIcon_n" (its idle run, then the labels "out" and "in") at (640 +
// x, 360 + y), starting after its delay; a character number without a
// table entry gets the dimmed ("l") cells. Other looks of the menu
// character picker: "CharaIconH_n" (dimmed) and "CharaIconC_n" (marked).
void BuildCharaIcons(scene::CPaniData_AnimeManager* icons, scene::CPaniData* data,
                     const battle_view::IconLayout& layout, int32_t priority, bool with_looks);

// ---- the scrolling box view of the pickers ----
struct BoxViewLayout {
  int32_t origin_x = 86, origin_y = 98;
  int32_t band[4] = {0, 48, 960, 256};  // left, top, right, bottom
  uint32_t cursor_frames = 4;
  uint32_t scroll_frames = 4;
};

class CCustomizeBoxView {
 public:
  void Bind(scene::CBoxList* boxes, const BoxViewLayout& layout);
  // Cursor and scroll at rest on the current box.
  void Init();
  // One frame: a new current box starts the cursor's slide and, when it
  // lies outside the band, the scroll's; `on_new_box` is called with the
  // box's value. Then both slides step.
  template <typename F>
  void Step(F on_new_box) {
    const int32_t k = boxes_ != nullptr ? boxes_->GetSelected() : -1;
    if (k != last_ && boxes_ != nullptr && boxes_->GetEntry(k) != nullptr) {
      last_ = k;
      Follow(*boxes_->GetEntry(k));
      on_new_box(boxes_->GetEntry(k)->value);
    }
    cursor_.Update();
    scroll_.Update();
  }
  bool Sliding() const { return cursor_.IsActive(); }
  bool Active() const { return active_; }
  void Forget() { last_ = -1; }
  int32_t ScrollX() const { return scroll_x_; }
  int32_t ScrollY() const { return scroll_y_; }
  int32_t CursorX() const { return cursor_x_; }
  int32_t CursorY() const { return cursor_y_; }
  // Screen position of a box.
  int32_t ScreenX(const scene::BoxListEntry& b) const { return layout_.origin_x + b.x - scroll_x_; }
  int32_t ScreenY(const scene::BoxListEntry& b) const { return layout_.origin_y + b.y - scroll_y_; }
  const BoxViewLayout& Layout() const { return layout_; }

 private:
  void Follow(const scene::BoxListEntry& box);

  scene::CBoxList* boxes_ = nullptr;
  BoxViewLayout layout_;
  scene::CValueTween cursor_, scroll_;
  int32_t cursor_x_ = 0, cursor_y_ = 0, scroll_x_ = 0, scroll_y_ = 0;
  int32_t last_ = -1;
  bool active_ = false;
};

// The default colour picker's boxes: five columns of 100 x 170 from x 24,
// one per colour; the current box the first.
void LayOutColourBoxes(scene::CBoxList* boxes, const std::vector<int32_t>& colours);

// ---- the menus ----
std::unique_ptr<CCustomizeMenuBase> CreateDefaultColourGrid();
std::unique_ptr<CCustomizeMenuBase> CreateDefaultColourPicker();

}  // namespace customize
