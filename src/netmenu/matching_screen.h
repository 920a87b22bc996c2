// Public header of src/netmenu (namespace netmenu): the matching screen,
// shown once an opponent is known: both players' plates facing each other
// over a "VS" mark, the opponent's grade and connection, and a two-choice
// question (fight or decline) under it; after an accept a waiting notice
// runs until the caller has the opponent's answer or withdraws the accept.
//
// The screen only reports: its caller (the lobby's match-up, a room) reads
// `result()` and `state()` after each Update and starts the battle or
// sends its own messages. It owns its three windows (the VS window, the
// confirm question and the wait notice), borrows the caller's notice bar
// for the question and gives it back when it finishes. Every state has a
// fixed number of frames or waits on the caller: the screen holds no
// time-out of its own. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/net_root_menu.h"
#include "netmenu/net_row_lists.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/movers.h"
#include "netwidgets/net_notice_bar.h"
#include "scene/scene_step.h"

namespace netwidgets {
class NetQuadSink;
class NetInputDelaySource;
}  // namespace netwidgets

namespace netmenu {

// The sounds the screen plays ("normal_se").
inline constexpr int32_t kMatchSeReady = 151;
inline constexpr int32_t kMatchSeCancel = 143;
// Notice kinds of the question and the wait.
inline constexpr int32_t kMatchNoticeQuestion = 59;
inline constexpr int32_t kMatchNoticeWaitA = 63;
inline constexpr int32_t kMatchNoticeWaitB = 64;
// The rows of the ranked-match text table the screen reads: its title and
// the choices (fight, decline, and the room's decline).
inline constexpr int32_t kMatchTitleRow = 43;
inline constexpr int32_t kMatchFirstChoiceRow = 46;
inline constexpr int32_t kMatchSecondChoiceRow = 47;
inline constexpr int32_t kMatchRoomSecondChoiceRow = 48;
// The confirm window's black fade: +27 a frame up to 189 while it opens.
inline constexpr int32_t kMatchFadeStep = 27;
inline constexpr int32_t kMatchFadeMax = 189;
inline constexpr int32_t kMatchMoverFrames = 7;
// IsBothReady: more than 10 frames of both marks, or more than 300 in all.
inline constexpr int32_t kMatchReadyFrames = 10;
inline constexpr int32_t kMatchTotalFrames = 300;

// The banner strip index b shows (negative 0, 90 strip 31), and the strip's
// source column and row on the banner sheet (16 a column).
int32_t MatchBannerStrip(int32_t banner);
// The status icon level a status kind shows (1..5 -> 0..4, 6 -> 6, else 5)
// and the grade icon kind of a grade (1..5 -> 0..4, 6 -> 6, -1 -> 7,
// else 5).
int32_t MatchStatusLevel(int32_t status_kind);
int32_t MatchGradeIconKind(int32_t grade);

// Two movers of the VS window with its centre and cell layout.
struct MatchingMoverPair {
  enum State : int32_t { kIdle = 0, kOpening = 1, kOpen = 2, kClosing = 3, kClosed = 4 };
  MatchingMoverPair() { slide.animated = alpha.animated = true; }
  void Open(int32_t x, int32_t y, int32_t cell_size, int32_t rows);
  void Update();
  void Close();
  void Clear();
  int32_t state = kIdle;
  int32_t x = 0, y = 0, cellSize = 0, rows = 0;
  netwidgets::CNetworkMenuMatchingDialogMover slide;
  netwidgets::CPowPosMover alpha;
};

// A side's ready mark: it starts its effect once the side's flag is set.
struct MatchingReadyMark {
  int32_t state = 0;  // 0 stopped, 1 built, 2 playing
  int32_t variant = -1;
  int32_t frames = 0;
  void Init(int32_t slot) {
    state = 1;
    variant = slot;
    frames = 0;
  }
  void Stop() {
    state = 0;
    variant = -1;
    frames = 0;
  }
  void Play(bool ready);
  bool playing() const { return state == 2; }
};

// The draw data (MatchPairRecord, net_row_lists.h): each player's a is its
// ready flag and b its member index; the values are ownSide, grade, the
// three pings, banner, gradeVariant and statusKind.

// What each side's plate shows.
struct MatchingCard {
  std::string name;
  int32_t items[3] = {-1, -1, -1};
  int32_t extra[2] = {-1, -1};
};

struct MatchingSideInfo {
  uint64_t userId = 0;
  int32_t value2 = -1;
  uint8_t overRatio = 0;
  int32_t value3 = -1;
  int32_t memberIndex = -1;
  online::CNetMemberId memberId;
  MatchingCard card;
  int32_t cardShown[3] = {-1, -1, -1};
  int32_t cardExtra[2] = {-1, -1};
};

class MatchingVsWindow {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kOpen = 2, kClosing = 3, kClosed = 4 };
  void Clear();
  // True while busy (states 1 .. 3).
  bool Update(const MatchPairRecord& draw);
  bool IsMarkPlaying(int32_t side) const { return side >= 0 && side < 2 && marks[side].playing(); }

  int32_t state = kIdle;
  int32_t roomKind = 0;
  bool closeRequest = false;
  MatchingMoverPair movers;
  MatchingReadyMark marks[2];
};

class MatchingConfirmWindow {
 public:
  enum State : int32_t {
    kIdle = 0, kOpening = 1, kAsking = 2, kDecided = 3, kFinished = 4, kClosing = 5, kClosed = 6,
  };
  enum Answer : int32_t { kNoAnswer = 1, kFirst = 2, kSecond = 3, kCancel = 4 };

  MatchingConfirmWindow(netwidgets::NetworkText& text, netwidgets::NetQuadSink& quads,
                        const netwidgets::NetworkMenuTextCells& cells, netwidgets::NetInputDelaySource& delay,
                        netwidgets::CNoticeBar::GuideSheet guide)
      : ownNoticeBar(text, quads, cells, delay, guide) {
    slide.animated = alpha.animated = true;
  }

  // bar: a notice bar lent by the caller (null: the window's own).
  void Open(int32_t mode, netwidgets::CNoticeBar* bar);
  // True while busy. input is the frame's menu input; delay_step (may be
  // null) is told of left and right while the question is asked.
  bool Update(bool allow_second, const scene::MenuInput& input, netwidgets::MenuSounds& sounds);
  void Close();
  void Clear();
  void Reset();
  // The lent bar handed back (null when none was lent).
  netwidgets::CNoticeBar* TakeBorrowedBar() {
    netwidgets::CNoticeBar* bar = borrowedNoticeBar;
    borrowedNoticeBar = nullptr;
    if (noticeBar == bar) noticeBar = nullptr;
    return bar;
  }

  int32_t closing = 1;
  int32_t state = kIdle;
  int32_t mode = 0;
  int32_t answer = 0;
  int32_t pendingAnswer = 0;
  bool closeRequest = false;
  netwidgets::CNoticeBar* borrowedNoticeBar = nullptr;
  netwidgets::CNoticeBar* noticeBar = nullptr;
  netwidgets::CNoticeBar ownNoticeBar;
  netwidgets::CListCursor cursor;
  netwidgets::CNetworkMenuMatchingDialogMover slide;
  netwidgets::CPowPosMover alpha;
  int32_t fade = 0;
  // Left and right while asking, for the caller's input-delay setting.
  int32_t delaySteps = 0;
};

class MatchingWaitWindow {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };
  MatchingWaitWindow(netwidgets::NetworkText& text, netwidgets::NetQuadSink& quads,
                     const netwidgets::NetworkMenuTextCells& cells, netwidgets::NetInputDelaySource& delay,
                     netwidgets::CNoticeBar::GuideSheet guide)
      : barA(text, quads, cells, delay, guide), barB(text, quads, cells, delay, guide) {
    slide.animated = alpha.animated = true;
  }
  void Open(bool second_bar_flag, int32_t layer_offset);
  bool Update();
  void Clear();

  int32_t state = kIdle;
  bool closeRequest = false;
  int32_t layerOffset = 0;
  netwidgets::CNetworkMenuMatchingDialogMover slide;
  netwidgets::CPowPosMover alpha;
  netwidgets::CNoticeBar barA;
  netwidgets::CNoticeBar barB;
};

// What the screen is built with: the widget kit's text, sheets and cells,
// where the quads go, the input delay the notice kinds show, and the menu
// sounds.
struct MatchingScreenParts {
  NetRootMenuLook look;
  netwidgets::NetQuadSink& quads;
  netwidgets::NetInputDelaySource& delay;
  netwidgets::CNoticeBar::GuideSheet guide;
  netwidgets::MenuSounds& sounds;
};

// The room the room variant asks for (members, the local member's place).
struct MatchingRoomView {
  int32_t members = 2;
};

class MatchingScreen {
 public:
  enum State : int32_t {
    kIdle = 0, kLoading = 1, kOpening = 4, kAsking = 5, kWaiting = 6, kWithdrawing = 7, kClosing = 8, kFinished = 9,
  };
  enum Result : int32_t { kNone = 0, kAccepted = 1, kDeclined = 2, kCancelledInRoom = 3 };

  explicit MatchingScreen(const MatchingScreenParts& parts);

  // A matchmaking match: both sides, the caller's notice bar (may be
  // null) and its banner value.
  void OpenMatchmaking(int32_t match_kind, const MatchingSideInfo& side0, const MatchingSideInfo& side1,
                       netwidgets::CNoticeBar* bar, int32_t banner);
  // Two members of a room (value2 of each side is -1).
  void Open(int32_t match_kind, const MatchingSideInfo& side0, const MatchingSideInfo& side1);
  void Update(const scene::MenuInput& input);
  // Only while accepted and waiting: the question is asked again.
  void Withdraw();
  void Draw(int32_t layer);
  // Counts a frame; true once both marks played over 10 frames, or after
  // 300 frames.
  bool IsBothReady();
  void ResetMovers();
  void Reset();
  bool running() const { return state_ != kIdle && state_ != kFinished; }

  // Written by the caller every frame.
  void SetReady(int32_t side, bool ready) {
    if (side == 0 || side == 1) ready_[side] = ready ? 1 : 0;
  }
  void set_own_side(int32_t side) { ownSide_ = side; }
  void set_grade(int32_t grade) { grade_ = grade; }
  void set_pings(int32_t p0, int32_t p1, int32_t p2) {
    ping_[0] = p0;
    ping_[1] = p1;
    ping_[2] = p2;
  }
  void set_grade_variant(int32_t v) { gradeVariant_ = v; }
  void set_status_kind(int32_t k) { statusKind_ = k; }
  void set_room(const MatchingRoomView& room) { room_ = room; }
  // The live card values of the own side (its three items and two extra
  // values), compared each asking frame.
  void SetOwnCardLive(const int32_t items[3], const int32_t extra[2]);

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  int32_t variant() const { return variant_; }
  int32_t own_side() const { return ownSide_; }
  const MatchingSideInfo& side(int32_t i) const { return side_[i & 1]; }
  // The notice bar given back once finished (null when none was lent).
  netwidgets::CNoticeBar* TakeBorrowedBar() {
    netwidgets::CNoticeBar* bar = borrowedNoticeBar_;
    borrowedNoticeBar_ = nullptr;
    return bar;
  }
  netwidgets::CNoticeBar* borrowed_bar() const { return borrowedNoticeBar_; }
  const MatchingConfirmWindow& confirm() const { return confirm_; }
  const MatchingVsWindow& vs() const { return vs_; }
  const MatchingWaitWindow& wait() const { return wait_; }
  const MatchPairRecord& draw_data() const { return drawData_; }
  int32_t input_delay_steps() const { return confirm_.delaySteps; }

 private:
  void OpenCommon(int32_t match_kind, const MatchingSideInfo& side0, const MatchingSideInfo& side1);
  bool AllowSecond() const { return variant_ == 0 || room_.members >= 3; }
  void OpenConfirm();
  void OpenVsWindow();
  void OpenWait();
  void RefreshOwnCard();
  void BuildDrawData();
  void Finish();
  void DrawWindows(int32_t layer);
  void DrawVsWindow(int32_t layer);
  void DrawConfirm(int32_t layer);
  void DrawWait(int32_t layer);
  const char* Text(int32_t row) const;

  NetRootMenuLook look_;
  netwidgets::MenuSounds& sounds_;
  int32_t state_ = kIdle;
  int32_t variant_ = 0;
  int32_t result_ = kNone;
  int32_t pendingResult_ = kNone;
  int32_t centreX_ = 640, centreY_ = 360;
  int32_t grade_ = 0;
  int32_t ping_[3] = {-1, -1, -1};
  int32_t banner_ = 0;
  int32_t gradeVariant_ = 0;
  int32_t statusKind_ = 0;
  int32_t matchKind_ = 0;
  MatchingSideInfo side_[2];
  uint8_t ready_[2] = {0, 0};
  uint8_t shownOpponentReady_ = 0;
  int32_t ownSide_ = 0;
  int32_t readyFrames_ = 0, totalFrames_ = 0;
  netwidgets::CNoticeBar* borrowedNoticeBar_ = nullptr;
  MatchingRoomView room_;
  int32_t liveItems_[3] = {-1, -1, -1};
  int32_t liveExtra_[2] = {-1, -1};
  bool liveKnown_ = false;
  MatchingConfirmWindow confirm_;
  MatchingVsWindow vs_;
  MatchingWaitWindow wait_;
  MatchPairRecord drawData_;
};

}  // namespace netmenu
