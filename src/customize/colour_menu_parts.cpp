/*
 * Gathers the building blocks the customize menus share: one frame of pad input as a plain struct,
 * text lookup and drawing, message dialogs, and screen parts added to animation managers. A menu
 * loads a ColourMenuParts with LoadGrid or LoadPicker, places its cursor as it moves, and calls
 * UpdateManagers and Render while it runs. The free functions that build parts return pointers
 * into the manager they were given, so such a pointer must be dropped once that manager is
 * finalized. Dialogs hold an input lock from opening until StepDialog sees them closed.
 */
#include "customize/colour_menu_parts.h"

#include <cstdio>

#include "customize/colour_menus.h"
#include "customize/customize_menu.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/scene_dlg.h"
#include "scene/sys_window.h"

namespace customize {

namespace {

constexpr const char* kColourScreenPat = "./grpdat/Customize/customize00.pat";
constexpr const char* kColourCursorPat = "./grpdat/System/cursor_ef00.pat";
constexpr const char* kColourIconPat = "./grpdat/Customize/customize_icon00.pat";
// The dialog result that StepDialog reports as yes.
constexpr int32_t kNoticeYes = 2;
// The scene's backdrop lies at 10: the menus' own screen parts go over it.
constexpr int32_t kOverBackdrop = 8;

}  // namespace

// Failing to read the pads gives the empty input, so callers need no failure case. The eight
// buttons are packed into one mask: buttons 0 and 4 pushed give 0x11, which Pushed(4) shifts right
// by 4 and tests.
ColourInput ReadColourInput() {
  input::CPadSnapshot snap;
  ColourInput in;
  if (!snap.ReadAllPads()) return in;
  in.dir = input::DirByte(snap.dir, 1);
  in.decide = snap.IsDecidePushed(1);
  in.cancel = snap.IsCancelPushed(1);
  for (int32_t b = 0; b < 8; ++b)
    if ((snap.buttons[b] & input::kPadPushed) != 0) in.pushed |= 1u << b;
  return in;
}

// Diagonals and no direction both give 0.
int32_t BoxDirection(uint8_t dir) {
  switch (dir) {
    case 8: return scene::CBoxList::kUp;
    case 2: return scene::CBoxList::kDown;
    case 4: return scene::CBoxList::kLeft;
    case 6: return scene::CBoxList::kRight;
    default: return 0;
  }
}

std::string ColourText(int32_t row) {
  // A null pointer must not reach std::string's constructor, hence the fallback.
  const char* t = CustomizeText(row);
  return t != nullptr ? t : "";
}

void DrawMenuText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  if (text.empty()) return;
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, 100, 100, 0);
}

namespace {

// BeginOpen is left to the callers, which first add their text. The lock taken here has to be
// released before the dialog goes: StepDialog does it on closing, and an owner destroyed earlier
// must do it itself.
std::unique_ptr<scene::CSceneMessageDlg> OpenDialog(int32_t kind) {
  auto d = std::make_unique<scene::CSceneMessageDlg>();
  d->Open(kind, 1);
  d->AcquireInputLock(1);
  d->SetInputSource(1, 0);
  return d;
}

}  // namespace

std::unique_ptr<scene::CSceneMessageDlg> OpenNotice(const std::string& text) {
  auto d = OpenDialog(scene::kDlgOk);
  d->AddMessage(text.c_str(), -1);
  d->CopyText(ColourText(102).c_str());
  d->BeginOpen();
  return d;
}

std::unique_ptr<scene::CSceneMessageDlg> OpenQuestion(const std::string& line1, const std::string& line2) {
  auto d = OpenDialog(scene::kDlgYesNo);
  d->AddMessage(line1.c_str(), -1);
  if (!line2.empty()) d->AddMessageLine(line2.c_str(), -1);
  d->BeginOpen();
  return d;
}

// False means either still open or closed without a yes; the caller tells them apart by whether
// the pointer has become null. The pointer must not be null on entry.
bool StepDialog(std::unique_ptr<scene::CSceneMessageDlg>* dialog) {
  scene::CSceneMessageDlg& d = **dialog;
  // A dialog that is already idle with a result is finished and is not updated again.
  if (!(d.IsIdle() && d.result != scene::kDlgResultNone)) d.Update();
  if (!d.IsIdle() || d.result == scene::kDlgResultNone) return false;
  const bool yes = d.result == kNoticeYes;
  d.ReleaseInputLock();
  dialog->reset();
  return yes;
}

// The order matters to the parts: frames and the end mark come first, then ResetPlay starts the
// finished sequence. (640, 360) is the common origin from which BuildCharaIcons also offsets its
// icons.
scene::CPaniData_Anime* StillPart(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                  const char* cell, int32_t priority) {
  scene::CPaniData_Anime* a = m->Add(d, name);
  a->AddFrame(cell, 1.0f / 60.0f);
  a->AddEnd(true);
  a->ResetPlay();
  a->SetPosition(640, 360);
  a->SetPrio(priority);
  return a;
}

scene::CPaniData_Anime* StillPartAt(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                    const char* cell, int32_t priority, int32_t x, int32_t y) {
  scene::CPaniData_Anime* a = StillPart(m, d, name, cell, priority);
  a->SetPosition(x, y);
  return a;
}

void ListPickerBackdrop(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* header_cell,
                        const char* board_cell) {
  StillPart(m, d, "Customize_BG", "cus_bg000", 11);
  StillPart(m, d, "CustomizeMenu_IP", "cus_ip000", 12);
  StillPart(m, d, "CustomizeMenu_Header", header_cell, 13);
  StillPart(m, d, "CustomizeMenu_BoardSitaji", board_cell, 14);
  scene::CPaniData_Anime* title = m->Add(d, "Cursor_Title");
  char cell[32];
  for (int32_t i = 0; i < 4; ++i) {
    std::snprintf(cell, sizeof cell, "cursor_title%03d", i);
    title->AddFrame(cell, 20.0f / 60.0f);
  }
  // Jumping back to frame 0 makes the four cells loop, 80 frames a round.
  title->AddJump(0);
  title->ResetPlay();
  title->SetPosition(640, 360);
  title->SetPrio(15);
  StillPart(m, d, "Category_Line", "cus_cateline000", 16);
}

scene::CPaniData_Anime* ListRowPointer(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, int32_t priority,
                                       int32_t x, int32_t y) {
  scene::CPaniData_Anime* pointer = m->Add(d, "LEFT_CURSOR");
  char cell[32];
  for (int32_t f = 0; f < 4; ++f) {
    std::snprintf(cell, sizeof cell, "Rcursor592_ac_%03d", 100 + f);
    pointer->AddFrame(cell, 45.0f / 60.0f);
  }
  pointer->AddJump(0);
  pointer->ResetPlay();
  pointer->SetPrio(priority);
  pointer->SetPosition(x, y);
  return pointer;
}

// For example stem "cus_shadow_", first 0, count 5 and frames 20 run through cus_shadow_000 to
// cus_shadow_004, 20 frames each, so a round takes 100 frames.
scene::CPaniData_Anime* LoopPart(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                 const char* stem, int32_t first, int32_t count, int32_t frames, int32_t priority) {
  scene::CPaniData_Anime* a = m->Add(d, name);
  char cell[64];
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(cell, sizeof cell, "%s%03d", stem, first + i);
    a->AddFrame(cell, static_cast<float>(frames) / 60.0f);
  }
  a->AddJump(0);
  a->ResetPlay();
  a->SetPosition(640, 360);
  a->SetPrio(priority);
  return a;
}

// Each group of parts is built only if its picture file loaded, so a partial failure leaves the
// others usable and grid_cursor possibly null. With looks, the icons and cursor sit at 100 and 105
// instead of 121 and 124, and there is no shadow; the cursor stays above the icons either way.
void ColourMenuParts::LoadGrid(const char* layout_path, const char* help_cell, const char* header_cell,
                               bool with_looks) {
  const bool s = screen_data.Load(kColourScreenPat);
  const bool c = cursor_data.Load(kColourCursorPat);
  const bool i = icon_data.Load(kColourIconPat);
  if (s) {
    StillPart(&screen, &screen_data, "CustomizeMenu_Bg", "cus_bg000", 3 + kOverBackdrop);
    StillPart(&screen, &screen_data, "CustomizeMenu_Help", help_cell, 4 + kOverBackdrop);
    StillPart(&screen, &screen_data, "CustomizeMenu_Header", header_cell, 5 + kOverBackdrop);
    StillPart(&screen, &screen_data, "CustomizeMenu_IP", "cus_ip000", 6 + kOverBackdrop);
    if (!with_looks) LoopPart(&screen, &screen_data, "CharaShadow", "cus_shadow_", 0, 5, 20, 5 + kOverBackdrop);
  }
  if (c) grid_cursor = LoopPart(&cursor, &cursor_data, "charasel_cursor", "csel_cursor_ac_", 100, 4, 20, with_looks ? 105 : 124);
  if (i && battle_view::IconLayout_Parse(&layout, layout_path)) BuildCharaIcons(&icons, &icon_data, layout, with_looks ? 100 : 121, with_looks);
  loaded = s && c && i;
}

// Loads no icon picture, so loaded depends on two files here, not three.
void ColourMenuParts::LoadPicker() {
  const bool s = screen_data.Load(kColourScreenPat);
  const bool c = cursor_data.Load(kColourCursorPat);
  if (s) {
    StillPart(&screen, &screen_data, "CustomizeMenu_Bg", "cus_bg000", 3 + kOverBackdrop);
    StillPart(&screen, &screen_data, "CustomizeMenu_Help_2", "cus_info_2line", 4 + kOverBackdrop);
    StillPart(&screen, &screen_data, "CustomizeMenu_Header", "cus_listbg300", 5 + kOverBackdrop);
    StillPart(&screen, &screen_data, "CustomizeMenu_IP", "cus_ip000", 6 + kOverBackdrop);
    LoopPart(&screen, &screen_data, "CharaShadow", "cus_shadow_", 0, 5, 20, 5 + kOverBackdrop);
  }
  if (c) colour_cursor = LoopPart(&cursor, &cursor_data, "default_cursor", "color_cursor_ac_", 100, 4, 20, 120);
  loaded = s && c;
}

void ColourMenuParts::PlaceGridCursor(int32_t column, int32_t row, int32_t frame) {
  if (grid_cursor == nullptr) return;
  grid_cursor->SetPosition(128 + 52 * column, 196 + 138 * row);
  // Frame 55 still gives alpha 0, frame 56 gives 51, frame 59 gives 204 and frame 60 the full 255.
  // The alpha goes into the top byte over white.
  const int32_t alpha = frame <= 54 ? 0 : frame >= 60 ? 255 : (frame - 55) * 0x33;
  grid_cursor->colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
}

void ColourMenuParts::PlaceColourCursor(int32_t x, int32_t y) {
  if (colour_cursor != nullptr) colour_cursor->SetPosition(x, y);
}

void ColourMenuParts::UpdateManagers() {
  screen.Update();
  cursor.Update();
  icons.Update();
}

void ColourMenuParts::Render() {
  screen.Render();
  cursor.Render();
  icons.Render();
}

// Runs more than once when a menu releases its parts by hand and the destructor follows, so
// everything is left in a state that can be released again. The cursors are cleared because they
// point into the finalized managers.
void ColourMenuParts::Release() {
  screen.Finalize();
  cursor.Finalize();
  icons.Finalize();
  grid_cursor = colour_cursor = nullptr;
  battle_view::IconLayout_Free(&layout);
  loaded = false;
}

}  // namespace customize
