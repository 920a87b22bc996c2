// Public header of src/netmenu (namespace netmenu): the network menu's
// ranking board and replay board screens over the board process.
//
// `BoardMenuScreens` takes the two boards' screens of the menu and leaves
// every other screen to the screens it is given. Each board opens with its
// layout sliding in, downloads its first page and the player's own entry,
// and draws: the board's title and the filter's character at the top, the
// eight board dots (rankings), the column titles, ten rows on their plates
// with the cursor, the player's own entry on its line at the bottom, the
// scroll bar and the help line; the replay board shows both players of
// each match, their fighters, the date and, when asked, the winner.
// Texts are rows of ranking.csv; a table that did not load leaves its
// texts empty and the board goes on.
//
// A replay chosen on the replay board is handed to the replay keeper the
// screens were given, which downloads and checks it; without one the
// board says the replay cannot be kept. A replay that passed opens the
// board's information window over the board (netmenu/net_replay_info.h):
// keep puts it into the replay store and shows the window again, play
// keeps it too and leaves the board with the screen's result 3 and the
// store slot as its data (the menu plays it), back closes the window.
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netmenu/net_board_layout.h"
#include "netmenu/net_player_board.h"
#include "netmenu/net_ranking_board.h"
#include "netmenu/net_replay_info.h"
#include "netmenu/network_menu.h"
#include "netwidgets/net_list_cursors.h"
#include "scene/part_anime_manager.h"

namespace netwidgets {
class CNetworkCharaSprite;
class CNetworkMenuResourceData;
class MenuSounds;
class NetCharaFiles;
class NetCharaTable;
class NetworkMenuTextCells;
class NetworkText;
}  // namespace netwidgets

namespace netmenu {

struct NetworkMenuTables;

// Where a replay chosen on the replay board goes: Begin starts its
// download (false: it cannot), Step runs it (true while it runs), and
// Result says how it ended (1 downloaded and fit to keep, 0 failed; the
// keeper has said why). Keep then puts it into the replay store, once:
// true with its slot (the same slot when asked again).
class BoardReplayKeeper {
 public:
  virtual ~BoardReplayKeeper() = default;
  virtual bool Begin(const ReplayEntry& entry, int32_t board) = 0;
  virtual bool Step() = 0;
  virtual int32_t Result() = 0;
  virtual bool Keep(int32_t* slot) = 0;
};

struct BoardScreenParts {
  BoardDownloads& downloads;
  BoardButtonSource& buttons;
  online::CNetworkCommonDialog& dialog;
  netwidgets::MenuSounds& sounds;
  netwidgets::NetworkText* text = nullptr;
  const netwidgets::NetworkMenuTextCells* cells = nullptr;
  netwidgets::NetCharaFiles* characters = nullptr;
  BoardReplayKeeper* replays = nullptr;
  // A lobby chosen from outside the game while a board is up makes the
  // board leave, so that the menu can join it (null: none is asked).
  NetMenuOnline* online = nullptr;
  // The player records the member board a ranking entry opens shows
  // (null: the entry's board says it has no data).
  PlayerRecordSource* players = nullptr;
  // The fighters' dot faces the rows show (null: their names instead).
  const netwidgets::NetCharaTable* faces = nullptr;
  // The menu's part data the cursor and the windows are drawn from (null,
  // or not loaded: the board goes on without them).
  netwidgets::CNetworkMenuResourceData* resources = nullptr;
  // The member board's card maker (used as the screens are built; null: a
  // plain panel) and the loader its card goes to (null: loaded here). Its
  // profile pictures and information lines are the resources'.
  const netwidgets::NetBoardCardMaker* cards = nullptr;
  netwidgets::CNetworkMenuPlayerBoardLoader* card_loader = nullptr;
  // The information window's texts (null, or not loaded: the window's
  // items are empty).
  const NetworkMenuTables* tables = nullptr;
};

// The board's scroll bar at the right of the rows: its track from y 200
// (373 long on the rankings, 421 on the replay board), and the first row
// and the rows it counts, both scaled to 1000 once the board holds 1000
// entries or more; the knob shows ten rows of them, at least 12 long, and
// never leaves the track.
inline constexpr int32_t kBoardScrollX = 1215;
inline constexpr int32_t kBoardScrollTop = 200;
inline constexpr int32_t kBoardScrollRows = 10;
struct BoardScrollBarShape {
  int32_t track = 0;
  int32_t first = 0;
  int32_t units = 0;
  // The knob's length and top (0 when the board is empty).
  int32_t knob = 0;
  int32_t knob_y = 0;
};
BoardScrollBarShape BoardScrollBarOf(bool ranking, int32_t total, int32_t top);

// The replay keeper's messages: kept, and not kept.
inline constexpr int32_t kMsgReplayKept = 115;
inline constexpr int32_t kMsgReplayNotKept = 114;

class BoardMenuScreens final : public NetMenuScreens {
 public:
  BoardMenuScreens(const BoardScreenParts& parts, NetMenuScreens& others);
  ~BoardMenuScreens() override;

  void EnterMenu() override { others_.EnterMenu(); }
  void OpenTopMenu(bool fade) override { others_.OpenTopMenu(fade); }
  bool UpdateTopMenu(const scene::MenuInput& input) override { return others_.UpdateTopMenu(input); }
  int32_t TopMenuChoice() override { return others_.TopMenuChoice(); }
  int32_t TopMenuData() override { return others_.TopMenuData(); }
  void DrawTopMenu() override { others_.DrawTopMenu(); }
  void StartScreen(NetScreen screen, int32_t arg) override;
  bool UpdateScreen(NetScreen screen, const scene::MenuInput& input) override;
  int32_t ScreenResult(NetScreen screen) override;
  // The boards: the store slot of the replay to play (result 3), -1 none.
  int32_t ScreenData(NetScreen screen) override { return IsBoard(screen) ? play_slot_ : others_.ScreenData(screen); }
  void DrawScreen(NetScreen screen) override;
  void DrawCommon() override { others_.DrawCommon(); }

  CNetRankingBoard& board() { return board_; }
  const BoardLayoutParts& layout() const { return layout_; }
  // Whether the part data gave the cursor and the windows.
  bool parts_built() const { return cursor_anims_.Loaded() && windows_built_; }
  const PlayerBoardScreen& member_board() const { return member_board_; }

 private:
  static bool IsBoard(NetScreen s) { return s == NetScreen::kRankingBoard || s == NetScreen::kReplayBoard; }
  const char* Cell(int32_t row) const;
  std::string CharacterName(int32_t chara) const;
  void StepReplayKeep(const scene::MenuInput& input);
  void StepReplayInfo(const scene::MenuInput& input);
  void DrawReplayInfo() const;
  const char* InfoText(int32_t row) const;
  void OpenMemberBoard();
  void StepMemberBoard(const scene::MenuInput& input, const BoardButtons& buttons);
  void DrawBoard() const;
  void BuildParts();
  void ReleaseParts();
  void StepLayout();
  void DrawParts(int32_t kind) const;
  void DrawRankingRow(const RankingEntry& e, int32_t centre_y, bool own_line, int32_t slot) const;
  void DrawReplayRow(const ReplayEntry& e, int32_t centre_y, int32_t slot) const;
  // The fighter of a row in sprite slot `slot`, its face's top left at x
  // and centred on centre_y, at `layer` (-1: the rows' text layer); false
  // when it has no face to draw.
  bool DrawFighter(int32_t slot, int32_t chara, const BoardColour& colour, int32_t x, int32_t centre_y,
                   int32_t layer = -1) const;
  void DrawText(int32_t x, int32_t y, const char* s, uint32_t colour, int32_t layer, int32_t align,
                bool raw = false) const;

  // A title that slides out sideways and the next one in (7 frames each)
  // when what it shows changes.
  struct Slide {
    int32_t shown = -1;
    int32_t next = -1;
    int32_t phase = 0;  // 0 still, 1 leaving, 2 coming in
    int32_t frames = 0;
    int32_t dir = 1;
    void Reset(int32_t value) { *this = Slide{value, value}; }
    void Step(int32_t want, int32_t direction);
    int32_t XOffset() const;
    int32_t Alpha() const;
  };

  BoardScreenParts parts_;
  NetMenuScreens& others_;
  CNetRankingBoard board_;
  bool running_ = false;
  Slide title_;
  Slide filter_;
  // The chosen replay's keeping: 0 none, 1 downloading, 2 a message, 3
  // the information window. A message after a keep shows the window again.
  int32_t keep_state_ = 0;
  bool reopen_info_ = false;
  ReplayInfoWindow info_;
  // The slot of the replay chosen to play, kept until the board has left.
  int32_t play_slot_ = -1;
  // The member board of a chosen ranking entry: 0 none, 1 its record
  // downloading, 2 shown.
  // The rows' fighters: the left player of visible row r in slot r, the
  // right one in r + 15, the own entry in 14 (empty without faces). They
  // bind as they are drawn.
  static constexpr int32_t kSpriteSlots = 30;
  std::unique_ptr<netwidgets::CNetworkCharaSprite> sprites_[kSpriteSlots];
  // The frame's parts, and the animations they draw (built from the part
  // data as a board opens, let go as it ends).
  BoardLayoutParts layout_;
  mutable netwidgets::SlidingCursorAnims cursor_anims_;
  mutable scene::CPaniData_AnimeManager windows_;
  bool windows_built_ = false;
  PlayerBoardSlot member_slot_;
  PlayerBoardScreen member_board_;
  int32_t member_state_ = 0;
};

}  // namespace netmenu
