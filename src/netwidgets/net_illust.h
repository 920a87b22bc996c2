// The network menus' large character illustrations (namespace netwidgets):
// two slots, each a character's pattern file with its six animations (still,
// entry, exit, turn, focus, back), stepped through their poses on request;
// and `CIllustSwitcher`, which swaps the shown character for another with
// an exit and an entry, loading the new one on its own thread.
//
// A slot's `loaded` word says who may touch it: 0 empty, 1 being filled
// by the loader thread, 2 loaded (the game thread's from then on). The
// switcher looks at the slot it loads into only after the thread has
// ended. Everything lives in one `NetIllustrations`, owned by the network
// menu, whose loader thread is joined before the slots go.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "netwidgets/net_names.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_loader.h"

namespace netwidgets {

// Poses; the manager of each is its pose - 2 (hidden has none).
enum IllustState : int32_t {
  kIllustHidden = 1,
  kIllustStill = 2,
  kIllustEntering = 3,
  kIllustTurning = 4,
  kIllustFocused = 5,
  kIllustTurningBack = 6,
  kIllustLeaving = 7,
};
inline constexpr int32_t kIllustManagers = 6;
inline constexpr int32_t kIllustSlots = 2;
inline constexpr int32_t kIllustLayer = 90;

struct NetIllustPart {
  NetIllustPart() = default;
  ~NetIllustPart();
  NetIllustPart(const NetIllustPart&) = delete;
  NetIllustPart& operator=(const NetIllustPart&) = delete;

  std::atomic<int32_t> loaded{0};
  int32_t state = kIllustHidden;
  uint8_t enter = 0, exit = 0, turn = 0, back = 0, focus = 0;
  uint8_t shown = 0;
  scene::CPaniData data;
  std::array<scene::CPaniData_AnimeManager, kIllustManagers> managers;
  int32_t character = -1;
  int32_t layer = 0;
};

// The slot released, then the character's pattern file and its six
// animations (a missing file is named; the slot is still loaded, with
// nothing to show).
void NetIllustPart_Load(NetIllustPart& part, int32_t character);
void NetIllustPart_Release(NetIllustPart& part);
void NetIllustPart_Reset(NetIllustPart& part);
void NetIllustPart_Unload(NetIllustPart& part);
void NetIllustPart_RequestEnter(NetIllustPart& part);
// Ignored on a hidden part.
void NetIllustPart_RequestExit(NetIllustPart& part);
void NetIllustPart_PlayEnter(NetIllustPart& part);
void NetIllustPart_PlayExit(NetIllustPart& part);
void NetIllustPart_PlayTurn(NetIllustPart& part);
void NetIllustPart_PlayFocus(NetIllustPart& part);
void NetIllustPart_PlayBack(NetIllustPart& part);
void IllustPart_Restart(NetIllustPart& part);
// One frame of a loaded part's pose machine.
void NetIllustPart_Update(NetIllustPart& part);
// The name under a focused illustration: an icon and a player's name,
// ending at the illustration's left.
struct NetIllustLabel {
  bool shown = false;
  int32_t iconKind = 0, iconVariant = -1;
  NetNameItem text;
};
// What the label is drawn with; none of it may be null.
struct NetIllustLabelLook {
  NetworkText* text = nullptr;
  NetSheetPainter* sheets = nullptr;
  NetNameDrawer* names = nullptr;
};
// The label as a focused part shows it, a layer above the part.
void NetIllustLabel_Draw(const NetIllustLabel& label, const NetIllustLabelLook& look, int32_t layer);

// A loaded, shown part's pose at the screen's centre; focused, with the
// label when one is given.
void NetIllustPart_Draw(NetIllustPart& part, const NetIllustLabel* label = nullptr,
                        const NetIllustLabelLook* look = nullptr);

// The character the menus show and the one asked for.
struct IllustCharacterChoice {
  int32_t current = -1;
  int32_t requested = -1;
  uint8_t switchPending = 0;

  void SetNow(int32_t character) {
    current = requested = character;
    switchPending = 0;
  }
  // With force or another character: the switcher swaps it in.
  void Request(int32_t character, bool force) {
    if (!force && character == current) return;
    requested = character;
    switchPending = 1;
  }
  void Reset() { SetNow(-1); }
};

struct NetIllustSlots {
  std::array<NetIllustPart, kIllustSlots> parts;

  void ResetAll();
  // Both unloaded, the character into the first slot and shown.
  void Load(int32_t character);
  NetIllustPart* FindFree();
  NetIllustPart* FindLoaded();
  void UpdateAll();
  void DrawAll(const NetIllustLabel* label = nullptr, const NetIllustLabelLook* look = nullptr);
};

// Loads one character into a slot on its own thread.
class CNetworkMenuSelectIllustPaniThread final : public scene::CSceneResourceThread {
 public:
  CNetworkMenuSelectIllustPaniThread() = default;
  ~CNetworkMenuSelectIllustPaniThread() override { Join(); }
  void Set(NetIllustPart* target, int32_t character) {
    target_ = target;
    character_ = character;
  }

 protected:
  int32_t Run() override;

 private:
  int32_t character_ = -1;
  NetIllustPart* target_ = nullptr;
};

class CIllustSwitcher {
 public:
  enum State : int32_t { kIdle = 0, kWaiting = 1, kLoading = 2, kSwapping = 3, kShowing = 4, kStopped = 5 };

  CIllustSwitcher(NetIllustSlots& slots, IllustCharacterChoice& choice,
                  CNetworkMenuSelectIllustPaniThread& loader)
      : slots_(slots), choice_(choice), loader_(loader) {}

  void Start();
  void Clear();
  // One frame; false once stopped (and before the start).
  bool Update();
  void Draw(const NetIllustLabel* label = nullptr, const NetIllustLabelLook* look = nullptr);
  void RequestStop() {
    stop_ = 1;
    hideAll_ = 0;
  }
  void RequestHideAll() {
    stop_ = 1;
    hideAll_ = 1;
  }
  void RequestTurn() { turn_ = 1; }
  void RequestFocus() { focus_ = 1; }
  void RequestBack() { back_ = 1; }
  // Every loaded illustration that is meant to be shown but stands hidden
  // (sent out by a hide-all) plays its entry again.
  void RequestEnterShown();
  bool StopRequested() const { return stop_ != 0 && hideAll_ == 0; }
  int32_t GetState() const { return state_; }
  NetIllustPart* Incoming() const { return incoming_; }
  NetIllustPart* Outgoing() const { return outgoing_; }

 private:
  void StepWaiting();
  void StartSwitch();

  NetIllustSlots& slots_;
  IllustCharacterChoice& choice_;
  CNetworkMenuSelectIllustPaniThread& loader_;
  int32_t state_ = kIdle;
  uint8_t stop_ = 0, hideAll_ = 0, turn_ = 0, back_ = 0, focus_ = 0;
  NetIllustPart* incoming_ = nullptr;
  NetIllustPart* outgoing_ = nullptr;
};

// The menus' illustrations in one object: the loader thread is the last
// member, so it is joined before the slots it fills go.
struct NetIllustrations {
  NetIllustrations() : switcher(slots, choice, loader) {}
  NetIllustSlots slots;
  IllustCharacterChoice choice;
  CIllustSwitcher switcher;
  CNetworkMenuSelectIllustPaniThread loader;

  // Both slots released; the current character loaded here and shown.
  void ShowCharacterNow();
};

}  // namespace netwidgets
