// The notice bar of the network menus (namespace netwidgets): the one-line
// hint, warning or help line along the bottom of the screen, showing a
// numbered notice kind (a row of key.csv) or a caller's own text, with an
// optional header line that slides in at the top. Its owner opens it,
// steps it once a frame, draws it once a frame and closes it; it never
// closes by itself. A line wider than the screen scrolls. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"
#include "netwidgets/movers.h"

namespace netwidgets {

class NetworkText;
class NetworkMenuTextCells;
class NetQuadSink;

// The online input-delay setting that number kinds show.
class NetInputDelaySource {
 public:
  virtual ~NetInputDelaySource() = default;
  virtual uint8_t InputDelay() const = 0;
};

// The header line's slide: state 0 idle, 1 opening, 2 shown, 3 closing,
// 4 closed; its mover's position is the header's x offset.
struct CNetworkHeaderSlide {
  CNetworkHeaderSlide() { mover.animated = true; }
  void Clear();
  // From 200 to 0 over 7 frames with power 0.9, state 1.
  void Open();
  void Update();
  int32_t state = 0;
  int32_t layer = 0;
  bool closeRequest = false;
  CPowPosMover mover;
};

// Row m(kind) of key.csv for notice kind 0..69, or -1.
int32_t NoticeKindRow(int32_t kind);
// The kinds whose text is row m(k), the input delay and row m(k + 1).
bool IsNumberNoticeKind(int32_t kind);
// Where a guide line of that width starts: alignment 0 from x + 32, 1
// ending 64 left of x, other centred on x. A line that would start left
// of 40 starts at 40 (true returned) and, wider than 1200, scrolls: each
// cycle holds it 120 frames, moves it a pixel a frame, then holds it.
bool FitNoticeLine(int32_t* x, int32_t alignment, int32_t width, int32_t frame_counter);

inline constexpr int32_t kNoticeKindListSize = 16;
inline constexpr size_t kNoticeTextSize = 1024;

class CNoticeBar {
 public:
  // The guide sheet the strip and framed bar are cut from.
  using GuideSheet = gfx::DxTexHandle (*)();
  CNoticeBar(NetworkText& text, NetQuadSink& quads, const NetworkMenuTextCells& cells,
             const NetInputDelaySource& delay, GuideSheet guide_sheet);

  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };

  // Each open is ignored while the bar is open.
  void Open(int32_t kind, int32_t layer, bool strip_style, int32_t mode);
  void OpenWithHeader(int32_t kind, int32_t layer);
  void OpenText(const std::string& text);
  void OpenTextWithHeader(const std::string& text, const std::string& header_text);
  // The shown bar closes on its next update and reopens with the kind.
  void QueueKind(int32_t kind);
  void ChangeKind(int32_t kind, int32_t layer);
  void SetHidden(bool hidden);
  void Close();
  bool Reshow();
  void RestartFade();

  void Update();
  void Draw();
  // Steps until shown (or closed); at most 65,535 steps.
  void SkipAnimation();
  void RunUntilClosed();

  void BuildText();
  // The text a number kind composes, or "" for any other kind.
  std::string FormatKindText() const;
  // The text drawn now: the own text, else the kind's.
  std::string CurrentText() const;
  // Kept for the owning screen; kinds past 16 are ignored.
  void AddKind(int32_t kind);
  void ClearKindList() { kindCount_ = 0; }
  int32_t KindCount() const { return kindCount_; }
  int32_t KindAt(int32_t i) const { return i >= 0 && i < kindCount_ ? kindList_[static_cast<size_t>(i)] : 0; }

  void ResetFields();
  void Reset();
  void Clear();

  int32_t state() const { return state_; }
  int32_t kind() const { return kind_; }
  int32_t layer() const { return layer_; }
  int32_t mode() const { return mode_; }
  bool isOpen() const { return isOpen_; }
  // A kind waits to be shown once the bar has closed (cleared as it reopens).
  bool kindQueued() const { return queued_; }
  bool stripStyle() const { return stripStyle_; }
  int32_t frameCounter() const { return frameCounter_; }
  int32_t numberTextWidth() const { return numberTextWidth_; }
  const CNetworkHeaderSlide& header() const { return header_; }
  void SetPlacement(int32_t y, int32_t scale_x, int32_t scale_y, uint32_t colour) {
    y_ = y;
    scaleX_ = scale_x;
    scaleY_ = scale_y;
    colour_ = colour;
  }
  void SetPlainX(int32_t x) { x_ = x; }

 private:
  void StartOpen();
  std::string KindRowText(int32_t kind) const;
  void DrawStrip(const std::string& text);
  void DrawPlain(const std::string& text);

  NetworkText& text_;
  NetQuadSink& quads_;
  const NetworkMenuTextCells& cells_;
  const NetInputDelaySource& delay_;
  GuideSheet guideSheet_;

  int32_t state_ = 0;
  int32_t mode_ = 0;
  int32_t kind_ = 1;
  int32_t numberTextWidth_ = 0;
  std::string ownText_;
  std::string headerText_;
  int32_t queuedKind_ = 1;
  bool queued_ = false;
  bool hidden_ = false;
  bool headerActive_ = false;
  int32_t layer_ = 0;
  bool stripStyle_ = true;
  int32_t x_ = 0;
  int32_t y_ = 692;
  CDestinationMover fade_;
  bool isOpen_ = false;
  int32_t frameCounter_ = 0;
  std::array<int32_t, kNoticeKindListSize> kindList_{};
  int32_t kindCount_ = 0;
  int32_t scaleX_ = 100, scaleY_ = 100;
  uint32_t colour_ = 0xFFFFFFFF;
  CNetworkHeaderSlide header_;
};

}  // namespace netwidgets
