/*
 * Runs one online leaderboard, of rankings or of replays, as a state machine stepped once a frame
 * by Update: opening, first download, browsing, jumping to the player's own rank, an opened entry,
 * failure and leaving. Rows are kept in three pages that form a ring around current_, and a page's
 * index is also its download slot. Browse moves the cursor and Paging fetches, turns and frees
 * pages to follow the view. A new kind or character normally empties the pages and goes back to
 * the first download. Many helpers change state_ themselves, so callers return or test state_
 * again after them.
 */
#include "netmenu/net_ranking_board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "netwidgets/list_cursor.h"
#include "online/network_dialog.h"
#include "online/platform_services.h"

namespace netmenu {

namespace {

constexpr int32_t kBoardCursorSe = 150;
constexpr int32_t kBoardDecideSe = 156;
constexpr int32_t kBoardCancelSe = 143;
constexpr uint8_t kBoardDirDown = 2, kBoardDirLeft = 4, kBoardDirRight = 6, kBoardDirUp = 8;
// Pad buttons the board reads by index.
constexpr int32_t kBoardJumpButton = 0, kBoardFriendsButton = 1, kBoardNextCharaButton = 4, kBoardPrevCharaButton = 5;
constexpr int32_t kBoardPageDownButton = 6, kBoardPageUpButton = 7, kBoardTopButton = 8, kBoardResultButton = 9;
constexpr int32_t kBoardJumpMinFrames = 20;

// The score of a replay entry is the time it was recorded.
void SetReplayDate(int64_t score, ReplayEntry* e) {
  // Without a recording time the entry keeps the date fields it came with.
  if (score <= 0) return;
  online::CRtcTick t;
  t.SetUtc(score);
  t.ToLocal();
  e->year = t.year;
  e->month = t.month;
  e->day = t.day;
  e->hour = t.hour;
  e->minute = t.minute;
}

// Adding 2 instead of taking 1 away keeps the remainder from going negative: page 0 gives 2, page
// 1 gives 0.
int32_t PrevPage(int32_t p) { return (p + 2) % 3; }
int32_t NextPage(int32_t p) { return (p + 1) % 3; }

}  // namespace

CNetRankingBoard::CNetRankingBoard(BoardDownloads& downloads, online::CNetworkCommonDialog& dialog,
                                   netwidgets::MenuSounds& sounds, std::vector<int32_t> characters)
    : downloads_(downloads), dialog_(dialog), sounds_(sounds), characters_(std::move(characters)) {}

// Cancels what still runs before the fields are reset, so an old answer cannot land in the new
// board. A group other than 1 counts as 0. Nothing is asked for yet: Update starts the first
// download once the opening layout has finished.
void CNetRankingBoard::Open(int32_t group) {
  CancelRequests();
  group_ = group == 1 ? 1 : 0;
  kind_ = 0;
  chara_index_ = 0;
  mode_ = 1;
  cursor_ = top_ = 0;
  total_ = -1;
  leave_result_ = 0;
  show_result_ = false;
  ResetPages();
  current_ = 0;
  need_recentre_ = false;
  requested_board_ = -1;
  own_state_ = 0;
  own_state_word_ = 4;
  own_entry_ = RankingEntry();
  kind_step_ = kind_settle_ = 0;
  kind_pending_ = chara_pending_ = false;
  chara_repeat_ = chara_step_ = chara_settle_ = 0;
  up_repeat_ = down_repeat_ = page_up_repeat_ = page_down_repeat_ = 0;
  jump_state_ = 0;
  entry_chosen_ = false;
  layout_state_ = 0;
  layout_frames_ = 0;
  state_ = kOpening;
}

int32_t CNetRankingBoard::CharacterCount() const {
  // Index 0 stands for all characters, so the list's characters begin at index 1 and the count is
  // one above the list's size.
  return BoardKindHasCharacters(group_, kind_) ? 1 + static_cast<int32_t>(characters_.size()) : 1;
}

int32_t CNetRankingBoard::SelectedCharacter() const {
  if (chara_index_ <= 0 || chara_index_ > static_cast<int32_t>(characters_.size())) return kBoardAllCharacters;
  return characters_[static_cast<size_t>(chara_index_ - 1)];
}

int32_t CNetRankingBoard::SelectedBoard() const {
  const int32_t c = SelectedCharacter();
  return c == kBoardAllCharacters ? GetOverallBoardNumber(group_, kind_) : GetCharacterBoardNumber(group_, kind_, c);
}

// A page's state is 0 when empty, 1 while its request is out and 2 once its rows are in.
bool CNetRankingBoard::AnyRequesting() const {
  return pages_[0].state == 1 || pages_[1].state == 1 || pages_[2].state == 1;
}

void CNetRankingBoard::FreePage(int32_t p) {
  if (pages_[p].state == 1) downloads_.Cancel(p);
  pages_[p] = BoardPage();
}

void CNetRankingBoard::ResetPages() {
  for (int32_t p = 0; p < 3; ++p) FreePage(p);
  current_ = 0;
}

// Overwrites the page without cancelling a request itself, which is FreePage's work. The range is
// brought into bounds here, so callers may pass a first rank below 1: a re-centre at cursor 5
// passes -7 and gets 1. The friends list ignores both arguments and is asked for whole.
bool CNetRankingBoard::RequestPage(int32_t p, int32_t first, int32_t count) {
  BoardPage& page = pages_[p];
  page = BoardPage();
  page.board = SelectedBoard();
  page.first = mode_ == 3 ? 0 : std::max(first, 1);
  page.allocated = mode_ == 3 ? kBoardFriendRows : std::clamp(count, 1, kBoardPageRows);
  const BoardQuery query = mode_ == 3 ? BoardQuery::kFriends : BoardQuery::kRange;
  if (!downloads_.Start(p, page.board, query, page.first, page.allocated)) {
    page.state = 0;
    return false;
  }
  page.state = 1;
  return true;
}

// Asks for the first ranks of the selected board into the current page. On failure the state is
// already kFailed when this returns, so the caller must not set another one.
bool CNetRankingBoard::StartDownload() {
  requested_board_ = SelectedBoard();
  need_recentre_ = false;
  if (!RequestPage(current_, 1, kBoardPageRows)) {
    FailDownload();
    return false;
  }
  state_ = kFirstDownload;
  return true;
}

// Takes the answer of a request that has stopped running. A false result leaves the page empty and
// is not reported here; the callers follow it with FailDownload.
bool CNetRankingBoard::FinishPage(int32_t p) {
  BoardPage& page = pages_[p];
  std::vector<BoardDownloadRow> rows;
  int32_t total = 0;
  if (!downloads_.Take(p, &rows, &total)) {
    page.state = 0;
    return false;
  }
  // The service's answer is kept only as far as it was asked: no more rows
  // than the page holds, ranks from 1, no more attached data than an entry
  // carries; a total below the rows it sent is raised to them.
  if (rows.size() > static_cast<size_t>(page.allocated)) rows.resize(static_cast<size_t>(page.allocated));
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const BoardDownloadRow& r) { return r.rank < 1; }),
             rows.end());
  for (BoardDownloadRow& r : rows)
    if (r.data.size() > kBoardMaxDataBytes) r.data.resize(kBoardMaxDataBytes);
  page.rows = std::move(rows);
  const int32_t kept = static_cast<int32_t>(page.rows.size());
  // The friends list is browsed by position, not by global rank, so its total is the number of
  // rows kept.
  page.total = mode_ == 3 ? kept : std::max(total, 0);
  if (mode_ == 1 && kept > 0) page.total = std::max(page.total, page.rows.back().rank);
  page.state = 2;
  return true;
}

// Frees the pages, which cancels their requests, and puts up the message. The player's own-row
// request is left alone until the dialog closes and Update calls CancelRequests.
void CNetRankingBoard::FailDownload() {
  for (int32_t p = 0; p < 3; ++p) FreePage(p);
  dialog_.Open(group_ == 0 ? kMsgRankingFailed : kMsgReplayBoardFailed, kBoardDialogLayer, 0);
  std::fprintf(stderr, "network menu: the %s board could not be downloaded\n", group_ == 0 ? "ranking" : "replay");
  state_ = kFailed;
}

void CNetRankingBoard::CancelRequests() {
  for (int32_t p = 0; p < 3; ++p) FreePage(p);
  downloads_.Cancel(kBoardOwnSlot);
  // Back to "not asked", so UpdateOwnEntry will ask again if the board goes on.
  own_state_ = 0;
}

// Fetches the player's own row beside the pages. own_state_ goes from 0 (not asked) to 1 (running)
// to 2 (answered), and back to 0 when the selected board is another one. own_state_word_ tells the
// outcome: 4 waiting, 7 not on the board, 8 found, 9 failed.
void CNetRankingBoard::UpdateOwnEntry() {
  if (own_state_ == 0 && !ChangePending()) {
    own_board_ = SelectedBoard();
    // The kind is kept with the request because kind_ may change while it runs, and the answer
    // must be decoded with the layout it was asked for.
    own_kind_ = kind_;
    if (!downloads_.Start(kBoardOwnSlot, own_board_, BoardQuery::kOwn, 0, 1)) {
      own_state_word_ = 9;
      FailDownload();
      return;
    }
    own_state_ = 1;
    own_state_word_ = 4;
    own_entry_ = RankingEntry();
    return;
  }
  if (own_state_ == 1 && !downloads_.Running(kBoardOwnSlot)) {
    std::vector<BoardDownloadRow> rows;
    int32_t total = 0;
    own_state_ = 2;
    // Unlike a request that cannot start, a failed answer does not end the board; only the own row
    // is marked as failed.
    if (!downloads_.Take(kBoardOwnSlot, &rows, &total)) {
      own_state_word_ = 9;
      return;
    }
    own_entry_ = RankingEntry();
    // Only the player's own row counts as the own entry, whatever came.
    const uint64_t me = downloads_.LocalUser();
    auto mine =
        std::find_if(rows.begin(), rows.end(), [&](const BoardDownloadRow& r) { return r.rank >= 1 && r.user == me; });
    if (mine == rows.end()) {
      own_state_word_ = 7;
      return;
    }
    if (mine->data.size() > kBoardMaxDataBytes) mine->data.resize(kBoardMaxDataBytes);
    if (group_ == 0) DecodeRow(*mine, &own_entry_, own_kind_);
    // Kind 4 keeps only the low word of the player's own score.
    if (own_kind_ == 4) own_entry_.score = static_cast<uint32_t>(own_entry_.score);
    own_state_word_ = 8;
    return;
  }
  if (own_state_ == 2 && own_board_ != SelectedBoard()) own_state_ = 0;
}

// Fills an entry from a downloaded row, ending in state 4 when its data could be read and 3 when
// not. Rank, user and score come from the row itself rather than from the attached data.
bool CNetRankingBoard::DecodeRow(const BoardDownloadRow& row, RankingEntry* out, int32_t kind) const {
  *out = RankingEntry();
  out->rank = row.rank;
  out->user = row.user;
  out->score = row.score;
  out->own = row.user == downloads_.LocalUser();
  // Data too short for its layout shows as the placeholder of a row that
  // is not there.
  if (!DecodeRankingData(kind, row.data.data(), row.data.size(), out)) {
    out->state = 3;
    return false;
  }
  out->state = 4;
  return true;
}

// Lets the owner end the board without a cancel press. The closing layout still runs, so Update
// has to be called until it returns false.
void CNetRankingBoard::RequestLeave() {
  if (state_ == kLeaving || state_ == kFinished || state_ == kIdle) return;
  CancelRequests();
  BeginLeave();
}

// True means the frame goes on; false means the board has begun to leave and the caller must
// return. A cancel while browsing leaves page requests running until the closing layout ends, when
// Update cancels them.
bool CNetRankingBoard::LeaveCheck(const scene::MenuInput& input, bool allow_cancel) {
  if (!allow_cancel || !input.all.cancel) return true;
  if (state_ == kFirstDownload) CancelRequests();
  sounds_.PlayNormal(kBoardCancelSe);
  BeginLeave();
  return false;
}

void CNetRankingBoard::BeginLeave() {
  layout_state_ = 2;
  layout_frames_ = 0;
  state_ = kLeaving;
}

// Layout states 0 and 2 are the opening and closing movements, which turn into 1 (open) and 3
// (closed) after kBoardLayoutFrames frames.
void CNetRankingBoard::StepLayout() {
  if (layout_state_ == 0 || layout_state_ == 2) {
    if (++layout_frames_ >= kBoardLayoutFrames) {
      layout_state_ = layout_state_ == 0 ? 1 : 3;
      layout_frames_ = 0;
    }
  }
}

// One frame; false once the board has finished. leave_result_ is then 1 after an ordinary leave
// and 0 after a failed download.
bool CNetRankingBoard::Update(const scene::MenuInput& input, const BoardButtons& buttons) {
  StepLayout();
  switch (state_) {
    case kOpening:
      if (layout_state_ == 1) StartDownload();
      return true;
    case kFirstDownload: {
      UpdateOwnEntry();
      // UpdateOwnEntry may have failed the board. Going on would handle input behind the message.
      if (state_ != kFirstDownload) return true;
      if (!LeaveCheck(input, true)) return true;
      if (!StepKindAndCharacter(input, buttons)) return true;
      // While a character change settles, StepKindAndCharacter returns true with the pages empty,
      // so the page's state has to be tested before its download.
      if (state_ != kFirstDownload || pages_[current_].state != 1 || downloads_.Running(current_)) return true;
      if (!FinishPage(current_)) {
        FailDownload();
        return true;
      }
      // The selection may have moved on while the page was loading. Rows of another board are
      // thrown away and the download starts again.
      if (pages_[current_].board == SelectedBoard()) {
        need_recentre_ = false;
        total_ = pages_[current_].total;
        state_ = kBrowsing;
      } else {
        ResetPages();
        StartDownload();
      }
      return true;
    }
    case kBrowsing:
      Browse(input, buttons);
      return true;
    case kFailed:
      if (dialog_.Tick()) return true;
      dialog_.Close();
      CancelRequests();
      leave_result_ = 0;
      state_ = kFinished;
      return false;
    case kJump:
      StepJumpToMe();
      return true;
    case kLeaving:
      if (layout_state_ != 3) return true;
      CancelRequests();
      leave_result_ = 1;
      state_ = kFinished;
      return false;
    case kEntryOpen:
      // The chosen replay is the owner's to act on; the board waits.
      if (!entry_chosen_ && !member_chosen_) state_ = kBrowsing;
      return true;
    default:
      return false;
  }
}

void CNetRankingBoard::ClearChosen() {
  entry_chosen_ = false;
  member_chosen_ = false;
  if (state_ == kEntryOpen) state_ = kBrowsing;
}

// Handles a change of kind or character. False tells the caller to stop for this frame, because
// the selection has just changed or its download is held back or has just been started.
bool CNetRankingBoard::StepKindAndCharacter(const scene::MenuInput& input, const BoardButtons& buttons) {
  const uint8_t held = input.all.direction;
  const uint8_t entered = input.all.entered;
  // Only a fresh press sets a step, and the step is cleared once used, so holding the direction
  // changes the kind once. A press made before the layout is open waits as long as the direction
  // stays held.
  if (held == kBoardDirLeft && entered == kBoardDirLeft) {
    kind_step_ = -1;
  } else if (held == kBoardDirRight && entered == kBoardDirRight) {
    kind_step_ = 1;
  } else if (held != kBoardDirLeft && held != kBoardDirRight) {
    kind_step_ = 0;
  }
  const int32_t old_kind = kind_;
  if (kind_step_ != 0 && layout_state_ == 1) {
    // Adding the count first lets a step left from kind 0 wrap to the last kind.
    kind_ = (kind_ + kind_step_ + KindCount()) % KindCount();
    kind_step_ = 0;
  }
  if (kind_ != old_kind) {
    // With a page request out, kind_ has changed but the pages stay. When the answer comes, Browse
    // sees that its board is not the selected one and restarts the download; until then
    // BuildVisibleRows returns 2.
    if (state_ != kFirstDownload && AnyRequesting()) return true;
    ResetPages();
    cursor_ = top_ = 0;
    own_state_word_ = 4;
    // Group 0 goes back to all characters on each change of kind; group 1 keeps the character if
    // the new kind has characters too.
    if (group_ == 0 || !BoardKindHasCharacters(group_, kind_)) chara_index_ = 0;
    sounds_.PlayNormal(kBoardCursorSe);
    kind_settle_ = 0;
    kind_pending_ = true;
    total_ = -1;
    state_ = kFirstDownload;
    return false;
  }
  if (kind_pending_) {
    // The download waits until the kind has stood still for kBoardSettleFrames frames, as each
    // further step sets the count to 0. Passing quickly over several kinds thus asks only for the
    // last. It also waits for an own-row request to end.
    kind_settle_ = std::min(kind_settle_ + 1, kBoardSettleFrames);
    if (kind_settle_ >= kBoardSettleFrames && own_state_ != 1) {
      kind_settle_ = 0;
      kind_pending_ = false;
      StartDownload();
    }
    return false;
  }
  // The shoulders step the character: at once, then after 20 frames held
  // every fourth frame.
  int32_t dir = 0;
  if (buttons.held[kBoardPrevCharaButton]) {
    dir = -1;
  } else if (buttons.held[kBoardNextCharaButton]) {
    dir = 1;
  }
  if (dir != 0) {
    ++chara_repeat_;
    // Held from frame 1, the steps fall on frames 1, 24, 28, 32 and so on.
    if (chara_repeat_ == 1 || (chara_repeat_ > 20 && chara_repeat_ % 4 == 0)) chara_step_ = dir;
  } else {
    chara_repeat_ = 0;
    chara_step_ = 0;
  }
  const int32_t old_chara = chara_index_;
  if (chara_step_ != 0 && layout_state_ == 1) {
    const int32_t count = CharacterCount();
    chara_index_ = (chara_index_ + chara_step_ + count) % count;
    chara_step_ = 0;
  }
  if (chara_index_ != old_chara) {
    if (state_ != kFirstDownload && AnyRequesting()) return true;
    ResetPages();
    cursor_ = top_ = 0;
    own_state_word_ = 4;
    sounds_.PlayNormal(kBoardCursorSe);
    chara_settle_ = 0;
    chara_pending_ = true;
    total_ = -1;
    state_ = kFirstDownload;
    return false;
  }
  if (chara_pending_) {
    ++chara_settle_;
    // Returning true here keeps the rest of the frame going, unlike the wait after a change of
    // kind.
    if (chara_settle_ < kBoardSettleFrames) return true;
    if (own_state_ != 1) {
      chara_settle_ = 0;
      chara_pending_ = false;
      StartDownload();
    }
    return false;
  }
  return true;
}

// Says whether a direction held for n frames moves the cursor on this one: frames 1 and 20, then
// 24, 28 up to 80, then 82, 84 up to 158, and each frame from 160.
bool CNetRankingBoard::MoveSchedule(int32_t n) const {
  if (n == 1 || n == 20 || n == 80) return true;
  if (n > 20 && n < 80) return n % 4 == 0;
  if (n > 80 && n < 160) return n % 2 == 0;
  return n >= 160;
}

// Brings cursor and view back into the list. An unknown total (-1) counts as an empty list, and a
// list shorter than the view has its top at 0. It does not bring the cursor into the view, so
// callers move both together.
void CNetRankingBoard::ClampView() {
  const int32_t total = std::max(total_, 0);
  cursor_ = std::clamp(cursor_, 0, std::max(total - 1, 0));
  top_ = std::clamp(top_, 0, std::max(total - ViewRows(), 0));
}

// One browsing frame. Finished pages are taken in first, then come leaving, a change of selection,
// cursor movement, and the buttons. Paging runs last, and only when neither a direction up or down
// nor a page button was in use.
void CNetRankingBoard::Browse(const scene::MenuInput& input, const BoardButtons& buttons) {
  UpdateOwnEntry();
  if (state_ != kBrowsing) return;
  bool restart = false;
  for (int32_t p = 0; p < 3; ++p) {
    if (pages_[p].state != 1 || downloads_.Running(p)) continue;
    if (!FinishPage(p)) {
      FailDownload();
      return;
    }
    if (pages_[p].board == SelectedBoard()) {
      need_recentre_ = false;
    } else {
      restart = true;
    }
  }
  // A pending change starts its own download once it has settled, so no restart is made for it
  // here.
  if (restart && !ChangePending()) {
    ResetPages();
    StartDownload();
    return;
  }
  if (!LeaveCheck(input, true)) return;
  if (!StepKindAndCharacter(input, buttons)) return;
  const int32_t before = cursor_;
  const int32_t total = std::max(total_, 0);
  const uint8_t held = input.all.direction;
  bool moved = false;
  if (held == kBoardDirUp) {
    const int32_t was = up_repeat_++;
    if (MoveSchedule(up_repeat_) && total > 0) {
      --cursor_;
      if (cursor_ < top_) --top_;
      if (cursor_ < 0) {
        // Passing the first entry wraps to the end on a short hold and stops on a long one. With
        // 50 entries and 10 rows in view, frame 1 goes from cursor 0 to 49 with the top at 40;
        // from frame 24 on the cursor stays at 0.
        if (was < 20) {
          cursor_ = total - 1;
          top_ = total - ViewRows();
        } else {
          cursor_ = top_ = 0;
        }
      }
      ClampView();
    }
    // Set even on frames where the schedule moves nothing: a held direction shuts out the buttons
    // and Paging until it is let go.
    moved = true;
  } else {
    up_repeat_ = 0;
  }
  if (!moved && held == kBoardDirDown) {
    const int32_t was = down_repeat_++;
    if (MoveSchedule(down_repeat_) && total > 0) {
      ++cursor_;
      if (cursor_ > top_ + ViewRows() - 1) ++top_;
      if (cursor_ > total - 1) {
        if (was < 20) {
          cursor_ = top_ = 0;
        } else {
          cursor_ = total - 1;
          top_ = total - ViewRows();
        }
      }
      ClampView();
    }
    moved = true;
  } else if (held != kBoardDirDown) {
    down_repeat_ = 0;
  }
  if (!moved) {
    if (input.all.decide && total_ != -1 && total_ != 0 && !AnyRequesting() && FindPageOfRank(top_ + 1) >= 0) {
      sounds_.PlayNormal(kBoardDecideSe);
      OpenEntry();
      return;
    }
    if (buttons.pushed[kBoardFriendsButton] && !AnyRequesting()) {
      // Mode 1 is the whole board by rank and mode 3 the friends list. Their rows are indexed
      // differently, so the pages cannot be carried over.
      mode_ = mode_ == 1 ? 3 : 1;
      sounds_.PlayNormal(kBoardDecideSe);
      ResetPages();
      cursor_ = top_ = 0;
      total_ = -1;
      StartDownload();
      return;
    }
    if (buttons.pushed[kBoardJumpButton] && total_ != 0 && !AnyRequesting()) {
      sounds_.PlayNormal(kBoardDecideSe);
      StartJumpToMe();
      return;
    }
    if (buttons.pushed[kBoardTopButton] && total_ != 0) {
      // The pages are not touched; if rank 1 lies in none of them, Paging notices and re-centres
      // on later frames.
      cursor_ = top_ = 0;
      sounds_.PlayNormal(kBoardDecideSe);
      return;
    }
    bool paged = false;
    // The page button pressed first wins while both are held. Steps fall on frames 1, 20, 24, 28
    // and so on.
    if (buttons.held[kBoardPageUpButton] && page_down_repeat_ == 0) {
      ++page_up_repeat_;
      if ((page_up_repeat_ == 1 || (page_up_repeat_ >= 20 && page_up_repeat_ % 4 == 0)) && total > 0) {
        // Moving top and cursor by the same amount keeps the cursor on its screen row: top 125 and
        // cursor 130 become 25 and 30. Another step would pass the start, and ClampView sets both
        // to 0.
        top_ -= 100;
        cursor_ -= 100;
        ClampView();
      }
      paged = true;
    } else if (!buttons.held[kBoardPageUpButton]) {
      page_up_repeat_ = 0;
    }
    if (!paged && buttons.held[kBoardPageDownButton] && page_up_repeat_ == 0) {
      ++page_down_repeat_;
      if ((page_down_repeat_ == 1 || (page_down_repeat_ >= 20 && page_down_repeat_ % 4 == 0)) && total > 0) {
        top_ += 100;
        cursor_ += 100;
        ClampView();
      }
      paged = true;
    } else if (!buttons.held[kBoardPageDownButton]) {
      page_down_repeat_ = 0;
    }
    if (!paged) {
      if (group_ == 1 && buttons.pushed[kBoardResultButton] && total_ != -1 && total_ != 0) {
        show_result_ = !show_result_;
        sounds_.PlayNormal(kBoardDecideSe);
        return;
      }
      Paging(input, buttons);
    }
  }
  if (cursor_ != before) sounds_.PlayNormal(kBoardCursorSe);
}

// Keeps the pages around the view by asking for the neighbour the view is nearing and turning the
// ring when it gets there. Only the ranked board needs this, since the friends list fits one
// request.
void CNetRankingBoard::Paging(const scene::MenuInput& input, const BoardButtons& buttons) {
  if (mode_ != 1 || ChangePending()) return;
  BoardPage& cur = pages_[current_];
  const bool fresh_move = input.all.entered == kBoardDirUp || input.all.entered == kBoardDirDown;
  const bool page_pushed = buttons.pushed[kBoardPageUpButton] || buttons.pushed[kBoardPageDownButton];
  // Re-centre: one page of ranks around the cursor when the view has left
  // every page.
  if (!fresh_move && !page_pushed && need_recentre_ && !AnyRequesting() && FindPageOfRank(top_ + 1) < 0) {
    ResetPages();
    need_recentre_ = false;
    // The cursor's own rank is cursor_ + 1, so the page starts 13 ranks above it: cursor 200 is
    // rank 201 and asks from rank 188.
    if (!RequestPage(current_, cursor_ - 12, kBoardPageRows)) FailDownload();
    return;
  }
  if (!need_recentre_ && !AnyRequesting() && cur.state == 2) {
    const int32_t s = cur.first;
    const int32_t prev = PrevPage(current_);
    const int32_t next = NextPage(current_);
    if (top_ + 1 < s && pages_[prev].state == 0) {
      // The page before never reaches below rank 1: if the current page starts at rank 6, at most
      // the five ranks 1 to 5 are asked for.
      const int32_t g = std::min(s - 1, kBoardPageRows);
      if (g > 0 && !RequestPage(prev, s - g, g)) FailDownload();
    } else if (top_ + ViewRows() + 1 >= s + cur.allocated - 1 && pages_[next].state == 0) {
      const int32_t k = std::min(total_ - cur.allocated - s + 2, kBoardPageRows);
      if (k > 0 && !RequestPage(next, s + cur.allocated, k)) FailDownload();
    }
  }
  if (state_ != kBrowsing) return;
  // This only marks the view as lost. The re-centre happens on a later call, and waits while a
  // fresh move or page press comes in.
  if (FindPageOfRank(top_ + 1) < 0 && !AnyRequesting()) need_recentre_ = true;
  if (AnyRequesting() || total_ <= 0) return;
  // The pages turn: the one the view has moved into becomes the current
  // page and the page left behind is freed for the other side.
  const BoardPage& prev = pages_[PrevPage(current_)];
  if (prev.state == 2 && top_ + 1 <= prev.first + prev.allocated - 1) {
    const int32_t old_next = NextPage(current_);
    current_ = PrevPage(current_);
    // In a ring of three, the old next page becomes the new previous one. Going back from page 1
    // makes 0 current, 1 next and 2 previous, so page 2 must be emptied to take lower ranks.
    FreePage(old_next);
    return;
  }
  const BoardPage& next = pages_[NextPage(current_)];
  if (next.state == 2 && top_ + 1 >= next.first) {
    const int32_t old_prev = PrevPage(current_);
    current_ = NextPage(current_);
    FreePage(old_prev);
  }
}

// Finds the page asked to cover a rank, or -1. Pages still loading count too, and the range is the
// one requested, not the rows received, so callers must check the page's state and row count. The
// friends list has just the current page.
int32_t CNetRankingBoard::FindPageOfRank(int32_t r) const {
  if (mode_ == 3) return pages_[current_].state != 0 ? current_ : -1;
  int32_t found = -1;
  for (int32_t p = 0; p < 3; ++p) {
    const BoardPage& page = pages_[p];
    if (page.state == 0) continue;
    if (page.first <= r && page.first + page.allocated - 1 >= r) found = p;
  }
  return found;
}

void CNetRankingBoard::JumpToRank(int32_t rank, uint64_t user) {
  int32_t row = 0;
  rank = std::max(rank, 1);
  if (mode_ == 1) {
    row = rank - 1;
  } else {
    const BoardPage& page = pages_[current_];
    // A friends row is found by rank and user together; if it is not there, the cursor goes to the
    // first row.
    for (size_t i = 0; i < page.rows.size(); ++i) {
      if (page.rows[i].rank == rank && page.rows[i].user == user) {
        row = static_cast<int32_t>(i);
        break;
      }
    }
  }
  const int32_t total = std::max(total_, 0);
  cursor_ = std::clamp(row, 0, std::max(total - 1, 0));
  top_ = std::clamp(cursor_, 0, std::max(total - ViewRows(), 0));
  // A board that fits one page, or the friends list, needs no new request.
  if (ChangePending() || mode_ != 1 || pages_[current_].total <= kBoardPageRows) return;
  ResetPages();
  const int32_t r = cursor_ + 1;
  // Picks two neighbouring pages that cover the view. If a page had 50 rows and the view 10, rank
  // 120 gives l = 101 and asks for 51 to 100 and 101 to 150. Rank 145 would show ranks up to 154,
  // so o moves on to 151. Rank 30 gives l = 1, raised to 51, because the lower page starts one
  // page before o.
  int32_t l = kBoardPageRows * (r / kBoardPageRows) + 1;
  if (l == 1) l += kBoardPageRows;
  const int32_t o = l + kBoardPageRows - 1 >= top_ + ViewRows() ? l : l + kBoardPageRows;
  requested_board_ = SelectedBoard();
  if (!RequestPage(current_, o - kBoardPageRows, kBoardPageRows) ||
      !RequestPage(NextPage(current_), o, kBoardPageRows)) {
    FailDownload();
  }
}

// Asks for the player's own row in a slot of its own. A request that cannot start goes straight to
// step 3, where StepJumpToMe reports the failure on the next frame.
void CNetRankingBoard::StartJumpToMe() {
  jump_state_ = 0;
  jump_frames_ = 0;
  jump_failed_ = jump_not_ranked_ = false;
  jump_rank_ = 0;
  if (downloads_.Start(kBoardJumpSlot, SelectedBoard(), BoardQuery::kOwn, 0, 1)) {
    dialog_.Open(group_ == 0 ? kMsgRankingJump : kMsgReplayJump, kBoardJumpDialogLayer, 0);
    jump_state_ = 1;
  } else {
    jump_failed_ = true;
    jump_state_ = 3;
  }
  state_ = kJump;
}

// Step 1 waits for the answer, step 2 shows that the player is not ranked, and step 3 acts on the
// outcome.
void CNetRankingBoard::StepJumpToMe() {
  if (jump_state_ == 1) {
    dialog_.Tick();
    ++jump_frames_;
    // The dialog stays up for at least kBoardJumpMinFrames frames, even if the answer is there
    // sooner.
    if (downloads_.Running(kBoardJumpSlot) || jump_frames_ < kBoardJumpMinFrames) return;
    dialog_.Close();
    std::vector<BoardDownloadRow> rows;
    int32_t total = 0;
    const uint64_t me = downloads_.LocalUser();
    if (!downloads_.Take(kBoardJumpSlot, &rows, &total)) {
      jump_failed_ = true;
      jump_state_ = 3;
      return;
    }
    auto mine =
        std::find_if(rows.begin(), rows.end(), [&](const BoardDownloadRow& r) { return r.rank >= 1 && r.user == me; });
    if (mine != rows.end()) {
      jump_rank_ = mine->rank;
      jump_state_ = 3;
    } else {
      jump_not_ranked_ = true;
      dialog_.Open(group_ == 0 ? kMsgRankingNotRanked : kMsgReplayNotRanked, kBoardJumpDialogLayer, 0);
      jump_state_ = 2;
    }
    return;
  }
  if (jump_state_ == 2) {
    if (dialog_.Tick()) return;
    dialog_.Close();
    jump_state_ = 3;
    return;
  }
  const bool failed = jump_failed_, not_ranked = jump_not_ranked_;
  const int32_t rank = jump_rank_;
  jump_state_ = 0;
  jump_failed_ = jump_not_ranked_ = false;
  jump_rank_ = 0;
  // Browsing is restored before the outcome is handled, because FailDownload and JumpToRank may
  // set kFailed, which must be the last word. A player who is not ranked returns with the cursor
  // where it was.
  state_ = kBrowsing;
  need_recentre_ = false;
  if (failed || (!not_ranked && rank == 0)) {
    FailDownload();
    return;
  }
  if (!not_ranked) JumpToRank(rank, downloads_.LocalUser());
}

// Hands the entry under the cursor to the owner through the chosen fields and waits in kEntryOpen.
// If its row is not loaded, nothing is opened and browsing goes on.
void CNetRankingBoard::OpenEntry() {
  const int32_t rank = cursor_ + 1;
  const BoardDownloadRow* row = nullptr;
  if (mode_ == 3) {
    const BoardPage& page = pages_[current_];
    if (cursor_ >= 0 && static_cast<size_t>(cursor_) < page.rows.size()) row = &page.rows[static_cast<size_t>(cursor_)];
  } else {
    const int32_t p = FindPageOfRank(rank);
    if (p >= 0 && pages_[p].state == 2) {
      // The page was found by this rank, so the difference cannot be negative; it may still lie
      // past the rows that really came.
      const size_t i = static_cast<size_t>(rank - pages_[p].first);
      if (i < pages_[p].rows.size()) row = &pages_[p].rows[i];
    }
  }
  if (row == nullptr) return;
  if (group_ == 0) {
    // The owner opens the entry's player board and clears the choice once
    // it has closed.
    chosen_member_ = row->user;
    chosen_rank_ = row->rank;
    member_chosen_ = true;
    state_ = kEntryOpen;
    return;
  }
  chosen_replay_ = ReplayEntry();
  if (!DecodeReplayRecord(row->data.data(), row->data.size(), &chosen_replay_)) {
    std::fprintf(stderr, "network menu: the replay entry of rank %d carries a damaged record\n",
                 static_cast<int>(row->rank));
    // entry_chosen_ is not set, so the board keeps browsing and the half-filled chosen_replay_ is
    // not offered.
    return;
  }
  chosen_replay_.rank = row->rank;
  chosen_replay_.user = row->user;
  chosen_replay_.ugc = row->ugc;
  chosen_replay_.state = 4;
  SetReplayDate(row->score, &chosen_replay_);
  entry_chosen_ = true;
  state_ = kEntryOpen;
}

// Builds the rows to draw, in the list that fits the group, with placeholders for rows not there.
// It returns 2 while the selection changes, 3 while loading, 7 for an empty board and 8 when the
// rows are in. 4 means a row is still loading and 6 that one has no data; if both occur, the lower
// row on screen decides.
int32_t CNetRankingBoard::BuildVisibleRows(std::vector<RankingEntry>* ranking,
                                           std::vector<ReplayEntry>* replays) const {
  if (ranking != nullptr) ranking->clear();
  if (replays != nullptr) replays->clear();
  if (ChangePending() || (AnyRequesting() && requested_board_ != SelectedBoard())) return 2;
  if (state_ == kFirstDownload) return 3;
  if (total_ <= 0) return pages_[current_].state == 1 ? 3 : 7;
  int32_t status = 0;
  // Fewer than ten rows come out near the end: with top_ 95 and a total of 98, ranks 96 to 98.
  const int32_t last = std::min(top_ + 10, total_);
  for (int32_t r = top_ + 1; r <= last; ++r) {
    const int32_t p = FindPageOfRank(r);
    RankingEntry e;
    ReplayEntry re;
    e.rank = re.rank = r;
    int32_t placeholder = 0;
    if (p < 0) {
      placeholder = 3;
      status = 6;
    } else if (pages_[p].state == 1) {
      placeholder = 2;
      status = 4;
    } else {
      const BoardPage& page = pages_[p];
      // In the friends list r is a position from 1, so its row is r - 1; on the ranked board it is
      // counted from the page's first rank.
      const size_t i = static_cast<size_t>(mode_ == 3 ? r - 1 : r - page.first);
      if (i < page.rows.size()) {
        const BoardDownloadRow& row = page.rows[i];
        if (group_ == 0) {
          DecodeRow(row, &e, kind_);
        } else if (DecodeReplayRecord(row.data.data(), row.data.size(), &re)) {
          re.rank = row.rank;
          re.user = row.user;
          re.ugc = row.ugc;
          re.state = 4;
          SetReplayDate(row.score, &re);
        } else {
          re.state = 3;
        }
        // A friends list keeps each entry's global rank.
        if (mode_ == 3) e.rank = re.rank = row.rank;
      } else {
        placeholder = 3;
        status = 6;
      }
    }
    if (placeholder != 0) e.state = re.state = placeholder;
    if (ranking != nullptr && group_ == 0) ranking->push_back(e);
    if (replays != nullptr && group_ == 1) replays->push_back(re);
  }
  return status == 0 ? 8 : status;
}

}  // namespace netmenu
