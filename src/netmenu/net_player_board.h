// Public header of src/netmenu (namespace netmenu): the player board, the
// paged board that shows one player's online record: the profile page,
// the characters page, the matchup page (one character against each
// opponent), two count pages and the information page, one at a time
// under a header panel with the page line.
//
// The board's owner keeps the player's record in a record slot (loading,
// no data, error, or ready) and the board copies it out each time it
// builds or draws, so what it shows is always the slot as it stands. The
// board reads the pads' directions and decide/cancel from the menu input
// and its other buttons by index: button 0 closes the player's own board,
// button 1 is the action (the owner decides what it does), button 8
// cycles the sort of the characters and matchup pages, buttons 4 and 5
// choose the matchup's character and 4 and 6 jump the information page.
// Texts are rows of ranking.csv and key.csv; a table that did not load
// leaves its texts empty and the board goes on. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "netmenu/net_board_header_panel.h"
#include "netmenu/net_ranking_board.h"
#include "netwidgets/net_battle_activity.h"
#include "netwidgets/net_board_loader.h"
#include "netwidgets/net_player_info_list.h"

namespace online {
struct OnlinePlayerRecord;
}
namespace netwidgets {
class CInfoListView;
class CNetworkCharaSprite;
class CNetworkMenuResourceData;
class MenuSounds;
class PlayerInfoParts;
class NetCharaTable;
class NetCharaFiles;
class NetworkMenuTextCells;
class NetworkText;
}  // namespace netwidgets

namespace netmenu {

inline constexpr int32_t kBoardCharaRecords = 41;
inline constexpr int32_t kBoardCharaTotals = 39;
inline constexpr int32_t kBoardPageRowsMax = 39;
inline constexpr int32_t kPlayerBoardPages = 6;

// One character's part of a player record: its points and rating, and its
// matches, wins and best streaks against each opponent character (index
// 39 the totals), this month's matches and wins, and its last hundred
// results as a part of a whole.
struct BoardCharaRecord {
  int32_t score = 0;
  int32_t grade = 0;
  int32_t first[kBoardCharaRecords] = {};
  int32_t second[kBoardCharaRecords] = {};
  int32_t third[kBoardCharaRecords] = {};
  int32_t count_p = 0;
  int32_t count_q = 0;
  int32_t ratio_part = 0;
  int32_t ratio_whole = 0;
};

// The player record as the board reads it.
struct PlayerBoardRecord {
  enum Status : int32_t { kEmpty = 0, kLoading = 2, kNoData = 3, kError = 4, kReady = 5 };
  int32_t status = kEmpty;
  uint64_t user = 0;
  std::string name;
  std::string second_text;
  bool title_flag = false;
  bool alternative_title = false;
  int32_t main_chara = -1;
  int32_t score = 0;
  int32_t second_score = -1;
  bool grey = false;
  int32_t count_a = 0;  // won
  int32_t whole = 0;    // played
  int32_t count_c = 0;  // best streak
  int32_t picture = -1;
  int32_t headline = 0;  // class level
  int32_t count_b = 0;   // lost
  int32_t count_d = 0;   // left unfinished
  BoardCharaRecord chara[kBoardCharaRecords];
  // The player's card: its four part pictures (frame, panel, character,
  // plate) and its three information lines (kind and three values each).
  int32_t card_parts[4] = {};
  int32_t card_line_kinds[3] = {};
  int32_t card_line_values[3][3] = {};
  // The information page's block (empty: none; a first 16-bit word of 0:
  // nothing in it).
  std::vector<uint8_t> info;
  // The player's battle activity the information page lists (null: the
  // page shows nothing; shared, as the board copies the record often).
  std::shared_ptr<const netwidgets::BattleActivityRecord> activity;
};

// The board's record of a player's online record (status ready).
PlayerBoardRecord PlayerBoardRecordOf(const online::OnlinePlayerRecord& record);
// What the board shows of a value past its limit is the limit: scores
// 0..99,999,999, counts up to 999,999, the small count and the third
// count tables up to 999.
void ClampPlayerBoardRecord(PlayerBoardRecord* record);

// The slot the owner keeps the shown player's record in.
struct PlayerBoardSlot {
  PlayerBoardRecord record;
};

// Where a player's record comes from: Start asks for it (false: it
// cannot be asked), Running says whether the answer is still out, and
// Take fills the slot's record: ready, no data (the player has kept
// none), or error. Cancel drops a request still out.
class PlayerRecordSource {
 public:
  virtual ~PlayerRecordSource() = default;
  virtual bool Start(uint64_t user) = 0;
  virtual bool Running() = 0;
  virtual void Take(PlayerBoardRecord* out) = 0;
  virtual void Cancel() = 0;
};

// Page rows.
struct BoardCharaRow {  // page 1
  int32_t chara = 0, position = 0, score = 0, grade = 0;
  int32_t matches = 0, wins = 0, streak = 0;
  int32_t ratio_part = 0, ratio_whole = 0;
};
struct BoardOpponentRow {  // page 2
  int32_t chara = 0, position = 0, matches = 0, wins = 0;
};
struct BoardCountRow {  // pages 3 and 4
  int32_t chara = 0, position = 0, count = 0;
};

// Page 1: the characters (in the order given) that have played, with the
// totals; sort 0 by order, 1 by matches, 2 by wins, 3 by points (the
// latter three most first, ties in order).
std::vector<BoardCharaRow> BuildBoardCharaRows(const PlayerBoardRecord& r, const std::vector<int32_t>& order,
                                               int32_t sort);
BoardCharaRow BoardCharaTotals(const PlayerBoardRecord& r);
// Page 2: every character in the order (the choices), and the opponents
// the chosen one has met: sort 0 by order, 1 by matches, 2 by wins.
std::vector<int32_t> BuildBoardMatchupCharas(const std::vector<int32_t>& order);
std::vector<BoardOpponentRow> BuildBoardOpponentRows(const PlayerBoardRecord& r, const std::vector<int32_t>& order,
                                                     int32_t chosen, int32_t sort);
// Pages 3 (this month's matches) and 4 (this month's wins): the
// characters with a count, most first.
std::vector<BoardCountRow> BuildBoardCountRows(const PlayerBoardRecord& r, const std::vector<int32_t>& order,
                                               int32_t page);

// "12,345 / -,---": a negative second score has no value.
std::string BoardSecondScoreText(int32_t value);

struct PlayerBoardParts {
  PlayerBoardSlot& slot;
  netwidgets::MenuSounds& sounds;
  netwidgets::NetworkText* text = nullptr;
  const netwidgets::NetworkMenuTextCells* cells = nullptr;
  netwidgets::NetCharaFiles* characters = nullptr;
  // The fighters' dot faces (null: their names alone).
  const netwidgets::NetCharaTable* faces = nullptr;
  // Makes the profile's player card as the board is built (null: a plain
  // panel with the name); not kept.
  const netwidgets::NetBoardCardMaker* cards = nullptr;
  // The profile's character pictures, as the menu's resources loaded
  // them (null, or not loaded: none is drawn).
  const netwidgets::ProfilePictureSet* pictures = nullptr;
  // The information page's lines (null: the page lists nothing).
  const netwidgets::BattleActivityTable* activity = nullptr;
  // Where the profile's card goes when the part caches do not hold all
  // its pictures (null: they are loaded here, on the game thread).
  netwidgets::CNetworkMenuPlayerBoardLoader* card_loader = nullptr;
  // The menu's part data, for the plates under the profile's titles
  // (null: the titles alone).
  netwidgets::CNetworkMenuResourceData* resources = nullptr;
};

class PlayerBoardScreen {
 public:
  enum State : int32_t {
    kOff = 0,
    kOpening = 1,
    kFetching = 2,
    kLoading = 3,
    kShown = 4,
    kNoData = 5,
    kError = 6,
    kClosing = 7,
    kClosed = 8,
  };
  // Board kinds: another player's board, the player's own.
  static constexpr int32_t kMemberBoard = 1;
  static constexpr int32_t kOwnBoard = 2;
  // Pad buttons by index.
  static constexpr int32_t kCloseButton = 0, kActionButton = 1, kPrevButton = 4, kNextButton = 5,
                           kInfoEndButton = 6, kSortButton = 8;
  static constexpr int32_t kListPitch = 53;
  static constexpr int32_t kInfoTop = 10, kInfoBottom = -760;

  explicit PlayerBoardScreen(const PlayerBoardParts& parts);
  ~PlayerBoardScreen();

  void Open(int32_t board_kind);
  void Update(const scene::MenuInput& input, const BoardButtons& buttons);
  void Draw(int32_t layer) const;
  void BeginClose();
  void RequestClose();

  int32_t state() const { return state_; }
  bool finished() const { return finished_; }
  int32_t result() const { return result_; }
  int32_t data_result() const { return data_result_; }
  int32_t board_kind() const { return board_kind_; }
  int32_t page() const { return page_; }
  int32_t sort_mode(int32_t page) const { return page == 1 ? sort1_ : page == 2 ? sort2_ : 0; }
  int32_t matchup_choice() const { return choice_; }
  int32_t info_scroll() const;
  // Page 1 to 4's list (its rows drawn once into a texture).
  const netwidgets::CPlayerInfoList& page_list(int32_t page) const { return *lists_[page]; }
  // The information page's list, drawn once into its texture.
  const netwidgets::CInfoListView& info_list() const { return *info_; }
  // The owner takes the action request.
  bool TakeActionRequest();
  const std::vector<BoardCharaRow>& chara_rows() const { return chara_rows_; }
  const std::vector<BoardOpponentRow>& opponent_rows() const { return opponent_rows_; }
  const std::vector<BoardCountRow>& count_rows(int32_t page) const { return page == 3 ? month_rows_ : win_rows_; }
  // The header caption's sort words ("Sorted: by wins"), empty when the
  // page has nothing to sort.
  std::string SortCaption() const;
  const BoardHeaderPanel& header() const { return header_; }
  // The profile's card as the record filled it (null without a card maker)
  // and its state word (drawn once it reads ready).
  const netwidgets::NetBoardCard* card() const { return card_.get(); }
  int32_t card_state() const { return card_state_.load(std::memory_order_acquire); }
  // The information page's lines as it draws them (label, value), the
  // empty-record text alone when the activity holds no battle yet.
  std::vector<std::pair<std::string, std::string>> InfoLines(const PlayerBoardRecord& r) const;

 private:
  std::vector<int32_t> Order() const;
  const char* Cell(int32_t table, int32_t row) const;
  std::string CharaName(int32_t chara) const;
  void BuildPages(const PlayerBoardRecord& r);
  void FillCard(const PlayerBoardRecord& r);
  // True while the loader holds the card or is about to take it.
  bool CardOut();
  void PageInput(const scene::MenuInput& input, const BoardButtons& buttons);
  bool CloseCheck(const scene::MenuInput& input, const BoardButtons& buttons);
  void ScrollInfo(const scene::MenuInput& input, const BoardButtons& buttons);
  void DrawText(int32_t x, int32_t y, const std::string& s, uint32_t colour, int32_t layer, int32_t align,
                bool raw = false) const;
  void DrawHeaderLines(const PlayerBoardRecord& r, int32_t page, int32_t count, bool page_flag, int32_t layer) const;
  void DrawProfile(const PlayerBoardRecord& r, int32_t layer) const;
  void DrawCharaPage(const PlayerBoardRecord& r, int32_t layer) const;
  void DrawMatchupPage(int32_t layer) const;
  void DrawCountPage(const PlayerBoardRecord& r, int32_t page, int32_t layer) const;
  void DrawInfoPage(const PlayerBoardRecord& r, int32_t layer) const;
  void DrawSeparator(int32_t y, int32_t width, int32_t layer) const;
  // A fighter's face in sprite slot `slot` with its top left at (x, y);
  // false when there is none to draw.
  bool DrawFighter(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t layer) const;
  void DrawScrollBar(int32_t x, int32_t y, int32_t height, int32_t visible, int32_t content, int32_t layer) const;

  PlayerBoardParts parts_;
  // Slot 0 the profile's main character, 1 the matchup's chosen one, 2 ..
  // the visible list rows.
  static constexpr int32_t kSpriteSlots = 10;
  std::unique_ptr<netwidgets::CNetworkCharaSprite> sprites_[kSpriteSlots];
  std::unique_ptr<netwidgets::NetBoardCard> card_;
  // The plates under the profile's results and main-character titles,
  // loaded as the board opens and let go once it has closed.
  std::unique_ptr<netwidgets::PlayerInfoParts> plates_[2];
  // The card's state word; the loader's worker writes it while the card
  // is out (queued or taken), when the game thread leaves the card alone.
  netwidgets::BoardStateWord card_state_{netwidgets::kBoardNone};
  // Handed to the loader and not yet seen queued.
  bool card_pending_ = false;
  BoardHeaderPanel header_{nullptr, nullptr};
  int32_t state_ = kOff;
  bool finished_ = false;
  int32_t result_ = 0;
  int32_t close_result_ = 0;
  int32_t data_result_ = -1;
  bool action_request_ = false;
  int32_t board_kind_ = 0;
  int32_t page_ = 0;
  int32_t sort1_ = 0;
  int32_t sort2_ = 0;
  int32_t choice_ = 0;
  // Pages 1 to 4: their rows as the lists take them, and the lists that
  // draw them once into their textures (set again when a page is rebuilt).
  void SetPageList(int32_t page);
  // Says when a page's list has gone into its texture.
  void SayListDrawn(int32_t page) const;
  mutable int32_t list_renders_seen_[5] = {};
  netwidgets::PlayerInfoRecordRows chara_source_;
  netwidgets::PlayerInfoCountRows opponent_source_;
  netwidgets::PlayerInfoNameRows count_sources_[2];
  std::unique_ptr<netwidgets::CPlayerInfoList> lists_[5];
  // The matchup page's character picker over every character it offers.
  netwidgets::PlayerInfoNameRows matchup_source_;
  std::unique_ptr<netwidgets::CPlayerInfoSpriteB> picker_;
  // The information page: its lines' values and the list that draws them
  // once into a texture (redrawn when a line changes).
  std::unique_ptr<netwidgets::BattleActivitySource> info_source_;
  std::unique_ptr<netwidgets::CInfoListView> info_;
  mutable int32_t info_builds_seen_ = 0;
  std::vector<BoardCharaRow> chara_rows_;
  std::vector<int32_t> matchup_charas_;
  std::vector<BoardOpponentRow> opponent_rows_;
  std::vector<BoardCountRow> month_rows_;
  std::vector<BoardCountRow> win_rows_;
};

class NetMenuRecordSource;

// The player's own board as the root menu opens it (the first face
// button): the player's own record as this machine keeps it, no download.
class OwnPlayerBoard {
 public:
  // record null: the board says there is no record.
  OwnPlayerBoard(netwidgets::MenuSounds& sounds, BoardButtonSource& buttons, NetMenuRecordSource* record,
                 netwidgets::NetworkText* text, const netwidgets::NetworkMenuTextCells* cells,
                 netwidgets::NetCharaFiles* characters, const netwidgets::NetCharaTable* faces,
                 const netwidgets::NetBoardCardMaker* cards = nullptr,
                 const netwidgets::ProfilePictureSet* pictures = nullptr,
                 const netwidgets::BattleActivityTable* activity = nullptr,
                 netwidgets::CNetworkMenuPlayerBoardLoader* card_loader = nullptr,
                 netwidgets::CNetworkMenuResourceData* resources = nullptr);

  // name: the signed-in player's, shown when the record names nobody.
  void Open(const std::string& name);
  // One frame; false once the board has closed.
  bool Update(const scene::MenuInput& input);
  void Draw(int32_t layer) const { screen_.Draw(layer); }
  void BeginClose();
  const PlayerBoardScreen& screen() const { return screen_; }

 private:
  BoardButtonSource& buttons_;
  NetMenuRecordSource* record_;
  PlayerBoardSlot slot_;
  PlayerBoardScreen screen_;
};

}  // namespace netmenu
