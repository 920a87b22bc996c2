#include "talk/message_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace talk {


// The argument list of a tag: integers and quoted strings separated by ","
// up to ">". Nothing is read past the end of the text.
class TalkTagArgs {
 public:
  TalkTagArgs(const char* text, uint32_t length, uint32_t pos) : t_(text), n_(length), pos_(pos) {}
  uint32_t Pos() const { return pos_; }
  bool AtComma() const { return pos_ < n_ && t_[pos_] == ','; }
  void SkipComma() {
    if (AtComma()) ++pos_;
  }
  // An integer; with `more` the "," after it is stepped over and must be
  // there (a ">" or the end fails the read).
  bool Int(int32_t* out, bool more) {
    std::string digits;
    while (pos_ < n_ && t_[pos_] != ',' && t_[pos_] != '>') {
      if (t_[pos_] != ' ' && t_[pos_] != '\t') digits += t_[pos_];
      ++pos_;
    }
    *out = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    return Follow(more);
  }
  // A quoted string; a "," or ">" before the opening quote gives "".
  bool Str(std::string* out, bool more) {
    out->clear();
    while (pos_ < n_ && t_[pos_] != '"' && t_[pos_] != ',' && t_[pos_] != '>') ++pos_;
    if (pos_ < n_ && t_[pos_] == '"') {
      const uint32_t start = ++pos_;
      while (pos_ < n_ && t_[pos_] != '"') ++pos_;
      out->assign(t_ + start, pos_ - start);
      if (pos_ < n_) ++pos_;
      while (pos_ < n_ && (t_[pos_] == ' ' || t_[pos_] == '\t')) ++pos_;
    }
    return Follow(more);
  }

 private:
  bool Follow(bool more) {
    if (!more) return true;
    if (pos_ < n_ && t_[pos_] == ',') {
      ++pos_;
      return true;
    }
    return false;
  }
  const char* t_;
  uint32_t n_;
  uint32_t pos_;
};

namespace {

// The renderer's own tags (colour, ruby, emphasis, inline picture): taken
// and stepped over.
constexpr const char* kSteppedOver[] = {
    "@COLOR@", "@RUBY_S@", "@RUBY_D@", "@RUBY_E@", "@TXE_S@", "@TXE_E@", "@CG_IMAGE@",
};

// A notice format from the texts file must take exactly the one value it is
// given: one conversion of that letter and no other.
bool FormatTakesOne(const std::string& format, char conversion) {
  int32_t count = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    if (i + 1 >= format.size() || format[i + 1] != conversion) return false;
    ++count;
  }
  return count == 1;
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutAtCharacter(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
  return text.substr(0, end);
}

}  // namespace

std::string TalkLabelPattern(const std::string& label) {
  return label.empty() ? std::string(kTalkStartMarker) : ":\"" + label + "\"";
}

uint32_t TextBlockLength(const char* text, uint32_t length) {
  uint32_t breaks = 0;        // line breaks in a row
  uint32_t break_bytes = 0;   // their bytes
  uint32_t first_break = 0;   // where the first of them began
  for (uint32_t i = 0; i < length && text[i] != '\0';) {
    const char c = text[i];
    if (c == '\\' && i + 1 < length && (text[i + 1] == 'k' || text[i + 1] == 'l')) {
      return i >= 1 + break_bytes ? i - 1 - break_bytes : 0;
    }
    if (c == '\r' || c == '\n') {
      if (breaks == 0) first_break = i;
      const uint32_t size = c == '\r' && i + 1 < length && text[i + 1] == '\n' ? 2 : 1;
      ++breaks;
      break_bytes += size;
      if (breaks == 2) return first_break;
      i += size;
      continue;
    }
    breaks = 0;
    break_bytes = 0;
    i += c == '\\' && i + 1 < length ? 2 : 1;
  }
  return 0;
}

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
  fadeOnClose = false;
  waitArg1 = 0;
  waitArg2 = 0;
  text_ = nullptr;
  length_ = 0;
  pos_ = 0;
  message_bytes_ = 0;
  lines_.clear();
  line_.clear();
  line_has_text_ = false;
  provisional_ = false;
  name_taken_ = false;
  speaker_.clear();
  names_.clear();
  text_id_active_ = false;
  large_font_ = false;
  line_large_ = false;
  line_fonts_.clear();
}

void CD3DXTalkMessageDraw::SetText(const char* text, uint32_t length, uint32_t start) {
  text_id_active_ = false;
  text_ = text;
  length_ = text != nullptr ? length : 0;
  pos_ = start <= length_ ? start : length_;
  ClearMessage();
}

void CD3DXTalkMessageDraw::ClearMessage() {
  message_bytes_ = 0;
  lines_.clear();
  line_fonts_.clear();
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
  // (a key wait that keeps the message, a timer, a script wait, the end)
  // keeps the line open: what follows the wait goes on in it, and its next
  // hand-over replaces this one. A page end and the flow's jumps, calls
  // and choices hand the line over as it stands.
  const bool ends_line = kind == kWaitKeyClear || kind == kWaitChoice || kind == kWaitCall || kind == kWaitReturn;
  EndLine();
  if (!ends_line) {
    line_ = lines_.back();
    provisional_ = true;
  }
}

void CD3DXTalkMessageDraw::EndLine() {
  if (provisional_ && !lines_.empty()) {
    lines_.back() = line_;
    line_fonts_.back() = line_large_ ? 1 : 0;
  } else {
    lines_.push_back(line_);
    line_fonts_.push_back(line_large_ ? 1 : 0);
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
  // The codes are matched by their first letters, longest first where one
  // begins another ("awx" before "aw", "wk" before "w"); what follows a
  // code is text again.
  const auto at = [this](const char* code) {
    const size_t n = std::strlen(code);
    return pos_ + n <= length_ && std::memcmp(text_ + pos_, code, n) == 0;
  };
  // The one character behind a code, read as a digit without a check (the
  // controller keeps the players it knows).
  const auto digit_after = [this](size_t n, int32_t* out) {
    if (pos_ + n >= length_) return false;
    *out = text_[pos_ + n] - '0';
    pos_ += static_cast<uint32_t>(n + 1);
    return true;
  };
  // A number in "<...>" (blanks dropped; none: 0), the reading then past
  // the next ">" whether or not a list came.
  const auto number_list = [this](size_t n, bool* listed) {
    pos_ += static_cast<uint32_t>(n);
    int32_t number = 0;
    *listed = pos_ < length_ && text_[pos_] == '<';
    if (*listed) {
      const char* close = static_cast<const char*>(std::memchr(text_ + pos_, '>', length_ - pos_));
      const uint32_t end = close != nullptr ? static_cast<uint32_t>(close - text_) : length_;
      std::string digits;
      for (uint32_t i = pos_ + 1; i < end && text_[i] != ','; ++i)
        if (text_[i] != ' ' && text_[i] != '\t') digits += text_[i];
      number = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    }
    SkipPastCloser(pos_);
    return number;
  };
  int32_t digit = 0;
  bool listed = false;
  if (at("\\")) return true;  // only the first backslash goes
  if (at("n")) {
    // A line feed where the script asks for one, even on an empty line.
    ++pos_;
    EndLine();
    line_has_text_ = false;
  } else if (at("{")) {
    const char* p = text_ + pos_;
    const char* end = text_ + length_;
    while (p + 1 < end && !(p[0] == '\\' && p[1] == '}')) ++p;
    pos_ = p + 1 < end ? static_cast<uint32_t>(p - text_) + 2 : length_;
  } else if (at("}")) {
    ++pos_;
  } else if (at("awx") && digit_after(3, &digit)) {
    SetWait(kWaitMotion, digit, 0);
  } else if (at("aw")) {
    pos_ += 2;
    SetWait(kWaitMotion, 0, 0);
  } else if (at("bgmw") && digit_after(4, &digit)) {
    SetWait(kWaitMusic, digit, 0);
  } else if (at("vpw") && digit_after(3, &digit)) {
    SetWait(kWaitVoice, digit, 0);
  } else if (at("spw") && digit_after(3, &digit)) {
    SetWait(kWaitSound, digit, 0);
  } else if (at("sqw")) {
    const int32_t n = number_list(3, &listed);
    SetWait(kWaitScript, n, 0);
  } else if (at("wk") || at("w")) {
    const bool skippable = at("wk");
    const int32_t n = number_list(skippable ? 2 : 1, &listed);
    if (listed) SetWait(kWaitTimer, skippable ? 1 : 0, n);
  } else if (at("p")) {
    ++pos_;
    SetWait(kWaitKeyKeep, 0, 0);
  } else if (at("k") || at("l")) {
    // "l" fades the message out as it closes.
    fadeOnClose = at("l");
    ++pos_;
    SetWait(kWaitKeyClear, 0, 0);
  } else if (at("e")) {
    ++pos_;
    SetWait(kWaitEnd, 0, 0);
  } else {
    // Not a code of the talk's: only the backslash goes.
    return false;
  }
  return true;
}

bool CD3DXTalkMessageDraw::BlankLineFollows(uint32_t at) const {
  // Two line breaks at once, each an LF, a CR LF or a lone CR.
  for (int32_t breaks = 0; breaks < 2; ++breaks) {
    if (at >= length_) return false;
    if (text_[at] == '\r') {
      at += at + 1 < length_ && text_[at + 1] == '\n' ? 2 : 1;
    } else if (text_[at] == '\n') {
      ++at;
    } else {
      return false;
    }
  }
  return true;
}

uint32_t CD3DXTalkMessageDraw::SkipLineBreaks(uint32_t at, int32_t count) const {
  for (int32_t i = 0; i < count && at < length_; ++i) {
    if (text_[at] == '\r') {
      at += at + 1 < length_ && text_[at + 1] == '\n' ? 2 : 1;
    } else if (text_[at] == '\n') {
      ++at;
    }
  }
  return at;
}

bool CD3DXTalkMessageDraw::TakeNameLine() {
  // The rest of the line, up to a line end or an end-of-file mark. Long
  // lines are no names: the name buffer holds 2047 bytes.
  uint32_t end = pos_;
  while (end < length_ && end - pos_ <= 2047 && text_[end] != '\r' && text_[end] != '\n' && text_[end] != '\0' &&
         text_[end] != '\x1a')
    ++end;
  if (end == pos_ || end - pos_ > 2047) return false;
  const std::string_view copy(text_ + pos_, end - pos_);
  const size_t at = copy.find('@');
  const std::string_view key = at != std::string_view::npos ? copy.substr(at + 1) : copy;
  for (const auto& [k, name] : names_) {
    if (key != k) continue;
    speaker_ = at != std::string_view::npos ? std::string(copy.substr(0, at)) : name;
    name_taken_ = true;
    pos_ = end;
    // A blank line right after the name still ends the message; a plain
    // line end leaves no empty line.
    if (BlankLineFollows(end)) line_has_text_ = true;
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
  // A blank line after text ends the page. The test starts at the CR of
  // the line end, so texts with LF-only line ends have no page ends.
  if (pos_ >= 2 && text_[pos_ - 2] == '\r' && BlankLineFollows(pos_ - 2)) {
    pos_ = SkipLineBreaks(pos_ - 2, 2);
    SetWait(kWaitKeyClear, 0, 0);
    line_has_text_ = false;
    return;
  }
  EndLine();
  line_has_text_ = false;
}

void CD3DXTalkMessageDraw::SkipPastCloser(uint32_t from) {
  if (from >= length_) {
    pos_ = length_;
    return;
  }
  const char* close = static_cast<const char*>(std::memchr(text_ + from, '>', length_ - from));
  pos_ = close != nullptr ? static_cast<uint32_t>(close - text_) + 1 : length_;
}

void CD3DXTalkMessageDraw::JumpToLabel(const std::string& label, uint32_t from) {
  // A branch that leads back to itself with no wait between would read for
  // ever: past a bound the reading goes to the end of the text instead.
  if (++jumps_ > kTalkMaxJumpsPerRead) {
    pos_ = length_;
    return;
  }
  const std::string pattern = TalkLabelPattern(label);
  if (from > length_) from = length_;
  const char* end = text_ + length_;
  const char* hit = std::search(text_ + from, end, pattern.begin(), pattern.end());
  pos_ = hit != end ? static_cast<uint32_t>(hit - text_) + static_cast<uint32_t>(pattern.size()) : length_;
}

bool CD3DXTalkMessageDraw::StartTextId(int32_t id, uint32_t at) {
  std::string first, second;
  const uint32_t block = TextBlockLength(text_ + at, length_ - at);
  if (block == 0 || !hosts_.flow.FindTextPairById(id, &first, &second)) return false;
  // Two lines in a buffer of fixed size: a pair too long is cut at a
  // character, never inside one.
  text_id_buffer_ = CutAtCharacter(first + "\n" + second, kTalkTextIdBuffer - 1);
  return_text_ = text_;
  return_length_ = length_;
  return_pos_ = at - 1 + block + 2;
  text_id_active_ = true;
  text_ = text_id_buffer_.data();
  length_ = static_cast<uint32_t>(text_id_buffer_.size());
  pos_ = 0;
  return true;
}

bool CD3DXTalkMessageDraw::RunFlowCommand(const std::string& name, uint32_t args_at) {
  const bool has_list = args_at < length_ && text_[args_at] == '<';
  TalkTagArgs a(text_, length_, has_list ? args_at + 1 : args_at);
  const uint32_t after_name = args_at;
  if (name == "@START_JUMP_POS@") {
    pos_ = after_name;
    return true;
  }
  if (name == "@RETURN@") {
    SetWait(kWaitReturn, 0, 0);
    if (has_list) {
      SkipPastCloser(after_name);
    } else {
      pos_ = after_name;
    }
    return true;
  }
  if (!has_list) {
    // Without a list most commands do nothing; those that read their first
    // value as 0 without one still act on it.
    if (name == "@JUMP@" && hosts_.flow.ChoiceResult() == 0) {
      SetWait(kWaitCall, 0, 0);
      hosts_.flow.PushCallFrame(std::string(), TalkLabelPattern(std::string()));
    } else if (name == "@CHANGE@") {
      hosts_.flow.SetDimScreen(0);
    }
    SkipPastCloser(after_name);
    return true;
  }
  if (name == "@JUMP@") {
    int32_t n = 0;
    std::string file, label;
    a.Int(&n, false);
    // The file is read only when a "," follows n, the label only when one
    // follows the file.
    if (a.AtComma()) {
      a.SkipComma();
      a.Str(&file, false);
      if (a.AtComma()) {
        a.SkipComma();
        a.Str(&label, false);
      }
    }
    if (n == -1 || n == hosts_.flow.ChoiceResult()) {
      SetWait(kWaitCall, 0, 0);
      hosts_.flow.PushCallFrame(file, TalkLabelPattern(std::string()));
    } else if (n == -2) {
      SetWait(kWaitCall, 0, 0);
      hosts_.flow.PushCallFrame(file, TalkLabelPattern(label));
    }
  } else if (name == "@GO_SUB@") {
    std::string label;
    a.Str(&label, false);
    SetWait(kWaitCall, 0, 0);
    hosts_.flow.PushCallFrame(std::string(), TalkLabelPattern(label));
  } else if (name == "@IF_GOTO@") {
    int32_t kind = 0;
    if (!a.Int(&kind, true)) {
      SkipPastCloser(a.Pos());
      return true;
    }
    std::string label_a, label_b, chara;
    int32_t n = 0, m = 0;
    if (kind == 0) {
      a.Str(&label_a, false);
      JumpToLabel(label_a, 0);
      return true;
    }
    if (kind == 1 && a.Str(&chara, true)) {
      const int32_t passed = hosts_.record.CharaPassed(chara);
      if (passed >= 0 && a.Str(&label_a, true) && a.Str(&label_b, true) && a.Int(&m, false)) {
        const bool take_a = m == -1 ? passed == 1 : m == 1;
        JumpToLabel(take_a ? label_a : label_b, 0);
        return true;
      }
    } else if (kind == 2 && a.Int(&n, true) && a.Str(&label_a, true) && a.Str(&label_b, true)) {
      a.Int(&m, false);
      int32_t c = hosts_.record.ModeCounter() < n ? 1 : 0;
      if (hosts_.flow.BranchOverride() == 0) c = hosts_.flow.ResolveModeSetting(c);
      // Searched from after the tag: a label before it is not found.
      uint32_t after = a.Pos();
      const char* close = after < length_ ? static_cast<const char*>(std::memchr(text_ + after, '>', length_ - after))
                                           : nullptr;
      after = close != nullptr ? static_cast<uint32_t>(close - text_) + 1 : length_;
      JumpToLabel(c == 1 ? label_b : label_a, after);
      return true;
    } else if (kind == 3 && a.Str(&label_a, true) && a.Str(&label_b, true)) {
      const int32_t r = hosts_.flow.ChoiceResult();
      if (r == 0 || r == 1) {
        JumpToLabel(r == 0 ? label_a : label_b, 0);
        return true;
      }
    }
  } else if (name == "@OVERRIDE_IF_GOTO_BRANCH@") {
    int32_t n = 0;
    a.Int(&n, false);
    hosts_.flow.SetBranchOverride(n);
  } else if (name == "@JUNCTION@") {
    int32_t n = 0;
    std::vector<std::string> texts;
    if (a.Int(&n, true)) {
      for (int32_t i = 0; i < n && i < 64; ++i) {
        std::string text;
        const bool more = i + 1 < n;
        const bool followed = a.Str(&text, more);
        if (!followed) break;  // announced but not given: dropped
        texts.push_back(text);
      }
    }
    hosts_.flow.SetChoiceTexts(std::move(texts));
    SetWait(kWaitChoice, 0, 0);
  } else if (name == "@SQ_CALL@") {
    int32_t n = 0;
    a.Int(&n, false);
    hosts_.flow.CallScript(n);
  } else if (name == "@SYSTEM@") {
    std::string digits;
    uint32_t p = a.Pos();
    while (p < length_ && text_[p] != ',' && text_[p] != '-' && text_[p] != '>') {
      if (text_[p] != ' ' && text_[p] != '\t') digits += text_[p];
      ++p;
    }
    hosts_.flow.WindowControl(static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10)));
  } else if (name == "@CHANGE@") {
    int32_t m = 0;
    a.Int(&m, false);
    if (m == 0 || m == 1) hosts_.flow.SetDimScreen(m);
  } else if (name == "@FORCE_SENDING_MESSAGE@") {
    int32_t on = 0, speed = 0, voiced = 0, plain = 0;
    if (a.Int(&on, true) && a.Int(&speed, true) && a.Int(&voiced, true) && a.Int(&plain, false))
      hosts_.flow.SetAdvanceMode(on, speed, voiced, plain);
  } else if (name == "@DRAW_EFFECT@") {
    int32_t m = 0;
    a.Int(&m, false);
    if (m == 0 || m == 1) hosts_.pictures.SetMonoEffect(m);
  } else if (name == "@TALK_IN@") {
    hosts_.pictures.ClearOverlayColour();
  } else if (name == "@GET@") {
    int32_t kind = 0, value = 0;
    if (a.Int(&kind, true) && a.Int(&value, false)) {
      char text[512];
      if (kind == 0) {
        const std::string format = hosts_.flow.NoticeText(0);
        // A format from the texts file is used only when it takes the
        // number and nothing else.
        if (FormatTakesOne(format, 'd')) {
          std::snprintf(text, sizeof text, format.c_str(), value);
        } else {
          std::snprintf(text, sizeof text, "%d", value);
        }
        hosts_.flow.ShowNotice(text);
      } else if (kind == 2) {
        const std::string format = hosts_.flow.NoticeText(2);
        if (FormatTakesOne(format, 's')) {
          std::snprintf(text, sizeof text, format.c_str(), "[deb]");
        } else {
          std::snprintf(text, sizeof text, "%s", "[deb]");
        }
        hosts_.flow.ShowNotice(text);
      }
    }
  } else if (name == "@TEXT_ID@") {
    int32_t id = 0;
    a.Int(&id, false);
    // The block from the "@" is replaced; without a pair the reading goes on.
    if (StartTextId(id, args_at - static_cast<uint32_t>(name.size()))) return true;
  } else if (name == "@SPLIT_SCRIPT_JUMP@") {
    // A marker of the scripts' own tools.
  } else {
    return false;
  }
  SkipPastCloser(a.Pos());
  return true;
}

bool CD3DXTalkMessageDraw::RunSceneCommand(const std::string& name, uint32_t args_at) {
  const bool has_list = args_at < length_ && text_[args_at] == '<';
  TalkTagArgs a(text_, length_, has_list ? args_at + 1 : args_at);
  if (name == "@BG_IN@") {
    // The name and both numbers must be there; the condition may not.
    std::string picture;
    int32_t unused = 0, preset = 0, condition = -1;
    if (a.Str(&picture, true) && a.Int(&unused, true) && a.Int(&preset, false)) {
      if (a.AtComma()) {
        a.SkipComma();
        a.Int(&condition, false);
      }
      hosts_.pictures.ShowBackground(picture, preset, condition);
    }
  } else if (name == "@EVENTCG_IN@") {
    int32_t slot = 0, unused = 0, code = 0;
    std::string picture;
    if (a.Int(&slot, true) && a.Str(&picture, true) && a.Int(&unused, true) && a.Int(&code, false))
      hosts_.pictures.ShowEventCg(slot, picture, code);
  } else if (name == "@EVENTCG_OUT@") {
    int32_t slot = 0, unused = 0, code = 0;
    if (a.Int(&slot, true) && a.Int(&unused, true) && a.Int(&code, false)) hosts_.pictures.HideEventCg(slot, code);
  } else if (name == "@EVENTCG_CLEAR@") {
    int32_t slot = 0;
    a.Int(&slot, false);
    hosts_.pictures.ClearEventCg(slot);
  } else if (name == "@BG_OUT@") {
    int32_t unused = 0, preset = 0;
    if (a.Int(&unused, true) && a.Int(&preset, false)) hosts_.pictures.HideBackground(preset);
  } else if (name == "@BG_CLEAR@") {
    if (!has_list) {
      // Without its list the tag does nothing.
      pos_ = args_at;
      return true;
    }
    hosts_.pictures.ClearBackground();
  } else if (name == "@BGM_PLAY@") {
    int32_t player = 0, number = 0, volume = 0;
    if (a.Int(&player, true) && a.Int(&number, true) && a.Int(&volume, false)) hosts_.sounds.PlayBgm(player, number, volume);
  } else if (name == "@BGM_STOP@") {
    int32_t player = 0;
    a.Int(&player, false);
    hosts_.sounds.StopBgm(player);
  } else if (name == "@EMG_PRINT_TEXT@") {
    int32_t x = 0, y = 0, style = 0;
    const bool complete = a.Int(&x, true) && a.Int(&y, true) && a.Int(&style, false);
    SkipPastCloser(a.Pos());
    if (complete) PrintEasyTextBlock(x, y, style);
    return true;
  } else if (!RunStageCommand(name, &a, has_list)) {
    return false;
  }
  SkipPastCloser(a.Pos());
  return true;
}

namespace {

// Past one line break (LF, CR LF or a lone CR) at p, when there is one.
uint32_t PastLineBreak(const char* text, uint32_t length, uint32_t p) {
  if (p < length && text[p] == '\r') {
    ++p;
    if (p < length && text[p] == '\n') ++p;
  } else if (p < length && text[p] == '\n') {
    ++p;
  }
  return p;
}

}  // namespace

void CD3DXTalkMessageDraw::PrintEasyTextBlock(int32_t x, int32_t y, int32_t style) {
  // The id line follows, behind two characters that hide it from the
  // normal reading (our scripts write "//"); never read past the end.
  uint32_t p = PastLineBreak(text_, length_, pos_);
  p = length_ - p >= 2 ? p + 2 : length_;
  static constexpr char kTag[] = "@TEXT_ID@";
  constexpr uint32_t kTagBytes = sizeof kTag - 1;
  if (length_ - p < kTagBytes || std::memcmp(text_ + p, kTag, kTagBytes) != 0) {
    hosts_.pictures.ShowEasyMessage(std::string(), x, y, style);
    pos_ = p;
    return;
  }
  const uint32_t at = p;
  const uint32_t list = at + kTagBytes;
  TalkTagArgs id_args(text_, length_, list < length_ && text_[list] == '<' ? list + 1 : list);
  int32_t id = 0;
  id_args.Int(&id, false);
  const uint32_t start = PastLineBreak(text_, length_, id_args.Pos() < length_ ? id_args.Pos() + 1 : length_);
  // The block runs to its blank line (or key wait); a block that never ends
  // runs to the end of the text.
  const uint32_t block = TextBlockLength(text_ + at, length_ - at);
  const uint32_t end = block > 0 ? std::min(at + block, length_) : length_;
  std::string first, second, shown;
  if (hosts_.flow.FindTextPairById(id, &first, &second)) {
    shown = second;
  } else if (end > start) {
    for (uint32_t i = start; i < end; ++i)
      if (text_[i] != '\r') shown += text_[i];
  }
  hosts_.pictures.ShowEasyMessage(CutAtCharacter(shown, kTalkTextIdBuffer - 1), x, y, style);
  // The reading goes on after the block and its blank line: the block is
  // the easy message's, not a page of the talk.
  pos_ = PastLineBreak(text_, length_, PastLineBreak(text_, length_, end));
}

bool CD3DXTalkMessageDraw::RunStageCommand(const std::string& name, TalkTagArgs* args, bool has_list) {
  TalkTagArgs& a = *args;
  // Reads n integers, all required (the last without a "," after it).
  auto ints = [&](int32_t* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (!a.Int(&out[i], i + 1 < n)) return false;
    return true;
  };
  // Integers while a "," follows each; the rest count as 0.
  auto optional_ints = [&](int32_t* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = 0;
    for (int32_t i = 0; i < n; ++i) {
      a.Int(&out[i], false);
      if (!a.AtComma() || i + 1 == n) break;
      a.SkipComma();
    }
  };
  int32_t v[13] = {};
  std::string text;
  if (name == "@CHARA_FACE@") {
    if (ints(v, 4)) hosts_.pictures.SetCharaFace(v[0], v[1], v[2], v[3]);
  } else if (name == "@CHARA_IN@" || name == "@CHARA_OUT@") {
    if (ints(v, 5)) {
      if (name == "@CHARA_IN@") {
        hosts_.pictures.CharaIn(v[0], v[1], v[2], v[3], v[4]);
      } else {
        hosts_.pictures.CharaOut(v[0], v[1], v[2], v[3], v[4]);
      }
    }
  } else if (name == "@CHARA_CLEAR@") {
    a.Int(&v[0], false);
    hosts_.pictures.ClearChara(v[0]);
  } else if (name == "@CHARA_MUKI@") {
    if (ints(v, 2)) hosts_.pictures.SetCharaMirror(v[0], v[1]);
  } else if (name == "@CHARA_FOCUS_COLOR@") {
    if (ints(v, 2)) hosts_.pictures.SetCharaFocusColor(v[0], v[1]);
  } else if (name == "@CHARA_EMOVE@") {
    if (ints(v, 3)) hosts_.pictures.CharaEmotion(v[0], v[1], v[2]);
  } else if (name == "@FADE_OUT@" || name == "@FADE_IN@") {
    if (ints(v, 5)) hosts_.pictures.ScreenFadeCommand(v[0], name == "@FADE_IN@" ? 1 : 0, v[1], v[2], v[3], v[4]);
  } else if (name == "@FADE_CLEAR@") {
    a.Int(&v[0], false);
    hosts_.pictures.ScreenFadeCommand(v[0], 2, 0, 0, 0, 0);
  } else if (name == "@SPEAKERCG_IN@" || name == "@SPEAKERCG_OUT@") {
    if (ints(v, 13)) {
      if (name == "@SPEAKERCG_IN@") {
        hosts_.pictures.ShowSpeakerCg(v + 1);
      } else {
        hosts_.pictures.HideSpeakerCg(v + 1);
      }
    }
  } else if (name == "@SPEAKERCG_CLEAR@") {
    if (has_list) hosts_.pictures.ClearSpeakerCg();
  } else if (name == "@QUAKE@") {
    if (has_list) {
      // The kind, then at most ten values while "," parts them.
      int32_t kind = 0;
      a.Int(&kind, false);
      int32_t values[10] = {};
      int32_t count = 0;
      while (a.AtComma() && count < 10) {
        a.SkipComma();
        a.Int(&values[count++], false);
      }
      hosts_.pictures.Quake(kind, values, count);
    }
  } else if (name == "@STAFFCREDIT_CG_SET@") {
    a.Str(&text, false);
    hosts_.pictures.SetStaffRollText(text);
  } else if (name == "@BGM_FADE@") {
    if (ints(v, 5)) hosts_.sounds.FadeBgm(v[0], v[1], v[2], v[3], v[4]);
  } else if (name == "@VOICE_PLAY@") {
    if (a.Int(&v[0], true) && a.Str(&text, true) && a.Int(&v[1], false)) hosts_.sounds.PlayVoice(v[0], text, v[1]);
  } else if (name == "@VOICE_STOP@") {
    a.Int(&v[0], false);
    hosts_.sounds.StopVoice(v[0]);
  } else if (name == "@SE_PLAY@") {
    if (a.Int(&v[0], true) && a.Str(&text, true) && a.Int(&v[1], true) && a.Int(&v[2], false))
      hosts_.sounds.PlayTalkSe(v[0], text, v[1], v[2]);
  } else if (name == "@SE_STOP@") {
    a.Int(&v[0], false);
    hosts_.sounds.StopTalkSe(v[0]);
  } else if (name == "@EMG_SETUP@") {
    if (ints(v, 7)) hosts_.pictures.SetupEasyMessage(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  } else if (name == "@EMG_PRINT@") {
    if (a.Str(&text, true) && ints(v, 3)) hosts_.pictures.ShowEasyMessage(text, v[0], v[1], v[2]);
  } else if (name == "@NPC_LOAD_ASYNC@" || name == "@NPC_LOAD_SYNC@") {
    optional_ints(v, 6);
    if (hosts_.stage.LoadNpcChara(v[0], v[1], v[2], v[3], v[4], v[5])) SetWait(kWaitCharaLoad, 1, 0);
  } else if (name == "@LOAD_BATTLE_BG@") {
    a.Int(&v[0], false);
    if (hosts_.stage.RequestBattleBg(v[0])) SetWait(kWaitStageLoad, 1, 0);
  } else if (name == "@CHARA_SET_COLOR@") {
    optional_ints(v, 2);
    hosts_.stage.SetTalkColour(v[0], v[1]);
  } else if (name == "@CHARA_WAIT_PATTERN@") {
    optional_ints(v, 2);
    hosts_.stage.WatchCharaPattern(v[0], v[1]);
  } else if (name == "@CHARA_SET_MVNAME@") {
    if (a.Int(&v[0], true)) a.Str(&text, false);
    hosts_.stage.SetCharaMove(0, v[0], 0, text);
  } else if (name == "@CHARA_SET_COMMAND@" || name == "@CHARA_SET_PATTERN@") {
    optional_ints(v, 2);
    hosts_.stage.SetCharaMove(name == "@CHARA_SET_COMMAND@" ? 1 : 2, v[0], v[1], std::string());
  } else if (name == "@NPC_CHARA_SHADOW@") {
    a.Int(&v[0], false);
    hosts_.stage.SetNpcShadow(v[0]);
  } else if (name == "@NPC_CHARA_EFFECT@") {
    optional_ints(v, 2);
    hosts_.stage.SetNpcEffect(v[0], v[1]);
  } else {
    return false;
  }
  return true;
}

bool CD3DXTalkMessageDraw::RunCommand() {
  // pos_ is at the backslash; the name runs from the "@" to the next "@".
  const uint32_t at = pos_ + 1;
  const char* second = at + 1 < length_ ? static_cast<const char*>(std::memchr(text_ + at + 1, '@', length_ - at - 1))
                                        : nullptr;
  if (second == nullptr) return false;
  const uint32_t name_end = static_cast<uint32_t>(second - text_) + 1;
  const std::string name(text_ + at, name_end - at);
  if (name == "@WARNING@") {
    // A block that is never laid out, up to its end mark.
    static constexpr char kEnd[] = "@WARNING_END@";
    const char* end = text_ + length_;
    const char* hit = std::search(text_ + name_end, end, kEnd, kEnd + sizeof kEnd - 1);
    pos_ = hit != end ? static_cast<uint32_t>(hit - text_) + sizeof kEnd - 1 : length_;
    return true;
  }
  if (name == "@WARNING_END@") {
    pos_ = name_end;
    return true;
  }
  if (name == "@TITLE@") {
    std::string a, b;
    TalkTagArgs args(text_, length_, name_end < length_ && text_[name_end] == '<' ? name_end + 1 : name_end);
    if (!(args.Str(&a, true) && args.Str(&b, false)) || a.empty() || b.empty()) return false;
    SkipPastCloser(args.Pos());
    return true;
  }
  if (name == "@CHARA_VIEW@") {
    // Only the two views it knows; any other value is laid out as text.
    int32_t v = -1;
    TalkTagArgs args(text_, length_, name_end < length_ && text_[name_end] == '<' ? name_end + 1 : name_end);
    args.Int(&v, false);
    if (v != 0 && v != 1) return false;
    hosts_.stage.SetTalkCharasOnly(v);
    SkipPastCloser(args.Pos());
    return true;
  }
  if (RunSceneCommand(name, name_end)) return true;
  if (name == "@FONT_SIZE_CHANGE@" || name == "@FONT_SIZE_RESTORE@") {
    large_font_ = name == "@FONT_SIZE_CHANGE@";
    SkipPastCloser(name_end);
    return true;
  }
  for (const char* known : kSteppedOver) {
    if (name == known) {
      SkipPastCloser(name_end);
      return true;
    }
  }
  return RunFlowCommand(name, name_end);
}

void CD3DXTalkMessageDraw::ReadOn() {
  waitKind = kWaitReading;
  fadeOnClose = false;
  jumps_ = 0;
  name_taken_ = false;
  while (waitKind == kWaitReading) {
    if (text_ == nullptr || pos_ >= length_ || text_[pos_] == '\0') {
      if (text_id_active_) {
        // The substituted text is over: the script goes on behind its block.
        text_id_active_ = false;
        text_ = return_text_;
        length_ = return_length_;
        pos_ = return_pos_ <= length_ ? return_pos_ : length_;
        continue;
      }
      SetWait(kWaitEnd, 0, 0);
      break;
    }
    const char c = text_[pos_];
    const char next = pos_ + 1 < length_ ? text_[pos_ + 1] : '\0';
    // The lookup runs before every character until a name is taken, so the
    // end of a line that equals a key is a name as well.
    if (!name_taken_ && !names_.empty() && c != '\r' && c != '\n' && TakeNameLine()) continue;
    switch (c) {
      case '\\':
        if (pos_ + 3 < length_ && std::memcmp(text_ + pos_ + 1, "'-'", 3) == 0) {
          // The written-out dash: drawn as the long dash glyph.
          for (const char b : std::string_view(kTalkDash)) AddGlyphByte(b);
          pos_ += 4;
          continue;
        }
        if (next == '@') {
          // A tag nothing takes: the backslash goes and the rest is text.
          if (!RunCommand()) ++pos_;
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
          AddGlyphByte(next);
          pos_ += 2;
          continue;
        }
        break;
      default:
        break;
    }
    AddGlyphByte(c);
    ++pos_;
  }
}

void CD3DXTalkMessageDraw::AddGlyphByte(char c) {
  line_has_text_ = true;
  if (message_bytes_ >= kTalkMaxMessageBytes) return;
  ++message_bytes_;
  // A line takes the font in use at its first glyph.
  if (line_.empty() && !provisional_) line_large_ = large_font_;
  line_ += c;
}

}  // namespace talk
