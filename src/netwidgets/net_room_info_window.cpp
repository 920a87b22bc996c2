/*
 * Runs a room information window that slides in from the right, pages through the changed settings
 * and slides out again. Open builds the frame and parks the window off-screen; from then on the
 * request flags only record what is wanted, and Update acts on them once its state allows. The
 * page cursor's row is the page index from which drawing picks its items. Drawing leaves the slide
 * and the cursor as they are and adds one horizontal offset to every part, so text, sprite and
 * frame travel together.
 */
#include "netwidgets/net_room_info_window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "netwidgets/net_text_style.h"

namespace netwidgets {

namespace {

constexpr int32_t kInfoTextLayer = 110;
constexpr int32_t kInfoFrameLayer = 109;
constexpr uint32_t kInfoWhite = 0xFFFFFFFFu;
constexpr uint32_t kInfoDateCyan = 0xFF64FFFFu;
constexpr int32_t kInfoDateScale = 80;
// The slide: in from the right edge over 7 frames.
constexpr float kInfoOffScreenX = 1280.0f;
constexpr int32_t kInfoSlideFrames = 7;
constexpr float kInfoSlidePower = 0.9f;
// Every page a cursor row: far more rows than pages, so it never scrolls.
constexpr int32_t kInfoPageCursorRows = 999;
// The room-list setting rows the two on/off items show.
constexpr int32_t kInfoOnOffRows[2] = {1, 7};
// Icon rectangles of the room setting label by its kind.
constexpr int32_t kInfoLabelRects[3] = {54, 53, 55};

const char* InfoCell(const NetworkMenuTextCells* cells, int32_t row) {
  const char* t = cells != nullptr ? cells->TableCell(kPlayerMatchTable, row) : nullptr;
  return t != nullptr ? t : "";
}

// How an item's value shows: a text of a field, an on/off row, a grade
// icon, or the room setting label.
enum class InfoValueKind { kField, kOnOff, kGrade, kLabel };
struct InfoItemValue {
  InfoValueKind kind;
  int32_t which;  // the field or the on/off row
};
// Indexed by item. An on/off entry carries a table row and a field entry the field number for
// RoomInfoText_Field; for grades and the label the second member is not read.
constexpr InfoItemValue kInfoItemValues[13] = {
    {InfoValueKind::kOnOff, kInfoOnOffRows[0]}, {InfoValueKind::kField, 10}, {InfoValueKind::kGrade, 0}, {InfoValueKind::kGrade, 0},
    {InfoValueKind::kField, 7},             {InfoValueKind::kField, 6},  {InfoValueKind::kOnOff, kInfoOnOffRows[1]},
    {InfoValueKind::kField, 5},             {InfoValueKind::kField, 4},  {InfoValueKind::kField, 3},
    {InfoValueKind::kField, 2},             {InfoValueKind::kLabel, 0},  {InfoValueKind::kField, 1}};

// A setting's name: cell 0 of its row of the room-list settings (item 12,
// the room's kind, is named by its own list).
const char* InfoItemName(const NetworkCsvTables* tables, int32_t item) {
  if (tables == nullptr) return "";
  // Items 0 to 11 are named one row below their number: item 0 on row 1 and item 6 on row 7, the
  // two on/off rows, and item 11 on row 12, the label's row.
  const int32_t row = item == 12 ? NetworkCsvTables::RoomInfoFieldRow(1) : item + 1;
  return tables->RoomListSettingRow(row).Get(0);
}

// Moves down by the height the previous line left in step, then stores this line's height for the
// next call. From y 248 and step 0, a first call with 24 stays at 248 and a second goes to 272.
void InfoNewLine(int32_t& y, int32_t& step, int32_t next) {
  y += step;
  step = next;
}

}  // namespace

// The window keeps referring to the resource set, so the set must outlive it.
RoomInfoWindow::RoomInfoWindow(CNetworkMenuResourceData& resources, const chardata::ColorEditPartLists* parts,
                               MenuSounds& sounds)
    : resources_(resources), sounds_(sounds), sprite_(resources.DotFaces(), parts) {}

// Finalizes the frame only if Open built it, which frameLoaded_ records. The cursor is left as it
// is; Open initialises it again.
void RoomInfoWindow::Clear() {
  if (frameLoaded_) frame_.Finalize();
  frameLoaded_ = false;
  sprite_.Clear();
  slide_.Clear();
  state_ = kIdle;
  closed_ = showRequest_ = hideRequest_ = closeRequest_ = visible_ = false;
}

void RoomInfoWindow::Open() {
  // Opening again starts from a cleared window, so the frame is not added twice and no old request
  // is acted on.
  Clear();
  slide_.SetTarget(kInfoOffScreenX, 0.0f, kInfoSlideFrames, kInfoSlidePower);
  visible_ = true;
  cursor_.Init(CListCursor::kHorizontal);
  cursor_.SetPad(-1);
  cursor_.soundOn = true;
  NetPatternSet& parts = resources_.PatternSet(1);
  // Without pattern set 1 the window still opens, slides and pages; only its frame is left out.
  if (parts.IsLoaded()) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "network_roominfo%03d", 0);
    scene::CPaniData_Anime* a = frame_.Add(&parts.Data(), "Window");
    a->ReserveItems(1);
    a->AddFrame(cell, 1.0f / 60.0f);
    frameLoaded_ = true;
  }
  state_ = kHidden;
}

// The slide starts at the next Update that finds the window in kHidden, so a request made during
// the slide-out waits for its end. Resetting the row makes each showing begin at the first page.
void RoomInfoWindow::RequestShow() {
  showRequest_ = true;
  visible_ = true;
  cursor_.SetRow(0);
}

void RoomInfoWindow::StepFrame() {
  if (frameLoaded_) frame_.Update();
}

// Advances one frame and returns true while the window is in use, including the call that reaches
// kClosed. The call after that returns false, as does one made before Open.
bool RoomInfoWindow::Update(const NetRoomSettings& settings, const ListCursorInput& pad) {
  switch (state_) {
    case kHidden:
      StepFrame();
      // A show wins over a pending hide and discards it, but closeRequest_ is kept. With show and
      // close both set, the window slides in fully and the first update in kShown starts the
      // slide-out that closes it.
      if (showRequest_) {
        hideRequest_ = closed_ = false;
        visible_ = true;
        slide_.Restart();
        state_ = kSlidingIn;
      } else if (hideRequest_ || closeRequest_) {
        // Still off-screen: the slide-out runs from where the window
        // waits, so nothing shows on its way.
        visible_ = false;
        slide_.StartBackFrom(slide_.position);
        state_ = kSlidingOut;
      }
      return true;
    case kSlidingIn:
      StepFrame();
      slide_.Update();
      if (slide_.IsStopped()) {
        // Cleared on arrival; left set, it would start another slide-in as soon as the window was
        // hidden.
        showRequest_ = false;
        state_ = kShown;
      }
      return true;
    case kShown: {
      // Counted again each frame, so the cursor's range follows settings that change while the
      // window is shown.
      const int32_t pages = RoomSettingPageCount(settings);
      if (pages != 0) cursor_.Update(kInfoPageCursorRows, pages, pad, sounds_);
      StepFrame();
      if (hideRequest_ || closeRequest_) {
        slide_.StartBack();
        state_ = kSlidingOut;
      }
      return true;
    }
    case kSlidingOut:
      StepFrame();
      slide_.Update();
      if (slide_.IsStopped()) {
        visible_ = false;
        // A closed window needs Open before it can be shown again; a hidden one keeps its frame
        // and waits for the next request.
        if (closeRequest_) {
          closed_ = true;
          state_ = kClosed;
        } else {
          hideRequest_ = false;
          state_ = kHidden;
        }
      }
      return true;
    default:
      return false;
  }
}

std::string RoomInfoWindow::PageText(const NetworkMenuTextCells& cells, int32_t page, int32_t pages) {
  return RoomInfoPageText(InfoCell(&cells, kRoomInfoPageRows[0]), page + 1, InfoCell(&cells, kRoomInfoPageRows[1]), pages,
                          InfoCell(&cells, kRoomInfoPageRows[2]));
}

void RoomInfoWindow::Draw(const NetRoomInfoView& view, const NetRoomInfoLook& look) {
  // The range test relies on the order of the state values: kHidden to kSlidingOut must stay
  // together, with the idle and closed states outside.
  if (state_ < kHidden || state_ > kSlidingOut || !visible_) return;
  const int32_t X = XOffset();
  DrawPage(view, look, X);
  if (view.hostChara >= 0) {
    sprite_.SetChara(view.hostChara, view.hostColour);
    sprite_.Draw(X + 926, 180, 1, kInfoWhite, kInfoTextLayer);
  }
  if (frameLoaded_) {
    if (scene::CPaniData_Anime* w = frame_.FindByName("Window")) {
      w->SetPosition(static_cast<float>(X + 640), 360);
      w->SetPrio(kInfoFrameLayer);
      w->SetView(1);
    }
    frame_.Render();
  }
}

void RoomInfoWindow::DrawPage(const NetRoomInfoView& view, const NetRoomInfoLook& look, int32_t X) {
  if (look.text == nullptr) return;
  NetworkText& text = *look.text;
  if (look.names != nullptr) look.names->DrawNetEntryNameText(X + 912, 130, 0, view.name, kInfoTextLayer);
  if (view.host.valid != 0) {
    if (look.sheets != nullptr)
      look.sheets->DrawNetworkIcon(text.State().itemIconDrawList, X + 980, 178, view.host.iconKind,
                                   view.host.iconVariant, kInfoWhite, kInfoTextLayer);
    if (look.names != nullptr) look.names->DrawNetworkTextItem(X + 1014, 182, view.host.name, kInfoWhite, kInfoTextLayer);
  }
  // The day the room was made, or the line that says it is not known; at
  // four fifths of the menu font, so that a full date and time ends inside
  // the window.
  CNetworkTextStyle date_style;
  date_style.MarkScale(kInfoDateScale, kInfoDateScale);
  date_style.MarkColour(view.dateValid ? kInfoDateCyan : kInfoWhite);
  // Apply changes the shared text engine, so RestoreAndClear must follow the draw, or the smaller
  // scale and the colour would carry over into later text.
  date_style.Apply(text);
  text.DrawNetworkText(X + 980, 206,
                       view.dateValid ? FormatRecordDateTime(view.date).c_str() : InfoCell(look.cells, kRoomInfoNoDateRow),
                       kInfoTextLayer);
  date_style.RestoreAndClear(text);

  // One pen runs down the whole page. A setting takes 24 + 24 + 12 = 60 pixels, so names stand at
  // y 248, 308 and 368, each value 24 below its name.
  Pen pen{X + 928, 248, 0, 0};
  for (int32_t item : RoomInfoPageItems(view.settings, cursor_.row)) {
    DrawSettingLine(view, look, item, pen);
    InfoNewLine(pen.y, pen.step, 12);
  }

  if (look.cells == nullptr || !text.Fonts().HasFont(0)) return;
  const std::string page = PageText(*look.cells, cursor_.row, RoomSettingPageCount(view.settings));
  // Measured with the same scale arguments as the draw below, so the text ends at X + 1260
  // whatever its length. Change both calls together.
  const int32_t w = text.Fonts().MeasureGlyph(page.c_str(), 100, 100, 0);
  text.Fonts().DrawGlyph(nullptr, kAlignLeft, X + 1260 - w, 622, page.c_str(), kInfoWhite, kInfoTextLayer, false, 100, 100,
                         0);
}

void RoomInfoWindow::DrawSettingLine(const NetRoomInfoView& view, const NetRoomInfoLook& look, int32_t item,
                                     Pen& pen) {
  NetworkText& text = *look.text;
  CNetworkTextStyle style;
  if (item == kRoomInfoSummaryItem) {
    // Nothing is drawn here, yet the summary still holds its place in the list and in the page
    // count.
    if (!RoomInfoSummaryShown(view.settings)) return;
    InfoNewLine(pen.y, pen.step, 18);
    style.SetDefault(text);
    style.SetFont3();
    style.Apply(text);
    text.DrawNetworkText(pen.x + std::min(pen.advance, 0), pen.y, InfoCell(look.cells, kRoomInfoSummaryRow), kInfoTextLayer);
    style.RestoreAndClear(text);
    return;
  }
  // Guards the lookups below: outside 0..12 RoomInfoItemWord gives -1, which must not become an
  // array index.
  if (item < 0 || item > 12) return;
  InfoNewLine(pen.y, pen.step, 24);
  style.SetHighlight(text);
  style.Apply(text);
  text.DrawNetworkText(pen.x + std::min(pen.advance, 0), pen.y, InfoItemName(look.tables, item), kInfoTextLayer);
  style.RestoreAndClear(text);
  pen.x += pen.advance;
  pen.advance = 2;

  InfoNewLine(pen.y, pen.step, 24);
  // Only a negative advance would shift the text; the values 0 and 2 used here add nothing, so the
  // value starts 30 pixels right of pen.x.
  const int32_t x = pen.x + std::min(pen.advance, 0) + 30, y = pen.y;
  const int32_t value = view.settings.words[static_cast<size_t>(RoomInfoItemWord(item))];
  const InfoItemValue how = kInfoItemValues[item];
  if (how.kind == InfoValueKind::kGrade) {
    // Grades outside the icon rows show no icon.
    if (look.sheets != nullptr) look.sheets->DrawNetworkIconRect(x, y - 7, value, kInfoWhite, kInfoTextLayer);
    // The pen already stands on the value line, so leaving early keeps the same spacing for the
    // next setting.
    return;
  }
  const char* shown = "";
  int32_t text_x = x;
  if (look.tables != nullptr) {
    if (how.kind == InfoValueKind::kField) shown = RoomInfoText_Field(*look.tables, how.which, value);
    if (how.kind == InfoValueKind::kOnOff) shown = RoomInfoText_OnOff(*look.tables, how.which, value);
    if (how.kind == InfoValueKind::kLabel) shown = RoomInfoText_Label(*look.tables, value);
  }
  if (how.kind == InfoValueKind::kLabel) {
    // The label's icon, then its text beside it (drawn from y + 9).
    const int32_t rect = kInfoLabelRects[value == 2 ? 1 : value == 3 ? 2 : 0];
    if (look.sheets != nullptr)
      look.sheets->DrawAtlasTableRect(x, y + 9 - 16, look.sheets->Sheets().iconSheets[1], rect, kInfoWhite, kInfoTextLayer);
    text_x = x + 40;
  }
  style.SetDefault(text);
  style.Apply(text);
  text.DrawNetworkText(text_x, y, shown != nullptr ? shown : "", kInfoTextLayer);
  style.RestoreAndClear(text);
}

}  // namespace netwidgets
