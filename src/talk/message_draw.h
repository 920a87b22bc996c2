// src/talk (namespace talk): the message drawer that reads a talk script.
//
// The drawer reads the script text from its cursor until something asks the
// controller to wait, and keeps the lines of the message it read on the way:
// line breaks and page ends (a blank line after text), comments, labels,
// speaker names ("[\"Name\"]" or a line holding a name table key) and the
// wait codes. This one is plain: the command tags ("\@NAME@<...>") are
// stepped over unrun, and the fonts, ruby and the message texture's glyph
// layout are not built yet; the lines are kept as text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace talk {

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

class CD3DXTalkMessageDraw {
 public:
  CD3DXTalkMessageDraw() { Reset(); }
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
  int32_t waitArg1 = 0;
  int32_t waitArg2 = 0;

  const std::vector<std::string>& Lines() const { return lines_; }
  // The speaker named in this message ("" when none).
  const std::string& SpeakerName() const { return speaker_; }
  // The name table the speaker lookup reads: key and shown name per row.
  void SetNameTable(std::vector<std::pair<std::string, std::string>> names) { names_ = std::move(names); }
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
  void SkipLabel();
  void SkipBlockComment();

  const char* text_ = nullptr;
  uint32_t length_ = 0;
  uint32_t pos_ = 0;
  std::vector<std::string> lines_;
  std::string line_;
  bool line_has_text_ = false;
  bool provisional_ = false;  // lines_.back() is line_ as it stood at a wait
  bool name_taken_ = false;
  std::string speaker_;
  std::vector<std::pair<std::string, std::string>> names_;
};

// The UTF-8 characters of a text (continuation bytes not counted).
int32_t CountGlyphs(const std::string& text);
// The first `glyphs` characters of a text.
std::string FirstGlyphs(const std::string& text, int32_t glyphs);

}  // namespace talk
