/*
 * Runs the network mode's root menu as three state machines, one inside the other. The root flow
 * steps the inner flow, which steps the row screen and puts its own dialogs, the record upload and
 * the player's board around it. The pad goes down through them, and a choice comes back up as a
 * row code, then as a kind one higher, then as the result RootResultOfKind gives. Lost connections
 * and a pending lobby join are watched at the outermost level and go down as a leave request. A
 * choice that leaves the menu is handed up after the rows have slid out.
 */
#include "netmenu/net_root_menu.h"

#include <cstdio>

#include "gfx/draw_list.h"
#include "netmenu/net_draw_bits.h"
#include "netmenu/net_first_entry.h"
#include "netmenu/net_menu_online.h"
#include "netmenu/net_own_card_data.h"
#include "netmenu/net_player_board.h"
#include "netmenu/network_menu.h"
#include "netwidgets/net_illust.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "online/network_dialog.h"
#include "scene/scene_dlg.h"

namespace netmenu {

namespace {

// Indexed by row. The inner flow takes codes 1 to 9 as choices, so kRootLeaveCode has to lie
// outside that range, or the leave row would be taken without its question.
constexpr int32_t kRootRowCodes[kRootRows] = {1, 2, 0, 6, 7, 8, 9, kRootLeaveCode};
// The sub-list's entries: making a room, finding one.
constexpr int32_t kRootSubEntryCodes[kRootSubEntries] = {4, 3};

constexpr int32_t kRootDecideSe = 156;
constexpr int32_t kRootCancelSe = 143;
constexpr int32_t kRootOwnBoardSe = 156;
// The own board over the menu and its notices.
constexpr int32_t kRootOwnBoardLayer = 600;

// Texts: root_menu.csv rows 0..7 name the rows, 8 and 9 the sub-list's
// entries; root_menu_info.csv's rows are the rows' help lines.
constexpr int32_t kRootRowNameRow = 0;
constexpr int32_t kRootSubNameRow = 8;
constexpr int32_t kRootInfoTable = 1;
// The rows' plates: rows 103.. of the rectangle table, on the list sheet.
constexpr int32_t kRootPlateRect = 103;

// Layout of the screen.
constexpr int32_t kRootRowsX = 120;
constexpr int32_t kRootRowsY = 186;
// With a plate 44 high a step of 52 leaves a gap of 8; the cursor's edge takes 4 of it. The eighth
// row starts at 186 + 7 * 52 = 550 and ends at 594, above the help line at 612.
constexpr int32_t kRootRowStep = 52;
constexpr int32_t kRootPlateW = 400;
constexpr int32_t kRootPlateH = 44;
constexpr int32_t kRootSubX = kRootRowsX + kRootPlateW + 24;
// Puts a row's plate at 120 - 560 = -440, so its right edge is at -40, off the screen.
constexpr int32_t kRootSlideFrom = -560;
constexpr int32_t kRootHelpY = 612;
// A higher layer lies over a lower one: edges and panels, then plates, then text.
constexpr int32_t kRootLayerPanel = 290;
constexpr int32_t kRootLayerPlate = 300;
constexpr int32_t kRootLayerText = 310;

constexpr uint32_t kRootPlainPlate = 0xFF203858u;
constexpr uint32_t kRootCursorEdge = 0xFFFFE070u;
constexpr uint32_t kRootHelpPanel = 0xC0081828u;

}  // namespace

int32_t RootRowResultCode(int32_t row) { return row >= 0 && row < kRootRows ? kRootRowCodes[row] : 0; }

// The kind is the row code plus one: the fourth row has code 6, so kind 7, the blackout result.
// Kind 1 means nothing was chosen and gives 0, on which the root flow starts the menu again; 12 is
// the player leaving.
int32_t RootResultOfKind(int32_t chosen_kind) {
  switch (chosen_kind) {
    case 1: return 0;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 7: return kRootResultBlackout;
    case 8: return 10;
    case 9: return 11;
    case 10: return 12;
    case 12: return kRootResultLeave;
    default: return kRootResultOther;
  }
}

// ---- the screen

void NetSubMenuScreen::Reset() {
  // The two list cursors are left alone here, which lets Open still read the row the player was
  // last on.
  request_ = 0;
  state_ = kIdle;
  result_ready_ = false;
  result_kind_ = pending_kind_ = kNoResult;
  result_code_ = pending_code_ = 0;
  close_request_ = false;
  fresh_ = false;
  slide_.Clear();
  netwidgets::NetChoiceMenu4_Reset(choice_);
  choice_confirmed_ = false;
}

// Keeps the cursor on its last row across openings: the row is read before Init and set again
// after it. ApplyRequests comes last because a request moves the cursor off that row.
void NetSubMenuScreen::Open() {
  const int32_t row = main_.Selected();
  Reset();
  main_.Init(netwidgets::CListCursor::kVertical);
  sub_.Init(netwidgets::CListCursor::kVertical);
  main_.SetRow(row >= 0 && row < kRootRows ? row : 0);
  slide_.Start(kRootSlideFrom, 0, kRootSlideFrames);
  Restart();
  ApplyRequests();
}

// Turns the caller's flags into a cursor position and a pending request, which UpdateMainList
// treats as a decide. When several flags are up the later test wins. For the sub-list a request
// chooses just the entry: request_c with row_value 1 opens it on entry 1, and the player still has
// to decide there.
void NetSubMenuScreen::ApplyRequests() {
  SubMenuRequests* r = look_.requests;
  request_ = 0;
  if (r == nullptr) return;
  if (r->request_a) {
    main_.SetRow(0);
    request_ = 1;
  }
  if (r->request_b) {
    main_.SetRow(1);
    request_ = 2;
  }
  if (r->request_c) {
    main_.SetRow(kRootSubRow);
    sub_.SetRow(r->row_value == 1 ? 1 : 0);
    request_ = r->row_value == 1 ? 4 : 3;
  }
  if (r->request_d) {
    main_.SetRow(kRootSubRow);
    sub_.SetRow(1);
    request_ = 4;
  }
  // The flags are used once; left up, they would enter the same row again at the next opening.
  r->request_a = r->request_b = r->request_c = r->request_d = r->request_e = r->request_f = false;
  r->row_value = 0;
}

// Gives the rows the pad again without sliding them in anew, as slide_ is not touched. A pending
// request_ also survives, so one made at the opening still acts after an upload has held the menu
// back.
void NetSubMenuScreen::Restart() {
  result_ready_ = false;
  close_request_ = false;
  state_ = kMainList;
  fresh_ = true;
  ShowNotice(1);
}

// A bar already showing this kind is left alone, so going back to the rows does not play its
// opening again. One showing another kind changes in place; otherwise it is opened.
void NetSubMenuScreen::ShowNotice(int32_t kind) {
  netwidgets::CNoticeBar* bar = look_.notice;
  if (bar == nullptr) return;
  if (bar->state() == netwidgets::CNoticeBar::kShown) {
    if (bar->kind() != kind) bar->ChangeKind(kind, 110);
  } else {
    bar->OpenWithHeader(kind, 110);
  }
}

// Raises a flag and no more; the main list, the sub-list, the choice menu and the posted state
// turn it into StartClose in their next Update.
void NetSubMenuScreen::RequestClose() { close_request_ = true; }

// Takes back a result already posted. The pending pair is published instead, once the slide has
// hidden the rows.
void NetSubMenuScreen::StartClose() {
  close_request_ = false;
  result_ready_ = false;
  // Rows closed before they arrived leave from where they are, over the
  // same frames.
  if (slide_.state != netwidgets::CDestinationMover::kShown) slide_.Start(kRootSlideFrom, slide_.position, kRootSlideFrames);
  slide_.StartBack();
  if (look_.notice != nullptr) look_.notice->Close();
  state_ = kClosing;
}

void NetSubMenuScreen::Update(const scene::MenuInput& input) {
  if (look_.notice != nullptr) look_.notice->Update();
  switch (state_) {
    case kMainList: UpdateMainList(input); return;
    case kSubList: UpdateSubList(input); return;
    case kMessage: UpdateMessage(); return;
    case kFirstEntryChoice: UpdateChoiceMenu(input); return;
    // The result is out and the pad is not read: the rows stand still until the holder calls
    // Restart or RequestClose.
    case kPosted:
      if (close_request_) StartClose();
      return;
    case kClosing:
      slide_.Update();
      if (slide_.state == netwidgets::CDestinationMover::kHidden) {
        // Published after the slide, so whoever waits on result_ready can go on at once without
        // cutting the animation off.
        result_kind_ = pending_kind_;
        result_code_ = pending_code_;
        result_ready_ = true;
        state_ = kClosed;
      }
      return;
    default: return;
  }
}

void NetSubMenuScreen::UpdateMainList(const scene::MenuInput& input) {
  // Tested before the pad, so a close asked for from outside wins over a decide on the same frame.
  if (close_request_) {
    StartClose();
    return;
  }
  slide_.Update();
  // A request acts at once, as a decide would; the player's own input
  // waits for the frame after the opening.
  if (fresh_ && request_ == 0) {
    fresh_ = false;
    return;
  }
  fresh_ = false;
  // With a request waiting the cursor does not read the pad, so a direction held on that frame
  // cannot move it off the requested row.
  if (request_ == 0)
    main_.Update(kRootRows, kRootRows, netwidgets::ListCursorInput::FromMenuPad(input.all), sounds_);
  const int32_t row = main_.Selected();
  if (input.all.decide || request_ != 0) {
    const int32_t request = request_;
    // Cleared before the branches below, since some of them come back to this list, where it would
    // act a second time.
    request_ = 0;
    if (row >= 0 && row <= kRootSubRow && OnlineRowsUnavailable()) {
      // The online rows cannot be entered: their message instead, and the
      // player stays in the menu.
      if (look_.dialog != nullptr) look_.dialog->Open(kMsgRootOfflineRows[row], kRootMessageLayer, 0);
      sounds_.PlayNormal(kRootDecideSe);
      state_ = kMessage;
      return;
    }
    // Comes after the unavailable test, so the player is not asked for a level on rows that cannot
    // be entered. UpdateChoiceMenu later takes up the entry where this return leaves it.
    if (row >= 0 && row <= kRootSubRow && OpenChoiceIfNeeded()) {
      sounds_.PlayNormal(kRootDecideSe);
      return;
    }
    if (row == kRootSubRow) {
      // A row decided by the player opens the sub-list on its first
      // entry, quietly when a request chose the entry.
      if (request == 0) {
        sub_.SetRow(0);
        sounds_.PlayNormal(kRootDecideSe);
      }
      OpenSubList();
      return;
    }
    sounds_.PlayNormal(kRootDecideSe);
    pending_kind_ = kDecided;
    pending_code_ = RootRowResultCode(row);
    if (pending_code_ == kRootLeaveCode) {
      // Leaving is asked first: the result is posted at once, and the rows
      // stay while the question is up.
      result_kind_ = kDecided;
      result_code_ = pending_code_;
      result_ready_ = true;
      state_ = kPosted;
      return;
    }
    StartClose();
    return;
  }
  if (input.all.cancel) {
    sounds_.PlayNormal(kRootCancelSe);
    result_kind_ = kCancelled;
    // The code may be left from an earlier decide; the inner flow looks at the kind first, so a
    // cancel is not taken for a choice.
    result_code_ = pending_code_;
    result_ready_ = true;
    state_ = kPosted;
  }
}

// The entry under the cursor is the caller's to set. fresh_ makes the first sub-list frame ignore
// the pad.
void NetSubMenuScreen::OpenSubList() {
  state_ = kSubList;
  fresh_ = true;
  ShowNotice(2);
}

// True when the level choice was opened and the caller must stop there. The notice is closed under
// it; Restart and OpenSubList bring it back.
bool NetSubMenuScreen::OpenChoiceIfNeeded() {
  if (look_.first_entry == nullptr || !NeedsFirstEntryChoice(*look_.first_entry, look_.history)) return false;
  netwidgets::NetChoiceMenu4_Open(choice_);
  choice_confirmed_ = false;
  if (look_.notice != nullptr) look_.notice->Close();
  state_ = kFirstEntryChoice;
  return true;
}

void NetSubMenuScreen::UpdateChoiceMenu(const scene::MenuInput& input) {
  if (close_request_) {
    // A lost session does not wait for the player to answer: the choice
    // goes unasked and the screen closes.
    netwidgets::NetChoiceMenu4_Reset(choice_);
    StartClose();
    return;
  }
  const netwidgets::NetWindowKeys keys{input.all.entered, input.all.decide, input.all.cancel};
  netwidgets::NetMatchConditionOut condition;
  netwidgets::NetChoiceMenu4_Update(choice_, keys, sounds_, condition);
  // Written once: the choice menu goes on being updated until it has closed, and choice_confirmed_
  // keeps a later change from overwriting the level.
  if (condition.changed != 0 && !choice_confirmed_ && look_.first_entry != nullptr) {
    look_.first_entry->level = condition.value;
    look_.first_entry->counter = 0;
    look_.first_entry->choice_made = true;
    choice_confirmed_ = true;
    std::printf("network menu: first online entry: level %d chosen\n", static_cast<int>(condition.value));
  }
  if (!netwidgets::NetChoiceMenu4_IsClosed(choice_)) return;
  if (!choice_confirmed_) {
    // Back or cancel: the row is not entered.
    Restart();
    return;
  }
  // The cursor has not moved since the row was decided, as the main list is not updated during the
  // choice, so this is still the row the player wanted.
  const int32_t row = main_.Selected();
  if (row == kRootSubRow) {
    OpenSubList();
    return;
  }
  pending_kind_ = kDecided;
  pending_code_ = RootRowResultCode(row);
  StartClose();
}

// Without a dialog the message ends on its first frame and the rows come back.
void NetSubMenuScreen::UpdateMessage() {
  online::CNetworkCommonDialog* dialog = look_.dialog;
  if (dialog != nullptr && dialog->Tick()) return;
  if (dialog != nullptr) dialog->Close();
  Restart();
}

void NetSubMenuScreen::UpdateSubList(const scene::MenuInput& input) {
  if (close_request_) {
    StartClose();
    return;
  }
  if (fresh_) {
    fresh_ = false;
    return;
  }
  sub_.Update(kRootSubEntries, kRootSubEntries, netwidgets::ListCursorInput::FromMenuPad(input.all), sounds_);
  // Cancel is tested first, so with both pushes on one frame the player goes back.
  if (input.all.cancel) {
    sounds_.PlayNormal(kRootCancelSe);
    Restart();
    // Undoes the frame without input that Restart asks for: the rows take the pad from the next
    // frame.
    fresh_ = false;
    return;
  }
  if (input.all.decide) {
    sounds_.PlayNormal(kRootDecideSe);
    const int32_t entry = sub_.Selected();
    pending_kind_ = kDecided;
    // An entry outside the table falls back to the first. Entry 1 gives code 3, then kind 4, then
    // result 5.
    pending_code_ = kRootSubEntryCodes[entry >= 0 && entry < kRootSubEntries ? entry : 0];
    StartClose();
  }
}

// A missing table or cell gives an empty string, so the drawing code needs no null test of its
// own.
const char* NetSubMenuScreen::RowName(int32_t row) const {
  const char* text = look_.cells != nullptr ? look_.cells->TableCell(netwidgets::kRootMenuTable, kRootRowNameRow + row)
                                            : nullptr;
  return text != nullptr ? text : "";
}

const char* NetSubMenuScreen::SubEntryName(int32_t entry) const {
  const char* text = look_.cells != nullptr ? look_.cells->TableCell(netwidgets::kRootMenuTable, kRootSubNameRow + entry)
                                            : nullptr;
  return text != nullptr ? text : "";
}

const char* NetSubMenuScreen::HelpLine(int32_t row) const {
  const char* text = look_.cells != nullptr ? look_.cells->TableCell(kRootInfoTable, row) : nullptr;
  return text != nullptr ? text : "";
}

void NetSubMenuScreen::Draw() const {
  if (state_ == kIdle || state_ == kClosed) return;
  const int32_t dx = slide_.position;
  // With no slide set up the screen is drawn opaque.
  const int32_t alpha = slide_.frames > 0 ? slide_.alpha : 255;
  const int32_t selected = main_.Selected();
  // Null when there are no sheets at all, so the tests of sheet below also guard the calls through
  // look_.sheets.
  gfx::DxTexHandle sheet = look_.sheets != nullptr ? look_.sheets->Sheets().listSheet : nullptr;
  netwidgets::NetworkText* text = look_.text;
  netwidgets::NetworkTextState saved;
  if (text != nullptr) {
    // The text drawer's size and colour are changed below and put back after the help line, before
    // the notice and the choice menu draw.
    saved = text->State();
    text->SetTextDrawSize(26);
  }
  for (int32_t row = 0; row < kRootRows; ++row) {
    const int32_t x = kRootRowsX + dx;
    const int32_t y = kRootRowsY + row * kRootRowStep;
    const bool on = row == selected;
    // A quad 4 larger on each side and one layer lower: the plate covers its middle and the rest
    // shows as a border.
    if (on) FlatQuad(x - 4, y - 4, kRootPlateW + 8, kRootPlateH + 8, ScaleAlpha(kRootCursorEdge, alpha), kRootLayerPanel);
    // Grey wins over the cursor's white plate, so an unavailable row still looks so when selected;
    // its edge and text show the cursor.
    const bool grey = row <= kRootSubRow && OnlineRowsUnavailable();
    const uint32_t tint = ScaleAlpha(grey ? kRootGreyRow : on ? 0xFFFFFFFFu : 0xFF9098A8u, alpha);
    if (sheet != nullptr) {
      look_.sheets->DrawAtlasTableRectSized(x, y, kRootPlateW, kRootPlateH, sheet, kRootPlateRect + row, tint, kRootLayerPlate);
    } else {
      FlatQuad(x, y, kRootPlateW, kRootPlateH, ScaleAlpha(kRootPlainPlate, alpha), kRootLayerPlate);
    }
    if (text != nullptr) {
      text->State().textColour = ScaleAlpha(on ? 0xFFFFFFFFu : 0xFFC8D0DCu, alpha);
      text->DrawNetworkText(x + 24, y + 8, RowName(row), kRootLayerText);
    }
  }
  // While closing, the sub-list is drawn when the pending code is one of its own (4 or 3), so it
  // slides out with the rows; otherwise it is dropped as the close begins.
  if (state_ == kSubList || (state_ == kClosing && pending_code_ != 0 &&
                             (pending_code_ == kRootSubEntryCodes[0] || pending_code_ == kRootSubEntryCodes[1]))) {
    for (int32_t entry = 0; entry < kRootSubEntries; ++entry) {
      const int32_t x = kRootSubX + dx;
      // The first entry stands level with the row that opens the list, the next one a step below.
      const int32_t y = kRootRowsY + (kRootSubRow + entry) * kRootRowStep;
      const bool on = entry == sub_.Selected();
      if (on) FlatQuad(x - 4, y - 4, kRootPlateW - 80 + 8, kRootPlateH + 8, ScaleAlpha(kRootCursorEdge, alpha), kRootLayerPanel);
      if (sheet != nullptr) {
        look_.sheets->DrawAtlasTableRectSized(x, y, kRootPlateW - 80, kRootPlateH, sheet, kRootPlateRect + kRootRows + entry,
                                              ScaleAlpha(0xFFFFFFFFu, alpha), kRootLayerPlate);
      } else {
        FlatQuad(x, y, kRootPlateW - 80, kRootPlateH, ScaleAlpha(kRootPlainPlate, alpha), kRootLayerPlate);
      }
      if (text != nullptr) {
        text->State().textColour = ScaleAlpha(0xFFFFFFFFu, alpha);
        text->DrawNetworkText(x + 24, y + 8, SubEntryName(entry), kRootLayerText);
      }
    }
  }
  // The help line of the row under the cursor.
  FlatQuad(kRootRowsX + dx, kRootHelpY, 1040, 48, ScaleAlpha(kRootHelpPanel, alpha), kRootLayerPanel);
  if (text != nullptr) {
    text->SetTextDrawSize(22);
    text->State().textColour = ScaleAlpha(0xFFE8F0FFu, alpha);
    text->DrawNetworkText(kRootRowsX + dx + 20, kRootHelpY + 12, HelpLine(selected), kRootLayerText);
    text->State() = saved;
  }
  if (look_.notice != nullptr) look_.notice->Draw();
  if (state_ == kFirstEntryChoice) DrawFirstEntryChoice(choice_, look_.text, look_.cells);
}

// ---- the inner flow

void NetSubMenuFlow::Reset() {
  state_ = kOff;
  chosen_kind_ = 1;
  close_kind_ = 1;
  leave_request_ = false;
  upload_ended_ = false;
  screen_.Reset();
}

void NetSubMenuFlow::RequestPlayerIllustration(bool force) {
  if (illustration_ == nullptr || characters_ == nullptr) return;
  illustration_->Request(characters_->CurrentCharacter(), force);
}

void NetSubMenuFlow::StartOwnCard() {
  if (own_card_ == nullptr || own_record_ == nullptr) return;
  own_card_->Start(screen_.row(), OwnCardDataOf(own_record_->OwnRecord()));
}

// The state test lets both the choice paths and Close call this, whether or not the card has
// already been closed.
void NetSubMenuFlow::CloseOwnCard() {
  if (own_card_ != nullptr && own_card_->GetState() == netwidgets::CPlayerBoardFollower::kFollowing) own_card_->Close();
}

// The screen is opened before the upload but not stepped during it, so the rows begin to slide in
// when BackToMenu hands over to the menu.
void NetSubMenuFlow::Start(bool upload_requested) {
  Reset();
  screen_.Open();
  StartOwnCard();
  // The menu opens with the player's illustration playing its entry, even
  // when that character is the one already loaded.
  RequestPlayerIllustration(true);
  if (upload_requested) {
    StartUpload();
  } else {
    state_ = kMenu;
  }
}

void NetSubMenuFlow::BackToMenu() {
  chosen_kind_ = 1;
  screen_.Restart();
  state_ = kMenu;
}

void NetSubMenuFlow::AskExit() {
  online_.Dialog().Open(kMsgRootLeaveQuestion, kRootQuestionLayer, 0);
  state_ = kQuestion;
}

// Also the way a retry begins. When the upload does not start it is still ended, then the failure
// question is put up.
void NetSubMenuFlow::StartUpload() {
  upload_ended_ = false;
  if (online_.StartRecordUpload()) {
    online_.Dialog().Open(kMsgRootUploading, kRootDialogLayer, 0);
    state_ = kUploadWait;
    return;
  }
  online_.EndRecordUpload();
  online_.Dialog().Open(kMsgRootUploadFailed, kRootDialogLayer, 0);
  state_ = kUploadFailed;
}

// The kind is kept aside until the rows are gone. Kind 1 serves a leave request, where the root
// flow already holds its own result; 12 is the player's way out.
void NetSubMenuFlow::Close(int32_t kind) {
  CloseOwnCard();
  close_kind_ = kind;
  screen_.RequestClose();
  state_ = kClosingDown;
}

void NetSubMenuFlow::Step(const scene::MenuInput& input) {
  online::CNetworkCommonDialog& dialog = online_.Dialog();
  switch (state_) {
    case kMenu:
      if (leave_request_) {
        Close(1);
        return;
      }
      // Handled before the screen is stepped, so the frame that opens the board does not also move
      // or decide a row.
      if (own_board_ != nullptr && input.first_button_pad >= 0 && screen_.state() == NetSubMenuScreen::kMainList) {
        sounds_.PlayNormal(kRootOwnBoardSe);
        CloseOwnCard();
        own_board_->Open(online_.PlayerName());
        state_ = kOwnBoard;
        return;
      }
      screen_.Update(input);
      if (own_card_ != nullptr) own_card_->SetSelection(screen_.row());
      if (!screen_.result_ready()) return;
      // These codes arrive with the screen already closed, so the flow is done without a closing
      // state. Code 4 becomes kind 5, which the root flow turns into result 6.
      if (screen_.result_kind() == NetSubMenuScreen::kDecided && screen_.result_code() >= 1 &&
          screen_.result_code() <= 9) {
        chosen_kind_ = screen_.result_code() + 1;
        CloseOwnCard();
        state_ = kDone;
        return;
      }
      // Row 7 and cancel ask whether to leave online play.
      screen_.ClearResult();
      AskExit();
      return;
    case kOwnBoard:
      if (leave_request_) own_board_->BeginClose();
      // The rows are not stepped under the board and are found as they were left. The card was
      // closed for it and is started again.
      if (own_board_->Update(input)) return;
      if (leave_request_) {
        Close(1);
      } else {
        StartOwnCard();
        state_ = kMenu;
      }
      return;
    case kQuestion: {
      // Keeps the notice bar moving under the question; the screen is in its posted state and
      // ignores the pad.
      screen_.Update(input);
      if (dialog.Tick()) return;
      const scene::CSceneMessageDlg* window = dialog.window();
      // Read before the dialog is closed. No window counts as a no, and a leave request goes
      // before either answer.
      const bool yes = window != nullptr && window->result == scene::kDlgResultPositive;
      dialog.Close();
      if (leave_request_) {
        Close(1);
      } else if (yes) {
        Close(12);
      } else {
        BackToMenu();
      }
      return;
    }
    case kUploadWait: {
      const bool open = dialog.Tick();
      // The upload is polled until it ends, its result read before EndRecordUpload; the flag keeps
      // later frames, which just wait for the notice, from polling it again.
      if (!upload_ended_) {
        if (online_.PollRecordUpload()) return;
        const int32_t result = online_.RecordUploadResult();
        online_.EndRecordUpload();
        upload_ended_ = true;
        if (result < 0) {
          dialog.Open(kMsgRootUploadFailed, kRootDialogLayer, 0);
          state_ = kUploadFailed;
          return;
        }
      }
      // The notice stays up a moment, then closes with its fade.
      if (open) {
        // The close_requested test makes BeginClose run once, so the fade is not begun anew each
        // frame.
        if (dialog.dialog().frame_counter >= kRootUploadNoticeFrames && dialog.dialog().close_requested == 0)
          dialog.BeginClose();
        return;
      }
      dialog.Close();
      // The uploaded record goes with the character for the next match;
      // the illustration follows it when it changed.
      if (characters_ != nullptr) characters_->PickForMatch();
      RequestPlayerIllustration(false);
      if (leave_request_) {
        Close(1);
      } else {
        BackToMenu();
      }
      return;
    }
    case kUploadFailed: {
      if (dialog.Tick()) return;
      const scene::CSceneMessageDlg* window = dialog.window();
      const bool retry = window != nullptr && window->result == scene::kDlgResultPositive;
      dialog.Close();
      if (retry && !leave_request_) {
        StartUpload();
      } else {
        // Declining the retry leaves online play. On a leave request the kind does not matter, as
        // the root flow keeps its own result.
        Close(12);
      }
      return;
    }
    case kClosingDown:
      screen_.Update(input);
      if (screen_.state() == NetSubMenuScreen::kClosed) {
        chosen_kind_ = close_kind_;
        state_ = kDone;
      }
      return;
    default: return;
  }
}

void NetSubMenuFlow::Draw() const {
  screen_.Draw();
  if (state_ == kOwnBoard) own_board_->Draw(kRootOwnBoardLayer);
  if (state_ == kQuestion || state_ == kUploadWait || state_ == kUploadFailed) online_.Dialog().Draw();
}

// ---- the root flow

void NetRootMenuFlow::Reset() {
  state_ = kOff;
  result_ = 0;
  pending_result_ = 0;
  blackout_ = false;
  inner_.Reset();
}

void NetRootMenuFlow::Start(bool upload_requested) {
  Reset();
  inner_.Start(upload_requested);
  state_ = kRunning;
}

// The first loss found is the one reported, so a lost session hides the others, and a lobby join
// counts when nothing is lost.
int32_t NetRootMenuFlow::WatchResult() {
  if (online_.SessionLost()) return kRootResultSessionLost;
  if (online_.NetworkLost()) return kRootResultNetworkLost;
  if (online_.StorefrontLost()) return kRootResultStorefrontLost;
  if (online_.LobbyJoinPending()) return kRootResultLobbyJoin;
  return 0;
}

void NetRootMenuFlow::HandBack() { state_ = kHandingBack; }

bool NetRootMenuFlow::Update(const scene::MenuInput& input) {
  switch (state_) {
    case kRunning: {
      // Looked at before the inner flow is stepped, so a loss wins over a choice made on the same
      // frame. Once closing, nothing is watched any more and this first result stands.
      if (const int32_t watched = WatchResult(); watched != 0) {
        pending_result_ = watched;
        inner_.RequestLeave();
        state_ = kClosing;
        return true;
      }
      inner_.Step(input);
      if (inner_.state() != NetSubMenuFlow::kDone) return true;
      pending_result_ = RootResultOfKind(inner_.chosen_kind());
      if (pending_result_ == 0) {
        // Nothing chosen after all: the menu goes on.
        inner_.Start(false);
        return true;
      }
      // Stays set until the next Reset, so the screen is still covered after the result has been
      // handed back.
      if (pending_result_ == kRootResultBlackout) blackout_ = true;
      HandBack();
      return true;
    }
    case kClosing:
      inner_.Step(input);
      if (inner_.state() == NetSubMenuFlow::kDone) HandBack();
      return true;
    // One frame after the inner flow ends: the result is set on the same call that returns false,
    // so the caller should read it then and not before.
    case kHandingBack:
      result_ = pending_result_;
      state_ = kFinished;
      return false;
    default: return false;
  }
}

void NetRootMenuFlow::Draw() const {
  if (state_ == kOff) return;
  inner_.Draw();
  if (blackout_) FlatQuad(0, 0, 1280, 720, 0xFF000000u, kRootBlackoutLayer);
}

}  // namespace netmenu
