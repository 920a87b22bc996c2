// The notice bar of a player-match room (namespace netwidgets): it takes
// turns between the room status notice (what the local member is doing in
// the room, asked of the owner each time it opens or returns) and a second
// notice whose kind is fixed at the start, and opens, closes or finishes
// on the owner's requests. A finish closes the bar for good: only a new
// start or a clear leaves it. Stepped and drawn once a frame on the game
// thread.
#pragma once

#include <cstdint>

#include "netwidgets/net_notice_bar.h"

namespace netwidgets {

// The room's status notice kind at this moment.
class RoomStatusNotice {
 public:
  virtual ~RoomStatusNotice() = default;
  virtual int32_t StatusNoticeKind() = 0;
};

inline constexpr int32_t kRoomNoticeLayer = 561;
inline constexpr int32_t kRoomSecondNoticeSet = 21;
inline constexpr int32_t kRoomSecondNoticeClear = 22;

class CRoomNoticeSequence {
 public:
  enum State : int32_t {
    kIdle = 0,
    kWaiting = 1,       // closed, waiting to open with the status notice
    kOpening = 2,
    kStatus = 3,
    kToSecond = 4,
    kSecond = 5,
    kClosingSecond = 6,
    kWaitingSecond = 7,  // closed, reopens with the second notice
    kToStatus = 8,
    kClosing = 9,
    kFinishing = 10,
    kFinished = 11,
  };

  // The bar's parts as a CNoticeBar takes them; `status` outlives it.
  CRoomNoticeSequence(NetworkText& text, NetQuadSink& quads, const NetworkMenuTextCells& cells,
                      const NetInputDelaySource& delay, CNoticeBar::GuideSheet guide_sheet, RoomStatusNotice& status)
      : bar_(text, quads, cells, delay, guide_sheet), status_(status) {}

  // `second_set` picks the second notice: kind 21 when set, else 22.
  void Start(bool second_set);
  void Clear();
  void Update();
  void Draw();
  bool IsBusy() const { return state_ >= kOpening && state_ <= kFinishing; }

  void RequestOpen() { openRequest_ = true; }
  void RequestSecond() { secondRequest_ = true; }
  void RequestStatus() { statusRequest_ = true; }
  void RequestClose() { closeRequest_ = true; }
  // Stays set once asked: the sequence never clears it.
  void RequestFinish() { finishRequest_ = true; }
  bool FinishRequested() const { return finishRequest_; }

  int32_t GetState() const { return state_; }
  int32_t Layer() const { return layer_; }
  int32_t SecondKind() const { return secondSet_ ? kRoomSecondNoticeSet : kRoomSecondNoticeClear; }
  const CNoticeBar& Bar() const { return bar_; }
  CNoticeBar& Bar() { return bar_; }

 private:
  void OpenBar(int32_t kind) { bar_.Open(kind, layer_, true, 3); }

  CNoticeBar bar_;
  RoomStatusNotice& status_;
  int32_t state_ = kIdle;
  int32_t layer_ = 0;
  bool secondSet_ = false;
  bool statusRequest_ = false, secondRequest_ = false, openRequest_ = false, closeRequest_ = false;
  bool finishRequest_ = false;
};

}  // namespace netwidgets
