// src/talk (namespace talk): the message drawer that reads a talk script.
//
// The drawer reads the script text from its cursor until something asks the
// controller to wait, and keeps the lines of the message it read on the way:
// line breaks and page ends (a blank line after text), comments, labels,
// speaker names ("[\"Name\"]" or a line holding a name table key), the wait
// codes and the command tags ("\@NAME@<args>"). The flow, system and scene
// commands run here, through the host the controller hands in; ruby and
// emphasis are stepped over. The lines are kept as text,
// each with the font it is drawn in (the normal one, or the large one the
// font size tags switch to); the controller draws them with the bitmap
// fonts. A tag nothing knows is laid out as text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "talk/talk_hosts.h"

namespace talk {

class TalkTagArgs;

// Why the reading stopped (the controller acts on it after the reveal).
enum TalkWaitKind : int32_t {
  kWaitReading = -1,
  kWaitEnd = 0,          // the end of the text, code "e"
  kWaitKeyClear = 1,     // codes "k" and "l", a blank line after text
  kWaitKeyKeep = 2,      // code "p"
  kWaitMotion = 3,       // code "aw"
  kWaitMusic = 4,        // code "bgmw" and a digit
  kWaitVoice = 5,        // code "vpw" and a digit
  kWaitSound = 6,        // code "spw" and a digit
  kWaitScript = 7,       // code "sqw" with a number
  kWaitTimer = 8,        // codes "w" and "wk" with a number
  kWaitChoice = 9,
  kWaitCall = 10,
  kWaitReturn = 11,
  kWaitCharaLoad = 13,
  kWaitStageLoad = 14,
};

// The pattern a call searches for: a label's mark, or the start marker of
// a file when no label is given.
std::string TalkLabelPattern(const std::string& label);
inline constexpr const char* kTalkStartMarker = "@START_JUMP_POS@";
// The deepest the calls of one talk go; a call past it fails as a call to a
// missing label does.
inline constexpr size_t kTalkMaxCallDepth = 32;
// Branches one read-on may take before it stops at the end of the text.
inline constexpr int32_t kTalkMaxJumpsPerRead = 1000;
// The most text one message lays out; what a script puts beyond it (a
// branch loop, a page without end) is not drawn.
inline constexpr size_t kTalkMaxMessageBytes = 65536;
// What the code "\'-'" draws: the long dash (U+2015).
inline constexpr const char* kTalkDash = "\xE2\x80\x95";
// The text-substitution buffer's size, the terminator included.
inline constexpr size_t kTalkTextIdBuffer = 1024;

class CD3DXTalkMessageDraw {
 public:
  explicit CD3DXTalkMessageDraw(const TalkCommandHosts& hosts) : hosts_(hosts) { Reset(); }
  virtual ~CD3DXTalkMessageDraw() = default;

  void Reset();
  // The text to read (not owned; it must outlive the reading) and where to
  // start; the message is emptied.
  void SetText(const char* text, uint32_t length, uint32_t start);
  // Reads on until a wait kind is set.
  void ReadOn();
  // Empties the laid-out message (the cursor stays).
  void ClearMessage();
  void SetWait(int32_t kind, int32_t first, int32_t second);

  int32_t waitKind = 0;
  // Set by the code "l": the message the key wait ends fades out as it
  // closes. The controller takes it when the wait begins.
  bool fadeOnClose = false;
  int32_t waitArg1 = 0;
  int32_t waitArg2 = 0;

  const std::vector<std::string>& Lines() const { return lines_; }
  // Whether line i of Lines() is drawn in the large font ("@FONT_SIZE_CHANGE@"
  // up to "@FONT_SIZE_RESTORE@").
  bool LineLarge(size_t i) const { return i < line_fonts_.size() && line_fonts_[i] != 0; }
  bool LargeFont() const { return large_font_; }
  // The speaker named in this message ("" when none).
  const std::string& SpeakerName() const { return speaker_; }
  // The name table the speaker lookup reads: key and shown name per row.
  void SetNameTable(std::vector<std::pair<std::string, std::string>> names) { names_ = std::move(names); }
  // Where the reading stands in the text last given to SetText.
  const char* TextBase() const { return text_; }
  uint32_t TextLength() const { return length_; }
  bool TextIdActive() const { return text_id_active_; }
  // Glyphs of the message (UTF-8 characters), what the reveal counts.
  int32_t GlyphCount() const;
  // The message as one text, lines joined by LF.
  std::string PlainText() const;
  uint32_t Position() const { return pos_; }

 private:
  void EndLine();
  // A control code after a backslash at pos_ (which points past it).
  bool RunControlCode();
  // The line feed rule at an LF at pos_.
  void OnLineFeed();
  // A line at pos_ that holds a name table key: taken as the speaker.
  bool TakeNameLine();
  bool BlankLineFollows(uint32_t at) const;
  // Where `count` line breaks from `at` end (each an LF, a CR LF or a CR).
  uint32_t SkipLineBreaks(uint32_t at, int32_t count) const;
  void SkipLabel();
  void SkipBlockComment();
  // A tag at pos_ (the backslash): true when a command took it; pos_ is then
  // after it. False: the backslash is stepped over and the rest is text.
  bool RunCommand();
  bool RunFlowCommand(const std::string& name, uint32_t args);
  // The scene's tags; false for other names.
  bool RunSceneCommand(const std::string& name, uint32_t args);
  bool RunStageCommand(const std::string& name, TalkTagArgs* args, bool has_list);
  // Continues after the first ">" at or after `from`, or at the text's end.
  void SkipPastCloser(uint32_t from);
  // "@EMG_PRINT_TEXT@": the easy message shows the text block that follows
  // (or its id's text from the script's table) at x, y in the style.
  void PrintEasyTextBlock(int32_t x, int32_t y, int32_t style);
  // Moves the reading to just after the label, searched from `from`; to the
  // end of the text when it is not there.
  void JumpToLabel(const std::string& label, uint32_t from);
  bool StartTextId(int32_t id, uint32_t at);

  const char* text_ = nullptr;
  uint32_t length_ = 0;
  uint32_t pos_ = 0;
  std::vector<std::string> lines_;
  std::string line_;
  bool line_has_text_ = false;
  bool provisional_ = false;  // lines_.back() is line_ as it stood at a wait
  bool name_taken_ = false;
  bool large_font_ = false;
  bool line_large_ = false;
  std::vector<uint8_t> line_fonts_;  // beside lines_: 1 for the large font
  std::string speaker_;
  std::vector<std::pair<std::string, std::string>> names_;
  TalkCommandHosts hosts_;
  // "@TEXT_ID@": the substituted text, and where the script goes on after.
  int32_t jumps_ = 0;
  size_t message_bytes_ = 0;
  void AddGlyphByte(char c);
  bool text_id_active_ = false;
  std::string text_id_buffer_;
  const char* return_text_ = nullptr;
  uint32_t return_length_ = 0;
  uint32_t return_pos_ = 0;
};

// The block a "@TEXT_ID@" replaces, from its "@": up to the key wait or the
// blank line that ends it; 0 when the text ends first.
uint32_t TextBlockLength(const char* text, uint32_t length);

// The UTF-8 characters of a text (continuation bytes not counted).
int32_t CountGlyphs(const std::string& text);
// The first `glyphs` characters of a text.
std::string FirstGlyphs(const std::string& text, int32_t glyphs);

}  // namespace talk
