/*
 * Lays out and queues the overlays drawn over a battle: the demo logo, the training input display,
 * pad notice and progress bar, and the pause menu. Positions come largely from layout functions
 * that draw nothing themselves. For the menu, one PauseMenuLayout derived from the item count and
 * the fade feeds the window, its rows and the help line, so they open and close together around
 * one centre. The menu's priorities count up from pos_x: the dimming at pos_x, the frame next,
 * then the cursor, then the texts.
 */
#include "battle_view/mode_overlays.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/input_display.h"
#include "battle/view.h"
#include "battle_view/battle_fonts.h"
#include "core/battle_setting.h"
#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "training/pause_menu.h"
#include "battle_view/training_menu_view.h"
#include "training/command_view.h"
#include "training/training_mode.h"
#include "battle/battle_state.h"

using namespace core;

namespace battle_view {

namespace {

constexpr int32_t kLogoX = 384, kLogoY = 180, kLogoW = 512, kLogoH = 256;
constexpr int32_t kLogoPriority = 1014;
constexpr uint8_t kLogoBlend = 2;

constexpr int32_t kGuideY = 600;
// The right edge leaves the same 32 pixels to the 1280 wide screen as the left start.
constexpr int32_t kGuideLeftX = 32, kGuideRightEdge = 1248;
constexpr int32_t kGuidePriority = 512;
constexpr uint32_t kGuideBoxColour = 0x96000000u;

// The input display: a direction icon, the button pattern beside it and
// the frame count, a row every 28 pixels; the left side at x 10, the right
// one far enough in for its count.
constexpr int32_t kInputLeftX = 10, kInputRightWideX = 1130, kInputRightNarrowX = 1158;
// The patterns fill a 4 by 4 block of 64 x 25 cells from sheet row 50 down to 150, just above the
// digits at 152.
constexpr int32_t kInputRowPitch = 28, kInputIcon = 25, kInputPatternW = 64, kInputPatternY = 50;
// Digits start right after icon and pattern (25 + 64 = 89) and step 12 for cells 16 wide, so
// neighbours overlap by 4. Four digits from x 1130 end at 1271 and two from 1158 at 1275, both
// inside the screen.
constexpr int32_t kInputDigitsX = 89, kInputDigitStep = 12, kInputDigitW = 16, kInputDigitH = 20, kInputDigitY = 152;
constexpr int32_t kInputPriority = 460;

// The pause menu's window (the full width; at most 17 rows of 28 pixels).
constexpr int32_t kMenuRowPitch = 28, kMenuFrameExtra = 128, kMenuCentreY = 360;
// 360 + 281 is 641: a window reaching up to 281 either way stays centred on 360, and a taller one
// moves up to keep its bottom at 641.
constexpr int32_t kMenuHalfLimit = 281, kMenuCentreHigh = 641, kMenuCentreLow = 296;
constexpr int32_t kMenuLabelX = 200, kMenuValueX = 712, kMenuCursorX = 640, kMenuScrollX = 1180;
constexpr int32_t kMenuTitleX = 512, kMenuTitleW = 256, kMenuTitleH = 32;
constexpr int32_t kMenuGuideY = 688, kMenuHelpX = 190, kMenuHelpMaxWidth = 1100;
constexpr uint32_t kMenuEnabled = 0xFFFFFFu, kMenuDisabled = 0x9E9E9Eu;
// The menu title's row on its sheet: the pause title, the lesson and the
// mission titles.
constexpr int32_t kMenuTitleRow = 32, kMissionTitleRow = 64;
constexpr int32_t kLessonTitleX = 256, kLessonTitleRow = 256, kLessonMissionTitleRow = 288;
// System words of the guide line: select, accept, back to the battle.
constexpr uint32_t kWordSelect = 9, kWordAccept = 2, kWordBack = 22;

void OverlayQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 0);
}

}  // namespace

void DrawDemoLogo() {
  const gfx::DxTexHandle logo = training::CBtlTrainingMode_DemoLogo();
  if (logo == nullptr) return;
  const uint8_t old = gfx::SetDrawBlendMode(kLogoBlend);
  gfx::DrawTexQuad(nullptr, logo, kLogoX, kLogoY, kLogoW, kLogoH, 0, 0, kLogoW, kLogoH, 0xFFFFFFFFu, 0,
                   kLogoPriority, 0);
  gfx::SetDrawBlendMode(old);
}

int32_t TrainingGuideTextX(int32_t player_side, int32_t width) {
  return player_side == 1 ? kGuideLeftX : kGuideRightEdge - width;
}

InputDisplayLayout InputDisplay_Layout(int32_t right_side, int32_t wide_count) {
  InputDisplayLayout l;
  l.x = right_side == 0 ? kInputLeftX : wide_count != 0 ? kInputRightWideX : kInputRightNarrowX;
  l.digits = wide_count != 0 ? 4 : 2;
  return l;
}

std::string InputDisplay_FrameText(int32_t frames, int32_t wide_count) {
  return std::to_string(training::InputDisp_ShownFrames(frames, wide_count));
}

void InputDisplay_Draw(const battle::CBtlInputDisp& disp, gfx::DxTexHandle sheet) {
  if (sheet == nullptr) return;
  for (int32_t s = 0; s < 2; ++s) {
    const training::InputDispSide& d = disp.side[s];
    if (d.mode != 1 || d.chara == nullptr) continue;
    const InputDisplayLayout l = InputDisplay_Layout(d.rightSide, d.wideCount);
    const int32_t rows = disp.ShownRows(s);
    for (int32_t r = 0; r < rows; ++r) {
      const training::InputDispSide::Entry& e = disp.Row(s, r);
      const int32_t y = d.top + kInputRowPitch * r;
      // The ten icons lie side by side on the sheet; the clamp keeps a stray direction from
      // reading past them.
      const int32_t icon = std::clamp(e.direction, 0, 9);
      gfx::DrawTexQuad(nullptr, sheet, l.x, y, kInputIcon, kInputIcon, kInputIcon * icon, 0, kInputIcon, kInputIcon,
                       0xFFFFFFFFu, 0, kInputPriority, 1);
      // The low four bits pick the pattern: 6 is column 2, row 1, read from x 128, y 75 of the
      // sheet.
      const int32_t m = e.buttons & 15;
      gfx::DrawTexQuad(nullptr, sheet, l.x + kInputIcon, y, kInputPatternW, kInputIcon, kInputPatternW * (m % 4),
                       kInputPatternY + kInputIcon * (m / 4), kInputPatternW, kInputIcon, 0xFFFFFFFFu, 0,
                       kInputPriority, 1);
      // The count's significant digits, from the most significant.
      const std::string count = InputDisplay_FrameText(e.frames, d.wideCount);
      // A count of 37 reads the digit cells at x 48 and 112 and draws them at l.x + 89 and l.x +
      // 101. The count must not be negative, as a minus sign has no cell.
      for (size_t i = 0; i < count.size(); ++i) {
        const int32_t digit = count[i] - '0';
        gfx::DrawTexQuad(nullptr, sheet, l.x + kInputDigitsX + kInputDigitStep * static_cast<int32_t>(i), y,
                         kInputDigitW, kInputDigitH, kInputDigitW * digit, kInputDigitY, kInputDigitW, kInputDigitH,
                         0xFFFFFFFFu, 0, kInputPriority, 1);
      }
    }
  }
}

void Training_DrawDisplays(const battle::BattleView& view) {
  if (training::CBtlTrainingMode_Get().hideDisplays != 0) return;
  // This condition guards the input display alone; the pad notice below does not depend on it.
  if (training::CBtlTrainingMode_Get().created != 0) {
    InputDisplay_Draw(view.Record().training_input_display, training::CBtlTrainingMode_MonitorSheet());
  }
  if (training::Training_DummyPadNotice() == 0) return;
  const char* text = GetSystemText(training::kDummyPadNoticeText);
  if (text == nullptr) text = "";
  // Measured first (a negative priority draws nothing), then boxed and drawn.
  const int32_t width = scene::DrawGuideText(0, 0, text, 0xFFFFFFFFu, -1);
  const int32_t x = TrainingGuideTextX(BtlSetting(view.Record()).GetMainSide(), width);
  OverlayQuad(x - 4, kGuideY - 4, width + 8, 32, kGuideBoxColour, kGuidePriority);
  scene::DrawGuideText(x, kGuideY, text, 0xFFFFFFFFu, kGuidePriority - 1);
}

int32_t Training_DrawProgressBar(int32_t total, int32_t done, int32_t priority) {
  if (total <= 0) return 0;
  // No bar is drawn for nothing done or for more than the total, yet the result is still 1; 0 is
  // kept for a total that is not positive.
  if (done <= 0 || done > total) return 1;
  // Within one priority the command queued last is drawn first: the fill
  // goes on top of the black inside, which lies on the white frame.
  OverlayQuad(590, 264, done * 100 / total, 2, 0xFFFFFFFFu, priority);
  OverlayQuad(588, 262, 104, 6, 0xFF000000u, priority);
  OverlayQuad(586, 260, 108, 10, 0xFFFFFFFFu, priority);
  return 1;
}

PauseMenuLayout PauseMenu_Layout(int32_t item_count, int32_t dim_alpha) {
  PauseMenuLayout l;
  // Rows beyond kPauseMenuRows are reached by scrolling. Even without items the height is 128, so
  // PauseMenu_RowY does not divide by zero.
  l.rows = std::min(item_count, training::kPauseMenuRows);
  l.height = l.rows * kMenuRowPitch + kMenuFrameExtra;
  l.centre = kMenuCentreY;
  // 17 rows make 17 x 28 + 128 = 604, half of it 302, so the centre goes to 641 - 302 = 339 and
  // the top to 37.
  if (l.height / 2 > kMenuHalfLimit) l.centre = std::max(kMenuCentreHigh - l.height / 2, kMenuCentreLow);
  l.top = l.centre - l.height / 2;
  const float t = static_cast<float>(dim_alpha) / 255.0f;
  // Eases out: the window opens fast and settles slowly. At dim_alpha 128, t is about 0.50 and s
  // about 0.75, so a height of 604 shows 454.
  const float s = 1.0f - (1.0f - t) * (1.0f - t);
  l.shown_height = static_cast<int32_t>(static_cast<float>(l.height) * s);
  return l;
}

int32_t PauseMenu_RowY(const PauseMenuLayout& l, int32_t row) {
  const float ratio = static_cast<float>(l.shown_height) / static_cast<float>(l.height);
  // The offset from the centre is shrunk by the opening ratio, then the centre is added back. With
  // top 37 and centre 339, row 0 lies at 101 when open and at 214 when half the height shows.
  return static_cast<int32_t>(static_cast<float>(l.top - l.centre + 76 + kMenuRowPitch * row) * ratio) + l.centre - 12;
}

// A width of 1375 gets 80 percent and so takes 1100; rounding down keeps the result within the
// limit.
int32_t PauseMenu_HelpScale(int32_t width) { return width > kMenuHelpMaxWidth ? 110000 / width : 100; }

std::string PauseMenu_GuideText(bool is_pause) {
  const auto word = [](uint32_t n) {
    // A null word becomes an empty text, since std::string must not be built from a null pointer.
    const char* t = GetSystemText(n);
    return std::string(t != nullptr ? t : "");
  };
  std::string text = "%DPAD_V%" + word(kWordSelect) + " %OK%" + word(kWordAccept);
  if (is_pause) text += " %CANCEL%or%START%" + word(kWordBack);
  return text;
}

namespace {

int32_t MenuTextWidth(const std::string& text, int32_t x_scale) {
  return static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), x_scale, 100, 0));
}

void MenuText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority,
              int32_t x_scale = 100) {
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, x_scale,
                              100, 0);
}

// The item window: rows, values and their arrows, the cursor, the frame,
// the scroll bar and the title. The frame's pieces are queued and drawn
// after the texts of their priority: the cursor goes one above the frame
// and the texts one above the cursor.
void DrawMenuWindow(const training::PauseMenuView& v, const PauseMenuLayout& l, int32_t p) {
  const int32_t text_p = p + 2;
  const std::vector<training::PauseMenuItem>& items = training::BtlPauseMenu_Items();
  const int32_t count = static_cast<int32_t>(items.size());
  const uint32_t a = static_cast<uint32_t>(std::clamp(v.dim_alpha, 0, 255)) << 24;
  const float ratio = l.height > 0 ? static_cast<float>(l.shown_height) / static_cast<float>(l.height) : 0.0f;
  for (int32_t i = 0; i < l.rows; ++i) {
    // The cursor is an index into the whole list, so it is compared with this index below and not
    // with the row i.
    const int32_t index = v.scroll_top + i;
    if (index < 0 || index >= count) break;
    const training::PauseMenuItem& item = items[static_cast<size_t>(index)];
    const int32_t y = PauseMenu_RowY(l, i);
    const uint32_t row_colour = a | (item.enabled ? kMenuEnabled : kMenuDisabled);
    MenuText(kMenuLabelX, y, item.label, row_colour, text_p);
    if (!item.values.empty()) {
      const training::PauseMenuValue& value = item.values[static_cast<size_t>(item.value)];
      if (!value.label.empty()) {
        const int32_t w = MenuTextWidth(value.label, 100);
        MenuText(kMenuValueX - w / 2, y, value.label, value.enabled ? row_colour : a | kMenuDisabled, text_p);
        const int32_t last = item.value_count() - 1;
        // -1 on the first value, 1 on the last, 0 between. A single value counts as the first,
        // because that test comes first.
        const int32_t position = item.value == 0 ? -1 : item.value == last ? 1 : 0;
        scene::DrawListArrows(kMenuValueX - w / 2, y - 6, w, position, a | kMenuEnabled, text_p);
      }
    }
    if (index == v.cursor) {
      // The training code hands out the cursor, possibly null; position, priority and alpha are
      // written before it is synchronised and rendered.
      if (scene::CSelectCursor* cursor = training::BtlPauseMenu_CursorAnim()) {
        cursor->x = kMenuCursorX;
        cursor->y = y + 10;
        cursor->priority = p + 1;
        cursor->alpha = v.dim_alpha;
        cursor->visible = 1;
        cursor->SyncAnimations();
        cursor->Render();
      }
    }
  }
  // A fully faded window has no height, so frame, scroll bar and title are left out.
  if (v.dim_alpha <= 0) return;
  scene::DrawChoiceWindowFrame(0, l.centre - l.shown_height / 2, 1280, l.shown_height, p);
  if (count > training::kPauseMenuRows) {
    // 140 is the scroll bar's screen row when the window is fully open, and its length is then
    // 410; both follow the opening ratio.
    const int32_t y = static_cast<int32_t>(static_cast<float>(140 - l.centre) * ratio) + l.centre;
    scene::DrawScrollBar(kMenuScrollX, y, v.scroll_top, training::kPauseMenuRows, count,
                         l.shown_height * 410 / l.height, v.dim_alpha, v.frames, text_p);
  }
  // Modes 5 and 6 take the title from the tutorial sheet, the others from the pause window's.
  const bool lesson = v.mode == 5 || v.mode == 6;
  const gfx::DxTexHandle sheet = scene::GetSysSheet(lesson ? scene::kSysSheetTutorial0 : scene::kSysSheetPauseWindow);
  if (sheet != nullptr) {
    // With the 16 added in the draw call, the title of an open window sits 8 pixels under its top:
    // top 37 gives 45.
    const int32_t frame_y = static_cast<int32_t>(static_cast<float>(l.top - l.centre + 16) * ratio) + l.centre - 24;
    // The lesson modes' plates sit beside the lesson screens' cells.
    const int32_t row = lesson ? (v.mode == 6 ? kLessonMissionTitleRow : kLessonTitleRow)
                               : (v.mode == 6 ? kMissionTitleRow : kMenuTitleRow);
    gfx::DrawTexQuad(nullptr, sheet, kMenuTitleX, frame_y + 16, kMenuTitleW, kMenuTitleH, lesson ? kLessonTitleX : 0,
                     row, kMenuTitleW, kMenuTitleH, a | 0xFFFFFFu, 0, text_p, 1);
  }
}

}  // namespace

void BtlResult_DrawChoiceWindow(tutorial::MessageTextOps& lesson_text) {
  const training::PauseMenuView* view = training::BtlPauseMenu_View();
  if (view == nullptr) return;
  const training::PauseMenuView& v = *view;
  const int32_t p = v.pos_x + 1;
  // What the menu opened over it: its confirmation, its move list and its
  // settings screens.
  training::BtlPauseMenu_DrawSubScreens(lesson_text);
  if (const training::CCommandView* list = training::BtlPauseMenu_MoveList()) CommandView_Draw(*list);
  const std::vector<training::PauseMenuItem>& items = training::BtlPauseMenu_Items();
  const PauseMenuLayout l = PauseMenu_Layout(static_cast<int32_t>(items.size()), v.dim_alpha);
  // The window waits for loader_done; the guide line, the help and the dimming do not.
  if (v.loader_done != 0) DrawMenuWindow(v, l, p);
  const uint32_t a = static_cast<uint32_t>(std::clamp(v.dim_alpha, 0, 255)) << 24;
  if (v.input_on != 0) {
    scene::DrawGuideLine(640, kMenuGuideY, 2, PauseMenu_GuideText(v.is_pause != 0).c_str(), a | 0xFFFFFFu, p + 2,
                         v.frames);
  }
  // The help of the selected item, or of its selected value when it has one.
  if (v.cursor >= 0 && v.cursor < static_cast<int32_t>(items.size())) {
    const training::PauseMenuItem& item = items[static_cast<size_t>(v.cursor)];
    const std::string* help = &item.help;
    if (!item.values.empty() && !item.values[static_cast<size_t>(item.value)].help.empty()) {
      help = &item.values[static_cast<size_t>(item.value)].help;
    }
    // Measured at full scale first, as the scale depends on that width.
    const int32_t scale = PauseMenu_HelpScale(MenuTextWidth(*help, 100));
    MenuText(kMenuHelpX, l.centre + l.shown_height / 2 - 32, *help, a | 0xFFFFFFu, p + 2, scale);
  }
  // The battle behind is dimmed with the menu's fade; a menu that closed
  // at once keeps it dark while it goes.
  const int32_t dim = v.result_preset == 0 ? v.alpha * 128 / 255 : std::min(255, 128 + (255 - v.alpha) * 127 / 255);
  // With result_preset 0 the black's alpha goes from 0 to 128 as the menu's alpha rises to 255.
  // Otherwise it is 128 at alpha 255 and reaches 255 at alpha 0.
  OverlayQuad(0, 0, 1280, 720, static_cast<uint32_t>(dim) << 24, v.pos_x);
}

}  // namespace battle_view
