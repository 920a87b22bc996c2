/*
 * Runs the custom colour editor: a character is picked on a grid, then a part of that character,
 * then the base colour for that part. Nearly all state sits in one EditScreen record that outlives
 * the editor object, which itself keeps only its start step. Update advances one frame through
 * StepScreen, which hands the input to the step of the current state; that step asks for a change
 * through Request, and StepScreen carries it out once no fade is active. The colours being edited
 * are a working copy: LoadSlot fills it from the live custom colour table, HandToEdit shows it
 * through the shared colour edit, and KeepSlot writes it back. Draw reads the same record, and
 * DrawLists also does the late loading that has to wait for the colour edit to be idle.
 */
#include "customize/custom_colour_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/data/chara_table.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/random.h"
#include "customize/colour_menu_parts.h"
#include "customize/colour_menus.h"
#include "customize/customize_menu.h"
#include "customize/palette_preview.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/draw_list.h"
#include "save/custom_color.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sysdata_save_request.h"
#include "scene/color_fade.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "select/color_edit.h"
#include "select/color_edit_info.h"

namespace customize {

namespace {

constexpr const char* kEditTextPath = "./System/str_jp/CustomizeColorText.csv";
constexpr const char* kEditLayoutPath = "./grpdat/Customize/CharaSelAnim.ini";
constexpr const char* kEditNaviPath = "grpdat/Customize/customize_navi00";
constexpr int32_t kEditTexts = 20;
constexpr int32_t kEditFade = 12;
// Steps counted from the opening of the editor. Until then cursor moves and the grid's decide and
// cancel are ignored; the count is not restarted on a change of state, so the wait happens once
// per editor.
constexpr int32_t kEditInputWait = 60;
constexpr int32_t kSlideFrames = 4;
constexpr int32_t kCacheColours = 65;
constexpr int32_t kCacheSamples = 5;
constexpr int32_t kListRows = 10;
constexpr uint32_t kLockedGrey = 0xFF808080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A chara of -1 marks a cell past the end of the display order, so it has to be checked before it
// is used as an index.
struct GridCell {
  int32_t chara = -1;
  int32_t index = -1;
};

// The editor's screen: one record for the run.
struct EditScreen {
  ColourEditView v;
  // True from a Request with a fade until the switch it asked for; the steps take no decisions and
  // no cursor moves meanwhile.
  bool fade_requested = false;
  bool just_changed = false;
  int32_t frames = 0;
  // Steps since the last grid move, which MoveCursor compares with kSlideFrames.
  int32_t slide = 0;
  // Age of the pointer lines in steps; it goes back to 0 when the cursor moves to another part,
  // and DrawPartPointers gets it.
  int32_t line_frames = 0;
  GridCell grid[kGridColumns][kGridRows];
  // The base colours offered for the chosen character, filled when the grid's decide is accepted.
  // The list cursor is a position in this list, while the working row holds colour numbers.
  std::vector<int32_t> list;
  // Swatch colours by colour number, part and sample; -1 marks a sample the palette did not give.
  int32_t cache[kCacheColours][8][kCacheSamples] = {};
  // Set on the grid's decide and cleared by DrawLists when it has rebuilt the swatches. While it
  // is set the left column and the swatches are not drawn.
  bool cache_wanted = false;
  std::array<std::string, kEditTexts> texts;
  gfx::DxTexHandle navi = nullptr;
  ColourMenuParts parts;
  scene::CPaniData_AnimeManager list_parts;
  // This and the pointers below refer to animations added to list_parts. They stay null when the
  // layout did not load and become null again in ReleaseScreen, which is why their users test
  // them.
  scene::CPaniData_Anime* left_cursor[kEditParts] = {};
  scene::CPaniData_Anime* boards[kListRows] = {};
  scene::CPaniData_Anime* marker_thick = nullptr;
  scene::CPaniData_Anime* marker_thin = nullptr;
  scene::CPaniData_Anime* wait_marker = nullptr;
  scene::CPaniData_Anime* decided_marker = nullptr;
  scene::CPaniData_Anime* arrow_up = nullptr;
  scene::CPaniData_Anime* arrow_down = nullptr;
};

// Made on first use and never deleted, so its destructor does not run at program exit.
EditScreen& Screen() {
  static EditScreen* s = new EditScreen();
  return *s;
}

// Called by the constructor, by Update when the screen finishes and by the destructor, so it has
// to stand being repeated: the texture handle is nulled after its deletion, and the animation
// pointers are nulled once their manager is finalized. The view, the colour list and the swatches
// are left alone; the constructor and the grid's decide renew them.
void ReleaseScreen(EditScreen* s) {
  if (s->navi != nullptr) gfx::DeleteDxTexture(s->navi);
  s->navi = nullptr;
  s->parts.Release();
  s->list_parts.Finalize();
  for (auto*& a : s->left_cursor) a = nullptr;
  for (auto*& a : s->boards) a = nullptr;
  s->marker_thick = s->marker_thin = s->wait_marker = s->decided_marker = s->arrow_up = s->arrow_down = nullptr;
  for (std::string& t : s->texts) t.clear();
}

// Takes column 0 down to the first missing row and numbers only the filled cells: rows "A", empty,
// "B" give text 0 "A" and text 1 "B". A filled row inserted in the table therefore shifts the
// later numbers, which the drawing code uses as constants.
void ReadTexts(EditScreen* s) {
  std::vector<uint8_t> bytes;
  if (!core::ReadGameFileWhole(kEditTextPath, &bytes)) {
    std::fprintf(stderr, "customize: %s did not load; the colour editor shows no texts\n", kEditTextPath);
    return;
  }
  const core::CCsvTable csv(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  int32_t n = 0;
  for (uint32_t row = 0; n < kEditTexts && csv.GetCell(0, row) != nullptr; ++row) {
    const char* cell = csv.GetCell(0, row);
    if (cell[0] == '\0') continue;
    s->texts[static_cast<size_t>(n++)] = cell;
  }
}

// A number outside the table is clamped: -1 reads text 0 and 25 reads text 19. A text that was not
// loaded is an empty string.
const std::string& EditText(int32_t n) { return Screen().texts[static_cast<size_t>(std::clamp(n, 0, kEditTexts - 1))]; }

// A colour that is not in the list reads as position 0, the same as the first entry. The list
// cursor then stands on the first row, although the working row still holds the other colour.
int32_t PositionIn(const std::vector<int32_t>& list, int32_t colour) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == colour) return static_cast<int32_t>(i);
  return 0;
}

scene::CPaniData_Anime* Labelled(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name) {
  scene::CPaniData_Anime* a = m->Add(d, name);
  a->SetPrio(0);
  // The priority 0 is only a start; BuildListParts gives each part its own afterwards.
  return a;
}

// Cell names are the stem and a three-digit number, and the durations are counted in sixtieths of
// a second: first 100, count 4 and frames 45 add the cells 100 to 103 at 0.75 s each.
void Cells(scene::CPaniData_Anime* a, const char* stem, int32_t first, int32_t count, int32_t frames) {
  char cell[64];
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(cell, sizeof cell, "%s%03d", stem, first + i);
    a->AddFrame(cell, static_cast<float>(frames) / 60.0f);
  }
}

// Needs the cell data that LoadGrid loaded, so Init calls it only when that succeeded. For each
// animation the tags and cells are added first, then play is reset, and only then is a starting
// tag chosen.
void BuildListParts(EditScreen* s) {
  scene::CPaniData* cursor = &s->parts.cursor_data;
  scene::CPaniData* screen = &s->parts.screen_data;
  for (int32_t j = 0; j < kEditParts; ++j) {
    char name[32];
    std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", j);
    scene::CPaniData_Anime* a = Labelled(&s->list_parts, cursor, name);
    // The part and colour steps pick these runs by tag name: NO_SELECT for a part without the
    // cursor, WAIT for the current one, SUB_START on entering the colour list and SUB_END on
    // leaving it. SUB_END jumps on to WAIT, so the return needs no further call.
    a->AddTag("NO_SELECT");
    Cells(a, "Rcursor352_na_", 300, 1, 4);
    a->AddEnd(true);
    a->AddTag("WAIT");
    Cells(a, "Rcursor352_ac_", 100, 4, 45);
    a->AddTagJump("WAIT");
    a->AddTag("SUB_START");
    Cells(a, "Rcursor352_na_", 0, 4, 4);
    a->AddEnd(true);
    a->AddTag("SUB_END");
    Cells(a, "Rcursor352_na_", 200, 4, 4);
    a->AddTagJump("WAIT");
    a->ResetPlay();
    a->SetFrameByTag(j == 0 ? "WAIT" : "NO_SELECT");
    // The 60 pixel pitch has to agree with the labels and swatches DrawLists places at 160 + 60 *
    // k and 162 + 60 * k.
    a->SetPosition(64, 172 + 60 * j);
    a->SetPrio(28);
    s->left_cursor[j] = a;
  }
  for (int32_t j = 0; j < kListRows; ++j) {
    char name[32];
    std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", j);
    scene::CPaniData_Anime* a = Labelled(&s->list_parts, screen, name);
    a->AddTag("NO_SELECT");
    Cells(a, "pale_cursor_na_", 0, 1, 4);
    a->AddEnd(true);
    a->AddTag("SELECT");
    Cells(a, "pale_cursor_na_", 100, 1, 45);
    a->AddEnd(true);
    a->ResetPlay();
    a->SetFrameByTag(j == 0 ? "SELECT" : "NO_SELECT");
    // The right column's pitch is 40 pixels; DrawLists uses the same one for the numbers, the
    // swatches and the waiting marker.
    a->SetPosition(568, 188 + 40 * j);
    a->SetPrio(24);
    s->boards[j] = a;
  }
  s->marker_thin = Labelled(&s->list_parts, screen, "marubotan_mijika_wait");
  Cells(s->marker_thin, "cursor_color01", 0, 4, 20);
  s->marker_thin->AddJump(0);
  s->marker_thick = Labelled(&s->list_parts, screen, "marubotan_huto_wait");
  Cells(s->marker_thick, "cursor_color02", 0, 4, 20);
  s->marker_thick->AddJump(0);
  s->wait_marker = Labelled(&s->list_parts, screen, "sikakubotan_syou_wait");
  s->wait_marker->AddTag("START");
  Cells(s->wait_marker, "pale_cursor_ac_", 0, 4, 4);
  s->wait_marker->AddTag("WAIT");
  Cells(s->wait_marker, "pale_cursor_ac_", 100, 4, 45);
  s->wait_marker->AddTagJump("WAIT");
  s->decided_marker = Labelled(&s->list_parts, screen, "sikakubotan_syou_deside");
  Cells(s->decided_marker, "pale_cursor_ac_", 200, 4, 8);
  s->decided_marker->AddEnd(false);
  s->arrow_up = Labelled(&s->list_parts, screen, "syou_yaji_up");
  Cells(s->arrow_up, "arrow_ef0", 0, 4, 5);
  s->arrow_up->AddEnd(false);
  s->arrow_down = Labelled(&s->list_parts, screen, "syou_yaji_down");
  Cells(s->arrow_down, "arrow_ef1", 0, 4, 5);
  s->arrow_down->AddEnd(false);
  for (scene::CPaniData_Anime* a : {s->marker_thin, s->marker_thick, s->wait_marker, s->decided_marker, s->arrow_up,
                                    s->arrow_down})
    a->ResetPlay();
  s->marker_thin->SetPrio(44);
  s->marker_thick->SetPrio(44);
  s->wait_marker->SetPrio(40);
  s->decided_marker->SetPrio(41);
  // This marker and the two arrows start hidden. ColourStep shows and restarts them on a decision
  // or a scroll, and DrawLists reads this marker's view to decide whether a board is lit.
  s->decided_marker->SetView(0);
  s->arrow_up->SetPosition(568, 156);
  s->arrow_down->SetPosition(568, 580);
  s->arrow_up->SetPrio(44);
  s->arrow_down->SetPrio(44);
  s->arrow_up->SetView(0);
  s->arrow_down->SetView(0);
}

// Randomise uses the result as an index into a list of n colours, so n must be above 0 and the
// draw must stay within 0..n-1. Without a generator it is 0, the first colour.
int32_t RandomDraw(int32_t n) {
  core::RandGenState* gen = core::GetRandGen(0);
  return gen != nullptr ? core::RandGen_Draw(gen, n) : 0;
}

// The editors share Screen(), so only one may live at a time: making a second would release and
// reset the record under the first.
class CustomColourEditor : public CCustomizeMenuBase {
 public:
  CustomColourEditor() {
    EditScreen& s = Screen();
    // What an earlier editor left loaded goes now.
    ReleaseScreen(&s);
    // The record carries over from the previous editor, so a field that has to start fresh must be
    // reset here. The swatches need no reset, because they are rebuilt after each accepted decide
    // on the grid.
    s.v = ColourEditView{};
    s.fade_requested = s.just_changed = false;
    s.frames = s.slide = s.line_frames = 0;
    s.cache_wanted = false;
    s.list.clear();
    for (auto& column : s.grid)
      for (GridCell& c : column) c = GridCell{};
    GlobalPalettePreview().Reset();
  }
  ~CustomColourEditor() override {
    // One more step; a finished screen lets go of everything. A running one
    // (the scene torn down mid-edit) lets go too, so that no loader thread
    // outlives it.
    EditScreen& s = Screen();
    ReleaseScreen(&s);
    GlobalPalettePreview().Release();
    gfx::ClearMrv6TextureCache();
  }

  int32_t Init() override {
    EditScreen& s = Screen();
    s.navi = gfx::LoadTextureFromFile(kEditNaviPath);
    const std::vector<int32_t> order = DisplayOrder();
    // Reading order: the character at 23 goes to column 3, row 2. Characters past the thirtieth
    // get no cell, and a shorter order leaves the remaining cells at -1.
    for (size_t j = 0; j < order.size() && j < static_cast<size_t>(kGridColumns * kGridRows); ++j)
      s.grid[j % kGridColumns][j / kGridColumns] = GridCell{order[j], static_cast<int32_t>(j)};
    s.parts.LoadGrid(kEditLayoutPath, "cus_info_2line", "cus_listbg400", false);
    if (s.parts.loaded) {
      scene::CPaniData_Anime* win = StillPart(&s.parts.screen, &s.parts.screen_data, "Customize_Win", "cus_palewin_000", 20);
      // Both parts start hidden. DrawGrid and DrawLists find them by these names and switch them,
      // so the names must stay the same in all three places.
      win->SetView(0);
      StillPart(&s.parts.screen, &s.parts.screen_data, "CustomizeMenu_Header_2", "cus_listbg401", 19)->SetView(0);
      BuildListParts(&s);
    }
    ReadTexts(&s);
    GlobalPalettePreview().Load(s.grid[0][0].chara);
    SetLoaded();
    return 0;
  }

  // The first call only enters the grid; later calls step the screen. When StepScreen reports the
  // end, the loaded things are released before kMenuTop is returned.
  int32_t Update() override {
    EditScreen& s = Screen();
    int32_t result = kMenuStay;
    if (step_ == 1) {
      // The scene has faded the editor in already: a second fade from
      // black here would flash the screen.
      s.v.state = kEditGrid;
      s.line_frames = 0;
      step_ = 2;
    } else if (!StepScreen()) {
      ReleaseScreen(&s);
      GlobalPalettePreview().Release();
      gfx::ClearMrv6TextureCache();
      result = kMenuTop;
    }
    GlobalPalettePreview().Update();
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t priority) override {
    EditScreen& s = Screen();
    // Without the test for the finished state, the branch below would take it for one of the lists
    // and draw them after their parts were released.
    if (step_ == 1 || s.v.state == kEditFinished) return 0;
    if (s.v.state == kEditGrid) DrawGrid(colour);
    else DrawLists();
    GlobalPalettePreview().Draw();
    DrawPointsText(1208, 47, PlayPoints_Get(), colour, 100);
    // The guide grows with the state: L2 and R2 change the variation in both lists, while triangle
    // (random colours) and square (lock) work only in the part list.
    const std::string base = "%DPAD_ON%" + ColourText(55) + " %OK%" + ColourText(56) + " %CANCEL%" + ColourText(57);
    std::string guide = base;
    if (s.v.state == kEditColourList) guide += " %L2%%R2%" + EditText(17);
    if (s.v.state == kEditPartList)
      guide += " %L2%%R2%" + EditText(17) + " %TRIANGLE%" + EditText(18) + " %SQUARE%" + EditText(19);
    DrawCustomizeGuideLine(guide, colour, 100 + priority, CustomizeGuideStillScroll());
    return 0;
  }

 private:
  // ---- the screen's step ----
  bool StepScreen() {
    // While a fade is active the state's step and the screen and list animations stand still, but
    // the grid cursor and the icons go on. The finished state returns false only when no fade is
    // active.
    EditScreen& s = Screen();
    ++s.frames;
    if (!scene::IsColorFadeActive()) {
      s.parts.screen.Update();
      s.list_parts.Update();
      switch (s.v.state) {
        case kEditGrid: GridStep(); break;
        case kEditPartList: PartStep(); break;
        case kEditColourList: ColourStep(); break;
        case kEditFinished: return false;
        default: break;
      }
    }
    s.parts.cursor.Update();
    s.parts.icons.Update();
    s.just_changed = false;
    // A request without a fade is carried out in the step that made it. One with a fade waits
    // until the fade is over, so the old screen is not swapped while still visible; the new one
    // then fades in, except for the finished state.
    if (s.v.next_state != kEditNone && !scene::IsColorFadeActive()) {
      if (s.v.next_state == kEditGrid) s.v.variation = 0;
      s.v.state = s.v.next_state;
      s.v.next_state = kEditNone;
      if (s.fade_requested && s.v.state != kEditFinished) scene::StartColorFadeFrom(kEditFade);
      s.fade_requested = false;
      s.just_changed = true;
      // Back on the grid, the edit shows slot 0 of the character under the cursor again, whichever
      // slot the part list had open.
      if (s.v.state == kEditGrid) LoadSlot(s.grid[s.v.column][s.v.row].chara, 0, true);
    }
    ++s.line_frames;
    return true;
  }

  // Only notes the wish: the state stays the old one until the end of StepScreen, so a caller may
  // go on setting up the next screen after this call.
  void Request(uint32_t state, bool fade) {
    EditScreen& s = Screen();
    s.v.next_state = state;
    s.fade_requested = fade;
    if (fade) scene::StartColorFade(kEditFade);
  }

  // The cursor mover: the direction moved, or -1.
  int32_t MoveCursor(const ColourInput& in, int32_t* x, int32_t* y, int32_t x_range, int32_t y_range) {
    // A range of 0 pins its coordinate to 0, which is how the lists switch off sideways movement.
    // Left and right still return their direction there, so callers must test which one they got.
    EditScreen& s = Screen();
    ++s.slide;
    if (s.slide < kSlideFrames || s.fade_requested || s.frames < kEditInputWait) return -1;
    // The remainder of a negative number is negative in C++, hence the added range: -1 in a range
    // of 10 gives (-1 + 10) % 10 = 9.
    const auto wrap = [](int32_t v, int32_t range) { return range <= 0 ? 0 : (v % range + range) % range; };
    const int32_t y0 = *y;
    switch (in.dir) {
      case 2: *y = wrap(*y + 1, y_range); break;
      case 4: *x = wrap(*x - 1, x_range); break;
      case 6: *x = wrap(*x + 1, x_range); break;
      case 8: *y = wrap(*y - 1, y_range); break;
      default: return -1;
    }
    if (s.v.state == kEditGrid) {
      // Starting again at 1 refuses the next two calls and lets the third through, so a held
      // direction moves the grid cursor every third step. The lists do not restart the count;
      // there the pace is that of the input itself.
      s.slide = 1;
      PlayMenuSe(kSeMove);
    } else if (*y != y0 || (in.dir == 2 || in.dir == 8)) {
      PlayMenuSe(kSeMove);
      if (s.v.state == kEditPartList) s.line_frames = 0;
    }
    return in.dir;
  }

  // ---- the grid ----
  void GridStep() {
    EditScreen& s = Screen();
    const ColourInput in = ReadColourInput();
    if (!s.fade_requested && s.frames >= kEditInputWait) {
      const int32_t chara = s.grid[s.v.column][s.v.row].chara;
      if (in.decide) {
        // An empty cell, a character outside the menus' range or one without a table entry gives
        // the cancel sound, and the grid stays.
        if (chara >= 0 && chara < kColourMenuCharas && battle::BtlCharaTbl_Exists(chara)) {
          Request(kEditPartList, true);
          std::fill(std::begin(s.v.locks), std::end(s.v.locks), false);
          s.v.slot = 0;
          s.v.part = 0;
          // The swatches come from this character's palette, so they are built anew. DrawLists
          // does it, since the colour edit may still be busy now.
          s.cache_wanted = true;
          s.v.chara = chara;
          s.list = BaseColourList(chara);
          PlayMenuSe(kSeDecide);
        } else {
          PlayMenuSe(kSeCancel);
        }
        return;
      }
      if (in.cancel) {
        Request(kEditFinished, true);
        PlayMenuSe(kSeCancel);
        return;
      }
    }
    ColourEditGrid grid;
    for (int32_t c = 0; c < kGridColumns; ++c)
      for (int32_t r = 0; r < kGridRows; ++r) grid.chara[c][r] = s.grid[c][r].chara;
    const int32_t before = s.grid[s.v.column][s.v.row].chara;
    // Sideways moves wrap within the filled part of the row: with 23 characters the last row has
    // three cells, and right from column 2 leads to column 0.
    const int32_t dir = MoveCursor(in, &s.v.column, &s.v.row, ColourEditGrid_RowWidth(grid, s.v.row), kGridRows);
    // An up or down move can land in the unfilled part of the last row. With 23 characters, down
    // from column 7, row 1 reaches an empty cell and is settled on row 0; up from row 0 is settled
    // on row 1.
    if (dir >= 0 && s.grid[s.v.column][s.v.row].chara < 0) {
      s.v.row = ColourEditGrid_SettleRow(grid, dir, s.v.column, s.v.row);
      s.slide = 1;
    }
    const int32_t now = s.grid[s.v.column][s.v.row].chara;
    // Without applying: the colours of slot 0 are handed to the edit, and the preview changes to
    // the new character.
    if (now != before) LoadSlot(now, 0, false);
  }

  // ---- the part list ----
  void PartStep() {
    EditScreen& s = Screen();
    const ColourInput in = ReadColourInput();
    int32_t unused_x = 0;
    const int32_t before = s.v.part;
    MoveCursor(in, &unused_x, &s.v.part, 0, kEditParts);
    if (!s.fade_requested) {
      if (in.Pushed(kButtonL1) || in.Pushed(kButtonR1)) {
        // Wraps at both ends, and L1 wins when both are pushed. Nothing has to be stored before
        // the switch, because ColourStep has already written a decided colour to the table and
        // undone a cancelled one.
        s.v.slot = in.Pushed(kButtonL1) ? (s.v.slot + kEditSlots - 1) % kEditSlots : (s.v.slot + 1) % kEditSlots;
        LoadSlot(s.v.chara, s.v.slot, true);
        s.v.top = ColourListTop(PositionIn(s.list, s.v.work[s.v.part]));
        s.v.remembered = s.v.work[s.v.part];
        PlayMenuSe(kSeMove);
      } else if (in.decide && !s.v.locks[s.v.part]) {
        Request(kEditColourList, false);
        if (scene::CPaniData_Anime* a = s.left_cursor[s.v.part]) a->SetFrameByTag("SUB_START");
        if (s.wait_marker != nullptr) s.wait_marker->SetFrameByTag("START");
      } else if (in.cancel) {
        Request(kEditGrid, true);
        // Must come before the packing, which reads the live table and not the working row.
        KeepSlot();
        KeepTableInProfile();
      } else if (in.Pushed(kButtonTriangle)) {
        Randomise();
        // The draw went into the table, so the slot is loaded again to bring it into the working
        // row and onto the preview.
        LoadSlot(s.v.chara, s.v.slot, true);
        s.v.top = ColourListTop(PositionIn(s.list, s.v.work[s.v.part]));
        s.v.remembered = s.v.work[s.v.part];
        PlayMenuSe(kSeDecide);
      } else if (in.Pushed(kButtonSquare)) {
        s.v.locks[s.v.part] = !s.v.locks[s.v.part];
        PlayMenuSe(kSeMove);
      }
      StepVariation(in);
      if (in.decide) PlayMenuSe(kSeDecide);
      if (in.cancel) PlayMenuSe(kSeCancel);
    }
    if (s.v.part != before) {
      s.v.top = ColourListTop(PositionIn(s.list, s.v.work[s.v.part]));
      for (int32_t j = 0; j < kEditParts; ++j)
        if (scene::CPaniData_Anime* a = s.left_cursor[j]) a->SetFrameByTag(j == s.v.part ? "WAIT" : "NO_SELECT");
    }
    // The colour that a cancel in the colour list returns to. It is also taken in the step that
    // opens that list, since that request has no fade.
    if (!s.fade_requested) s.v.remembered = s.v.work[s.v.part];
  }

  // Writes to the live table and not to the working row, so the caller has to load the slot
  // afterwards. Locked parts keep their colour, and several parts may draw the same one.
  void Randomise() {
    EditScreen& s = Screen();
    const int32_t n = static_cast<int32_t>(s.list.size());
    if (n <= 0 || s.v.chara < 0 || s.v.chara >= save::kCustomColorCharas) return;
    int32_t* row = save::CustomColor_Live().rows[s.v.chara][s.v.slot];
    for (int32_t p = 0; p < kEditParts; ++p) {
      if (s.v.locks[p]) continue;
      row[p] = s.list[static_cast<size_t>(RandomDraw(n))];
    }
  }

  // ---- the colour list ----
  void ColourStep() {
    EditScreen& s = Screen();
    const ColourInput in = ReadColourInput();
    int32_t unused_x = 0, unused_y = 0;
    const int32_t n = static_cast<int32_t>(s.list.size());
    // Only the direction, the timing and the sound are wanted here; the coordinates are thrown
    // away, and the position in the list is worked out below.
    const int32_t dir = MoveCursor(in, &unused_x, &unused_y, 0, n);
    if (!s.fade_requested) {
      StepVariation(in);
      if (in.decide) {
        Request(kEditPartList, false);
        if (s.decided_marker != nullptr && s.wait_marker != nullptr) {
          s.decided_marker->SetView(1);
          s.decided_marker->ResetPlay();
          // The flash takes the place where DrawLists last put the waiting marker.
          s.decided_marker->SetPosition(s.wait_marker->position_x, s.wait_marker->position_y);
        }
        if (scene::CPaniData_Anime* a = s.left_cursor[s.v.part]) a->SetFrameByTag("SUB_END");
        KeepSlot();
        save::MarkSysDataSavePending();
        PlayMenuSe(kSeDecide);
        return;
      }
      if (in.cancel) {
        Request(kEditPartList, false);
        // Moving through the list changed the working row and the preview but not the table, so
        // the old colour only has to be put back and shown again, and only when it differs.
        if (s.v.remembered != s.v.work[s.v.part]) {
          s.v.work[s.v.part] = s.v.remembered;
          HandToEdit(true);
        }
        s.v.top = ColourListTop(PositionIn(s.list, s.v.work[s.v.part]));
        if (scene::CPaniData_Anime* a = s.left_cursor[s.v.part]) a->SetFrameByTag("SUB_END");
        PlayMenuSe(kSeCancel);
        return;
      }
    }
    if ((dir != 8 && dir != 2) || n <= 0) return;
    int32_t p = PositionIn(s.list, s.v.work[s.v.part]);
    const int32_t p0 = p;
    if (dir == 8) {
      // The list scrolls only when the cursor is on the top visible row: top 5 and position 5
      // become 4 and 4. From position 0 top is briefly -1, but the wrap replaces it: with 41
      // colours top becomes 31 and the position 40.
      if (s.v.top >= p) --s.v.top;
      --p;
      if (p < 0) {
        // A list shorter than its ten rows keeps its top on the first.
        s.v.top = std::max(n - kListRows, 0);
        p = n - 1;
      }
      if (s.arrow_up != nullptr) {
        s.arrow_up->SetView(1);
        s.arrow_up->ResetPlay();
      }
    } else {
      // Scrolls when the cursor is on the tenth visible row: top 0 and position 9 become 1 and 10.
      // Past the last colour both go back to 0.
      if (p - s.v.top > kListRows - 2) ++s.v.top;
      ++p;
      if (p > n - 1) {
        s.v.top = 0;
        p = 0;
      }
      if (s.arrow_down != nullptr) {
        s.arrow_down->SetView(1);
        s.arrow_down->ResetPlay();
      }
    }
    // With a single colour the wrap ends where it began, and nothing is applied.
    if (p != p0) {
      s.v.work[s.v.part] = s.list[static_cast<size_t>(p)];
      HandToEdit(true);
    }
  }

  // L2 wins when both are pushed. The count of positions is added before the remainder, so one
  // step back from 0 gives the last variation; a count of 0 keeps the variation at 0.
  void StepVariation(const ColourInput& in) {
    const int32_t d = in.Pushed(kButtonL2) ? -1 : in.Pushed(kButtonR2) ? 1 : 0;
    if (d == 0 || selection::ColorEdit().IsBusy()) return;
    EditScreen& s = Screen();
    const int32_t c = selection::ColorEditInfo_View(s.v.chara, 0).position_count;
    s.v.variation = c > 0 ? (s.v.variation + d + c) % c : 0;
    PlayMenuSe(kSeMove);
  }

  // ---- the slot and the edit ----
  void LoadSlot(int32_t chara, int32_t slot, bool apply) {
    // Fills the working row from the live table, overwriting what it held. For a character outside
    // the table the working row keeps its old colours. The preview changes character only on the
    // grid and outside a fade.
    EditScreen& s = Screen();
    if (slot < 0 || slot >= kEditSlots) return;
    if (chara >= 0 && chara < save::kCustomColorCharas)
      std::copy(save::CustomColor_Live().rows[chara][slot], save::CustomColor_Live().rows[chara][slot] + 8, s.v.work);
    if (s.v.state == kEditGrid && !scene::IsColorFadeActive()) GlobalPalettePreview().SetCharacter(chara);
    if (chara >= 0) HandToEdit(apply);
  }

  void HandToEdit(bool apply) {
    EditScreen& s = Screen();
    selection::CColorEdit& edit = selection::ColorEdit();
    // A busy edit only takes the colours as pending, and then `apply` has no effect.
    if (edit.IsBusy()) {
      edit.SetPendingColor(s.v.work);
      return;
    }
    edit.CopyColorSetToBothPlayers(s.v.work);
    if (apply) edit.ApplyPalette(-1);
  }

  // The reverse of LoadSlot. It reaches the live table only; packing that table into the profile
  // is left to KeepTableInProfile.
  void KeepSlot() {
    EditScreen& s = Screen();
    if (s.v.chara < 0 || s.v.chara >= save::kCustomColorCharas) return;
    std::copy(s.v.work, s.v.work + 8, save::CustomColor_Live().rows[s.v.chara][s.v.slot]);
  }

  // Leaving the part list packs the table into the profile; a table that
  // differs from what the profile held (a random draw is stored at once)
  // asks for a save, so that nothing composed here is lost.
  static void KeepTableInProfile() {
    CPlayerResult& p = PlayerResult_GetLocal();
    // The copy has to be taken before the packing overwrites the block; afterwards there would be
    // nothing to compare with.
    uint8_t before[save::kCustomColorPackedBytes];
    std::memcpy(before, p.block.data() + profile_block::kColorTable, sizeof before);
    save::SaveCustomColorTable(&p);
    if (std::memcmp(before, p.block.data() + profile_block::kColorTable, sizeof before) != 0)
      save::MarkSysDataSavePending();
  }

  // Paints all eight entries of a row with one colour, applies it and reads the resulting samples
  // of each part, for one colour after another. The edit is left on the last colour, so the caller
  // must load the slot again; it must also have checked that the edit is not busy, or the rows
  // would not be applied in turn.
  void BuildSwatchCache() {
    EditScreen& s = Screen();
    selection::CColorEdit& edit = selection::ColorEdit();
    for (int32_t g = 0; g < kCacheColours; ++g) {
      int32_t row[8];
      std::fill(row, row + 8, g);
      edit.CopyColorSetToBothPlayers(row);
      edit.ApplyPalette(-1);
      for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < kCacheSamples; ++j)
          s.cache[g][i][j] = static_cast<int32_t>(selection::ColorEdit_GetEntryColor(edit, i, j).value_or(0xFFFFFFFFu));
    }
  }

  // ---- drawing ----
  void DrawGrid(uint32_t colour) {
    // The grid and the lists share one set of screen parts, so each drawing switches on its own
    // header and hides the other's.
    EditScreen& s = Screen();
    if (s.parts.loaded) {
      s.parts.PlaceGridCursor(s.v.column, s.v.row, s.frames);
      if (auto* h1 = s.parts.screen.FindByName("CustomizeMenu_Header")) h1->SetView(1);
      if (auto* h2 = s.parts.screen.FindByName("CustomizeMenu_Header_2")) h2->SetView(0);
      if (auto* w = s.parts.screen.FindByName("Customize_Win")) w->SetView(0);
    }
    s.parts.Render();
    DrawMenuText(190, 622, EditText(13), colour, 50);
  }

  // The samples present are closed up and share the 120 pixels evenly: five are 24 wide, four 30,
  // three 40, two 60. With none, a single white quad fills the bar. A colour above 64 is drawn as
  // 64.
  void DrawSampleBar(int32_t x, int32_t y, int32_t colour, int32_t part, int32_t priority) {
    EditScreen& s = Screen();
    const int32_t g = std::clamp(colour, 0, kCacheColours - 1);
    int32_t samples[kCacheSamples];
    int32_t n = 0;
    for (int32_t j = 0; j < kCacheSamples; ++j)
      if (s.cache[g][part][j] != -1) samples[n++] = s.cache[g][part][j];
    if (n == 0) samples[n++] = -1;
    const int32_t w = 120 / n;
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t c = static_cast<uint32_t>(samples[k]);
      gfx::DrawColorQuad(nullptr, x + w * k, y, w, 18, c, c, c, c, priority, 1);
    }
  }

  void DrawLists() {
    EditScreen& s = Screen();
    const selection::CColorEdit& edit = selection::ColorEdit();
    const bool ready = !edit.IsBusy();
    // Done while drawing, on the first frame of the lists on which the edit is idle. The slot is
    // loaded again because building the swatches painted over the edit, and top and the remembered
    // colour follow from the loaded row.
    if (ready && s.cache_wanted) {
      s.cache_wanted = false;
      BuildSwatchCache();
      LoadSlot(s.v.chara, s.v.slot, true);
      s.v.top = ColourListTop(PositionIn(s.list, s.v.work[s.v.part]));
      s.v.remembered = s.v.work[s.v.part];
    }
    gfx::DxTexHandle sheet = scene::GetGuideIconTexture();
    if (ready && !s.cache_wanted) {
      for (int32_t k = 0; k < kEditParts; ++k) {
        const int32_t y = 160 + 60 * k;
        const uint32_t c = s.v.locks[k] ? kLockedGrey : kWhite;
        const std::string label = k == 0 ? EditText(7) : EditText(8) + std::to_string(k);
        const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(label.c_str(), 100, 100, 0));
        scene::DrawGlyphTextAligned(188 - w, y, label.c_str(), sheet, c, 41, false, 100, 100, 0);
        char number[16];
        // Colour numbers are shown one higher than they are stored: colour 0 reads "01".
        std::snprintf(number, sizeof number, "%02d", s.v.work[k] + 1);
        scene::DrawGlyphTextAligned(330, y, number, sheet, c, 41, false, 100, 100, 0);
        DrawSampleBar(200, 162 + 60 * k, s.v.work[k], k, 42);
      }
      char header[64];
      // Text 3 is used as a printf format with the slot number as its one argument, so the text
      // table must give it a single integer conversion.
      std::snprintf(header, sizeof header, EditText(3).empty() ? "%d" : EditText(3).c_str(), s.v.slot + 1);
      const int32_t hw = static_cast<int32_t>(scene::MeasureGlyphText(header, 100, 100, 0));
      scene::DrawGlyphTextAligned(236 - hw / 2, 90, header, sheet, kWhite, 41, false, 100, 100, 0);
      scene::DrawGlyphL1(53, 90, kWhite, 41);
      scene::DrawGlyphR1(370, 90, kWhite, 41);
      for (int32_t k = 0; k < kEditSlots; ++k)
        gfx::DrawTexQuad(nullptr, s.navi, 214 + 12 * k, 116, 16, 16, k == s.v.slot ? 16 : 0, 0, 16, 16, kWhite, 0, 43, 1);
      DrawMenuText(190, 622, EditText(15), kWhite, 41);
    }
    if (s.parts.loaded) {
      if (auto* h1 = s.parts.screen.FindByName("CustomizeMenu_Header")) h1->SetView(0);
      if (auto* h2 = s.parts.screen.FindByName("CustomizeMenu_Header_2")) h2->SetView(1);
      if (auto* w = s.parts.screen.FindByName("Customize_Win")) w->SetView(1);
    }
    // The right column: ten rows of the list from its top.
    const int32_t n = static_cast<int32_t>(s.list.size());
    // The numbers are drawn even while the edit is busy; only their swatches wait. A list shorter
    // than ten rows ends early.
    for (int32_t i = 0; i < kListRows && s.v.top + i < n; ++i) {
      const int32_t y = 187 + 40 * i;
      const int32_t colour = s.list[static_cast<size_t>(s.v.top + i)];
      char number[16];
      std::snprintf(number, sizeof number, "%02d", colour + 1);
      const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(number, 100, 100, 0));
      scene::DrawGlyphTextAligned(634 - w / 2, y - 10, number, sheet, kWhite, 42, false, 100, 100, 0);
      if (ready && !s.cache_wanted) DrawSampleBar(490, y - 8, colour, s.v.part, 42);
    }
    const int32_t position = PositionIn(s.list, s.v.work[s.v.part]);
    if (s.v.state == kEditPartList && ready)
      edit.DrawPartPointers(s.v.part, s.v.variation, 190 + 40 * (position - s.v.top), s.line_frames);
    // May fall outside the ten rows after scrolling; then no board matches it and none is lit.
    const int32_t remembered_row = PositionIn(s.list, s.v.remembered) - s.v.top;
    for (int32_t j = 0; j < kListRows; ++j) {
      scene::CPaniData_Anime* b = s.boards[j];
      if (b == nullptr) continue;
      b->SetView(s.v.top + j < n ? 1 : 0);
      const bool lit = s.v.state == kEditPartList && j == remembered_row && s.decided_marker != nullptr &&
                       s.decided_marker->GetView() != 0;
      b->SetFrameByTag(lit ? "SELECT" : "NO_SELECT");
    }
    if (s.marker_thick != nullptr && s.marker_thin != nullptr && s.wait_marker != nullptr) {
      // The first part has the thick marker and the others the thin one, which follows the part at
      // 60 pixels a row. In the colour list both are hidden, and the waiting marker shows the row
      // instead.
      s.marker_thick->SetView(s.v.state == kEditPartList && s.v.part == 0 ? 1 : 0);
      s.marker_thin->SetView(s.v.state == kEditPartList && s.v.part != 0 ? 1 : 0);
      s.marker_thick->SetPosition(90, 162);
      s.marker_thin->SetPosition(90, 182 + 60 * s.v.part);
      s.wait_marker->SetView(s.v.state == kEditColourList ? 1 : 0);
      s.wait_marker->SetPosition(568, 188 + 40 * (position - s.v.top));
    }
    // Rendered last, so that the views, tags and positions set above count for this same frame.
    s.parts.screen.Render();
    s.list_parts.Render();
  }

  // 1 until the first Update, then 2; Draw shows nothing while it is 1.
  int32_t step_ = 1;
};

}  // namespace

// Colour 41 is dropped only when none is missing: with all 42 available the list ends at 40, but
// if colour 5 is unavailable the list has 41 entries and keeps colour 41.
std::vector<int32_t> BaseColourList(int32_t chara) {
  std::vector<int32_t> list;
  for (int32_t c = 0; c < kFirstMenuCustomColour; ++c)
    if (IsColorAvailable(chara, c)) list.push_back(c);
  // As the stored lists hold them: a full row of 42 offers 41.
  if (list.size() == static_cast<size_t>(kFirstMenuCustomColour)) list.pop_back();
  return list;
}

// The smallest scroll that keeps the position in view: 0 to 9 give top 0, and 12 gives top 3, with
// the colour on the tenth row.
int32_t ColourListTop(int32_t position) { return std::max(position - (kListRows - 1), 0); }

// Places the characters just as Init does, with -1 for the cells left over.
ColourEditGrid ColourEditGrid_Lay(const std::vector<int32_t>& order) {
  ColourEditGrid g;
  for (auto& column : g.chara)
    for (int32_t& cell : column) cell = -1;
  for (size_t j = 0; j < order.size() && j < static_cast<size_t>(kGridColumns * kGridRows); ++j)
    g.chara[j % kGridColumns][j / kGridColumns] = order[j];
  return g;
}

// A count of filled cells serves as the wrap range because a row fills from the left without gaps.
// A row outside the grid gives 0, which makes MoveCursor hold the column at 0.
int32_t ColourEditGrid_RowWidth(const ColourEditGrid& grid, int32_t row) {
  if (row < 0 || row >= kGridRows) return 0;
  int32_t filled = 0;
  for (int32_t c = 0; c < kGridColumns; ++c) filled += grid.chara[c][row] >= 0 ? 1 : 0;
  return filled;
}

// Upward moves search from the bottom row and other directions from the top, so a move continues
// as if the empty cells were not there. A filled cell, a place outside the grid or a column
// without characters gives the row back unchanged.
int32_t ColourEditGrid_SettleRow(const ColourEditGrid& grid, int32_t dir, int32_t column, int32_t row) {
  if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows || grid.chara[column][row] >= 0)
    return row;
  if (dir == 8) {
    for (int32_t r = kGridRows - 1; r >= 0; --r)
      if (grid.chara[column][r] >= 0) return r;
  } else {
    for (int32_t r = 0; r < kGridRows; ++r)
      if (grid.chara[column][r] >= 0) return r;
  }
  return row;
}

// Returns a copy, so the caller holds the state of this moment and cannot change the editor
// through it.
ColourEditView ColourEdit_View() { return Screen().v; }

// Creating the editor already releases and resets the shared record, before Init loads anything.
std::unique_ptr<CCustomizeMenuBase> CreateCustomColourEditor() { return std::make_unique<CustomColourEditor>(); }

}  // namespace customize
