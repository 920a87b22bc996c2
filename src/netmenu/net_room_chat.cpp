/*
 * Shows pages of messages in a sliding window and hands the picked one over as a category and an
 * index. Update moves through opening, choosing and closing, reading the pad only while choosing;
 * an accepted decide stores the choice, and TakeChoice gives it out once. While a refusal dialog
 * is up, Update steps that alone and the list stands still. frames_ drives both slides, and Draw
 * takes opacity and height from it.
 */
#include "netmenu/net_room_chat.h"

#include <algorithm>

#include "netmenu/net_draw_bits.h"
#include "netmenu/net_room_extra_menu.h"
#include "netmenu/net_room_view.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_widget_set.h"

namespace netmenu {
namespace {

constexpr int32_t kChatSoundMove = 150;
constexpr int32_t kChatSoundDecide = 156;
constexpr int32_t kChatSoundBack = 143;
// The window's full height about the screen's middle, and its looks.
constexpr int32_t kChatHeight = 572;
constexpr uint32_t kChatBand = 0xd0101828u;
constexpr uint32_t kChatTitle = 0xffffe860u;
constexpr uint32_t kChatWhite = 0xffffffffu;
constexpr uint32_t kChatDotOn = 0xffffffffu;
constexpr uint32_t kChatDotOff = 0xff606870u;
constexpr uint32_t kChatCursorBar = 0x803060c0u;
constexpr uint32_t kChatSeparator = 0x40ffffffu;

}  // namespace

int32_t RoomChoiceWindow::Count() const {
  // A missing category counts as empty, so a count above zero also tells Draw that its category
  // pointer is not null.
  const netwidgets::NetMessageCategory* c = messages_.Category(page_);
  return c != nullptr ? std::clamp(c->count, 0, netwidgets::kNetMessagesPerCategory) : 0;
}

void RoomChoiceWindow::Open() {
  if (open_) return;
  state_ = kOpening;
  open_ = true;
  frames_ = 0;
  page_ = row_ = scroll_ = 0;
  chosen_ = false;
}

void RoomChoiceWindow::Close(RoomScreenLink& link) {
  link.PlaySound(kChatSoundBack);
  // frames_ is kept, so the slide runs back from wherever it stands.
  state_ = kClosing;
}

bool RoomChoiceWindow::Update(const scene::MenuPad& pad, bool chat_pushed, RoomScreenLink& link, bool others_busy) {
  if (refusing_) {
    // The refusal is stepped until it is answered, and the window goes on.
    if (dialogs_ == nullptr || dialogs_->Tick() != 0) {
      if (dialogs_ != nullptr) dialogs_->Close();
      refusing_ = false;
    }
    return true;
  }
  switch (state_) {
    case kOpening:
      if (++frames_ >= kSlideFrames) state_ = kChoosing;
      return true;
    case kClosing:
      if (--frames_ <= 0) {
        frames_ = 0;
        state_ = kClosed;
        open_ = false;
      }
      return true;
    case kChoosing: break;
    default: return false;
  }
  const int32_t pages = messages_.CategoryCount();
  if (pages > 1 && (pad.entered == 4 || pad.entered == 6)) {
    // Adding pages - 1 steps left without a negative remainder: with three pages, page 0 goes to
    // (0 + 2) % 3 = 2. The row starts over because the new page may be shorter.
    page_ = (page_ + (pad.entered == 6 ? 1 : pages - 1)) % pages;
    row_ = scroll_ = 0;
    link.PlaySound(kChatSoundMove);
  }
  const int32_t count = Count();
  if (count > 0 && (pad.entered == 2 || pad.entered == 8)) {
    const int32_t before = index();
    const int32_t next = (before + (pad.entered == 2 ? 1 : count - 1)) % count;
    // The list scrolls to keep the cursor among its twelve rows.
    if (next < scroll_) scroll_ = next;
    // Wrapping up from index 0 of 20 messages gives next 19, scroll_ 19 - 12 + 1 = 8 and row_ 11,
    // the bottom row.
    if (next >= scroll_ + kVisibleRows) scroll_ = next - kVisibleRows + 1;
    row_ = next - scroll_;
    if (next != before) link.PlaySound(kChatSoundMove);
  }
  if (pad.decide) {
    link.PlaySound(kChatSoundDecide);
    // A page without messages has nothing to send.
    if (count == 0) return true;
    // With others_busy set nothing is chosen and the window stays open; without a dialog to open,
    // the decide is simply dropped.
    if (others_busy) {
      if (dialogs_ != nullptr) {
        dialogs_->Open(online::kRoomDrainMessage);
        refusing_ = true;
      }
      return true;
    }
    // Copied, since page and row return to zero on the next Open. The choice can be taken while
    // the window still slides shut, and an Open after that slide discards one not yet taken.
    chosen_ = true;
    chosen_page_ = page_;
    chosen_index_ = index();
    state_ = kClosing;
    return true;
  }
  if (pad.cancel || chat_pushed) Close(link);
  return true;
}

bool RoomChoiceWindow::TakeChoice(int32_t* category, int32_t* index) {
  if (!chosen_) return false;
  chosen_ = false;
  *category = chosen_page_;
  *index = chosen_index_;
  return true;
}

void RoomChoiceWindow::Draw(netwidgets::NetworkWidgetSet& widgets) const {
  if (!open_) return;
  const int32_t alpha = 255 * frames_ / kSlideFrames;
  const int32_t height = kChatHeight * frames_ / kSlideFrames;
  FlatQuad(0, 360 - height / 2, 1280, height, ScaleAlpha(kChatBand, alpha), kLayer);
  if (state_ != kChoosing) return;
  netwidgets::NetworkText& text = widgets.text;
  const netwidgets::NetMessageCategory* c = messages_.Category(page_);
  text.SetNetTextColourAll(kChatTitle);
  text.DrawNetTextCentered(640, 131, c != nullptr ? c->name.c_str() : "", kLayer + 2);
  // One dot a page, the page's own lit.
  const int32_t pages = std::max(messages_.CategoryCount(), 1);
  // Centres the row of dots: three are 28 * 2 + 16 = 72 wide, so the first starts at 604.
  const int32_t left = 640 - (28 * (pages - 1) + 16) / 2;
  for (int32_t p = 0; p < pages; ++p) {
    FlatQuad(left + 28 * p, 154, 16, 16, p == page_ ? kChatDotOn : kChatDotOff, kLayer + 2);
  }
  text.SetNetTextColourAll(kChatWhite);
  const int32_t count = Count();
  for (int32_t r = 0; r < kVisibleRows && scroll_ + r < count; ++r) {
    const int32_t y = 192 + 36 * r;
    if (r > 0) FlatQuad(0, y - 10, 1280, 2, kChatSeparator, kLayer + 1);
    if (r == row_) FlatQuad(340, y - 4, 600, 34, kChatCursorBar, kLayer + 1);
    text.DrawNetTextCentered(640, y, c->entries[static_cast<size_t>(scroll_ + r)].text.c_str(), kLayer + 3);
  }
}

}  // namespace netmenu
