// Public header of src/text_entry (namespace text_entry).
// A one-line text entry for short texts the player types (a room name, a
// message): the keyboard types into it with a cursor, repeating arrow and
// delete keys and the US or Japanese symbol layout, and a gamepad player
// gets the storefront's own text dialog when the storefront shows one
// (ours never does: it answers "not shown", and the keyboard is the way in).
// The pad's decide and cancel buttons finish the entry as Return and Escape
// do.
//
// The owner opens the entry once and calls Update every frame until it
// reports the end, then reads the result. Update reads the frame's keyboard
// state from the platform layer and the current player's pad snapshot;
// Step takes the same frame as a value (tests and scripted owners).
//
// Texts are code-page bytes: a byte of 0x80 or above starts a two-byte
// character, which the cursor never splits. The text holds at most
// max_chars bytes, so a two-byte character takes two of them: the result
// always fits the max_chars + 1 bytes an owner keeps for it.
//
// Game thread only; the dialog's dismissal arrives in the storefront's
// callback run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storefront/storefront.h"

namespace text_entry {

// Keyboard types as the symbol tables know them.
inline constexpr int32_t kKeyboardTypeJapanese = 7;

// One frame of what the entry reads.
struct ImeFrame {
  // Per virtual-key code, the keyboard's state byte: 1 pushed this frame,
  // 2 released this frame, 4 down.
  uint8_t keys[256] = {};
  // The current player's pad: decide and cancel pushed this frame (left
  // false while an input lock holds the pads).
  bool pad_decide = false;
  bool pad_cancel = false;
  // The keyboard keys the player's menu set gives decide and cancel (0:
  // none): one of them types rather than finishing the entry, although the
  // pad sees it as its button too.
  int32_t decide_key = 0;
  int32_t cancel_key = 0;
  int32_t keyboard_type = 0;  // kKeyboardTypeJapanese or another

  bool Pushed(int32_t code) const { return (keys[code & 0xFF] & 1) != 0; }
  bool Held(int32_t code) const { return (keys[code & 0xFF] & 4) != 0; }
};

// The character a symbol key types (0 none) for a layout and Shift. The
// keys are the 28 codes of kSymbolKeys.
inline constexpr int kSymbolKeyCount = 28;
extern const int32_t kSymbolKeys[kSymbolKeyCount];
char SymbolKeyChar(int32_t key_index, bool japanese, bool shift);

class CIme {
 public:
  static constexpr int32_t kDefaultMaxChars = 16;
  static constexpr size_t kTextBytes = 256;  // with the terminator
  enum Result : int32_t { kNone = 0, kConfirmed = 1, kCancelled = 2 };

  // Listens for the dialog's dismissal on the client until destroyed.
  explicit CIme(storefront::Client& client);
  virtual ~CIme();
  CIme(const CIme&) = delete;
  CIme& operator=(const CIme&) = delete;

  void SetInitialText(const std::string& text) { initial_text_ = text; }
  void ResetMaxChars() { max_chars_ = kDefaultMaxChars; }
  // Another limit (1 to 255 bytes); the entry keeps it until reset.
  void SetMaxChars(int32_t max_chars);
  int32_t MaxChars() const { return max_chars_; }
  void ClearFlagByte() { flag_byte_ = 0; }

  // Starts an entry with the initial text and the cursor at its end; when
  // a gamepad is the first controller, asks for the storefront's dialog
  // too. False when an entry runs already.
  bool Open();
  // Asks the storefront for its gamepad dialog over the text; its answer
  // (shown or not) is kept and returned.
  bool OpenGamepadTextInput();

  // One frame: true while the entry goes on, false on the frame it ends and
  // whenever no entry runs.
  bool Update();
  bool Step(const ImeFrame& frame);
  // Ends a running entry as cancelled (its owner closed around it).
  void Abandon();

  // Inserts at the cursor when the text has room for all of it (whole, or
  // nothing) and moves the cursor past it.
  void InsertText(const std::string& text);

  // The text being edited, with its terminator, into 256 bytes.
  bool GetText(char* buffer) const;
  const std::string& Text() const { return text_; }
  int32_t GetCursor() const { return cursor_; }
  // False unless the entry was confirmed and size exceeds the result's
  // length; then the result and its terminator are copied.
  bool GetResultText(char* buffer, size_t size) const;
  const std::string& ResultText() const { return result_text_; }
  Result GetResult() const { return result_; }
  bool IsActive() const { return active_; }
  bool DialogOpen() const { return dialog_open_; }

  // The storefront's dismissal: ignored unless the dialog is open.
  void OnGamepadTextInputDismissed(const storefront::CallbackData& event);

 private:
  // Byte length of the character at byte i (1, or 2 for a pair; 1 for a
  // lead byte the text ends after).
  size_t CharBytesAt(size_t i) const;
  // Where the character before byte i starts (i itself at 0).
  size_t CharStartBefore(size_t i) const;
  void DeleteOne();
  bool TypeFrom(const ImeFrame& frame);
  // Repeat timing of a held key: the first frame, then every 4th after the
  // 20th. Counts the frame.
  static bool RepeatFires(int32_t* counter);

  storefront::Client& client_;
  storefront::SubscriptionId dismissed_subscription_ = 0;
  bool active_ = false;
  std::string text_;
  int32_t delete_repeat_ = 0;
  bool delete_forward_ = false;
  int32_t left_repeat_ = 0;
  int32_t right_repeat_ = 0;
  int32_t cursor_ = 0;
  bool dialog_open_ = false;
  bool dialog_done_ = false;
  bool dialog_cancelled_ = false;
  uint8_t flag_byte_ = 0xFF;
  int32_t max_chars_ = kDefaultMaxChars;
  std::string result_text_;
  std::string initial_text_;
  Result result_ = kNone;
};

// The storefront's input type of the first gamepad (the one its dialog
// would be for): 2 for a game-controller pad, 4 for another joystick, -1
// when none is plugged in.
int32_t FirstGamepadInputType();

// Draws the entry as a box of text with its cursor at (x, y) of the
// screen, over what the scene drew (priority).
void DrawIme(const CIme& ime, int32_t x, int32_t y, int32_t priority);

}  // namespace text_entry
