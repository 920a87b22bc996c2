/*
 * Offers two rows, save and load of the system data, and shows how the chosen one ended. Update
 * works in two modes: while running_ names a row it only steps that flow and waits for its result,
 * and otherwise it reads the pads. Draw follows the same split, so the rows and the flow's message
 * are never shown together. Enter resets all the state, so no outcome is carried over from an
 * earlier visit.
 */
#include "options/options_stand_in.h"

#include <cstdio>
#include <string>

#include "audio/se_manager.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_control.h"
#include "scene/sys_window.h"

namespace options {

namespace {

constexpr uint32_t kBackColour = 0xFF181C28u;
constexpr uint32_t kBandColour = 0xFF303850u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDim = 0xFF8890A8u;
constexpr int32_t kSeCursor = 150;
constexpr int32_t kSeDecide = 156;
constexpr int32_t kSeCancel = 143;
constexpr int32_t kDirUp = 8, kDirDown = 2;
// The save and load messages' own lines for a flow that went through.
constexpr int32_t kLineSaved = 3;
constexpr int32_t kLineLoaded = 4;

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

void CentredText(int32_t y, const char* text, uint32_t colour) {
  // Centres by the measured width: a text 200 wide starts at 640 - 100 = 540.
  const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(text, 100, 100, 0));
  scene::DrawGlyphTextAligned(640 - w / 2, y, text, scene::GetGuideIconTexture(), colour, 10, false, 100, 100, 0);
}

}  // namespace

void COptionsStandIn::Enter() {
  cursor_ = kRowSave;
  running_ = -1;
  outcome_ = 0;
  frames_ = 0;
  std::fprintf(stderr,
               "scene %d: The options' pages are not built yet (the system data can be saved and loaded here); "
               "cancel goes back to the main menu\n",
               static_cast<int>(scene::scene_no::kOptions));
}

int32_t COptionsStandIn::Update() {
  ++frames_;
  // Returning before the pads are read keeps the cursor and cancel dead until the flow has ended.
  if (running_ >= 0) {
    save::UpdateSysDataDialog();
    if (save::SysDataFlow_IsBusy()) return 1;
    const bool went_through =
        running_ == kRowSave ? save::SysDataSaveFlow_LastResult() > 0 : save::SysDataLoadFlow_LastResult() > 0;
    // The row number plus one gives the outcome: row 0 saved gives 1, row 1 loaded gives 2, and a
    // failure of either gives -1.
    outcome_ = went_through ? running_ + 1 : -1;
    std::fprintf(stderr, "options: the system data was %s%s\n", went_through ? "" : "not ",
                 running_ == kRowSave ? "saved" : "loaded");
    running_ = -1;
    return 1;
  }
  input::CPadSnapshot snap;
  // The press that chose the options may still be held: nothing counts on
  // the screen's first frame.
  if (frames_ <= 1 || !snap.ReadAllPads()) return 1;
  const uint8_t dir = input::DirByte(snap.dir, 1);
  if (dir == kDirUp || dir == kDirDown) {
    // Up and down share this step because with two rows the next row is also the previous one; a
    // third row would need a separate step for up.
    cursor_ = (cursor_ + 1) % kRows;
    Se(kSeCursor);
  } else if (snap.IsDecidePushed(1)) {
    Se(kSeDecide);
    outcome_ = 0;
    // A flow that does not start has no result to wait for, so its failure is shown at once and
    // running_ stays -1.
    const bool started = cursor_ == kRowSave ? save::SaveSysDataByPlayer() : save::LoadSysData_Begin();
    if (started) {
      running_ = cursor_;
    } else {
      outcome_ = -1;
      std::fprintf(stderr, "options: the system data was not %s\n", cursor_ == kRowSave ? "saved" : "loaded");
    }
  } else if (snap.IsCancelPushed(1)) {
    Se(kSeCancel);
    scene::g_SceneControl.ChangeTo(scene::scene_no::kMainMenu);
  }
  return 1;
}

void COptionsStandIn::Draw() {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBackColour, kBackColour, kBackColour, kBackColour, 1, 1);
  gfx::DrawColorQuad(nullptr, 0, 220, 1280, 280, kBandColour, kBandColour, kBandColour, kBandColour, 2, 1);
  CentredText(240, "The options' pages are not built yet", kWhite);
  // The flow's message stands alone over the band while it runs.
  if (running_ >= 0) {
    save::SaveMessageDlg_Draw();
    return;
  }
  static const char* const kRowText[kRows] = {"Save the system data", "Load the system data"};
  for (int32_t row = 0; row < kRows; ++row) {
    // The unselected row gets blanks where the selected one has its marks.
    const std::string text = (row == cursor_ ? "> " : "  ") + std::string(kRowText[row]) + (row == cursor_ ? " <" : "  ");
    CentredText(300 + 40 * row, text.c_str(), row == cursor_ ? kWhite : kDim);
  }
  if (outcome_ > 0) {
    CentredText(400, save::SaveLoadText_Line(outcome_ == 1 ? kLineSaved : kLineLoaded), kWhite);
  } else if (outcome_ < 0) {
    CentredText(400, cursor_ == kRowLoad ? "The data was not loaded." : "The data was not saved.", kWhite);
  }
  CentredText(450, "%OK% Choose   %CANCEL% Back to the main menu", kWhite);
}

}  // namespace options
