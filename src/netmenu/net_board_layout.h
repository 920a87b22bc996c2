// Public header of src/netmenu (namespace netmenu): the parts of a board's
// frame that come and go with it (the index window, the sort window, the
// row cursor, the eight board dots and the title strip) and when the
// frame as a whole counts as open or closed.
//
// Each part fades in over 7 frames as the frame opens and out the same way
// once it is asked to close; a close asked while a part still fades in is
// taken once it is shown. The cursor stands at x 640 on the centre line of
// its row (60 r + 192): it starts there at once, and a row change slides
// it over 5 frames, but only once the frame is shown: a change asked
// while it opens waits for the first shown frame. The replay board
// (mode 1) has no board dots. Game thread only; apart from the header it
// only counts frames.
#pragma once

#include <cstdint>

#include "netwidgets/movers.h"
#include "scene/part_anime_manager.h"

namespace netmenu {

// The header over the boards: a band across the top of the screen that
// grows open when a board opens (the part data's "Network_Header_BG_..."
// animation, played from its "OPEN_..." frame) with a light sweeping over
// it ("Network_Header_Open..."), and shrinks away when the board closes.
// Its state words are the menu header's: 19 opening, 20 shown, 21 closing
// for the ranking, 25, 26, 27 for the replay board, 0 hidden. A board
// opening while the header already shows its own kind does not restart
// it; a board's frame counts as closed only once the header has stopped
// animating. Without its part data the header is not drawn but keeps
// counting, so the boards open and close as they would.
class BoardHeaderAnims {
 public:
  static constexpr int32_t kOpenFrames = 12;
  static constexpr int32_t kCloseFrames = 10;
  static constexpr int32_t kRankingOpening = 19, kReplayOpening = 25;
  static constexpr int32_t kLayer = 99;

  BoardHeaderAnims() = default;
  ~BoardHeaderAnims() { Release(); }
  BoardHeaderAnims(const BoardHeaderAnims&) = delete;
  BoardHeaderAnims& operator=(const BoardHeaderAnims&) = delete;

  // Both boards' animations from the menu's part data (null: none).
  void Build(scene::CPaniData* parts);
  void Release();
  bool Loaded() const { return built_; }
  // Mode 0 the ranking, 1 the replay board.
  void Open(int32_t mode);
  void BeginClose();
  void Update();
  void Draw() const;
  int32_t state() const { return state_; }
  // Opening or closing.
  bool Animating() const;
  // The current board's band and sweep are drawn (false without part data).
  bool BandVisible() const;
  bool SweepVisible() const;

 private:
  int32_t Base() const { return mode_ == 1 ? kReplayOpening : kRankingOpening; }
  scene::CPaniData_Anime* Find(const char* ranking, const char* replay) const;

  // Drawing renders the set, which moves nothing the state depends on.
  mutable scene::CPaniData_AnimeManager set_;
  bool built_ = false;
  int32_t mode_ = 0;
  int32_t state_ = 0;
  int32_t frames_ = 0;
};

class BoardLayoutParts {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };
  static constexpr int32_t kFadeFrames = 7;
  static constexpr int32_t kSlideFrames = 5;
  static constexpr int32_t kCursorX = 640;
  static constexpr int32_t kDots = 8;
  static int32_t RowCentreY(int32_t row) { return 60 * row + 192; }

  // One fading part: 1 fading in, 2 shown, 3 fading out, 4 gone.
  struct Part {
    int32_t state = kIdle;
    bool close = false;
    netwidgets::CPosMover alpha;
    void Open();
    void Update();
    void Clear();
    bool Settled() const { return state == kShown || state == kClosed; }
    bool Drawn() const { return state >= kOpening && state <= kClosing; }
    int32_t Alpha() const;
  };

  // Mode 0 the ranking, 1 the replay board; the cursor on `row`.
  void Open(int32_t mode, int32_t row);
  void SetCursorRow(int32_t row);
  // Every part fades out; the frame is closed once all are gone.
  void BeginClose();
  void Update();
  void Clear();

  int32_t state() const { return state_; }
  int32_t mode() const { return mode_; }
  int32_t cursor_row() const { return cursor_row_; }
  bool cursor_moved() const { return cursor_moved_; }
  int32_t CursorX() const;
  int32_t CursorY() const;
  const Part& cursor() const { return cursor_; }
  const Part& index_window() const { return index_; }
  const Part& sort_window() const { return sort_; }
  const Part& dots() const { return dots_; }
  const Part& title_strip() const { return strip_; }
  // The header opens and closes with the frame; the frame is closed only
  // once the header has stopped animating.
  BoardHeaderAnims& header() { return header_; }
  const BoardHeaderAnims& header() const { return header_; }
  bool HasDots() const { return mode_ == 0; }

 private:
  void UpdateParts();
  bool DotsSettled() const { return !HasDots() || dots_.Settled(); }

  int32_t mode_ = 0;
  int32_t state_ = kIdle;
  int32_t cursor_row_ = 0;
  bool cursor_moved_ = false;
  netwidgets::CPosMover cursor_x_, cursor_y_;
  Part cursor_, index_, sort_, dots_, strip_;
  BoardHeaderAnims header_;
};

}  // namespace netmenu
