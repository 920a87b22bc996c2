/*
 * Lays player rows of one of three kinds into an off-screen texture and shows a scrolled window of
 * it; a second class draws one name row at a time as a picker. Setting a source prepares an empty
 * list and binds the rows by pointer, so the source must stay alive while it is bound. Draw
 * renders the rows once and then only lays the texture down at the scroll offset, so scrolling
 * redraws no text. Column positions come from measured text widths, which is why measuring and
 * drawing must use the same strings, limits and style.
 */
#include "netwidgets/net_player_info_list.h"

#include <algorithm>
#include <cstdio>

#include "gfx/draw_list.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_style.h"
#include "netwidgets/net_value_text.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_step.h"
#include "scene/sys_window.h"

namespace netwidgets {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint8_t kDirDown = 2, kDirUp = 8;
constexpr int32_t kFace = 48;
constexpr int32_t kNameColumn = 250, kNameGap = 10;
constexpr int32_t kCountGap = 40, kLabelGap = 8;
constexpr const char* kPairSeparator = " / ";

std::string Grouped(NetworkText& text, int64_t v) {
  char plain[32], grouped[48];
  std::snprintf(plain, sizeof plain, "%lld", static_cast<long long>(v));
  text.FormatGroupedNumber(grouped, sizeof grouped, plain);
  return grouped;
}

// Takes the total before the part. The '%' it adds has to be measured and drawn under a
// TypedTextScope, as Width and Text do.
std::string Rate(uint32_t total, uint32_t part) {
  char s[16];
  FormatPercent(s, sizeof s, total, part);
  return std::string(s) + "%";
}

std::string Padded(int32_t v) {
  char s[32];
  FormatPaddedCount(s, sizeof s, v);
  return s;
}

}  // namespace

// Each entry keeps one sprite for the list's lifetime. Without a face source the sprites stay null
// and the rows are drawn without faces.
CPlayerInfoList::CPlayerInfoList(const PlayerInfoListParts& parts) : parts_(parts) {
  if (parts_.faces != nullptr)
    for (Entry& e : entries_) e.sprite = std::make_unique<CNetworkCharaSprite>(*parts_.faces, parts_.part_lists);
}

CPlayerInfoList::~CPlayerInfoList() { Clear(); }

// A character of -1 marks an entry without a face; the sprites are emptied but kept for the next
// rows.
void CPlayerInfoList::ClearEntries() {
  for (Entry& e : entries_) {
    e.chara = -1;
    if (e.sprite != nullptr) e.sprite->Clear();
  }
}

// Forgets the sources without freeing them, since the list does not own them. The scroll position
// is not reset here; UpdateScroll clamps it to whatever rows come next.
void CPlayerInfoList::Clear() {
  ClearEntries();
  kind_ = kRecordRows;
  visible_ = 0;
  rendered_ = false;
  count_ = 0;
  records_ = nullptr;
  counts_ = nullptr;
  names_ = nullptr;
  row_height_ = kRowHeight;
  texture_.Release();
}

void CPlayerInfoList::Prepare(int32_t kind, int32_t visible) {
  // Clearing must come first, as it resets the kind and visible height and releases the texture,
  // all set up just below.
  Clear();
  visible_ = visible;
  kind_ = kind;
  texture_.CreateTexture(kTextureWidth, kTextureHeight);
  row_height_ = kRowHeight;
}

// Copies only each row's character into the entries; everything else is read from the source as
// the rows are queued. Rows past kPlayerInfoRows are left out, and an unusable source leaves the
// earlier entries and count in place.
template <typename Row>
void CPlayerInfoList::Bind(const PlayerInfoRowSource<Row>* source) {
  if (source == nullptr || !source->valid) return;
  count_ = 0;
  for (int32_t i = 0; i < std::min(source->count, kPlayerInfoRows); ++i) {
    Entry& e = entries_[static_cast<size_t>(i)];
    e.chara = source->rows[static_cast<size_t>(i)].chara;
    if (e.sprite != nullptr) e.sprite->Clear();
    ++count_;
  }
}

// An unusable source changes nothing, so after a fresh Prepare the list still has no source and
// queues no rows.
void CPlayerInfoList::RebindRecordRows(const PlayerInfoRecordRows* source) {
  if (source == nullptr || !source->valid) return;
  Bind(source);
  records_ = source;
}

void CPlayerInfoList::RebindNameRows(const PlayerInfoNameRows* source) {
  if (source == nullptr || !source->valid) return;
  Bind(source);
  names_ = source;
}

void CPlayerInfoList::RebindCountRows(const PlayerInfoCountRows* source) {
  // A count source is kept even while it lists nothing: the list then says
  // it is empty.
  counts_ = source;
  // With no rows the count keeps the 0 that Prepare left, and together with the non-null source
  // that is what makes Draw show the empty text.
  if (source != nullptr && source->count != 0) Bind(source);
}

void CPlayerInfoList::SetRecordRows(const PlayerInfoRecordRows* source) {
  Prepare(kRecordRows, kRecordHeight);
  RebindRecordRows(source);
}

void CPlayerInfoList::SetCountRows(const PlayerInfoCountRows* source) {
  Prepare(kCountRows, kCountHeight);
  RebindCountRows(source);
}

void CPlayerInfoList::SetNameRows(const PlayerInfoNameRows* source) {
  Prepare(kNameRows, kNameHeight);
  RebindNameRows(source);
}

// Only the source matching the current kind counts. QueueRows relies on this before the row
// functions read through that pointer.
bool CPlayerInfoList::HasSource() const {
  switch (kind_) {
    case kRecordRows: return records_ != nullptr;
    case kCountRows: return counts_ != nullptr;
    case kNameRows: return names_ != nullptr;
    default: return false;
  }
}

// The scroll is 0 at the top and goes negative further down. With content 1000 high, the first-row
// offset included, and 400 visible, it runs from 0 to -600.
void CPlayerInfoList::UpdateScroll(const scene::MenuInput& input) {
  const int32_t before = scroll_;
  const uint8_t d = input.all.direction;
  if (count_ * row_height_ > visible_) {
    if (d == kDirDown) scroll_ -= kStep;
    if (d == kDirUp) scroll_ += kStep;
  }
  // The order of the two limits matters for a short list: content 300 high in a window of 400
  // gives a lower limit of 100, which the second line brings back to 0.
  scroll_ = std::max(scroll_, visible_ - (count_ * row_height_ + kFirstRow));
  scroll_ = std::min(scroll_, 0);
  // A hold sounds on the frames its direction repeats, not on every frame
  // it moves.
  if (scroll_ != before && d != 0 && input.all.entered == d && parts_.sounds != nullptr)
    parts_.sounds->PlayNormal(kSeCursor);
}

// Measures in the small style that Text uses, then takes the style off again. An empty string or a
// missing text service measures 0.
int32_t CPlayerInfoList::Width(const std::string& s) {
  if (parts_.text == nullptr || s.empty()) return 0;
  NetworkText& text = *parts_.text;
  CNetworkTextStyle style;
  style.SetSmall(text);
  style.Apply(text);
  const TypedTextScope raw(text);
  const int32_t w = text.GetNetworkTextWidth(s.c_str());
  style.RestoreAndClear(text);
  return w;
}

// Grey wins over highlight when both are asked for, and an alignment other than centre or right
// draws from the left.
void CPlayerInfoList::Text(gfx::CDrawList* into, int32_t x, int32_t y, const std::string& s, int32_t align, bool grey,
                           bool highlight) {
  if (parts_.text == nullptr || s.empty()) return;
  NetworkText& text = *parts_.text;
  CNetworkTextStyle style;
  if (grey) {
    style.SetSmallGrey(text);
  } else if (highlight) {
    style.SetSmallHighlight(text);
  } else {
    style.SetSmall(text);
  }
  style.Apply(text);
  // The text state is shared, so its draw list is swapped only for this call; left in place, later
  // text from elsewhere would go into the rows' list.
  gfx::CDrawList* const saved = text.State().drawList;
  text.State().drawList = into;
  {
    // Names and numbers alike: a rate's '%' is no tag.
    const TypedTextScope raw(text);
    if (align == kAlignCentre) {
      text.DrawNetTextCentered(x, y, s.c_str(), queue_layer_);
    } else if (align == kAlignRight) {
      text.DrawNetTextRightAligned(x, y, s.c_str(), queue_layer_);
    } else {
      text.DrawNetworkText(x, y, s.c_str(), queue_layer_);
    }
  }
  text.State().drawList = saved;
  style.RestoreAndClear(text);
}

void CPlayerInfoList::DrawFace(gfx::CDrawList* into, int32_t i, const NetColorSelection& member, int32_t x,
                               int32_t y, int32_t pattern) {
  Entry& e = entries_[static_cast<size_t>(i)];
  // An entry without a character is skipped, so its row keeps its text but shows no face.
  if (e.sprite == nullptr || e.chara < 0) return;
  e.sprite->SetChara(e.chara, member);
  e.sprite->Draw(x, y, pattern, kWhite, queue_layer_, into);
}

// A row with a pair counts value, separator and second value; a row without one counts its value
// alone. The clamp must match the one in QueueRecordRow, or the shared right edge would not fit
// the text drawn.
int32_t CPlayerInfoList::GetWidestValuePair() {
  if (records_ == nullptr || parts_.text == nullptr) return 0;
  int32_t widest = 0;
  for (int32_t i = 0; i < std::min(records_->count, kPlayerInfoRows); ++i) {
    const PlayerInfoRecordRow& r = records_->rows[static_cast<size_t>(i)];
    int32_t w = Width(Grouped(*parts_.text, std::clamp(r.value, 0, 99999999)));
    if (r.show_pair) w += Width(Padded(r.second_value)) + Width(kPairSeparator);
    widest = std::max(widest, w);
  }
  return widest;
}

void CPlayerInfoList::QueueRecordRow(gfx::CDrawList* into, int32_t i, int32_t x, int32_t t) {
  const PlayerInfoRecordRow& r = records_->rows[static_cast<size_t>(i)];
  // The text starts 9 above the row's middle: in a row 48 high that is t + 15.
  const int32_t c = t + row_height_ / 2 - 9;
  DrawFace(into, i, r.member, x + 5, t, 0);
  // Every row's pair ends at the widest pair's edge, shown or not.
  const int32_t edge = x + 105 + GetWidestValuePair();
  const std::string value = Grouped(*parts_.text, std::clamp(r.value, 0, 99999999));
  // Placed from the right edge leftwards. With the edge at 225, a second value 30 wide and a
  // separator 20 wide, the second value ends at 225, the separator starts at 175 and the value
  // ends at 175. Only the separator and second value can turn grey.
  if (r.show_pair) {
    const std::string second = Padded(r.second_value);
    const int32_t sep_x = edge - Width(second) - Width(kPairSeparator);
    Text(into, edge, c, second, kAlignRight, r.grey, false);
    Text(into, sep_x, c, kPairSeparator, kAlignLeft, r.grey, false);
    Text(into, sep_x, c, value, kAlignRight, false, false);
  } else {
    Text(into, edge, c, value, kAlignRight, false, false);
  }
  Text(into, x + 355, c, Grouped(*parts_.text, std::min<uint32_t>(r.count, 999999)), kAlignCentre, false, false);
  // Negative counts are raised to 0 before the cast, which would otherwise turn them into huge
  // unsigned numbers.
  Text(into, x + 525, c, Rate(static_cast<uint32_t>(std::max(0, r.rate_total)), static_cast<uint32_t>(std::max(0, r.rate_part))),
       kAlignCentre, false, false);
  Text(into, x + 695, c, std::to_string(std::min<uint32_t>(r.small_count, 999)), kAlignCentre, false, false);
}

// Uses two sets of widths: the widest contents found in the rows, which line up the right edges,
// and fixed widths for the largest number, which place the columns. The label array must hold
// three strings.
void CPlayerInfoList::QueueCountRow(gfx::CDrawList* into, int32_t i, int32_t x, int32_t t) {
  const PlayerInfoCountRow& r = counts_->rows[static_cast<size_t>(i)];
  const std::string* labels = parts_.count_labels;
  // The columns' contents end where the widest of all rows ends.
  int32_t a = 0, b = 0, rr = 0;
  for (int32_t k = 0; k < std::min(counts_->count, kPlayerInfoRows); ++k) {
    const PlayerInfoCountRow& o = counts_->rows[static_cast<size_t>(k)];
    a = std::max(a, Width(Grouped(*parts_.text, std::min<uint32_t>(o.first, 999999))) + kLabelGap + Width(labels[0]));
    b = std::max(b, Width(Grouped(*parts_.text, std::min<uint32_t>(o.second, 999999))) + kLabelGap + Width(labels[1]));
    rr = std::max(rr, Width(Rate(o.first, o.second)) + kLabelGap + Width(labels[2]));
  }
  // The row's own width is fixed, so every row stands in the same columns.
  const std::string most = Grouped(*parts_.text, 999999);
  const int32_t w0 = Width(most) + kLabelGap + Width(labels[0]);
  const int32_t w1 = Width(most) + kLabelGap + Width(labels[1]);
  const int32_t w2 = Width("100%") + kLabelGap + Width(labels[2]);
  // With column widths of 120, 130 and 100 the row is 48 + 40 + 120 + 40 + 130 + 40 + 100 = 518
  // wide. It then starts at x + 116, and its columns at x + 204, x + 364 and x + 534.
  const int32_t row_w = kFace + kCountGap + w0 + kCountGap + w1 + kCountGap + w2;
  const int32_t x0 = x + 375 - row_w / 2;
  const int32_t ty = t + 24 - 9;
  DrawFace(into, i, NetColorSelection{}, x0, t, 1);
  const int32_t col1 = x0 + kFace + kCountGap;
  const std::string first = Grouped(*parts_.text, std::min<uint32_t>(r.first, 999999));
  // Ends number and label together at col1 + a. With a at 100, a label 40 wide and a number 30
  // wide, the number starts 22 into the column, the label starts at 60 and ends at 100.
  const int32_t first_x = col1 + a - Width(labels[0]) - Width(first) - kLabelGap;
  Text(into, first_x, ty, first, kAlignLeft, false, false);
  Text(into, first_x + Width(first) + kLabelGap, ty, labels[0], kAlignLeft, false, false);
  const int32_t col2 = col1 + w0 + kCountGap;
  const std::string second = Grouped(*parts_.text, std::min<uint32_t>(r.second, 999999));
  const int32_t second_x = col2 + b - (Width(second) + kLabelGap + Width(labels[1]));
  Text(into, second_x, ty, second, kAlignLeft, false, false);
  Text(into, second_x + Width(second) + kLabelGap, ty, labels[1], kAlignLeft, false, false);
  const int32_t col3 = col2 + w1 + kCountGap;
  // The first count is the total and the second the part, in the same order as in the width pass
  // above.
  const std::string rate = Rate(r.first, r.second);
  const int32_t rate_x = col3 + rr - (Width(rate) + kLabelGap + Width(labels[2]));
  Text(into, rate_x, ty, rate, kAlignLeft, false, false);
  Text(into, rate_x + Width(rate) + kLabelGap, ty, labels[2], kAlignLeft, false, false);
}

// The last column is as wide as its header or the largest count, whichever is wider. Without a
// text service only the fixed parts remain, 48 + 10 + 250 = 308.
int32_t CPlayerInfoList::MeasureNameRow() {
  if (parts_.text == nullptr) return kFace + kNameGap + kNameColumn;
  const int32_t column = std::max(Width(parts_.name_header[1]), Width(Grouped(*parts_.text, 999999)));
  return kFace + kNameGap + kNameColumn + column;
}

void CPlayerInfoList::QueueNameRow(gfx::CDrawList* into, int32_t i, int32_t x, int32_t t, int32_t list_x) {
  const PlayerInfoNameRow& r = names_->rows[static_cast<size_t>(i)];
  // The x below is a texture position, so the list's screen x is taken off. For a row 400 wide in
  // a list at 265 it is 640 - 200 - 265 = 175, which lands at 440 on the screen, where
  // DrawNameHeader also starts.
  const int32_t w = MeasureNameRow();
  // Centred on the screen, wherever the list stands.
  const int32_t x0 = x + 640 - w / 2 - list_x;
  const int32_t mid = t + 26;
  DrawFace(into, i, r.member, x0, mid - 24, 0);
  // The name lookup may be unset; the name is then empty and Text draws nothing.
  const std::string name = parts_.names ? parts_.names(r.chara) : std::string();
  Text(into, x0 + kFace + kNameGap, mid - 9, name, kAlignLeft, false, false);
  const int32_t column = x0 + kFace + kNameGap + kNameColumn;
  // The count is centred under the middle of its header text, not in the column's full width.
  Text(into, column + Width(parts_.name_header[1]) / 2, mid - 9,
       Grouped(*parts_.text, std::min<uint32_t>(r.count, 999999)), kAlignCentre, false, false);
}

// Drawn apart from the row texture, so it stays put while the rows scroll. It uses the same row
// width as the rows, which keeps the headers over their columns.
void CPlayerInfoList::DrawNameHeader(int32_t y, int32_t layer) {
  if (parts_.text == nullptr) return;
  const int32_t x0 = 640 - MeasureNameRow() / 2;
  NetworkText& text = *parts_.text;
  CNetworkTextStyle style;
  style.SetSmallHighlight(text);
  style.Apply(text);
  text.DrawNetworkText(x0, y, parts_.name_header[0].c_str(), layer);
  text.DrawNetworkText(x0 + kFace + kNameGap + kNameColumn, y, parts_.name_header[1].c_str(), layer);
  style.RestoreAndClear(text);
}

void CPlayerInfoList::QueueRows(gfx::CDrawList* into, int32_t x, int32_t y, int32_t list_x, int32_t layer) {
  if (parts_.text == nullptr || !HasSource()) return;
  // The row functions take their layer from this member, so it is set only while the rows are
  // queued.
  queue_layer_ = layer;
  int32_t t = y + kFirstRow;
  // Every bound row is queued, even those outside the window, because later scrolling only moves
  // the window over the finished texture.
  for (int32_t i = 0; i < count_; ++i) {
    switch (kind_) {
      case kRecordRows: QueueRecordRow(into, i, x, t); break;
      case kCountRows: QueueCountRow(into, i, x, t); break;
      default: QueueNameRow(into, i, x, t, list_x); break;
    }
    t += row_height_;
  }
  queue_layer_ = 0;
}

void CPlayerInfoList::Draw(int32_t x, int32_t y, int32_t layer) {
  // If the texture cannot begin drawing, the flag stays false and the next Draw tries again.
  if (!rendered_) {
    if (gfx::CDrawList* list = texture_.BeginDraw()) {
      // Into the texture the rows' own alpha gathers, so that the texture
      // laid on later shows what the rows drawn straight would.
      const uint8_t blend = gfx::SetDrawBlendMode(gfx::kBlendIntoLayer);
      // Rows are laid out from the texture's own corner. The screen x is passed only for centring
      // the name rows, which therefore keep the x of this one rendering.
      QueueRows(list, 0, 0, x);
      if (count_ == 0 && HasSource() && parts_.text != nullptr && !parts_.empty_text.empty()) {
        NetworkText& text = *parts_.text;
        CNetworkTextStyle style;
        style.SetDefault(text);
        style.Apply(text);
        gfx::CDrawList* const saved = text.State().drawList;
        text.State().drawList = list;
        // Taking off the list's position puts the text at 640, 430 on the screen while the scroll
        // is 0: a list at 265, 200 draws it at 375, 230 in the texture.
        text.DrawNetTextCentered(640 - x, 430 - y, parts_.empty_text.c_str(), 0);
        text.State().drawList = saved;
        style.RestoreAndClear(text);
      }
      gfx::SetDrawBlendMode(blend);
      texture_.EndDraw();
      rendered_ = true;
      ++renders_;
    }
  }
  // The scroll is 0 or less once clamped, so its negative is the window's top in the texture: a
  // scroll of -120 shows the rows from 120 down.
  texture_.SetQuad(x, y, visible_, -scroll_, visible_, layer);
  const uint8_t blend = gfx::SetDrawBlendMode(gfx::kBlendLayerOver);
  texture_.DrawQuadAlpha(x, y, kWidth, visible_, 0, -scroll_, kWidth, visible_, layer, 255);
  gfx::SetDrawBlendMode(blend);
}

// ---- the picker

CPlayerInfoSpriteB::CPlayerInfoSpriteB(const PlayerInfoListParts& parts, std::vector<int32_t> order)
    : parts_(parts), order_(std::move(order)) {
  // One sprite is enough, since the picker draws a single row at a time and sets the character on
  // each draw.
  if (parts_.faces != nullptr) sprite_ = std::make_unique<CNetworkCharaSprite>(*parts_.faces, parts_.part_lists);
}

// The rows are kept by pointer and must outlive their use here; null is allowed and makes
// DrawEntry draw nothing.
void CPlayerInfoSpriteB::Bind(const PlayerInfoNameRows* rows) {
  if (sprite_ != nullptr) sprite_->Clear();
  rows_ = rows;
}

// Measures every character in the order list, not just the bound rows, so the picker's width does
// not depend on which row is shown.
int32_t CPlayerInfoSpriteB::GetWidestCharaNameWidth() {
  if (parts_.text == nullptr || !parts_.names) return 0;
  NetworkText& text = *parts_.text;
  CNetworkTextStyle style;
  style.SetSmall(text);
  style.Apply(text);
  int32_t widest = 0;
  {
    const TypedTextScope raw(text);
    for (int32_t chara : order_) widest = std::max(widest, text.GetNetworkTextWidth(parts_.names(chara).c_str()));
  }
  style.RestoreAndClear(text);
  return widest;
}

// A negative layer measures without drawing; the width is returned either way so that the caller
// can move its cursor on.
int32_t CPlayerInfoSpriteB::Glyph(int32_t x, int32_t y, const char* tag, int32_t layer) {
  const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(tag, 100, 100, 0));
  if (layer >= 0)
    scene::DrawGlyphTextAligned(x, y + 24 - 11, tag, scene::GetGuideIconTexture(), kWhite, layer, false, 100, 100, 0);
  return w;
}

// Walks left to right and returns the total width; with a negative layer it draws nothing and so
// serves as a measurement. With both button glyphs 30 wide and a widest name of 200, the width is
// 30 + 48 + 10 + 200 + 30 = 318, plus kGap twice.
int32_t CPlayerInfoSpriteB::DrawAt(int32_t x, int32_t y, int32_t chara, const NetColorSelection& member,
                                   int32_t layer) {
  // The button glyphs appear only when there is another row to change to, and without them the
  // whole line is narrower.
  const bool choices = rows_ != nullptr && rows_->count > 1;
  int32_t cursor = x;
  if (choices) cursor += Glyph(cursor, y, "%L1%", layer);
  cursor += kGap;
  if (layer >= 0 && sprite_ != nullptr) {
    sprite_->SetChara(chara, member);
    sprite_->Draw(cursor, y, 0, kWhite, layer);
  }
  cursor += kFace + kNameGap;
  if (layer >= 0 && parts_.text != nullptr && parts_.names) {
    NetworkText& text = *parts_.text;
    CNetworkTextStyle style;
    style.SetSmall(text);
    style.Apply(text);
    {
      const TypedTextScope raw(text);
      text.DrawNetworkText(cursor, y + 24 - 9, parts_.names(chara).c_str(), layer);
    }
    style.RestoreAndClear(text);
  }
  // Moves on by the widest name rather than this one, so the right glyph stays still as the choice
  // changes.
  cursor += GetWidestCharaNameWidth() + kGap;
  if (choices) cursor += Glyph(cursor, y, "%R1%", layer);
  return cursor - x;
}

void CPlayerInfoSpriteB::DrawEntry(int32_t x, int32_t y, int32_t n, int32_t layer) {
  if (rows_ == nullptr) return;
  if (rows_->count > 0) {
    // An index outside the rows draws nothing; it is not clamped to a neighbouring row.
    if (n < 0 || n >= rows_->count) return;
    const PlayerInfoNameRow& row = rows_->rows[static_cast<size_t>(n)];
    // The x given is the middle of the line, so half its measured width is taken off.
    DrawAt(x - Measure() / 2, y, row.chara, row.member, layer);
    return;
  }
  // Reached only when the bound source has no rows. The text then goes to a fixed place on the
  // screen, whatever x and y were given.
  if (layer < 0 || parts_.text == nullptr || parts_.empty_text.empty()) return;
  NetworkText& text = *parts_.text;
  CNetworkTextStyle style;
  style.SetDefault(text);
  style.Apply(text);
  text.DrawNetTextCentered(640, 230, parts_.empty_text.c_str(), layer);
  style.RestoreAndClear(text);
}

}  // namespace netwidgets
