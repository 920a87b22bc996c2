// Public header of src/netmenu (namespace netmenu): the curtain the lobby
// flow keeps up as the network menu's sub-screen 2 while it moves between
// its screens.
//
// The curtain is raised (nothing drawn) and waits; the flow then either
// lifts it (done at once, nothing drawn) or lets it fade the whole screen
// to the fade colour over 12 frames, after which it holds an opaque black
// screen until the next sub-screen takes over. A lift and a fade asked for
// in the same frame only lift: the curtain then reports lifted, never
// faded, since nothing was faded. `ScreenFadePart` is the same fade for
// screens without a list. Game thread only.
#pragma once

#include <cstdint>

namespace netmenu {

class ScreenFadePart {
 public:
  enum State : int32_t { kIdle = 0, kStarted = 1, kWaiting = 2, kClosing = 3, kClosed = 4, kFading = 5, kFaded = 6 };
  static constexpr int32_t kFadeFrames = 12;
  static constexpr int32_t kLayer = 1000;

  void Start() { state_ = kStarted; }
  void Clear() {
    state_ = kIdle;
    request_ = false;
  }
  void RequestFade() { request_ = true; }
  void Close() { state_ = kClosing; }
  void Update();
  void Draw() const;
  int32_t state() const { return state_; }

 private:
  int32_t state_ = kIdle;
  bool request_ = false;
};

class ScreenCurtain {
 public:
  enum State : int32_t { kOff = 0, kRaising = 1, kShown = 2, kLifting = 3, kLifted = 4, kFadingOut = 5, kFadedOut = 6 };

  void Raise();
  void Clear();
  void Update();
  void Draw() const { fader_.Draw(); }
  void RequestLift() { lift_request_ = true; }
  void RequestFade() { fade_request_ = true; }
  int32_t state() const { return state_; }
  // Lifted or faded: the flow may go on.
  bool Done() const { return state_ == kLifted || state_ == kFadedOut; }
  const ScreenFadePart& fader() const { return fader_; }

 private:
  int32_t state_ = kOff;
  bool lift_request_ = false;
  bool fade_request_ = false;
  ScreenFadePart fader_;
};

// Sub-screen 2 of the network menu's sub-screen switch: opened only as the
// curtain (state 5 while it shows); it never finishes by itself, the
// switch leaves it when another sub-screen is asked for.
class LobbyCurtainScreen {
 public:
  enum State : int32_t { kOff = 0, kCurtain = 5 };

  // The switch's opening (variant 1, kind 3): the curtain raised.
  void Open(int32_t variant, int32_t kind);
  void Reset();
  void Update();
  void Draw() const;

  int32_t state() const { return state_; }
  int32_t variant() const { return variant_; }
  bool done() const { return done_; }
  int32_t result() const { return result_; }
  ScreenCurtain& curtain() { return curtain_; }
  const ScreenCurtain& curtain() const { return curtain_; }

 private:
  int32_t variant_ = -1;
  int32_t result_ = 0;
  int32_t state_ = kOff;
  bool opened_ = false;
  bool done_ = false;
  ScreenCurtain curtain_;
};

}  // namespace netmenu
