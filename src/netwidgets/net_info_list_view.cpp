/*
 * Turns a battle activity record into label and value lines, keeps them drawn in a texture and
 * shows a scrolled window of it. On each frame with a battle to show, Draw reads the lines afresh,
 * compares them with its copy of what the texture holds, refills the texture on a difference, and
 * lays the window down at the offset HandleScroll last left. QueueTheseLines draws the text for
 * both the texture and a caller's own list, borrowing the text engine's state and putting it back.
 * Until Open hands over a record, Draw shows nothing.
 */
#include "netwidgets/net_info_list_view.h"

#include <algorithm>

#include "gfx/draw_list.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_style.h"
#include "scene/glyph_draw.h"
#include "scene/scene_step.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace netwidgets {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint8_t kDirDown = 2, kDirUp = 8;
// The line under each row: a piece of the framed-window sheet, stretched.
constexpr int32_t kSepX = 384, kSepY = 440, kSepW = 272, kSepH = 8;
// With x at 0 the strip runs from -45 to 655, past both edges of the 600 pixel window, so neither
// of its ends is seen. Down the row it covers pixels 26 to 34 of the 40.
constexpr int32_t kSepDrawX = -45, kSepDrawW = 700, kSepBelow = 26;
// The marks' line stands a little higher: its glyphs are taller.
constexpr int32_t kMarksLine = 2, kMarksRaise = 8;
constexpr int32_t kValueRight = 595, kLabelX = 5;
constexpr int32_t kBarX = 986, kBarTop = 205, kBarLength = 350;
constexpr int32_t kGlyphX = 964, kGlyphUp = 168, kGlyphDown = 570;

// The record holds no battle yet while its first date is empty.
bool NoBattleYet(const BattleActivityRecord& r) { return r.counters[0].slots[0] == 0; }

}  // namespace

// Clearing built_ makes the next Draw fill the new texture even if the lines read the same as
// before. The label mode is kept as a pointer and read again whenever the lines are, so it must
// stay alive until Release or the next Open.
void CInfoListView::Open(std::shared_ptr<const BattleActivityRecord> record, const int32_t* label_mode) {
  record_ = nullptr;
  label_mode_ = nullptr;
  built_ = false;
  built_lines_.clear();
  texture_.CreateTexture(kTextureWidth, kTextureHeight);
  record_ = std::move(record);
  label_mode_ = label_mode;
}

void CInfoListView::Release() {
  record_ = nullptr;
  label_mode_ = nullptr;
  built_ = false;
  built_lines_.clear();
  texture_.Release();
}

void CInfoListView::HandleScroll(const scene::MenuInput& input, bool top_pushed, bool end_pushed) {
  const int32_t before = scroll_;
  const uint8_t held = input.all.direction;
  // The direction is compared whole, so a diagonal does not scroll. The range of 770 is no
  // multiple of 8: from 10, 96 steps down reach -758 and the clamp cuts the next one to 2 pixels,
  // ending at -760.
  if (held == kDirDown) scroll_ = std::max(kBottom, scroll_ - kStep);
  if (held == kDirUp) scroll_ = std::min(kTop, scroll_ + kStep);
  // A hold sounds on the frames its direction repeats, not on every frame
  // it moves.
  const bool due = scroll_ != before && input.all.entered != 0 && input.all.entered == held;
  bool sound = due;
  // When both jumps are pushed the top one wins, and the end jump is ignored even if the list
  // already stands at the top.
  if (top_pushed) {
    if (scroll_ < kTop) {
      scroll_ = kTop;
      sound = true;
    }
  } else if (end_pushed && scroll_ > kBottom) {
    scroll_ = kBottom;
    sound = true;
  }
  if (sound && parts_.sounds != nullptr) parts_.sounds->PlayNormal(kSeCursor);
}

std::vector<std::pair<std::string, std::string>> InfoListLines(const BattleActivityRecord* record,
                                                               const BattleActivityTable* table,
                                                               BattleActivitySource* source,
                                                               const int32_t* label_mode) {
  std::vector<std::pair<std::string, std::string>> lines;
  if (record == nullptr || NoBattleYet(*record) || table == nullptr || source == nullptr) return lines;
  BattleActivityText values(record, *source);
  for (int32_t i = 0; i < table->Rows() && i < kBattleActivityItems; ++i) {
    const BattleActivityLine* row = table->Line(i);
    if (row == nullptr) break;
    const bool second_label = i == kMarksLine && label_mode != nullptr && *label_mode == 2;
    std::string value;
    // A value that cannot be built leaves its row with the label alone. The row is not dropped,
    // because the drawing code knows the marks' line by its index.
    if (!values.Build(i, &value)) value.clear();
    lines.emplace_back(second_label ? row->extra : row->label, std::move(value));
  }
  return lines;
}

void CInfoListView::QueueLines(gfx::CDrawList* into, int32_t x, int32_t y, int32_t layer) const {
  QueueTheseLines(Lines(), into, x, y, layer);
}

void CInfoListView::QueueTheseLines(const std::vector<std::pair<std::string, std::string>>& lines,
                                    gfx::CDrawList* into, int32_t x, int32_t y, int32_t layer) const {
  if (parts_.text == nullptr) return;
  NetworkText& text = *parts_.text;
  const gfx::DxTexHandle sheet = scene::GetSysSheet(scene::kSysSheetWindowB);
  // The engine belongs to the caller, so both of its lists are put back after each row; otherwise
  // text drawn later would land in this list.
  gfx::CDrawList* const saved_list = text.State().drawList;
  gfx::CDrawList* const saved_numbers = text.State().numberDrawList;
  int32_t line_y = y + kFirstLine;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t k = static_cast<int32_t>(i);
    CNetworkTextStyle style;
    style.SetSmall(text);
    style.Apply(text);
    text.State().drawList = into;
    text.State().numberDrawList = into;
    if (!lines[i].first.empty()) text.DrawNetworkText(x + kLabelX, line_y, lines[i].first.c_str(), layer);
    if (!lines[i].second.empty()) {
      // For example, with y at 0 the marks' row has its label at 5 + 2 * 40 = 85 and its value at
      // 77.
      const bool marks = k == kMarksLine;
      const bool was_glyphs = text.State().numberGlyphMode;
      const uint8_t was_align = text.State().numberAlignment;
      if (marks) text.State().numberGlyphMode = true;
      text.SetNumberAlignment(kAlignRight);
      text.DrawNumberTextAt(x + kValueRight, marks ? line_y - kMarksRaise : line_y, lines[i].second.c_str(), layer);
      text.State().numberAlignment = was_align;
      text.State().numberGlyphMode = was_glyphs;
    }
    style.RestoreAndClear(text);
    text.State().drawList = saved_list;
    text.State().numberDrawList = saved_numbers;
    // Only the thirtieth row goes without a strip; a shorter list has one under its last row too.
    if (k != kBattleActivityItems - 1 && sheet != nullptr)
      gfx::DrawTexQuad(into, sheet, x + kSepDrawX, line_y + kSepBelow, kSepDrawW, kSepH, kSepX, kSepY, kSepW, kSepH,
                       kWhite, 0, layer, 0);
    line_y += kLinePitch;
  }
}

// If drawing cannot begin, built_ and built_lines_ stay as they were, so the next Draw finds the
// same difference and tries again.
void CInfoListView::BuildTexture(std::vector<std::pair<std::string, std::string>> lines) {
  gfx::CDrawList* list = texture_.BeginDraw();
  if (list == nullptr) return;
  // Into the texture the lines' own alpha gathers, so that the texture
  // laid on later (its colour already carrying that alpha) shows what the
  // lines drawn straight onto the screen would.
  const uint8_t blend = gfx::SetDrawBlendMode(gfx::kBlendIntoLayer);
  // The lines the frame read are the ones queued: they are not read again.
  QueueTheseLines(lines, list, 0, 0, 0);
  gfx::SetDrawBlendMode(blend);
  texture_.EndDraw();
  built_lines_ = std::move(lines);
  built_ = true;
  ++builds_;
}

void CInfoListView::Draw(int32_t x, int32_t y, int32_t bar_y, int32_t layer) {
  if (record_ == nullptr) return;
  if (NoBattleYet(*record_)) {
    if (parts_.text == nullptr || parts_.empty_text.empty()) return;
    CNetworkTextStyle style;
    style.SetDefault(*parts_.text);
    style.Apply(*parts_.text);
    // This text stands at a fixed place on the screen, whatever x and y the window was given.
    parts_.text->DrawNetTextCentered(640, 360, parts_.empty_text.c_str(), layer);
    style.RestoreAndClear(*parts_.text);
    return;
  }
  // The texture is drawn again only for lines that read differently from
  // what it holds.
  std::vector<std::pair<std::string, std::string>> lines = Lines();
  if (!built_ || lines != built_lines_) BuildTexture(std::move(lines));
  const uint8_t blend = gfx::SetDrawBlendMode(gfx::kBlendLayerOver);
  // The offset into the texture is the scroll negated: -760 shows texture rows 760 to 1190, while
  // the top position 10 starts at -10, leaving a 10 pixel margin above the texture.
  texture_.DrawQuadAlpha(x, y, kWindowWidth, kWindowHeight, 0, -scroll_, kWindowWidth, kWindowHeight, layer, 255);
  gfx::SetDrawBlendMode(blend);
  // The bar's position runs from 0 at the top to 770 at the bottom, which is exactly the 1200 of
  // content less the 430 of window. The pulse counter advances once per call.
  scene::DrawScrollBar(kBarX, bar_y + kBarTop, kTop - scroll_, kWindowHeight, kContentHeight, kBarLength, 255,
                       pulse_++, layer);
  const gfx::DxTexHandle glyphs = scene::GetGuideIconTexture();
  scene::DrawGlyphTextAligned(kGlyphX, bar_y + kGlyphUp, "%R1%", glyphs, kWhite, layer + 1, false, 100, 100, 0);
  scene::DrawGlyphTextAligned(kGlyphX, bar_y + kGlyphDown, "%R2%", glyphs, kWhite, layer + 1, false, 100, 100, 0);
}

}  // namespace netwidgets
