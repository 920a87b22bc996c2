#include "tutorial/tutorial_talk.h"

#include "tutorial/tutorial_voice.h"

#include <algorithm>

namespace tutorial {

namespace {

void StartClosing(TutorialTalkWindow& w) {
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
  item_index = 0;
  item_entered = 1;
  item_frames = 0;
  message = TutorialTalkWindow{};
  talk_box = TutorialTalkWindow{};
  active = 0;
  finished = 0;
  pad_kind = 0;
  input = 0;
  page = 0;
  back_count = 0;
  came_back = 0;
  voice.clear();
  TutorialVoice_Stop();
  gauge_view = -1;
  highlight_frames = 0;
  std::fill(std::begin(highlight), std::end(highlight), 0);
  page_count = 0;
  if (talk != nullptr) {
    for (const CTutorialTalk_Item& item : talk->items) {
      if (item.kind == kTalkItemMessage) ++page_count;
    }
  }
}

void CTutorialTalkReader::Skip() {
  message.state = kTalkWindowClosed;
  message.alpha = 0;
  talk_box.state = kTalkWindowClosed;
  talk_box.alpha = 0;
  item_entered = 1;
  active = 0;
  finished = 1;
  input = 0;
}

void CTutorialTalkReader::Advance() {
  item_entered = 1;
  ++item_index;
  item_frames = 0;
}

int32_t CTutorialTalkReader::Update(int32_t pad, int32_t pushes) {
  TutorialVoice_Update();
  if (!IsPlaying()) return 0;
  pad_kind = pad;
  input = pushes;
  ++item_frames;
  if (highlight[0] != 0) ++highlight_frames;
  if (const CTutorialTalk_Item* item = Item(item_index)) {
    const bool entry = item_entered != 0;
    item_entered = 0;
    switch (item->kind) {
      case kTalkItemMessage:
        if (entry) {
          message.state = kTalkWindowStart;
          message.sub_counter = 0;
          came_back = back_count != 0 ? 1 : 0;
          page += 1 - back_count;
          back_count = 0;
          StartClosing(talk_box);
          message.shown = item_index;
        }
        if (message.state == kTalkWindowShown) {
          // A push on the frame the message settles is not taken.
          message.state = kTalkWindowWaiting;
        } else if (message.state == kTalkWindowWaiting) {
          if (pushes & kTalkInputDecide) {
            Advance();
          } else if (pushes & kTalkInputStart) {
            item_index = kTalkSkipped;
            item_entered = 1;
            message.state = kTalkWindowFadeOut;
            item_frames = 0;
          } else if (pushes & kTalkInputCancel) {
            GoBack(true);
          }
        }
        break;
      case kTalkItemVoicePlay:
        voice = "./se/tutorial/" + item->text;
        TutorialVoice_Play(item->text);
        Advance();
        break;
      case kTalkItemWait:
        if (item_frames >= item->values[0]) Advance();
        break;
      case kTalkItemMessageOut:
        if (entry) StartClosing(message);
        if (item->values[0] == 0 || message.state == kTalkWindowClosed) Advance();
        break;
      case kTalkItemGaugeView:
        gauge_view = item->values[0] != 0 ? 1 : 0;
        Advance();
        break;
      case kTalkItemTalk:
        if (entry) {
          StartClosing(message);
          talk_box.state = kTalkWindowStart;
          talk_box.sub_counter = 0;
          talk_box.shown = item_index;
        }
        if (talk_box.state == kTalkWindowShown) {
          talk_box.state = kTalkWindowWaiting;
        } else if (talk_box.state == kTalkWindowWaiting) {
          if (pushes & kTalkInputDecide) {
            Advance();
          } else if (pushes & kTalkInputStart) {
            item_index = kTalkSkipped;
            item_entered = 1;
            talk_box.state = kTalkWindowFadeOut;
          }
        }
        break;
      case kTalkItemBoxView:
        highlight_frames = 0;
        std::copy(std::begin(item->values), std::end(item->values), highlight);
        Advance();
        break;
      default:
        Advance();
        break;
    }
  }
  StepFade(message);
  StepFade(talk_box);
  if (Item(item_index) != nullptr || finished != 0) return 1;
  StartClosing(message);
  StartClosing(talk_box);
  if (talk_box.state == kTalkWindowClosed && message.state == kTalkWindowClosed) {
    finished = 1;
    active = 0;
    voice.clear();
    TutorialVoice_Stop();
  }
  return 1;
}

bool CTutorialTalkReader::GoBack(bool apply) {
  int32_t found = 0;
  int32_t target = -1;
  for (int32_t i = item_index - 1; i >= 0; --i) {
    const CTutorialTalk_Item* item = Item(i);
    if (item == nullptr || item->kind != kTalkItemMessage) continue;
    if (++found == 2) {
      target = i + 1;
      break;
    }
  }
  if (found == 0) return false;
  if (target < 0) target = 0;
  if (apply) {
    item_index = target;
    item_entered = 1;
    item_frames = 0;
    back_count = 2;
    highlight[0] = 0;
  }
  return true;
}

}  // namespace tutorial
