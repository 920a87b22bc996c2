/*
 * Edits one line of text from the keyboard, or takes it from the store's gamepad dialog. After
 * Open, Update gathers the keyboard, pad and menu keys into a frame and passes it to Step, which
 * edits the text at the cursor and, on ending, sets the result that GetResultText depends on. The
 * dialog answers through a callback that puts its text in place and raises a flag for Step to
 * finish on. Lengths and the cursor count bytes, and a character may be a pair, so edits move by
 * whole characters.
 */
#include "text_entry/ime.h"

#include <algorithm>
#include <cstring>

#include "core/mode_words.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"

namespace text_entry {

namespace {

constexpr int32_t kKeyBack = 0x08;
constexpr int32_t kKeyReturn = 0x0D;
constexpr int32_t kKeyShift = 0x10;
constexpr int32_t kKeyEscape = 0x1B;
constexpr int32_t kKeyLeft = 0x25;
constexpr int32_t kKeyRight = 0x27;
constexpr int32_t kKeyDelete = 0x2E;
constexpr int32_t kKeyLeftShift = 0xA0;
constexpr int32_t kKeyRightShift = 0xA1;
constexpr int32_t kKeyNumpad0 = 0x60;

// The repeat of a held key: it acts on its first frame, then from the
// 21st frame held on every 4th.
constexpr int32_t kRepeatDelay = 20;
constexpr int32_t kRepeatInterval = 4;

// The symbol tables, in the order of kSymbolKeys; 0 types nothing.
constexpr char kUsPlain[kSymbolKeyCount] = {' ', ';', '=', ',', '-', '.', '/', '`', '[', '\\', ']', '\'', 0, '*',
                                            '+', '-', '.', '/', 0,   0,   0,   0,   0,   0,   0,    0,   0,  0};
constexpr char kUsShift[kSymbolKeyCount] = {' ', ':', '+', '<', '_', '>', '?', '~', '{', '|', '}', '"', 0, 0,
                                            0,   0,   0,   0,   '!', '@', '#', '$', '%', '^', '&', '*', '(', ')'};
constexpr char kJpPlain[kSymbolKeyCount] = {' ', ':', ';', ',', '-', '.', '/', '@', '[', '\\', ']', '^', '\\', '*',
                                            '+', '-', '.', '/', 0,   0,   0,   0,   0,   0,   0,    0,   0,   0};
constexpr char kJpShift[kSymbolKeyCount] = {' ', '*', '+', '<', '=', '>', '?', '`', '{', '|', '}', '~', '_', 0,
                                            0,   0,   0,   0,   '!', '"', '#', '$', '%', '&', '\'', '(', ')', 0};

bool IsLead(char c) { return static_cast<uint8_t>(c) >= 0x80; }

// The longest start of text that fits in room bytes without splitting a
// pair.
std::string CutWhole(const std::string& text, size_t room) {
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    size_t n = 1;
    if (IsLead(text[i])) {
      // A lead byte with nothing after it is half a character: dropped.
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      n = 2;
    }
    // Two pairs with room 3: the first brings i to 2, the second would need 4, so 2 bytes are
    // kept.
    if (i + n > room) break;
    i += n;
  }
  return text.substr(0, i);
}

}  // namespace

const int32_t kSymbolKeys[kSymbolKeyCount] = {0x20, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC,
                                              0xDD, 0xDE, 0xE2, 0x6A, 0x6B, 0x6D, 0x6E, 0x6F, '1',  '2',
                                              '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0'};

char SymbolKeyChar(int32_t key_index, bool japanese, bool shift) {
  if (key_index < 0 || key_index >= kSymbolKeyCount) return 0;
  const char* table = japanese ? (shift ? kJpShift : kJpPlain) : (shift ? kUsShift : kUsPlain);
  return table[key_index];
}

CIme::CIme(storefront::Client& client) : client_(client) {
  // The callback holds this object's address, so the destructor has to unsubscribe; otherwise a
  // later dismissal would reach a destroyed object.
  dismissed_subscription_ = client_.Subscribe(storefront::kGamepadTextInputDismissed,
                                              [this](const storefront::CallbackData& d) { OnGamepadTextInputDismissed(d); });
}

CIme::~CIme() {
  if (dismissed_subscription_ != 0) client_.Unsubscribe(dismissed_subscription_);
}

void CIme::SetMaxChars(int32_t max_chars) {
  max_chars_ = std::clamp<int32_t>(max_chars, 1, static_cast<int32_t>(kTextBytes) - 1);
}

bool CIme::Open() {
  if (active_) return false;
  result_ = kNone;
  result_text_ = initial_text_;
  text_ = CutWhole(initial_text_, kTextBytes - 1);
  cursor_ = static_cast<int32_t>(text_.size());
  delete_repeat_ = left_repeat_ = right_repeat_ = 0;
  dialog_open_ = dialog_done_ = dialog_cancelled_ = false;
  active_ = true;
  if (FirstGamepadInputType() >= 0) OpenGamepadTextInput();
  return true;
}

bool CIme::OpenGamepadTextInput() {
  // Normal characters, one line, no description: the store's own numbering.
  dialog_open_ = client_.ShowGamepadTextInput(0, 0, "", static_cast<uint32_t>(max_chars_), text_);
  return dialog_open_;
}

// The counter holds the frames the key was held before this one, and the caller sets it to 0 on
// release. It fires at 0, then at 24, 28 and 32: 20 itself is shut out by the strict comparison.
bool CIme::RepeatFires(int32_t* counter) {
  const int32_t held = (*counter)++;
  return held == 0 || (held > kRepeatDelay && (held - kRepeatDelay) % kRepeatInterval == 0);
}

size_t CIme::CharBytesAt(size_t i) const { return IsLead(text_[i]) && i + 1 < text_.size() ? 2 : 1; }

// Walks from the start, because the value of a pair's second byte does not tell it from a lead
// byte or a single character. With two pairs and the cursor at 4, start goes 0, 2 and the answer
// is 2; at 0 it is 0.
size_t CIme::CharStartBefore(size_t i) const {
  size_t start = 0, at = 0;
  while (at < i && at < text_.size()) {
    start = at;
    at += CharBytesAt(at);
  }
  return start;
}

void CIme::DeleteOne() {
  if (text_.empty()) return;
  const size_t cursor = static_cast<size_t>(cursor_);
  if (delete_forward_) {
    if (cursor < text_.size()) text_.erase(cursor, CharBytesAt(cursor));
  } else if (cursor > 0) {
    const size_t start = CharStartBefore(cursor);
    text_.erase(start, cursor - start);
    cursor_ = static_cast<int32_t>(start);
  }
}

void CIme::InsertText(const std::string& text) {
  const std::string whole = CutWhole(text, kTextBytes - 1);
  if (whole.empty()) return;
  const size_t room = static_cast<size_t>(max_chars_);
  // All or nothing: a text that does not fit is left out whole. The limit is compared with bytes,
  // so a pair uses up two of it.
  if (text_.size() + whole.size() > room || text_.size() + whole.size() > kTextBytes - 1) return;
  text_.insert(static_cast<size_t>(cursor_), whole);
  cursor_ += static_cast<int32_t>(whole.size());
}

bool CIme::TypeFrom(const ImeFrame& f) {
  const bool shift = f.Held(kKeyShift) || f.Held(kKeyLeftShift) || f.Held(kKeyRightShift);
  for (int32_t k = 'A'; k <= 'Z'; ++k) {
    if (!f.Pushed(k)) continue;
    InsertText(std::string(1, static_cast<char>(shift ? k : k - 'A' + 'a')));
    return true;
  }
  const bool japanese = f.keyboard_type == kKeyboardTypeJapanese;
  for (int32_t i = 0; i < kSymbolKeyCount; ++i) {
    if (!f.Pushed(kSymbolKeys[i])) continue;
    const char c = SymbolKeyChar(i, japanese, shift);
    if (c != 0) {
      InsertText(std::string(1, c));
      return true;
    }
    // The digit keys are in the symbol table too, with 0 when shift is up: a plain 1 leaves here
    // and is typed by the digit loop below, while shift and 1 has already given an exclamation
    // mark.
    break;
  }
  for (int32_t k = '0'; k <= '9'; ++k) {
    if (!f.Pushed(k)) continue;
    InsertText(std::string(1, static_cast<char>(k)));
    return true;
  }
  for (int32_t k = 0; k <= 9; ++k) {
    if (!f.Pushed(kKeyNumpad0 + k)) continue;
    InsertText(std::string(1, static_cast<char>('0' + k)));
    return true;
  }
  return false;
}

bool CIme::Step(const ImeFrame& f) {
  if (!active_) return false;
  bool ended = false;
  bool cancelled = false;
  // A menu key of the keyboard may arrive as a pad press too. If that key went down in this frame
  // the pad press is ignored, so a letter bound to decide or cancel can be typed; Return and
  // Escape are tested directly. A key of 0 means none is bound.
  const bool decide = f.Pushed(kKeyReturn) || (f.pad_decide && (f.decide_key == 0 || !f.Pushed(f.decide_key)));
  const bool cancel = f.Pushed(kKeyEscape) || (f.pad_cancel && (f.cancel_key == 0 || !f.Pushed(f.cancel_key)));
  if (decide) {
    result_text_ = text_;
    ended = true;
  } else if (cancel) {
    ended = true;
    cancelled = true;
  } else if (f.Held(kKeyBack) || f.Held(kKeyDelete)) {
    // The direction is chosen on the first frame of the hold and kept until both keys are up; with
    // both down it deletes forward.
    if (delete_repeat_ == 0) delete_forward_ = f.Held(kKeyDelete);
    if (RepeatFires(&delete_repeat_)) DeleteOne();
  } else {
    delete_repeat_ = 0;
    if (f.Held(kKeyLeft)) {
      if (RepeatFires(&left_repeat_) && cursor_ > 0) {
        cursor_ = static_cast<int32_t>(CharStartBefore(static_cast<size_t>(cursor_)));
      }
    } else {
      left_repeat_ = 0;
    }
    if (f.Held(kKeyRight)) {
      if (RepeatFires(&right_repeat_) && static_cast<size_t>(cursor_) < text_.size()) {
        cursor_ += static_cast<int32_t>(CharBytesAt(static_cast<size_t>(cursor_)));
      }
    } else {
      right_repeat_ = 0;
    }
    // Typing goes first: if a character key was taken in this frame, the finished dialog waits in
    // dialog_done_ for a later one.
    if (!TypeFrom(f) && dialog_done_) {
      // The dialog has put its text in place (or was dismissed).
      result_text_ = text_;
      ended = true;
      cancelled = dialog_cancelled_;
      dialog_open_ = dialog_done_ = dialog_cancelled_ = false;
    }
  }
  // The ending frame returns false, as does a call with no entry open; true means the entry goes
  // on.
  if (ended && result_ == kNone) {
    result_ = cancelled ? kCancelled : kConfirmed;
    active_ = false;
    return false;
  }
  return true;
}

void CIme::Abandon() {
  if (!active_) return;
  active_ = false;
  // With dialog_open_ cleared, a dismissal that arrives later is ignored by the callback while no
  // new dialog is open.
  dialog_open_ = dialog_done_ = dialog_cancelled_ = false;
  result_ = kCancelled;
}

bool CIme::Update() {
  if (!active_) return false;
  ImeFrame f;
  if (const vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard()) {
    for (int32_t k = 0; k < 256; ++k) f.keys[k] = keyboard->StateByte(k);
  }
  if (input::CurrentInputLockLevel() == 0) {
    input::CPadSnapshot pad;
    const int32_t player = core::g_BtlSceneWords.active_player & 1;
    if (pad.ReadPlayerPad(player, 0)) {
      f.pad_decide = pad.IsDecidePushed(1);
      f.pad_cancel = pad.IsCancelPushed(1);
    }
    // The menu keys of the keyboard player on that pad: decide is pad
    // button A's entry, cancel B's, exchanged with the button roles.
    const int32_t* keys = input::GetPadKeyConfig(input::GetPlayerPad(player), false);
    const bool a_decides = input::GetButtonRole() == 1;
    f.decide_key = keys[a_decides ? 5 : 4];
    f.cancel_key = keys[a_decides ? 4 : 5];
  }
  f.keyboard_type = vrk::KeyboardType();
  return Step(f);
}

bool CIme::GetText(char* buffer) const {
  if (buffer == nullptr) return false;
  // The caller's buffer must have room for kTextBytes bytes, the longest text with its closing
  // zero.
  const size_t n = std::min(text_.size(), kTextBytes - 1);
  std::memcpy(buffer, text_.data(), n);
  buffer[n] = '\0';
  return true;
}

bool CIme::GetResultText(char* buffer, size_t size) const {
  // The size must leave room for the closing zero: a text of 5 bytes needs at least 6. On false
  // the buffer is left untouched.
  if (buffer == nullptr || result_ != kConfirmed || size <= result_text_.size()) return false;
  std::memcpy(buffer, result_text_.c_str(), result_text_.size() + 1);
  return true;
}

void CIme::OnGamepadTextInputDismissed(const storefront::CallbackData& event) {
  if (!dialog_open_) return;
  dialog_open_ = false;
  dialog_done_ = true;
  if (event.value == 0) {
    dialog_cancelled_ = true;
    return;
  }
  const uint32_t length = client_.GetEnteredGamepadTextLength();
  // Leaving here with dialog_done_ set and no cancel makes Step confirm the text as it stands,
  // without the dialog's.
  if (length == 0 || length > kTextBytes) return;
  char entered[kTextBytes];
  if (!client_.GetEnteredGamepadTextInput(entered, sizeof entered)) return;
  const std::string text = CutWhole(std::string(entered), kTextBytes - 1);
  if (text != text_) {
    text_ = text;
    cursor_ = static_cast<int32_t>(text_.size());
  }
}

int32_t FirstGamepadInputType() {
  const vrk::InputDeviceManager& devices = vrk::InputDeviceManager::Instance();
  // Just the first pad counts; -1 stands for none connected, which keeps Open from asking for the
  // dialog.
  if (!devices.IsInitialized() || devices.GetPadCount() <= 0) return -1;
  const vrk::InputDevice* pad = devices.GetPad(0);
  if (pad == nullptr || !pad->IsConnected()) return -1;
  // The store's numbering: 2 an Xbox 360 pad (the game-controller kind our
  // platform reads through its XInput table), 4 a generic gamepad.
  return pad->GetKind() == vrk::kInputXInput ? 2 : 4;
}

}  // namespace text_entry
