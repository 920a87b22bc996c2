// Text cursor and code-page helpers shared by every text-driven reader (talk
// scripts, win messages, network menu texts, dialog strings). Game text is
// byte text in the code page of the language kind; none of these readers ever
// splits a double-byte character, and none reads past the size it is given.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// Code-page kinds are the game's language numbers: 0 Japanese, 1 English,
// 2 traditional Chinese, 3 simplified Chinese, 4 Korean, 5 French, 6 Italian,
// 7 German, 8 Spanish.
bool IsLeadByteOfCodePage(int32_t kind, uint8_t byte);
bool IsTrailByteOfCodePage(int32_t kind, uint8_t byte);
// A lead byte at pos and a trail byte after it, both inside size.
bool IsDoubleByteAt(int32_t kind, const char* text, uint32_t pos, uint32_t size);
// 2: pos is the second byte of a double-byte character; 1: it starts one; else 0.
int GetDbcsPosKind(int32_t kind, const char* text, uint32_t pos, uint32_t size);
// 2 for CR LF, 1 for a lone CR or LF, 0 for any other byte, -1 at or past size.
int GetLineBreakLength(const char* text, uint32_t pos, uint32_t size);

// Moves past one CSV field: 0 ended at ",", 1 ended at a line break (consumed),
// 2 the end of the text.
int SkipCsvField(int32_t kind, const char* text, uint32_t* pos, uint32_t size);
// Reads one field into out: 0 a field was read, 1 at a line break (nothing
// read, position unchanged), 2 the end of the text.
int GetCsvField(int32_t kind, const char* text, uint32_t* pos, uint32_t size, std::string* out);
// Moves past the next line break (CR LF, LF or CR); 0 at the end of the text.
int SkipCsvLine(int32_t kind, const char* text, uint32_t* pos, uint32_t size);
// Copies up to the next line break or the end (the break is not consumed).
uint32_t ReadRestOfLine(int32_t kind, const char* text, uint32_t* pos, uint32_t size, std::string* out);
// Reads one token (see the reader's rules) and returns the position behind it.
uint32_t ReadToken(uint32_t pos, uint32_t size, std::string* out, bool keep_spaces, int32_t kind, const char* text);
// Skip a "//" comment through its line break, or a "/*" comment through its
// "*/": 1 skipped, 0 none starts here, -1 the text ended first.
int SkipLineComment(int32_t kind, const char* text, uint32_t* pos, uint32_t size);
int SkipBlockComment(int32_t kind, const char* text, uint32_t* pos, uint32_t size);

std::string IntToStdString(int value);

// Code page names for iconv of a language kind ("CP932", "BIG5", "GBK",
// "CP949", "ISO-8859-15"...).
const char* CodePageNameOfKind(int32_t kind);
// Converts bytes between two iconv code pages. Characters that cannot be
// converted become "?"; false only when the conversion cannot be opened.
bool ConvertCodePage(const char* from, const char* to, const std::string& in, std::string* out);
// Game text of a language kind to and from UTF-8.
bool GameTextToUtf8(int32_t kind, const std::string& in, std::string* out);
bool Utf8ToGameText(int32_t kind, const std::string& in, std::string* out);

namespace lib {

// A cursor over byte text that it does not own.
class CStringGetUtility {
 public:
  CStringGetUtility() { Reset(); }
  virtual ~CStringGetUtility() = default;
  virtual void Reset();
  virtual void Attach(int32_t kind, const char* text, uint32_t size, uint32_t pos);
  virtual void AttachString(int32_t kind, const std::string& text, uint32_t pos);

  // Skips blanks, line breaks, full-width spaces and comments: 1 when a token
  // follows, 0 at the end or inside a comment that runs to the end.
  int SkipSpace();
  int NextLine() { return SkipCsvLine(kind_, text_, &pos_, size_); }
  int SkipField() { return SkipCsvField(kind_, text_, &pos_, size_); }
  int GetField(std::string* out) { return GetCsvField(kind_, text_, &pos_, size_, out); }
  // 1 when the text at the position begins with those bytes; does not move.
  int Compare(const char* bytes, uint32_t count) const;
  uint32_t GetLine(std::string* out) { return ReadRestOfLine(kind_, text_, &pos_, size_, out); }
  uint32_t GetToken(std::string* out);
  uint32_t GetTokenWithSpaces(std::string* out);
  // Reads up to 10 digits; the first byte is consumed even when it is no digit
  // (result 0). text_out receives the number as "%010d".
  int GetNumber(std::string* text_out, int32_t* number_out);

  int32_t kind() const { return kind_; }
  uint32_t position() const { return pos_; }
  uint32_t size() const { return size_; }
  void set_position(uint32_t pos) { pos_ = pos > size_ ? size_ : pos; }

 private:
  int32_t kind_;
  const char* text_;
  uint32_t size_;
  uint32_t pos_;
};

}  // namespace lib

}  // namespace core
