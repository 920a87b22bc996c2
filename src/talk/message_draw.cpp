#include "talk/message_draw.h"

#include <cstdlib>
#include <cstring>

namespace talk {
namespace {

bool IsCodeLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

int32_t CountGlyphs(const std::string& text) {
  int32_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++n;
  return n;
}

std::string FirstGlyphs(const std::string& text, int32_t glyphs) {
  if (glyphs <= 0) return std::string();
  int32_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) {
      if (n == glyphs) return text.substr(0, i);
      ++n;
    }
  }
  return text;
}

void CD3DXTalkMessageDraw::Reset() {
  waitKind = 0;
  waitArg1 = 0;
  waitArg2 = 0;
  text_ = nullptr;
  length_ = 0;
  pos_ = 0;
  lines_.clear();
  line_.clear();
  line_has_text_ = false;
  provisional_ = false;
  name_taken_ = false;
  speaker_.clear();
  names_.clear();
}

void CD3DXTalkMessageDraw::SetText(const char* text, uint32_t length, uint32_t start) {
  text_ = text;
  length_ = text != nullptr ? length : 0;
  pos_ = start <= length_ ? start : length_;
  ClearMessage();
}

void CD3DXTalkMessageDraw::ClearMessage() {
  lines_.clear();
  line_.clear();
  line_has_text_ = false;
  provisional_ = false;
  speaker_.clear();
}

void CD3DXTalkMessageDraw::SetWait(int32_t kind, int32_t first, int32_t second) {
  waitKind = kind;
  waitArg1 = first;
  waitArg2 = second;
  if (line_.empty()) return;
  // The line so far is shown while the talk waits. A wait inside a line
  // (a timer, a script wait) keeps the line open: what follows the wait
  // goes on in it, and its next hand-over replaces this one.
  const bool ends_line = kind == kWaitEnd || kind == kWaitKeyClear || kind == kWaitKeyKeep;
  EndLine();
  if (!ends_line) {
    line_ = lines_.back();
    provisional_ = true;
  }
}

void CD3DXTalkMessageDraw::EndLine() {
  if (provisional_ && !lines_.empty()) {
    lines_.back() = line_;
  } else {
    lines_.push_back(line_);
  }
  provisional_ = false;
  line_.clear();
}

int32_t CD3DXTalkMessageDraw::GlyphCount() const {
  int32_t n = provisional_ ? 0 : CountGlyphs(line_);
  for (const std::string& l : lines_) n += CountGlyphs(l);
  return n;
}

std::string CD3DXTalkMessageDraw::PlainText() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines_[i];
  }
  if (!line_.empty() && !provisional_) {
    if (!out.empty()) out += '\n';
    out += line_;
  }
  return out;
}

bool CD3DXTalkMessageDraw::RunControlCode() {
  const uint32_t start = pos_;
  while (pos_ < length_ && IsCodeLetter(text_[pos_])) ++pos_;
  const std::string code(text_ + start, pos_ - start);
  // A digit right behind the letters, or a number in "<...>".
  int32_t digit = -1;
  if (pos_ < length_ && text_[pos_] >= '0' && text_[pos_] <= '9') digit = text_[pos_++] - '0';
  bool has_number = false;
  int32_t number = 0;
  if (pos_ < length_ && text_[pos_] == '<') {
    const char* close = static_cast<const char*>(std::memchr(text_ + pos_, '>', length_ - pos_));
    const uint32_t end = close != nullptr ? static_cast<uint32_t>(close - text_) : length_;
    number = static_cast<int32_t>(std::strtol(std::string(text_ + pos_ + 1, end - pos_ - 1).c_str(), nullptr, 10));
    has_number = true;
    pos_ = end < length_ ? end + 1 : length_;
  }
  if (code == "k" || code == "l") {
    SetWait(kWaitKeyClear, 0, 0);
  } else if (code == "p") {
    SetWait(kWaitKeyKeep, 0, 0);
  } else if (code == "e") {
    SetWait(kWaitEnd, 0, 0);
  } else if (code == "aw") {
    SetWait(kWaitMotion, 0, 0);
  } else if (code == "awx" && digit >= 0) {
    SetWait(kWaitMotion, digit, 0);
  } else if (code == "bgmw" && digit >= 0) {
    SetWait(kWaitMusic, digit, 0);
  } else if (code == "vpw" && digit >= 0) {
    SetWait(kWaitVoice, digit, 0);
  } else if (code == "spw" && digit >= 0) {
    SetWait(kWaitSound, digit, 0);
  } else if (code == "sqw" && has_number) {
    SetWait(kWaitScript, number, 0);
  } else if ((code == "w" || code == "wk") && has_number) {
    SetWait(kWaitTimer, code == "wk" ? 1 : 0, number);
  } else {
    return false;
  }
  return true;
}

bool CD3DXTalkMessageDraw::BlankLineFollows(uint32_t at) const {
  return at + 3 < length_ && std::memcmp(text_ + at, "\r\n\r\n", 4) == 0;
}

bool CD3DXTalkMessageDraw::TakeNameLine() {
  uint32_t end = pos_;
  while (end < length_ && text_[end] != '\r' && text_[end] != '\n' && text_[end] != '\0') ++end;
  // Long lines are no names; the copy is bounded as the name buffer is.
  if (end == pos_ || end - pos_ > 2047) return false;
  const std::string copy(text_ + pos_, end - pos_);
  const size_t at = copy.find('@');
  const std::string key = at != std::string::npos ? copy.substr(at + 1) : copy;
  for (const auto& [k, name] : names_) {
    if (k != key) continue;
    speaker_ = at != std::string::npos ? copy.substr(0, at) : name;
    name_taken_ = true;
    pos_ = end;
    // A blank line right after the name still ends the message; a plain
    // line end leaves no empty line.
    line_has_text_ = BlankLineFollows(end);
    return true;
  }
  return false;
}

void CD3DXTalkMessageDraw::SkipLabel() {
  // ":" then a quoted label name, or up to the next "," or ">".
  uint32_t p = pos_ + 1;
  while (p < length_ && text_[p] != '"' && text_[p] != ',' && text_[p] != '>') ++p;
  if (p < length_ && text_[p] == '"') {
    ++p;
    while (p < length_ && text_[p] != '"') ++p;
    pos_ = p < length_ ? p + 1 : length_;
  } else {
    pos_ = p;
  }
}

void CD3DXTalkMessageDraw::SkipBlockComment() {
  int32_t depth = 0;
  while (pos_ < length_) {
    if (text_[pos_] == '/' && pos_ + 1 < length_ && text_[pos_ + 1] == '*') {
      ++depth;
      pos_ += 2;
    } else if (text_[pos_] == '*' && pos_ + 1 < length_ && text_[pos_ + 1] == '/') {
      pos_ += 2;
      if (--depth == 0) return;
    } else {
      ++pos_;
    }
  }
}

void CD3DXTalkMessageDraw::OnLineFeed() {
  ++pos_;
  // Lines that held only tags, codes, labels, comments or a name leave no
  // empty line.
  if (!line_has_text_) return;
  // A key wait written on the next line belongs to this one.
  if (pos_ + 1 < length_ && text_[pos_] == '\\' && (text_[pos_ + 1] == 'k' || text_[pos_ + 1] == 'l')) return;
  // CR LF CR LF: a blank line after text ends the page. Texts with LF-only
  // line ends have no page ends.
  if (pos_ >= 2 && text_[pos_ - 2] == '\r' && pos_ + 1 < length_ && text_[pos_] == '\r' && text_[pos_ + 1] == '\n') {
    pos_ += 2;
    SetWait(kWaitKeyClear, 0, 0);
    line_has_text_ = false;
    return;
  }
  EndLine();
  line_has_text_ = false;
}

void CD3DXTalkMessageDraw::ReadOn() {
  waitKind = kWaitReading;
  name_taken_ = false;
  while (waitKind == kWaitReading) {
    if (text_ == nullptr || pos_ >= length_ || text_[pos_] == '\0') {
      SetWait(kWaitEnd, 0, 0);
      break;
    }
    const char c = text_[pos_];
    const char next = pos_ + 1 < length_ ? text_[pos_ + 1] : '\0';
    if (!name_taken_ && line_.empty() && !names_.empty() && c != '\r' && c != '\n' && c != '\\' &&
        TakeNameLine())
      continue;
    switch (c) {
      case '\\':
        if (next == '@') {
          // A command tag: not run by this drawer, never drawn.
          const char* close = static_cast<const char*>(std::memchr(text_ + pos_, '>', length_ - pos_));
          pos_ = close != nullptr ? static_cast<uint32_t>(close - text_) + 1 : length_;
        } else {
          ++pos_;
          const bool was_key = next == 'k' || next == 'l';
          RunControlCode();
          if (was_key) line_has_text_ = false;
        }
        continue;
      case '\t':
      case '\r':
        ++pos_;
        continue;
      case '\n':
        OnLineFeed();
        continue;
      case '/':
        if (next == '/') {
          while (pos_ < length_ && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
          continue;
        }
        if (next == '*') {
          SkipBlockComment();
          continue;
        }
        break;
      case ':':
        SkipLabel();
        continue;
      case '[': {
        // A speaker name: the first quoted string, then up to the "]".
        uint32_t p = pos_ + 1;
        while (p < length_ && text_[p] != '"' && text_[p] != ',' && text_[p] != '>' && text_[p] != ']') ++p;
        std::string name;
        if (p < length_ && text_[p] == '"') {
          const uint32_t q = p + 1;
          p = q;
          while (p < length_ && text_[p] != '"') ++p;
          name.assign(text_ + q, (p < length_ ? p : length_) - q);
        }
        const char* close = static_cast<const char*>(std::memchr(text_ + pos_, ']', length_ - pos_));
        pos_ = close != nullptr ? static_cast<uint32_t>(close - text_) + 1 : length_;
        speaker_ = name.substr(0, 2047);
        if (BlankLineFollows(pos_)) line_has_text_ = true;
        continue;
      }
      case '$':
        if (next != '\0') {
          line_ += next;
          line_has_text_ = true;
          pos_ += 2;
          continue;
        }
        break;
      default:
        break;
    }
    line_ += c;
    line_has_text_ = true;
    ++pos_;
  }
}

}  // namespace talk
