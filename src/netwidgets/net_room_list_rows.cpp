/*
 * Draws one row of a room list from a plain values struct, keeping just the row's cursor
 * animations and character sprite between frames. The cursor is placed by its own coordinates,
 * while the other pieces take their height from the row number times the pitch. A cursor appears
 * once `LoadCursor` or `Open` has run with the pattern set loaded, and `Update` then steps it. The
 * text, sheets and names of the look may each be null, which drops the pieces that need them.
 */
#include "netwidgets/net_room_list_rows.h"

#include <cstdio>

#include "netwidgets/net_text_style.h"

namespace netwidgets {

namespace {

constexpr int32_t kRowLayer = 103;
constexpr int32_t kRowCursorLayer = 102;
constexpr uint32_t kRowWhite = 0xFFFFFFFFu;
constexpr int32_t kRowPingScale = 60;

// Applied to the cursor and the character; a greyed row's icons and texts keep their usual colour.
uint32_t Shade(const NetRoomListRowValues& v) { return v.greyed ? kRoomRowGrey : kRowWhite; }

}  // namespace

RoomListRow::RoomListRow(CNetworkMenuResourceData& resources, const chardata::ColorEditPartLists* parts)
    : resources_(resources), sprite_(resources.DotFaces(), parts) {}

void RoomListRow::LoadCursor() {
  if (loaded_) cursor_.Finalize();
  // Cleared before the early return below, so without the pattern set `Update`, `DrawCursor` and
  // `Release` leave the finalized manager alone.
  loaded_ = false;
  NetPatternSet& effects = resources_.PatternSet(3);
  if (!effects.IsLoaded()) return;
  scene::CPaniData_Anime* off = scene::AddNamedAnime(&cursor_, &effects.Data(), "CursorOff", 1);
  scene::AddAnimeFramesByFormat(off, "room_cursor_na_%03d", 0, 1, 1);
  scene::CPaniData_Anime* on = scene::AddNamedAnime(&cursor_, &effects.Data(), "CursorOn", 4);
  scene::AddAnimeFramesByFormat(on, "room_cursor_ac_%03d", 0, 4, 20);
  loaded_ = true;
}

void RoomListRow::Open() {
  if (loaded_) cursor_.Finalize();
  loaded_ = false;
  sprite_.Clear();
  LoadCursor();
}

void RoomListRow::Update() {
  if (loaded_) cursor_.Update();
}

void RoomListRow::Release() {
  if (loaded_) cursor_.Finalize();
  loaded_ = false;
  sprite_.Clear();
}

void RoomListRow::DrawCursor(const NetRoomListRowValues& v) {
  if (!loaded_) return;
  // Both animations are placed at each draw and just one is made visible, so a change of selection
  // needs no reload.
  for (const auto& [name, shown] : {std::pair{"CursorOff", !v.selected}, std::pair{"CursorOn", v.selected}}) {
    if (scene::CPaniData_Anime* a = cursor_.FindByName(name)) {
      a->SetPosition(v.cursorX, v.cursorY);
      a->SetPrio(kRowCursorLayer);
      a->SetView(shown ? 1 : 0);
      a->colour = Shade(v);
    }
  }
  cursor_.Render();
}

void RoomListRow::DrawStateAndPing(const NetRoomListRowValues& v, const NetRoomListRowLook& look) {
  const int32_t Y = kRoomRowPitch * v.row;
  // Equals what `DrawStatusIconPair` returns for an unshifted pair (its x plus 32), so the ping
  // text starts at the same x with or without the sheets.
  int32_t x = v.rowX + 382 + 32;
  if (look.sheets != nullptr)
    x = look.sheets->DrawStatusIconPair(v.rowX + 382, Y + 154, v.stateIconKind, v.stateIconValue, kRowWhite,
                                        kRowLayer, v.connectionLevel, false);
  if (look.text == nullptr) return;
  char ping[kPingTextSize];
  FormatPingText(ping, sizeof ping, v.pingUs, -2, -2);
  // At three fifths of the menu font the longest time ends before the
  // host's icon.
  CNetworkTextStyle style;
  style.MarkColour(kRowWhite);
  style.MarkScale(kRowPingScale, kRowPingScale);
  style.Apply(*look.text);
  look.text->DrawNetworkText(x, Y + 158, ping, kRowLayer);
  // The same text object draws the member count later, which must not inherit the 60 percent
  // scale.
  style.RestoreAndClear(*look.text);
}

void RoomListRow::DrawChara(const NetRoomListRowValues& v) {
  if (v.chara < 0) return;
  sprite_.SetChara(v.chara, v.colour);
  sprite_.Draw(v.rowX + 382, kRoomRowPitch * v.row + 102, 1, Shade(v), kRowLayer);
}

void RoomListRow::DrawHost(const NetRoomListRowValues& v, const NetRoomListRowLook& look) {
  if (v.host.valid == 0) return;
  const int32_t Y = kRoomRowPitch * v.row;
  if (look.sheets != nullptr)
    look.sheets->DrawNetworkIcon(nullptr, v.rowX + 482, Y + 154, v.host.iconKind, v.host.iconVariant, kRowWhite,
                                 kRowLayer);
  if (look.names != nullptr) look.names->DrawNetworkTextItem(v.rowX + 516, Y + 158, v.host.name, kRowWhite, kRowLayer);
}

void RoomListRow::DrawRoomName(const NetRoomListRowValues& v, const NetRoomListRowLook& look) {
  if (look.names != nullptr)
    look.names->DrawNetEntryNameText(v.rowX + 440, kRoomRowPitch * v.row + 114, 0, v.name, kRowLayer);
}

void RoomListRow::DrawMemberCount(const NetRoomListRowValues& v, const NetRoomListRowLook& look) {
  const int32_t Y = kRoomRowPitch * v.row;
  // For row 2 the icon goes at y 310 and the text at 314; the icon ends at x 812 and the text
  // starts one pixel after it.
  if (look.sheets != nullptr)
    look.sheets->DrawIconSheetPiece(1, v.rowX + 780, Y + 110, 160, 96, 32, 32, kRowWhite, kRowLayer);
  if (look.text == nullptr) return;
  // Two 32-bit numbers of at most 11 characters, the slash and the terminator need 24 bytes.
  char count[32];
  std::snprintf(count, sizeof count, "%d/%d", static_cast<int>(v.members), static_cast<int>(v.maxMembers));
  look.text->DrawNetworkText(v.rowX + 813, Y + 114, count, kRowLayer);
}

void RoomListRow::Draw(const NetRoomListRowValues& v, const NetRoomListRowLook& look) {
  DrawCursor(v);
  DrawStateAndPing(v, look);
  DrawChara(v);
  DrawHost(v, look);
  DrawRoomName(v, look);
  DrawMemberCount(v, look);
}

}  // namespace netwidgets
