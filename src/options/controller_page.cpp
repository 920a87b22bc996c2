/*
 * Options page on which two players reassign the buttons of their pads, side by side. The panels
 * edit glyph numbers while the saved rows hold button numbers, and PadButtonGlyph and
 * PadGlyphButton convert between the two. Each Update lets free pads join, steps the joined
 * players, and then writes the panels' values to the save data, so the panels overrule the saved
 * rows while the page runs. CollectAssignments keeps a copy of the rows that ApplyPadAssignments
 * can put back. The page closes once neither side has a pad.
 */
#include "options/controller_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "gfx/draw_list.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "options/option_texts.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/sys_window.h"

namespace options {

namespace {

namespace sd = save::sysdata;

constexpr int32_t kCentreX = 640, kCentreY = 360;
constexpr int32_t kRowLabels = 29, kRowJoin = 30, kRowPad = 31, kRowGuide = 50, kRowTitle = 79;
constexpr int32_t kClearFrames = 15;
constexpr uint32_t kWhite = 0xFFFFFFu, kYellow = 0xFFE800u;

// Glyph by button number: button 4 has glyph 11, named RB below. No glyph occurs twice, so
// PadGlyphButton can search the table backwards; button 8 has none.
constexpr int32_t kButtonGlyph[12] = {7, 6, 4, 5, 11, 8, 12, 9, -1, 15, 13, 10};
// The order the pushed buttons are read in, and the test's button pairs.
constexpr int32_t kPushOrder[11] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 10};
constexpr int32_t kTestOrder[11] = {2, 3, 0, 1, 5, 4, 7, 6, 11, 10, 9};
// The battle bits of slots 0..8 (A, B, C, D and their combinations).
constexpr int32_t kSlotBits[9] = {1, 2, 4, 8, 3, 9, 6, 7, 15};
// Indexed by assignment slot, not by button. It differs from kButtonGlyph in slots 4 and 6, where
// 12 and 11 change places, so one table can't stand in for the other.
constexpr int32_t kDefaultGlyphs[COptionController::kSlots] = {7, 6, 4, 5, 12, 8, 11, 9, -1, 15, 13, 10};
// What a glyph shows: the pad button's name.
constexpr const char* kGlyphNames[16] = {"", "", "", "", "B", "A", "Y", "X", "LB", "LT", "LS", "RB", "RT", "RS", "", "BACK"};

uint32_t WithAlpha(uint32_t rgb, int32_t alpha) {
  // The clamp lets callers pass sums beyond 255 without spilling into other bits.
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

int32_t TextWidth(const char* text) {
  // Measured with the same 100, 100, 0 that Centred draws with; if the two differ, centred text
  // drifts sideways.
  return text != nullptr ? static_cast<int32_t>(scene::MeasureGlyphText(text, 100, 100, 0)) : 0;
}

void Centred(int32_t cx, int32_t y, const char* text, uint32_t colour, int32_t priority) {
  // Null and empty texts draw nothing, so callers can pass an OptionText result straight in.
  if (text == nullptr || *text == 0) return;
  scene::DrawGlyphTextAligned(cx - TextWidth(text) / 2, y, text, scene::GetGuideIconTexture(), colour, priority, false,
                              100, 100, 0);
}

bool Pushed(const input::CPadSnapshot& s, int32_t button) { return (s.buttons[button] & input::kPadPushed) != 0; }
bool Held(const input::CPadSnapshot& s, int32_t button) { return (s.buttons[button] & input::kPadHeld) != 0; }

}  // namespace

int32_t PadButtonGlyph(int32_t button) { return button >= 0 && button < 12 ? kButtonGlyph[button] : -1; }

int32_t PadGlyphButton(int32_t glyph) {
  // Without this test an unassigned slot, -1, would match the -1 of button 8 and be saved as that
  // button.
  if (glyph < 0) return -1;
  for (int32_t b = 0; b < 12; ++b) {
    if (kButtonGlyph[b] == glyph) return b;
  }
  return -1;
}

void ApplySavedPadRows(const sd::SysSaveData& sysdata) {
  int8_t rows[4][12];
  for (int32_t pad = 0; pad < 4; ++pad) {
    const uint8_t* row = sd::PadButtonMap(sysdata, pad);
    for (int32_t j = 0; j < 12; ++j) {
      // The signed cast turns a stored 0xFF into -1, meaning unassigned. Values outside -1 to 11
      // are also passed on as -1.
      const int32_t b = static_cast<int8_t>(row[j]);
      rows[pad][j] = static_cast<int8_t>(b >= -1 && b <= 11 ? b : -1);
    }
  }
  input::ApplySavedPadAssignments(rows);
}

COptionController::COptionController(sd::SysSaveData& sysdata) : sysdata_(sysdata) {
  for (Player& p : players_) {
    std::fill(std::begin(p.values), std::end(p.values), -1);
    std::fill(std::begin(p.backup), std::end(p.backup), -1);
  }
  CreateItems(0);
}

void COptionController::BuildItems() {
  EnsureOptionTexts();
  SetGeometry(640);
  SetTitles(OptionText(kRowTitle, 0), nullptr);
  LoadSettings();
  for (scene::CSelectCursor& c : cursors_) c.SetKind(0);
  for (Player& p : players_) {
    p.test_bits = 0;
    p.test_mode = kTestOff;
    p.test_alpha = 0;
  }
}

// Fills the panel from the pad's saved row; with no row the old values stay. A saved button 8 has
// no glyph and so loads as unassigned.
void COptionController::LoadPlayer(Player& p) {
  const uint8_t* row = sd::PadButtonMap(std::as_const(sysdata_), p.pad);
  if (row == nullptr) return;
  for (int32_t j = 0; j < kSlots; ++j) p.values[j] = PadButtonGlyph(static_cast<int8_t>(row[j]));
}

void COptionController::LoadSettings() {
  for (Player& p : players_) LoadPlayer(p);
}

// The reverse of LoadPlayer, run by Update on each frame that doesn't close the page. An
// unassigned slot is written as 0xFF.
void COptionController::StoreSettings() {
  for (const Player& p : players_) {
    uint8_t* row = sd::PadButtonMap(sysdata_, p.pad);
    if (row == nullptr) continue;
    for (int32_t j = 0; j < kSlots; ++j) row[j] = static_cast<uint8_t>(static_cast<int8_t>(PadGlyphButton(p.values[j])));
  }
}

void COptionController::CollectAssignments() {
  for (Player& p : players_) {
    const uint8_t* row = sd::PadButtonMap(std::as_const(sysdata_), p.pad);
    if (row == nullptr) continue;
    // The copy is taken from the saved row, not from the panel's values, and is kept as glyphs.
    for (int32_t j = 0; j < kSlots; ++j) p.backup[j] = PadButtonGlyph(static_cast<int8_t>(row[j]));
  }
  backup_valid_ = true;
  for (scene::CSelectCursor& c : cursors_) c.SetKind(0);
}

void COptionController::ApplyPadAssignments() {
  if (!backup_valid_) return;
  for (Player& p : players_) {
    uint8_t* row = sd::PadButtonMap(sysdata_, p.pad);
    if (row == nullptr) continue;
    for (int32_t j = 0; j < kSlots; ++j) row[j] = static_cast<uint8_t>(static_cast<int8_t>(PadGlyphButton(p.backup[j])));
    // The panel must be reloaded too, or the next StoreSettings would write its old values over
    // the restored row.
    LoadPlayer(p);
  }
}

void COptionController::SetPadIndex(int32_t player, int32_t pad) {
  if (player != 0 && player != 1) return;
  // A pad that is not there never joins: its panel would wait for ever.
  const bool there = pad >= 0 && pad < input::kPadCount && input::MainPadInput().IsPadConnected(pad);
  players_[player].pad = there ? pad : -1;
  LoadPlayer(players_[player]);
}

int32_t COptionController::Update() {
  ++frame_counter_;
  // StepTest only adds bits, so they start from zero each frame; otherwise a released button would
  // stay lit.
  for (Player& p : players_) p.test_bits = 0;
  if (!IsClosing()) {
    // The pad that left during this call. Without it, a Start push that takes player 1 off the
    // page would at once join the same pad to an empty second panel.
    int32_t left_pad = -1;
    // The panels take their pads from the first frame, opening zoom or
    // not: a page opened with no pad and joined by none closes at once.
    for (Player& p : players_) {
      if (p.pad < 0) {
        for (int32_t pad = 0; pad < input::kPadCount; ++pad) {
          if (pad == left_pad || pad == players_[0].pad || pad == players_[1].pad) continue;
          input::CPadSnapshot s;
          if (!s.ReadPad(pad, ReadLevel())) continue;
          if (!Pushed(s, input::kPadStart) && !Pushed(s, input::kPadFaceY)) continue;
          p.pad = pad;
          // Starting on the leave row keeps the cursor off the assignment slots, where a pushed
          // button would be taken as a new setting.
          p.cursor = kLeaveRow;
          LoadPlayer(p);
          PlaySe(kSeDecide);
          break;
        }
        // A player who has just joined is first stepped on the next Update, so the Start push that
        // joined can't also be read as leaving.
        continue;
      }
      if (StepPlayer(p) == -1) {
        left_pad = p.pad;
        // No edit is lost here: the paths on which StepPlayer returns -1 change no value, and
        // earlier edits were stored at the end of their own frame.
        p.pad = -1;
      }
    }
    if (players_[0].pad < 0 && players_[1].pad < 0) {
      for (scene::CSelectCursor& c : cursors_) c.Finalize();
      return kPageClose;
    }
  }
  blink_phase_ += 0.0261667f;
  // Swings between 255 and 1, and one full turn takes about 240 frames.
  blink_alpha_ = 128 - static_cast<int32_t>(std::cos(blink_phase_) * -127.0f);
  StepZoom();
  for (scene::CSelectCursor& c : cursors_) c.Update();
  StoreSettings();
  return kPageStay;
}

// Returns the glyph of a newly pushed button, -2 when left or right has been held long enough to
// clear the slot, or -1 for nothing. If several buttons are pushed in one frame, the first in
// kPushOrder wins.
int32_t COptionController::PushedCode(Player& p, const input::CPadSnapshot& snap) {
  for (int32_t button : kPushOrder) {
    if (Pushed(snap, button)) return kButtonGlyph[button];
  }
  const uint8_t held = input::DirByte(snap.dir, 0);
  if (held == 6 || held == 4) {
    if (held == 6) {
      // The sign of hold gives the direction and its size the frames held. Reversing restarts the
      // count: from 9 to the right, the first frame to the left gives -1.
      p.hold = std::max(p.hold, 0) + 1;
    } else {
      p.hold = std::min(p.hold, 0) - 1;
    }
    // The count must pass 15, so the slot is cleared on the 16th frame.
    if (p.hold > kClearFrames || p.hold < -kClearFrames) {
      p.hold = 0;
      return -2;
    }
  } else {
    p.hold = 0;
  }
  return -1;
}

// Returns -1 when the player leaves, 1 when the cursor moved and 0 otherwise. While the button
// test is open, neither moving nor leaving is possible.
int32_t COptionController::StepPlayer(Player& p) {
  input::CPadSnapshot snap;
  snap.ReadPad(p.pad, ReadLevel());
  int32_t result = 0;
  if (p.test_mode == kTestOff) {
    const uint8_t dir = input::DirByte(snap.dir, 1);
    if (dir == 8) {
      p.cursor = p.cursor == 0 ? kRows - 1 : p.cursor - 1;
      // A hold begun on one row must not count towards clearing the next.
      p.hold = 0;
      PlaySe(kSeCursor);
      return 1;
    }
    if (dir == 2) {
      p.cursor = p.cursor == kRows - 1 ? 0 : p.cursor + 1;
      p.hold = 0;
      PlaySe(kSeCursor);
      return 1;
    }
    // Decide works only from the test row down; on a slot row the same push has to reach
    // PushedCode as a button to assign.
    if (snap.IsDecidePushed(1) && p.cursor >= kTestRow) {
      PlaySe(kSeDecide);
      if (p.cursor == kTestRow) {
        p.test_mode = kTestFadeIn;
        p.test_alpha = 0;
      } else if (p.cursor == kDefaultRow) {
        std::copy(std::begin(kDefaultGlyphs), std::end(kDefaultGlyphs), p.values);
        MarkSaveDirty();
      } else {
        return -1;
      }
      return 0;
    }
    // Tested before any assignment, so Start leaves from slot rows as well.
    if (Pushed(snap, input::kPadStart)) {
      PlaySe(kSeDecide);
      return -1;
    }
  } else {
    StepTest(p, snap);
  }
  if (p.cursor < kSlots && p.test_mode == kTestOff) {
    const int32_t k = PushedCode(p, snap);
    if (k == -1) return result;
    int32_t& cell = p.values[p.cursor];
    // Clearing a slot that is already empty makes no sound and doesn't mark the save as changed.
    if (k == -2 && cell == -1) return result;
    if (k >= 0) {
      for (int32_t j = 0; j < kSlots; ++j) {
        // A slot that already has the pushed glyph takes this slot's old one, so the two swap.
        // With 7 in slot 0 and 6 in slot 1, pushing glyph 6 on slot 0 leaves 6 and 7. The cell
        // itself must be written after this loop, which still needs its old value.
        if (j != p.cursor && p.values[j] == k) p.values[j] = cell;
      }
    }
    cell = k == -2 ? -1 : k;
    MarkSaveDirty();
    PlaySe(kSeDecide);
  }
  return result;
}

void COptionController::StepTest(Player& p, const input::CPadSnapshot& snap) {
  if (p.test_mode == kTestFadeIn) {
    // Steps of 32 reach 255 on the eighth frame; fading out also takes eight. Buttons are not read
    // during either fade.
    p.test_alpha = std::min(255, p.test_alpha + 32);
    if (p.test_alpha >= 255) p.test_mode = kTestRunning;
    return;
  }
  if (p.test_mode == kTestFadeOut) {
    p.test_alpha = std::max(0, p.test_alpha - 32);
    if (p.test_alpha <= 0) p.test_mode = kTestOff;
    return;
  }
  for (int32_t button : kTestOrder) {
    if (!Held(snap, button)) continue;
    const int32_t glyph = kButtonGlyph[button];
    for (int32_t j = 0; j < 9; ++j) {
      // Slots sharing bits simply combine. With the defaults, button 5 has glyph 8, which sits in
      // slot 5 and adds 9, shown as A and D. Unassigned slots never match, because button 8 is not
      // in kTestOrder.
      if (p.values[j] == glyph) p.test_bits |= kSlotBits[j];
    }
  }
  // The direction goes above the battle bits, which reach no higher than 15; DrawPanel shifts it
  // back down.
  p.test_bits |= static_cast<int32_t>(input::DirByte(snap.dir, 0)) << 16;
  if (Pushed(snap, input::kPadStart)) p.test_mode = kTestFadeOut;
}

// ---- drawing ----

void COptionController::Draw() {
  const int32_t prio = DrawPriority();
  const float f = ZoomFraction();
  // The backdrop darkens as the page opens and clears as it closes: at a fraction of 0.5 it is 63
  // when opening and 64 when closing.
  const int32_t dim = IsClosing() ? 127 - static_cast<int32_t>(127.5f * f) : static_cast<int32_t>(127.5f * f);
  if (dim > 0) {
    const uint32_t c = static_cast<uint32_t>(dim) << 24;
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, c, c, c, c, prio - 1, 1);
  }
  if (Scale() <= 0.05f) return;
  const int32_t alpha = ZoomAlpha();
  DrawPanel(0, kCentreX - 300, alpha);
  DrawPanel(1, kCentreX + 300, alpha);
  if (const char* guide = OptionText(kRowGuide, 0))
    scene::DrawGuideLine(kCentreX, 688, 2, guide, WithAlpha(kWhite, alpha), prio + 1, frame_counter_);
}

// Vertical offsets are multiplied by the zoom scale while widths are not, so the panel unfolds
// from the middle of the screen at full width.
void COptionController::DrawPanel(int32_t player, int32_t x, int32_t alpha) {
  const Player& p = players_[player];
  const int32_t prio = DrawPriority();
  const float scale = Scale();
  const uint32_t white = WithAlpha(kWhite, alpha), yellow = WithAlpha(kYellow, alpha);
  char text[96];
  std::snprintf(text, sizeof text, "%s(%dP)", Title().c_str(), player + 1);
  Centred(x, kCentreY + static_cast<int32_t>(-298 * scale) + 8, text, white, prio + 1);
  scene::DrawCenteredWindowFrame(x, kCentreY, 560, static_cast<int32_t>(scale * 560.0f), white, prio);
  if (p.pad < 0) {
    const int32_t y = kCentreY - static_cast<int32_t>(70 * scale);
    Centred(x, y - 20, OptionText(kRowJoin, 0), white, prio + 1);
    // The blink value plus 127 never falls below 128, so on a fully opened page the prompt dims to
    // about half but doesn't vanish.
    Centred(x, y + 20, OptionText(kRowJoin, 1), WithAlpha(kWhite, std::min(alpha, blink_alpha_ + 127)), prio + 1);
    return;
  }
  const char* before = OptionText(kRowPad, 0);
  const char* after = OptionText(kRowPad, 1);
  std::snprintf(text, sizeof text, "%s%d%s", before != nullptr ? before : "", p.pad + 1, after != nullptr ? after : "");
  Centred(x, kCentreY - static_cast<int32_t>(170 * scale) - 80, text, yellow, prio + 1);
  for (int32_t r = 0; r < kRows; ++r) {
    const int32_t t = -148 + 32 * r;
    const int32_t y = kCentreY + static_cast<int32_t>(t * scale) - 48;
    const uint32_t line = WithAlpha(0x808080u, alpha / 2);
    gfx::DrawColorQuad(nullptr, x - 210, y + 14, 420, 2, line, line, line, line, prio, 1);
    if (r >= kSlots) {
      const int32_t cell = r == kTestRow ? 15 : r == kDefaultRow ? 11 : 12;
      Centred(x, y - 10, OptionText(kRowLabels, cell), white, prio + 1);
      continue;
    }
    // Slots 10 and 11 take their labels from cells 13 and 14, because cells 10 to 12 hold the
    // unassigned, default and leave texts.
    const int32_t cell = r < 10 ? r : r + 3;
    const char* label = OptionText(kRowLabels, cell);
    if (label != nullptr) scene::DrawGlyphTextAligned(x - 160, y - 10, label, scene::GetGuideIconTexture(), white, prio + 1, false, 100, 100, 0);
    const int32_t g = p.values[r];
    const char* value = g >= 0 && g < 16 && kGlyphNames[g][0] != 0 ? kGlyphNames[g] : OptionText(kRowLabels, 10);
    const int32_t shift = r == p.cursor ? p.hold * 2 : 0;
    // A held direction slides the value two pixels per frame and fades it out: at a hold of 15 it
    // is 30 pixels off and invisible, and the next frame clears the slot.
    const int32_t fade = r == p.cursor ? alpha * (kClearFrames - std::abs(p.hold)) / kClearFrames : alpha;
    Centred(x + 110 + shift, y - 10, value, WithAlpha(g >= 0 ? kWhite : 0xA0A0A0u, fade), prio + 1);
  }
  if (p.test_mode != kTestOff) {
    // The smaller alpha wins, so the test box also fades when the whole page zooms shut.
    const int32_t a = std::min(alpha, p.test_alpha);
    const int32_t y = kCentreY + static_cast<int32_t>(170 * scale);
    std::string line = std::to_string(std::max(5, (p.test_bits >> 16) & 0xFF));
    static constexpr const char* kNames[4] = {"A", "B", "C", "D"};
    for (int32_t b = 0; b < 4; ++b) {
      if (p.test_bits & (1 << b)) line += std::string(" ") + kNames[b];
    }
    const uint32_t panel = WithAlpha(0x202840u, a * 3 / 4);
    gfx::DrawColorQuad(nullptr, x - 200, y - 60, 400, 120, panel, panel, panel, panel, prio + 2, 1);
    Centred(x, y - 40, OptionText(kRowLabels, 15), WithAlpha(kWhite, a), prio + 3);
    Centred(x, y - 4, line.c_str(), WithAlpha(kYellow, a), prio + 3);
    Centred(x, y + 30, "%START% Back", WithAlpha(kWhite, a), prio + 3);
  }
  scene::CSelectCursor& c = cursors_[player];
  const char* prefix = nullptr;
  int32_t frames = 0, width = 0;
  // The scale is in thousandths and stretches the cursor to the 420-pixel row: a width of 210
  // gives 2000. A width of 0 is skipped to avoid dividing by it.
  if (scene::CSelectCursor::KindFrames(0, &prefix, &frames, &width) && width > 0) c.x_scale = 420 * 1000 / width;
  c.visible = 1;
  c.alpha = alpha;
  c.priority = prio + 1;
  c.x = x;
  // Uses the same step of 32 and the same zoom as the rows above, so the spacing has to change in
  // both places. At full scale, row 0 is drawn from 164 and its cursor sits at 167.
  c.y = static_cast<int32_t>((32 * p.cursor - 161) * scale) + kCentreY - 48 + 16;
  c.SyncAnimations();
  c.Render();
  const uint32_t hl = WithAlpha(0x4060A0u, alpha / 3);
  gfx::DrawColorQuad(nullptr, x - 210, c.y - 14, 420, 28, hl, hl, hl, hl, prio, 1);
}

}  // namespace options
