/*
 * Fades the whole screen to black through nested state machines, each moved by one Update per
 * frame. The screen forwards to its curtain, which steps its fader first and then reads the
 * fader's state to choose its own. Requests are flags taken up by a later Update, so a caller
 * asks, keeps updating and polls Done.
 */
#include "netmenu/net_lobby_curtain.h"

#include "gfx/draw_list.h"
#include "scene/color_fade.h"

namespace netmenu {

void ScreenFadePart::Update() {
  switch (state_) {
    case kStarted: state_ = kWaiting; return;
    case kWaiting:
      if (request_) {
        request_ = false;
        scene::StartColorFade(kFadeFrames);
        state_ = kFading;
      }
      return;
    case kClosing: state_ = kClosed; return;
    case kFading:
      // Tested before stepping, so kFaded comes one Update after the fade has ended.
      if (scene::IsColorFadeActive()) {
        scene::UpdateColorFade();
        return;
      }
      state_ = kFaded;
      return;
    default: return;
  }
}

void ScreenFadePart::Draw() const {
  if (state_ == kFading) {
    scene::DrawColorFade();
  } else if (state_ == kFaded) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, kLayer, 1);
  }
}

void ScreenCurtain::Clear() {
  state_ = kOff;
  lift_request_ = fade_request_ = false;
  fader_.Clear();
}

void ScreenCurtain::Raise() {
  // Drops requests made before the raise; those made while raising are kept until kShown.
  Clear();
  fader_.Start();
  state_ = kRaising;
}

void ScreenCurtain::Update() {
  switch (state_) {
    case kRaising:
      fader_.Update();
      if (fader_.state() == ScreenFadePart::kWaiting) state_ = kShown;
      return;
    case kShown:
      fader_.Update();
      // Both asked together: only the lift, and it reports lifted (a fade
      // that never ran is not reported as one).
      if (lift_request_) {
        lift_request_ = fade_request_ = false;
        fader_.Close();
        state_ = kLifting;
      } else if (fade_request_) {
        fade_request_ = false;
        // The fader has already stepped this frame, so the colour fade starts on the next Update.
        fader_.RequestFade();
        state_ = kFadingOut;
      }
      return;
    case kLifting:
      fader_.Update();
      if (fader_.state() == ScreenFadePart::kClosed || fader_.state() == ScreenFadePart::kFaded) state_ = kLifted;
      return;
    case kFadingOut:
      fader_.Update();
      if (fader_.state() == ScreenFadePart::kClosed || fader_.state() == ScreenFadePart::kFaded) state_ = kFadedOut;
      return;
    default: return;
  }
}

void LobbyCurtainScreen::Reset() {
  variant_ = -1;
  result_ = 0;
  state_ = kOff;
  opened_ = false;
  done_ = false;
  curtain_.Clear();
}

void LobbyCurtainScreen::Open(int32_t variant, int32_t kind) {
  Reset();
  // Kept even when another kind leaves the screen off.
  variant_ = variant;
  // The curtain is the one way this screen opens.
  if (kind != 3) return;
  curtain_.Raise();
  state_ = kCurtain;
  opened_ = true;
}

void LobbyCurtainScreen::Update() {
  // The state stays kCurtain after the curtain is done, so the black screen keeps being drawn.
  if (state_ == kCurtain) curtain_.Update();
}

void LobbyCurtainScreen::Draw() const {
  if (state_ == kCurtain) curtain_.Draw();
}

}  // namespace netmenu
