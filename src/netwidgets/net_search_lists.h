// Two columns of the network menus' searching and matching (namespace
// netwidgets), both sliding their rows in one after another, two frames
// apart, and fading them out together when closed:
//   - `SearchWindowList`: up to eight chips, one a search choice; the
//     chosen chip steps 15 pixels right and back when it is let go;
//   - `MatchingWinList`: up to eight lines of text, all but one of which
//     can be dimmed.
// Their owners set the requests and step and draw them once a frame on
// the game thread.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "netwidgets/movers.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"

namespace netwidgets {

inline constexpr int32_t kSearchListRows = 8;
inline constexpr uint32_t kSearchChipGrey = 0xFF646464u;

// Where the rows of the two lists (and of the screens beside them) go.
inline int32_t SearchRowX(int32_t) { return 130; }
inline int32_t SearchRowY(int32_t n) { return 92 + 40 * n; }
inline int32_t MatchingRowX(int32_t) { return 54; }
inline int32_t MatchingRowY(int32_t n) { return 86 + 48 * n; }
inline int32_t SearchSideRowY(int32_t n) { return 110 + 40 * n; }
inline int32_t MatchingSideRowY(int32_t n) { return 80 + 48 * n; }

struct SearchWindowEntry {
  enum State : int32_t {
    kIdle = 0, kArriving = 1, kShown = 2, kSelecting = 3, kSelected = 4, kDeselecting = 5, kFading = 6, kGone = 7
  };
  int32_t state = 0;
  int32_t delay = 0, delayCounter = 0;
  int32_t x = 0, y = 0;
  int32_t kind = 0;
  bool closing = false;
  bool selected = false;
  CPowPosMover xMover, alpha;
  CPosMover selectOffset;

  void Open(int32_t delay_frames, int32_t px, int32_t py, int32_t chip_kind);
  void Clear();
  void Update();
  void Draw(NetSheetPainter& sheets, bool grey) const;
};

class SearchWindowList {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };
  // The chips' kinds, row by row.
  static constexpr int32_t kRowKinds[kSearchListRows] = {2, 0, 1, 3, 4, 5, 6, 7};

  void Open(int32_t count);
  void Update();
  void Draw(NetSheetPainter& sheets, bool grey) const;
  void Select(int32_t n) { SetSelected(n, true); }
  void Deselect(int32_t n) { SetSelected(n, false); }
  // Asked once; it stays asked until the list is opened or cleared again.
  void Close() { closeRequest_ = true; }
  void Clear();
  void ClearEntries();

  int32_t GetState() const { return state_; }
  int32_t Count() const { return count_; }
  const SearchWindowEntry& Entry(int32_t n) const { return entries_[static_cast<size_t>(Index(n))]; }

 private:
  static int32_t Index(int32_t n) { return n < 0 || n >= kSearchListRows ? 0 : n; }
  void SetSelected(int32_t n, bool on);
  bool AllIn(std::initializer_list<int32_t> states) const;

  int32_t state_ = kIdle;
  int32_t count_ = 0;
  bool closeRequest_ = false;
  std::array<SearchWindowEntry, kSearchListRows> entries_{};
};

inline constexpr size_t kMatchingLineChars = 47;

struct MatchingWinEntry {
  enum State : int32_t { kIdle = 0, kArriving = 1, kShown = 2, kFading = 3, kGone = 4 };
  int32_t state = 0;
  bool dimmed = false;
  int32_t delay = 0, delayCounter = 0;
  int32_t x = 0, y = 0;
  std::string text;  // at most 47 characters
  bool closing = false;
  CPowPosMover xMover, alpha;

  void Open(int32_t delay_frames, const std::string& line, int32_t px, int32_t py);
  void Clear();
  void Update();
  void Draw(NetTextFonts& fonts, int32_t slot) const;
};

class MatchingWinList {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };

  // The first `count` (at most 8) of `lines`; a missing line is empty.
  void Open(int32_t count, const std::vector<std::string>& lines);
  void Update();
  // In the menu font's slot `slot`.
  void Draw(NetTextFonts& fonts, int32_t slot = 0) const;
  // Every line in use but n dimmed; none.
  void Highlight(int32_t n);
  void ClearHighlight() { Highlight(-1); }
  void Close() { closeRequest_ = true; }
  void Clear();
  void ClearEntries();

  int32_t GetState() const { return state_; }
  int32_t Count() const { return count_; }
  const MatchingWinEntry& Entry(int32_t n) const {
    return entries_[static_cast<size_t>(n < 0 || n >= kSearchListRows ? 0 : n)];
  }

 private:
  int32_t state_ = kIdle;
  bool closeRequest_ = false;
  int32_t count_ = 0;
  std::array<MatchingWinEntry, kSearchListRows> entries_{};
};

}  // namespace netwidgets
