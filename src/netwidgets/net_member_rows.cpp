/*
 * Lays out a member list at 60 pixels a row and draws the animated window that goes with it. The
 * row drawer works out positions from the row index and x offset on each call and passes them to
 * shared text, sheet and name painters, so a text colour or style it sets is put back after use.
 * The window runs separately: Open has to succeed before Update and Draw have any effect, and
 * Release undoes it.
 */
#include "netwidgets/net_member_rows.h"

#include <cstdio>

#include "netwidgets/net_text_style.h"

namespace netwidgets {

namespace {

constexpr int32_t kRowTextLayer = 560;
constexpr int32_t kRowMarkLayer = 561;
constexpr int32_t kRowStateRowFirst = 40;
constexpr int32_t kRowVacantRow = 31;
constexpr uint32_t kRowVacantGrey = 0xFF969696u;

}  // namespace

const char* NetMemberRowDrawer::StateText(int32_t kind) const {
  if (kind < 1 || kind > 7) return "";
  // Kinds 1 to 7 read table rows 40 to 46: kind 3 gives 40 + 3 - 1 = 42.
  const char* t = cells_.TableCell(kPlayerMatchTable, kRowStateRowFirst + kind - 1);
  return t != nullptr ? t : "";
}

void NetMemberRowDrawer::CharaBox(int32_t x, int32_t y, int32_t chara) {
  sheets_.DrawIconSheet0Piece(x, y, 464, 0, 48, 48, 0xFFFFFFFFu, kRowTextLayer);
  if (chara == kNetRandomChara) sheets_.DrawIconSheet0Piece(x, y, 416, 48, 48, 48, 0xFFFFFFFFu, kRowMarkLayer);
}

void NetMemberRowDrawer::DrawTexts(const NetMemberRow& row, CNetworkCharaSprite& sprite, int32_t x_offset) {
  const int32_t X = x_offset, Y = 60 * row.row;
  sheets_.DrawStatusIconPair(X + 36, Y + 114, row.stateIconKind, row.stateValues[0], 0xFFFFFFFFu, kRowTextLayer,
                             row.stateValues[1], false);
  CharaBox(X + 76, Y + 120, row.chara);
  // The random value is a large positive number, so it needs its own test to keep it from reaching
  // the sprite as an index.
  if (row.chara >= 0 && row.chara != kNetRandomChara) {
    sprite.SetChara(row.chara, row.colour);
    sprite.Draw(X + 76, Y + 120, 0, 0xFFFFFFFFu, kRowMarkLayer);
  }
  if (row.name.valid != 0) {
    sheets_.DrawNetworkIcon(nullptr, X + 125, Y + 117, row.name.iconKind, row.name.iconVariant, 0xFFFFFFFFu,
                            kRowTextLayer);
    names_.DrawNetworkTextItem(X + 159, Y + 121, row.name.name, 0xFFFFFFFFu, kRowTextLayer);
  }
  CNetworkTextStyle style;
  if (row.entered.valid) {
    char date[48];
    // The remainders hold non-negative fields to four and two digits, which makes 19 characters;
    // snprintf bounds anything longer to the buffer.
    std::snprintf(date, sizeof date, "%04u/%02u/%02u %02u:%02u:%02u", static_cast<unsigned>(row.entered.year % 10000),
                  static_cast<unsigned>(row.entered.month % 100), static_cast<unsigned>(row.entered.day % 100),
                  static_cast<unsigned>(row.entered.hour % 100), static_cast<unsigned>(row.entered.minute % 100),
                  static_cast<unsigned>(row.entered.second % 100));
    style.SetHighlight(text_);
    style.Apply(text_);
    text_.DrawNetworkText(X + 129, Y + 147, date, kRowTextLayer);
    style.RestoreAndClear(text_);
  } else {
    text_.DrawNetworkText(X + 129, Y + 147, StateText(row.stateKind), kRowTextLayer);
  }
}

void NetMemberRowDrawer::DrawEmpty(int32_t row, int32_t x_offset) {
  const int32_t X = x_offset, Y = 60 * row;
  CharaBox(X + 76, Y + 120, kNetRandomChara);
  const char* vacant = cells_.TableCell(kPlayerMatchTable, kRowVacantRow);
  // The text state is shared with other drawing, so the colour is saved here and put back after
  // the grey line.
  const uint32_t old = text_.State().textColour;
  text_.State().textColour = kRowVacantGrey;
  text_.DrawNetworkText(X + 129, Y + 149, vacant != nullptr ? vacant : "", kRowMarkLayer);
  text_.State().textColour = old;
}

void NetMemberListWindow::Open() {
  // Reopening first drops the old set, so a second "Window" is not added beside the first.
  Release();
  NetPatternSet& parts = resources_.PatternSet(1);
  if (!parts.IsLoaded()) return;
  char cell[32];
  std::snprintf(cell, sizeof cell, "room_memlist%02d", 0);
  scene::CPaniData_Anime* a = set_.Add(&parts.Data(), "Window");
  a->ReserveItems(1);
  a->AddFrame(cell, 1.0f / 60.0f);
  loaded_ = true;
}

void NetMemberListWindow::Release() {
  // The flag makes a repeated Release harmless, such as an explicit one followed by the
  // destructor's.
  if (loaded_) set_.Finalize();
  loaded_ = false;
}

void NetMemberListWindow::Update() {
  if (loaded_) set_.Update();
}

void NetMemberListWindow::Draw(int32_t x_offset, int32_t layer) {
  if (!loaded_) return;
  if (scene::CPaniData_Anime* w = set_.FindByName("Window")) {
    w->SetPosition(static_cast<float>(x_offset + 640), 360);
    w->SetPrio(layer);
    w->SetView(1);
    set_.Render();
  }
}

}  // namespace netwidgets
