/*
 * Turns marked-up command text into a list of drawing steps, and runs a window that pages through
 * command lists. Reset picks the pages and the first list; Update then reads the pad once a frame
 * and hands it to UpdateWithPad, which steps the window from opening to closed. A page change only
 * leaves a request in `requestedList`; SwitchLists, at the end of the same frame, makes it the
 * current list and counts its rows. Cursor positions count move rows only, and MoveRows maps them
 * to the list's own rows.
 */
#include "training/command_view.h"

#include <algorithm>

#include "audio/se_manager.h"
#include "battle/battle_state.h"
#include "input/pad_input.h"
#include "menus/command_list.h"
#include "scene/scene_dlg.h"
#include "training/training_mode.h"

namespace training {

namespace {

void ViewSe(int32_t number) { audio::SoundEffectManager().PlayNormal(number); }

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Digits give 0 to 9, 'A' to 'F' 10 to 15, and 'S' to 'Z' run downwards from 107 to 100. Any other
// character gives -1, which the layout takes as plain text.
int32_t CommandGlyphCode(char c, bool mirrored) {
  if (IsDigitChar(c)) {
    int32_t d = c - '0';
    if (mirrored) {
      // Swaps left and right on a keypad: 1 with 3, 4 with 6, 7 with 9. The middle column and 0
      // stay.
      static constexpr int32_t kMirror[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
      d = kMirror[d];
    }
    return d;
  }
  if (c >= 'A' && c <= 'F') return 10 + (c - 'A');
  if (c >= 'S' && c <= 'Z') return 107 - (c - 'S');
  return -1;
}

// Codes below 100 share one cell width, and the eight from 100 have their own: 'Z' (100) takes 32,
// 'S' (107) takes 80. Other codes, -1 included, take no room.
int32_t CommandGlyphWidth(int32_t code) {
  if (code >= 0 && code < 100) return 25;
  static constexpr int32_t kWide[8] = {32, 32, 48, 64, 48, 64, 80, 80};
  if (code >= 100 && code <= 107) return kWide[code - 100];
  return 0;
}

// `out` is filled on a false return too, so the caller still gets an advance: 0 for number 1, 25
// for -1.
bool CommandPictureOf(int32_t number, CommandPicture* out) {
  *out = CommandPicture{};
  switch (number) {
    case 0: *out = {112, 0, 16, 32, 12, 20}; return true;
    case 2: *out = {48, 0, 64, 24, 4, 64}; return true;
    case 3: *out = {0, 0, 48, 24, 4, 48}; return true;
    case 4: *out = {0, 24, 48, 24, 4, 48}; return true;
    case 5: *out = {48, 24, 64, 24, 4, 64}; return true;
    default:
      // A number without a picture takes no room, a negative one a cell.
      out->advance = number < 0 ? 25 : 0;
      return false;
  }
}

// Reads the text once from left to right in two modes, plain and glyph, with '@' switching between
// them. Mirroring touches only the digits read as glyphs; colour, space and picture numbers stay
// as written.
std::vector<CommandTextOp> CommandText_Layout(const std::string& text, bool mirrored) {
  std::vector<CommandTextOp> ops;
  const size_t n = text.size();
  // Text that follows text joins the last step, so a run added one character at a time ends up as
  // a single step.
  auto put_text = [&ops](const std::string& s) {
    if (s.empty()) return;
    if (!ops.empty() && ops.back().kind == CommandTextOp::kText) {
      ops.back().text += s;
    } else {
      CommandTextOp op;
      op.text = s;
      ops.push_back(op);
    }
  };
  auto put = [&ops](CommandTextOp::Kind kind, int32_t code) {
    CommandTextOp op;
    op.kind = kind;
    op.code = code;
    ops.push_back(op);
  };
  bool glyphs = false;
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (glyphs) {
      // Either mark ends the glyphs and is used up by that, so a '*' here picks no colour: "@6*3"
      // gives glyph 6, the text's own colour, then the text "3".
      if (c == '*' || c == '@') {
        glyphs = false;
        put(CommandTextOp::kColour, -1);
        ++i;
        continue;
      }
      const int32_t code = CommandGlyphCode(c, mirrored);
      if (code >= 0) {
        put(CommandTextOp::kGlyph, code);
      } else {
        // This takes in '/', so escapes are not read among glyphs.
        put_text(std::string(1, c));
      }
      ++i;
      continue;
    }
    if (c == '*') {
      // A colour mark: a digit picks the table's entry, anything else (or
      // nothing) goes back to the text's own colour and stays text.
      if (i + 1 < n && IsDigitChar(text[i + 1])) {
        put(CommandTextOp::kColour, text[i + 1] - '0');
        i += 2;
      } else {
        put(CommandTextOp::kColour, -1);
        i += 1;
      }
      continue;
    }
    if (c == '@') {
      glyphs = true;
      ++i;
      continue;
    }
    if (c == '/') {
      if (i + 1 >= n) break;  // a lone slash at the end draws nothing
      const char e = text[i + 1];
      switch (e) {
        case 'n':
          put(CommandTextOp::kNewLine, 0);
          i += 2;
          continue;
        case 't':
          put(CommandTextOp::kTab, 0);
          i += 2;
          continue;
        case 'l':
          put_text("/");
          // The character after the 'l' is skipped as well, held to the text's end: "/lab" gives
          // "/" and then "b".
          i = std::min(n, i + 3);
          continue;
        case 's':
          // "/s3" gives three spaces and "/sf012" the extra glyph 12. "/s0" matches neither form,
          // so its "0" is read on as text.
          if (i + 2 < n && IsDigitChar(text[i + 2]) && text[i + 2] != '0') {
            put_text(std::string(static_cast<size_t>(text[i + 2] - '0'), ' '));
            i += 3;
          } else if (i + 5 < n && text[i + 2] == 'f' && IsDigitChar(text[i + 3]) && IsDigitChar(text[i + 4]) &&
                     IsDigitChar(text[i + 5])) {
            put(CommandTextOp::kExGlyph, (text[i + 3] - '0') * 100 + (text[i + 4] - '0') * 10 + (text[i + 5] - '0'));
            i += 6;
          } else {
            // A broken "/s" escape takes only its two characters.
            i += 2;
          }
          continue;
        case 'x':
          // Needs two digits: "/x05" is picture 5. Otherwise only the "/x" is dropped and what
          // follows is read as usual.
          if (i + 3 < n && IsDigitChar(text[i + 2]) && IsDigitChar(text[i + 3])) {
            put(CommandTextOp::kPicture, (text[i + 2] - '0') * 10 + (text[i + 3] - '0'));
            i += 4;
          } else {
            i = std::min(n, i + 2);
          }
          continue;
        case '<': {
          // "/<" base "|" ruby ">": without its closing mark the rest is
          // dropped rather than read on.
          const size_t bar = text.find('|', i + 2);
          const size_t end = bar == std::string::npos ? std::string::npos : text.find('>', bar + 1);
          if (end == std::string::npos) {
            i = n;
            continue;
          }
          CommandTextOp op;
          op.kind = CommandTextOp::kRuby;
          // In "/<ab|cd>" at position 0 the bar is at 4 and the end at 7: the base is "ab", the
          // ruby "cd", and reading goes on at 8.
          op.text = text.substr(i + 2, bar - (i + 2));
          op.ruby = text.substr(bar + 1, end - (bar + 1));
          ops.push_back(op);
          i = end + 1;
          continue;
        }
        // An unknown escape is dropped together with its letter.
        default:
          i += 2;
          continue;
      }
    }
    put_text(std::string(1, c));
    ++i;
  }
  return ops;
}

// An empty text counts as one line. Mirroring adds or removes no line breaks, so the count holds
// for both directions.
int32_t CommandText_Lines(const std::string& text) {
  int32_t lines = 1;
  for (const CommandTextOp& op : CommandText_Layout(text, false)) {
    if (op.kind == CommandTextOp::kNewLine) ++lines;
  }
  return lines;
}

// Clamped while still signed: a negative alpha cast first would become a huge value.
uint32_t CommandView_Colour(int32_t index, int32_t alpha) {
  return menus::ColorWithAlpha(index, static_cast<uint32_t>(std::clamp(alpha, 0, 255)));
}

void CommandView_TakeCharaPair(const int32_t chara[2], int32_t out[2]) {
  for (int32_t side = 0; side < 2; ++side) out[side] = chara[side] < 0 ? -1 : chara[side];
}

CCommandView::CCommandView() = default;
CCommandView::~CCommandView() {
  cursorSprite.Finalize();
  // Only the sheet loaded by Reset is deleted; the battle's monitor sheet is just borrowed.
  if (own_sheet_ != nullptr) gfx::DeleteDxTexture(own_sheet_);
}

// Asked anew on each call, so the battle's sheet is preferred whenever there is one, even if the
// window has loaded its own.
gfx::DxTexHandle CCommandView::GlyphSheet() const {
  if (gfx::DxTexHandle battle_sheet = CBtlTrainingMode_MonitorSheet()) return battle_sheet;
  return own_sheet_;
}

// Reads `characters` and `firstSide`, so both must be set before the call. The window does not
// open here: the next update finds kOpenAsked and starts the fade.
void CCommandView::Reset(bool inactive) {
  listReady = closed = frames = fade = cursor = scrollTop = pageIndex = rowCount = 0;
  requestedList = -1;
  firstSide = std::max(firstSide, 0) & 1;
  shownSide = firstSide;
  // A side without a character gives way to the other; if neither has one, list 0 is used.
  if (characters[shownSide] < 0) shownSide = 1 - shownSide;
  currentList = std::max(characters[shownSide], 0);
  pages[0] = kBasicList;
  pages[1] = characters[0];
  pages[2] = characters[1];
  // Two players of the same character share a page, and the count of 2 keeps the duplicate in
  // `pages[2]` out of reach.
  pageCount = characters[0] == characters[1] ? 2 : 3;
  noInfo = 0;
  infoAvailable = 0;
  state = inactive ? kInactive : kOpenAsked;
  // Outside a training battle nobody has the glyph sheet loaded: the window
  // brings its own for as long as it lives.
  if (!inactive && CBtlTrainingMode_MonitorSheet() == nullptr && own_sheet_ == nullptr) {
    own_sheet_ = gfx::LoadTextureFromFile(kMonitorSheetPath);
  }
}

// Gives indices into the list's rows, and nothing until `listReady` is set.
std::vector<int32_t> CCommandView::MoveRows() const {
  std::vector<int32_t> rows;
  const menus::CmdListRecord* list = listReady != 0 ? menus::GetCommandList(currentList) : nullptr;
  if (list == nullptr) return rows;
  for (size_t i = 0; i < list->rows.size(); ++i) {
    // Move rows; the colour rows between them only colour the list's texts.
    const auto* move = dynamic_cast<const menus::CmdList_Cmd*>(list->rows[i].get());
    if (move != nullptr && move->kind == 1) rows.push_back(static_cast<int32_t>(i));
  }
  return rows;
}

namespace {
// Goes through two indices: with `rows` {0, 2, 3}, row 1 is the list's row 2. `rows` must come
// from the same list, as its entries are not checked against it.
const menus::CmdList_Word_base* RowOf(int32_t list_id, const std::vector<int32_t>& rows, int32_t row) {
  const menus::CmdListRecord* list = menus::GetCommandList(list_id);
  if (list == nullptr || row < 0 || row >= static_cast<int32_t>(rows.size())) return nullptr;
  return list->rows[static_cast<size_t>(rows[static_cast<size_t>(row)])].get();
}
std::string Str(const char* s) { return s != nullptr ? s : ""; }
}  // namespace

std::string CCommandView::RowText(int32_t row) const {
  const menus::CmdList_Word_base* r = RowOf(currentList, MoveRows(), row);
  return r != nullptr ? Str(r->GetText()) : "";
}
std::string CCommandView::RowCommand(int32_t row) const {
  const menus::CmdList_Word_base* r = RowOf(currentList, MoveRows(), row);
  return r != nullptr ? Str(r->GetCommand()) : "";
}
std::string CCommandView::RowInfo(int32_t row) const {
  const menus::CmdList_Word_base* r = RowOf(currentList, MoveRows(), row);
  return r != nullptr ? Str(r->GetInfo()) : "";
}

// Wraps at both ends. With 12 rows, +10 from row 5 stops at row 11, and +10 again goes to row 0.
void CCommandView::MoveCursor(int32_t step) {
  const int32_t n = rowCount;
  if (n <= 0) {
    cursor = scrollTop = 0;
    return;
  }
  const bool at_edge = cursor == 0 || cursor == n - 1;
  int32_t next = cursor + step;
  // A ten-row jump from inside the list stops at its edge before it wraps.
  if ((step == 10 || step == -10) && !at_edge) {
    if (next >= n) {
      cursor = n - 1;
      scrollTop = std::max(0, n - kShownRows);
      return;
    }
    if (next < 0) {
      cursor = 0;
      scrollTop = 0;
      return;
    }
  }
  if (next >= n) next = 0;
  if (next < 0) next = n - 1;
  cursor = next;
  // Keeps a row in view beyond the cursor on either side, except at the list's ends. The last
  // clamp is for a list shorter than the window and for cursor 0, which both give a negative
  // scroll.
  if (cursor >= scrollTop + kShownRows - 1) scrollTop = std::min(cursor - (kShownRows - 2), n - kShownRows);
  if (cursor < scrollTop + 1) scrollTop = cursor - 1;
  scrollTop = std::max(0, scrollTop);
  cursor = std::max(0, cursor);
}

// Both steps run in one call: the first makes the requested list current, and the second then
// finds it not ready and counts its rows.
void CCommandView::SwitchLists() {
  if (requestedList >= 0 && requestedList != currentList) {
    cursor = 0;
    listReady = 0;
    currentList = requestedList;
  }
  if (requestedList == currentList && listReady == 0) {
    // Lists are loaded with the game's tables: a list that is not there
    // shows an empty page.
    listReady = 1;
    requestedList = -1;
    // MoveRows answers empty while `listReady` is 0, so the flag has to be set before this count.
    rowCount = menus::GetCommandList(currentList) != nullptr ? static_cast<int32_t>(MoveRows().size()) : 0;
  }
}

void CCommandView::Update() {
  if (state == kInactive) return;
  input::CPadSnapshot snap;
  snap.ReadPad(pad, 0);
  Pad in;
  const uint8_t entered = input::DirByte(snap.dir, 1);
  // A direction outside the keypad's 0 to 9 counts as none.
  in.direction = entered <= 9 ? entered : 0;
  in.decide = snap.IsDecidePushed(1);
  in.cancel = snap.IsCancelPushed(1);
  in.r1 = (snap.buttons[input::kPadRightShoulder] & input::kPadPushed) != 0;
  in.l1 = (snap.buttons[input::kPadLeftShoulder] & input::kPadPushed) != 0;
  UpdateWithPad(in);
}

void CCommandView::UpdateWithPad(const Pad& in) {
  if (state == kInactive) return;
  int32_t step = 0;
  if (in.direction == 2) step = 1;
  if (in.direction == 8) step = -1;
  if (in.direction == 6) step = 10;
  if (in.direction == 4) step = -10;
  const bool leave = in.cancel || in.decide;
  // The right shoulder wins when both are pushed.
  const int32_t page_step = in.r1 ? 1 : in.l1 ? -1 : 0;
  switch (state) {
    case kOpenAsked:
      fade = 0;
      state = kOpening;
      frames = 0;
      requestedList = currentList;
      // No request equals -1, so SwitchLists sees a change at the end of this call and sets the
      // list up.
      currentList = -1;
      listReady = 0;
      // Page 0 is the basic list, so the sides' pages start at 1.
      pageIndex = characters[0] == characters[1] ? 1 : shownSide + 1;
      cursorSprite.SetKind(4);
      break;
    case kOpening:
      // The count was zeroed and then raised at the end of the last call, so the first fade frame
      // sees 1.
      fade = frames * 255 / kFadeFrames;
      if (frames >= kFadeFrames) {
        fade = 255;
        state = kOpen;
      }
      break;
    case kOpen:
      if (listReady != 0) {
        // A page change takes the frame, and a row step pushed with it is ignored.
        if (page_step != 0) {
          // The remainder of a negative number is negative, hence the added count: from page 0 of
          // 3, one back gives -1, then 2.
          pageIndex = ((pageIndex + page_step) % pageCount + pageCount) % pageCount;
          cursor = scrollTop = 0;
          requestedList = pages[pageIndex];
          ViewSe(scene::kSeCursorMove);
        } else if (step != 0) {
          MoveCursor(step);
          ViewSe(scene::kSeCursorMove);
        }
      }
      // Tested outside the `listReady` check, so the player can leave whether or not a list is in
      // place.
      if (leave) {
        state = kClosing;
        frames = 0;
        ViewSe(scene::kSeCancel);
      }
      // RowInfo is empty when the cursor has no row, so an empty list offers no info.
      infoAvailable = noInfo == 0 && !RowInfo(cursor).empty() ? 1 : 0;
      break;
    case kClosing:
      fade = 255 - frames * 255 / kFadeFrames;
      if (frames >= kFadeFrames) {
        fade = 0;
        state = kClosed;
        frames = 0;
      }
      break;
    case kClosed:
      // Raised one update after the fade has ended, since the closing step only changes the state.
      closed = 1;
      break;
    default:
      break;
  }
  SwitchLists();
  cursorSprite.Update();
  ++frames;
}

}  // namespace training
