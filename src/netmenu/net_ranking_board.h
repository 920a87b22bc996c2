// Public header of src/netmenu (namespace netmenu): the online ranking
// board and the replay board, as one board process in either group.
//
// The board downloads its entries from the service's leaderboards through
// the downloads it is given (five request slots: three pages of up to 26
// ranks that slide around the shown rows, the player's own entry, the
// jump-to-me lookup), as the global list or the player's friends (button
// 1), decodes each entry's attached data and lets the player move through
// it: up and down (held: a schedule that speeds up), left and right the
// board kind (the download follows 30 frames after the last change), the
// shoulders the character, the triggers a hundred entries at a time,
// button 8 back to the top, button 0 to the player's own rank, and on the
// replay board button 9 shows the winners and decide downloads the chosen
// match. Cancel leaves. A download that fails shows its message (66, or
// 113 on the replay board) and the board ends with leave result 0.
//
// Everything the service sends is bounded before it is kept: at most the
// rows asked for, ranks from 1, attached data cut to what one entry holds.
// Game thread only; the downloads run on their own workers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "netmenu/net_board_entries.h"
#include "scene/scene_step.h"

namespace online {
class CNetworkCommonDialog;
}
namespace netwidgets {
class MenuSounds;
}

namespace netmenu {

enum class BoardQuery : int32_t { kRange = 0, kFriends = 1, kOwn = 2 };

struct BoardDownloadRow {
  uint64_t user = 0;
  int32_t rank = 0;
  int64_t score = 0;
  std::vector<uint8_t> data;
  uint64_t ugc = ~uint64_t{0};
};

inline constexpr int32_t kBoardSlots = 5;
inline constexpr int32_t kBoardOwnSlot = 3;
inline constexpr int32_t kBoardJumpSlot = 4;
inline constexpr int32_t kBoardPageRows = 26;
inline constexpr int32_t kBoardFriendRows = 100;
// What one entry's attached data may hold.
inline constexpr size_t kBoardMaxDataBytes = 189;

// The service's boards as the board process asks them. Start begins a
// slot's request (first rank and count for a range; the friends and the
// player's own entry ignore them) and says whether it started; once
// Running says it has ended, Take hands over its rows and the board's
// whole count (false: it failed). Cancel ends a slot's request.
class BoardDownloads {
 public:
  virtual ~BoardDownloads() = default;
  virtual bool Start(int32_t slot, int32_t board, BoardQuery query, int32_t first, int32_t count) = 0;
  virtual bool Running(int32_t slot) = 0;
  virtual bool Take(int32_t slot, std::vector<BoardDownloadRow>* rows, int32_t* total) = 0;
  virtual void Cancel(int32_t slot) = 0;
  virtual uint64_t LocalUser() = 0;
};

// The pad's buttons beyond decide and cancel, by pad button index (0 the
// first face button .. 9 the back button).
inline constexpr int32_t kBoardButtons = 10;
struct BoardButtons {
  bool held[kBoardButtons] = {};
  bool pushed[kBoardButtons] = {};
};
class BoardButtonSource {
 public:
  virtual ~BoardButtonSource() = default;
  virtual BoardButtons Read() = 0;
};

// The board's messages (shared dialog rows).
enum : int32_t {
  kMsgRankingFailed = 66,
  kMsgReplayBoardFailed = 113,
  kMsgRankingJump = 71,
  kMsgRankingNotRanked = 72,
  kMsgReplayJump = 182,
  kMsgReplayNotRanked = 183,
};
inline constexpr int32_t kBoardDialogLayer = 200;
inline constexpr int32_t kBoardJumpDialogLayer = 900;
// Frames a board or character change waits before its download.
inline constexpr int32_t kBoardSettleFrames = 30;
// Frames the layout takes to open and to close.
inline constexpr int32_t kBoardLayoutFrames = 7;

// A page of ranks and its download.
struct BoardPage {
  int32_t state = 0;  // 0 free, 1 requesting, 2 ready
  int32_t first = 0;  // first rank (friends: 0)
  int32_t allocated = 0;
  int32_t board = -1;
  int32_t total = 0;
  std::vector<BoardDownloadRow> rows;
};

class CNetRankingBoard {
 public:
  enum State : int32_t {
    kIdle = 0,
    kOpening = 1,
    kFirstDownload = 2,
    kBrowsing = 3,
    kFailed = 4,
    kEntryOpen = 5,
    kJump = 8,
    kLeaving = 10,
    kFinished = 11,
  };
  // characters: the character numbers of the per-character boards in the
  // selector's order (after the overall board).
  CNetRankingBoard(BoardDownloads& downloads, online::CNetworkCommonDialog& dialog, netwidgets::MenuSounds& sounds,
                   std::vector<int32_t> characters);

  // The per-character boards' characters, before the board opens.
  void SetCharacters(std::vector<int32_t> characters) { characters_ = std::move(characters); }
  // Opens in group 0 (rankings) or 1 (replays), on the first kind.
  void Open(int32_t group);
  // One frame; false once the board has finished.
  bool Update(const scene::MenuInput& input, const BoardButtons& buttons);
  // The owner's leave (a lost session): the requests end, the board closes.
  void RequestLeave();

  // What the layout shows.
  int32_t state() const { return state_; }
  int32_t group() const { return group_; }
  int32_t kind() const { return kind_; }
  int32_t mode() const { return mode_; }
  int32_t cursor() const { return cursor_; }
  int32_t top() const { return top_; }
  int32_t total() const { return total_; }
  int32_t leave_result() const { return leave_result_; }
  bool show_result() const { return show_result_; }
  // The character of the selection (39 for the overall board).
  int32_t SelectedCharacter() const;
  int32_t SelectedBoard() const;
  int32_t CharacterCount() const;
  // 0 opening, 1 shown, 2 closing, 3 closed (with the frame within).
  int32_t layout_state() const { return layout_state_; }
  int32_t layout_frames() const { return layout_frames_; }
  // The own row: 4 asked, 7 not ranked, 8 shown, 9 failed.
  int32_t own_state() const { return own_state_word_; }
  const RankingEntry& own_entry() const { return own_entry_; }
  // Rows of the view (top + 1 .. top + rows) and the list status (2 a
  // change pending, 3 fetching, 4..6 partly there, 7 empty, 8 complete).
  int32_t BuildVisibleRows(std::vector<RankingEntry>* ranking, std::vector<ReplayEntry>* replays) const;
  int32_t ViewRows() const { return group_ == 0 ? 8 : 9; }
  const BoardPage& page(int32_t i) const { return pages_[i]; }
  int32_t current_page() const { return current_; }
  // The replay entry decide chose (valid once EntryChosen is true), and
  // its clearing by the owner once it has acted on it.
  bool entry_chosen() const { return entry_chosen_; }
  const ReplayEntry& chosen_replay() const { return chosen_replay_; }
  void ClearChosen();
  // The ranking entry decide chose: its player, whose board the owner
  // opens (valid once member_chosen is true).
  bool member_chosen() const { return member_chosen_; }
  uint64_t chosen_member() const { return chosen_member_; }
  int32_t chosen_rank() const { return chosen_rank_; }
  // The page a rank lies in, -1 none.
  int32_t FindPageOfRank(int32_t rank) const;
  void JumpToRank(int32_t rank, uint64_t user);

 private:
  int32_t KindCount() const { return group_ == 0 ? kRankingBoardKinds : kReplayBoardKinds; }
  bool AnyRequesting() const;
  bool ChangePending() const { return kind_pending_ || chara_pending_; }
  void ResetPages();
  void FreePage(int32_t p);
  bool RequestPage(int32_t p, int32_t first, int32_t count);
  bool StartDownload();
  bool FinishPage(int32_t p);
  void FailDownload();
  void CancelRequests();
  void UpdateOwnEntry();
  bool LeaveCheck(const scene::MenuInput& input, bool allow_cancel);
  void BeginLeave();
  bool StepKindAndCharacter(const scene::MenuInput& input, const BoardButtons& buttons);
  void Browse(const scene::MenuInput& input, const BoardButtons& buttons);
  void Paging(const scene::MenuInput& input, const BoardButtons& buttons);
  bool MoveSchedule(int32_t count) const;
  void ClampView();
  void StartJumpToMe();
  void StepJumpToMe();
  void OpenEntry();
  void StepLayout();
  bool DecodeRow(const BoardDownloadRow& row, RankingEntry* out, int32_t kind) const;

  BoardDownloads& downloads_;
  online::CNetworkCommonDialog& dialog_;
  netwidgets::MenuSounds& sounds_;
  std::vector<int32_t> characters_;
  int32_t state_ = kIdle;
  int32_t group_ = 0;
  int32_t kind_ = 0;
  int32_t chara_index_ = 0;
  int32_t mode_ = 1;
  int32_t cursor_ = 0;
  int32_t top_ = 0;
  int32_t total_ = -1;
  int32_t leave_result_ = 0;
  bool show_result_ = false;
  BoardPage pages_[3];
  int32_t current_ = 0;
  bool need_recentre_ = false;
  int32_t requested_board_ = -1;
  int32_t own_state_ = 0;
  int32_t own_state_word_ = 0;
  int32_t own_board_ = -1;
  int32_t own_kind_ = 0;
  RankingEntry own_entry_;
  int32_t kind_step_ = 0;
  int32_t kind_settle_ = 0;
  bool kind_pending_ = false;
  int32_t chara_repeat_ = 0;
  int32_t chara_step_ = 0;
  int32_t chara_settle_ = 0;
  bool chara_pending_ = false;
  int32_t up_repeat_ = 0;
  int32_t down_repeat_ = 0;
  int32_t page_up_repeat_ = 0;
  int32_t page_down_repeat_ = 0;
  int32_t jump_state_ = 0;
  int32_t jump_frames_ = 0;
  bool jump_failed_ = false;
  bool jump_not_ranked_ = false;
  int32_t jump_rank_ = 0;
  int32_t layout_state_ = 0;
  int32_t layout_frames_ = 0;
  bool entry_chosen_ = false;
  ReplayEntry chosen_replay_;
  bool member_chosen_ = false;
  uint64_t chosen_member_ = 0;
  int32_t chosen_rank_ = 0;
};

}  // namespace netmenu
