// src/talk (namespace talk): the talk's animated screen parts.
//
// The message window with its speaker tail, the key-wait mark, the
// automatic-advance mark, the title plate, the cinema-scope bars and the
// stage background board. Each is driven by a part animation of the talk's
// animation set, which the controller owns, updates and renders; the
// objects here only fill their animations with frames (cells of the talk
// picture named by a prefix and a three-digit number), set their
// visibility and opacity and watch whether they reached their end. Only
// the message window steps its window animation itself. Game thread.
#pragma once

#include <cstdint>

namespace scene { class CPaniData_Anime; }

namespace talk {

// A fade of an object's opacity: 8 a frame down to 0 or up to 255.
struct TalkObjectFade {
  int32_t state = 0;  // 0 idle, 1 fading out, 2 fading in
  int32_t opacity = 255;
  int32_t step = 0;
  void Reset() { state = 0, opacity = 255, step = 0; }
  // One step; true when a running fade ended.
  bool Step();
};

class CTalkPAniObjectBase {
 public:
  virtual ~CTalkPAniObjectBase() = default;
  virtual void Reset();
  virtual void DetachAnime() { anime = nullptr; }
  virtual void Stop();
  // With no_fade true nothing changes.
  virtual void FadeIn(bool no_fade);
  virtual void FadeOut(bool no_fade);
  // One fade step; the opacity goes into the animation's colour.
  virtual void Update();
  virtual void Play() = 0;
  virtual void PlayOut() = 0;
  virtual void SetHidden(bool hidden);
  // An animation with frames, no fade, not stopped at its end.
  virtual bool IsPlaying() const;

  void Attach(scene::CPaniData_Anime* a, int32_t at_priority) {
    anime = a;
    priority = at_priority;
  }
  void SetPosition(int32_t x, int32_t y);
  bool HasItems() const;
  bool AtEnd() const;

  scene::CPaniData_Anime* anime = nullptr;
  int32_t priority = 0;
  TalkObjectFade fade;

 protected:
  void ApplyOpacity();
};

class CTalkPAniObjectSimple : public CTalkPAniObjectBase {
 public:
  void Play() override;
  void PlayOut() override;

 protected:
  virtual void BuildFrames() = 0;
  virtual void BuildOutFrames() = 0;
};

class CTalkMessageKeyWaitMark : public CTalkPAniObjectSimple {
 public:
  void SetHidden(bool hidden) override;
  void SetSuppressed(bool value);
  bool Visible() const { return !suppressed && !hiddenRequest; }
  bool suppressed = false;
  bool hiddenRequest = false;

 protected:
  void BuildFrames() override;
  void BuildOutFrames() override { ApplyVisibility(); }
  void ApplyVisibility();
};

class CTalkMessageKeyWaitMarkAuto : public CTalkPAniObjectSimple {
 public:
  // Shown (playing) or ended by the controller's automatic advance.
  bool shown = false;

 protected:
  void BuildFrames() override;
  void BuildOutFrames() override {}
};

class CTalkTitle : public CTalkPAniObjectSimple {
 protected:
  void BuildFrames() override;
  void BuildOutFrames() override;
};

// The board over the stage background: shown while a battle stage stands
// behind the talk.
class CTalkStageBgBoard : public CTalkPAniObjectSimple {
 public:
  void Reset() override;
  // stage_shown: a battle stage is loaded and its background is drawn.
  void UpdateWith(bool stage_shown);
  void Update() override { UpdateWith(false); }
  int32_t started = 0;

 protected:
  void BuildFrames() override;
  void BuildOutFrames() override { started = 0; }
};

class CTalkCinemaScape : public CTalkPAniObjectBase {
 public:
  static constexpr int32_t kPriority = 480;
  enum State : int32_t { kStopped = 0, kComing = 1, kHeld = 2, kGoing = 3, kHiding = 4, kFadingIn = 5,
                         kFadingOut = 6, kDone = 7 };
  void AttachBars(scene::CPaniData_Anime* a, int32_t disabled_value) {
    Attach(a, kPriority);
    disabled = disabled_value;
  }
  void Reset() override;
  void Stop() override;
  void FadeIn(bool no_fade) override;
  void FadeOut(bool no_fade) override;
  void Update() override;
  void Play() override;
  void PlayOut() override;
  void Hide();
  void Hold();
  bool IsPlaying() const override;
  bool IsBusy() const { return IsPlaying(); }

  int32_t state = kStopped;
  int32_t shown = 0;
  int32_t disabled = 0;  // 2 disables every operation
};

// The message window: its opening and closing frames, the window numbers'
// openings and the speaker's tail.
class TalkMessageWindow {
 public:
  static constexpr int32_t kPriority = 768;
  static constexpr int32_t kTailPriority = 769;
  static constexpr int32_t kNone = -10000;
  enum State : int32_t { kStopped = 0, kOpening = 1, kClosing = 2, kClosingEnd = 3, kFadingIn = 4, kFadingOut = 5,
                         kHidden = 6, kIdle = 7 };

  void Init();
  // Kind 1 message windows, 2 ending windows.
  void Attach(scene::CPaniData_Anime* window_anime, scene::CPaniData_Anime* sub_anime,
              scene::CPaniData_Anime* tail_anime, int32_t kind);
  void Detach() { window = sub = tail = nullptr; }
  void Open();
  // Window 0 to 3 with the speaker's side (-1 no tail, 0 left, 1 right).
  void SetWindow(int32_t number, int32_t side, bool immediate);
  void Close();
  void CloseNow();
  void Loop();
  void FadeOut();
  void FadeIn();
  void SetHidden(bool hidden);
  void Update();
  void Stop();
  bool IsBusy() const { return window != nullptr && sub != nullptr && state != kStopped && state != kIdle; }
  bool Attached() const { return window != nullptr && sub != nullptr; }

  int32_t state = kStopped;
  int32_t savedState = 0;
  int32_t number = kNone;
  int32_t side = kNone;
  int32_t previousNumber = kNone;
  int32_t previousSide = kNone;
  int32_t kind = 0;
  scene::CPaniData_Anime* window = nullptr;
  scene::CPaniData_Anime* sub = nullptr;
  scene::CPaniData_Anime* tail = nullptr;
  int32_t priority = kPriority;
  TalkObjectFade fade;
};

}  // namespace talk
