/*
 * Runs the two screens for choosing a character's default colour, along with the grid movement,
 * icon building and scrolling box view they rest on. The grid moves a cursor over the characters
 * and hands the chosen one to the picker through ColourMenus(), since each menu is an object of
 * its own and keeps nothing for the next. The picker lists that character's colours as boxes and
 * stores the choice through SetCharaDefaultColor, which also asks for a save. Each Update returns
 * the menu to go to next, or kMenuStay.
 */
#include "customize/colour_menus.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "battle/data/chara_table.h"
#include "battle_view/color_bar.h"
#include "customize/colour_menu_parts.h"
#include "customize/customize_menu.h"
#include "customize/palette_preview.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/draw_list.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sysdata_save_request.h"
#include "scene/glyph_draw.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace customize {

// ---- colour numbers and the default colour ----

bool IsColorAvailable(int32_t chara, int32_t colour) {
  return battle::BtlCharaTbl_Exists(chara) && colour >= 0 && colour < kMenuColourCount;
}

// Falls back to colour 0 for a character out of range and for a stored colour the menus do not
// have, so the result can be used as an index below kMenuColourCount.
int32_t CharaDefaultColor(int32_t chara) {
  if (chara < 0 || chara >= kColourMenuCharas) return 0;
  const int32_t c = PlayerResult_GetLocal().FavouriteColour(chara);
  return c < kMenuColourCount ? c : 0;
}

// Ignores numbers out of range. Storing the colour already set returns early, so it causes no save
// request.
void SetCharaDefaultColor(int32_t chara, int32_t colour) {
  if (chara < 0 || chara >= kColourMenuCharas || colour < 0 || colour >= kMenuColourCount) return;
  CPlayerResult& p = PlayerResult_GetLocal();
  if (p.FavouriteColour(chara) == colour) return;
  p.SetFavouriteColour(chara, static_cast<uint8_t>(colour));
  save::MarkSysDataSavePending();
}

ColourMenuShared& ColourMenus() {
  // Built on first use and kept to the end of the program, so the grid finds its cursor and
  // character again after the picker has closed.
  static ColourMenuShared shared;
  return shared;
}

// ---- the grids ----

int32_t GridChara(int32_t column, int32_t row) {
  const int32_t index = kGridColumns * row + column;
  // The column needs its own check: one past the last column would otherwise give the index of the
  // next row's first character.
  if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return -1;
  if (index >= battle::BtlCharaTbl_GetDisplayOrderCount()) return -1;
  return battle::BtlCharaTbl_GetDisplayOrderAt(index);
}

std::vector<int32_t> DisplayOrder() {
  std::vector<int32_t> order;
  const int32_t n = battle::BtlCharaTbl_GetDisplayOrderCount();
  for (int32_t i = 0; i < n; ++i) order.push_back(battle::BtlCharaTbl_GetDisplayOrderAt(i));
  return order;
}

// Writes the outputs only when the target cell holds a character number the menus can use, and
// returns true only when the position changed. Since the last row may be part empty, left and up
// wrap to the far edge and step back until they meet a filled cell, while right and down fall back
// to 0. With three characters in a longer last row, left from column 0 ends on column 2, and right
// from column 2 ends on column 0.
bool DefaultGrid_Move(int32_t dir, const std::vector<int32_t>& order, int32_t* column, int32_t* row, int32_t* chara) {
  const int32_t count = static_cast<int32_t>(order.size());
  const int32_t c0 = *column, r0 = *row;
  int32_t c = c0, r = r0;
  const auto outside = [count](int32_t col, int32_t rw) {
    const int32_t i = kGridColumns * rw + col;
    return i < 0 || i >= count;
  };
  switch (dir) {
    case 2:
      r = r == kGridRows - 1 ? 0 : r + 1;
      if (outside(c, r)) r = 0;
      break;
    case 4:
      c = c == 0 ? kGridColumns - 1 : c - 1;
      // The loop is bounded by the column count, so it ends even when the whole row is empty.
      for (int32_t i = 0; i < kGridColumns && outside(c, r); ++i) c = c == 0 ? kGridColumns - 1 : c - 1;
      break;
    case 6:
      c = c == kGridColumns - 1 ? 0 : c + 1;
      if (outside(c, r)) c = 0;
      break;
    case 8:
      r = r == 0 ? kGridRows - 1 : r - 1;
      for (int32_t i = 0; i < kGridRows && outside(c, r); ++i) r = r == 0 ? kGridRows - 1 : r - 1;
      break;
    default: return false;
  }
  // The cell is tested again because the searches above can end without finding a filled one, and
  // order must not be read beyond its size.
  const int32_t at = outside(c, r) ? -1 : order[static_cast<size_t>(kGridColumns * r + c)];
  if (at < 0 || at >= kColourMenuCharas) return false;
  *column = c;
  *row = r;
  *chara = at;
  return c != c0 || r != r0;
}

// Entry i of the layout is the icon of character number i, whatever the display order. Each icon
// gets three runs: its normal cells, then cells 3 down to 0 after the tag "out", then cells 0 to 4
// after the tag "in". The last two are fixed and do not follow pattern_count.
void BuildCharaIcons(scene::CPaniData_AnimeManager* icons, scene::CPaniData* data,
                     const battle_view::IconLayout& layout, int32_t priority, bool with_looks) {
  const int32_t n = battle_view::IconLayout_Count(layout);
  for (int32_t i = 0; i < n; ++i) {
    const battle_view::IconLayoutEntry* e = battle_view::IconLayout_At(layout, i);
    // Keeps at least one cell in the normal run, and at most 64, whatever count the layout gives.
    const int32_t cells = std::clamp(e->pattern_count, 1, 64);
    const bool dim = !battle::BtlCharaTbl_Exists(i);
    struct Look {
      const char* stem;
      const char* suffix;
    };
    // The picker of announcers shows three looks of each; the grids one,
    // dimmed for a number nobody plays.
    const Look plain{"CharaIcon_", dim && !with_looks ? "l" : ""};
    const Look looks[3] = {plain, {"CharaIconH_", "l"}, {"CharaIconC_", "c"}};
    for (int32_t k = 0; k < (with_looks ? 3 : 1); ++k) {
      char name[48], cell[64];
      std::snprintf(name, sizeof name, "%s%d", looks[k].stem, i);
      scene::CPaniData_Anime* a = icons->Add(data, name);
      // Builds names such as "<icon>_003l", the suffix choosing the look. Each cell stays for 5
      // frames.
      const auto frame = [&](int32_t f) {
        std::snprintf(cell, sizeof cell, "%s_%03d%s", e->icon, f, looks[k].suffix);
        a->AddFrame(cell, 5.0f / 60.0f);
      };
      for (int32_t f = 0; f < cells; ++f) frame(f);
      a->AddEnd(true);
      a->AddTag("out");
      for (int32_t f = 3; f >= 0; --f) frame(f);
      a->AddEnd(true);
      a->AddTag("in");
      for (int32_t f = 0; f <= 4; ++f) frame(f);
      a->AddEnd(true);
      a->ResetPlay();
      a->SetPosition(640 + e->x, 360 + e->y);
      a->SetPrio(priority);
      // The layout gives the delay in frames, so icons can enter one after another.
      a->SetStartWait(static_cast<float>(e->delay) / 60.0f);
    }
  }
}

// ---- the box view ----

void CCustomizeBoxView::Bind(scene::CBoxList* boxes, const BoxViewLayout& layout) {
  boxes_ = boxes;
  layout_ = layout;
  cursor_.Bind(&cursor_x_, &cursor_y_);
  scroll_.Bind(&scroll_x_, &scroll_y_);
}

// Puts the cursor straight on the selected box, or at (0, 0) with no list or no selection, so the
// list should be filled before this runs.
void CCustomizeBoxView::Init() {
  active_ = true;
  const scene::BoxListEntry* b = boxes_ != nullptr ? boxes_->GetSelectedEntry() : nullptr;
  cursor_.Set(b != nullptr ? b->x : 0, b != nullptr ? b->y : 0);
  scroll_.Set(0, 0);
  last_ = -1;
}

// Slides the cursor to the box and scrolls only when the box would lie outside the band, whose
// four values are left, top, right and bottom in view coordinates. The scroll moves just far
// enough to bring the box to the band's edge: with a bottom of 340 and no scroll, a box at y 510
// gives a scroll of 170 and so appears at 340.
void CCustomizeBoxView::Follow(const scene::BoxListEntry& box) {
  // Setting the present position first makes a new slide start from where the cursor is now, even
  // in the middle of an earlier one.
  cursor_.Set(cursor_x_, cursor_y_);
  cursor_.Start(box.x, box.y, layout_.cursor_frames);
  const int32_t dx = box.x - scroll_x_, dy = box.y - scroll_y_;
  const int32_t* band = layout_.band;
  if (dx < band[0] || dx > band[2] || dy < band[1] || dy > band[3]) {
    const int32_t cx = std::clamp(dx, band[0], band[2]), cy = std::clamp(dy, band[1], band[3]);
    // A box in the first column scrolls fully back to 0 instead of stopping at the band's edge, so
    // the margin before it shows again. The next line does the same for the first row.
    const int32_t sx = box.x == boxes_->GetMinX() ? 0 : scroll_x_ + dx - cx;
    const int32_t sy = box.y == boxes_->GetMinY() ? 0 : scroll_y_ + dy - cy;
    scroll_.Set(scroll_x_, scroll_y_);
    scroll_.Start(sx, sy, layout_.scroll_frames);
  }
}

// Five boxes to a row, each carrying its colour number: box 7 lies at x 224, y 170. Boxes are
// added in the order of colours, which lets the picker use a box index as an index into its own
// list.
void LayOutColourBoxes(scene::CBoxList* boxes, const std::vector<int32_t>& colours) {
  const int32_t n = static_cast<int32_t>(colours.size());
  boxes->Resize(n);
  for (int32_t k = 0; k < n; ++k) boxes->Add(24 + 100 * (k % 5), 170 * (k / 5), colours[static_cast<size_t>(k)]);
  boxes->SetSelected(0);
  boxes->SelectFirstEnabled();
}

namespace {

constexpr const char* kIconLayout = "./grpdat/Customize/CharaSelAnim.ini";
constexpr const char* kCellSheet = "grpdat/Customize/color_thum/color_thum_base00";
// Frames before the grid takes input; the grid cursor is fully faded in at the same frame.
constexpr int32_t kEntryWait = 60;
constexpr int32_t kThumbW = 96, kThumbH = 168;
// A sheet holds three rows of five thumbnails, so three sheets cover the first 45 items.
constexpr int32_t kThumbSheets = 3, kThumbsPerSheet = 15;

// The default colour grid.
class DefaultColourGrid : public CCustomizeMenuBase {
 public:
  ~DefaultColourGrid() override {
    parts_.Release();
    preview_.Release();
    gfx::ClearMrv6TextureCache();
  }

  int32_t Init() override {
    order_ = DisplayOrder();
    ColourMenuShared& shared = ColourMenus();
    parts_.LoadGrid(kIconLayout, "cus_info_4line", "cus_listbg300", false);
    if (shared.returning) {
      // Back from the picker: no entrance, no wait.
      for (int32_t i = 0; i < 30; ++i) parts_.icons.Update();
      entry_ = kEntryWait;
    }
    preview_.Reset();
    preview_.Load(shared.chara);
    preview_.SetColor(CharaDefaultColor(shared.chara), true);
    SetLoaded();
    return 0;
  }

  int32_t Update() override {
    const ColourInput in = ReadColourInput();
    ++entry_;
    ColourMenuShared& shared = ColourMenus();
    int32_t result = kMenuStay;
    // The tests before DefaultGrid_Move must stay first, because the call itself moves the shared
    // cursor. A direction that leads nowhere counts as no move, so decide and cancel are still
    // looked at in that frame.
    const bool moved = entry_ >= kEntryWait && in.dir != 0 &&
                       DefaultGrid_Move(in.dir, order_, &shared.column, &shared.row, &shared.chara);
    if (moved) {
      PlayMenuSe(kSeMove);
      preview_.SetCharacter(shared.chara);
      preview_.SetColor(CharaDefaultColor(shared.chara), false);
    } else if (entry_ >= kEntryWait && in.decide) {
      if (shared.chara >= 0 && shared.chara < kColourMenuCharas && battle::BtlCharaTbl_Exists(shared.chara)) {
        PlayMenuSe(kSeDecide);
        // Tells the next grid to skip its entrance; leaving by cancel clears it again, so a later
        // visit plays it in full.
        shared.returning = true;
        result = kMenuColor;
      } else {
        PlayMenuSe(kSeCancel);
      }
    } else if (entry_ >= kEntryWait && in.cancel) {
      PlayMenuSe(kSeCancel);
      shared.returning = false;
      result = kMenuTop;
    }
    preview_.Update();
    parts_.UpdateManagers();
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t priority) override {
    const ColourMenuShared& shared = ColourMenus();
    // Placed before Render so that the position and fade drawn belong to this frame.
    parts_.PlaceGridCursor(shared.column, shared.row, entry_);
    parts_.Render();
    preview_.Draw();
    DrawCustomizeGuideLine("%DPAD_V%" + ColourText(55) + " %OK%" + ColourText(56) + " %CANCEL%" + ColourText(57),
                           colour, priority + 96, CustomizeGuideStillScroll());
    DrawPointsText(1208, 47, PlayPoints_Get(), colour, 100);
    DrawMenuText(190, 584, ColourText(103), colour, 100);
    return 0;
  }

 private:
  std::vector<int32_t> order_;
  int32_t entry_ = 0;
  ColourMenuParts parts_;
  CPalettePreview preview_;
};

// One colour on offer. The sheet is borrowed from the picker's sheets_ and is null when there is
// no thumbnail; the name is empty when the character's colour bar has no valid entry.
struct ColourItem {
  int32_t colour = 0;
  std::string name;
  gfx::DxTexHandle sheet = nullptr;
  int32_t u = 0, v = 0;
};

// The default colour picker.
class DefaultColourPicker : public CCustomizeMenuBase {
 public:
  ~DefaultColourPicker() override {
    // Leaving with a dialog still open would otherwise keep its input lock, since StepDialog
    // releases it only on closing.
    if (dialog_ != nullptr) dialog_->ReleaseInputLock();
    ReleaseSheets();
    if (cell_sheet_ != nullptr) gfx::DeleteDxTexture(cell_sheet_);
    parts_.Release();
    preview_.Release();
    gfx::ClearMrv6TextureCache();
  }

  int32_t Init() override {
    chara_ = ColourMenus().chara;
    // The colours' names are the select's: the character's colour bars.
    const battle_view::CharaColorBarSlot* bars = battle_view::g_CharaColorBarStore.GetSlot(chara_);
    for (int32_t c = 0; c < kMenuColourCount; ++c) {
      if (!IsColorAvailable(chara_, c)) continue;
      ColourItem item;
      item.colour = c;
      if (bars != nullptr && bars->entries[c].valid != 0) item.name = bars->entries[c].name;
      items_.push_back(item);
    }
    // Thumbnails are assigned by position in items_, so the list must be complete by now.
    // RebuildList in turn has to come before the view's Init, which reads the selected box.
    LoadThumbnails();
    RebuildList(false);
    // The view: its pictures, the preview on the default colour, settled.
    BoxViewLayout layout;
    view_.Bind(&boxes_, layout);
    view_.Init();
    cell_sheet_ = gfx::LoadTextureFromFile(kCellSheet);
    parts_.LoadPicker();
    preview_.Reset();
    preview_.Load(chara_);
    // Moves the selection to the box of the stored default. If no shown item has that colour, the
    // selection made by RebuildList stays.
    const int32_t wanted = CharaDefaultColor(chara_);
    for (size_t i = 0; i < shown_.size(); ++i)
      if (items_[static_cast<size_t>(shown_[i])].colour == wanted) {
        boxes_.SetSelected(static_cast<int32_t>(i));
        break;
      }
    view_.Forget();
    // Steps the view ahead of the first draw, so that it starts towards the box chosen above. The
    // preview must be loaded first, as each step may set its colour.
    for (int32_t i = 0; i < 10; ++i) StepView();
    SetLoaded();
    return 0;
  }

  int32_t Update() override {
    int32_t result = kMenuStay;
    // An open dialog takes the frame's input, including the frame in which it closes, so the push
    // that closes it does not also act on the list. The answer is ignored because a notice offers
    // no choice. The view, parts and preview go on moving behind it.
    if (dialog_ != nullptr) {
      StepDialog(&dialog_);
    } else {
      result = HandleInput();
    }
    if (view_.Active()) StepView();
    parts_.UpdateManagers();
    preview_.Update();
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t priority) override {
    DrawPointsText(1208, 47, PlayPoints_Get(), colour, priority + 51);
    if (view_.Active()) DrawView();
    const ColourItem* item = Current();
    if (view_.Active() && item != nullptr) {
      char line[96];
      if (item->colour >= kFirstMenuCustomColour)
        std::snprintf(line, sizeof line, "%s %d", ColourText(104).c_str(), item->colour - 41);
      else
        std::snprintf(line, sizeof line, "%03d %s", item->colour + 1, item->name.c_str());
      DrawMenuText(190, 624, line, colour, priority + 20);
      const bool is_default = item->colour == CharaDefaultColor(chara_);
      DrawMenuText(190, 648, is_default ? ColourText(53) : ColourText(50), is_default ? colour : 0xFFFFE800u,
                   priority + 20);
      DrawCustomizeGuideLine("%DPAD_ON%" + ColourText(55) + " %OK%" + ColourText(58) + " %CANCEL%" + ColourText(57) +
                                 " %SQUARE%" + ColourText(61) + " %TRIANGLE%" + ColourText(60),
                             colour, priority + 20, CustomizeGuideStillScroll());
      if (boxes_.GetCount() > 0)
        scene::DrawScrollBar(680, 110, view_.ScrollY(), 584, boxes_.GetHeight() + 224, 464, 255, 0, priority + 30);
    }
    if (dialog_ != nullptr) {
      dialog_->SetPriority(priority + 124);
      dialog_->Draw();
    }
    return 0;
  }

 private:
  void LoadThumbnails() {
    ReleaseSheets();
    for (int32_t s = 0; s < kThumbSheets; ++s) {
      // A leaving scene does not wait for every sheet.
      if (IsLeaving()) break;
      char path[96];
      std::snprintf(path, sizeof path, "grpdat/Customize/color_thum/color_thum_chr%03d_%02d", chara_, s);
      sheets_[s] = gfx::LoadTextureFromFile(path);
    }
    for (size_t j = 0; j < items_.size(); ++j) {
      // Item 22, for example, is on sheet 1 at place 7, which is column 2 of row 1: u 192, v 168.
      // Items beyond the last sheet, or on one that did not load, keep a null sheet.
      const int32_t s = static_cast<int32_t>(j) / kThumbsPerSheet;
      if (s >= kThumbSheets || sheets_[s] == nullptr) continue;
      const int32_t in_sheet = static_cast<int32_t>(j) % kThumbsPerSheet;
      items_[j].sheet = sheets_[s];
      items_[j].u = in_sheet % 5 * kThumbW;
      items_[j].v = in_sheet / 5 * kThumbH;
    }
  }

  void ReleaseSheets() {
    for (gfx::DxTexHandle& s : sheets_) {
      if (s != nullptr) gfx::DeleteDxTexture(s);
      // Cleared so that a second call, from the destructor after a reload, does not delete the
      // same texture twice.
      s = nullptr;
    }
  }

  // Fills shown_ and the boxes in the same order, so box k always stands for items_[shown_[k]];
  // the two must not be changed apart. The selection goes back to the start of the list.
  void RebuildList(bool available_only) {
    available_only_ = available_only;
    shown_.clear();
    std::vector<int32_t> colours;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (available_only && !IsColorAvailable(chara_, items_[i].colour)) continue;
      shown_.push_back(static_cast<int32_t>(i));
      colours.push_back(items_[i].colour);
    }
    LayOutColourBoxes(&boxes_, colours);
  }

  // Null when nothing is selected or the list is empty, so callers have to check.
  const ColourItem* Current() {
    const int32_t k = boxes_.GetSelected();
    if (k < 0 || k >= static_cast<int32_t>(shown_.size())) return nullptr;
    return &items_[static_cast<size_t>(shown_[static_cast<size_t>(k)])];
  }

  // Passes the colour number carried by a box on to the preview whenever the view reports one.
  void StepView() {
    view_.Step([this](int32_t colour) { preview_.SetColor(colour, true); });
  }

  // Input is dropped while the view slides. Decide stores the colour and stays in the menu; only
  // cancel leaves, back to the grid. A direction returns before the two face buttons are looked
  // at, whereas decide and cancel go on to them.
  int32_t HandleInput() {
    if (!view_.Active()) return kMenuStay;
    const ColourInput in = ReadColourInput();
    if (view_.Sliding()) return kMenuStay;
    int32_t result = kMenuStay;
    if (in.decide && !shown_.empty()) {
      if (const ColourItem* item = Current()) SetCharaDefaultColor(chara_, item->colour);
      PlayMenuSe(kSeDecide);
    } else if (in.cancel) {
      PlayMenuSe(kSeCancel);
      result = kMenuDefaultColorCSel;
    } else if (in.dir != 0) {
      PlayMenuSe(kSeMove);
      // Moves the selection only; the StepView that follows in the same Update lets the view catch
      // up.
      boxes_.MoveSelection(BoxDirection(in.dir));
      return kMenuStay;
    }
    if (in.Pushed(kButtonTriangle)) {
      RebuildList(!available_only_);
      PlayMenuSe(kSeMove);
    } else if (in.Pushed(kButtonSquare)) {
      dialog_ = OpenNotice(ColourText(39));
    }
    return result;
  }

  void DrawView() {
    const BoxViewLayout& l = view_.Layout();
    parts_.Render();
    parts_.PlaceColourCursor(l.origin_x + view_.CursorX() - view_.ScrollX() + 48,
                             l.origin_y + view_.CursorY() - view_.ScrollY() + 80);
    static const int32_t kClip[4] = {0, 72, 1280, 608};
    // Read anew at each draw, so the default's frame moves to another box as soon as decide stores
    // it.
    const int32_t wanted = CharaDefaultColor(chara_);
    for (int32_t k = 0; k < boxes_.GetCount(); ++k) {
      const scene::BoxListEntry* b = boxes_.GetEntry(k);
      const ColourItem& item = items_[static_cast<size_t>(shown_[static_cast<size_t>(k)])];
      const int32_t x = view_.ScreenX(*b), y = view_.ScreenY(*b);
      // The frame lies at priority 100, under the picture at 102. Its tile on the cell sheet
      // starts at u 192 for the default colour and at u 96 for the others.
      gfx::DrawTexQuadClipped(cell_sheet_, x, y, kThumbW, kThumbH, item.colour == wanted ? 192 : 96, 0, kThumbW,
                              kThumbH, 0xFFFFFFFFu, 100, kClip);
      // Custom colours have no thumbnail of their own: their picture comes from the cell sheet,
      // one tile of 96 per colour in the row at v 170.
      if (item.colour >= kFirstMenuCustomColour)
        gfx::DrawTexQuadClipped(cell_sheet_, x, y, kThumbW, kThumbH, (item.colour - kFirstMenuCustomColour) * kThumbW,
                                170, kThumbW, kThumbH, 0xFFFFFFFFu, 102, kClip);
      else
        gfx::DrawTexQuadClipped(item.sheet, x, y, kThumbW, kThumbH, item.u, item.v, kThumbW, kThumbH, 0xFFFFFFFFu, 102,
                                kClip);
    }
    preview_.Draw();
  }

  int32_t chara_ = 0;
  std::vector<ColourItem> items_;
  // Indexes into items_, one for each box and in box order.
  std::vector<int32_t> shown_;
  bool available_only_ = false;
  gfx::DxTexHandle sheets_[kThumbSheets] = {};
  gfx::DxTexHandle cell_sheet_ = nullptr;
  // Declared before view_, which points to it, so it is destroyed after the view.
  scene::CBoxList boxes_;
  CCustomizeBoxView view_;
  ColourMenuParts parts_;
  CPalettePreview preview_;
  std::unique_ptr<scene::CSceneMessageDlg> dialog_;
};

}  // namespace

std::unique_ptr<CCustomizeMenuBase> CreateDefaultColourGrid() { return std::make_unique<DefaultColourGrid>(); }
std::unique_ptr<CCustomizeMenuBase> CreateDefaultColourPicker() { return std::make_unique<DefaultColourPicker>(); }

}  // namespace customize
