/*
 * Queues the training menu, its value picker and its command list into the draw list as text and
 * quads. TrainingMenu_Draw is the way in while the menu is up: it draws the picker and the other
 * sub-screens, then the page, whose visible rows go one by one through the row drawer, and last
 * the darkening behind it. Depth comes from small offsets added to each screen's own priority, and
 * within one priority from queue order, so moving a call can change what covers what. State is
 * read here, not advanced, except for the cursor sprites, which are placed just before they
 * render.
 */
#include "battle_view/training_menu_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "scene/system_strings.h"
#include "battle/data/chara_table.h"
#include "training/battle_sub_screens.h"
#include "training/command_view.h"
#include "training/training.h"
#include "training/training_control.h"
#include "training/training_menu.h"

namespace battle_view {

namespace {

// A row's y is 150 + 36 * (row - scrollTop): with scrollTop 2, row 5 lands at 258.
constexpr int32_t kRowTop = 150, kRowPitch = 36;
// kValueX and kNumberX are centres, not left edges: a gauge 244 wide starts at 782 for the first
// and at 758 for the second.
constexpr int32_t kTextX = 274, kNumberTextX = 250, kValueX = 904, kNumberX = 880;
constexpr uint32_t kGaugeColour = 0xFFE1E17Du, kGrey = 0xFF646464u;

void TmQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 0);
}

// Measured at 100 percent scale, so a caller that draws the text narrower has to scale this width
// itself.
int32_t TmTextWidth(const std::string& text) {
  return static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
}

// x_scale is a percentage of the normal width; the height stays at 100, so text can be squeezed to
// fit without changing its line.
void TmText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority, int32_t x_scale = 100) {
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, x_scale, 100,
                              0);
}

// Replaces the alpha byte instead of multiplying it, so any alpha already in the colour is lost:
// 0xFF646464 with alpha 128 gives 0x80646464. The clamp keeps an out-of-range alpha from wrapping.
uint32_t TmAlpha(uint32_t colour, int32_t alpha) {
  return (colour & 0xFFFFFFu) | static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

// Scales red, green and blue by 0.65, rounding down, and keeps the alpha: 0xFFE1E17D becomes
// 0xFF929251.
uint32_t TmDimmed(uint32_t colour) {
  const auto part = [colour](int32_t shift) {
    return static_cast<uint32_t>(static_cast<float>((colour >> shift) & 0xFFu) * 0.65f) << shift;
  };
  return (colour & 0xFF000000u) | part(16) | part(8) | part(0);
}

// A null text becomes an empty string here, because building a std::string from a null pointer is
// undefined.
std::string TmSystemText(uint32_t n) {
  const char* t = core::GetSystemText(n);
  return t != nullptr ? t : "";
}

// A system text by its key name ("" when the table has no such key).
std::string TmSystemTextByKey(const char* key) {
  // A linear search by string comparison, run again on every call; ids without a name are skipped
  // and the first match wins.
  for (uint32_t id = 0; id < scene::kSystemStringCount; ++id) {
    const char* name = scene::SystemStringKeyName(id);
    if (name != nullptr && std::string(name) == key) return TmSystemText(id);
  }
  return "";
}

void TmSeparator(int32_t y, int32_t alpha, int32_t priority) { TmQuad(74, y + 26, 1000, 2, TmAlpha(0x808080u, alpha * 3 / 4), priority); }

// Within one priority the quad queued first lands on top: the tick goes in
// first, then the box's well, then its frame.
void TmTickBox(int32_t y, bool ticked, int32_t alpha, int32_t priority) {
  // The tick sits 4 px inside the 20 px well, and the 24 px frame reaches 2 px past the well on
  // each side, which leaves a thin border.
  if (ticked) TmQuad(248, y + 4, 12, 12, TmAlpha(0xFFD040u, alpha), priority);
  TmQuad(244, y, 20, 20, TmAlpha(0x202020u, alpha), priority);
  TmQuad(242, y - 2, 24, 24, TmAlpha(0xFFFFFFu, alpha), priority);
}

// The value text on a row: centred on x 904 unless its right end would pass
// x 1184, then right-aligned there.
int32_t TmValueTextX(int32_t width) { return training::TrainingMenu_ValueTextX(width); }

// One segment per choice, centred as a group on kValueX. Each segment is drawn 1 px narrower than
// its pitch, so the black backing shows through as a divider.
void TmDrawChoiceBar(const training::CTrainingMenuCS& m, const training::TrainingMenuRow& row, int32_t y, int32_t alpha,
                   int32_t priority) {
  const int32_t count = static_cast<int32_t>(row.choices.size());
  if (count < 2) return;
  const int32_t w = training::TrainingMenu_ChoiceSegmentWidth(count);
  // The last segment needs no divider, hence the -1: four choices at a pitch of 20 span 79 px and
  // start at 904 - 39 = 865.
  const int32_t total = count * w - 1;
  const int32_t left = kValueX - total / 2;
  const int32_t def = m.DefaultChoiceIndex(row.id);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t colour = kGrey;
    if (i == def) colour = m.barDefaultColour;
    // Tested after the default, so a segment that is both default and selected takes the selected
    // colour.
    if (i == row.selected) colour = m.barSelectColour;
    TmQuad(left + i * w, y + 24, w - 1, 3, TmAlpha(colour, alpha), priority + 1);
  }
  // One priority below the segments, so it fills only the gaps between them.
  TmQuad(left, y + 24, total, 3, TmAlpha(0, alpha), priority);
}

// The row's kind decides what stands on the right: a value with arrows and a bar, a gauge with its
// text, or a number. The separator goes at p and the texts at p + 2, so the text stays above
// everything else on the row.
void TmDrawRow(const training::CTrainingMenuCS& m, const training::TrainingMenuRow& row, int32_t y, bool on_cursor,
             int32_t alpha, int32_t p) {
  using namespace training;
  const bool disabled = m.IsItemDisabled(row.id);
  const uint32_t item_colour = TmAlpha(disabled ? TmDimmed(row.colour) : row.colour, alpha);
  const int32_t slot_index = TrainingMenu_RecoverySlotIndex(row.id);
  // Ten consecutive ids are the dummy slots; the id less kTmDummySlot is the index into slotEnable
  // and the argument for SlotFrames.
  const bool dummy_slot = row.id >= kTmDummySlot && row.id < kTmDummySlot + 10;
  bool text_left = row.kind == kTmKindNumber;
  if (row.kind == kTmKindChoices) {
    std::string value;
    if (dummy_slot) {
      const int32_t frames = CTrainingMenuCS::SlotFrames(row.id - kTmDummySlot);
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%4dF", frames);
      // A slot with no frames shows the menu's own text instead of a count; 90 frames would read "
      // 90F", padded to four places.
      value = frames > 0 ? buffer : m.noDummyText;
      TmTickBox(y, TrainingSetting().block.slotEnable[row.id - kTmDummySlot] != 0, alpha, p + 1);
    } else if (!row.choices.empty()) {
      // The clamp keeps a selected index outside the list from reading past it; the list is known
      // to be non-empty in this branch.
      const TrainingMenuChoice& c = row.choices[static_cast<size_t>(std::clamp(row.selected, 0,
                                                                              static_cast<int32_t>(row.choices.size()) - 1))];
      value = c.text;
      const RecoverySlotRef slot = TrainingMenu_RecoverySlot(row.id);
      // A locked recovery slot shows the name stored in the training settings rather than the
      // choice's text. Ids below kTmGuardMove read the wake reactions, the others the guard
      // reactions, both by slot_index.
      if (slot.lock != nullptr && *slot.lock != 0) {
        const CBtlTrainingSetting& s = TrainingSetting();
        value = row.id < kTmGuardMove ? s.wakeReaction[slot_index].name : s.guardReaction[slot_index].name;
      }
      if (m.HasRate(row.id)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "(%d%%)", m.GetRate(row.id));
        value += buffer;
      }
    } else {
      // With no choices there is no value to show, so the row's text moves to the left column that
      // number rows use.
      text_left = true;
    }
    if (!value.empty()) {
      // Only ordinary rows are marked as changed: recovery and dummy slots are left out, and so is
      // a row without a default index, where there is nothing to compare with.
      const bool changed = slot_index < 0 && !dummy_slot && TrainingMenu_HasDefault(row.id) &&
                           m.DefaultChoiceIndex(row.id) >= 0 && m.DefaultChoiceIndex(row.id) != row.selected;
      uint32_t colour = changed ? m.wordColour : 0xFFFFFFFFu;
      // A disabled row's value fades through its alpha, in proportion to the menu's: 165 when
      // fully shown, 82 at alpha 128.
      colour = TmAlpha(colour, disabled ? 165 * alpha / 255 : alpha);
      const int32_t w = TmTextWidth(value);
      const int32_t x = TmValueTextX(w);
      TmText(x, y, value, colour, p + 2);
      if (!dummy_slot && row.choices.size() > 1) {
        const int32_t last = static_cast<int32_t>(row.choices.size()) - 1;
        // The arrows get -1 on the first choice, 1 on the last and 0 between; the size test above
        // ensures that first and last are different choices.
        scene::DrawListArrows(x, y - 4, w, row.selected == 0 ? -1 : row.selected == last ? 1 : 0,
                              TmAlpha(0xFFFFFFu, alpha), p + 2);
        TmDrawChoiceBar(m, row, y, alpha, p + 1);
      }
    }
    if (slot_index >= 0) {
      // The pointers are used without a null test, so TrainingMenu_RecoverySlot must give a full
      // slot for every id that has a recovery slot index.
      const RecoverySlotRef slot = TrainingMenu_RecoverySlot(row.id);
      char delay[16];
      std::snprintf(delay, sizeof delay, "(%2dF)", *slot.delay);
      TmText(1104, y, delay, TmAlpha(0xFFFFFFu, alpha), p + 2);
      // A locked slot shows an empty box even when its enable flag is set.
      TmTickBox(y, *slot.enable != 0 && *slot.lock == 0, alpha, p + 1);
    }
  } else if (row.kind == kTmKindValues) {
    if (!row.choices.empty()) {
      const TrainingMenuChoice& c = row.choices[static_cast<size_t>(std::clamp(row.selected, 0,
                                                                              static_cast<int32_t>(row.choices.size()) - 1))];
      std::string value = c.text;
      if (row.id == kTmGuardShieldHit && m.HasRate(row.id)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "(%d%%)", m.GetRate(row.id));
        value += buffer;
      }
      const int32_t w = training::TrainingMenu_GaugeWidth(c.gauge, row.max);
      TmQuad(782, y, 244, 24, TmAlpha(kGrey, alpha), p + 1);
      TmQuad(784, y + 2, w, 20, TmAlpha(disabled ? TmDimmed(kGaugeColour) : kGaugeColour, alpha), p + 1);
      TmText(kValueX - TmTextWidth(value) / 2, y + 1, value, item_colour, p + 2);
    }
  } else if (row.kind == kTmKindNumber) {
    const int32_t w = training::TrainingMenu_GaugeWidth(row.selected, row.max);
    TmQuad(758, y - 2, 244, 28, TmAlpha(kGrey, alpha), p + 1);
    TmQuad(760, y, w, 24, TmAlpha(kGaugeColour, alpha), p + 1);
    const std::string number = std::to_string(row.selected);
    TmText(kNumberX - TmTextWidth(number) / 2, y + 1, number, TmAlpha(0xFFFFFFu, alpha), p + 2);
  }
  if (row.kind != kTmKindTitle) TmSeparator(y, alpha, p);
  TmText(text_left ? kNumberTextX : kTextX, y, row.text, item_colour, p + 2);
  (void)on_cursor;
}

}  // namespace

// An open value picker takes over the whole guide; otherwise the hints follow the current row,
// with the cancel and select hints closing the line.
std::string TrainingMenu_GuideText(const training::CTrainingMenuCS& m) {
  using namespace training;
  std::string g;
  // A button's glyph tag and the system text that says what it does. The
  // drawing reads the tags as written ("%OK%"): a printf-style "%%" here
  // would reach the screen as a raw percent sign and a stray tag.
  const auto key = [&g](const char* tag, uint32_t text) {
    g += tag;
    g += TmSystemText(text);
  };
  const TrainingValuePicker& picker = ValuePicker();
  if (picker.isOpen != 0) {
    key("%DPAD_ON%", 9);
    if (picker.defaultIndex >= 0) key(" %SQUARE%", 107);
    key(" %OK%", 2);
    key(" %CANCEL%", 3);
    return g;
  }
  const TrainingMenuRow* row = m.CurrentItem();
  key("%DPAD_V%", 9);
  // Left and right are offered only when there are at least two choices to move between.
  if (row != nullptr && row->choices.size() >= 2) key(" %DPAD_H%", 10);
  // -1 stands for no current row; the last branch also tests the pointer, so a missing row is
  // never dereferenced.
  const int32_t id = row != nullptr ? row->id : -1;
  const bool dummy_slot = id >= kTmDummySlot && id < kTmDummySlot + 10;
  if (TrainingMenu_RecoverySlotIndex(id) >= 0) {
    key(" %OK%", 109);
    key(" %TRIANGLE%", 108);
    key(" %SQUARE%", 110);
  } else if (dummy_slot && CTrainingMenuCS::SlotFrames(id - kTmDummySlot) > 0) {
    key(" %OK%", 111);
    key(" %TRIANGLE%", 112);
    key(" %SQUARE%", 110);
  } else if (dummy_slot) {
    key(" %OK%", 111);
  } else if (row != nullptr) {
    if (row->IsList()) key(" %TRIANGLE%", 108);
    // These are literal row ids, so renumbering the menu's rows means changing this test as well.
    // A row listed here gets the action hint even if it also has a rate.
    const bool action = (id >= 0 && id <= 10) || (id >= 41 && id <= 62) || id == 72 || (id >= 91 && id <= 101);
    if (action) {
      key(" %OK%", 2);
    } else if (m.HasRate(id)) {
      key(" %OK%", 30);
    }
  }
  key(" %CANCEL%or%START%", 22);
  key(" %SELECT%", 23);
  return g;
}

namespace {

void TmDrawPage(training::CTrainingMenuCS& m, int32_t alpha) {
  using namespace training;
  const int32_t p = m.priority;
  if (const TrainingMenuRow* title = m.PageTitle(m.page)) {
    TmText(640 - TmTextWidth(title->text) / 2, 96, title->text, TmAlpha(title->colour, alpha), p + 2);
  }
  const uint32_t white = TmAlpha(0xFFFFFFu, alpha);
  TmText(430, 92, "%L1%", white, p + 1);
  TmText(802, 92, "%R1%", white, p + 1);
  const int32_t n = m.PageCount();
  for (int32_t i = 0; i < n; ++i) {
    // Centres the row of page dots on x 640: three pages give 608, 632 and 656, and the middle 16
    // px dot spans 632 to 648.
    const int32_t x = i * 24 - (n * 24 - 24) / 2 + 632;
    TmQuad(x, 118, 16, 16, TmAlpha(i == m.pageSlot ? 0xFFFFFFu : 0x606060u, alpha), p + 1);
  }
  const int32_t rows = m.RowCount(m.page);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t base = (r - m.scrollTop) * kRowPitch;
    // The list area is 432 px high, twelve rows of 36; rows above scrollTop or past the twelfth
    // are skipped.
    if (base < -34 || base >= 432) continue;
    // Used below without a null test, which relies on Row giving a row for each index under
    // RowCount.
    const TrainingMenuRow* row = m.Row(m.page, r);
    const int32_t y = kRowTop + base;
    TmDrawRow(m, *row, y, r == m.cursor, alpha, p);
    if (r == m.cursor) {
      // The sprite belongs to the menu and outlives the frame, so its position, depth and alpha
      // are all set again before it is synced and rendered.
      scene::CSelectCursor& c = m.cursorSprite;
      c.x = 700;
      c.y = y + 10;
      c.priority = p + 1;
      c.alpha = alpha;
      c.visible = 1;
      c.SyncAnimations();
      c.Render();
    }
  }
  // Held back until the page is fully opaque, since the bar is drawn at a fixed alpha of 255 and
  // would stand out during a fade.
  if (alpha == 255 && rows > kTmVisibleRows) {
    scene::DrawScrollBar(1240, 140, m.scrollTop, kTmVisibleRows, rows, 440, 255, m.blinkFrames, p + 1);
  }
}

}  // namespace

// Visibility follows alpha, not isOpen, so the picker can still be drawn while it fades after
// closing.
void ValuePicker_Draw() {
  training::TrainingValuePicker& picker = training::ValuePicker();
  if (picker.alpha <= 0) return;
  const int32_t p = picker.priority;
  const uint32_t white = TmAlpha(0xFFFFFFu, picker.alpha);
  TmText(640 - TmTextWidth(picker.title) / 2, 72, picker.title, white, p + 1);
  const int32_t count = static_cast<int32_t>(picker.entries.size());
  for (int32_t i = 0; i < training::TrainingValuePicker::kVisibleRows; ++i) {
    const int32_t index = picker.top + i;
    // Ends the loop early when fewer entries remain than the window has rows.
    if (index >= count) break;
    const int32_t y = 130 + 36 * i;
    TmText(404, y, picker.entries[static_cast<size_t>(index)], index == picker.cursor ? TmAlpha(0xFFE060u, picker.alpha) : white,
         p + 2);
    TmQuad(324, y + 27, 570, 2, TmAlpha(0x808080u, picker.alpha), p + 1);
    if (index == picker.cursor) {
      scene::CSelectCursor& c = picker.cursorSprite;
      c.x = 634;
      c.y = y + 11;
      c.priority = p + 1;
      c.alpha = picker.alpha;
      c.visible = 1;
      c.SyncAnimations();
      c.Render();
    }
  }
  if (count > training::TrainingValuePicker::kVisibleRows) {
    scene::DrawScrollBar(940, 140, picker.top, training::TrainingValuePicker::kVisibleRows, count, 440, picker.alpha,
                         picker.frameCount, p + 2);
  }
  // Queued last at p + 1, so it lies beneath the separators and the cursor of the same priority.
  scene::DrawChoiceWindowFrame(298, 40, 684, 630, p + 1);
}

void TrainingMenu_Draw() {
  training::CTrainingMenuCS* menu = training::Training_MenuForTest();
  if (menu == nullptr || menu->state == training::kTmIdle) return;
  training::CTrainingMenuCS& m = *menu;
  // Comes before the tests on the page's own state, so the picker and the sub-screens below can
  // show while the page is hidden.
  ValuePicker_Draw();
  if (const training::CCommandView* view = m.MoveList()) CommandView_Draw(*view);
  if (training::BattleSubScreens* subs = m.SubScreens()) subs->Draw();
  if (scene::CSceneMessageDlg* dialog = m.Dialog()) dialog->Draw();
  if (m.inputEnabled == 0 && m.visible == 0 && m.dimmed == 0 && m.state == training::kTmOpen && m.arcadeStyle == 0 &&
      m.viewing != 0) {
    const int32_t phase = (m.blinkFrames * 4) % 1020;
    // A cycle of 255 frames at 4 steps each: fade out, stay dark, fade in, stay lit, about 64
    // frames apiece. At blinkFrames 32 the phase is 128 and the alpha 127.
    const int32_t a = phase < 255 ? 255 - phase % 255 : phase < 510 ? 0 : phase < 765 ? phase % 255 : 255;
    const std::string guide = "%CANCEL%or%START%" + TmSystemText(22) + " %OK%or%SELECT%" + TmSystemText(24);
    scene::DrawGuideLine(640, 630, 2, guide.c_str(), TmAlpha(0xFFFFFFu, a), m.priority + 1, m.blinkFrames);
  }
  if (m.itemsBuilt != 0 && m.alpha > 0) {
    TmDrawPage(m, m.alpha);
    // Follows the page in the queue because it shares the separators' priority and has to lie
    // under them.
    scene::DrawChoiceWindowFrame(0, 37, 1280, 646, m.priority);
    if (m.inputEnabled != 0 && m.arcadeStyle == 0) {
      scene::DrawGuideLine(640, 686, 2, TrainingMenu_GuideText(m).c_str(), TmAlpha(0xFFFFFFu, m.alpha), m.priority + 1,
                           m.idleFrames);
    }
    std::string info;
    if (const training::TrainingMenuRow* row = m.CurrentItem()) {
      info = row->info;
      if (row->kind == training::kTmKindChoices && !row->choices.empty()) {
        const auto& c = row->choices[static_cast<size_t>(std::clamp(row->selected, 0,
                                                                   static_cast<int32_t>(row->choices.size()) - 1))];
        // The selected choice's own explanation replaces the row's; a choice without one leaves
        // the row's text standing.
        if (!c.info.empty()) info = c.info;
      }
    }
    const int32_t w = TmTextWidth(info);
    // Text wider than 1100 px is squeezed to fit: 1200 px gives a scale of 91 percent, about 1092
    // px. An empty text never reaches the division.
    TmText(196, 612, info, TmAlpha(0xFFFFFFu, m.alpha), m.priority + 1, w > 1100 ? 110000 / w : 100);
  }
  // Normally the darkness runs from 0 to 128 as m.dim goes from 0 to 255. While leaving it runs
  // from 128 at 255 to full black at 0, so the two meet at 128 without a jump.
  const int32_t dim = m.leaving != 0 ? std::min(255, (255 - m.dim) * 127 / 255 + 128) : m.dim * 128 / 255;
  // Last at m.priority, which puts it behind the frame and separators queued there before it.
  TmQuad(0, 0, 1280, 720, static_cast<uint32_t>(dim) << 24, m.priority);
}

// Draws the list from its own fade and priority, whatever the menu's alpha is; an inactive or
// fully faded view queues nothing.
void CommandView_Draw(const training::CCommandView& v) {
  if (v.state == training::CCommandView::kInactive || v.fade <= 0) return;
  const int32_t p = v.priority;
  const uint32_t white = TmAlpha(0xFFFFFFu, v.fade);
  const std::string guide =
      "%DPAD_ON%" + TmSystemTextByKey("CV_SCROLL") + " %OK%or%CANCEL%" + TmSystemTextByKey("RET_MENU");
  scene::DrawGuideLine(640, 686, 2, guide.c_str(), white, p + 1, v.frames);
  const int32_t x = 180, top = 94;
  const int32_t rows = v.RowCount();
  for (int32_t i = 0; i < training::CCommandView::kShownRows; ++i) {
    const int32_t r = v.scrollTop + i;
    if (r >= rows) break;
    const int32_t y = top + 46 * i;
    CommandText_Draw(v, v.RowText(r), x + 32, y + 6, v.fade, p + 1);
    CommandText_Draw(v, v.RowCommand(r), x + 540, y + 3, v.fade, p + 1);
    TmQuad(x - 100, y + 26 + 12, 1000, 2, TmAlpha(0x808080u, v.fade * 3 / 4), p);
    if (r == v.cursor) {
      // The view arrives const but its cursor sprite must be moved to be drawn, so the view passed
      // in must not be an object declared const.
      scene::CSelectCursor& c = const_cast<scene::CSelectCursor&>(v.cursorSprite);
      c.x = 640;
      c.y = y + 6 + 10;
      c.priority = p;
      c.alpha = v.fade;
      c.visible = 1;
      c.SyncAnimations();
      c.Render();
    }
  }
  if (v.infoAvailable != 0) CommandText_Draw(v, v.RowInfo(v.cursor), 200, 586, v.fade, p + 6);
  // The 11 is written out apart from kShownRows, so a change to the number of shown rows has to be
  // made here too.
  if (rows > 11) scene::DrawScrollBar(1230, 110, v.scrollTop, 11, rows, 450, v.fade, v.frames, p + 1);
  TmText(802, 40, "%R1%", white, p + 1);
  TmText(430, 40, "%L1%", white, p + 1);
  for (int32_t i = 0; i < v.pageCount; ++i) {
    const int32_t dx = i * 24 - (v.pageCount * 24 - 24) / 2 + 632;
    TmQuad(dx, 80, 12, 12, TmAlpha(i == v.pageIndex ? 0xFFFFFFu : 0x606060u, v.fade), p + 1);
  }
  std::string title;
  if (v.IsBasicPage()) {
    title = TmSystemTextByKey("CV_BASICCOMMAND");
  } else {
    title = battle::BtlCharaTbl_GetLongName(v.currentList);
  }
  TmText(640 - TmTextWidth(title) / 2, 57 - 12, title, white, p + 2);
  scene::DrawChoiceWindowFrame(0, 344 - 345, 1280, 690, p);
  // One priority below the frame, so it darkens only what lies behind the list: alpha 160 at full
  // fade.
  TmQuad(0, 0, 1280, 720, static_cast<uint32_t>(v.fade * 160 / 255) << 24, p - 1);
}

// Walks the laid-out pieces with a pen: each piece draws at pen and line, then moves the pen on by
// its width. The current colour carries from piece to piece until a colour or new-line piece
// changes it.
void CommandText_Draw(const training::CCommandView& v, const std::string& text, int32_t x, int32_t y, int32_t alpha,
                      int32_t priority) {
  using training::CommandTextOp;
  const uint32_t base = TmAlpha(0xFFFFFFu, alpha);
  uint32_t colour = base;
  int32_t pen = x;
  int32_t line = y;
  const gfx::DxTexHandle glyphs = v.GlyphSheet();
  const gfx::DxTexHandle wide = scene::GetSysSheet(scene::kSysSheetTutorial0);
  const gfx::DxTexHandle pictures = scene::GetSysSheet(scene::kSysSheetComlistIcons);
  for (const CommandTextOp& op : training::CommandText_Layout(text, false)) {
    switch (op.kind) {
      case CommandTextOp::kText:
        TmText(pen, line, op.text, colour, priority);
        pen += TmTextWidth(op.text);
        break;
      case CommandTextOp::kRuby: {
        TmText(pen, line, op.text, colour, priority);
        const int32_t w = TmTextWidth(op.text);
        // The small text is drawn at 75 percent width, so its measured width is cut by the same
        // factor to centre it.
        const int32_t rw = TmTextWidth(op.ruby) * 3 / 4;
        // Small text wider than its base hangs over on both sides: 60 px over 40 px starts 10 px
        // to the left. The max stops it from crossing the left edge at the start of a line.
        TmText(std::max(x, pen + (w - rw) / 2), line - 18, op.ruby, colour, priority, 75);
        pen += w;
        break;
      }
      case CommandTextOp::kGlyph: {
        const int32_t code = op.code;
        if (code < 100) {
          if (glyphs == nullptr) break;
          // Cells are 25 px square, codes 0 to 9 on the first row and 10 upward on the second:
          // code 13 reads from u 75, v 25.
          const int32_t u = code < 10 ? 25 * code : 25 * (code - 10);
          const int32_t vv = code < 10 ? 0 : 25;
          gfx::DrawTexQuad(nullptr, glyphs, pen, line, 25, 25, u, vv, 25, 25, colour, 0, priority, 1);
        } else if (wide != nullptr) {
          // Indexed by code - 100, so wide codes must stay within 100 to 107; code 103 reads from
          // u 384, v 112. A new code needs an entry in both tables.
          static constexpr int32_t kU[8] = {384, 416, 448, 384, 448, 384, 384, 384};
          static constexpr int32_t kV[8] = {80, 80, 80, 112, 112, 144, 176, 208};
          const int32_t w = training::CommandGlyphWidth(code);
          gfx::DrawTexQuad(nullptr, wide, pen, line - 4, w, 32, kU[code - 100], kV[code - 100], w, 32, colour, 0,
                           priority, 1);
        }
        pen += training::CommandGlyphWidth(code);
        break;
      }
      case CommandTextOp::kPicture: {
        training::CommandPicture pic;
        if (training::CommandPictureOf(op.code, &pic) && pictures != nullptr) {
          gfx::DrawTexQuad(nullptr, pictures, pen, line - pic.rise, pic.w, pic.h, pic.u, pic.v, pic.w, pic.h, colour, 0,
                           priority, 1);
        }
        pen += pic.advance;
        break;
      }
      case CommandTextOp::kExGlyph:
        pen += 25;
        break;
      case CommandTextOp::kColour:
        // A negative code returns to the base white; other colours are given the text's alpha too,
        // so they fade with the rest.
        colour = op.code < 0 ? base : training::CommandView_Colour(op.code, alpha);
        break;
      case CommandTextOp::kNewLine:
        pen = x;
        line += 32;
        // Colour does not carry over a line break; the next line starts in the base colour again.
        colour = base;
        break;
      case CommandTextOp::kTab:
        // A fixed step from wherever the pen is, not a tab stop, so columns do not line up across
        // lines by themselves.
        pen += 24;
        break;
    }
  }
}

}  // namespace battle_view
