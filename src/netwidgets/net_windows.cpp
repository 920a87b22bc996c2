/*
 * Draws sliding notices, an information box and two pieces of the player information board over
 * cells of the resource set's patterns. Open or Load empties the object's animation set and fills
 * it again; Update then moves states and timers, and Draw places the text with the frame that fits
 * it. The two sliding windows hold a one-line and a two-line frame in one set and show one at a
 * time. The information box finds its words by kind, key and variant.
 */
#include "netwidgets/net_windows.h"

#include <cstdio>
#include <cstring>

#include "netwidgets/net_csv.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"

namespace netwidgets {

namespace {

constexpr int32_t kSlideFrom = 1280;
constexpr int32_t kSlideTo = 848;
constexpr int32_t kSlideFrames = 5;
constexpr int32_t kTimedShownFrames = 180;
constexpr int32_t kTextSteps = 8;
constexpr int32_t kWindowBaseX = 860;
constexpr int32_t kWindowSlide = 420;
constexpr int32_t kTitleY = 512;
constexpr int32_t kSecondY = 552;
constexpr int32_t kFrameY = 496;
constexpr size_t kLongTitle = 40;
constexpr int32_t kMatchLayer = 1034;
constexpr int32_t kRootMenuInfoTable = 1;
constexpr int32_t kTrainingWaitTable = 14;
constexpr int32_t kMenuPartsSet = 1;
constexpr int32_t kWindowPartsSet = 4;

// A frame animation of one cell of the part data.
scene::CPaniData_Anime* AddFrameAnime(scene::CPaniData_AnimeManager& set, scene::CPaniData& data, const char* cell,
                                      float seconds, bool end_tag) {
  scene::CPaniData_Anime* a = set.Add(&data, "Window");
  a->ReserveItems(end_tag ? 2 : 1);
  a->AddFrame(cell, seconds);
  if (end_tag) a->AddEnd(true);
  return a;
}

// Emptying the set first keeps a reopened window from stacking a second pair. Both animations are
// named "Window", so callers tell them apart by the returned pointers: cell 000 is the two-line
// frame, 001 the one-line.
void MatchFrames(scene::CPaniData_AnimeManager& set, scene::CPaniData& data, scene::CPaniData_Anime** two,
                 scene::CPaniData_Anime** one) {
  set.Finalize();
  char cell[32];
  std::snprintf(cell, sizeof cell, "network_matchwin%03d", 0);
  *two = AddFrameAnime(set, data, cell, 1.0f / 60.0f, false);
  std::snprintf(cell, sizeof cell, "network_matchwin%03d", 1);
  *one = AddFrameAnime(set, data, cell, 1.0f / 60.0f, false);
}

void PlaceFrame(scene::CPaniData_Anime* shown, scene::CPaniData_Anime* hidden, int32_t x, int32_t y, int32_t layer) {
  if (hidden) hidden->SetView(0);
  if (!shown) return;
  shown->SetPosition(x, y);
  shown->SetPrio(layer);
  shown->SetView(1);
}

}  // namespace

bool IsNetTextComment(const char* text) { return text && text[0] == '/' && text[1] == '/'; }
bool IsNetTextNonEmpty(const char* text) { return text && text[0] != '\0'; }

// Kinds 0, 2 and 3 ignore the cell, so every variant of a key reads the same text there. An
// unknown kind gives null, which differs from the empty string of a key out of range.
const char* CNetMenuTextSource::GetText(int32_t key, int32_t cell) const {
  auto or_empty = [](const char* t) { return t ? t : ""; };
  switch (kind_) {
    case 0:
      if (key < 0 || key > 7) return "";
      // Entries 5 and 6 of the file are each other's keys.
      return or_empty(cells_.TableCell(kRootMenuInfoTable, key == 5 ? 6 : key == 6 ? 5 : key));
    case 1:
      return key >= 0 && key <= 7 ? tables_.GetRankSettingMenuInfoText(key, cell) : "";
    case 2:
      return key >= 0 ? tables_.GetRankSearchModeInfoText(key) : "";
    case 3:
      return key >= 0 ? tables_.GetRootMenuInfoText(key) : "";
    case 4:
      return key >= 0 && key <= 9 ? tables_.GetSearchMenuInfoText(key, cell) : "";
    case 5:
      return key >= 0 && key <= 15 ? tables_.GetCreateMenuInfoText(key, cell) : "";
    default:
      return nullptr;
  }
}

bool CNetMenuTextSource::HasText(int32_t key) const {
  const char* c0 = GetText(key, 0);
  return IsNetTextNonEmpty(c0) && !IsNetTextComment(c0);
}

const char* CNetMenuTextSource::GetNetTextSkipComment(int32_t key, int32_t variant) const {
  const char* c0 = GetText(key, 0);
  // Variant cells start after the shared one: with cell 0 empty or a comment, variant 2 reads cell
  // 3. An empty string found there is still returned, not turned into null.
  const int32_t cell = (!IsNetTextNonEmpty(c0) || IsNetTextComment(c0)) ? variant + 1 : 0;
  const char* t = GetText(key, cell);
  return t == nullptr || IsNetTextComment(t) ? nullptr : t;
}

// ---- CNetworkMessageWindow ----

CNetworkMessageWindow::CNetworkMessageWindow(NetworkText& text, CNetworkMenuResourceData& resources)
    : text_(text), resources_(resources) {
  Reset();
}

CNetworkMessageWindow::~CNetworkMessageWindow() { set_.Finalize(); }

// Leaves the animation set and its two frame pointers as they are; Draw does not reach them while
// the state is idle.
void CNetworkMessageWindow::Reset() {
  state_ = kIdle;
  kind_ = 0;
  mover_.Clear();
  shownCounter_ = 0;
  title_.clear();
  second_.clear();
  layer_ = 0;
  shown_ = closeRequest_ = active_ = false;
  textStep_ = 0;
  lastTextX_ = -1;
}

// Swapping with a temporary gives the strings' memory back, which clear() need not do.
void CNetworkMessageWindow::ReleaseTexts() {
  std::string().swap(title_);
  std::string().swap(second_);
}

void CNetworkMessageWindow::Release() {
  ReleaseTexts();
  Reset();
}

void CNetworkMessageWindow::BuildFrames() {
  // The menu's part data already loaded by the resource set, not a second
  // read of its file on the game thread.
  MatchFrames(set_, resources_.PatternSet(kMenuPartsSet).Data(), &twoLine_, &oneLine_);
}

// Reset runs before the new values are stored, as it would wipe them. Title and second must not
// point into this window's own strings, which are released before the copy.
void CNetworkMessageWindow::Open(int32_t kind, const char* title, const char* second, int32_t layer) {
  ReleaseTexts();
  Reset();
  kind_ = kind;
  if (title) title_ = title;
  if (second) second_ = second;
  layer_ = layer;
  mover_.Start(kSlideFrom, kSlideTo, kSlideFrames);
  active_ = true;
  state_ = kIn;
  BuildFrames();
}

void CNetworkMessageWindow::StartSlideOut() {
  mover_.StartBack();
  state_ = kOut;
}

// Zeroing the counter gives a kind 0 window its full 180 frames from each entry, also when an
// owner calls this directly.
void CNetworkMessageWindow::EnterShown() {
  shown_ = true;
  shownCounter_ = 0;
  state_ = kShown;
}

bool CNetworkMessageWindow::Update() {
  // Taken before the step, so the call that ends the slide out still returns true and the next one
  // false.
  const bool running = state_ == kIn || state_ == kShown || state_ == kOut;
  switch (state_) {
    case kIn:
      mover_.Update();
      if (mover_.state == CDestinationMover::kShown) EnterShown();
      break;
    // The close request is a latch: one made during the slide in waits and acts on the first shown
    // update. For kind 0 the 180th shown update starts the way out.
    case kShown:
      if (kind_ == 0) {
        if (++shownCounter_ >= kTimedShownFrames) StartSlideOut();
      } else if (kind_ == 1 && closeRequest_) {
        StartSlideOut();
      }
      break;
    case kOut:
      mover_.Update();
      if (mover_.state == CDestinationMover::kHidden) {
        active_ = false;
        state_ = kHidden;
      }
      break;
    default:
      break;
  }
  return running;
}

void CNetworkMessageWindow::Close() { StartSlideOut(); }

void CNetworkMessageWindow::Hide() {
  active_ = false;
  state_ = kHidden;
}

void CNetworkMessageWindow::Restart() {
  mover_.Start(kSlideFrom, kSlideTo, kSlideFrames);
  active_ = true;
  state_ = kIn;
}

void CNetworkMessageWindow::Draw() {
  lastTextX_ = -1;
  // The range test leans on the order of the State values. Without a title nothing is drawn, not
  // even the second line or the frame.
  if (!active_ || state_ < kIn || state_ > kOut || title_.empty()) return;
  if (textStep_ < kTextSteps) ++textStep_;
  // The position counts draws and does not read the mover, which times the states. The first draw
  // has step 1 and gives 860 + 7 * 420 / 8 = 1227; from step 8 on it is 860.
  int32_t x = kWindowBaseX + (kTextSteps - textStep_) * kWindowSlide / kTextSteps;
  // A title whose word key resolves shows its replacement; any other title
  // is drawn as given (a window that drew nothing would hide its notice).
  const std::string shown = text_.Fonts().ReplaceWords(title_.c_str());
  // Long titles start further left, 6 for each byte past 40, counted after the word replacement:
  // 45 bytes move the frame and both lines by 30.
  if (shown.size() > kLongTitle) x -= 6 * static_cast<int32_t>(shown.size() - kLongTitle);
  NetTextFonts& fonts = text_.Fonts();
  fonts.DrawFont(nullptr, text_.ResolveFont(text_.State().mainFont), kAlignLeft, x + 24, kTitleY, shown.c_str(),
                 0xFFFFFFFF, layer_, 100, 100, false);
  lastTextX_ = x + 24;
  if (!second_.empty()) {
    fonts.DrawGlyph(nullptr, kAlignLeft, x + 24, kSecondY, second_.c_str(), 0xFFFFFFFF, layer_, true, 100, 100, 0);
    PlaceFrame(twoLine_, oneLine_, x, kFrameY, layer_);
  } else {
    PlaceFrame(oneLine_, twoLine_, x, kFrameY, layer_);
  }
  set_.Update();
  set_.Render();
}

// ---- CMatchWindow ----

CMatchWindow::CMatchWindow(NetworkText& text, CNetworkMenuResourceData& resources, const NetworkMenuTextCells& cells)
    : text_(text), resources_(resources), cells_(cells) {}

CMatchWindow::~CMatchWindow() { set_.Finalize(); }

void CMatchWindow::Open(const char* title, const char* second, const char* alternative, int32_t duration) {
  state_ = 1;
  // The entrance takes 4 updates (slide 8, 6, 4, 2, 0), so 300 is stored as 304 and leaves 300
  // updates in place. -1 fails the timer's > 0 test and so sets no time limit.
  timer_ = duration < 0 ? -1 : duration + 4;
  title_ = title ? title : "";
  // Null and empty differ: an empty but non-null second line still picks the two-line frame.
  hasSecond_ = second != nullptr;
  second_ = second ? second : "";
  hasAlternative_ = alternative != nullptr;
  alternative_ = alternative ? alternative : "";
  MatchFrames(set_, resources_.PatternSet(kWindowPartsSet).Data(), &twoLine_, &oneLine_);
  slide_ = 8;
}

void CMatchWindow::Update() {
  if (state_ == 1) {
    if (slide_ > 0) slide_ = slide_ > 2 ? slide_ - 2 : 0;
    if (timer_ > 0 && --timer_ == 0) state_ = 2;
  } else if (state_ == 2) {
    // From rest, leaving takes three updates (3, 6, 9); at 9 the state becomes 0 and Draw stops.
    slide_ += 3;
    if (slide_ >= 8) state_ = 0;
  } else {
    return;
  }
  set_.Update();
}

bool CMatchWindow::showsTwoLines(bool alternative) const { return alternative ? hasAlternative_ : hasSecond_; }

// The caller picks the second line on each draw, so the words can change without reopening. If the
// chosen one was null at Open, the one-line frame is used.
void CMatchWindow::Draw(bool alternative) {
  if (state_ == 0) return;
  const int32_t x = kWindowBaseX + slide_ * kWindowSlide / 8;
  NetTextFonts& fonts = text_.Fonts();
  fonts.DrawFont(nullptr, text_.ResolveFont(text_.State().mainFont), kAlignLeft, x + 24, kTitleY, title_.c_str(),
                 0xFFFFFFFF, kMatchLayer, 100, 100, false);
  if (showsTwoLines(alternative)) {
    const std::string& line = alternative ? alternative_ : second_;
    fonts.DrawGlyph(nullptr, kAlignLeft, x + 24, kSecondY, line.c_str(), 0xFFFFFFFF, kMatchLayer, true, 100, 100, 0);
    PlaceFrame(twoLine_, oneLine_, x, kFrameY, kMatchLayer);
  } else {
    PlaceFrame(oneLine_, twoLine_, x, kFrameY, kMatchLayer);
  }
  set_.Render();
}

void CMatchWindow::Close() {
  if (state_ == 1) state_ = 2;
}

void CMatchWindow::Reset() {
  state_ = 0;
  title_.clear();
  second_.clear();
  alternative_.clear();
  hasSecond_ = hasAlternative_ = false;
  timer_ = slide_ = 0;
  set_.Finalize();
  // The frames belonged to the set just emptied, so the pointers must not outlive it.
  twoLine_ = oneLine_ = nullptr;
}

std::string CMatchWindow::Entry(int32_t i) const {
  const char* t = cells_.TableCell(kTrainingWaitTable, i);
  return t ? t : "";
}

void CMatchWindow::OpenWaitPrompt() {
  // Entry returns strings, never null, so this prompt has two lines whichever one Draw asks for.
  const std::string title = Entry(0), second = Entry(5), alternative = Entry(6);
  Open(title.c_str(), second.c_str(), alternative.c_str(), -1);
}

void CMatchWindow::OpenResultNotice(int32_t code) {
  const int32_t entry = code == 19 ? 1 : code == 20 ? 2 : (code == 22 || code == 24) ? 3 : 4;
  const std::string title = Entry(entry);
  Open(title.c_str(), nullptr, nullptr, 300);
}

// ---- CNetworkInfoWindow ----

CNetworkInfoWindow::CNetworkInfoWindow(NetworkText& text, CNetworkMenuResourceData& resources,
                                       const NetworkMenuTextCells& cells, const NetworkCsvTables& tables)
    : text_(text), resources_(resources), source_(cells, tables) {}

CNetworkInfoWindow::~CNetworkInfoWindow() { set_.Finalize(); }

// Marks the animation as not loaded without emptying the set, so ReleaseAnime has to run first, as
// Open and Close do.
void CNetworkInfoWindow::Clear() {
  tableKind_ = x = y = width = variant_ = key_ = 0;
  hidden_ = false;
  hasText_ = false;
  shown_.clear();
  source_.SetKind(0);
  loaded_ = false;
}

void CNetworkInfoWindow::LoadAnime() {
  if (loaded_) set_.Finalize();
  AddFrameAnime(set_, resources_.PatternSet(kMenuPartsSet).Data(), "network_info_3line", 3.0f / 60.0f, true);
  loaded_ = true;
}

void CNetworkInfoWindow::ReleaseAnime() {
  if (loaded_) set_.Finalize();
  loaded_ = false;
}

// The returned pointer is into shown_ and holds until the text is next set or cleared. The kind
// must be set before SetText, which looks up through it.
const char* CNetworkInfoWindow::Open(int32_t table_kind, int32_t key, int32_t variant) {
  ReleaseAnime();
  Clear();
  LoadAnime();
  tableKind_ = table_kind;
  x = 80;
  y = 504;
  width = 650;
  key_ = key;
  variant_ = variant;
  source_.SetKind(table_kind);
  SetText(key, variant);
  return hasText_ ? shown_.c_str() : nullptr;
}

void CNetworkInfoWindow::SetText(int32_t key, int32_t variant) {
  const char* t = source_.GetNetTextSkipComment(key, variant);
  // An empty string counts as a text, so the box is still drawn, with no words in it.
  hasText_ = t != nullptr;
  shown_ = t ? t : "";
}

bool CNetworkInfoWindow::Update() {
  if (loaded_) set_.Update();
  return false;
}

void CNetworkInfoWindow::DrawAt(int32_t text_layer, int32_t frame_layer) {
  if (hidden_ || !hasText_) return;
  // The colour is state of the text engine this window merely refers to, so it is set for this
  // draw and left white afterwards.
  text_.State().textColour = 0xFFFFFFFF;
  text_.DrawNetworkText(210, 605, shown_.c_str(), text_layer);
  text_.State().textColour = 0xFFFFFFFF;
  if (!loaded_) return;
  if (scene::CPaniData_Anime* frame = set_.FindByName("Window")) {
    frame->SetPosition(640, 360);
    frame->SetPrio(frame_layer);
    frame->SetView(1);
    set_.Render();
  }
}

// Both keep the text one layer above the frame: for layer 100, Draw uses 101 and 102, DrawLow 100
// and 101.
void CNetworkInfoWindow::Draw(int32_t layer) { DrawAt(layer + 2, layer + 1); }
void CNetworkInfoWindow::DrawLow(int32_t layer) { DrawAt(layer + 1, layer); }

void CNetworkInfoWindow::Close() {
  ReleaseAnime();
  Clear();
}

// ---- CPlayerInfoWindow ----

void CPlayerInfoWindow::Load() {
  if (loaded_) set_.Finalize();
  char cell[32];
  std::snprintf(cell, sizeof cell, "network_playerinfo%03d", 0);
  AddFrameAnime(set_, resources_.PatternSet(kMenuPartsSet).Data(), cell, 1.0f / 60.0f, false);
  loaded_ = true;
}

void CPlayerInfoWindow::Draw(int32_t layer) {
  if (!loaded_) return;
  if (scene::CPaniData_Anime* frame = set_.FindByName("Window")) {
    frame->SetPosition(640, 360);
    frame->SetPrio(layer);
    frame->SetView(1);
    set_.Render();
  }
}

void CPlayerInfoWindow::Release() {
  if (loaded_) set_.Finalize();
  loaded_ = false;
}

// ---- PlayerInfoParts ----

void PlayerInfoParts::Load() {
  if (loaded_) set_.Finalize();
  scene::CPaniData_Anime* parts =
      scene::AddNamedAnime(&set_, &resources_.PatternSet(kMenuPartsSet).Data(), "Parts", 1);
  if (parts != nullptr) scene::AddAnimeFramesByFormat(parts, "network_playerinfo%03d", 100, 1, 1);
  // Set even when the animation could not be added; Draw then finds no "Parts" and returns false.
  loaded_ = true;
}

bool PlayerInfoParts::Draw(int32_t x, int32_t y, int32_t layer) {
  // loaded_ tells nothing of the pattern set whose cells the plate uses, so that set is asked on
  // each draw.
  if (!loaded_ || !resources_.PatternSet(kMenuPartsSet).IsLoaded()) return false;
  scene::CPaniData_Anime* parts = set_.FindByName("Parts");
  if (parts == nullptr) return false;
  parts->SetPosition(x, y);
  parts->SetPrio(layer);
  parts->SetView(1);
  set_.Render();
  return true;
}

void PlayerInfoParts::Release() {
  if (loaded_) set_.Finalize();
  loaded_ = false;
}

}  // namespace netwidgets
