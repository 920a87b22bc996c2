// Public header of src/tutorial (namespace tutorial): a lesson's talk and
// the reader that plays it over the running battle.
//
// A talk is a list of items in text order: messages the player pages
// through, talk-box lines, voice clips, waits, the message window's close,
// the gauges shown or hidden and a highlight box. The reader steps one item
// at a time, fades its two windows in and out 16 alpha steps a frame and
// finishes once it is past the last item with both windows closed. Whoever
// starts a talk (the lesson's round start, the battle's lesson end) sets it
// active and waits for it to finish; the lesson's frame step feeds it the
// player's pushes (decide, cancel, start) and updates it. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/lesson_words.h"

namespace tutorial {

class MessageTextOps;  // message_text.h

enum TutorialTalkItemKind : int32_t {
  kTalkItemNone = 0,
  kTalkItemMessage = 1,
  kTalkItemVoicePlay = 2,
  kTalkItemWait = 3,
  kTalkItemMessageOut = 4,
  kTalkItemGaugeView = 5,
  kTalkItemTalk = 6,
  kTalkItemBoxView = 7,
};

// One item: its kind, its text (MESSAGE and TALK) or voice name
// (VOICE_PLAY), and its numbers: WAIT's frames, MESSAGE_OUT's wait flag and
// GAUGEVIEW's show flag in values[0]; BOXVIEW's visible, kind, x, y, width
// and height in values[0..5].
struct CTutorialTalk_Item {
  int32_t kind = kTalkItemNone;
  std::string text;
  int32_t values[6] = {};
};

struct CTutorialTalk {
  std::vector<CTutorialTalk_Item> items;
};

// The reader's input bits of a frame.
enum : int32_t { kTalkInputDecide = 1, kTalkInputCancel = 2, kTalkInputStart = 4 };
// Window states: 0 start, 1 fading in, 2 shown, 3 waiting for input, 4
// fading out, 5 closed.
enum : int32_t {
  kTalkWindowStart = 0, kTalkWindowFadeIn = 1, kTalkWindowShown = 2, kTalkWindowWaiting = 3,
  kTalkWindowFadeOut = 4, kTalkWindowClosed = 5,
};
// The item index a skip jumps to: past any talk.
inline constexpr int32_t kTalkSkipped = 10000;
// The reader's draw priority: panels one above, texts two above.
inline constexpr int32_t kTalkDrawPriority = 450;
// The message window and the talk box.
inline constexpr int32_t kTalkMessageX = 100, kTalkMessageY = 268, kTalkMessageW = 1080, kTalkMessageH = 248;
inline constexpr int32_t kTalkBoxX = 170, kTalkBoxY = 490, kTalkBoxW = 940, kTalkBoxH = 140;

// One of the reader's windows: the item on screen (-1 none), its alpha, its
// state (kTalkWindow*) and its sub-counter.
using TutorialTalkWindow = battle::BtlTalkWindow;

// The reader's words (where it is in its talk, its windows, the gauges'
// request and the highlight box) are its place: its own, or one kept
// elsewhere (the lesson's, in its battle's record, so that a rollback gives
// the talk back where it was). The talk it reads is not part of the place:
// whoever keeps the place points the reader at the talk again after a load.
class CTutorialTalkReader {
 public:
  // A reader of its own place (a talk shown outside any battle).
  CTutorialTalkReader() = default;
  explicit CTutorialTalkReader(battle::BtlTalkPlace& place) : place_(&place) {}
  CTutorialTalkReader(const CTutorialTalkReader&) = delete;
  CTutorialTalkReader& operator=(const CTutorialTalkReader&) = delete;

  // Takes the talk (not owned; null: none) and resets.
  void SetTalk(const CTutorialTalk* talk);
  // Back to the talk's first item, both windows at their start, neither
  // active nor finished, the page count taken from the talk's MESSAGE items.
  void Reset();
  // The one who shows the talk starts it.
  void Start() { place_->active = 1; }
  // Both windows closed; the talk counts as finished.
  void Skip();
  bool IsPlaying() const { return talk != nullptr && place_->active != 0 && place_->finished == 0; }
  bool IsFinished() const { return place_->finished != 0; }
  // One frame with the player's pad kind and pushes (kTalkInput* bits).
  // 0 when not playing.
  int32_t Update(int32_t pad, int32_t pushes);
  // Whether going back to the previous message is possible; with `apply`
  // the reader goes there.
  bool GoBack(bool apply);
  // Draws the message window, the talk box, the key guide and the
  // highlight box (mirrored for a player on side 1; over the cockpit's
  // priority). 0 when not playing.
  int32_t Draw(MessageTextOps& ops, int32_t playerSide, int32_t cockpitPriority);

  // The place: the item (and whether it was just entered, and its frames),
  // the pages, the pad kind and pushes of the last frame, the two windows,
  // the gauges' request of the last GAUGEVIEW item (-1 none yet, for the
  // lesson display to follow) and the highlight box (its frames and the
  // last BOXVIEW item's values).
  battle::BtlTalkPlace& Place() { return *place_; }
  const battle::BtlTalkPlace& Place() const { return *place_; }

  int32_t draw_priority = kTalkDrawPriority;
  const CTutorialTalk* talk = nullptr;
  // The voice the last VOICE_PLAY item asked for ("./se/tutorial/<name>").
  std::string voice;

 private:
  const CTutorialTalk_Item* Item(int32_t index) const;
  void Advance();

  battle::BtlTalkPlace own_;
  battle::BtlTalkPlace* place_ = &own_;
};

// The x the highlight box is drawn at for a player on `playerSide`.
int32_t TalkHighlightX(const CTutorialTalkReader& reader, int32_t playerSide);

}  // namespace tutorial
