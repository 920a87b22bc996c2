/*
 * Runs and draws a zooming list of items with choices, on behalf of the pages derived from it.
 * UpdateCommon reads the pads once the opening zoom is over, moves the cursor or the choice under
 * it, and turns the buttons into a page result; DrawCommon paints the same items, cursor and
 * scale. A page calls CreateItems before the other item calls, because those ignore an index
 * outside the list. ResetZoomKind and ResetZoom restart the zoom that StepZoom then advances.
 */
#include "options/option_page.h"

#include <algorithm>
#include <cstring>

#include "audio/se_manager.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "options/option_texts.h"
#include "save/sys_save_data.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/sys_window.h"

namespace options {

namespace {

constexpr int32_t kCentreX = 640, kCentreY = 360, kWidth = 1280;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Directions follow the digits of a numeric keypad: 8 above, 2 below, 4 and 6 at the sides.
constexpr int32_t kDirUp = 8, kDirDown = 2, kDirLeft = 4, kDirRight = 6;
constexpr int32_t kCursorKind = 3;
constexpr int32_t kCloseFrames = 4;

// Measures with the same 100, 100, 0 that Text draws with; if the two differed, centred titles and
// values would sit off centre.
int32_t TextWidth(const std::string& text) {
  return static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
}

void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  if (text.empty()) return;
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, 100, 100, 0);
}

}  // namespace

int32_t CurrentLanguage() { return core::GetSystemSettings().Language; }

// The language is taken at construction, so a later ResetZoomKind does not move the point that
// back and cancel compare with.
COptionCSComponent::COptionCSComponent() : language_at_open_(CurrentLanguage()) {}

COptionCSComponent::~COptionCSComponent() { select_cursor_.Finalize(); }

// Returning false leaves the up and down movement to UpdateCommon.
bool COptionCSComponent::HookDirection(int32_t, int32_t* moved) {
  *moved = 0;
  return false;
}

bool COptionCSComponent::HookButtons(const input::CPadSnapshot&, int32_t* out) {
  *out = 0;
  return false;
}

void COptionCSComponent::OnCursorMoved(int32_t) {}

void COptionCSComponent::PlaySe(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

void COptionCSComponent::MarkSaveDirty() { save::sysdata::MarkSavePending(); }

// ---- items ----

void COptionCSComponent::CreateItems(int32_t n) {
  // Fresh items replace the old ones; a negative count gives an empty list.
  items_.assign(static_cast<size_t>(std::max(n, 0)), OptionItem{});
  cursor_ = 0;
  // AddChoice can only raise this, so it has to start from 0 with each new list.
  widest_choice_ = 0;
  has_confirm_ = false;
}

OptionItem* COptionCSComponent::Item(int32_t i) {
  return i >= 0 && i < ItemCount() ? &items_[static_cast<size_t>(i)] : nullptr;
}

const OptionItem* COptionCSComponent::Item(int32_t i) const {
  return i >= 0 && i < ItemCount() ? &items_[static_cast<size_t>(i)] : nullptr;
}

void COptionCSComponent::SetItemText(int32_t i, const char* label, const char* help) {
  OptionItem* item = Item(i);
  if (item == nullptr) return;
  item->label = label != nullptr ? label : "";
  item->second_label.clear();
  item->help = help != nullptr ? help : "";
  const char* confirm = OptionText(2, 0);
  if (confirm != nullptr && item->label == confirm) has_confirm_ = true;
}

void COptionCSComponent::AddChoice(int32_t i, const char* text, int32_t value) {
  OptionItem* item = Item(i);
  if (item == nullptr) return;
  item->choice_texts.emplace_back(text != nullptr ? text : "");
  item->choice_values.push_back(value);
  // Half the width, because values are centred on x 960. A widest text of 100 gives 50, which puts
  // the arrows at 870 and 1018, each 8 pixels clear of the text.
  widest_choice_ = std::max(widest_choice_, TextWidth(item->choice_texts.back()) / 2);
}

void COptionCSComponent::SetItemPosition(int32_t i, int32_t y) {
  if (OptionItem* item = Item(i)) {
    item->x = 0;
    item->y = y;
  }
}

void COptionCSComponent::BuildItem(int32_t i, int32_t label_row, int32_t choices, int32_t help, int32_t y) {
  SetItemText(i, OptionText(label_row, 0), OptionHelp(help));
  // Cell 0 of the row is the label, so choice 0 comes from cell 1.
  for (int32_t c = 1; c <= choices; ++c) {
    const char* text = OptionText(label_row, c);
    // A missing choice text still counts: the value range is the page's.
    AddChoice(i, text != nullptr ? text : "?", 0);
  }
  SetItemPosition(i, y);
}

// An index out of range reads as 0, which looks the same as the first choice.
int32_t COptionCSComponent::Choice(int32_t i) const {
  const OptionItem* item = Item(i);
  return item != nullptr ? item->choice : 0;
}

void COptionCSComponent::SetChoice(int32_t i, int32_t choice) {
  OptionItem* item = Item(i);
  if (item == nullptr) return;
  const int32_t n = static_cast<int32_t>(item->choice_texts.size());
  // The choices must be added first: while the list is empty any value becomes 0. With 5 choices,
  // 7 becomes 4 and -1 becomes 0.
  item->choice = n == 0 ? 0 : std::clamp(choice, 0, n - 1);
}

int32_t COptionCSComponent::ChoiceCount(int32_t i) const {
  const OptionItem* item = Item(i);
  return item != nullptr ? static_cast<int32_t>(item->choice_texts.size()) : 0;
}

bool COptionCSComponent::IsDisabled(int32_t i) const {
  const OptionItem* item = Item(i);
  return item != nullptr && item->disabled;
}

void COptionCSComponent::SetDisabled(int32_t i, bool disabled) {
  if (OptionItem* item = Item(i)) item->disabled = disabled;
}

int32_t COptionCSComponent::FindItemByLabel(int32_t row) const {
  const char* label = OptionText(row, 0);
  if (label == nullptr) return -1;
  for (int32_t i = 0; i < ItemCount(); ++i)
    if (items_[static_cast<size_t>(i)].label == label) return i;
  return -1;
}

void COptionCSComponent::SetCursor(int32_t i) {
  if (i >= 0 && i < ItemCount()) cursor_ = i;
}

// ---- the window ----

void COptionCSComponent::SetTitles(const char* title, const char* subtitle) {
  title_ = title != nullptr ? title : "";
  subtitle_ = subtitle != nullptr ? subtitle : "";
}

void COptionCSComponent::SetTextures(gfx::DxTexHandle window_parts, gfx::DxTexHandle glyph,
                                     gfx::DxTexHandle title_sheet) {
  window_parts_ = window_parts;
  glyph_ = glyph;
  title_sheet_ = title_sheet;
  select_cursor_.SetKind(kCursorKind);
}

void COptionCSComponent::ResetZoomKind(int32_t frames, int32_t input_mode) {
  start_scale_ = 0.0f;
  end_scale_ = 1.0f;
  // With no frames StepZoom has nothing to run, so the scale must already be at its end here.
  scale_ = frames > 0 ? 0.0f : 1.0f;
  zoom_frame_ = 0;
  zoom_frames_ = std::max(frames, 0);
  closing_ = false;
  applied_ = false;
  input_mode_ = input_mode;
}

// Starts from full size whatever the scale was. applied_ is left alone, so the host can still ask
// IsApplied after the page has closed.
void COptionCSComponent::ResetZoom() {
  start_scale_ = 1.0f;
  end_scale_ = 0.0f;
  scale_ = 1.0f;
  zoom_frame_ = 0;
  zoom_frames_ = kCloseFrames;
  closing_ = true;
  input_mode_ = 3;
}

// ---- the common frame ----

int32_t COptionCSComponent::UpdateCommon() {
  ++frame_counter_;
  input::CPadSnapshot snap;
  if (input_mode_ == 0) {
    snap.ReadPlayerPad(active_player_, input::CurrentInputLockLevel());
  } else {
    snap.ReadAllPads();
  }
  // A closing page stays deaf even once its zoom is over. An opening of 4 frames lets input in on
  // the fifth call, since the step comes at the end.
  if (zoom_frame_ >= zoom_frames_ && !closing_) {
    const int32_t dir = input::DirByte(snap.dir, 1);
    int32_t moved = 0;
    bool cursor_moved = false;
    // A hook that returns true keeps the list cursor still, even when it reports no move.
    if (HookDirection(dir, &moved)) {
      cursor_moved = moved == 1;
    } else if (!items_.empty() && (dir == kDirUp || dir == kDirDown)) {
      const int32_t n = ItemCount();
      // Adding n before the remainder keeps it from going negative: with 5 items, up from 0 gives
      // 4 and down from 4 gives 0.
      cursor_ = dir == kDirUp ? (cursor_ + n - 1) % n : (cursor_ + 1) % n;
      cursor_moved = true;
    }
    if (cursor_moved) {
      OnCursorMoved(dir);
      PlaySe(kSeCursor);
    }
    if (OptionItem* item = Item(cursor_); item != nullptr && !item->choice_texts.empty() && !item->disabled) {
      const int32_t last = static_cast<int32_t>(item->choice_texts.size()) - 1;
      // The ends do not wrap and make no sound.
      if (dir == kDirLeft && item->choice > 0) {
        --item->choice;
        PlaySe(kSeCursor);
        MarkSaveDirty();
      } else if (dir == kDirRight && item->choice < last) {
        ++item->choice;
        PlaySe(kSeCursor);
        MarkSaveDirty();
      }
    }
    int32_t out = 0;
    // An out of 0 falls through to the common buttons below, whatever the hook returned.
    if (HookButtons(snap, &out)) {
      if (out == 1) {
        PlaySe(kSeDecide);
        return kPageClose;
      }
      if (out == 2) {
        PlaySe(kSeCancel);
        return kPageClose;
      }
    }
    const OptionItem* item = Item(cursor_);
    if (snap.IsDecidePushed(1) && item != nullptr && !item->disabled) {
      const char* defaults = OptionText(0, 0);
      const char* back = OptionText(1, 0);
      const char* confirm = OptionText(2, 0);
      // Actions are recognised by their label text, not by position, so a page gets them wherever
      // it places text rows 0, 1 and 2.
      if (defaults != nullptr && item->label == defaults) {
        SetDefaults();
        MarkSaveDirty();
        PlaySe(kSeDecide);
      }
      if (back != nullptr && item->label == back) {
        PlaySe(kSeDecide);
        return CurrentLanguage() == language_at_open_ ? kPageClose : kPageLeaveOptions;
      }
      if (confirm != nullptr && item->label == confirm && has_confirm_) {
        PlaySe(kSeDecide);
        applied_ = true;
        return kPageClose;
      }
    }
    if (snap.IsCancelPushed(1)) {
      // The same language test as for back, so neither way out can skip kPageLeaveOptions after a
      // change.
      if (CurrentLanguage() != language_at_open_) {
        PlaySe(kSeDecide);
        return kPageLeaveOptions;
      }
      PlaySe(kSeCancel);
      return kPageClose;
    }
    // The start button takes a page with a confirm item through it.
    if (has_confirm_ && snap.TestButtons(1u << input::kPadStart, 1)) {
      PlaySe(kSeDecide);
      // Confirm and back both return kPageClose; applied_ is what tells them apart.
      applied_ = true;
      return kPageClose;
    }
  }
  StepZoom();
  select_cursor_.Update();
  return kPageStay;
}

void COptionCSComponent::StepZoom() {
  if (zoom_frame_ < zoom_frames_) {
    ++zoom_frame_;
    // Linear in the frame count: a close over 4 frames passes 0.75, 0.5, 0.25 and 0.
    scale_ = start_scale_ + static_cast<float>(zoom_frame_) / static_cast<float>(zoom_frames_) *
                                (end_scale_ - start_scale_);
  }
}

int32_t COptionCSComponent::ZoomAlpha() const {
  const int32_t a = static_cast<int32_t>(ZoomFraction() * 255.0f);
  return closing_ ? 255 - a : a;
}

// ---- drawing ----

void COptionCSComponent::DrawCommon() {
  // The window grows from the screen's middle: height 384 at scale 0.5 gives 192, with the top at
  // 264.
  const int32_t hs = static_cast<int32_t>(static_cast<float>(height_) * scale_);
  const int32_t top = kCentreY - hs / 2;
  const int32_t p = priority_;
  // Only the frame waits until the window has opened past its bars; the
  // words ride the zoom as soon as the window has any height (at none they
  // would all stand on one line).
  if (hs > 80) DrawWindowFrame(kWidth, hs, kCentreX - kWidth / 2, top, top + hs);
  if (hs > 0) {
    // The title plate: our title sheets carry no page names, so the page's
    // title is written on a plate of its own.
    if (!title_.empty()) {
      const int32_t w = std::max(256, TextWidth(title_) + 48);
      gfx::DrawColorQuad(nullptr, kCentreX - w / 2, top + 16, w, 32, 0xF0304060u, 0xF0304060u, 0xF0203050u,
                         0xF0203050u, p, 1);
      Text(kCentreX - TextWidth(title_) / 2, top + 20, title_, kWhite, p + 1);
    }
    for (int32_t i = 0; i < ItemCount(); ++i) {
      const OptionItem& item = items_[static_cast<size_t>(i)];
      // Item y counts from 88 pixels below the window's top and shrinks towards the centre. With y
      // 32 in a window of 384, the row stands at 288 when open and at 324 at scale 0.5.
      const int32_t y = static_cast<int32_t>(static_cast<float>(item.y + 88 - height_ / 2) * scale_) + kCentreY;
      const uint32_t colour = item.disabled ? kOptionDisabledColour : kWhite;
      Text(item.x + 240, y, item.label, colour, p + 1);
      if (!item.second_label.empty())
        Text(item.x + 240 + TextWidth(item.label) + 8, y + 8, item.second_label, colour, p + 1);
      DrawItemValue(y, i, p + 1, scale_, item.disabled);
    }
    if (const OptionItem* item = Item(cursor_); item != nullptr && !item->help.empty()) {
      Text(190, kCentreY + hs / 2 - 52, item->help, kWhite, p + 1);
    }
  }
  if (const OptionItem* item = Item(cursor_)) {
    select_cursor_.visible = 1;
    select_cursor_.priority = p;
    select_cursor_.alpha = 127 + static_cast<int32_t>(128.0f * scale_);
    select_cursor_.x = kWidth / 2 + item->x;
    // Slides between the centre and the row: y 32 in a window of 384 ends at 296, 8 pixels below
    // the label's y, and passes 328 at scale 0.5.
    select_cursor_.y = static_cast<int32_t>(static_cast<float>(kCentreY + item->y - height_ / 2 + 96) * scale_ +
                                            (1.0f - scale_) * static_cast<float>(kCentreY));
    select_cursor_.SyncAnimations();
    select_cursor_.Render();
  }
  const float t = zoom_frames_ > 0 ? static_cast<float>(zoom_frame_) / static_cast<float>(zoom_frames_) : 1.0f;
  int32_t alpha = static_cast<int32_t>(t * 255.0f * 0.5f);
  if (closing_) alpha = 127 - alpha;
  if (alpha > 0) {
    const uint32_t dim = static_cast<uint32_t>(alpha) << 24;
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, dim, dim, dim, dim, p - 2, 1);
  }
}

void COptionCSComponent::DrawItemValue(int32_t y, int32_t i, int32_t priority, float scale, bool disabled) {
  const OptionItem* item = Item(i);
  if (item == nullptr || item->choice_texts.empty()) return;
  // Item hands out the fields for writing, so the choice is clamped again before it indexes.
  const std::string& text = item->choice_texts[static_cast<size_t>(std::clamp<int32_t>(
      item->choice, 0, static_cast<int32_t>(item->choice_texts.size()) - 1))];
  const uint32_t colour = disabled ? kOptionDisabledColour : GetItemColor(i, item->choice, kWhite);
  Text(960 - TextWidth(text) / 2, y, text, colour, priority);
  if (window_parts_ == nullptr) return;
  const uint32_t arrow = disabled ? kOptionDisabledColour : kWhite;
  const int32_t h = static_cast<int32_t>(scale * 32.0f);
  // No arrow where the value cannot go further, matching the ends in UpdateCommon; a single choice
  // shows none.
  if (item->choice != 0)
    gfx::DrawTexQuad(nullptr, window_parts_, 920 - widest_choice_, y - 7, 32, h, 480, 448, 32, 32, arrow, 0, priority, 1);
  if (item->choice != static_cast<int32_t>(item->choice_texts.size()) - 1)
    gfx::DrawTexQuad(nullptr, window_parts_, 968 + widest_choice_, y - 7, 32, h, 512, 448, 32, 32, arrow, 0, priority, 1);
}

void COptionCSComponent::DrawWindowFrame(int32_t w, int32_t hs, int32_t x0, int32_t t, int32_t b) {
  if (window_parts_ == nullptr) return;
  const int32_t p = priority_;
  gfx::DrawTexQuad(nullptr, window_parts_, x0, t, w, 64, 0, 0, 1024, 64, kWhite, 0, p, 1);
  // The body fills what the 64-pixel bars leave: 256 for a height of 384. The lower bar is drawn
  // 74 tall from b - 64, so it ends at b + 10, where the last strip begins.
  gfx::DrawTexQuad(nullptr, window_parts_, x0, t + 64, w, hs - 128, 0, 64, 1024, 32, kWhite, 0, p, 1);
  gfx::DrawTexQuad(nullptr, window_parts_, x0, b - 64, w, 74, 0, 96, 1024, 32, kWhite, 0, p, 1);
  gfx::DrawTexQuad(nullptr, window_parts_, 64, b - 59, 112, 64, 544, 448, 112, 64, kWhite, 0, p + 1, 1);
  gfx::DrawTexQuad(nullptr, window_parts_, x0, b + 10, w, 8, 0, 128, 1024, 8, kWhite, 0, p, 1);
}

void COptionCSComponent::DrawGuide(int32_t row) {
  const char* text = OptionText(row, 0);
  if (text != nullptr) scene::DrawGuideLine(kCentreX, 688, 2, text, kWhite, priority_ + 1, frame_counter_);
}

}  // namespace options
