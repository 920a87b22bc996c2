/*
 * Plays a lesson's talk one item at a time and keeps its two fading windows in step. Update
 * handles the current item, then moves both fades, then checks for the end, so a window state set
 * by an item gets its first fade step in the same frame. Changing item only sets the index and the
 * entered flag; the next Update does the new item's entry work. SetTalk and Reset leave the reader
 * inactive, so Start has to follow them before Update plays anything.
 */
#include "tutorial/tutorial_talk.h"

#include "tutorial/tutorial_voice.h"

#include <algorithm>

namespace tutorial {

namespace {

void StartClosing(TutorialTalkWindow& w) {
  // A window already fading out or closed is left alone, so repeated calls do not restart its
  // fade.
  if (w.state != kTalkWindowFadeOut && w.state != kTalkWindowClosed) {
    w.state = kTalkWindowFadeOut;
    w.sub_counter = 0;
  }
}

void StepFade(TutorialTalkWindow& w) {
  switch (w.state) {
    case kTalkWindowStart:
      w.state = kTalkWindowFadeIn;
      w.alpha = 0;
      w.sub_counter = 0;
      break;
    case kTalkWindowFadeIn:
      w.alpha += 16;
      // From 0 the fifteenth step reaches 240 and snaps to 255. Fading out takes sixteen steps:
      // 255 - 15 * 16 = 15, and the next one ends at 0.
      if (w.alpha >= 240) {
        w.alpha = 255;
        w.state = kTalkWindowShown;
        w.sub_counter = 0;
      }
      break;
    case kTalkWindowFadeOut:
      w.alpha -= 16;
      if (w.alpha <= 0) {
        w.alpha = 0;
        w.state = kTalkWindowClosed;
        w.sub_counter = 0;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void CTutorialTalkReader::SetTalk(const CTutorialTalk* t) {
  talk = t;
  Reset();
}

const CTutorialTalk_Item* CTutorialTalkReader::Item(int32_t index) const {
  if (talk == nullptr || index < 0 || static_cast<size_t>(index) >= talk->items.size()) return nullptr;
  return &talk->items[static_cast<size_t>(index)];
}

void CTutorialTalkReader::Reset() {
  place_->item_index = 0;
  place_->item_entered = 1;
  place_->item_frames = 0;
  place_->message = TutorialTalkWindow{};
  place_->talk_box = TutorialTalkWindow{};
  place_->active = 0;
  place_->finished = 0;
  place_->pad_kind = 0;
  place_->input = 0;
  place_->page = 0;
  place_->back_count = 0;
  place_->came_back = 0;
  voice.clear();
  TutorialVoice_Stop();
  place_->gauge_view = -1;
  place_->highlight_frames = 0;
  std::fill(std::begin(place_->highlight), std::end(place_->highlight), 0);
  place_->page_count = 0;
  if (talk != nullptr) {
    for (const CTutorialTalk_Item& item : talk->items) {
      if (item.kind == kTalkItemMessage) ++place_->page_count;
    }
  }
}

void CTutorialTalkReader::Skip() {
  place_->message.state = kTalkWindowClosed;
  place_->message.alpha = 0;
  place_->talk_box.state = kTalkWindowClosed;
  place_->talk_box.alpha = 0;
  place_->item_entered = 1;
  place_->active = 0;
  place_->finished = 1;
  place_->input = 0;
}

// The new item first runs on the next Update, so even an item that is done at once takes a frame
// of its own.
void CTutorialTalkReader::Advance() {
  place_->item_entered = 1;
  ++place_->item_index;
  place_->item_frames = 0;
}

int32_t CTutorialTalkReader::Update(int32_t pad, int32_t pushes) {
  // Comes before the playing check, so the voice slot is still updated while no talk is playing.
  TutorialVoice_Update();
  if (!IsPlaying()) return 0;
  place_->pad_kind = pad;
  place_->input = pushes;
  ++place_->item_frames;
  if (place_->highlight[0] != 0) ++place_->highlight_frames;
  if (const CTutorialTalk_Item* item = Item(place_->item_index)) {
    const bool entry = place_->item_entered != 0;
    place_->item_entered = 0;
    switch (item->kind) {
      case kTalkItemMessage:
        if (entry) {
          place_->message.state = kTalkWindowStart;
          place_->message.sub_counter = 0;
          place_->came_back = place_->back_count != 0 ? 1 : 0;
          // The page starts at 0 and the first message makes it 1. After a step back back_count is
          // 2, so page 3 becomes 3 + 1 - 2 = 2.
          place_->page += 1 - place_->back_count;
          place_->back_count = 0;
          StartClosing(place_->talk_box);
          place_->message.shown = place_->item_index;
        }
        if (place_->message.state == kTalkWindowShown) {
          // A push on the frame the message settles is not taken.
          place_->message.state = kTalkWindowWaiting;
        } else if (place_->message.state == kTalkWindowWaiting) {
          if (pushes & kTalkInputDecide) {
            Advance();
          } else if (pushes & kTalkInputStart) {
            // No item has this index, so the code after the switch closes both windows and ends
            // the talk.
            place_->item_index = kTalkSkipped;
            place_->item_entered = 1;
            place_->message.state = kTalkWindowFadeOut;
            place_->item_frames = 0;
          } else if (pushes & kTalkInputCancel) {
            GoBack(true);
          }
        }
        break;
      case kTalkItemVoicePlay:
        voice = "./se/tutorial/" + item->text;
        // The result is not looked at and the clip is not waited for: a refused name leaves the
        // talk running.
        TutorialVoice_Play(item->text);
        Advance();
        break;
      case kTalkItemWait:
        // item_frames was raised above, so a WAIT of 30 ends on its thirtieth Update, and a WAIT
        // of 0 or 1 on its first.
        if (place_->item_frames >= item->values[0]) Advance();
        break;
      case kTalkItemMessageOut:
        if (entry) StartClosing(place_->message);
        // A flag of 0 moves on while the window is still fading. Otherwise the item stays until it
        // sees the window closed, one frame after StepFade closes it.
        if (item->values[0] == 0 || place_->message.state == kTalkWindowClosed) Advance();
        break;
      case kTalkItemGaugeView:
        place_->gauge_view = item->values[0] != 0 ? 1 : 0;
        Advance();
        break;
      case kTalkItemTalk:
        if (entry) {
          StartClosing(place_->message);
          place_->talk_box.state = kTalkWindowStart;
          place_->talk_box.sub_counter = 0;
          place_->talk_box.shown = place_->item_index;
        }
        if (place_->talk_box.state == kTalkWindowShown) {
          place_->talk_box.state = kTalkWindowWaiting;
        } else if (place_->talk_box.state == kTalkWindowWaiting) {
          if (pushes & kTalkInputDecide) {
            Advance();
          } else if (pushes & kTalkInputStart) {
            place_->item_index = kTalkSkipped;
            place_->item_entered = 1;
            place_->talk_box.state = kTalkWindowFadeOut;
          }
        }
        break;
      case kTalkItemBoxView:
        place_->highlight_frames = 0;
        std::copy(std::begin(item->values), std::end(item->values), place_->highlight);
        Advance();
        break;
      default:
        Advance();
        break;
    }
  }
  StepFade(place_->message);
  StepFade(place_->talk_box);
  if (Item(place_->item_index) != nullptr || place_->finished != 0) return 1;
  // Past the last item this runs each frame until both fades are done; only then does the talk
  // count as finished.
  StartClosing(place_->message);
  StartClosing(place_->talk_box);
  if (place_->talk_box.state == kTalkWindowClosed && place_->message.state == kTalkWindowClosed) {
    place_->finished = 1;
    place_->active = 0;
    voice.clear();
    TutorialVoice_Stop();
  }
  return 1;
}

bool CTutorialTalkReader::GoBack(bool apply) {
  int32_t found = 0;
  int32_t target = -1;
  // The first message met going back is the one to return to; the second only marks where the
  // items leading up to it begin.
  for (int32_t i = place_->item_index - 1; i >= 0; --i) {
    const CTutorialTalk_Item* item = Item(i);
    if (item == nullptr || item->kind != kTalkItemMessage) continue;
    if (++found == 2) {
      // With messages at items 0, 3 and 6 and the reader on 6, the target is 1, so the voices and
      // waits before message 3 run again.
      target = i + 1;
      break;
    }
  }
  if (found == 0) return false;
  if (target < 0) target = 0;
  if (apply) {
    place_->item_index = target;
    place_->item_entered = 1;
    place_->item_frames = 0;
    // Makes the next message's entry lower the page by one and set came_back, which Draw reads to
    // slide the window in from the left.
    place_->back_count = 2;
    place_->highlight[0] = 0;
  }
  return true;
}

}  // namespace tutorial
